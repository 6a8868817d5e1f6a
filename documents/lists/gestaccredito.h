// GESTACCREDITO: the actions of a credit note (sales or purchase): settle
// it on a date, or print or preview it.
//
// Contract (beside ActionDialog's): NGESTIONE 0 settle (LPAGA, DPAGA the
// typed date, empty when none is typed), 1 print; NIMPOPAG is always the
// document's total; the preview button hands back LSTAMPA false.
#ifndef ZUBO_DOCUMENTS_LISTS_GESTACCREDITO_H_
#define ZUBO_DOCUMENTS_LISTS_GESTACCREDITO_H_

#include "documents/lists/action_dialog.h"

namespace documents::lists {

class GESTACCREDITO : public ActionDialog {
  Q_OBJECT

 public:
  GESTACCREDITO(QWidget* owner, const ActionParams& params);

 protected:
  void Clicked(const std::string& radio) override;
  bool Confirm(bool preview) override;

 private:
  bool sale_;
};

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_GESTACCREDITO_H_
