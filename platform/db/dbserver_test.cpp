// The table cursor: opening, movement, record changes, filters, relations,
// notifications, state save/restore and whole-table operations.
#include "platform/db/dbserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/db/dbserver_test_util.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

class DbServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = MakeSample(dir_);
    ASSERT_TRUE(t_.Open(path_)) << t_.Status().ToString();
  }
  testing_support::TempDir dir_;
  std::string path_;
  DbServer t_;
};

// ---- opening ----

TEST(DbServerOpen, StatusSaysWhy) {
  testing_support::TempDir dir;
  DbServer t;
  EXPECT_FALSE(t.Open(dir.file("none.tdz")));
  EXPECT_TRUE(t.Status().IsNotFound());

  const std::string path = MakeSample(dir);
  DbServer shared;
  ASSERT_TRUE(shared.Open(path));
  EXPECT_TRUE(shared.Status().ok());
  DbServer exclusive;
  EXPECT_FALSE(exclusive.Open(path, false));
  EXPECT_TRUE(exclusive.Status().IsLocked());
  shared.Close();
  ASSERT_TRUE(exclusive.Open(path, false));
  EXPECT_FALSE(shared.Open(path));
  EXPECT_TRUE(shared.Status().IsLocked());
  exclusive.Close();

  ASSERT_TRUE(testing_support::WriteFileBytes(dir.file("bad.tdz"), std::string(40, 'x')));
  EXPECT_FALSE(t.Open(dir.file("bad.tdz")));
  EXPECT_TRUE(t.Status().IsCorrupt());
}

TEST(DbServerOpen, NameCaseAndFolderForm) {
  testing_support::TempDir dir;
  MakeSample(dir);
  DbServer t;
  ASSERT_TRUE(t.Open(dir.file("SAMPLE.TDZ"))) << t.Status().ToString();
  EXPECT_EQ(t.OrderCount(), 5);
  DbServer u;
  ASSERT_TRUE(u.OpenIn(dir.path(), "Sample"));
  EXPECT_EQ(u.LastRec(), 8u);
}

TEST(DbServerOpen, WithoutIndexFileHasNoOrders) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  std::filesystem::remove(dir.file("sample.cdx"));
  DbServer t;
  ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
  EXPECT_TRUE(t.Status().ok());
  EXPECT_EQ(t.OrderCount(), 0);
  EXPECT_FALSE(t.SetOrder("CODE"));
  EXPECT_EQ(Walk(t), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Writes go on without an index; the rebuild brings the tag back.
  ASSERT_TRUE(t.Append());
  ASSERT_TRUE(t.FieldPut("CODE", std::string("AA")));
  ASSERT_TRUE(t.Commit());
  ASSERT_TRUE(t.CreateOrder({"CODE", "CODE", "", false, "", {}, 10}));
  ASSERT_TRUE(t.SetOrder("CODE"));
  EXPECT_TRUE(t.Seek(std::string("AA")));
  EXPECT_EQ(t.RecNo(), 9u);
  EXPECT_TRUE(t.CheckIndexes().ok());
}

TEST(DbServerOpen, IndexCopiedUnderAnotherNameIsUsableByTag) {
  testing_support::TempDir dir;
  MakeSample(dir);
  std::filesystem::copy_file(dir.file("sample.tdz"), dir.file("other.tdz"));
  std::filesystem::copy_file(dir.file("sample.fpt"), dir.file("other.fpt"));
  std::filesystem::copy_file(dir.file("sample.cdx"), dir.file("OTHER.CDX"));
  DbServer t;
  ASSERT_TRUE(t.Open(dir.file("other.tdz")));
  ASSERT_TRUE(t.SetOrder("Code"));
  EXPECT_TRUE(t.Seek(std::string("BVD")));
  EXPECT_EQ(t.RecNo(), 6u);
  EXPECT_TRUE(t.CheckIndexes().ok());
}

// ---- movement ----

TEST_F(DbServerTest, GoToReachesDeletedAndPhantomRecords) {
  ASSERT_TRUE(t_.GoTo(3));
  ASSERT_TRUE(t_.Delete());
  EXPECT_TRUE(t_.GoTo(3));  // deleted records are hidden from movement only
  EXPECT_TRUE(t_.Deleted());
  EXPECT_EQ(Text(t_.FieldGet("CODE")), "B     ");
  EXPECT_TRUE(t_.GoTo(3));  // again: harmless
  EXPECT_TRUE(t_.Delete());

  for (uint32_t n : {0u, 9u, 1000u}) {
    EXPECT_FALSE(t_.GoTo(n));
    EXPECT_TRUE(t_.Eof());
    EXPECT_EQ(Text(t_.FieldGet(1)), "      ");
    EXPECT_EQ(Number(t_.FieldGet("QTY")), 0);
    EXPECT_EQ(t_.RecNo(), 9u);  // LastRec() + 1
  }
  EXPECT_EQ(t_.LastRec(), 8u);
  EXPECT_EQ(t_.CountLive(), 7u);

  // Recall by record number.
  ASSERT_TRUE(t_.GoTo(3));
  ASSERT_TRUE(t_.Recall());
  EXPECT_EQ(Walk(t_).size(), 8u);
}

TEST_F(DbServerTest, SkipAfterDeletingCurrentLandsOnPrevious) {
  for (int order : {0, 3, 4}) {
    SCOPED_TRACE("order " + std::to_string(order));
    ASSERT_TRUE(t_.SetOrder(order));
    const std::vector<uint32_t> before = Walk(t_);
    ASSERT_TRUE(t_.GoTo(before[4]));
    ASSERT_TRUE(t_.Delete());
    EXPECT_EQ(t_.RecNo(), before[4]);  // stays current although hidden
    t_.Skip(-1);
    EXPECT_EQ(t_.RecNo(), before[3]);
    ASSERT_TRUE(t_.GoTo(before[4]));
    ASSERT_TRUE(t_.Recall());
  }
}

TEST_F(DbServerTest, SkipPastEitherEnd) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.GoBottom());
  EXPECT_EQ(t_.RecNo(), 8u);
  t_.Skip(1);
  EXPECT_TRUE(t_.Eof());
  t_.Skip(-1);
  EXPECT_FALSE(t_.Eof());
  EXPECT_EQ(t_.RecNo(), 8u);

  ASSERT_TRUE(t_.GoTop());
  EXPECT_EQ(t_.RecNo(), 7u);
  t_.Skip(-1);
  EXPECT_TRUE(t_.Bof());
  EXPECT_FALSE(t_.Eof());
  EXPECT_EQ(t_.RecNo(), 7u);
  t_.Skip(3);
  EXPECT_EQ(t_.RecNo(), 2u);
  t_.Skip(-2);
  EXPECT_EQ(t_.RecNo(), 1u);
  t_.Skip(100);
  EXPECT_TRUE(t_.Eof());
}

