// The registry list and its type-ahead search by name, over 1,000 and over
// 100,000 subjects: opening the customers' list (its order, scope and first
// screen of rows through the list's model) and typing names letter by letter
// (a seek per letter, then the screen around the subject found). Prints the
// time of each size and the growth from the smaller to the larger (goal: at
// most 2.0, the list and the search costing the same whatever the size).
//
// Usage: registry_bench [small] [large]   (default 1000 100000). Runs in a
// temporary folder that it removes.
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/gui/data_browser_model.h"
#include "platform/gui/data_column.h"
#include "registry/anagrafi.h"
#include "registry/anagrafica_logic.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenRows = 40;
constexpr int kOpenings = 50;
constexpr int kTypedNames = 300;

double Seconds(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "registry_bench: %s\n", what.c_str());
  std::exit(1);
}

// A name of the i-th subject: letters spread so that the name order is not
// the order of entry.
std::string Name(long i) {
  static const char* const kWords[] = {"ROSSI", "BIANCHI", "VERDI", "FERRARI", "ESPOSITO", "COLOMBO", "RICCI",
                                       "MARINO", "GRECO",   "BRUNO", "GALLO",   "CONTI",    "DE LUCA", "COSTA"};
  const long scrambled = (i * 7919L) % 1000003L;
  return std::string(kWords[scrambled % 14]) + " " + std::to_string(scrambled) + " SRL";
}

void MakeRegistry(const std::string& folder, long subjects) {
  const data::TableDef* def = data::FindTable("ANAGRAFI");
  const data::TableDef* entries[] = {def};
  if (const std::string error = data::CREAMYDB(folder, entries, true, {}); !error.empty()) Die(error);
  db::DbServer t;
  if (!t.OpenIn(folder, def->file, false)) Die(t.Status().ToString());
  for (long i = 0; i < subjects; ++i) {
    if (!t.Append() || !t.FieldPut("NOME", Name(i)) || !t.FieldPut("COCLIFO", std::to_string(i + 1)) ||
        !t.FieldPut("T1", i % 2 == 0 ? "X" : " ") || !t.FieldPut("PIVA", std::to_string(10000000000L + i)) ||
        !t.FieldPut("CITTA", "MILANO")) {
      Die(t.Status().ToString());
    }
  }
  if (!t.Commit()) Die(t.Status().ToString());
  for (const data::TagDef& tag : def->tags) {
    if (!t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending,
                        "", {}, 100000})) {
      Die(t.Status().ToString());
    }
  }
}

// Reads one screen of rows from the model, as the browser paints them.
void ReadScreen(const gui::DataBrowserModel& model) {
  for (int row = 0; row < kScreenRows && row < model.rowCount(); ++row) {
    for (int column = 0; column < model.columnCount(); ++column) static_cast<void>(model.ValueAt(row, column));
  }
}

struct Timing {
  double list = 0;
  double search = 0;
};

Timing Run(long subjects) {
  char pattern[] = "/tmp/registry_bench_XXXXXX";
  const char* root = ::mkdtemp(pattern);
  if (root == nullptr) Die("no temporary folder");
  const std::string folder = std::string(root) + "/";
  MakeRegistry(folder, subjects);
  data::SetTableFolders({folder, folder, folder});
  Timing timing;
  {
    registry::ANAGRAFI table;
    if (!table.IsOpen()) Die(table.Status().ToString());
    gui::DataBrowserModel model(&table);
    for (const char* field : {"NOME", "PIVA", "TEL", "EMAIL", "CITTA", "PROV"}) {
      model.AddColumn(gui::DataColumn::Field(field));
    }
    timing.list = Seconds([&] {
      for (int i = 0; i < kOpenings; ++i) {
        registry::ApplyTab(table, i % 2 == 0 ? registry::Kind::kCustomers : registry::Kind::kAll);
        model.Refresh();
        ReadScreen(model);
      }
    });
    registry::ApplyTab(table, registry::Kind::kCustomers);
    timing.search = Seconds([&] {
      for (int n = 0; n < kTypedNames; ++n) {
        const std::string name = Name((n * 104729L) % subjects);
        for (size_t typed = 1; typed <= 8 && typed <= name.size(); ++typed) {
          registry::SeekName(table, registry::Kind::kCustomers, name.substr(0, typed));
          model.Refresh();
          ReadScreen(model);
        }
      }
    });
  }
  data::SetTableFolders({});
  std::filesystem::remove_all(root);
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long small = argc > 1 ? std::atol(argv[1]) : 1000;
  const long large = argc > 2 ? std::atol(argv[2]) : 100000;
  const Timing a = Run(small);
  const Timing b = Run(large);
  std::printf("registry list (%d openings):       %8ld subjects %8.4f s   %8ld subjects %8.4f s   growth %.2f\n",
              kOpenings, small, a.list, large, b.list, b.list / a.list);
  std::printf("type-ahead by name (%d names):    %8ld subjects %8.4f s   %8ld subjects %8.4f s   growth %.2f\n",
              kTypedNames, small, a.search, large, b.search, b.search / a.search);
  std::printf("goal: growth at most 2.00\n");
  return 0;
}
