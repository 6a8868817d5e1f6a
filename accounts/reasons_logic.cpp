/*
 * Keeps two tables in step: the reasons and their template lines, which are tied to a reason by
 * its blank-padded name. Line actions work on the current record of a CAUCON that ScopeLines has
 * narrowed to one reason, so that call must come first for deleting and moving; AddLine makes it
 * itself. ORDINE numbers the lines and sets their order, and the functions here rewrite it when
 * lines come or go. Account settings from the shared globals supply the VAT accounts and decide a
 * line's kind. Failures are mostly shown in a message and also returned as a ReasonOutcome.
 */
#include "accounts/reasons_logic.h"

#include <array>
#include <set>

#include "accounts/pdc.h"
#include "accounts/testpcon.h"
#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/movfase.h"

namespace accounts {
namespace {

struct Type {
  const char* letter;
  const char* caption;
};
// The order counts: TypeCaptions shortens the list to its first seven entries, so the two
// suspended-VAT types must stay last.
constexpr std::array<Type, 9> kTypes = {{
    {"G", "Generico"},
    {"C", "Cassa"},
    {"A", "Acquisti"},
    {"E", "Acquisti CEE"},
    {"V", "Vendite"},
    {"P", "Vendite P.A."},
    {"O", "Corrispettivi"},
    {"S", "Fattura sosp. Iva"},
    {"I", "Incasso Iva sosp."},
}};

// The largest number that fits the three characters of ORDINE.
constexpr size_t kMaxLines = 999;

// The size test comes first because find() reports a match at 0 for an empty text, which would
// make a line without a kind a VAT line. Kind "C" is not one either.
bool IsVatLine(std::string_view tc) { return tc.size() == 1 && std::string_view("AVPOSI").find(tc) != std::string_view::npos; }

// Right-aligned so that the text index sorts by number: "  9" comes before " 10".
std::string Ordine(long n) { return rt::PadL(std::to_string(n), 3); }

bool BeginsWith(std::string_view code, std::string_view prefix) {
  // A code shorter than the prefix does not match, and an empty prefix matches any code. Example:
  // " 5. 1.   12" begins with " 5. 1".
  return code.substr(0, std::min(code.size(), prefix.size())) == prefix && code.size() >= prefix.size();
}

// The record numbers of the lines in scope, in their order.
std::vector<uint32_t> LineRecords(CAUCON& lines) {
  // Taken as a list first, because a caller that changes ORDINE or deletes while walking the index
  // would disturb its own walk.
  std::vector<uint32_t> out;
  for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) out.push_back(lines.RecNo());
  return out;
}

bool WriteLine(CAUCON& lines, std::string_view reason, long n, std::string_view account, std::string_view des,
               std::string_view da, std::string_view tc) {
  return data::AppendRecord(lines, [&](db::DbServer&) {
           // The chain stops at the first field that cannot be stored, and the result is then
           // false.
           return lines.CAUSALE(reason) && lines.ORDINE(Ordine(n)) && lines.CONTO(account) && lines.DESC(des) &&
                  lines.DA(da) && lines.TC(tc);
         }) == data::WriteResult::kWritten;
}

void InUse(const db::DbServer& table) {
  shell::WARNING(data::InUseMessage("La causale è in uso da un altro operatore:\rriprovare più tardi.", table));
}

}  // namespace

std::string TypeCaption(std::string_view letter) {
  for (const Type& t : kTypes) {
    if (letter == t.letter) return t.caption;
  }
  return {};
}

std::string TypeLetter(std::string_view caption) {
  for (const Type& t : kTypes) {
    if (caption == t.caption) return t.letter;
  }
  return {};
}

std::vector<std::string> TypeCaptions(bool suspendedVat) {
  std::vector<std::string> out;
  for (const Type& t : kTypes) out.emplace_back(t.caption);
  if (!suspendedVat) out.resize(7);
  return out;
}

