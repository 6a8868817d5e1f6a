/*
 * Runs the window in which an item's bill of materials is browsed, corrected and printed, and the
 * editable flat list on its second tab. Opening it first brings the stored costs and stock of the
 * flat rows up to date, then builds the three pages. Selecting the list or the steps reads their
 * rows again, and the tree commands are enabled only while the tree is showing. A correction in
 * the list is checked, written under a record lock and then redrawn from the stored record.
 * Leaving runs the stock and cost check once more and hands its result to the caller's callback
 * before the window closes.
 */
#include "production/itemdiba.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "data/lockr.h"
#include "items/item_list.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "plant/dist.h"
#include "plant/testdist.h"
#include "platform/rt/typed_number.h"
#include "production/core/flat_totals.h"
#include "production/core/mdistrie.h"
#include "production/core/node_id.h"
#include "production/core/prdistc.h"
#include "production/qt_text.h"
#include "ui/button_keys.h"
#include "ui/images.h"
#include "ui/tab_keys.h"

namespace production {
namespace {

// Waited for each held row in turn while the window opens, so ten held rows can delay it by about
// 30 seconds.
constexpr unsigned kRowLockSeconds = 3;
constexpr unsigned kEditLockSeconds = 5;

QString Figure(double v, int dec) { return QString::fromStdString(rt::FormatItalian(v, dec, true)); }

// A step's row costs what its nodes cost at their own standard hours, as
// the cost report does: it is not typed.
bool StepRow(const data::DataTable& flat) { return rt::AllTrim(flat.Text("TIPO")) == "P"; }
constexpr char kStepCostNotTyped[] =
    "Il costo di una lavorazione è dato dalle sue ore standard in distinta:\rsi modifica nel dettaglio della "
    "lavorazione.";

// Entry 0 of the check is the item itself and its components follow from entry 1. The list must
// not be empty, as entry 0 is read without a test.
items::BomFigures FiguresOf(const std::vector<plant::DistCheckRow>& check) {
  return {check[0].stock, check[0].cost, check[0].service};
}

}  // namespace

TABCOMP_LISTA::TABCOMP_LISTA(std::string code, QWidget* parent) : QWidget(parent), code_(std::move(code)) {
  setObjectName("TABCOMP_LISTA");
  grid_ = new QTableWidget(this);
  grid_->setObjectName("COMP");
  grid_->setColumnCount(7);
  grid_->setHorizontalHeaderLabels(
      {"Codice", "Descrizione", "U.M.", "Q.tà", "Costo Ultimo", "Costo Medio", "Giacenza"});
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  // The signal also fires when the program sets a text, colour or flag. Without filling_, the
  // redraw at the end of EDIT would start another EDIT.
  connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (filling_ || (item->column() != kQuantity && item->column() != kLastCost)) return;
    EDIT(item->row(), item->column(), item->text());
  });
  auto* totals = new QHBoxLayout();
  partial_ = new QLabel(this);
  partial_->setObjectName("FT_PARZIALE");
  partial_->setStyleSheet("color: red");
  totals->addWidget(partial_);
  totals->addStretch();
  totals->addWidget(new QLabel("Totale", this));
  const auto total = [this, totals](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    totals->addWidget(e);
    return e;
  };
  totLastEdit_ = total("SL_TOTU");
  totAvgEdit_ = total("SL_TOTM");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_);
  layout->addLayout(totals);
}

