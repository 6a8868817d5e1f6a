/*
 * Exercises saving, state changes and deletion of job orders against real tables built anew for
 * each fixture test, with a recording sink that captures messages and answers questions. A second
 * table object plays the other workstation by holding or deleting a record. Tests compare table
 * dumps or live record counts to show that a refused operation left the data alone. The deletion
 * fixture builds on the basic one and adds a complete set of dependent records per job order.
 */
#include "production/core/job_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/globals.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/commvo.h"
#include "plant/extcom.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"
#include "records/npro.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

class JobOrderTest : public documents::testsupport::YearTest {
 protected:
  // The tables and counters have to exist before COMMESSE is opened. The working year matches the
  // year in Header(), so the default header passes the year check.
  void SetUp() override {
    MakeYear({"COMMESSE", "COMMVO", "COMMPA", "COMMPA_V", "EXTCOM", "NPRO", "LOCK", "MOVIDOC", "STATIN", "DOC"});
    MakeCounters(10);
    shell::Glob().workingYear = "2024";
    table_ = std::make_unique<plant::COMMESSE>();
  }

  // Gives a header that passes the checks, so each test spoils only the field it is about.
  static JobHeader Header(const std::string& descr, const std::string& nome = "ROSSI SPA") {
    JobHeader h;
    h.inizio = rt::Date::FromYmd(2024, 5, 10);
    h.descriz = descr;
    h.nome = nome;
    h.importo = 100;
    h.sconto = 10;
    return h;
  }

  // Every record of a table as text (deleted ones marked).
  static std::map<uint32_t, std::string> Dump(const char* symbol) {
    std::map<uint32_t, std::string> out;
    auto t = data::OpenTable(symbol, {}, true, true);
    // Walks by record number and not through an index, so deleted records are included. Text and
    // numeric values go into the row, and a value of another type adds nothing.
    for (uint32_t r = 1; r <= t->LastRec(); ++r) {
      t->GoTo(r);
      std::string row = t->Deleted() ? "*" : " ";
      for (int f = 1; f <= t->FieldCount(); ++f) {
        const db::Value v = t->FieldGet(f);
        if (const auto* s = std::get_if<std::string>(&v)) row += "|" + *s;
        if (const auto* d = std::get_if<double>(&v)) row += "|" + std::to_string(*d);
      }
      out[r] = row;
    }
    return out;
  }

  std::unique_ptr<plant::COMMESSE> table_;
};

// The dump taken after the first save is the reference for later steps: writes meant for the
// second job order must leave the first one's row identical.
TEST_F(JobOrderTest, ANewJobOrderIsNumberedAndAppendedWhole) {
  uint32_t a = 0;
  std::string pa;
  ASSERT_EQ(SaveJobHeader(*table_, a, pa, Header("LOTTO A"), "2024"), JobSave::kWritten);
  // Two year digits, then the number padded to ten places: "24", nine blanks and "1".
  EXPECT_EQ(pa, "24         1");
  EXPECT_EQ(JobNumberText(pa), "1/24");
  const auto before = Dump("COMMESSE");
  // A second one, with no start date: the working year, today's date.
  uint32_t b = 0;
  std::string pb;
  JobHeader h = Header("LOTTO B", kInternalCustomer);
  // An empty date also skips the year check, so the number's year comes from the argument "2024".
  h.inizio = rt::Date();
  ASSERT_EQ(SaveJobHeader(*table_, b, pb, h, "2024"), JobSave::kWritten);
  EXPECT_EQ(pb, "24         2");
  EXPECT_NE(a, b);
  table_->GoTo(b);
  EXPECT_EQ(table_->STATO(), "G");
  EXPECT_FALSE(table_->INIZIO().IsEmpty());
  // Saving B again changes B alone, and keeps its number and state.
  table_->GoTo(a);  // the register stands elsewhere
  h.descriz = "LOTTO B2";
  // No `base` is passed, so this goes through the whole-header write. It must find its record
  // through `b`, since the table was just moved to `a`.
  ASSERT_EQ(SaveJobHeader(*table_, b, pb, h, "2024"), JobSave::kWritten);
  auto after = Dump("COMMESSE");
  EXPECT_EQ(after[a], before.at(a));
  table_->GoTo(b);
  EXPECT_EQ(rt::RTrim(table_->DESCRIZ()), "LOTTO B2");
  EXPECT_EQ(table_->NPROT(), pb);
  // The amount is written only onto a stored job order, only when it changed.
  EXPECT_FALSE(UpdateJobAmount(*table_, 0, 55));
  EXPECT_TRUE(UpdateJobAmount(*table_, b, 55));
  after = Dump("COMMESSE");
  EXPECT_EQ(after[a], before.at(a));
  table_->GoTo(b);
  EXPECT_EQ(table_->IMPORTO(), 55);
}

