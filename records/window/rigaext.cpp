/*
 * Puts a window around RigaExtEdit, which finds the row's record, knows whether it can be saved
 * and writes it. The constructor fills the heading and the text from edit_ and sets SALVA by
 * CanSave(); Save hands the typed text back to it. If another holds the record, the first showing
 * of the dialog queues one warning.
 */
#include "records/window/rigaext.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "base/msgbox.h"
#include "platform/gui/qt_message_sink.h"

namespace documents {

RIGAEXT::RIGAEXT(QWidget* owner, db::DbServer* table, const RigaExtRow& row)
    : ui::DetailDialog(QString::fromUtf8("Descrizione estesa"), owner),
      edit_(table, row.key, row.code, row.description),
      criga_(new QLineEdit(this)),
      cextend_(new QPlainTextEdit(this)) {
  setObjectName("RIGAEXT");
  criga_->setObjectName("CRIGA");
  criga_->setReadOnly(true);
  criga_->setFocusPolicy(Qt::NoFocus);
  criga_->setText(QString::fromStdString(edit_.Heading()));
  // Keeps the start of a long heading in view.
  criga_->setCursorPosition(0);
  cextend_->setObjectName("CEXTEND");
  // Tab moves on to the buttons instead of entering a tab in the text.
  cextend_->setTabChangesFocus(true);
  cextend_->setPlainText(QString::fromStdString(edit_.Text()));
  cextend_->setMinimumWidth(480);
  Form()->addWidget(criga_, 0, 0);
  Form()->addWidget(cextend_, 1, 0);
  // The dialog offers only its two buttons.
  Button("AIUTO")->hide();
  Button("SALVA")->setEnabled(edit_.CanSave());
  if (!edit_.CanSave()) Button("SALVA")->setToolTip(QString::fromUtf8("Riga in uso da un altro operatore"));
  cextend_->setFocus(Qt::OtherFocusReason);
}

QString RIGAEXT::CEXTEND() const { return cextend_->toPlainText(); }
QString RIGAEXT::CRIGA() const { return criga_->text(); }

bool RIGAEXT::Save() {
  if (edit_.Save(cextend_->toPlainText().toStdString())) return true;
  shell::ERROR("Non è stato possibile salvare la descrizione estesa.");
  return false;
}

void RIGAEXT::showEvent(QShowEvent* event) {
  ui::DetailDialog::showEvent(event);
  // A dialog can be shown more than once; told_ keeps the warning to the first time.
  if (told_ || !edit_.LockedElsewhere()) return;
  told_ = true;
  // Said once the dialog stands, so the box belongs to it.
  QTimer::singleShot(0, this, [this] {
    const gui::BoxOwner owner(this);
    shell::WARNING(edit_.LockedMessage());
  });
}

}  // namespace documents
