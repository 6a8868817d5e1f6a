/*
 * Gathers the components of one unit, from the flat list or the document lines, into a common
 * Entry form, then looks each up in the item table and adds its figures to running totals. The
 * summary row goes in first and is filled in last, once the components have been seen.
 */
#include "plant/testdist.h"

#include <cmath>

#include "items/core/items.h"
#include "plant/dist.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace plant {
namespace {

constexpr int kCodeWidth = 20;
// Marks that no material has set a limit yet; it is turned into 0 at the end.
constexpr double kNoLimit = 9999999;

struct Entry {
  std::string code;
  double qty = 0;
  double ref = 0;
};

std::vector<Entry> FlatComponents(std::string_view product) {
  std::vector<Entry> out;
  DIST flat({}, true, true);
  if (!flat.IsOpen() || !flat.SetOrder("CODICE")) return out;
  const std::string key = rt::PadR(product, kCodeWidth);
  flat.OrderScope(db::DbServer::kTop, key);
  flat.OrderScope(db::DbServer::kBottom, key);
  for (flat.GoTop(); !flat.Eof(); flat.Skip()) out.push_back({flat.COMPON(), flat.QTA(), 0});
  return out;
}

std::vector<Entry> LineComponents(const std::vector<DistDocLine>& lines, double quantity, std::string_view key) {
  std::vector<Entry> out;
  if (rt::IsZero(quantity, 6)) return out;
  for (const DistDocLine& l : lines) {
    if (rt::RTrim(l.key) != rt::RTrim(key) || rt::AllTrim(l.kind) == "C") continue;
    // A line of 12 pieces under a complex line of 4 gives 3 per unit.
    out.push_back({l.code, l.qty / quantity, l.ref});
  }
  return out;
}

}  // namespace

std::vector<DistCheckRow> TESTDIST(std::string_view product, const std::vector<DistDocLine>& lines, double quantity,
                                   std::string_view key) {
  std::vector<DistCheckRow> rows{{std::string(product), 0, 0, 0, 0, "*", 0}};
  const std::vector<Entry> entries =
      lines.empty() ? FlatComponents(product) : LineComponents(lines, quantity, key);
  double limit = kNoLimit;
  double costTotal = 0;
  double serviceTotal = 0;
  bool costMissing = false;
  bool serviceMissing = false;
  items::ITEMS it({}, true, true);
  // If the item table can't be opened or ordered, component rows keep their blank defaults and
  // both totals end at 0.
  const bool itemsOpen = it.IsOpen() && it.SetOrder("CODICE");
  for (const Entry& e : entries) {
    DistCheckRow r;
    r.qty = e.qty;
    r.ref = e.ref;
    if (itemsOpen) {
      it.Seek(db::Value(rt::PadR(rt::RTrim(e.code), kCodeWidth)));
      if (it.Found() && !it.Eof()) {
        r.code = it.CODICE();
        r.stock = it.GIACENZA();
        r.kind = rt::AllTrim(it.TIPO());
        // VALOR_M is used when positive, otherwise COSTO_ULT.
        r.cost = it.VALOR_M() > 0 ? it.VALOR_M() : it.COSTO_ULT();
      }
    }
    // A component of quantity 0 needs none of its stock.
    if (r.kind == "I" && e.qty > 0) {
      if (r.stock - e.qty < 0) {
        limit = 0;
      } else {
        // The scarcest material decides: stock 10 at 3 per unit allows 3, stock 5 at 2 allows 2,
        // so the limit is 2. A limit of 0 set by a shortfall can't rise again.
        limit = std::min(limit, std::trunc(r.stock / e.qty));
      }
    }
    if (!costMissing) {
      if (r.cost > 0) {
        costTotal += r.cost * e.qty;
      } else {
        // The flag stops later components from building up a partial sum that would look like a
        // full cost.
        costMissing = true;
        costTotal = 0;
      }
    }
    r.service = r.kind == "P" ? r.cost : 0;
    if (!serviceMissing) {
      if (r.service > 0) {
        serviceTotal += r.service * e.qty;
      } else {
        // A component of another kind has service 0, so one material among services clears this
        // total for good.
        serviceMissing = true;
        serviceTotal = 0;
      }
    }
    rows.push_back(std::move(r));
  }
  rows[0].service = serviceTotal;
  rows[0].cost = costTotal;
  rows[0].stock = limit == kNoLimit ? 0 : limit;
  return rows;
}

}  // namespace plant
