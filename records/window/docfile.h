// DOCFILE: the attachment dialog: the file ("Documento") and its comment;
// NUOVO chooses a file, ELIMINA removes the attachment (the file on disk is
// untouched), SALVA keeps what is shown. A kind "P" file must lie in the
// year's attachment folder: one chosen or typed outside it is refused.
#ifndef ZUBO_RECORDS_WINDOW_DOCFILE_H_
#define ZUBO_RECORDS_WINDOW_DOCFILE_H_

#include "records/allegati.h"
#include "ui/detail_dialog.h"

class QLineEdit;

namespace documents {

class DOCFILE : public ui::DetailDialog {
  Q_OBJECT

 public:
  DOCFILE(QWidget* owner, const DocFileRequest& request);

  const DocFileResult& Result() const { return result_; }
  QLineEdit* Document() const { return document_; }
  QLineEdit* Comment() const { return comment_; }

  void NUOVO();
  void ELIMINA();

 protected:
  bool Save() override;

 private:
  char kind_;
  std::string yearFolder_;  // "" the working year's
  QLineEdit* document_;
  QLineEdit* comment_;
  DocFileResult result_;
};

// The dialog GESALLE opens, modal over `owner`.
DocFileDialog DocFileOver(QWidget* owner);

}  // namespace documents

#endif  // ZUBO_RECORDS_WINDOW_DOCFILE_H_
