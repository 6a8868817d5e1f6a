// Scans of the table engine against python3-dbfread reading the same file:
// a GIORMAG-shaped table (29 fields, 7 tags) scanned whole in record order
// and by a tag, under a scope and with a filter, every field of every record
// read. Prints each time and the ratio to dbfread's full read (goal: 0.1 or
// less for the full scans).
// Then a MOVIDOC-shaped table (a memo field, a descending tag newest first)
// of as many records: a full scan reading every field, memos included, against
// dbfread reading the same file with its memos (goal 0.1 or less), and walks
// of a descending tag top-down and of an ascending tag upward against the
// same tags walked their physical way (goal 1.5 or less). The same full scan
// over a table of as many records and the same tags whose memos run up to
// 30,000 characters, 15% of them accented letters, against dbfread (goal 0.1
// or less). Last the repair of
// a 100,000-record GIORMAG-shaped index left half updated by a writer that
// died, made by the next write, against a Reindex of the same table (goal
// 1.5 or less).
//
// Usage: db_scan_bench [records]        (default 50000)
//        db_scan_bench make <table> <records>   makes the table and stops
//        db_scan_bench makememos <table> <records>   makes the table of long
//                                       memos (see LongNoteOf) and stops
//        db_scan_bench scan <table> [tag][,exclusive]   one full scan of an
//                                       existing table, in record order or by
//                                       its first tag, shared or exclusive, for
//                                       counting system calls (strace -c)
//        With ZUBO_BENCH_PREAD set in the environment the files are read
//        with pread, as on a network file system, never through mappings.
//        db_scan_bench reindex <table>  one full reindex, exclusive (for
//                                       profiling the rebuild)
//        db_scan_bench append <table> <records> [bulk]   appends to an
//                                       existing table, shared, each record
//                                       committed alone, or under the file lock
//                                       a thousand at a time (strace -c)
//        db_scan_bench range <table> <prefix>   a shared scan by CODICE under
//                                       a scope, one field read per record
//                                       (for profiling ranged scans)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/read_map.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "db_scan_bench: %s\n", what.c_str());
  std::exit(1);
}

void Check(bool ok, const db::DbServer& t, const char* what) {
  if (!ok) Die(std::string(what) + ": " + t.Status().ToString());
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

std::string ItemCode(uint64_t n) { return "ART" + rt::Str(static_cast<double>(n % 5000), 6); }

void MakeTable(const std::string& path, uint64_t records) {
  if (!db::DbServer::Create(path, Fields()).ok()) Die("create table");
  db::DbServer t;
  Check(t.Open(path, false), t, "open exclusive");
  for (uint64_t i = 0; i < records; ++i) {
    const std::string prot = rt::Str(static_cast<double>(i / 10 + 1), 12);
    Check(t.Append(), t, "append");
    t.FieldPut("FPROT", prot);
    t.FieldPut("CODICE", ItemCode(i * 7919));
    t.FieldPut("DESCRIZ", "Descrizione della riga " + std::to_string(i));
    t.FieldPut("UNITA", std::string("PZ"));
    t.FieldPut("QTA", static_cast<double>(i % 100 + 1));
    t.FieldPut("LISTUFF", static_cast<double>(i % 1000) / 10.0);
    t.FieldPut("COD_IVA", std::string("22"));
    t.FieldPut("ALI_IVA", 22.0);
    t.FieldPut("TIPO", std::string(i % 3 == 0 ? "V" : "A"));
    t.FieldPut("NEXTRIG", prot + rt::Str(static_cast<double>(i % 10 + 1), 5));
    Check(t.Commit(), t, "commit");
  }
  const char* tags[][2] = {{"CODICE", "CODICE"},  {"APROT", "APROT+O+NEXTRIG"}, {"OPROT", "OPROT+O+NEXTRIG"},
                           {"DPROT", "DPROT+O+NEXTRIG"}, {"FPROT", "FPROT+NEXTRIG+O"}, {"NPROT", "NPROT+O+NEXTRIG"},
                           {"NRIGA", "NEXTRIG"}};
  for (const auto& tag : tags) {
    db::OrderSpec order;
    order.tag = tag[0];
    order.key = tag[1];
    Check(t.CreateOrder(order), t, "create order");
  }
}

// Reads every field of the current record; returns a checksum.
double ReadAll(const db::DbServer& t) {
  double sum = 0;
  for (int f = 1; f <= t.FieldCount(); ++f) {
    const db::Value v = t.FieldGet(f);
    if (const double* d = std::get_if<double>(&v)) sum += *d;
    if (const std::string* s = std::get_if<std::string>(&v)) sum += static_cast<double>(s->size());
  }
  return sum;
}

uint64_t Scan(db::DbServer& t) {
  uint64_t n = 0;
  double sum = 0;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    sum += ReadAll(t);
    ++n;
  }
  if (sum < 0) Die("scan");
  return n;
}

