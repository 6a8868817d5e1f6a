/*
 * Computes a job order's cost and time figures, one function per row and one per total. The totals
 * open their own cursor, scope it to the job and call the row functions, so a change to a row's
 * rule reaches its total too.
 */
#include "production/core/job_figures.h"

#include <algorithm>
#include <optional>

#include "items/core/ore.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/upcomm.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "production/core/node_id.h"

namespace production {

double StandardCost(const db::DbServer& part) {
  // The cast is unchecked: the caller must pass a cursor that really is a DataTable.
  const auto& t = static_cast<const data::DataTable&>(part);
  return t.Num("QTA") * t.Num("COSTO_ULT");
}

SummaryTotals SummaryTotalsOf(std::string_view nprot) {
  SummaryTotals out;
  plant::COMMPA parts({}, true, true);
  if (!parts.IsOpen() || !parts.SetOrder("CODICE")) return out;
  ScopeTo(parts, plant::JobKey(nprot, kCodeWidth));
  for (parts.GoTop(); !parts.Eof(); parts.Skip()) {
    out.standard += StandardCost(parts);
    out.effective += parts.COSTOE();
  }
  return out;
}

// "0:15" is 0.25 hours; with QTAL 2 and QTA 4 the step takes 2 hours. With H set, QTA is left out.
double StepTime(const db::DbServer& step) {
  const auto& t = static_cast<const data::DataTable&>(step);
  const double time = items::ORE2DECI(t.Text("DURATA")) * t.Num("QTAL");
  return t.Flag("H") ? time : time * t.Num("QTA");
}

JobStepTotals StepTotalsOf(std::string_view nprot) {
  JobStepTotals out;
  plant::COMMPA_V nodes({}, true, true);
  if (!nodes.IsOpen() || !nodes.SetOrder("TORDPROP")) return out;
  ScopeTo(nodes, plant::JobKey(nprot, kCodeWidth) + "P");
  bool anyStep = false;
  for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
    const std::optional<double> hours = StepHours(nodes);
    out.hours += hours.value_or(0);
    out.hoursKnown = out.hoursKnown || hours.has_value();
    anyStep = true;
    out.time += StepTime(nodes);
  }
  // No steps means a known total of zero, whereas steps that all lack hours leave the flag false,
  // as does a table that fails to open.
  if (!anyStep) out.hoursKnown = true;
  return out;
}

std::string HoursText(double hours, int decimals) { return rt::FormatItalian(hours, decimals, false); }

std::string TimeText(double hours) { return rt::AllTrim(items::DECI2ORE(hours)); }

}  // namespace production
