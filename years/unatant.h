// UNATANT: the one-off conversions that the installation asks for through
// the marker [Srv] Ut of the shared INI: "xx00" imports the previous
// version's exported tables (IMPOLDZUBO), "xx01" renumbers the customer and
// supplier codes (NEWCODANA), "xx02" turns the old causale marks of the
// document headers into letters (CAUNEW). Values are compared exactly after
// trimming.
//
// Contract:
// - The marker is emptied before the conversion starts, so an interrupted
//   conversion is not repeated; when it cannot be emptied, nothing runs and
//   the user is told (it would otherwise run at every start).
// - NEWCODANA gives every ANAGRAFI record the code of its record number,
//   right-aligned in 10, each under its lock (1 s); records refused are
//   tried once more at the end, and those still refused are named to the
//   user (their old code may equal a new one given to another record).
// - CAUNEW opens MOVIDOC exclusively and gives every CAUSALE whose first
//   character is "%", "@" or "~" the letter "B", "S" or "R", by the same rule
//   as the import of the previous version. When the table cannot be opened
//   exclusively (in use elsewhere) nothing is changed, the marker is asked
//   for again so the next start retries, and the user is told.
#ifndef ZUBO_YEARS_UNATANT_H_
#define ZUBO_YEARS_UNATANT_H_

#include <functional>
#include <string>
#include <vector>

namespace years {

enum class Conversion { kNone, kImport, kRenumber, kCausali };

// The conversion a marker value asks for.
Conversion ConversionOf(const std::string& marker);

struct NewcodanaReport {
  bool opened = false;
  int renumbered = 0;
  std::vector<std::string> unchanged;  // names of records left with their code
};

// `folder`: the year folder with "/" (empty: the working year).
NewcodanaReport NEWCODANA(const std::string& folder = {});

// Number of headers converted; -1 when MOVIDOC could not be opened
// exclusively. `folder`: the year folder with "/" (empty: the working year).
int CAUNEW(const std::string& folder = {});

// Reads and empties the marker, then runs the conversion it names; `import`
// runs the import (the start-up passes IMPOLDZUBO; empty: an import asked
// for is left in the marker for a program that has it). Returns what ran.
Conversion UNATANT(const std::function<void()>& import);

}  // namespace years

#endif  // ZUBO_YEARS_UNATANT_H_
