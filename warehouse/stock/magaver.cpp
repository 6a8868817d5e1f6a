/*
 * Runs the window in which a physical stock count is entered, compared with the book quantities
 * and finally written or discarded. Codes come from the entry field, the item list or a terminal
 * and end up in check_, which does the counting on the rows of table_; the window then selects the
 * current tab again to show the result. Counts can also be typed into the browser once the window
 * is switched to manual. Closing with SALVA leaves the count pending, while a successful WRITE or
 * a confirmed ABBANDONA goes through EndCount, which clears it.
 */
#include "warehouse/stock/magaver.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "exchange/wux_send.h"
#include "items/item_list.h"
#include "items/itemformg.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/date.h"
#include "platform/rt/picture.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "warehouse/stock/giacm.h"
#include "warehouse/stock/inventario.h"
#include "warehouse/stock/prverig.h"
#include "warehouse/stock/report_frame.h"
#include "warehouse/stock/terminal_reader.h"

namespace warehouse {
namespace {

// Tab positions are turned into CheckTab through this array, and CheckTab back into positions by a
// plain cast, so the order here must equal the enum's numeric order.
constexpr CheckTab kTabs[] = {CheckTab::kAll, CheckTab::kDifferent, CheckTab::kCounted, CheckTab::kUncounted};

std::vector<ui::ListWindow::ButtonSpec> Buttons() {
  return {
      {"AIUTO", "Aiuto", "", true},
      {"READBC", "Scansione terminale", "BCPALM", false, -1, false, static_cast<bool>(InstalledTerminalReader())},
      {"SCAMBIO", "Aggiorna le giacenze ed invia al sistema di scambio dati", "EXPFF", false, -1},
      {"WRITE", "Aggiorna le giacenze con i dati rilevati", "ESEGUI", false, -1},
      {"STAMPA", "Stampa", "", false, -1},
      {"SALVA", "Salva in attesa del completamento", "", false, -1},
      {"ABBANDONA", "Abbandona"},
  };
}

// The base class owns the table; the window keeps a typed pointer to it. The
// pointer passes through here because the base is built before any member.
GIACM* justOpened = nullptr;

// Leaves the raw address in justOpened before ownership passes to the base class. The constructor
// takes it with std::exchange, which resets it to null so that no stale pointer waits for the next
// window.
std::unique_ptr<GIACM> OpenRows() {
  auto t = std::make_unique<GIACM>();
  justOpened = t.get();
  return t;
}

// Adding `inside` to the layout makes the new box its parent, whatever parent it was created with.
QGroupBox* Framed(const QString& caption, QWidget* inside, QWidget* parent) {
  auto* box = new QGroupBox(caption, parent);
  auto* l = new QHBoxLayout(box);
  l->addWidget(inside);
  return box;
}

}  // namespace

// check_ is bound to *table_, so table_ must be declared before it in the class: members are
// initialised in declaration order, not in the order written here.
MAGAVER::MAGAVER(std::function<void()> recompute, QWidget* parent)
    : ui::ListWindow("Verifica magazzino", OpenRows(), Buttons(), parent),
      table_(std::exchange(justOpened, nullptr)),
      check_(*table_),
      message_(new QLabel(this)),
      tabs_(new QTabBar(this)),
      unknown_(new QComboBox(this)),
      sites_(new QComboBox(this)),
      code_(new QLineEdit(this)),
      pick_(new QPushButton(this)),
      manual_(new QCheckBox("Verifica manuale", this)) {
  SetHelpTopic("---");
  message_->setObjectName("FTMSG");
  QFont bold = message_->font();
  bold.setBold(true);
  bold.setPointSize(10);
  message_->setFont(bold);
  tabs_->setObjectName("TABF");
  for (CheckTab t : kTabs) tabs_->addTab(QString::fromStdString(TabCaption(t)));
  unknown_->setObjectName("CBNONC");
  for (const char* text : {"IGNORA", "INSERIMENTO MANUALE", "INSERIMENTO AUTOMATICO"}) unknown_->addItem(text);
  // Set before the signal is connected, so check_ is not told of it and its own starting mode has
  // to agree. The entries above must follow the numeric order of UnknownCodes, since the index is
  // cast to it.
  unknown_->setCurrentIndex(static_cast<int>(UnknownCodes::kManual));
  sites_->setObjectName("CBSEDI");
  // The first entry is the main site (blank).
  std::vector<std::string> names;
  for (const std::string& s : registry::BOXANAGRAFICA(registry::PickerMode::kSites)) names.push_back(rt::RTrim(s));
  std::sort(names.begin(), names.end());
  sites_->addItem(QString());
  for (const std::string& s : names) sites_->addItem(QString::fromStdString(s));
  code_->setObjectName("CCODICE");
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), code_));
  code_->installEventFilter(this);
  pick_->setObjectName("AGGIUNGI");
  pick_->setText("...");
  pick_->setToolTip("Seleziona articolo da archivio");
  manual_->setObjectName("CBMAN");

  auto* row = new QHBoxLayout;
  auto* codeBox = new QGroupBox(this);
  codeBox->setObjectName("GBCOD");
  auto* c = new QHBoxLayout(codeBox);
  auto* codeLabel = new QLabel("Codice", codeBox);
  codeLabel->setBuddy(code_);
  c->addWidget(codeLabel);
  c->addWidget(code_);
  c->addWidget(pick_);
  c->addWidget(manual_);
  row->addWidget(Framed("Magazzino", sites_, this));
  row->addWidget(Framed("Codici sconosciuti", unknown_, this));
  row->addWidget(codeBox, 1);
  AboveBrowser()->addWidget(message_);
  AboveBrowser()->addLayout(row);
  AboveBrowser()->addWidget(tabs_);
  // Tab goes in reading order: site, unknown codes, code entry, tabs, rows.
  setTabOrder(sites_, unknown_);
  setTabOrder(unknown_, code_);
  setTabOrder(code_, pick_);
  setTabOrder(pick_, manual_);
  setTabOrder(manual_, tabs_);
  setTabOrder(tabs_, Browser());
  // This first build matters when the count opens on the main site: the site box is then already
  // on its blank entry, no change signal fires, and the columns are not rebuilt.
  Columns(false);

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (!syncingTab_ && index >= 0) SelectTab(kTabs[index]);
  });
  // The book column's caption names the site, so a change of site rebuilds the columns, keeping
  // the count column editable or not as it was.
  connect(sites_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    check_.SetSite(text.toStdString());
    Columns(manualCount_);
    Browser()->Refresh();
  });
  connect(unknown_, &QComboBox::currentIndexChanged, this,
          [this](int index) { check_.SetUnknownCodes(static_cast<UnknownCodes>(index)); });
  // textEdited fires for typing only, so the clear() in BookCode does not come back here. The
  // false tells CodeToBook that the entry may still be incomplete; Return and leaving the field
  // pass true.
  connect(code_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (check_.Busy()) return;
    if (const auto code = check_.CodeToBook(text.toStdString(), false)) BookCode(*code);
  });
  connect(pick_, &QPushButton::clicked, this, [this] { AGGIUNGI(); });
  connect(manual_, &QCheckBox::clicked, this, [this] { SwitchToManual(); });
  // exec() blocks until the card is closed, and the card reports to check_ directly as its
  // receiver.
  check_.SetNewItemDialog([this](const std::string& code, double qty) {
    items::ItemCardOpening opening;
    opening.kind = "I";
    opening.code = code;
    opening.receiver = &check_;
    opening.rowQuantity = qty;
    if (auto* card = items::OpenItemCard(opening, this)) card->exec();
  });
  // Comes last because it sets the site box, whose handler must already be connected to pass the
  // site on to check_.
  POSTINIT(recompute);
}

