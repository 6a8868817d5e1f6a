// MATRIFILE: a text file as rows of pieces (the printer list is kept so).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// One row per line of the Windows-1252 file, in order, each line split at
// every separator: unlike SUBPAR, a line ending with the separator gives an
// empty last piece and an empty line one empty piece. Line ends (CR LF, LF
// or CR) removed; a final line end adds no row. A file that cannot be read
// gives no row.
std::vector<std::vector<std::string>> MATRIFILE(const std::string& path, std::string_view separator);

}  // namespace shell
