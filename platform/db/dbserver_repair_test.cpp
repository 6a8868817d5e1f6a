// A writer that dies with the index half updated stops nobody: the next
// writer repairs the index in place, the others wait for it and go on, and
// nobody closes the table.
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_io.h"
#include "platform/db/cdx_page.h"
#include "platform/db/cdx_tree.h"
#include "platform/db/file_lock.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest::repair_test {
namespace {

// A writer that dies while its index changes are held under its file lock:
// the index is left marked, half updated.
void DieInABatch(const std::string& path, int appends) {
  const int result = RunInChild([&] {
    DbServer& a = *new DbServer;
    if (!a.Open(path) || !a.FLock()) return 1;
    for (int i = 0; i < appends; ++i) {
      if (!a.Append() || !a.FieldPut("CODE", "K" + std::to_string(i)) || !a.Commit()) return 2;
    }
    return 0;
  });
  ASSERT_EQ(result, 0);
}

// The "being updated" mark of a writer that died, put into the index header
// by hand (while others hold record locks, which a dying batch could not).
void LeaveMark(const std::string& cdxPath) {
  const int fd = ::open(cdxPath.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "ZUPD", 4, 16), 4);
  ::close(fd);
}

std::vector<uint32_t> Sorted(std::vector<uint32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The record numbers from GoTop to EOF, however many (bounded all the same).
std::vector<uint32_t> WalkAll(DbServer& t) {
  std::vector<uint32_t> out;
  const uint32_t bound = 2 * t.LastRec() + 10;
  for (t.GoTop(); !t.Eof() && out.size() < bound; t.Skip(1)) out.push_back(t.RecNo());
  return out;
}

// Objects open before the death write and walk on: the first write repairs
// the index (no exclusive open, no reopen), the others' next steps read it.
TEST(DbServerRepair, NextWriterRepairsWhileEveryoneKeepsTheTableOpen) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  DbServer writer, other, reader;
  ASSERT_TRUE(writer.Open(path));
  ASSERT_TRUE(other.Open(path));
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.SetOrder("DCODE"));
  ASSERT_EQ(Walk(reader).size(), SampleRows().size());
  DieInABatch(path, 50);

  ASSERT_TRUE(writer.GoTo(1));
  ASSERT_TRUE(writer.FieldPut("CODE", std::string("ZZ")));
  ASSERT_TRUE(writer.Commit()) << writer.Status().ToString();
  writer.Unlock();
  EXPECT_FALSE(writer.IndexStale());
  EXPECT_TRUE(writer.CheckIndexes().ok()) << writer.CheckIndexes().ToString();
  // The other writer goes on as if nothing had happened.
  ASSERT_TRUE(other.GoTo(2));
  ASSERT_TRUE(other.FieldPut("CODE", std::string("YY")));
  ASSERT_TRUE(other.Commit()) << other.Status().ToString();
  other.Unlock();
  // The reader's next walk meets every record, the dead writer's too, once.
  const std::vector<uint32_t> walked = Walk(reader);
  ASSERT_EQ(walked.size(), SampleRows().size() + 50);
  std::vector<uint32_t> all(SampleRows().size() + 50);
  for (uint32_t i = 0; i < all.size(); ++i) all[i] = i + 1;
  EXPECT_EQ(Sorted(walked), all);
  ASSERT_TRUE(reader.GoTop());
  EXPECT_EQ(rt::RTrim(Text(reader.FieldGet("CODE"))), "ZZ");
  ASSERT_TRUE(reader.SetOrder("CODE"));
  EXPECT_TRUE(reader.Seek(std::string("K49")));
  DbServer fresh;
  ASSERT_TRUE(fresh.Open(path));
  EXPECT_TRUE(fresh.Status().ok()) << fresh.Status().ToString();
}

// The blank deleted record of an append never committed: the index check
// does not count it as missing, and neither a repair nor a later commit makes
// any record appear twice or go missing from a tag.
TEST(DbServerRepair, AppendsNeverCommittedStayOutOfTheTags) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const uint32_t rows = static_cast<uint32_t>(SampleRows().size());
  ASSERT_EQ(RunInChild([&] {
              DbServer& a = *new DbServer;
              return a.Open(path) && a.Append() && a.FieldPut("CODE", std::string("LOST")) ? 0 : 1;
            }),
            0);
  DbServer t;
  ASSERT_TRUE(t.Open(path));
  ASSERT_EQ(t.LastRec(), rows + 1);
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();

  // A committed blank record, deleted: to be brought back after the repair.
  ASSERT_TRUE(t.Append());
  ASSERT_TRUE(t.Commit());
  const uint32_t blank = t.RecNo();
  ASSERT_TRUE(t.Delete());
  t.Unlock();
  // An append of another object, pending while the index is repaired.
  DbServer pending;
  ASSERT_TRUE(pending.Open(path));
  ASSERT_TRUE(pending.Append());
  ASSERT_TRUE(pending.FieldPut("CODE", std::string("LATE")));
  const uint32_t late = pending.RecNo();
  LeaveMark(dir.file("sample.cdx"));
  ASSERT_TRUE(t.GoTo(1));
  ASSERT_TRUE(t.FieldPut("QTY", 42.0));
  ASSERT_TRUE(t.Commit()) << t.Status().ToString();  // repairs first
  t.Unlock();
  ASSERT_TRUE(pending.Commit()) << pending.Status().ToString();
  pending.Unlock();
  ASSERT_TRUE(t.GoTo(blank));
  ASSERT_TRUE(t.Recall());
  t.Unlock();

  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();
  for (const char* tag : {"CODE", "DCODE", "NAME"}) {
    SCOPED_TRACE(tag);
    ASSERT_TRUE(t.SetOrder(tag));
    const std::vector<uint32_t> walked = Sorted(Walk(t));
    EXPECT_EQ(walked.size(), rows + 2u);
    EXPECT_EQ(std::adjacent_find(walked.begin(), walked.end()), walked.end()) << "a record came twice";
    EXPECT_TRUE(std::binary_search(walked.begin(), walked.end(), late));
    EXPECT_TRUE(std::binary_search(walked.begin(), walked.end(), blank));
    EXPECT_FALSE(std::binary_search(walked.begin(), walked.end(), rows + 1));
  }
  ASSERT_TRUE(t.SetOrder("CODE"));
  EXPECT_TRUE(t.Seek(std::string("LATE")));
  EXPECT_EQ(t.RecNo(), late);
}

