/*
 * Tests the inventory count from its opening to its adjustment, without the window, on stored
 * tables. A GIACM holds the rows of the count and is handed to an InventoryCheck, which works on
 * that same table: Open fills the rows or resumes them, SALVARIGA adds readings, and WRITE turns
 * the differences into item stock, site rows and a numbered document. Questions and messages end
 * up in sink_, so a test queues its answer before the call that asks. Item figures and document
 * lines are read back through tables opened afresh, which shows what was stored rather than what a
 * handle still holds.
 */
#include "warehouse/stock/magaver_logic.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/folders.h"
#include "data/data_test_support.h"
#include "data/lockr.h"
#include "items/core/qta4sede.h"
#include "warehouse/stock/giacm.h"
#include "warehouse/stock/inventario.h"
#include "warehouse/stock/stock_test_support.h"

namespace warehouse {
namespace {

using Event = rt::RecordingSink::Event;
using testsupport::LineSpec;
using testsupport::SiteRows;

class MagaverLogicTest : public testsupport::StockTest {
 protected:
  // The code length is set after the base set-up, so that 12 stands whatever the base put there;
  // the test of the code field changes it for each case.
  void SetUp() override {
    StockTest::SetUp();
    shell::Glob().settings.nbCod = 12;
  }

  // The part of a count row the tests compare. The defaulted equality lets EXPECT_EQ match whole
  // lists, order included.
  struct Row {
    std::string code;
    double book = 0;
    double count = 0;
    friend bool operator==(const Row&, const Row&) = default;
  };
  // Walks the caller's own handle, so a tab chosen on that handle decides which rows come out. It
  // leaves the handle at the end of the table: go to a row again before reading a field.
  std::vector<Row> Rows(GIACM& t) {
    std::vector<Row> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) out.push_back({rt::RTrim(t.CODICE()), t.GIACENZA(), t.RIL()});
    return out;
  }
  // Puts a row straight into the count, past Open and its recomputation, so book and count can be
  // set at odds with the item. It uses a handle of its own; the ASSERT macros return from this
  // helper only, not from the calling test.
  void AddRow(const std::string& code, double book, double count, const rt::Date& date, const std::string& site = "") {
    GIACM t;
    ASSERT_TRUE(t.Append());
    t.CODICE(code);
    t.DESCRIZ("ARTICOLO " + code);
    t.GIACENZA(book);
    t.RIL(count);
    t.DATAG(date);
    t.SEDE(site);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  double Stock(const std::string& code) {
    items::ITEMS it({}, true, true);
    EXPECT_TRUE(Item(it, code));
    return it.GIACENZA();
  }
  // Without a last argument the date of the last sale is stored empty.
  void SetItem(const std::string& code, double valorM, double aliIva, const rt::Date& lastSale = {}) {
    items::ITEMS it;
    ASSERT_TRUE(Item(it, code));
    it.VALOR_M(valorM);
    it.ALI_IVA(aliIva);
    it.ULT_VEND(lastSale);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  // One text per stored line, as "B -3 " and the protocol. Quantities are shown without decimals,
  // so a fractional adjustment would be rounded here.
  std::vector<std::string> AdjustmentLines() {
    documents::GIORMAG g({}, true, true);
    std::vector<std::string> out;
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      out.push_back(rt::RTrim(g.CODICE()) + " " + rt::FormatFixed(g.QTA(), 0) + " " + rt::AllTrim(g.APROT()));
    }
    return out;
  }
};

// The main site's book depends on whether the item has site rows: I1 has none and gives its whole
// stock, 8; I2 gives its blank row, 4 of 10; I3 has rows but no blank one and gives 0. The items
// of kind "P" and "C" get no row, though both have stock.
TEST_F(MagaverLogicTest, ANewCountRecomputesAndLoadsTheMainSitesBookStock) {
  AddSite("SEDE A");
  AddItem("I1", "I", 8);                          // untracked: all at the main site
  AddItem("I2", "B", 10);
  SetSiteRows("I2", {{"", 4}, {"SEDE A", 6}});    // tracked with a main-site row
  AddItem("I3", "I", 5);
  SetSiteRows("I3", {{"SEDE A", 5}});             // tracked, nothing at the main site
  AddItem("S1", "P", 3);
  AddItem("C1", "C", 3);
  GIACM rows;
  InventoryCheck check(rows);
  int recomputed = 0;
  const auto opening = check.Open(D(2024, 6, 3), [&] { ++recomputed; });
  EXPECT_FALSE(opening.resumed);
  EXPECT_EQ(recomputed, 1);
  EXPECT_EQ(check.Tab(), CheckTab::kAll);
  EXPECT_EQ(Rows(rows), (std::vector<Row>{{"I1", 8, 0}, {"I2", 4, 0}, {"I3", 0, 0}}));
  // Rows() left the handle past the last row, so it goes back before the date is read.
  rows.GoTop();
  EXPECT_EQ(rows.DATAG(), D(2024, 6, 3));

  // Opened again, the count resumes on the counted rows.
  rows.GoTop();
  // One counted row is enough for the next Open to resume on the counted tab.
  rows.RIL(2);
  ASSERT_TRUE(rows.Commit());
  InventoryCheck again(rows);
  const auto resumed = again.Open(D(2024, 6, 9), [&] { ++recomputed; });
  EXPECT_TRUE(resumed.resumed);
  EXPECT_EQ(recomputed, 1);
  EXPECT_EQ(again.Tab(), CheckTab::kCounted);
  // The date is the one the rows carry, 3 June, not the 9 June passed to the second Open.
  EXPECT_EQ(resumed.date, D(2024, 6, 3));
}

TEST_F(MagaverLogicTest, TabsSelectTheirRows) {
  AddRow("A", 5, 5, D(2024, 1, 1));   // counted, equal
  AddRow("B", 5, 3, D(2024, 1, 1));   // counted, different
  // A count of 0 means not counted, so this row is no difference although 5 and 0 differ.
  AddRow("C", 5, 0, D(2024, 1, 1));   // not counted
  AddRow("D", 0, 0, D(2024, 1, 1));   // nothing either way: only under "Tutti"
  GIACM rows;
  InventoryCheck check(rows);
  const std::pair<CheckTab, std::vector<std::string>> cases[] = {
      {CheckTab::kAll, {"A", "B", "C", "D"}},
      {CheckTab::kDifferent, {"B"}},
      {CheckTab::kCounted, {"A", "B"}},
      {CheckTab::kUncounted, {"C"}},
  };
  // SelectTab acts on the shared table, so walking it gives just the rows of the tab.
  for (const auto& [tab, codes] : cases) {
    check.SelectTab(tab);
    std::vector<std::string> shown;
    for (const Row& r : Rows(rows)) shown.push_back(r.code);
    EXPECT_EQ(shown, codes) << TabCaption(tab);
  }
}

// Readings add up: A gets 1 and then 2 and ends at 3. M is asked about at each reading, since its
// last sale, 5 June, is later than its row's date, 1 June; the refused 1 is dropped and the
// accepted 4 stands alone.
TEST_F(MagaverLogicTest, BookingCountsAsksWhenNeededAndSwitchesToAll) {
  AddItem("A", "I", 5);
  AddItem("M", "I", 5);
  AddItem("N", "I", 7);
  SetItem("M", 0, 0, D(2024, 6, 5));  // sold after the count began
  AddRow("A", 5, 0, D(2024, 6, 1));
  AddRow("M", 5, 0, D(2024, 6, 1));
  GIACM rows;
  InventoryCheck check(rows);
  check.SelectTab(CheckTab::kDifferent);
  EXPECT_TRUE(check.SALVARIGA("A", 1));
  EXPECT_TRUE(check.SALVARIGA("A", 2));
  EXPECT_EQ(check.Tab(), CheckTab::kAll);
  // A has no sale after its row's date, so neither of its readings asked anything.
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  sink_.AnswerNext(false);
  check.SALVARIGA("M", 1);
  sink_.AnswerNext(true);
  check.SALVARIGA("M", 4);
  // An item with no row: asked, then added with its book stock and no date.
  sink_.AnswerNext(true);
  check.SALVARIGA("N", 1);
  const auto questions = sink_.Texts(Event::Question);
  // Two questions for M, whose first answer is not remembered, and one for N.
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0], "L'articolo è stato movimentato successivamente all'inizio inventario !\r"
                          "Vuoi comnque inventariarlo ?");
  EXPECT_EQ(questions[2], "Articolo inesistente alla data di inizio inventario !\rVuoi comnque invetariarlo ?");
  EXPECT_EQ(Rows(rows), (std::vector<Row>{{"A", 5, 3}, {"M", 5, 4}, {"N", 7, 1}}));
  // The search key is the code padded with blanks to 20 characters. The search also brings the
  // handle back from the end of the table, where Rows() left it.
  ASSERT_TRUE(rows.Seek(db::Value(rt::PadR("N", 20))));
  EXPECT_TRUE(rows.DATAG().IsEmpty());
}