TEST_F(DbServerTest, EmptyTableIsEofAndBof) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.OrderScope(DbServer::kTop, std::string("QQ")));
  EXPECT_FALSE(t_.GoTop());
  EXPECT_TRUE(t_.Eof());
  EXPECT_TRUE(t_.Bof());
  t_.Skip(-1);
  EXPECT_TRUE(t_.Eof());
}

// ---- changes ----

TEST_F(DbServerTest, AppendStaysCurrentOutsideScopeAndKeepsLocks) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.OrderScope(DbServer::kTop, std::string("AB")));
  ASSERT_TRUE(t_.OrderScope(DbServer::kBottom, std::string("AB")));
  ASSERT_TRUE(t_.GoTop());
  ASSERT_TRUE(t_.RLock());
  ASSERT_TRUE(t_.Append());
  EXPECT_EQ(t_.RecNo(), 9u);
  EXPECT_FALSE(t_.Eof());
  EXPECT_EQ(Text(t_.FieldGet("CODE")), "      ");
  EXPECT_TRUE(t_.IsLocked(1));  // the lock taken before stays
  EXPECT_TRUE(t_.IsLocked(9));

  DbServer other;
  ASSERT_TRUE(other.Open(path_));
  EXPECT_FALSE(other.RLock(9));  // the new record is this object's

  ASSERT_TRUE(t_.FieldPut("CODE", std::string("ABX")));
  ASSERT_TRUE(t_.Commit());
  EXPECT_EQ(t_.RecNo(), 9u);
  EXPECT_FALSE(other.RLock(9));  // held until unlocked, not only until commit
  t_.Unlock();
  EXPECT_TRUE(other.RLock(9));
  EXPECT_EQ(Walk(t_), (std::vector<uint32_t>{1, 4, 2, 9}));
}

// A number never written reads 0 like a 0 written; only its bytes tell
// them apart, before and after a commit and from another object.
TEST_F(DbServerTest, FieldBlankTellsANumberNeverWrittenFromAZero) {
  ASSERT_TRUE(t_.Append());
  EXPECT_TRUE(t_.FieldBlank("QTY"));
  EXPECT_EQ(Number(t_.FieldGet("QTY")), 0);
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("BLANK")));
  ASSERT_TRUE(t_.Commit());
  const uint32_t blank = t_.RecNo();
  ASSERT_TRUE(t_.Append());
  ASSERT_TRUE(t_.FieldPut("QTY", 0.0));
  EXPECT_FALSE(t_.FieldBlank("QTY"));  // pending
  ASSERT_TRUE(t_.Commit());
  const uint32_t zero = t_.RecNo();
  t_.Unlock();

  DbServer other;
  ASSERT_TRUE(other.Open(path_));
  ASSERT_TRUE(other.GoTo(blank));
  EXPECT_TRUE(other.FieldBlank("QTY"));
  EXPECT_FALSE(other.FieldBlank("CODE"));
  ASSERT_TRUE(other.GoTo(zero));
  EXPECT_FALSE(other.FieldBlank("QTY"));
  EXPECT_TRUE(other.FieldBlank("NOSUCHFIELD"));
  EXPECT_FALSE(other.GoTo(1000));
  EXPECT_TRUE(other.FieldBlank("QTY"));
}

TEST_F(DbServerTest, KeyChangeMovesRecordInOrderAndStaysCurrent) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.Seek(std::string("C")));
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("A")));
  ASSERT_TRUE(t_.Commit());
  EXPECT_EQ(t_.RecNo(), 8u);
  t_.Skip(1);
  EXPECT_EQ(t_.RecNo(), 1u);  // "A" sorts right before "AB"
  EXPECT_EQ(Walk(t_), (std::vector<uint32_t>{7, 8, 1, 4, 2, 3, 6, 5}));
  EXPECT_TRUE(t_.CheckIndexes().ok()) << t_.CheckIndexes().ToString();
}

TEST_F(DbServerTest, FieldPutRulesAndMemo) {
  ASSERT_TRUE(t_.GoTo(2));
  EXPECT_FALSE(t_.FieldPut("QTY", 123456.789));  // N 8.2 holds at most 99999.99
  EXPECT_TRUE(t_.Status().IsInvalidArgument());
  EXPECT_EQ(t_.FieldGet("QTY"), Value(10.0));  // the refused value left nothing behind
  EXPECT_TRUE(t_.FieldPut("qty", 99999.99));
  EXPECT_TRUE(t_.FieldPut(2, std::string("A name much longer than twelve")));
  EXPECT_EQ(Text(t_.FieldGet("NAME")), "A name much ");
  EXPECT_FALSE(t_.FieldPut("NOSUCH", 1.0));
  const std::string memo = "Prima riga\r\nSeconda riga: caffè €";
  ASSERT_TRUE(t_.FieldPut("NOTE", memo));
  ASSERT_TRUE(t_.FieldPut("DT", rt::Date::FromYmd(2024, 2, 29)));
  ASSERT_TRUE(t_.FieldPut("OK", true));
  ASSERT_TRUE(t_.Commit());

  DbServer other;
  ASSERT_TRUE(other.Open(path_));
  ASSERT_TRUE(other.GoTo(2));
  EXPECT_EQ(Number(other.FieldGet("QTY")), 99999.99);
  EXPECT_EQ(Text(other.FieldGet("NOTE")), memo);
  EXPECT_EQ(other.FieldGet("DT"), Value(rt::Date::FromYmd(2024, 2, 29)));
  EXPECT_EQ(other.FieldGet(6), Value(true));
  EXPECT_EQ(other.FieldPos("causale"), 4);
}

TEST_F(DbServerTest, PendingChangeIsWrittenByMovement) {
  ASSERT_TRUE(t_.GoTo(1));
  ASSERT_TRUE(t_.FieldPut("NAME", std::string("Moved")));
  ASSERT_TRUE(t_.GoTo(2));
  DbServer other;
  ASSERT_TRUE(other.Open(path_));
  ASSERT_TRUE(other.GoTo(1));
  EXPECT_EQ(Text(other.FieldGet("NAME")), "Moved       ");
}

