#include "accounts/window/pdcnew.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "accounts/accounts_test_support.h"

namespace accounts {
namespace {

class PdcNewDialogTest : public testsupport::AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    SmallChart();
  }
  static QLineEdit* Edit(PDCNEW& d, const char* name) { return d.findChild<QLineEdit*>(name); }
};

TEST_F(PdcNewDialogTest, ASubMasterPresetShowsItsCodesAndWaitsForTheAccount) {
  PDCNEW d(nullptr, {"P 5. 1", "P", rt::PadR("CREDITI", 30), rt::PadR("CLIENTI ITALIA", 30), "", ""});
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.windowTitle(), "Nuovo Conto");
  EXPECT_EQ(d.findChild<QLabel*>("FTPE")->text(), "Patrimoniale");
  EXPECT_EQ(Edit(d, "CCOD_MASTRO")->text(), " 5");
  EXPECT_EQ(Edit(d, "CCOD_STRINO")->text(), " 1");
  EXPECT_FALSE(d.findChild<QComboBox*>("CBDES_MASTRO")->isEnabled());
  EXPECT_FALSE(Edit(d, "CCOD_MASTRO")->isEnabled());
  EXPECT_TRUE(Edit(d, "CDES_SUBCON")->isEnabled());
  EXPECT_FALSE(d.Button("SALVA")->isEnabled());
  Edit(d, "CDES_SUBCON")->setFocus();
  QTest::keyClicks(Edit(d, "CDES_SUBCON"), "verdi");
  QTest::keyClick(Edit(d, "CDES_SUBCON"), Qt::Key_Return);
  EXPECT_EQ(Edit(d, "CDES_SUBCON")->text(), "VERDI");
  EXPECT_EQ(Edit(d, "CCOD_CONTO")->text(), "   13");
  EXPECT_TRUE(Edit(d, "CCOD_CONTO")->hasFocus());
  QTest::keyClick(Edit(d, "CCOD_CONTO"), Qt::Key_Return);
  EXPECT_TRUE(d.Button("SALVA")->isEnabled());
  d.SALVA();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.Result().ok);
  EXPECT_EQ(d.Result().codice, " 5. 1.   13");
}

TEST_F(PdcNewDialogTest, AbandonHandsBackNothing) {
  PDCNEW d(nullptr, {"P 5. 1", "P", "CREDITI", "CLIENTI ITALIA", "", " 5. 1.   40"});
  EXPECT_TRUE(d.Button("SALVA")->isEnabled());
  EXPECT_EQ(Edit(d, "CCOD_CONTO")->text(), "   40");
  d.SALVA();  // no description yet: stays open
  EXPECT_FALSE(d.Result().ok);
  d.ABBANDONA();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.Result().ok);
  EXPECT_EQ(d.Result().codice, "");
  EXPECT_EQ(d.Result().desStrino, "");
}

}  // namespace
}  // namespace accounts
