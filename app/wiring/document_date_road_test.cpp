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

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring/document_date_road_test_support.h"
#include "data/datatable.h"
#include "data/table_folders.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
#include "settings/parac.h"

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
    ASSERT_NO_FATAL_FAILURE(SetUpFirm({"2025", "2024"}));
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
    PressKey(Qt::Key_Tab);
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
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
    if (c.proposed) ASSERT_NO_FATAL_FAILURE(SaveTheProposal(D(2024, 12, 21)));
    EXPECT_THAT(sink_.Texts(Event::Question), IsEmpty()) << "the Sì given holds for the value typed";
    EXPECT_THAT(sink_.Texts(Event::Warning), IsEmpty());
    EXPECT_EQ(OnDisk(), c.after);
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), IsEmpty());
}

}  // namespace
