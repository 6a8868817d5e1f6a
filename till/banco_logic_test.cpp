/*
 * Drives counter sales through BancoSale without a window and checks what they leave in memory and
 * in the tables. A test puts items and customers into the test tables, opens a till, rings up
 * lines with SALVARIGA, the keypad or CALCAPP, and may close the sale with INCASSA. Until the
 * close the lines stand in S_VCORR and stock has already moved; the close writes them to VCORRISP
 * under a sale number. Messages go to the recording sink, and an answer to a question must be
 * queued there before the call that asks it.
 */
#include "till/banco_logic.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "documents/form/conversion_note.h"
#include "documents/form/dead_conversion_test_support.h"
#include "items/core/qta4sede.h"
#include "platform/rt/number.h"
#include "records/npro.h"
#include "till/crecorr.h"
#include "till/till_test_support.h"
#include "till/vcorrisp.h"

namespace till {
namespace {

using testsupport::TillTest;
using Event = rt::RecordingSink::Event;

// The helpers read the tables through handles of their own, so the checks see what was written and
// not just what the sale object remembers.
class BancoTest : public TillTest {
 protected:
  // The archive's records in file order.
  struct ArchiveRow {
    // The text fields are held trimmed, except tr and tipo, which keep their blanks: a goods line
    // is therefore found by tr equal to one space, the total row by "X".
    std::string nvend, code, tr, tipo, ncomp, cf, nome;
    double qta, prezzo, tprezzo, valore;
  };
  // Order 0 walks the rows as they were appended, so rows of several sales closed in one test
  // follow each other and can be addressed by a running index.
  std::vector<ArchiveRow> Archive() {
    std::vector<ArchiveRow> rows;
    VCORRISP a({}, true, true);
    a.SetOrder(0);
    for (a.GoTop(); !a.Eof(); a.Skip(1)) {
      rows.push_back({rt::AllTrim(a.NVEND()), rt::AllTrim(a.CODICE()), a.TR(), a.TIPO(), rt::AllTrim(a.N_COMP()),
                      rt::AllTrim(a.CF()), rt::AllTrim(a.NOME()), a.QTA(), a.PREZZO(), a.T_PREZZO(), a.VALORE()});
    }
    return rows;
  }
  // Counts only rows whose NO_V is a single space. A till's reservation row stands in the same
  // table but is not counted, so an open till without lines gives 0.
  int OpenLines() {
    S_VCORR t({}, true, true);
    int n = 0;
    for (t.SetOrder(0), t.GoTop(); !t.Eof(); t.Skip(1)) n += t.NO_V() == " " ? 1 : 0;
    return n;
  }
  // Builds the cursor from what the table holds now: column 2 gives the quantity without decimals,
  // any other column the price with two. It moves the record pointer of the sale's own table, and
  // the line index must exist.
  KeypadCursor Cell(BancoSale& s, size_t line, int column) {
    const SaleLine& l = s.Lines()[line];
    S_VCORR& t = s.Table();
    t.GoTo(l.recno);
    const std::string text = column == 2 ? rt::FormatFixed(t.QTA(), 0) : rt::FormatFixed(t.PREZZO(), 2);
    return {l.recno, column, text};
  }
  // All keys get the same cursor, so its text is not refreshed between them. Use Cell for each key
  // where the sum depends on the cell's present content.
  void Keys(BancoSale& s, std::initializer_list<const char*> keys, const KeypadCursor& cursor) {
    for (const char* k : keys) s.CALCT(k, cursor);
  }
};

TEST_F(BancoTest, NewTillTakesTheLoggedOperatorAndASecondTheNextFreeOne) {
  // Both tills must stay alive through the test: an operator counts as taken while his till is
  // open, which is what pushes the second till to MARIO and leaves none for the third.
  BancoSale first("", {});
  ASSERT_FALSE(first.Closed());
  EXPECT_EQ(first.TillOperator(), "CASSA          ");
  EXPECT_TRUE(first.OperatorMode());
  BancoSale second("", {});
  EXPECT_EQ(second.TillOperator(), "MARIO          ");
  // Every seller has a till: the third closes as it opens, and says why.
  BancoSale third("", {});
  EXPECT_TRUE(third.Closed());
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{
                "La vendita al dettaglio non è stata avviata: ogni operatore che può vendere al banco ha già una "
                "vendita aperta (CASSA, MARIO).\rChiudere una di quelle vendite, oppure dare i diritti \"V - "
                "Venditore\" o \"M - Manager\" a un altro operatore in Servizi > Operatori."}));
}

