/*
 * Lets the user choose a takings summary and a period, then writes the summary as a PDF and hands
 * it to the printer or the viewer. TOTCORR runs the dialog; CONFERMA copies the widgets into the
 * public fields and sets LDIALOGOK, and MakeTakingsReport reads those fields, not the widgets.
 * NSTA carries the choice through: it follows the kind box, decides which dates can be edited, and
 * is cast to TakingsKind to pick the rows and the report class.
 */
#include "till/totalcorr.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/globals.h"
#include "base/msgbox.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "till/totcorr_logic.h"
#include "till/totcorr_reports.h"
#include "ui/date_typing.h"

namespace till {
namespace {

QDate ToQ(const rt::Date& d) { return QDate(d.Year(), d.Month(), d.Day()); }
rt::Date FromQ(const QDate& d) { return rt::Date::FromYmd(d.year(), d.month(), d.day()); }

// The order is binding: the index plus 1 becomes NSTA and then a TakingsKind, so "Vendite Annuali"
// at index 2 is 3, kYearly. A new kind needs the same place here and in the enum.
const char* const kKinds[] = {"Ricavi",          "Incassi e Commissioni",  "Vendite Annuali",
                              "Vendite Mensili", "Statistica Settimanale", "Statistica Giornaliera"};

}  // namespace

TOTALCORR::TOTALCORR(const std::string& defaultPrinter, QWidget* owner) : QDialog(owner) {
  setWindowTitle("Riepilogo Corrispettivi");
  setObjectName("TOTALCORR");
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* help = new QPushButton("Aiuto", this);
  help->setEnabled(false);
  auto* preview = new QPushButton("&Visualizza", this);
  preview->setObjectName("PREVIEW");
  preview->setToolTip("Visualizza il risultato");
  auto* print = new QPushButton("Stam&pa", this);
  print->setObjectName("STAMPA");
  print->setToolTip("Stampa");
  print->setDefault(true);
  auto* leave = new QPushButton("A&bbandona", this);
  leave->setObjectName("ABBANDONA");
  bar->addWidget(help);
  bar->addStretch();
  bar->addWidget(preview);
  bar->addWidget(print);
  bar->addWidget(leave);
  root->addLayout(bar);
  auto* form = new QFormLayout;
  site_ = new QComboBox(this);
  site_->setObjectName("CCBNOME");
  site_->addItem("");
  for (const std::string& s : registry::BOXANAGRAFICA(registry::PickerMode::kSites)) site_->addItem(QString::fromStdString(s));
  site_->addItem("-------- TUTTE LE SEDI --------");
  site_->addItem("----------- TOTALE ------------");
  site_->setCurrentIndex(0);
  // The box is disabled on its empty first entry, so SFILTER stays empty and the site filter
  // passes all records.
  site_->setEnabled(false);
  form->addRow("Sede", site_);
  kind_ = new QComboBox(this);
  kind_->setObjectName("CBTSTA");
  for (const char* k : kKinds) kind_->addItem(k);
  form->addRow("&Riepilogo", kind_);
  root->addLayout(form);
  period_ = new QGroupBox("Selezione periodo", this);
  auto* pl = new QFormLayout(period_);
  from_ = new QDateEdit(ToQ(rt::Date::Today()), period_);
  from_->setObjectName("CFROMDATA");
  to_ = new QDateEdit(ToQ(rt::Date::Today()), period_);
  to_->setObjectName("CTODATA");
  for (QDateEdit* e : {from_, to_}) {
    e->setDisplayFormat("dd/MM/yyyy");
    e->setCalendarPopup(true);
    ui::AcceptTypedDates(e);
  }
  pl->addRow("&dal", from_);
  pl->addRow("&al", to_);
  root->addWidget(period_);
  auto* out = new QFormLayout;
  printers_ = new QComboBox(this);
  printers_->setObjectName("CBPRINTERS");
  for (const auto& p : pdf::Printers().GALPR) printers_->addItem(QString::fromStdString(p.name));
  printers_->setCurrentText(QString::fromStdString(defaultPrinter));
  out->addRow("S&tampante", printers_);
  copies_ = new QLineEdit("1", this);
  copies_->setObjectName("CCOPIE");
  out->addRow("&Copie", copies_);
  root->addLayout(out);
  connect(preview, &QPushButton::clicked, this, [this] { CONFERMA(false); });
  connect(print, &QPushButton::clicked, this, [this] { CONFERMA(true); });
  connect(leave, &QPushButton::clicked, this, &QDialog::reject);
  // Connected only after the box is filled: adding the first entry already changes the current
  // index, and KindChanged would then use period_, from_ and to_ before they exist. Nothing is
  // lost, as NSTA starts at 1, which is index 0.
  connect(kind_, &QComboBox::currentIndexChanged, this, &TOTALCORR::KindChanged);
  connect(from_, &QDateEdit::dateChanged, this, &TOTALCORR::FromChanged);
  kind_->setFocus();
}

// The year needs no dates, and the month only the first one, since CONFERMA works out the month's
// end. The last call moves the end date at once when the kind changes, without waiting for a new
// start date.
void TOTALCORR::KindChanged() {
  NSTA = kind_->currentIndex() + 1;
  const bool yearly = NSTA == 3;
  const bool monthly = NSTA == 4;
  period_->setEnabled(!yearly);
  if (!yearly) period_->setTitle(monthly ? "Selezione Mese" : "Selezione Periodo");
  to_->setEnabled(!yearly && !monthly);
  from_->setEnabled(!yearly);
  FromChanged();
}

// A week runs from its first day to the sixth after it: 6 March gives 12 March. The hourly kind
// starts as a single day. In both the end date stays editable, so a longer period can still be
// chosen.
void TOTALCORR::FromChanged() {
  if (NSTA == 5) to_->setDate(from_->date().addDays(6));
  if (NSTA == 6) to_->setDate(from_->date());
}

void TOTALCORR::CONFERMA(bool print) {
  rt::Date from = FromQ(from_->date());
  rt::Date to = FromQ(to_->date());
  if (NSTA == 4) {
    // Only the month of the chosen date counts; the year is the working year. With 14/02/2019 and
    // working year 2024 the period is 01/02/2024 to 29/02/2024. The month is padded to two digits
    // to fit the dd/MM/yyyy text.
    from = rt::CTOD("01/" + rt::PadL(std::to_string(from.Month()), 2, "0") + "/" + shell::Glob().workingYear);
    to = from.EndOfMonth();
  } else if ((NSTA == 5 || NSTA == 6) && to < from) {
    shell::WARNING("Date non corrette !");
    return;
  }
  DFROMDATA = from;
  DTODATA = to;
  SCOPIE = copies_->text().toStdString();
  SFILTER = site_->currentText().toStdString();
  // Set nowhere else, so leaving the dialog by any other way makes TOTCORR stop without a report.
  LDIALOGOK = true;
  SPRINTER = printers_->currentText().toStdString();
  LSTAMPA = print;
  accept();
}

// Kinds 1 and 2 stop before `file` is assigned when there are no rows, so the caller's path stays
// as it was. The statistics are written even without sales, with zeros in their columns.
bool MakeTakingsReport(const TOTALCORR& choice, std::string* file) {
  const registry::ReportEnv env = registry::ReportEnv::FromRun();
  VCORRISP archive({}, true, true);
  if (!archive.IsOpen()) return false;
  const TakingsKind kind = static_cast<TakingsKind>(choice.NSTA);
  const std::string from = rt::DTOC(choice.DFROMDATA);
  const std::string to = rt::DTOC(choice.DTODATA);
  if (kind == TakingsKind::kRevenue) {
    const auto rows = RevenueRows(archive, choice.DFROMDATA, choice.DTODATA, choice.SFILTER);
    if (rows.empty()) return false;
    *file = env.programFolder + "PrRicC.pdf";
    PRRICC report(env);
    return report.STPDF(*file, rows, from, to);
  }
  if (kind == TakingsKind::kTakings) {
    const auto rows = TakingsRows(archive, choice.DFROMDATA, choice.DTODATA, choice.SFILTER);
    if (rows.empty()) return false;
    *file = env.programFolder + "PrStaC.pdf";
    PRSTAC report(env);
    return report.STPDF(*file, rows, CounterPayments(), choice.DFROMDATA, choice.DTODATA);
  }
  const SalesStatistics stats =
      Statistics(archive, kind, choice.DFROMDATA, choice.DTODATA, choice.SFILTER, shell::Glob().workingYear);
  *file = env.programFolder + "PrBSta.pdf";
  PRBSTA report(env);
  return report.STPDF(*file, stats, choice.SFILTER);
}

void TOTCORR(QWidget* owner) {
  TOTALCORR dialog(pdf::Printers().GCDEFPRINTER, owner);
  dialog.exec();
  if (!dialog.LDIALOGOK) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string file;
  const bool written = MakeTakingsReport(dialog, &file);
  // The wait cursor ends before PROPFILE takes over the finished file.
  QApplication::restoreOverrideCursor();
  std::error_code ec;
  // The error_code form of exists reports a file system error as false and doesn't throw.
  if (written && std::filesystem::exists(file, ec)) {
    pdf::PROPFILE({file}, dialog.SPRINTER, shell::Glob().settings.copieC, dialog.LSTAMPA, pdf::Printers().GALPR,
                  pdf::Printers().GCDEFPRINTER);
  }
}

}  // namespace till
