/*
 * Drives the new-account dialog with key presses on a small chart and checks what it shows, where
 * the focus goes and what it hands back. One test starts from a fixed sub-master, one from an
 * empty side, and one leaves without saving. The first two show the window, since the focus moves
 * they check need an exposed dialog; the last calls the dialog's methods directly. Widgets are
 * found by object name, so renaming one in the dialog breaks the lookups here.
 */
#include "accounts/window/pdcnew.h"

#include <gtest/gtest.h>

#include <QApplication>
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
  // Sub-master 5.1 already holds accounts 3 and 12, so the number proposed is 13, right-aligned in
  // five characters.
  EXPECT_EQ(Edit(d, "CCOD_CONTO")->text(), "   13");
  EXPECT_TRUE(Edit(d, "CCOD_CONTO")->hasFocus());
  QTest::keyClick(Edit(d, "CCOD_CONTO"), Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.Result().ok);
  EXPECT_EQ(d.Result().codice, " 5. 1.   13");
}

// A new master and sub-master on an empty side, by Return alone: each Return
// moves to the input the rules open next, which sits after the previous one
// in reading order, and the last Return saves.
TEST_F(PdcNewDialogTest, ReturnWalksANewAccountInReadingOrderAndSaves) {
  PDCNEW d(nullptr, {"E", "E", "", "", "", ""});
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  auto* master = d.findChild<QComboBox*>("CBDES_MASTRO");
  ASSERT_TRUE(master->hasFocus());
  // An empty text accepts the code the dialog proposes, so only the descriptions are typed.
  const struct {
    const char* typed;
    const char* next;  // object name of the input that takes the focus
  } steps[] = {{"spese generali", "CCOD_MASTRO"}, {"", "CBDES_STRINO"}, {"utenze", "CCOD_STRINO"},
               {"", "CDES_SUBCON"},              {"energia", "CCOD_CONTO"}};
  QPoint last = master->mapTo(&d, QPoint(0, 0));
  for (const auto& step : steps) {
    QWidget* at = QApplication::focusWidget();
    QTest::keyClicks(at, step.typed);
    QTest::keyClick(at, Qt::Key_Return);
    // result() is 0 while the dialog is open; an early save would make it Accepted, which is 1.
    ASSERT_EQ(d.result(), 0) << "Return after \"" << step.typed << "\" closed the dialog";
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->objectName(), step.next) << "after \"" << step.typed << "\"";
    // Both points are taken in the dialog's coordinates, so inputs with different parents can be
    // compared.
    const QPoint p = now->mapTo(&d, QPoint(0, 0));
    EXPECT_TRUE(p.y() > last.y() || (p.y() == last.y() && p.x() > last.x()))
        << step.next << " is not after the previous input in reading order";
    last = p;
  }
  EXPECT_EQ(master->currentText(), "SPESE GENERALI");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  ASSERT_TRUE(d.Result().ok);
  // Two characters of master, two of sub-master and five of account, with dots between: master 71
  // was proposed, and the sub-master and account are each the first of their parent.
  EXPECT_EQ(d.Result().codice, "71. 1.    1");
  EXPECT_EQ(d.Result().desStrino, "UTENZE");
  EXPECT_EQ(d.Result().desSubcon, "ENERGIA");
}

TEST_F(PdcNewDialogTest, AbandonHandsBackNothing) {
  PDCNEW d(nullptr, {"P 5. 1", "P", "CREDITI", "CLIENTI ITALIA", "", " 5. 1.   40"});
  // The preset number 40 is enough to enable SALVA, but the save itself still refuses an account
  // without a description.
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
