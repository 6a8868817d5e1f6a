/*
 * Lays out the list of an item's processing steps with read-only totals of hours and time beneath
 * it, and provides the tab page that shows it for one item. The pane builder connects a node table
 * to a browser and hands back the widgets; the page keeps its own table scoped to the step nodes
 * and reloads rows and totals together.
 */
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
                        // The cast requires the browser's server to be a DataTable, as
                        // MakeStepsPane's parameter ensures. A step without standard hours shows a
                        // blank, not 0.
                        const auto hours = StepHours(static_cast<const data::DataTable&>(r));
                        return db::Value(hours ? HoursText(*hours, 3) : std::string());
                      }, "Ore St.", 11).SetAlignment(right));
  browser.AddColumn(gui::DataColumn::Computed("TTEMPO", [](const db::DbServer& r) {
                        return db::Value(TimeText(StepTime(r)));
                      }, "Durata", 11).SetAlignment(right));
}

// The widgets are children of the pane, which deletes them; the returned struct only points to
// them. The pane must not have a layout yet, since one is installed here.
StepsPane MakeStepsPane(QWidget& pane, data::DataTable& nodes) {
  StepsPane p;
  p.browser = new gui::DataBrowser(&pane);
  p.hours = new QLineEdit(&pane);
  p.time = new QLineEdit(&pane);
  p.browser->setObjectName("CTEMPI");
  p.hours->setObjectName("SL_TOTORE");
  p.time->setObjectName("SL_TOTTMP");
  for (QLineEdit* e : {p.hours, p.time}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
  }
  p.browser->SetServer(&nodes);
  AddStepColumns(*p.browser);
  auto* layout = new QVBoxLayout(&pane);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(p.browser, 1);
  p.bottom = new QHBoxLayout;
  p.bottom->addStretch();
  auto* label = new QLabel("Totale", &pane);
  label->setObjectName("FT_TOTTMP");
  label->setBuddy(p.hours);
  p.bottom->addWidget(label);
  p.bottom->addWidget(p.hours);
  p.bottom->addWidget(p.time);
  layout->addLayout(p.bottom);
  return p;
}

TABCOMP_LAVORAZIONE::TABCOMP_LAVORAZIONE(std::string code, QWidget* parent)
    : QWidget(parent), code_(std::move(code)), nodes_({}, true, true) {
  setObjectName("TABCOMP_LAVORAZIONE");
  nodes_.SetOrder("TORDPROP");
  // The "P" after the item's key narrows the scope to the step nodes, so the TORDPROP order has to
  // be set first.
  ScopeTo(nodes_, RootCode(code_) + "P");
  const StepsPane p = MakeStepsPane(*this, nodes_);
  browser_ = p.browser;
  hours_ = p.hours;
  time_ = p.time;
}

void TABCOMP_LAVORAZIONE::FILTRA() {
  nodes_.SetOrder("TORDPROP");
  ScopeTo(nodes_, RootCode(code_) + "P");
  nodes_.GoTop();
  // The totals are taken from the same table object the browser shows, so the browser is refreshed
  // afterwards.
  const StepTotals t = RICALCOLA(nodes_);
  browser_->Refresh();
  hours_->setText(Q(t.standardText));
  time_->setText(Q(rt::AllTrim(t.workedText)));
}

}  // namespace production
