#include "data/lockr.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/globals.h"
#include "data/creamydb.h"
#include "data/lock_notes.h"
#include "data/data_test_support.h"
#include "data/table_folders.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/testing/failing_writes.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace lockr_test {

using testing_support::TempDir;

// Another workstation: a child process that locks some records of a table
// and holds them until it is let go (its locks go with it), or until the test
// ends.
class Holder {
 public:
  Holder(const std::string& path, std::initializer_list<uint32_t> records)
      : process_([&path, records]() -> std::shared_ptr<void> {
          auto t = std::make_shared<db::DbServer>();
          bool ok = t->Open(path);
          for (const uint32_t r : records) ok = ok && t->RLock(r);
          return ok ? t : nullptr;
        }) {}
  bool ready() const { return process_.ready(); }

  // Ends the hold and waits until the process has gone with its locks.
  void LetGo() { process_.LetGo(); }

 private:
  testing_support::HoldingProcess process_;
};

// The lock helpers' clock: time passes only in their pauses, and at a chosen
// moment of it the other workstation lets its locks go. The waits are thus
// measured on the clock the helpers read, the same on a loaded machine as on
// an idle one, while the locks are really held by another process.
class HoldClock final : public RetryClock {
 public:
  // The clock starts part-way into a second, as the wall clock usually is.
  static constexpr int64_t kStartMs = 300;

  int64_t Seconds() override { return ms_ / 1000; }
  void Pause(int milliseconds) override {
    ms_ += milliseconds;
    if (holder_ != nullptr && ms_ - kStartMs >= letGoAtMs_) {
      holder_->LetGo();
      holder_ = nullptr;
    }
  }
  // Time passed since the start.
  int64_t ElapsedMs() const { return ms_ - kStartMs; }
  // `holder` lets go once `ms` have passed since the start.
  void LetGoAt(Holder& holder, int64_t ms) {
    holder_ = &holder;
    letGoAtMs_ = ms;
  }

 private:
  int64_t ms_ = kStartMs;
  Holder* holder_ = nullptr;
  int64_t letGoAtMs_ = 0;
};

class LockrTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = db::dbtest::MakeSample(dir_, false); }
  bool OpenTable() { return t_.Open(path_); }
  int64_t ElapsedMs() const { return clock_.ElapsedMs(); }

  TempDir dir_;
  std::string path_;
  db::DbServer t_;
  HoldClock clock_;
  ScopedRetryClock guard_{clock_};
};

TEST_F(LockrTest, ARecordHeldThreeSecondsIsObtainedWithTheDefaultTimeout) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.GoTo(2));
  Holder other(path_, {2});
  ASSERT_TRUE(other.ready());
  clock_.LetGoAt(other, 3000);
  EXPECT_TRUE(LOCKR(t_));
  EXPECT_TRUE(t_.IsLocked(2));
  EXPECT_GE(ElapsedMs(), 3000);
  EXPECT_LT(ElapsedMs(), 5000);
}

TEST_F(LockrTest, ARecordHeldTenSecondsIsRefusedAfterAboutFiveSeconds) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.GoTo(2));
  Holder other(path_, {2});
  ASSERT_TRUE(other.ready());
  clock_.LetGoAt(other, 20000);
  for (const unsigned timeout : {0u, 5u}) {
    const int64_t start = ElapsedMs();
    EXPECT_FALSE(LOCKR(t_, timeout)) << timeout;
    EXPECT_GE(ElapsedMs() - start, 4000) << timeout;
    EXPECT_LT(ElapsedMs() - start, 6000) << timeout;
    EXPECT_TRUE(t_.Locks().empty());
  }
}

TEST_F(LockrTest, ATimeoutOfOneSecondTriesUntilTheSecondChanges) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.GoTo(1));
  Holder other(path_, {1});
  ASSERT_TRUE(other.ready());
  clock_.LetGoAt(other, 3000);
  const int64_t start = ElapsedMs();
  EXPECT_FALSE(LOCKR(t_, 1));
  EXPECT_LT(ElapsedMs() - start, 1600);
}

