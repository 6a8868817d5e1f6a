#include "documents/form/conversion_note.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/elimov.h"
#include "documents/rows/doc_actions.h"
#include "records/npro.h"
#include "records/nprot.h"
#include "records/number_text.h"

namespace documents::form {
namespace {

using Event = rt::RecordingSink::Event;
using testsupport::T;

// Another workstation, in a process of its own: it runs `start` (a
// document turned into its next one, the form kept open) and waits; Go
// lets it run `end` (the form left) and gives its exit status once the
// process is gone.
class Desk {
 public:
  Desk(const std::function<bool()>& start, const std::function<int()>& end) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      const char started = start() ? 1 : 0;
      char c = 0;
      if (::write(ready[1], &started, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(255);
      ::_exit(end());
    }
    ::close(ready[1]);
    ::close(go[0]);
    char started = 0;
    started_ = pid_ > 0 && ::read(ready[0], &started, 1) == 1 && started == 1;
    ::close(ready[0]);
    go_ = go[1];
  }
  ~Desk() {
    if (go_ >= 0) Go();
  }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  bool Started() const { return started_; }

  int Go() {
    const char c = 1;
    const bool sent = ::write(go_, &c, 1) == 1;
    ::close(go_);
    go_ = -1;
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_ || !sent) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool started_ = false;
};

class GiveBackNumbersTest : public testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    AddItem("1", 100, 200);
  }

  struct Conversion {
    const char* name;
    std::string causale;  // the source's
    int action;
    int counter;         // the record of the counter of the new document's numbers
    const char* series;  // that counter as the clerk is told of it
  };
  static std::vector<Conversion> Conversions() {
    return {{"DDT into its invoice", "BVD", kActionToInvoice, 5, "la numerazione delle fatture di vendita"},
            {"invoice into a credit note", "BVF", kActionToClosing, 6, "la numerazione delle note di credito"}};
  }

  // A stored source document of `c`, numbered `number`.
  uint32_t Source(const Conversion& c, int number) {
    const uint32_t recno = AddDocument(c.causale, "ROSSI SPA", {{"1", 2, 5}}, "R", std::to_string(number));
    SetPaymentAndTotals(recno, "R30", 10, 2.2);
    return recno;
  }

  // The source `recno` turned by the form into its next document, the form
  // kept open; null when the conversion did not come.
  std::unique_ptr<MoviformLogic> Convert(const Conversion& c, uint32_t recno) {
    auto form = std::make_unique<MoviformLogic>();
    form->Open(Params("V", c.causale.substr(2), recno));
    ActionChoice choice;
    choice.LDIALOGOK = true;
    choice.NGESTIONE = c.action;
    choice.CDCAUSALE = "NOTA DI CREDITO";
    DocManEnv env;
    env.dialogs = [choice](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(choice); };
    GESTIONE(*form, env);
    if (form->Closed() || form->State().CCAUS == c.causale) return nullptr;
    return form;
  }

  // A workstation that turns `recno` into its next document and, let go,
  // leaves it by Esc and Yes, writing what it was told to `told`.
  std::unique_ptr<Desk> DeskGivingBack(const Conversion& c, uint32_t recno, const std::string& told) {
    auto form = std::make_shared<std::unique_ptr<MoviformLogic>>();
    return std::make_unique<Desk>([this, c, recno, form] { return (*form = Convert(c, recno)) != nullptr; },
                                  [this, form, told] {
                                    sink_.Clear();
                                    sink_.AnswerNext(true);
                                    (*form)->ABBANDONA();
                                    std::ofstream out(told);
                                    for (const std::string& w : sink_.Texts(Event::Warning)) out << w << "\n";
                                    return (*form)->Closed() ? 0 : 1;
                                  });
  }

