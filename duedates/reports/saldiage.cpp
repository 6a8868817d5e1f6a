/*
 * Sets the total of a period's open due dates beside the bank balances and shows what the balances
 * become once that total is added. OpenSaldiage fills S_BIL before the dialog exists, and the
 * constructor sums it into liquid_. A change of side, date or subject runs TOTSCAD, which sets
 * totalDue_ and then calls TOTCONTO for the selected account; a change of row runs TOTCONTO alone.
 * RIBA and STAMPA hand on these stored figures and the current record of bil_, so they depend on
 * the last recalculation.
 */
#include "duedates/reports/saldiage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "base/nstr.h"
#include "duedates/core/agenda_text.h"
#include "duedates/reports/agenda_print.h"
#include "duedates/reports/stampage.h"
#include "duedates/reports/todo_read.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "ui/date_typing.h"
#include "ui/button_keys.h"

namespace duedates::reports {
namespace {

// Holds the one opener shared by all dialogs, empty until SetBankReceiptOpener is called. RIBA
// looks it up at each click, so a dialog that is already open also sees a later setting.
BankReceiptOpener& Opener() {
  static BankReceiptOpener opener;
  return opener;
}

QLineEdit* ReadOnly(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  return e;
}

QDateEdit* Picker(QWidget* parent, const char* name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setCalendarPopup(true);
  d->setDisplayFormat("dd/MM/yyyy");
  ui::AcceptTypedDates(d);
  return d;
}

// Gives white for an amount of exactly zero, so that of the Dare and Avere columns the side
// without a balance is set apart. A value that is not a number keeps the default colours.
gui::CellColors ZeroWhite(const db::Value& value, const db::DbServer&) {
  const auto* d = std::get_if<double>(&value);
  if (d && *d == 0) return {QColor(Qt::white), std::nullopt};
  return {};
}

}  // namespace

void SetBankReceiptOpener(BankReceiptOpener opener) { Opener() = std::move(opener); }

SALDIAGE::SALDIAGE(QWidget* owner, duedates::TODO& todo, int workingYear, const rt::Date& today)
    : QDialog(owner), todo_(todo) {
  setObjectName("SALDIAGE");
  // Closing deletes the dialog, so it must be created with new, as OpenSaldiage does, and not be
  // used after it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8("Saldo contabile"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  const auto button = [this, bar](const char* name, const char* tip) {
    auto* b = new QPushButton(QString::fromUtf8(tip), this);
    b->setObjectName(name);
    b->setToolTip(QString::fromUtf8(tip));
    // Without this, Return typed in a date field could press one of the buttons, since QDialog
    // makes its push buttons auto-default.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
  };
  auto* aiuto = button("AIUTO", "Aiuto");
  aiuto->setEnabled(false);
  riba_ = button("RIBA", "Ricevute Bancarie");
  auto* stampa = button("STAMPA", "Stampa");
  auto* abbandona = button("ABBANDONA", "Abbandona");
  ui::KeyButtons(this, {aiuto, riba_, stampa, abbandona});
  bar->addStretch();
  layout->addLayout(bar);

  auto* top = new QGridLayout;
  from_ = Picker(this, "CFROMDATA");
  to_ = Picker(this, "CTODATA");
  top->addWidget(new QLabel(QString::fromUtf8("dal"), this), 0, 0);
  top->addWidget(from_, 0, 1);
  top->addWidget(new QLabel(QString::fromUtf8("al"), this), 0, 2);
  top->addWidget(to_, 0, 3);
  att_ = new QRadioButton(QString::fromUtf8("Attive"), this);
  att_->setObjectName("RB_ATT");
  pass_ = new QRadioButton(QString::fromUtf8("Passive"), this);
  pass_->setObjectName("RB_PASS");
  all_ = new QRadioButton(QString::fromUtf8("Tutte"), this);
  all_->setObjectName("RB_ALL");
  top->addWidget(att_, 1, 0);
  top->addWidget(pass_, 1, 1);
  top->addWidget(all_, 1, 2);
  subjects_ = new QComboBox(this);
  subjects_->setObjectName("CB_ANA");
  top->addWidget(subjects_, 2, 0, 1, 4);
  auto* ftScad = new QLabel(QString::fromUtf8("Totale in scadenza"), this);
  total_ = ReadOnly(this, "CTOTSCAD");
  QFont bold = total_->font();
  bold.setBold(true);
  ftScad->setFont(bold);
  total_->setFont(bold);
  top->addWidget(ftScad, 3, 0);
  top->addWidget(total_, 3, 1);
  layout->addLayout(top);

