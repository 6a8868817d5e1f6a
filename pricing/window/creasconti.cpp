/*
 * Shows the discount rules in a browser and lets the user find, add, change and remove them.
 * ChooseKind comes first: it scopes the table to one kind of subject and fills the subject list.
 * Picking from a list (OnSelect) or an item (SALVARIGA) then builds a Selection, looks it up with
 * FindRule and shows the discount found. NUOVO, SALVA and RIMUOVI leave the work on the table to
 * the rule functions and turn the RuleSave they return into messages and a refreshed window. The
 * lookups and saves share shown_, the discount last taken from the table.
 */
#include "pricing/window/creasconti.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <memory>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "items/item_list.h"
#include "platform/rt/text.h"
#include "pricing/gruppi_logic.h"
#include "pricing/window/listin0.h"
#include "registry/boxanagrafica.h"
#include "tables/core/picklists.h"

namespace pricing {
namespace {

// A list whose first entry is its "all" entry, the rest sorted.
void Fill(QComboBox* box, const std::string& allEntry, std::vector<std::string> entries) {
  // Sorting comes before the "all" entry is added, so that entry stays at index 0, where Selection
  // and ResetLists expect it. With an empty allEntry, index 0 is an ordinary entry.
  std::sort(entries.begin(), entries.end());
  box->clear();
  if (!allEntry.empty()) box->addItem(QString::fromStdString(allEntry));
  for (const std::string& e : entries) box->addItem(QString::fromStdString(e));
}

// The entries of a pick list without its leading "all" entry.
std::vector<std::string> WithoutFirst(std::vector<std::string> list) {
  // Has to happen before Fill sorts the entries, while the "all" entry is still first.
  if (!list.empty()) list.erase(list.begin());
  return list;
}

// The layout moves inner and extra into the new box as its children. The stretch of 1 gives spare
// width to inner, so a button passed as extra stays narrow.
QGroupBox* Boxed(QWidget* owner, const char* title, QWidget* inner, QWidget* extra = nullptr) {
  auto* box = new QGroupBox(title, owner);
  auto* layout = new QHBoxLayout(box);
  layout->addWidget(inner, 1);
  if (extra) layout->addWidget(extra);
  return box;
}

}  // namespace

CREASCONTI::CREASCONTI(QWidget* parent)
    : ui::ListWindow("Tabella Sconti", nullptr,
                     {{"AIUTO", "Aiuto", {}, true},
                      {"STAMPA", "Stampa", {}, false, -1, true},
                      {"NUOVO", "Assegna nuovo sconto", "NUOVO", false, 2},
                      {"RIMUOVI", "Rimuovi sconto", "ELIMINA", false, 6, true},
                      {"SALVA", "Modifica sconto selezionato", "SALVA", false, 5, true},
                      {"ABBANDONA", "Abbandona"}},
                     parent),
      subjectBox_(new QGroupBox(this)),
      subject_(new QComboBox(this)),
      supplier_(new QComboBox(this)),
      category_(new QComboBox(this)),
      type_(new QComboBox(this)),
      item_(new QLineEdit(this)),
      selArt_(new QPushButton("...", this)),
      discount_(new QLineEdit(this)),
      group_(new QRadioButton("Gruppo", this)),
      customer_(new QRadioButton("Cliente", this)),
      vendor_(new QRadioButton("Fornitore", this)) {
  auto table = std::make_unique<TSCONTI>();
  // The plain pointer is taken before the move, since the unique_ptr gives up the table in the
  // next call.
  table_ = table.get();
  Use(std::move(table));
  // ChooseKind sets its scope on this order, using the kind letter as the bound.
  table_->SetOrder(std::string_view("FORN"));
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("NOME", "Denominazione", 23));
  Browser()->AddColumn(gui::DataColumn::Field("FORNITORE", "Fornitore", 23));
  Browser()->AddColumn(gui::DataColumn::Field("CATEGORIA", "Categoria", 18));
  Browser()->AddColumn(gui::DataColumn::Field("TIPO", "Tipo", 18));
  Browser()->AddColumn(gui::DataColumn::Field("DESART", "Articolo", 20));
  Browser()->AddColumn(gui::DataColumn::Field("SCONTO", "Sconto", 13));
  Browser()->AddColumn(gui::DataColumn::Field("NSCONTO", "%", 6));
  SetHelpTopic("Sconti");