// The three ways to treat a code that has no item. Ignoring adds no row; the manual way passes the
// code to the dialog, which here creates nothing, so X2 gets no row either; the automatic way
// creates the item after a yes and counts the reading against a book of 0.
TEST_F(MagaverLogicTest, UnknownCodesAreIgnoredOrCreated) {
  GIACM rows;
  InventoryCheck check(rows);
  check.SetUnknownCodes(UnknownCodes::kIgnore);
  check.SALVARIGA("X1", 1);
  EXPECT_TRUE(Rows(rows).empty());
  std::string asked;
  check.SetUnknownCodes(UnknownCodes::kManual);
  check.SetNewItemDialog([&](const std::string& code, double) { asked = code; });
  check.SALVARIGA("X2", 1);
  EXPECT_EQ(asked, "X2");
  check.SetUnknownCodes(UnknownCodes::kAutomatic);
  sink_.AnswerNext(true);
  check.SALVARIGA("X3", 2);
  EXPECT_EQ(Rows(rows), (std::vector<Row>{{"X3", 0, 2}}));
  items::ITEMS it({}, true, true);
  EXPECT_TRUE(Item(it, "X3"));
}

// A full code is booked while it is typed only when no further digit can follow. With length 12
// the field waits for a 13th digit and then drops it; a short code is booked on leaving the field,
// padded on the left to the length; an empty field books nothing.
TEST_F(MagaverLogicTest, TheCodeFieldBooksCompleteCodes) {
  GIACM rows;
  InventoryCheck check(rows);
  struct Case {
    int nbCod;
    const char* text;
    bool leaving;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {12, "123456789012", false, std::nullopt},  // one more digit may come (EAN-13)
      {12, "1234567890123", false, "123456789012"},
      {12, "123", true, "         123"},
      {15, "123456789012345", false, "123456789012345"},
      {15, "", true, std::nullopt},
  };
  for (const Case& c : cases) {
    // One check serves all the cases, so the length has to be read at each call and not kept from
    // construction.
    shell::Glob().settings.nbCod = c.nbCod;
    EXPECT_EQ(check.CodeToBook(c.text, c.leaving), c.code) << c.text;
  }
}