TEST_F(LockrTest, LockrrAddsAndLockrKeepsOnlyTheCurrentRecord) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.GoTo(1));
  ASSERT_TRUE(LOCKRR(t_, 1, 3));
  ASSERT_TRUE(LOCKRR(t_, 1, 0));  // the current record, keeping record 3
  EXPECT_EQ(t_.Locks(), (std::set<uint32_t>{1, 3}));
  ASSERT_TRUE(t_.GoTo(5));
  EXPECT_TRUE(LOCKR(t_, 1));
  EXPECT_EQ(t_.Locks(), (std::set<uint32_t>{5}));
}

TEST_F(LockrTest, LockmrOnAnEmptyTableSucceedsAtItsEnd) {
  const std::string path = dir_.file("empty.tdz");
  ASSERT_TRUE(db::DbServer::Create(path, db::dbtest::SampleFields()).ok());
  db::DbServer empty;
  ASSERT_TRUE(empty.Open(path));
  EXPECT_TRUE(LOCKMR(empty));
  EXPECT_TRUE(empty.Eof());
  EXPECT_TRUE(empty.Locks().empty());
}

TEST_F(LockrTest, LockmrLocksWhatTheFilterShowsAndEndsOnTheLastRecord) {
  ASSERT_TRUE(OpenTable());
  ASSERT_TRUE(t_.SetFilter("CAUSALE == 'BVF'"));
  EXPECT_TRUE(LOCKMR(t_, 1));
  EXPECT_EQ(t_.Locks(), (std::set<uint32_t>{1, 3, 6, 8}));
  EXPECT_EQ(t_.RecNo(), 8u);
}

TEST_F(LockrTest, LockmrWithTheThirdRecordHeldElsewhereFailsAndHoldsNothing) {
  ASSERT_TRUE(OpenTable());
  Holder other(path_, {3});
  ASSERT_TRUE(other.ready());
  clock_.LetGoAt(other, 10000);
  const int64_t start = ElapsedMs();
  EXPECT_FALSE(LOCKMR(t_));
  EXPECT_GE(ElapsedMs() - start, 4000);
  EXPECT_LT(ElapsedMs() - start, 6000);
  EXPECT_TRUE(t_.Locks().empty());
  EXPECT_EQ(t_.RecNo(), 8u) << "left on the last record";
}

// The holder of a lock is noted in the year's LOCK table, so that another
// workstation refused the record can name it; giving the lock up removes
// the note.
void MakeLockTable(const TempDir& year) {
  ASSERT_EQ(CREAMYDB(year.path(), std::vector<const TableDef*>{FindTable("LOCK")}, true, {}), "");
  db::DbServer lock;
  ASSERT_TRUE(lock.Open(year.file("lock.tdz"), false));
  for (const TagDef& tag : FindTable("LOCK")->tags) {
    db::OrderSpec spec;
    spec.tag = tag.name;
    spec.key = tag.keyExpr;
    ASSERT_TRUE(lock.CreateOrder(spec));
  }
}

// A working year with its LOCK table and a sample table, the operator MARIO.
class LockNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeLockTable(year_);
    path_ = db::dbtest::MakeSample(year_, false);
    SetTableFolders({year_.path(), year_.path(), year_.path()});
    shell::Glob().operatorName = "MARIO";
  }
  void TearDown() override { SetTableFolders({}); }

  TempDir year_;
  shell::GlobalsGuard globals_;
  std::string path_;
};

