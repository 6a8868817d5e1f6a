// The filling of a new year from the year before: the previous year is
// brought up to date (indexes and counters, invoiced totals, stock), the
// tables flagged for copying are copied whole into the new year, whose
// indexes and counters are then rebuilt, the carry-over takes what is still
// open, the invoiced totals of the new year are worked out and the sites'
// opening stock becomes the copied per-site stock.
//
// Contract:
// - Runs with the new year already made (empty tables) and the working year;
//   the table folders point at the new year before and after.
// - Every flagged table is copied even when another one fails; the end box
//   names every table that failed and every problem of the carry-over. It
//   never reports the year as complete when something failed.
// - A making cut short (the new year's folder still holds its record,
//   data/year_making.h) goes on from its first step not done: what its
//   steps copied and carried is not copied or carried twice.
// - When the previous year's stock recomputation does not run whole (its
//   tables held elsewhere), nothing is copied: the end box names the step.
// - A table of the previous year that a colleague holds open keeps its
//   indexes as they were (they are in use, nothing to mend): a year made
//   whole then says so in one box, without calling for the maintenance.
#ifndef ZUBO_YEARS_NEW_YEAR_H_
#define ZUBO_YEARS_NEW_YEAR_H_

#include <functional>
#include <string>
#include <vector>

#include "years/carry_over.h"

namespace years {

// Copies every record of each table of groups 2 and 3 whose copy flag is
// set, from `previousFolder` into the empty tables of `newFolder`; returns
// the names of the tables that failed (did not open, or the append failed),
// having tried every one. A table `steps` notes as copied is not copied
// again.
std::vector<std::string> CopyFlaggedTables(const std::string& previousFolder, const std::string& newFolder,
                                           const SayStep& say = {}, data::YearSteps* steps = nullptr);

struct NewYearReport {
  // False when the previous year's stock recomputation did not run whole:
  // the filling then stopped before copying anything.
  bool stockRecomputed = true;
  std::vector<std::string> failedTables;
  CarryReport carry;
  bool siteStockCopied = false;
  bool Ok() const { return stockRecomputed && failedTables.empty() && carry.Ok() && siteStockCopied; }
};

// Fills the working year `year` from `year` - 1 and tells the user, in one
// box, what failed.
NewYearReport FillNewYear(const std::string& year, const SayStep& say = {});

// The box naming what failed; "" when all went well.
std::string NewYearProblemsText(const NewYearReport& report);

// The words of a new year made whole while a colleague held tables of the
// year before, whose indexes were then left as they were (nothing to mend).
std::string PreviousIndexesLeftText(const std::string& year, const std::string& previous,
                                    const std::vector<std::string>& busy);

}  // namespace years

#endif  // ZUBO_YEARS_NEW_YEAR_H_
