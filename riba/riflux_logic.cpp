#include "riba/riflux_logic.h"

#include <algorithm>
#include <functional>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/status_text.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/flow_order.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "riba/flow_journal.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

// Locks the register record and every due date; false (all released, the
// user told) when one is held by another operator.
bool LockFlow(RIBAFL& register_, db::DbServer& todo, const std::vector<uint32_t>& dues) {
  if (!data::LOCKR(register_, 5)) {
    shell::WARNING(data::InUseMessage("Il flusso è in uso da un altro operatore !", register_));
    return false;
  }
  for (const uint32_t recno : dues) {
    if (!data::LOCKRR(todo, 2, recno)) {
      const std::string message = data::InUseMessage(
          "Una scadenza del flusso è in uso da un altro operatore:\rnessuna modifica è stata fatta.", todo, recno);
      data::UNLOCKR(todo);
      data::UNLOCKR(register_);
      shell::WARNING(message);
      return false;
    }
  }
  return true;
}

std::string DueFailure(const db::DbServer& todo) {
  return "Impossibile aggiornare la scadenza " + std::to_string(todo.RecNo()) + ": " +
         data::StatusText(todo.Status());
}

// Runs `change` on the flow the register stands on, its due dates `dues`
// locked and the work noted first; tells the user when it could not be
// finished (the note stays: the next opening completes it).
RegisterChange Change(RIBAFL& register_, db::DbServer& todo, const std::vector<uint32_t>& dues,
                      FlowJournal::Kind kind, const std::function<std::string()>& change) {
  const db::DbState state = todo.SaveState();
  if (!LockFlow(register_, todo, dues)) {
    todo.RestoreState(state);
    return RegisterChange::kLocked;
  }
  const std::string flow = register_.NFLUX();
  FlowJournal journal{kind, flow, "", "", {}, "", 0, ""};
  for (const uint32_t recno : dues) journal.dues.push_back({recno, "", "", "", ""});
  std::string failure;
  bool noted = WriteFlowJournal(journal);
  if (!noted) {
    failure = "Impossibile annotare l'operazione nella cartella dell'anno: nessuna modifica è stata fatta.";
  } else {
    failure = change();
    if (failure.empty() && !RemoveFlowJournal(flow)) failure = "Impossibile togliere la nota dell'operazione.";
  }
  data::UNLOCKR(todo);
  data::UNLOCKR(register_);
  todo.RestoreState(state);
  if (failure.empty()) return RegisterChange::kDone;
  shell::ERROR(noted ? failure + "\rIl flusso " + rt::AllTrim(flow) +
                           " sarà completato alla prossima apertura dei flussi Ri.Ba."
                     : failure);
  return RegisterChange::kFailed;
}

}  // namespace

std::vector<uint32_t> DueDatesOfFlow(db::DbServer& todo, const std::string& mode, const std::string& flow) {
  std::vector<uint32_t> out;
  if (rt::AllTrim(flow).empty() || !todo.SetOrder("NFLU" + mode)) return out;
  todo.ClearFilter();
  todo.OrderScope(db::DbServer::kTop, db::Value(flow));
  todo.OrderScope(db::DbServer::kBottom, db::Value(flow));
  for (todo.GoTop(); !todo.Eof(); todo.Skip()) out.push_back(todo.RecNo());
  todo.ClearScope();
  return out;
}

std::string MarkRecalled(db::DbServer& todo, const std::string& flow, const std::vector<uint32_t>& dues,
                         std::string_view year) {
  if (year.empty()) year = shell::Glob().workingYear;
  for (const uint32_t recno : dues) {
    if (!todo.GoTo(recno) || !todo.FieldPut("NFLUR", db::Value(flow)) || !todo.Commit()) return DueFailure(todo);
    if (std::string why = duedates::KeepCopiesAlike(todo, year); !why.empty()) return why;
  }
  return {};
}

std::string ReleaseRecalled(db::DbServer& todo, const std::string& flow, const std::vector<uint32_t>& dues,
                            std::string_view year) {
  if (year.empty()) year = shell::Glob().workingYear;
  for (const uint32_t recno : dues) {
    if (!todo.GoTo(recno)) return DueFailure(todo);
    if (!duedates::HeldByRecall(todo, flow)) continue;
    bool ok = true;
    if (TextOf(todo, "OK") != "X") {
      ok = todo.FieldPut("OK", db::Value("A"));
      // Still marked presented, with no flow left to present or recall it,
      // the due date would be offered by no selection.
      if (ok && TextOf(todo, "RBOK") == "G") ok = todo.FieldPut("RBOK", db::Value("Z"));
    }
    ok = ok && todo.FieldPut("NFLUP", db::Value("")) && todo.FieldPut("NFLUR", db::Value("")) && todo.Commit();
    if (!ok) return DueFailure(todo);
    if (std::string why = duedates::KeepCopiesAlike(todo, year); !why.empty()) return why;
  }
  return {};
}

