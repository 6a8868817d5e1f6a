// The bank-receipt windows driven as a user does: ticking by keyboard, the
// flow button, the register's tabs and actions, leaving.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>

#include "platform/gui/data_browser.h"
#include "platform/testing/wait_for.h"
#include "riba/riba_dialog.h"
#include "riba/riba_test_support.h"
#include "riba/riflux.h"
#include "riba/todo_fields.h"
#include "ui/refused_keys.h"

namespace riba {
namespace {

using zubo::testwait::WaitFor;

using testsupport::Due;

class RibaWindowsTest : public testsupport::RibaTest {
 protected:
  void SetUp() override {
    RibaTest::SetUp();
    std::filesystem::create_directory(root_.file("export"));
    env_.sia = "A1B2C";
    env_.exportFolder = root_.file("export/");
    env_.programFolder = root_.file("prog/");
    env_.workingYear = "2024";
    env_.today = rt::Date::FromYmd(2024, 3, 20);
    env_.company = {"Rossi S.r.l.", "IT01234567897"};
    AddSubject("Bianchi Mario");
    todo_ = OpenTodo();
  }

  duedates::reports::RibaOpening Opening(std::string mode = "P", bool paga = false) {
    duedates::reports::RibaOpening o;
    o.from = "01/03/24";
    o.to = "31/03/24";
    o.paga = paga;
    o.total = 1234.5;
    o.bank = "Banca Due Ag. 1";
    o.abi = "03069";
    o.cab = "01600";
    o.account = "000012345678";
    o.mode = std::move(mode);
    return o;
  }

  size_t WorkRows() {
    S_RIBA work({}, true, true);
    size_t n = 0;
    for (work.GoTop(); !work.Eof(); work.Skip()) ++n;
    return n;
  }

  FlowEnv env_;
  std::unique_ptr<data::DataTable> todo_;
};

TEST_F(RibaWindowsTest, SelectionTicksByKeyboardAndIssuesTheFlow) {
  AddDue({.data = rt::Date::FromYmd(2024, 3, 5), .importo = 100, .rbok = "Z"});
  AddDue({.data = rt::Date::FromYmd(2024, 3, 6), .importo = 20.5, .rbok = "Z"});
  int stored = 0;
  QPointer<RIBA> dialog = new RIBA(nullptr, *todo_, Opening(), env_, [&] { ++stored; });
  dialog->show();
  EXPECT_EQ(dialog->windowTitle(), "Emissione Ricevute Bancarie");
  EXPECT_EQ(dialog->findChild<QLabel*>("FT_PERIODO")->text(), "dal: 01/03/24     al: 31/03/24");
  EXPECT_EQ(dialog->Field("CTSCAD")->text(), "1.234,50");
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "");
  EXPECT_FALSE(dialog->Button("FLUSSO")->isEnabled());
  dialog->Browser()->setFocus();
  QTest::keyClick(dialog->Browser(), Qt::Key_Space);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "100,00");
  EXPECT_TRUE(dialog->Button("FLUSSO")->isEnabled());
  QTest::keyClick(dialog->Browser(), Qt::Key_Down);
  QTest::keyClick(dialog->Browser(), Qt::Key_X);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "120,50");
  QTest::keyClick(dialog->Browser(), Qt::Key_Space);
  EXPECT_EQ(dialog->Field("TOT_RIBA")->text(), "100,00");
  QTest::keyClicks(dialog->Field("CDES"), "Marzo");
  QTest::mouseClick(dialog->Button("FLUSSO"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); }, "the selection window closed by the flow"));
  EXPECT_EQ(stored, 1);
  EXPECT_TRUE(std::filesystem::exists(root_.file("export/Marzo.cbi")));
  EXPECT_EQ(DueText(1, "RBOK"), "G");
  EXPECT_EQ(DueText(2, "RBOK"), "Z");
  EXPECT_EQ(WorkRows(), 2u);  // the rows stay until the next selection
}

// The flow's description holds 20 characters, the width of its register
// field: the 21st typed is refused with a word beside the box.
TEST_F(RibaWindowsTest, TheFlowDescriptionSaysItsLimit) {
  QPointer<RIBA> dialog = new RIBA(nullptr, *todo_, Opening(), env_, [] {});
  dialog->show();
  QLineEdit* description = dialog->Field("CDES");
  description->setFocus();
  QTest::keyClicks(description, "RIBA DICEMBRE CLIENT");
  QTest::keyClicks(description, "I");
  EXPECT_EQ(description->text(), "RIBA DICEMBRE CLIENT");
  EXPECT_TRUE(ui::LastRefusedKeyNotice().contains("Flusso")) << ui::LastRefusedKeyNotice().toStdString();
  EXPECT_TRUE(ui::LastRefusedKeyNotice().contains("al massimo 20 caratteri")) << ui::LastRefusedKeyNotice().toStdString();
  delete dialog;
}

