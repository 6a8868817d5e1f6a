/*
 * Builds orders and the documents made from them in scratch tables, runs EVADOC on them, and
 * compares the rows, headers, item totals and counter left behind. A scenario adds items, then a
 * source header and a header for the new document, then rows that carry both protocols. Each added
 * row also enters the snapshot that the form passes to EVADOC, while the quantity taken is typed
 * into the table alone, so the gap between the two is what stays open. Refusals are provoked by a
 * second table object that holds a lock, and must leave the data as it was.
 */
#include "documents/rows/evadoc.h"

#include <gtest/gtest.h>

#include "documents/rows/rows_test_support.h"
#include "plant/commpa.h"
#include "plant/job_test_support.h"
#include "plant/upcomm.h"

namespace documents {
namespace {

using testsupport::Line;
using testsupport::Totals;
using Event = rt::RecordingSink::Event;

// A header as the scenario tables write it.
struct Head {
  std::string protocol;
  std::string causale;
  std::string stato;
  std::string numdoc;
  double importo = 0;
  double iva = 0;
  friend bool operator==(const Head&, const Head&) = default;
};

// googletest finds this by argument-dependent lookup and prints it when a comparison of headers
// fails, in place of raw bytes.
void PrintTo(const Head& h, std::ostream* os) {
  *os << "{" << h.protocol << " " << h.causale << " " << h.stato << " n." << h.numdoc << " " << h.importo << " "
      << h.iva << "}";
}

// Protocols are stored right-aligned in 12 characters, so a value written or compared without this
// padding would not match.
std::string P(const std::string& n) { return rt::PadL(n, 12); }

// The residual fields keep their defaults: the empty protocol makes EVADOC draw a number and the
// zero record number makes it append a residual header, should a row stay open.
SourceDoc Src(uint32_t recno, const std::string& protocol) {
  SourceDoc d;
  d.recno = recno;
  d.protocol = P(protocol);
  return d;
}

class EvadocTest : public testsupport::RowsTest {
 protected:
  // Returns the record number, which a source entry needs because EVADOC locks and copies the
  // source header by record and not by protocol.
  uint32_t AddHeader(const Head& h) {
    MOVIDOC m;
    EXPECT_TRUE(m.Append());
    m.NUMPROT(P(h.protocol));
    m.CAUSALE(h.causale);
    m.STATO(h.stato);
    m.NUMDOC(rt::PadL(h.numdoc, 15));
    m.NOME("CLIENTE");
    m.DATAPROT(rt::Date::FromYmd(2024, 3, 1));
    m.IMPORTO(h.importo);
    m.IVA(h.iva);
    EXPECT_TRUE(m.Commit());
    m.Unlock();
    return m.RecNo();
  }

  // A source row as the conversion leaves it: its chain fields, and the
  // form's snapshot entry with the source quantity.
  uint32_t AddRow(const std::vector<std::pair<std::string, std::string>>& chain, const std::string& code, double qty,
                  double price, const std::string& disc, const std::string& m, int row, const std::string& noV = "") {
    GIORMAG g;
    EXPECT_TRUE(g.Append());
    for (const auto& [f, p] : chain) g.PutText(f, P(p));
    g.CODICE(Code(code));
    g.DESCRIZ("ARTICOLO " + code);
    g.QTA(qty);
    g.LISTUFF(price);
    g.SCONTO(disc);
    g.COD_IVA("22");
    g.ALI_IVA(22);
    g.M(m);
    g.TIPO("I");
    g.NO_V(noV);
    // The row key takes the first protocol of the chain, so callers list the source document
    // before the new one. With OPROT 1 and DPROT 2 the key belongs to order 1.
    g.NEXTRIG(RowKey(P(chain.front().second), row));
    EXPECT_TRUE(g.Commit());
    g.Unlock();
    RowEntry e;
    e.recno = g.RecNo();
    e.code = Code(code);
    e.descr = "ARTICOLO " + code;
    // Opening and current quantity both hold the source quantity. EVADOC subtracts the table's
    // quantity from the current one, so this entry must not follow what is typed later.
    e.qtyOpen = qty;
    e.qtyNow = qty;
    e.priceOpen = e.priceNow = price;
    e.discOpen = e.discNow = disc;
    e.aliIva = 22;
    e.tipo = "I";
    e.nextrig = g.NEXTRIG();
    e.noV = noV;
    // Entries keep the order of the calls, which is the order in which EVADOC handles the rows and
    // numbers the new lines. It also lets a test reach the second row as index 1.
    rows_.push_back(e);
    return g.RecNo();
  }

