// The table engine's repair after a writer is killed, on a table with 7
// tags while another writer keeps it open:
// 1. the time that writer's next commit takes (it repairs what the dead one
//    left) after kills in a change of keys and in a file-locked batch, on
//    10,000 and on 1,000,000 records: the repair costs what the dead writer
//    was committing, so the two should be alike (within 2x); the full
//    rebuild a repair used to be is timed once per size beside them. The
//    waiting writers are processes of their own, and the kills on the two
//    tables take turns, so that both sizes meet the same load. The waits are
//    measured twice: with writers that have read the table through every
//    tag before (a workstation at work; the figure the bound is for), and
//    with writers that opened it just before, for which every page of the
//    files they read is their process's first read of it (on some virtual
//    machines each such read of a memory page costs as much as several
//    system calls, once per process; a big index has more pages to meet);
// 2. after many kills of every kind of commit on 100,000 records (one in 50
//    without the dead writer's journal, as a copy of the table's files would
//    be: then every tag is rebuilt in place), the index file's size against
//    a fresh index of the same records (bound: less than twice).
//
// The kills come from a pwrite of this program's own (the engine is linked
// in statically): a child writer dies before its k-th write.
//
// Usage: db_repair_bench [kills] [large] [rounds]   (defaults 1000, 1000000
// and 60 kills of each kind per size and pass; 0 kills: the waits alone).
// Runs in a temporary folder that it removes.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/dbserver.h"

namespace {

// Writes left before this process kills itself (0: never).
int armed = 0;

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t off) {
  if (armed > 0 && --armed == 0) ::raise(SIGKILL);
  return ::syscall(SYS_pwrite64, fd, buf, n, off);
}

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "db_repair_bench: %s\n", what.c_str());
  std::exit(1);
}

void Check(bool ok, const db::DbServer& t, const char* what) {
  if (!ok) Die(std::string(what) + ": " + t.Status().ToString());
}

const std::vector<db::FieldSpec>& Fields() {
  static const std::vector<db::FieldSpec> fields = {
      {"CODE", 'C', 10, 0}, {"NAME", 'C', 20, 0}, {"CAUS", 'C', 3, 0},
      {"QTY", 'N', 10, 2},  {"REF", 'C', 12, 0},  {"NOTE", 'C', 30, 0},
  };
  return fields;
}

const std::vector<db::OrderSpec>& Orders() {
  static const std::vector<db::OrderSpec> orders = {
      {"CODE", "CODE", "", false, "", {}, 10},      {"NAME", "Upper(NAME)", "", false, "", {}, 10},
      {"CAUS", "CAUS+CODE", "", false, "", {}, 10}, {"QTY", "QTY", "", false, "", {}, 10},
      {"REF", "REF", "", true, "", {}, 10},         {"REFC", "REF+CODE", "", false, "", {}, 10},
      {"NAMEC", "NAME+CAUS", "", false, "", {}, 10},
  };
  return orders;
}

bool PutRecord(db::DbServer& t, uint64_t i, uint64_t spread) {
  return t.FieldPut("CODE", "C" + std::to_string(i * 7919 % spread)) &&
         t.FieldPut("NAME", "N" + std::to_string(i % 9973)) && t.FieldPut("CAUS", "X" + std::to_string(i % 50)) &&
         t.FieldPut("QTY", static_cast<double>(i % 1000)) && t.FieldPut("REF", "R" + std::to_string(i / 10)) &&
         t.FieldPut("NOTE", "riga " + std::to_string(i));
}

std::string MakeTable(const std::string& folder, uint64_t records) {
  const std::string path = folder + "righe.tdz";
  if (!db::DbServer::Create(path, Fields()).ok()) Die("create table");
  db::DbServer t;
  Check(t.Open(path, false), t, "open exclusive");
  for (const db::OrderSpec& o : Orders()) Check(t.CreateOrder(o), t, "create order");
  for (uint64_t i = 0; i < records; ++i) {
    Check(t.Append() && PutRecord(t, i, records), t, "append");
  }
  Check(t.Commit(), t, "commit");
  t.Close();
  return path;
}

