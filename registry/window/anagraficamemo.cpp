#include "registry/window/anagraficamemo.h"

#include <QApplication>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/msgbox.h"
#include "platform/rt/text.h"
#include "registry/registry_write.h"

namespace registry {

ANAGRAFICAMEMO::ANAGRAFICAMEMO(QWidget* owner, ANAGRAFI& table, bool readOnly)
    : ui::DetailDialog("Annotazioni ", owner), table_(table), notes_(new QPlainTextEdit(this)), readOnly_(readOnly) {
  setObjectName("ANAGRAFICAMEMO");
  // The layout has only the save and abandon buttons.
  Button("AIUTO")->hide();
  notes_->setObjectName("CBNOTES");
  notes_->setTabChangesFocus(true);
  // Memos keep the CR LF line ends of the files the program has always
  // written.
  notes_->setPlainText(QString::fromStdString(table_.BNOTES()).replace("\r\n", "\n"));
  notes_->setReadOnly(readOnly_);
  Form()->addWidget(notes_, 0, 0);
  notes_->setFocus();
}

bool ANAGRAFICAMEMO::Save() {
  if (readOnly_) {
    shell::WARNING("Il soggetto è utilizzato da un altro operatore !\rNon sarà possibile effettuare modifiche.");
    return false;
  }
  // What was typed last reaches the edit first.
  QApplication::processEvents();
  const std::string text = rt::AllTrim(notes_->toPlainText().replace("\n", "\r\n").toStdString());
  return WriteRegistry(table_, [this, &text] { return table_.BNOTES(text); });
}

}  // namespace registry