TEST_F(RibaWindowsTest, PayableSideAndStoredFlowShowWhatTheyMayDoAndAbandonEmptiesTheWorkTable) {
  AddDue({.data = rt::Date::FromYmd(2024, 3, 5), .paga = true});
  QPointer<RIBA> payable = new RIBA(nullptr, *todo_, Opening("N", true), env_);
  payable->show();
  EXPECT_EQ(payable->windowTitle(), "Pagamento Ricevute Bancarie");
  EXPECT_TRUE(payable->Button("FLUSSO")->isHidden());
  EXPECT_TRUE(payable->Field("CDES")->isHidden());
  EXPECT_EQ(payable->Browser()->model()->headerData(0, Qt::Horizontal).toString(), "Fornitore");
  EXPECT_EQ(WorkRows(), 1u);
  QTest::keyClick(payable, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return payable.isNull(); }, "the payable window closed by Esc"));
  EXPECT_EQ(WorkRows(), 0u);

  duedates::reports::RibaOpening stored = Opening("P");
  stored.storedFlow = "2400001";
  stored.storedName = "Marzo";
  QPointer<RIBA> detail = new RIBA(nullptr, *todo_, stored, env_);
  EXPECT_FALSE(detail->Field("CDES")->isEnabled());
  EXPECT_EQ(detail->Field("CDES")->text(), "Marzo");
  EXPECT_TRUE(detail->Button("FLUSSO")->isEnabled());
  detail->ABBANDONA();
  ASSERT_TRUE(WaitFor([&] { return detail.isNull(); }, "the stored flow's window closed"));
}

TEST_F(RibaWindowsTest, RegisterTabsActionsAndLeaving) {
  AddDue({.data = rt::Date::FromYmd(2024, 3, 5), .rbok = "G", .nflup = "2400001"});
  {
    RIBAFL reg;
    ASSERT_EQ(data::AppendRecord(reg,
                                 [](db::DbServer& t) {
                                   auto& r = static_cast<RIBAFL&>(t);
                                   return r.NFLUX("2400001") && r.TFLUX("P") && r.NOMFLU("Marzo") &&
                                          r.DATAFLU(rt::Date::FromYmd(2024, 3, 6));
                                 }),
              data::WriteResult::kWritten);
  }
  QPointer<RIFLUX> window = new RIFLUX(nullptr, *todo_, Opening(), env_);
  window->show();
  EXPECT_EQ(window->windowTitle(), "Flussi Ricevute Bancarie");
  EXPECT_EQ(window->Button("ELIMINA")->text(), "Richiama flusso");
  EXPECT_TRUE(window->Button("MODIFICA")->isEnabled());
  EXPECT_EQ(window->Browser()->model()->rowCount(), 1);
  window->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(window->Button("ELIMINA")->text(), "Elimina flusso");
  EXPECT_FALSE(window->Button("MODIFICA")->isEnabled());
  EXPECT_FALSE(window->Button("ELIMINA")->isEnabled());
  window->Tabs()->setCurrentIndex(0);
  QTest::mouseClick(window->Button("ELIMINA"), Qt::LeftButton);
  EXPECT_EQ(DueText(1, "NFLUR"), "2400001");
  EXPECT_FALSE(window->Button("ELIMINA")->isEnabled());
  window->Tabs()->setCurrentIndex(2);
  EXPECT_EQ(window->Browser()->model()->rowCount(), 1);
  window->ABBANDONA();
  ASSERT_TRUE(WaitFor([&] { return window.isNull(); }, "the register closed"));
  EXPECT_EQ(WorkRows(), 0u);
}

TEST_F(RibaWindowsTest, TheKeysOfATabbedWindowChangeTheRegistersTab) {
  QPointer<RIFLUX> window = new RIFLUX(nullptr, *todo_, Opening(), env_);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(window->Tabs()->currentIndex(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(window->Tabs()->currentIndex(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);  // before the first: the last
  EXPECT_EQ(window->Tabs()->currentIndex(), 2);
  window->ABBANDONA();
  ASSERT_TRUE(WaitFor([&] { return window.isNull(); }, "the register closed"));
}

}  // namespace
}  // namespace riba