// Discarded, a pending change is written neither then nor by a later move
// or commit: the record reads as the disk holds it, and the lock the write
// took for itself is free again.
TEST_F(DbServerTest, DiscardedChangeIsNeverWritten) {
  const std::string before = testing_support::ReadFileBytes(path_);
  ASSERT_TRUE(t_.GoTo(1));
  const std::string name = Text(t_.FieldGet("NAME"));
  ASSERT_TRUE(t_.FieldPut("NAME", std::string("Dropped")));
  t_.Discard();
  EXPECT_EQ(Text(t_.FieldGet("NAME")), name);
  DbServer other;
  ASSERT_TRUE(other.Open(path_));
  ASSERT_TRUE(other.GoTo(1));
  EXPECT_TRUE(other.RLock());
  ASSERT_TRUE(other.Unlock());
  ASSERT_TRUE(t_.GoTo(2));
  EXPECT_TRUE(t_.Commit());
  t_.Close();
  EXPECT_EQ(testing_support::ReadFileBytes(path_), before);
}

TEST_F(DbServerTest, ReadOnlyRefusesWrites) {
  DbServer ro;
  ASSERT_TRUE(ro.Open(path_, true, true));
  ASSERT_TRUE(ro.GoTo(1));
  EXPECT_FALSE(ro.FieldPut("NAME", std::string("x")));
  EXPECT_FALSE(ro.Append());
  EXPECT_FALSE(ro.Delete());
}

TEST_F(DbServerTest, ReaderSeesAppendsAndKeyChangesOfOthers) {
  DbServer reader;
  ASSERT_TRUE(reader.Open(path_));
  ASSERT_TRUE(reader.SetOrder("CODE"));
  EXPECT_FALSE(reader.Seek(std::string("ZED")));
  ASSERT_TRUE(t_.Append());
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("ZED")));
  ASSERT_TRUE(t_.Commit());
  EXPECT_TRUE(reader.Seek(std::string("ZED")));
  EXPECT_EQ(reader.RecNo(), 9u);
  EXPECT_EQ(reader.LastRec(), 9u);
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("ZAP")));
  ASSERT_TRUE(t_.Commit());
  EXPECT_FALSE(reader.Seek(std::string("ZED")));
  EXPECT_TRUE(reader.Seek(std::string("ZAP")));
  // A tag created by another object appears to this one.
  ASSERT_TRUE(t_.CreateOrder({"NEWTAG", "NAME", "", false, "", {}, 10}));
  reader.GoTop();
  EXPECT_EQ(reader.OrderNumber("newtag"), 6);
}

// A walk reads entries ahead of the cursor: changes another object makes
// between two steps (a new key just ahead, a key moved behind or further on,
// a deletion) show at the next step, in both directions and after seeks.
TEST_F(DbServerTest, StepsSeeChangesMadeBetweenThem) {
  DbServer reader;
  ASSERT_TRUE(reader.Open(path_));
  ASSERT_TRUE(reader.SetOrder("CODE"));  // 7 --X, 1 AB, 4 AB, 2 ABC, 3 B, 6 BVD, 5 BVF01, 8 C
  ASSERT_TRUE(reader.GoTop());
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 1u);
  ASSERT_TRUE(t_.Append());  // record 9, right after record 1
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("AB")));
  ASSERT_TRUE(t_.Commit());
  t_.Unlock();
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 4u);
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 9u);
  ASSERT_TRUE(t_.GoTo(3));  // B -> A: now behind the reader
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("A")));
  ASSERT_TRUE(t_.Commit());
  ASSERT_TRUE(t_.GoTo(6));  // deleted records are hidden
  ASSERT_TRUE(t_.Delete());
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 2u);
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 5u);
  ASSERT_TRUE(reader.Skip(-1));
  EXPECT_EQ(reader.RecNo(), 2u);
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 5u);
  ASSERT_TRUE(t_.GoTo(8));  // C -> BVF02: still after the reader
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("BVF02")));
  ASSERT_TRUE(t_.Commit());
  ASSERT_TRUE(reader.Seek(std::string("AB")));
  EXPECT_EQ(reader.RecNo(), 1u);
  std::vector<uint32_t> rest;
  while (reader.Skip(1)) rest.push_back(reader.RecNo());
  EXPECT_EQ(rest, (std::vector<uint32_t>{4, 9, 2, 5, 8}));
  // The tag rebuilt under its name with another key: the next step follows it.
  ASSERT_TRUE(reader.Seek(std::string("AB")));
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 4u);  // Neri
  ASSERT_TRUE(t_.CreateOrder({"CODE", "NAME", "", false, "", {}, 10}));
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 8u);  // Rosa
}

// What a walk keeps between steps (a run of records, the records of the
// entries read ahead) gives way to every commit of another object: a change
// of a field no tag keys (a memo) and a deletion show at the very next step,
// forward and back, whether the writer commits on its own or under its file
// lock.
TEST_F(DbServerTest, StepsSeeUnkeyedChangesOfOthersAtOnce) {
  int round = 0;
  for (const char* order : {"", "CODE", "DCODE"}) {
    for (const bool fileLock : {false, true}) {
      SCOPED_TRACE(std::string(order) + (fileLock ? " under the file lock" : ""));
      const std::string note = "note " + std::to_string(++round);
      DbServer reader;
      ASSERT_TRUE(reader.Open(path_));
      ASSERT_TRUE(reader.SetOrder(order));
      std::vector<uint32_t> seq;
      for (reader.GoTop(); !reader.Eof(); reader.Skip(1)) seq.push_back(reader.RecNo());
      ASSERT_EQ(seq.size(), SampleRows().size());
      ASSERT_TRUE(reader.GoTop());
      ASSERT_TRUE(reader.Skip(1));
      ASSERT_EQ(reader.RecNo(), seq[1]);
      if (fileLock) {
        ASSERT_TRUE(t_.FLock());
      }
      ASSERT_TRUE(t_.GoTo(seq[2]));
      ASSERT_TRUE(t_.FieldPut("NOTE", note));
      ASSERT_TRUE(t_.Commit());
      ASSERT_TRUE(reader.Skip(1));
      EXPECT_EQ(reader.RecNo(), seq[2]);
      EXPECT_EQ(Text(reader.FieldGet("NOTE")), note);
      ASSERT_TRUE(t_.GoTo(seq[3]));
      ASSERT_TRUE(t_.Delete());
      ASSERT_TRUE(reader.Skip(1));
      EXPECT_EQ(reader.RecNo(), seq[4]);
      ASSERT_TRUE(t_.Recall());
      ASSERT_TRUE(t_.GoTo(seq[2]));
      ASSERT_TRUE(t_.FieldPut("NOTE", note + "b"));
      ASSERT_TRUE(t_.Commit());
      ASSERT_TRUE(reader.Skip(-1));
      EXPECT_EQ(reader.RecNo(), seq[3]);
      ASSERT_TRUE(reader.Skip(-1));
      EXPECT_EQ(reader.RecNo(), seq[2]);
      EXPECT_EQ(Text(reader.FieldGet("NOTE")), note + "b");
      t_.Unlock();
    }
  }
}

