// The additional charges of the work-sheet rows (ADDLAV) without widgets:
// the look-up that prices a row, the program-wide overtime percentage, and
// the saves and deletions of the charges window.
//
// Contract:
// - A charge is found by its whole name: the typed name, leading blanks
//   removed and padded to the field's width, must equal the stored one, so
//   "STRA" never finds "STRAORDINARIO".
// - ADDIZVAL opens the table shared and read-only: a charge open in the
//   window or on another workstation still prices.
// - The overtime percentage is the value of the charge "STRAORDINARIO" of
//   the working year, read at its first use in the run (12.5 when the
//   charge is missing); a save of that charge in the window replaces it.
// - "STRAORDINARIO" is appended only under the table's file lock, after a
//   second look-up, so two workstations never make two.
// - Every write takes the record's lock (LOCKR, 500 ms steps, 10 s); a value
//   the field cannot hold is refused naming the field; nothing is half
//   written.
#ifndef ZUBO_PRODUCTION_CORE_CHARGES_H_
#define ZUBO_PRODUCTION_CORE_CHARGES_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/refusal.h"
#include "plant/addlav.h"

namespace production {

inline constexpr const char* kOvertimeCharge = "STRAORDINARIO";
inline constexpr double kDefaultOvertimePercent = 12.5;

// True when `name` is the overtime charge (blanks around it aside).
bool IsOvertimeCharge(std::string_view name);

struct ChargeValue {
  bool perc = false;
  double value = 0;
};
// The charge of that name; {false, 0} when there is none (also for the
// no-choice entry).
ChargeValue ADDIZVAL(std::string_view name);

// The names of the charges in name order (the editor's list adds the
// no-choice entry before them).
std::vector<std::string> ChargeNames();

// The overtime percentage of this run.
double OvertimePercent();
void SetOvertimePercent(double percent);
// Forgets the value, so that the next use reads the table again (a new
// working year, tests).
void ForgetOvertimePercent();

// Appends "STRAORDINARIO" (percentage, 1) when the table has no such charge.
// False when it is missing and could not be made.
bool EnsureOvertimeCharge(plant::ADDLAV& table);

enum class ChargeSave { kWritten, kRefused, kCancelled, kLocked, kFailed };
struct ChargeSaveResult {
  ChargeSave result = ChargeSave::kFailed;
  std::optional<data::Refusal> refusal;  // kRefused: the field at fault
};
// Saves the entry row: an empty name or a value of 0 is refused (no
// message: the window puts the focus on the field); an existing name asks
// "Addizionale già esistente !\rVuoi modificarla ?" through `confirm`. The
// table stands on the record written. Shows the lock warning itself.
ChargeSaveResult SaveCharge(plant::ADDLAV& table, std::string_view name, bool perc, double value,
                            const std::function<bool(std::string_view)>& confirm);

enum class ChargeDelete { kDeleted, kRefused, kCancelled, kLocked, kFailed };
// Deletes the current charge after `confirm`; "STRAORDINARIO" is refused
// with a message.
ChargeDelete DeleteCharge(plant::ADDLAV& table, const std::function<bool(std::string_view)>& confirm);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_CHARGES_H_
