// What a writer that dies leaves behind: nothing it had not committed is
// seen by others or survives it, and what it committed stays whole and
// reachable through every tag.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/db/storage_test_util.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

// A memo change is the writer's own until it commits: another object keeps
// reading the committed text, and a writer that dies first leaves it as it
// was, whether the new text fits the old blocks or not.
TEST(DbServerCrash, UncommittedMemoIsNeitherSeenNorKept) {
  for (const std::string& changed : {std::string("uncommitted text"), std::string(2000, 'B')}) {
    SCOPED_TRACE(changed.size());
    testing_support::TempDir dir;
    const std::string path = MakeSample(dir, false);
    const std::string committed(600, 'A');
    {
      DbServer t;
      ASSERT_TRUE(t.Open(path));
      ASSERT_TRUE(t.GoTo(1));
      ASSERT_TRUE(t.FieldPut("NOTE", committed));
      ASSERT_TRUE(t.Commit());
    }
    DbServer b;
    ASSERT_TRUE(b.Open(path));
    const int result = RunInChild([&] {
      DbServer& a = *new DbServer;
      if (!a.Open(path) || !a.GoTo(1) || !a.RLock() || !a.FieldPut("NOTE", changed)) return 1;
      if (Text(a.FieldGet("NOTE")) != changed) return 2;  // the writer sees its own change
      if (!b.GoTo(1) || Text(b.FieldGet("NOTE")) != committed) return 3;
      return 0;
    });
    EXPECT_EQ(result, 0);
    DbServer after;
    ASSERT_TRUE(after.Open(path));
    ASSERT_TRUE(after.GoTo(1));
    EXPECT_EQ(Text(after.FieldGet("NOTE")), committed);
  }
}

// Committed, the new text is what everyone reads, and the old blocks are no
// longer the record's.
TEST(DbServerCrash, CommittedMemoReplacesTheOldText) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir, false);
  DbServer a, b;
  ASSERT_TRUE(a.Open(path));
  ASSERT_TRUE(b.Open(path));
  ASSERT_TRUE(a.GoTo(2));
  ASSERT_TRUE(a.FieldPut("NOTE", std::string("prima")));
  ASSERT_TRUE(a.Commit());
  ASSERT_TRUE(a.FieldPut("NOTE", std::string("dopo")));
  ASSERT_TRUE(a.FieldPut("NOTE", std::string("dopo ancora")));
  ASSERT_TRUE(b.GoTo(2));
  EXPECT_EQ(Text(b.FieldGet("NOTE")), "prima");
  ASSERT_TRUE(a.Commit());
  ASSERT_TRUE(b.GoTo(2));
  EXPECT_EQ(Text(b.FieldGet("NOTE")), "dopo ancora");
}

// An append whose writer dies before the commit leaves a deleted record:
// never a blank live one that walks and counts would show.
TEST(DbServerCrash, AppendNeverCommittedIsNotALiveRecord) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const int result = RunInChild([&] {
    DbServer& a = *new DbServer;
    if (!a.Open(path) || !a.Append() || !a.FieldPut("CODE", std::string("NEW"))) return 1;
    return a.Deleted() ? 2 : 0;  // the writer's own view: a live record
  });
  EXPECT_EQ(result, 0);
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  const uint32_t rows = static_cast<uint32_t>(SampleRows().size());
  EXPECT_EQ(t.LastRec(), rows + 1);
  EXPECT_EQ(t.CountLive(), rows);
  ASSERT_TRUE(t.GoTo(rows + 1));
  EXPECT_TRUE(t.Deleted());
  EXPECT_EQ(Walk(t).size(), rows);
  ASSERT_TRUE(t.SetOrder("CODE"));
  EXPECT_EQ(Walk(t).size(), rows);
}

// Under another object's file lock an append is refused before it writes
// anything.
TEST(DbServerCrash, AppendUnderAnothersFileLockWritesNothing) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  DbServer a, b;
  ASSERT_TRUE(a.Open(path));
  ASSERT_TRUE(b.Open(path));
  ASSERT_TRUE(a.FLock());
  EXPECT_FALSE(b.Append());
  EXPECT_TRUE(b.Status().IsLocked()) << b.Status().ToString();
  EXPECT_EQ(b.LastRec(), SampleRows().size());
}