uint64_t SizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::string IndexOf(const std::string& table) { return table.substr(0, table.size() - 4) + ".cdx"; }

bool Marked(const std::string& table) {
  std::unique_ptr<db::CdxFile> cdx;
  db::CdxFile::State state;
  return db::CdxFile::Open(IndexOf(table), true, &cdx).ok() && cdx->ReadState(&state).ok() && state.marked;
}

enum Kind { kKeyChange, kAppend, kDelete, kBatch };

// A child writer runs one commit of `kind` and dies before its write `at`;
// true when it died.
bool KillWriter(const std::string& path, Kind kind, int at, unsigned seed) {
  const pid_t pid = ::fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    std::mt19937 rng(seed);
    db::DbServer& t = *new db::DbServer;
    if (!t.Open(path)) ::_exit(2);
    const uint32_t count = t.LastRec();
    const auto change = [&](uint64_t i) {
      return t.GoTo(1 + rng() % count) && PutRecord(t, i, count) && t.Commit();
    };
    armed = at;
    bool ok = true;
    switch (kind) {
      case kKeyChange: ok = change(rng()); break;
      case kAppend: ok = t.Append() && PutRecord(t, rng(), count) && t.Commit(); break;
      case kDelete: ok = t.GoTo(1 + rng() % count) && t.Delete(); break;
      case kBatch:
        ok = t.FLock();
        for (int i = 0; ok && i < 20; ++i) ok = change(rng());
        for (int i = 0; ok && i < 5; ++i) ok = t.Append() && PutRecord(t, rng(), count) && t.Commit();
        t.Unlock();
        break;
    }
    ::_exit(ok ? 0 : 3);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) Die("waitpid");
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) Die("a writer failed without a kill");
  return WIFSIGNALED(status);
}

// Writes before which a commit of `kind` may die (a little past its end too).
int Writes(Kind kind) { return kind == kBatch ? 160 : 30; }

// The commit of a writer that held the table open all along, after a kill:
// it repairs first. Returns its time.
double NextCommit(db::DbServer& w, uint32_t recno, double qty) {
  return Seconds([&] {
    Check(w.GoTo(recno) && w.FieldPut("QTY", qty) && w.Commit(), w, "commit after the kill");
    w.Unlock();
  });
}

// Runs fn in a child process and waits for it: the work's heap is not this
// process's (fork copies nothing of it into the writers started later).
void InChild(const std::function<void()>& fn) {
  const pid_t pid = ::fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    fn();
    std::fflush(stdout);
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("a child failed");
}

