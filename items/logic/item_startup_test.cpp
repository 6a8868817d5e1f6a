#include "items/logic/item_startup.h"

#include "items/core/items_test_support.h"
#include "records/nprot.h"

namespace items {
namespace {

using rt::RecordingSink;

class ItemStartupTest : public testsupport::ItemsTest {};

TEST_F(ItemStartupTest, SameWidthAsksNothing) {
  CheckItemCodeLength();
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(ItemStartupTest, ChangedWidthIsAskedAndWritten) {
  shell::Glob().settings.nbCod = 13;
  sink_.AnswerNext(false);
  CheckItemCodeLength();
  EXPECT_EQ(documents::CounterWidth(7), 12);
  sink_.AnswerNext(true);
  CheckItemCodeLength();
  EXPECT_EQ(documents::CounterWidth(7), 13);
  EXPECT_EQ(Counter(7), std::string(12, ' ') + "0");
}

TEST_F(ItemStartupTest, LengthAboveTheStoredFieldIsCappedAndWarned) {
  shell::Glob().settings.nbCod = 30;
  sink_.AnswerNext(true);
  CheckItemCodeLength();
  const auto warnings = sink_.Texts(RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("20 caratteri"), std::string::npos);
  EXPECT_EQ(documents::CounterWidth(7), 15);
}

TEST_F(ItemStartupTest, LastCodeForTheCounterFitsIt) {
  shell::Glob().settings.nbCod = 20;
  AddItem(std::string(19, ' ') + "1");
  EXPECT_EQ(LastItemCodeForCounter(false), std::string(14, ' ') + "1");
}

}  // namespace
}  // namespace items
