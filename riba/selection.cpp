#include "riba/selection.h"

#include "data/record_write.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "riba/riflux_logic.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

// Puts the due-date table back as the windows showing it left it.
class StateGuard {
 public:
  explicit StateGuard(db::DbServer& t) : t_(t), state_(t.SaveState()) { t_.SuspendNotification(); }
  ~StateGuard() {
    t_.RestoreState(state_);
    t_.ResetNotification();
  }
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;

 private:
  db::DbServer& t_;
  db::DbState state_;
};

bool Blank(std::string_view s) { return rt::AllTrim(s).empty(); }

}  // namespace

double FillWorkTable(db::DbServer& todo, S_RIBA& work, const SelectionParams& p) {
  double preTicked = 0;
  StateGuard guard(todo);
  todo.ClearFilter();
  if (p.storedFlow.empty() || p.paga) {
    if (!todo.SetOrder("OKCATD")) return 0;
    const std::string prefix = "A" + std::string(kRibaCategory);
    todo.OrderScope(db::DbServer::kTop, db::Value(prefix + rt::DTOS(p.from)));
    todo.OrderScope(db::DbServer::kBottom, db::Value(prefix + rt::DTOS(p.to)));
    const bool paga = p.paga;
    if (p.mode == "R") {
      // A receipt presented again after an unpaid outcome keeps that
      // outcome's number: it can be recalled until its new outcome comes.
      todo.SetFilter(
          [](const db::DbServer& t) {
            return !FlagOf(t, "PAGA") && !Blank(TextOf(t, "NFLUP")) && !OutcomeOfPresentation(t);
          },
          "PAGA=false .and. ! Empty(NFLUP) .and. (Empty(NFLUE) .or. Val(NFLUE) < Val(NFLUP))");
    } else if (p.mode == "E") {
      todo.SetFilter(
          [paga](const db::DbServer& t) {
            return FlagOf(t, "PAGA") == paga && TextOf(t, "RBOK") == "G";
          },
          "PAGA=lPaga .and. RBOK=='G'");
    } else {
      // A due date marked presented without a presentation flow (its flow
      // was deleted) is nowhere presented: it is offered again.
      todo.SetFilter(
          [paga](const db::DbServer& t) {
            return FlagOf(t, "PAGA") == paga && (TextOf(t, "RBOK") != "G" || Blank(TextOf(t, "NFLUP")));
          },
          "PAGA=lPaga .and. (RBOK!='G' .or. Empty(NFLUP))");
    }
  } else {
    if (!todo.SetOrder("NFLU" + p.mode)) return 0;
    todo.OrderScope(db::DbServer::kTop, db::Value(p.storedFlow));
    todo.OrderScope(db::DbServer::kBottom, db::Value(p.storedFlow));
  }
  for (todo.GoTop(); !todo.Eof(); todo.Skip()) {
    const std::string rbok = TextOf(todo, "RBOK");
    const bool tick = p.mode == "P" && Blank(rbok);
    const double amount = NumOf(todo, "IMPORTO");
    const uint32_t recno = todo.RecNo();
    const data::WriteResult written = data::AppendRecord(work, [&](db::DbServer& w) {
      auto& row = static_cast<S_RIBA&>(w);
      return row.NREC(recno) && row.SOGGETTO(TextOf(todo, "SOGGETTO")) && row.DATA(DayOf(todo, "DATA")) &&
             row.IMPORTO(amount) && row.NDOC(rt::Left(rt::AllTrim(TextOf(todo, "NDOC")), 9)) &&
             row.DATADOC(DayOf(todo, "DATADOC")) && row.RBOK(rbok) && row.OK(tick ? "X" : " ");
    });
    if (written == data::WriteResult::kWritten && tick) preTicked += amount;
  }
  return preTicked > 0 ? rt::Round(preTicked, 2) : 0;
}

TickCount Ritot(S_RIBA& work) {
  TickCount count;
  const db::DbState state = work.SaveState();
  work.SuspendNotification();
  for (work.GoTop(); !work.Eof(); work.Skip()) {
    if (work.OK() == "X") {
      count.total += work.IMPORTO();
      count.any = true;
    }
  }
  work.RestoreState(state);
  work.ResetNotification();
  count.total = rt::Round(count.total, 2);
  return count;
}

bool SetTick(S_RIBA& work, std::string_view typed) {
  const std::string value = Blank(typed) ? " " : "X";
  return data::UpdateRecord(work, [&](db::DbServer& w) { return static_cast<S_RIBA&>(w).OK(value); }) ==
         data::WriteResult::kWritten;
}

std::string DESF(const S_RIBA& work) {
  std::string text = rt::AllTrim(work.NDOC());
  const rt::Date d = work.DATADOC();
  if (!d.IsEmpty()) text += " del " + rt::DTOC(d);
  return text;
}

std::string CaptionWord(std::string_view mode, bool paga) {
  if (paga) return "Pagamento";
  if (mode == "P") return "Emissione";
  if (mode == "E") return "Esito";
  return "Richiamo";
}

}  // namespace riba
