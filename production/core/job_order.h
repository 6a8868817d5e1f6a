// The rules of one job order's header (COMMESSE) without widgets: the checks
// and the save of the detail window, its number, the amount its composition
// rows give, the state chosen in the state dialog, and the deletion from the
// register with all its rows.
//
// Contract:
// - A new job order is written only when its checks pass and the counter
//   "13" gives a number; it is appended whole (data::AppendRecord), and a
//   failed append gives the number back. Nothing is ever written onto another
//   job order's record: every write goes to the record the job order owns,
//   which the caller keeps (0 while the job order is not stored).
// - Writes of a stored job order take its record's lock (LOCKR) first; a
//   refusal writes nothing and says so, and so does a job order found
//   deleted under the lock.
// - A window's save of a stored job order writes only the fields typed
//   otherwise than the window loaded them (data::FieldEdit): what another
//   workstation stored meanwhile in the others stays, the amount (which its
//   composition rows keep) included. A field typed here that another
//   workstation changed meanwhile the other way is named, and nothing is
//   written.
// - The deletion checks for documents and work sheets of the job order again
//   once every record is locked, deletes its rows, nodes, parts, extended
//   descriptions and attachments with it, and releases every lock it took on
//   every path.
#ifndef ZUBO_PRODUCTION_CORE_JOB_ORDER_H_
#define ZUBO_PRODUCTION_CORE_JOB_ORDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/refusal.h"
#include "plant/commesse.h"
#include "plant/upcomm.h"
#include "platform/rt/date.h"

namespace production {

inline constexpr const char* kInternalCustomer = "---- Interno ----";
inline constexpr const char* kAllCustomers = " ----  Tutti i Clienti  ----";

// What the detail window's header holds.
struct JobHeader {
  rt::Date inizio;
  rt::Date scadenza;
  std::string descriz;
  std::string nome;
  std::string rif;
  double importo = 0;
  double sconto = 0;
  std::string note;
};

using plant::JobNumberText;
// The register's protocol search: "2213" seeks year "22", number 13.
std::string ProtocolSearchKey(std::string_view typed);
// Total after discount.
double NetTotal(double importo, double sconto);

// The checks of the save, in their order; `isNew` adds the year check.
std::optional<data::Refusal> CheckJobHeader(const JobHeader& h, bool isNew, std::string_view workingYear);

enum class JobSave { kWritten, kRefused, kNoNumber, kLocked, kFailed, kChangedElsewhere };

// The header as the current record of `t` holds it.
JobHeader StoredJobHeader(const plant::COMMESSE& t);

// Saves the header of the job order owning `recno` (0: a new job order,
// numbered and appended; `recno` and `nprot` are then set). A refused check
// is shown as an error; a held record as a warning. `base`, when given, is
// the header as the window loaded it: a stored job order gets only the
// fields typed otherwise (its start date and amount are not typed there); a
// clash is told (kChangedElsewhere, nothing written). Whatever the outcome
// short of a failure, `base` then holds the header as stored.
JobSave SaveJobHeader(plant::COMMESSE& table, uint32_t& recno, std::string& nprot, const JobHeader& h,
                      std::string_view workingYear, JobHeader* base = nullptr);

// What a save is told when the job order it writes into was deleted by
// another workstation.
extern const char* const kJobOrderGone;

// Every write into a job order holds it first (see plant/upcomm.h).
using plant::HoldJobOrder;
using plant::JobHold;

// Holds the job order for a change of its own (a composition row, a node of
// its tree) until `jobs` is unlocked; false, and the clerk told, when it is
// gone or held elsewhere (nothing of `jobs` is left locked then).
bool HoldForChange(plant::COMMESSE& jobs, std::string_view nprot);

// Stores the amount the composition rows give, only when it changed and the
// job order is stored; a held record is told and skipped.
bool UpdateJobAmount(plant::COMMESSE& table, uint32_t recno, double amount);

// Whether the state dialog offers `choice` to a job order in state `stato`:
// never its own state; a closed job order ("V") only its reopening, which
// nothing else is offered.
bool StateOffered(std::string_view stato, int choice);

// A job order's state as the state dialog names it ("Preventivo" for "G").
std::string JobStateName(std::string_view stato);

// The state dialog's choice: -2 "Z", -1 "G", 0 "R", 2 "V", 3 reopens to "R",
// made over `shown`, the state the dialog read. Written under the record's
// lock; false (told) when it is held, when the state read under the lock is
// no longer `shown` (another workstation changed it: the clerk is told what
// it was and what it is), or when that state does not offer the choice.
bool SetJobState(plant::COMMESSE& table, int choice, std::string_view shown);

// The register's deletion of the current job order (asks, then deletes).
bool DeleteJobOrder(plant::COMMESSE& table);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_JOB_ORDER_H_
