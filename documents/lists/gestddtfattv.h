// GESTDDTFATTV: the actions of a sales DDT or invoice: invoice the DDT (on
// an invoice: issue a credit note), register a receipt, print the document
// or its quality certificate, with the document's transport data, which it
// stores at every confirmation.
//
// Contract (beside ActionDialog's):
// - NGESTIONE: 3 invoice the DDT, 4 credit note (CDCAUSALE "NOTA DI
//   CREDITO"), 0 receipt (LPAGA), 1 print, 5 quality certificate; the
//   preview button hands back the same with LSTAMPA false.
// - A closed document ("V") offers only the prints, unless the operator is
//   an administrator ("Z").
#ifndef ZUBO_DOCUMENTS_LISTS_GESTDDTFATTV_H_
#define ZUBO_DOCUMENTS_LISTS_GESTDDTFATTV_H_

#include <string>

#include "documents/lists/action_dialog.h"
#include "documents/lists/transport_box.h"

namespace documents::lists {

class GESTDDTFATTV : public ActionDialog {
  Q_OBJECT

 public:
  // `nome` and `numprot` of the document the form shows.
  GESTDDTFATTV(QWidget* owner, const ActionParams& params, const std::string& nome, const std::string& numprot);
  TransportBox* Transport() const { return transport_; }

 protected:
  void Clicked(const std::string& radio) override;
  bool Confirm(bool preview) override;

 private:
  bool ddt_;
  TransportBox* transport_;
};

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_GESTDDTFATTV_H_
