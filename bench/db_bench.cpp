// The table engine against SQLite on a document-line table (29 fields, 7
// tags): bulk append with every tag (under the file lock, 1,000 records at a
// time; SQLite in 1,000-row transactions), full reindex (SQLite: CREATE
// INDEX of the same keys), random exact seeks, one ordered range scan under
// a scope, shared key updates committed one by one and shared appends
// committed one by one (SQLite: one transaction each). Prints the time of
// each step and its ratio to SQLite. Each side runs in a fresh process of its
// own.
//
// Usage: db_bench [records] [engine]   (default 1000000; seeks and updates
// are min(100000, records), appends committed alone min(20000, records); "engine" runs the engine's side alone, for
// counting its system calls with strace -c). Runs in a temporary folder that
// it removes.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/rt/number.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "db_bench: %s\n", what.c_str());
  std::exit(1);
}

const std::vector<db::FieldSpec>& Fields() {
  static const std::vector<db::FieldSpec> fields = {
      {"RIFORD", 'C', 12, 0},  {"APROT", 'C', 12, 0},   {"OPROT", 'C', 12, 0},
      {"DPROT", 'C', 12, 0},   {"FPROT", 'C', 12, 0},   {"NPROT", 'C', 12, 0},
      {"COMPROT", 'C', 20, 0}, {"CODICE", 'C', 20, 0},  {"DESCRIZ", 'C', 60, 0},
      {"UNITA", 'C', 4, 0},    {"U2", 'C', 4, 0},       {"UC", 'N', 10, 4},
      {"LU2", 'L', 1, 0},      {"QTA", 'N', 12, 3},     {"LISTUFF", 'N', 13, 5},
      {"SCONTO", 'C', 24, 0},  {"COSTO_C", 'N', 13, 5}, {"COSTO_S", 'N', 13, 5},
      {"COSTO_V", 'N', 13, 5}, {"COD_IVA", 'C', 4, 0},  {"ALI_IVA", 'N', 5, 2},
      {"PROVP", 'N', 5, 2},    {"PROVE", 'N', 11, 2},   {"M", 'C', 1, 0},
      {"TIPO", 'C', 1, 0},     {"N_COMP", 'C', 12, 0},  {"NEXTRIG", 'C', 17, 0},
      {"NO_V", 'C', 1, 0},     {"O", 'C', 1, 0},
  };
  return fields;
}

struct Tag {
  const char* name;
  const char* key;
  const char* columns;  // the same key as SQLite index columns
};

const std::vector<Tag>& Tags() {
  static const std::vector<Tag> tags = {
      {"CODICE", "CODICE", "CODICE"},
      {"APROT", "APROT+O+NEXTRIG", "APROT, O, NEXTRIG"},
      {"OPROT", "OPROT+O+NEXTRIG", "OPROT, O, NEXTRIG"},
      {"DPROT", "DPROT+O+NEXTRIG", "DPROT, O, NEXTRIG"},
      {"FPROT", "FPROT+NEXTRIG+O", "FPROT, NEXTRIG, O"},
      {"NPROT", "NPROT+O+NEXTRIG", "NPROT, O, NEXTRIG"},
      {"NRIGA", "NEXTRIG", "NEXTRIG"},
  };
  return tags;
}

// The values of line i: ten lines per document, the document's protocol in
// the chain field of its kind, item codes spread over 50,000 items.
struct Line {
  std::string chain[5];  // APROT OPROT DPROT FPROT NPROT
  std::string codice;
  std::string descriz;
  std::string nextrig;
  std::string o;
  double qta;
  double listuff;
};

std::string ItemCode(uint64_t n) { return "ART" + rt::Str(static_cast<double>(n % 50000), 6); }

