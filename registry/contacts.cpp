/*
 * Stores, deletes and moves the contact rows of one subject and copies its first phone and e-mail
 * into the registry record. The functions work on the caller's table and its current row, and rely
 * on the table being scoped to the subject: top, bottom and end of file then mean the subject's
 * own rows. Notifications are suspended around internal cursor walks and resumed afterwards.
 * Failures are shown to the user here, so callers only read the returned flags.
 */
#include "registry/contacts.h"

#include <vector>

#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/status_text.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/code_lock.h"
#include "registry/movfase.h"
#include "registry/registry_write.h"

namespace registry {
namespace {

constexpr std::string_view kSaveInUse =
    "Il soggetto è utilizzato da un altro operatore !\rRiprovare il salvataggio più tardi.";
constexpr std::string_view kDeleteInUse =
    "Il contatto è utilizzato da un altro operatore !\rRiprovare la cancellazione più tardi.";

// The chain stops at the first refused field and returns false, which makes the append fail as a
// whole.
bool PutValues(ANACON& t, const ContactValues& v) {
  return t.DESCRIZ(v.descriz) && t.TIPO(v.tipo) && t.TEL(v.tel) && t.FAX(v.fax) && t.EMAIL(v.email) &&
         t.INDIRIZZO(v.indirizzo) && t.CAP(v.cap) && t.CITTA(v.citta) && t.PROV(v.prov) &&
         t.NOTE(rt::RTrim(v.note));
}

// The contact form's fields as it loaded them and as it writes them now.
std::vector<data::FieldEdit> ContactEdits(const ContactValues& v, const ContactValues& loaded) {
  // Trailing blanks do not count as a change, so a padded stored value and its trimmed form
  // compare equal.
  const auto edit = [](const char* field, const char* caption, const std::string& typed, const std::string& was) {
    return data::FieldEdit{field, caption, rt::RTrim(typed) != rt::RTrim(was), db::Value(was), db::Value(typed)};
  };
  return {edit("DESCRIZ", "Contatto / Recapito", v.descriz, loaded.descriz),
          edit("TIPO", "Tipo", v.tipo, loaded.tipo),
          edit("TEL", "Telefono", v.tel, loaded.tel),
          edit("FAX", "Fax", v.fax, loaded.fax),
          edit("EMAIL", "E-mail", v.email, loaded.email),
          edit("INDIRIZZO", "Indirizzo", v.indirizzo, loaded.indirizzo),
          edit("CAP", "CAP", v.cap, loaded.cap),
          edit("CITTA", "Città", v.citta, loaded.citta),
          edit("PROV", "Provincia", v.prov, loaded.prov),
          edit("NOTE", "Note", rt::RTrim(v.note), loaded.note)};
}

// What the form shows after a clash: a field it changed that nobody else
// did keeps what was typed; every other field shows what is stored.
ContactValues Rebased(const ContactValues& typed, const ContactValues& loaded, const ContactValues& stored) {
  // Loaded "222", typed "444", stored "333" gives "333", because both sides changed it. Loaded and
  // stored blank with "CHIAMARE" typed keeps "CHIAMARE".
  const auto pick = [](const std::string& t, const std::string& l, const std::string& s) {
    return rt::RTrim(t) != rt::RTrim(l) && rt::RTrim(s) == rt::RTrim(l) ? t : s;
  };
  return {pick(typed.descriz, loaded.descriz, stored.descriz), pick(typed.tipo, loaded.tipo, stored.tipo),
          pick(typed.tel, loaded.tel, stored.tel),             pick(typed.fax, loaded.fax, stored.fax),
          pick(typed.email, loaded.email, stored.email),       pick(typed.indirizzo, loaded.indirizzo, stored.indirizzo),
          pick(typed.cap, loaded.cap, stored.cap),             pick(typed.citta, loaded.citta, stored.citta),
          pick(typed.prov, loaded.prov, stored.prov),          pick(typed.note, loaded.note, stored.note)};
}

// The place after the subject's last row; 0 when the subject already has
// the highest.
int NextPosition(ANACON& table) {
  // Leaves the cursor on the last row, so callers that stop here must reposition it. An end of
  // file after GoBottom means the subject has no rows, and the first place is 1.
  table.GoBottom();
  if (table.Eof()) return 1;
  const int last = static_cast<int>(rt::Val(table.P()));
  return last >= kMaxContactPosition ? 0 : last + 1;
}

}  // namespace

ContactValues LoadContact(const ANACON& t) {
  return {rt::RTrim(t.DESCRIZ()),   rt::RTrim(t.TIPO()), rt::RTrim(t.TEL()),   rt::RTrim(t.FAX()),
          rt::RTrim(t.EMAIL()),     rt::RTrim(t.INDIRIZZO()), rt::RTrim(t.CAP()), rt::RTrim(t.CITTA()),
          rt::RTrim(t.PROV()),      rt::RTrim(t.NOTE())};
}

ContactSave SaveContact(ANACON& table, std::string_view nome, bool isNew, const ContactValues& values,
                        const ContactValues& loaded) {
  ContactSave out;
  if (isNew) {
    // Lives to the end of this branch, so the place is computed and the row appended under one
    // lock. Releasing it in between would let another workstation take the same place.
    CodeLock lock(table.Path());
    if (!lock.Acquire(5)) {
      shell::WARNING(kSaveInUse);
      return out;
    }
    table.SuspendNotification();
    const int position = NextPosition(table);
    table.ResetNotification();
    if (position == 0) {
      // NextPosition left the cursor at the bottom; the refusal puts it back on the first row.
      table.GoTop();
      shell::WARNING("Il soggetto ha già " + std::to_string(kMaxContactPosition) +
                     " contatti: non è possibile inserirne altri.");
      return out;
    }
    // The fields are written through `table`, whose typed setters the lambda needs, and not
    // through its parameter.
    const data::WriteResult r = data::AppendRecord(table, [&](db::DbServer&) {
      return table.NOME(NomeKey(nome)) && table.P(PositionText(position)) && PutValues(table, values);
    });
    if (r != data::WriteResult::kWritten) {
      shell::ERROR("Impossibile salvare il contatto: " + data::StatusText(table.Status()));
      return out;
    }
    out.lmodat = true;
  } else {
    std::vector<std::string> clashes;
    const data::WriteResult r = data::UpdateChanged(table, ContactEdits(values, loaded), &clashes);
    // Clashes are examined before the result code, so that a clash gets its own message naming the
    // fields and not the general error.
    if (!clashes.empty()) {
      out.changedElsewhere = true;
      out.stored = LoadContact(table);
      out.shown = Rebased(values, loaded, out.stored);
      shell::WARNING(data::ChangedElsewhereWarning(
          "Il contatto è stato modificato da un altro operatore mentre era aperto qui.", clashes));
      return out;
    }
    if (r == data::WriteResult::kLocked) {
      shell::WARNING(kSaveInUse);
      return out;
    }
    if (r != data::WriteResult::kWritten) {
      shell::ERROR("Impossibile salvare il contatto: " + data::StatusText(table.Status()));
      return out;
    }
    // Tells the caller that the phone or e-mail in the registry record may need refreshing.
    out.lmodat = values.email != loaded.email || values.tel != loaded.tel;
  }
  out.saved = true;
  // Reached only after a successful write; the failing branches have all returned.
  table.NotifyFileChanged();
  return out;
}

ContactDelete DeleteContact(ANACON& table) {
  ContactDelete out;
  if (table.Eof()) return out;
  if (!shell::CONFERMA("Il contatto sarà cancellato,\rconfermi?")) return out;
  const uint32_t doomed = table.RecNo();
  // The row and every later row of the subject, all locked before any change.
  std::vector<uint32_t> later;
  // The row itself is tried with 5, each later row with 1, so a long list does not multiply the
  // full wait.
  bool locked = data::LOCKR(table, 5);
  table.SuspendNotification();
  for (table.Skip(1); locked && !table.Eof(); table.Skip(1)) {
    later.push_back(table.RecNo());
    locked = data::LOCKRR(table, 1);
  }
  bool ok = false;
  if (locked) {
    // The walk above moved the cursor, so the row is found again by its record number.
    ok = table.GoTo(doomed) && table.Delete() && table.Commit();
    // Goes by the collected record numbers, since changing P while walking in place order would
    // shift the rows under the cursor. Deleting place 2 of 4 turns 3 into 2, then 4 into 3; in
    // this order each row moves into a place already vacated.
    for (uint32_t recno : later) {
      ok = ok && table.GoTo(recno) &&
           table.P(PositionText(static_cast<int>(rt::Val(table.P())) - 1)) && table.Commit();
    }
  }
  // Runs on success and failure alike, and before any message, so no row stays locked while the
  // user reads it.
  data::UNLOCKR(table);
  table.GoTop();
  table.ResetNotification();
  table.NotifyFileChanged();
  if (!locked) {
    shell::WARNING(kDeleteInUse);
    return out;
  }
  if (!ok) shell::ERROR("Impossibile cancellare il contatto: " + data::StatusText(table.Status()));
  out.deleted = ok;
  // GoTop has run since the deletion, so end of file here means that the scope is empty.
  out.lastGone = table.Eof();
  return out;
}

bool MoveContact(ANACON& table, int step) {
  // A move refused at either end of the list returns false without a message; only rows in use
  // produce the warning.
  const MoveOutcome moved = MOVFASE(table, "P", step);
  if (moved == MoveOutcome::kInUse) {
    shell::WARNING("Il contatto è utilizzato da un altro operatore !\rRiprovare più tardi.");
  }
  return moved == MoveOutcome::kMoved;
}

void NMAILTEL(ANACON& contacts, ANAGRAFI& registry, bool afterDeletion) {
  const db::DbState where = contacts.SaveState();
  contacts.SuspendNotification();
  std::string tel, email;
  for (contacts.GoTop(); !contacts.Eof(); contacts.Skip(1)) {
    // Phone and e-mail are searched independently and may come from different rows: with a phone
    // only in row 2 and an e-mail in row 1, each is taken from its own row.
    if (tel.empty() && !rt::AllTrim(contacts.TEL()).empty()) tel = contacts.TEL();
    if (email.empty() && !rt::AllTrim(contacts.EMAIL()).empty()) email = contacts.EMAIL();
  }
  // The position is restored before notifications resume, so the list never follows the walk.
  contacts.RestoreState(where);
  contacts.ResetNotification();
  // After a deletion an empty string is written too, which clears a value whose last row has gone.
  const bool writeTel = !tel.empty() || afterDeletion;
  const bool writeEmail = !email.empty() || afterDeletion;
  if (!writeTel && !writeEmail) return;
  WriteRegistry(registry, [&] {
    return (!writeTel || registry.TEL(tel)) && (!writeEmail || registry.EMAIL(email));
  });
}

}  // namespace registry
