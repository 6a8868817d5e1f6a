/*
 * Draws the three takings reports as PDF files: revenue by item and day, takings by payment with
 * commissions, and a statistics table with a chart. Each STPDF does its drawing inside the
 * callback given to pdf::RunReport and ends it with Output. The first two run once through rows
 * that must arrive grouped, and print a subtotal when the day or the payment changes and once more
 * after the loop. What a HEADER prints is kept in members, which must be set before AddPage.
 */
#include "till/totcorr_reports.h"

#include <algorithm>

#include "base/nstr.h"
#include "data/datatable.h"
#include "pdf/list_footer.h"
#include "pdf/propfile.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace till {
namespace {

std::string Total(double v) { return shell::NSTR(v, 1, 2); }
std::string Five(double v) { return shell::NSTR(v, 1, 9); }
std::string Whole(double v) { return shell::NSTR(v, 0, 9); }
// A markup of a day or of the period: two decimals, no thousands, comma.
std::string PlainPercent(double v) { return rt::StrTran(rt::FormatFixed(v, 2), ".", ",") + "%"; }

// A cell of height 0 with a border is a flat line over the 190 of the table's width. The colour
// goes back to 0, or the borders drawn later would be grey too.
void GreyRule(pdf::MDPDF& pdf) {
  pdf.SetDrawColor(180);
  pdf.Cell(190, 0, "", 1, 1);
  pdf.SetDrawColor(0);
}

}  // namespace

PRRICC::PRRICC(registry::ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}
void PRRICC::Footer() { registry::RegistryFooter(*this, env_); }

void PRRICC::HEADER(bool) {
  SetFont("Arial", "BI", 20);
  Cell(0, 10, "Riepilogo Ricavi Giornalieri", 0, 1, "C");
  SetFont("Arial", "BI", 12);
  Cell(0, 5, rt::RTrim(site_), 0, 1, "C");
  Ln(5);
  SetFont("Times", "", 10);
  // The widths add up to 190. The cells of the rows and totals in STPDF repeat these numbers, so a
  // change here must be made there as well.
  const std::pair<double, const char*> columns[] = {{25, "Codice"}, {75, "Descrizione"}, {15, "Q.tà"},   {20, "Ricavo"},
                                                    {20, "Costo"},  {20, "Utile"},       {15, "Ricarico"}};
  for (size_t i = 0; i < std::size(columns); ++i) {
    Cell(columns[i].first, 4, columns[i].second, 1, i + 1 == std::size(columns) ? 1 : 0, "C");
  }
}