  // The quantity the user typed over a source row in the new document.
  void Take(uint32_t recno, double qty) {
    // Only the stored row changes; the snapshot keeps the source quantity. Typing 6 over a row of
    // 10 thus leaves 10 - 6 = 4 open, and a row never passed here counts as taken in full.
    GIORMAG g;
    g.GoTo(recno);
    ASSERT_TRUE(g.RLock());
    g.QTA(qty);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }

  std::vector<Head> Heads() {
    // No order is set, so headers come out as they were appended, and a residual header made by
    // EVADOC follows the two that the scenario added.
    MOVIDOC m({}, true, true);
    std::vector<Head> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      // Amounts are rounded to cents because the header comparison is exact, and a computed 14.74
      // could differ from the literal in its last bits.
      out.push_back({rt::AllTrim(m.NUMPROT()), m.CAUSALE(), rt::AllTrim(m.STATO()), rt::AllTrim(m.NUMDOC()),
                     rt::Round(m.IMPORTO(), 2), rt::Round(m.IVA(), 2)});
    }
    return out;
  }

  // The form points at the fixture's own vectors, so EVADOC's changes to them can be read after
  // the call, and sources may be assigned before or after it.
  FulfilForm Form(const std::string& causale, const std::string& protocol) {
    FulfilForm f;
    f.ccaus = causale;
    f.cnumprot = P(protocol);
    f.nome = "CLIENTE";
    f.arighe = &rows_;
    f.adocorig = &sources_;
    // The second and third letters of the causale give the stock direction, so a causale shorter
    // than three letters cannot be used here. The source's direction stays 0, which keeps EVADOC
    // from treating the stock as already moved.
    f.ncasca = SETCASCA(causale[1], causale[2]);
    return f;
  }

  // Sets the last protocol used, not the next one: after 2, which is the new document's, the
  // residual document gets 3.
  void SetCounter1(int value) {
    NPRO t;
    t.GoTo(1);
    ASSERT_TRUE(t.RLock());
    t.N(rt::PadL(std::to_string(value), 12));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }

