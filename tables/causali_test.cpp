/*
 * Drives the reasons window as a user would, first with button clicks and then with keys alone,
 * and checks the three-letter code that ends up in the table. Each dialog handler is registered
 * with WhenModal before the action that opens the dialog, since exec() blocks until the dialog
 * closes. Refusals are read from the fixture's message sink.
 */
#include "tables/causali.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <string>

#include "platform/rt/text.h"
#include "tables/tables_gui_test_support.h"

namespace tables {
namespace causali_test {

class CausaliWindowTest : public testsupport::CodeTablesTest {};

TEST_F(CausaliWindowTest, NewReasonFromTheRadioButtonsThenChangeIt) {
  CAUSALI window;
  window.show();
  EXPECT_EQ(window.windowTitle(), "Causali Movimenti Diversi");
  // The table holds no reason yet, so there is nothing to change.
  EXPECT_FALSE(window.ButtonEnabled("MODIFICA"));

  testsupport::WhenModal<CAUSALIFORM>([this](CAUSALIFORM* form) {
    EXPECT_EQ(form->Choice(), ReasonChoice{});  // "SA_"
    QTest::keyClicks(form->Description(), "scarico commessa");
    form->findChild<QRadioButton*>("RB_NODOC")->click();
    form->findChild<QRadioButton*>("RB_INTERNO")->click();
    form->findChild<QRadioButton*>("RB_SCARICO")->click();
    form->Button("SALVA")->click();  // refused: internal movements leave stock unchanged
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).back(),
              "Un movimento interno non può generare variazioni di giacenza !");
    // Only the party changes: the group is exclusive, so this releases "RB_INTERNO", while the
    // document and stock choices stay as clicked before the refusal.
    form->findChild<QRadioButton*>("RB_COMM")->click();
    form->Button("SALVA")->click();
  });
  window.Button("NUOVO")->click();
  window.Table().GoTop();
  // "_" for no document, "I" for the job order, "S" for the unload. "RB_INTERNO" is also stored as
  // "I", as the next test shows, so the stock letter tells the two apart on loading.
  EXPECT_EQ(window.Table().CAUSALE(), "_IS");
  EXPECT_EQ(rt::RTrim(window.Table().DESCRIZ()), "SCARICO COMMESSA");

  // MODIFICA stays disabled until the window is opened again.
  CAUSALI again;
  again.show();
  ASSERT_TRUE(again.ButtonEnabled("MODIFICA"));
  testsupport::WhenModal<CAUSALIFORM>([](CAUSALIFORM* form) {
    EXPECT_FALSE(form->Description()->isEnabled());
    // A stored "I" with a stock effect is a job-order reason and shows so.
    EXPECT_TRUE(form->findChild<QRadioButton*>("RB_COMM")->isChecked());
    // Changes the stock letter alone, taking "_IS" to "_IC".
    form->findChild<QRadioButton*>("RB_CARICO")->click();
    form->Button("SALVA")->click();
  });
  again.Button("MODIFICA")->click();
  again.Table().GoTop();
  EXPECT_EQ(again.Table().CAUSALE(), "_IC");
}

// A new reason chosen by keys alone: Tab into each group of radio buttons,
// the arrows to the choice, F5. What the arrows land on is what is stored.
TEST_F(CausaliWindowTest, TheArrowsInARadioGroupChooseWhatTheyLandOn) {
  CAUSALI window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto focusName = [] {
    return QApplication::focusWidget() == nullptr ? std::string("none")
                                                   : QApplication::focusWidget()->objectName().toStdString();
  };
  const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
  const auto acted = testsupport::WhenModal<CAUSALIFORM>([&](CAUSALIFORM* form) {
    QTest::keyClicks(form->Description(), "trasferimento tra sedi");
    key(Qt::Key_Tab);
    // Tab enters a group at its checked button, here the one preset for a new reason, not at the
    // first button.
    EXPECT_EQ(focusName(), "RB_EMESSO");
    key(Qt::Key_Up);
    EXPECT_EQ(focusName(), "RB_NODOC");
    key(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "RB_FORNITORE");
    // Two steps from "RB_FORNITORE", id 1, pass "RB_CLIENTE" and reach "RB_INTERNO", id 3. Each
    // arrow also checks the button it lands on.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(focusName(), "RB_INTERNO");
    key(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "RB_INVARIATA");
    // Stock is still unchanged, so the internal movement is accepted this time.
    key(Qt::Key_F5);
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  ASSERT_TRUE(testsupport::WaitActedAndClosed(acted));
  EXPECT_TRUE(sink_.Entries().empty()) << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  // Reads through a table object of its own, so the check does not depend on the window's record
  // position.
  CAUSALTR stored({}, true, true);
  stored.GoTop();
  ASSERT_FALSE(stored.Eof());
  EXPECT_EQ(rt::RTrim(stored.DESCRIZ()), "TRASFERIMENTO TRA SEDI");
  EXPECT_EQ(stored.CAUSALE(), "_I_");
}

}  // namespace causali_test
}  // namespace tables
