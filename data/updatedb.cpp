#include "data/updatedb.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "data/okdb.h"
#include "data/progwin.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/db/path_resolve.h"
#include "platform/rt/text.h"

namespace data {
namespace updatedb_internal {

namespace fs = std::filesystem;

// The path of folder + name + ext as it exists (any case), or as spelt.
std::string Existing(const std::string& folder, const std::string& name) {
  return db::ResolveCaseInsensitive(folder, name).value_or(folder + name);
}

bool Exists(const std::string& folder, const std::string& name) {
  return db::ResolveCaseInsensitive(folder, name).has_value();
}

std::vector<std::string> Extensions(const std::string& folder, const TableDef& table) {
  std::vector<std::string> present;
  for (const char* ext : {".tdz", ".cdx", ".fpt"}) {
    if (Exists(folder, std::string(table.file) + ext)) present.emplace_back(ext);
  }
  return present;
}

// Sets the table's files aside under "_"; false (and nothing moved) when a
// set-aside name is taken or a move fails.
bool SetAside(const std::string& folder, const TableDef& table) {
  const std::string name(table.file);
  const std::vector<std::string> exts = Extensions(folder, table);
  for (const std::string& ext : exts) {
    if (Exists(folder, "_" + name + ext)) return false;
  }
  std::vector<std::string> moved;
  for (const std::string& ext : exts) {
    if (!RENAME_DIR(Existing(folder, name + ext), folder + "_" + name + ext, false)) {
      for (const std::string& back : moved) RENAME_DIR(folder + "_" + name + back, folder + name + back, false);
      return false;
    }
    moved.push_back(ext);
  }
  return true;
}

void RemoveAside(const std::string& folder, const TableDef& table) {
  std::error_code ec;
  for (const char* ext : {".tdz", ".cdx", ".fpt"}) {
    fs::remove(folder + "_" + std::string(table.file) + ext, ec);
  }
}

// Copies the set-aside records into the new table; true when every live
// record arrived.
bool CopyBack(const std::string& folder, const TableDef& table) {
  const std::string aside = folder + "_" + std::string(table.file) + ".tdz";
  db::DbServer old;
  if (!old.Open(aside, false, true)) return false;
  const uint32_t live = old.CountLive();
  old.Close();
  db::DbServer fresh;
  if (!fresh.Open(Existing(folder, std::string(table.file) + ".tdz"), false)) return false;
  const bool copied = fresh.AppendFrom(aside);
  return copied && fresh.CountLive() == live;
}

// Builds the listed tags of a table that no rebuild pass covers.
void BuildTags(const std::string& folder, const TableDef& table) {
  if (table.tags.empty()) return;
  db::DbServer t;
  if (!t.Open(Existing(folder, std::string(table.file) + ".tdz"), false)) return;
  for (const TagDef& tag : table.tags) {
    db::OrderSpec spec;
    spec.tag = tag.name;
    spec.key = tag.keyExpr;
    spec.forCond = tag.forExpr;
    spec.descending = !tag.ascending;
    t.CreateOrder(spec);
  }
}

CreationContext SessionContext() {
  const shell::Globals& g = shell::Glob();
  CreationContext c;
  c.year = g.workingYear;
  c.operatorName = g.operatorName;
  c.workstation = g.networkName;
  const std::string logFolder = g.dataFolder;
  c.log = [logFolder](std::string_view line) { shell::LOGG("e", line, logFolder); };
  return c;
}

void Merge(UpgradeReport& into, const UpgradeReport& from) {
  into.created.insert(into.created.end(), from.created.begin(), from.created.end());
  into.upgraded.insert(into.upgraded.end(), from.upgraded.begin(), from.upgraded.end());
  into.keptAside.insert(into.keptAside.end(), from.keptAside.begin(), from.keptAside.end());
  if (!from.createError.empty()) into.createError = from.createError;
}

}  // namespace updatedb_internal

bool RENAME_DIR(const std::string& oldPath, const std::string& newPath, bool replace) {
  if (replace) return ::rename(oldPath.c_str(), newPath.c_str()) == 0;
  if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace move: a hard link refuses an
  // existing name just the same.
  if (::link(oldPath.c_str(), newPath.c_str()) != 0) return false;
  return ::unlink(oldPath.c_str()) == 0;
}

bool StructureDiffers(const std::string& path, const TableDef& table) {
  db::DbServer t;
  if (!t.Open(path, true, true)) return false;
  const std::vector<db::FieldSpec>& stored = t.Fields();
  const std::vector<db::FieldSpec> wanted = FieldSpecs(table);
  if (stored.size() != wanted.size()) return true;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (rt::Upper(stored[i].name) != rt::Upper(wanted[i].name) || stored[i].type != wanted[i].type ||
        stored[i].len != wanted[i].len || stored[i].dec != wanted[i].dec) {
      return true;
    }
  }
  return false;
}

