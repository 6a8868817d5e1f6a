/*
 * Shows one item's movements year by year in a window, with totals, last purchase and sale, a
 * chart and a printout. OpenItemHistory collects the settings from the globals and builds the
 * window; its constructor positions the shared items table on the record, creates the widgets and
 * ends with NEWLIST, which loads a year into history_ and refills list, totals and chart from it.
 * The year shown is kept as the text of the year box, and NEWLIST steps from there. Printing
 * reuses the visible rows and the texts already in the boxes.
 */
#include "itemhistory/itemmovi.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "base/globals.h"
#include "base/msgbox.h"
#include "itemhistory/prmova.h"
#include "items/core/item_settings.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "ui/button_keys.h"
#include "ui/form_look.h"

namespace itemhistory {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A value cell: empty for 0.
QString Figure(double v, int decimals) { return rt::Round(v, decimals) == 0 ? QString() : ui::ItalianNumber(v, decimals); }

// A missing value gives an empty text, but a value of 0 is still formatted, unlike in Figure,
// which blanks whatever rounds to 0.
std::string Shown(const std::optional<double>& v, int decimals) {
  return v ? ui::ItalianNumber(*v, decimals).toStdString() : std::string();
}

// Says what a column shows, apart from its position, because the discounts setting changes how
// many columns there are.
enum ListColumn { kData, kMovimento, kNome, kUm, kQta, kListuff, kSconto, kCosto, kTotale };

}  // namespace

// Reads the settings once, at opening; a window already open keeps the values it started with.
ItemHistoryEnv ItemHistoryEnv::FromRun() {
  const shell::Globals& g = shell::Glob();
  ItemHistoryEnv env;
  env.dataFolder = g.dataFolder;
  env.years = g.yearList;
  env.workingYear = g.workingYear;
  env.today = rt::Date::Today();
  env.rights = g.rightsLetter;
  // Two choices only: any number of decimals other than 0 counts as 2.
  env.quantityDecimals = items::QuantityDecimals() != 0 ? 2 : 0;
  env.priceDecimals = items::TwoDecimalPrices() ? 2 : 5;
  env.discounts = g.settings.sconti;
  env.suppliers = registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers);
  // Captures copies of the two settings it needs. A reference to env would dangle, since env is a
  // local of this function. The report's own settings are fetched at the moment of printing.
  env.print = [discounts = env.discounts, decimals = env.quantityDecimals](const std::vector<MovementRow>& rows,
                                                                           const HistorySummary& summary) {
    PrintHistory(rows, summary, registry::ReportEnv::FromRun(), discounts, decimals);
  };
  return env;
}

