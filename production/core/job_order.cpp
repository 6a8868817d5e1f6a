/*
 * Checks, numbers, saves, re-prices, changes the state of and deletes a job order held as one
 * COMMESSE record plus dependent tables. Callers pass in an open table whose current position is
 * shared state, so functions note the record number and go back to it after taking a lock. Changes
 * to a stored record follow one sequence: lock, position again, compare with what the caller last
 * saw, write, commit, unlock. Saving runs the header checks before asking for a number, and
 * deletion locks the dependent records before it removes the first one.
 */
#include "production/core/job_order.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "base/demoday.h"
#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "documents/store/movidoc.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/commvo.h"
#include "plant/extcom.h"
#include "plant/upcomm.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/allegati.h"
#include "records/nprot.h"

namespace production {
namespace {

// These limits are handed to each lock call separately, so a deletion that locks many rows has no
// overall ten-second limit.
constexpr unsigned kSaveLockSeconds = 10;
constexpr unsigned kEditLockSeconds = 5;
constexpr unsigned kDeleteLockSeconds = 10;
// Shared by the save, which builds the stored number, and the register's search key. Both must pad
// alike, or a typed number no longer matches the stored one.
constexpr int kJobNumberWidth = 10;

// Setting top and bottom to the same key leaves only that key's records in view. The order comes
// first because a scope bounds the active order, and the caller must clear the scope before using
// the table for anything else.
void Scope(db::DbServer& t, std::string_view order, std::string_view key) {
  t.SetOrder(order);
  t.OrderScope(db::DbServer::kTop, db::Value(std::string(key)));
  t.OrderScope(db::DbServer::kBottom, db::Value(std::string(key)));
  t.GoTop();
}

// The chain stops at the first setter that fails, and the false result lets the caller treat the
// whole write as failed. Texts are cut to their column widths here, so callers may pass longer
// ones.
bool WriteHeader(plant::COMMESSE& t, std::string_view nprot, const JobHeader& h, const rt::Date& inizio,
                 std::string_view stato) {
  return t.NPROT(nprot) && t.INIZIO(inizio) && t.SCADENZA(h.scadenza) && t.DESCRIZ(rt::Left(h.descriz, 60)) &&
         t.NOME(rt::Left(h.nome, 30)) && t.RIF(rt::Left(h.rif, 15)) && t.IMPORTO(h.importo) &&
         t.SCONTO(h.sconto) && t.NOTE(rt::Left(h.note, 150)) && t.STATO(stato);
}

// The fields a window types into a stored job order, as it loaded them and
// as it would write them.
std::vector<data::FieldEdit> TypedFields(const JobHeader& loaded, const JobHeader& h) {
  // The start date and the amount are left out, so a save made from these edits cannot touch them.
  std::vector<data::FieldEdit> edits;
  const auto add = [&edits](const char* field, const char* caption, db::Value was, db::Value now) {
    // Compared before the moves below empty both values. The new text is already cut to its width,
    // so a sixteenth character typed into a full 15-character RIF does not count as a change.
    const bool changed = !data::SameValue(was, now);
    edits.push_back({field, caption, changed, std::move(was), std::move(now)});
  };
  add("SCADENZA", "Consegna", loaded.scadenza, h.scadenza);
  add("DESCRIZ", "Descrizione", loaded.descriz, rt::Left(h.descriz, 60));
  add("NOME", "Committente", loaded.nome, rt::Left(h.nome, 30));
  add("RIF", "Rif.", loaded.rif, rt::Left(h.rif, 15));
  add("SCONTO", "Sconto %", loaded.sconto, h.sconto);
  add("NOTE", "Note", loaded.note, rt::Left(h.note, 150));
  return edits;
}

// Whether a document or a work sheet is charged to the job order: the
// reason the deletion names, empty for none.
std::string ChargedBy(std::string_view nprot) {
  // Movements are looked up before work sheets, so a job order that has both is refused with the
  // movements as the reason. The key is compared again after the seek, with trailing blanks
  // ignored on both sides.
  documents::MOVIDOC docs({}, true, true);
  if (docs.IsOpen() && docs.SetOrder("COMDATA") && docs.Seek(db::Value(std::string(nprot))) && !docs.Eof() &&
      rt::RTrim(docs.COMPROT()) == rt::RTrim(nprot)) {
    return "movimenti di magazzino";
  }
  auto sheets = data::OpenTable("STATIN", {}, true, true);
  if (sheets && sheets->IsOpen() && sheets->SetOrder("PROT") && sheets->Seek(db::Value(std::string(nprot))) &&
      !sheets->Eof() && rt::RTrim(sheets->Text("COMPROT")) == rt::RTrim(nprot)) {
    return "statini di lavorazione";
  }
  return {};
}

}  // namespace

std::string ProtocolSearchKey(std::string_view typed) {
  const std::string t(typed);
  // With nothing after the two year digits there is no number to pad, so the text is searched as
  // typed.
  if (t.size() <= 2) return t;
  return t.substr(0, 2) + rt::PadL(rt::AllTrim(t.substr(2)), kJobNumberWidth);
}

// The discount is a percentage: 122 with 10 gives 122 * 90 / 100 = 109.80, rounded to two
// decimals.
double NetTotal(double importo, double sconto) { return rt::Round(importo * (100 - sconto) / 100, 2); }

// Only the first failed check is returned, paired with the name of the field it concerns. Text
// made of blanks counts as empty.
std::optional<data::Refusal> CheckJobHeader(const JobHeader& h, bool isNew, std::string_view workingYear) {
  if (rt::AllTrim(h.descriz).empty()) return data::Refusal{"CDESCRIZ", "Inserire la descrizione"};
  if (rt::AllTrim(h.nome).empty()) return data::Refusal{"CCBNOME", "Inserire il Committente"};
  // An empty start date passes, because the save fills it in. Otherwise the years are compared as
  // text: 31 December 2023 is refused when the working year is "2024".
  if (isNew && !h.inizio.IsEmpty() && std::to_string(h.inizio.Year()) != std::string(workingYear)) {
    return data::Refusal{"CINIZIO", "La data di protocollo non corrisponde all'anno\rdi esercizio selezionato !"};
  }
  return std::nullopt;
}

// Trailing blanks are stripped so that the texts can be compared with typed ones.
JobHeader StoredJobHeader(const plant::COMMESSE& t) {
  JobHeader h;
  h.inizio = t.INIZIO();
  h.scadenza = t.SCADENZA();
  h.descriz = rt::RTrim(t.DESCRIZ());
  h.nome = rt::RTrim(t.NOME());
  h.rif = rt::RTrim(t.RIF());
  h.importo = t.IMPORTO();
  h.sconto = t.SCONTO();
  h.note = rt::RTrim(t.NOTE());
  return h;
}

// A zero `recno` selects the append path and any other value the locked update path. `recno` and
// `nprot` are set only after a successful append, so a failed save can be repeated as a new one.
JobSave SaveJobHeader(plant::COMMESSE& table, uint32_t& recno, std::string& nprot, const JobHeader& h,
                      std::string_view workingYear, JobHeader* base) {
  if (const auto refusal = CheckJobHeader(h, recno == 0, workingYear)) {
    shell::ERROR(refusal->message);
    return JobSave::kRefused;
  }
  if (!table.IsOpen()) return JobSave::kFailed;
  const rt::Date inizio = h.inizio.IsEmpty() ? shell::DEMODAY() : h.inizio;
  if (recno == 0) {
    // The two year digits come from the start date if there is one, else from the working year.
    // Year 2024 and counter value 1 give "24" followed by 1 padded to ten places, twelve
    // characters in all.
    const std::string year = h.inizio.IsEmpty() ? std::string(workingYear) : std::to_string(h.inizio.Year());
    const std::optional<std::string> number = documents::NPROT("13");
    if (!number) return JobSave::kNoNumber;  // the counter told the user
    const std::string made = rt::Right(year, 2) + rt::PadL(rt::AllTrim(*number), kJobNumberWidth);
    if (data::AppendRecord(table, [&](db::DbServer&) { return WriteHeader(table, made, h, inizio, "G"); }) !=
        data::WriteResult::kWritten) {
      // Passing the number back to the counter keeps a failed append from using it up.
      documents::NPROT("13", *number);
      shell::ERROR("Non è stato possibile salvare la commessa.");
      return JobSave::kFailed;
    }
    recno = table.RecNo();
    nprot = made;
    if (base != nullptr) *base = StoredJobHeader(table);
    return JobSave::kWritten;
  }
  // A record that cannot be reached gets the same answer as one that stays locked: kLocked, with
  // nothing written.
  if (!table.GoTo(recno) || !data::LOCKR(table, kSaveLockSeconds)) {
    shell::WARNING(data::InUseMessage("La commessa è utilizzata da un altro operatore", table, recno) +
                   ",\rRiprovare il salvataggio più tardi.");
    return JobSave::kLocked;
  }
  // Positions again now that the lock is held, so the deleted mark and the fields below are read
  // as they stand under it.
  table.GoTo(recno);
  if (table.Deleted()) {
    data::UNLOCKR(table);
    shell::ERROR(kJobOrderGone);
    return JobSave::kFailed;
  }
  // Without a loaded header there is nothing to compare with, so the whole header is written,
  // amount included. The number and state are taken from the record itself and stay as they are.
  if (base == nullptr) {
    const bool ok = WriteHeader(table, table.NPROT(), h, inizio, table.STATO()) && table.Commit();
    data::UNLOCKR(table);
    return ok ? JobSave::kWritten : JobSave::kFailed;
  }
  // Under the lock the record is as stored now: a window that loaded it
  // earlier writes back nothing it did not change.
  const std::vector<data::FieldEdit> edits = TypedFields(*base, h);
  const std::vector<std::string> clashes = data::ChangedElsewhere(table, edits);
  if (!clashes.empty()) {
    *base = StoredJobHeader(table);
    data::UNLOCKR(table);
    shell::WARNING(data::ChangedElsewhereWarning(
        "La commessa è stata modificata da un altro operatore mentre era aperta qui.", clashes));
    return JobSave::kChangedElsewhere;
  }
  const bool ok = data::PutChanged(table, edits) && table.Commit();
  // Refreshed before the unlock, so `base` holds what this save left and not a later change by
  // someone else. The next save compares against it.
  if (ok) *base = StoredJobHeader(table);
  data::UNLOCKR(table);
  return ok ? JobSave::kWritten : JobSave::kFailed;
}

const char* const kJobOrderGone = "La commessa è stata eliminata da un altro operatore:\rnon è stato salvato nulla.";

bool HoldForChange(plant::COMMESSE& jobs, std::string_view nprot) {
  const JobHold hold = HoldJobOrder(jobs, nprot);
  if (hold == JobHold::kHeld) return true;
  // Runs for each outcome but kHeld, since a failed hold must not leave a lock behind. Outcomes
  // other than gone or locked give no message here.
  if (jobs.IsOpen()) data::UNLOCKR(jobs);
  if (hold == JobHold::kGone) shell::ERROR(kJobOrderGone);
  if (hold == JobHold::kLocked) shell::WARNING("La commessa è utilizzata da un altro operatore,\rriprovare più tardi.");
  return false;
}

bool UpdateJobAmount(plant::COMMESSE& table, uint32_t recno, double amount) {
  if (recno == 0 || !table.GoTo(recno)) return false;
  // Amounts equal to the cent count as unchanged and succeed without a lock: 55.001 against a
  // stored 55 writes nothing, even while another workstation holds the record.
  if (rt::Round(table.IMPORTO(), 2) == rt::Round(amount, 2)) return true;
  if (!data::LOCKR(table, kEditLockSeconds)) {
    shell::WARNING(data::InUseMessage("La commessa è utilizzata da un altro operatore", table, recno) +
                   ":\rl'importo non è stato aggiornato.");
    return false;
  }
  table.GoTo(recno);
  const bool ok = table.IMPORTO(amount) && table.Commit();
  data::UNLOCKR(table);
  return ok;
}

bool StateOffered(std::string_view stato, int choice) {
  const std::string s = rt::AllTrim(stato);
  // Closed state and reopening must go together: "V" with 3 is offered, while "V" with 0 and "G"
  // with 3 are not. The next line then rules out choosing the state the job order already has.
  if (s == "V" || choice == 3) return s == "V" && choice == 3;
  return !((s == "G" && choice == -1) || (s == "R" && choice == 0) || (s == "Z" && choice == -2));
}

std::string JobStateName(std::string_view stato) {
  const std::string s = rt::AllTrim(stato);
  if (s == "G") return "Preventivo";
  if (s == "R") return "Confermata";
  if (s == "V") return "Chiusa";
  if (s == "Z") return "Annullata";
  // An unlisted state is shown as its own code, so the warning that quotes it still says
  // something.
  return s.empty() ? "nessuno" : s;
}

bool SetJobState(plant::COMMESSE& table, int choice, std::string_view shown) {
  const char* state = nullptr;
  switch (choice) {
    case -2:
      state = "Z";
      break;
    case -1:
      state = "G";
      break;
    // Both choices store "R". StateOffered tells them apart: 3 is accepted only from "V", and 0
    // only from a state that is neither "V" nor "R".
    case 0:
    case 3:
      state = "R";
      break;
    case 2:
      state = "V";
      break;
    // An unlisted choice, such as 1, is turned down before the record is locked.
    default:
      return false;
  }
  if (table.Eof()) return false;
  const uint32_t recno = table.RecNo();
  if (!data::LOCKR(table, kEditLockSeconds)) {
    shell::WARNING(data::InUseMessage("La commessa è utilizzata da un altro operatore", table, recno) +
                   ":\rlo stato non è stato cambiato.");
    return false;
  }
  table.GoTo(recno);
  // The clerk chose over the state the dialog showed: one another
  // workstation set meanwhile is its clerk's decision, never overwritten
  // unseen.
  if (rt::AllTrim(table.STATO()) != rt::AllTrim(shown)) {
    const std::string now = table.STATO();
    data::UNLOCKR(table);
    shell::WARNING("Lo stato della commessa è stato cambiato da un altro operatore mentre era aperta qui:\rera \"" +
                   JobStateName(shown) + "\", ora è \"" + JobStateName(now) +
                   "\".\rLo stato scelto non è stato registrato: controllare e confermare di nuovo.");
    return false;
  }
  // Tested against the state read under the lock, so the transition rules hold whatever choice the
  // caller passes.
  if (!StateOffered(table.STATO(), choice)) {
    data::UNLOCKR(table);
    shell::WARNING("Lo stato scelto non è ammesso per la commessa nel suo stato attuale.");
    return false;
  }
  const bool ok = table.STATO(state) && table.Commit();
  data::UNLOCKR(table);
  return ok;
}

// Works on the table's current record, which the caller must have positioned. The steps run in
// order: charge check, question, opening the tables, locking, second charge check, deletion.
bool DeleteJobOrder(plant::COMMESSE& table) {
  if (table.Eof()) return false;
  const uint32_t recno = table.RecNo();
  const std::string nprot = table.NPROT();
  auto refuse = [](const std::string& reason) {
    shell::WARNING("La commessa selezionata contiene " + reason +
                   " !\r\rRimuoverli singolarmente prima di procedere alla cancellazione della comessa.");
    return false;
  };
  // Asked before the confirmation, so a charged job order is refused without a question.
  if (const std::string reason = ChargedBy(nprot); !reason.empty()) return refuse(reason);
  if (!shell::CONFERMA("La commessa verrà eliminata e non rimarrà alcuna traccia.\r\rSei sicuro di voler procedere "
                       "con la cancellazione ?")) {
    return false;
  }
  plant::COMMVO rows;
  plant::COMMPA_V nodes;
  plant::COMMPA parts;
  plant::EXTCOM ext;
  documents::DOC attachments;
  std::vector<db::DbServer*> all{&table, &rows, &nodes, &parts, &ext, &attachments};
  // Used by the failure paths and the successful one alike. It also puts the table back on the job
  // order, because the caller shares that position.
  auto release = [&] {
    for (db::DbServer* t : all) {
      if (t->IsOpen()) data::UNLOCKR(*t);
    }
    table.GoTo(recno);
  };
  for (db::DbServer* t : all) {
    if (!t->IsOpen()) return false;  // its open check told the user
  }
  // Nodes and parts are searched by this 20-wide key, while the composition rows use the number as
  // it is.
  const std::string parts20 = plant::JobKey(nprot, 20);
  // Every record goes under its lock before the first is deleted.
  std::vector<std::pair<db::DbServer*, std::vector<uint32_t>>> doomed;
  bool locked = data::LOCKR(table, kDeleteLockSeconds);
  std::vector<std::string> rowKeys;
  auto lockAll = [&](db::DbServer& t, std::string_view order, std::string_view key) {
    Scope(t, order, key);
    std::vector<uint32_t> recnos;
    // Record numbers are gathered first and locked after the scope is cleared, so the later
    // deletion goes by number and does not depend on a moving index position.
    for (t.GoTop(); !t.Eof(); t.Skip()) recnos.push_back(t.RecNo());
    t.ClearScope();
    for (const uint32_t r : recnos) {
      if (!data::LOCKRR(t, kDeleteLockSeconds, r)) return false;
    }
    doomed.emplace_back(&t, recnos);
    return true;
  };
  if (locked) {
    Scope(rows, "PROT", nprot);
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
      // These keys are the only link from a row to its extension and attachments, so they are read
      // while the rows still exist. Blank ones are skipped because they identify no row.
      if (!rt::AllTrim(rows.NEXTRIG()).empty()) rowKeys.push_back(rows.NEXTRIG());
    }
    rows.ClearScope();
    // The chain stops at the first record that cannot be locked, so no further waits follow a
    // failure.
    locked = lockAll(rows, "PROT", nprot) && lockAll(nodes, "CODPRO", parts20) && lockAll(parts, "CODICE", parts20);
  }
  if (locked) {
    // Only the extended descriptions and attachments of this job order's rows.
    std::vector<uint32_t> extRecnos;
    std::vector<uint32_t> docRecnos;
    ext.SetOrder("NRIGA");
    attachments.SetOrder("FRIF");
    for (const std::string& key : rowKeys) {
      if (ext.Seek(db::Value(rt::PadR(key, 17))) && !ext.Eof()) extRecnos.push_back(ext.RecNo());
    }
    // Attachments of the job order itself are filed under "S" with its number, those of its rows
    // under "V" with the row key.
    std::vector<std::pair<std::string, std::string>> docKeys{{"S", nprot}};
    for (const std::string& key : rowKeys) docKeys.emplace_back("V", key);
    for (const auto& [filt, rif] : docKeys) {
      // The loop ends at the first record with another FILT or RIF, so a key may have no
      // attachments or several.
      for (attachments.Seek(db::Value(filt + rif), true);
           !attachments.Eof() && attachments.FILT() == filt && rt::RTrim(attachments.RIF()) == rt::RTrim(rif);
           attachments.Skip()) {
        docRecnos.push_back(attachments.RecNo());
      }
    }
    // Once one lock fails, the remaining records are passed over without waiting for them.
    for (const uint32_t r : extRecnos) locked = locked && data::LOCKRR(ext, kDeleteLockSeconds, r);
    for (const uint32_t r : docRecnos) locked = locked && data::LOCKRR(attachments, kDeleteLockSeconds, r);
    doomed.emplace_back(&ext, extRecnos);
    doomed.emplace_back(&attachments, docRecnos);
  }
  if (!locked) {
    release();
    shell::WARNING("Alcuni dati della commessa sono utilizzati da un altro operatore !\r\rRiprovare la cancellazione "
                   "più tardi.");
    return false;
  }
  // A charge another workstation added while the question was open keeps
  // the job order.
  if (const std::string reason = ChargedBy(nprot); !reason.empty()) {
    release();
    return refuse(reason);
  }
  for (const auto& [t, recnos] : doomed) {
    for (const uint32_t r : recnos) {
      if (t->GoTo(r)) {
        t->Delete();
        t->Commit();
      }
    }
  }
  // The header goes last, after its dependents, so an interruption part way still leaves it in the
  // register.
  table.GoTo(recno);
  table.Delete();
  table.Commit();
  release();
  table.GoTo(recno);
  // Steps back from the deleted record, so the register stands on a neighbour.
  table.Skip(-1);
  return true;
}

}  // namespace production
