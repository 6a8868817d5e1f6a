/*
 * Prints two reports from a balance table that the caller has already put in order: the balance
 * sheet with the income statement, and the balance by cost centre. Each STPDF stores its heading
 * texts, then walks the records inside pdf::RunReport, closing a group when the next one begins
 * and the last one after the loop. Amounts stand in two columns, debit left and credit right: from
 * the same start, a right-aligned cell 30 wide ends in the first and one 60 wide in the second.
 * The scopes set on the table are cleared before the file is output.
 */
#include "registers/core/prbil.h"

#include <cmath>

#include "accounts/cecosto.h"
#include "journal/core/journal_list_logic.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace registers {

using journal::HeaderNum;
using journal::HeaderText;

PRBIL::PRBIL(ReportEnv env) : pdf::MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRBIL::HEADER(bool) {
  SetFont("Arial", "", 18);
  Cell(0, 8, "Bilancio", 0, 1, "C");
  SetFont("Arial", "B", 12);
  Cell(0, 6, title_, 0, 1, "C");
  SetFont("Arial", "I", 10);
  Cell(0, 5, (from_.empty() ? std::string() : "dal " + from_ + "    ") + (to_.empty() ? std::string() : "al " + to_), 0,
       1, "C");
  SetFont("Times", "", 10);
  Ln(5);
}

void PRBIL::Footer() { PortraitFooter(*this, env_); }

// Closes a group. The zero-height bordered cell draws a rule over the amount columns, then the
// signed total (debits minus credits) goes to the column of its sign: 250 prints on the left, -250
// prints as 250 on the right.
void PRBIL::Total(const std::string& label, double total, bool boldLabel, bool boldAmount) {
  Cell(130, 0, "", 0, 0);
  Cell(60, 0, "", 1, 1);
  SetFont("Times", boldLabel ? "B" : "", 10);
  Cell(130, 5, "Totale  " + label + "    ", 0, 0, "R");
  SetFont("Times", boldAmount ? "B" : "", 10);
  if (total < 0) {
    Cell(60, 5, Amount(-total, true), 0, 1, "R");
  } else {
    Cell(30, 5, Amount(total, true), 0, 1, "R");
  }
  SetFont("Times", "", 10);
}

// Prints the profit or loss line from a section's signed sum. Assets of 1000 and liabilities of
// -900 leave 100, a profit in "P"; costs of 300 and revenues of -400 leave -100, a profit in "E",
// so the sign test turns round. The sum is rounded first, so a residue such as -0.001 counts as
// zero and reads as a profit.
void PRBIL::Result(const std::string& section, double result) {
  const double r = rt::Round(result, 2);
  const auto& w = words_[0];
  const bool profit = section == "P" ? r >= 0 : r <= 0;
  Cell(130, 5, (profit ? w[0] : w[1]) + w[2] + "     ", 0, 0, "R");
  // A profit of the balance sheet is a debit, of the income statement a credit.
  const bool debitColumn = section == "P" ? profit : !profit;
  if (debitColumn) {
    Cell(30, 5, Amount(std::fabs(result), true), 0, 1, "R");
  } else {
    Cell(60, 5, Amount(std::fabs(result), true), 0, 1, "R");
  }
}

