// The price-list recalculation over 10,000 and 100,000 items (every item
// locked first, then all four lists written, one commit per item). Prints
// the time per item at both sizes and the growth ratio (goal: at most 2.0:
// one pass over the selection with no per-item search; only the set of held
// locks grows with it).
//
// Usage: pricing_bench. Runs in a temporary folder that it removes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "pricing/calclistini_logic.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "pricing_bench: %s\n", what.c_str());
  std::exit(1);
}

// A year folder holding `count` items with an average value and every tag,
// and the lock-note table the locks are written to.
void MakeYear(const std::string& folder, int count) {
  for (const char* symbol : {"ITEMS", "LOCK"}) {
    const data::TableDef* def = data::FindTable(symbol);
    const data::TableDef* entries[] = {def};
    if (!data::CREAMYDB(folder, entries, true, {}).empty()) Die(std::string("cannot create ") + symbol);
    db::DbServer t;
    if (!t.OpenIn(folder, def->file, false)) Die(std::string("cannot open ") + symbol);
    if (std::string(symbol) == "ITEMS") {
      for (int i = 1; i <= count; ++i) {
        t.Append();
        const std::string code = std::to_string(i);
        t.FieldPut("CODICE", db::Value(std::string(12 - code.size(), ' ') + code));
        t.FieldPut("TIPO", db::Value(std::string("I")));
        t.FieldPut("VALOR_M", db::Value(static_cast<double>(i % 1000) / 10 + 1));
        t.FieldPut("ALI_IVA", db::Value(22.0));
      }
      t.Commit();
    }
    for (const data::TagDef& tag : def->tags) {
      if (!t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr),
                          !tag.ascending, "", {}, 10000})) {
        Die("cannot index");
      }
    }
  }
}

double PerItem(const std::string& root, int count) {
  const std::string year = root + std::to_string(count) + "/";
  std::filesystem::create_directories(year);
  MakeYear(year, count);
  data::SetTableFolders({root, root, year});
  pricing::RecalcRequest request;
  for (auto& list : request.lists) list = {"30", "0,01"};
  request.iva1 = true;
  const auto start = Clock::now();
  const pricing::RecalcResult r = pricing::RecalcLists(request);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (r.outcome != pricing::RecalcResult::Outcome::kDone || r.written != count) Die("the run did not finish");
  return seconds / count;
}

}  // namespace

int main() {
  rt::StderrSink quiet;
  rt::ScopedMessageSink sinkGuard(quiet);
  char pattern[] = "/tmp/pricing_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) Die("no temporary folder");
  const std::string root = std::string(pattern) + "/";
  const double small = PerItem(root, 10000);
  const double large = PerItem(root, 100000);
  std::filesystem::remove_all(pattern);
  std::printf("%-32s %12s %12s %8s\n", "step", "10,000 items", "100,000", "ratio");
  std::printf("%-32s %10.1fus %10.1fus %8.2f\n", "recalculation, per item", small * 1e6, large * 1e6,
              large / small);
  std::printf("goal: ratio at most 2.00\n");
  return 0;
}
