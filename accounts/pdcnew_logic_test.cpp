/*
 * Drives PdcNewLogic as its dialog would, without widgets. A test builds it from six preset texts,
 * calls Leave for each field in the order a user walks them, and reads state() in between to see
 * codes, focus and enabled fields. Salva then gives the finished account, or nothing while
 * something is missing. The chart comes from SmallChart, so the proposed numbers in the
 * expectations depend on its accounts. Messages gather in sink_, shared by all the logic objects
 * of one test.
 */
#include "accounts/pdcnew_logic.h"

#include <gtest/gtest.h>

#include "accounts/accounts_test_support.h"

namespace accounts {
namespace {

using Input = PdcNewLogic::Input;
using Event = rt::RecordingSink::Event;

// The small chart is filled in only after the base fixture's own SetUp. Errors() keeps the order
// in which messages were raised, which the tests compare.
class PdcNewTest : public testsupport::AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    SmallChart();
  }
  std::vector<std::string> Errors() const { return sink_.Texts(Event::Error); }
};

// The second argument is the width. An empty code counts as zero, and a result that needs one more
// digit than the width gives no value instead of a cut one.
TEST(NextCode, OneMoreRightAlignedOrNothingWhenItNoLongerFits) {
  EXPECT_EQ(NextCode("", 5), "    1");
  EXPECT_EQ(NextCode("   12", 5), "   13");
  EXPECT_EQ(NextCode(" 9", 2), "10");
  EXPECT_EQ(NextCode("99", 2), std::nullopt);
  EXPECT_EQ(NextCode("99999", 5), std::nullopt);
}

TEST_F(PdcNewTest, SubMasterPresetLeadsToTheDescriptionThenTheNextNumber) {
  // The first text packs the side letter, a two-character master and a two-character sub-master:
  // "P 5. 1" gives " 5" and " 1". With both levels known, the description is the first field left
  // to fill.
  PdcNewLogic d({"P 5. 1", "P", "CREDITI", "CLIENTI ITALIA", "", ""});
  EXPECT_EQ(d.state().masterCode, " 5");
  EXPECT_EQ(d.state().subCode, " 1");
  EXPECT_FALSE(d.state().master);
  EXPECT_FALSE(d.state().masterCodeOn);
  EXPECT_TRUE(d.state().descriptionOn);
  EXPECT_EQ(d.state().focus, Input::kDescription);
  EXPECT_FALSE(d.state().salva);
  EXPECT_EQ(d.SideCaption(), "Patrimoniale");

  d.Leave(Input::kDescription, "verdi snc");
  EXPECT_EQ(d.state().description, "VERDI SNC");
  // The last number in use under " 5. 1" is 12, so 13 is proposed, right-aligned in five
  // characters.
  EXPECT_EQ(d.state().number, "   13");
  EXPECT_EQ(d.state().focus, Input::kNumber);
  EXPECT_FALSE(d.state().salva);
  // Proposing a number is not enough to enable Salva: the number field has to be left, even with
  // its text unchanged.
  d.Leave(Input::kNumber, d.state().number);
  EXPECT_TRUE(d.state().salva);
  const std::optional<PdcNewResult> r = d.Salva();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ok);
  // Two, two and five characters joined by dots make an 11-character code, blanks included.
  EXPECT_EQ(r->codice, " 5. 1.   13");
  EXPECT_EQ(r->desMastro, "CREDITI");
  EXPECT_EQ(r->desStrino, "CLIENTI ITALIA");
  EXPECT_EQ(r->desSubcon, "VERDI SNC");
  EXPECT_EQ(r->pe, "P");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(PdcNewTest, MasterPresetChoosesAnExistingSubMasterAndProposesTheName) {
  // Only the master is preset here, so the sub-master must be chosen first. The fifth text is the
  // proposed name, seen in the description once that choice is made.
  PdcNewLogic d({"P 5", "P", "CREDITI", "", "ACME SRL", ""});
  EXPECT_EQ(d.state().focus, Input::kSubMaster);
  EXPECT_EQ(d.state().subs, (std::vector<std::string>{"CLIENTI ESTERO", "CLIENTI ITALIA"}));
  // Lower-case input still finds the stored name. An existing sub-master brings its own code, so
  // focus skips the code field and goes on to the description.
  d.Leave(Input::kSubMaster, "clienti estero");
  EXPECT_EQ(d.state().subCode, " 2");
  EXPECT_FALSE(d.state().master);
  EXPECT_EQ(d.state().description, "ACME SRL");
  EXPECT_EQ(d.state().focus, Input::kDescription);
}

TEST_F(PdcNewTest, NewLevelsAreNumberedAfterTheHighestUnderTheirParent) {
  PdcNewLogic d({"P", "P", "", "", "", ""});
  EXPECT_EQ(d.state().masters, (std::vector<std::string>{"CREDITI", "LIQUIDITA"}));
  // The highest master of the whole chart is 70, on the other side.
  d.Leave(Input::kMaster, "debiti");
  EXPECT_EQ(d.state().masterText, "DEBITI");
  EXPECT_EQ(d.state().masterCode, "71");
  EXPECT_FALSE(d.state().master);
  EXPECT_TRUE(d.state().masterCodeOn);
  d.Leave(Input::kMasterCode, "71");
  EXPECT_EQ(d.state().focus, Input::kSubMaster);
  d.Leave(Input::kSubMaster, "fornitori");
  // The new master has no sub-masters yet, so numbering under it starts at 1.
  EXPECT_EQ(d.state().subCode, " 1");
  d.Leave(Input::kSubMasterCode, "1");
  d.Leave(Input::kDescription, "alfa");
  EXPECT_EQ(d.state().number, "    1");
  d.Leave(Input::kNumber, "1");
  // Codes typed without blanks ("1" and "1") come out padded to their widths, as " 1" and "    1".
  EXPECT_EQ(d.Salva()->codice, "71. 1.    1");
}