// An append made alone with the file (under the file lock, or on a table
// open exclusively) reaches the file only at its commit; when that commit
// finds the index stale, the repair reads the records on disk and the
// commit then writes and indexes the new record: nothing is lost and the
// object goes on.
TEST(DbServerRepair, AppendAloneWithTheFileSurvivesTheRepairItsCommitMakes) {
  for (const bool exclusive : {false, true}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "file lock");
    testing_support::TempDir dir;
    const std::string path = MakeSample(dir);
    const uint32_t rows = static_cast<uint32_t>(SampleRows().size());
    LeaveMark(dir.file("sample.cdx"));
    {
      DbServer t;
      ASSERT_TRUE(t.Open(path, !exclusive));
      ASSERT_TRUE(t.Status().IsStaleIndex()) << t.Status().ToString();
      if (!exclusive) {
        ASSERT_TRUE(t.FLock());
      }
      ASSERT_TRUE(t.Append());
      ASSERT_TRUE(t.FieldPut("CODE", std::string("NEW1")));
      ASSERT_TRUE(t.Commit()) << t.Status().ToString();
      ASSERT_TRUE(t.Append()) << t.Status().ToString();
      ASSERT_TRUE(t.FieldPut("CODE", std::string("NEW2")));
      ASSERT_TRUE(t.Commit()) << t.Status().ToString();
      ASSERT_TRUE(t.GoTop()) << t.Status().ToString();
      t.Unlock();
    }
    DbServer check;
    ASSERT_TRUE(check.Open(path));
    EXPECT_TRUE(check.Status().ok()) << check.Status().ToString();
    EXPECT_EQ(check.LastRec(), rows + 2);
    EXPECT_TRUE(check.CheckIndexes().ok()) << check.CheckIndexes().ToString();
    ASSERT_TRUE(check.SetOrder("CODE"));
    EXPECT_TRUE(check.Seek(std::string("NEW1")));
    EXPECT_EQ(check.RecNo(), rows + 1);
    EXPECT_TRUE(check.Seek(std::string("NEW2")));
    EXPECT_EQ(check.RecNo(), rows + 2);
  }
}

// Readers that hold the table open when a writer dies, and readers open
// read-only, walk every tag without an error before anyone writes: the
// first movement that finds the index stale repairs it, and every record
// the dead writer committed is found.
TEST(DbServerRepair, ReadersMendWhatADeadWriterLeftBeforeAnyWrite) {
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "torn page" : "held pages lost");
    testing_support::TempDir dir;
    const std::string path = MakeSample(dir);
    const std::string cdx = dir.file("sample.cdx");
    DbServer reader, readOnly;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_TRUE(readOnly.Open(path, true, true));
    ASSERT_TRUE(reader.SetOrder("CODE"));
    ASSERT_TRUE(readOnly.SetOrder("NAME"));
    // Records committed under a file lock whose index pages never reached
    // the file.
    DieInABatch(path, 50);
    if (torn) {
      // A page of the tree written half: the dead writer's mark says so.
      const int fd = ::open(cdx.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      const std::string junk(200, '\x7f');
      struct stat st {};
      ASSERT_EQ(::fstat(fd, &st), 0);
      for (off_t page = 2048; page + 512 <= st.st_size; page += 512) {
        ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), page + 100), static_cast<ssize_t>(junk.size()));
      }
      ::close(fd);
    }
    for (DbServer* t : {&reader, &readOnly}) {
      const std::vector<uint32_t> walked = Sorted(Walk(*t));
      EXPECT_TRUE(t->Status().ok()) << t->Status().ToString();
      EXPECT_EQ(walked.size(), SampleRows().size() + 50);
      EXPECT_FALSE(t->IndexStale());
      EXPECT_FALSE(t->IndexDamaged());
    }
    EXPECT_TRUE(reader.Seek(std::string("K49")));
    EXPECT_TRUE(reader.CheckIndexes().ok()) << reader.CheckIndexes().ToString();
  }
}

