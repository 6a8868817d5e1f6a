#include "warehouse/stock/inventario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/progwin.h"
#include "documents/lines/modqp.h"
#include "items/core/qta4sede.h"
#include "items/logic/item_startup.h"
#include "warehouse/stock/stock_test_support.h"

namespace warehouse {
namespace {

using testsupport::Chain;
using testsupport::LineSpec;
using testsupport::SiteRows;
using Event = rt::RecordingSink::Event;

// An item's recomputed figures.
struct Figures {
  double giacenza = 0, valore = 0, ord = 0, pre = 0, qtaAcq = 0, totAcq = 0, qtaVend = 0, totVend = 0;
  friend bool operator==(const Figures&, const Figures&) = default;
};
void PrintTo(const Figures& f, std::ostream* os) {
  *os << "{giac " << f.giacenza << ", val " << f.valore << ", ord " << f.ord << ", pre " << f.pre << ", acq "
      << f.qtaAcq << "/" << f.totAcq << ", vend " << f.qtaVend << "/" << f.totVend << "}";
}

class InventarioTest : public testsupport::StockTest {
 protected:
  Figures FiguresOf(const std::string& code) {
    items::ITEMS it({}, true, true);
    EXPECT_TRUE(Item(it, code)) << code;
    return {rt::Round(it.GIACENZA(), 3), rt::Round(it.VALORE(), 2), rt::Round(it.QTA_ORD(), 3),
            rt::Round(it.QTA_PRE(), 3),  rt::Round(it.QTA_ACQ(), 3), rt::Round(it.TOT_ACQ(), 2),
            rt::Round(it.QTA_VEND(), 3), rt::Round(it.TOT_VEND(), 2)};
  }
  std::vector<std::string> Warnings() { return sink_.Texts(Event::Warning); }
};

// One document of a journal case.
struct Doc {
  const char* protocol;
  const char* causale;
  Chain chain;
  LineSpec line;
  int year = 2024;
};

struct JournalCase {
  const char* name;
  const char* itemKind;
  std::vector<Doc> docs;
  Figures expected;
};

LineSpec L(const char* m, double qta, double costoC = 0, double costoS = 0, double costoV = 0) {
  LineSpec l;
  l.code = "A1";
  l.m = m;
  l.qta = qta;
  l.costoC = costoC;
  l.costoS = costoS;
  l.costoV = costoV;
  return l;
}
LineSpec Second(LineSpec l, double uc) {
  l.lu2 = true;
  l.uc = uc;
  return l;
}

TEST_F(InventarioTest, JournalLinesGiveTheItemsTotals) {
  const JournalCase cases[] = {
      {"no lines: every total back to 0", "I", {}, {}},
      {"sales DDT 5 and its credit note 2: the credit note lowers the sold figures",
       "I",
       {{"1", "BVD", Chain::kDdt, L("X", 5, 0, 4, 10)}, {"2", "BVN", Chain::kCreditNote, L("X", 2, 4, 0, 10)}},
       {-3, -12, 0, 0, 0, 0, 3, 30}},
      {"purchase invoice 10 at 4, credit note 2 at 4 (its price in COSTO_S, as the row save writes it)",
       "I",
       {{"1", "BAF", Chain::kInvoice, L("X", 10, 4)}, {"2", "BAN", Chain::kCreditNote, L("X", 2, 0, 4)}},
       {8, 32, 0, 0, 8, 32, 0, 0}},
      {"purchase credit note in the second unit: 24 at 10 per second unit is 2 stock units and 240",
       "I",
       {{"1", "BAN", Chain::kCreditNote, Second(L("X", 24, 0, 10), 12)}},
       {-2, -240, 0, 0, -2, -240, 0, 0}},
      {"purchase DDT in the second unit, 24 of 12 each: 2 in stock",
       "I",
       {{"1", "BAD", Chain::kDdt, Second(L("X", 24, 5), 12)}},
       {2, 120, 0, 0, 2, 120, 0, 0}},
      {"second unit with quantity 0 moves nothing", "I", {{"1", "BAD", Chain::kDdt, Second(L("X", 0, 5), 12)}}, {}},
      {"second unit with coefficient 0 counts the quantity as entered",
       "I",
       {{"1", "BAD", Chain::kDdt, Second(L("X", 3, 5), 0)}},
       {3, 0, 0, 0, 3, 0, 0, 0}},
      {"orders feed ordered and committed quantities, never stock",
       "I",
       {{"1", "BVO", Chain::kOrder, L("O", 4)}, {"2", "BAO", Chain::kOrder, L("O", 6)}},
       {0, 0, 6, 4, 0, 0, 0, 0}},
      {"a job order's C line moves the stock as its row save moved it, and counts in the statistics",
       "I",
       {{"1", "BAF", Chain::kInvoice, L("C", 3, 2)}, {"2", "BVF", Chain::kInvoice, L("C", 1, 0, 2, 9)}},
       {2, 4, 0, 0, 3, 6, 1, 9}},
      {"a movement carried from another year, or a line without header, counts nothing",
       "I",
       {{"1", "M_C", Chain::kMovement, L("X", 3, 2), 2023}, {"9", "", Chain::kDdt, L("X", 3, 2)}},
       {}},
      {"a DDT dated in the previous year counts in the year folder that holds it, as its save booked it",
       "I",
       {{"1", "BVD", Chain::kDdt, L("X", 3, 0, 4, 10), 2023}},
       {-3, -12, 0, 0, 0, 0, 3, 30}},
      {"open orders of another year (carried into this one) still count",
       "I",
       {{"1", "BVO", Chain::kOrder, L("O", 3), 2023}, {"2", "BAO", Chain::kOrder, L("O", 2), 2023}},
       {0, 0, 2, 3, 0, 0, 0, 0}},
      {"other movements load and unload by letter 3",
       "I",
       {{"1", "M_C", Chain::kMovement, L("X", 7, 2)}, {"2", "M_S", Chain::kMovement, L("X", 2, 0, 2)}},
       {5, 10, 0, 0, 0, 0, 0, 0}},
      {"other movements of a customer or a supplier count in the statistics as their rows' save counts them",
       "I",
       {{"1", "SVS", Chain::kMovement, L("X", 3, 0, 2, 5)},
        {"2", "RVC", Chain::kMovement, L("X", 1, 2, 0, 5)},
        {"3", "RAC", Chain::kMovement, L("X", 4, 3)}},
       {2, 8, 0, 0, 4, 12, 2, 10}},
      {"a service keeps no stock but its statistics",
       "P",
       {{"1", "BAF", Chain::kInvoice, L("X", 3, 2)}, {"2", "BVF", Chain::kInvoice, L("X", 1, 0, 2, 9)}},
       {0, 0, 0, 0, 3, 6, 1, 9}},
      {"negative stock keeps its average", "I", {{"1", "BVD", Chain::kDdt, L("X", 5, 0, 10, 20)}},
       {-5, -50, 0, 0, 0, 0, 5, 100}},
  };
  for (const JournalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearYear();
    AddItem("A1", c.itemKind, 99, 990);
    for (const Doc& d : c.docs) {
      if (d.protocol != std::string("9")) AddHeader(d.protocol, d.causale, D(d.year, 3, 1));
      AddLine(d.protocol, d.chain, d.line);
    }
    const InventarioOutcome out = INVENTARIO("2024");
    EXPECT_TRUE(out.ran);
    EXPECT_EQ(FiguresOf("A1"), c.expected);
    EXPECT_TRUE(SiteRowsOf("A1").empty());
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    sink_.Clear();
  }
}

TEST_F(InventarioTest, AverageAndLastDocumentFields) {
  AddItem("A1");
  {
    items::ITEMS it;
    ASSERT_TRUE(Item(it, "A1"));
    it.ULT_ACQ(D(2024, 5, 1));
    it.NDOC_A("OLD");
    it.COSTO_MED(7);
    it.VEND_MED(3);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  AddHeader("1", "BAD", D(2024, 2, 1), "", "ROSSI", "D1");
  AddLine("1", Chain::kDdt, L("X", 2, 5));
  AddHeader("2", "BAF", D(2024, 5, 1), "", "BIANCHI", "F7");
  AddLine("2", Chain::kInvoice, L("X", 2, 6));
  AddHeader("3", "BVD", D(2024, 6, 1), "", "CLIENTE", "V3");
  AddLine("3", Chain::kDdt, Second(L("X", 12, 0, 0.5, 2), 6));
  AddHeader("4", "BVN", D(2024, 7, 1), "", "CLIENTE", "N1");
  AddLine("4", Chain::kCreditNote, L("X", 2, 5, 0, 12));
  INVENTARIO("2024");
  items::ITEMS it({}, true, true);
  ASSERT_TRUE(Item(it, "A1"));
  // The purchase dated the same day as the stored one replaces it.
  EXPECT_EQ(it.ULT_ACQ(), D(2024, 5, 1));
  EXPECT_EQ(rt::AllTrim(it.NDOC_A()), "F7");
  EXPECT_DOUBLE_EQ(it.COSTO_ULT(), 6);
  EXPECT_DOUBLE_EQ(it.COSTO_MED(), 5.5);
  EXPECT_EQ(rt::RTrim(it.FORN_PRE()), "ROSSI");  // the first purchase met
  // Sold 2 (12 in the second unit of 6) then 2 returned: 0 sold keeps the average.
  EXPECT_DOUBLE_EQ(it.QTA_VEND(), 0);
  EXPECT_DOUBLE_EQ(it.VEND_MED(), 3);
  EXPECT_EQ(it.ULT_VEND(), D(2024, 6, 1));  // a credit note is no sale
  EXPECT_DOUBLE_EQ(it.VEND_ULT(), 12);      // price per stock unit
  EXPECT_EQ(rt::AllTrim(it.NDOC_V()), "V3");
  EXPECT_DOUBLE_EQ(it.GIACENZA(), 4);
  EXPECT_DOUBLE_EQ(it.VALORE(), 26);  // 10 + 12 bought, 6 sold (0.5 x 6 x 2), 10 returned
  EXPECT_DOUBLE_EQ(it.VALOR_M(), 6.5);
}

TEST_F(InventarioTest, PurchaseOfAnEarlierDayKeepsTheLastPurchase) {
  AddItem("A1");
  {
    items::ITEMS it;
    ASSERT_TRUE(Item(it, "A1"));
    it.ULT_ACQ(D(2024, 5, 1));
    it.NDOC_A("KEPT");
    it.FORN_PRE("PRIMO");
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  AddHeader("1", "BAD", D(2024, 4, 1), "", "ALTRO", "D1");
  AddLine("1", Chain::kDdt, L("X", 1, 5));
  INVENTARIO("2024");
  items::ITEMS it({}, true, true);
  ASSERT_TRUE(Item(it, "A1"));
  EXPECT_EQ(rt::AllTrim(it.NDOC_A()), "KEPT");
  EXPECT_EQ(rt::RTrim(it.FORN_PRE()), "PRIMO");
}

TEST_F(InventarioTest, SitesFromLinesTransfersAndOpeningRows) {
  AddSite("SEDE A");
  AddSite("SEDE B");
  for (const char* code : {"A1", "A2", "A3", "A4"}) AddItem(code);
  // A1: opening 10 (untracked last year), 4 loaded at A, 3 moved from A to B,
  // then a sale at the main site.
  AddHeader("0", "__C", D(2024, 1, 1));
  LineSpec open = L("X", 10, 1);
  AddLine("0", Chain::kMovement, open);
  AddHeader("1", "BAD", D(2024, 2, 1), "SEDE A");
  AddLine("1", Chain::kDdt, L("X", 4, 1));
  AddHeader("2", "MI_", D(2024, 3, 1), "SEDE B", "SEDE A");
  AddLine("2", Chain::kMovement, L("", 3));
  AddHeader("3", "BVD", D(2024, 4, 1));
  AddLine("3", Chain::kDdt, L("X", 2, 0, 1));
  // A2: last year's rows at B and main, opening 6 in the document; one unload at B.
  LineSpec open2 = L("X", 6, 1);
  open2.code = "A2";
  AddLine("0", Chain::kMovement, open2);
  AddOpeningRow("A2", "SEDE B", 5);
  AddOpeningRow("A2", "", 1);
  LineSpec l2 = L("X", 1, 0, 1);
  l2.code = "A2";
  AddHeader("4", "BVD", D(2024, 5, 1), "SEDE B");
  AddLine("4", Chain::kDdt, l2);
  // A3: moves at the main site only: untracked.
  LineSpec l3 = L("X", 5, 1);
  l3.code = "A3";
  AddLine("1x", Chain::kDdt, l3);
  AddHeader("1x", "BAD", D(2024, 2, 2));
  // A4: an unregistered site.
  LineSpec l4 = L("X", 2, 1);
  l4.code = "A4";
  AddHeader("5", "BAD", D(2024, 2, 3), "SEDE X");
  AddLine("5", Chain::kDdt, l4);

  const InventarioOutcome out = INVENTARIO("2024");
  EXPECT_TRUE(out.sitesRebuilt);
  EXPECT_EQ(FiguresOf("A1").giacenza, 12);
  EXPECT_EQ(SiteRowsOf("A1"), (SiteRows{{"", 8}, {"SEDE A", 1}, {"SEDE B", 3}}));
  EXPECT_EQ(FiguresOf("A2").giacenza, 5);
  EXPECT_EQ(SiteRowsOf("A2"), (SiteRows{{"", 1}, {"SEDE B", 4}}));
  EXPECT_EQ(FiguresOf("A3").giacenza, 5);
  EXPECT_TRUE(SiteRowsOf("A3").empty());
  EXPECT_EQ(FiguresOf("A4").giacenza, 2);
  EXPECT_TRUE(SiteRowsOf("A4").empty());
  ASSERT_EQ(out.dropped.size(), 1u);
  EXPECT_EQ(out.dropped.front().first, "SEDE X");
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings().front().find("SEDE X: 2"), std::string::npos);
}

TEST_F(InventarioTest, NoRegisteredSiteWritesNoRow) {
  AddItem("A1");
  AddHeader("1", "BAD", D(2024, 2, 1), "");
  AddLine("1", Chain::kDdt, L("X", 4, 1));
  SetSiteRows("A1", {{"", 1}, {"OLD", 3}});
  INVENTARIO("2024");
  EXPECT_EQ(FiguresOf("A1").giacenza, 4);
  EXPECT_TRUE(SiteRowsOf("A1").empty());
}

TEST_F(InventarioTest, TakingsLowerStockAndValueAtTheMainSite) {
  AddSite("SEDE A");
  AddItem("T1", "I", 3, 30);
  AddItem("T2", "I");
  AddItem("T3", "I");
  AddItem("T4", "P");
  // T1: 3 bought, 3 sold at the till: stock 0, value 0 whatever the takings value.
  AddHeader("1", "BAD", D(2024, 2, 1));
  LineSpec l = L("X", 3, 10);
  l.code = "T1";
  AddLine("1", Chain::kDdt, l);
  AddTaking("T1", 2, 11);
  AddTaking("T1", 1, 5);
  // T2: 10 at 10 each at site A, 3 sold at the till for a stock value of 27.
  AddHeader("2", "BAD", D(2024, 2, 1), "SEDE A");
  l.code = "T2";
  l.qta = 10;
  AddLine("2", Chain::kDdt, l);
  AddTaking("T2", 3, 27);
  // T3: takings only; T4: a service.
  AddTaking("T3", 4, 8);
  AddTaking("T4", 1, 0, "P");
  AddTaking("", 9, 9);

  INVENTARIO("2024");
  EXPECT_EQ(FiguresOf("T1"), (Figures{0, 0, 0, 0, 3, 30, 3, 0}));
  const Figures t2 = FiguresOf("T2");
  EXPECT_EQ(t2.giacenza, 7);
  EXPECT_EQ(t2.valore, 73);
  items::ITEMS it({}, true, true);
  ASSERT_TRUE(Item(it, "T2"));
  EXPECT_NEAR(it.VALOR_M(), 73.0 / 7, 1e-5);
  EXPECT_EQ(SiteRowsOf("T2"), (SiteRows{{"", -3}, {"SEDE A", 10}}));
  // An untracked item: its stock, below 0, is all at the main site.
  EXPECT_EQ(FiguresOf("T3").giacenza, -4);
  EXPECT_TRUE(SiteRowsOf("T3").empty());
  const SiteStock s = TESTQ4SEDE("T3", "");
  EXPECT_TRUE(s.untracked);
  EXPECT_EQ(FiguresOf("T4").giacenza, 0);
}

// The VALOR_M of a service or processing step is the cost typed on its
// card: its journal lines and takings leave it as it is, its statistics are
// written. A complex item, which keeps no stock either, and a stock item
// whose stock came back to 0 lose their average.
TEST_F(InventarioTest, TheCostOnAServicesCardOutlivesTheRecomputation) {
  const struct {
    const char* code;
    const char* kind;
    double valorM;  // on the card before, recomputed after
    double after;
  } cases[] = {{"S1", "P", 30, 30}, {"S2", "P", 12.5, 12.5}, {"C1", "C", 8, 0}, {"I1", "I", 4, 0}};
  for (const auto& c : cases) {
    AddItem(c.code, c.kind);
    items::ITEMS it;
    ASSERT_TRUE(Item(it, c.code) && it.RLock());
    ASSERT_TRUE(it.VALOR_M(c.valorM) && it.Commit());
    it.Unlock();
  }
  // S1 bought and sold, S2 sold at the till, I1 bought and sold whole.
  const std::pair<const char*, LineSpec> lines[] = {
      {"S1", L("X", 3, 2)}, {"S1", L("X", 1, 0, 2, 9)}, {"I1", L("X", 2, 4)}, {"I1", L("X", 2, 0, 4, 10)}};
  const char* causali[] = {"BAF", "BVF", "BAF", "BVF"};
  for (size_t i = 0; i < std::size(lines); ++i) {
    const std::string protocol = std::to_string(i + 1);
    AddHeader(protocol, causali[i], D(2024, 3, 1));
    LineSpec l = lines[i].second;
    l.code = lines[i].first;
    AddLine(protocol, Chain::kInvoice, l);
  }
  AddTaking("S2", 1, 0, "P");

  INVENTARIO("2024");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    items::ITEMS it({}, true, true);
    ASSERT_TRUE(Item(it, c.code));
    EXPECT_DOUBLE_EQ(it.VALOR_M(), c.after);
    EXPECT_EQ(it.GIACENZA(), 0);
    EXPECT_EQ(it.VALORE(), 0);
  }
  EXPECT_EQ(FiguresOf("S1"), (Figures{0, 0, 0, 0, 3, 6, 1, 9}));
  EXPECT_EQ(FiguresOf("S2").qtaVend, 1);
}

TEST_F(InventarioTest, MissingItemsAreCreatedAndCompletedFromThePreviousYear) {
  const std::string previous = shell::Glob().dataFolder + "2023/";
  std::filesystem::create_directories(previous);
  data::testsupport::MakeTables({folders_.data, folders_.program, previous}, {"ITEMS"});
  {
    items::ITEMS old(previous);
    ASSERT_TRUE(old.Append());
    old.CODICE("N1");
    old.DESCRIZ("VITE M6");
    old.LISTINO1(1.5);
    old.UNITA("PZ");
    ASSERT_TRUE(old.Commit());
    old.Unlock();
  }
  AddItem("A0");  // the item table stands elsewhere: the kind comes from the line
  AddHeader("1", "BAD", D(2024, 2, 1));
  LineSpec l = L("X", 4, 2);
  l.code = "N1";
  l.tipo = "B";
  AddLine("1", Chain::kDdt, l);
  l.code = "N2";
  AddLine("1", Chain::kDdt, l);
  AddTaking("N3", 1, 0);

  const InventarioOutcome out = INVENTARIO("2024");
  EXPECT_EQ(out.created, (std::vector<std::string>{"N1", "N2", "N3"}));
  items::ITEMS it({}, true, true);
  ASSERT_TRUE(Item(it, "N1"));
  EXPECT_EQ(rt::AllTrim(it.TIPO()), "B");
  EXPECT_EQ(rt::RTrim(it.DESCRIZ()), "VITE M6");
  EXPECT_DOUBLE_EQ(it.LISTINO1(), 1.5);
  EXPECT_DOUBLE_EQ(it.GIACENZA(), 4);
  ASSERT_TRUE(Item(it, "N2"));
  EXPECT_TRUE(rt::AllTrim(it.DESCRIZ()).empty());
  EXPECT_DOUBLE_EQ(it.GIACENZA(), 4);
  ASSERT_TRUE(Item(it, "N3"));
  EXPECT_DOUBLE_EQ(it.GIACENZA(), -1);
}

// A line held by another workstation while the item codes were widened
// keeps its old code: recomputing then would make a second item of it.
TEST_F(InventarioTest, WhatTheCodeConversionLeftIsFinishedFirst) {
  const std::string five = std::string(11, ' ') + "5";
  AddItem(five);
  LineSpec bought = L("X", 30, 1), sold = L("X", 3, 0, 1, 2);
  bought.code = sold.code = five;
  AddHeader("1", "BAD", D(2024, 2, 1));
  AddLine("1", Chain::kDdt, bought);
  AddHeader("2", "BVD", D(2024, 3, 1));
  AddLine("2", Chain::kDdt, sold);
  db::DbServer other;
  ASSERT_TRUE(other.OpenIn(folders_.year, "giormag", true));
  ASSERT_TRUE(other.GoTo(2) && other.RLock());
  EXPECT_EQ(items::TESTARTCOD().refused, std::vector<std::string>{"GIORMAG 2"});

  EXPECT_FALSE(INVENTARIO("2024").ran);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings().front().find("conversione dei codici"), std::string::npos);
  items::ITEMS it({}, true, true);
  EXPECT_FALSE(Item(it, five)) << "no item made of the old code";

