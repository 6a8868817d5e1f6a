// RWVALINI and RWVALINI2: read or write a list of keys of an INI file in one
// call. Also linked by the updater.
//
// Reading gives one value per entry, in order, trimmed, "" when missing.
// Writing writes every value trimmed (an empty value empties the key) in one
// locked replacement of the file: all entries or none; the result is empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct IniEntry {
  std::string section;
  std::string key;
  std::string value;  // for writing
};

// On the named file (FILEINI rules for the path). `ok`, when given, tells
// whether a write reached the disk (reads always succeed).
std::vector<std::string> RWVALINI2(std::string_view file, bool write, const std::vector<IniEntry>& list,
                                   bool* ok = nullptr);

// On the shared "zubo.ini" of the data folder (shared true) or the local one
// of the program folder (shared false).
std::vector<std::string> RWVALINI(bool write, bool shared, const std::vector<IniEntry>& list,
                                  bool* ok = nullptr);

}  // namespace shell
