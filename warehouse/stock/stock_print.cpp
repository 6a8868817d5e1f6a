/*
 * Draws PrGiac.pdf from one of two sources and passes it to DeliverReport. By site, it walks the
 * items, copies their QTASEDE quantities into the S_GIACS work table and draws from that table
 * through a fresh index. By supplier or category, it draws straight from ITEMS, narrowed by a
 * scoped order. In the first case the index can only be built and positioned once the rows are in,
 * so the steps there must keep their order.
 */
#include "warehouse/stock/stock_print.h"

#include <filesystem>
#include <system_error>

#include "base/folders.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "items/core/qta4sede.h"
#include "items/core/qtasede.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "warehouse/stock/prgiac.h"
#include "warehouse/stock/s_giacs.h"

namespace warehouse {
namespace {

// A fresh index file is built at every print by site.
void RemoveIndex(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove(shell::InFolder(folder, "s_giacs.cdx"), ec);
}

std::string Description(const items::ITEMS& it) {
  std::string d = items::ITDES(it);
  if (!rt::AllTrim(it.CODTC()).empty()) d += " " + rt::AllTrim(it.TG()) + " " + rt::AllTrim(it.COL());
  return d;
}

// The chain stops at the first write that fails, so Commit is reached only when all of them
// succeeded. VALORE is worked out from this row's quantity, not the item's total: 5 pieces at a
// VALOR_M of 2 give 10.
bool AddRow(S_GIACS& t, const items::ITEMS& it, const std::string& site, double qty) {
  return t.Append() && t.CODICE(rt::Left(it.CODICE(), items::ItemCodeLength())) &&
         t.DESCRIZ(rt::Left(Description(it), 60)) && t.COD_M(it.COD_M()) && t.COD_T(it.COD_T()) &&
         t.VALOR_M(it.VALOR_M()) && t.GIACENZA(qty) && t.VALORE(qty * it.VALOR_M()) && t.SEDE(site) && t.Commit();
}

// The same value at both ends keeps just the records whose key begins with it; GoTop then moves to
// the first of them, since the table may stand outside the new range.
void Scope(db::DbServer& t, const std::string& key) {
  t.OrderScope(db::DbServer::kTop, db::Value(key));
  t.OrderScope(db::DbServer::kBottom, db::Value(key));
  t.GoTop();
}

}  // namespace

bool PrintStock(const ReportEnv& env, const StockRequest& r, bool preview) {
  items::ITEMS it({}, true, true);
  QTASEDE sites({}, true, true);
  if (!it.IsOpen() || !sites.IsOpen() || !sites.SetOrder("CODSEDE")) return false;
  const std::string file = env.programFolder + "PrGiac.pdf";
  PRGIAC report(env);
  bool drawn = false;
  if (r.order == StockOrder::kSite) {
    RemoveIndex(env.programFolder);
    S_GIACS rows(env.programFolder, false);
    if (!rows.IsOpen() || !rows.Zap()) return false;  // its open check told the user
    const std::string filter = rt::RTrim(r.site);
    it.SetOrder("CODICE");
    for (it.GoTop(); !it.Eof(); it.Skip()) {
      if (!(it.GIACENZA() > 0)) continue;
      double residue = it.GIACENZA();
      Scope(sites, rt::PadR(rt::RTrim(it.CODICE()), 20));
      for (; !sites.Eof(); sites.Skip()) {
        if (filter.empty() || rt::RTrim(sites.SEDE()) == SiteKey(filter))
          AddRow(rows, it, SiteShown(sites.SEDE()), sites.QTA());
        // Rows that the filter drops are subtracted too, so the residue is what no site row
        // accounts for.
        residue -= sites.QTA();
      }
      // Rounding to 3 decimals keeps floating-point dust from making a row: a stock of 6 with site
      // rows 1 and 5 leaves 0 and adds nothing, an untracked 5 stays 5.
      if (filter.empty() && rt::Round(residue, 3) > 0) AddRow(rows, it, SiteShown(""), residue);
    }
    // The key begins with the three group fields given to STPDF below, so the rows of a group lie
    // together.
    if (!rows.CreateOrder({"SedeCat", "SEDE+COD_M+COD_T+DESCRIZ", "", false, "", {}, 1000}) ||
        !rows.SetOrder("SedeCat")) {
      return false;
    }
    rows.GoTop();
    drawn = report.STPDF(file, "Giacenza Magazzino", rows,
                         {rows.FieldPos("CODICE"), rows.FieldPos("DESCRIZ"), rows.FieldPos("GIACENZA"),
                          rows.FieldPos("VALOR_M"), rows.FieldPos("VALORE")},
                         {rows.FieldPos("SEDE"), rows.FieldPos("COD_M"), rows.FieldPos("COD_T")}, nullptr);
  } else {
    std::vector<int> groups;
    // With no supplier or category the key stays "I" and covers them all; supplier "RO" makes it
    // "IRO", which reaches ROSSI but not VERDI.
    std::string key = "I";
    if (r.order == StockOrder::kSupplier) {
      it.SetOrder("TFORDES");
      key += r.supplier;
      groups = {it.FieldPos("FORN_PRE"), it.FieldPos("COD_M"), it.FieldPos("COD_T")};
    } else {
      it.SetOrder("TMT");
      if (!r.allCategories) key += r.category;
      groups = {it.FieldPos("COD_M"), it.FieldPos("COD_T")};
    }
    Scope(it, key);
    drawn = report.STPDF(file, "Giacenza Magazzino", it,
                         {it.FieldPos("CODICE"), it.FieldPos("DESCRIZ"), it.FieldPos("GIACENZA"),
                          it.FieldPos("VALOR_M"), it.FieldPos("VALORE")},
                         groups, &sites);
  }
  return DeliverReport(env, file, drawn, preview);
}

}  // namespace warehouse
