// A December credit note's refund and a December invoice's receipt taken in
// January by a clerk still in the old year, after the new year was made, by
// keys over the program's own windows: the sales list, F3, F10, "Saldo" or
// "Incasso", the January date, F5, every box answered as it advises
// (Return), the proposed entry saved by F5. Read from disk: the payment, the
// entry's header on it and its lines are the new year's, nothing of them in
// the old year.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/folders.h"
#include "base/globals.h"
#include "data/record_write.h"
#include "documents/form/moviform.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "duedates/logic/memo_editor.h"
#include "journal/prnotaform.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "records/nprot.h"
#include "shell/window/mainwindow.h"
#include "tables/tables_gui_test_support.h"

namespace {

using zubo::testwait::WaitFor;

using wiring::testsupport::AddReason;
using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::NoAccountPicker;
using wiring::testsupport::PutRecord;
using wiring::testsupport::PressKey;

journal::PRNOTAFORM* ProposedEntry() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<journal::PRNOTAFORM*>(w); form != nullptr && form->isVisible()) return form;
  }
  return nullptr;
}

// 2027 made beside 2026, the clerk at work in 2026 with the proposal of
// payments' entries on; December's credit note 1 (15,25) and invoice 2-P
// (100,00) of a customer; the chart and the reasons of a receipt and a
// refund in both years.
class JanuaryPaymentRoad : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    LogInWithYears({"2027", "2026"});
    shell::Globals& g = shell::Glob();
    ASSERT_EQ(g.workingYear, "2026");
    g.accounts.mastroC = " 1";
    g.settings.autoC = true;
    for (const char* year : {"2026", "2027"}) {
      const std::string folder = shell::YearFolderOf(g.dataFolder, year);
      for (const auto& [code, name] : {std::pair{" 1. 1.    1", "NERI SNC"}, std::pair{" 4. 1.    1", "CASSA"}}) {
        PutRecord("PDC", folder,
                  {{"PE", std::string("P")}, {"CODICE", std::string(code)}, {"DES_SUBCON", std::string(name)}});
      }
      AddReason(folder, "INCASSO", "G", {{" 1. 1.    1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
      AddReason(folder, "RIMBORSO", "G", {{" 1. 1.    1", "CLIENTE", "D", "C"}, {" 4. 1.    1", "CASSA", "A", ""}});
    }
    Document("BVN", "1", rt::Date::FromYmd(2026, 12, 12), 12.5, 2.75);
    Document("BVF", "2-P", rt::Date::FromYmd(2026, 12, 10), 81.97, 18.03);
    NoAccountPicker();
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  static void Document(const char* causale, const char* number, const rt::Date& date, double taxable, double vat) {
    const std::optional<std::string> protocol = documents::NPROT("1");
    ASSERT_TRUE(protocol);
    PutRecord("MOVIDOC", shell::Glob().yearFolder,
        {{"CAUSALE", std::string(causale)}, {"NUMPROT", rt::PadL(rt::AllTrim(*protocol), 12)},
         {"NUMDOC", rt::PadL(number, 15)}, {"DATADOC", date}, {"DATAPROT", date}, {"NOME", std::string("NERI SNC")},
         {"IMPORTO", taxable}, {"IVA", vat}, {"STATO", std::string("R")}});
  }

  // The sales list on its page `tab`, F3 on its one document, F10, the
  // dialog's payment `radio` with `date`, F5: the entry proposed.
  void ProposeInJanuary(const char* tab, const char* radio, const char* date) {
    main_.Dispatch("_VENDITE");
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    documents::lists::MOVIMENTI* list = nullptr;
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list = l;
    }
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->Tabs()->count(); ++i) {
      if (list->Tabs()->tabText(i) == tab) list->Tabs()->setCurrentIndex(i);
    }
    ASSERT_TRUE(WaitFor([list] { return list->Browser()->model()->rowCount() == 1; }, "the list shows the document"));
    auto paid = tables::testsupport::WhenModal<QDialog>([&](QDialog* dialog) {
      auto* choice = dialog->findChild<QRadioButton*>(radio);
      ASSERT_NE(choice, nullptr) << radio;
      choice->setFocus();
      QTest::keyClick(choice, Qt::Key_Space);
      // The credit note's dialog names its date box on its own.
      auto* day = dialog->findChild<QLineEdit*>("CDATAPAG");
      if (day == nullptr) day = dialog->findChild<QLineEdit*>("CDATPAG");
      ASSERT_NE(day, nullptr);
      day->setFocus();
      day->selectAll();
      QTest::keyClicks(day, date);
      QTest::keyClick(day, Qt::Key_F5);
    });
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    list->Browser()->setFocus();
    PressKey(Qt::Key_F3);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the document"));
    PressKey(Qt::Key_F10);
    ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(paid));
    ASSERT_TRUE(WaitFor([] { return ProposedEntry() != nullptr; }, "the payment's entry proposed"))
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Warning));
  }

  // The same, then F5 on the entry proposed.
  void PayInJanuary(const char* tab, const char* radio, const char* date) {
    ASSERT_NO_FATAL_FAILURE(ProposeInJanuary(tab, radio, date));
    QPointer<journal::PRNOTAFORM> entry = ProposedEntry();
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved"))
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
  }

  // F5 on the entry the payment's settlement proposed.
  void SaveProposedEntry() {
    ASSERT_TRUE(WaitFor([] { return ProposedEntry() != nullptr; }, "the payment's entry proposed"))
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Warning));
    QPointer<journal::PRNOTAFORM> entry = ProposedEntry();
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    // Opened over the main window, the entry starts with no field holding
    // the keys: the clerk clicks its save button.
    auto* save = entry->findChild<QAbstractButton*>("SALVA");
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved")) << [&] {
      std::string said;
      for (const auto& e : sink_.Entries()) said += e.text + " | ";
      return said;
    }();
  }

  shell::MAINWINDOW main_{false};
};

