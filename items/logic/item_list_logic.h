// The item list's restriction and searches, without widgets: which order
// and key-prefix range each tab page, supplier and category choice puts on
// the item table, the searches typed into the code, supplier-code, model and
// description boxes, and the choices that fill the two drop-down lists.
//
// Contract:
// - Every restriction is an index order with one key prefix as both range
//   limits; every search is one seek on an order: nothing is scanned.
// - A code search that finds nothing stands on the last item in code
//   order; the other searches leave the table at its end.
// - Restrictions and seeks are made with the table's notifications
//   suspended; the views get one whole-table notification at the end.
#ifndef ZUBO_ITEMS_LOGIC_ITEM_LIST_LOGIC_H_
#define ZUBO_ITEMS_LOGIC_ITEM_LIST_LOGIC_H_

#include <string>
#include <string_view>
#include <vector>

#include "items/core/items.h"

namespace items {

// The tab pages of the list; the kind letter each lists ("T": all kinds).
enum class ItemTab { kArticoli, kPrestazioni, kProdotti, kComplessi, kTutti };
std::string TabKind(ItemTab tab);

// The no-choice entries of the two drop-down lists.
std::string AllSuppliersEntry();
std::string AllCategoriesEntry();
// The list contents: the no-choice entry, then every supplier's name
// (ANAGRAFI, suppliers by name) or every category code (CODMERC), as stored.
std::vector<std::string> SupplierChoices();
std::vector<std::string> CategoryChoices();

// What a tab page enables on the window.
struct TabControls {
  bool nuovo = true;
  bool copy = true;
  bool model = true;      // CMOD
  bool codFor = true;     // CCODFOR
  bool suppliers = true;  // CCB_FORN
  bool categories = true; // CCB_CATM
  bool keepCodFor = true; // whether CCODFOR keeps the state the last page left
  bool keepSuppliers = false;
  bool empty = false;     // the page lists no item
};

class ItemListFilter {
 public:
  // `selectionKey` is the picker's side + kind marker ("" in list mode).
  ItemListFilter(ITEMS& table, std::string selectionKey);

  // Applies a tab page: kind, order and range; both lists back to no choice.
  TabControls FILTRA(ItemTab tab);

  const std::string& Kind() const { return kind_; }
  // The kind of an item whose card was opened; searches use it until the
  // next tab page.
  void SetKind(std::string kind) { kind_ = std::move(kind); }

  void SearchCode(std::string_view text, bool leaving);  // CCODICE
  void SearchCodFor(std::string_view text);              // CCODFOR
  void SearchModel(std::string_view text);               // CMOD
  void SearchDescription(std::string_view text);         // CDESCRIZ
  void ChooseSupplier(std::string_view entry);           // CCB_FORN
  void ChooseCategory(std::string_view entry);           // CCB_CATM

 private:
  void Restrict(std::string_view order, const std::string& prefix);
  void Seek(std::string_view order, const std::string& key);
  bool SupplierChosen() const;
  bool CategoryChosen() const;

  ITEMS& table_;
  std::string selectionKey_;
  std::string kind_;
  std::string supplier_;  // the supplier list's text, as stored (30 wide)
  std::string category_;  // the category list's text, as stored (25 wide)
};

}  // namespace items

#endif  // ZUBO_ITEMS_LOGIC_ITEM_LIST_LOGIC_H_
