// The figures a job order's summary and steps tabs show, from its flat list
// (COMMPA) and its tree (COMMPA_V): the standard cost of a part, the two
// totals of the summary, and the standard hours and time of each step with
// their totals.
//
// Contract:
// - The standard cost of a part is QTA x COSTO_ULT; the summary's standard
//   total sums those products unrounded, its effective total sums COSTOE.
// - A step's standard hours are StepHours' (its own, else its card's, else
//   none); its time is DURATA in hours x QTAL,
//   times QTA for a step that is not time-based. The totals are the sums of
//   what each row shows, so a total always agrees with its column.
#ifndef ZUBO_PRODUCTION_CORE_JOB_FIGURES_H_
#define ZUBO_PRODUCTION_CORE_JOB_FIGURES_H_

#include <string>
#include <string_view>

#include "platform/db/dbserver.h"
#include "production/core/partcom.h"

namespace production {

// The part the COMMPA cursor stands on.
double StandardCost(const db::DbServer& part);

struct SummaryTotals {
  double standard = 0;
  double effective = 0;
};
// Over the job order's parts.
SummaryTotals SummaryTotalsOf(std::string_view nprot);

// The step the COMMPA_V cursor stands on (its standard hours: StepHours).
double StepTime(const db::DbServer& step);

struct JobStepTotals {
  double hours = 0;          // the sum of the steps' hours that are known
  bool hoursKnown = false;   // some step's hours are known, or there is no step
  double time = 0;
};
// Over the job order's processing steps.
JobStepTotals StepTotalsOf(std::string_view nprot);

// As the tabs show them: hours with `decimals` decimals and the decimal
// comma, time as "h:mm", both without leading blanks.
std::string HoursText(double hours, int decimals);
std::string TimeText(double hours);

}  // namespace production

#endif  // ZUBO_PRODUCTION_CORE_JOB_FIGURES_H_