  bil_ = data::OpenTable("S_BIL", {}, true, false);
  accounts_ = new gui::DataBrowser(this);
  accounts_->setObjectName("S_CONTI");
  accounts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The work table may fail to open; the browser then gets no server and no columns, and the later
  // uses of bil_ repeat this test and fall back to zeros and empty texts.
  if (bil_ && bil_->IsOpen()) {
    accounts_->SetServer(bil_.get());
    accounts_->AddColumn(gui::DataColumn::Field("CODICE", "Codice", 8));
    accounts_->AddColumn(gui::DataColumn::Field("DES_SUBCON", "Conto", 28));
    accounts_->AddColumn(gui::DataColumn::Field("DARE", "Dare", 12).SetColorHook(ZeroWhite));
    accounts_->AddColumn(gui::DataColumn::Field("AVERE", "Avere", 12).SetColorHook(ZeroWhite));
  }
  layout->addWidget(accounts_, 1);

  auto* figures = new QGridLayout;
  saldoA_ = new QLabel(this);
  saldoA_->setObjectName("FT_SALDOA");
  figures->addWidget(saldoA_, 0, 0);
  figures->addWidget(ReadOnly(this, "CTDARE"), 0, 1);
  figures->addWidget(ReadOnly(this, "CTAVERE"), 0, 2);
  auto* conto = new QLabel(QString::fromUtf8("Saldo conto selezonato"), this);
  figures->addWidget(conto, 1, 0);
  figures->addWidget(ReadOnly(this, "CCONTO"), 1, 1);
  figures->addWidget(ReadOnly(this, "CDESCONTO"), 1, 2);
  figures->addWidget(ReadOnly(this, "CCDARE"), 2, 1);
  figures->addWidget(ReadOnly(this, "CCAVERE"), 2, 2);
  saldoF_ = new QLabel(this);
  saldoF_->setObjectName("FT_SALDOF");
  figures->addWidget(saldoF_, 3, 0);
  figures->addWidget(ReadOnly(this, "CSDARE"), 3, 1);
  figures->addWidget(ReadOnly(this, "CSAVERE"), 3, 2);
  layout->addLayout(figures);

  // Opening.
  all_->setChecked(true);
  const Period period = OpeningPeriod(DateField(todo_, "DATA"), workingYear, today);
  from_->setDate(ToQDate(period.from));
  to_->setDate(ToQDate(period.to));
  riba_->setEnabled(false);
  FillSubjects();
  std::string group;
  if (bil_ && bil_->IsOpen()) {
    // The browser shows this same table, so notifications are held back while the loop walks it.
    // The walk ends on the first row, whose master description names the group in the two labels.
    bil_->SuspendNotification();
    // Debits count as positive and credits as negative: accounts with 2000.50 in DARE and 300 in
    // AVERE give a liquid_ of 1700.50.
    for (bil_->GoTop(); !bil_->Eof(); bil_->Skip()) liquid_ += bil_->Num("DARE") - bil_->Num("AVERE");
    bil_->GoTop();
    group = rt::AllTrim(bil_->Text("DES_MASTRO"));
    bil_->ResetNotification();
  }
  ShowPair(Control<QLineEdit>("CTDARE"), Control<QLineEdit>("CTAVERE"), liquid_);
  // Must come after the sum above, because TOTSCAD adds liquid_ to the due total. The signals are
  // connected further down, so setting the opening dates does not trigger it early.
  TOTSCAD();
  saldoA_->setText(QString::fromStdString("Saldo " + group));
  saldoF_->setText(QString::fromStdString(group + " alla scadenza"));
  ready_ = true;

