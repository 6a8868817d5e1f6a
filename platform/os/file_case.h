// File names matched without regard to case on a case-sensitive file system:
// data folders copied from Windows hold "S_BIL.CDX" where the program asks
// for "s_bil.cdx".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

// The spelling under which `name` (one path component, no "/") exists in
// `folder` (with a trailing "/", or "" for the current folder): `name` itself
// when it exists as given, else the first in byte order of the entries equal
// to it without regard to case (ASCII and Windows-1252 letters); nullopt when
// none exists.
std::optional<std::string> ExistingName(const std::string& folder, std::string_view name);

}  // namespace os
