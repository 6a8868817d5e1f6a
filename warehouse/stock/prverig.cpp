/*
 * Prints the inventory check from whatever rows the GIACM table currently lets through, in its
 * current order. PrintInventoryCheck refuses an empty selection, has STPDF draw the file and hands
 * the outcome to DeliverReport. Both functions move through the caller's table and put it back on
 * the record where it stood.
 */
#include "warehouse/stock/prverig.h"

#include "base/msgbox.h"
#include "base/nstr.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"
#include "warehouse/stock/giacm.h"

namespace warehouse {
namespace {

std::string Quantity(double q) { return shell::NSTR(q, 0, shell::kNstrByKind); }

}  // namespace

void PRVERIG::HEADER(bool) {
  if (PageNo() == 1) {
    SetFont("Arial", "B", 12);
    Cell(0, 6, title_ + " " + site_, 0, 1, "C");
    SetFont("Arial", "B", 10);
    Cell(0, 6, selection_, 0, 1, "C");
    Ln(5);
  }
  SetFont("Times", "B", 10);
  Cell(25, 6, "Codice", 1, 0, "C");
  Cell(90, 6, "Descrizione", 1, 0, "C");
  Cell(25, 6, "Giacenza", 1, 0, "C");
  Cell(25, 6, "Rilevati", 1, 0, "C");
  Cell(25, 6, "Differenza", 1, 1, "C");
  SetFont("Times", "", 10);
}

bool PRVERIG::STPDF(const std::string& file, const std::string& title, GIACM& rows, const std::string& selection,
                    const std::string& site) {
  // HEADER runs when a page starts and cannot receive these texts, so they must be stored before
  // AddPage.
  title_ = title;
  selection_ = selection;
  site_ = site;
  const uint32_t recno = rows.RecNo();
  rows.SuspendNotification();
  const bool drawn = pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
      Cell(25, 4, rows.CODICE());
      Cell(90, 4, rows.DESCRIZ());
      Cell(25, 4, Quantity(rows.GIACENZA()), 0, 0, "R");
      Cell(25, 4, Quantity(rows.RIL()), 0, 0, "R");
      // Count minus book stock, so missing pieces are negative: 1231 counted against 1234 gives
      // -3.
      Cell(25, 4, Quantity(rows.RIL() - rows.GIACENZA()), 0, 1, "R");
      Line(10, GetY(), 200, GetY());
    }
    Output(file);
  });
  // The record is restored while notification is still suspended, which keeps the loop's moves
  // from being announced.
  rows.GoTo(recno);
  rows.ResetNotification();
  return drawn;
}

bool PrintInventoryCheck(const ReportEnv& env, GIACM& rows, const std::string& selection, const std::string& site) {
  const uint32_t recno = rows.RecNo();
  rows.GoTop();
  const bool empty = rows.Eof();
  // Going back before the test restores the position on the empty path too.
  rows.GoTo(recno);
  if (empty) {
    shell::WARNING("Nessun dato è stato selezionato !");
    return false;
  }
  const std::string file = env.programFolder + "PrVeriG.pdf";
  PRVERIG report(env);
  const bool drawn = report.STPDF(file, "Verifica Giacenza", rows, selection, rt::RTrim(site));
  return DeliverReport(env, file, drawn, false);
}

}  // namespace warehouse
