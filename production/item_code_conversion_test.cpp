// The widening of the item codes from 12 to 13 characters on a working year
// and the year before it, filled by the saves of the bill of materials, the
// job orders, the discount rules and the attachments: afterwards every
// record names the item it named, the job order keeps its parts and tree,
// the discounts apply as before, and a second start changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "items/logic/item_startup.h"
#include "plant/commesse.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/commvo.h"
#include "plant/dist_v.h"
#include "plant/upcomm.h"
#include "pricing/creasconti_logic.h"
#include "pricing/fcosto.h"
#include "production/core/bom_test_support.h"
#include "production/core/composition.h"
#include "records/allegati.h"
#include "records/nprot.h"

namespace production {
namespace item_code_conversion_test {

constexpr const char* kJob = "26         1";  // the job order's number, 12 characters
// Codes are right-aligned in 12 characters, so the leading blanks belong to the code; every trim
// in this test is made on the right only.
const std::string kProduct = std::string(11, ' ') + "1";
const std::string kFive = std::string(11, ' ') + "5";
const std::string kSix = std::string(11, ' ') + "6";
// Twelve digits of an EAN-13 without its check digit. Weighted 1 and 3 in turn they sum to 28 + 75
// = 103, so 7, which brings the sum to 110, is the digit the widening is expected to append.
const std::string kEan = "800123456789";
const std::string kLong = "ABCDEFGHIJKLMN";  // 14 characters: kept whole

// Trimmed on the right so that it compares equal to what Column, JobParts and JobTree return.
std::string Widened(const std::string& code) { return rt::RTrim(items::WidenedItemCode(code)); }

class ItemCodeConversionTest : public testsupport::BomTest {
 protected:
  void SetUp() override {
    BomTest::SetUp();
    MakeYear({"COMMVO", "EXTCOM", "COMMESSE", "TSCONTI", "PAGAMEN", "ANAGRAFI", "GIORMAG", "VCORRISP", "STDETT",
              "NPRO", "QTASEDE"});
    MakeCounters();
    // The records are saved at the old width; Start sets 13 just before the conversion runs.
    shell::Glob().settings.nbCod = 12;
    shell::Glob().settings.sconti = true;
    previous_ = folders_.data + "2023/";
    std::filesystem::create_directory(previous_);
    data::testsupport::MakeTables({folders_.data, folders_.program, previous_}, {"ITEMS", "GIORMAG"});
    shell::Glob().yearList = {"2023", "2024"};

    Item(kProduct, "B");
    Item(kFive, "I", 0, 0, 15);
    Item(kSix, "I", 0, 0, 20);
    Item(kEan, "I");
    Item(kLong, "I");
    plant::DIST_V bill;
    ASSERT_TRUE(Add(bill, kProduct, 0, kFive).changed);
    ASSERT_TRUE(Add(bill, kProduct, 0, kSix).changed);

    plant::COMMESSE jobs;
    ASSERT_TRUE(jobs.Append() && jobs.NPROT(kJob) && jobs.Commit());
    jobs.Unlock();
    plant::COMMVO rows;
    uint32_t row = 0;
    CompositionRow r;
    // This row appears in the job tree as "    1", which is no item code, so the conversion has to
    // leave it alone.
    r.comp = "1";
    r.voce = "BANCO";
    r.un = "PZ";
    r.qta = 1;
    r.costo = 100;
    ASSERT_TRUE(SaveCompositionRow(rows, kJob, row, r));
    plant::COMMPA_V nodes;
    // Only the product is added here, but the tree asserted later also holds 5 and 6, the
    // components it got from the bill above.
    ASSERT_TRUE(Add(nodes, kJob, 1, kProduct).changed);
    ASSERT_EQ(plant::UPCOMM("A", "D", kJob, "I", kFive, "DADO", "PZ", 4, 60), plant::UpcommResult::kBooked);

    // The attachment's key is a letter followed by the item code, so the code has to be widened
    // behind its prefix.
    Attach("I" + kFive, "dado.pdf", "Scheda");
    pricing::TSCONTI rules;
    const pricing::RuleSelection own{"C", "ROSSI", "", "", "", kFive, pricing::ItemLabel(kFive, "DADO")};
    ASSERT_EQ(pricing::SaveNewRule(rules, own, "10", [](items::ITEMS&, const pricing::Coverage&) { return true; }),
              pricing::RuleSave::kWritten);
    // A rule without an item code, for a category the test never asks about. The lookups pass
    // "DADI", so item 6 must get no discount either before or after the conversion.
    const pricing::RuleSelection category{"C", "ROSSI", "", "VITI", "", "", ""};
    ASSERT_EQ(
        pricing::SaveNewRule(rules, category, "3", [](items::ITEMS&, const pricing::Coverage&) { return true; }),
        pricing::RuleSave::kWritten);

    for (const char* table : {"PAGAMEN", "ANAGRAFI"}) Put(folders_.year, table, {{"CODSPE", kSix}});
    // One code of each kind: a right-aligned number, a bare twelve-digit code and a code already
    // longer than 13.
    for (const std::string& code : {kFive, kEan, kLong}) Put(folders_.year, "GIORMAG", {{"CODICE", code}});
    Put(folders_.year, "VCORRISP", {{"CODICE", kFive}});
    Put(folders_.year, "STDETT", {{"COMPROT", kJob}, {"COMPON", kFive}});
    Put(previous_, "ITEMS", {{"CODICE", kFive}});
    // Two records with the same code, so that a conversion stopping at the first match would show.
    for (int i = 0; i < 2; ++i) Put(previous_, "GIORMAG", {{"CODICE", kFive}});
  }

