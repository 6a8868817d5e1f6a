// Seek variants and scopes of the table cursor, on ascending, descending and
// numeric tags of the sample table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/dbserver.h"
#include "platform/db/dbserver_test_util.h"
#include "platform/testing/tempdir.h"

namespace db::dbtest {
namespace {

constexpr int kOrderName = 1;
constexpr int kOrderQty = 2;
constexpr int kOrderCode = 3;
constexpr int kOrderDesc = 4;

class DbServerSeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = MakeSample(dir_);
    ASSERT_TRUE(t_.Open(path_)) << t_.Status().ToString();
  }
  testing_support::TempDir dir_;
  std::string path_;
  DbServer t_;
};

struct SeekCase {
  int order;
  Value value;
  bool soft;
  bool last;
  bool found;
  uint32_t recno;  // 0 = EOF
};

TEST_F(DbServerSeekTest, SeekVariants) {
  // CODE ascending: --X(7) AB(1) AB(4) ABC(2) B(3) BVD(6) BVF01(5) C(8)
  // DCODE descending: C(8) BVF01(5) BVD(6) B(3) ABC(2) AB(4) AB(1) --X(7)
  const std::vector<SeekCase> cases = {
      {kOrderCode, "AB", false, false, true, 1},        // prefix, equal keys: lower recno
      {kOrderCode, "AB    ", false, false, true, 1},    // full width
      {kOrderCode, "AB ", false, false, true, 1},       // trailing blank significant
      {kOrderCode, "ABC", false, false, true, 2},
      {kOrderCode, "ABD", false, false, false, 0},      // miss: EOF
      {kOrderCode, "ABD", true, false, false, 3},       // soft: next greater
      {kOrderCode, "AB", true, true, true, 2},          // last beginning with AB
      {kOrderCode, "AB ", true, true, true, 4},
      {kOrderCode, "BV", true, true, true, 5},
      {kOrderCode, "BA", true, true, false, 6},         // none: first greater
      {kOrderCode, "ZZ", true, false, false, 0},        // none greater: EOF
      {kOrderCode, "ZZ", true, true, false, 0},
      {kOrderCode, "", false, false, true, 7},          // empty: first of the order
      {kOrderCode, "BVF01 X", false, false, true, 5},   // longer than the key: cut
      {kOrderCode, "abc", false, false, false, 0},      // no case folding
      {kOrderDesc, "AB", false, false, true, 2},
      {kOrderDesc, "AB ", false, false, true, 4},
      {kOrderDesc, "BA", true, false, false, 3},
      {kOrderDesc, "BV", true, true, true, 6},
      {kOrderDesc, "", false, false, true, 8},
      {kOrderQty, 7.0, false, false, true, 4},          // numeric, equal keys
      {kOrderQty, 6.0, false, false, false, 0},
      {kOrderQty, 6.0, true, false, false, 4},
      {kOrderQty, 2.5, false, false, true, 3},
      {kOrderName, "BL", false, false, true, 6},        // key Upper(NAME)
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const SeekCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    ASSERT_TRUE(t_.SetOrder(c.order));
    EXPECT_EQ(t_.Seek(c.value, c.soft, c.last), c.found);
    EXPECT_EQ(t_.Found(), c.found);
    if (c.recno == 0) {
      EXPECT_TRUE(t_.Eof());
    } else {
      EXPECT_FALSE(t_.Eof());
      EXPECT_EQ(t_.RecNo(), c.recno);
    }
  }
}

TEST_F(DbServerSeekTest, MissLeavesEmptyFields) {
  ASSERT_TRUE(t_.SetOrder("code"));
  EXPECT_FALSE(t_.Seek(std::string("NOPE")));
  EXPECT_TRUE(t_.Eof());
  EXPECT_EQ(t_.RecNo(), 9u);  // the phantom record: LastRec() + 1
  EXPECT_EQ(Text(t_.FieldGet("CODE")), "      ");
  EXPECT_EQ(Number(t_.FieldGet("QTY")), 0);
  EXPECT_EQ(t_.FieldGet("DT"), Value(rt::Date()));
  EXPECT_EQ(t_.FieldGet("OK"), Value(false));
  EXPECT_EQ(Text(t_.FieldGet("NOTE")), "");
}