TEST_F(JanuaryPaymentRoad, ARefundAndAReceiptOfDecemberAreWholeInTheNewYear) {
  ASSERT_NO_FATAL_FAILURE(PayInJanuary("Note di credito", "RBSALDO", "08012027"));
  ASSERT_NO_FATAL_FAILURE(PayInJanuary("Fatture", "RB_PAGA", "09012027"));
  const shell::Globals& g = shell::Glob();
  const std::string old = shell::YearFolderOf(g.dataFolder, "2026");
  const std::string fresh = shell::YearFolderOf(g.dataFolder, "2027");
  {
    documents::MOVIDOC t(old, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) EXPECT_NE(t.CAUSALE().substr(0, 1), "P") << "a payment in 2026";
  }
  std::vector<std::string> payments;
  std::vector<std::string> protocols;
  {
    documents::MOVIDOC t(fresh, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      payments.push_back(t.CAUSALE() + " " + rt::AllTrim(t.NUMDOC()) + " " + rt::DTOC(t.DATAPROT()) + " " +
                         rt::AllTrim(t.PNOTA()) + " " + rt::AllTrim(t.NUMPROT()));
      protocols.push_back(t.NUMPROT());
    }
  }
  EXPECT_EQ(payments, (std::vector<std::string>{"PVN 1 08/01/27 1 1", "PVF 2-P 09/01/27 1 2"}))
      << "numbered by 2027's counter";
  for (const std::string& protocol : protocols) {
    journal::PNOTAD lines(fresh, true, true);
    std::vector<std::string> found;
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (lines.NUMPROT() == protocol) {
        found.push_back(lines.CONTO() + " " + rt::FormatItalian(lines.DARE() + lines.AVERE(), 2, true));
      }
    }
    EXPECT_EQ(found.size(), 2u) << protocol;
  }
  journal::PNOTAD oldLines(old, true, true);
  EXPECT_EQ(oldLines.CountLive(), 0u) << "a line in 2026";
}

