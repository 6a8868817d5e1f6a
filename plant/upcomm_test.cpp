#include "plant/upcomm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/data_test_support.h"
#include "plant/commesse.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/commvo.h"
#include "plant/job_test_support.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"

namespace plant {
namespace {

constexpr const char* kJob = "24         7";

class UpcommTest : public data::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"COMMVO", "COMMPA", "COMMPA_V", "LOCK"});
    testsupport::MakeJobOrders(folders_, {kJob, "24         8"});
  }

  void AddRow(std::string_view job, std::string_view comp, double qtaok = 0) {
    COMMVO t;
    ASSERT_TRUE(t.Append());
    t.NPROT(job);
    t.COMP(rt::PadL(comp, 5));
    t.QTAOK(qtaok);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }

  void AddNode(std::string_view compon, std::string_view parent, std::string_view id, std::string_view tipo,
               std::string_view descr) {
    COMMPA_V t;
    ASSERT_TRUE(t.Append());
    t.CODICE(JobKey(kJob, 20));
    t.COMPON(compon);
    t.PROPRI(rt::PadR(rt::PadL(parent, 12), 20));
    t.IDENTI(rt::PadR(rt::PadL(id, 12), 20));
    t.TIPO(tipo);
    t.DESCRIZ(descr);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }

  // The job order's product PROD2 in its tree, under composition row 1,
  // as a node that brings its own bill (made by the job order).
  void AddProduct() {
    AddNode("    1", "0", "1", "B", "Voce 1");
    AddNode("PROD2", "1", "2", "B", "Prodotto 2");
  }
  static void RemoveProduct() {
    COMMPA_V nodes;
    for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) ASSERT_TRUE(nodes.Delete() && nodes.Commit());
    nodes.Unlock();
  }
  // What PROD2's part holds as produced; -1 when it has no part.
  static double Produced() {
    COMMPA made({}, true, true);
    made.SetOrder("CODICE");
    return made.Seek(db::Value(JobKey(kJob, 20) + rt::PadR("PROD2", 20))) && !made.Eof() ? made.I_GIAC() : -1;
  }

  static void Clear() {
    COMMVO rows;
    for (rows.GoTop(); !rows.Eof(); rows.Skip()) ASSERT_TRUE(rows.Delete() && rows.Commit());
    rows.Unlock();
    COMMPA parts;
    for (parts.GoTop(); !parts.Eof(); parts.Skip()) ASSERT_TRUE(parts.Delete() && parts.Commit());
    parts.Unlock();
    COMMPA_V nodes;
    for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) ASSERT_TRUE(nodes.Delete() && nodes.Commit());
    nodes.Unlock();
  }

  static double QtaOk(std::string_view job, std::string_view comp) {
    COMMVO t({}, true, true);
    t.SetOrder("PROT");
    return t.Seek(db::Value(JobKey(job, 12) + rt::PadL(comp, 5))) ? t.QTAOK() : -1;
  }

  struct Part {
    std::string compon, descr, tipo, um;
    double qtae = 0, costoe = 0;
    bool operator==(const Part&) const = default;
    friend void PrintTo(const Part& p, std::ostream* os) {
      *os << "{" << p.compon << " " << p.qtae << "/" << p.costoe << "}";
    }
  };
  static std::vector<Part> Parts() {
    std::vector<Part> out;
    COMMPA t({}, true, true);
    t.SetOrder("CODICE");
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      EXPECT_EQ(t.CODICE(), JobKey(kJob, 20));
      out.push_back({rt::RTrim(t.COMPON()), rt::RTrim(t.DESCRIZ()), rt::RTrim(t.TIPO()), rt::RTrim(t.UM()), t.QTAE(),
                     t.COSTOE()});
    }
    return out;
  }
};

