/*
 * Shows an attachment's file name and comment for editing and hands the outcome back as one result
 * value. NUOVO only refills the two fields, while Save and ELIMINA are the two places that write
 * result_, so leaving the dialog any other way gives the caller the result as it was initialised.
 * Every name, chosen or typed, goes through AttachmentName with the kind and the year folder,
 * which either splits it into path and file or refuses it.
 */
#include "records/window/docfile.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "base/msgbox.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace documents {

// The kind is the first character of the reference, or a blank when the reference is empty; only
// 'P' is treated specially here.
DOCFILE::DOCFILE(QWidget* owner, const DocFileRequest& request)
    : ui::DetailDialog("Documenti allegati", owner),
      kind_(request.reference.empty() ? ' ' : request.reference[0]),
      yearFolder_(request.yearFolder),
      document_(new QLineEdit(this)),
      comment_(new QLineEdit(this)) {
  AddBarButton("NUOVO", "NUOVO", "Nuovo Inserimento");
  AddBarButton("ELIMINA", "ELIMINA", "Elimina documento");
  connect(Button("NUOVO"), &QPushButton::clicked, this, &DOCFILE::NUOVO);
  connect(Button("ELIMINA"), &QPushButton::clicked, this, &DOCFILE::ELIMINA);
  auto* label = new QLabel("Documento", this);
  label->setObjectName("FTFILE");
  label->setBuddy(document_);
  document_->setObjectName("CDOC");
  document_->setText(QString::fromStdString(request.fileText));
  document_->setMinimumWidth(document_->fontMetrics().averageCharWidth() * 60);
  Form()->addWidget(label, 0, 0);
  Form()->addWidget(document_, 0, 1);
  auto* frame = new QGroupBox("Commento", this);
  auto* frameLayout = new QVBoxLayout(frame);
  comment_->setObjectName("CNOTE");
  comment_->setMaxLength(100);
  // Set after the length limit, so a longer comment coming in is cut to 100 characters as well.
  comment_->setText(QString::fromStdString(rt::RTrim(request.comment)));
  frameLayout->addWidget(comment_);
  Form()->addWidget(frame, 1, 0, 1, 2);
  document_->setFocus();
}

void DOCFILE::NUOVO() {
  const std::string folder = kind_ == 'P' ? AttachmentFolder(yearFolder_) : std::string();
  const std::optional<std::string> chosen = rt::Messages().ChooseOpenFile("Documenti allegati", folder, "*.*");
  // A cancelled choice leaves both the file and its comment as they were.
  if (!chosen) return;
  const std::optional<StoredName> name = AttachmentName(kind_, *chosen, yearFolder_);
  if (!name) {
    shell::WARNING("Gli allegati contabili devono risiedere nella cartella:\r" + AttachmentFolder(yearFolder_));
    return;
  }
  document_->setText(QString::fromStdString(name->path + name->file));
  // The comment shown described the file just replaced.
  comment_->clear();
}

void DOCFILE::ELIMINA() {
  // Makes no check that the file exists, so an attachment whose file has gone can still be
  // removed. A name AttachmentName refuses is returned as typed, trimmed, with an empty path.
  const std::optional<StoredName> name = AttachmentName(kind_, document_->text().toStdString(), yearFolder_);
  result_ = {true, true, name ? name->path : "", name ? name->file : rt::AllTrim(document_->text().toStdString()), ""};
  accept();
}

bool DOCFILE::Save() {
  const std::string text = rt::AllTrim(document_->text().toStdString());
  const std::optional<StoredName> name = AttachmentName(kind_, text, yearFolder_);
  if (!name) {
    // A blank field is refused without a message, the focus alone going back to it; the folder
    // warning is for kind P.
    if (!text.empty() && kind_ == 'P') {
      shell::WARNING("Gli allegati contabili devono risiedere nella cartella:\r" + AttachmentFolder(yearFolder_));
    }
    document_->setFocus();
    return false;
  }
  // With the error code the test does not throw: a missing file, a folder or an unreadable path
  // all count as no document.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(AttachmentPath(name->path + name->file, yearFolder_), ec)) {
    shell::WARNING("Il documento indicato non esiste.");
    document_->setFocus();
    return false;
  }
  if (!StorableName(*name)) {
    shell::WARNING(
        "Il nome del documento è troppo lungo o contiene caratteri non ammessi:\rrinominare il file (al massimo 64 "
        "caratteri) o spostarlo in una cartella dal percorso più breve.");
    document_->setFocus();
    return false;
  }
  result_ = {true, false, name->path, name->file, comment_->text().toStdString()};
  return true;
}

DocFileDialog DocFileOver(QWidget* owner) {
  return [owner](const DocFileRequest& request) {
    DOCFILE dialog(owner, request);
    // exec() blocks until the dialog closes. The lambda returns by value, so the result is copied
    // out before the local dialog is destroyed.
    dialog.exec();
    return dialog.Result();
  };
}

}  // namespace documents
