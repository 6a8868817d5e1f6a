#include "documents/lists/understock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "documents/lines/giormag.h"
#include "documents/lists/compilaord.h"
#include "documents/lists/lists_test_support.h"
#include "items/core/items.h"
#include "platform/rt/number.h"
#include "records/nprot.h"
#include "registry/anagrafi.h"

namespace documents::lists {
namespace {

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
  static std::vector<std::string> Describe(const std::vector<ProposalRow>& rows) {
    std::vector<std::string> out;
    for (const ProposalRow& r : rows) {
      out.push_back(r.codice + " " + r.stato + " " + rt::Str(r.qta, 3, 0) + " " + rt::AllTrim(r.fornitore));
    }
    return out;
  }
};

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
  EXPECT_EQ(Describe(rows), (std::vector<std::string>{"B A   5 -------------", "A A   0 ALFA", "F G   4 FORN",
                                                      "F R   4 FORN"}));
}

TEST_F(UnderStockTest, WritesOneOrderPerSupplierAndUpdatesDraftLines) {
  {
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
  ProposalRow confirmed = update;
  confirmed.stato = "R";
  rows.push_back(confirmed);

  NUOVIORD(rows, "", "");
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
  // the placeholder's order (no name), ALFA's and BETA's.
  EXPECT_EQ(orders, (std::vector<std::string>{"1/1 FORN G  60.00  13.20 ", "2/1  G   1.00   0.22 ",
                                              "3/2 ALFA G  25.00   5.50 RB30E15", "4/3 BETA G   3.00   0.66 "}));
  EXPECT_EQ(rt::AllTrim(Counter(1)), "4");
  EXPECT_EQ(rt::AllTrim(Counter(2)), "3");
}

TEST_F(UnderStockTest, ADraftOrderHeldElsewhereOrALineGoneIsReported) {
  OrderLine("BAO", "G", "X1", 4, 10);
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
  rows[1].codice = "GONE";
  NUOVIORD(rows, "", "");
  other.Unlock();
  const std::vector<std::string> warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "L'ordine è aperto da un altro utente, riprovare la modifica più tardi !");
  EXPECT_NE(warnings[1].find("GONE"), std::string::npos);
  GIORMAG g({}, true, true);
  g.GoTop();
  EXPECT_EQ(g.QTA(), 4);
}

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
  d.CBUM()->activated(1);
  EXPECT_EQ(d.CQTA()->text(), "24,000");
  EXPECT_EQ(d.CCOSTO()->text(), "2,00000");
  EXPECT_EQ(d.CGIAC()->text(), "12,00");
  d.CQTA()->setText("36");
  d.CQTA()->editingFinished();
  EXPECT_DOUBLE_EQ(d.Rows()[0].qtaOrder, 3);
  EXPECT_TRUE(d.Rows()[0].lu2);
  d.CBOK()->click();
  EXPECT_TRUE(d.Rows()[0].ticked);
  EXPECT_EQ(d.List()->item(0, 0)->text(), "X");
  EXPECT_EQ(d.List()->item(0, 5)->text(), "2,00");  // the proposal, not the edit
  d.SelectRow(1);
  EXPECT_FALSE(d.CQTA()->isEnabled());
  EXPECT_TRUE(d.CBOK()->isEnabled());
}

}  // namespace
}  // namespace documents::lists