Line MakeLine(uint64_t i) {
  Line l;
  const uint64_t doc = i / 10 + 1;
  const std::string prot = rt::Str(static_cast<double>(doc), 12);
  l.chain[doc % 5] = prot;
  if (doc % 5 == 2) l.chain[3] = rt::Str(static_cast<double>(doc + 7), 12);  // DDT invoiced
  l.codice = ItemCode(i * 7919);
  l.descriz = "Descrizione della riga " + std::to_string(i);
  l.nextrig = prot + rt::Str(static_cast<double>(i % 10 + 1), 5);
  l.o = i % 10 == 9 ? "S" : "";
  l.qta = static_cast<double>(i % 100 + 1);
  l.listuff = static_cast<double>(i % 1000) / 10.0;
  return l;
}

// ---- the table engine ----

struct EngineTimes {
  double append = 0, reindex = 0, seek = 0, scan = 0, update = 0, single = 0;
  uint64_t scanned = 0;
};

void Check(bool ok, const db::DbServer& t, const char* what) {
  if (!ok) Die(std::string(what) + ": " + t.Status().ToString());
}

// Appends commit by commit, each alone.
uint64_t SingleAppends(uint64_t records) { return std::min<uint64_t>(20000, records); }

// The fields of line l into the record being appended.
void PutLine(db::DbServer& t, const Line& l) {
  static const char* const chainNames[5] = {"APROT", "OPROT", "DPROT", "FPROT", "NPROT"};
  for (int c = 0; c < 5; ++c) {
    if (!l.chain[c].empty()) t.FieldPut(chainNames[c], l.chain[c]);
  }
  t.FieldPut("CODICE", l.codice);
  t.FieldPut("DESCRIZ", l.descriz);
  t.FieldPut("UNITA", std::string("PZ"));
  t.FieldPut("QTA", l.qta);
  t.FieldPut("LISTUFF", l.listuff);
  t.FieldPut("COD_IVA", std::string("22"));
  t.FieldPut("ALI_IVA", 22.0);
  t.FieldPut("M", std::string("X"));
  t.FieldPut("TIPO", std::string("I"));
  t.FieldPut("NEXTRIG", l.nextrig);
  t.FieldPut("O", l.o);
}

EngineTimes RunEngine(const std::string& folder, uint64_t records, uint64_t seeks) {
  EngineTimes times;
  const std::string path = folder + "giormag.tdz";
  if (!db::DbServer::Create(path, Fields()).ok()) Die("create table");
  {
    db::DbServer t;
    Check(t.Open(path, false), t, "open exclusive");
    for (const Tag& tag : Tags()) {
      db::OrderSpec order;
      order.tag = tag.name;
      order.key = tag.key;
      Check(t.CreateOrder(order), t, "create order");
    }
  }
  db::DbServer t;
  Check(t.Open(path), t, "open shared");
  t.SetConcurrency(db::DbServer::Concurrency::kNone);
  // Bulk work holds the file lock, 1,000 records at a time (SQLite: one
  // transaction per 1,000 rows); the index is written when the lock ends.
  times.append = Seconds([&] {
    for (uint64_t i = 0; i < records; ++i) {
      if (i % 1000 == 0) Check(t.FLock(), t, "file lock");
      Check(t.Append(), t, "append");
      PutLine(t, MakeLine(i));
      Check(t.Commit(), t, "commit");
      if (i % 1000 == 999 || i + 1 == records) Check(t.Unlock(), t, "unlock");
    }
  });
  t.Close();
  {
    db::DbServer x;
    Check(x.Open(path, false), x, "open exclusive");
    times.reindex = Seconds([&] { Check(x.Reindex(), x, "reindex"); });
  }
  Check(t.Open(path), t, "open shared");
  t.SetConcurrency(db::DbServer::Concurrency::kNone);
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<uint64_t> pick(0, records - 1);
  Check(t.SetOrder("NRIGA"), t, "order");
  times.seek = Seconds([&] {
    for (uint64_t k = 0; k < seeks; ++k) {
      const uint64_t i = pick(rng);
      if (!t.Seek(MakeLine(i).nextrig) || t.RecNo() != i + 1) Die("seek missed");
    }
  });
  Check(t.SetOrder("CODICE"), t, "order");
  times.scan = Seconds([&] {
    t.OrderScope(db::DbServer::kTop, std::string("ART 1"));
    t.OrderScope(db::DbServer::kBottom, std::string("ART 1"));
    double sum = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      sum += std::get<double>(t.FieldGet("QTA"));
      ++times.scanned;
    }
    if (sum < 0) Die("scan");
  });
  t.ClearScope();
  times.update = Seconds([&] {
    for (uint64_t k = 0; k < seeks; ++k) {
      const uint32_t recno = static_cast<uint32_t>(pick(rng) + 1);
      Check(t.GoTo(recno), t, "goto");
      Check(t.RLock(), t, "lock");
      Check(t.FieldPut("CODICE", ItemCode(k * 31)), t, "put");
      Check(t.Commit(), t, "commit");
      t.Unlock();
    }
  });
  // Shared appends, each committed and seen by every other process at once.
  times.single = Seconds([&] {
    for (uint64_t i = records; i < records + SingleAppends(records); ++i) {
      Check(t.Append(), t, "append");
      PutLine(t, MakeLine(i));
      Check(t.Commit(), t, "commit");
      t.Unlock();
    }
  });
  return times;
}