// Only A and B differ from their counts, by 12 - 10 = 2 and 7 - 10 = -3. C equals its count, and D
// has none and is outside the counted tab.
TEST_F(MagaverLogicTest, AdjustmentSetsTheCountsOnceAndWritesTheDocument) {
  AddSite("SEDE A");
  AddItem("A", "I", 10);  // untracked: count 12 makes the stock 12, not 22
  AddItem("B", "I", 10);
  // The tiny second row makes B an item with site rows, so its blank row must take the count while
  // the other stays as it is.
  SetSiteRows("B", {{"", 10}, {"SEDE A", 0.001}});
  AddItem("C", "I", 4);   // equal count: untouched
  AddItem("D", "I", 4);   // not counted
  SetItem("A", 2.5, 22);
  AddRow("A", 10, 12, D(2024, 6, 1));
  AddRow("B", 10, 7, D(2024, 6, 1));
  AddRow("C", 4, 4, D(2024, 6, 1));
  AddRow("D", 4, 0, D(2024, 6, 1));
  GIACM rows;
  InventoryCheck check(rows);
  check.SelectTab(CheckTab::kCounted);
  const auto out = check.WRITE(D(2024, 6, 10));
  ASSERT_TRUE(out.written);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());  // only "Tutti" asks
  EXPECT_EQ(Stock("A"), 12);
  // The adjustment must not give site rows to an item that had none.
  EXPECT_TRUE(SiteRowsOf("A").empty());
  EXPECT_EQ(Stock("B"), 7);
  EXPECT_EQ(SiteRowsOf("B"), (SiteRows{{"", 7}, {"SEDE A", 0.001}}));
  EXPECT_EQ(Stock("C"), 4);
  EXPECT_EQ(Stock("D"), 4);
  const std::string protocol = rt::AllTrim(out.protocol);
  EXPECT_EQ(AdjustmentLines(), (std::vector<std::string>{"A 2 " + protocol, "B -3 " + protocol}));
  documents::MOVIDOC h({}, true, true);
  h.SetOrder("PROTOCOLLO");
  ASSERT_TRUE(h.Seek(db::Value(out.protocol)));
  EXPECT_EQ(h.CAUSALE(), "__C");
  EXPECT_EQ(rt::RTrim(h.DCAUSAL()), "INVENTARIO");
  EXPECT_EQ(h.DATAPROT(), D(2024, 6, 10));
  // The document is dated with the day of the count, while its protocol carries the day of the
  // adjustment.
  EXPECT_EQ(h.DATADOC(), D(2024, 6, 1));
  // A brings 2 x 2.5 = 5, with 22% tax on it 1.1. B has no unit value set and adds nothing to
  // either total.
  EXPECT_DOUBLE_EQ(h.IMPORTO(), 5);
  EXPECT_DOUBLE_EQ(h.IVA(), 1.1);

  // The rows are marked applied: a second run finds nothing to do.
  check.SelectTab(CheckTab::kAll);
  // Under the tab of all rows WRITE asks first, because uncounted rows are then taken as counted
  // 0: D goes from 4 to 0.
  sink_.AnswerNext(true);
  ASSERT_TRUE(check.WRITE(D(2024, 6, 10)).written);  // only the uncounted D is left
  EXPECT_EQ(Stock("A"), 12);
  EXPECT_EQ(Stock("D"), 0);
  const auto again = check.WRITE(D(2024, 6, 10));
  EXPECT_FALSE(again.written);
  EXPECT_EQ(sink_.Texts(Event::Warning).back(), "Nessuna differenza riscontrata negli articoli selezionati !");
  EXPECT_EQ(Stock("B"), 7);
}

