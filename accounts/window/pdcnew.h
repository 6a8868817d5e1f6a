// PDCNEW: the new-account dialog ("Nuovo Conto"). Master, sub-master and
// account are settled in that order, each input disabled once its rule has
// accepted it (PdcNewLogic); Return or Tab settles an input and moves on;
// Return where no input is left to settle saves.
// The dialog never writes the chart: its caller appends
// the account it hands back.
#ifndef ZUBO_ACCOUNTS_WINDOW_PDCNEW_H_
#define ZUBO_ACCOUNTS_WINDOW_PDCNEW_H_

#include <string>

#include "accounts/pdcnew_logic.h"
#include "ui/detail_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace accounts {

class PDCNEW : public ui::DetailDialog {
  Q_OBJECT

 public:
  // `folder`: the year folder of the chart ("" the working year's).
  PDCNEW(QWidget* owner, const PdcNewOpening& opening, const std::string& folder = {});

  const PdcNewResult& Result() const { return result_; }
  PdcNewLogic& Logic() { return logic_; }

 protected:
  bool Save() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Input = PdcNewLogic::Input;
  void Left(Input input);
  void Apply();
  QWidget* Widget(Input input) const;
  Input InputOf(const QObject* widget) const;
  QString Text(Input input) const;

  PdcNewLogic logic_;
  PdcNewResult result_;
  QComboBox* master_;
  QComboBox* sub_;
  QLineEdit* description_;
  QLineEdit* masterCode_;
  QLineEdit* subCode_;
  QLineEdit* number_;
  QLabel* side_;
  bool applying_ = false;
};

// Shows the dialog modally and returns what it handed back.
PdcNewResult RunPdcNew(QWidget* owner, const PdcNewOpening& opening, const std::string& folder = {});

}  // namespace accounts

#endif  // ZUBO_ACCOUNTS_WINDOW_PDCNEW_H_