TEST_F(PdcNewTest, DescriptionsAreComparedWhole) {
  // "CRED" is a new master, not the existing CREDITI.
  PdcNewLogic d({"P", "P", "", "", "", ""});
  d.Leave(Input::kMaster, "cred");
  EXPECT_TRUE(d.state().masterCodeOn);
  EXPECT_EQ(d.state().masterCode, "71");

  // "BIANCHI" is not refused because "BIANCHI SRL" exists; "BIANCHI SRL" is.
  PdcNewLogic e({"P 5. 1", "P", "CREDITI", "CLIENTI ITALIA", "", ""});
  e.Leave(Input::kDescription, "bianchi srl");
  EXPECT_EQ(Errors(), std::vector<std::string>{"Il Conto \"BIANCHI SRL\" esiste già nel Mastrino \"CLIENTI ITALIA\" anno 2024"});
  // A refused description is cleared and keeps the focus, so the next Leave is a second try at the
  // same field.
  EXPECT_EQ(e.state().description, "");
  EXPECT_EQ(e.state().focus, Input::kDescription);
  e.Leave(Input::kDescription, "bianchi");
  EXPECT_EQ(e.state().description, "BIANCHI");
  EXPECT_TRUE(e.state().numberOn);
}

TEST_F(PdcNewTest, TakenCodesAreRefusedAndALeadingZeroIsAnotherCode) {
  PdcNewLogic d({"P", "P", "", "", "", ""});
  d.Leave(Input::kMaster, "debiti");
  // "5" is the same code as the stored " 5" and is refused, while "05" differs as text and is
  // accepted.
  d.Leave(Input::kMasterCode, "5");
  EXPECT_EQ(d.state().masterCode, "");
  EXPECT_EQ(d.state().focus, Input::kMasterCode);
  d.Leave(Input::kMasterCode, "05");
  EXPECT_EQ(d.state().masterCode, "05");
  EXPECT_FALSE(d.state().masterCodeOn);

  PdcNewLogic s({"P 5", "P", "CREDITI", "", "", ""});
  s.Leave(Input::kSubMaster, "clienti nuovi");
  EXPECT_EQ(s.state().subCode, " 3");
  // "2" is taken and only adds a message; the retry with "3" lets the entry go on to the number.
  s.Leave(Input::kSubMasterCode, "2");
  s.Leave(Input::kSubMasterCode, "3");
  s.Leave(Input::kDescription, "uno");
  s.Leave(Input::kNumber, "1");

  PdcNewLogic n({"P 5. 1", "P", "CREDITI", "CLIENTI ITALIA", "", ""});
  n.Leave(Input::kDescription, "nuovo");
  n.Leave(Input::kNumber, "12");
  EXPECT_EQ(n.state().number, "");
  // Refusing the number empties it but leaves Salva enabled. It is the call to Salva that finds
  // the gap, disables itself and sends the focus back.
  EXPECT_TRUE(n.state().salva);
  EXPECT_EQ(n.Salva(), std::nullopt);  // no number: the dialog stays open
  EXPECT_FALSE(n.state().salva);
  EXPECT_EQ(n.state().focus, Input::kNumber);
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "Il codice \"5\" è già stato assegnato ad un altro Mastro",
                          "Il codice \"2 \" è già stato assegnato ad un altro Mastrino",
                          "Il codice \"12\" è già stato assegnato ad un altro Conto",
                      }));
}

TEST_F(PdcNewTest, PresetCodeNeedsADescriptionBeforeSalva) {
  // The sixth text is a whole preset code. Its last five characters become the number, the field
  // is closed, and Salva is enabled from the start although the description is still empty.
  PdcNewLogic d({"P 5. 1", "P", "CREDITI", "CLIENTI ITALIA", "", " 5. 1.   46"});
  EXPECT_EQ(d.state().number, "   46");
  EXPECT_FALSE(d.state().numberOn);
  EXPECT_TRUE(d.state().salva);
  EXPECT_EQ(d.Salva(), std::nullopt);
  d.Leave(Input::kDescription, "x");
  // The preset code stands: this chart's own proposal would be 13.
  EXPECT_FALSE(d.state().numberOn);
  EXPECT_EQ(d.Salva()->codice, " 5. 1.   46");
}

TEST_F(PdcNewTest, NoFreeMasterCodeIsSaidAndNothingIsCut) {
  // The account is on side E while the new master is for side P: numbering looks at both sides.
  // After 99 the next master would need three digits, so none is proposed and the code field stays
  // open for typing.
  AddAccount("E", "99. 1.    1", "ULTIMO", "ULTIMO", "ULTIMO");
  PdcNewLogic d({"P", "P", "", "", "", ""});
  d.Leave(Input::kMaster, "altro");
  EXPECT_EQ(d.state().masterCode, "");
  EXPECT_TRUE(d.state().masterCodeOn);
  EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
}  // namespace accounts
