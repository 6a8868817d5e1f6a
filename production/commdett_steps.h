// The "Lavorazioni" tab of the job-order window: the processing steps of the
// job order's tree in their order, each with its standard hours and time,
// the two totals, and FASESU / FASEGIU to move the selected step.
#ifndef ZUBO_PRODUCTION_COMMDETT_STEPS_H_
#define ZUBO_PRODUCTION_COMMDETT_STEPS_H_

#include <QWidget>
#include <string>

#include "plant/commpa_v.h"

class QLineEdit;

namespace gui {
class DataBrowser;
}

namespace production {

class TCCOMM_LAVORAZIONI : public QWidget {
  Q_OBJECT

 public:
  explicit TCCOMM_LAVORAZIONI(QWidget* parent);

  void FILTRA(const std::string& nprot);
  void FASESU() { Move(-1); }
  void FASEGIU() { Move(1); }

  gui::DataBrowser* Browser() const { return browser_; }
  QLineEdit* SL_TOTORE() const { return hours_; }
  QLineEdit* SL_TOTTMP() const { return time_; }

 private:
  void Move(int step);

  plant::COMMPA_V nodes_;
  gui::DataBrowser* browser_ = nullptr;
  QLineEdit* hours_ = nullptr;
  QLineEdit* time_ = nullptr;
};

}  // namespace production

#endif  // ZUBO_PRODUCTION_COMMDETT_STEPS_H_
