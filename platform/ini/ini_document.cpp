#include "platform/ini/ini_document.h"

#include <limits>
#include <unordered_set>

#include "platform/rt/text.h"

namespace ini {
namespace ini_document_detail {

constexpr size_t npos = std::string::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsBlankLine(std::string_view s) { return Trim(s).empty(); }

// Lower case of a Windows-1252 byte: ASCII letters and the accented letters
// whose two cases the code page holds both.
unsigned char FoldByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: break;
  }
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  return c;
}

// A name in Windows-1252, trimmed and case-folded, for comparisons.
std::string FoldCp1252(std::string_view name) {
  std::string out(Trim(name));
  for (char& c : out) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
  return out;
}

std::string FoldUtf8(std::string_view name) { return FoldCp1252(rt::Utf8ToCp1252(Trim(name))); }

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != npos; }

// The value as the private-profile reader returns it: trailing blanks gone
// (leading ones are skipped by the parser) and one pair of enclosing quotes
// removed.
std::string_view Unquote(std::string_view value) {
  value = Trim(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

long ParseProfileInt(std::string_view s) {
  s = Trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && DigitValue(s[2], 16) >= 0) {
    base = 16;
    s.remove_prefix(2);
  }
  constexpr unsigned long kLimit = static_cast<unsigned long>(std::numeric_limits<long>::max());
  unsigned long magnitude = 0;
  for (const char c : s) {
    const int d = DigitValue(c, base);
    if (d < 0) break;
    magnitude = magnitude > (kLimit - static_cast<unsigned long>(d)) / static_cast<unsigned long>(base)
                    ? kLimit
                    : magnitude * static_cast<unsigned long>(base) + static_cast<unsigned long>(d);
  }
  const long value = static_cast<long>(magnitude);
  return negative ? -value : value;
}

}  // namespace ini_document_detail

using namespace ini_document_detail;

IniDocument::Line IniDocument::MakeLine(std::string text) {
  Line line;
  line.text = std::move(text);
  const std::string_view t = line.text;
  const size_t first = t.find_first_not_of(" \t");
  if (first == npos || t[first] == ';') return line;
  if (t[first] == '[') {
    const size_t close = t.find(']', first + 1);
    const size_t end = close == npos ? t.size() : close;
    line.kind = Kind::kSection;
    line.name = std::string(Trim(t.substr(first + 1, end - first - 1)));
    line.folded = FoldCp1252(line.name);
    return line;
  }
  const size_t eq = t.find('=');
  if (eq == npos) return line;
  const std::string_view name = Trim(t.substr(0, eq));
  if (name.empty()) return line;
  line.kind = Kind::kKey;
  line.name = std::string(name);
  line.folded = FoldCp1252(name);
  const size_t value = t.find_first_not_of(" \t", eq + 1);
  line.valueStart = value == npos ? t.size() : value;
  return line;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::string converted;
  if (bytes.substr(0, kBom.size()) == kBom) {
    converted = rt::Utf8ToCp1252(bytes.substr(kBom.size()));
    bytes = converted;
  }
  IniDocument doc;
  while (!bytes.empty()) {
    const size_t nl = bytes.find('\n');
    std::string_view line = bytes.substr(0, nl);
    bytes = nl == npos ? std::string_view() : bytes.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.lines_.push_back(MakeLine(std::string(line)));
  }
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += "\r\n";
  }
  return out;
}

template <typename Fn>
void IniDocument::ForEachLineOf(const std::string& foldedSection, Fn fn) const {
  if (foldedSection.empty()) return;
  bool inside = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kSection) {
      inside = lines_[i].folded == foldedSection;
    } else if (inside) {
      fn(i);
    }
  }
}

size_t IniDocument::FindKey(const std::string& foldedSection, const std::string& foldedKey) const {
  size_t found = npos;
  ForEachLineOf(foldedSection, [&](size_t i) {
    if (found == npos && lines_[i].kind == Kind::kKey && lines_[i].folded == foldedKey) found = i;
  });
  return found;
}

std::string IniDocument::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
  const size_t i = FindKey(FoldUtf8(section), FoldUtf8(key));
  if (i == npos) return std::string(defaultValue);
  const Line& line = lines_[i];
  return rt::Cp1252ToUtf8(Unquote(std::string_view(line.text).substr(line.valueStart)));
}

long IniDocument::GetNumber(std::string_view section, std::string_view key) const {
  return ParseProfileInt(GetString(section, key));
}

std::vector<std::string> IniDocument::Sections() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Line& line : lines_) {
    if (line.kind == Kind::kSection && !line.folded.empty() && seen.insert(line.folded).second) {
      names.push_back(rt::Cp1252ToUtf8(line.name));
    }
  }
  return names;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  ForEachLineOf(FoldUtf8(section), [&](size_t i) {
    if (lines_[i].kind == Kind::kKey && seen.insert(lines_[i].folded).second) {
      names.push_back(rt::Cp1252ToUtf8(lines_[i].name));
    }
  });
  return names;
}

bool IniDocument::IsValidEntry(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty()) return false;
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) return false;
  if (section.find(']') != npos) return false;
  if (key.find('=') != npos || key.front() == ';' || key.front() == '[') return false;
  return true;
}

bool IniDocument::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsValidEntry(section, key, value)) return false;
  const std::string foldedSection = FoldUtf8(section);
  const std::string storedValue = rt::Utf8ToCp1252(value);

  const size_t existing = FindKey(foldedSection, FoldUtf8(key));
  if (existing != npos) {
    const Line& old = lines_[existing];
    std::string text = old.text.substr(0, old.valueStart) + storedValue;
    if (text != old.text) {
      lines_[existing] = MakeLine(std::move(text));
      changed_ = true;
    }
    return true;
  }

  std::string keyLine = rt::Utf8ToCp1252(Trim(key)) + "=" + storedValue;
  size_t header = npos;
  for (size_t i = 0; i < lines_.size() && header == npos; ++i) {
    if (lines_[i].kind == Kind::kSection && lines_[i].folded == foldedSection) header = i;
  }
  if (header == npos) {
    lines_.push_back(MakeLine("[" + rt::Utf8ToCp1252(Trim(section)) + "]"));
    lines_.push_back(MakeLine(std::move(keyLine)));
  } else {
    size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::kSection) ++end;
    while (end > header + 1 && IsBlankLine(lines_[end - 1].text)) --end;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), MakeLine(std::move(keyLine)));
  }
  changed_ = true;
  return true;
}

void IniDocument::RemoveLines(const std::vector<bool>& remove) {
  std::vector<Line> kept;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (!remove[i]) kept.push_back(std::move(lines_[i]));
  }
  lines_ = std::move(kept);
  changed_ = true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  const std::string foldedKey = FoldUtf8(key);
  if (foldedKey.empty()) return false;
  std::vector<bool> remove(lines_.size(), false);
  bool any = false;
  ForEachLineOf(FoldUtf8(section), [&](size_t i) {
    if (lines_[i].kind == Kind::kKey && lines_[i].folded == foldedKey) remove[i] = any = true;
  });
  if (!any) return false;
  RemoveLines(remove);
  return true;
}

bool IniDocument::DeleteSection(std::string_view section) {
  const std::string folded = FoldUtf8(section);
  if (folded.empty()) return false;
  std::vector<bool> remove(lines_.size(), false);
  bool inside = false;
  bool any = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kSection) inside = lines_[i].folded == folded;
    if (inside) remove[i] = any = true;
  }
  if (!any) return false;
  RemoveLines(remove);
  return true;
}

}  // namespace ini