// An operator who may not sell (a storekeeper) where no operator may: no
// till opens, and the clerk is told where sellers are made.
TEST_F(BancoTest, NoSellerAtAllKeepsTheTillClosedAndSaysWhereSellersAreMade) {
  {
    // Every operator row gets the right "A" alone, so neither V nor M is left in the table. Each
    // row is locked before it is written and unlocked after its commit.
    auto t = data::OpenTable("OPER");
    for (t->GoTop(); !t->Eof(); t->Skip(1)) {
      ASSERT_TRUE(t->RLock());
      t->PutText("DIRITTI", "A");
      ASSERT_TRUE(t->Commit());
      t->Unlock();
    }
  }
  shell::Glob().operatorName = "MARIO";
  BancoSale till("", {});
  EXPECT_TRUE(till.Closed());
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{
                "La vendita al dettaglio non è stata avviata: nessun operatore può vendere al banco.\rVendono gli "
                "operatori con diritti \"V - Venditore\" o \"M - Manager\": i diritti si danno in Servizi > "
                "Operatori (Modifica operatore, \"Diritti\")."}));
  EXPECT_EQ(OpenLines(), 0);
  // OpenLines would not see a reservation, so the table itself is read: its first record must
  // already be the end of file.
  S_VCORR t({}, true, true);
  t.SetOrder(0);
  t.GoTop();
  EXPECT_TRUE(t.Eof()) << "no reservation row is left";
}

// The till moves the stock of items a conversion may have moved too: the
// conversions stopped programs left are undone when it opens, before its
// first sale, and the books read from disk are back as they were.
TEST_F(BancoTest, TheTillOpensOnceTheConversionsOfStoppedProgramsAreUndone) {
  data::testsupport::MakeTables(folders_, {"MOVIDOC", "GIORMAG"});
  std::string before;
  // The helper leaves the interrupted conversion and fills before with the state the books must
  // return to. It checks with assertions of its own, hence the HasFailure test before going on.
  const uint32_t order = documents::form::testsupport::LeaveDeadConversion(&before);
  ASSERT_FALSE(HasFailure());
  // Messages from the preparation are dropped here, so the single notice counted below can only
  // come from opening the till.
  sink_.Clear();
  auto s = NewTill();
  ASSERT_FALSE(s->Closed());
  EXPECT_EQ(documents::form::testsupport::ConversionBooks(), before);
  EXPECT_FALSE(documents::form::ConversionNoteOf(order));
  const std::vector<std::string> told = sink_.Texts(Event::Information);
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_NE(told[0].find("Conversione interrotta"), std::string::npos) << told[0];
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << ::testing::PrintToString(sink_.Texts(Event::Warning));
}

// Choosing an operator in the customer box is how a new till changes hands. A refused choice must
// change nothing but the list: the till keeps MARIO and still accepts another choice.
TEST_F(BancoTest, ChoosingAnOperatorWhoHasASaleKeepsOperatorMode) {
  auto mario = NewTill();  // CASSA
  BancoSale other("", {});  // MARIO, operator mode
  ASSERT_EQ(other.TillOperator(), "MARIO          ");
  // CASSA already holds a till: refused, and dropped from the choice.
  other.SelectCustomerBox("CASSA          ");
  EXPECT_TRUE(other.OperatorMode());
  EXPECT_EQ(other.TillOperator(), "MARIO          ");
  EXPECT_EQ(sink_.Texts(Event::Warning), (std::vector<std::string>{"L'operatore CASSA ha già aperto una vendita !"}));
  EXPECT_EQ(other.CustomerBoxEntries(), (std::vector<std::string>{"MARIO          "}));
}

// Price 10 with 22 % VAT gives 12.20, so two units make 24.40. Stock goes from 10 to 8 and its
// value to 8 x 5 = 40, while the sold total is kept without VAT: 2 x 10 = 20.
TEST_F(BancoTest, SameCodeTwiceMakesOneLineAndMovesStockAndStatistics) {
  AddStockItem("1", 10, 10);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_EQ(s->Lines().size(), 1u);
  EXPECT_DOUBLE_EQ(s->Lines()[0].qty, 2);
  EXPECT_DOUBLE_EQ(s->Lines()[0].price, 12.20);
  EXPECT_DOUBLE_EQ(Stock("1"), 8);
  EXPECT_DOUBLE_EQ(ItemNum("1", "VALORE"), 40);
  EXPECT_DOUBLE_EQ(ItemNum("1", "QTA_VEND"), 2);
  EXPECT_NEAR(ItemNum("1", "TOT_VEND"), 20, 0.001);
  S_VCORR& t = s->Table();
  // The line's row carries a copy of the stock figure, which must follow the second sale as well
  // and not stay at the 9 of the first.
  t.GoTo(s->Lines()[0].recno);
  EXPECT_DOUBLE_EQ(t.GIACENZA(), 8);
  EXPECT_DOUBLE_EQ(s->Amount(), 24.40);
  EXPECT_TRUE(s->Controls().incassa);
}

