// Seeded random sequences of changes to a bill of materials, each step
// checked against a count made here from the stored nodes alone: the flat
// list, the steps' multipliers, the absence of circles, the stock check and
// the flat list's total at last cost against the cost report's.
// ZUBO_BOM_SEQUENCES runs more sequences than the default.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "items/core/ore.h"
#include "plant/testdist.h"
#include "production/core/bom_reports.h"
#include "production/core/bom_test_support.h"
#include "production/core/flat_totals.h"

namespace production {
namespace {

// One tree row as read back from the table, held by value so the checks work on a snapshot.
// `durata` and `orest` enter the count only when `h` is set; otherwise `qta` does.
struct StoredNode {
  std::string compon, parent, kind, durata;
  bool h = false;
  double qta = 0, orest = 0, qtal = 0;
};

// SetUp makes the fixed items and bills; Sequence changes one product at random and calls Holds
// after each step.
class BomProperty : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    tree_ = std::make_unique<plant::DIST_V>();
    Item("Q1", "B");
    Item("Q2", "C");
    Item("Q3", "C");
    // The third argument is the stock, which must agree with the stock map in Holds.
    Item("M1", "I", 40, 2, 2);
    Item("M2", "I", 7, 1, 1);
    Item("M3", "I", 100, 0.5, 0.5);
    Item("M4", "I", 3, 4, 4);
    Item("L1", "P", 0, 0, 0, false, 1.5, "        0:30");
    Item("L2", "P", 0, 0, 0, true, 2);
    // Q2: M2 and the time-based L2; Q1: M1, L1 and Q2 with its bill; Q3: M3, M4.
    const std::pair<const char*, std::vector<std::pair<long, const char*>>> bills[] = {
        {"Q2", {{0, "M2"}, {0, "L2"}}},
        {"Q1", {{0, "M1"}, {0, "L1"}, {0, "Q2"}}},
        {"Q3", {{0, "M3"}, {0, "M4"}}},
    };
    // Q2's rows come before Q1's: adding a product copies its bill as it stands, so Q1 gets M2 and
    // L2 only if Q2 already has them.
    for (const auto& [product, rows] : bills) {
      for (const auto& [parent, code] : rows) ASSERT_TRUE(Add(*tree_, product, parent, code).changed) << code;
    }
  }