// Runs `walk` in a child that may read the table's folder and not write it
// (as a user other than root when the tests run as root).
template <typename Fn>
int WithoutWriteRights(const std::string& folder, Fn walk) {
  const bool root = ::geteuid() == 0;
  if (!root && ::chmod(folder.c_str(), 0555) != 0) return -2;
  const int result = RunInChild([&] {
    if (root) {
      if (::chmod(folder.c_str(), 0755) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 100;
    }
    // The files themselves are not writable either.
    if (::access((folder + "/sample.cdx").c_str(), W_OK) == 0) return 101;
    return walk();
  });
  if (!root) ::chmod(folder.c_str(), 0755);
  return result;
}

// A reader on a workstation without write rights to the data folder meets
// the index a dead writer left: it cannot mend it, and says so (an error
// naming the stale index) rather than walk it; it never reports a short
// walk as whole, and record order still reads every record. Once a
// workstation that may write has repaired it, its walks are whole.
TEST(DbServerRepair, AReaderThatCannotWriteNeverTakesAStaleIndexForAWholeOne) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const std::string folder = path.substr(0, path.rfind('/'));
  DieInABatch(path, 50);
  const auto walks = [&](bool staleAllowed) {
    DbServer t;
    if (!t.Open(path, true, true)) return 1;
    if (Walk(t).size() != SampleRows().size() + 50) return 2;  // record order
    for (const char* tag : {"NAME", "QTY", "CODE", "DCODE", "CAUS"}) {
      if (!t.SetOrder(tag)) return 3;
      const size_t walked = WalkAll(t).size();
      if (t.Status().ok() && walked != SampleRows().size() + 50) return 4;  // short, and said whole
      if (!t.Status().ok() && !(staleAllowed && t.Status().IsStaleIndex())) return 5;
      if (!t.Status().ok() && t.Status().message().find("may write") == std::string::npos) return 6;
      if (std::string(tag) == "CODE" && t.Seek(std::string("K49")) != !staleAllowed) return 7;
    }
    return 0;
  };
  EXPECT_EQ(WithoutWriteRights(folder, [&] { return walks(true); }), 0);
  {
    DbServer writer;
    ASSERT_TRUE(writer.Open(path));
    ASSERT_TRUE(writer.GoTop());
    EXPECT_TRUE(writer.CheckIndexes().ok()) << writer.CheckIndexes().ToString();
  }
  EXPECT_EQ(WithoutWriteRights(folder, [&] { return walks(false); }), 0);
}

// Writes bytes of record `recno` straight into the table file (from byte
// `at` of the record), as a write cut short by a power cut leaves them.
void WriteRecordBytes(const std::string& path, uint32_t recno, size_t at, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  uint8_t header[12];
  ASSERT_EQ(::pread(fd, header, sizeof header, 0), 12);
  const off_t headerLen = header[8] | (header[9] << 8);
  const off_t recordLen = header[10] | (header[11] << 8);
  const off_t off = headerLen + static_cast<off_t>(recno - 1) * recordLen + static_cast<off_t>(at);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

size_t RecordLength(const std::string& path) {
  DbServer t;
  EXPECT_TRUE(t.Open(path, true, true));
  size_t length = 1;
  for (const FieldSpec& f : t.Fields()) length += static_cast<size_t>(f.len);
  return length;
}

// What a power cut can leave of a record write that only its first byte
// reached: the commit of an append leaves a live blank record, and a
// deletion flag may end up against the keys of a tag that depends on it.
// The index check names both; the repair (from the dead writer's journal,
// or a rebuild) keeps the blank record out of every tag and follows the
// flag.
TEST(DbServerRepair, TornRecordWritesAreToldAndKeptOutOfTheTags) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  {
    DbServer t;
    ASSERT_TRUE(t.Open(path, false));
    ASSERT_TRUE(t.CreateOrder({"LIVE", "CODE", "!Deleted()", false, "", {}, 10})) << t.Status().ToString();
  }
  const std::string blank(RecordLength(path) - 1, ' ');
  // A commit of appends whose writer died: one of its records written blank.
  DieInABatch(path, 3);
  WriteRecordBytes(path, 10, 1, blank);
  WriteRecordBytes(path, 10, 0, " ");
  DbServer reader;
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.SetOrder("CODE"));
  std::vector<uint32_t> walked = Walk(reader);
  EXPECT_TRUE(reader.Status().ok()) << reader.Status().ToString();
  EXPECT_EQ(std::count(walked.begin(), walked.end(), 10u), 0);
  EXPECT_TRUE(reader.Seek(std::string("K2")));
  EXPECT_FALSE(reader.Seek(std::string("K1")));
  EXPECT_TRUE(reader.CheckIndexes().ok()) << reader.CheckIndexes().ToString();

  // A committed record written blank behind the index's back: its keys
  // say otherwise, and the rebuild leaves it out.
  WriteRecordBytes(path, 9, 1, blank);
  const db::Status blankFound = reader.CheckIndexes();
  EXPECT_TRUE(blankFound.IsCorrupt());
  EXPECT_NE(blankFound.ToString().find("record 9 was written blank"), std::string::npos) << blankFound.ToString();
  ASSERT_TRUE(reader.Reindex());
  EXPECT_TRUE(reader.CheckIndexes().ok()) << reader.CheckIndexes().ToString();
  EXPECT_EQ(Sorted(Walk(reader)), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 11}));
  ASSERT_TRUE(reader.GoTo(9));
  EXPECT_FALSE(reader.Deleted());

  // A deletion flag set against a tag that keeps deleted records out.
  WriteRecordBytes(path, 3, 0, "*");
  ASSERT_TRUE(reader.SetOrder("LIVE"));
  EXPECT_TRUE(reader.CheckIndexes().IsCorrupt());
  LeaveMark(dir.file("sample.cdx"));
  walked = Sorted(Walk(reader));
  EXPECT_TRUE(reader.Status().ok()) << reader.Status().ToString();
  EXPECT_EQ(walked, (std::vector<uint32_t>{1, 2, 4, 5, 6, 7, 8, 11}));
  EXPECT_TRUE(reader.CheckIndexes().ok()) << reader.CheckIndexes().ToString();
  // A blank record committed on purpose keeps its blank keys: nothing to say.
  ASSERT_TRUE(reader.Append() && reader.Commit()) << reader.Status().ToString();
  EXPECT_TRUE(reader.CheckIndexes().ok()) << reader.CheckIndexes().ToString();
}

