/*
 * Checks how entry lines are proposed from a document, a reason's template and the chart of
 * accounts, and how stored lines are loaded back, on the tables of a year folder. SetUp fills the
 * chart and the VAT codes; Lines() gives an EntryLines whose lookups read those tables and whose
 * pickers are counted and closed without a choice. Tests run a proposal, then compare the visible
 * lines, often through ExpectLines, and read the VAT line apart through Vat(). The picker counts
 * add up over a whole test, so a check on them covers every proposal made before it.
 */
#include "journal/core/proposals.h"

#include "accounts/journal_test_support.h"

namespace journal {
namespace {

class ProposalsTest : public testsupport::JournalYearTest {
 protected:
  void SetUp() override {
    MakeJournalYear();
    Account(" 1. 1.    1", "ROSSI SPA");
    Account(" 1. 1.    2", "BIANCHI SRL");
    Account(" 2. 1.    1", "CASSA");
    Account(" 3. 1.    1", "ERARIO C/IVA VENDITE");
    // The "E" keeps the two revenue accounts out of the balance sheet. The opening balance test
    // counts on exactly four accounts written without it.
    Account("70. 1.    1", "RICAVI MERCI", "E");
    Account("70. 1.    2", "RICAVI SERVIZI", "E");
    Vat("22", 22, "S");
    Vat("10", 10, "S");
    Vat("4N", 4, "N");
  }
  EntryLines Lines(const char* type) {
    LineServices s;
    // The callbacks hold this, so the lines must not outlive the fixture. Each lookup goes through
    // Tables() anew and opens the table again, so it also sees accounts a test adds later.
    s.findAccount = [this](const std::string& c) { return Tables().FindAccount(c); };
    s.findVat = [this](const std::string& c) { return Tables().FindVat(c); };
    // Returns no account, as when the clerk closes the picker. The count shows whether a code was
    // resolved without asking.
    s.pickAccount = [this](const std::string&) {
      ++pickerOpened_;
      return std::optional<journal::Account>();
    };
    s.pickVat = [this](const std::string&) {
      ++vatPickerOpened_;
      return std::optional<VatCode>();
    };
    EntryLines lines(s);
    // The type decides whether a template's VAT line is taken out of the visible lines, so it is
    // set before any proposal is made.
    lines.SetReasonType(type);
    return lines;
  }
  // One visible line as wanted. The field iva is the VAT amount, not the rate: code "10" on 50
  // gives 5.
  struct Expect {
    std::string conto, da;
    double dare, avere;
    std::string codIva;
    double iva;
  };
  void ExpectLines(const EntryLines& lines, const std::vector<Expect>& want, const std::string& name) {
    const std::vector<int> v = lines.Visible();
    // The sizes must agree before the loop indexes want with positions of v. A failed ASSERT
    // leaves only this helper, so the calling test goes on, and the name tells which case failed.
    ASSERT_EQ(v.size(), want.size()) << name;
    for (size_t i = 0; i < v.size(); ++i) {
      // Visible() gives indexes into the lines and not the lines themselves, so the position i
      // counts only in want.
      const Line& l = lines.At(v[i]);
      EXPECT_EQ(l.conto, want[i].conto) << name << " line " << i;
      EXPECT_EQ(l.da, want[i].da) << name << " line " << i;
      EXPECT_DOUBLE_EQ(l.dare, want[i].dare) << name << " line " << i;
      EXPECT_DOUBLE_EQ(l.avere, want[i].avere) << name << " line " << i;
      EXPECT_EQ(l.codIva, want[i].codIva) << name << " line " << i;
      EXPECT_DOUBLE_EQ(l.iva, want[i].iva) << name << " line " << i;
    }
  }

