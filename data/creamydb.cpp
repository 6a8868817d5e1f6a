#include "data/creamydb.h"

#include "platform/db/dbserver.h"
#include "platform/db/path_resolve.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace data {
namespace creamydb_internal {

// More entries than this in one call are a whole year's company tables,
// which need their indexes and counters at once.
constexpr size_t kWholeYear = 30;

void Log(const CreationContext& context, const std::string& line) {
  if (context.log) context.log(line);
}

std::string Who(const CreationContext& context) {
  return rt::Upper(context.operatorName) + " dal PC " + rt::RTrim(context.workstation);
}

std::string TablePath(const std::string& folder, const TableDef& table) {
  return folder + std::string(table.file) + ".tdz";
}

bool Exists(const std::string& folder, const TableDef& table) {
  return db::ResolvePath(TablePath(folder, table)).has_value();
}

// Creates the data file (and its memo file); AlreadyExists, never a
// truncation, when a file of that name appeared meanwhile.
db::Status Create(const std::string& folder, const TableDef& table) {
  return db::DbServer::Create(TablePath(folder, table), FieldSpecs(table));
}

// A table that another workstation created a moment before counts as
// created; a stray memo file without its table does not.
bool Created(const db::Status& s, const std::string& folder, const TableDef& table) {
  return s.ok() || (s.IsAlreadyExists() && Exists(folder, table));
}

}  // namespace creamydb_internal

std::string CREAMYDB(const std::string& folderIn, std::span<const TableDef* const> entries, bool isNew,
                     const CreationContext& context) {
  using namespace creamydb_internal;
  const std::string folder = db::WithTrailingSlash(folderIn);
  Log(context, std::string(isNew ? "Avviata creazione" : "Avviato aggiornamento") + " archivi " +
                   context.year + " da " + Who(context));

  std::string failed;
  size_t inHand = entries.size();
  if (entries.empty()) {
    for (int group : {2, 3}) {
      for (const TableDef& table : STRUFILAPP(group)) {
        if (Exists(folder, table)) continue;
        if (!Created(Create(folder, table), folder, table)) failed = " - " + std::string(table.file);
      }
      inHand = STRUFILAPP(group).size();
    }
  } else {
    for (const TableDef* table : entries) {
      const std::string name = folder + std::string(table->file);
      if (Exists(folder, *table)) {
        Log(context, "File " + name + " esistente");
        if (!isNew) rt::Messages().Show(rt::MessageKind::Warning, "ATTENZIONE", "file esistente");
      } else if (Created(Create(folder, *table), folder, *table)) {
        Log(context, "archivio " + name);
      } else {
        failed = " - " + std::string(table->file);
      }
    }
  }
  Log(context, "Creazione archivi terminata da " + Who(context));

  if (failed.empty()) {
    if (inHand > kWholeYear && context.rebuildIndexes) context.rebuildIndexes();
    return failed;
  }
  failed = "Errore nella creazione archivi:" + failed;
  Log(context, Who(context) + ": " + failed);
  return failed;
}

}  // namespace data
