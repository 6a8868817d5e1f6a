/*
 * Exercises the automatic creation run from end to end on tables built for each test, from the
 * plain selection of source documents to the dialog, printing and journal proposals around it. A
 * test stores headers and lines through the fixture's helpers, starts the run on the one header
 * table the fixture keeps open, then reads the stored records through tables opened anew, so what
 * it compares is what was written and not a buffer. Questions to the user are answered from a
 * queue in the recording sink, which must be filled before the run starts; the same sink yields
 * the warnings to compare. Refusal tests check numbers, states and record counts together, because
 * a refused run must leave all of them as they were.
 */
#include "documents/autodoc/autodoc_run.h"

#include <map>

#include "data/record_write.h"
#include "documents/autodoc/autodoc.h"
#include "documents/lines/elimov.h"
#include "documents/lines/giormag.h"
#include "items/core/items.h"
#include "items/core/qta4sede.h"
#include "plant/commpa.h"
#include "plant/job_test_support.h"
#include "platform/rt/number.h"
#include "records/documents_test_support.h"
#include "records/extrig.h"
#include "records/nprot.h"
#include "registry/anagrafi.h"
#include "settings/parac.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"

namespace documents {
namespace {

using Event = rt::RecordingSink::Event;
using Status = AutoDocOutcome::Status;

// One source header, with defaults that raise no side effects: a payment term without a collection
// expense, no discount, no destination, and the same VAT code as the fixture's customers. A test
// therefore names just the fields that make its case. An `identiprot` of 0 is stored as blank,
// which means the document belongs to no chain yet.
struct Doc {
  const char* causale;
  int prot;
  const char* numdoc;
  rt::Date date;
  const char* nome;
  // Payment codes are right-aligned in four characters, and must be written here exactly as
  // AddTerm stores them.
  const char* codpag = "   1";
  double sconto = 0;
  const char* tonome = "";
  int identiprot = 0;
  // This is the regime stored on the header. When it differs from the customer's own code the run
  // asks a question, so a test whose customer is at 4 % has to pass "04" here as well.
  const char* codiva = "22";
};

// Protocols are stored right-aligned in 12 characters, and index seeks and scopes compare them in
// that form: protocol 3 is eleven blanks and a "3". Use this form for keys and for `numprot`, and
// P() for fields that the helpers have trimmed.
std::string Prot(int n) { return rt::PadL(std::to_string(n), 12); }
// A protocol as the helpers below read it back, blanks removed.
std::string P(int n) { return std::to_string(n); }

// Holds the year's tables, the helpers that fill them and the helpers that read them back. The
// order in a test is documents first, then their lines, then Run(), since Run() levels the
// protocol counter with the documents added up to that moment.
class AutoDocRunTest : public testsupport::YearTest {
 protected:
  // The tables and the counters have to exist before the first Add call, and the VAT codes, terms,
  // customers and items before the documents that refer to them.
  void SetUp() override {
    MakeYear(
        {"MOVIDOC", "GIORMAG", "EXTRIG", "ITEMS", "NPRO", "ANAGRAFI", "PAGAMEN", "IVA", "LOCK", "TODO", "QTASEDE",
         "PARAC"});
    MakeCounters();
    // The settings object outlives a test, and some tests switch this on; putting it back here
    // keeps the stock refusals independent of the order in which tests run.
    shell::Glob().settings.giacenzaMeno = false;
    AddVat("22", 22);
    AddVat("04", 4);
    AddVat("10", 10);
    AddTerm("   1", "", false, {});
    // Three offsets make three instalments, and SPESEINC is charged once for each: an invoice
    // under this term gets an expense line with quantity 3 and, with due dates switched on, three
    // due dates.
    AddTerm("  12", "SPESEINC", true, {"30", "60", "90"});
    AddCustomer("ROSSI SPA", "22", 1);
    AddCustomer("BIANCHI SRL", "22", 1);
    // The figures many expectations rest on: 10 pieces in stock at a mean cost of 0.5. Unloading 7
    // leaves 3, and unloading 12 falls below zero.
    AddItem("VITE", 10, "22", 22, 0.5, 1.0);
    AddItem("SPESEINC", 0, "22", 22, 0, 2.0);
    // This item is at 10 %, between the 4 % and 22 % customers, so the rule of the lower rate can
    // be tested in both directions with one item.
    AddItem("TRASPORTO", 0, "10", 10, 0, 15.0);
  }

