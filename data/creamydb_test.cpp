#include "data/creamydb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace creamydb_test {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

struct Recorder {
  std::vector<std::string> lines;
  int rebuilds = 0;
  CreationContext Context() {
    CreationContext c;
    c.year = "2024";
    c.operatorName = "Mario";
    c.workstation = "ufficio1  ";
    c.log = [this](std::string_view line) { lines.emplace_back(line); };
    c.rebuildIndexes = [this] { ++rebuilds; };
    return c;
  }
  int CountStartingWith(std::string_view prefix) const {
    int n = 0;
    for (const std::string& l : lines) n += l.starts_with(prefix) ? 1 : 0;
    return n;
  }
};

std::vector<const TableDef*> Group(int group) {
  std::vector<const TableDef*> out;
  for (const TableDef& t : STRUFILAPP(group)) out.push_back(&t);
  return out;
}

std::vector<const TableDef*> Named(std::initializer_list<const char*> names) {
  std::vector<const TableDef*> out;
  for (const char* n : names) out.push_back(FindTable(n));
  return out;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    files[e.path().filename().string()] = ReadFileBytes(e.path().string());
  }
  return files;
}

TEST(Creamydb, EmptyListCreatesEveryMissingYearTableOnceAndNoIndex) {
  TempDir dir;
  Recorder rec;
  EXPECT_EQ(CREAMYDB(dir.path(), {}, true, rec.Context()), "");
  const auto files = Snapshot(dir.path());
  for (int group : {2, 3}) {
    for (const TableDef& t : STRUFILAPP(group)) {
      SCOPED_TRACE(std::string(t.symbol));
      const std::string base(t.file);
      EXPECT_TRUE(files.contains(base + ".tdz"));
      EXPECT_EQ(files.contains(base + ".fpt"), HasMemo(t));
      EXPECT_FALSE(files.contains(base + ".cdx"));
    }
  }
  for (const TableDef& t : STRUFILAPP(1)) EXPECT_FALSE(files.contains(std::string(t.file) + ".tdz"));
  // Only the opening and the closing line; no rebuild from here.
  EXPECT_EQ(rec.lines, (std::vector<std::string>{
                           "Avviata creazione archivi 2024 da MARIO dal PC ufficio1",
                           "Creazione archivi terminata da MARIO dal PC ufficio1"}));
  EXPECT_EQ(rec.rebuilds, 0);

  // A second run changes nothing, a table with data included.
  db::DbServer iva;
  ASSERT_TRUE(iva.Open(dir.file("iva.tdz"), true, false));
  ASSERT_TRUE(iva.Append());
  ASSERT_TRUE(iva.FieldPut("COD_IVA", std::string("22")));
  ASSERT_TRUE(iva.Commit());
  iva.Close();
  const auto before = Snapshot(dir.path());
  EXPECT_EQ(CREAMYDB(dir.path(), {}, true, rec.Context()), "");
  EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST(Creamydb, CreatedFilesHoldTheDescribedStructure) {
  TempDir dir;
  Recorder rec;
  const auto entries = Named({"MOVIDOC", "ITEMS", "OPER"});
  ASSERT_EQ(CREAMYDB(dir.path(), entries, true, rec.Context()), "");
  for (const TableDef* t : entries) {
    SCOPED_TRACE(std::string(t->symbol));
    db::DbServer table;
    ASSERT_TRUE(table.Open(dir.file(std::string(t->file) + ".tdz"), true, true))
        << table.Status().ToString();
    const std::vector<db::FieldSpec> expected = FieldSpecs(*t);
    ASSERT_EQ(table.Fields().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(table.Fields()[i].name, expected[i].name);
      EXPECT_EQ(table.Fields()[i].type, expected[i].type);
      EXPECT_EQ(table.Fields()[i].len, expected[i].len);
      EXPECT_EQ(table.Fields()[i].dec, expected[i].dec);
    }
    EXPECT_EQ(table.LastRec(), 0u);
  }
}

TEST(Creamydb, AWholeYearOfNewTablesIsLoggedAndRebuiltOnce) {
  TempDir dir;
  Recorder rec;
  const auto entries = Group(2);
  ASSERT_EQ(entries.size(), 37u);
  EXPECT_EQ(CREAMYDB(dir.path(), entries, true, rec.Context()), "");
  EXPECT_EQ(rec.CountStartingWith("archivio "), 37);
  EXPECT_EQ(rec.lines.front(), "Avviata creazione archivi 2024 da MARIO dal PC ufficio1");
  EXPECT_EQ(rec.lines.back(), "Creazione archivi terminata da MARIO dal PC ufficio1");
  EXPECT_NE(std::find(rec.lines.begin(), rec.lines.end(), "archivio " + dir.path() + "anagrafi"),
            rec.lines.end());
  EXPECT_EQ(rec.rebuilds, 1);
}

TEST(Creamydb, UpgradeRecreatesSetAsideTablesWithoutRebuilding) {
  TempDir dir;
  Recorder rec;
  rt::RecordingSink sink;
  rt::ScopedMessageSink guard(sink);
  EXPECT_EQ(CREAMYDB(dir.path(), Named({"iva", "pdc", "ceco"}), false, rec.Context()), "");
  EXPECT_EQ(rec.lines.front(), "Avviato aggiornamento archivi 2024 da MARIO dal PC ufficio1");
  EXPECT_EQ(rec.CountStartingWith("archivio "), 3);
  EXPECT_EQ(rec.rebuilds, 0);
  EXPECT_TRUE(sink.Entries().empty());
}

TEST(Creamydb, AnExistingTableIsNeverOverwritten) {
  for (const bool isNew : {false, true}) {
    SCOPED_TRACE(isNew ? "creation" : "upgrade");
    TempDir dir;
    Recorder rec;
    rt::RecordingSink sink;
    rt::ScopedMessageSink guard(sink);
    // An old table whose set-aside failed, spelt in another case.
    ASSERT_TRUE(db::DbServer::Create(dir.file("PDC.tdz"), {{"OLD", 'C', 3, 0}}).ok());
    const std::string old = ReadFileBytes(dir.file("PDC.tdz"));

    EXPECT_EQ(CREAMYDB(dir.path(), Named({"iva", "pdc"}), isNew, rec.Context()), "");
    EXPECT_EQ(ReadFileBytes(dir.file("PDC.tdz")), old);
    EXPECT_FALSE(fs::exists(dir.file("pdc.tdz")));
    EXPECT_EQ(rec.CountStartingWith("File " + dir.path() + "pdc esistente"), 1);
    EXPECT_EQ(rec.CountStartingWith("archivio "), 1);
    if (isNew) {
      EXPECT_TRUE(sink.Entries().empty());
    } else {
      EXPECT_EQ(sink.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{"file esistente"});
    }
  }
}

TEST(Creamydb, FailuresNameTheLastTableAndTheOthersAreStillCreated) {
  TempDir dir;
  Recorder rec;
  // A stray memo file blocks the creation of its table; the table between
  // the two failures is still created.
  ASSERT_TRUE(WriteFileBytes(dir.file("anacon.fpt"), "stray"));
  ASSERT_TRUE(WriteFileBytes(dir.file("todo.fpt"), "stray"));
  const std::string result =
      CREAMYDB(dir.path(), Named({"ANACON", "IVA", "TODO"}), true, rec.Context());
  EXPECT_EQ(result, "Errore nella creazione archivi: - todo");
  EXPECT_TRUE(fs::exists(dir.file("iva.tdz")));
  EXPECT_FALSE(fs::exists(dir.file("anacon.tdz")));
  EXPECT_EQ(ReadFileBytes(dir.file("todo.fpt")), "stray");
  EXPECT_EQ(rec.lines.back(), "MARIO dal PC ufficio1: Errore nella creazione archivi: - todo");

  // A folder that does not exist: nothing can be created, and no rebuild.
  Recorder none;
  EXPECT_EQ(CREAMYDB(dir.file("missing/"), Group(2), true, none.Context()),
            "Errore nella creazione archivi: - vcorrisp");
  EXPECT_EQ(none.rebuilds, 0);
}

}  // namespace creamydb_test
}  // namespace data
