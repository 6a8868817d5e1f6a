/*
 * Gathers the open order lines of items into the work table S_STAT2 and draws them as one of two
 * PDF reports. PrintForecast runs the whole path: it prepares the table and its two orders, lets
 * FillForecast append the rows, selects the order matching the report's grouping, and passes the
 * field positions to STPDF. The reports find their groups by comparing each row with the one
 * before, so they depend on that order and on starting at the top.
 */
#include "warehouse/stock/prevmag_logic.h"

#include "base/msgbox.h"
#include "base/nstr.h"
#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "warehouse/stock/s_stat2.h"
#include "warehouse/stock/work_table.h"

#include "warehouse/stock/field_read.h"

namespace warehouse {
namespace {


std::string ForecastQty(double q, bool showZero = false) { return shell::NSTR(q, 0, shell::kNstrByKind, showZero); }
std::string ForecastPrice(double v) { return shell::NSTR(v, 1, shell::kNstrByKind); }

void ForecastTitle(pdf::MDPDF& pdf, const std::string& title, const rt::Date& today) {
  pdf.SetFont("Arial", "B", 20);
  pdf.Cell(0, 11, title, 0, 1, "C");
  pdf.SetFont("Arial", "I", 10);
  pdf.Cell(0, 6, "Data :  " + rt::DTOC(today), 0, 0, "C");
  pdf.Ln(10);
}

// Told both when the work table cannot be renewed and when it cannot be opened or indexed.
constexpr char kForecastBusy[] = "L' archivio di appoggio è occupato,\rRiprovare più tardi !";

}  // namespace

// Appends one row per open line that passes the filter. If a source or its order cannot be opened,
// it returns with the table untouched.
void FillForecast(S_STAT2& table, const ForecastRequest& r) {
  items::ITEMS it({}, true, true);
  documents::GIORMAG lines({}, true, true);
  documents::MOVIDOC headers({}, true, true);
  if (!it.IsOpen() || !lines.IsOpen() || !headers.IsOpen() || !it.SetOrder("CODICE") || !lines.SetOrder("CODICE") ||
      !headers.SetOrder("PROTOCOLLO")) {
    return;
  }
  const std::string filter = rt::RTrim(r.filter);
  for (it.GoTop(); !it.Eof(); it.Skip()) {
    // An item with nothing ordered and nothing reserved is passed over whole, even if it still has
    // lines marked "O".
    if (!(it.QTA_ORD() > 0) && !(it.QTA_PRE() > 0)) continue;
    const std::string key = rt::PadR(rt::RTrim(it.CODICE()), 20);
    // The same padded code at both ends limits the loop to this item's lines.
    lines.OrderScope(db::DbServer::kTop, db::Value(key));
    lines.OrderScope(db::DbServer::kBottom, db::Value(key));
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (lines.M() != "O") continue;
      // A line whose order is not found keeps a blank name, number and date. With its blank name
      // it passes a customer or supplier print only when no filter is given.
      const bool found = headers.Seek(db::Value(lines.OPROT())) && !headers.Eof();
      const std::string name = found ? headers.NOME() : "";
      const std::string causale = found ? headers.CAUSALE() : "";
      // The side is the order's: a purchase order's line is ordered, whatever its cost.
      const bool ordered = found ? causale.size() > 1 && causale[1] == 'A' : lines.COSTO_C() > 0;
      bool passes = false;
      // The category filter looks at the item and takes both sides; the other two look at the name
      // on the order and take their own side only. Filters match the whole trimmed text, not a
      // part of it.
      switch (r.by) {
        case ForecastBy::kCategory:
          passes = filter.empty() || filter == rt::RTrim(it.COD_M());
          break;
        case ForecastBy::kCustomer:
          passes = !ordered && (filter.empty() || filter == rt::RTrim(name));
          break;
        case ForecastBy::kSupplier:
          passes = ordered && (filter.empty() || filter == rt::RTrim(name));
          break;
      }
      if (!passes) continue;
      table.Append();
      table.CODICE(it.CODICE());
      table.DESCRIZ(rt::Left(items::ITDES(it), 60));
      table.COD_M(it.COD_M());
      table.COD_T(it.COD_T());
      table.GIAC(it.GIACENZA());
      // Only one of ORD and PREN is filled per row, which the report's total relies on. When the
      // rights hide an amount, COSTO is simply not written, so the quantity still appears and
      // counts in the forecast.
      if (ordered) {
        if (r.rights != "V") table.COSTO(lines.COSTO_C());
        table.ORD(lines.QTA());
      } else {
        if (r.rights != "A") table.COSTO(lines.COSTO_V());
        table.PREN(lines.QTA());
      }
      table.FORN_CLI(name);
      table.NUMDOC(found ? headers.NUMDOC() : "");
      table.DATA(found ? headers.DATADOC() : rt::Date());
      table.Commit();
    }
  }
}

