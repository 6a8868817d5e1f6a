// The counter rebuild of NPRO: the 22 document-number counters recomputed
// from the documents (MOVIDOC) and counter sales (VCORRISP) of a year folder.
// Counter n is record n.
//
// Contract:
// - NPRO, MOVIDOC and VCORRISP must all open (NPRO exclusively) before
//   anything is written; otherwise nothing changes and the user is told.
// - Every value is computed first, then the records are rewritten in place
//   (never emptied and refilled), so that a crash leaves old or new counters,
//   never none. Missing records up to 22 are appended; records past 22 are
//   removed.
// - Counters 8, 13 and 14 keep their value; an empty value becomes "0". Every
//   value is right-aligned to its counter's width, which LEN then holds.
// - The VAT-register counters 10, 11 and 12 take the highest number
//   (ORDIVA) any header of their register holds, whatever drew it: the
//   register its reason's type (TIPOCAU) names, or for a number drawn by an
//   earlier version at a document's save, its side's.
// - A year folder's counters count that folder's year, whatever the working
//   year is: the previous year rebuilt while the next one is being made
//   keeps its numbers.
#ifndef ZUBO_DATA_COUNTERS_H_
#define ZUBO_DATA_COUNTERS_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"

namespace data {

struct CounterInputs {
  std::string yearFolder;     // where NPRO, MOVIDOC and VCORRISP live
  int workingYear = 0;        // the year of a folder not named by its year
  int itemCodeWidth = 12;     // used when record 7 holds no width yet
  std::vector<std::string> tillSeries;  // [RiFi] AllProt split at ";"
  std::function<std::string(bool report)> lastItemCode;  // empty: keep
  std::function<void()> processEvents;
};

// True when the counters were rewritten.
bool RebuildCounters(const CounterInputs& in);

// The year whose numbers the counters of `yearFolder` count: the folder's
// own name when it is a four-digit year, else `workingYear`.
int CounterYear(const std::string& yearFolder, int workingYear);

// The last regular number of the series visible through the order, scope
// and filter in force: a NUMDOC equal to its own value right-aligned in
// `width` without decimals, dated in `workingYear` (the counters' year) or
// later. "0" right-aligned when the series is empty, its last header has no
// number, or no header of it is regular. Moves the table.
std::string CLENDOC(db::DbServer& movidoc, int width, int workingYear);

}  // namespace data

#endif  // ZUBO_DATA_COUNTERS_H_
