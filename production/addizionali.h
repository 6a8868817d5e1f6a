// ADDIZIONALI: the window of the additional charges of the work-sheet rows
// ("Addizionali di lavorazione"): their list above one entry row (name,
// percentage tick, value) that adds a charge or rewrites the one of that
// name. It keeps the charge "STRAORDINARIO", whose value is the overtime
// percentage.
#ifndef ZUBO_PRODUCTION_ADDIZIONALI_H_
#define ZUBO_PRODUCTION_ADDIZIONALI_H_

#include <string>

#include "plant/addlav.h"
#include "ui/list_window.h"

class QCheckBox;
class QLineEdit;
class QMdiArea;

namespace ui {
class VANTISSLE;
}

namespace production {

class ADDIZIONALI : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit ADDIZIONALI(QWidget* parent = nullptr);

  plant::ADDLAV& Table() const { return *table_; }
  QLineEdit* CADD() const { return name_; }
  QCheckBox* CBPERC() const { return perc_; }
  ui::VANTISSLE* CVALORE() const { return value_; }

  void SALVA();
  void ELIMINA() override;

 protected:
  bool RunOwnOperation(const std::string& name) override;

 private:
  plant::ADDLAV* table_;
  QLineEdit* name_;
  QCheckBox* perc_;
  ui::VANTISSLE* value_;
};

// The menu command ADDIZIONALI.
void OpenAddizionaliWindow(QMdiArea* area);

}  // namespace production

#endif  // ZUBO_PRODUCTION_ADDIZIONALI_H_
