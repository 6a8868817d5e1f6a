/*
 * Runs the journal list rules against real tables in a scratch year, with a recording sink that
 * answers the questions and keeps the warnings. Each test writes its rows first, then opens the
 * scoped journal cursor and acts through it. Records are addressed by number, which follows the
 * order in which the rows were put. Results are read back from the tables, mostly through cursors
 * other than the one under test.
 */
#include "journal/core/journal_list_logic.h"

#include "accounts/journal_test_support.h"

namespace journal {
namespace {

using rt::RecordingSink;

class JournalListTest : public testsupport::JournalYearTest {
 protected:
  void SetUp() override { MakeJournalYear(); }

  // An entry: header and `lines` lines on its protocol.
  void Entry(int prot, const char* causale, rt::Date date, int lines, const char* order = "") {
    // Protocol and order are right-aligned to 12 and 7 characters, the widths that Lines and
    // JournalSearchKey build their keys with. An empty `causale` makes a stand-alone entry, any
    // other a document's.
    Put("MOVIDOC", {{"PNOTA", S(kJournalMark)}, {"NUMPROT", S(rt::PadL(std::to_string(prot), 12))},
                    {"CAUSALE", S(causale)}, {"DATAPROT", db::Value(date)}, {"ORDINE", S(rt::PadL(order, 7))},
                    {"ORDIVA", S("      3")}, {"TIPOCAU", S("G")}, {"CONTO", S("CASSA")}, {"NOTEC", S("n")},
                    {"NOME", S("ROSSI")}, {"DCAUSAL", S("GIROCONTO")}});
    for (int i = 0; i < lines; ++i) {
      Put("PNOTAD", {{"NUMPROT", S(rt::PadL(std::to_string(prot), 12))}, {"CONTO", S(" 1. 1.    1")},
                     {"DARE", N(1)}});
    }
  }
  // A writable cursor in date order under the journal scope, the state DeleteEntry is given in
  // these tests.
  std::unique_ptr<data::DataTable> Journal() {
    auto t = data::OpenTable("MOVIDOC", folders_.year);
    SelectJournalOrder(*t, "PDATA");
    return t;
  }
  int Lines(int prot) {
    PNOTAD t(folders_.year, true, true);
    t.SetOrder("NPROT");
    int n = 0;
    const std::string key = rt::PadL(std::to_string(prot), 12);
    // Seeks the first line of the protocol and counts until the key changes, which works because
    // the NPROT order keeps the lines of one protocol together.
    for (t.Seek(db::Value(key)); !t.Eof() && t.NUMPROT() == key; t.Skip(1)) ++n;
    return n;
  }
};

// Entries stand before and after the deleted one, so a scope too wide on either side would show in
// the line counts of 1 and 3.
TEST_F(JournalListTest, DeletingAStandAloneEntryRemovesHeaderAndLinesOnly) {
  Entry(1, "", rt::Date::FromYmd(2024, 1, 10), 2, "1");
  Entry(2, "", rt::Date::FromYmd(2024, 2, 10), 3, "2");
  Entry(3, "", rt::Date::FromYmd(2024, 3, 10), 1, "3");
  auto j = Journal();
  j->GoTo(2);
  // The answer must be queued before the call, since DeleteEntry asks in the middle of it. The
  // empty register date lets the entry pass the first print check.
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteEntry(*j, folders_.year, {}), DeleteOutcome::kDeleted);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Question),
            std::vector<std::string>{"Il movimento sarà cancellato,\rconfermi ?"});
  EXPECT_EQ(Lines(2), 0);
  EXPECT_EQ(Lines(1), 2);
  EXPECT_EQ(Lines(3), 1);
  // Two of the three headers are left, so the deleted one is no longer counted.
  EXPECT_EQ(Count("MOVIDOC"), 2);
  EXPECT_EQ(j->RecNo(), 1u);  // the previous entry is the current row
}

TEST_F(JournalListTest, DeletingADocumentsEntryKeepsTheDocument) {
  // CAUSALE "BVF" makes this a document's entry, so its header is kept and only the journal fields
  // are emptied.
  Entry(5, "BVF", rt::Date::FromYmd(2024, 1, 10), 2);
  auto j = Journal();
  j->GoTop();
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteEntry(*j, folders_.year, {}), DeleteOutcome::kDeleted);
  EXPECT_EQ(Lines(5), 0);
  auto h = data::OpenTable("MOVIDOC", folders_.year, true, true);
  // Reached by record number without selecting the journal order, since the blanked row is outside
  // that scope.
  h->GoTo(1);
  EXPECT_FALSE(h->Deleted());
  for (const char* f : {"PNOTA", "ORDINE", "ORDIVA", "TIPOCAU", "CONTO", "CECOS", "NOTEC"}) {
    EXPECT_EQ(rt::AllTrim(h->Text(f)), "") << f;
  }
  EXPECT_EQ(rt::RTrim(h->Text("NOME")), "ROSSI");
  EXPECT_EQ(rt::RTrim(h->Text("DCAUSAL")), "GIROCONTO");
  j = Journal();
  j->GoTop();
  EXPECT_TRUE(j->Eof());  // it leaves the list
}

