// INI_ANNO: what a new year takes over from the year before once its
// flagged tables have been copied: the opening stock, the open orders and
// the open other movements with their rows (renumbered with the new year's
// protocols), the open due dates, the attachments of items and the two
// other carried owner kinds with their files, and a previous-year invoiced
// totals row for every customer and supplier.
//
// Contract:
// - Runs in the new year's folder (the working year); the previous year is
//   read through its own files. Nothing asks the user; `say` shows each
//   step's line.
// - A table that does not open, an append the engine refuses, a record whose
//   lock is not had (it is then left unchanged) or a protocol the counter
//   does not give: the step goes on where it soundly can, and the problem is
//   named in the result. Nothing is written without its lock.
// - Renumbering is two-phase: every carried document's rows (header, public
//   administration references, lines and their extended rows) are collected
//   by record number before any number changes, so old and new numbers that
//   overlap never make a row move twice or follow the wrong document. Orders
//   take the next numbers first, in ascending old protocol, then movements.
// - A line of the previous year is carried once even when it belongs both to
//   a carried order and to a carried movement.
// - The open due dates a carry-over cut short had already brought are not
//   brought again (told by their date, document and subject, whatever their
//   state became since). Each is copied under its record's lock in the
//   previous year (15 s wait); one held past the wait is copied as it
//   stands and named in the report.
// - An attachment's file name is taken as a plain name inside the "doc"
//   folder: one that names another folder is not copied (and reported).
#ifndef ZUBO_YEARS_CARRY_OVER_H_
#define ZUBO_YEARS_CARRY_OVER_H_

#include <functional>
#include <string>
#include <vector>

namespace data {
class YearSteps;
}

namespace years {

struct CarryReport {
  // Readable lines naming what did not go as it should, in Italian.
  std::vector<std::string> problems;
  int orders = 0;     // carried orders
  int movements = 0;  // carried other movements
  int dueDates = 0;
  int attachments = 0;
  bool Ok() const { return problems.empty(); }
};

using SayStep = std::function<void(const std::string& line)>;

// `previousFolder`, `newFolder`: year folders with their trailing "/";
// `previousYear`: the four digits of the year before. `steps`, the record of
// the new year's making when it has one: the steps it notes as done are not
// run again.
CarryReport INI_ANNO(const std::string& previousFolder, const std::string& newFolder, const std::string& previousYear,
                     const SayStep& say = {}, data::YearSteps* steps = nullptr);

// The customers' and suppliers' previous-year rows of ANAFATTP (step 6 of
// the carry-over), each with the invoiced totals (TFATCLI, TFATFOR) the
// previous year's registry holds, rounded to whole units; a row already
// there is left as it is. Problems are added to `report`.
void TOTCFPRE(const std::string& previousYear, const std::string& previousFolder, const std::string& newFolder,
              CarryReport& report);

}  // namespace years

#endif  // ZUBO_YEARS_CARRY_OVER_H_
