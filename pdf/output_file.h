// Writing a finished file so that its name never holds a partial file.
#ifndef ZUBO_PDF_OUTPUT_FILE_H_
#define ZUBO_PDF_OUTPUT_FILE_H_

#include <string>
#include <string_view>
#include <vector>

namespace pdf {

enum class WriteResult { kOk, kCannotCreate, kWriteFailed };

// Writes the pieces, in order, to a temporary file in the folder of `path`
// and renames it to `path` once every byte is on disk. On any failure the
// temporary file is removed and `path` is left as it was.
WriteResult WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces);

}  // namespace pdf

#endif  // ZUBO_PDF_OUTPUT_FILE_H_