  static long long CounterOnDisk(int record) {
    NPRO counters({}, true, true);
    return counters.GoTo(static_cast<uint32_t>(record)) ? LeadingInteger(counters.N()) : -1;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The document number and protocol of the header at `recno`.
  static std::pair<long long, long long> NumbersOf(uint32_t recno) {
    MOVIDOC h({}, true, true);
    if (!h.GoTo(recno)) return {-1, -1};
    return {LeadingInteger(h.NUMDOC()), LeadingInteger(h.NUMPROT())};
  }
};

// Two workstations each turn a document into its next one (the first takes
// number 1, the second number 2) and each gives it back by Esc, in either
// order: the counters read back from disk stand where they stood before
// (the document numbers' and the protocol's), and the next document takes
// the first free number. Given back first, the lower number is told unused
// only until the other workstation's document is given back too.
TEST_F(GiveBackNumbersTest, TwoWorkstationsGivingBackInEitherOrderLeaveNoGap) {
  for (const Conversion& c : Conversions()) {
    for (const bool firstTakenFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (firstTakenFirst ? ", number 1 given back first" : ", number 2 first"));
      const uint32_t a = Source(c, 1), b = Source(c, 2), next = Source(c, 3);
      const long long numbers = CounterOnDisk(c.counter), protocols = CounterOnDisk(1);
      const std::string toldA = root_.file("a.txt"), toldB = root_.file("b.txt");
      const std::unique_ptr<Desk> deskA = DeskGivingBack(c, a, toldA);
      ASSERT_TRUE(deskA->Started());
      const std::unique_ptr<Desk> deskB = DeskGivingBack(c, b, toldB);
      ASSERT_TRUE(deskB->Started());
      ASSERT_EQ(CounterOnDisk(c.counter), numbers + 2);
      if (firstTakenFirst) {
        EXPECT_EQ(deskA->Go(), 0);
        EXPECT_EQ(deskB->Go(), 0);
      } else {
        EXPECT_EQ(deskB->Go(), 0);
        EXPECT_EQ(deskA->Go(), 0);
      }
      EXPECT_EQ(CounterOnDisk(c.counter), numbers);
      EXPECT_EQ(CounterOnDisk(1), protocols);
      const std::string pending =
          " resta inutilizzato finché non è abbandonato anche il documento che ha preso il n° ";
      EXPECT_EQ(Read(toldA), firstTakenFirst ? "Il n° " + std::to_string(numbers + 1) + " per " +
                                                   c.series + pending + std::to_string(numbers + 2) +
                                                   ", in corso su un'altra postazione: se viene salvato, rimarrà un "
                                                   "vuoto nella numerazione progressiva.\rIl n° " +
                                                   std::to_string(protocols + 1) + " per il protocollo generale" +
                                                   pending + std::to_string(protocols + 2) +
                                                   ", in corso su un'altra postazione: se viene salvato, rimarrà un "
                                                   "vuoto nella numerazione progressiva.\n"
                                             : "");
      EXPECT_EQ(Read(toldB), "");
      const std::unique_ptr<MoviformLogic> form = Convert(c, next);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(NumbersOf(form->HeaderRecNo()), std::make_pair(numbers + 1, protocols + 1));
      sink_.AnswerNext(true);
      form->ABBANDONA();
      ASSERT_TRUE(form->Closed());
    }
  }
}

// A document given back after others took numbers above its own (another
// workstation stored its invoice, a payment took the next protocol) leaves
// its numbers unused for good: the counters keep the others' numbers and
// the clerk is told which numbers stay unused, as a deletion tells its gap.
TEST_F(GiveBackNumbersTest, ANumberLeftUnusedForGoodIsTold) {
  const Conversion c = Conversions()[0];
  struct Case {
    const char* name;
    std::function<void()> others;
    bool invoiceStays;  // the invoice number stays unused too
  };
  const Case cases[] = {
      {"another workstation stores its invoice",
       [&] {
         const std::unique_ptr<MoviformLogic> form = Convert(c, Source(c, 2));
         ASSERT_NE(form, nullptr);
         ASSERT_EQ(form->SaveByKey(), "");
       },
       true},
      {"a payment takes the next protocol", [] { ASSERT_TRUE(NPROT("1")); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const long long invoices = CounterOnDisk(5), protocols = CounterOnDisk(1);
    const std::string told = root_.file("a.txt");
    const std::unique_ptr<Desk> desk = DeskGivingBack(c, Source(c, 1), told);
    ASSERT_TRUE(desk->Started());
    ASSERT_NO_FATAL_FAILURE(k.others());
    EXPECT_EQ(desk->Go(), 0);
    std::string unused;
    if (k.invoiceStays) {
      unused += "\rResta inutilizzato il n° " + std::to_string(invoices + 1) +
                " per la numerazione delle fatture di vendita.";
    }
    unused += "\rResta inutilizzato il n° " + std::to_string(protocols + 1) + " per il protocollo generale.";
    EXPECT_EQ(Read(told),
              "Il documento abbandonato non risulta l'ultimo protocollato,\rper cui rimarrà un vuoto nella "
              "numerazione progressiva !" +
                  unused + "\n");
    EXPECT_EQ(CounterOnDisk(5), invoices + (k.invoiceStays ? 2 : 0));
    EXPECT_EQ(CounterOnDisk(1), protocols + 2);
  }
}

// The number the program told unused, typed by hand into a new invoice, is
// that invoice's: whether the invoice is then deleted or numbered again, the
// invoice at the top deleted takes the counter back to it and no further,
// so that the next invoice takes the top's number, never one a document of
// the clerk's held.
TEST_F(GiveBackNumbersTest, ANumberToldUnusedAndTypedByHandIsNeverHandedOutAgain) {
  const Conversion c = Conversions()[0];
  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "the typed invoice deleted" : "the typed invoice numbered again");
    const long long invoices = CounterOnDisk(5);
    const std::string unused = std::to_string(invoices + 1);
    const std::unique_ptr<Desk> desk = DeskGivingBack(c, Source(c, 1), root_.file("a.txt"));
    ASSERT_TRUE(desk->Started());
    uint32_t top = 0;
    {
      const std::unique_ptr<MoviformLogic> form = Convert(c, Source(c, 2));
      ASSERT_NE(form, nullptr);
      ASSERT_EQ(form->SaveByKey(), "");
      top = form->HeaderRecNo();
    }
    EXPECT_EQ(desk->Go(), 0);
    ASSERT_NE(Read(root_.file("a.txt")).find("Resta inutilizzato il n° " + unused + " per la numerazione delle fatture"),
              std::string::npos);

    sink_.Clear();
    MoviformLogic form;
    form.Open(Params("V", "F"));
    form.State().ctl.CNUMDOC = unused;
    form.State().ctl.CCBNOME = "BIANCHI SRL";
    sink_.AnswerNext(true);  // handed out once, but no document holds it
    form.EDITFOCUSCHANGE("CCBNOME");
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    ASSERT_TRUE(form.SALVARIGA(Code("1"), 1, 5));
    const uint32_t typed = form.HeaderRecNo();
    ASSERT_EQ(NumbersOf(typed).first, invoices + 1);
    if (!deleted) form.State().ctl.CNUMDOC = std::to_string(invoices + 9);
    ASSERT_EQ(form.SaveByKey(), "");
    ASSERT_EQ(NumbersOf(typed).first, deleted ? invoices + 1 : invoices + 9);

    MOVIDOC docs;
    for (const uint32_t recno : deleted ? std::vector<uint32_t>{typed, top} : std::vector<uint32_t>{top}) {
      ASSERT_TRUE(docs.GoTo(recno));
      sink_.AnswerNext(true);
      ASSERT_TRUE(ELIMOV(docs, "B", "V", "F")) << ::testing::PrintToString(sink_.Texts(Event::Error));
    }
    EXPECT_EQ(CounterOnDisk(5), invoices + 1);
    const std::unique_ptr<MoviformLogic> next = Convert(c, Source(c, 3));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(NumbersOf(next->HeaderRecNo()).first, invoices + 2);
    sink_.AnswerNext(true);
    next->ABBANDONA();
    ASSERT_TRUE(next->Closed());
  }
}

