#include "duedates/core/payment_year.h"

#include <string>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/year_making.h"
#include "duedates/core/due_copies.h"

namespace duedates {

namespace {

// Whether the agenda of `year` holds a due date of `document` (of the
// working year) carried into it.
bool CarriedInto(const std::string& year, const DueDocumentKey& document) {
  for (const std::vector<DueRecord>& records :
       InstalmentsOf(false, ProtocolKey(document.protocol), std::nullopt, document.date, shell::Glob().workingYear)) {
    for (const DueRecord& r : records) {
      if (r.year == year) return true;
    }
  }
  return false;
}

}  // namespace

bool PaymentYearConfirmed(const rt::Date& date, const std::optional<DueDocumentKey>& document) {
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
  std::string where;
  if (!data::YearMade(g.dataFolder, year)) {
    where = "L'anno " + year + " non è ancora stato creato: registrarlo in quell'anno quando sarà creato, oppure "
            "correggere la data.";
  } else if (!document) {
    where = "Registrarlo nell'anno " + year + ", scelto in Servizi > Anno attivo.";
  } else if (CarriedInto(year, *document)) {
    where = "Registrarlo nell'anno " + year + ", scelto in Servizi > Anno attivo, dalla scadenza del documento "
            "riportata nelle Scadenze del " + year + ".";
  } else {
    where = "L'anno " + year + " non può raggiungere questo documento: nessuna sua scadenza è stata riportata "
            "nelle Scadenze del " + year + ".\rPer registrarlo nell'anno " + g.workingYear +
            " del documento, ripetere il pagamento e rispondere Sì alla domanda.";
  }
  shell::WARNING("Il pagamento non è stato registrato.\r" + where);
  return false;
}

}  // namespace duedates
