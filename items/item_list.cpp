/*
 * Shows the item table in tabs by kind, with search boxes and category and supplier filters, and
 * opens, copies, deletes or hands out the current item. The browser, the filter and the commands
 * share one table object, so its current record is the selection they work on. A tab change goes
 * through FILTRA, which refilters, resets the boxes and enables what the tab allows; typing goes
 * through OnSearch. Whether a receiver was given decides if buttons, Return and double click edit
 * items or pass them on.
 */
#include "items/item_list.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "base/globals.h"
#include "base/setdiz.h"
#include "items/core/item_settings.h"
#include "items/item_commands.h"
#include "items/itemformg.h"
#include "items/itemformi.h"
#include "items/logic/item_delete.h"
#include "platform/gui/data_column.h"
#include "platform/rt/picture.h"
#include "platform/rt/text.h"
#include "shell/help.h"
#include "ui/images.h"
#include "ui/upper_edit.h"

namespace items {
namespace {

QString T(int row) { return QString::fromStdString(shell::Term(row)); }

// The same names do different work in each mode: in the list MODIFICA opens the card and ELISEL
// deletes, while in a picker both choose the item, MODIFICA with its extended description.
std::vector<ui::ListWindow::ButtonSpec> Buttons(bool selection) {
  using Spec = ui::ListWindow::ButtonSpec;
  std::vector<Spec> out = {{"AIUTO", T(1), "", true}};
  if (!selection) {
    // Whether a print command is installed is read once, here, so it has to be installed before
    // the window is built.
    out.push_back({"STAMPA", T(6), "STAMPA", false, -1, true, static_cast<bool>(ItemPrintsCommandOf())});
    out.push_back({"COPY", "Copia articolo", "COPY", false, -1, true});
  }
  out.push_back({"NUOVO", T(2)});
  if (selection) {
    // The select button names no key: F2 makes a new item and F6 deletes.
    out.push_back({"MODIFICA", T(8), "ADDEXT", false, 3, true});
    out.push_back({"ELISEL", T(7), "ADD", false, -1, true});
  } else {
    out.push_back({"MODIFICA", T(3), "", false, 3, true});
    out.push_back({"ELISEL", T(4), "ELIMINA", false, 6, true});
  }
  out.push_back({"ABBANDONA", T(5)});
  return out;
}

QComboBox* Combo(QWidget* owner, const char* name, const std::vector<std::string>& entries, const QString& tip) {
  auto* box = new QComboBox(owner);
  box->setObjectName(name);
  box->setToolTip(tip);
  // The trimmed text is only for show; the untrimmed entry travels as item data, and that is what
  // the filter receives.
  for (const std::string& e : entries) box->addItem(QString::fromStdString(rt::RTrim(e)), QString::fromStdString(e));
  // Sorting moves the rows away from the order of `entries`, so a choice must be read through its
  // item data, not its index.
  box->model()->sort(0);
  return box;
}

}  // namespace

// Read afresh at each call, whereas the tabs are fixed when the window is built.
bool ManufacturingMode() { return shell::Glob().settings.produzione; }

// The base takes ownership of the table and table_ is a typed pointer to it. filter_ is built from
// *table_, so table_ must stay declared before it. The filter's mark joins side and marker: "V"
// and "D" give "VD".
ITEM::ITEM(const ItemListOpening& opening, QWidget* parent)
    : ui::ListWindow(T(81).isEmpty() ? "Articoli" : T(81), std::make_unique<ITEMS>(), Buttons(opening.receiver != nullptr),
                     parent),
      opening_(opening),
      table_(static_cast<ITEMS*>(Server())),
      filter_(*table_, opening.side + opening.marker),
      tabs_(new QTabBar(this)) {
  setObjectName("ITEM");
  SetHelpTopic("ARTICOLI");
  const bool selection = Selection();
  const std::string rights = shell::Glob().rightsLetter;
  auto field = [](const char* name, const QString& caption, int width) {
    return gui::DataColumn::Field(name, caption.toStdString(), width);
  };
  Browser()->SetServer(table_);
  Browser()->AddColumn(field("CODICE", T(84), 14));
  Browser()->AddColumn(field("COD_FOR", T(85), 14));
  Browser()->AddColumn(field("MOD", T(86), 14));
  Browser()->AddColumn(field("DESCRIZ", T(87), 60));
  Browser()->AddColumn(field("UNITA", T(88), 6));
  // The stock shows the quantity decimals of the settings; the table
  // stores three.
  const ItemFieldSpec stock = ITEMS_FieldSpec("GIACENZA");
  Browser()->AddColumn(
      field("GIACENZA", T(89), 10).SetPicture(rt::DefaultTemplate('N', stock.width, stock.decimals)));
  Browser()->AddColumn(field("LISTINO1", T(90) + " 1", 11));
  const bool morePrices = selection && rights != "A";
  // With the seven basic columns, a picker with rights "M" and marker "D" shows 7 + 3 + 2 = 12;
  // rights "V" lose the costs (10), rights "A" the further prices (9), and marker "aa" drops the
  // costs whatever the rights.
  const bool costs = selection && rights != "V" && opening.marker != "aa";
  if (morePrices) {
    for (int i = 2; i <= 4; ++i) {
      Browser()->AddColumn(field(("LISTINO" + std::to_string(i)).c_str(), T(90) + " " + QString::number(i), 11));
    }
  }
  if (costs) {
    Browser()->AddColumn(field("COSTO_ULT", T(91), 11));
    Browser()->AddColumn(field("COSTO_MED", T(92), 11));
  }
  // A picker chooses the item under the cursor on a double click or Return
  // (queued: the choice closes the window the event is still running in);
  // the list opens its card.
  connect(Browser(), &gui::DataBrowser::cellDoubleClicked, this, [this](int, int) {
    if (Selection()) {
      QTimer::singleShot(0, this, [this] { RunOperation("ELISEL"); });
    } else if (!table_->Eof()) {
      EDITFORM(2);
    }
  });
  Browser()->installEventFilter(this);

  tabs_->setObjectName("TCITEMS");
  if (ManufacturingMode()) {
    AddTab(ItemTab::kArticoli, "Materie Prime");
    AddTab(ItemTab::kPrestazioni, "Lavorazioni");
    AddTab(ItemTab::kProdotti, "Prodotti");
  } else {
    AddTab(ItemTab::kArticoli, shell::Glob().languageNumber == 2 ? T(82) : "Articoli");
    AddTab(ItemTab::kPrestazioni, shell::Glob().languageNumber == 2 ? T(83) : "Prestazioni");
  }
  AddTab(ItemTab::kComplessi, "Complessi");
  AddTab(ItemTab::kTutti, shell::Glob().languageNumber == 2 ? T(44) : "Tutti");
  AboveBrowser()->addWidget(tabs_);

  auto* row = new QHBoxLayout;
  BelowBrowser()->addLayout(row);
  // The names given to the boxes are the ones OnSearch compares, so both places must change
  // together.
  code_ = AddSearchBox("CCODICE", ItemCodeLength(), false, row);
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), code_));
  code_->installEventFilter(this);
  codFor_ = AddSearchBox("CCODFOR", 13, false, row);
  model_ = AddSearchBox("CMOD", 12, false, row);
  description_ = AddSearchBox("CDESCRIZ", 60, true, row);
  code_->setPlaceholderText(T(84));
  codFor_->setPlaceholderText(T(85));
  model_->setPlaceholderText(T(86));
  description_->setPlaceholderText(T(87));
  categories_ = Combo(this, "CCB_CATM", CategoryChoices(), "Filtra per Categoria");
  suppliers_ = Combo(this, "CCB_FORN", SupplierChoices(), "Filtra per Fornitore ");
  row->addWidget(categories_);
  row->addWidget(suppliers_);
  // `activated` fires only on a user's choice, so FILTRA can reset both combos without running
  // these handlers.
  connect(suppliers_, &QComboBox::activated, this, [this](int index) {
    filter_.ChooseSupplier(suppliers_->itemData(index).toString().toStdString());
  });
  connect(categories_, &QComboBox::activated, this, [this](int index) {
    filter_.ChooseCategory(categories_->itemData(index).toString().toStdString());
  });

  // The starting tab: products for "B", services for "P", items otherwise.
  const std::string start = selection ? opening.marker : opening.kind;
  ItemTab wanted = ItemTab::kArticoli;
  // Outside manufacturing there is no products tab, so "B" stays on the items.
  if (start == "B" && ManufacturingMode()) wanted = ItemTab::kProdotti;
  if (start == "P") wanted = ItemTab::kPrestazioni;
  for (int i = 0; i < tabs_->count(); ++i) {
    if (tabs_->tabData(i).toInt() == static_cast<int>(wanted)) tabs_->setCurrentIndex(i);
  }
  // Connected only now, so that adding tabs and picking the first one do not call FILTRA, which
  // needs the boxes and combos to exist; the call below then filters once.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { FILTRA(); });
  FILTRA();
  if (selection) description_->setFocus();
}