  subject_->setObjectName("CBSOGGETTO");
  supplier_->setObjectName("CBFORNITORE");
  category_->setObjectName("CBCOD_M");
  type_->setObjectName("CBCOD_T");
  item_->setObjectName("CART");
  // The text changes only from code, so it stays in step with itemCode_ and itemLabel_, which the
  // rule is built from.
  item_->setReadOnly(true);
  selArt_->setObjectName("SELART");
  selArt_->setToolTip("Seleziona articolo");
  discount_->setObjectName("CSCONTO");
  discount_->setMaxLength(12);
  group_->setObjectName("RBGRUPPO");
  customer_->setObjectName("RBCLIENTE");
  vendor_->setObjectName("RBFORNITORE");
  subjectBox_->setObjectName("GBSOGG");
  (new QHBoxLayout(subjectBox_))->addWidget(subject_);

  auto* kinds = new QGroupBox("Selezione soggetto", this);
  auto* kindLayout = new QHBoxLayout(kinds);
  for (QRadioButton* r : {group_, customer_, vendor_}) kindLayout->addWidget(r);
  auto* grid = new QGridLayout;
  grid->addWidget(kinds, 0, 0);
  grid->addWidget(subjectBox_, 0, 1);
  grid->addWidget(Boxed(this, "Fornitore", supplier_), 1, 0);
  grid->addWidget(Boxed(this, "Categoria", category_), 1, 1);
  grid->addWidget(Boxed(this, "Tipo", type_), 2, 0);
  grid->addWidget(Boxed(this, "Articolo", item_, selArt_), 2, 1);
  grid->addWidget(Boxed(this, "Sconto", discount_), 3, 0);
  AboveBrowser()->addLayout(grid);

  Fill(supplier_, std::string(kAllSuppliers), registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers));
  Fill(category_, "Tutte le Categorie", WithoutFirst(tables::BOXCAT()));
  Fill(type_, std::string(kAllTypes), WithoutFirst(tables::BOXTIPO()));
  // Nothing can be entered until a kind is chosen; ChooseKind and OnSelect then enable the
  // controls in steps.
  for (QWidget* w : std::initializer_list<QWidget*>{subject_, supplier_, category_, type_, item_, selArt_, discount_}) {
    w->setEnabled(false);
  }

  // Qt sends clicked for user clicks and not for setChecked, so ChooseKind can check the button
  // itself without calling itself again. Clicking the button already checked starts the selection
  // afresh.
  connect(group_, &QRadioButton::clicked, this, [this] { ChooseKind("G"); });
  connect(customer_, &QRadioButton::clicked, this, [this] { ChooseKind("C"); });
  connect(vendor_, &QRadioButton::clicked, this, [this] { ChooseKind("F"); });
  for (QComboBox* box : {subject_, supplier_, category_, type_}) {
    // Qt sends activated only when the user picks an entry, even the same one again. The index
    // changes made by Fill and ResetLists therefore start no lookup.
    connect(box, &QComboBox::activated, this, [this, box] { OnSelect(box); });
  }
  connect(selArt_, &QPushButton::clicked, this, [this] { SELART(); });
  // Handed to SaveNewRule by NUOVO. The dialog runs modally over this window, and LOK() is read
  // once it has closed.
  zeroPriceDialog = [this](items::ITEMS& items, const Coverage&) {
    LISTIN0 dialog(this, items);
    dialog.exec();
    return dialog.LOK();
  };
  table_->GoTop();
}

QRadioButton* CREASCONTI::KindButton(const std::string& kind) const {
  // Any letter other than "G" and "C" gives the supplier button, just as ChooseKind treats it as a
  // supplier.
  return kind == "G" ? group_ : kind == "C" ? customer_ : vendor_;
}

