/*
 * Keeps a flag in the shared ini file that marks one exclusive operation at a time over the
 * archives. The flag is the operation's code digit followed by the operator's name, and an owner
 * identity can be noted beside it. TOTLO checks, takes or releases the flag by code, while a
 * record in memory tells whether the flag in the file is this process's own and how many takes are
 * nested in it. Successful takes must be matched by as many releases, since only the outermost
 * release empties the flag. Two further ways clear it without a matching release: by force, or
 * when the noted owner is no longer alive.
 */
#include "base/totlo.h"

#include <utility>

#include "base/globals.h"
#include "base/msgbox.h"
#include "platform/ini/ini_document.h"
#include "platform/ini/ini_file.h"
#include "platform/rt/text.h"

namespace shell {

namespace totlo_detail {

constexpr std::string_view kSection = "Srv";
constexpr std::string_view kKey = "TotLo";
constexpr std::string_view kOwnerKey = "TotLoOwner";

struct HolderCheck {
  std::function<std::string()> identity;
  std::function<bool(const std::string&)> alive;
};

HolderCheck& TheHolderCheck() {
  static HolderCheck check;
  return check;
}

// Notes the holder beside the flag; a file that never noted one is left
// without the key.
bool WriteOwner(ini::IniDocument& doc, const std::string& owner) {
  // Without an identity and without an earlier note there is nothing to write, and this counts as
  // success so that the caller's && chain goes on.
  if (owner.empty() && doc.GetString(kSection, kOwnerKey).empty()) return true;
  return doc.WriteString(kSection, kOwnerKey, owner);
}

// What this process holds: the stored value it wrote and how many takes
// nest in it (0: nothing held).
struct Hold {
  std::string value;
  int depth = 0;
};

Hold& TheHold() {
  static Hold hold;
  return hold;
}

std::string_view Activity(char code) {
  switch (code) {
    case '2': return " ha avviato la manutenzione";
    case '3': return " sta generando un nuovo anno di esercizio";
    case '4': return " sta effettuando la copia di sicurezza dei dati";
    case '5': return " sta effettuando l'acquisizione dati";
    case '6': return " sta ricalcolando le ore di presenza";
    default: return " sta eseguendo un'operazione esclusiva";
  }
}

bool HeldHere(const std::string& flag) {
  const Hold& h = TheHold();
  // The depth is needed as well as the value: with nothing held, value is empty and would equal an
  // empty flag.
  return h.depth > 0 && flag == h.value;
}

void Refuse(const std::string& flag) { WARNING(TotloWarningText(flag)); }

void ReportWriteFailure(const ini::IniFile& file) {
  ERROR("Impossibile aggiornare il file " + file.Path() + "\r" + file.Error());
}

// Decides inside the update, on the document just read, and leaves the outcome in locals; messages
// and the hold are dealt with after the update has ended.
bool Take(char code) {
  ini::IniFile file(Glob().SharedIni());
  const std::string mine = std::string(1, code) + rt::AllTrim(Glob().operatorName);
  std::string seen;
  // Starts as Refused so that an update failing before the callback runs cannot pass for a take.
  enum class Outcome { Wrote, Nested, Refused } outcome = Outcome::Refused;
  const bool ok = file.Update([&](ini::IniDocument& doc) {
    seen = doc.GetString(kSection, kKey);
    if (seen.empty()) {
      outcome = Outcome::Wrote;
      const HolderCheck& check = TheHolderCheck();
      return doc.WriteString(kSection, kKey, mine) && WriteOwner(doc, check.identity ? check.identity() : "");
    }
    // Only an operation started with code 3 lets this process take again inside it. With flag
    // "3UFFICIO" held here, a take with code 4 raises the depth to 2 and leaves the file's flag as
    // it is.
    outcome = HeldHere(seen) && seen[0] == '3' ? Outcome::Nested : Outcome::Refused;
    return false;
  });
  Hold& h = TheHold();
  if (outcome == Outcome::Wrote) {
    if (!ok) {
      ReportWriteFailure(file);
      return false;
    }
    // The hold is recorded only after the write has succeeded, so memory does not claim a flag the
    // file lacks.
    h = Hold{mine, 1};
    return true;
  }
  if (outcome == Outcome::Nested) {
    ++h.depth;
    return true;
  }
  // A file error is reported before any refusal, because seen may then be empty and name no
  // holder.
  if (!file.Error().empty()) {
    ReportWriteFailure(file);
    return false;
  }
  Refuse(seen);
  return false;
}

bool Release() {
  Hold& h = TheHold();
  // An inner release only lowers the depth; the flag stays for the outer operation.
  if (h.depth > 1) {
    --h.depth;
    return true;
  }
  ini::IniFile file(Glob().SharedIni());
  std::string seen;
  bool mine = false;
  const bool ok = file.Update([&](ini::IniDocument& doc) {
    seen = doc.GetString(kSection, kKey);
    mine = HeldHere(seen);
    return mine && doc.WriteString(kSection, kKey, "") && WriteOwner(doc, "");
  });
  if (mine) {
    if (!ok) {
      ReportWriteFailure(file);
      // Returns with the hold intact, so the release can be tried again.
      return false;
    }
    h = Hold{};
    return true;
  }
  h = Hold{};  // whatever this process held is gone (released by force)
  if (!file.Error().empty()) {
    ReportWriteFailure(file);
    return false;
  }
  // An already empty flag counts as released; another holder's flag is left alone and reported.
  if (seen.empty()) return true;
  Refuse(seen);
  return false;
}

}  // namespace totlo_detail

std::string TotloValue() { return ini::IniFile(Glob().SharedIni()).GetString("Srv", "TotLo"); }

std::string TotloWarningText(std::string_view flag) {
  const char code = flag.empty() ? ' ' : flag[0];
  // The first character is the code and the rest the name: "4ufficio" is shown as UFFICIO with the
  // backup text.
  const std::string holder = rt::Upper(rt::AllTrim(flag.empty() ? flag : flag.substr(1)));
  return "L' operatore " + holder + std::string(totlo_detail::Activity(code)) + ".\r" +
         "Tale operazione richiede l' utilizzo esclusivo degli archivi.\r" + "Riprendere il lavoro più tardi.";
}

// Code 1 only asks whether work may go on, 0 releases, 2 to 6 take; other codes give false without
// a message.
bool TOTLO(std::string_view code) {
  using namespace totlo_detail;
  if (code.size() != 1) return false;
  const char c = code[0];
  if (c == '1') {
    const std::string flag = TotloValue();
    // The empty test comes first, which makes flag[0] valid.
    if (flag.empty() || (HeldHere(flag) && flag[0] == '3')) return true;
    Refuse(flag);
    return false;
  }
  if (c == '0') return Release();
  if (c >= '2' && c <= '6') return Take(c);
  return false;
}

bool ReleaseTotloForced() {
  // The hold is dropped before the file is touched, so it is gone even if the write fails.
  totlo_detail::TheHold() = {};
  ini::IniFile file(Glob().SharedIni());
  return file.Update([](ini::IniDocument& doc) {
    return doc.WriteString(totlo_detail::kSection, totlo_detail::kKey, "") && totlo_detail::WriteOwner(doc, "");
  });
}

void SetTotloHolderCheck(std::function<std::string()> identity, std::function<bool(const std::string&)> alive) {
  totlo_detail::TheHolderCheck() = {std::move(identity), std::move(alive)};
}

bool ClearTotloOfGoneHolder() {
  using namespace totlo_detail;
  const HolderCheck& check = TheHolderCheck();
  // Calling an empty std::function throws, so without a check nothing is cleared.
  if (!check.alive) return false;
  ini::IniFile file(Glob().SharedIni());
  bool cleared = false;
  const bool ok = file.Update([&](ini::IniDocument& doc) {
    const std::string flag = doc.GetString(kSection, kKey);
    const std::string owner = rt::AllTrim(doc.GetString(kSection, kOwnerKey));
    // A flag without a noted owner stays, since nothing can show that its holder is gone; this
    // process's own flag stays too.
    if (flag.empty() || owner.empty() || HeldHere(flag) || check.alive(owner)) return false;
    cleared = doc.WriteString(kSection, kKey, "") && WriteOwner(doc, "");
    return cleared;
  });
  return ok && cleared;
}

// Answers from memory without reading the file, so a flag cleared elsewhere still counts as held
// until this process releases.
bool TotloHeldHere() { return totlo_detail::TheHold().depth > 0; }

// Forgets the hold but leaves the flag in the file, which from then on counts as another's.
void ResetTotloState() { totlo_detail::TheHold() = {}; }

}  // namespace shell