void ITEM::AddTab(ItemTab tab, const QString& caption) {
  const int index = tabs_->addTab(caption);
  // The kind is kept with the tab because positions vary: index 2 is Prodotti in manufacturing
  // mode and Complessi otherwise.
  tabs_->setTabData(index, static_cast<int>(tab));
}

ItemTab ITEM::CurrentTab() const { return static_cast<ItemTab>(tabs_->tabData(tabs_->currentIndex()).toInt()); }

void ITEM::FILTRA() {
  // Clearing the boxes below changes their text; while ready_ is false OnSearch ignores that, and
  // the new tab's position is not disturbed.
  ready_ = false;
  const TabControls c = filter_.FILTRA(CurrentTab());
  nuovo_ = c.nuovo;
  copy_ = c.copy;
  model_->setEnabled(c.model);
  if (!c.model) model_->clear();
  // With keepCodFor or keepSuppliers set, the control stays as the previous tab left it.
  if (!c.keepCodFor) codFor_->setEnabled(c.codFor);
  if (!c.keepSuppliers) suppliers_->setEnabled(c.suppliers);
  categories_->setEnabled(c.categories);
  suppliers_->setCurrentIndex(suppliers_->findData(QString::fromStdString(AllSuppliersEntry())));
  categories_->setCurrentIndex(categories_->findData(QString::fromStdString(AllCategoriesEntry())));
  if (!code_->text().isEmpty()) {
    code_->clear();
    code_->setFocus();
  }
  // Runs after the code box, so when both held text the focus ends on the description.
  if (!description_->text().isEmpty()) {
    description_->clear();
    description_->setFocus();
  }
  Browser()->Refresh();
  // Must follow the assignment of nuovo_ and copy_, which Allowed reads.
  UpdateButtons();
  ready_ = true;
}

