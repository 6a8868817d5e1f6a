// VOLUMI:STAMPA without its window: the period check, the fill of S_STAT1
// from the invoices and DDT of the period (and the till's takings) for one
// of four breakdowns, and the print through PRVOLT ("Totale") or PRVOL.
//
// Contract:
// - A line counts once, on the date of its latest document, and only when
//   that document is an invoice or a DDT.
// - With a site chosen only that site's documents count, and the till's
//   takings (always the main site's) count only when no site is chosen.
// - Quantities are summed exactly (the work table keeps three decimals).
#ifndef ZUBO_WAREHOUSE_STOCK_VOLUMI_LOGIC_H_
#define ZUBO_WAREHOUSE_STOCK_VOLUMI_LOGIC_H_

#include <optional>
#include <string>

#include "platform/rt/date.h"
#include "warehouse/stock/report_frame.h"

namespace warehouse {

class S_STAT1;

enum class Breakdown { kTotal, kPurchases, kCustomers, kCategories };

struct VolumeRequest {
  rt::Date from;
  rt::Date to;
  Breakdown breakdown = Breakdown::kTotal;
  bool bySite = false;
  std::string site;  // "" for every site
};

// The period the window proposes: 1 January of the working year to today,
// or to 31 December when the working year is not today's.
std::pair<rt::Date, rt::Date> DefaultPeriod(int workingYear, const rt::Date& today);

// "CFROMDATA" or "CTODATA" when that day is not a day of the working year
// up to today (the last not before the first); nullopt when both are good.
std::optional<std::string> CheckPeriod(const VolumeRequest& r, int workingYear, const rt::Date& today);

// Fills `table` (empty, open alone) for the request.
void FillVolumes(S_STAT1& table, const VolumeRequest& r);

// The whole print: the period check ("Data non corretta"), the work table
// ("L' archivio di appoggio è occupato,"), the fill, the report, the print
// or viewer. The refused field on a bad period; "" otherwise.
std::string PrintVolumes(const ReportEnv& env, const VolumeRequest& r, int workingYear, bool preview);

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_VOLUMI_LOGIC_H_
