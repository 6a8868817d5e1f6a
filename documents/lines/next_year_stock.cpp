/*
 * Keeps two process-wide sets of data folder and year pairs, warnings owed and warnings already
 * shown. Noting a stock change only adds to the first; telling later moves each pair to the second
 * and shows its box. A pair is never taken out of the second, so it cannot become owed again in
 * the same run.
 */
#include "documents/lines/next_year_stock.h"

#include <set>
#include <string>
#include <utility>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/year_making.h"
#include "platform/rt/number.h"

namespace documents {
namespace {

// A data folder and one of its years.
using FolderYear = std::pair<std::string, std::string>;

std::set<FolderYear>& Owed() {
  static std::set<FolderYear> owed;
  return owed;
}

std::set<FolderYear>& Told() {
  static std::set<FolderYear> told;
  return told;
}

}  // namespace

void NoteNextYearOpeningStock() {
  const shell::Globals& g = shell::Glob();
  const auto year = static_cast<int>(rt::Val(g.workingYear));
  if (year <= 0 || g.dataFolder.empty()) return;
  const FolderYear key{g.dataFolder, g.workingYear};
  // With working year 2023 this asks whether 2024 exists. A "no" is not remembered, so a next year
  // made later in the run is still noticed.
  if (Told().contains(key) || Owed().contains(key) || !data::YearMade(g.dataFolder, std::to_string(year + 1))) return;
  Owed().insert(key);
}

void TellNextYearOpeningStock() {
  // Taken out before the box shows: a stock update under way while it is up
  // cannot have it told twice.
  while (!Owed().empty()) {
    // A copy, since the erase below destroys the set's own element.
    const FolderYear key = *Owed().begin();
    Owed().erase(Owed().begin());
    // Marked before the box opens, so a stock change noted meanwhile for the same pair is not
    // queued again.
    if (!Told().insert(key).second) continue;
    const std::string& year = key.second;
    const std::string next = std::to_string(static_cast<int>(rt::Val(year)) + 1);
    shell::WARNING("L'anno " + next + " è già stato creato: la sua giacenza iniziale non tiene conto\r"
                   "dei movimenti di magazzino registrati ora nell'anno " + year + ".\r"
                   "Per aggiornarla, lavorando nell'anno " + next + " eseguire Servizi > Manutenzione\r"
                   "con \"Verifica giacenza iniziale e totali Clienti/Fornitori anno precedente\".");
  }
}

}  // namespace documents
