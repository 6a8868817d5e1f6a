/*
 * Tests the component tree of a product (DIST_V), the flat list of quantities per unit kept beside
 * it (DIST), and the explosion, stock check, report, step order and hours worked out from them.
 * The SampleTest cases share one nine-node tree for product P, so their expected numbers depend on
 * each other: changing a sample quantity moves many of them. A table object is also a cursor, and
 * several of the calls tested start from the record it stands on, which is why order, scope and
 * Seek are set first. The lock tests use a second table object as the other user and expect a
 * refused call to leave the rows as they were. The parameterized suites write their own small rows
 * instead of using the sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/lockr.h"
#include "items/core/ore.h"
#include "plant/maccop.h"
#include "plant/maccut.h"
#include "plant/testdist.h"
#include "production/core/bom_test_support.h"
#include "production/core/matricomp.h"
#include "production/core/mdistrie.h"
#include "production/core/partcom.h"
#include "production/core/prdistc.h"

namespace production {
namespace {

using testsupport::SampleTest;

using Event = rt::RecordingSink::Event;
using FlatRows = std::map<std::string, double>;

// Each quantity is the product of the quantities on the way down from P. S1 is used 2 times and
// holds 3 of M1, 0.5 of M2 and 1 of L1, which gives 6, 1 and 2. The assemblies S1 and S2 have no
// row of their own here.
const FlatRows kSampleFlat = {{"L1", 2}, {"L2", 2}, {"L3", 1}, {"M1", 6}, {"M2", 1}, {"M3", 4}, {"M4", 2}};

TEST_F(SampleTest, FlatListHoldsEveryMaterialAndStepPerUnitOfTheProduct) {
  EXPECT_EQ(Flat("P"), kSampleFlat);
  plant::DIST d({}, true, true);
  struct Costs {
    const char* compon;
    double last;
    double average;
  };
  // Steps cost their standard hours at the hour's cost (30); a time-based step the hour's cost.
  const Costs kCosts[] = {{"M1", 2.5, 2}, {"M2", 4, 4}, {"L1", 45, 45}, {"M3", 1.2, 1}, {"M4", 3, 3}, {"L2", 30, 30},
                          {"L3", 30, 30}};
  // The key is product code then component code, both through RootCode, so a row is found only
  // when both parts are given in that form.
  for (const Costs& c : kCosts) {
    ASSERT_TRUE(d.Seek(db::Value(RootCode("P") + RootCode(c.compon)))) << c.compon;
    EXPECT_DOUBLE_EQ(d.COSTO_ULT(), c.last) << c.compon;
    EXPECT_DOUBLE_EQ(d.COSTO_MED(), c.average) << c.compon;
  }
}

TEST_F(SampleTest, MatrixRowsComeInPreOrderWithTheirPaths) {
  const std::vector<MatrixRow> m = MATRICOMP(*tree_, "P", false);
  struct Row {
    const char* compon;
    std::vector<long> path;  // 0: the root parent value
    double cost;
    double orest;
    bool timed;
  };
  // Depth first: the children of S1 follow it before M3 starts. A nested node's path is its parent
  // and then itself; a node directly under P has its own id followed by the root value 0. The
  // time-based step L2 shows cost 0 and carries its 2 hours in orest instead.
  const Row kRows[] = {{"S1", {1, 0}, 0, 0, false}, {"M1", {1, 2}, 2.5, 0, false}, {"M2", {1, 3}, 4, 0, false},
                       {"L1", {1, 4}, 45, 0, false}, {"M3", {5, 0}, 1.2, 0, false}, {"S2", {6, 0}, 0, 0, false},
                       {"M4", {6, 7}, 3, 0, false},  {"L2", {6, 8}, 0, 2, true},    {"L3", {9, 0}, 30, 0, false}};
  ASSERT_EQ(m.size(), std::size(kRows));
  for (size_t i = 0; i < m.size(); ++i) {
    SCOPED_TRACE(kRows[i].compon);
    EXPECT_EQ(rt::RTrim(m[i].compon), kRows[i].compon);
    std::vector<std::string> path;
    for (long id : kRows[i].path) path.push_back(NodeId(id));
    EXPECT_EQ(m[i].path, path);
    // The second path entry tells the level: 0 means directly under the product, giving 11,
    // otherwise one level deeper, giving 12.
    EXPECT_EQ(m[i].length, 10 + (kRows[i].path[1] == 0 ? 1 : 2));
    EXPECT_DOUBLE_EQ(m[i].cost, kRows[i].cost);
    EXPECT_DOUBLE_EQ(m[i].orest, kRows[i].orest);
    // A duration is text right-aligned in 12 characters, and stays empty for rows that are not
    // time-based, including the ordinary steps L1 and L3.
    EXPECT_EQ(m[i].durata, kRows[i].timed ? "        1:00" : "");
  }
}

TEST_F(SampleTest, StepsTakeTheirPlaceInOneSequence) {
  tree_->SetOrder("IDENTI");
  std::map<std::string, std::string> positions;
  // Positions run across the whole product, not per parent: L1 sits under S1, L2 under S2 and L3
  // under P, yet they are numbered 1, 2, 3.
  for (tree_->GoTop(); !tree_->Eof(); tree_->Skip()) {
    if (rt::AllTrim(tree_->TIPO()) == "P") positions[rt::RTrim(tree_->COMPON())] = rt::AllTrim(tree_->ORDL());
  }
  EXPECT_EQ(positions, (std::map<std::string, std::string>{{"L1", "1"}, {"L2", "2"}, {"L3", "3"}}));
}

TEST_F(SampleTest, ExplosionMultipliesDownAndPricesOwnQuantities) {
  plant::DIST flat({}, true, true);
  flat.SetOrder("CODICE");
  const std::vector<ExplosionRow> all = PARTCOM(*tree_, &flat, "P", 1, 0, 1, true, ExplodeMode::kProduct);
  struct Row {
    const char* compon;
    double own, rolled, last, average;
  };
  // Level order; costs are own quantity times the flat row's costs.
  const Row kRows[] = {{"", 1, 0, 155.3, 153}, {"S1", 2, 0, 0, 0},      {"M3", 4, 0, 4.8, 4},   {"S2", 1, 0, 0, 0},
                       {"L3", 1, 0, 30, 30},    {"M1", 3, 0, 7.5, 6},    {"M2", 0.5, 0, 2, 2}, {"L1", 1, 0, 45, 45},
                       {"M4", 2, 0, 6, 6},      {"L2", 2, 0, 60, 60}};
  ASSERT_EQ(all.size(), std::size(kRows));
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(kRows[i].compon);
    EXPECT_EQ(rt::RTrim(all[i].compon), kRows[i].compon);
    EXPECT_NEAR(all[i].own, kRows[i].own, 1e-9);
    EXPECT_NEAR(all[i].rolled, kRows[i].rolled, 1e-9);  // quantities 1, 0, 1 roll down to 0
    // The first row is the product itself and sums the rows below it: 4.8 + 30 + 7.5 + 2 + 45 + 6
    // + 60 = 155.3. M1 counts as 3 x 2.5 = 7.5, without the 2 of S1 above it. S1 and S2 show 0 in
    // this mode.
    EXPECT_NEAR(all[i].costLast, kRows[i].last, 1e-9);
    EXPECT_NEAR(all[i].costAvg, kRows[i].average, 1e-9);
  }
  // The top mode stops after one level: the product row plus S1, M3, S2 and L3.
  EXPECT_EQ(PARTCOM(*tree_, nullptr, "P", 1, 0, 1, false, ExplodeMode::kProductTop).size(), 5u);

  // Subtree mode takes no node argument: it explodes the node the cursor stands on. PARTCOM is
  // therefore preceded each time by the id order, a cleared scope and a Seek to the wanted node.
  tree_->SetOrder("IDENTI");
  tree_->ClearScope();
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(1))));
  // With quantities 1, 2, 1 the rolled quantity no longer collapses to 0: M1 becomes 3 x 2 = 6.
  // The four rows are S1 and its three children, and here S1 carries their sum, 54.5.
  const std::vector<ExplosionRow> s1 = PARTCOM(*tree_, &flat, "P", 1, 2, 1, true, ExplodeMode::kSubtree);
  ASSERT_EQ(s1.size(), 4u);
  EXPECT_NEAR(s1[0].costLast, 7.5 + 2 + 45, 1e-9);
  EXPECT_NEAR(s1[1].rolled, 6, 1e-9);
  tree_->SetOrder("IDENTI");
  tree_->ClearScope();
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(2))));
  // M1 has no children, so its subtree is just its own row.
  EXPECT_EQ(PARTCOM(*tree_, nullptr, "P", 1, 0, 1, false, ExplodeMode::kSubtree).size(), 1u);
}

TEST_F(SampleTest, StockCheckGivesTheSameRowsFromTheBillAndFromDocumentLines) {
  const std::vector<plant::DistCheckRow> bill = plant::TESTDIST("P");
  // Components in flat-list order (by code); M1 20/6, M2 5/1, M3 10/4, M4 9/2: 2 units.
  ASSERT_EQ(bill.size(), 8u);
  EXPECT_EQ(bill[0].code, "P");
  EXPECT_DOUBLE_EQ(bill[0].stock, 2);
  // The sum is 91. Unit costs are 10, 20 and 5 for the steps, and M1 and M3 enter at 2 and 1,
  // their average costs in the flat list, not the last costs 2.5 and 1.2. Stock is limited by M3:
  // 10 / 4 = 2.5, cut to 2 whole units.
  EXPECT_DOUBLE_EQ(bill[0].cost, 10 * 2 + 20 * 2 + 5 * 1 + 2 * 6 + 4 * 1 + 1 * 4 + 3 * 2);
  EXPECT_DOUBLE_EQ(bill[0].service, 0);  // materials among the components
  EXPECT_EQ(bill[1].kind, "P");
  EXPECT_DOUBLE_EQ(bill[1].service, 10);

  // A complex line of quantity 2 with its component lines, plus a line of
  // another row and a complex line with the same key: both ignored.
  std::vector<plant::DistDocLine> lines = {{"P", 2, 1, "C", "K"}, {"X", 5, 2, "I", "OTHER"}};
  for (size_t i = 1; i < bill.size(); ++i) {
    // Document lines hold quantities for the whole complex line, here 2 units, so each per-unit
    // quantity is doubled and TESTDIST has to divide it back. The numbers from 11 up let the test
    // see which line a result row came from.
    lines.push_back({bill[i].code, bill[i].qty * 2, static_cast<double>(10 + i), bill[i].kind, "K"});
  }
  const std::vector<plant::DistCheckRow> doc = plant::TESTDIST("P", lines, 2, "K");
  ASSERT_EQ(doc.size(), bill.size());
  for (size_t i = 0; i < bill.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doc[i].code, bill[i].code);
    EXPECT_DOUBLE_EQ(doc[i].qty, bill[i].qty);
    EXPECT_DOUBLE_EQ(doc[i].cost, bill[i].cost);
    EXPECT_DOUBLE_EQ(doc[i].stock, bill[i].stock);
    // The product row has ref 0 although its own document line carries 1; the component rows keep
    // the number of their line.
    EXPECT_DOUBLE_EQ(doc[i].ref, i == 0 ? 0 : 10 + i);
  }
  // A quantity of 0 cannot carry components per unit.
  EXPECT_EQ(plant::TESTDIST("P", lines, 0, "K").size(), 1u);
}

TEST_F(SampleTest, ComponentListReportPrintsEveryRowOfTheFlatList) {
  const ReportEnv env = Env();
  plant::DIST flat({}, true, true);
  flat.SetOrder("CODICE");
  // The report prints the rows from the cursor to the end of the scope, so the list is limited to
  // P and moved to its first row beforehand. Afterwards the cursor is at the end.
  ScopeTo(flat, RootCode("P"));
  flat.GoTop();
  const std::string file = root_.file("prog/PrDistC.pdf");
  PRDISTC report(env);
  ASSERT_TRUE(report.STPDF(file, flat, "PRODOTTO P [P]")) << (sink_.Entries().empty() ? "" : sink_.Entries()[0].text);
  EXPECT_TRUE(flat.Eof());
  ASSERT_TRUE(pdf_test::QpdfChecks(file));
  const std::string text = pdf_test::PdfText(file);
  for (const char* expected : {"PRODOTTO P [P]", "Riepilogo", "Costo", "Presunto", "Giacenza", "DESCR M1", "M1",
                               "2,50000", "45,00000", "1,20000", "Data: 20/03/24", "Pag. 1"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// The check on flat lists written directly, one case per rule.
struct CheckCase {
  const char* name;
  std::vector<std::pair<const char*, double>> components;  // code, quantity per unit
  // Whole units the stock allows, set by the scarcest material and not below 0. Kind "P"
  // components do not limit it, and with nothing but those it is 0.
  double makeable;
  // Sum of quantity times unit cost, but 0 as soon as one component has no cost or is missing from
  // the items, so a partial sum is not taken for a full one.
  double cost;
  // Equals the cost when the components are all of kind "P"; a single material among them makes it
  // 0.
  double service;
};

class StockCheckTest : public testsupport::BomTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StockCheckTest, TotalsFollowTheComponents) {
  // A has a cost only in the fourth argument and B only in the fifth, so the expected totals show
  // that either one can supply the unit cost.
  Item("A", "I", 10, 2.5, 0);
  Item("B", "I", 9, 0, 4);
  Item("LOW", "I", 1, 0, 4);
  Item("NEG", "I", -3, 0, 4);
  Item("FREE", "I", 5, 0, 0);
  Item("SV1", "P", 0, 0, 10);
  Item("SV2", "P", 0, 0, 20);
  plant::DIST d;
  for (const auto& [code, qty] : GetParam().components) {
    ASSERT_TRUE(d.Append());
    d.CODICE("K");
    d.COMPON(code);
    d.QTA(qty);
    ASSERT_TRUE(d.Commit());
  }
  d.Unlock();
  const std::vector<plant::DistCheckRow> rows = plant::TESTDIST(RootCode("K"));
  // One row per component plus the product row at index 0, which holds the totals; a component
  // missing from the items still gets its row.
  ASSERT_EQ(rows.size(), GetParam().components.size() + 1);
  EXPECT_DOUBLE_EQ(rows[0].stock, GetParam().makeable);
  EXPECT_DOUBLE_EQ(rows[0].cost, GetParam().cost);
  EXPECT_DOUBLE_EQ(rows[0].service, GetParam().service);
}

// First case: A allows 10 / 3 = 3 units and B 9 / 4 = 2, so 2 can be made at 7.5 + 16 = 23.5. In
// the quantity 0 case A is left out of the limit and adds nothing to the cost, but it has a unit
// cost, so the total stays 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, StockCheckTest,
    ::testing::Values(CheckCase{"two materials: the scarcer limits", {{"A", 3}, {"B", 4}}, 2, 2.5 * 3 + 4 * 4, 0},
                      CheckCase{"one material short of a unit", {{"A", 3}, {"LOW", 4}}, 0, 2.5 * 3 + 16, 0},
                      CheckCase{"negative stock", {{"A", 1}, {"NEG", 1}}, 0, 6.5, 0},
                      CheckCase{"a component without cost zeroes the cost", {{"A", 2}, {"FREE", 1}}, 5, 0, 0},
                      CheckCase{"services alone", {{"SV1", 1}, {"SV2", 1}}, 0, 30, 30},
                      CheckCase{"a material among services", {{"SV1", 1}, {"SV2", 1}, {"A", 1}}, 10, 32.5, 0},
                      CheckCase{"a component missing from the items", {{"A", 1}, {"GONE", 1}}, 10, 0, 0},
                      CheckCase{"a material of quantity 0 limits nothing", {{"A", 0}, {"B", 4}}, 2, 16, 0},
                      CheckCase{"no components", {}, 0, 0, 0}));

TEST_F(SampleTest, RollDownCarriesAChangeIntoEveryRowBelow) {
  tree_->SetOrder("IDENTI");
  // S1 from 2 to 5: M1 6 -> 15, M2 1 -> 2.5, L1 2 -> 5.
  ASSERT_TRUE(SetNodeQuantity(*tree_, "P", NodeId(1), 5).changed);
  FlatRows expected = kSampleFlat;
  expected["M1"] = 15;
  expected["M2"] = 2.5;
  expected["L1"] = 5;
  EXPECT_EQ(Flat("P"), expected);

  // M3 to 0 removes its row; raising it again makes the row again from the item.
  ASSERT_TRUE(SetNodeQuantity(*tree_, "P", NodeId(5), 0).changed);
  expected.erase("M3");
  EXPECT_EQ(Flat("P"), expected);
  // The last argument is the node's cost, written to its flat row. Since that row was removed at
  // quantity 0, its description has to come from the item again.
  ASSERT_TRUE(SetNodeQuantity(*tree_, "P", NodeId(5), 3, 7).changed);
  expected["M3"] = 3;
  EXPECT_EQ(Flat("P"), expected);
  plant::DIST d({}, true, true);
  ASSERT_TRUE(d.Seek(db::Value(RootCode("P") + RootCode("M3"))));
  EXPECT_DOUBLE_EQ(d.COSTO_ULT(), 7);  // the cost entered
  EXPECT_EQ(rt::RTrim(d.DESCRIZ()), "DESCR M3");

  // S2 from 1 to 3: the time-based step below works 3 units of S2.
  ASSERT_TRUE(SetNodeQuantity(*tree_, "P", NodeId(6), 3, 99).changed);
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(8))));
  EXPECT_DOUBLE_EQ(tree_->QTAL(), 3);
  // L2 needs 2 hours for each S2, so 3 units of S2 make 6. Its QTAL in the tree follows the
  // quantity of the parent.
  EXPECT_DOUBLE_EQ(Flat("P")["L2"], 6);
  ASSERT_TRUE(d.Seek(db::Value(RootCode("P") + RootCode("M4"))));
  EXPECT_DOUBLE_EQ(d.COSTO_ULT(), 3);  // a cost touches the changed node's own row only
}

// S1 has M1, M2 and L1 below it, so changing it must rewrite all three flat rows. With M2 locked,
// neither the other two rows nor the tree node may change, or tree and flat list would disagree.
TEST_F(SampleTest, RollDownHeldElsewhereWritesNothingAndNamesTheHolder) {
  plant::DIST theirs;
  ASSERT_TRUE(theirs.Seek(db::Value(RootCode("P") + RootCode("M2"))));
  // The name in force when the lock is taken is the one the refusal reports, so it is set before
  // LOCKR and switched to the second user afterwards.
  shell::Glob().operatorName = "Anna";
  ASSERT_TRUE(data::LOCKR(theirs, 1));
  shell::Glob().operatorName = "Io";
  const NodeChange c = SetNodeQuantity(*tree_, "P", NodeId(1), 5);
  EXPECT_FALSE(c.changed);
  EXPECT_NE(c.message.find("dall'operatore ANNA"), std::string::npos) << c.message;
  EXPECT_EQ(Flat("P"), kSampleFlat);
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(1))));
  EXPECT_DOUBLE_EQ(tree_->QTA(), 2);
  data::UNLOCKR(theirs);
}

TEST_F(SampleTest, MultiplierIgnoresAncestorsWithoutQuantity) {
  tree_->SetOrder("IDENTI");
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(2))));
  // The multiplier covers the ancestors only: for M1 it is the 2 of S1, without M1's own 3.
  EXPECT_DOUBLE_EQ(MULTROOT(*tree_, "P").multiplier, 2);
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(1))));
  ASSERT_TRUE(data::LOCKR(*tree_, 1));
  tree_->QTA(0);
  tree_->Commit();
  data::UNLOCKR(*tree_);
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(2))));
  const RootMultiplier r = MULTROOT(*tree_, "P");
  // An ancestor at 0 is skipped, not multiplied in, so the result is 1 and not 0.
  EXPECT_DOUBLE_EQ(r.multiplier, 1);
  EXPECT_EQ(r.owner, "P");
  EXPECT_EQ(rt::RTrim(tree_->COMPON()), "M1");  // left where it stood
}

TEST_F(SampleTest, ZeroQuantitiesDivideNothing) {
  ASSERT_TRUE(SetNodeQuantity(*tree_, "P", NodeId(7), 0).changed);  // M4 to 0: row gone
  EXPECT_EQ(Flat("P").count("M4"), 0u);
  ASSERT_TRUE(SetNodeQuantity(*tree_, "P", NodeId(6), 0).changed);  // S2 to 0 over the time-based step
  const std::vector<plant::DistCheckRow> rows = plant::TESTDIST(RootCode("P"));
  // M3 is untouched and still the limit, 10 / 4, so removing M4 and zeroing S2 leaves 2 units.
  EXPECT_DOUBLE_EQ(rows[0].stock, 2);
  tree_->SetOrder("IDENTI");
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(6))));
  // The first quantity passed is 0 as well as the one on S2, so a division by either would show up
  // as an infinite or NaN rolled quantity.
  for (const ExplosionRow& r : PARTCOM(*tree_, nullptr, "P", 0, 0, 1, false, ExplodeMode::kSubtree)) {
    EXPECT_TRUE(std::isfinite(r.rolled)) << r.compon;
  }
}

// A tree written by another program with a loop: nodes 1 and 2 each other's
// parent, node 3 under the product, node 4 under 3.
class LoopTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    const std::pair<long, long> nodes[] = {{1, 2}, {2, 1}, {3, 0}, {4, 3}};
    plant::DIST_V t;
    for (const auto& [id, parent] : nodes) {
      ASSERT_TRUE(t.Append());
      t.CODICE("Q");
      t.COMPON("C" + std::to_string(id));
      t.IDENTI(NodeId(id));
      t.PROPRI(NodeId(parent));
      t.TIPO("C");
      t.QTA(2);
      ASSERT_TRUE(t.Commit());
    }
    t.Unlock();
    tree_ = std::make_unique<plant::DIST_V>();
  }
  std::unique_ptr<plant::DIST_V> tree_;
};

TEST_F(LoopTest, EveryWalkEnds) {
  // Walking down from the product reaches only nodes 3 and 4, so with the product row there are 3.
  // Nodes 1 and 2 hang from each other and not from the root.
  EXPECT_EQ(PARTCOM(*tree_, nullptr, "Q", 1, 0, 1, false, ExplodeMode::kProduct).size(), 3u);
  tree_->SetOrder("IDENTI");
  tree_->ClearScope();
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("Q") + NodeId(1))));
  // Starting inside the loop, the walk lists nodes 1 and 2 once each and ends when it comes back
  // to 1.
  EXPECT_EQ(PARTCOM(*tree_, nullptr, "Q", 1, 0, 1, false, ExplodeMode::kSubtree).size(), 2u);
  tree_->SetOrder("IDENTI");
  tree_->ClearScope();
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("Q") + NodeId(1))));
  // Going up from node 1 counts the 2 of node 2 once; its parent is the starting node again, so
  // the climb stops there.
  EXPECT_DOUBLE_EQ(MULTROOT(*tree_, "Q").multiplier, 2);
  const std::vector<MatrixRow> m = MATRICOMP(*tree_, "Q", false);
  // MATRICOMP returns a row for every node of the product, so the looped nodes appear here
  // although PARTCOM does not reach them from the top.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].path, (std::vector<std::string>{NodeId(1), NodeId(2)}));  // 2 above 1, then back to 1: stop
}

// Steps written directly, then one more step's position.
struct StepCase {
  const char* name;
  std::vector<std::tuple<long, long, char, long>> nodes;  // id, parent, kind, position (0: none)
  long parent;                                            // where the new step goes
  long position;
  // Only the steps already stored are listed: ORDLAV returns the new step's position and makes
  // room for it, but does not add the step.
  std::vector<long> after;                                // the steps' positions afterwards, by id
};

class StepOrderTest : public testsupport::BomTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepOrderTest, NewStepFindsItsPlace) {
  plant::DIST_V t;
  for (const auto& [id, parent, kind, position] : GetParam().nodes) {
    ASSERT_TRUE(t.Append());
    t.CODICE("R");
    t.IDENTI(NodeId(id));
    t.PROPRI(NodeId(parent));
    t.TIPO(std::string(1, kind));
    if (position > 0) t.ORDL(StepPosition(position));
    ASSERT_TRUE(t.Commit());
  }
  t.Unlock();
  EXPECT_EQ(ORDLAV(t, "R", NodeId(GetParam().parent)), StepPosition(GetParam().position));
  std::vector<long> after;
  // Reading back by id, not by position, shows which step moved and not merely that the positions
  // are gapless.
  t.SetOrder("IDENTI");
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    if (rt::AllTrim(t.TIPO()) == "P") after.push_back(static_cast<long>(rt::Val(t.ORDL())));
  }
  EXPECT_EQ(after, GetParam().after);
}

// A new step goes behind the steps of its own parent, and later ones move up by one. Beside steps
// 2 and 3 it takes 3, and steps 4 and 5 go from 3, 4 to 4, 5. Under node 6, which has no steps, it
// comes before those of the enclosing node 1, takes 1 and pushes all four up.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepOrderTest,
    ::testing::Values(StepCase{"first step", {{1, 0, 'I', 0}}, 0, 1, {}},
                      StepCase{"after four under the product",
                               {{1, 0, 'P', 1}, {2, 0, 'P', 2}, {3, 0, 'P', 3}, {4, 0, 'P', 4}}, 0, 5, {1, 2, 3, 4}},
                      StepCase{"inside an assembly without steps, inside one with steps",
                               {{1, 0, 'C', 0}, {2, 1, 'P', 1}, {3, 1, 'P', 2}, {4, 0, 'P', 3}, {5, 0, 'P', 4},
                                {6, 1, 'C', 0}},
                               6, 1, {2, 3, 4, 5}},
                      StepCase{"beside two steps of the same parent",
                               {{1, 0, 'C', 0}, {2, 1, 'P', 1}, {3, 1, 'P', 2}, {4, 0, 'P', 3}, {5, 0, 'P', 4}},
                               1, 3, {1, 2, 4, 5}}));

// The rows use product R, so the loop stored under Q plays no part.
TEST_F(LoopTest, StepOrderHeldElsewhereMovesNothing) {
  plant::DIST_V t;
  const long positions[] = {1, 2};
  for (long p : positions) {
    ASSERT_TRUE(t.Append());
    t.CODICE("R");
    t.IDENTI(NodeId(p));
    t.PROPRI(plant::kRootParent);
    t.TIPO("P");
    t.ORDL(StepPosition(p));
    ASSERT_TRUE(t.Commit());
  }
  t.Unlock();
  plant::DIST_V theirs;
  theirs.SetOrder("IDENTI");
  ASSERT_TRUE(theirs.Seek(db::Value(RootCode("R") + NodeId(2))));
  ASSERT_TRUE(data::LOCKR(theirs, 1));
  std::string refusal;
  // A step under a node without steps of its own, before both.
  ASSERT_TRUE(t.Append());
  t.CODICE("R");
  t.IDENTI(NodeId(3));
  t.PROPRI(plant::kRootParent);
  t.TIPO("C");
  ASSERT_TRUE(t.Commit());
  t.Unlock();
  // The new step would take position 1, so both stored steps would have to move. Step 2 is locked
  // through the other object, so the call returns no position, fills in the refusal and leaves
  // step 1 at 1.
  EXPECT_EQ(ORDLAV(t, "R", NodeId(3), &refusal), std::nullopt);
  EXPECT_FALSE(refusal.empty());
  t.SetOrder("IDENTI");
  ASSERT_TRUE(t.Seek(db::Value(RootCode("R") + NodeId(1))));
  EXPECT_EQ(rt::AllTrim(t.ORDL()), "1");
  data::UNLOCKR(theirs);
}

struct HoursCase {
  const char* op;
  double opHours;
  const char* machine;
  double machineHours;
  const char* tool;
  double toolHours;
  StandardHours expected;
};

class StandardHoursTest : public testsupport::BomTest, public ::testing::WithParamInterface<HoursCase> {};

TEST_P(StandardHoursTest, ResourcesAddUp) {
  const HoursCase& c = GetParam();
  plant::MACCOP ops;
  ASSERT_TRUE(ops.Append());
  ops.NOME("ANNA");
  ops.OREST(c.opHours);
  ASSERT_TRUE(ops.Commit());
  ops.Unlock();
  plant::MACCUT res;
  for (const auto& [mu, hours] : {std::pair{"M", c.machineHours}, std::pair{"U", c.toolHours}}) {
    ASSERT_TRUE(res.Append());
    res.MU(mu);
    // The conversion to std::string makes this a comparison of text; two const char* would be
    // compared by address.
    res.DESCRIZ(std::string(mu) == "M" ? "TORNIO" : "FRESA");
    res.OREST(hours);
    ASSERT_TRUE(res.Commit());
  }
  res.Unlock();
  const StandardHours h = CALC_OREST(c.op, c.machine, c.tool);
  EXPECT_DOUBLE_EQ(h.operatorHours, c.expected.operatorHours);
  EXPECT_DOUBLE_EQ(h.total, c.expected.total);
}

// With no operator chosen the hours still follow the stored record (1 gives 1, 0 gives 0), while
// an unknown name gives 1. Machines and tools not chosen or not found add nothing. The 0.333 is
// compared as an exact double, so the total has to come back rounded to three decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardHoursTest,
    ::testing::Values(HoursCase{plant::kNoResource, 1, plant::kNoResource, 2, plant::kNoResource, 1, {1, 1}},
                      HoursCase{"ANNA", 1, "TORNIO", 4, plant::kNoResource, 1, {1, 3}},
                      HoursCase{plant::kNoResource, 0, "TORNIO", 0, "FRESA", 1, {0, 0.333}},
                      HoursCase{"NESSUNO", 0, "ALTRO", 0, plant::kNoResource, 0, {1, 1}}));

}  // namespace
}  // namespace production

namespace production {
namespace {

// Steps written as a steps pane lists them: a time-based step of 2:30 at
// OREST 1,2 and QTAL 2 (6 standard hours, 5 worked), a step of QTA 3 at
// OREST 1,5 lasting one hour (4,5 standard, 1 worked).
using StepTotalsTest = testsupport::BomTest;

TEST_F(StepTotalsTest, StandardAndWorkedHoursOfTheStepsShown) {
  plant::DIST_V steps;
  steps.SetOrder("CODPRO");
  ScopeTo(steps, RootCode("Z"));
  // With no steps in scope the totals must still be printable texts, not empty ones.
  StepTotals none = RICALCOLA(steps);
  EXPECT_EQ(none.standardText, "0.00");
  EXPECT_EQ(none.workedText, items::DECI2ORE(0));
  struct Step {
    bool h;
    const char* durata;
    double qta, orest, qtal;
  };
  for (const Step& s : {Step{true, "2:30", 5, 1.2, 2}, Step{false, "1:00", 3, 1.5, 1}}) {
    ASSERT_TRUE(steps.Append());
    steps.CODICE(RootCode("Z"));
    steps.TIPO("P");
    steps.IDENTI(NodeId(steps.RecNo()));
    steps.H(s.h);
    steps.DURATA(rt::PadL(s.durata, 12));
    steps.QTA(s.qta);
    steps.OREST(s.orest);
    steps.QTAL(s.qtal);
    ASSERT_TRUE(steps.Commit());
    steps.Unlock();
  }
  steps.GoTop();
  const uint32_t current = steps.RecNo();
  const StepTotals t = RICALCOLA(steps);
  // Standard hours are QTA times OREST: 5 x 1.2 + 3 x 1.5 = 10.5.
  EXPECT_NEAR(t.standard, 10.5, 1e-9);
  // Worked hours come from the durations: 2:30 counted QTAL = 2 times is 5, plus 1:00, gives 6.
  EXPECT_NEAR(t.worked, 6, 1e-9);
  EXPECT_EQ(t.standardText, "10.50");
  EXPECT_EQ(t.workedText, "        6:00");
  // RICALCOLA reads through all the steps but must put the cursor back, so a caller keeps its
  // current row.
  EXPECT_EQ(steps.RecNo(), current);
}

}  // namespace
}  // namespace production
