/*
 * Lets the clerk tick proposed order rows and set their quantity, cost, supplier and unit, then
 * passes them to NUOVIORD to be written. rows_ holds the data; the grid and the boxes above it are
 * two views of it, and current_ indexes both rows_ and the grid. A change in a box updates the row
 * and rebuilds the grid through COMPILA, while a change in a cell goes through CellEdited, which
 * refreshes that row's cells and reloads the boxes. Amounts are stored in the row's first unit and
 * converted by a factor whenever they are shown or read.
 */
#include "documents/lists/compilaord.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "base/msgbox.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "ui/images.h"

namespace documents::lists {
namespace {

QString OrdText(const std::string& s) { return QString::fromStdString(s); }

QString Number(double v, int decimals) { return QString::fromStdString(rt::FormatItalian(v, decimals, false)); }

// A state outside these three gives an invalid colour, which COMPILA tests for so that the cell
// keeps its normal background.
QColor StateColor(const std::string& state) {
  if (state == "V") return Qt::green;
  if (state == "R") return Qt::red;
  if (state == "G") return Qt::yellow;
  return {};
}

// The grid's columns the clerk types into: quantity, cost, supplier.
constexpr int kQtyColumn = 5;
constexpr int kCostColumn = 6;
constexpr int kSupplierColumn = 7;

// Quantities and costs show in the row's chosen unit.
double RowFactor(const ProposalRow& r) { return r.lu2 ? r.uc : 1; }

// The supplier cell is edited with the list of suppliers, typed into.
class SupplierDelegate : public QStyledItemDelegate {
 public:
  // names_ is the dialog's own supplier combo, read again each time an editor opens, so it must
  // still exist whenever a cell is edited.
  SupplierDelegate(QObject* parent, const QComboBox* names) : QStyledItemDelegate(parent), names_(names) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setObjectName("CBFORNCELL");
    for (int i = 0; i < names_->count(); ++i) box->addItem(names_->itemText(i));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    // The cell shows the name trimmed while the combo's entries are not trimmed here, hence a
    // match on the start of the text.
    box->setCurrentIndex(box->findText(index.data().toString(), Qt::MatchStartsWith));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // Changing the cell raises itemChanged, and from there CellEdited carries the choice into the
    // row.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }

