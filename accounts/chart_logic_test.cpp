/*
 * Tests the tree, the node lists and the deletion of accounts on a small chart of six accounts.
 * Deletion runs against real journal, parameter and subject tables, with answers queued in the
 * message sink before the call. After it, the tests read through newly opened tables, so they see
 * what was stored and not what the caller's object still holds.
 */
#include "accounts/chart_logic.h"

#include <gtest/gtest.h>

#include "accounts/accounts_test_support.h"
#include "registry/anagrafi.h"

namespace accounts {
namespace {

using Event = rt::RecordingSink::Event;

class ChartTest : public testsupport::AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    SmallChart();
  }
  static std::vector<std::string> Labels(const std::vector<ChartNode>& nodes) {
    std::vector<std::string> out;
    for (const ChartNode& n : nodes) out.push_back(n.label);
    return out;
  }
  // An empty code leaves that link out, so a subject can be customer, supplier or both. PDCDCLI is
  // filled along with the customer code so that a test can see it cleared as well.
  static void AddSubject(const std::string& name, const std::string& pdccli, const std::string& pdcfor) {
    registry::ANAGRAFI t;
    ASSERT_EQ(data::AppendRecord(t,
                                 [&](db::DbServer&) {
                                   return t.NOME(name) && t.T1(pdccli.empty() ? "" : "X") &&
                                          t.T2(pdcfor.empty() ? "" : "X") && t.PDCCLI(pdccli) &&
                                          t.PDCDCLI(pdccli.empty() ? "" : "X") && t.PDCFOR(pdcfor);
                                 }),
              data::WriteResult::kWritten);
  }
  // Stands `pdc` on the account with this code.
  static void At(PDC& pdc, const std::string& code) { ASSERT_TRUE(pdc.SeekCode(code, true)); }
};

TEST_F(ChartTest, TreeOfSidesMastersAndSubMastersInCodeOrder) {
  AddAccount("E", " 5. 1.    1", "ONERI", "DIVERSI", "ALTRO");  // the same master code on the other side
  PDC pdc;
  const std::vector<ChartNode> roots = BuildChartTree(pdc);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0].name, "P");
  EXPECT_EQ(Labels(roots[0].children), (std::vector<std::string>{"CREDITI", "LIQUIDITA"}));
  // Code order and not the alphabet: ITALIA is " 5. 1", ESTERO " 5. 2".
  EXPECT_EQ(Labels(roots[0].children[0].children), (std::vector<std::string>{"CLIENTI ITALIA", "CLIENTI ESTERO"}));
  // The name keeps the padding that the label drops, because SelectNode tells the level by its
  // length: 1 + 30 = 31 here, 61 for the sub-master.
  EXPECT_EQ(roots[0].children[0].name, "P" + rt::PadR("CREDITI", 30));
  EXPECT_EQ(roots[0].children[0].children[1].name, "P" + rt::PadR("CREDITI", 30) + rt::PadR("CLIENTI ESTERO", 30));
  // The leading blank sorts " 5" before "60" and "70".
  EXPECT_EQ(Labels(roots[1].children), (std::vector<std::string>{"ONERI", "COSTI", "RICAVI"}));
  EXPECT_EQ(Labels(roots[1].children[0].children), std::vector<std::string>{"DIVERSI"});
}

TEST_F(ChartTest, ANodeLimitsTheListAndGivesItsKey) {
  PDC pdc;
  // Reads from the current record to the end, so it relies on SelectNode having left the first
  // account of the node current.
  const auto codes = [&] {
    std::vector<std::string> out;
    for (; !pdc.Eof(); pdc.Skip(1)) out.push_back(pdc.CODICE());
    return out;
  };
  EXPECT_EQ(SelectNode(pdc, "P"), "P");
  EXPECT_EQ(codes(), (std::vector<std::string>{" 5. 1.    3", " 5. 1.   12", " 5. 2.    1", " 7. 1.    1"}));
  EXPECT_EQ(SelectNode(pdc, "P" + rt::PadR("CREDITI", 30)), "P 5");
  // Both accounts of " 5. 1" and the one of " 5. 2".
  EXPECT_EQ(codes().size(), 3u);
  EXPECT_EQ(SelectNode(pdc, "P" + rt::PadR("CREDITI", 30) + rt::PadR("CLIENTI ESTERO", 30)), "P 5. 2");
  EXPECT_EQ(codes(), std::vector<std::string>{" 5. 2.    1"});
  EXPECT_EQ(SelectNode(pdc, "P" + rt::PadR("NESSUNO", 30)), " ");
  EXPECT_TRUE(pdc.Eof());
}

