/*
 * Shows one subject's documents, items and monthly figures for one year at a time, in a dialog
 * that only reads. MATRICI has activity_ work out a year and copies the chart's values; SETLIST
 * and SetTotals then copy activity_'s results into the widgets, so MATRICI has to run before them.
 * The text of year_ is also state: the year buttons, the mode buttons and the item list read the
 * current year back from it. Picking an item in quantity mode goes back through MATRICI for the
 * chart alone and leaves both lists as they are.
 */
#include "registry/window/anamovi.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "base/globals.h"
#include "base/nstr.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "ui/form_look.h"

namespace registry {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// An amount cell: empty for 0, else two decimals after the comma.
QString Amount(double v) { return v == 0 ? QString() : ui::ItalianNumber(v, 2); }

QTableWidget* MakeList(QWidget* parent, const char* name,
                       const std::vector<std::pair<const char*, int>>& columns) {
  auto* list = new QTableWidget(parent);
  list->setObjectName(name);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->verticalHeader()->hide();
  // Dragging a header moves a column only on screen; its logical index stays, so the fixed column
  // numbers in SETLIST stay right.
  list->horizontalHeader()->setSectionsMovable(true);
  list->setColumnCount(static_cast<int>(columns.size()));
  const int charWidth = QFontMetrics(list->font()).averageCharWidth();
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    list->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromUtf8(columns[i].first)));
    // The width is counted in average characters plus one for margin: a column given as 8 gets 9
    // character widths.
    list->setColumnWidth(i, columns[i].second * charWidth + charWidth);
  }
  return list;
}

