// ITEMSEDE: the per-site stock window of one item: the quantity held at
// each warehouse site (QTASEDE) and, below, the item's total stock. It only
// shows; it writes nothing and takes no lock.
#ifndef ZUBO_ITEMS_ITEMSEDE_H_
#define ZUBO_ITEMS_ITEMSEDE_H_

#include <string>

#include "ui/list_window.h"

class QLineEdit;

namespace items {

class ITEMSEDE : public ui::ListWindow {
  Q_OBJECT

 public:
  // Over the rows of `code`; Empty() when the item has none.
  ITEMSEDE(const std::string& code, double giacenza, QWidget* parent = nullptr);

  bool Empty() const { return empty_; }
  QLineEdit* Total() const { return total_; }

 private:
  QLineEdit* total_;
  bool empty_ = true;
};

// Opens the window for an item, modeless over `owner`, captioned
// "Ubicazione [code] description"; an item without per-site rows gets the
// warning "Non ci sono giacenze nei magazzini secondari !" and no window.
ITEMSEDE* OpenItemSites(QWidget* owner, const std::string& code, const std::string& description, double giacenza);

}  // namespace items

#endif  // ZUBO_ITEMS_ITEMSEDE_H_