// Under the file lock a new record reaches the file only with its commit,
// whole: until then others count nothing of it while this object counts it,
// and a reader standing on the last record steps onto it once committed.
TEST_F(DbServerTest, AppendUnderTheFileLockIsWrittenByItsCommit) {
  DbServer reader;
  ASSERT_TRUE(reader.Open(path_));
  ASSERT_TRUE(reader.GoBottom());
  ASSERT_EQ(reader.RecNo(), 8u);
  const auto size = std::filesystem::file_size(path_);
  ASSERT_TRUE(t_.FLock());
  ASSERT_TRUE(t_.Append());
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("NEW")));
  EXPECT_EQ(t_.RecNo(), 9u);
  EXPECT_EQ(t_.LastRec(), 9u);
  EXPECT_TRUE(t_.IsLocked(9));
  EXPECT_EQ(reader.LastRec(), 8u);
  EXPECT_EQ(std::filesystem::file_size(path_), size);
  ASSERT_TRUE(t_.Commit());
  EXPECT_EQ(reader.LastRec(), 9u);
  ASSERT_TRUE(reader.Skip(1));
  EXPECT_EQ(reader.RecNo(), 9u);
  EXPECT_EQ(Text(reader.FieldGet("CODE")), "NEW   ");
  // A second append, left to the unlock to commit.
  ASSERT_TRUE(t_.Append());
  ASSERT_TRUE(t_.FieldPut("CODE", std::string("NEWER")));
  t_.Unlock();
  ASSERT_TRUE(reader.SetOrder("CODE"));
  EXPECT_TRUE(reader.Seek(std::string("NEWER")));
  EXPECT_EQ(reader.RecNo(), 10u);
  EXPECT_TRUE(reader.CheckIndexes().ok()) << reader.CheckIndexes().ToString();
}

// Keys are the code page's bytes: accented and other non-ASCII characters
// sort after ASCII ones, by their byte, through appends and rebuilds alike.
TEST_F(DbServerTest, NonAsciiKeysSortByTheirCodePageBytes) {
  for (const char* code : {"àB", "€5", "ZZ"}) {
    ASSERT_TRUE(t_.Append());
    ASSERT_TRUE(t_.FieldPut("CODE", std::string(code)));
    ASSERT_TRUE(t_.Commit());
    t_.Unlock();
  }
  ASSERT_TRUE(t_.SetOrder("CODE"));
  const std::vector<uint32_t> order{7, 1, 4, 2, 3, 6, 5, 8, 11, 10, 9};
  EXPECT_EQ(Walk(t_), order);
  EXPECT_TRUE(t_.Seek(std::string("à")));
  EXPECT_EQ(t_.RecNo(), 9u);
  EXPECT_TRUE(t_.CheckIndexes().ok());
  t_.Close();
  DbServer x;
  ASSERT_TRUE(x.Open(path_, false));
  ASSERT_TRUE(x.Reindex());
  ASSERT_TRUE(x.SetOrder("CODE"));
  EXPECT_EQ(Walk(x), order);
}

// ---- filters and state ----

TEST_F(DbServerTest, FilterTexts) {
  const std::vector<std::pair<std::string, std::vector<uint32_t>>> cases = {
      {"SubStr(CAUSALE,2,1) == 'V'", {1, 2, 3, 4, 5, 6, 8}},
      {"CAUSALE = 'BV' .and. QTY > 2", {1, 3, 4, 8}},
      {"QTY >= 7 .or. CODE == 'B     '", {2, 3, 4, 5, 8}},
      {"! Empty(CODE) .and. OK = false", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"Empty(DT)", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"CODE = ''", {1, 2, 3, 4, 5, 6, 7, 8}},  // empty right side matches all
      {"CODE == 'AB'", {}},                      // exact: trailing blanks count
  };
  for (const auto& [text, walk] : cases) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(t_.SetFilter(text)) << t_.Status().ToString();
    EXPECT_EQ(t_.Filter(), text);
    EXPECT_EQ(Walk(t_), walk);
  }
  EXPECT_FALSE(t_.SetFilter("NOSUCH = 1"));
  EXPECT_FALSE(t_.SetFilter("QTY + 1"));  // not logical
  t_.ClearFilter();
  EXPECT_EQ(t_.Filter(), "");
}

TEST_F(DbServerTest, FilterWithBindingsCapturesValues) {
  std::string nomeSel = "ROSSI";
  const Bindings vars(
      [&nomeSel](std::string_view name) -> std::optional<Value> {
        if (name == "cNomeSel") return Value(nomeSel);
        if (name == "oDialog:nMin") return Value(4.0);
        return std::nullopt;
      });
  ASSERT_TRUE(t_.SetFilter("Upper(NAME)=cNomeSel .and. QTY > oDialog:nMin", &vars))
      << t_.Status().ToString();
  nomeSel = "NERI";  // captured when set: no effect
  EXPECT_EQ(Walk(t_), (std::vector<uint32_t>{1}));

  const std::function<bool(const DbServer&)> sedeStartsWith = [](const DbServer& t) {
    return Text(t.FieldGet("CAUSALE")).rfind("BV", 0) == 0;
  };
  t_.SetFilter(sedeStartsWith, "CAUSALE begins with BV");
  EXPECT_EQ(t_.Filter(), "CAUSALE begins with BV");
  EXPECT_EQ(Walk(t_), (std::vector<uint32_t>{1, 3, 4, 6, 8}));
}