bool PRBIL::STPDF(const std::string& file, db::DbServer& balance, const std::vector<std::string>& sections,
                  const std::string& title, const std::string& fromText, const std::string& toText) {
  title_ = title;
  from_ = fromText;
  to_ = toText;
  // Result reads these words, so they have to be loaded before the report runs.
  words_ = accounts::DESUTILE();
  return pdf::RunReport(*this, file, [&] {
    Open();
    AddPage();
    double result = 0;
    std::string last = "P";
    for (const std::string& s : sections) {
      last = s;
      SetFont("Times", "B", 12);
      if (s == "P") {
        Cell(0, 5, "Stato Patrimoniale", 0, 1, "C");
      } else {
        SetFont("Times", "B", 10);
        // The balance sheet's result is printed before the page changes, and the sum then restarts
        // so that the income statement gets a result of its own.
        Result("P", result);
        result = 0;
        AddPage();
        SetFont("Times", "B", 12);
        Cell(0, 5, "Conto Economico", 0, 1, "C");
      }
      SetFont("Times", "", 10);
      // Both ends of the scope get the section letter, the first part of the order key, which
      // keeps the walk below within one section.
      balance.OrderScope(db::DbServer::kTop, db::Value(s));
      balance.OrderScope(db::DbServer::kBottom, db::Value(s));
      balance.GoTop();
      auto F = [&](const char* f) { return HeaderText(balance, f); };
      // These hold the group being printed, while F reads the record the table stands on now. A
      // total can therefore still carry the old label after the table has moved to the next group.
      std::string strino = F("DES_STRINO"), mastro = F("DES_MASTRO"), side = F("AP");
      std::string key = rt::Left(F("CODICE"), 5);
      double subTotal = 0, mastroTotal = 0, sideTotal = 0;
      const double indent = s == "P" ? 5 : 0;
      auto sideLabel = [](const std::string& ap) { return std::string(ap == "A" ? "ATTIVITA'" : "PASSIVITA'"); };
      auto mastroHeading = [&] {
        Cell(indent + 5, 5, "", 0, 0);
        Cell(50, 5, F("DES_MASTRO"), 0, 1);
      };
      auto subHeading = [&] {
        Cell(indent + 10, 5, "", 0, 0);
        Cell(50, 5, F("DES_STRINO"), 0, 1);
      };
      if (s == "P") {
        SetFont("Times", "B", 10);
        Cell(60, 5, sideLabel(side), 0, 1);
        SetFont("Times", "", 10);
      }
      mastroHeading();
      subHeading();
      for (; !balance.Eof(); balance.Skip()) {
        // The first five characters of the code make a mastrino group. On a break the totals go
        // from inner to outer (mastrino, mastro, side) and the headings from outer to inner; a
        // held label or sum is renewed only after its total is printed.
        if (rt::Left(F("CODICE"), 5) != key) {
          Total(strino, subTotal);
          // Kept because it is used twice, before and after the side's total and heading.
          const bool newMastro = mastro != F("DES_MASTRO");
          if (newMastro) Total(mastro, mastroTotal);
          if (side != F("AP") && s == "P") {
            Total(sideLabel(side), sideTotal, true, false);
            Cell(60, 5, sideLabel(F("AP")), 0, 1);
            side = F("AP");
            sideTotal = 0;
          }
          if (newMastro) {
            mastroHeading();
            mastro = F("DES_MASTRO");
            mastroTotal = 0;
          }
          subHeading();
          key = rt::Left(F("CODICE"), 5);
          strino = F("DES_STRINO");
          subTotal = 0;
        }
        Cell(indent + 15, 5, "", 0, 0);
        Cell(25, 5, F("CODICE"), 0, 0);
        // Giving back the indent keeps the amounts aligned: 20 + 25 + 85 in "P" and 15 + 25 + 90
        // in "E" both come to 130.
        Cell(90 - indent, 5, F("DES_SUBCON"), 0, 0);
        const double avere = HeaderNum(balance, "AVERE");
        // A credit enters the sums as negative: AVERE 400 prints as 400 on the right and adds -400
        // to all four sums.
        const double amount = avere > 0 ? -avere : HeaderNum(balance, "DARE");
        if (avere > 0) {
          Cell(60, 5, Amount(avere, true), 0, 1, "R");
        } else {
          Cell(30, 5, Amount(amount, true), 0, 1, "R");
        }
        subTotal += amount;
        mastroTotal += amount;
        sideTotal += amount;
        result += amount;
      }
      // The last group has no following record to trigger its break, so its totals are printed
      // here.
      Total(strino, subTotal);
      Total(mastro, mastroTotal);
      if (s == "P") Total(sideLabel(side), sideTotal, true, true);
    }
    balance.ClearScope();
    SetFont("Times", "B", 10);
    Result(last, result);
    Output(file);
  });
}

PRCECOS::PRCECOS(ReportEnv env) : pdf::MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}

void PRCECOS::HEADER(bool) {
  SetFont("Arial", "", 18);
  Cell(0, 8, "Centri di Costo", 0, 1, "C");
  SetFont("Arial", "B", 12);
  Cell(0, 6, title_, 0, 1, "C");
  SetFont("Times", "", 10);
  Ln(5);
}

void PRCECOS::Footer() { PortraitFooter(*this, env_); }

void PRCECOS::CentreTitle(const std::string& text) {
  SetFont("Times", "B", 12);
  Cell(0, 5, rt::AllTrim(text), 1, 1, "C");
  SetFont("Times", "", 10);
}

void PRCECOS::Rule() { Line(10, GetY(), 200, GetY()); }