// Each case fails one check. Since the checks come before the numbering, the counter must still
// read 0 afterwards.
TEST_F(JobOrderTest, RefusedSavesWriteNothingAndTakeNoNumber) {
  const struct {
    const char* what;
    JobHeader h;
    const char* message;
  } cases[] = {
      {"no description", Header(" "), "Inserire la descrizione"},
      {"no customer", Header("LOTTO", ""), "Inserire il Committente"},
      {"another year",
       [] {
         JobHeader h = Header("LOTTO");
         h.inizio = rt::Date::FromYmd(2023, 12, 31);
         return h;
       }(),
       "La data di protocollo non corrisponde all'anno\rdi esercizio selezionato !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the messages of the previous case, because the next check expects exactly one error.
    sink_.Clear();
    uint32_t recno = 0;
    std::string nprot;
    EXPECT_EQ(SaveJobHeader(*table_, recno, nprot, c.h, "2024"), JobSave::kRefused);
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{c.message});
    EXPECT_EQ(recno, 0u);
    EXPECT_TRUE(Dump("COMMESSE").empty());
    EXPECT_EQ(rt::AllTrim(Counter(13)), "0");
  }
  // A counter that gives no number stops the save: no record of the year part alone.
  documents::NPRO counter;
  // Holding the counter's record from a second object makes the numbering fail, although the
  // header itself is valid.
  counter.GoTo(13);
  ASSERT_TRUE(counter.RLock());
  uint32_t recno = 0;
  std::string nprot;
  EXPECT_EQ(SaveJobHeader(*table_, recno, nprot, Header("LOTTO"), "2024"), JobSave::kNoNumber);
  counter.Unlock();
  EXPECT_TRUE(Dump("COMMESSE").empty());
  EXPECT_EQ(recno, 0u);
}

// A job order another workstation deleted is not written again: the save
// says so and the deleted record stays as it was.
TEST_F(JobOrderTest, ASaveIntoADeletedJobOrderWritesNothing) {
  uint32_t recno = 0;
  std::string nprot;
  ASSERT_EQ(SaveJobHeader(*table_, recno, nprot, Header("LOTTO"), "2024"), JobSave::kWritten);
  {
    // The block closes the second table before the dump, so the comparison starts with the
    // deletion already committed.
    plant::COMMESSE other;
    other.GoTo(recno);
    ASSERT_TRUE(other.RLock() && other.Delete() && other.Commit());
    other.Unlock();
  }
  const auto before = Dump("COMMESSE");
  sink_.Clear();
  // The record can still be reached and locked, so it is the deleted mark, read under the lock,
  // that stops this save.
  EXPECT_EQ(SaveJobHeader(*table_, recno, nprot, Header("LOTTO CAMBIATO"), "2024"), JobSave::kFailed);
  EXPECT_EQ(Dump("COMMESSE"), before);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"La commessa è stata eliminata da un altro operatore:\rnon è stato salvato nulla."});
}