uint64_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// A repair writes the tags over the pages of those it replaces, so repairs
// one after the other leave the index file no bigger than twice a fresh one;
// a tag created again in its place does the same, and the reindex of a table
// open exclusively leaves a fresh file.
TEST(DbServerRepair, RepairsAndRebuildsKeepTheIndexFileBounded) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const std::string cdx = dir.file("sample.cdx");
  {
    DbServer t;
    ASSERT_TRUE(t.Open(path, false));
    ASSERT_TRUE(t.FLock());
    for (int i = 0; i < 3000; ++i) {
      ASSERT_TRUE(t.Append());
      ASSERT_TRUE(t.FieldPut("CODE", "C" + std::to_string(i * 7 % 3000)));
      ASSERT_TRUE(t.FieldPut("NAME", "N" + std::to_string(i % 97)));
      ASSERT_TRUE(t.FieldPut("QTY", static_cast<double>(i)));
    }
    ASSERT_TRUE(t.Commit());
    ASSERT_TRUE(t.Reindex());
  }
  const uint64_t fresh = SizeOf(cdx);
  DbServer writer;
  ASSERT_TRUE(writer.Open(path));
  for (int round = 0; round < 20; ++round) {
    LeaveMark(cdx);
    ASSERT_TRUE(writer.GoTo(1 + static_cast<uint32_t>(round)));
    ASSERT_TRUE(writer.FieldPut("CODE", "R" + std::to_string(round)));
    ASSERT_TRUE(writer.Commit()) << writer.Status().ToString();
    writer.Unlock();
    ASSERT_FALSE(writer.IndexStale());
  }
  EXPECT_LT(SizeOf(cdx), 2 * fresh) << "fresh " << fresh;
  EXPECT_TRUE(writer.CheckIndexes().ok()) << writer.CheckIndexes().ToString();
  // A tag created again where it stands, shared, round after round.
  const uint64_t before = SizeOf(cdx);
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(writer.CreateOrder({"NAME", "Upper(NAME)", "", false, "", {}, 10})) << writer.Status().ToString();
  }
  EXPECT_LE(SizeOf(cdx), before);
  EXPECT_TRUE(writer.CheckIndexes().ok()) << writer.CheckIndexes().ToString();
  writer.Close();
  DbServer alone;
  ASSERT_TRUE(alone.Open(path, false));
  ASSERT_TRUE(alone.Reindex());
  const uint64_t reindexed = SizeOf(cdx);
  EXPECT_LE(reindexed, fresh + 4 * 512);
  // Alone with a file grown by pages nobody uses, every tag created again
  // where it stands (as the maintenance does): as small as a fresh file.
  ASSERT_EQ(::truncate(cdx.c_str(), static_cast<off_t>(reindexed + 300 * 512)), 0);
  alone.Close();
  ASSERT_TRUE(alone.Open(path, false));
  AddSampleTags(alone);
  EXPECT_LE(SizeOf(cdx), reindexed);
  EXPECT_TRUE(alone.CheckIndexes().ok()) << alone.CheckIndexes().ToString();
}