TEST_F(DbServerTest, SaveRestoreRoundTrip) {
  ASSERT_TRUE(t_.SetOrder(5));  // CAUS: CAUSALE+CODE
  ASSERT_TRUE(t_.SetOrder(3));
  ASSERT_TRUE(t_.OrderScope(DbServer::kTop, std::string("B")));
  ASSERT_TRUE(t_.OrderScope(DbServer::kBottom, std::string("BVF01")));
  ASSERT_TRUE(t_.SetFilter("SubStr(CAUSALE,2,1) == 'V'"));
  ASSERT_TRUE(t_.GoTop());
  t_.Skip(1);
  const uint32_t where = t_.RecNo();

  const DbState saved = t_.SaveState();
  // A search that disturbs everything.
  ASSERT_TRUE(t_.SetOrder("NAME"));
  t_.ClearFilter();
  ASSERT_TRUE(t_.OrderScope(DbServer::kTop, std::string("Z")));
  t_.GoBottom();
  t_.RestoreState(saved);

  EXPECT_EQ(t_.IndexOrd(), 3);
  EXPECT_EQ(t_.OrderInfo(DbServer::kTop), Value(std::string("B")));
  EXPECT_EQ(t_.OrderInfo(DbServer::kBottom), Value(std::string("BVF01")));
  EXPECT_EQ(t_.Filter(), "SubStr(CAUSALE,2,1) == 'V'");
  EXPECT_EQ(t_.RecNo(), where);

  // The vector of the saved-position helper: order 3, "BVF" both sides.
  ASSERT_TRUE(t_.OrderScope(DbServer::kTop, std::string("BVF")));
  ASSERT_TRUE(t_.OrderScope(DbServer::kBottom, std::string("BVF")));
  ASSERT_TRUE(t_.GoTop());
  const DbState s2 = t_.SaveState();
  t_.ClearScope();
  t_.ClearFilter();
  t_.SetOrder(0);
  t_.GoTo(2);
  t_.RestoreState(s2);
  EXPECT_EQ(t_.IndexOrd(), 3);
  EXPECT_EQ(t_.OrderInfo(DbServer::kTop), Value(std::string("BVF")));
  EXPECT_EQ(t_.OrderInfo(DbServer::kBottom), Value(std::string("BVF")));
  EXPECT_EQ(t_.Filter(), "SubStr(CAUSALE,2,1) == 'V'");
  EXPECT_EQ(t_.RecNo(), 5u);

  // Nothing saved: restore clears.
  t_.ClearScope();
  t_.ClearFilter();
  const DbState bare = t_.SaveState();
  ASSERT_TRUE(t_.SetFilter("QTY > 100"));
  t_.RestoreState(bare);
  EXPECT_EQ(t_.Filter(), "");
}

// ---- notifications ----

TEST_F(DbServerTest, NotificationsNestAndReportFieldWrites) {
  std::vector<Notification> seen;
  const int id = t_.Attach([&seen](const Notification& n) { seen.push_back(n); });
  t_.GoTop();
  t_.Skip(1);
  t_.GoBottom();
  ASSERT_TRUE(t_.FieldPut("QTY", 3.0));
  ASSERT_TRUE(t_.Delete());
  ASSERT_TRUE(t_.Recall());
  ASSERT_TRUE(t_.Append());
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[0].kind, NotifyKind::kGoTop);
  EXPECT_EQ(seen[1].kind, NotifyKind::kRecordMoved);
  EXPECT_EQ(seen[2].kind, NotifyKind::kGoBottom);
  EXPECT_EQ(seen[3].kind, NotifyKind::kFieldChanged);
  EXPECT_EQ(seen[3].field, 2);
  EXPECT_EQ(seen[4].kind, NotifyKind::kDelete);
  EXPECT_EQ(seen[5].kind, NotifyKind::kRecall);
  EXPECT_EQ(seen[6].kind, NotifyKind::kAppend);

  seen.clear();
  t_.SuspendNotification();
  t_.SuspendNotification();
  t_.GoTop();
  t_.ResetNotification();
  t_.Skip(1);
  EXPECT_TRUE(seen.empty());
  t_.ResetNotification();
  t_.NotifyFileChanged();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, NotifyKind::kFileChanged);

  DbServer child;
  ASSERT_TRUE(child.Open(path_));
  ASSERT_TRUE(t_.SetRelation(&child, "CODE", false));
  t_.ClearRelations();
  t_.Close();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].kind, NotifyKind::kRelationChanged);
  EXPECT_EQ(seen[2].kind, NotifyKind::kRelationChanged);
  EXPECT_EQ(seen[3].kind, NotifyKind::kClose);

  t_.Detach(id);
  ASSERT_TRUE(t_.Open(path_));
  t_.GoTop();
  EXPECT_EQ(seen.size(), 4u);
}

// ---- relations ----

TEST_F(DbServerTest, RelationsSelectiveAndSeeking) {
  DbServer byCode;
  ASSERT_TRUE(byCode.Open(path_));
  ASSERT_TRUE(byCode.SetOrder("CODE"));
  DbServer byCaus;
  ASSERT_TRUE(byCaus.Open(path_));
  ASSERT_TRUE(byCaus.SetOrder("CAUS"));

  ASSERT_TRUE(t_.SetOrder(0));
  ASSERT_TRUE(t_.SetRelation(&byCode, "Left(CODE,2)", true));
  ASSERT_TRUE(t_.SetRelation(&byCaus, "CAUSALE", false));
  ASSERT_TRUE(t_.GoTo(1));  // CODE "AB", CAUSALE "BVF"
  EXPECT_EQ(Walk(byCode), (std::vector<uint32_t>{1, 4, 2}));
  EXPECT_TRUE(byCaus.Found());
  EXPECT_EQ(byCaus.RecNo(), 1u);  // "BVF"+"AB" is the first BVF key

  std::vector<Notification> childSeen;
  byCaus.Attach([&childSeen](const Notification& n) { childSeen.push_back(n); });
  t_.SuspendNotification();
  t_.GoTo(2);  // CODE "ABC", CAUSALE "AVX"
  t_.ResetNotification();
  EXPECT_TRUE(childSeen.empty());
  EXPECT_EQ(byCaus.RecNo(), 2u);
  byCode.GoTop();
  EXPECT_EQ(byCode.RecNo(), 1u);

  t_.ClearRelations();
  t_.GoTo(8);
  EXPECT_EQ(byCaus.RecNo(), 2u);  // no longer follows
}

