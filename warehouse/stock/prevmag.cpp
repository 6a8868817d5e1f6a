/*
 * Lets the user pick one of three forecasts and an optional filter, then hands the request to the
 * printing code. Radio buttons and filter lists are paired by index, and that index is also the
 * ForecastBy value. A change of choice runs Update, which leaves only the matching list usable.
 * Both the save button and the preview button end in STAMPA, which builds the request from the
 * widgets at that moment.
 */
#include "warehouse/stock/prevmag.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "base/globals.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "tables/core/picklists.h"

namespace warehouse {
namespace {

// The entries come by value, so trimming and sorting work on a copy. NoInsert keeps typed text
// from being added to the list.
QComboBox* EditableList(QWidget* owner, const char* name, std::vector<std::string> entries) {
  auto* box = new QComboBox(owner);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  for (std::string& e : entries) e = rt::RTrim(e);
  std::sort(entries.begin(), entries.end());
  for (const std::string& e : entries) box->addItem(QString::fromStdString(e));
  // Adding the first item selects it, so the selection is cleared after filling: an empty text
  // means no filter.
  box->setCurrentIndex(-1);
  box->setEditText({});
  return box;
}

}  // namespace

PREVMAG::PREVMAG(QWidget* owner, ReportEnv env) : ui::DetailDialog("Ordini e previsioni", owner), env_(std::move(env)) {
  SetHelpTopic("Previsione");
  std::vector<std::string> categories = tables::BOXCAT();
  // The category codes alone: the all-categories entry is not a filter here.
  if (!categories.empty()) categories.erase(categories.begin());
  // The order must follow ForecastBy, since Request casts the index to it.
  const char* names[] = {"RBCAT_MERC", "RBCLI", "RBFORNITORE"};
  const char* texts[] = {"Per categoria", "Per cliente", "Per fornitore"};
  filters_[0] = EditableList(this, "CBCODM", categories);
  filters_[1] = EditableList(this, "CBCLI", registry::BOXANAGRAFICA(registry::PickerMode::kCustomers));
  filters_[2] = EditableList(this, "CBFORNITORI", registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers));
  auto* order = new QGroupBox("Ordinamento", this);
  auto* filter = new QGroupBox("Filtro", this);
  auto* o = new QGridLayout(order);
  auto* f = new QGridLayout(filter);
  for (int i = 0; i < 3; ++i) {
    choices_[i] = new QRadioButton(texts[i], order);
    choices_[i]->setObjectName(names[i]);
    o->addWidget(choices_[i], i, 0);
    f->addWidget(filters_[i], i, 0);
    // A switch toggles two buttons; reacting only to the one turned on updates once.
    connect(choices_[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) Update();
    });
  }
  Form()->addWidget(order, 0, 0);
  Form()->addWidget(filter, 0, 1);
  Button("SALVA")->setToolTip("F5 - Stampa");
  QPushButton* preview = AddBarButton("PREVIEW", "MONITOR", "Visualizza");
  connect(preview, &QPushButton::clicked, this, [this] { STAMPA(true); });
  const std::string rights = shell::Glob().rightsLetter;
  // The category choice stays open to both letters; there FillForecast withholds the amounts
  // instead.
  if (rights == "V") Choice(ForecastBy::kSupplier)->setEnabled(false);
  if (rights == "A") Choice(ForecastBy::kCustomer)->setEnabled(false);
  Choice(ForecastBy::kCategory)->setChecked(true);
  Update();
  filters_[0]->setFocus();
}

void PREVMAG::Update() {
  for (int i = 0; i < 3; ++i) {
    const bool on = choices_[i]->isChecked();
    if (!on) {
      filters_[i]->setCurrentIndex(-1);
      filters_[i]->setEditText({});
    }
    filters_[i]->setEnabled(on);
  }
}

// Only the checked choice's text is read, untrimmed; FillForecast trims it.
ForecastRequest PREVMAG::Request() const {
  ForecastRequest r;
  for (int i = 0; i < 3; ++i) {
    if (choices_[i]->isChecked()) {
      r.by = static_cast<ForecastBy>(i);
      r.filter = filters_[i]->currentText().toStdString();
    }
  }
  r.rights = shell::Glob().rightsLetter;
  return r;
}

void PREVMAG::STAMPA(bool preview) {
  // Override cursors stack, so each one set needs its own restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PrintForecast(env_, Request(), preview);
  QApplication::restoreOverrideCursor();
}

bool PREVMAG::Save() {
  STAMPA(false);
  return false;  // the dialog stays open for another print
}

void OpenPrevmag(QMdiArea* area) {
  PREVMAG dialog(area != nullptr ? area->window() : nullptr);
  dialog.exec();
}

}  // namespace warehouse
