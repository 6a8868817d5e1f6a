/*
 * Draws registry subjects one after another into a PDF, each as a block whose optional parts
 * appear only when they have content. STPDF keeps the title suffix for HEADER and runs the drawing
 * inside pdf::RunReport; Subject then lays out one record and calls DiscountTable for its discount
 * rules. Both tables are walked forward by moving their own cursors.
 */
#include "registry/prana.h"

#include <utility>

#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "tables/core/lookups.h"
#include "tables/core/scadpag.h"

namespace registry {
namespace {

// A rule of n mm: an empty framed cell n mm wide and 0 high, then a new line.
void Rule(pdf::MDPDF& pdf, double mm) { pdf.Cell(mm, 0, "", 1, 1); }
// A borderless cell that only moves the position down by its height.
void Gap(pdf::MDPDF& pdf, double mm) { pdf.Cell(0, mm, "", 0, 1); }

}  // namespace

// Prints from the current record to the end of the scope, so the caller must scope and position
// the table first; it is left at its end. The four columns, 70 + 50 + 50 + 20, add up to the 190
// mm of the title.
void DiscountTable(pdf::MDPDF& pdf, data::DataTable& discounts) {
  Gap(pdf, 2);
  pdf.SetDrawColor(128);
  pdf.Cell(190, 4, "Tabella Sconti", 1, 1, "C");
  pdf.Cell(70, 4, "Fornitore", 1, 0, "C");
  pdf.Cell(50, 4, "Categoria Merceologica", 1, 0, "C");
  pdf.Cell(50, 4, "Tipo", 1, 0, "C");
  pdf.Cell(20, 4, "Sconto", 1, 1, "C");
  for (; !discounts.Eof(); discounts.Skip(1)) {
    pdf.Cell(70, 4, discounts.Text("CF") == "F" ? "***" : discounts.Text("FORNITORE"), 1, 0);
    pdf.Cell(50, 4, discounts.Text("CATEGORIA"), 1, 0);
    pdf.Cell(50, 4, discounts.Text("TIPO"), 1, 0);
    pdf.Cell(20, 4, discounts.Text("SCONTO"), 1, 1);
  }
  // Back to black, or the rules drawn after the table would stay grey.
  pdf.SetDrawColor(0);
  Gap(pdf, 2);
}

// The base class is initialised before env_, so the font folder is read before env is moved from.
PRANA::PRANA(ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRANA::HEADER(bool) {
  SetFont("Arial", "BI", 16);
  Cell(0, 10, "Anagrafica" + CTITOLO, 0, 1, "C");
  Ln(5);
}

void PRANA::Footer() { RegistryFooter(*this, env_); }

bool PRANA::STPDF(const std::string& file, ANAGRAFI& registry, data::DataTable* discounts,
                  const std::string& titleSuffix) {
  // Must be set before the first page is added, because HEADER prints it.
  CTITOLO = titleSuffix;
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    for (; !registry.Eof(); registry.Skip(1)) Subject(registry, discounts);
    Output(file);
  });
}

void PRANA::Subject(ANAGRAFI& r, data::DataTable* discounts) {
  Rule(*this, 190);
  Gap(*this, 3);
  Cell(35, 6, "Denominazione:");
  // Bold is for the name alone; the font is set back right after it because the cells that follow
  // use whatever font is current.
  SetFont("Times", "B", 10);
  Cell(120, 6, r.NOME(), 0, 1);
  SetFont("Times", "", 10);
  Cell(190, 4, "Ragione Sociale:  " + r.RAGSOC(), 0, 1);
  Cell(80, 4, "Codice fiscale:  " + r.CF());
  Cell(110, 4, "Partita IVA:  " + r.PIVA_N() + r.PIVA(), 0, 1);
  Cell(190, 4, "Indirizzo:  " + r.INDIRIZZO(), 0, 1);
  Cell(40, 4, "CAP:  " + r.CAP());
  Cell(120, 4, "Città:  " + r.CITTA());
  Cell(30, 4, "Provincia:  " + r.PROV(), 0, 1);
  if (!rt::AllTrim(r.NOTE()).empty()) Cell(190, 4, "Note:  " + r.NOTE(), 0, 1);
  if (!rt::AllTrim(r.INDIRIZZO2()).empty()) {
    Gap(*this, 3);
    Cell(60, 4, "Destinazione materiale o corrispondenza", 0, 1);
    Rule(*this, 59);
    Cell(190, 4, "Indirizzo:  " + r.INDIRIZZO2(), 0, 1);
    Cell(40, 4, "CAP:  " + r.CAP2());
    Cell(120, 4, "Città:  " + r.CITTA2());
    Cell(30, 4, "Provincia:  " + r.PROV2(), 0, 1);
  }
  if (r.T1() == "X" || r.T2() == "X") {
    Gap(*this, 3);
    Cell(60, 4, "Informazioni commerciali", 0, 1);
    Rule(*this, 39);
    Cell(30, 4, "Listino:  " + r.LISTINO());
    // A discount of 2.5 prints as "2.50 %", while zero leaves the label without a figure.
    Cell(30, 4, "Sconto:  " + (r.SCONTO() == 0 ? std::string() : rt::AllTrim(rt::Str(r.SCONTO(), 10, 2)) + " %"));
    if (discounts != nullptr && !rt::AllTrim(r.GRUPPO()).empty()) Cell(50, 4, "Gruppo:  " + r.GRUPPO());
    Cell(50, 4, "Regime IVA:  " + tables::IVACOD2DES(r.COD_IVA()), 0, 1);
    if (discounts != nullptr) {
      // The scope is set anew for each subject, since the previous table ran to its end. A subject
      // without rules gets no empty table.
      ScopeToSubject(*discounts, r.NOME());
      if (!discounts->Eof()) DiscountTable(*this, *discounts);
    }
    Cell(190, 4, "Tipo di Pagamento:  " + tables::COD2PAGBA(r.CODPAG()).pagamento, 0, 1);
    Cell(120, 4, "Banca:  " + r.BANCA());
    Cell(70, 4, "IBAN:  " + r.IBAN(), 0, 1);
    Cell(90, 4, "Agenzia:  " + r.BANKAGE());
    Cell(30, 4, "ABI: " + r.BANKABI());
    Cell(30, 4, "CAB: " + r.BANKCAB());
    // The cell is drawn even without a BIC, because it is the one that ends the line.
    Cell(30, 4, rt::AllTrim(r.BIC()).empty() ? std::string() : "BIC: " + r.BIC(), 0, 1);
  }
  // Trimmed first, so a memo of blanks prints neither heading nor rule.
  const std::string memo = rt::RTrim(r.BNOTES());
  if (!memo.empty()) {
    Gap(*this, 3);
    Cell(11, 4, "Memo", 0, 1);
    Rule(*this, 11);
    MultiCell(180, 4, memo, 0, "");
  }
  Gap(*this, 3);
}

}  // namespace registry
