/*
 * Checks the COPA helpers against real tables in a year folder made anew for each test. Records
 * are either put in directly through Add or stored with WriteReferences, then read back through
 * FindReferences and counted with CountLive. The deletion test opens a second COPA on the same
 * file to play the other holder of a lock.
 */
#include "records/copa.h"

#include "records/documents_test_support.h"

namespace documents {
namespace {

constexpr char kCopaProt[] = "           7";

class CopaTest : public testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"COPA", "LOCK"}); }
  // Fills the table directly because WriteReferences would keep a single record per protocol, and
  // the tests need several kinds side by side. The append holds a lock, hence the Unlock.
  void Add(const std::string& prot, const std::string& kind, const std::string& nord, const std::string& conv = "") {
    COPA t;
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.NUMPROT(prot) && t.OCCONV(kind) && t.NORD(nord) && t.COCOCONV(conv));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
};

TEST_F(CopaTest, FirstRecordInKindOrderAndContractByKind) {
  // Added out of kind order on purpose: "ORD-9" can come first only through the index, where a
  // blank kind sorts before "C" and "V".
  Add(kCopaProt, "V", "", "CONV-1");
  Add(kCopaProt, "", "ORD-9");
  Add(kCopaProt, "C", "", "CTR-2");
  Add("          70", "", "ALTRO");  // a protocol that begins like it
  COPA t;
  const auto first = FindReferences(t, kCopaProt);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->nord, "ORD-9");
  EXPECT_EQ(FindReferences(t, kCopaProt, "C")->cococonv, "CTR-2");
  EXPECT_EQ(FindReferences(t, kCopaProt, "V")->cococonv, "CONV-1");
  EXPECT_FALSE(FindReferences(t, "           8"));
  // This protocol has only a record of blank kind, and a search by letter must not fall back on
  // it.
  EXPECT_FALSE(FindReferences(t, "          70", "C"));
}

TEST_F(CopaTest, BlocksALineJoins) {
  // The order block ignores the kind, so the "V" line with both ORD-1 and CONV-1 joins two blocks.
  const struct {
    PaReferences refs;
    bool order, contract, agreement;
  } cases[] = {
      {{"", "", "", "", "", ""}, false, false, false},           {{"C", "", "", "CTR-1", "", ""}, false, true, false},
      {{"V", "", "ORD-1", "CONV-1", "", ""}, true, false, true}, {{"", "", "", "", "CUP1", ""}, true, false, false},
      {{"", "", "", "", "", "CIG1"}, true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.refs.InOrderBlock(), c.order) << c.refs.nord << c.refs.cococonv;
    EXPECT_EQ(c.refs.InContractBlock(), c.contract) << c.refs.cococonv;
    EXPECT_EQ(c.refs.InAgreementBlock(), c.agreement) << c.refs.cococonv;
  }
}

TEST_F(CopaTest, WriteKeepsOneTrimmedRecordAndAppendsOnlyWithData) {
  COPA t;
  EXPECT_EQ(WriteReferences(t, kCopaProt, {"", "", "  ", "", " ", ""}), CopaResult::kNone);
  EXPECT_EQ(t.CountLive(), 0u);
  ASSERT_EQ(WriteReferences(t, kCopaProt, {"C", "", "  A1 ", " contratto 5 ", "", " CIG9"}), CopaResult::kDone);
  // The second write must find the record of the first and change "A1" to "A2", leaving the count
  // at 1.
  ASSERT_EQ(WriteReferences(t, kCopaProt, {"C", "", "A2", "contratto 5", "", "CIG9"}), CopaResult::kDone);
  EXPECT_EQ(t.CountLive(), 1u);
  const auto r = FindReferences(t, kCopaProt);
  EXPECT_EQ(r->nord, "A2");
  EXPECT_EQ(r->cococonv, "contratto 5");
  EXPECT_EQ(r->coci, "CIG9");
  ASSERT_TRUE(t.GoTop());
  EXPECT_EQ(t.NORD().substr(0, 2), "A2");
}

TEST_F(CopaTest, DeleteTakesEveryRecordOrNone) {
  Add(kCopaProt, "", "ORD");
  Add(kCopaProt, "C", "", "CTR");
  Add(kCopaProt, "V", "", "CONV");
  Add("           8", "", "RESTA");
  COPA other;
  ASSERT_TRUE(other.SetOrder("PROT"));
  // The lock sits on the last of the three records in kind order, so the first two are free and
  // would be lost if deletion began before all locks were taken.
  ASSERT_TRUE(other.Seek(std::string(kCopaProt) + "V"));
  ASSERT_TRUE(other.RLock());
  COPA t;
  EXPECT_EQ(DeleteReferences(t, kCopaProt), CopaResult::kLocked);
  EXPECT_EQ(t.CountLive(), 4u);
  other.Unlock();
  EXPECT_EQ(DeleteReferences(t, kCopaProt), CopaResult::kDone);
  EXPECT_EQ(t.CountLive(), 1u);
  EXPECT_FALSE(FindReferences(t, kCopaProt));
  EXPECT_EQ(FindReferences(t, "           8")->nord, "RESTA");
  EXPECT_EQ(DeleteReferences(t, kCopaProt), CopaResult::kNone);
  EXPECT_TRUE(t.Locks().empty());
}

}  // namespace
}  // namespace documents
