/*
 * Prints the account statements, one account after another on new pages, and the list of account
 * balances grouped by mastro and mastrino. PREXT walks the accounts and, for each, scopes the
 * lines table to its code; its heading is drawn from members filled for the current account.
 * PRSALD makes a single pass over the accounts and keeps running sums for two nested group levels.
 * Both check the height reached on the page before printing a row and start a new page themselves.
 */
#include "registers/core/prext.h"

#include <cmath>

#include "journal/core/journal_list_logic.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registers/core/worktables.h"

namespace registers {

using journal::HeaderNum;
using journal::HeaderText;

PREXT::PREXT(ReportEnv env) : pdf::MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PREXT::HEADER(bool) {
  SetFont("Times", "B", 10);
  Cell(140, 6, "Estratto Conto  [" + code_ + "] " + subcon_ + "   Tipo " + nature_, 0, 0);
  Cell(50, 6, "Dal :  " + from_ + "      Al:  " + to_, 0, 1, "R");
  const double y = GetY();
  Cell(140, 6, "Mastrino  " + strino_ + "  -  Mastro  " + mastro_, 0, 0);
  SetY(y + 9);
  SetFont("Times", "", 9);
  // The description gives up 20 to make room for the running balance column, so both layouts stay
  // 190 wide: 27 + 76 + 27 + 60 or 27 + 96 + 27 + 40.
  const double d = cash_ ? 76 : 96;
  Cell(27, 4, "Protocollo", 1, 0, "C");
  Cell(d, 8, "Descrizione", 1, 0, "C");
  Cell(27, 4, "Documento", 1, 0, "C");
  Cell(20, 8, "Dare", 1, 0, "C");
  Cell(20, 8, "Avere", 1, 0, "C");
  if (cash_) Cell(20, 8, "Scalare", 1, 0, "C");
  // Goes down only half the height of the 8-high cells, so that the number and date titles fit
  // under the 4-high ones; the blank cell further on steps over the description.
  Ln(4);
  Cell(14, 4, "n°", 1, 0, "C");
  Cell(13, 4, "Data", 1, 0, "C");
  Cell(d, 4, "", 0, 0, "C");
  Cell(14, 4, "n°", 1, 0, "C");
  Cell(13, 4, "Data", 1, 1, "C");
}

void PREXT::Footer() { PortraitFooter(*this, env_); }

bool PREXT::STPDF(const std::string& file, db::DbServer& accounts, db::DbServer& lines, const std::string& fromText,
                  const std::string& toText, const std::string& cashPrefix) {
  from_ = fromText;
  to_ = toText;
  return pdf::RunReport(*this, file, [&] {
    Open();
    for (; !accounts.Eof(); accounts.Skip()) {
      code_ = HeaderText(accounts, "CONTO");
      // Compares only the start of the code: with prefix "12", "12345" is a cash account and
      // "31200" is not. An empty prefix matches every code. The heading depends on this flag and
      // on the texts below, so they are set before AddPage.
      cash_ = code_.compare(0, cashPrefix.size(), cashPrefix) == 0;
      subcon_ = rt::AllTrim(HeaderText(accounts, "SUBCON"));
      strino_ = rt::AllTrim(HeaderText(accounts, "STRINO"));
      mastro_ = rt::AllTrim(HeaderText(accounts, "MASTRO"));
      nature_ = HeaderText(accounts, "PE") == "P" ? "Patrimoniale" : "Economico";
      AddPage();
      const db::Value key(code_);
      lines.OrderScope(db::DbServer::kTop, key);
      lines.OrderScope(db::DbServer::kBottom, key);
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (GetY() > 278) AddPage();
        Cell(14, 4, rt::AllTrim(HeaderText(lines, "NPROT")), 0, 0, "R");
        Cell(13, 4, DateText(DateField(lines, "DATAPROT")), 0, 0, "C");
        MultiCell(cash_ ? 76 : 96, 4, rt::AllTrim(HeaderText(lines, "CAUSALE")), 0, "L");
        // MultiCell ends below its last line. Going back up 4 puts the document and the amounts
        // level with the last line of a wrapped description, and the X is where that column ends:
        // 10 + 14 + 13 + 76 = 113, or 133 with the wider one.
        Ln(-4);
        SetX(cash_ ? 113 : 133);
        Cell(14, 4, rt::AllTrim(HeaderText(lines, "NUMDOC")), 0, 0, "R");
        Cell(13, 4, DateText(DateField(lines, "DATADOC")), 0, 0, "C");
        Cell(20, 4, Amount(HeaderNum(lines, "DARE")), 0, 0, "R");
        // Whichever cell is last in the row must move to the next line, and that is this one only
        // without the running balance.
        Cell(20, 4, Amount(HeaderNum(lines, "AVERE")), 0, cash_ ? 0 : 1, "R");
        if (cash_) Cell(20, 4, Amount(HeaderNum(lines, "TOT")), 0, 1, "R");
        SetDrawColor(180);
        Cell(190, 0, "", 1, 1);
        SetDrawColor(0);
      }
    }
    lines.ClearScope();
    Output(file);
  });
}

