// A stored sales invoice's date corrected by keys in its form on the
// program's own windows. What the clerk is asked and told is read from the
// real boxes; the invoice, its payments, the due dates of both years and its
// entry from disk; at the end the books are checked whole.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/wiring/document_date_road_test_support.h"
#include "app/wiring/folder_compare_test_support.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/progwin.h"
#include "data/selanno.h"
#include "data/table_folders.h"
#include "data/updatedb.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "duedates/logic/memo_editor.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "platform/testing/wait_for.h"
#include "riba/ribafl.h"
#include "riba/selection.h"
#include "settings/parac.h"
#include "shell/dirscan.h"
#include "shell/window/table_services.h"
#include "years/new_year.h"

namespace {

using ::testing::IsEmpty;
using wiring::testsupport::DocumentDateRoad;
using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::Money;
using wiring::testsupport::PressKey;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

// 2024 the working year, 2025 made beside it.
class StoredInvoiceDate : public DocumentDateRoad {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    if (newYearLater_) {
      ASSERT_NO_FATAL_FAILURE(SetUpFirm({"2024"}));
    } else {
      ASSERT_NO_FATAL_FAILURE(SetUpFirm({"2025", "2024"}));
    }
    ASSERT_EQ(shell::Glob().workingYear, "2024");
  }

  static rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

  // Invoice n. 1 of 21/12/24, 61,00, typed and saved with its entry; its
  // due dates 21/12/24 (2024's agenda) and 20/01/25 (2025's), 30,50 each;
  // 20,00 received on 10/01/25, a payment of 2025.
  void StoreThePaidInvoice() {
    const QPointer<documents::form::MOVIFORM> form = TypeInvoice("21122024");
    ASSERT_FALSE(form.isNull());
    ASSERT_NO_FATAL_FAILURE(SaveWithItsEntry(form, D(2024, 12, 21)));
    documents::MOVIDOC t({}, true, true);
    for (t.GoTop(); !t.Eof() && t.CAUSALE() != "BVF"; t.Skip()) {
    }
    ASSERT_FALSE(t.Eof());
    invoice_ = t.RecNo();
    sink_.AnswerNext(true);  // the payment goes into 2025's documents
    ASSERT_TRUE(documents::PayDocument(invoice_, 20, D(2025, 1, 10)));
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    ASSERT_EQ(OnDisk(), (std::vector<std::string>{
                            "BVF 1 21/12/24 21/12/24 [1] 21/12/24:61,00 21/12/24:-50,00 21/12/24:-11,00",
                            "2025: PVF 1 21/12/24 20,00",
                            "2024: 21/12/24 30,50 asks 10,50 of 1/2024 21/12/24",
                            "2025: 20/01/25 30,50 asks 30,50 of 1/2024 21/12/24"}));
    sink_.Clear();
  }

  // The invoice with its entry's lines, the payments and the due dates of
  // both years, from disk.
  static std::vector<std::string> OnDisk() {
    std::vector<std::string> out = Documents();
    for (const char* year : {"2024", "2025"}) {
      documents::MOVIDOC t(Folder(year), true, true);
      for (t.GoTop(); !t.Eof(); t.Skip()) {
        if (t.CAUSALE() != "PVF") continue;
        out.push_back(std::string(year) + ": PVF " + rt::AllTrim(t.NUMDOC()) + " " + rt::DTOC(t.DATADOC()) + " " +
                      Money(t.IMPORTO()));
      }
    }
    for (const char* year : {"2024", "2025"}) {
      duedates::TODO t(Folder(year), true, true);
      for (t.GoTop(); !t.Eof(); t.Skip()) {
        out.push_back(std::string(year) + ": " + rt::DTOC(t.DATA()) + " " + Money(t.IMPORTO()) + " asks " +
                      Money(duedates::AskedAmount(t)) + " of " + rt::AllTrim(t.NDOC()) + " " +
                      rt::DTOC(t.DATADOC()));
      }
    }
    return out;
  }

  // The date box of the form given `typed` by keys, Tab, then F5.
  static void TypeTheDateAndSave(documents::form::MOVIFORM* form, const char* typed) {
    auto* date = form->findChild<QLineEdit*>("CDATADOC");
    ASSERT_NE(date, nullptr);
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, typed);
    PressKey(Qt::Key_Tab);
    PressKey(Qt::Key_F5);
  }

  uint32_t invoice_ = 0;
  bool newYearLater_ = false;  // 2025 made by the year creation once the test wants it
};

// The invoice's date corrected by keys in its form (F3 on the list): F5
// asks first, naming the stored date and the one typed, and Return (No)
// writes nothing and shows the stored date again. Typed again and answered
// Sì, the invoice, its payment of 2025, its due dates in both years and its
// entry name the new date together: no second set of due dates, each
// instalment of the plan on its day for the new date, and what they ask is
// still what the invoice owes (41,00).
TEST_F(StoredInvoiceDate, ADateTypedOverAStoredInvoiceIsAskedFirstAndEveryRecordNamingItFollows) {
  ASSERT_NO_FATAL_FAILURE(StoreThePaidInvoice());
  const std::vector<std::string> before = OnDisk();
  const std::string question = "Il documento è registrato con data 21/12/24.\nConfermi il cambio della data in 19/12/24 ?";
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    {
      QStringList said;
      gui::guitest::ReturnClerk clerk(said);
      ASSERT_NO_FATAL_FAILURE(TypeTheDateAndSave(form, "19122024"));
      ASSERT_TRUE(WaitFor([&] { return !said.isEmpty() && QApplication::activeModalWidget() == nullptr; },
                          "the question answered by Return"));
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      EXPECT_EQ(said.join(" | ").toStdString(), question);
    }
    ASSERT_FALSE(form.isNull());
    ASSERT_TRUE(form->isVisible()) << "Return stored the date";
    EXPECT_EQ(form->findChild<QLineEdit*>("CDATADOC")->text().toStdString(), "21/12/2024");
    EXPECT_EQ(OnDisk(), before);

    QString asked;
    gui::guitest::WhenBoxOpens([&asked](QMessageBox* box) {
      asked = box->text();
      gui::guitest::Click(box, QString::fromUtf8("Sì"));
    });
    ASSERT_NO_FATAL_FAILURE(TypeTheDateAndSave(form, "19122024"));
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice saved by its Sì"));
    EXPECT_EQ(asked.toStdString(), question);
    ASSERT_NO_FATAL_FAILURE(SaveTheProposal(D(2024, 12, 21)));
  }
  EXPECT_EQ(OnDisk(), (std::vector<std::string>{
                          "BVF 1 21/12/24 19/12/24 [1] 21/12/24:61,00 21/12/24:-50,00 21/12/24:-11,00",
                          "2025: PVF 1 19/12/24 20,00",
                          "2024: 19/12/24 30,50 asks 10,50 of 1/2024 19/12/24",
                          "2025: 18/01/25 30,50 asks 30,50 of 1/2024 19/12/24"}));
  EXPECT_THAT(sink_.Texts(Event::Warning), IsEmpty());
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

