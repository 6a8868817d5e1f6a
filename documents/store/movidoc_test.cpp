/*
 * Checks the header table on a year folder made anew for each fixture test, and the number and
 * caption helpers on plain values. Add writes records through its own table object and Walk reads
 * them back through a separate read-only one, so the order checks rest on what was stored.
 */
#include "documents/store/movidoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/record_write.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"

namespace documents {
namespace {

class MovidocTest : public testsupport::YearTest {
 protected:
  void SetUp() override { MakeYear({"MOVIDOC"}); }

  // Appends a header; `fill` sets the fields beyond the protocol.
  void Add(std::string_view protocol, const std::function<void(MOVIDOC&)>& fill = {}) {
    // Local to the helper, so this table object is gone before the test opens its own or runs the
    // conversion.
    MOVIDOC t;
    ASSERT_TRUE(t.IsOpen());
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_EQ(data::AppendRecord(t,
                                 [&](db::DbServer&) {
                                   // A protocol the field refuses ends the callback before `fill`
                                   // runs, so `fill` can count on NUMPROT being set.
                                   if (!t.NUMPROT(ProtocolKey(protocol))) return false;
                                   if (fill) fill(t);
                                   return true;
                                 }),
              data::WriteResult::kWritten);
  }

  // The protocols of every record in the order of `tag`, trimmed.
  std::vector<std::string> Walk(std::string_view tag) {
    MOVIDOC t({}, true, true);
    EXPECT_TRUE(t.SetOrder(tag));
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) out.push_back(rt::AllTrim(t.NUMPROT()));
    return out;
  }
};

TEST_F(MovidocTest, OpensOnTheYearFolderWithItsCheckPassedAndNoAutomaticLocks) {
  MOVIDOC t;
  ASSERT_TRUE(t.IsOpen());
  EXPECT_TRUE(t.OpenCheckPassed());
  EXPECT_EQ(t.Folder(), folders_.year);
  EXPECT_EQ(t.FileName(), "movidoc.tdz");
  EXPECT_EQ(t.IndexOrd(), 0) << "natural record order after opening";
  EXPECT_TRUE(t.SetOrder("IdentiCaus"));  // tags by name in any case
}

TEST_F(MovidocTest, ProtocolIsStoredRightAlignedAndFoundOnlyByItsFullKey) {
  Add("7");
  MOVIDOC t({}, true, true);
  ASSERT_TRUE(t.SetOrder("PROTOCOLLO"));
  EXPECT_EQ(t.Seek(db::Value(std::string(11, ' ') + "7")), true);
  EXPECT_EQ(t.NUMPROT(), std::string(11, ' ') + "7");
  // The stored key begins with eleven blanks, so a bare "7" does not match it even though the
  // trimmed number is the same.
  EXPECT_FALSE(t.Seek(db::Value(std::string("7"))));
}

TEST_F(MovidocTest, ProtocolKeyTable) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"7", std::string(11, ' ') + "7"},
      {"  42 ", std::string(10, ' ') + "42"},
      {"0", std::string(11, ' ') + "0"},
      {"123456789012", "123456789012"},
      {"1234567890123", "1234567890123"},  // too wide: left for the field to refuse, never cut
  };
  // Twelve digits are the boundary: they still go through PadL, while thirteen take the early
  // return.
  for (const Case& c : cases) EXPECT_EQ(ProtocolKey(c.in), c.out) << c.in;
}

TEST_F(MovidocTest, DocumentNumbersOrderByValueAndASuffixTiesInFileOrder) {
  Add("1", [](MOVIDOC& t) { t.CAUSALE("BVF"), t.NUMDOC(rt::PadL("10-P", kDocNumberWidth)); });
  Add("2", [](MOVIDOC& t) { t.CAUSALE("BVF"), t.NUMDOC(rt::PadL("10", kDocNumberWidth)); });
  Add("3", [](MOVIDOC& t) { t.CAUSALE("BVF"), t.NUMDOC(rt::PadL("9", kDocNumberWidth)); });
  Add("4", [](MOVIDOC& t) { t.CAUSALE("BAF"), t.NUMDOC(rt::PadL("1", kDocNumberWidth)); });
  // Protocol 4 comes first because BAF sorts before BVF. Within BVF, 9 precedes both tens, and
  // "10-P" ties with "10", so the order of appending puts 1 before 2.
  EXPECT_EQ(Walk("CNUMDOC"), (std::vector<std::string>{"4", "3", "1", "2"}));
}

