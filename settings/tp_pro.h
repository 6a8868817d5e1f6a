// TP_PRO, the page "Produzione": cost of a standard hour and the standard
// hours of one machine hour and one tool hour, which only the administrator
// may change; and this workstation's switch to the manufacturing menu bar.
#pragma once

#include "settings/preference_page.h"

class QCheckBox;
class QLineEdit;

namespace settings {

class TP_PRO : public PreferencePage {
  Q_OBJECT

 public:
  explicit TP_PRO(QWidget* owner);
  void SALVA() override;

 private:
  QLineEdit *ccorast_, *corastm_, *corastu_;
  QCheckBox* produzione_;
};

}  // namespace settings
