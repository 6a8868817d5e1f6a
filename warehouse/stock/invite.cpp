/*
 * Writes recomputed stock figures into item and site records. INVITE finds or creates the item,
 * then has WriteJournal replace its totals or WriteTakings adjust those already there, so a
 * takings pass builds on what the record held before. INVSEDI and INVCORR also change stored
 * figures in place, so repeating a call counts the same quantity twice. A refused write ends its
 * && chain and comes back as false.
 */
#include "warehouse/stock/invite.h"

#include "items/core/items.h"
#include "items/core/qta4sede.h"
#include "items/core/qtasede.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "warehouse/stock/qsedeap.h"

namespace warehouse {
namespace {

// Seek keys are padded to these widths: a site row is sought by the code padded to 20 followed by
// the site padded to 30.
constexpr int kCodeWidth = 20;
constexpr int kSiteWidth = 30;
constexpr int kQtyDecimals = 3;

bool IsStockKind(std::string_view kind) { return kind == "I" || kind == "B"; }

// Tested to three decimals, so a rounding residue such as 0.00000001 does not become a divisor.
bool ZeroQty(double q) { return rt::IsZero(q, kQtyDecimals); }

// `keepCost`: the item's VALOR_M is the cost on its card, left as it stands.
bool WriteJournal(items::ITEMS& it, ItemTotals t, bool keepCost) {
  double value = t.value;
  double average = 0;
  // Zero stock forces the value to 0 as well and skips the division; otherwise stock 4 with value
  // 10 gives an average of 2.5.
  if (ZeroQty(t.stock)) {
    t.stock = 0;
    value = 0;
  } else {
    average = value / t.stock;
  }
  bool ok = it.GIACENZA(t.stock) && it.VALORE(value) && (keepCost || it.VALOR_M(average)) && it.QTA_ORD(t.ordered) &&
            it.QTA_PRE(t.committed) && it.QTA_ACQ(t.purchasedQty) && it.TOT_ACQ(t.purchasedTotal);
  if (ok && t.purchasedQty > 0) ok = it.COSTO_MED(t.purchasedTotal / t.purchasedQty);
  ok = ok && it.QTA_VEND(t.soldQty) && it.TOT_VEND(t.soldTotal);
  if (ok && t.soldQty > 0) ok = it.VEND_MED(t.soldTotal / t.soldQty);
  // A purchase dated the same day as the stored one still replaces it; an older or empty date
  // leaves all three fields alone.
  if (ok && !t.lastPurchase.IsEmpty() && !(t.lastPurchase < it.ULT_ACQ())) {
    ok = it.NDOC_A(t.lastPurchaseDoc) && it.ULT_ACQ(t.lastPurchase) && it.COSTO_ULT(t.lastCost);
  }
  if (ok && !t.lastSale.IsEmpty() && !(t.lastSale < it.ULT_VEND())) {
    ok = it.NDOC_V(t.lastSaleDoc) && it.ULT_VEND(t.lastSale) && it.VEND_ULT(t.lastPrice);
  }
  if (ok && rt::AllTrim(it.FORN_PRE()).empty()) ok = it.FORN_PRE(t.supplier);
  return ok;
}

bool WriteTakings(items::ITEMS& it, const ItemTotals& t, bool keepCost) {
  const double soldQty = it.QTA_VEND() + t.soldQty;
  const double soldTotal = it.TOT_VEND() + t.soldTotal;
  bool ok = it.QTA_VEND(soldQty) && it.TOT_VEND(soldTotal);
  if (ok && soldQty > 0) ok = it.VEND_MED(soldTotal / soldQty);
  // With 10 in stock worth 50, takings of 4 worth 20 leave 6 worth 30 at an average of 5.
  const double stock = it.GIACENZA() - t.stock;
  if (ZeroQty(stock)) return ok && it.GIACENZA(0) && it.VALORE(0) && (keepCost || it.VALOR_M(0));
  const double remaining = it.VALORE() - t.value;
  return ok && it.GIACENZA(stock) && it.VALORE(remaining) && it.VALOR_M(remaining / stock);
}

}  // namespace

bool CostOnCard(std::string_view kind) { return rt::AllTrim(kind) == items::kKindService; }

void AddToSite(SiteList& list, std::string_view site, double qty) {
  const std::string name = SiteKey(site);
  for (auto& [s, q] : list) {
    if (s == name) {
      q += qty;
      return;
    }
  }
  list.emplace_back(name, qty);
}

bool INVITE(items::ITEMS& it, std::string_view code, const ItemTotals& totals, std::vector<std::string>& missing,
            bool takings) {
  const std::string key = rt::PadR(rt::RTrim(code), kCodeWidth);
  if (!it.Seek(db::Value(key))) {
    if (!it.Append() || !it.CODICE(key) || !it.TIPO(totals.kind) || !it.Commit()) return false;
    missing.push_back(rt::RTrim(code));
  }
  ItemTotals t = totals;
  // The kind on the record decides here; totals.kind only serves an item created just above.
  if (!IsStockKind(rt::AllTrim(it.TIPO()))) t.stock = 0;
  const bool keepCost = CostOnCard(it.TIPO());
  const bool ok = takings ? WriteTakings(it, t, keepCost) : WriteJournal(it, t, keepCost);
  // Commit stands first so that it runs even after a refused write.
  return it.Commit() && ok;
}

bool INVSEDI(QTASEDE& sites, QSEDEAP* opening, std::string_view code, SiteList& list,
             const std::set<std::string>& registered, SiteList& dropped, double untrackedOpening,
             std::string_view openingSite) {
  const std::string key = rt::PadR(rt::RTrim(code), kCodeWidth);
  if (opening != nullptr) {
    // Both scope ends on the same key limit the loop to this item's rows, so Eof right after GoTop
    // means it has none.
    opening->OrderScope(db::DbServer::kTop, db::Value(key));
    opening->OrderScope(db::DbServer::kBottom, db::Value(key));
    opening->GoTop();
    if (opening->Eof()) AddToSite(list, openingSite, untrackedOpening);
    for (; !opening->Eof(); opening->Skip()) AddToSite(list, opening->SEDE(), opening->QTA());
  }
  bool ok = true;
  for (const auto& [site, qty] : list) {
    const bool written = site.empty() ? !registered.empty() : registered.count(site) > 0;
    if (!written) {
      // Without registered sites the main site holds everything: nothing is lost.
      if (!site.empty()) AddToSite(dropped, site, qty);
      continue;
    }
    if (!sites.Seek(db::Value(key + rt::PadR(site, kSiteWidth)))) {
      if (!sites.Append() || !sites.CODICE(key) || !sites.SEDE(site)) {
        ok = false;
        continue;
      }
    }
    // Adds to what the row holds: 3 stored plus 2 gives 5. `ok` comes last so that an earlier
    // refusal does not keep later sites from being written.
    ok = sites.QTA(sites.QTA() + qty) && sites.Commit() && ok;
  }
  return ok;
}

bool INVCORR(items::ITEMS& it, double qty, double stockValue, double saleValue, const rt::Date& saleDate,
             double unitPrice) {
  bool ok = true;
  if (rt::RTrim(it.TIPO()) == "I" && !ZeroQty(qty)) {
    // Stock 5 worth 20, less 2 worth 8, leaves 3 worth 12 at an average of 4.
    const double stock = it.GIACENZA() - qty;
    if (ZeroQty(stock)) {
      ok = it.GIACENZA(0) && it.VALORE(0) && it.VALOR_M(0);
    } else {
      const double value = it.VALORE() - stockValue;
      ok = it.GIACENZA(stock) && it.VALORE(value) && it.VALOR_M(value / stock);
    }
    const double sold = it.QTA_VEND() + qty;
    if (ok && ZeroQty(sold)) {
      ok = it.QTA_VEND(0) && it.TOT_VEND(0) && it.VEND_MED(0);
    } else if (ok) {
      const double total = it.TOT_VEND() + saleValue;
      ok = it.QTA_VEND(sold) && it.TOT_VEND(total) && it.VEND_MED(total / sold);
    }
  }
  // Strictly later: a second sale on the same day leaves the first one standing as the last sale.
  if (ok && it.ULT_VEND() < saleDate) {
    ok = it.NDOC_V("Corrispettivi") && it.ULT_VEND(saleDate) && it.VEND_ULT(unitPrice);
  }
  return ok && it.Commit();
}

}  // namespace warehouse
