#include "riba/return_outcome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/globals.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "duedates/logic/memo_actions.h"
#include "platform/testing/tempdir.h"
#include "riba/flow_repair.h"
#include "riba/riflux_logic.h"
#include "riba/riba_test_support.h"
#include "riba/selection.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

using testsupport::Due;
using Event = rt::RecordingSink::Event;

class ReturnOutcomeTest : public testsupport::RibaTest {
 protected:
  shell::GlobalsGuard globals_;
  // Settled by a payment at the counter, as the payment leaves a receipt at
  // the bank: settled on its day, its letter and presentation kept.
  void SettleAtTheCounter(uint32_t recno) {
    auto todo = data::OpenTable("TODO");
    ASSERT_TRUE(todo->GoTo(recno));
    ASSERT_EQ(data::UpdateRecord(*todo,
                                 [](db::DbServer& t) {
                                   return t.FieldPut("OK", db::Value(std::string(duedates::kSettled))) &&
                                          t.FieldPut("DATA_OK", db::Value(D(3, 2)));
                                 }),
              data::WriteResult::kWritten);
  }

  void SetUp() override {
    RibaTest::SetUp();
    // The desk of the year the files are read on.
    shell::Glob().workingYear = "2024";
    duedates::SetPaymentService([this](const duedates::PaymentRequest& q) {
      payments_.push_back(q);
      return q.amount;
    });
    duedates::SetPaymentGroupQuery([this](const duedates::PaymentRequest& request) {
      duedates::PaymentGroupState g;
      for (const duedates::PaymentRequest& q : payments_) {
        if (q.protocol != request.protocol) continue;
        ++g.count;
        g.total += q.amount;
      }
      return g;
    });
    RIBAFL reg;
    ASSERT_EQ(data::AppendRecord(reg,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<RIBAFL&>(t);
                                   return r.NFLUX("2400001") && r.TFLUX("P") && r.DATAFLU(D(3, 1)) &&
                                          r.BAPP("Banca Due") && r.NOMFLU("marzo");
                                 }),
              data::WriteResult::kWritten);
    paid_ = AddDue(kPaid);
    unpaid_ = AddDue(kUnpaid);
  }
  inline static const testsupport::Due kPaid{.data = rt::Date::FromYmd(2024, 3, 5), .importo = 100, .rbok = "G",
                                             .nflup = "2400001", .protri = "2400000001", .nprot = "         101"};
  inline static const testsupport::Due kUnpaid{.data = rt::Date::FromYmd(2024, 3, 5), .soggetto = "Verdi Anna",
                                               .importo = 50, .rbok = "G", .nflup = "2400001",
                                               .protri = "2400000002", .nprot = "         102"};
  void TearDown() override {
    duedates::SetPaymentService({});
    duedates::SetPaymentGroupQuery({});
    RibaTest::TearDown();
  }
  static rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }
  static Receipt Paid(const std::string& number, double amount) {
    Receipt r;
    r.name = "Bianchi Mario";
    r.due = D(3, 5);
    r.number = rt::PadL(number, 10);
    r.amount = amount;
    r.sign = "+";
    return r;
  }
  static Receipt Unpaid(const std::string& number, double amount) {
    Receipt r = Paid(number, 0);
    r.name = "Verdi Anna";
    r.reversed = amount;
    r.sign = "-";
    r.charges = 2.5;
    return r;
  }
  static ReturnFlowReading Reading(std::vector<Receipt> receipts) {
    ReturnFlowReading r;
    r.opened = r.trailer = true;
    r.bankDescription = "Banca Due Ag. 1";
    r.receipts = std::move(receipts);
    for (const Receipt& x : r.receipts) r.charges += x.charges;
    return r;
  }
  // The outcome flows of the register: number and amount.
  std::vector<std::pair<std::string, double>> OutcomeFlows() {
    std::vector<std::pair<std::string, double>> out;
    RIBAFL reg;
    for (reg.GoTop(); !reg.Eof(); reg.Skip()) {
      if (reg.TFLUX() == "E") out.emplace_back(reg.NFLUX(), reg.IMPORTO());
    }
    return out;
  }
  bool NoteLeft() {
    for (const auto& e : std::filesystem::directory_iterator(folders_.year)) {
      if (e.path().extension() == ".jrn") return true;
    }
    return false;
  }

  // The bank's return file of presentation 2400001, made on `created`
  // (DDMMYY) under the support name `support`: the first receipt paid, the
  // second unpaid (or paid with `secondPaid`).
  std::string WriteReturnFile(const std::string& name, const std::string& created, const std::string& support,
                              bool secondPaid = false) {
    using testsupport::Rec;
    const auto receipt = [](const std::string& number, const std::string& cents, const std::string& sign,
                            const std::string& charges) {
      return Rec("14", {{4, "0000001"}, {23, "050324"}, {29, "30000"}, {34, cents}, {47, sign}}) +
             Rec("30", {{11, "Cliente"}}) + Rec("51", {{11, number}, {87, charges}}) + Rec("70", {});
    };
    const std::string path = root_.file(name);
    EXPECT_TRUE(testing_support::WriteFileBytes(
        path, testsupport::IbRecord("03069", "A1B2C", created, support) +
                  receipt("2400000001", "0000000010000", "+", "00000") +
                  receipt("2400000002", "0000000005000", secondPaid ? "+" : "-", secondPaid ? "00000" : "00250") +
                  testsupport::EfRecord(2, 10)));
    return path;
  }
  // Reads the file at `path` as the command does and records its outcome.
  OutcomeResult::End ReadAndRecord(const std::string& path) {
    ReturnFlowContext context;
    context.abi = "03069";
    context.accountDescription = "Banca Due Ag. 1";
    context.sia = "A1B2C";
    const ReturnFlowReading reading = ReadReturnFlow(path, context);
    EXPECT_EQ(reading.fault, "");
    EXPECT_FALSE(reading.identity.empty());
    return RecordReturnFlow(reading, path, "2024", D(3, 20)).end;
  }
  // The unpaid receipt's due date presented again in `flow` on `day`.
  void PresentUnpaidAgain(const std::string& flow, const rt::Date& day) {
    RIBAFL reg;
    ASSERT_EQ(data::AppendRecord(reg,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<RIBAFL&>(t);
                                   return r.NFLUX(flow) && r.TFLUX("P") && r.DATAFLU(day) && r.BAPP("Banca Due") &&
                                          r.NOMFLU(flow);
                                 }),
              data::WriteResult::kWritten);
    auto todo = data::OpenTable("TODO");
    ASSERT_TRUE(todo->GoTo(unpaid_));
    ASSERT_EQ(data::UpdateRecord(*todo,
                                 [&](db::DbServer& t) {
                                   return t.FieldPut("RBOK", db::Value("G")) && t.FieldPut("NFLUP", db::Value(flow));
                                 }),
              data::WriteResult::kWritten);
  }
  // What an outcome can change: both due dates, the payments, every record
  // of the register (in record order) and whether the next presentation
  // offers the unpaid receipt.
  std::string Everything() {
    std::string out;
    for (const uint32_t recno : {paid_, unpaid_}) {
      for (const char* field : {"OK", "RBOK", "NFLUP", "NFLUR", "NFLUE", "PROTRI"}) out += DueText(recno, field) + "|";
    }
    out += " payments " + std::to_string(payments_.size()) + " register";
    RIBAFL reg({}, true, true);
    reg.SetOrder(0);
    for (uint32_t n = 1; n <= reg.LastRec(); ++n) {
      reg.GoTo(n);
      out += " " + reg.NFLUX() + reg.TFLUX() + (reg.Deleted() ? "*" : "");
    }
    EXPECT_TRUE(EmptyWorkTable());
    auto todo = data::OpenTable("TODO");
    S_RIBA work;
    FillWorkTable(*todo, work, {D(3, 1), D(3, 31), false, "P", ""});
    bool offered = false;
    for (work.GoTop(); !work.Eof(); work.Skip()) offered = offered || work.NREC() == unpaid_;
    return out + (offered ? " offered" : " not offered");
  }

  uint32_t paid_ = 0, unpaid_ = 0;
  std::vector<duedates::PaymentRequest> payments_;
};

