// A writer killed at each of its writes, one kill per run: before the
// write, or right after it, in every kind of commit (an append, a change of
// keys, a deletion, a batch under the file lock, an exclusive open). After
// each kill, objects that held the table open walk every tag without an
// error and meet every record whose commit returned, a new writer goes on,
// and the index agrees with the records.
//
// The writes are counted by a pwrite of this test program's own, which the
// engine's calls reach (the engine is linked in statically); outside a
// child armed for it, it only passes the call on.
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_journal.h"
#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest::killpoint {

// Writes left before the kill (0: never), and whether the kill comes after
// that write rather than before it.
int armed = 0;
bool afterWrite = false;
// Whether the armed write is cut where it crosses a page of the file: the
// part before the page's edge is written and the process killed, as the
// kernel leaves a write whose process a kill reaches between two pages.
bool tearAtPage = false;
// Bytes written so far by this process, and writes.
long long written = 0;
int writes = 0;
// When set, the armed write first says so on holdReady and waits for a
// byte on holdGo (the writer then holds what it holds at that write).
int holdReady = -1;
int holdGo = -1;

}  // namespace db::dbtest::killpoint

namespace db::dbtest::write_faults {
namespace {

int failAt = 0;
int failError = 0;
int counted = 0;
std::function<void()> afterWrite;

// Whether the write counted now is the one to fail (errno set).
bool FailsNow() {
  ++counted;
  if (failAt <= 0 || --failAt > 0) return false;
  errno = failError;
  return true;
}

}  // namespace

void FailOnce(int nth, int error) {
  failAt = nth;
  failError = error;
  counted = 0;
}

int Counted() { return counted; }

void SetAfterWrite(std::function<void()> call) { afterWrite = std::move(call); }

}  // namespace db::dbtest::write_faults

extern "C" int fallocate(int fd, int mode, off_t off, off_t len) {
  if (db::dbtest::write_faults::FailsNow()) {
    errno = ENOSPC;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fallocate, fd, mode, off, len));
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  using namespace db::dbtest::killpoint;
  if (db::dbtest::write_faults::FailsNow()) return -1;
  written += static_cast<long long>(n);
  ++writes;
  if (armed > 0 && --armed == 0) {
    if (holdReady >= 0) {
      char c = 'r';
      if (::write(holdReady, &c, 1) == 1) (void)!::read(holdGo, &c, 1);
    }
    if (!afterWrite) ::raise(SIGKILL);
    const off_t page = ::sysconf(_SC_PAGESIZE);
    const off_t edge = (off / page + 1) * page;
    const bool cut = tearAtPage && off + static_cast<off_t>(n) > edge;
    ::syscall(SYS_pwrite64, fd, buf, cut ? static_cast<size_t>(edge - off) : n, off);
    ::raise(SIGKILL);
  }
  const ssize_t r = ::syscall(SYS_pwrite64, fd, buf, n, off);
  if (r >= 0 && db::dbtest::write_faults::afterWrite) db::dbtest::write_faults::afterWrite();
  return r;
}

