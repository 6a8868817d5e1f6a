#include "duedates/logic/settlement.h"

#include <gtest/gtest.h>

#include "duedates/core/payment_service.h"
#include "duedates/logic/logic_test_support.h"
#include "duedates/logic/memo_editor.h"

namespace duedates {
namespace {

using testsupport::D;
using Event = rt::RecordingSink::Event;

const rt::Date kSettleDay = D(2024, 6, 20);

class SettlementTest : public testsupport::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    MakeCounters(40);
    AddVat("22", 22);
    Add("ANAGRAFI", [](data::DataTable& t) {
      return t.PutText("NOME", "ROSSI SPA") && t.PutText("CODPAG", "RB") && t.PutNum("SCONTO", 5) &&
             t.PutText("COD_IVA", "22");
    });
    Add("TODO_C", [](data::DataTable& t) { return t.PutText("CAT", "Ri.Ba."); });
    SetPaymentService([this](const PaymentRequest& r) {
      payments_.push_back(r);
      return r.amount;
    });
    SetDocumentSettlement([this](const DocumentRef& doc, const rt::Date& date) {
      settled_.emplace_back(doc.protocol, date);
      return true;
    });
  }
  void TearDown() override {
    SetPaymentService({});
    SetDocumentSettlement({});
    LogicTest::TearDown();
  }
  // Settles the due date at `recno` as the editor does; `paid` false when
  // its payment is not registered, a save that fails.
  void Settle(uint32_t recno, double shown = -1, bool paid = true) {
    TODO todo;
    todo.GoTo(recno);
    MemoEditor editor(todo, 'K', kSettleDay, true, "2024");
    if (shown >= 0) editor.Values().importo = shown;
    EXPECT_EQ(editor.Save(), paid);
  }
  uint32_t AddInvoice(const char* causale, double taxable, double vat, double sconto = 0,
                      const char* protocol = "         500") {
    return Add("MOVIDOC", [&](data::DataTable& t) {
      return t.PutText("NUMPROT", protocol) && t.PutText("CAUSALE", causale) && t.PutText("NUMDOC", "12") &&
             t.FieldPut("DATADOC", db::Value(D(2024, 5, 31))) && t.PutNum("IMPORTO", taxable) &&
             t.PutNum("IVA", vat) && t.PutNum("SCONTO", sconto) && t.PutText("STATO", "R") &&
             t.PutText("NOME", "ROSSI SPA");
    });
  }
  uint32_t AddInstalment(double amount, const char* causale = "PVF", const char* cat = "",
                         const char* protocol = "         500") {
    return AddDue([&](TODO& t) {
      return t.OK(kOpen) && t.DATA(D(2024, 6, 30)) && t.SOGGETTO("ROSSI SPA") && t.N_PROT(protocol) &&
             t.CAUSALE(causale) && t.IMPORTO(amount) && t.CAT(cat) && t.PNOTAOK(true);
    });
  }
  std::string State(uint32_t doc) {
    std::unique_ptr<data::DataTable> t = data::OpenTable("MOVIDOC", {}, true, true);
    t->GoTo(doc);
    return t->Text("STATO");
  }
  std::vector<PaymentRequest> payments_;
  std::vector<std::pair<std::string, rt::Date>> settled_;  // the documents settled after a payment
};