// Choosing a customer prices the lines already in the sale again: 122 less 10 % is 109.80, and the
// discount field stays 0 because the price already contains it. CREDITO is offered only while a
// customer is chosen.
TEST_F(BancoTest, CustomerConditionsPriceTheLines) {
  AddStockItem("1", 10, 100);
  AddCustomer("ROSSI", "2", 10);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  EXPECT_DOUBLE_EQ(s->Lines()[0].price, 122);
  // Discount tables off: the customer's discount goes into the price.
  s->SelectCustomerBox(rt::PadR("ROSSI", 30));
  EXPECT_DOUBLE_EQ(s->Lines()[0].price, 109.80);
  EXPECT_DOUBLE_EQ(s->Lines()[0].discount, 0);
  EXPECT_NE(std::find(s->PaymentEntries().begin(), s->PaymentEntries().end(), "CREDITO"), s->PaymentEntries().end());
  s->SelectCustomerBox(kNoCustomer);
  EXPECT_EQ(std::find(s->PaymentEntries().begin(), s->PaymentEntries().end(), "CREDITO"), s->PaymentEntries().end());
}

TEST_F(BancoTest, WithDiscountTablesARuleTakesListOneAndItsDiscount) {
  AddStockItem("1", 10, 100);
  AddStockItem("2", 10, 100);
  AddCustomer("ROSSI", "2", 10);
  {
    // The rule names both the customer and item 1, so item 2 stays without one and shows the other
    // way of pricing in the same sale.
    auto rule = data::OpenTable("TSCONTI");
    ASSERT_TRUE(rule->Append());
    rule->PutText("CF", "C");
    rule->PutText("NOME", "ROSSI");
    rule->PutText("ART", Code("1"));
    rule->PutText("SCONTO", "15");
    rule->PutNum("NSCONTO", 15);
    ASSERT_TRUE(rule->Commit());
    rule->Unlock();
  }
  {
    items::ITEMS t;
    ASSERT_TRUE(items::FindCode(t, Code("2")));
    // List 2 differs from list 1 so that the price tells which was taken: 80 with VAT is 97.60,
    // where list 1 would give 122.
    ASSERT_TRUE(t.RLock() && t.LISTINO2(80) && t.Commit());
    t.Unlock();
  }
  // With this setting on, the discount stays in its own field beside the full price. With it off,
  // as in the test above, it is taken off the price.
  shell::Glob().settings.sconti = true;
  auto s = NewTill();
  s->SelectCustomerBox(rt::PadR("ROSSI", 30));
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_TRUE(s->SALVARIGA(Code("2"), 1));
  // The rule: list 1 with VAT and 15 %; no rule: list 2 with VAT and the
  // customer's 10 %.
  EXPECT_DOUBLE_EQ(s->Lines()[0].price, 122);
  EXPECT_DOUBLE_EQ(s->Lines()[0].discount, 15);
  EXPECT_DOUBLE_EQ(s->Lines()[1].price, 97.60);
  EXPECT_DOUBLE_EQ(s->Lines()[1].discount, 10);
}

// The first answer refuses the return and no line is made; the second accepts it. The third call
// asks nothing, since the line is already a return, and takes it from -1 to -2 while stock rises
// to 2.
TEST_F(BancoTest, NoStockAsksForAReturnAndFurtherUnitsAreReturnsToo) {
  AddStockItem("1", 0, 10, 22, 0);
  auto s = NewTill();
  sink_.AnswerNext(false);
  EXPECT_FALSE(s->SALVARIGA(Code("1"), 1));
  EXPECT_TRUE(s->Lines().empty());
  sink_.AnswerNext(true);
  EXPECT_TRUE(s->SALVARIGA(Code("1"), 1));
  EXPECT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_EQ(s->Lines().size(), 1u);
  EXPECT_DOUBLE_EQ(s->Lines()[0].qty, -2);
  EXPECT_DOUBLE_EQ(Stock("1"), 2);
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 2u);
  // The item was never bought: the return is valued at its price.
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
}