UpgradeReport UpgradeFolder(const std::string& folderIn, std::span<const TableDef* const> tables,
                            const CreationContext& context) {
  using namespace updatedb_internal;
  const std::string folder = db::WithTrailingSlash(folderIn);
  UpgradeReport report;
  std::vector<const TableDef*> missing, changed;
  for (const TableDef* t : tables) {
    const std::string file = std::string(t->file) + ".tdz";
    if (!Exists(folder, file)) {
      missing.push_back(t);
    } else if (StructureDiffers(Existing(folder, file), *t)) {
      changed.push_back(t);
    }
  }
  // The rebuild, when one is due, is the caller's: once, after the copies.
  CreationContext noRebuild = context;
  noRebuild.rebuildIndexes = nullptr;
  if (missing.empty() && changed.empty()) return report;
  // Copying a large table back takes a while: the user sees which.
  PROGWIN progress;
  progress.Show();
  progress.SetCaption("Aggiornamento archivi " + folder);
  PROGSET(progress, 1, static_cast<int>(changed.size()) + (missing.empty() ? 0 : 1));
  if (!missing.empty()) {
    progress.SetMessage("Creazione archivi mancanti");
    progress.ProcessEvents();
    report.createError = CREAMYDB(folder, missing, true, noRebuild);
    PROGMOV(progress, 1);
    for (const TableDef* t : missing) {
      if (Exists(folder, std::string(t->file) + ".tdz")) report.created.emplace_back(t->file);
    }
  }

  std::vector<const TableDef*> asideOk;
  for (const TableDef* t : changed) {
    if (SetAside(folder, *t)) {
      asideOk.push_back(t);
    } else {
      shell::ERROR("L' archivio " + rt::Upper(t->file) +
                   " non è stato aggiornato: i file di un aggiornamento precedente (_" +
                   std::string(t->file) + ") sono ancora presenti.\rRIVOLGERSI AL CENTRO DI ASSISTENZA.");
    }
  }
  if (asideOk.empty()) return report;
  const std::string error = CREAMYDB(folder, asideOk, false, noRebuild);
  if (!error.empty()) report.createError = error;
  for (const TableDef* t : asideOk) {
    progress.SetMessage("Aggiornamento archivio " + rt::Upper(t->file));
    progress.ProcessEvents();
    const bool copied = error.empty() && CopyBack(folder, *t);
    PROGMOV(progress, 1);
    if (copied) {
      RemoveAside(folder, *t);
      report.upgraded.emplace_back(t->file);
    } else {
      report.keptAside.push_back("_" + std::string(t->file) + ".tdz");
      if (context.log) context.log("Aggiornamento archivio " + folder + std::string(t->file) + " non riuscito");
      shell::ERROR("L' aggiornamento dell' archivio " + rt::Upper(t->file) +
                   " non è riuscito.\rI dati originali sono conservati nel file " + folder + "_" +
                   std::string(t->file) + ".tdz.\rRIVOLGERSI AL CENTRO DI ASSISTENZA.");
    }
  }
  return report;
}

namespace {

std::vector<std::pair<std::string, std::function<void()>>>& Conversions() {
  static std::vector<std::pair<std::string, std::function<void()>>> conversions;
  return conversions;
}

}  // namespace

void RegisterUpgradeConversion(std::string file, std::function<void()> convert) {
  Conversions().emplace_back(std::move(file), std::move(convert));
}

UpgradeReport UPDATEDB(int passes, const RebuildHooks& hooks) {
  using namespace updatedb_internal;
  const QuietCheckScope quiet;
  const CreationContext context = SessionContext();
  const TableFolders& folders = CurrentTableFolders();
  UpgradeReport report;
  bool yearTouched = false;
  std::vector<std::string> yearUpgraded;
  if (!folders.year.empty()) {
    std::vector<const TableDef*> year;
    for (const int group : {2, 3}) {
      for (const TableDef& t : STRUFILAPP(group)) year.push_back(&t);
    }
    report = UpgradeFolder(folders.year, year, context);
    yearTouched = !report.created.empty() || !report.upgraded.empty() || !report.keptAside.empty();
    yearUpgraded = report.upgraded;
  }
  if (passes >= 2) {
    for (const Folder kind : {Folder::kData, Folder::kProgram}) {
      const std::string folder = kind == Folder::kData ? folders.data : folders.program;
      if (folder.empty()) continue;
      std::vector<const TableDef*> group1;
      for (const TableDef& t : STRUFILAPP(1)) {
        if (t.folder == kind) group1.push_back(&t);
      }
      const UpgradeReport pass = UpgradeFolder(folder, group1, context);
      for (const TableDef* t : group1) {
        const std::string name(t->file);
        const auto touched = [&name](const std::vector<std::string>& v) {
          return std::find(v.begin(), v.end(), name) != v.end();
        };
        if (touched(pass.created) || touched(pass.upgraded)) BuildTags(folder, *t);
      }
      Merge(report, pass);
    }
  }
  // A table that could not be made would otherwise fail later, far from
  // its cause.
  if (!report.createError.empty()) shell::ERROR(report.createError);
  if (yearTouched) report.rebuilt = CREAINDICI(hooks).flagTaken;
  for (const auto& [file, convert] : Conversions()) {
    if (std::find(yearUpgraded.begin(), yearUpgraded.end(), file) != yearUpgraded.end()) convert();
  }
  return report;
}

}  // namespace data