 private:
  const QComboBox* names_;
};

QLineEdit* Figure(QWidget* parent, const char* name, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(readOnly);
  e->setAlignment(Qt::AlignRight);
  return e;
}

}  // namespace

COMPILAORD::COMPILAORD(QWidget* owner, std::string comprot, std::string description, std::vector<ProposalRow> rows)
    : QDialog(owner),
      comprot_(std::move(comprot)),
      description_(std::move(description)),
      rows_(std::move(rows)),
      list_(new QTableWidget(0, 8, this)),
      ok_(new QCheckBox(this)),
      qty_(Figure(this, "CQTA", false)),
      cost_(Figure(this, "CCOSTO", false)),
      supplier_(new QComboBox(this)),
      unit_(new QComboBox(this)),
      stock_(Figure(this, "CGIAC", true)),
      ordered_(Figure(this, "CORD", true)),
      committed_(Figure(this, "CIMPE", true)),
      forecast_(Figure(this, "CPREV", true)),
      code_(new QLabel(this)) {
  setObjectName("COMPILAORD");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
  // Reads the member comprot_, because the parameter was already moved from. A blank one means the
  // proposal comes from under-stock articles.
  setWindowTitle(rt::AllTrim(comprot_).empty()
                     ? QString("Ordine articoli sottoscorta")
                     : OrdText("Ordine materiale per  [" + rt::LTrim(PROPRA(comprot_)) + "] " + description_));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* help = ui::MakeImageButton(bar, "AIUTO", ui::AIUTO(), "Aiuto");
  help->setEnabled(false);
  help->setToolTip("non ancora disponibile");
  QPushButton* save = ui::MakeImageButton(bar, "SALVA", ui::SALVA(), "F5 - Salva ordini");
  QPushButton* quit = ui::MakeImageButton(bar, "ABBANDONA", ui::ABBANDONA(), "F4 - Abbandona");
  barLayout->addWidget(help);
  barLayout->addStretch();
  barLayout->addWidget(save);
  barLayout->addWidget(quit);
  layout->addWidget(bar);

  ok_->setObjectName("CBOK");
  supplier_->setObjectName("CBFORN");
  unit_->setObjectName("CBUM");
  code_->setObjectName("FTDESCRIZIONE");
  code_->setAlignment(Qt::AlignCenter);
  std::vector<std::string> suppliers = registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers);
  std::sort(suppliers.begin(), suppliers.end());
  for (const std::string& s : suppliers) supplier_->addItem(OrdText(s));
  auto* fields = new QGridLayout;
  // The order of this array is the order of the columns: the first four fall under the "Ordine"
  // heading, the fifth (unit) under the article code, the last four under "Magazzino". Moving an
  // entry means adjusting the heading spans below.
  const struct {
    const char* name;
    const char* caption;
    QWidget* control;
  } boxes[] = {{"GBSEL", "", ok_},           {"GBQTA", "Q.tà", qty_},         {"GBCOSTO", "Costo", cost_},
               {"GBFORN", "Fornitore", supplier_}, {"GBUM", "Unità", unit_},  {"GBGIAC", "Giacenza", stock_},
               {"GBORD", "Ordinato", ordered_}, {"GBIMPE", "Impegnato", committed_}, {"GBPREV", "Previsione", forecast_}};
  auto* orderTitle = new QLabel("Ordine", this);
  orderTitle->setObjectName("FTORD");
  auto* stockTitle = new QLabel("Magazzino", this);
  stockTitle->setObjectName("FTMAG");
  QFont bold = orderTitle->font();
  bold.setBold(true);
  orderTitle->setFont(bold);
  stockTitle->setFont(bold);
  fields->addWidget(orderTitle, 0, 0, 1, 4, Qt::AlignCenter);
  fields->addWidget(code_, 0, 4);
  fields->addWidget(stockTitle, 0, 5, 1, 4, Qt::AlignCenter);
  int column = 0;
  for (const auto& b : boxes) {
    auto* box = new QGroupBox(QString::fromUtf8(b.caption), this);
    box->setObjectName(b.name);
    (new QHBoxLayout(box))->addWidget(b.control);
    fields->addWidget(box, 1, column++);
  }
  layout->addLayout(fields);

  list_->setObjectName("LVITEMO");
  list_->setHorizontalHeaderLabels({"", "       Codice", "                                Descrizione", "Ordine  ",
                                    "Data", "Q.tà    ", "Costo        ", "           Fornitore"});
  // By keys: the grid is one stop of the tab chain, Space ticks the row,
  // typing edits the quantity, cost or supplier cell.
  list_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::DoubleClicked);
  list_->setTabKeyNavigation(false);
  // The view does not take ownership of a delegate; making list_ its parent is what frees it.
  list_->setItemDelegateForColumn(kSupplierColumn, new SupplierDelegate(list_, supplier_));
  list_->installEventFilter(this);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->verticalHeader()->hide();
  const int widths[] = {4, 8, 31, 6, 7, 6, 10, 14};
  const QFontMetrics fm(list_->font());
  // Widths are in characters plus two of margin: with an average character of 7 pixels, the code
  // column gets (8 + 2) * 7 = 70.
  for (int c = 0; c < 8; ++c) list_->setColumnWidth(c, fm.averageCharWidth() * (widths[c] + 2));
  layout->addWidget(list_, 1);
  resize(fm.averageCharWidth() * 130, 560);

  COMPILA();
  // The row is -1 when the grid has no current cell; LoadRow then returns without touching the
  // boxes.
  connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) {
    current_ = row;
    LoadRow();
  });
  connect(list_, &QTableWidget::itemChanged, this, &COMPILAORD::CellEdited);
  connect(qty_, &QLineEdit::editingFinished, this, &COMPILAORD::QuantityEdited);
  connect(cost_, &QLineEdit::editingFinished, this, &COMPILAORD::CostEdited);
  // activated and clicked fire for the clerk's actions only, so LoadRow can set these controls
  // without setting off their handlers.
  connect(supplier_, &QComboBox::activated, this, &COMPILAORD::SupplierChosen);
  connect(unit_, &QComboBox::activated, this, &COMPILAORD::UnitChosen);
  connect(ok_, &QCheckBox::clicked, this, &COMPILAORD::Ticked);
  connect(save, &QPushButton::clicked, this, &COMPILAORD::SALVA);
  connect(quit, &QPushButton::clicked, this, &COMPILAORD::ABBANDONA);
  new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { SALVA(); });
  new QShortcut(QKeySequence(Qt::Key_F4), this, [this] { ABBANDONA(); });
  for (QWidget* w : std::initializer_list<QWidget*>{ok_, qty_, cost_, supplier_, unit_}) w->setEnabled(false);
  // Must follow the connects: it is the currentCellChanged handler that sets current_ and fills
  // the boxes. With no rows the boxes stay disabled.
  if (list_->rowCount() > 0) SelectRow(0);
  list_->setFocus();
}