void ScopeLines(CAUCON& lines, std::string_view reason) {
  // Padding to the full width makes the key match one name only: without it "VEN" could also take
  // in "VENDITE".
  const std::string key = rt::PadR(reason, kCausaleWidth);
  lines.SetOrder("CAUSALE");
  lines.OrderScope(db::DbServer::kTop, key);
  lines.OrderScope(db::DbServer::kBottom, key);
  lines.GoTop();
}

ReasonOutcome AddReason(CAUCON_S& reasons, CAUCON& lines, std::string_view name, std::string_view letter) {
  // Only trailing blanks go; leading ones stay part of the name.
  const std::string code = rt::RTrim(name);
  if (rt::AllTrim(code).empty() || TypeCaption(letter).empty()) return ReasonOutcome::kRefused;
  if (rt::Len(code) > kCausaleWidth) {
    shell::ERROR("Il nome della causale può avere al massimo 30 caratteri !");
    return ReasonOutcome::kRefused;
  }
  reasons.SetOrder("CAUSALE");
  // A scope left on the table could hide an existing reason from the duplicate test below.
  reasons.ClearScope();
  if (reasons.Seek(rt::PadR(code, kCausaleWidth))) {
    shell::ERROR("La causale esiste già nella tabella");
    return ReasonOutcome::kRefused;
  }
  if (data::AppendRecord(reasons, [&](db::DbServer&) { return reasons.CAUSALE(code) && reasons.TIPO(letter); }) !=
      data::WriteResult::kWritten) {
    shell::ERROR("Errore nella scrittura della causale !");
    return ReasonOutcome::kFailed;
  }
  // The new record is remembered so that `reasons` can be put back on it after the lines are
  // written. Trouble with the VAT lines does not undo the reason: AddDefaultLines shows its own
  // messages and the outcome stays kDone.
  const uint32_t recno = reasons.RecNo();
  AddDefaultLines(lines, code, letter);
  reasons.GoTo(recno);
  return ReasonOutcome::kDone;
}

void AddDefaultLines(CAUCON& lines, std::string_view reason, std::string_view letter) {
  const shell::AccountSettings& s = shell::Glob().accounts;
  // Letters without a branch below (G, C, E) leave the list empty and get no lines.
  std::vector<std::pair<std::string, std::string>> accounts;  // code, side
  if (letter == "A") accounts = {{s.ivaA, "D"}};
  if (letter == "V") accounts = {{s.ivaV, "A"}};
  if (letter == "P") accounts = {{s.ivaP, "A"}};
  if (letter == "O") accounts = {{s.ivaO, "A"}};
  if (letter == "S") accounts = {{s.ivaS, "A"}};
  // Moves the VAT out of the suspended account (debit) into the sales VAT account (credit), hence
  // two lines.
  if (letter == "I") accounts = {{s.ivaS, "D"}, {s.ivaV, "A"}};
  if (accounts.empty()) return;
  // Notifications are held back during the appends and replaced by a single one at the end.
  lines.SuspendNotification();
  PDC pdc({}, true, true);
  long n = 0;
  for (const auto& [code, side] : accounts) {
    // Only a whole account code names an account: an empty or partial
    // setting would take the first account that begins with it.
    if (rt::AllTrim(code).empty() || !pdc.SeekCode(code, true)) {
      shell::ERROR("Il conto Iva selezionato nelle 'Impostazioni Contabili'\rnon esiste nel Piano dei Conti !");
      continue;
    }
    // The number advances only for an account that was found, so a skipped one leaves no gap: for
    // "I" without a valid ivaS, the ivaV line is number 1.
    if (!WriteLine(lines, rt::PadR(reason, kCausaleWidth), ++n, pdc.CODICE(), pdc.DES_SUBCON(), side, letter)) {
      shell::ERROR("Errore nella scrittura delle righe della causale !");
      break;
    }
  }
  lines.ResetNotification();
  lines.NotifyFileChanged();
}

