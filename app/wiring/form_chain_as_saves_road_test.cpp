// A chain of conversions made in one form by keys over the program's own
// windows ends as the same chain saved step by step. Two data folders start
// with the same records; in one a clerk types the first document, saves it,
// opens it again by F3 and walks the chain in its form (F10 on the form,
// the radio of "Gestione documento", F5; the supplier's number typed in n°
// as the last thing before the next F10), ends it by F5 and saves each entry
// proposed by F5 on the entry form in front. In the other the same clerk
// saves each document the chain makes by F5, saves its entry, opens it again
// from the list by F3 and goes on. Each road is a program of its own that
// ends; the next start's repair runs in another process on each folder. The
// two folders then hold the same records in every table, field by field,
// but for what differs by nature. The same chain walked in one form and
// given back by Esc and Yes leaves the folder as it was before the chain.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/wiring/folder_compare_test_support.h"
#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "documents/form/conversion_note.h"
#include "documents/form/movidetail.h"
#include "documents/form/moviform.h"
#include "documents/lists/action_dialog.h"
#include "documents/lists/movimenti.h"
#include "documents/lists/movimenti_logic.h"
#include "journal/prnotaform.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "shell/window/mainwindow.h"
#include "tables/tables_gui_test_support.h"

namespace {

using documents::form::MovidetailModel;
using documents::lists::Tab;
using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::PressKey;
using wiring::testsupport::ShownProposal;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

// Set in the program that walks a road: its folders and the road.
constexpr const char* kChainSavesData = "ZUBO_CHAIN_SAVES_DATA";
constexpr const char* kChainSavesProgram = "ZUBO_CHAIN_SAVES_PROGRAM";
constexpr const char* kRoadName = "ZUBO_CHAIN_SAVES_ROAD";
constexpr const char* kInOneForm = "one-form";
constexpr const char* kSavedEachStep = "each-step";
constexpr const char* kGivenBack = "given-back";
// Where the road that gives its chain back copies the data folder before the chain.
constexpr const char* kChainBefore = "ZUBO_CHAIN_SAVES_BEFORE";
// Printed by the program that walked its road to the end.
constexpr const char* kWalked = "[ road walked ]";

// One step of a chain: the radio of "Gestione documento" on the form, and
// in the form it makes a row taken off by F6 and the supplier's number typed
// in n°, last, as the clerk leaves it for the next key.
struct SavesStep {
  const char* radio;
  bool dropRow = false;
  const char* number = "";
};

struct SavesCase {
  const char* name;
  const char* list;  // "_VENDITE" or "_ACQUISTI"
  Tab page;          // where the first document is typed by F2
  const char* number;  // the first document's n° ("" none)
  bool issued;       // the order received (issued) before the chain; a quote otherwise
  std::vector<SavesStep> steps;
};

void PrintTo(const SavesCase& c, std::ostream* os) { *os << c.name; }

// The page of the list where the document a step makes stands.
Tab MadePage(Tab from, const char* radio) {
  const std::string r = radio;
  if (r == "RB_EVADDT") return Tab::kDdt;
  if (r == "RB_EVAFATTURA") return Tab::kInvoices;
  return from == Tab::kDdt ? Tab::kInvoices : Tab::kCreditNotes;
}

// What differs between two folders by nature: the workstations' sessions
// (their process, day and time of day) and record locks, the random
// identity each instalment of a due date is given when it is made, and the
// times of day a record keeps (a document's transport time), which two
// roads walked a minute apart do not share.
const std::vector<wiring::testsupport::IgnoredField> kByNature = {
    {"guses", "*"}, {"lock", "*"}, {"todo", "IDRATA"}, {"*", "ORA_TRA"}, {"*", "ORA"}};

// Today's year; a customer and a supplier with their accounts and a 30
// days' term, the firm's one site (typed in every first document), an item
// at 50,00 (cost 30,00) + VAT 22 % and none in stock,
// the reasons of sales and purchases and of their credit notes; the
// proposals of entries and the due dates on.
class FormChainAsSaves : public wiring::testsupport::FreshDataFolderTest,
                         public ::testing::WithParamInterface<SavesCase> {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    year_ = std::to_string(shell::DEMODAY().Year());
    const char* data = std::getenv(kChainSavesData);
    road_ = data == nullptr ? "" : std::getenv(kRoadName);
    if (!road_.empty()) {
      LogInAt(std::getenv(kChainSavesProgram), data, {year_.c_str()});
    } else {
      LogInWithYears({year_.c_str()});
    }
    Settings();
    if (road_.empty()) {
      ASSERT_NO_FATAL_FAILURE(wiring::testsupport::MakeChainRecords(true, true));
    }
    wiring::testsupport::NoAccountPicker();
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  static void Settings() {
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    g.accounts.mastroC = " 1";
    g.accounts.mastroF = " 2";
    g.settings.autoC = true;
    g.settings.scadenze = true;
    g.settings.giacenzaMeno = true;
  }

  // ---- the program at work ----

  // The list `list` on its page `page`, the keys in its browser.
  void OpenList(const char* list, Tab page) {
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
    list_->Tabs()->setCurrentIndex(static_cast<int>(page));
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    list_->Browser()->setFocus();
  }

  // F3 on the document the page shows: its form.
  QPointer<documents::form::MOVIFORM> Reopen(const char* list, Tab page) {
    OpenList(list, page);
    QTest::keyClick(list_->Browser(), Qt::Key_F3);
    EXPECT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the document"));
    return FormHoldingKeys();
  }

  // `text` typed in the box `name` of `form` over what it holds; the focus
  // stays in the box.
  static void TypeInto(const QPointer<documents::form::MOVIFORM>& form, const char* name, const char* text) {
    auto* box = form->findChild<QLineEdit*>(name);
    ASSERT_NE(box, nullptr) << name;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  // A name combo `name` of `form` picked by typing the start of `text`.
  static void Pick(const QPointer<documents::form::MOVIFORM>& form, const char* name, const char* text) {
    auto* combo = form->findChild<QComboBox*>(name);
    ASSERT_NE(combo, nullptr) << name;
    combo->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), text);
    PressKey(Qt::Key_Tab);
  }

