/*
 * Asks for the period, cost centre or entry date a balance sheet needs, and hands the answers to
 * BILANCI. In each dialog STAMPA copies the fields into public members, and LOK is true only once
 * they are accepted; ANNULLA rejects and leaves it false. RunBalanceCommand wraps the dialogs in
 * callbacks that turn a false LOK into nullopt, so BILANCI works with plain values and not with
 * windows.
 */
#include "registers/bilanci_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "accounts/cecosto.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "journal/prnotaform.h"
#include "platform/rt/text.h"
#include "registers/core/balance_compile.h"
#include "registers/dialog_parts.h"

namespace registers {

using parts::DateOf;
using parts::Q;
using parts::SetDate;

namespace {

// The button bar: confirm and abandon.
void Bar(QDialog* d, QVBoxLayout* layout, const char* tip, const std::function<void()>& confirm) {
  auto* bar = new QHBoxLayout;
  auto* stampa = parts::Button(d, "STAMPA", "Elabora", tip);
  auto* annulla = parts::Button(d, "ANNULLA", "Abbandona", "Abbandona");
  // Enter confirms from the date and list fields.
  stampa->setDefault(true);
  bar->addStretch();
  bar->addWidget(stampa);
  bar->addWidget(annulla);
  layout->addLayout(bar);
  // The dialog is the context of the connection, so the callback, which holds a pointer to it,
  // cannot be called after it is gone.
  QObject::connect(stampa, &QPushButton::clicked, d, confirm);
  QObject::connect(annulla, &QPushButton::clicked, d, &QDialog::reject);
}

// The empty date is ruled out first, so its year is never compared.
bool InYear(const rt::Date& d, int year) { return !d.IsEmpty() && d.Year() == year; }

}  // namespace

BILANCIODATA::BILANCIODATA(QWidget* owner, int workingYear, const rt::Date& today)
    : QDialog(owner), year_(workingYear), today_(today) {
  setObjectName("BILANCIODATA");
  setWindowTitle(QString::fromUtf8("Bilancio periodico"));
  auto* layout = new QVBoxLayout(this);
  Bar(this, layout, "Elabora il bilancio", [this] { STAMPA(); });
  auto* row = new QHBoxLayout;
  from_ = parts::DateField(this, "CFROMDATA");
  to_ = parts::DateField(this, "CTODATA");
  auto* dal = new QLabel(QString::fromUtf8("dal"), this);
  dal->setBuddy(from_);
  auto* al = new QLabel(QString::fromUtf8("al"), this);
  al->setBuddy(to_);
  row->addWidget(dal);
  row->addWidget(from_);
  row->addWidget(al);
  row->addWidget(to_);
  layout->addLayout(row);
  SetDate(from_, rt::Date::FromYmd(year_, 1, 1));
  // Proposes today when it falls in the working year, otherwise the year's last day: with working
  // year 2023 and today 15/03/2024, the period runs from 01/01/2023 to 31/12/2023.
  SetDate(to_, today_.Year() == year_ ? today_ : rt::Date::FromYmd(year_, 12, 31));
  from_->setFocus();
}

void BILANCIODATA::STAMPA() {
  DFROM = DateOf(from_);
  DTO = DateOf(to_);
  // Reset at each attempt, and set again only after both dates pass.
  LOK = false;
  if (!InYear(DFROM, year_)) {
    from_->setFocus();
    shell::ERROR("Data non corretta");
    return;
  }
  // The end may be neither in the future nor before the start. With today 10/05/2024, an end of
  // 31/05/2024 is refused and 10/05/2024 is taken; a period of a single day is allowed. The start
  // needs no test against today, since it cannot be later than the end.
  if (!InYear(DTO, year_) || DTO > today_ || DTO < DFROM) {
    to_->setFocus();
    shell::ERROR("Data non corretta");
    return;
  }
  LOK = true;
  accept();
}

BILANCIOCECOS::BILANCIOCECOS(QWidget* owner, const std::vector<std::string>& centres) : QDialog(owner) {
  setObjectName("BILANCIOCECOS");
  setWindowTitle(QString::fromUtf8("Centri di Costo"));
  auto* layout = new QVBoxLayout(this);
  Bar(this, layout, "Elabora il bilancio", [this] { STAMPA(); });
  centres_ = new QComboBox(this);
  centres_->setObjectName("CBCECO");
  std::vector<std::string> items = centres;
  items.push_back(kAllCentres);
  // The entry for all centres is sorted in with the names; its leading blanks put it before any
  // name that starts with a letter or a digit.
  std::sort(items.begin(), items.end());
  for (const std::string& c : items) centres_->addItem(Q(c));
  // Looked up by its text, because its position depends on the sort.
  centres_->setCurrentIndex(centres_->findText(Q(kAllCentres)));
  auto* label = new QLabel(QString::fromUtf8("Centro di costo"), this);
  label->setBuddy(centres_);
  layout->addWidget(label);
  layout->addWidget(centres_);
  centres_->setFocus();
}

void BILANCIOCECOS::STAMPA() {
  const std::string shown = centres_->currentText().toStdString();
  // All centres is returned as an empty string, so the caller never sees the label of the list.
  SCECO = shown == kAllCentres ? std::string() : shown;
  LOK = true;
  accept();
}

BILANCIOMAN::BILANCIOMAN(QWidget* owner, const std::string& question, const rt::Date& date, int workingYear)
    : QDialog(owner), year_(workingYear) {
  setObjectName("BILANCIOMAN");
  auto* layout = new QVBoxLayout(this);
  Bar(this, layout, "Compila il Bilancio", [this] { STAMPA(); });
  // The question may carry "\r" as its line break, which is turned into "\n" for the label.
  auto* message = new QLabel(Q(rt::StrTran(question, "\r", "\n")), this);
  message->setObjectName("FT_MESSAGE");
  message->setWordWrap(true);
  layout->addWidget(message);
  auto* row = new QHBoxLayout;
  date_ = parts::DateField(this, "CDATA");
  auto* label = new QLabel(QString::fromUtf8("Data protocollo"), this);
  label->setBuddy(date_);
  row->addWidget(label);
  row->addWidget(date_);
  layout->addLayout(row);
  SetDate(date_, date);
  date_->setFocus();
}

void BILANCIOMAN::STAMPA() {
  DDATA = DateOf(date_);
  // The date has only to lie in the working year; unlike the end of a period, it is not compared
  // with today.
  LOK = InYear(DDATA, year_);
  if (!LOK) {
    date_->setFocus();
    shell::ERROR("Data non corretta");
    return;
  }
  accept();
}

void RunBalanceCommand(QWidget* owner, char mode) {
  // The leading "0" lets an empty working year read as 0 where stoi would throw; "2024" becomes
  // "02024", which is still 2024 in base 10.
  const int year = std::stoi("0" + shell::Glob().workingYear);
  BalanceDialogs d;
  d.period = [owner, year]() -> std::optional<std::pair<rt::Date, rt::Date>> {
    // Today is read each time the dialog opens, not when the command starts.
    BILANCIODATA dialog(owner, year, rt::Date::Today());
    dialog.exec();
    if (!dialog.LOK) return std::nullopt;
    return std::make_pair(dialog.DFROM, dialog.DTO);
  };
  d.costCentre = [owner]() -> std::optional<std::string> {
    std::vector<std::string> names;
    // The list is read again at each request, and only the descriptions are passed on, so the
    // answer is a description too.
    for (const accounts::CostCentre& c : accounts::CECOSTO()) names.push_back(c.des);
    BILANCIOCECOS dialog(owner, names);
    dialog.exec();
    if (!dialog.LOK) return std::nullopt;
    return dialog.SCECO;
  };
  d.entryDate = [owner, year](const std::string& question, const rt::Date& date) -> std::optional<rt::Date> {
    BILANCIOMAN dialog(owner, question, date, year);
    dialog.exec();
    if (!dialog.LOK) return std::nullopt;
    return dialog.DDATA;
  };
  // The entry form is shown and not executed: the callback returns at once, while the user is
  // still working in it. It is therefore created with new, to outlive this call.
  d.manualOpening = [owner](uint32_t record, const rt::Date& date) {
    journal::EntryOpening o;
    o.mode = 'B';
    o.balanceRecord = record;
    o.balanceDate = date;
    (new journal::PRNOTAFORM(owner, std::move(o)))->show();
  };
  BILANCI(mode, d, RunEnv::FromRun());
}

}  // namespace registers