  // EVADOC keeps pointers to these entries while it runs, so the vector must not grow during the
  // call.
  std::vector<SourceDoc> sources_;
};

// A sales order of two rows (10 of item 1 at 5 less 10 %, 4 of item 2 at
// 10), committed, converted into DDT 2; the DDT takes `taken1` and `taken2`.
struct OrderCase {
  const char* name;
  double taken1;
  double taken2;
  // Expected rows in table order, each with its protocols, item, quantity and stock mark. A
  // deleted source row is missing from the list.
  std::vector<Line> lines;
  // Only a source that gets a residual has its stored totals rewritten. That is why taking 12 of
  // 10 leaves the order at 85, and why the new document's header stays at 0.
  std::vector<Head> heads;
  Totals item1;
  Totals item2;
};

class EvadocOrderTest : public EvadocTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(EvadocOrderTest, OrderFulfilledByDdt) {
  const OrderCase& c = GetParam();
  AddItem(Code("1"), "I", {20, 40, 0, 10});
  AddItem(Code("2"), "I", {20, 60, 0, 4});
  // 10 at 4.50 net plus 4 at 10 give 85, and 22 % of that is 18.70.
  const uint32_t order = AddHeader({"1", "BVO", "V", "7", 85, 18.7});
  AddHeader({"2", "BVD", "R", "", 0, 0});
  const uint32_t r1 = AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 10, 5, "10", "O", 1);
  const uint32_t r2 = AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "2", 4, 10, "", "O", 2);
  Take(r1, c.taken1);
  Take(r2, c.taken2);
  SetCounter1(2);
  sources_ = {Src(order, "1")};
  FulfilForm f = Form("BVD", "2");
  ASSERT_EQ(EVADOC(f, 'O'), "l");
  EXPECT_EQ(Lines(), c.lines);
  EXPECT_EQ(Heads(), c.heads);
  EXPECT_EQ(TotalsOf(Code("1")), c.item1);
  EXPECT_EQ(TotalsOf(Code("2")), c.item2);
  // A fulfilment that goes through shows the user no message.
  EXPECT_TRUE(sink_.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, EvadocOrderTest,
    ::testing::Values(
        OrderCase{"in full",
                  10,
                  4,
                  {{"O:1", "1", 10, ""}, {"O:1", "2", 4, ""}, {"D:2", "1", 10, "X"}, {"D:2", "2", 4, "X"}},
                  {{"1", "BVO", "V", "7", 85, 18.7}, {"2", "BVD", "R", "", 0, 0}},
                  {10, 20, 0, 0, 2},
                  {16, 48, 0, 0, 3}},
        // 6 of 10 leaves 4 at 4.50 = 18.00 + 3.96 VAT open; item 2 taken in full.
        OrderCase{"in part with a residual order",
                  6,
                  4,
                  {{"O:1", "1", 6, ""}, {"O:1", "2", 4, ""}, {"O:3", "1", 4, "O"}, {"D:2", "1", 6, "X"},
                   {"D:2", "2", 4, "X"}},
                  {{"1", "BVO", "V", "7", 67, 14.74}, {"2", "BVD", "R", "", 0, 0}, {"3", "BVO", "R", "7", 18, 3.96}},
                  {14, 28, 0, 4, 2},
                  {16, 48, 0, 0, 3}},
        // A row set to 0 leaves the order: it goes whole to the residual order.
        OrderCase{"a row not taken at all",
                  6,
                  0,
                  {{"O:1", "1", 6, ""}, {"O:3", "1", 4, "O"}, {"D:2", "1", 6, "X"}, {"O:3", "2", 4, "O"}},
                  {{"1", "BVO", "V", "7", 27, 5.94}, {"2", "BVD", "R", "", 0, 0}, {"3", "BVO", "R", "7", 58, 12.76}},
                  {14, 28, 0, 4, 2},
                  {20, 60, 0, 4, 3}},
        // More than ordered: the order row takes it, nothing stays open and
        // nothing stays committed (never less than nothing).
        OrderCase{"more than ordered",
                  12,
                  4,
                  {{"O:1", "1", 12, ""}, {"O:1", "2", 4, ""}, {"D:2", "1", 12, "X"}, {"D:2", "2", 4, "X"}},
                  {{"1", "BVO", "V", "7", 85, 18.7}, {"2", "BVD", "R", "", 0, 0}},
                  {8, 16, 0, 0, 2},
                  {16, 48, 0, 0, 3}}),
    [](const auto& info) {
      // googletest accepts only letters, digits and underscores in these names, so "in full"
      // becomes "in_full".
      std::string n = info.param.name;
      for (char& ch : n) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return n;
    });

