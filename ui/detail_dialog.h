// DetailDialog: the base of every detail dialog of a table record: a group
// box along the top with AIUTO at the left and SALVA and ABBANDONA at the
// right, the dialog's own controls below (Form()), no close box.
//
// Contract:
// - SALVA runs Save(); the dialog closes (accepted) only when Save() returns
//   true, so a refused save keeps what was typed. ABBANDONA and Esc close it
//   (rejected) writing nothing.
// - With function keys (the constructor's flag) F4 abandons and F5 saves;
//   the tooltips then name the key ("F5 - Salva"). The keys belong to
//   the dialog while it has the focus, so they never reach the window below.
// - Save() and Help() are the only things a dialog writes; the controls
//   and their rules are the subclass's.
#ifndef ZUBO_UI_DETAIL_DIALOG_H_
#define ZUBO_UI_DETAIL_DIALOG_H_

#include <QDialog>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QPushButton;

namespace ui {

class DetailDialog : public QDialog {
  Q_OBJECT

 public:
  DetailDialog(const QString& caption, QWidget* owner, bool functionKeys = false);

  QPushButton* Button(const char* name) const;

  void SALVA();
  void ABBANDONA();
  void AIUTO();

 protected:
  // Checks and writes; true closes the dialog.
  virtual bool Save() = 0;
  virtual void Help() {}

  // The grid the subclass lays its controls out in, below the button bar.
  QGridLayout* Form() const { return form_; }
  // A further button of the bar, left of SALVA.
  QPushButton* AddBarButton(const char* name, const char* image, const QString& tooltip);

 private:
  QPushButton* MakeButton(const char* name, const char* image, const QString& tooltip);

  QGridLayout* form_;
  QHBoxLayout* bar_;
};

}  // namespace ui

#endif  // ZUBO_UI_DETAIL_DIALOG_H_