bool PRRICC::STPDF(const std::string& file, const std::vector<TakingsRow>& rows, const std::string& from,
                   const std::string& to) {
  return pdf::RunReport(*this, file, [&] {
    Open();
    rt::Date day;
    double dayRevenue = 0, dayCost = 0, periodRevenue = 0, periodCost = 0;
    bool started = false;
    // Reads the day and its sums as they stand, so it must run before they are reset for the next
    // day.
    auto dayTotal = [&](bool last) {
      // 115 is the width of the first three columns, so the rule lies above revenue, cost and
      // profit only.
      Cell(115, 0, "");
      Cell(60, 0, "", 1, 1);
      Cell(115, 4, "Totale giornaliero " + rt::DTOC(day) + "     ", 0, 0, "R");
      Cell(20, 4, Total(dayRevenue), 0, 0, "R");
      Cell(20, 4, Total(dayCost), 0, 0, "R");
      const double profit = dayRevenue - dayCost;
      Cell(20, 4, last || profit > 0 ? Total(profit) : "", 0, 0, "R");
      // The markup is worked out only on a cost other than zero, which keeps the division valid:
      // revenue 150 on cost 100 gives 50,00%.
      const bool markup = last ? dayCost > 0 : dayRevenue > 0 && dayCost != 0;
      Cell(15, 4, markup ? PlainPercent(100 * dayRevenue / dayCost - 100) : "", 0, 1, "R");
      if (!last) Cell(4, 4, "", 0, 1);
    };
    for (const TakingsRow& r : rows) {
      if (!started || r.site != site_) {
        // Set before AddPage, because the heading prints it.
        site_ = r.site;
        AddPage();
        SetFont("Times", "", 10);
      }
      if (!started || r.day != day) {
        if (started) {
          dayTotal(false);
          dayRevenue = dayCost = 0;
        }
        day = r.day;
        Cell(60, 4, "Data: " + rt::DTOC(day), 0, 1);
        GreyRule(*this);
      }
      started = true;
      Cell(25, 4, rt::RTrim(r.code), 0, 0, "R");
      MultiCell(75, 4, rt::RTrim(r.description), 0, "");
      // A long description wraps and leaves the cursor below its last line. Going back up by one
      // line height puts the figures beside that last line, and 110 is where the quantity column
      // begins.
      Ln(-4);
      SetX(110);
      Cell(15, 4, Whole(r.qty), 0, 0, "R");
      Cell(20, 4, Five(r.amount), 0, 0, "R");
      Cell(20, 4, Five(r.cost), 0, 0, "R");
      // A row with negative quantity shows neither profit nor markup, but its revenue and cost
      // still enter the totals below.
      if (r.qty < 0) {
        Cell(20, 4, "", 0, 1);
      } else {
        Cell(20, 4, Five(r.amount - r.cost), 0, 0, "R");
        Cell(15, 4, r.cost > 0 ? shell::NSTR(100 * r.amount / r.cost - 100, 1, 2) + "%" : "", 0, 1, "R");
      }
      GreyRule(*this);
      dayRevenue += r.amount;
      dayCost += r.cost;
      periodRevenue += r.amount;
      periodCost += r.cost;
    }
    // Without rows no page has been started, and the total needs one.
    if (!started) AddPage();
    dayTotal(true);
    // For a single day the period total would only repeat the daily one.
    if (from != to) {
      Cell(4, 4, "", 0, 1);
      Cell(115, 4, "Totale periodo dal " + from + " al " + to, 1, 0, "C");
      Cell(20, 4, Total(periodRevenue), 1, 0, "R");
      Cell(20, 4, Total(periodCost), 1, 0, "R");
      Cell(20, 4, Total(periodRevenue - periodCost), 1, 0, "R");
      Cell(15, 4, periodCost != 0 ? PlainPercent(100 * periodRevenue / periodCost - 100) : "", 1, 1, "R");
    }
    Output(file);
  });
}

// Reads the payments marked "X", both scope bounds being that mark. If the table can't be opened
// the list is empty, and the report then shows the takings without commissions.
std::vector<PaymentCommission> CounterPayments() {
  std::vector<PaymentCommission> list;
  auto pag = data::OpenTable("PAGAMEN", {}, true, true);
  if (!pag || !pag->IsOpen()) return list;
  pag->SetOrder("PAGAMENTO");
  pag->OrderScope(db::DbServer::kTop, std::string("X"));
  pag->OrderScope(db::DbServer::kBottom, std::string("X"));
  for (pag->GoTop(); !pag->Eof(); pag->Skip(1)) list.push_back({pag->Text("PAGAMENTO"), pag->Num("COMM")});
  return list;
}

PRSTAC::PRSTAC(registry::ReportEnv env) : MDPDF(std::nullopt, std::nullopt, env.fontFolder), env_(std::move(env)) {}
void PRSTAC::Footer() { registry::RegistryFooter(*this, env_); }

void PRSTAC::HEADER(bool) {
  SetFont("Arial", "BI", 20);
  Cell(0, 10, "Riepilogo Incassi e Commissioni", 0, 1, "C");
  Ln(5);
  SetFont("Times", "", 10);
  Cell(110, 4, "Pagamento", 1, 0, "C");
  Cell(35, 4, "Incasso", 1, 0, "C");
  Cell(15, 4, "%", 1, 0, "C");
  Cell(30, 4, "Commissioni", 1, 1, "C");
}