TEST_F(EvadocTest, PurchaseOrderInPartLoadsWhatCameAndKeepsTheRestOrdered) {
  // The item starts with nothing in stock and 10 on order. Receiving 6 at 4 must give 6 in stock
  // worth 24, with 4 still on order.
  AddItem(Code("1"), "I", {0, 0, 10, 0});
  const uint32_t order = AddHeader({"1", "BAO", "V", "4", 40, 8.8});
  AddHeader({"2", "BAD", "R", "", 0, 0});
  const uint32_t r1 = AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 10, 4, "", "O", 1);
  Take(r1, 6);
  SetCounter1(2);
  sources_ = {Src(order, "1")};
  FulfilForm f = Form("BAD", "2");
  ASSERT_EQ(EVADOC(f, 'O'), "l");
  // The open remainder is written before the new document's own row.
  EXPECT_EQ(Lines(), (std::vector<Line>{{"O:1", "1", 6, ""}, {"O:3", "1", 4, "O"}, {"D:2", "1", 6, "X"}}));
  EXPECT_EQ(TotalsOf(Code("1")), (Totals{6, 24, 4, 0, 4}));
  EXPECT_EQ(Heads()[2], (Head{"3", "BAO", "R", "4", 16, 3.52}));
  GIORMAG g({}, true, true);
  // Record 1 is the order row, 2 the residual row and 3 the new document's line, since the
  // residual is appended first.
  g.GoTo(3);
  EXPECT_DOUBLE_EQ(g.COSTO_C(), 4);
  EXPECT_EQ(rt::AllTrim(g.RIFORD()), "1");
  EXPECT_EQ(g.NEXTRIG(), P("2") + "    1");
  g.GoTo(2);
  // Numbering starts again at 1 under the residual's protocol, independently of the new document's
  // counter.
  EXPECT_EQ(g.NEXTRIG(), P("3") + "    1");
  // Only lines of the new document refer back to the source; a residual line is itself an open
  // order row.
  EXPECT_TRUE(rt::AllTrim(g.RIFORD()).empty());
}

// A purchase order row of 4 received as 10: the 10 are loaded and nothing
// stays on order, as the stock recomputation counts the closed row.
TEST_F(EvadocTest, PurchaseOrderReceivedBeyondItsQuantityLeavesNothingOrdered) {
  AddItem(Code("1"), "I", {0, 0, 4, 0});
  const uint32_t order = AddHeader({"1", "BAO", "V", "4", 16, 3.52});
  AddHeader({"2", "BAD", "R", "", 0, 0});
  const uint32_t r1 = AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 4, 4, "", "O", 1);
  // The open quantity is 4 - 10 = -6. Only a positive one makes a residual, so no protocol is
  // drawn, and the quantity on order must stop at 0 instead of going to -6.
  Take(r1, 10);
  SetCounter1(2);
  sources_ = {Src(order, "1")};
  FulfilForm f = Form("BAD", "2");
  ASSERT_EQ(EVADOC(f, 'O'), "l");
  EXPECT_EQ(TotalsOf(Code("1")), (Totals{10, 40, 0, 0, 4}));
}

