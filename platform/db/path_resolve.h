// File names matched without regard to case on a case-sensitive file system,
// and the path conventions of the data folders.
//
// Data folders brought from Windows hold mixed-case names ("S_Bil.CDX",
// "MaccUt.tdz") and stored paths with "\" separators; the program creates
// lower-case names. These helpers find the existing file whatever its case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db {

// The full path (folder + the name as it exists on disk) of the file or
// folder `name` inside `folder`, compared without regard to case (ASCII and
// the letters Windows-1252 holds). `name` may hold "/"-separated components;
// each is resolved in turn. An exact match wins over a case-insensitive one;
// among several case-insensitive matches the first in byte order is taken so
// that the choice is stable. nullopt when nothing matches.
// `folder` may be given with or without its trailing "/"; "" is the current
// folder.
std::optional<std::string> ResolveCaseInsensitive(const std::string& folder, const std::string& name);

// As above for a whole path: its last component (and any component that does
// not exist as written) matched without regard to case.
std::optional<std::string> ResolvePath(const std::string& path);

// `folder` with exactly one trailing "/" ("" stays "").
std::string WithTrailingSlash(std::string_view folder);

// A path stored by the Windows program: every "\" becomes "/".
std::string FromWindowsPath(std::string_view stored);

// `path` with its extension (from the last "." of the last component) replaced
// by `ext` (given with its dot, ".fpt"); added when there is none.
std::string ReplaceExtension(std::string_view path, std::string_view ext);

}  // namespace db