// ---- the MOVIDOC-shaped table: memos and a descending tag ----

const std::vector<db::FieldSpec>& DocFields() {
  static const std::vector<db::FieldSpec> fields = {
      {"CAUSALE", 'C', 3, 0},  {"NUMDOC", 'C', 10, 0}, {"DATADOC", 'D', 8, 0}, {"CODCLI", 'C', 8, 0},
      {"RAGSOC", 'C', 40, 0},  {"TOTALE", 'N', 12, 2}, {"PAGAM", 'C', 4, 0},   {"NOTE", 'M', 10, 0},
  };
  return fields;
}

// A document's note: a few lines of mostly plain text, now and then an
// accented letter or a euro sign, as users write them.
std::string NoteOf(uint64_t n) {
  std::string note = "Consegna presso il magazzino del cliente " + std::to_string(n % 977) +
                     "\r\nTelefonare prima della consegna; scarico con sponda idraulica.";
  if (n % 4 == 0) note += "\r\nMerce gi\xE0 pagata con bonifico, \x80 " + std::to_string(n % 5000) + ",00.";
  if (n % 3 == 0) note += "\r\nRiferimento ordine " + std::to_string(n * 7 % 100000) + " del mese scorso.";
  return rt::Cp1252ToUtf8(note);
}

// The tags of a MOVIDOC-shaped table: dates newest first, and numbers.
void AddDocTags(db::DbServer& t) {
  Check(t.CreateOrder({"DATA", "DTOS(DATADOC)+NUMDOC", "", true, "", {}, 10}), t, "create order");
  Check(t.CreateOrder({"NUMDOC", "NUMDOC", "", false, "", {}, 10}), t, "create order");
}

void MakeDocTable(const std::string& path, uint64_t records) {
  if (!db::DbServer::Create(path, DocFields()).ok()) Die("create table");
  db::DbServer t;
  Check(t.Open(path, false), t, "open exclusive");
  for (uint64_t i = 0; i < records; ++i) {
    Check(t.Append(), t, "append");
    t.FieldPut("CAUSALE", std::string(i % 5 == 0 ? "DDT" : "FV"));
    t.FieldPut("NUMDOC", rt::Str(static_cast<double>(i + 1), 10));
    t.FieldPut("DATADOC", rt::Date::FromYmd(2020 + static_cast<int>(i * 5 / records), 1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28)));
    t.FieldPut("CODCLI", "C" + rt::Str(static_cast<double>(i * 7919 % 3000), 7));
    t.FieldPut("RAGSOC", "Cliente " + std::to_string(i * 7919 % 3000) + " S.r.l.");
    t.FieldPut("TOTALE", static_cast<double>(i % 100000) / 7.0);
    t.FieldPut("PAGAM", std::string("RB60"));
    t.FieldPut("NOTE", NoteOf(i));
    Check(t.Commit(), t, "commit");
  }
  AddDocTags(t);
}

// A long note, up to 30,000 characters, in which about 15% of the
// characters are accented letters or euro signs: words of a few letters,
// each with one of them (UTF-8, as the program puts it).
std::string LongNoteOf(uint64_t n) {
  static const char* const kWords[] = {"gi\u00E0", "perch\u00E9", "citt\u00E0", "pi\u00F9", "per\u00F2",
                                       "qualit\u00E0", "\u20AC", "luned\u00EC", "\u00C8", "societ\u00E0"};
  uint64_t x = n * 6364136223846793005ull + 1442695040888963407ull;
  const auto next = [&x] {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x >> 33;
  };
  const size_t length = next() % 30001;
  std::string note;
  size_t chars = 0;
  while (chars < length) {
    const uint64_t r = next();
    const char* word = kWords[(r >> 8) % std::size(kWords)];
    const char* gap = (r >> 16) % 12 == 0 ? "\r\n" : " ";
    note.append(word).append(gap);
    chars += rt::Len(word) + std::strlen(gap);
  }
  return rt::Left(note, static_cast<long>(length));
}

