/*
 * Drives MODQP with hand-made rows and change entries against real item and site tables, then
 * reads back stock, value, order quantities, site rows and the messages shown. A table of
 * single-entry cases covers the kinds of document, and separate tests cover what takes several
 * entries, a kit, a lock held elsewhere or two processes. The path is the same in each: seed the
 * tables, build a RowEntry list and a ChangeEntry list joined by record number, call MODQP,
 * compare. Items must be seeded before their site rows, and the seeded site rows add up to the
 * item's stock, because the expected rows are worked out on that footing. A refusal is proved by
 * finding the figures as they were seeded.
 */
#include "documents/lines/modqp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/lines/lines_test_support.h"
#include "data/retry_clock.h"
#include "items/core/items.h"
#include "platform/testing/processes.h"

namespace documents {
namespace {

using testsupport::SiteRows;
using testsupport::Totals;
using Event = rt::RecordingSink::Event;

// One row and one change of it, in a document of one causale.
struct StockCase {
  // The cases below fill this struct by position, so a new field belongs at the end or every line
  // of the table shifts. The name is streamed into each check, since the parameterized test itself
  // is known only by its index.
  const char* name;
  const char* side;
  const char* kind;
  // Passed to MODQP as it stands and not worked out from side and kind. A transfer has 0 here, yet
  // its site rows still move.
  int effect;
  const char* site;
  const char* counterSite;
  // "I" is a stocked item and "P" a service. A service's stock stays at 0 in a sale of 3, while
  // its committed quantity does go from 0 to 2 in a sales order.
  const char* itemKind;
  // In order: stock, its value, ordered quantity, committed quantity, average value per unit. The
  // average may be left out here, but the expected figures state it wherever stock is left, as in
  // 20 / 10 = 2.
  Totals before;
  // An empty list means an item not tracked by site. The blank name is the main site.
  SiteRows rowsBefore;
  RowEntry row;
  ChangeEntry change;
  bool negativeAllowed;
  bool applied;
  Totals after;
  // Rows that come to 0 are not expected back, and neither is a main row left alone: sending the 4
  // pieces at C back to a main site holding 6 ends in an empty list. Where rows remain they add up
  // to the stock, as 6 + 1 = 7 after a sale of 3 from B.
  SiteRows rowsAfter;
  const char* message;  // the last box shown; "" for none
};

// Opening and current price start equal, so a price change can come only from the change entry.
// Quantities 0 and 0 stand for a line just added: raising it to 5 in a sale moves the full 5,
// taking stock 10 to 5 and, at a unit cost of 2, value 20 to 10. The sales price of 9 plays no
// part in that. The record number must stay 1, because Change names row 1.
RowEntry Row(double qtyOpen, double qtyNow, double priceNow = 0, double unitCost = 0) {
  RowEntry r;
  r.recno = 1;
  r.code = rt::PadL("1", 12);
  r.qtyOpen = qtyOpen;
  r.qtyNow = qtyNow;
  r.priceOpen = priceNow;
  r.priceNow = priceNow;
  r.unitCost = unitCost;
  r.nextrig = rt::PadL("1", 12) + "    1";
  return r;
}

// The line is counted in a second unit, with `uc` of them to one stock unit. Raising 24 to 36 with
// a factor of 12 takes 12 / 12 = 1 from stock, while the value falls by 12 * 1.5 = 18, since the
// unit cost belongs to the line's own unit: 20 becomes 2, and the average 2 / 9 = 0.222. A factor
// of 0 must not divide, so 24 to 26 takes 2 whole units and 2 * 0.5 = 1 of value.
RowEntry Row2(double qtyNow, double uc, double unitCost) {
  RowEntry r = Row(qtyNow, qtyNow, 0, unitCost);
  r.lu2 = true;
  r.uc = uc;
  return r;
}

// State 1 has to outweigh the quantity the row still carries. In the abandon case the row says 4
// now and 0 at opening; without the state, 4 pieces would come back and stock 7 would become 11.
RowEntry Added(RowEntry r) {
  r.state = 1;
  return r;
}

// The quantity's meaning follows the operation, and a removal needs it negative. A price of 0 says
// that only the quantity changes. The fields not set here keep their defaults, so a fulfilment
// counts as coming from an open order and releases its ordered or committed quantity.
ChangeEntry Change(int op, double qty, const char* mark, double price = 0) {
  ChangeEntry c;
  c.row = 1;
  c.op = op;
  c.qty = qty;
  c.price = price;
  c.mark = mark;
  return c;
}

// Value follows quantity at the price of the movement: a load of 4 at 3 makes 20 + 12 = 32 over 14
// pieces, or 2.286, and an order fulfilled at 5 makes 20 + 20 = 40, or 2.857. A sales order
// fulfilled with no unit cost on its row leaves at the item's average, 4 * 2 = 8. When stock
// reaches 0 the value is cleared as well: 10 - 5 * 3 would otherwise leave -5 on no goods. A price
// change on an unchanged 10 pieces moves value alone, 50 to 60.
const StockCase kCases[] = {
    // Sales DDT (unload).
    {"sales DDT: new row of 5 booked", "V", "D", 2, "", "", "I", {10, 20}, {}, Row(0, 0, 9, 2),
     Change(kOpChange, 5, "X"), false, true, {5, 10, 0, 0, 2}, {}, ""},
    {"sales DDT: 5 raised to 8 with 2 in stock is refused", "V", "D", 2, "", "", "I", {2, 4}, {}, Row(5, 5, 9, 2),
     Change(kOpChange, 8, "X"), false, false, {2, 4, 0, 0, 2}, {}, "La giacenza di ARTICOLO 1 ammonta a 2 unità."},
    {"sales DDT: the same raise with negative stock allowed", "V", "D", 2, "", "", "I", {2, 4}, {}, Row(5, 5, 9, 2),
     Change(kOpChange, 8, "X"), true, true, {-1, -2, 0, 0, 2}, {}, ""},
    {"sales DDT: second unit, 24 raised to 36 pieces of 12", "V", "D", 2, "", "", "I", {10, 20}, {}, Row2(24, 12, 1.5),
     Change(kOpChange, 36, "X"), false, true, {9, 2, 0, 0, 0.222}, {}, ""},
    {"sales DDT: second unit with factor 0 counts unconverted", "V", "D", 2, "", "", "I", {10, 20}, {},
     Row2(24, 0, 0.5), Change(kOpChange, 26, "X"), false, true, {8, 19, 0, 0, 2.375}, {}, ""},
    {"sales DDT: stock reaching 0 clears the value", "V", "D", 2, "", "", "I", {5, 10}, {}, Row(0, 0, 9, 3),
     Change(kOpChange, 5, "X"), false, true, {0, 0, 0, 0, 0}, {}, ""},
    {"sales DDT: abandon puts back what was raised", "V", "D", 2, "", "", "I", {7, 14}, {}, Row(5, 8, 9, 2),
     Change(kOpAbandon, 5, "X"), false, true, {10, 20, 0, 0, 2}, {}, ""},
    {"sales DDT: abandon of a row added and removed moves nothing", "V", "D", 2, "", "", "I", {7, 14}, {},
     Added(Row(0, 4, 9, 2)), Change(kOpAbandon, 0, "X"), false, true, {7, 14, 0, 0, 2}, {}, ""},
    {"sales DDT: deletion lifts a negative stock", "V", "D", 2, "", "", "I", {-3, -6}, {}, Row(4, 4, 9, 2),
     Change(kOpRemove, -4, "X"), false, true, {1, 2, 0, 0, 2}, {}, ""},
    {"sales DDT at site B: tracked rows move", "V", "D", 2, "B", "", "I", {10, 20}, {{"", 6}, {"B", 4}},
     Row(0, 0, 9, 2), Change(kOpChange, 3, "X"), false, true, {7, 14, 0, 0, 2}, {{"", 6}, {"B", 1}}, ""},
    {"sales DDT at site B: more than the site holds is refused", "V", "D", 2, "B", "", "I", {10, 20},
     {{"", 6}, {"B", 4}}, Row(0, 0, 9, 2), Change(kOpChange, 5, "X"), false, false, {10, 20, 0, 0, 2},
     {{"", 6}, {"B", 4}}, "La q.tà richiesta di ARTICOLO 1 non è disponibile\rnel magazzino B"},
    {"sales DDT at site B: untracked item has nothing there", "V", "D", 2, "B", "", "I", {10, 20}, {},
     Row(0, 0, 9, 2), Change(kOpChange, 1, "X"), false, false, {10, 20, 0, 0, 2}, {},
     "La q.tà richiesta di ARTICOLO 1 non è disponibile\rnel magazzino B"},
    {"sales DDT at the main site keeps a tracked item's main row", "V", "D", 2, "", "", "I", {10, 20},
     {{"", 6}, {"B", 4}}, Row(0, 0, 9, 2), Change(kOpChange, 2, "X"), false, true, {8, 16, 0, 0, 2},
     {{"", 4}, {"B", 4}}, ""},
    {"sales DDT job-order line: the stock moves at its site too", "V", "D", 2, "B", "", "I", {10, 20},
     {{"", 6}, {"B", 4}}, Row(0, 0, 9, 2), Change(kOpChange, 3, "C"), false, true, {7, 14, 0, 0, 2},
     {{"", 6}, {"B", 1}}, ""},
    {"sales DDT: under the minimum is warned about", "V", "D", 2, "", "", "I", {10, 20}, {}, Row(0, 0, 9, 2),
     Change(kOpChange, 3, "X"), false, true, {7, 14, 0, 0, 2}, {},
     "L' articolo ARTICOLO 1 è sceso sotto\rla scorta minima di 8 unità."},
    {"sales DDT: service row locks but moves nothing", "V", "D", 2, "", "", "P", {0, 0}, {}, Row(0, 0, 9, 2),
     Change(kOpChange, 3, "X"), false, true, {0, 0, 0, 0, 0}, {}, ""},
    // Purchase DDT (load).
    {"purchase DDT: removal of a row of 4", "A", "D", 1, "", "", "I", {10, 50}, {}, Row(4, 4, 5, 0),
     Change(kOpRemove, -4, "X"), false, true, {6, 30, 0, 0, 5}, {}, ""},
    {"purchase DDT: price 5.00 to 6.00 on 10 pieces", "A", "D", 1, "", "", "I", {10, 50}, {}, Row(10, 10, 5, 0),
     Change(kOpChange, 10, "X", 6), false, true, {10, 60, 0, 0, 6}, {}, ""},
    {"purchase DDT: removal below zero is refused", "A", "D", 1, "", "", "I", {3, 15}, {}, Row(4, 4, 5, 0),
     Change(kOpRemove, -4, "X"), false, false, {3, 15, 0, 0, 5}, {}, "La giacenza di ARTICOLO 1 ammonta a 3 unità."},
    {"purchase DDT at site B: load seeds the main row", "A", "D", 1, "B", "", "I", {10, 50}, {}, Row(0, 0, 5, 0),
     Change(kOpChange, 4, "X"), false, true, {14, 70, 0, 0, 5}, {{"", 10}, {"B", 4}}, ""},
    // Credit notes.
    {"sales credit note: a row of 3 comes back into stock", "V", "N", 1, "", "", "I", {10, 20}, {}, Row(0, 0, 9, 2),
     Change(kOpChange, 3, "X"), false, true, {13, 26, 0, 0, 2}, {}, ""},
    {"purchase credit note: a row of 3 leaves stock", "A", "N", 2, "", "", "I", {10, 50}, {}, Row(0, 0, 5, 5),
     Change(kOpChange, 3, "X"), false, true, {7, 35, 0, 0, 5}, {}, ""},
    // Other movements.
    // A transfer moves goods between sites, never value, and its giving site
    // gives what it holds (the main site included), as a sale's site does.
    {"internal transfer B to C of an untracked item", "I", "_", 0, "C", "B", "I", {10, 20}, {}, Row(0, 0, 0, 2),
     Change(kOpChange, 4, ""), true, true, {10, 20, 0, 0, 2}, {{"", 10}, {"B", -4}, {"C", 4}}, ""},
    {"internal transfer out of a site holding none is refused", "I", "_", 0, "C", "B", "I", {10, 20}, {},
     Row(0, 0, 0, 2), Change(kOpChange, 4, ""), false, false, {10, 20, 0, 0, 2}, {},
     "La q.tà richiesta di ARTICOLO 1 non è disponibile\rnel magazzino B"},
    {"internal transfer out of the main site lowers it", "I", "_", 0, "C", "", "I", {10, 20}, {}, Row(0, 0, 0, 0),
     Change(kOpChange, 4, ""), false, true, {10, 20, 0, 0, 2}, {{"", 6}, {"C", 4}}, ""},
    {"internal transfer of more than the main site holds is refused", "I", "_", 0, "C", "", "I", {10, 20},
     {{"", 3}, {"B", 7}}, Row(0, 0, 0, 0), Change(kOpChange, 4, ""), false, false, {10, 20, 0, 0, 2},
     {{"", 3}, {"B", 7}}, "La q.tà richiesta di ARTICOLO 1 non è disponibile\rnel magazzino principale"},
    {"internal transfer back into the main site", "I", "_", 0, "", "C", "I", {10, 20}, {{"", 6}, {"C", 4}},
     Row(0, 0, 0, 0), Change(kOpChange, 4, ""), false, true, {10, 20, 0, 0, 2}, {}, ""},
    {"internal transfer between tracked sites", "I", "_", 0, "C", "B", "I", {10, 20}, {{"", 2}, {"B", 8}},
     Row(0, 0, 0, 0), Change(kOpChange, 4, ""), false, true, {10, 20, 0, 0, 2}, {{"", 2}, {"B", 4}, {"C", 4}}, ""},
    {"internal transfer undone: stock elsewhere does not matter", "I", "_", 0, "C", "B", "I", {1, 2},
     {{"", -3}, {"B", 0}, {"C", 4}}, Row(4, 4, 0, 0), Change(kOpRemove, -4, ""), false, true, {1, 2, 0, 0, 2},
     {{"", -3}, {"B", 4}}, ""},
    {"unload movement", "_", "S", 2, "", "", "I", {10, 20}, {}, Row(0, 0, 0, 2), Change(kOpChange, 4, "X"), false,
     true, {6, 12, 0, 0, 2}, {}, ""},
    {"load movement", "_", "C", 1, "", "", "I", {10, 20}, {}, Row(0, 0, 3, 0), Change(kOpChange, 4, "X"), false,
     true, {14, 32, 0, 0, 2.286}, {}, ""},
    // Job-order movements: an unload takes goods out onto the job order, a
    // load brings them back.
    {"job-order unload movement", "I", "S", 2, "", "", "I", {10, 20}, {}, Row(0, 0, 0, 2), Change(kOpChange, 4, "X"),
     false, true, {6, 12, 0, 0, 2}, {}, ""},
    {"job-order load movement", "I", "C", 1, "", "", "I", {10, 20}, {}, Row(0, 0, 3, 0), Change(kOpChange, 4, "X"),
     false, true, {14, 32, 0, 0, 2.286}, {}, ""},
    // Orders: committed (sales) and ordered (purchase) quantities.
    {"sales order: open line raised 5 to 8", "V", "O", 0, "", "", "I", {10, 20, 0, 5}, {}, Row(5, 5, 9, 2),
     Change(kOpChange, 8, "O"), false, true, {10, 20, 0, 8, 2}, {}, ""},
    {"sales order: open line of 4 removed", "V", "O", 0, "", "", "I", {10, 20, 0, 4}, {}, Row(4, 4, 9, 2),
     Change(kOpRemove, -4, "O"), false, true, {10, 20, 0, 0, 2}, {}, ""},
    {"sales order: no stock check", "V", "O", 0, "", "", "I", {0, 0, 0, 0}, {}, Row(0, 0, 9, 0),
     Change(kOpChange, 8, "O"), false, true, {0, 0, 0, 8}, {}, ""},
    {"sales quote: line removed moves nothing", "V", "O", 0, "", "", "I", {10, 20, 0, 4}, {}, Row(4, 4, 9, 2),
     Change(kOpRemove, -4, ""), false, true, {10, 20, 0, 4, 2}, {}, ""},
    {"purchase order: open line raised 5 to 8", "A", "O", 0, "", "", "I", {10, 20, 5, 0}, {}, Row(5, 5, 3, 0),
     Change(kOpChange, 8, "O"), false, true, {10, 20, 8, 0, 2}, {}, ""},
    {"purchase order: open line of 4 removed", "A", "O", 0, "", "", "I", {10, 20, 4, 0}, {}, Row(4, 4, 3, 0),
     Change(kOpRemove, -4, "O"), false, true, {10, 20, 0, 0, 2}, {}, ""},
    {"purchase order: abandon of a raise", "A", "O", 0, "", "", "I", {10, 20, 8, 0}, {}, Row(5, 8, 3, 0),
     Change(kOpAbandon, 5, "O"), false, true, {10, 20, 5, 0, 2}, {}, ""},
    {"sales order confirmed", "V", "O", 0, "", "", "I", {10, 20, 0, 1}, {}, Row(4, 4, 9, 2),
     Change(kOpOrderState, 4, "O"), false, true, {10, 20, 0, 5, 2}, {}, ""},
    {"sales order set back", "V", "O", 0, "", "", "I", {10, 20, 0, 5}, {}, Row(4, 4, 9, 2),
     Change(kOpOrderState, 4, "Z"), false, true, {10, 20, 0, 1, 2}, {}, ""},
    {"purchase order confirmed", "A", "O", 0, "", "", "I", {10, 20, 0, 0}, {}, Row(4, 4, 3, 0),
     Change(kOpOrderState, 4, "O"), false, true, {10, 20, 4, 0, 2}, {}, ""},
    {"service in a sales order moves its committed quantity", "V", "O", 0, "", "", "P", {0, 0, 0, 0}, {},
     Row(0, 0, 9, 0), Change(kOpChange, 2, "O"), false, true, {0, 0, 0, 2}, {}, ""},
    // Fulfilment of order rows.
    {"sales order fulfilled into a DDT", "V", "D", 2, "", "", "I", {10, 20, 0, 4}, {}, Row(4, 4, 9, 0),
     Change(kOpFulfil, 4, "X"), false, true, {6, 12, 0, 0, 2}, {}, ""},
    {"purchase order fulfilled into a DDT at 5", "A", "D", 1, "", "", "I", {10, 20, 4, 0}, {}, Row(4, 4, 5, 0),
     Change(kOpFulfil, 4, "X", 5), false, true, {14, 40, 0, 0, 2.857}, {}, ""},
};

// GoogleTest builds a new fixture object for each parameter, so a case seeds its own item and does
// not rely on the case before it.
class ModqpCaseTest : public testsupport::LinesTest, public ::testing::WithParamInterface<StockCase> {};

// Seeds one item from the case, applies the one change and compares all that MODQP can leave
// behind. The checks are EXPECT and not ASSERT, so a wrong return value still lets the tables and
// the message be compared.
TEST_P(ModqpCaseTest, MovesTheItemAsTheCausaleSays) {
  const StockCase& c = GetParam();
  // Set for both values, not only when true, because the setting lives in a global object and
  // decides whether a shortage refuses the change.
  shell::Glob().settings.giacenzaMeno = c.negativeAllowed;
  const std::string code = Code("1");
  // The item gets a minimum of 8 only when the case expects that warning. With a fixed minimum,
  // other cases, such as the sale that leaves 5 in stock, would show a box they do not expect.
  const bool minimum = std::string(c.message).find("scorta minima") != std::string::npos;
  AddItem(code, c.itemKind, c.before, minimum ? 8 : 0);
  SetSiteRows(code, c.rowsBefore);
  // Copies are needed: MODQP takes both lists by non-const reference and writes deltas and unit
  // costs into them, while the parameter is const.
  std::vector<RowEntry> rows{c.row};
  std::vector<ChangeEntry> changes{c.change};
  EXPECT_EQ(MODQP(changes, rows, c.side, c.kind, c.site, c.counterSite, c.effect), c.applied) << c.name;
  // Compared for refusals too, where the expected figures equal the seeded ones; this is what
  // shows that nothing was written before the refusal.
  EXPECT_EQ(TotalsOf(code), c.after) << c.name;
  EXPECT_EQ(SiteRowsOf(code), c.rowsAfter) << c.name;
  const auto& boxes = sink_.Entries();
  // A refusal for stock closes with what was left undone and where to act.
  const std::string message = c.message;
  // The table holds only the first part of a shortage message. Both wordings, short in total and
  // short at a site, are recognised here so that the operation's hint can be added to the expected
  // text.
  const bool short_ = message.find("ammonta a") != std::string::npos || message.find("non è disponibile") != std::string::npos;
  EXPECT_EQ(boxes.empty() ? std::string() : boxes.back().text,
            short_ ? message + "\r" + ShortageHint(c.change.op) : message) << c.name;
  // The comparison above sees only the last box, so an extra one shown before it would go
  // unnoticed without this limit.
  EXPECT_LE(boxes.size(), 1u) << c.name;
}

// A line added to kCases becomes a test of its own with no other change.
INSTANTIATE_TEST_SUITE_P(Causali, ModqpCaseTest, ::testing::ValuesIn(kCases));

// Base for the tests that need several rows or entries in one call, which the one-row table cannot
// express.
class ModqpTest : public testsupport::LinesTest {
 protected:
  // A unit cost of 1 makes value and pieces move by the same number, matching items seeded as {10,
  // 10}. Without a key the row gets one built from its record number, so rows stay separate lines;
  // giving several rows the same key is how KitRows ties components to their kit.
  RowEntry RowOf(uint32_t recno, const std::string& code, double qty, const std::string& key = "") {
    RowEntry r;
    r.recno = recno;
    r.code = code;
    r.qtyOpen = qty;
    r.qtyNow = qty;
    r.unitCost = 1;
    r.nextrig = key.empty() ? rt::PadL("1", 12) + rt::PadL(std::to_string(recno), 5) : key;
    return r;
  }
  // Takes the row's quantity as a positive number and turns the sign, as operation 2 expects:
  // Remove(3, 4) on a sale puts 4 pieces back.
  static ChangeEntry Remove(uint32_t recno, double qty, const char* mark = "X") {
    ChangeEntry c;
    c.row = recno;
    c.op = kOpRemove;
    c.qty = -qty;
    c.mark = mark;
    return c;
  }
};

TEST_F(ModqpTest, AnEmptyListDoesNothing) {
  // Not even the item table is opened: its absence goes unnoticed.
  for (const auto& f : std::filesystem::directory_iterator(folders_.year)) {
    // Goes by the file's stem in any case, so whatever its extension, a file named after the item
    // table is removed.
    if (rt::Lower(f.path().stem().string()) == "items") std::filesystem::remove(f.path());
  }
  std::vector<ChangeEntry> changes;
  // The row has a quantity but no change entry names it; rows alone move nothing.
  std::vector<RowEntry> rows{RowOf(1, Code("1"), 4)};
  EXPECT_TRUE(MODQP(changes, rows, "V", "D", "", "", 2));
  EXPECT_TRUE(sink_.Entries().empty());
}

// Each row alone would pass, 5 - 3 = 2, but together they ask for 6. The stock must still be 5,
// which shows that the first row was not booked before the second failed, and a single error is
// told for the item.
TEST_F(ModqpTest, TwoRowsOfOneItemAreCheckedTogether) {
  AddItem(Code("1"), "I", {5, 10});
  std::vector<RowEntry> rows{RowOf(1, Code("1"), 0), RowOf(2, Code("1"), 0)};
  ChangeEntry a;
  a.row = 1;
  a.qty = 3;
  a.mark = "X";
  ChangeEntry b = a;
  b.row = 2;
  std::vector<ChangeEntry> changes{a, b};
  EXPECT_FALSE(MODQP(changes, rows, "V", "D", "", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 5);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"La giacenza di ARTICOLO 1 ammonta a 5 unità.\r" + ShortageHint(kOpChange)});
}

// The sum per item must ignore padding. If the two spellings counted as two items, each would ask
// for 3 of 5, both would pass and the stock would end at -1.
TEST_F(ModqpTest, AnItemIsSummedHoweverItsCodeIsPadded) {
  AddItem(Code("1"), "I", {5, 10});
  // The same item as the form keeps it and as the line table stores it.
  std::vector<RowEntry> rows{RowOf(1, Code("1"), 0), RowOf(2, rt::PadR(Code("1"), 20), 0)};
  ChangeEntry a;
  a.row = 1;
  a.qty = 3;
  a.mark = "X";
  ChangeEntry b = a;
  b.row = 2;
  std::vector<ChangeEntry> changes{a, b};
  EXPECT_FALSE(MODQP(changes, rows, "V", "D", "", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 5);
}

TEST_F(ModqpTest, AChangeThatComesBackInTheSameListPasses) {
  // Abandoning a row lowered by 3 and another raised by 3: whatever the order,
  // the stock ends as it was.
  AddItem(Code("1"), "I", {1, 1});
  RowEntry lowered = RowOf(1, Code("1"), 5);
  lowered.qtyNow = 8;  // 3 more sold: abandoning gives 3 back
  RowEntry raised = RowOf(2, Code("1"), 5);
  raised.qtyNow = 2;  // 3 fewer sold: abandoning takes 3 again
  std::vector<RowEntry> rows{lowered, raised};
  // The quantity is left at 0 on purpose: for an abandon the expected deltas of -3 and 3 come from
  // the rows' opening and current quantities. The entry that takes goods is put first, so a check
  // made entry by entry would see 1 - 3 = -2 and refuse a list whose sum is 0.
  ChangeEntry first;
  first.row = 2;
  first.op = kOpAbandon;
  first.mark = "X";
  ChangeEntry second = first;
  second.row = 1;
  std::vector<ChangeEntry> changes{first, second};
  EXPECT_TRUE(MODQP(changes, rows, "V", "D", "", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 1);
  EXPECT_DOUBLE_EQ(changes[0].dq, -3);
  EXPECT_DOUBLE_EQ(changes[1].dq, 3);
}

TEST_F(ModqpTest, ALockedItemRefusesTheWholeListWithTheOperationsHint) {
  AddItem(Code("1"), "I", {10, 10});
  const uint32_t held = AddItem(Code("2"), "I", {10, 10}, 0, "VITE");
  // A second handle on the same table plays the other operator, and its lock has to be held until
  // MODQP has returned.
  items::ITEMS other;
  ASSERT_TRUE(other.GoTo(held));
  ASSERT_TRUE(other.RLock());
  std::vector<RowEntry> rows{RowOf(1, Code("1"), 4), RowOf(2, Code("2"), 4)};
  // Remove serves only to fill in row and mark; the operation is replaced on the next line,
  // because the closing hint of the warning depends on it.
  std::vector<ChangeEntry> changes{Remove(1, 4, "O"), Remove(2, 4, "O")};
  changes[0].op = changes[1].op = kOpOrderState;
  EXPECT_FALSE(MODQP(changes, rows, "V", "O", "", "", 0));
  other.Unlock();
  // The first item could be locked and would have been booked, so its committed quantity of 0
  // shows that locking comes before any writing.
  EXPECT_EQ(TotalsOf(Code("1")).qtaPre, 0);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{
                "L' articolo VITE è utilizzato dal un altro operatore  !\rProvare la gestione dell' ordine più tardi."});
  // The first item's lock was given back with the refusal.
  items::ITEMS again;
  // Record 1 is the item added first. A lock left behind by the refused call would make this RLock
  // fail.
  again.GoTo(1);
  EXPECT_TRUE(again.RLock());
}

TEST_F(ModqpTest, ASiteRowHeldElsewhereRefusesTheWholeList) {
  AddItem(Code("1"), "I", {10, 10});
  AddItem(Code("2"), "I", {10, 10}, 0, "VITE");
  SetSiteRows(Code("1"), {{"", 4}, {"B", 6}});
  SetSiteRows(Code("2"), {{"", 4}, {"B", 6}});
  warehouse::QTASEDE other;
  // Walks the site table to the first row of the second item. Codes are trimmed on both sides
  // because stored and built codes may differ in trailing blanks. The check after the loop
  // matters: at end of file there would be no row to lock.
  for (other.GoTop(); !other.Eof() && rt::RTrim(other.CODICE()) != rt::RTrim(Code("2")); other.Skip()) {
  }
  ASSERT_FALSE(other.Eof());
  ASSERT_TRUE(other.RLock());
  // Two units of each item sold from site B by a DDT.
  std::vector<RowEntry> rows{RowOf(1, Code("1"), 0), RowOf(2, Code("2"), 0)};
  std::vector<ChangeEntry> changes(2);
  for (uint32_t i = 0; i < 2; ++i) {
    changes[i].row = i + 1;
    changes[i].qty = 2;
    changes[i].mark = "X";
  }
  EXPECT_FALSE(MODQP(changes, rows, "V", "D", "B", "", 2));
  // The first item's own rows are free, so only the second one's lock can stop the list; both
  // items and both sets of site rows must be untouched.
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10);
  EXPECT_EQ(TotalsOf(Code("2")).giacenza, 10);
  EXPECT_EQ(SiteRowsOf(Code("1")), (SiteRows{{"", 4}, {"B", 6}}));
  EXPECT_EQ(SiteRowsOf(Code("2")), (SiteRows{{"", 4}, {"B", 6}}));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{
                "La giacenza per sede di VITE è utilizzata da un altro operatore !\rVerrà ripristinato il valore "
                "originario."});
  // Once the row is free the same list goes through, the first item's site rows no longer held.
  other.Unlock();
  sink_.Clear();
  // The very same list is handed in again, so whatever the refused call left in its delta fields
  // must not be added to. Each item loses 2 once: stock 10 to 8, site B 6 to 4.
  EXPECT_TRUE(MODQP(changes, rows, "V", "D", "B", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 8);
  EXPECT_EQ(SiteRowsOf(Code("1")), (SiteRows{{"", 4}, {"B", 4}}));
  EXPECT_EQ(SiteRowsOf(Code("2")), (SiteRows{{"", 4}, {"B", 4}}));
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(ModqpTest, TwoLinesOfAnItemThatEmptyAndRefillItsSiteRowsMoveTogether) {
  // All six pieces lie at site B; a row of another item there is held by another workstation.
  AddItem(Code("1"), "I", {6, 6});
  AddItem(Code("2"), "I", {10, 10}, 0, "VITE");
  SetSiteRows(Code("1"), {{"B", 6}});
  SetSiteRows(Code("2"), {{"", 4}, {"B", 6}});
  warehouse::QTASEDE other;
  for (other.GoTop(); !other.Eof() && rt::RTrim(other.CODICE()) != rt::RTrim(Code("2")); other.Skip()) {
  }
  ASSERT_FALSE(other.Eof());
  ASSERT_TRUE(other.RLock());
  // A DDT from site B sells all six on a new line and gives back three of another line of five: the first
  // line alone empties the item's rows at B, the second then finds the item untracked there.
  std::vector<RowEntry> rows{RowOf(1, Code("1"), 0), RowOf(2, Code("1"), 5)};
  // The first entry takes 6 from site B, the second lowers a line from 5 to 2 and gives 3 back, a
  // net loss of 3. The order matters, since it is the first entry that brings the site down to 0
  // in between.
  std::vector<ChangeEntry> changes(2);
  changes[0].row = 1;
  changes[0].qty = 6;
  changes[0].mark = "X";
  changes[1].row = 2;
  changes[1].qty = 2;
  changes[1].mark = "X";
  // Item 2 is not in the list, yet its held row refuses the call. Moving one item twice at a
  // secondary site takes the lock of the whole site table, which another operator's row lock
  // blocks. The warning therefore names the item being moved, not the one whose row is held.
  EXPECT_FALSE(MODQP(changes, rows, "V", "D", "B", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 6);
  EXPECT_EQ(SiteRowsOf(Code("1")), (SiteRows{{"B", 6}}));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{
                "La giacenza per sede di ARTICOLO 1 è utilizzata da un altro operatore !\rVerrà ripristinato il "
                "valore originario."});
  other.Unlock();
  sink_.Clear();
  EXPECT_TRUE(MODQP(changes, rows, "V", "D", "B", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 3);
  // No main row appears: the item ends with the 3 pieces at B, just as if both entries had been
  // one.
  EXPECT_EQ(SiteRowsOf(Code("1")), (SiteRows{{"B", 3}}));
  EXPECT_EQ(SiteRowsOf(Code("2")), (SiteRows{{"", 4}, {"B", 6}}));
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(ModqpTest, RowsWithoutAnItemArePassedOver) {
  AddItem(Code("1"), "I", {10, 10});
  // One row without a code, one whose item was never added, then a good one. The last must still
  // be booked, 10 + 4 = 14, so passing over an entry neither ends the loop nor refuses the list.
  std::vector<RowEntry> rows{RowOf(1, "", 4), RowOf(2, Code("77"), 4), RowOf(3, Code("1"), 4)};
  std::vector<ChangeEntry> changes{Remove(1, 4), Remove(2, 4), Remove(3, 4)};
  EXPECT_TRUE(MODQP(changes, rows, "V", "D", "", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 14);
  EXPECT_EQ(changes[1].dq, 0);
}

TEST_F(ModqpTest, OnlyTheLastUnderStockItemIsNamed) {
  AddItem(Code("1"), "I", {10, 10}, 8, "PRIMO");
  AddItem(Code("2"), "I", {10, 10}, 8, "SECONDO");
  // Both items go from 10 to 7, under their minimum of 8, in one call.
  std::vector<RowEntry> rows{RowOf(1, Code("1"), 0), RowOf(2, Code("2"), 0)};
  ChangeEntry a;
  a.row = 1;
  a.qty = 3;
  a.mark = "X";
  ChangeEntry b = a;
  b.row = 2;
  std::vector<ChangeEntry> changes{a, b};
  EXPECT_TRUE(MODQP(changes, rows, "V", "D", "", "", 2));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"L' articolo SECONDO è sceso sotto\rla scorta minima di 8 unità."});
}

// The minimum stock is said when a sale or an unload takes the stock below
// it, once: not again at each change of a row already below, never on a
// load, a removed row or an abandon.
TEST_F(ModqpTest, UnderTheMinimumIsSaidWhenASaleTakesTheStockBelow) {
  const char* const kSaid = "L' articolo ARTICOLO 1 è sceso sotto\rla scorta minima di 8 unità.";
  struct Case {
    const char* name;
    const char* side;
    const char* kind;
    int effect;
    double stock;
    ChangeEntry change;
    double qtyNow;  // the row's quantity before the change
    const char* said;
  };
  // Takes the quantity as it is, so the removal cases below pass it already negative.
  const auto change = [](int op, double qty) {
    ChangeEntry c;
    c.row = 1;
    c.op = op;
    c.qty = qty;
    c.mark = "X";
    return c;
  };
  // The stock has to cross the minimum: 8 to 7 is said because 8 itself is not below it, while 7
  // to 6 is silent because 7 already was. Removing or abandoning a load is silent even when it
  // crosses, from 10 to 6. No set of items already said is passed to MODQP, so the silence comes
  // from the stock figures and the operation alone.
  const Case cases[] = {
      {"a sale from 10 to 7", "V", "D", 2, 10, change(kOpChange, 3), 0, kSaid},
      {"a sale from exactly the minimum", "V", "D", 2, 8, change(kOpChange, 1), 0, kSaid},
      {"a job-order unload from 10 to 6", "I", "S", 2, 10, change(kOpChange, 4), 0, kSaid},
      {"a row already below raised by one", "V", "D", 2, 7, change(kOpChange, 4), 3, ""},
      {"a row already below lowered by one", "V", "D", 2, 7, change(kOpChange, 2), 3, ""},
      {"a load below the minimum", "A", "D", 1, 5, change(kOpChange, 1), 0, ""},
      {"a sale row removed", "V", "D", 2, 5, change(kOpRemove, -2), 2, ""},
      {"a load row removed, the stock going below", "A", "D", 1, 10, change(kOpRemove, -4), 4, ""},
      {"a load abandoned, the stock going below", "A", "D", 1, 10, change(kOpAbandon, 0), 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.Clear();
    const std::string code = Code("1");
    {
      // The cases share one item code, so the item left by the previous case is deleted first; in
      // the first round the seek finds nothing. The key is padded to 20 characters for the CODICE
      // index, and the inner block closes this handle before the item is added again.
      items::ITEMS it;
      it.SetOrder("CODICE");
      if (it.Seek(db::Value(rt::PadR(code, 20))) && !it.Eof()) {
        ASSERT_TRUE(it.RLock() && it.Delete() && it.Commit());
        it.Unlock();
      }
    }
    AddItem(code, "I", {c.stock, c.stock * 2}, 8);
    RowEntry row = RowOf(1, code, c.qtyNow);
    row.qtyOpen = c.change.op == kOpAbandon ? 0 : c.qtyNow;  // an abandon undoes the whole row
    // Matches the seeded average, since the value is twice the stock. The prices below are for the
    // load cases, whose value comes from the price.
    row.unitCost = 2;
    row.priceNow = row.priceOpen = 2;
    std::vector<RowEntry> rows{row};
    std::vector<ChangeEntry> changes{c.change};
    // Has to be an ASSERT: a refusal for stock is an error and not a warning, so a case expecting
    // silence would otherwise pass without anything having been booked.
    ASSERT_TRUE(MODQP(changes, rows, c.side, c.kind, "", "", c.effect));
    const std::vector<std::string> said = sink_.Texts(Event::Warning);
    EXPECT_EQ(said.empty() ? std::string() : said.back(), c.said);
  }
}

// Adds a kit and its three components to the fixture. The kit's own stock stays at 0, so any
// booking or check made on the kit itself instead of its components would show at once.
class ModqpComplexTest : public ModqpTest {
 protected:
  // The order of the AddItem calls fixes the record numbers, kit 1, VITE 2, DADO 3, MONTAGGIO 4,
  // and a test below goes to record 3 by number. The base SetUp must run first, as it prepares the
  // tables.
  void SetUp() override {
    ModqpTest::SetUp();
    AddItem(Code("9"), "C", {0, 0}, 0, "KIT");
    AddItem(Code("1"), "I", {10, 20}, 0, "VITE");
    AddItem(Code("2"), "I", {10, 30}, 0, "DADO");
    AddItem(Code("3"), "P", {0, 0}, 0, "MONTAGGIO");
  }
  // A kit line of `qty` with its component lines (2 screws, 1 nut, 1 service per kit).
  std::vector<RowEntry> KitRows(double qty) {
    // All four rows carry this one key, which is what makes the last three the components of the
    // first. Their quantities are totals for the line, not per kit: three kits give 6 screws, 3
    // nuts and 3 services.
    const std::string key = rt::PadL("1", 12) + "    1";
    RowEntry kit = RowOf(1, Code("9"), qty, key);
    kit.tipo = "C";
    RowEntry screw = RowOf(2, Code("1"), 2 * qty, key);
    RowEntry nut = RowOf(3, Code("2"), qty, key);
    RowEntry service = RowOf(4, Code("3"), qty, key);
    for (RowEntry* r : {&screw, &nut, &service}) r->noV = "X";
    screw.tipo = nut.tipo = "I";
    service.tipo = "P";
    return {kit, screw, nut, service};
  }
};

TEST_F(ModqpComplexTest, AKitLineMovesItsComponentsNotItself) {
  std::vector<RowEntry> rows = KitRows(3);
  ChangeEntry raise;  // 3 kits become 4
  raise.row = 1;
  raise.qty = 4;
  raise.mark = "X";
  std::vector<ChangeEntry> changes{raise};
  ASSERT_TRUE(MODQP(changes, rows, "V", "D", "", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 8);
  EXPECT_EQ(TotalsOf(Code("2")).giacenza, 9);
  EXPECT_EQ(TotalsOf(Code("9")).giacenza, 0);
  // The two screws leave at 2 each, 20 - 4 = 16. The unit cost of 1 that RowOf puts on the row
  // would have given 18.
  EXPECT_EQ(TotalsOf(Code("1")).valore, 16);  // valued at the component's average
  std::vector<ChangeEntry> removal{Remove(1, 4)};
  // The rows are rebuilt for the four kits now booked, so removal returns 8 screws and 4 nuts: 8 +
  // 8 = 16 and 9 + 4 = 13. The result is above the seeded 10 because that figure already stood for
  // the stock after the first three kits.
  rows = KitRows(4);
  ASSERT_TRUE(MODQP(removal, rows, "V", "D", "", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 16);
  EXPECT_EQ(TotalsOf(Code("2")).giacenza, 13);
}

TEST_F(ModqpComplexTest, AComponentShortOfStockRefusesTheKit) {
  std::vector<RowEntry> rows = KitRows(3);
  ChangeEntry raise;  // 3 kits become 9: 12 more screws, only 10 in stock
  raise.row = 1;
  raise.qty = 9;
  raise.mark = "X";
  std::vector<ChangeEntry> changes{raise};
  EXPECT_FALSE(MODQP(changes, rows, "V", "D", "", "", 2));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10);
  // The 6 nuts needed were there, but one short component holds back the others too. The message
  // counts in kits: 10 screws at 2 per kit are enough for 5.
  EXPECT_EQ(TotalsOf(Code("2")).giacenza, 10);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"La giacenza di KIT ammonta a 5 unità.\r" + ShortageHint(kOpChange)});
}

TEST_F(ModqpComplexTest, AComponentIsCheckedAtTheSiteAgainstItsOwnStock) {
  // The screw's total of 10 would cover the 2 needed; only the single piece held at B does not, so
  // the refusal must come from the site check.
  SetSiteRows(Code("1"), {{"", 9}, {"B", 1}});
  std::vector<RowEntry> rows = KitRows(1);
  ChangeEntry raise;  // one more kit at site B: 2 screws there, 1 held
  raise.row = 1;
  raise.qty = 2;
  raise.mark = "X";
  std::vector<ChangeEntry> changes{raise};
  EXPECT_FALSE(MODQP(changes, rows, "V", "D", "B", "", 2));
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"La q.tà richiesta di KIT non è disponibile\rnella sede B\r" +
                                     ShortageHint(kOpChange)});
  // At the main site the untracked nut is checked against its own 10, not the kit's figure.
  sink_.Clear();
  // A fresh list with the same raise, now at the main site: the screw's main row goes from 9 to 7
  // and its row at B stays at 1.
  std::vector<ChangeEntry> main{raise};
  EXPECT_TRUE(MODQP(main, rows, "V", "D", "", "", 2));
  EXPECT_EQ(TotalsOf(Code("2")).giacenza, 9);
  EXPECT_EQ(SiteRowsOf(Code("1")), (SiteRows{{"", 7}, {"B", 1}}));
}

TEST_F(ModqpComplexTest, ALockedComponentRefusesTheKit) {
  items::ITEMS other;
  // Record 3 is DADO. The screws come earlier in the kit and are free, so their unchanged stock
  // shows that components are all locked before one is booked.
  ASSERT_TRUE(other.GoTo(3));
  ASSERT_TRUE(other.RLock());
  std::vector<RowEntry> rows = KitRows(3);
  std::vector<ChangeEntry> changes{Remove(1, 3)};
  EXPECT_FALSE(MODQP(changes, rows, "V", "D", "", "", 2));
  other.Unlock();
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{
                "Il componente DADO è utilizzato da un altro operatore !\rProvare la cancellazione più tardi."});
}

