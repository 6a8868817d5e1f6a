/*
 * Runs the recalculation on item tables and reads the lists back through a table opened afresh.
 * Except in the large run, list 1 alone gets a mark-up. The runs that must stop place the
 * offending item after a good one and check that the good one kept its old price. A second table
 * object plays the other workstation, and the cancel callback doubles as a hook into the locking.
 */
#include "pricing/calclistini_logic.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/testing/failing_writes.h"
#include "pricing/pricing_test_support.h"

namespace pricing {
namespace {

using db::Value;
using Outcome = RecalcResult::Outcome;

TEST(RoundingDecimals, PositionOfTheLastSignificantDigit) {
  const struct {
    const char* step;
    int decimals;
  } cases[] = {{"1", 0}, {"5", 0}, {"10", -1}, {"100", -2}, {"0,01", 2}, {"0,05", 2},
               {"0,50", 1}, {"1,00", 0}, {"0.05", 2}, {"0.1", 1}};
  for (const auto& c : cases) EXPECT_EQ(RoundingDecimals(c.step), c.decimals) << c.step;
}

class CalcListiniTest : public testsupport::PricingTest {
 protected:
  // Opens a table of its own at each call, so it shows the stored values and not those of a table
  // still in use.
  static std::array<double, 4> Lists(uint32_t recno) {
    items::ITEMS t;
    t.GoTo(recno);
    return {t.LISTINO1(), t.LISTINO2(), t.LISTINO3(), t.LISTINO4()};
  }
  // Lists 2 to 4 keep a blank mark-up and take no part, though a zero among them still raises the
  // note when the previous lists are the base.
  static RecalcRequest List1(const char* percent, const char* rounding, RecalcBase base, bool iva1) {
    RecalcRequest r;
    r.lists[0] = {percent, rounding};
    r.base = base;
    r.iva1 = iva1;
    return r;
  }
};

// Some rows worked out: 10 with 30% and 22% VAT is 15.86, and step "10" makes that 20. A previous
// list of 12 becomes 15.6 although VAT is asked for. 1.5 with 15% is 1.725, which binary floating
// point cannot hold exactly, and must still round up to 1.73.
TEST_F(CalcListiniTest, ListOneByBaseMarkUpVatAndRounding) {
  const struct {
    const char* what;
    double valorM, costoUlt, listino1;
    RecalcRequest request;
    double expected;
    bool note;
  } cases[] = {
      {"average value with VAT", 10, 0, 1, List1("30", "0,01", RecalcBase::kValorMedio, true), 15.86, false},
      {"average value without VAT", 10, 0, 1, List1("30", "0,01", RecalcBase::kValorMedio, false), 13, false},
      {"previous list: no VAT", 10, 0, 12, List1("30", "0,01", RecalcBase::kListiniPrecedenti, true), 15.6, false},
      {"step 10", 10, 0, 1, List1("30", "10", RecalcBase::kValorMedio, true), 20, false},
      {"step 1", 15.5, 0, 1, List1("0", "1", RecalcBase::kValorMedio, false), 16, false},
      {"step 0,05 rounds to the cent", 15.867, 0, 1, List1("0", "0,05", RecalcBase::kValorMedio, false), 15.87,
       false},
      {"no step keeps 5 decimals", 10, 0, 1, List1("33", "", RecalcBase::kValorMedio, false), 13.3, false},
      {"mark-up 0 with VAT", 10, 0, 1, List1("0", "", RecalcBase::kValorMedio, true), 12.2, false},
      {"average 0 falls back to last cost", 0, 8, 1, List1("0", "", RecalcBase::kValorMedio, false), 8, false},
      {"no base keeps the list", 0, -1, 3, List1("30", "", RecalcBase::kValorMedio, false), 3, true},
      {"negative last cost is used", 0, -2, 3, List1("0", "", RecalcBase::kCostoUltimo, false), -2, false},
      {"a half cent after the mark-up rounds up", 1.5, 0, 1, List1("15", "0,01", RecalcBase::kValorMedio, false),
       1.73, false},
      {"last cost 0 keeps the list", 9, 0, 3, List1("10", "", RecalcBase::kCostoUltimo, false), 3, true},
  };
  for (const auto& c : cases) {
    // Lists 2 to 4 start at 1 and not 0, so that the row using the previous lists as base raises
    // no note.
    const uint32_t rec = AddItem({{"CODICE", Value("X")},
                                  {"VALOR_M", Value(c.valorM)},
                                  {"COSTO_ULT", Value(c.costoUlt)},
                                  {"ALI_IVA", Value(22.0)},
                                  {"LISTINO1", Value(c.listino1)},
                                  {"LISTINO2", Value(1.0)},
                                  {"LISTINO3", Value(1.0)},
                                  {"LISTINO4", Value(1.0)},
                                  {"FORN_PRE", Value("CASE")}});
    RecalcRequest request = c.request;
    request.supplier = "CASE";
    const RecalcResult r = RecalcLists(request);
    EXPECT_EQ(r.outcome, Outcome::kDone) << c.what;
    EXPECT_NEAR(Lists(rec)[0], c.expected, 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(Lists(rec)[1], 1) << c.what;  // lists without a mark-up are not touched
    EXPECT_EQ(r.notRecalculated, c.note) << c.what;
    EXPECT_EQ(r.message, c.note ? "Ricalcolo terminato\rIl listino di alcuni articoli non è stato ricalcolato !"
                                : "Ricalcolo terminato")
        << c.what;
    // The next case selects only its own item.
    items::ITEMS t;
    t.GoTo(rec);
    ASSERT_TRUE(t.RLock() && t.FORN_PRE("DONE") && t.Commit());
    t.Unlock();
  }
}

TEST_F(CalcListiniTest, PreviousListsZeroRaisesTheNoteForAnUntouchedList) {
  // List 4 is left at 0, and that alone raises the note: lists 2 and 3 have a value, and list 1
  // goes from 10 to 11.
  const uint32_t rec = AddItem({{"LISTINO1", Value(10.0)}, {"LISTINO2", Value(5.0)}, {"LISTINO3", Value(5.0)}});
  const RecalcResult r = RecalcLists(List1("10", "", RecalcBase::kListiniPrecedenti, false));
  EXPECT_NEAR(Lists(rec)[0], 11, 1e-9);
  EXPECT_TRUE(r.notRecalculated);
}

TEST_F(CalcListiniTest, SelectionByBeginningOfTheFields) {
  const uint32_t acme = AddItem({{"FORN_PRE", Value("ACME")}, {"COD_M", Value("VITI")}, {"VALOR_M", Value(1.0)}});
  const uint32_t acmeSrl =
      AddItem({{"FORN_PRE", Value("ACME SRL")}, {"COD_M", Value("VITI")}, {"VALOR_M", Value(1.0)}});
  const uint32_t other = AddItem({{"FORN_PRE", Value("BETA")}, {"COD_M", Value("VITI")}, {"VALOR_M", Value(1.0)}});
  const uint32_t service =
      AddItem({{"FORN_PRE", Value("ACME")}, {"TIPO", Value("P")}, {"COD_M", Value("DADI")}, {"VALOR_M", Value(1.0)}});
  RecalcRequest typed = List1("100", "", RecalcBase::kValorMedio, false);
  typed.supplier = "AC";
  // "AC" begins both "ACME" and "ACME SRL", so three items match; each goes from an average of 1
  // to a list of 2 with 100%.
  EXPECT_EQ(RecalcLists(typed).selected, 3);
  EXPECT_DOUBLE_EQ(Lists(acme)[0], 2);
  EXPECT_DOUBLE_EQ(Lists(acmeSrl)[0], 2);
  EXPECT_DOUBLE_EQ(Lists(service)[0], 2);
  EXPECT_DOUBLE_EQ(Lists(other)[0], 0);
  RecalcRequest picked = List1("200", "", RecalcBase::kValorMedio, false);
  // Padded to the field's width the name has to match whole: "ACME" followed by blanks is no
  // beginning of "ACME SRL". The category then drops the "DADI" item.
  picked.supplier = Pad("ACME", 30);
  picked.category = Pad("VITI", 25);
  EXPECT_EQ(RecalcLists(picked).selected, 1);
  // The base is the average value 1 and not the 2 of the run before, so 200% gives 3.
  EXPECT_DOUBLE_EQ(Lists(acme)[0], 3);
  EXPECT_DOUBLE_EQ(Lists(acmeSrl)[0], 2);
  RecalcRequest none = picked;
  none.supplier = "acme";  // case counts
  const RecalcResult r = RecalcLists(none);
  EXPECT_EQ(r.selected, 0);
  EXPECT_EQ(r.message, "Ricalcolo terminato");
}

TEST_F(CalcListiniTest, AnItemHeldElsewhereChangesNothing) {
  const uint32_t first = AddItem({{"VALOR_M", Value(10.0)}});
  // The held item comes second, so the first is already locked when the run gives up.
  const uint32_t held = AddItem({{"VALOR_M", Value(10.0)}});
  items::ITEMS other;
  other.GoTo(held);
  ASSERT_TRUE(other.RLock());
  const RecalcResult r = RecalcLists(List1("50", "", RecalcBase::kValorMedio, false));
  EXPECT_EQ(r.outcome, Outcome::kLocked);
  EXPECT_EQ(r.message, "Alcuni degli articoli sono utilizzati da altri operatori !\rEffettuare il ricalcolo più tardi.");
  EXPECT_DOUBLE_EQ(Lists(first)[0], 0);
  other.Unlock();
  // Every lock of the refused run was released: a run now goes through.
  EXPECT_EQ(RecalcLists(List1("50", "", RecalcBase::kValorMedio, false)).outcome, Outcome::kDone);
  EXPECT_DOUBLE_EQ(Lists(first)[0], 15);
}

TEST_F(CalcListiniTest, AValueTooWideStopsBeforeTheFirstWrite) {
  const uint32_t small = AddItem({{"CODICE", Value("A")}, {"VALOR_M", Value(10.0)}});
  // 9,000,000 with 50% is 13,500,000, above the limit of 9,999,999.99999; item A, worked out
  // earlier as 15, must stay at 0.
  AddItem({{"CODICE", Value("B")}, {"VALOR_M", Value(9000000.0)}});
  const RecalcResult r = RecalcLists(List1("50", "", RecalcBase::kValorMedio, false));
  EXPECT_EQ(r.outcome, Outcome::kTooWide);
  EXPECT_NE(r.message.find("articolo B"), std::string::npos);
  EXPECT_DOUBLE_EQ(Lists(small)[0], 0);
}

// The minus sign takes one of the seven places before the point: a negative
// list of minus several millions does not fit either, and must not be
// reported done while the field keeps its old value.
TEST_F(CalcListiniTest, ANegativeValueTooWideStopsToo) {
  const uint32_t small = AddItem({{"CODICE", Value("A")}, {"COSTO_ULT", Value(10.0)}});
  const uint32_t fits = AddItem({{"CODICE", Value("C")}, {"COSTO_ULT", Value(-100000.0)}});
  AddItem({{"CODICE", Value("B")}, {"COSTO_ULT", Value(-900000.0)}, {"LISTINO1", Value(7.0)}});
  // 600% multiplies by seven: item C reaches -700,000 and fits, item B reaches -6,300,000, below
  // -999,999.99999. Checking only the positive limit would let B through.
  const RecalcResult r = RecalcLists(List1("600", "", RecalcBase::kCostoUltimo, false));
  EXPECT_EQ(r.outcome, Outcome::kTooWide);
  EXPECT_NE(r.message.find("articolo B"), std::string::npos);
  EXPECT_DOUBLE_EQ(Lists(small)[0], 0);
  EXPECT_DOUBLE_EQ(Lists(fits)[0], 0);
}

// A write that fails after every item was locked (a disk that fails from
// then on) is counted and named, never reported as done; once the disk
// takes writes again the run goes through.
TEST_F(CalcListiniTest, FailedWritesAreCountedAndNamed) {
  const uint32_t first = AddItem({{"CODICE", Value("A")}, {"VALOR_M", Value(10.0)}});
  AddItem({{"CODICE", Value("B")}, {"VALOR_M", Value(10.0)}});
  int asked = 0;
  const RecalcResult r = RecalcLists(List1("50", "", RecalcBase::kValorMedio, false), nullptr, [&] {
    // The second question comes in the locking of the two items, before any list is written. Disk
    // writes fail from there on, and the answer false lets the run go on to its own.
    if (++asked == 2) testing_support::FailWritesFrom(1, EIO);
    return false;
  });
  testing_support::StopFailingWrites();
  EXPECT_EQ(r.outcome, Outcome::kNotWritten);
  EXPECT_EQ(r.written, 0);
  // Both codes appear because a failed item does not end the run.
  EXPECT_EQ(r.notWritten, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(r.message, "Ricalcolo non completato: i listini di 2 articoli non sono stati scritti:\rA, B.\r"
                       "Ripetere il ricalcolo per questi articoli.");
  EXPECT_DOUBLE_EQ(Lists(first)[0], 0);
  EXPECT_EQ(RecalcLists(List1("50", "", RecalcBase::kValorMedio, false)).outcome, Outcome::kDone);
  EXPECT_DOUBLE_EQ(Lists(first)[0], 15);
}

// A hundred thousand items: the progress moves, a cancel while locking
// changes nothing, and a full run updates every item whole.
TEST_F(CalcListiniTest, LargeRunShowsProgressAndCancelsBeforeWriting) {
  {
    // Filled alone with the table: the run below is what takes its locks.
    items::ITEMS t({}, false);
    for (int i = 0; i < 100000; ++i) {
      ASSERT_TRUE(t.Append());
      t.VALOR_M(10);
      // List 2 starts at 1 so that an untouched item can be told from an updated one, which gets
      // 12.
      t.LISTINO2(1);
      ASSERT_TRUE(t.Commit());
    }
    t.Unlock();
  }
  RecalcRequest request = List1("10", "", RecalcBase::kValorMedio, false);
  request.lists[1] = {"20", ""};
  data::PROGWIN progress;
  int asked = 0;
  // The callback says true just once, at its 50,000th call, so the run has to remember it. The
  // first and the last record are then checked, and both keep their prices.
  const RecalcResult cancelled = RecalcLists(request, &progress, [&] { return ++asked == 50000; });
  EXPECT_EQ(cancelled.outcome, Outcome::kCancelled);
  EXPECT_EQ(cancelled.written, 0);
  EXPECT_DOUBLE_EQ(Lists(1)[0], 0);
  EXPECT_DOUBLE_EQ(Lists(100000)[1], 1);

  int shown = 0;
  // The view counts only the second run. Its write phase alone moves the bar 390 times, once per
  // 256 of the 100,000 items.
  progress.SetView([&](const data::PROGWIN&) { ++shown; });
  const RecalcResult done = RecalcLists(request, &progress);
  EXPECT_EQ(done.outcome, Outcome::kDone);
  EXPECT_EQ(done.written, 100000);
  EXPECT_GT(shown, 100);
  items::ITEMS t({}, true, true);
  long whole = 0;
  // An item counts only with both lists new, 10 plus 10% and 10 plus 20%, so one written by half
  // would lower the sum.
  for (t.GoTop(); !t.Eof(); t.Skip()) whole += (t.LISTINO1() == 11 && t.LISTINO2() == 12) ? 1 : 0;
  EXPECT_EQ(whole, 100000);
}

}  // namespace
}  // namespace pricing
