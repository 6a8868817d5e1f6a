// CodeTable: the common base of the code-table classes (IVA, PAGAMEN, BANKT,
// CODMERC, CODTIP, CAUSALTR). It opens the table as the data dictionary
// describes it (year folder, shared and writable unless told otherwise,
// automatic record locks off, open check on the first tag); fields are read
// and written by name through DataTable's accessors.
#ifndef ZUBO_TABLES_CORE_CODE_TABLE_H_
#define ZUBO_TABLES_CORE_CODE_TABLE_H_

#include <string_view>

#include "data/datatable.h"

namespace tables {

class CodeTable : public data::DataTable {
 public:
  // `symbol` must name a table of the dictionary.
  CodeTable(std::string_view symbol, std::string_view file, bool shared, bool readOnly);
};

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_CODE_TABLE_H_
