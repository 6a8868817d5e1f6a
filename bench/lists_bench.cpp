// The document list over a year of 1,000 and of 100,000 documents: opening
// the sales list (the Invoices page's order, scope and first screen of rows
// through the browser's model, with its computed columns) and switching
// between its tabs. Prints the time of each size and the growth from the
// smaller to the larger (goal: at most 2.0, the list costing the same
// whatever the size of the year).
//
// Usage: lists_bench [small] [large]   (default 1000 100000). Runs in a
// temporary folder that it removes.
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "documents/lists/movimenti_logic.h"
#include "documents/store/movidoc.h"
#include "platform/db/dbserver.h"
#include "platform/gui/data_browser_model.h"
#include "platform/gui/data_column.h"
#include "platform/rt/text.h"

namespace {

using Clock = std::chrono::steady_clock;
using documents::lists::Tab;

constexpr int kScreenRows = 40;
constexpr int kSwitches = 200;

double Seconds(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "lists_bench: %s\n", what.c_str());
  std::exit(1);
}

// The causale of the i-th document: both sides, every kind, payments.
const char* Causale(long i) {
  static const char* const kCausali[] = {"BVF", "BVD", "BVO", "BVN", "BAF", "BAD", "BAO", "PVF", "PAF", "BVF"};
  return kCausali[i % 10];
}

void MakeYear(const std::string& folder, long documents) {
  const data::TableDef* def = data::FindTable("MOVIDOC");
  const data::TableDef* entries[] = {def};
  if (const std::string error = data::CREAMYDB(folder, entries, true, {}); !error.empty()) Die(error);
  db::DbServer t;
  if (!t.OpenIn(folder, def->file, false)) Die(t.Status().ToString());
  for (long i = 0; i < documents; ++i) {
    const long scrambled = (i * 7919L) % 1000003L;
    if (!t.Append() || !t.FieldPut("CAUSALE", Causale(i)) ||
        !t.FieldPut("DATAPROT", rt::Date::FromYmd(2024, 1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28))) ||
        !t.FieldPut("NUMDOC", rt::PadL(std::to_string(i / 10 + 1), 15)) ||
        !t.FieldPut("NOME", "CLIENTE " + std::to_string(scrambled % 5000)) ||
        !t.FieldPut("NUMPROT", rt::PadL(std::to_string(i + 1), 12)) || !t.FieldPut("IMPORTO", 100.0 + i % 97) ||
        !t.FieldPut("IVA", 22.0) || !t.FieldPut("STATO", "R")) {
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

void ReadScreen(const gui::DataBrowserModel& model) {
  for (int row = 0; row < kScreenRows && row < model.rowCount(); ++row) {
    for (int column = 0; column < model.columnCount(); ++column) static_cast<void>(model.ValueAt(row, column));
  }
}

double Run(long documents) {
  char pattern[] = "/tmp/lists_bench_XXXXXX";
  const char* root = ::mkdtemp(pattern);
  if (root == nullptr) Die("no temporary folder");
  const std::string folder = std::string(root) + "/";
  MakeYear(folder, documents);
  data::SetTableFolders({folder, folder, folder});
  double seconds = 0;
  {
    documents::MOVIDOC table;
    if (!table.IsOpen()) Die(table.Status().ToString());
    gui::DataBrowserModel model(&table);
    model.AddColumn(gui::DataColumn::Field("DATAPROT"));
    model.AddColumn(gui::DataColumn::Computed(
        "N_DOC", [](const db::DbServer& r) { return db::Value(documents::lists::N_DOC(r)); }));
    model.AddColumn(gui::DataColumn::Field("DATADOC"));
    model.AddColumn(gui::DataColumn::Computed(
        "VIEW_TO", [](const db::DbServer& r) { return db::Value(documents::lists::VIEW_TO(r)); }));
    model.AddColumn(gui::DataColumn::Computed(
        "CALC_IMPORTO", [](const db::DbServer& r) { return db::Value(documents::lists::CALC_IMPORTO(r)); }));
    model.AddColumn(gui::DataColumn::Field("STATO"));
    const Tab tabs[] = {Tab::kInvoices, Tab::kDdt, Tab::kOrders, Tab::kCreditNotes, Tab::kPayments};
    seconds = Seconds([&] {
      for (int i = 0; i < kSwitches; ++i) {
        // As FILTRA does: the scope, the last record, one refresh.
        table.SuspendNotification();
        documents::lists::ApplyScope(table, documents::lists::ScopeFor("V", tabs[i % 5], ""));
        table.GoBottom();
        table.ResetNotification();
        model.Refresh();
        ReadScreen(model);
      }
    });
  }
  data::SetTableFolders({});
  std::filesystem::remove_all(root);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long small = argc > 1 ? std::atol(argv[1]) : 1000;
  const long large = argc > 2 ? std::atol(argv[2]) : 100000;
  const double a = Run(small);
  const double b = Run(large);
  std::printf("document list, open and switch tab (%d times): %8ld documents %8.4f s   %8ld documents %8.4f s   "
              "growth %.2f\n",
              kSwitches, small, a, large, b, b / a);
  std::printf("goal: growth at most 2.00\n");
  return 0;
}
