// MAINWINDOW: the program's main window. An MDI area holds the windows the
// menu commands open; the menu bar is the manufacturing bar (I_MENU) or the
// standard bar (MENU1) by the workstation's setting.
//
// Contract:
// - Every command of the bar is in the menu. A command no subsystem has
//   installed yet is disabled with the tooltip "non ancora disponibile"; a
//   command the operator's rights letter lacks is hidden.
// - A command runs through Dispatch: help and about run at once; any other
//   command runs only after OKGUSE and TOTLO("1") passed, except the
//   administrator's release of a stale exclusive flag, which the flag test
//   would refuse. A command whose window is still open in the MDI area
//   brings that window forward instead of opening a second one. The help
//   index is disabled ("non ancora disponibile") while no help page exists.
// - Boxes shown while a command runs belong to the main window.
// - Closing asks for confirmation, closes the child windows (a child that
//   refuses keeps everything open) and runs the shutdown steps. A window
//   outside the area (the main window's own, or one of no owner) that
//   stands before or after the children close (an entry proposal, shown
//   and answered only by the clerk) keeps the program open and comes
//   forward; only a lost session ends the program whatever stands.
// - OKGUSE finding the session gone shows the error, closes every window
//   and ends the run.
#pragma once

#include <QMainWindow>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/commands.h"

class QMdiArea;
class QMenu;

namespace shell {

class MAINWINDOW : public QMainWindow {
  Q_OBJECT

 public:
  explicit MAINWINDOW(bool manufacturing, QWidget* parent = nullptr);
  ~MAINWINDOW() override;

  bool Manufacturing() const { return manufacturing_; }
  QMdiArea* MdiArea() const { return mdi_; }

  // The session check before a command: false after the lost-session end.
  bool OKGUSE();
  // The caption.
  void SETCA(const std::string& caption);
  void CloseAllChildren();

  // Runs a command by its symbol.
  void Dispatch(std::string_view symbol);

  // Adjusts the commands to the operator's rights letter and to what is
  // installed (and to the discount setting in MENU1).
  void UpdateMenu();

  // The actions of a command (a command may sit in several menus).
  std::vector<QAction*> ActionsOf(std::string_view symbol) const;
  // The top-level menu whose title (without "&") is `title`; nullptr if none.
  QMenu* TopMenu(std::string_view title) const;

  // Shows the window as the clerk left it on this workstation (kept in the
  // local "zubo.ini" when it closes); maximised the first time.
  void ShowAsLeft();

  // Set once the operator has logged in: closing then runs the shutdown.
  void SetLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }
  bool SessionLost() const { return sessionLost_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // A window outside the main window's area (an entry proposal, a form
  // opened over the main window or over no window) still standing, brought
  // forward after the clerk is told to answer it first; false when none.
  bool BringStandingWindowForward();
  // The open MDI child of a command, brought forward; false when none.
  bool BringForward(std::string_view symbol);
  void RunCommand(std::string_view symbol);
  void AddItems(QWidget* menu, const std::vector<MenuItem>& items);

  bool manufacturing_;
  QMdiArea* mdi_;
  std::multimap<std::string, QAction*, std::less<>> actions_;
  bool loggedIn_ = false;
  bool sessionLost_ = false;
  bool closing_ = false;
};

}  // namespace shell
