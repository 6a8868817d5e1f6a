#include "production/itemdiba_steps.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "production/core/job_figures.h"
#include "production/core/node_id.h"
#include "production/core/partcom.h"
#include "production/qt_text.h"

namespace production {

void AddStepColumns(gui::DataBrowser& browser) {
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  browser.AddColumn(gui::DataColumn::Field("ORDL", "Priorità", 7).SetAlignment(right));
  browser.AddColumn(gui::DataColumn::Field("COMPON", "Codice", 11));
  browser.AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", 36));
  browser.AddColumn(gui::DataColumn::Field("OGGETTO", "Oggetto", 33));
  browser.AddColumn(gui::DataColumn::Field("UM", "U.M.", 5));
  browser.AddColumn(gui::DataColumn::Computed("QTALAV", [](const db::DbServer& r) {
                        return db::Value(HoursText(StepHours(static_cast<const data::DataTable&>(r)), 3));
                      }, "Ore St.", 11).SetAlignment(right));
  browser.AddColumn(gui::DataColumn::Computed("TTEMPO", [](const db::DbServer& r) {
                        return db::Value(TimeText(StepTime(r)));
                      }, "Durata", 11).SetAlignment(right));
}

TABCOMP_LAVORAZIONE::TABCOMP_LAVORAZIONE(std::string code, QWidget* parent)
    : QWidget(parent),
      code_(std::move(code)),
      nodes_({}, true, true),
      browser_(new gui::DataBrowser(this)),
      hours_(new QLineEdit(this)),
      time_(new QLineEdit(this)) {
  setObjectName("TABCOMP_LAVORAZIONE");
  browser_->setObjectName("CTEMPI");
  hours_->setObjectName("SL_TOTORE");
  time_->setObjectName("SL_TOTTMP");
  for (QLineEdit* e : {hours_, time_}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
  }
  nodes_.SetOrder("TORDPROP");
  ScopeTo(nodes_, RootCode(code_) + "P");
  browser_->SetServer(&nodes_);
  AddStepColumns(*browser_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  auto* label = new QLabel("Totale", this);
  label->setObjectName("FT_TOTTMP");
  label->setBuddy(hours_);
  bottom->addWidget(label);
  bottom->addWidget(hours_);
  bottom->addWidget(time_);
  layout->addLayout(bottom);
}

void TABCOMP_LAVORAZIONE::FILTRA() {
  nodes_.SetOrder("TORDPROP");
  ScopeTo(nodes_, RootCode(code_) + "P");
  nodes_.GoTop();
  const StepTotals t = RICALCOLA(nodes_);
  browser_->Refresh();
  hours_->setText(Q(t.standardText));
  time_->setText(Q(rt::AllTrim(t.workedText)));
}

}  // namespace production
