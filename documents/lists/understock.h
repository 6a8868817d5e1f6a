// The under-stock purchase orders, without widgets: the proposal rows of
// the stock items at or below their minimum stock (COMPILAO of the purchase
// list) and the writer of the ticked rows (NUOVIORD): new purchase orders
// ("BAO", state "G"), one per supplier, and updates of the lines of orders
// still in state "G".
//
// Contract:
// - An item is proposed when its minimum stock is above 0 and its stock at
//   or below it; one row per line of an open purchase order (state other
//   than "V"), else one new-order row with the item's last cost and
//   preferred supplier. The proposed quantity is the minimum less the stock.
// - The writer changes no stock figure. A supplier whose protocol or order
//   number cannot be taken gets no order (numbers taken are given back);
//   an order held elsewhere, or an order line no longer there, leaves its
//   row unapplied. Each of these is told to the user; the other rows are
//   written.
#ifndef ZUBO_DOCUMENTS_LISTS_UNDERSTOCK_H_
#define ZUBO_DOCUMENTS_LISTS_UNDERSTOCK_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/rt/date.h"

namespace items {
class ITEMS;
}

namespace documents {
class GIORMAG;
class MOVIDOC;
}  // namespace documents

namespace documents::lists {

// 8 blanks, 13 hyphens, 9 blanks: no supplier known.
inline constexpr char kNoSupplier[] = "        -------------         ";

struct ProposalRow {
  std::string codice;       // 1
  std::string descriz;      // 2
  std::string numdoc;       // 3: the existing order's number, "" for a new order
  rt::Date datadoc;         // 4
  std::string numprot;      // 5: the existing order's protocol
  std::string stato = "A";  // 6: "A" a new order
  double qta = 0;           // 7: proposed, base unit
  std::string unita;        // 8
  std::string u2;           // 9
  double uc = 1;            // 10
  bool lu2 = false;         // 11
  double costo = 0;         // 12: proposed, per base unit
  double giacenza = 0;      // 13
  double qtaOrd = 0;        // 14
  double qtaPre = 0;        // 15
  std::string fornitore;    // 16
  std::string codIva;       // 17
  double aliIva = 0;        // 18
  std::string tipo;         // 19
  bool ticked = false;      // 20
  double qtaOrder = 0;      // 21
  double costoOrder = 0;    // 22
  std::string fornOrder;    // 23
};

std::vector<ProposalRow> UnderStockRows();

// `row` (code, description and quantities already set) completed as the row
// of an existing order's line (the state "A" when the order has none) ...
ProposalRow OrderLineRow(ProposalRow row, const GIORMAG& line, const MOVIDOC& order);
// ... or as a new order's row from the item (its last cost, its preferred
// supplier or the no-supplier text, a factor of 0 read as 1).
ProposalRow NewOrderRow(ProposalRow row, const items::ITEMS& item);

// The ticked rows of a new order that name no supplier: an order is never
// written without one.
std::vector<size_t> RowsWithoutSupplier(const std::vector<ProposalRow>& rows);
// The message that names those rows and asks for their supplier.
std::string NoSupplierMessage(const std::vector<ProposalRow>& rows, const std::vector<size_t>& missing);

// Writes the ticked rows (they are reordered). `comprot` and `description`
// of the job order the proposal was made for, empty otherwise. While a
// ticked row lacks its supplier nothing is written: the clerk is told which
// rows and false is returned.
bool NUOVIORD(std::vector<ProposalRow>& rows, const std::string& comprot, const std::string& description);

// A job-order protocol YYnnnn as nnnn/YY.
std::string PROPRA(const std::string& protocol);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_UNDERSTOCK_H_