  // Each field can be given once and is written in the order of the field names, not in the order
  // the caller lists them.
  static void Put(const std::string& folder, const char* table, std::map<std::string, std::string> fields) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(table, folder);
    ASSERT_TRUE(t->Append());
    for (const auto& [f, v] : fields) ASSERT_TRUE(t->PutText(f, v)) << table << "." << f;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }

  // The trimmed texts of a field over a table's records.
  static std::vector<std::string> Column(const std::string& folder, const char* table, const char* field) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(table, folder, true, true);
    std::vector<std::string> out;
    // Goes by record number until GoTo fails, so the expected lists follow the order in which the
    // records were appended.
    for (uint32_t r = 1; t->GoTo(r); ++r) out.push_back(rt::RTrim(t->Text(field)));
    return out;
  }

  // The job order's parts: component -> {QTAE, COSTOE}.
  static std::map<std::string, std::pair<double, double>> JobParts() {
    plant::COMMPA t({}, true, true);
    std::map<std::string, std::pair<double, double>> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // The job number is 12 characters long, just like an item code. If the conversion widened
      // CODICE as well, nothing would match here and the parts would come back empty.
      if (rt::RTrim(t.CODICE()) == kJob) out[rt::RTrim(t.COMPON())] = {t.QTAE(), t.COSTOE()};
    }
    return out;
  }
  static std::vector<std::string> JobTree() {
    plant::COMMPA_V t({}, true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // Unlike JobParts, the list keeps duplicates and the table's order, so the assertions also
      // pin the sequence of the nodes.
      if (rt::RTrim(t.CODICE()) == kJob) out.push_back(rt::RTrim(t.COMPON()));
    }
    return out;
  }

  // The file set of a folder's tables, to see that a run changes nothing.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    for (const std::string& folder : {folders_.year, previous_}) {
      for (const auto& e : std::filesystem::directory_iterator(folder)) {
        // Keyed by full path, so that the same table in both years stays apart and an added or
        // removed table file also makes two snapshots differ.
        if (e.path().extension() == ".tdz") out[e.path().string()] = testing_support::ReadFileBytes(e.path().string());
      }
    }
    return out;
  }

  void Start() {
    shell::Glob().settings.nbCod = 13;
    shell::Glob().rightsLetter = "Z";
    // Both answers are queued before the check runs, so its questions find a yes waiting.
    sink_.AnswerNext(true);
    sink_.AnswerNext(true);
    items::CheckItemCodeLength();
  }

  std::string previous_;
};

