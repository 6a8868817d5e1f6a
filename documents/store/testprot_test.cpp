/*
 * Runs TESTPROT on a test year whose counter 1 is behind, level with, ahead of or locked away from
 * the highest header protocol, and checks the counter, the log and the messages. Counters are
 * compared as stored text of twelve characters: "41" stands behind ten blanks, "5" behind eleven.
 */
#include "documents/store/testprot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/logg.h"
#include "data/record_write.h"
#include "records/documents_test_support.h"
#include "records/nprot.h"

namespace documents {
namespace {

using rt::RecordingSink;

class TestprotTest : public testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC", "NPRO", "LOCK"});
    MakeCounters(12);
  }
  void Header(std::string_view protocol) {
    MOVIDOC t;
    ASSERT_EQ(data::AppendRecord(t, [&](db::DbServer&) { return t.NUMPROT(ProtocolKey(protocol)); }),
              data::WriteResult::kWritten);
  }
  bool Logged() { return std::filesystem::exists(shell::LogFilePath("e", folders_.data)); }
};

TEST_F(TestprotTest, RaisesACounterLeftBehindAndLogsIt) {
  Header("3");
  Header("41");
  Header("9");
  MOVIDOC headers;
  // A scope is set beforehand, so that TESTPROT has to clear it itself.
  headers.OrderScope(db::DbServer::kTop, db::Value(std::string("x")));
  EXPECT_TRUE(TESTPROT(headers));
  EXPECT_EQ(Counter(1), std::string(10, ' ') + "41");
  EXPECT_TRUE(Logged());
  EXPECT_EQ(rt::AllTrim(headers.NUMPROT()), "41") << "left on the last protocol, scope cleared";
  EXPECT_EQ(NPROT("1"), std::string(10, ' ') + "42");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(TestprotTest, ACounterLevelOrAheadIsLeftAloneAndNothingLogged) {
  // The second round leaves two headers with protocol 5 under a counter at 7: ahead passes as
  // level does.
  for (const char* counter : {"5", "7"}) {
    ASSERT_TRUE(FPROT("1", std::string(11, ' ') + counter));
    Header("5");
    MOVIDOC headers;
    EXPECT_TRUE(TESTPROT(headers)) << counter;
    EXPECT_EQ(Counter(1), std::string(11, ' ') + counter);
  }
  EXPECT_FALSE(Logged());
}

TEST_F(TestprotTest, ACounterThatCannotBeLockedStopsWithAMessage) {
  Header("8");
  // A second object on the table holds the record lock, so TESTPROT waits out its 15 seconds and
  // gives up.
  NPRO other;
  ASSERT_TRUE(other.GoTo(1));
  ASSERT_TRUE(other.RLock());
  MOVIDOC headers;
  EXPECT_FALSE(TESTPROT(headers));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
  EXPECT_GE(clock_.ElapsedMs(), 15000);
  other.Unlock();
  EXPECT_EQ(Counter(1), std::string(11, ' ') + "0");
}

TEST_F(TestprotTest, AnEmptyYearNeedsNothing) {
  MOVIDOC headers;
  EXPECT_TRUE(TESTPROT(headers));
  EXPECT_EQ(Counter(1), std::string(11, ' ') + "0");
}

}  // namespace
}  // namespace documents
