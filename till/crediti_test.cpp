#include "till/crediti.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "till/till_test_support.h"

namespace till {
namespace {

class CreditiWindowTest : public testsupport::TillTest {
 protected:
  // Today, 3 of item "1" at 10 to ROSSI, on credit.
  void SellOnCredit() {
    AddStockItem("1", 10, 10, 0);
    AddCustomer("ROSSI");
    auto sale = NewTill();
    sale->SelectCustomerBox(rt::PadR("ROSSI", 30));
    sale->SelectPayment("CREDITO");
    ASSERT_TRUE(sale->SALVARIGA(Code("1"), 3));
    ASSERT_TRUE(sale->INCASSA());
  }
};

TEST_F(CreditiWindowTest, ADebtorIsListedAndCollected) {
  ASSERT_NO_FATAL_FAILURE(SellOnCredit());
  CREDITI window;
  EXPECT_TRUE(window.Button("STAMPA")->isEnabled());
  EXPECT_FALSE(window.Button("INCASSA")->isEnabled());
  EXPECT_EQ(window.CTOTALE()->text(), "30,00");
  window.CTODATA()->setText("31/12/50");
  window.LISTACRE();
  const int rossi = window.CBCLI()->findText("ROSSI");
  ASSERT_GT(rossi, 0);
  window.CBCLI()->setCurrentIndex(rossi);
  window.LISTACRE();
  EXPECT_TRUE(window.Button("INCASSA")->isEnabled());
  EXPECT_EQ(window.LWCRED()->topLevelItemCount(), 3);  // heading, line, total
  // The description (and the sale's heading in it) is 40 characters wide,
  // not clipped behind a default-width column.
  EXPECT_GE(window.LWCRED()->columnWidth(1), 40 * window.LWCRED()->fontMetrics().averageCharWidth());
  EXPECT_EQ(window.LWCRED()->topLevelItem(1)->text(2).toStdString(), "3,000");
  sink_.AnswerNext(true);
  window.INCASSA();
  EXPECT_EQ(window.CTOTALE()->text(), "0,00");
  EXPECT_EQ(window.CBCLI()->currentIndex(), 0);
  CRECORR t({}, true, true);
  EXPECT_EQ(t.CountLive(), 0u);
}

// The window goes while shown with the focus in a date of its period (its
// owner closing, the program ending): the box losing the focus refreshes
// nothing of a window half gone.
TEST_F(CreditiWindowTest, AWindowGoneWithTheFocusInItsPeriodEndsQuietly) {
  auto* window = new CREDITI;
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  window->CTODATA()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(window->CTODATA()->hasFocus());
  delete window;
}

// The period's dates are typed as every date of the program: eight digits
// are the date with its whole year, never the same day of the year read
// from the first two digits of the year.
TEST_F(CreditiWindowTest, APeriodTypedWholeListsItsOwnCredits) {
  ASSERT_NO_FATAL_FAILURE(SellOnCredit());
  CREDITI window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const int next = rt::Date::Today().Year() + 1;
  window.CTODATA()->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(window.CTODATA(), QString("3112%1").arg(next));
  QTest::keyClick(window.CTODATA(), Qt::Key_Tab);
  EXPECT_EQ(window.CTOTALE()->text(), "30,00") << "today's credit lies inside the period";
}

}  // namespace
}  // namespace till
