/*
 * Tests the charge look-ups, saves and deletions against a real ADDLAV table in a temporary
 * working year. Each test drives the functions through its own open table, then checks the outcome
 * through Stored, which reads the records back through a second, read-only one. The confirm
 * callbacks stand in for the user's answer, and Never fails a test that asks an unexpected
 * question. The remembered overtime percentage outlives a single test, so the fixture clears it
 * before and after each one.
 */
#include "production/core/charges.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/rt/text.h"
#include "production/core/worksheet.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

class ChargesTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"ADDLAV", "LOCK"});
    ForgetOvertimePercent();
  }
  void TearDown() override {
    ForgetOvertimePercent();
    documents::testsupport::YearTest::TearDown();
  }
  // Keyed by trimmed name, so records sharing a name would fold into one entry holding the last
  // one read.
  static std::map<std::string, std::pair<bool, double>> Stored() {
    std::map<std::string, std::pair<bool, double>> out;
    plant::ADDLAV t({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) out[rt::RTrim(t.ADDIZ())] = {t.PERC(), t.VALORE()};
    return out;
  }
  // Passed as `confirm` where the code must decide without asking; if called, it also answers no.
  static bool Never(std::string_view) {
    ADD_FAILURE() << "no question expected";
    return false;
  }
};

// Names are compared whole: "STRA" is a charge of its own, and the overtime
// charge is never renamed by it.
TEST_F(ChargesTest, ANameIsFoundOnlyWhole) {
  plant::ADDLAV t;
  ASSERT_TRUE(EnsureOvertimeCharge(t));
  // The second call finds the charge at its first look-up and returns before taking the file lock.
  ASSERT_TRUE(EnsureOvertimeCharge(t));
  EXPECT_EQ(Stored(), (std::map<std::string, std::pair<bool, double>>{{"STRAORDINARIO", {true, 1}}}));
  EXPECT_EQ(SaveCharge(t, "  STRA", false, 30, Never).result, ChargeSave::kWritten);
  EXPECT_EQ(Stored(), (std::map<std::string, std::pair<bool, double>>{{"STRAORDINARIO", {true, 1}},
                                                                      {"STRA", {false, 30}}}));
  EXPECT_EQ(ADDIZVAL("STRA").value, 30);
  EXPECT_EQ(ADDIZVAL("STRAORD").value, 0);
  EXPECT_EQ(ADDIZVAL(kNoChoice).value, 0);
  // "STRA" comes first because the blank that pads it sorts before the "O" of the longer name.
  EXPECT_EQ(ChargeNames(), (std::vector<std::string>{"STRA", "STRAORDINARIO"}));
}

TEST_F(ChargesTest, AnExistingNameIsRewrittenOnlyOnYes) {
  plant::ADDLAV t;
  ASSERT_EQ(SaveCharge(t, "TRASFERTA", false, 30, Never).result, ChargeSave::kWritten);
  std::string asked;
  // The answer no returns before any write, so the flag and the value both stay as first saved.
  EXPECT_EQ(SaveCharge(t, "TRASFERTA", true, 5, [&](std::string_view q) { asked = q; return false; }).result,
            ChargeSave::kCancelled);
  EXPECT_EQ(asked, "Addizionale già esistente !\rVuoi modificarla ?");
  EXPECT_EQ(Stored().at("TRASFERTA"), std::make_pair(false, 30.0));
  EXPECT_EQ(SaveCharge(t, "TRASFERTA", true, 5, [](std::string_view) { return true; }).result,
            ChargeSave::kWritten);
  EXPECT_EQ(Stored().at("TRASFERTA"), std::make_pair(true, 5.0));
  EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(ChargesTest, RefusedEntriesWriteNothing) {
  plant::ADDLAV t;
  EXPECT_EQ(SaveCharge(t, "  ", false, 3, Never).refusal->field, "CADD");
  EXPECT_EQ(SaveCharge(t, "FISSO", false, 0, Never).refusal->field, "CVALORE");
  // Unlike the two entries above, 10000 passes the early checks and is refused only while the
  // record is being filled.
  const ChargeSaveResult wide = SaveCharge(t, "FISSO", false, 10000, Never);
  EXPECT_EQ(wide.result, ChargeSave::kRefused);
  EXPECT_EQ(wide.refusal->field, "CVALORE");
  EXPECT_NE(wide.refusal->message.find("Valore"), std::string::npos);
  EXPECT_TRUE(Stored().empty());
  // Counts the records themselves, showing that the refused append left no blank one behind.
  EXPECT_EQ(t.CountLive(), 0u);
}

// The overtime percentage is the stored charge's, 12.5 without it, and a
// save of the charge replaces it at once.
TEST_F(ChargesTest, TheOvertimePercentFollowsTheStoredCharge) {
  // This first use finds no charge and remembers 12.5; EnsureOvertimeCharge below stores 1 without
  // touching the remembered value.
  EXPECT_DOUBLE_EQ(OvertimePercent(), 12.5);
  plant::ADDLAV t;
  ASSERT_TRUE(EnsureOvertimeCharge(t));
  ASSERT_EQ(SaveCharge(t, "STRAORDINARIO", true, 20, [](std::string_view) { return true; }).result,
            ChargeSave::kWritten);
  EXPECT_DOUBLE_EQ(OvertimePercent(), 20);
  ForgetOvertimePercent();  // a new run
  // With the memory cleared, 20 can only come from the table.
  EXPECT_DOUBLE_EQ(OvertimePercent(), 20);
}

TEST_F(ChargesTest, TheOvertimeChargeCannotBeDeleted) {
  plant::ADDLAV t;
  ASSERT_TRUE(EnsureOvertimeCharge(t));
  ASSERT_EQ(SaveCharge(t, "FISSO", false, 3, Never).result, ChargeSave::kWritten);
  t.GoTop();
  ASSERT_EQ(rt::RTrim(t.ADDIZ()), "FISSO");
  // Declining leaves the table on "FISSO", so the next call deletes that same record.
  EXPECT_EQ(DeleteCharge(t, [](std::string_view) { return false; }), ChargeDelete::kCancelled);
  EXPECT_EQ(DeleteCharge(t, [](std::string_view) { return true; }), ChargeDelete::kDeleted);
  t.GoTop();
  // Never shows that the refusal comes before the question; the overtime charge is the only record
  // left to stand on.
  EXPECT_EQ(DeleteCharge(t, Never), ChargeDelete::kRefused);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"L' addizionale 'STAORDINARIO',\rnon può essere eliminata !"});
  EXPECT_EQ(Stored().size(), 1u);
}

}  // namespace
}  // namespace production
