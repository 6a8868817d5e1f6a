#include "records/nprot.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <vector>

#include "records/documents_test_support.h"
#include "records/number_text.h"

namespace documents {
namespace {

using rt::RecordingSink;

class NprotTest : public testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"NPRO", "LOCK"});
    MakeCounters();
  }
};

TEST_F(NprotTest, TakesGivesBackAndAddressesByCode) {
  EXPECT_EQ(NPROT("7"), std::string(11, ' ') + "1");
  EXPECT_EQ(Counter(7), std::string(11, ' ') + "1");
  EXPECT_EQ(NPROT("VD"), std::string(14, ' ') + "1");
  EXPECT_EQ(NPROT("4"), std::string(14, ' ') + "2");
  // Giving back the last number, with or without blanks, lowers the counter.
  EXPECT_EQ(NPROT("4", "2"), std::string(14, ' ') + "1");
  EXPECT_EQ(NPROT("VD", std::string(14, ' ') + "1"), std::string(14, ' ') + "0");
  EXPECT_TRUE(sink_.Entries().empty());
  // Codes are compared with their letter case.
  EXPECT_EQ(NPROT("vd"), std::nullopt);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
}

TEST_F(NprotTest, GapOnInvoiceCountersIsWarnedOthersSilent) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(NPROT("5"));
  EXPECT_EQ(NPROT("VF", "2"), "2");
  EXPECT_EQ(Counter(5), std::string(14, ' ') + "3");
  ASSERT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  sink_.Clear();
  ASSERT_TRUE(NPROT("7"));
  ASSERT_TRUE(NPROT("7"));
  EXPECT_EQ(NPROT("7", "1"), "1");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(NprotTest, LockedCounterGivesNoNumberAndWritesNothing) {
  NPRO other;
  ASSERT_TRUE(other.GoTo(7));
  ASSERT_TRUE(other.RLock());
  EXPECT_EQ(NPROT("7"), std::nullopt);
  EXPECT_FALSE(FPROT("7", "         999"));
  const auto errors = sink_.Texts(RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Assegnazione fallita: la numerazione dei codici articolo non è disponibile.");
  EXPECT_GE(clock_.ElapsedMs(), 15000);
  other.Unlock();
  EXPECT_EQ(Counter(7), std::string(11, ' ') + "0");
}

// A counter held gives no number to anyone else until it is let go; a
// counter held elsewhere is not held, the user told.
TEST_F(NprotTest, AHeldCounterHandsNothingOutUntilLetGo) {
  ASSERT_TRUE(NPROT("VF"));
  {
    CounterHold hold("VF");
    ASSERT_TRUE(hold.Held());
    EXPECT_EQ(hold.Last(), 1);
    EXPECT_EQ(NPROT("5"), std::nullopt);
    EXPECT_FALSE(CounterHold("5").Held());
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 2u);
  }
  EXPECT_EQ(NPROT("VF"), std::string(14, ' ') + "2");
  EXPECT_FALSE(CounterHold("XX").Held());
}

TEST_F(NprotTest, NumberWiderThanTheCounterIsRefused) {
  ASSERT_TRUE(FPROT("15", "          99999"));
  {
    NPRO t;
    t.GoTo(15);
    ASSERT_TRUE(t.RLock());
    t.LEN(5);
    t.N("99999");
    t.Commit();
    t.Unlock();
  }
  EXPECT_EQ(NPROT("15"), std::nullopt);
  EXPECT_EQ(Counter(15), "99999");
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
}

TEST_F(NprotTest, FprotWritesUnderTheLockAndWidthFollows) {
  ASSERT_TRUE(FPROT("7", std::string(9, ' ') + "131"));
  EXPECT_EQ(NPROT("7"), std::string(9, ' ') + "132");
  ASSERT_TRUE(SetCounterWidth(7, 14));
  EXPECT_EQ(CounterWidth(7), 14);
  EXPECT_EQ(Counter(7), std::string(11, ' ') + "132");
  EXPECT_FALSE(FPROT("AO", "1"));  // record numbers only
}