// The paid receipt's due date is settled on its due date and its document
// paid; the unpaid one is taken back from its presentation, open and
// presentable again; one outcome flow records both. The same file read
// again changes nothing.
TEST_F(ReturnOutcomeTest, PaidReceiptsAreSettledAndUnpaidOnesReopened) {
  const ReturnFlowReading reading = Reading({Paid("2400000001", 100), Unpaid("2400000002", 50)});
  const OutcomeResult r = RecordReturnFlow(reading, "/tmp/esito marzo.txt", "2024", D(3, 20));
  ASSERT_EQ(r.end, OutcomeResult::End::kRecorded);
  EXPECT_EQ(r.flow, "2400002");
  EXPECT_EQ(OutcomeFlows(), (std::vector<std::pair<std::string, double>>{{"2400002", 50}}));

  EXPECT_EQ(DueText(paid_, "OK"), "X");
  {
    auto todo = data::OpenTable("TODO", {}, true, true);
    todo->GoTo(paid_);
    EXPECT_EQ(DayOf(*todo, "DATA_OK"), D(3, 5));
  }
  EXPECT_EQ(DueText(paid_, "RBOK"), "R");
  EXPECT_EQ(DueText(paid_, "NFLUE"), "2400002");
  EXPECT_EQ(DueText(paid_, "NFLUP"), "2400001");
  ASSERT_EQ(payments_.size(), 1u);
  EXPECT_EQ(payments_[0].protocol, "         101");
  EXPECT_DOUBLE_EQ(payments_[0].amount, 100);
  EXPECT_EQ(payments_[0].date, D(3, 5));

  EXPECT_EQ(DueText(unpaid_, "OK"), "A");
  EXPECT_EQ(DueText(unpaid_, "RBOK"), "R");
  EXPECT_EQ(DueText(unpaid_, "NFLUE"), "2400002");
  EXPECT_EQ(DueText(unpaid_, "NFLUP"), "");
  EXPECT_EQ(DueText(unpaid_, "NFLUR"), "");
  EXPECT_EQ(DueText(unpaid_, "PROTRI"), "2400000002");
  EXPECT_FALSE(NoteLeft());
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Information)[0],
            "L'esito del flusso è stato registrato con il n. 2400002:\r1 Ri.Ba. pagate (€ 100,00): scadenze saldate"
            "\r1 Ri.Ba. insolute (€ 50,00): scadenze riaperte, di nuovo presentabili");

  sink_.Clear();
  EXPECT_EQ(RecordReturnFlow(reading, "/tmp/esito marzo.txt", "2024", D(3, 21)).end,
            OutcomeResult::End::kNothingNew);
  EXPECT_EQ(payments_.size(), 1u);
  EXPECT_EQ(OutcomeFlows().size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Information),
            (std::vector<std::string>{"Gli esiti di questo flusso sono già registrati: nessun dato è stato modificato."}));
}

