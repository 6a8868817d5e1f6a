#include "warehouse/stock/magaver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "warehouse/stock/giacm.h"
#include "warehouse/stock/stock_test_support.h"

namespace warehouse {
namespace {

class MagaverTest : public testsupport::StockTest {
 protected:
  int RowCount() {
    GIACM t({}, true, true);
    int n = 0;
    for (t.GoTop(); t.IsOpen() && !t.Eof(); t.Skip()) ++n;
    return n;
  }
  double Count(const std::string& code) {
    GIACM t({}, true, true);
    return t.Seek(db::Value(rt::PadR(code, 20))) ? t.RIL() : -1;
  }
};

TEST_F(MagaverTest, ScannedCodesAreCountedAndAbandonEmptiesTheCount) {
  shell::Glob().settings.nbCod = 12;
  AddItem(rt::PadL("123456789012", 12), "I", 3);
  AddItem("SERVIZIO", "P", 0);
  int recomputed = 0;
  auto* w = new MAGAVER([&] { ++recomputed; });
  w->show();
  EXPECT_EQ(recomputed, 1);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_FALSE(w->Code()->isEnabled());
  EXPECT_FALSE(w->Button("READBC")->isEnabled());  // no terminal reader yet
  QTest::mouseClick(w->Manual(), Qt::LeftButton);
  EXPECT_TRUE(w->Code()->isEnabled());
  EXPECT_FALSE(w->Manual()->isEnabled());
  w->Code()->setFocus();
  QTest::keyClicks(w->Code(), "1234567890123");  // a scanner's EAN-13
  EXPECT_TRUE(w->Code()->text().isEmpty());
  EXPECT_EQ(Count("123456789012"), 1);
  w->Tabs()->setCurrentIndex(2);  // "Verificati"
  EXPECT_EQ(w->Check().Tab(), CheckTab::kCounted);
  sink_.AnswerNext(true);
  w->ABBANDONA();
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(MagaverTest, APendingCountResumesOnItsCountedRows) {
  {
    GIACM t;
    ASSERT_TRUE(t.Append());
    t.CODICE("A");
    t.GIACENZA(2);
    t.RIL(2);
    t.DATAG(D(2024, 5, 6));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  int recomputed = 0;
  auto* w = new MAGAVER([&] { ++recomputed; });
  w->show();
  EXPECT_EQ(recomputed, 0);
  EXPECT_EQ(w->Tabs()->currentIndex(), 2);
  EXPECT_EQ(w->Message()->text().toStdString(), "Inventario al 06/05/24");
  w->SALVA();
  EXPECT_EQ(RowCount(), 1);
}

}  // namespace
}  // namespace warehouse
