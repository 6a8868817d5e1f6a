/*
 * Checks the signed total over small sets of due dates: which ones count, with what sign and for
 * how much, and that the caller's place in the table survives the call. Each test adds its own
 * records first, then opens the table and sums.
 */
#include "duedates/core/sumscad.h"

#include <gtest/gtest.h>

#include "duedates/core/duedates_test_support.h"

namespace duedates {
namespace {

using testsupport::D;

class SumscadTest : public testsupport::DueDatesTest {
 protected:
  // The defaults describe an open due date of ROSSI, so a call names only what differs.
  void Add(const rt::Date& date, double amount, bool payable, const char* subject = "ROSSI",
           std::string_view state = kOpen) {
    AddDue([&](TODO& t) {
      return t.OK(state) && t.DATA(date) && t.IMPORTO(amount) && t.PAGA(payable) && t.SOGGETTO(subject);
    });
  }
};

TEST_F(SumscadTest, SignedTotalsByModeStateRangeAndSubject) {
  Add(D(2024, 3, 1), 100, false);
  Add(D(2024, 3, 31), 30, true);
  // A zero amount inside the range, which must change no total.
  Add(D(2024, 3, 15), 0, false);
  Add(D(2024, 3, 10), 50, false, "BIANCHI");
  Add(D(2024, 3, 12), 1000, false, "ROSSI", kSettled);
  // One day past the March range, to catch an upper bound set too wide.
  Add(D(2024, 4, 1), 7, false);
  struct Case {
    rt::Date from, to;
    const char* subject;
    SumMode mode;
    const char* state;
    double total;
  };
  // All of March gives 100 - 30 + 50 = 120, and ROSSI alone 100 - 30 = 70. From the 2nd to the
  // 30th both end dates drop out and only BIANCHI's 50 is left. The settled 1000 shows under its
  // own state "X" only.
  const Case cases[] = {
      {D(2024, 3, 1), D(2024, 3, 31), "", SumMode::kAll, "A", 120},
      {D(2024, 3, 1), D(2024, 3, 31), "", SumMode::kPayables, "A", -30},
      {D(2024, 3, 1), D(2024, 3, 31), "", SumMode::kReceivables, "A", 150},
      {D(2024, 3, 1), D(2024, 3, 31), "ROSSI", SumMode::kAll, "A", 70},
      {D(2024, 3, 1), D(2024, 3, 31), "ROSSI   ", SumMode::kAll, "A", 70},
      {D(2024, 3, 1), D(2024, 3, 31), "", SumMode::kAll, "X", 1000},
      {D(2024, 3, 2), D(2024, 3, 30), "", SumMode::kAll, "A", 50},
      {D(2024, 5, 1), D(2024, 5, 31), "", SumMode::kAll, "A", 0},
  };
  // One handle serves every case, so a scope left behind by one call could spoil the next.
  TODO todo;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << rt::DTOS(c.from) << " " << c.subject << " " << static_cast<int>(c.mode)
                                    << c.state);
    EXPECT_DOUBLE_EQ(SUMSCAD(todo, c.from, c.to, c.subject, c.mode, c.state), c.total);
  }
}

// An instalment its document's payments paid in part counts what it asks.
TEST_F(SumscadTest, AnInstalmentPaidInPartCountsWhatItAsks) {
  // Asks 105 - 95 = 10; the payable below asks 30 - 10 = 20, so together they give 10 - 20 = -10.
  AddDue([&](TODO& t) { return t.OK(kOpen) && t.DATA(D(2024, 3, 1)) && t.IMPORTO(105) && t.KeepPartPaid(95); });
  AddDue([&](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 3, 2)) && t.IMPORTO(30) && t.PAGA(true) && t.KeepPartPaid(10);
  });
  // One owing the customer (as a peer's agenda can hold) is left out, paid on
  // or not.
  AddDue([&](TODO& t) { return t.OK(kOpen) && t.DATA(D(2024, 3, 3)) && t.IMPORTO(-50); });
  AddDue([&](TODO& t) { return t.OK(kOpen) && t.DATA(D(2024, 3, 4)) && t.IMPORTO(-40) && t.KeepPartPaid(5); });
  TODO todo;
  EXPECT_DOUBLE_EQ(SUMSCAD(todo, D(2024, 3, 1), D(2024, 3, 31), "", SumMode::kAll, "A"), -10);
  EXPECT_DOUBLE_EQ(SUMSCAD(todo, D(2024, 3, 1), D(2024, 3, 31), "", SumMode::kReceivables, "A"), 10);
}

TEST_F(SumscadTest, TheCallersOrderScopeAndRecordStay) {
  Add(D(2024, 3, 1), 100, false);
  Add(D(2024, 3, 2), 30, true);
  TODO todo;
  // An order and scope unlike those SUMSCAD sets, so that leftovers can be told apart.
  todo.SetOrder("OKCAT");
  todo.OrderScope(db::DbServer::kTop, std::string("A"));
  todo.OrderScope(db::DbServer::kBottom, std::string("A"));
  todo.GoBottom();
  const uint32_t recno = todo.RecNo();
  SUMSCAD(todo, D(2024, 1, 1), D(2024, 12, 31), "", SumMode::kAll, "A");
  EXPECT_EQ(todo.RecNo(), recno);
  EXPECT_EQ(todo.OrderName(todo.IndexOrd()), "OKCAT");
  // SUMSCAD's own top scope would read "A20240101" here.
  EXPECT_EQ(std::get<std::string>(todo.OrderInfo(db::DbServer::kTop)), "A");
}

}  // namespace
}  // namespace duedates
