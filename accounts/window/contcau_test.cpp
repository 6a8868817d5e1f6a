#include "accounts/window/contcau.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "accounts/accounts_test_support.h"
#include "accounts/reasons_logic.h"
#include "base/globals.h"
#include "platform/testing/wait_for.h"
#include "tables/tables_gui_test_support.h"

namespace accounts {
namespace {

class ContcauTest : public testsupport::AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    SmallChart();
    AddAccount("P", "30. 1.    1", "DEBITI", "ERARIO", "IVA VENDITE");
    shell::Glob().accounts.ivaV = "30. 1.    1";
    shell::Glob().accounts.ivaS = "";
  }
  shell::GlobalsGuard globals_;
};

TEST_F(ContcauTest, ANewSalesReasonGetsItsVatLineAndAHandLineBeforeIt) {
  int picks = 0;
  CONTCAU w(nullptr, [&](QWidget*) {
    ++picks;
    return AccountChoice{" 5. 1.   12", "ROSSI SPA"};
  });
  w.show();
  // No reason yet: nothing to add lines to.
  EXPECT_FALSE(w.Button("ADDRIGA")->isEnabled());
  EXPECT_FALSE(w.SideButton()->isEnabled());
  auto acted = tables::testsupport::WhenModal<NEWCAU>([](NEWCAU* d) {
    EXPECT_EQ(d->Tipo()->count(), 7);  // no suspended-VAT account: seven types
    QTest::keyClicks(d->Causale(), "Vendita");
    d->SALVA();  // no type: stays open
    EXPECT_TRUE(d->isVisible());
    d->Tipo()->setCurrentText("Vendite");
    d->SALVA();
  });
  w.NUOVO();
  EXPECT_TRUE(*acted);
  EXPECT_EQ(w.ReasonList()->currentText(), "Vendita");
  EXPECT_EQ(w.TypeField()->text(), "Vendite");
  ScopeLines(w.Lines(), "Vendita");
  ASSERT_FALSE(w.Lines().Eof());
  EXPECT_EQ(w.Lines().TC(), "V");
  w.UpdateButtons();
  ASSERT_TRUE(w.Button("ADDRIGA")->isEnabled());
  w.ADDRIGA();
  EXPECT_EQ(picks, 1);
  ScopeLines(w.Lines(), "Vendita");
  EXPECT_EQ(w.Lines().CONTO(), " 5. 1.   12");
  EXPECT_EQ(w.Lines().DA(), "D");
  EXPECT_EQ(w.Lines().ORDINE(), "  1");
  w.CAPTIONDA();
  EXPECT_EQ(w.SideButton()->text(), "Avere");
  w.TOGGLEDA();
  EXPECT_EQ(w.SideButton()->text(), "Dare");
  w.Lines().Skip(1);
  w.DELRIGA();  // the VAT line stays
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).size(), 1u);
  sink_.AnswerNext(true);
  w.ELIMINA();
  EXPECT_EQ(w.ReasonList()->count(), 0);
  EXPECT_EQ(w.TypeField()->text(), "");
}

TEST_F(ContcauTest, OpeningChecksTheSettingsWhileTheCheckIsOn) {
  shell::Glob().parameterTest = true;
  shell::Glob().rightsLetter = "V";
  CONTCAU w(nullptr);
  sink_.AnswerNext(true);
  w.POSTINIT();
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question).size(), 1u);
}

}  // namespace
}  // namespace accounts

namespace accounts {
namespace {

TEST_F(ContcauTest, TheNewReasonDialogShowsItsCodeFieldWhole) {
  QWidget owner;
  owner.show();
  NEWCAU dialog(&owner);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The 30-character code field, widened when the dialog shows, is not cut
  // by the dialog's edge.
  QLineEdit* code = dialog.Causale();
  EXPECT_GE(dialog.contentsRect().right(), code->geometry().right());
  EXPECT_GE(code->width(), code->minimumWidth());
}

}  // namespace
}  // namespace accounts
namespace accounts {
namespace {

// The side of a line by keys: Tab from the lines reaches the side button,
// and Space, Return or Enter there turns the line's side, read back from
// the table each time.
TEST_F(ContcauTest, TheSideButtonAnswersTheKeys) {
  CONTCAU w(nullptr, [&](QWidget*) { return AccountChoice{" 5. 1.   12", "ROSSI SPA"}; });
  w.show();
  auto acted = tables::testsupport::WhenModal<NEWCAU>([](NEWCAU* d) {
    QTest::keyClicks(d->Causale(), "Vendita");
    d->Tipo()->setCurrentText("Vendite");
    d->SALVA();
  });
  w.NUOVO();
  ASSERT_TRUE(*acted);
  w.UpdateButtons();
  w.ADDRIGA();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.Browser()->setFocus();
  for (int i = 0; i < 20 && QApplication::focusWidget() != w.SideButton(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), w.SideButton());
  // The line the window stands on, as stored.
  const uint32_t line = w.Lines().RecNo();
  const auto side = [line] {
    CAUCON lines({}, true, true);
    lines.GoTo(line);
    return lines.DA();
  };
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    const std::string before = side();
    QTest::keyClick(w.SideButton(), key);
    EXPECT_EQ(side(), before == "D" ? "A" : "D") << key;
    EXPECT_EQ(w.SideButton()->text().toStdString(), side() == "D" ? "Avere" : "Dare") << key;
  }
}

}  // namespace
}  // namespace accounts
