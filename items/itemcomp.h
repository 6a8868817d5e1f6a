// ITEMCOMP: the products whose bill of materials uses one item as a
// component (DIST, by COMPON), one row per bill; MODIFICA opens the bill of
// the product the list stands on (the bill-of-materials window that the
// program's wiring installs, items/core/bom_hook.h). It only shows; it
// writes nothing and takes no lock.
#ifndef ZUBO_ITEMS_ITEMCOMP_H_
#define ZUBO_ITEMS_ITEMCOMP_H_

#include <string>

#include "items/core/items.h"
#include "ui/list_window.h"

namespace items {

class ITEMCOMP : public ui::ListWindow {
  Q_OBJECT

 public:
  // Over the bills that use `code` (the item's stored code); Empty() when none does.
  explicit ITEMCOMP(const std::string& code, QWidget* parent = nullptr);

  bool Empty() const { return empty_; }
  void MODIFICA() override;

 private:
  // The product's description, "" when it is no longer an item.
  std::string Description(const std::string& product);

  ITEMS items_;
  bool empty_ = true;
};

// Opens the list for an item, modeless over `owner`, captioned
// "Articoli di cui è componente [code] description"; an item that no bill
// uses gets a message and no window.
ITEMCOMP* OpenItemComponentOf(QWidget* owner, const std::string& code, const std::string& description);

}  // namespace items

#endif  // ZUBO_ITEMS_ITEMCOMP_H_
