#include "platform/rt/picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace rt {

namespace picture_detail {

using Chars = std::vector<std::string>;

// The characters of a UTF-8 text, one string each. A byte that does not start
// a valid sequence is a character of its own, as Len counts it.
Chars Split(std::string_view s) {
  Chars out;
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (len > 1 && (i + len > s.size() || !IsValidUtf8(s.substr(i, len)))) len = 1;
    out.emplace_back(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string Join(const Chars& chars) {
  std::string out;
  for (const std::string& c : chars) out += c;
  return out;
}

char Single(const std::string& c) { return c.size() == 1 ? c[0] : '\0'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDigitPosition(char c) { return c == '9' || c == '#' || c == '$' || c == '*'; }

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// ---- numbers ----

// The template of a number shown without one: 10 integer digits, 2 decimals.
constexpr std::string_view kDefaultNumberTemplate = "##########.##";

std::string FormatNumber(double value, const Picture& pic, Separators seps) {
  const Chars tmpl = Split(pic.tmpl.empty() ? kDefaultNumberTemplate : std::string_view(pic.tmpl));
  if (pic.Has('E')) seps = {',', '.'};

  size_t point = tmpl.size();
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] == ".") {
      point = i;
      break;
    }
  }
  std::vector<size_t> intPos;
  std::vector<size_t> decPos;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (!IsDigitPosition(Single(tmpl[i]))) continue;
    (i < point ? intPos : decPos).push_back(i);
  }

  const int dec = static_cast<int>(decPos.size());
  const double rounded = Round(value, dec);
  if (pic.Has('Z') && rounded == 0) return Space(static_cast<long>(tmpl.size()));

  const bool negative = rounded < 0;
  const std::string fixed = std::isfinite(rounded) ? FormatFixed(std::fabs(rounded), dec) : std::string();
  const size_t dot = fixed.find('.');
  std::string intDigits = fixed.substr(0, dot);
  const std::string decDigits = dot == std::string::npos ? std::string() : fixed.substr(dot + 1);
  if (intDigits == "0" && intPos.empty()) intDigits.clear();
  const bool parens = pic.Has('(') || pic.Has(')');

  Chars out = tmpl;
  std::vector<bool> filler(tmpl.size(), false);  // positions left free for a sign
  bool overflow = fixed.empty() || intDigits.size() > intPos.size();
  if (!overflow) {
    const size_t unused = intPos.size() - intDigits.size();
    for (size_t k = 0; k < intPos.size(); ++k) {
      const size_t i = intPos[k];
      if (k < unused) {
        const char t = Single(tmpl[i]);
        out[i] = (t == '*' || t == '$') ? std::string(1, t) : " ";
        filler[i] = true;
      } else {
        out[i] = std::string(1, intDigits[k - unused]);
      }
    }
    for (size_t k = 0; k < decPos.size(); ++k) out[decPos[k]] = std::string(1, decDigits[k]);
    if (point < tmpl.size()) out[point] = std::string(1, seps.decimal);

    bool digitSeen = false;
    size_t firstDigit = tmpl.size();
    for (size_t i = 0; i < tmpl.size(); ++i) {
      if (IsDigitPosition(Single(tmpl[i])) && !filler[i]) {
        if (!digitSeen) firstDigit = i;
        digitSeen = true;
      } else if (tmpl[i] == ",") {
        if (digitSeen) {
          out[i] = std::string(1, seps.thousands);
        } else {
          // Take the fill of the digit position that follows.
          out[i] = " ";
          for (size_t j = i + 1; j < tmpl.size(); ++j) {
            if (IsDigitPosition(Single(tmpl[j]))) {
              if (filler[j]) out[i] = out[j];
              break;
            }
          }
          filler[i] = true;
        }
      }
    }

    if (negative && (parens || !pic.Has('X'))) {
      if (firstDigit > 0 && firstDigit < tmpl.size() && filler[firstDigit - 1]) {
        out[firstDigit - 1] = parens ? "(" : "-";
      } else {
        overflow = true;
      }
    }
  }

