// Writing a finished file so that its name never holds a partial file.
#ifndef ZUBO_PDF_OUTPUT_FILE_H_
#define ZUBO_PDF_OUTPUT_FILE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// A note of work under way, kept so that a run cut short can be completed or
// undone: its first line names what it is, then one "key=value" line per
// entry (a key may come again), and an "end=" line last that says the note is
// whole. Written as WriteFileAtomically writes.
using NoteEntries = std::vector<std::pair<std::string, std::string>>;
bool WriteWorkNote(const std::string& path, std::string_view firstLine, const NoteEntries& entries);
// The entries of a whole note of that kind, in order; nullopt when the file
// is missing, of another kind or cut short.
std::optional<NoteEntries> ReadWorkNote(const std::string& path, std::string_view firstLine);

}  // namespace pdf

#endif  // ZUBO_PDF_OUTPUT_FILE_H_
