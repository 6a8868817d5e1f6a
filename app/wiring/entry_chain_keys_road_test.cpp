// The entries a chain made in one form proposes, saved one after the other
// by the key F5 on each entry window: DDT -> invoice -> credit note (a row
// taken off), sales and purchases, with and without an accounting reason for
// the credit note. The subject has no account of its own, so each entry
// opens the chart's picker as it is built and the clerk chooses the account
// there: the next entry is built, picker and all, while the one saved before
// it goes. Each walk is a program of its own, so that a crash fails the test
// instead of ending the run; every invoice and credit note it made is then
// read back from disk in the books.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "accounts/window/pdcv.h"
#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "documents/form/moviform.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "journal/prnotaform.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "platform/testing/this_test_again.h"
#include "platform/testing/wait_for.h"
#include "shell/window/mainwindow.h"

namespace {

using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::ManageByKeys;
using wiring::testsupport::PressKey;
using wiring::testsupport::ShownProposal;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

// Set in the program that walks: its folders and its road.
constexpr const char* kEntryKeysData = "ZUBO_ENTRY_KEYS_DATA";
constexpr const char* kEntryKeysProgram = "ZUBO_ENTRY_KEYS_PROGRAM";
constexpr const char* kEntryKeysRoad = "ZUBO_ENTRY_KEYS_ROAD";
// Printed by the program that walked its road to the end.
constexpr const char* kEntryKeysWalked = "[ chains walked ]";
// The chain is walked this many times by each program.
constexpr int kChainsPerRoad = 3;

struct EntryKeysRoad {
  const char* name;
  bool sale;
  bool creditReason;  // the credit note's accounting reason exists
};

const std::vector<EntryKeysRoad>& EntryKeysRoads() {
  // Those without the credit note's reason first: the test adds it then.
  static const std::vector<EntryKeysRoad> roads = {{"sale-without-reason", true, false},
                                                   {"purchase-without-reason", false, false},
                                                   {"sale-with-reason", true, true},
                                                   {"purchase-with-reason", false, true}};
  return roads;
}

// Today's year; the records of a chain (journal_setup_test_support.h) with
// a customer and a supplier who have no account of their own and no reasons
// for the credit notes yet; the proposals of entries and the due dates on.
class EntryChainKeys : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    year_ = std::to_string(shell::DEMODAY().Year());
    const char* data = std::getenv(kEntryKeysData);
    if (data != nullptr) {
      road_ = std::getenv(kEntryKeysRoad);
      LogInAt(std::getenv(kEntryKeysProgram), data, {year_.c_str()});
    } else {
      LogInWithYears({year_.c_str()});
    }
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    g.accounts.mastroC = " 1";
    g.accounts.mastroF = " 2";
    g.settings.autoC = true;
    g.settings.scadenze = true;
    g.settings.giacenzaMeno = true;
    if (!road_.empty()) {
      ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
    }
  }
  void TearDown() override {
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  // ---- the program at work ----

  // The chart's picker, whenever it is in front, chooses the subject's
  // account by its name typed in the description's search and Return.
  void ChooseSubjectAccountInPickers(const char* subject) {
    pickerWatch_.setInterval(20);
    QObject::connect(&pickerWatch_, &QTimer::timeout, [this, subject] {
      auto* picker = qobject_cast<accounts::PDCV*>(QApplication::activeModalWidget());
      if (picker == nullptr || !picker->isActiveWindow()) return;
      auto* search = picker->findChild<QLineEdit*>("CDESC");
      if (search == nullptr) return;
      search->setFocus();
      QTest::keyClicks(search, subject);
      ++pickersAnswered_;
      QTest::keyClick(search, Qt::Key_Return);
    });
    pickerWatch_.start();
  }

  void OpenDdtPage(const char* list) {
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    if (list_.isNull()) {
      main_.Dispatch(list);
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
        if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list_ = l;
      }
      ASSERT_FALSE(list_.isNull());
    }
    list_->Tabs()->setCurrentIndex(static_cast<int>(documents::lists::Tab::kDdt));
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    list_->Browser()->setFocus();
  }

  static void TypeNumber(const QPointer<documents::form::MOVIFORM>& form, const std::string& number) {
    auto* box = form->findChild<QLineEdit*>("CNUMDOC");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromStdString(number));
  }

  // F5 on the form, then F5, the key, on each entry in front until none is
  // left; an entry without lines (no reason for its document) is left by F4.
  void SaveAndEnterByKeys(const QPointer<documents::form::MOVIFORM>& form) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor(
        [&] {
          QPointer<journal::PRNOTAFORM> entry = ShownProposal();
          if (!entry.isNull() && QApplication::activeModalWidget() == nullptr) {
            entry->activateWindow();
            QWidget* keys = QApplication::focusWidget();
            const bool empty = entry->Grid()->model()->rowCount() == 0;
            if (keys != nullptr && keys->window() == entry) QTest::keyClick(keys, empty ? Qt::Key_F4 : Qt::Key_F5);
          }
          return (form.isNull() || !form->isVisible()) && ShownProposal() == nullptr;
        },
        "the credit note stored by F5 and its chain's entries saved by F5"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // DDT typed and stored, F3 on it, "Fattura"/"Fatturazione", then "Nota di
  // Credito" with its last row taken off, F5 and the entries by F5.
  void WalkChain(const EntryKeysRoad& road, int round) {
    const std::string n = std::to_string(round + 1);
    ASSERT_NO_FATAL_FAILURE(OpenDdtPage(road.sale ? "_VENDITE" : "_ACQUISTI"));
    PressKey(Qt::Key_F2);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new DDT"));
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    for (const auto& [combo, text] : {std::pair{"CCBNOME", road.sale ? "NERI" : "BIANCHI"},
                                      std::pair{"CCBDEST", "DEPOSITO"}}) {
      auto* box = form->findChild<QComboBox*>(combo);
      ASSERT_NE(box, nullptr) << combo;
      box->setFocus();
      QTest::keyClicks(QApplication::focusWidget(), text);
      PressKey(Qt::Key_Tab);
    }
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_NE(code, nullptr);
    for (int i = 0; i < 3; ++i) {
      code->setFocus();
      QTest::keyClicks(code, "1001");
      PressKey(Qt::Key_Return);
    }
    ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() >= 3; }, "the rows of 1001"));
    if (!road.sale) {
      ASSERT_NO_FATAL_FAILURE(TypeNumber(form, "D" + n));
    }
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the DDT stored by F5"));

    ASSERT_NO_FATAL_FAILURE(OpenDdtPage(road.sale ? "_VENDITE" : "_ACQUISTI"));
    QTest::keyClick(list_->Browser(), Qt::Key_F3);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the DDT"));
    form = FormHoldingKeys();
    for (const bool credit : {false, true}) {
      const QString before = form->windowTitle();
      ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, "RB_FATTURA"));
      ASSERT_TRUE(WaitFor([&] { return !form.isNull() && form->isVisible() && form->windowTitle() != before; },
                          credit ? "the credit note made" : "the invoice made"))
          << ::testing::PrintToString(sink_.Texts(Event::Warning))
          << ::testing::PrintToString(sink_.Texts(Event::Error));
      if (credit) {
        QTableView* grid = form->Grid();
        const int rows = grid->model()->rowCount();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(rows - 1, 0));
        sink_.AnswerNext(true);
        PressKey(Qt::Key_F6);
        ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() == rows - 1; }, "a row taken off"));
      }
      if (!road.sale) {
        ASSERT_NO_FATAL_FAILURE(TypeNumber(form, (credit ? "NC" : "F") + n));
      }
    }
    ASSERT_NO_FATAL_FAILURE(SaveAndEnterByKeys(form));
  }

  void Walk() {
    const EntryKeysRoad* road = nullptr;
    for (const EntryKeysRoad& r : EntryKeysRoads()) {
      if (road_ == r.name) road = &r;
    }
    ASSERT_NE(road, nullptr) << road_;
    ChooseSubjectAccountInPickers(road->sale ? "NERI" : "BIANCHI");
    for (int round = 0; round < kChainsPerRoad; ++round) {
      SCOPED_TRACE(round);
      ASSERT_NO_FATAL_FAILURE(WalkChain(*road, round));
    }
    pickerWatch_.stop();
    EXPECT_GT(pickersAnswered_, 0) << "no entry asked for the subject's account";
    std::cout << kEntryKeysWalked << std::endl;
  }

  // ---- the test's own process ----

  // Read from disk: "causale entered|-" of each invoice and credit note.
  static std::vector<std::string> InvoicesAndNotes() {
    std::vector<std::string> out;
    documents::MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      const std::string kind = rt::PadR(h.CAUSALE(), 3);
      if (h.Deleted() || (kind[2] != 'F' && kind[2] != 'N')) continue;
      out.push_back(kind + (rt::AllTrim(h.PNOTA()).empty() ? " -" : " entered"));
    }
    return out;
  }

  std::string year_;
  std::string road_;
  shell::MAINWINDOW main_{false};
  QPointer<documents::lists::MOVIMENTI> list_;
  QTimer pickerWatch_;
  int pickersAnswered_ = 0;
};