  other.Close();
  const InventarioOutcome out = INVENTARIO("2024");
  EXPECT_TRUE(out.ran);
  EXPECT_TRUE(out.created.empty());
  EXPECT_EQ(FiguresOf(" " + five).giacenza, 27);
  EXPECT_FALSE(items::ItemCodeConversionPending());
}

TEST_F(InventarioTest, LockedItemTableChangesNothingAndSaysSo) {
  AddItem("A1", "I", 5, 50);
  AddHeader("1", "BAD", D(2024, 2, 1));
  AddLine("1", Chain::kDdt, L("X", 1, 1));
  items::ITEMS other;
  ASSERT_TRUE(other.FLock());
  const InventarioOutcome out = INVENTARIO("2024");
  other.Unlock();
  EXPECT_FALSE(out.ran);
  EXPECT_EQ(FiguresOf("A1").giacenza, 5);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings().front().find("non è stata ricalcolata"), std::string::npos);
}

TEST_F(InventarioTest, BusySiteTableKeepsItsRowsAndTotalsAreRebuilt) {
  AddSite("SEDE A");
  AddItem("A1", "I", 5, 50);
  SetSiteRows("A1", {{"", 1}, {"SEDE A", 4}});
  AddHeader("1", "BAD", D(2024, 2, 1), "SEDE A");
  AddLine("1", Chain::kDdt, L("X", 2, 1));
  QTASEDE other;
  ASSERT_TRUE(other.FLock());
  const InventarioOutcome out = INVENTARIO("2024");
  other.Unlock();
  EXPECT_TRUE(out.ran);
  EXPECT_FALSE(out.sitesRebuilt);
  EXPECT_EQ(FiguresOf("A1").giacenza, 2);
  EXPECT_EQ(SiteRowsOf("A1"), (SiteRows{{"", 1}, {"SEDE A", 4}}));
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings().front().find("alcuni archivi sono occupati"), std::string::npos);
}