RuleSelection CREASCONTI::Selection() const {
  RuleSelection s;
  s.kind = kind_;
  // The subject list has no "all" entry, so index 0 is a real name and only -1 leaves the subject
  // empty. In the three lists below, index 0 leaves the field empty.
  if (subject_->currentIndex() >= 0) s.subject = subject_->currentText().toStdString();
  // The "all" entries are the first of their lists, whatever their text.
  if (supplier_->currentIndex() > 0) s.supplier = supplier_->currentText().toStdString();
  if (category_->currentIndex() > 0) s.category = category_->currentText().toStdString();
  if (type_->currentIndex() > 0) s.type = type_->currentText().toStdString();
  s.itemCode = itemCode_;
  s.itemLabel = itemLabel_;
  return s;
}

void CREASCONTI::ResetLists() {
  supplier_->setCurrentIndex(0);
  category_->setCurrentIndex(0);
  type_->setCurrentIndex(0);
}

void CREASCONTI::ChooseKind(const std::string& kind) {
  kind_ = kind;
  KindButton(kind)->setChecked(true);
  // The item can be picked at once, but the lists and the discount wait for a subject. Picking the
  // subject clears the item, so the subject has to come first.
  for (QWidget* w : std::initializer_list<QWidget*>{subject_, item_, selArt_}) w->setEnabled(true);
  for (QWidget* w : std::initializer_list<QWidget*>{supplier_, category_, type_, discount_}) w->setEnabled(false);
  discount_->clear();
  ResetLists();
  std::vector<std::string> names;
  if (kind == "G") {
    subjectBox_->setTitle("Gruppo");
    names = BOXGRUPPI(false);
  } else if (kind == "C") {
    subjectBox_->setTitle("Cliente");
    names = registry::BOXANAGRAFICA(registry::PickerMode::kCustomers);
  } else {
    subjectBox_->setTitle("Fornitore");
    names = registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers);
  }
  Fill(subject_, "", names);
  // Filling the box makes Qt select its first name, which Selection would report as the user's
  // choice.
  subject_->setCurrentIndex(-1);
  table_->ClearScope();
  // The same letter as top and bottom bound leaves one kind in view: "C" for both shows the
  // customer rules.
  table_->OrderScope(db::DbServer::kTop, db::Value(kind));
  table_->OrderScope(db::DbServer::kBottom, db::Value(kind));
  // The current row may lie outside the new scope until the table is moved.
  table_->GoTop();
  item_->clear();
  itemCode_.clear();
  itemLabel_.clear();
  Browser()->Model()->Refresh();
  UpdateButtons();
}

void CREASCONTI::OnSelect(QComboBox* list) {
  // A rule is looked up either by item or by the lists, so a choice in any list drops the item.
  // SALVARIGA does the reverse.
  item_->clear();
  itemCode_.clear();
  itemLabel_.clear();
  if (list == subject_ && subject_->currentIndex() >= 0) {
    for (QWidget* w : std::initializer_list<QWidget*>{category_, type_, discount_}) w->setEnabled(true);
    // Here the subject is itself a supplier, so the supplier filter stays disabled on its "all"
    // entry, where ChooseKind put it.
    if (kind_ == "F") {
      supplier_->setEnabled(false);
    } else {
      supplier_->setEnabled(true);
    }
  }
  ShowFound();
}

void CREASCONTI::ShowFound() {
  const auto found = FindRule(*table_, Selection());
  // No rule found gives an empty discount, which also wipes the one shown for the previous
  // selection.
  shown_ = found.value_or("");
  discount_->setText(QString::fromStdString(shown_));
  Browser()->Model()->Refresh();
  UpdateButtons();
}

bool CREASCONTI::RunOwnOperation(const std::string& name) {
  if (name == "SALVA") {
    SALVA();
    return true;
  }
  if (name == "RIMUOVI") {
    RIMUOVI();
    return true;
  }
  return ListWindow::RunOwnOperation(name);
}

