/*
 * Sums the accounts of a chart from their journal lines, saves the opening or closing entry when
 * the mode asks for one, and prints the balance as a PDF. BILANCI drives the run: it settles dates
 * and folder through the dialogs, then hands one S_BIL work table from step to step. FillBalance
 * builds its rows, CarryResult and WriteEntry turn them into an entry, and GroupSubjects folds
 * them for the print. Each of these but WriteEntry changes the table in place, so their order
 * matters. A refused entry skips the saving, not the print.
 */
#include "registers/core/balance_compile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "accounts/desutile.h"
#include "accounts/pdc.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "journal/core/entry_save.h"
#include "journal/core/journal_list_logic.h"
#include "journal/core/proposals.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registers/core/prbil.h"

namespace registers {

using journal::HeaderNum;
using journal::HeaderText;

namespace {

// These texts are stored in DCAUSAL and are also how FindEarlier recognises an entry, so changing
// one would hide the entries already saved under it. kOldClosing is searched for but not written.
constexpr const char* kOpening = "Bilancio di Apertura";
constexpr const char* kClosing = "Chiusura di esercizio";
constexpr const char* kOldClosing = "Bilancio di Chiusura";

// Narrows the active order to one account: top and bottom hold the same key, so a walk from here
// to Eof meets that account's lines. The caller must first select an order whose key starts with
// the account code.
void ScopeAccount(db::DbServer& lines, const std::string& code) {
  const db::Value key(rt::RTrim(code));
  lines.OrderScope(db::DbServer::kTop, key);
  lines.OrderScope(db::DbServer::kBottom, key);
  lines.GoTop();
}

// An account code in the chart's own form (" 3. 1.    1"): a setting may
// have lost its leading blank, and a stored line must carry the chart's.
std::string ChartCode(std::string_view code) {
  const std::string trimmed = rt::AllTrim(code);
  return trimmed.empty() ? std::string() : accounts::CCONTO(trimmed);
}

// Both codes pass through ChartCode, so "3. 1.    1" in a setting matches " 3. 1.    1" in the
// chart. An empty setting matches no account, which is what lets callers pass a blank one for
// "none".
bool Same(std::string_view code, std::string_view setting) {
  return !rt::AllTrim(setting).empty() && ChartCode(code) == ChartCode(setting);
}

// Whether the balance holds the account of a setting (a kept result account
// is there even with no balance).
bool Holds(accounts::S_BIL& bil, std::string_view setting) {
  // The walk moves the table's current record, so a caller cannot count on its position
  // afterwards.
  for (bil.GoTop(); !bil.Eof(); bil.Skip()) {
    if (Same(bil.CODICE(), setting)) return true;
  }
  return false;
}

// Deletes the current record of the exclusive work table.
void Drop(accounts::S_BIL& bil) { bil.Delete(); }

}  // namespace

// Works in three passes: it copies the chart's accounts into bil, sums the lines of each one by
// record number, then deletes the rows left without a balance. Expects bil to be empty, since
// records 1 to LastRec are taken to be the chart's accounts. False means that a table could not be
// used or that some write failed; the rows may then be incomplete.
bool FillBalance(accounts::S_BIL& bil, char mode, const rt::Date& from, const rt::Date& to, const std::string& folder,
                 const std::string& keepCode, data::PROGWIN* progress) {
  auto chart = data::OpenTable("PDC", folder, true, true);
  auto lines = data::OpenTable("PNOTAD", folder, true, true);
  if (!chart || !chart->IsOpen() || !lines || !lines->IsOpen()) return false;
  bool ok = chart->SetOrder("COD");
  for (chart->GoTop(); !chart->Eof(); chart->Skip()) {
    const std::string pe = HeaderText(*chart, "PE");
    if ((mode == 'A' && pe == "E") || (mode == 'E' && pe == "P")) continue;
    // The call stands to the left of && so that it runs even after an earlier failure. With ok
    // first, one failure would skip the later appends, and the field writes below would land on a
    // wrong record.
    ok = bil.Append() && ok;
    bil.PE(pe);
    bil.CODICE(HeaderText(*chart, "CODICE"));
    bil.DES_MASTRO(HeaderText(*chart, "DES_MASTRO"));
    bil.DES_STRINO(HeaderText(*chart, "DES_STRINO"));
    bil.DES_SUBCON(HeaderText(*chart, "DES_SUBCON"));
    ok = bil.Commit() && ok;
  }
  chart.reset();
  ok = lines->SetOrder("CONTODATA") && ok;
  // Taken before any cost centre rows are appended, so the loops below visit the chart's accounts
  // and not the rows they add themselves.
  const uint32_t accounts = bil.LastRec();
  if (progress) data::PROGSET(*progress, 1, static_cast<int>(accounts));
  auto step = [&] {
    if (!progress) return;
    progress->ProcessEvents();
    data::PROGMOV(*progress, 1);
  };
  if (mode != 'E') {
    for (uint32_t r = 1; r <= accounts; ++r) {
      step();
      bil.GoTo(r);
      double balance = 0;
      for (ScopeAccount(*lines, bil.CODICE()); !lines->Eof(); lines->Skip()) {
        const rt::Date d = DateField(*lines, "DATAPROT");
        // Both dates belong to the period. Type "b" marks the lines WriteEntry makes for a
        // closing; counting them would bring the closed income accounts back to zero.
        if (d < from || d > to || HeaderText(*lines, "TIPOC") == "b") continue;
        balance += HeaderNum(*lines, "DARE") - HeaderNum(*lines, "AVERE");
      }
      ok = bil.PutBalance(balance) && bil.Commit() && ok;
    }
  } else {
    auto headers = data::OpenTable("MOVIDOC", folder, true, true);
    if (!headers || !headers->IsOpen() || !headers->SetOrder("PROTOCOLLO")) return false;
    // Running debit and credit of one account under one cost centre; the list starts afresh for
    // every account.
    struct Centre {
      std::string text;
      double dare = 0, avere = 0;
    };
    for (uint32_t r = 1; r <= accounts; ++r) {
      step();
      bil.GoTo(r);
      const std::string code = bil.CODICE(), mastro = bil.DES_MASTRO(), strino = bil.DES_STRINO(),
                        subcon = bil.DES_SUBCON();
      double balance = 0;
      std::vector<Centre> centres;
      for (ScopeAccount(*lines, code); !lines->Eof(); lines->Skip()) {
        // The cost centre and the reason type stand in the entry's header, so a line whose header
        // is not found cannot be placed and is left out.
        if (!headers->Seek(db::Value(HeaderText(*lines, "NUMPROT"))) || headers->Eof()) continue;
        const double dare = HeaderNum(*lines, "DARE"), avere = HeaderNum(*lines, "AVERE");
        const std::string centre = HeaderText(*headers, "CECOS");
        // A line with a centre counts whatever its TIPOCAU; without one it counts just for type
        // "A". So 30 and 1 under "Reparto B" make a row of 31, a blank centre with "A" adds to the
        // account's own row, and a blank centre with "G" is dropped.
        if (!rt::AllTrim(centre).empty()) {
          auto it = std::find_if(centres.begin(), centres.end(), [&](const Centre& c) { return c.text == centre; });
          if (it == centres.end()) {
            centres.push_back({centre, dare, avere});
          } else {
            it->dare += dare;
            it->avere += avere;
          }
        } else if (rt::AllTrim(HeaderText(*headers, "TIPOCAU")) == "A") {
          balance += dare - avere;
        }
      }
      bil.GoTo(r);
      ok = bil.PutBalance(balance) && bil.Commit() && ok;
      // Appending moves the current record, hence the account's texts copied beforehand and the
      // GoTo at the start of each turn.
      for (const Centre& c : centres) {
        ok = bil.Append() && ok;
        bil.PE("E");
        bil.CODICE(code);
        bil.DES_MASTRO(mastro);
        bil.DES_STRINO(strino);
        bil.DES_SUBCON(subcon);
        bil.CECOS(c.text);
        ok = bil.PutBalance(c.dare - c.avere) && bil.Commit() && ok;
      }
    }
  }
  lines.reset();
  // A blank AP is the sign of a zero balance. The deletion waits until the sums are done because
  // they address rows by record number, and Pack then removes the deleted rows for good.
  for (bil.GoTop(); !bil.Eof(); bil.Skip()) {
    if (rt::AllTrim(bil.AP()).empty() && !Same(bil.CODICE(), keepCode)) Drop(bil);
  }
  return bil.Pack() && ok;
}

// Walks the rows once, adding up the net of each customer or supplier sub-master and deleting the
// single accounts, then appends one row per group. In mode "C" it also drops the result account,
// which the fill had kept whatever its balance. The single accounts are gone afterwards, so
// whatever needs them must run first.
bool GroupSubjects(accounts::S_BIL& bil, char mode) {
  const shell::AccountSettings& acc = shell::Glob().accounts;
  const std::string c = rt::AllTrim(acc.mastroC), f = rt::AllTrim(acc.mastroF);
  // An empty prefix matches nothing; otherwise a blank master setting would sweep the whole chart
  // into the groups.
  auto begins = [](const std::string& code, const std::string& prefix) {
    return !prefix.empty() && code.compare(0, prefix.size(), prefix) == 0;
  };
  struct Group {
    std::string code, mastro, strino;
    double net = 0;
  };
  std::vector<Group> groups;
  bool ok = true;
  for (bil.GoTop(); !bil.Eof(); bil.Skip()) {
    const std::string code = bil.CODICE();
    if (begins(code, c) || begins(code, f)) {
      // The first six characters name the sub-master: "03.01.00001" and "03.01.00002" both fall
      // under "03.01.".
      const std::string key = code.substr(0, 6);
      auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.code == key; });
      if (it == groups.end()) {
        groups.push_back({key, rt::RTrim(bil.DES_MASTRO()), rt::RTrim(bil.DES_STRINO()), 0});
        it = groups.end() - 1;
      }
      it->net += bil.DARE() - bil.AVERE();
      Drop(bil);
    } else if (mode == 'C' && Same(code, acc.utilC)) {
      Drop(bil);
    }
  }
  // Rows are added after the walk, not during it: a group's code begins with the same master and
  // would be taken for another account to fold.
  for (const Group& g : groups) {
    // Accounts that cancel out to the cent make no row.
    if (rt::Round(g.net, 2) == 0) continue;
    // The sign of the net picks the side: 100.1 and 0.2 in debit give "CREDITI " with 100.3 in
    // DARE, while a net of -40 gives "DEBITI " with 40 in AVERE.
    const std::string prefix = g.net > 0 ? "CREDITI " : "DEBITI ";
    ok = bil.Append() && ok;
    bil.PE("P");
    bil.CODICE(g.code);
    bil.DES_MASTRO(rt::Left(prefix + g.mastro, 30));
    bil.DES_STRINO(rt::Left(prefix + g.strino, 30));
    bil.AP(g.net > 0 ? "A" : "P");
    if (g.net > 0) {
      bil.DARE(g.net);
    } else {
      bil.AVERE(-g.net);
    }
    ok = bil.Commit() && ok;
  }
  return bil.Pack() && ok;
}

