// CALCLISTINI: the price-list recalculation dialog ("Ricalcolo Listini"):
// filters by supplier, category and type, per list a mark-up and a rounding
// step, one base for all lists. Its confirm button (F5) runs the
// recalculation and the dialog stays open showing the outcome in
// FTMESSAGGIO. While the items are being locked, the abandon button (or
// Esc) cancels the run before anything is written.
#ifndef ZUBO_PRICING_WINDOW_CALCLISTINI_H_
#define ZUBO_PRICING_WINDOW_CALCLISTINI_H_

#include <array>

#include "pricing/calclistini_logic.h"
#include "ui/detail_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QRadioButton;

namespace pricing {

class CALCLISTINI : public ui::DetailDialog {
  Q_OBJECT

 public:
  explicit CALCLISTINI(QWidget* owner);

  RecalcRequest Request() const;
  QLabel* Message() const { return message_; }
  QComboBox* SupplierBox() const { return supplier_; }
  QLineEdit* Percent(int n) const { return percent_[n]; }
  QLineEdit* Rounding(int n) const { return rounding_[n]; }
  QRadioButton* Base(RecalcBase base) const;
  // The last run's result.
  const RecalcResult& Result() const { return result_; }

 protected:
  bool Save() override;
  bool QueryAbandon() override;

 private:
  QComboBox* supplier_;
  QComboBox* category_;
  QComboBox* type_;
  std::array<QLineEdit*, 4> percent_;
  std::array<QLineEdit*, 4> rounding_;
  QRadioButton* valorM_;
  QRadioButton* costoUlt_;
  QRadioButton* listPre_;
  QLabel* message_;
  bool running_ = false;
  bool cancel_ = false;
  RecalcResult result_;
};

// The menu command _CALCLISTINI.
void OpenCalcListini(QMdiArea* area);

}  // namespace pricing

#endif  // ZUBO_PRICING_WINDOW_CALCLISTINI_H_
