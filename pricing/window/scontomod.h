// SCONTOMOD: one discount row of a subject shown with its supplier,
// category and type, its chain editable. It reads and writes no table: the
// caller reads the outcome ("S" saved with the cleaned chain in Result(),
// "E" delete asked, "A" abandoned) and applies it.
#ifndef ZUBO_PRICING_WINDOW_SCONTOMOD_H_
#define ZUBO_PRICING_WINDOW_SCONTOMOD_H_

#include <array>
#include <string>

#include "ui/detail_dialog.h"

class QLineEdit;

namespace pricing {

class SCONTOMOD : public ui::DetailDialog {
  Q_OBJECT

 public:
  // {name, supplier, category, type, chain}.
  SCONTOMOD(QWidget* owner, const std::array<std::string, 5>& row);

  const std::string& Outcome() const { return outcome_; }
  const std::string& Result() const { return result_; }
  QLineEdit* Discount() const { return discount_; }
  void ELIMINA();

 protected:
  bool Save() override;
  bool QueryAbandon() override;

 private:
  QLineEdit* discount_;
  std::string outcome_;
  std::string result_;
};

}  // namespace pricing

#endif  // ZUBO_PRICING_WINDOW_SCONTOMOD_H_