TEST_F(DbServerTest, ChildDestroyedBeforeParent) {
  {
    DbServer child;
    ASSERT_TRUE(child.Open(path_));
    ASSERT_TRUE(child.SetOrder("CODE"));
    ASSERT_TRUE(t_.SetRelation(&child, "CODE", false));
  }
  EXPECT_TRUE(t_.GoTo(3));  // no dangling child
}

// ---- whole-table operations ----

TEST_F(DbServerTest, CreateOrderForConditionProgressAndReplace) {
  std::vector<uint32_t> progress;
  OrderSpec spec{"BIG", "CODE", "QTY >= 7", false, "", {}, 3};
  spec.progress = [&progress](uint32_t done) { progress.push_back(done); };
  ASSERT_TRUE(t_.CreateOrder(spec)) << t_.Status().ToString();
  EXPECT_EQ(progress, (std::vector<uint32_t>{3, 6, 8}));
  progress.clear();
  spec.every = 4;
  ASSERT_TRUE(t_.CreateOrder(spec));
  EXPECT_EQ(progress, (std::vector<uint32_t>{4, 8}));
  ASSERT_TRUE(t_.SetOrder("big"));
  EXPECT_EQ(Walk(t_), (std::vector<uint32_t>{4, 2, 5, 8}));
  // A record that starts to satisfy the condition enters the tag.
  ASSERT_TRUE(t_.GoTo(3));
  ASSERT_TRUE(t_.FieldPut("QTY", 9.0));
  ASSERT_TRUE(t_.Commit());
  EXPECT_EQ(Walk(t_), (std::vector<uint32_t>{4, 2, 3, 5, 8}));
  EXPECT_TRUE(t_.CheckIndexes().ok()) << t_.CheckIndexes().ToString();

  // Replacing a tag keeps its position.
  ASSERT_TRUE(t_.CreateOrder({"qty", "QTY", "", true, "", {}, 10}));
  EXPECT_EQ(t_.OrderCount(), 6);
  EXPECT_EQ(t_.OrderNumber("QTY"), 2);
  ASSERT_TRUE(t_.SetOrder("QTY"));
  t_.GoTop();
  EXPECT_EQ(t_.RecNo(), 8u);  // 12, now descending

  EXPECT_FALSE(t_.CreateOrder({"TOOLONGNAME", "CODE", "", false, "", {}, 10}));
  EXPECT_FALSE(t_.CreateOrder({"X", "NOSUCH", "", false, "", {}, 10}));
}

TEST_F(DbServerTest, NamedIndexFileForRunTimeTags) {
  testing_support::TempDir program;
  ASSERT_TRUE(t_.CreateOrder({"Bil", "NAME", "", false, program.file("S_Bil.CDX"), {}, 10}))
      << t_.Status().ToString();
  EXPECT_TRUE(std::filesystem::exists(program.file("s_bil.cdx")));  // new files: lower case
  EXPECT_EQ(t_.OrderNumber("BIL"), 6);
  DbServer other;
  ASSERT_TRUE(other.Open(path_));
  EXPECT_EQ(other.OrderCount(), 5);
  ASSERT_TRUE(other.SetIndex(program.file("S_BIL.CDX"))) << other.Status().ToString();
  ASSERT_TRUE(other.SetOrder("bil"));
  other.GoTop();
  EXPECT_EQ(other.RecNo(), 2u);  // Bianchi
}

// Several tags built at once are the tags built one after the other: a
// replaced tag keeps its place, a refused spec is left out while the others
// are built, each tag's keys come under its own progress, and building the
// same tags again does not make the file grow.
TEST(DbServerRebuild, CreateOrdersBuildsTheTagsAsOneAfterTheOther) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  for (const char* ext : {".tdz", ".cdx", ".fpt"}) {
    std::filesystem::copy_file(dir.file(std::string("sample") + ext), dir.file(std::string("copy") + ext));
  }
  std::vector<OrderSpec> specs = {
      {"BIG", "CODE", "QTY >= 7", false, "", {}, 3},
      {"X", "NOSUCH", "", false, "", {}, 10},
      {"qty", "QTY", "", true, "", {}, 10},
      {"NAMEQ", "NAME+Str(QTY,8,2)", "", false, "", {}, 10},
  };
  DbServer one;
  ASSERT_TRUE(one.Open(dir.file("copy.tdz"), false));
  for (const OrderSpec& spec : specs) one.CreateOrder(spec);

  DbServer t;
  ASSERT_TRUE(t.Open(path, false));
  std::vector<size_t> started;
  std::vector<uint32_t> progress;
  specs[0].progress = [&progress](uint32_t done) { progress.push_back(done); };
  EXPECT_EQ(t.CreateOrders(specs, [&started](size_t i) { started.push_back(i); }), 3);
  EXPECT_FALSE(t.Status().ok());
  EXPECT_EQ(started, (std::vector<size_t>{0, 2, 3}));
  EXPECT_EQ(progress, (std::vector<uint32_t>{3, 6, 8}));
  EXPECT_EQ(t.OrderCount(), 7);
  EXPECT_EQ(t.OrderNumber("QTY"), 2);
  ASSERT_EQ(t.OrderCount(), one.OrderCount());
  for (int n = 1; n <= t.OrderCount(); ++n) {
    EXPECT_EQ(t.OrderName(n), one.OrderName(n));
    ASSERT_TRUE(t.SetOrder(n) && one.SetOrder(n));
    EXPECT_EQ(Walk(t), Walk(one)) << t.OrderName(n);
  }
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();

  const auto size = std::filesystem::file_size(dir.file("sample.cdx"));
  specs.erase(specs.begin() + 1);
  EXPECT_EQ(t.CreateOrders(specs), 3);
  EXPECT_TRUE(t.Status().ok()) << t.Status().ToString();
  EXPECT_EQ(std::filesystem::file_size(dir.file("sample.cdx")), size);
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();
}