  // F10 on `form`, the radio `radio` of its "Gestione documento" chosen, F5;
  // the form turns into the document made.
  void Manage(const QPointer<documents::form::MOVIFORM>& form, const char* radio, bool turns) {
    auto acted = tables::testsupport::WhenModal<documents::lists::ActionDialog>(
        [radio](documents::lists::ActionDialog* d) {
          auto* button = d->findChild<QRadioButton*>(radio);
          ASSERT_NE(button, nullptr) << radio;
          button->setFocus();
          QTest::keyClick(button, Qt::Key_Space);
          QTest::keyClick(button, Qt::Key_F5);
        });
    const QString before = form->windowTitle();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // The keys go where the clerk left them: a box being typed keeps them.
    PressKey(Qt::Key_F10);
    ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(acted)) << radio;
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    if (!turns) return;
    ASSERT_TRUE(WaitFor([&] { return !form.isNull() && form->isVisible() && form->windowTitle() != before; },
                        std::string("the form turned by ") + radio))
        << ::testing::PrintToString(sink_.Texts(Event::Warning))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // What the clerk does in the form a step made: a row taken off, the
  // supplier's number typed last.
  void Fill(const QPointer<documents::form::MOVIFORM>& form, const SavesStep& step) {
    if (step.dropRow) {
      QTableView* grid = form->Grid();
      const int rows = grid->model()->rowCount();
      ASSERT_GT(rows, 1);
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      grid->setFocus();
      grid->setCurrentIndex(grid->model()->index(rows - 1, MovidetailModel::kQta));
      const uint32_t shown = form->CurrentRow();
      const std::vector<uint32_t> held = form->Logic().VisibleRows();
      PressKey(Qt::Key_F6);
      const auto dropped = [&] { return grid->model()->rowCount() == rows - 1; };
      if (!WaitFor(dropped, "F6 takes the row off", 3000)) {
        // The grid may still name the lines of the document before the
        // conversion: F6 then finds no row of the form. Told, and the row
        // the form holds taken off by its own command so that the chain
        // goes on and the comparison tells the rest.
        ADD_FAILURE() << "F6 took nothing off: the grid's row is line #" << shown << ", the form's rows are "
                      << ::testing::PrintToString(held);
        ASSERT_FALSE(held.empty());
        form->Logic().RIMUOVI(held.back());
        ASSERT_TRUE(WaitFor(dropped, "the form's own removal takes the row off"));
      }
    }
    if (*step.number != '\0') {
      ASSERT_NO_FATAL_FAILURE(TypeInto(form, "CNUMDOC", step.number));
    }
  }

