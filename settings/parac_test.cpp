#include "settings/parac.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rt/text.h"
#include "settings/settings_test_support.h"

namespace settings {
namespace parac_test {

using rt::RecordingSink;

class ParacTest : public testsupport::SettingsFixture {
 protected:
  ParacAccounts Sample() const {
    ParacAccounts a;
    for (const int r : kAccountRecords) a.Set(r, "C" + std::to_string(r) + "   ");
    return a;
  }
  // Every record: {deleted, label, SVAL}.
  struct Row {
    bool deleted;
    std::string label, sval;
    rt::Date date;
  };
  std::vector<Row> Rows() {
    db::DbServer t;
    EXPECT_TRUE(t.Open(ParacPath(), true, true));
    std::vector<Row> out;
    for (uint32_t n = 1; n <= t.LastRec(); ++n) {
      t.GoTo(n);
      out.push_back({t.Deleted(), rt::RTrim(std::get<std::string>(t.FieldGet("PDEF"))),
                     rt::RTrim(std::get<std::string>(t.FieldGet("SVAL"))), std::get<rt::Date>(t.FieldGet("DVAL"))});
    }
    return out;
  }
  void Put(uint32_t record, std::string_view field, const db::Value& v) {
    db::DbServer t;
    ASSERT_TRUE(t.Open(ParacPath(), false));
    ASSERT_TRUE(t.GoTo(record) && t.FieldPut(field, v) && t.Commit());
  }
};

TEST_F(ParacTest, SaveLeavesExactly26LabelledRecordsWhateverTheCountBefore) {
  for (const int before : {0, 5, 23, 26, 30}) {
    SCOPED_TRACE(before);
    std::filesystem::remove(ParacPath());
    MakeParac(before);
    ASSERT_EQ(SaveParacAccounts(Sample()), ParacSave::kSaved);
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(std::max(before, 26)));
    for (size_t i = 0; i < rows.size(); ++i) {
      const int record = static_cast<int>(i) + 1;
      EXPECT_EQ(rows[i].deleted, record > 26) << record;
      if (record > 26) continue;
      EXPECT_EQ(rows[i].label, ParacLabel(record));
      const bool account = record <= 9 || record == 22 || record == 23;
      EXPECT_EQ(rows[i].sval, account ? "C" + std::to_string(record) : "") << record;
    }
  }
  EXPECT_TRUE(Boxes(RecordingSink::Event::Error).empty());
}

TEST_F(ParacTest, SaveRestoresLabelsAndRecordsByPositionAndKeepsPrintProgress) {
  MakeParac(23);
  Put(4, "PDEF", std::string("sbagliato"));
  Put(13, "DVAL", rt::Date::FromYmd(2025, 3, 31));
  Put(15, "SVAL", std::string("  118"));
  {
    db::DbServer t;
    ASSERT_TRUE(t.Open(ParacPath(), false));
    ASSERT_TRUE(t.GoTo(7) && t.Delete() && t.Commit());
  }
  ASSERT_EQ(SaveParacAccounts(Sample()), ParacSave::kSaved);
  const std::vector<Row> rows = Rows();
  ASSERT_EQ(rows.size(), 26u) << "a record deleted by hand comes back rather than a new one appended";
  EXPECT_EQ(rows[3].label, "Mastro_C");
  EXPECT_FALSE(rows[6].deleted);
  EXPECT_EQ(rows[6].sval, "C7");
  EXPECT_EQ(rows[12].date, rt::Date::FromYmd(2025, 3, 31));
  EXPECT_EQ(rows[14].sval, "  118");
}

TEST_F(ParacTest, AccountsReadBackAsStoredAndTrailingBlanksNeverGrow) {
  MakeParac(0);
  ASSERT_EQ(SaveParacAccounts(Sample()), ParacSave::kSaved);
  EXPECT_EQ(shell::Glob().accounts.ivaS, "C22") << "the run's settings follow the save";
  const std::optional<ParacAccounts> shown = ReadParacAccounts(true, true);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Get(1), "C1" + std::string(18, ' ')) << "the page shows the 20 stored characters";
  ASSERT_EQ(SaveParacAccounts(*shown), ParacSave::kSaved);
  ParacAccounts expected;
  for (const int r : kAccountRecords) expected.Set(r, "C" + std::to_string(r));
  EXPECT_EQ(ReadParacAccounts(false, false), expected);
  EXPECT_EQ(FromSettings(shell::Glob().accounts), expected);
  EXPECT_EQ(shell::Glob().accounts.utilC, "C9");
}

TEST_F(ParacTest, ATableHeldElsewhereIsReportedInUseWithoutTheCorruptBox) {
  MakeParac(23);
  ASSERT_EQ(SaveParacAccounts(Sample()), ParacSave::kSaved);
  const ParacAccounts before = FromSettings(shell::Glob().accounts);
  db::DbServer other;  // another workstation reading the table
  ASSERT_TRUE(other.Open(ParacPath(), true, true));
  ParacAccounts changed;
  changed.Set(1, "NEW");
  EXPECT_EQ(SaveParacAccounts(changed), ParacSave::kInUse);
  EXPECT_TRUE(sink_.Entries().empty()) << "the caller words the refusal itself";
  EXPECT_EQ(FromSettings(shell::Glob().accounts), before);
  other.Close();
  EXPECT_EQ(Rows()[0].sval, "C1");
}