TEST_F(LockNotes, TheHolderIsNotedAndTheNoteGoesWithTheLock) {
  const std::string& path = path_;
  db::DbServer t;
  ASSERT_TRUE(t.Open(path));
  ASSERT_TRUE(t.GoTo(4));
  ASSERT_TRUE(LOCKR(t, 1));
  ASSERT_TRUE(LOCKRR(t, 1, 6));
  EXPECT_EQ(LockHolder("SAMPLE.TDZ", 4), "MARIO");
  EXPECT_EQ(LockHolder("sample.tdz", 6), "MARIO");
  EXPECT_EQ(LockHolder("sample.tdz", 5), std::nullopt);

  ASSERT_TRUE(t.GoTo(5));
  ASSERT_TRUE(LOCKR(t, 1));  // drops 4 and 6
  EXPECT_EQ(LockHolder("sample.tdz", 4), std::nullopt);
  EXPECT_EQ(LockHolder("sample.tdz", 6), std::nullopt);
  EXPECT_EQ(LockHolder("sample.tdz", 5), "MARIO");
  // Another workstation refused record 5 is told who holds it.
  db::DbServer other;
  ASSERT_TRUE(other.Open(path));
  ASSERT_TRUE(other.GoTo(5));
  EXPECT_EQ(InUseMessage("La banca è utilizzata da un altro operatore !\rRiprovare più tardi.", other),
            "La banca è utilizzata dall'operatore MARIO !\rRiprovare più tardi.");
  EXPECT_EQ(InUseMessage("La categoria è utilizzata da un altro utente,", other, 5),
            "La categoria è utilizzata dall'operatore MARIO,");
  EXPECT_EQ(InUseMessage("La banca è utilizzata da un altro operatore !", other, 4),
            "La banca è utilizzata da un altro operatore !")
      << "nobody noted: the message stays as it was";
  UNLOCKR(t);
  EXPECT_EQ(LockHolder("sample.tdz", 5), std::nullopt);
}

// A record held by a window of this same program, named by it, is said to
// be open there whoever the operator is (he may work on two desks); the
// name goes with the window, and a record held elsewhere keeps the
// operator's name.
TEST_F(LockNotes, ARecordHeldByAWindowOfThisProgramNamesThatWindow) {
  db::DbServer form;
  ASSERT_TRUE(form.Open(path_));
  ASSERT_TRUE(form.GoTo(5));
  ASSERT_TRUE(LOCKR(form, 1));
  db::DbServer agenda;
  ASSERT_TRUE(agenda.Open(path_));
  {
    LockHolderName name;
    name.Name(form, "Modifica Fattura  Vendite ");
    EXPECT_EQ(InUseMessage("Il documento è utilizzato da un altro operatore:", agenda, 5),
              "Il documento è utilizzato in un'altra finestra di questo programma (\"Modifica Fattura  Vendite\"):");
    EXPECT_EQ(InUseMessage("Il documento non si aggiorna.", agenda, 5),
              "Il documento non si aggiorna.\rÈ aperto in un'altra finestra di questo programma: Modifica Fattura  "
              "Vendite");
    EXPECT_EQ(InUseMessage("Il documento è utilizzato da un altro operatore:", agenda, 4),
              "Il documento è utilizzato da un altro operatore:")
        << "a record the window does not hold";
  }
  EXPECT_EQ(InUseMessage("Il documento è utilizzato da un altro operatore:", agenda, 5),
            "Il documento è utilizzato dall'operatore MARIO:")
      << "the name went with its window";
}

// A list of records locked in one call: added to those held, each noted; a
// record held by another workstation releases every lock of the table.
TEST_F(LockNotes, LockrsAddsTheListedRecordsAllOrNone) {
  db::DbServer t;
  ASSERT_TRUE(t.Open(path_));
  ASSERT_TRUE(t.GoTo(1));
  ASSERT_TRUE(LOCKR(t, 1));
  ASSERT_TRUE(LOCKRS(t, {4, 6}, 1));
  EXPECT_EQ(t.Locks(), (std::set<uint32_t>{1, 4, 6}));
  for (const uint32_t r : {1u, 4u, 6u}) EXPECT_EQ(LockHolder("sample.tdz", r), "MARIO") << r;
  UNLOCKR(t);
  Holder other(path_, {5});
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(LOCKR(t, 1));
  EXPECT_FALSE(LOCKRS(t, {3, 5, 7}, 1));
  EXPECT_TRUE(t.Locks().empty());
  for (const uint32_t r : {1u, 3u}) EXPECT_EQ(LockHolder("sample.tdz", r), std::nullopt) << r;
}

