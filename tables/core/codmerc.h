// CODMERC and CODTIP: the merchandise categories ("codmerc.tdz") and the item
// types ("codtip.tdz"), one layout: a code of up to 25 characters that items
// carry as text, and a note. One order CODMT on the code.
#ifndef ZUBO_TABLES_CORE_CODMERC_H_
#define ZUBO_TABLES_CORE_CODMERC_H_

#include "tables/core/code_table.h"

namespace tables {

// The shared shape of the two tables.
class CodeNoteTable : public CodeTable {
 public:
  using CodeTable::CodeTable;

  std::string COD_MT() const { return Text("COD_MT"); }
  bool COD_MT(std::string_view v) { return PutText("COD_MT", v); }
  std::string NOTE() const { return Text("NOTE"); }
  bool NOTE(std::string_view v) { return PutText("NOTE", v); }
};

class CODMERC : public CodeNoteTable {
 public:
  explicit CODMERC(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : CodeNoteTable("CODMERC", file, shared, readOnly) {}
};

class CODTIP : public CodeNoteTable {
 public:
  explicit CODTIP(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : CodeNoteTable("CODTIP", file, shared, readOnly) {}
};

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_CODMERC_H_
