// GESTDDTFATTA: the actions of a purchase DDT or invoice: invoice the DDT
// (on an invoice: a credit note), register a payment, print item labels,
// barcode labels or quality-check labels.
//
// Contract (beside ActionDialog's): NGESTIONE 3 invoice the DDT, 4 credit
// note (CDCAUSALE "NOTA DI CREDITO"), 0 payment (LPAGA), 1 labels (NTLAB 0
// items, 1 barcodes), 5 quality check (NTLAB 2); labels print one copy.
#ifndef ZUBO_DOCUMENTS_LISTS_GESTDDTFATTA_H_
#define ZUBO_DOCUMENTS_LISTS_GESTDDTFATTA_H_

#include "documents/lists/action_dialog.h"

namespace documents::lists {

class GESTDDTFATTA : public ActionDialog {
  Q_OBJECT

 public:
  GESTDDTFATTA(QWidget* owner, const ActionParams& params);

 protected:
  void Clicked(const std::string& radio) override;
  bool Confirm(bool preview) override;

 private:
  bool ddt_;
};

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_GESTDDTFATTA_H_
