/*
 * Runs the window that lists flows of one kind at a time and starts the work on them. The selected
 * tab gives a mode letter, FILTRA narrows the register to it, and the browser shows that same
 * table, so detail, recall and deletion act on the record the register stands on. Selections open
 * in a RIBA dialog that receives FILTRA as its callback. The browser must let go of the register
 * before the table is destroyed.
 */
#include "riba/riflux.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "base/globals.h"
#include "base/msgbox.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "riba/flow_repair.h"
#include "riba/prriba.h"
#include "riba/return_flow.h"
#include "riba/return_outcome.h"
#include "riba/riba_dialog.h"
#include "riba/riflux_logic.h"
#include "tables/core/lookups.h"
#include "ui/button_keys.h"
#include "ui/dialog_keys.h"
#include "ui/tab_keys.h"

namespace riba {
namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* tip) {
  auto* b = new QPushButton(QString::fromUtf8(tip), parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(tip));
  // Qt makes push buttons in a dialog auto-default, so without this Enter could press one of them.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

RIFLUX::RIFLUX(QWidget* owner, db::DbServer& todo, duedates::reports::RibaOpening opening, FlowEnv env)
    : QDialog(owner), todo_(todo), opening_(std::move(opening)), env_(std::move(env)) {
  setObjectName("RIFLUX");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8("Flussi Ricevute Bancarie"));
  // A flow left half-recorded, half-recalled or half-deleted is put in
  // order before the list shows it.
  RepairFlowsOnOpening(todo_);
  register_ = std::make_unique<RIBAFL>();
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* abbandona = MakeButton(this, "ABBANDONA", "Abbandona");
  auto* aiuto = MakeButton(this, "AIUTO", "Aiuto");
  aiuto->setEnabled(false);
  bar->addWidget(abbandona);
  bar->addWidget(aiuto);
  bar->addStretch();
  layout->addLayout(bar);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("TFLUX");
  tabs_->addTab(QString::fromUtf8("Presentati"));
  tabs_->addTab(QString::fromUtf8("Ricevuti"));
  tabs_->addTab(QString::fromUtf8("Richiamati"));
  layout->addWidget(tabs_);
  browser_ = new gui::DataBrowser(this);
  browser_->setObjectName("FLUXBROW");
  browser_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  if (register_->IsOpen()) {
    FILTRA();
    browser_->SetServer(register_.get());
    browser_->AddColumn(gui::DataColumn::Field("DATAFLU", "Data", 9));
    browser_->AddColumn(gui::DataColumn::Field("NOMFLU", "Descrizione", 18));
    browser_->AddColumn(gui::DataColumn::Field("BAPP", "Banca appoggio", 49));
    browser_->AddColumn(gui::DataColumn::Field("IMPORTO", "Importo", 11));
    browser_->AddColumn(gui::DataColumn::Field("SPESE", "Spese", 9));
    browser_->AddColumn(gui::DataColumn::Field("DATARE", "Valuta", 8));
  }
  layout->addWidget(browser_, 1);
  auto* actions = new QHBoxLayout;
  nuovo_ = MakeButton(this, "NUOVO", "Nuovo flusso");
  modifica_ = MakeButton(this, "MODIFICA", "Visualizza dettaglio");
  elimina_ = MakeButton(this, "ELIMINA", "Elimina documento");
  for (QPushButton* b : {nuovo_, modifica_, elimina_}) actions->addWidget(b);
  ui::KeyButtons(this, {aiuto, nuovo_, modifica_, abbandona, elimina_});
  layout->addLayout(actions);
  connect(abbandona, &QPushButton::clicked, this, [this] { ABBANDONA(); });
  connect(nuovo_, &QPushButton::clicked, this, [this] { NUOVO(); });
  connect(modifica_, &QPushButton::clicked, this, [this] { MODIFICA(); });
  connect(elimina_, &QPushButton::clicked, this, [this] { ELIMINA(); });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) { FILTRA(); });
  ui::InstallTabKeys(this);
  FILTRA();
}

RIFLUX::~RIFLUX() {
  // Members go before the QDialog base deletes its child widgets, so the browser would otherwise
  // outlive register_ while still pointing at it.
  if (browser_) browser_->SetServer(nullptr);
}

QPushButton* RIFLUX::Button(const char* name) const { return findChild<QPushButton*>(name); }

std::string RIFLUX::Mode() const {
  // Follows the order of the addTab calls in the constructor: index 1, the second tab, gives "E".
  // Moving a tab means changing these cases too.
  switch (tabs_->currentIndex()) {
    case 1:
      return "E";
    case 2:
      return "R";
    default:
      return "P";
  }
}

