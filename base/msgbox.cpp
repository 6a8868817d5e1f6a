/*
 * Passes each box to the process's message sink with its kind and caption. The two questions
 * differ only in the default answer given to Ask, and ShowRepairOutcome is built on IMSG and
 * WARNING.
 */
#include "base/msgbox.h"

#include "platform/rt/messages.h"

namespace shell {

void ERROR(std::string_view text, std::string_view caption) {
  rt::Messages().Show(rt::MessageKind::Error, caption, text);
}

void WARNING(std::string_view text, std::string_view caption) {
  rt::Messages().Show(rt::MessageKind::Warning, caption, text);
}

bool CONFERMA(std::string_view text) { return rt::Messages().Ask(kCaptionAttenzione, text, true); }

bool ConfirmDefaultNo(std::string_view text) { return rt::Messages().Ask(kCaptionAttenzione, text, false); }

void IMSG(std::string_view text) { rt::Messages().Show(rt::MessageKind::Information, kCaptionInformazione, text); }

void ShowRepairOutcome(const std::vector<std::string>& done, const std::vector<std::string>& failed) {
  // The CR goes between lines only: "a" and "b" give "a\rb".
  const auto joined = [](const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "\r") + l;
    return out;
  };
  // When both lists hold lines, the completed work is shown first.
  if (!done.empty()) IMSG(joined(done));
  if (!failed.empty()) WARNING(joined(failed));
}

}  // namespace shell
