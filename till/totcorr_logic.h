// The takings summaries of the counter-sale archive, without widgets: the
// daily revenue per item, the takings per sale with its payment, and the
// statistics of takings and number of sales by month, day of the month,
// day of the week (averaged per week) and hour (averaged per day).
//
// Contract:
// - Records are read through the archive's tag "DATACOMP": sale lines (TR
//   blank) or closing records (TR "X") of the period; a site text passes
//   the records whose SEDE begins with it (the empty text passes all).
// - A kit line's cost is the sum of VALORE over it and the records that
//   follow it with its composition number; those records make no row.
// - Revenue is recomputed sale by sale (NVEND, DATA, ORA) from the archived
//   prices and quantities, with the shares of the total discount and the
//   deduction as the till books them (ShareSale): the revenue of a sale's
//   lines plus their VAT is what the sale cashed, and a total-discount or
//   deduction row holds only what no goods line carries. A sale whose
//   archived nets or closing total are not those its prices give (closed
//   with a line discount kept beside the price) is read as stored, its VAT
//   taken from the net; the cents by which that misses the sale's closing
//   total go to the VAT of its largest line with VAT.
// - The numbers of weeks and days are plain integers: no period wraps, and
//   a column is averaged only when it holds sales.
#ifndef ZUBO_TILL_TOTCORR_LOGIC_H_
#define ZUBO_TILL_TOTCORR_LOGIC_H_

#include <string>
#include <vector>

#include "platform/rt/date.h"
#include "till/vcorrisp.h"

namespace till {

enum class TakingsKind { kRevenue = 1, kTakings, kYearly, kMonthly, kWeekly, kHourly };

// A row of the revenue (kind 1) or takings (kind 2) summary.
struct TakingsRow {
  std::string site;  // ORDEA
  rt::Date day;      // DDT_DATA
  std::string code;
  std::string description;
  double qty = 0;
  double amount = 0;  // PREZZO: revenue or sale total
  double vat = 0;     // revenue rows: the VAT of the same lines
  double cost = 0;    // COSTO_S
  std::string payment;  // PAG
};

struct SalesStatistics {
  std::string title;
  std::string subtitle;
  int firstColumn = 1;
  std::string endLabel;
  std::vector<std::string> labels;
  std::vector<double> takings;
  std::vector<double> counts;
};

std::vector<TakingsRow> RevenueRows(VCORRISP& archive, const rt::Date& from, const rt::Date& to,
                                    const std::string& site);
std::vector<TakingsRow> TakingsRows(VCORRISP& archive, const rt::Date& from, const rt::Date& to,
                                    const std::string& site);
// Kinds 3 to 6; `from` and `to` as the dialog fixed them.
SalesStatistics Statistics(VCORRISP& archive, TakingsKind kind, const rt::Date& from, const rt::Date& to,
                           const std::string& site, const std::string& workingYear);

// The Monday and the Sunday of a date's week.
rt::Date LUNEDATA(const rt::Date& d);
rt::Date DOMEDATA(const rt::Date& d);

}  // namespace till

#endif  // ZUBO_TILL_TOTCORR_LOGIC_H_
