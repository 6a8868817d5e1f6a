// The data dictionary: every table of the system described once, field by
// field and tag by tag. Table creation, the structure upgrade, the index
// rebuild and the table classes all read this description and nothing else,
// so a table changes in one place.
//
// The description itself lives in strufilapp_group1.cpp (data folder and
// workstation tables), strufilapp_group2.cpp (company tables of a year
// folder) and strufilapp_group3.cpp (production tables of a year folder),
// one block per table in dictionary order.
#ifndef ZUBO_DATA_STRUFILAPP_H_
#define ZUBO_DATA_STRUFILAPP_H_

#include <span>
#include <string_view>
#include <vector>

#include "platform/db/field.h"

namespace data {

// One stored field: name (at most 10 characters), type letter 'C', 'N', 'D',
// 'L' or 'M', width and decimals exactly as the file stores them. D is 8
// wide, L 1, M 10 (a block number into the ".fpt" memo file).
struct FieldDef {
  std::string_view name;
  char type = 'C';
  int len = 0;
  int dec = 0;
};

// One tag of a table's compound index, in the order the index keeps them:
// callers select some tags by number and the open check takes the first.
// Tag names are compared without regard to case; the key and the FOR
// condition are xBase expressions over the table's fields.
struct TagDef {
  std::string_view name;
  std::string_view keyExpr;
  std::string_view forExpr = {};  // empty: every record
  bool ascending = true;
};

// Where a table class finds its file when it is given no other folder.
enum class Folder {
  kData,     // the data folder shared by every workstation
  kProgram,  // the workstation's own folder (work and print tables)
  kYear,     // the working-year folder current when the object is created
};

// Whether the table's writers rely on the engine's automatic record locks
// (kAuto) or take every lock themselves (kNone).
enum class Locking { kAuto, kNone };

struct TableDef {
  std::string_view symbol;  // class name, upper case ("ANAGRAFI")
  std::string_view file;    // file name without ".tdz", lower case ("anagrafi")
  int group = 0;            // 1, 2 or 3
  bool copyToNewYear = false;
  Folder folder = Folder::kYear;
  Locking locking = Locking::kAuto;
  // False for the few work tables whose class runs no open check after
  // construction.
  bool openCheck = true;
  // Name of the compound index file as the index list spells it; empty when
  // the table declares no index (its tags, if any, are built at run time).
  std::string_view indexFile = {};
  std::span<const FieldDef> fields = {};
  std::span<const TagDef> tags = {};
};

// The tables of one group (1, 2 or 3) in dictionary order; empty for any
// other number.
std::span<const TableDef> STRUFILAPP(int group);

// All tables, group 1 first, each group in dictionary order.
std::vector<const TableDef*> AllTables();

// The table whose symbol or file name is `name`, compared without regard to
// case; a trailing ".tdz" is accepted. Null when there is none.
const TableDef* FindTable(std::string_view name);

// The field list for creating or comparing the table file.
std::vector<db::FieldSpec> FieldSpecs(const TableDef& table);

// Position (0-based) of a field, compared without regard to case; -1 if absent.
int FieldIndex(const TableDef& table, std::string_view name);

// Bytes of one record as stored, the deletion flag included.
int RecordLength(const TableDef& table);

// True when a field of the table is a memo, so the table has a ".fpt" file.
bool HasMemo(const TableDef& table);

// The tag the open check selects: the first of the index list; null when the
// table declares no index.
const TagDef* FirstTag(const TableDef& table);

}  // namespace data

#endif  // ZUBO_DATA_STRUFILAPP_H_