// A new date whose plan would carry one instalment into another calendar
// year moves none: the agenda never shows half a plan moved, each
// instalment keeps its day while the document's date follows everywhere.
TEST_F(StoredInvoiceDate, APlanThatWouldCrossAYearKeepsEveryDueDay) {
  ASSERT_NO_FATAL_FAILURE(StoreThePaidInvoice());
  {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    gui::guitest::WhenBoxOpens([](QMessageBox* box) { gui::guitest::Click(box, QString::fromUtf8("Sì")); });
    // 20/01/25 would fall on 31/12/24.
    ASSERT_NO_FATAL_FAILURE(TypeTheDateAndSave(form, "01122024"));
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice saved by its Sì"));
    ASSERT_NO_FATAL_FAILURE(SaveTheProposal(D(2024, 12, 21)));
  }
  EXPECT_EQ(OnDisk(), (std::vector<std::string>{
                          "BVF 1 21/12/24 01/12/24 [1] 21/12/24:61,00 21/12/24:-50,00 21/12/24:-11,00",
                          "2025: PVF 1 01/12/24 20,00",
                          "2024: 21/12/24 30,50 asks 10,50 of 1/2024 01/12/24",
                          "2025: 20/01/25 30,50 asks 30,50 of 1/2024 01/12/24"}));
  EXPECT_THAT(sink_.Texts(Event::Warning), IsEmpty());
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

// Once the invoice has left the firm, or the bank holds a receipt of it,
// its date is kept: F5 tells why in words, asks nothing and writes nothing.
TEST_F(StoredInvoiceDate, ADateIsKeptInWordsOnceTheInvoiceLeftTheFirmOrTheBankHoldsAReceipt) {
  ASSERT_NO_FATAL_FAILURE(StoreThePaidInvoice());
  const std::vector<std::string> before = OnDisk();
  std::string protocol;
  uint32_t payment = 0;
  {
    documents::MOVIDOC t({}, true, true);
    ASSERT_TRUE(t.GoTo(invoice_));
    protocol = t.NUMPROT();
    documents::MOVIDOC p(Folder("2025"), true, true);
    for (p.GoTop(); !p.Eof() && p.CAUSALE() != "PVF"; p.Skip()) {
    }
    ASSERT_FALSE(p.Eof());
    payment = p.RecNo();
  }
  const auto writeOn = [](auto& t, uint32_t recno, const std::function<bool()>& write) {
    ASSERT_TRUE(t.GoTo(recno) && t.RLock());
    ASSERT_TRUE(write() && t.Commit());
    t.Unlock();
  };
  const std::string kept = ":\rla data del documento non può essere cambiata.";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
    std::string told;  // how the refusal starts; it ends with `kept`
  };
  const std::vector<Case> cases = {
      {"its e-invoice written",
       [&] {
         Put("DOC", {{"FILT", std::string("P")}, {"RIF", protocol}, {"FILE", std::string("IT01234567897_00001.xml")},
                     {"COMMENT", std::string("Fattura in formato XML")}});
       },
       [&] {
         auto doc = data::OpenTable("DOC", shell::Glob().yearFolder);
         for (doc->GoTop(); !doc->Eof(); doc->Skip()) {
           ASSERT_TRUE(doc->RLock() && doc->Delete() && doc->Commit());
           doc->Unlock();
         }
       },
       "La fattura elettronica del documento n° 1 è già stata scritta"},
      {"a receipt of 2025 at the bank",
       [&] {
         duedates::TODO t(Folder("2025"));
         t.GoTop();
         writeOn(t, t.RecNo(), [&] { return t.NFLUP("2501") && t.RBOK("G"); });
       },
       [&] {
         duedates::TODO t(Folder("2025"));
         t.GoTop();
         writeOn(t, t.RecNo(), [&] { return t.NFLUP("") && t.RBOK(""); });
       },
       "La scadenza del 20/01/2025 (€ 30,50) del documento è nel flusso Ri.Ba. "},
      {"the 2025 payment's entry printed definitively",
       [&] {
         documents::MOVIDOC p(Folder("2025"));
         writeOn(p, payment,
                 [&] { return p.PutText("PNOTA", documents::kJournalMark) && p.PutText("TIPOCAU", "G"); });
         // 2025's journal book printed to 31/01/25, as a clerk at work in 2025 prints it.
         shell::Globals& g = shell::Glob();
         const std::string year = g.workingYear, folder = g.yearFolder;
         const data::TableFolders folders = data::CurrentTableFolders();
         g.workingYear = "2025";
         g.yearFolder = Folder("2025");
         data::SetTableFolders({folders.data, folders.program, g.yearFolder});
         EXPECT_TRUE(settings::WriteRegisterProgress("G", {D(2025, 1, 31), 1, ""}));
         data::SetTableFolders(folders);
         g.workingYear = year;
         g.yearFolder = folder;
       },
       [&] {
         documents::MOVIDOC p(Folder("2025"));
         writeOn(p, payment, [&] { return p.PutText("PNOTA", "") && p.PutText("TIPOCAU", ""); });
       },
       "Il movimento contabile del pagamento del 10/01/25 del documento n° 1 è stato stampato definitivamente il "
       "31/01/25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(c.make());
    sink_.Clear();
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    ASSERT_NO_FATAL_FAILURE(TypeTheDateAndSave(form, "19122024"));
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    EXPECT_THAT(sink_.Texts(Event::Question), IsEmpty());
    EXPECT_THAT(sink_.Texts(Event::Error), IsEmpty());
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[0].rfind(c.told, 0), 0u) << told[0];
    EXPECT_TRUE(told[0].ends_with(kept)) << told[0];
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(form->findChild<QLineEdit*>("CDATADOC")->text().toStdString(), "21/12/2024");
    EXPECT_EQ(OnDisk(), before);
    form->close();
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice left"));
    ASSERT_NO_FATAL_FAILURE(c.undo());
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

// Another workstation keeps records that follow the invoice's name: a due
// date in each year's agenda (as its agenda's deletion question does), or
// the payment of 2025 with the due date of 2025. A new date or number typed
// in the form and answered Sì is refused in words naming what is kept, and
// nothing is written; once the other workstation lets go, F5 again makes
// the change, and every record follows it with one set of due dates.
TEST_F(StoredInvoiceDate, ANewDateOrNumberWaitsForWhatAnotherDeskKeepsAndWritesNothingMeanwhile) {
  ASSERT_NO_FATAL_FAILURE(StoreThePaidInvoice());
  const auto firstOf = [](auto& t, const std::function<bool()>& wanted) {
    for (t.GoTop(); !t.Eof() && !wanted(); t.Skip()) {
    }
    return t.Eof() ? 0u : t.RecNo();
  };
  uint32_t due2024 = 0, due2025 = 0, payment = 0;
  {
    duedates::TODO a(Folder("2024"), true, true), b(Folder("2025"), true, true);
    documents::MOVIDOC p(Folder("2025"), true, true);
    due2024 = firstOf(a, [] { return true; });
    due2025 = firstOf(b, [] { return true; });
    payment = firstOf(p, [&p] { return p.CAUSALE() == "PVF"; });
  }
  ASSERT_NE(due2024 * due2025 * payment, 0u);
  // The other workstation's hold: the tables it locked, kept until it lets go.
  const auto otherKeeps = [](bool dueOf2024, bool paymentOf2025, uint32_t dueA, uint32_t dueB, uint32_t paid) {
    return std::make_unique<testing_support::HoldingProcess>([=]() -> std::shared_ptr<void> {
      auto held = std::make_shared<std::vector<std::shared_ptr<db::DbServer>>>();
      const auto keep = [&held](std::shared_ptr<db::DbServer> t, uint32_t recno) {
        if (!t->IsOpen() || !t->RLock(recno)) return false;
        held->push_back(std::move(t));
        return true;
      };
      const bool kept = (!dueOf2024 || keep(std::make_shared<duedates::TODO>(Folder("2024")), dueA)) &&
                        keep(std::make_shared<duedates::TODO>(Folder("2025")), dueB) &&
                        (!paymentOf2025 || keep(std::make_shared<documents::MOVIDOC>(Folder("2025")), paid));
      return kept ? held : nullptr;
    });
  };
  struct Change {
    const char* what;
    const char* field;
    const char* typed;
    bool dueOf2024;  // else the payment of 2025 is kept with the due date of 2025
    std::string asked;
    std::string told;
    bool proposed;  // the entry is proposed again once the change is made
    std::vector<std::string> after;
  };
  const std::vector<Change> changes = {
      {"a new date, a due date of each year kept", "CDATADOC", "19122024", true,
       "Il documento è registrato con data 21/12/24.\rConfermi il cambio della data in 19/12/24 ?",
       "La scadenza del 21/12/2024 (€ 30,50) del documento, nell'agenda dell'anno 2024, è utilizzata da un altro "
       "operatore:\rla data del documento non è stata cambiata e nulla è stato salvato.",
       true,
       {"BVF 1 21/12/24 19/12/24 [1] 21/12/24:61,00 21/12/24:-50,00 21/12/24:-11,00", "2025: PVF 1 19/12/24 20,00",
        "2024: 19/12/24 30,50 asks 10,50 of 1/2024 19/12/24", "2025: 18/01/25 30,50 asks 30,50 of 1/2024 19/12/24"}},
      {"a new number, the payment of 2025 kept", "CNUMDOC", "2", false,
       "Il documento è registrato col n° 1.\rConfermi il cambio del numero in 2 ?",
       "Il pagamento del 10/01/25 (€ 20,00) del documento, nei documenti dell'anno 2025, è utilizzato da un altro "
       "operatore:\ril numero del documento non è stato cambiato e nulla è stato salvato.",
       false,
       {"BVF 2 21/12/24 19/12/24 [1] 21/12/24:61,00 21/12/24:-50,00 21/12/24:-11,00", "2025: PVF 2 19/12/24 20,00",
        "2024: 19/12/24 30,50 asks 10,50 of 2/2024 19/12/24", "2025: 18/01/25 30,50 asks 30,50 of 2/2024 19/12/24"}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = OnDisk();
    std::unique_ptr<testing_support::HoldingProcess> other =
        otherKeeps(c.dueOf2024, !c.dueOf2024, due2024, due2025, payment);
    ASSERT_TRUE(other->ready());
    sink_.Clear();
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    auto* box = form->findChild<QLineEdit*>(c.field);
    ASSERT_NE(box, nullptr);
    // Sì to the question, asked as the number box is left or as F5 saves a date.
    sink_.AnswerNext(true);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, c.typed);
    {
      // The other desk keeps its records past the save's whole wait for
      // them: a wait that costs no real time.
      data::testsupport::VirtualClock clock;
      const data::ScopedRetryClock waits(clock);
      PressKey(Qt::Key_Tab);
      PressKey(Qt::Key_F5);
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      EXPECT_GT(clock.Pauses(), 0) << "the save did not wait for what the other desk keeps";
    }
    EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{c.asked});
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{c.told});
    ASSERT_TRUE(!form.isNull() && form->isVisible());
    EXPECT_EQ(OnDisk(), before);

    other->LetGo();
    sink_.Clear();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the change saved once let go"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning));
    if (c.proposed) {
      ASSERT_NO_FATAL_FAILURE(SaveTheProposal(D(2024, 12, 21)));
    }
    EXPECT_THAT(sink_.Texts(Event::Question), IsEmpty()) << "the Sì given holds for the value typed";
    EXPECT_THAT(sink_.Texts(Event::Warning), IsEmpty());
    EXPECT_EQ(OnDisk(), c.after);
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

// Another workstation (a process of its own) prints the sales register
// definitively to the invoice's day, as its register dialog's print button
// does; while its pages go to the printer the clerk types a new number over
// the invoice, answers Sì and saves. The save waits for the print, then
// finds the entry printed: refused in the print's words, nothing written.
TEST_F(StoredInvoiceDate, ANumberSavedWhileItsRegisterPrintsWaitsAndIsRefusedOnceThePrintTookItsDay) {
  ASSERT_NO_FATAL_FAILURE(StoreThePaidInvoice());
  const std::vector<std::string> before = OnDisk();
  const std::string landed = shell::Glob().programFolder + "landed";
  registers::RunEnv env = registers::RunEnv::FromRun();
  env.today = D(2024, 12, 31);
  env.report.today = env.today;
  env.report.fontFolder = pdf_test::InstallFolder();
  env.printerInstalled = true;
  env.output = [&](const std::string&, bool) {
    std::ofstream(landed) << "pages";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return true;
  };
  const pid_t other = ::fork();
  if (other == 0) {
    // The run without windows: its boxes recorded, its progress headless.
    rt::RecordingSink desk(rt::RecordingSink::Unscripted::UseDefault);
    const rt::ScopedMessageSink boxes(desk);
    desk.AnswerNext(false);  // no reordering
    data::SetProgressPresenter({});
    registers::RunChoice sales;
    sales.reg = registers::Register::kSales;
    sales.from = D(2024, 1, 1);
    sales.to = D(2024, 12, 21);
    sales.definitive = true;
    registers::RunRegister(sales, false, env);
    ::_exit(settings::ULDATA("V") == D(2024, 12, 21) && desk.Texts(Event::Error).empty() ? 0 : 1);
  }
  ASSERT_GT(other, 0);
  if (!WaitFor([&] { return std::filesystem::exists(landed); }, "the other desk's pages sent", 60000)) {
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    FAIL();
  }
  sink_.Clear();
  QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
  ASSERT_FALSE(form.isNull());
  auto* box = form->findChild<QLineEdit*>("CNUMDOC");
  ASSERT_NE(box, nullptr);
  sink_.AnswerNext(true);
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "2");
  PressKey(Qt::Key_Tab);
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other desk's print recorded";
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"Il documento è registrato col n° 1.\rConfermi il cambio del numero in 2 ?"});
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Il movimento contabile del Documento è stato stampato definitivamente il "
                                     "21/12/24:\rimpossibile salvare modifiche a righe, importi, iva, numero, date "
                                     "o intestatario del documento.\rPer correggerlo emettere una nota di credito."});
  EXPECT_EQ(OnDisk(), before);
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

