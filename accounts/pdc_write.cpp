/*
 * Adds an account to the chart under the table's file lock. AppendAccount holds the lock from the
 * duplicate seek to the end of the append, so no other station can take the code in between. Its
 * result can go to AddFailureMessage for the text shown to the user.
 */
#include "accounts/pdc_write.h"

#include "data/record_write.h"
#include "data/retry_clock.h"

namespace accounts {
namespace {

// The file lock with the common retry rule: at once, then every 500 ms
// for 5 seconds.
bool FileLock(db::DbServer& table) {
  data::RetryClock& clock = data::CurrentRetryClock();
  const int64_t start = clock.Seconds();
  while (!table.FLock()) {
    // The limit is tested after a failed try and before the pause, so a free table is locked
    // without any wait.
    if (clock.Seconds() - start >= 5) return false;
    clock.Pause(500);
  }
  return true;
}

}  // namespace

AddResult AppendAccount(PDC& pdc, const NewAccount& a) {
  if (!pdc.IsOpen()) return AddResult::kFailed;
  if (!FileLock(pdc)) return AddResult::kInUse;
  AddResult result = AddResult::kDuplicate;
  if (!pdc.SeekCode(a.codice, true)) {
    const data::WriteResult written = data::AppendRecord(pdc, [&](db::DbServer&) {
      // The chain stops at the first field that cannot be stored and hands false to AppendRecord.
      return pdc.PE(a.pe) && pdc.CODICE(a.codice) && pdc.DES_MASTRO(a.desMastro) && pdc.DES_STRINO(a.desStrino) &&
             pdc.DES_SUBCON(a.desSubcon);
    });
    result = written == data::WriteResult::kWritten ? AddResult::kAdded : AddResult::kFailed;
  }
  // The record number is taken before Unlock and sought again after it, so the caller finds the
  // table on the new account.
  const uint32_t recno = pdc.RecNo();
  if (!pdc.Unlock() && result == AddResult::kAdded) result = AddResult::kFailed;
  if (result == AddResult::kAdded) pdc.GoTo(recno);
  return result;
}

std::string AddFailureMessage(AddResult result, const std::string& codice) {
  switch (result) {
    case AddResult::kDuplicate:
      return "Il codice \"" + codice + "\" è già stato assegnato ad un altro Conto:\rnessun conto è stato aggiunto.";
    case AddResult::kInUse:
      return "Il Piano dei Conti è in uso da un altro operatore:\rriprovare più tardi.";
    case AddResult::kFailed:
    case AddResult::kAdded:
      break;
  }
  return "Errore nella scrittura del Piano dei Conti:\ril conto \"" + codice + "\" non è stato aggiunto.";
}

}  // namespace accounts