namespace {

// The earlier opening or closing entry of the year: its header record.
uint32_t FindEarlier(const std::string& yearFolder, char mode) {
  auto headers = data::OpenTable("MOVIDOC", yearFolder, true, true);
  if (!headers || !headers->IsOpen()) return 0;
  // Order 0 walks the records as they are stored, so the first match is the one with the lowest
  // record number. A return of 0 means no earlier entry, or a table that could not be opened.
  headers->SetOrder(0);
  uint32_t found = 0, old = 0;
  for (headers->GoTop(); !headers->Eof(); headers->Skip()) {
    const std::string d = rt::RTrim(HeaderText(*headers, "DCAUSAL"));
    if (mode == 'A' && d == kOpening) return headers->RecNo();
    // The walk goes on to the end because the current text wins over the old one wherever they
    // stand: an old closing at record 3 and a current one at record 7 give 7.
    if (mode == 'C' && d == kClosing && found == 0) found = headers->RecNo();
    if (mode == 'C' && d == kOldClosing && old == 0) old = headers->RecNo();
  }
  return found != 0 ? found : old;
}

struct Sums {
  double balanceSheet = 0;  // debit minus credit of the balance-sheet accounts
  double income = 0;        // credit minus debit of the others
};

// With a balanced journal the two sums are equal, since what one side has in debit the other has
// in credit. Bank 600 in debit, costs 400 in debit and revenues 1000 in credit give 600 for both.
Sums SumBalance(accounts::S_BIL& bil) {
  Sums s;
  for (bil.GoTop(); !bil.Eof(); bil.Skip()) {
    if (bil.PE() == "P") {
      s.balanceSheet += bil.DARE() - bil.AVERE();
    } else {
      s.income += bil.AVERE() - bil.DARE();
    }
  }
  return s;
}

// The opening balance's result: the previous year's result carried to the
// balance-sheet result account. False when there is a result to carry and
// no account to carry it to.
bool CarryResult(accounts::S_BIL& bil, double sum, const accounts::ResultTexts& words) {
  const std::string& utilP = shell::Glob().accounts.utilP;
  for (bil.GoTop(); !bil.Eof(); bil.Skip()) {
    if (!Same(bil.CODICE(), utilP)) continue;
    // The sum already contains this account's own balance, so it is taken out before the row is
    // overwritten. With bank 250 in debit and 100 in credit here, sum arrives as 150, becomes 250,
    // and the row ends at 250 in credit, which levels the entry.
    if (!rt::AllTrim(bil.AP()).empty()) sum += bil.AVERE() - bil.DARE();
    if (std::fabs(sum) < 0.001) {
      Drop(bil);
      return bil.Pack();
    }
    if (sum > 0) {
      bil.AVERE(sum);
      bil.DARE(0);
      bil.AP("P");
    } else {
      bil.DARE(-sum);
      bil.AVERE(0);
      bil.AP("A");
      bil.DES_SUBCON(words[1][1] + words[1][2]);
    }
    return bil.Commit();
  }
  // Reached when the account is not in the table; that is acceptable just when there is nothing to
  // carry.
  return std::fabs(sum) < 0.001;
}

// Holds the earlier entry's header and lines for the rewrite.
struct Held {
  std::unique_ptr<data::DataTable> header;
  std::unique_ptr<data::DataTable> lines;
  std::string numprot;
};

// Locks the header first and then the lines, and lets the header go again if the lines cannot be
// had, so a failure leaves no lock behind. The tables travel inside Held because the locks belong
// to these open tables.
std::optional<Held> HoldEarlier(const std::string& folder, uint32_t record) {
  Held h;
  h.header = data::OpenTable("MOVIDOC", folder);
  h.lines = data::OpenTable("PNOTAD", folder);
  if (!h.header || !h.header->IsOpen() || !h.lines || !h.lines->IsOpen()) return std::nullopt;
  if (!h.header->GoTo(record) || h.header->Eof() || !data::LOCKR(*h.header, 10)) return std::nullopt;
  h.numprot = HeaderText(*h.header, "NUMPROT");
  // With a blank protocol no lines are scoped or locked, so a later delete cannot touch lines that
  // merely share a blank number.
  if (!rt::AllTrim(h.numprot).empty()) {
    h.lines->SetOrder("NPROT");
    const db::Value key(h.numprot);
    h.lines->OrderScope(db::DbServer::kTop, key);
    h.lines->OrderScope(db::DbServer::kBottom, key);
    if (!data::LOCKMR(*h.lines, 10)) {
      data::UNLOCKR(*h.header);
      return std::nullopt;
    }
  }
  return h;
}

// Writes the opening ("A") or closing ("C") entry from the balance.
bool WriteEntry(accounts::S_BIL& bil, char mode, uint32_t earlier, const rt::Date& date, double income,
                const accounts::ResultTexts& words, const std::string& yearFolder, int year) {
  const std::string& utilC = shell::Glob().accounts.utilC;
  std::optional<Held> held;
  if (earlier != 0) {
    held = HoldEarlier(yearFolder, earlier);
    if (!held) {
      shell::WARNING(
          "Non è possibile riscrivere il bilancio perchè il vecchio\rbilancio è utilizzato da un altro operatore !");
      return false;
    }
  }
  journal::EntryLines lines;
  // "B" lines count in later balances, "b" lines are skipped by FillBalance's dated modes. That is
  // why a closing can be run again on the same year.
  lines.SetReasonType(mode == 'A' ? "B" : "b");
  journal::EntryState state;
  if (mode == 'A' && held) {
    // The opening entry is rewritten in place: same protocol and order number.
    state.openingKind = 2;
    state.headerRecno = earlier;
    state.numprot = held->numprot;
    if (!rt::AllTrim(held->numprot).empty()) journal::LoadStoredLines(lines, yearFolder, held->numprot);
    lines.RemoveAll();
  }
  for (bil.GoTop(); !bil.Eof(); bil.Skip()) {
    const std::string code = rt::RTrim(bil.CODICE());
    const std::string des = rt::Left(bil.DES_SUBCON(), 30);
    if (mode == 'A') {
      journal::Line l;
      l.conto = code;
      l.descon = des;
      l.da = bil.DARE() > 0 ? "D" : "A";
      l.dare = bil.DARE();
      l.avere = bil.AVERE();
      l.tipoc = "B";
      lines.Append(l);
      continue;
    }
    // The result account is the counterpart of all the others, so it must not be closed against
    // itself.
    if (bil.PE() != "E" || Same(code, utilC)) continue;
    journal::Line account;
    account.conto = code;
    account.descon = des;
    // Each account gets a line on the side opposite its balance and the result account gets the
    // mirror, so every pair balances by itself. Costs of 400 in debit give 400 in AVERE on their
    // account and 400 in DARE on the result.
    account.da = bil.DARE() > 0 ? "A" : "D";
    account.dare = bil.AVERE();
    account.avere = bil.DARE();
    account.tipoc = "b";
    lines.Append(account);
    journal::Line result;
    result.conto = ChartCode(utilC);
    // Profit or loss is decided once from the whole year's income, not per line; exactly zero
    // takes the profit wording.
    result.descon = rt::Left((income >= 0 ? words[0][0] : words[0][1]) + words[0][2], 30);
    result.da = bil.DARE() > 0 ? "D" : "A";
    result.dare = bil.DARE();
    result.avere = bil.AVERE();
    result.tipoc = "b";
    result.cdes = rt::Left("saldo [" + code + "] " + rt::RTrim(bil.DES_SUBCON()), 45);
    lines.Append(result);
  }
  auto header = data::OpenTable("MOVIDOC", yearFolder);
  if (!header || !header->IsOpen()) return false;
  journal::EntryHeaderInput in;
  in.reason = mode == 'A' ? kOpening : kClosing;
  in.dataProt = date;
  in.journalMark = false;
  // A closing keeps its locks here: it is saved as a new entry, and the earlier one must stay
  // untouched by others until it is deleted below.
  if (held && mode == 'A') {
    // The entry is rewritten in place: SaveEntry takes the same locks itself.
    data::UNLOCKR(*held->lines);
    data::UNLOCKR(*held->header);
  }
  const journal::SaveResult saved = journal::SaveEntry(*header, yearFolder, year, lines, in, state, {});
  if (!saved.saved) {
    if (held) {
      data::UNLOCKR(*held->lines);
      data::UNLOCKR(*held->header);
    }
    return false;
  }
  // The records to delete are those HoldEarlier locked. Their numbers are copied first, so the
  // loop does not lean on the table's own lock list while deleting.
  if (held && mode == 'C') {
    // The earlier closing goes once the new one stands.
    for (const uint32_t r : std::vector<uint32_t>(held->lines->Locks().begin(), held->lines->Locks().end())) {
      if (held->lines->GoTo(r) && !held->lines->Eof()) held->lines->Delete();
    }
    held->lines->Commit();
    held->header->Delete();
    held->header->Commit();
    data::UNLOCKR(*held->lines);
    data::UNLOCKR(*held->header);
  }
  return true;
}

}  // namespace

