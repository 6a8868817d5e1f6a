/*
 * Runs the reason rules on real tables in a test folder, with a small chart extended by two VAT
 * accounts and a bank. Tests create reasons through NewReason, act on reasons_ and lines_, and
 * compare the stored template as short texts built by Lines(). Questions are answered in advance
 * through sink_, which also records the messages. The account settings set in SetUp steer which
 * VAT lines appear and which kind a hand-made line gets, so changing them changes many
 * expectations.
 */
#include "accounts/reasons_logic.h"

#include <gtest/gtest.h>

#include <optional>

#include "accounts/accounts_test_support.h"
#include "base/globals.h"
#include "platform/ini/ini_file.h"

namespace accounts {
namespace {

using Event = rt::RecordingSink::Event;

class ReasonsTest : public testsupport::AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    SmallChart();
    AddAccount("P", "30. 1.    1", "DEBITI", "ERARIO", "IVA VENDITE");
    AddAccount("P", "30. 1.    2", "DEBITI", "ERARIO", "IVA SOSPESA");
    AddAccount("P", " 7. 2.    1", "LIQUIDITA", "BANCHE", "BANCA UNO");
    shell::AccountSettings& s = shell::Glob().accounts;
    s.ivaV = "30. 1.    1";
    s.ivaS = "30. 1.    2";
    // Left empty on purpose: a type "A" reason must then get a message and no line.
    s.ivaA = "";
    // These three are code prefixes of different lengths: " 5. 1" reaches down to a sub-master,
    // "40" and " 7" cover whole masters.
    s.mastroC = " 5. 1";
    s.mastroF = "40";
    s.mastroCas = " 7";
    // Opened here and not as plain members, because members are constructed before SetUp has
    // prepared the folder and the chart.
    reasons_.emplace();
    lines_.emplace();
  }
  // "ORDINE CONTO DA TC" of each line of `reason`, in order.
  std::vector<std::string> Lines(const std::string& reason) {
    // A table object of its own, so reading the lines does not move lines_ or change its scope.
    CAUCON lines;
    ScopeLines(lines, reason);
    std::vector<std::string> out;
    // Trimming drops a blank kind: a cash line reads "  1  7. 1.    1 A", a customer line of a
    // cash reason ends in "DC".
    for (; !lines.Eof(); lines.Skip(1)) out.push_back(rt::RTrim(lines.ORDINE() + " " + lines.CONTO() + " " + lines.DA() + lines.TC()));
    return out;
  }
  // Adds a reason and leaves both tables on it.
  void NewReason(const std::string& name, const std::string& letter) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(AddReason(*reasons_, *lines_, name, letter), ReasonOutcome::kDone);
  }
  std::vector<std::string> Errors() const { return sink_.Texts(Event::Error); }

  shell::GlobalsGuard globals_;
  std::optional<CAUCON_S> reasons_;
  std::optional<CAUCON> lines_;
};

TEST(ReasonTypes, CaptionsAndTheTwoSuspendedVatTypes) {
  EXPECT_EQ(TypeCaptions(false).size(), 7u);
  EXPECT_EQ(TypeCaptions(true).size(), 9u);
  EXPECT_EQ(TypeCaptions(true)[8], "Incasso Iva sosp.");
  // The round trip would fail if two types shared a caption.
  for (const std::string& c : TypeCaptions(true)) EXPECT_EQ(TypeCaption(TypeLetter(c)), c);
  EXPECT_EQ(TypeCaption("B"), "");
}

TEST_F(ReasonsTest, VatLinesOfEachTypeWhenTheReasonIsMade) {
  struct Case {
    const char* letter;
    std::vector<std::string> lines;
  };
  // A, P and O are not listed, since this SetUp names no account for them.
  const Case cases[] = {
      {"G", {}},
      {"C", {}},
      {"E", {}},
      {"V", {"  1 30. 1.    1 AV"}},
      {"S", {"  1 30. 1.    2 AS"}},
      {"I", {"  1 30. 1.    2 DI", "  2 30. 1.    1 AI"}},
  };
  for (const Case& c : cases) {
    NewReason(std::string("CAUSALE ") + c.letter, c.letter);
    EXPECT_EQ(Lines(std::string("CAUSALE ") + c.letter), c.lines) << c.letter;
  }
  EXPECT_TRUE(Errors().empty());
  CAUCON lines;
  ScopeLines(lines, "CAUSALE V");
  EXPECT_EQ(lines.DESC(), rt::PadR("IVA VENDITE", 30));
  // The stored side is "A", so the button offers the other one.
  EXPECT_EQ(SideButtonCaption(lines), "Dare");
}

