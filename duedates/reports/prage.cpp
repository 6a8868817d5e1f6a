/*
 * Draws the agenda list as a PDF, one block per due date under a heading for each day. STPDF walks
 * the table from its current record in whatever order, scope and filter the caller has set, and
 * does not select or rewind by itself. HEADER and Footer are overrides that the base class calls
 * while it lays out pages.
 */
#include "duedates/reports/prage.h"

#include "base/nstr.h"
#include "duedates/core/agenda_text.h"
#include "duedates/core/todo.h"
#include "duedates/reports/todo_read.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"

namespace duedates::reports {

// "Incasso" and "Bianchi Mario" with document 12 of 1 February 2024 give "Incasso Bianchi Mario n°
// 12 del 01/02/24". A blank number or date drops its own part only.
std::string DueLine(std::string_view first, std::string_view second, const db::DbServer& todo) {
  std::string text = rt::RTrim(first) + " " + rt::RTrim(second);
  const std::string ndoc = rt::LTrim(TextField(todo, "NDOC"));
  if (!rt::AllTrim(ndoc).empty()) text += " n° " + ndoc;
  const rt::Date datadoc = DateField(todo, "DATADOC");
  if (!datadoc.IsEmpty()) text += " del " + rt::DTOC(datadoc);
  return text;
}

PRAGE::PRAGE(DueReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRAGE::HEADER(bool) {
  SetFont("Arial", "", 14);
  Cell(0, 10, "Agenda & Scadenze", 0, 1, "C");
  SetFont("Times", "", 10);
  Ln(7);
}

void PRAGE::Footer() { DueFooter(*this, env_); }

bool PRAGE::STPDF(const std::string& file, db::DbServer& todo) {
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    SetFont("Times", "", 10);
    rt::Date previous;
    for (; !todo.Eof(); todo.Skip()) {
      const rt::Date data = DateField(todo, "DATA");
      // A heading is drawn whenever the date differs from the record before, so the table must
      // come in date order or a day would get several headings.
      if (data != previous) {
        previous = data;
        SetFont("Times", "BI", 12);
        Cell(0, 6, duedates::DATAEXT(data), 0, 1, "R");
        // A cell of no height with a border draws as a rule across the page.
        Cell(0, 0, "", 1, 1);
      }
      SetFont("Arial", "", 10);
      Cell(12, 5, rt::RTrim(TextField(todo, "ORA")));
      Cell(135, 5, DueLine(TextField(todo, "AZIONE"), TextField(todo, "SOGGETTO"), todo));
      const double amount = duedates::ShownAmount(todo);
      std::string money;
      // An amount of zero or less prints no text, but the cell below is still drawn because it
      // ends the line.
      if (amount > 0) {
        money = std::string(FlagField(todo, "PAGA") ? "Pagamento €  " : "Incasso €  ") + shell::NSTR(amount, 1, 2);
      }
      Cell(43, 5, money, 0, 1, "R");
      const std::string notes = TextField(todo, "M_NOTE");
      if (!rt::AllTrim(notes).empty()) {
        SetX(22);
        MultiCell(140, 4, "Note: " + notes);
      }
      if (TextField(todo, "OK") == "X") {
        Cell(0, 5, "Evasa il " + rt::DTOC(DateField(todo, "DATA_OK")), 0, 1, "R");
      }
      SetDrawColor(180);
      Cell(0, 0, "", 1, 1);
      // Back to black, so that the grey of the separator does not carry over to the rule under the
      // next day's heading.
      SetDrawColor(0);
      Ln(5);
    }
    Output(file);
  });
}

}  // namespace duedates::reports
