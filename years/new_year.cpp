#include "years/new_year.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "base/folders.h"
#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "data/creaindici.h"
#include "data/datatable.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "data/year_making.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "settings/parac.h"
#include "warehouse/stock/inventario.h"
#include "years/verifatt.h"

namespace years {
namespace {

namespace fs = std::filesystem;

void Tell(const SayStep& say, const std::string& line) {
  if (say) say(line);
}

// Points the table classes at a year folder.
void UseFolder(const std::string& folder) {
  data::TableFolders folders = data::CurrentTableFolders();
  folders.year = folder;
  data::SetTableFolders(folders);
}

bool CopyOver(const std::string& folder, const char* from, const char* to) {
  std::error_code ec;
  return fs::copy_file(fs::path(folder) / from, fs::path(folder) / to, fs::copy_options::overwrite_existing, ec) &&
         !ec;
}

}  // namespace

std::vector<std::string> CopyFlaggedTables(const std::string& previousFolder, const std::string& newFolder,
                                           const SayStep& say, data::YearSteps* steps) {
  std::vector<std::string> failed;
  for (int group : {2, 3}) {
    for (const data::TableDef& def : data::STRUFILAPP(group)) {
      if (!def.copyToNewYear) continue;
      const std::string name(def.file);
      data::RunStepOnce(steps, "copia " + name, [&] {
        Tell(say, "Copia dati da: " + name);
        std::unique_ptr<data::DataTable> table = data::OpenTable(def.symbol, newFolder);
        if (!table || !table->IsOpen() || !table->AppendFrom(previousFolder + name + ".tdz")) {
          failed.push_back(name);
          return;
        }
        table.reset();
        // The new year's journal book and VAT registers start at their page
        // 1: of the accounting parameters only the default accounts carry.
        if (def.symbol == "PARAC" && !settings::ForgetRegisterProgress(newFolder)) failed.push_back(name);
      });
    }
  }
  return failed;
}

NewYearReport FillNewYear(const std::string& year, const SayStep& say) {
  NewYearReport report;
  const shell::Globals& g = shell::Glob();
  const std::string previous = std::to_string(static_cast<int>(rt::Val(year)) - 1);
  const std::string previousFolder = shell::YearFolderOf(g.dataFolder, previous);
  const std::string newFolder = shell::YearFolderOf(g.dataFolder, year);
  // A making cut short goes on from its first step not done.
  data::YearSteps record(newFolder);
  data::YearSteps* const steps = record.Pending() ? &record : nullptr;

  // The previous year's final figures go into the copied tables. Its
  // indexes are only brought up to date: one a colleague holds is left as
  // it is, and said so once the new year is made.
  UseFolder(previousFolder);
  data::RebuildHooks previousYear;
  previousYear.tellBusy = false;
  const std::vector<std::string> previousBusy = data::CREAINDICI(previousYear).busy;
  Tell(say, "Calcolo totale fatturato Clienti / Fornitori.");
  VERIFATT(previousFolder);
  Tell(say, "Inventario di magazzino.");
  const warehouse::InventarioOutcome stock = warehouse::INVENTARIO(previous);
  UseFolder(newFolder);
  // The new year opens with the previous year's stock: copied without its
  // recomputation, it would be stale, so nothing is copied at all.
  report.stockRecomputed = stock.ran && stock.sitesRebuilt && !stock.writeFailed;
  if (!report.stockRecomputed) {
    Tell(say, "");
    const std::string problems = NewYearProblemsText(report);
    shell::LOGG("e", "Nuovo anno " + year + ": " + rt::StrTran(problems, "\r", " "), g.dataFolder);
    shell::ERROR(problems);
    return report;
  }

  Tell(say, "Copia dati dall'anno precedente.");
  report.failedTables = CopyFlaggedTables(previousFolder, newFolder, say, steps);
  // The carry-over numbers from the new year's counters, rebuilt here.
  data::CREAINDICI();
  report.carry = INI_ANNO(previousFolder, newFolder, previous, say, steps);
  VERIFATT(newFolder);
  report.siteStockCopied = CopyOver(newFolder, "qtasede.tdz", "qsedeap.tdz") &&
                           CopyOver(newFolder, "qtasede.cdx", "qsedeap.cdx");
  Tell(say, "");
  const std::string problems = NewYearProblemsText(report);
  if (!problems.empty()) {
    shell::LOGG("e", "Nuovo anno " + year + ": " + rt::StrTran(problems, "\r", " "), g.dataFolder);
    shell::ERROR(problems);
  } else if (!previousBusy.empty()) {
    shell::IMSG(PreviousIndexesLeftText(year, previous, previousBusy));
  }
  return report;
}

std::string PreviousIndexesLeftText(const std::string& year, const std::string& previous,
                                    const std::vector<std::string>& busy) {
  std::string tables;
  for (size_t i = 0; i < busy.size(); ++i) {
    if (i > 0) tables += i + 1 == busy.size() ? " e " : ", ";
    tables += rt::Upper(busy[i]);
  }
  return "Il nuovo anno " + year + " è stato creato per intero.\rGli indici dell'anno " + previous +
         " sono stati lasciati come erano, perché un collega sta lavorando " +
         (busy.size() == 1 ? "sull'archivio " : "sugli archivi ") + tables + ".";
}

std::string NewYearProblemsText(const NewYearReport& report) {
  if (report.Ok()) return {};
  std::string text = "Il nuovo anno di esercizio non è completo.";
  if (!report.stockRecomputed) {
    return text + "\rL'inventario di magazzino dell'anno precedente non è stato eseguito per intero (archivi "
                  "utilizzati da un altro operatore): nessun dato è stato copiato nel nuovo anno." +
           "\r\rSe il problema si ripete, contattare il servizio di assistenza.";
  }
  if (!report.failedTables.empty()) {
    text += "\rArchivi non copiati dall'anno precedente:";
    for (const std::string& name : report.failedTables) text += " " + name;
  }
  for (const std::string& line : report.carry.problems) text += "\r" + line;
  if (!report.siteStockCopied) text += "\rGiacenze iniziali per sede non copiate.";
  text += "\r\rSe il problema si ripete, contattare il servizio di assistenza.";
  return text;
}

}  // namespace years