void TABCOMP_LISTA::ShowRow(int row, const data::DataTable& flat) {
  // The earlier state is restored rather than cleared: FILTRA calls this with filling_ already
  // true and needs it to stay so for its remaining rows, while EDIT calls it with false.
  const bool old = filling_;
  filling_ = true;
  // Indexed by column less kQuantity: the last cost, column 4, is values[1] and the stock, column
  // 6, is values[3].
  const double values[] = {flat.Num("QTA"), flat.Num("COSTO_ULT"), flat.Num("COSTO_MED"), flat.Num("I_GIAC")};
  const QString cells[] = {Q(rt::AllTrim(flat.Text("COMPON"))), Q(rt::RTrim(flat.Text("DESCRIZ"))),
                           Q(rt::AllTrim(flat.Text("UM"))),     Figure(values[0], 3),
                           Figure(values[1], 5),                Figure(values[2], 5),
                           Figure(values[3], 3)};
  for (int c = 0; c < 7; ++c) {
    QTableWidgetItem* item = grid_->item(row, c);
    if (item == nullptr) {
      item = new QTableWidgetItem();
      grid_->setItem(row, c, item);
    }
    item->setText(cells[c]);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (c == kQuantity || (c == kLastCost && !StepRow(flat))) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // The record number travels with the code cell, so EDIT finds the record whatever its position
    // in the grid.
    if (c == kCode) item->setData(Qt::UserRole, flat.RecNo());
    // A missing cost or stock stands out in red.
    const bool red = c >= kLastCost && values[c - kQuantity] == 0;
    item->setForeground(red ? QBrush(Qt::red) : QBrush());
    if (c >= kQuantity) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  filling_ = old;
}

void TABCOMP_LISTA::FILTRA() {
  plant::DIST flat({}, true, true);
  filling_ = true;
  grid_->setRowCount(0);
  // The scope works on the CODICE order, so the order is set first. If the table or the order is
  // not available the grid stays empty and the totals are still recomputed.
  if (flat.IsOpen() && flat.SetOrder("CODICE")) {
    ScopeTo(flat, RootCode(code_));
    int row = 0;
    for (flat.GoTop(); !flat.Eof(); flat.Skip(), ++row) {
      grid_->insertRow(row);
      ShowRow(row, flat);
    }
  }
  filling_ = false;
  RICALCOLA();
  if (grid_->rowCount() > 0) grid_->setCurrentCell(0, kCode);
  grid_->setFocus();
}

void TABCOMP_LISTA::RICALCOLA() {
  // The totals are worked out from the item code, not from the grid cells, so a correction has to
  // be committed before this is called.
  const FlatTotals totals = FlatListTotals(code_);
  totLast_ = totals.last;
  totAvg_ = totals.average;
  // The product's cost check counts 0 for a product with a component
  // without a cost: the totals beside it are only what the others cost.
  QStringList missing;
  for (const std::string& compon : totals.withoutCost) missing << Q(compon);
  partial_->setText(missing.isEmpty() ? QString() : "Totale parziale, senza costo: " + missing.join(", "));
  // The setting affects only the text shown; totLast_ and totAvg_ keep the full value.
  const int decimals = shell::Glob().settings.twoDeci ? 2 : 5;
  totLastEdit_->setText(Figure(totLast_, decimals));
  totAvgEdit_->setText(Figure(totAvg_, decimals));
}

QString TABCOMP_LISTA::Partial() const { return partial_->text(); }

bool TABCOMP_LISTA::EDIT(int row, int column, const QString& text) {
  QTableWidgetItem* key = grid_->item(row, kCode);
  if (key == nullptr || (column != kQuantity && column != kLastCost)) return false;
  const uint32_t recno = key->data(Qt::UserRole).toUInt();
  plant::DIST flat;
  // Redraws the row from the stored record, which removes a refused text from the cell. If the
  // record cannot be reached, the cell is left as it is.
  const auto putBack = [&] {
    if (flat.IsOpen() && flat.GoTo(recno)) ShowRow(row, flat);
  };
  const std::optional<double> value = rt::ReadTypedNumber(text.toStdString());
  // Zero is accepted; as a last cost it is then shown in red like a missing one.
  if (!value || *value < 0) {
    shell::ERROR(column == kQuantity ? "Quantità non valida!" : "Costo non valido!");
    putBack();
    return false;
  }
  // A record number alone does not prove that the row is still this item's component, so the
  // deletion mark and the parent code are checked too, both before the lock and again under it.
  const auto ours = [&] {
    return flat.GoTo(recno) && !flat.Deleted() && flat.CODICE() == RootCode(code_);
  };
  if (!flat.IsOpen() || !ours()) {
    shell::WARNING("Il componente è stato eliminato da un altro operatore!");
    // The row is gone from the list, so the whole grid is read again instead of just this row.
    FILTRA();
    return false;
  }
  // The grid already makes this cell read-only, but EDIT can be called directly and the row may
  // have changed since it was drawn.
  if (column == kLastCost && StepRow(flat)) {
    shell::ERROR(kStepCostNotTyped);
    putBack();
    return false;
  }
  if (!data::LOCKR(flat, kEditLockSeconds)) {
    shell::WARNING(data::InUseMessage(
        "Il componente è utilizzato da un altro operatore!\rRiprovare la modifica più tardi", flat, recno));
    putBack();
    return false;
  }
  // Read again under the lock: another workstation may have changed it.
  bool written = ours() && (column == kQuantity ? flat.QTA(*value) : flat.COSTO_ULT(*value)) && flat.Commit();
  // Reached whether or not the write succeeded, so the record does not stay locked.
  data::UNLOCKR(flat);
  if (!written) shell::WARNING("La modifica del componente non è stata salvata!");
  putBack();
  if (written && column == kLastCost) RICALCOLA();
  return written;
}

// The window has a title but no close button of its own, in keeping with ABBANDONA being the way
// out.
ITEMDIBA::ITEMDIBA(std::string code, std::string descr, Closed closed, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      code_(std::move(code)),
      descr_(std::move(descr)),
      closed_(std::move(closed)) {
  setObjectName("ITEMDIBA");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* buttons = new QHBoxLayout(bar);
  // Every button has its function key, named in its tooltip: the standard
  // operations' for adding (F2), the detail (F3) and removing (F6).
  const auto button = [this, bar, buttons](const char* name, int key, const ui::Image& image, const QString& tip,
                                           void (ITEMDIBA::*slot)()) {
    QPushButton* b = ui::MakeImageButton(bar, name, image, ui::KeyedTooltip(key, tip));
    buttons->addWidget(b);
    if (slot != nullptr) connect(b, &QPushButton::clicked, this, slot);
    // Qt numbers the function keys in sequence, so key 9 gives Key_F1 + 8, which is Key_F9.
    keys_[Qt::Key_F1 + key - 1] = b;
    return b;
  };
  button("AIUTO", 1, ui::AIUTO(), "Aiuto", nullptr)->setEnabled(false);
  buttons->addStretch();
  button("EXPANDALL", 9, ui::Bitmap("Collapse"), "Espande tutti i componenti", &ITEMDIBA::EXPANDALL);
  button("STAMPA", 7, ui::STAMPA(), "Stampa", &ITEMDIBA::STAMPA);
  button("DETTAGLIO", 3, ui::LENTE(), "Dettaglio componente", &ITEMDIBA::DETTAGLIO);
  button("AGGIUNGIROOT", 8, ui::ADDROOT(), "Nuovo componente base ", &ITEMDIBA::AGGIUNGIROOT);
  button("AGGIUNGI", 2, ui::ADDCOMP(), "Nuovo componente", &ITEMDIBA::AGGIUNGI);
  button("RIMUOVI", 6, ui::DEL(), "Elimina componente", &ITEMDIBA::RIMUOVI);
  buttons->addStretch();
  button("ABBANDONA", 4, ui::ABBANDONA(), "Abbandona", &ITEMDIBA::ABBANDONA);

  RefreshFlatList();
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("TABCOMP");
  ESPLOSOTV::Owner owner_;
  owner_.code = code_;
  owner_.descr = descr_;
  // expand_ is set first because EXPANDALL toggles: the tree's request must expand even if the
  // last press of the button did too.
  owner_.expandAll = [this] {
    expand_ = true;
    EXPANDALL();
  };
  owner_.pickItem = [this](items::ItemReceiver* receiver) {
    items::ItemListOpening opening;
    opening.receiver = receiver;
    opening.marker = "aa";
    (new items::ITEM(opening))->ExecModal(this);
  };
  tree_ = new ESPLOSOTV(nodes_, std::move(owner_), tabs_);
  tree_->setObjectName("TABCOMP_ESPLOSO");
  list_ = new TABCOMP_LISTA(code_, tabs_);
  // The order of the addTab calls fixes the indexes that TabSelected and STAMPA test: 0 tree, 1
  // list, 2 steps.
  tabs_->addTab(tree_, "Esploso");
  steps_ = new TABCOMP_LAVORAZIONE(code_, tabs_);
  tabs_->addTab(list_, "Riepilogo");
  tabs_->addTab(steps_, "Lavorazioni");
  tabs_->setCurrentIndex(0);
  // Connected after the pages are in, so the change of tab that adding the first page signals is
  // not heard; the constructor calls TabSelected(0) itself.
  connect(tabs_, &QTabWidget::currentChanged, this, &ITEMDIBA::TabSelected);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(tabs_, 1);
  setWindowTitle(Q("Composizione (" + rt::AllTrim(code_) + ") " + rt::RTrim(descr_)));
  SETBUTTON(true);
  TabSelected(0);
  ui::InstallTabKeys(this);
  // The keys start in the tree, so that the arrows move the node the
  // commands act on, never on the first button of the bar.
  tree_->Tree()->setFocus(Qt::OtherFocusReason);
  resize(760, 420);
}

QPushButton* ITEMDIBA::Button(const char* name) const { return findChild<QPushButton*>(name); }

void ITEMDIBA::SETBUTTON(bool on) {
  // Print and leave are not in the list, as they work on every tab.
  for (const char* name : {"DETTAGLIO", "AGGIUNGIROOT", "AGGIUNGI", "RIMUOVI", "EXPANDALL"}) {
    Button(name)->setEnabled(on);
  }
}

void ITEMDIBA::TabSelected(int index) {
  if (index == 0) {
    SETBUTTON(true);
  } else {
    if (index == 2) {
      // Read again on each visit, because the tree may have changed the bill since the last one.
      steps_->FILTRA();
    } else {
      list_->FILTRA();
    }
    SETBUTTON(false);
  }
}

void ITEMDIBA::STAMPA() {
  // Only the tree has a print of its own; the steps tab prints the component list as well.
  if (tabs_->currentIndex() == 0) {
    tree_->STAMPA(rt::AllTrim(descr_) + " [" + rt::AllTrim(code_) + "]");
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  plant::DIST flat({}, true, true);
  bool written = false;
  const std::string file = shell::Glob().programFolder + "PrDistC.pdf";
  if (flat.IsOpen() && flat.SetOrder("CODICE")) {
    ScopeTo(flat, RootCode(code_));
    flat.GoTop();
    PRDISTC report(ReportEnv::FromRun());
    written = report.STPDF(file, flat, rt::RTrim(descr_) + " [" + rt::AllTrim(code_) + "]");
  }
  QApplication::restoreOverrideCursor();
  if (written) pdf::PROPFILE({file}, "", 1, false, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
}

void ITEMDIBA::EXPANDALL() {
  // expand_ tells what the next press will do, not what the tree shows now. It starts true, so the
  // first press expands and turns the button into the one that collapses.
  tree_->EXPANDCOLLAPSEALLCHILDS(expand_);
  QPushButton* b = Button("EXPANDALL");
  if (expand_) {
    expand_ = false;
    ui::SetButtonImage(*b, ui::Bitmap("Expand"), ui::KeyedTooltip(9, "Comprime tutti i componenti"));
  } else {
    expand_ = true;
    ui::SetButtonImage(*b, ui::Bitmap("Collapse"), ui::KeyedTooltip(9, "Espande tutti i componenti"));
  }
}

// The flat list's costs and stock from the stock and cost check, each row
// that can be had within 3 seconds; a row held elsewhere keeps its figures.
// A step's last cost is counted again from its nodes' standard hours (the
// hour's cost may have changed), not taken from its item card.
void ITEMDIBA::RefreshFlatList() {
  const std::vector<plant::DistCheckRow> check = plant::TESTDIST(RootCode(code_));
  plant::DIST_V tree({}, true, true);
  plant::DIST flat;
  if (!flat.IsOpen() || !flat.SetOrder("CODICE")) return;
  ScopeTo(flat, RootCode(code_));
  // The record numbers are collected before anything is written, so the locks and commits below
  // cannot disturb the walk through the order.
  std::vector<uint32_t> rows;
  for (flat.GoTop(); !flat.Eof(); flat.Skip()) rows.push_back(flat.RecNo());
  for (uint32_t r : rows) {
    flat.GoTo(r);
    const plant::DistCheckRow* found = nullptr;
    // Starts at 1 to pass over the item's own entry. A blank code matches nothing, and if a code
    // occurs twice the later entry counts.
    for (size_t i = 1; i < check.size(); ++i) {
      if (rt::RTrim(check[i].code) == rt::RTrim(flat.COMPON()) && !rt::AllTrim(check[i].code).empty()) found = &check[i];
    }
    if (found == nullptr || !data::LOCKR(flat, kRowLockSeconds)) continue;
    // Positions on the record again now that it is locked, so the changes are made to its current
    // contents.
    flat.GoTo(r);
    // An average cost of 0 does not overwrite the stored one, whereas the stock is written even
    // when it is 0.
    if (found->cost > 0) flat.COSTO_MED(found->cost);
    if (StepRow(flat) && tree.IsOpen()) {
      const std::optional<TreeCount> count = TreeQuantity(tree, code_, flat.COMPON());
      // Without a count from the tree the step keeps its stored last cost.
      if (count) flat.COSTO_ULT(StepRowCost(*count));
    }
    flat.I_GIAC(found->stock);
    flat.Commit();
    data::UNLOCKR(flat);
  }
}

void ITEMDIBA::ABBANDONA() {
  // Lets the callback run only once, even if leaving is asked for again while the check or the
  // callback is running. The flag also makes closeEvent accept the close below.
  if (closing_) return;
  closing_ = true;
  const items::BomFigures figures = FiguresOf(plant::TESTDIST(RootCode(code_)));
  if (closed_) closed_(figures);
  close();
}

void ITEMDIBA::closeEvent(QCloseEvent* event) {
  // Only ABBANDONA closes the window, so the card always gets its figures.
  if (!closing_) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void ITEMDIBA::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    ABBANDONA();
    return;
  }
  const auto key = keys_.find(event->key());
  if (event->modifiers() == Qt::NoModifier && key != keys_.end()) {
    // A disabled button's key is still consumed here, so it does not reach the parent window.
    if (key->second->isEnabled()) key->second->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The window deletes itself when it closes, so the returned pointer must not be used after that.
ITEMDIBA* OpenItemDiba(QWidget* owner, const std::string& code, const std::string& descr, ITEMDIBA::Closed closed) {
  auto* w = new ITEMDIBA(code, descr, std::move(closed), owner);
  w->show();
  return w;
}

}  // namespace production