// The parameters code and env are moved into members, so history_ and settings_ are built from
// code_ and env_; this needs those two to be declared before them in the class. history_ starts
// without a description because the table is not yet on the item's record.
ITEMMOVI::ITEMMOVI(QWidget* owner, items::ITEMS& table, uint32_t recno, std::string code, ItemHistoryEnv env)
    : ui::DetailDialog("Riepilogo", owner),
      table_(table),
      recno_(recno),
      code_(std::move(code)),
      env_(std::move(env)),
      history_(code_, "", env_.rights, env_.dataFolder, env_.today),
      settings_{"Vendite mensili", env_.quantityDecimals, 15} {
  setObjectName("ITEMMOVI");
  SetHelpTopic("Statistica articoli");
  Button("AIUTO")->setEnabled(false);
  // The table is shared with the caller and may stand elsewhere. Description, kind, supplier and
  // last movements below are read from its current record, so this has to come first.
  table_.GoTo(recno_);
  description_ = rt::RTrim(table_.DESCRIZ());
  // Built again, now with the description from the record.
  history_ = ItemHistoryYear(code_, description_, env_.rights, env_.dataFolder, env_.today);
  setWindowTitle(Q("Riepilogo (" + rt::AllTrim(code_) + ") " + description_));
  auto* print = AddBarButton("STAMPA", "STAMPA", "Stampa statistica");
  connect(print, &QPushButton::clicked, this, &ITEMMOVI::STAMPA);

  supplier_ = new QComboBox(this);
  supplier_->setObjectName("CBFORN_PRE");
  // Editable, so a supplier that is not in the list can be typed, up to 30 characters.
  supplier_->setEditable(true);
  supplier_->lineEdit()->setMaxLength(30);
  QStringList names;
  for (const std::string& n : env_.suppliers) names << Q(rt::RTrim(n));
  names.sort();
  supplier_->addItems(names);
  // An item of the complex kind has no main supplier to choose. The text is cleared explicitly
  // because filling an empty combo box selects its first entry, which would otherwise be shown.
  if (table_.TIPO() == items::kKindComplex) {
    supplier_->setEnabled(false);
    supplier_->setCurrentText("");
  } else {
    supplier_->setCurrentText(Q(rt::RTrim(table_.Text("FORN_PRE"))));
  }
  auto* supplierLabel = new QLabel("Fornitore Prevalente", this);
  supplierLabel->setObjectName("SC_FORN_PRE");
  supplierLabel->setBuddy(supplier_);

  // Makes a box for display only, skipped by the Tab key. The object name matters: it is how Box()
  // finds it later.
  const auto box = [this](const char* name, bool right) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (right) e->setAlignment(Qt::AlignRight);
    return e;
  };
  QFont bold("MS Sans Serif", 8);
  bold.setBold(true);
  // The texts are UTF-8, as in "Q.tà". The row headings are bold, recognised by the start of their
  // names: SC_ACQ_TOT and THEFIXEDTEXT6 are, SC_QTA is not.
  const auto heading = [this, &bold](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    if (std::string_view(name).starts_with("SC_ACQ") || std::string_view(name).starts_with("THEFIXED")) l->setFont(bold);
    return l;
  };

  // A frame of two rows (purchase, sale) of three boxes under three headings.
  using Labels = std::array<std::pair<const char*, const char*>, 5>;
  using Boxes = std::array<std::array<const char*, 3>, 2>;
  const auto frame = [this, &heading, &box](const char* title, const char* name, const Labels& labels,
                                            const Boxes& boxes, bool allRight) {
    auto* group = new QGroupBox(title, this);
    group->setObjectName(name);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 5; ++i) {
      // The first three labels head columns 1 to 3 of row 0; labels 3 and 4 go to column 0 of rows
      // 1 and 2, in front of the purchase and sale boxes.
      grid->addWidget(heading(labels[i].first, labels[i].second), i < 3 ? 0 : i - 2, i < 3 ? i + 1 : 0);
    }
    // The boxes start at row 1, column 1, beside the headings. Without allRight only the third
    // column, the price, is right-aligned; dates and document numbers stay left.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) grid->addWidget(box(boxes[r][c], allRight || c == 2), r + 1, c + 1);
    return group;
  };
  auto* totals = frame("Totali", "GBTOTALI",
                       {{{"SC_QTA", "Q.tà"},
                         {"SC_IMPORTO", "Importo Totale"},
                         {"SC_MEDIA", "Media per unità"},
                         {"SC_ACQ_TOT", "Acquisto"},
                         {"THEFIXEDTEXT6", "Vendita"}}},
                       {{{"CQTA_ACQ", "CTOT_ACQ", "CCOSTO_MED"}, {"CQTA_VEND", "CTOT_VEND", "CVEND_MED"}}}, true);
  auto* last = frame("Ultimi Movimenti", "GBULTIMI",
                     {{{"SC_DATA", "Data"},
                       {"SC_N_DOC", "N° documento"},
                       {"SC_PREZZO", "Importo unitario"},
                       {"SC_ACQ_TOT1", "Acquisto"},
                       {"THEFIXEDTEXT7", "Vendita"}}},
                     {{{"CULT_ACQ", "CNDOC_A", "CCOSTO_ULT"}, {"CULT_VEND", "CNDOC_V", "CVEND_ULT"}}}, false);

  // The last movements are the working year's record's, whatever year is shown.
  const auto dateText = [this](const char* field) {
    // The field comes back as a variant; if it holds no date, the box stays empty.
    const db::Value v = table_.FieldGet(field);
    const auto* d = std::get_if<rt::Date>(&v);
    return d ? rt::DTOC(*d) : std::string();
  };
  // Box() finds these only now that frame() has created them.
  Box("CULT_ACQ")->setText(Q(dateText("ULT_ACQ")));
  Box("CNDOC_A")->setText(Q(rt::RTrim(table_.Text("NDOC_A"))));
  Box("CULT_VEND")->setText(Q(dateText("ULT_VEND")));
  Box("CNDOC_V")->setText(Q(rt::RTrim(table_.Text("NDOC_V"))));
  // Rights "V" leave the last purchase price empty and rights "A" the last sale price; any other
  // letter shows both. Dates and document numbers are shown in every case.
  if (env_.rights != "V") Box("CCOSTO_ULT")->setText(ui::ItalianNumber(table_.Num("COSTO_ULT"), env_.priceDecimals));
  if (env_.rights != "A") Box("CVEND_ULT")->setText(ui::ItalianNumber(table_.Num("VEND_ULT"), env_.priceDecimals));

  auto* previous = new QPushButton("Precedente", this);
  previous->setObjectName("ANNOMENO");
  auto* next = new QPushButton("Successivo", this);
  next->setObjectName("ANNOPIU");
  // Buttons in a dialog are auto-default by nature; switched off, Enter in a field cannot turn the
  // year.
  for (QPushButton* b : {previous, next}) b->setAutoDefault(false);
  // The years are turned by keys too, as the bar's buttons are pressed.
  ui::KeyButtons(this, {previous, next});
  connect(previous, &QPushButton::clicked, this, &ITEMMOVI::ANNOMENO);
  connect(next, &QPushButton::clicked, this, &ITEMMOVI::ANNOPIU);
  year_ = new QLineEdit(this);
  year_->setObjectName("OKANNO");
  year_->setReadOnly(true);
  year_->setFocusPolicy(Qt::NoFocus);
  year_->setAlignment(Qt::AlignCenter);
  QFont yearFont("Microsoft Sans Serif", 10);
  yearFont.setBold(true);
  year_->setFont(yearFont);
  year_->setMaxLength(4);

  list_ = new QTableWidget(this);
  list_->setObjectName("DLMOVI");
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  // Dragging a column changes only where it is seen. Its logical index stays, so columns_ still
  // matches when SETLIST fills the cells.
  list_->horizontalHeader()->setSectionsMovable(true);
  struct Col {
    ListColumn what;
    const char* heading;
    int width;
  };
  std::vector<Col> cols = {{kData, "   Data", 6}, {kMovimento, "                    Movimento", 23},
                           {kNome, "          Cliente / Fornitore", 17}, {kUm, "U.M.", 4}, {kQta, "Q.tà", 4}};
  // With discounts there are list price, discount and net price, 9 columns in all. Without them
  // the net price alone appears, under the heading "Importo", and there are 7.
  if (env_.discounts) {
    cols.push_back({kListuff, " Importo ", 6});
    cols.push_back({kSconto, " Sconto ", 6});
    cols.push_back({kCosto, " Netto ", 6});
  } else {
    cols.push_back({kCosto, " Importo ", 6});
  }
  cols.push_back({kTotale, "  Totale  ", 7});
  list_->setColumnCount(static_cast<int>(cols.size()));
  const int charWidth = QFontMetrics(list_->font()).averageCharWidth();
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
    list_->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromUtf8(cols[i].heading)));
    // The widths are counted in characters and doubled: a width of 6 at 7 pixels a character gives
    // 84 pixels.
    list_->setColumnWidth(i, cols[i].width * charWidth * 2);
    // Keeps the meaning of each column for SETLIST, in the same order as the headings.
    columns_.push_back(cols[i].what);
  }

  chart_ = new ui::MYGRAPH(*this, this);
  chart_->setMinimumSize(320, 180);

  auto* supplierRow = new QHBoxLayout;
  supplierRow->addWidget(supplierLabel);
  supplierRow->addWidget(supplier_, 1);
  auto* yearRow = new QHBoxLayout;
  yearRow->addWidget(previous);
  yearRow->addWidget(year_);
  yearRow->addWidget(next);
  auto* left = new QVBoxLayout;
  left->addLayout(supplierRow);
  left->addWidget(totals);
  left->addWidget(last);
  auto* right = new QVBoxLayout;
  right->addWidget(chart_, 1);
  right->addLayout(yearRow);
  Form()->addLayout(left, 0, 0);
  Form()->addLayout(right, 0, 1);
  Form()->addWidget(list_, 1, 0, 1, 2);
  list_->setMinimumWidth(700);

  // NEWLIST reads the year from this box, so the text is set first. The call stands at the end
  // because it fills the boxes, the list and the chart, which must exist by then. If the working
  // year is not among the known years, the operator is warned and the window opens without
  // movements.
  year_->setText(Q(env_.workingYear));
  NEWLIST(0);
  supplier_->setFocus();
}

