#include "documents/lists/movimenti_logic.h"

#include <algorithm>

#include "documents/lists/lists_test_support.h"

namespace documents::lists {
namespace {

using testsupport::Header;

class ListLogicTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC"});
    MOVIDOC t;
    AddHeader(t, {"BVF", "ROSSI", "1", "G1", "", 3});
    AddHeader(t, {"BVF", "ROSSI SPA", "2", "G2", "", 4});
    AddHeader(t, {"BVF", "BIANCHI", "12", "G1", "", 5});
    AddHeader(t, {"BVD", "ROSSI", "3", "G1", "", 2});
    AddHeader(t, {"BAF", "ROSSI", "4", "", "", 6});
    AddHeader(t, {"PVF", "ROSSI", "5", "G1", "", 7});
    AddHeader(t, {"PAF", "ROSSI", "6", "", "", 8});
    AddHeader(t, {"PVD", "BIANCHI", "7", "G3", "", 9});
  }
  std::vector<std::string> View(const std::string& side, Tab tab, const std::string& filter) {
    MOVIDOC t({}, true, true);
    ApplyScope(t, ScopeFor(side, tab, filter));
    return Numbers(t);
  }
  static std::string Party(const std::string& name) { return rt::PadR(name, 30); }
};

TEST_F(ListLogicTest, EachTabShowsItsKindSideAndFilter) {
  struct Case {
    std::string side;
    Tab tab;
    std::string filter;
    std::vector<std::string> numbers;
  };
  const Case cases[] = {
      {"V", Tab::kInvoices, "", {"1", "2", "12"}},
      {"V", Tab::kDdt, "", {"3"}},
      {"A", Tab::kInvoices, "", {"4"}},
      {"V", Tab::kCreditNotes, "", {}},
      // Every payment record of the side, whatever kind it paid.
      {"V", Tab::kPayments, "", {"7", "5"}},
      {"A", Tab::kPayments, "", {"6"}},
      // The party exactly: ROSSI never shows ROSSI SPA.
      {"V", Tab::kInvoices, Party("ROSSI"), {"1"}},
      {"V", Tab::kInvoices, "=*G1" + std::string(10, ' '), {"1", "12"}},
      // A filtered payments page shows both sides.
      {"V", Tab::kPayments, Party("ROSSI"), {"6", "5"}},
      {"A", Tab::kPayments, "=*G1" + std::string(10, ' '), {"5"}},
  };
  MOVIDOC t({}, true, true);
  for (const Case& c : cases) {
    EXPECT_EQ(View(c.side, c.tab, c.filter), c.numbers) << c.side << static_cast<int>(c.tab) << "[" << c.filter << "]";
    // A record set by its number is on the page exactly when the view holds it.
    for (uint32_t r = 1; r <= t.LastRec(); ++r) {
      ASSERT_TRUE(t.GoTo(r));
      const bool held = std::ranges::count(c.numbers, rt::AllTrim(t.NUMDOC())) == 1;
      EXPECT_EQ(PageShows(t, c.side, c.tab, c.filter), held)
          << c.side << static_cast<int>(c.tab) << "[" << c.filter << "] " << t.CAUSALE() << " " << t.NUMDOC();
    }
  }
}

TEST_F(ListLogicTest, FilterTogglesReplaceEachOtherAndSwitchOff) {
  FilterState s;
  EXPECT_FALSE(ToggleParty(s, "   "));
  EXPECT_TRUE(s.cfiltsog.empty());

  ASSERT_TRUE(ToggleParty(s, Party("ROSSI")));
  EXPECT_EQ(s.cfiltsog, Party("ROSSI"));
  EXPECT_EQ(s.partyPicture, "Tutti");
  ASSERT_TRUE(ToggleParty(s, Party("ROSSI")));
  EXPECT_TRUE(s.cfiltsog.empty());
  EXPECT_EQ(s.partyPicture, "Uno");

  // The related filter replaces the party filter and resets its button.
  ToggleParty(s, Party("ROSSI"));
  ASSERT_TRUE(ToggleRelated(s, "G1", ""));
  EXPECT_EQ(s.cfiltsog, "=*G1");
  EXPECT_EQ(s.relatedPicture, "TuttiDoc");
  EXPECT_EQ(s.partyPicture, "Uno");
  // ... and the party filter the related one.
  ASSERT_TRUE(ToggleParty(s, Party("ROSSI")));
  EXPECT_EQ(s.relatedPicture, "UnoDoc");
  ToggleRelated(s, "G1", "");
  ASSERT_TRUE(ToggleRelated(s, "G1", ""));
  EXPECT_TRUE(s.cfiltsog.empty());
  EXPECT_EQ(s.relatedPicture, "UnoDoc");
  EXPECT_TRUE(sink_.Entries().empty());

  // No group: a warning and nothing else; an other movement: a warning and
  // the list filtered again with no change of filter.
  EXPECT_FALSE(ToggleRelated(s, "  ", ""));
  EXPECT_TRUE(ToggleRelated(s, "G9", "X"));
  EXPECT_TRUE(s.cfiltsog.empty());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            (std::vector<std::string>{"Non esistono documenti correlati",
                                      "I documenti correlati sono visibili tra i 'Movimenti Diversi'"}));
}

