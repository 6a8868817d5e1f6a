/*
 * Lets the user choose a price list, its grouping, filters and output, and turns the widgets into
 * one PriceListRequest. Each toggle of a choice runs Update(), which clears and disables the
 * widgets that no longer apply. Both the preview and the save button end in STAMPA(), which builds
 * the request, has it checked and then exports or prints it. The dialog stays open after either,
 * so several lists can be produced in a row.
 */
#include "pricing/window/stampalistini.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "base/globals.h"
#include "platform/rt/date.h"
#include "registry/boxanagrafica.h"
#include "tables/core/picklists.h"

namespace pricing {
namespace {

// Starts with no entry selected and an empty text, which means no filter chosen yet. NoInsert
// keeps typed text out of the entries, so their positions stay fixed; the category filter relies
// on this, since its first entry is recognised by index.
QComboBox* EditableList(QWidget* owner, const char* name, const std::vector<std::string>& entries) {
  auto* box = new QComboBox(owner);
  box->setObjectName(name);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& e : entries) box->addItem(QString::fromStdString(e));
  box->setCurrentIndex(-1);
  box->setEditText({});
  return box;
}

}  // namespace

STAMPALISTINI::STAMPALISTINI(QWidget* owner)
    : ui::DetailDialog("Stampa Listini", owner),
      customers_(new QRadioButton("Listino Clienti", this)),
      internal_(new QRadioButton("Listino ad uso interno", this)),
      list_(new QComboBox(this)),
      bySupplier_(new QCheckBox("Fornitore", this)),
      byCategory_(new QCheckBox("Categoria", this)),
      suppliers_(nullptr),
      categories_(nullptr),
      onlyStock_(new QCheckBox("Solo articoli a magazzino / ordinati", this)),
      copies_(new QLineEdit("1", this)),
      export_(new QCheckBox("Esporta", this)),
      path_(new QLineEdit(this)),
      rightsA_(shell::Glob().rightsLetter == "A") {
  SetHelpTopic("Stampe listini");
  std::vector<std::string> suppliers = registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers);
  std::sort(suppliers.begin(), suppliers.end());
  suppliers_ = EditableList(this, "CBFORNITORI", suppliers);
  // The all-categories term first: recognised by its position.
  categories_ = EditableList(this, "CBCODM", tables::BOXCAT());
  Button("SALVA")->setToolTip("F5 - Stampa");
  QPushButton* preview = AddBarButton("PREVIEW", "MONITOR", "Visualizza il risultato");
  connect(preview, &QPushButton::clicked, this, [this] { STAMPA(true); });

  customers_->setObjectName("RBL_CLIENTI");
  internal_->setObjectName("RBL_INTERNO");
  list_->setObjectName("CBN_LISTINO");
  // Only the four lists can be chosen: no typed text names a field.
  for (const char* n : {"1", "2", "3", "4"}) list_->addItem(n);
  bySupplier_->setObjectName("FORN_CHECK");
  byCategory_->setObjectName("CAT_CHECK");
  onlyStock_->setObjectName("CBSOLOG");
  copies_->setObjectName("CCOPIE");
  // The validator lets 0 and an empty field through while typing; STAMPA() turns both into one
  // copy.
  copies_->setValidator(new QIntValidator(0, 99, copies_));
  export_->setObjectName("CBEXP");
  path_->setObjectName("CPATH");

  auto* lists = new QGroupBox("Selezione Listino", this);
  auto* l = new QGridLayout(lists);
  l->addWidget(customers_, 0, 0);
  l->addWidget(list_, 0, 1);
  l->addWidget(internal_, 1, 0);
  auto* order = new QGroupBox("Ordinamento", this);
  auto* o = new QVBoxLayout(order);
  o->addWidget(bySupplier_);
  o->addWidget(byCategory_);
  auto* filter = new QGroupBox("Filtro", this);
  auto* f = new QVBoxLayout(filter);
  f->addWidget(suppliers_);
  f->addWidget(categories_);
  auto* stock = new QGroupBox(this);
  auto* s = new QHBoxLayout(stock);
  s->addWidget(onlyStock_);
  auto* copiesLabel = new QLabel("n° Copie", stock);
  copiesLabel->setBuddy(copies_);
  s->addWidget(copiesLabel);
  s->addWidget(copies_);
  auto* exp = new QGroupBox(this);
  auto* e = new QHBoxLayout(exp);
  e->addWidget(export_);
  auto* pathLabel = new QLabel("Destinazione dati", exp);
  pathLabel->setBuddy(path_);
  e->addWidget(pathLabel);
  e->addWidget(path_, 1);
  Form()->addWidget(lists, 0, 0, 1, 2);
  Form()->addWidget(order, 1, 0);
  Form()->addWidget(filter, 1, 1);
  Form()->addWidget(stock, 2, 0, 1, 2);
  Form()->addWidget(exp, 3, 0, 1, 2);

  // The defaults are set before the toggled signals are connected, so Update() does not run for
  // each of them; the call at the end of the constructor brings all widgets into line once.
  customers_->setChecked(true);
  bySupplier_->setChecked(true);
  path_->setText(QString::fromStdString(shell::Glob().settings.expDat));
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{customers_, internal_, bySupplier_, byCategory_,
                                                                   export_}) {
    connect(b, &QAbstractButton::toggled, this, [this] { Update(); });
  }
  Update();
}

