/*
 * Builds twelve-column text rows from registry records and hands them to the CSV writer in one
 * call. EXPOCLI tests the list flag and the ini switch, lets the release stamp choose between the
 * whole view and the current record, and collects the rows in memory before anything is written.
 */
#include "registry/expocli.h"

#include <algorithm>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "exchange/exportcsv.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace registry {
namespace {

// Replaces one for one, so the length stays the same: "VIA ROMA, 1" becomes "VIA ROMA  1" with two
// blanks.
std::string NoCommas(std::string s) {
  std::replace(s.begin(), s.end(), ',', ' ');
  return s;
}

std::string NoBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

}  // namespace

std::vector<std::string> ExpocliHeader() {
  return {"ID Cliente", "Nome cliente", "E-mail",  "Telefono",       "Indirizzo",   "Città",
          "Provincia",  "Codice postale", "Nazione", "Codice cliente", "Saldo punti", "Nota"};
}

std::vector<std::string> ExpocliRow(const ANAGRAFI& t) {
  // Values are matched to ExpocliHeader by position alone, so a column added or moved there must
  // change here too. Nazione, Codice cliente and Nota stay empty, and Saldo punti is a fixed "0".
  return {rt::AllTrim(t.COCLIFO()),
          rt::PadR(NoCommas(rt::RTrim(t.RAGSOC())), 46) + " p.iva:" + rt::AllTrim(t.PIVA()),
          rt::RTrim(t.EMAIL()),
          NoBlanks(rt::RTrim(t.TEL())),
          NoCommas(rt::RTrim(t.INDIRIZZO())),
          rt::RTrim(t.CITTA()),
          rt::AllTrim(t.PROV()),
          rt::AllTrim(t.CAP()),
          "",
          "",
          "0",
          ""};
}

std::vector<std::vector<std::string>> ExpocliRows(ANAGRAFI& table, bool wholeView) {
  std::vector<std::vector<std::string>> rows{ExpocliHeader()};
  if (!wholeView) {
    rows.push_back(ExpocliRow(table));
    return rows;
  }
  // A cursor of its own on the same view: the form's table keeps its place.
  ANAGRAFI walk(table.Folder() + table.FileName(), true, true);
  // A second cursor that cannot be opened leaves the header as the only row.
  if (!walk.IsOpen()) return rows;
  db::DbState view = table.SaveState();
  view.recno = 0;
  walk.RestoreState(view);
  for (walk.GoTop(); !walk.Eof(); walk.Skip(1)) rows.push_back(ExpocliRow(walk));
  return rows;
}

bool ExpocliEnabled() {
  return shell::RWVALINI(false, false, {{"Directories", "ExpCli", ""}}).front() == "1";
}

bool ExpocliWholeView() { return rt::Val(shell::Glob().settings.lic) < 200621; }

void EXPOCLI(ANAGRAFI& table, bool customerList) {
  // The ini file is read only when the form came from the customers' list.
  if (!customerList || !ExpocliEnabled()) return;
  const std::vector<std::vector<std::string>> rows = ExpocliRows(table, ExpocliWholeView());
  exchange::EXPORTCSV(true, kExpocliFile, rows, ",", exchange::CsvQuoting::kPeerLayout);
}

}  // namespace registry
