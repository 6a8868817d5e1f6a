/*
 * Mirrors a running job in a modeless window: the constructor gives the PROGWIN a callback that
 * copies its caption, message, range and position into the widgets, and the destructor takes that
 * callback back.
 */
#include "shell/window/progress_dialog.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace data {

ProgressDialog::ProgressDialog(PROGWIN& progress, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      progress_(progress),
      message_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
  setObjectName("PROGWIN");
  setModal(false);
  message_->setObjectName("MESSAGE");
  bar_->setObjectName("PROGBAR");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(bar_);
  setMinimumWidth(380);
  progress_.SetView([this](const PROGWIN& p) { Show(p); });
  Show(progress_);
  show();
}

// The job outlives the dialog and its callback captured this, so an empty view has to replace it
// before the object goes.
ProgressDialog::~ProgressDialog() { progress_.SetView({}); }

void ProgressDialog::Show(const PROGWIN& p) {
  setWindowTitle(QString::fromStdString(p.Caption()));
  message_->setText(QString::fromStdString(p.Message()));
  bar_->setRange(p.Minimum(), p.Maximum());
  // QProgressBar ignores a value outside its range, hence the clamp; reset() below then empties
  // the bar, leaving value() at minimum - 1.
  bar_->setValue(std::max(p.Minimum(), p.Position()));
  if (p.Position() < p.Minimum()) bar_->reset();
  QCoreApplication::processEvents();
}

void ProgressDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

void ProgressDialog::keyPressEvent(QKeyEvent* event) {
  // Escape would reject the dialog: the job alone ends it.
  if (event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace data
