// Pieces of DbServer shared by its source files (dbserver*.cpp); not for
// use elsewhere.
#ifndef ZUBO_PLATFORM_DB_DBSERVER_INTERNAL_H_
#define ZUBO_PLATFORM_DB_DBSERVER_INTERNAL_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/db/cdx_file.h"
#include "platform/db/dbserver.h"
#include "platform/db/expr.h"

namespace db {

struct DbServer::IndexFile {
  std::string path;
  std::unique_ptr<CdxFile> cdx;
  bool structural = false;
  uint32_t counter = 0;  // the file's change counter when its tags were read
};

struct DbServer::Relation {
  DbServer* child;
  Expr expr;
  bool selective;
};

// The empty value of a field's type: what every field reads at EOF.
Value EmptyValueOf(const FieldSpec& spec);

}  // namespace db

#endif  // ZUBO_PLATFORM_DB_DBSERVER_INTERNAL_H_
