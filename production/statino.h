// STATINO: the window of one work sheet of a job order (its number, date
// and person responsible, the list of its rows and their totals);
// STATVOCI: the editor of one row; STRAORDINARIO: the question of how an
// operator's overtime of a day is costed.
//
// The window works on table objects of its own (the header it shows, its
// rows), so nothing another window does moves it off its sheet; it holds the
// sheet's lock while it shows a stored sheet, and writes the totals only
// under that lock. The editor writes the row it opened, by record number.
#ifndef ZUBO_PRODUCTION_STATINO_H_
#define ZUBO_PRODUCTION_STATINO_H_

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "items/core/picker.h"
#include "plant/statin.h"
#include "plant/stdett.h"
#include "production/core/worksheet.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QRadioButton;

namespace ui {
class VANTISSLE;
}

namespace production {

class STATINO : public ui::ListWindow {
  Q_OBJECT

 public:
  // `numdoc` empty: a new sheet of the job order (mode 0); otherwise the
  // stored sheet of that number (mode 3).
  STATINO(std::string comprot, std::string_view numdoc, QWidget* parent = nullptr);
  ~STATINO() override;

  QLineEdit* CNUMDOC() const { return number_; }
  QLineEdit* CDATA() const { return date_; }
  QLineEdit* CRESP() const { return respon_; }
  QLineEdit* COGGETTO() const { return object_; }
  QLineEdit* CLAV() const { return step_; }
  QLineEdit* TOTORE() const { return totalTime_; }
  QLineEdit* TOTCOSTO() const { return totalCost_; }
  int Mode() const { return mode_; }
  bool HoldsLock() const { return locked_; }
  const std::string& Numdoc() const { return numdoc_; }
  plant::STDETT& Rows() const { return *rows_; }

  void AGGIUNGI();
  void DETTAGLIO();
  void RIMUOVI();
  void SALVA();
  void ABBANDONA() override;
  void RICALCOLA(bool write);
  void EDITFORM(const std::string& rowMode);
  void AGGIORNA();

 protected:
  bool RunOwnOperation(const std::string& name) override;
  bool Allowed(const std::string& name) const override;
  void OnNotify(const db::Notification& n) override;

 private:
  bool StoreNewSheet();
  void Scope();

  std::string comprot_;
  std::string numdoc_;
  int mode_ = 0;
  bool locked_ = false;
  bool savedHere_ = false;  // a new sheet stored by this window
  uint32_t headerRecno_ = 0;
  plant::STATIN header_;
  plant::STDETT* rows_;
  QLineEdit* number_;
  QLineEdit* date_;
  QLineEdit* respon_;
  QLineEdit* object_;
  QLineEdit* step_;
  QLineEdit* totalTime_;
  QLineEdit* totalCost_;
};

class STATVOCI : public ui::DetailDialog, public items::ItemReceiver {
  Q_OBJECT

 public:
  // `recno` 0: a new row ("S"); otherwise the stored row to edit ("M").
  STATVOCI(QWidget* owner, const std::string& comprot, const std::string& numdoc, const rt::Date& date,
           const std::string& respon, uint32_t recno);

  QComboBox* CBOGGETTO() const { return object_; }
  QComboBox* CBLAVORAZIONE() const { return step_; }
  QRadioButton* RBLAV() const { return isStep_; }
  QRadioButton* RBSPESE() const { return isExpense_; }
  QLineEdit* CSPESE() const { return expense_; }
  QComboBox* CB_OPERATORE() const { return oper_; }
  QComboBox* CB_MACCHINA() const { return machine_; }
  QComboBox* CB_UTENSILE() const { return tool_; }
  QComboBox* CB_ADD() const { return charge_; }
  QLineEdit* CORE() const { return hours_; }
  QLineEdit* CMINUTI() const { return minutes_; }
  ui::VANTISSLE* CQTA() const { return qty_; }
  QCheckBox* CB_AUTO() const { return auto_; }
  ui::VANTISSLE* COREST() const { return orest_; }
  // What the standard hours are counted per: "per pezzo" while a quantity
  // replaces the time worked, "per ora di lavoro" otherwise.
  QString StandardUnit() const;
  ui::VANTISSLE* CCOSTO() const { return cost_; }
  ui::VANTISSLE* CTOTOREST() const { return totalHours_; }
  ui::VANTISSLE* CTOT() const { return total_; }
  uint32_t SavedRecno() const { return savedRecno_; }
  // A row of a sheet another workstation holds: shown, never saved.
  void SetReadOnly();

  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;
  void ADDLAV();
  void ALLVOCI();
  void CALCTLAV(bool automatic);

 protected:
  bool Save() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Load(uint32_t recno);
  void StepChosen();
  void ObjectChosen();
  void KindChosen(bool step);
  void AutoClicked();
  void ResourceChosen();
  void ChargeChosen();
  void HoursLeft();
  void MinutesLeft();
  void MinutesTyping(QEvent* event);
  void StandardHoursLeft();
  void CostLeft();
  void FINDLAV();
  RowEntry Entry() const;
  void SetChoice(QComboBox* box, const std::string& value);

  RowEntry e_;
  bool editing_ = false;
  bool converting_ = false;
  bool allObjects_ = false;
  // The minutes box entered afresh and nothing typed in it yet; entered by
  // a click whose press is still to come.
  bool minutesEntered_ = false;
  bool minutesClicked_ = false;
  uint32_t savedRecno_ = 0;
  QComboBox* object_;
  QComboBox* step_;
  QRadioButton* isStep_;
  QRadioButton* isExpense_;
  QLineEdit* expense_;
  QComboBox* oper_;
  QComboBox* machine_;
  QComboBox* tool_;
  QComboBox* charge_;
  QLineEdit* hours_;
  QLineEdit* minutes_;
  ui::VANTISSLE* qty_;
  QCheckBox* auto_;
  ui::VANTISSLE* orest_;
  QLabel* orestUnit_;
  ui::VANTISSLE* cost_;
  ui::VANTISSLE* totalHours_;
  ui::VANTISSLE* total_;
};

// The overtime question, modal; closing it otherwise than by "Conferma"
// means "Nessuno straordinario".
class STRAORDINARIO : public QDialog {
  Q_OBJECT

 public:
  STRAORDINARIO(QWidget* owner, const rt::Date& date, std::string_view oper, double dayHours);
  OvertimeChoice Choice() const { return choice_; }
  QRadioButton* RBEQUO() const { return spread_; }
  QRadioButton* RBTUTTO() const { return whole_; }
  QRadioButton* RBNO() const { return none_; }

 private:
  void PBOK();
  OvertimeChoice choice_;
  QRadioButton* spread_;
  QRadioButton* whole_;
  QRadioButton* none_;
};

// How a row's save asks the overtime question; tests replace it.
using OvertimeQuestion = std::function<OvertimeChoice(QWidget* owner, const rt::Date&, std::string_view, double)>;
OvertimeQuestion& OvertimeQuestionHook();

// Opens the work sheet `numdoc` of the job order `comprot`, or a new one
// when `numdoc` is empty: in the MDI area when given, else modally over
// `owner`.
STATINO* OpenWorkSheet(QMdiArea* area, const std::string& comprot, const std::string& numdoc = "",
                       QWidget* owner = nullptr);

}  // namespace production

#endif  // ZUBO_PRODUCTION_STATINO_H_
