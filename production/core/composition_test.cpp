/*
 * Exercises the composition rows against real tables created for each test. The first fixture
 * covers keys, refusals, deletions and attachments of single rows; the second puts a product with
 * a bill under a row and follows its parts through saves and removal. Results are mostly read back
 * through newly opened tables, so they show what was committed. The message sink shows what the
 * user was told.
 */
#include "production/core/composition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plant/commesse.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/upcomm.h"
#include "plant/extcom.h"
#include "platform/rt/text.h"
#include "production/core/bom_test_support.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;
// Already in the stored form, 12 wide: "24", nine blanks and "1". It can therefore be compared
// with table fields and joined to counters directly.
constexpr const char* kJob = "24         1";

class CompositionTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"COMMVO", "COMMPA_V", "COMMPA", "EXTCOM", "DOC", "LOCK", "COMMESSE"});
    // A save first holds the job order, so its record must exist, and it must be unlocked here or
    // the saves would find it in use.
    plant::COMMESSE jobs;
    ASSERT_TRUE(jobs.Append() && jobs.NPROT(kJob) && jobs.Commit());
    jobs.Unlock();
    rows_ = std::make_unique<plant::COMMVO>();
  }
  // With the default quantity the total is 61 * 2 * 90 / 100 = 109.8, the figure the totals test
  // expects.
  static CompositionRow Row(const std::string& comp, double qta = 2) {
    CompositionRow r;
    r.comp = comp;
    r.voce = "TELAIO " + comp;
    r.un = "PZ";
    r.qta = qta;
    r.costo = 61;
    r.sconto = 10;
    return r;
  }
  // Gives the row's record number, or 0 when the save was refused. `editing` is a copy, so the
  // caller's value stays as it was.
  uint32_t Save(const CompositionRow& r, uint32_t editing = 0) {
    return SaveCompositionRow(*rows_, kJob, editing, r) ? editing : 0;
  }
  static std::vector<std::string> Nodes() {
    std::vector<std::string> out;
    plant::COMMPA_V t({}, true, true);
    t.SetOrder("IDENTI");
    // Each node appears as "component:identifier" in identifier order, so one comparison checks
    // both the numbering and the link to the row.
    for (t.GoTop(); !t.Eof(); t.Skip()) out.push_back(rt::AllTrim(t.COMPON()) + ":" + rt::AllTrim(t.IDENTI()));
    return out;
  }
  std::unique_ptr<plant::COMMVO> rows_;
};

TEST_F(CompositionTest, RowsKeysNodesAndTotal) {
  const uint32_t one = Save(Row("1"));
  const uint32_t three = Save(Row(" 3"));
  ASSERT_NE(one, 0u);
  ASSERT_NE(three, 0u);
  rows_->GoTo(three);
  // The counter follows the order of saving, not the row number: row 3 was saved second and gets
  // 2.
  EXPECT_EQ(rows_->NEXTRIG(), std::string(kJob) + "    2");
  EXPECT_DOUBLE_EQ(rows_->TOT(), 109.8);
  EXPECT_DOUBLE_EQ(CompositionTotal(kJob), 219.6);
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"1:1", "3:2"}));
  // A row inserted between them takes the next key, not the one after "1".
  Save(Row("2"));
  // The last record is the one just appended, whatever place its number takes among the rows.
  rows_->GoTo(rows_->LastRec());
  EXPECT_EQ(rows_->NEXTRIG(), std::string(kJob) + "    3");
  // A deleted row's extension is never reused.
  {
    plant::EXTCOM ext;
    ASSERT_TRUE(ext.Append());
    // No row carries counter 7, only this extension does, so the result 8 shows that EXTCOM is
    // searched too; the rows alone would give 4.
    ext.NRIGA(std::string(kJob) + "    7");
    ASSERT_TRUE(ext.Commit());
    ext.Unlock();
  }
  EXPECT_EQ(NextRowKey(kJob), std::string(kJob) + "    8");
}

