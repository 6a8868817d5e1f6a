/*
 * Checks the conversions UNATANT runs when a stored marker asks for one, and NEWCODANA called
 * directly. The marker tests set it, call UNATANT and read it back: an emptied marker means the
 * request is settled, one still in place means the next call meets it again. Table contents are
 * then compared in record order.
 */
#include "years/unatant.h"

#include <gtest/gtest.h>

#include "base/rwvalini.h"
#include "years/years_test_support.h"

namespace years {
namespace {

class UnatantTest : public testsupport::TwoYearsTest {
 protected:
  void Mark(const std::string& value) { shell::RWVALINI(true, true, {{"Srv", "Ut", value}}); }
  std::string Marker() { return shell::RWVALINI(false, true, {{"Srv", "Ut", ""}}).at(0); }
};

TEST_F(UnatantTest, RenumberingGivesEachRecordItsNumberOnce) {
  for (const char* name : {"ZETA", "ALFA", "MEDIO"}) Add(folders_.year, "ANAGRAFI", {{"NOME", name}, {"COCLIFO", "1"}});
  Mark("xx01");
  EXPECT_EQ(UNATANT({}), Conversion::kRenumber);
  EXPECT_EQ(Marker(), "");
  std::unique_ptr<data::DataTable> t = data::OpenTable("ANAGRAFI", folders_.year, true, true);
  t->SetOrder(0);
  // Record 3 is MEDIO, second by name but third as added, so the number 3 shows that numbering
  // follows record order.
  t->GoTo(3);
  EXPECT_EQ(t->Text("COCLIFO"), "         3");
  EXPECT_EQ(UNATANT({}), Conversion::kNone);
}

TEST_F(UnatantTest, MarkerValuesAreComparedExactlyAfterTrimming) {
  const struct {
    const char* marker;
    Conversion ran;
    const char* left;
  } cases[] = {
      {"  xx00  ", Conversion::kImport, ""},
      {"XX00", Conversion::kNone, ""},
      {"xx03", Conversion::kNone, ""},
  };
  for (const auto& c : cases) {
    Mark(c.marker);
    int imports = 0;
    EXPECT_EQ(UNATANT([&] { ++imports; }), c.ran) << c.marker;
    EXPECT_EQ(imports, c.ran == Conversion::kImport ? 1 : 0) << c.marker;
    // A marker that asks for nothing known, such as XX00, is emptied too, though no conversion
    // runs.
    EXPECT_EQ(Marker(), c.left) << c.marker;
  }
  // Without an import to run, the request stays for a program that has one.
  Mark("xx00");
  EXPECT_EQ(UNATANT({}), Conversion::kNone);
  EXPECT_EQ(Marker(), "xx00");
}

TEST_F(UnatantTest, CausaleMarksBecomeLettersOnce) {
  for (const char* causale : {"%01", "@VE", "~R", "VE%", ""}) Add(folders_.year, "MOVIDOC", {{"CAUSALE", causale}});
  Mark("xx02");
  EXPECT_EQ(UNATANT({}), Conversion::kCausali);
  EXPECT_EQ(Marker(), "");
  // Only a leading mark is replaced: %01 becomes B01, while VE% keeps its final sign.
  EXPECT_EQ(Rows(folders_.year, "MOVIDOC", {"CAUSALE"}), (std::vector<std::string>{"B01", "SVE", "RR", "VE%", ""}));
}

TEST_F(UnatantTest, CausaliInUseElsewhereAreLeftAndAskedForAgain) {
  Add(folders_.year, "MOVIDOC", {{"CAUSALE", "%01"}});
  db::DbServer other;
  // Holding the table open, with no record locked, is enough to keep the conversion from changing
  // it.
  ASSERT_TRUE(other.OpenIn(folders_.year, "movidoc", true));
  Mark("xx02");
  // The result names the conversion asked for even when it could not be done; the kept marker
  // tells the two apart.
  EXPECT_EQ(UNATANT({}), Conversion::kCausali);
  EXPECT_EQ(Marker(), "xx02");
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  other.Close();
  EXPECT_EQ(Rows(folders_.year, "MOVIDOC", {"CAUSALE"}), std::vector<std::string>{"%01"});
}

TEST_F(UnatantTest, ARecordHeldElsewhereKeepsItsCodeAndIsNamed) {
  Add(folders_.year, "ANAGRAFI", {{"NOME", "LIBERO"}, {"COCLIFO", "2"}});
  Add(folders_.year, "ANAGRAFI", {{"NOME", "TENUTO"}, {"COCLIFO", "1"}});
  db::DbServer other;
  ASSERT_TRUE(other.OpenIn(folders_.year, "anagrafi", true));
  // Record 2 is TENUTO, the second added. The lock covers it alone, so LIBERO is still renumbered.
  ASSERT_TRUE(other.GoTo(2) && other.RLock());
  const NewcodanaReport report = NEWCODANA(folders_.year);
  EXPECT_EQ(report.renumbered, 1);
  EXPECT_EQ(report.unchanged, std::vector<std::string>{"TENUTO"});
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
}

}  // namespace
}  // namespace years
