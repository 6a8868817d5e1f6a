/*
 * Turns the counter-sale archive into rows and columns for the takings reports. Scope sets order,
 * site filter and period on the shared archive cursor, and the readers then walk it to the end, so
 * each new pass needs a new Scope or a GoTop. RevenueRows makes two passes: the closing records
 * give each sale's total, then SaleRevenues works out net and VAT by record number, and the rows
 * add these up by item and day. TakingsRows and Statistics read closing records only.
 */
#include "till/totcorr_logic.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"
#include "till/sale_amounts.h"
#include "till/till_db.h"

namespace till {
namespace {

// Indexed by month minus 1.
const char* const kMonthNames[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                   "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
// Monday comes first, to match DOWIT, which counts Monday as 1.
const char* const kDayNames[] = {"Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica"};

// The archive in tag DATACOMP, scoped to one kind of record over the period,
// filtered by site.
void Scope(VCORRISP& a, const std::string& tr, const std::string& from, const std::string& to,
           const std::string& site) {
  a.SetOrder("DATACOMP");
  // The archive object is reused from pass to pass, so an earlier site filter has to go before a
  // new one is set, or when no site is asked for.
  a.ClearFilter();
  if (!site.empty()) {
    a.SetFilter([site](const db::DbServer& r) {
      const db::Value v = r.FieldGet("SEDE");
      const auto* s = std::get_if<std::string>(&v);
      return s != nullptr && rt::Left(*s, static_cast<long>(rt::Len(site))) == site;
    }, "SEDE = site");
  }
  // The bounds are the record mark followed by the date, such as "X20240301" and "X20240331". The
  // yearly statistics pass empty dates, which leaves the bare mark on both sides.
  a.OrderScope(db::DbServer::kTop, tr + from);
  a.OrderScope(db::DbServer::kBottom, tr + to);
  a.GoTop();
}

struct LineRevenue {
  double net = 0;
  double vat = 0;
};

// Closing records and sale lines are matched through this text, so both passes must build it here.
// It reads the record the cursor stands on.
std::string SaleKey(VCORRISP& a) { return a.NVEND() + rt::DTOS(a.DATA()) + a.ORA(); }

// The revenue and VAT of every line record in the current scope, by record.
// `cashed` holds the closing total of each sale that has one.
std::map<uint32_t, LineRevenue> SaleRevenues(VCORRISP& a, const std::map<std::string, double>& cashed) {
  struct Line {
    uint32_t recno;
    SaleAmountLine amount;
    double stored;
  };
  std::map<std::string, std::vector<Line>> sales;
  for (a.GoTop(); !a.Eof(); a.Skip(1)) {
    // A type "U" record with no code and a negative price is a deduction on the whole sale: a
    // price of -5 enters the shares as a special line of 5, quantity 1, without VAT.
    const bool special = a.TIPO() == "U" && rt::AllTrim(a.CODICE()).empty() && a.PREZZO() < 0;
    const SaleAmountLine amount = special ? SaleAmountLine{true, -a.PREZZO(), 1, 0}
                                          : SaleAmountLine{false, a.PREZZO(), a.QTA(), a.ALI_IVA()};
    sales[SaleKey(a)].push_back({a.RecNo(), amount, a.T_PREZZO()});
  }
  std::map<uint32_t, LineRevenue> out;
  for (auto& [key, lines] : sales) {
    // The tag does not return a sale's lines in the order they were written, so they are put back
    // in record order before sharing. From here on lines, amounts and shared.lines correspond by
    // index.
    std::sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) { return x.recno < y.recno; });
    std::vector<SaleAmountLine> amounts;
    for (const Line& l : lines) amounts.push_back(l.amount);
    const SaleAmounts shared = ShareSale(amounts);
    const auto closing = cashed.find(key);
    // A line discount kept beside the list price can move a net by a cent
    // only; the sale's own total tells such a sale from one priced net.
    const bool asBooked =
        (closing == cashed.end() || std::fabs(shared.total - closing->second) < 0.005) &&
        std::all_of(lines.begin(), lines.end(), [&, i = size_t{0}](const Line& l) mutable {
          // The counter i walks shared.lines in step with the lines that all_of visits. A
          // difference of one cent passes and two cents fail; special lines are not compared.
          const LineAmount& s = shared.lines[i++];
          return l.amount.special || std::fabs(s.net - l.stored) < 0.015;
        });
    if (asBooked) {
      for (size_t i = 0; i < lines.size(); ++i) out[lines[i].recno] = {shared.lines[i].net, shared.lines[i].vat};
      continue;
    }
    // Read as stored: a line's VAT from its net, which can miss the VAT the
    // sale booked by a cent a line; that rounding goes to the largest line
    // with VAT, so that the sale's revenue and VAT are what it cashed.
    double booked = 0;
    // lines.size() stands for "no line with VAT found yet".
    size_t largest = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      const LineRevenue r{l.stored, pricing::RoundComputed(l.stored * l.amount.rate / 100, 2)};
      out[l.recno] = r;
      booked += r.net + r.vat;
      // Compared by absolute value, so that a large negative line counts as well; on a tie the
      // first line stays.
      if (l.amount.rate > 0 && (largest == lines.size() || std::fabs(l.stored) > std::fabs(lines[largest].stored))) {
        largest = i;
      }
    }
    if (closing == cashed.end() || largest == lines.size()) continue;
    const double rest = pricing::RoundComputed(closing->second - booked, 2);
    // Only a gap that rounding can explain is moved: about a cent a line. Three lines allow less
    // than 0.035, so 0.03 goes to the VAT and 0.04 is left alone.
    if (std::fabs(rest) < 0.01 * static_cast<double>(lines.size()) + 0.005) {
      LineRevenue& r = out[lines[largest].recno];
      r.vat = pricing::RoundComputed(r.vat + rest, 2);
    }
  }
  return out;
}

}  // namespace

