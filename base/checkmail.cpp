/*
 * Trims the text, then applies a chain of cheap structural tests; the first that fails decides.
 */
#include "base/checkmail.h"

#include <algorithm>
#include <string>

#include "platform/rt/text.h"

namespace shell {

bool PlausibleMail(std::string_view text) {
  const std::string mail = rt::AllTrim(text);
  const size_t at = mail.find('@');
  if (at == std::string::npos || at == 0 || mail.find('@', at + 1) != std::string::npos) return false;
  // Taking unsigned char keeps the bytes of accented letters, negative where char is signed, from
  // counting as control characters.
  if (std::any_of(mail.begin(), mail.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; })) return false;
  const std::string_view domain = std::string_view(mail).substr(at + 1);
  const size_t dot = domain.find('.');
  return dot != std::string_view::npos && dot > 0 && !domain.ends_with('.') &&
         domain.find("..") == std::string_view::npos;
}

}  // namespace shell