// The copies the new year's creation made of the due dates take the
// outcome with them: the paid one settled, the unpaid one presentable again.
TEST_F(ReturnOutcomeTest, TheCopiesInTheNextYearTakeTheOutcome) {
  shell::GlobalsGuard globals;
  const std::string next = AddNextYear();
  const uint32_t paidCopy = AddDue(kPaid, next);
  const uint32_t unpaidCopy = AddDue(kUnpaid, next);
  ASSERT_EQ(RecordReturnFlow(Reading({Paid("2400000001", 100), Unpaid("2400000002", 50)}), "/tmp/esito.txt", "2024",
                             D(3, 20))
                .end,
            OutcomeResult::End::kRecorded);
  for (const char* field : {"OK", "DATA_OK", "RBOK", "NFLUP", "NFLUR", "NFLUE", "PROTRI"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(DueText(paidCopy, field, next), DueText(paid_, field));
    EXPECT_EQ(DueText(unpaidCopy, field, next), DueText(unpaid_, field));
  }
  EXPECT_EQ(DueText(paidCopy, "OK", next), "X");
  EXPECT_EQ(DueText(unpaidCopy, "NFLUP", next), "");
  EXPECT_EQ(payments_.size(), 1u) << "the copy is no second payment";
}

// One receipt without its due date refuses the whole file: nothing changes
// and the message names the receipt.
TEST_F(ReturnOutcomeTest, OneReceiptThatDoesNotMatchChangesNothing) {
  const struct {
    const char* name;
    Receipt odd;
    const char* why;
  } cases[] = {
      {"unknown number", Paid("2400000009", 100), "nessuna scadenza presentata con questo numero"},
      {"other amount", Unpaid("2400000002", 49.99), "la scadenza è di € 50,00"},
      {"twice", Paid("2400000001", 100), "ripetuta nel flusso"},
      {"no number", Paid("", 100), "senza numero di ricevuta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.Clear();
    const ReturnFlowReading reading = Reading({Paid("2400000001", 100), c.odd});
    EXPECT_EQ(RecordReturnFlow(reading, "esito.txt", "2024", D(3, 20)).end, OutcomeResult::End::kRefused);
    ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    EXPECT_NE(sink_.Texts(Event::Warning)[0].find(c.why), std::string::npos);
    EXPECT_NE(sink_.Texts(Event::Warning)[0].find("Nessun dato è stato modificato."), std::string::npos);
    EXPECT_EQ(DueText(paid_, "OK"), "A");
    EXPECT_EQ(DueText(paid_, "NFLUE"), "");
    EXPECT_TRUE(payments_.empty());
    EXPECT_TRUE(OutcomeFlows().empty());
  }
}

// A due date held by another workstation: nothing changes.
TEST_F(ReturnOutcomeTest, AHeldDueDateChangesNothing) {
  auto other = data::OpenTable("TODO");
  ASSERT_TRUE(other->RLock(unpaid_));
  EXPECT_EQ(RecordReturnFlow(Reading({Paid("2400000001", 100), Unpaid("2400000002", 50)}), "esito.txt", "2024",
                             D(3, 20))
                .end,
            OutcomeResult::End::kHeld);
  EXPECT_EQ(DueText(paid_, "OK"), "A");
  EXPECT_TRUE(payments_.empty());
  EXPECT_TRUE(OutcomeFlows().empty());
  EXPECT_FALSE(NoteLeft());
}

// A run stopped half-way (its note left, the register not yet written, one
// payment already registered) is completed at the next opening of the
// flows: every due date marked, the written payment not registered again.
TEST_F(ReturnOutcomeTest, AnOutcomeStoppedHalfWayIsCompletedOnce) {
  const uint32_t second = AddDue({.data = D(3, 6), .importo = 70, .rbok = "G", .nflup = "2400001",
                                  .protri = "2400000003", .nprot = "         103"});
  FlowJournal j{FlowJournal::Kind::kOutcome, "2400002", "E", "esito.txt",
                {{paid_, "P", "", "", "X"}, {second, "P", "", "", ""}, {unpaid_, "I", "", "", ""}},
                "Banca Due Ag. 1", 2.5};
  ASSERT_TRUE(WriteFlowJournal(j));
  {
    // The first payment was written just before the program stopped.
    auto todo = data::OpenTable("TODO");
    todo->GoTo(paid_);
    ASSERT_EQ(data::UpdateRecord(*todo,
                                 [](db::DbServer& t) {
                                   return t.FieldPut("OK", db::Value("X")) && t.FieldPut("RBOK", db::Value("R")) &&
                                          t.FieldPut("NFLUE", db::Value("2400002"));
                                 }),
              data::WriteResult::kWritten);
  }
  auto todo = data::OpenTable("TODO");
  RepairFlowsOnOpening(*todo);
  EXPECT_FALSE(NoteLeft());
  EXPECT_EQ(OutcomeFlows(), (std::vector<std::pair<std::string, double>>{{"2400002", 50}}));
  ASSERT_EQ(payments_.size(), 1u);
  EXPECT_EQ(payments_[0].protocol, "         103");
  EXPECT_EQ(DueText(second, "OK"), "X");
  EXPECT_EQ(DueText(second, "NFLUE"), "2400002");
  EXPECT_EQ(DueText(unpaid_, "OK"), "A");
  EXPECT_EQ(DueText(unpaid_, "RBOK"), "R");
  EXPECT_EQ(DueText(unpaid_, "NFLUP"), "");
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Information)[0].find("2400002"), std::string::npos);

  // Nothing is left to do the next time.
  RepairFlowsOnOpening(*todo);
  EXPECT_EQ(payments_.size(), 1u);
}

