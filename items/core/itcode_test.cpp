/*
 * Checks the code rules first as plain text functions, then against a table of items and the
 * counters. The first group sets the configured length itself and needs no records; CodeRunTest
 * gets length 12 from its base fixture and adds the items each case needs. Its NEWCIT cases look
 * at counter 7 as well as the returned code, because a moved code must be written there. Messages
 * are read from the recording sink, so an unexpected box also fails a case.
 */
#include "items/core/itcode.h"

#include "items/core/items_test_support.h"

namespace items {
namespace {

using rt::RecordingSink;
using testsupport::ItemsTest;

// Spells out the blanks in front of an expected code: B(9) + "123" is twelve characters.
std::string B(int n) { return std::string(n, ' '); }

struct CodeCase {
  int length;
  const char* in;
  std::string out;
};

class ItcodeTest : public ::testing::TestWithParam<CodeCase> {
 protected:
  shell::GlobalsGuard guard_;
};

TEST_P(ItcodeTest, Normalises) {
  shell::Glob().settings.nbCod = GetParam().length;
  const std::string out = ITCODE(GetParam().in);
  EXPECT_EQ(out, GetParam().out);
  EXPECT_EQ(ITCODE(out), out);  // idempotent
}

// The text 12AB keeps only its leading number and ABC has none, hence 0. A configured length of 8
// still aligns to 12, the smallest length in use.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItcodeTest,
    ::testing::Values(CodeCase{12, "123", B(9) + "123"}, CodeCase{12, "  123 ", B(9) + "123"},
                      CodeCase{12, "007", B(11) + "7"}, CodeCase{12, "12AB", B(10) + "12"},
                      CodeCase{12, "ABC", B(11) + "0"}, CodeCase{12, "", B(11) + "0"},
                      CodeCase{12, "-5", B(10) + "-5"}, CodeCase{12, "012345678901", "012345678901"},
                      CodeCase{12, "009876543210", B(2) + "9876543210"},
                      CodeCase{13, "8001234567890", "8001234567890"},
                      CodeCase{13, "0012345678905", B(2) + "12345678905"},
                      // Digits beyond what a machine integer holds are kept.
                      CodeCase{20, "12345678901234567890", "12345678901234567890"},
                      CodeCase{8, "1", B(11) + "1"}));

TEST(CodeFormsTest, ItcodsCodtmpCodice1) {
  shell::GlobalsGuard guard;
  shell::Glob().settings.nbCod = 12;
  EXPECT_EQ(ITCODS("00123"), B(7) + "00123");
  EXPECT_EQ(ITCODS("123"), B(9) + "123");
  EXPECT_EQ(ITCODS("000"), B(8) + "0000");
  EXPECT_EQ(ITCODS("00000000000000000007"), "000000000007");
  EXPECT_EQ(CODTMP("ABC"), "ABC_");
  // The mark comes on top of the code length: twelve characters are kept and the result has
  // thirteen.
  EXPECT_EQ(CODTMP("ABCDEFGHIJKLMN"), "ABCDEFGHIJKL_");
  EXPECT_EQ(CODICE1(B(9) + "130", 12), B(9) + "131");
  EXPECT_EQ(CODICE1("999", 0), "1000");
  EXPECT_EQ(CODICE1("-1", 3), "  0");
}

class CodeRunTest : public ItemsTest {};

TEST_F(CodeRunTest, LcoitFindsTheEndOfTheRun) {
  EXPECT_EQ(LCOIT(), B(11) + "0");
  for (const char* c : {"1", "2", "3", "5"}) AddItem(Code(c));
  EXPECT_EQ(LCOIT(true), B(11) + "3");
  EXPECT_TRUE(sink_.Entries().empty());  // what lies past the gap is not read
}

TEST_F(CodeRunTest, LcoitListsCodesThatDoNotFit) {
  for (const char* c : {"1", "2", "3"}) AddItem(Code(c));
  // A letter sorts after the blanks of aligned numbers, so X1 is read after 3, once the run is
  // complete, and is reported as a code without a value.
  AddItem("X1");
  EXPECT_EQ(LCOIT(false), B(11) + "3");
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(LCOIT(true), B(11) + "3");
  const auto errors = sink_.Texts(RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0],
            "Gli articoli: [X1], \rhanno codice duplicato o incompatibile !!!\rEliminare gli articoli e reinserirli "
            "con codice differente.");
}