  // In these void helpers a failed ASSERT returns from the helper alone and the calling test goes
  // on, so a first failure reported here can explain later ones in the same test.
  void AddVat(const char* code, double rate) {
    tables::IVA t;
    ASSERT_EQ(data::AppendRecord(t, [&](db::DbServer&) { return t.COD_IVA(code) && t.ALIQUOTA(rate); }),
              data::WriteResult::kWritten);
  }
  // The offsets fill the instalment fields S(1), S(2) and so on in the order given; the `&&` chain
  // stops at the first field that refuses its value, and the append then reports failure.
  void AddTerm(const char* code, const char* spe, bool spensca, std::initializer_list<const char*> offsets) {
    tables::PAGAMEN t;
    ASSERT_EQ(data::AppendRecord(t,
                                 [&](db::DbServer&) {
                                   bool ok = t.CORR(" ") && t.COD_PAG(code) && t.CODSPE(spe) && t.SPENSCA(spensca);
                                   int i = 1;
                                   for (const char* o : offsets) ok = ok && t.S(i++, o);
                                   return ok;
                                 }),
              data::WriteResult::kWritten);
  }
  // `fatel` picks the e-invoice channel of the customer's invoices: 1 gives no transmission
  // number, 2 gives one plus section "P", 3 gives one without a section. `codspe` names an item
  // that is added as an expense line to the customer's invoices made from orders.
  void AddCustomer(const char* name, const char* codIva, int fatel, const char* codspe = "", const char* note = "") {
    registry::ANAGRAFI t;
    ASSERT_EQ(data::AppendRecord(t,
                                 [&](db::DbServer&) {
                                   return t.NOME(name) && t.COD_IVA(codIva) && t.FATEL(fatel) && t.CODSPE(codspe) &&
                                          t.NOTE(note) && t.T1("X") && t.PIVA_N("IT");
                                 }),
              data::WriteResult::kWritten);
  }
  // The stock value is derived as quantity times mean cost, so the record is consistent from the
  // start: 10 pieces at 0.5 are stored with a value of 5.
  void AddItem(const char* code, double stock, const char* codIva, double rate, double valorM, double list1) {
    items::ITEMS t;
    ASSERT_EQ(data::AppendRecord(t,
                                 [&](db::DbServer&) {
                                   return t.CODICE(code) && t.DESCRIZ(std::string("Articolo ") + code) &&
                                          t.PutNum("GIACENZA", stock) && t.COD_IVA(codIva) &&
                                          t.PutNum("ALI_IVA", rate) && t.VALOR_M(valorM) && t.LISTINO1(list1) &&
                                          t.PutNum("VALORE", stock * valorM) && t.PutText("TIPO", "I");
                                 }),
              data::WriteResult::kWritten);
  }
  // Stores an open header (state "R") and returns its record number. It checks with EXPECT because
  // ASSERT needs a function returning void. The "A" mark depends on the first letter of the
  // reason: blank for those starting with "B", "X" for the others, such as "_AS" or "SVS". No
  // total is stored, so a tax read back later as 0.00 was not recalculated.
  uint32_t AddDoc(const Doc& d) {
    MOVIDOC& t = Headers();
    uint32_t recno = 0;
    EXPECT_EQ(data::AppendRecord(t,
                                 [&](db::DbServer&) {
                                   // The record number is taken inside the callback, while the
                                   // table stands on the record being appended.
                                   recno = t.RecNo();
                                   return t.PutText("CAUSALE", d.causale) && t.PutText("NUMPROT", Prot(d.prot)) &&
                                          t.PutText("NUMDOC", rt::PadL(d.numdoc, 15)) &&
                                          t.FieldPut("DATADOC", db::Value(d.date)) &&
                                          t.FieldPut("DATAPROT", db::Value(d.date)) && t.PutText("NOME", d.nome) &&
                                          t.PutText("COD_PAG", d.codpag) && t.PutNum("SCONTO", d.sconto) &&
                                          t.PutText("TONOME", d.tonome) && t.PutText("STATO", "R") &&
                                          t.PutText("CODIVA", d.codiva) &&
                                          t.PutText("IDENTIPROT", d.identiprot != 0 ? Prot(d.identiprot) : "") &&
                                          t.PutText("A", d.causale[0] == 'B' ? "" : "X");
                                 }),
              data::WriteResult::kWritten);
    // Keep the protocol counter level with the documents made here.
    if (d.prot > maxProt_) maxProt_ = d.prot;
    return recno;
  }
  // `link` is the name of the field that ties the line to its document, such as OPROT for an order
  // or DPROT for a DDT, and the protocol is written into that field. The line key NEXTRIG is the
  // 12-character protocol followed by the row in 5, so row 2 of document 1 ends in "1    2". The
  // line's current cost is fixed at 0.3, which the credit note test looks for later. Item stock
  // and committed quantities are not touched here.
  void AddLine(const char* link, int prot, int row, const char* code, double qty, double price,
               const char* tipo = "I") {
    auto t = data::OpenTable("GIORMAG");
    ASSERT_EQ(data::AppendRecord(*t,
                                 [&](db::DbServer&) {
                                   return t->PutText(link, Prot(prot)) && t->PutText("CODICE", code) &&
                                          t->PutNum("QTA", qty) && t->PutNum("LISTUFF", price) &&
                                          t->PutText("TIPO", tipo) && t->PutNum("COSTO_C", 0.3) &&
                                          t->PutText("COD_IVA", "22") && t->PutNum("ALI_IVA", 22) &&
                                          // A stored line carries the mark its document gave it.
                                          t->PutText("M", std::string(link) == "OPROT" ? "O" : "X") &&
                                          t->PutText("NEXTRIG", Prot(prot) + rt::PadL(std::to_string(row), 5));
                                 }),
              data::WriteResult::kWritten);
  }
  // GIACENZA and QTA_PRE of an item.
  std::pair<double, double> Stock(const char* code) {
    items::ITEMS t({}, true, true);
    t.SetOrder("CODICE");
    // Item codes are keyed left-aligned in 20 characters. An item not found gives -1 for both
    // figures, a value no expectation here uses, so it cannot pass for an empty stock.
    if (!t.Seek(rt::PadR(code, 20)) || !t.Found()) return {-1, -1};
    return {t.GIACENZA(), t.Num("QTA_PRE")};
  }
  // Writes the committed quantity straight into the item, because AddLine stores order lines
  // without committing anything. A test that wants to see the quantity released has to set it to
  // the sum of its order lines.
  void SetCommitted(const char* code, double q) {
    items::ITEMS t;
    t.SetOrder("CODICE");
    ASSERT_TRUE(t.Seek(rt::PadR(code, 20)) && t.Found());
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.PutNum("QTA_PRE", q); }),
              data::WriteResult::kWritten);
  }
  // The table is opened on first use, not as a plain member, because the fixture is constructed
  // before SetUp has made the files. The runs of a test share this one object, which lets the
  // tests inspect afterwards its locks, order, scope and filter.
  MOVIDOC& Headers() {
    if (!headers_) headers_ = std::make_unique<MOVIDOC>();
    return *headers_;
  }
  // Options for sales invoices over the whole of 2024, dated 5 March. Documents dated 2023 fall
  // outside the selection, and the February ones lie in an earlier month than the invoice. Tests
  // change single fields of the result, such as the side or the new reason.
  AutoDocOptions Invoicing(char sourceKind, char grouping = 'T') {
    AutoDocOptions o;
    o.sourceKind = sourceKind;
    o.side = 'V';
    o.from = rt::Date::FromYmd(2024, 1, 1);
    o.to = rt::Date::FromYmd(2024, 12, 31);
    o.newCausale = "BVF";
    o.documentDate = rt::Date::FromYmd(2024, 3, 5);
    o.grouping = grouping;
    return o;
  }
  // Sets counter record 1 to the highest protocol added so far, as though it had numbered those
  // documents. That makes Count(1) a test for numbers taken: after a refused run over documents 1
  // to 3 it must read 3 again. The counter is rewritten at each call, so whatever an earlier run
  // left in it is replaced.
  AutoDocOutcome Run(const AutoDocOptions& o) {
    auto protocol = maxProt_ > 0 ? std::to_string(maxProt_) : std::string();
    if (!protocol.empty()) {
      NPRO n;
      n.GoTo(1);
      n.RLock();
      n.N(rt::PadL(protocol, 15));
      n.Commit();
      n.Unlock();
    }
    return RunAutoDoc(Headers(), o);
  }
  // The header of a protocol, read afresh.
  std::map<std::string, std::string> Header(const std::string& prot) {
    auto t = data::OpenTable("MOVIDOC", {}, true, true);
    t->SetOrder("PROTOCOLLO");
    std::map<std::string, std::string> m;
    // An unknown protocol gives an empty map, and indexing that with [] yields "" for whichever
    // field is asked. An expectation of "" is therefore meaningful only once the document is known
    // to exist, for instance from `created`.
    if (!t->Seek(prot) || !t->Found()) return m;
    for (const char* f : {"STATO", "IDENTIPROT", "ORDPROT", "NUMDOC", "CAUSALE", "NOME", "SEZ", "NPROGPA", "CODIVA",
                          "TONOME", "A", "CODFAT"}) {
      m[f] = rt::AllTrim(t->Text(f));
    }
    // Amounts are compared as text with fixed decimals, so 7.5 has to be expected as "7.50".
    m["IMPORTO"] = rt::AllTrim(rt::Str(t->Num("IMPORTO"), 12, 2));
    m["IVA"] = rt::AllTrim(rt::Str(t->Num("IVA"), 11, 2));
    return m;
  }
  std::string Count(int record) { return rt::AllTrim(Counter(record)); }
  uint32_t HeaderCount() {
    auto t = data::OpenTable("MOVIDOC", {}, true, true);
    return t->CountLive();
  }
  // The lines linked to `prot` through `link`, in key order: field -> value.
  std::vector<std::map<std::string, std::string>> Lines(const char* link, const std::string& prot) {
    auto t = data::OpenTable("GIORMAG", {}, true, true);
    t->SetOrder(link);
    t->OrderScope(db::DbServer::kTop, prot);
    t->OrderScope(db::DbServer::kBottom, prot);
    std::vector<std::map<std::string, std::string>> out;
    for (t->GoTop(); !t->Eof(); t->Skip(1)) {
      std::map<std::string, std::string> m;
      for (const char* f :
           {"RIFORD", "OPROT", "DPROT", "FPROT", "APROT", "NPROT", "CODICE", "TIPO", "M", "NEXTRIG", "COD_IVA", "O"}) {
        m[f] = rt::AllTrim(t->Text(f));
      }
      // Quantities are rendered with 3 decimals and costs with 5, hence expected texts like
      // "3.000" and "0.50000".
      m["QTA"] = rt::AllTrim(rt::Str(t->Num("QTA"), 12, 3));
      m["COSTO_S"] = rt::AllTrim(rt::Str(t->Num("COSTO_S"), 13, 5));
      m["COSTO_C"] = rt::AllTrim(rt::Str(t->Num("COSTO_C"), 13, 5));
      out.push_back(m);
    }
    return out;
  }

  std::unique_ptr<MOVIDOC> headers_;
  // Counts documents made by AddDoc, not those a run creates. While it is 0, Run() leaves the
  // counter alone.
  int maxProt_ = 0;
};

