/*
 * Turns the tab letters and kinds of the registry window into table views, runs the quick searches
 * on those views and deletes a subject together with its dependent rows. The functions share no
 * state but the table handle they are given: ApplyTab sets its order and scope, and a search by
 * name within a kind relies on that order still being in force. A deletion passes through refusal
 * checks, the user's confirmation, locking and then deleting; each early exit after the first lock
 * releases the locks taken.
 */
#include "registry/anagrafica_logic.h"

#include <memory>
#include <vector>

#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/status_text.h"
#include "registry/anacon.h"

namespace registry {
namespace {

constexpr std::string_view kSubjectDeleteInUse =
    "Il soggetto è utilizzato da un altro operatore !\rRiprovare la cancellazione più tardi.";

// Every row of `table` within the scope already set, all locked (2 s each).
bool LockRows(db::DbServer& table, std::vector<uint32_t>& rows) {
  if (!data::LOCKMR(table, 2)) return false;
  // Keeping the record numbers lets DeleteRows go straight to each locked row instead of walking
  // the scope while rows vanish from it.
  rows.assign(table.Locks().begin(), table.Locks().end());
  return true;
}

bool DeleteRows(db::DbServer& table, const std::vector<uint32_t>& rows) {
  bool ok = true;
  // `ok` stands last so that one failed row does not stop the attempts on the rest; the result
  // still stays false from then on.
  for (uint32_t recno : rows) ok = table.GoTo(recno) && table.Delete() && ok;
  return table.Commit() && ok;
}

}  // namespace

char KindLetter(Kind kind) {
  switch (kind) {
    case Kind::kCustomers: return 'C';
    case Kind::kSuppliers: return 'F';
    case Kind::kCarriers: return 'V';
    case Kind::kSites: return 'S';
    case Kind::kOthers: return 'A';
    case Kind::kAll: return 'T';
  }
  return 'T';
}

// Matches exactly one upper-case letter. Anything else, such as "x", "" or "CF", gives kAll.
Kind KindOf(std::string_view letter) {
  for (const TabView& tab : kTabs) {
    if (letter.size() == 1 && letter[0] == KindLetter(tab.kind)) return tab.kind;
  }
  return Kind::kAll;
}

int TabIndex(Kind kind) {
  for (size_t i = 0; i < kTabs.size(); ++i) {
    if (kTabs[i].kind == kind) return static_cast<int>(i);
  }
  // A kind without a tab falls back to the last entry, so the result is a valid index into kTabs.
  return static_cast<int>(kTabs.size()) - 1;
}

void ApplyTab(ANAGRAFI& table, Kind kind) {
  const TabView& tab = kTabs[TabIndex(kind)];
  table.SelectKind(kind == Kind::kAll ? "" : tab.tag);
}

bool SeekName(ANAGRAFI& table, Kind kind, std::string_view text) {
  if (kind == Kind::kAll) {
    table.SetOrder("NOME");
    return table.Seek(std::string(text));
  }
  // Keys of the kind orders begin with "X", so "RO" is sought as "XRO". The order is not set here:
  // after SeekVat has switched to PIVA, ApplyTab must run before this branch is used again.
  return table.Seek("X" + std::string(text));
}

bool SeekVat(ANAGRAFI& table, std::string_view text) {
  table.SetOrder("PIVA");
  // Without this the "X" to "X" scope of a kind view would stay set while the table is in PIVA
  // order.
  table.ClearScope();
  return table.Seek(std::string(text));
}

DeleteOutcome DeleteSubject(ANAGRAFI& table, Kind kind) {
  if (table.Eof()) {
    shell::WARNING("Nessun soggetto selezionato.");
    return DeleteOutcome::kNoSubject;
  }
  // Kept as stored, padding included, so that the scopes below match "ROSSI" without taking in
  // "ROSSI MARIO".
  const std::string nome = table.NOME();
  const uint32_t subject = table.RecNo();
  {
    std::unique_ptr<data::DataTable> movidoc = data::OpenTable("MOVIDOC", {}, true, true);
    if (movidoc && movidoc->IsOpen() && movidoc->SetOrder("NOME") && movidoc->Seek(nome)) {
      shell::ERROR("Il soggetto ha dei movimenti correlati,\rimpossibile effettuare la cancellazione");
      return DeleteOutcome::kHasMovements;
    }
  }
  if (!shell::CONFERMA(std::string(kind == Kind::kSites ? "Il magazzino" : "Il soggetto") +
                       " sarà cancellato,\rconfermi?")) {
    return DeleteOutcome::kCancelled;
  }
  if (!data::LOCKR(table, 5)) {
    shell::WARNING(kSubjectDeleteInUse);
    return DeleteOutcome::kInUse;
  }
  std::unique_ptr<data::DataTable> totals = data::OpenTable("ANAFATTP");
  ANACON contacts;
  std::vector<uint32_t> totalRows, contactRows;
  bool locked = totals && totals->IsOpen() && contacts.IsOpen() && totals->SetOrder("NOME");
  if (locked) {
    totals->OrderScope(db::DbServer::kTop, nome);
    totals->OrderScope(db::DbServer::kBottom, nome);
    // The steps short-circuit: contacts are not locked once a totals row is refused, and the block
    // below then undoes whatever was obtained.
    locked = LockRows(*totals, totalRows) && contacts.ScopeTo(nome) && LockRows(contacts, contactRows);
  }
  if (!locked) {
    if (totals) data::UNLOCKR(*totals);
    data::UNLOCKR(contacts);
    data::UNLOCKR(table);
    shell::WARNING(kSubjectDeleteInUse);
    return DeleteOutcome::kInUse;
  }
  bool ok = DeleteRows(*totals, totalRows) && DeleteRows(contacts, contactRows);
  data::UNLOCKR(*totals);
  data::UNLOCKR(contacts);
  // The handle is sent back to the remembered record number before deleting, and this is skipped
  // when a dependent row could not be deleted.
  if (ok) ok = table.GoTo(subject) && table.Delete() && table.Commit();
  data::UNLOCKR(table);
  if (!ok) {
    shell::ERROR("Errore nella cancellazione del soggetto: " + data::StatusText(table.Status()));
    return DeleteOutcome::kFailed;
  }
  // The list stays on the next subject of its view, or its last one.
  if (!table.Skip(1) || table.Eof()) table.GoBottom();
  return DeleteOutcome::kDeleted;
}

}  // namespace registry