// A run stopped while a paid receipt's payment was being written (its due
// date settled, its note holding the document's payments as they stood) is
// completed by what the document holds now: a payment that reached the disk
// is not registered again, one that did not is registered once.
TEST_F(ReturnOutcomeTest, APaymentStoppedWhileBeingWrittenIsRegisteredOnce) {
  const struct {
    const char* name;
    int earlier;  // payments the document held before this one
    bool onDisk;
  } cases[] = {
      {"written, first payment", 0, true},
      {"not written, first payment", 0, false},
      {"written, after an earlier payment", 1, true},
      {"not written, after an earlier payment", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    payments_.clear();
    duedates::PaymentRequest earlier;
    earlier.protocol = "         101";
    earlier.amount = 40;
    for (int i = 0; i < c.earlier; ++i) payments_.push_back(earlier);
    const std::string before = "W" + std::to_string(c.earlier) + "/" + (c.earlier > 0 ? "40.00" : "0.00");
    ASSERT_TRUE(WriteFlowJournal({FlowJournal::Kind::kOutcome, "2400002", "E", "esito.txt",
                                  {{paid_, "P", "", "", before}}, "Banca Due Ag. 1", 0}));
    {
      auto todo = data::OpenTable("TODO");
      todo->GoTo(paid_);
      ASSERT_EQ(data::UpdateRecord(*todo,
                                   [](db::DbServer& t) {
                                     return t.FieldPut("OK", db::Value("X")) &&
                                            t.FieldPut("RBOK", db::Value("R")) &&
                                            t.FieldPut("NFLUE", db::Value("2400002"));
                                   }),
                data::WriteResult::kWritten);
    }
    if (c.onDisk) {
      duedates::PaymentRequest written;
      written.protocol = "         101";
      written.amount = 100;
      payments_.push_back(written);
    }
    auto todo = data::OpenTable("TODO");
    RepairFlowsOnOpening(*todo);
    EXPECT_FALSE(NoteLeft());
    ASSERT_EQ(payments_.size(), static_cast<size_t>(c.earlier + 1));
    EXPECT_EQ(payments_.back().protocol, "         101");
    EXPECT_DOUBLE_EQ(payments_.back().amount, 100);
    EXPECT_EQ(DueText(paid_, "OK"), "X");
  }
}

// The agenda's "Elimina" leaves a due date the bank holds where it is and
// names the flow, asking nothing: the flow's return file then applies to
// each of its receipts. Once its outcome is recorded, the due date can go.
TEST_F(ReturnOutcomeTest, TheAgendaKeepsADueDateTheBankHoldsAndTheReturnFileStillApplies) {
  shell::GlobalsGuard globals;
  shell::Glob().workingYear = "2024";
  const std::string before = Everything();
  duedates::TODO todo;
  sink_.AnswerNext(true);  // were the clerk asked, the due date would go
  EXPECT_EQ(duedates::MEMOELIMINA(todo, unpaid_), duedates::DeleteResult::kRefused);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La scadenza è nel flusso Ri.Ba. 2400001, presentato alla banca: non può essere "
                                     "eliminata.\rPer eliminarla richiamare prima il flusso dal registro dei flussi "
                                     "Ri.Ba."});
  EXPECT_EQ(Everything(), before);

  sink_.Clear();
  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito.txt", "150324", "ESITO1")), OutcomeResult::End::kRecorded);
  EXPECT_EQ(DueText(paid_, "OK"), "X");
  EXPECT_EQ(DueText(unpaid_, "RBOK"), "R");
  EXPECT_EQ(payments_.size(), 1u);

  sink_.Clear();
  sink_.AnswerNext(true);
  EXPECT_EQ(duedates::MEMOELIMINA(todo, unpaid_), duedates::DeleteResult::kDeleted);
}