bool ITEM::OnSearch(const std::string& name, const QString& text) {
  if (!ready_) return true;
  const std::string t = text.toStdString();
  if (name == "CCODICE") filter_.SearchCode(t, false);
  if (name == "CCODFOR") filter_.SearchCodFor(t);
  if (name == "CMOD") filter_.SearchModel(t);
  if (name == "CDESCRIZ") filter_.SearchDescription(t);
  Browser()->Refresh();
  return true;
}

bool ITEM::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Browser() && Selection() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      QTimer::singleShot(0, this, [this] { RunOperation("ELISEL"); });
      // Consuming the key keeps the browser from acting on it as well.
      return true;
    }
  }
  // Leaving a filled code box searches once more, now with the flag true instead of the false used
  // while typing.
  if (watched == code_ && event->type() == QEvent::FocusOut && ready_ && !code_->text().isEmpty()) {
    filter_.SearchCode(code_->text().toStdString(), true);
    Browser()->Refresh();
  }
  return ui::ListWindow::eventFilter(watched, event);
}

bool ITEM::RunOwnOperation(const std::string& name) {
  if (name == "COPY") {
    COPY();
    return true;
  }
  if (name == "ELISEL") {
    ELISEL();
    return true;
  }
  return false;
}

bool ITEM::Allowed(const std::string& name) const {
  if (name == "NUOVO") return nuovo_;
  if (name == "COPY") return copy_;
  return true;
}

