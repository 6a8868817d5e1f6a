/*
 * Exercises the chart window in both uses on a small chart: the ways of leaving and choosing in
 * the picker, the two searches, and the tree kept in step with accounts deleted and added. Tests
 * of plain results call the window's methods without showing it; those that depend on its focus or
 * keys show it and wait until it is active, because its event filter acts on real focus and key
 * events. A choice closes the window, so each choice gets a window of its own.
 */
#include "accounts/window/pdcv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <utility>
#include <vector>

#include "accounts/accounts_test_support.h"
#include "accounts/window/pdcnew.h"
#include "platform/gui/data_browser.h"
#include "tables/tables_gui_test_support.h"

namespace accounts {
namespace {

class PdcvTest : public testsupport::AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    SmallChart();
  }
  // Builds a node name as the window does: the side, then each description padded to 30, so the
  // master CREDITI gives 31 characters and one of its sub-masters 61.
  static std::string Name(const std::string& master, const std::string& sub = {}) {
    return "P" + rt::PadR(master, 30) + (sub.empty() ? "" : rt::PadR(sub, 30));
  }
  // Selecting through the tree runs TREEVIEWSELECTIONCHANGED, which narrows the table. The ASSERT
  // leaves only this helper, so the calling test goes on after a missing node.
  static void Select(PDCV& w, const std::string& node) {
    ASSERT_NE(w.Node(node), nullptr) << node;
    w.Tree()->setCurrentItem(w.Node(node));
  }
};

// The bar's buttons have their keys: a new account is F2, not the mouse.
TEST_F(PdcvTest, TheBarButtonsHaveTheirKeys) {
  PDCV w(nullptr, false);
  // The constructor passes just "Nuovo conto"; the key in front shows that the button was given
  // one.
  EXPECT_EQ(w.findChild<QPushButton*>("NUOVO")->toolTip(), "F2 - Nuovo conto");
  EXPECT_EQ(w.findChild<QPushButton*>("ELIMINA")->toolTip(), "F6 - Elimina conto");
  EXPECT_EQ(w.findChild<QPushButton*>("ABBANDONA")->toolTip(), "F4 - Abbandona");
}

