/*
 * Turns field names into captions and puts protocol and document numbers into their stored and
 * shown forms. SectionNumber builds on ShownDocNumber, which adds a section only when the number
 * does not already end with it, so ConvertSectionNumbers leaves converted records alone.
 */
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
      // Looks at the caption built so far, so the blank put in for "_" starts a new word.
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

std::string SectionNumber(std::string_view number, std::string_view sez) {
  // Fourteen digits with "P" make 16 characters, one over the width, so the number goes back
  // alone.
  std::string text = ShownDocNumber(number, sez);
  // A number with no room for its section keeps it only when shown.
  if (static_cast<int>(text.size()) > kDocNumberWidth) text = rt::AllTrim(number);
  return rt::PadL(text, kDocNumberWidth);
}

std::string ShownDocNumber(std::string_view numdoc, std::string_view sez) {
  std::string number = rt::AllTrim(numdoc);
  const std::string section = rt::AllTrim(sez);
  // The hyphen is part of the test: "15-P" stays, "15P" becomes "15P-P".
  if (number.empty() || section.empty() || number.ends_with("-" + section)) return number;
  return number + "-" + section;
}

void ConvertSectionNumbers() {
  MOVIDOC headers;
  if (!headers.IsOpen()) return;
  // Natural order, set by the constructor, keeps a rewritten NUMDOC from moving its record within
  // the walk.
  for (headers.GoTop(); !headers.Eof(); headers.Skip()) {
    const std::string sez = rt::AllTrim(headers.SEZ());
    if (sez.empty()) continue;
    const std::string stored = headers.NUMDOC();
    const std::string converted = SectionNumber(stored, sez);
    if (converted == stored || !headers.RLock()) continue;
    if (headers.NUMDOC(converted)) headers.Commit();
    headers.Unlock();
  }
}

std::string SEDIMP() { return {}; }

}  // namespace documents
