#include "items/logic/item_startup.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "data/data_test_support.h"
#include "data/datatable.h"
#include "data/item_code_fields.h"
#include "data/updatedb.h"
#include "items/core/itcode.h"
#include "items/core/items_test_support.h"
#include "items/core/lookups.h"
#include "platform/testing/processes.h"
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
  shell::Glob().rightsLetter = "Z";
  sink_.AnswerNext(false);
  CheckItemCodeLength();
  EXPECT_EQ(documents::CounterWidth(7), 12);
  shell::Glob().settings.nbCod = 13;  // as every start reads the shared length
  sink_.AnswerNext(true);
  sink_.AnswerNext(false);  // the stored codes are left: so is the counter
  CheckItemCodeLength();
  EXPECT_EQ(documents::CounterWidth(7), 12);
  EXPECT_EQ(shell::Glob().settings.nbCod, 12) << "the run works with the codes as stored";
  shell::Glob().settings.nbCod = 13;
  sink_.AnswerNext(true);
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

// Writes `code` into every item-code field of one new record per table
// (an attachment of an item: kind "I").
void FillCodes(const std::string& folder, const std::string& code) {
  std::string last;
  std::unique_ptr<data::DataTable> t;
  for (const data::CodeField& f : data::ItemCodeFieldList()) {
    if (f.use == data::CodeUse::kNotItemCode) continue;
    if (f.table != last) {
      if (t) {
        ASSERT_TRUE(t->Commit());
      }
      t = data::OpenTable(f.table, folder);
      ASSERT_TRUE(t && t->IsOpen()) << f.table;
      ASSERT_TRUE(t->Append());
      last = f.table;
    }
    if (f.use == data::CodeUse::kOfItemKind) {
      ASSERT_TRUE(t->PutText(data::kItemKindField, data::kItemKind));
    }
    ASSERT_TRUE(t->PutText(f.field, code)) << f.table << "." << f.field;
  }
  ASSERT_TRUE(t->Commit());
}

// The trimmed texts of every listed item-code field at record `recno`.
std::vector<std::string> CodesOf(const std::string& folder, uint32_t recno) {
  std::vector<std::string> out;
  for (const data::CodeField& f : data::ItemCodeFieldList()) {
    if (f.use == data::CodeUse::kNotItemCode) continue;
    std::unique_ptr<data::DataTable> t = data::OpenTable(f.table, folder, true, true);
    t->SetOrder(0);
    out.push_back(t->GoTo(recno) ? rt::RTrim(t->Text(f.field)) : "?");
  }
  return out;
}

std::vector<std::string> Expected(const std::string& code, const std::string& heldTable = {},
                                  const std::string& heldCode = {}) {
  std::vector<std::string> out;
  for (const data::CodeField& f : data::ItemCodeFieldList()) {
    if (f.use == data::CodeUse::kNotItemCode) continue;
    out.push_back(f.table == heldTable ? heldCode : code);
  }
  return out;
}

std::string TextAt(const std::string& folder, const char* table, const char* field, uint32_t recno) {
  std::unique_ptr<data::DataTable> t = data::OpenTable(table, folder, true, true);
  return t && t->IsOpen() && t->GoTo(recno) ? rt::RTrim(t->Text(field)) : "?";
}

const char* const kConvertedTables[] = {"QSEDEAP", "GIACM",  "VCORRISP", "CRECORR", "TOACT",    "PAGAMEN", "TSCONTI",
                                        "DIST",    "DIST_V", "COMMVO",   "COMMPA",  "COMMPA_V", "STDETT"};

class WidenCodesTest : public ItemStartupTest {
 protected:
  void SetUp() override {
    ItemStartupTest::SetUp();
    for (const char* table : kConvertedTables) data::testsupport::MakeTables(folders_, {table});
  }

  // A year folder of the data folder beside the working year, holding
  // every table the conversion reaches.
  std::string MakeOtherYear(const std::string& year) {
    const std::string folder = folders_.data + year + "/";
    std::filesystem::create_directory(folder);
    const data::TableFolders other{folders_.data, folders_.program, folder};
    for (const char* table : kConvertedTables) data::testsupport::MakeTables(other, {table});
    data::testsupport::MakeTables(other, {"ITEMS", "GIORMAG", "QTASEDE", "DOC", "ANAGRAFI"});
    shell::Glob().yearList = {year, "2024"};
    return folder;
  }

