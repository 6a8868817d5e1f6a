/*
 * Checks PNOTAD on a new journal year. Lines are stored out of order, then the table is opened and
 * read back through its indexes, so the expected sequences show what each order sorts by.
 */
#include "accounts/pnotad.h"

#include "accounts/journal_test_support.h"

namespace journal {
namespace {

class PnotadTest : public testsupport::JournalYearTest {
 protected:
  void SetUp() override { MakeJournalYear(); }
  void Line(const char* prot, const char* conto, rt::Date date) {
    // Right alignment makes text order match number order: " 2" comes before "10".
    Put("PNOTAD", {{"NUMPROT", S(rt::PadL(prot, 12))}, {"CONTO", S(conto)}, {"DATAPROT", db::Value(date)}});
  }
};

TEST_F(PnotadTest, OpensInProtocolOrderAndKeepsWholeRates) {
  {
    PNOTAD empty(folders_.year);
    ASSERT_TRUE(empty.IsOpen());
    EXPECT_TRUE(empty.Eof());
  }
  Line("2", "70. 1.    1", rt::Date::FromYmd(2024, 1, 1));
  Line("1", " 1. 1.    1", rt::Date::FromYmd(2024, 1, 2));
  PNOTAD t(folders_.year);
  EXPECT_EQ(t.OrderName(t.IndexOrd()), "NPROT");
  EXPECT_EQ(t.NUMPROT(), rt::PadL("1", 12));
  ASSERT_TRUE(t.ALIVA(22.4));
  ASSERT_TRUE(t.Commit());
  EXPECT_EQ(t.ALIVA(), 22);
  // 22.4 went down to 22; the half in 9.5 goes up to 10.
  ASSERT_TRUE(t.ALIVA(9.5));
  EXPECT_EQ(t.ALIVA(), 10);
  EXPECT_TRUE(t.NOPER().find_first_not_of(' ') == std::string::npos);
}

TEST_F(PnotadTest, AMastersRangeOnAccountAndDateCoversItsAccountsInOrder) {
  Line("3", "70. 2.    1", rt::Date::FromYmd(2024, 3, 1));
  Line("1", "70. 1.    1", rt::Date::FromYmd(2024, 5, 1));
  Line("2", "70. 1.    1", rt::Date::FromYmd(2024, 2, 1));
  Line("4", "71. 1.    1", rt::Date::FromYmd(2024, 1, 1));
  PNOTAD t(folders_.year, true, true);
  ASSERT_TRUE(t.SetOrder("CONTODATA"));
  // The same short key on both ends takes in the codes that begin with "70". Within it the account
  // sorts before the date: 70.1 in February, 70.1 in May, then 70.2 in March.
  t.OrderScope(db::DbServer::kTop, db::Value(std::string("70")));
  t.OrderScope(db::DbServer::kBottom, db::Value(std::string("70")));
  std::vector<std::string> prots;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) prots.push_back(rt::AllTrim(t.NUMPROT()));
  EXPECT_EQ(prots, (std::vector<std::string>{"2", "1", "3"}));
}

}  // namespace
}  // namespace journal
