// GESTORDINI: the actions of an order (sales or purchase): make it a
// quote, confirm or cancel it, fulfil it into a DDT or an invoice, register
// an advance payment, print or preview it.
//
// Contract (beside ActionDialog's):
// - NGESTIONE: -2 cancelled, -1 quote, 0 confirmed or advance payment
//   (LPAGA), 1 print or preview (LSTAMPA tells which), 2 DDT, 3 invoice.
// - Choosing the state the order already has is no change: LDIALOGOK
//   stays false.
// - A fulfilled order ("V") can only be printed, previewed or paid.
#ifndef ZUBO_DOCUMENTS_LISTS_GESTORDINI_H_
#define ZUBO_DOCUMENTS_LISTS_GESTORDINI_H_

#include "documents/lists/action_dialog.h"

namespace documents::lists {

class GESTORDINI : public ActionDialog {
  Q_OBJECT

 public:
  GESTORDINI(QWidget* owner, const ActionParams& params);
  QComboBox* DocumentType() const { return docType_; }

 protected:
  void Clicked(const std::string& radio) override;
  bool Confirm(bool preview) override;

 private:
  bool sale_;
  QComboBox* docType_;
};

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_GESTORDINI_H_