// Two dates in the same month, before the month of Invoicing()'s document date; that distance is
// what makes an invoice from DDT a deferred one.
const rt::Date kFeb28 = rt::Date::FromYmd(2024, 2, 28);
const rt::Date kFeb10 = rt::Date::FromYmd(2024, 2, 10);

struct GroupingCase {
  char grouping;
  const char* secondPayment;
  double secondDiscount;
  size_t invoices;
};

class AutoDocGroupingTest : public AutoDocRunTest, public ::testing::WithParamInterface<GroupingCase> {};

// The first case joins both DDT in one invoice. Each of the others changes one thing that must
// split them: grouping by document, a different payment term, a different discount.
INSTANTIATE_TEST_SUITE_P(Cases, AutoDocGroupingTest,
                         ::testing::Values(GroupingCase{'T', "   1", 0, 1}, GroupingCase{'D', "   1", 0, 2},
                                           GroupingCase{'T', "  12", 0, 2}, GroupingCase{'T', "   1", 5, 2}));

TEST_P(AutoDocGroupingTest, DdtOfOneCustomerGroupByPaymentAndDiscount) {
  const GroupingCase& c = GetParam();
  AddDoc({"BVD", 1, "1", kFeb10, "ROSSI SPA"});
  AddDoc({"BVD", 2, "2", kFeb28, "ROSSI SPA", c.secondPayment, c.secondDiscount});
  AddLine("DPROT", 1, 1, "VITE", 2, 1.5);
  AddLine("DPROT", 2, 1, "VITE", 3, 1.5);
  data::PROGWIN progress;
  // Calls the run directly instead of through Run(), since that helper passes no progress window.
  const AutoDocOutcome out = RunAutoDoc(Headers(), Invoicing('D', c.grouping), &progress);
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  ASSERT_EQ(out.created.size(), c.invoices);
  EXPECT_EQ(progress.Caption(), "Creazione dei nuovi documenti");
  EXPECT_EQ(progress.Position(), progress.Maximum());
  // The progress counts source documents and not invoices, so it ends at 2 even when both DDT go
  // into one invoice.
  EXPECT_EQ(progress.Maximum(), 2);
  EXPECT_EQ(HeaderCount(), 2 + c.invoices);
  const std::string first = out.created[0].numprot;
  EXPECT_EQ(first, Prot(3));
  EXPECT_EQ(Header(first)["CAUSALE"], "BVF");
  EXPECT_EQ(Header(first)["STATO"], "R");
  EXPECT_EQ(Header(first)["IDENTIPROT"], "1");
  EXPECT_EQ(Header(first)["NUMDOC"], "1");
  // Joined, the lines give 2 x 1.5 + 3 x 1.5 = 7.50; apart, the first invoice has just 2 x 1.5 =
  // 3.00. The discount case sets it on the second DDT alone, so the first total stays the same.
  EXPECT_EQ(Header(first)["IMPORTO"], c.invoices == 1 ? "7.50" : "3.00");
  EXPECT_EQ(Header(Prot(1))["STATO"], "V");
  EXPECT_EQ(Header(Prot(2))["STATO"], "V");
  // A group's chain carries the protocol of its first source document: joined, DDT 2 takes 1;
  // invoiced apart, it starts a chain of its own with 2.
  EXPECT_EQ(Header(Prot(2))["IDENTIPROT"], c.invoices == 1 ? "1" : "2");
  // DDT lines are shared: the same records carry the invoice's protocol.
  auto lines = Lines("FPROT", first);
  ASSERT_EQ(lines.size(), c.invoices == 1 ? 2u : 1u);
  EXPECT_EQ(lines[0]["DPROT"], "1");
  EXPECT_EQ(lines[0]["M"], "X");
  EXPECT_EQ(Count(5), std::to_string(c.invoices));
  EXPECT_EQ(Header(first)["CODFAT"], "TD25");  // February DDT, March invoice
  EXPECT_TRUE(Headers().Locks().empty());
}

// Order 1 and DDT 2 already share chain 1, while DDT 3 has none. The run selects just the two DDT
// and creates invoice 4, yet order 1 must be rewritten too: it is reached through the old chain of
// DDT 2, and would otherwise point to a chain its own DDT has left.
TEST_F(AutoDocRunTest, OldChainsJoinTheGroupsChain) {
  AddDoc({"BVO", 1, "1", kFeb10, "ROSSI SPA", "   1", 0, "", 1});
  AddDoc({"BVD", 2, "1", kFeb10, "ROSSI SPA", "   1", 0, "", 1});
  AddDoc({"BVD", 3, "2", kFeb28, "ROSSI SPA"});
  {
    auto h = data::OpenTable("MOVIDOC");
    h->GoTo(1);
    h->RLock();
    h->PutText("STATO", "V");  // the order was fulfilled by DDT 2
    h->Commit();
    h->Unlock();
  }
  AddLine("DPROT", 2, 1, "VITE", 1, 1);
  AddLine("DPROT", 3, 1, "VITE", 1, 1);
  const AutoDocOutcome out = Run(Invoicing('D'));
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  ASSERT_EQ(out.created.size(), 1u);
  // The group's first DDT gives the chain value to every member.
  for (int prot : {1, 2, 3, 4}) EXPECT_EQ(Header(Prot(prot))["IDENTIPROT"], P(2)) << prot;
}

// Orders 1 and 2 hold lines of 2, 1 and 4 pieces, 7 in all. Order lines are copied into the
// invoice, unlike DDT lines, which are shared, so the test follows both sides: the new lines with
// their keys, costs and extension, and the old ones that stay with the order.
TEST_F(AutoDocRunTest, OrdersAreCopiedWithExpensesExtensionsAndKeys) {
  AddCustomer("VERDI SNC", "04", 1, "TRASPORTO", "Consegna al piano");
  AddDoc({"BVO", 1, "1", kFeb10, "VERDI SNC", "  12", 0, "", 0, "04"});
  AddDoc({"BVO", 2, "2", kFeb10, "VERDI SNC", "  12", 0, "", 0, "04"});
  AddLine("OPROT", 1, 1, "VITE", 2, 1.5);
  AddLine("OPROT", 1, 2, "VITE", 1, 1.5);
  AddLine("OPROT", 2, 1, "VITE", 4, 1.5);
  {
    EXTRIG e;
    ASSERT_TRUE(e.Append());
    // The extension is tied to a line by the line's key, here row 2 of order 1. The copy gets a
    // new key, so the run has to store a second extension under it for the text to follow.
    ASSERT_TRUE(e.NRIGA(Prot(1) + "    2") && e.DEXT("filettatura fine") && e.DATI1("lotto 9") && e.VALO4(7));
    ASSERT_TRUE(e.Commit());
    e.Unlock();
  }
  // Matches the 2 + 1 + 4 pieces of the two orders, so that fulfilling both brings the committed
  // quantity exactly to 0.
  SetCommitted("VITE", 7);
  const AutoDocOutcome out = Run(Invoicing('O'));
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  ASSERT_EQ(out.created.size(), 1u);
  const std::string p = out.created[0].numprot;
  // The orders are fulfilled: stock leaves, the committed quantity goes,
  // and the invoice's sale counts in the statistics.
  EXPECT_EQ(Stock("VITE"), std::make_pair(3.0, 0.0));
  {
    items::ITEMS t({}, true, true);
    t.SetOrder("CODICE");
    ASSERT_TRUE(t.Seek(rt::PadR("VITE", 20)) && t.Found());
    EXPECT_EQ(t.QTA_VEND(), 7);
    // 7 pieces sold at 1.5 make 10.5. The expense lines are not part of this item's figures.
    EXPECT_DOUBLE_EQ(t.TOT_VEND(), 10.5);
  }
  auto lines = Lines("FPROT", p);
  ASSERT_EQ(lines.size(), 5u);
  // Expense lines first: the payment's collection expense once per
  // instalment, then the customer's own expense item; each at the lower of
  // the customer's and the item's rate.
  EXPECT_EQ(lines[0]["CODICE"], "SPESEINC");
  EXPECT_EQ(lines[0]["QTA"], "3.000");
  EXPECT_EQ(lines[0]["TIPO"], "S");
  // The customer's 4 % is lower than the item's 22 %, and below, for the transport item, lower
  // than its 10 %.
  EXPECT_EQ(lines[0]["COD_IVA"], "04");
  EXPECT_EQ(lines[1]["CODICE"], "TRASPORTO");
  EXPECT_EQ(lines[1]["COD_IVA"], "04");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i]["NEXTRIG"], rt::AllTrim(p + rt::PadL(std::to_string(i + 1), 5))) << i;
  }
  // The copy refers to its order through RIFORD and has a blank OPROT; with OPROT filled it would
  // also turn up among the order's own lines, which are counted below.
  EXPECT_EQ(lines[2]["RIFORD"], P(1));
  EXPECT_EQ(lines[2]["OPROT"], "");
  EXPECT_EQ(lines[4]["RIFORD"], P(2));
  EXPECT_EQ(lines[2]["M"], "X");              // unloading sales invoice from orders
  EXPECT_EQ(lines[2]["COSTO_S"], "0.50000");  // the item's mean cost
  // The order keeps its own lines, no longer open (as the form leaves them):
  // a reset of the order commits them again.
  const auto orderLines = Lines("OPROT", Prot(1));
  ASSERT_EQ(orderLines.size(), 2u);
  for (const auto& l : orderLines) EXPECT_EQ(l.at("M"), "");
  EXTRIG e({}, true, true);
  // Two expense lines come first, so row 2 of order 1 becomes row 4 of the invoice. Row 3 is the
  // copy of row 1, which had no extension and must not gain one.
  ASSERT_TRUE(SeekExtension(e, p + "    4"));
  EXPECT_EQ(e.DEXT(), "filettatura fine");
  EXPECT_EQ(rt::RTrim(e.DATI1()), "lotto 9");
  EXPECT_DOUBLE_EQ(e.VALO4(), 7);
  EXPECT_FALSE(SeekExtension(e, p + "    3"));
  EXPECT_EQ(Header(Prot(1))["ORDPROT"], P(1));
  EXPECT_EQ(Header(p)["ORDPROT"], P(1));
  EXPECT_EQ(Header(p)["CODFAT"], "TD01");  // made from orders alone: not deferred
}