// On page 1 it draws only when called with `first`, as STPDF does once the title is down; on later
// pages it draws either way.
void PRPREVM::HEADER(bool first) {
  if (PageNo() <= 1 && !first) return;
  SetFont("Times", "B", 10);
  Cell(60, 6, "Cliente / Fornitore", 1, 0, "C");
  Cell(20, 6, "n° Ordine", 1, 0, "C");
  Cell(15, 6, "Data", 1, 0, "C");
  Cell(20, 6, "Ordinati", 1, 0, "C");
  Cell(20, 6, "Prenotati", 1, 0, "C");
  Cell(25, 6, "Costo", 1, 0, "C");
  Cell(30, 6, "Totale", 1, 0, "C");
  SetFont("Times", "", 10);
  Ln(5);
}

// `c` holds field positions in a fixed sequence: subject, order number, date, ordered, reserved,
// cost, description, stock. `g` holds category, then item code. The table must already be sorted
// by these groups and stand on its first row.
bool PRPREVM::STPDF(const std::string& file, const std::string& title, db::DbServer& t,
                    const std::vector<int>& c, const std::vector<int>& g) {
  return pdf::RunReport(*this, file, [&] {
    std::vector<std::string> keys(g.size());
    bool started = false;
    int categories = 0;
    double ordered = 0;
    double reserved = 0;
    Open();
    AddPage();
    ForecastTitle(*this, title, Env().today);
    HEADER(true);
    // The stock is kept aside because an item's summary is printed when the table already stands
    // on the next item's row. An empty table gives 0.
    double stock = t.Eof() ? 0 : NumAt(t, c[7]);
    const auto summary = [&] {
      // 95 is the width of the first three columns (60 + 20 + 15), so the two totals fall under
      // their own columns. With stock 10, ordered 5 and reserved 3 the projection is 12.
      Cell(95, 6, "Giacenza attuale:  " + ForecastQty(stock, true), 1, 0, "R");
      Cell(20, 6, ForecastQty(ordered), 1, 0, "R");
      Cell(20, 6, ForecastQty(reserved), 1, 0, "R");
      Cell(55, 6, "Previsione:   " + ForecastQty(stock + ordered - reserved, true), 1, 1, "R");
    };
    for (; !t.Eof(); t.Skip()) {
      // `from` becomes the outermost group that changed: 0 for category, 1 for item, 2 for
      // neither. `started` forces 0 on the first row, so even a blank category gets its heading.
      size_t from = keys.size();
      for (size_t i = 0; i < keys.size(); ++i) {
        if (!started || TextAt(t, g[i]) != keys[i]) {
          from = i;
          break;
        }
      }
      started = true;
      // A new category or item closes the previous item, except on the first row, where no
      // category has been counted yet. The sums and the stock are renewed only after the summary
      // has used them.
      if (categories > 0 && from <= 1) {
        summary();
        ordered = reserved = 0;
        stock = NumAt(t, c[7]);
      }
      // Starting at the changed level repeats the inner headings too: the same item code under a
      // new category is announced again.
      for (size_t i = from; i < keys.size(); ++i) {
        keys[i] = TextAt(t, g[i]);
        if (i == 0) {
          ++categories;
          Ln(5);
          SetFont("Arial", "B", 12);
          Cell(0, 8, rt::RTrim(keys[i]), 0, 1, "C");
        } else {
          SetFont("Times", "B", 10);
          Cell(50, 8, "[" + rt::AllTrim(keys[i]) + "] " + rt::RTrim(TextAt(t, c[6])), 0, 1, "L");
        }
        SetFont("Times", "", 10);
      }
      const double ord = NumAt(t, c[3]);
      const double pren = NumAt(t, c[4]);
      const double cost = NumAt(t, c[5]);
      Cell(60, 6, TextAt(t, c[0]), 0, 0, "L");
      Cell(20, 6, TextAt(t, c[1]), 0, 0, "R");
      Cell(15, 6, rt::DTOC(DateAt(t, c[2])), 0, 0, "C");
      Cell(20, 6, ForecastQty(ord), 0, 0, "R");
      Cell(20, 6, ForecastQty(pren), 0, 0, "R");
      Cell(25, 6, ForecastPrice(cost), 0, 0, "R");
      // A row carries either an ordered or a reserved quantity, so the one present is priced: 3
      // reserved at 7 give 21.
      Cell(30, 6, shell::NSTR((ord > 0 ? ord : pren) * cost, 1, 2), 0, 1, "R");
      ordered += ord;
      reserved += pren;
    }
    // No following row closes the last item, so it is closed here.
    summary();
    Output(file);
  });
}

void PRPREVCF::HEADER(bool first) {
  if (PageNo() <= 1 && !first) return;
  SetFont("Times", "B", 10);
  Cell(25, 6, "Codice", 1, 0, "C");
  Cell(75, 6, "Descrizione", 1, 0, "C");
  Cell(17, 6, "n° Ordine", 1, 0, "C");
  Cell(15, 6, "Data", 1, 0, "C");
  Cell(15, 6, label_, 1, 0, "C");
  Cell(20, 6, "Costo", 1, 0, "C");
  Cell(25, 6, "Totale", 1, 0, "C");
  SetFont("Times", "", 10);
  Ln(5);
}

