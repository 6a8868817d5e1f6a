// CONTCAU: the accounting reasons editor ("Tabella Causali Contabili"): the
// reason chosen in a list, its type, and the grid of its template lines,
// which are added (through the account picker), removed, moved and switched
// between debit and credit; NEWCAU, the dialog of a new reason (name and
// type). Every action writes at once (reasons_logic.h).
#ifndef ZUBO_ACCOUNTS_WINDOW_CONTCAU_H_
#define ZUBO_ACCOUNTS_WINDOW_CONTCAU_H_

#include <functional>
#include <memory>
#include <string>

#include "accounts/caucon.h"
#include "accounts/caucon_s.h"
#include "accounts/window/pdcv.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QComboBox;
class QLineEdit;
class QMdiArea;
class QPushButton;

namespace accounts {

class NEWCAU : public ui::DetailDialog {
  Q_OBJECT

 public:
  explicit NEWCAU(QWidget* owner);

  QLineEdit* Causale() const { return causale_; }
  QComboBox* Tipo() const { return tipo_; }
  // What the dialog handed back: both empty unless it ended with Salva.
  const std::string& Code() const { return code_; }
  const std::string& Caption() const { return caption_; }

 protected:
  bool Save() override;

 private:
  QLineEdit* causale_;
  QComboBox* tipo_;
  std::string code_;
  std::string caption_;
};

class CONTCAU : public ui::ListWindow {
  Q_OBJECT

 public:
  // The account picker of a hand-added line; PickAccount unless replaced.
  using Picker = std::function<AccountChoice(QWidget* owner)>;

  explicit CONTCAU(QWidget* parent = nullptr, Picker picker = {});

  CAUCON_S& Reasons() const { return *reasons_; }
  CAUCON& Lines() const { return *lines_; }
  QComboBox* ReasonList() const { return cbcausale_; }
  QLineEdit* TypeField() const { return ctipo_; }
  QPushButton* SideButton() const { return toggleda_; }

  // The settings check of the opening.
  void POSTINIT();

  void NUOVO() override;
  void ELIMINA() override;
  void ADDRIGA();
  void DELRIGA();
  void CONTOSU();
  void CONTOGIU();
  void TOGGLEDA();
  void CAPTIONDA();
  void LISTBOXSELECT(const QString& reason);

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool Allowed(const std::string& name) const override;
  void OnNotify(const db::Notification& n) override;

 private:
  void FillReasons();
  void ShowReason();
  void UpdateLineButtons();

  std::unique_ptr<CAUCON_S> reasons_;
  CAUCON* lines_;
  Picker picker_;
  QComboBox* cbcausale_;
  QLineEdit* ctipo_;
  QPushButton* contosu_;
  QPushButton* contogiu_;
  QPushButton* toggleda_;
};

// The menu command _CONTCAU: the editor in the main window's area, then its
// settings check.
void OpenContcauWindow(QMdiArea* area);

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_WINDOW_CONTCAU_H_
