/*
 * Builds a modeless-style dialog that gathers an account, a period and an export choice, and hands
 * them to RunStatements. The mode string sets the titles and whether the start date can be edited,
 * and it travels on with each run. The widgets hold the state between calls: the account picker
 * and the export box change them, and STAMPA reads them afresh every time. The outcome of a run
 * comes back only as a choice of which field gets the focus. OpenEXTRASTA keeps at most one dialog
 * open for each of the two kinds.
 */
#include "registers/extrasta.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "accounts/window/pdcv.h"
#include "base/globals.h"
#include "platform/rt/text.h"
#include "registers/dialog_parts.h"
#include "ui/help_display.h"

namespace registers {

using parts::DateOf;
using parts::Q;
using parts::SetDate;

EXTRASTA::EXTRASTA(QWidget* owner, std::string mode, std::optional<RunEnv> env)
    : QDialog(owner), mode_(std::move(mode)), env_(std::move(env)) {
  const bool balances = mode_ == "S";
  setObjectName(balances ? "EXTRASTA_S" : "EXTRASTA_E");
  setWindowTitle(QString::fromUtf8(balances ? "Saldo Conti" : "Estratto Conto"));
  // Closing destroys the dialog, so it must be created with new; OpenEXTRASTA's QPointers rely on
  // this to become null.
  setAttribute(Qt::WA_DeleteOnClose);
  picker_ = [](QWidget* o) { return accounts::PickAccount(o).code; };
  auto* layout = new QVBoxLayout(this);
  const parts::PrintButtons buttons = parts::PrintBar(this, layout);
  QPushButton* aiuto = buttons.aiuto;
  preview_ = buttons.preview;
  stampa_ = buttons.stampa;
  annulla_ = buttons.annulla;

  auto* grid = new QGridLayout;
  account_ = new QLineEdit(this);
  account_->setObjectName("CSELCONTO");
  account_->setReadOnly(true);
  account_->setPlaceholderText(QString::fromUtf8("tutti i conti"));
  auto* sel = parts::Button(this, "SELCONTO", "...", "Scegli il conto");
  auto* selLabel = new QLabel(QString::fromUtf8("Selezione"), this);
  selLabel->setBuddy(sel);
  grid->addWidget(selLabel, 0, 0);
  grid->addWidget(account_, 0, 1);
  grid->addWidget(sel, 0, 2);
  from_ = parts::DateField(this, "CFROMDATA");
  to_ = parts::DateField(this, "CTODATA");
  auto* dal = new QLabel(QString::fromUtf8("dal"), this);
  dal->setBuddy(from_);
  auto* al = new QLabel(QString::fromUtf8("al"), this);
  al->setBuddy(to_);
  auto* dates = new QHBoxLayout;
  dates->addWidget(dal);
  dates->addWidget(from_);
  dates->addWidget(al);
  dates->addWidget(to_);
  dates->addStretch();
  grid->addLayout(dates, 1, 0, 1, 3);
  layout->addLayout(grid);

  layout->addWidget(parts::ExportBox(this, &exp_, &path_));

  // The leading "0" lets an empty working year parse as 0, where std::stoi would throw; "2024"
  // becomes "02024" and still gives 2024.
  const int year = std::stoi("0" + (env_ ? env_->report.workingYear : shell::Glob().workingYear));
  const rt::Date today = env_ ? env_->today : rt::Date::Today();
  SetDate(from_, rt::Date::FromYmd(year, 1, 1));
  // The period ends today only within the working year: with 2024 as working year and a today in
  // March 2025, it ends on 31/12/2024.
  SetDate(to_, today.Year() == year ? today : rt::Date::FromYmd(year, 12, 31));
  // STAMPA still reads the disabled field, so balances run from the 1 January set above.
  from_->setEnabled(!balances);
  path_->setText(Q(shell::Glob().settings.expDat));
  path_->setEnabled(false);

  connect(sel, &QPushButton::clicked, this, [this] { SELCONTO(); });
  connect(exp_, &QCheckBox::clicked, this, [this] { BUTTONCLICK(); });
  connect(stampa_, &QPushButton::clicked, this, [this] { STAMPA(false); });
  connect(preview_, &QPushButton::clicked, this, [this] { STAMPA(true); });
  connect(annulla_, &QPushButton::clicked, this, &QDialog::close);
  connect(aiuto, &QPushButton::clicked, this, [] { ui::ShowHelpTopic("Estratti"); });
  setTabOrder(sel, from_);
  setTabOrder(from_, to_);
  setTabOrder(to_, exp_);
  setTabOrder(exp_, path_);
  sel->setFocus();
}

void EXTRASTA::SELCONTO() {
  const std::string code = picker_ ? picker_(this) : std::string();
  // A blank code keeps the account chosen before. The field is read-only, so the user can change
  // it only through the picker.
  if (!rt::AllTrim(code).empty()) account_->setText(Q(code));
}

void EXTRASTA::BUTTONCLICK() {
  const bool exporting = exp_->isChecked();
  stampa_->setText(QString::fromUtf8(exporting ? "Salva" : "Stampa"));
  path_->setEnabled(exporting);
  preview_->setEnabled(!exporting);
}

void EXTRASTA::STAMPA(bool preview) {
  for (QPushButton* b : {stampa_, preview_, annulla_}) b->setEnabled(false);
  StatementChoice c;
  c.mode = mode_;
  c.account = account_->text().toStdString();
  c.from = DateOf(from_);
  c.to = DateOf(to_);
  c.exportData = exp_->isChecked();
  c.exportFolder = path_->text().toStdString();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Without an environment given at construction, a new one is built for each run, so a dialog
  // left open does not reuse that of an earlier run.
  const RunEnv env = env_ ? *env_ : RunEnv::FromRun();
  QApplication::restoreOverrideCursor();
  switch (RunStatements(c, preview, env)) {
    case StatementOutcome::kBadStart:
      from_->setFocus();
      break;
    case StatementOutcome::kBadEnd:
      to_->setFocus();
      break;
    case StatementOutcome::kBadFolder:
      path_->setFocus();
      break;
    default:
      break;
  }
  stampa_->setEnabled(true);
  annulla_->setEnabled(true);
  // Preview comes back through BUTTONCLICK rather than with the other two, because it must stay
  // disabled while the export box is ticked.
  BUTTONCLICK();
}

void OpenEXTRASTA(QWidget* owner, const std::string& mode) {
  static QPointer<EXTRASTA> statements, balances;
  // Any mode other than "S" shares the statements slot. While that dialog is open a further call
  // only brings it forward, and the new owner is ignored.
  QPointer<EXTRASTA>& open = mode == "S" ? balances : statements;
  if (open) {
    open->raise();
    open->activateWindow();
    return;
  }
  open = new EXTRASTA(owner, mode);
  open->show();
}

}  // namespace registers
