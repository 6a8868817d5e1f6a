// The rules of the movement reason dialog, without widgets: the three radio
// choices and the code they compose, the combinations refused, and saving a
// new or an existing reason.
//
// Saving an existing reason that an other movement names is refused. A save
// whose record another workstation holds is told to the user and writes
// nothing; a new reason is written whole under the lock of its append.
#ifndef ZUBO_TABLES_CORE_CAUSALI_LOGIC_H_
#define ZUBO_TABLES_CORE_CAUSALI_LOGIC_H_

#include <optional>
#include <string>
#include <string_view>

#include "data/refusal.h"

#include "tables/core/causaltr.h"

namespace tables {

// The pressed button of each group.
enum class TransportDoc { kNessuno, kEmesso, kRicevuto, kNone };
enum class OtherParty { kNessuna, kFornitore, kCliente, kInterno, kCommessa, kNone };
enum class StockEffect { kInvariata, kCarico, kScarico, kNone };

struct ReasonChoice {
  TransportDoc doc = TransportDoc::kEmesso;  // a new reason: "SA_"
  OtherParty party = OtherParty::kFornitore;
  StockEffect stock = StockEffect::kInvariata;
  friend bool operator==(const ReasonChoice&, const ReasonChoice&) = default;
};

// The three letters of a choice ("Commessa" writes "I" like "Interno").
std::string ComposeCausale(const ReasonChoice& choice);
// The choice that shows a stored code; a letter outside the table presses
// nothing in its group (kNone).
ReasonChoice SplitCausale(std::string_view causale);

// The message of the last combination check that fails; "" when none does.
std::string CheckCombination(const ReasonChoice& choice);

enum class ReasonSave {
  kWritten,
  kInUse,     // an existing reason named by movements: told, save to be disabled
  kRefused,   // a check failed: told, nothing written
  kLocked,    // another workstation holds the record: told, nothing written
  kFailed,    // told (a reason another workstation deleted meanwhile too)
  kChangedElsewhere,  // the code was changed another way elsewhere: told, nothing written
};

// The description of a new reason (mode 0): it may not be empty (movements
// name their reason by it) nor the beginning of one already stored.
// Refusals name the control CDESCRIZ. Mode 1 keeps the stored one: nullopt.
std::optional<data::Refusal> CheckReasonDescription(CAUSALTR& table, int mode, std::string_view description);

// mode 0: a new reason; mode 1: the current record of `table`. Runs
// CheckReasonDescription first (its refusal shown as an error box).
//
// With `loaded` (mode 1: the code as the dialog loaded it), the code is
// written only when the dialog changed it; one another workstation changed
// meanwhile, another way, is told and kept: kChangedElsewhere, with
// `loaded` now the stored code (the dialog shows it; a next save goes
// through). After kWritten `loaded` is the code stored.
ReasonSave SaveReason(CAUSALTR& table, int mode, std::string_view description, const ReasonChoice& choice,
                      std::string* loaded = nullptr);

// Asks, then deletes the current reason and moves one record back. True
// when deleted; a record held elsewhere is told to the user.
bool DeleteReason(CAUSALTR& table);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_CAUSALI_LOGIC_H_
