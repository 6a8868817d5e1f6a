/*
 * Checks the proposal, the order writer and the dialog built on them against archives made for
 * each case. The fixture's helpers commit items and order lines, the cases call UnderStockRows,
 * NUOVIORD or COMPILAORD, and what was written is read back through newly opened archives.
 * Messages go to a recording sink, so a case can count warnings and errors and look into their
 * text.
 */
#include "documents/lists/understock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "documents/lines/giormag.h"
#include "documents/lists/compilaord.h"
#include "documents/lists/lists_test_support.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "records/nprot.h"
#include "registry/anagrafi.h"

namespace documents::lists {
namespace {

// SetUp makes the archives and counters anew for each case, so the protocols in the expectations
// can be counted from 1.
class UnderStockTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"ITEMS", "GIORMAG", "MOVIDOC", "NPRO", "ANAGRAFI", "LOCK"});
    MakeCounters();
  }
  static void Item(const std::string& code, const std::string& kind, double stock, double minimum,
                   const std::string& supplier = "") {
    items::ITEMS it;
    ASSERT_TRUE(it.Append());
    it.CODICE(code);
    it.DESCRIZ("ARTICOLO " + code);
    it.TIPO(kind);
    it.GIACENZA(stock);
    it.GIACENZA_M(minimum);
    it.FORN_PRE(supplier);
    it.COSTO_ULT(2.5);
    it.UNITA("PZ");
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  // Adds an order with a single line, tied to it by the header's protocol. The header totals are
  // made to agree with the line (4 at 10 gives 40 and 8.80), because NUOVIORD corrects them by
  // difference and would carry a mismatch along.
  void OrderLine(const std::string& causale, const std::string& state, const std::string& code, double qty,
                 double cost, const std::string& supplier = "FORN") {
    MOVIDOC h;
    const uint32_t rec = AddHeader(h, {causale, supplier, std::to_string(protocol_ + 1)});
    h.GoTo(rec);
    ASSERT_TRUE(h.RLock());
    h.STATO(state);
    h.IMPORTO(qty * cost);
    h.IVA(qty * cost * 0.22);
    ASSERT_TRUE(h.Commit());
    h.Unlock();
    GIORMAG g;
    ASSERT_TRUE(g.Append());
    g.OPROT(h.NUMPROT());
    g.CODICE(code);
    g.QTA(qty);
    g.COSTO_C(cost);
    g.ALI_IVA(22);
    g.UNITA("PZ");
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }
  // One text per row lets a case compare sequence, state, quantity and supplier at once. The
  // quantity is 3 wide, so 5 is preceded by two more blanks.
  static std::vector<std::string> Describe(const std::vector<ProposalRow>& rows) {
    std::vector<std::string> out;
    for (const ProposalRow& r : rows) {
      out.push_back(r.codice + " " + r.stato + " " + rt::Str(r.qta, 3, 0) + " " + rt::AllTrim(r.fornitore));
    }
    return out;
  }
};

// Item F has three purchase lines, of which the two open ones give a row each. A has only a sales
// line and so stays a new-order row.
TEST_F(UnderStockTest, ProposesItemsAtOrBelowAPositiveMinimum) {
  Item("A", "I", 5, 5, "ALFA");   // at the minimum: quantity 0
  Item("B", "I", -2, 3);          // no supplier: the placeholder
  Item("C", "I", 1, 0);           // no minimum
  Item("D", "I", 9, 3);           // above
  Item("E", "P", 0, 3);           // not a stock item
  Item("F", "I", 0, 4, "ALFA");
  OrderLine("BAO", "G", "F", 2, 3);
  OrderLine("BAO", "R", "F", 1, 3);
  OrderLine("BAO", "V", "F", 1, 3);   // closed: not counted
  OrderLine("BVO", "G", "A", 1, 3);   // a sales order does not count
  const std::vector<ProposalRow> rows = UnderStockRows();
  // B lacks 3 - (-2) = 5. F lacks 4 and shows it in both rows, with FORN, the supplier of the
  // orders, in place of its preferred ALFA.
  EXPECT_EQ(Describe(rows), (std::vector<std::string>{"B A   5 -------------", "A A   0 ALFA", "F G   4 FORN",
                                                      "F R   4 FORN"}));
}