TEST_F(InventarioTest, UnclassifiedStockLinesMoveNothingAndAreReported) {
  AddItem("A1");
  AddHeader("1", "MID", D(2024, 2, 1));
  AddLine("1", Chain::kMovement, L("X", 3, 1, 1));
  const InventarioOutcome out = INVENTARIO("2024");
  EXPECT_EQ(out.unclassified, 1);
  EXPECT_EQ(FiguresOf("A1").giacenza, 0);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_NE(Warnings().front().find("senza carico né scarico"), std::string::npos);
}

TEST_F(InventarioTest, ProgressCaptionsAndBar) {
  AddItem("A1");
  AddTaking("A1", 1, 0);
  data::PROGWIN progress;
  INVENTARIO("", &progress);  // the working year
  EXPECT_EQ(progress.Caption(), "Verifica giacenza magazzino 2024 - Fase 3 (Lettura corrispettivi)");
  EXPECT_EQ(progress.Message(), " [A1] VENDUTO A1");
  EXPECT_EQ(progress.Maximum(), 1);
}

// The documents of a year booked one by one through the rows' stock effect,
// some dated in the previous year, then recomputed from their lines: every
// figure the bookkeeping keeps comes out the same.
TEST_F(InventarioTest, RecomputationGivesWhatTheBookkeepingGave) {
  AddSite("SEDE A");
  AddSite("SEDE B");
  const std::vector<std::string> codes = {"P1", "P2", "P3", "P4", "P5", "P6"};
  const std::vector<std::string> sites = {"", "SEDE A", "SEDE B"};
  std::mt19937 rng(20240601);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  // Opening stock, large enough that no sale empties an item (the row's stock
  // effect clears the value whenever the stock touches 0; the recomputation
  // applies that rule once, to the year's total).
  AddHeader("0", "__C", D(2024, 1, 1));
  for (size_t i = 0; i < codes.size(); ++i) {
    AddItem(codes[i], "I", 1000, 1000 * (i + 1));
    LineSpec l = L("X", 1000, static_cast<double>(i + 1));
    l.code = codes[i];
    AddLine("0", Chain::kMovement, l);
  }
  struct Kind {
    const char* causale;
    Chain chain;
    int effect;
    const char* mark;
  };
  const Kind kinds[] = {{"BAD", Chain::kDdt, 1, "X"},      {"BAF", Chain::kInvoice, 1, "X"},
                        {"BVD", Chain::kDdt, 2, "X"},      {"BVF", Chain::kInvoice, 2, "X"},
                        {"BVN", Chain::kCreditNote, 1, "X"}, {"BAN", Chain::kCreditNote, 2, "X"},
                        {"BVO", Chain::kOrder, 0, "O"},    {"BAO", Chain::kOrder, 0, "O"},
                        {"M_C", Chain::kMovement, 1, "X"}, {"M_S", Chain::kMovement, 2, "X"},
                        {"MI_", Chain::kMovement, 0, ""},
                        // Lines of documents charged to a job order.
                        {"BVD", Chain::kDdt, 2, "C"},      {"BAD", Chain::kDdt, 1, "C"},
                        {"BVF", Chain::kInvoice, 2, "C"}};
  int booked = 0;
  int transfers = 0;
  for (int n = 1; n <= 200; ++n) {
    // The first documents stock every item at both sites, so that transfers
    // find goods to give.
    const bool seed = n <= static_cast<int>(2 * codes.size());
    const Kind& k = seed ? kinds[0] : kinds[pick(std::size(kinds))];
    const std::string protocol = std::to_string(n);
    const std::string site = seed ? sites[1 + n % 2] : sites[pick(3)];
    std::string giving;
    const bool transfer = k.causale == std::string("MI_");
    if (transfer) {
      // Any site gives, the main one (blank) included.
      giving = sites[pick(3)];
      if (giving == site) continue;
    }
    std::vector<documents::RowEntry> rows;
    std::vector<documents::ChangeEntry> changes;
    std::vector<LineSpec> lines;
    const int count = seed ? 1 : 1 + pick(3);
    for (int r = 0; r < count; ++r) {
      LineSpec l;
      l.code = seed ? codes[(n - 1) / 2] : codes[pick(codes.size())];
      l.m = k.mark;
      l.qta = seed ? 50 : 1 + pick(9);
      const double cost = 1 + pick(20);
      (k.effect == 2 ? l.costoS : l.costoC) = cost;
      if (k.effect == 0) l.costoC = l.costoS = cost;
      l.costoV = cost * 2;
      // A transfer gives only from a site that holds the goods.
      if (transfer) {
        // Three lines at most of 3 each: the giving row never runs out.
        l.qta = 1 + pick(3);
        const SiteStock s = TESTQ4SEDE(l.code, giving);
        if (s.untracked || s.qty < 9) continue;
      }
      documents::RowEntry row;
      row.recno = static_cast<uint32_t>(r + 1);
      row.code = l.code;
      row.unitCost = cost;  // a transfer's cost moves no value
      row.tipo = "I";
      row.nextrig = rt::PadL(protocol, 12) + rt::PadL(std::to_string(r + 1), 5);
      rows.push_back(row);
      documents::ChangeEntry c;
      c.row = row.recno;
      c.qty = l.qta;
      c.op = documents::kOpChange;
      c.mark = k.mark;
      changes.push_back(c);
      lines.push_back(l);
    }
    if (lines.empty()) continue;
    const std::string causale = k.causale;
    ASSERT_TRUE(documents::MODQP(changes, rows, causale.substr(1, 1), causale.substr(2, 1), site, giving, k.effect))
        << causale << " " << n;
    // A document confirmed with a date of the previous year counts where it
    // is stored, as its save booked it.
    const bool lastYear = causale[0] == 'B' && pick(8) == 0;
    AddHeader(protocol, causale, lastYear ? D(2023, 12, 1 + pick(28)) : D(2024, 1 + pick(12), 1 + pick(28)), site,
              giving);
    for (const LineSpec& l : lines) AddLine(protocol, k.chain, l);
    ++booked;
    if (transfer) ++transfers;
  }
  ASSERT_GT(booked, 100);
  ASSERT_GT(transfers, 3);
  std::map<std::string, std::pair<Figures, SiteRows>> before;
  for (const std::string& code : codes) before[code] = {FiguresOf(code), SiteRowsOf(code)};

  const InventarioOutcome out = INVENTARIO("2024");
  ASSERT_TRUE(out.sitesRebuilt);
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    Figures f = FiguresOf(code);
    // The bookkeeping leaves the purchase and sale statistics to the row save.
    f.qtaAcq = f.totAcq = f.qtaVend = f.totVend = 0;
    EXPECT_EQ(f, before[code].first);
    EXPECT_EQ(SiteRowsOf(code), before[code].second);
  }
  EXPECT_TRUE(Warnings().empty());
}

}  // namespace
}  // namespace warehouse