// December's invoice settled from the old year's agenda on 9 January, its
// entry proposed: the year question answered as it advises (Return), the
// payment, the entry's header on it and its lines are the new year's, the
// due date settled naming that payment; nothing of them in the old year.
TEST_F(JanuaryPaymentRoad, AnAgendaSettlementOfDecemberIsWholeInTheNewYear) {
  const shell::Globals& g = shell::Glob();
  const std::string old = shell::YearFolderOf(g.dataFolder, "2026");
  const std::string fresh = shell::YearFolderOf(g.dataFolder, "2027");
  duedates::TODO todo(old);
  ASSERT_TRUE(todo.IsOpen());
  ASSERT_EQ(data::AppendRecord(todo,
                               [&](db::DbServer&) {
                                 return todo.DATA(rt::Date::FromYmd(2026, 12, 31)) && todo.SOGGETTO("NERI SNC") &&
                                        todo.IMPORTO(100) && todo.N_PROT(rt::PadL("2", 12)) &&
                                        todo.NDOC(rt::PadL("2-P", 15)) &&
                                        todo.DATADOC(rt::Date::FromYmd(2026, 12, 10)) && todo.CAUSALE("PVF") &&
                                        todo.OK(duedates::kOpen) && todo.PNOTAOK(true);
                               }),
            data::WriteResult::kWritten);
  const uint32_t due = todo.RecNo();
  {
    duedates::MemoEditor editor(todo, 'K', rt::Date::FromYmd(2027, 1, 9), true, "2026");
    editor.Values().dataOk = rt::Date::FromYmd(2027, 1, 9);
    ASSERT_TRUE(editor.Save());
  }
  ASSERT_NO_FATAL_FAILURE(SaveProposedEntry());
  {
    documents::MOVIDOC t(old, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) EXPECT_NE(t.CAUSALE().substr(0, 1), "P") << "a payment in 2026";
  }
  std::vector<std::string> payments;
  std::string protocol;
  {
    documents::MOVIDOC t(fresh, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      payments.push_back(t.CAUSALE() + " " + rt::AllTrim(t.NUMDOC()) + " " + rt::DTOC(t.DATAPROT()) + " " +
                         rt::AllTrim(t.PNOTA()) + " " + rt::AllTrim(t.NUMPROT()));
      protocol = t.NUMPROT();
    }
  }
  EXPECT_EQ(payments, std::vector<std::string>{"PVF 2-P 09/01/27 1 1"}) << "numbered by 2027's counter";
  journal::PNOTAD lines(fresh, true, true);
  size_t found = 0;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) found += lines.NUMPROT() == protocol ? 1 : 0;
  EXPECT_EQ(found, 2u);
  journal::PNOTAD oldLines(old, true, true);
  EXPECT_EQ(oldLines.CountLive(), 0u) << "a line in 2026";
  duedates::TODO settled(old, true, true);
  ASSERT_TRUE(settled.GoTo(due));
  EXPECT_EQ(settled.OK(), duedates::kSettled);
  EXPECT_EQ(settled.IDPAG(), duedates::PaymentLink("2027", protocol));
}

// How the clerk leaves the entry proposed without saving it.
struct JanuaryLeaving {
  const char* name;
  Qt::Key key;  // Qt::Key_unknown: the window closed
};

class JanuaryPaymentLeft : public JanuaryPaymentRoad, public ::testing::WithParamInterface<JanuaryLeaving> {};

// December's invoice received on 9 January by a clerk still in 2026, its
// entry proposed and left unsaved: the question sends him to the payments'
// page of 2027, the year that holds the payment, not to the page of the
// year he works in, where it is not listed; the default keeps the payment
// in 2027 without its entry.
TEST_P(JanuaryPaymentLeft, TheQuestionNamesTheNewYearWhosePageHoldsThePayment) {
  ASSERT_NO_FATAL_FAILURE(ProposeInJanuary("Fatture", "RB_PAGA", "09012027"));
  QPointer<journal::PRNOTAFORM> entry = ProposedEntry();
  entry->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
  sink_.Clear();
  if (GetParam().key == Qt::Key_unknown) {
    entry->close();
  } else {
    PressKey(GetParam().key);
  }
  ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the proposal left"));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question),
            std::vector<std::string>{
                "Il movimento contabile non è stato registrato: il pagamento (INCASSO FATTURA n° 2-P del 10/12/26 - "
                "NERI SNC, € 100,00 del 09/01/27) resta registrato senza il suo movimento, fuori dai registri "
                "contabili.\rAnnullare il pagamento, come con la sua cancellazione ?\rNo: il pagamento resta "
                "registrato; il suo movimento si registra più tardi da 'Documenti > Vendite', pagina Incassi, "
                "dell'anno 2027 (scelto da 'Servizi > Anno attivo'): aprire il pagamento (F3) e salvarlo (F5), che "
                "ne propone il movimento contabile."});
  const shell::Globals& g = shell::Glob();
  for (const char* year : {"2026", "2027"}) {
    documents::MOVIDOC t(shell::YearFolderOf(g.dataFolder, year), true, true);
    std::vector<std::string> payments;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (t.CAUSALE().starts_with("P")) payments.push_back(t.CAUSALE() + " " + rt::DTOC(t.DATAPROT()) + " [" +
                                                           rt::AllTrim(t.PNOTA()) + "]");
    }
    EXPECT_EQ(payments, std::string(year) == "2027" ? std::vector<std::string>{"PVF 09/01/27 []"}
                                                    : std::vector<std::string>{})
        << year;
  }
}

INSTANTIATE_TEST_SUITE_P(LeftBy, JanuaryPaymentLeft,
                         ::testing::Values(JanuaryLeaving{"Esc", Qt::Key_Escape}, JanuaryLeaving{"F4", Qt::Key_F4},
                                           JanuaryLeaving{"Closing", Qt::Key_unknown}),
                         [](const ::testing::TestParamInfo<JanuaryLeaving>& i) { return std::string(i.param.name); });

}  // namespace
