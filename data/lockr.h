// Record locks with the common retry rule: an attempt at once, then one
// every 500 ms until the time-out (whole seconds; 0 means 5) has passed.
// They never show a message: the caller decides what to tell the user.
//
// Each lock taken, and each one given up through these helpers, is noted
// in the LOCK table of the working year (operator, table file, record) so
// that another workstation refused a record can say who holds it
// (LockHolder). The note is advisory: a lock is never refused because the
// note could not be written.
#ifndef ZUBO_DATA_LOCKR_H_
#define ZUBO_DATA_LOCKR_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbserver.h"

namespace data {

// Releases the table's other record locks and locks the current record.
bool LOCKR(db::DbServer& table, unsigned timeoutSeconds = 0);

// Locks `recno` (0: the current record) in addition to the locks held.
bool LOCKRR(db::DbServer& table, unsigned timeoutSeconds = 0, uint32_t recno = 0);

// Locks every record of `recnos` in addition to the locks held, each with a
// fresh time-out, noting them all in one go: the cost grows with the records
// asked, not with the locks already held. On failure releases every lock of
// the table and returns false.
bool LOCKRS(db::DbServer& table, const std::vector<uint32_t>& recnos, unsigned timeoutSeconds = 0);

// Locks every record visible through the order, scope and filter, each with
// a fresh time-out, walking from the top; leaves the table on its last
// record. On failure releases every lock of the table and returns false.
bool LOCKMR(db::DbServer& table, unsigned timeoutSeconds = 0);
// The same, asking `goOn` (with the count locked so far) after each record:
// when it answers false, every lock of the table is released and the result
// is false, as for a refused lock. Long selections show progress and can be
// cancelled through it.
bool LOCKMR(db::DbServer& table, unsigned timeoutSeconds, const std::function<bool(uint32_t locked)>& goOn);

// Releases every lock of the table and removes their notes. False (the
// reason in the table's Status()) when what the locks held back could not
// be written (see DbServer::Unlock): the locks are released all the same.
bool UNLOCKR(db::DbServer& table);
// What to tell the clerk when releasing the locks of `table` found a write
// that failed (UNLOCKR or DbServer::Unlock returned false).
std::string UnlockFailureText(const db::DbServer& table);

// The operator noted as holding `recno` of the table file `fileName`
// ("anagrafi.tdz", without regard to case); nullopt when nobody is noted.
std::optional<std::string> LockHolder(std::string_view fileName, uint32_t recno);

// The message that refuses a record of `table` (`recno`, 0: the current
// record) naming its holder. Held by a table of this very program that a
// window named (LockHolderName), "da un altro operatore" (or "utente")
// becomes "in un'altra finestra di questo programma" with that window's
// name: one operator may work on two desks, so his name would not tell his
// own window from another desk. Otherwise it becomes "dall'operatore " +
// the holder's name in capitals when the LOCK table notes one; unchanged
// when nobody is noted.
std::string InUseMessage(std::string_view message, const db::DbServer& table, uint32_t recno = 0);

// The name of the window whose records a table holds, for InUseMessage to
// tell a clerk refused elsewhere in the program: kept while the object
// lives, or until named again.
class LockHolderName {
 public:
  LockHolderName() = default;
  ~LockHolderName();
  LockHolderName(const LockHolderName&) = delete;
  LockHolderName& operator=(const LockHolderName&) = delete;

  // `table`'s window is called `caption` (a previous table named drops its name).
  void Name(const db::DbServer& table, std::string caption);

 private:
  const db::DbServer* table_ = nullptr;
};

}  // namespace data

#endif  // ZUBO_DATA_LOCKR_H_
