// Two desks on one data folder within a definitive print's run. Desk A, a
// process of its own, prints the journal book definitively up to 17/12
// from the register dialog; desk B, in Prima Nota, saves by F5 a new entry
// dated 17/12 before the print, while it asks whether to reorder the
// journal, while its pages go to the printer, after it, while it runs
// longer than a save waits, and while it is killed before recording. Every
// entry up to the day the book records is on a printed page with its
// numbers, or B's save is refused in words and writes nothing. The same
// holds for a document's entry proposal and for a deletion, and a payment
// taken meanwhile stands with its entry or not at all. A save that waits
// shows the clerk what it waits for, as the program does, and the clerk may
// stop waiting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "accounts/pnotad.h"
#include "data/record_write.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lines/elimov.h"
#include "documents/rows/pagfat.h"
#include "duedates/core/todo.h"
#include "journal/prnota.h"
#include "journal/prnotaform.h"
#include "platform/testing/wait_for.h"
#include "registers/contasta.h"
#include "registers/core/registers_test_support.h"
#include "settings/book_hold.h"
#include "settings/parac.h"
#include "ui/wait_window.h"
#include "ui/wait_window_test_support.h"

namespace registers {
namespace {

using Event = rt::RecordingSink::Event;
using zubo::testwait::WaitFor;

// Where desk B's F5 lands in desk A's run.
enum class When { kBefore, kAtReorderQuestion, kOnPages, kAfter, kLongerThanTheWait, kPrintKilled };

struct SpanCase {
  const char* what;
  When when;
  bool stored;        // B's entry written
  const char* told;   // the words of B's refusal ("" none)
};
void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.what; }

// Desk A's boxes, passed on to a recording sink; the reordering question
// is where its print may stop a while.
class PrintDeskSink : public rt::ForwardingSink {
 public:
  explicit PrintDeskSink(std::function<void()> atQuestion)
      : rt::ForwardingSink(said), atQuestion_(std::move(atQuestion)) {}
  bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
    Look(text);
    return rt::ForwardingSink::Ask(title, text, defaultYes);
  }
  rt::BoxButton TextBox(const rt::BoxRequest& box) override {
    Look(box.text);
    return rt::ForwardingSink::TextBox(box);
  }

  rt::RecordingSink said{rt::RecordingSink::Unscripted::UseDefault};

 private:
  void Look(std::string_view text) {
    if (text.find("riordinare") != std::string_view::npos) atQuestion_();
  }
  std::function<void()> atQuestion_;
};

class PrintSpanDesks : public testsupport::RegistersTest {
 protected:
  void SetUp() override {
    RegistersTest::SetUp();
    landed_ = folders_.program + "landed";
    settings::SetBookHoldWait(ui::WaitModally);
  }
  void TearDown() override {
    settings::SetBookHoldWait({});
    settings::SetBookHoldWaits({});
    RegistersTest::TearDown();
  }

