// An invoice's receipt taken on its document by keys over the program's own
// windows (the sales list, F3, F10, "Incasso", F5), the entry proposed left
// by Esc without saving: the clerk is told the payment stands without its
// entry and asked whether to take it back. Yes takes it back whole, as its
// deletion does; No, or the default, keeps it, its entry to be made later
// from the payments' page. Payment, entry and due date read from disk.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "data/record_write.h"
#include "documents/form/moviform.h"
#include "documents/lists/movimenti.h"
#include "documents/print/movipaga.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "journal/prnotaform.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "records/nprot.h"
#include "shell/window/mainwindow.h"
#include "tables/tables_gui_test_support.h"

namespace {

using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::PressKey;
using wiring::testsupport::PutRecord;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

// Today's year; invoice 1 of 10 January (61,00) of a customer with its one
// open due date of 61,00; the chart and a receipt's reason; the proposal of
// entries on.
class PaymentEntryLeft : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    year_ = shell::DEMODAY().Year();
    LogInWithYears({std::to_string(year_).c_str()});
    shell::Globals& g = shell::Glob();
    g.accounts.mastroC = " 1";
    g.settings.autoC = true;
    const std::string folder = g.yearFolder;
    for (const auto& [code, name] : {std::pair{" 1. 1.    1", "NERI SNC"}, std::pair{" 4. 1.    1", "CASSA"}}) {
      PutRecord("PDC", folder, {{"PE", std::string("P")}, {"CODICE", std::string(code)}, {"DES_SUBCON", std::string(name)}});
    }
    wiring::testsupport::AddReason(folder, "INCASSO", "G",
                                   {{" 1. 1.    1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    const rt::Date day = rt::Date::FromYmd(year_, 1, 10);
    PutRecord("MOVIDOC", folder,
              {{"CAUSALE", std::string("BVF")}, {"NUMPROT", rt::PadL(rt::AllTrim(*protocol), 12)},
               {"IDENTIPROT", rt::PadL(rt::AllTrim(*protocol), 12)}, {"NUMDOC", rt::PadL("1", 15)},
               {"DATADOC", day}, {"DATAPROT", day}, {"NOME", std::string("NERI SNC")}, {"IMPORTO", 50.0},
               {"IVA", 11.0}, {"STATO", std::string("R")}, {"PNOTA", std::string("1")}});
    duedates::TODO todo(folder);
    ASSERT_TRUE(todo.IsOpen());
    ASSERT_EQ(data::AppendRecord(todo,
                                 [&](db::DbServer&) {
                                   return todo.DATA(rt::Date::FromYmd(year_, 1, 31)) && todo.SOGGETTO("NERI SNC") &&
                                          todo.IMPORTO(61) && todo.N_PROT(rt::PadL(rt::AllTrim(*protocol), 12)) &&
                                          todo.NDOC(rt::PadL("1", 15)) && todo.DATADOC(day) && todo.CAUSALE("PVF") &&
                                          todo.OK(duedates::kOpen) && todo.PNOTAOK(true);
                                 }),
              data::WriteResult::kWritten);
    due_ = todo.RecNo();
    wiring::testsupport::NoAccountPicker();
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  // The sales list on its page `tab`, showing its one record.
  documents::lists::MOVIMENTI* SalesList(const char* tab) {
    main_.Dispatch("_VENDITE");
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    documents::lists::MOVIMENTI* list = nullptr;
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list = l;
    }
    if (list == nullptr) return nullptr;
    for (int i = 0; i < list->Tabs()->count(); ++i) {
      if (list->Tabs()->tabText(i) == tab) list->Tabs()->setCurrentIndex(i);
    }
    EXPECT_TRUE(WaitFor([list] { return list->Browser()->model()->rowCount() == 1; }, std::string("the page ") + tab));
    main_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main_));
    list->Browser()->setFocus();
    return list;
  }