TEST_F(ItemCodeConversionTest, EveryRecordNamesTheSameItemAfterwards) {
  const auto partsBefore = JobParts();
  ASSERT_EQ(partsBefore.at(kFive), (std::pair<double, double>{4, 60}));
  // The composition row's node keeps the row's number.
  ASSERT_EQ(JobTree(), (std::vector<std::string>{kSix, kFive, kProduct, "    1"}));
  const std::string rate5 = pricing::SCONTO("V", "ROSSI", "", "", "DADI", "", kFive).sconto;
  const std::string rate6 = pricing::SCONTO("V", "ROSSI", "", "", "DADI", "", kSix).sconto;
  // The rates are pinned to literal values first; otherwise the comparisons after the conversion
  // could pass with both lookups finding nothing.
  ASSERT_EQ(rate5, "10");
  ASSERT_EQ(rate6, "");

  Start();
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Warning).empty());
  const std::string five = Widened(kFive), six = Widened(kSix), ean = kEan + "7";
  EXPECT_EQ(Column(folders_.year, "ITEMS", "CODICE"), (std::vector<std::string>{Widened(kProduct), five, six, ean, kLong}));

  // The job order keeps its parts and tree, keyed by its own number.
  std::map<std::string, std::pair<double, double>> parts;
  // Only the codes are translated; quantity and cost must come through unchanged.
  for (const auto& [code, figures] : partsBefore) parts[Widened(code)] = figures;
  EXPECT_EQ(JobParts(), parts);
  EXPECT_EQ(JobTree(), (std::vector<std::string>{Widened(kSix), Widened(kFive), Widened(kProduct), "    1"}));
  // A later charge books onto the same part.
  ASSERT_EQ(plant::UPCOMM("A", "D", kJob, "I", five, "DADO", "PZ", 1, 15), plant::UpcommResult::kBooked);
  EXPECT_EQ(JobParts().size(), parts.size());
  // 4 pieces at 60 plus 1 piece at 15 give 5 at 75. Had the charge missed the widened code, a
  // sixth character of difference would not show in the figures but the part count above would
  // have grown.
  EXPECT_EQ(JobParts().at(five), (std::pair<double, double>{5, 75}));

  EXPECT_EQ(Column(folders_.year, "DIST_V", "COMPON"), (std::vector<std::string>{five, six}));
  EXPECT_EQ(documents::FILEALLE("I" + five).size(), 1u);
  EXPECT_EQ(pricing::SCONTO("V", "ROSSI", "", "", "DADI", "", five).sconto, rate5);
  EXPECT_EQ(pricing::SCONTO("V", "ROSSI", "", "", "DADI", "", six).sconto, rate6);
  for (const char* table : {"PAGAMEN", "ANAGRAFI"}) EXPECT_EQ(Column(folders_.year, table, "CODSPE")[0], six);
  EXPECT_EQ(Column(folders_.year, "GIORMAG", "CODICE"), (std::vector<std::string>{five, ean, kLong}));
  EXPECT_EQ(Column(folders_.year, "VCORRISP", "CODICE")[0], five);
  EXPECT_EQ(Column(folders_.year, "STDETT", "COMPON")[0], five);
  EXPECT_EQ(Column(previous_, "GIORMAG", "CODICE"), (std::vector<std::string>{five, five}));
  EXPECT_EQ(documents::CounterWidth(documents::kItemCodeCounter), 13);

  // Taken after the later charge, which writes to the tables itself, and before the second start,
  // so that any difference comes from that start alone.
  const auto files = Files();
  sink_.Clear();
  items::CheckItemCodeLength();
  EXPECT_TRUE(sink_.Entries().empty()) << "a second start asks nothing";
  // The conversion is also called directly on both years, so that "nothing to change" is shown for
  // the conversion itself and not just for the startup check in front of it.
  EXPECT_EQ(items::TESTARTCOD(folders_.year).changed, 0);
  EXPECT_EQ(items::TESTARTCOD(previous_).changed, 0);
  EXPECT_EQ(Files(), files);
}

}  // namespace item_code_conversion_test
}  // namespace production