  if (overflow) {
    out = tmpl;
    for (size_t i = 0; i < tmpl.size(); ++i) {
      if (i == point) {
        out[i] = std::string(1, seps.decimal);
      } else if (IsDigitPosition(Single(tmpl[i])) || tmpl[i] == ",") {
        out[i] = "*";
      }
    }
    return Join(out);
  }

  std::string text = Join(out);
  if (pic.Has('B')) text = PadR(LTrim(text), static_cast<long>(tmpl.size()));
  if (negative && parens) {
    text += ")";
  } else if (negative && pic.Has('X')) {
    text += " DB";
  } else if (!negative && rounded != 0 && pic.Has('C')) {
    text += " CR";
  }
  return text;
}

// ---- text ----

std::string FormatText(const std::string& value, const Picture& pic) {
  const bool upper = pic.Has('!');
  if (pic.tmpl.empty()) return upper ? Upper(value) : value;
  const Chars tmpl = Split(pic.tmpl);
  const Chars chars = Split(value);
  const bool insertLiterals = pic.Has('R');
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    const char t = Single(tmpl[i]);
    if (!IsEditTemplateChar(t)) {
      out += tmpl[i];
      if (!insertLiterals) ++next;
      continue;
    }
    const std::string c = next < chars.size() ? chars[next] : " ";
    ++next;
    out += (upper || t == '!') ? Upper(c) : c;
  }
  return out;
}

// ---- dates ----

std::string FormatDate(const Date& d, const Picture& pic) {
  if (pic.tmpl.empty()) return DTOC(d);
  const Chars tmpl = Split(pic.tmpl);
  const size_t editPositions = static_cast<size_t>(
      std::count_if(tmpl.begin(), tmpl.end(), [](const std::string& c) { return IsEditTemplateChar(Single(c)); }));
  std::string digits;
  if (!d.IsEmpty()) {
    const std::string ymd = DTOS(d);  // "YYYYMMDD"
    digits = ymd.substr(6, 2) + ymd.substr(4, 2) + (editPositions >= 8 ? ymd.substr(0, 4) : ymd.substr(2, 2));
  }
  std::string out;
  size_t next = 0;
  for (const std::string& t : tmpl) {
    if (!IsEditTemplateChar(Single(t))) {
      out += t;
    } else {
      out += next < digits.size() ? digits[next] : ' ';
      ++next;
    }
  }
  return out;
}

// ---- logicals ----

std::string FormatLogical(bool value, const Picture& pic) {
  const std::string_view tf = value ? kNational.trueLetter : kNational.falseLetter;
  const std::string_view yn = value ? kNational.yesLetter : kNational.noLetter;
  if (pic.tmpl.empty()) return std::string(tf);
  std::string out;
  bool shown = false;
  for (const std::string& t : Split(pic.tmpl)) {
    const char c = Single(t);
    if (!IsEditTemplateChar(c)) {
      out += t;
    } else if (shown) {
      out += ' ';
    } else {
      out += UpperAscii(c) == 'Y' ? yn : tf;
      shown = true;
    }
  }
  return out;
}

// ---- text to number ----

// The date format's day, month and year digits joined, read as a number
// ("12/03/24" -> 120324). The format is always "dd/mm/yy".
double DateDigits(std::string_view text) { return Val(SubStr(text, 1, 2) + SubStr(text, 4, 2) + SubStr(text, 7, 2)); }

}  // namespace picture_detail

bool Picture::Has(char letter) const {
  const char up = picture_detail::UpperAscii(letter);
  return std::any_of(functions.begin(), functions.end(),
                     [up](char c) { return picture_detail::UpperAscii(c) == up; });
}

Picture Picture::Parse(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture.front() != '@') {
    p.tmpl = std::string(picture);
    return p;
  }
  p.hasFunctions = true;
  const size_t blank = picture.find(' ');
  if (blank == std::string_view::npos) {
    p.functions = std::string(picture.substr(1));
  } else {
    p.functions = std::string(picture.substr(1, blank - 1));
    p.tmpl = std::string(picture.substr(blank + 1));
  }
  return p;
}