TEST_F(EntryChainKeys, EachEntryOfAChainSavedByTheKeyF5OpensTheNextWithoutACrash) {
  if (!road_.empty()) {
    Walk();
    return;
  }
  ASSERT_NO_FATAL_FAILURE(wiring::testsupport::MakeChainRecords(false, false));
  bool reasons = false;
  for (const EntryKeysRoad& road : EntryKeysRoads()) {
    if (road.creditReason && !reasons) {
      wiring::testsupport::AddCreditNoteReasons(shell::Glob().yearFolder);
      reasons = true;
    }
    EXPECT_TRUE(testing_support::RunThisTestAgain(road.name,
                                                  {{kEntryKeysData, QString::fromStdString(shell::Glob().dataFolder)},
                                                   {kEntryKeysProgram, QString::fromStdString(shell::Glob().programFolder)},
                                                   {kEntryKeysRoad, road.name}},
                                                  300000, kEntryKeysWalked));
  }
  // Without its reason a credit note's entry has no lines: left by F4, the
  // credit note stays out of the books.
  std::vector<std::string> expected;
  for (const EntryKeysRoad& road : EntryKeysRoads()) {
    const std::string side = road.sale ? "BV" : "BA";
    for (int i = 0; i < kChainsPerRoad; ++i) {
      expected.push_back(side + "F entered");
      expected.push_back(side + (road.creditReason ? "N entered" : "N -"));
    }
  }
  EXPECT_EQ(InvoicesAndNotes(), expected);
}

}  // namespace
