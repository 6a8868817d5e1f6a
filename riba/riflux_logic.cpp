#include "riba/riflux_logic.h"

#include "base/msgbox.h"
#include "data/lockr.h"
#include "platform/rt/text.h"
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

RegisterChange RecallFlow(RIBAFL& register_, db::DbServer& todo) {
  const std::string flow = register_.NFLUX();
  const db::DbState state = todo.SaveState();
  const std::vector<uint32_t> dues = DueDatesOfFlow(todo, "P", flow);
  if (!LockFlow(register_, todo, dues)) {
    todo.RestoreState(state);
    return RegisterChange::kLocked;
  }
  register_.TFLUX("R");
  register_.Commit();
  for (const uint32_t recno : dues) {
    todo.GoTo(recno);
    todo.FieldPut("NFLUR", db::Value(flow));
    todo.Commit();
  }
  data::UNLOCKR(todo);
  data::UNLOCKR(register_);
  todo.RestoreState(state);
  return RegisterChange::kDone;
}

RegisterChange DeleteFlow(RIBAFL& register_, db::DbServer& todo) {
  if (!shell::CONFERMA("Il FLUSSO sarà definitivamente eliminato, ma le scadenze rimarranno attive.\r Confermi ?")) {
    return RegisterChange::kCancelled;
  }
  const std::string flow = register_.NFLUX();
  const db::DbState state = todo.SaveState();
  const std::vector<uint32_t> dues = DueDatesOfFlow(todo, "R", flow);
  if (!LockFlow(register_, todo, dues)) {
    todo.RestoreState(state);
    return RegisterChange::kLocked;
  }
  register_.Delete();
  register_.Commit();
  for (const uint32_t recno : dues) {
    todo.GoTo(recno);
    if (TextOf(todo, "OK") != "X") {
      todo.FieldPut("OK", db::Value("A"));
      // Still marked presented, with no flow left to present or recall it,
      // the due date would be offered by no selection.
      if (TextOf(todo, "RBOK") == "G") todo.FieldPut("RBOK", db::Value("Z"));
    }
    todo.FieldPut("NFLUP", db::Value(""));
    todo.FieldPut("NFLUR", db::Value(""));
    todo.Commit();
  }
  data::UNLOCKR(todo);
  data::UNLOCKR(register_);
  todo.RestoreState(state);
  return RegisterChange::kDone;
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