// Another handle holds the item's lock, so neither the line nor the stock may be written.
// SALVARIGA still returns true here: its result does not tell whether a line was added, so look at
// Lines().
TEST_F(BancoTest, LockedItemWritesNothing) {
  const uint32_t recno = AddStockItem("1", 10, 10);
  auto s = NewTill();
  items::ITEMS other;
  other.GoTo(recno);
  ASSERT_TRUE(other.RLock());
  EXPECT_TRUE(s->SALVARIGA(Code("1"), 1));
  EXPECT_TRUE(s->Lines().empty());
  EXPECT_EQ(OpenLines(), 0);
  other.Unlock();
  EXPECT_DOUBLE_EQ(Stock("1"), 10);
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("Riprovare la vendita più tardi."), std::string::npos);
}

TEST_F(BancoTest, QuantityChangesMoveStockAndAreCutToTheStock) {
  AddStockItem("1", 10, 10);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 2));
  const uint32_t line = s->Lines()[0].recno;
  // Only the difference moves: the line goes from 2 to 5, so 3 more leave the stock of 8.
  s->EditQuantity(line, 5);
  EXPECT_DOUBLE_EQ(Stock("1"), 5);
  EXPECT_DOUBLE_EQ(s->Lines()[0].qty, 5);
  // 5 left in stock: 15 is cut to 10.
  s->EditQuantity(line, 15);
  EXPECT_DOUBLE_EQ(s->Lines()[0].qty, 10);
  EXPECT_DOUBLE_EQ(Stock("1"), 0);
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{"La giacenza di ARTICOLO            1 è pari a 5 unità,\rnon è possibile scaricarne 15."}));
  // 0 puts the quantity back; a negative one makes a return.
  s->EditQuantity(line, 0);
  EXPECT_DOUBLE_EQ(s->Lines()[0].qty, 10);
  // The 10 units sold come back and one more is returned: 0 + 10 + 1 = 11.
  s->EditQuantity(line, -1);
  EXPECT_EQ(s->Lines()[0].mark, "Y");
  EXPECT_DOUBLE_EQ(Stock("1"), 11);
  // On a return line a plain 3 means three returned, not three sold. The line goes from -1 to -3
  // and stock from 11 to 13.
  s->EditQuantity(line, 3);
  EXPECT_DOUBLE_EQ(s->Lines()[0].qty, -3);
  EXPECT_DOUBLE_EQ(Stock("1"), 13);
}

// Selling 3 of 1 with negative stock allowed leaves -2. Once it is no longer allowed, cutting the
// change to the stock by plain addition would give 3 + (-2) = 1 and put units back. The line must
// stay at 3 and stock at -2.
TEST_F(BancoTest, NegativeStockLeavesNothingToSellAndNeverRaisesIt) {
  AddStockItem("1", 1, 10);
  shell::Glob().settings.giacenzaMeno = true;
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 3));  // stock -2
  shell::Glob().settings.giacenzaMeno = false;
  const uint32_t line = s->Lines()[0].recno;
  s->EditQuantity(line, 4);
  EXPECT_DOUBLE_EQ(s->Lines()[0].qty, 3);
  EXPECT_DOUBLE_EQ(Stock("1"), -2);
}

// The refused change must be undone in both places that hold the quantity, the line in memory and
// its table row. Stock stays at the 8 left by the first sale.
TEST_F(BancoTest, QuantityChangeOfALockedItemPutsTheOldQuantityBack) {
  const uint32_t recno = AddStockItem("1", 10, 10);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 2));
  items::ITEMS other;
  other.GoTo(recno);
  ASSERT_TRUE(other.RLock());
  s->EditQuantity(s->Lines()[0].recno, 6);
  other.Unlock();
  EXPECT_DOUBLE_EQ(s->Lines()[0].qty, 2);
  S_VCORR& t = s->Table();
  t.GoTo(s->Lines()[0].recno);
  EXPECT_DOUBLE_EQ(t.QTA(), 2);
  EXPECT_DOUBLE_EQ(Stock("1"), 8);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
}

