#include "riba/riflux_logic.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/status_text.h"
#include "duedates/core/document_dues.h"
#include "duedates/core/due_copies.h"
#include "duedates/core/due_document.h"
#include "duedates/core/flow_order.h"
#include "platform/rt/held_boxes.h"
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

// A document a return from the bank settles again, and the first of its
// due dates given back.
struct GivenBackDocument {
  duedates::DueDocumentKey key;
  uint32_t recno = 0;
};

// The documents of the due dates `dues` of the agenda `todo` that stand
// open, each once.
std::vector<GivenBackDocument> GivenBackDocuments(db::DbServer& todo, const std::vector<uint32_t>& dues) {
  std::vector<GivenBackDocument> documents;
  for (const uint32_t recno : dues) {
    if (!todo.GoTo(recno) || todo.RecNo() != recno || TextOf(todo, "OK") == "X") continue;
    const duedates::DueDocumentKey key = duedates::DueDocumentKeyOf(todo);
    if (rt::AllTrim(key.protocol).empty()) continue;
    const auto same = [&](const GivenBackDocument& d) {
      return d.key.protocol == key.protocol && d.key.number == key.number && d.key.date == key.date;
    };
    if (std::none_of(documents.begin(), documents.end(), same)) documents.push_back({key, recno});
  }
  return documents;
}

// Holds on `held`, in every year, the due dates of the documents that the
// flow's due dates `dues` settle again once back from the bank, so that one
// another workstation keeps refuses the work before its first write instead
// of being left behind by the settlement. The flow's own, locked on `todo`,
// count as held and are written through it. "" when all are held, else the
// words naming the one kept elsewhere.
std::string HoldGivenBackDocuments(duedates::TODO& todo, const std::vector<uint32_t>& dues,
                                   duedates::SettlementHold& held) {
  for (const GivenBackDocument& document : GivenBackDocuments(todo, dues)) {
    if (!todo.GoTo(document.recno)) continue;
    if (std::string kept = held.HoldDueDate(todo, shell::Glob().workingYear); !kept.empty()) return kept;
  }
  return {};
}

// Runs `change` on the flow the register stands on, its due dates `dues`
// locked and the work noted first, then settles again the invoices of the
// due dates given back (SettleGivenBack, today), all under the holds taken
// before the first write; tells the user when it could not be finished (the
// note stays: the next opening completes it).
RegisterChange Change(RIBAFL& register_, const std::vector<uint32_t>& dues, FlowJournal::Kind kind,
                      const std::function<std::string(db::DbServer&)>& change) {
  // The flow's due dates are locked on a table of the work's own, which the
  // settlement's holds then know: it writes them through that table rather
  // than being refused by their locks as by another workstation.
  const std::unique_ptr<duedates::TODO> todo = duedates::OpenAgenda(shell::Glob().workingYear, false);
  if (!LockFlow(register_, *todo, dues)) return RegisterChange::kLocked;
  const std::string flow = register_.NFLUX();
  // What the settlement tells waits until every hold is let go.
  rt::HeldBoxes boxes;
  std::string refused;
  std::string failure;
  bool noted = false;
  {
    duedates::SettlementHold invoices;
    refused = HoldGivenBackDocuments(*todo, dues, invoices);
    if (refused.empty()) {
      FlowJournal journal{kind, flow, "", "", {}, "", 0, ""};
      for (const uint32_t recno : dues) journal.dues.push_back({recno, "", "", "", ""});
      noted = WriteFlowJournal(journal);
      if (!noted) {
        failure = "Impossibile annotare l'operazione nella cartella dell'anno: nessuna modifica è stata fatta.";
      } else {
        failure = change(*todo);
        // Back from the bank, the receipts are reached by what covers their
        // invoices.
        if (failure.empty()) SettleGivenBack(*todo, dues, shell::DEMODAY());
        if (failure.empty() && !RemoveFlowJournal(flow)) failure = "Impossibile togliere la nota dell'operazione.";
      }
    }
  }
  data::UNLOCKR(*todo);
  data::UNLOCKR(register_);
  boxes.Release();
  if (!refused.empty()) {
    shell::WARNING(refused + ":\rnessuna modifica è stata fatta.");
    return RegisterChange::kLocked;
  }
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
  for (const uint32_t recno : dues) {
    if (!todo.GoTo(recno) || todo.RecNo() != recno || TextOf(todo, "OK") == "X") continue;
    if (rt::AllTrim(duedates::DueDocumentKeyOf(todo).protocol).empty()) continue;
    back.push_back({recno, DayOf(todo, "DATA"), NumOf(todo, "IMPORTO")});
  }
  // Each settles its own invoice, in whatever year it is. A document held by
  // another workstation is told by the settlement and follows at its next one.
  for (const GivenBackDocument& document : GivenBackDocuments(todo, dues)) {
    duedates::SettleDueDocument(document.key, date);
  }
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
  return Change(register_, dues, FlowJournal::Kind::kRecall, [&](db::DbServer& held) -> std::string {
    if (!register_.TFLUX("R") || !register_.Commit()) {
      return "Impossibile richiamare il flusso: " + data::StatusText(register_.Status());
    }
    return MarkRecalled(held, flow, dues);
  });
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
  return Change(register_, dues, FlowJournal::Kind::kDelete, [&](db::DbServer& held) -> std::string {
    if (!register_.Delete() || !register_.Commit()) {
      return "Impossibile eliminare il flusso: " + data::StatusText(register_.Status());
    }
    return ReleaseRecalled(held, flow, dues);
  });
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
