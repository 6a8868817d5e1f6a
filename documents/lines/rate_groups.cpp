#include "documents/lines/rate_groups.h"

#include <algorithm>
#include <string>
#include <variant>

#include "documents/lines/giormag.h"
#include "documents/store/savedoc.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {

pricing::AmountDecimals StoredDecimals(GIORMAG& lines, double storedTaxable) {
  struct Line {
    double price, quantity;
    std::string discount;
  };
  std::vector<Line> read;
  const db::DbState kept = lines.SaveState();
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    read.push_back({lines.LISTUFF(), lines.QTA(), rt::AllTrim(lines.SCONTO())});
  }
  lines.RestoreState(kept);
  const pricing::AmountDecimals today = pricing::SettingsDecimals();
  const int otherPrice = today.price == 2 ? 5 : 2;
  // Quantities as stored come before the settings' rounding of them: a
  // quantity with more decimals than the settings allow today was typed
  // when they allowed it.
  std::vector<pricing::AmountDecimals> candidates = {
      {today.price, 3}, {today.price, today.quantity}, {otherPrice, 3}, {otherPrice, today.quantity}};
  for (int price : {today.price, otherPrice}) {
    for (int quantity = 0; quantity < 3; ++quantity) candidates.push_back({price, quantity});
  }
  for (const pricing::AmountDecimals& d : candidates) {
    double total = 0;
    for (const Line& l : read) total += pricing::LineAmount(l.price, l.quantity, l.discount, d);
    if (rt::Round(total - storedTaxable, 2) == 0) return d;
  }
  return today;
}

pricing::AmountDecimals StoredDecimals(std::string_view causale, std::string_view protocol, double storedTaxable) {
  GIORMAG lines({}, true, true);
  if (!lines.IsOpen() || !lines.SelectDocument(causale, protocol)) return pricing::SettingsDecimals();
  return StoredDecimals(lines, storedTaxable);
}

std::vector<VatGroup> RateGroups(std::string_view causale, std::string_view protocol) {
  return RateGroups(causale, protocol, pricing::SettingsDecimals());
}

std::vector<VatGroup> RateGroups(std::string_view causale, std::string_view protocol,
                                 pricing::AmountDecimals decimals) {
  std::vector<VatGroup> groups;
  std::vector<std::string> codes;
  GIORMAG lines({}, true, true);
  if (!lines.IsOpen() || !lines.SelectDocument(causale, protocol)) return groups;
  for (; !lines.Eof(); lines.Skip()) {
    if (lines.NO_V() == "X") continue;
    const double amount = pricing::LineAmount(lines.LISTUFF(), lines.QTA(), rt::AllTrim(lines.SCONTO()), decimals);
    const std::string code = rt::AllTrim(lines.COD_IVA());
    const auto at = std::find(codes.begin(), codes.end(), code);
    if (at == codes.end()) {
      codes.push_back(code);
      groups.push_back({lines.ALI_IVA(), amount});
    } else {
      groups[static_cast<size_t>(at - codes.begin())].taxable += amount;
    }
  }
  return groups;
}

double InvoiceTotal(std::string_view causale, std::string_view protocol, double importo, double iva,
                    double discount) {
  std::vector<VatGroup> groups;
  if (discount > 0) groups = RateGroups(causale, protocol, StoredDecimals(causale, protocol, importo));
  const DueAmounts a = InvoiceAmounts(importo, iva, discount, groups);
  return rt::Round(a.taxable + a.vat, 2);
}

double InvoiceTotalOf(const db::DbServer& header) {
  auto text = [&](std::string_view field) {
    const db::Value v = header.FieldGet(field);
    const std::string* s = std::get_if<std::string>(&v);
    return s != nullptr ? *s : std::string();
  };
  auto number = [&](std::string_view field) {
    const db::Value v = header.FieldGet(field);
    const double* n = std::get_if<double>(&v);
    return n != nullptr ? *n : 0.0;
  };
  return InvoiceTotal(text("CAUSALE"), text("NUMPROT"), number("IMPORTO"), number("IVA"), number("SCONTO"));
}

}  // namespace documents
