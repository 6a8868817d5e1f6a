#include "documents/store/calcg.h"

#include <algorithm>
#include <string>

#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {

DocTotals& CALCG(const data::DataTable& line, DocTotals& totals, char side) {
  const double quantity = line.Num("QTA");
  const double net = pricing::LineAmount(line.Num("LISTUFF"), quantity, rt::AllTrim(line.Text("SCONTO")));
  const double rate = line.Num("ALI_IVA");
  const auto group = std::find_if(totals.vat.begin(), totals.vat.end(),
                                  [rate](const VatGroup& g) { return rt::Round(g.rate - rate, 2) == 0; });
  if (group == totals.vat.end()) {
    totals.vat.push_back({rate, net});
  } else {
    group->taxable += net;
  }
  const std::string code = rt::AllTrim(line.Text("COD_IVA"));
  const auto byCode = std::find(totals.codeNames.begin(), totals.codeNames.end(), code);
  if (byCode == totals.codeNames.end()) {
    totals.codeNames.push_back(code);
    totals.codes.push_back({rate, net});
  } else {
    totals.codes[static_cast<size_t>(byCode - totals.codeNames.begin())].taxable += net;
  }

  const std::string type = line.Text("TIPO");
  const double cost = line.Num("COSTO_S") * quantity;
  if (side == 'V') {
    if (rt::AllTrim(line.Text("CODICE")).empty()) {
      totals.fmag += net;
    } else if (type == "C") {
      totals.mater += net;
    } else if (type == "I") {
      totals.mater += net;
      totals.costo += cost;
    } else if (type == "P") {
      totals.nocos += net;
      totals.conocos += cost;
    } else if (type == "S") {
      totals.spese += net;
      totals.cospe += line.Num("COSTO_S") == 0 ? net : cost;
    }
  } else if (side == 'A' && type == "S") {
    totals.spese += net;
  }
  totals.importo += net;
  return totals;
}

double DiscountedTaxable(double taxable, double discount) {
  if (discount <= 0) return taxable;
  return pricing::RoundComputed(taxable * (100 - discount) / 100, 2);
}

double VatOfGroups(const std::vector<VatGroup>& groups) {
  // Each rate's VAT is rounded to the cent on its own, as the invoice's
  // summary by rate shows it and the e-invoice states it; the header's VAT is
  // their sum, so the two never differ by a cent.
  double vat = 0;
  for (const VatGroup& g : groups) vat += pricing::RoundComputed(g.taxable * g.rate / 100, 2);
  return rt::Round(vat, 2);
}

}  // namespace documents
