#include "production/core/bom_nodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "platform/db/storage_test_util.h"
#include "plant/testdist.h"
#include "platform/testing/processes.h"
#include "production/core/bom_test_support.h"
#include "production/core/flat_totals.h"
#include "production/core/matricomp.h"
#include "production/core/partcom.h"
#include "records/allegati.h"

namespace production {
namespace {

using testsupport::Dump;

using FlatRows = std::map<std::string, double>;

class NodesTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    tree_ = std::make_unique<plant::DIST_V>();
  }

  struct Node {
    std::string compon;
    double qta;
    double qtal;
    long parent;
    friend bool operator==(const Node&, const Node&) = default;
  };
  // id -> node, as stored.
  std::map<long, Node> Nodes(const std::string& product) {
    plant::DIST_V t({}, true, true);
    std::map<long, Node> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (rt::RTrim(t.CODICE()) != product) continue;
      out[IdNumber(t.IDENTI())] = {rt::RTrim(t.COMPON()), rt::Round(t.QTA(), 3), rt::Round(t.QTAL(), 3),
                                   IdNumber(t.PROPRI())};
    }
    return out;
  }

  void Quantity(const std::string& product, long id, double qty) {
    const NodeChange c = SetNodeQuantity(*tree_, product, NodeId(id), qty);
    ASSERT_TRUE(c.changed) << c.message;
  }

  std::unique_ptr<plant::DIST_V> tree_;
};

// P: S (1) under the product, M (2) and the step L (3) under S.
TEST_F(NodesTest, RefusalsWriteNothing) {
  Item("P", "B");
  Item("S", "C");
  Item("M", "I");
  Item("L", "P");
  const std::pair<long, const char*> tree[] = {{0, "S"}, {1, "M"}, {1, "L"}};
  for (const auto& [parent, code] : tree) ASSERT_TRUE(Add(*tree_, "P", parent, code).changed) << code;
  const std::string flatPath = plant::DIST({}, true, true).Path();
  const std::string nodesBefore = Dump(root_, tree_->Path());
  const std::string flatBefore = Dump(root_, flatPath);
  struct Refusal {
    const char* name;
    long parent;
    const char* code;
    const char* message;
  };
  const Refusal kRefusals[] = {
      {"the product itself", 0, "P", kSameObject},
      {"a component into a node with its code", 1, "S", kSameObject},
      {"a component under one of its own nodes", 2, "S", kSameObject},
      {"anything into a processing step", 3, "M", kUnderStep},
  };
  for (const Refusal& r : kRefusals) {
    const NodeChange c = Add(*tree_, "P", r.parent, r.code);
    EXPECT_FALSE(c.changed) << r.name;
    EXPECT_FALSE(c.locked) << r.name;
    EXPECT_EQ(c.message, r.message) << r.name;
  }
  EXPECT_EQ(Dump(root_, tree_->Path()), nodesBefore);
  EXPECT_EQ(Dump(root_, flatPath), flatBefore);
}

// X's bill: sub-assembly SA (3) holding MA (4), and MB (1). Copied under a
// node of quantity 2 of P, every node keeps its place below the new top node
// and its multiplier.
TEST_F(NodesTest, AddingAProductCopiesItsBillBelowTheNewNode) {
  Item("P", "B");
  Item("X", "B");
  Item("N", "C");
  Item("SA", "C");
  Item("MA", "I", 0, 2, 3);
  Item("MB", "I", 0, 0, 5);
  ASSERT_TRUE(Add(*tree_, "X", 0, "SA").changed);
  ASSERT_TRUE(Add(*tree_, "X", 1, "MA").changed);
  ASSERT_TRUE(Add(*tree_, "X", 0, "MB").changed);
  Quantity("X", 1, 3);
  Quantity("X", 2, 4);
  ASSERT_TRUE(Add(*tree_, "P", 0, "N").changed);
  Quantity("P", 1, 2);
  const NodeChange c = Add(*tree_, "P", 1, "X");
  ASSERT_TRUE(c.changed) << c.message;
  EXPECT_EQ(c.id, NodeId(2));
  EXPECT_EQ(Nodes("P"), (std::map<long, Node>{{1, {"N", 2, 1, 0}},
                                               {2, {"X", 1, 2, 1}},
                                               {3, {"SA", 3, 2, 2}},
                                               {4, {"MB", 1, 2, 2}},
                                               {5, {"MA", 4, 6, 3}}}));
  EXPECT_EQ(Flat("P"), (FlatRows{{"MA", 24}, {"MB", 2}}));
  // The same material again, under the product: one row.
  ASSERT_TRUE(Add(*tree_, "P", 0, "MB").changed);
  EXPECT_EQ(Flat("P"), (FlatRows{{"MA", 24}, {"MB", 3}}));
  EXPECT_EQ(Flat("X"), (FlatRows{{"MA", 12}, {"MB", 1}}));  // the source bill is untouched
}

