// The job orders' materials list and effective-value update: COMVENMAT on a
// job order whose tree holds 1,000 and 10,000 nodes (among as many nodes of
// other job orders), and one UPCOMM call in a parts table of 1,000 and of
// 100,000 rows. Prints the time per node of COMVENMAT, the time of one
// UPCOMM call (the average of many), and their growth ratios (goal: at most
// 2.0: one index look-up per node, and one locked look-up and write per
// call, so only the depth of the indexes grows).
//
// Usage: joborder_bench. Runs in a temporary folder that it removes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/globals.h"
#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "plant/upcomm.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kJob = "24         1";

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "joborder_bench: %s\n", what.c_str());
  std::exit(1);
}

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

std::string Id(int n) { return rt::PadR(rt::PadL(std::to_string(n), 12), 20); }

// A year folder whose tree holds `nodes` nodes of the measured job order
// (ten children under each inner node) and as many of another one, and
// whose parts table holds `parts` rows of other job orders besides the
// measured one's row.
std::string MakeYear(const std::string& root, int nodes, int parts) {
  const std::string year = root + std::to_string(nodes) + "_" + std::to_string(parts) + "/";
  std::filesystem::create_directories(year);
  for (const char* symbol : {"LOCK", "COMMVO"}) {
    db::DbServer t;
    Create(t, year, symbol);
    Index(t, symbol);
  }
  {
    // Every charge holds its job order's header first.
    db::DbServer t;
    Create(t, year, "COMMESSE");
    t.Append();
    t.FieldPut("NPROT", db::Value(std::string(kJob)));
    Index(t, "COMMESSE");
  }
  {
    db::DbServer t;
    Create(t, year, "COMMPA_V");
    for (const char* job : {kJob, "24         2"}) {
      for (int i = 1; i <= nodes; ++i) {
        t.Append();
        t.FieldPut("CODICE", db::Value(rt::PadR(job, 20)));
        t.FieldPut("COMPON", db::Value("C" + std::to_string(i)));
        t.FieldPut("IDENTI", db::Value(Id(i)));
        t.FieldPut("PROPRI", db::Value(i == 1 ? Id(0) : Id((i - 2) / 10 + 1)));
        t.FieldPut("TIPO", db::Value(std::string(i % 7 == 0 ? "P" : "I")));
        t.FieldPut("DESCRIZ", db::Value("NODO " + std::to_string(i)));
      }
    }
    Index(t, "COMMPA_V");
  }
  {
    db::DbServer t;
    Create(t, year, "COMMPA");
    for (int i = 1; i <= parts; ++i) {
      t.Append();
      t.FieldPut("CODICE", db::Value(rt::PadR(rt::PadL(std::to_string(i % 500 + 2), 12), 20)));
      t.FieldPut("COMPON", db::Value("M" + std::to_string(i)));
      t.FieldPut("TIPO", db::Value(std::string("I")));
    }
    t.Append();
    t.FieldPut("CODICE", db::Value(rt::PadR(kJob, 20)));
    t.FieldPut("COMPON", db::Value(std::string("MAT")));
    Index(t, "COMMPA");
  }
  return year;
}

void Use(const std::string& root, const std::string& year) {
  data::SetTableFolders({root, root, year});
  shell::Glob().dataFolder = root;
  shell::Glob().yearFolder = year;
  shell::Glob().workingYear = "2024";
}

// Seconds per node of one COMVENMAT of the measured job order.
double MaterialsPerNode(const std::string& root, int nodes) {
  Use(root, MakeYear(root, nodes, 10));
  const auto start = Clock::now();
  const auto list = plant::COMVENMAT(kJob);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (list.empty()) Die("empty materials list");
  return seconds / nodes;
}

// Seconds of one UPCOMM call on the measured job order's row.
double OneCharge(const std::string& root, int parts) {
  Use(root, MakeYear(root, 10, parts));
  constexpr int kCalls = 200;
  const auto start = Clock::now();
  for (int i = 0; i < kCalls; ++i) {
    if (plant::UPCOMM("A", "D", kJob, "I", "MAT", "MATERIALE", "KG", 1, 2) != plant::UpcommResult::kBooked) {
      Die("UPCOMM refused");
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / kCalls;
}

}  // namespace

int main() {
  rt::StderrSink quiet;
  rt::ScopedMessageSink sinkGuard(quiet);
  char pattern[] = "/tmp/joborder_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) Die("no temporary folder");
  const std::string root = std::string(pattern) + "/";
  const double small = MaterialsPerNode(root, 1000);
  const double large = MaterialsPerNode(root, 10000);
  const double oneSmall = OneCharge(root, 1000);
  const double oneLarge = OneCharge(root, 100000);
  data::SetTableFolders({});
  std::filesystem::remove_all(pattern);
  std::printf("%-30s %12s %12s %8s\n", "", "small", "large", "ratio");
  std::printf("%-30s %10.2fus %10.2fus %8.2f\n", "COMVENMAT per node (1k/10k)", small * 1e6, large * 1e6, large / small);
  std::printf("%-30s %10.2fus %10.2fus %8.2f\n", "UPCOMM call (1k/100k rows)", oneSmall * 1e6, oneLarge * 1e6,
              oneLarge / oneSmall);
  std::printf("goal: both ratios at most 2.00\n");
  return 0;
}