// The invoice of 10/11/24 of two rows (61,00 and 17,13: 78,13), its term
// three bank receipts at 30, 60 and 90 days: 26,04 on 10/12/24 (2024's
// agenda), 26,04 on 09/01/25 and 26,05 on 08/02/25 (2025's). The first is
// settled in the agenda. A credit note made from it on the form (F10, "Nota
// di Credito", the first row taken out by F6, F5) gives back 17,13; its
// refund is made on the form too (F10, "Saldo", F5).
class CreditedInvoiceDate : public StoredInvoiceDate {
 protected:
  void SetUp() override {
    StoredInvoiceDate::SetUp();
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.COD_PAG("RB3") && terms.PAGAMENTO("RIBA 30 60 90") && terms.RIBA(true) &&
                terms.S(1, "30") && terms.S(2, "60") && terms.S(3, "90") && terms.Commit());
    terms.Unlock();
    registry::ANAGRAFI subjects;
    subjects.GoTop();
    ASSERT_TRUE(subjects.RLock() && subjects.CODPAG("RB3") && subjects.Commit());
    subjects.Unlock();
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1002", 12)) && item.DESCRIZ("BORDO") && item.TIPO("I") &&
                item.UNITA("PZ") && item.GIACENZA(10) && item.LISTINO1(14.04) && item.COSTO_ULT(8) &&
                item.COD_IVA("22") && item.ALI_IVA(22) && item.Commit());
    item.Unlock();
    const std::string folder = shell::Glob().yearFolder;
    wiring::testsupport::AddReason(folder, "INCASSO", "G",
                                   {{" 1. 1.    1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
    wiring::testsupport::AddReason(folder, "RIMBORSO", "G",
                                   {{" 1. 1.    1", "CLIENTE", "D", "C"}, {" 4. 1.    1", "CASSA", "A", ""}});
  }

  // The invoice typed, saved with its entry, its first due date settled in
  // the agenda on 10/12/24.
  void StoreTheSettledInvoice() {
    const QPointer<documents::form::MOVIFORM> form = TypeInvoice("10112024");
    ASSERT_FALSE(form.isNull());
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    code->setFocus();
    QTest::keyClicks(code, "1002");
    PressKey(Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 2; }, "the row of 1002"));
    ASSERT_NO_FATAL_FAILURE(SaveWithItsEntry(form, D(2024, 11, 10)));
    documents::MOVIDOC t({}, true, true);
    for (t.GoTop(); !t.Eof() && t.CAUSALE() != "BVF"; t.Skip()) {
    }
    ASSERT_FALSE(t.Eof());
    invoice_ = t.RecNo();
    ASSERT_EQ(Agenda(), (std::vector<std::string>{"2024: 10/12/24 26,04 A", "2025: 09/01/25 26,04 A",
                                                  "2025: 08/02/25 26,05 A", "asked 78,13"}));
    duedates::TODO t2024;
    for (t2024.GoTop(); !t2024.Eof() && t2024.DATA() != D(2024, 12, 10); t2024.Skip()) {
    }
    ASSERT_FALSE(t2024.Eof());
    duedates::MemoEditor editor(t2024, 'K', D(2024, 12, 10), false, "2024");
    editor.Values().dataOk = D(2024, 12, 10);
    ASSERT_TRUE(editor.Save());
    ASSERT_NO_FATAL_FAILURE(SaveTheProposal(D(2024, 12, 10)));
    sink_.Clear();
  }

  // The invoice's date typed over in its form, F5, Sì; its entry, registered
  // on `registered`, saved.
  void CorrectTheDate(const char* typed, const rt::Date& registered = D(2024, 11, 10)) {
    gui::QtMessageSink boxes;
    const rt::ScopedMessageSink shown(boxes);
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    gui::guitest::WhenBoxOpens([](QMessageBox* box) { gui::guitest::Click(box, QString::fromUtf8("Sì")); });
    ASSERT_NO_FATAL_FAILURE(TypeTheDateAndSave(form, typed));
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice saved by its Sì"));
    ASSERT_NO_FATAL_FAILURE(SaveTheProposal(registered));
  }

  // F10 on the invoice's form, "Nota di Credito", F5: the credit note of its
  // `rows` rows; all but the last taken out by F6 (the first, 61,00, of the
  // two), the last (17,13) saved by F5 with its entry.
  void MakeTheCreditNote(int rows = 2) {
    QPointer<documents::form::MOVIFORM> form;
    ASSERT_NO_FATAL_FAILURE(TypeTheCreditNote(rows, &form));
    ASSERT_NO_FATAL_FAILURE(SaveTheCreditNote(form));
  }

  // The credit note of MakeTheCreditNote up to its F5, on `made`.
  void TypeTheCreditNote(int rows, QPointer<documents::form::MOVIFORM>* made) {
    QPointer<documents::form::MOVIFORM> form = OpenTheInvoice();
    ASSERT_FALSE(form.isNull());
    *made = form;
    auto converted = tables::testsupport::WhenModal<documents::lists::ActionDialog>([](QDialog* dialog) {
      auto* choice = dialog->findChild<QRadioButton*>("RB_FATTURA");
      ASSERT_NE(choice, nullptr);
      choice->setFocus();
      QTest::keyClick(choice, Qt::Key_Space);
      QTest::keyClick(choice, Qt::Key_F5);
    });
    PressKey(Qt::Key_F10);
    ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(converted));
    ASSERT_TRUE(WaitFor(
        [&] { return form->Logic().State().CTIPODOC == "N" && form->Grid()->model()->rowCount() == rows; },
        "the credit note on the form"));
    for (int left = rows - 1; left > 0; --left) {
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      form->Grid()->setFocus();
      form->Grid()->setCurrentIndex(form->Grid()->model()->index(0, 0));
      sink_.AnswerNext(true);  // the row taken out of the credit note
      PressKey(Qt::Key_F6);
      ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == left; }, "the first row taken out"));
    }
  }

  // F5 on the credit note's form, which closes; its entry saved by F5.
  void SaveTheCreditNote(const QPointer<documents::form::MOVIFORM>& form) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the credit note saved"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_TRUE(WaitFor([] { return wiring::testsupport::ShownProposal() != nullptr; }, "its entry proposed"));
    QPointer<journal::PRNOTAFORM> entry = wiring::testsupport::ShownProposal();
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved"));
  }

  // The credit note's refund: F3 on it in the sales list, F10, "Saldo" on
  // 20/12/24, F5; its entry saved.
  void RefundTheCreditNote() {
    ShowSalesList();
    for (int i = 0; i < list_->Tabs()->count(); ++i) {
      if (list_->Tabs()->tabText(i) == "Note di credito") list_->Tabs()->setCurrentIndex(i);
    }
    ASSERT_TRUE(WaitFor([&] { return list_->Browser()->model()->rowCount() == 1; }, "the list shows the credit note"));
    list_->Browser()->setFocus();
    auto paid = tables::testsupport::WhenModal<QDialog>([&](QDialog* dialog) {
      auto* choice = dialog->findChild<QRadioButton*>("RBSALDO");
      ASSERT_NE(choice, nullptr);
      choice->setFocus();
      QTest::keyClick(choice, Qt::Key_Space);
      auto* day = dialog->findChild<QLineEdit*>("CDATPAG");
      ASSERT_NE(day, nullptr);
      day->setFocus();
      day->selectAll();
      QTest::keyClicks(day, "20122024");
      QTest::keyClick(day, Qt::Key_F5);
    });
    PressKey(Qt::Key_F3);
    ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the credit note"));
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    PressKey(Qt::Key_F10);
    ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(paid));
    ASSERT_TRUE(WaitFor([] { return wiring::testsupport::ShownProposal() != nullptr; }, "the refund's entry proposed"))
        << ::testing::PrintToString(sink_.Texts(Event::Warning));
    QPointer<journal::PRNOTAFORM> entry = wiring::testsupport::ShownProposal();
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved"));
    if (!form.isNull()) form->close();
  }

  // The invoice's due dates of both years, from disk: year, day, amount and
  // state; then what the open ones ask in all.
  static std::vector<std::string> Agenda() {
    std::vector<std::string> out;
    double asked = 0;
    for (const char* year : {"2024", "2025"}) {
      duedates::TODO t(Folder(year), true, true);
      for (t.GoTop(); !t.Eof(); t.Skip()) {
        out.push_back(std::string(year) + ": " + rt::DTOC(t.DATA()) + " " + Money(t.IMPORTO()) + " " + t.OK());
        if (t.OK() == duedates::kOpen) asked += duedates::AskedAmount(t);
      }
    }
    out.push_back("asked " + Money(asked));
    return out;
  }

  // What the clerk was told to take off by hand, and nothing else is.
  std::vector<std::string> ByHand() const {
    std::vector<std::string> out;
    for (const std::string& told : sink_.Texts(Event::Warning)) {
      if (told.find("a mano") != std::string::npos) out.push_back(told);
    }
    return out;
  }
};