// Junk over one page of a tag's tree (not its root): the tree can no longer
// be walked whole.
void DamageTree(const std::string& cdxPath, const std::string& tag) {
  const int fd = ::open(cdxPath.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::vector<uint32_t> pages;
  {
    cdx::PageIo io(fd);
    uint8_t head[cdx::kHeaderSize];
    cdx::Header dir;
    ASSERT_TRUE(io.Read(0, head, sizeof head).ok());
    ASSERT_TRUE(cdx::DecodeHeader(head, &dir).ok());
    std::vector<cdx::Item> tags;
    ASSERT_TRUE(cdx::Tree(&io, 0, cdx::KeyFormat{dir.keyLen, ' ', true})
                    .Collect([](const cdx::Item&) { return true; }, SIZE_MAX, &tags)
                    .ok());
    const auto it = std::find_if(tags.begin(), tags.end(),
                                 [&](const cdx::Item& i) { return rt::RTrim(i.key) == tag; });
    ASSERT_NE(it, tags.end());
    cdx::Header h;
    ASSERT_TRUE(io.Read(it->recno, head, sizeof head).ok());
    ASSERT_TRUE(cdx::DecodeHeader(head, &h).ok());
    ASSERT_TRUE(cdx::Tree(&io, it->recno, cdx::KeyFormat{h.keyLen, ' ', true}).Pages(&pages).ok());
    std::erase(pages, h.root);
  }
  ASSERT_FALSE(pages.empty());
  const std::string junk(cdx::kPageSize, '\x7f');
  ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), pages.back()), static_cast<ssize_t>(junk.size()));
  ::close(fd);
}

// A table small enough to be rebuilt a tag at a time, with its last tag
// damaged before every rebuild: the pages of the trees being rebuilt are
// used again all the same, and the index stays under twice a fresh one.
TEST(DbServerRepair, RebuildsOverADamagedTagUseThePagesAgain) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const std::string cdx = dir.file("sample.cdx");
  {
    DbServer t;
    ASSERT_TRUE(t.Open(path, false));
    ASSERT_TRUE(t.CreateOrder({"NAMEC", "Upper(NAME)+CAUSALE", "", false, "", {}, 10}));
    ASSERT_TRUE(t.CreateOrder({"QCODE", "Str(QTY,8,2)+CODE", "", true, "", {}, 10}));
    for (int i = 0; i < 20000; ++i) {
      ASSERT_TRUE(t.Append() && t.FieldPut("CODE", "C" + std::to_string(i * 7 % 20000)) &&
                  t.FieldPut("NAME", "N" + std::to_string(i % 97)) && t.FieldPut("QTY", static_cast<double>(i)));
    }
    ASSERT_TRUE(t.Commit());
  }
  DbServer shared;
  ASSERT_TRUE(shared.Open(path));
  ASSERT_EQ(shared.OrderCount(), 7);
  for (int round = 0; round < 10; ++round) {
    ASSERT_NO_FATAL_FAILURE(DamageTree(cdx, "QCODE"));
    ASSERT_TRUE(shared.Reindex()) << shared.Status().ToString();
  }
  EXPECT_TRUE(shared.CheckIndexes().ok()) << shared.CheckIndexes().ToString();
  shared.Close();
  const uint64_t grown = SizeOf(cdx);
  DbServer alone;
  ASSERT_TRUE(alone.Open(path, false));
  ASSERT_TRUE(alone.Reindex());
  alone.Close();
  const uint64_t fresh = SizeOf(cdx);
  EXPECT_LT(grown, 2 * fresh) << "fresh " << fresh;
  std::printf("after ten rebuilds: %llu bytes, fresh %llu\n", static_cast<unsigned long long>(grown),
              static_cast<unsigned long long>(fresh));
}

// ---- soak: four processes write and walk while a fifth is killed ----

// What a writer reports about one record, before its commit (done = 0) and
// after it (done = 1); recno 0 closes a worker's log with its longest wait.
struct Report {
  uint8_t done = 0;
  uint32_t recno = 0;
  char code[8] = {};
  char name[16] = {};
  double qty = 0;
};

struct Committed {
  std::string code, name;
  double qty = 0;
};

const char* const kTags[] = {"NAME", "QTY", "CODE", "DCODE", "CAUS"};

bool Log(int fd, const Report& r) { return ::write(fd, &r, sizeof r) == sizeof r; }

[[noreturn]] void Fail(int code, const DbServer& t, const char* what) {
  std::fprintf(stderr, "writer failed at %s: %s\n", what, t.Status().ToString().c_str());
  ::_exit(code);
}