PRSALD::PRSALD(ReportEnv env) : pdf::MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRSALD::HEADER(bool) {
  SetFont("Arial", "B", 20);
  Cell(0, 10, "Saldo Conti", 0, 1, "C");
  SetFont("Arial", "B", 12);
  Cell(0, 7, "Al  " + to_, 0, 1, "C");
}

void PRSALD::Footer() { PortraitFooter(*this, env_); }

bool PRSALD::STPDF(const std::string& file, db::DbServer& accounts, const std::string& toText) {
  to_ = toText;
  struct Level {
    std::string value;
    bool changed = false;
    double debit = 0, credit = 0;
  };
  Level levels[2];
  const char* kField[2] = {"MASTRO", "STRINO"};
  const char* kBalance[2] = {"Saldo Mastro  ", "Saldo Mastrino  "};
  int mastri = 0;
  auto sideAndBalance = [&](double b) {
    // Rounding comes before the sign test, so a residue such as 0.004 prints no side letter. A
    // debit of 100 against a credit of 130 gives "A" and 30.
    b = rt::Round(b, 2);
    Cell(3, 5, b > 0 ? "D" : b < 0 ? "A" : "", 0, 0);
    Cell(22, 5, Amount(std::fabs(b)), 0, 1, "R");
  };
  auto balanceLine = [&](int k) {
    SetFont("Times", "B", 10);
    if (k == 0) {
      Cell(115, 5, "Saldo Mastro  " + rt::AllTrim(levels[0].value) + "   ", 0, 0);
    } else {
      Cell(6, 5, "", 0, 0);
      Cell(109, 5, std::string(kBalance[1]) + rt::AllTrim(levels[1].value) + "   ", 0, 0);
    }
    Cell(25, 5, Amount(levels[k].debit), 0, 0, "R");
    Cell(25, 5, Amount(levels[k].credit), 0, 0, "R");
    sideAndBalance(levels[k].debit - levels[k].credit);
    // Printing a balance line also empties its sums, ready for the next group of that level.
    levels[k].debit = levels[k].credit = 0;
  };
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    for (; !accounts.Eof(); accounts.Skip()) {
      // Grouping follows the descriptions (fields 3 and 4), as stored.
      for (int k = 0; k < 2; ++k) {
        // A change at one level marks the inner one too, so a mastrino with the same description
        // under a new mastro is still closed and opened again. The test on `mastri` forces both
        // headings at the first record, even if its descriptions are empty.
        if (levels[k].value != HeaderText(accounts, kField[k]) || !mastri) {
          for (int m = k; m < 2; ++m) levels[m].changed = true;
          break;
        }
      }
      if (mastri > 0) {
        // Groups close from the inside out, while `levels` still holds the old descriptions; the
        // loop after this one stores the new ones and opens from the outside in.
        for (int k = 1; k >= 0; --k) {
          if (!levels[k].changed) continue;
          if (GetY() > 280) AddPage();
          balanceLine(k);
        }
      }
      for (int k = 0; k < 2; ++k) {
        if (!levels[k].changed) continue;
        levels[k].changed = false;
        levels[k].value = HeaderText(accounts, kField[k]);
        // The limit is lower than for a row because either heading takes 10 in height, not 5.
        if (GetY() > 275) AddPage();
        if (k == 0) {
          Ln(5);
          SetFont("Times", "B", 10);
          Cell(0, 5, "Mastro  " + rt::AllTrim(levels[0].value), 0, 1);
          ++mastri;
        } else {
          SetFont("Times", "B", 10);
          Cell(6, 5, "", 0, 0);
          Cell(50, 5, "Mastrino  " + rt::AllTrim(levels[1].value), 0, 1);
          SetFont("Times", "", 10);
          Cell(10, 5, "", 0, 0);
          Cell(25, 5, "Sottoconto", 1, 0, "C");
          Cell(80, 5, "Descrizione", 1, 0, "C");
          Cell(25, 5, "Dare", 1, 0, "C");
          Cell(25, 5, "Avere", 1, 0, "C");
          Cell(25, 5, "Saldo", 1, 1, "C");
        }
      }
      if (GetY() > 280) AddPage();
      SetFont("Times", "", 10);
      const double dare = HeaderNum(accounts, "DARE"), avere = HeaderNum(accounts, "AVERE");
      Cell(10, 5, "", 0, 0);
      Cell(25, 5, HeaderText(accounts, "CONTO"), 0, 0);
      Cell(80, 5, rt::AllTrim(HeaderText(accounts, "SUBCON")), 0, 0);
      Cell(25, 5, Amount(dare), 0, 0, "R");
      Cell(25, 5, Amount(avere), 0, 0, "R");
      // An account's balance is read from its record, while a group's is worked out from its
      // summed debits and credits.
      sideAndBalance(HeaderNum(accounts, "SALDOPRE"));
      SetDrawColor(180);
      Cell(10, 0, "", 0, 0);
      Cell(180, 0, "", 1, 1);
      SetDrawColor(0);
      for (Level& l : levels) {
        l.debit += dare;
        l.credit += avere;
      }
    }
    // The last mastrino and mastro have no later record to close them. With no accounts there is
    // nothing to close.
    if (mastri > 0) {
      balanceLine(1);
      balanceLine(0);
    }
    Output(file);
  });
}

}  // namespace registers