TEST_F(CodeRunTest, LcoitNamesTheFirstTwentyCodesAndCountsTheRest) {
  AddItem(Code("1"));
  std::string named;
  // Codes XA to XY: the first twenty are named in table order and the other five only counted.
  for (int i = 0; i < 25; ++i) {
    const std::string code = "X" + std::string(1, static_cast<char>('A' + i));
    AddItem(code);
    if (i < 20) named += "[" + code + "], ";
  }
  LCOIT(true);
  const auto errors = sink_.Texts(RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Gli articoli: " + named +
                           "e altri 5, \rhanno codice duplicato o incompatibile !!!\rEliminare gli articoli e reinserirli "
                           "con codice differente.");
}

// The run is counted from 0, so a first code of 2 is already a gap.
TEST_F(CodeRunTest, LcoitRunMustStartAtOne) {
  AddItem(Code("2"));
  AddItem(Code("3"));
  EXPECT_EQ(LCOIT(), B(11) + "0");
}

TEST_F(CodeRunTest, NewcitKeepsAFreeCodeAndStepsPastATakenOne) {
  ITEMS table;
  EXPECT_EQ(NEWCIT(B(9) + "123", table), B(9) + "123");
  // The typed code was free, so the counter keeps its starting value.
  EXPECT_EQ(Counter(7), B(11) + "0");
  for (int i = 1; i <= 130; ++i) AddItem(Code(std::to_string(i)));
  // Code 123 is taken and the run ends at 130, so the search jumps straight to 131 without trying
  // 124.
  EXPECT_EQ(NEWCIT(B(9) + "123", table), B(9) + "131");
  EXPECT_EQ(Counter(7), B(9) + "131");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(CodeRunTest, NewcitTakesTheCounterForNoCodeAndWarnsForANegativeOne) {
  ITEMS table;
  // Nothing is stored between these calls; the codes still differ because each call takes the next
  // counter number.
  EXPECT_EQ(NEWCIT("", table), B(11) + "1");
  EXPECT_EQ(NEWCIT(B(11) + "0", table), B(11) + "2");
  EXPECT_EQ(NEWCIT("-4", table), B(11) + "3");
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
}

// A taken code that the run does not reach (a code stored at an older,
// longer code length sorts between 2 and 3 and ends the walk) used to be
// offered again and again.
TEST_F(CodeRunTest, NewcitCannotLoop) {
  for (const char* c : {"1", "2", "3"}) AddItem(Code(c));
  AddItem(B(11) + "29");
  // The walk meets 29 right after 2, sees a gap and never reads 3. The run therefore offers the
  // taken 3 again, and only the step past the candidate leads to 4.
  EXPECT_EQ(LCOIT(), Code("2"));
  ITEMS table;
  EXPECT_EQ(NEWCIT(Code("3"), table), Code("4"));
  EXPECT_EQ(Counter(7), Code("4"));
}

TEST_F(CodeRunTest, NewcitStoresNothingWhenTheCounterIsBusy) {
  // Holding the lock on record 7 blocks both ways in: the first call cannot take a number, and the
  // second, moved on from the taken 1, cannot write its new code. Each shows one error.
  documents::NPRO other;
  other.GoTo(7);
  ASSERT_TRUE(other.RLock());
  ITEMS table;
  EXPECT_EQ(NEWCIT("", table), std::nullopt);
  AddItem(Code("1"));
  EXPECT_EQ(NEWCIT(Code("1"), table), std::nullopt);  // the counter cannot follow
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 2u);
}

}  // namespace
}  // namespace items