void STAMPALISTINI::Update() {
  // A filter whose tick is removed is emptied as well as disabled, because Request() reads the
  // text of both boxes whatever their state. Ticking it again starts from an empty filter.
  if (!bySupplier_->isChecked()) suppliers_->setEditText({});
  if (!byCategory_->isChecked()) {
    categories_->setCurrentIndex(-1);
    categories_->setEditText({});
  }
  suppliers_->setEnabled(bySupplier_->isChecked());
  categories_->setEnabled(byCategory_->isChecked());
  // With rights letter A neither the list number nor the internal list can be chosen, so the
  // selection stays on the customer list set at the start.
  list_->setEnabled(customers_->isChecked() && !rightsA_);
  internal_->setEnabled(!rightsA_);
  path_->setEnabled(export_->isChecked());
  Button("PREVIEW")->setEnabled(!export_->isChecked());
  Button("SALVA")->setToolTip(export_->isChecked() ? "F5 - Esporta" : "F5 - Stampa");
}

// Reads the widgets as they stand, then passes the result through ForRights with the current
// rights letter, so callers never get the raw widget state. The count test for categoryAll matters
// with an empty list: itemText(0) would then be empty and equal to an empty filter text.
PriceListRequest STAMPALISTINI::Request() const {
  PriceListRequest r;
  r.internal = internal_->isChecked();
  r.list = list_->currentText().toStdString();
  r.bySupplier = bySupplier_->isChecked();
  r.byCategory = byCategory_->isChecked();
  r.supplier = suppliers_->currentText().toStdString();
  r.category = categories_->currentText().toStdString();
  // The first entry is the all-categories term, whatever its text; a typed
  // text that equals it is that entry too.
  r.categoryAll = categories_->count() > 0 && categories_->currentText() == categories_->itemText(0);
  r.onlyStock = onlyStock_->isChecked();
  return ForRights(r, shell::Glob().rightsLetter);
}

void STAMPALISTINI::STAMPA(bool preview) {
  const PriceListRequest r = Request();
  // A refused request stops here, before anything is written or printed.
  if (const auto refusal = CheckPriceList(r)) {
    Refuse(refusal->field, refusal->message);
    return;
  }
  // A preview goes to the report even if the export box is ticked, so calling STAMPA(true) writes
  // no export file.
  if (export_->isChecked() && !preview) {
    // A failed export puts the focus on the destination folder, ready to be corrected.
    if (!ExportPriceList(r, path_->text().toStdString(), rt::Date::Today())) path_->setFocus();
    return;
  }
  // toInt() gives 0 for an empty text, so "" and "0" both print 1 copy, while "12" prints 12.
  const int copies = copies_->text().toInt();
  PrintPriceList(r, preview, copies < 1 ? 1 : copies);
}

bool STAMPALISTINI::Save() {
  STAMPA(false);
  return false;  // the dialog stays open
}

void OpenStampaListini(QMdiArea* area) {
  // The dialog lives on the stack and exec() blocks until it closes. Without an area it opens with
  // no parent.
  STAMPALISTINI dialog(area != nullptr ? area->window() : nullptr);
  dialog.exec();
}

}  // namespace pricing
