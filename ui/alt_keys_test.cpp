#include "ui/alt_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {
namespace {

// Alt with a letter a mnemonic names still presses or reaches its control;
// with any other letter it types into no box and searches no list.
TEST(AltKeysTest, AMnemonicWorksAndNoOtherAltLetterIsTyped) {
  InstallAltLetterKeys();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel("&Nome", &window);
  auto* name = new QLineEdit("ROSSI", &window);
  label->setBuddy(name);
  auto* list = new QComboBox(&window);
  list->addItems({"ALFA", "MARE"});
  auto* save = new QPushButton("&Salva", &window);
  int saved = 0;
  QObject::connect(save, &QPushButton::clicked, [&saved] { ++saved; });
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(name), static_cast<QWidget*>(list),
                     static_cast<QWidget*>(save)}) {
    layout->addWidget(w);
  }
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->setFocus();
  QTest::keyClick(list, Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(list->currentText(), "ALFA");
  QTest::keyClick(list, Qt::Key_N, Qt::AltModifier);
  ASSERT_TRUE(name->hasFocus());
  name->selectAll();
  QTest::keyClick(name, Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(name->text(), "ROSSI");
  QTest::keyClick(name, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&saved] { return saved == 1; }, 5000)) << "the button's press shows first";
  QTest::keyClick(name, Qt::Key_M);  // typing itself is untouched
  EXPECT_EQ(name->text(), "m");
}

// A window of its own over the main window (a job order left open beside
// the lists) has no menu bar: Alt with a menu's letter opens the main
// window's menu, and the field's selected text is not typed over. Esc from
// that menu gives the keys back to the field, in its window.
TEST(AltKeysTest, AMenuLetterOpensTheMainMenuFromAWindowOfItsOwn) {
  InstallAltLetterKeys();
  QMainWindow main;
  QMenu* stock = main.menuBar()->addMenu("&Magazzino");
  stock->addAction("Articoli");
  main.show();
  QWidget job;
  auto* layout = new QVBoxLayout(&job);
  auto* descr = new QLineEdit("LOTTO A", &job);
  layout->addWidget(descr);
  job.show();
  job.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&job));
  descr->setFocus();
  descr->selectAll();
  QTest::keyClick(descr, Qt::Key_M, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&main, stock] { return main.menuBar()->activeAction() == stock->menuAction(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([stock] { return stock->isVisible(); }, 5000));
  EXPECT_EQ(descr->text(), "LOTTO A");
  QTest::keyClick(stock, Qt::Key_Escape);
  // The menu closed: a desktop's window manager hands the activation back
  // to the main window; the offscreen platform does not.
  main.activateWindow();
  QApplication::setActiveWindow(&main);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return QApplication::activeWindow() == &job && QApplication::focusWidget() == descr &&
               main.menuBar()->activeAction() == nullptr;
      },
      5000));
}

}  // namespace
}  // namespace ui
