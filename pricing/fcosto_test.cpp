/*
 * Checks what FCOSTO and SCONTO return for a subject and an item against tables built fresh for
 * the test: price, cost, VAT code, foreign mark and discount. A test adds subjects and rules
 * through the inherited helpers, gets a positioned item table from Item(), and compares fields of
 * the result. Settings are global and read during the call, so a test may switch one or add a rule
 * between two calls and expect the next result to differ. The precedence cases run from a table
 * and give every case its own customer and group names, because rules added earlier stay on file.
 */
#include "pricing/fcosto.h"

#include <gtest/gtest.h>

#include "pricing/pricing_test_support.h"

namespace pricing {
namespace {

using db::Value;

// Holds the item table that FCOSTO reads; items_ owns it, and Item() replaces it on every call.
class FcostoTest : public testsupport::PricingTest {
 protected:
  // The base SetUp creates the working year, so it has to run before AddVat can append to the VAT
  // table.
  void SetUp() override {
    PricingTest::SetUp();
    // The starting point for the tests: discounts applied, list prices taken as they stand,
    // results rounded to two decimals. Tests that need another setting change it themselves.
    shell::Glob().settings.sconti = true;
    shell::Glob().settings.iva1 = false;
    shell::Glob().settings.twoDeci = true;
    shell::Glob().companyVat = "IT01234567890";
    AddVat("22", 22);
    AddVat("10", 10);
    AddVat("4", 4);
    // A second code at the same 22 % rate, so that a test can tell an equal rate from a lower one.
    AddVat("22B", 22);
  }
  // The item with `fields` over a default one, and the table on it.
  items::ITEMS& Item(testsupport::Fields fields = {}) {
    // Every call appends a further ART1 record. The table is then positioned by record number
    // rather than by code, so the newest record is the one read even when older ones share its
    // code.
    const uint32_t rec = AddItem({{"CODICE", Value("ART1")},
                                  {"COD_IVA", Value("22")},
                                  {"ALI_IVA", Value(22.0)},
                                  {"LISTINO1", Value(122.0)},
                                  {"LISTINO2", Value(80.0)},
                                  {"LISTINO3", Value(70.123)}});
    // This destroys the table of the previous call, so a reference returned earlier must not be
    // used after it. Tests finish with one item before asking for the next.
    items_ = std::make_unique<items::ITEMS>();
    items_->GoTo(rec);
    // The overrides go over the defaults one at a time, each under its own record lock; with no
    // fields the default item stays as added.
    for (const auto& [f, v] : fields) {
      items_->RLock();
      EXPECT_TRUE(items_->FieldPut(f, v));
      items_->Commit();
      items_->Unlock();
    }
    return *items_;
  }
  std::unique_ptr<items::ITEMS> items_;
};

// Covers three influences on a sale price: the subject's list, the removal of VAT, and rounding.
// ROSSI is on list 3, BIANCHI has no list and so reads list 1, VERDI is on list 2.
TEST_F(FcostoTest, PriceFollowsTheSubjectsListAndSettings) {
  AddSubject({{"NOME", Value("ROSSI")}, {"LISTINO", Value("3")}, {"T1", Value("X")}});
  AddSubject({{"NOME", Value("BIANCHI")}, {"T1", Value("X")}});
  AddSubject({{"NOME", Value("VERDI")}, {"LISTINO", Value("2")}});
  AddSubject({{"NOME", Value("NERI")}, {"LISTINO", Value("9")}});  // not a list: list 1
  auto& item = Item();
  // List 3 holds 70.123, which two-decimal rounding turns into 70.12.
  EXPECT_DOUBLE_EQ(FCOSTO(item, "ROSSI", "V").price, 70.12);
  EXPECT_DOUBLE_EQ(FCOSTO(item, "BIANCHI", "V").price, 122);
  EXPECT_DOUBLE_EQ(FCOSTO(item, "NERI", "V").price, 122);
  // With this setting on, BIANCHI's 122 is taken as including 22 % VAT: 122 / 1.22 = 100. VERDI,
  // who has neither T1 nor list 1, keeps the plain 80 instead of 80 / 1.22 = 65.57.
  shell::Glob().settings.iva1 = true;
  EXPECT_DOUBLE_EQ(FCOSTO(item, "BIANCHI", "V").price, 100);
  EXPECT_DOUBLE_EQ(FCOSTO(item, "VERDI", "V").price, 80);
  // 12.2061 net of 22 % is 10.005 exactly: the half cent rounds up.
  ASSERT_TRUE(item.RLock() && item.LISTINO1(12.2061) && item.Commit());
  item.Unlock();
  EXPECT_DOUBLE_EQ(FCOSTO(item, "BIANCHI", "V").price, 10.01);
  // Both settings go off together, so that the list price comes back whole, with neither VAT
  // removed nor the third decimal rounded away.
  shell::Glob().settings.twoDeci = false;
  shell::Glob().settings.iva1 = false;
  EXPECT_DOUBLE_EQ(FCOSTO(item, "ROSSI", "V").price, 70.123);
}

// With one of COSTO_ULT and VALOR_M at zero, the cost comes from the other: 5 from VALOR_M, then 7
// from COSTO_ULT. On the purchase side the price equals that cost and ignores the list price of
// 122. The subjects named here are not in the registry, which does not prevent a result.
TEST_F(FcostoTest, CostAndPurchasePrice) {
  auto& item = Item({{"COSTO_ULT", Value(0.0)}, {"VALOR_M", Value(5.0)}});
  const PriceData buy = FCOSTO(item, "FORN", "A");
  EXPECT_DOUBLE_EQ(buy.price, 5);
  EXPECT_DOUBLE_EQ(buy.cost, 5);
  auto& other = Item({{"COSTO_ULT", Value(7.0)}, {"VALOR_M", Value(0.0)}});
  EXPECT_DOUBLE_EQ(FCOSTO(other, "X", "V").cost, 7);
  EXPECT_DOUBLE_EQ(FCOSTO(other, "X", "A").price, 7);
}

// The subject's code replaces the item's when its rate is strictly lower: 4 against 22 gives 4,
// while 22 against 10 keeps 10. 22B against 22 is a tie and keeps the item's code, and so does a
// subject without a code.
TEST_F(FcostoTest, VatCodeOfTheSubjectOnlyWhenItLowersTheRate) {
  const struct {
    const char* subjectCode;
    const char* itemCode;
    double itemRate;
    const char* expected;
  } cases[] = {
      {"4", "22", 22, "4"}, {"22", "10", 10, "10"}, {"22B", "22", 22, "22"}, {"", "22", 22, "22"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Subjects of earlier cases remain in the registry, so a numbered name keeps the lookup from
    // finding one of them.
    const std::string name = "S" + std::to_string(++n);
    AddSubject({{"NOME", Value(name)}, {"COD_IVA", Value(c.subjectCode)}});
    // The item's code and rate are set together, because the item stores its rate in a field of
    // its own beside the code.
    auto& item = Item({{"COD_IVA", Value(c.itemCode)}, {"ALI_IVA", Value(c.itemRate)}});
    EXPECT_EQ(rt::RTrim(FCOSTO(item, name, "V").codIva), c.expected) << name;
  }
}

// A country other than IT makes the subject foreign; a blank country and a subject missing from
// the registry both count as domestic.
TEST_F(FcostoTest, ForeignSubjectByVatCountry) {
  AddSubject({{"NOME", Value("DE")}, {"PIVA_N", Value("DE")}});
  AddSubject({{"NOME", Value("IT")}, {"PIVA_N", Value("IT")}});
  AddSubject({{"NOME", Value("BL")}});
  auto& item = Item();
  EXPECT_TRUE(FCOSTO(item, "DE", "V").foreign);
  EXPECT_FALSE(FCOSTO(item, "IT", "V").foreign);
  EXPECT_FALSE(FCOSTO(item, "BL", "V").foreign);
  EXPECT_FALSE(FCOSTO(item, "MISSING", "V").foreign);
}

TEST_F(FcostoTest, DiscountOnlyWhenRulesAreApplied) {
  AddSubject({{"NOME", Value("ROSSI")}});
  AddRule("C", "ROSSI", "", "", "", "ART1", "10+5");
  auto& item = Item();
  EXPECT_EQ(FCOSTO(item, "ROSSI", "V").sconto, "10+5");
  EXPECT_DOUBLE_EQ(FCOSTO(item, "ROSSI", "V").nsconto, 14.5);
  shell::Glob().settings.sconti = false;
  EXPECT_EQ(FCOSTO(item, "ROSSI", "V").sconto, "");
  EXPECT_DOUBLE_EQ(FCOSTO(item, "ROSSI", "V").nsconto, 0);
}

// The rule chosen among several: each case names the rules on file and the
// item's supplier, category and type.
TEST_F(FcostoTest, RulePrecedence) {
  // The members follow the argument order of AddRule: kind, name, supplier, category, type, item,
  // chain.
  struct Rule {
    const char *cf, *nome, *forn, *cat, *tipo, *art, *sconto;
  };
  // An empty `group` means a customer without a group, and an empty `expected` means that no rule
  // may apply.
  const struct {
    const char* what;
    std::vector<Rule> rules;
    const char *group, *forn, *cat, *tipo;
    const char* expected;
  } cases[] = {
      {"supplier before category",
       {{"C", "ROSSI", "", "CAT", "", "", "2"}, {"C", "ROSSI", "ACME", "", "", "", "4"}},
       "", "ACME", "CAT", "", "4"},
      {"item before supplier and category",
       {{"C", "ROSSI", "ACME", "CAT", "", "", "6"}, {"C", "ROSSI", "", "", "", "ART1", "10"}},
       "", "ACME", "CAT", "", "10"},
      {"supplier, category and type",
       {{"C", "ROSSI", "ACME", "CAT", "", "", "6"}, {"C", "ROSSI", "ACME", "CAT", "TIP", "", "7"},
        {"C", "ROSSI", "", "CAT", "TIP", "", "3"}},
       "", "ACME", "CAT", "TIP", "7"},
      {"group's type rule when the customer has none",
       {{"G", "GRP", "", "", "TIP", "", "1"}, {"G", "GRP", "", "", "", "", "0,5"}},
       "GRP", "ACME", "CAT", "TIP", "1"},
      {"group's general rule last",
       {{"G", "GRP", "", "OTHER", "", "", "2"}, {"G", "GRP", "", "", "", "", "0,5"}},
       "GRP", "ACME", "CAT", "TIP", "0,5"},
      {"group with other categories only", {{"G", "GRP", "", "OTHER", "", "", "2"}}, "GRP", "ACME", "CAT", "", ""},
      {"group's item rule applies to its item only", {{"G", "GRP", "", "", "", "B2", "50"}}, "GRP", "", "", "", ""},
      {"group's general rule behind an earlier item rule",
       {{"G", "GRP", "", "", "", "B2", "50"}, {"G", "GRP", "", "", "", "", "0,5"}},
       "GRP", "", "", "", "0,5"},
      {"customer's category before the group's item",
       {{"C", "ROSSI", "", "CAT", "", "", "2"}, {"G", "GRP", "", "", "", "ART1", "10"}},
       "GRP", "", "CAT", "", "2"},
      {"supplier and type without category skips the supplier stage",
       {{"C", "ROSSI", "ACME", "", "", "", "4"}, {"C", "ROSSI", "", "", "TIP", "", "1"}},
       "", "ACME", "", "TIP", "1"},
      {"type with supplier",
       {{"C", "ROSSI", "ACME", "", "", "", "4"}, {"C", "ROSSI", "ACME", "", "TIP", "", "5"},
        {"C", "ROSSI", "", "", "TIP", "", "1"}},
       "", "ACME", "", "TIP", "5"},
      {"earliest of two equal keys",
       {{"C", "ROSSI", "ACME", "", "", "", "4"}, {"C", "ROSSI", "ACME", "", "", "", "9"}},
       "", "ACME", "", "", "4"},
      {"another customer's rule does not apply", {{"C", "ROSSINI", "", "", "", "ART1", "10"}}, "", "", "", "", ""},
      {"no rule", {}, "", "ACME", "CAT", "TIP", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case has a customer and a group of its own, so the rules of the
    // other cases never match.
    const std::string suffix = std::to_string(++n);
    // Only the leading ROSSI is replaced and the rest of the name is kept. In case 13 the customer
    // becomes R13 and ROSSINI becomes R13NI, so the other name still begins with the customer's
    // and a match on the beginning alone would show up as a failure.
    auto rename = [&](std::string nome) {
      if (nome.rfind("ROSSI", 0) == 0) return "R" + suffix + nome.substr(5);
      if (nome == "GRP") return "G" + suffix;
      return nome;
    };
    const std::string customer = rename("ROSSI");
    AddSubject({{"NOME", Value(customer)}, {"GRUPPO", Value(*c.group ? rename(c.group) : "")}});
    // Rules are appended in the order listed, which the cases on equal keys and on an earlier item
    // rule depend on.
    for (const Rule& r : c.rules) AddRule(r.cf, rename(r.nome), r.forn, r.cat, r.tipo, r.art, r.sconto);
    // The item code stays ART1 in every case, so a rule for ART1 names this item and a rule for B2
    // names another.
    auto& item = Item({{"FORN_PRE", Value(c.forn)}, {"COD_M", Value(c.cat)}, {"COD_T", Value(c.tipo)}});
    EXPECT_EQ(FCOSTO(item, customer, "V").sconto, c.expected) << c.what;
  }
}

// The supplier belongs to a group that has a general rule, yet a purchase finds nothing until
// rules of kind F are added.
TEST_F(FcostoTest, SupplierRulesNeverTheGroups) {
  AddSubject({{"NOME", Value("ACME")}, {"GRUPPO", Value("GRP")}});
  AddRule("G", "GRP", "", "", "", "", "5");
  auto& item = Item({{"FORN_PRE", Value("ACME")}});
  EXPECT_EQ(FCOSTO(item, "ACME", "A").sconto, "");
  AddRule("F", "ACME", "", "", "", "ART1", "3");  // an item rule stored with a blank supplier
  EXPECT_EQ(FCOSTO(item, "ACME", "A").sconto, "3");
  AddRule("F", "ACME", "ACME", "", "", "", "8");
  // Asking for item OTHER passes over the ART1 rule, so the supplier rule with 8 is the one that
  // answers.
  EXPECT_EQ(SCONTO("A", "ACME", "", "ACME", "", "", "OTHER").sconto, "8");
}

// A rule names its item by the whole code: right-aligned codes of 13
// characters begin with 12 blanks, so their first 12 characters name no item.
TEST_F(FcostoTest, ItemRulesNameTheWholeCode) {
  AddRule("C", "ROSSI", "", "", "", "ABCDEFGHIJKLMNO", "7");
  EXPECT_EQ(SCONTO("V", "ROSSI", "", "", "", "", "ABCDEFGHIJKLMNO").sconto, "7");
  // This code equals the first 12 characters of the rule's item but is a different item, so
  // sharing that beginning must not be enough.
  EXPECT_EQ(SCONTO("V", "ROSSI", "", "", "", "", "ABCDEFGHIJKL").sconto, "");

  // Two 13-character codes that differ in the last character alone: cut to 12 they would both be
  // blank and look like a rule without an item.
  const std::string five = std::string(12, ' ') + "5", six = std::string(12, ' ') + "6";
  AddRule("C", "ROSSI", "", "", "", five, "10");
  AddRule("C", "ROSSI", "", "VITI", "", "", "3");
  // Item 5 has a rule of its own; the category rule for VITI is there to show that a blank item
  // field is not mistaken for item 6.
  EXPECT_EQ(SCONTO("V", "ROSSI", "", "", "DADI", "", five).sconto, "10");
  EXPECT_EQ(SCONTO("V", "ROSSI", "", "", "DADI", "", six).sconto, "") << "a rule without an item is not item 6's own";
  // With the matching category the same blank-item rule does apply, as a category rule.
  EXPECT_EQ(SCONTO("V", "ROSSI", "", "", "VITI", "", six).sconto, "3");
}

}  // namespace
}  // namespace pricing