// Searches at any depth, as the layouts of the frames make the boxes children of their groups. A
// name that does not exist gives null, so names here and in the frames must agree.
QLineEdit* ITEMMOVI::Box(const char* name) const { return findChild<QLineEdit*>(name); }

// Shows the year `step` away from the one in the year box: 2024 with -1 gives 2023, and 0 loads
// the shown year itself. A year missing from env_.years brings a warning and leaves everything as
// it was, the year box included.
void ITEMMOVI::NEWLIST(int step) {
  const std::string year = std::to_string(static_cast<int>(rt::Val(year_->text().toStdString())) + step);
  if (std::find(env_.years.begin(), env_.years.end(), year) == env_.years.end()) {
    shell::WARNING("L'anno " + year + " non è presente in archivio.");
    return;
  }
  // Loads the year into history_. It has to precede the refreshes below, which only read from
  // there; the year box follows last, once the new figures are in place.
  history_.MATRICI(year);
  SETLIST();
  ShowTotals();
  chart_->update();
  year_->setText(Q(year));
}

// Quantities follow the decimals setting, while amounts and averages take the decimals of their
// own fields in the items table. Totals without a value leave their box empty.
void ITEMMOVI::ShowTotals() {
  const YearTotals& t = history_.Totals();
  const auto spec = [](const char* field) { return items::ITEMS_FieldSpec(field).decimals; };
  Box("CQTA_ACQ")->setText(Q(Shown(t.qtaAcq, env_.quantityDecimals)));
  Box("CTOT_ACQ")->setText(Q(Shown(t.totAcq, spec("TOT_ACQ"))));
  Box("CCOSTO_MED")->setText(Q(Shown(t.costoMed, spec("COSTO_MED"))));
  Box("CQTA_VEND")->setText(Q(Shown(t.qtaVend, env_.quantityDecimals)));
  Box("CTOT_VEND")->setText(Q(Shown(t.totVend, spec("TOT_VEND"))));
  Box("CVEND_MED")->setText(Q(Shown(t.vendMed, spec("VEND_MED"))));
}

