#include "duedates/core/flow_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/datatable.h"
#include "data/record_write.h"
#include "duedates/core/duedates_test_support.h"

namespace duedates {
namespace {

using testsupport::D;

// The registers of two years in January 2025: the old year's flows 2400001
// (in December) and 2400002 (on the 10th), the new year's 2500001, 2500002
// and 2500003 (on the 9th, 10th and 11th). 2599999 is in no register.
class FlowOrderTest : public testsupport::DueDatesTest {
 protected:
  void SetUp() override {
    DueDatesTest::SetUp();
    AddYear("2025");
    data::TableFolders next = folders_;
    next.year = YearFolder("2025");
    data::testsupport::MakeTables(folders_, {"RIBAFL"});
    data::testsupport::MakeTables(next, {"RIBAFL"});
    Flow("", "2400001", D(2024, 12, 2));
    Flow("", "2400002", D(2025, 1, 10));
    Flow(next.year, "2500001", D(2025, 1, 9));
    Flow(next.year, "2500002", D(2025, 1, 10));
    Flow(next.year, "2500003", D(2025, 1, 11));
  }

  static void Flow(const std::string& folder, const char* number, const rt::Date& day) {
    const std::unique_ptr<data::DataTable> r = data::OpenTable("RIBAFL", folder);
    ASSERT_EQ(data::AppendRecord(*r, [&](db::DbServer&) {
                return r->PutText("NFLUX", number) && r->FieldPut("DATAFLU", db::Value(day)) &&
                       r->PutText("TFLUX", "P");
              }),
              data::WriteResult::kWritten);
  }

  // A bank receipt of the working year's agenda in state `rbok` with the
  // flow numbers given, the table standing on it.
  std::unique_ptr<TODO> Receipt(const char* rbok, const char* nflup, const char* nflur, const char* nflue) {
    const uint32_t recno = AddDue([&](TODO& t) {
      return t.OK(kOpen) && t.CAT(kRiBa) && t.DATA(D(2024, 12, 31)) && t.IMPORTO(100) && t.RBOK(rbok) &&
             t.NFLUP(nflup) && t.NFLUR(nflur) && t.NFLUE(nflue);
    });
    auto t = std::make_unique<TODO>(std::string_view{}, true, true);
    EXPECT_TRUE(t->GoTo(recno));
    return t;
  }
};

// Flows of one year by their numbers; of two years by their days; on the
// same day, or where no register holds one, by the state letter.
TEST_F(FlowOrderTest, AnOutcomeAnswersThePresentationItCameAfter) {
  struct Case {
    const char *rbok, *presented, *outcome;
    bool answers;
  };
  const Case cases[] = {
      {"G", "2400002", "2400001", false},
      {"R", "2400002", "2400001", false},  // not the letter: the numbers tell
      {"R", "2400001", "2400002", true},
      {"G", "2400002", "2500001", false},  // the new year's outcome a day before
      {"R", "2500001", "2400002", true},   // the old year's outcome a day after
      {"G", "2400002", "2500002", false},  // the same day
      {"R", "2400002", "2500002", true},
      {"G", "2400002", "2599999", false},  // no register holds the outcome
      {"Z", "2400002", "2599999", true},
      {"G", "", "2500001", true},  // no presentation stands
      {"G", "2400002", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rbok) + " " + c.presented + " " + c.outcome);
    EXPECT_EQ(OutcomeOfPresentation(*Receipt(c.rbok, c.presented, "", c.outcome)), c.answers);
  }
}

TEST_F(FlowOrderTest, ARecallHoldsThePresentationItCameAfter) {
  struct Case {
    const char *rbok, *presented, *recalled, *flow;
    bool held;
  };
  const Case cases[] = {
      {"G", "2400002", "2400002", "2400002", true},   // the presented flow recalled itself
      {"G", "2400002", "2400001", "2400001", false},  // presented again after the recall
      {"G", "2400002", "2500001", "2500001", false},  // the new year's recall a day before
      {"Z", "2500001", "2400002", "2400002", true},   // the old year's recall a day after
      {"G", "2400002", "2500002", "2500002", false},  // the same day
      {"Z", "2400002", "2500002", "2500002", true},
      {"Z", "2400002", "2500001", "2500003", false},  // recalled by another flow
      {"Z", "2400002", "", "", false},
      {"Z", "", "2500001", "2500001", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rbok) + " " + c.presented + " " + c.recalled + " " + c.flow);
    EXPECT_EQ(HeldByRecall(*Receipt(c.rbok, c.presented, c.recalled, ""), c.flow), c.held);
  }
}

}  // namespace
}  // namespace duedates