TEST_F(ParacTest, MissingTableReadsNothingAndUnknownRecordsReadBlank) {
  EXPECT_FALSE(ReadParacAccounts(true, false));
  EXPECT_TRUE(ULDATA("V").IsEmpty());
  sink_.Clear();
  MakeParac(3);
  const std::optional<ParacAccounts> read = ReadParacAccounts(true, false);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Get(23), "");
  EXPECT_TRUE(ULDATA("Z").IsEmpty());
}

TEST_F(ParacTest, LastPrintedDatesByRegisterKind) {
  MakeParac(0);
  ASSERT_EQ(SaveParacAccounts(Sample()), ParacSave::kSaved);
  const rt::Date journal = rt::Date::FromYmd(2025, 2, 28);
  ASSERT_TRUE(WriteRegisterProgress("G", {journal, 40, "77"}));
  ASSERT_TRUE(WriteRegisterProgress("V", {rt::Date::FromYmd(2025, 3, 31), 12, "118"}));
  ASSERT_TRUE(WriteRegisterProgress("A", {rt::Date::FromYmd(2025, 1, 31), 5, "9"}));
  ASSERT_TRUE(WriteRegisterProgress("P", {rt::Date::FromYmd(2025, 4, 15), 2, "6"}));
  const struct {
    const char* kind;
    rt::Date expected;
  } cases[] = {{"V", rt::Date::FromYmd(2025, 3, 31)},
               {"O", rt::Date::FromYmd(2025, 3, 31)},  // a sale printed in the sales register
               {"A", journal},
               {"E", journal},
               {"P", rt::Date::FromYmd(2025, 4, 15)},  // the public administration's own
               {"Z", rt::Date::FromYmd(2025, 4, 15)}};
  for (const auto& c : cases) EXPECT_EQ(ULDATA(c.kind), c.expected) << c.kind;

  const std::optional<RegisterProgress> v = ReadRegisterProgress("V");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->page, 12);
  EXPECT_EQ(v->protocol, "118");
  const std::vector<Row> rows = Rows();
  EXPECT_EQ(rows[22].sval, "C23") << "the progress writes only its register's records";
  EXPECT_EQ(rows[23].date, rt::Date::FromYmd(2025, 4, 15));
  EXPECT_EQ(rows[25].sval, "6");
  EXPECT_EQ(rows[0].sval, "C1");
  EXPECT_FALSE(ReadRegisterProgress("X"));

  // Another folder's registers are read from that folder, whatever the
  // working year has printed since.
  const std::string other = dir_.file("copia/");
  std::filesystem::create_directory(other);
  for (const auto& entry : std::filesystem::directory_iterator(YearFolder())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("parac.", 0) == 0) std::filesystem::copy_file(entry.path(), other + name);
  }
  ASSERT_TRUE(WriteRegisterProgress("V", {rt::Date::FromYmd(2025, 4, 30), 13, "130"}));
  EXPECT_EQ(ULDATA("V"), rt::Date::FromYmd(2025, 4, 30));
  EXPECT_EQ(ULDATA("V", other), rt::Date::FromYmd(2025, 3, 31));
}

// A VAT register printed "al" a quarter's end whose last entry is earlier
// closes the quarter to new entries of its kind: ULDATA keeps the last
// printed entry's day (what is printed no longer changes), the day entries
// are closed to reaches the summarised end. The journal book has no period
// of its own; a summary of another year's copy counts as none.
TEST_F(ParacTest, EntriesAreClosedToTheEndOfThePeriodARegisterSummarised) {
  MakeParac(0);
  ASSERT_EQ(SaveParacAccounts(Sample()), ParacSave::kSaved);
  const auto d = [](int m, int day) { return rt::Date::FromYmd(2025, m, day); };
  ASSERT_TRUE(WriteRegisterProgress("G", {d(7, 1), 9, "40"}));
  ASSERT_TRUE(WriteRegisterProgress("V", {d(7, 1), 4, "12", d(9, 30)}));
  ASSERT_TRUE(WriteRegisterProgress("A", {d(8, 10), 3, "7", d(6, 30)}));  // its summary before its last entry
  ASSERT_TRUE(WriteRegisterProgress("P", {d(5, 2), 1, "2", d(12, 31)}));  // printed "al" the year's end
  const struct {
    const char* kind;
    rt::Date uldata, closed;
  } cases[] = {{"V", d(7, 1), d(9, 30)}, {"O", d(7, 1), d(9, 30)}, {"A", d(8, 10), d(8, 10)},
               {"E", d(7, 1), d(7, 1)},  {"P", d(7, 1), d(12, 31)}, {"G", d(7, 1), d(7, 1)},
               {"", d(7, 1), d(7, 1)},   {"Z", d(8, 10), d(12, 31)}};
  for (const auto& c : cases) {
    EXPECT_EQ(rt::DTOC(ULDATA(c.kind)), rt::DTOC(c.uldata)) << c.kind;
    EXPECT_EQ(rt::DTOC(EntriesClosedTo(c.kind)), rt::DTOC(c.closed)) << c.kind;
  }
  Put(14, "DVAL", rt::Date::FromYmd(2024, 12, 31));
  EXPECT_EQ(rt::DTOC(EntriesClosedTo("V")), rt::DTOC(d(7, 1))) << "the year before's summary";
  Put(14, "DVAL", d(9, 30));
  Put(13, "DVAL", rt::Date::FromYmd(2024, 12, 14));
  EXPECT_EQ(rt::DTOC(EntriesClosedTo("V")), rt::DTOC(d(7, 1))) << "a register whose progress is the year before's";
}

