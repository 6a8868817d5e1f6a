// TP_PRO, the page "Produzione": cost of a standard hour and the standard
// hours of one machine hour and one tool hour. Only the administrator may
// change them.
#pragma once

#include "settings/preference_page.h"

class QLineEdit;

namespace settings {

class TP_PRO : public PreferencePage {
  Q_OBJECT

 public:
  explicit TP_PRO(QWidget* owner);
  void SALVA() override;

 private:
  QLineEdit *ccorast_, *corastm_, *corastu_;
};

}  // namespace settings
