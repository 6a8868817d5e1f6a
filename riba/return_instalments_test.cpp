// The bank's outcomes of an invoice collected in instalments, with the
// document's own payment and settlement (not a stand-in): every paid
// instalment is a payment of its own, the invoice is settled when they cover
// it, and an unpaid receipt is presentable again however often it comes back.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "platform/testing/failing_writes.h"
#include "platform/testing/processes.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "records/npro.h"
#include "riba/flow_journal.h"
#include "riba/flow_repair.h"
#include "riba/return_outcome.h"
#include "riba/riba_test_support.h"
#include "riba/selection.h"
#include "settings/parac.h"

namespace riba {
namespace {

using testsupport::Due;
using Event = rt::RecordingSink::Event;

class ReturnInstalmentsTest : public testsupport::RibaTest {
 protected:
  shell::GlobalsGuard globals_;
  void SetUp() override {
    MakeYear({"TODO", "RIBAFL", "S_RIBA", "ANAGRAFI", "LOCK", "OPER", "MOVIDOC", "NPRO"});
    // A failing disk's index rebuild marks the shared INI: the test's own.
    shell::Glob().dataFolder = folders_.data;
    shell::Glob().programFolder = folders_.program;
    // The desk of the year the files are read on.
    shell::Glob().workingYear = "2024";
    documents::NPRO counters;
    ASSERT_TRUE(counters.IsOpen());
    for (int r = 1; r <= 22; ++r) {
      ASSERT_TRUE(counters.Append() && counters.LEN(12) && counters.N(rt::PadL("0", 12)) && counters.Commit());
      counters.Unlock();
    }
    documents::RegisterPaymentService();
    // Invoice 101: 300 + 66 of VAT, three bank receipts of 122 presented in
    // flow 2400001.
    documents::MOVIDOC m;
    ASSERT_TRUE(m.Append() && m.NUMPROT(rt::PadL("101", 12)) && m.CAUSALE("BVF") && m.STATO("R") &&
                m.NUMDOC(rt::PadL("12", 15)) && m.DATADOC(Due().datadoc) && m.NOME("Bianchi Mario") &&
                m.IMPORTO(300) && m.IVA(66) &&
                m.Commit());
    m.Unlock();
    invoice_ = m.RecNo();
    Present("2400001");
    for (int i = 0; i < 3; ++i) {
      dues_.push_back(AddDue({.data = D(3, 5 + i), .importo = 122, .rbok = "G", .nflup = "2400001",
                              .protri = "240000000" + std::to_string(i + 1), .nprot = rt::PadL("101", 12)}));
    }
  }
  void TearDown() override {
    duedates::SetPaymentService({});
    duedates::SetPaymentGroupQuery({});
    duedates::SetDocumentSettlement({});
    RibaTest::TearDown();
  }
  static rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }

  // A presentation flow in the register, as issuing a flow leaves it.
  void Present(const std::string& flow) {
    RIBAFL reg;
    ASSERT_EQ(data::AppendRecord(reg,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<RIBAFL&>(t);
                                   return r.NFLUX(flow) && r.TFLUX("P") && r.DATAFLU(D(3, 1)) &&
                                          r.BAPP("Banca Due") && r.NOMFLU(flow);
                                 }),
              data::WriteResult::kWritten);
  }
  // Instalment `i` presented again in `flow`: it keeps its receipt number.
  void PresentAgain(size_t i, const std::string& flow) {
    Present(flow);
    auto todo = data::OpenTable("TODO");
    ASSERT_TRUE(todo->GoTo(dues_[i]));
    ASSERT_EQ(data::UpdateRecord(*todo,
                                 [&](db::DbServer& t) {
                                   return t.FieldPut("RBOK", db::Value("G")) && t.FieldPut("NFLUP", db::Value(flow));
                                 }),
              data::WriteResult::kWritten);
  }
  static Receipt Outcome(size_t i, bool paid) {
    Receipt r;
    r.name = "Bianchi Mario";
    r.due = D(3, 5 + static_cast<int>(i));
    r.number = rt::PadL("240000000" + std::to_string(i + 1), 10);
    r.sign = paid ? "+" : "-";
    (paid ? r.amount : r.reversed) = 122;
    return r;
  }
  // A return file: its identity follows what it says, as a file's does.
  static ReturnFlowReading File(std::vector<Receipt> receipts) {
    ReturnFlowReading r;
    r.opened = r.trailer = true;
    r.bankDescription = "Banca Due Ag. 1";
    r.receipts = std::move(receipts);
    for (const Receipt& x : r.receipts) r.identity += rt::AllTrim(x.number) + x.sign;
    return r;
  }
  OutcomeResult::End Record(const ReturnFlowReading& file) {
    return RecordReturnFlow(file, "esito.txt", "2024", D(3, 20)).end;
  }
  std::vector<double> Payments() {
    documents::MOVIDOC m({}, true, true);
    std::vector<double> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() == "PVF" && rt::AllTrim(m.IDENTIPROT()) == "101") out.push_back(m.IMPORTO());
    }
    return out;
  }
  std::string InvoiceState() {
    documents::MOVIDOC m({}, true, true);
    m.GoTo(invoice_);
    return rt::AllTrim(m.STATO());
  }
  // Each instalment's OK and RBOK.
  std::string States() {
    std::string out;
    for (uint32_t recno : dues_) out += DueText(recno, "OK") + DueText(recno, "RBOK") + " ";
    return out;
  }
  // Whether a new presentation of March offers instalment `i`.
  bool Presentable(size_t i) {
    EXPECT_TRUE(EmptyWorkTable());
    auto todo = data::OpenTable("TODO");
    S_RIBA work;
    FillWorkTable(*todo, work, {D(3, 1), D(3, 31), false, "P", ""});
    for (work.GoTop(); !work.Eof(); work.Skip()) {
      if (work.NREC() == dues_[i]) return true;
    }
    return false;
  }

  uint32_t invoice_ = 0;
  std::vector<uint32_t> dues_;
};

