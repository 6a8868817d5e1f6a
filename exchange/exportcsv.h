// EXPORTCSV: the writer of the program's CSV export files in the export
// folder ([Directories] ExpDat).
//
// Contract:
// - The file is the export folder joined to `fileName` with exactly one
//   separator, whether or not the setting ends with one. An export folder
//   that is not set refuses the export with a message: nothing is written
//   next to the program.
// - When the file exists the user is asked whether to replace it: Yes
//   writes it anew from the header row (the first), No appends the rows
//   from the second on. A file that does not exist is written whole.
// - Each row is one line, its values joined by `separator` and ended by
//   CR LF; a row without values writes nothing. Text is written in
//   Windows-1252 ("?" for what it cannot hold), as every exchange file.
// - No value ever shifts the columns of its line:
//   kPeerLayout (a file read by another program that knows no quotes):
//   nothing is quoted, and a separator, CR or LF inside a value becomes a
//   blank;
//   kRfc4180 (a file meant for a spreadsheet): a value holding the
//   separator, a double quote, CR or LF is enclosed in double quotes with
//   its quotes doubled (RFC 4180).
// - A file that cannot be created or written: "Imposssibile esportare i dati
//   sul file '<path>' !" and false. A replaced file is never left half
//   written: the new one takes its place only once complete.
#ifndef ZUBO_EXCHANGE_EXPORTCSV_H_
#define ZUBO_EXCHANGE_EXPORTCSV_H_

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

using CsvRow = std::vector<std::string>;

enum class CsvQuoting { kPeerLayout, kRfc4180 };

// One line of the file without its CR LF.
std::string CsvLine(const CsvRow& row, std::string_view separator, CsvQuoting quoting);

// Writes `rows` (the first the header row) into `exportFolder` + `fileName`.
// `run` false does nothing and returns false. True when the file was
// written; the user has been told otherwise (a refused replacement that
// appends is a success).
bool EXPORTCSV(bool run, std::string_view exportFolder, std::string_view fileName, const std::vector<CsvRow>& rows,
               std::string_view separator, CsvQuoting quoting);

// The same into the export folder of the run's settings.
bool EXPORTCSV(bool run, std::string_view fileName, const std::vector<CsvRow>& rows, std::string_view separator,
               CsvQuoting quoting);

}  // namespace exchange

#endif  // ZUBO_EXCHANGE_EXPORTCSV_H_
