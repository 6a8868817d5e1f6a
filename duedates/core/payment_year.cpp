#include "duedates/core/payment_year.h"

#include <string>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/year_making.h"

namespace duedates {

bool PaymentYearConfirmed(const rt::Date& date) {
  const shell::Globals& g = shell::Glob();
  const std::string year = std::to_string(date.Year());
  if (date.IsEmpty() || year == g.workingYear) return true;
  if (shell::ConfirmDefaultNo("La data del pagamento (" + rt::DTOC(date) + ") non corrisponde all'anno di esercizio " +
                              g.workingYear + " !\rUn pagamento va registrato nell'anno in cui è ricevuto.\r" +
                              "Confermi la registrazione nel " + g.workingYear + " ?")) {
    return true;
  }
  // The data folder as it stands now: another workstation may have made the
  // year since this one started, or be making it still.
  shell::WARNING("Il pagamento non è stato registrato.\r" +
                 (data::YearMade(g.dataFolder, year)
                      ? "Registrarlo nell'anno " + year + ", scelto in Servizi > Anno attivo."
                      : "L'anno " + year + " non è ancora stato creato: registrarlo in quell'anno quando sarà " +
                            "creato, oppure correggere la data."));
  return false;
}

}  // namespace duedates