TEST_F(SettlementTest, ItemsBecomeASalesOrderAndStayForTheNextOccurrence) {
  const std::string ref = "24         1";
  AddItemRow(ref + "    1", 100, 2, "10", 22, "A1");
  AddItemRow(ref + "    2", 50, 1, "", 22, "B2");
  Add("EXTRIG", [&](data::DataTable& t) {
    return t.PutText("NRIGA", ref + "    2") && t.PutText("DATI1", "lotto 7") && t.PutText("DEXT", "lunga");
  });
  const uint32_t due = AddDue([&](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 6, 30)) && t.SOGGETTO("ROSSI SPA") && t.RIFACT(ref) &&
           t.N_PROT("         999") && t.IMPORTO(1) && t.TIPO("1") && t.PERIO("Mesi") && t.MULTI(1);
  });
  Settle(due);
  const auto headers = Records("MOVIDOC", [](data::DataTable& t) {
    return std::make_tuple(rt::AllTrim(t.Text("NUMPROT")), t.Text("CAUSALE"), rt::AllTrim(t.Text("NUMDOC")),
                           t.Text("STATO"), t.Num("IMPORTO"), t.Num("IVA"), rt::RTrim(t.Text("NOME")),
                           rt::AllTrim(t.Text("COD_PAG")), t.Num("SCONTO"));
  });
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0], std::make_tuple(std::string("41"), std::string("BVO"), std::string("41"), std::string("R"),
                                        230.0, 50.6, std::string("ROSSI SPA"), std::string("RB"), 5.0));
  const auto lines = Records("GIORMAG", [](data::DataTable& t) {
    return std::make_tuple(rt::AllTrim(t.Text("OPROT")), rt::AllTrim(t.Text("CODICE")), t.Text("M"),
                           t.Text("NEXTRIG"), t.Num("QTA"), rt::AllTrim(t.Text("SCONTO")));
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::get<1>(lines[0]), "A1");
  EXPECT_EQ(std::get<0>(lines[0]), "41");
  EXPECT_EQ(std::get<2>(lines[0]), "O");
  EXPECT_EQ(rt::AllTrim(std::get<3>(lines[0])), "");
  EXPECT_EQ(std::get<5>(lines[0]), "10");
  EXPECT_EQ(std::get<3>(lines[1]), "          41    2");
  const auto ext = Records("EXTRIG", [](data::DataTable& t) {
    return std::make_tuple(t.Text("NRIGA"), rt::RTrim(t.Text("DATI1")), rt::RTrim(t.Text("DEXT")));
  });
  ASSERT_EQ(ext.size(), 2u);
  EXPECT_EQ(ext[1], std::make_tuple(std::string("          41    2"), std::string("lotto 7"), std::string("lunga")));
  EXPECT_EQ(Records("TOACT", [](data::DataTable& t) { return t.Text("RIFACT"); }).size(), 2u);
  // No payment for a due date with items, and the next occurrence costs the items' total.
  EXPECT_TRUE(payments_.empty());
  const auto amounts = All([](TODO& t) { return std::make_pair(t.OK(), t.IMPORTO()); });
  ASSERT_EQ(amounts.size(), 2u);
  EXPECT_EQ(amounts[1], std::make_pair(std::string("A"), 230.0));
}

TEST_F(SettlementTest, AFailedOrderNumberWritesNoOrderAndGivesTheProtocolBack) {
  const std::string ref = "24         1";
  AddItemRow(ref + "    1", 10, 1, "", 22);
  const uint32_t due = AddDue([&](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 6, 30)) && t.SOGGETTO("ROSSI SPA") && t.RIFACT(ref);
  });
  documents::NPRO held;
  held.GoTo(3);
  ASSERT_TRUE(held.RLock());
  Settle(due);
  EXPECT_TRUE(Records("MOVIDOC", [](data::DataTable& t) { return t.RecNo(); }).empty());
  EXPECT_TRUE(Records("GIORMAG", [](data::DataTable& t) { return t.RecNo(); }).empty());
  EXPECT_EQ(Counter(1), "40");
  const auto warnings = sink_.Texts(Event::Warning);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("creato manualmente"), std::string::npos);
  // The due date is settled all the same.
  EXPECT_EQ(All([](TODO& t) { return t.OK(); }), std::vector<std::string>{"X"});
}

TEST_F(SettlementTest, PayingTheWholeInvoiceClosesItAndPaysThroughTheService) {
  const uint32_t doc = AddInvoice("BVF", 1000, 220);
  const uint32_t due = AddInstalment(1220, "PVF", "Ri.Ba.");
  Settle(due);
  // The document's own rule settles it once the payment is written.
  EXPECT_EQ(State(doc), "R");
  EXPECT_EQ(settled_, (std::vector<std::pair<std::string, rt::Date>>{{"         500", kSettleDay}}));
  ASSERT_EQ(payments_.size(), 1u);
  const PaymentRequest& p = payments_[0];
  EXPECT_EQ(p.side, "V");
  EXPECT_EQ(p.kind, "F");
  EXPECT_EQ(p.subject, "ROSSI SPA");
  EXPECT_DOUBLE_EQ(p.amount, 1220);
  EXPECT_EQ(p.date, kSettleDay);
  EXPECT_EQ(p.protocol, "         500");
  EXPECT_EQ(p.identity, "         500");
  EXPECT_EQ(rt::AllTrim(p.number), "12");
  EXPECT_EQ(p.documentDate, D(2024, 5, 31));
  EXPECT_TRUE(p.accounting);
  EXPECT_EQ(All([](TODO& t) { return t.RBOK(); }), std::vector<std::string>{"V"});
}

