#include "pricing/rule_items.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/creaindici.h"
#include "data/updatedb.h"
#include "pricing/fcosto.h"
#include "pricing/pricing_test_support.h"

namespace pricing {
namespace {

using db::Value;

// The discount rules as a year keeps them before their item field held the
// whole code: every field of the dictionary, ART 12 wide.
class RuleItemsTest : public testsupport::PricingTest {
 protected:
  void SetUp() override {
    PricingTest::SetUp();
    // The index rebuild after the upgrade marks the shared INI: the test's own.
    shell::Glob().dataFolder = folders_.data;
    shell::Glob().programFolder = folders_.program;
    shell::Glob().settings.sconti = true;
    const data::TableDef& def = *data::FindTable("TSCONTI");
    std::vector<db::FieldSpec> old = data::FieldSpecs(def);
    for (db::FieldSpec& f : old) {
      if (f.name == "ART") f.len = 12;
    }
    std::filesystem::remove(folders_.year + "tsconti.tdz");
    std::filesystem::remove(folders_.year + "tsconti.cdx");
    ASSERT_TRUE(db::DbServer::Create(folders_.year + "tsconti.tdz", old).ok());
  }
  void AddOldRule(const std::string& cat, const std::string& art, const std::string& label,
                  const std::string& sconto) {
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(folders_.year, "tsconti", false));
    ASSERT_TRUE(t.Append());
    for (const auto& [f, v] : testsupport::Fields{{"CF", Value("C")},
                                                  {"NOME", Value("ROSSI")},
                                                  {"CATEGORIA", Value(cat)},
                                                  {"ART", Value(art)},
                                                  {"DESART", Value(label)},
                                                  {"SCONTO", Value(sconto)},
                                                  {"NSCONTO", Value(SCONTO2N(sconto))}}) {
      ASSERT_TRUE(t.FieldPut(f, v)) << f;
    }
    ASSERT_TRUE(t.Commit());
  }
  // The structure upgrade of the rules, as the start-up runs it.
  void Upgrade() {
    const data::TableDef* tables[] = {data::FindTable("TSCONTI")};
    ASSERT_EQ(data::UpgradeFolder(folders_.year, tables, {}).upgraded, std::vector<std::string>{"tsconti"});
    data::CREAINDICI({});
  }
  static std::string Arts() {
    TSCONTI t({}, true, true);
    std::string out;
    for (uint32_t r = 1; t.GoTo(r); ++r) out += "|" + rt::RTrim(t.ART());
    return out;
  }
};

TEST_F(RuleItemsTest, RulesStoredWithTwelveCharactersGetTheirItemsWholeCode) {
  const std::string five = std::string(12, ' ') + "5";  // item code length 13 from the start
  AddItem({{"CODICE", Value(five)}, {"COD_M", Value("DADI")}});
  AddItem({{"CODICE", Value(std::string(12, ' ') + "6")}, {"COD_M", Value("DADI")}});
  AddItem({{"CODICE", Value("ABCDEFGHIJKLMNO")}});
  AddItem({{"CODICE", Value("KEPT")}});
  AddOldRule("", std::string(12, ' '), "[5] DADO M5", "10");
  AddOldRule("", "ABCDEFGHIJKL", "[ABCDEFGHIJKLMNO] VITE", "7");
  AddOldRule("", "KEPT", "[KEPT] RONDELLA", "2");
  AddOldRule("VITI", "", "", "3");
  AddOldRule("", "GONE", "[GONE] TOLTO", "4");  // its item no longer exists
  Upgrade();

  EXPECT_EQ(RestoreRuleItemCodes(), 2);
  EXPECT_EQ(Arts(), "|" + five + "|ABCDEFGHIJKLMNO|KEPT||GONE");
  EXPECT_EQ(SCONTO("V", "ROSSI", "", "", "DADI", "", five).sconto, "10");
  EXPECT_EQ(SCONTO("V", "ROSSI", "", "", "DADI", "", std::string(12, ' ') + "6").sconto, "");
  EXPECT_EQ(SCONTO("V", "ROSSI", "", "", "", "", "ABCDEFGHIJKLMNO").sconto, "7");
  EXPECT_EQ(RestoreRuleItemCodes(), 0) << "a second run changes nothing";
}

// The step comes with the upgrade of the rules and with nothing else: the
// structure upgrade runs it once, beside the steps of other tables, in
// whatever order they were registered.
TEST_F(RuleItemsTest, TheUpgradeRunsTheStepOnceBesideOthers) {
  AddItem({{"CODICE", Value("ABCDEFGHIJKLMNO")}});
  AddOldRule("", "ABCDEFGHIJKL", "[ABCDEFGHIJKLMNO] VITE", "7");
  static int others = 0, restored = 0;
  data::RegisterUpgradeConversion("tcode", [] { ++others; });
  data::RegisterUpgradeConversion("tsconti", [] { restored += RestoreRuleItemCodes(); });
  data::RegisterUpgradeConversion("iva", [] { ++others; });
  data::UPDATEDB(1);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(Arts(), "|ABCDEFGHIJKLMNO");
  data::UPDATEDB(1);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(others, 0);
}

}  // namespace
}  // namespace pricing
