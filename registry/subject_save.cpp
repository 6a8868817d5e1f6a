/*
 * Checks a subject's form values and writes them to the current ANAGRAFI record. A first save
 * appends a record through AppendWithCode and fills it with PutFields; a later one locks the
 * record, takes a snapshot and puts either all fields or, given a base, those PutChanged finds
 * changed. kFields drives the comparisons, the puts of changed fields and Rebased. A successful
 * save reloads the caller's base, if there is one, so the next save compares with what is stored
 * now.
 */
#include "registry/subject_save.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "base/checkcf.h"
#include "base/checkiva.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/lockr.h"
#include "data/riposerv.h"
#include "data/status_text.h"
#include "platform/rt/text.h"
#include "registry/coclifo.h"
#include "registry/registry_env.h"

namespace registry {
namespace {

constexpr std::string_view kSubjectSaveInUse =
    "Il soggetto è utilizzato da un altro operatore !\rRiprovare il salvataggio più tardi.";

const char* Flag(bool on) { return on ? "X" : " "; }

// Every field the form writes but NOME (and COCLIFO), in record order.
bool PutFields(ANAGRAFI& t, const SubjectFields& f, KindFlags flags) {
  if (flags.None()) flags.other = true;
  // The chain stops at the first refused put and leaves the earlier values in the record; the
  // caller has to undo them.
  bool ok = t.PIVA_N(f.piva_n) && t.PIVA(f.piva) && t.CF(f.cf) && t.RAGSOC(f.ragsoc) &&
            t.INDIRIZZO(f.indirizzo) && t.CAP(f.cap) && t.CITTA(f.citta) && t.PROV(rt::LTrim(f.prov)) &&
            t.NOTE(f.note) && t.T1(Flag(flags.customer)) && t.T2(Flag(flags.supplier)) &&
            t.T3(Flag(flags.other)) && t.T4(Flag(flags.site)) && t.T6(Flag(flags.carrier));
  const shell::GlobalSettings& s = shell::Glob().settings;
  if (ok && rt::AllTrim(t.COD_IVA()).empty()) ok = t.COD_IVA(s.iva);
  if (ok && rt::AllTrim(t.LISTINO()).empty()) ok = t.LISTINO(s.listino);
  return ok;
}

// The fields a form changes after the first save, each with its caption
// and its writer.
struct FieldOf {
  const char* caption;
  std::string SubjectFields::*value;
  bool (*put)(ANAGRAFI&, const std::string&);
};
// NOME has no row, so PutChanged neither compares nor writes it. A new form field needs a row here
// as well as its place in PutFields and LoadFields.
const FieldOf kFields[] = {
    {"Nazione", &SubjectFields::piva_n, [](ANAGRAFI& t, const std::string& v) { return t.PIVA_N(v); }},
    {"Partita IVA", &SubjectFields::piva, [](ANAGRAFI& t, const std::string& v) { return t.PIVA(v); }},
    {"Cod. Fiscale", &SubjectFields::cf, [](ANAGRAFI& t, const std::string& v) { return t.CF(v); }},
    {"Ragione sociale", &SubjectFields::ragsoc, [](ANAGRAFI& t, const std::string& v) { return t.RAGSOC(v); }},
    {"Indirizzo", &SubjectFields::indirizzo, [](ANAGRAFI& t, const std::string& v) { return t.INDIRIZZO(v); }},
    {"Cap", &SubjectFields::cap, [](ANAGRAFI& t, const std::string& v) { return t.CAP(v); }},
    {"Città", &SubjectFields::citta, [](ANAGRAFI& t, const std::string& v) { return t.CITTA(v); }},
    {"Provincia", &SubjectFields::prov, [](ANAGRAFI& t, const std::string& v) { return t.PROV(rt::LTrim(v)); }},
    {"Note", &SubjectFields::note, [](ANAGRAFI& t, const std::string& v) { return t.NOTE(v); }},
};

// A field as the form loads it (LoadFields' trimming).
std::string Loaded(const SubjectFields& f, std::string SubjectFields::*value) {
  // Padding is no change: "ROMA  " and "ROMA" compare equal. Leading blanks do count, except in
  // the VAT number.
  return value == &SubjectFields::piva ? rt::AllTrim(f.*value) : rt::RTrim(f.*value);
}

// Puts only the fields and flags changed since `base`. The captions of the
// fields changed here and in the record, each its own way, go to
// `clashes`, and then nothing is put.
bool PutChanged(ANAGRAFI& t, const SubjectFields& f, KindFlags flags, const SubjectBase& base,
                std::vector<std::string>* clashes) {
  // Done before the comparison with the base: if the base was only other and the form cleared it,
  // no flag is written; if it was only customer, T1 is blanked and T3 set.
  if (flags.None()) flags.other = true;
  const SubjectFields now = LoadFields(t);
  for (const FieldOf& field : kFields) {
    const std::string mine = Loaded(f, field.value), was = Loaded(base.fields, field.value);
    const std::string stored = Loaded(now, field.value);
    // With MILANO in the base and ROMA in the form, a stored TORINO clashes, while a stored MILANO
    // or ROMA does not.
    if (mine != was && stored != was && stored != mine) clashes->push_back(field.caption);
  }
  // True only says that no put failed, so the caller must look at the clashes before it commits.
  if (!clashes->empty()) return true;
  bool ok = true;
  for (const FieldOf& field : kFields) {
    if (ok && Loaded(f, field.value) != Loaded(base.fields, field.value)) ok = field.put(t, f.*(field.value));
  }
  const std::pair<bool KindFlags::*, bool (ANAGRAFI::*)(std::string_view)> kinds[] = {
      {&KindFlags::customer, &ANAGRAFI::T1}, {&KindFlags::supplier, &ANAGRAFI::T2},
      {&KindFlags::other, &ANAGRAFI::T3},    {&KindFlags::site, &ANAGRAFI::T4},
      {&KindFlags::carrier, &ANAGRAFI::T6}};
  for (const auto& [flag, put] : kinds) {
    // Flags are compared with the base alone and never clash: the form's change wins, and a flag
    // it left alone keeps the record's value.
    if (ok && flags.*flag != base.flags.*flag) ok = (t.*put)(Flag(flags.*flag));
  }
  const shell::GlobalSettings& s = shell::Glob().settings;
  if (ok && rt::AllTrim(t.COD_IVA()).empty()) ok = t.COD_IVA(s.iva);
  if (ok && rt::AllTrim(t.LISTINO()).empty()) ok = t.LISTINO(s.listino);
  return ok;
}

std::vector<db::Value> Snapshot(const db::DbServer& t) {
  std::vector<db::Value> values;
  for (int pos = 1; pos <= t.FieldCount(); ++pos) values.push_back(t.FieldGet(pos));
  return values;
}

void PutBack(db::DbServer& t, const std::vector<db::Value>& values) {
  for (size_t i = 0; i < values.size(); ++i) t.FieldPut(static_cast<int>(i) + 1, values[i]);
}

void Failed(const ANAGRAFI& table) {
  shell::ERROR("Impossibile salvare il soggetto: " + data::StatusText(table.Status()));
}

}  // namespace

SubjectFields Rebased(const SubjectFields& mine, const SubjectFields& base, const SubjectFields& now) {
  SubjectFields shown = now;
  for (const FieldOf& field : kFields) {
    // With a base CAP of 20100 and 20121 in the form, a record still at 20100 shows 20121, and one
    // now at 00100 shows 00100. NOME, not in kFields, comes from the record.
    if (Loaded(mine, field.value) != Loaded(base, field.value) &&
        Loaded(now, field.value) == Loaded(base, field.value))
      shown.*(field.value) = mine.*(field.value);
  }
  return shown;
}

SubjectFields LoadFields(const ANAGRAFI& t) {
  // Filled by position: the order must follow the declaration of SubjectFields, since every member
  // is a string and a swap would still compile.
  return {rt::RTrim(t.NOME()),  rt::RTrim(t.PIVA_N()),    rt::AllTrim(t.PIVA()), rt::RTrim(t.CF()),
          rt::RTrim(t.RAGSOC()), rt::RTrim(t.INDIRIZZO()), rt::RTrim(t.CAP()),    rt::RTrim(t.CITTA()),
          rt::RTrim(t.PROV()),  rt::RTrim(t.NOTE())};
}

KindFlags LoadFlags(const ANAGRAFI& t) {
  return {t.T1() == "X", t.T2() == "X", t.T3() == "X", t.T4() == "X", t.T5() == "X", t.T6() == "X"};
}

bool NameTaken(ANAGRAFI& table, std::string_view nome, bool stored) {
  // The first save stores the name without leading blanks, so the check drops them too.
  return data::CHECKDUPSTRING(table, "NOME", rt::LTrim(nome), !stored) != 0;
}

VatCheck CheckVat(ANAGRAFI& table, std::string_view piva, std::string_view country, bool stored) {
  // The duplicate check goes first: an invalid number that another subject already holds gives
  // kDuplicate.
  if (data::CHECKDUPSTRING(table, "PIVA", rt::LTrim(piva), !stored) != 0) return VatCheck::kDuplicate;
  if (!shell::CHECKIVA(piva, country)) return VatCheck::kInvalid;
  return VatCheck::kOk;
}

bool FiscalCodeValid(std::string_view cf, std::string_view country) {
  const std::string code = rt::RTrim(cf);
  if (code.empty()) return true;
  // A first byte above '9' (57) counts as a letter, as 'R' (82) does; the cast keeps accented
  // bytes above it too.
  if (static_cast<unsigned char>(code[0]) > '9') return shell::CHECKCF(code);
  return shell::CHECKIVA(code, country);
}

std::optional<std::string> TypedProvince(std::string_view province, std::string_view country) {
  const std::string typed = rt::AllTrim(province);
  const std::string nation = rt::Upper(rt::AllTrim(country));
  if (typed.empty() || (!nation.empty() && nation != "IT")) return typed;
  // "mi" passes and comes back as "MI"; "M1" and "MIL" are refused. isalpha needs the cast, being
  // undefined for most negative values.
  const bool twoLetters = typed.size() == 2 && std::isalpha(static_cast<unsigned char>(typed[0])) &&
                          std::isalpha(static_cast<unsigned char>(typed[1]));
  if (!twoLetters) return std::nullopt;
  return rt::Upper(typed);
}

SaveOutcome SaveSubject(ANAGRAFI& table, const SubjectFields& fields, const KindFlags& flags, bool stored,
                        SubjectBase* base) {
  if (!stored) {
    // The new record must stay reachable whatever the list's kind.
    table.ClearScope();
    const NewSubject made = AppendWithCode(table, [&](db::DbServer&) {
      return table.NOME(rt::LTrim(fields.nome)) && PutFields(table, fields, flags);
    });
    if (made.result == data::WriteResult::kLocked) {
      shell::WARNING(kSubjectSaveInUse);
      return SaveOutcome::kInUse;
    }
    if (made.result != data::WriteResult::kWritten) {
      Failed(table);
      return SaveOutcome::kFailed;
    }
    // Held for the form from now on; nobody can have taken it in between
    // but a failure is harmless: the next save locks again.
    data::LOCKR(table, 1);
  } else {
    if (table.Eof()) return SaveOutcome::kFailed;
    if (!data::LOCKR(table, 5)) {
      shell::WARNING(kSubjectSaveInUse);
      return SaveOutcome::kInUse;
    }
    // The lock read the record again: one another workstation deleted is
    // not written back to life.
    if (table.Deleted()) {
      shell::WARNING("Il soggetto è stato cancellato da un altro operatore:\rnon è stato salvato.");
      return SaveOutcome::kFailed;
    }
    const std::vector<db::Value> before = Snapshot(table);
    std::vector<std::string> clashes;
    if (!(base != nullptr ? PutChanged(table, fields, flags, *base, &clashes) : PutFields(table, fields, flags))) {
      // Other puts may have gone in before the refused one, so the values read under the lock go
      // back and are committed.
      PutBack(table, before);
      table.Commit();
      Failed(table);
      return SaveOutcome::kFailed;
    }
    if (!clashes.empty()) {
      // Clashes come only from PutChanged, which runs only with a base, so base is not null here.
      // With ROMA in the form and TORINO stored, the base becomes TORINO, and a second save writes
      // ROMA unless the record changes again.
      base->fields = LoadFields(table);
      base->flags = LoadFlags(table);
      shell::WARNING(data::ChangedElsewhereWarning(
          "Il soggetto è stato modificato da un altro operatore mentre era aperto qui.", clashes));
      return SaveOutcome::kChangedElsewhere;
    }
    if (!table.Commit()) {
      Failed(table);
      return SaveOutcome::kFailed;
    }
  }
  if (base != nullptr) {
    // Read back from the table and not copied from the arguments, so it includes what another
    // workstation stored in the other fields.
    base->fields = LoadFields(table);
    base->flags = LoadFlags(table);
  }
  if (Env().subAccounts) Env().subAccounts(table);
  return SaveOutcome::kSaved;
}

}  // namespace registry