// Runs the same rows twice: first with N1 lacking its supplier, which must leave everything as it
// was, then complete. Among them are a zero quantity, an unticked row, a draft line and a row in
// state "R".
TEST_F(UnderStockTest, WritesOneOrderPerSupplierAndUpdatesDraftLines) {
  {
    // Only ALFA gets a registry record, so BETA's order shows the blank terms of a supplier that
    // is not found.
    registry::ANAGRAFI a;
    ASSERT_TRUE(a.Append());
    a.NOME("ALFA");
    a.T2("X");
    a.CODPAG("RB30");
    a.SCONTO(5);
    a.COD_IVA("E15");
    ASSERT_TRUE(a.Commit());
    a.Unlock();
  }
  OrderLine("BAO", "G", "X1", 4, 10);
  // The helper does not move the counter, so a number is taken by hand; the next new order then
  // gets protocol 2.
  ASSERT_TRUE(NPROT("1"));  // the draft order's protocol
  std::vector<ProposalRow> rows;
  const auto row = [&](const std::string& code, const std::string& supplier, double qty, double cost) {
    ProposalRow r;
    r.codice = code;
    r.fornOrder = supplier;
    r.qtaOrder = qty;
    r.costoOrder = cost;
    r.aliIva = 22;
    r.ticked = true;
    rows.push_back(r);
  };
  // BETA and ALFA alternate, so the expected single order for each supplier depends on the
  // writer's sort.
  row("B1", "BETA", 1, 1);
  row("A1", "ALFA", 10, 2.5);
  row("B2", "BETA", 2, 1);
  row("A2", "ALFA", 0, 3);  // nothing to order
  row("N1", kNoSupplier, 1, 1);
  rows.back().ticked = true;
  row("Z1", "ZETA", 3, 1);
  rows.back().ticked = false;
  ProposalRow update;
  update.codice = "X1";
  update.stato = "G";
  update.numprot = ProtocolKey("1");
  update.qtaOrder = 6;
  update.costoOrder = 10;
  update.aliIva = 22;
  update.ticked = true;
  rows.push_back(update);
  // Aims at the same line as the update, but the writer has no branch for state "R", so it must
  // change nothing.
  ProposalRow confirmed = update;
  confirmed.stato = "R";
  rows.push_back(confirmed);

  // A ticked row without a supplier: named, and nothing written.
  EXPECT_FALSE(NUOVIORD(rows, "", ""));
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).size(), 1u);
  EXPECT_NE(sink_.Texts(rt::RecordingSink::Event::Error)[0].find("- N1"), std::string::npos);
  // Still 1, because the refusal comes before a number is taken.
  EXPECT_EQ(rt::AllTrim(Counter(1)), "1");
  {
    GIORMAG g({}, true, true);
    g.GoTop();
    EXPECT_EQ(g.QTA(), 4) << "the draft order unchanged";
  }
  sink_.Clear();
  // Given its supplier, every ticked row is written.
  for (ProposalRow& r : rows) {
    // N1 joins A1 in ALFA's order: 10 x 2.50 + 1 x 1.00 = 26.00, with 22% VAT of 5.72.
    if (r.codice == "N1") r.fornOrder = "ALFA";
  }
  EXPECT_TRUE(NUOVIORD(rows, "", ""));
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries()[0].text;
  MOVIDOC h({}, true, true);
  h.SetOrder("PROTOCOLLO");
  std::vector<std::string> orders;
  for (h.GoTop(); !h.Eof(); h.Skip(1)) {
    orders.push_back(rt::AllTrim(h.NUMPROT()) + "/" + rt::AllTrim(h.NUMDOC()) + " " + rt::AllTrim(h.NOME()) + " " +
                     h.STATO() + " " + rt::Str(h.IMPORTO(), 6, 2) + " " + rt::Str(h.IVA(), 6, 2) + " " +
                     rt::AllTrim(h.COD_PAG()) + rt::AllTrim(h.CODIVA()));
  }
  // The draft order updated from 4 x 10 to 6 x 10; then, in supplier order,
  // ALFA's and BETA's.
  EXPECT_EQ(orders, (std::vector<std::string>{"1/1 FORN G  60.00  13.20 ", "2/1 ALFA G  26.00   5.72 RB30E15",
                                              "3/2 BETA G   3.00   0.66 "}));
  // Two new orders moved the protocol counter from 1 to 3 and the document counter to 2; changing
  // the draft takes no number.
  EXPECT_EQ(rt::AllTrim(Counter(1)), "3");
  EXPECT_EQ(rt::AllTrim(Counter(2)), "2");
}

