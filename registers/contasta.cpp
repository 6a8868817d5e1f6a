/*
 * Gathers the clerk's choices into a RunChoice, hands it to RunRegister and shows the outcome in
 * the same window. The constructor builds and wires the widgets, then POSTINIT loads each
 * register's stored progress into kept_. From then on kept_ is the dialog's only source for the
 * last print: BUTTONCLICK shows it and derives the start date from it, STAMPA takes the page
 * offset from it and replaces the entry when a run returns new progress. BUTTONCLICK also keeps
 * the definitive and export choices apart.
 */
#include "registers/contasta.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/globals.h"
#include "base/msgbox.h"
#include "pdf/run_printers.h"
#include "platform/rt/text.h"
#include "registers/dialog_parts.h"
#include "ui/help_display.h"

namespace registers {

using parts::DateOf;
using parts::Q;
using parts::SetDate;

CONTASTA::CONTASTA(QWidget* owner, std::optional<RunEnv> env) : QDialog(owner), env_(std::move(env)) {
  setObjectName("CONTASTA");
  setWindowTitle(QString::fromUtf8("Stampe contabili"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  const parts::PrintButtons buttons = parts::PrintBar(this, layout);
  QPushButton* aiuto = buttons.aiuto;
  preview_ = buttons.preview;
  stampa_ = buttons.stampa;
  annulla_ = buttons.annulla;

  auto* registers = new QHBoxLayout;
  auto* book = new QGroupBox(this);
  auto* bookLayout = new QVBoxLayout(book);
  libgio_ = new QRadioButton(QString::fromUtf8("Libro Giornale"), book);
  libgio_->setObjectName("RBLIBGIO");
  bookLayout->addWidget(libgio_);
  auto* vat = new QGroupBox(QString::fromUtf8("Registro Iva"), this);
  auto* vatLayout = new QGridLayout(vat);
  auto radio = [&](const char* name, const char* text, int row, int col) {
    auto* r = new QRadioButton(QString::fromUtf8(text), vat);
    r->setObjectName(name);
    vatLayout->addWidget(r, row, col);
    return r;
  };
  ivaA_ = radio("RBIVA_A", "Acquisti", 0, 0);
  ivaE_ = radio("RBIVA_E", "Acquisti CEE", 0, 1);
  ivaV_ = radio("RBIVA_V", "Vendite", 1, 0);
  ivaP_ = radio("RBIVA_P", "Vendite PA", 1, 1);
  // The book and the VAT registers sit in two boxes but are one choice.
  auto* choice = new QButtonGroup(this);
  for (QRadioButton* r : {libgio_, ivaA_, ivaE_, ivaV_, ivaP_}) choice->addButton(r);
  registers->addWidget(book);
  registers->addWidget(vat);
  layout->addLayout(registers);

  auto* period = new QHBoxLayout;
  from_ = parts::DateField(this, "CFROMDATA");
  to_ = parts::DateField(this, "CTODATA");
  auto* dal = new QLabel(QString::fromUtf8("dal"), this);
  dal->setBuddy(from_);
  auto* al = new QLabel(QString::fromUtf8("al"), this);
  al->setBuddy(to_);
  def_ = new QCheckBox(QString::fromUtf8("Stampa\ndefinitiva"), this);
  def_->setObjectName("CBDEF");
  period->addWidget(dal);
  period->addWidget(from_);
  period->addWidget(al);
  period->addWidget(to_);
  period->addStretch();
  period->addWidget(def_);
  layout->addLayout(period);

  auto* last = new QGroupBox(QString::fromUtf8("Ultima stampa"), this);
  auto* lastLayout = new QGridLayout(last);
  // Object names are what Control() looks widgets up by, so renaming one breaks such lookups.
  // NoFocus keeps these display boxes out of the tab chain.
  auto readOnly = [&](const char* name, const char* caption, int col) {
    auto* e = new QLineEdit(last);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    if (col > 0) e->setAlignment(Qt::AlignRight);
    auto* label = new QLabel(QString::fromUtf8(caption), last);
    label->setAlignment(Qt::AlignCenter);
    label->setBuddy(e);
    lastLayout->addWidget(label, 0, col);
    lastLayout->addWidget(e, 1, col);
    return e;
  };
  udata_ = readOnly("CUDATA", "data", 0);
  upag_ = readOnly("CUPAG", "pagina", 1);
  uprot_ = readOnly("CUPROT", "protocollo", 2);
  layout->addWidget(last);

  layout->addWidget(parts::ExportBox(this, &exp_, &path_));

  // The cast below is unchecked: a widget added to this list must be a QAbstractButton. The
  // clicked signal fires on a click but not on setChecked, so BUTTONCLICK can untick exp_ without
  // calling itself again.
  for (QWidget* w : std::initializer_list<QWidget*>{libgio_, ivaA_, ivaE_, ivaV_, ivaP_, def_, exp_}) {
    connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this, [this, w] { BUTTONCLICK(w); });
  }
  connect(stampa_, &QPushButton::clicked, this, [this] { STAMPA(false); });
  connect(preview_, &QPushButton::clicked, this, [this] { STAMPA(true); });
  connect(annulla_, &QPushButton::clicked, this, &QDialog::close);
  connect(aiuto, &QPushButton::clicked, this, [] { ui::ShowHelpTopic("Registri contabili"); });
  setTabOrder(libgio_, ivaA_);
  setTabOrder(ivaA_, from_);
  setTabOrder(from_, to_);
  setTabOrder(to_, def_);
  setTabOrder(def_, exp_);
  setTabOrder(exp_, path_);
  // Must come last, since it fills and reads widgets created above.
  POSTINIT();
}

rt::Date CONTASTA::YearStart() const { return rt::Date::FromYmd(year_, 1, 1); }

// With working year 2024, a today of 15/03/2024 gives 15/03/2024, while 10/01/2025 gives
// 31/12/2024.
rt::Date CONTASTA::DefaultEnd() const {
  return today_.Year() == year_ ? today_ : rt::Date::FromYmd(year_, 12, 31);
}

void CONTASTA::POSTINIT() {
  // The leading "0" lets an empty working year parse as 0, where std::stoi would throw; "2024"
  // becomes "02024" and still reads as 2024.
  year_ = std::stoi("0" + (env_ ? env_->report.workingYear : shell::Glob().workingYear));
  today_ = env_ ? env_->today : rt::Date::Today();
  // Covers every value Chosen() can return, so later kept_[...] lookups always find an entry. A
  // register without stored progress gets a default one.
  for (const Register reg : {Register::kJournal, Register::kSales, Register::kPurchases, Register::kEuPurchases,
                             Register::kPaSales}) {
    kept_[reg] = settings::ReadRegisterProgress(Info(reg).progress).value_or(settings::RegisterProgress{});
  }
  SetDate(from_, YearStart());
  SetDate(to_, DefaultEnd());
  libgio_->setChecked(true);
  path_->setText(Q(shell::Glob().settings.expDat));
  path_->setEnabled(false);
  // Null matches no button, so only the general rules run. def_ is unticked and upag_ still blank
  // here, so the last print boxes stay empty at opening.
  BUTTONCLICK(nullptr);
  libgio_->setFocus();
  NoPrinter();
}

// Told before the choices are made: with no printer a print, and so a
// definitive one, cannot end well.
void CONTASTA::NoPrinter() const {
  // Only warns: no control is disabled, and the clerk may go on.
  const bool installed = env_ ? env_->printerInstalled : !pdf::Printers().GALPR.empty();
  if (!installed) shell::WARNING(std::string(kNoPrinter) + "\rRestano disponibili la visualizzazione e l'esportazione.");
}

Register CONTASTA::Chosen() const {
  if (ivaA_->isChecked()) return Register::kPurchases;
  if (ivaE_->isChecked()) return Register::kEuPurchases;
  if (ivaV_->isChecked()) return Register::kSales;
  if (ivaP_->isChecked()) return Register::kPaSales;
  return Register::kJournal;
}

void CONTASTA::BUTTONCLICK(QWidget* clicked) {
  if (clicked == def_) {
    if (def_->isChecked()) NoPrinter();
    exp_->setEnabled(!def_->isChecked());
    from_->setEnabled(!def_->isChecked());
    // Done before exp_ is read below, so the caption goes back to "Stampa" and path_ is disabled
    // in this same call.
    if (def_->isChecked()) exp_->setChecked(false);
  }
  // The last print shown is always the chosen register's own: its page is
  // where the next print of that register goes on.
  if (def_->isChecked() || !upag_->text().isEmpty()) {
    // Text in upag_ doubles as the sign that the boxes are in use: once filled, they follow the
    // chosen register even after def_ is unticked.
    const settings::RegisterProgress& own = kept_[Chosen()];
    SetDate(udata_, own.date);
    upag_->setText(QString::number(static_cast<long>(own.page)));
    uprot_->setText(Q(own.protocol));
  }
  if (def_->isChecked()) {
    // Reads back the date just written above, so the order matters. A last print of 30/09/2024 in
    // working year 2024 starts the next at 01/10/2024; with no date, or one of another year, the
    // start is 1 January and only the date box is blanked, page and protocol staying.
    const rt::Date last = DateOf(udata_);
    if (last.IsEmpty() || last.Year() != year_) {
      udata_->clear();
      SetDate(from_, YearStart());
    } else {
      SetDate(from_, last + 1);
    }
  }
  // Only a blank field is refilled; text that does not read as a date stays as typed for the clerk
  // to correct.
  if (DateOf(from_).IsEmpty() && from_->text().trimmed().isEmpty()) SetDate(from_, YearStart());
  if (DateOf(to_).IsEmpty() && to_->text().trimmed().isEmpty()) SetDate(to_, DefaultEnd());
  const bool exporting = exp_->isChecked();
  stampa_->setText(QString::fromUtf8(exporting ? "Salva" : "Stampa"));
  path_->setEnabled(exporting);
  preview_->setEnabled(!exporting);
}

void CONTASTA::STAMPA(bool preview) {
  // Keeps a click from starting a second run, or pressing annulla_, before this one ends.
  for (QPushButton* b : {stampa_, preview_, annulla_}) b->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RunChoice c;
  c.reg = Chosen();
  c.from = DateOf(from_);
  c.to = DateOf(to_);
  c.definitive = def_->isChecked();
  c.exportData = exp_->isChecked();
  c.exportFolder = path_->text().toStdString();
  // Taken whatever the kind of run, so previews and non-definitive prints get the offset too.
  c.pageOffset = static_cast<int>(kept_[c.reg].page);
  const RunEnv env = env_ ? *env_ : RunEnv::FromRun();
  QApplication::restoreOverrideCursor();
  const RunResult r = RunRegister(c, preview, env);
  switch (r.outcome) {
    case RunOutcome::kBadStart:
      from_->setFocus();
      break;
    case RunOutcome::kBadEnd:
      to_->setFocus();
      break;
    case RunOutcome::kBadFolder:
      path_->setFocus();
      break;
    default:
      break;
  }
  if (r.progress) {
    // Without this the next run in this dialog would start from the old page, as the settings are
    // not read again. c.reg is the register actually run.
    kept_[c.reg] = *r.progress;
    SetDate(udata_, r.progress->date);
    upag_->setText(QString::number(static_cast<long>(r.progress->page)));
    uprot_->setText(Q(r.progress->protocol));
    SetDate(from_, r.progress->date.IsEmpty() ? YearStart() : r.progress->date + 1);
    // Today, or the year's last day when the year printed is an earlier
    // one: today would lie outside it and refuse the next print.
    SetDate(to_, DefaultEnd());
  }
  stampa_->setEnabled(true);
  // Same rule as in BUTTONCLICK: no preview while exporting.
  preview_->setEnabled(!exp_->isChecked());
  annulla_->setEnabled(true);
}

void OpenCONTASTA(QWidget* owner) {
  // The dialog deletes itself on close, which resets this QPointer to null, so the next call
  // builds a new one; a plain pointer would dangle.
  static QPointer<CONTASTA> open;
  if (open) {
    open->raise();
    open->activateWindow();
    return;
  }
  open = new CONTASTA(owner);
  open->show();
}

}  // namespace registers
