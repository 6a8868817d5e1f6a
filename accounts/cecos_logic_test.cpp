/*
 * Exercises the parsing of a share and the saving and deleting of centres on a real table in a
 * test year. Messages and answers pass through the recording sink: a test queues the user's answer
 * before the call and reads the warnings or questions afterwards. CECOSTO opens the table
 * separately, so its size tells how many centres were really stored.
 */
#include "accounts/cecos_logic.h"

#include <gtest/gtest.h>

#include <optional>

#include "accounts/accounts_test_support.h"
#include "accounts/cecosto.h"

namespace accounts {
namespace {

using Event = rt::RecordingSink::Event;

class CecosTest : public testsupport::AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    // The table is opened only after the base class has made the year that holds it.
    table_.emplace();
  }
  std::vector<std::string> Warnings() const { return sink_.Texts(Event::Warning); }
  std::optional<CECO> table_;
};

TEST(CheckShare, PercentagesFromZeroToAHundredWithEitherSeparator) {
  struct Case {
    const char* typed;
    bool ok;
    double share;
  };
  const Case cases[] = {{"", true, 0},        {"50", true, 50},      {"12,5", true, 12.5}, {"12.5", true, 12.5},
                        {"100", true, 100},   {"100,1", false, 0},   {"-1", false, 0},     {"abc", false, 0},
                        {"1,2,3", false, 0}, {" 33,3 ", true, 33.3}};
  for (const Case& c : cases) {
    // No valid share is negative, so a result that CheckShare failed to write would show up in the
    // comparison.
    double share = -7;
    const auto refusal = CheckShare(c.typed, &share);
    EXPECT_EQ(!refusal, c.ok) << c.typed;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(share, c.share) << c.typed;
    } else {
      EXPECT_EQ(refusal->field, "CSPEGE");
    }
  }
}

TEST_F(CecosTest, AHundredPassesMoreIsStoredAndSaid) {
  EXPECT_EQ(SaveCostCentre(*table_, "S", "PRODUZIONE", 33.3, "ROSSI"), CecoSave::kSaved);
  EXPECT_EQ(SaveCostCentre(*table_, "S", "MAGAZZINO", 33.3, ""), CecoSave::kSaved);
  EXPECT_EQ(SaveCostCentre(*table_, "S", "UFFICIO", 33.4, ""), CecoSave::kSaved);  // exactly 100
  EXPECT_TRUE(Warnings().empty());
  // The three centres above make 1000 tenths; this one brings the total to 1001.
  EXPECT_EQ(SaveCostCentre(*table_, "S", "VENDITE", 0.1, ""), CecoSave::kOver100);
  // Four centres, not three: the one that went over 100 was stored all the same.
  EXPECT_EQ(CECOSTO().size(), 4u);
  // Salva again in the same dialog: the centre now exists.
  EXPECT_EQ(SaveCostCentre(*table_, "S", "VENDITE", 0.1, ""), CecoSave::kDuplicate);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Il totale dela ripartizione spese generali supera il 100 % !",
                                                  "Cento di Costo già inserito"}));
}

TEST_F(CecosTest, DescriptionsAreComparedWholeAndAChangeKeepsTheDescription) {
  ASSERT_EQ(SaveCostCentre(*table_, "S", "Magazzino", 10, ""), CecoSave::kSaved);
  // "Mag" begins the name already stored, yet it counts as new because the search pads it to 35
  // characters.
  EXPECT_EQ(SaveCostCentre(*table_, "S", "Mag", 10, ""), CecoSave::kSaved);
  EXPECT_EQ(SaveCostCentre(*table_, "S", "Magazzino", 10, ""), CecoSave::kDuplicate);
  EXPECT_EQ(SaveCostCentre(*table_, "S", "   ", 10, ""), CecoSave::kEmpty);
  table_->SetOrder("CECO");
  ASSERT_TRUE(table_->Seek(rt::PadR("Magazzino", 35)));
  // Mode "M" works on the record found above. The duplicate search meets that same record and must
  // let it pass.
  EXPECT_EQ(SaveCostCentre(*table_, "M", "Magazzino", 25, "BIANCHI"), CecoSave::kSaved);
  ASSERT_TRUE(table_->Seek(rt::PadR("Magazzino", 35)));
  EXPECT_DOUBLE_EQ(table_->SPEGE(), 25);
  EXPECT_EQ(table_->RESP(), rt::PadR("BIANCHI", 25));
  EXPECT_EQ(CECOSTO().size(), 2u);
}

TEST_F(CecosTest, DeletionIsAskedFirst) {
  ASSERT_EQ(SaveCostCentre(*table_, "S", "MAGAZZINO", 10, ""), CecoSave::kSaved);
  table_->GoTop();
  sink_.AnswerNext(false);
  EXPECT_FALSE(DeleteCostCentre(*table_));
  // A declined deletion leaves the table on its record, so the second call needs no new
  // positioning.
  sink_.AnswerNext(true);
  EXPECT_TRUE(DeleteCostCentre(*table_));
  EXPECT_TRUE(CECOSTO().empty());
  EXPECT_EQ(sink_.Texts(Event::Question)[0], "Questo 'Centro di Costo' sarà canncellato,\r\rconfermi?");
}

}  // namespace
}  // namespace accounts