TEST_F(DbServerSeekTest, SeekHonoursScopeFilterAndDeleted) {
  ASSERT_TRUE(t_.SetOrder(kOrderCode));
  ASSERT_TRUE(t_.OrderScope(DbServer::kTop, std::string("AB")));
  ASSERT_TRUE(t_.OrderScope(DbServer::kBottom, std::string("AB")));
  EXPECT_FALSE(t_.Seek(std::string("B")));
  EXPECT_TRUE(t_.Eof());
  EXPECT_TRUE(t_.Seek(std::string("ABC")));
  EXPECT_EQ(t_.RecNo(), 2u);
  t_.ClearScope();

  ASSERT_TRUE(t_.SetFilter("QTY > 6"));
  EXPECT_TRUE(t_.Seek(std::string("AB")));
  EXPECT_EQ(t_.RecNo(), 4u);
  t_.ClearFilter();

  ASSERT_TRUE(t_.GoTo(1));
  ASSERT_TRUE(t_.Delete());
  EXPECT_TRUE(t_.Seek(std::string("AB")));
  EXPECT_EQ(t_.RecNo(), 4u);
}

struct ScopeCase {
  int order;
  Value top;
  Value bottom;
  std::vector<uint32_t> walk;
};

TEST_F(DbServerSeekTest, ScopeRanges) {
  const std::string none;
  const std::vector<ScopeCase> cases = {
      {kOrderCode, "AB", "AB", {1, 4, 2}},
      {kOrderCode, "AB ", "AB ", {1, 4}},                  // blank-padded: exact key only
      {kOrderCode, "--", "-- ", {}},                        // deliberately empty
      {kOrderCode, "qqzzzççç", "qqzzzççç", {}},
      {kOrderCode, "B", "BVD", {3, 6}},
      {kOrderCode, "BVD", none, {6, 5, 8}},
      {kOrderCode, none, "AB", {7, 1, 4, 2}},
      {kOrderCode, none, none, {7, 1, 4, 2, 3, 6, 5, 8}},
      {kOrderCode, Value{}, Value{}, {7, 1, 4, 2, 3, 6, 5, 8}},
      {kOrderDesc, "AB", "AB", {2, 4, 1}},                // interval, whatever the direction
      {kOrderDesc, "B", "BVD", {6, 3}},
      {kOrderDesc, "X", "X", {}},
      {kOrderQty, 7.0, 7.0, {4, 5}},
      {kOrderQty, 3.0, 7.0, {7, 1, 4, 5}},
      {kOrderName, "B", "B", {2, 6}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const ScopeCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    ASSERT_TRUE(t_.SetOrder(c.order));
    ASSERT_TRUE(t_.OrderScope(DbServer::kTop, c.top));
    ASSERT_TRUE(t_.OrderScope(DbServer::kBottom, c.bottom));
    EXPECT_EQ(Walk(t_), c.walk);
    std::vector<uint32_t> back(c.walk.rbegin(), c.walk.rend());
    EXPECT_EQ(WalkBack(t_), back);
    t_.ClearScope();
  }
}

TEST_F(DbServerSeekTest, ScopeIsPerOrderAndDoesNotMove) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.GoTo(8));
  ASSERT_TRUE(t_.OrderScope(DbServer::kTop, std::string("AB")));
  ASSERT_TRUE(t_.OrderScope(DbServer::kBottom, std::string("AB")));
  EXPECT_EQ(t_.RecNo(), 8u);  // callers GoTop themselves
  EXPECT_EQ(t_.OrderInfo(), Value(std::string("AB")));

  ASSERT_TRUE(t_.SetOrder("Name"));
  EXPECT_TRUE(IsNil(t_.OrderInfo()));
  EXPECT_EQ(Walk(t_).size(), 8u);

  ASSERT_TRUE(t_.SetOrder("CODE"));
  EXPECT_EQ(t_.OrderInfo(DbServer::kBottom), Value(std::string("AB")));
  EXPECT_EQ(Walk(t_), (std::vector<uint32_t>{1, 4, 2}));

  ASSERT_TRUE(t_.SetOrder(0));
  EXPECT_FALSE(t_.OrderScope(DbServer::kTop, std::string("A")));  // no controlling order
  EXPECT_EQ(Walk(t_), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(DbServerSeekTest, OrdersByNameAndNumber) {
  EXPECT_EQ(t_.OrderCount(), 5);
  EXPECT_EQ(t_.OrderName(3), "CODE");
  EXPECT_TRUE(t_.SetOrder("dcode"));
  EXPECT_EQ(t_.IndexOrd(), 4);
  EXPECT_FALSE(t_.SetOrder("MISSING"));
  EXPECT_EQ(t_.IndexOrd(), 4);  // unchanged
  EXPECT_FALSE(t_.SetOrder(6));
  EXPECT_TRUE(t_.SetOrder(0));
  EXPECT_EQ(t_.IndexOrd(), 0);
}

}  // namespace
}  // namespace db::dbtest
