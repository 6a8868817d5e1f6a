// An invoice's due date settled from the agenda ("Evadi", with its entry)
// on a day the journal book is printed to, over the program's own windows:
// the clerk is offered the day after the print as the payment's
// registration date and says Yes. The payment record, its entry's header,
// carries that day whether or not a receipt's reason lets its entry be
// saved; the due date keeps the day the money came. Payment, due date and
// entry lines from disk.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/folders.h"
#include "base/globals.h"
#include "data/record_write.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "duedates/logic/memo_editor.h"
#include "journal/prnotaform.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "records/nprot.h"
#include "settings/parac.h"
#include "shell/window/mainwindow.h"

namespace printed_day_payment {
namespace {

using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

rt::Date D(int m, int d) { return rt::Date::FromYmd(2026, m, d); }

journal::PRNOTAFORM* ShownEntry() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<journal::PRNOTAFORM*>(w); form != nullptr && form->isVisible()) return form;
  }
  return nullptr;
}

// 2026, entries of payments proposed, the journal book printed
// definitively to 16/12/26; invoice 1 of 10/12/26 (61,00) of a customer
// with its open due date of 31/12/26, its own reason on the customers'
// master; a receipt's reason when the parameter says so.
class PrintedDayPaymentRoad : public wiring::testsupport::FreshDataFolderTest,
                              public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    LogInWithYears({"2026"});
    shell::Globals& g = shell::Glob();
    g.accounts.mastroC = " 1";
    g.settings.autoC = true;
    folder_ = shell::YearFolderOf(g.dataFolder, "2026");
    for (const auto& [code, name] : {std::pair{" 1. 1.    1", "NERI SNC"}, std::pair{" 4. 1.    1", "CASSA"}}) {
      wiring::testsupport::PutRecord(
          "PDC", folder_, {{"PE", std::string("P")}, {"CODICE", std::string(code)}, {"DES_SUBCON", std::string(name)}});
    }
    wiring::testsupport::AddReason(folder_, "FATTURA VENDITA", "V", {{" 1. 1.    1", "CLIENTE", "D", ""}});
    if (GetParam()) {
      wiring::testsupport::AddReason(folder_, "INCASSO FATTURA", "C",
                                     {{" 1. 1.    1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
    }
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    wiring::testsupport::PutRecord(
        "MOVIDOC", folder_,
        {{"CAUSALE", std::string("BVF")}, {"NUMPROT", rt::PadL(rt::AllTrim(*protocol), 12)},
         {"NUMDOC", rt::PadL("1", 15)}, {"DATADOC", D(12, 10)}, {"DATAPROT", D(12, 10)},
         {"NOME", std::string("NERI SNC")}, {"IMPORTO", 50.0}, {"IVA", 11.0}, {"STATO", std::string("R")}});
    duedates::TODO todo(folder_);
    ASSERT_TRUE(todo.IsOpen());
    ASSERT_EQ(data::AppendRecord(todo,
                                 [&](db::DbServer&) {
                                   return todo.DATA(D(12, 31)) && todo.SOGGETTO("NERI SNC") && todo.IMPORTO(61) &&
                                          todo.N_PROT(rt::PadL(rt::AllTrim(*protocol), 12)) &&
                                          todo.NDOC(rt::PadL("1", 15)) && todo.DATADOC(D(12, 10)) &&
                                          todo.CAUSALE("PVF") && todo.OK(duedates::kOpen) && todo.PNOTAOK(true);
                                 }),
              data::WriteResult::kWritten);
    due_ = todo.RecNo();
    ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(12, 16), 1, ""}));
    wiring::testsupport::NoAccountPicker();
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  // "date amount [entry]" of each payment, from disk.
  std::vector<std::string> Payments() const {
    documents::MOVIDOC t(folder_, true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (!t.CAUSALE().starts_with("P")) continue;
      out.push_back(rt::DTOC(t.DATAPROT()) + " " + rt::FormatItalian(t.IMPORTO(), 2, false) + " [" +
                    rt::AllTrim(t.PNOTA()) + "]");
    }
    return out;
  }

  // "date side amount" of each line of the journal, from disk.
  std::vector<std::string> Lines() const {
    journal::PNOTAD t(folder_, true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back(rt::DTOC(t.DATAPROT()) + " " + t.DA() + " " + rt::FormatItalian(t.DARE() + t.AVERE(), 2, false));
    }
    return out;
  }

  std::string folder_;
  uint32_t due_ = 0;
  shell::MAINWINDOW main_{false};
};

// "Evadi" for 30,00 on 16/12/26, the entry asked for: Yes moves the
// registration to 17/12/26, No to keeping the rest asked. With the
// receipt's reason the entry is proposed on the 17th and saved; without it
// the clerk is told that a receipt's reason is missing and no entry is
// written. Either way the payment carries the 17th, the due date the 16th.
TEST_P(PrintedDayPaymentRoad, ThePaymentCarriesTheRegistrationDateTheClerkAcceptedWithOrWithoutItsEntry) {
  const bool reason = GetParam();
  {
    duedates::TODO todo(folder_);
    ASSERT_TRUE(todo.GoTo(due_));
    duedates::MemoEditor editor(todo, 'K', D(12, 16), true, "2026");
    editor.Values().dataOk = D(12, 16);
    editor.Values().importo = 30;
    ASSERT_TRUE(editor.Values().pnota);
    sink_.AnswerNext(true);   // registered on 17/12/26
    sink_.AnswerNext(false);  // the rest not kept asked
    ASSERT_TRUE(editor.Save());
  }
  EXPECT_EQ(sink_.PendingAnswers(), 0u);
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_FALSE(asked.empty());
  EXPECT_NE(asked[0].find("saranno registrati con data 17/12/26"), std::string::npos) << asked[0];
  ASSERT_TRUE(WaitFor([] { return ShownEntry() != nullptr; }, "the payment's entry offered"));
  QPointer<journal::PRNOTAFORM> entry = ShownEntry();
  EXPECT_EQ(entry->CDATAPROT()->text(), "17/12/2026");
  if (reason) {
    EXPECT_EQ(entry->AppliedReason(), "INCASSO FATTURA");
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    auto* save = entry->findChild<QAbstractButton*>("SALVA");
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
  } else {
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"Nessuna causale contabile registra questo incasso: in 'Tabelle > Causali "
                                       "Contabili' serve una causale di incasso (tipo Cassa) con una riga in avere "
                                       "sul mastro Clienti (1)."});
    entry->close();
  }
  EXPECT_EQ(Payments(), std::vector<std::string>{reason ? "17/12/26 30,00 [1]" : "17/12/26 30,00 []"});
  EXPECT_EQ(Lines(), reason ? (std::vector<std::string>{"17/12/26 A 30,00", "17/12/26 D 30,00"})
                            : std::vector<std::string>{});
  duedates::TODO settled(folder_, true, true);
  ASSERT_TRUE(settled.GoTo(due_));
  EXPECT_EQ(settled.OK(), duedates::kSettled);
  EXPECT_EQ(rt::DTOC(settled.DATA_OK()), "16/12/26");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAReceiptsReason, PrintedDayPaymentRoad, ::testing::Bool());

}  // namespace
}  // namespace printed_day_payment
