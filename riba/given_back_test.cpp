// Due dates the bank gives back (a flow recalled or deleted, a receipt
// returned unpaid) settle their invoice again at once, with the document's own
// settlement (not a stand-in): a credit note that the presentation kept off
// them comes off them now, and the clerk is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "documents/lines/invoice_settlement.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "duedates/core/inscad.h"
#include "duedates/core/payment_service.h"
#include "riba/flow_journal.h"
#include "riba/flow_repair.h"
#include "riba/return_outcome.h"
#include "riba/riba_test_support.h"
#include "riba/riflux_logic.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

using Event = rt::RecordingSink::Event;

// Invoice 491,84 of 20/11/2024 (403,15 + 88,69), Ri.Ba. 30/60/90 end of
// month: 163,94 + 163,94 + 163,96. The first instalment is presented in flow
// 2400001, the second in 2400002; a credit note of 345,39 then takes the
// third whole and is told that the other two are in the bank's hands.
class GivenBackTest : public testsupport::RibaTest {
 protected:
  shell::GlobalsGuard globals_;
  void SetUp() override {
    MakeYear({"TODO", "RIBAFL", "S_RIBA", "ANAGRAFI", "LOCK", "OPER", "MOVIDOC", "GIORMAG", "PAGAMEN"});
    auto terms = data::OpenTable("PAGAMEN");
    ASSERT_EQ(data::AppendRecord(*terms,
                                 [](db::DbServer& t) {
                                   return t.FieldPut("COD_PAG", db::Value(std::string("RB3"))) &&
                                          t.FieldPut("PAGAMENTO", db::Value(std::string("RIBA 30 60 90 FM"))) &&
                                          t.FieldPut("S01", db::Value(std::string("30"))) &&
                                          t.FieldPut("S02", db::Value(std::string("60"))) &&
                                          t.FieldPut("S03", db::Value(std::string("90"))) &&
                                          t.FieldPut("RIBA", db::Value(true)) && t.FieldPut("FM", db::Value(true));
                                 }),
              data::WriteResult::kWritten);
    documents::RegisterPaymentService();
    AddDocument("101", "BVF", 403.15, 88.69);
    duedates::InscadArgs args;
    args.subject = "Bianchi Mario";
    args.paymentCode = "RB3";
    args.protocol = "101";
    args.number = "12";
    args.date = InvoiceDate();
    args.taxable = 403.15;
    args.vat = 88.69;
    args.causale = "PVF";
    ASSERT_EQ(duedates::INSCAD(args, InvoiceDate()).size(), 3u);
    auto todo = OpenTodo();
    todo->SetOrder("DATA");
    for (todo->GoTop(); !todo->Eof(); todo->Skip()) dues_.push_back(todo->RecNo());
    ASSERT_EQ(Agenda(), "163.94 A|163.94 A|163.96 A|");
    for (size_t i = 0; i < 2; ++i) {
      const std::string flow = "240000" + std::to_string(i + 1);
      Present(flow);
      ASSERT_TRUE(todo->GoTo(dues_[i]));
      ASSERT_EQ(data::UpdateRecord(*todo,
                                   [&](db::DbServer& t) {
                                     return t.FieldPut("RBOK", db::Value(std::string("G"))) &&
                                            t.FieldPut("NFLUP", db::Value(flow)) &&
                                            t.FieldPut("PROTRI", db::Value(ReceiptNumber(i)));
                                   }),
                data::WriteResult::kWritten);
    }
    AddDocument("102", "BVN", 283.11, 62.28);
    ASSERT_TRUE(documents::SettleGroupInvoices("101", 'V', InvoiceDate()));
    ASSERT_EQ(Agenda(), "163.94 A|163.94 A|0.00 X|");
    sink_.Clear();
  }
  void TearDown() override {
    duedates::SetPaymentService({});
    duedates::SetPaymentGroupQuery({});
    duedates::SetDocumentSettlement({});
    RibaTest::TearDown();
  }

  static rt::Date InvoiceDate() { return rt::Date::FromYmd(2024, 11, 20); }

