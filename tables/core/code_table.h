// CodeTable: the common base of the code-table classes (IVA, PAGAMEN, BANKT,
// CODMERC, CODTIP, CAUSALTR). It opens the table as the data dictionary
// describes it (year folder, shared and writable unless told otherwise,
// automatic record locks off, open check on the first tag) and reads and
// writes fields of the current record by name.
//
// Reads never fail: a text field reads blank-padded to its width (blanks at
// end of file), a number 0, a logical false. Writes return false when the
// engine refuses them (read-only table, no current record, value too wide).
#ifndef ZUBO_TABLES_CORE_CODE_TABLE_H_
#define ZUBO_TABLES_CORE_CODE_TABLE_H_

#include <string>
#include <string_view>

#include "data/datatable.h"

namespace tables {

class CodeTable : public data::DataTable {
 public:
  // `symbol` must name a table of the dictionary.
  CodeTable(std::string_view symbol, std::string_view file, bool shared, bool readOnly);

  std::string Text(std::string_view field) const;
  double Num(std::string_view field) const;
  bool Flag(std::string_view field) const;
  // Blanks of the field's width: the value a text field reads at end of file.
  std::string Blank(std::string_view field) const;

  bool PutText(std::string_view field, std::string_view text);
  bool PutNum(std::string_view field, double value);
  bool PutFlag(std::string_view field, bool value);
};

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_CODE_TABLE_H_