// The picker opened on a side can be left without a choice by Abbandona,
// Esc and its close box alike; "&Seleziona" on the side chooses nothing.
TEST_F(PdcvTest, PickerOnASideIsLeftWithoutAChoiceByAbbandonaEscOrItsCloseBox) {
  {
    PDCV w(nullptr, true, "P");
    EXPECT_EQ(w.windowTitle(), "Selezione Conto");
    EXPECT_FALSE(w.Button("NUOVO")->isEnabled());
    EXPECT_FALSE(w.Button("ELIMINA")->isEnabled());
    EXPECT_EQ(w.Tree()->currentItem(), w.Node("P"));
    EXPECT_EQ(w.NodeKey(), "P");
    EXPECT_EQ(w.List()->model()->rowCount(), 4);
    EXPECT_EQ(w.TreeMenu()->objectName(), "TVPDCSELECTMENU");
    ASSERT_NE(w.ListMenu(), nullptr);
    // The key is "P" and loses its side letter, so the code stays empty.
    w.SELMASTRO();
    EXPECT_EQ(w.CSELCODICE, "");
  }
  const std::vector<std::pair<const char*, std::function<void(PDCV&)>>> roads = {
      {"Abbandona", [](PDCV& w) { QTest::mouseClick(w.Button("ABBANDONA"), Qt::LeftButton); }},
      {"Esc", [](PDCV&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
      {"the close box", [](PDCV& w) { w.close(); }},
  };
  for (const auto& [what, leave] : roads) {
    SCOPED_TRACE(what);
    PDCV w(nullptr, true, "P");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(QApplication::focusWidget(), w.Tree());
    leave(w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(w.CSELCODICE, "");
    EXPECT_EQ(w.CSELDESCRI, "");
  }
}

TEST_F(PdcvTest, ChoicesOfAnAccountAMasterAndASubMaster) {
  PDCV a(nullptr, true);
  EXPECT_TRUE(a.Button("ABBANDONA")->isEnabled());
  Select(a, Name("CREDITI", "CLIENTI ITALIA"));
  // The cursor stands on the node's first account by code, 3, as nothing has moved it.
  a.SELCONTO();
  EXPECT_EQ(a.CSELCODICE, " 5. 1.    3");
  EXPECT_EQ(a.CSELDESCRI, rt::PadR("BIANCHI SRL", 30));

  PDCV m(nullptr, true);
  Select(m, Name("CREDITI"));
  m.SELMASTRO();
  EXPECT_EQ(m.CSELCODICE, " 5");
  EXPECT_EQ(m.CSELDESCRI, rt::PadR("CREDITI", 30));

  PDCV s(nullptr, true);
  Select(s, Name("CREDITI", "CLIENTI ESTERO"));
  s.SELMASTRO();
  EXPECT_EQ(s.CSELCODICE, " 5. 2");
  EXPECT_EQ(s.CSELDESCRI, rt::PadR("CLIENTI ESTERO", 30));
}

// Every way a clerk has of choosing closes the picker with the account under
// the cursor: Return and a double click on the list, Return after a search,
// the visible button; Return on a node of the tree chooses the node.
TEST_F(PdcvTest, ReturnDoubleClickAndTheButtonChoose) {
  enum class Way { kReturnOnList, kDoubleClick, kButton, kReturnInSearch, kReturnOnTree };
  // Each case starts on account 12, the second of the node, so a wrong source shows in the code:
  // the search goes back to 3 and the tree gives the bare sub-master.
  const struct {
    Way way;
    const char* code;
  } cases[] = {{Way::kReturnOnList, " 5. 1.   12"},
               {Way::kDoubleClick, " 5. 1.   12"},
               {Way::kButton, " 5. 1.   12"},
               {Way::kReturnInSearch, " 5. 1.    3"},
               {Way::kReturnOnTree, " 5. 1"}};
  for (const auto& c : cases) {
    PDCV w(nullptr, true);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_NE(w.Button("SELEZIONA"), nullptr);
    EXPECT_TRUE(w.Button("SELEZIONA")->isVisible());
    Select(w, Name("CREDITI", "CLIENTI ITALIA"));
    w.List()->setFocus();
    QTest::keyClick(w.List(), Qt::Key_Down);  // the second account by code
    switch (c.way) {
      case Way::kReturnOnList:
        QTest::keyClick(w.List(), Qt::Key_Return);
        break;
      case Way::kDoubleClick: {
        // Row 1 is account 12; the click goes to the viewport, whose coordinates visualRect uses.
        const QRect cell = w.List()->visualRect(w.List()->model()->index(1, 1));
        QTest::mouseDClick(w.List()->viewport(), Qt::LeftButton, {}, cell.center());
        break;
      }
      case Way::kButton:
        // click() leaves the focus alone, and the list had it last, so the account is chosen and
        // not the node.
        w.Button("SELEZIONA")->click();
        break;
      case Way::kReturnInSearch: {
        auto* search = w.findChild<QLineEdit*>("CDESC");
        search->setFocus();
        // The search starts again from the first account of the node, so it finds BIANCHI SRL,
        // account 3, above the cursor.
        QTest::keyClicks(search, "bia");
        QTest::keyClick(search, Qt::Key_Return);
        break;
      }
      case Way::kReturnOnTree:
        w.Tree()->setFocus();
        QTest::keyClick(w.Tree(), Qt::Key_Return);
        break;
    }
    EXPECT_EQ(w.result(), QDialog::Accepted) << static_cast<int>(c.way);
    EXPECT_EQ(w.CSELCODICE, c.code) << static_cast<int>(c.way);
  }
  // On a side the tree's Return leads to its accounts instead of closing.
  PDCV side(nullptr, true, "P");
  side.show();
  side.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&side));
  side.Tree()->setFocus();
  QTest::keyClick(side.Tree(), Qt::Key_Return);
  EXPECT_TRUE(side.isVisible());
  EXPECT_TRUE(side.List()->hasFocus());
  QTest::keyClick(side.List(), Qt::Key_Return);
  EXPECT_FALSE(side.CSELCODICE.empty());
}

TEST_F(PdcvTest, SearchesByCodeAndByDescriptionInsideTheNode) {
  PDCV w(nullptr, true);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // Before a node is chosen a code finds nothing: the side is missing.
  QTest::keyClicks(w.findChild<QLineEdit*>("CCOD"), "5.1.12");
  EXPECT_TRUE(w.Table().Eof());
  Select(w, "P");
  // Focus brings the code order and the scope of the side; without it the seek would run on
  // whatever order the table had.
  w.findChild<QLineEdit*>("CCOD")->setFocus();
  QTest::keyClick(w.findChild<QLineEdit*>("CCOD"), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w.findChild<QLineEdit*>("CCOD"), "5.1.12");
  EXPECT_EQ(w.Table().CODICE(), " 5. 1.   12");
  w.findChild<QLineEdit*>("CDESC")->setFocus();
  // The description order is set on FocusIn, so typing has to wait for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.findChild<QLineEdit*>("CDESC")->hasFocus(); }));
  EXPECT_EQ(w.findChild<QLineEdit*>("CCOD")->text(), "");
  QTest::keyClicks(w.findChild<QLineEdit*>("CDESC"), "cassa");
  EXPECT_EQ(w.Table().CODICE(), " 7. 1.    1");
  w.SELCONTO();
  EXPECT_EQ(w.CSELCODICE, " 7. 1.    1");
}

TEST_F(PdcvTest, DeletingTheLastAccountsOfANodeTakesTheNodesAway) {
  PDCV w(nullptr, false);
  EXPECT_EQ(w.windowTitle(), "Piano dei Conti");
  EXPECT_EQ(w.TreeMenu()->objectName(), "TVPDCCONTEXTMENU");
  EXPECT_EQ(w.ListMenu(), nullptr);
  Select(w, Name("LIQUIDITA", "CASSA"));
  // ELIMINA does nothing at Eof, which would make the checks below fail for another reason.
  ASSERT_FALSE(w.Table().Eof());
  // Queued before the call, as the confirmation is asked and answered inside ELIMINA.
  sink_.AnswerNext(true);
  w.ELIMINA();
  EXPECT_EQ(w.Node(Name("LIQUIDITA", "CASSA")), nullptr);
  // CASSA was the only sub-master of LIQUIDITA, so the master goes with it.
  EXPECT_EQ(w.Node(Name("LIQUIDITA")), nullptr);
  Select(w, Name("CREDITI", "CLIENTI ESTERO"));
  sink_.AnswerNext(true);
  w.ELIMINA();
  EXPECT_EQ(w.Node(Name("CREDITI", "CLIENTI ESTERO")), nullptr);
  // CLIENTI ITALIA still has accounts under CREDITI.
  EXPECT_NE(w.Node(Name("CREDITI")), nullptr);
}

TEST_F(PdcvTest, ANewAccountUnderANewMasterAddsItsNodesOnce) {
  PDCV w(nullptr, false);
  Select(w, "P");
  // Prepared before NUOVO, which does not return until the dialog has closed.
  const auto acted = tables::testsupport::WhenModal<PDCNEW>([](PDCNEW* d) {
    QTest::keyClicks(QApplication::focusWidget(), "debiti");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the proposed master code
    QTest::keyClicks(QApplication::focusWidget(), "fornitori");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "alfa");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // settles the number
    d->SALVA();
  });
  w.NUOVO();
  EXPECT_TRUE(*acted);
  ASSERT_NE(w.Node(Name("DEBITI")), nullptr);
  ASSERT_NE(w.Node(Name("DEBITI", "FORNITORI")), nullptr);
  EXPECT_EQ(w.Node("P")->indexOfChild(w.Node(Name("DEBITI"))), 1);  // by label: CREDITI, DEBITI, LIQUIDITA
  // Read back from the chart, which shows that the account was written and not just drawn in the
  // tree.
  EXPECT_EQ(DESPDC("71. 1.    1"), (std::vector<std::string>{"P", "DEBITI", "FORNITORI", "ALFA"}));
}

}  // namespace
}  // namespace accounts