// The cases show the keys at work on a line of 2 at 12.20: "11" adds, so 2 + 3 = 5; "13"
// multiplies, so 2 x 4 = 8; "10" is the decimal point; "14" divides, so 12.20 / 2 = 6.10. "15"
// confirms the entry.
TEST_F(BancoTest, KeypadWritesTheCurrentCell) {
  struct Case {
    std::vector<const char*> keys;
    int column;
    double qty, price;
  };
  const Case cases[] = {
      {{"3", "15"}, 2, 3, 12.20},
      {{"3", "11", "15"}, 2, 5, 12.20},
      {{"11", "3", "15"}, 2, 5, 12.20},
      {{"4", "13", "15"}, 2, 8, 12.20},
      {{"1", "10", "5", "15"}, 3, 2, 1.5},
      {{"14", "15"}, 3, 2, 12.20},       // divided by an empty entry: nothing
      {{"14", "0", "15"}, 2, 2, 12.20},  // divided by zero: nothing
      {{"14", "2", "15"}, 3, 2, 6.10},
      {{"15"}, 2, 2, 12.20},  // 0 is refused and the quantity put back
  };
  for (const Case& c : cases) {
    AddStockItem("9", 100, 10);
    auto s = NewTill();
    ASSERT_TRUE(s->SALVARIGA(Code("9"), 2));
    // The cell is read again for each key, so a key that changes it is followed by one that sees
    // the new content.
    for (const char* k : c.keys) s->CALCT(k, Cell(*s, 0, c.column));
    EXPECT_DOUBLE_EQ(s->Lines()[0].qty, c.qty) << c.keys.size() << " keys, column " << c.column;
    EXPECT_DOUBLE_EQ(s->Lines()[0].price, c.price) << c.keys.size() << " keys, column " << c.column;
    // The line is removed and the till left, so that the next case starts from an empty sale with
    // the operator free again.
    s->RIMUOVI(s->Lines()[0].recno);
    s->ABBANDONA();
  }
}

// Column 1 with no line (record 0) takes the digits as an item code. On an existing line, "14"
// after the digits turns the entry into a choice of operator instead of a division.
TEST_F(BancoTest, KeypadOnTheDescriptionAddsAnItemOrChoosesTheOperator) {
  AddStockItem("123", 10, 10);
  auto s = NewTill();
  Keys(*s, {"1", "2", "3", "15"}, {0, 1, ""});
  ASSERT_EQ(s->Lines().size(), 1u);
  EXPECT_EQ(s->Lines()[0].code, rt::PadR(Code("123"), 20));
  Keys(*s, {"5", "14", "15"}, {s->Lines()[0].recno, 1, "ARTICOLO 123"});
  EXPECT_EQ(s->TillOperator(), "MARIO          ");
}

// Two "S" and one "U" after one item make three lines, not four: a second discount on the total is
// not added. The amounts run 100, less 10 % is 90, less 5 is 85.
TEST_F(BancoTest, RunningTotalWithDiscountDeductionAndReturn) {
  AddStockItem("1", 10, 100, 0);
  AddStockItem("2", 10, 20, 0);
  shell::Glob().settings.sconti = true;
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  s->CALCAPP("S", 0);
  s->CALCAPP("S", 0);
  s->CALCAPP("U", 0);
  ASSERT_EQ(s->Lines().size(), 3u);
  Keys(*s, {"1", "0", "15"}, {s->Lines()[1].recno, 1, "SCONTO SUL TOTALE"});
  EXPECT_DOUBLE_EQ(s->Lines()[1].price, 10);
  EXPECT_DOUBLE_EQ(s->Amount(), 90);
  Keys(*s, {"5", "15"}, {s->Lines()[2].recno, 3, ""});
  EXPECT_DOUBLE_EQ(s->Amount(), 85);
  ASSERT_TRUE(s->SALVARIGA(Code("2"), 1));
  // Turning the line into a return moves two units, the one sold and the one returned, so stock
  // goes from 9 to 11. The total is 100 - 10 - 5 - 20 = 65: the discount stays 10, as it covers
  // only what stood above it.
  s->CALCAPP("Y", s->Lines()[3].recno);
  EXPECT_DOUBLE_EQ(s->Lines()[3].qty, -1);
  EXPECT_DOUBLE_EQ(Stock("2"), 11);
  EXPECT_DOUBLE_EQ(s->Amount(), 65);
}

// An empty site name stands for the main site, whose row must move by the same amounts as the
// item: 10, 8, 5 and back to 10. The shop's 4 must not move.
TEST_F(BancoTest, TheMainSitesRowFollowsAddChangeAndRemoval) {
  AddStockItem("1", 10, 10);
  // Stock at a second site makes the item tracked per site: 10 at the main
  // site, 4 at the shop.
  ASSERT_TRUE(warehouse::QTA4SEDE(Code("1"), 4, "NEGOZIO"));
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 2));
  EXPECT_DOUBLE_EQ(warehouse::TESTQ4SEDE(Code("1"), "").qty, 8);
  s->EditQuantity(s->Lines()[0].recno, 5);
  EXPECT_DOUBLE_EQ(warehouse::TESTQ4SEDE(Code("1"), "").qty, 5);
  s->RIMUOVI(s->Lines()[0].recno);
  EXPECT_DOUBLE_EQ(warehouse::TESTQ4SEDE(Code("1"), "").qty, 10);
  EXPECT_DOUBLE_EQ(warehouse::TESTQ4SEDE(Code("1"), "NEGOZIO").qty, 4);
}

