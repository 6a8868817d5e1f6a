/*
 * Runs VERIFATT over a small registry and its documents, then reads the stored totals back through
 * a freshly opened table. One test covers which documents count and that a second run changes
 * nothing; the other covers a record locked by a second connection.
 */
#include "years/verifatt.h"

#include <gtest/gtest.h>

#include "data/lockr.h"
#include "years/years_test_support.h"

namespace years {
namespace {

class VerifattTest : public testsupport::TwoYearsTest {
 protected:
  void Doc(const std::string& name, const std::string& causale, const std::string& amount) {
    Add(folders_.year, "MOVIDOC", {{"NOME", name}, {"CAUSALE", causale}, {"IMPORTO", amount}});
  }
  // Gives the customer total first, the supplier total second. The name is padded to 30 characters
  // so that the seek uses a full-width key.
  std::pair<double, double> Totals(const std::string& name) {
    std::unique_ptr<data::DataTable> t = data::OpenTable("ANAGRAFI", folders_.year, true, true);
    t->SetOrder("NOME");
    t->Seek(db::Value(rt::PadR(name, 30)));
    return {t->Num("TFATCLI"), t->Num("TFATFOR")};
  }
};

TEST_F(VerifattTest, InvoicesLessCreditNotesAndNothingElse) {
  for (const char* name : {"BOTH", "CLIENT", "NONE", "SUPPLIER"}) Add(folders_.year, "ANAGRAFI", {{"NOME", name}});
  Add(folders_.year, "ANAGRAFI", {{"NOME", "STALE"}, {"TFATCLI", "99"}});
  Doc("CLIENT", "BVF", "1000.00");
  Doc("CLIENT", "BVN", "200.00");
  // BVD and BVO must not count: CLIENT stays at 1000 - 200 = 800.
  Doc("CLIENT", "BVD", "50.00");
  Doc("CLIENT", "BVO", "70.00");
  Doc("SUPPLIER", "BAF", "500.00");
  Doc("SUPPLIER", "BAN", "100.00");
  // As doubles, 0.10 + 0.20 is not exactly 0.3; summed as 10 + 20 cents and divided once, it
  // equals the 0.3 expected below.
  Doc("BOTH", "BVF", "0.10");
  Doc("BOTH", "BVF", "0.20");
  Doc("BOTH", "BAF", "3.00");
  Doc("CLIENTX", "BVF", "9.00");  // a name of no subject counts for none
  for (int run = 0; run < 2; ++run) {  // reset, not accumulated
    const VerifattReport report = VERIFATT(folders_.year);
    EXPECT_TRUE(report.opened);
    // NONE and STALE have no documents but are written as well, which is how the old 99 becomes 0.
    EXPECT_EQ(report.subjects, 5);
    EXPECT_EQ(Totals("CLIENT"), std::make_pair(800.0, 0.0));
    EXPECT_EQ(Totals("SUPPLIER"), std::make_pair(0.0, 400.0));
    EXPECT_EQ(Totals("BOTH"), std::make_pair(0.3, 3.0));
    EXPECT_EQ(Totals("NONE"), std::make_pair(0.0, 0.0));
    EXPECT_EQ(Totals("STALE"), std::make_pair(0.0, 0.0));
  }
}

TEST_F(VerifattTest, ALockedSubjectIsSkippedAndNamed) {
  // The stored 5 differs from the 10 its document would give, so finding 5 at the end proves the
  // record was not written.
  Add(folders_.year, "ANAGRAFI", {{"NOME", "HELD"}, {"TFATCLI", "5"}});
  Doc("HELD", "BVF", "10");
  db::DbServer other;
  ASSERT_TRUE(other.OpenIn(folders_.year, "anagrafi", true));
  ASSERT_TRUE(other.GoTo(1) && other.RLock());
  const VerifattReport report = VERIFATT(folders_.year);
  EXPECT_EQ(report.skipped, std::vector<std::string>{"HELD"});
  EXPECT_NE(SkippedSubjectsText(report).find("HELD"), std::string::npos);
  other.Unlock();
  EXPECT_EQ(Totals("HELD").first, 5.0);
}

}  // namespace
}  // namespace years
