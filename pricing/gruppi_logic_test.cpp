/*
 * Tests the saving, listing and deleting of groups through the same functions the window uses,
 * with the recording sink supplying the answers to confirmations and keeping the messages. The
 * delete test opens a second registry table to hold a lock, then reads the customers back by
 * record number.
 */
#include "pricing/gruppi_logic.h"

#include <gtest/gtest.h>

#include "pricing/fcosto.h"
#include "pricing/pricing_test_support.h"

namespace pricing {
namespace {

using db::Value;
using Event = rt::RecordingSink::Event;

// Needs nothing beyond the year and helpers of the base; the alias gives the tests a name of their
// own.
class GruppiTest : public testsupport::PricingTest {};

TEST_F(GruppiTest, SaveTrimsCutsAndRefusesDuplicates) {
  GRUS groups;
  EXPECT_EQ(SaveGroup(groups, "   "), GroupSave::kEmpty);
  EXPECT_EQ(SaveGroup(groups, "  GROSSISTI"), GroupSave::kWritten);
  EXPECT_EQ(SaveGroup(groups, "GROSSISTI"), GroupSave::kDuplicate);
  EXPECT_EQ(SaveGroup(groups, "GROSSISTI NORD"), GroupSave::kWritten);  // longer than an existing one
  EXPECT_EQ(SaveGroup(groups, "ABCDEFGHIJKLMNOPQRST"), GroupSave::kWritten);
  // Differs from the previous name only after the 15th character, so both are stored as
  // ABCDEFGHIJKLMNO.
  EXPECT_EQ(SaveGroup(groups, "ABCDEFGHIJKLMNOXXXXX"), GroupSave::kDuplicate);
  // Two errors for two duplicates: the empty name at the start left no message.
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{"Gruppo di Sconto già inserito", "Gruppo di Sconto già inserito"}));
  EXPECT_EQ(BOXGRUPPI(true), (std::vector<std::string>{kNoGroup, Pad("ABCDEFGHIJKLMNO", 30), Pad("GROSSISTI", 30),
                                                       Pad("GROSSISTI NORD", 30)}));
}

TEST_F(GruppiTest, BoxOfAnEmptyTable) {
  EXPECT_EQ(BOXGRUPPI(true), std::vector<std::string>{kNoGroup});
  EXPECT_TRUE(BOXGRUPPI(false).empty());
}

TEST_F(GruppiTest, DeleteTakesTheGroupFromCustomersNotHeldAndKeepsRules) {
  GRUS groups;
  ASSERT_EQ(SaveGroup(groups, "GRP"), GroupSave::kWritten);
  AddRule("G", "GRP", "", "", "", "", "5");
  const uint32_t a = AddSubject({{"NOME", Value("A")}, {"T1", Value("X")}, {"GRUPPO", Value("GRP")}});
  const uint32_t b = AddSubject({{"NOME", Value("B")}, {"T1", Value("X")}, {"GRUPPO", Value("GRP")}});
  const uint32_t c = AddSubject({{"NOME", Value("C")}, {"T1", Value("X")}, {"GRUPPO", Value("GRP")}});
  const uint32_t supplier = AddSubject({{"NOME", Value("S")}, {"T2", Value("X")}, {"GRUPPO", Value("GRP")}});
  // A lock held through a separate table object plays the other workstation, so C cannot be
  // updated while A and B can.
  registry::ANAGRAFI other;
  other.GoTo(c);
  ASSERT_TRUE(other.RLock());

  // A declined confirmation must leave the group in place.
  sink_.AnswerNext(false);
  groups.GoTop();
  EXPECT_FALSE(DeleteGroup(groups));
  EXPECT_EQ(BOXGRUPPI(false).size(), 1u);

  sink_.AnswerNext(true);
  groups.GoTop();
  EXPECT_TRUE(DeleteGroup(groups));
  other.Unlock();
  EXPECT_TRUE(BOXGRUPPI(false).empty());
  registry::ANAGRAFI r({}, true, true);
  auto group = [&](uint32_t rec) {
    r.GoTo(rec);
    return rt::RTrim(r.GRUPPO());
  };
  EXPECT_EQ(group(a), "");
  EXPECT_EQ(group(b), "");
  EXPECT_EQ(group(c), "GRP");
  // S is a supplier and not a customer, so the walk over customers does not reach it.
  EXPECT_EQ(group(supplier), "GRP");
  const auto warnings = sink_.Texts(Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  // The search is pinned to position 0, so this checks the beginning of the text: C is the one
  // customer named.
  EXPECT_EQ(warnings[0].rfind("I Clienti:\rC\rAssociati al gruppo di sconto GRP,\r", 0), 0u);
  // The group is passed directly, because A no longer holds it in the registry.
  EXPECT_EQ(SCONTO("V", "A", "GRP", "", "", "", "").sconto, "5");  // the rules stay under the name
}

}  // namespace
}  // namespace pricing