// Two instalments paid in one file and the third unpaid, unpaid again after
// a new presentation, then paid in a third file.
TEST_F(ReturnInstalmentsTest, EveryPaidInstalmentIsAPaymentAndEveryUnpaidOneIsPresentableAgain) {
  ASSERT_EQ(Record(File({Outcome(0, true), Outcome(1, true), Outcome(2, false)})), OutcomeResult::End::kRecorded);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(Payments(), (std::vector<double>{122, 122}));
  EXPECT_EQ(InvoiceState(), "R");
  EXPECT_EQ(States(), "XR XR AR ");
  EXPECT_TRUE(Presentable(2));

  PresentAgain(2, "2400003");
  EXPECT_FALSE(Presentable(2));
  sink_.Clear();
  ASSERT_EQ(Record(File({Outcome(2, false)})), OutcomeResult::End::kRecorded);
  EXPECT_EQ(DueText(dues_[2], "NFLUE"), "2400004");
  EXPECT_EQ(DueText(dues_[2], "NFLUP"), "");
  EXPECT_EQ(States(), "XR XR AR ");
  EXPECT_TRUE(Presentable(2));
  // The same file read again changes nothing.
  EXPECT_EQ(Record(File({Outcome(2, false)})), OutcomeResult::End::kNothingNew);

  PresentAgain(2, "2400005");
  sink_.Clear();
  ASSERT_EQ(Record(File({Outcome(2, true)})), OutcomeResult::End::kRecorded);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(Payments(), (std::vector<double>{122, 122, 122}));
  EXPECT_EQ(InvoiceState(), "V");
  EXPECT_EQ(States(), "XR XR XR ");
  EXPECT_EQ(Record(File({Outcome(0, true), Outcome(1, true), Outcome(2, true)})), OutcomeResult::End::kNothingNew);
  EXPECT_EQ(Payments().size(), 3u);
}

// Paid across files, one instalment a file: each adds its payment, and the
// unpaid one between them leaves the others as the bank left them.
TEST_F(ReturnInstalmentsTest, InstalmentsPaidAcrossFilesAddUp) {
  ASSERT_EQ(Record(File({Outcome(0, true)})), OutcomeResult::End::kRecorded);
  ASSERT_EQ(Record(File({Outcome(1, false)})), OutcomeResult::End::kRecorded);
  ASSERT_EQ(Record(File({Outcome(2, true)})), OutcomeResult::End::kRecorded);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(Payments(), (std::vector<double>{122, 122}));
  EXPECT_EQ(InvoiceState(), "R");
  EXPECT_EQ(States(), "XR AR XR ");
}

// A credit note of one instalment's amount: two instalments paid cover the
// invoice with it and settle it, and the third instalment, still presented,
// waits for its own outcome.
TEST_F(ReturnInstalmentsTest, PaymentsAndACreditNoteSettleTheInvoiceAndLeaveTheOtherInstalmentsAlone) {
  documents::MOVIDOC m;
  ASSERT_TRUE(m.Append() && m.NUMPROT(rt::PadL("102", 12)) && m.CAUSALE("BVN") && m.STATO("R") &&
              m.IDENTIPROT(rt::PadL("101", 12)) && m.NOME("Bianchi Mario") && m.IMPORTO(100) && m.IVA(22) &&
              m.Commit());
  m.Unlock();
  ASSERT_EQ(Record(File({Outcome(0, true)})), OutcomeResult::End::kRecorded);
  EXPECT_EQ(InvoiceState(), "R");
  ASSERT_EQ(Record(File({Outcome(1, true)})), OutcomeResult::End::kRecorded);
  EXPECT_EQ(InvoiceState(), "V");
  EXPECT_EQ(Payments(), (std::vector<double>{122, 122}));
  EXPECT_EQ(States(), "XR XR AG ");
}