// Numbers of documents given up go back to their counter in whatever
// order they come: one below the counter waits, released, for the numbers
// above it, and the counter then goes back over it too; never over one a
// stored document holds, nor one the counter handed out again since.
TEST_F(NprotTest, NumbersGivenUpBelowTheCounterGoBackOnceTheNumbersAboveDo) {
  const auto value = [this] { return LeadingInteger(Counter(1)); };
  const auto takeThree = [&] {
    ASSERT_TRUE(FPROT("1", "0"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(NPROT("1"));
  };
  using Numbers = std::vector<long long>;
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "1", 0, {}), Numbers({2, 3}));
  EXPECT_EQ(GiveBackReleasing("1", "2", 1, {}), Numbers({3}));
  EXPECT_EQ(value(), 3);
  EXPECT_EQ(GiveBackReleasing("1", "3", 2, {}), Numbers{});
  EXPECT_EQ(value(), 0);
  EXPECT_EQ(LeadingInteger(NPROT("1").value_or("")), 1);

  // The last number given back by any road takes the released ones along.
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "2", 1, {}), Numbers({3}));
  EXPECT_EQ(LeadingInteger(NPROT("1", "3").value_or("")), 1);
  EXPECT_EQ(GiveBackReleasing("1", "1", 0, {}), Numbers{});
  EXPECT_EQ(value(), 0);
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "2", 1, {}), Numbers({3}));
  EXPECT_TRUE(GiveBackIfLast("1", "3", {}));
  EXPECT_EQ(value(), 1);

  // A released number a document holds stops the counter on it.
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "2", 1, {}), Numbers({3}));
  EXPECT_EQ(GiveBackReleasing("1", "3", 2, [](long long n) { return n == 2; }), Numbers{});
  EXPECT_EQ(value(), 2);

  // A take that passed over numbers documents hold goes back under them.
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "3", 1, [](long long n) { return n == 2; }), Numbers{});
  EXPECT_EQ(value(), 1);

  // A counter written back under a released number hands it out again: it
  // is no longer released.
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "2", 1, {}), Numbers({3}));
  ASSERT_TRUE(FPROT("1", "1"));
  ASSERT_TRUE(NPROT("1"));
  ASSERT_TRUE(NPROT("1"));
  EXPECT_EQ(GiveBackReleasing("1", "3", 2, {}), Numbers{});
  EXPECT_EQ(value(), 2);

  // A released number a document took by hand is its own: the counter
  // stops above it whether the document stands, was deleted (its number
  // given back below the counter) or took another number.
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "2", 1, {}), Numbers({3}));
  EXPECT_EQ(NPROT("1", "2"), "2");
  EXPECT_EQ(LeadingInteger(NPROT("1", "3").value_or("")), 2);
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "2", 1, {}), Numbers({3}));
  {
    CounterHold typed("1");
    typed.Stored("2");
  }
  EXPECT_EQ(LeadingInteger(NPROT("1", "3").value_or("")), 2);

  // A number not below the counter, or one a document holds, is not the
  // counter's to take back.
  takeThree();
  EXPECT_EQ(GiveBackReleasing("1", "4", 3, {}), Numbers{});
  EXPECT_EQ(GiveBackReleasing("1", "2", 1, [](long long n) { return n == 2; }), Numbers{});
  EXPECT_EQ(GiveBackReleasing("1", "3", 2, {}), Numbers{});
  EXPECT_EQ(value(), 2);
  EXPECT_TRUE(sink_.Entries().empty());
}

// Two processes taking numbers at once never get the same one.
TEST_F(NprotTest, TwoProcessesGetDistinctNumbers) {
  data::testsupport::QuickPauseClock realTime;
  data::ScopedRetryClock realGuard(realTime);
  constexpr int kEach = 150;
  const std::string childOut = root_.file("child.txt");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::ofstream out(childOut);
    for (int i = 0; i < kEach; ++i) {
      const auto n = NPROT("1");
      out << (n ? LeadingInteger(*n) : -1) << "\n";
    }
    out.close();
    _exit(0);
  }
  std::set<long long> numbers;
  int taken = 0;
  for (int i = 0; i < kEach; ++i) {
    const auto n = NPROT("1");
    ASSERT_TRUE(n);
    numbers.insert(LeadingInteger(*n));
    ++taken;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(childOut);
  long long n = 0;
  while (in >> n) {
    ASSERT_GT(n, 0);
    numbers.insert(n);
    ++taken;
  }
  EXPECT_EQ(taken, 2 * kEach);
  EXPECT_EQ(numbers.size(), static_cast<size_t>(2 * kEach));
  EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
}

TEST(NumberTextTest, LeadingIntegerAndAlignment) {
  EXPECT_EQ(LeadingInteger("  12AB"), 12);
  EXPECT_EQ(LeadingInteger("ABC"), 0);
  EXPECT_EQ(LeadingInteger("-5"), -5);
  EXPECT_EQ(LeadingInteger(""), 0);
  EXPECT_EQ(LeadingInteger("0000000000000000000000123"), 123);
  EXPECT_EQ(RightAligned(7, 3), "  7");
  EXPECT_EQ(RightAligned(1000, 3), std::nullopt);
}

}  // namespace
}  // namespace documents
