// BROW2: the browser of the read-only record lists. A double click on a row
// opens the detail form of that record through the list window's EDITFORM
// (mode 2, as the Modify button), except when the list was opened by the
// document entry form to pick a record; in a window that is no ListOwner it
// emits cellDoubleClicked for the window to answer.
#pragma once

#include <string>

#include "platform/gui/data_browser.h"

namespace ui {

// What a list window offers the browser inside it. The list window is the
// nearest ancestor of the browser's widget that implements it, up to the
// browser's own window.
class ListOwner {
 public:
  virtual ~ListOwner() = default;
  // Opens the detail form of the browser's current record.
  virtual void EDITFORM(int mode) = 0;
  // The name of the window that opened this list window ("MOVIFORM" for the
  // document entry form, "MAINWINDOW" for the main menu).
  virtual std::string OpenerName() const = 0;
};

class BROW2 : public gui::DataBrowser {
  Q_OBJECT

 public:
  using gui::DataBrowser::DataBrowser;

  // The list window around the browser, within the browser's own window;
  // null when there is none.
  ListOwner* OwnerList() const;

 protected:
  void CellDoubleClick() override;
};

}  // namespace ui
