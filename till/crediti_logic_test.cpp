/*
 * Checks the list's rows, totals and collection on real CRECORR records. CreditsList reads the
 * debtors and the first day once, on construction, so the tests add their lines before building
 * it. Answers to the confirmation are queued in `sink_` before INCASSA asks, and the outcome is
 * counted through a separate read-only table.
 */
#include "till/crediti_logic.h"

#include <gtest/gtest.h>

#include "till/till_test_support.h"

namespace till {
namespace {

using Event = rt::RecordingSink::Event;

class CreditsTest : public testsupport::TillTest {
 protected:
  // Returns the record number so that a test can lock that very line. The lock taken for writing
  // is released here, so that it cannot stand in the way of a later collection.
  uint32_t AddCredit(const std::string& customer, const rt::Date& day, const std::string& time, double qty,
                     double price, double discount = 0) {
    CRECORR t;
    EXPECT_TRUE(t.Append());
    t.CLIENTE(customer);
    t.DATA(day);
    t.ORA(time);
    t.CODICE(Code("1"));
    t.DESCRIZ("ARTICOLO");
    t.QTA(qty);
    t.PREZZO(price);
    t.NSCONTO(discount);
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }
  int Lines() {
    CRECORR t({}, true, true);
    return static_cast<int>(t.CountLive());
  }
  static rt::Date D(int d, int m = 3) { return rt::Date::FromYmd(2024, m, d); }
  std::vector<std::string> Amounts(const CreditsList& l) {
    std::vector<std::string> out;
    for (const CreditRow& r : l.Rows()) out.push_back(r.amount);
    return out;
  }
};

TEST_F(CreditsTest, AnEmptyTableListsOneZeroTotalAndCannotPrint) {
  CreditsList list;
  EXPECT_EQ(list.From(), D(1, 1));
  EXPECT_FALSE(list.CanPrint());
  EXPECT_TRUE(list.LISTACRE(list.From(), D(10), kNoDebtor));
  ASSERT_EQ(list.Rows().size(), 1u);
  // The label stands in the price column because discounts are off here; with them on it would be
  // in the discount column.
  EXPECT_EQ(list.Rows()[0].price, "Totale");
  EXPECT_EQ(list.Rows()[0].amount, "0,00");
  EXPECT_FALSE(list.CanCollect());
}

// ROSSI's first sale is 2 x 10 less 10% = 18, minus 3 = 15; BIANCHI's 7 makes 22 for days 1 to 5.
// ROSSI alone up to day 6 is 15 + 100 = 115.
TEST_F(CreditsTest, ListsSalesOfThePeriodWithBothDaysIncluded) {
  AddCredit("ROSSI", D(1), "10:00:00", 2, 10, 10);
  AddCredit("ROSSI", D(1), "10:00:00", 1, -3);  // a deduction
  AddCredit("BIANCHI", D(5), "11:00:00", 1, 7);
  AddCredit("ROSSI", D(6), "09:00:00", 1, 100);
  CreditsList list;
  EXPECT_EQ(list.From(), D(1));
  EXPECT_EQ(list.Debtors(), (std::vector<std::string>{std::string(kNoDebtor), rt::PadR("BIANCHI", 30),
                                                      rt::PadR("ROSSI", 30)}));
  ASSERT_TRUE(list.LISTACRE(D(1), D(5), kNoDebtor));
  EXPECT_FALSE(list.LISTACRE(D(1), D(5), kNoDebtor));
  // heading, 2 lines, total, dots, heading, line, total
  EXPECT_EQ(Amounts(list), (std::vector<std::string>{"", "18,00", "-3,00", "15,00", std::string(25, '.'), "", "7,00",
                                                     "7,00"}));
  EXPECT_EQ(list.Rows()[1].qty, "2,000");  // a quantity of 2, never read as two thousand
  EXPECT_EQ(list.Rows()[1].price, "10,00");
  EXPECT_DOUBLE_EQ(list.Total(), 22);
  ASSERT_TRUE(list.LISTACRE(D(1), D(6), rt::PadR("ROSSI", 30)));
  EXPECT_TRUE(list.CanCollect());
  EXPECT_DOUBLE_EQ(list.Total(), 115);
  ASSERT_TRUE(list.LISTACRE(D(1), rt::Date(), rt::PadR("ROSSI", 30)));
  EXPECT_EQ(list.Rows().size(), 1u);  // an empty to date selects nothing
}

// Three attempts on the same two lines of ROSSI: one line locked elsewhere, then the question
// declined, then confirmed.
TEST_F(CreditsTest, CollectionDeletesOnlyWhenEveryLineIsLocked) {
  const uint32_t held = AddCredit("ROSSI", D(1), "10:00:00", 1, 10);
  AddCredit("ROSSI", D(2), "10:00:00", 1, 20);
  AddCredit("BIANCHI", D(2), "10:00:00", 1, 5);
  CreditsList list;
  ASSERT_TRUE(list.LISTACRE(D(1), D(10), rt::PadR("ROSSI", 30)));
  {
    CRECORR other;
    other.GoTo(held);
    ASSERT_TRUE(other.RLock());
    sink_.AnswerNext(true);
    list.INCASSA(D(10));
    other.Unlock();
  }
  EXPECT_EQ(Lines(), 3);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(list.Customer(), kNoDebtor);

  // INCASSA has reset the list to all customers, and in that state it would return without asking,
  // so ROSSI is listed again before the next attempt.
  ASSERT_TRUE(list.LISTACRE(D(1), D(10), rt::PadR("ROSSI", 30)));
  sink_.AnswerNext(false);
  list.INCASSA(D(10));
  EXPECT_EQ(Lines(), 3);
  ASSERT_TRUE(list.LISTACRE(D(1), D(10), rt::PadR("ROSSI", 30)));
  sink_.AnswerNext(true);
  list.INCASSA(D(10));
  EXPECT_EQ(Lines(), 1);
  // Index 2 is the third question: the attempt stopped by the lock had asked too.
  EXPECT_EQ(sink_.Texts(Event::Question)[2],
            "Tutti i debiti di ROSSI\rdal 01/03/24 al 10/03/24 saranno definitivamente cancellati.\r\rConfermi ?");
  EXPECT_DOUBLE_EQ(list.Total(), 5);  // every customer from the first credit
}

}  // namespace
}  // namespace till