TEST_F(JobOrderTest, StateChoicesAndAHeldRecord) {
  uint32_t a = 0;
  std::string pa;
  ASSERT_EQ(SaveJobHeader(*table_, a, pa, Header("LOTTO A"), "2024"), JobSave::kWritten);
  // The order matters, because each step must be allowed from the state the one before it left: G
  // to Z, G, R, V and back to R.
  for (const auto& [choice, state] : std::vector<std::pair<int, std::string>>{
           {-2, "Z"}, {-1, "G"}, {0, "R"}, {2, "V"}, {3, "R"}}) {
    table_->GoTo(a);
    EXPECT_TRUE(SetJobState(*table_, choice, table_->STATO()));
    table_->GoTo(a);
    EXPECT_EQ(table_->STATO(), state) << choice;
  }
  plant::COMMESSE other;
  other.GoTo(a);
  ASSERT_TRUE(other.RLock());
  table_->GoTo(a);
  // The state passed as shown is the stored one, so the refusal comes from the held record and not
  // from a mismatch.
  EXPECT_FALSE(SetJobState(*table_, 2, "R"));
  JobHeader h = Header("LOTTO A2");
  EXPECT_EQ(SaveJobHeader(*table_, a, pa, h, "2024"), JobSave::kLocked);
  other.Unlock();
  table_->GoTo(a);
  EXPECT_EQ(table_->STATO(), "R");
  EXPECT_EQ(rt::RTrim(table_->DESCRIZ()), "LOTTO A");
  // One warning comes from the state change and one from the save.
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 2u);
}

// Only the transitions the state dialog offers: a closed job order can only
// be reopened, a reopening is for a closed one alone, and no state is
// chosen again.
TEST_F(JobOrderTest, OnlyTheOfferedStateTransitionsAreWritten) {
  const std::vector<std::string> states = {"G", "R", "V", "Z"};
  const std::vector<int> choices = {-2, -1, 0, 2, 3};
  // Written out by hand and not derived from the rule, so the twenty combinations of state and
  // choice are checked against an independent table.
  const std::map<std::string, std::vector<int>> offered = {
      {"G", {-2, 0, 2}}, {"R", {-2, -1, 2}}, {"V", {3}}, {"Z", {-1, 0, 2}}};
  uint32_t a = 0;
  std::string pa;
  ASSERT_EQ(SaveJobHeader(*table_, a, pa, Header("LOTTO A"), "2024"), JobSave::kWritten);
  for (const std::string& from : states) {
    for (const int choice : choices) {
      SCOPED_TRACE(from + " " + std::to_string(choice));
      const auto& list = offered.at(from);
      const bool expected = std::find(list.begin(), list.end(), choice) != list.end();
      EXPECT_EQ(StateOffered(from, choice), expected);
      table_->GoTo(a);
      // Sets the starting state directly on the record, bypassing SetJobState, because some
      // starting states could not be reached from the previous one.
      ASSERT_TRUE(table_->RLock() && table_->STATO(from) && table_->Commit());
      table_->Unlock();
      table_->GoTo(a);
      // StateOffered is checked on its own above; this shows that the write path obeys the same
      // rule.
      EXPECT_EQ(SetJobState(*table_, choice, from), expected);
      table_->GoTo(a);
      if (!expected) { EXPECT_EQ(rt::AllTrim(table_->STATO()), from); }
    }
  }
}

class JobDeleteTest : public JobOrderTest {
 protected:
  // Job order `n` with one composition row (extension and attachment), one
  // node and one part.
  std::string Job(const std::string& descr) {
    uint32_t recno = 0;
    std::string nprot;
    EXPECT_EQ(SaveJobHeader(*table_, recno, nprot, Header(descr), "2024"), JobSave::kWritten);
    // The twelve-character number plus a five-character row number gives a 17-character key, the
    // width the deletion pads to when it looks for extensions.
    const std::string key = nprot + "    1";
    // A lambda returning void is needed because ASSERT macros return from the enclosing function
    // without a value, while Job returns a string.
    auto add = [](const char* symbol, std::initializer_list<std::pair<const char*, std::string>> fields) {
      auto t = data::OpenTable(symbol);
      ASSERT_TRUE(t->Append());
      for (const auto& [f, v] : fields) ASSERT_TRUE(t->PutText(f, v)) << f;
      ASSERT_TRUE(t->Commit());
      t->Unlock();
    };
    add("COMMVO", {{"NPROT", nprot}, {"COMP", "    1"}, {"NEXTRIG", key}});
    add("EXTCOM", {{"NRIGA", key}});
    // One attachment belongs to the row (\"V\") and one to the job order itself (\"S\"), so both
    // searches of the deletion have something to find.
    add("DOC", {{"FILT", "V"}, {"RIF", key}, {"FILE", "a.pdf"}});
    add("DOC", {{"FILT", "S"}, {"RIF", nprot}, {"FILE", "b.pdf"}});
    add("COMMPA_V", {{"CODICE", nprot}, {"COMPON", "    1"}, {"IDENTI", "           1"}});
    add("COMMPA", {{"CODICE", nprot}, {"COMPON", "MAT"}});
    // Leaves the table on the new job order, which is the one DeleteJobOrder acts on.
    table_->GoTo(recno);
    return nprot;
  }
  static size_t Live(const char* symbol) {
    auto t = data::OpenTable(symbol, {}, true, true);
    return t->CountLive();
  }
  void Expect(size_t n) {
    for (const char* s : {"COMMESSE", "COMMVO", "EXTCOM", "DOC", "COMMPA_V", "COMMPA"}) {
      // Each job order made by Job() has two attachments and one record in each of the other
      // tables.
      EXPECT_EQ(Live(s), s == std::string("DOC") ? 2 * n : n) << s;
    }
  }
};