void RIFLUX::FILTRA() {
  // elimina_ is null until the constructor makes the buttons, so an earlier call returns here and
  // the constructor's last line does the first real filtering. register_ is null once ABBANDONA
  // has run.
  if (!register_ || !register_->IsOpen() || !elimina_) return;
  const std::string mode = Mode();
  elimina_->setText(QString::fromUtf8(mode == "P" ? "Richiama flusso" : "Elimina flusso"));
  ui::SetKeyedTooltip(elimina_, elimina_->text());
  // The qualifier picks the free function, which the member of the same name hides. With the third
  // tab the mode is "R": both ends of the TDATA scope become "R", and false, no such flow,
  // disables the two row buttons.
  const bool any = riba::FILTRA(*register_, mode);
  browser_->Refresh();
  modifica_->setEnabled(any);
  elimina_->setEnabled(any);
}

void RIFLUX::OpenSelection(const std::string& mode, double total, const std::string& flow, const std::string& name) {
  // Works on a copy, so the values of one flow never leak into the next selection; a new flow
  // passes total 0 and empty texts.
  duedates::reports::RibaOpening o = opening_;
  o.paga = false;
  o.mode = mode;
  o.total = total;
  o.storedFlow = flow;
  o.storedName = name;
  auto* dialog = new RIBA(this, todo_, o, env_, [this] { FILTRA(); });
  dialog->show();
}

void RIFLUX::NUOVO() {
  const std::string mode = Mode();
  if (mode != "E") {
    OpenSelection(mode, 0, "", "");
    return;
  }
  ReturnFlowContext context;
  context.abi = opening_.abi;
  context.accountDescription = opening_.bank;
  context.sia = env_.sia;
  context.acceptOtherBank = [] {
    return shell::CONFERMA("La banca non corrisponde a quella selezionata !\rVuoi comunque importare il flusso ?");
  };
  context.bankByAbi = [](const std::string& abi) {
    const auto bank = tables::ABI2BANK(abi);
    return bank ? bank->des : std::string();
  };
  const auto show = [this](const ReturnFlowReading& r) {
    const std::string file = env_.programFolder + "PrRiBa.pdf";
    PRRIBA report(duedates::reports::DueReportEnv::FromRun());
    if (report.STPDF(file, r.receipts, {false, r.bankDescription, "E"})) {
      pdf::PROPFILE({file}, "", 1, false, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
    }
  };
  const auto record = [this](const ReturnFlowReading& r, const std::string& path) {
    RecordReturnFlow(r, path, env_.workingYear, env_.today);
    FILTRA();
  };
  // Reading the bank's file shows and records through the two callbacks; just the by-hand ending
  // opens a selection.
  if (ReadReturnFlowCommand(context, show, record) == ReturnFlowEnd::kSelectByHand) OpenSelection("E", 0, "", "");
}

void RIFLUX::MODIFICA() {
  if (register_->Eof()) return;
  OpenSelection(Mode(), register_->IMPORTO(), register_->NFLUX(), rt::RTrim(register_->NOMFLU()));
}

void RIFLUX::ELIMINA() {
  if (register_->Eof()) return;
  const std::string mode = Mode();
  if (mode == "P") {
    RecallFlow(*register_, todo_);
  } else if (mode == "R") {
    DeleteFlow(*register_, todo_);
  }
  // Refilters whatever the outcome, since even a failed change may have touched the record: a
  // recall turns TFLUX from "P" to "R", which takes the flow off this tab.
  FILTRA();
}

void RIFLUX::ABBANDONA() {
  if (leaving_) return;
  leaving_ = true;
  // The order matters: the browser is detached before its table is destroyed, and leaving_ is
  // already set, so a reject() arriving during the close goes to the base class instead of
  // starting over.
  browser_->SetServer(nullptr);
  register_.reset();
  QDialog::done(QDialog::Rejected);
  EmptyWorkTable();
}

void RIFLUX::reject() {
  if (leaving_) {
    QDialog::reject();
  } else {
    // Escape and the title bar's close box arrive here, and so get the same clean-up as the
    // button.
    ABBANDONA();
  }
}

void OpenBankReceipts(QWidget* owner, db::DbServer& todo, const duedates::reports::RibaOpening& opening) {
  QDialog* window = nullptr;
  if (opening.paga) {
    window = new RIBA(owner, todo, opening, ProgramFlowEnv());
  } else {
    window = new RIFLUX(owner, todo, opening, ProgramFlowEnv());
  }
  window->show();
}

}  // namespace riba
