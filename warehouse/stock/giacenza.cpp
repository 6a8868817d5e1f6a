/*
 * Drives the stock report window: three exclusive radio buttons choose the order, and each enables
 * its own combo box as the filter. The constructor fills the boxes and ends with Update, which
 * empties and disables the two boxes not chosen and runs again on each switch. Request turns the
 * state of the window into a StockRequest, and STAMPA passes it with env_ to PrintStock, for
 * preview or for print.
 */
#include "warehouse/stock/giacenza.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "registry/boxanagrafica.h"
#include "tables/core/picklists.h"

namespace warehouse {
namespace {

// Typed text need not match an entry, and NoInsert keeps it out of the list. The sort touches only
// this function's own copy of the entries.
QComboBox* EditableList(QWidget* owner, const char* name, std::vector<std::string> entries, bool sorted) {
  auto* box = new QComboBox(owner);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  if (sorted) std::sort(entries.begin(), entries.end());
  for (const std::string& e : entries) box->addItem(QString::fromStdString(e));
  // Qt selects the first entry added to an empty box, so the selection is undone after filling.
  box->setCurrentIndex(-1);
  box->setEditText({});
  return box;
}

// Both calls are needed: with the index already at -1, setting it again would leave hand-typed
// text in place.
void Clear(QComboBox* box) {
  box->setCurrentIndex(-1);
  box->setEditText({});
}

}  // namespace

GIACENZA::GIACENZA(QWidget* owner, ReportEnv env)
    : ui::DetailDialog("Stampa giacenza di magazzino", owner),
      env_(std::move(env)),
      bySupplier_(new QRadioButton("Per fornitore", this)),
      byCategory_(new QRadioButton("Per categoria", this)),
      bySite_(new QRadioButton("Per magazzino", this)) {
  SetHelpTopic("Giacenza");
  suppliers_ = EditableList(this, "CBFORNITORI", registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers), true);
  // The all-categories entry first: it is recognised by its position.
  categories_ = EditableList(this, "CBCODM", tables::BOXCAT(), false);
  sites_ = EditableList(this, "CBSEDI", registry::BOXANAGRAFICA(registry::PickerMode::kSites), true);
  Button("SALVA")->setToolTip("F5 - Stampa");
  QPushButton* preview = AddBarButton("PREVIEW", "MONITOR", "Visualizza");
  connect(preview, &QPushButton::clicked, this, [this] { STAMPA(true); });
  bySupplier_->setObjectName("RBFORNITORE");
  byCategory_->setObjectName("RBCAT_MERC");
  bySite_->setObjectName("RBSEDI");
  auto* order = new QGroupBox("Ordinamento", this);
  auto* o = new QVBoxLayout(order);
  o->addWidget(bySupplier_);
  o->addWidget(byCategory_);
  o->addWidget(bySite_);
  auto* filter = new QGroupBox("Filtro", this);
  auto* f = new QVBoxLayout(filter);
  f->addWidget(suppliers_);
  f->addWidget(categories_);
  f->addWidget(sites_);
  Form()->addWidget(order, 0, 0);
  Form()->addWidget(filter, 0, 1);
  bySupplier_->setChecked(true);
  for (QRadioButton* b : {bySupplier_, byCategory_, bySite_}) {
    // A switch fires toggled for the button going off and for the one coming on; reacting to the
    // second alone runs Update once.
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) Update();
    });
  }
  Update();
  suppliers_->setFocus();
}

void GIACENZA::Update() {
  const std::pair<QRadioButton*, QComboBox*> pairs[] = {
      {bySupplier_, suppliers_}, {byCategory_, categories_}, {bySite_, sites_}};
  for (const auto& [button, box] : pairs) {
    if (!button->isChecked()) Clear(box);
    box->setEnabled(button->isChecked());
  }
}

StockRequest GIACENZA::Request() const {
  StockRequest r;
  r.order = bySite_->isChecked() ? StockOrder::kSite
            : byCategory_->isChecked() ? StockOrder::kCategory
                                       : StockOrder::kSupplier;
  r.supplier = suppliers_->currentText().toStdString();
  r.category = categories_->currentText().toStdString();
  // Compared by text, so typing the first entry counts like picking it. The count check keeps an
  // empty list from matching an empty field.
  r.allCategories = categories_->count() > 0 && categories_->currentText() == categories_->itemText(0);
  r.site = sites_->currentText().toStdString();
  return r;
}

void GIACENZA::STAMPA(bool preview) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PrintStock(env_, Request(), preview);
  QApplication::restoreOverrideCursor();
}

bool GIACENZA::Save() {
  STAMPA(false);
  return false;  // the window stays open for another print
}

void OpenGiacenza(QMdiArea* area) {
  GIACENZA dialog(area != nullptr ? area->window() : nullptr);
  dialog.exec();
}

}  // namespace warehouse