TEST(DbServerRebuild, ReindexKeepsTagOrderAndMendsIndex) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  DbServer t;
  ASSERT_TRUE(t.Open(path, false));
  std::vector<std::string> names;
  for (int i = 1; i <= t.OrderCount(); ++i) names.push_back(t.OrderName(i));
  ASSERT_TRUE(t.Reindex()) << t.Status().ToString();
  std::vector<std::string> after;
  for (int i = 1; i <= t.OrderCount(); ++i) after.push_back(t.OrderName(i));
  EXPECT_EQ(after, names);
  EXPECT_TRUE(t.CheckIndexes().ok());
  t.Close();

  // Records changed behind the index's back: the check sees it, the
  // rebuild mends it.
  DbServer noIndex;
  std::filesystem::rename(dir.file("sample.cdx"), dir.file("keep.cdx"));
  ASSERT_TRUE(noIndex.Open(path));
  ASSERT_TRUE(noIndex.GoTo(1));
  ASSERT_TRUE(noIndex.FieldPut("CODE", std::string("ZZZ")));
  noIndex.Close();
  std::filesystem::rename(dir.file("keep.cdx"), dir.file("sample.cdx"));
  ASSERT_TRUE(t.Open(path, false));
  EXPECT_TRUE(t.CheckIndexes().IsCorrupt());
  ASSERT_TRUE(t.Reindex());
  EXPECT_TRUE(t.CheckIndexes().ok());
  EXPECT_EQ(t.OrderNumber("DCODE"), 4);
}

// The rebuild sorts keys by the columns that differ among them: keys that
// tie on the first sixteen such columns, differ only after them, repeat
// whole, or vary in a few columns only must still come out in (key, record)
// order, ascending and descending.
TEST(DbServerRebuild, ReindexOrdersKeysThatDifferInFewOrManyColumns) {
  testing_support::TempDir dir;
  const std::string path = dir.file("keys.tdz");
  ASSERT_TRUE(DbServer::Create(path, {{"LONGK", 'C', 26, 0}, {"SHORTK", 'C', 10, 0}}).ok());
  DbServer t;
  ASSERT_TRUE(t.Open(path, false));
  std::mt19937 rng(7);
  const std::string alphabet = " 0z~";
  for (int i = 0; i < 600; ++i) {
    std::string longKey = "AB";
    for (int c = 0; c < 20; ++c) longKey += alphabet[rng() % (c < 16 ? 2 : 4)];
    if (i % 7 == 0) longKey = "AB" + std::string(20, ' ');  // the same key on many records
    std::string shortKey = "X  " + std::to_string(rng() % 50);
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.FieldPut("LONGK", longKey));
    ASSERT_TRUE(t.FieldPut("SHORTK", shortKey));
    ASSERT_TRUE(t.Commit());
  }
  const std::vector<OrderSpec> specs = {
      {"LONGK", "LONGK", "", false, "", {}, 10},
      {"DLONGK", "LONGK", "", true, "", {}, 10},
      {"SHORTK", "SHORTK+LONGK", "", false, "", {}, 10},
  };
  for (const auto& spec : specs) ASSERT_TRUE(t.CreateOrder(spec)) << t.Status().ToString();
  ASSERT_TRUE(t.Reindex()) << t.Status().ToString();
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();
  ASSERT_TRUE(t.SetOrder("LONGK"));
  std::vector<uint32_t> forward = Walk(t);
  ASSERT_TRUE(t.SetOrder("DLONGK"));
  std::vector<uint32_t> backward = Walk(t);
  ASSERT_EQ(forward.size(), 600u);
  std::reverse(backward.begin(), backward.end());
  std::vector<std::string> keysForward, keysBackward;
  for (uint32_t r : forward) {
    t.GoTo(r);
    keysForward.push_back(Text(t.FieldGet("LONGK")));
  }
  for (uint32_t r : backward) {
    t.GoTo(r);
    keysBackward.push_back(Text(t.FieldGet("LONGK")));
  }
  EXPECT_TRUE(std::is_sorted(keysForward.begin(), keysForward.end()));
  EXPECT_EQ(keysBackward, keysForward);
}

TEST(DbServerRebuild, ObserversReadTheTableWhenToldOfTheRebuild) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  DbServer browser;  // another object on the same table, as a window holds
  ASSERT_TRUE(browser.Open(path));
  ASSERT_TRUE(browser.SetOrder("CODE"));
  uint32_t top = 0;
  t.Attach([&](const Notification& n) {
    if (n.kind == NotifyKind::kFileChanged && browser.GoTop()) top = browser.RecNo();
  });
  ASSERT_TRUE(t.Reindex());  // shared: rebuilt in place under the lock
  EXPECT_EQ(top, 7u);
}

TEST(DbServerRebuild, ZapAndPackNeedExclusive) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  DbServer shared;
  ASSERT_TRUE(shared.Open(path));
  EXPECT_FALSE(shared.Pack());
  EXPECT_TRUE(shared.Status().IsLocked());
  EXPECT_FALSE(shared.Zap());
  ASSERT_TRUE(shared.GoTo(2));
  ASSERT_TRUE(shared.Delete());
  ASSERT_TRUE(shared.GoTo(7));
  ASSERT_TRUE(shared.Delete());
  shared.Close();

  DbServer t;
  ASSERT_TRUE(t.Open(path, false));
  ASSERT_TRUE(t.Pack()) << t.Status().ToString();
  EXPECT_EQ(t.LastRec(), 6u);
  ASSERT_TRUE(t.SetOrder("CODE"));
  std::vector<std::string> codes;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) codes.push_back(Text(t.FieldGet("CODE")));
  EXPECT_EQ(codes, (std::vector<std::string>{"AB    ", "AB    ", "B     ", "BVD   ", "BVF01 ",
                                             "C     "}));
  EXPECT_TRUE(t.CheckIndexes().ok());
  ASSERT_TRUE(t.Zap());
  EXPECT_EQ(t.LastRec(), 0u);
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(t.OrderCount(), 5);
  EXPECT_TRUE(t.CheckIndexes().ok());
}

