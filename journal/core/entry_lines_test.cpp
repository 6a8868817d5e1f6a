/*
 * Checks the editing rules of an entry's lines without a form or a database: code formatting, VAT
 * arithmetic, the edits of a line and the totals. The line tests append lines, change them through
 * the setters and read them back with At() or through the Totals that Recalculate() returns. Where
 * a lookup is needed, scripted services stand in for the chart, the VAT table and the pickers; the
 * other tests run an EntryLines with no services at all. State lasts within a test, so later
 * expectations there depend on the earlier edits and on picks already used up.
 */
#include "journal/core/entry_lines.h"

#include <gtest/gtest.h>

#include <map>

#include "accounts/pdc.h"
#include "platform/rt/text.h"

namespace journal {
namespace {

// A chart of two accounts and a VAT table of three codes; the pickers answer
// from a script and count their openings.
struct FakeServices {
  // Keys are in the 11-character form, with parts of 2, 2 and 5 characters right-aligned between
  // dots. The find is exact, so a typed "1.2.3" matches only once it has been padded.
  std::map<std::string, Account> chart{{" 1. 2.    3", {" 1. 2.    3", "CLIENTI ROSSI"}},
                                       {"60.10.    1", {"60.10.    1", "MERCI C/ACQUISTI"}}};
  std::map<std::string, VatCode> vat{{"22", {"22", 22, "S"}}, {"22N", {"22N", 22, "N"}}, {"10", {"10", 10, "S"}}};
  // Answers are used up from the front, one for each opening; an empty script means the picker was
  // closed without a choice.
  std::vector<std::optional<Account>> accountPicks;
  std::vector<std::optional<VatCode>> vatPicks;
  std::vector<std::string> nodesOpened;
  int vatPickerOpened = 0;