  // F3 on the invoice, F10, "Incasso" of what it owes, F5: the entry
  // proposed, in front.
  void ReceivePayment() {
    ASSERT_NE(SalesList("Fatture"), nullptr);
    auto paid = tables::testsupport::WhenModal<QDialog>([](QDialog* dialog) {
      auto* choice = dialog->findChild<QRadioButton*>("RB_PAGA");
      ASSERT_NE(choice, nullptr);
      choice->setFocus();
      QTest::keyClick(choice, Qt::Key_Space);
      QTest::keyClick(choice, Qt::Key_F5);
    });
    PressKey(Qt::Key_F3);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the invoice"));
    PressKey(Qt::Key_F10);
    ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(paid));
    ASSERT_TRUE(WaitFor([] { return wiring::testsupport::ShownProposal() != nullptr; }, "the payment's entry proposed"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning));
  }

  // Esc on the entry proposed, the question answered `answer`.
  void LeaveTheProposal(std::optional<bool> answer) {
    QPointer<journal::PRNOTAFORM> entry = wiring::testsupport::ShownProposal();
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    if (answer) sink_.AnswerNext(*answer);
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the proposal left"));
  }

  // "amount [entry]" of each payment standing, from disk.
  static std::vector<std::string> Payments() {
    documents::MOVIDOC t({}, true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (t.CAUSALE().starts_with("P")) {
        out.push_back(rt::FormatItalian(t.IMPORTO(), 2, false) + " [" + rt::AllTrim(t.PNOTA()) + "]");
      }
    }
    return out;
  }
  std::string DueDateState() const {
    duedates::TODO t({}, true, true);
    if (!t.GoTo(due_)) return "none";
    return t.OK() == duedates::kSettled ? "settled" : t.OK() == duedates::kOpen ? "open" : t.OK();
  }

  int year_ = 0;
  uint32_t due_ = 0;
  shell::MAINWINDOW main_{false};
};

struct LeftCase {
  const char* name;
  std::optional<bool> answer;  // nullopt: the question's default
  std::vector<std::string> payments;
  const char* dueDate;
};

void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class PaymentEntryLeftAnswered : public PaymentEntryLeft, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(PaymentEntryLeftAnswered, EscOnTheProposalAsksWhetherThePaymentIsTakenBack) {
  const LeftCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(ReceivePayment());
  ASSERT_EQ(Payments(), std::vector<std::string>{"61,00 []"});
  ASSERT_EQ(DueDateState(), "settled");
  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(LeaveTheProposal(c.answer));
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_NE(asked[0].find("il pagamento (INCASSO FATTURA n° 1 del " + rt::DTOC(rt::Date::FromYmd(year_, 1, 10)) +
                          " - NERI SNC, € 61,00 del " + rt::DTOC(shell::DEMODAY()) +
                          ") resta registrato senza il suo movimento"),
            std::string::npos)
      << asked[0];
  EXPECT_NE(asked[0].find("'Documenti > Vendite', pagina Incassi, dell'anno " + std::to_string(year_) +
                          ": aprire il pagamento (F3) e salvarlo (F5)"),
            std::string::npos)
      << asked[0];
  EXPECT_EQ(sink_.PendingAnswers(), 0u);
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{});
  EXPECT_EQ(Payments(), c.payments);
  journal::PNOTAD lines({}, true, true);
  EXPECT_EQ(lines.CountLive(), 0u);
  EXPECT_EQ(DueDateState(), c.dueDate);
}

INSTANTIATE_TEST_SUITE_P(Answers, PaymentEntryLeftAnswered,
                         ::testing::Values(LeftCase{"YesTakesItBackWhole", true, {}, "open"},
                                           LeftCase{"NoKeepsItWithoutItsEntry", false, {"61,00 []"}, "settled"},
                                           LeftCase{"TheDefaultKeepsIt", std::nullopt, {"61,00 []"}, "settled"}),
                         [](const ::testing::TestParamInfo<LeftCase>& i) { return std::string(i.param.name); });

// The payment kept, its entry is made later by the road the question
// names: the sales list's receipts, F3 on the payment, F5 in the payments
// window: the entry is proposed again and F5 saves it with the payment.
TEST_F(PaymentEntryLeft, TheRoadTheQuestionNamesProposesTheKeptPaymentsEntry) {
  ASSERT_NO_FATAL_FAILURE(ReceivePayment());
  ASSERT_NO_FATAL_FAILURE(LeaveTheProposal(false));
  if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
  ASSERT_NE(SalesList("Incassi"), nullptr);
  auto saved = tables::testsupport::WhenModal<documents::MOVIPAGA>(
      [](documents::MOVIPAGA* window) { QTest::keyClick(window->List(), Qt::Key_F5); });
  PressKey(Qt::Key_F3);
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(saved));
  ASSERT_TRUE(WaitFor([] { return wiring::testsupport::ShownProposal() != nullptr; }, "the entry proposed again"))
      << ::testing::PrintToString(sink_.Texts(Event::Warning));
  QPointer<journal::PRNOTAFORM> entry = wiring::testsupport::ShownProposal();
  entry->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved"))
      << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(Payments(), std::vector<std::string>{"61,00 [1]"});
  journal::PNOTAD lines({}, true, true);
  EXPECT_EQ(lines.CountLive(), 2u);
  EXPECT_EQ(DueDateState(), "settled");
}

}  // namespace