// The charges of the callers, each read back from the tables.
TEST_F(UpcommTest, ChargesAddChangesToTheRightRecord) {
  struct Case {
    const char* what;
    std::vector<JobCharge> charges;
    std::vector<Part> parts;
    double qtaOk1, qtaOk12;
  };
  const std::vector<Case> cases = {
      {"a composition row line adds to its row's delivered quantity only",
       {{"V", "", "  24         7 ", "V", "", "1 Telaio saldato", "", 3, 99}},
       {},
       5,
       0},
      {"row number before the first blank, whole text without one",
       {{"V", "D", kJob, "V", "", "12", "", 1, 0}, {"V", "D", kJob, "V", "", "12 Ante", "", 1.6, 0}},
       {},
       2,
       2.6},
      {"a fractional delivery keeps its decimals, and its deletion takes back exactly what it added",
       {{"V", "D", kJob, "V", "", "1 Telaio", "", 0.5, 0}, {"V", "D", kJob, "V", "", "12 Ante", "", 0.25, 0},
        {"V", "D", kJob, "V", "", "1 Telaio", "", -0.5, 0}},
       {},
       2,
       0.25},
      {"a missing composition row writes nothing",
       {{"V", "D", kJob, "V", "", "9 Nessuna", "", 4, 0}},
       {},
       2,
       0},
      {"a line saved with 5, then changed to 7",
       {{"A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 50}, {"A", "D", kJob, "I", "MAT-1", "Lamiera", "", 2, 20}},
       {{"MAT-1", "Lamiera", "I", "KG", 7, 70}},
       2,
       0},
      {"a price change moves the cost alone",
       {{"A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 50}, {"A", "D", kJob, "I", "MAT-1", "Lamiera", "", 0, 7.5}},
       {{"MAT-1", "Lamiera", "I", "KG", 5, 57.5}},
       2,
       0},
      {"a removal takes back what its line charged",
       {{"A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 50}, {"A", "D", kJob, "I", "MAT-1", "", "", -5, -50}},
       {{"MAT-1", "Lamiera", "I", "KG", 0, 0}},
       2,
       0},
      {"a quantity passing through zero keeps its cost, and each deletion takes back only its own",
       {{"I", "C", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 60},
        {"A", "D", kJob, "I", "MAT-1", "Lamiera", "", 5, 50},
        {"I", "C", kJob, "I", "MAT-1", "Lamiera", "", -5, -60}},
       {{"MAT-1", "Lamiera", "I", "KG", 5, 50}},
       2,
       0},
      {"codes wider than 12 alike in their first 12 characters keep a part each",
       {{"A", "D", kJob, "I", "ABCDEFGHIJKL-1", "Uno", "", 1, 1}, {"A", "D", kJob, "I", "ABCDEFGHIJKL-2", "Due", "", 1, 2}},
       {{"ABCDEFGHIJKL-1", "Uno", "I", "", 1, 1}, {"ABCDEFGHIJKL-2", "Due", "I", "", 1, 2}},
       2,
       0},
      {"right-aligned numeric codes of width 13 keep a part each",
       {{"A", "D", kJob, "I", "            5", "VITE M6", "", 1, 4}, {"A", "D", kJob, "I", "            7", "VITE M6", "", 2, 8}},
       {{"            5", "VITE M6", "I", "", 1, 4}, {"            7", "VITE M6", "I", "", 2, 8}},
       2,
       0},
      {"a right-aligned item code keeps its leading blanks, as the copied parts hold it",
       {{"A", "D", kJob, "I", "          42", "Vite", "PZ", 3, 6}, {"A", "D", kJob, "I", "42", "Vite", "PZ", 1, 1}},
       {{"          42", "Vite", "I", "PZ", 3, 6}, {"42", "Vite", "I", "PZ", 1, 1}},
       2,
       0},
      {"without a code: kind and description pick the row",
       {{"A", "F", kJob, "S", "", "Trasporto", "", 1, 30},
        {"A", "F", kJob, "S", "", "Trasporto", "", 1, 20},
        {"A", "F", kJob, "P", "", "Trasporto", "", 1, 5}},
       {{"", "Trasporto", "S", "", 2, 50}, {"", "Trasporto", "P", "", 1, 5}},
       2,
       0},
      {"an internal load returns material; its deletion brings it back",
       {{"I", "S", kJob, "I", "MAT-1", "Lamiera", "KG", 10, 100},
        {"I", "C", kJob, "I", "MAT-1", "Lamiera", "", 5, 50},
        {"I", "C", kJob, "I", "MAT-1", "Lamiera", "", -5, -50}},
       {{"MAT-1", "Lamiera", "I", "KG", 10, 100}},
       2,
       0},
      {"a sale is no spend: a line by code writes nothing, its change and removal neither",
       {{"V", "D", kJob, "I", "PROD", "Staffa", "PZ", 3, 135},
        {"V", "D", kJob, "I", "PROD", "Staffa", "", 0, 15},
        {"V", "F", kJob, "S", "", "Trasporto", "", 1, 40},
        {"V", "D", kJob, "I", "PROD", "", "", -3, -150}},
       {},
       2,
       0},
      {"the job order's product loaded counts as produced at no cost; its deletion takes it back",
       {{"A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 10, 100},
        {"I", "C", kJob, "I", "PROD", "Staffa", "PZ", 5, 222.5},
        {"I", "C", kJob, "I", "SUB", "Telaio", "PZ", 2, 40}},
       {{"MAT-1", "Lamiera", "I", "KG", 10, 100}, {"PROD", "Staffa", "I", "PZ", 5, 0}, {"SUB", "Telaio", "I", "PZ", 2, 0}},
       2,
       0},
      {"a product load and its deletion cancel",
       {{"I", "C", kJob, "I", "PROD", "Staffa", "PZ", 5, 222.5}, {"I", "C", kJob, "I", "PROD", "", "", -5, -222.5}},
       {{"PROD", "Staffa", "I", "PZ", 0, 0}},
       2,
       0},
      {"a work-sheet step: hours and cost",
       {{"A", "", kJob, "P", "FRES", "Fresatura", "N°", 3, 90}},
       {{"FRES", "Fresatura", "P", "N°", 3, 90}},
       2,
       0},
      {"a work-sheet row without quantity keeps its cost, and taking it back lands to the cent",
       {{"A", "", kJob, "P", "", "Montaggio", "N°", 0, 12.5},
        {"A", "", kJob, "P", "", "Montaggio", "N°", 2, 40},
        {"A", "", kJob, "P", "", "Montaggio", "N°", 0, -12.5}},
       {{"", "Montaggio", "P", "N°", 2, 40}},
       2,
       0},
      {"no job order: nothing",
       {{"V", "D", "            ", "I", "MAT-1", "Lamiera", "", 5, 50}},
       {},
       2,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    AddRow(kJob, "1", 2);
    AddRow(kJob, "12");
    AddRow("24         8", "1");
    // The product and a sub-assembly the job order makes, under row 1; a
    // material of the tree stays a material.
    AddNode("    1", "0", "1", "B", "Voce 1");
    AddNode("PROD", "1", "2", "B", "Staffa");
    AddNode("SUB", "2", "3", "C", "Telaio");
    AddNode("MAT-1", "3", "4", "I", "Lamiera");
    for (const JobCharge& ch : c.charges) {
      const UpcommResult r = UPCOMM(ch);
      EXPECT_TRUE(r == UpcommResult::kBooked || r == UpcommResult::kSkipped);
    }
    EXPECT_EQ(Parts(), c.parts);
    EXPECT_EQ(QtaOk(kJob, "1"), c.qtaOk1);
    EXPECT_EQ(QtaOk(kJob, "12"), c.qtaOk12);
    EXPECT_EQ(QtaOk("24         8", "1"), 0);  // another job order is never touched
  }
}

// A load taken back (its line deleted or lowered) undoes what its booking
// did, though the composition row that holds the product went, or came,
// in between: the job order ends at the figures it had before the load.
TEST_F(UpcommTest, ALoadTakenBackUndoesItsOwnBooking) {
  struct Case {
    const char* what;
    bool productBeforeLoad;  // the tree holds the product when the load is booked; not when it is taken back
    double keep;             // the line's quantity left after the take-back
    std::vector<Part> afterLoad, afterTakeBack;
  };
  const std::vector<Case> cases = {
      {"produced, then its composition row removed, then the load deleted", true, 0,
       {{"LEGNO", "Legno", "I", "PZ", 10, 40}, {"PROD2", "Prodotto 2", "I", "PZ", 5, 0}},
       {{"LEGNO", "Legno", "I", "PZ", 10, 40}, {"PROD2", "Prodotto 2", "I", "PZ", 0, 0}}},
      {"produced, then its composition row removed, then the load lowered to 3", true, 3,
       {{"LEGNO", "Legno", "I", "PZ", 10, 40}, {"PROD2", "Prodotto 2", "I", "PZ", 5, 0}},
       {{"LEGNO", "Legno", "I", "PZ", 10, 40}, {"PROD2", "Prodotto 2", "I", "PZ", 3, 0}}},
      {"returned, then a composition row with the product added, then the load deleted", false, 0,
       {{"LEGNO", "Legno", "I", "PZ", 10, 40}, {"PROD2", "Prodotto 2", "I", "PZ", -5, -150}},
       {{"LEGNO", "Legno", "I", "PZ", 10, 40}, {"PROD2", "Prodotto 2", "I", "PZ", 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    AddRow(kJob, "1");
    if (c.productBeforeLoad) AddProduct();
    ASSERT_EQ(UPCOMM("A", "D", kJob, "I", "LEGNO", "Legno", "PZ", 10, 40), UpcommResult::kBooked);
    ASSERT_EQ(UPCOMM("I", "C", kJob, "I", "PROD2", "Prodotto 2", "PZ", 5, 150), UpcommResult::kBooked);
    EXPECT_EQ(Parts(), c.afterLoad);
    if (c.productBeforeLoad) {
      COMMPA_V nodes;  // the composition row removed with its subtree
      for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) ASSERT_TRUE(nodes.Delete() && nodes.Commit());
      nodes.Unlock();
    } else {
      AddProduct();
    }
    ASSERT_EQ(UPCOMM("I", "C", kJob, "I", "PROD2", "", "", c.keep - 5, (c.keep - 5) * 30), UpcommResult::kBooked);
    EXPECT_EQ(Parts(), c.afterTakeBack);
  }
}

// Loads of the job order's product lowered, raised and deleted while its
// composition row comes and goes, some booked as produced and some as
// returned: once every load is taken back the job order's cost and the
// product's part are what they were before the first load.
TEST_F(UpcommTest, EveryLoadTakenBackGivesTheCostBackWhateverTheOrder) {
  struct Step {
    char tree;     // '+' the composition row added, '-' removed, ' ' as it is
    int line;      // the load line changed
    double qty;    // its new quantity
  };
  struct Case {
    const char* what;
    bool productAtStart;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"produced, the row removed, lowered, raised, deleted", true,
       {{' ', 0, 5}, {'-', 0, 5}, {' ', 0, 3}, {' ', 0, 5}, {' ', 0, 0}}},
      {"returned before the row, then produced, deleted in load order", false,
       {{' ', 0, 5}, {'+', 1, 5}, {' ', 0, 0}, {' ', 1, 0}}},
      {"returned before the row, then produced, deleted the other way round", false,
       {{' ', 0, 5}, {'+', 1, 5}, {' ', 1, 0}, {' ', 0, 0}}},
      {"mixed, the row removed and added again between changes", true,
       {{' ', 0, 5}, {'-', 1, 4}, {' ', 0, 2}, {' ', 1, 6}, {'+', 0, 7}, {' ', 1, 1}, {'-', 0, 0}, {' ', 1, 0}}},
      {"produced twice, lowered below what one made, the row gone", true,
       {{' ', 0, 3}, {' ', 1, 4}, {'-', 1, 1}, {' ', 0, 6}, {' ', 1, 0}, {' ', 0, 0}}},
  };
  const auto totalCost = [] {
    double sum = 0;
    for (const Part& p : Parts()) sum += p.costoe;
    return rt::Round(sum, 2);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    AddRow(kJob, "1");
    if (c.productAtStart) AddProduct();
    ASSERT_EQ(UPCOMM("A", "D", kJob, "I", "LEGNO", "Legno", "PZ", 10, 4 * 10), UpcommResult::kBooked);
    double lines[2] = {0, 0};
    for (const Step& s : c.steps) {
      if (s.tree == '+') AddProduct();
      if (s.tree == '-') RemoveProduct();
      const double change = s.qty - lines[s.line];
      lines[s.line] = s.qty;
      ASSERT_EQ(UPCOMM("I", "C", kJob, "I", "PROD2", "Prodotto 2", "PZ", change, change * 30), UpcommResult::kBooked);
    }
    EXPECT_EQ(totalCost(), 40);
    const std::vector<Part> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], (Part{"PROD2", "Prodotto 2", "I", "PZ", 0, 0}));
    EXPECT_EQ(Produced(), 0) << "nothing left as produced";
  }
}

// Load lines that keep their own count of what they produced, at different
// unit values, lowered, raised, repriced, put back and deleted in any order
// while the product comes and goes from the tree: at every step the job
// order's cost is the material less what the lines returned at their
// values, and once every load is taken back it is what it was before them.
TEST_F(UpcommTest, LoadLinesKeepingTheirCountGiveTheCostBackAtAnyValue) {
  struct Step {
    char tree;  // '+' the composition row added, '-' removed, ' ' as it is
    int line;
    double qty, unit;      // the line after the step: a change of one of them
    double madeBack = -1;  // >= 0: the line put back to that count (an abandon)
  };
  struct Case {
    const char* what;
    bool productAtStart;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"returned at 20, produced at 30, the returned one deleted first", false,
       {{' ', 0, 5, 20}, {'+', 1, 5, 30}, {' ', 0, 0, 20}, {' ', 1, 0, 30}}},
      {"produced at 30, returned at 20, the produced one deleted first", true,
       {{' ', 0, 5, 30}, {'-', 1, 5, 20}, {' ', 0, 0, 30}, {' ', 1, 0, 20}}},
      {"produced, the row removed, lowered, raised, deleted", true,
       {{' ', 0, 5, 30}, {'-', 0, 3, 30}, {' ', 0, 5, 30}, {' ', 0, 0, 30}}},
      {"one line part produced part returned, repriced, lowered below its produced", true,
       {{' ', 0, 5, 30},
        {'-', 0, 8, 30},
        {' ', 0, 8, 25},
        {'+', 1, 2, 20},
        {' ', 0, 3, 25},
        {' ', 0, 3, 40},
        {' ', 1, 0, 20},
        {' ', 0, 0, 40}}},
      {"lowered with the row gone, then put back as opened, then deleted", true,
       {{' ', 0, 5, 30}, {'-', 0, 3, 30}, {' ', 0, 5, 30, 5}, {' ', 0, 0, 30}}},
  };
  struct Line {
    double qty = 0, unit = 0, made = 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    AddRow(kJob, "1");
    if (c.productAtStart) AddProduct();
    ASSERT_EQ(UPCOMM("A", "D", kJob, "I", "LEGNO", "Legno", "PZ", 10, 4 * 10), UpcommResult::kBooked);
    Line lines[2];
    for (size_t n = 0; n < c.steps.size(); ++n) {
      const Step& s = c.steps[n];
      SCOPED_TRACE(n);
      if (s.tree == '+') AddProduct();
      if (s.tree == '-') RemoveProduct();
      Line& l = lines[s.line];
      // As the document roads book a line: a quantity changed at the line's
      // value, or a value changed on its quantity.
      JobCharge charge{"I", "C", kJob, "I", "PROD2", "Prodotto 2", "PZ", 0, 0};
      charge.qty = s.qty - l.qty;
      charge.cost = charge.qty != 0 ? charge.qty * s.unit : l.qty * (s.unit - l.unit);
      charge.made = l.made;
      charge.lineQty = l.qty;
      if (s.madeBack >= 0) charge.madeBack = s.madeBack;
      std::optional<double> after;
      {
        JobBooking booking;
        ASSERT_EQ(booking.Reserve(charge), UpcommResult::kBooked);
        after = booking.MadeAfter(charge);
        ASSERT_TRUE(after.has_value());
        ASSERT_EQ(booking.Book(charge), UpcommResult::kBooked);
      }
      l = {s.qty, s.unit, *after};
      if (s.madeBack >= 0) {
        EXPECT_EQ(l.made, s.madeBack);
      }
      EXPECT_LE(l.made, l.qty);
      double returned = 0;
      for (const Line& each : lines) returned += (each.qty - each.made) * each.unit;
      double cost = 0;
      for (const Part& p : Parts()) cost += p.costoe;
      EXPECT_EQ(rt::Round(cost, 2), rt::Round(40 - returned, 2));
      EXPECT_EQ(Produced(), 0) << "the lines hold what they produced";
    }
    const std::vector<Part> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (Part{"LEGNO", "Legno", "I", "PZ", 10, 40}));
    EXPECT_EQ(parts[1], (Part{"PROD2", "Prodotto 2", "I", "PZ", 0, 0}));
  }
}

// Loads stored before lines kept their count (taken back by what the part
// holds as produced) mixed with lines that keep one, at different values,
// the product coming into the tree or leaving it between them: the lines
// with a count never lend their production to those without one, so once
// every load is taken back, in either order, the cost is what it was.
TEST_F(UpcommTest, LinesWithoutACountMixedWithCountedOnesGiveTheCostBack) {
  struct Step {
    char tree;  // '+' the composition row added, '-' removed, ' ' as it is
    int line;   // 0 keeps no count, 1 keeps one
    double qty, unit;
  };
  const struct {
    const char* what;
    bool productAtStart;
    std::vector<Step> steps;
  } cases[] = {
      {"returned without a count, produced with one, the first deleted first", false,
       {{' ', 0, 5, 20}, {'+', 1, 5, 30}, {' ', 0, 0, 20}, {' ', 1, 0, 30}}},
      {"returned without a count, produced with one, the second deleted first", false,
       {{' ', 0, 5, 20}, {'+', 1, 5, 30}, {' ', 1, 0, 30}, {' ', 0, 0, 20}}},
      {"returned without a count, produced with one, the first lowered then deleted", false,
       {{' ', 0, 5, 20}, {'+', 1, 5, 30}, {'-', 0, 3, 20}, {' ', 0, 0, 20}, {' ', 1, 0, 30}}},
      {"produced without a count, returned with one, the first deleted first", true,
       {{' ', 0, 5, 30}, {'-', 1, 5, 20}, {' ', 0, 0, 30}, {' ', 1, 0, 20}}},
      {"both produced, the product gone, the first lowered, both deleted", true,
       {{' ', 0, 5, 30}, {' ', 1, 4, 30}, {'-', 0, 2, 30}, {' ', 1, 0, 30}, {' ', 0, 0, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    AddRow(kJob, "1");
    if (c.productAtStart) AddProduct();
    ASSERT_EQ(UPCOMM("A", "D", kJob, "I", "LEGNO", "Legno", "PZ", 10, 4 * 10), UpcommResult::kBooked);
    double qty[2] = {0, 0};
    double made = 0;  // the count of the line that keeps one
    for (const Step& s : c.steps) {
      if (s.tree == '+') AddProduct();
      if (s.tree == '-') RemoveProduct();
      JobCharge charge{"I", "C", kJob, "I", "PROD2", "Prodotto 2", "PZ", s.qty - qty[s.line], 0};
      charge.cost = charge.qty * s.unit;
      charge.lineQty = qty[s.line];
      if (s.line == 1) charge.made = made;
      JobBooking booking;
      ASSERT_EQ(booking.Reserve(charge), UpcommResult::kBooked);
      const std::optional<double> after = booking.MadeAfter(charge);
      ASSERT_EQ(after.has_value(), s.line == 1);
      ASSERT_EQ(booking.Book(charge), UpcommResult::kBooked);
      if (after) made = *after;
      qty[s.line] = s.qty;
    }
    EXPECT_EQ(Parts(),
              (std::vector<Part>{{"LEGNO", "Legno", "I", "PZ", 10, 40}, {"PROD2", "Prodotto 2", "I", "PZ", 0, 0}}));
    EXPECT_EQ(Produced(), 0) << "nothing left as produced";
  }
}

// A record held by another workstation: the caller is told and nothing is
// written, neither to the row held nor to a row that would be created.
TEST_F(UpcommTest, HeldRecordRefusesAndWritesNothing) {
  AddRow(kJob, "1");
  ASSERT_EQ(UPCOMM("A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 50), UpcommResult::kBooked);
  {
    COMMPA other;
    other.GoTop();
    ASSERT_TRUE(other.RLock());
    EXPECT_EQ(UPCOMM("A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 1, 10), UpcommResult::kLocked);
    other.Unlock();
    ASSERT_TRUE(other.FLock());
    EXPECT_EQ(UPCOMM("A", "D", kJob, "I", "MAT-2", "Vite", "", 1, 1), UpcommResult::kLocked);
    other.Unlock();
  }
  {
    COMMVO other;
    other.GoTop();
    ASSERT_TRUE(other.RLock());
    EXPECT_EQ(UPCOMM("V", "D", kJob, "V", "", "1 Telaio", "", 1, 0), UpcommResult::kLocked);
    other.Unlock();
  }
  EXPECT_EQ(Parts(), (std::vector<Part>{{"MAT-1", "Lamiera", "I", "KG", 5, 50}}));
  EXPECT_EQ(QtaOk(kJob, "1"), 0);
}

// All or nothing: the records of several charges are locked before any is
// written.
TEST_F(UpcommTest, BookingReservesEveryRecordFirst) {
  AddRow(kJob, "1");
  ASSERT_EQ(UPCOMM("A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 50), UpcommResult::kBooked);
  COMMVO other;
  other.GoTop();
  ASSERT_TRUE(other.RLock());
  const std::vector<JobCharge> charges = {{"A", "D", kJob, "I", "MAT-1", "Lamiera", "", -5, -50},
                                          {"V", "D", kJob, "V", "", "1 Telaio", "", -1, 0}};
  {
    JobBooking booking;
    EXPECT_EQ(booking.Reserve(charges[0]), UpcommResult::kBooked);
    EXPECT_EQ(booking.Reserve(charges[1]), UpcommResult::kLocked);
  }
  EXPECT_EQ(Parts(), (std::vector<Part>{{"MAT-1", "Lamiera", "I", "KG", 5, 50}}));
  other.Unlock();
}

// Two workstations charging the same rows at once lose no change and make
// one parts row.
TEST_F(UpcommTest, TwoProcessesLoseNoChange) {
  constexpr int kProcesses = 2;
  constexpr int kChanges = 200;
  AddRow(kJob, "1");
  data::testsupport::QuickPauseClock quickPauses;  // the lock waits are real, their pauses short
  const std::vector<int> statuses = testing_support::RunTogether(kProcesses, [&](int) {
    data::SetRetryClock(&quickPauses);
    for (int i = 0; i < kChanges; ++i) {
      if (UPCOMM("A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 1, 2) != UpcommResult::kBooked) return 1;
      if (UPCOMM("V", "D", kJob, "V", "", "1 Telaio", "", 1, 0) != UpcommResult::kBooked) return 2;
    }
    return 0;
  });
  EXPECT_EQ(statuses, std::vector<int>(kProcesses, 0));
  EXPECT_EQ(Parts(), (std::vector<Part>{{"MAT-1", "Lamiera", "I", "KG", 400, 800}}));
  EXPECT_EQ(QtaOk(kJob, "1"), 400);
}

// A job order deleted (or never stored) takes no charge: no part is made
// for it, its composition rows stay, and a booking says it once.
TEST_F(UpcommTest, AGoneJobOrderTakesNoCharge) {
  AddRow(kJob, "1");
  testsupport::DeleteJobOrderHeader(kJob);
  EXPECT_EQ(UPCOMM("A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 50), UpcommResult::kGone);
  EXPECT_EQ(UPCOMM("V", "D", kJob, "V", "", "1 Telaio", "", 1, 0), UpcommResult::kGone);
  EXPECT_EQ(UPCOMM("A", "D", "24        99", "I", "MAT-1", "Lamiera", "KG", 5, 50), UpcommResult::kGone);
  EXPECT_TRUE(Parts().empty());
  EXPECT_EQ(QtaOk(kJob, "1"), 0);
  JobBooking booking;
  EXPECT_EQ(booking.Book({"A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 50}), UpcommResult::kGone);
  EXPECT_TRUE(booking.TellGone(kJob));
  EXPECT_FALSE(booking.TellGone(kJob));
  EXPECT_FALSE(booking.TellGone("24         8"));
}

// Another workstation's deletion holds the job order's header, deletes it
// while a charge waits for it, and still holds it when the wait runs out:
// the charge is told the job order is gone, not that it is in use, and
// writes nothing.
TEST_F(UpcommTest, AJobOrderDeletedWhileAChargeWaitsIsGoneNotInUse) {
  data::testsupport::QuickPauseClock realWaits;
  data::ScopedRetryClock realGuard{realWaits};
  testing_support::HoldingProcess deletion([]() -> std::shared_ptr<void> {
    auto jobs = std::make_shared<COMMESSE>();
    if (!jobs->SetOrder("PROT") || !jobs->Seek(db::Value(JobKey(kJob, 12))) || jobs->Eof() || !jobs->RLock()) {
      return nullptr;
    }
    std::thread([jobs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      jobs->Delete() && jobs->Commit();
    }).detach();
    return jobs;
  });
  ASSERT_TRUE(deletion.ready());
  EXPECT_EQ(UPCOMM("A", "D", kJob, "I", "MAT-1", "Lamiera", "KG", 5, 50), UpcommResult::kGone);
  EXPECT_TRUE(Parts().empty());
}

TEST_F(UpcommTest, MaterialsListClassesAndRepeats) {
  EXPECT_TRUE(COMVENMAT(kJob).empty());
  AddNode("1", "0", "1", "B", "Telaio");
  AddNode("SUB", "1", "2", "C", "Gruppo");
  AddNode("MAT-1", "2", "3", "I", "Lamiera");
  AddNode("MAT-1", "1", "4", "I", "Lamiera");  // used twice
  AddNode("MAT-2", "1", "5", "I", "Lamiera");  // another component, same text
  AddNode("FRES", "1", "6", "P", "Fresatura");
  const std::vector<std::pair<std::string, std::string>> list = COMVENMAT(kJob);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& [cls, descr] : list) got.emplace_back(rt::RTrim(cls), rt::RTrim(descr));
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"11", "Telaio"},
                                                                    {"2SUB", "Gruppo"},
                                                                    {"3MAT-1", "Lamiera"},
                                                                    {"3MAT-2", "Lamiera"},
                                                                    {"4FRES", "Fresatura"}}));
}

}  // namespace
}  // namespace plant
