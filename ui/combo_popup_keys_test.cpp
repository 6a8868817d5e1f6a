// A combo box that shows no choice opens its popup on an item, so that the
// arrows and Return choose by keys.
#include "ui/combo_popup_keys.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/testing/wait_for.h"

namespace ui {
namespace {

// Shows `window`, gives `combo` the keys and opens its list by Alt+Down.
void OpenByKeys(QWidget& window, QComboBox* combo) {
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(zubo::testwait::WaitFor([combo] { return combo->view()->isVisible(); }, "the popup open"));
}

// Blank boxes open alike: on no entry, whatever the list showed before (a
// box emptied after a choice and its list moved, a box never opened), and the
// first Down goes to the first entry; Return takes it.
TEST(ComboPopupKeys, APopupWithoutChoiceOpensOnNoEntryAndTheFirstDownTakesTheFirst) {
  InstallComboPopupKeys();
  InstallComboPopupKeys();  // once is enough
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* combo = new QComboBox(&window);
  combo->addItems({"Rimessa diretta", "Ri.Ba. 30 gg", "Bonifico 60 gg"});
  combo->setCurrentIndex(-1);
  auto* emptied = new QComboBox(&window);
  emptied->addItems({"Sede", "Magazzino", "Negozio"});
  emptied->setCurrentIndex(2);
  emptied->setCurrentIndex(-1);
  for (QComboBox* blank : {emptied, combo}) {
    SCOPED_TRACE(blank == emptied ? "emptied" : "never chosen");
    layout->addWidget(blank);
    if (blank == emptied) blank->view()->setCurrentIndex(blank->model()->index(1, 0));
    ASSERT_NO_FATAL_FAILURE(OpenByKeys(window, blank));
    EXPECT_FALSE(blank->view()->currentIndex().isValid()) << "opened on " << blank->view()->currentIndex().row();
    QTest::keyClick(blank->view(), Qt::Key_Down);
    EXPECT_EQ(blank->view()->currentIndex().row(), 0);
    EXPECT_EQ(blank->currentIndex(), -1);  // nothing chosen by moving
    if (blank == combo) break;
    QTest::keyClick(blank->view(), Qt::Key_Return);
    ASSERT_TRUE(zubo::testwait::WaitFor([blank] { return !blank->view()->isVisible(); }, "the popup closed"));
    EXPECT_EQ(blank->currentIndex(), 0);
  }
  QAbstractItemView* view = combo->view();
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !view->isVisible(); }, "the popup closed"));
  EXPECT_EQ(combo->currentIndex(), 1);

  // A combo with a choice opens on it.
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return view->isVisible(); }, "the popup open"));
  EXPECT_EQ(view->currentIndex().row(), 1);
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !view->isVisible(); }, "the popup closed"));
  EXPECT_TRUE(combo->hasFocus());
}

// A box that shows a value opens its popup on that value, also when the
// value is the text of an editable box (a destination or an appearance
// given back to the box): Down then takes the entry after it.
TEST(ComboPopupKeys, APopupOpensOnTheValueItsBoxShows) {
  InstallComboPopupKeys();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* combo = new QComboBox(&window);
  combo->setEditable(true);
  combo->addItems({"SEDE", "MAGAZZINO NORD", "MAGAZZINO SUD"});
  combo->setCurrentIndex(-1);
  combo->setEditText("magazzino nord");
  ASSERT_EQ(combo->currentIndex(), -1);
  layout->addWidget(combo);
  ASSERT_NO_FATAL_FAILURE(OpenByKeys(window, combo));
  QAbstractItemView* view = combo->view();
  EXPECT_EQ(view->currentIndex().row(), 1);
  QTest::keyClick(view, Qt::Key_Down);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !view->isVisible(); }, "the popup closed"));
  EXPECT_EQ(combo->currentText(), "MAGAZZINO SUD");
}