struct CreditCase {
  const char* name;
  const char* typed;   // the date typed over the invoice's
  bool creditFirst;    // the credit note made before the date is corrected
  const char* second;  // the days of the open instalments once it is
  const char* third;
  const char* again = nullptr;  // a date typed over the corrected one
};
void PrintTo(const CreditCase& c, std::ostream* os) { *os << c.name; }

class CreditedInvoiceDateCase : public CreditedInvoiceDate, public ::testing::WithParamInterface<CreditCase> {};

// The invoice's date corrected (its settled instalment keeps its day; the
// open ones move to the plan of the new date, or keep theirs when the plan
// would carry one into another year), once or twice, before or after its
// credit note of 17,13: either way the credit note comes off the last open
// instalment and the agendas of both years ask what the invoice owes (78,13
// - 26,04 - 17,13). A payment on the box settles the next instalment, and the refund
// of the credit note gives the 17,13 back to the last. Nothing is ever to be
// taken off by hand.
TEST_P(CreditedInvoiceDateCase, CreditNotesAndRefundsReachThePlansInstalmentsAsBefore) {
  const CreditCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StoreTheSettledInvoice());
  if (c.creditFirst) {
    ASSERT_NO_FATAL_FAILURE(MakeTheCreditNote());
    EXPECT_EQ(Agenda(), (std::vector<std::string>{"2024: 10/12/24 26,04 X", "2025: 09/01/25 26,04 A",
                                                  "2025: 08/02/25 8,92 A", "asked 34,96"}));
  }
  ASSERT_NO_FATAL_FAILURE(CorrectTheDate(c.typed));
  if (c.again != nullptr) {
    ASSERT_NO_FATAL_FAILURE(CorrectTheDate(c.again));
  }
  if (!c.creditFirst) {
    ASSERT_NO_FATAL_FAILURE(MakeTheCreditNote());
  }
  const std::string second = std::string("2025: ") + c.second + " ";
  const std::string third = std::string("2025: ") + c.third + " ";
  EXPECT_EQ(Agenda(), (std::vector<std::string>{"2024: 10/12/24 26,04 X", second + "26,04 A", third + "8,92 A",
                                                "asked 34,96"}));
  EXPECT_THAT(ByHand(), IsEmpty());

  sink_.Clear();
  ASSERT_TRUE(documents::PayDocument(invoice_, 26.04, D(2024, 12, 21)));
  EXPECT_EQ(Agenda(), (std::vector<std::string>{"2024: 10/12/24 26,04 X", second + "26,04 X", third + "8,92 A",
                                                "asked 8,92"}));
  EXPECT_THAT(ByHand(), IsEmpty());

  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(RefundTheCreditNote());
  EXPECT_EQ(Agenda(), (std::vector<std::string>{"2024: 10/12/24 26,04 X", second + "26,04 X", third + "26,05 A",
                                                "asked 26,05"}));
  EXPECT_THAT(ByHand(), IsEmpty());
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, CreditedInvoiceDateCase,
    ::testing::Values(CreditCase{"CreditedAfterTheOpenOnesMoved", "08112024", false, "07/01/25", "06/02/25"},
                      CreditCase{"CreditedBeforeTheOpenOnesMoved", "08112024", true, "07/01/25", "06/02/25"},
                      CreditCase{"CreditedAfterAPlanThatWouldCrossAYear", "05122024", false, "09/01/25", "08/02/25"},
                      // Kept on their days by the first correction, the open
                      // ones move by the plan they kept at the second.
                      CreditCase{"CreditedAfterASecondCorrection", "05122024", false, "07/01/25", "06/02/25",
                                 "08112024"},
                      CreditCase{"CreditedBeforeTwoCorrections", "05122024", true, "07/01/25", "06/02/25",
                                 "08112024"}),
    [](const ::testing::TestParamInfo<CreditCase>& i) { return std::string(i.param.name); });

