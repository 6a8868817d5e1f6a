// The figures of the balances dialog (SALDIAGE): the period it opens on,
// the subjects of the open due dates of a period (their signed total is
// SUMSCAD's), the company bank accounts it lists, and the sign rule of its
// amount pairs.
#ifndef ZUBO_DUEDATES_REPORTS_SALDI_LOGIC_H_
#define ZUBO_DUEDATES_REPORTS_SALDI_LOGIC_H_

#include <string>
#include <string_view>
#include <vector>

#include "duedates/core/sumscad.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace duedates::reports {

struct Period {
  rt::Date from;
  rt::Date to;
};

// From 1 January of the working year to the current due date when that
// date is in the working year or later; otherwise from it to today (working
// year = this year) or to 31 December of the working year.
Period OpeningPeriod(const rt::Date& current, int workingYear, const rt::Date& today);

// The subject of every open due date of the period with an amount above
// zero on the chosen side, once per due date.
std::vector<std::string> A_SOGGETTI(const rt::Date& from, const rt::Date& to, duedates::SumMode side);

// Empties S_BIL and writes one row per company bank (by description and
// agency): the account number from the IBAN, description + " Ag. " +
// agency, IBAN, ABI, CAB; from the bank's ledger account (BANKT.PDC) in the
// working year's chart and journal, the master's description and the
// balance of the lines from 1 January of `upTo`'s year to `upTo`, by the
// work table's balance rule. False when the work table cannot be had.
bool FillBankAccounts(const rt::Date& upTo);

// The day the current balances are taken at: today, or 31 December of the
// working year when that year is over.
rt::Date BalanceDate(int workingYear, const rt::Date& today);

// What the balances dialog hands to the bank-receipt windows for the chosen
// account: the period, the side, the total due, the account, the mode
// letter, and a stored flow's number and name (empty for a new flow).
struct RibaOpening {
  std::string from;   // the period's days as date text
  std::string to;
  bool paga = false;
  double total = 0;
  std::string bank;   // the account's description
  std::string abi;
  std::string cab;
  std::string account;
  std::string mode;   // "P", "R", "E"; "N" on the payable side
  std::string storedFlow;
  std::string storedName;
};

// A debit/credit pair: a value of zero or more in the debit text, a negative
// one as its absolute value in the credit text; "" for zero.
struct AmountPair {
  std::string debit;
  std::string credit;
};
AmountPair PairOf(double value);

}  // namespace duedates::reports

#endif  // ZUBO_DUEDATES_REPORTS_SALDI_LOGIC_H_