// The customer has an expense item and a transmitting channel, and the term a collection expense,
// so each of them would leave a trace on an invoice. On a DDT none may appear: no expense line, no
// transmission number, no document type, and the number comes from counter 4.
TEST_F(AutoDocRunTest, OrdersIntoDdtTakeTheDdtNumberAndNoExpenses) {
  AddCustomer("VERDI SNC", "22", 3, "TRASPORTO");
  AddDoc({"BVO", 1, "1", kFeb10, "VERDI SNC", "  12"});
  AddLine("OPROT", 1, 1, "VITE", 2, 1.5);
  AutoDocOptions o = Invoicing('O');
  o.newCausale = "BVD";
  const AutoDocOutcome out = Run(o);
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  ASSERT_EQ(out.created.size(), 1u);
  auto h = Header(out.created[0].numprot);
  EXPECT_EQ(h["NUMDOC"], "1");
  EXPECT_EQ(Count(4), "1");  // the DDT counter
  EXPECT_EQ(h["NPROGPA"], "");
  EXPECT_EQ(h["CODFAT"], "");
  const auto lines = Lines("DPROT", out.created[0].numprot);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("CODICE"), "VITE");
  EXPECT_EQ(lines[0].at("RIFORD"), "1");
}

// The reverse of the 4 % customer: here the item's 10 % is below the customer's 22 %, so the
// item's code wins. The term has no collection expense, which leaves one expense line ahead of the
// copied one.
TEST_F(AutoDocRunTest, AnExpenseLineTakesTheLowerOfTheSubjectsAndTheItemsRate) {
  AddCustomer("NERI SAS", "22", 1, "TRASPORTO");  // the item is at 10 %
  AddDoc({"BVO", 1, "1", kFeb10, "NERI SAS"});
  AddLine("OPROT", 1, 1, "VITE", 1, 1);
  const AutoDocOutcome out = Run(Invoicing('O'));
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  const auto lines = Lines("FPROT", out.created[0].numprot);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("CODICE"), "TRASPORTO");
  EXPECT_EQ(lines[0].at("COD_IVA"), "10");
}

// The 0.3 that AddLine stores as current cost must end up in COSTO_S, with COSTO_C emptied. The
// source is a movement, linked through APROT, so its copy has that field blank and hangs on the
// credit note through NPROT.
TEST_F(AutoDocRunTest, APurchaseCreditNoteFromMovementsMovesTheCostIntoTheStandardCost) {
  AddDoc({"_AS", 1, "1", kFeb10, "ROSSI SPA"});
  AddLine("APROT", 1, 1, "VITE", 2, 1);
  AutoDocOptions o;
  o.sourceKind = 'A';
  o.side = ' ';
  o.fromOtherMovements = true;
  o.subject = "ROSSI SPA";
  o.from = rt::Date::FromYmd(2024, 1, 1);
  o.to = rt::Date::FromYmd(2024, 12, 31);
  o.newCausale = "BAN";
  const AutoDocOutcome out = Run(o);
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  const auto lines = Lines("NPROT", out.created[0].numprot);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("COSTO_S"), "0.30000");
  EXPECT_EQ(lines[0].at("COSTO_C"), "0.00000");
  EXPECT_EQ(lines[0].at("APROT"), "");
  EXPECT_EQ(Header(Prot(1))["STATO"], "V");
}

// Each order alone would fit in the stock, so a check made order by order against 10 would let all
// of them pass. Added up, the first two take 8 and the third would lead to -2; the third is the
// one the warning names, and the other two are not created either.
TEST_F(AutoDocRunTest, StockMustCoverTheWholeSelection) {
  for (int p = 1; p <= 3; ++p) {
    // The temporary string lives until the end of this call, long enough for AddDoc to store the
    // text; the pointer in Doc must not be kept beyond it.
    AddDoc({"BVO", p, std::to_string(p).c_str(), kFeb10, "ROSSI SPA"});
    AddLine("OPROT", p, 1, "VITE", 4, 1);  // 12 pieces in all, 10 in stock
  }
  const AutoDocOutcome out = Run(Invoicing('O'));
  EXPECT_EQ(out.status, Status::kRefused);
  EXPECT_TRUE(out.created.empty());
  EXPECT_EQ(HeaderCount(), 3u);
  EXPECT_EQ(Count(1), "3");  // no number taken
  EXPECT_EQ(Header(Prot(3))["STATO"], "R");
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("sotto zero:\r   - n° 3 del 10/02/24 ROSSI SPA\r"), std::string::npos)
      << sink_.Texts(Event::Warning)[0];
}

// A line kept in the item's second unit reaches the stock divided by its
// conversion factor, in the check as in the movement itself.
TEST_F(AutoDocRunTest, StockCheckCountsSecondUnitLinesInTheStockUnit) {
  AddDoc({"BVO", 1, "1", kFeb10, "ROSSI SPA"});
  AddLine("OPROT", 1, 1, "VITE", 24, 1);  // 24 pieces, 12 to a stock unit: 2 of the 10 in stock
  {
    auto t = data::OpenTable("GIORMAG");
    ASSERT_TRUE(t->GoTo(1));
    // Marks the line as kept in the second unit, with 12 pieces to a stock unit. Counted as they
    // stand, 24 pieces would exceed the 10 in stock and the run would be refused; as 24 / 12 = 2
    // they leave 8.
    ASSERT_EQ(data::UpdateRecord(*t, [&](db::DbServer&) { return t->PutFlag("LU2", true) && t->PutNum("UC", 12); }),
              data::WriteResult::kWritten);
  }
  const AutoDocOutcome out = Run(Invoicing('O'));
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  EXPECT_EQ(Stock("VITE").first, 8);
}