TEST_F(NodesTest, ATimeBasedStepEntersWithOneHourAtTheHoursCost) {
  Item("P", "B");
  Item("T", "P", 0, 0, 0, true, 2.5);
  const NodeChange c = Add(*tree_, "P", 0, "T");
  ASSERT_TRUE(c.changed) << c.message;
  tree_->SetOrder("IDENTI");
  tree_->ClearScope();
  ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(1))));
  EXPECT_EQ(tree_->DURATA(), "        1:00");
  EXPECT_DOUBLE_EQ(tree_->QTA(), 2.5);
  EXPECT_EQ(rt::AllTrim(tree_->ORDL()), "1");
  EXPECT_EQ(rt::RTrim(tree_->OGGETTO()), "PRODOTTO P");
  plant::DIST d({}, true, true);
  ASSERT_TRUE(d.Seek(db::Value(RootCode("P") + RootCode("T"))));
  EXPECT_DOUBLE_EQ(d.QTA(), 2.5);
  EXPECT_DOUBLE_EQ(d.COSTO_ULT(), 30);
}

// P: S (2) holding M (3) and step L1; steps L2 and L3 under P; M also right under P.
TEST_F(NodesTest, RemovingANodeTakesItsSubtreeAndClosesTheStepGaps) {
  Item("P", "B");
  Item("S", "C");
  Item("M", "I");
  Item("L1", "P", 0, 0, 0, false, 1);
  Item("L2", "P", 0, 0, 0, false, 1);
  Item("L3", "P", 0, 0, 0, false, 1);
  const std::pair<long, const char*> tree[] = {{0, "L2"}, {0, "S"}, {2, "M"}, {2, "L1"}, {0, "M"}, {0, "L3"}};
  for (const auto& [parent, code] : tree) ASSERT_TRUE(Add(*tree_, "P", parent, code).changed) << code;
  Quantity("P", 2, 2);
  Quantity("P", 3, 3);
  EXPECT_EQ(Flat("P"), (FlatRows{{"L1", 2}, {"L2", 1}, {"L3", 1}, {"M", 7}}));

  const NodeChange c = RemoveNode(*tree_, "P", NodeId(2));
  ASSERT_TRUE(c.changed) << c.message;
  EXPECT_EQ(Nodes("P"), (std::map<long, Node>{{1, {"L2", 1, 1, 0}}, {5, {"M", 1, 1, 0}}, {6, {"L3", 1, 1, 0}}}));
  EXPECT_EQ(Flat("P"), (FlatRows{{"L2", 1}, {"L3", 1}, {"M", 1}}));
  std::map<std::string, std::string> positions;
  plant::DIST_V t({}, true, true);
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    if (rt::AllTrim(t.TIPO()) == "P") positions[rt::RTrim(t.COMPON())] = rt::AllTrim(t.ORDL());
  }
  // L2 was 1, L1 (inside S) 2, L3 3.
  EXPECT_EQ(positions, (std::map<std::string, std::string>{{"L2", "1"}, {"L3", "2"}}));
  EXPECT_FALSE(RemoveNode(*tree_, "P", NodeId(99)).changed);  // nothing there: nothing happens
}

TEST_F(NodesTest, ANodeHeldElsewhereStopsTheRemoval) {
  Item("P", "B");
  Item("S", "C");
  Item("M", "I");
  ASSERT_TRUE(Add(*tree_, "P", 0, "S").changed);
  ASSERT_TRUE(Add(*tree_, "P", 1, "M").changed);
  plant::DIST_V theirs;
  theirs.SetOrder("IDENTI");
  ASSERT_TRUE(theirs.Seek(db::Value(RootCode("P") + NodeId(2))));
  ASSERT_TRUE(data::LOCKR(theirs, 1));
  const NodeChange c = RemoveNode(*tree_, "P", NodeId(1));
  EXPECT_FALSE(c.changed);
  EXPECT_TRUE(c.locked);
  EXPECT_EQ(c.message, kTreeInUse);
  EXPECT_EQ(Nodes("P").size(), 2u);
  EXPECT_EQ(Flat("P"), (FlatRows{{"M", 1}}));
  // Adding waits for the same lock and writes nothing either.
  EXPECT_TRUE(Add(*tree_, "P", 0, "M").locked);
  EXPECT_EQ(Nodes("P").size(), 2u);
  data::UNLOCKR(theirs);
}