// The adjustment moves the value with the stock at the average cost, so
// that the figures are those the recomputation of the year then rebuilds.
TEST_F(MagaverLogicTest, AdjustmentMovesTheValueAsTheRecomputationDoes) {
  // Stock 10 worth 100, the same as the movement of 10 at cost 10 below, so that the recomputation
  // can rebuild it from the documents.
  AddItem("A", "I", 10, 100);
  AddHeader("1", "M_C", D(2024, 2, 1));
  LineSpec l;
  l.code = "A";
  l.qta = 10;
  l.costoC = 10;
  AddLine("1", testsupport::Chain::kMovement, l);
  AddRow("A", 10, 7, D(2024, 6, 1));
  GIACM rows;
  InventoryCheck check(rows);
  check.SelectTab(CheckTab::kCounted);
  ASSERT_TRUE(check.WRITE(D(2024, 6, 10)).written);
  const auto figures = [this] {
    items::ITEMS it({}, true, true);
    EXPECT_TRUE(Item(it, "A"));
    return std::vector<double>{rt::Round(it.GIACENZA(), 3), rt::Round(it.VALORE(), 2), rt::Round(it.VALOR_M(), 3)};
  };
  // The 3 missing pieces leave at the average 10: 100 - 30 = 70, and the average stays 10.
  EXPECT_EQ(figures(), (std::vector<double>{7, 70, 10}));
  ASSERT_TRUE(INVENTARIO("2024").ran);
  EXPECT_EQ(figures(), (std::vector<double>{7, 70, 10}));
}

