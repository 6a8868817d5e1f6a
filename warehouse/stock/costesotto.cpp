/*
 * Runs one dialog for two stock prints and passes the operator's choice to PrintCostReport. The
 * mode given at construction sets the title and help topic and later selects the report, while the
 * radio buttons are read only when STAMPA runs. Save and the preview button both go through STAMPA
 * and differ only in the flag they pass.
 */
#include "warehouse/stock/costesotto.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

namespace warehouse {

COSTESOTTO::COSTESOTTO(QWidget* owner, CostMode mode, ReportEnv env)
    : ui::DetailDialog(mode == CostMode::kUnderStock ? "Stampa articoli sottoscorta" : "Stampa Variazione Costi",
                       owner),
      mode_(mode),
      env_(std::move(env)),
      bySupplier_(new QRadioButton("Per fornitori", this)),
      byCategory_(new QRadioButton("Per categorie", this)) {
  // Only the under-stock print has a help topic.
  if (mode == CostMode::kUnderStock) SetHelpTopic("Sottoscorta");
  Button("SALVA")->setToolTip("F5 - Stampa");
  QPushButton* preview = AddBarButton("PREVIEW", "MONITOR", "Visualizza");
  connect(preview, &QPushButton::clicked, this, [this] { STAMPA(true); });
  bySupplier_->setObjectName("RBFORNITORE");
  byCategory_->setObjectName("RBCAT_MERC");
  auto* order = new QGroupBox("Ordinamento", this);
  auto* o = new QHBoxLayout(order);
  o->addWidget(bySupplier_);
  o->addWidget(byCategory_);
  Form()->addWidget(order, 0, 0);
  // Checked from the start so the group shows a choice; STAMPA also falls back to supplier order
  // whenever the category button is off.
  bySupplier_->setChecked(true);
}

void COSTESOTTO::STAMPA(bool preview) {
  PrintCostReport(env_, mode_, byCategory_->isChecked() ? ItemSort::kCategory : ItemSort::kSupplier, preview);
}

bool COSTESOTTO::Save() {
  STAMPA(false);
  return false;  // the dialog stays open for another print
}

void OpenCosti(QMdiArea* area) {
  // A null area gives a dialog without owner. The dialog lives on the stack, which works because
  // exec() returns only after it closes.
  COSTESOTTO dialog(area != nullptr ? area->window() : nullptr, CostMode::kCosts);
  dialog.exec();
}

void OpenSottoscorta(QMdiArea* area) {
  COSTESOTTO dialog(area != nullptr ? area->window() : nullptr, CostMode::kUnderStock);
  dialog.exec();
}

}  // namespace warehouse
