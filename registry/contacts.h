// The contacts of one subject in its detail form (rows of ANACON), without
// widgets: storing a row from the contact form, deleting one, moving one,
// and the subject's phone and e-mail refreshed from its rows (NMAILTEL).
//
// Contract:
// - A new row takes the place after the subject's last row; the place is
//   computed and the row appended under the contacts' append lock, so two
//   workstations never give two rows the same place. A subject has at most
//   99 rows (the place has two characters): the hundredth is refused.
// - A changed row is written under its lock (5 s); without it nothing is
//   written and the user is told.
// - Deleting a row locks it and every later row of the subject first; when
//   one lock cannot be had nothing is deleted and the user is told. The
//   later rows then move up one place, so places run from 1 without gaps.
// - NMAILTEL writes the registry record under its own lock (kept when it
//   was already held, as the form holds it); without it the user is told and
//   nothing is written.
#ifndef ZUBO_REGISTRY_CONTACTS_H_
#define ZUBO_REGISTRY_CONTACTS_H_

#include <string>
#include <string_view>

#include "registry/anacon.h"
#include "registry/anagrafi.h"

namespace registry {

// The values of the contact form's fields.
struct ContactValues {
  std::string descriz, tipo, tel, fax, email, indirizzo, cap, citta, prov, note;
  friend bool operator==(const ContactValues&, const ContactValues&) = default;
};

// The current row (trailing blanks dropped).
ContactValues LoadContact(const ANACON& table);

struct ContactSave {
  bool saved = false;
  bool lmodat = false;  // a new row, or the phone or e-mail changed
  // A field the form changed was changed another way by another
  // workstation meanwhile: nothing was written, the user was told; the
  // form shows `shown` (its own changes kept, the rest as now stored) and
  // counts `stored` as loaded, so that a next save goes through.
  bool changedElsewhere = false;
  ContactValues shown, stored;
};

// SALVA of the contact form. `table` is the contacts list's table, scoped on
// the subject. `isNew`: a new row of `nome`; otherwise the current row, as
// it was `loaded` when the form opened: only the fields the form changed
// are written (data::UpdateChanged).
ContactSave SaveContact(ANACON& table, std::string_view nome, bool isNew, const ContactValues& values,
                        const ContactValues& loaded);

struct ContactDelete {
  bool deleted = false;
  bool lastGone = false;  // the subject has no row left
};

// ELIMINA of the detail form on the list's current row; asks first.
ContactDelete DeleteContact(ANACON& table);

// CONTOSU (-1) / CONTOGIU (+1): swaps the current row's place with its
// neighbour's; false (after telling the user when the rows are in use)
// when nothing moved.
bool MoveContact(ANACON& table, int step);

// The first phone and e-mail among the subject's rows in place order into
// the registry record; a value no row holds leaves the field as it is,
// unless `afterDeletion`, which blanks it. The contacts' position is kept.
void NMAILTEL(ANACON& contacts, ANAGRAFI& registry, bool afterDeletion);

}  // namespace registry

#endif  // ZUBO_REGISTRY_CONTACTS_H_