  static void AddDocument(const std::string& protocol, const std::string& causale, double taxable, double vat) {
    documents::MOVIDOC m;
    ASSERT_TRUE(m.Append() && m.NUMPROT(rt::PadL(protocol, 12)) && m.CAUSALE(causale) && m.STATO("R") &&
                m.NUMDOC(rt::PadL(protocol == "101" ? "12" : "3", 15)) && m.DATADOC(InvoiceDate()) &&
                m.NOME("Bianchi Mario") && m.IMPORTO(taxable) && m.IVA(vat) && m.COD_PAG("RB3") &&
                m.IDENTIPROT(rt::PadL("101", 12)) && m.Commit());
    m.Unlock();
  }
  static std::string ReceiptNumber(size_t i) { return "240000000" + std::to_string(i + 1); }
  static void Present(const std::string& flow) {
    RIBAFL reg;
    ASSERT_EQ(data::AppendRecord(reg,
                                 [&](db::DbServer& t) {
                                   auto& r = static_cast<RIBAFL&>(t);
                                   return r.NFLUX(flow) && r.TFLUX("P") && r.DATAFLU(rt::Date::FromYmd(2024, 12, 1)) &&
                                          r.BAPP("Banca Due") && r.NOMFLU(flow);
                                 }),
              data::WriteResult::kWritten);
  }
  // Each instalment's amount and OK, in date order, as on disk.
  std::string Agenda() {
    auto todo = data::OpenTable("TODO", {}, true, true);
    std::string out;
    for (const uint32_t recno : dues_) {
      todo->GoTo(recno);
      out += rt::FormatItalian(NumOf(*todo, "IMPORTO"), 2, false) + " " + rt::AllTrim(TextOf(*todo, "OK")) + "|";
    }
    for (char& c : out) c = c == ',' ? '.' : c;
    return out;
  }
  std::string InvoiceState() {
    documents::MOVIDOC m({}, true, true);
    m.GoTo(1);
    return rt::AllTrim(m.STATO());
  }
  std::string Told() {
    std::string told;
    for (const std::string& t : sink_.Texts(Event::Warning)) told += t + "|";
    return told;
  }
  // The credit note came off the instalment given back, the first stays in
  // the bank's hands, and the clerk is told both.
  void ExpectTheCreditTakesTheSecond() {
    EXPECT_EQ(Agenda(), "163.94 A|0.00 X|0.00 X|") << "491,84 less 345,39 leaves the one the bank holds";
    EXPECT_EQ(DueText(dues_[0], "RBOK"), "G");
    EXPECT_EQ(InvoiceState(), "R");
    const std::string told = Told();
    EXPECT_NE(told.find("La scadenza del 31/01/2025 (€ 163,94), tornata dalla banca, è tolta del tutto dalle note di "
                        "credito della fattura."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("€ 17,49 delle note di credito non riducono"), std::string::npos) << told;
  }

  std::vector<uint32_t> dues_;
};

// Recalled, the flow's receipt is back from the bank at once: the credit
// comes off it then, and the flow's deletion takes nothing more off.
TEST_F(GivenBackTest, ARecalledFlowSettlesTheInvoiceAgain) {
  RIBAFL reg;
  auto todo = OpenTodo();
  ASSERT_EQ(FindFlow(reg, "2400002"), true);
  ASSERT_EQ(RecallFlow(reg, *todo), RegisterChange::kDone);
  ExpectTheCreditTakesTheSecond();
  ASSERT_EQ(FindFlow(reg, "2400002"), true);
  sink_.Clear();
  sink_.AnswerNext(true);
  ASSERT_EQ(DeleteFlow(reg, *todo), RegisterChange::kDone);
  EXPECT_EQ(Agenda(), "163.94 A|0.00 X|0.00 X|");
  EXPECT_EQ(Told(), "");
}

// A recall stopped before its first change is completed at the next
// opening of the flows: the invoice follows then.
TEST_F(GivenBackTest, ARecallCompletedAtTheNextOpeningSettlesTheInvoiceAgain) {
  auto todo = OpenTodo();
  ASSERT_TRUE(WriteFlowJournal({FlowJournal::Kind::kRecall, "2400002", "", "", {{dues_[1], "", "", "", ""}}}));
  RepairFlowsOnOpening(*todo);
  RIBAFL reg;
  ASSERT_EQ(FindFlow(reg, "2400002"), true);
  EXPECT_EQ(reg.TFLUX(), "R");
  ExpectTheCreditTakesTheSecond();
}

// A deletion stopped before its first change is completed at the next
// opening of the flows: the invoice follows then.
TEST_F(GivenBackTest, ADeletionCompletedAtTheNextOpeningSettlesTheInvoiceAgain) {
  RIBAFL reg;
  auto todo = OpenTodo();
  ASSERT_EQ(FindFlow(reg, "2400002"), true);
  ASSERT_EQ(RecallFlow(reg, *todo), RegisterChange::kDone);
  ASSERT_TRUE(WriteFlowJournal({FlowJournal::Kind::kDelete, "2400002", "", "", {{dues_[1], "", "", "", ""}}}));
  RepairFlowsOnOpening(*todo);
  EXPECT_EQ(FindFlow(reg, "2400002"), false);
  ExpectTheCreditTakesTheSecond();
}

TEST_F(GivenBackTest, AReceiptReturnedUnpaidSettlesTheInvoiceAgain) {
  ReturnFlowReading file;
  file.opened = file.trailer = true;
  file.bankDescription = "Banca Due Ag. 1";
  Receipt r;
  r.name = "Bianchi Mario";
  r.due = rt::Date::FromYmd(2025, 1, 31);
  r.number = rt::PadL(ReceiptNumber(1), 10);
  r.sign = "-";
  r.reversed = 163.94;
  file.receipts = {r};
  file.identity = r.number + r.sign;
  ASSERT_EQ(RecordReturnFlow(file, "esito.txt", "2024", rt::Date::FromYmd(2024, 12, 20)).end,
            OutcomeResult::End::kRecorded);
  EXPECT_EQ(DueText(dues_[1], "RBOK"), "R");
  ExpectTheCreditTakesTheSecond();
}

}  // namespace
}  // namespace riba
