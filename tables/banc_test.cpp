#include "tables/banc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "platform/rt/text.h"
#include "data/record_write.h"
#include "platform/testing/wait_for.h"
#include "tables/tables_gui_test_support.h"

namespace tables {
namespace banc_test {

using Event = rt::RecordingSink::Event;

class BancWindowTest : public testsupport::CodeTablesTest {
 protected:
  void SetUp() override {
    CodeTablesTest::SetUp();
    BANKT bank;
    ASSERT_EQ(data::AppendRecord(bank, [&](db::DbServer&) {
                return bank.DES("BANCA UNO") && bank.AGENZIA("FILIALE B") && bank.ABI("05428") && bank.CAB("11101") &&
                       bank.PDC("1.2.3");
              }),
              data::WriteResult::kWritten);
  }
};

TEST_F(BancWindowTest, MakeACompanyBankByTypingItsIban) {
  BANC window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(window.TBBANK()->tabText(0), "Aziendali");
  EXPECT_FALSE(window.ButtonEnabled("METTILEVA"));  // no company bank yet
  EXPECT_FALSE(window.ButtonEnabled("NUOVO"));
  EXPECT_FALSE(window.SearchBox("CDES")->isEnabled());

  window.TBBANK()->setCurrentIndex(1);
  ASSERT_TRUE(window.ButtonEnabled("METTILEVA"));
  QTest::keyClicks(window.SearchBox("CDES"), "banca u");
  ASSERT_FALSE(window.Table().Eof());

  testsupport::WhenModal<BANCFORM>([this](BANCFORM* card) {
    EXPECT_EQ(card->windowTitle(), "Inserimento nuovo rapporto BANCA");
    EXPECT_FALSE(card->Edit("CABI")->isEnabled());
    // Typed box by box: each full box passes the focus on; the seventh
    // (three characters for Italy) passes it to the BIC, and leaving it runs
    // the IBAN test.
    const char* pieces[] = {"it60", "X054", "2811", "1010", "0000", "0123", "456"};
    for (int k = 1; k <= 7; ++k) {
      QTest::keyClicks(card->CIBAN(k), pieces[k - 1]);
      EXPECT_EQ(card->focusWidget(), k < 7 ? card->CIBAN(k + 1) : card->Edit("CBIC")) << k;
    }
    EXPECT_EQ(card->CIBAN(1)->text(), "IT60");
    EXPECT_FALSE(card->CIBAN(8)->isEnabled());
    QFocusEvent left(QEvent::FocusOut);
    QApplication::sendEvent(card->CIBAN(7), &left);
    EXPECT_EQ(card->Edit("CCC")->text(), "000000123456");
    EXPECT_EQ(card->CODIBAN(), "IT60X0542811101000000123456");
    EXPECT_TRUE(sink_.Texts(Event::Error).empty());
    card->Button("SALVA")->click();
  });
  window.Button("METTILEVA")->click();
  EXPECT_EQ(window.TBBANK()->currentIndex(), 0);  // back on the company banks
  ASSERT_FALSE(window.Table().Eof());
  EXPECT_EQ(window.Table().BAZ(), "X");
  EXPECT_EQ(rt::RTrim(window.Table().IBAN()), "IT60X0542811101000000123456");
  EXPECT_TRUE(window.Table().Locks().empty());
  EXPECT_FALSE(window.Browser()->isColumnHidden(4));  // "C/C" on the company tab
}

// The keys of a tabbed window change the tab from wherever the focus is:
// the company tab has no field to type into.
TEST_F(BancWindowTest, TheKeysOfATabbedWindowChangeTheTab) {
  BANC window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  };
  press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(window.TBBANK()->currentIndex(), 1);
  EXPECT_TRUE(window.SearchBox("CDES")->isEnabled());
  press(Qt::Key_Tab, Qt::ControlModifier);  // past the last: the first again
  EXPECT_EQ(window.TBBANK()->currentIndex(), 0);
  press(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(window.TBBANK()->currentIndex(), 1);
}

// F2 on the firm's banks, where no bank is entered, says where banks are
// made; on "Tutte" it opens the new bank's card.
TEST_F(BancWindowTest, F2OnTheFirmsBanksSaysWhereBanksAreMade) {
  BANC window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_EQ(window.TBBANK()->currentIndex(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Information).back().find("pagina \"Tutte\""), std::string::npos);
  EXPECT_NE(sink_.Texts(Event::Information).back().find("Aggiungi alle banche Aziendali"), std::string::npos);

  window.TBBANK()->setCurrentIndex(1);
  const auto card = testsupport::WhenModal<BANCFORM>([](BANCFORM* c) { c->reject(); });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  EXPECT_TRUE(testsupport::WaitActedAndClosed(card));
  EXPECT_EQ(sink_.Texts(Event::Information).size(), 1u);
}

TEST_F(BancWindowTest, LockedElsewhereAndPicker) {
  {
    BANC window;
    window.TBBANK()->setCurrentIndex(1);
    BANKT theirs;
    theirs.GoTop();
    ASSERT_TRUE(theirs.RLock());
    window.Button("METTILEVA")->click();  // no card opens
    EXPECT_EQ(sink_.Texts(Event::Warning).back(), "La banca è utilizzata da un altro operatore !\rRiprovare più tardi.");
    sink_.AnswerNext(true);
    window.Button("ELISEL")->click();
    EXPECT_EQ(sink_.Texts(Event::Warning).back(),
              "La banca è utilizzata da un altro operatore !\rRiprovare la cancellazione più tardi.");
    EXPECT_EQ(window.Table().CountLive(), 1u);
  }

  std::string chosen;
  BANC picker(true, [&chosen](const BANKT& bank) { chosen = rt::RTrim(bank.DES()); });
  EXPECT_EQ(picker.TBBANK()->count(), 1);
  EXPECT_EQ(picker.Button("METTILEVA"), nullptr);
  QTest::keyClicks(picker.SearchBox("CABI"), "99");
  // Nothing to hand over: the buttons follow by a queued update.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.ButtonEnabled("ELISEL"); }, 20000));
  picker.SearchBox("CABI")->clear();
  QTest::keyClicks(picker.SearchBox("CABI"), "054");
  // The buttons follow the search once its queued update has run.
  (void)QTest::qWaitFor([&picker] { return picker.ButtonEnabled("ELISEL"); }, 20000);
  picker.Button("ELISEL")->click();
  EXPECT_EQ(chosen, "BANCA UNO");
}

// In the picker a bank is chosen by Return or a double click on the list,
// and a bank not there yet is entered with NUOVO and handed back at once.
TEST_F(BancWindowTest, PickerChoosesByReturnDoubleClickAndANewBank) {
  enum class Way { kReturn, kDoubleClick, kNew };
  for (const Way way : {Way::kReturn, Way::kDoubleClick, Way::kNew}) {
    std::string chosen;
    BANC picker(true, [&chosen](const BANKT& bank) { chosen = rt::RTrim(bank.DES()) + "/" + rt::RTrim(bank.CAB()); });
    picker.show();
    picker.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.ButtonEnabled("ELISEL"); }, 20000));
    picker.Browser()->setFocus();
    switch (way) {
      case Way::kReturn:
        QTest::keyClick(picker.Browser(), Qt::Key_Return);
        break;
      case Way::kDoubleClick: {
        const QRect cell = picker.Browser()->visualRect(picker.Browser()->model()->index(0, 2));
        QTest::mouseDClick(picker.Browser()->viewport(), Qt::LeftButton, {}, cell.center());
        break;
      }
      case Way::kNew:
        ASSERT_TRUE(picker.ButtonEnabled("NUOVO"));
        testsupport::WhenModal<BANCFORM>([](BANCFORM* card) {
          EXPECT_EQ(card->windowTitle(), "Inserimento nuova BANCA");
          QTest::keyClicks(card->Edit("CABI"), "03069");
          QTest::keyClicks(card->Edit("CDES"), "banca due");
          QTest::keyClicks(card->Edit("CCAB"), "01600");
          QTest::keyClicks(card->Edit("CAGENZIA"), "centro");
          // Tab passes through the notes instead of typing into them.
          auto* notes = card->findChild<QPlainTextEdit*>("CNOTE");
          notes->setFocus(Qt::TabFocusReason);
          QTest::keyClick(notes, Qt::Key_Tab);
          EXPECT_FALSE(notes->hasFocus());
          EXPECT_EQ(notes->toPlainText(), "");
          card->Button("SALVA")->click();
        });
        QTest::keyClick(picker.Browser(), Qt::Key_F2);
        break;
    }
    const std::string expected = way == Way::kNew ? "BANCA DUE/01600" : "BANCA UNO/11101";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !chosen.empty(); }, 20000)) << static_cast<int>(way);
    EXPECT_EQ(chosen, expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.isVisible(); }, 20000));
  }
}

}  // namespace banc_test
}  // namespace tables