// Removing the line undoes the sale in full, value included: 7 x 5 = 35. With no lines left the
// sale cannot be closed any more, but the till can be left.
TEST_F(BancoTest, RemovingLinesPutsStockBackAndEmptiesTheSale) {
  AddStockItem("1", 7, 10);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 3));
  EXPECT_DOUBLE_EQ(Stock("1"), 4);
  s->RIMUOVI(s->Lines()[0].recno);
  EXPECT_DOUBLE_EQ(Stock("1"), 7);
  EXPECT_DOUBLE_EQ(ItemNum("1", "VALORE"), 35);
  EXPECT_TRUE(s->Lines().empty());
  EXPECT_FALSE(s->Controls().incassa);
  EXPECT_TRUE(s->Controls().abbandona);
  EXPECT_EQ(OpenLines(), 0);
}

TEST_F(BancoTest, ClosingArchivesTheSaleUnderItsNumber) {
  AddStockItem("1", 10, 10);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 2));
  // A line for goods that are not in the items table. Its price of 5 already includes VAT, so the
  // total is 24.40 + 5 = 29.40 and its net amount is 5 / 1.22 = 4.10.
  s->FUORIMAG({"CORNICE", "PZ", 1, 5, "", "22", 22, "P"});
  EXPECT_DOUBLE_EQ(s->Amount(), 29.40);
  ASSERT_TRUE(s->INCASSA());
  // Counter 17 holds the last sale number given, and rows of the sale carry that number.
  EXPECT_EQ(rt::AllTrim(Counter(17)), "1");
  const auto rows = Archive();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].nvend, "1");
  EXPECT_EQ(rows[0].tr, " ");
  EXPECT_DOUBLE_EQ(rows[0].tprezzo, 20);   // 24.40 less its VAT
  EXPECT_DOUBLE_EQ(rows[0].valore, 10);    // 2 x unit cost 5
  EXPECT_EQ(rows[1].code, "");
  EXPECT_DOUBLE_EQ(rows[1].valore, 4.10);  // no cost: its net amount
  EXPECT_EQ(rows[2].tr, "X");
  // The "X" row closes the sale and holds the takings with VAT, while the goods rows above hold
  // net amounts.
  EXPECT_DOUBLE_EQ(rows[2].tprezzo, 29.40);
  EXPECT_EQ(OpenLines(), 0);
  EXPECT_DOUBLE_EQ(Stock("1"), 8);  // moved once, when the line was made
  EXPECT_TRUE(s->Lines().empty());
  EXPECT_EQ(s->PaymentText(), "CONTANTI");
  EXPECT_EQ(s->CustomerText(), kNoCustomer);
}

// The number is taken before any row is written, so a locked counter leaves the sale as it was.
// The same lines can then be closed by a second call, which archives one goods row and one total
// row.
TEST_F(BancoTest, AnUnlockableCounterStopsTheCloseBeforeAnythingIsWritten) {
  AddStockItem("1", 10, 10);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  documents::NPRO holder;
  holder.GoTo(17);
  ASSERT_TRUE(holder.RLock());
  EXPECT_FALSE(s->INCASSA());
  holder.Unlock();
  EXPECT_TRUE(Archive().empty());
  EXPECT_EQ(OpenLines(), 1);
  EXPECT_EQ(s->Lines().size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);
  ASSERT_TRUE(s->INCASSA());
  EXPECT_EQ(Archive().size(), 2u);
}