void MakeLongMemoTable(const std::string& path, uint64_t records) {
  if (!db::DbServer::Create(path, DocFields()).ok()) Die("create table");
  db::DbServer t;
  Check(t.Open(path, false), t, "open exclusive");
  for (uint64_t i = 0; i < records; ++i) {
    Check(t.Append(), t, "append");
    t.FieldPut("CAUSALE", std::string("FV"));
    t.FieldPut("NUMDOC", rt::Str(static_cast<double>(i + 1), 10));
    t.FieldPut("DATADOC", rt::Date::FromYmd(2024, 1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28)));
    t.FieldPut("CODCLI", "C" + rt::Str(static_cast<double>(i * 7919 % 3000), 7));
    t.FieldPut("RAGSOC", "Cliente " + std::to_string(i * 7919 % 3000) + " S.r.l.");
    t.FieldPut("TOTALE", static_cast<double>(i % 100000) / 7.0);
    t.FieldPut("PAGAM", std::string("RB60"));
    t.FieldPut("NOTE", LongNoteOf(i));
    Check(t.Commit(), t, "commit");
  }
  AddDocTags(t);
}

// One walk of the current order, one field read per record; returns the count.
uint64_t Walk(db::DbServer& t, bool down) {
  uint64_t n = 0;
  size_t sum = 0;
  for (down ? t.GoTop() : t.GoBottom(); !t.Eof() && !t.Bof(); t.Skip(down ? 1 : -1)) {
    sum += std::get<std::string>(t.FieldGet("NUMDOC")).size();
    ++n;
  }
  if (sum == 0 && n > 0) Die("walk");
  return n;
}

// The best of three runs of fn (the first warms the page cache).
double Best(const std::function<void()>& fn) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, Seconds(fn));
  return best;
}

// Puts the "being updated" mark into an index header, as a writer killed in
// the middle of a commit leaves it.
void LeaveMark(const std::string& cdx) {
  FILE* f = std::fopen(cdx.c_str(), "r+b");
  if (f == nullptr || std::fseek(f, 16, SEEK_SET) != 0 || std::fwrite("ZUPD", 1, 4, f) != 4) Die("mark");
  std::fclose(f);
}

// python3-dbfread's time for reading every record of the table (the
// interpreter's start not counted); negative when it cannot run.
double Dbfread(const std::string& path) {
  const std::string script =
      "import sys, time\n"
      "from dbfread import DBF\n"
      "t0 = time.perf_counter()\n"
      "n = sum(1 for _ in DBF(sys.argv[1], encoding='cp1252'))\n"
      "print(time.perf_counter() - t0, n)\n";
  const std::string cmd = "/usr/bin/python3 -c \"" + script + "\" '" + path + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  double secs = -1;
  unsigned long long n = 0;
  if (std::fscanf(p, "%lf %llu", &secs, &n) != 2) secs = -1;
  ::pclose(p);
  return secs;
}