void ITEM::OnFunctionKey(int n) {
  // F6 deletes in both modes, while the current item exists.
  if (n == 6 && Selection()) {
    // In a picker ELISEL chooses, so F6 calls ELIMINA directly and borrows only that button's
    // enabled state. The return below holds even when it is disabled, so the base never sees the
    // key.
    if (ButtonEnabled("ELISEL")) QTimer::singleShot(0, this, [this] { ELIMINA(); });
    return;
  }
  ui::ListWindow::OnFunctionKey(n);
}

void ITEM::STAMPA() {
  if (const ItemPrintsCommand& print = ItemPrintsCommandOf()) print(*this);
}

void ITEM::MODIFICA() {
  if (Selection()) {
    SELITEM(true);
  } else {
    EDITFORM(2);
  }
}

void ITEM::ELISEL() {
  if (Selection()) {
    SELITEM(false);
  } else {
    ELIMINA();
  }
}

void ITEM::ELIMINA() {
  // The qualification is needed: inside the class the plain name finds the member, which takes no
  // table.
  items::ELIMINA(*table_);
  Browser()->Refresh();
  UpdateButtons();
}

void ITEM::COPY() {
  if (CanCopy(*table_)) EDITFORM(1);
}

void ITEM::SELITEM(bool extended) {
  if (table_->Eof() || opening_.receiver == nullptr) return;
  RowRequest row;
  row.extendedDescription = extended;
  // A refusal leaves the window open on the same item, so another can be chosen.
  if (opening_.receiver->SALVARIGA(*table_, row)) {
    // Stops the code box's focus-out from starting a search, and moving the table, while the
    // window closes.
    ready_ = false;
    CloseWindow();
  }
}

void ITEM::EDITFORM(int mode) {
  // Only a new card can open on an empty list; copy and edit need a current record.
  if (mode != 0 && table_->Eof()) return;
  ItemCardOpening card;
  card.kind = filter_.Kind();
  card.mode = mode;
  if (mode != 0) {
    // The tab for all kinds mixes them, so the record's own kind decides the card, and the filter
    // is told of it too.
    card.kind = table_->TIPO();
    filter_.SetKind(card.kind);
    card.code = rt::Left(table_->CODICE(), ItemCodeLength());
    // Identifies the record to the card, since the user may move the list while the card is open.
    card.recno = table_->RecNo();
  }
  card.receiver = opening_.receiver;
  card.list = this;
  // Only items of kKindItem get the raw-material card; services and products use the general one
  // even in manufacturing mode.
  if (ManufacturingMode() && card.kind == kKindItem) {
    OpenRawMaterialCard(card, this);
  } else {
    OpenItemCard(card, this);
  }
}

void ITEM::AGGIORNAB(uint32_t recno) {
  // Record number 0 keeps the present position. Moving comes first so that the redraw and the
  // button states follow the saved item.
  if (recno > 0) table_->GoTo(recno);
  table_->NotifyFileChanged();
  Browser()->Refresh();
  UpdateButtons();
}

void OpenItemWindow(QMdiArea* area, const std::string& kind) {
  // The receiver stays null, which is what makes this a list and not a picker.
  ItemListOpening opening;
  opening.kind = kind;
  auto* window = new ITEM(opening);
  if (area != nullptr) {
    window->ShowInArea(area);
  } else {
    window->show();
  }
}

}  // namespace items
