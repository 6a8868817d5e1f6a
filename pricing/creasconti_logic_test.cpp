#include "pricing/creasconti_logic.h"

#include <gtest/gtest.h>

#include "pricing/pricing_test_support.h"

namespace pricing {
namespace {

using db::Value;

// The three fields are the dialog's memory: a test sets `answer_` before a save and reads `shown_`
// and `listed_` after it. `shown_` is never reset by the dialog, so a test that saves more than
// once must clear it itself.
class CreaScontiTest : public testsupport::PricingTest {
 protected:
  // Reads through its own table object, so it sees what was stored and leaves the position of the
  // `rules` under test alone. Each row becomes kind, subject, supplier, category, type, item,
  // label and discount, joined by "|".
  static std::vector<std::string> Rules() {
    TSCONTI t({}, true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back(t.CF() + "|" + rt::RTrim(t.NOME()) + "|" + rt::RTrim(t.FORNITORE()) + "|" +
                    rt::RTrim(t.CATEGORIA()) + "|" + rt::RTrim(t.TIPO()) + "|" + rt::RTrim(t.ART()) + "|" +
                    rt::RTrim(t.DESART()) + "|" + rt::RTrim(t.SCONTO()));
    }
    return out;
  }
  bool shown_ = false;
  bool answer_ = true;
  std::function<bool(items::ITEMS&, const Coverage&)> Dialog() {
    return [this](items::ITEMS& items, const Coverage&) {
      shown_ = true;
      // Cleared on each showing, so the list holds the items of the last dialog and not a sum of
      // several.
      listed_.clear();
      for (items.GoTop(); !items.Eof(); items.Skip()) listed_.push_back(rt::RTrim(items.CODICE()));
      return answer_;
    };
  }
  std::vector<std::string> listed_;
};

TEST_F(CreaScontiTest, NewRulesByKindWithExactKeys) {
  TSCONTI rules;
  // The supplier is left blank on purpose: the stored row must still name ACME as both subject and
  // supplier.
  const RuleSelection supplier{"F", "ACME", "", "VITI", "", "", ""};
  EXPECT_EQ(SaveNewRule(rules, supplier, " 10 + 5 %", Dialog()), RuleSave::kWritten);
  const RuleSelection typed{"C", "ROSSI", "", "VITI", "INOX", "", ""};
  EXPECT_EQ(SaveNewRule(rules, typed, "7", Dialog()), RuleSave::kWritten);
  // All types: its own rule, never the one with a type.
  RuleSelection allTypes = typed;
  // A blank type is part of the key, so this selection must miss the INOX rule saved just before.
  allTypes.type = "";
  EXPECT_FALSE(FindRule(rules, allTypes).has_value());
  EXPECT_EQ(SaveNewRule(rules, allTypes, "3", Dialog()), RuleSave::kWritten);
  EXPECT_EQ(FindRule(rules, typed), "7");
  // Same key again: the discount is replaced, no second row.
  EXPECT_EQ(SaveNewRule(rules, allTypes, "4", Dialog()), RuleSave::kWritten);
  // The subject comes padded, as a list would give it; it must be stored and found like plain
  // "GRP".
  const RuleSelection group{"G", Pad("GRP", 30), "", "", "", "", ""};
  EXPECT_EQ(SaveNewRule(rules, group, "2", Dialog()), RuleSave::kWritten);
  const RuleSelection item{"C", "ROSSI", "", "", "", "ABCDEFGHIJKLMNO", ItemLabel(" ABCDEFGHIJKLMNO ", "VITE  ")};
  EXPECT_EQ(SaveNewRule(rules, item, "5", Dialog()), RuleSave::kWritten);
  // Rows come in key order, not in the order of saving: the item rule, saved last, is first
  // because its category is blank, and the blank type sorts before INOX.
  EXPECT_EQ(Rules(), (std::vector<std::string>{
                         "C|ROSSI||||ABCDEFGHIJKLMNO|[ABCDEFGHIJKLMNO] VITE|5",
                         "C|ROSSI||VITI||||4",
                         "C|ROSSI||VITI|INOX|||7",
                         "F|ACME|ACME|VITI||||10+5",
                         "G|GRP||||||2",
                     }));
  EXPECT_FALSE(shown_);  // no item lacks its list price
}

// A general rule and an item rule of one subject share the key of supplier,
// category and type: saving either one never rewrites the other.
TEST_F(CreaScontiTest, GeneralAndItemRulesAreSavedApart) {
  for (const char* kind : {"G", "C"}) {
    const std::string subject = std::string(kind) == "G" ? "GRP" : "ROSSI";
    // The item rule is there first, so a lookup that took the first record of the shared key would
    // return its 50 for the general rule.
    AddRule(kind, subject, "", "", "", "A1", "50");
    TSCONTI rules;
    const RuleSelection general{kind, subject, "", "", "", "", ""};
    EXPECT_FALSE(FindRule(rules, general).has_value()) << kind;
    EXPECT_EQ(SaveNewRule(rules, general, "5", Dialog()), RuleSave::kWritten) << kind;
    EXPECT_EQ(FindRule(rules, general), "5") << kind;
    // Must replace the 50 of the existing A1 row and fill in its label, leaving the general rule's
    // 5 alone.
    EXPECT_EQ(SaveNewRule(rules, {kind, subject, "", "", "", "A1", "[A1] X"}, "40", Dialog()), RuleSave::kWritten);
    EXPECT_EQ(SaveNewRule(rules, general, "6", Dialog()), RuleSave::kWritten) << kind;
  }
  // Two rows for each subject: the item rule kept its 40 through the last general save, and the
  // general rule went from 5 to 6 without a second row.
  EXPECT_EQ(Rules(), (std::vector<std::string>{
                         "C|ROSSI||||A1|[A1] X|40",
                         "C|ROSSI||||||6",
                         "G|GRP||||A1|[A1] X|40",
                         "G|GRP||||||6",
                     }));
}

TEST_F(CreaScontiTest, RefusesWithoutDiscountOrSubject) {
  TSCONTI rules;
  // Each of these comes to no more than zero: nothing typed, a plain zero, text without a number,
  // and a chain of zeros.
  for (const char* typed : {"", "0", "abc", "0+0"}) {
    EXPECT_EQ(SaveNewRule(rules, {"C", "ROSSI", "", "", "", "", ""}, typed, Dialog()), RuleSave::kBadDiscount)
        << typed;
  }
  // The discount is valid here, so the refusal can only come from the blank subject, and in the
  // next case from the blank kind.
  EXPECT_EQ(SaveNewRule(rules, {"C", "", "", "VITI", "", "", ""}, "10", Dialog()), RuleSave::kNoSubject);
  EXPECT_EQ(SaveNewRule(rules, {"", "ROSSI", "", "", "", "", ""}, "10", Dialog()), RuleSave::kNoSubject);
  EXPECT_TRUE(Rules().empty());
}

TEST_F(CreaScontiTest, ItemsWithoutListPriceAreShownFirst) {
  // Of the three items just A qualifies: B has a price of -1, which is not zero, and C belongs to
  // another category.
  AddItem({{"CODICE", Value("A")}, {"TIPO", Value("I")}, {"COD_M", Value("VITI")}, {"LISTINO1", Value(0.0)}});
  AddItem({{"CODICE", Value("B")}, {"TIPO", Value("I")}, {"COD_M", Value("VITI")}, {"LISTINO1", Value(-1.0)}});
  AddItem({{"CODICE", Value("C")}, {"TIPO", Value("I")}, {"COD_M", Value("DADI")}, {"LISTINO1", Value(0.0)}});
  TSCONTI rules;
  const RuleSelection viti{"C", "ROSSI", "", "VITI", "", "", ""};
  // A refused dialog must leave the rules table empty, even though the items were already locked
  // and listed.
  answer_ = false;
  EXPECT_EQ(SaveNewRule(rules, viti, "10", Dialog()), RuleSave::kNotConfirmed);
  EXPECT_EQ(listed_, std::vector<std::string>{"A"});
  EXPECT_TRUE(Rules().empty());
  answer_ = true;
  EXPECT_EQ(SaveNewRule(rules, viti, "10", Dialog()), RuleSave::kWritten);
  EXPECT_EQ(Rules().size(), 1u);

  // One of them held elsewhere: the user is told, nothing is shown or written.
  items::ITEMS other;
  // Takes A's lock from a second table object; the key is padded to 20 to seek the full code.
  other.SetOrder(std::string_view("CODICE"));
  ASSERT_TRUE(other.Seek(Value(Pad("A", 20))));
  ASSERT_TRUE(other.RLock());
  shown_ = false;
  // BIANCHI has no rule yet, so a write that slipped through would show as a second row.
  const RuleSave held = SaveNewRule(rules, {"C", "BIANCHI", "", "VITI", "", "", ""}, "10", Dialog());
  EXPECT_EQ(held, RuleSave::kItemsHeld);
  EXPECT_FALSE(RuleSaveMessage(held).empty());
  EXPECT_FALSE(shown_);
  EXPECT_EQ(Rules().size(), 1u);
}

TEST_F(CreaScontiTest, CoverageKeys) {
  // With neither supplier nor category the tag is CTIPO, and with no type either the key is empty,
  // which SelectZeroPrices takes as no scope.
  EXPECT_EQ(CoverageOf({"C", "R", "", "", "", "", ""}).tag, "CTIPO");
  EXPECT_EQ(CoverageOf({"C", "R", "", "", "", "", ""}).key, "");
  EXPECT_EQ(CoverageOf({"C", "R", "", "CAT", "T", "", ""}).key, "I" + Pad("CAT", 25) + "T");
  EXPECT_EQ(CoverageOf({"F", "ACME", "", "", "", "", ""}).tag, "FORT");
  // The blank type leaves no trailing padding, while the padding between supplier and category has
  // to stay.
  EXPECT_EQ(CoverageOf({"C", "R", "ACME", "CAT", "", "", ""}).key, Pad("ACME", 30) + "CAT");
  // The item code wins although supplier and category are filled too.
  EXPECT_EQ(CoverageOf({"C", "R", "ACME", "", "", "ABCDEFGHIJKLMNO", ""}).key, "ABCDEFGHIJKLMNO");
}

TEST_F(CreaScontiTest, ChangeAndRemoveTheCurrentRow) {
  AddRule("C", "ROSSI", "", "VITI", "", "", "10");
  TSCONTI rules;
  // The discount is checked before the row, so "0" is refused as a discount wherever the table
  // stands.
  EXPECT_EQ(ChangeRule(rules, "0"), RuleSave::kBadDiscount);
  // Stepping past the last record gives Eof, where both changing and removing must report that
  // there is no row.
  rules.GoBottom();
  rules.Skip(1);
  EXPECT_EQ(ChangeRule(rules, "5"), RuleSave::kNoRow);
  EXPECT_EQ(RemoveRule(rules), RuleSave::kNoRow);
  rules.GoTop();
  TSCONTI other;
  other.GoTop();
  // The lock is held by another table object on the same row, so the change has to come back as
  // locked; it goes through once the lock is released.
  ASSERT_TRUE(other.RLock());
  EXPECT_EQ(ChangeRule(rules, "5"), RuleSave::kLocked);
  other.Unlock();
  EXPECT_EQ(ChangeRule(rules, "5+5"), RuleSave::kWritten);
  // The chain is applied in steps: 100 less 5% is 95, less 5% again is 90.25, so the discount is
  // 9.75 and not 10.
  EXPECT_DOUBLE_EQ(rules.NSCONTO(), 9.75);
  EXPECT_EQ(RemoveRule(rules), RuleSave::kWritten);
  EXPECT_TRUE(Rules().empty());
}

// The window showed ROSSI's discount of 10 when another workstation set it
// to 15: saving 20, as a new rule or as a change, is a clash that writes
// nothing; saved against the 15 it now shows, it goes through. A rule
// another workstation made while the window showed none clashes too.
TEST_F(CreaScontiTest, ASaveWritesOnlyTheDiscountAndNamesAClash) {
  const RuleSelection rossi{"C", "ROSSI", "", "VITI", "", "", ""};
  AddRule("C", "ROSSI", "", "VITI", "", "", "10");
  TSCONTI rules;
  // Kept as the window's view of the rule; it stays at 10 while the stored value moves on.
  const std::string shown = *FindRule(rules, rossi);
  {
    TSCONTI theirs;
    ASSERT_TRUE(FindRule(theirs, rossi).has_value());
    // The other workstation passes the value it sees itself, so its own change to 15 is no clash.
    const std::string was = *FindRule(theirs, rossi);
    ASSERT_EQ(ChangeRule(theirs, "15", &was), RuleSave::kWritten);
  }
  EXPECT_EQ(SaveNewRule(rules, rossi, "20", Dialog(), &shown), RuleSave::kChangedElsewhere);
  // Looks the rule up again so that ChangeRule, which has no selection to go by, starts on ROSSI's
  // row.
  ASSERT_TRUE(FindRule(rules, rossi).has_value());
  EXPECT_EQ(ChangeRule(rules, "20", &shown), RuleSave::kChangedElsewhere);
  EXPECT_EQ(FindRule(rules, rossi), "15");
  EXPECT_EQ(RuleSaveMessage(RuleSave::kChangedElsewhere),
            "Lo sconto è stato modificato da un altro operatore mentre era aperto qui.\rIl campo Sconto ora mostra il "
            "dato salvato: controllare e salvare di nuovo.");
  // The same save as before succeeds once the shown value agrees with the stored 15.
  const std::string now = "15";
  EXPECT_EQ(SaveNewRule(rules, rossi, "20", Dialog(), &now), RuleSave::kWritten);
  EXPECT_EQ(FindRule(rules, rossi), "20");

  const RuleSelection bianchi{"C", "BIANCHI", "", "VITI", "", "", ""};
  const std::string none;
  AddRule("C", "BIANCHI", "", "VITI", "", "", "5");
  // Without the last argument this save would simply turn the 5 into 8.
  EXPECT_EQ(SaveNewRule(rules, bianchi, "8", Dialog(), &none), RuleSave::kChangedElsewhere);
  EXPECT_EQ(FindRule(rules, bianchi), "5");
}

}  // namespace
}  // namespace pricing
