#include "data/leggidb.h"

#include <gtest/gtest.h>

#include <string>

#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/progwin.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace data {
namespace leggidb_test {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

class LeggidbTest : public ::testing::Test {
 protected:
  TempDir dir_;
  testsupport::VirtualClock clock_;
  ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;  // any box would abort: the dump shows none
  rt::ScopedMessageSink sinkGuard_{sink_};
};

TEST_F(LeggidbTest, TwoTablesGiveTheDictionaryNotation) {
  ASSERT_TRUE(db::DbServer::Create(dir_.file("anagrafi.tdz"), {{"COCLIFO", 'C', 10, 0}, {"NOME", 'C', 30, 0}}).ok());
  ASSERT_EQ(CREAMYDB(dir_.path(), std::vector<const TableDef*>{FindTable("NPRO")}, true, {}), "");
  const DumpResult r = LEGGIDB(dir_.path());
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.tables, 2);
  EXPECT_EQ(ReadFileBytes(dir_.file("struf.txt")),
            "{{'anagrafi', {{'COCLIFO','C',10,0,'COCLIFO'},{'NOME','C',30,0,'NOME'}}}, ;\r\n"
            "{'npro', {{'N','C',15,0,'N'},{'LEN','N',2,0,'LEN'}}}\r\n"
            "}");
}

TEST_F(LeggidbTest, StrangersAndTablesInUseAreLeftOut) {
  ASSERT_EQ(CREAMYDB(dir_.path(), std::vector<const TableDef*>{FindTable("TODO_C"), FindTable("IVA")}, true, {}), "");
  ASSERT_TRUE(db::DbServer::Create(dir_.file("nosuch.tdz"), {{"A", 'C', 1, 0}}).ok());
  ASSERT_TRUE(WriteFileBytes(dir_.file("notes.txt"), "x"));
  db::DbServer other;  // another workstation working on IVA
  ASSERT_TRUE(other.Open(dir_.file("iva.tdz")));
  const DumpResult r = LEGGIDB(dir_.path());
  EXPECT_TRUE(r.written);
  EXPECT_EQ(r.skipped, (std::vector<std::string>{"iva.tdz", "nosuch.tdz"}));
  EXPECT_EQ(ReadFileBytes(dir_.file("struf.txt")), "{{'todo_c', {{'CAT','C',20,0,'CAT'}}}\r\n}");
}

TEST_F(LeggidbTest, EmptyAndMissingFolders) {
  EXPECT_TRUE(LEGGIDB(dir_.path()).written);
  EXPECT_EQ(ReadFileBytes(dir_.file("struf.txt")), "{}");
  EXPECT_FALSE(LEGGIDB(dir_.file("missing/")).written);
  EXPECT_FALSE(LEGGIDB("").written);
}

TEST(Progwin, SetAndMove) {
  PROGWIN w;
  int repaints = 0;
  w.SetView([&repaints](const PROGWIN&) { ++repaints; });
  PROGSET(w, 10, 95);
  EXPECT_EQ(w.Unit(), 10);
  EXPECT_EQ(w.Minimum(), 1);
  EXPECT_EQ(w.Maximum(), 95);
  EXPECT_EQ(w.Position(), 1);
  EXPECT_TRUE(PROGMOV(w, 10));
  EXPECT_EQ(w.Position(), 11);
  for (int i = 0; i < 20; ++i) PROGMOV(w, 10);
  EXPECT_EQ(w.Position(), 95) << "never past the maximum";
  PROGSET(w, 1, 0);
  EXPECT_EQ(w.Position(), 0) << "an empty table shows no progress";
  w.ProcessEvents();
  EXPECT_EQ(repaints, 1);
}

}  // namespace leggidb_test
}  // namespace data