// A writer that dies while its index changes are held in memory (under its
// file lock) leaves the index marked: the next open says it is stale, the
// marked files still read in the other programs, and the first write repairs
// the index, which then finds every committed record.
TEST(DbServerCrash, WriterDeadInABatchLeavesAStaleIndex) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const int result = RunInChild([&] {
    DbServer& a = *new DbServer;
    if (!a.Open(path) || !a.FLock()) return 1;
    for (int i = 0; i < 50; ++i) {
      if (!a.Append() || !a.FieldPut("CODE", "K" + std::to_string(i)) || !a.Commit()) return 2;
    }
    // Another object meanwhile reads the index as it was and may not write it.
    DbServer& b = *new DbServer;
    if (!b.Open(path) || !b.Status().ok() || !b.SetOrder("CODE")) return 3;
    b.SetConcurrency(DbServer::Concurrency::kNone);
    if (Walk(b).size() != SampleRows().size()) return 4;
    if (!b.GoTo(1) || !b.FieldPut("QTY", 1.0) || b.Commit() || !b.Status().IsLocked()) return 5;
    return 0;
  });
  ASSERT_EQ(result, 0);
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  EXPECT_TRUE(t.Status().IsStaleIndex()) << t.Status().ToString();
  EXPECT_TRUE(t.IndexStale());
  // The mark sits where the other readers do not look.
  const std::string cdx = dir.file("sample.cdx");
  const auto dump = storage_test::RunCommand("/usr/bin/index_dump --type=char '" + cdx + "' CODE 2>&1");
  if (::access("/usr/bin/index_dump", X_OK) == 0) {
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("AB "), std::string::npos) << dump.output;
  }
  const auto read = storage_test::RunPython(dir, storage_test::kDbfreadDump, path);
  EXPECT_EQ(read.exitCode, 0) << read.output;

  ASSERT_TRUE(t.GoTo(1));
  ASSERT_TRUE(t.FieldPut("QTY", 3.0));
  EXPECT_TRUE(t.Commit()) << t.Status().ToString();
  EXPECT_FALSE(t.IndexStale());
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();
  ASSERT_TRUE(t.SetOrder("CODE"));
  EXPECT_TRUE(t.Seek(std::string("K49")));
  EXPECT_EQ(Walk(t).size(), SampleRows().size() + 50);
}

// ---- a writer killed at random moments, many times in a row ----

// What the writer reports about one record, before its commit (intent) and
// after it (done).
struct Report {
  uint8_t done = 0;
  uint32_t recno = 0;
  char code[8] = {};
  char name[16] = {};
  double qty = 0;
  uint32_t memoSeed = 0;
};

std::string MemoText(uint32_t seed) {
  std::string text(seed % 300, ' ');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (seed + i * 7) % 26);
  return text;
}

constexpr uint32_t kSameMemo = 0xFFFFFFFFu;

struct Committed {
  std::string code, name;
  double qty = 0;
  uint32_t memoSeed = 0;
};

// The record's state after the reported commit; a memo not changed is the
// one it had.
Committed FromReport(const Report& r, const std::map<uint32_t, Committed>& model) {
  const auto it = model.find(r.recno);
  const uint32_t memo = r.memoSeed != kSameMemo ? r.memoSeed : it != model.end() ? it->second.memoSeed : 0;
  return {r.code, r.name, r.qty, memo};
}

std::string Describe(const Report& r) {
  return std::string(r.done ? "done " : "intent ") + std::to_string(r.recno) + " CODE=" + r.code + " NAME=" + r.name +
         " QTY=" + std::to_string(r.qty) + " memo=" + (r.memoSeed == kSameMemo ? "same" : std::to_string(r.memoSeed));
}

// A record as it lies in the file, for a failure's message: its bytes (the
// deletion flag first), its offset and the pages of the file it spans.
std::string RawRecord(const std::string& path, uint32_t recno) {
  const std::string file = testing_support::ReadFileBytes(path);
  const RecordPlace at = PlaceOf(path, recno);
  if (at.length == 0 || at.offset + at.length > file.size()) return "<past the end>";
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return "record " + std::to_string(recno) + " at " + std::to_string(at.offset) + ", pages " +
         std::to_string(at.offset / page) + ".." + std::to_string((at.offset + at.length - 1) / page) + ": [" +
         file.substr(at.offset, at.length) + "]";
}

