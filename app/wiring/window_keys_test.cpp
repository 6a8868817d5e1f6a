// Every window the menus open, and the detail form its "Nuovo" opens, is
// walked on a fresh data folder: each button of the bar of a list window or a
// detail dialog has its function key, held by the window and named in its
// tooltip, so that a clerk at the keyboard is never stuck before a button
// only the mouse reaches. The test names every button that fails.
#include <QApplication>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "app/wiring/program_wiring.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/setdiz.h"
#include "base/totlo.h"
#include "data/table_folders.h"
#include "platform/gui/function_keys.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"
#include "shell/dirscan.h"
#include "shell/guses.h"
#include "shell/window/mainwindow.h"
#include "ui/detail_dialog.h"
#include "ui/list_window.h"

namespace {

using testing_support::TempDir;

constexpr char kUnavailable[] = "non ancora disponibile";

// The key a tooltip names ("F7 - Stampa", "Maiusc+F7 - ..."), numbered as
// gui::FunctionKeys; 0 when it names none.
int KeyOf(const QString& tooltip) {
  static const QRegularExpression named("^(Maiusc\\+)?F(\\d{1,2}) - \\S");
  const QRegularExpressionMatch m = named.match(tooltip);
  if (!m.hasMatch()) return 0;
  return m.captured(2).toInt() + (m.capturedLength(1) > 0 ? 12 : 0);
}

// The buttons of the bar of a list window or a detail dialog.
QList<QPushButton*> BarButtons(QWidget* window) {
  QList<QPushButton*> out;
  for (auto* bar : window->findChildren<QGroupBox*>("GB1", Qt::FindDirectChildrenOnly)) {
    out += bar->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
  }
  return out;
}

class Walk {
 public:
  // Checks every bar button of `window` (a list window or a detail dialog),
  // noting each one without its key under `where`.
  void Check(const std::string& where, QWidget* window) {
    const gui::FunctionKeys* keys = window->findChild<gui::FunctionKeys*>(QString(), Qt::FindDirectChildrenOnly);
    for (QPushButton* button : BarButtons(window)) {
      if (!button->isVisibleTo(window)) continue;
      const QString tip = button->toolTip();
      // A command not built yet says so and stays disabled.
      if (tip == kUnavailable && !button->isEnabled()) continue;
      const int key = KeyOf(tip);
      const std::string name = where + " [" + window->windowTitle().toStdString() + "] " +
                               button->objectName().toStdString() + " \"" + tip.toStdString() + "\"";
      if (key == 0) {
        faults.insert(name + ": the tooltip names no key");
      } else if (keys == nullptr || !keys->Holds(key)) {
        faults.insert(name + ": the window does not hold the key it names");
      }
    }
    seen.insert(where + " [" + window->windowTitle().toStdString() + "]");
  }
  std::set<std::string> faults;
  std::set<std::string> seen;
};

// Closes the modal windows a command opened, checking each detail dialog
// first; a list shown modally is left by its Esc.
void CloseModals(Walk& walk, const std::string& where) {
  for (int guard = 0; guard < 20; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (auto* dialog = qobject_cast<ui::DetailDialog*>(modal)) walk.Check(where, dialog);
    for (auto* list : modal->findChildren<ui::ListWindow*>()) walk.Check(where, list);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    QApplication::processEvents();
  }
}

TEST(WindowKeys, EveryButtonOfEveryListAndFormHasItsKey) {
  TempDir program, data;
  shell::GlobalsGuard globals;
  rt::RecordingSink sink(rt::RecordingSink::Unscripted::UseDefault);
  rt::ScopedMessageSink scoped(sink);
  shell::Globals& g = shell::Glob();
  g.programFolder = program.path();
  g.dataFolder = data.path();
  g.networkName = "pc1";
  g.operatorName = "sovrintendente";
  g.rightsLetter = "Z";
  shell::SETDIZ();
  shell::ResetTotloState();
  data::SetTableFolders({g.dataFolder, g.programFolder, ""});
  wiring::InstallSubsystems();
  ASSERT_FALSE(shell::DIRSCAN(std::string("2024")));
  std::string error;
  ASSERT_TRUE(shell::EnsureSessionTable(g.dataFolder, &error)) << error;
  ASSERT_TRUE(shell::GEGUSE(true));

  shell::MAINWINDOW main(false);
  main.UpdateMenu();
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  Walk walk;
  for (const std::string& command : wiring::InstalledCommands()) {
    // A command that runs modally is walked and closed from inside its loop.
    auto poll = std::make_shared<std::function<void()>>();
    bool running = true;
    *poll = [&walk, &running, command, poll] {
      if (!running) return;
      if (QApplication::activeModalWidget() != nullptr) CloseModals(walk, command);
      QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(20, *poll);
    main.Dispatch(command);
    QTest::qWait(100);
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
      auto* list = qobject_cast<ui::ListWindow*>(sub->widget());
      if (list == nullptr) continue;
      walk.Check(command, list);
      // The detail form of a new record.
      if (list->ButtonEnabled("NUOVO")) {
        list->Button("NUOVO")->click();
        QTest::qWait(100);
      }
    }
    running = false;
    CloseModals(walk, command);
    // Forms that open beside the list (a document's form).
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<ui::DetailDialog*>(top);
      if (dialog == nullptr || !dialog->isVisible()) continue;
      walk.Check(command, dialog);
      dialog->reject();
    }
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
      if (auto* list = qobject_cast<ui::ListWindow*>(sub->widget())) {
        list->ABBANDONA();
      } else {
        sub->close();
      }
    }
    QTest::qWait(50);
  }
  EXPECT_GT(walk.seen.size(), 30u);
  if (getenv("ZUBO_WALK_VERBOSE") != nullptr) {
    for (const std::string& window : walk.seen) std::cout << window << "\n";
  }
  for (const std::string& fault : walk.faults) ADD_FAILURE() << fault;

  shell::GEGUSE(false);
  main.SetLoggedIn(false);
  main.close();
  shell::SetYearUpgrade({});
  shell::SetYearChooser({});
  shell::ClearRegisteredSteps();
  data::SetTableFolders({});
  shell::ResetTotloState();
}

}  // namespace
