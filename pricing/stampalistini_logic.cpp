/*
 * Prints or exports a price list described by one PriceListRequest. Both paths open the items, let
 * SelectPriceList set order and scope, and then diverge: DrawPriceList hands the items to PRLIST
 * for a PDF that PrintPriceList sends on, while FillExport writes rows into S_LISTEX that
 * ExportPriceList copies to the destination. Neither path calls ForRights or CheckPriceList, so a
 * caller has to run them first.
 */
#include "pricing/stampalistini_logic.h"

#include <memory>

#include "base/demoday.h"
#include "base/expfile.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/strhelp.h"
#include "data/datatable.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/rt/text.h"
#include "pricing/fcosto.h"
#include "pricing/prlist.h"
#include "pricing/tsconti.h"

namespace pricing {
namespace {


// The text of the all-categories entry would otherwise be used as a key and match no item.
std::string CategoryOf(const PriceListRequest& r) { return r.categoryAll ? "" : r.category; }

}  // namespace

PriceListRequest ForRights(PriceListRequest r, const std::string& rights) {
  if (rights == "A") {
    // Clearing this matters as much as setting the list: an internal request gives all four prices
    // and ignores `list`.
    r.internal = false;
    r.list = "1";
  }
  return r;
}

std::optional<data::Refusal> CheckPriceList(const PriceListRequest& r) {
  // An internal request passes with any list text, since the list is not read for it.
  if (!r.internal && ListField(r.list).empty()) {
    return data::Refusal{"CBN_LISTINO", "Il listino deve essere 1, 2, 3 o 4 !"};
  }
  return std::nullopt;
}

void SelectPriceList(items::ITEMS& items, const PriceListRequest& r) {
  const std::string category = CategoryOf(r);
  std::string scope;
  if (r.bySupplier && r.byCategory) {
    items.SetOrder(std::string_view("FORM"));
    if (!Blank(r.supplier)) scope = r.supplier + category;
  } else if (r.bySupplier) {
    items.SetOrder(std::string_view("FORNITOR"));
    if (!Blank(r.supplier)) scope = r.supplier;
  } else if (r.byCategory) {
    items.SetOrder(std::string_view("CMERC"));
    if (!Blank(category)) scope = category;
  } else {
    items.SetOrder(std::string_view("DESCRIZION"));
  }
  // The old scope goes first, because a request without a supplier or category sets none and would
  // keep the one of an earlier call.
  items.ClearScope();
  if (!scope.empty()) {
    items.OrderScope(db::DbServer::kTop, db::Value(scope));
    items.OrderScope(db::DbServer::kBottom, db::Value(scope));
  }
  // Last, so that it lands on the first item of the new order and scope.
  items.GoTop();
}

bool DrawPriceList(const PriceListRequest& r, const std::string& file) {
  items::ITEMS items({}, true, true);
  if (!items.IsOpen()) return false;
  SelectPriceList(items, r);
  std::vector<int> columns = {1, 2, 3};
  if (r.internal) {
    columns.insert(columns.end(), {25, 26, 27, 28});
  } else {
    // List "3" gives column 24 + 3 = 27, one of the four that the internal list shows. The first
    // character is used untested, so the request must have passed CheckPriceList.
    columns.push_back(24 + (rt::AllTrim(r.list)[0] - '0'));
  }
  // The breaks follow the order set by SelectPriceList, supplier before category, so that equal
  // values stand together.
  std::vector<int> breaks;
  if (r.bySupplier) breaks.push_back(29);
  if (r.byCategory) breaks.push_back(33);
  registry::ReportEnv env = registry::ReportEnv::FromRun();
  env.today = shell::DEMODAY();
  PRLIST report(env);
  return report.STPDF(file, r.internal ? "Listino Prezzi Riservato" : "Listino Prezzi", items, columns, breaks,
                      !r.onlyStock);
}

bool PrintPriceList(const PriceListRequest& r, bool preview, int copies) {
  const std::string file = shell::InFolder(shell::Glob().programFolder, "PrList.pdf");
  // Returning here keeps a failed drawing from reaching the printer or the viewer.
  if (!DrawPriceList(r, file)) return false;
  // The program's selected printer: the empty name.
  return pdf::PROPFILE({file}, "", copies < 1 ? 1 : copies, !preview, pdf::Printers().GALPR,
                       pdf::Printers().GCDEFPRINTER);
}

bool FillExport(const PriceListRequest& r) {
  auto out = data::OpenTable("S_LISTEX", {}, false, false);
  if (!out || !out->IsOpen()) return false;
  // Empties the table of the rows of the previous export.
  if (!out->Zap()) return false;
  items::ITEMS items({}, true, true);
  if (!items.IsOpen()) return false;
  SelectPriceList(items, r);
  const std::string field = r.internal ? "" : ListField(r.list);
  // Only has to differ from the first supplier and category, blank ones included, so that the
  // first item gets its headings.
  const std::string marker = "£$%";
  std::string lastSupplier = marker, lastCategory = marker;
  bool any = false;
  // Adds one row, fills it and commits it; the result feeds `ok`, so the first failure stops all
  // further rows.
  auto append = [&](const std::function<void()>& fill) {
    if (!out->Append()) return false;
    fill();
    any = true;
    return out->Commit();
  };
  bool ok = true;
  for (; ok && !items.Eof(); items.Skip()) {
    // Skipped before the headings are considered, so a supplier whose items are all left out gets
    // no heading.
    if (!Listed(items, !r.onlyStock)) continue;
    const std::string supplier = items.FORN_PRE(), category = items.COD_M();
    if (r.bySupplier && supplier != lastSupplier) {
      // A blank row sets a heading off from what precedes it; the very first heading has none, as
      // `any` is still false.
      if (any) ok = ok && append([] {});
      ok = ok && append([&] { out->PutText("ARTICOLO", "     " + supplier); });
    }
    if (r.byCategory && category != lastCategory) {
      if (any) ok = ok && append([] {});
      ok = ok && append([&] { out->PutText("ARTICOLO", "          " + category); });
    }
    ok = ok && append([&] {
      out->PutText("CODICE", items.CODICE());
      const std::string model = rt::AllTrim(items.MOD());
      out->PutText("ARTICOLO", rt::RTrim(items.DESCRIZ()) + (model.empty() ? "" : " [" + model + "]"));
      if (r.internal) {
        for (const char* list : {"LISTINO1", "LISTINO2", "LISTINO3", "LISTINO4"}) out->PutNum(list, items.Num(list));
      } else {
        // The chosen price goes into the LISTINO1 column whichever list it comes from: with list
        // "2" the value of LISTINO2 lands there.
        out->PutNum("LISTINO1", items.Num(field));
      }
    });
    lastSupplier = supplier;
    lastCategory = category;
    if (!r.internal) {
      const std::string dext = items.Text("DEXT");
      if (!Blank(dext)) {
        // Each line of the extended description becomes a row of its own with only ARTICOLO
        // filled.
        for (const auto& line : shell::DESEXT(dext, 100, 0)) {
          ok = ok && append([&] { out->PutText("ARTICOLO", line.first); });
        }
      }
    }
  }
  out->Unlock();
  return ok;
}

std::optional<std::string> ExportPriceList(const PriceListRequest& r, const std::string& destination,
                                           const rt::Date& today) {
  const std::string folder = rt::RTrim(destination);
  // Called with false to check the destination before the work table is emptied; the call with
  // true further down does the copy.
  if (!shell::EXPFILE(false, folder, "", "")) return std::nullopt;
  if (!FillExport(r)) {
    shell::ERROR("Impossibile preparare l'esportazione del listino:\rl'archivio di lavoro è in uso.");
    return std::nullopt;
  }
  std::string date = rt::DTOC(today);
  for (char& c : date) {
    // A slash would be read as a folder: 10/05/24 becomes Listino_10-05-24.DBF.
    if (c == '/') c = '-';
  }
  const std::string name = "Listino_" + date + ".DBF";
  std::string source;
  {
    // Opened only to learn its path; the block closes it again before the file is copied.
    auto work = data::OpenTable("S_LISTEX", {}, true, true);
    if (!work) return std::nullopt;
    source = work->Path();
  }
  if (!shell::EXPFILE(true, folder, source, name)) return std::nullopt;
  std::string shown = folder;
  if (shown.empty() || (shown.back() != '\\' && shown.back() != '/')) shown += "\\";
  shell::IMSG("Il listino è stato esportato correttamente\rnel file: " + shown + name);
  return shown + name;
}

}  // namespace pricing
