// CONTAFORM: the contact form, one row of a subject's contacts and
// destinations, modal over the detail form and working on its contacts
// list's table. A stored row keeps its name; it is locked while the form
// is open (when another workstation holds it the user is told and the save
// tries again). LMODAT tells the caller whether the subject's phone and
// e-mail need refreshing.
#ifndef ZUBO_REGISTRY_WINDOW_CONTAFORM_H_
#define ZUBO_REGISTRY_WINDOW_CONTAFORM_H_

#include <string>

#include "registry/anacon.h"
#include "registry/contacts.h"
#include "ui/detail_dialog.h"

class QComboBox;
class QLineEdit;

namespace registry {

class CONTAFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  // `nome`: the subject as stored; `nation`: the VAT country of the detail
  // form; mode 0 a new row, 2 the table's current row.
  CONTAFORM(QWidget* owner, ANACON& table, std::string nome, const std::string& nation, int mode);

  bool LMODAT() const { return lmodat_; }
  QLineEdit* Edit(const char* name) const;
  QComboBox* Kind() const { return ctipo_; }
  // Back to an empty new row.
  void NUOVO();

 protected:
  bool Save() override;
  void done(int result) override;

 private:
  ContactValues Values() const;
  void ShowValues(const ContactValues& v);

  ANACON& table_;
  std::string nome_;
  int mode_;
  ContactValues loaded_;
  bool lmodat_ = false;
  QComboBox* ctipo_ = nullptr;
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_WINDOW_CONTAFORM_H_