// A section's number is stored with it once ("15-P"), shown as stored, and
// an older number stored without it is shown whole and converted.
TEST_F(MovidocTest, SectionNumbersAreStoredOnceAndShownAsStored) {
  struct Case {
    const char* number;
    const char* sez;
    const char* shown;
    const char* stored;
  } cases[] = {
      {"15-P", "P", "15-P", "15-P"},
      {"    15", "P", "15-P", "15-P"},
      {"15", "", "15", "15"},
      {"", "P", "", ""},
      {"12345678901234", "P", "12345678901234-P", "12345678901234"},  // no room: only shown with it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownDocNumber(c.number, c.sez), c.shown) << c.number;
    // A blank number gains no section, so the row with "P" and no number expects only padding.
    EXPECT_EQ(SectionNumber(c.number, c.sez), rt::PadL(c.stored, kDocNumberWidth)) << c.number;
  }
  // One record for each way through the conversion: "7" gains its section, "8-P" already carries
  // it, and "9" has no section and is skipped.
  Add("1", [](MOVIDOC& t) { t.NUMDOC(rt::PadL("7", kDocNumberWidth)), t.SEZ("P"); });
  Add("2", [](MOVIDOC& t) { t.NUMDOC(rt::PadL("8-P", kDocNumberWidth)), t.SEZ("P"); });
  Add("3", [](MOVIDOC& t) { t.NUMDOC(rt::PadL("9", kDocNumberWidth)); });
  ConvertSectionNumbers();
  // Opened after the conversion and walked in natural order, so the numbers come back in the order
  // the records were added.
  MOVIDOC t({}, true, true);
  std::vector<std::string> numbers;
  for (t.GoTop(); !t.Eof(); t.Skip()) numbers.push_back(rt::AllTrim(t.NUMDOC()));
  EXPECT_EQ(numbers, (std::vector<std::string>{"7-P", "8-P", "9"}));
}

TEST_F(MovidocTest, BlankChainSortsFirstAndJournalEntriesLast) {
  // This record carries the journal mark and the earliest DATAPROT. Ascending dates alone would
  // put it first, so its last place under the date tags below shows that the mark outweighs the
  // date.
  Add("1", [](MOVIDOC& t) {
    t.IDENTIPROT(ProtocolKey("1"));
    t.PNOTA(kJournalMark);
    t.DATAPROT(rt::Date::FromYmd(2024, 1, 2));
  });
  Add("2", [](MOVIDOC& t) { t.DATAPROT(rt::Date::FromYmd(2024, 6, 1)); });
  Add("3", [](MOVIDOC& t) {
    t.IDENTIPROT(ProtocolKey("1"));
    t.DATAPROT(rt::Date::FromYmd(2024, 3, 1));
  });
  // Record 2 has no IDENTIPROT, and the blank key sorts ahead. Records 1 and 3 share a key and
  // keep their file order.
  EXPECT_EQ(Walk("IDENTIPROT"), (std::vector<std::string>{"2", "1", "3"}));
  for (const char* tag : {"PDATA", "PDATADOC", "PORDATA", "PDOCDATA", "PCAUSDATA", "PCONTODATA"}) {
    EXPECT_EQ(Walk(tag).back(), "1") << tag;
  }
}

TEST_F(MovidocTest, EveryKindOfFieldRoundTrips) {
  const std::string note = rt::Replicate("abcdefghij", 30);  // 300 characters, wider than one length byte
  Add("5", [&](MOVIDOC& t) {
    EXPECT_TRUE(t.NOTE(note));
    EXPECT_TRUE(t.DATADOC(rt::Date::FromYmd(2024, 2, 29)));
    EXPECT_TRUE(t.IMPORTO(1234567.89));
    EXPECT_TRUE(t.FATCOMP(true));
    EXPECT_TRUE(t.FATEL(2));
    EXPECT_TRUE(t.NOTEC("nota è"));
  });
  MOVIDOC t({}, true, true);
  t.GoTop();
  EXPECT_EQ(t.NOTE(), note);
  EXPECT_EQ(t.DATADOC(), rt::Date::FromYmd(2024, 2, 29));
  // DATAPROT, and LDSCO below, were not filled: an unset date must read as empty and an unset flag
  // as false.
  EXPECT_TRUE(t.DATAPROT().IsEmpty());
  EXPECT_DOUBLE_EQ(t.IMPORTO(), 1234567.89);
  EXPECT_TRUE(t.FATCOMP());
  EXPECT_FALSE(t.LDSCO());
  EXPECT_DOUBLE_EQ(t.FATEL(), 2);
  // Trimmed on the right before comparing, whereas NOTE above is compared whole and so must come
  // back without padding.
  EXPECT_EQ(rt::RTrim(t.NOTEC()), "nota è");
}

// Needs no fixture: neither Caption nor SEDIMP opens a table.
TEST(MovidocNames, CaptionsAndSite) {
  EXPECT_EQ(MOVIDOC::Caption("DATAPROT"), "Dataprot");
  EXPECT_EQ(MOVIDOC::Caption("COD_PAG"), "Cod Pag");
  EXPECT_EQ(SEDIMP(), "");
}

}  // namespace
}  // namespace documents