// The rows are taken by value because they are filtered and sorted here, while the caller's list
// stays as it was.
bool PRSTAC::STPDF(const std::string& file, std::vector<TakingsRow> rows, const std::vector<PaymentCommission>& payments,
                   const rt::Date& from, const rt::Date& to) {
  // The work table's order: day, then the payment text (25 characters).
  auto padded = [](const std::string& p) { return rt::PadR(p, 25); };
  std::erase_if(rows, [&](const TakingsRow& r) { return r.day < from || r.day > to; });
  // The loop below closes a group whenever the payment changes, so equal payments of a day must
  // stand together. The stable sort keeps the archive's order within a group.
  std::stable_sort(rows.begin(), rows.end(), [&](const TakingsRow& a, const TakingsRow& b) {
    return std::make_pair(rt::DTOS(a.day), padded(a.payment)) < std::make_pair(rt::DTOS(b.day), padded(b.payment));
  });
  // The first payment with the same 25 characters wins. A null result means no commission;
  // otherwise the pointer leads into `payments`, which outlives the drawing.
  auto lookup = [&](const std::string& text) -> const PaymentCommission* {
    for (const PaymentCommission& p : payments) {
      if (rt::Left(rt::PadR(p.description, 25), 25) == padded(text)) return &p;
    }
    return nullptr;
  };
  return pdf::RunReport(*this, file, [&] {
    Open();
    std::string site;
    bool started = false;
    rt::Date day;
    // Starting with the first row's payment keeps that row from being taken as a change of
    // payment.
    std::string payment = rows.empty() ? "" : rows.front().payment;
    const PaymentCommission* method = lookup(payment);
    double amount = 0, dayTakings = 0, dayCommission = 0, periodTakings = 0, periodCommission = 0;
    // Besides printing, it adds the commission to the day's sum, so it must run before dayTotal
    // and before the day is added to the period. Takings of 200 at 1.5 per cent add 3.
    auto paymentLine = [&] {
      Cell(110, 4, payment);
      Cell(35, 4, Total(amount), 0, 0, "R");
      if (method != nullptr && method->commission > 0) {
        const double commission = amount * method->commission / 100;
        Cell(15, 4, Total(method->commission), 0, 0, "R");
        Cell(30, 4, Total(commission), 0, 1, "R");
        dayCommission += commission;
      } else {
        Cell(15, 4, "");
        Cell(30, 4, "", 0, 1);
      }
    };
    auto dayTotal = [&] {
      Cell(110, 0, "");
      Cell(80, 0, "", 1, 1);
      Cell(110, 4, "Totale giornaliero " + rt::DTOC(day) + "     ", 0, 0, "R");
      Cell(35, 4, Total(dayTakings), 0, 0, "R");
      Cell(45, 4, Total(dayCommission), 0, 1, "R");
      Cell(4, 4, "", 0, 1);
    };
    for (const TakingsRow& r : rows) {
      if (!started || r.site != site) {
        site = r.site;
        AddPage();
        SetFont("Times", "", 10);
      }
      if (!started || r.day != day) {
        if (started) {
          paymentLine();
          dayTotal();
          periodTakings += dayTakings;
          periodCommission += dayCommission;
          amount = dayCommission = dayTakings = 0;
        }
        day = r.day;
        Cell(60, 4, "Data: " + rt::DTOC(day), 0, 1);
      }
      started = true;
      dayTakings += r.amount;
      if (padded(r.payment) == padded(payment)) {
        amount += r.amount;
      } else {
        // After a change of day the amount is 0 while `payment` still names the last one of the
        // day before; this test keeps an empty line for it from opening the new day.
        if (amount > 0) paymentLine();
        payment = r.payment;
        method = lookup(payment);
        amount = r.amount;
      }
    }
    if (!started) AddPage();
    // The last group has no following row to close it, so its line and its day are closed here, in
    // the same order as at a change of day.
    paymentLine();
    periodTakings += dayTakings;
    periodCommission += dayCommission;
    dayTotal();
    if (from != to) {
      Cell(4, 4, "", 0, 1);
      Cell(110, 4, "Totale periodo dal " + rt::DTOC(from) + " al " + rt::DTOC(to), 1, 0, "C");
      Cell(35, 4, Total(periodTakings), 1, 0, "R");
      Cell(15, 4, "", 1);
      Cell(30, 4, Total(periodCommission), 1, 1, "R");
    }
    Output(file);
  });
}

