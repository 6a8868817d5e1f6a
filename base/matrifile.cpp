/*
 * Reads the whole file in binary mode, so CR and LF arrive unchanged, and converts it to UTF-8
 * before cutting it into lines and pieces. The separator is therefore matched against UTF-8 text.
 */
#include "base/matrifile.h"

#include <fstream>
#include <iterator>

#include "base/folders.h"
#include "platform/rt/text.h"

namespace shell {

namespace matrifile_detail {

std::vector<std::string> SplitAll(const std::string& line, std::string_view separator) {
  std::vector<std::string> pieces;
  // An empty separator would match at every position without moving start, and the loop would not
  // end.
  if (separator.empty()) return {line};
  size_t start = 0;
  for (size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + separator.size())
    pieces.push_back(line.substr(start, at - start));
  pieces.push_back(line.substr(start));
  return pieces;
}

}  // namespace matrifile_detail

std::vector<std::vector<std::string>> MATRIFILE(const std::string& path, std::string_view separator) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return rows;
  const std::string text =
      rt::Cp1252ToUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    rows.push_back(matrifile_detail::SplitAll(text.substr(start, end - start), separator));
    start = end + 1;  // past the CR or LF
    // CR LF is one line end: in "a\r\nb" end is 1 and start goes to 2, then 3. Without this step
    // the LF would add an empty row.
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return rows;
}

}  // namespace shell
