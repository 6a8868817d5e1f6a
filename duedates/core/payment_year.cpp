#include "duedates/core/payment_year.h"

#include <cstdlib>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/year_making.h"
#include "duedates/core/due_copies.h"

namespace duedates {

bool PaymentYearConfirmed(const rt::Date& date, std::string_view laterYearRoad) {
  const shell::Globals& g = shell::Glob();
  const std::string year = std::to_string(date.Year());
  if (date.IsEmpty() || year == g.workingYear) return true;
  // A later year that is made holds the payment whole, its journal entry
  // with it: no answer here stores it into this earlier year.
  if (date.Year() > std::atoi(g.workingYear.c_str()) && data::YearMade(g.dataFolder, year)) {
    shell::WARNING("La data del pagamento (" + rt::DTOC(date) + ") è dell'anno " + year +
                   ": un pagamento va registrato nell'anno in cui è ricevuto.\r" + std::string(laterYearRoad));
    return false;
  }
  if (shell::ConfirmDefaultNo("La data del pagamento (" + rt::DTOC(date) + ") non corrisponde all'anno di esercizio " +
                              g.workingYear + " !\rUn pagamento va registrato nell'anno in cui è ricevuto.\r" +
                              "Confermi la registrazione nel " + g.workingYear + " ?")) {
    return true;
  }
  // The data folder as it stands now: another workstation may have made the
  // year since this one started, or be making it still.
  const std::string where =
      data::YearMade(g.dataFolder, year)
          ? "Registrarlo nell'anno " + year + ", scelto in Servizi > Anno attivo."
          : "L'anno " + year + " non è ancora stato creato: registrarlo in quell'anno quando sarà creato, oppure "
            "correggere la data.";
  shell::WARNING("Il pagamento non è stato registrato.\r" + where);
  return false;
}

std::optional<std::string> DocumentPaymentYear(const rt::Date& date) {
  const shell::Globals& g = shell::Glob();
  const std::string year = std::to_string(date.Year());
  if (!date.IsEmpty() && date.Year() > std::atoi(g.workingYear.c_str()) && data::YearMade(g.dataFolder, year)) {
    // The document counts its payments of every later year, so the payment
    // is written where it was received, its journal entry with it.
    if (shell::CONFERMA("La data del pagamento (" + rt::DTOC(date) + ") è dell'anno " + year +
                        ": il pagamento e il suo movimento contabile saranno registrati nell'anno " + year +
                        ", dove il documento lo conta.\rConfermi ?")) {
      return year;
    }
    shell::WARNING("Il pagamento non è stato registrato.");
    return std::nullopt;
  }
  // The year made meanwhile by another workstation: paid again, the
  // payment goes there.
  if (!PaymentYearConfirmed(date, "Il pagamento non è stato registrato: ripeterlo, sarà registrato nell'anno " + year +
                                      ".")) {
    return std::nullopt;
  }
  return g.workingYear;
}

std::string PaymentYearFor(const std::string& documentYear, const std::string& chosenYear) {
  std::string year = chosenYear.size() == 4 ? chosenYear : shell::Glob().workingYear;
  if (documentYear.size() == 4 && documentYear > year && AgendaYear(documentYear)) year = documentYear;
  return year;
}

}  // namespace duedates