// A job order deleted by another workstation gets neither a new row nor a
// node, and a row deleted with it is not written again: the user is told.
TEST_F(CompositionTest, ASaveIntoADeletedJobOrderWritesNothing) {
  const uint32_t one = Save(Row("1"));
  ASSERT_NE(one, 0u);
  {
    plant::COMMESSE jobs;
    jobs.GoTop();
    ASSERT_TRUE(jobs.RLock() && jobs.Delete() && jobs.Commit());
    jobs.Unlock();
    plant::COMMVO rows;
    rows.GoTo(one);
    ASSERT_TRUE(rows.RLock() && rows.Delete() && rows.Commit());
    rows.Unlock();
  }
  // Drops earlier messages, so the final comparison counts just those of the two refused saves.
  sink_.Clear();
  EXPECT_EQ(Save(Row("2")), 0u);
  // The row is deleted as well, but the job order is tested first, so both saves give the same
  // message about the job order.
  EXPECT_EQ(Save(Row("1", 5), one), 0u);
  EXPECT_EQ(Nodes(), (std::vector<std::string>{"1:1"}));
  plant::COMMVO rows({}, true, true);
  // LastRec counts deleted records too, so 1 proves that nothing was appended, not even a record
  // deleted afterwards.
  EXPECT_EQ(rows.LastRec(), 1u);
  rows.GoTo(one);
  EXPECT_DOUBLE_EQ(rows.QTA(), 2);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>(2, "La commessa è stata eliminata da un altro operatore:\rnon è stato salvato nulla."));
}

TEST_F(CompositionTest, RefusalsNameTheField) {
  const uint32_t one = Save(Row("1"));
  Save(Row("2"));
  // Each case breaks one rule and leaves the others satisfied, so the field named in the refusal
  // points to that rule. " 2 " also shows that blanks around a number do not make it a different
  // one.
  const struct {
    const char* what;
    CompositionRow row;
    uint32_t editing;
    const char* field;
  } cases[] = {
      {"no number", Row(""), 0, "CCOMP"},
      {"number taken", Row("2"), 0, "CCOMP"},
      {"number taken by another row", Row(" 2 "), one, "CCOMP"},
      {"no description", [] { auto r = Row("5"); r.voce = " "; return r; }(), 0, "CVOCE"},
      {"no unit", [] { auto r = Row("5"); r.un = ""; return r; }(), 0, "CUN"},
      {"no quantity", Row("5", 0), 0, "CQTA"},
      {"a fraction of a whole-number quantity", Row("5", 2.5), 0, "CQTA"},
  };
  for (const auto& c : cases) {
    const auto refusal = CheckCompositionRow(*rows_, kJob, c.editing, c.row);
    ASSERT_TRUE(refusal.has_value()) << c.what;
    EXPECT_EQ(refusal->field, c.field) << c.what;
  }
  // "07" and "7" are two numbers; a row keeps its own number.
  EXPECT_FALSE(CheckCompositionRow(*rows_, kJob, 0, Row("07")).has_value());
  EXPECT_FALSE(CheckCompositionRow(*rows_, kJob, one, Row("1")).has_value());
}

TEST_F(CompositionTest, DeliveredRowsKeepTheirNumberAndStay) {
  const uint32_t one = Save(Row("1"));
  rows_->GoTo(one);
  ASSERT_TRUE(rows_->RLock());
  // One delivered piece is enough to fix the number and to block the removal.
  rows_->QTAOK(1);
  ASSERT_TRUE(rows_->Commit());
  rows_->Unlock();
  const auto refusal = CheckCompositionRow(*rows_, kJob, one, Row("9"));
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->field, "CCOMP");
  EXPECT_FALSE(RemoveCompositionRow(*rows_, one));
  EXPECT_EQ(rows_->CountLive(), 1u);
}

TEST_F(CompositionTest, RemovalTakesItsExtensionAttachmentsAndNode) {
  const uint32_t one = Save(Row("1"));
  Save(Row("2"));
  rows_->GoTo(one);
  const std::string key = rows_->NEXTRIG();
  {
    plant::EXTCOM ext;
    ASSERT_TRUE(ext.Append());
    ext.NRIGA(key);
    ASSERT_TRUE(ext.Commit());
    ext.Unlock();
    auto doc = data::OpenTable("DOC");
    ASSERT_TRUE(doc->Append());
    doc->PutText("FILT", "V");
    // Attachments refer to the job order and the row number, whereas the extension above uses the
    // row's NEXTRIG key. Removal has to follow both.
    doc->PutText("RIF", std::string(kJob) + "    1");
    ASSERT_TRUE(doc->Commit());
    doc->Unlock();
  }
  ASSERT_TRUE(RemoveCompositionRow(*rows_, one));
  EXPECT_EQ(rows_->CountLive(), 1u);
  EXPECT_EQ(data::OpenTable("EXTCOM", {}, true, true)->CountLive(), 0u);
  EXPECT_EQ(data::OpenTable("DOC", {}, true, true)->CountLive(), 0u);
  // The remaining node keeps identifier 2; removal does not renumber.
  EXPECT_EQ(Nodes(), std::vector<std::string>{"2:2"});
}