// The invoice of 09/12/24 (50,00 + 75,64 + 20,00 + VAT: 177,68), paid by
// bank transfer at 30, 60 and 90 days end of month: 59,22 on 31/01/25,
// 59,22 on 28/02/25 and 59,24 on 31/03/25, typed in 2024; then 2025 is made
// by the year creation, which carries the three into 2025's agenda, and the
// clerk goes on in 2024. The credit note made from it keeps its last row
// (20,00 + VAT: 24,40).
class CarriedInvoiceDate : public CreditedInvoiceDate {
 protected:
  CarriedInvoiceDate() { newYearLater_ = true; }
  void SetUp() override {
    CreditedInvoiceDate::SetUp();
    if (HasFatalFailure()) return;
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.COD_PAG("BB3") && terms.PAGAMENTO("BONIFICO 30 60 90 FM") &&
                terms.FM(true) && terms.S(1, "30") && terms.S(2, "60") && terms.S(3, "90") && terms.Commit());
    terms.Unlock();
    registry::ANAGRAFI subjects;
    subjects.GoTop();
    ASSERT_TRUE(subjects.RLock() && subjects.CODPAG("BB3") && subjects.Commit());
    subjects.Unlock();
    for (const auto& [code, price] : {std::pair{"1003", 75.64}, std::pair{"1004", 20.0}}) {
      items::ITEMS item;
      ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL(code, 12)) && item.DESCRIZ("TELAIO") && item.TIPO("I") &&
                  item.UNITA("PZ") && item.GIACENZA(10) && item.LISTINO1(price) && item.COSTO_ULT(8) &&
                  item.COD_IVA("22") && item.ALI_IVA(22) && item.Commit());
      item.Unlock();
    }
    // The year creation counts the stock again from the documents alone:
    // the firm sells what it has not loaded.
    shell::Glob().settings.giacenzaMeno = true;
  }
  void TearDown() override {
    data::SetNewYearFill({});
    shell::SetYearUpgrade({});
    CreditedInvoiceDate::TearDown();
  }

  // The invoice typed by keys and saved with its entry; 2025 made by the
  // year creation; the clerk back in 2024.
  void StoreTheInvoiceAndMakeTheNewYear() {
    const QPointer<documents::form::MOVIFORM> form = TypeInvoice("09122024");
    ASSERT_FALSE(form.isNull());
    for (const char* code : {"1003", "1004"}) {
      const int rows = form->Grid()->model()->rowCount();
      auto* box = form->findChild<QLineEdit*>("CCODICE");
      box->setFocus();
      QTest::keyClicks(box, code);
      PressKey(Qt::Key_Return);
      ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == rows + 1; }, code));
    }
    ASSERT_NO_FATAL_FAILURE(SaveWithItsEntry(form, D(2024, 12, 9)));
    documents::MOVIDOC t({}, true, true);
    for (t.GoTop(); !t.Eof() && t.CAUSALE() != "BVF"; t.Skip()) {
    }
    ASSERT_FALSE(t.Eof());
    invoice_ = t.RecNo();
    ASSERT_EQ(Money(t.IMPORTO() + t.IVA()), "177,68");

    // The sales list of 2024 closed, the year creation in the year choice.
    if (!list_.isNull()) delete list_->parentWidget();
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    shell::SetYearUpgrade([] { data::UPDATEDB(2); });
    data::SetNewYearFill([](const std::string& year, const std::function<void(const std::string&)>& say) {
      return years::FillNewYear(year, say).stockRecomputed;
    });
    data::SELANNO choice(data::ShellYearHooks({}), false, 2025);
    ASSERT_TRUE(choice.NewYearEnabled());
    choice.CONFERMA("", true);
    shell::Globals& g = shell::Glob();
    ASSERT_EQ(g.workingYear, "2025");
    g.workingYear = "2024";
    g.yearFolder = Folder("2024");
    data::SetTableFolders({g.dataFolder, g.programFolder, g.yearFolder});
    ASSERT_EQ(Agenda(), (std::vector<std::string>{"2024: 31/01/25 59,22 A", "2024: 28/02/25 59,22 A",
                                                  "2024: 31/03/25 59,24 A", "2025: 31/01/25 59,22 A",
                                                  "2025: 28/02/25 59,22 A", "2025: 31/03/25 59,24 A",
                                                  "asked 355,36"}));
    sink_.Clear();
  }

  // A year's instalments, from disk, in date order: amount and state; then
  // what the open ones ask.
  static std::string Amounts(const std::string& year) {
    duedates::TODO t(Folder(year), true, true);
    std::vector<std::pair<rt::Date, std::string>> rows;
    double asked = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      rows.emplace_back(t.DATA(), Money(t.IMPORTO()) + " " + t.OK());
      if (t.OK() == duedates::kOpen) asked += duedates::AskedAmount(t);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [day, row] : rows) out += row + "|";
    return out + "asked " + Money(asked);
  }

  // The one document of the sales list's page `tab` (of `causale`) deleted
  // by F6, Sì to its one question.
  void DeleteFromTheList(const char* tab, const char* causale) {
    ASSERT_NO_FATAL_FAILURE(ShowSalesList());
    for (int i = 0; i < list_->Tabs()->count(); ++i) {
      if (list_->Tabs()->tabText(i) == tab) list_->Tabs()->setCurrentIndex(i);
    }
    ASSERT_TRUE(WaitFor([&] { return list_->Browser()->model()->rowCount() == 1; }, tab));
    list_->Browser()->setFocus();
    sink_.AnswerNext(true);
    PressKey(Qt::Key_F6);
    const auto standing = [causale] {
      documents::MOVIDOC t({}, true, true);
      for (t.GoTop(); !t.Eof(); t.Skip()) {
        if (t.CAUSALE() == causale) return true;
      }
      return false;
    };
    ASSERT_TRUE(WaitFor([&] { return !standing(); }, causale)) << [&] {
      std::string said;
      for (const auto& e : sink_.Entries()) said += e.text + " | ";
      return said;
    }();
    EXPECT_EQ(sink_.Texts(Event::Question).size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Question));
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
  }
};