namespace db::dbtest::killpoint {
namespace {

// What a run of the writer does; each commit that returns writes the code
// it gave to `done` (a pipe), so that the parent knows what was reported.
struct Kind {
  const char* name;
  bool exclusive;
  std::function<bool(DbServer&, int done)> run;
};

bool Report(int fd, const std::string& code) {
  const std::string line = code + "\n";
  return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

bool AppendOne(DbServer& t, int done, const std::string& code) {
  return t.Append() && t.FieldPut("CODE", code) && t.FieldPut("NAME", "K" + code) && t.Commit() &&
         Report(done, code);
}

std::vector<Kind> Kinds() {
  return {
      {"append", false, [](DbServer& t, int done) { return AppendOne(t, done, "AP1"); }},
      {"key change", false,
       [](DbServer& t, int done) {
         return t.GoTo(3) && t.FieldPut("CODE", std::string("KC1")) && t.Commit() && Report(done, "KC1");
       }},
      {"deletion", false, [](DbServer& t, int) { return t.GoTo(5) && t.Delete(); }},
      {"file lock batch", false,
       [](DbServer& t, int done) {
         if (!t.FLock()) return false;
         for (int i = 0; i < 10; ++i) {
           if (!AppendOne(t, done, "FL" + std::to_string(i))) return false;
         }
         if (!t.GoTo(2) || !t.FieldPut("CODE", std::string("FLX")) || !t.Commit()) return false;
         t.Unlock();
         return Report(done, "FLX");
       }},
      {"exclusive", true,
       [](DbServer& t, int done) {
         for (int i = 0; i < 5; ++i) {
           if (!AppendOne(t, done, "EX" + std::to_string(i))) return false;
         }
         return t.GoTo(1) && t.FieldPut("CODE", std::string("EXY")) && t.Commit() && Report(done, "EXY");
       }},
  };
}

// Every record a tag walk meets, checked to end without an error.
std::vector<uint32_t> WalkTag(DbServer& t, const char* tag) {
  std::vector<uint32_t> out;
  EXPECT_TRUE(t.SetOrder(tag)) << t.Status().ToString();
  for (t.GoTop(); !t.Eof() && out.size() < 2000; t.Skip(1)) out.push_back(t.RecNo());
  EXPECT_FALSE(t.Status().IsCorrupt()) << tag << ": " << t.Status().ToString();
  std::sort(out.begin(), out.end());
  return out;
}

int KillRounds() {
  const char* env = std::getenv("ZUBO_KILLPOINT_MAX");
  return env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 150;
}

// Runs `kind` in a child armed to die at its write `at` (before or after
// it); *reported gets what the child reported done, *killed whether it died.
// With `whileHeld`, the child holds at that write (with whatever locks it
// has) until whileHeld has run in this process, then dies.
void RunHeld(const std::string& path, const Kind& kind, int at, bool after, const std::function<void()>& whileHeld,
             std::string* reported, bool* killed) {
  int done[2], ready[2], go[2];
  ASSERT_EQ(::pipe(done), 0);
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(done[0]);
    ::close(ready[0]);
    ::close(go[1]);
    DbServer& t = *new DbServer;
    if (!t.Open(path, !kind.exclusive)) ::_exit(2);
    if (whileHeld) {
      holdReady = ready[1];
      holdGo = go[0];
    }
    armed = at;
    writes = 0;
    afterWrite = after;
    // Closing writes what an exclusive open kept in memory: killed too.
    bool ok = kind.run(t, done[1]);
    t.Close();
    ok = ok && Report(done[1], "closed");
    armed = 0;
    ::_exit(ok ? 0 : 3);
  }
  ::close(done[1]);
  ::close(ready[1]);
  ::close(go[0]);
  char c = 0;
  if (::read(ready[0], &c, 1) == 1) {
    whileHeld();
    EXPECT_EQ(::write(go[1], &c, 1), 1);
  }
  ::close(ready[0]);
  ::close(go[1]);
  char buf[256];
  for (ssize_t r; (r = ::read(done[0], buf, sizeof buf)) > 0;) reported->append(buf, static_cast<size_t>(r));
  ::close(done[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  if (WIFEXITED(status)) {
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer failed without a kill";
    *killed = false;
  } else {
    ASSERT_TRUE(WIFSIGNALED(status));
    *killed = true;
  }
}

void RunKilled(const std::string& path, const Kind& kind, int at, bool after, std::string* reported,
               bool* killed) {
  RunHeld(path, kind, at, after, {}, reported, killed);
}

// Whether a lock request on the file waits (a line "-> OFDLCK" of
// /proc/locks naming its inode).
bool LockAwaited(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> OFDLCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
  }
  return false;
}

// Every tag's walk of a table opened anew, as codes: 0 when each ends
// without an error and meets the same records as the others, and the
// committed codes are found.
int WalkEveryTag(const std::string& path, bool readOnly, const std::set<std::string>& committed) {
  DbServer t;
  if (!t.Open(path, true, readOnly)) return 10;
  if (t.Status().IsCorrupt() || t.IndexDamaged()) return 11;
  std::vector<uint32_t> first;
  for (const char* tag : {"CODE", "NAME", "QTY", "DCODE", "CAUS"}) {
    if (!t.SetOrder(tag)) return 12;
    std::vector<uint32_t> walked;
    for (t.GoTop(); !t.Eof() && walked.size() < 50000; t.Skip(1)) walked.push_back(t.RecNo());
    if (!t.Status().ok()) return 13;
    std::sort(walked.begin(), walked.end());
    if (first.empty()) first = walked;
    if (walked != first || walked.size() != t.CountLive()) return 14;
  }
  if (!t.SetOrder("CODE")) return 12;
  for (const std::string& code : committed) {
    if (!t.Seek(code)) return 15;
  }
  return t.IndexDamaged() ? 16 : 0;
}

TEST(DbServerKillPoint, EveryWriteOfEveryCommitKind) {
  int kills = 0;
  for (const Kind& kind : Kinds()) {
    for (const bool after : {false, true}) {
      bool finished = false;
      for (int at = 1; !finished && at <= KillRounds(); ++at) {
        SCOPED_TRACE(std::string(kind.name) + (after ? ", after" : ", before") + " write " + std::to_string(at));
        testing_support::TempDir dir;
        const std::string path = MakeSample(dir);
        // Others hold the table open across the kill (not for an exclusive
        // writer, which needs it alone).
        DbServer reader;
        if (!kind.exclusive) {
          ASSERT_TRUE(reader.Open(path));
          ASSERT_TRUE(reader.SetOrder("CODE"));
          ASSERT_TRUE(reader.GoTop());
        }
        std::string reported;
        bool killed = false;
        ASSERT_NO_FATAL_FAILURE(RunKilled(path, kind, at, after, &reported, &killed));
        finished = !killed;
        kills += killed ? 1 : 0;
        std::set<std::string> committed;
        for (size_t p = 0, q; (q = reported.find('\n', p)) != std::string::npos; p = q + 1) {
          if (reported.compare(p, q - p, "closed") != 0) committed.insert(reported.substr(p, q - p));
        }
        // Readers first, before anyone writes: every tag whole.
        DbServer late;
        ASSERT_TRUE(late.Open(path));
        DbServer readOnly;
        ASSERT_TRUE(readOnly.Open(path, true, true));
        std::vector<DbServer*> readers{&late, &readOnly};
        if (!kind.exclusive) readers.push_back(&reader);
        for (DbServer* t : readers) {
          const std::vector<uint32_t> byCode = WalkTag(*t, "CODE");
          for (const char* tag : {"NAME", "QTY", "DCODE", "CAUS"}) EXPECT_EQ(WalkTag(*t, tag), byCode) << tag;
          ASSERT_TRUE(t->SetOrder("CODE"));
          for (const std::string& code : committed) {
            EXPECT_TRUE(t->Seek(code)) << "committed " << code << " not found";
          }
        }
        // A writer goes on, and what the index says is what the records say.
        ASSERT_TRUE(late.GoTo(1));
        ASSERT_TRUE(late.FieldPut("QTY", 99.0)) << late.Status().ToString();
        ASSERT_TRUE(late.Commit()) << late.Status().ToString();
        late.Unlock();
        EXPECT_TRUE(late.CheckIndexes().ok()) << late.CheckIndexes().ToString();
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_TRUE(finished) << kind.name << ": more writes than the rounds allowed";
    }
  }
  std::printf("writers killed: %d\n", kills);
}


// The sample grown by 10,000 records: rebuilding its tags writes far more than
// any one commit touches.
std::string MakeLarger(const testing_support::TempDir& dir) {
  const std::string path = MakeSample(dir);
  DbServer t;
  EXPECT_TRUE(t.Open(path, false)) << t.Status().ToString();
  for (int i = 0; i < 10000; ++i) {
    EXPECT_TRUE(t.Append() && t.FieldPut("CODE", "C" + std::to_string(i * 7 % 10000)) &&
                t.FieldPut("NAME", "N" + std::to_string(i % 97)) && t.FieldPut("QTY", static_cast<double>(i)) &&
                t.FieldPut("CAUSALE", "X" + std::to_string(i % 10)))
        << t.Status().ToString();
  }
  EXPECT_TRUE(t.Commit());
  t.Close();
  return path;
}

uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

// The table's files (and the index's journal, when `journal`) into `to`.
std::string CopyTable(const testing_support::TempDir& from, const testing_support::TempDir& to, bool journal) {
  for (const char* name : {"sample.tdz", "sample.cdx", "sample.fpt", "sample.cdx.undo"}) {
    if (Exists(from.file(name)) && (journal || std::string(name) != "sample.cdx.undo")) {
      CopyFile(from.file(name), to.file(name));
    }
  }
  return to.file("sample.tdz");
}

// Whether the index's side file holds a run of the index as it is (what a
// repair would take).
bool RunLeft(const std::string& cdxPath) {
  std::unique_ptr<CdxFile> f;
  CdxFile::State state;
  if (!CdxFile::Open(cdxPath, true, &f).ok() || !f->ReadState(&state).ok()) return false;
  const int fd = ::open(cdxPath.c_str(), O_RDONLY | O_CLOEXEC);
  cdx::Journal::Contents contents;
  std::unique_ptr<cdx::Journal> journal;
  const bool left = cdx::Journal::Resume(cdxPath, fd, state.commits, &contents, &journal).ok();
  journal.reset();
  ::close(fd);
  return left;
}

// What the first movement after a death writes to repair the index; the
// index is then whole, its journal's run ended.
long long RepairBytes(const std::string& path) {
  DbServer mender;
  EXPECT_TRUE(mender.Open(path)) << mender.Status().ToString();
  const long long before = written;
  EXPECT_TRUE(mender.GoTop());
  const long long bytes = written - before;
  EXPECT_FALSE(mender.IndexStale());
  EXPECT_TRUE(mender.CheckIndexes().ok()) << mender.CheckIndexes().ToString();
  // The journal goes with the mark (one a writer left before setting its
  // mark, with the next commit that changes keys).
  EXPECT_TRUE(mender.GoTo(1) && mender.FieldPut("CODE", std::string("Z1")) && mender.Commit());
  EXPECT_FALSE(RunLeft(path.substr(0, path.size() - 4) + ".cdx"));
  return bytes;
}

// A writer killed at any write of a change of keys or of a file-locked
// batch (deletions and appends commit as a change of keys does): the repair puts back the pages it wrote and re-keys
// the records it was committing, and writes a small part of what a rebuild
// of the tags would.
TEST(DbServerKillPoint, RepairAfterAKillCostsWhatTheWriterWasCommitting) {
  testing_support::TempDir base;
  const std::string original = MakeLarger(base);
  const uint64_t indexSize = FileSize(base.file("sample.cdx"));
  long long most = 0;
  int repairs = 0;
  // (A kill before a write leaves what one after the write before it does.)
  const bool after = true;
  for (const Kind& kind : Kinds()) {
    if (std::string(kind.name) != "key change" && std::string(kind.name) != "file lock batch") continue;
    {
      bool finished = false;
      for (int at = 1; !finished && at <= KillRounds(); ++at) {
        SCOPED_TRACE(std::string(kind.name) + ", after write " + std::to_string(at));
        testing_support::TempDir dir;
        const std::string path = CopyTable(base, dir, false);
        std::string reported;
        bool killed = false;
        ASSERT_NO_FATAL_FAILURE(RunKilled(path, kind, at, after, &reported, &killed));
        finished = !killed;
        if (!killed) continue;
        const long long bytes = RepairBytes(path);
        EXPECT_LT(bytes, static_cast<long long>(indexSize / 8)) << "index " << indexSize;
        most = std::max(most, bytes);
        repairs += bytes > 0 ? 1 : 0;
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  EXPECT_GT(repairs, 0);
  std::printf("repairs: %d, most written by one: %lld bytes, index %llu bytes\n", repairs, most,
              static_cast<unsigned long long>(indexSize));
}

// A killed writer's write cut at a page's edge: an append whose record
// crosses a page is, after any of its writes, deleted or whole, never live
// with part of its bytes.
TEST(DbServerKillPoint, AnAppendCutAtAPageEdgeIsDeletedOrWhole) {
  testing_support::TempDir base;
  const std::string original = MakeSample(base);
  const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  {
    // Records added until the next one crosses a page.
    DbServer t;
    ASSERT_TRUE(t.Open(original, false));
    for (uint32_t n = t.LastRec() + 1; PlaceOf(original, n).offset % page + PlaceOf(original, n).length <= page; ++n) {
      ASSERT_NO_FATAL_FAILURE(AppendRow(t, {"F" + std::to_string(n), "Fill", 1, "BVF"}));
    }
  }
  // Every field filled: a cut anywhere leaves some of them blank.
  const rt::Date day = rt::Date::FromYmd(2026, 3, 9);
  const Kind append{"append", false, [day](DbServer& t, int done) {
                      return t.Append() && t.FieldPut("CODE", std::string("AP1")) &&
                             t.FieldPut("NAME", std::string("Intero")) && t.FieldPut("QTY", 12.5) &&
                             t.FieldPut("CAUSALE", std::string("ZZZ")) && t.FieldPut("DT", day) &&
                             t.FieldPut("OK", true) && t.Commit() && Report(done, "AP1");
                    }};
  tearAtPage = true;
  bool finished = false;
  for (int at = 1; !finished && at <= KillRounds(); ++at) {
    SCOPED_TRACE("write " + std::to_string(at));
    testing_support::TempDir dir;
    const std::string path = CopyTable(base, dir, false);
    DbServer before;
    ASSERT_TRUE(before.Open(path));
    const uint32_t recno = before.LastRec() + 1;
    std::string reported;
    bool killed = false;
    ASSERT_NO_FATAL_FAILURE(RunKilled(path, append, at, true, &reported, &killed));
    finished = !killed;
    DbServer t;
    ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
    if (t.LastRec() >= recno) {
      ASSERT_TRUE(t.GoTo(recno));
      const bool whole = rt::RTrim(Text(t.FieldGet("CODE"))) == "AP1" &&
                         rt::RTrim(Text(t.FieldGet("NAME"))) == "Intero" && Number(t.FieldGet("QTY")) == 12.5 &&
                         Text(t.FieldGet("CAUSALE")) == "ZZZ" && t.FieldGet("DT") == Value(day) &&
                         t.FieldGet("OK") == Value(true);
      EXPECT_TRUE(t.Deleted() || whole) << "live and partial: [" << Text(t.FieldGet("CODE")) << "]["
                                        << Text(t.FieldGet("NAME")) << "][" << Number(t.FieldGet("QTY")) << "]";
    }
    const bool committed = reported.find("AP1") != std::string::npos;
    EXPECT_EQ(WalkEveryTag(path, false, committed ? std::set<std::string>{"AP1"} : std::set<std::string>{}), 0);
    if (::testing::Test::HasFailure()) break;
  }
  tearAtPage = false;
  EXPECT_TRUE(finished || ::testing::Test::HasFailure());
}

// A writer killed inside the page writes of a batch under its file lock, or
// of its exclusive open (pages written in file order, those added at the
// end last): the index it leaves is stale, not damaged. A reader whose
// step was waiting for the structure lock when it died, a read-only process
// right after, and an open by a new process: none reports damage, the
// index is repaired from the journal (no tag rebuilt, no damage mark in its
// header), and every walk is whole.
// 300 appends under the file lock or open exclusively, each reported: their
// keys split leaves, so the batch's pages include pages added at the end.
// "@n" reports the writes made before the batch's pages are written.
Kind LargeBatch(bool exclusive) {
  return {exclusive ? "large exclusive" : "large file lock batch", exclusive, [exclusive](DbServer& t, int done) {
            if (!exclusive && !t.FLock()) return false;
            for (int i = 0; i < 300; ++i) {
              if (!AppendOne(t, done, "L" + std::to_string(i * 37 % 300))) return false;
            }
            if (!Report(done, "@" + std::to_string(writes))) return false;
            if (!exclusive) t.Unlock();
            return true;
          }};
}

TEST(DbServerKillPoint, KilledInsideItsPageWritesTheIndexIsStaleNotDamaged) {
  testing_support::TempDir base;
  MakeLarger(base);
  int rounds = 0, waited = 0;
  for (const Kind& kind : {LargeBatch(false), LargeBatch(true)}) {
    const std::string name = kind.name;
    // A run without a kill counts the writes before the pages'.
    int from = 0;
    {
      testing_support::TempDir probe;
      std::string reported;
      bool killed = false;
      ASSERT_NO_FATAL_FAILURE(RunKilled(CopyTable(base, probe, false), kind, 0, true, &reported, &killed));
      ASSERT_FALSE(killed);
      const size_t at = reported.find('@');
      ASSERT_NE(at, std::string::npos);
      from = std::atoi(reported.c_str() + at + 1) + 1;
    }
    bool finished = false;
    for (int at = from; !finished && at <= from + 400; ++at) {
      SCOPED_TRACE(name + ", after write " + std::to_string(at));
      testing_support::TempDir dir;
      const std::string path = CopyTable(base, dir, false);
      const std::string cdx = dir.file("sample.cdx");
      uint32_t directory = 0;
      {
        std::unique_ptr<CdxFile> f;
        ASSERT_TRUE(CdxFile::Open(cdx, true, &f).ok());
        directory = f->ChangeCounter();
      }
      // A reader of its own, stepping while the writer dies (shared only).
      DbServer reader;
      if (!kind.exclusive) {
        ASSERT_TRUE(reader.Open(path));
        ASSERT_TRUE(reader.SetOrder("CODE"));
        ASSERT_TRUE(reader.GoTop());
      }
      std::vector<uint32_t> walked;
      db::Status walkStatus;
      bool blocked = false;
      std::atomic<bool> over{false};
      std::thread walker;
      const auto whileHeld = [&] {
        if (kind.exclusive) return;
        walker = std::thread([&] {
          for (reader.GoTop(); !reader.Eof() && walked.size() < 50000; reader.Skip(1)) {
            walked.push_back(reader.RecNo());
          }
          walkStatus = reader.Status();
          over = true;
        });
        // The walk either waits for the lock the writer holds, or (a write
        // made without it) goes through before the writer dies.
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!over && !(blocked = LockAwaited(path)) && std::chrono::steady_clock::now() < cap) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      };
      std::string reported;
      bool killed = false;
      ASSERT_NO_FATAL_FAILURE(RunHeld(path, kind, at, true, whileHeld, &reported, &killed));
      // The writer is gone: a walk that waited for its lock goes on.
      if (walker.joinable()) walker.join();
      finished = !killed;
      if (!killed) continue;
      ++rounds;
      std::set<std::string> committed;
      std::istringstream lines(reported);
      for (std::string code; std::getline(lines, code);) {
        if (code != "closed" && code[0] != '@') committed.insert(code);
      }
      // The reader's walk ends without an error; one that waited for the
      // dead writer's lock read the index once repaired, every record in it
      // (one that went through before saw the index as it was).
      if (!kind.exclusive) {
        EXPECT_TRUE(walkStatus.ok()) << walkStatus.ToString();
        EXPECT_FALSE(reader.IndexDamaged());
        if (blocked) {
          EXPECT_EQ(walked.size(), reader.CountLive());
        }
      }
      waited += blocked ? 1 : 0;
      // The read-only process first on every other kill, before anyone else
      // has repaired the index.
      const bool readOnlyFirst = kind.exclusive || at % 2 == 0;
      if (readOnlyFirst) {
        EXPECT_EQ(RunInChild([&] { return WalkEveryTag(path, true, committed); }), 0);
      }
      EXPECT_EQ(RunInChild([&] { return WalkEveryTag(path, false, committed); }), 0);
      if (!readOnlyFirst) {
        EXPECT_EQ(RunInChild([&] { return WalkEveryTag(path, true, committed); }), 0);
      }
      {
        std::unique_ptr<CdxFile> f;
        ASSERT_TRUE(CdxFile::Open(cdx, true, &f).ok());
        CdxFile::State state;
        ASSERT_TRUE(f->ReadState(&state).ok());
        EXPECT_FALSE(state.damaged) << "damage written into the index header";
        EXPECT_FALSE(state.marked);
        EXPECT_EQ(f->ChangeCounter(), directory) << "the tags were rebuilt";
      }
      DbServer late;
      ASSERT_TRUE(late.Open(path));
      EXPECT_TRUE(late.CheckIndexes().ok()) << late.CheckIndexes().ToString();
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(finished) << name << ": more writes than the rounds allowed";
  }
  EXPECT_GT(rounds, 0);
  std::printf("kills inside the page writes: %d, readers waiting for the lock at the death: %d\n", rounds, waited);
}

// A copy of the table's files without the journal, a journal of another
// file, one cut inside its run, or a tag known damaged: every tag is rebuilt
// from the records, and nothing the dead writer committed is lost.
TEST(DbServerKillPoint, WithoutItsJournalOrWithADamagedTreeTheIndexIsRebuilt) {
  testing_support::TempDir base;
  MakeLarger(base);
  const uint64_t indexSize = FileSize(base.file("sample.cdx"));
  Kind batch = Kinds()[3];
  ASSERT_EQ(std::string(batch.name), "file lock batch");
  // Killed as its batch ends: its index pages half written.
  std::string reported;
  bool killed = false;
  int at = 0;
  for (at = 1; !killed && at <= KillRounds(); ++at) {
    testing_support::TempDir probe;
    reported.clear();
    ASSERT_NO_FATAL_FAILURE(RunKilled(CopyTable(base, probe, false), batch, at, true, &reported, &killed));
    killed = killed && reported.find("FL9") != std::string::npos && RunLeft(probe.file("sample.cdx"));
  }
  ASSERT_TRUE(killed) << "no kill after the batch's last commit";
  struct Case {
    const char* name;
    bool journal;
    bool damaged;
    off_t cut = 0;  // the side file cut to so many bytes
  };
  for (const Case& c : {Case{"journal", true, false}, Case{"copy without its journal", false, false},
                        Case{"damaged tag", true, true}, Case{"journal cut in its first entry", true, false, 64 + 20},
                        Case{"journal cut in its second entry", true, false, 64 + 9 + 512 + 8 + 30}}) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir run;
    const std::string path = CopyTable(base, run, false);
    ASSERT_NO_FATAL_FAILURE(RunKilled(path, batch, at - 1, true, &reported, &killed));
    ASSERT_TRUE(killed);
    testing_support::TempDir copy;
    // A copy of the four files: the journal names the index it was kept for.
    const std::string copied = CopyTable(run, copy, true);
    if (!c.journal) ::unlink(run.file("sample.cdx.undo").c_str());
    if (c.cut > 0) {
      ASSERT_EQ(::truncate(run.file("sample.cdx.undo").c_str(), c.cut), 0);
    }
    if (c.damaged) {
      const int fd = ::open(run.file("sample.cdx").c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, "ZDMG", 4, 24), 4);
      ::close(fd);
    }
    const long long bytes = RepairBytes(path);
    if (c.journal && !c.damaged && c.cut == 0) {
      EXPECT_LT(bytes, static_cast<long long>(indexSize / 8));
    } else {
      EXPECT_GT(bytes, static_cast<long long>(indexSize / 2));
    }
    EXPECT_GT(RepairBytes(copied), static_cast<long long>(indexSize / 2)) << "the copy's journal is not its own";
    for (const std::string& table : {path, copied}) {
      DbServer t;
      ASSERT_TRUE(t.Open(table));
      ASSERT_TRUE(t.SetOrder("CODE"));
      for (const std::string code : {"FL0", "FL9"}) EXPECT_TRUE(t.Seek(code)) << code;
    }
  }
}


// Whether the index carries a "being updated" mark.
bool Marked(const std::string& cdxPath) {
  std::unique_ptr<CdxFile> f;
  bool marked = false;
  uint32_t counter = 0;
  return CdxFile::Open(cdxPath, true, &f).ok() && f->ReadState(&counter, &marked).ok() && marked;
}

// Kills a writer running `kind` on the table in `dir` after the last write
// that leaves its mark on (every page of its commit written).
void KillBeforeTheMarkGoes(const testing_support::TempDir& dir, const Kind& kind) {
  int last = 0;
  for (int at = 1; at <= KillRounds(); ++at) {
    testing_support::TempDir probe;
    std::string reported;
    bool killed = false;
    ASSERT_NO_FATAL_FAILURE(RunKilled(CopyTable(dir, probe, true), kind, at, true, &reported, &killed));
    if (!killed) break;
    if (Marked(probe.file("sample.cdx"))) last = at;
  }
  ASSERT_GT(last, 0);
  std::string reported;
  bool killed = false;
  ASSERT_NO_FATAL_FAILURE(RunKilled(dir.file("sample.tdz"), kind, last, true, &reported, &killed));
  ASSERT_TRUE(killed);
  ASSERT_TRUE(Marked(dir.file("sample.cdx")));
}

// The side file of an earlier death of a writer, put back beside the index
// after later commits (a restore, a disk that lost the latest writes): a run
// of the index as it was then, not now. The repair does not take it; the
// tags are rebuilt and agree with the records.
TEST(DbServerKillPoint, AJournalOfAnEarlierMarkIsNotTaken) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  const Kind first{"key change", false, [](DbServer& t, int) {
                     return t.GoTo(3) && t.FieldPut("CODE", std::string("KC1")) && t.Commit();
                   }};
  const Kind second{"another key change", false, [](DbServer& t, int) {
                      return t.GoTo(5) && t.FieldPut("CODE", std::string("KC2")) && t.Commit();
                    }};
  ASSERT_NO_FATAL_FAILURE(KillBeforeTheMarkGoes(dir, first));
  const std::string older = testing_support::ReadFileBytes(dir.file("sample.cdx.undo"));
  {
    DbServer w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.GoTop());
    ASSERT_TRUE(w.CheckIndexes().ok()) << w.CheckIndexes().ToString();
    for (uint32_t n = 1; n <= 8; ++n) {
      if (n == 3 || n == 5) continue;
      ASSERT_TRUE(w.GoTo(n) && w.FieldPut("CODE", "N" + std::to_string(n)) && w.Commit()) << w.Status().ToString();
      w.Unlock();
    }
  }
  ASSERT_NO_FATAL_FAILURE(KillBeforeTheMarkGoes(dir, second));
  ASSERT_TRUE(testing_support::WriteFileBytes(dir.file("sample.cdx.undo"), older));
  DbServer mender;
  ASSERT_TRUE(mender.Open(path));
  ASSERT_TRUE(mender.GoTop());
  EXPECT_FALSE(mender.IndexStale());
  EXPECT_TRUE(mender.CheckIndexes().ok()) << mender.CheckIndexes().ToString();
  ASSERT_TRUE(mender.SetOrder("CODE"));
  for (const std::string code : {"KC1", "KC2", "N1", "N8"}) EXPECT_TRUE(mender.Seek(code)) << code;
}

// Fifty writers killed at random writes of every kind of shared commit on
// 5,000 records with 7 tags, each death repaired by the next commit of a
// writer that keeps the table open (one in ten without the journal, as a
// copy of the files would be: every tag rebuilt in place): the index stays
// less than twice a fresh one of the same records.
TEST(DbServerKillPoint, FiftyKillsLeaveTheIndexLessThanTwiceAFreshOne) {
  testing_support::TempDir dir;
  const std::string path = MakeSample(dir);
  {
    DbServer t;
    ASSERT_TRUE(t.Open(path, false));
    ASSERT_TRUE(t.CreateOrder({"NAMEC", "Upper(NAME)+CAUSALE", "", false, "", {}, 10}));
    ASSERT_TRUE(t.CreateOrder({"QCODE", "Str(QTY,8,2)+CODE", "", true, "", {}, 10}));
    for (int i = 0; i < 5000; ++i) {
      ASSERT_TRUE(t.Append() && t.FieldPut("CODE", "C" + std::to_string(i * 7 % 5000)) &&
                  t.FieldPut("NAME", "N" + std::to_string(i % 97)) && t.FieldPut("QTY", static_cast<double>(i)));
    }
    ASSERT_TRUE(t.Commit());
  }
  DbServer w;
  ASSERT_TRUE(w.Open(path));
  std::vector<Kind> kinds = Kinds();
  std::erase_if(kinds, [](const Kind& k) { return k.exclusive; });
  std::mt19937 rng(50);
  int kills = 0;
  for (int tries = 0; kills < 50 && tries < 1000; ++tries) {
    const Kind& kind = kinds[rng() % kinds.size()];
    std::string reported;
    bool killed = false;
    ASSERT_NO_FATAL_FAILURE(RunKilled(path, kind, 1 + static_cast<int>(rng() % 60), rng() % 2 != 0, &reported, &killed));
    if (!killed) continue;
    if (++kills % 10 == 0) ::unlink(dir.file("sample.cdx.undo").c_str());
    ASSERT_TRUE(w.GoTo(1 + rng() % w.LastRec()));
    ASSERT_TRUE(w.FieldPut("QTY", static_cast<double>(tries))) << w.Status().ToString();
    ASSERT_TRUE(w.Commit()) << w.Status().ToString();
    w.Unlock();
  }
  EXPECT_EQ(kills, 50);
  EXPECT_TRUE(w.CheckIndexes().ok()) << w.CheckIndexes().ToString();
  w.Close();
  const uint64_t grown = FileSize(dir.file("sample.cdx"));
  DbServer alone;
  ASSERT_TRUE(alone.Open(path, false));
  ASSERT_TRUE(alone.Reindex());
  alone.Close();
  const uint64_t fresh = FileSize(dir.file("sample.cdx"));
  EXPECT_LT(grown, 2 * fresh) << "fresh " << fresh;
  std::printf("kills: %d, index %llu bytes (fresh %llu)\n", kills, static_cast<unsigned long long>(grown),
              static_cast<unsigned long long>(fresh));
}

// A writer in a process of its own, started and left to run; each commit
// that returns is reported on `done`.
struct Writer {
  pid_t pid = -1;
  int done = -1;
};

// How it stops: killed at its write `at` (before or after it); that write
// failing once (EIO; a growth of a file, ENOSPC), the writer stopping where
// the failure left it (a commit that failed inside its index update leaves
// the mark, no longer its own); or failing again and again (see below).
enum class Stop { kKillBefore, kKillAfter, kFail, kFailing };

// Forty commits (appends of codes W<first>.., changes of keys), one write
// of each failing; the writer goes on after each failure, its next step
// repairing what the failure left, and ends alive.
bool FailAgainAndAgain(DbServer& t, int done, unsigned seed, int first) {
  std::mt19937 rng(seed);
  for (int i = 0; i < 40; ++i) {
    write_faults::FailOnce(1 + static_cast<int>(rng() % 8), EIO);
    bool ok = false;
    if (rng() % 2 == 0) {
      const std::string code = "W" + std::to_string(first + i);
      ok = t.Append() && t.FieldPut("CODE", code) && t.Commit() && Report(done, code);
    } else {
      // (Not the records whose codes other writers report.)
      ok = t.GoTo(100 + rng() % 1900) && t.FieldPut("CODE", "X" + std::to_string(rng() % 100000)) && t.Commit();
    }
    write_faults::FailOnce(0, 0);
    if (!ok && t.Status().IsLocked()) continue;
    t.Unlock();
  }
  return true;
}

Writer StartWriter(const std::string& path, const Kind& kind, Stop stop, int at, unsigned seed) {
  int done[2];
  if (::pipe(done) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(done[0]);
    DbServer& t = *new DbServer;
    if (!t.Open(path)) ::_exit(2);
    if (stop == Stop::kFailing) ::_exit(FailAgainAndAgain(t, done[1], seed, at) ? 0 : 1);
    if (stop == Stop::kFail) {
      write_faults::FailOnce(at, EIO);
    } else {
      armed = at;
      writes = 0;
      afterWrite = stop == Stop::kKillAfter;
    }
    // (Refused, by another writer's record lock: no matter.)
    const bool ok = kind.run(t, done[1]);
    armed = 0;
    ::_exit(ok ? 0 : 1);
  }
  ::close(done[1]);
  return {pid, done[0]};
}

// Waits for the writer; adds what it reported to *committed; whether it died.
bool EndWriter(const Writer& w, std::set<std::string>* committed) {
  std::string reported;
  char buf[256];
  for (ssize_t r; (r = ::read(w.done, buf, sizeof buf)) > 0;) reported.append(buf, static_cast<size_t>(r));
  ::close(w.done);
  int status = 0;
  EXPECT_EQ(::waitpid(w.pid, &status, 0), w.pid);
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) <= 1)) << "a writer could not open";
  std::istringstream lines(reported);
  for (std::string code; std::getline(lines, code);) committed->insert(code);
  return WIFSIGNALED(status);
}

