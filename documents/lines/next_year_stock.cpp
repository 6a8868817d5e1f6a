#include "documents/lines/next_year_stock.h"

#include <set>
#include <string>
#include <utility>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/year_making.h"
#include "platform/rt/number.h"

namespace documents {

void TellNextYearOpeningStock() {
  const shell::Globals& g = shell::Glob();
  const auto year = static_cast<int>(rt::Val(g.workingYear));
  if (year <= 0 || g.dataFolder.empty()) return;
  const std::string next = std::to_string(year + 1);
  static std::set<std::pair<std::string, std::string>> told;
  if (told.contains({g.dataFolder, g.workingYear}) || !data::YearMade(g.dataFolder, next)) return;
  told.insert({g.dataFolder, g.workingYear});
  shell::WARNING("L'anno " + next + " è già stato creato: la sua giacenza iniziale non tiene conto\r"
                 "dei movimenti di magazzino registrati ora nell'anno " + g.workingYear + ".\r"
                 "Per aggiornarla, lavorando nell'anno " + next + " eseguire Servizi > Manutenzione\r"
                 "con \"Verifica giacenza iniziale e totali Clienti/Fornitori anno precedente\".");
}

}  // namespace documents
