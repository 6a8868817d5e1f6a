#include "riba/bank_payment_year.h"

#include <cstdlib>

#include "accounts/payment_entry_date.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/okdb.h"
#include "data/year_making.h"
#include "duedates/core/due_document.h"
#include "duedates/core/payment_year.h"
#include "duedates/core/todo.h"
#include "platform/rt/text.h"

namespace riba {
namespace {

std::optional<BankPaymentPlace> Ask(const duedates::TODO& todo, const std::string& working,
                                   const std::string& receipt) {
  const rt::Date date = todo.DATA();
  const std::string own = std::to_string(date.Year());
  // The year of its day, "" when it is the working year's.
  std::string chosen = own == working ? std::string() : own;
  // The data folder as it stands now: another workstation may have made
  // the year since this one started.
  if (!chosen.empty() && !data::YearMade(shell::Glob().dataFolder, own)) {
    if (!shell::ConfirmDefaultNo("La data del pagamento (" + rt::DTOC(date) + ") della " + receipt +
                                 ", incassata dalla banca, non corrisponde all'anno di esercizio " + working +
                                 " !\rUn pagamento va registrato nell'anno in cui è ricevuto.\rConfermi la "
                                 "registrazione nel " + working + " ?")) {
      // An earlier year that is not there will not come: no road records
      // the payment in it.
      shell::WARNING("Il pagamento non è stato registrato.\rL'anno " + own +
                     (own < working ? " non è presente in archivio."
                                    : " non è ancora stato creato: registrarlo in quell'anno quando sarà creato, "
                                      "leggendovi il flusso di esiti."));
      return std::nullopt;
    }
    chosen.clear();
  }
  const std::optional<duedates::DocumentRef> document =
      duedates::FindDueDocument(duedates::DueDocumentKeyOf(todo));
  std::string year = duedates::PaymentYearFor(document ? document->year : std::string(), chosen);
  if (year.empty() || year == working) year.clear();
  const std::string& number = year.empty() ? working : year;
  // What the books say is read without the open checks' boxes: a table
  // that cannot be read holds no print, and the payment's entry, when it is
  // made, is checked again where it is written.
  const data::QuietCheckScope quiet;
  const std::optional<rt::Date> entry =
      accounts::PaymentEntryDate("P" + rt::SubStr(todo.CAUSALE(), 2, 2),
                                 year.empty() ? std::string() : duedates::TablesFolderOf(year),
                                 std::atoi(number.c_str()), date);
  if (!entry) return std::nullopt;
  return BankPaymentPlace{year, *entry};
}

}  // namespace

std::optional<BankPaymentPlace> BankPaymentPlaces::For(const duedates::TODO& todo, const std::string& agendaYear,
                                                       const std::string& receipt) {
  const auto [at, fresh] = answered_.try_emplace(agendaYear + "|" + std::to_string(todo.RecNo()));
  if (fresh) at->second = Ask(todo, workingYear_, receipt);
  return at->second;
}

}  // namespace riba
