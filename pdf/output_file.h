// Writing a finished file so that its name never holds a partial file.
#ifndef ZUBO_PDF_OUTPUT_FILE_H_
#define ZUBO_PDF_OUTPUT_FILE_H_

#include <string>
#include <string_view>
#include <vector>

namespace pdf {

enum class WriteResult { kOk, kCannotCreate, kWriteFailed };

// Writes the pieces, in order, to a file without a name in the folder of
// `path` and gives it the name `path` once every byte is on disk (replacing
// a file of that name). On any failure nothing of it is left and `path` is
// left as it was; a process killed while writing leaves nothing either
// (where the file system cannot make a file without a name, a temporary
// name beside `path` stands in for it). `error`, when given, receives the
// system's error number of a failure (0 on success).
WriteResult WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces,
                                int* error = nullptr);

// The same where the file system cannot make a file without a name (a
// network share): the pieces go to ".<name without extension>.XXXXXX.tmp"
// in the folder of `path`, which then takes the name `path`. A process
// killed on the way leaves only such a hidden temporary file, never a file
// under the finished file's name or extension; both writes remove the
// temporary files of that form that were left in the folder.
WriteResult WriteUnderTemporaryName(const std::string& path, const std::vector<std::string_view>& pieces,
                                    int* error = nullptr);

// Why a file could not be written, in the user's words, from the error
// number WriteFileAtomically gave.
std::string WriteFailureText(int error);

}  // namespace pdf

#endif  // ZUBO_PDF_OUTPUT_FILE_H_