// The caller owns the returned item until setItem hands it to a table, which then deletes it.
QTableWidgetItem* Cell(const QString& text, bool right) {
  auto* item = new QTableWidgetItem(text);
  if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

QLineEdit* ReadOnly(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

}  // namespace

ANAMOVI::ANAMOVI(QWidget* owner, const std::string& nome, const std::string& side, const std::string& dataFolder,
                 const std::vector<std::string>& years, const std::string& workingYear, rt::Date today,
                 bool decimalQuantities)
    : ui::DetailDialog(Q("Riepilogo " + std::string(side == "V" ? "cliente" : "fornitore") + " " + rt::RTrim(nome)),
                       owner),
      activity_(nome, side, dataFolder, today),
      years_(years),
      decimalQuantities_(decimalQuantities),
      invoiced_(new QRadioButton("Fatturato", this)),
      quantity_(new QRadioButton(QString::fromUtf8(side == "A" ? "Q.tà Acquistata" : "Q.tà venduta"), this)),
      year_(new QLineEdit(this)),
      items_(MakeList(this, "DLART", {{"     Art.  ", 8}, {"                     Descrizione", 20}, {"   Q.tà  ", 6}})),
      documents_(MakeList(this, "DLMOVI",
                          {{"   Data", 6},
                           {"                    Documento", 26},
                           {" Importo ", 8},
                           {"  Spese  ", 7},
                           {" Sconto ", 6},
                           {"  Totale  ", 9}})),
      net_(ReadOnly(this, "CFATT")),
      expenses_(ReadOnly(this, "CSPE")),
      total_(ReadOnly(this, "CTOT")),
      chart_(nullptr) {
  setObjectName("ANAMOVI");
  // The window only shows: its one way out is ABBANDONA.
  Button("SALVA")->hide();

  // Neither radio button is checked yet, so this first run works out the invoiced figures,
  // matching the mode checked further down.
  MATRICI(workingYear, true);

  auto* modes = new QGroupBox(this);
  modes->setObjectName("GB2");
  auto* modeRow = new QHBoxLayout(modes);
  invoiced_->setObjectName("RBFATT");
  quantity_->setObjectName("RBQTA");
  invoiced_->setParent(modes);
  quantity_->setParent(modes);
  modeRow->addWidget(invoiced_);
  modeRow->addWidget(quantity_);
  invoiced_->setChecked(true);
  // clicked comes only from the user, not from setChecked, so checking the first mode above does
  // not run ModeChanged on a half-built window.
  connect(invoiced_, &QRadioButton::clicked, this, [this] { ModeChanged(false); });
  connect(quantity_, &QRadioButton::clicked, this, [this] { ModeChanged(true); });

  chart_ = new ui::MYGRAPH(*this, this);
  chart_->setMinimumSize(320, 180);

  auto* previous = new QPushButton("Precedente", this);
  previous->setObjectName("ANNOMENO");
  auto* next = new QPushButton("Successivo", this);
  next->setObjectName("ANNOPIU");
  // Push buttons in a dialog are auto-default; without this, Enter could press a year button.
  for (QPushButton* b : {previous, next}) b->setAutoDefault(false);
  connect(previous, &QPushButton::clicked, this, &ANAMOVI::ANNOMENO);
  connect(next, &QPushButton::clicked, this, &ANAMOVI::ANNOPIU);
  year_->setObjectName("OKANNO");
  year_->setReadOnly(true);
  year_->setAlignment(Qt::AlignCenter);
  QFont bold("Microsoft Sans Serif", 10);
  bold.setBold(true);
  year_->setFont(bold);
  year_->setMaxLength(4);
  auto* yearRow = new QHBoxLayout;
  yearRow->addWidget(previous);
  yearRow->addWidget(year_);
  yearRow->addWidget(next);

  auto* right = new QVBoxLayout;
  right->addWidget(modes);
  right->addWidget(chart_, 1);
  right->addLayout(yearRow);

  auto* totalsRow = new QHBoxLayout;
  auto* label = new QLabel("Totali", this);
  label->setObjectName("FIXEDTEXT1");
  totalsRow->addStretch();
  totalsRow->addWidget(label);
  totalsRow->addWidget(net_);
  totalsRow->addWidget(expenses_);
  totalsRow->addWidget(total_);

  Form()->addWidget(items_, 0, 0);
  Form()->addLayout(right, 0, 1);
  Form()->addWidget(documents_, 1, 0, 1, 2);
  Form()->addLayout(totalsRow, 2, 0, 1, 2);
  documents_->setMinimumWidth(600);

  connect(items_, &QTableWidget::currentCellChanged, this, [this](int row) { ItemFocused(row); });

  SetTotals();
  // Must hold a year before the user can act, since NEWLIST and ModeChanged parse or pass on this
  // text.
  year_->setText(Q(workingYear));
  SETLIST();
}

// Refreshes the chart's data without repainting: callers that change a visible chart call update()
// afterwards. The mode is read from quantity_, so the radio button must already be switched.
void ANAMOVI::MATRICI(const std::string& year, bool rebuild) {
  activity_.MATRICI(year, rebuild, quantity_->isChecked());
  settings_ = {activity_.ChartTitle(), 0, 15};
  rows_.clear();
  for (size_t m = 0; m < activity_.Months().size(); ++m) {
    // Months are numbered from 1: index 0 becomes row 1, index 11 row 12.
    rows_.push_back({static_cast<double>(m + 1), activity_.Months()[m]});
  }
}

void ANAMOVI::SETLIST() {
  // Emptying the lists and setting the current cell below emit currentCellChanged; while this is
  // true ItemFocused ignores it, so refilling never changes the selected item.
  filling_ = true;
  documents_->setRowCount(0);
  for (const ActivityDocument& d : activity_.Documents()) {
    const int r = documents_->rowCount();
    documents_->insertRow(r);
    documents_->setItem(r, 0, Cell(Q(rt::DTOC(d.dataprot)), false));
    documents_->setItem(r, 1, Cell(Q(d.description), false));
    documents_->setItem(r, 2, Cell(Amount(d.net), true));
    documents_->setItem(r, 3, Cell(Amount(d.expenses), true));
    // Unlike the amounts around it, a discount of 0 is written out and not left blank.
    documents_->setItem(r, 4, Cell(ui::ItalianNumber(d.discount, 2), true));
    documents_->setItem(r, 5, Cell(Amount(d.total), true));
  }
  items_->setRowCount(0);
  int selectedRow = -1;
  for (const ActivityItem& i : activity_.Items()) {
    // Rows are added in the order of activity_.Items(), and ItemFocused uses the row number as an
    // index into it. Sorting this table on screen would break that match.
    const int r = items_->rowCount();
    items_->insertRow(r);
    items_->setItem(r, 0, Cell(Q(rt::RTrim(i.code)), true));
    items_->setItem(r, 1, Cell(Q(rt::RTrim(i.description)), false));
    items_->setItem(r, 2, Cell(i.quantity == 0 ? QString() : ui::ItalianNumber(i.quantity, decimalQuantities_ ? 2 : 0),
                               true));
    if (!activity_.SelectedItem().empty() && rt::RTrim(i.code) == rt::RTrim(activity_.SelectedItem())) selectedRow = r;
  }
  if (!activity_.SelectedItem().empty()) {
    items_->setFocus();
    if (selectedRow >= 0) {
      items_->setCurrentCell(selectedRow, 0);
    } else {
      // The selected item is not in this list, for example after a change of year; no row is left
      // highlighted, but activity_ keeps its selection.
      items_->clearSelection();
      items_->setCurrentCell(-1, -1);
    }
  }
  filling_ = false;
}

void ANAMOVI::SetTotals() {
  net_->setText(Q(shell::NSTR(activity_.NetTotal(), 2, 2, true)));
  expenses_->setText(Q(shell::NSTR(activity_.ExpensesTotal(), 2, 2, true)));
  total_->setText(Q(shell::NSTR(activity_.GrandTotal(), 2, 2, true)));
}

// Moves the year by step, from "2023" with -1 to "2022". A year outside years_ returns before
// anything is touched, so the window keeps showing the old one. The selected item is not cleared
// here, so SETLIST looks for it again in the new year.
void ANAMOVI::NEWLIST(int step) {
  const std::string year = std::to_string(static_cast<int>(rt::Val(year_->text().toStdString())) + step);
  if (std::find(years_.begin(), years_.end(), year) == years_.end()) return;
  MATRICI(year, true);
  SETLIST();
  chart_->update();
  year_->setText(Q(year));
  SetTotals();
}

void ANAMOVI::ModeChanged(bool quantityMode) {
  // Cleared before MATRICI, so that the invoiced figures are worked out with no item selected.
  if (!quantityMode) activity_.SelectItem("");
  MATRICI(year_->text().toStdString(), !quantityMode);
  SETLIST();
  chart_->update();
  if (quantityMode && items_->rowCount() > 0) {
    items_->setFocus();
    // filling_ is false again by now, so moving to the first row runs ItemFocused, which selects
    // that item and redraws the chart for it.
    items_->setCurrentCell(0, 0);
  }
}

void ANAMOVI::ItemFocused(int row) {
  // Besides refills, this drops row -1, which the table reports when it has no current cell, and
  // focus changes in invoiced mode, where items do not drive the chart.
  if (filling_ || !quantity_->isChecked() || row < 0) return;
  const size_t r = static_cast<size_t>(row);
  if (r >= activity_.Items().size()) return;
  const std::string code = activity_.Items()[r].code;
  // The signal also comes when the focus moves along the same row; the item is then unchanged and
  // nothing is worked out again.
  if (code == activity_.SelectedItem()) return;
  activity_.SelectItem(code);
  MATRICI(year_->text().toStdString(), false);
  chart_->update();
}

// Blocks until the window is closed. An empty caption keeps the title the constructor built from
// the side and the name.
void OpenAnamovi(QWidget* owner, const std::string& nome, const std::string& side, const std::string& caption) {
  const shell::Globals& g = shell::Glob();
  ANAMOVI window(owner, nome, side, g.dataFolder, g.yearList, g.workingYear, rt::Date::Today(),
                 g.settings.quantityDecimals != 0);
  if (!caption.empty()) window.setWindowTitle(Q(caption));
  window.exec();
}

}  // namespace registry
