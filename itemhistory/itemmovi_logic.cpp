/*
 * Gathers one item's movements of a business year from the tables in that year's folder, and
 * stores the item's preferred supplier. MATRICI clears the rows and months, then runs the document
 * lines, the counter sales and the year's totals in turn. The first two steps both append to the
 * shared row list and add to the month pairs, whatever the operator's rights. Rights apply later,
 * when VisibleRows filters and sorts a copy of the rows, and when the totals are filled.
 * SaveSupplier stands apart: it works on the table its caller passes in and uses none of this
 * state.
 */
#include "itemhistory/itemmovi_logic.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "base/folders.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "items/core/sold_quantity.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace itemhistory {
namespace {

constexpr int kCodeWidth = 20;  // GIORMAG, VCORRISP and ITEMS store CODICE in 20

// A field holding anything but a date gives an empty date, so callers need no type check.
rt::Date DateOf(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  if (const auto* d = std::get_if<rt::Date>(&v)) return *d;
  return {};
}

std::string Text(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

// The protocol a line is shown by and the kind text of its documents.
struct LineProtocol {
  std::string numprot;
  std::string kind;
};

// The first filled field wins, so the order of the tests decides the outcome: a line carrying both
// DPROT and FPROT is shown as " Fattura". The protocol is returned untrimmed because DocumentLines
// seeks it and compares it whole with NUMPROT. Each kind text starts with a blank, as it is
// appended directly to "VENDITA" or "ACQUISTO".
std::optional<LineProtocol> ProtocolOf(const data::DataTable& line) {
  if (const std::string p = line.Text("NPROT"); !rt::AllTrim(p).empty()) return LineProtocol{p, " Nota di Credito"};
  if (const std::string p = line.Text("FPROT"); !rt::AllTrim(p).empty()) return LineProtocol{p, " Fattura"};
  if (const std::string p = line.Text("DPROT"); !rt::AllTrim(p).empty()) return LineProtocol{p, " DDT"};
  if (const std::string p = line.Text("OPROT"); !rt::AllTrim(p).empty())
    return LineProtocol{p, rt::AllTrim(line.Text("M")).empty() ? " Preventivo" : " Ordine"};
  if (const std::string p = line.Text("APROT"); !rt::AllTrim(p).empty()) return LineProtocol{p, ""};
  return std::nullopt;
}

}  // namespace

ItemHistoryYear::ItemHistoryYear(std::string code, std::string description, std::string rights,
                                 std::string dataFolder, rt::Date today)
    : code_(std::move(code)),
      description_(std::move(description)),
      rights_(std::move(rights)),
      dataFolder_(std::move(dataFolder)),
      today_(today) {}

// Months outside 1 to 12 are dropped. A month with no pair yet goes at the end, in order of
// arrival: with today in March, 3 pieces sold in May add {5, 3} after March's pair.
void ItemHistoryYear::AddToMonth(int month, double quantity) {
  if (month < 1 || month > 12) return;
  for (std::vector<double>& pair : months_) {
    if (static_cast<int>(pair[0]) == month) {
      pair[1] += quantity;
      return;
    }
  }
  months_.push_back({static_cast<double>(month), quantity});
}

void ItemHistoryYear::MATRICI(const std::string& year) {
  rows_.clear();
  months_.clear();
  const int y = static_cast<int>(rt::Val(year));
  // The current year starts with pairs up to today's month and other years with all twelve, at
  // zero, so that months without sales are present too.
  const int n = y == today_.Year() ? today_.Month() : 12;
  for (int m = 1; m <= n; ++m) months_.push_back({static_cast<double>(m), 0.0});
  const std::string folder = shell::YearFolderOf(dataFolder_, year);
  DocumentLines(folder);
  CounterSales(folder);
  // With an empty description the totals step is skipped, along with its warning, and the totals
  // keep their previous values.
  if (!description_.empty()) YearTotalsOf(folder, year);
}

void ItemHistoryYear::DocumentLines(const std::string& folder) {
  auto headers = data::OpenTable("MOVIDOC", folder, true, true);
  auto lines = data::OpenTable("GIORMAG", folder, true, true);
  if (!headers || !lines || !headers->IsOpen() || !lines->IsOpen() || !headers->SetOrder("PROTOCOLLO") ||
      !lines->SetOrder("CODICE"))
    return;
  // Both ends of the scope take the same key, padded to the stored width, so the loop meets this
  // item's lines only.
  const std::string key = rt::PadR(code_, kCodeWidth);
  lines->OrderScope(db::DbServer::kTop, key);
  lines->OrderScope(db::DbServer::kBottom, key);
  for (lines->GoTop(); !lines->Eof(); lines->Skip(1)) {
    const std::optional<LineProtocol> protocol = ProtocolOf(*lines);
    if (!protocol) continue;  // a line of no document: nothing to show
    const double qta = lines->Num("QTA");
    const double listuff = lines->Num("LISTUFF");
    const std::string sconto = lines->Text("SCONTO");
    // The discount chain counts as one percentage: a chain worth 19 percent on a list price of 10
    // gives 10 * 81 / 100 = 8.1.
    const double net = std::fabs(listuff * (100 - pricing::SCONTO2N(sconto)) / 100);
    headers->Seek(db::Value(protocol->numprot));
    const bool found = headers->Found();
    // The chart counts what the year's recomputation books as sold, by the
    // month of the line's first header.
    if (found) {
      const std::string reason = Text(*headers, "CAUSALE");
      const int docKind = protocol->kind == " Nota di Credito" ? 2
                          : protocol->kind == " Fattura" || protocol->kind == " DDT" ? 1
                                                                                    : 0;
      const double uc = lines->Num("UC");
      // With LU2 set the quantity is divided by UC, so 12 with a UC of 6 counts as 2. A zero UC
      // leaves it as it is and avoids the division.
      const double stockQty = lines->Flag("LU2") && uc != 0 ? qta / uc : qta;
      const bool componentOfProduct =
          rt::AllTrim(lines->Text("TIPO")) == "B" && !rt::AllTrim(lines->Text("NO_V")).empty();
      const double sold = items::SoldQuantity(reason.size() > 1 ? reason[1] : ' ', reason.size() > 2 ? reason[2] : ' ',
                                              docKind, lines->Text("M"), componentOfProduct, stockQty);
      // This stands before the loop over the headers, so a line shown in several rows is still
      // counted once.
      if (sold != 0) AddToMonth(DateOf(*headers, "DATAPROT").Month(), sold);
    }
    std::string causale;
    std::string movement;
    rt::Date date;
    // An other movement may share its protocol among several headers: one
    // row for each.
    for (bool more = true; more;) {
      // Without a header every text is empty: the line still gets a row, with the movement " DDT
      // n° ", an empty date and side "§".
      const auto field = [&](std::string_view name) { return found ? Text(*headers, name) : std::string(); };
      causale = field("CAUSALE");
      date = found ? DateOf(*headers, "DATAPROT") : rt::Date();
      const rt::Date datadoc = found ? DateOf(*headers, "DATADOC") : rt::Date();
      const std::string cls = rt::SubStr(causale, 1, 1);
      const std::string kind = rt::SubStr(causale, 3, 1);
      const std::string numdoc = rt::AllTrim(field("NUMDOC"));
      std::string side;
      if (cls != "B") {
        movement = rt::RTrim(field("DCAUSAL")) + (cls == "_" ? " " : " DDT n° ") + numdoc;
        if (!datadoc.IsEmpty()) movement += " del " + rt::DTOC(datadoc);
        side = kind == "C" ? "V" : kind == "S" ? "A" : "§";
      } else {
        const bool sale = rt::SubStr(causale, 2, 1) == "V";
        movement = std::string(sale ? "VENDITA" : "ACQUISTO") + protocol->kind;
        // A purchase keyed without the supplier's number or date says so
        // instead of showing blanks.
        if (numdoc.empty() && datadoc.IsEmpty()) movement += " (senza numero e data del fornitore)";
        if (!numdoc.empty()) movement += " n° " + numdoc;
        if (!datadoc.IsEmpty()) movement += " del " + rt::DTOC(datadoc);
        side = sale ? "A" : "V";
      }
      // Closed orders and invoiced DDTs: the following document shows the line.
      if (cls != "B" || field("STATO") != "V" || kind == "F" || kind == "N") {
        // A DDT left out here because its STATO is "V" has already been through the chart count
        // above. The amount keeps the quantity's sign, as the net price is never negative.
        rows_.push_back({date, movement, rt::RTrim(field("NOME")), qta, listuff, sconto, net, net * qta, side,
                         lines->Text("UNITA")});
      }
      more = false;
      // Headers sharing a protocol are adjacent in the PROTOCOLLO order, so stepping on until
      // NUMPROT changes finds them all. A "B" document stops after its first header.
      if (found && cls != "B") {
        headers->Skip(1);
        more = !headers->Eof() && headers->Text("NUMPROT") == protocol->numprot;
      }
    }
  }
}

// A counter sale has no discount, so its price serves as both list and net price. A return has a
// negative quantity: -1 at 5 gives an amount of -5 and lowers its month by 1.
void ItemHistoryYear::CounterSales(const std::string& folder) {
  auto sales = data::OpenTable("VCORRISP", folder, true, true);
  if (!sales || !sales->IsOpen() || !sales->SetOrder("CODICE")) return;
  const std::string key = rt::PadR(code_, kCodeWidth);
  sales->OrderScope(db::DbServer::kTop, key);
  sales->OrderScope(db::DbServer::kBottom, key);
  for (sales->GoTop(); !sales->Eof(); sales->Skip(1)) {
    const rt::Date date = DateOf(*sales, "DATA");
    const double qta = sales->Num("QTA");
    const double price = std::fabs(sales->Num("PREZZO"));
    rows_.push_back({date, "Vendita al dettaglio",
                     rt::AllTrim(sales->Text("NOME")) + " Vend. " + rt::RTrim(sales->Text("VENDITORE")), qta, price,
                     "", price, price * qta, "A", ""});
    AddToMonth(date.Month(), qta);
  }
}

void ItemHistoryYear::YearTotalsOf(const std::string& folder, const std::string& year) {
  auto items = data::OpenTable("ITEMS", folder, true, true);
  if (!items || !items->IsOpen() || !items->SetOrder("CODICE")) return;
  if (!items->Seek(db::Value(rt::PadR(code_, kCodeWidth))) || !items->Found()) {
    // All six become 0 here, even on the side the rights hide.
    totals_ = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    shell::WARNING("Articolo [" + rt::LTrim(code_) + "] " + description_ + "\rinesistente nell'anno " + year);
    return;
  }
  // Letter "A" skips the sales figures and "V" the purchase figures; any other letter fills both.
  if (rights_ != "A") {
    totals_.qtaVend = items->Num("QTA_VEND");
    totals_.totVend = items->Num("TOT_VEND");
    totals_.vendMed = items->Num("VEND_MED");
  }
  if (rights_ != "V") {
    totals_.qtaAcq = items->Num("QTA_ACQ");
    totals_.totAcq = items->Num("TOT_ACQ");
    totals_.costoMed = items->Num("COSTO_MED");
  }
}

std::vector<MovementRow> ItemHistoryYear::VisibleRows() const {
  std::vector<MovementRow> shown;
  for (const MovementRow& r : rows_) {
    if (r.side != rights_) shown.push_back(r);
  }
  // The stable sort keeps document rows ahead of counter sales of the same date, since they were
  // gathered first.
  std::stable_sort(shown.begin(), shown.end(), [](const MovementRow& a, const MovementRow& b) {
    return a.date.JulianDay() < b.date.JulianDay();
  });
  return shown;
}

// A failed move to the record, or a failed write, returns false without a warning; only the
// refused lock shows one.
bool SaveSupplier(db::DbServer& items, uint32_t recno, const std::string& supplier) {
  if (!items.GoTo(recno)) return false;
  // A complex item shows no supplier: writing the empty box would erase
  // the one stored.
  if (Text(items, "TIPO") == "C") return true;
  if (!data::LOCKR(items, 5)) {
    shell::WARNING("L' articolo è utilizzato da un altro operatore !\rRiprovare il salvataggio più tardi.");
    return false;
  }
  // The result is held in a variable so that the lock is released whether or not the write
  // succeeds. Commit runs only after the field was accepted.
  const bool written = items.FieldPut("FORN_PRE", db::Value(supplier)) && items.Commit();
  data::UNLOCKR(items);
  return written;
}

}  // namespace itemhistory