// A product with a bill put under a composition row: its parts come into the
// job order's tree and flat list scaled by the row's quantity, follow the
// row's quantity, and go with the row.
class RowBillTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    MakeYear({"COMMVO", "EXTCOM", "COMMESSE"});
    plant::COMMESSE jobs;
    ASSERT_TRUE(jobs.Append() && jobs.NPROT(kJob) && jobs.Commit());
    jobs.Unlock();
    Item("P", "B");
    Item("M", "I", 0, 0, 2);
    Item("N", "I", 0, 0, 5);
    plant::DIST_V bill;
    ASSERT_TRUE(Add(bill, "P", 0, "M").changed);
    ASSERT_TRUE(Add(bill, "P", 0, "N").changed);
    // Node 1 is M, the first part added. One P therefore takes 3 of M and 1 of N.
    ASSERT_TRUE(SetNodeQuantity(bill, "P", NodeId(1), 3).changed);
  }
  // The job order's flat list: component -> {QTA, COSTO_ULT}.
  static std::map<std::string, std::pair<double, double>> Parts() {
    plant::COMMPA t({}, true, true);
    std::map<std::string, std::pair<double, double>> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // Quantities are rounded to three decimals so that the maps can be compared exactly.
      if (rt::RTrim(t.CODICE()) == kJob) out[rt::RTrim(t.COMPON())] = {rt::Round(t.QTA(), 3), t.COSTO_ULT()};
    }
    return out;
  }
  static size_t JobNodes() {
    plant::COMMPA_V t({}, true, true);
    size_t n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) n += rt::RTrim(t.CODICE()) == kJob ? 1 : 0;
    return n;
  }
};

TEST_F(RowBillTest, ThePartsFollowTheRowAndGoWithIt) {
  plant::COMMVO rows;
  uint32_t row = 0;
  CompositionRow r;
  r.comp = "1";
  r.voce = "BANCO";
  r.un = "PZ";
  r.qta = 2;
  r.costo = 100;
  ASSERT_TRUE(SaveCompositionRow(rows, kJob, row, r));
  plant::COMMPA_V nodes;
  // Identifier 1 is the node the save just created for the row, the first in this job order.
  ASSERT_TRUE(Add(nodes, kJob, 1, "P").changed);  // under the row's node
  using Parts_ = std::map<std::string, std::pair<double, double>>;
  // Row quantity 2 times the bill's 3 and 1 gives 6 of M and 2 of N. The second figure of each
  // pair is the cost, which does not scale.
  EXPECT_EQ(Parts(), (Parts_{{"M", {6, 2}}, {"N", {2, 5}}}));
  // The four nodes are the row's own, P, M and N.
  EXPECT_EQ(JobNodes(), 4u);
  // A new cost leaves the parts; a new quantity rescales them.
  r.costo = 90;
  ASSERT_TRUE(SaveCompositionRow(rows, kJob, row, r));
  EXPECT_EQ(Parts(), (Parts_{{"M", {6, 2}}, {"N", {2, 5}}}));
  r.qta = 5;
  ASSERT_TRUE(SaveCompositionRow(rows, kJob, row, r));
  // At quantity 5 the same bill gives 15 and 5.
  EXPECT_EQ(Parts(), (Parts_{{"M", {15, 2}}, {"N", {5, 5}}}));
  // A part held elsewhere refuses the removal: nothing goes.
  {
    // A second table object holds the lock, standing in for another workstation.
    plant::COMMPA held;
    held.GoTop();
    ASSERT_TRUE(held.RLock());
    EXPECT_FALSE(RemoveCompositionRow(rows, row));
    EXPECT_FALSE(sink_.Texts(Event::Warning).empty());
    EXPECT_EQ(rows.CountLive(), 1u);
    EXPECT_EQ(JobNodes(), 4u);
    EXPECT_EQ(Parts().size(), 2u);
    held.Unlock();
  }
  // What was charged to the job order outlives the standard figures.
  ASSERT_EQ(plant::UPCOMM("A", "D", kJob, "I", "M", "DESCR M", "PZ", 4, 9), plant::UpcommResult::kBooked);
  ASSERT_TRUE(RemoveCompositionRow(rows, row));
  EXPECT_EQ(rows.CountLive(), 0u);
  EXPECT_EQ(JobNodes(), 0u);
  EXPECT_EQ(Parts(), (Parts_{{"M", {0, 2}}}));
  plant::COMMPA m({}, true, true);
  m.GoTop();
  // The booked quantity and cost are kept apart from QTA and must come through the removal
  // unchanged.
  EXPECT_EQ(m.QTAE(), 4);
  EXPECT_EQ(m.COSTOE(), 9);
}

}  // namespace
}  // namespace production