// A count at a chosen site is checked against that site's book, whatever
// site the count began with: the site takes the count, the item's total
// moves by the difference, and the recomputation then agrees.
TEST_F(MagaverLogicTest, ACountAtTheChosenSiteSetsThatSiteAndMovesTheTotalByTheDifference) {
  AddSite("SEDE A");
  const std::vector<std::tuple<std::string, double, double>> items = {{"A", 10, 0}, {"B", 12, 3}, {"C", 5, 0}};
  AddHeader("1", "M_C", D(2024, 2, 1), "SEDE A");
  AddHeader("2", "M_S", D(2024, 2, 2));
  // Document 1 loads SEDE A and document 2 unloads the main site. Only B has a line in the second,
  // so it ends with 12 at SEDE A and -3 at the main site. The same line is reused, hence the load
  // cost is set back to 0.
  for (const auto& [code, atSite, outOfMain] : items) {
    AddItem(code, "I");
    LineSpec l;
    l.code = code;
    l.qta = atSite;
    l.costoC = 2;
    AddLine("1", testsupport::Chain::kMovement, l);
    if (outOfMain == 0) continue;
    l.qta = outOfMain;
    l.costoC = 0;
    l.costoS = 2;
    AddLine("2", testsupport::Chain::kMovement, l);
  }
  GIACM rows;
  InventoryCheck check(rows);
  // The items start without stock; the recomputation run by Open derives it from the two
  // documents.
  check.Open(D(2024, 6, 1), [] { INVENTARIO("2024"); });
  EXPECT_EQ(Rows(rows), (std::vector<Row>{{"A", 0, 0}, {"B", -3, 0}, {"C", 0, 0}}));
  ASSERT_TRUE(check.SetSite("SEDE A"));
  EXPECT_EQ(Rows(rows), (std::vector<Row>{{"A", 10, 0}, {"B", 12, 0}, {"C", 5, 0}}));
  EXPECT_EQ(check.ItemTotal("B"), 9);
  check.SALVARIGA("A", 9);
  check.SALVARIGA("B", 8);
  check.SALVARIGA("C", 6);
  check.SelectTab(CheckTab::kCounted);
  const auto out = check.WRITE(D(2024, 6, 10));
  ASSERT_TRUE(out.written);
  EXPECT_EQ(Stock("A"), 9);
  EXPECT_EQ(Stock("B"), 5);
  EXPECT_EQ(Stock("C"), 6);
  // B's site takes the count 8, a difference of 8 - 12 = -4, so the total goes from 9 to 5. The
  // main site keeps its -3.
  EXPECT_EQ(SiteRowsOf("B"), (SiteRows{{"", -3}, {"SEDE A", 8}}));
  EXPECT_EQ(sink_.Texts(Event::Information).back(),
            "Rettifica di inventario n. " + rt::AllTrim(out.protocol) +
                ", sede SEDE A:\rA ARTICOLO A: 10 -> 9 (totale 10 -> 9)\rB ARTICOLO B: 12 -> 8 (totale 9 -> 5)"
                "\rC ARTICOLO C: 5 -> 6 (totale 5 -> 6)");
  std::map<std::string, std::pair<std::vector<double>, SiteRows>> booked;
  const auto figures = [this](const std::string& code) {
    items::ITEMS it({}, true, true);
    EXPECT_TRUE(Item(it, code));
    return std::vector<double>{rt::Round(it.GIACENZA(), 3), rt::Round(it.VALORE(), 2)};
  };
  // The figures are kept before the recomputation, to be compared with what it rebuilds.
  for (const auto& item : items) booked[std::get<0>(item)] = {figures(std::get<0>(item)), SiteRowsOf(std::get<0>(item))};
  ASSERT_TRUE(INVENTARIO("2024").ran);
  for (const auto& [code, b] : booked) {
    EXPECT_EQ(figures(code), b.first) << code;
    EXPECT_EQ(SiteRowsOf(code), b.second) << code;
  }
}

// The item has no site rows, so its 10 pieces belong to the main site. The first count elsewhere
// must write them down as the blank row, or only the 4 at SEDE A would be on record; the total
// becomes 10 + 4 = 14.
TEST_F(MagaverLogicTest, AdjustmentAtASiteSeedsTheMainSite) {
  AddSite("SEDE A");
  AddItem("A", "I", 10);
  SetItem("A", 1, 0);
  AddRow("A", 0, 4, D(2024, 6, 1), "SEDE A");
  GIACM rows;
  InventoryCheck check(rows);
  check.SetSite("SEDE A");
  check.SelectTab(CheckTab::kCounted);
  ASSERT_TRUE(check.WRITE(D(2024, 6, 10)).written);
  EXPECT_EQ(Stock("A"), 14);
  EXPECT_EQ(SiteRowsOf("A"), (SiteRows{{"", 10}, {"SEDE A", 4}}));
}

