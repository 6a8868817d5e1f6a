// DataTable: the base of every table class. It opens its table as the data
// dictionary describes it: in the table's own folder unless told otherwise,
// shared and read-write unless told otherwise, with the engine's automatic
// record locks off for the tables whose writers take every lock themselves.
//
// Contract:
// - The folder is fixed at construction: a later change of the working year
//   does not move an open table.
// - `file` empty: the table's folder by its rule (data, program or year
//   folder) and its own file name. `file` naming a folder (ending in "/" or
//   "\", or an existing folder): that folder and the table's own file name.
//   Otherwise a file path: its folder (the current folder when it names
//   none) and its name, ".tdz" added when it has no extension. "\" is read
//   as "/" so paths stored by the Windows program work.
// - A failed open leaves a constructed object that is not open; Status()
//   tells why. No exception leaves the constructor.
// - After the open (also a failed one) the post-open check runs: OKDB for a
//   table without index orders, OKINDX with the first tag otherwise (which
//   selects it and goes top); a few work tables run none. Its outcome is
//   kept in OpenCheckPassed().
#ifndef ZUBO_DATA_DATATABLE_H_
#define ZUBO_DATA_DATATABLE_H_

#include <memory>
#include <string>
#include <string_view>

#include "data/strufilapp.h"
#include "platform/db/dbserver.h"

namespace data {

class DataTable : public db::DbServer {
 public:
  explicit DataTable(const TableDef& table, std::string_view file = {}, bool shared = true,
                     bool readOnly = false);

  const TableDef& Def() const { return table_; }
  // The folder opened in, with its trailing "/" ("" for the current
  // folder), and the file name in it.
  const std::string& Folder() const { return folder_; }
  const std::string& FileName() const { return fileName_; }
  // False when the post-open check failed or did not run (no check, or
  // lQuietCheck set for a table with orders).
  bool OpenCheckPassed() const { return openCheckPassed_; }

  // Fields of the current record by name, for the table classes' accessors.
  // Reads never fail: a text field reads blank-padded to its width (blanks
  // at end of file), a number 0, a logical false. Writes return false when
  // the engine refuses them (read-only table, no current record, value too
  // wide).
  std::string Text(std::string_view field) const;
  double Num(std::string_view field) const;
  bool Flag(std::string_view field) const;
  // Blanks of the field's width: the value a text field reads at end of file.
  std::string Blank(std::string_view field) const;

  bool PutText(std::string_view field, std::string_view text);
  bool PutNum(std::string_view field, double value);
  bool PutFlag(std::string_view field, bool value);

 private:
  void PostInit();

  const TableDef& table_;
  std::string folder_;
  std::string fileName_;
  bool openCheckPassed_ = false;
};

// The table class of a dictionary table named by its symbol or file name
// (without regard to case); null when the dictionary has no such table.
std::unique_ptr<DataTable> OpenTable(std::string_view symbol, std::string_view file = {},
                                     bool shared = true, bool readOnly = false);

}  // namespace data

#endif  // ZUBO_DATA_DATATABLE_H_
