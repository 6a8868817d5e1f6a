#include "pdf/cutstr.h"

#include "pdf/mdpdf.h"
#include "platform/rt/text.h"

namespace pdf {

std::vector<CutRow> CUTSTR(std::string_view textUtf8, double widthMm, std::string_view family,
                           std::string_view style, double sizePt, std::string_view firstTag,
                           const std::string& fontFolder) {
  std::vector<CutRow> rows;
  MDPDF writer(std::nullopt, std::nullopt, fontFolder);
  writer.SetFont(family, style, sizePt);
  // Work on the code page's single bytes, one per character.
  const std::string text = rt::Utf8ToCp1252(textUtf8);
  const size_t n = text.size();
  auto width = [&](std::string_view bytes) { return writer.GetStringWidth(rt::Cp1252ToUtf8(bytes)); };
  std::string tag(firstTag);
  auto emit = [&](std::string_view row) {
    rows.emplace_back(rt::Cp1252ToUtf8(row), tag);
    tag.clear();
  };
  auto skipBlanks = [&](size_t p) {
    while (p < n && text[p] == ' ') ++p;
    return p;
  };

  size_t p = 0;
  std::string pending;
  double pendingWidth = 0;
  bool paragraphCheck = true;
  while (p < n) {
    p = skipBlanks(p);
    while (paragraphCheck) {
      const size_t cr = text.find('\r', p);
      if (cr == std::string::npos) break;
      const std::string_view piece = std::string_view(text).substr(p, cr - p);
      if (width(piece) > widthMm) {
        paragraphCheck = false;
        break;
      }
      emit(piece);
      pending.clear();
      pendingWidth = 0;
      p = skipBlanks(cr + 1);
    }
    if (p >= n || (p == n - 1 && text[p] == '\r')) break;
    const size_t blank = text.find(' ', p + 1);
    const size_t b = blank == std::string::npos ? n - 1 : blank;
    std::string word = text.substr(p, b - p + 1);
    const double ww = width(word);
    if (ww > widthMm) {
      if (!pending.empty()) emit(pending);
      // At least one character per row, however narrow the width.
      while (word.size() > 1 && width(word) > widthMm) word.pop_back();
      emit(word);
      pending.clear();
      pendingWidth = 0;
      p += word.size();
    } else if (pendingWidth + ww > widthMm) {
      emit(pending);
      pending.clear();
      pendingWidth = 0;
      paragraphCheck = true;
    } else {
      pending += word;
      pendingWidth += ww;
      p = blank == std::string::npos ? n : b;
    }
  }
  if (!pending.empty()) emit(pending);
  writer.Destroy();
  return rows;
}

}  // namespace pdf
