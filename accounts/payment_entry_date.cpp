#include "accounts/payment_entry_date.h"

#include "accounts/caucon.h"
#include "accounts/caucon_s.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "platform/rt/text.h"
#include "settings/parac.h"
#include "tables/core/code_seek.h"

namespace accounts {

std::string DocumentKey(std::string_view causale, std::string_view sideMaster) {
  const std::string c = rt::PadR(causale, 3);
  const bool payment = c[0] == 'P';
  const bool sale = c[1] == 'V';
  const char kind3 = c[2];
  const std::string master(sideMaster);
  if (payment) {
    if (kind3 == 'F') return std::string("C") + (sale ? "A" : "D") + master;
    if (kind3 == 'N') return std::string("C") + (sale ? "D" : "A") + master;
    return std::string("C") + (sale ? "D" : "A");
  }
  if (kind3 == 'F') return std::string(" ") + (sale ? "D" : "A") + master;
  return std::string(" ") + (sale ? "A" : "D") + master;
}

std::string SideMaster(std::string_view causale) {
  const std::string c = rt::PadR(causale, 3);
  const shell::AccountSettings& accounts = shell::Glob().accounts;
  return rt::RTrim(c[1] == 'V' ? accounts.mastroC : accounts.mastroF);
}

std::string PaymentEntryType(std::string_view causale, const std::string& folder) {
  std::string reason;
  {
    CAUCON templates(folder, true, true);
    if (!templates.IsOpen() || !templates.SetOrder("TDACON")) return {};
    const std::string key = DocumentKey(causale, SideMaster(causale));
    templates.OrderScope(db::DbServer::kTop, db::Value(key));
    templates.OrderScope(db::DbServer::kBottom, db::Value(key));
    templates.GoTop();
    if (templates.Eof()) return {};
    reason = rt::RTrim(templates.CAUSALE());
  }
  CAUCON_S reasons(folder, true, true);
  if (!reasons.IsOpen() || !tables::SeekExact(reasons, "CAUSALE", reason)) return {};
  return rt::AllTrim(reasons.TIPO());
}

std::optional<rt::Date> PaymentEntryDate(std::string_view causale, const std::string& folder, int year,
                                         const rt::Date& date) {
  return EntryDateAfterPrint(PaymentEntryType(causale, folder), folder, year, date);
}

std::optional<rt::Date> EntryDateAfterPrint(std::string_view type, const std::string& folder, int year,
                                            const rt::Date& date) {
  const rt::Date first = rt::Date::FromYmd(year, 1, 1);
  const rt::Date last = rt::Date::FromYmd(year, 12, 31);
  rt::Date entry = date.IsEmpty() ? rt::Date::Today() : date;
  if (entry < first) entry = first;
  if (entry > last) entry = last;
  const rt::Date printed = settings::ULDATA(type, folder);
  if (!settings::PrintedDefinitively(entry, printed)) return date;
  const rt::Date after = printed + 1;
  if (after > last) {
    shell::ERROR("I registri contabili del " + std::to_string(year) + " sono stati stampati fino al giorno " +
                 rt::DTOC(printed) + ":\rnon è possibile inserirvi il movimento contabile del pagamento.\r" +
                 "Il pagamento non è stato registrato.");
    return std::nullopt;
  }
  // The payment record is its entry's header: it carries the registration
  // date, and the clerk is told so before choosing.
  if (!shell::CONFERMA("I registri contabili sono stati stampati fino al giorno " + rt::DTOC(printed) +
                       ": il movimento contabile del pagamento non può essere registrato il " + rt::DTOC(entry) +
                       ".\rSe confermi, il pagamento e il suo movimento contabile saranno registrati con data " +
                       rt::DTOC(after) + ".\rVuoi registrare il pagamento con data di registrazione " +
                       rt::DTOC(after) + " ?")) {
    return std::nullopt;
  }
  return after;
}

}  // namespace accounts
