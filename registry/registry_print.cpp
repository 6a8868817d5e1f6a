/*
 * Turns a confirmed print choice into a PDF and hands it to PROPFILE. RegistryPrint borrows the
 * caller's table, selects the wanted subjects on it and lets PRECO, PRTEL or PRANA draw;
 * TableRestore then puts the table back, also when an exception leaves the block. The file is
 * handed over only after that block, once the auxiliary tables are closed and the table is
 * restored.
 */
#include "registry/registry_print.h"

#include <memory>

#include "base/globals.h"
#include "pdf/run_printers.h"
#include "registry/anafattp.h"
#include "registry/prana.h"
#include "registry/preco.h"
#include "registry/prtel.h"

namespace registry {
namespace {

// Puts the window's table back as it was and tells its observers once.
class TableRestore {
 public:
  explicit TableRestore(ANAGRAFI& table) : table_(table), state_(table.SaveState()) { table_.SuspendNotification(); }
  // The state goes back while notification is still suspended, so observers hear nothing of the
  // steps in between; only then is it resumed and the one notice sent.
  ~TableRestore() {
    table_.RestoreState(state_);
    table_.ResetNotification();
    table_.NotifyFileChanged();
  }
  TableRestore(const TableRestore&) = delete;
  TableRestore& operator=(const TableRestore&) = delete;

 private:
  ANAGRAFI& table_;
  db::DbState state_;
};

}  // namespace

PrintSettings PrintSettings::FromRun() {
  const shell::GlobalSettings& s = shell::Glob().settings;
  PrintSettings settings;
  settings.discountTables = s.sconti;
  // A count of zero or less becomes one copy.
  settings.copies = s.copieC > 0 ? s.copieC : 1;
  settings.printers = pdf::Printers().GALPR;
  settings.defaultPrinter = pdf::Printers().GCDEFPRINTER;
  return settings;
}

std::string TitleSuffix(std::string_view reportKind, std::string_view category) {
  if (category.empty()) return "";
  if (reportKind != "E" && category == "Altri") return " Altri Soggetti";
  return " " + std::string(category);
}

std::string ReportFile(const ReportEnv& env, std::string_view reportKind) {
  // Kinds other than "T" and "E" share PrAna.pdf, just as RegistryPrint runs PRANA for them.
  return env.programFolder + (reportKind == "T" ? "PrTel.pdf" : reportKind == "E" ? "PrEco.pdf" : "PrAna.pdf");
}

bool RegistryPrint(ANAGRAFI& table, const PrintChoice& choice, const ReportEnv& env, const PrintSettings& settings,
                   pdf::PrintQueue& queue) {
  if (!choice.LCONFERMATO) return false;
  const std::string& kind = choice.CTIPOSTAMPA;
  const std::string file = ReportFile(env, kind);
  const std::string suffix = TitleSuffix(kind, choice.CCATEGORIA);
  bool written = false;
  {
    TableRestore restore(table);
    std::unique_ptr<data::DataTable> discounts;
    if (settings.discountTables && kind != "T") {
      discounts = data::OpenTable("TSCONTI", {}, true, true);
      // The reports look rules up by subject name; without that order they run as if discount
      // tables were off.
      if (discounts && !discounts->SetOrder("NOME")) discounts.reset();
    }
    if (kind == "E") {
      // An empty category counts as customers too.
      const bool customers = choice.CCATEGORIA != "Fornitori";
      table.SelectKind(choice.LPERFATTURATO ? (customers ? "TOTC" : "TOTF") : (customers ? "CLIENTI" : "FORNITORI"));
      ANAFATTP totals({}, true, true);
      PRECO report(env);
      // PRECO reads the second character of this suffix to choose its figures, so it must agree
      // with the selection above.
      written = report.STPDF(file, table, totals, discounts.get(), " " + (customers ? std::string("Clienti")
                                                                                     : std::string("Fornitori")));
    } else {
      table.SelectKind(choice.CCATEGORIA);
      if (kind == "T") {
        PRTEL report(env);
        written = report.STPDF(file, table, suffix);
      } else {
        PRANA report(env);
        written = report.STPDF(file, table, discounts.get(), suffix);
      }
    }
  }
  if (!written) return false;
  return pdf::PROPFILE({file}, choice.CSTAMPANTE, settings.copies, choice.LSUSTAMPANTE, settings.printers,
                       settings.defaultPrinter, queue);
}

}  // namespace registry