// Many notes at once (a long print's entries) are written and removed in
// one go, each one as a single note is.
TEST_F(LockNotes, ManyNotesAreWrittenAndRemovedTogether) {
  std::set<uint32_t> many;
  for (uint32_t r = 1; r <= 40; ++r) many.insert(r);
  ASSERT_TRUE(UpdateLockNotes("sample.tdz", many, {}));
  for (const uint32_t r : {1u, 33u, 40u}) EXPECT_EQ(NotedHolder("sample.tdz", r), "MARIO") << r;
  EXPECT_EQ(NotedHolder("sample.tdz", 41), std::nullopt);
  ASSERT_TRUE(UpdateLockNotes("sample.tdz", {}, many));
  for (const uint32_t r : {1u, 33u, 40u}) EXPECT_EQ(NotedHolder("sample.tdz", r), std::nullopt) << r;
}

// A share that drops: every write fails from some point on. Giving the
// locks up, and walking a table to lock it, end all the same (each case in a
// child process that an alarm ends if it hangs), and the locks are gone.
TEST_F(LockNotes, FailingWritesNeverHoldTheLocksForever) {
  const std::string& path = path_;
  const auto underFailingWrites = [&](const std::function<bool(db::DbServer&)>& work) {
    return testing_support::RunTogether(1, [&](int) {
      alarm(20);
      db::DbServer t;
      if (!t.Open(path) || !t.GoTo(4) || !LOCKR(t, 1) || !LOCKRR(t, 1, 6)) return 2;
      testing_support::FailWritesFrom(1, EIO);
      return work(t) && t.Locks().empty() ? 0 : 1;
    });
  };
  EXPECT_EQ(underFailingWrites([](db::DbServer& t) {
              UNLOCKR(t);
              return true;
            }),
            std::vector<int>{0})
      << "the notes of the locks given up cannot be removed";
  EXPECT_EQ(underFailingWrites([](db::DbServer& t) {
              // A change that cannot reach the disk stops the walk.
              return t.FieldPut("NAME", db::Value("x")) && !LOCKMR(t, 1);
            }),
            std::vector<int>{0})
      << "a pending change cannot be written while the records are locked";
  Holder after(path, {4, 6});
  EXPECT_TRUE(after.ready()) << "the locks went with the process";
}

// A file lock whose held index changes cannot be written (the disk fills
// as its batch ends): UNLOCKR says so, with a text for the clerk naming the
// file, and gives the lock up all the same. Each append that returned true
// stays, found by its key once the next object has repaired the index.
TEST_F(LockrTest, AFileLockWhoseHeldWritesFailIsToldAndGivenUp) {
  {
    db::DbServer t;
    ASSERT_TRUE(t.Open(path_, false));
    db::dbtest::AddSampleTags(t);
  }
  const std::vector<int> ends = testing_support::RunTogether(1, [&](int) {
    db::DbServer t;
    if (!t.Open(path_) || !t.FLock()) return 2;
    for (int i = 0; i < 50; ++i) {
      if (!t.Append() || !t.FieldPut("CODE", "F" + std::to_string(i)) || !t.Commit()) return 3;
    }
    testing_support::FailWritesFrom(1, ENOSPC);
    const bool released = UNLOCKR(t);
    testing_support::StopFailingWrites();
    if (released || t.Status().ok()) return 4;
    if (UnlockFailureText(t).find("sample.tdz") == std::string::npos) return 5;
    db::DbServer other;
    return other.Open(path_) && other.FLock() ? 0 : 6;
  });
  EXPECT_EQ(ends, std::vector<int>{0});
  db::DbServer t;
  ASSERT_TRUE(t.Open(path_));
  ASSERT_TRUE(t.SetOrder("CODE"));
  for (const char* code : {"F0", "F25", "F49"}) EXPECT_TRUE(t.Seek(db::Value(std::string(code)))) << code;
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();
}

}  // namespace lockr_test
}  // namespace data