// Wednesday 6 March 2024 is day 3, so Monday is two days back, 4 March, and Sunday four days on,
// 10 March.
rt::Date LUNEDATA(const rt::Date& d) { return d - (DOWIT(d) - 1); }
rt::Date DOMEDATA(const rt::Date& d) { return d + (7 - DOWIT(d)); }

std::vector<TakingsRow> RevenueRows(VCORRISP& a, const rt::Date& from, const rt::Date& to, const std::string& site) {
  std::vector<TakingsRow> rows;
  std::map<std::string, double> cashed;
  // The closing totals are collected first, because SaleRevenues needs them to judge each sale.
  for (Scope(a, "X", rt::DTOS(from), rt::DTOS(to), site); !a.Eof(); a.Skip(1)) cashed[SaleKey(a)] = a.T_PREZZO();
  Scope(a, " ", rt::DTOS(from), rt::DTOS(to), site);
  const std::map<uint32_t, LineRevenue> revenues = SaleRevenues(a, cashed);
  // SaleRevenues has left the cursor at the end of the scope.
  a.GoTop();
  std::string code;
  rt::Date day;
  bool any = false;
  while (!a.Eof()) {
    // Only neighbouring records are joined, so the tag must bring a day's records of one item
    // together.
    if (!any || a.CODICE() != code || a.DATA() != day) {
      TakingsRow r;
      r.site = a.SEDE();
      r.day = a.DATA();
      r.code = a.CODICE();
      const std::string kind = a.TIPO();
      // Type "U" is tested before the empty code, since a deduction has no code either and would
      // otherwise be shown as an item outside the stock.
      r.description = kind == "U"                         ? " >> SCONTI VARI"
                      : rt::AllTrim(a.CODICE()).empty() ? " -- FUORI MAGAZZINO"
                                                          : rt::RTrim(a.DESCRIZ());
      rows.push_back(r);
      code = a.CODICE();
      day = a.DATA();
      any = true;
    }
    TakingsRow& r = rows.back();
    // Rounded at each step so that binary fractions don't pile up in the quantity.
    r.qty = rt::Round(r.qty + a.QTA(), 2);
    const auto revenue = revenues.find(a.RecNo());
    if (revenue != revenues.end()) {
      r.amount += revenue->second.net;
      r.vat += revenue->second.vat;
    }
    r.cost += a.VALORE();
    if (a.TIPO() == "C") {
      const std::string composition = a.N_COMP();
      double cost = 0;
      // The loop starts on the kit line itself and stops on the first record with another
      // composition number. The continue below is needed: one more Skip would lose that record.
      while (!a.Eof() && a.N_COMP() == composition) {
        cost += a.VALORE();
        a.Skip(1);
      }
      r.cost = cost;
      continue;
    }
    a.Skip(1);
  }
  return rows;
}

