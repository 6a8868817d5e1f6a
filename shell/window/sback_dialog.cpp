/*
 * Asks for a target folder and runs the backup from inside the dialog. The constructor builds the
 * form and ties Conferma to OnConfirm and Abbandona to reject. OnConfirm checks the folder, then
 * calls RunBackup on the GUI thread with a callback that shows each reported line. The started
 * flag of the result decides whether the dialog closes.
 */
#include "shell/window/sback_dialog.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/refusal.h"
#include "data/sback.h"
#include "shell/help.h"

namespace data {
namespace sback_dialog_internal {

constexpr std::string_view kHelpTopic = "Salvataggio dati";

}  // namespace sback_dialog_internal

using sback_dialog_internal::kHelpTopic;

SbackDialog::SbackDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      target_(new QLineEdit(this)),
      message_(new QLabel(this)),
      confirm_(new QPushButton("Conferma", this)),
      cancel_(new QPushButton("Abbandona", this)),
      disc_(new QRadioButton("Masterizzatore", this)) {
  setObjectName("SBACK");
  setWindowTitle("Salvataggio dati");
  setModal(true);
  auto* help = new QPushButton("Aiuto", this);
  help->setObjectName("AIUTO");
  // Help only where a page of it exists; otherwise said, not silently dead.
  const bool helpPage = shell::HelpPage(shell::Glob().installFolder, kHelpTopic).has_value();
  help->setEnabled(helpPage);
  help->setToolTip(helpPage ? QString("Aiuto") : QString::fromUtf8("non ancora disponibile"));
  connect(help, &QPushButton::clicked, this, [] { shell::ShowHelp(kHelpTopic); });
  confirm_->setObjectName("CONFERMA");
  confirm_->setToolTip("Conferma l' operazione");
  cancel_->setObjectName("ANNULLA");
  cancel_->setToolTip("Abbandona");
  auto* folder = new QRadioButton("Cartella di destinazione", this);
  folder->setObjectName("RBDISK");
  // The two radio buttons share a parent and so exclude each other; with the disc one disabled
  // below, this one stays the choice.
  folder->setChecked(true);
  disc_->setObjectName("RBMAST");
  disc_->setEnabled(false);
  target_->setObjectName("SLDISK");
  message_->setObjectName("FTMSG");
  message_->setWordWrap(true);
  QFont bold = message_->font();
  bold.setBold(true);
  message_->setFont(bold);

  auto* grid = new QGridLayout(this);
  auto* strip = new QHBoxLayout;
  strip->addWidget(help);
  strip->addStretch();
  strip->addWidget(confirm_);
  strip->addWidget(cancel_);
  grid->addLayout(strip, 0, 0, 1, 2);
  grid->addWidget(folder, 1, 0);
  grid->addWidget(target_, 1, 1);
  grid->addWidget(disc_, 2, 0);
  grid->addWidget(message_, 3, 0, 1, 2);
  setMinimumWidth(420);
  setTabOrder(target_, confirm_);
  setTabOrder(confirm_, cancel_);

  connect(confirm_, &QPushButton::clicked, this, &SbackDialog::OnConfirm);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void SbackDialog::OnConfirm() {
  // The folder is the one thing the backup cannot do without: say so.
  if (const auto refusal = RequireText("SLDISK", "Cartella di destinazione", target_->text().toStdString())) {
    shell::ERROR(refusal->message);
    target_->setFocus();
    return;
  }
  // The progress callback lets events through while the backup runs, so a second click on Conferma
  // would otherwise start another backup inside this one.
  confirm_->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const BackupResult result = RunBackup(target_->text().trimmed().toStdString(), [this](std::string_view line) {
    // A string_view need not end in a NUL, so its length goes along with the pointer.
    message_->setText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    QCoreApplication::processEvents();
  });
  QApplication::restoreOverrideCursor();
  confirm_->setEnabled(true);
  // A backup that did not start leaves the dialog open, with the folder still in the field to be
  // corrected.
  if (result.started) accept();
}

}  // namespace data