TEST_F(UnderStockTest, ADraftOrderHeldElsewhereOrALineGoneIsReported) {
  OrderLine("BAO", "G", "X1", 4, 10);
  // A second handle keeps the only order locked, in the place of another user.
  MOVIDOC other;
  other.GoTop();
  ASSERT_TRUE(other.RLock());
  std::vector<ProposalRow> rows(2);
  for (ProposalRow& r : rows) {
    r.stato = "G";
    r.numprot = ProtocolKey("1");
    r.qtaOrder = 6;
    r.costoOrder = 10;
    r.ticked = true;
  }
  rows[0].codice = "X1";
  // No line has this code, so the row fails in the line search, before the writer comes to the
  // lock.
  rows[1].codice = "GONE";
  NUOVIORD(rows, "", "");
  other.Unlock();
  const std::vector<std::string> warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  // The lock warning is shown at once, while the missing line is gathered with the other problems
  // and shown after the loop, hence this sequence.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "L'ordine è aperto da un altro utente, riprovare la modifica più tardi !");
  EXPECT_NE(warnings[1].find("GONE"), std::string::npos);
  GIORMAG g({}, true, true);
  g.GoTop();
  EXPECT_EQ(g.QTA(), 4);
}

// With a factor of 12 the second unit shows quantities times 12 and costs divided by 12: quantity
// 2 becomes 24, cost 24 becomes 2 and stock 1 becomes 12.
TEST_F(UnderStockTest, TheDialogEditsInTheShownUnitAndKeepsTheBaseUnit) {
  ProposalRow r;
  r.codice = "V1";
  r.unita = "PZ";
  r.u2 = "CF";
  r.uc = 12;
  r.qta = r.qtaOrder = 2;
  r.costo = r.costoOrder = 24;
  r.giacenza = 1;
  r.fornitore = r.fornOrder = kNoSupplier;
  ProposalRow closed = r;
  closed.stato = "R";
  COMPILAORD d(nullptr, "220015", "CANTIERE", {r, closed});
  EXPECT_EQ(d.windowTitle(), "Ordine materiale per  [0015/22] CANTIERE");
  d.SelectRow(0);
  d.CBUM()->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
  // signal is sent by hand.
  d.CBUM()->activated(1);
  EXPECT_EQ(d.CQTA()->text(), "24,000");
  EXPECT_EQ(d.CCOSTO()->text(), "2,00000");
  EXPECT_EQ(d.CGIAC()->text(), "12,00");
  d.CQTA()->setText("36");
  // setText does not emit editingFinished, so it is sent by hand too; the 36 typed is kept as 36 /
  // 12 = 3 in the base unit.
  d.CQTA()->editingFinished();
  EXPECT_DOUBLE_EQ(d.Rows()[0].qtaOrder, 3);
  EXPECT_TRUE(d.Rows()[0].lu2);
  d.CBOK()->click();
  EXPECT_TRUE(d.Rows()[0].ticked);
  EXPECT_EQ(d.List()->item(0, 0)->text(), "X");
  EXPECT_EQ(d.List()->item(0, 5)->text(), "36,00");  // what will be ordered, in the shown unit
  EXPECT_EQ(d.List()->item(0, 6)->text(), "2,00");
  d.SelectRow(1);
  EXPECT_FALSE(d.CQTA()->isEnabled());
  EXPECT_TRUE(d.CBOK()->isEnabled());
}