  // F5 on `form`; each entry proposed then saved by F5 on the entry form in
  // front, until the form is closed and no entry is left.
  void SaveWithEntries(const QPointer<documents::form::MOVIFORM>& form) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    int waited = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
          const bool formGone = form.isNull() || !form->isVisible();
          auto* front = qobject_cast<journal::PRNOTAFORM*>(QApplication::activeWindow());
          // The program leaves the keys with an entry form; should it not,
          // the clerk brings one forward.
          if (front == nullptr && formGone && ShownProposal() != nullptr && ++waited > 20) {
            front = ShownProposal();
            front->activateWindow();
          }
          if (front != nullptr) {
            QWidget* keys = QApplication::focusWidget();
            if (keys != nullptr && keys->window() == front) QTest::keyClick(keys, Qt::Key_F5);
          }
          return formGone && ShownProposal() == nullptr;
        },
        "the document stored by F5 and its entries saved"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // The first document typed on its page by F2 and saved; an order issued.
  void TypeFirst(const SavesCase& c) {
    ASSERT_NO_FATAL_FAILURE(OpenList(c.list, c.page));
    PressKey(Qt::Key_F2);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new document"));
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    ASSERT_NO_FATAL_FAILURE(Pick(form, "CCBNOME", std::string(c.list) == "_VENDITE" ? "NERI" : "BIANCHI"));
    ASSERT_NO_FATAL_FAILURE(Pick(form, "CCBDEST", "DEPOSITO"));
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    ASSERT_NE(code, nullptr);
    for (int i = 0; i < 3; ++i) {
      code->setFocus();
      QTest::keyClicks(code, "1001");
      PressKey(Qt::Key_Return);
    }
    ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 3; }, "the rows of 1001"));
    if (*c.number != '\0') {
      ASSERT_NO_FATAL_FAILURE(TypeInto(form, "CNUMDOC", c.number));
    }
    ASSERT_NO_FATAL_FAILURE(SaveWithEntries(form));
    if (c.issued) {
      form = Reopen(c.list, c.page);
      ASSERT_FALSE(form.isNull());
      ASSERT_NO_FATAL_FAILURE(Manage(form, "RB_EMISSIONE", false));
      ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the order issued"));
    }
  }

  // The case's chain walked in one form, left open on its last document.
  void WalkInOneForm(const SavesCase& c, QPointer<documents::form::MOVIFORM>* walked) {
    QPointer<documents::form::MOVIFORM> form = Reopen(c.list, c.page);
    ASSERT_FALSE(form.isNull());
    for (const SavesStep& step : c.steps) {
      ASSERT_NO_FATAL_FAILURE(Manage(form, step.radio, true));
      ASSERT_NO_FATAL_FAILURE(Fill(form, step));
    }
    *walked = form;
  }

  // The case's chain walked in one form, ended by F5.
  void InOneForm(const SavesCase& c) {
    QPointer<documents::form::MOVIFORM> form;
    ASSERT_NO_FATAL_FAILURE(WalkInOneForm(c, &form));
    ASSERT_NO_FATAL_FAILURE(SaveWithEntries(form));
  }

  // The case's chain walked in one form, the data folder copied to `before`
  // first; then Esc and Yes: the chain given back.
  void GiveBack(const SavesCase& c, const std::string& before) {
    std::filesystem::copy(shell::Glob().dataFolder, before, std::filesystem::copy_options::recursive);
    QPointer<documents::form::MOVIFORM> form;
    ASSERT_NO_FATAL_FAILURE(WalkInOneForm(c, &form));
    sink_.Clear();
    sink_.AnswerNext(true);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the form left"));
    EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Question));
    EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << ::testing::PrintToString(sink_.Texts(Event::Warning));
    EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
    EXPECT_EQ(ShownProposal(), nullptr) << "a chain given back proposes no entry";
  }

  // The case's chain with an F5 after each step and the document it made
  // opened again from its page by F3.
  void SavedEachStep(const SavesCase& c) {
    Tab page = c.page;
    for (const SavesStep& step : c.steps) {
      QPointer<documents::form::MOVIFORM> form = Reopen(c.list, page);
      ASSERT_FALSE(form.isNull());
      ASSERT_NO_FATAL_FAILURE(Manage(form, step.radio, true));
      ASSERT_NO_FATAL_FAILURE(Fill(form, step));
      ASSERT_NO_FATAL_FAILURE(SaveWithEntries(form));
      page = MadePage(page, step.radio);
    }
  }

  // ---- the test's own process ----

  // The program walking `road` over `data` and `program`, started.
  void Start(QProcess& p, const std::string& data, const std::string& program, const char* road) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChainBefore, QString::fromStdString(before_.path() + "/data"));
    env.insert(kChainSavesData, QString::fromStdString(data));
    env.insert(kChainSavesProgram, QString::fromStdString(program));
    env.insert(kRoadName, road);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QString("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
  }
  // True when the road was walked to its end; what went wrong on it is told.
  static bool Finished(QProcess& p, const char* road) {
    if (!p.waitForFinished(240000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << road << " did not end";
      return false;
    }
    const std::string output = QString::fromUtf8(p.readAll()).toStdString();
    EXPECT_TRUE(p.exitCode() == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos)
        << road << "\n" << output;
    return output.find(kWalked) != std::string::npos;
  }

  // The next start's repair on the folders, in a process of its own.
  void Repair(const std::string& data, const std::string& program, const char* road) {
    const std::vector<int> repaired = testing_support::RunTogether(1, [&](int) {
      shell::Glob().programFolder = program;
      shell::Glob().dataFolder = data;
      data::SetTableFolders({data, program, ""});
      if (shell::DIRSCAN(year_)) return 2;
      const documents::form::ConversionRepair r = documents::form::RepairPendingConversions();
      return r.done.empty() && r.failed.empty() ? 0 : 1;
    });
    EXPECT_EQ(repaired, std::vector<int>{0}) << road << ": the next start undid or failed something";
  }

  std::string year_;
  std::string road_;
  shell::MAINWINDOW main_{false};
  QPointer<documents::lists::MOVIMENTI> list_;
  testing_support::TempDir otherProgram_, otherData_, before_;
};