  for (QRadioButton* r : {att_, pass_, all_}) {
    // clicked fires once for a user's choice, while toggled would also fire for the button that
    // loses its check. FillSubjects goes first because it clears the chosen subject, which TOTSCAD
    // then reads.
    connect(r, &QRadioButton::clicked, this, [this] {
      FillSubjects();
      TOTSCAD();
      ButtonsChanged();
    });
  }
  connect(from_, &QDateEdit::dateChanged, this, [this] { TOTSCAD(); });
  connect(to_, &QDateEdit::dateChanged, this, [this] { TOTSCAD(); });
  // activated comes only from the user's choice, so refilling the list in FillSubjects does not
  // start a recalculation of its own.
  connect(subjects_, &QComboBox::activated, this, [this] { TOTSCAD(); });
  if (accounts_->Model()) {
    connect(accounts_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
      if (ready_) TOTCONTO();
    });
  }
  connect(riba_, &QPushButton::clicked, this, [this] {
    RIBA();
    ButtonsChanged();
  });
  connect(stampa, &QPushButton::clicked, this, [this] {
    STAMPA();
    ButtonsChanged();
  });
  connect(abbandona, &QPushButton::clicked, this, &QDialog::close);
}

// bil_ is destroyed with this class's members, before QWidget deletes the child browser. Detaching
// the server here keeps the browser from holding a pointer to a table that is gone.
SALDIAGE::~SALDIAGE() {
  if (accounts_) accounts_->SetServer(nullptr);
}

duedates::SumMode SALDIAGE::Side() const {
  if (pass_->isChecked()) return duedates::SumMode::kPayables;
  if (att_->isChecked()) return duedates::SumMode::kReceivables;
  return duedates::SumMode::kAll;
}

// Bank receipts need one definite side, so the button is off while "Tutte" is chosen.
void SALDIAGE::ButtonsChanged() { riba_->setEnabled(!all_->isChecked()); }

void SALDIAGE::FillSubjects() {
  std::vector<std::string> names =
      A_SOGGETTI(FromQDate(from_->date()), FromQDate(to_->date()), Side());
  std::sort(names.begin(), names.end());
  subjects_->clear();
  for (const std::string& n : names) subjects_->addItem(QString::fromStdString(rt::RTrim(n)));
  // Adding the first item to an empty combo box selects it; -1 undoes that, so a fresh list starts
  // with no subject and an empty current text.
  subjects_->setCurrentIndex(-1);
}

void SALDIAGE::ShowPair(QLineEdit* debit, QLineEdit* credit, double value) {
  const AmountPair p = PairOf(value);
  debit->setText(QString::fromStdString(p.debit));
  credit->setText(QString::fromStdString(p.credit));
}

// Recomputes the signed due total and everything that rests on it. The total is shown without its
// sign, which the colour carries: with liquid_ at 1700.50 and a total of -2000, CTOTSCAD shows
// 2000 in red and the sum, -299.50, goes to the credit box CSAVERE. TOTCONTO runs last because it
// adds the new totalDue_.
void SALDIAGE::TOTSCAD() {
  totalDue_ = duedates::SUMSCAD(todo_, FromQDate(from_->date()), FromQDate(to_->date()),
                                subjects_->currentText().toStdString(), Side(), duedates::kOpen);
  total_->setText(QString::fromStdString(shell::NSTR(std::abs(totalDue_), 1, 2)));
  QPalette palette = total_->palette();
  palette.setColor(QPalette::Text, totalDue_ < 0 ? Qt::red : Qt::blue);
  total_->setPalette(palette);
  ShowPair(Control<QLineEdit>("CSDARE"), Control<QLineEdit>("CSAVERE"), liquid_ + totalDue_);
  TOTCONTO();
}