// A return file made on the day of the receipts' only presentation says so:
// they were presented that day, not again, and nothing is applied.
TEST_F(ReturnOutcomeTest, AFileMadeOnTheDayOfTheFirstPresentationIsNotItsOutcome) {
  const std::string before = Everything();
  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito-primo-giorno.txt", "010324", "ESITO0")),
            OutcomeResult::End::kNothingNew);
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  const std::string told = sink_.Texts(Event::Information)[0];
  EXPECT_EQ(told.find("di nuovo"), std::string::npos) << told;
  EXPECT_NE(told.find("presentata il 01/03/24 (flusso 2400001), lo stesso "
                      "giorno della creazione del file: il file non può esserne l'esito"),
            std::string::npos)
      << told;
  EXPECT_EQ(Everything(), before);
}

// Which of the file's two receipts a payment at the counter settled while
// the bank held them (the paid one, the unpaid one).
struct CounterSettledCase {
  bool paid, unpaid;
};
void PrintTo(const CounterSettledCase& c, std::ostream* os) {
  *os << (c.paid ? "paid one settled" : "paid one at the bank") << ", "
      << (c.unpaid ? "unpaid one settled" : "unpaid one at the bank");
}

class CounterSettledTest : public ReturnOutcomeTest, public ::testing::WithParamInterface<CounterSettledCase> {};

// A return file made on the day of the receipts' presentation cannot be
// their outcome, whatever became of each meanwhile: settled at the counter
// or still at the bank, paid or unpaid in the file, each is told and
// nothing is applied (no payment, no state, no outcome flow). The bank's
// file of a later day then applies to each: the paid one's money recorded,
// both presentations ended.
TEST_P(CounterSettledTest, AFileOfThePresentationDayIsAppliedToNoReceipt) {
  const CounterSettledCase c = GetParam();
  if (c.paid) SettleAtTheCounter(paid_);
  if (c.unpaid) SettleAtTheCounter(unpaid_);
  const std::string before = Everything();

  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito-primo-giorno.txt", "010324", "ESITO0")),
            OutcomeResult::End::kNothingNew);
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  const std::string told = sink_.Texts(Event::Information)[0];
  EXPECT_NE(told.find("2 Ri.Ba. presentate dopo la creazione del file, o nel suo stesso giorno"), std::string::npos)
      << told;
  for (const char* receipt : {"Ri.Ba. n. 2400000001", "Ri.Ba. n. 2400000002"}) {
    EXPECT_NE(told.find(std::string(receipt) + " di "), std::string::npos) << told;
  }
  EXPECT_EQ(Everything(), before);
  EXPECT_TRUE(payments_.empty());
  EXPECT_TRUE(OutcomeFlows().empty());

  sink_.Clear();
  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito.txt", "150324", "ESITO1")), OutcomeResult::End::kRecorded);
  ASSERT_EQ(payments_.size(), 1u);
  EXPECT_EQ(payments_[0].protocol, "         101");
  EXPECT_DOUBLE_EQ(payments_[0].amount, 100);
  EXPECT_EQ(DueText(paid_, "OK"), "X");
  EXPECT_EQ(DueText(unpaid_, "OK"), c.unpaid ? "X" : "A");
  for (const uint32_t recno : {paid_, unpaid_}) EXPECT_EQ(DueText(recno, "NFLUE"), "2400002") << recno;
  EXPECT_EQ(OutcomeFlows().size(), 1u);
}

// Every file of the working year's folder, by name, with its bytes.
std::map<std::string, std::string> YearFolderBytes(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.is_regular_file()) out[e.path().filename().string()] = testing_support::ReadFileBytes(e.path().string());
  }
  return out;
}

// How a receipt's presentation ended before a file of its day is read.
enum class PresentationEnd { kBankOutcome, kRecall, kCounter };
void PrintTo(PresentationEnd e, std::ostream* os) {
  *os << (e == PresentationEnd::kBankOutcome ? "the bank's outcome"
                                             : e == PresentationEnd::kRecall ? "a recall" : "a payment at the counter");
}