// A second table object holds the lock on the item, as another user would. The item is needed to
// fulfil the order, so the run must stop with both counters as before: 1 for protocols and 0 for
// invoices.
TEST_F(AutoDocRunTest, AnItemHeldElsewhereStopsAnOrderRunBeforeAnyWrite) {
  AddDoc({"BVO", 1, "1", kFeb10, "ROSSI SPA"});
  AddLine("OPROT", 1, 1, "VITE", 4, 1);
  items::ITEMS other;
  other.SetOrder("CODICE");
  ASSERT_TRUE(other.Seek(rt::PadR("VITE", 20)) && other.Found());
  ASSERT_TRUE(other.RLock());
  const AutoDocOutcome out = Run(Invoicing('O'));
  EXPECT_EQ(out.status, Status::kRefused);
  EXPECT_EQ(HeaderCount(), 1u);
  EXPECT_EQ(Count(1), "1");  // the numbers taken were given back
  EXPECT_EQ(Count(5), "0");
  EXPECT_EQ(Header(Prot(1))["STATO"], "R");
  other.Unlock();
  EXPECT_EQ(Stock("VITE").first, 10);
}

// The line of a job order's purchase order issued by the batch charges the
// job order as a typed line would; a later deletion of the new DDT takes exactly that
// back. With the job order's record held elsewhere the run stops before
// anything is written.
TEST_F(AutoDocRunTest, AJobOrdersOrderChargesItsJobOrderAndAHeldOneStopsTheRun) {
  data::testsupport::MakeTables(folders_, {"COMMPA", "COMMVO", "DOC", "COPA"});
  const std::string job = "26         1";
  plant::testsupport::MakeJobOrders(folders_, {job});
  const auto orderOfTheJob = [&](int prot) {
    AddDoc({"BAO", prot, std::to_string(prot).c_str(), kFeb10, "ROSSI SPA"});
    AddLine("OPROT", prot, 1, "VITE", 2, 1.5);
    GIORMAG g;
    // The line just added is the last record of the table, which is how it is found here to be
    // tied to the job order. This works only directly after AddLine.
    ASSERT_TRUE(g.GoTo(g.LastRec()) && g.RLock());
    g.COMPROT(job);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  };
  // Reads the first record of the job order's parts: quantity and cost charged so far. With no
  // record it gives -1 for both, distinct from the zeros expected after the deletion.
  const auto charged = [] {
    plant::COMMPA parts;
    parts.GoTop();
    return parts.Eof() ? std::pair<double, double>{-1, -1} : std::pair<double, double>{parts.QTAE(), parts.COSTOE()};
  };
  orderOfTheJob(1);
  AutoDocOptions o = Invoicing('O');
  o.side = 'A';
  o.newCausale = "BAD";
  const AutoDocOutcome out = Run(o);
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  // 2 pieces at 1.5 are charged as quantity 2 and cost 3.
  EXPECT_EQ(charged(), (std::pair<double, double>{2, 3}));

  // The DDT deleted: the job order is back where it was.
  {
    MOVIDOC h;
    h.SetOrder("PROTOCOLLO");
    ASSERT_TRUE(h.Seek(db::Value(out.created[0].numprot)) && h.Found());
    // The deletion asks for confirmation, so the answer is queued first.
    sink_.AnswerNext(true);
    EXPECT_TRUE(ELIMOV(h, "B", "A", "D")) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  }
  EXPECT_EQ(charged(), (std::pair<double, double>{0, 0}));

  orderOfTheJob(2);
  const size_t headers = HeaderCount();
  plant::COMMPA other;
  other.GoTop();
  // The lock is held across the second run and released right after it, before the expectations.
  // The header count was taken after the second order was added, so equality means that the run
  // itself created nothing.
  ASSERT_TRUE(!other.Eof() && other.RLock());
  const AutoDocOutcome refused = Run(o);
  other.Unlock();
  EXPECT_EQ(refused.status, Status::kRefused);
  EXPECT_NE(refused.message.find("commessa"), std::string::npos) << refused.message;
  EXPECT_EQ(HeaderCount(), headers);
  EXPECT_EQ(charged(), (std::pair<double, double>{0, 0}));
}

// The same 12 pieces against a stock of 10 as in the refusal test; the setting alone turns the
// outcome into one invoice with three lines. The customer has no expense item and the term no
// expense, so no other line is added to the count.
TEST_F(AutoDocRunTest, StockBelowZeroAllowedBySetting) {
  shell::Glob().settings.giacenzaMeno = true;
  for (int p = 1; p <= 3; ++p) {
    AddDoc({"BVO", p, std::to_string(p).c_str(), kFeb10, "ROSSI SPA"});
    AddLine("OPROT", p, 1, "VITE", 4, 1);
  }
  const AutoDocOutcome out = Run(Invoicing('O'));
  EXPECT_EQ(out.status, Status::kCreated) << out.message;
  EXPECT_EQ(out.created.size(), 1u);
  EXPECT_EQ(Lines("FPROT", out.created[0].numprot).size(), 3u);
}

// One DDT with a destination stops the whole run, including the DDT of the other customer, which
// stays open. Purchase orders are the exception, and there the destination becomes part of what
// separates one group from the next.
TEST_F(AutoDocRunTest, ADestinationStopsEveryRunButAPurchaseOrderRun) {
  AddDoc({"BVD", 1, "1", kFeb10, "ROSSI SPA"});
  AddDoc({"BVD", 2, "7", kFeb28, "BIANCHI SRL", "   1", 0, "MAGAZZINO NORD"});
  AddLine("DPROT", 1, 1, "VITE", 1, 1);
  AddLine("DPROT", 2, 1, "VITE", 1, 1);
  const AutoDocOutcome out = Run(Invoicing('D'));
  EXPECT_EQ(out.status, Status::kRefused);
  EXPECT_EQ(HeaderCount(), 2u);
  // The box the DDT fills is named as its form captions it.
  EXPECT_NE(out.message.find("Questi documenti hanno compilata la casella indicata e non si possono chiudere "
                             "automaticamente"),
            std::string::npos)
      << out.message;
  EXPECT_NE(out.message.find("7 del: 28/02/24 - BIANCHI SRL - Provenienza: MAGAZZINO NORD\r"), std::string::npos)
      << out.message;
  EXPECT_EQ(out.message.find("destinazione"), std::string::npos) << out.message;
  EXPECT_EQ(Header(Prot(1))["STATO"], "R");

  // Purchase orders with destinations pass; each site gets documents of its
  // own, even where the grouping would join the orders.
  AddDoc({"BAO", 3, "1", kFeb10, "ROSSI SPA", "   1", 0, ""});
  AddDoc({"BAO", 4, "2", kFeb10, "ROSSI SPA", "   1", 0, "A"});
  AddDoc({"BAO", 5, "3", kFeb10, "BIANCHI SRL", "   1", 0, "A"});
  AddDoc({"BAO", 6, "4", kFeb10, "BIANCHI SRL", "   1", 0, "B"});
  AutoDocOptions o = Invoicing('O');
  o.side = 'A';
  o.newCausale = "BAD";
  const AutoDocOutcome purchases = Run(o);
  ASSERT_EQ(purchases.status, Status::kCreated) << purchases.message;
  // Four orders give four documents although the grouping would join those of a supplier: each has
  // its own pair of subject and site. The sales DDT from the first half are still open but are not
  // orders, so they are not picked up.
  ASSERT_EQ(purchases.created.size(), 4u);
  // The selection runs by subject name: BIANCHI first.
  std::vector<std::string> made;
  for (const PrintEntry& p : purchases.created) {
    made.push_back(Header(p.numprot)["NOME"] + "@" + Header(p.numprot)["TONOME"]);
  }
  EXPECT_EQ(made, (std::vector<std::string>{"BIANCHI SRL@A", "BIANCHI SRL@B", "ROSSI SPA@", "ROSSI SPA@A"}));
  EXPECT_EQ(purchases.printMode, 2);  // purchases are always shown
}