// A deduction is spread over the goods lines by their share. Here it equals the goods, so 61 and
// 50 are both brought down to 0, while the deduction's own row keeps -111 as its price.
TEST_F(BancoTest, DeductionsAreSharedAndNeverDivideByZero) {
  AddStockItem("1", 10, 50, 22);
  AddStockItem("2", 10, 50, 0);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));  // gross 61
  ASSERT_TRUE(s->SALVARIGA(Code("2"), 1));  // gross 50
  s->CALCAPP("U", 0);
  Keys(*s, {"1", "1", "1", "15"}, {s->Lines()[2].recno, 3, ""});  // 111 off 111
  ASSERT_TRUE(s->INCASSA());
  auto rows = Archive();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_DOUBLE_EQ(rows[0].tprezzo, 0);
  EXPECT_DOUBLE_EQ(rows[2].prezzo, -111);

  // A return as large as the goods and a deduction: the goods take the
  // deduction, the return none, and the lines still add up to the takings.
  AddStockItem("3", 0, 10, 0, 0);
  AddStockItem("4", 10, 10, 0);
  ASSERT_TRUE(s->SALVARIGA(Code("4"), 1));
  sink_.AnswerNext(true);
  ASSERT_TRUE(s->SALVARIGA(Code("3"), 1));
  s->CALCAPP("U", 0);
  Keys(*s, {"5", "15"}, {s->Lines()[2].recno, 3, ""});
  // Goods and return cancel out, 10 - 10 = 0, so this total cannot serve as the divisor for the
  // shares.
  EXPECT_DOUBLE_EQ(s->GoodsTotal(), 0);
  ASSERT_TRUE(s->INCASSA());
  rows = Archive();
  ASSERT_EQ(rows.size(), 8u);
  // The goods carry the whole deduction, 10 - 5 = 5, and the return stays at -10. The deduction's
  // row therefore books 0, or the 5 would count twice, and 5 - 10 + 0 gives the -5 of the total
  // row.
  EXPECT_DOUBLE_EQ(rows[4].tprezzo, 5);
  EXPECT_DOUBLE_EQ(rows[5].tprezzo, -10);
  EXPECT_DOUBLE_EQ(rows[6].tprezzo, 0);
  EXPECT_DOUBLE_EQ(rows[6].prezzo, -5);
  EXPECT_DOUBLE_EQ(rows[7].tprezzo, -5);

  // Nothing sold but a return: the deduction has nothing to be shared over
  // and books its own amount.
  AddStockItem("5", 0, 10, 0, 0);
  sink_.AnswerNext(true);
  ASSERT_TRUE(s->SALVARIGA(Code("5"), 1));
  s->CALCAPP("U", 0);
  Keys(*s, {"2", "15"}, {s->Lines()[1].recno, 3, ""});
  EXPECT_DOUBLE_EQ(s->Amount(), -12);
  ASSERT_TRUE(s->INCASSA());
  rows = Archive();
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_DOUBLE_EQ(rows[8].tprezzo, -10);
  EXPECT_DOUBLE_EQ(rows[9].tprezzo, -2);
  EXPECT_DOUBLE_EQ(rows[10].tprezzo, -12);
}

// Both lines are 50 with VAT, so each carries 5 of the deduction. The second is then 45 with VAT,
// and 45 / 1.22 = 36.885 is archived as 36.89: the share comes off before the VAT does.
TEST_F(BancoTest, DeductionShareOfALineAtVat22) {
  AddStockItem("1", 10, 50, 0);
  AddStockItem("2", 10, 50 / 1.22, 22);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_TRUE(s->SALVARIGA(Code("2"), 1));
  s->CALCAPP("U", 0);
  Keys(*s, {"1", "0", "15"}, {s->Lines()[2].recno, 3, ""});
  ASSERT_TRUE(s->INCASSA());
  const auto rows = Archive();
  EXPECT_DOUBLE_EQ(rows[1].tprezzo, 36.89);
}

// Closing on CREDITO writes the goods and the discount to CRECORR for the customer. The discount
// row holds an amount, 10 % of 2 x 10 = 2, and names the percentage in its description. No total
// row follows.
TEST_F(BancoTest, CreditSaleFillsTheCreditTable) {
  AddStockItem("1", 10, 10, 0);
  AddCustomer("ROSSI");
  shell::Glob().settings.sconti = true;
  auto s = NewTill();
  s->SelectCustomerBox(rt::PadR("ROSSI", 30));
  s->SelectPayment("CREDITO");
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 2));
  s->CALCAPP("S", 0);
  Keys(*s, {"1", "0", "15"}, {s->Lines()[1].recno, 1, ""});
  ASSERT_TRUE(s->INCASSA());
  CRECORR c({}, true, true);
  c.SetOrder(0);
  c.GoTop();
  EXPECT_EQ(rt::AllTrim(c.CLIENTE()), "ROSSI");
  EXPECT_DOUBLE_EQ(c.QTA(), 2);
  EXPECT_DOUBLE_EQ(c.PREZZO(), 10);
  c.Skip(1);
  EXPECT_EQ(rt::AllTrim(c.DESCRIZ()), "SCONTO SUL TOTALE 10.00 %");
  EXPECT_DOUBLE_EQ(c.PREZZO(), -2);
  c.Skip(1);
  EXPECT_TRUE(c.Eof());
}