std::vector<TakingsRow> TakingsRows(VCORRISP& a, const rt::Date& from, const rt::Date& to, const std::string& site) {
  std::vector<TakingsRow> rows;
  for (Scope(a, "X", rt::DTOS(from), rt::DTOS(to), site); !a.Eof(); a.Skip(1)) {
    TakingsRow r;
    r.site = a.SEDE();
    r.day = a.DATA();
    r.amount = a.T_PREZZO();
    r.payment = a.PAGAMENTO();
    rows.push_back(r);
  }
  return rows;
}

SalesStatistics Statistics(VCORRISP& a, TakingsKind kind, const rt::Date& fromArg, const rt::Date& toArg,
                           const std::string& site, const std::string& workingYear) {
  SalesStatistics s;
  rt::Date from = fromArg;
  rt::Date to = toArg;
  long divisor = 1;
  switch (kind) {
    case TakingsKind::kYearly:
      s.title = "Vendite annuali";
      s.subtitle = workingYear;
      s.labels.assign(std::begin(kMonthNames), std::end(kMonthNames));
      Scope(a, "X", "", "", site);
      break;
    case TakingsKind::kMonthly: {
      s.title = "Vendite mensili ";
      s.subtitle = kMonthNames[from.Month() - 1];
      for (int d = 1; d <= rt::Date::DaysInMonth(from.Year(), from.Month()); ++d) s.labels.push_back(std::to_string(d));
      Scope(a, "X", rt::DTOS(from), rt::DTOS(to), site);
      break;
    }
    case TakingsKind::kWeekly: {
      // The period is widened to whole weeks, so that each weekday occurs equally often: 6 to 12
      // March 2024 becomes 4 to 17 March, 14 days, and the divisor is 2.
      from = LUNEDATA(from);
      to = DOMEDATA(to);
      divisor = (to - from + 1) / 7;
      s.title = "Statistica settimanale";
      s.subtitle = "dal " + rt::DTOC(from) + "  al " + rt::DTOC(to);
      if (divisor > 1) s.subtitle += "   [" + std::to_string(divisor) + " settimane]";
      s.labels.assign(std::begin(kDayNames), std::end(kDayNames));
      Scope(a, "X", rt::DTOS(from), rt::DTOS(to), site);
      break;
    }
    default: {
      divisor = to - from + 1;
      s.title = "Statistica oraria";
      s.subtitle = divisor == 1 ? "giorno " + rt::DTOC(from)
                                : "dal " + rt::DTOC(from) + "  al " + rt::DTOC(to) + "   [" +
                                      std::to_string(divisor) + " giorni]";
      for (int h = 0; h < 24; ++h) s.labels.push_back(std::to_string(h));
      // Hours are labelled at the edges of their columns, from 0 to a closing 24, so there is one
      // label more than columns.
      s.firstColumn = 0;
      s.endLabel = "24";
      Scope(a, "X", rt::DTOS(from), rt::DTOS(to), site);
      break;
    }
  }
  s.takings.assign(s.labels.size(), 0);
  s.counts.assign(s.labels.size(), 0);
  for (; !a.Eof(); a.Skip(1)) {
    const rt::Date d = a.DATA();
    size_t column = 0;
    switch (kind) {
      case TakingsKind::kYearly: column = static_cast<size_t>(d.Month() - 1); break;
      case TakingsKind::kMonthly: column = static_cast<size_t>(d.Day() - 1); break;
      case TakingsKind::kWeekly: column = static_cast<size_t>(DOWIT(d) - 1); break;
      default: column = static_cast<size_t>(rt::Val(rt::Left(a.ORA(), 2))); break;
    }
    // A negative column turns into a huge number when cast to size_t, so the one comparison
    // catches both ends of the range.
    if (column >= s.labels.size() || d.IsEmpty()) continue;
    s.takings[column] += a.T_PREZZO();
    s.counts[column] += 1;
  }
  // Takings and number of sales are divided alike: 30 sales over 2 weeks show as 15, and the
  // average per sale that the report works out stays the same.
  if ((kind == TakingsKind::kWeekly || kind == TakingsKind::kHourly) && divisor > 0) {
    for (size_t c = 0; c < s.labels.size(); ++c) {
      if (s.counts[c] > 0) {
        s.takings[c] /= static_cast<double>(divisor);
        s.counts[c] /= static_cast<double>(divisor);
      }
    }
  }
  return s;
}

}  // namespace till
