// GRUPPIS: the discount groups window: the list of groups, a name typed in
// CGRUPPO and saved with SALVA, the group under the cursor deleted with
// ELIMINA (its customers lose it). The list itself is read-only.
#ifndef ZUBO_PRICING_WINDOW_GRUPPIS_H_
#define ZUBO_PRICING_WINDOW_GRUPPIS_H_

#include "pricing/tsconti.h"
#include "ui/list_window.h"

class QLineEdit;
class QMdiArea;

namespace pricing {

class GRUPPIS : public ui::ListWindow {
  Q_OBJECT

 public:
  explicit GRUPPIS(QWidget* parent = nullptr);

  GRUS& Table() const { return *table_; }
  QLineEdit* Name() const { return name_; }

  void SALVA();
  void ELIMINA() override;

 protected:
  bool RunOwnOperation(const std::string& name) override;

 private:
  GRUS* table_;
  QLineEdit* name_;
};

// The menu command _GRUPPIS: the window, modal over the main window.
void OpenGruppiWindow(QMdiArea* area);

}  // namespace pricing

#endif  // ZUBO_PRICING_WINDOW_GRUPPIS_H_