void SettleGivenBack(db::DbServer& todo, const std::vector<uint32_t>& dues, const rt::Date& date) {
  struct Back {
    uint32_t recno;
    rt::Date data;
    double amount;
  };
  const db::DbState state = todo.SaveState();
  std::vector<Back> back;
  std::vector<duedates::DueDocumentKey> documents;
  for (const uint32_t recno : dues) {
    if (!todo.GoTo(recno) || todo.RecNo() != recno || TextOf(todo, "OK") == "X") continue;
    const duedates::DueDocumentKey document = duedates::DueDocumentKeyOf(todo);
    if (rt::AllTrim(document.protocol).empty()) continue;
    back.push_back({recno, DayOf(todo, "DATA"), NumOf(todo, "IMPORTO")});
    const auto same = [&](const duedates::DueDocumentKey& d) {
      return d.protocol == document.protocol && d.number == document.number && d.date == document.date;
    };
    if (std::none_of(documents.begin(), documents.end(), same)) documents.push_back(document);
  }
  // Each settles its own invoice, in whatever year it is. A document held by
  // another workstation is told by the settlement and follows at its next one.
  for (const duedates::DueDocumentKey& document : documents) duedates::SettleDueDocument(document, date);
  const auto euro = [](double v) { return "€ " + rt::FormatItalian(v, 2, true); };
  std::string told;
  for (const Back& b : back) {
    if (!todo.GoTo(b.recno)) continue;
    const bool settled = TextOf(todo, "OK") == "X";
    const double amount = rt::Round(NumOf(todo, "IMPORTO"), 2);
    const bool lowered = rt::Round(amount - b.amount, 2) != 0;
    if (!settled && !lowered) continue;
    std::string what;
    if (settled && amount <= 0) {
      what = "è tolta del tutto dalle note di credito della fattura";
    } else {
      if (lowered) what = "è ridotta a " + euro(amount) + " dalle note di credito della fattura";
      if (settled) what += std::string(lowered ? " ed è saldata" : "è saldata") + " dai pagamenti della fattura";
    }
    told += "\rLa scadenza del " + rt::DTOC(b.data, true) + " (" + euro(b.amount) + "), tornata dalla banca, " +
            what + ".";
  }
  todo.RestoreState(state);
  if (!told.empty()) shell::WARNING(told.substr(1));
}

bool HoldOffYearMaking(std::optional<data::YearMakingShare>& share, const std::string& notDone,
                       const rt::Date& today) {
  const std::string& dataFolder = shell::Glob().dataFolder;
  if (dataFolder.empty()) return true;
  share.emplace(dataFolder);
  if (share->Held()) return true;
  share.reset();
  std::string year = data::YearBeingMade(dataFolder);
  if (year.empty()) year = std::to_string(today.IsEmpty() ? rt::Date::Today().Year() : today.Year());
  shell::WARNING("Un'altra postazione sta creando l'anno " + year + ": riprovare al termine.\r" + notDone);
  return false;
}

RegisterChange RecallFlow(RIBAFL& register_, db::DbServer& todo) {
  std::optional<data::YearMakingShare> notDuringYearMaking;
  if (!HoldOffYearMaking(notDuringYearMaking, "Il flusso non è stato richiamato.", shell::DEMODAY())) {
    return RegisterChange::kLocked;
  }
  shell::RefreshYearList();
  const std::string flow = register_.NFLUX();
  const db::DbState state = todo.SaveState();
  const std::vector<uint32_t> dues = DueDatesOfFlow(todo, "P", flow);
  todo.RestoreState(state);
  const RegisterChange done = Change(register_, todo, dues, FlowJournal::Kind::kRecall, [&]() -> std::string {
    if (!register_.TFLUX("R") || !register_.Commit()) {
      return "Impossibile richiamare il flusso: " + data::StatusText(register_.Status());
    }
    return MarkRecalled(todo, flow, dues);
  });
  // Back from the bank, the receipts are reached by what covers their
  // invoices: settled again now that their locks are released.
  if (done == RegisterChange::kDone) SettleGivenBack(todo, dues, shell::DEMODAY());
  return done;
}

RegisterChange DeleteFlow(RIBAFL& register_, db::DbServer& todo) {
  if (!shell::CONFERMA("Il FLUSSO sarà definitivamente eliminato, ma le scadenze rimarranno attive.\r Confermi ?")) {
    return RegisterChange::kCancelled;
  }
  std::optional<data::YearMakingShare> notDuringYearMaking;
  if (!HoldOffYearMaking(notDuringYearMaking, "Il flusso non è stato eliminato.", shell::DEMODAY())) {
    return RegisterChange::kLocked;
  }
  shell::RefreshYearList();
  const std::string flow = register_.NFLUX();
  const db::DbState state = todo.SaveState();
  std::vector<uint32_t> dues;
  for (const uint32_t recno : DueDatesOfFlow(todo, "R", flow)) {
    if (todo.GoTo(recno) && duedates::HeldByRecall(todo, flow)) dues.push_back(recno);
  }
  todo.RestoreState(state);
  const RegisterChange done = Change(register_, todo, dues, FlowJournal::Kind::kDelete, [&]() -> std::string {
    if (!register_.Delete() || !register_.Commit()) {
      return "Impossibile eliminare il flusso: " + data::StatusText(register_.Status());
    }
    return ReleaseRecalled(todo, flow, dues);
  });
  // Their locks released, the due dates given back settle their invoices.
  if (done == RegisterChange::kDone) SettleGivenBack(todo, dues, shell::DEMODAY());
  return done;
}

bool FILTRA(RIBAFL& register_, const std::string& mode) {
  register_.SuspendNotification();
  register_.SetOrder("TDATA");
  register_.OrderScope(db::DbServer::kTop, db::Value(mode));
  register_.OrderScope(db::DbServer::kBottom, db::Value(mode));
  register_.GoTop();
  register_.ResetNotification();
  register_.NotifyFileChanged();
  return !register_.Eof();
}

}  // namespace riba
