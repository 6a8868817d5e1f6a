#include "production/commdett_steps.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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

TCCOMM_LAVORAZIONI::TCCOMM_LAVORAZIONI(QWidget* parent)
    : QWidget(parent), browser_(new gui::DataBrowser(this)), hours_(new QLineEdit(this)), time_(new QLineEdit(this)) {
  setObjectName("TCCOMM_LAVORAZIONI");
  browser_->setObjectName("CTEMPI");
  hours_->setObjectName("SL_TOTORE");
  time_->setObjectName("SL_TOTTMP");
  for (QLineEdit* e : {hours_, time_}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
  }
  nodes_.SetOrder("TORDPROP");
  ScopeTo(nodes_, plant::JobKey(std::string(12, '*'), kCodeWidth) + "P");
  browser_->SetServer(&nodes_);
  AddStepColumns(*browser_);
  auto* up = ui::MakeImageButton(this, "FASESU", ui::SU(), "Muove il conto veso l' alto");
  auto* down = ui::MakeImageButton(this, "FASEGIU", ui::GIU(), "Muove il conto verso il basso");
  connect(up, &QPushButton::clicked, this, &TCCOMM_LAVORAZIONI::FASESU);
  connect(down, &QPushButton::clicked, this, &TCCOMM_LAVORAZIONI::FASEGIU);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(up);
  bottom->addWidget(down);
  bottom->addStretch();
  auto* label = new QLabel("Totale", this);
  label->setObjectName("FT_TOTTMP");
  label->setBuddy(hours_);
  bottom->addWidget(label);
  bottom->addWidget(hours_);
  bottom->addWidget(time_);
  layout->addLayout(bottom);
}

void TCCOMM_LAVORAZIONI::FILTRA(const std::string& nprot) {
  nodes_.SetOrder("TORDPROP");
  ScopeTo(nodes_, plant::JobKey(nprot, kCodeWidth) + "P");
  nodes_.GoTop();
  browser_->Refresh();
  const JobStepTotals t = StepTotalsOf(nprot);
  hours_->setText(Q(HoursText(t.hours, 2)));
  time_->setText(Q(TimeText(t.time)));
}

void TCCOMM_LAVORAZIONI::Move(int step) {
  if (nodes_.Eof()) return;
  if (registry::MOVFASE(nodes_, "ORDL", step) == registry::MoveOutcome::kInUse) {
    shell::WARNING("La lavorazione è utilizzata da un altro operatore,\rriprovare più tardi.");
  }
  browser_->Refresh();
}

}  // namespace production
