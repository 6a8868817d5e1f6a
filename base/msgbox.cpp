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

}  // namespace shell