// A writer that keeps the table open in a process of its own, as another
// workstation would: the process that starts the killed writers is not the
// one whose wait is timed (a fork makes every page of the parent's heap
// fault again at its next write, a cost no real writer pays).
class Waiter {
 public:
  // `reader`: the writer first reads the table through every tag.
  Waiter(const std::string& path, bool reader) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) Die("pipe");
    pid_ = ::fork();
    if (pid_ < 0) Die("fork");
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      Serve(path, reader, down[0], up[1]);
      ::_exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    ask_ = down[1];
    answer_ = up[0];
  }
  ~Waiter() {
    ::close(ask_);
    ::close(answer_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  // The time of its next commit, the processor time it spent (the rest it
  // waited for the disk or the processor), and the page faults it took
  // meanwhile (first touches of mapped or fresh pages, dear on some virtual
  // machines).
  struct Answer {
    double seconds = 0;
    double cpu = 0;
    double faults = 0;
  };
  Answer Commit() { return Ask('c'); }
  // Checks the index, then times a full rebuild (what a repair used to be).
  double CheckAndRebuild() { return Ask('r').seconds; }
  // Checks the index.
  void CheckOnly() { Ask('k'); }

 private:
  static void Serve(const std::string& path, bool reader, int in, int out) {
    db::DbServer w;
    Check(w.Open(path), w, "open shared");
    for (int n = 1; reader && n <= w.OrderCount(); ++n) {
      Check(w.SetOrder(n) && w.GoTop(), w, "walk");
      while (!w.Eof() && w.Skip()) {
      }
    }
    double qty = 0;
    char what = 0;
    while (::read(in, &what, 1) == 1) {
      Answer took;
      const Answer before = Used();
      if (what == 'c') {
        took.seconds = NextCommit(w, 1, ++qty);
      } else {
        Check(w.CheckIndexes().ok(), w, "index check");
        if (what == 'r') took.seconds = Seconds([&] { Check(w.Reindex(), w, "reindex"); });
      }
      const Answer after = Used();
      took.cpu = after.cpu - before.cpu;
      took.faults = after.faults - before.faults;
      if (::write(out, &took, sizeof took) != sizeof took) Die("pipe write");
    }
  }
  static Answer Used() {
    struct rusage use {};
    ::getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return Answer{0, seconds(use.ru_utime) + seconds(use.ru_stime), static_cast<double>(use.ru_minflt + use.ru_majflt)};
  }
  Answer Ask(char what) {
    Answer took;
    if (::write(ask_, &what, 1) != 1 || ::read(answer_, &took, sizeof took) != sizeof took) Die("waiter gone");
    return took;
  }

  pid_t pid_ = -1;
  int ask_ = -1;
  int answer_ = -1;
};

struct Waits {
  std::vector<double> keyChange, batch;
  std::vector<double> keyChangeCpu, batchCpu, keyChangeFaults, batchFaults;
  double rebuild = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Longest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Kills on the tables of every size take turns (a kill of each kind on one
// table, then on the next), so that every size meets the same load of a
// shared machine. `readers`: see Waiter; `rebuild`: a full rebuild is timed
// at the end.
std::vector<Waits> MeasureWaits(const std::vector<std::string>& paths, int rounds, bool readers, bool rebuild,
                                unsigned seed) {
  std::vector<std::unique_ptr<Waiter>> waiters;
  for (const std::string& path : paths) waiters.push_back(std::make_unique<Waiter>(path, readers));
  std::vector<Waits> waits(paths.size());
  std::vector<std::mt19937> rngs(paths.size(), std::mt19937(seed));
  for (int round = 0; round < rounds; ++round) {
    for (size_t i = 0; i < paths.size(); ++i) {
      for (const Kind kind : {kKeyChange, kBatch}) {
        // A kill that leaves the index to repair (most do).
        for (int tries = 0; tries < 20; ++tries) {
          std::mt19937& rng = rngs[i];
          if (!KillWriter(paths[i], kind, 1 + static_cast<int>(rng() % Writes(kind)), rng()) || !Marked(paths[i]))
            continue;
          const Waiter::Answer a = waiters[i]->Commit();
          (kind == kBatch ? waits[i].batch : waits[i].keyChange).push_back(a.seconds);
          (kind == kBatch ? waits[i].batchCpu : waits[i].keyChangeCpu).push_back(a.cpu);
          (kind == kBatch ? waits[i].batchFaults : waits[i].keyChangeFaults).push_back(a.faults);
          break;
        }
      }
    }
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    if (rebuild) {
      waits[i].rebuild = waiters[i]->CheckAndRebuild();
    } else {
      waiters[i]->CheckOnly();
    }
  }
  // The last started first: it holds copies of the pipes of those before.
  while (!waiters.empty()) waiters.pop_back();
  return waits;
}

void PrintWaits(uint64_t records, const Waits& w) {
  std::printf("  %9llu records, %zu kills of each kind; medians: wait %.4f s (processor %.4f s, %.0f page faults) after "
              "a kill in a change of keys, %.4f s (%.4f s, %.0f) in a file-locked batch; longest %.4f and %.4f s",
              static_cast<unsigned long long>(records), w.keyChange.size(), Median(w.keyChange), Median(w.keyChangeCpu),
              Median(w.keyChangeFaults), Median(w.batch), Median(w.batchCpu), Median(w.batchFaults), Longest(w.keyChange),
              Longest(w.batch));
  if (w.rebuild > 0) std::printf("; a full rebuild: %.3f s", w.rebuild);
  std::printf("\n");
}

// The waits on both sizes and their ratios.
void PrintPass(const char* who, uint64_t large, const std::vector<Waits>& waits, const char* bound) {
  const Waits& small = waits[0];
  const Waits& big = waits[1];
  std::printf("  %s:\n", who);
  PrintWaits(10000, small);
  PrintWaits(large, big);
  std::printf("  wait on %llu / on 10,000 records (medians): change of keys %.2f, file-locked batch %.2f%s; "
              "processor time %.2f and %.2f\n",
              static_cast<unsigned long long>(large), Median(big.keyChange) / Median(small.keyChange),
              Median(big.batch) / Median(small.batch), bound, Median(big.keyChangeCpu) / Median(small.keyChangeCpu),
              Median(big.batchCpu) / Median(small.batchCpu));
}

void MeasureGrowth(const std::string& folder, int kills) {
  constexpr uint64_t kRecords = 100000;
  std::printf("  %d kills on %llu records: building the table ...\n", kills,
              static_cast<unsigned long long>(kRecords));
  std::fflush(stdout);
  const std::string path = MakeTable(folder, kRecords);
  const uint64_t built = SizeOf(IndexOf(path));
  db::DbServer w;
  Check(w.Open(path), w, "open shared");
  std::mt19937 rng(2049);
  int done = 0, rebuilt = 0;
  std::vector<double> waits;
  const auto start = Clock::now();
  for (int tries = 0; done < kills && tries < 20 * kills; ++tries) {
    const auto kind = static_cast<Kind>(rng() % 4);
    if (!KillWriter(path, kind, 1 + static_cast<int>(rng() % Writes(kind)), rng())) continue;
    ++done;
    // One in 50 as a copy of the table's files: no journal beside the index.
    if (done % 50 == 0 && Marked(path)) {
      std::filesystem::remove(IndexOf(path) + ".undo");
      ++rebuilt;
    }
    waits.push_back(NextCommit(w, 1 + static_cast<uint32_t>(rng() % kRecords), static_cast<double>(tries)));
  }
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  Check(w.CheckIndexes().ok(), w, "index check");
  w.Close();
  const uint64_t grown = SizeOf(IndexOf(path));
  db::DbServer alone;
  Check(alone.Open(path, false), alone, "open exclusive");
  Check(alone.Reindex(), alone, "reindex");
  alone.Close();
  const uint64_t fresh = SizeOf(IndexOf(path));
  std::printf("  %d kills (%d without the journal: rebuilt whole) in %.1f s; the next commit's longest wait %.3f s\n"
              "  index: %llu bytes as built, %llu after the kills, %llu fresh: %.2f x fresh (bound 2)\n",
              done, rebuilt, took, Longest(waits), static_cast<unsigned long long>(built),
              static_cast<unsigned long long>(grown), static_cast<unsigned long long>(fresh),
              static_cast<double>(grown) / static_cast<double>(fresh));
}

}  // namespace

int main(int argc, char** argv) {
  const int kills = argc > 1 ? std::max(0, std::atoi(argv[1])) : 1000;
  const uint64_t large = argc > 2 ? std::max<uint64_t>(20000, std::strtoull(argv[2], nullptr, 10)) : 1000000;
  // A median of fewer waits moves by a tenth from run to run.
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;
  char tmpl[] = "/tmp/db_repair_bench-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) Die("temporary folder");
  const std::string folder = std::string(tmpl) + "/";
  std::printf("db_repair_bench: a writer's wait after another is killed (7 tags)\n");
  std::vector<std::string> paths;
  for (const uint64_t records : {uint64_t{10000}, large}) {
    const std::string sub = folder + std::to_string(records) + "/";
    std::filesystem::create_directory(sub);
    std::printf("  %llu records: building the table ...\n", static_cast<unsigned long long>(records));
    std::fflush(stdout);
    InChild([&] { MakeTable(sub, records); });
    paths.push_back(sub + "righe.tdz");
  }
  PrintPass("writers that have read the table through every tag before", large,
            MeasureWaits(paths, rounds, true, false, 49), " (bound 2)");
  PrintPass("writers that opened the table just before (their first reads of its pages included)", large,
            MeasureWaits(paths, rounds, false, true, 50), "");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  if (kills > 0) {
    std::printf("db_repair_bench: the index file after kills of every kind of commit (7 tags)\n");
    MeasureGrowth(folder, kills);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