  YearTables Tables() const { return YearTables(folders_.year); }
  int pickerOpened_ = 0;
  int vatPickerOpened_ = 0;
};

TEST(DocumentKeyTest, KindSideAndMasterByDocument) {
  struct Case {
    const char* causale;
    const char* key;
  };
  // A key is kind, side and master. PVF with master " 1" gives "C", "A", " 1", while BVF has a
  // blank kind and side "D". An N in third place turns the side round from the F of the same
  // document, and the keys ending in X have no master at all.
  for (const Case& c : {Case{"PVF", "CA 1"}, Case{"PAF", "CD 2"}, Case{"PVN", "CD 1"}, Case{"PAN", "CA 2"},
                        Case{"PVX", "CD"}, Case{"PAX", "CA"}, Case{"BVF", " D 1"}, Case{"BAF", " A 2"},
                        Case{"BVN", " A 1"}, Case{"BAN", " D 2"}, Case{"BVD", " A 1"}}) {
    const bool sale = std::string(c.causale)[1] == 'V';
    EXPECT_EQ(DocumentKey(c.causale, sale ? " 1" : " 2"), c.key) << c.causale;
  }
}

TEST_F(ProposalsTest, DocumentReasonsListedInKeyOrderOnceWhenAdjacent) {
  // The first line, with blank kind, side "D" and account " 1", has the key " D 1", which is what
  // BVF asks for with master " 1".
  Reason("VENDITE", "V", {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
  // Both lines begin with " D 1" (the second is " D 1. 1"), so the reason matches twice in a row
  // and must still be listed once.
  Reason("VENDITE DOPPIA", "V", {{" 1", "CLIENTE", "D", ""}, {" 1. 1", "CLIENTE 2", "D", ""}});
  // Kind "C" on the credit side makes this line "CA 1", the key of PVF. The cash line has side "D"
  // and a blank kind, so it answers neither PVF nor BAF.
  Reason("INCASSO", "G", {{" 1", "CLIENTE", "A", "C"}, {" 2. 1.    1", "CASSA", "D", ""}});
  std::string applied;
  EXPECT_EQ(DocumentReasons(Tables(), "BVF", " 1", &applied),
            (std::vector<std::string>{"VENDITE", "VENDITE DOPPIA"}));
  EXPECT_EQ(applied, "VENDITE");
  EXPECT_EQ(DocumentReasons(Tables(), "PVF", " 1", &applied), std::vector<std::string>{"INCASSO"});
  // No line begins with " A 2". The name left in applied by the earlier calls must be emptied, or
  // a caller would apply a reason that was not offered.
  EXPECT_TRUE(DocumentReasons(Tables(), "BAF", " 2", &applied).empty());
  EXPECT_EQ(applied, "");
}

TEST_F(ProposalsTest, DocumentLinesFromTemplateAmountAndVatRows) {
  const std::vector<TemplateLine> sale = {{"", "", " 1", "CLIENTE", "D", ""},
                                          {"", "", "70. 1.    1", "RICAVI", "A", ""},
                                          {"", "", " 3. 1.    1", "IVA", "A", "V"}};
  const std::vector<TemplateLine> four = {{"", "", " 1", "CLIENTE", "D", ""},
                                          {"", "", "70. 1.    1", "RICAVI", "A", ""},
                                          {"", "", "70. 1.    2", "SERVIZI", "A", ""},
                                          {"", "", " 3. 1.    1", "IVA", "A", "V"}};
  const std::vector<TemplateLine> payment = {{"", "", " 1", "CLIENTE", "A", "C"},
                                             {"", "", " 2. 1.    1", "CASSA", "D", ""}};
  struct Case {
    const char* name;
    const char* type;
    std::vector<TemplateLine> templ;
    std::vector<VatRow> rows;
    std::vector<Expect> want;
    std::string vatKind;
  };
  // The amount is 177 in every case because two rates give 100 + 22 + 50 + 5. With more rows than
  // revenue lines, the last revenue account is repeated for the second row; with fewer, the line
  // without a row takes the whole 177. Types E and G make no VAT line: under E the code "22" stays
  // with no VAT, and the template's VAT line shows as an ordinary one.
  const Case cases[] = {
      {"invoice of two rates",
       "V",
       sale,
       {{"22", 100}, {"10", 50}},
       {{" 1. 1.    1", "D", 177, 0, "", 0},
        {"70. 1.    1", "A", 0, 100, "22", 22},
        {"70. 1.    1", "A", 0, 50, "10", 5}},
       "V"},
      {"payment without rows",
       "G",
       payment,
       {},
       {{" 1. 1.    1", "A", 0, 177, "", 0}, {" 2. 1.    1", "D", 177, 0, "", 0}},
       ""},
      {"four lines one row",
       "V",
       four,
       {{"22", 100}},
       {{" 1. 1.    1", "D", 177, 0, "", 0},
        {"70. 1.    1", "A", 0, 100, "22", 22},
        {"70. 1.    2", "A", 0, 177, "", 0}},
       "V"},
      {"type E keeps codes without VAT",
       "E",
       sale,
       {{"22", 100}},
       {{" 1. 1.    1", "D", 177, 0, "", 0},
        {"70. 1.    1", "A", 0, 100, "22", 0},
        {" 3. 1.    1", "A", 0, 177, "", 0}},
       ""},
      {"VAT reason of two lines", "V", {sale[0], sale[2]}, {{"22", 100}}, {{" 1. 1.    1", "D", 177, 0, "", 0}}, "V"},
      {"single template line", "G", {sale[0]}, {{"22", 100}}, {{" 1. 1.    1", "D", 177, 0, "", 0}}, ""},
      {"row without code", "V", sale, {{"", 100}}, {{" 1. 1.    1", "D", 177, 0, "", 0}, {"70. 1.    1", "A", 0, 100, "", 0}}, "V"},
      {"non-deductible row on top", "V", sale, {{"4N", 100}},
       {{" 1. 1.    1", "D", 177, 0, "", 0}, {"70. 1.    1", "A", 0, 100, "4N", 4}}, "V"},
  };
  for (const Case& c : cases) {
    EntryLines lines = Lines(c.type);
    // No document key is given here, so the subject's account goes on the first template line,
    // which is the customer's in all these templates.
    ProposeFromDocument(lines, {c.templ, " 1. 1.    1", "ROSSI SPA", 177, c.rows});
    ExpectLines(lines, c.want, c.name);
    EXPECT_EQ(lines.Vat().kind, c.vatKind) << c.name;
  }
  // Every account in the cases is complete and in the chart, so none of the proposals may have
  // asked the clerk.
  EXPECT_EQ(pickerOpened_, 0);
}

// The customer's line is the one the reason was offered for, wherever the
// reasons window put it: first, second (deleted and added again: a new line
// goes just before the VAT line) or after two revenue lines. It takes the
// whole amount on its side; the revenue lines take the VAT rows in their
// order, the last line is the VAT line.
TEST_F(ProposalsTest, TheCustomersLineIsTheOneOfTheDocumentsKeyWhereverItStands) {
  const TemplateLine customer{"", "", " 1", "CLIENTE", "D", ""};
  const TemplateLine goods{"", "", "70. 1.    1", "RICAVI", "A", ""};
  const TemplateLine services{"", "", "70. 1.    2", "SERVIZI", "A", ""};
  const TemplateLine vat{"", "", " 3. 1.    1", "IVA", "A", "V"};
  struct Templ {
    const char* name;
    std::vector<TemplateLine> lines;
  };
  // The same four lines in three orders. The wanted lines below are one list for all three, with
  // the customer on top, so the proposal must also bring that line to the front.
  const Templ templates[] = {{"customer first", {customer, goods, services, vat}},
                             {"customer second", {goods, customer, services, vat}},
                             {"customer after the revenue lines", {goods, services, customer, vat}}};
  struct Rows {
    const char* name;
    std::vector<VatRow> rows;
    double amount;
    std::vector<Expect> want;
  };
  // The customer takes the total, 122 = 100 + 22 or 177 = 100 + 22 + 50 + 5. With one row the
  // goods line takes it and the services line, left without a row, gets the whole 122; with two
  // rows each revenue line has its own.
  const Rows rowSets[] = {
      {"one VAT row",
       {{"22", 100}},
       122,
       {{" 1. 1.    1", "D", 122, 0, "", 0}, {"70. 1.    1", "A", 0, 100, "22", 22}, {"70. 1.    2", "A", 0, 122, "", 0}}},
      {"two VAT rows",
       {{"22", 100}, {"10", 50}},
       177,
       {{" 1. 1.    1", "D", 177, 0, "", 0}, {"70. 1.    1", "A", 0, 100, "22", 22}, {"70. 1.    2", "A", 0, 50, "10", 5}}},
  };
  for (const Templ& t : templates) {
    for (const Rows& r : rowSets) {
      EntryLines lines = Lines("V");
      // The key is " D 1", which only the customer's template line matches: the revenue and VAT
      // lines are on side "A".
      ProposeFromDocument(lines, {t.lines, " 1. 1.    1", "ROSSI SPA", r.amount, r.rows, DocumentKey("BVF", " 1")});
      ExpectLines(lines, r.want, std::string(t.name) + ", " + r.name);
      EXPECT_EQ(lines.Vat().kind, "V") << t.name;
      EXPECT_EQ(lines.Vat().conto, " 3. 1.    1") << t.name;
      EXPECT_EQ(lines.Vat().da, "A") << t.name;
    }
  }
  // A supplier's line second in a purchase reason: on the credit side.
  Account("60. 1.    1", "ACQUISTI MERCI", "C");
  const std::vector<TemplateLine> purchase = {{"", "", "60. 1.    1", "ACQUISTI", "D", ""},
                                              {"", "", " 2", "FORNITORE", "A", ""},
                                              {"", "", " 3. 1.    1", "IVA", "D", "A"}};
  EntryLines bought = Lines("A");
  // The key " A 2" finds the supplier's template line. The account given belongs to master 1 and
  // still lands there, so the line is matched on the template's own account and not on the
  // subject's.
  ProposeFromDocument(bought, {purchase, " 1. 1.    2", "BIANCHI SRL", 122, {{"22", 100}}, DocumentKey("BAF", " 2")});
  ExpectLines(bought, {{" 1. 1.    2", "A", 0, 122, "", 0}, {"60. 1.    1", "D", 100, 0, "22", 22}}, "purchase");
}

TEST_F(ProposalsTest, DocumentProposalRulesOnAccountsAndVatCodes) {
  const std::vector<TemplateLine> sale = {{"", "", " 1", "CLIENTE", "D", ""},
                                          {"", "", "70. 1.    1", "RICAVI", "A", ""},
                                          {"", "", " 3. 1.    1", "IVA", "A", "V"}};
  EntryLines lines = Lines("V");
  // The description "ROSSI" differs from the chart's on purpose, to show which of the two is kept,
  // and "99" is a code SetUp did not write.
  ProposeFromDocument(lines, {sale, " 1. 1.    1", "ROSSI", 122, {{"99", 100}}});
  // A complete account takes the chart's description; a VAT code the table
  // does not hold opens the picker, and closed without a choice no VAT is made.
  EXPECT_EQ(lines.At(0).descon, "ROSSI SPA");
  EXPECT_EQ(lines.At(1).descon, "RICAVI MERCI");
  EXPECT_EQ(vatPickerOpened_, 1);
  EXPECT_EQ(lines.At(1).codIva, "");
  EXPECT_EQ(lines.At(1).iva, 0);
  // A subject without an account takes the template's line, a master: the picker opens.
  EntryLines own = Lines("V");
  // The count was still 0 after the first proposal, whose accounts were all complete, so the one
  // opening comes from the bare master " 1" here. With nothing chosen the account stays empty.
  ProposeFromDocument(own, {sale, "", "NUOVO CLIENTE", 122, {}});
  EXPECT_EQ(pickerOpened_, 1);
  EXPECT_EQ(own.At(0).conto, "");
}

TEST_F(ProposalsTest, TemplateLinesOfAReasonWithZeroAmounts) {
  struct Case {
    const char* type;
    std::vector<TemplateLine> templ;
    size_t lines;
    std::string vatKind, vatAccount;
  };
  const std::vector<TemplateLine> settle = {{"", "", " 3. 1.    1", "IVA A", "D", "I"},
                                            {"", "", " 2. 1.    1", "CASSA", "A", ""},
                                            {"", "", " 3. 1.    1", "IVA V", "A", "I"}};
  const std::vector<TemplateLine> pa = {{"", "", " 1. 1.    1", "CLI", "D", ""},
                                        {"", "", "70. 1.    1", "RIC", "A", ""},
                                        {"", "", " 3. 1.    1", "IVA", "A", "P"}};
  for (const Case& c : {Case{"I", settle, 1, "I", " 3. 1.    1"}, Case{"P", pa, 2, "P", " 3. 1.    1"},
                        Case{"G", settle, 3, "", ""}}) {
    EntryLines lines = Lines(c.type);
    ProposeFromTemplate(lines, c.templ);
    EXPECT_EQ(lines.Visible().size(), c.lines) << c.type;
    EXPECT_EQ(lines.Vat().kind, c.vatKind) << c.type;
    EXPECT_EQ(lines.Vat().conto, c.vatAccount) << c.type;
    for (int i : lines.Visible()) {
      EXPECT_EQ(lines.At(i).dare + lines.At(i).avere, 0);
      // Without a document there is no subject to describe a line, so the text must come from the
      // chart or the template.
      EXPECT_FALSE(lines.At(i).descon.empty());
    }
  }
  EXPECT_EQ(pickerOpened_, 0);
}

TEST_F(ProposalsTest, OpeningBalanceProposesEveryBalanceSheetAccountOnCredit) {
  EntryLines lines = Lines("B");
  // The chart holds six accounts, and the two written with "E" must not appear. The first and last
  // codes checked below show that the lines follow code order.
  ProposeOpeningBalance(lines, Tables());
  ASSERT_EQ(lines.Visible().size(), 4u);
  EXPECT_EQ(lines.At(0).conto, " 1. 1.    1");
  EXPECT_EQ(lines.At(3).conto, " 3. 1.    1");
  for (int i : lines.Visible()) EXPECT_EQ(lines.At(i).da, "A");
}

TEST_F(ProposalsTest, StoredLinesLoadWithRecordsAndTheVatLineApart) {
  // The entry number is stored right-aligned in 12 characters, here eleven blanks and "7", and is
  // compared at that width.
  const std::string prot = rt::PadL("7", 12);
  auto line = [&](const char* prot12, const char* conto, const char* da, double dare, double avere, const char* tipoc) {
    Put("PNOTAD", {{"NUMPROT", S(prot12)}, {"CONTO", S(conto)}, {"DA", S(da)}, {"DARE", N(dare)},
                   {"AVERE", N(avere)}, {"TIPOC", S(tipoc)}, {"DESCON", S(conto)}});
  };
  line(prot.c_str(), " 1. 1.    1", "D", 122, 0, "");
  // A record of entry 8 between those of entry 7: it must be skipped, and it makes the record
  // numbers differ from the line positions.
  line(rt::PadL("8", 12).c_str(), " 9. 9.    9", "D", 5, 0, "");
  line(prot.c_str(), "70. 1.    1", "A", 0, 100, "b");
  line(prot.c_str(), " 3. 1.    1", "A", 0, 22, "V");
  line(prot.c_str(), " 2. 1.    1", "D", 1, 0, "B");
  EntryLines lines = Lines("V");
  // Kinds "", "b" and "B" load as visible lines, and only "V" goes to the VAT line, even though it
  // is stored before the last visible one.
  ASSERT_TRUE(LoadStoredLines(lines, folders_.year, prot));
  ExpectLines(lines, {{" 1. 1.    1", "D", 122, 0, "", 0}, {"70. 1.    1", "A", 0, 100, "", 0},
                      {" 2. 1.    1", "D", 1, 0, "", 0}},
              "stored");
  EXPECT_EQ(lines.At(0).nrec, 1u);
  // The second visible line is record 3 because record 2 belongs to entry 8. The VAT line keeps
  // its own number, 4.
  EXPECT_EQ(lines.At(1).nrec, 3u);
  EXPECT_EQ(lines.Vat().nrec, 4u);
  EXPECT_EQ(lines.Vat().kind, "V");
  EXPECT_DOUBLE_EQ(lines.Vat().avere, 22);
  // The number without its leading blanks is another entry.
  EntryLines none = Lines("V");
  // An entry with no records is not a failure: the load returns true and leaves the lines empty.
  ASSERT_TRUE(LoadStoredLines(none, folders_.year, "7"));
  EXPECT_TRUE(none.All().empty());
}

}  // namespace
}  // namespace journal
