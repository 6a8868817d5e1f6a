// A chain of conversions made in one form by keys over the program's own
// windows, with the entry proposals on: a sales order from the list, F10
// "Ricevuto" (or left a quote); F3 on it, F10 "D.D.T." (the form becomes the
// DDT), in it F10 "Fatturazione" (the form becomes the invoice), or the
// order straight to "Fattura"; then, in some, its "Nota di Credito"; F5, and
// F5 on each entry proposed, the invoice's made on the way included. That program is a process of its own, which ends; the next
// start's repair runs in another. Every document stays as saved, no
// conversion's note is left, and the items' stock, committed and ordered
// quantities are those the stock recomputation counts from the lines.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "documents/form/conversion_note.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lists/action_dialog.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "journal/prnotaform.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
#include "registry/anagrafi.h"
#include "shell/window/mainwindow.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "tables/tables_gui_test_support.h"
#include "warehouse/stock/inventario.h"

namespace {

using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::ManageByKeys;
using wiring::testsupport::PressKey;
using wiring::testsupport::ShownProposal;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

// Set in the process that makes the chain: its data and program folders.
constexpr const char* kChainData = "ZUBO_FORM_CHAIN_DATA";
constexpr const char* kChainProgram = "ZUBO_FORM_CHAIN_PROGRAM";

struct ChainCase {
  const char* name;
  bool received;  // the order received first; a quote otherwise
  // The radio of each "Gestione documento" after the order's "Ricevuto",
  // the first on the order, each next on the form the one before made.
  std::vector<const char*> steps;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

// Today's year; a customer with his account and a 30 days' term, an item
// at 50,00 + VAT 22 % and none in stock (sold below zero), the reasons of a
// sale and of a credit note; the proposals of entries and the due dates on.
class FormChainRoad : public wiring::testsupport::FreshDataFolderTest,
                      public ::testing::WithParamInterface<ChainCase> {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    year_ = std::to_string(shell::DEMODAY().Year());
    const char* data = std::getenv(kChainData);
    child_ = data != nullptr;
    if (child_) {
      // The program that makes the chain works on the folders the test made.
      LogInAt(std::getenv(kChainProgram), data, {year_.c_str()});
    } else {
      LogInWithYears({year_.c_str()});
    }
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    g.accounts.mastroC = " 1";
    g.settings.autoC = true;
    g.settings.scadenze = true;
    g.settings.giacenzaMeno = true;
    if (!child_) {
      ASSERT_NO_FATAL_FAILURE(wiring::testsupport::MakeSaleRecords());
    }
    wiring::testsupport::NoAccountPicker();
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  // The sales list on its orders' page.
  void OpenOrders() {
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    main_.Dispatch("_VENDITE");
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list_ = l;
    }
    ASSERT_FALSE(list_.isNull());
    list_->Tabs()->setCurrentIndex(0);
    list_->Browser()->setFocus();
  }

  // F3 on the list's document: its form.
  QPointer<documents::form::MOVIFORM> OpenFromList() {
    main_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main_));
    list_->Browser()->setFocus();
    QTest::keyClick(list_->Browser(), Qt::Key_F3);
    EXPECT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the document"));
    return FormHoldingKeys();
  }

  // The program at work: the order typed and received, then the chain of
  // the case in its form, F5 and each entry proposed saved by F5.
  void MakeTheChain(const ChainCase& c) {
    ASSERT_NO_FATAL_FAILURE(OpenOrders());
    PressKey(Qt::Key_F2);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new order"));
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    auto* name = form->findChild<QComboBox*>("CCBNOME");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "NERI");
    PressKey(Qt::Key_Tab);
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_NE(code, nullptr);
    for (int i = 0; i < 3; ++i) {
      code->setFocus();
      QTest::keyClicks(code, "1001");
      PressKey(Qt::Key_Return);
    }
    ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 3; }, "the rows of 1001"));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the order stored by F5"));
    if (c.received) {
      form = OpenFromList();
      ASSERT_FALSE(form.isNull());
      ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, "RB_EMISSIONE"));
      ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the order received"));
    }

    form = OpenFromList();
    ASSERT_FALSE(form.isNull());
    for (const char* step : c.steps) {
      const QString before = form->windowTitle();
      ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, step));
      ASSERT_TRUE(WaitFor([&] { return !form.isNull() && form->isVisible() && form->windowTitle() != before; },
                          std::string("the form turned by ") + step))
          << ::testing::PrintToString(sink_.Texts(Event::Warning))
          << ::testing::PrintToString(sink_.Texts(Event::Error));
    }
    // The final save; each entry proposed is saved by F5 on the one in
    // front, the one holding the keys (one shown behind is brought forward
    // only when none holds them).
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor(
        [&] {
          QWidget* keys = QApplication::focusWidget();
          if (keys != nullptr && qobject_cast<journal::PRNOTAFORM*>(keys->window()) != nullptr) {
            QTest::keyClick(keys, Qt::Key_F5);
          } else if (QPointer<journal::PRNOTAFORM> entry = ShownProposal(); !entry.isNull()) {
            entry->activateWindow();
          }
          return (form.isNull() || !form->isVisible()) && ShownProposal() == nullptr;
        },
        "the chain stored by F5 and its entries saved"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // The documents as stored: causale, state, links, entry mark; the items'
  // figures.
  static std::string Stored() {
    std::ostringstream out;
    documents::MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (h.Deleted() || rt::AllTrim(h.CAUSALE()).empty()) continue;
      out << h.CAUSALE() << " " << rt::AllTrim(h.STATO()) << " " << rt::AllTrim(h.IDENTIPROT()) << " ["
          << rt::AllTrim(h.PNOTA()) << "]\n";
    }
    return out.str() + Figures();
  }
  static std::string Figures() {
    std::ostringstream out;
    items::ITEMS it({}, true, true);
    for (it.GoTop(); !it.Eof(); it.Skip()) {
      out << rt::AllTrim(it.CODICE()) << " stock " << it.GIACENZA() << " committed " << it.QTA_PRE() << " ordered "
          << it.QTA_ORD() << "\n";
    }
    return out.str();
  }
  static std::vector<std::string> NotesLeft() {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(shell::Glob().yearFolder)) {
      const std::string file = e.path().filename().string();
      if (file.rfind("conversione", 0) == 0) left.push_back(file);
    }
    return left;
  }

  std::string year_;
  bool child_ = false;
  shell::MAINWINDOW main_{false};
  QPointer<documents::lists::MOVIMENTI> list_;
};

