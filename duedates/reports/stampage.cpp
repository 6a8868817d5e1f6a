/*
 * Lets the user choose what the agenda prints or exports, then carries it out. The free function
 * STAMPA positions the agenda's table, runs the dialog modally and calls PrintOrExport only if the
 * dialog was confirmed. Inside the dialog, Coupling keeps the check boxes and their input fields
 * in step, and the member STAMPA turns the controls into choice_ and sets ok_ as its last act
 * before closing.
 */
#include "duedates/reports/stampage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/demoday.h"
#include "base/expfile.h"
#include "base/globals.h"
#include "duedates/reports/todo_read.h"
#include "platform/rt/text.h"
#include "ui/date_typing.h"

namespace duedates::reports {
namespace {

QCheckBox* Check(QWidget* parent, const char* name, const char* text) {
  auto* c = new QCheckBox(QString::fromUtf8(text), parent);
  c->setObjectName(name);
  return c;
}

QDateEdit* DatePicker(QWidget* parent, const char* name) {
  auto* d = new QDateEdit(parent);
  d->setObjectName(name);
  // Typed as every date of the program is, day/month/year.
  d->setDisplayFormat("dd/MM/yyyy");
  d->setCalendarPopup(true);
  ui::AcceptTypedDates(d);
  return d;
}

}  // namespace

// An invalid QDate becomes an empty date, and ToQDate maps an empty date back to an invalid QDate,
// so "no date" survives the trip in both directions.
rt::Date FromQDate(const QDate& d) {
  return d.isValid() ? rt::Date::FromYmd(d.year(), d.month(), d.day()) : rt::Date();
}

QDate ToQDate(const rt::Date& d) { return d.IsEmpty() ? QDate() : QDate(d.Year(), d.Month(), d.Day()); }

STAMPAGE::STAMPAGE(QWidget* owner, const std::vector<std::string>& categories, const rt::Date& defaultDay,
                   bool exportMode, const rt::Date& workingDate, const std::string& exportFolder)
    : QDialog(owner) {
  setObjectName("STAMPAGE");
  setWindowTitle(QString::fromUtf8("Stampa agenda e scadenze"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* aiuto = new QPushButton(QString::fromUtf8("Aiuto"), this);
  aiuto->setObjectName("AIUTO");
  aiuto->setToolTip(QString::fromUtf8("Aiuto"));
  aiuto->setEnabled(false);
  stampa_ = new QPushButton(QString::fromUtf8("Stampa"), this);
  stampa_->setObjectName("STAMPA");
  stampa_->setToolTip(QString::fromUtf8("Stampa"));
  auto* abbandona = new QPushButton(QString::fromUtf8("Abbandona"), this);
  abbandona->setObjectName("ABBANDONA");
  abbandona->setToolTip(QString::fromUtf8("Abbandona"));
  // Return anywhere in the choices prints; without a default of its own the dialog would hand Return to the first
  // button after the focus, the disabled Aiuto, and Return would do nothing.
  stampa_->setDefault(true);
  bar->addWidget(aiuto);
  bar->addStretch();
  bar->addWidget(stampa_);
  bar->addWidget(abbandona);
  layout->addLayout(bar);

  auto* grid = new QGridLayout;
  day_ = Check(this, "CB_GIORNALIERA", "del giorno");
  cdata_ = DatePicker(this, "CDATA");
  grid->addWidget(day_, 0, 0);
  grid->addWidget(cdata_, 0, 1);
  period_ = Check(this, "CB_PERIODO", "Periodo");
  grid->addWidget(period_, 1, 0);
  cdal_ = DatePicker(this, "CDAL");
  cal_ = DatePicker(this, "CAL");
  auto* dal = new QLabel(QString::fromUtf8("dal giorno"), this);
  dal->setBuddy(cdal_);
  auto* al = new QLabel(QString::fromUtf8("al giorno"), this);
  al->setBuddy(cal_);
  grid->addWidget(dal, 2, 0);
  grid->addWidget(cdal_, 2, 1);
  grid->addWidget(al, 3, 0);
  grid->addWidget(cal_, 3, 1);
  cbcat_ = new QComboBox(this);
  cbcat_->setObjectName("CBCAT");
  cbcat_->setEditable(true);
  for (const std::string& c : categories) cbcat_->addItem(QString::fromStdString(c));
  auto* cat = new QLabel(QString::fromUtf8("Categoria"), this);
  cat->setBuddy(cbcat_);
  grid->addWidget(cat, 4, 0);
  grid->addWidget(cbcat_, 4, 1);
  settled_ = Check(this, "CBEVASE", "Scadenze evase");
  grid->addWidget(settled_, 5, 0, 1, 2);
  export_ = Check(this, "CBEXP", "Esporta");
  grid->addWidget(export_, 6, 0, 1, 2);
  cpath_ = new QLineEdit(this);
  cpath_->setObjectName("CPATH");
  auto* dest = new QLabel(QString::fromUtf8("Destinazione dati"), this);
  dest->setBuddy(cpath_);
  grid->addWidget(dest, 7, 0);
  grid->addWidget(cpath_, 7, 1);
  layout->addLayout(grid);

  day_->setChecked(true);
  // With no due date selected the day is empty, and QDateEdit ignores an invalid date, so the
  // working date is put in its place.
  cdata_->setDate(ToQDate(defaultDay.IsEmpty() ? workingDate : defaultDay));
  // The box is editable, so this text need not be one of the listed categories. It is passed with
  // its length because the constant is not read as a zero-terminated string.
  cbcat_->setEditText(QString::fromUtf8(kAllCategories.data(), static_cast<int>(kAllCategories.size())));
  rt::Date monday, sunday;
  NextWeek(workingDate, &monday, &sunday);
  cdal_->setDate(ToQDate(monday));
  cal_->setDate(ToQDate(sunday));
  cdal_->setEnabled(false);
  cal_->setEnabled(false);
  cpath_->setText(QString::fromStdString(exportFolder));
  cpath_->setEnabled(false);
  // Export mode fixes the choice to settled due dates going to a folder by checking both boxes and
  // locking them. setChecked does not emit clicked, so Coupling does not run and the path field
  // has to be enabled here.
  if (exportMode) {
    stampa_->setToolTip(QString::fromUtf8("Invia al sistema di scambio dati"));
    settled_->setChecked(true);
    settled_->setEnabled(false);
    export_->setChecked(true);
    export_->setEnabled(false);
    cpath_->setEnabled(true);
  }
  for (QCheckBox* box : {day_, period_, export_}) {
    // clicked reports only the user's own action; the setChecked calls inside Coupling therefore
    // do not call it again for the other box.
    connect(box, &QCheckBox::clicked, this, [this, box] { Coupling(box); });
  }
  connect(stampa_, &QPushButton::clicked, this, [this] { STAMPA(); });
  connect(abbandona, &QPushButton::clicked, this, &QDialog::reject);
  day_->setFocus();
}

// Day and period exclude each other: checking one unchecks the other and disables its date fields.
// Unchecking the day leaves neither box checked, and STAMPA then keeps the from and to that a new
// PrintChoice starts with.
void STAMPAGE::Coupling(QCheckBox* clicked) {
  if (clicked == day_) {
    period_->setChecked(false);
    cdal_->setEnabled(false);
    cal_->setEnabled(false);
    cdata_->setEnabled(day_->isChecked());
  } else if (clicked == period_) {
    day_->setChecked(false);
    cdata_->setEnabled(false);
    cdal_->setEnabled(true);
    cal_->setEnabled(true);
  } else if (clicked == export_) {
    stampa_->setText(QString::fromUtf8(export_->isChecked() ? "Salva" : "Stampa"));
    cpath_->setEnabled(export_->isChecked());
  }
}

void STAMPAGE::STAMPA() {
  // Starts afresh on each press, because a refused export folder leaves the dialog open and the
  // user may change the boxes before trying again.
  choice_ = PrintChoice();
  choice_.state = settled_->isChecked() ? "X" : "A";
  choice_.category = cbcat_->currentText().toStdString();
  choice_.exportData = export_->isChecked();
  if (day_->isChecked()) {
    // A single day is a period whose two ends are equal.
    choice_.from = choice_.to = FromQDate(cdata_->date());
  } else if (period_->isChecked()) {
    choice_.from = FromQDate(cdal_->date());
    choice_.to = FromQDate(cal_->date());
  }
  if (choice_.exportData) {
    choice_.destination = rt::AllTrim(cpath_->text().toStdString());
    // When the folder check fails, the dialog stays open with the focus on the path and ok_
    // remains false.
    if (!shell::EXPFILE(false, choice_.destination, "", "")) {
      cpath_->setFocus();
      return;
    }
  }
  ok_ = true;
  accept();
}

void STAMPA(QWidget* owner, db::DbServer& todo, uint32_t selected, bool exportMode) {
  const std::vector<std::string> categories = CategoryList();
  // Record 0 means no selection: the table is sent one past its last record, for example to 11
  // when it has 10, so that no due date supplies the dialog's opening day.
  todo.GoTo(selected == 0 ? todo.LastRec() + 1 : selected);
  STAMPAGE dialog(owner, categories, DateField(todo, "DATA"), exportMode, shell::DEMODAY(),
                  shell::Glob().settings.expDat);
  dialog.exec();
  // Leaving by "Abbandona" never sets ok_, so nothing is printed or exported.
  if (!dialog.OKSTAMPA()) return;
  PrintOrExport(todo, selected, dialog.Choice(), ProgramPrintEnv());
}

}  // namespace duedates::reports
