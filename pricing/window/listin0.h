// LISTIN0: the items of a new discount rule's range whose official list
// price is 0, listed with their list 1 editable in place. CONFERMA (the
// save button) answers true, ANNULLA false; a price typed is kept either
// way. The items table belongs to the caller, which selected and locked
// the items.
#ifndef ZUBO_PRICING_WINDOW_LISTIN0_H_
#define ZUBO_PRICING_WINDOW_LISTIN0_H_

#include "items/core/items.h"
#include "platform/gui/data_browser.h"
#include "ui/detail_dialog.h"

namespace pricing {

class LISTIN0 : public ui::DetailDialog {
  Q_OBJECT

 public:
  LISTIN0(QWidget* owner, items::ITEMS& items);

  bool LOK() const { return lok_; }
  gui::DataBrowser* Browser() const { return browser_; }

 protected:
  bool Save() override;

 private:
  gui::DataBrowser* browser_;
  bool lok_ = false;
};

}  // namespace pricing

#endif  // ZUBO_PRICING_WINDOW_LISTIN0_H_
