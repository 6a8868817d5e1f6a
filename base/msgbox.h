// The system's message boxes, shown through the process's message sink
// (platform/rt/messages.h), so that tests record them and answer questions.
//
// Every box is captioned "ATTENZIONE" unless stated; a CR in the text starts a
// new line. Boxes are owned by the active window of the program: the sink the
// program installs parents them; the logic never names a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view kCaptionAttenzione = "ATTENZIONE";
inline constexpr std::string_view kCaptionInformazione = "Informazione";

// Modal error box (stop icon, OK).
void ERROR(std::string_view text, std::string_view caption = kCaptionAttenzione);

// Modal warning box (exclamation icon, OK). Nothing is logged.
void WARNING(std::string_view text, std::string_view caption = kCaptionAttenzione);

// Modal Yes/No question, Yes being the default button; true only for Yes.
bool CONFERMA(std::string_view text);

// The same question with No as the default button: Return typed on is no
// consent.
bool ConfirmDefaultNo(std::string_view text);

// Information box captioned "Informazione" with an OK button.
void IMSG(std::string_view text);

// What a repair of work left half-done completed, one line each, in an
// information box; what it could not, in a warning; no box for an empty list.
void ShowRepairOutcome(const std::vector<std::string>& done, const std::vector<std::string>& failed);

}  // namespace shell