bool CREASCONTI::Allowed(const std::string& name) const {
  // Both work on a row of the table and need a kind chosen first. ChooseKind sets kind_ before it
  // calls UpdateButtons, so the buttons follow at once.
  if (name == "SALVA" || name == "RIMUOVI") return !kind_.empty();
  return ListWindow::Allowed(name);
}

void CREASCONTI::NUOVO() {
  const RuleSave r = SaveNewRule(*table_, Selection(), discount_->text().toStdString(), zeroPriceDialog, &shown_);
  // Puts the stored discount on screen before the message for this result is looked up below.
  if (r == RuleSave::kChangedElsewhere) ShowStoredDiscount();
  if (r == RuleSave::kBadDiscount) {
    shell::WARNING(std::string(kBadDiscountMessage));
    discount_->setFocus();
    return;
  }
  if (const std::string message = RuleSaveMessage(r); !message.empty()) {
    shell::WARNING(message);
    return;
  }
  // A result without a message that is not kWritten leaves the form as typed. After a write the
  // form is emptied but the kind and its scope stay, ready for the next rule.
  if (r != RuleSave::kWritten) return;
  subject_->setCurrentIndex(-1);
  ResetLists();
  discount_->clear();
  item_->clear();
  itemCode_.clear();
  itemLabel_.clear();
  Browser()->Model()->Refresh();
  UpdateButtons();
}

void CREASCONTI::SALVA() {
  // No Selection is passed: the change is made through the table itself, not looked up again from
  // the lists.
  const RuleSave r = ChangeRule(*table_, discount_->text().toStdString(), &shown_);
  if (r == RuleSave::kBadDiscount) {
    shell::WARNING(std::string(kBadDiscountMessage));
    discount_->setFocus();
    return;
  }
  if (r == RuleSave::kLocked) shell::WARNING(data::InUseMessage(RuleSaveMessage(r), *table_));
  if (r == RuleSave::kChangedElsewhere) {
    ShowStoredDiscount();
    shell::WARNING(RuleSaveMessage(r));
  }
  // Takes the discount back from the table after the write, so the next change starts from the
  // stored value and not from the typed text.
  if (r == RuleSave::kWritten) shown_ = rt::RTrim(table_->SCONTO());
  Browser()->Model()->Refresh();
}

// Replaces what the user typed. The box and shown_ get the same text, without the field's trailing
// blanks.
void CREASCONTI::ShowStoredDiscount() {
  shown_ = rt::RTrim(table_->SCONTO());
  discount_->setText(QString::fromStdString(shown_));
}

void CREASCONTI::RIMUOVI() {
  const RuleSave r = RemoveRule(*table_);
  if (r == RuleSave::kLocked) shell::WARNING(data::InUseMessage(RuleSaveMessage(r), *table_));
  Browser()->Model()->Refresh();
  UpdateButtons();
}

void CREASCONTI::SELART() {
  // The item list gets this window as its receiver; the picked item comes back through SALVARIGA.
  items::ItemListOpening opening;
  opening.receiver = this;
  opening.side = "V";
  opening.marker = "aa";
  (new items::ITEM(opening))->ExecModal(window());
}

bool CREASCONTI::SALVARIGA(items::ITEMS& item, const items::RowRequest&) {
  itemCode_ = item.CODICE();
  itemLabel_ = ItemLabel(item.CODICE(), item.DESCRIZ());
  item_->setText(QString::fromStdString(itemLabel_));
  // Has to precede the lookup, because Selection reads the lists: a category left selected would
  // be searched together with the item. The lists stay disabled until a subject is picked again.
  ResetLists();
  for (QWidget* w : std::initializer_list<QWidget*>{supplier_, category_, type_}) w->setEnabled(false);
  const auto found = FindRule(*table_, Selection());
  shown_ = found.value_or("");
  discount_->setText(QString::fromStdString(shown_));
  Browser()->Model()->Refresh();
  return true;
}

void OpenScontiWindow(QMdiArea* area) { (new CREASCONTI)->ExecModal(area != nullptr ? area->window() : nullptr); }

}  // namespace pricing
