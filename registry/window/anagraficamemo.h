// ANAGRAFICAMEMO: the notes dialog of a subject ("Annotazioni "), modal over
// the detail form on the form's registry table standing on the subject.
// SALVA (F5) stores the text without blanks around it in BNOTES under the
// record's lock (kept when the form holds it); ABBANDONA (F4) stores
// nothing. Opened `readOnly` (from a form that could not take the subject's
// lock) it shows the notes and its save, refused with a warning, writes
// nothing, even once the other workstation has let the subject go.
#ifndef ZUBO_REGISTRY_WINDOW_ANAGRAFICAMEMO_H_
#define ZUBO_REGISTRY_WINDOW_ANAGRAFICAMEMO_H_

#include "registry/anagrafi.h"
#include "ui/detail_dialog.h"

class QPlainTextEdit;

namespace registry {

class ANAGRAFICAMEMO : public ui::DetailDialog {
  Q_OBJECT

 public:
  ANAGRAFICAMEMO(QWidget* owner, ANAGRAFI& table, bool readOnly = false);

  QPlainTextEdit* Notes() const { return notes_; }

 protected:
  bool Save() override;

 private:
  ANAGRAFI& table_;
  QPlainTextEdit* notes_;
  bool readOnly_;
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_WINDOW_ANAGRAFICAMEMO_H_