bool IsEditTemplateChar(char c) { return c != '\0' && std::string_view("ANX9!YL#").find(c) != std::string_view::npos; }

std::string DefaultTemplate(char type, int len, int dec) {
  switch (picture_detail::UpperAscii(type)) {
    case 'C':
      return std::string(static_cast<size_t>(std::max(len, 0)), 'X');
    case 'N': {
      if (len < 1) return "";
      if (dec <= 0) return std::string(static_cast<size_t>(len), '#');
      return std::string(static_cast<size_t>(std::max(len - dec - 1, 0)), '#') + "." +
             std::string(static_cast<size_t>(dec), '#');
    }
    case 'D':
      return "@D";
    case 'L':
      return "L";
    default:
      return "";
  }
}

std::string Transform(const Value& value, std::string_view picture, Separators separators) {
  const Picture pic = Picture::Parse(picture);
  if (const auto* s = std::get_if<std::string>(&value)) return picture_detail::FormatText(*s, pic);
  if (const auto* n = std::get_if<double>(&value)) return picture_detail::FormatNumber(*n, pic, separators);
  if (const auto* d = std::get_if<Date>(&value)) return picture_detail::FormatDate(*d, pic);
  if (const auto* b = std::get_if<bool>(&value)) return picture_detail::FormatLogical(*b, pic);
  return "";
}

std::optional<double> TextToNumber(std::string_view text, const Picture& picture, char decimalSep, bool nullable) {
  using picture_detail::Chars;
  using picture_detail::EndsWith;
  std::string s = AllTrim(text);
  const std::string tplText = AllTrim(picture.tmpl);
  bool negative = false;

  if (picture.Has('X') && EndsWith(s, "DB")) {
    negative = true;
    s = AllTrim(std::string_view(s).substr(0, s.size() - 2));
  }
  if ((picture.Has('(') || picture.Has(')')) && s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = AllTrim(std::string_view(s).substr(1, s.size() - 2));
  } else if (picture.Has('C') && EndsWith(s, "CR")) {
    s = AllTrim(std::string_view(s).substr(0, s.size() - 2));
  }
  if (picture.Has('D')) return picture_detail::DateDigits(text);

  const auto minusCount = [](std::string_view t) { return std::count(t.begin(), t.end(), '-'); };
  const auto minusInText = minusCount(s);
  if (minusInText > 0 && minusInText > minusCount(tplText)) negative = true;

  const auto sign = [&negative](double v) { return negative && v != 0 ? -v : v; };
  if (tplText.empty()) {
    if (s.empty() && nullable) return std::nullopt;
    return sign(std::fabs(decimalSep == ',' ? ValItalian(s) : Val(s)));
  }

  const Chars chars = picture_detail::Split(s);
  const Chars tpl = picture_detail::Split(tplText);
  const std::string dec(1, decimalSep);
  const size_t n = chars.size();
  const size_t ps = static_cast<size_t>(std::find(chars.begin(), chars.end(), dec) - chars.begin()) + 1;
  const size_t pt = static_cast<size_t>(std::find(tpl.begin(), tpl.end(), ".") - tpl.begin()) + 1;

  std::string digits;
  std::optional<double> intPart;
  bool decimalSeen = false;
  size_t off = 0;  // characters of the text consumed
  size_t start = 1;
  if (ps > pt) {
    // The text has more places before its separator than the template: the
    // leading characters have no template position. Their digits still count
    // (the value must not lose its high digits).
    off = ps - pt;
    for (size_t k = 0; k < off; ++k) {
      if (chars[k].size() == 1 && picture_detail::IsDigit(chars[k][0])) digits += chars[k];
    }
  } else {
    start = pt - ps + 1;
  }
  for (size_t i = start; i <= tpl.size(); ++i) {
    ++off;
    if (off > n) break;
    const std::string& c = chars[off - 1];
    if (c == dec && !decimalSeen) {
      if (!(digits.empty() && nullable)) intPart = Val(digits);
      digits.clear();
      decimalSeen = true;
    }
    if (picture_detail::IsDigitPosition(picture_detail::Single(tpl[i - 1]))) {
      if (c.size() == 1 && picture_detail::IsDigit(c[0])) {
        digits += c;
      } else if (c == "-") {
        negative = true;
      }
    }
  }
  for (size_t k = off; k < n; ++k) digits += chars[k];

  std::optional<double> value;
  if (decimalSeen) {
    value = intPart;
    if (!digits.empty()) {
      const size_t k = digits.size();
      // A tail past the template is kept as it came; Val stops at its first
      // non-digit.
      double v = intPart.value_or(0) + Val(digits) / std::pow(10.0, static_cast<double>(k));
      if (k <= 15) v = Round(v, static_cast<int>(k));
      value = v;
    }
  } else if (!(nullable && std::none_of(digits.begin(), digits.end(), picture_detail::IsDigit))) {
    // A tail past the template may be only the separator an integer edit
    // adds: without a digit a nullable number has no value.
    value = Val(digits);
  }
  if (value) value = sign(*value);
  return value;
}

