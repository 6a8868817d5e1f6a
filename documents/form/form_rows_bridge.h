// The row save, the fulfilment and the payment of documents/rows run on an
// open document form: its state is handed to them and what they changed is
// taken back (row counter, previous model and price, snapshot, AutoIt, the
// residual documents made).
//
// Contract: the form's own table objects keep every lock they hold; a row
// the save writes is locked by the form's rows object too, so that the form
// holds all its rows as it does from its opening.
#ifndef ZUBO_DOCUMENTS_FORM_FORM_ROWS_BRIDGE_H_
#define ZUBO_DOCUMENTS_FORM_FORM_ROWS_BRIDGE_H_

#include <cstdint>
#include <string>

#include "documents/form/form_host.h"
#include "documents/rows/row_save.h"
#include "items/core/picker.h"

namespace documents::form {

// SALVARIGA on the form: `currentRow` is the line the grid stands on (its
// FPROT is carried by a new row of an invoiced DDT), 0 for none.
RowSaveResult SaveRow(FormHost& host, const RowItem& item, const items::RowRequest& row, uint32_t currentRow = 0);

// The form as the receiver of items chosen in a picker, created by an item
// card or on the spot: each item becomes a row.
class FormItemReceiver : public items::ItemReceiver {
 public:
  explicit FormItemReceiver(FormHost& host) : host_(host) {}
  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override;

 private:
  FormHost& host_;
};

// EVADOC on the form: 'O' fulfils the source orders, 'A' closes movements.
std::string FulfilSources(FormHost& host, char chain);

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_FORM_ROWS_BRIDGE_H_
