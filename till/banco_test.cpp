/*
 * Drives the BANCO window as a clerk would, with keys typed into its code field and grid, and
 * checks the sale behind it, the tables and what the window shows. The window passes its input to
 * a BancoSale, reached through Sale(), so stock and prices follow the same rules as without a
 * window. Keys go to the widget named, but focus and cell editors depend on the window being
 * shown, and edits finish through the event loop, so some checks must wait for it.
 */
#include "till/banco.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "base/globals.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "till/till_test_support.h"
#include "till/vcorrisp.h"
#include "ui/refused_keys.h"

namespace till {
namespace {

class BancoWindowTest : public testsupport::TillTest {
 protected:
  // The date is read from the fixture at each call, so a test may change today_ while a till is
  // open. The time is fixed. The hooks refer to the fixture and must not outlive it.
  BancoSale::Hooks Clock() {
    BancoSale::Hooks hooks;
    hooks.today = [this] { return today_; };
    hooks.now = [] { return std::string("09:15:00"); };
    return hooks;
  }
};

TEST_F(BancoWindowTest, ASaleRungUpByKeyboardAloneAndClosed) {
  AddStockItem("1", 10, 10);
  AddStockItem("2", 5, 2.5, 10);
  BANCO till("", nullptr, Clock());
  till.show();
  // Focus is only reported in the active window, and the next check needs the code field to have
  // it as soon as the till opens.
  QApplication::setActiveWindow(&till);
  ASSERT_TRUE(till.CCODICE()->hasFocus());
  for (const char* name : {"AIUTO", "READBC", "CREDITI", "FUORIMAG", "AGGIUNGI", "RIMUOVI", "STAMPA", "INCASSA"}) {
    EXPECT_TRUE(till.Button(name)->text().isEmpty()) << name;  // a picture, not the command's name
    EXPECT_FALSE(till.Button(name)->icon().isNull()) << name;
  }
  EXPECT_TRUE(till.Sale().OperatorMode());
  EXPECT_FALSE(till.Button("INCASSA")->isEnabled());

  // The same code twice joins into one line, and so do the short and full-length forms of code 2.
  // Four entries therefore make two lines of two units.
  QTest::keyClicks(till.CCODICE(), "1");
  QTest::keyClick(till.CCODICE(), Qt::Key_Return);
  QTest::keyClicks(till.CCODICE(), "1");
  QTest::keyClick(till.CCODICE(), Qt::Key_Return);
  QTest::keyClicks(till.CCODICE(), "2");
  QTest::keyClick(till.CCODICE(), Qt::Key_Return);
  // A scanner's full-length code is added without Return.
  QTest::keyClicks(till.CCODICE(), "000000000002");
  EXPECT_TRUE(till.CCODICE()->text().isEmpty());
  EXPECT_FALSE(till.Sale().OperatorMode());
  ASSERT_EQ(till.Sale().Lines().size(), 2u);
  EXPECT_EQ(till.CIMPORTO()->text().toStdString(), "29,90");  // 2 x 12,20 + 2 x 2,75
  EXPECT_EQ(till.Browser()->model()->rowCount(), 2);
  EXPECT_TRUE(till.Button("INCASSA")->isEnabled());
  EXPECT_DOUBLE_EQ(Stock("1"), 8);
  EXPECT_DOUBLE_EQ(Stock("2"), 3);

  // F5 closes the sale as the INCASSA button does. The window must then be ready for the next
  // customer: empty grid, zero total and the button off again.
  QTest::keyClick(till.CCODICE(), Qt::Key_F5);
  EXPECT_EQ(till.CIMPORTO()->text().toStdString(), "0,00");
  EXPECT_EQ(till.Browser()->model()->rowCount(), 0);
  EXPECT_FALSE(till.Button("INCASSA")->isEnabled());
  EXPECT_EQ(rt::AllTrim(Counter(17)), "1");
  VCORRISP archive({}, true, true);
  archive.SetOrder(0);
  int lines = 0;
  double total = 0;
  for (archive.GoTop(); !archive.Eof(); archive.Skip(1)) {
    EXPECT_EQ(rt::AllTrim(archive.NVEND()), "1");
    // The "X" row holds the takings, so it is read as the total and not counted among the goods
    // lines.
    if (archive.TR() == "X") total = archive.T_PREZZO();
    else ++lines;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_DOUBLE_EQ(total, 29.90);
  EXPECT_DOUBLE_EQ(Stock("1"), 8);
  // A plain sale must raise no message at all, since a notice would interrupt work at the
  // keyboard.
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(BancoWindowTest, EditingAQuantityCellGoesThroughTheStockRules) {
  AddStockItem("1", 3, 10);
  BANCO till("", nullptr, Clock());
  till.show();
  QTest::keyClicks(till.CCODICE(), "1");
  QTest::keyClick(till.CCODICE(), Qt::Key_Return);
  gui::DataBrowser* b = till.Browser();
  b->setFocus();
  // Row 0, column 1 of the grid is the first line's quantity cell, and F2 opens its editor.
  b->setCurrentIndex(b->model()->index(0, 1));
  QTest::keyClick(b, Qt::Key_F2);
  // The view destroys the editor after the commit. QPointer turns null when that happens, so the
  // wait below can test it without touching a deleted widget.
  QPointer<QLineEdit> editor = b->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "9");
  QTest::keyClick(editor, Qt::Key_Return);
  // The view commits the editor, then the till takes the edit.
  ASSERT_TRUE(
      zubo::testwait::WaitFor([&] { return editor.isNull() || !editor->isVisible(); }, "the quantity committed"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  // Only 2 more are in stock: the quantity is cut to 3.
  EXPECT_DOUBLE_EQ(till.Sale().Lines()[0].qty, 3);
  EXPECT_DOUBLE_EQ(Stock("1"), 0);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).size(), 1u);
  // One unit was sold and two are left, so 9 becomes 1 + 2 = 3, and the total follows the cut
  // quantity: 3 x 12.20 = 36.60.
  EXPECT_EQ(till.CIMPORTO()->text().toStdString(), "36,60");
}

// A quantity, "*" and the code ring up that many at once; Esc leaves the
// till as F4 does.
TEST_F(BancoWindowTest, AQuantityTimesACodeAndEscByKeys) {
  AddStockItem("1", 10, 10);
  QMdiArea area;
  area.resize(1024, 680);
  area.show();
  // The till is made on the heap because the area's subwindow takes ownership of it and deletes
  // it. It must not be used after the area has closed it.
  auto* till = new BANCO("", nullptr, Clock());
  area.addSubWindow(till)->show();
  area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  till->CCODICE()->setFocus();
  QTest::keyClicks(till->CCODICE(), "3*1");
  // The text waits for Return: only a full-length code is added by itself.
  EXPECT_EQ(till->CCODICE()->text(), "3*1");
  QTest::keyClick(till->CCODICE(), Qt::Key_Return);
  ASSERT_EQ(till->Sale().Lines().size(), 1u);
  EXPECT_DOUBLE_EQ(Stock("1"), 7);
  EXPECT_EQ(till->CIMPORTO()->text().toStdString(), "36,60");  // 3 x 12,20
  // A letter in the code is refused with a notice, not dropped unseen.
  QTest::keyClicks(till->CCODICE(), "A");
  EXPECT_TRUE(till->CCODICE()->text().isEmpty());
  EXPECT_TRUE(ui::LastRefusedKeyNotice().contains("\"A\" non ammesso")) << ui::LastRefusedKeyNotice().toStdString();

  sink_.AnswerNext(rt::Answer::Yes);  // the sale is closed first
  QTest::keyClick(till->CCODICE(), Qt::Key_Escape);
  // Closing may finish only in later events, so the test waits until the area has no window left.
  EXPECT_TRUE(QTest::qWaitFor([&area] { return area.subWindowList().isEmpty(); }, 20000));
}

// CountLive also counts reservations, so 0 shows that nothing of this till would be found at the
// next start.
TEST_F(BancoWindowTest, LeavingAnEmptyTillDropsItsReservation) {
  BANCO till("", nullptr, Clock());
  EXPECT_TRUE(till.Sale().ABBANDONA());
  S_VCORR t({}, true, true);
  EXPECT_EQ(t.CountLive(), 0u);
}

// A till opened while other windows stand in the area is placed wholly
// inside it, so its keypad and closing buttons are never out of sight.
TEST_F(BancoWindowTest, ATillOpensInsideTheArea) {
  // OpenTills is given no clock here, so the working year is set from the real date to agree with
  // it.
  shell::Glob().workingYear = std::to_string(rt::Date::Today().Year());
  QMdiArea area;
  area.resize(1024, 680);
  area.show();
  // This window fills most of the width and 360 of the 680 rows, so a till simply placed below it
  // could reach past the lower edge.
  QMdiSubWindow* list = area.addSubWindow(new QWidget);
  list->resize(1000, 360);
  list->show();
  OpenTills(&area);
  QMdiSubWindow* till = area.subWindowList().back();
  ASSERT_NE(qobject_cast<BANCO*>(till->widget()), nullptr);
  EXPECT_TRUE(area.viewport()->rect().contains(till->geometry())) << till->geometry().y() << "+" << till->height();
  // The till is left through its own method so that its reservation goes before the area is
  // destroyed.
  qobject_cast<BANCO*>(till->widget())->ABBANDONA();
}

}  // namespace
}  // namespace till