  // The lambdas that use the tables and scripts capture this object's address, so it must outlive
  // the EntryLines built from them and must not be moved. A test can still refill the scripts
  // after Make().
  LineServices Make() {
    LineServices s;
    s.findAccount = [this](const std::string& c) -> std::optional<Account> {
      auto it = chart.find(c);
      return it == chart.end() ? std::nullopt : std::optional<Account>(it->second);
    };
    // Codes under master 1 have a node of their own; others, the empty code included, give the
    // root "".
    s.accountNode = [](const std::string& c) { return c.substr(0, 2) == " 1" ? std::string("P MASTRO 1") : ""; };
    s.pickAccount = [this](const std::string& node) -> std::optional<Account> {
      // Recorded before the script is consulted, so an opening that is closed without a choice
      // shows up too.
      nodesOpened.push_back(node);
      if (accountPicks.empty()) return std::nullopt;
      auto a = accountPicks.front();
      accountPicks.erase(accountPicks.begin());
      return a;
    };
    s.findVat = [this](const std::string& c) -> std::optional<VatCode> {
      auto it = vat.find(c);
      return it == vat.end() ? std::nullopt : std::optional<VatCode>(it->second);
    };
    s.pickVat = [this](const std::string&) -> std::optional<VatCode> {
      ++vatPickerOpened;
      if (vatPicks.empty()) return std::nullopt;
      auto v = vatPicks.front();
      vatPicks.erase(vatPicks.begin());
      return v;
    };
    return s;
  }
};

// Fills the fields directly, bypassing the line rules, so a test can start from amounts and VAT
// that the setters would not leave. The account stays empty.
Line MakeLine(std::string da, double dare, double avere, std::string code = "", double rate = 0,
              std::string det = "", double iva = 0) {
  Line l;
  l.da = std::move(da);
  l.dare = dare;
  l.avere = avere;
  l.codIva = std::move(code);
  l.aliva = rate;
  l.ivaDet = std::move(det);
  l.iva = iva;
  return l;
}

// Codes as the line rules bring what is typed to the chart's form.
TEST(AccountCodeTest, PartsAreRightAlignedToTheirWidths) {
  struct Case {
    const char* typed;
    const char* code;
  };
  // A part too long for its width loses its tail ("123" becomes "12"), an empty middle part
  // becomes blanks, and parts not typed are not added: "1" stays the two-character master " 1".
  for (const Case& c : {Case{"1.2.3", " 1. 2.    3"}, Case{" 60.10.1 ", "60.10.    1"}, Case{"1", " 1"},
                        Case{"1.2", " 1. 2"}, Case{"123.4.567890", "12. 4.56789"}, Case{"1..3", " 1.  .    3"}}) {
    EXPECT_EQ(accounts::CCONTO(rt::AllTrim(c.typed)), c.code) << c.typed;
  }
}

TEST(LineVatTest, ContainedForNonDeductibleOnTopOtherwise) {
  struct Case {
    double amount, rate;
    const char* det;
    double vat;
  };
  // Contained VAT is the amount less its net: 122 - 122 / 1.22 = 22, and 33.33 - 33.33 / 1.04 =
  // 1.2819, kept as 1.28. On top, 10.05 at 10% is 1.005 and must round up to 1.01. A blank flag
  // counts as on top.
  for (const Case& c : {Case{122, 22, "N", 22.00}, Case{100, 22, "S", 22.00}, Case{100, 22, "", 22.00},
                        Case{100, 0, "S", 0}, Case{0, 22, "S", 0}, Case{10.05, 10, "S", 1.01},
                        Case{33.33, 4, "N", 1.28}}) {
    EXPECT_DOUBLE_EQ(LineVat(c.amount, c.rate, c.det), c.vat) << c.amount << " " << c.det;
  }
}

TEST(EntryLinesTest, AccountFoundTakesChartDescriptionElsePickerOnItsNode) {
  FakeServices f;
  EntryLines lines(f.Make());
  const int a = lines.Append(Line{});
  EXPECT_EQ(lines.SetAccount(a, "1.2.3"), " 1. 2.    3");
  EXPECT_EQ(lines.At(a).descon, "CLIENTI ROSSI");
  EXPECT_TRUE(f.nodesOpened.empty());

  // A master typed: the picker opens on its node; the choice stands.
  f.accountPicks = {Account{"60.10.    1", "MERCI C/ACQUISTI"}};
  EXPECT_EQ(lines.SetAccount(a, "1"), "60.10.    1");
  EXPECT_EQ(f.nodesOpened, std::vector<std::string>{"P MASTRO 1"});

  // Closed without a choice: account and description blank.
  f.nodesOpened.clear();
  // The code is complete but not in the chart, and the one scripted pick was used above, so the
  // picker opens on the root and answers nothing.
  EXPECT_EQ(lines.SetAccount(a, "99.99.99999"), "");
  EXPECT_EQ(lines.At(a).descon, "");
  EXPECT_EQ(f.nodesOpened, std::vector<std::string>{""});

  // A master chosen in the tree opens the picker once more on it; choosing
  // the same master again keeps it.
  f.nodesOpened.clear();
  f.accountPicks = {Account{" 1", "CLIENTI"}, Account{" 1", "CLIENTI"}};
  EXPECT_EQ(lines.SetAccount(a, ""), " 1");
  EXPECT_EQ(lines.At(a).descon, "CLIENTI");
  EXPECT_EQ(f.nodesOpened, (std::vector<std::string>{"", "P MASTRO 1"}));
}

TEST(EntryLinesTest, SideMovesTheAmountAndClearsTheVat) {
  EntryLines lines;
  const int a = lines.Append(MakeLine("D", 100, 0, "22", 22, "S", 22));
  lines.SetSide(a, "a");
  EXPECT_EQ(lines.At(a).da, "A");
  EXPECT_EQ(lines.At(a).avere, 100);
  EXPECT_EQ(lines.At(a).dare, 0);
  EXPECT_EQ(lines.At(a).codIva, "");
  EXPECT_EQ(lines.At(a).aliva, 0);
  EXPECT_EQ(lines.At(a).iva, 0);
  EXPECT_EQ(lines.At(a).ivaDet, "S");  // the flag stays
  lines.SetSide(a, "x");
  EXPECT_EQ(lines.At(a).da, "D");
  EXPECT_EQ(lines.At(a).dare, 100);
  EXPECT_EQ(lines.At(a).avere, 0);
}

TEST(EntryLinesTest, AmountsAndVatCodesFollowTheLineRules) {
  struct Case {
    const char* name;
    const char* type;
    Line line;
    char column;
    double typed;
    double dare, avere, iva;
  };
  const Case cases[] = {
      {"deductible on top", "", MakeLine("D", 0, 0, "22", 22, "S"), 'D', 100, 100, 0, 22},
      {"non-deductible contained", "", MakeLine("D", 0, 0, "22N", 22, "N"), 'D', 122, 122, 0, 22},
      {"credit column of a credit line", "", MakeLine("A", 0, 0, "10", 10, "S"), 'A', 50, 0, 50, 5},
      {"wrong column gives 0", "", MakeLine("D", 0, 0, "22", 22, "S"), 'A', 100, 0, 0, 0},
      {"type E keeps no VAT", "E", MakeLine("D", 0, 0, "22", 22, "S"), 'D', 100, 100, 0, 0},
      {"no rate no VAT", "", MakeLine("D", 0, 0), 'D', 100, 100, 0, 0},
  };
  for (const Case& c : cases) {
    EntryLines lines;
    // Set before the amount is typed, because SetAmount() works out the line's VAT at that moment
    // and type "E" has to be known by then.
    lines.SetReasonType(c.type);
    const int a = lines.Append(c.line);
    lines.SetAmount(a, c.column, c.typed);
    EXPECT_DOUBLE_EQ(lines.At(a).dare, c.dare) << c.name;
    EXPECT_DOUBLE_EQ(lines.At(a).avere, c.avere) << c.name;
    EXPECT_DOUBLE_EQ(lines.At(a).iva, c.iva) << c.name;
  }
}

TEST(EntryLinesTest, VatCodeLookedUpOrPickedOrBlank) {
  FakeServices f;
  EntryLines lines(f.Make());
  const int a = lines.Append(MakeLine("D", 122, 0));
  EXPECT_EQ(lines.SetVatCode(a, " 22n"), "22N");  // upper-cased, leading blanks off
  EXPECT_DOUBLE_EQ(lines.At(a).iva, 22);
  EXPECT_EQ(lines.At(a).ivaDet, "N");
  EXPECT_EQ(f.vatPickerOpened, 0);

  f.vatPicks = {VatCode{"10", 10, "S"}};
  // "77" is not in the table, so the picker's choice replaces it, and the VAT is worked out again
  // on the amount already there: 10% of 122 is 12.2.
  EXPECT_EQ(lines.SetVatCode(a, "77"), "10");
  EXPECT_DOUBLE_EQ(lines.At(a).iva, 12.2);
  EXPECT_EQ(f.vatPickerOpened, 1);

  // Picker closed without a choice: blank code, rate 0, VAT 0, blank flag.
  EXPECT_EQ(lines.SetVatCode(a, "77"), "");
  EXPECT_EQ(lines.At(a).aliva, 0);
  EXPECT_EQ(lines.At(a).iva, 0);
  EXPECT_EQ(lines.At(a).ivaDet, "");

  EXPECT_EQ(lines.SetVatCode(a, ""), "");
  // Still 2, one for each "77" typed: a blank code clears the line without opening the picker.
  EXPECT_EQ(f.vatPickerOpened, 2);

  lines.SetReasonType("E");
  // Type "E" keeps the code and its rate on the line; just the VAT amount is 0.
  EXPECT_EQ(lines.SetVatCode(a, "22"), "22");
  EXPECT_EQ(lines.At(a).aliva, 22);
  EXPECT_EQ(lines.At(a).iva, 0);
}

TEST(EntryLinesTest, TotalsBalanceAndVatLine) {
  struct Case {
    const char* name;
    const char* type;
    std::vector<Line> lines;
    double dare, avere, iva, balance;
    const char* side;
    bool dueButton;
  };
  // Balance is debit minus credit plus signed VAT: the purchase gives 100 - 122 + 22 = 0, the sale
  // 122 - 100 - 22 = 0. Under type "E" the VAT total still reports the 22 already on the line, but
  // the balance leaves it out. The due-date button needs a balanced entry with at least one line,
  // hence false for the empty one.
  const Case cases[] = {
      {"purchase", "A", {MakeLine("D", 100, 0, "22", 22, "S", 22), MakeLine("A", 0, 122)}, 100, 122, 22, 0, "", true},
      {"sale", "V", {MakeLine("D", 122, 0), MakeLine("A", 0, 100, "22", 22, "S", 22)}, 122, 100, -22, 0, "", true},
      {"non-deductible VAT stays out", "", {MakeLine("D", 122, 0, "22N", 22, "N", 22), MakeLine("A", 0, 122)},
       122, 122, 0, 0, "", true},
      {"type E ignores the VAT", "E", {MakeLine("D", 100, 0, "22", 22, "S", 22), MakeLine("A", 0, 100)}, 100, 100,
       22, 0, "", true},
      {"0.0009 is zero", "", {MakeLine("D", 100.0009, 0), MakeLine("A", 0, 100)}, 100.0009, 100, 0, 0, "", true},
      {"0.002 is debit", "", {MakeLine("D", 100.002, 0), MakeLine("A", 0, 100)}, 100.002, 100, 0, 0.002, "Dare",
       false},
      {"credit left over", "", {MakeLine("D", 10, 0), MakeLine("A", 0, 25)}, 10, 25, 0, -15, "Avere", false},
      {"no lines", "", {}, 0, 0, 0, 0, "", false},
  };
  for (const Case& c : cases) {
    EntryLines lines;
    lines.SetReasonType(c.type);
    for (const Line& l : c.lines) lines.Append(l);
    const Totals t = lines.Recalculate();
    EXPECT_NEAR(t.dare, c.dare, 1e-9) << c.name;
    EXPECT_NEAR(t.avere, c.avere, 1e-9) << c.name;
    EXPECT_NEAR(t.iva, c.iva, 1e-9) << c.name;
    // Looser than the other checks, so the 0.0009 case passes whether the balance keeps the
    // residue or is set to zero.
    EXPECT_NEAR(t.balance, c.balance, 1e-3) << c.name;
    EXPECT_EQ(t.side, c.side) << c.name;
    EXPECT_EQ(t.dueDatesButton, c.dueButton) << c.name;
    EXPECT_EQ(t.Balanced(), std::string(c.side).empty()) << c.name;
    // The VAT line posts exactly the VAT the balance counts.
    EXPECT_NEAR(lines.Vat().dare - lines.Vat().avere, std::string(c.type) == "E" ? 0 : c.iva, 1e-9) << c.name;
  }
}

TEST(EntryLinesTest, RecalculateClearsWrongSideAmountsAndMovesTheVatLine) {
  EntryLines lines;
  // The 40 sits on the credit side of a debit line; SetAmount() would not leave it there, so it
  // tests the clean-up in Recalculate().
  const int a = lines.Append(MakeLine("D", 100, 40, "22", 22, "S", 22));
  const int b = lines.Append(MakeLine("A", 0, 122));
  lines.Vat().kind = "A";
  lines.Recalculate();
  EXPECT_EQ(lines.At(a).avere, 0);
  EXPECT_DOUBLE_EQ(lines.Vat().dare, 22);
  EXPECT_DOUBLE_EQ(lines.Vat().avere, 0);
  // The VAT total changes sign: the whole amount moves to the credit side.
  lines.SetSide(a, "A");
  lines.SetVatCode(a, "");
  // Written directly, since a line without a code or rate would get no VAT from the setters. On a
  // credit line the 30 counts as -30 in the total, and the VAT line shows it as a positive 30 in
  // credit.
  lines.At(a).iva = 30;
  lines.At(a).ivaDet = "S";
  lines.Recalculate();
  EXPECT_DOUBLE_EQ(lines.Vat().dare, 0);
  EXPECT_DOUBLE_EQ(lines.Vat().avere, 30);
  // Removing every line leaves nothing to count and no due-date button.
  lines.Remove(a);
  lines.Remove(b);
  const Totals t = lines.Recalculate();
  EXPECT_EQ(t.dare, 0);
  EXPECT_EQ(t.balance, 0);
  EXPECT_FALSE(t.dueDatesButton);
  EXPECT_TRUE(lines.Visible().empty());
  EXPECT_EQ(lines.All().size(), 2u);  // kept, flagged, for the save
}

}  // namespace
}  // namespace journal
