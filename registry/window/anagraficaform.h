// ANAGRAFICAFORM: the detail form of one subject, over the registry
// window's own table object standing on it: name, VAT country and number,
// fiscal code, company name, address, note for documents, kind boxes, and
// the list of the subject's contacts and destinations with their buttons
// (F2 new, F3 open, F6 delete, up and down), the notes, economic
// conditions and activity buttons, F5 save and F4 abandon.
//
// Contract:
// - A new subject opens with only its name usable; leaving the name (or
//   F5) checks it against the whole stored names, and an accepted name
//   opens the other fields. The first save stores the subject and keeps the
//   form open with the name disabled (the name is the key of its contacts);
//   the next save stores and closes it.
// - A stored subject opens with its record locked; when another
//   workstation holds it the user is told and the form stays usable, the
//   save trying the lock again. The lock is released when the form closes.
// - Leaving the VAT number or the fiscal code checks them (duplicate VAT
//   number, CHECKIVA, CHECKCF) and asks whether to keep a doubtful value.
// - Notes and economic conditions store a new subject first and open only
//   when that save succeeded.
#ifndef ZUBO_REGISTRY_WINDOW_ANAGRAFICAFORM_H_
#define ZUBO_REGISTRY_WINDOW_ANAGRAFICAFORM_H_

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "registry/anacon.h"
#include "registry/anagrafi.h"
#include "registry/anagrafica_logic.h"
#include "registry/subject_save.h"
#include "ui/detail_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace gui {
class DataBrowser;
}

namespace registry {

class ANAGRAFICAFORM : public ui::DetailDialog {
  Q_OBJECT

 public:
  // mode 0: a new subject; 2: the table's current subject.
  ANAGRAFICAFORM(QWidget* owner, ANAGRAFI& table, Kind kind, int mode);
  ~ANAGRAFICAFORM() override;

  enum class Close { kOpen, kSaved, kAbandoned };
  Close Closed() const { return closed_; }
  // 0 new, 1 being stored on the way to a dialog, 2 stored.
  int SaveState() const { return saveState_; }
  // Something was stored, by a save or on the way to a dialog.
  bool StoredAny() const { return storedAny_; }
  std::string StoredName() const { return storedName_; }

  ANACON& Contacts() const { return *contacts_; }
  gui::DataBrowser* ContactList() const { return contactList_; }
  QLineEdit* Edit(const char* name) const;
  QCheckBox* Box(const char* name) const;

  // The form's operations (buttons and keys).
  void NUOVO() { EDITFORM(0); }
  void MODIFICA() { EDITFORM(2); }
  void ELIMINA();
  void EDITFORM(int mode);
  void MEMO();
  void INFO();
  void MOVI();
  void CONTOSU() { Move(-1); }
  void CONTOGIU() { Move(1); }
  void SETCAPT();

 protected:
  bool Save() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* AddEdit(const char* name, int maxLength, bool upper);
  void DISABLEALLCONTROLS();
  void ENABLEALLCONTROLS();
  void SET_BUTTON();
  void SetKindBoxes();
  void BUTTONCLICK(QCheckBox* box);
  void EDITFOCUSCHANGE(QLineEdit* left);
  bool AcceptName();
  // The field the focus goes to once the name is accepted.
  const char* FirstFieldAfterName() const;
  void Ask(int kind, const std::string& question);
  SubjectFields Fields() const;
  void ShowFields(const SubjectFields& f);
  // The save of SALVA; true when the subject was stored.
  bool Store();
  // Stores a new subject on the way to a dialog; true when it is stored.
  bool StoreFirst();
  void Move(int step);
  void SetContactButtons();
  void Run(const char* button, void (ANAGRAFICAFORM::*operation)());

  ANAGRAFI& table_;
  Kind kind_;
  int saveState_;
  KindFlags flags_;
  // The stored subject as the form loaded it or last saved it: a save
  // writes only what was changed since.
  SubjectBase base_;
  bool armed_ = false;
  bool nameAccepted_ = false;
  // Opened while another workstation held the subject: nothing it shows is
  // saved.
  bool lockedOut_ = false;
  std::string vatCountry_;
  std::string lastVat_;
  std::string loadedCf_;
  Close closed_ = Close::kOpen;
  bool storedAny_ = false;
  std::string storedName_;
  std::unique_ptr<ANACON> contacts_;
  gui::DataBrowser* contactList_;
  QLabel* scPiva_;
  QLabel* scCf_;
  QCheckBox* cbt1_;
  QCheckBox* cbt2_;
  QCheckBox* cbt3_;
  QCheckBox* cbt5_;
  bool agentBox_ = true;  // CBT5 stays on the form
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_WINDOW_ANAGRAFICAFORM_H_