// A reader in a process of its own: it walks every tag from top to end,
// over and over, until `stop` is closed, then writes to `out` how many
// walks it made, how many ended with an error, and the first error.
pid_t StartWalker(const std::string& path, bool readOnly, const int stop[2], int out) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::close(stop[1]);
  DbServer& t = *new DbServer;
  if (!t.Open(path, true, readOnly)) ::_exit(2);
  long walks = 0, failed = 0;
  std::string first;
  pollfd stopped{stop[0], POLLIN, 0};
  while (::poll(&stopped, 1, 0) == 0) {
    for (const char* tag : {"CODE", "NAME", "QTY", "DCODE", "CAUS"}) {
      ++walks;
      size_t met = 0;
      if (t.SetOrder(tag)) {
        for (t.GoTop(); !t.Eof() && met < 100000; t.Skip(1)) {
          // A browse or a report does some work of its own as it goes.
          if (++met % 100 == 0) ::usleep(50);
        }
      }
      if (!t.Status().ok() || met >= 100000) {
        if (failed++ == 0) first = std::string(tag) + ": " + t.Status().ToString();
      }
    }
  }
  const std::string line = std::to_string(walks) + " " + std::to_string(failed) + " " + first;
  ::_exit(::write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 3);
}

// Seeds of the run below: ZUBO_MENDING_SEEDS more than the first.
int MendingSeeds() {
  const char* env = std::getenv("ZUBO_MENDING_SEEDS");
  return 1 + (env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 0);
}

