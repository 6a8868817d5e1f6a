// The item history's yearly figures (ITEMMOVI:MATRICI) of one item with 50
// lines in its year, while the year's lines of the other items number 10,000
// and 100,000: the item's lines are sought through their item-code index and
// each header by its protocol, so the time should not follow the year's
// size. Prints the time of each size and the growth from the smaller to the
// larger (goal: at most 2.0).
//
// Usage: item_history_bench [small] [large]   (default 10000 100000). Runs in
// a temporary folder that it removes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_tables.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "itemhistory/itemmovi_logic.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItemLines = 50;
constexpr int kRuns = 200;
constexpr int kLinesPerHeader = 10;

using bench::Die;
using bench::MakeTable;
using bench::Put;

std::string Code(long n) {
  const std::string digits = std::to_string(n);
  return std::string(12 - digits.size(), ' ') + digits;
}

std::string Protocol(long n) { return "P" + std::to_string(n); }

double Run(long otherLines) {
  char pattern[] = "/tmp/item_history_bench_XXXXXX";
  const char* root = ::mkdtemp(pattern);
  if (root == nullptr) Die("no temporary folder");
  const std::string data = std::string(root) + "/";
  const std::string year = data + "2024/";
  std::filesystem::create_directory(year);
  const long headers = otherLines / kLinesPerHeader + kItemLines;
  MakeTable(year, "MOVIDOC", [&](db::DbServer& t) {
    for (long h = 0; h < headers; ++h) {
      if (!t.Append()) Die(t.Status().ToString());
      Put(t, "NUMPROT", Protocol(h));
      Put(t, "CAUSALE", std::string(h % 3 == 0 ? "BAF" : "BVF"));
      Put(t, "DATAPROT", rt::Date::FromYmd(2024, 1 + static_cast<int>(h % 12), 10));
      Put(t, "DATADOC", rt::Date::FromYmd(2024, 1 + static_cast<int>(h % 12), 10));
      Put(t, "NUMDOC", std::to_string(h + 1));
      Put(t, "NOME", std::string("CLIENTE ") + std::to_string(h % 500));
    }
  });
  MakeTable(year, "GIORMAG", [&](db::DbServer& t) {
    for (long i = 0; i < otherLines + kItemLines; ++i) {
      const bool mine = i % (otherLines / kItemLines + 1) == 0 && i / (otherLines / kItemLines + 1) < kItemLines;
      if (!t.Append()) Die(t.Status().ToString());
      Put(t, "FPROT", Protocol(mine ? otherLines / kLinesPerHeader + i % kItemLines : i / kLinesPerHeader));
      Put(t, "CODICE", Code(mine ? 1 : 2 + i % 5000));
      Put(t, "QTA", 2.0);
      Put(t, "LISTUFF", 10.0);
      Put(t, "UNITA", std::string("PZ"));
    }
  });
  MakeTable(year, "VCORRISP", [](db::DbServer&) {});
  MakeTable(year, "ITEMS", [](db::DbServer& t) {
    if (!t.Append()) Die(t.Status().ToString());
    Put(t, "CODICE", Code(1));
    Put(t, "DESCRIZ", std::string("VITE"));
  });
  data::SetTableFolders({data, data, year});
  const auto start = Clock::now();
  size_t rows = 0;
  for (int r = 0; r < kRuns; ++r) {
    itemhistory::ItemHistoryYear history(Code(1), "VITE", "Z", data, rt::Date::FromYmd(2025, 1, 1));
    history.MATRICI("2024");
    rows += history.Rows().size();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (rows != static_cast<size_t>(kRuns) * kItemLines) Die("the item's rows were not all found");
  data::SetTableFolders({});
  std::filesystem::remove_all(root);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const long small = argc > 1 ? std::atol(argv[1]) : 10000;
  const long large = argc > 2 ? std::atol(argv[2]) : 100000;
  const double a = Run(small);
  const double b = Run(large);
  std::printf("ITEMMOVI:MATRICI (%d runs, %d lines of the item): %8ld other lines %8.4f s   %8ld other lines %8.4f s"
              "   growth %.2f\n",
              kRuns, kItemLines, small, a, large, b, b / a);
  std::printf("goal: growth at most 2.00\n");
  return 0;
}