// An outcome stopped after the first payment is completed by the next
// opening of the flows: the second payment is added, nothing asked.
TEST_F(ReturnInstalmentsTest, ACompletionAddsThePaymentLeftWithoutAsking) {
  ASSERT_EQ(Record(File({Outcome(0, true), Outcome(1, true)})), OutcomeResult::End::kRecorded);
  PresentAgain(2, "2400003");
  ASSERT_TRUE(WriteFlowJournal({FlowJournal::Kind::kOutcome, "2400004", "E", "esito.txt",
                                {{dues_[2], "P", "", "", ""}}, "Banca Due Ag. 1", 0}));
  sink_.Clear();
  auto todo = data::OpenTable("TODO");
  RepairFlowsOnOpening(*todo);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(Payments(), (std::vector<double>{122, 122, 122}));
  EXPECT_EQ(InvoiceState(), "V");
  EXPECT_EQ(States(), "XR XR XR ");
}

// An invoice held by another workstation while its instalments are paid
// (its form open there, where its number may be changing): no payment is
// written for it without reading it under its hold, the outcome is told as
// left to complete, and the next opening of the flows, the invoice let go,
// records each payment once and settles the invoice.
TEST_F(ReturnInstalmentsTest, AHeldInvoiceIsPaidOnceItIsLetGo) {
  documents::MOVIDOC other;
  ASSERT_TRUE(other.GoTo(invoice_) && other.RLock());
  ASSERT_EQ(Record(File({Outcome(0, true), Outcome(1, true), Outcome(2, true)})), OutcomeResult::End::kFailed);
  EXPECT_TRUE(Payments().empty());
  const std::vector<std::string> errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("sarà completato alla prossima apertura dei flussi Ri.Ba."), std::string::npos)
      << errors[0];
  other.Unlock();
  sink_.Clear();
  auto todo = data::OpenTable("TODO");
  RepairFlowsOnOpening(*todo);
  EXPECT_EQ(Payments(), (std::vector<double>{122, 122, 122}));
  EXPECT_EQ(States(), "XR XR XR ");
  EXPECT_EQ(InvoiceState(), "V");
}

// A disk that fails from any write of an outcome's recording on (a share
// that dropped) ends it with one message, the first failure's, and no advice
// to mend an index that is whole; when the disk works again the next opening
// of the flows leaves the outcome whole, one payment per paid instalment, or
// absent. Every fifth write fails in turn (every one with
// ZUBO_DISK_FULL_EVERY_WRITE), each run in a child process.
TEST_F(ReturnInstalmentsTest, AFailingDiskEndsTheOutcomeWithOneMessage) {
  const uint64_t stride = std::getenv("ZUBO_DISK_FULL_EVERY_WRITE") != nullptr ? 1 : 5;
  const ReturnFlowReading file = File({Outcome(0, true), Outcome(1, true), Outcome(2, false)});
  const std::string kept = root_.file("kept");
  std::filesystem::copy(folders_.year, kept, std::filesystem::copy_options::recursive);
  const auto backToKept = [&] {
    std::filesystem::remove_all(folders_.year);
    std::filesystem::copy(kept, folders_.year, std::filesystem::copy_options::recursive);
  };
  testing_support::StopFailingWrites();
  ASSERT_EQ(Record(file), OutcomeResult::End::kRecorded);
  const uint64_t writes = testing_support::WritesSeen();
  ASSERT_GT(writes, 10u);
  for (uint64_t at = 1; at <= writes; at += stride) {
    SCOPED_TRACE("write " + std::to_string(at) + " of " + std::to_string(writes));
    backToKept();
    sink_.Clear();
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      testing_support::FailWritesFrom(at, EIO);
      const OutcomeResult::End end = Record(file);
      int boxes = 0;
      bool falseAdvice = false;
      for (const rt::RecordingSink::Entry& e : sink_.Entries()) {
        ++boxes;
        falseAdvice = falseAdvice || e.text.find("MANUTENZIONE") != std::string::npos;
      }
      // Writes that fail after the work is done (the lock notes) leave it recorded.
      const bool told = end == OutcomeResult::End::kFailed || end == OutcomeResult::End::kRecorded;
      const bool sound = told && boxes == 1 && !falseAdvice;
      // The child's boxes are named in the output where it failed.
      if (!sound) {
        for (const rt::RecordingSink::Entry& e : sink_.Entries()) std::cerr << e.text << "\n";
      }
      return sound ? 0 : 1;
    });
    EXPECT_EQ(status, std::vector<int>{0});
    {
      auto todo = data::OpenTable("TODO");
      RepairFlowsOnOpening(*todo);
    }
    const std::vector<double> payments = Payments();
    if (payments.empty()) {
      EXPECT_EQ(States(), "AG AG AG ");
    } else {
      EXPECT_EQ(payments, (std::vector<double>{122, 122}));
      EXPECT_EQ(States(), "XR XR AR ");
    }
    EXPECT_EQ(InvoiceState(), "R");
  }
}

