// The checks and the save of one subject of the detail form ANAGRAFICAFORM,
// without its widgets.
//
// Contract:
// - Names and VAT numbers are duplicates only when the whole stored key
//   equals them (trailing blanks aside): a new "ROSSI" is not a duplicate of
//   "ROSSI MARIO". A stored subject is never its own duplicate.
// - The first save of a new subject draws its code and appends the record
//   whole under the code lock and the append's own lock (AppendWithCode):
//   a failure leaves no record, blank or half-written, behind. The record is
//   then locked for the form until it closes.
// - A later save locks the record first (5 s); without the lock the user is
//   told and nothing is written, nor into a record another workstation
//   deleted (told, kFailed). Given what the form loaded, it writes only
//   what the form changed (see SaveSubject). NOME is written only by the first save: the
//   name is the key the subject's contacts and documents carry.
// - Subjects of no kind are stored as other subjects; an empty VAT code
//   and price list take the defaults of the settings ("Iva", "Listino").
// - The lock of a saved record is kept: the form releases it when it
//   closes.
#ifndef ZUBO_REGISTRY_SUBJECT_SAVE_H_
#define ZUBO_REGISTRY_SUBJECT_SAVE_H_

#include <optional>
#include <string>
#include <string_view>

#include "registry/anagrafi.h"

namespace registry {

// The values of the form's fields.
struct SubjectFields {
  std::string nome, piva_n, piva, cf, ragsoc, indirizzo, cap, citta, prov, note;
  friend bool operator==(const SubjectFields&, const SubjectFields&) = default;
};

// The working copies of the kind flags T1 to T6.
struct KindFlags {
  bool customer = false, supplier = false, other = false, site = false, agent = false, carrier = false;
  bool None() const { return !customer && !supplier && !other && !site && !agent && !carrier; }
  friend bool operator==(const KindFlags&, const KindFlags&) = default;
};

// The current record as the form shows it (trailing blanks dropped; the VAT
// number without leading blanks too).
SubjectFields LoadFields(const ANAGRAFI& table);
KindFlags LoadFlags(const ANAGRAFI& table);

// True when another subject already has the name (any subject, the current
// record included, while the subject is not stored).
bool NameTaken(ANAGRAFI& table, std::string_view nome, bool stored);

enum class VatCheck { kOk, kDuplicate, kInvalid };
VatCheck CheckVat(ANAGRAFI& table, std::string_view piva, std::string_view country, bool stored);

// A fiscal code that begins with a letter is an Italian fiscal code; one
// that begins with a digit (a firm's) is checked as a VAT number of the
// country.
bool FiscalCodeValid(std::string_view cf, std::string_view country);

// A typed province of an address whose VAT country is `country`: for an
// Italian address ("IT" or no country) the two letters of its code, upper
// case, and empty stays empty; any other text is refused (nullopt), as the
// bank's flows and the e-invoices read two letters. Other countries keep what
// was typed.
std::optional<std::string> TypedProvince(std::string_view province, std::string_view country);

// What a form holds of a stored subject as it loaded it or last saved it.
struct SubjectBase {
  SubjectFields fields;
  KindFlags flags;
};

// What a form shows once `now` is what the record holds: a field the form
// changed since `base` (`mine` differs from it) keeps the form's value
// unless the record changed too; every other field shows the record's.
SubjectFields Rebased(const SubjectFields& mine, const SubjectFields& base, const SubjectFields& now);

enum class SaveOutcome { kSaved, kInUse, kFailed, kChangedElsewhere };

// SALVA: `stored` false for a subject not yet stored. Shows its own
// messages. The table is left on the subject, locked, when kSaved.
//
// With `base` (what the form loaded or last saved), a later save writes
// only the fields and kind flags the form changed since, so that what
// another workstation stored meanwhile in the other fields stays. A field
// both changed, each its own way, is no one's to choose: nothing is
// written, the user is told which fields, and the result is
// kChangedElsewhere with `base` now the stored record (the form shows
// Rebased values; a next save goes through). A save makes `base` what was
// saved.
SaveOutcome SaveSubject(ANAGRAFI& table, const SubjectFields& fields, const KindFlags& flags, bool stored,
                        SubjectBase* base = nullptr);

}  // namespace registry

#endif  // ZUBO_REGISTRY_SUBJECT_SAVE_H_
