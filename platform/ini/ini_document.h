// The contents of one INI file held in memory, read and edited with Windows
// private-profile semantics.
//
// Contract:
// - Text crosses this interface in UTF-8; the lines are held as the file's
//   Windows-1252 bytes, so every line the caller does not touch is written
//   back byte for byte (comments, blank lines, lines without "=", lines
//   before the first section, order).
// - Section and key names match without regard to case (ASCII and the
//   Windows-1252 letters) and to blanks around them. When a section name
//   occurs more than once, its keys are looked up across all occurrences in
//   file order, and the first key of a name wins.
// - A value reads without surrounding blanks and without one pair of
//   enclosing quotes, single or double, as the private-profile reader gives
//   it: `Key = "a b" ` reads `a b`.
// - A write changes the first line of the key in place, keeping the stored
//   spelling of its name and the blanks before the value; a new key goes at
//   the end of its section, before the blank lines that end it; a new section
//   goes at the end of the text. Deleting a section removes its header and
//   every line up to the next section header.
// - Names and values that would change the file's structure (line breaks, a
//   key with "=" or starting with ";" or "[", a section with "]", empty
//   names) are refused: the write returns false and changes nothing.
// - Serialize() gives the text with CR LF line ends. A file that began with
//   a UTF-8 byte order mark is taken as UTF-8 and is serialized in
//   Windows-1252 without the mark, like every other file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ini {

class IniDocument {
 public:
  IniDocument() = default;

  // Parses the bytes of a file: CR LF or LF line ends, an optional UTF-8
  // byte order mark. Never fails: what is not a section header or a key
  // line is kept as it stands.
  static IniDocument Parse(std::string_view bytes);

  // The file's bytes: every line in Windows-1252 followed by CR LF.
  std::string Serialize() const;

  // The value of a key; `defaultValue` when the section or the key is
  // missing (an existing key with an empty value gives "").
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue = {}) const;

  // The value of a key read as a whole number the way the private-profile
  // integer reader does: optional sign, then decimal digits or "0x" and
  // hexadecimal digits, up to the first other character ("55zz" is 55,
  // "2.5" is 2); 0 when the key is missing or holds no number.
  long GetNumber(std::string_view section, std::string_view key) const;

  // Distinct section names in file order, as first spelt in the file.
  std::vector<std::string> Sections() const;
  // Distinct key names of a section in file order, as spelt in the file.
  std::vector<std::string> Keys(std::string_view section) const;

  // Sets a key, creating the section and the key as needed. False, with
  // nothing changed, when IsValidEntry() refuses the arguments.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Removes every line of the key in the section; true when one was there.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes every occurrence of the section with its lines; true when one
  // was there.
  bool DeleteSection(std::string_view section);

  // True when the section, key and value can be written without changing
  // the structure of the file (see the contract above).
  static bool IsValidEntry(std::string_view section, std::string_view key, std::string_view value);

  // True once a write or a delete has changed the text since Parse().
  bool Changed() const { return changed_; }

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string text;    // Windows-1252 bytes, without the line end
    Kind kind = Kind::kOther;
    std::string name;    // section or key name, trimmed
    std::string folded;  // the name case-folded
    size_t valueStart = 0;  // kKey: offset of the value (after "=" and blanks)
  };

  static Line MakeLine(std::string text);
  // Index of the first line of the key in a section, or npos.
  size_t FindKey(const std::string& foldedSection, const std::string& foldedKey) const;
  // Calls fn(index) for each line that belongs to an occurrence of the
  // section (its header excluded).
  template <typename Fn>
  void ForEachLineOf(const std::string& foldedSection, Fn fn) const;
  void RemoveLines(const std::vector<bool>& remove);

  std::vector<Line> lines_;
  bool changed_ = false;
};

}  // namespace ini