std::string TextToString(std::string_view text, const Picture& picture, bool nullable) {
  std::string result;
  if (!picture.Has('R') || picture.tmpl.empty()) {
    result = std::string(text);
  } else {
    const picture_detail::Chars chars = picture_detail::Split(text);
    const picture_detail::Chars tpl = picture_detail::Split(picture.tmpl);
    size_t j = 0;
    for (const std::string& t : tpl) {
      ++j;
      if (j > chars.size()) break;
      if (IsEditTemplateChar(picture_detail::UpperAscii(picture_detail::Single(t)))) result += chars[j - 1];
    }
    for (size_t k = j; k < chars.size(); ++k) result += chars[k];
  }
  if (nullable && AllTrim(result).empty()) return "";
  return result;
}

bool TextToLogical(std::string_view text, const Picture& picture) {
  const std::string s = AllTrim(text);
  if (s.empty()) return false;
  const std::string tpl = Upper(AllTrim(picture.tmpl));

  std::string candidate;
  if (tpl.empty()) {
    candidate = s;
  } else if (picture.Has('R')) {
    const picture_detail::Chars chars = picture_detail::Split(text);
    const picture_detail::Chars t = picture_detail::Split(tpl);
    for (size_t i = 0; i < t.size() && i < chars.size(); ++i) {
      if (t[i] == "Y" || t[i] == "L") {
        candidate = chars[i];
        break;
      }
    }
  } else {
    candidate = SubStr(text, 1, 1);
  }
  candidate = Upper(candidate);

  const std::string_view national[] = {kNational.trueWord, ".T.", kNational.trueLetter, kNational.yesWord,
                                       kNational.yesLetter};
  const std::string_view english[] = {"TRUE", ".T.", "T", "YES", "Y"};
  if (std::find(std::begin(national), std::end(national), candidate) != std::end(national)) return true;
  const bool englishToo = picture.Has('L') || tpl.find('L') != std::string::npos;
  return englishToo && std::find(std::begin(english), std::end(english), candidate) != std::end(english);
}

Date TextToDate(std::string_view text, const Picture&) {
  // The program's date format is day first, so E (day first whatever the
  // format) reads the same way.
  return CTOD(AllTrim(text));
}

Value TextToValue(std::string_view text, std::string_view picture, std::string_view typeSpec, char decimalSep) {
  if (typeSpec.empty()) return {};
  const bool nullable = typeSpec.size() == 2 && typeSpec[1] == '0';
  const Picture pic = Picture::Parse(picture);
  switch (picture_detail::UpperAscii(typeSpec[0])) {
    case 'N': {
      const std::optional<double> n = TextToNumber(text, pic, decimalSep, nullable);
      if (!n) return {};
      return *n;
    }
    case 'C':
      return TextToString(text, pic, nullable);
    case 'L':
      return TextToLogical(text, pic);
    case 'D':
      return TextToDate(text, pic);
    default:
      return {};
  }
}

}  // namespace rt
