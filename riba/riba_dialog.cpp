/*
 * Fills a work table with the due dates of one period, lets the clerk tick rows, and hands the
 * table to the free function FLUSSO, which issues or prints them. The constructor empties and
 * refills the table before the list is attached; from then on ticks go through B_OK into the
 * table, and RITOT reads the table again to renew the total and the flow button. An opening with a
 * storedFlow shows that flow with its ticks locked. Closing goes through Leave, which detaches the
 * list before the table is released.
 */
#include "riba/riba_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/function_keys.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "riba/prriba.h"
#include "riba/selection.h"
#include "riba/todo_fields.h"
#include "ui/button_keys.h"
#include "ui/dialog_keys.h"
#include "ui/refused_keys.h"

namespace riba {
namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* tip) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  b->setToolTip(QString::fromUtf8(tip));
  // A QPushButton in a QDialog is an auto-default button unless told otherwise, and Enter pressed
  // in a field would then click one.
  b->setAutoDefault(false);
  return b;
}

QLineEdit* MakeField(QWidget* parent, const char* name, bool readOnly) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(readOnly);
  return e;
}

// The state letter's cell: text and background in the state's colour.
gui::CellColors StateColors(const db::Value& value, const db::DbServer&) {
  const auto* s = std::get_if<std::string>(&value);
  if (!s) return {};
  QColor c;
  if (*s == "G") c = Qt::yellow;
  if (*s == "Z") c = Qt::black;
  if (*s == "R") c = Qt::red;
  // A default QColor is invalid, so this catches a blank and any other letter, which get no
  // colours of their own. With "G" both colours are yellow and the letter merges into a solid
  // yellow cell.
  if (!c.isValid()) return {};
  return {c, c};
}

}  // namespace