// Two workstations add nodes of the same materials to one product and change
// their quantities at once: no identifier is given twice, and every flat row
// is the sum of its nodes.
TEST_F(NodesTest, TwoWorkstationsShareOneProduct) {
  constexpr int kProcesses = 2;
  constexpr int kNodes = 50;
  Item("P", "B");
  const char* kMaterials[] = {"M1", "M2", "M3"};
  for (const char* m : kMaterials) Item(m, "I");
  tree_.reset();
  data::testsupport::QuickPauseClock quickPauses;  // the lock waits are real, their pauses short
  const std::vector<int> statuses = testing_support::RunTogether(kProcesses, [&](int index) {
    data::SetRetryClock(&quickPauses);  // really wait for the other workstation
    plant::DIST_V nodes;
    for (int i = 0; i < kNodes; ++i) {
      NodeChange added;
      for (int attempt = 0; attempt < 20 && !added.changed; ++attempt) {
        added = Add(nodes, "P", 0, kMaterials[(i + index) % 3]);
      }
      if (!added.changed) return 1;
      bool changed = false;
      for (int attempt = 0; attempt < 20 && !changed; ++attempt) {
        changed = SetNodeQuantity(nodes, "P", added.id, 1 + (i % 4)).changed;
      }
      if (!changed) return 2;
    }
    return 0;
  });
  EXPECT_EQ(statuses, std::vector<int>(kProcesses, 0));
  const std::map<long, Node> nodes = Nodes("P");
  EXPECT_EQ(nodes.size(), static_cast<size_t>(kProcesses * kNodes));  // one node per identifier
  EXPECT_EQ(nodes.rbegin()->first, kProcesses * kNodes);
  FlatRows sums;
  for (const auto& [id, n] : nodes) sums[n.compon] += n.qta;
  EXPECT_EQ(Flat("P"), sums);
  plant::DIST d({}, true, true);
  EXPECT_EQ(d.CountLive(), 3u);  // one row per material
}

// A job order's copy of a bill: its own node table and parts list, the
// hour's cost kept on each new step, no average cost in the parts list.
TEST_F(NodesTest, AJobOrderKeepsItsOwnCopy) {
  Item("P", "B");
  Item("M", "I", 0, 2, 3);
  Item("L", "P", 0, 0, 0, false, 1.5);
  ASSERT_TRUE(Add(*tree_, "P", 0, "M").changed);
  std::unique_ptr<data::DataTable> job = data::OpenTable("COMMPA_V");
  const std::string order = rt::PadL("7", 12);
  const std::pair<long, const char*> rows[] = {{0, "P"}, {1, "M"}, {1, "L"}};
  for (const auto& [parent, code] : rows) {
    const NodeChange c = Add(*job, order, parent, code);
    ASSERT_TRUE(c.changed) << code << " " << c.message;
  }
  // P's own bill came along below its node: M twice in the job order.
  std::unique_ptr<data::DataTable> parts = data::OpenTable("COMMPA", {}, true, true);
  FlatRows read;
  for (parts->GoTop(); !parts->Eof(); parts->Skip()) {
    read[rt::RTrim(parts->Text("COMPON"))] += rt::Round(parts->Num("QTA"), 3);
  }
  EXPECT_EQ(read, (FlatRows{{"L", 1}, {"M", 2}}));
  EXPECT_TRUE(Flat(order).empty());  // nothing in the products' list
  EXPECT_EQ(Flat("P"), (FlatRows{{"M", 1}}));
  job->SetOrder("COCOMP");
  job->ClearScope();
  ASSERT_TRUE(job->Seek(db::Value(RootCode(order) + RootCode("L"))));
  EXPECT_DOUBLE_EQ(job->Num("ORA"), 30);
  EXPECT_TRUE(RemoveNode(*job, order, NodeId(1)).changed);
  EXPECT_EQ(job->CountLive(), 0u);
}

