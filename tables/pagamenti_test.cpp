#include "tables/pagamenti.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "platform/rt/text.h"
#include "tables/tables_gui_test_support.h"
#include "ui/vantissle.h"

namespace tables {
namespace pagamenti_test {

class PagamentiWindowTest : public testsupport::CodeTablesTest {};

TEST_F(PagamentiWindowTest, TheKeysOfATabbedWindowChangeTheTab) {
  QMdiArea area;
  area.show();
  area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  OpenPagamentiWindow(&area);
  auto* window = qobject_cast<PAGAMENTI*>(area.subWindowList().front()->widget());
  ASSERT_NE(window, nullptr);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(window->Kind(), "C");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(window->TCPAG()->currentIndex(), 0);
}

TEST_F(PagamentiWindowTest, TermsAndCounterSaleMethodsOnTheirTabs) {
  QMdiArea area;
  area.show();
  OpenPagamentiWindow(&area);
  auto* window = qobject_cast<PAGAMENTI*>(area.subWindowList().front()->widget());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Tabella Pagamenti & Incassi");
  EXPECT_FALSE(window->ButtonEnabled("MODIFICA"));

  window->TCPAG()->setCurrentIndex(1);
  EXPECT_EQ(window->Kind(), "C");
  testsupport::WhenModal<PAGAMENTIFORM>([](PAGAMENTIFORM* form) {
    EXPECT_EQ(form->CPAGAMENTO()->maxLength(), 15);
    EXPECT_FALSE(form->CS(1)->isEnabled());
    EXPECT_TRUE(form->CCOMM()->isEnabled());
    QTest::keyClicks(form->CPAGAMENTO(), "BANCOMAT");
    form->CCOMM()->SetValue(rt::Value(1.25));
    form->Button("SALVA")->click();
  });
  window->Button("NUOVO")->click();
  // The first entry can be opened at once: the buttons follow by a queued update.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->ButtonEnabled("MODIFICA"); }, 20000));
  EXPECT_EQ(window->Table().CORR(), "X");
  EXPECT_DOUBLE_EQ(window->Table().COMM(), 1.25);

  window->TCPAG()->setCurrentIndex(0);
  // No invoice term yet: the buttons follow by a queued update.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->ButtonEnabled("MODIFICA"); }, 20000));
  testsupport::WhenModal<PAGAMENTIFORM>([](PAGAMENTIFORM* form) {
    EXPECT_FALSE(form->CCOMM()->isEnabled());
    EXPECT_FALSE(form->CBSPEN()->isEnabled());
    QTest::keyClicks(form->CPAGAMENTO(), "RIBA 30 60");
    QTest::keyClicks(form->CS(1), "30");
    form->CS(2)->setFocus();
    QTest::keyClicks(form->CS(2), "60");
    form->CS(3)->setFocus();  // leaving S02 enables the two options
    EXPECT_TRUE(form->CBSPEN()->isEnabled());
    form->CBIVA1()->setChecked(true);
    form->CRIBA()->click();
    EXPECT_EQ(form->CBBANK()->currentIndex(), 1);
    form->Button("SALVA")->click();
  });
  window->Button("NUOVO")->click();
  PAGAMEN& t = window->Table();
  EXPECT_EQ(t.COD_PAG(), "   1");
  EXPECT_EQ(t.CORR(), " ");
  EXPECT_EQ(rt::RTrim(t.BANK()), "AAAA");
  EXPECT_TRUE(t.RIBA());
  EXPECT_TRUE(t.IVA1SCA());
  EXPECT_EQ(t.S(2), "60 ");
  EXPECT_EQ(t.IndexOrd(), t.OrderNumber("Pagamento"));  // the list's own order, not the numbering's

  // Opening it again shows what was stored; abandoning writes nothing.
  testsupport::WhenModal<PAGAMENTIFORM>([](PAGAMENTIFORM* form) {
    EXPECT_FALSE(form->CPAGAMENTO()->isEnabled());
    EXPECT_EQ(form->CS(2)->text(), "60");
    EXPECT_TRUE(form->CBIVA1()->isChecked());
    form->CRIBA()->setChecked(false);
    form->Button("ABBANDONA")->click();
  });
  t.GoTop();
  window->Button("MODIFICA")->click();
  EXPECT_TRUE(t.RIBA());
}

}  // namespace pagamenti_test
}  // namespace tables
