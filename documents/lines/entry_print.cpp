#include "documents/lines/entry_print.h"

#include <variant>

#include "platform/rt/text.h"
#include "settings/parac.h"

namespace documents {

rt::Date EntryPrintedOn(const data::DataTable& header) {
  if (rt::AllTrim(header.Text("PNOTA")).empty()) return {};
  const db::Value v = header.FieldGet("DATAPROT");
  const auto* date = std::get_if<rt::Date>(&v);
  const rt::Date printed = settings::ULDATA(rt::AllTrim(header.Text("TIPOCAU")), header.Folder());
  return settings::PrintedDefinitively(date != nullptr ? *date : rt::Date(), printed) ? printed : rt::Date();
}

std::string PrintedPaymentMessage(const rt::Date& printed) {
  return "Il movimento contabile del pagamento è stato stampato definitivamente il " + rt::DTOC(printed) +
         ",\rimpossibile modificare il pagamento.";
}

}  // namespace documents
