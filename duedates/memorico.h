// MEMORICO: the recurrence dialog, "Scadenza ricorrente": a period among
// "Nessuna", "Anni", "Mesi", "Settimane", "Giorni" and a multiplier of up
// to three digits. The opener reads LOK(), CPERIO() and NMULTI() after it
// closes; Abandon leaves LOK() false.
#ifndef ZUBO_DUEDATES_MEMORICO_H_
#define ZUBO_DUEDATES_MEMORICO_H_

#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;

namespace duedates {

class MEMORICO : public QDialog {
  Q_OBJECT

 public:
  // `period` as stored (trailing blanks ignored); empty for none.
  MEMORICO(QWidget* owner, const std::string& period, int multiplier);

  bool LOK() const { return lok_; }
  const std::string& CPERIO() const { return cperio_; }
  int NMULTI() const { return nmulti_; }
  QComboBox* Periods() const { return periods_; }
  QLineEdit* Multiplier() const { return multi_; }

  void SALVA();
  void ABBANDONA();
  void LISTBOXSELECT();

 private:
  QComboBox* periods_;
  QLineEdit* multi_;
  bool lok_ = false;
  std::string cperio_;
  int nmulti_ = 0;
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_MEMORICO_H_
