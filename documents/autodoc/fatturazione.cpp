/*
 * Builds the option dialog in code from the caller's arguments and turns its widgets into one
 * choice record when the user confirms. The constructor presets the widgets and then disables
 * those that do not fit the side and the source kind. ShowMethod words the two grouping buttons
 * and runs again whenever the DDT button toggles. Both confirming buttons end in Confirm, which
 * fills the choice before it raises the confirmed flag and closes the dialog. Abbandona goes
 * straight to reject, so flag and choice keep their initial values.
 */
#include "documents/autodoc/fatturazione.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/msgbox.h"
#include "documents/store/boxnomefatt.h"
#include "platform/gui/qt_message_sink.h"
#include "ui/date_typing.h"

namespace documents {

namespace {

// An empty date becomes an invalid QDate and FromQ turns an invalid one back into an empty date,
// so neither direction builds a date from missing parts.
QDate ToQ(const rt::Date& d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }
rt::Date FromQ(const QDate& d) { return d.isValid() ? rt::Date::FromYmd(d.year(), d.month(), d.day()) : rt::Date(); }

QDateEdit* DateEdit(QWidget* parent, const char* name, const rt::Date& date) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  d->setDisplayFormat("dd/MM/yyyy");
  d->setCalendarPopup(true);
  // QDateEdit ignores an invalid date: an empty `date` leaves the widget on its own default, not
  // blank.
  d->setDate(ToQ(date));
  ui::AcceptTypedDates(d);
  return d;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

FATTURAZIONE::FATTURAZIONE(QWidget* owner, const FatturazioneArgs& args) : QDialog(owner), args_(args) {
  const bool sales = args.side == 'V';
  setObjectName("FATTURAZIONE");
  setModal(true);
  setWindowTitle(sales ? QString::fromUtf8("Emissione automatica documenti vendita")
                       : QString::fromUtf8("Registrazione automatica documenti acquisto"));
  auto* layout = new QVBoxLayout(this);

  auto* subjectBox =
      new QGroupBox(sales ? QString::fromUtf8("Selezione cliente") : QString::fromUtf8("Selezione fornitore"), this);
  subject_ = new QComboBox(subjectBox);
  subject_->setObjectName("CNOME");
  for (const std::string& s : args.subjects) subject_->addItem(Q(s));
  (new QVBoxLayout(subjectBox))->addWidget(subject_);
  layout->addWidget(subjectBox);

  auto* grid = new QGridLayout;
  // The proposed period runs from 1 January of the working date's year to the working date:
  // 20/05/2024 gives 01/01/2024 to 20/05/2024.
  const rt::Date firstDay = rt::Date::FromYmd(args.workingDate.Year(), 1, 1);
  from_ = DateEdit(this, "DFROMDATA", firstDay);
  to_ = DateEdit(this, "DTODATA", args.workingDate);
  date_ = DateEdit(this, "DDATAFATT", args.workingDate);
  const auto label = [this](const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(label("&dal", from_), 0, 0);
  grid->addWidget(from_, 0, 1);
  grid->addWidget(label("&al", to_), 0, 2);
  grid->addWidget(to_, 0, 3);
  ddt_ = new QPushButton(QString::fromUtf8("D.D.T."), this);
  ddt_->setObjectName("LEVADDT");
  invoice_ = new QPushButton(QString::fromUtf8("Fattura"), this);
  invoice_->setObjectName("FATTURA");
  for (QPushButton* b : {ddt_, invoice_}) {
    b->setCheckable(true);
    // Push buttons in a dialog are auto-default, so Enter on a focused one would click it; with
    // this off, Enter goes to Conferma.
    b->setAutoDefault(false);
  }
  // The group is exclusive by default: checking one button unchecks the other, so reading ddt_
  // alone tells which kind is chosen.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(ddt_);
  kinds->addButton(invoice_);
  invoice_->setChecked(true);
  // With DDT as the source the new documents can only be invoices: invoice_ is checked and ddt_
  // cannot be clicked.
  ddt_->setEnabled(args.sourceKind != 'D');
  grid->addWidget(ddt_, 1, 0);
  grid->addWidget(invoice_, 1, 1);
  grid->addWidget(label("in &data", date_), 1, 2);
  grid->addWidget(date_, 1, 3);
  layout->addLayout(grid);

  auto* method = new QGroupBox(this);
  together_ = new QRadioButton(method);
  together_->setObjectName("TUTTI");
  each_ = new QRadioButton(method);
  each_->setObjectName("UNO");
  together_->setChecked(true);
  auto* methodLayout = new QVBoxLayout(method);
  methodLayout->addWidget(together_);
  methodLayout->addWidget(each_);
  layout->addWidget(method);
  // Fires for a click on either button, since the group unchecks ddt_ when invoice_ is checked.
  // Nothing toggles while the dialog is built, so the first texts need the direct call below.
  connect(ddt_, &QPushButton::toggled, this, [this] { ShowMethod(); });
  ShowMethod();

  view_ = new QCheckBox(QString::fromUtf8("Verifica documenti"), this);
  view_->setObjectName("LVIEWDOC");
  extended_ = new QCheckBox(QString::fromUtf8("Descrizione estesa"), this);
  extended_->setObjectName("LDESEXT");
  extended_->setChecked(true);
  layout->addWidget(view_);
  layout->addWidget(extended_);

  auto* printing = new QHBoxLayout;
  printer_ = new QComboBox(this);
  printer_->setObjectName("CPRINTER");
  for (const std::string& p : args.printers) printer_->addItem(Q(p));
  // On a list that is not editable this selects the matching entry and does nothing without one,
  // so an unknown default leaves the first printer selected.
  printer_->setCurrentText(Q(args.defaultPrinter));
  copies_ = new QSpinBox(this);
  copies_->setObjectName("CNCOPIE");
  copies_->setRange(1, 99);
  // A count of zero or less becomes 1, and the range set above cuts one over 99 to 99.
  copies_->setValue(args.copies > 0 ? args.copies : 1);
  printing->addWidget(label("Stam&pante", printer_));
  printing->addWidget(printer_, 1);
  printing->addWidget(label("&Copie", copies_));
  printing->addWidget(copies_);
  layout->addLayout(printing);

  auto* buttons = new QHBoxLayout;
  auto* confirm = new QPushButton(QString::fromUtf8("Conferma"), this);
  confirm->setObjectName("CONFERMA");
  confirm->setDefault(true);
  print_ = new QPushButton(QString::fromUtf8("Stampa"), this);
  print_->setObjectName("STAMPA");
  auto* abandon = new QPushButton(QString::fromUtf8("Abbandona"), this);
  abandon->setObjectName("ABBANDONA");
  buttons->addStretch();
  buttons->addWidget(confirm);
  buttons->addWidget(print_);
  buttons->addWidget(abandon);
  layout->addLayout(buttons);
  connect(confirm, &QPushButton::clicked, this, [this] { CONFERMA(); });
  connect(print_, &QPushButton::clicked, this, [this] { STAMPA(); });
  connect(abandon, &QPushButton::clicked, this, &QDialog::reject);

  print_->setEnabled(sales && args.sourceKind != 'O');
  if (!sales) {
    // Purchases are registered, not printed: each new document is shown.
    printer_->setEnabled(false);
    copies_->setEnabled(false);
    // It stays unchecked, so the choice carries view = false for purchases; print kind 2 is what
    // marks them.
    view_->setEnabled(false);
  }
}

// Changes the texts only: the checked radio button is kept, so the grouping survives a switch
// between DDT and invoice.
void FATTURAZIONE::ShowMethod() {
  const bool orders = args_.sourceKind == 'O';
  if (!orders) {
    together_->setText(QString::fromUtf8("Tutti i DDT nella medesima Fattura"));
    each_->setText(QString::fromUtf8("1 Fattura per DDT"));
  } else if (ddt_->isChecked()) {
    together_->setText(QString::fromUtf8("Tutti gli Ordini nell medesimo DDT"));
    each_->setText(QString::fromUtf8("1 DDT per Ordine"));
  } else {
    together_->setText(QString::fromUtf8("Tutti gli Ordini nella medesima Fattura"));
    each_->setText(QString::fromUtf8("1 Fattura per Ordine"));
  }
}

// Nothing is stored before the supplier check passes, so a refusal leaves the dialog open,
// LDIALOGOK() false, and the user free to confirm again.
void FATTURAZIONE::Confirm(bool print) {
  const bool sales = args_.side == 'V';
  const std::string subject = subject_->currentText().toStdString();
  // An empty list gives an empty text, which counts as all subjects and is therefore refused for
  // purchases too.
  const bool all = subject.empty() || subject == kAllSubjects;
  if (!sales && all) {
    const gui::BoxOwner owner(this);
    shell::WARNING("Selezionare un Fornitore");
    return;
  }
  choice_.subject = all ? std::string() : subject;
  choice_.from = FromQ(from_->date());
  choice_.to = FromQ(to_->date());
  choice_.documentDate = FromQ(date_->date());
  // 'T' puts the sources together in one document, 'D' makes one document per source.
  choice_.grouping = together_->isChecked() ? 'T' : 'D';
  choice_.ddt = ddt_->isChecked();
  choice_.view = view_->isChecked();
  choice_.printer = printer_->currentText().toStdString();
  choice_.copies = std::to_string(copies_->value());
  // Sales give 1 from STAMPA and 0 from CONFERMA; purchases give 2 from either, whatever `print`
  // says.
  choice_.printKind = sales ? (print ? 1 : 0) : 2;
  choice_.extendedDescriptions = extended_->isChecked();
  // Set before accept(), whose signals may already run a slot that reads LDIALOGOK().
  ok_ = true;
  accept();
}

}  // namespace documents
