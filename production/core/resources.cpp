/*
 * Checks what an editor holds, turns it into a list of Field entries and writes that list to a
 * table. SaveOperator and SaveMachine test the name, build the list and pass it to Write, or to
 * WriteChanged when the values the editor loaded are known. Both end in Outcome, which turns the
 * result of the write into a SaveOutcome: refusals travel back for the editor to show, while locks
 * and failures are told here. RevisionLog stores its revisions through the same Write, with the
 * machine's hours as they stood when the log was opened.
 */
#include "production/core/resources.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/rt/typed_number.h"

namespace production {

namespace {

// One field of an editor: where it goes, the control that shows it, its
// caption, and the value to write.
struct Field {
  const char* name;
  const char* control;
  const char* caption;
  // The type held here picks the way of writing in Fill: PutText for a string, PutNum for a
  // double, FieldPut for a date.
  std::variant<std::string, double, rt::Date> value;
};

int WidthOf(const data::DataTable& table, std::string_view field) {
  for (const data::FieldDef& f : table.Def().fields) {
    if (f.name == field) return f.len;
  }
  // A name the table does not have counts as width 0, so CheckTexts refuses a text for it unless
  // it is empty.
  return 0;
}

data::Refusal TooLarge(const Field& f) {
  return {f.control, "Il valore del campo \"" + std::string(f.caption) + "\" è troppo grande !"};
}

// The texts that do not fit their field are refused before anything is written.
std::optional<data::Refusal> CheckTexts(const data::DataTable& table, const std::vector<Field>& fields) {
  for (const Field& f : fields) {
    const auto* text = std::get_if<std::string>(&f.value);
    const int width = WidthOf(table, f.name);
    // Numbers and dates leave `text` null and pass; numbers have their own check.
    if (text != nullptr && rt::Len(*text) > static_cast<size_t>(width)) {
      return data::Refusal{f.control, "Il campo \"" + std::string(f.caption) + "\" accetta al massimo " +
                                          std::to_string(width) + " caratteri !"};
    }
  }
  return std::nullopt;
}

// A number too large for its field, refused before anything is written.
std::optional<data::Refusal> CheckNumbers(const data::DataTable& table, const std::vector<Field>& fields) {
  for (const Field& f : fields) {
    const auto* n = std::get_if<double>(&f.value);
    if (n == nullptr) continue;
    for (const data::FieldDef& d : table.Def().fields) {
      // Str gives asterisks for a number that does not fit the length and decimals, so a '*' in
      // its text means too large.
      if (d.name == f.name && rt::Str(*n, d.len, d.dec).find('*') != std::string::npos) return TooLarge(f);
    }
  }
  return std::nullopt;
}

// Typed and loaded values both go through here, so WriteChanged compares two values made in the
// same way.
db::Value ValueOf(const Field& f) {
  return std::visit([](const auto& v) { return db::Value(v); }, f.value);
}

// Writes the fields; the first the engine refuses is kept in `refused`.
data::RecordFill Fill(data::DataTable& table, const std::vector<Field>& fields, const Field** refused) {
  // The closure holds references to the table and the fields, and `refused` will point into
  // `fields`; all must live until the write and the reading of its outcome are over, as they do
  // within Write.
  return [&table, &fields, refused](db::DbServer&) {
    for (const Field& f : fields) {
      bool ok = true;
      if (const auto* t = std::get_if<std::string>(&f.value)) ok = table.PutText(f.name, *t);
      if (const auto* n = std::get_if<double>(&f.value)) ok = table.PutNum(f.name, *n);
      if (const auto* d = std::get_if<rt::Date>(&f.value)) ok = table.FieldPut(f.name, db::Value(*d));
      if (!ok) {
        *refused = &f;
        // False tells the record write to give up; the fields after this one are not tried.
        return false;
      }
    }
    return true;
  };
}

// Besides testing for the record, this moves the table onto it. The updates that follow work on
// the current record, so they must come after this call.
bool Gone(data::DataTable& table, uint32_t recno) {
  if (table.GoTo(recno) && !table.Eof()) return false;
  shell::ERROR("Il record non esiste più: è stato cancellato da un altro operatore.");
  return true;
}

SaveOutcome Outcome(data::DataTable& table, uint32_t recno, data::WriteResult result, const Field* refused) {
  SaveOutcome out;
  if (result == data::WriteResult::kWritten) {
    out.written = true;
    // The number is read from the table because that of an appended record is not known before the
    // write.
    out.recno = table.RecNo();
    return out;
  }
  // A refused field is looked at first: it explains the failure better than the general message,
  // and the editor can lead the user to the control.
  if (refused != nullptr) {
    out.refusal = TooLarge(*refused);
  } else if (result == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage("Il record è in uso da un altro operatore.", table, recno));
  } else {
    shell::ERROR("Non è stato possibile registrare il record.");
  }
  return out;
}

// Appends (mode 'S') or updates record `recno` (mode 'M') with `fields`.
SaveOutcome Write(data::DataTable& table, char mode, uint32_t recno, const std::vector<Field>& fields) {
  SaveOutcome out;
  if (auto refusal = CheckTexts(table, fields)) {
    out.refusal = std::move(refusal);
    return out;
  }
  // Stays null unless Fill meets a number or text the engine does not take; Outcome then names
  // that field.
  const Field* refused = nullptr;
  data::WriteResult result;
  if (mode == 'S') {
    result = data::AppendRecord(table, Fill(table, fields, &refused));
  } else {
    // An append needs no record to stand on; an update has to reach its record first.
    if (Gone(table, recno)) return out;
    result = data::UpdateRecord(table, Fill(table, fields, &refused));
  }
  return Outcome(table, recno, result, refused);
}

// Updates record `recno` with the fields whose value differs from what the
// editor loaded (`loaded`, the same fields in the same order).
SaveOutcome WriteChanged(data::DataTable& table, uint32_t recno, const std::vector<Field>& fields,
                         const std::vector<Field>& loaded) {
  SaveOutcome out;
  if (auto refusal = CheckTexts(table, fields)) {
    out.refusal = std::move(refusal);
    return out;
  }
  // UpdateChanged is not given a Fill that could report the refused field, so numbers too large
  // are sought beforehand, where the field can still be named.
  if (auto refusal = CheckNumbers(table, fields)) {
    out.refusal = std::move(refusal);
    return out;
  }
  std::vector<data::FieldEdit> edits;
  // Entries are paired by position, so both lists must come from the same builder in the same
  // mode.
  for (size_t i = 0; i < fields.size() && i < loaded.size(); ++i) {
    const db::Value typed = ValueOf(fields[i]);
    const db::Value was = ValueOf(loaded[i]);
    // Each edit carries the loaded value beside the typed one, so that a change made elsewhere
    // since loading can be told from the user's own.
    edits.push_back({fields[i].name, fields[i].caption, !data::SameValue(was, typed), was, typed});
  }
  if (Gone(table, recno)) return out;
  std::vector<std::string> clashes;
  const data::WriteResult result = data::UpdateChanged(table, edits, &clashes);
  // Clashes are looked at before the result: they have a warning of their own, and Outcome would
  // add a second message.
  if (!clashes.empty()) {
    out.changedElsewhere = true;
    shell::WARNING(data::ChangedElsewhereWarning(
        "Il record è stato modificato da un altro operatore mentre era aperto qui.", clashes));
    return out;
  }
  return Outcome(table, recno, result, nullptr);
}

// The numbers of an editor, each read or refused naming its field.
std::optional<data::Refusal> ReadNumbers(std::vector<Field>& fields,
                                         const std::vector<std::pair<std::string, size_t>>& typed) {
  // `at` is the number's place in `fields`, where a 0.0 holds the place until now. The first bad
  // text ends the reading, so the order of the list decides which field is named when several are
  // wrong.
  for (const auto& [text, at] : typed) {
    const std::optional<double> n = TypedNumber(text);
    if (!n) {
      return data::Refusal{fields[at].control,
                           "Il campo \"" + std::string(fields[at].caption) + "\" accetta solo numeri !"};
    }
    fields[at].value = *n;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> TypedNumber(std::string_view text) {
  // Blank is settled before the reader sees it, so an empty edit counts as 0 and not as a bad
  // number.
  if (rt::AllTrim(text).empty()) return 0.0;
  return rt::ReadTypedNumber(text);
}

double ProposedCost(double orest, char kind) {
  const auto& s = shell::Glob().settings;
  // With 30 for a standard hour and 1.5 for machines, 2 hours propose 2 x 30 x 1.5 = 90. A kind
  // other than 'M' or 'U' takes no coefficient.
  double cost = orest * s.oraSt;
  if (kind == 'M') cost *= s.oraStM;
  if (kind == 'U') cost *= s.oraStU;
  return rt::Round(cost, 2);
}

bool TakesProposedCost(std::string_view costText, std::string_view proposed) {
  const std::string typed = rt::AllTrim(costText);
  // The proposal is compared as text: "45,00" gives way to a new proposal after "45,00", but "45"
  // counts as typed by hand and stays.
  if (typed.empty() || typed == rt::AllTrim(proposed)) return true;
  const std::optional<double> value = rt::ReadTypedNumber(typed);
  // A text that is no number stays in the field too; saving will refuse it.
  return value && *value == 0;
}

namespace {

// The fields an operator's editor writes (its name for a new one); a
// refusal when a number typed is none.
std::optional<data::Refusal> OperatorFields(char mode, const OperatorInput& in, std::vector<Field>* fields) {
  fields->clear();
  if (mode == 'S') fields->emplace_back("NOME", "CNOME", "Nome", rt::RTrim(in.nome));
  // The first place after the name: 1 for a new operator, 0 for a stored one. COSTO is thus at
  // base + 1 and OREST at base + 2 in both modes. ORETOT is a text in this table and is not read
  // as a number.
  const size_t base = fields->size();
  fields->insert(fields->end(), {{"QUALIF", "CQUALIF", "Qualifica", in.qualif},
                                 {"COSTO", "CCOSTO", "Costo orario", 0.0},
                                 {"OREST", "COREST", "Ore Standard", 0.0},
                                 {"ORETOT", "CORETOT", "Totale ore di lavoro", in.oretot},
                                 {"NOTE", "CNOTE", "Note", in.note}});
  return ReadNumbers(*fields, {{in.costo, base + 1}, {in.orest, base + 2}});
}

// The fields a machine's or tool's editor writes (its kind and name for a
// new one); a refusal when a number typed is none.
std::optional<data::Refusal> MachineFields(char mode, char kind, const MachineInput& in, std::vector<Field>* fields) {
  *fields = {{"TIPO", "CTIPO", "Tipo", in.tipo},
             {"OREST", "COREST", "Ore Standard", 0.0},
             {"COSTO", "CCOSTO", "Costo orario", 0.0},
             {"ORETOT", "CORETOT", "Totale Ore", 0.0},
             {"OREUM", "COREUM", "Ore Rimanenti", 0.0},
             {"OREMAN", "COREMAN", "Intervallo Ore", 0.0},
             {"DATAMAN", "CDATAMAN", "Ultima Revisione", in.dataman},
             {"NOTE", "CNOTE", "Note", in.note}};
  // Kind and name go in for a new record alone. The revision log finds its records by these two,
  // so a renamed machine would lose sight of its revisions.
  if (mode == 'S') {
    fields->insert(fields->begin(), {Field{"MU", "CDESCRIZ", "Tipo", std::string(1, kind)},
                                     Field{"DESCRIZ", "CDESCRIZ", "Descrizione", rt::Upper(rt::RTrim(in.descriz))}});
  }
  // MU and DESCRIZ push the list down by two in mode 'S', so OREST is at 3 for a new record and at
  // 1 for a stored one. Changing the order of the list above means changing these places as well.
  const size_t base = mode == 'S' ? 2 : 0;
  return ReadNumbers(*fields, {{in.orest, base + 1},
                               {in.costo, base + 2},
                               {in.oretot, base + 3},
                               {in.oreum, base + 4},
                               {in.oreman, base + 5}});
}

// Keeps the typed text when the user changed it and the stored one is still what was loaded. With
// 30 loaded and 80 typed, a stored 30 gives 80, but a stored 70 gives 70. Blanks at the end do not
// count as a change.
std::string Kept(const std::string& typed, const std::string& loaded, const std::string& stored) {
  return rt::RTrim(typed) != rt::RTrim(loaded) && rt::RTrim(stored) == rt::RTrim(loaded) ? typed : stored;
}

}  // namespace

SaveOutcome SaveOperator(plant::MACCOP& table, char mode, uint32_t recno, const OperatorInput& in,
                         const OperatorInput* loaded) {
  SaveOutcome out;
  const std::string name = rt::RTrim(in.nome);
  if (mode == 'S') {
    if (rt::AllTrim(name).empty()) {
      out.refusal = data::Refusal{"CNOME", data::EmptyFieldMessage("Nome")};
      return out;
    }
    // A longer name skips the search, since PadR would cut it to 30 and could report a duplicate
    // of another name; CheckTexts refuses it later for its length.
    if (rt::Len(name) <= 30) {
      const std::string key = rt::PadR(name, 30);
      table.SetOrder("NOME");
      // The whole padded name is compared again after the Seek, so a near match is not taken for a
      // duplicate.
      if (table.Seek(db::Value(key)) && !table.Eof() && table.NOME() == key) {
        out.refusal = data::Refusal{"CNOME", "Addetto già inserito !"};
        return out;
      }
    }
  }
  std::vector<Field> fields;
  if (auto refusal = OperatorFields(mode, in, &fields)) {
    out.refusal = std::move(refusal);
    return out;
  }
  std::vector<Field> before;
  // Comparing needs loaded values that can be read. Without them, or when one of their numbers is
  // bad, all the fields are written by Write.
  if (mode == 'M' && loaded != nullptr && !OperatorFields(mode, *loaded, &before)) {
    return WriteChanged(table, recno, fields, before);
  }
  return Write(table, mode, recno, fields);
}

SaveOutcome SaveMachine(plant::MACCUT& table, char mode, char kind, uint32_t recno, const MachineInput& in,
                        const MachineInput* loaded) {
  SaveOutcome out;
  const std::string name = rt::Upper(rt::RTrim(in.descriz));
  const std::string word = kind == 'M' ? "Macchina" : "Utensile";
  if (mode == 'S') {
    if (rt::AllTrim(name).empty()) {
      out.refusal = data::Refusal{"CDESCRIZ", data::EmptyFieldMessage("Descrizione")};
      return out;
    }
    if (rt::Len(name) <= 30) {
      // The order's key is the kind letter followed by the name in 30 places, so a machine and a
      // tool may share a name.
      const std::string key = std::string(1, kind) + rt::PadR(name, 30);
      table.SetOrder("MACC");
      if (table.Seek(db::Value(key)) && !table.Eof() && table.MU() + table.DESCRIZ() == key) {
        out.refusal = data::Refusal{"CDESCRIZ", word + " già esistente !\rModificare la descrizione."};
        return out;
      }
    }
  }
  // An invalid date cannot be told from the Date value here, so the editor reports it by this
  // flag, in both modes.
  if (!in.datamanValid) {
    out.refusal = data::Refusal{"CDATAMAN", "Il campo \"Ultima Revisione\" non contiene una data valida !"};
    return out;
  }
  std::vector<Field> fields;
  if (auto refusal = MachineFields(mode, kind, in, &fields)) {
    out.refusal = std::move(refusal);
    return out;
  }
  std::vector<Field> before;
  if (mode == 'M' && loaded != nullptr && !MachineFields(mode, kind, *loaded, &before)) {
    return WriteChanged(table, recno, fields, before);
  }
  return Write(table, mode, recno, fields);
}

OperatorInput Rebased(const OperatorInput& typed, const OperatorInput& loaded, const OperatorInput& stored) {
  // The braces fill OperatorInput by position: this order must follow the order of its members.
  return {Kept(typed.nome, loaded.nome, stored.nome),     Kept(typed.qualif, loaded.qualif, stored.qualif),
          Kept(typed.orest, loaded.orest, stored.orest),  Kept(typed.costo, loaded.costo, stored.costo),
          Kept(typed.oretot, loaded.oretot, stored.oretot), Kept(typed.note, loaded.note, stored.note)};
}

MachineInput Rebased(const MachineInput& typed, const MachineInput& loaded, const MachineInput& stored) {
  MachineInput out{Kept(typed.descriz, loaded.descriz, stored.descriz),
                   Kept(typed.tipo, loaded.tipo, stored.tipo),
                   Kept(typed.orest, loaded.orest, stored.orest),
                   Kept(typed.costo, loaded.costo, stored.costo),
                   Kept(typed.oretot, loaded.oretot, stored.oretot),
                   Kept(typed.oreum, loaded.oreum, stored.oreum),
                   Kept(typed.oreman, loaded.oreman, stored.oreman),
                   Kept(typed.note, loaded.note, stored.note),
                   stored.dataman,
                   stored.datamanValid};
  // The date follows the rule of Kept, with one more condition: a typed date that is not valid
  // gives way to the stored one.
  if (typed.datamanValid && typed.dataman != loaded.dataman && stored.dataman == loaded.dataman) {
    out.dataman = typed.dataman;
  }
  return out;
}

bool DeleteResource(db::DbServer& table, std::string_view question) {
  if (!table.IsOpen() || table.Eof()) return false;
  if (!shell::CONFERMA(question)) return false;
  // Noted before the delete, so that the message names the record that was asked about.
  const uint32_t recno = table.RecNo();
  const data::WriteResult r = data::DeleteRecord(table);
  if (r == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage("Il record è in uso da un altro operatore.", table, recno));
  } else if (r == data::WriteResult::kFailed) {
    shell::ERROR("Non è stato possibile cancellare il record.");
  }
  if (r != data::WriteResult::kWritten) return false;
  // The table still stands on the deleted record. Stepping back shows its predecessor; when there
  // is none, the list goes to its top.
  if (!table.Skip(-1) || table.Bof()) table.GoTop();
  return true;
}

bool ResetMaintenance(plant::MACCUT& table, uint32_t recno, const rt::Date& date) {
  // Written outright, without comparing loaded values: the remaining hours become 0 whatever
  // another workstation has booked meanwhile.
  const std::vector<Field> fields = {{"DATAMAN", "CDATAMAN", "Ultima Revisione", date},
                                     {"OREUM", "COREUM", "Ore Rimanenti", 0.0}};
  return Write(table, 'M', recno, fields).written;
}

RevisionLog::Machine RevisionLog::Of(plant::MACCUT& machines, uint32_t recno, char kind) {
  Machine m;
  m.kind = std::string(1, kind);
  // A record that cannot be reached gives a Machine with its kind alone, an empty name and zero
  // hours. The call moves `machines` to the record.
  if (!machines.GoTo(recno) || machines.Eof()) return m;
  m.name = machines.DESCRIZ();
  m.oreum = machines.OREUM();
  m.oreman = machines.OREMAN();
  m.oretot = machines.ORETOT();
  return m;
}

// A table passed in is borrowed and must outlive the log; otherwise the log opens and owns one.
// `own_` is declared before `table_`, so it is already set when its pointer is taken.
RevisionLog::RevisionLog(Machine machine, plant::REVIS* table)
    : machine_(std::move(machine)),
      own_(table == nullptr ? std::make_unique<plant::REVIS>() : nullptr),
      table_(table != nullptr ? table : own_.get()) {
  if (!table_->IsOpen()) return;
  const std::string key = machine_.kind + rt::PadR(machine_.name, 30);
  table_->SetOrder("DATA");
  // Top and bottom share one key, which limits the list to this machine's revisions; the log then
  // stands on the last of them.
  table_->OrderScope(db::DbServer::kTop, db::Value(key));
  table_->OrderScope(db::DbServer::kBottom, db::Value(key));
  table_->GoBottom();
}

SaveOutcome RevisionLog::SALVA(std::string_view dateText, std::string_view description) {
  SaveOutcome out;
  // CTOD gives an empty date for a text such as "31/02/21", so one test covers both blank and
  // impossible dates.
  const rt::Date date = rt::CTOD(dateText);
  if (date.IsEmpty()) {
    out.refusal = data::Refusal{"CDATA", "Il campo \"Data\" non contiene una data valida !"};
    return out;
  }
  // Cut before the blank test: a text whose first 40 characters are blank is refused, not stored
  // as an empty revision.
  const std::string text = rt::Left(rt::RTrim(description), 40);
  if (rt::AllTrim(text).empty()) {
    out.refusal = data::Refusal{"CREVISIONE", data::EmptyFieldMessage("Revisione")};
    return out;
  }
  // The hours come from the snapshot in `machine_`, so a revision that goes with a reset keeps the
  // counter from before it.
  const std::vector<Field> fields = {{"MU", "CDATA", "Tipo", machine_.kind},
                                     {"MACCHINA", "CDATA", "Macchina", rt::PadR(machine_.name, 30)},
                                     {"DATA", "CDATA", "Data", date},
                                     {"REVISIONE", "CREVISIONE", "Revisione", text},
                                     {"OREUM", "CDATA", "Oreum", machine_.oreum},
                                     {"OREMAN", "CDATA", "Oreman", machine_.oreman},
                                     {"ORETOT", "CDATA", "Oretot", machine_.oretot}};
  out = Write(*table_, 'S', 0, fields);
  // The date is kept once the revision is stored. The machine's own counter is not touched here:
  // the caller passes ResetDate to ResetMaintenance.
  if (out.written && resetRequested_) resetDate_ = date;
  return out;
}

SaveOutcome RevisionLog::RESET(std::string_view dateText, std::string_view description) {
  // Set before the checks, so it outlives a refusal. Nothing clears it: later revisions stored
  // through this log also set the reset date.
  resetRequested_ = true;
  return SALVA(dateText, description);
}

bool RevisionLog::RIMUOVI() {
  if (!table_->IsOpen() || table_->Eof()) return false;
  if (!DeleteResource(*table_, "Questo intervento sarà cancellato,\rconfermi ?")) return false;
  // DeleteResource leaves the list on the record before the deleted one; the log goes back to its
  // last revision, where it stood when opened.
  table_->GoBottom();
  return true;
}

}  // namespace production