  std::map<std::string, StoredNode> Nodes(const std::string& product) {
    std::map<std::string, StoredNode> out;
    plant::DIST_V t({}, true, true);
    t.SetOrder("IDENTI");
    ScopeTo(t, RootCode(product));
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // `parent` stays untrimmed because Holds looks it up among the identifiers that key this
      // map.
      out[t.IDENTI()] = {rt::RTrim(t.COMPON()), t.PROPRI(), rt::AllTrim(t.TIPO()), t.DURATA(),
                         t.H(),                 t.QTA(),    t.OREST(),             t.QTAL()};
    }
    return out;
  }

  // Checks every rule on the stored product; false after the first failure.
  bool Holds(const std::string& product, const std::string& step) {
    SCOPED_TRACE(step);
    const std::map<std::string, StoredNode> nodes = Nodes(product);
    std::map<std::string, double> expected;
    for (const auto& [id, n] : nodes) {
      double multiplier = 1;
      std::string up = n.parent;
      // Walks from the node up to the product, multiplying the quantities on the way: a node of 2
      // under one of 3 under one of 0.5 has multiplier 1.5 and counts 3.
      for (int depth = 0; !IsRoot(up); ++depth) {
        const auto p = nodes.find(up);
        // The depth limit ends the walk if the parent links form a loop.
        if (p == nodes.end() || depth > 64) {
          ADD_FAILURE() << "node " << id << " has a broken parent chain";
          return false;
        }
        if (p->second.compon == n.compon || n.compon == product) {
          ADD_FAILURE() << n.compon << " lies inside itself";
          return false;
        }
        // An ancestor with quantity zero or less leaves the multiplier as it is.
        if (p->second.qta > 0) multiplier *= p->second.qta;
        up = p->second.parent;
      }
      if (n.kind == "P" && rt::Round(n.qtal, 3) != rt::Round(multiplier, 3)) {
        ADD_FAILURE() << "step " << n.compon << " QTAL " << n.qtal << " for a multiplier of " << multiplier;
        return false;
      }
      // Products and complex items get no flat row and act only through the multiplier. A material
      // with nodes below it does both: it counts itself and multiplies them.
      if (n.kind == "B" || n.kind == "C") continue;
      // A time-based step counts duration times standard hours: 1:45 at 2 makes 3.5.
      const double own = n.h ? items::ORE2DECI(n.durata) * n.orest : n.qta;
      expected[n.compon] += own * multiplier;
    }
    std::map<std::string, double> want;
    for (const auto& [compon, sum] : expected) {
      // The sum is rounded once, at the end: four nodes of 0.333 x 2.25 = 0.74925 make 2.997,
      // while rounding each first would give 2.996. A sum that rounds to zero must have no row.
      if (rt::Round(sum, 3) > 0) want[compon] = rt::Round(sum, 3);
    }
    std::map<std::string, double> flat;
    plant::DIST d({}, true, true);
    d.SetOrder("CODICE");
    ScopeTo(d, RootCode(product));
    for (d.GoTop(); !d.Eof(); d.Skip()) flat[rt::RTrim(d.COMPON())] = rt::Round(d.QTA(), 3);
    EXPECT_EQ(flat, want);
    if (flat != want) return false;
    // The stock check counts what the flat rows' materials allow.
    double limit = -1;
    const std::map<std::string, double> stock = {{"M1", 40}, {"M2", 7}, {"M3", 100}, {"M4", 3}};
    for (const auto& [compon, qty] : want) {
      if (!stock.contains(compon)) continue;
      // Whole products only: 40 in stock at 7 each makes 5, and 3 in stock at 4 each makes 0. The
      // scarcest material sets the limit.
      const double can = stock.at(compon) < qty ? 0 : std::trunc(stock.at(compon) / qty);
      limit = limit < 0 ? can : std::min(limit, can);
    }
    EXPECT_DOUBLE_EQ(plant::TESTDIST(product)[0].stock, limit < 0 ? 0 : limit);
    // The "Riepilogo" total at last cost is the cost report's total.
    const double flatTotal = FlatListTotals(product).last;
    const CostDetail report = CostDetailOf(MATRICOMP(*tree_, product, false), "", shell::Glob().settings.oraSt);
    const double reportTotal = report.materials + report.steps;
    EXPECT_LT(std::abs(flatTotal - reportTotal), 0.005) << "flat list " << flatTotal << ", cost report " << reportTotal;
    // The EXPECT checks above don't return, so their failures are picked up here to stop the
    // sequence.
    return !::testing::Test::HasFailure();
  }

  // The seed fixes both the random choices and the product's code, so sequences sharing the tables
  // don't touch each other's nodes.
  void Sequence(unsigned seed) {
    std::mt19937 rng(seed);
    const std::string product = "P" + std::to_string(seed);
    Item(product, "B");
    const char* const items[] = {"M1", "M2", "M3", "M4", "L1", "L2", "Q1", "Q2", "Q3"};
    const double quantities[] = {0.333, 0.5, 1, 1.5, 2, 2.25, 3, 7};
    const char* const durations[] = {"        0:20", "        1:00", "        1:45", "        2:30"};
    const double hours[] = {0.25, 1.5, 2.75};  // a plain step's standard hours per piece
    // `n` must be above zero, since `n - 1` would wrap around; callers test for empty lists first.
    const auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    for (int step = 0; step < 14; ++step) {
      // Read again at each step, because additions and removals change which identifiers exist.
      const std::map<std::string, StoredNode> nodes = Nodes(product);
      std::vector<std::string> ids, holders, steps;
      for (const auto& [id, n] : nodes) {
        ids.push_back(id);
        // Steps can't hold components, but materials can, so they stay among the possible parents.
        if (n.kind != "P") holders.push_back(id);
        if (n.kind == "P") steps.push_back(id);
      }
      // Out of ten draws, four add, three change a quantity, one edits a step and two remove. An
      // empty product can only be added to, and a step edit without steps becomes a removal.
      const size_t op = nodes.empty() ? 0 : pick(10);
      std::string what;
      if (op < 4) {
        const char* code = items[pick(std::size(items))];
        const std::string parent = holders.empty() || pick(3) == 0 ? "" : holders[pick(holders.size())];
        items::ITEMS it({}, true, true);
        it.SetOrder("CODICE");
        it.Seek(db::Value(rt::PadR(code, 20)));
        // The result isn't checked because a random pick may rightly be refused, such as Q1 under
        // Q1; Holds then confirms the tree is still consistent.
        AddNode(*tree_, {product, "PRODOTTO", parent}, it);
        what = std::string("add ") + code + " under " + rt::AllTrim(parent);
      } else if (op < 7) {
        const std::string id = ids[pick(ids.size())];
        const double q = quantities[pick(std::size(quantities))];
        // On a time-based node this sets the standard hours, which Holds reads back through
        // `orest`.
        const NodeChange c = SetNodeQuantity(*tree_, product, id, q);
        EXPECT_TRUE(c.changed) << c.message;
        what = "quantity of " + rt::AllTrim(id) + " to " + std::to_string(q);
      } else if (op < 8 && !steps.empty()) {
        const std::string id = steps[pick(steps.size())];
        const StoredNode& n = nodes.at(id);
        NodeDetail d;
        // Carries the present quantity over, since a plain step would otherwise be stored with the
        // default of 0.
        d.qta = n.qta;
        // A plain step's node takes standard hours of its own, so that the
        // nodes of one step cost differently.
        d.orest = n.h ? n.orest : hours[pick(std::size(hours))];
        d.durata = durations[pick(std::size(durations))];
        const NodeChange c = SaveNodeDetail(*tree_, product, id, d);
        EXPECT_TRUE(c.changed) << c.message;
        what = "duration of " + rt::AllTrim(id) + " to " + d.durata + ", " + std::to_string(d.orest) + " std h";
      } else {
        const std::string id = ids[pick(ids.size())];
        EXPECT_TRUE(RemoveNode(*tree_, product, id).changed);
        what = "removal of " + rt::AllTrim(id);
      }
      // Stops at the first failure, as later steps would build on a tree already wrong.
      if (!Holds(product, "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what)) return;
    }
  }

  std::unique_ptr<plant::DIST_V> tree_;
};

TEST_F(BomProperty, FlatRowsMultipliersAndTheStockCheckFollowTheTree) {
  const char* more = std::getenv("ZUBO_BOM_SEQUENCES");
  // Unset, non-numeric, zero and negative values all fall back to 100.
  const unsigned sequences = more != nullptr && std::atoi(more) > 0 ? static_cast<unsigned>(std::atoi(more)) : 100;
  // Seeds start from 1, so repeating a failure at seed 250 takes at least 250 sequences.
  for (unsigned seed = 1; seed <= sequences && !HasFailure(); ++seed) Sequence(seed);
}

}  // namespace
}  // namespace production