TEST_F(JobDeleteTest, DeletesItsOwnRecordsOnly) {
  Job("LOTTO A");
  Job("LOTTO B");  // the register stands on B
  // The answer must be queued before the call, since the question is asked inside it.
  sink_.AnswerNext(true);
  ASSERT_TRUE(DeleteJobOrder(*table_));
  // One full set remains, so the deletion took all of B's records and none of A's.
  Expect(1);
  table_->GoTop();
  EXPECT_EQ(rt::RTrim(table_->DESCRIZ()), "LOTTO A");
}

TEST_F(JobDeleteTest, RefusalsDeleteNothingAndReleaseEveryLock) {
  const std::string a = Job("LOTTO A");
  const uint32_t recno = table_->RecNo();
  {
    // A record held elsewhere.
    plant::COMMPA other;
    // The only part belongs to A. It is locked late in the deletion, so by then the header, row
    // and node locks are already held and must be given back.
    other.GoTop();
    ASSERT_TRUE(other.RLock());
    sink_.AnswerNext(true);
    EXPECT_FALSE(DeleteJobOrder(*table_));
    other.Unlock();
    EXPECT_EQ(sink_.Texts(Event::Warning).back(),
              "Alcuni dati della commessa sono utilizzati da un altro operatore !\r\rRiprovare la cancellazione più "
              "tardi.");
    Expect(1);
    plant::COMMESSE check;
    // This lock from another object could not be taken if the failed deletion still held the
    // header.
    EXPECT_TRUE(check.RLock(recno));  // the header's lock was given back
  }
  // A work sheet, then a document charged to it.
  for (const auto& [symbol, reason] : std::vector<std::pair<const char*, std::string>>{
           {"STATIN", "statini di lavorazione"}, {"MOVIDOC", "movimenti di magazzino"}}) {
    auto t = data::OpenTable(symbol);
    ASSERT_TRUE(t->Append());
    ASSERT_TRUE(t->PutText("COMPROT", a));
    ASSERT_TRUE(t->Commit());
    t->Unlock();
    sink_.Clear();
    table_->GoTo(recno);
    EXPECT_FALSE(DeleteJobOrder(*table_));
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"La commessa selezionata contiene " + reason +
                                       " !\r\rRimuoverli singolarmente prima di procedere alla cancellazione della "
                                       "comessa."});
    // The refusal has to come before the confirmation is asked.
    EXPECT_TRUE(sink_.Texts(Event::Question).empty());
    Expect(1);
  }
}

TEST(JobNumbers, SearchKeyAndText) {
  // The part after the year is padded to ten places, so "13" gets eight blanks before it, while
  // "22" alone has nothing to pad.
  EXPECT_EQ(ProtocolSearchKey("2213"), "22        13");
  EXPECT_EQ(ProtocolSearchKey("22"), "22");
  EXPECT_EQ(JobNumberText("22        15"), "15/22");
  EXPECT_DOUBLE_EQ(NetTotal(122, 10), 109.8);
}

}  // namespace
}  // namespace production