TEST_F(DbServerTest, AppendFromCopyToAndTotals) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.OrderScope(DbServer::kTop, std::string("AB")));
  ASSERT_TRUE(t_.OrderScope(DbServer::kBottom, std::string("AB")));
  ASSERT_TRUE(t_.SetFilter("QTY < 8"));
  const std::string out = dir_.file("LISTINO_.DBF");
  ASSERT_TRUE(t_.CopyTo(out)) << t_.Status().ToString();
  EXPECT_EQ(t_.IndexOrd(), 3);  // nothing disturbed
  EXPECT_EQ(t_.Filter(), "QTY < 8");

  DbServer copy;
  ASSERT_TRUE(copy.Open(out));
  EXPECT_EQ(copy.OrderCount(), 0);
  ASSERT_EQ(copy.LastRec(), 2u);  // AB(1), AB(4) in order; ABC filtered out
  copy.GoTo(1);
  EXPECT_EQ(Text(copy.FieldGet("NAME")), "Rossi       ");
  copy.GoTo(2);
  EXPECT_EQ(Text(copy.FieldGet("NAME")), "Neri        ");
  copy.Close();

  // The total ignores scope and filter but not deletion.
  ASSERT_TRUE(t_.GoTo(8));
  ASSERT_TRUE(t_.Delete());
  EXPECT_DOUBLE_EQ(t_.TotField("QTY"), 5 + 10 + 2.5 + 7 + 7 + 1 + 3);
  EXPECT_EQ(t_.Filter(), "QTY < 8");

  // Fields matched by name; the condition sees the source record.
  const std::string srcPath = dir_.file("src.tdz");
  ASSERT_TRUE(DbServer::Create(srcPath, {{"NAME", 'C', 20, 0}, {"CODE", 'C', 6, 0},
                                         {"EXTRA", 'N', 3, 0}}).ok());
  {
    DbServer src;
    ASSERT_TRUE(src.Open(srcPath));
    for (const char* code : {"R1", "X1", "R2"}) {
      ASSERT_TRUE(src.Append());
      ASSERT_TRUE(src.FieldPut("CODE", std::string(code)));
      ASSERT_TRUE(src.FieldPut("NAME", std::string("from ") + code));
      ASSERT_TRUE(src.Commit());
    }
  }
  t_.ClearScope();
  t_.ClearFilter();
  EXPECT_FALSE(t_.AppendFrom(path_));  // onto itself: refused, not a deadlock
  ASSERT_TRUE(t_.AppendFrom(srcPath, [](const DbServer& s) {
    return Text(s.FieldGet("CODE")).front() == 'R';
  })) << t_.Status().ToString();
  EXPECT_EQ(t_.LastRec(), 10u);
  ASSERT_TRUE(t_.Seek(std::string("R2")));
  EXPECT_EQ(t_.RecNo(), 10u);
  EXPECT_EQ(Text(t_.FieldGet("NAME")), "from R2     ");
  EXPECT_TRUE(t_.CheckIndexes().ok()) << t_.CheckIndexes().ToString();
}

}  // namespace
}  // namespace db::dbtest

namespace db::dbtest {
namespace {

// Long stretches of hidden records (filtered out or deleted) in both
// directions of ascending and descending tags, against a brute-force list.
TEST(DbServerWalk, LongHiddenStretches) {
  testing_support::TempDir dir;
  const std::string path = dir.file("long.tdz");
  ASSERT_TRUE(DbServer::Create(path, {{"K", 'C', 8, 0}, {"N", 'N', 6, 0}}).ok());
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  constexpr int kCount = 400;
  for (int i = 1; i <= kCount; ++i) {
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.FieldPut("K", "K" + std::to_string((i * 37) % kCount + 1000)));
    ASSERT_TRUE(t.FieldPut("N", static_cast<double>(i)));
    ASSERT_TRUE(t.Commit());
  }
  ASSERT_TRUE(t.CreateOrder({"K", "K", "", false, "", {}, 10}));
  ASSERT_TRUE(t.CreateOrder({"DK", "K", "", true, "", {}, 10}));
  for (int n = 100; n <= 200; ++n) {  // a stretch of deleted records
    ASSERT_TRUE(t.GoTo(static_cast<uint32_t>(n)));
    ASSERT_TRUE(t.Delete());
  }
  ASSERT_TRUE(t.SetFilter("N < 3 .or. N > 390 .or. N = 150 .or. N = 260"));
  // Expected: live records passing the filter, sorted by key.
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (int i = 1; i <= kCount; ++i) {
    if (i >= 100 && i <= 200) continue;
    if (!(i < 3 || i > 390 || i == 260)) continue;
    keys.emplace_back("K" + std::to_string((i * 37) % kCount + 1000), i);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<uint32_t> asc;
  for (const auto& k : keys) asc.push_back(k.second);
  std::vector<uint32_t> desc(asc.rbegin(), asc.rend());
  ASSERT_TRUE(t.SetOrder("K"));
  EXPECT_EQ(Walk(t), asc);
  EXPECT_EQ(WalkBack(t), desc);
  ASSERT_TRUE(t.SetOrder("DK"));
  EXPECT_EQ(Walk(t), desc);
  EXPECT_EQ(WalkBack(t), asc);
}

}  // namespace
}  // namespace db::dbtest

namespace db::dbtest {
namespace {

// Every page of the index damaged in turn: walks end (no crash, no endless
// loop), and a rebuild of an exclusively opened table makes the index whole
// whenever its tag directory could still be read.
TEST(DbServerDamage, DamagedIndexPagesNeverHangAndRebuildMends) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const std::string good = testing_support::ReadFileBytes(dir.file("sample.cdx"));
  ASSERT_EQ(good.size() % 512, 0u);
  int mended = 0;
  for (size_t page = 1; page < good.size() / 512; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    std::string bad = good;
    for (size_t i = 0; i < 512; i += 3) bad[page * 512 + i] = static_cast<char>(0xA5 ^ i);
    ASSERT_TRUE(testing_support::WriteFileBytes(dir.file("sample.cdx"), bad));
    {
      DbServer t;
      ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
      for (int n = 1; n <= t.OrderCount(); ++n) {
        // A tag found damaged (at open or by an earlier walk) is refused.
        if (!t.SetOrder(n)) {
          EXPECT_TRUE(t.Status().IsCorrupt()) << t.Status().ToString();
          EXPECT_TRUE(t.IndexDamaged());
          continue;
        }
        int steps = 0;
        for (t.GoTop(); !t.Eof() && steps < 100; t.Skip(1)) ++steps;
        EXPECT_LT(steps, 100);
        for (t.GoBottom(); !t.Eof() && !t.Bof() && steps < 200; t.Skip(-1)) ++steps;
        EXPECT_LT(steps, 200);
        t.Seek(std::string("B"));
      }
    }
    DbServer x;
    ASSERT_TRUE(x.Open(path, false));
    if (x.OrderCount() == 5 && x.Reindex()) {
      ++mended;
    } else {
      // The directory is lost: the tags are created again from their
      // definitions, as the index rebuild does.
      AddSampleTags(x);
    }
    EXPECT_EQ(x.OrderCount(), 5);
    EXPECT_TRUE(x.CheckIndexes().ok()) << x.CheckIndexes().ToString();
  }
  EXPECT_GT(mended, 0);
}

}  // namespace
}  // namespace db::dbtest