// What a return file leaves of the first instalment: its payments ("date of
// the record, amount"), its state and settlement day, the outcome flows.
struct FirstInstalment {
  std::vector<std::string> payments;
  std::string due;
  size_t outcomes = 0;
  friend bool operator==(const FirstInstalment&, const FirstInstalment&) = default;
};
void PrintTo(const FirstInstalment& f, std::ostream* os) {
  *os << ::testing::PrintToString(f.payments) << " " << f.due << " outcomes " << f.outcomes;
}

class BankPaymentDayTest : public ReturnInstalmentsTest {
 protected:
  FirstInstalment Read(uint32_t recno) {
    FirstInstalment f;
    documents::MOVIDOC m({}, true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() == "PVF") f.payments.push_back(rt::DTOC(m.DATAPROT()) + " " + rt::FormatItalian(m.IMPORTO(), 2, false));
    }
    duedates::TODO todo({}, true, true);
    EXPECT_TRUE(todo.GoTo(recno));
    f.due = rt::AllTrim(todo.OK()) + rt::AllTrim(todo.RBOK()) + " " + rt::DTOC(todo.DATA_OK());
    RIBAFL reg({}, true, true);
    for (reg.GoTop(); !reg.Eof(); reg.Skip()) f.outcomes += reg.TFLUX() == "E" ? 1 : 0;
    return f;
  }
};

// One answer to the boxes of a paid receipt's payment: the answers given
// (none: no question), what the clerk is told, what the file leaves.
struct PaymentDayCase {
  const char* what;
  std::vector<bool> answers;
  bool recorded;
  const char* registered;  // the payment record's date; "": none written
};
void PrintTo(const PaymentDayCase& c, std::ostream* os) { *os << c.what; }

class PrintedDayBankPaymentTest : public BankPaymentDayTest, public ::testing::WithParamInterface<PaymentDayCase> {};

// The journal book printed definitively to 10 March, past the day the
// first receipt fell due (5 March): before anything is written the clerk is
// offered the day after the print as its payment's registration date, the
// instalment keeping its own day; No leaves the file unrecorded, every
// record as it was.
TEST_P(PrintedDayBankPaymentTest, IsAskedBeforeAnythingIsWritten) {
  const PaymentDayCase& c = GetParam();
  data::testsupport::MakeTables(folders_, {"PARAC", "CAUCON", "CAUCON_S"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(parac.IsOpen() && settings::RepairParac(parac));
  }
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(3, 10), 1, ""}));
  const FirstInstalment before = Read(dues_[0]);
  for (const bool answer : c.answers) sink_.AnswerNext(answer);
  const OutcomeResult::End end = Record(File({Outcome(0, true)}));
  ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Question)[0].find("stampati fino al giorno 10/03/24"), std::string::npos);
  EXPECT_NE(sink_.Texts(Event::Question)[0].find("data di registrazione 11/03/24 ?"), std::string::npos)
      << sink_.Texts(Event::Question)[0];
  if (!c.recorded) {
    EXPECT_EQ(end, OutcomeResult::End::kRefused);
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"Il flusso di esiti non è stato registrato: nessun dato è stato modificato."});
    EXPECT_EQ(Read(dues_[0]), before);
    return;
  }
  ASSERT_EQ(end, OutcomeResult::End::kRecorded);
  EXPECT_EQ(Read(dues_[0]), (FirstInstalment{{std::string(c.registered) + " 122,00"}, "XR 05/03/24", 1}));
}