TEST_F(ListLogicTest, SearchesSeekInTheTabAndFallBackToItsLastRecord) {
  MOVIDOC t({}, true, true);
  // The number 12 is the key B, V, F, 13 blanks and the two digits.
  EXPECT_EQ(NumberKey("12"), std::string(13, ' ') + "12");
  EXPECT_TRUE(SearchList(t, "V", "B", "F", false, "12"));
  EXPECT_EQ(rt::AllTrim(t.NUMDOC()), "12");
  // Number 3 is a DDT: not on the Invoices page, whose last record remains.
  EXPECT_FALSE(SearchList(t, "V", "B", "F", false, "3"));
  EXPECT_EQ(rt::AllTrim(t.CAUSALE()), "BVF");
  EXPECT_EQ(rt::AllTrim(t.NOME()), "BIANCHI");
  // A name is found by its beginning.
  EXPECT_TRUE(SearchList(t, "V", "B", "F", true, "BIA"));
  EXPECT_EQ(rt::AllTrim(t.NUMDOC()), "12");
  // Payment records are walked: number and name.
  EXPECT_TRUE(SearchList(t, "V", "P", "", false, "5"));
  EXPECT_EQ(rt::AllTrim(t.CAUSALE()), "PVF");
  EXPECT_TRUE(SearchList(t, "V", "P", "", true, "BIAN"));
  EXPECT_EQ(rt::AllTrim(t.NUMDOC()), "7");
  EXPECT_FALSE(SearchList(t, "V", "P", "", true, "VERDI"));
  EXPECT_FALSE(t.Eof());
}

TEST_F(ListLogicTest, ComputedColumns) {
  MOVIDOC t;
  struct Case {
    std::string numdoc, sez, causale, nome, tonome;
    double importo, iva, sconto;
    std::string nDoc, viewTo;
    double amount;
  };
  const Case cases[] = {
      {"12", "A", "BVF", "ROSSI", "", 100, 22, 10, "12-A", "ROSSI", 109.80},
      // Stored with its section, as the form and the batch store it: shown once.
      {"13-A", "A", "BVF", "ROSSI", "", 100, 22, 10, "13-A", "ROSSI", 109.80},
      {"12", "", "BVF", "ROSSI", "DEPOSITO", 100, 0, 0, "12", "ROSSI", 100},
      // Internal movements show their destination, unless it is empty.
      {"7", "", "SIS", "ROSSI", "DEPOSITO", 0, 0, 0, "7", "DEPOSITO", 0},
      {"8", "", "SIS", "ROSSI", "", 50, 11, 0, "8", "ROSSI", 61},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(t.Append());
    t.NUMDOC(rt::PadL(c.numdoc, kDocNumberWidth));
    t.SEZ(c.sez);
    t.CAUSALE(c.causale);
    t.NOME(c.nome);
    t.TONOME(c.tonome);
    t.IMPORTO(c.importo);
    t.IVA(c.iva);
    t.SCONTO(c.sconto);
    EXPECT_EQ(N_DOC(t), c.nDoc);
    EXPECT_EQ(rt::AllTrim(VIEW_TO(t)), c.viewTo);
    EXPECT_DOUBLE_EQ(CALC_IMPORTO(t), c.amount) << c.numdoc;
    t.Commit();
    t.Unlock();
  }
}

}  // namespace
}  // namespace documents::lists
