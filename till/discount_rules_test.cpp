// The discount each item gets from the discount rules, as every caller asks
// for it: the price data of a document row or an imported line (FCOSTO) and
// the till's sale line (SCONTO through the till's customer). The rules are
// saved through the rules window's logic, and each save is read back from
// disk: saving one rule leaves every other rule as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pricing/creasconti_logic.h"
#include "pricing/fcosto.h"
#include "pricing/sconto.h"
#include "pricing/tsconti.h"
#include "till/till_test_support.h"

namespace till {
namespace {

class DiscountRulesTest : public testsupport::TillTest {
 protected:
  // Every rule on disk: kind|subject|supplier|category|type|item|chain.
  static std::vector<std::string> RulesOnDisk() {
    pricing::TSCONTI t({}, true, true);
    std::vector<std::string> out;
    t.SetOrder(0);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back(t.CF() + "|" + rt::RTrim(t.NOME()) + "|" + rt::RTrim(t.FORNITORE()) + "|" +
                    rt::RTrim(t.CATEGORIA()) + "|" + rt::RTrim(t.TIPO()) + "|" + rt::AllTrim(t.ART()) + "|" +
                    rt::RTrim(t.SCONTO()));
    }
    return out;
  }
  void Save(const pricing::RuleSelection& s, const std::string& chain) {
    pricing::TSCONTI rules;
    ASSERT_EQ(pricing::SaveNewRule(rules, s, chain, {}), pricing::RuleSave::kWritten) << s.subject << " " << chain;
  }
  void AddSubject(const std::string& name, const std::string& group) {
    registry::ANAGRAFI t;
    ASSERT_TRUE(t.Append());
    t.PutText("NOME", name);
    t.PutText("GRUPPO", group);
    t.PutText("T1", "X");
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  void AddRuleItem(const std::string& code, const std::string& supplier, const std::string& category,
                   const std::string& type) {
    const uint32_t recno = AddStockItem(code, 100, 10);
    items::ITEMS t;
    t.GoTo(recno);
    ASSERT_TRUE(t.RLock() && t.FORN_PRE(supplier) && t.COD_M(category) && t.COD_T(type) && t.Commit());
    t.Unlock();
  }
};

TEST_F(DiscountRulesTest, EveryCallerGetsTheDiscountOfTheRuleThatApplies) {
  shell::Glob().settings.sconti = true;
  AddSubject("ROSSI", "GRP");   // own rules and a group
  AddSubject("VERDI", "GRP");   // the group's rules only
  AddSubject("BIANCHI", "");    // own rules, no group
  AddSubject("NERI", "ALTRO");  // a group with no rules
  // Item: supplier, category, type.
  AddRuleItem("A1", "ACME", "VITI", "INOX");
  AddRuleItem("B2", "ACME", "VITI", "");
  AddRuleItem("C3", "BETA", "DADI", "INOX");
  AddRuleItem("D4", "", "DADI", "");
  AddRuleItem("E5", "ZETA", "", "FERRO");  // supplier and type, no category
  AddRuleItem("F6", "", "", "");

  // Item rules first, then the general and combination rules of the same
  // subjects: no save may touch a rule saved before it.
  const struct {
    pricing::RuleSelection rule;
    const char* chain;
    const char* onDisk;
  } rules[] = {
      {{"G", "GRP", "", "", "", Code("A1"), "[A1]"}, "50", "G|GRP||||A1|50"},
      {{"C", "BIANCHI", "", "", "", Code("B2"), "[B2]"}, "20", "C|BIANCHI||||B2|20"},
      {{"G", "GRP", "", "", "", "", ""}, "5", "G|GRP|||||5"},
      {{"C", "BIANCHI", "", "", "", "", ""}, "7", "C|BIANCHI|||||7"},
      {{"C", "ROSSI", "ACME", "VITI", "", "", ""}, "10+2", "C|ROSSI|ACME|VITI|||10+2"},
      {{"C", "ROSSI", "", "DADI", "", "", ""}, "8", "C|ROSSI||DADI|||8"},
      {{"C", "ROSSI", "", "DADI", "INOX", "", ""}, "9", "C|ROSSI||DADI|INOX||9"},
      {{"G", "GRP", "", "", "FERRO", "", ""}, "3", "G|GRP|||FERRO||3"},
      {{"G", "GRP", "ZETA", "", "", "", ""}, "4", "G|GRP|ZETA||||4"},
  };
  std::vector<std::string> expected;
  for (const auto& r : rules) {
    Save(r.rule, r.chain);
    expected.push_back(r.onDisk);
    EXPECT_EQ(RulesOnDisk(), expected) << "after saving " << r.onDisk;
  }
  // Saving an existing rule again replaces its discount and nothing else.
  Save({"G", "GRP", "", "", "", "", ""}, "6");
  expected[2] = "G|GRP|||||6";
  Save({"G", "GRP", "", "", "", Code("A1"), "[A1]"}, "40");
  expected[0] = "G|GRP||||A1|40";
  EXPECT_EQ(RulesOnDisk(), expected);

  // Customer x item: the discount chain every caller gets ("" none).
  const std::map<std::string, std::vector<const char*>> table = {
      //           A1      B2      C3   D4   E5   F6
      {"ROSSI", {"10+2", "10+2", "9", "8", "3", "6"}},
      {"VERDI", {"40", "6", "6", "6", "3", "6"}},
      {"BIANCHI", {"", "20", "", "", "", ""}},
      {"NERI", {"", "", "", "", "", ""}},
  };
  const char* const codes[] = {"A1", "B2", "C3", "D4", "E5", "F6"};
  for (const auto& [customer, chains] : table) {
    auto sale = NewTill();
    sale->SelectCustomerBox(customer);
    for (size_t i = 0; i < 6; ++i) {
      const std::string what = customer + " buys " + codes[i];
      items::ITEMS item;
      ASSERT_TRUE(items::FindCode(item, Code(codes[i]))) << what;
      // A document row and an imported order or receipt line.
      const pricing::PriceData row = pricing::FCOSTO(item, customer, "V");
      EXPECT_EQ(row.sconto, chains[i]) << what;
      EXPECT_DOUBLE_EQ(row.nsconto, pricing::SCONTO2N(chains[i])) << what;
      // The till's line.
      ASSERT_TRUE(sale->SALVARIGA(Code(codes[i]), 1)) << what;
      const SaleLine& line = sale->Lines().back();
      EXPECT_DOUBLE_EQ(line.discount, pricing::SCONTO2N(chains[i])) << what;
      sale->Table().GoTo(line.recno);
      EXPECT_EQ(rt::RTrim(sale->Table().SCONTO()), *chains[i] ? chains[i] : "0") << what;
    }
    for (const SaleLine& l : std::vector<SaleLine>(sale->Lines())) sale->RIMUOVI(l.recno);
  }
}

}  // namespace
}  // namespace till
