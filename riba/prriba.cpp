/*
 * Lays out a flow's receipts as a PDF table. STPDF stores the settings first, because HEADER reads
 * them for the title and column names, then prints rows and total. A receivable row is written as
 * text, measured, and framed afterwards.
 */
#include "riba/prriba.h"

#include <algorithm>

#include "base/nstr.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"

namespace riba {

// "E" is tested before the side. On the payable side the mode plays no further part.
std::string PrribaTitle(const PrribaSettings& s) {
  if (s.mode == "E") return "Esito Ricevute Bancarie all' incasso";
  std::string title = "Distinta Ricevute Bancarie ";
  if (s.paga) return title + "in pagamento";
  return title + (s.mode == "P" ? "all' incasso" : "richiamate");
}

// The base is built before env_, so fontFolder is read before env is moved from.
PRRIBA::PRRIBA(duedates::reports::DueReportEnv env)
    : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRRIBA::Footer() { duedates::reports::DueFooter(*this, env_); }

void PRRIBA::HEADER(bool) {
  SetFont("Arial", "", 14);
  Cell(0, 10, PrribaTitle(settings_), 0, 1, "C");
  Cell(0, 10, env_.companyName, 0, 1, "C");
  SetFont("Times", "", 10);
  Ln(7);
  SetFont("Times", "B", 10);
  Cell(150, 5, "Banca: " + settings_.bank);
  Cell(40, 5, "Data: " + rt::DTOC(env_.today), 0, 1);
  Ln(5);
  // Widths 140, 20 and 30 match the rows in STPDF; change them together.
  Cell(140, 5, settings_.paga ? "Creditore" : "Debitore", 1, 0, "C");
  Cell(20, 5, "Scadenza", 1, 0, "C");
  Cell(30, 5, "Importo", 1, 1, "C");
  SetFont("Times", "", 10);
}

bool PRRIBA::STPDF(const std::string& file, const std::vector<Receipt>& receipts, const PrribaSettings& settings) {
  settings_ = settings;
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    double total = 0;
    for (const Receipt& r : receipts) {
      Cell(140, 5, r.name + "    p.iva " + r.vat);
      Cell(20, 5, rt::DTOC(r.due), 0, 0, "C");
      Cell(30, 5, shell::NSTR(r.amount, 1, 2), 0, 1, "R");
      total += r.amount;
      if (settings_.paga) {
        // Steps back up over the row just printed to frame it.
        Ln(-5);
        Cell(0, 5, "", 1, 1);
        continue;
      }
      const double y0 = GetY();
      MultiCell(60, 4, r.address);
      MultiCell(60, 4, rt::AllTrim(r.cap) + " " + r.TownText());
      const double h1 = GetY() - y0;
      SetXY(70, y0);
      std::string bank = r.bank + " " + r.agency;
      if (!rt::AllTrim(r.abi).empty()) bank += "\rABI: " + r.abi + "     CAB: " + r.cab;
      MultiCell(80, 4, bank);
      // The taller column sets both boxes: two address lines (8) beside one bank line (4) give 8.
      const double h = std::max(h1, GetY() - y0);
      if (settings_.mode == "P" && r.rbok == "Z") {
        SetXY(150, y0 + h - 5);
        Cell(50, 4, "RICHIAMATA", 0, 0, "C");
      }
      SetY(y0);
      SetDrawColor(180);
      Cell(60, h, "", 1, 0);
      Cell(80, h, "", 1, 1);
      // Back to the name line, so the outer frame is h + 5 high.
      SetY(y0 - 5);
      SetDrawColor(0);
      Cell(0, h + 5, "", 1, 1);
    }
    Cell(160, 5, "Totale    ", 0, 0, "R");
    Cell(30, 5, shell::NSTR(total, 1, 2), 0, 1, "R");
    if (settings_.paga) {
      Ln(GetY() >= 250 ? 45 : 20);
      Cell(75, 4, "Addebito sul c/c n°");
      Cell(45, 4, "data");
      Cell(35, 4, "Firma", 0, 1);
      // Bordered cells of zero height draw the writing lines; the unbordered ones are gaps.
      Cell(30, 0, "");
      Cell(35, 0, "", 1);
      Cell(18, 0, "");
      Cell(25, 0, "", 1);
      Cell(22, 0, "");
      Cell(60, 0, "", 1, 1);
    }
    Output(file);
  });
}

}  // namespace riba