// A table of an earlier version ends at record 23: the public
// administration's register starts without progress, as the others keep
// theirs, and its first definitive print adds its records; the new year's
// copy forgets them with the others'.
TEST_F(ParacTest, AnEarlierVersionsTableStartsThePublicAdministrationsRegisterWithoutProgress) {
  MakeParac(23);
  Put(10, "DVAL", rt::Date::FromYmd(2025, 2, 28));
  Put(13, "DVAL", rt::Date::FromYmd(2025, 3, 31));
  const std::optional<RegisterProgress> none = ReadRegisterProgress("P");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->date.IsEmpty());
  EXPECT_EQ(none->page, 0);
  EXPECT_EQ(ULDATA("P"), rt::Date::FromYmd(2025, 2, 28)) << "the journal book's";
  EXPECT_EQ(ULDATA("V"), rt::Date::FromYmd(2025, 3, 31));
  const std::optional<RegisterProgress> written = WriteRegisterProgress("P", {rt::Date::FromYmd(2025, 1, 31), 1, "3"});
  ASSERT_TRUE(written);
  EXPECT_EQ(Rows().size(), 26u);
  EXPECT_EQ(ReadRegisterProgress("P")->protocol, "3");
  EXPECT_EQ(ReadRegisterProgress("V")->date, rt::Date::FromYmd(2025, 3, 31)) << "the other registers' stay";
  ASSERT_TRUE(ForgetRegisterProgress(YearFolder()));
  EXPECT_TRUE(ReadRegisterProgress("P")->date.IsEmpty());
  EXPECT_EQ(ReadRegisterProgress("P")->page, 0);
}

// A year folder made by copying the year before carries that year's
// progress: it belongs to another book and counts as none, for the dialog,
// the print run and the protection of printed entries alike; the new year's
// first definitive print records its own page 1.
TEST_F(ParacTest, AProgressDatedInAnotherYearCountsAsNone) {
  MakeParac(0);
  ASSERT_EQ(SaveParacAccounts(Sample()), ParacSave::kSaved);
  for (const uint32_t first : {10u, 13u}) {
    Put(first, "DVAL", rt::Date::FromYmd(2024, 12, 14));
    Put(first + 1, "NVAL", 7.0);
    Put(first + 2, "SVAL", std::string("41"));
  }
  for (const char* reg : {"G", "V"}) {
    const std::optional<RegisterProgress> read = ReadRegisterProgress(reg);
    ASSERT_TRUE(read) << reg;
    EXPECT_TRUE(read->date.IsEmpty()) << reg;
    EXPECT_EQ(read->page, 0) << reg;
    EXPECT_EQ(read->protocol, "") << reg;
    const std::optional<RegisterProgress> locked = ReadRegisterProgressLocked(reg);
    ASSERT_TRUE(locked) << reg;
    EXPECT_EQ(locked->page, 0) << reg;
  }
  EXPECT_TRUE(ULDATA("Z").IsEmpty());
  const std::optional<RegisterProgress> written = WriteRegisterProgress("G", {rt::Date::FromYmd(2025, 1, 20), 1, "3"});
  ASSERT_TRUE(written);
  EXPECT_EQ(written->page, 1);
  EXPECT_EQ(written->date, rt::Date::FromYmd(2025, 1, 20));
  EXPECT_EQ(ReadRegisterProgress("G")->page, 1);

  // The new year's copy forgets every register's progress and keeps the accounts.
  ASSERT_TRUE(ForgetRegisterProgress(YearFolder()));
  const std::vector<Row> rows = Rows();
  for (int record = 10; record <= 21; ++record) {
    EXPECT_TRUE(rows[static_cast<size_t>(record - 1)].date.IsEmpty()) << record;
    EXPECT_EQ(rows[static_cast<size_t>(record - 1)].sval, "") << record;
  }
  EXPECT_EQ(ReadRegisterProgress("G")->page, 0);
  EXPECT_EQ(rows[0].sval, "C1");
  EXPECT_EQ(rows[22].sval, "C23");
}

}  // namespace parac_test
}  // namespace settings
