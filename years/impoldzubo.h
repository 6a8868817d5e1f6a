// IMPOLDZUBO: the import of the tables the previous program version exported
// as dBASE files into the data folder's "exp/" folder, into the working
// year's tables. Five tables are mapped by position with conversions
// (customers and suppliers with their notes, items with their extended
// description, document headers from "movimen.dbf", document lines,
// movement reasons); every other table of the year whose source exists is
// appended field by field name. Imported records are added after those
// present; nothing is deleted or overwritten.
//
// Contract: every source file (and companion) is read and every value
// converted before anything is written. A file that cannot be read, or a
// record whose value does not fit its field (a number too wide, a text
// that is not a date), stops the whole import: nothing is imported and the
// message lists each bad record (file, record number, reason), so that the
// corrected files can be imported again without duplicates. Texts longer
// than their field are cut, as dBASE's append does.
#ifndef ZUBO_YEARS_IMPOLDZUBO_H_
#define ZUBO_YEARS_IMPOLDZUBO_H_

#include <string>
#include <vector>

namespace years {

struct ImportReport {
  bool imported = false;             // false: nothing was written
  std::vector<std::string> tables;   // tables imported (or to import), dictionary order
  std::vector<std::string> problems; // bad files and records; nothing imported when any
  std::vector<std::string> failed;   // tables whose writing failed after the check
  int records = 0;                   // records written
};

// `dataFolder`: holds "exp/"; `yearFolder`: the target tables; both end "/".
// Tells the user of problems and failures.
ImportReport IMPOLDZUBO(const std::string& dataFolder, const std::string& yearFolder);

// The old causale's first symbol as the current letter: "%" "B", "@" "S",
// "~" "R"; other codes unchanged.
std::string ConvertCausale(const std::string& causale);

// A protocol trimmed and right-aligned in 12.
std::string RightProtocol(const std::string& protocol);

}  // namespace years

#endif  // ZUBO_YEARS_IMPOLDZUBO_H_