// Every box that shows a value opens its popup on it, whatever the popup
// showed before, so the first Down takes the entry after the value: a
// chosen entry, the chosen entry of an editable box, and an editable box
// whose text is an entry but for its blanks or its case.
TEST(ComboPopupKeys, EveryBoxShowingAValueOpensOnIt) {
  InstallComboPopupKeys();
  const QStringList entries{"SEDE      ", "MAGAZZINO NORD", "MAGAZZINO SUD", "NEGOZIO"};
  enum class Shown { kChosen, kChosenEditable, kTypedWithoutBlanks };
  for (const Shown shown : {Shown::kChosen, Shown::kChosenEditable, Shown::kTypedWithoutBlanks}) {
    SCOPED_TRACE(static_cast<int>(shown));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(shown != Shown::kChosen);
    combo->addItems(entries);
    layout->addWidget(combo);
    const int value = shown == Shown::kTypedWithoutBlanks ? 0 : 1;
    if (shown == Shown::kTypedWithoutBlanks) {
      combo->setCurrentIndex(-1);
      combo->setEditText("sede");
    } else {
      combo->setCurrentIndex(value);
    }
    // The list last stood elsewhere.
    combo->view()->setCurrentIndex(combo->model()->index(3, 0));
    ASSERT_NO_FATAL_FAILURE(OpenByKeys(window, combo));
    EXPECT_EQ(combo->view()->currentIndex().row(), value);
    QTest::keyClick(combo->view(), Qt::Key_Down);
    EXPECT_EQ(combo->view()->currentIndex().row(), value + 1);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
  }
}

// Esc on a popup closes the popup only: a window's own Esc (a list that
// closes, a form that is abandoned) reaches it through the combo box, its
// child, and must not run while the popup holds the keys.
TEST(ComboPopupKeys, EscOnAPopupClosesThePopupNotItsWindow) {
  InstallComboPopupKeys();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* combo = new QComboBox(&window);
  combo->addItems({"TUTTE", "BULLONERIA"});
  layout->addWidget(combo);
  int closings = 0;
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(escape, &QShortcut::activated, [&closings] { ++closings; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return view->isVisible(); }, "the popup open"));
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !view->isVisible(); }, "the popup closed"));
  EXPECT_EQ(closings, 0) << "Esc on the popup ran the window's Esc";
  EXPECT_TRUE(combo->hasFocus());
  EXPECT_EQ(combo->currentIndex(), 0);
  // Esc on the box itself is the window's again.
  QTest::keyClick(combo, Qt::Key_Escape);
  EXPECT_EQ(closings, 1);
}

// "IVA 22" typed into a closed box chooses "IVA 22": the space searches on
// instead of opening the list, where the keys after it would choose. Alt+Up
// opens the list on the choice and moves nothing.
TEST(ComboPopupKeys, KeysTypedIntoAClosedBoxSearchOnAndAltOpensIt) {
  InstallComboPopupKeys();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* combo = new QComboBox(&window);
  combo->addItems({"ESENTE", "IVA 10", "IVA 22", "IVA 4"});
  combo->setCurrentIndex(-1);
  layout->addWidget(combo);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  combo->setFocus();
  QTest::keyClicks(combo, "IVA 22");
  EXPECT_FALSE(combo->view()->isVisible()) << "the space opened the list";
  EXPECT_EQ(combo->currentText(), "IVA 22");
  for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
    QTest::keyClick(combo, key, Qt::AltModifier);
    ASSERT_TRUE(zubo::testwait::WaitFor([combo] { return combo->view()->isVisible(); }, "the popup open"));
    EXPECT_EQ(combo->currentText(), "IVA 22");
    EXPECT_EQ(combo->view()->currentIndex().row(), 2);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    ASSERT_TRUE(zubo::testwait::WaitFor([combo] { return !combo->view()->isVisible(); }, "the popup closed"));
  }
}

}  // namespace
}  // namespace ui