// Appends records and changes the keys of its own records, each write
// logged, until `stop` exists (a worker, which walks the tags too) or it is
// killed. A worker exits at its first failed write.
void Writer(const std::string& path, const std::string& stop, int fd, unsigned seed, bool worker) {
  std::mt19937 rng(seed);
  DbServer t;
  if (!t.Open(path)) Fail(20, t, "open");
  std::vector<uint32_t> mine;
  double longest = 0;
  for (int i = 0; i < 20000 && (!worker || ::access(stop.c_str(), F_OK) != 0); ++i) {
    const unsigned op = rng() % 5;
    if (op == 4 && worker) {
      const bool up = rng() % 2 != 0;
      if (!t.SetOrder(kTags[rng() % 5])) continue;  // damaged here until the repair: a walk, no write
      int steps = 0;
      for (up ? t.GoBottom() : t.GoTop(); !t.Eof() && !t.Bof() && steps < 40; t.Skip(up ? -1 : 1)) ++steps;
      t.SetOrder(0);
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    Report r;
    if (op < 2 || mine.empty()) {
      if (!t.Append()) Fail(21, t, "append");
      mine.push_back(t.RecNo());
    } else if (!t.GoTo(mine[rng() % mine.size()])) {
      Fail(22, t, "goto");
    }
    r.recno = t.RecNo();
    std::snprintf(r.code, sizeof r.code, "C%u", static_cast<unsigned>(rng() % 50000));
    std::snprintf(r.name, sizeof r.name, "N%u", static_cast<unsigned>(rng() % 900));
    r.qty = static_cast<double>(rng() % 100000) / 100;
    r.done = 0;
    if (!Log(fd, r)) ::_exit(23);
    if (!t.FieldPut("CODE", std::string(r.code)) || !t.FieldPut("NAME", std::string(r.name)) ||
        !t.FieldPut("QTY", r.qty)) {
      Fail(24, t, "field");
    }
    if (!t.Commit()) Fail(25, t, "commit");
    t.Unlock();
    longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    r.done = 1;
    if (!Log(fd, r)) ::_exit(26);
  }
  Report end;
  end.qty = longest;
  ::_exit(Log(fd, end) ? 0 : 27);
}

// Whether the last report in a log is one of a commit about to be made.
bool AboutToCommit(const std::string& log) {
  std::FILE* f = std::fopen(log.c_str(), "rb");
  if (f == nullptr) return false;
  Report r;
  bool about = false;
  if (std::fseek(f, -static_cast<long>(sizeof r), SEEK_END) == 0 && std::fread(&r, sizeof r, 1, f) == 1) {
    about = r.done == 0 && r.recno != 0;
  }
  std::fclose(f);
  return about;
}

// How many times the tags of an index were built: the file header's change
// counter moves with every rebuild, and not with the changes of commits.
uint32_t Builds(const std::string& cdx) {
  std::unique_ptr<CdxFile> f;
  return CdxFile::Open(cdx, true, &f).ok() ? f->ChangeCounter() : 0;
}

// Whether the index carries the mark of a writer that is gone (nobody holds
// the structure lock or the update lock): what the next one repairs.
bool LeftStale(const std::string& path, const std::string& cdx) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = kStructureLock;
  probe.l_len = 1;
  const bool free = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
  std::unique_ptr<CdxFile> f;
  CdxFile::State state;
  const bool stale = free && CdxFile::Open(cdx, true, &f).ok() && f->ReadState(&state).ok() && state.marked &&
                     !IsUpdateLockedElsewhere(fd);
  ::close(fd);
  return stale;
}

int SoakRounds() {
  const char* env = std::getenv("ZUBO_REPAIR_SOAK_ROUNDS");
  return env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 20;
}

