/*
 * Lists one job order's processing steps in TORDPROP order and lets the user move the current one
 * up or down. FILTRA scopes the table and fills the totals; Move hands that same table to MOVFASE
 * and then refreshes the browser.
 */
#include "production/commdett_steps.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/msgbox.h"
#include "plant/upcomm.h"
#include "platform/gui/data_browser.h"
#include "production/core/job_figures.h"
#include "production/core/node_id.h"
#include "production/itemdiba_steps.h"
#include "production/qt_text.h"
#include "registry/movfase.h"
#include "ui/images.h"

namespace production {

TCCOMM_LAVORAZIONI::TCCOMM_LAVORAZIONI(QWidget* parent) : QWidget(parent) {
  setObjectName("TCCOMM_LAVORAZIONI");
  nodes_.SetOrder("TORDPROP");
  // The asterisks fill the job order's place in the key until FILTRA supplies a number; the "P"
  // narrows the rows to steps, leaving materials out.
  ScopeTo(nodes_, plant::JobKey(std::string(12, '*'), kCodeWidth) + "P");
  const StepsPane p = MakeStepsPane(*this, nodes_);
  browser_ = p.browser;
  hours_ = p.hours;
  time_ = p.time;
  auto* up = ui::MakeImageButton(this, "FASESU", ui::SU(), "Muove il conto veso l' alto");
  auto* down = ui::MakeImageButton(this, "FASEGIU", ui::GIU(), "Muove il conto verso il basso");
  connect(up, &QPushButton::clicked, this, &TCCOMM_LAVORAZIONI::FASESU);
  connect(down, &QPushButton::clicked, this, &TCCOMM_LAVORAZIONI::FASEGIU);
  p.bottom->insertWidget(0, up);
  p.bottom->insertWidget(1, down);
}

void TCCOMM_LAVORAZIONI::FILTRA(const std::string& nprot) {
  // Set again so that the scope applies under TORDPROP whatever order the table was left in.
  nodes_.SetOrder("TORDPROP");
  ScopeTo(nodes_, plant::JobKey(nprot, kCodeWidth) + "P");
  nodes_.GoTop();
  browser_->Refresh();
  const JobStepTotals t = StepTotalsOf(nprot);
  // Unknown hours leave the field blank instead of showing a zero; the time is written either way.
  hours_->setText(t.hoursKnown ? Q(HoursText(t.hours, 2)) : QString());
  time_->setText(Q(TimeText(t.time)));
}

void TCCOMM_LAVORAZIONI::Move(int step) {
  // No current row, as in an empty list, means nothing to move.
  if (nodes_.Eof()) return;
  if (registry::MOVFASE(nodes_, "ORDL", step) == registry::MoveOutcome::kInUse) {
    shell::WARNING("La lavorazione è utilizzata da un altro operatore,\rriprovare più tardi.");
  }
  browser_->Refresh();
}

}  // namespace production