class PresentationEndTest : public ReturnOutcomeTest, public ::testing::WithParamInterface<PresentationEnd> {
 protected:
  void End(PresentationEnd e) {
    switch (e) {
      case PresentationEnd::kBankOutcome:
        ASSERT_EQ(ReadAndRecord(WriteReturnFile("esito.txt", "020324", "ESITO1")), OutcomeResult::End::kRecorded);
        return;
      case PresentationEnd::kRecall: {
        RIBAFL reg;
        auto todo = data::OpenTable("TODO");
        ASSERT_EQ(FindFlow(reg, "2400001"), true);
        ASSERT_EQ(RecallFlow(reg, *todo), RegisterChange::kDone);
        return;
      }
      case PresentationEnd::kCounter:
        for (const uint32_t recno : {paid_, unpaid_}) SettleAtTheCounter(recno);
        return;
    }
  }
};

// A return file made on the receipts' presentation day, both paid in it,
// read after each end their presentation can have had: the bank's own
// outcome (the first paid, the second returned unpaid, which takes it from
// its presentation), a recall of the flow, a payment at the counter of
// both. Each receipt is told and not a byte of the year changes; the bank's
// file of a later day then applies.
TEST_P(PresentationEndTest, AFileOfThePresentationDayIsToldAndNeverApplied) {
  End(GetParam());
  const std::map<std::string, std::string> before = YearFolderBytes(folders_.year);
  const size_t paymentsBefore = payments_.size();
  sink_.Clear();
  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito-primo-giorno.txt", "010324", "ESITO0", true)),
            OutcomeResult::End::kNothingNew);
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  const std::string told = sink_.Texts(Event::Information)[0];
  EXPECT_NE(told.find("2 Ri.Ba. presentate dopo la creazione del file, o nel suo stesso giorno"), std::string::npos)
      << told;
  EXPECT_TRUE(YearFolderBytes(folders_.year) == before) << "the year's files changed";
  EXPECT_EQ(payments_.size(), paymentsBefore);

  sink_.Clear();
  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito-dopo.txt", "160324", "ESITO2", true)), OutcomeResult::End::kRecorded);
  EXPECT_NE(DueText(unpaid_, "NFLUE"), "");
}

INSTANTIATE_TEST_SUITE_P(EachEnd, PresentationEndTest,
                         ::testing::Values(PresentationEnd::kBankOutcome, PresentationEnd::kRecall,
                                           PresentationEnd::kCounter));

// Returned unpaid, a receipt keeps no presentation: the day a file of it
// is judged by is the last presentation recorded before its outcome, which
// the clerk is told.
TEST_F(ReturnOutcomeTest, AReceiptReturnedUnpaidIsJudgedByThePresentationBeforeItsOutcome) {
  ASSERT_EQ(ReadAndRecord(WriteReturnFile("esito.txt", "020324", "ESITO1")), OutcomeResult::End::kRecorded);
  ASSERT_EQ(DueText(unpaid_, "NFLUP"), "");
  const std::map<std::string, std::string> before = YearFolderBytes(folders_.year);
  sink_.Clear();
  EXPECT_EQ(RecordReturnFlow(Reading({[] {
                               Receipt r = Paid("2400000002", 50);
                               r.created = D(3, 1);
                               return r;
                             }()}),
                             "esito-primo-giorno.txt", "2024", D(3, 21))
                .end,
            OutcomeResult::End::kNothingNew);
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Information)[0].find(
                "Ri.Ba. n. 2400000002 di Bianchi Mario del 05/03/24 (€ 50,00): esito già registrato con il flusso "
                "2400002, di una presentazione non successiva al 01/03/24: il file, creato il 01/03/24, non può "
                "esserne l'esito"),
            std::string::npos)
      << sink_.Texts(Event::Information)[0];
  EXPECT_TRUE(YearFolderBytes(folders_.year) == before);
  EXPECT_EQ(payments_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachState, CounterSettledTest,
                         ::testing::Values(CounterSettledCase{true, true}, CounterSettledCase{true, false},
                                           CounterSettledCase{false, true}, CounterSettledCase{false, false}));