// A receipt at the bank settled in the agenda: the clerk is told which flow
// and receipt hold it; by default nothing is settled nor paid, with a yes
// it is settled and its payment registered.
TEST_F(SettlementTest, AReceiptAtTheBankIsSettledOnlyWithTheClerksYes) {
  AddInvoice("BVF", 1000, 220);
  const uint32_t due = AddInstalment(1220, "PVF", "Ri.Ba.");
  {
    TODO t;
    ASSERT_TRUE(t.GoTo(due));
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.NFLUP("2400003") && t.PROTRI("2400000007"); }),
              data::WriteResult::kWritten);
  }
  sink_.AnswerNext(false);
  Settle(due, -1, false);
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("flusso 2400003, ricevuta n. 2400000007"), std::string::npos) << asked[0];
  EXPECT_EQ(All([](TODO& t) { return rt::AllTrim(t.OK()); }), std::vector<std::string>{"A"});
  EXPECT_TRUE(payments_.empty());
  sink_.AnswerNext(true);
  Settle(due);
  EXPECT_EQ(All([](TODO& t) { return rt::AllTrim(t.OK()); }), std::vector<std::string>{"X"});
  EXPECT_EQ(payments_.size(), 1u);
}

// The amount of one instalment never closes the document by itself, part
// or whole: what covers it is the document's to weigh.
TEST_F(SettlementTest, AnInstalmentLeavesTheDocumentsStateToItsOwnRule) {
  for (const char* protocol : {"         501", "         502"}) {
    const uint32_t doc = AddInvoice("BVF", 1000, 220, 10, protocol);
    Settle(AddInstalment(protocol[11] == '1' ? 600 : 1098, "PVF", "", protocol));
    EXPECT_EQ(State(doc), "R");
  }
  EXPECT_EQ(payments_.size(), 2u);
  ASSERT_EQ(settled_.size(), 2u);
  EXPECT_EQ(settled_[1].first, "         502");
}

TEST_F(SettlementTest, ACreditNoteIsPaidWithItsAmountAsSettled) {
  AddInvoice("BVN", 100, 22);
  Settle(AddInstalment(122, "PVN"));
  ASSERT_EQ(payments_.size(), 1u);
  // Negated once, by the payment itself (kind "N"), never here.
  EXPECT_DOUBLE_EQ(payments_[0].amount, 122);
  EXPECT_EQ(payments_[0].kind, "N");
}

TEST_F(SettlementTest, NothingToPayWithoutAmountOrDocument) {
  Settle(AddInstalment(0, "PVF", "Ri.Ba."));
  const uint32_t memo = AddDue([](TODO& t) { return t.OK(kOpen) && t.IMPORTO(50) && t.CAT("Ri.Ba."); });
  Settle(memo);
  EXPECT_TRUE(payments_.empty());
  EXPECT_EQ(All([](TODO& t) { return rt::AllTrim(t.RBOK()); }), (std::vector<std::string>{"", ""}));
}