// Walks through the refusals on one and the same entry; the deletion at the end succeeds only if
// none of them left a lock behind.
TEST_F(JournalListTest, RefusedDeletionsChangeNothing) {
  Entry(1, "", rt::Date::FromYmd(2024, 3, 31), 2);
  auto j = Journal();
  j->GoTop();
  // Printed on that very day.
  EXPECT_EQ(DeleteEntry(*j, folders_.year, rt::Date::FromYmd(2024, 3, 31)), DeleteOutcome::kPrinted);
  // Not confirmed.
  sink_.AnswerNext(false);
  // Printed up to 30 March, the entry of 31 March passes the date check, so the refusal comes from
  // the answer alone.
  EXPECT_EQ(DeleteEntry(*j, folders_.year, rt::Date::FromYmd(2024, 3, 30)), DeleteOutcome::kNotConfirmed);
  // A line held elsewhere: neither lines nor header go.
  {
    PNOTAD other(folders_.year);
    // DeleteEntry locks the header before it tries the lines, so this refusal also has to release
    // the header. The block ends the other cursor before the next case.
    ASSERT_TRUE(other.RLock(2));
    sink_.AnswerNext(true);
    EXPECT_EQ(DeleteEntry(*j, folders_.year, {}), DeleteOutcome::kInUse);
  }
  // The header held elsewhere.
  {
    auto other = data::OpenTable("MOVIDOC", folders_.year);
    ASSERT_TRUE(other->RLock(1));
    sink_.AnswerNext(true);
    EXPECT_EQ(DeleteEntry(*j, folders_.year, {}), DeleteOutcome::kInUse);
  }
  // One warning each for the printed entry, the held line and the held header; a question answered
  // no adds none.
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning).size(), 3u);
  EXPECT_EQ(Lines(1), 2);
  EXPECT_EQ(Count("MOVIDOC"), 1);
  // And then it goes.
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteEntry(*j, folders_.year, {}), DeleteOutcome::kDeleted);
  EXPECT_EQ(Lines(1), 0);
}

// Header and line both have a blank protocol, so a scope on that key would have matched the line.
// The header goes and the line stays.
TEST_F(JournalListTest, AnEntryWithoutProtocolNeverDeletesByAnEmptyKey) {
  Put("PNOTAD", {{"NUMPROT", S("")}, {"CONTO", S(" 1. 1.    1")}});
  Put("MOVIDOC", {{"PNOTA", S(kJournalMark)}, {"DATAPROT", D(2024, 1, 1)}});
  auto j = Journal();
  j->GoTop();
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteEntry(*j, folders_.year, {}), DeleteOutcome::kDeleted);
  EXPECT_EQ(Count("PNOTAD"), 1);
}

TEST_F(JournalListTest, ComputedColumnsAndSearches) {
  // The document is dated 2022 but registered in 2024, which tells the two number formats apart:
  // the list takes 2022 from DATADOC, the form the 2024 it is given.
  Put("MOVIDOC", {{"PNOTA", S(kJournalMark)}, {"CAUSALE", S("BVF")}, {"NUMDOC", S(rt::PadL("12", 15))},
                  {"DATADOC", D(2022, 3, 15)}, {"IMPORTO", N(100)}, {"IVA", N(22)}, {"SCONTO", N(10)},
                  {"DATAPROT", D(2024, 1, 5)}, {"ORDINE", S("      1")}, {"DCAUSAL", S("VENDITE")}});
  Put("MOVIDOC", {{"PNOTA", S(kJournalMark)}, {"CAUSALE", S("BAF")}, {"NUMDOC", S(rt::PadL("12/B", 15))},
                  {"DATADOC", D(2024, 2, 1)}, {"IMPORTO", N(50)}, {"DATAPROT", D(2024, 2, 5)},
                  {"ORDINE", S("     12")}, {"DCAUSAL", S("ACQUISTI")}});
  Put("MOVIDOC", {{"PNOTA", S(kJournalMark)}, {"NUMDOC", S(rt::PadL("3", 15))}, {"DATAPROT", D(2024, 3, 5)},
                  {"ORDINE", S("     13")}, {"DCAUSAL", S("VENDITE")}});
  auto j = Journal();
  j->GoTo(1);
  EXPECT_EQ(ListDocNumber(*j), rt::PadL("12/2022", 15));
  EXPECT_EQ(FormDocNumber(*j, 2024), "12/2024");
  j->GoTo(2);
  EXPECT_EQ(ListDocNumber(*j), rt::PadL("12/B", 15));
  EXPECT_EQ(FormDocNumber(*j, 2024), "12/B");

  struct Case {
    SearchKind kind;
    const char* text;
    rt::Date date;
    uint32_t recno;  // 0: end of the list; a number not found stands on the next higher
  };
  // Order "11" is not there, so the search stands on "12", record 2. Order "2" lands there too:
  // right-aligned, its key sorts before that of "12" and after that of "1". The search for 1
  // February likewise stops at the entry of 5 February.
  for (const Case& c : {Case{SearchKind::kOrder, "1", {}, 1}, Case{SearchKind::kOrder, "12", {}, 2},
                        Case{SearchKind::kOrder, "2", {}, 2}, Case{SearchKind::kOrder, "11", {}, 2},
                        Case{SearchKind::kDocNumber, "3", {}, 3}, Case{SearchKind::kDocNumber, "012", {}, 0},
                        Case{SearchKind::kDate, "", rt::Date::FromYmd(2024, 2, 1), 2},
                        Case{SearchKind::kDocDate, "", rt::Date::FromYmd(2022, 3, 15), 1}}) {
    JournalSeek(*j, JournalSearchKey(c.kind, c.text, c.date));
    EXPECT_EQ(j->Eof() ? 0u : j->RecNo(), c.recno) << static_cast<int>(c.kind) << " " << c.text;
  }
  // Records 1 and 3 both carry the reason; the search runs from the end, so record 3 is met first.
  EXPECT_TRUE(SeekReason(*j, "VENDITE"));
  EXPECT_EQ(j->RecNo(), 3u);  // the latest entry of that reason
  j->GoTo(2);
  EXPECT_FALSE(SeekReason(*j, "VEN"));
  EXPECT_EQ(j->RecNo(), 2u);
}

}  // namespace
}  // namespace journal
