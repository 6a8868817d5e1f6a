#include "registry/contacts.h"

#include <vector>

#include "base/msgbox.h"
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

bool PutValues(ANACON& t, const ContactValues& v) {
  return t.DESCRIZ(v.descriz) && t.TIPO(v.tipo) && t.TEL(v.tel) && t.FAX(v.fax) && t.EMAIL(v.email) &&
         t.INDIRIZZO(v.indirizzo) && t.CAP(v.cap) && t.CITTA(v.citta) && t.PROV(v.prov) &&
         t.NOTE(rt::RTrim(v.note));
}

// The place after the subject's last row; 0 when the subject already has
// the highest.
int NextPosition(ANACON& table) {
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
    CodeLock lock(table.Path());
    if (!lock.Acquire(5)) {
      shell::WARNING(kSaveInUse);
      return out;
    }
    table.SuspendNotification();
    const int position = NextPosition(table);
    table.ResetNotification();
    if (position == 0) {
      table.GoTop();
      shell::WARNING("Il soggetto ha già " + std::to_string(kMaxContactPosition) +
                     " contatti: non è possibile inserirne altri.");
      return out;
    }
    const data::WriteResult r = data::AppendRecord(table, [&](db::DbServer&) {
      return table.NOME(NomeKey(nome)) && table.P(PositionText(position)) && PutValues(table, values);
    });
    if (r != data::WriteResult::kWritten) {
      shell::ERROR("Impossibile salvare il contatto: " + data::StatusText(table.Status()));
      return out;
    }
    out.lmodat = true;
  } else {
    const data::WriteResult r = data::UpdateRecord(table, [&](db::DbServer&) { return PutValues(table, values); });
    if (r == data::WriteResult::kLocked) {
      shell::WARNING(kSaveInUse);
      return out;
    }
    if (r != data::WriteResult::kWritten) {
      shell::ERROR("Impossibile salvare il contatto: " + data::StatusText(table.Status()));
      return out;
    }
    out.lmodat = values.email != loaded.email || values.tel != loaded.tel;
  }
  out.saved = true;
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
  bool locked = data::LOCKR(table, 5);
  table.SuspendNotification();
  for (table.Skip(1); locked && !table.Eof(); table.Skip(1)) {
    later.push_back(table.RecNo());
    locked = data::LOCKRR(table, 1);
  }
  bool ok = false;
  if (locked) {
    ok = table.GoTo(doomed) && table.Delete() && table.Commit();
    for (uint32_t recno : later) {
      ok = ok && table.GoTo(recno) &&
           table.P(PositionText(static_cast<int>(rt::Val(table.P())) - 1)) && table.Commit();
    }
  }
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
  out.lastGone = table.Eof();
  return out;
}

bool MoveContact(ANACON& table, int step) {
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
    if (tel.empty() && !rt::AllTrim(contacts.TEL()).empty()) tel = contacts.TEL();
    if (email.empty() && !rt::AllTrim(contacts.EMAIL()).empty()) email = contacts.EMAIL();
  }
  contacts.RestoreState(where);
  contacts.ResetNotification();
  const bool writeTel = !tel.empty() || afterDeletion;
  const bool writeEmail = !email.empty() || afterDeletion;
  if (!writeTel && !writeEmail) return;
  WriteRegistry(registry, [&] {
    return (!writeTel || registry.TEL(tel)) && (!writeEmail || registry.EMAIL(email));
  });
}

}  // namespace registry
