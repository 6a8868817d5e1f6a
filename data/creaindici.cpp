#include "data/creaindici.h"

#include <vector>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/rwvalini.h"
#include "base/strhelp.h"
#include "base/totlo.h"
#include "data/counters.h"
#include "data/datatable.h"
#include "data/okdb.h"
#include "data/table_folders.h"
#include "platform/db/path_resolve.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace data {
namespace creaindici_internal {

// Holds the exclusive-operation flag from a successful take to the end of
// the scope.
class FlagHold {
 public:
  FlagHold() : taken_(shell::TOTLO("2")) {}
  ~FlagHold() { Release(); }
  void Release() {
    if (taken_) shell::TOTLO("0");
    taken_ = false;
  }
  FlagHold(const FlagHold&) = delete;
  FlagHold& operator=(const FlagHold&) = delete;
  bool taken() const { return taken_; }

 private:
  bool taken_;
};

// Rebuilds the listed tags of one table; false when the table could not be
// opened exclusively. The keys are computed tag after tag under the bar;
// the index file is written once, with every tag.
bool RebuildTable(const TableDef& def, const std::string& folder, PROGWIN& progress, int* tagsBuilt) {
  progress.SetCaption("Ricostruzione indice " + folder + std::string(def.file));
  DataTable table(def, folder, false);
  if (!table.IsOpen()) return false;
  const int count = static_cast<int>(table.LastRec());
  // The bar moves on screen while a tag is built, and the window stays
  // alive; repainting once per hundredth of the table keeps it cheap.
  int shown = -1;
  std::vector<db::OrderSpec> orders;
  for (const TagDef& tag : def.tags) {
    db::OrderSpec order;
    order.tag = tag.name;
    order.key = tag.keyExpr;
    order.forCond = tag.forExpr;
    order.descending = !tag.ascending;
    order.every = 10;
    order.progress = [&progress, &shown, count](uint32_t done) {
      PROGMOV(progress, 10);
      const int hundredth = count > 0 ? static_cast<int>(100.0 * done / count) : 100;
      if (hundredth != shown) {
        shown = hundredth;
        progress.ProcessEvents();
      }
    };
    orders.push_back(std::move(order));
  }
  *tagsBuilt += table.CreateOrders(orders, [&](size_t i) {
    PROGSET(progress, 10, count);
    progress.SetMessage("Creazione ordine " + std::string(def.tags[i].name));
    progress.ProcessEvents();
    shown = -1;
  });
  return true;
}

std::vector<std::string> TillSeries() {
  const std::vector<std::string> stored = shell::RWVALINI(false, true, {{"RiFi", "AllProt", ""}});
  std::vector<std::string> series;
  if (stored.empty() || stored[0].empty()) return series;
  for (const std::string& code : shell::SUBPAR(stored[0], ";")) {
    if (series.size() < 4) series.push_back(code);
  }
  return series;
}

}  // namespace creaindici_internal

std::string BusyTablesText(const std::vector<std::string>& names) {
  std::string text;
  if (names.size() == 1) {
    text = "L' archivio " + rt::Upper(names[0]) + " è occupato,";
  } else {
    text = "Gli archivi :\r";
    for (const std::string& name : names) text += "- " + rt::Upper(name) + ",\r";
    text += "sono occupati,";
  }
  return text + "\rla ricostruzione dell'indice è fallita !!\rAVVIARE di nuovo la MANUTENZIONE prima di lavorare.";
}

namespace {

std::function<std::string(bool)>& LastItemCodeSource() {
  static std::function<std::string(bool)> source;
  return source;
}

}  // namespace

void SetLastItemCodeSource(std::function<std::string(bool report)> source) {
  LastItemCodeSource() = std::move(source);
}

RebuildReport CREAINDICI(const RebuildHooks& hooks) {
  using namespace creaindici_internal;
  RebuildReport report;
  FlagHold flag;
  if (!flag.taken()) return report;
  report.flagTaken = true;

  PROGWIN ownProgress;
  PROGWIN& progress = hooks.progress != nullptr ? *hooks.progress : ownProgress;
  const std::string folder = CurrentTableFolders().year;
  if (folder.empty()) return report;
  {
    const QuietCheckScope quiet;
    progress.Show();
    for (const int group : {2, 3}) {
      for (const TableDef& def : STRUFILAPP(group)) {
        if (!db::ResolveCaseInsensitive(folder, std::string(def.file) + ".tdz")) continue;
        if (!RebuildTable(def, folder, progress, &report.tagsBuilt)) report.busy.emplace_back(def.file);
      }
    }
    // The window goes with the index pass, before any message.
    progress.Destroy();
  }
  if (!report.busy.empty()) {
    // Nothing more happens: let the others work while the user reads.
    flag.Release();
    if (hooks.tellBusy) shell::ERROR(BusyTablesText(report.busy));
    return report;
  }
  if (folder.ends_with("vuoti/")) return report;

  CounterInputs in;
  in.yearFolder = folder;
  in.workingYear = static_cast<int>(rt::Val(shell::Glob().workingYear));
  in.itemCodeWidth = shell::Glob().settings.nbCod;
  in.tillSeries = TillSeries();
  in.lastItemCode = hooks.lastItemCode ? hooks.lastItemCode : LastItemCodeSource();
  in.processEvents = [&progress] { progress.ProcessEvents(); };
  report.countersRebuilt = RebuildCounters(in);
  return report;
}

}  // namespace data