// The steps run in a fixed order: dialogs, fill, checks, entry, grouping, print. The early returns
// leave the outcome at kCancelled, after a closed dialog as well as after a failed fill; the
// manual opening alone returns kManual. entryWritten is independent of the outcome, since the
// entry is saved before anything is printed.
BalanceResult BILANCI(char mode, const BalanceDialogs& dialogs, const RunEnv& env) {
  BalanceResult result;
  const shell::Globals& g = shell::Glob();
  // The leading "0" makes an empty working year give 0 instead of an exception, and leaves "2024"
  // as 2024.
  const int year = std::stoi("0" + g.workingYear);
  rt::Date from, to, entryDate;
  std::string centre;
  std::string folder = g.yearFolder;
  uint32_t earlier = 0;
  if (mode == 'P') {
    const auto period = dialogs.period ? dialogs.period() : std::nullopt;
    if (!period) return result;
    std::tie(from, to) = *period;
  } else if (mode == 'E') {
    const auto chosen = dialogs.costCentre ? dialogs.costCentre() : std::nullopt;
    if (!chosen) return result;
    centre = *chosen;
  } else {
    std::string question;
    const std::string previous = std::to_string(year - 1);
    bool missing = false;
    if (mode == 'A') {
      from = rt::Date::FromYmd(year - 1, 1, 1);
      to = rt::Date::FromYmd(year - 1, 12, 31);
      missing = std::find(g.yearList.begin(), g.yearList.end(), previous) == g.yearList.end();
      if (missing) {
        question = "Non esiste un anno di esercizio precedente,\rvuoi inserire manualmente il 'Bilancio di Apertura' ?";
        entryDate = rt::Date::FromYmd(year, 1, 1);
      }
      earlier = FindEarlier(g.yearFolder, 'A');
      if (earlier != 0) {
        entryDate = rt::Date::FromYmd(year, 1, 1);
        question = "Il 'Bilancio di Apertura' è già stato compilato,\r" +
                   std::string(missing ? "e non esiste un anno di esercizio precedente,\rvuoi sovrascriverlo manualmente ?"
                                       : "vuoi sovrascriverlo ?");
      }
      // Redirects just the reading of chart and lines. The earlier entry is looked up, and the new
      // one saved, in g.yearFolder.
      folder = shell::PreviousYearFolderOf(g.dataFolder, g.workingYear);
    } else {
      earlier = FindEarlier(g.yearFolder, 'C');
      if (earlier != 0) {
        question = "La 'Chiusura di esercizio' è già stata effettuata,\rvuoi sovrascriverla ?";
        entryDate = rt::Date::FromYmd(year, 12, 31);
      }
      from = rt::Date::FromYmd(year, 1, 1);
      to = rt::Date::FromYmd(year, 12, 31);
    }
    // A first run with nothing to overwrite asks nothing and leaves entryDate empty; the default
    // is chosen before the entry is written.
    if (!question.empty()) {
      const auto date = dialogs.entryDate ? dialogs.entryDate(question, entryDate) : std::nullopt;
      if (!date) return result;
      entryDate = *date;
    }
    if (mode == 'A' && missing) {
      if (dialogs.manualOpening) dialogs.manualOpening(earlier, entryDate);
      result.outcome = BalanceOutcome::kManual;
      return result;
    }
  }

  auto bil = accounts::PrepareS_BIL();
  if (!bil) return result;
  // The result account usually has no balance yet. Without this exception the fill would delete
  // its row, and CarryResult or Holds would report it as absent from the chart.
  const std::string keep = mode == 'A' ? g.accounts.utilP : mode == 'C' ? g.accounts.utilC : std::string();
  data::PROGWIN progress;
  progress.SetCaption("Elaborazione del bilancio in corso....");
  progress.Show();
  const bool filled = FillBalance(*bil, mode, from, to, folder, keep, &progress);
  progress.Destroy();
  if (!filled) {
    shell::ERROR("Impossibile calcolare i saldi dei conti.");
    return result;
  }
  if (mode == 'A' || mode == 'C') {
    Sums sums = SumBalance(*bil);
    const accounts::ResultTexts words = accounts::DESUTILE();
    bool write = true;
    if (mode == 'C' && std::fabs(sums.balanceSheet - sums.income) >= 0.001) {
      shell::ERROR("I saldi dello 'Stato Patrimoniale' e\rdel 'Conto Economico' non coincidono !");
      write = false;
    }
    // Besides checking, this writes the result into its row, so both the entry and the printed
    // sheet show it.
    if (mode == 'A' && !CarryResult(*bil, sums.balanceSheet, words)) {
      // Say which of the two is missing: the setting, or its account in the chart read.
      if (rt::AllTrim(g.accounts.utilP).empty()) {
        shell::ERROR("Manca il conto del risultato d'esercizio nei parametri contabili:\r"
                     "il 'Bilancio di Apertura' non è stato registrato.");
      } else {
        shell::ERROR("Il conto del risultato d'esercizio " + ChartCode(g.accounts.utilP) +
                     " dei parametri contabili\rnon è nel piano dei conti dell'anno " + std::to_string(year - 1) +
                     ":\ril 'Bilancio di Apertura' non è stato registrato.");
      }
      write = false;
    }
    if (mode == 'C' && write && rt::AllTrim(g.accounts.utilC).empty()) {
      shell::ERROR("Manca il conto del risultato d'esercizio nei parametri contabili:\r"
                   "la 'Chiusura di esercizio' non è stata registrata.");
      write = false;
    }
    if (mode == 'C' && write && !Holds(*bil, g.accounts.utilC)) {
      shell::ERROR("Il conto del risultato d'esercizio " + ChartCode(g.accounts.utilC) +
                   " dei parametri contabili\rnon è nel piano dei conti:\r"
                   "la 'Chiusura di esercizio' non è stata registrata.");
      write = false;
    }
    rt::Date date = entryDate;
    // A closing takes today's date but no later than 31 December of its year: working on 2024 in
    // February 2025 gives 31/12/2024.
    if (date.IsEmpty()) date = mode == 'A' ? rt::Date::FromYmd(year, 1, 1) : std::min(env.today, to);
    if (write) result.entryWritten = WriteEntry(*bil, mode, earlier, date, sums.income, words, g.yearFolder, year);
  }
  // Must follow WriteEntry, which posts customers and suppliers account by account; after this
  // they exist just as sums.
  GroupSubjects(*bil, mode);

  const std::string file = env.report.programFolder + "PrBil.pdf";
  bool written = false;
  db::OrderSpec order;
  order.tag = "Bil";
  order.key = mode == 'E' ? "CECOS+CODICE" : "PE+AP+CODICE";
  if (!bil->CreateOrder(order) || !bil->SetOrder("Bil")) return result;
  if (mode == 'E') {
    PRCECOS report(env.report);
    written = report.STPDF(file, *bil, env.report.companyName, centre);
  } else {
    std::vector<std::string> sections = mode == 'A' ? std::vector<std::string>{"P"} : std::vector<std::string>{"P", "E"};
    const std::string fromText = mode == 'A' ? std::string() : DateText(from);
    const std::string toText = mode == 'A' ? DateText(entryDate) : DateText(to);
    PRBIL report(env.report);
    written = report.STPDF(file, *bil, sections, env.report.companyName, fromText, toText);
  }
  bil.reset();
  // The output callback runs only if the PDF was written; an unset callback counts as not printed.
  result.outcome = written && env.output && env.output(file, true) ? BalanceOutcome::kPrinted
                                                                   : BalanceOutcome::kNotPrinted;
  return result;
}

}  // namespace registers