// ---- SQLite ----

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    Die("sqlite: " + sql + ": " + (err ? err : "?"));
  }
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) Die("prepare " + sql);
  return st;
}

void CreateIndexes(sqlite3* db) {
  for (const Tag& tag : Tags()) {
    Exec(db, std::string("CREATE INDEX ix_") + tag.name + " ON giormag(" + tag.columns + ")");
  }
}

EngineTimes RunSqlite(const std::string& folder, uint64_t records, uint64_t seeks) {
  EngineTimes times;
  sqlite3* db = nullptr;
  if (sqlite3_open((folder + "giormag.sqlite").c_str(), &db) != SQLITE_OK) Die("sqlite open");
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA synchronous=NORMAL");
  std::string create = "CREATE TABLE giormag(";
  std::string insert = "INSERT INTO giormag VALUES(";
  for (size_t i = 0; i < Fields().size(); ++i) {
    const db::FieldSpec& f = Fields()[i];
    create += (i ? ", " : "") + f.name + (f.type == 'N' ? " REAL" : f.type == 'L' ? " INTEGER" : " TEXT");
    insert += i ? ", ?" : "?";
  }
  Exec(db, create + ")");
  CreateIndexes(db);
  insert += ")";
  sqlite3_stmt* ins = Prepare(db, insert);
  auto text = [&](int col, const std::string& s) {
    sqlite3_bind_text(ins, col, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  };
  auto insertLine = [&](uint64_t i) {
    const Line l = MakeLine(i);
    sqlite3_reset(ins);
    sqlite3_clear_bindings(ins);
    for (int c = 0; c < 5; ++c) text(2 + c, l.chain[c]);
    text(8, l.codice);
    text(9, l.descriz);
    text(10, "PZ");
    sqlite3_bind_double(ins, 14, l.qta);
    sqlite3_bind_double(ins, 15, l.listuff);
    text(20, "22");
    sqlite3_bind_double(ins, 21, 22.0);
    text(24, "X");
    text(25, "I");
    text(27, l.nextrig);
    text(29, l.o);
    if (sqlite3_step(ins) != SQLITE_DONE) Die("sqlite insert");
  };
  times.append = Seconds([&] {
    Exec(db, "BEGIN");
    for (uint64_t i = 0; i < records; ++i) {
      insertLine(i);
      if (i % 1000 == 999) {
        Exec(db, "COMMIT");
        Exec(db, "BEGIN");
      }
    }
    Exec(db, "COMMIT");
  });
  times.reindex = Seconds([&] {
    for (const Tag& tag : Tags()) Exec(db, std::string("DROP INDEX ix_") + tag.name);
    CreateIndexes(db);
  });
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<uint64_t> pick(0, records - 1);
  sqlite3_stmt* seek = Prepare(db, "SELECT rowid, * FROM giormag WHERE NEXTRIG = ? ORDER BY rowid LIMIT 1");
  times.seek = Seconds([&] {
    for (uint64_t k = 0; k < seeks; ++k) {
      const uint64_t i = pick(rng);
      const std::string key = MakeLine(i).nextrig;
      sqlite3_reset(seek);
      sqlite3_bind_text(seek, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(seek) != SQLITE_ROW ||
          static_cast<uint64_t>(sqlite3_column_int64(seek, 0)) != i + 1) {
        Die("sqlite seek missed");
      }
    }
  });
  sqlite3_finalize(seek);
  sqlite3_stmt* scan = Prepare(
      db, "SELECT * FROM giormag WHERE CODICE >= 'ART 1' AND CODICE < 'ART 2' ORDER BY CODICE, rowid");
  times.scan = Seconds([&] {
    double sum = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) {
      sum += sqlite3_column_double(scan, 13);
      ++times.scanned;
    }
    if (sum < 0) Die("scan");
  });
  sqlite3_finalize(scan);
  sqlite3_stmt* upd = Prepare(db, "UPDATE giormag SET CODICE = ? WHERE rowid = ?");
  // Each update its own transaction, as each of ours is committed and seen
  // by every other process at once.
  times.update = Seconds([&] {
    for (uint64_t k = 0; k < seeks; ++k) {
      const std::string code = ItemCode(k * 31);
      sqlite3_reset(upd);
      sqlite3_bind_text(upd, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(upd, 2, static_cast<sqlite3_int64>(pick(rng) + 1));
      if (sqlite3_step(upd) != SQLITE_DONE) Die("sqlite update");
    }
  });
  sqlite3_finalize(upd);
  // Each insert its own transaction.
  times.single = Seconds([&] {
    for (uint64_t i = records; i < records + SingleAppends(records); ++i) insertLine(i);
  });
  sqlite3_finalize(ins);
  sqlite3_close(db);
  return times;
}

// Runs one side in a child process of its own and returns its times: both
// sides start from the same fresh process, so that neither runs on memory
// the other has freed (the first touch of fresh memory is a large part of a
// 10,000-record run on some machines).
EngineTimes InChild(const std::function<EngineTimes()>& side) {
  int fds[2];
  if (::pipe(fds) != 0) Die("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) Die("fork");
  if (pid == 0) {
    ::close(fds[0]);
    const EngineTimes times = side();
    const bool sent = ::write(fds[1], &times, sizeof times) == static_cast<ssize_t>(sizeof times);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  EngineTimes times;
  const bool got = ::read(fds[0], &times, sizeof times) == static_cast<ssize_t>(sizeof times);
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !got) {
    Die("a side of the comparison failed");
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t records = 1000000;
  if (argc > 1) records = std::strtoull(argv[1], nullptr, 10);
  if (records < 10) records = 10;
  const uint64_t seeks = std::min<uint64_t>(100000, records);
  char tmpl[] = "/tmp/db_bench_XXXXXX";
  if (!::mkdtemp(tmpl)) Die("temporary folder");
  const std::string folder = std::string(tmpl) + "/";

  const bool engineOnly = argc > 2 && std::string(argv[2]) == "engine";
  const EngineTimes ours = InChild([&] { return RunEngine(folder, records, seeks); });
  const EngineTimes lite = engineOnly ? EngineTimes{} : InChild([&] { return RunSqlite(folder, records, seeks); });
  std::filesystem::remove_all(folder);

  std::printf("%llu records, %llu seeks/updates, range scan of %llu/%llu records\n",
              static_cast<unsigned long long>(records), static_cast<unsigned long long>(seeks),
              static_cast<unsigned long long>(ours.scanned),
              static_cast<unsigned long long>(lite.scanned));
  std::printf("%-28s %10s %10s %8s\n", "step", "engine s", "sqlite s", "ratio");
  const auto row = [](const char* name, double a, double b) {
    std::printf("%-28s %10.3f %10.3f %8.2f\n", name, a, b, b > 0 ? a / b : 0.0);
  };
  row("bulk append, 7 tags", ours.append, lite.append);
  row("full reindex", ours.reindex, lite.reindex);
  row("random exact seeks", ours.seek, lite.seek);
  row("range scan under a scope", ours.scan, lite.scan);
  row("key updates, each committed", ours.update, lite.update);
  row("appends, each committed", ours.single, lite.single);
  return 0;
}