// One full scan of an existing table: by its first tag when `byTag`.
int ScanOnly(const std::string& path, bool byTag, bool exclusive) {
  db::DbServer t;
  Check(t.Open(path, !exclusive), t, "open");
  if (byTag) Check(t.SetOrder(1), t, "order");
  std::printf("%llu records scanned\n", static_cast<unsigned long long>(Scan(t)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("ZUBO_BENCH_PREAD") != nullptr) db::SetMappedReadsEnabled(false);
  if (argc >= 3 && std::string(argv[1]) == "scan") {
    const std::string how = argc > 3 ? argv[3] : "";
    return ScanOnly(argv[2], how.find("tag") != std::string::npos, how.find("exclusive") != std::string::npos);
  }
  if (argc == 3 && std::string(argv[1]) == "reindex") {
    db::DbServer x;
    Check(x.Open(argv[2], false), x, "open exclusive");
    const double secs = Seconds([&] { Check(x.Reindex(), x, "reindex"); });
    std::printf("reindex %.3f s\n", secs);
    return 0;
  }
  if (argc >= 4 && std::string(argv[1]) == "append") {
    const bool bulk = argc > 4 && std::string(argv[4]) == "bulk";
    const uint64_t records = std::strtoull(argv[3], nullptr, 10);
    db::DbServer t;
    Check(t.Open(argv[2]), t, "open shared");
    const double secs = Seconds([&] {
      for (uint64_t i = 0; i < records; ++i) {
        if (bulk && i % 1000 == 0) Check(t.FLock(), t, "file lock");
        Check(t.Append(), t, "append");
        t.FieldPut("FPROT", rt::Str(static_cast<double>(900000 + i / 10), 12));
        t.FieldPut("CODICE", ItemCode(i * 7919));
        t.FieldPut("QTA", static_cast<double>(i % 100 + 1));
        t.FieldPut("NEXTRIG", rt::Str(static_cast<double>(900000 + i / 10), 12) + rt::Str(static_cast<double>(i % 10 + 1), 5));
        Check(t.Commit(), t, "commit");
        if (!bulk || i % 1000 == 999 || i + 1 == records) Check(t.Unlock(), t, "unlock");
      }
    });
    std::printf("%llu records appended: %.3f s\n", static_cast<unsigned long long>(records), secs);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "range") {
    db::DbServer t;
    Check(t.Open(argv[2]), t, "open shared");
    Check(t.SetOrder("CODICE"), t, "order");
    uint64_t n = 0;
    const double secs = Seconds([&] {
      t.OrderScope(db::DbServer::kTop, std::string(argv[3]));
      t.OrderScope(db::DbServer::kBottom, std::string(argv[3]));
      double sum = 0;
      for (t.GoTop(); !t.Eof(); t.Skip(1)) {
        sum += std::get<double>(t.FieldGet("QTA"));
        ++n;
      }
      if (sum < 0) Die("scan");
    });
    std::printf("range scan of %llu records: %.3f s\n", static_cast<unsigned long long>(n), secs);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "make") {
    MakeTable(argv[2], std::strtoull(argv[3], nullptr, 10));
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "makememos") {
    MakeLongMemoTable(argv[2], std::strtoull(argv[3], nullptr, 10));
    return 0;
  }
  uint64_t records = 50000;
  if (argc > 1) records = std::strtoull(argv[1], nullptr, 10);
  if (records < 10) records = 10;
  char tmpl[] = "/tmp/db_scan_bench_XXXXXX";
  if (!::mkdtemp(tmpl)) Die("temporary folder");
  const std::string folder = std::string(tmpl) + "/";
  const std::string path = folder + "giormag.tdz";
  MakeTable(path, records);

  db::DbServer t;
  Check(t.Open(path), t, "open shared");
  struct Row {
    const char* name;
    double secs;
    uint64_t records;
  };
  std::vector<Row> rows;
  uint64_t n = 0;
  rows.push_back({"full scan, record order", Seconds([&] { n = Scan(t); }), n});
  rows.back().records = n;
  Check(t.SetOrder("CODICE"), t, "order");
  rows.push_back({"full scan, by tag", Seconds([&] { n = Scan(t); }), 0});
  rows.back().records = n;
  t.OrderScope(db::DbServer::kTop, std::string("ART  1"));
  t.OrderScope(db::DbServer::kBottom, std::string("ART  1"));
  rows.push_back({"scoped scan, by tag", Seconds([&] { n = Scan(t); }), 0});
  rows.back().records = n;
  t.ClearScope();
  t.SetFilter("TIPO = 'V'");
  rows.push_back({"filtered scan, by tag", Seconds([&] { n = Scan(t); }), 0});
  rows.back().records = n;
  t.ClearFilter();
  db::DbServer x;
  t.Close();
  Check(x.Open(path, false), x, "open exclusive");
  rows.push_back({"full scan, exclusive", Seconds([&] { n = Scan(x); }), 0});
  rows.back().records = n;
  x.Close();
  const double dbfread = Dbfread(path);

  // The MOVIDOC-shaped table.
  const std::string docs = folder + "movidoc.tdz";
  MakeDocTable(docs, records);
  std::vector<Row> docRows;
  {
    db::DbServer d;
    Check(d.Open(docs), d, "open shared");
    docRows.push_back({"full scan with memos", Best([&] { n = Scan(d); }), 0});
    docRows.back().records = n;
  }
  const double dbfreadDocs = Dbfread(docs);
  // Long memos with accented letters, made and read as one MOVIDOC-shaped
  // table of the same number of records and the same tags (about 750 MB of
  // memos at 50,000). Tags matter to a shared scan: their header counters
  // let a run of records read at once serve the steps that follow without a
  // lock each (a table without a structural index takes one per step).
  const std::string longDocs = folder + "longmemo.tdz";
  MakeLongMemoTable(longDocs, records);
  {
    db::DbServer d;
    Check(d.Open(longDocs), d, "open shared");
    docRows.push_back({"full scan, long memos", Best([&] { n = Scan(d); }), 0});
    docRows.back().records = n;
  }
  const double dbfreadLong = Dbfread(longDocs);
  for (const char* ext : {".tdz", ".fpt", ".cdx"}) std::filesystem::remove(folder + "longmemo" + ext);
  struct WalkRow {
    const char* name;
    double against;
    double physical;
  };
  std::vector<WalkRow> walks;
  {
    db::DbServer d;
    Check(d.Open(docs), d, "open shared");
    Check(d.SetOrder("DATA"), d, "order");
    const double top = Best([&] { Walk(d, true); });
    const double bottom = Best([&] { Walk(d, false); });
    walks.push_back({"descending tag top-down", top, bottom});
    Check(d.SetOrder("NUMDOC"), d, "order");
    const double up = Best([&] { Walk(d, false); });
    const double down = Best([&] { Walk(d, true); });
    walks.push_back({"ascending tag upward", up, down});
  }

  // The repair of a 100,000-record index left half updated, against a Reindex.
  const std::string big = folder + "repair.tdz";
  MakeTable(big, 100000);
  double reindex = 0;
  {
    db::DbServer x;
    Check(x.Open(big, false), x, "open exclusive");
    reindex = Best([&] { Check(x.Reindex(), x, "reindex"); });
  }
  double repair = 1e9;
  for (int i = 0; i < 3; ++i) {
    db::DbServer w;
    Check(w.Open(big), w, "open shared");
    Check(w.GoTo(1), w, "goto");
    Check(w.FieldPut("QTA", static_cast<double>(i + 1)), w, "field");
    LeaveMark(folder + "repair.cdx");
    repair = std::min(repair, Seconds([&] { Check(w.Commit(), w, "commit (repair)"); }));
    if (w.IndexStale()) Die("not repaired");
  }
  std::filesystem::remove_all(folder);

  std::printf("%llu records; python3-dbfread full read: %.3f s\n", static_cast<unsigned long long>(records), dbfread);
  std::printf("%-26s %8s %10s %8s\n", "scan", "records", "engine s", "ratio");
  for (const Row& r : rows) {
    std::printf("%-26s %8llu %10.4f %8.3f\n", r.name, static_cast<unsigned long long>(r.records), r.secs,
                dbfread > 0 ? r.secs / dbfread : 0.0);
  }
  std::printf("\nMOVIDOC-shaped table, memos and a descending tag; python3-dbfread full read with memos: %.3f s\n",
              dbfreadDocs);
  std::printf("(long memos: up to 30,000 characters, 15%% of them accented; python3-dbfread: %.3f s)\n",
              dbfreadLong);
  for (const Row& r : docRows) {
    const double against = &r == &docRows.back() ? dbfreadLong : dbfreadDocs;
    std::printf("%-26s %8llu %10.4f %8.3f  (goal <= 0.10)\n", r.name, static_cast<unsigned long long>(r.records),
                r.secs, against > 0 ? r.secs / against : 0.0);
  }
  std::printf("%-26s %10s %10s %8s\n", "walk against the tree", "walk s", "physical s", "ratio");
  for (const WalkRow& w : walks) {
    std::printf("%-26s %10.4f %10.4f %8.3f  (goal <= 1.5)\n", w.name, w.against, w.physical, w.against / w.physical);
  }
  std::printf("\nrepair of a 100000-record index with 7 tags by the next write: %.3f s; Reindex: %.3f s; "
              "ratio %.3f (goal <= 1.5)\n",
              repair, reindex, repair / reindex);
  return 0;
}