// Space is consumed here, otherwise the grid would treat it as a key that starts editing.
// setChecked does not emit clicked, so Ticked is called by hand to store the new state.
bool COMPILAORD::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && current_ >= 0) {
    ok_->setChecked(!ok_->isChecked());
    Ticked();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Handles a typed cell of the current row. It does not call COMPILA, which would delete the very
// item whose change is being handled. current_ is tested before Editable, which indexes rows_ with
// it.
void COMPILAORD::CellEdited(QTableWidgetItem* item) {
  if (current_ < 0 || item->row() != current_ || !Editable()) return;
  ProposalRow& r = rows_[static_cast<size_t>(current_)];
  const std::string text = item->text().toStdString();
  const double f = RowFactor(r);
  if (item->column() == kQtyColumn) {
    // With the second unit chosen and uc 12, typing 24 stores 2; a typed cost of 0.50 is stored as
    // 6.
    r.qtaOrder = rt::ValItalian(text) / f;
  } else if (item->column() == kCostColumn) {
    r.costoOrder = rt::ValItalian(text) * f;
  } else if (item->column() == kSupplierColumn && supplier_->findText(item->text()) >= 0 && text != kNoSupplier) {
    // Text that is not in the supplier list, or is kNoSupplier, leaves the row alone, and the cell
    // goes back to the stored supplier below.
    r.fornOrder = text;
  }
  // The row's cells and the boxes show what the row now holds.
  const QSignalBlocker block(list_);
  // Signals are blocked because each setText would otherwise raise itemChanged and enter this
  // method again.
  list_->item(current_, kQtyColumn)->setText(Number(r.qtaOrder * f, 2));
  list_->item(current_, kCostColumn)->setText(Number(r.costoOrder / f, 2));
  list_->item(current_, kSupplierColumn)->setText(OrdText(rt::AllTrim(r.fornOrder)));
  LoadRow();
}

// Rebuilds the grid from rows_, with grid row n showing rows_[n]. The other methods rely on that
// match, so the grid must not be sorted or filtered on its own.
void COMPILAORD::COMPILA() {
  const int keep = current_;
  // Emptying and refilling the list moves its current cell; the row the
  // clerk is on stays the dialog's current one, so what is typed next
  // goes to it.
  const QSignalBlocker block(list_);
  list_->setRowCount(0);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const ProposalRow& r = rows_[i];
    const int n = static_cast<int>(i);
    list_->insertRow(n);
    const QString cells[] = {r.ticked ? "X" : "",
                             OrdText(r.codice),
                             OrdText(rt::AllTrim(r.descriz)),
                             OrdText(rt::LTrim(r.numdoc)),
                             r.datadoc.IsEmpty() ? QString() : OrdText(rt::DTOC(r.datadoc)),
                             Number(r.qtaOrder * RowFactor(r), 2),
                             Number(r.costoOrder / RowFactor(r), 2),
                             OrdText(rt::AllTrim(r.fornOrder))};
    // The same states as in Editable, applied to each row; the two tests must agree, or a cell
    // would accept typing that CellEdited ignores.
    const bool editable = r.stato == "A" || r.stato == "G";
    for (int c = 0; c < 8; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Columns before the quantity are locked in every row, so the typed columns have to stay the
      // last ones.
      if (!editable || c < kQtyColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (c == 0 || c == 4) item->setTextAlignment(Qt::AlignCenter);
      if (c == 1 || c == 3 || c == 5 || c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == 0 && StateColor(r.stato).isValid()) item->setBackground(StateColor(r.stato));
      list_->setItem(n, c, item);
    }
  }
  if (keep >= 0 && keep < list_->rowCount()) {
    list_->setCurrentCell(keep, 0);
    list_->scrollToItem(list_->item(keep, 0));
  }
}

void COMPILAORD::SelectRow(int n) { list_->setCurrentCell(n, 0); }

// Factor of the current row, by the same rule as RowFactor. Quantities are multiplied by it and
// costs divided: with uc 12, 2 pieces at 6 show as 24 at 0.50, the total staying 12. current_ must
// be a valid index.
double COMPILAORD::Factor() const {
  const ProposalRow& r = rows_[static_cast<size_t>(current_)];
  return r.lu2 ? r.uc : 1;
}

// Like Factor, needs a valid current_; callers check it first.
bool COMPILAORD::Editable() const {
  const std::string& s = rows_[static_cast<size_t>(current_)].stato;
  return s == "A" || s == "G";
}

// Takes the factor as an argument because UnitChosen shows the figures before the row's own unit
// flag changes. Forecast is stock plus ordered minus committed: 10 + 5 - 8 = 7, or 84 with a
// factor of 12.
void COMPILAORD::ShowFigures(double f) {
  const ProposalRow& r = rows_[static_cast<size_t>(current_)];
  stock_->setText(Number(r.giacenza * f, 2));
  ordered_->setText(Number(r.qtaOrd * f, 2));
  committed_->setText(Number(r.qtaPre * f, 2));
  forecast_->setText(Number((r.giacenza + r.qtaOrd - r.qtaPre) * f, 2));
}

// Fills the boxes from the current row. loading_ is raised meanwhile, so a handler set off by the
// filling returns before writing half-loaded values into the row.
void COMPILAORD::LoadRow() {
  if (current_ < 0 || current_ >= static_cast<int>(rows_.size())) return;
  loading_ = true;
  const ProposalRow& r = rows_[static_cast<size_t>(current_)];
  ok_->setChecked(r.ticked);
  unit_->clear();
  unit_->addItem(OrdText(rt::RTrim(r.unita)));
  if (!rt::AllTrim(r.u2).empty()) unit_->addItem(OrdText(rt::RTrim(r.u2)));
  // The second entry exists only when u2 is not blank, hence the count test.
  unit_->setCurrentIndex(r.lu2 && unit_->count() > 1 ? 1 : 0);
  const double f = Factor();
  // The boxes show more decimals than the grid, three for quantity and five for cost against two:
  // a cost of 0.12345 reads 0.12 in its cell.
  qty_->setText(Number(r.qtaOrder * f, 3));
  cost_->setText(Number(r.costoOrder / f, 5));
  // A supplier missing from the list gives -1, which leaves the combo with nothing selected.
  supplier_->setCurrentIndex(supplier_->findText(OrdText(r.fornOrder)));
  ShowFigures(f);
  code_->setText(OrdText("[" + rt::LTrim(r.codice) + "]"));
  const bool editable = Editable();
  // The row's state governs only these three; the tick and the unit choice stay available in every
  // state.
  for (QWidget* w : std::initializer_list<QWidget*>{qty_, cost_, supplier_}) w->setEnabled(editable);
  ok_->setEnabled(true);
  unit_->setEnabled(true);
  loading_ = false;
}

void COMPILAORD::QuantityEdited() {
  if (loading_ || current_ < 0) return;
  ProposalRow& r = rows_[static_cast<size_t>(current_)];
  const double f = Factor();
  const double typed = rt::ValItalian(qty_->text().toStdString());
  // Rounding both sides keeps floating-point residue from passing for an edit: with a factor of 3,
  // typing 10 stores 3.333..., which times 3 still equals 10 here. A repeated call for the same
  // text therefore stops at this line.
  if (rt::Round(typed, 5) == rt::Round(r.qtaOrder * f, 5)) return;
  r.qtaOrder = typed / f;
  COMPILA();
  list_->setFocus();
}

void COMPILAORD::CostEdited() {
  if (loading_ || current_ < 0) return;
  ProposalRow& r = rows_[static_cast<size_t>(current_)];
  const double f = Factor();
  const double typed = rt::ValItalian(cost_->text().toStdString());
  if (rt::Round(typed, 5) == rt::Round(r.costoOrder / f, 5)) return;
  // The inverse of the quantity: a cost typed per second unit is multiplied back, so 0.50 with a
  // factor of 12 becomes 6.
  r.costoOrder = typed * f;
  COMPILA();
  list_->setFocus();
}

void COMPILAORD::SupplierChosen() {
  if (loading_ || current_ < 0) return;
  const std::string chosen = supplier_->currentText().toStdString();
  // The no-supplier entry never replaces a supplier already stored in the row.
  if (chosen == kNoSupplier) return;
  rows_[static_cast<size_t>(current_)].fornOrder = chosen;
  COMPILA();
  list_->setFocus();
}

void COMPILAORD::UnitChosen() {
  if (loading_ || current_ < 0 || unit_->currentText().isEmpty()) return;
  ProposalRow& r = rows_[static_cast<size_t>(current_)];
  const bool second = unit_->currentText().toStdString() == rt::RTrim(r.u2) && !rt::AllTrim(r.u2).empty();
  // Computed from the choice itself, since Factor would still answer for the unit stored in the
  // row.
  const double f = second ? r.uc : 1;
  ShowFigures(f);
  qty_->setText(Number(r.qtaOrder * f, 3));
  cost_->setText(Number(r.costoOrder / f, 5));
  // Only an editable row keeps the chosen unit; for the others the boxes are converted but the
  // grid goes on showing the stored one.
  if (Editable()) r.lu2 = second;
  COMPILA();
  list_->setFocus();
}

// Stores the tick and rebuilds the grid to show its X; reached from both the check box and the
// Space key.
void COMPILAORD::Ticked() {
  if (loading_ || current_ < 0) return;
  rows_[static_cast<size_t>(current_)].ticked = ok_->isChecked();
  COMPILA();
  list_->setFocus();
}

void COMPILAORD::SALVA() {
  // An edit not yet left counts.
  QuantityEdited();
  // The cost box still holds what was typed even if the call above rebuilt the grid: COMPILA
  // blocks the grid's signals, so LoadRow has not refilled the boxes.
  CostEdited();
  if (const std::vector<size_t> missing = RowsWithoutSupplier(rows_); !missing.empty()) {
    // The rows are named and the first waits for its supplier; nothing is
    // written until each has one.
    shell::ERROR(NoSupplierMessage(rows_, missing));
    SelectRow(static_cast<int>(missing.front()));
    // Moves on from column 0 to the supplier cell, where typing opens the supplier list if the row
    // is editable.
    list_->setCurrentCell(static_cast<int>(missing.front()), kSupplierColumn);
    list_->setFocus();
    return;
  }
  // Override cursors are stacked, so an early return added before the restore would leave the wait
  // cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool written = NUOVIORD(rows_, comprot_, description_);
  QApplication::restoreOverrideCursor();
  // When nothing was written the dialog stays open with the clerk's edits still in rows_.
  if (written) accept();
}

// The edits live in the dialog's own rows_, so closing without calling NUOVIORD drops them.
void COMPILAORD::ABBANDONA() { QDialog::reject(); }

// The empty comprot selects the under-stock title. The dialog is not modal and this returns at
// once; WA_DeleteOnClose makes it free itself when closed, so no pointer to it should be kept.
void OpenUnderStockOrders(QWidget* owner) {
  auto* dialog = new COMPILAORD(owner, "", "", UnderStockRows());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(false);
  dialog->show();
}

}  // namespace documents::lists