// Two workstations selling the same item at the same site at once: every sale
// applied is in the item's stock and in the site's row, none is lost.
TEST_F(ModqpTest, TwoProcessesSellingOneItemLoseNoUnit) {
  constexpr int kProcesses = 2;
  constexpr int kSales = 60;
  AddItem(Code("1"), "I", {1000, 1000});
  // The two processes sell at most 2 * 60 = 120 pieces against 500 at site B, so no sale can be
  // refused for shortage and a refusal can only come from a lock.
  SetSiteRows(Code("1"), {{"", 500}, {"B", 500}});
  const std::vector<int> statuses = testing_support::RunTogether(kProcesses, [&](int) {
    data::SetRetryClock(nullptr);  // really wait for the other process
    int applied = 0;
    for (int i = 0; i < kSales; ++i) {
      std::vector<RowEntry> rows{RowOf(1, Code("1"), 0)};
      ChangeEntry sale;
      sale.row = 1;
      sale.qty = 1;
      sale.mark = "X";
      std::vector<ChangeEntry> changes{sale};
      // Only sales that MODQP reports as applied are counted, and this count is the process's
      // result; it is the measure for the tables afterwards.
      if (MODQP(changes, rows, "V", "D", "B", "", 2)) ++applied;
    }
    return applied;
  });
  ASSERT_EQ(statuses.size(), static_cast<size_t>(kProcesses));
  int applied = 0;
  for (const int status : statuses) {
    // A value outside 0 to 60 is no count of sales, so the test stops before adding it to the sum.
    ASSERT_GE(status, 0);
    ASSERT_LE(status, kSales);
    applied += status;
  }
  EXPECT_GT(applied, 0);  // a refusal (the item held past its second) is allowed, a lost unit is not
  // If both processes read the same stock and each wrote it back less 1, two sales would lower it
  // by one and the figure would end above 1000 - applied. The site row is held to the same count,
  // so a loss in either table shows.
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 1000 - applied);
  EXPECT_EQ(SiteRowsOf(Code("1")), (SiteRows{{"", 500}, {"B", 500.0 - applied}}));
}

}  // namespace
}  // namespace documents
