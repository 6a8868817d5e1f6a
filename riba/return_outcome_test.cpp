#include "riba/return_outcome.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "duedates/core/payment_service.h"
#include "riba/flow_repair.h"
#include "riba/riba_test_support.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

using testsupport::Due;
using Event = rt::RecordingSink::Event;

class ReturnOutcomeTest : public testsupport::RibaTest {
 protected:
  void SetUp() override {
    RibaTest::SetUp();
    duedates::SetPaymentService([this](const duedates::PaymentRequest& q) {
      payments_.push_back(q);
      return q.amount;
    });
    duedates::SetPaymentGroupQuery([this](const std::string&, const std::string& protocol) {
      duedates::PaymentGroupState g;
      for (const duedates::PaymentRequest& q : payments_) {
        if (q.protocol != protocol) continue;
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
    paid_ = AddDue({.data = D(3, 5), .importo = 100, .rbok = "G", .nflup = "2400001", .protri = "2400000001",
                    .nprot = "         101"});
    unpaid_ = AddDue({.data = D(3, 5), .soggetto = "Verdi Anna", .importo = 50, .rbok = "G", .nflup = "2400001",
                      .protri = "2400000002", .nprot = "         102"});
  }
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

}  // namespace
}  // namespace riba