TEST_F(BancoTest, TaxCodeIsAskedFrom3600) {
  AddStockItem("1", 10, 3600, 0);
  AddStockItem("2", 10, 3599.99, 0);
  AddCustomer("BIANCHI", "", 0, "BNCMRA80A01H501U");
  std::vector<std::string> asked;
  BancoSale::Hooks hooks;
  // The hook stands in for the question to the clerk and notes each call. It holds asked by
  // reference, so asked must outlive the till.
  hooks.askBuyer = [&](const Buyer& b) -> std::optional<Buyer> {
    asked.push_back(b.name);
    return Buyer{"verdi ", " VRDLGU80A01H501X"};
  };
  auto s = NewTill(hooks);
  ASSERT_TRUE(s->SALVARIGA(Code("2"), 1));
  ASSERT_TRUE(s->INCASSA());
  EXPECT_TRUE(asked.empty());
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_TRUE(s->INCASSA());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(Archive().back().cf, "VRDLGU80A01H501X");
  EXPECT_EQ(Archive().back().nome, "verdi");
  // This customer has a tax code on record, which is used without asking: the count of questions
  // stays at 1.
  s->SelectCustomerBox(rt::PadR("BIANCHI", 30));
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_TRUE(s->INCASSA());
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Archive().back().cf, "BNCMRA80A01H501U");
}

// An item of type "C" is sold with no stock and no question. Its number is the date as yymmdd and
// a four-digit count that runs on across sales and starts again at 0001 when the day changes.
TEST_F(BancoTest, ComplexItemsGetADailySequence) {
  AddStockItem("1", 0, 10, 22, 0, "C");
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_TRUE(s->INCASSA());
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  ASSERT_TRUE(s->INCASSA());
  auto next = NewTill();  // a till opened on the next day
  today_ = today_ + 1;
  s.reset();
  next = NewTill();
  ASSERT_TRUE(next->SALVARIGA(Code("1"), 1));
  ASSERT_TRUE(next->INCASSA());
  std::vector<std::string> numbers;
  // Only goods rows are compared; the total row that ends each sale is left out.
  for (const auto& r : Archive()) {
    if (r.tr != "X") numbers.push_back(r.ncomp);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"2403050001", "2403050002", "2403060001"}));
}

// Both tills go out of scope without being left, so their rows stay behind as after a stopped
// program. MARIO sold nothing and his reservation is dropped; CASSA's sale is kept and reported.
TEST_F(BancoTest, StartupCheckListsUnfinishedSalesAndDropsEmptyReservations) {
  AddStockItem("1", 10, 10);
  {
    auto cassa = NewTill();
    ASSERT_TRUE(cassa->SALVARIGA(Code("1"), 1));
    BancoSale mario("", {});
    ASSERT_EQ(mario.TillOperator(), "MARIO          ");
  }
  TESTCORR();
  EXPECT_EQ(PendingOperators(), (std::vector<std::string>{"CASSA          "}));
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  S_VCORR t({}, true, true);
  EXPECT_EQ(t.CountLive(), 2u);  // CASSA's line and reservation

  // Opening by the operator's name takes up the sale found in the table. It cannot be abandoned
  // until INCASSA has closed it, as the two checks of abbandona show.
  BancoSale recovered("CASSA", {});
  EXPECT_TRUE(recovered.Recovery());
  EXPECT_FALSE(recovered.Controls().abbandona);
  ASSERT_EQ(recovered.Lines().size(), 1u);
  EXPECT_DOUBLE_EQ(recovered.Amount(), 12.20);
  ASSERT_TRUE(recovered.INCASSA());
  EXPECT_TRUE(recovered.Controls().abbandona);
  EXPECT_TRUE(recovered.ABBANDONA());
  TESTCORR();
  EXPECT_TRUE(PendingOperators().empty());
}

// A missing table must end in one error message and not stop the check. rfind with position 0
// compares only the start of the text.
TEST_F(BancoTest, StartupCheckReportsAMissingTable) {
  std::filesystem::remove(folders_.program + "s_vcorr.tdz");
  TESTCORR();
  ASSERT_EQ(sink_.Texts(Event::Error).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Error)[0].rfind("Rilevata la macanza", 0), 0u);
}

}  // namespace
}  // namespace till