  void AnswerConversion() {
    shell::Glob().settings.nbCod = 13;
    shell::Glob().rightsLetter = "Z";
    sink_.AnswerNext(true);
    sink_.AnswerNext(true);
  }

  // The administrator's start, yes to both questions: both asked, the
  // counter at 13.
  void StartConverting() {
    AnswerConversion();
    CheckItemCodeLength();
    EXPECT_EQ(sink_.Texts(RecordingSink::Event::Question).size(), 2u);
    EXPECT_EQ(documents::CounterWidth(documents::kItemCodeCounter), 13);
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

TEST_F(WidenCodesTest, EveryItemCodeIsConvertedOnceAndAHeldRecordLater) {
  FillCodes(folders_.year, "800123456789");
  FillCodes(folders_.year, "A1");
  db::DbServer other;
  ASSERT_TRUE(other.OpenIn(folders_.year, "giacm", true));
  ASSERT_TRUE(other.GoTo(2) && other.RLock());
  const WidenReport report = TESTARTCOD(folders_.year);
  EXPECT_EQ(report.refused, std::vector<std::string>{"GIACM 2"});
  EXPECT_TRUE(ItemCodeConversionPending(folders_.year));
  EXPECT_EQ(CodesOf(folders_.year, 1), Expected("8001234567897"));
  EXPECT_EQ(CodesOf(folders_.year, 2), Expected("           A1", "GIACM", "A1"));

  EXPECT_TRUE(FinishItemCodeConversion(folders_.year).refused == std::vector<std::string>{"GIACM 2"});
  other.Close();
  const WidenReport finished = FinishItemCodeConversion(folders_.year);
  EXPECT_EQ(finished.changed, 1) << "only the record held before";
  EXPECT_TRUE(finished.refused.empty());
  EXPECT_FALSE(ItemCodeConversionPending(folders_.year));
  EXPECT_EQ(CodesOf(folders_.year, 2), Expected("           A1"));
  EXPECT_EQ(FinishItemCodeConversion(folders_.year).changed, 0);
}

// A pack between two starts moves the records: the noted number then names
// another record, here one written since with a 12-character code of the
// new length, which a check digit would turn into another item.
TEST_F(WidenCodesTest, AfterAPackTheRecordAtTheNotedNumberIsLeft) {
  {
    std::unique_ptr<data::DataTable> t = data::OpenTable("GIACM", folders_.year);
    for (const char* code : {"A0", "A1", "A2"}) ASSERT_TRUE(t->Append() && t->PutText("CODICE", code) && t->Commit());
  }
  db::DbServer other;
  ASSERT_TRUE(other.OpenIn(folders_.year, "giacm", true));
  ASSERT_TRUE(other.GoTo(3) && other.RLock());
  EXPECT_EQ(TESTARTCOD(folders_.year).refused, std::vector<std::string>{"GIACM 3"});
  other.Close();
  {
    std::unique_ptr<data::DataTable> t = data::OpenTable("GIACM", folders_.year, false);
    ASSERT_TRUE(t && t->IsOpen());
    ASSERT_TRUE(t->GoTo(1) && t->Delete() && t->Pack());
    ASSERT_TRUE(t->Append() && t->PutText("CODICE", "800123456789") && t->Commit());
    ASSERT_EQ(t->RecNo(), 3u);
  }
  EXPECT_EQ(FinishItemCodeConversion(folders_.year).changed, 0);
  EXPECT_EQ(TextAt(folders_.year, "GIACM", "CODICE", 3), "800123456789");
  EXPECT_FALSE(ItemCodeConversionPending(folders_.year));
}

// The parts and the tree of a job order are keyed by its 12-character
// number, and its top-level nodes by the numbers of its composition rows: a
// check digit or a new alignment there would part them from their job order.
// Attachments are an item's only when their kind is "I".
TEST_F(WidenCodesTest, OnlyItemCodesAreConverted) {
  const std::string job = "26         1";
  {
    std::unique_ptr<data::DataTable> rows = data::OpenTable("COMMVO", folders_.year);
    ASSERT_TRUE(rows->Append() && rows->PutText("NPROT", job) && rows->PutText("COMP", "    1") && rows->Commit());
    std::unique_ptr<data::DataTable> parts = data::OpenTable("COMMPA", folders_.year);
    ASSERT_TRUE(parts->Append() && parts->PutText("CODICE", job) && parts->PutText("COMPON", "           5") &&
                parts->Commit());
    std::unique_ptr<data::DataTable> nodes = data::OpenTable("COMMPA_V", folders_.year);
    for (const auto& [compon, parent] : {std::pair<std::string, std::string>{"    1", "           0"},
                                         {"           5", "           1"},
                                         {"           6", "           0"}}) {
      ASSERT_TRUE(nodes->Append() && nodes->PutText("CODICE", job) && nodes->PutText("COMPON", compon) &&
                  nodes->PutText("PROPRI", parent) && nodes->Commit());
    }
    std::unique_ptr<data::DataTable> doc = data::OpenTable("DOC", folders_.year);
    for (const char* kind : {"V", "I"}) {
      ASSERT_TRUE(doc->Append() && doc->PutText("FILT", kind) && doc->PutText("RIF", kind[0] == 'V' ? job : "5") &&
                  doc->Commit());
    }
  }
  EXPECT_TRUE(TESTARTCOD(folders_.year).refused.empty());
  EXPECT_EQ(TextAt(folders_.year, "COMMPA", "CODICE", 1), job);
  EXPECT_EQ(TextAt(folders_.year, "COMMPA", "COMPON", 1), "            5");
  for (uint32_t r = 1; r <= 3; ++r) EXPECT_EQ(TextAt(folders_.year, "COMMPA_V", "CODICE", r), job);
  EXPECT_EQ(TextAt(folders_.year, "COMMPA_V", "COMPON", 1), "    1") << "a composition row's node";
  EXPECT_EQ(TextAt(folders_.year, "COMMPA_V", "COMPON", 2), "            5");
  EXPECT_EQ(TextAt(folders_.year, "COMMPA_V", "COMPON", 3), "            6") << "an item at the top";
  EXPECT_EQ(TextAt(folders_.year, "DOC", "RIF", 1), job);
  EXPECT_EQ(TextAt(folders_.year, "DOC", "RIF", 2), "            5");
}

TEST_F(WidenCodesTest, EveryYearFolderIsConverted) {
  const std::string before = MakeOtherYear("2023");
  FillCodes(before, "7");
  FillCodes(folders_.year, "7");
  AnswerConversion();
  CheckItemCodeLength();
  EXPECT_EQ(CodesOf(folders_.year, 1), Expected("            7"));
  EXPECT_EQ(CodesOf(before, 1), Expected("            7"));
  EXPECT_FALSE(ItemCodeConversionPending(before));
}

TEST_F(WidenCodesTest, AHeldRecordIsConvertedAtTheNextStart) {
  const std::string before = MakeOtherYear("2023");
  FillCodes(before, "5");
  FillCodes(folders_.year, "5");
  db::DbServer other;
  ASSERT_TRUE(other.OpenIn(before, "giormag", true));
  ASSERT_TRUE(other.GoTo(1) && other.RLock());
  AnswerConversion();
  CheckItemCodeLength();
  const auto warnings = sink_.Texts(RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("GIORMAG 1 (2023)"), std::string::npos) << warnings[0];
  EXPECT_EQ(TextAt(before, "GIORMAG", "CODICE", 1), "5");
  EXPECT_TRUE(ItemCodeConversionPending(before));

  other.Close();
  sink_.Clear();
  CheckItemCodeLength();
  EXPECT_TRUE(sink_.Entries().empty()) << "the length is recorded: nothing is asked";
  EXPECT_EQ(CodesOf(before, 1), Expected("            5"));
  EXPECT_FALSE(ItemCodeConversionPending(before));
}

// The open sales of each workstation's program folder follow the items:
// converted at that workstation's own start once the data folder is at 13,
// a held line at a later start, a line rung up with a new code never.
TEST_F(WidenCodesTest, EachWorkstationsOpenSalesFollowTheItems) {
  for (const char* code : {"           5", "800123456789", "           7"}) AddItem(code);
  const auto lines = [](const std::string& program, std::initializer_list<const char*> codes) {
    data::testsupport::MakeTables({"", program, ""}, {"S_VCORR"});
    std::unique_ptr<data::DataTable> t = data::OpenTable("S_VCORR", program);
    for (const char* code : codes) ASSERT_TRUE(t->Append() && t->PutText("CODICE", code) && t->Commit());
  };
  const auto codes = [](const std::string& program) {
    std::vector<std::string> out;
    std::unique_ptr<data::DataTable> t = data::OpenTable("S_VCORR", program, true, true);
    for (uint32_t r = 1; t->GoTo(r); ++r) out.push_back(rt::RTrim(t->Text("CODICE")));
    return out;
  };
  // Workstation A: the administrator's, one line held by another program.
  lines(folders_.program, {"           5", "800123456789", "", "           7"});
  db::DbServer other;
  ASSERT_TRUE(other.OpenIn(folders_.program, "s_vcorr", true));
  ASSERT_TRUE(other.GoTo(4) && other.RLock());
  AnswerConversion();
  CheckItemCodeLength();
  EXPECT_EQ(codes(folders_.program),
            (std::vector<std::string>{"            5", "8001234567897", "", "           7"}));
  const auto warnings = sink_.Texts(RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\rS_VCORR 4\r"), std::string::npos) << warnings[0];
  other.Close();

  // Workstation B starts next, not as the administrator: nothing is asked.
  // A line rung up since with a 12-character item of the new length keeps it.
  AddItem("900123456789");
  const std::string b = folders_.data + "b/";
  std::filesystem::create_directory(b);
  lines(b, {"           7", "900123456789"});
  data::SetTableFolders({folders_.data, b, folders_.year});
  shell::Glob().rightsLetter = "M";
  sink_.Clear();
  CheckItemCodeLength();
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(codes(b), (std::vector<std::string>{"            7", "900123456789"}));

  // A again: the held line is converted, nothing else changes.
  data::SetTableFolders(folders_);
  CheckItemCodeLength();
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(codes(folders_.program),
            (std::vector<std::string>{"            5", "8001234567897", "", "            7"}));
}

// A year folder whose structure upgrade has not run yet keeps the discount
// rules' item narrower than a 13-character code: the table waits whole.
TEST_F(WidenCodesTest, AFieldTooNarrowLeavesItsTableForLater) {
  std::filesystem::remove(folders_.year + "tsconti.tdz");
  std::filesystem::remove(folders_.year + "tsconti.cdx");
  ASSERT_TRUE(db::DbServer::Create(folders_.year + "tsconti.tdz", {{"NOME", 'C', 30}, {"CF", 'C', 1}, {"ART", 'C', 12}})
                  .ok());
  {
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(folders_.year, "tsconti", false));
    ASSERT_TRUE(t.Append() && t.FieldPut("ART", db::Value(std::string("           5"))) && t.Commit());
  }
  const WidenReport report = TESTARTCOD(folders_.year);
  EXPECT_TRUE(report.refused.empty());
  EXPECT_EQ(report.waiting, std::vector<std::string>{"TSCONTI"});
  EXPECT_TRUE(ItemCodeConversionPending(folders_.year));
  EXPECT_EQ(TextAt(folders_.year, "TSCONTI", "ART", 1), "           5") << "a code cut to 12 would be lost";

  // Once the year's upgrade widened it, the table is converted.
  const data::TableDef* tables[] = {data::FindTable("TSCONTI")};
  ASSERT_EQ(data::UpgradeFolder(folders_.year, tables, {}).upgraded, std::vector<std::string>{"tsconti"});
  EXPECT_EQ(FinishItemCodeConversion(folders_.year).changed, 1);
  EXPECT_EQ(TextAt(folders_.year, "TSCONTI", "ART", 1), "            5");
  EXPECT_FALSE(ItemCodeConversionPending(folders_.year));
}

// Two workstations: a clerk starts first after the length went from 12 to
// 13, then the administrator. The clerk's start leaves the counter (and so
// every code) as it is and says who must start, at every start; the
// administrator's converts, and items are then found by a typed number and
// by a scanned EAN-13.
TEST_F(WidenCodesTest, TheClerksStartLeavesTheWideningToTheAdministrator) {
  AddItem("         123");
  AddItem("800123456789");
  shell::Glob().settings.nbCod = 13;
  enum Fault { kAsked = 1, kNotTold = 2, kCounterChanged = 4, kNotFound = 8 };
  const std::vector<int> clerk = testing_support::RunTogether(1, [this](int) {
    shell::Glob().rightsLetter = "M";
    sink_.AnswerNext(true);
    sink_.AnswerNext(true);
    int faults = 0;
    for (int start = 0; start < 2; ++start) {
      shell::Glob().settings.nbCod = 13;  // as every start reads the shared length
      sink_.Clear();
      CheckItemCodeLength();
      const auto warnings = sink_.Texts(RecordingSink::Event::Warning);
      if (!sink_.Texts(RecordingSink::Event::Question).empty()) faults |= kAsked;
      if (warnings.size() != 1 || warnings[0].find("amministratore") == std::string::npos) faults |= kNotTold;
    }
    if (documents::CounterWidth(documents::kItemCodeCounter) != 12) faults |= kCounterChanged;
    // Until the administrator converts them, the clerk works with the codes
    // as they are stored: a typed number and a scanned code find their item.
    ITEMS items({}, true, true);
    if (!FindCode(items, ITCODE("123")) || !FindCode(items, ITCODE("800123456789"))) faults |= kNotFound;
    return faults;
  });
  ASSERT_EQ(clerk, std::vector<int>{0}) << "1: asked, 2: not told, 4: counter changed, 8: item not found";
  EXPECT_EQ(TextAt(folders_.year, "ITEMS", "CODICE", 1), "         123");

  StartConverting();
  ITEMS items({}, true, true);
  EXPECT_TRUE(FindCode(items, ITCODE("123"))) << "typed";
  EXPECT_TRUE(FindCode(items, ITCODE("8001234567897"))) << "scanned";
}

// A clerk starts on another workstation while the administrator's start is
// at the conversion question: the clerk is told to wait, as before the
// administrator's start, and works with the codes as stored. Answered yes,
// the counter and the codes go to 13; answered no, both stay at 12, no
// marker is left, and the administrator's next start asks again.
TEST_F(WidenCodesTest, AClerkStartingWhileTheAdministratorIsAskedIsToldToWait) {
  struct AtTheQuestion final : rt::ForwardingSink {
    using rt::ForwardingSink::ForwardingSink;
    bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
      if (text.find("Convertire") != std::string_view::npos && onConversion) onConversion();
      return Next().Ask(title, text, defaultYes);
    }
    std::function<void()> onConversion;
  };
  enum Fault { kAsked = 1, kNotTold = 2, kWide = 4, kNotFound = 8 };
  for (const bool convert : {true, false}) {
    SCOPED_TRACE(convert ? "converted" : "declined");
    {
      ITEMS items;
      for (items.GoTop(); !items.Eof(); items.Skip()) ASSERT_TRUE(items.RLock() && items.Delete() && items.Commit());
      items.Unlock();
    }
    ASSERT_TRUE(documents::SetCounterWidth(documents::kItemCodeCounter, 12));
    const uint32_t item = AddItem("         123");
    AtTheQuestion sink(sink_);
    rt::ScopedMessageSink guard(sink);
    std::vector<int> clerk;
    sink.onConversion = [&] {
      clerk = testing_support::RunTogether(1, [&](int) {
        sink.onConversion = nullptr;
        shell::Glob().rightsLetter = "M";
        shell::Glob().settings.nbCod = 13;  // as every start reads the shared length
        sink_.Clear();
        CheckItemCodeLength();
        int faults = 0;
        const auto warnings = sink_.Texts(RecordingSink::Event::Warning);
        if (!sink_.Texts(RecordingSink::Event::Question).empty()) faults |= kAsked;
        if (warnings.size() != 1 || warnings[0].find("amministratore") == std::string::npos) faults |= kNotTold;
        if (shell::Glob().settings.nbCod != 12) faults |= kWide;
        ITEMS items({}, true, true);
        if (!FindCode(items, ITCODE("123"))) faults |= kNotFound;
        return faults;
      });
    };
    shell::Glob().settings.nbCod = 13;
    shell::Glob().rightsLetter = "Z";
    sink_.AnswerNext(true);
    sink_.AnswerNext(convert);
    CheckItemCodeLength();
    EXPECT_EQ(clerk, std::vector<int>{0}) << "1: asked, 2: not told, 4: works at 13, 8: item not found";
    EXPECT_EQ(documents::CounterWidth(documents::kItemCodeCounter), convert ? 13 : 12);
    EXPECT_EQ(TextAt(folders_.year, "ITEMS", "CODICE", item), convert ? "          123" : "         123");
    EXPECT_FALSE(ItemCodeConversionPending());
    if (convert) continue;
    // Declined: the next start of the administrator asks again.
    sink.onConversion = nullptr;
    sink_.Clear();
    StartConverting();
    ITEMS items({}, true, true);
    EXPECT_TRUE(FindCode(items, ITCODE("123")));
  }
}

// The stock recomputation of another workstation holds the items of a year
// under its file lock: the start does not wait for it record by record, and
// names the table once; the next start converts it whole.
TEST_F(WidenCodesTest, ATableHeldWholeIsLeftWholeAtOnce) {
  for (int i = 1; i <= 30; ++i) AddItem(std::to_string(i));
  auto other = std::make_unique<testing_support::HoldingProcess>([this]() -> std::shared_ptr<void> {
    auto t = std::make_shared<db::DbServer>();
    return t->OpenIn(folders_.year, "items", true) && t->FLock() ? t : nullptr;
  });
  ASSERT_TRUE(other->ready());
  AnswerConversion();
  const auto begun = std::chrono::steady_clock::now();
  CheckItemCodeLength();
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
  EXPECT_LE(clock_.ElapsedMs(), 1000) << "one wait";
  const auto warnings = sink_.Texts(RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\rITEMS\r"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find("ITEMS 1"), std::string::npos) << warnings[0];
  EXPECT_EQ(TextAt(folders_.year, "ITEMS", "CODICE", 1), "1");

  other.reset();
  sink_.Clear();
  CheckItemCodeLength();
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(TextAt(folders_.year, "ITEMS", "CODICE", 30), "           30");
  EXPECT_FALSE(ItemCodeConversionPending(folders_.year));
}

// Records held one by one: one wait for the table, a try for each other
// record, and the box lists twenty of them and counts the rest.
TEST_F(WidenCodesTest, RecordsHeldOneByOneAreListedUpToTwenty) {
  for (int i = 1; i <= 26; ++i) AddItem(std::to_string(i));
  testing_support::HoldingProcess other([this]() -> std::shared_ptr<void> {
    auto t = std::make_shared<db::DbServer>();
    bool ok = t->OpenIn(folders_.year, "items", true);
    for (uint32_t r = 2; r <= 26; ++r) ok = ok && t->RLock(r);
    return ok ? t : nullptr;
  });
  ASSERT_TRUE(other.ready());
  AnswerConversion();
  CheckItemCodeLength();
  EXPECT_LE(clock_.ElapsedMs(), 1000) << "one wait";
  const auto warnings = sink_.Texts(RecordingSink::Event::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\rITEMS 21\r... e altre 5\r"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find("ITEMS 22"), std::string::npos) << warnings[0];
  EXPECT_EQ(TextAt(folders_.year, "ITEMS", "CODICE", 1), "            1");
  other.LetGo();
  CheckItemCodeLength();
  EXPECT_EQ(TextAt(folders_.year, "ITEMS", "CODICE", 26), "           26");
  EXPECT_FALSE(ItemCodeConversionPending(folders_.year));
}

}  // namespace
}  // namespace items