// A return file recorded once changes nothing when it is picked again, after
// its unpaid receipt was presented again: as it was, renamed or copied. A
// file made before that presentation, or on its very day, is told, never
// applied; one made after it is a file of its own, and applies.
TEST_F(ReturnOutcomeTest, AReturnFileRecordedOnceChangesNothingAgainWhateverItsName) {
  const std::string esito = WriteReturnFile("esito1.txt", "020324", "ESITO1");
  ASSERT_EQ(ReadAndRecord(esito), OutcomeResult::End::kRecorded);
  PresentUnpaidAgain("2400003", D(3, 10));
  const std::string before = Everything();
  EXPECT_NE(before.find("A|G|2400003||2400002|2400000002|"), std::string::npos) << before;
  EXPECT_NE(before.find(" not offered"), std::string::npos) << before;

  std::filesystem::create_directory(root_.file("altra"));
  const std::string renamed = root_.file("esito-marzo.cbi");
  const std::string copy = root_.file("altra/esito1.txt");
  std::filesystem::copy_file(esito, copy);
  for (const std::string& path : {esito, renamed, copy}) {
    SCOPED_TRACE(path);
    if (path == renamed) std::filesystem::rename(esito, renamed);
    sink_.Clear();
    EXPECT_EQ(ReadAndRecord(path), OutcomeResult::End::kNothingNew);
    EXPECT_EQ(sink_.Texts(Event::Information),
              (std::vector<std::string>{
                  "Gli esiti di questo flusso sono già registrati nell'anno 2024 con il n. 2400002: nessun dato è stato modificato."}));
    EXPECT_EQ(Everything(), before);
  }

  // Another file of the bank, made before the new presentation: told.
  sink_.Clear();
  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito-vecchio.txt", "050324", "ESITO9")), OutcomeResult::End::kNothingNew);
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Information)[0].find("1 Ri.Ba. presentate dopo la creazione del file, o nel suo "
                                                    "stesso giorno, lasciate come sono:\rRi.Ba. n. 2400000002"),
            std::string::npos)
      << sink_.Texts(Event::Information)[0];
  EXPECT_NE(sink_.Texts(Event::Information)[0].find("presentata di nuovo il 10/03/24 (flusso 2400003)"),
            std::string::npos);
  EXPECT_EQ(Everything(), before);

  // Made on the day of the presentation, the file cannot speak of it yet.
  sink_.Clear();
  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito-stesso-giorno.txt", "100324", "ESITO3")),
            OutcomeResult::End::kNothingNew);
  ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Information)[0].find("presentata di nuovo il 10/03/24 (flusso 2400003), lo stesso "
                                                    "giorno della creazione del file: il file non può esserne l'esito"),
            std::string::npos)
      << sink_.Texts(Event::Information)[0];
  EXPECT_EQ(Everything(), before);

  // A file of its own made after the presentation speaks of it.
  EXPECT_EQ(ReadAndRecord(WriteReturnFile("esito2.txt", "110324", "ESITO2")), OutcomeResult::End::kRecorded);
  EXPECT_EQ(DueText(unpaid_, "NFLUE"), "2400004");
  EXPECT_EQ(DueText(unpaid_, "NFLUP"), "");
  EXPECT_EQ(payments_.size(), 1u);
}

// However many receipts do not match, the box names the first twenty and
// says how many more there are.
TEST_F(ReturnOutcomeTest, TheRefusalNamesTheFirstTwentyReceiptsAndCountsTheOthers) {
  for (const int odd : {20, 21, 300}) {
    SCOPED_TRACE(odd);
    std::vector<Receipt> receipts;
    for (int i = 0; i < odd; ++i) receipts.push_back(Paid(std::to_string(2400001000 + i), 10));
    sink_.Clear();
    EXPECT_EQ(RecordReturnFlow(Reading(receipts), "esito.txt", "2024", D(3, 20)).end, OutcomeResult::End::kRefused);
    ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    const std::string text = sink_.Texts(Event::Warning)[0];
    size_t named = 0;
    for (size_t at = 0; (at = text.find("\rRi.Ba. n. ", at)) != std::string::npos; ++at) ++named;
    EXPECT_EQ(named, 20u);
    const std::string more = odd > 20 ? "\r... e altre " + std::to_string(odd - 20) + " Ri.Ba." : "";
    EXPECT_TRUE(text.ends_with("n. 2400001019 di Bianchi Mario del 05/03/24 (€ 10,00): nessuna scadenza presentata "
                               "con questo numero" + more + "\rNessun dato è stato modificato."))
        << text;
  }
}

// An outcome stopped before its file joined the list of those recorded is
// completed with it: the file read again is known.
TEST_F(ReturnOutcomeTest, AnOutcomeCompletedAtTheOpeningKnowsItsFile) {
  ASSERT_TRUE(WriteFlowJournal({FlowJournal::Kind::kOutcome, "2400002", "E", "esito.txt",
                                {{unpaid_, "I", "", "", ""}}, "Banca Due Ag. 1", 2.5, "c0ffee"}));
  auto todo = data::OpenTable("TODO");
  RepairFlowsOnOpening(*todo);
  EXPECT_FALSE(NoteLeft());
  EXPECT_EQ(DueText(unpaid_, "NFLUE"), "2400002");
  ReturnFlowReading again = Reading({Unpaid("2400000002", 50)});
  again.identity = "c0ffee";
  sink_.Clear();
  EXPECT_EQ(RecordReturnFlow(again, "copia.txt", "2024", D(3, 20)).end, OutcomeResult::End::kNothingNew);
  EXPECT_EQ(sink_.Texts(Event::Information),
            (std::vector<std::string>{
                "Gli esiti di questo flusso sono già registrati nell'anno 2024 con il n. 2400002: nessun dato è stato modificato."}));
  EXPECT_EQ(OutcomeFlows().size(), 1u);
}

