/*
 * Lets the operator choose a working year or create one, with the decisions left to the SELANNO
 * logic. Refresh copies the logic's state into the widgets, after construction and after each
 * confirmation. OnConfirm passes the choice to the logic with the controls disabled and busy_ set,
 * and reject and closeEvent obey that flag. RunSelanno wraps the whole in one modal call.
 */
#include "shell/window/selanno_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace data {
namespace {

// The steps of a year being made show in the message line as they come.
YearHooks ShowingSteps(YearHooks hooks, QLabel** line) {
  // The logic is the first member built, before the label exists, so the hook keeps the address of
  // the label pointer and reads it at each step.
  hooks.showStep = [line](const std::string& text) {
    if (*line == nullptr) return;
    (*line)->setText(QString::fromStdString(text));
    // Repaints the line but leaves clicks and keys queued while the year is being made.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  return hooks;
}

}  // namespace

SelannoDialog::SelannoDialog(YearHooks hooks, bool missingYear, int calendarYear, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      logic_(ShowingSteps(std::move(hooks), &message_), missingYear, calendarYear),
      years_(new QComboBox(this)),
      newYear_(new QRadioButton("Crea nuovo anno", this)),
      message_(new QLabel(this)),
      confirm_(new QPushButton("Conferma", this)),
      abandon_(new QPushButton("Abbandona", this)),
      missingYear_(missingYear) {
  setObjectName("SELANNO");
  setModal(true);
  years_->setObjectName("CBANNO");
  newYear_->setObjectName("RBNUOVO");
  // Without auto-exclusion the button works as a switch: a second click takes the choice back.
  newYear_->setAutoExclusive(false);
  message_->setObjectName("MESSAGGIO");
  message_->setWordWrap(true);
  confirm_->setObjectName("CONFERMA");
  abandon_->setObjectName("ABBANDONA");
  confirm_->setDefault(true);

  auto* label = new QLabel("Selezione anno", this);
  label->setBuddy(years_);
  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(years_, 1, 0);
  grid->addWidget(newYear_, 1, 1);
  grid->addWidget(message_, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(confirm_);
  buttons->addWidget(abandon_);
  grid->addLayout(buttons, 3, 0, 1, 2);
  setTabOrder(years_, newYear_);
  setTabOrder(newYear_, confirm_);
  setTabOrder(confirm_, abandon_);

  connect(confirm_, &QPushButton::clicked, this, &SelannoDialog::OnConfirm);
  connect(abandon_, &QPushButton::clicked, this, &SelannoDialog::reject);
  Refresh();
}

void SelannoDialog::Refresh() {
  setWindowTitle(QString::fromStdString(logic_.Caption()));
  // The list as the logic last read it: a year made meanwhile elsewhere shows.
  years_->clear();
  for (const std::string& y : logic_.Years()) years_->addItem(QString::fromStdString(y));
  // A selected year that is not in the list gives -1 from findText, which leaves the combo box
  // without a current entry.
  years_->setCurrentIndex(years_->findText(QString::fromStdString(logic_.Selected())));
  message_->setText(QString::fromStdString(logic_.Message()));
  newYear_->setEnabled(logic_.NewYearEnabled());
  // OnConfirm reads the check mark even from a disabled button, so it must not stay set.
  if (!logic_.NewYearEnabled()) newYear_->setChecked(false);
  abandon_->setEnabled(logic_.AbandonEnabled());
}

void SelannoDialog::OnConfirm() {
  // A creation cannot be interrupted: nothing answers until it is over.
  for (QWidget* w : {static_cast<QWidget*>(years_), static_cast<QWidget*>(newYear_),
                     static_cast<QWidget*>(confirm_), static_cast<QWidget*>(abandon_)}) {
    w->setEnabled(false);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  busy_ = true;
  const SELANNO::Outcome outcome = logic_.CONFERMA(years_->currentText().toStdString(), newYear_->isChecked());
  busy_ = false;
  QApplication::restoreOverrideCursor();
  // Refresh sets the enabled state of the other two controls from the logic, but not of these two.
  years_->setEnabled(true);
  confirm_->setEnabled(true);
  Refresh();
  if (outcome == SELANNO::Outcome::kClosed) {
    confirmed_ = true;
    accept();
  }
}

void SelannoDialog::reject() {
  // A year being made cannot be interrupted.
  if (busy_) return;
  QDialog::reject();
}

void SelannoDialog::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// With missingYear_ set, leaving by Esc gives false; without it the same Esc gives true, since a
// year is already there. LSTOP overrules both.
bool SelannoDialog::StartGoesOn() const {
  if (logic_.LSTOP()) return false;
  return !missingYear_ || confirmed_;
}

bool RunSelanno(const YearHooks& hooks, bool missingYear, int calendarYear, QWidget* owner) {
  SelannoDialog dialog(hooks, missingYear, calendarYear, owner);
  dialog.exec();
  return dialog.StartGoesOn();
}

}  // namespace data
