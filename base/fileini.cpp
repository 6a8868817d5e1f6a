/*
 * Puts the path rules and the length limit of the shell in front of ini::IniFile, which does the
 * reading and writing.
 */
#include "base/fileini.h"

#include "base/folders.h"
#include "platform/rt/text.h"

namespace shell {

namespace fileini_detail {

std::string IniPath(std::string_view path) {
  std::string native = NativePath(path);
  const size_t slash = native.rfind('/');
  const size_t dot = native.rfind('.');
  // A dot before the last slash belongs to a folder: in "sub.d/name" the dot is at 3 and the slash
  // at 5, so ".ini" is added.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    const size_t folderEnd = slash == std::string::npos ? 0 : slash + 1;
    // NativePath looked for the name without ".ini", so the full name is matched again.
    native = InFolder(native.substr(0, folderEnd), native.substr(folderEnd) + ".ini");
  }
  return native;
}

}  // namespace fileini_detail

FILEINI::FILEINI(std::string_view path) : file_(fileini_detail::IniPath(path)) {}

std::string FILEINI::GETSTRING(std::string_view section, std::string_view key) const {
  return rt::Left(file_.GetString(section, key), kIniValueMax);
}

long FILEINI::GETNUMBER(std::string_view section, std::string_view key) const {
  return file_.GetNumber(section, key);
}

bool FILEINI::WRITESTRING(std::string_view section, std::string_view key, std::string_view value) {
  return file_.WriteString(section, key, value);
}

}  // namespace shell