// One step of the clerk's: a new date typed over the invoice's ('D', the
// date), the credit note made ('C'), deleted ('X') or refunded on 20/12/24
// ('R'), a payment of the invoice on 20/12/24 ('P', the amount) or the one
// payment deleted ('Y', its amount); and the instalments of each year after
// it.
struct CarriedStep {
  char what;
  const char* arg;
  const char* amounts;
};
struct CarriedCase {
  const char* name;
  std::vector<CarriedStep> steps;
  bool corrected;  // the dates typed; else the same steps without them
};
void PrintTo(const CarriedCase& c, std::ostream* os) { *os << c.name; }

class CarriedInvoiceDateCase : public CarriedInvoiceDate, public ::testing::WithParamInterface<CarriedCase> {};

// The invoice's date corrected two and three times across the year
// creation, with a credit note, its deletion or refund and payments (one of
// them deleted) before, between and after: after each step both years'
// instalments ask what the invoice owes, the same amounts as the same steps
// with no correction leave, the credit note comes off the plan's last
// instalment and goes back to it, and nothing is to be taken off by hand.
TEST_P(CarriedInvoiceDateCase, EveryCorrectionKeepsThePlansInstalmentsForWhatFollows) {
  const CarriedCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StoreTheInvoiceAndMakeTheNewYear());
  double owed = 177.68;
  bool credited = false;
  for (const CarriedStep& step : c.steps) {
    SCOPED_TRACE(std::string(1, step.what) + " " + step.arg);
    switch (step.what) {
      case 'D':
        if (!c.corrected) continue;
        ASSERT_NO_FATAL_FAILURE(CorrectTheDate(step.arg, D(2024, 12, 9)));
        break;
      case 'C':
        ASSERT_NO_FATAL_FAILURE(MakeTheCreditNote(3));
        owed -= 24.40;
        credited = true;
        break;
      case 'X':
        ASSERT_NO_FATAL_FAILURE(DeleteFromTheList("Note di credito", "BVN"));
        owed += 24.40;
        credited = false;
        break;
      case 'R':
        ASSERT_TRUE(credited);
        ASSERT_NO_FATAL_FAILURE(RefundTheCreditNote());
        owed += 24.40;
        break;
      case 'Y':
        ASSERT_NO_FATAL_FAILURE(DeleteFromTheList("Incassi", "PVF"));
        owed += rt::Val(step.arg);
        break;
      default:
        ASSERT_TRUE(documents::PayDocument(invoice_, rt::Val(step.arg), D(2024, 12, 20)));
        owed -= rt::Val(step.arg);
        break;
    }
    const std::string expected = std::string(step.amounts) + "|asked " + Money(rt::Round(owed, 2));
    for (const char* year : {"2024", "2025"}) EXPECT_EQ(Amounts(year), expected) << year;
    EXPECT_THAT(ByHand(), IsEmpty());
    sink_.Clear();
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

const std::vector<CarriedStep> kCreditedAfterTwo = {
    {'D', "10112024", "59,22 A|59,22 A|59,24 A"}, {'D', "13112024", "59,22 A|59,22 A|59,24 A"},
    {'C', "", "59,22 A|59,22 A|34,84 A"},         {'P', "59.22", "59,22 X|59,22 A|34,84 A"},
    {'Y', "59.22", "59,22 A|59,22 A|34,84 A"},    {'R', "", "59,22 A|59,22 A|59,24 A"},
    {'P', "59.22", "59,22 X|59,22 A|59,24 A"}};
const std::vector<CarriedStep> kDeletedAfterTheSecond = {
    {'D', "10112024", "59,22 A|59,22 A|59,24 A"}, {'C', "", "59,22 A|59,22 A|34,84 A"},
    {'D', "13112024", "59,22 A|59,22 A|34,84 A"}, {'X', "", "59,22 A|59,22 A|59,24 A"},
    {'C', "", "59,22 A|59,22 A|34,84 A"}};
const std::vector<CarriedStep> kThreeWithPayments = {
    {'P', "59.22", "59,22 X|59,22 A|59,24 A"}, {'D', "10112024", "59,22 X|59,22 A|59,24 A"},
    {'C', "", "59,22 X|59,22 A|34,84 A"},      {'D', "13112024", "59,22 X|59,22 A|34,84 A"},
    {'P', "59.22", "59,22 X|59,22 X|34,84 A"}, {'D', "20122024", "59,22 X|59,22 X|34,84 A"},
    {'R', "", "59,22 X|59,22 X|59,24 A"}};

INSTANTIATE_TEST_SUITE_P(
    Roads, CarriedInvoiceDateCase,
    ::testing::Values(CarriedCase{"CreditedAfterTwoCorrections", kCreditedAfterTwo, true},
                      CarriedCase{"CreditedWithNoCorrection", kCreditedAfterTwo, false},
                      CarriedCase{"CreditNoteDeletedAfterTheSecondCorrection", kDeletedAfterTheSecond, true},
                      CarriedCase{"CreditNoteDeletedWithNoCorrection", kDeletedAfterTheSecond, false},
                      CarriedCase{"ThreeCorrectionsBetweenPayments", kThreeWithPayments, true},
                      CarriedCase{"PaymentsWithNoCorrection", kThreeWithPayments, false}),
    [](const ::testing::TestParamInfo<CarriedCase>& i) { return std::string(i.param.name); });

// What the next Ri.Ba. flow of `year` would present: the total of the
// receipts its selection ticks over the whole year.
double NextFlowOf(const std::string& year) {
  if (!riba::EmptyWorkTable()) return -1;
  duedates::TODO agenda(shell::YearFolderOf(shell::Glob().dataFolder, year));
  riba::S_RIBA work;
  return riba::FillWorkTable(agenda, work,
                             {rt::Date::FromYmd(std::stoi(year), 1, 1), rt::Date::FromYmd(std::stoi(year), 12, 31),
                              false, "P", ""});
}

// The invoice's term a Ri.Ba. one. Another workstation (a process of its
// own) keeps one of its due dates, in either year's agenda, as its agenda's
// deletion question keeps it, while the clerk saves the credit note made
// from the invoice on its form (a conversion's final save): F5 is refused in
// words naming that due date, nothing is written (the data folder compared
// whole) and the form stays open on what the clerk made. Once the other desk
// lets go, F5 saves it whole: both years' instalments lowered alike, and the
// next flow presents what the invoice owes. Each of the six records in
// turn, the credit note deleted between.
TEST_F(CarriedInvoiceDate, ACreditNoteWaitsForTheInvoicesDueDatesAnotherDeskKeepsInEitherYear) {
  {
    tables::PAGAMEN terms;
    for (terms.GoTop(); !terms.Eof() && rt::AllTrim(terms.COD_PAG()) != "BB3"; terms.Skip()) {
    }
    ASSERT_TRUE(!terms.Eof() && terms.RLock() && terms.RIBA(true) && terms.Commit());
    terms.Unlock();
  }
  ASSERT_NO_FATAL_FAILURE(StoreTheInvoiceAndMakeTheNewYear());
  struct Kept {
    std::string year;
    uint32_t recno;
    std::string named;
  };
  std::vector<Kept> records;
  for (const char* year : {"2024", "2025"}) {
    duedates::TODO t(Folder(year), true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      records.push_back({year, t.RecNo(),
                         "La scadenza del " + rt::DTOC(t.DATA(), true) + " (€ " + Money(t.IMPORTO()) +
                             ") del documento, nell'agenda dell'anno " + year + ", è utilizzata da un altro operatore"});
    }
  }
  ASSERT_EQ(records.size(), 6u);
  const std::string lowered = "59,22 A|59,22 A|34,84 A|asked 153,28";
  for (const Kept& k : records) {
    SCOPED_TRACE(k.year + " record " + std::to_string(k.recno));
    QPointer<documents::form::MOVIFORM> form;
    ASSERT_NO_FATAL_FAILURE(TypeTheCreditNote(3, &form));
    const testing_support::TempDir before;
    std::filesystem::copy(data_.path(), before.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::string year = k.year;
    const uint32_t recno = k.recno;
    auto other = std::make_unique<testing_support::HoldingProcess>([year, recno]() -> std::shared_ptr<void> {
      auto t = std::make_shared<duedates::TODO>(Folder(year));
      return t->IsOpen() && t->RLock(recno) ? t : nullptr;
    });
    ASSERT_TRUE(other->ready());
    sink_.Clear();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    {
      // The other desk holds its due date past the save's whole wait for
      // it: a wait that costs no real time.
      data::testsupport::VirtualClock clock;
      const data::ScopedRetryClock waits(clock);
      PressKey(Qt::Key_F5);
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      EXPECT_GT(clock.Pauses(), 0) << "the save did not wait for the due date";
    }
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{k.named +
                                       ":\rLa nota di credito non è stata salvata: salvarla di nuovo più tardi."});
    ASSERT_TRUE(!form.isNull() && form->isVisible()) << "the clerk's credit note left open";
    EXPECT_EQ(form->Logic().State().CTIPODOC, "N");
    EXPECT_EQ(form->Grid()->model()->rowCount(), 1);
    const auto differences =
        wiring::testsupport::CompareFolders(before.path(), data_.path(), {{"guses", "*"}, {"lock", "*"}});
    EXPECT_TRUE(differences.empty()) << wiring::testsupport::Print(differences);
    for (const char* y : {"2024", "2025"}) EXPECT_EQ(Amounts(y), "59,22 A|59,22 A|59,24 A|asked 177,68") << y;

    other->LetGo();
    sink_.Clear();
    ASSERT_NO_FATAL_FAILURE(SaveTheCreditNote(form));
    for (const char* y : {"2024", "2025"}) EXPECT_EQ(Amounts(y), lowered) << y;
    EXPECT_EQ(Money(NextFlowOf("2025")), "153,28");
    EXPECT_THAT(ByHand(), IsEmpty());
    ASSERT_NO_FATAL_FAILURE(DeleteFromTheList("Note di credito", "BVN"));
    for (const char* y : {"2024", "2025"}) EXPECT_EQ(Amounts(y), "59,22 A|59,22 A|59,24 A|asked 177,68") << y;
    sink_.Clear();
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

}  // namespace