  // F5 in desk B's form; what it was told as errors.
  std::vector<std::string> Save(QPointer<journal::PRNOTAFORM>& form) {
    sink_.Clear();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return form.isNull() || !sink_.Texts(Event::Error).empty(); },
                        "desk B's entry saved or refused", 60000));
    return sink_.Texts(Event::Error);
  }

  // A definitive print of the journal book to `to` from the register
  // dialog, the reordering declined.
  void PrintJournal(const char* to) {
    sink_.AnswerNext(false);
    QPointer<CONTASTA> dialog = new CONTASTA(nullptr, env_);
    dialog->Control<QRadioButton>("RBLIBGIO")->click();
    dialog->Control<QCheckBox>("CBDEF")->click();
    dialog->Control<QLineEdit>("CTODATA")->setText(to);
    dialog->Control<QPushButton>("STAMPA")->click();
    dialog->close();
  }

  // Desk A: a process printing the book `book` (its dialog's choice
  // `radio`) definitively to `to` from the register dialog; at `when` it
  // stops a while, having written the file `landed_`, or is killed there.
  pid_t StartPrint(When when, const char* radio = "RBLIBGIO", const char* book = "G", rt::Date to = D(12, 17)) {
    std::filesystem::remove(landed_);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const auto land = [&] {
      std::ofstream(landed_) << "here";
      // A question left open a while, as a clerk leaves it, outlasts
      // whatever the other desk does meanwhile.
      const bool longStop = when == When::kLongerThanTheWait || when == When::kAtReorderQuestion;
      std::this_thread::sleep_for(std::chrono::milliseconds(longStop ? 5000 : 1500));
      if (when == When::kPrintKilled) ::raise(SIGKILL);
    };
    PrintDeskSink desk([&] {
      if (when == When::kAtReorderQuestion) land();
    });
    rt::ScopedMessageSink guard(desk);
    desk.said.AnswerNext(false);  // no reordering
    RunEnv env = env_;
    env.output = [&](const std::string&, bool) {
      if (when == When::kOnPages || when == When::kLongerThanTheWait || when == When::kPrintKilled) land();
      return true;
    };
    auto* dialog = new CONTASTA(nullptr, env);
    dialog->Control<QRadioButton>(radio)->click();
    dialog->Control<QCheckBox>("CBDEF")->click();
    dialog->Control<QLineEdit>("CTODATA")->setText(QString::fromStdString(rt::DTOC(to, true)));
    dialog->Control<QPushButton>("STAMPA")->click();
    const std::optional<settings::RegisterProgress> p = settings::ReadRegisterProgress(book);
    ::_exit(p && p->date == to && desk.said.Texts(Event::Error).empty() ? 0 : 1);
  }

  // Whether desk A's process still runs (it is not reaped).
  static bool Running(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }

  // How desk A's process ended: its exit code, -1 when killed.
  static int Ended(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Desk A's print under way, stopped where it lands.
  ::testing::AssertionResult Landed() {
    return WaitFor([&] { return std::filesystem::exists(landed_); }, "desk A's print under way", 60000);
  }

  std::string landed_;
};

// The month's entries up to 17/12 and desk B's Prima Nota.
class PrintSpanEntries : public PrintSpanDesks {
 protected:
  void SetUp() override {
    PrintSpanDesks::SetUp();
    Account(" 2. 1.    1", "FORNITORE SPA");
    Account(" 4. 1.    1", "CASSA");
    Reason("GIROCONTO", "G", {{" 4. 1.    1", "CASSA", "D", ""}, {" 2. 1.    1", "FORNITORE", "A", ""}});
    // The month's entries up to the day, which the print numbers.
    for (int day = 1; day <= 17; day += 2) {
      Entry({.date = D(12, day), .tipocau = "G", .dcausal = "GIROCONTO"},
            {{.conto = " 4. 1.    1", .dare = 10.0 + day}, {.conto = " 2. 1.    1", .da = "A", .avere = 10.0 + day}});
    }
    Close();
  }

  // Desk B's new entry of 17/12, typed and not yet saved.
  QPointer<journal::PRNOTAFORM> TypeEntry(journal::PRNOTA& list) {
    list.NUOVO();
    QPointer<journal::PRNOTAFORM> form = list.LastForm();
    if (form.isNull()) return form;
    QComboBox* box = form->CCBCAUSALE();
    box->setCurrentIndex(box->findText("GIROCONTO"));
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &leave);
    form->CDATAPROT()->setText("17/12/2024");
    QAbstractItemModel* m = form->Grid()->model();
    m->setData(m->index(0, journal::EntryLinesModel::kDare), "99", Qt::EditRole);
    m->setData(m->index(1, journal::EntryLinesModel::kAvere), "99", Qt::EditRole);
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
  }

  // The numbers the last print put on its pages.
  void KeepPrinted() {
    S_LIBGIO rows(true, true);
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
      if (!rows.DATAPROT().IsEmpty()) printed_.insert(NumberOf(rows.NPROT()));
    }
  }

  // Each journal entry up to the journal book's recorded day that is not on
  // a printed page with its order number and its lines' operation numbers.
  std::vector<std::string> NotOnPrintedPages() {
    std::vector<std::string> out;
    const rt::Date to = settings::ULDATA("G");
    auto headers = data::OpenTable("MOVIDOC", folders_.year, true, true);
    journal::PNOTAD lines(folders_.year, true, true);
    for (headers->GoTop(); !headers->Eof(); headers->Skip()) {
      if (rt::AllTrim(headers->Text("PNOTA")).empty()) continue;
      const rt::Date date = journal::HeaderDate(*headers, "DATAPROT");
      if (!settings::PrintedDefinitively(date, to)) continue;
      const std::string numprot = headers->Text("NUMPROT");
      const std::string name = rt::DTOC(date) + " protocollo " + rt::AllTrim(numprot);
      const std::string order = rt::AllTrim(headers->Text("ORDINE"));
      if (order.empty() || printed_.count(NumberOf(order)) == 0) out.push_back(name + ": not printed");
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (lines.Text("NUMPROT") == numprot && rt::AllTrim(lines.Text("NOPER")).empty()) {
          out.push_back(name + ": a line without its operation number");
        }
      }
    }
    return out;
  }

  // Desk B's entries (99,00) from disk.
  int StoredOfDeskB() {
    int n = 0;
    journal::PNOTAD lines(folders_.year, true, true);
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (!lines.Deleted() && (lines.DARE() == 99 || lines.AVERE() == 99)) ++n;
    }
    return n;
  }

  std::set<long> printed_;
};