// The rows a fulfilment writes into a job order's document charge the job
// order with what they take, at their net price; a job order held elsewhere
// refuses the fulfilment before anything is written.
TEST_F(EvadocTest, AJobOrderRowChargesWhatTheDocumentTakes) {
  data::testsupport::MakeTables(folders_, {"COMMPA", "COMMVO"});
  const std::string job = "26         4";
  plant::testsupport::MakeJobOrders(folders_, {job});
  AddItem(Code("1"), "I", {0, 0, 10, 0});
  const uint32_t order = AddHeader({"1", "BAO", "V", "4", 40, 8.8});
  AddHeader({"2", "BAD", "R", "", 0, 0});
  const uint32_t r1 = AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 10, 5, "20", "O", 1);
  {
    // The job order is written into the row afterwards because the row helper does not set it.
    // EVADOC reads it from the table, not from the snapshot.
    GIORMAG g;
    g.GoTo(r1);
    ASSERT_TRUE(g.RLock());
    g.COMPROT(job);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }
  Take(r1, 6);
  SetCounter1(2);
  sources_ = {Src(order, "1")};
  auto parts = [] {
    std::vector<std::pair<double, double>> out;
    plant::COMMPA t({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) out.emplace_back(t.QTAE(), t.COSTOE());
    return out;
  };
  // An earlier charge of quantity 1 and cost 1 gives the job order a record that can be locked
  // below, and shows that the new charge is added to it.
  ASSERT_EQ(plant::UPCOMM("A", "D", job, "I", Code("1"), "ARTICOLO 1", "", 1, 1), plant::UpcommResult::kBooked);
  {
    plant::COMMPA other;
    other.GoTop();
    ASSERT_TRUE(other.RLock());
    FulfilForm f = Form("BAD", "2");
    // The job order is reserved after the row locks but before any protocol is drawn or stock
    // moved, so the item totals are still the opening ones.
    EXPECT_EQ(EVADOC(f, 'O'), "n");
    other.Unlock();
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{plant::kJobOrderInUse});
    EXPECT_EQ(TotalsOf(Code("1")), (Totals{0, 0, 10, 0}));
  }
  // Drops the warning of the refused run, so that the last check speaks for the second run alone.
  sink_.Clear();
  FulfilForm f = Form("BAD", "2");
  ASSERT_EQ(EVADOC(f, 'O'), "l");
  // 5 less 20 % is 4 net, so 6 pieces cost 24. Added to the earlier charge this gives 1 + 6 = 7
  // and 1 + 24 = 25.
  EXPECT_EQ(parts(), (std::vector<std::pair<double, double>>{{7, 25}}));
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(EvadocTest, RemovedRowsAreNeitherMovedNorFulfilled) {
  AddItem(Code("1"), "I", {20, 40, 0, 10});
  AddItem(Code("2"), "I", {20, 60, 0, 4});
  const uint32_t order = AddHeader({"1", "BVO", "V", "7", 85, 18.7});
  AddHeader({"2", "BVD", "R", "", 0, 0});
  AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 10, 5, "10", "O", 1);
  AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "2", 4, 10, "", "O", 2);
  // State 3 is one of the two removed states. The row must keep both protocols, its "O" mark and
  // the 4 committed pieces, while the first row is fulfilled in full.
  rows_[1].state = 3;
  sources_ = {Src(order, "1")};
  FulfilForm f = Form("BVD", "2");
  ASSERT_EQ(EVADOC(f, 'O'), "l");
  EXPECT_EQ(TotalsOf(Code("2")), (Totals{20, 60, 0, 4, 3}));
  EXPECT_EQ(Lines(), (std::vector<Line>{{"O:1", "1", 10, ""}, {"O:1 D:2", "2", 4, "O"}, {"D:2", "1", 10, "X"}}));
}

TEST_F(EvadocTest, ARowInUseRefusesBeforeAnyWrite) {
  AddItem(Code("1"), "I", {20, 40, 0, 10});
  const uint32_t order = AddHeader({"1", "BVO", "V", "7", 50, 11});
  AddHeader({"2", "BVD", "R", "", 0, 0});
  const uint32_t r1 = AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 10, 5, "", "O", 1);
  Take(r1, 6);
  SetCounter1(2);
  sources_ = {Src(order, "1")};
  const std::vector<Line> linesBefore = Lines();
  const std::vector<Head> headsBefore = Heads();
  GIORMAG other;
  other.GoTo(r1);
  // A separate table object stands for another operator: its lock makes EVADOC's own attempt fail
  // once the wait is over.
  ASSERT_TRUE(other.RLock());
  FulfilForm f = Form("BVD", "2");
  EXPECT_EQ(EVADOC(f, 'O'), "n");
  other.Unlock();
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Una riga del documento è utilizzata da un altro operatore.\rProvare l' evasione "
                                     "più tardi."});
  EXPECT_EQ(Lines(), linesBefore);
  EXPECT_EQ(Heads(), headsBefore);
  EXPECT_EQ(TotalsOf(Code("1")), (Totals{20, 40, 0, 10, 2}));
  // Rows are locked before protocols are drawn, so the counter has not moved.
  EXPECT_EQ(rt::AllTrim(Counter(1)), "2");
}

