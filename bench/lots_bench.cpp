// The lot code search (TRACKFIND) of one code carried by 10 lines in each of
// three business years, while each year holds 10,000 and then 100,000
// coded lines: the code's rows are sought on the code's tag, each line on
// its key and each document on its protocol, so the time of a search should
// not follow the years' size. Prints, for each size, the time of the
// searches in one dialog and of whole dialogs (each opening its tables),
// and the growth of each from the smaller size to the larger (goal for the
// search: at most 2.0).
//
// Usage: lots_bench [small] [large]   (default 10000 100000). Runs in a
// temporary folder that it removes.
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
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"
#include "production/core/trackfind.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kYears[] = {2024, 2025, 2026};
constexpr int kCodedLines = 10;
constexpr int kRuns = 100;
// The machine may be shared: the best of a few timings of the same runs.
constexpr int kRepeats = 5;
constexpr int kLinesPerHeader = 10;

using bench::Die;
using bench::MakeTable;
using bench::Put;

// Protocols start again every year, and line keys are protocol and row, as
// real ones are: the same keys come back in every year.
std::string Protocol(long n) { return rt::PadL(std::to_string(n + 1), 12); }
std::string LineKey(long i) { return Protocol(i / kLinesPerHeader) + rt::PadL(std::to_string(i % kLinesPerHeader + 1), 5); }
// Every line carries a code; one in lines / kCodedLines carries "L1".
bool Searched(long i, long lines) { return i % (lines / kCodedLines) == 0; }

struct Times {
  double search = 0;
  double dialog = 0;
};

Times Run(long lines) {
  char pattern[] = "/tmp/lots_bench_XXXXXX";
  const char* root = ::mkdtemp(pattern);
  if (root == nullptr) Die("no temporary folder");
  const std::string data = std::string(root) + "/";
  for (const int year : kYears) {
    const std::string folder = data + std::to_string(year) + "/";
    std::filesystem::create_directory(folder);
    MakeTable(folder, "MOVIDOC", [&](db::DbServer& t) {
      for (long h = 0; h < lines / kLinesPerHeader; ++h) {
        if (!t.Append()) Die(t.Status().ToString());
        Put(t, "NUMPROT", Protocol(h));
        Put(t, "CAUSALE", std::string("BVD"));
        Put(t, "DATAPROT", rt::Date::FromYmd(year, 1 + static_cast<int>(h % 12), 10));
        Put(t, "DATADOC", rt::Date::FromYmd(year, 1 + static_cast<int>(h % 12), 10));
        Put(t, "NUMDOC", std::to_string(h + 1));
        Put(t, "NOME", std::string("CLIENTE ") + std::to_string(h % 500));
      }
    });
    MakeTable(folder, "GIORMAG", [&](db::DbServer& t) {
      for (long i = 0; i < lines; ++i) {
        if (!t.Append()) Die(t.Status().ToString());
        Put(t, "DPROT", Protocol(i / kLinesPerHeader));
        Put(t, "NEXTRIG", LineKey(i));
        Put(t, "CODICE", std::string("ART") + std::to_string(i % 50));
        Put(t, "QTA", 1.0);
      }
    });
  }
  // Each year's lot codes: its own and, as every new year copies them,
  // those of the earlier years.
  for (const int last : kYears) {
    MakeTable(data + std::to_string(last) + "/", "TCODE", [&](db::DbServer& t) {
      for (const int year : kYears) {
        if (year > last) continue;
        for (long i = 0; i < lines; ++i) {
          if (!t.Append()) Die(t.Status().ToString());
          Put(t, "NRIGA", LineKey(i));
          Put(t, "TCODE", Searched(i, lines) ? std::string("L1") : "X" + std::to_string(year) + "-" + std::to_string(i));
          Put(t, "QCODE", 1.0);
        }
      }
    });
  }
  const std::string working = data + "2026/";
  data::SetTableFolders({data, data, working});
  const size_t expected = static_cast<size_t>(kRuns) * kCodedLines * std::size(kYears);
  Times best;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    // Searches: the same code searched anew in one open dialog.
    production::TrackfindLogic open(data, "2026", {"2024", "2025", "2026"});
    size_t found = 0;
    auto start = Clock::now();
    for (int r = 0; r < kRuns; ++r) {
      // A changed code starts again at the working year; "L" finds only the L1 rows.
      for (size_t step = 0; step < std::size(kYears); ++step) open.FIND(r % 2 == 0 ? "L1" : "L");
      found += open.Found().size();
    }
    const double search = std::chrono::duration<double>(Clock::now() - start).count();
    if (found != expected) Die("the coded lines were not all found");
    // Dialogs: each opens the working year's codes and each year's tables.
    found = 0;
    start = Clock::now();
    for (int r = 0; r < kRuns; ++r) {
      production::TrackfindLogic find(data, "2026", {"2024", "2025", "2026"});
      for (size_t step = 0; step < std::size(kYears); ++step) find.FIND("L1");
      found += find.Found().size();
    }
    const double dialog = std::chrono::duration<double>(Clock::now() - start).count();
    if (found != expected) Die("the coded lines were not all found");
    if (repeat == 0 || search < best.search) best.search = search;
    if (repeat == 0 || dialog < best.dialog) best.dialog = dialog;
  }
  data::SetTableFolders({});
  std::filesystem::remove_all(root);
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long small = argc > 1 ? std::atol(argv[1]) : 10000;
  const long large = argc > 2 ? std::atol(argv[2]) : 100000;
  const Times a = Run(small);
  const Times b = Run(large);
  std::printf("TRACKFIND search (best of %d x %d searches, 3 years, %d coded lines a year): %8ld lines a year %8.4f s"
              "   %8ld lines a year %8.4f s   growth %.2f\n",
              kRepeats, kRuns, kCodedLines, small, a.search, large, b.search, b.search / a.search);
  std::printf("TRACKFIND dialog (best of %d x %d dialogs, tables opened each time):            %8ld lines a year %8.4f s"
              "   %8ld lines a year %8.4f s   growth %.2f\n",
              kRepeats, kRuns, small, a.dialog, large, b.dialog, b.dialog / a.dialog);
  std::printf("goal: search growth at most 2.00\n");
  return 0;
}
