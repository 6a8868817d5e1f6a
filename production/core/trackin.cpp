/*
 * Assigns lot codes to document lines and keeps the units coded on the opened line in step with
 * its quantity. NUOVO and NEWALL both add rows through Store, while ELIMINA removes one. After a
 * change Recount rebuilds coded_ from the rows in the table's current scope. That scope is shared
 * state: a method that points it at another line must scope it back to nextrig_ before recounting,
 * or coded_ would describe the wrong line.
 */
#include "production/core/trackin.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/retry_clock.h"
#include "platform/rt/text.h"

namespace production {

namespace {

// The message in CodeFits spells out the same width, so the two must change together.
constexpr long kCodeWidth = 20;
constexpr int kTrackLockSeconds = 5;

// The caption of a field the engine refused, as the user knows it.
std::string FieldCaption(std::string_view field) {
  if (field == "QCODE") return "Qcode";
  if (field == "TCODE") return "Codice";
  return "Nriga";
}

// Callers run this before taking a lock or appending, so an overlong code costs no table work.
bool CodeFits(std::string_view code) {
  if (rt::Len(code) <= kCodeWidth) return true;
  shell::ERROR("Il campo \"Codice\" accetta al massimo 20 caratteri !");
  return false;
}

}  // namespace

// Truncates towards zero: 2.9 gives 2, and -0.5 gives 0, which later tests don't treat as
// negative.
int64_t WholeUnits(double quantity) {
  const double whole = std::trunc(quantity);
  // Casting a double outside the int64_t range is undefined, so such values are clamped first. The
  // negated comparison also catches NaN, which ends up as the maximum.
  if (!(std::fabs(whole) < 9.2e18)) return whole < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(whole);
}

// own_ must be declared before table_, which takes its pointer from it. A table passed in stays
// the caller's and must outlive this object, as must `lines`.
TrackinLogic::TrackinLogic(documents::GIORMAG& lines, std::string autoCode, bool mayEdit, plant::TCODE* table)
    : lines_(lines),
      own_(table == nullptr ? std::make_unique<plant::TCODE>() : nullptr),
      table_(table != nullptr ? table : own_.get()),
      autoCode_(std::move(autoCode)),
      mayEdit_(mayEdit),
      lineRecno_(lines.RecNo()),
      nextrig_(lines.NEXTRIG()),
      quantity_(WholeUnits(lines.QTA())) {
  if (!table_->IsOpen()) return;
  table_->ScopeLine(nextrig_);
  Recount();
}

std::string TrackinLogic::Caption() const {
  return "Q.tà " + std::to_string(quantity_) + " : " + std::to_string(coded_) + " Codici";
}

// Leaves the cursor on the first row of the scope, so a caller that wants another row must move
// there afterwards. Notifications are suspended so that the counting loop isn't announced row by
// row.
void TrackinLogic::Recount() {
  table_->SuspendNotification();
  int64_t sum = 0;
  // Each row is truncated before adding: two rows of 1.5 count as 2 units.
  for (table_->GoTop(); !table_->Eof(); table_->Skip()) sum += WholeUnits(table_->QCODE());
  table_->ResetNotification();
  table_->GoTop();
  table_->NotifyFileChanged();
  coded_ = sum;
}

bool TrackinLogic::Store(std::string_view nextrig, std::string_view code, int64_t units) {
  std::string refused;
  // The chain stops at the first field that refuses its value, and the false result makes the
  // append fail. An empty `refused` after a failure means that the fields were accepted or never
  // reached.
  const data::WriteResult r = data::AppendRecord(*table_, [&](db::DbServer&) {
    if (!table_->Line(nextrig)) refused = "NRIGA";
    else if (!table_->Code(code)) refused = "TCODE";
    else if (!table_->QCODE(static_cast<double>(units))) refused = "QCODE";
    return refused.empty();
  });
  if (r == data::WriteResult::kWritten) return true;
  if (!refused.empty()) {
    const std::string value = refused == "QCODE" ? std::to_string(units) : std::string(rt::AllTrim(code));
    shell::ERROR("Il valore " + value + " non entra nel campo \"" + FieldCaption(refused) +
                 "\" dei codici:\rcodice non registrato.");
  } else {
    shell::ERROR("Non è stato possibile registrare il codice.");
  }
  return false;
}

bool TrackinLogic::NUOVO(std::string_view typed) {
  if (!mayEdit_ || !IsOpen()) return false;
  if (quantity_ < 0) {
    shell::ERROR("La quantità della riga è negativa:\rnon si possono assegnare codici.");
    return false;
  }
  // With quantity 5 and 2 units coded, 3 are left: a typed code takes 1 of them, the automatic
  // code all 3.
  const int64_t left = quantity_ - coded_;
  if (left <= 0) {
    shell::ERROR("I codici assegnati coprono già tutta la quantità della riga (" + std::to_string(quantity_) + ").");
    return false;
  }
  const std::string code = rt::AllTrim(typed);
  std::string stored = code;
  int64_t units = 1;
  if (code.empty()) {
    // The automatic code covers the units still uncoded: the whole line
    // when nothing is coded yet.
    const std::string whom =
        left == 1 ? "all'articolo selezionato." : "a tutti i " + std::to_string(left) + " articoli selezionati.";
    // The question comes before the lock, so other operators aren't blocked while the user
    // decides.
    if (!shell::CONFERMA("Il codice verrà assegnato automaticamente " + whom + "\rConfermi ?")) return false;
    stored = autoCode_;
    units = left;
  }
  if (!CodeFits(stored)) return false;
  // Another dialog on this line may have coded units since this one last
  // counted: the units left are counted again under the table's lock, which
  // is held until the row is stored.
  if (!data::RetryFor(kTrackLockSeconds, [this] { return table_->FLock(); })) {
    shell::WARNING("I codici sono utilizzati da un altro operatore,\rriprovare più tardi.");
    return false;
  }
  table_->ScopeLine(nextrig_);
  Recount();
  const int64_t leftNow = quantity_ - coded_;
  // The count may have changed since the question: if 3 units were left then and 2 now, the
  // automatic row is written for 2.
  if (code.empty()) units = leftNow;
  if (leftNow <= 0 || units > leftNow) {
    data::UNLOCKR(*table_);
    shell::ERROR("I codici assegnati coprono già tutta la quantità della riga (" + std::to_string(quantity_) + ").");
    return false;
  }
  bool written = Store(nextrig_, stored, units);
  // The unlock stands first in the condition so that it runs even when Store failed. A row whose
  // unlock fails is reported as not stored.
  if (!data::UNLOCKR(*table_) && written) {
    shell::ERROR(data::UnlockFailureText(*table_));
    written = false;
  }
  if (!written) {
    table_->ScopeLine(nextrig_);
    Recount();
    return false;
  }
  // The record number is taken before Recount moves the cursor, then used to return to the new
  // row.
  const uint32_t added = table_->RecNo();
  Recount();
  table_->GoTo(added);
  return true;
}

bool TrackinLogic::ELIMINA() {
  if (!mayEdit_ || !IsOpen() || table_->Eof()) return false;
  if (!data::LOCKR(*table_, 5)) {
    shell::WARNING(data::InUseMessage("Il codice è in uso da un altro operatore.", *table_));
    return false;
  }
  // The removal counts only if the commit succeeds too, and the row is unlocked either way.
  const bool deleted = table_->Delete() && table_->Commit();
  data::UNLOCKR(*table_);
  if (!deleted) shell::ERROR("Non è stato possibile eliminare il codice.");
  // Recounted after a failure as well, so coded_ follows what the table really holds.
  Recount();
  table_->GoBottom();
  return deleted;
}

int TrackinLogic::NEWALL(std::string_view typed) {
  if (!mayEdit_ || !IsOpen()) return 0;
  const std::string text = rt::AllTrim(typed);
  const std::string code = text.empty() ? autoCode_ : text;
  if (!CodeFits(code)) return 0;
  const std::string wording = text.empty() ? "verrà assegnato automaticamente" : "'" + text + "' verrà assegnato";
  if (!shell::CONFERMA("Il codice " + wording + " a tutti gli articoli del documento.\rConfermi ?")) return 0;
  int added = 0;
  lines_.SuspendNotification();
  for (lines_.GoTop(); !lines_.Eof(); lines_.Skip()) {
    const std::string key = lines_.NEXTRIG();
    table_->ScopeLine(key);
    const std::string what = "All'articolo [" + rt::AllTrim(lines_.CODICE()) + "] " + rt::RTrim(lines_.DESCRIZ());
    // A row in the line's scope means it already has codes: the line is skipped with a warning and
    // the run goes on.
    if (!table_->Eof()) {
      shell::WARNING(what + " sono già stati assegnati codici.\rNon è possibile assegnare nuovi codici prima di "
                            "aver eliminato i precedenti.");
      continue;
    }
    // Here one row covers the line's whole quantity, even for a typed code, unlike NUOVO. Only
    // negative lines are passed over; a quantity of 0.5 gets a row of 0 units.
    const int64_t units = WholeUnits(lines_.QTA());
    if (units < 0) {
      shell::WARNING(what + " non è stato assegnato il codice:\rla quantità della riga è negativa.");
      continue;
    }
    // A refused row ends the run, but rows already stored stay and are counted. Leaving by break
    // still reaches the restoring steps below.
    if (!Store(key, code, units)) break;
    ++added;
  }
  lines_.ResetNotification();
  // The loop moved both the line cursor and the code table's scope, so both go back to the opened
  // line before the recount.
  lines_.GoTo(lineRecno_);
  table_->ScopeLine(nextrig_);
  Recount();
  return added;
}

}  // namespace production