// The files under `folder` but the tables' own, which the comparison reads
// record by record (their indexes' undo files among them), and the
// sessions' and locks' (by their lower-case path).
std::set<std::string> FilesBesideTables(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::string rel = rt::Lower(std::filesystem::relative(e.path(), folder).generic_string());
    const std::string stem = rt::Lower(e.path().stem().string());
    const std::string ext = rt::Lower(e.path().extension().string());
    if (ext == ".tdz" || ext == ".cdx" || ext == ".fpt" || ext == ".undo" || stem == "guses" || stem == "lock") continue;
    out.insert(rel);
  }
  return out;
}

TEST_P(FormChainAsSaves, EndsAsTheSameChainSavedAtEachStep) {
  const SavesCase& c = GetParam();
  if (!road_.empty()) {
    ASSERT_NO_FATAL_FAILURE(TypeFirst(c));
    if (road_ == kInOneForm) {
      ASSERT_NO_FATAL_FAILURE(InOneForm(c));
    } else {
      ASSERT_NO_FATAL_FAILURE(SavedEachStep(c));
    }
    std::cout << kWalked << std::endl;
    return;
  }
  // The second folder: the same records, the same program folder. Both
  // roads run at once, so on the same day.
  namespace fs = std::filesystem;
  const auto copy = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
  fs::copy(data_.path(), otherData_.path(), copy);
  fs::copy(program_.path(), otherProgram_.path(), copy);

  QProcess oneForm, eachStep;
  Start(oneForm, data_.path(), program_.path(), kInOneForm);
  Start(eachStep, otherData_.path(), otherProgram_.path(), kSavedEachStep);
  const bool walked = Finished(oneForm, kInOneForm);
  ASSERT_TRUE(Finished(eachStep, kSavedEachStep) && walked) << "a road stopped before its end";
  Repair(data_.path(), program_.path(), kInOneForm);
  Repair(otherData_.path(), otherProgram_.path(), kSavedEachStep);

  // A conversion's note is a file beside the tables: none is left.
  for (const std::string& folder : {data_.path(), otherData_.path()}) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
      EXPECT_NE(e.path().filename().string().rfind("conversione", 0), 0u) << e.path();
    }
  }
  const auto differences = wiring::testsupport::CompareFolders(data_.path(), otherData_.path(), kByNature);
  EXPECT_TRUE(differences.empty()) << "one form | each step\n" << wiring::testsupport::Print(differences);
}

