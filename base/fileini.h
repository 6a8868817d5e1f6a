// FILEINI: the settings-file object over one INI file (private-profile
// semantics: names match without regard to case, every write reaches the
// disk at once, other lines kept). Also linked by the updater.
#pragma once

#include <string>
#include <string_view>

#include "platform/ini/ini_file.h"

namespace shell {

// Longest value a reader gets, as the private-profile buffer held.
inline constexpr long kIniValueMax = 1023;

class FILEINI {
 public:
  // ".ini" is added when the file name has no extension; a stored path with
  // "\" separators or another case of the names finds the file.
  explicit FILEINI(std::string_view path);

  const std::string& Path() const { return file_.Path(); }

  // The value, trimmed, at most kIniValueMax characters; "" when missing.
  std::string GETSTRING(std::string_view section, std::string_view key) const;
  // The value as a whole number; 0 when missing.
  long GETNUMBER(std::string_view section, std::string_view key) const;
  // Writes at once; false when the file could not be written (Error()).
  bool WRITESTRING(std::string_view section, std::string_view key, std::string_view value);

  const std::string& Error() const { return file_.Error(); }
  ini::IniFile& File() { return file_; }

 private:
  ini::IniFile file_;
};

}  // namespace shell