ReasonOutcome AddLine(const CAUCON_S& reasons, CAUCON& lines, std::string_view account, std::string_view description) {
  if (reasons.Eof() || rt::AllTrim(reasons.CAUSALE()).empty() || rt::AllTrim(account).empty()) {
    return ReasonOutcome::kRefused;
  }
  const std::string reason = reasons.CAUSALE();
  ScopeLines(lines, reason);
  // Read while the first line is current, before GoBottom moves away and before any renumbering.
  const std::string firstSide = lines.Eof() ? "" : lines.DA();
  lines.GoBottom();
  long number = 1;
  if (!lines.Eof()) {
    const long last = static_cast<long>(rt::Val(lines.ORDINE()));
    // Checked before anything is written, so last + 1 below is at most 999 and still fits ORDINE.
    if (static_cast<size_t>(last) >= kMaxLines) {
      shell::ERROR("La causale ha già 999 righe: non se ne possono aggiungere altre !");
      return ReasonOutcome::kRefused;
    }
    number = last + 1;
    // A final VAT line stays the last one.
    if (IsVatLine(lines.TC()) && lines.TC() != "I") {
      const data::WriteResult moved =
          data::UpdateRecord(lines, [&](db::DbServer&) { return lines.ORDINE(Ordine(last + 1)); });
      if (moved == data::WriteResult::kLocked) {
        InUse(lines);
        return ReasonOutcome::kInUse;
      }
      if (moved != data::WriteResult::kWritten) return ReasonOutcome::kFailed;
      number = last;
    }
  }
  const shell::AccountSettings& s = shell::Glob().accounts;
  const std::string code(account);
  // In a cash reason, kind "C" marks the lines facing the cash account. With mastroCas " 7", " 7.
  // 1.    1" gets no kind while "60. 1.    1" gets "C". The first two tests matter only for
  // customer or supplier codes that also lie under the cash master.
  const bool counterpart = reasons.TIPO() == "C" && (BeginsWith(code, rt::RTrim(s.mastroC)) ||
                                                      BeginsWith(code, rt::RTrim(s.mastroF)) ||
                                                      !BeginsWith(code, rt::RTrim(s.mastroCas)));
  // Opposite to the first line, not to the one before: a first line takes "A", and the second,
  // third and later ones then take "D".
  const std::string side = firstSide == "A" ? "D" : "A";
  if (!WriteLine(lines, reason, number, code, description, side, counterpart ? "C" : "")) {
    shell::ERROR("Errore nella scrittura delle righe della causale !");
    return ReasonOutcome::kFailed;
  }
  return ReasonOutcome::kDone;
}

ReasonOutcome DeleteLine(CAUCON& lines) {
  if (lines.Eof()) return ReasonOutcome::kRefused;
  if (IsVatLine(lines.TC())) {
    shell::ERROR(
        "La riga selezionata è stata inserita automaticamente\rin base al tipo di causale e NON può essere eliminata !");
    return ReasonOutcome::kRefused;
  }
  const data::WriteResult deleted = data::DeleteRecord(lines);
  if (deleted == data::WriteResult::kLocked) {
    InUse(lines);
    return ReasonOutcome::kInUse;
  }
  if (deleted != data::WriteResult::kWritten) return ReasonOutcome::kFailed;
  lines.SuspendNotification();
  // Covers whatever is in scope, so `lines` must still be narrowed to one reason. Each record is
  // then reached by its number, since writing ORDINE shifts it in the index.
  const std::vector<uint32_t> records = LineRecords(lines);
  ReasonOutcome outcome = ReasonOutcome::kDone;
  long n = 0;
  for (const uint32_t r : records) {
    lines.GoTo(r);
    const std::string ordine = Ordine(++n);
    // Only lines after the gap are written: deleting 2 of 1, 2, 3 rewrites just the third. A line
    // that fails does not stop the others.
    if (lines.ORDINE() == ordine) continue;
    if (data::UpdateRecord(lines, [&](db::DbServer&) { return lines.ORDINE(ordine); }) != data::WriteResult::kWritten) {
      outcome = ReasonOutcome::kFailed;
    }
  }
  lines.GoTop();
  lines.ResetNotification();
  lines.NotifyFileChanged();
  if (outcome != ReasonOutcome::kDone) shell::ERROR("Non è stato possibile rinumerare tutte le righe della causale !");
  return outcome;
}