// A list of the files recorded that cannot be read, the working year's or
// an earlier year's, says nothing of a file: nothing is recorded, and the
// user is told which list, which line and how to mend it.
TEST_F(ReturnOutcomeTest, AListOfRecordedFilesThatCannotBeReadChangesNothing) {
  const std::string earlier = folders_.data + "2023/";
  std::filesystem::create_directory(earlier);
  const std::string head = "zubo+ esiti Ri.Ba. registrati 1\n";
  const struct {
    const char* name;
    std::string folder;
    std::string text;
    const char* where;
  } cases[] = {
      {"not a list", folders_.year, "non un elenco\n", "alla riga 1: la prima riga non è"},
      {"a damaged line", folders_.year, head + "esito=2400002;c0ffee;esito.txt\nesito=rotta\nend=\n",
       "alla riga 3: non è nella forma esito=<flusso>;<impronta>;<nome del file>"},
      {"cut short", folders_.year, head + "esito=2400002;c0ffee;esito.txt\n", "alla riga 3: l'elenco è interrotto"},
      {"an earlier year's", earlier, head + "esito=\nend=\n", "alla riga 2: non è nella forma"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string list = c.folder + "ribaesiti.txt";
    ASSERT_TRUE(testing_support::WriteFileBytes(list, c.text));
    sink_.Clear();
    ReturnFlowReading reading = Reading({Paid("2400000001", 100), Unpaid("2400000002", 50)});
    reading.identity = "c0ffee";
    EXPECT_EQ(RecordReturnFlow(reading, "esito.txt", "2024", D(3, 20)).end, OutcomeResult::End::kFailed);
    ASSERT_EQ(sink_.Texts(Event::Error).size(), 1u);
    const std::string said = sink_.Texts(Event::Error)[0];
    EXPECT_NE(said.find("\r" + list + "\r"), std::string::npos) << said;
    EXPECT_NE(said.find(c.where), std::string::npos) << said;
    EXPECT_NE(said.find("Nessun dato è stato modificato. Ripristinare l'elenco dalla copia di sicurezza"),
              std::string::npos)
        << said;
    EXPECT_EQ(DueText(paid_, "OK"), "A");
    EXPECT_TRUE(payments_.empty());
    EXPECT_TRUE(OutcomeFlows().empty());
    EXPECT_FALSE(NoteLeft());
    EXPECT_EQ(testing_support::ReadFileBytes(list), c.text);
    std::filesystem::remove(list);
  }
}

// The day of a due date's standing presentation is read from the register
// of the presentation's own year. A presentation that register does not
// hold proves nothing: the receipt is told, never applied. The first
// outcome of a presentation made the year before applies.
TEST_F(ReturnOutcomeTest, AStandingPresentationIsLookedUpInTheRegisterOfItsOwnYear) {
  shell::GlobalsGuard globals;
  shell::Glob().workingYear = "2024";
  const std::string earlier = folders_.data + "2023/";
  std::filesystem::create_directory(earlier);
  data::testsupport::MakeTables({folders_.data, folders_.program, earlier}, {"RIBAFL"});
  {
    RIBAFL reg(earlier);
    ASSERT_EQ(data::AppendRecord(reg,
                                 [](db::DbServer& t) {
                                   auto& r = static_cast<RIBAFL&>(t);
                                   return r.NFLUX("2300005") && r.TFLUX("P") &&
                                          r.DATAFLU(rt::Date::FromYmd(2023, 12, 1)) && r.NOMFLU("dicembre");
                                 }),
              data::WriteResult::kWritten);
  }
  const auto presentedIn = [&](const std::string& flow) {
    auto todo = data::OpenTable("TODO");
    ASSERT_TRUE(todo->GoTo(unpaid_));
    ASSERT_EQ(data::UpdateRecord(*todo, [&](db::DbServer& t) { return t.FieldPut("NFLUP", db::Value(flow)); }),
              data::WriteResult::kWritten);
  };
  Receipt unpaid = Unpaid("2400000002", 50);
  unpaid.created = rt::Date::FromYmd(2023, 12, 20);
  for (const char* flow : {"2400009", "2300006", "2200001"}) {
    SCOPED_TRACE(flow);
    presentedIn(flow);
    sink_.Clear();
    EXPECT_EQ(RecordReturnFlow(Reading({unpaid}), "esito.txt", "2024", D(3, 20)).end,
              OutcomeResult::End::kNothingNew);
    ASSERT_EQ(sink_.Texts(Event::Information).size(), 1u);
    EXPECT_NE(sink_.Texts(Event::Information)[0].find(std::string("presentata con il flusso ") + flow +
                                                      ", che non si trova nel registro dei flussi del suo anno"),
              std::string::npos)
        << sink_.Texts(Event::Information)[0];
    EXPECT_EQ(DueText(unpaid_, "NFLUE"), "");
    EXPECT_TRUE(OutcomeFlows().empty());
  }
  presentedIn("2300005");
  EXPECT_EQ(RecordReturnFlow(Reading({unpaid}), "esito.txt", "2024", D(3, 20)).end, OutcomeResult::End::kRecorded);
  EXPECT_EQ(DueText(unpaid_, "NFLUE"), "2400002");
  EXPECT_EQ(DueText(unpaid_, "NFLUP"), "");
  EXPECT_EQ(DueText(unpaid_, "OK"), "A");
}

}  // namespace
}  // namespace riba