// A job order copying a product presumes each step at the step's own
// standard hours at the hour's cost, in its parts list and its cost rows.
TEST_F(NodesTest, AJobOrderPresumesTheCopiedStepsAtTheirOwnHours) {
  Item("P", "B");
  Item("L", "P", 0, 0, 0, false, 1.5);
  ASSERT_TRUE(Add(*tree_, "P", 0, "L").changed);
  NodeDetail d;
  d.qta = 1;
  d.orest = 2;
  ASSERT_TRUE(SaveNodeDetail(*tree_, "P", NodeId(1), d).changed);
  std::unique_ptr<data::DataTable> job = data::OpenTable("COMMPA_V");
  const std::string order = rt::PadL("7", 12);
  ASSERT_TRUE(Add(*job, order, 0, "P").changed);
  std::unique_ptr<data::DataTable> parts = data::OpenTable("COMMPA", {}, true, true);
  parts->SetOrder("CODICE");
  ASSERT_TRUE(parts->Seek(db::Value(RootCode(order) + RootCode("L"))));
  EXPECT_DOUBLE_EQ(parts->Num("COSTO_ULT"), 60);  // 2 std h x 30
  double presumed = 0;
  for (const MatrixRow& r : MATRICOMP(*job, order, true)) {
    if (rt::AllTrim(r.kind) == "P") presumed += r.qta * r.cost;
  }
  EXPECT_DOUBLE_EQ(presumed, 60);
}

// A file attached to a node is filed under one key of the attachment
// table's width, listed again under it, and under no other node's.
TEST_F(NodesTest, ANodesAttachmentIsListedUnderItsOwnKeyOnly) {
  const std::string key = NodeAttachmentKey(false, "P", NodeId(1));
  EXPECT_EQ(key, "D" + RootCode("P") + "0001");
  EXPECT_EQ(NodeAttachmentKey(true, "P", NodeId(36 * 36 + 35)), "C" + RootCode("P") + "010Z");
  EXPECT_EQ(NodeAttachmentKey(false, "P", NodeId(36L * 36 * 36 * 36)), "");
  Attach(key, "disegno.pdf", "DISEGNO");
  const std::vector<std::string> listed = documents::FILEALLE(key);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_NE(listed[0].find("disegno.pdf"), std::string::npos);
  EXPECT_TRUE(documents::FILEALLE(NodeAttachmentKey(false, "Q", NodeId(1))).empty());
  EXPECT_TRUE(documents::FILEALLE(NodeAttachmentKey(false, "P", NodeId(2))).empty());
  EXPECT_TRUE(documents::FILEALLE(NodeAttachmentKey(true, "P", NodeId(1))).empty());
}

// K: N (1, 10 in stock) and C1 (0.333) > C2 (0.333) > M. M's quantity grows
// 1 -> 5 and C1 goes: M has no node left, so it has no row, and the check
// counts what N's stock makes.
TEST_F(NodesTest, ARemovedComponentLeavesNoRowBehind) {
  Item("K", "B");
  Item("N", "I", 10);
  Item("C1", "C");
  Item("C2", "C");
  Item("M", "I", 100);
  const std::pair<long, const char*> tree[] = {{0, "N"}, {0, "C1"}, {2, "C2"}, {3, "M"}};
  for (const auto& [parent, code] : tree) ASSERT_TRUE(Add(*tree_, "K", parent, code).changed) << code;
  Quantity("K", 2, 0.333);
  Quantity("K", 3, 0.333);
  for (const double q : {2.0, 3.0, 4.0, 5.0}) {
    Quantity("K", 4, q);
    // One rounding of the whole sum: 0.333 x 0.333 x q.
    EXPECT_DOUBLE_EQ(Flat("K").at("M"), rt::Round(0.333 * 0.333 * q, 3)) << q;
  }
  ASSERT_TRUE(RemoveNode(*tree_, "K", NodeId(2)).changed);
  EXPECT_EQ(Flat("K"), (FlatRows{{"N", 1}}));
  EXPECT_DOUBLE_EQ(plant::TESTDIST("K")[0].stock, 10);
}

