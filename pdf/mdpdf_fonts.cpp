// Core fonts: the family-and-style keys, font selection, the ".ftb" width
// tables and text measuring.
#include <charconv>
#include <fstream>

#include "pdf/fmtreal.h"
#include "pdf/mdpdf.h"
#include "platform/rt/text.h"

namespace pdf {

namespace {

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool BeginsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return UpperAscii(a) == UpperAscii(b);
}

// The decimal integer at the start of a text; nullopt when there is none.
std::optional<long> LeadingInteger(std::string_view s) {
  long value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
  if (res.ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

void MDPDF::_addfont(std::string_view key, std::string_view baseFont) {
  const std::string upper = UpperAscii(key);
  for (FontKeyEntry& entry : FontKeys) {
    if (BeginsWith(entry.Key, upper)) {
      entry.BaseFont = std::string(baseFont);
      return;
    }
  }
  FontKeys.push_back({upper, std::string(baseFont)});
}

int MDPDF::_findfont(std::string_view key) const {
  const std::string upper = UpperAscii(key);
  for (size_t i = 0; i < FontKeys.size(); ++i) {
    if (BeginsWith(FontKeys[i].Key, upper)) return static_cast<int>(i) + 1;
  }
  return 0;
}

int MDPDF::_fontindex(const std::string& baseFont, bool* isNew) {
  if (isNew != nullptr) *isNew = false;
  for (const UsedFontEntry& entry : UsedFonts) {
    if (EqualNoCase(entry.BaseFont, baseFont)) return entry.Number;
  }
  UsedFontEntry entry;
  entry.BaseFont = baseFont;
  entry.Number = static_cast<int>(UsedFonts.size()) + 1;
  UsedFonts.push_back(std::move(entry));
  if (isNew != nullptr) *isNew = true;
  return UsedFonts.back().Number;
}

bool MDPDF::_setfont(std::string_view familyArg, std::string_view styleArg, double size) {
  std::string family = familyArg.empty() ? CurrentFamily : LowerAscii(familyArg);
  if (family == "arial") family = "helvetica";
  std::string style = UpperAscii(styleArg);
  if (family == "symbol" || family == "zapfdingbats") style.clear();
  if (style == "IB") style = "BI";
  if (size == 0) size = CurrentSizePt;
  if (family == CurrentFamily && style == CurrentStyle && size == CurrentSizePt) return true;
  const int k = _findfont(family + style);
  if (k == 0) return false;
  bool isNew = false;
  const int number = _fontindex(FontKeys[k - 1].BaseFont, &isNew);
  if (isNew && !UsedFonts[number - 1].Widths) _loadfonttable(number, family, style);
  CurrentFamily = family;
  CurrentStyle = style;
  CurrentSizePt = size;
  CurrentSize = RoundTo(size / ScaleFactor, 3);
  if (CurrentPage > 0) {
    _out("BT /F" + std::to_string(number) + " " + FMTREAL(CurrentSize, 2) + " Tf ET");
  }
  return true;
}

void MDPDF::_setFontChecked(std::string_view family, std::string_view style, double size) {
  if (!_setfont(family, style, size)) {
    Abort("Incorrect font family or style : " + std::string(family) + " " + std::string(style));
  }
}

void MDPDF::SetFont(std::string_view family, std::string_view style, double size) {
  Guard([&] { _setFontChecked(family, style, size); });
}

void MDPDF::_setfontsize(double size) {
  if (size == CurrentSizePt) return;
  const int k = _findfont(CurrentFamily + CurrentStyle);
  if (k == 0) return;
  const int number = _fontindex(FontKeys[k - 1].BaseFont, nullptr);
  CurrentSizePt = size;
  CurrentSize = RoundTo(size / ScaleFactor, 3);
  if (CurrentPage > 0) {
    _out("BT /F" + std::to_string(number) + " " + FMTREAL(CurrentSize, 2) + " Tf ET");
  }
}

void MDPDF::SetFontSize(double size) {
  Guard([&] { _setfontsize(size); });
}

void MDPDF::_loadfonttable(int number, const std::string& family, const std::string& style) {
  std::string name = family;
  if (family == "courier" || family == "helvetica" || family == "times") name += LowerAscii(style);
  name = FontFolder + name + ".ftb";

  std::ifstream in(name, std::ios::binary);
  if (!in) Abort("File not found: " + name);
  auto& widths = UsedFonts[number - 1].Widths;
  widths = std::make_unique<std::array<uint16_t, 256>>();
  widths->fill(0);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) Abort("Error opening file: " + name);
  if (size > 32000) Abort("File too big: " + name);
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), size);
  if (in.gcount() != size) Abort("Error reading file: " + name);

  auto apply = [&](const std::string& entry) {
    const size_t arrow = entry.find("=>");
    if (arrow == std::string::npos) Abort("Error in font width table: " + entry);
    const long width = LeadingInteger(std::string_view(entry).substr(arrow + 2)).value_or(0);
    const uint16_t w = static_cast<uint16_t>(width < 0 ? 0 : (width > 65535 ? 65535 : width));
    const std::string key = entry.substr(0, arrow);
    if (key == "*") {
      widths->fill(w);
    } else if (BeginsWith(UpperAscii(key), "CHR(")) {
      if (key.size() < 5) return;
      const std::optional<long> code = LeadingInteger(std::string_view(key).substr(4, key.size() - 5));
      // Codes outside the table are ignored rather than written past it.
      if (code && *code >= 0 && *code <= 255) (*widths)[static_cast<size_t>(*code)] = w;
    } else if (BeginsWith(key, "'") && key.size() >= 2) {
      (*widths)[static_cast<unsigned char>(key[1])] = w;
    }
  };

  std::string entry;
  bool quoted = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size()) {
      if (!entry.empty()) apply(entry);
      break;
    }
    const char c = text[i];
    if (quoted) {
      if (c == '\\') {
        if (++i < text.size()) entry.push_back(text[i]);
        continue;
      }
      if (c == '\'') quoted = false;
      entry.push_back(c);
    } else if (static_cast<unsigned char>(c) < 32 || c == ',') {
      if (!entry.empty()) apply(entry);
      entry.clear();
    } else if (c == '\'') {
      quoted = true;
      entry.push_back(c);
    } else if (c != ' ') {
      entry.push_back(c);
    }
  }
}

const std::array<uint16_t, 256>* MDPDF::_currentWidths() {
  const int k = _findfont(CurrentFamily + CurrentStyle);
  if (k == 0) return nullptr;
  // Only a font in use has widths; looking one up never adds it to the file.
  for (const UsedFontEntry& entry : UsedFonts) {
    if (EqualNoCase(entry.BaseFont, FontKeys[k - 1].BaseFont)) return entry.Widths.get();
  }
  return nullptr;
}

double MDPDF::_getstringwidth(std::string_view bytes, const std::array<uint16_t, 256>& widths) const {
  long total = 0;
  for (const char c : bytes) total += widths[static_cast<unsigned char>(c)];
  return total * CurrentSize / 1000;
}

double MDPDF::_stringWidth(std::string_view bytes) {
  const auto* widths = _currentWidths();
  return widths == nullptr ? 0 : _getstringwidth(bytes, *widths);
}

double MDPDF::GetStringWidth(std::string_view text) {
  double width = 0;
  Guard([&] { width = _stringWidth(rt::Utf8ToCp1252(text)); });
  return width;
}

}  // namespace pdf
