// ListWindow: the base of every maintenance window of a table: a row of image
// buttons in a group box along the top (AIUTO at the left; STAMPA, NUOVO,
// MODIFICA, ELIMINA and ABBANDONA at the right, or the set a window asks
// for), a read-only browser of the table below, and room for a window's own
// controls above and below the browser (tabs, search boxes, an entry row).
//
// Contract:
// - A button runs the virtual operation of its own name; function keys F1
//   AIUTO, F2 NUOVO, F3 MODIFICA, F4 ABBANDONA, F6 ELIMINA run them too once
//   the window takes them (TakeKeys). An operation acts only when its
//   button is enabled, so a key never does what a disabled button would not.
// - The window has no close box: ABBANDONA closes it, whether it sits in
//   the MDI area (ShowIn) or runs modally (ExecModal).
// - The browser follows the table: a record that a detail dialog writes
//   through the same table object shows at once.
// - A type-ahead search box (AddSearchBox) calls OnSearch at every change
//   typed; searches seek the beginning of a key, as a user types it.
//
// A window of this shape is built in four steps (see CAUSALI, the
// smallest): the constructor passes caption, table and buttons, adds its
// columns to Browser() and its own controls to AboveBrowser() or
// BelowBrowser(), and sets the buttons for an empty table; the operations
// it offers are overridden and call the window's headless rules (which
// show their own messages); NUOVO and MODIFICA open a DetailDialog subclass
// on the same table object; a function Open...Window(QMdiArea*) is what
// the menu command calls.
#ifndef ZUBO_UI_LIST_WINDOW_H_
#define ZUBO_UI_LIST_WINDOW_H_

#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/data_window.h"

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QVBoxLayout;

namespace ui {

class ListWindow : public gui::DataWindow {
  Q_OBJECT

 public:
  // One button of the bar: its name (also the operation and the image),
  // tooltip, and whether it stands at the left end.
  struct ButtonSpec {
    std::string name;
    QString tooltip;
    std::string image = {};  // empty: the image of the same name
    bool left = false;
  };
  static std::vector<ButtonSpec> StandardButtons();

  ListWindow(const QString& caption, std::unique_ptr<db::DbServer> table, std::vector<ButtonSpec> buttons,
             QWidget* parent = nullptr);

  gui::DataBrowser* Browser() const { return browser_; }
  QPushButton* Button(const std::string& name) const;
  void SetButtonEnabled(const std::string& name, bool enabled);
  bool ButtonEnabled(const std::string& name) const;

  // Puts the window into the MDI area without a close box.
  QMdiSubWindow* ShowInArea(QMdiArea* area);
  // Runs the window modally over `owner` until ABBANDONA (or a choice)
  // closes it; the window is deleted afterwards.
  int ExecModal(QWidget* owner);
  // Closes the window wherever it is shown.
  void CloseWindow();

  // The operations of the buttons; each does nothing in the base.
  virtual void AIUTO() {}
  virtual void STAMPA() {}
  virtual void NUOVO() {}
  virtual void MODIFICA() {}
  virtual void ELIMINA() {}
  virtual void ABBANDONA() { CloseWindow(); }

 protected:
  // Runs the operation of a button by name (also for a window's own buttons).
  virtual void RunOperation(const std::string& name);
  void OnFunctionKey(int n) override;

  QVBoxLayout* AboveBrowser() const { return above_; }
  QVBoxLayout* BelowBrowser() const { return below_; }
  // A search box below the browser; OnSearch(name, text) runs as it is typed.
  QLineEdit* AddSearchBox(const std::string& name, int maxLength, bool upperCase, QBoxLayout* into = nullptr);
  virtual void OnSearch(const std::string& name, const QString& text);

 private:
  gui::DataBrowser* browser_;
  QVBoxLayout* above_;
  QVBoxLayout* below_;
  std::map<std::string, QPushButton*> buttons_;
};

}  // namespace ui

#endif  // ZUBO_UI_LIST_WINDOW_H_
