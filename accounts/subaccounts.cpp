#include "accounts/subaccounts.h"

#include <algorithm>
#include <optional>
#include <set>

#include "accounts/pdc.h"
#include "accounts/pdc_write.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"

namespace accounts {
namespace {

struct Found {
  std::string codice;
  std::string desStrino;
};

// The subject's balance-sheet account under the configured master (any of
// its sub-masters) or sub-master, by its whole name.
std::optional<Found> FindSubject(PDC& pdc, bool subMaster, const std::string& mastro, const std::string& strino,
                                 std::string_view name) {
  if (!pdc.IsOpen()) return std::nullopt;
  const std::string des = rt::PadR(name, kDesWidth);
  if (subMaster) {
    if (!pdc.SetOrder("DESCRI")) return std::nullopt;
    pdc.ClearScope();
    if (!pdc.Seek("P" + rt::PadR(mastro, kDesWidth) + rt::PadR(strino, kDesWidth) + des)) return std::nullopt;
    return Found{pdc.CODICE(), pdc.DES_STRINO()};
  }
  if (!pdc.SetOrder("SUBCON")) return std::nullopt;
  pdc.OrderScope(db::DbServer::kTop, des);
  pdc.OrderScope(db::DbServer::kBottom, des);
  std::optional<Found> found;
  for (pdc.GoTop(); !pdc.Eof(); pdc.Skip(1)) {
    if (pdc.PE() == "P" && pdc.DES_MASTRO() == rt::PadR(mastro, kDesWidth)) {
      found = Found{pdc.CODICE(), pdc.DES_STRINO()};
      break;
    }
  }
  pdc.ClearScope();
  return found;
}

// The highest account number under a sub-master code, 0 when none.
long HighestNumber(PDC& pdc, const std::string& subMasterCode) {
  if (!pdc.IsOpen() || !pdc.SetOrder("COD")) return 0;
  pdc.ClearScope();
  if (!pdc.Seek(subMasterCode + ".", false, true)) return 0;
  return static_cast<long>(rt::Val(rt::SubStr(pdc.CODICE(), 7, 5)));
}

std::string SubjectWord(std::string_view kind) { return kind == "C" ? "Cliente" : "Fornitore"; }

}  // namespace

std::vector<std::string> ADDPDC(std::string_view kind, std::string_view name, const SubAccountEnv& env) {
  const shell::Globals& g = shell::Glob();
  const std::string configured = rt::RTrim(kind == "C" ? g.accounts.mastroC : g.accounts.mastroF);
  if (rt::AllTrim(configured).empty()) {
    // A firm that has not set up its accounts yet saves its subjects without
    // one: told once per data folder and kind in a run, never at every save,
    // and no new-account dialog on a chart with nowhere to put the account.
    // The subject gets its account at its first save once the master is set.
    static std::set<std::string> told;
    if (told.insert(g.dataFolder + "|" + std::string(kind == "C" ? "C" : "F")).second) {
      const std::string ledger = kind == "C" ? "Clienti" : "Fornitori";
      shell::WARNING("Il mastro " + ledger +
                     " non è stato ancora definito nelle 'Preferenze'.\rAlcuni automatismi contabili non "
                     "funzioneranno correttamente !\rSi imposta in Servizi > Preferenze > Contabilità, \"Mastro " +
                     ledger + "\".");
    }
    return {};
  }
  const bool subMaster = configured.size() > 3;
  std::string mastro, strino, message;
  std::vector<std::string> result;

  PDC pdc({}, true, false);
  if (!rt::AllTrim(configured).empty() && pdc.SeekCode(configured, false)) {
    mastro = pdc.DES_MASTRO();
    if (subMaster) strino = pdc.DES_STRINO();
  }
  if (const std::optional<Found> found = FindSubject(pdc, subMaster, mastro, strino, name)) {
    return {found->codice, found->desStrino};
  }

  // An earlier year whose next year exists: one code in both charts. Only a
  // sub-master tells where to number from.
  const int working = static_cast<int>(rt::Val(g.workingYear));
  const std::string nextYear = std::to_string(working + 1);
  const bool twoYears = subMaster && working < env.todayYear &&
                        std::find(g.yearList.begin(), g.yearList.end(), nextYear) != g.yearList.end();
  std::string folder;  // the dialog's chart: the working year's unless two years
  std::string proposed;
  bool openDialog = true;
  std::optional<PDC> next;
  if (twoYears) {
    folder = g.dataFolder + nextYear + "/";
    const long n1 = HighestNumber(pdc, configured);
    const std::string prefix = configured + ".";
    next.emplace(folder, true, false);
    if (const std::optional<Found> there = FindSubject(*next, subMaster, mastro, strino, name)) {
      const long number = static_cast<long>(rt::Val(rt::SubStr(there->codice, 7, 5)));
      openDialog = false;
      if (number <= n1) {
        message = "Attenzione il " + SubjectWord(kind) + " non può essere inserito nel 'Piano dei Conti' !!!";
      } else {
        // The subject already has its account next year, under a number
        // still free here: this year takes the same code.
        next->SeekCode(there->codice, true);
        const NewAccount same{"P", there->codice, next->DES_MASTRO(), next->DES_STRINO(), std::string(name)};
        const AddResult added = AppendAccount(pdc, same);
        if (added == AddResult::kAdded) {
          result = {same.codice, same.desStrino};
        } else {
          message = AddFailureMessage(added, same.codice);
        }
      }
    } else {
      const long n = std::max(n1, HighestNumber(*next, configured));
      if (const std::optional<std::string> code = NextCode(std::to_string(n), 5)) {
        proposed = prefix + *code;
      } else {
        openDialog = false;
        message = "Non ci sono più numeri liberi nel sottoconto " + configured + " !";
      }
    }
  }

  if (openDialog && env.dialog) {
    const PdcNewResult r = env.dialog({"P" + configured, "P", mastro, strino, std::string(name), proposed}, folder);
    if (!rt::AllTrim(r.codice).empty() && !rt::AllTrim(r.desStrino).empty()) {
      const NewAccount account{"P", r.codice, r.desMastro, r.desStrino, std::string(name)};
      const AddResult added = AppendAccount(pdc, account);
      if (added != AddResult::kAdded) {
        message = AddFailureMessage(added, account.codice);
      } else {
        result = {pdc.CODICE(), pdc.DES_STRINO()};
        if (next) {
          const AddResult there = AppendAccount(*next, account);
          if (there != AddResult::kAdded) {
            message = AddFailureMessage(there, account.codice) + "\r(anno " + nextYear + ")";
          }
        }
      }
    }
  }

  if (!message.empty()) {
    shell::ERROR(message);
  } else if (result.empty()) {
    shell::WARNING(
        "Il. soggetto non è stato inserito nel sottoconto di competenza,\rquindi non potrà essere inserito in "
        "movimenti contabili !");
  }
  return result;
}

void TESTANAPDC(registry::ANAGRAFI& table, const SubAccountEnv& env) {
  const std::string name = rt::AllTrim(table.NOME());
  if (table.T1() == "X" && rt::AllTrim(table.PDCCLI()).empty()) {
    const std::vector<std::string> r = ADDPDC("C", name, env);
    table.PDCCLI(r.empty() ? "" : r[0]);
    table.PDCDCLI(r.empty() ? "" : r[1]);
  }
  if ((table.T2() == "X" || table.T5() == "X") && rt::AllTrim(table.PDCFOR()).empty()) {
    const std::vector<std::string> r = ADDPDC("F", name, env);
    table.PDCFOR(r.empty() ? "" : r[0]);
    table.PDCDFOR(r.empty() ? "" : r[1]);
  }
  table.Commit();
}

}  // namespace accounts
