/*
 * Checks deletion from the item list: what refuses it, what it removes, where the list's cursor
 * ends up and what happens to the code counter. Tests put records in through separate table
 * objects, place a list on one of them and call ELIMINA. The answer to its question has to be
 * queued in sink_ beforehand.
 */
#include "items/logic/item_delete.h"

#include "items/core/items_test_support.h"
#include "records/nprot.h"

namespace items {
namespace {

using rt::RecordingSink;

class ItemDeleteTest : public testsupport::ItemsTest {
 protected:
  // Only the code is filled in, since the refusal looks at nothing else in a line.
  void AddLine(const std::string& code) {
    auto g = data::OpenTable("GIORMAG");
    ASSERT_TRUE(g->Append());
    g->PutText("CODICE", code);
    ASSERT_TRUE(g->Commit());
    g->Unlock();
  }
  void Group(uint32_t recno, const char* group) {
    ITEMS t;
    t.GoTo(recno);
    ASSERT_TRUE(t.RLock());
    t.CODTC(group);
    t.Commit();
    t.Unlock();
  }
  uint32_t Live() {
    ITEMS t({}, true, true);
    return t.CountLive();
  }
};

TEST_F(ItemDeleteTest, ItemWithStockButNoLinesGoesAndTheCounterTakesItsCodeBack) {
  // Three draws bring the counter to 3. Deleting item 3 takes it back to 2, and deleting item 2
  // back to 1.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(documents::NPROT("7"));
  AddItem(Code("2"), "I", "A", 5);
  AddItem(Code("3"), "I", "B");
  ITEMS list;
  list.SetOrder("CODICE");
  // In code order the last record is item 3, the one whose code was drawn last.
  list.GoBottom();
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMINA(list));
  EXPECT_EQ(Counter(7), Code("2"));
  EXPECT_TRUE(list.Eof());  // the last item went: no current item
  list.GoTop();
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMINA(list));  // an item with stock and no lines goes too
  EXPECT_EQ(Counter(7), Code("1"));
  EXPECT_EQ(Live(), 0u);
  // Nothing current: nothing done, no number drawn.
  EXPECT_FALSE(ELIMINA(list));
  EXPECT_EQ(Counter(7), Code("1"));
}

TEST_F(ItemDeleteTest, LinesOrNoRefuseAndTheListStaysPut) {
  AddItem(Code("1"), "I", "A");
  AddItem(Code("2"), "I", "B");
  AddLine(Code("1"));
  ITEMS list;
  list.SetOrder("TDESCRIZIO");
  list.OrderScope(db::DbServer::kTop, db::Value(std::string("I")));
  list.OrderScope(db::DbServer::kBottom, db::Value(std::string("I")));
  list.GoTop();
  // No answer is queued because the refusal comes before the question.
  EXPECT_FALSE(ELIMINA(list));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning),
            std::vector<std::string>{"L'articolo ha dei movimenti correlati,\rimpossibile effettuare la cancellazione"});
  // This step reaches "B" only if the refused deletion left the cursor on "A" with order and range
  // intact.
  list.Skip();
  sink_.AnswerNext(false);
  EXPECT_FALSE(ELIMINA(list));
  EXPECT_EQ(Live(), 2u);
  EXPECT_EQ(list.OrderName(list.IndexOrd()), "TDESCRIZIO");
  EXPECT_EQ(rt::RTrim(list.DESCRIZ()), "B");
}

TEST_F(ItemDeleteTest, GroupGoesWholeOrNotAtAll) {
  const uint32_t a = AddItem(Code("1"), "I", "MAGLIA");
  const uint32_t b = AddItem(Code("2"), "I", "MAGLIA", 4);
  AddItem(Code("3"), "I", "ALTRO");
  Group(a, "G1");
  Group(b, "G1");
  AddLine(Code("1"));
  ITEMS list;
  // The list stands on the second member, which has stock, yet the whole group is examined from
  // its first member.
  list.GoTo(b);
  // The first member decides: a line on the first beats stock on the second.
  EXPECT_FALSE(ELIMINA(list));
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning)[0],
            "L'articolo ha dei movimenti correlati,\rimpossibile effettuare la cancellazione");
  sink_.Clear();
  const uint32_t c = AddItem(Code("4"), "I", "FELPA");
  const uint32_t d = AddItem(Code("5"), "I", "FELPA");
  Group(c, "G2");
  Group(d, "G2");
  {
    ITEMS other;
    other.GoTo(d);
    ASSERT_TRUE(other.RLock());
    list.GoTo(c);
    sink_.AnswerNext(true);
    // Only the second member is locked elsewhere, but the first must stay too, so all 5 items are
    // still there.
    EXPECT_FALSE(ELIMINA(list));
    EXPECT_EQ(Live(), 5u);
  }
  list.GoTo(c);
  sink_.AnswerNext(true);
  // The other table object is gone and its lock with it, so both members of G2 go and 3 of the 5
  // items remain.
  EXPECT_TRUE(ELIMINA(list));
  EXPECT_EQ(Live(), 3u);
}

TEST_F(ItemDeleteTest, SizeColourMembersAreNotCopied) {
  const uint32_t a = AddItem(Code("1"), "I", "MAGLIA");
  AddItem(Code("2"), "I", "VITE");
  Group(a, "G1");
  ITEMS list;
  list.GoTo(a);
  EXPECT_FALSE(CanCopy(list));
  // The one warning comes from the grouped item; the ungrouped one below may be copied.
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 1u);
  list.GoTo(2);
  EXPECT_TRUE(CanCopy(list));
}

}  // namespace
}  // namespace items