void MAGAVER::POSTINIT(const std::function<void()>& recompute) {
  code_->setEnabled(false);
  pick_->setEnabled(false);
  const InventoryCheck::Opening opening = check_.Open(rt::Date::Today(), recompute);
  syncingTab_ = true;
  tabs_->setCurrentIndex(static_cast<int>(check_.Tab()));
  syncingTab_ = false;
  // A site no longer in the list gives -1 and falls back to entry 0, the main site.
  const int site = sites_->findText(QString::fromStdString(opening.site));
  sites_->setCurrentIndex(site >= 0 ? site : 0);
  if (opening.resumed) message_->setText(QString::fromStdString("Inventario al " + rt::DTOC(opening.date)));
  Browser()->Refresh();
}

void MAGAVER::Columns(bool editableCount) {
  // Counts show and are typed with the decimals the quantity setting gives
  // the count table (two with QDeci, none without), whatever the file keeps;
  // the code column is as wide as the item-code length.
  const shell::GlobalSettings& s = shell::Glob().settings;
  // Any positive setting gives 2 decimals: a setting of 3 still shows 2, and 0 shows none.
  const int decimals = s.quantityDecimals > 0 ? 2 : 0;
  const auto quantity = [decimals](double value) {
    return db::Value(shell::NSTR(value, 0, decimals, true));
  };
  gui::DataBrowser* b = Browser();
  // The full set of columns is added on each call, so the table is first taken off the browser.
  b->SetServer(nullptr);
  b->SetServer(table_);
  b->AddColumn(gui::DataColumn::Field("CODICE", "Codice", std::max(14, s.nbCod)));
  b->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", 64));
  // The book column names the site it counts against; the item's total
  // over every site closes the row.
  const std::string site = check_.Site().empty() ? std::string("sede principale") : check_.Site();
  b->AddColumn(gui::DataColumn::Computed(
                   "GIACENZA",
                   [quantity](const db::DbServer& r) { return quantity(static_cast<const GIACM&>(r).GIACENZA()); },
                   "Giacenza " + site, 11)
                   .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  // The picture is 10 wide with 2 decimals (7 digits, the point, 2 decimals) and 7 wide without,
  // so both fit the column of 11.
  b->AddColumn(gui::DataColumn::Field("RIL", "Rilevati", 11)
                   .SetPicture(rt::DefaultTemplate('N', 7 + decimals + (decimals > 0 ? 1 : 0), decimals))
                   .SetEditable(editableCount));
  b->AddColumn(gui::DataColumn::Computed(
                   "CDIFFE",
                   [quantity](const db::DbServer& r) {
                     const auto& g = static_cast<const GIACM&>(r);
                     // Counted minus book: 8 counted against 10 on the book gives -2, a shortage.
                     return quantity(g.RIL() - g.GIACENZA());
                   },
                   "Differenza", 11)
                   .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  b->AddColumn(gui::DataColumn::Computed(
                   "CTOTALE",
                   [this, quantity](const db::DbServer& r) {
                     return quantity(check_.ItemTotal(static_cast<const GIACM&>(r).CODICE()));
                   },
                   "Totale articolo", 11)
                   .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
}

void MAGAVER::SelectTab(CheckTab tab) {
  check_.SelectTab(tab);
  // setCurrentIndex emits currentChanged, which would call this method again; the flag makes the
  // handler ignore it.
  syncingTab_ = true;
  tabs_->setCurrentIndex(static_cast<int>(tab));
  syncingTab_ = false;
  Browser()->Refresh();
}

void MAGAVER::BookCode(const std::string& code) {
  check_.SALVARIGA(code, 1);
  code_->clear();
  // Tab() is read after the booking, and selecting it again refreshes the rows shown.
  SelectTab(check_.Tab());
}

bool MAGAVER::eventFilter(QObject* watched, QEvent* event) {
  // A scanner ends each code with Return: the code is counted then and the
  // field emptied, so the next reading does not run into it.
  if (watched == code_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (!check_.Busy()) {
        if (const auto code = check_.CodeToBook(code_->text().toStdString(), true)) BookCode(*code);
      }
      // Return is swallowed even when nothing was booked, so it does not travel on to the field or
      // the window.
      return true;
    }
  }
  // Leaving the field also completes a code. After a booking the focus is pulled back for the next
  // one; with nothing to book it moves on.
  if (watched == code_ && event->type() == QEvent::FocusOut && !check_.Busy()) {
    if (const auto code = check_.CodeToBook(code_->text().toStdString(), true)) {
      BookCode(*code);
      code_->setFocus();
    }
  }
  return ui::ListWindow::eventFilter(watched, event);
}

void MAGAVER::SwitchToManual() {
  // Set before UpdateButtons because Allowed reads it to switch READBC off. The switch is one-way:
  // the box is ticked and then disabled.
  manualCount_ = true;
  UpdateButtons();
  manual_->setChecked(true);
  manual_->setEnabled(false);
  code_->setEnabled(true);
  pick_->setEnabled(true);
  Columns(true);
  code_->setFocus();
}

void MAGAVER::OnNotify(const db::Notification& n) {
  ui::ListWindow::OnNotify(n);
  // A count typed into the browser is stored at once.
  if (n.kind == db::NotifyKind::kFieldChanged && n.field + 1 == table_->FieldPos("RIL")) {
    table_->Commit();
    Browser()->Refresh();
  }
}

void MAGAVER::AGGIUNGI() {
  items::ItemListOpening opening;
  // Chosen items go straight to check_ without passing BookCode, so the tab is selected again once
  // the modal list closes.
  opening.receiver = &check_;
  opening.side = "V";
  opening.marker = "D";
  (new items::ITEM(opening))->ExecModal(this);
  SelectTab(check_.Tab());
}

void MAGAVER::STAMPA() {
  PrintInventoryCheck(ReportEnv::FromRun(), *table_, SelectionCaption(check_.Tab()), check_.Site());
}

// Once the terminal has been read the count stays a terminal count: the
// manual switch goes for the rest of this opening.
void MAGAVER::READBC() {
  const TerminalReader& read = InstalledTerminalReader();
  if (!read) return;
  // Switched off for the duration of the read, so that neither a second read, a printout nor the
  // manual switch can start in the middle of it.
  Button("READBC")->setEnabled(false);
  Button("STAMPA")->setEnabled(false);
  manual_->setEnabled(false);
  message_->setText("Acquisizione dati dal terminale...");
  // The reader calls back once per reading with its own quantity, unlike the entry field, which
  // books 1 each time. A non-empty result is a message for the user.
  const std::string result =
      read(this, [this](const std::string& code, double quantity) { return check_.SALVARIGA(code, quantity); });
  if (!result.empty()) shell::WARNING(result);
  // Pending events are handled before UpdateButtons, while READBC is still disabled.
  QApplication::processEvents();
  message_->clear();
  SelectTab(check_.Tab());
  UpdateButtons();
}

bool MAGAVER::Allowed(const std::string& name) const {
  if (name == "READBC") return !manualCount_ && !written_;
  return ui::ListWindow::Allowed(name);
}

bool MAGAVER::WRITE() {
  // Set before the outcome is known, so the terminal stays barred after an attempt that wrote
  // nothing. In that case the window remains open with its rows refreshed.
  written_ = true;
  const InventoryCheck::WriteOutcome out = check_.WRITE(rt::Date::Today());
  Browser()->Refresh();
  if (!out.written) return false;
  EndCount();
  return true;
}

// The counts go to the data-exchange system, where the receiving site
// checks them against its book; this site's count stays pending.
void MAGAVER::SCAMBIO() {
  const std::string path = WriteCountsFile();
  if (!path.empty()) exchange::SendExchangeFile(path);
}

// Nothing is left to store here: counts typed into the browser were committed in OnNotify. Leaving
// out Clear is what keeps the count to be resumed.
void MAGAVER::SALVA() { CloseWindow(); }

void MAGAVER::ABBANDONA() {
  if (!shell::CONFERMA("   * * * * * * * A T T E N Z I O N E * * * * * * *\r\rTutti i dati dell'inventario saranno "
                       "eliminati !\r\rSei sicuro di continuare ?")) {
    return;
  }
  EndCount();
}

void MAGAVER::EndCount() {
  // The table is emptied alone: this window's copy goes first.
  Browser()->SetServer(nullptr);
  // The order is fixed: browser off the table, table closed, then Clear, which is static and does
  // not use this window's table. Callers must not touch the rows afterwards.
  table_->Close();
  InventoryCheck::Clear();
  CloseWindow();
}

// True means the name was recognised, not that the operation succeeded: the result of WRITE is
// dropped.
bool MAGAVER::RunOwnOperation(const std::string& name) {
  if (name == "WRITE") {
    WRITE();
  } else if (name == "READBC") {
    READBC();
  } else if (name == "SALVA") {
    SALVA();
  } else if (name == "SCAMBIO") {
    SCAMBIO();
  } else {
    return false;
  }
  return true;
}

void OpenMagaverWindow(QMdiArea* area) {
  // The constructor already runs POSTINIT, which hands INVENTARIO to check_.Open, so the count is
  // opened before the window is shown.
  auto* window = new MAGAVER([] { INVENTARIO(); });
  window->ShowInArea(area);
}

}  // namespace warehouse