// The same chain walked in one form and given back by Esc and Yes leaves
// the data folder as it was before the chain: every table, field by field
// (the counters and the sources' every field among them), and no file of
// the given-back documents; the next start finds nothing to undo.
TEST_P(FormChainAsSaves, GivenBackLeavesTheFolderAsBeforeTheChain) {
  const SavesCase& c = GetParam();
  if (!road_.empty()) {
    ASSERT_NO_FATAL_FAILURE(TypeFirst(c));
    ASSERT_NO_FATAL_FAILURE(GiveBack(c, std::getenv(kChainBefore)));
    std::cout << kWalked << std::endl;
    return;
  }
  QProcess givenBack;
  Start(givenBack, data_.path(), program_.path(), kGivenBack);
  ASSERT_TRUE(Finished(givenBack, kGivenBack)) << "the road stopped before its end";
  Repair(data_.path(), program_.path(), kGivenBack);
  const std::string before = before_.path() + "/data";
  EXPECT_EQ(FilesBesideTables(before), FilesBesideTables(data_.path()));
  const auto differences = wiring::testsupport::CompareFolders(before, data_.path(), kByNature);
  EXPECT_TRUE(differences.empty()) << "before the chain | given back\n" << wiring::testsupport::Print(differences);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, FormChainAsSaves,
    ::testing::Values(
        SavesCase{"SalesDdtInvoiceCreditNote", "_VENDITE", Tab::kDdt, "", false,
                  {{"RB_FATTURA"}, {"RB_FATTURA", true}}},
        SavesCase{"SalesOrderDdtInvoiceCreditNote", "_VENDITE", Tab::kOrders, "", true,
                  {{"RB_EVADDT"}, {"RB_FATTURA"}, {"RB_FATTURA", true}}},
        SavesCase{"SalesOrderInvoiceCreditNote", "_VENDITE", Tab::kOrders, "", true,
                  {{"RB_EVAFATTURA"}, {"RB_FATTURA", true}}},
        SavesCase{"SalesQuoteDdtInvoice", "_VENDITE", Tab::kOrders, "", false, {{"RB_EVADDT"}, {"RB_FATTURA"}}},
        SavesCase{"PurchaseOrderDdtInvoice", "_ACQUISTI", Tab::kOrders, "", true,
                  {{"RB_EVADDT", false, "81"}, {"RB_FATTURA", false, "301"}}},
        SavesCase{"PurchaseQuoteInvoiceCreditNote", "_ACQUISTI", Tab::kOrders, "", false,
                  {{"RB_EVAFATTURA", false, "302"}, {"RB_FATTURA", true, "NC1"}}},
        SavesCase{"PurchaseDdtInvoiceCreditNote", "_ACQUISTI", Tab::kDdt, "83", false,
                  {{"RB_FATTURA", false, "303"}, {"RB_FATTURA", true, "NC2"}}}),
    [](const ::testing::TestParamInfo<SavesCase>& i) { return std::string(i.param.name); });

}  // namespace
