#include "items/logic/item_startup.h"

#include "data/data_test_support.h"
#include "data/datatable.h"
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

// Writes `code` into every item-code field of one new record per table.
void FillCodes(const std::string& folder, const std::string& code) {
  std::string last;
  std::unique_ptr<data::DataTable> t;
  for (const ItemCodeField& f : ItemCodeFields()) {
    if (f.table != last) {
      if (t) {
        ASSERT_TRUE(t->Commit());
      }
      t = data::OpenTable(f.table, folder);
      ASSERT_TRUE(t && t->IsOpen()) << f.table;
      ASSERT_TRUE(t->Append());
      last = f.table;
    }
    ASSERT_TRUE(t->PutText(f.field, code)) << f.table << "." << f.field;
  }
  ASSERT_TRUE(t->Commit());
}

std::vector<std::string> CodesOf(const std::string& folder, uint32_t recno) {
  std::vector<std::string> out;
  for (const ItemCodeField& f : ItemCodeFields()) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(f.table, folder, true, true);
    t->SetOrder(0);
    out.push_back(t->GoTo(recno) ? rt::RTrim(t->Text(f.field)) : "?");
  }
  return out;
}

class WidenCodesTest : public ItemStartupTest {
 protected:
  void SetUp() override {
    ItemStartupTest::SetUp();
    data::testsupport::MakeTables(folders_, {"QSEDEAP", "GIACM", "VCORRISP", "CRECORR", "TOACT", "DIST", "DIST_V",
                                             "COMMVO", "COMMPA", "COMMPA_V", "STDETT"});
  }
};

TEST_F(WidenCodesTest, CodeRules) {
  const struct {
    const char* stored;
    const char* widened;
  } cases[] = {
      {"800123456789", "8001234567897"},  // 12 characters: the EAN-13 check digit
      {"  800123456789", "8001234567897"},
      {"ABC", "          ABC"},
      {"8001234567897", "8001234567897"},  // already 13: kept
      {"", ""},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},  // longer than 13: kept, not cut
  };
  for (const auto& c : cases) EXPECT_EQ(rt::RTrim(WidenedItemCode(c.stored)), c.widened) << c.stored;
}

TEST_F(WidenCodesTest, EveryTableIsConvertedOnceAndHeldRecordsAreNamed) {
  FillCodes(folders_.year, "800123456789");
  FillCodes(folders_.year, "A1");
  const size_t n = ItemCodeFields().size();
  db::DbServer other;
  ASSERT_TRUE(other.OpenIn(folders_.year, "giacm", true));
  ASSERT_TRUE(other.GoTo(2) && other.RLock());
  const WidenReport report = TESTARTCOD(folders_.year);
  EXPECT_EQ(report.refused, std::vector<std::string>{"GIACM 2"});
  EXPECT_EQ(CodesOf(folders_.year, 1), std::vector<std::string>(n, "8001234567897"));
  std::vector<std::string> second(n, "           A1");
  for (size_t i = 0; i < n; ++i) {
    if (std::string(ItemCodeFields()[i].table) == "GIACM") second[i] = "A1";
  }
  EXPECT_EQ(CodesOf(folders_.year, 2), second);
  other.Close();
  const WidenReport again = TESTARTCOD(folders_.year);
  EXPECT_EQ(again.changed, 1) << "only the record held before";
  EXPECT_TRUE(again.refused.empty());
}

TEST_F(WidenCodesTest, OnlyTheAdministratorIsAskedFrom12To13) {
  AddItem("123");
  shell::Glob().settings.nbCod = 13;
  shell::Glob().rightsLetter = "M";
  sink_.AnswerNext(true);
  CheckItemCodeLength();
  EXPECT_EQ(CodesOf(folders_.year, 1)[0], "123");

  documents::SetCounterWidth(documents::kItemCodeCounter, 12);
  shell::Glob().rightsLetter = "Z";
  sink_.AnswerNext(true);
  sink_.AnswerNext(true);
  CheckItemCodeLength();
  EXPECT_EQ(CodesOf(folders_.year, 1)[0], "          123");
}

}  // namespace
}  // namespace items
