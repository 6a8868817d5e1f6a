/*
 * Looks up, saves and deletes the additional charges in ADDLAV and keeps the overtime percentage
 * in memory. FindCharge does the look-ups by name and leaves the table positioned, so the reads
 * and writes after it work on the record it found. SaveCharge rewrites or appends depending on
 * that look-up, handing FillCharge to the write helpers to set the fields. A saved overtime charge
 * also replaces the remembered percentage, which OvertimePercent otherwise reads from the table
 * once.
 */
#include "production/core/charges.h"

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/retry_clock.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace production {
namespace {

// Must equal the width of ADDIZ, since FindCharge compares the padded key with the whole field.
constexpr int kNameWidth = 25;
constexpr unsigned kChargeLockSeconds = 10;
constexpr const char* kInUse = "L' archivio è utilizzato da un altro operatore.\rRiprovare il salvataggio più tardi.";

// Empty until the first OvertimePercent or SetOvertimePercent; shared by the whole process.
std::optional<double> overtimePercent;

std::string NameKey(std::string_view name) { return rt::PadR(rt::AllTrim(name), kNameWidth); }

// Finds the charge of exactly that name; the table stands on it.
bool FindCharge(plant::ADDLAV& table, std::string_view name) {
  if (!table.SetOrder("ADD")) return false;
  const std::string key = NameKey(name);
  // The comparison settles the match after the seek: "STRA" becomes 4 letters and 21 blanks, which
  // cannot equal a stored "STRAORDINARIO".
  return table.Seek(db::Value(key)) && !table.Eof() && table.ADDIZ() == key;
}

// Fills `refusal` only when the value does not fit; a name or flag that cannot be set leaves it
// empty, and SaveCharge tells kRefused from kFailed by that.
bool FillCharge(plant::ADDLAV& t, std::string_view name, bool perc, double value,
                std::optional<data::Refusal>* refusal) {
  if (!t.ADDIZ(rt::AllTrim(name)) || !t.PERC(perc)) return false;
  if (!t.VALORE(rt::Round(value, 2))) {
    *refusal = data::Refusal{"CVALORE", "Il campo \"Valore\" non può superare 9999,99 !"};
    return false;
  }
  return true;
}

}  // namespace

bool IsOvertimeCharge(std::string_view name) { return rt::AllTrim(name) == kOvertimeCharge; }

ChargeValue ADDIZVAL(std::string_view name) {
  if (rt::AllTrim(name).empty()) return {};
  plant::ADDLAV table({}, true, true);
  if (!table.IsOpen() || !FindCharge(table, name)) return {};
  return {table.PERC(), table.VALORE()};
}

std::vector<std::string> ChargeNames() {
  std::vector<std::string> names;
  plant::ADDLAV table({}, true, true);
  if (!table.IsOpen() || !table.SetOrder("ADD")) return names;
  for (table.GoTop(); !table.Eof(); table.Skip()) names.push_back(rt::RTrim(table.ADDIZ()));
  return names;
}

double OvertimePercent() {
  // The default is remembered too, so a charge stored later counts only after SetOvertimePercent
  // or ForgetOvertimePercent.
  if (!overtimePercent) {
    plant::ADDLAV table({}, true, true);
    overtimePercent = table.IsOpen() && FindCharge(table, kOvertimeCharge) ? table.VALORE() : kDefaultOvertimePercent;
  }
  return *overtimePercent;
}

void SetOvertimePercent(double percent) { overtimePercent = percent; }
void ForgetOvertimePercent() { overtimePercent.reset(); }

bool EnsureOvertimeCharge(plant::ADDLAV& table) {
  if (FindCharge(table, kOvertimeCharge)) return true;
  if (!data::RetryFor(kChargeLockSeconds, [&table] { return table.FLock(); })) return false;
  bool ok = FindCharge(table, kOvertimeCharge);
  if (!ok) {
    ok = table.Append() && table.ADDIZ(kOvertimeCharge) && table.PERC(true) && table.VALORE(1) && table.Commit();
  }
  // Unlock stands first so that the file lock is released even when the append failed.
  return table.Unlock() && ok;
}

ChargeSaveResult SaveCharge(plant::ADDLAV& table, std::string_view name, bool perc, double value,
                            const std::function<bool(std::string_view)>& confirm) {
  ChargeSaveResult out;
  if (rt::AllTrim(name).empty()) {
    out.result = ChargeSave::kRefused;
    out.refusal = data::Refusal{"CADD", ""};
    return out;
  }
  // Rounded as FillCharge will store it: 0.004 becomes 0 and is refused here, while a negative
  // value passes this check.
  if (rt::Round(value, 2) == 0) {
    out.result = ChargeSave::kRefused;
    out.refusal = data::Refusal{"CVALORE", ""};
    return out;
  }
  const auto fill = [&](db::DbServer&) { return FillCharge(table, name, perc, value, &out.refusal); };
  data::WriteResult written;
  if (FindCharge(table, name)) {
    // Asked before this function takes a lock, so no other workstation waits while the user
    // decides.
    if (!confirm("Addizionale già esistente !\rVuoi modificarla ?")) {
      out.result = ChargeSave::kCancelled;
      return out;
    }
    if (!data::LOCKR(table, kChargeLockSeconds)) {
      shell::WARNING(data::InUseMessage(kInUse, table));
      out.result = ChargeSave::kLocked;
      return out;
    }
    written = data::UpdateRecord(table, fill);
  } else {
    // A second look-up under the file lock: two workstations typing the same
    // new name make one charge.
    if (!data::RetryFor(kChargeLockSeconds, [&table] { return table.FLock(); })) {
      shell::WARNING(kInUse);
      out.result = ChargeSave::kLocked;
      return out;
    }
    // A name found now appeared after the first look-up; it is rewritten without calling
    // `confirm`.
    if (FindCharge(table, name)) {
      written = data::UpdateRecord(table, fill);
    } else {
      written = data::AppendRecord(table, fill);
    }
    // A failed unlock turns only a success into kFailed; an earlier failure keeps its own result.
    if (!table.Unlock() && written == data::WriteResult::kWritten) written = data::WriteResult::kFailed;
  }
  data::UNLOCKR(table);
  if (written == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage(kInUse, table));
    out.result = ChargeSave::kLocked;
    return out;
  }
  if (written != data::WriteResult::kWritten) {
    out.result = out.refusal ? ChargeSave::kRefused : ChargeSave::kFailed;
    return out;
  }
  FindCharge(table, name);
  if (IsOvertimeCharge(name)) SetOvertimePercent(rt::Round(value, 2));
  out.result = ChargeSave::kWritten;
  return out;
}

ChargeDelete DeleteCharge(plant::ADDLAV& table, const std::function<bool(std::string_view)>& confirm) {
  if (table.Eof()) return ChargeDelete::kCancelled;
  if (IsOvertimeCharge(table.ADDIZ())) {
    shell::ERROR("L' addizionale 'STAORDINARIO',\rnon può essere eliminata !");
    return ChargeDelete::kRefused;
  }
  if (!confirm("Questa addizionale sarà cancellata,\rconfermi?")) return ChargeDelete::kCancelled;
  const data::WriteResult r = data::DeleteRecord(table);
  if (r == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage(kInUse, table));
    return ChargeDelete::kLocked;
  }
  if (r != data::WriteResult::kWritten) return ChargeDelete::kFailed;
  // Leaves the deleted record for the last one in the active order.
  table.GoBottom();
  return ChargeDelete::kDeleted;
}

}  // namespace production
