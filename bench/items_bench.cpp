// The item list as its users meet it: opening the items tab (order, range
// and the first screenful of rows) and the type-ahead description search
// (each keystroke one seek and a screenful of rows), over 1,000 and 100,000
// items. Prints the time per operation at both sizes and the growth ratio
// (goal: at most 2.0, since every step is an index seek, never a scan).
//
// Usage: items_bench. Runs in a temporary folder that it removes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "items/core/items.h"
#include "items/logic/item_list_logic.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kScreen = 30;  // rows the list shows at once
constexpr int kSearches = 2000;

double Seconds(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "items_bench: %s\n", what.c_str());
  std::exit(1);
}

const char* const kWords[] = {"VITE", "DADO", "BULLONE", "RONDELLA", "TASSELLO", "CHIODO", "PERNO", "MOLLA",
                              "STAFFA", "GANCIO", "CERNIERA", "MANIGLIA", "SERRATURA", "CAVO", "TUBO", "RACCORDO"};

std::string Description(std::mt19937& rng) {
  std::uniform_int_distribution<int> word(0, 15);
  std::uniform_int_distribution<int> size(1, 999);
  return std::string(kWords[word(rng)]) + " " + kWords[word(rng)] + " M" + std::to_string(size(rng));
}

// A year folder holding `count` items of every kind, with every tag.
void MakeItems(const std::string& folder, int count) {
  const data::TableDef* def = data::FindTable("ITEMS");
  const data::TableDef* entries[] = {def};
  if (!data::CREAMYDB(folder, entries, true, {}).empty()) Die("cannot create items");
  db::DbServer t;
  if (!t.OpenIn(folder, def->file, false)) Die("cannot open items");
  std::mt19937 rng(7);
  const char* kinds = "IIIIIIPBC";
  for (int i = 1; i <= count; ++i) {
    t.Append();
    const std::string code = std::to_string(i);
    t.FieldPut("CODICE", db::Value(std::string(12 - code.size(), ' ') + code));
    t.FieldPut("TIPO", db::Value(std::string(1, kinds[i % 9])));
    t.FieldPut("DESCRIZ", db::Value(Description(rng)));
    t.FieldPut("LISTINO1", db::Value(static_cast<double>(i % 1000) / 10));
  }
  t.Commit();
  for (const data::TagDef& tag : def->tags) {
    if (!t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending,
                        "", {}, 10000})) {
      Die("cannot index items");
    }
  }
}

// Reads the screenful of rows from where the table stands, as the browser does.
void ReadScreen(items::ITEMS& t) {
  for (int i = 0; i < kScreen && !t.Eof(); ++i, t.Skip()) {
    (void)t.CODICE();
    (void)t.DESCRIZ();
    (void)t.LISTINO1();
  }
}

struct Times {
  double open = 0;    // seconds per opening of the items tab
  double search = 0;  // seconds per keystroke
};

Times Measure(const std::string& root, int count) {
  const std::string year = root + std::to_string(count) + "/";
  std::filesystem::create_directories(year);
  MakeItems(year, count);
  data::SetTableFolders({root, root, year});
  items::ITEMS table;
  if (!table.IsOpen()) Die("cannot open the item table");
  items::ItemListFilter filter(table, "");
  Times times;
  constexpr int kOpenings = 200;
  times.open = Seconds([&] {
                 for (int i = 0; i < kOpenings; ++i) {
                   filter.FILTRA(i % 2 == 0 ? items::ItemTab::kArticoli : items::ItemTab::kTutti);
                   ReadScreen(table);
                 }
               }) / kOpenings;
  filter.FILTRA(items::ItemTab::kArticoli);
  std::mt19937 rng(11);
  int keystrokes = 0;
  times.search = Seconds([&] {
                   for (int i = 0; i < kSearches; ++i) {
                     const std::string typed = Description(rng);
                     for (size_t n = 1; n <= 6; ++n, ++keystrokes) {
                       filter.SearchDescription(typed.substr(0, n));
                       ReadScreen(table);
                     }
                   }
                 }) / keystrokes;
  return times;
}

}  // namespace

int main() {
  rt::StderrSink quiet;
  rt::ScopedMessageSink sinkGuard(quiet);
  char pattern[] = "/tmp/items_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) Die("no temporary folder");
  const std::string root = std::string(pattern) + "/";
  const Times small = Measure(root, 1000);
  const Times large = Measure(root, 100000);
  std::filesystem::remove_all(pattern);
  std::printf("%-32s %12s %12s %8s\n", "step", "1,000 items", "100,000", "ratio");
  std::printf("%-32s %10.1fus %10.1fus %8.2f\n", "open items tab + 30 rows", small.open * 1e6, large.open * 1e6,
              large.open / small.open);
  std::printf("%-32s %10.1fus %10.1fus %8.2f\n", "type-ahead keystroke + 30 rows", small.search * 1e6,
              large.search * 1e6, large.search / small.search);
  std::printf("goal: ratio at most 2.00\n");
  return 0;
}
