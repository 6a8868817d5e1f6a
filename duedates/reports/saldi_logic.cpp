/*
 * Supplies the figures behind the balances dialog: its opening period, the subjects with open due
 * dates, the list of bank accounts with their balances, and the split of an amount into debit and
 * credit. The subjects are read from the due-date table by an index scope. The bank list is
 * written into a prepared S_BIL table, which FillBankAccounts must fill before it is read.
 */
#include "duedates/reports/saldi_logic.h"

#include <cmath>
#include <memory>

#include "accounts/account_balance.h"
#include "accounts/pdc.h"
#include "accounts/s_bil.h"
#include "base/nstr.h"
#include "data/datatable.h"
#include "data/record_write.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace duedates::reports {
namespace {

// Keys are "A" and the date as yyyymmdd, so 5 March 2024 is A20240305 and key order is date order;
// both ends are included.
void ScopeOpen(db::DbServer& todo, const rt::Date& from, const rt::Date& to) {
  todo.ClearFilter();
  todo.SetOrder("OKDATA");
  todo.OrderScope(db::DbServer::kTop, db::Value("A" + rt::DTOS(from)));
  todo.OrderScope(db::DbServer::kBottom, db::Value("A" + rt::DTOS(to)));
}

}  // namespace

// For 2024, a record of 5 March 2024 gives 1 January to 5 March. One of November 2023 starts there
// and ends today, or on 31 December 2024 when today is in another year.
Period OpeningPeriod(const rt::Date& current, int workingYear, const rt::Date& today) {
  if (current.Year() >= workingYear) return {rt::Date::FromYmd(workingYear, 1, 1), current};
  if (today.Year() == workingYear) return {current, today};
  return {current, rt::Date::FromYmd(workingYear, 12, 31)};
}

std::vector<std::string> A_SOGGETTI(const rt::Date& from, const rt::Date& to, duedates::SumMode side) {
  std::vector<std::string> out;
  auto todo = data::OpenTable("TODO", {}, true, true);
  if (!todo || !todo->IsOpen()) return out;
  ScopeOpen(*todo, from, to);
  for (todo->GoTop(); !todo->Eof(); todo->Skip()) {
    if (todo->Num("IMPORTO") <= 0) continue;
    const bool paga = todo->Flag("PAGA");
    // A mode that is neither receivables nor payables lets both through. Repeated subjects are
    // kept.
    if ((paga && side != duedates::SumMode::kReceivables) || (!paga && side != duedates::SumMode::kPayables)) {
      out.push_back(todo->Text("SOGGETTO"));
    }
  }
  return out;
}

bool FillBankAccounts(const rt::Date& upTo) {
  std::unique_ptr<accounts::S_BIL> bil = accounts::PrepareS_BIL();
  if (!bil) return false;
  auto banks = data::OpenTable("BANKT", {}, true, true);
  // Without readable banks the prepared table gets no rows, and the call still succeeds.
  if (!banks || !banks->IsOpen() || !banks->SetOrder("BDES")) return true;
  banks->OrderScope(db::DbServer::kTop, db::Value(std::string("X")));
  banks->OrderScope(db::DbServer::kBottom, db::Value(std::string("X")));
  const rt::Date yearStart = rt::Date::FromYmd(upTo.Year(), 1, 1);
  for (banks->GoTop(); !banks->Eof(); banks->Skip()) {
    const std::string iban = banks->Text("IBAN");
    const std::string des = rt::AllTrim(banks->Text("DES")) + " Ag. " + rt::AllTrim(banks->Text("AGENZIA"));
    // The bank's ledger account gives the balance and the master's name; a
    // bank without one shows no balance.
    const std::string account = banks->Text("PDC");
    const std::vector<std::string> names = accounts::DESPDC(account);
    const std::string master = names.size() > 1 ? names[1] : std::string();
    const double balance = journal::AccountBalance(account, yearStart, upTo);
    if (data::AppendRecord(*bil, [&](db::DbServer& t) {
          auto& r = static_cast<accounts::S_BIL&>(t);
          // Positions count from 1: characters 16 to 27 of a 27-character IBAN are the account
          // number.
          return r.CODICE(rt::SubStr(iban, 16, 12)) && r.DES_SUBCON(rt::Left(des, 60)) && r.IBAN(iban) &&
                 r.ABI(banks->Text("ABI")) && r.CAB(banks->Text("CAB")) && r.DES_MASTRO(master) &&
                 r.PutBalance(balance);
        }) != data::WriteResult::kWritten) {
      return false;
    }
  }
  return true;
}

// Once the working year is past, its last day is used.
rt::Date BalanceDate(int workingYear, const rt::Date& today) {
  if (today.Year() > workingYear) return rt::Date::FromYmd(workingYear, 12, 31);
  return today;
}

// -500 gives an empty debit and 500,00 in credit; zero goes to the debit side.
AmountPair PairOf(double value) {
  if (value < 0) return {"", shell::NSTR(-value, 1, 2)};
  return {shell::NSTR(value, 1, 2), ""};
}

}  // namespace duedates::reports
