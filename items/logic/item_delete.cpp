/*
 * Deletes the list's current item, or its whole size/colour group, in a fixed order: look for
 * reasons to refuse, ask the user, lock, delete, unlock. GroupRefusal narrows the table to the
 * group, and the locking and deleting that follow rely on that range still being set. ViewGuard
 * gives the list its own order and range back on every way out after it is created.
 */
#include "items/logic/item_delete.h"

#include <memory>
#include <optional>

#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "platform/rt/text.h"
#include "records/nprot.h"

namespace items {
namespace {

constexpr unsigned kLockSeconds = 2;

// An empty code names no line and is answered before any search. The found code is compared whole,
// because a search may stop at a longer one, such as "12" for "1".
bool HasLines(db::DbServer& giormag, std::string_view code) {
  const std::string wanted = rt::RTrim(code);
  if (wanted.empty()) return false;
  return giormag.Seek(db::Value(wanted)) && !giormag.Eof() && rt::RTrim(std::get<std::string>(giormag.FieldGet("CODICE"))) == wanted;
}

// Puts the list's order and range back as they were.
class ViewGuard {
 public:
  explicit ViewGuard(ITEMS& t) : t_(t), order_(t.IndexOrd()), top_(t.OrderInfo(db::DbServer::kTop)) {
    t_.SuspendNotification();
  }
  // The position is read before the order and range change. At the end of the file there is no
  // record to return to, so the end is reached again inside the restored range. One saved value
  // serves both ends, so the range has to be a single key, such as "I" for one kind.
  ~ViewGuard() {
    const uint32_t recno = t_.RecNo();
    const bool eof = t_.Eof();
    t_.SetOrder(order_);
    t_.OrderScope(db::DbServer::kTop, top_);
    t_.OrderScope(db::DbServer::kBottom, top_);
    if (eof) {
      t_.GoBottom();
      t_.Skip();
    } else {
      t_.GoTo(recno);
    }
    t_.ResetNotification();
    t_.NotifyFileChanged();
  }
  ViewGuard(const ViewGuard&) = delete;
  ViewGuard& operator=(const ViewGuard&) = delete;

 private:
  ITEMS& t_;
  int order_;
  db::Value top_;
};

// The first member with stock or a line decides the message. Stock is rounded to 3 decimals, so a
// remainder of 0.0004 counts as none. The table is left in group order and range.
std::optional<std::string> GroupRefusal(ITEMS& t, db::DbServer& giormag, const std::string& group) {
  t.SetOrder("CODTC");
  t.OrderScope(db::DbServer::kTop, db::Value(group));
  t.OrderScope(db::DbServer::kBottom, db::Value(group));
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    if (rt::Round(t.GIACENZA(), 3) != 0) return "L'articolo è presente in magazzino,\rimpossibile effettuare la cancellazione";
    if (HasLines(giormag, t.CODICE())) return "L'articolo ha dei movimenti correlati,\rimpossibile effettuare la cancellazione";
  }
  return std::nullopt;
}

}  // namespace

bool ELIMINA(ITEMS& table) {
  if (!table.IsOpen() || table.Eof()) return false;
  const std::unique_ptr<data::DataTable> giormag = data::OpenTable("GIORMAG", {}, true, true);
  if (!giormag || !giormag->IsOpen() || !giormag->SetOrder("CODICE")) return false;
  // Record number, code and group are copied now because the checks below move the cursor.
  const std::string group = table.CODTC();
  const bool isGroup = !rt::AllTrim(group).empty();
  const uint32_t recno = table.RecNo();
  const std::string code = table.CODICE();
  const ViewGuard view(table);
  std::optional<std::string> refusal;
  if (isGroup) {
    refusal = GroupRefusal(table, *giormag, group);
  } else if (HasLines(*giormag, code)) {
    refusal = "L'articolo ha dei movimenti correlati,\rimpossibile effettuare la cancellazione";
  }
  if (refusal) {
    table.GoTo(recno);
    shell::WARNING(*refusal);
    return false;
  }
  const std::string question = isGroup ? "La selezione comprende tutte le taglie e colori che,\rproseguendo, verranno "
                                         "interamente cancellate,\rconfermi ?"
                                       : "L' articolo sarà cancellato,\rconfermi ?";
  if (!shell::CONFERMA(question)) {
    table.GoTo(recno);
    return false;
  }
  bool locked = false;
  if (isGroup) {
    locked = data::LOCKMR(table, kLockSeconds);
    if (locked) {
      // The range left by GroupRefusal limits this loop to the group. It stops at the end of the
      // file, which is where the guard then leaves the list.
      for (table.GoTop(); !table.Eof();) {
        table.Delete();
        table.Skip();
      }
      table.Commit();
    }
  } else {
    table.GoTo(recno);
    locked = data::LOCKRR(table, kLockSeconds, recno);
    if (locked) {
      // The code goes back to the counter only once the record is locked, so a failed attempt
      // leaves the counter alone.
      documents::NPROT("7", code);
      table.Delete();
      table.Commit();
      table.Skip();
    }
  }
  // This also runs when locking failed, to let go of locks taken before the one that could not be
  // had.
  data::UNLOCKR(table);
  if (!locked) {
    table.GoTo(recno);
    shell::WARNING("L' articolo è utilizzato da un altro operatore !\rRiprovare la cancellazione più tardi.");
  }
  return locked;
}

bool CanCopy(const ITEMS& table) {
  if (table.Eof() || rt::AllTrim(table.CODICE()).empty()) return false;
  if (!rt::AllTrim(table.CODTC()).empty()) {
    shell::WARNING("La funzione 'Copia articolo', non è attiva su articoli con taglie e colori !");
    return false;
  }
  return true;
}

}  // namespace items
