#include "duedates/reports/saldi_logic.h"

#include <cmath>

#include "data/datatable.h"
#include "data/record_write.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "shell/core/nstr.h"

namespace duedates::reports {
namespace {

void ScopeOpen(db::DbServer& todo, const rt::Date& from, const rt::Date& to) {
  todo.ClearFilter();
  todo.SetOrder("OKDATA");
  todo.OrderScope(db::DbServer::kTop, db::Value("A" + rt::DTOS(from)));
  todo.OrderScope(db::DbServer::kBottom, db::Value("A" + rt::DTOS(to)));
}

}  // namespace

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
    if ((paga && side != duedates::SumMode::kReceivables) || (!paga && side != duedates::SumMode::kPayables)) {
      out.push_back(todo->Text("SOGGETTO"));
    }
  }
  return out;
}

bool FillBankAccounts() {
  auto bil = data::OpenTable("S_BIL", {}, false, false);
  if (!bil || !bil->IsOpen() || !bil->Zap()) return false;
  auto banks = data::OpenTable("BANKT", {}, true, true);
  if (!banks || !banks->IsOpen() || !banks->SetOrder("BDES")) return true;
  banks->OrderScope(db::DbServer::kTop, db::Value(std::string("X")));
  banks->OrderScope(db::DbServer::kBottom, db::Value(std::string("X")));
  for (banks->GoTop(); !banks->Eof(); banks->Skip()) {
    const std::string iban = banks->Text("IBAN");
    const std::string des = rt::AllTrim(banks->Text("DES")) + " Ag. " + rt::AllTrim(banks->Text("AGENZIA"));
    if (data::AppendRecord(*bil, [&](db::DbServer& t) {
          auto& r = static_cast<data::DataTable&>(t);
          return r.PutText("CODICE", rt::SubStr(iban, 16, 12)) && r.PutText("DES_SUBCON", rt::Left(des, 60)) &&
                 r.PutText("IBAN", iban) && r.PutText("ABI", banks->Text("ABI")) &&
                 r.PutText("CAB", banks->Text("CAB"));
        }) != data::WriteResult::kWritten) {
      return false;
    }
  }
  return true;
}

AmountPair PairOf(double value) {
  if (value < 0) return {"", shell::NSTR(-value, 1, 2)};
  return {shell::NSTR(value, 1, 2), ""};
}

}  // namespace duedates::reports