// Q's bill holds P: adding Q anywhere in P would put P inside itself.
TEST_F(NodesTest, ACopiedBillThatHoldsTheProductOrAnAncestorIsRefused) {
  Item("P", "B");
  Item("Q", "B");
  Item("R", "B");
  Item("S", "C");
  Item("M", "I");
  ASSERT_TRUE(Add(*tree_, "Q", 0, "S").changed);
  ASSERT_TRUE(Add(*tree_, "Q", 1, "P").changed);  // P two levels down
  ASSERT_TRUE(Add(*tree_, "R", 0, "S").changed);
  ASSERT_TRUE(Add(*tree_, "P", 0, "S").changed);
  ASSERT_TRUE(Add(*tree_, "P", 1, "M").changed);
  const std::string before = Dump(root_, tree_->Path());
  // Under the product Q's P closes the circle; under S its S does first.
  for (const auto& [parent, closing] : {std::pair<long, const char*>{0, "P"}, {1, "S"}}) {
    const NodeChange c = Add(*tree_, "P", parent, "Q");
    EXPECT_FALSE(c.changed) << parent;
    EXPECT_EQ(c.message, std::string(kSameObject) + "\rLa distinta di Q contiene " + closing + ".") << parent;
  }
  // Under S in R: R's S is an ancestor, and Q's bill holds S.
  const NodeChange c = Add(*tree_, "R", 1, "Q");
  EXPECT_FALSE(c.changed);
  EXPECT_EQ(c.message, std::string(kSameObject) + "\rLa distinta di Q contiene S.");
  EXPECT_EQ(Dump(root_, tree_->Path()), before);
  // A bill without the product goes in.
  Item("T", "B");
  ASSERT_TRUE(Add(*tree_, "T", 0, "M").changed);
  EXPECT_TRUE(Add(*tree_, "P", 1, "T").changed);
}

// A quantity above steps moves every step's multiplier, plain or
// time-based: 1 -> 4 over a plain step of 1,5 std h and a time-based one of
// 2 std h makes 4 x 1,5 + 4 x 2 = 14 std h and 4 x (0:30 + 1:00) = 6:00.
TEST_F(NodesTest, EveryStepBelowAChangedQuantityTakesItsMultiplier) {
  Item("P", "B");
  Item("S", "C");
  Item("L1", "P", 0, 0, 0, false, 1.5, "        0:30");
  Item("L2", "P", 0, 0, 0, true, 2);
  ASSERT_TRUE(Add(*tree_, "P", 0, "S").changed);
  ASSERT_TRUE(Add(*tree_, "P", 1, "L1").changed);
  ASSERT_TRUE(Add(*tree_, "P", 1, "L2").changed);
  Quantity("P", 1, 4);
  EXPECT_DOUBLE_EQ(Nodes("P").at(2).qtal, 4);
  EXPECT_DOUBLE_EQ(Nodes("P").at(3).qtal, 4);
  plant::DIST_V steps({}, true, true);
  steps.SetOrder("TORDPROP");
  ScopeTo(steps, RootCode("P") + "P");
  const StepTotals t = RICALCOLA(steps);
  EXPECT_DOUBLE_EQ(t.standard, 14);
  EXPECT_EQ(rt::AllTrim(t.workedText), "6:00");
}

// A sub-assembly's step enters the product's flat list at its own standard
// hours times the hour's cost, not at the item card's hours.
TEST_F(NodesTest, ACopiedStepCostsItsOwnStandardHours) {
  Item("P", "B");
  Item("S", "C");
  Item("L", "P", 0, 0, 0, false, 0, "        0:30");
  ASSERT_TRUE(Add(*tree_, "S", 0, "L").changed);
  NodeDetail d;
  d.qta = 1;
  d.orest = 1.5;
  d.durata = "0:30";
  ASSERT_TRUE(SaveNodeDetail(*tree_, "S", NodeId(1), d).changed);
  ASSERT_TRUE(Add(*tree_, "P", 0, "S").changed);
  plant::DIST flat({}, true, true);
  ASSERT_TRUE(flat.Seek(db::Value(RootCode("P") + RootCode("L"))));
  EXPECT_DOUBLE_EQ(flat.COSTO_ULT(), 45);  // 1,5 std h x 30
}

// One plain step in two nodes with their own standard hours: each node
// costs its own hours at the hour's cost, in the cost report's rows and in
// the explosion, whatever the step's item card or the flat row says.
TEST_F(NodesTest, EachStepNodeCostsItsOwnStandardHours) {
  Item("P", "B");
  Item("S", "C");
  Item("L", "P", 0, 0, 0, false, 1);  // 1 std h per piece on the card: 30
  ASSERT_TRUE(Add(*tree_, "S", 0, "L").changed);
  NodeDetail d;
  d.qta = 2;
  d.orest = 1.5;
  ASSERT_TRUE(SaveNodeDetail(*tree_, "S", NodeId(1), d).changed);
  ASSERT_TRUE(Add(*tree_, "P", 0, "L").changed);  // 1 piece x 1 std h
  ASSERT_TRUE(Add(*tree_, "P", 0, "S").changed);  // copies L: 2 pieces x 1,5 std h
  double reportTotal = 0;
  for (const MatrixRow& r : MATRICOMP(*tree_, "P", false)) {
    if (rt::AllTrim(r.kind) == "P") reportTotal += r.qta * r.cost;
  }
  EXPECT_DOUBLE_EQ(reportTotal, 30 + 2 * 45);
  plant::DIST flat({}, true, true);
  flat.SetOrder("CODICE");
  double explosion = 0;
  for (const ExplosionRow& r : PARTCOM(*tree_, &flat, "P", 1, 1, 1, true, ExplodeMode::kProduct)) {
    if (r.kind == "P") explosion += r.costLast;
  }
  EXPECT_DOUBLE_EQ(explosion, 30 + 2 * 45);
  // The flat list's one row of L (3 pieces) costs what its two nodes cost.
  EXPECT_NEAR(FlatListTotals("P").last, 30 + 2 * 45, 1e-9);
}

