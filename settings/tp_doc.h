// TP_DOC, the page "Documenti": copies to print, what printed documents
// carry, and the electronic-invoice channel (the PEC password is plain in
// memory and on the page; the settings store keeps it enciphered). Every
// operator may change it.
#pragma once

#include "settings/preference_page.h"

class QCheckBox;
class QLineEdit;

namespace settings {

class TP_DOC : public PreferencePage {
  Q_OBJECT

 public:
  explicit TP_DOC(QWidget* owner);
  void SALVA() override;
  QWidget* CHECK() override;

 private:
  void POSTINIT();

  QLineEdit *ccopie_, *ccopiec_, *ccodaz_, *cpec_, *cpassp_, *csdip_;
  QCheckBox *cbrifor_, *cbscano_, *cbtrasp_, *cbnote_, *cbcostoddt_, *cbifatfm_;
};

}  // namespace settings