// A new transfer between sites whose only row is refused (the site holds
// none of the item), F5 answered No to saving it empty, then Esc: the
// protocol its header took for the row goes back to the counter, or, when
// a payment took the next one meanwhile, the clerk is told it stays unused.
TEST_F(GiveBackNumbersTest, ANewMovementLeftWithoutRowsGivesItsProtocolBack) {
  Add("ANAGRAFI", {{"NOME", T("SEDE")}, {"T4", T("X")}});
  Add("CAUSALTR", {{"DESCRIZ", T("TRASFERIMENTO")}, {"CAUSALE", T("MI_")}});
  for (const bool paid : {false, true}) {
    SCOPED_TRACE(paid ? "a payment takes the next protocol" : "nothing taken since");
    const long long protocols = CounterOnDisk(1);
    MoviformLogic form;
    FormParams p = Params("I", "_");
    p.opener = kOpenerOtherMovements;
    form.Open(p);
    form.State().ctl.CCBCAUSALE = "TRASFERIMENTO";
    form.LISTBOXSELECT("CCBCAUSALE");
    form.State().ctl.CCBNOME = "SEDE";
    form.LISTBOXSELECT("CCBNOME");
    form.SALVARIGA("1", 2, 0);
    ASSERT_EQ(CounterOnDisk(1), protocols + 1);
    if (paid) {
      ASSERT_TRUE(NPROT("1"));
    }
    sink_.Clear();
    sink_.AnswerNext(false);
    EXPECT_EQ(form.SaveByKey(), kRefusedEmpty);
    form.ABBANDONA();
    ASSERT_TRUE(form.Closed());
    EXPECT_EQ(CounterOnDisk(1), protocols + (paid ? 2 : 0));
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    if (paid) {
      EXPECT_EQ(told, std::vector<std::string>{"Il documento abbandonato non risulta l'ultimo protocollato,\rper cui "
                                               "rimarrà un vuoto nella numerazione progressiva !\rResta inutilizzato "
                                               "il n° " +
                                               std::to_string(protocols + 1) + " per il protocollo generale."});
    } else {
      EXPECT_TRUE(told.empty()) << told.front();
    }
  }
}

// A conversion left by a program that stopped is undone at the next
// opening: a number others took above its own since (a payment's protocol)
// leaves its own unused, and the opening's report says which.
TEST_F(GiveBackNumbersTest, AConversionUndoneAfterItsProgramStoppedTellsTheNumberLeftUnused) {
  const Conversion c = Conversions()[0];
  const long long invoices = CounterOnDisk(5), protocols = CounterOnDisk(1);
  const uint32_t source = Source(c, 1);
  {
    Desk stopped([&] { return Convert(c, source) != nullptr; }, [] { return 0; });
    ASSERT_TRUE(stopped.Started());
    ASSERT_TRUE(NPROT("1"));
  }
  const ConversionRepair r = RepairPendingConversions();
  EXPECT_TRUE(r.failed.empty()) << r.failed.front();
  ASSERT_EQ(r.done.size(), 1u);
  EXPECT_TRUE(r.done[0].ends_with("tornato com'era. Resta inutilizzato il n° " + std::to_string(protocols + 1) +
                                  " per il protocollo generale."))
      << r.done[0];
  EXPECT_EQ(CounterOnDisk(5), invoices);
  EXPECT_EQ(CounterOnDisk(1), protocols + 2);
}

}  // namespace
}  // namespace documents::form
