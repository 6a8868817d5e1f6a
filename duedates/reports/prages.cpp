/*
 * Prints the balances summary as a PDF: a four-column table of due dates, their total and, when an
 * account is chosen, two boxes of balances. STPDF keeps the parameters in params_ before it opens
 * the first page, since HEADER takes its titles from there. The columns are 15, 115, 30 and 30
 * wide, so rows and boxes add up to 190 and stay aligned; a change to one width must be carried
 * through the others.
 */
#include "duedates/reports/prages.h"

#include <cmath>

#include "base/nstr.h"
#include "duedates/core/todo.h"
#include "duedates/reports/prage.h"
#include "duedates/reports/todo_read.h"
#include "pdf/propfile.h"
#include "platform/rt/text.h"

namespace duedates::reports {

// The base class is initialised first, so env.fontFolder is read before env is moved into env_.
PRAGES::PRAGES(DueReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRAGES::Footer() { DueFooter(*this, env_); }

void PRAGES::HEADER(bool) {
  SetFont("Arial", "B", 14);
  Cell(0, 10, env_.companyName, 0, 1, "C");
  SetFont("Arial", "I", 14);
  Cell(0, 6, rt::RTrim(params_.subject) + " Scadenze " + params_.periodEnd, 0, 1, "C");
  Cell(0, 6, "Sul conto " + rt::RTrim(params_.accountText), 0, 1, "C");
  SetFont("Times", "", 10);
  Ln(7);
  Cell(15, 5, "Data", 1, 0, "C");
  Cell(115, 5, "Scadenza", 1, 0, "C");
  Cell(30, 5, "Incasso €", 1, 0, "C");
  Cell(30, 5, "Pagamento €", 1, 1, "C");
}

// Fills the last two columns and ends the line: -250 leaves the left cell blank and puts 250 on
// the right, while zero goes left.
void PRAGES::BalancePair(double v) {
  if (v < 0) {
    Cell(30, 5, "", 1);
    Cell(30, 5, shell::NSTR(-v, 1, 2), 1, 1, "R");
  } else {
    Cell(30, 5, shell::NSTR(v, 1, 2), 1, 0, "R");
    Cell(30, 5, "", 1, 1);
  }
}

bool PRAGES::STPDF(const std::string& file, db::DbServer& todo, const SummaryParams& params) {
  params_ = params;
  const std::string code = rt::AllTrim(params.accountCode);
  const std::string name = rt::AllTrim(params.accountName);
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    for (; !todo.Eof(); todo.Skip()) {
      const bool paga = FlagField(todo, "PAGA");
      const double amount = duedates::AskedAmount(todo);
      if (amount <= 0) continue;
      // Compared with its padding; trimming one side alone would lose matches.
      if (!params_.subject.empty() && params_.subject != TextField(todo, "SOGGETTO")) continue;
      const bool sideOk = params_.side == Side::kBoth || (params_.side == Side::kReceivable && !paga) ||
                          (params_.side == Side::kPayable && paga);
      if (!sideOk) continue;
      Cell(15, 5, rt::DTOC(DateField(todo, "DATA")), 0, 0, "C");
      Cell(115, 5, DueLine(TextField(todo, "SOGGETTO"), TextField(todo, "AZIONE"), todo));
      // Right-aligned after 130 units: width 30 ends in the receipts column, width 60 in the
      // payments column.
      Cell(paga ? 60 : 30, 5, shell::NSTR(amount, 1, 2), 0, 1, "R");
      SetDrawColor(180);
      Cell(0, 0, "", 1, 1);
      SetDrawColor(0);
    }
    Cell(130, 0, "");
    Cell(60, 0, "", 1, 1);
    Cell(130, 5, "Totale Scadenza €     ", 0, 0, "R");
    Cell(params_.totalDue < 0 ? 60 : 30, 5, shell::NSTR(std::fabs(params_.totalDue), 1, 2), 0, 1, "R");
    if (!code.empty()) {
      Ln(5);
      Cell(130, 5, "Conto Selezionato     [" + code + "]  " + name, 1);
      Cell(30, 5, "Dare", 1, 0, "C");
      Cell(30, 5, "Avere", 1, 1, "C");
      Cell(130, 5, "Saldo conto attuale", 1);
      BalancePair(params_.accountNow);
      Cell(130, 5, "Saldo conto alla scadenza", 1);
      BalancePair(params_.accountAtDue);
      Ln(5);
      Cell(130, 5, "Mastro      " + params_.groupName, 1);
      Cell(30, 5, "Dare", 1, 0, "C");
      Cell(30, 5, "Avere", 1, 1, "C");
      Cell(130, 5, "Saldo attuale", 1);
      BalancePair(params_.liquidNow);
      Cell(130, 5, "Saldo alla scadenza", 1);
      // The total is already signed: 2000 liquid with -1500 due gives 500 on the left.
      BalancePair(params_.liquidNow + params_.totalDue);
    }
    Output(file);
  });
}

}  // namespace duedates::reports
