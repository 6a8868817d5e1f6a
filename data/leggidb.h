// LEGGIDB: a maintenance diagnostic that writes the structure of every
// table file of a chosen folder into folder + "struf.txt", in the notation
// the data dictionary states its tables in:
//   {{'name', {{'FIELD','C',10,0,'FIELD'},...}}, ;<CR LF>...}
// one table per line, in name order.
//
// It runs only when asked, on the folder the user chose. A file that is not
// a table of the dictionary, or that cannot be opened exclusively (in use
// on another workstation), is left out and named in the result; the open
// checks stay quiet meanwhile.
#ifndef ZUBO_DATA_LEGGIDB_H_
#define ZUBO_DATA_LEGGIDB_H_

#include <string>
#include <vector>

#include "platform/db/field.h"

namespace data {

struct DumpResult {
  bool written = false;               // false: the output could not be made
  int tables = 0;                     // entries written
  std::vector<std::string> skipped;   // file names left out
};

DumpResult LEGGIDB(const std::string& folder);

// One entry of the dump, without the separator and line end.
std::string StructureEntry(const std::string& name, const std::vector<db::FieldSpec>& fields);

}  // namespace data

#endif  // ZUBO_DATA_LEGGIDB_H_
