// MEMODLG: the due-date editor, a modal dialog on the agenda's TODO object
// standing on a due date (mode 'N' new memo, 'M' edit, 'K' settle, 'V' view).
// The values, the modes and Save are the MemoEditor's (logic/memo_editor.h);
// the dialog shows them, checks what was typed and forwards its buttons.
//
// Contract:
// - A date, a time or an amount of the wrong form is refused with a message
//   naming the field, the focus on it; nothing is written.
// - SALVA closes the dialog when the editor's Save says so; a refused edit
//   (record held elsewhere) keeps what was typed, one refused because the
//   due date changed elsewhere shows it as it now stands but for what the
//   clerk changed, kept as typed.
// - "Voci fattura" writes a new memo first, then opens the items editor
//   with the due date held; its total becomes the amount.
#ifndef ZUBO_DUEDATES_MEMODLG_H_
#define ZUBO_DUEDATES_MEMODLG_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "duedates/logic/memo_editor.h"
#include "ui/detail_dialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace duedates {

class TODO;

class MEMODLG : public ui::DetailDialog {
  Q_OBJECT

 public:
  MEMODLG(QWidget* owner, TODO& todo, char mode, const rt::Date& today, std::function<void()> onSettled = {});
  ~MEMODLG() override;

  bool LOK() const { return editor_.LOK(); }
  uint32_t RecNo() const { return editor_.RecNo(); }
  MemoEditor& Editor() { return editor_; }

  void PAGA();
  void RICORR();
  void VOCI();
  void LISTBOXSELECT();

 protected:
  bool Save() override;

 private:
  bool ReadControls();
  // The editor's values into the controls.
  void ShowValues();
  void ShowDirection();
  // What the instalment asks beside its amount, when payments of its
  // document paid part of it; read from disk.
  void ShowAsked();

  MemoEditor editor_;
  std::string folder_;
  std::function<void()> onSettled_;
  QDateEdit* data_;
  QLineEdit* ora_;
  QGroupBox* svolta_;
  QLineEdit* dataOk_;
  QLineEdit* azione_;
  QLabel* cliFor_;
  QComboBox* nome_;
  QLineEdit* nFatt_;
  QLineEdit* dataFatt_;
  QPushButton* paga_;
  QLineEdit* importo_;
  QLabel* asked_;
  QCheckBox* pnota_;
  QComboBox* cat_;
  QPushButton* ricorr_;
  QPlainTextEdit* note_;
};

// A date typed as "dd/mm/yy" (or "dd/mm/yyyy"); nullopt when it is neither
// blank nor a date.
std::optional<rt::Date> TypedDate(const std::string& text);
// "h:mm" / "hh:mm" as "hh:mm", "" for blank; nullopt when it is no time.
std::optional<std::string> TypedTime(const std::string& text);
// An amount with "," or "." as the decimal mark; nullopt when it is no number.
std::optional<double> TypedAmount(const std::string& text);

}  // namespace duedates

#endif  // ZUBO_DUEDATES_MEMODLG_H_
