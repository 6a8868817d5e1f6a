// The stock recomputation over a year of 100,000 and of 1,000,000 journal
// lines (5,000 and 50,000 items, twenty lines each, ten lines a document,
// a takings record for every twentieth line, two registered sites). Prints
// the time of each run, the time per line and the growth ratio per line
// (goal: at most 1.5: every pass is sequential and each header is sought
// once, so the time grows with the lines but for the depth of the indexes
// that the seeks and the new site rows go through).
//
// Usage: warehouse_bench. Runs in a temporary folder that it removes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "base/globals.h"
#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "platform/rt/messages.h"
#include "warehouse/stock/inventario.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "warehouse_bench: %s\n", what.c_str());
  std::exit(1);
}

// A table of the dictionary created empty in `folder`, open exclusively.
void Create(db::DbServer& t, const std::string& folder, const char* symbol) {
  const data::TableDef* def = data::FindTable(symbol);
  const data::TableDef* entries[] = {def};
  if (!data::CREAMYDB(folder, entries, true, {}).empty()) Die(std::string("cannot create ") + symbol);
  if (!t.OpenIn(folder, def->file, false)) Die(std::string("cannot open ") + symbol);
}

void Index(db::DbServer& t, const char* symbol) {
  t.Commit();
  for (const data::TagDef& tag : data::FindTable(symbol)->tags) {
    if (!t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending,
                        "", {}, 100000})) {
      Die(std::string("cannot index ") + symbol);
    }
  }
  t.Close();
}

std::string Pad(const std::string& s, size_t n) { return std::string(n > s.size() ? n - s.size() : 0, ' ') + s; }

void MakeYear(const std::string& year, int lines) {
  const int items = lines / 20;
  std::mt19937 rng(17);
  {
    // The registry as the program makes it: tags first, then the sites.
    db::DbServer t;
    Create(t, year, "ANAGRAFI");
    Index(t, "ANAGRAFI");
    if (!t.OpenIn(year, data::FindTable("ANAGRAFI")->file, false)) Die("cannot open ANAGRAFI");
    for (const char* site : {"SEDE A", "SEDE B"}) {
      t.Append();
      t.FieldPut("NOME", db::Value(std::string(site)));
      t.FieldPut("T4", db::Value(std::string("X")));
    }
    t.Commit();
  }
  {
    db::DbServer t;
    Create(t, year, "ITEMS");
    for (int i = 1; i <= items; ++i) {
      t.Append();
      t.FieldPut("CODICE", db::Value(Pad(std::to_string(i), 12)));
      t.FieldPut("TIPO", db::Value(std::string(i % 10 == 0 ? "P" : "I")));
      t.FieldPut("DESCRIZ", db::Value("ARTICOLO " + std::to_string(i)));
    }
    Index(t, "ITEMS");
  }
  const char* const causali[] = {"BAD", "BAF", "BVD", "BVF", "BVN", "M_C", "M_S", "MI_", "BVO", "BAO"};
  const char* const sites[] = {"", "SEDE A", "SEDE B"};
  const int documents = lines / 10;
  {
    db::DbServer t;
    Create(t, year, "MOVIDOC");
    for (int d = 1; d <= documents; ++d) {
      const std::string causale = causali[d % 10];
      t.Append();
      t.FieldPut("NUMPROT", db::Value(Pad(std::to_string(d), 12)));
      t.FieldPut("CAUSALE", db::Value(causale));
      t.FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(2024, 1 + d % 12, 1 + d % 28)));
      t.FieldPut("NUMDOC", db::Value(Pad(std::to_string(d), 15)));
      t.FieldPut("TONOME", db::Value(std::string(sites[d % 3])));
      t.FieldPut("NOME", db::Value(std::string(causale == "MI_" ? sites[(d + 1) % 3] : "FORNITORE")));
    }
    Index(t, "MOVIDOC");
  }
  {
    db::DbServer t;
    Create(t, year, "GIORMAG");
    std::uniform_int_distribution<int> item(1, items);
    std::uniform_int_distribution<int> qty(1, 9);
    for (int l = 0; l < lines; ++l) {
      const int d = 1 + l / 10;
      const std::string causale = causali[d % 10];
      const char kind = causale[2];
      const std::string protocol = Pad(std::to_string(d), 12);
      t.Append();
      t.FieldPut("CODICE", db::Value(Pad(std::to_string(item(rng)), 12)));
      t.FieldPut("DESCRIZ", db::Value(std::string("RIGA")));
      t.FieldPut(kind == 'O' ? "OPROT" : kind == 'D' ? "DPROT" : kind == 'F' ? "FPROT" : kind == 'N' ? "NPROT" : "APROT",
                 db::Value(protocol));
      t.FieldPut("M", db::Value(std::string(kind == 'O' ? "O" : kind == '_' ? "" : "X")));
      t.FieldPut("TIPO", db::Value(std::string("I")));
      t.FieldPut("QTA", db::Value(static_cast<double>(qty(rng))));
      t.FieldPut("COSTO_C", db::Value(2.5));
      t.FieldPut("COSTO_S", db::Value(2.5));
      t.FieldPut("COSTO_V", db::Value(4.0));
    }
    Index(t, "GIORMAG");
  }
  {
    db::DbServer t;
    Create(t, year, "VCORRISP");
    std::uniform_int_distribution<int> item(1, items);
    for (int r = 0; r < lines / 20; ++r) {
      t.Append();
      t.FieldPut("CODICE", db::Value(Pad(std::to_string(item(rng)), 12)));
      t.FieldPut("QTA", db::Value(1.0));
      t.FieldPut("VALORE", db::Value(2.5));
    }
    Index(t, "VCORRISP");
  }
  for (const char* symbol : {"QTASEDE", "QSEDEAP", "LOCK"}) {
    db::DbServer t;
    Create(t, year, symbol);
    Index(t, symbol);
  }
}

double Measure(const std::string& root, int lines) {
  const std::string data = root + std::to_string(lines) + "/";
  const std::string year = data + "2024/";
  std::filesystem::create_directories(year);
  MakeYear(year, lines);
  data::SetTableFolders({data, root, year});
  shell::Glob().dataFolder = data;
  shell::Glob().yearFolder = year;
  shell::Glob().workingYear = "2024";
  const auto start = Clock::now();
  const warehouse::InventarioOutcome out = warehouse::INVENTARIO("2024");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!out.ran || !out.sitesRebuilt) Die("the recomputation did not run");
  return seconds;
}

}  // namespace

int main() {
  rt::StderrSink quiet;
  rt::ScopedMessageSink sinkGuard(quiet);
  char pattern[] = "/tmp/warehouse_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) Die("no temporary folder");
  const std::string root = std::string(pattern) + "/";
  const double small = Measure(root, 100000);
  const double large = Measure(root, 1000000);
  std::filesystem::remove_all(pattern);
  std::printf("%-34s %12s %12s %8s\n", "stock recomputation", "100,000", "1,000,000", "ratio");
  std::printf("%-34s %11.2fs %11.2fs %8.2f\n", "whole run", small, large, large / small);
  std::printf("%-34s %10.2fus %10.2fus %8.2f\n", "per journal line", small / 1e5 * 1e6, large / 1e6 * 1e6,
              (large / 1e6) / (small / 1e5));
  std::printf("goal: per-line ratio at most 1.50 (linear growth, index depth aside)\n");
  return 0;
}