// Purchase orders left at a site (what stays of an order delivered in part
// there) are invoiced by the batch at their own sites, and deleting an
// invoice gives back what it brought to its site.
TEST_F(AutoDocRunTest, PurchaseOrdersOfSeveralSitesLoadEachItsOwnSite) {
  data::testsupport::MakeTables(folders_, {"DOC", "COPA"});
  shell::Glob().settings.giacenzaMeno = true;
  AddDoc({"BAO", 1, "1", kFeb10, "ROSSI SPA", "   1", 0, ""});
  AddDoc({"BAO", 2, "2", kFeb10, "ROSSI SPA", "   1", 0, "NORD"});
  AddDoc({"BAO", 3, "3", kFeb10, "ROSSI SPA", "   1", 0, "SUD"});
  AddLine("OPROT", 1, 1, "VITE", 2, 1);
  AddLine("OPROT", 2, 1, "VITE", 3, 1);
  AddLine("OPROT", 3, 1, "VITE", 4, 1);
  AutoDocOptions o = Invoicing('O');
  o.side = 'A';
  o.newCausale = "BAF";
  const AutoDocOutcome out = Run(o);
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  ASSERT_EQ(out.created.size(), 3u);
  // 10 in stock plus 2 + 3 + 4 loaded make 19 over all sites.
  EXPECT_EQ(Stock("VITE").first, 19);
  const auto at = [](const char* site) { return warehouse::TESTQ4SEDE("VITE", site).qty; };
  EXPECT_EQ(at(""), 12);  // 10 before, 2 of the order without a site
  EXPECT_EQ(at("NORD"), 3);
  EXPECT_EQ(at("SUD"), 4);

  std::string nord;
  // The invoice is looked up by its site, so the test does not depend on the order in which the
  // run creates documents.
  for (const PrintEntry& p : out.created) {
    if (Header(p.numprot)["TONOME"] == "NORD") nord = p.numprot;
  }
  ASSERT_FALSE(nord.empty());
  MOVIDOC& h = Headers();
  // The table was used by the run and may carry a scope; a scope left on it could hide the invoice
  // from the seek. The order is set because the seek is by protocol.
  h.ClearScope();
  h.SetOrder("PROTOCOLLO");
  ASSERT_TRUE(h.Seek(rt::PadL(rt::AllTrim(nord), 12)) && h.Found());
  sink_.AnswerNext(true);
  sink_.Clear();
  ASSERT_TRUE(ELIMOV(h, "B", "A", "F")) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  // Deleting the invoice of 3 pieces takes the total from 19 to 16 and its own site from 3 to 0;
  // the other two sites keep their figures.
  EXPECT_EQ(Stock("VITE").first, 16);
  EXPECT_EQ(at(""), 12);
  EXPECT_EQ(at("NORD"), 0);
  EXPECT_EQ(at("SUD"), 4);
}

// Document 9 is dated 2023, so the run does not select it, but it shares chain 9 with DDT 1 and
// would be rewritten with it. Each case holds one of the records the run needs, through another
// table object: the selected header (record 1), its line, and the chained header (record 2).
TEST_F(AutoDocRunTest, LocksHeldElsewhereCreateNothingAndTakeNoNumber) {
  AddDoc({"BVD", 1, "1", kFeb10, "ROSSI SPA", "   1", 0, "", 9});
  AddDoc({"BVD", 9, "9", rt::Date::FromYmd(2023, 12, 1), "ROSSI SPA", "   1", 0, "", 9});  // outside the period
  AddLine("DPROT", 1, 1, "VITE", 1, 1);
  const struct {
    const char* what;
    std::function<bool(data::DataTable& h, data::DataTable& l)> hold;
  } cases[] = {
      {"header", [](data::DataTable& h, data::DataTable&) { return h.RLock(1); }},
      {"line", [](data::DataTable&, data::DataTable& l) { return l.RLock(1); }},
      {"old chain", [](data::DataTable& h, data::DataTable&) { return h.RLock(2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto h = data::OpenTable("MOVIDOC");
    auto l = data::OpenTable("GIORMAG");
    ASSERT_TRUE(c.hold(*h, *l));
    sink_.Clear();
    const AutoDocOutcome out = Run(Invoicing('D'));
    EXPECT_EQ(out.status, Status::kRefused);
    EXPECT_EQ(HeaderCount(), 2u);
    // The highest protocol added is 9, so 9 is where the counter must still stand.
    EXPECT_EQ(Count(1), "9");
    EXPECT_EQ(Count(5), "0");
    EXPECT_EQ(Header(Prot(1))["STATO"], "R");
    EXPECT_EQ(Header(Prot(9))["IDENTIPROT"], "9");
    EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    EXPECT_NE(out.message.find("in uso da un altro operatore"), std::string::npos) << out.message;
    // A refusal releases what the run had already locked, not just a successful end.
    EXPECT_TRUE(Headers().Locks().empty());
  }
}

TEST_F(AutoDocRunTest, ACounterThatGivesNoNumberStopsBeforeAnyWrite) {
  AddDoc({"BVD", 1, "1", kFeb10, "ROSSI SPA"});
  AddDoc({"BVD", 2, "2", kFeb10, "BIANCHI SRL"});
  AddLine("DPROT", 1, 1, "VITE", 1, 1);
  AddLine("DPROT", 2, 1, "VITE", 1, 1);
  // The invoice counter is full after the first invoice's number.
  ASSERT_TRUE(SetCounterWidth(5, 1));
  {
    NPRO n;
    n.GoTo(5);
    n.RLock();
    n.N("8");
    n.Commit();
    n.Unlock();
  }
  const AutoDocOutcome out = Run(Invoicing('D'));
  EXPECT_EQ(out.status, Status::kRefused);
  EXPECT_EQ(HeaderCount(), 2u);
  // Every number taken was given back.
  EXPECT_EQ(Count(1), "2");
  EXPECT_EQ(Count(5), "8");
  EXPECT_EQ(Header(Prot(1))["STATO"], "R");
  // Protocol 3 is what the first new document would have had; no DDT line may have been linked to
  // it before the second number failed.
  EXPECT_EQ(Lines("FPROT", Prot(3)).size(), 0u);
  EXPECT_FALSE(sink_.Texts(Event::Error).empty());
}

// Three customers, one for each channel. Counter 16 numbers the invoice of section "P"; counter 5
// numbers the other two and so ends at 2; counter 15 gives transmission numbers to channels 2 and
// 3 and also ends at 2. Results are collected by name, so the checks do not rely on the position
// in `created`.
TEST_F(AutoDocRunTest, EInvoiceChannelChoosesCountersAndSection) {
  AddCustomer("PA ENTE", "22", 2);
  AddCustomer("PRIVATO", "22", 3);
  AddDoc({"BVD", 1, "1", kFeb10, "PA ENTE"});
  AddDoc({"BVD", 2, "2", kFeb10, "PRIVATO"});
  AddDoc({"BVD", 3, "3", kFeb10, "ROSSI SPA"});
  const AutoDocOutcome out = Run(Invoicing('D'));
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  ASSERT_EQ(out.created.size(), 3u);
  std::map<std::string, std::map<std::string, std::string>> byName;
  for (const PrintEntry& p : out.created) {
    auto h = Header(p.numprot);
    byName[h["NOME"]] = h;
  }
  EXPECT_EQ(byName["PA ENTE"]["SEZ"], "P");
  EXPECT_EQ(byName["PA ENTE"]["NUMDOC"], "1-P");  // counter 16, stored with its section as the form stores it
  EXPECT_EQ(byName["PA ENTE"]["NPROGPA"], "1");
  EXPECT_EQ(byName["PRIVATO"]["SEZ"], "");
  EXPECT_EQ(byName["PRIVATO"]["NPROGPA"], "2");
  EXPECT_EQ(byName["ROSSI SPA"]["NPROGPA"], "");
  EXPECT_EQ(Count(16), "1");
  EXPECT_EQ(Count(5), "2");
  EXPECT_EQ(Count(15), "2");
}

TEST_F(AutoDocRunTest, InvoicesGetTheirDueDatesWhenTheFirmMakesThem) {
  // The first pass closes its DDT, so the second selects just the one it adds, and both passes
  // expect a single invoice. Running without the setting first shows that the due dates come from
  // it and not from the payment term alone.
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic);
    shell::Glob().settings.scadenze = automatic;
    const int prot = automatic ? 2 : 1;
    AddDoc({"BVD", prot, std::to_string(prot).c_str(), kFeb10, "ROSSI SPA", "  12"});
    AddLine("DPROT", prot, 1, "VITE", 2, 50);
    const AutoDocOutcome out = Run(Invoicing('D'));
    ASSERT_EQ(out.status, Status::kCreated) << out.message;
    ASSERT_EQ(out.created.size(), 1u);
    auto todo = data::OpenTable("TODO", {}, true, true);
    int dues = 0;
    for (todo->GoTop(); !todo->Eof(); todo->Skip(1)) {
      if (todo->Text("N_PROT") == out.created[0].numprot) ++dues;
    }
    EXPECT_EQ(dues, automatic ? 3 : 0);  // one per instalment of "RIBA 30 60 90"
  }
}

TEST_F(AutoDocRunTest, NothingInThePeriodLeavesTheListAsItWas) {
  AddDoc({"BVD", 1, "1", rt::Date::FromYmd(2023, 6, 1), "ROSSI SPA"});
  MOVIDOC& h = Headers();
  ASSERT_TRUE(h.SetOrder("NOME"));
  // Only the top limit is set, while the bottom is what gets compared at the end: the run puts the
  // old top value back as both limits. The order's name and the cleared filter are checked along
  // with it.
  h.OrderScope(db::DbServer::kTop, "ROSSI");
  const AutoDocOutcome out = Run(Invoicing('D'));
  EXPECT_EQ(out.status, Status::kNothingSelected);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"La selezione non comprende movimenti che permettano la loro chiusura !"});
  EXPECT_EQ(h.OrderName(h.IndexOrd()), "NOME");
  EXPECT_EQ(std::get<std::string>(h.OrderInfo(db::DbServer::kBottom)), "ROSSI");
  EXPECT_TRUE(h.Filter().empty());
}