TEST_F(MagaverLogicTest, HeldOrMissingItemsAreSkippedAndNamed) {
  AddItem("A", "I", 10);
  AddItem("B", "I", 10);
  AddRow("A", 10, 8, D(2024, 6, 1));
  AddRow("B", 10, 8, D(2024, 6, 1));
  AddRow("Z", 10, 8, D(2024, 6, 1));
  items::ITEMS other;
  ASSERT_TRUE(Item(other, "B"));
  // The lock is held by another handle for the whole of WRITE and is released only afterwards.
  ASSERT_TRUE(other.RLock());
  GIACM rows;
  InventoryCheck check(rows);
  check.SelectTab(CheckTab::kCounted);
  const auto out = check.WRITE(D(2024, 6, 10));
  other.Unlock();
  ASSERT_TRUE(out.written);
  EXPECT_EQ(out.skipped.size(), 2u);
  EXPECT_EQ(Stock("A"), 8);
  EXPECT_EQ(Stock("B"), 10);
  EXPECT_NE(sink_.Texts(Event::Warning).back().find("Articoli non aggiornati"), std::string::npos);
  // An applied row has its book set to the count, 8 and 8. B, whose item is held, and Z, which has
  // no item, keep 10 and 8 and so still show a difference for a later run.
  EXPECT_EQ(Rows(rows), (std::vector<Row>{{"A", 8, 8}, {"B", 10, 8}, {"Z", 10, 8}}));
}

TEST_F(MagaverLogicTest, WithoutAProtocolNothingIsWritten) {
  AddItem("A", "I", 10);
  AddRow("A", 10, 8, D(2024, 6, 1));
  {
    documents::NPRO counters;
    counters.GoTo(1);
    // With the counter record held, WRITE gets no protocol number. It must find this out before it
    // touches the stock, which stays 10.
    ASSERT_TRUE(counters.RLock());
    GIACM rows;
    InventoryCheck check(rows);
    check.SelectTab(CheckTab::kCounted);
    EXPECT_FALSE(check.WRITE(D(2024, 6, 10)).written);
    counters.Unlock();
  }
  EXPECT_EQ(Stock("A"), 10);
  EXPECT_TRUE(AdjustmentLines().empty());
}

TEST_F(MagaverLogicTest, ClearingNeedsTheTableAlone) {
  AddRow("A", 10, 8, D(2024, 6, 1));
  {
    // Any open handle on the table is enough to refuse the clearing; this one closes at the end of
    // the block.
    GIACM held;
    EXPECT_FALSE(InventoryCheck::Clear());
  }
  EXPECT_TRUE(InventoryCheck::Clear());
  GIACM rows;
  EXPECT_TRUE(Rows(rows).empty());
}

// An adjustment in a year whose next year is made: the clerk hears, after
// the adjustment's own box, that the next year's opening stock no longer
// follows; a second adjustment in the same run says it no more.
TEST_F(MagaverLogicTest, AnAdjustmentInAYearWhoseNextYearIsMadeTellsTheWordAfterItsOwnBox) {
  const std::string next = shell::YearFolderOf(folders_.data, "2025");
  std::filesystem::create_directory(next);
  // A fatal failure inside the helper would end only the helper, so the macro stops the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(data::testsupport::MakeTables({folders_.data, folders_.program, next}, {"ITEMS"}));
  AddItem("A", "I", 10);
  AddRow("A", 10, 12, D(2024, 6, 1));
  GIACM rows;
  InventoryCheck check(rows);
  check.SelectTab(CheckTab::kCounted);
  ASSERT_TRUE(check.WRITE(D(2024, 6, 10)).written);
  const std::vector<rt::RecordingSink::Entry> said = sink_.Entries();
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(said[0].text.starts_with("Rettifica di inventario n. ")) << said[0].text;
  EXPECT_TRUE(said[1].text.starts_with("L'anno 2025 è già stato creato: la sua giacenza iniziale non tiene conto"))
      << said[1].text;
  EXPECT_EQ(Stock("A"), 12);

  sink_.Clear();
  // The first row now has book 12 and count 12, so only this new one is left to adjust.
  AddRow("A", 12, 11, D(2024, 6, 2));
  ASSERT_TRUE(check.WRITE(D(2024, 6, 11)).written);
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_TRUE(sink_.Entries()[0].text.starts_with("Rettifica di inventario n. ")) << sink_.Entries()[0].text;
}

}  // namespace
}  // namespace warehouse