TEST(DbServerRepair, WritersGoOnWhileAnotherIsKilledAgainAndAgain) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const std::string stop = dir.file("stop");
  std::vector<std::string> logs;
  const auto spawn = [&](int n, unsigned seed, bool worker) {
    logs.push_back(dir.file("log" + std::to_string(n)));
    const int fd = ::open(logs.back().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    const pid_t pid = ::fork();
    if (pid == 0) Writer(path, stop, fd, seed, worker);
    ::close(fd);
    return pid;
  };
  std::vector<pid_t> workers;
  for (int w = 0; w < 4; ++w) workers.push_back(spawn(w, 100u + static_cast<unsigned>(w), true));
  std::mt19937 rng(2026);
  const int rounds = SoakRounds();
  const std::string cdx = dir.file("sample.cdx");
  const uint32_t built = Builds(cdx);
  // More rounds, as many again at most, while no kill has left the index to
  // repair.
  int round = 0;
  uint32_t repairs = 0;
  for (; round < rounds || (repairs == 0 && round < 2 * rounds); ++round) {
    const pid_t victim = spawn(4 + round, 7000u + static_cast<unsigned>(round), false);
    ASSERT_GT(victim, 0);
    // Killed at random, mostly while it commits: just after a report of
    // what it is about to commit.
    ::usleep(2000 + rng() % 20000);
    for (int wait = 0; wait < 2000 && !AboutToCommit(logs.back()); ++wait) ::usleep(100);
    ::usleep(rng() % 400);
    // The workers stand still while the kill is looked at: whether it left
    // the index for them to repair.
    for (const pid_t w : workers) {
      int stopped = 0;
      ::kill(w, SIGSTOP);
      ASSERT_EQ(::waitpid(w, &stopped, WUNTRACED), w);
    }
    ::kill(victim, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(victim, &status, 0), victim);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the victim ended by itself: " << WEXITSTATUS(status);
    repairs += LeftStale(path, cdx) ? 1 : 0;
    for (const pid_t w : workers) ::kill(w, SIGCONT);
  }
  // The workers write on for a while: the last victim's damage is theirs to
  // repair too.
  ::usleep(300000);
  {
    std::FILE* f = std::fopen(stop.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  for (const pid_t pid : workers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a worker's write failed (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
  }

  // The model: every commit reported done; the victims' last commits, cut
  // short, hold their old state or their new one.
  std::map<uint32_t, Committed> model;
  std::vector<Report> inFlight;
  std::vector<double> waits;
  for (size_t n = 0; n < logs.size(); ++n) {
    std::FILE* f = std::fopen(logs[n].c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::optional<Report> open;
    Report r;
    while (std::fread(&r, sizeof r, 1, f) == 1) {
      if (r.recno == 0) {
        waits.push_back(r.qty);
      } else if (r.done) {
        model[r.recno] = {r.code, r.name, r.qty};
        open.reset();
      } else {
        open = r;
      }
    }
    std::fclose(f);
    if (open && n >= 4) inFlight.push_back(*open);
  }
  ASSERT_EQ(waits.size(), 4u) << "every worker closes its log";

  DbServer t;
  ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
  EXPECT_TRUE(t.Status().ok()) << "left for the workers to repair: " << t.Status().ToString();
  for (const Report& r : inFlight) {
    ASSERT_TRUE(t.GoTo(r.recno));
    if (!t.Deleted() && rt::RTrim(Text(t.FieldGet("CODE"))) == r.code && Number(t.FieldGet("QTY")) == r.qty) {
      model[r.recno] = {r.code, r.name, r.qty};
    }
  }
  const uint32_t rows = static_cast<uint32_t>(SampleRows().size());
  for (uint32_t n = 1; n <= rows; ++n) model.emplace(n, Committed{});  // the sample's own, checked by count
  EXPECT_EQ(t.CountLive(), model.size());
  for (const char* tag : kTags) {
    SCOPED_TRACE(tag);
    ASSERT_TRUE(t.SetOrder(tag));
    std::vector<uint32_t> walked = Sorted(WalkAll(t));
    std::vector<uint32_t> want;
    for (const auto& [recno, c] : model) want.push_back(recno);
    EXPECT_EQ(walked, want);
  }
  ASSERT_TRUE(t.SetOrder("CODE"));
  for (const auto& [recno, want] : model) {
    if (recno <= rows) continue;
    ASSERT_TRUE(t.GoTo(recno));
    EXPECT_EQ(rt::RTrim(Text(t.FieldGet("NAME"))), want.name) << recno;
    EXPECT_EQ(Number(t.FieldGet("QTY")), want.qty) << recno;
    bool found = false;
    t.Seek(rt::PadR(want.code, 6));
    for (int n = 0; !found && !t.Eof() && rt::RTrim(Text(t.FieldGet("CODE"))) == want.code && n < 1000; ++n) {
      found = t.RecNo() == recno;
      if (!found) t.Skip(1);
    }
    EXPECT_TRUE(found) << "record " << recno << " missing from tag CODE";
  }
  EXPECT_TRUE(t.CheckIndexes().ok()) << t.CheckIndexes().ToString();
  const uint32_t rebuilds = Builds(cdx) - built;
  EXPECT_GT(repairs, 0u) << "no kill left the index to repair";
  // The longest wait of every worker: at most a repair's time on this table
  // (the largest it has been) and 5 s.
  t.Close();
  const uint64_t grown = SizeOf(cdx);
  DbServer repairer;
  ASSERT_TRUE(repairer.Open(path));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(repairer.Reindex());
  const double repair = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const double w : waits) EXPECT_LE(w, repair + 5.0);
  // Every repair wrote over what it replaced: the index is less than twice
  // the size of a fresh one of the same records.
  repairer.Close();
  DbServer alone;
  ASSERT_TRUE(alone.Open(path, false));
  ASSERT_TRUE(alone.Reindex());
  alone.Close();
  const uint64_t fresh = SizeOf(cdx);
  EXPECT_LT(grown, 2 * fresh);
  std::printf(
      "kills: %d, repairs: %u (full rebuilds %u), committed records: %zu, longest wait %.3f s, index %llu bytes "
      "(fresh %llu)\n",
      round, repairs, rebuilds, model.size(), *std::max_element(waits.begin(), waits.end()),
              static_cast<unsigned long long>(grown), static_cast<unsigned long long>(fresh));
}

// A walk stands on a record whose key another workstation then moves; the
// walk reads the record again (a browse does before an edit: Skip(0) or
// RLock()), and the index is then rebuilt in place (a shared reindex, or
// the rebuild a repair falls back to without the dead writer's journal,
// made by the walk's own next step or by another object). The walk goes on
// from the entry it stood on: every other record is met once, in key order,
// and the moved one again where its new key puts it when that lies ahead.
TEST(DbServerRepair, AWalkGoesOnFromWhereItStoodAfterTheIndexIsRebuilt) {
  constexpr uint32_t kCount = 1000, kMoved = 100;
  const auto code = [](uint32_t n) {
    std::string c = std::to_string(n);
    return "N" + std::string(4 - c.size(), '0') + c;
  };
  testing_support::TempDir base;
  const std::string table = base.file("sample.tdz");
  {
    ASSERT_TRUE(DbServer::Create(table, SampleFields()).ok());
    DbServer t;
    ASSERT_TRUE(t.Open(table, false));
    ASSERT_TRUE(t.FLock());
    for (uint32_t n = 1; n <= kCount; ++n) {
      ASSERT_TRUE(t.Append() && t.FieldPut("CODE", code(n)) && t.FieldPut("NAME", code(n)));
    }
    ASSERT_TRUE(t.Commit() && t.Unlock());
    ASSERT_TRUE(t.CreateOrder({"CODE", "CODE", "", false, "", {}, 10}));
    ASSERT_TRUE(t.CreateOrder({"NAME", "Upper(NAME)", "", false, "", {}, 10}));
  }
  enum class Reread { kSkip, kRLock };
  enum class Rebuild { kReindex, kRepairByTheWalk, kRepairByAReadOnlyWalk, kRepairByAnother };
  const char* const rebuilds[] = {"a shared reindex", "a repair by the walk", "a repair by the walk open read-only",
                                  "a repair by another object"};
  struct Case {
    bool forward;
    const char* key;  // the moved record's new CODE
  };
  for (const Case c : {Case{true, "N0950X"}, Case{true, "N0010X"}, Case{false, "N0010X"}, Case{false, "N0950X"}}) {
    for (const Reread reread : {Reread::kSkip, Reread::kRLock}) {
      for (const Rebuild rebuild : {Rebuild::kReindex, Rebuild::kRepairByTheWalk, Rebuild::kRepairByAReadOnlyWalk,
                                    Rebuild::kRepairByAnother}) {
        const std::string where = std::string(c.forward ? "forward" : "backward") + " to " + c.key +
                                  (reread == Reread::kSkip ? ", Skip(0), " : ", RLock(), ") +
                                  rebuilds[static_cast<int>(rebuild)];
        SCOPED_TRACE(where);
        testing_support::TempDir dir;
        for (const char* ext : {".tdz", ".cdx", ".fpt"}) {
          ASSERT_TRUE(testing_support::WriteFileBytes(dir.file("sample") + ext,
                                                      testing_support::ReadFileBytes(base.file("sample") + ext)));
        }
        const std::string path = dir.file("sample.tdz");
        const std::string cdx = dir.file("sample.cdx");
        DbServer walker, other;
        ASSERT_TRUE(walker.Open(path, true, rebuild == Rebuild::kRepairByAReadOnlyWalk));
        ASSERT_TRUE(other.Open(path));
        ASSERT_TRUE(walker.SetOrder("CODE"));
        const long step = c.forward ? 1 : -1;
        std::vector<uint32_t> met;
        for (c.forward ? walker.GoTop() : walker.GoBottom(); walker.RecNo() != kMoved; walker.Skip(step)) {
          ASSERT_FALSE(walker.Eof());
          met.push_back(walker.RecNo());
        }
        met.push_back(kMoved);
        ASSERT_TRUE(other.GoTo(kMoved) && other.FieldPut("CODE", std::string(c.key)) && other.Commit());
        ASSERT_TRUE(other.Unlock());
        if (reread == Reread::kSkip) {
          ASSERT_TRUE(walker.Skip(0));
        } else {
          ASSERT_TRUE(walker.RLock());
        }
        ASSERT_EQ(rt::RTrim(Text(walker.FieldGet("CODE"))), c.key);
        const uint32_t builds = Builds(cdx);
        if (rebuild == Rebuild::kReindex) {
          ASSERT_TRUE(other.Reindex()) << other.Status().ToString();
        } else {
          // A writer that stopped with its mark on, its journal gone.
          LeaveMark(cdx);
          ::unlink((cdx + ".undo").c_str());
          if (rebuild == Rebuild::kRepairByAnother) {
            ASSERT_TRUE(other.GoTo(1));
          }
        }
        if (reread == Reread::kRLock) {
          ASSERT_TRUE(walker.Unlock());
        }
        for (walker.Skip(step); !walker.Eof() && !walker.Bof() && met.size() < 2 * kCount; walker.Skip(step)) {
          met.push_back(walker.RecNo());
        }
        EXPECT_TRUE(walker.Status().ok()) << walker.Status().ToString();
        EXPECT_NE(Builds(cdx), builds) << "the tags were not rebuilt";
        // The walk as it should be: the table in key order, the moved record
        // at its old place and, when the walk has yet to pass it, its new one.
        std::vector<std::pair<std::string, uint32_t>> keys;
        for (uint32_t n = 1; n <= kCount; ++n) keys.emplace_back(code(n), n);
        const bool ahead = c.forward == (std::string(c.key) > code(kMoved));
        if (ahead) keys.emplace_back(c.key, kMoved);
        std::sort(keys.begin(), keys.end());
        if (!c.forward) std::reverse(keys.begin(), keys.end());
        std::vector<uint32_t> expected;
        for (const auto& k : keys) expected.push_back(k.second);
        if (met != expected) {
          std::map<uint32_t, int> times;
          for (const uint32_t n : met) ++times[n];
          int never = 0, twice = 0;
          for (uint32_t n = 1; n <= kCount; ++n) {
            never += times[n] == 0 ? 1 : 0;
            twice += n != kMoved && times[n] > 1 ? 1 : 0;
          }
          ADD_FAILURE() << met.size() << " records met, " << expected.size() << " expected: " << never
                        << " never, " << twice << " unchanged ones more than once";
        }
        EXPECT_TRUE(walker.CheckIndexes().ok()) << walker.CheckIndexes().ToString();
      }
    }
  }
}

}  // namespace
}  // namespace db::dbtest::repair_test