class AutoDocVatTest : public AutoDocRunTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Answers, AutoDocVatTest, ::testing::Bool());

// The header is at 10 % and the customer at 22 %, which raises the question once. Yes rewrites the
// DDT with the customer's code and a tax of 10 x 22 % = 2.20; No leaves its code and its stored
// tax of 0.00. The invoice is created either way.
TEST_P(AutoDocVatTest, VatRegimeQuestion) {
  const bool yes = GetParam();
  AddDoc({"BVD", 1, "5", kFeb10, "ROSSI SPA", "   1", 0, "", 0, "10"});
  AddLine("DPROT", 1, 1, "VITE", 1, 10);
  sink_.AnswerNext(yes);
  const AutoDocOutcome out = Run(Invoicing('D'));
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  const auto questions = sink_.Texts(Event::Question);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Il regime iva di ROSSI SPA è variato\rrispetto al DDT n° 5 del 10/02/24 !\rConfermi la variazione ed il "
            "ricalcolo dell'imposta ?");
  EXPECT_EQ(Header(Prot(1))["CODIVA"], yes ? "22" : "10");
  EXPECT_EQ(Header(Prot(1))["IVA"], yes ? "2.20" : "0.00");
}

// The sources are a load, an unload and another load, one piece each. The first copied line keeps
// its stock mark; from the unload on, the mark is blank, even for the third document, which is a
// load again. So a single piece leaves the stock, 10 - 1 = 9, and the committed 4 stay.
TEST_F(AutoDocRunTest, OtherMovementsIntoAnInvoiceLoseTheStockMarkFromTheFirstUnload) {
  SetCommitted("VITE", 4);  // an open order's, which closing movements leaves alone
  AddDoc({"__C", 1, "1", kFeb10, "ROSSI SPA"});  // a load: not what the invoice does
  AddDoc({"SVS", 2, "2", kFeb28, "ROSSI SPA"});  // unloads, as the invoice would
  AddDoc({"__C", 3, "3", kFeb28, "ROSSI SPA"});
  for (int p = 1; p <= 3; ++p) AddLine("APROT", p, 1, "VITE", 1, 1);
  AutoDocOptions o;
  o.sourceKind = 'A';
  o.side = ' ';
  o.fromOtherMovements = true;
  o.subject = "ROSSI SPA";
  o.from = rt::Date::FromYmd(2024, 1, 1);
  o.to = rt::Date::FromYmd(2024, 12, 31);
  o.newCausale = "BVF";
  o.causeDescription = "Fattura";
  const AutoDocOutcome out = Run(o);
  ASSERT_EQ(out.status, Status::kCreated) << out.message;
  ASSERT_EQ(out.created.size(), 1u);
  auto lines = Lines("FPROT", out.created[0].numprot);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["M"], "X");
  EXPECT_EQ(lines[1]["M"], "");
  EXPECT_EQ(lines[2]["M"], "");
  // The line marked as moving stock moved it, as the form's closing does.
  EXPECT_EQ(Stock("VITE"), std::make_pair(9.0, 4.0));
  EXPECT_EQ(lines[0]["RIFORD"], P(1));
  EXPECT_EQ(Header(out.created[0].numprot)["A"], "X");
  EXPECT_EQ(out.printMode, 2);
}

// Needs no tables, as the conversion works on plain values. The third row shows that asking to
// view the documents overrides the print kind: kind 1 becomes mode 2. The grouping and the source
// kind must pass through unchanged.
TEST(OptionsFromChoiceTest, DialogValuesBecomeTheRunsOptions) {
  const struct {
    bool ddt, view;
    int printKind;
    char side;
    const char* causale;
    int printMode;
  } cases[] = {{false, false, 0, 'V', "BVF", 0},
               {false, false, 1, 'V', "BVF", 1},
               {true, true, 1, 'V', "BVD", 2},
               {false, false, 2, 'A', "BAF", 2}};
  for (const auto& c : cases) {
    FatturazioneChoice choice;
    choice.ddt = c.ddt;
    choice.view = c.view;
    choice.printKind = c.printKind;
    choice.grouping = 'D';
    choice.extendedDescriptions = c.view;
    const AutoDocOptions o = OptionsFromChoice(choice, 'O', c.side);
    EXPECT_EQ(o.extendedDescriptions, c.view);
    EXPECT_EQ(o.newCausale, c.causale);
    EXPECT_EQ(o.printMode, c.printMode) << c.causale;
    EXPECT_EQ(o.grouping, 'D');
    EXPECT_EQ(o.sourceKind, 'O');
  }
}

