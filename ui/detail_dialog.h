// DetailDialog: the base of every detail dialog of a table record: a group
// box along the top with AIUTO at the left and SALVA and ABBANDONA at the
// right, the dialog's own controls below (Form()), no close box.
//
// Contract (every dialog inherits it):
// - SALVA runs Save(); the dialog closes (accepted) only when Save() returns
//   true, so a refused save keeps what was typed. The field or list cell
//   still being typed in takes its value first, as leaving it would, so a
//   save by key (F5, Enter) never loses a typed value. Enter in a field is
//   SALVA (on a focused button, that button).
// - ABBANDONA, Esc and closing the dialog all run ABBANDONA: QueryAbandon()
//   may ask first; then the dialog closes (rejected) writing nothing.
// - While Busy() (one of its own operations under way, a box of it up),
//   SALVA and ABBANDONA do nothing: the dialog neither saves nor closes
//   under the operation, whatever key or close reaches it.
// - Ctrl+Tab / Ctrl+PageDown and Ctrl+Shift+Tab / Ctrl+PageUp turn the
//   pages of the dialog's tabs wherever the focus is (ui/tab_keys.h).
// - F1 AIUTO, F4 ABBANDONA and F5 SALVA belong to the dialog while it has the
//   focus (so they never reach the window below); the tooltips name them
//   ("F5 - Salva"). A further button of the bar (AddBarButton) has its key
//   too, the standard key of its name when free, else the first free from
//   F7 up, named in its tooltip; the key clicks it while it is enabled. AIUTO shows the help topic (SetHelpTopic); without a help
//   page it is disabled with "non ancora disponibile".
// - Refusing a value: Save() ends with `return Refuse(field, message);` (or
//   Refuse(refusal) with a data::Refusal from the logic): an error box over
//   the dialog with the message, which names the field by its caption, the
//   focus on the control of that object name with its text selected, nothing
//   stored, the dialog stays open.
// - On first show: the focus on the first field unless the subclass put it
//   elsewhere (never on a bar button), single-line fields as wide as their
//   characters, the dialog as wide as its caption (ui/form_look.h); a key a
//   field refuses is said beside it (ui/refused_keys.h); the arrows choose
//   in a group of radio buttons (ui/radio_keys.h).
// - Boxes shown by Save() and by the operations belong to this dialog.
#ifndef ZUBO_UI_DETAIL_DIALOG_H_
#define ZUBO_UI_DETAIL_DIALOG_H_

#include <QDialog>
#include <QString>
#include <map>
#include <string>
#include <string_view>

#include "data/refusal.h"

class QGridLayout;
class QHBoxLayout;
class QPushButton;

namespace ui {

class DetailDialog : public QDialog {
  Q_OBJECT

 public:
  DetailDialog(const QString& caption, QWidget* owner);

  QPushButton* Button(const char* name) const;

  void SALVA();
  void ABBANDONA();
  void AIUTO();

  void reject() override { ABBANDONA(); }
  // Closes the dialog and gives the keyboard back to the window that opened
  // it: a window manager may leave none active when a message box closed
  // just before the dialog did.
  void done(int result) override;

 protected:
  // Checks and writes; true closes the dialog.
  virtual bool Save() = 0;
  // Asked before abandoning; false keeps the dialog open.
  virtual bool QueryAbandon() { return true; }
  // An operation of the dialog is under way (it shows a box, its own event
  // loop turning): no key, its box's or one sent to the dialog itself, may
  // save or close the dialog it works on.
  virtual bool Busy() const { return false; }
  // F5 pressed while the save button is off: a dialog whose save is off
  // for good (a read-only record) says why here; by default nothing.
  virtual void SaveUnavailable() {}
  void SetHelpTopic(std::string topic);
  // True while an abandoned dialog closes.
  bool Closing() const { return closing_; }

  // Refuses the save because of one field (see the contract). Returns false.
  bool Refuse(const std::string& field, std::string_view message);
  bool Refuse(const data::Refusal& refusal) { return Refuse(refusal.field, refusal.message); }
  bool Refuse(QWidget* field, std::string_view message);

  // The grid the subclass lays its controls out in, below the button bar.
  QGridLayout* Form() const { return form_; }
  // A further button of the bar, left of SALVA, with its key (see above).
  QPushButton* AddBarButton(const char* name, const char* image, const QString& tooltip);
  // Gives a bar button a new tooltip that still names its key.
  void SetBarTooltip(const char* name, const QString& tooltip);

  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void FocusFirstField();
  // Makes the focused field or list cell take its typed value; the field
  // that had the focus (nullptr for a cell or none).
  QWidget* TakeTypedValue();
  QPushButton* MakeButton(const char* name, const char* image, const QString& tooltip);

  QGridLayout* form_;
  QHBoxLayout* bar_;
  std::map<int, QPushButton*> byKey_;
  std::string helpTopic_;
  bool closing_ = false;
  bool shown_ = false;
  bool activated_ = false;
};

}  // namespace ui

#endif  // ZUBO_UI_DETAIL_DIALOG_H_