// Closes a cost centre, adding its share of the general expenses as a cost. The centre is found by
// its description exactly as stored, and without a match or a percentage the share stays 0. With
// general expenses of 1000 and 12.5 percent the share is 125.
void PRCECOS::Totals(const std::string& centre, double costs, double revenues, double general) {
  double share = 0;
  for (const accounts::CostCentre& c : accounts::CECOSTO()) {
    if (c.des != centre) continue;
    if (c.spege > 0 && general > 0) {
      share = general * c.spege / 100;
      SetX(35);
      Cell(105, 5, "SPESE GENERALI " + rt::AllTrim(rt::Str(c.spege, 5, 1)) + "%", 0, 0);
      Cell(30, 5, Amount(share, true), 0, 1, "R");
    }
    break;
  }
  // Costs of 300 plus a share of 125 against revenues of 600 give -175, printed as 175 in the
  // revenue column.
  const double balance = costs + share - revenues;
  Rule();
  Cell(130, 5, "Totale         ", 0, 0, "R");
  Cell(30, 5, Amount(costs + share, true), 0, 0, "R");
  Cell(30, 5, Amount(revenues, true), 0, 1, "R");
  Rule();
  Cell(130, 5, "SALDO ", 0, 0, "R");
  if (balance > 0) {
    Cell(30, 5, Amount(balance, true), 0, 1, "R");
  } else {
    Cell(60, 5, Amount(std::fabs(balance), true), 0, 1, "R");
  }
  Rule();
}

bool PRCECOS::STPDF(const std::string& file, db::DbServer& balance, const std::string& title,
                    const std::string& centre) {
  title_ = title;
  const bool chosen = !rt::AllTrim(centre).empty();
  double general = 0;
  return pdf::RunReport(*this, file, [&] {
    if (chosen) {
      // The general expenses: the positive debit balances without a centre.
      balance.OrderScope(db::DbServer::kTop, db::Value(std::string(" ")));
      balance.OrderScope(db::DbServer::kBottom, db::Value(std::string(" ")));
      for (balance.GoTop(); !balance.Eof(); balance.Skip()) {
        if (HeaderNum(balance, "DARE") > 0) general += HeaderNum(balance, "DARE");
      }
      balance.OrderScope(db::DbServer::kTop, db::Value(centre));
      balance.OrderScope(db::DbServer::kBottom, db::Value(centre));
    }
    double costs = 0, revenues = 0;
    std::string current;
    balance.GoTop();
    Open();
    AddPage();
    // A chosen centre without records still gets its title, so the page says what was asked for.
    if (chosen && balance.Eof()) CentreTitle(centre);
    for (; !balance.Eof(); balance.Skip()) {
      const std::string cecos = HeaderText(balance, "CECOS");
      // In CECOS order the blank centres come first, so when all centres are printed the general
      // expenses are complete before the first Totals needs them.
      if (rt::AllTrim(cecos).empty()) {
        if (HeaderNum(balance, "DARE") > 0) general += HeaderNum(balance, "DARE");
        continue;
      }
      if (current != cecos) {
        // Both sums are zero at the first centre, which keeps Totals from running before anything
        // was printed. A centre whose costs and revenues both round to zero gets no totals either.
        if (rt::Round(costs, 2) != 0 || rt::Round(revenues, 2) != 0) {
          Totals(current, costs, revenues, general);
          Ln(10);
        }
        CentreTitle(cecos);
        Cell(130, 5, "", 0, 0);
        Cell(30, 5, "Costi", 0, 0, "C");
        Cell(30, 5, "Ricavi", 0, 1, "C");
        Rule();
        costs = revenues = 0;
      }
      Cell(25, 5, HeaderText(balance, "CODICE"), 0, 0);
      Cell(105, 5, HeaderText(balance, "DES_SUBCON"), 0, 0);
      const double avere = HeaderNum(balance, "AVERE");
      if (avere > 0) {
        Cell(60, 5, Amount(avere, true), 0, 1, "R");
        revenues += avere;
      } else {
        Cell(30, 5, Amount(HeaderNum(balance, "DARE"), true), 0, 1, "R");
        costs += HeaderNum(balance, "DARE");
      }
      // Set only after the row, because the break above still needs the previous centre's name for
      // its totals.
      current = cecos;
    }
    if (rt::Round(costs, 2) != 0 || rt::Round(revenues, 2) != 0) Totals(current, costs, revenues, general);
    balance.ClearScope();
    Output(file);
  });
}

}  // namespace registers
