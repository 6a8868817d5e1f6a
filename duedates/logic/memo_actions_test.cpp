/*
 * Checks deleting and reopening agenda entries against real tables, by counting or reading back
 * what is left in them. The fixture's helpers add entries, item rows and extensions, which hang
 * together by key alone: an item's key starts with its entry's reference, and an extension carries
 * its item's whole key. Answers to the confirmation are queued on the recording sink before the
 * call that asks, and the sink also collects the warnings the tests compare. Each scenario also
 * checks record locks or surviving rows, not just the returned result.
 */
#include "duedates/logic/memo_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/lockr.h"
#include "duedates/logic/logic_test_support.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace duedates {
namespace {

using testsupport::D;
using Event = rt::RecordingSink::Event;

class MemoActionsTest : public testsupport::LogicTest {
 protected:
  // A settled entry gets a settlement day, 2 May 2024 for a due date of 1 May, while an open one
  // keeps it empty. Entries given the same `rifact` share their item rows.
  uint32_t AddEntry(const std::string& rifact, std::string_view ok = kOpen, const std::string& nprot = "") {
    return AddDue([&](TODO& t) {
      return t.OK(ok) && t.DATA(D(2024, 5, 1)) && t.RIFACT(rifact) && t.N_PROT(nprot) &&
             t.DATA_OK(ok == kSettled ? D(2024, 5, 2) : rt::Date());
    });
  }
  // `key` must be the full item key, reference plus five-character row number, or the extension
  // belongs to no item.
  void AddExt(const std::string& key) {
    Add("EXTRIG", [&](data::DataTable& t) { return t.PutText("NRIGA", key) && t.PutText("DEXT", "testo"); });
  }
  std::vector<std::string> ItemKeys() {
    return Records("TOACT", [](data::DataTable& t) { return t.Text("RIFACT"); });
  }
  std::vector<std::string> ExtKeys() {
    return Records("EXTRIG", [](data::DataTable& t) { return t.Text("NRIGA"); });
  }
  size_t Entries() {
    return All([](TODO& t) { return t.RecNo(); }).size();
  }
  // The two references differ in their last character alone, so a deletion matching on a shorter
  // prefix would also take the other entry's rows and fail the test.
  const std::string a_ = "24         1";
  const std::string b_ = "24         2";
};

TEST_F(MemoActionsTest, DeletingTakesTheItemsAndTheirOwnExtensionsOnly) {
  const uint32_t entry = AddEntry(a_);
  AddEntry(b_);
  AddItemRow(a_ + "    1", 10, 1, "", 22);
  AddItemRow(a_ + "    2", 10, 1, "", 22);
  AddItemRow(b_ + "    1", 10, 1, "", 22);
  // Row 1 of the deleted entry has no extension, so deletion must also cope with an item lacking
  // one.
  AddExt(a_ + "    2");
  AddExt(b_ + "    1");
  TODO todo;
  sink_.AnswerNext(true);
  EXPECT_EQ(MEMOELIMINA(todo, entry), DeleteResult::kDeleted);
  EXPECT_EQ(Entries(), 1u);
  EXPECT_EQ(ItemKeys(), std::vector<std::string>{b_ + "    1"});
  EXPECT_EQ(ExtKeys(), std::vector<std::string>{b_ + "    1"});
  EXPECT_TRUE(todo.Locks().empty());
}

TEST_F(MemoActionsTest, RemovingASettledOccurrenceKeepsTheItemsOfTheNextOne) {
  const uint32_t old = AddEntry(a_, kSettled);
  AddEntry(a_);
  AddItemRow(a_ + "    1", 10, 1, "", 22);
  TODO todo;
  sink_.AnswerNext(true);
  EXPECT_EQ(MEMOELIMINA(todo, old), DeleteResult::kDeleted);
  EXPECT_EQ(Entries(), 1u);
  // The one item row matches the reference of both entries, so it has to outlive the settled one.
  EXPECT_EQ(ItemKeys().size(), 1u);
}

TEST_F(MemoActionsTest, NoAnswerOrHeldRecordsDeleteNothing) {
  const uint32_t entry = AddEntry(a_);
  AddItemRow(a_ + "    1", 10, 1, "", 22);
  AddExt(a_ + "    1");
  TODO todo;
  sink_.AnswerNext(false);
  EXPECT_EQ(MEMOELIMINA(todo, entry), DeleteResult::kCancelled);
  // The entry held elsewhere: told, nothing asked.
  {
    TODO other;
    other.GoTo(entry);
    ASSERT_TRUE(other.RLock());
    EXPECT_EQ(MEMOELIMINA(todo, entry), DeleteResult::kLocked);
    ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    EXPECT_NE(sink_.Texts(Event::Warning)[0].find("utilizzata da un altro operatore"), std::string::npos);
  }
  // An extension row held elsewhere: told after the question, nothing deleted.
  {
    std::unique_ptr<data::DataTable> ext = data::OpenTable("EXTRIG");
    ext->GoTop();
    ASSERT_TRUE(ext->RLock());
    sink_.AnswerNext(true);
    EXPECT_EQ(MEMOELIMINA(todo, entry), DeleteResult::kLocked);
    // The sink is not cleared between steps, so this counts the earlier warning plus one new one.
    EXPECT_EQ(sink_.Texts(Event::Warning).size(), 2u);
  }
  EXPECT_EQ(Entries(), 1u);
  EXPECT_EQ(ItemKeys().size(), 1u);
  EXPECT_EQ(ExtKeys().size(), 1u);
  // The last refusal came after the entry was already locked, so a lock left behind on that path
  // would show here.
  EXPECT_TRUE(todo.Locks().empty());
  // Free again: it goes.
  sink_.AnswerNext(true);
  EXPECT_EQ(MEMOELIMINA(todo, entry), DeleteResult::kDeleted);
  EXPECT_TRUE(ItemKeys().empty());
}

TEST_F(MemoActionsTest, ReopeningSetsTheDocumentBackToWaiting) {
  const uint32_t doc = Add("MOVIDOC", [](data::DataTable& t) {
    return t.PutText("NUMPROT", "         321") && t.PutText("STATO", "V") &&
           t.FieldPut("DPAG", db::Value(D(2024, 5, 2)));
  });
  const uint32_t entry = AddEntry("", kSettled, "         321");
  const uint32_t journal = AddEntry("", kSettled);
  const uint32_t open = AddEntry("");
  TODO todo;
  // An entry that is already open is not reopened, and the empty sink at the end shows that this
  // passes without a message.
  EXPECT_FALSE(MEMORECUPERA(todo, open));
  EXPECT_TRUE(MEMORECUPERA(todo, entry));
  EXPECT_EQ(todo.OK(), "A");
  EXPECT_TRUE(todo.DATA_OK().IsEmpty());
  std::unique_ptr<data::DataTable> movidoc = data::OpenTable("MOVIDOC", {}, true, true);
  movidoc->GoTo(doc);
  EXPECT_EQ(movidoc->Text("STATO"), "R");
  EXPECT_TRUE(std::get<rt::Date>(movidoc->FieldGet("DPAG")).IsEmpty());
  // Without a document only the entry changes.
  EXPECT_TRUE(MEMORECUPERA(todo, journal));
  EXPECT_TRUE(todo.Locks().empty());
  EXPECT_TRUE(sink_.Entries().empty());
}

// "Recupera" on a due date another desk holds, or whose document another
// desk holds (paying it, say), is refused in words naming the desk's
// operator; neither the due date nor the document changes a byte. Free
// again, it reopens.
TEST_F(MemoActionsTest, ReopeningAHeldEntryOrDocumentIsRefusedInWords) {
  // The document and the entry are linked by the same padded number, so the spaces must match in
  // both.
  const uint32_t doc = Add("MOVIDOC", [](data::DataTable& t) {
    return t.PutText("NUMPROT", "         321") && t.PutText("STATO", "V");
  });
  const uint32_t entry = AddEntry("", kSettled, "         321");
  const struct {
    const char* symbol;
    uint32_t recno;
    const char* said;
  } cases[] = {
      {"TODO", entry, "La scadenza è utilizzata dall'operatore ROSSI:\rnon è stata riaperta."},
      {"MOVIDOC", doc,
       "Il documento della scadenza è utilizzato dall'operatore ROSSI:\rla scadenza non è stata riaperta."},
  };
  // Both tables are compared as raw file bytes, so a write to either one shows even if the fields
  // read back look the same.
  const auto bytes = [this] {
    return testing_support::ReadFileBytes(folders_.year + "todo.tdz") +
           testing_support::ReadFileBytes(folders_.year + "movidoc.tdz");
  };
  TODO todo;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    testing_support::HoldingProcess desk([&]() -> std::shared_ptr<void> {
      shell::Glob().operatorName = "rossi";
      std::shared_ptr<data::DataTable> t = data::OpenTable(c.symbol);
      if (!t || !t->GoTo(c.recno) || !data::LOCKR(*t, 1)) return nullptr;
      // Returning the table keeps it open, and its lock with it, for as long as `desk` lives; the
      // next case therefore starts with this record free.
      return t;
    });
    ASSERT_TRUE(desk.ready());
    const std::string before = bytes();
    sink_.Clear();
    EXPECT_FALSE(MEMORECUPERA(todo, entry, D(2024, 6, 1)));
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{c.said});
    EXPECT_EQ(bytes(), before);
    // In the MOVIDOC case the entry itself can be locked and the refusal comes from the document,
    // so the entry's lock must have been given back.
    EXPECT_TRUE(todo.Locks().empty());
  }
  sink_.Clear();
  EXPECT_TRUE(MEMORECUPERA(todo, entry, D(2024, 6, 1)));
  todo.GoTo(entry);
  EXPECT_EQ(todo.OK(), "A");
}

}  // namespace
}  // namespace duedates