// Replaces the dialog by a function that records the subjects offered and returns a fixed choice.
// Only customers with documents to close are offered, after the entry for all of them, with names
// padded to 30 characters.
TEST_F(AutoDocRunTest, FromTheListTheDialogRunsAndTheNewDocumentsAreHandedOn) {
  AddDoc({"BVD", 1, "1", kFeb10, "ROSSI SPA"});
  std::vector<std::string> offered;
  const AskFatturazione ask = [&](QWidget*, const FatturazioneArgs& a) -> std::optional<FatturazioneChoice> {
    offered = a.subjects;
    FatturazioneChoice c;
    c.from = rt::Date::FromYmd(2024, 1, 1);
    c.to = rt::Date::FromYmd(2024, 12, 31);
    c.documentDate = rt::Date::FromYmd(2024, 3, 1);
    c.view = true;
    return c;
  };
  int printed = 0, shown = 0;
  AutoDocHandOff handOff;
  handOff.print = [&](const AutoDocOutcome& out, const AutoDocOptions& o) {
    printed += static_cast<int>(out.created.size());
    EXPECT_EQ(o.printMode, 2);
  };
  handOff.show = [&](const AutoDocOutcome& out, const AutoDocOptions&) {
    shown += static_cast<int>(out.created.size());
  };
  Headers().SetOrder("STATO_N");
  const auto out = AUTODOC(nullptr, Headers(), 'D', 'V', handOff, ask);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->status, Status::kCreated) << out->message;
  EXPECT_EQ(offered, (std::vector<std::string>{"  ---   TUTTI   ---", rt::PadR("ROSSI SPA", 30)}));
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(shown, 1);
  // Abandoned: nothing runs.
  const auto none = AUTODOC(nullptr, Headers(), 'D', 'V', handOff,
                            [](QWidget*, const FatturazioneArgs&) { return std::optional<FatturazioneChoice>(); });
  EXPECT_FALSE(none);
  EXPECT_EQ(printed, 1);
}

// With the proposals on, the run's new invoices are named once it is done
// and each is proposed its entry in turn, with the invoice's total and VAT;
// a proposal left unsaved stops the offers and the clerk is told which
// invoices are not in the books. Shown in their forms, the invoices are
// named and none is proposed; with the proposals off nothing is said. On a
// day the journal book is printed to, each proposal is first asked for as
// the entry of an invoice already stored: Yes moves its registration date
// after the print, No stops the offers with the one closing list.
TEST_F(AutoDocRunTest, TheNewInvoicesAreProposedTheirEntriesOneAfterTheOther) {
  struct Case {
    const char* name;
    bool proposals;
    bool view;
    size_t saves;                       // proposals the clerk saves
    std::vector<std::string> proposed;  // "number total code taxable vat" of each proposal
    std::vector<std::string> left;      // the invoices the clerk is told are not in the books
    std::vector<bool> answers = {};     // the printed day's questions (the book printed to 01/03/24)
  };
  const Case cases[] = {
      {"every entry saved", true, false, 3, {"1 122 22 100 22", "2 122 22 100 22", "3 122 22 100 22"}, {}},
      {"the second left", true, false, 1, {"4 122 22 100 22", "5 122 22 100 22"}, {"5", "6"}},
      {"shown in their forms", true, true, 0, {}, {"7", "8", "9"}},
      {"proposals off", false, false, 0, {}, {}},
      // Last: a print is never undone.
      {"a printed day, the second refused", true, false, 3, {"13 122 22 100 22"}, {"14", "15"}, {true, false}},
  };
  int prot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::Glob().settings.autoC = c.proposals;
    sink_.Clear();
    if (!c.answers.empty()) {
      // The book is printed up to 1 March, the very date the invoices bear, so their entries have
      // to be registered on a later day.
      ASSERT_TRUE(settings::WriteRegisterProgress("G", {rt::Date::FromYmd(2024, 3, 1), 1, "1"}));
    }
    for (const bool answer : c.answers) sink_.AnswerNext(answer);
    for (int i = 0; i < 3; ++i) {
      ++prot;
      AddDoc({"BVD", prot, std::to_string(prot).c_str(), kFeb10, "ROSSI SPA"});
      AddLine("DPROT", prot, 1, "VITE", 2, 50);
    }
    const AskFatturazione ask = [&](QWidget*, const FatturazioneArgs&) -> std::optional<FatturazioneChoice> {
      FatturazioneChoice f;
      f.from = rt::Date::FromYmd(2024, 1, 1);
      f.to = rt::Date::FromYmd(2024, 12, 31);
      f.documentDate = rt::Date::FromYmd(2024, 3, 1);
      // Grouping by document makes three invoices out of three DDT that could otherwise be joined,
      // giving the offers a sequence to stop in.
      f.grouping = 'D';
      f.view = c.view;
      return f;
    };
    std::vector<std::string> proposed;
    std::vector<rt::Date> proposedOn;
    AutoDocHandOff handOff;
    // Plays the clerk. The function returns nothing, so a saved entry shows only as the journal
    // mark written on the stored invoice; returning without that write is how the clerk leaves a
    // proposal.
    handOff.proposeEntry = [&](QWidget*, const MOVIDOC& h, double total, const std::vector<SummaryGroup>& vat) {
      proposedOn.push_back(h.DATAPROT());
      std::string p = rt::AllTrim(h.NUMDOC()) + " " + rt::AllTrim(rt::Str(total, 12, 0));
      for (const SummaryGroup& g : vat) {
        p += " " + rt::AllTrim(g.code) + " " + rt::AllTrim(rt::Str(g.taxable, 12, 0)) + " " +
             rt::AllTrim(rt::Str(g.vat, 12, 0));
      }
      proposed.push_back(p);
      // The proposal is already in the list at this point, so with `saves` at 1 the first is saved
      // and the second is recorded but left.
      if (proposed.size() > c.saves) return;
      MOVIDOC t;
      // The mark is written through a table object of its own, placed on the same record, because
      // `h` is passed as const.
      ASSERT_TRUE(t.GoTo(h.RecNo()));
      ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.PNOTA(kJournalMark); }),
                data::WriteResult::kWritten);
    };
    Headers().SetOrder("STATO_N");
    const auto out = AUTODOC(nullptr, Headers(), 'D', 'V', handOff, ask);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->created.size(), 3u) << out->message;
    EXPECT_EQ(proposed, c.proposed);
    const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
    EXPECT_EQ(sink_.Texts(Event::Information).size(), c.proposals && !c.view ? 1u : 0u);
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), c.answers.size()) << ::testing::PrintToString(asked);
    for (const std::string& q : asked) {
      EXPECT_NE(q.find("stampati fino al giorno 01/03/24: il movimento contabile del documento non può essere "
                       "registrato il 01/03/24.\rIl documento e il suo movimento contabile saranno registrati con "
                       "data 02/03/24; la data del documento non cambia.\rConfermi la registrazione del movimento "
                       "contabile ?"),
                std::string::npos)
          << q;
    }
    if (!c.answers.empty()) {
      // One date, for the one proposal made after Yes: the header's registration date has already
      // moved to the day after the print when the proposal is offered.
      EXPECT_EQ(proposedOn, std::vector<rt::Date>{rt::Date::FromYmd(2024, 3, 2)});
    }
    if (c.left.empty()) {
      // Nothing left out means no closing warning, so the checks of its text below are skipped.
      EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    // The same list is expected twice in the one warning: as the invoices not yet in the books,
    // and as those no accounting reason can register.
    std::string listed;
    for (const std::string& n : c.left) listed += "\r- Fattura n° " + n + " del 01/03/24 - ROSSI SPA";
    EXPECT_NE(warnings[0].find("Prima Nota:" + listed + "\rSi registrano"), std::string::npos) << warnings[0];
    // No reason of this year registers a sale: the invoices are named again
    // with where such a reason is made.
    EXPECT_NE(warnings[0].find("(F5), che ne propone il movimento contabile.\rNessuna causale contabile registra "
                               "questi documenti:" +
                               listed + "\rIn 'Tabelle > Causali Contabili' una causale deve avere una riga sul "
                                        "mastro Clienti"),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(warnings[0].find("non è stato salvato"), std::string::npos) << warnings[0];
  }
  // The last case leaves the proposals on, and the fixture's SetUp does not write this setting, so
  // it is switched off here for the tests that follow.
  shell::Glob().settings.autoC = false;
}

}  // namespace
}  // namespace documents