// The proposal by keys: the grid has the focus on its first row, Space
// ticks, typing edits the quantity, cost and supplier cells, which show
// what will be ordered; a save with a ticked row lacking its supplier
// names it and writes nothing, and once given, the order is on disk.
TEST_F(UnderStockTest, TheProposalWorksByKeysAndNeverOrdersWithoutASupplier) {
  {
    registry::ANAGRAFI a;
    for (const char* name : {"ALFA", "BETA"}) {
      ASSERT_TRUE(a.Append());
      a.NOME(name);
      a.T2("X");
      ASSERT_TRUE(a.Commit());
    }
    a.Unlock();
  }
  Item("1002", "I", 0, 20);          // no preferred supplier
  Item("1003", "I", 0, 5, "ALFA");
  COMPILAORD d(nullptr, "", "", UnderStockRows());
  d.show();
  // The focus checks and key events below need a window that is on screen and active.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  d.activateWindow();
  QTableWidget* grid = d.List();
  ASSERT_EQ(grid->rowCount(), 2);
  ASSERT_EQ(grid->item(0, 1)->text(), "1002");
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentRow(), 0);
  // Space ticks both rows.
  QTest::keyClick(grid, Qt::Key_Space);
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(grid->item(0, 0)->text(), "X");
  EXPECT_EQ(grid->item(1, 0)->text(), "X");
  // Typing edits the cell under the cursor: 1003 x 5 at 1,50.
  const auto type = [&](int row, int column, const char* text) {
    grid->setCurrentCell(row, column);
    grid->setFocus();
    // The first key opens the cell's editor, the others go to it.
    for (const char* c = text; *c != '\0'; ++c) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*c)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
  };
  type(1, 6, "1,5");
  EXPECT_EQ(grid->item(1, 6)->text(), "1,50");
  EXPECT_DOUBLE_EQ(d.Rows()[1].costoOrder, 1.5);
  type(0, 6, "4");
  // Editing the cost leaves the quantity at the proposed 20 - 0 = 20.
  EXPECT_EQ(grid->item(0, 5)->text(), "20,00");
  EXPECT_EQ(grid->item(0, 6)->text(), "4,00");
  EXPECT_EQ(grid->item(1, 7)->text(), "ALFA");

  // The save refuses while 1002 has no supplier.
  QTest::keyClick(grid, Qt::Key_F5);
  EXPECT_TRUE(d.isVisible());
  const std::vector<std::string> errors = sink_.Texts(rt::RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("- 1002 ARTICOLO 1002"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find("1003"), std::string::npos) << errors[0];
  // The refused save moves the cursor to the supplier cell of the row that lacks one, ready for
  // typing.
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->currentColumn(), 7);
  {
    MOVIDOC h({}, true, true);
    h.GoTop();
    EXPECT_TRUE(h.Eof()) << "nothing written";
  }
  // Its supplier typed into the cell, the save writes both orders.
  type(0, 7, "B");
  // One letter is enough here, as BETA is the only supplier that starts with B.
  EXPECT_EQ(grid->item(0, 7)->text(), "BETA");
  QTest::keyClick(grid, Qt::Key_F5);
  EXPECT_FALSE(d.isVisible());
  MOVIDOC h({}, true, true);
  h.SetOrder("PROTOCOLLO");
  GIORMAG g({}, true, true);
  g.SetOrder("OPROT");
  std::vector<std::string> orders;
  for (h.GoTop(); !h.Eof(); h.Skip(1)) {
    std::string o = rt::AllTrim(h.NOME());
    for (g.Seek(db::Value(h.NUMPROT()), true); !g.Eof() && g.OPROT() == h.NUMPROT(); g.Skip(1)) {
      o += " " + rt::AllTrim(g.CODICE()) + " x " + rt::Str(g.QTA(), 4, 0) + " @ " + rt::Str(g.COSTO_C(), 5, 2);
    }
    orders.push_back(o);
  }
  // ALFA comes first although BETA's item is first in the grid, because the writer sorts by
  // supplier before taking protocols.
  EXPECT_EQ(orders, (std::vector<std::string>{"ALFA 1003 x    5 @  1.50", "BETA 1002 x   20 @  4.00"}));
}

}  // namespace
}  // namespace documents::lists