class PrintSpanTest : public PrintSpanEntries, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(PrintSpanTest, TheSpanRecordedHoldsOnlyWhatItsPagesCarry) {
  const SpanCase& c = GetParam();
  if (c.when == When::kLongerThanTheWait) {
    settings::SetBookHoldWaits({.save = std::chrono::milliseconds(300), .print = std::chrono::seconds(15)});
  }
  journal::PRNOTA list;
  QPointer<journal::PRNOTAFORM> form = TypeEntry(list);
  ASSERT_FALSE(form.isNull());

  std::vector<std::string> told;
  if (c.when == When::kBefore) told = Save(form);
  const pid_t deskA = StartPrint(c.when);
  ASSERT_GT(deskA, 0);
  if (c.when == When::kBefore || c.when == When::kAfter) {
    ASSERT_EQ(Ended(deskA), 0);
  } else {
    ASSERT_TRUE(Landed());
  }
  if (c.when != When::kBefore) told = Save(form);
  if (c.when == When::kAtReorderQuestion) {
    EXPECT_TRUE(Running(deskA)) << "desk B's save done while desk A's question is open";
  }
  if (c.when != When::kBefore && c.when != When::kAfter) {
    ASSERT_EQ(Ended(deskA), c.when == When::kPrintKilled ? -1 : 0);
  }

  if (c.told[0] == '\0') {
    EXPECT_THAT(told, ::testing::IsEmpty());
  } else {
    EXPECT_THAT(told, ::testing::ElementsAre(::testing::HasSubstr(c.told)));
  }
  EXPECT_EQ(StoredOfDeskB(), c.stored ? 2 : 0);
  if (!form.isNull()) {
    sink_.AnswerNext(true);
    form->Button("ABBANDONA")->click();
    ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "desk B's form left"));
  }

  if (c.when == When::kPrintKilled) {
    // A print killed records nothing; the next one prints the entry.
    EXPECT_TRUE(settings::ULDATA("G").IsEmpty());
    sink_.Clear();
    PrintJournal("17/12/2024");
    EXPECT_THAT(sink_.Texts(Event::Error), ::testing::IsEmpty());
  }
  KeepPrinted();
  EXPECT_EQ(settings::ULDATA("G"), D(12, 17));
  EXPECT_THAT(NotOnPrintedPages(), ::testing::IsEmpty());
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

constexpr const char* kPrintedDay = "I registri contabili sono stati stampati fino al giorno 17/12/24";

INSTANTIATE_TEST_SUITE_P(
    Landings, PrintSpanTest,
    ::testing::Values(SpanCase{"before the print", When::kBefore, true, ""},
                      SpanCase{"at the reordering question", When::kAtReorderQuestion, true, ""},
                      SpanCase{"while the pages go to the printer", When::kOnPages, false, kPrintedDay},
                      SpanCase{"after the print", When::kAfter, false, kPrintedDay},
                      SpanCase{"while the print runs longer than a save waits", When::kLongerThanTheWait, false,
                               "È in corso la stampa definitiva del Libro Giornale su un'altra postazione"},
                      SpanCase{"while the print is killed", When::kPrintKilled, true, ""}),
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::to_string(info.index); });

