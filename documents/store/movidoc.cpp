#include "documents/store/movidoc.h"

#include <cctype>

#include "platform/rt/text.h"

namespace documents {

std::string MOVIDOC::Caption(std::string_view field) {
  std::string caption;
  caption.reserve(field.size());
  for (const char c : field) {
    if (c == '_') {
      caption += ' ';
    } else {
      const unsigned char u = static_cast<unsigned char>(c);
      const bool wordStart = caption.empty() || caption.back() == ' ';
      caption += static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    }
  }
  return caption;
}

std::string ProtocolKey(std::string_view number) {
  const std::string trimmed = rt::AllTrim(number);
  if (static_cast<int>(trimmed.size()) > kProtocolWidth) return trimmed;
  return rt::PadL(trimmed, kProtocolWidth);
}

std::string SEDIMP() { return {}; }

}  // namespace documents