// Rebuilds the list from the rows that history_ lets the operator's rights see; the old rows are
// dropped first, so a change of year never mixes two years.
void ITEMMOVI::SETLIST() {
  list_->setRowCount(0);
  for (const MovementRow& r : history_.VisibleRows()) {
    const int row = list_->rowCount();
    list_->insertRow(row);
    for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
      QString text;
      bool right = true;
      switch (columns_[c]) {
        case kData: text = Q(rt::DTOC(r.date)); right = false; break;
        case kMovimento: text = Q(r.movement); right = false; break;
        case kNome: text = Q(r.name); right = false; break;
        case kUm: text = Q(rt::RTrim(r.unit)); right = false; break;
        // A quantity of 0 is written out, whereas prices and amounts of 0 leave the cell empty
        // through Figure.
        case kQta: text = ui::ItalianNumber(r.quantity, env_.quantityDecimals); break;
        case kListuff: text = Figure(r.listPrice, env_.priceDecimals); break;
        case kSconto: text = Q(rt::RTrim(r.discount)); right = false; break;
        case kCosto: text = Figure(r.netPrice, env_.priceDecimals); break;
        case kTotale: text = Figure(r.amount, 2); break;
      }
      auto* item = new QTableWidgetItem(text);
      if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table widget takes ownership of the cell and deletes it when the rows are cleared.
      list_->setItem(row, c, item);
    }
  }
}

// Passes the record number along with the table, because the window is not modal and the list may
// have moved the shared table to another item in the meantime.
bool ITEMMOVI::Save() { return SaveSupplier(table_, recno_, supplier_->currentText().toStdString()); }

// Takes the texts from the boxes instead of computing them again, so a price left empty because of
// the rights is empty on paper too. The values are matched to the fields of HistorySummary by
// position: a field added or moved there must be moved here as well, since most are strings and a
// mix-up would still compile.
HistorySummary ITEMMOVI::Summary() const {
  const auto text = [this](const char* name) { return Box(name)->text().toStdString(); };
  return {rt::AllTrim(code_),       description_,        rt::DTOC(env_.today), supplier_->currentText().toStdString(),
          text("CULT_ACQ"),         text("CNDOC_A"),     text("CCOSTO_ULT"),   text("CULT_VEND"),
          text("CNDOC_V"),          text("CVEND_ULT"),   text("CQTA_ACQ"),     text("CTOT_ACQ"),
          text("CCOSTO_MED"),       text("CQTA_VEND"),   text("CTOT_VEND"),    text("CVEND_MED")};
}

// Without a print function in the environment the button does nothing.
void ITEMMOVI::STAMPA() {
  // The print shows what the operator's rights let the window show.
  if (env_.print) env_.print(history_.VisibleRows(), Summary());
}

// Returns at once while the window stays open. The window keeps a reference to `table`, which
// therefore has to outlive it.
void OpenItemHistory(QWidget* owner, items::ITEMS& table, uint32_t recno, const std::string& code) {
  auto* window = new ITEMMOVI(owner, table, recno, code, ItemHistoryEnv::FromRun());
  // Nobody keeps the pointer, so the window has to delete itself when it is closed.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setModal(false);
  window->show();
}

}  // namespace itemhistory