bool PRPREVCF::STPDF(const std::string& file, const std::string& title, db::DbServer& t,
                     const std::vector<int>& c, const std::vector<int>& g, const std::string& label) {
  // HEADER takes no label, so it must be stored before the first page is opened.
  label_ = label;
  return pdf::RunReport(*this, file, [&] {
    std::string subject;
    bool started = false;
    double qty = 0;
    double value = 0;
    Open();
    AddPage();
    ForecastTitle(*this, title, Env().today);
    HEADER(true);
    const auto totals = [&] {
      // 147 spans the columns up to and including the quantity (25 + 75 + 17 + 15 + 15).
      Cell(147, 6, "Totale " + label_ + " " + subject + "   " + ForecastQty(qty), 0, 0, "R");
      Cell(45, 6, "Valore:   " + ForecastPrice(value), 0, 1, "R");
    };
    for (; !t.Eof(); t.Skip()) {
      const std::string key = TextAt(t, g[0]);
      // The totals come before `subject` is replaced, since they print its name. `started` lets a
      // blank first subject still get its heading.
      if (!started || key != subject) {
        if (started) {
          totals();
          qty = value = 0;
        }
        started = true;
        subject = key;
        Ln(5);
        SetFont("Arial", "B", 12);
        Cell(0, 8, rt::RTrim(subject), 0, 1, "C");
        SetFont("Times", "", 10);
      }
      const double q = NumAt(t, c[4]);
      const double cost = NumAt(t, c[5]);
      Cell(25, 6, TextAt(t, c[0]), 0, 0, "R");
      Cell(75, 6, TextAt(t, c[1]), 0, 0, "L");
      Cell(17, 6, TextAt(t, c[2]), 0, 0, "R");
      Cell(15, 6, rt::DTOC(DateAt(t, c[3])), 0, 0, "C");
      Cell(15, 6, ForecastQty(q), 0, 0, "R");
      Cell(20, 6, ForecastPrice(cost), 0, 0, "R");
      Cell(25, 6, ForecastPrice(q * cost), 0, 1, "R");
      qty += q;
      value += q * cost;
    }
    totals();
    Output(file);
  });
}

bool PrintForecast(const ReportEnv& env, const ForecastRequest& r, bool preview) {
  if (!FreshWorkTable(env.programFolder, "S_STAT2")) {
    shell::ERROR(kForecastBusy);
    return false;
  }
  S_STAT2 table(env.programFolder, false);
  // Both orders are created while the table is empty. Each begins with its report's grouping
  // fields, so the rows of a group lie together; otherwise a group would be headed and totalled
  // several times.
  if (!table.IsOpen() || !table.CreateOrder({"Cat", "COD_M+CODICE+FORN_CLI", "", false, "", {}, 1000}) ||
      !table.CreateOrder({"ForCli", "FORN_CLI+COD_M+CODICE", "", false, "", {}, 1000})) {
    shell::ERROR(kForecastBusy);
    return false;
  }
  FillForecast(table, r);
  const auto pos = [&table](const char* f) { return table.FieldPos(f); };
  std::string file;
  bool drawn = false;
  if (r.by == ForecastBy::kCategory) {
    table.SetOrder("Cat");
    table.GoTop();
    file = env.programFolder + "PrPrevM.pdf";
    PRPREVM report(env);
    // The sequence of positions is what STPDF indexes by, so both must change together.
    drawn = report.STPDF(file, "Previsione articoli Ordinati / Prenotati", table,
                         {pos("FORN_CLI"), pos("NUMDOC"), pos("DATA"), pos("ORD"), pos("PREN"), pos("COSTO"),
                          pos("DESCRIZ"), pos("GIAC")},
                         {pos("COD_M"), pos("CODICE")});
  } else {
    table.SetOrder("ForCli");
    table.GoTop();
    file = env.programFolder + "PrPrevCF.pdf";
    // Customer and supplier forecasts share the layout and the file name; this picks the title,
    // the quantity column and its label.
    const bool customers = r.by == ForecastBy::kCustomer;
    PRPREVCF report(env);
    drawn = report.STPDF(file, customers ? "Articoli prenotati da Clienti" : "Articoli ordinati a Fornitori", table,
                         {pos("CODICE"), pos("DESCRIZ"), pos("NUMDOC"), pos("DATA"), pos(customers ? "PREN" : "ORD"),
                          pos("COSTO")},
                         {pos("FORN_CLI")}, customers ? "Prenotati" : "Ordinati");
  }
  // The table is released before delivery, as the PDF no longer needs it.
  table.Close();
  return DeliverReport(env, file, drawn, preview);
}

}  // namespace warehouse
