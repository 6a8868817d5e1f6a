#include "data/table_folders.h"

#include "platform/db/path_resolve.h"

namespace data {
namespace {

TableFolders& Folders() {
  static TableFolders folders;
  return folders;
}

}  // namespace

void SetTableFolders(const TableFolders& folders) {
  Folders() = TableFolders{db::WithTrailingSlash(folders.data), db::WithTrailingSlash(folders.program),
                           db::WithTrailingSlash(folders.year)};
}

const TableFolders& CurrentTableFolders() { return Folders(); }

std::string DefaultFolder(const TableDef& table) {
  const TableFolders& f = Folders();
  switch (table.folder) {
    case Folder::kData:
      return f.data;
    case Folder::kProgram:
      return f.program;
    case Folder::kYear:
      return f.year;
  }
  return f.year;
}

}  // namespace data