FlowEnv ProgramFlowEnv() {
  const shell::Globals& g = shell::Glob();
  FlowEnv env;
  env.sia = g.settings.sia;
  env.exportFolder = g.settings.expDat;
  env.programFolder = g.programFolder;
  env.dataFolder = g.dataFolder;
  env.workingYear = g.workingYear;
  env.today = shell::DEMODAY();
  env.company = {g.companyName, g.companyVat};
  // The folder and the printers are looked up when the list is printed, so later changes of the
  // globals count here, while the other members are a snapshot of this call. If STPDF fails,
  // nothing goes to PROPFILE.
  env.printList = [](const std::vector<Receipt>& receipts, const FlowRequest& request, double) {
    const std::string file = shell::Glob().programFolder + "PrRiBa.pdf";
    PRRIBA report(duedates::reports::DueReportEnv::FromRun());
    if (!report.STPDF(file, receipts, {request.paga, request.bankText, request.mode})) return;
    pdf::PROPFILE({file}, "", 1, true, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
  };
  return env;
}

RIBA::RIBA(QWidget* owner, db::DbServer& todo, duedates::reports::RibaOpening opening, FlowEnv env,
           std::function<void()> stored)
    : QDialog(owner), todo_(todo), opening_(std::move(opening)), env_(std::move(env)), stored_(std::move(stored)) {
  setObjectName("RIBA");
  setAttribute(Qt::WA_DeleteOnClose);
  const bool newFlow = opening_.storedFlow.empty();
  // Every selection starts from an empty work table.
  EmptyWorkTable();
  work_ = std::make_unique<S_RIBA>();
  const SelectionParams selection{rt::CTOD(opening_.from), rt::CTOD(opening_.to), opening_.paga, opening_.mode,
                                  opening_.storedFlow};
  const double preTicked = FillWorkTable(todo_, *work_, selection);
  work_->GoTop();

  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  abbandona_ = MakeButton(this, "ABBANDONA", "Abbandona", "Abbandona");
  stampa_ = MakeButton(this, "STAMPA", "Stampa", "Stampa");
  flusso_ = MakeButton(this, "FLUSSO", "Flusso", "Crea un flusso Ri.Ba. in formato CBI ");
  auto* aiuto = MakeButton(this, "AIUTO", "Aiuto", "Aiuto");
  aiuto->setEnabled(false);
  for (QPushButton* b : {abbandona_, stampa_, flusso_, aiuto}) bar->addWidget(b);
  ui::KeyButtons(this, {aiuto, abbandona_, stampa_, flusso_});
  bar->addStretch();
  layout->addLayout(bar);

  auto* form = new QFormLayout;
  periodo_ = new QLabel(Q("dal: " + opening_.from + "     al: " + opening_.to), this);
  periodo_->setObjectName("FT_PERIODO");
  form->addRow(periodo_);
  // The period stays as it opened; what it leaves out before its start is
  // told, so that the clerk can widen it (a receipt of December presentable
  // again in January's new year).
  const std::string earlier = EarlierNote(CountEarlier(todo_, selection));
  if (!earlier.empty()) {
    auto* note = new QLabel(Q(earlier), this);
    note->setObjectName("FT_PRIMA");
    note->setWordWrap(true);
    form->addRow(note);
  }
  cbanca_ = MakeField(this, "CBANCA", true);
  cbanca_->setText(Q(opening_.bank));
  form->addRow(QString::fromUtf8("Banca di appoggio"), cbanca_);
  ctscad_ = MakeField(this, "CTSCAD", true);
  ctscad_->setText(Q(shell::NSTR(opening_.total, 1, 2)));
  form->addRow(QString::fromUtf8("Totale"), ctscad_);
  cdes_ = MakeField(this, "CDES", !newFlow);
  // The register's field holds 20 characters: one more typed is refused
  // with a word beside the box, never dropped in silence.
  cdes_->setMaxLength(20);
  ui::WatchRefusedKeys(cdes_);
  auto* ftflu = new QLabel(QString::fromUtf8("Flusso"), this);
  ftflu->setBuddy(cdes_);
  form->addRow(ftflu, cdes_);
  layout->addLayout(form);

  browser_ = new gui::DataBrowser(this);
  browser_->setObjectName("RIBABROW");
  browser_->SetServer(work_.get());
  browser_->AddColumn(gui::DataColumn::Field("SOGGETTO", opening_.paga ? "Fornitore" : "Cliente", 33));
  // NDOC "5", padded with blanks, and DATADOC 31/01/24 give "5 del 31/01/24"; without a document
  // date only the number is left.
  browser_->AddColumn(gui::DataColumn::Computed(
      "DESFAT",
      [](const db::DbServer& r) {
        std::string text = rt::AllTrim(TextOf(r, "NDOC"));
        const rt::Date d = DayOf(r, "DATADOC");
        if (!d.IsEmpty()) text += " del " + rt::DTOC(d);
        return db::Value(text);
      },
      "Fattura", 20));
  browser_->AddColumn(gui::DataColumn::Field("IMPORTO", "Importo", 12));
  browser_->AddColumn(gui::DataColumn::Field("DATA", "Scadenza", 9));
  browser_->AddColumn(gui::DataColumn::Field("RBOK", " ", 3).SetColorHook(StateColors));
  browser_->AddColumn(gui::DataColumn::Field("OK", " ", 3));
  browser_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The filter sees the list's keys before the list does, which lets Space and letters tick rows
  // instead of starting the view's own selection or search.
  browser_->installEventFilter(this);
  connect(browser_, &gui::DataBrowser::cellDoubleClicked, this, [this](int, int) {
    B_OK(work_->OK() == "X" ? " " : "X");
  });
  layout->addWidget(browser_, 1);

  auto* totals = new QFormLayout;
  totRiba_ = MakeField(this, "TOT_RIBA", true);
  totals->addRow(QString::fromUtf8("Totale RiBa selezionate"), totRiba_);
  layout->addLayout(totals);

  // When nothing opens ticked the total stays empty, not zero, since Request takes an empty field
  // to mean that no selection was shown. FLUSSO is then disabled for a new flow only.
  if (preTicked > 0) {
    ntot_ = preTicked;
    selected_ = true;
    totRiba_->setText(Q(shell::NSTR(ntot_, 1, 2)));
  } else if (newFlow) {
    flusso_->setEnabled(false);
  }
  if (opening_.mode == "E") stampa_->setEnabled(false);
  std::string word = CaptionWord(opening_.mode, opening_.paga);
  if (opening_.paga) {
    flusso_->hide();
    cdes_->hide();
    ftflu->hide();
  } else if (!newFlow) {
    cdes_->setText(Q(opening_.storedName));
    cdes_->setEnabled(false);
  }
  setWindowTitle(Q(word + " Ricevute Bancarie"));

  connect(abbandona_, &QPushButton::clicked, this, [this] { ABBANDONA(); });
  connect(stampa_, &QPushButton::clicked, this, [this] { STAMPA(); });
  connect(flusso_, &QPushButton::clicked, this, [this] { FLUSSO(); });
  // The flow's key on a button that cannot run says why, never nothing.
  connect(gui::FunctionKeys::Of(this), &gui::FunctionKeys::pressed, this, [this](int n) {
    if (n != ui::ButtonKey(flusso_) || flusso_->isEnabled() || !flusso_->isVisibleTo(this)) return;
    // Posted to the event loop so that the key press is finished before the message opens; with
    // this as context, the call is dropped if the dialog is gone by then.
    QTimer::singleShot(0, this, [this] {
      shell::WARNING("Nessuna ricevuta è scelta: il flusso si crea con le ricevute spuntate.\rLe ricevute si "
                     "scelgono nell'elenco con la barra spaziatrice.");
    });
  });
  browser_->setFocus();
}

RIBA::~RIBA() {
  // The list is a child widget, destroyed by the QWidget base after work_ has gone, so it must let
  // go of the table here.
  if (browser_) browser_->SetServer(nullptr);
}

QPushButton* RIBA::Button(const char* name) const { return findChild<QPushButton*>(name); }
QLineEdit* RIBA::Field(const char* name) const { return findChild<QLineEdit*>(name); }

void RIBA::B_OK(const std::string& tick) {
  if (!opening_.storedFlow.empty() || work_->Eof()) return;
  if (!SetTick(*work_, tick)) {
    shell::WARNING("La riga non può essere modificata !");
    return;
  }
  RITOT();
}

void RIBA::RITOT() {
  const TickCount count = Ritot(*work_);
  selected_ = count.any;
  ntot_ = count.total;
  totRiba_->setText(Q(shell::NSTR(ntot_, 1, 2)));
  // In mode "E" the button follows the ticks even for a stored flow; in the other modes only a new
  // flow's button does, so a stored one stays usable.
  if (opening_.mode != "E" && opening_.storedFlow.empty()) flusso_->setEnabled(selected_);
  if (opening_.mode == "E") flusso_->setEnabled(selected_);
}

FlowRequest RIBA::Request() const {
  FlowRequest r;
  r.mode = opening_.mode;
  r.paga = opening_.paga;
  r.storedFlow = opening_.storedFlow;
  r.description = cdes_->text().toStdString();
  r.bankText = opening_.bank;
  r.abi = opening_.abi;
  r.cab = opening_.cab;
  r.account = opening_.account;
  r.selectionShown = !totRiba_->text().isEmpty();
  r.selectionTotal = ntot_;
  r.periodTotal = opening_.total;
  r.anyTicked = selected_;
  return r;
}

// Payable lists and stored flows are printed without storing. A new flow of mode "P" or "R" asks
// first, and the answer becomes FLUSSO's store argument; other modes do nothing.
void RIBA::STAMPA() {
  if (opening_.paga || !opening_.storedFlow.empty()) {
    FLUSSO(true, false);
  } else if (opening_.mode == "P" || opening_.mode == "R") {
    FLUSSO(true, shell::CONFERMA("Vuoi memorizare nei flussi la distinta Ri.Ba. in stampa ?"));
  }
}

void RIBA::FLUSSO(bool print, bool store) {
  const FlowRequest request = Request();
  const FlowFlags flags = FlowFlagsFor(print, store, request);
  const FlowResult result = riba::FLUSSO(todo_, *work_, request, flags, env_);
  if (result.end != FlowEnd::kClosed) {
    // The list is filled again with the period it opened with and then totalled, before the
    // browser shows it.
    if (result.reselect) {
      ReselectWorkTable(todo_, *work_, {rt::CTOD(opening_.from), rt::CTOD(opening_.to), opening_.paga, opening_.mode,
                                        opening_.storedFlow});
      RITOT();
    }
    browser_->Refresh();
    return;
  }
  if (!result.flowNumber.empty() && stored_) stored_();
  // The rows of an issued flow stay in the work table until the next selection empties it.
  Leave(false);
}

void RIBA::ABBANDONA() { Leave(true); }

void RIBA::Leave(bool emptyWorkTable) {
  if (leaving_) return;
  leaving_ = true;
  // The order matters: the list drops its pointer, then the table is released, and only then
  // emptied. work_ stays null until the dialog is deleted.
  browser_->SetServer(nullptr);
  work_.reset();
  if (emptyWorkTable) EmptyWorkTable();
  // The result is Rejected even after a stored flow; success is told through stored_.
  QDialog::done(QDialog::Rejected);
}

// QDialog also calls this for the window's close button, so closing that way empties the work
// table as ABBANDONA does.
void RIBA::reject() {
  if (leaving_) {
    QDialog::reject();
  } else {
    ABBANDONA();
  }
}

void RIBA::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    ABBANDONA();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool RIBA::eventFilter(QObject* watched, QEvent* event) {
  if (watched == browser_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (key->key() == Qt::Key_Space) {
      B_OK(work_->OK() == "X" ? " " : "X");
      return true;
    }
    if (text.size() == 1 && text[0].isLetterOrNumber()) {
      // Unlike Space, a letter or digit only ticks: pressing it twice leaves the row ticked.
      B_OK("X");
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace riba
