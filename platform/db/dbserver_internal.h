// Pieces of DbServer shared by its source files (dbserver*.cpp); not for
// use elsewhere.
#ifndef ZUBO_PLATFORM_DB_DBSERVER_INTERNAL_H_
#define ZUBO_PLATFORM_DB_DBSERVER_INTERNAL_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/expr.h"

namespace db {

struct DbServer::IndexFile {
  std::string path;
  std::unique_ptr<CdxFile> cdx;
  bool structural = false;
  uint32_t counter = 0;  // the file's change counter when its tags were read
  uint32_t commits = 0;  // its commit counter as last read or written
  // The "being updated" mark as last read: set by this object (`marked`),
  // by another writer at work under its file lock (`busy`), or left by a
  // writer that died half way (`stale`: the tags must be rebuilt).
  bool marked = false;
  bool busy = false;
  bool stale = false;
  // Someone found a tag of the file damaged (the damage mark): repaired
  // before anything is written.
  bool damaged = false;
};

// One tag's change at a commit: the entry to take out and the one to put in
// (empty key: none).
struct KeyChange {
  const Order* order;
  std::optional<CdxFile::Entry> erase;
  std::optional<CdxFile::Entry> insert;
};

struct DbServer::Relation {
  DbServer* child;
  Expr expr;
  bool selective;
};

// The empty value of a field's type: what every field reads at EOF.
Value EmptyValueOf(const FieldSpec& spec);

// Whether a record image is blank (every byte after the deletion flag): what
// an append reserves on disk (deleted), or what its commit leaves when a
// power cut let only the first byte of the record reach the disk (live): the
// record of an append never committed whole, whose keys are left out of the
// tags. A committed blank record (deleted afterwards or not) looks the same;
// its entries may be in the tags or not.
bool NeverCommitted(std::string_view image);

namespace index_detail {
// Sorts entries by (key, recno), keys compared as unsigned bytes: the order
// of a tag.
void SortEntrySet(std::vector<CdxFile::Entry>* set);
}  // namespace index_detail

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_DBSERVER_INTERNAL_H_