// Appends, key changes and memo changes, one commit each, reporting every
// record before and after its commit, until killed.
[[noreturn]] void Writer(const std::string& path, int fd, unsigned seed) {
  std::mt19937 rng(seed);
  DbServer t;
  if (!t.Open(path)) ::_exit(1);
  for (uint32_t i = 0;; ++i) {
    const uint32_t count = t.LastRec();
    const unsigned op = rng() % 4;
    if (op < 2 || count == 0) {
      if (!t.Append()) ::_exit(2);
    } else {
      if (!t.GoTo(1 + rng() % count)) ::_exit(3);
      if (t.Deleted()) continue;
    }
    Report r;
    r.recno = t.RecNo();
    const std::string code = "C" + std::to_string(rng() % 50000);
    const std::string name = op == 3 ? rt::RTrim(Text(t.FieldGet("NAME"))) : "N" + std::to_string(rng() % 900);
    std::snprintf(r.code, sizeof r.code, "%s", op == 3 ? rt::RTrim(Text(t.FieldGet("CODE"))).c_str() : code.c_str());
    std::snprintf(r.name, sizeof r.name, "%s", name.c_str());
    r.qty = op == 3 ? Number(t.FieldGet("QTY")) : static_cast<double>(rng() % 100000) / 100;
    // A key change keeps the memo.
    r.memoSeed = op == 2 ? kSameMemo : static_cast<uint32_t>(rng() % 100000);
    if (!t.FieldPut("CODE", std::string(r.code)) || !t.FieldPut("NAME", std::string(r.name)) ||
        !t.FieldPut("QTY", r.qty) || (op != 2 && !t.FieldPut("NOTE", MemoText(r.memoSeed)))) {
      ::_exit(4);
    }
    if (::write(fd, &r, sizeof r) != sizeof r) ::_exit(5);
    if (!t.Commit()) ::_exit(6);
    t.Unlock();
    r.done = 1;
    if (::write(fd, &r, sizeof r) != sizeof r) ::_exit(7);
  }
}

