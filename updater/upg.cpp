/*
 * Shows the progress of the update procedure and keeps the window open until it has ended. The
 * first show event queues UPSTART, which runs the whole procedure on the GUI thread; the procedure
 * calls back through Show, Received and Breathe, the last letting events run between its steps.
 * The flag started_ keeps it to one run, and finished_ lets the window be dismissed.
 */
#include "updater/upg.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/rt/text.h"
#include "updater/mc_textbox.h"

namespace updater {

UPG::UPG(const Handover& h, std::string installFolder, QWidget* parent)
    : QDialog(parent), handover_(h), installFolder_(std::move(installFolder)) {
  setWindowTitle(QString::fromStdString("AGGIORNAMENTO PROGRAMMA " + rt::Upper(h.tag)));
  // No system menu: the window ends only through its button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  ft1_ = new QLabel(this);
  ft1_->setObjectName("FT1");
  ft1_->setAlignment(Qt::AlignCenter);
  ft1_->setWordWrap(true);
  ft1_->setMinimumSize(420, 140);
  QFont font = ft1_->font();
  font.setPointSize(14);
  font.setBold(true);
  font.setItalic(true);
  ft1_->setFont(font);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("FTPPROGRESS");
  progress_->setTextVisible(false);
  // An equal minimum and maximum of 0 make Qt draw a busy bar, until Received learns a size.
  progress_->setRange(0, 0);
  progress_->hide();
  bytes_ = new QLabel(this);
  bytes_->setObjectName("FTPPROGRESSBYTES");
  bytes_->setAlignment(Qt::AlignCenter);
  bytes_->hide();
  upstart_ = new QPushButton("SI", this);
  upstart_->setObjectName("UPSTART");
  abbandona_ = new QPushButton("NO", this);
  abbandona_->setObjectName("ABBANDONA");
  upstart_->hide();
  abbandona_->hide();
  connect(abbandona_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(upstart_);
  buttons->addWidget(abbandona_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ft1_);
  layout->addWidget(progress_);
  layout->addWidget(bytes_);
  layout->addLayout(buttons);
  Show("Aggiornamento automatico in corso ....\r\rATTENDERE");
}

void UPG::Show(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace('\r', '\n');
  ft1_->setText(shown);
}

void UPG::Breathe() { MC_APPEXECWHILEEVENT(); }

void UPG::Received(std::int64_t bytes, std::int64_t size) {
  // Rounds up: 1 byte counts as 1 KB, 1024 as 1 and 1025 as 2, so a small file is not shown as 0
  // KB.
  const auto kb = [](std::int64_t n) { return static_cast<int>((n + 1023) / 1024); };
  if (size > 0) {
    progress_->setRange(0, std::max(1, kb(size)));
    // Capped at the maximum, since QProgressBar ignores a value outside its range.
    progress_->setValue(std::min(kb(bytes), kb(size)));
    bytes_->setText(QString("%1 KB di %2 KB").arg(kb(bytes)).arg(kb(size)));
  } else {
    // Size not told by the server: the bar stays busy and the count grows.
    progress_->setRange(0, 0);
    bytes_->setText(QString("%1 KB").arg(kb(bytes)));
  }
  bytes_->show();
}

void UPG::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can get more than one show event; only the first starts the procedure.
  if (started_) return;
  started_ = true;
  // The procedure starts once the dialog's own event loop runs.
  QTimer::singleShot(0, this, &UPG::UPSTART);
}

void UPG::reject() {
  // Esc or the window's close do nothing while the procedure runs.
  if (finished_) QDialog::reject();
}

void UPG::UPSTART() {
  progress_->show();
  UpdateProcedure procedure(handover_, installFolder_, *this);
  // Returns only when the procedure is over; until then finished_ is false and reject ignores Esc.
  outcome_ = procedure.Run();
  progress_->hide();
  bytes_->hide();
  finished_ = true;
  // The button built as "NO" and connected to accept now appears as "OK", and Enter presses it.
  abbandona_->setText("OK");
  abbandona_->show();
  abbandona_->setDefault(true);
  abbandona_->setFocus();
}

}  // namespace updater