// A payment names its document's number and date as they stand, read under
// the document's hold: an invoice another workstation holds (its form open,
// renumbering it maybe) is told, and no payment is written; the due date
// stays open, to be settled again.
TEST_F(SettlementTest, AHeldInvoiceIsToldAndNothingIsPaid) {
  const uint32_t doc = AddInvoice("BVF", 100, 22);
  std::unique_ptr<data::DataTable> held = data::OpenTable("MOVIDOC");
  held->GoTo(doc);
  ASSERT_TRUE(held->RLock());
  const uint32_t due = AddInstalment(122);
  Settle(due, -1, false);
  EXPECT_EQ(State(doc), "R");
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il documento della scadenza è utilizzato da un altro operatore:\ril pagamento "
                                     "non è stato registrato."});
  EXPECT_TRUE(payments_.empty());
  EXPECT_TRUE(settled_.empty());
  TODO t({}, true, true);
  ASSERT_TRUE(t.GoTo(due));
  EXPECT_EQ(t.OK(), kOpen);
}

// A due date naming its document by number and date pays that document; one
// whose document has another number now (its due dates not yet renumbered)
// would pay none: it is told, and nothing is paid.
TEST_F(SettlementTest, ADueDateNamingANumberItsDocumentNoLongerHasPaysNothing) {
  AddInvoice("BVF", 100, 22);
  const uint32_t due = AddDue([](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 6, 30)) && t.SOGGETTO("ROSSI SPA") && t.N_PROT("         500") &&
           t.NDOC("12") && t.DATADOC(D(2024, 5, 31)) && t.CAUSALE("PVF") && t.IMPORTO(122) && t.PNOTAOK(true);
  });
  const uint32_t stale = AddDue([](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 7, 31)) && t.SOGGETTO("ROSSI SPA") && t.N_PROT("         500") &&
           t.NDOC("11") && t.DATADOC(D(2024, 5, 31)) && t.CAUSALE("PVF") && t.IMPORTO(122) && t.PNOTAOK(true);
  });
  Settle(due);
  ASSERT_EQ(payments_.size(), 1u);
  EXPECT_EQ(rt::AllTrim(payments_[0].number), "12");
  EXPECT_EQ(payments_[0].documentDate, D(2024, 5, 31));
  sink_.Clear();
  Settle(stale, -1, false);
  EXPECT_EQ(payments_.size(), 1u);
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("sono stati cambiati"), std::string::npos);
}

TEST_F(SettlementTest, WithoutAPaymentServiceTheUserIsToldNothingWasRegistered) {
  SetPaymentService({});
  AddInvoice("BVF", 100, 22);
  Settle(AddInstalment(122), -1, false);
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("non è ancora disponibile"), std::string::npos);
}

// A payment that does not reach the disk (the payment service told why and
// registered nothing) leaves the due date open, a bank receipt unmarked,
// with no box of the settlement's own; settled again once the disk is
// back, it is paid once.
TEST_F(SettlementTest, ADueDateWhosePaymentFailedStaysOpenAndSettlesLater) {
  AddInvoice("BVF", 100, 22);
  const uint32_t due = AddInstalment(122, "PVF", "Ri.Ba.");
  SetPaymentService([](const PaymentRequest&) { return 0.0; });
  Settle(due, -1, false);
  const auto state = [this] {
    return All([](TODO& t) {
      return rt::AllTrim(t.OK()) + "/" + rt::AllTrim(rt::DTOS(t.DATA_OK())) + "/" + rt::AllTrim(t.RBOK());
    });
  };
  EXPECT_EQ(state(), std::vector<std::string>{"A//"});
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_TRUE(settled_.empty());

  SetPaymentService([this](const PaymentRequest& r) {
    payments_.push_back(r);
    return r.amount;
  });
  Settle(due);
  EXPECT_EQ(state(), std::vector<std::string>{"X/" + rt::DTOS(kSettleDay) + "/V"});
  EXPECT_EQ(payments_.size(), 1u);
}

TEST(ItemNetTest, RoundsTheRowToTheCent) {
  shell::GlobalsGuard guard;
  shell::Glob().settings.twoDeci = true;
  shell::Glob().settings.quantityDecimals = 0;
  EXPECT_DOUBLE_EQ(ItemNet(10, 3, "10"), 27.0);
  EXPECT_DOUBLE_EQ(ItemNet(0.333, 3, ""), 0.99);
  EXPECT_DOUBLE_EQ(ItemNet(10, 2.5, ""), 30.0);
  EXPECT_DOUBLE_EQ(ItemNet(100, 2, "10"), 180.0);
}

}  // namespace
}  // namespace duedates
