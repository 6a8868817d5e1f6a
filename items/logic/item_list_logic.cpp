/*
 * Turns the tab page, the two drop-down choices and the typed texts into keys on the one item
 * table the filter is given. FILTRA has to run first: it sets the kind and clears both choices,
 * which ChooseSupplier and ChooseCategory then store padded. The model and description searches
 * join kind, choice and typed text into one key, and the choice in force decides which order is
 * used.
 */
#include "items/logic/item_list_logic.h"

#include <memory>

#include "items/core/item_settings.h"
#include "items/core/itcode.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "tables/core/picklists.h"

namespace items {
namespace {

// These widths place the next key part: after the kind letter and a supplier of 30, the model or
// description starts at character 32.
constexpr int kSupplierWidth = 30;
constexpr int kCategoryWidth = 25;

// Suspends the table's notifications and sends one whole-table one at the end.
class Quiet {
 public:
  explicit Quiet(db::DbServer& t) : t_(t) { t_.SuspendNotification(); }
  ~Quiet() {
    // Suspension ends first, so that the whole-table notification is not itself suspended.
    t_.ResetNotification();
    t_.NotifyFileChanged();
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  db::DbServer& t_;
};

}  // namespace

std::string TabKind(ItemTab tab) {
  switch (tab) {
    case ItemTab::kArticoli:
      return kKindItem;
    case ItemTab::kPrestazioni:
      return kKindService;
    case ItemTab::kProdotti:
      return kKindProduct;
    case ItemTab::kComplessi:
      return kKindComplex;
    case ItemTab::kTutti:
      break;
  }
  // Not a kind to look up: SearchDescription tests for it and then leaves the kind out of the key.
  return "T";
}

std::string AllSuppliersEntry() { return registry::AllSuppliersEntry(); }
std::string AllCategoriesEntry() { return "Tutte le Categorie"; }

std::vector<std::string> SupplierChoices() {
  return registry::BOXANAGRAFICA(registry::PickerMode::kSuppliers, registry::PickerOption::kLeading);
}

std::vector<std::string> CategoryChoices() { return tables::BOXCAT(); }

// Only a reference is kept, so the table must outlive the filter.
ItemListFilter::ItemListFilter(ITEMS& table, std::string selectionKey)
    : table_(table), selectionKey_(std::move(selectionKey)) {}

bool ItemListFilter::SupplierChosen() const { return !supplier_.empty(); }
bool ItemListFilter::CategoryChosen() const { return !category_.empty(); }

void ItemListFilter::Restrict(std::string_view order, const std::string& prefix) {
  table_.SetOrder(order);
  if (prefix.empty()) {
    table_.ClearScope();
    return;
  }
  table_.OrderScope(db::DbServer::kTop, db::Value(prefix));
  table_.OrderScope(db::DbServer::kBottom, db::Value(prefix));
}

// Sets no limits of its own; a caller that needs a range calls Restrict first.
void ItemListFilter::Seek(std::string_view order, const std::string& key) {
  table_.SetOrder(order);
  table_.Seek(db::Value(key));
}

TabControls ItemListFilter::FILTRA(ItemTab tab) {
  TabControls c;
  const bool aa = selectionKey_ == "aa";
  supplier_.clear();
  category_.clear();
  kind_ = TabKind(tab);
  {
    // The inner block ends the suspension once the table stands on the page's first item and
    // `empty` has been read.
    const Quiet quiet(table_);
    if (tab == ItemTab::kTutti) {
      Restrict("DESCRIZION", "");
    } else {
      Restrict("TDESCRIZIO", kind_);
    }
    table_.GoTop();
    c.empty = table_.Eof();
  }
  c.nuovo = !aa && tab != ItemTab::kTutti;
  c.copy = !aa && (tab == ItemTab::kArticoli || tab == ItemTab::kPrestazioni);
  if (kind_ == kKindItem) {
    c.keepCodFor = false;
  } else if (kind_ == kKindComplex || kind_ == kKindProduct) {
    c.codFor = false;
    c.keepCodFor = false;
    c.keepSuppliers = true;
  } else {
    // Services and the all-kinds page come here; keepCodFor stays true.
    c.model = c.suppliers = c.categories = false;
  }
  return c;
}

void ItemListFilter::SearchCode(std::string_view text, bool leaving) {
  const std::string typed = rt::LTrim(text);
  if (typed.empty()) return;
  // While typing, a code shorter than the set length moves nothing; on leaving the box any
  // non-blank text is searched.
  if (!leaving && static_cast<int>(rt::Len(typed)) < ItemCodeLength()) return;
  const Quiet quiet(table_);
  // Without the range a code of another kind can be found from any page.
  table_.ClearScope();
  Seek("CODICE", ITCODE(text));
  if (table_.Eof()) table_.GoBottom();
}

void ItemListFilter::SearchCodFor(std::string_view text) {
  const Quiet quiet(table_);
  Seek("CODFOR", std::string(text));
}

void ItemListFilter::SearchModel(std::string_view text) {
  const Quiet quiet(table_);
  const std::string x(text);
  // The supplier wins over the category. Kind I, BIANCHI and "M8" give 1 + 30 + 2 = 33 characters.
  if (SupplierChosen()) {
    Restrict("TFORMOD", kind_ + supplier_);
    Seek("TFORMOD", kind_ + supplier_ + x);
  } else if (CategoryChosen()) {
    Restrict("TMERCMOD", kind_ + category_);
    Seek("TMERCMOD", kind_ + category_ + x);
  } else {
    Restrict("TMOD", kind_);
    Seek("TMOD", kind_ + x);
  }
}

void ItemListFilter::SearchDescription(std::string_view text) {
  const Quiet quiet(table_);
  const std::string x(text);
  if (kind_ == "T") {
    Seek("DESCRIZION", x);
  } else if (kind_ == kKindItem && SupplierChosen()) {
    // An empty text leaves just the prefix as key, which finds the first item of the range.
    Restrict("TFORDES", kind_ + supplier_);
    Seek("TFORDES", kind_ + supplier_ + x);
  } else if ((kind_ == kKindItem || kind_ == kKindProduct || kind_ == kKindComplex) && CategoryChosen()) {
    Restrict("TMERCDES", kind_ + category_);
    Seek("TMERCDES", kind_ + category_ + x);
  } else {
    Seek("TDESCRIZIO", kind_ + x);
  }
}

void ItemListFilter::ChooseSupplier(std::string_view entry) {
  if (entry.empty()) return;
  const Quiet quiet(table_);
  if (entry == AllSuppliersEntry()) {
    // The category stays stored, so the next search on the item page uses it again.
    supplier_.clear();
    Restrict("TDESCRIZIO", kind_);
  } else {
    // Unpadded, ROSSI would also take in a longer name such as ROSSI SRL.
    supplier_ = rt::PadR(entry, kSupplierWidth);
    Restrict("TFORDES", kind_ + supplier_);
  }
}

void ItemListFilter::ChooseCategory(std::string_view entry) {
  if (entry.empty()) return;
  const Quiet quiet(table_);
  if (entry == AllCategoriesEntry()) {
    category_.clear();
    Restrict("TDESCRIZIO", kind_);
  } else {
    category_ = rt::PadR(entry, kCategoryWidth);
    Restrict("TMERCDES", kind_ + category_);
  }
}

}  // namespace items
