/*
 * Builds two tabs over one job order: a tree whose work is left to an ESPLOSOTV pane, and a parts
 * list with its standard and effective totals. Each tab is loaded by its FILTRA, which takes the
 * job order's number. The tree tab makes its pane there and passes later calls on to it; the list
 * tab scopes its table, refreshes the browser and keeps the totals as numbers for printing.
 */
#include "production/commdett_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/globals.h"
#include "items/item_list.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "plant/upcomm.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/number.h"
#include "production/core/job_figures.h"
#include "production/core/node_id.h"
#include "production/core/prdistc.h"
#include "production/esplosotv.h"
#include "ui/form_look.h"

namespace production {

// ---- TCCOMM_PARTICOLARI ----

TCCOMM_PARTICOLARI::TCCOMM_PARTICOLARI(QWidget* parent, std::function<void(bool)> expandState)
    : QWidget(parent), expandState_(std::move(expandState)), layout_(new QVBoxLayout(this)) {
  setObjectName("TCCOMM_PARTICOLARI");
  layout_->setContentsMargins(0, 0, 0, 0);
}

TCCOMM_PARTICOLARI::~TCCOMM_PARTICOLARI() = default;

// A change of number destroys the pane, so pointers got from Pane() or its tree do not outlive it;
// the same number keeps the pane and calls BUILDTV.
void TCCOMM_PARTICOLARI::FILTRA(const std::string& nprot, const std::string& descr) {
  // The pane holds the job order's number from its making: a new job order
  // gets its pane once it has a number.
  if (pane_ == nullptr || code_ != nprot) {
    // Null on the first call, which delete accepts; later the widget's destructor also takes the
    // old pane out of layout_.
    delete pane_;
    code_ = nprot;
    ESPLOSOTV::Owner owner;
    owner.code = nprot;
    owner.descr = descr;
    owner.jobOrder = true;
    // Setting expand_ first makes this request an expansion even when the next turn would have
    // been a collapse.
    owner.expandAll = [this] {
      expand_ = true;
      EXPANDALL();
    };
    owner.pickItem = [this](items::ItemReceiver* receiver) {
      items::ItemListOpening opening;
      opening.receiver = receiver;
      opening.marker = "aa";
      (new items::ITEM(opening))->ExecModal(this);
    };
    pane_ = new ESPLOSOTV(nodes_, std::move(owner), this);
    layout_->addWidget(pane_);
  } else {
    pane_->BUILDTV();
  }
  // EXPANDALL flips the flag after using it, so the tree ends expanded and the next call collapses
  // it.
  expand_ = true;
  EXPANDALL();
  if (pane_->Tree()->topLevelItemCount() > 0) pane_->Tree()->scrollToItem(pane_->Tree()->topLevelItem(0));
}

// Until the first FILTRA there is no pane, and the pane commands do nothing.
void TCCOMM_PARTICOLARI::NUOVO() {
  if (pane_ != nullptr) pane_->NUOVO(false);
}

void TCCOMM_PARTICOLARI::DETTAGLIO() {
  if (pane_ != nullptr) pane_->DETTAGLIO();
}

void TCCOMM_PARTICOLARI::RIMUOVI() {
  if (pane_ != nullptr) pane_->RIMUOVI();
}

// Applies expand_, flips it, then reports the flipped value: called with true it expands and
// reports false, the next call collapses and reports true. The flip and the report happen even
// without a pane.
void TCCOMM_PARTICOLARI::EXPANDALL() {
  if (pane_ != nullptr) pane_->EXPANDCOLLAPSEALLCHILDS(expand_);
  expand_ = !expand_;
  if (expandState_) expandState_(expand_);
}

void TCCOMM_PARTICOLARI::STAMPA(const std::string& title) {
  if (pane_ != nullptr) pane_->STAMPA(title);
}

// ---- TCCOMM_RIEPILOGO ----

TCCOMM_RIEPILOGO::TCCOMM_RIEPILOGO(QWidget* parent)
    : QWidget(parent), parts_({}, true, true), browser_(new gui::DataBrowser(this)), stand_(new QLineEdit(this)),
      eff_(new QLineEdit(this)) {
  setObjectName("TCCOMM_RIEPILOGO");
  browser_->setObjectName("TCRIEBROW");
  stand_->setObjectName("T_STAND");
  eff_->setObjectName("T_EFF");
  for (QLineEdit* e : {stand_, eff_}) {
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
  }
  parts_.SetOrder("CODICE");
  browser_->SetServer(&parts_);
  browser_->AddColumn(gui::DataColumn::Field("COMPON", "Codice", 11));
  browser_->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", 44));
  browser_->AddColumn(gui::DataColumn::Field("UM", "U.M.", 5));
  browser_->AddColumn(gui::DataColumn::Field("QTA", "Q.tà Presunta", 13));
  browser_->AddColumn(gui::DataColumn::Field("QTAE", "Q.tà Effettiva", 13));
  // Worked out per row, not read from a field: 6 pieces at 2.00 show 12.00, and 4 standard hours
  // at 30.00 show 120.00.
  browser_->AddColumn(gui::DataColumn::Computed("COSTO_S", [](const db::DbServer& r) {
                        return db::Value(rt::Round(StandardCost(r), 2));
                      }, "Costo Presunto", 14)
                          .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  browser_->AddColumn(gui::DataColumn::Field("COSTOE", "Costo Effettivo", 14));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_, 1);
  auto* totals = new QHBoxLayout;
  totals->addStretch();
  auto* label = new QLabel("Totali", this);
  label->setBuddy(stand_);
  totals->addWidget(label);
  totals->addWidget(stand_);
  totals->addWidget(eff_);
  layout->addLayout(totals);
}

// The totals come from the job order's number, not from the browser's rows: standard costs of
// 12.00, 10.00 and 120.00 give 142.00.
void TCCOMM_RIEPILOGO::FILTRA(const std::string& nprot) {
  ScopeTo(parts_, plant::JobKey(nprot, kCodeWidth));
  parts_.GoTop();
  browser_->Refresh();
  const SummaryTotals t = SummaryTotalsOf(nprot);
  standard_ = t.standard;
  effective_ = t.effective;
  stand_->setText(ui::ItalianNumber(t.standard, 2));
  eff_->setText(ui::ItalianNumber(t.effective, 2));
}

void TCCOMM_RIEPILOGO::STAMPA(const std::string& title) {
  const std::string file = shell::Glob().programFolder + "PrDistC.pdf";
  // The report gets the same table the browser shows, so the current record is noted here and
  // restored after printing.
  const uint32_t current = parts_.RecNo();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  parts_.GoTop();
  PRDISTC report(ReportEnv::FromRun(), true);
  const bool written = report.STPDF(file, parts_, title, standard_, effective_);
  // Pairs with setOverrideCursor on both outcomes, since Qt stacks override cursors; a failed
  // report skips only PROPFILE.
  QApplication::restoreOverrideCursor();
  parts_.GoTo(current);
  browser_->Refresh();
  if (written) pdf::PROPFILE({file}, "", 1, true, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
}

}  // namespace production
