// Alt with a menu's letter in a window of its own opens the main window's
// menu; Esc from it gives the keys back to the window it came from. Run on
// a real display with a window manager (run_under_wm.sh), which takes the
// activation to the main window as its menu opens and hands it back as the
// window system decides, never as the test says.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "platform/gui/server_keys_test_util.h"
#include "ui/alt_keys.h"
#include "ui/under_wm/settles_test_support.h"

namespace ui {
namespace {

using testsupport::Settles;
using testsupport::ShownWithTheKeys;

using gui::guitest::ServerKeys;
using namespace gui::guitest::keysym;

// A job order left open beside the lists: Alt+M opens the main window's
// "Magazzino", Esc closes it, and F2 typed next reaches the job order's
// window, every time.
TEST(AltKeysUnderWindowManager, EscFromTheMainMenuGivesTheKeysBackToTheWindowItCameFrom) {
  InstallAltLetterKeys();
  QMainWindow main;
  QMenu* stock = main.menuBar()->addMenu("&Magazzino");
  int chosen = 0;
  QObject::connect(stock->addAction("Articoli"), &QAction::triggered, [&chosen] { ++chosen; });
  int mainF2 = 0;
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_F2), &main), &QShortcut::activated, [&mainF2] { ++mainF2; });
  main.resize(800, 600);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QDialog job(&main);
  job.setModal(false);
  auto* layout = new QVBoxLayout(&job);
  auto* descr = new QLineEdit("BANCHI DA LAVORO", &job);
  layout->addWidget(descr);
  int jobF2 = 0;
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_F2), &job), &QShortcut::activated, [&jobF2] { ++jobF2; });
  ASSERT_TRUE(ShownWithTheKeys(descr));
  ServerKeys keys;
  if (!keys.Ready()) GTEST_SKIP() << "no X display with the XTest extension";
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    keys.Press({kAltL, Of('m')});
    ASSERT_TRUE(QTest::qWaitFor([stock] { return stock->isVisible(); }, 20000));
    keys.Press({kEscape});
    ASSERT_TRUE(Settles([&] {
      return QApplication::activeWindow() == &job && QApplication::focusWidget() == descr && !stock->isVisible();
    })) << "active: " << (QApplication::activeWindow() == &main ? "main window" : "other")
        << ", focus: " << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->metaObject()->className() : "none");
    keys.Press({kF2});
    EXPECT_TRUE(QTest::qWaitFor([&] { return jobF2 + mainF2 == round; }, 5000));
    EXPECT_EQ(jobF2, round);
    EXPECT_EQ(mainF2, 0);
  }
  // A command chosen from the menu leaves the keys to the main window it
  // belongs to.
  keys.Press({kAltL, Of('m')});
  ASSERT_TRUE(QTest::qWaitFor([stock] { return stock->isVisible(); }, 20000));
  keys.Press({kDown});
  keys.Press({kReturn});
  EXPECT_TRUE(QTest::qWaitFor([&chosen] { return chosen == 1; }, 5000));
  EXPECT_TRUE(Settles([&] { return QApplication::activeWindow() == &main && !stock->isVisible(); }));
  keys.Press({kF2});
  EXPECT_TRUE(QTest::qWaitFor([&] { return mainF2 == 1; }, 5000));
}

}  // namespace
}  // namespace ui
