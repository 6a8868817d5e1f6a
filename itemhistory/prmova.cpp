/*
 * Draws an item's history as a PDF and sends it to the default printer. PrintHistory builds one
 * PRMOVA and has STPDF draw the file; only a successful drawing goes on to PROPFILE. STPDF stores
 * the title and date before any page is opened, because HEADER reads them. The heading row and the
 * movement rows both take their widths from Columns, so the table stays aligned across pages.
 */
#include "itemhistory/prmova.h"

#include <utility>

#include "base/folders.h"
#include "base/nstr.h"
#include "pdf/run_printers.h"
#include "platform/rt/text.h"

namespace itemhistory {
namespace {

struct PrintColumn {
  const char* heading;
  double width;
  bool discountsOnly;
};

std::vector<PrintColumn> Columns(bool discounts) {
  // Both layouts are 190 wide: the name column takes 65 without discounts, and with them 36 + 13 +
  // 16 fills the same 65. A changed width must be balanced in both cases.
  return {{"Data", 13, false},
          {"Movimento", 65, false},
          {"Cliente / Fornitore", discounts ? 36.0 : 65.0, false},
          {"Q.tà", 13, false},
          {"Costo", 16, false},
          {"Sconto", 13, true},
          {"Netto", 16, true},
          {"Totale", 18, false}};
}

}  // namespace

// Bases are initialised before members, so env.fontFolder is read before env is moved into env_.
PRMOVA::PRMOVA(registry::ReportEnv env, bool discounts, int quantityDecimals)
    : MDPDF(std::nullopt, std::nullopt, env.fontFolder),
      env_(std::move(env)),
      discounts_(discounts),
      quantityDecimals_(quantityDecimals) {}

void PRMOVA::Footer() { registry::RegistryFooter(*this, env_); }

// On page 1 the two parts come from separate calls: the one with false draws the title,
// HEADER(true) the column headings below the summary. From page 2 on, one call draws both.
void PRMOVA::HEADER(bool explicitCall) {
  if (PageNo() > 1 || !explicitCall) {
    SetFont("Arial", "", 16);
    Cell(0, 10, title_, 0, 1, "C");
    SetFont("Arial", "", 12);
    Cell(0, 6, "Riepilogo al: " + date_, 0, 1, "C");
    Ln(7);
  }
  if (PageNo() > 1 || explicitCall) {
    SetFont("Times", "B", 9);
    const std::vector<PrintColumn> columns = Columns(discounts_);
    for (size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].discountsOnly && !discounts_) continue;
      // The last column is not limited to discounts, so it is never skipped and its 1 ends the
      // row.
      Cell(columns[i].width, 5, columns[i].heading, 1, i + 1 == columns.size() ? 1 : 0, "C");
    }
    SetFont("Times", "", 9);
  }
}

bool PRMOVA::STPDF(const std::string& file, const std::vector<MovementRow>& rows, const HistorySummary& s) {
  title_ = rt::RTrim(s.description) + " [" + s.code + "]";
  date_ = s.date;
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    Cell(0, 5, "Fornitore principale: " + s.supplier, 0, 1);
    Ln(5);
    SetFont("Times", "B", 10);
    Cell(0, 5, "Ultimi movimenti", 1, 1, "C");
    SetFont("Times", "", 10);
    // Draws four framed cells, 25 + 40 + 55 + 70 = 190, then goes back up 5 to write the price
    // over the last one: 150 + 38 ends at 188, 2 short of the frame.
    const auto lastLine = [this](const char* side, const std::string& date, const std::string& doc,
                                 const char* priceCaption, const std::string& price) {
      Cell(25, 5, side, 1);
      Cell(40, 5, "  Data: " + date, 1);
      Cell(55, 5, "  N° Documento: " + doc, 1);
      Cell(70, 5, priceCaption, 1, 1);
      Ln(-5);
      Cell(150, 5, "");
      Cell(38, 5, price, 0, 1, "R");
    };
    lastLine("  Acquisto", s.lastPurchaseDate, s.lastPurchaseDoc, "  Costo Ultimo €", s.lastCost);
    lastLine("  Vendita", s.lastSaleDate, s.lastSaleDoc, "  Prezzo Ultimo €", s.lastPrice);
    Ln(5);
    SetFont("Times", "B", 10);
    Cell(0, 5, "Totali", 1, 1, "C");
    SetFont("Times", "", 10);
    // The same overprint for three figures: they end at 68, 133 and 188, each 2 inside the frames
    // that end at 70, 135 and 190.
    const auto totalsLine = [this](const char* side, const char* averageCaption, const std::string& qta,
                                   const std::string& amount, const std::string& average) {
      Cell(25, 5, side, 1);
      Cell(45, 5, "  Q.tà:", 1);
      Cell(65, 5, "  Importo €", 1);
      Cell(55, 5, averageCaption, 1, 1);
      Ln(-5);
      Cell(68, 5, qta, 0, 0, "R");
      Cell(65, 5, amount, 0, 0, "R");
      Cell(55, 5, average, 0, 1, "R");
    };
    totalsLine("  Acquisto", "  Costo Medio €", s.qtaAcq, s.totAcq, s.costoMed);
    totalsLine("  Vendita", "  Prezzo Medio €", s.qtaVend, s.totVend, s.vendMed);
    Ln(5);
    HEADER(true);
    const std::vector<PrintColumn> columns = Columns(discounts_);
    // The cells follow the order of Columns by index, and 5 and 6 are left out under the same
    // condition as their headings; a new column must be added in both places.
    for (const MovementRow& r : rows) {
      // Quantities keep the decimals the program works with.
      Cell(columns[0].width, 5, rt::DTOC(r.date), 1, 0, "C");
      Cell(columns[1].width, 5, r.movement, 1);
      Cell(columns[2].width, 5, r.name, 1);
      Cell(columns[3].width, 5, shell::NSTR(r.quantity, 0, shell::kNstrByKind, false, false, quantityDecimals_ > 0),
           1, 0, "R");
      Cell(columns[4].width, 5, shell::NSTR(r.listPrice, 1, shell::kNstrByKind), 1, 0, "R");
      if (discounts_) {
        Cell(columns[5].width, 5, rt::RTrim(r.discount), 1);
        Cell(columns[6].width, 5, shell::NSTR(r.netPrice, 1, shell::kNstrByKind), 1, 0, "R");
      }
      Cell(columns[7].width, 5, shell::NSTR(r.amount, 1, shell::kNstrByKind), 1, 1, "R");
    }
    Output(file);
  });
}

bool PrintHistory(const std::vector<MovementRow>& rows, const HistorySummary& summary,
                  const registry::ReportEnv& env, bool discounts, int quantityDecimals, pdf::PrintQueue& queue) {
  const std::string file = shell::InFolder(env.programFolder, "PrMovA.pdf");
  PRMOVA report(env, discounts, quantityDecimals);
  if (!report.STPDF(file, rows, summary)) return false;
  const pdf::RunPrinters& printers = pdf::Printers();
  return pdf::PROPFILE({file}, "", 1, true, printers.GALPR, printers.GCDEFPRINTER, queue);
}

}  // namespace itemhistory