TEST_F(ChartTest, AnAccountInTheJournalOrTheParametersIsNotDeleted) {
  {
    auto lines = data::OpenTable("PNOTAD");
    ASSERT_EQ(data::AppendRecord(*lines, [](db::DbServer& t) { return t.FieldPut("CONTO", std::string(" 7. 1.    1")); }),
              data::WriteResult::kWritten);
  }
  // Record 1 is neither of the two prefix records: an account named in any parameter is refused.
  Parac({"60. 1.    1"});
  PDC pdc;
  At(pdc, " 7. 1.    1");
  // Both refusals come before the question, so no answer is queued.
  EXPECT_EQ(DeleteAccount(pdc), DeleteOutcome::kRefused);
  At(pdc, "60. 1.    1");
  EXPECT_EQ(DeleteAccount(pdc), DeleteOutcome::kRefused);
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{
                "Il conto è già stato utilizzato,\rimpossibile effettuare la cancellazione !",
                "Il conto è configurato negli automatismi contabili,\rimpossibile effettuare la cancellazione !"}));
  EXPECT_EQ(pdc.CountLive(), 6u);
}

TEST_F(ChartTest, DeletionAskedFirstAndEveryLinkedSubjectLosesItsLink) {
  // Records 4 and 5 are the customer and supplier prefixes. The code deleted here, " 5. 1.   12",
  // begins with both, so both kinds of link are searched.
  Parac({"", "", "", " 5. 1", " 5"});
  AddSubject("ALFA", " 5. 1.   12", "");
  // One record with both links: it is found twice but must be locked once and cleared on both
  // sides.
  AddSubject("BETA", " 5. 1.   12", " 5. 1.   12");
  AddSubject("GAMMA", " 5. 1.    3", "");
  PDC pdc;
  At(pdc, " 5. 1.   12");
  // After a no, nothing may have changed; the same deletion is then repeated with a yes.
  sink_.AnswerNext(false);
  EXPECT_EQ(DeleteAccount(pdc), DeleteOutcome::kNotConfirmed);
  EXPECT_TRUE(DESPDC(" 5. 1.   12").size() == 4);
  At(pdc, " 5. 1.   12");
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteAccount(pdc), DeleteOutcome::kDeleted);
  EXPECT_FALSE(PDC().SeekCode(" 5. 1.   12", true));
  registry::ANAGRAFI t;
  for (const char* name : {"ALFA", "BETA"}) {
    ASSERT_TRUE(t.FindNome(name));
    // Joining the fields checks in one go that the customer link, its companion field and the
    // supplier link are all blank.
    EXPECT_EQ(rt::AllTrim(t.PDCCLI() + t.PDCDCLI() + t.PDCFOR()), "") << name;
  }
  ASSERT_TRUE(t.FindNome("GAMMA"));
  // GAMMA's account shares the prefix " 5. 1" but is another one: links are compared by the whole
  // code.
  EXPECT_EQ(t.PDCCLI(), " 5. 1.    3");
}

TEST_F(ChartTest, ALockedSubjectStopsTheDeletionBeforeAnythingChanges) {
  Parac({"", "", "", " 5. 1", " 5"});
  AddSubject("ALFA", " 5. 1.   12", "");
  // BETA comes second, and locks are taken in record order, so ALFA is already locked when BETA's
  // lock fails.
  AddSubject("BETA", "", " 5. 1.   12");
  registry::ANAGRAFI other;  // another workstation holds BETA
  ASSERT_TRUE(other.FindNome("BETA"));
  ASSERT_TRUE(other.RLock());
  PDC pdc;
  At(pdc, " 5. 1.   12");
  // The question is asked before any lock is tried, so only a yes leads to the locked subject.
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteAccount(pdc), DeleteOutcome::kInUse);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_TRUE(PDC().SeekCode(" 5. 1.   12", true));
  registry::ANAGRAFI t;
  ASSERT_TRUE(t.FindNome("ALFA"));
  // ALFA keeps its link although its own lock succeeded, because clearing waits until every
  // subject is locked.
  EXPECT_EQ(t.PDCCLI(), " 5. 1.   12");
  other.Unlock();
}

TEST_F(ChartTest, NothingHappensPastTheLastAccount) {
  PDC pdc;
  pdc.GoBottom();
  // One step past the last record puts the table at its end, where there is no account to delete.
  pdc.Skip(1);
  EXPECT_EQ(DeleteAccount(pdc), DeleteOutcome::kNone);
  // Not even the question is asked.
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(ChartTest, AccountsUnderAPrefixOfASide) {
  EXPECT_TRUE(HasAccountUnder("P", " 5. 2"));
  // The side is part of the key: master " 5" exists here, but only under "P".
  EXPECT_FALSE(HasAccountUnder("E", " 5"));
  EXPECT_FALSE(HasAccountUnder("P", " 5. 3"));
}

}  // namespace
}  // namespace accounts
