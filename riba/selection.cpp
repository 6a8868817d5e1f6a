#include "riba/selection.h"

#include <map>
#include <memory>
#include <vector>

#include "base/globals.h"
#include "base/nstr.h"
#include "data/record_write.h"
#include "duedates/core/at_bank.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/flow_order.h"
#include "duedates/core/todo.h"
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

// Why the instalment of the due date `t` stands on, as its copy in another
// year's agenda holds it, is not offered ("" when it is): the copy further
// on (settled over presented over open) stands for the instalment.
std::string NotOfferedElsewhere(const db::DbServer& t, std::string_view mode, bool paga) {
  const std::string year = shell::Glob().workingYear;
  std::vector<duedates::DueRecord> records = duedates::CopiesOf(year, t.RecNo());
  if (records.empty()) return {};
  records.insert(records.begin(), {year, t.RecNo()});
  const duedates::DueRecord standing = duedates::StandingOf(records).record;
  if (standing == records.front()) return {};
  const std::unique_ptr<duedates::TODO> agenda = duedates::OpenAgenda(standing.year, true);
  if (!agenda->IsOpen() || !agenda->GoTo(standing.recno) || agenda->RecNo() != standing.recno) return {};
  const std::string why = NotOffered(*agenda, mode, paga);
  return why.empty() ? "" : "nell'agenda dell'anno " + standing.year + " " + why;
}

}  // namespace