// Desk B's F5 while desk A's pages go to the printer: a window over B's
// form says at once what the save waits for, and B's clerk stops waiting
// while A still prints. B is told, nothing of B's is written, and A's
// print records its span, every entry of it on its pages.
TEST_F(PrintSpanEntries, ASaveWaitingForAPrintShowsWhatItWaitsForAndTheClerkMayStopWaiting) {
  journal::PRNOTA list;
  QPointer<journal::PRNOTAFORM> form = TypeEntry(list);
  ASSERT_FALSE(form.isNull());
  const pid_t deskA = StartPrint(When::kLongerThanTheWait);
  ASSERT_GT(deskA, 0);
  ASSERT_TRUE(Landed());

  QString said;
  bool whilePrinting = false;
  ui::testsupport::WhenTheWaitShows([&](QDialog* wait) {
    said = ui::testsupport::WaitWords(*wait);
    whilePrinting = Running(deskA);
    auto* stop = wait->findChild<QPushButton*>();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text().toStdString(), ui::kStopWaiting);
    stop->click();
  });
  const std::vector<std::string> told = Save(form);
  EXPECT_TRUE(whilePrinting) << "the wait shown while desk A prints";
  EXPECT_EQ(said.toStdString(),
            "È in corso la stampa definitiva del Libro Giornale su un'altra postazione:\nl'operazione prosegue al suo "
            "termine.");
  EXPECT_THAT(told, ::testing::ElementsAre(::testing::StartsWith(
                        "È in corso la stampa definitiva del Libro Giornale su un'altra postazione.\rIl movimento non "
                        "è stato registrato")));
  EXPECT_FALSE(form.isNull()) << "the form stays open with what was typed";
  EXPECT_EQ(StoredOfDeskB(), 0);

  ASSERT_EQ(Ended(deskA), 0);
  sink_.AnswerNext(true);
  form->Button("ABBANDONA")->click();
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "desk B's form left"));
  KeepPrinted();
  EXPECT_EQ(settings::ULDATA("G"), D(12, 17));
  EXPECT_THAT(NotOnPrintedPages(), ::testing::IsEmpty());
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

// Desk A's definitive print of the journal book to 17/12 stops a while at
// its reordering question; desk B prints the book to 10/12 meanwhile, at
// once. A's print then reads the book's progress and entries again under
// its hold and goes on after B's pages: from the day after B's last entry,
// with the numbers and pages that follow B's.
TEST_F(PrintSpanEntries, APrintsQuestionLeftOpenKeepsNoOtherDeskWaitingAndThePrintGoesOnAfterWhatWasPrinted) {
  const pid_t deskA = StartPrint(When::kAtReorderQuestion);
  ASSERT_GT(deskA, 0);
  ASSERT_TRUE(Landed());
  sink_.Clear();
  PrintJournal("10/12/2024");
  EXPECT_THAT(sink_.Texts(Event::Error), ::testing::IsEmpty());
  EXPECT_TRUE(Running(deskA)) << "desk B's print done while desk A's question is open";
  const std::optional<settings::RegisterProgress> deskB = settings::ReadRegisterProgress("G");
  ASSERT_TRUE(deskB);
  EXPECT_EQ(deskB->date, D(12, 9));
  EXPECT_EQ(rt::AllTrim(deskB->protocol), "5");

  ASSERT_EQ(Ended(deskA), 0) << "desk A's print recorded to 17/12, without errors";
  const std::optional<settings::RegisterProgress> both = settings::ReadRegisterProgress("G");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->date, D(12, 17));
  EXPECT_EQ(rt::AllTrim(both->protocol), "9");
  EXPECT_GT(both->page, deskB->page);
  // Desk A's pages carry the entries after B's, numbered after B's.
  KeepPrinted();
  EXPECT_THAT(printed_, ::testing::ElementsAre(6, 7, 8, 9));
  S_LIBGIO rows(true, true);
  for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
    if (!rows.DATAPROT().IsEmpty()) {
      EXPECT_GT(rows.DATAPROT(), D(12, 10));
    }
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}