TEST_F(ReasonsTest, AnAccountSettingMissingFromTheChartGivesNoLine) {
  NewReason("ACQ", "A");  // Iva_A is not set: no line, and it does not take the chart's first account
  EXPECT_TRUE(Lines("ACQ").empty());
  // A well-formed code that is not in the chart. For "I" the ivaS line is still written as number
  // 1 and only the second one is missing.
  shell::Glob().accounts.ivaV = "30. 1.    9";
  NewReason("INC", "I");
  EXPECT_EQ(Lines("INC"), std::vector<std::string>{"  1 30. 1.    2 DI"});
  // One message from "ACQ" and one from "INC".
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "Il conto Iva selezionato nelle 'Impostazioni Contabili'\rnon esiste nel Piano dei Conti !");
}

TEST_F(ReasonsTest, NamesAreComparedWholeAndLimitedToTheirWidth) {
  NewReason("VENDITE", "G");
  EXPECT_EQ(AddReason(*reasons_, *lines_, "VENDITE", "G"), ReasonOutcome::kRefused);
  // Accepted although "VENDITE" begins with it, because names are compared at their full width.
  NewReason("VEN", "G");
  NewReason("VENDITE ITALIA", "G");
  EXPECT_EQ(AddReason(*reasons_, *lines_, std::string(31, 'X'), "G"), ReasonOutcome::kRefused);
  // A blank name is refused silently, which is why only two messages are expected below.
  EXPECT_EQ(AddReason(*reasons_, *lines_, "  ", "G"), ReasonOutcome::kRefused);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"La causale esiste già nella tabella",
                                                "Il nome della causale può avere al massimo 30 caratteri !"}));
  reasons_->SetOrder("CAUSALE");
  EXPECT_EQ(reasons_->CountLive(), 3u);
}

TEST_F(ReasonsTest, LinesAddedByHandTakeTheirNumberSideAndKind) {
  NewReason("VENDITA", "V");
  // The VAT line was number 1 on side "A": it moves to 2, and the new line takes 1 on side "D".
  ASSERT_EQ(AddLine(*reasons_, *lines_, " 5. 1.   12", "ROSSI SPA"), ReasonOutcome::kDone);
  // The new line comes before the final VAT line, on the other side.
  EXPECT_EQ(Lines("VENDITA"), (std::vector<std::string>{"  1  5. 1.   12 D", "  2 30. 1.    1 AV"}));

  NewReason("GIRO", "G");
  // With no line yet the side is "A"; the next line takes the opposite of that first one.
  ASSERT_EQ(AddLine(*reasons_, *lines_, " 7. 1.    1", "CASSA"), ReasonOutcome::kDone);
  ASSERT_EQ(AddLine(*reasons_, *lines_, " 7. 2.    1", "BANCA"), ReasonOutcome::kDone);
  EXPECT_EQ(Lines("GIRO"), (std::vector<std::string>{"  1  7. 1.    1 A", "  2  7. 2.    1 D"}));

  NewReason("INCASSO", "C");
  // One code for each case: under the cash master, under mastroC, under mastroF, and under none of
  // them. Only the cash one gets no kind. The last three share side "D" because each is set
  // against the first line.
  for (const char* code : {" 7. 1.    1", " 5. 1.   12", "40. 1.    1", "60. 1.    1"}) {
    ASSERT_EQ(AddLine(*reasons_, *lines_, code, "X"), ReasonOutcome::kDone);
  }
  EXPECT_EQ(Lines("INCASSO"), (std::vector<std::string>{"  1  7. 1.    1 A", "  2  5. 1.   12 DC",
                                                        "  3 40. 1.    1 DC", "  4 60. 1.    1 DC"}));
}

TEST_F(ReasonsTest, WithoutAReasonNoLineIsWritten) {
  // One step past the last record puts the table at end of file, where there is no current reason.
  reasons_->GoBottom();
  reasons_->Skip(1);
  EXPECT_EQ(AddLine(*reasons_, *lines_, " 7. 1.    1", "CASSA"), ReasonOutcome::kRefused);
  lines_->SetOrder("CAUSALE");
  EXPECT_EQ(lines_->CountLive(), 0u);
}

