/*
 * Works a stored document's figures out again from its lines. The decimals come first, recorded or
 * found by trial, because the line amounts depend on them; the amounts are then summed by VAT code
 * or by rate, and the totals come from those sums. Reading a total takes the header's stored
 * amounts and goes to the lines only under a discount, while writing totals starts from the lines.
 */
#include "documents/lines/rate_groups.h"

#include <algorithm>
#include <string>

#include "data/field_values.h"
#include "documents/lines/giormag.h"
#include "documents/store/savedoc.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {

pricing::AmountDecimals StoredDecimals(GIORMAG& lines, double storedTaxable, double storedVat,
                                       std::string_view recorded) {
  if (const std::optional<pricing::AmountDecimals> d = RecordedDecimals(recorded)) return *d;
  struct Line {
    double price, quantity, rate;
    std::string discount;
  };
  // The lines are copied once, since up to ten candidates are tried on them; the table is then put
  // back before any pricing.
  std::vector<Line> read;
  const db::DbState kept = lines.SaveState();
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    read.push_back({lines.LISTUFF(), lines.QTA(), lines.ALI_IVA(), rt::AllTrim(lines.SCONTO())});
  }
  lines.RestoreState(kept);
  const pricing::AmountDecimals today = pricing::SettingsDecimals();
  // The alternative price precision: 5 when the settings say 2, otherwise 2.
  const int otherPrice = today.price == 2 ? 5 : 2;
  // Quantities as stored come before the settings' rounding of them: a
  // quantity with more decimals than the settings allow today was typed
  // when they allowed it.
  std::vector<pricing::AmountDecimals> candidates = {
      {today.price, 3}, {today.price, today.quantity}, {otherPrice, 3}, {otherPrice, today.quantity}};
  for (int price : {today.price, otherPrice}) {
    for (int quantity = 0; quantity < 3; ++quantity) candidates.push_back({price, quantity});
  }
  // The order matters, as the first match wins: today's price decimals with 3 for quantities come
  // first, and quantities cut to 0, 1 or 2 come last. A pair listed twice only repeats a failed
  // trial.
  for (const pricing::AmountDecimals& d : candidates) {
    double total = 0;
    std::vector<VatGroup> byRate;
    for (const Line& l : read) {
      const double amount = pricing::LineAmount(l.price, l.quantity, l.discount, d);
      total += amount;
      // Rates are compared to two decimals, so 22 and 22.001 fall in one group.
      const auto g = std::find_if(byRate.begin(), byRate.end(),
                                  [&](const VatGroup& x) { return rt::Round(x.rate - l.rate, 2) == 0; });
      if (g == byRate.end()) {
        byRate.push_back({l.rate, amount});
      } else {
        g->taxable += amount;
      }
    }
    // Rows rounding up and down by the same cents add up to the same
    // taxable amount under several decimals; their VAT by rate tells them
    // apart where the rates differ.
    if (rt::Round(total - storedTaxable, 2) == 0 && rt::Round(VatOfGroups(byRate) - storedVat, 2) == 0) return d;
  }
  return today;
}

pricing::AmountDecimals StoredDecimals(const db::DbServer& header) {
  const std::string recorded = data::TextOf(header, "DECIMALI");
  if (const std::optional<pricing::AmountDecimals> d = RecordedDecimals(recorded)) return *d;
  // The lines of the header's own year, whatever the working year.
  const auto* table = dynamic_cast<const data::DataTable*>(&header);
  // A header that is not a DataTable gives an empty folder, which means the working year's lines.
  GIORMAG lines(table != nullptr ? std::string_view(table->Folder()) : std::string_view(), true, true);
  if (!lines.IsOpen() || !lines.SelectDocument(data::TextOf(header, "CAUSALE"), data::TextOf(header, "NUMPROT")))
    return pricing::SettingsDecimals();
  // `recorded` is known here to hold no usable decimals, so this call goes straight to the trial
  // on the lines.
  return StoredDecimals(lines, data::NumberOf(header, "IMPORTO"), data::NumberOf(header, "IVA"), recorded);
}

std::vector<VatGroup> RateGroups(std::string_view causale, std::string_view protocol) {
  return RateGroups(causale, protocol, pricing::SettingsDecimals());
}

std::vector<VatGroup> RateGroups(std::string_view causale, std::string_view protocol,
                                 pricing::AmountDecimals decimals, std::string_view folder) {
  std::vector<VatGroup> groups;
  // Parallel to `groups`: codes[i] is the code of groups[i], so both must grow together.
  std::vector<std::string> codes;
  GIORMAG lines(folder, true, true);
  if (!lines.IsOpen() || !lines.SelectDocument(causale, protocol)) return groups;
  for (; !lines.Eof(); lines.Skip()) {
    if (lines.NO_V() == "X") continue;
    const double amount = pricing::LineAmount(lines.LISTUFF(), lines.QTA(), rt::AllTrim(lines.SCONTO()), decimals);
    // The key is the code, not the rate: two codes at the same rate stay two groups. The group's
    // rate is that of its first line.
    const std::string code = rt::AllTrim(lines.COD_IVA());
    const auto at = std::find(codes.begin(), codes.end(), code);
    if (at == codes.end()) {
      codes.push_back(code);
      groups.push_back({lines.ALI_IVA(), amount, code});
    } else {
      groups[static_cast<size_t>(at - codes.begin())].taxable += amount;
    }
  }
  return groups;
}

double InvoiceTotalOf(const db::DbServer& header) {
  const double importo = data::NumberOf(header, "IMPORTO");
  const double discount = data::NumberOf(header, "SCONTO");
  std::vector<VatGroup> groups;
  // Without a discount the groups stay empty, which spares a list the reading of the lines for
  // each row.
  if (discount > 0) {
    groups = RateGroups(data::TextOf(header, "CAUSALE"), data::TextOf(header, "NUMPROT"), StoredDecimals(header));
  }
  const DueAmounts a = InvoiceAmounts(importo, data::NumberOf(header, "IVA"), discount, groups);
  return rt::Round(a.taxable + a.vat, 2);
}

bool PutStoredTotals(MOVIDOC& header, pricing::AmountDecimals decimals) {
  std::vector<VatGroup> byRate;
  double importo = 0;
  for (const VatGroup& g : RateGroups(header.CAUSALE(), header.NUMPROT(), decimals)) {
    importo += g.taxable;
    // Codes sharing a rate are merged before the VAT is rounded. At 22%, 10.01 and 10.02 taken
    // apart give 2.20 + 2.20 = 4.40, but 20.03 together gives 4.41.
    const auto same = std::find_if(byRate.begin(), byRate.end(), [&](const VatGroup& r) { return r.rate == g.rate; });
    if (same == byRate.end()) {
      byRate.push_back({g.rate, g.taxable, ""});
    } else {
      same->taxable += g.taxable;
    }
  }
  // The chain stops at the first field refused, so after false the earlier fields may already hold
  // the new totals.
  return header.IMPORTO(rt::Round(importo, 2)) && header.IVA(rt::Round(VatOfGroups(byRate), 2)) &&
         header.DECIMALI(DecimalsText(decimals));
}

}  // namespace documents