double FillWorkTable(db::DbServer& todo, S_RIBA& work, const SelectionParams& p) {
  shell::RefreshYearList();
  double preTicked = 0;
  StateGuard guard(todo);
  todo.ClearFilter();
  if (p.storedFlow.empty() || p.paga) {
    if (!todo.SetOrder("OKCATD")) return 0;
    const std::string prefix = "A" + std::string(kRibaCategory);
    todo.OrderScope(db::DbServer::kTop, db::Value(prefix + rt::DTOS(p.from)));
    todo.OrderScope(db::DbServer::kBottom, db::Value(prefix + rt::DTOS(p.to)));
    const std::string mode = p.mode;
    const bool paga = p.paga;
    const auto offered = [mode, paga](const db::DbServer& t) {
      return NotOffered(t, mode, paga).empty() && NotOfferedElsewhere(t, mode, paga).empty();
    };
    if (mode == "R") {
      // A receipt presented again after an unpaid outcome keeps that
      // outcome's number: it can be recalled until its new outcome comes.
      todo.SetFilter(offered, "PAGA=false .and. ! Empty(NFLUP) .and. ! OutcomeOfPresentation()");
    } else if (mode == "E") {
      todo.SetFilter(offered, "PAGA=lPaga .and. AtTheBank()");
    } else {
      todo.SetFilter(offered, "PAGA=lPaga .and. ! AtTheBank()");
    }
  } else {
    if (!todo.SetOrder("NFLU" + p.mode)) return 0;
    todo.OrderScope(db::DbServer::kTop, db::Value(p.storedFlow));
    todo.OrderScope(db::DbServer::kBottom, db::Value(p.storedFlow));
  }
  for (todo.GoTop(); !todo.Eof(); todo.Skip()) {
    const std::string rbok = TextOf(todo, "RBOK");
    const bool tick = p.mode == "P" && Blank(rbok);
    // What it still asks: the part its document's payments paid is not
    // presented again.
    const double amount = duedates::AskedAmount(todo);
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

std::string NotOffered(const db::DbServer& t, std::string_view mode, bool paga) {
  if (t.Deleted()) return "è stata cancellata";
  const std::string ok = TextOf(t, "OK");
  if (ok == "X") return "è stata saldata";
  if (ok != "A") return "non è più aperta";
  if (TextOf(t, "CAT") != kRibaCategory) return "non è più una Ri.Ba.";
  const bool side = mode == "R" ? false : paga;
  if (FlagOf(t, "PAGA") != side) return side ? "non è più un debito" : "non è più un credito";
  const std::string presented = rt::AllTrim(TextOf(t, "NFLUP"));
  if (mode == "R") {
    if (presented.empty()) return "non è presentata";
    if (duedates::OutcomeOfPresentation(t)) return "ha già l'esito del flusso " + rt::AllTrim(TextOf(t, "NFLUE"));
    return {};
  }
  // At the bank by its flow, whatever its letter says: a receipt settled
  // and opened again while its flow is live is still the bank's. One
  // marked presented without a live flow (its flow deleted) is offered
  // again.
  const std::string live = duedates::LiveFlowOf(t);
  if (mode == "E") return live.empty() ? "non è presentata" : "";
  if (!live.empty()) return "è già nel flusso " + live;
  // Its presentation flow recalled in the register, it comes back to the
  // selections when that flow is deleted (a recall flow of its own gives it
  // back at once).
  if (!presented.empty() && rt::AllTrim(TextOf(t, "NFLUR")) == presented) return "è già nel flusso " + presented;
  // One asking nothing, or owing the customer (a peer's agenda or an older
  // folder can hold one), is never sent to the bank.
  if (const double asked = duedates::AskedAmount(t); asked <= 0) {
    return "l'importo deve essere maggiore di zero: è di € " + shell::NSTR(asked, 1, 2, true);
  }
  return {};
}

EarlierDueDates CountEarlier(db::DbServer& todo, const SelectionParams& p) {
  EarlierDueDates earlier;
  if ((!p.storedFlow.empty() && !p.paga) || p.from.IsEmpty()) return earlier;
  StateGuard guard(todo);
  todo.ClearFilter();
  if (!todo.SetOrder("OKCATD")) return earlier;
  const std::string prefix = "A" + std::string(kRibaCategory);
  todo.OrderScope(db::DbServer::kTop, db::Value(prefix));
  todo.OrderScope(db::DbServer::kBottom, db::Value(prefix + rt::DTOS(p.from - 1)));
  for (todo.GoTop(); !todo.Eof(); todo.Skip()) {
    const rt::Date day = DayOf(todo, "DATA");
    if (day.IsEmpty() || day >= p.from || !NotOffered(todo, p.mode, p.paga).empty()) continue;
    if (earlier.count++ == 0 || day < earlier.first) earlier.first = day;
  }
  return earlier;
}

std::string EarlierNote(const EarlierDueDates& earlier) {
  if (earlier.count == 0) return {};
  const std::string from = rt::DTOC(earlier.first, true);
  if (earlier.count == 1) {
    return "1 scadenza di questo tipo, del " + from + ", cade prima del periodo: allargare il periodo per vederla.";
  }
  return std::to_string(earlier.count) + " scadenze di questo tipo cadono prima del periodo, dal " + from +
         ": allargare il periodo per vederle.";
}

double ReselectWorkTable(db::DbServer& todo, S_RIBA& work, const SelectionParams& p) {
  shell::RefreshYearList();
  struct Seen {
    rt::Date day;
    double amount;
    std::string subject;
  };
  std::map<uint32_t, Seen> ticked;
  std::vector<uint32_t> rows;
  work.SuspendNotification();
  for (work.GoTop(); !work.Eof(); work.Skip()) {
    rows.push_back(work.RecNo());
    if (work.OK() == "X") ticked[static_cast<uint32_t>(work.NREC())] = {work.DATA(), work.IMPORTO(), work.SOGGETTO()};
  }
  // A row that cannot go is at least taken out of the flow.
  for (const uint32_t row : rows) {
    if (work.GoTo(row) && data::DeleteRecord(work) != data::WriteResult::kWritten) SetTick(work, " ");
  }
  FillWorkTable(todo, work, p);
  for (work.GoTop(); !work.Eof(); work.Skip()) {
    const auto seen = ticked.find(static_cast<uint32_t>(work.NREC()));
    const bool keep = seen != ticked.end() && seen->second.day == work.DATA() &&
                      rt::Round(seen->second.amount - work.IMPORTO(), 2) == 0 &&
                      seen->second.subject == work.SOGGETTO();
    if ((work.OK() == "X") != keep) SetTick(work, keep ? "X" : " ");
  }
  work.GoTop();
  work.ResetNotification();
  return Ritot(work).total;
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