void SALDIAGE::TOTCONTO() {
  const bool row = bil_ && bil_->IsOpen() && !bil_->Eof();
  Control<QLineEdit>("CCONTO")->setText(row ? QString::fromStdString(rt::RTrim(bil_->Text("CODICE"))) : QString());
  Control<QLineEdit>("CDESCONTO")
      ->setText(row ? QString::fromStdString(rt::RTrim(bil_->Text("DES_SUBCON"))) : QString());
  const double dare = row ? bil_->Num("DARE") : 0;
  // Folds the two columns into one signed balance: 2000.50 in DARE gives 2000.50, 300 in AVERE
  // gives -300, and no row gives zero. The CCDARE and CCAVERE boxes show this balance with the due
  // total added; account_ itself is kept for the print.
  account_ = dare > 0 ? dare : -(row ? bil_->Num("AVERE") : 0);
  accountAtDue_ = account_ + totalDue_;
  ShowPair(Control<QLineEdit>("CCDARE"), Control<QLineEdit>("CCAVERE"), accountAtDue_);
}

// Refuses when there is no current account or its IBAN is blank, before anything is collected.
// storedFlow and storedName are left empty, which stands for a new flow.
void SALDIAGE::RIBA() {
  if (!bil_ || !bil_->IsOpen() || bil_->Eof() || rt::AllTrim(bil_->Text("IBAN")).empty()) {
    shell::WARNING("Al Conto selezionato non corrisponde alcuna Banca,\ro mancano i parametri necessari !");
    return;
  }
  RibaOpening o;
  o.from = rt::DTOC(FromQDate(from_->date()));
  o.to = rt::DTOC(FromQDate(to_->date()));
  o.paga = pass_->isChecked();
  // The side already travels in paga, so the total goes without its sign.
  o.total = std::abs(totalDue_);
  o.bank = Control<QLineEdit>("CDESCONTO")->text().toStdString();
  o.abi = bil_->Text("ABI");
  o.cab = bil_->Text("CAB");
  const std::string cecos = rt::AllTrim(bil_->Text("CECOS"));
  // CECOS takes precedence as the account; the row's own CODICE is used only when CECOS is blank.
  o.account = cecos.empty() ? rt::AllTrim(bil_->Text("CODICE")) : cecos;
  o.mode = o.paga ? "N" : "P";
  // Calling an empty std::function would throw, so a program that set no opener gets a warning
  // instead.
  if (!Opener()) {
    shell::WARNING("Le Ricevute Bancarie non sono disponibili in questo programma.");
    return;
  }
  Opener()(this, todo_, o);
}

void SALDIAGE::STAMPA() {
  SummaryParams p;
  p.periodEnd = duedates::DATAEXT(FromQDate(to_->date()));
  const bool row = bil_ && bil_->IsOpen() && !bil_->Eof();
  p.accountText = row ? bil_->Text("DES_SUBCON") : std::string();
  const std::string subject = subjects_->currentText().toStdString();
  // The combo box holds trimmed names, so a chosen subject is padded back to 60 characters; no
  // subject stays empty instead of becoming sixty blanks.
  p.subject = subject.empty() ? std::string() : rt::PadR(subject, 60);
  // Before :: the compiler looks up only namespaces, types and templates, so Side here is the
  // print's type and not the member function Side().
  p.side = att_->isChecked() ? Side::kReceivable : pass_->isChecked() ? Side::kPayable : Side::kBoth;
  p.totalDue = totalDue_;
  p.accountCode = Control<QLineEdit>("CCONTO")->text().toStdString();
  p.accountName = Control<QLineEdit>("CDESCONTO")->text().toStdString();
  p.accountNow = account_;
  p.accountAtDue = accountAtDue_;
  p.groupName = row ? rt::AllTrim(bil_->Text("DES_MASTRO")) : std::string();
  p.liquidNow = liquid_;
  PrintBalances(todo_, FromQDate(from_->date()), FromQDate(to_->date()), p, ProgramPrintEnv());
}

void OpenSaldiage(QWidget* owner, duedates::TODO& todo) {
  const shell::Globals& g = shell::Glob();
  const int workingYear = std::atoi(g.workingYear.c_str());
  if (!FillBankAccounts(BalanceDate(workingYear, rt::Date::Today()))) {
    shell::WARNING("L'archivio dei conti è in uso: riprovare più tardi.");
    return;
  }
  auto* dialog = new SALDIAGE(owner, todo, workingYear, rt::Date::Today());
  dialog->show();
}

}  // namespace duedates::reports
