// The warehouse reports' work tables of the program folder (S_GIACS,
// S_STAT1, S_STAT2) are made anew for every print: the old data and index
// files go, and the table is created from the dictionary, so a file left by
// an older layout never reaches a report.
#ifndef ZUBO_WAREHOUSE_STOCK_WORK_TABLE_H_
#define ZUBO_WAREHOUSE_STOCK_WORK_TABLE_H_

#include <string>

namespace warehouse {

// True when `symbol`'s table now exists empty in `folder`.
bool FreshWorkTable(const std::string& folder, const char* symbol);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_WORK_TABLE_H_