// Readers that may write (and one that may not) walk every tag, over and
// over, while writers die inside their commits, or fail at one of their
// writes and stop there, one after another (the next already waiting for
// the table as one stops). Each mark left is mended by whoever comes first
// (a walk, the next writer); a walk that waited for that mend finds nothing
// left to mend and goes on, or mends the next writer's mark: no walk is
// refused, and every commit that returned is found by every tag.
TEST(DbServerKillPoint, ReadersThatMayWriteMendEveryWriterThatStopsNoWalkRefused) {
  testing_support::TempDir base;
  const std::string original = MakeSample(base);
  {
    DbServer t;
    ASSERT_TRUE(t.Open(original, false));
    for (int i = 0; i < 2000; ++i) {
      ASSERT_TRUE(t.Append() && t.FieldPut("CODE", "C" + std::to_string(i * 7 % 2000)) &&
                  t.FieldPut("NAME", "N" + std::to_string(i % 97)) && t.FieldPut("QTY", static_cast<double>(i)));
    }
    ASSERT_TRUE(t.Commit());
  }
  std::vector<Kind> kinds = Kinds();
  std::erase_if(kinds, [](const Kind& k) { return k.exclusive; });
  constexpr int kStopped = 150;  // writers killed, at most, a seed (30 s at most)
  constexpr int kReaders = 4;     // the last one read-only
  constexpr size_t kWriters = 2;  // at once
  for (int seed = 1; seed <= MendingSeeds(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing_support::TempDir dir;
    const std::string path = CopyTable(base, dir, false);
    int stop[2], out[2 * kReaders];
    ASSERT_EQ(::pipe(stop), 0);
    std::vector<pid_t> readers;
    for (int r = 0; r < kReaders; ++r) {
      ASSERT_EQ(::pipe(out + 2 * r), 0);
      readers.push_back(StartWalker(path, r == kReaders - 1, stop, out[2 * r + 1]));
      ::close(out[2 * r + 1]);
    }
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::set<std::string> committed;
    int killed = 0, started = 0;
    std::vector<Writer> running;
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (killed < kStopped && std::chrono::steady_clock::now() < cap) {
      while (running.size() < kWriters) {
        const Kind& kind = kinds[rng() % kinds.size()];
        const Stop how = static_cast<Stop>(rng() % 4);
        // (Most commits make a dozen writes or more.)
        const int at = how == Stop::kFailing ? 40 * started : 1 + static_cast<int>(rng() % 16);
        running.push_back(StartWriter(path, kind, how, at, rng()));
        ASSERT_GT(running.back().pid, 0);
        ++started;
      }
      killed += EndWriter(running.front(), &committed) ? 1 : 0;
      running.erase(running.begin());
    }
    for (const Writer& w : running) killed += EndWriter(w, &committed) ? 1 : 0;
    committed.erase("closed");
    ::close(stop[1]);
    long walks = 0, refused = 0;
    for (int r = 0; r < kReaders; ++r) {
      std::string line;
      char buf[512];
      for (ssize_t n; (n = ::read(out[2 * r], buf, sizeof buf)) > 0;) line.append(buf, static_cast<size_t>(n));
      ::close(out[2 * r]);
      int status = 0;
      ASSERT_EQ(::waitpid(readers[r], &status, 0), readers[r]);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader " << r;
      std::istringstream fields(line);
      long w = 0, f = 0;
      fields >> w >> f;
      std::string first;
      std::getline(fields, first);
      walks += w;
      refused += f;
      EXPECT_EQ(f, 0) << "reader " << r << (r == kReaders - 1 ? " (read-only)" : "") << ", " << f << " of " << w
                      << " walks:" << first;
    }
    ::close(stop[0]);
    EXPECT_GT(killed, 10);
    EXPECT_EQ(RunInChild([&] { return WalkEveryTag(path, false, committed); }), 0);
    DbServer late;
    ASSERT_TRUE(late.Open(path));
    EXPECT_TRUE(late.CheckIndexes().ok()) << late.CheckIndexes().ToString();
    std::printf("seed %d: %d writers, %d killed; %ld walks, %ld refused\n", seed, started, killed, walks, refused);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace db::dbtest::killpoint