INSTANTIATE_TEST_SUITE_P(Answers, PrintedDayBankPaymentTest,
                         ::testing::Values(PaymentDayCase{"Yes", {true}, true, "11/03/24"},
                                           PaymentDayCase{"No", {false}, false, ""}),
                         [](const ::testing::TestParamInfo<PaymentDayCase>& i) { return std::string(i.param.what); });

// The journal book printed definitively to the year's end: the bank's
// payment of a day of that year has no day left in its books, and the clerk
// is told so; nothing is written.
TEST_F(BankPaymentDayTest, APaymentOfAYearPrintedToItsEndIsToldAndNothingIsWritten) {
  data::testsupport::MakeTables(folders_, {"PARAC", "CAUCON", "CAUCON_S"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(parac.IsOpen() && settings::RepairParac(parac));
  }
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(12, 31), 1, ""}));
  const FirstInstalment before = Read(dues_[0]);
  EXPECT_EQ(Record(File({Outcome(0, true)})), OutcomeResult::End::kRefused);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"I registri contabili del 2024 sono stati stampati fino al giorno 31/12/24:\rnon "
                                     "è possibile inserirvi il movimento contabile del pagamento.\rIl pagamento non è "
                                     "stato registrato."});
  EXPECT_EQ(Read(dues_[0]), before);
}

class NextYearNotMadeBankPaymentTest : public BankPaymentDayTest,
                                       public ::testing::WithParamInterface<PaymentDayCase> {};

// A receipt of the invoice due on 31 January 2025, its file read on the
// 2024 desk while 2025 is not made: asked as a payment at the counter is
// whether the payment stays in 2024 (No the default: the clerk told to read
// the file in 2025 once made), then whether it and its entry take 2024's
// last day, the year's books holding no day of 2025 (No the default);
// nothing is written without both Yes. The instalment keeps its own day.
TEST_P(NextYearNotMadeBankPaymentTest, IsAskedAndNothingIsWrittenUnanswered) {
  const PaymentDayCase& c = GetParam();
  const uint32_t january =
      AddDue({.data = rt::Date::FromYmd(2025, 1, 31), .importo = 122, .rbok = "G", .nflup = "2400001",
              .protri = "2400000004", .nprot = rt::PadL("101", 12)});
  Receipt r = Outcome(0, true);
  r.number = rt::PadL("2400000004", 10);
  r.due = rt::Date::FromYmd(2025, 1, 31);
  const FirstInstalment before = Read(january);
  for (const bool answer : c.answers) sink_.AnswerNext(answer);
  const OutcomeResult::End end = Record(File({r}));
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), c.answers.size());
  EXPECT_EQ(asked[0],
            "La data del pagamento (31/01/25) della Ri.Ba. del 31/01/25 (€ 122,00) di Bianchi Mario, documento n. 12 "
            "del " + rt::DTOC(Due().datadoc) + ", incassata dalla banca, non corrisponde all'anno di esercizio 2024 "
            "!\rUn pagamento va registrato nell'anno in cui è ricevuto.\rConfermi la registrazione nel 2024 ?");
  if (asked.size() > 1) {
    EXPECT_EQ(asked[1],
              "La data del pagamento (31/01/25) non è dell'anno 2024: il suo movimento contabile non può essere "
              "registrato il 31/01/25 nei registri del 2024.\rSe confermi, il pagamento e il suo movimento contabile "
              "saranno registrati con data 31/12/24.\rVuoi registrare il pagamento con data di registrazione "
              "31/12/24 ?");
  }
  if (!c.recorded) {
    EXPECT_EQ(end, OutcomeResult::End::kRefused);
    std::vector<std::string> told;
    if (c.answers.size() == 1) {
      told.push_back("Il pagamento non è stato registrato.\rL'anno 2025 non è ancora stato creato: registrarlo in "
                     "quell'anno quando sarà creato, leggendovi il flusso di esiti.");
    }
    told.push_back("Il flusso di esiti non è stato registrato: nessun dato è stato modificato.");
    EXPECT_EQ(sink_.Texts(Event::Warning), told);
    EXPECT_EQ(Read(january), before);
    return;
  }
  ASSERT_EQ(end, OutcomeResult::End::kRecorded);
  EXPECT_EQ(Read(january), (FirstInstalment{{std::string(c.registered) + " 122,00"}, "XR 31/01/25", 1}));
}

INSTANTIATE_TEST_SUITE_P(Answers, NextYearNotMadeBankPaymentTest,
                         ::testing::Values(PaymentDayCase{"YesYes", {true, true}, true, "31/12/24"},
                                           PaymentDayCase{"YesNo", {true, false}, false, ""},
                                           PaymentDayCase{"No", {false}, false, ""}),
                         [](const ::testing::TestParamInfo<PaymentDayCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace riba
