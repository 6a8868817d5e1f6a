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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest::killpoint {

// Writes left before the kill (0: never), and whether the kill comes after
// that write rather than before it.
int armed = 0;
bool afterWrite = false;

}  // namespace db::dbtest::killpoint

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  using namespace db::dbtest::killpoint;
  if (armed > 0 && --armed == 0) {
    if (!afterWrite) ::raise(SIGKILL);
    ::syscall(SYS_pwrite64, fd, buf, n, off);
    ::raise(SIGKILL);
  }
  return ::syscall(SYS_pwrite64, fd, buf, n, off);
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
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
          ::close(pipeFds[0]);
          DbServer& t = *new DbServer;
          if (!t.Open(path, !kind.exclusive)) ::_exit(2);
          armed = at;
          afterWrite = after;
          // Closing writes what an exclusive open kept in memory: killed too.
          bool ok = kind.run(t, pipeFds[1]);
          t.Close();
          ok = ok && Report(pipeFds[1], "closed");
          armed = 0;
          ::_exit(ok ? 0 : 3);
        }
        ::close(pipeFds[1]);
        std::string reported;
        char buf[256];
        for (ssize_t r; (r = ::read(pipeFds[0], buf, sizeof buf)) > 0;) reported.append(buf, static_cast<size_t>(r));
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
          ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer failed without a kill";
          finished = true;
        } else {
          ASSERT_TRUE(WIFSIGNALED(status));
          ++kills;
        }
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

}  // namespace
}  // namespace db::dbtest::killpoint