// Desk B's invoice of 17/12 just stored, its entry proposal open, while
// desk A prints the sales register definitively to that day: B's F5 waits
// for the print, then is asked, as a proposal on any printed day is,
// whether the entry moves to 18/12; Yes writes it there, out of the span
// the register recorded, the invoice keeping its own date.
TEST_F(PrintSpanDesks, AProposalSavedWhileItsRegisterPrintsIsAskedOnceThePrintIsRecorded) {
  SalesBooks();
  // Invoices in the books up to the day: the register prints them.
  for (const int day : {16, 17}) {
    Entry({.date = D(12, day), .tipocau = "V", .dcausal = "FATTURE VENDITA", .causale = "BVF",
           .numdoc = rt::PadL(std::to_string(day), 15), .datadoc = D(12, day)},
          {{.conto = " 1. 1.    1", .dare = 122},
           {.conto = "58. 1.    1", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"}});
  }
  Close();
  const std::string protocol = rt::PadL(rt::AllTrim(documents::NPROT("1").value_or("")), 12);
  Put("MOVIDOC", {{"CAUSALE", S("BVF")}, {"NUMPROT", S(protocol)}, {"NUMDOC", S(rt::PadL("2", 15))},
                  {"DATADOC", db::Value(D(12, 17))}, {"DATAPROT", db::Value(D(12, 17))}, {"NOME", S("CLIENTE SPA")},
                  {"IMPORTO", N(100)}, {"IVA", N(22)}});
  const auto record = [&] {
    auto t = data::OpenTable("MOVIDOC", folders_.year, true, true);
    for (t->GoTop(); !t->Eof() && t->Text("NUMPROT") != protocol; t->Skip()) {
    }
    return t;
  };
  QPointer<journal::PRNOTAFORM> form =
      journal::OpenDocumentEntry(nullptr, *record(), {}, 0, std::vector<journal::VatRow>{{"22", 100}});
  ASSERT_FALSE(form.isNull());
  ASSERT_EQ(form->CDATAPROT()->text(), "17/12/2024");

  const pid_t deskA = StartPrint(When::kOnPages, "RBIVA_V", "V");
  ASSERT_GT(deskA, 0);
  ASSERT_TRUE(Landed());
  sink_.AnswerNext(true);
  EXPECT_THAT(Save(form), ::testing::IsEmpty());
  ASSERT_EQ(Ended(deskA), 0);
  EXPECT_TRUE(form.isNull()) << "the entry saved";
  EXPECT_THAT(sink_.Texts(Event::Question),
              ::testing::ElementsAre(::testing::AllOf(
                  ::testing::HasSubstr("I registri contabili sono stati stampati fino al giorno 17/12/24"),
                  ::testing::HasSubstr("18/12/24"))));
  EXPECT_EQ(settings::ULDATA("V"), D(12, 17));
  auto stored = record();
  EXPECT_EQ(journal::HeaderDate(*stored, "DATAPROT"), D(12, 18));
  EXPECT_EQ(journal::HeaderDate(*stored, "DATADOC"), D(12, 17));
  EXPECT_FALSE(rt::AllTrim(stored->Text("PNOTA")).empty());
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}


// Desk B deletes from Prima Nota an entry of 17/12 while desk A's print of
// the journal book to that day sends its pages: the deletion waits for the
// print, shown to B's clerk, and is then refused as for any printed entry,
// or refused at once when the clerk stops waiting; the entry stays, whole,
// with the number its page carries.
class PrintSpanDeletion : public PrintSpanDesks, public ::testing::WithParamInterface<bool> {};

TEST_P(PrintSpanDeletion, AnEntryDeletedWhileItsBookPrintsStaysAsItsPageCarriesIt) {
  const bool clerkStops = GetParam();
  const std::string numprot = Entry({.date = D(12, 17), .tipocau = "G", .dcausal = "GIROCONTO"},
                                    {{.conto = "CASSA", .dare = 5}, {.conto = "BANCA", .da = "A", .avere = 5}});
  Close();
  journal::PRNOTA list;
  for (list.Table().GoTop(); !list.Table().Eof() && list.Table().Text("NUMPROT") != numprot; list.Table().Skip()) {
  }
  ASSERT_FALSE(list.Table().Eof());

  const pid_t deskA = StartPrint(clerkStops ? When::kLongerThanTheWait : When::kOnPages);
  ASSERT_GT(deskA, 0);
  ASSERT_TRUE(Landed());
  sink_.Clear();
  sink_.AnswerNext(true);
  bool shown = false;
  ui::testsupport::WhenTheWaitShows([&](QDialog* wait) {
    shown = true;
    if (clerkStops) wait->findChild<QPushButton*>()->click();
  });
  list.ELIMINA();
  ASSERT_EQ(Ended(deskA), 0);
  EXPECT_TRUE(shown) << "the deletion's wait shown";
  EXPECT_THAT(sink_.Texts(Event::Warning),
              ::testing::ElementsAre(
                  clerkStops ? "È in corso la stampa definitiva del Libro Giornale su un'altra postazione.\rIl "
                               "movimento non è stato cancellato: ripetere la cancellazione al termine della stampa."
                             : "Il Movimento è stato stampato definitivamente \rnon è possibile cancellarlo !"));
  EXPECT_EQ(settings::ULDATA("G"), D(12, 17));
  auto header = data::OpenTable("MOVIDOC", folders_.year, true, true);
  for (header->GoTop(); !header->Eof() && header->Text("NUMPROT") != numprot; header->Skip()) {
  }
  ASSERT_FALSE(header->Eof());
  EXPECT_FALSE(header->Deleted());
  EXPECT_EQ(rt::AllTrim(header->Text("ORDINE")), "1");
  int lines = 0;
  journal::PNOTAD stored(folders_.year, true, true);
  for (stored.GoTop(); !stored.Eof(); stored.Skip()) {
    if (!stored.Deleted() && stored.Text("NUMPROT") == numprot) ++lines;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(WaitEnds, PrintSpanDeletion, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "TheClerkStopsWaiting" : "ThePrintEnds";
                         });
// Desk B takes a payment of 122,00 of invoice 3 (20/11, its books printed
// to 30/11) while desk A's print of the journal book to the payment's day,
// past its check of what waits, sends its pages. B's F5 in the payment's
// entry proposal waits for the print, then asks whether the payment and its
// entry move to the next day: Yes writes both there; No, or a print that
// took 31 December, takes the payment back whole, in words naming the
// print: no payment, the invoice and its due date owing 122,00 as before.
struct PaymentCase {
  const char* what;
  rt::Date day;             // the payment's, and the end of desk A's print
  std::optional<bool> yes;  // desk B's answer; none: nothing asked
};
void PrintTo(const PaymentCase& c, std::ostream* os) { *os << c.what; }

class PaymentDuringPrintTest : public PrintSpanDesks, public ::testing::WithParamInterface<PaymentCase> {
 protected:
  void SetUp() override {
    PrintSpanDesks::SetUp();
    shell::Glob().settings.autoC = true;
    SalesBooks();
    Account(" 4. 1.    1", "CASSA");
    Reason("INCASSO", "G", {{" 1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
    ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(11, 30), 1, "1"}));
    protocol_ = Entry({.date = D(11, 20), .tipocau = "V", .dcausal = "FATTURE VENDITA", .causale = "BVF",
                       .numdoc = rt::PadL("3", 15), .datadoc = D(11, 20), .ordine = rt::PadL("1", 7)},
                      {{.conto = " 1. 1.    1", .dare = 122},
                       {.conto = "58. 1.    1", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22,
                        .ivaDet = "S"}});
    movidoc_->PutText("NOME", "CLIENTE SPA");
    movidoc_->PutNum("IMPORTO", 100);
    movidoc_->PutNum("IVA", 22);
    movidoc_->PutText("STATO", "R");
    ASSERT_TRUE(movidoc_->Commit());
    invoice_ = movidoc_->RecNo();
    // The day's other work, which desk A's print takes.
    Entry({.date = GetParam().day, .tipocau = "G", .dcausal = "GIROCONTO"},
          {{.conto = " 4. 1.    1", .dare = 5}, {.conto = "58. 1.    1", .da = "A", .avere = 5}});
    Close();
    duedates::TODO todo;
    ASSERT_EQ(data::AppendRecord(todo,
                                 [&](db::DbServer&) {
                                   return todo.DATA(D(12, 20)) && todo.SOGGETTO("CLIENTE SPA") && todo.IMPORTO(122) &&
                                          todo.N_PROT(protocol_) && todo.NDOC(rt::PadL("3", 15)) &&
                                          todo.DATADOC(D(11, 20)) && todo.CAUSALE("PVF") && todo.OK(duedates::kOpen);
                                 }),
              data::WriteResult::kWritten);
    due_ = todo.RecNo();
  }

  // "date amount [entry]" of each payment, from disk.
  std::vector<std::string> Payments() {
    documents::MOVIDOC t({}, true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (t.CAUSALE().starts_with("P")) {
        out.push_back(rt::DTOC(t.DATAPROT()) + " " + rt::FormatItalian(t.IMPORTO(), 2, false) + " [" +
                      rt::AllTrim(t.PNOTA()) + "]");
      }
    }
    return out;
  }
  // The invoice's state and its due date's state and amount, from disk.
  std::string Owed() {
    documents::MOVIDOC t({}, true, true);
    duedates::TODO todo({}, true, true);
    if (!t.GoTo(invoice_) || !todo.GoTo(due_)) return "gone";
    return rt::AllTrim(t.STATO()) + " " + todo.OK() + " " + rt::FormatItalian(todo.IMPORTO(), 2, false);
  }

  std::string protocol_;
  uint32_t invoice_ = 0;
  uint32_t due_ = 0;
};

TEST_P(PaymentDuringPrintTest, ThePaymentStandsWithItsEntryOrIsTakenBackWhole) {
  const PaymentCase& c = GetParam();
  const pid_t deskA = StartPrint(When::kOnPages, "RBLIBGIO", "G", c.day);
  ASSERT_GT(deskA, 0);
  ASSERT_TRUE(Landed());
  QPointer<journal::PRNOTAFORM> form;
  ASSERT_TRUE(documents::PayDocument(invoice_, 122, c.day, [&](uint32_t recno, int, const rt::Date& date,
                                                               double amount) {
    documents::MOVIDOC payment;
    ASSERT_TRUE(payment.GoTo(recno));
    form = journal::OpenDocumentEntry(nullptr, payment, date, amount, {});
  }));
  ASSERT_FALSE(form.isNull());
  ASSERT_EQ(Owed(), "V X 122,00");
  if (c.yes) sink_.AnswerNext(*c.yes);
  const std::vector<std::string> told = Save(form);
  ASSERT_EQ(Ended(deskA), 0);
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the proposal closed"))
      << ::testing::PrintToString(told) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  EXPECT_EQ(settings::ULDATA("G"), c.day);
  const std::string after = rt::DTOC(c.day + 1);
  if (c.yes) {
    EXPECT_THAT(sink_.Texts(Event::Question),
                ::testing::ElementsAre(::testing::HasSubstr(
                    "il pagamento e il suo movimento contabile saranno registrati con data " + after)));
  } else {
    EXPECT_THAT(sink_.Texts(Event::Question), ::testing::IsEmpty());
  }
  if (c.yes == true) {
    EXPECT_THAT(told, ::testing::IsEmpty());
    EXPECT_THAT(Payments(), ::testing::ElementsAre(after + " 122,00 [1]"));
    EXPECT_EQ(Owed(), "V X 122,00");
  } else {
    EXPECT_THAT(told, ::testing::ElementsAre(::testing::AllOf(
                          ::testing::HasSubstr("stampati in definitivo fino al giorno " + rt::DTOC(c.day)),
                          ::testing::HasSubstr("Il pagamento è stato annullato e non è registrato."))));
    EXPECT_THAT(Payments(), ::testing::IsEmpty());
    EXPECT_EQ(Owed(), "R A 122,00");
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PaymentDuringPrintTest,
    ::testing::Values(PaymentCase{"moved after the print", rt::Date::FromYmd(2024, 12, 17), true},
                      PaymentCase{"not moved", rt::Date::FromYmd(2024, 12, 17), false},
                      PaymentCase{"the year printed whole", rt::Date::FromYmd(2024, 12, 31), std::nullopt}),
    [](const ::testing::TestParamInfo<PaymentCase>& info) { return std::to_string(info.index); });

// Desk B deletes a document or a payment of 17/12, with its entry, from
// its list (ELIMOV, Yes) while desk A's definitive print of the journal
// book or the sales register to that day sends its pages: the deletion
// waits for the print and is then refused as for any printed entry; the
// record and its entry stay whole, with the number their page carries.
struct DeletionCase {
  const char* what;
  const char* radio;
  const char* book;
  const char* causale;
  const char* tipocau;
};
void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.what; }

class PrintSpanDeletionTest : public PrintSpanDesks, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(PrintSpanDeletionTest, ADeletionWhileItsBookPrintsWaitsAndLeavesWhatThePageCarries) {
  const DeletionCase& c = GetParam();
  data::testsupport::MakeTables(folders_, {"GIORMAG", "EXTRIG", "COPA"});
  SalesBooks();
  const bool payment = c.causale[0] == 'P';
  const std::string invoice = Entry({.date = D(12, 16), .tipocau = "V", .dcausal = "FATTURE VENDITA", .causale = "BVF",
                                     .numdoc = rt::PadL("1", 15), .datadoc = D(12, 16)},
                                    {{.conto = " 1. 1.    1", .dare = 122},
                                     {.conto = "58. 1.    1", .da = "A", .avere = 100, .codIva = "22", .aliva = 22,
                                      .iva = 22, .ivaDet = "S"}});
  const std::string numprot =
      payment ? Entry({.date = D(12, 17), .tipocau = c.tipocau, .dcausal = "INCASSO", .causale = c.causale,
                       .numdoc = rt::PadL("1", 15), .datadoc = D(12, 16)},
                      {{.conto = " 4. 1.    1", .dare = 122}, {.conto = " 1. 1.    1", .da = "A", .avere = 122}})
              : Entry({.date = D(12, 17), .tipocau = c.tipocau, .dcausal = "FATTURE VENDITA", .causale = c.causale,
                       .numdoc = rt::PadL("2", 15), .datadoc = D(12, 17)},
                      {{.conto = " 1. 1.    1", .dare = 61},
                       {.conto = "58. 1.    1", .da = "A", .avere = 50, .codIva = "22", .aliva = 22, .iva = 11,
                        .ivaDet = "S"}});
  Close();
  const auto record = [&](const std::string& prot) {
    auto t = data::OpenTable("MOVIDOC", folders_.year);
    for (t->GoTop(); !t->Eof() && t->Text("NUMPROT") != prot; t->Skip()) {
    }
    return t;
  };
  // The receipt stands in its invoice's group.
  for (const std::string& prot : {invoice, numprot}) {
    auto t = record(prot);
    ASSERT_TRUE(!t->Eof() && t->RLock() && t->PutText("IDENTIPROT", payment ? invoice : prot) &&
                t->PutText("NOME", "CLIENTE SPA") && t->Commit());
  }

  const pid_t deskA = StartPrint(When::kOnPages, c.radio, c.book);
  ASSERT_GT(deskA, 0);
  ASSERT_TRUE(Landed());
  sink_.Clear();
  sink_.AnswerNext(true);
  {
    auto doc = record(numprot);
    ASSERT_FALSE(doc->Eof());
    const std::string causale = c.causale;
    EXPECT_FALSE(documents::ELIMOV(*doc, causale.substr(0, 1), causale.substr(1, 1), causale.substr(2, 1)));
  }
  ASSERT_EQ(Ended(deskA), 0);
  EXPECT_THAT(sink_.Texts(Event::Error),
              ::testing::ElementsAre("Il movimento contabile del Documento è stato stampato definitivamente il "
                                     "17/12/24,\rimpossibile effettuare la cancellazione."));
  EXPECT_EQ(settings::ULDATA(c.book), D(12, 17));
  auto stored = record(numprot);
  ASSERT_FALSE(stored->Eof());
  EXPECT_FALSE(stored->Deleted());
  int lines = 0;
  journal::PNOTAD entry(folders_.year, true, true);
  for (entry.GoTop(); !entry.Eof(); entry.Skip()) {
    if (!entry.Deleted() && entry.Text("NUMPROT") == numprot) ++lines;
  }
  EXPECT_EQ(lines, 2);
  // Its page carries it with the number it bears on disk.
  std::set<long> printed;
  if (std::string(c.book) == "G") {
    S_LIBGIO rows(true, true);
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) printed.insert(NumberOf(rows.NPROT()));
  } else {
    S_REGIVA rows(true, true);
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) printed.insert(NumberOf(rows.NUMPROT()));
  }
  const long number = NumberOf(stored->Text(std::string(c.book) == "G" ? "ORDINE" : "ORDIVA"));
  EXPECT_GT(number, 0);
  EXPECT_EQ(printed.count(number), 1u) << number;
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, PrintSpanDeletionTest,
    ::testing::Values(DeletionCase{"an invoice while the journal book prints", "RBLIBGIO", "G", "BVF", "V"},
                      DeletionCase{"an invoice while the sales register prints", "RBIVA_V", "V", "BVF", "V"},
                      DeletionCase{"a receipt while the journal book prints", "RBLIBGIO", "G", "PVF", "G"}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace registers
