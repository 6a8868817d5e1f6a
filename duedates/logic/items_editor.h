// The items to invoice at one due date without widgets: the rows of its
// reference in TOACT, rows added from the item table or typed outside the
// stock, rows removed, and the taxable total.
//
// Contract:
// - The caller holds the due date's lock while the editor is open (the
//   due-date editor's items button takes it), so one workstation at a time
//   adds rows and row numbers never collide.
// - A row from an item takes the item's price, discount and VAT for the due
//   date's subject (pricing::FCOSTO) and quantity 1 (its absolute value); a
//   row outside the stock keeps the quantity's sign, and the subject's VAT
//   code replaces the one given when its rate is lower.
// - Removing a row removes its extended description too, so a later row
//   that gets the same number starts without one.
// - Every row is written whole through the record writes.
#ifndef ZUBO_DUEDATES_LOGIC_ITEMS_EDITOR_H_
#define ZUBO_DUEDATES_LOGIC_ITEMS_EDITOR_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "duedates/core/toact.h"

namespace items {
class ITEMS;
}

namespace duedates {

struct RowKind {
  std::string tipo;
  std::string o;
  friend bool operator==(const RowKind&, const RowKind&) = default;
};

// TIPO and O of a row from the kind and the description.
RowKind ClassifyRow(std::string_view kind, std::string_view description);

// What the non-stock line dialog gives.
struct OutsideRow {
  std::string description;
  std::string unit;
  double quantity = 1;
  double price = 0;
  std::string discount;
  std::string vatCode;
  double vatRate = 0;
  bool goods = true;  // "Articolo" ticked
};

class ItemsEditor {
 public:
  // `folder`: the due date's year folder ("" for the working year's).
  ItemsEditor(std::string rifact, std::string subject, const std::string& folder = {});

  TOACT& Table() { return *table_; }
  const std::string& Reference() const { return rifact_; }
  // The discount column shows when discounts are on or a row has one.
  bool ShowDiscount();

  // SALVARIGA by a typed code (normalised by the caller); false when no item
  // has it.
  bool AddItem(std::string_view code, double quantity = 1);
  bool AddItem(const items::ITEMS& item, double quantity = 1);
  // SALVAFUORI.
  bool AddOutside(const OutsideRow& row);
  // Removes the current row with its extension; false at end of table.
  bool RemoveCurrent();

  // The taxable total of the rows (not rounded).
  double CALCTOT();
  bool NoItems();

 private:
  bool Append(const std::function<bool()>& fill);

  std::string rifact_;
  std::string subject_;
  std::string folder_;
  std::unique_ptr<TOACT> table_;
};

}  // namespace duedates

#endif  // ZUBO_DUEDATES_LOGIC_ITEMS_EDITOR_H_