TEST_P(FormChainRoad, EndsAsSavedThroughTheNextStartAndTheLinesCountTheStock) {
  if (child_) {
    MakeTheChain(GetParam());
    return;
  }
  // The program that makes the chain, a process of its own that ends.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChainData, QString::fromStdString(shell::Glob().dataFolder));
  env.insert(kChainProgram, QString::fromStdString(shell::Glob().programFolder));
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
  ASSERT_TRUE(program.waitForFinished(240000));
  const std::string output = QString::fromUtf8(program.readAll()).toStdString();
  ASSERT_EQ(program.exitCode(), 0) << output;
  ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

  const std::string saved = Stored();
  EXPECT_THAT(NotesLeft(), ::testing::IsEmpty()) << saved;
  // The next start's repair, in a process of its own.
  const std::vector<int> repaired = testing_support::RunTogether(1, [](int) {
    const documents::form::ConversionRepair r = documents::form::RepairPendingConversions();
    return r.done.empty() && r.failed.empty() ? 0 : 1;
  });
  EXPECT_EQ(repaired, std::vector<int>{0}) << "the next start undid or failed something";
  EXPECT_EQ(Stored(), saved);
  EXPECT_THAT(NotesLeft(), ::testing::IsEmpty());
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
  // The items' figures as the lines count them.
  const std::string figures = Figures();
  warehouse::INVENTARIO(year_);
  EXPECT_EQ(Figures(), figures) << saved;
}

// The same chains ending in a credit note, made in this process: each
// entry saved by F5 on the entry form in front as it comes. The register
// numbers the entries drew, read from disk, follow the order the documents
// were made, as the definitive print keeps them.
class FormChainEntries : public FormChainRoad {};

TEST_P(FormChainEntries, TheEntryInFrontIsTheEarliestDocumentsAndDrawsTheEarlierNumber) {
  ASSERT_NO_FATAL_FAILURE(MakeTheChain(GetParam()));
  std::vector<std::pair<long, std::string>> entered;
  documents::MOVIDOC h({}, true, true);
  for (h.GoTop(); !h.Eof(); h.Skip()) {
    if (h.Deleted() || rt::AllTrim(h.ORDIVA()).empty()) continue;
    entered.emplace_back(std::atol(rt::AllTrim(h.NUMPROT()).c_str()), h.CAUSALE() + " " + rt::AllTrim(h.ORDIVA()));
  }
  std::sort(entered.begin(), entered.end());
  std::vector<std::string> numbers;
  for (const auto& e : entered) numbers.push_back(e.second);
  EXPECT_EQ(numbers, (std::vector<std::string>{"BVF 1", "BVN 2"})) << Stored();
}

INSTANTIATE_TEST_SUITE_P(ChainsEndingInACreditNote, FormChainEntries,
                         ::testing::Values(ChainCase{"OrderInvoiceCreditNote", true, {"RB_EVAFATTURA", "RB_FATTURA"}},
                                           ChainCase{"OrderDdtInvoiceCreditNote", true,
                                                     {"RB_EVADDT", "RB_FATTURA", "RB_FATTURA"}}),
                         [](const ::testing::TestParamInfo<ChainCase>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Chains, FormChainRoad,
                         ::testing::Values(ChainCase{"OrderDdtInvoice", true, {"RB_EVADDT", "RB_FATTURA"}},
                                           ChainCase{"QuoteDdtInvoice", false, {"RB_EVADDT", "RB_FATTURA"}},
                                           ChainCase{"OrderInvoiceCreditNote", true, {"RB_EVAFATTURA", "RB_FATTURA"}},
                                           ChainCase{"OrderDdtInvoiceCreditNote", true,
                                                     {"RB_EVADDT", "RB_FATTURA", "RB_FATTURA"}}),
                         [](const ::testing::TestParamInfo<ChainCase>& i) { return std::string(i.param.name); });

}  // namespace