// A bill taken whole whose copy of a sub-product holds less than that
// sub-product's bill holds now names the sub-product, where it hangs and
// with what quantity to add it again; a copy that holds it all says nothing.
TEST_F(NodesTest, ACopyShortOfASubProductsBillNamesTheSubProduct) {
  const auto words = [](const std::string& product, const std::string& sub, const std::string& parent,
                        const std::string& qty) {
    return "La distinta di " + product + " (DESCR " + product + ") contiene " + sub + " (DESCR " + sub +
           ") senza tutti i componenti della sua distinta: quelli mancanti non saranno conteggiati.\rPer "
           "conteggiarli, eliminare " + sub + " e inserirlo di nuovo sotto " + parent + " con quantità " + qty + ".";
  };
  struct Case {
    const char* what;
    std::function<void()> build;  // the bill of product "<what>"
    std::string notice;
  };
  const std::vector<Case> cases = {
      {"A",  // AS (2 per A) went in before its bill
       [&] {
         ASSERT_TRUE(Add(*tree_, "A", 0, "AS").changed);
         Quantity("A", 1, 2);
         ASSERT_TRUE(Add(*tree_, "AS", 0, "AR").changed);
       },
       words("A", "AS", "A", "2")},
      {"B",  // BS's bill grew after it went in
       [&] {
         ASSERT_TRUE(Add(*tree_, "BS", 0, "BR").changed);
         ASSERT_TRUE(Add(*tree_, "B", 0, "BS").changed);
         ASSERT_TRUE(Add(*tree_, "BS", 0, "BW").changed);
       },
       words("B", "BS", "B", "1")},
      {"C",  // CS's quantity of CR raised after it went in, 0,5 of it per C
       [&] {
         ASSERT_TRUE(Add(*tree_, "CS", 0, "CR").changed);
         ASSERT_TRUE(Add(*tree_, "C", 0, "CS").changed);
         Quantity("C", 1, 0.5);
         Quantity("CS", 1, 3);
       },
       words("C", "CS", "C", "0,5")},
      {"D",  // DT, deep inside DS, went into DS before its bill
       [&] {
         ASSERT_TRUE(Add(*tree_, "DS", 0, "DT").changed);
         ASSERT_TRUE(Add(*tree_, "DT", 0, "DR").changed);
         ASSERT_TRUE(Add(*tree_, "D", 0, "DS").changed);
       },
       words("D", "DT", "DS", "1")},
      {"E",  // ES went in whole, its quantity lowered since
       [&] {
         ASSERT_TRUE(Add(*tree_, "ES", 0, "ER").changed);
         Quantity("ES", 1, 3);
         ASSERT_TRUE(Add(*tree_, "E", 0, "ES").changed);
         Quantity("ES", 1, 2);
       },
       ""},
  };
  std::unique_ptr<data::DataTable> job = data::OpenTable("COMMPA_V");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string p = c.what;
    Item(p, "B");
    for (const char* sub : {"S", "T"}) Item(p + sub, "B");
    for (const char* part : {"R", "W"}) Item(p + part, "I");
    ASSERT_NO_FATAL_FAILURE(c.build());
    // Taken into a bill and into a job order: the same words.
    Item("X" + p, "B");
    const NodeChange bill = Add(*tree_, "X" + p, 0, p);
    ASSERT_TRUE(bill.changed) << bill.message;
    EXPECT_EQ(bill.notice, c.notice);
    const NodeChange made = Add(*job, rt::PadL(std::to_string(i + 1), 12), 0, p);
    ASSERT_TRUE(made.changed) << made.message;
    EXPECT_EQ(made.notice, c.notice);
  }
}

}  // namespace
}  // namespace production