TEST(DbServerCrash, WriterKilledAtRandomLosesNoCommittedRecord) {
  testing_support::TempDir dir;
  const std::string path = dir.file("kills.tdz");
  ASSERT_TRUE(DbServer::Create(path, SampleFields()).ok());
  {
    DbServer t;
    ASSERT_TRUE(t.Open(path, false));
    AddSampleTags(t);
  }
  std::map<uint32_t, Committed> model;
  std::mt19937 rng(2026);
  constexpr int kRounds = 40;
  int stale = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Writer(path, fds[1], static_cast<unsigned>(round) * 977u + 1u);
    }
    ::close(fds[1]);
    std::optional<Report> inFlight;
    Report r;
    std::vector<Report> last;  // the writer's last reports, for a failure's message
    const auto take = [&] {
      last.push_back(r);
      if (last.size() > 4) last.erase(last.begin());
      if (r.done) {
        model[r.recno] = FromReport(r, model);
        inFlight.reset();
      } else {
        inFlight = r;
      }
    };
    // The kill falls at a random moment after a few commits of the writer,
    // not after a fixed time: on a loaded machine a fixed delay may kill it
    // before it has written anything, and the rounds would test nothing.
    const unsigned commitsFirst = 1 + rng() % 3;
    for (unsigned done = 0; done < commitsFirst && ::read(fds[0], &r, sizeof r) == sizeof r;) {
      take();
      if (r.done) ++done;
    }
    ::usleep(rng() % 30000);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    while (::read(fds[0], &r, sizeof r) == sizeof r) take();
    ::close(fds[0]);

    std::string reports;
    for (const Report& l : last) reports += "\n  " + Describe(l);
    SCOPED_TRACE("the writer's last reports:" + reports);
    DbServer t;
    ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
    // What the table services do at open: a stale index is rebuilt first.
    if (t.IndexStale()) {
      ++stale;
      ASSERT_TRUE(t.Reindex()) << t.Status().ToString();
    }
    // The record whose commit was cut short holds its old state or its new one.
    if (inFlight) {
      ASSERT_TRUE(t.GoTo(inFlight->recno));
      const Committed next = FromReport(*inFlight, model);
      const bool isNew = rt::RTrim(Text(t.FieldGet("CODE"))) == next.code &&
                         Number(t.FieldGet("QTY")) == next.qty &&
                         Text(t.FieldGet("NOTE")) == MemoText(next.memoSeed) && !t.Deleted();
      if (isNew) {
        model[inFlight->recno] = next;
      } else if (!model.contains(inFlight->recno)) {
        EXPECT_TRUE(t.Deleted()) << "an append never committed is not a live record: "
                                 << RawRecord(path, inFlight->recno);
      }
    }
    for (const auto& [recno, want] : model) {
      ASSERT_TRUE(t.GoTo(recno));
      ASSERT_FALSE(t.Deleted()) << RawRecord(path, recno);
      ASSERT_EQ(rt::RTrim(Text(t.FieldGet("CODE"))), want.code) << RawRecord(path, recno);
      ASSERT_EQ(rt::RTrim(Text(t.FieldGet("NAME"))), want.name) << RawRecord(path, recno);
      ASSERT_EQ(Number(t.FieldGet("QTY")), want.qty) << RawRecord(path, recno);
      ASSERT_EQ(Text(t.FieldGet("NOTE")), MemoText(want.memoSeed)) << RawRecord(path, recno);
    }
    if (t.CountLive() != model.size()) {
      std::string strangers;
      for (uint32_t n = 1; n <= t.LastRec(); ++n) {
        if (t.GoTo(n) && !t.Deleted() && !model.contains(n)) strangers += "\n  " + RawRecord(path, n);
      }
      ADD_FAILURE() << t.CountLive() << " live records, " << model.size() << " committed; not committed:" << strangers;
    }
    // Every committed record is found by every tag, and every walk ends
    // having seen each live record once.
    struct Probe {
      const char* tag;
      std::function<Value(const Committed&)> key;
      std::function<bool(const DbServer&, const Committed&)> same;  // the record has that key
    };
    const auto sameCode = [](const DbServer& c, const Committed& w) { return rt::RTrim(Text(c.FieldGet("CODE"))) == w.code; };
    const Probe probes[] = {
        {"NAME", [](const Committed& c) { return Value(rt::PadR(rt::Upper(c.name), 12)); },
         [](const DbServer& c, const Committed& w) { return rt::RTrim(Text(c.FieldGet("NAME"))) == w.name; }},
        {"QTY", [](const Committed& c) { return Value(c.qty); },
         [](const DbServer& c, const Committed& w) { return Number(c.FieldGet("QTY")) == w.qty; }},
        {"CODE", [](const Committed& c) { return Value(rt::PadR(c.code, 6)); }, sameCode},
        {"DCODE", [](const Committed& c) { return Value(rt::PadR(c.code, 6)); }, sameCode},
    };
    for (const Probe& p : probes) {
      SCOPED_TRACE(p.tag);
      ASSERT_TRUE(t.SetOrder(p.tag));
      for (const auto& [recno, want] : model) {
        bool found = false;
        // Records with the same key follow each other: look through them.
        t.Seek(p.key(want));
        for (int n = 0; !found && !t.Eof() && p.same(t, want) && n < 1000; ++n) {
          found = t.RecNo() == recno;
          if (!found) t.Skip(1);
        }
        ASSERT_TRUE(found) << "record " << recno << " missing from tag " << p.tag;
      }
      std::vector<uint32_t> walked;
      for (t.GoTop(); !t.Eof() && walked.size() <= model.size() + 10; t.Skip(1)) walked.push_back(t.RecNo());
      std::sort(walked.begin(), walked.end());
      EXPECT_EQ(walked.size(), model.size());
      EXPECT_TRUE(std::adjacent_find(walked.begin(), walked.end()) == walked.end());
    }
  }
  EXPECT_GT(model.size(), 50u);
  std::printf("kills: %d, stale indexes rebuilt: %d, committed records: %zu\n", kRounds, stale, model.size());
}

}  // namespace
}  // namespace db::dbtest