TEST_F(ReasonsTest, RemovingRenumbersAndVatLinesStay) {
  NewReason("GIRO", "G");
  for (const char* code : {" 7. 1.    1", " 7. 2.    1", " 5. 1.    3"}) AddLine(*reasons_, *lines_, code, "X");
  ScopeLines(*lines_, "GIRO");
  // Stands on number 2 of 3, so the deletion leaves a gap and the old third line must become 2.
  // Its side stays "D".
  lines_->Skip(1);
  ASSERT_EQ(DeleteLine(*lines_), ReasonOutcome::kDone);
  EXPECT_EQ(Lines("GIRO"), (std::vector<std::string>{"  1  7. 1.    1 A", "  2  5. 1.    3 D"}));

  NewReason("VENDITA", "V");
  ScopeLines(*lines_, "VENDITA");
  EXPECT_EQ(DeleteLine(*lines_), ReasonOutcome::kRefused);
  EXPECT_EQ(Lines("VENDITA").size(), 1u);
  // The one message comes from the refused VAT line; the earlier removal raised none.
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ReasonsTest, MovingAndSwitchingSides) {
  NewReason("GIRO", "G");
  for (const char* code : {" 7. 1.    1", " 7. 2.    1"}) AddLine(*reasons_, *lines_, code, "X");
  ScopeLines(*lines_, "GIRO");
  EXPECT_EQ(MoveLine(*lines_, -1), ReasonOutcome::kRefused);
  ASSERT_EQ(MoveLine(*lines_, 1), ReasonOutcome::kDone);
  // After the move the table is still on the same line, now numbered 2, so a second step down is
  // refused. The two lines swapped numbers, not contents.
  EXPECT_EQ(lines_->CONTO(), " 7. 1.    1");
  EXPECT_EQ(lines_->ORDINE(), "  2");
  EXPECT_EQ(MoveLine(*lines_, 1), ReasonOutcome::kRefused);
  EXPECT_EQ(Lines("GIRO"), (std::vector<std::string>{"  1  7. 2.    1 D", "  2  7. 1.    1 A"}));
  ASSERT_EQ(ToggleSide(*lines_), ReasonOutcome::kDone);
  EXPECT_EQ(SideButtonCaption(*lines_), "Avere");
  ASSERT_EQ(ToggleSide(*lines_), ReasonOutcome::kDone);
  EXPECT_EQ(lines_->DA(), "A");
}

TEST_F(ReasonsTest, DeletingAReasonTakesAllItsLinesAndNoOther) {
  NewReason("INC", "I");
  NewReason("VENDITA", "V");
  reasons_->SetOrder("CAUSALE");
  ASSERT_TRUE(reasons_->Seek(rt::PadR("VENDITA", 30)));
  // Answering No must leave the reason and its lines in place for the second attempt.
  sink_.AnswerNext(false);
  EXPECT_EQ(DeleteReason(*reasons_, *lines_), ReasonOutcome::kRefused);
  sink_.AnswerNext(true);
  ASSERT_EQ(DeleteReason(*reasons_, *lines_), ReasonOutcome::kDone);
  EXPECT_TRUE(Lines("VENDITA").empty());
  // "INC" has lines on the same VAT accounts and keeps both of them.
  EXPECT_EQ(Lines("INC").size(), 2u);
  EXPECT_EQ(reasons_->CAUSALE(), rt::PadR("INC", 30));
}

TEST_F(ReasonsTest, SettingsCheckAsksAndOnlyAnAdministratorSwitchesItOff) {
  shell::Globals& g = shell::Glob();
  g.dataFolder = folders_.data;
  g.parameterTest = true;
  // Without "Z" a No is not obeyed: a warning appears and the check stays on.
  g.rightsLetter = "V";
  sink_.AnswerNext(false);
  ReasonsSettingsCheck();
  EXPECT_TRUE(g.parameterTest);
  ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Question)[0].find("\r- Sottoconto Iva Corrispettivi (non impostato)\r"), std::string::npos);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);

  g.rightsLetter = "Z";
  // For an administrator too, Yes keeps the check running.
  sink_.AnswerNext(true);
  ReasonsSettingsCheck();
  EXPECT_TRUE(g.parameterTest);
  sink_.AnswerNext(false);
  ReasonsSettingsCheck();
  EXPECT_FALSE(g.parameterTest);
  EXPECT_EQ(ini::IniFile(g.SharedIni()).GetString("MagG", "TesP"), "N");
  ReasonsSettingsCheck();  // switched off: no more questions
  // One question for each of the first three calls; the fourth returns before asking.
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 3u);
}

}  // namespace
}  // namespace accounts