ReasonOutcome MoveLine(CAUCON& lines, int step) {
  if (lines.Eof()) return ReasonOutcome::kRefused;
  switch (registry::MOVFASE(lines, "ORDINE", step)) {
    case registry::MoveOutcome::kMoved:
      return ReasonOutcome::kDone;
    case registry::MoveOutcome::kAtEnd:
      // Already first or last: refused without a message, unlike a locked line.
      return ReasonOutcome::kRefused;
    case registry::MoveOutcome::kInUse:
      break;
  }
  InUse(lines);
  return ReasonOutcome::kInUse;
}

ReasonOutcome ToggleSide(CAUCON& lines) {
  if (lines.Eof()) return ReasonOutcome::kRefused;
  // A side other than "D", blank included, becomes "D".
  const std::string other = lines.DA() == "D" ? "A" : "D";
  const data::WriteResult r = data::UpdateRecord(lines, [&](db::DbServer&) { return lines.DA(other); });
  if (r == data::WriteResult::kLocked) {
    InUse(lines);
    return ReasonOutcome::kInUse;
  }
  return r == data::WriteResult::kWritten ? ReasonOutcome::kDone : ReasonOutcome::kFailed;
}

std::string SideButtonCaption(const CAUCON& lines) { return lines.DA() == "D" ? "Avere" : "Dare"; }

ReasonOutcome DeleteReason(CAUCON_S& reasons, CAUCON& lines) {
  if (reasons.Eof()) return ReasonOutcome::kRefused;
  if (!shell::CONFERMA("La Causale Contabile sarà cancellata,\r\rconfermi?")) return ReasonOutcome::kRefused;
  const std::string reason = reasons.CAUSALE();
  if (!data::LOCKR(reasons, 5)) {
    InUse(reasons);
    return ReasonOutcome::kInUse;
  }
  // All the lines or none.
  ScopeLines(lines, reason);
  // The reason is locked before its lines; if the lines cannot be had, its lock is given back and
  // nothing has been deleted.
  if (!data::LOCKMR(lines, 5)) {
    data::UNLOCKR(reasons);
    InUse(lines);
    return ReasonOutcome::kInUse;
  }
  lines.SuspendNotification();
  bool ok = true;
  // `ok` stands last so that an earlier failure does not stop the remaining deletions from being
  // tried.
  for (const uint32_t r : LineRecords(lines)) ok = lines.GoTo(r) && lines.Delete() && ok;
  ok = lines.Commit() && ok;
  data::UNLOCKR(lines);
  lines.ResetNotification();
  ok = reasons.Delete() && reasons.Commit() && ok;
  data::UNLOCKR(reasons);
  reasons.GoTop();
  lines.NotifyFileChanged();
  if (!ok) {
    shell::ERROR("Errore nella cancellazione della causale !");
    return ReasonOutcome::kFailed;
  }
  return ReasonOutcome::kDone;
}

void ReasonsSettingsCheck() {
  shell::Globals& g = shell::Glob();
  if (!g.parameterTest) return;
  const std::vector<std::string> findings = TESTPCON(g.accounts);
  if (findings.empty()) return;
  std::string text = std::string(kSettingsCheckHeading) + "\r";
  for (const std::string& line : findings) text += line + "\r";
  text +=
      "\rSe i parametri sono già stati verificati e NON ritieni necessario\rquesto controllo fino alla prossima "
      "modifica delle 'Preferenze',\rpremi il bottone 'NO'";
  // Yes means keep checking, so nothing changes; only No goes on to the switch-off.
  if (shell::CONFERMA(text)) return;
  if (g.rightsLetter != "Z") {
    shell::WARNING(
        "Per impedire il test dei parametri di configurazione,\rè necessario possedere i diritti di 'amministratore' !");
    return;
  }
  // The flag stops the check in this session, the stored key in later ones.
  g.parameterTest = false;
  // The key the start-up reads the flag from.
  ini::IniFile(g.SharedIni()).WriteString("MagG", "TesP", "N");
  shell::LOGG("e", "Inibito test parametri", g.dataFolder);
}

}  // namespace accounts