TEST_F(EvadocTest, AnItemInUseRefusesAndGivesTheProtocolBack) {
  const uint32_t item = AddItem(Code("1"), "I", {20, 40, 0, 10});
  const uint32_t order = AddHeader({"1", "BVO", "V", "7", 50, 11});
  AddHeader({"2", "BVD", "R", "", 0, 0});
  const uint32_t r1 = AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 10, 5, "", "O", 1);
  Take(r1, 6);
  SetCounter1(2);
  sources_ = {Src(order, "1")};
  const std::vector<Line> linesBefore = Lines();
  items::ITEMS other;
  other.GoTo(item);
  // The item is needed only by the stock step, the last one that can refuse. By then the row is
  // locked and protocol 3 is drawn, so this covers the path that gives the number back.
  ASSERT_TRUE(other.RLock());
  FulfilForm f = Form("BVD", "2");
  EXPECT_EQ(EVADOC(f, 'O'), "n");
  other.Unlock();
  EXPECT_EQ(Lines(), linesBefore);
  EXPECT_EQ(Heads().size(), 2u);
  EXPECT_EQ(rt::AllTrim(Counter(1)), "2");
  // The drawn number reaches the source entry only in the write pass, so a retry on the same form
  // starts without a stale protocol.
  EXPECT_TRUE(sources_[0].residualProtocol.empty());
}

TEST_F(EvadocTest, CollectionExpenseRowIsAddedOnceAfterTheRows) {
  AddItem(Code("1"), "I", {20, 40, 0, 10});
  const uint32_t order = AddHeader({"1", "BVO", "V", "7", 50, 11});
  AddHeader({"2", "BVD", "R", "", 0, 0});
  AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 10, 5, "", "O", 1);
  sources_ = {Src(order, "1")};
  FulfilForm f = Form("BVD", "2");
  f.expenseCode = Code("9");
  std::vector<std::string> added;
  // Records how many rows exist at the moment of the call: 2 means the order row and the new line
  // were both written before the expense was asked for.
  f.addExpense = [&](const std::string& code) { added.push_back(code + "@" + std::to_string(Lines().size())); };
  ASSERT_EQ(EVADOC(f, 'O'), "l");
  EXPECT_EQ(added, std::vector<std::string>{Code("9") + "@2"});
  added.clear();
  // With chain 'A' the rows have no source, as APROT is empty, so nothing is fulfilled. The run
  // still answers "l", but only orders bring the expense row.
  EXPECT_EQ(EVADOC(f, 'A'), "l");
  EXPECT_TRUE(added.empty());
}

TEST_F(EvadocTest, TheFormsOwnLockedRowsAreFulfilledThroughItsTable) {
  AddItem(Code("1"), "I", {20, 40, 0, 10});
  const uint32_t order = AddHeader({"1", "BVO", "V", "7", 50, 11});
  AddHeader({"2", "BVD", "R", "", 0, 0});
  const uint32_t r1 = AddRow({{"OPROT", "1"}, {"DPROT", "2"}}, "1", 10, 5, "", "O", 1);
  Take(r1, 6);
  SetCounter1(2);
  sources_ = {Src(order, "1")};
  GIORMAG formLines;  // the form holds its rows from its opening
  ASSERT_TRUE(formLines.RLock(r1));
  FulfilForm f = Form("BVD", "2");
  // Without this EVADOC would open a table of its own and be refused by the form's lock, as with a
  // row held by another operator.
  f.lines = &formLines;
  ASSERT_EQ(EVADOC(f, 'O'), "l");
  // Locks in a table passed by the caller are left alone, since the form still relies on them
  // after the save.
  EXPECT_TRUE(formLines.IsLocked(r1));
  EXPECT_EQ(Lines(), (std::vector<Line>{{"O:1", "1", 6, ""}, {"O:3", "1", 4, "O"}, {"D:2", "1", 6, "X"}}));
  // One line was written, so the last number is 1, padded to the counter's width of 5; the
  // residual's line does not count.
  EXPECT_EQ(f.cnriga, "    1");
}

}  // namespace
}  // namespace documents