PRBSTA::PRBSTA(registry::ReportEnv env) : MDPDF(std::string("L"), std::nullopt, env.fontFolder), env_(std::move(env)) {}
void PRBSTA::Footer() { pdf::LandscapeListFooter(*this, env_.logo, env_.dealerFooter, env_.today); }

void PRBSTA::HEADER(bool) {
  SetFont("Times", "B", 12);
  Cell(0, 6, title_, 0, 1, "C");
  SetFont("Times", "B", 10);
  Cell(0, 6, rt::RTrim(site_), 0, 1, "C");
  Ln(5);
}

bool PRBSTA::STPDF(const std::string& file, const SalesStatistics& s, const std::string& site) {
  title_ = s.title + " " + s.subtitle;
  site_ = site;
  // The columns share a width of 262 to the right of the captions: 12 months get about 21.8 each,
  // 24 hours about 10.9. Without labels the full width stands in, which avoids a division by zero.
  const double width = s.labels.empty() ? 262 : 262.0 / static_cast<double>(s.labels.size());
  const bool endLabel = !s.endLabel.empty();
  return pdf::RunReport(*this, file, [&] {
    SetFont("Helvetica", "", 10);
    Open();
    AddPage();
    SetFont("Times", "", 10);
    // With an end label the texts mark column edges, so they start half a column to the left: the
    // centre of label h then falls on 25 + h * width, the left edge of column h.
    SetX(endLabel ? 25 - width / 2 : 25);
    for (const std::string& label : s.labels) Cell(width, 5, label, endLabel ? 0 : 1, 0, "C");
    if (endLabel) Cell(width, 5, s.endLabel, 0, 0, "C");
    SetFont("Times", "", s.labels.size() > 15 ? 8 : 9);
    const std::pair<const char*, const std::vector<double>*> series[] = {{"Incassi", &s.takings},
                                                                         {"N. vendite", &s.counts}};
    for (const auto& [caption, values] : series) {
      Ln(5);
      SetX(10);
      Cell(15, 5, caption, 1);
      for (const double v : *values) Cell(width, 5, Whole(v), 1, 0, "R");
    }
    Ln(5);
    SetX(10);
    const double y0 = GetY();
    // The caption wraps, and the height it takes becomes the height of the whole row. It is
    // written without a border; Rect draws the frame once that height is known.
    MultiCell(15, 3, "Incasso medio per vendita", 0, "");
    const double h = GetY() - y0;
    SetXY(25, y0);
    for (size_t c = 0; c < s.labels.size(); ++c) {
      // A column without sales stays blank, since there is nothing to divide by.
      Cell(width, h, s.counts[c] > 0 ? Whole(s.takings[c] / s.counts[c]) : "", 1, 0, "R");
    }
    Rect(10, y0, 15, h);
    SetXY(10, 72);
    ChartSettings chart;
    chart.width = 270;
    chart.height = 120;
    // The names follow the order of the two series handed to GDraw below.
    chart.names = {"Incasso", "N. vendite"};
    chart.decimals = 0;
    chart.divisor = 30;
    chart.firstColumn = s.firstColumn;
    chart.frame = false;
    chart.series = 2;
    chart.multipliers = {1, 1};
    chart.extraLabel = s.endLabel;
    SetY(GDraw(chart, {s.takings, s.counts}, s.labels));
    SetFont("Helvetica", "", 10);
    Output(file);
  });
}

}  // namespace till
