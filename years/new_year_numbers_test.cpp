// The year change made while the year before still has documents to come:
// the old year's counters, rebuilt as the new year is made, keep counting
// that year's numbers, and the late documents of December take the next
// free ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/retry_clock.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "journal/core/entry_save.h"
#include "journal/core/year_tables.h"
#include "platform/testing/processes.h"
#include "years/new_year.h"

namespace years {
namespace {

namespace fs = std::filesystem;
using documents::form::testsupport::FormTest;

// The documents' working year under the name of its year, with every table
// a year holds, and the next year's folder made empty beside it.
class NewYearNumbersTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    shell::ResetTotloState();
    old_ = shell::Glob().workingYear;
    next_ = std::to_string(std::stoi(old_) + 1);
    fs::rename(root_.file("2024"), root_.file(old_));
    for (const std::string& year : {old_, next_}) {
      fs::create_directories(root_.file(year));
      ASSERT_EQ(data::CREAMYDB(Folder(year), {}, true, {}), "");
    }
    shell::Glob().dataFolder = root_.path();
    shell::Glob().yearList = {old_, next_};
    In(old_);
  }
  void TearDown() override {
    shell::ResetTotloState();
    FormTest::TearDown();
  }

  std::string Folder(const std::string& year) const { return root_.file(year) + "/"; }

  // The clerk works in `year`.
  void In(const std::string& year) {
    shell::Glob().workingYear = year;
    shell::Glob().yearFolder = Folder(year);
    folders_.year = Folder(year);
    data::SetTableFolders(folders_);
  }

  // The 22 counters of a year, read from its folder.
  static std::vector<std::string> Counters(const std::string& folder) {
    std::vector<std::string> out;
    std::unique_ptr<data::DataTable> t = data::OpenTable("NPRO", folder, true, true);
    EXPECT_TRUE(t && t->IsOpen());
    if (!t || !t->IsOpen()) return out;
    for (uint32_t n = 1; n <= t->LastRec(); ++n) {
      t->GoTo(n);
      out.push_back(std::to_string(n) + ":" + rt::AllTrim(t->Text("N")));
    }
    return out;
  }

  // The numbers of the documents of `causale` in `folder`, in record order.
  static std::vector<std::string> Numbers(const std::string& folder, const std::string& causale) {
    std::vector<std::string> out;
    documents::MOVIDOC m(folder, true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() == causale) out.push_back(rt::AllTrim(m.NUMDOC()));
    }
    return out;
  }

  // The stored document `recno` turned into its next one by the action
  // dialog's `choice`, and saved to the end.
  std::string Convert(uint32_t recno, const std::string& kind, int action, const std::string& closing = {}) {
    documents::form::MoviformLogic form;
    form.Open(Params("V", kind, recno));
    documents::form::DocManEnv env;
    env.dialogs = [&](const std::string&, const documents::form::ActionRequest&) {
      documents::form::ActionChoice c;
      c.LDIALOGOK = true;
      c.NGESTIONE = action;
      c.CDCAUSALE = closing;
      return std::optional<documents::form::ActionChoice>(c);
    };
    documents::form::GESTIONE(form, env);
    const std::string causale = form.State().CCAUS;
    EXPECT_EQ(form.SaveByKey(), "") << causale;
    EXPECT_TRUE(form.Closed()) << causale;
    return causale;
  }

  std::string old_;
  std::string next_;
};

TEST_F(NewYearNumbersTest, TheOldYearsCountersOutliveTheNewYearAndItsLateDocumentsTakeFreeNumbers) {
  AddItem("1", 100, 200);
  AddDocument("BAO", "VERDI FORNITURE", {}, "V", "1");
  for (const char* n : {"1", "2"}) AddDocument("BVO", "ROSSI SPA", {}, "V", n);
  for (const char* n : {"1", "2"}) AddDocument("BVD", "ROSSI SPA", {}, "V", n);
  const uint32_t lateDdt = AddDocument("BVD", "ROSSI SPA", {{"1", 1, 5}}, "R", "3");
  for (const char* n : {"1", "2", "3", "4", "5"}) AddDocument("BVF", "ROSSI SPA", {}, "R", n);
  const uint32_t decemberInvoice = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 5}}, "R", "6");
  AddDocument("BVN", "BIANCHI SRL", {}, "R", "1");
  // What a rebuild run in the old year gives.
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const std::vector<std::string> rebuilt = Counters(Folder(old_));
  ASSERT_EQ(rebuilt.size(), 22u);
  EXPECT_EQ(std::vector<std::string>(rebuilt.begin() + 1, rebuilt.begin() + 6),
            (std::vector<std::string>{"2:1", "3:2", "4:3", "5:6", "6:1"}));

  // January: the new year made and filled from the old one.
  In(next_);
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear(next_);
  EXPECT_TRUE(report.Ok()) << NewYearProblemsText(report);
  EXPECT_EQ(Counters(Folder(old_)), rebuilt);

  // Back in the old year: December's credit note and the invoice of its
  // last DDT.
  In(old_);
  sink_.Clear();
  EXPECT_EQ(Convert(decemberInvoice, "F", documents::kActionToClosing, "NOTA DI CREDITO"), "BVN");
  EXPECT_EQ(Convert(lateDdt, "D", documents::kActionToInvoice), "BVF");
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Question).empty())
      << sink_.Texts(rt::RecordingSink::Event::Question).front();
  EXPECT_EQ(Numbers(Folder(old_), "BVN"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Numbers(Folder(old_), "BVF"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
}


// Sections, suppliers' numbers and a purchase credit note: the old year's
// counters outlive the new year as a rebuild in that year gives them, and
// two workstations making late invoices of the old year at once, one of the
// public body's section, take distinct free numbers after the last ones.
TEST_F(NewYearNumbersTest, SectionsSuppliersAndTwoWorkstationsInTheOldYearAfterTheNewOne) {
  AddItem("1", 100, 200);
  for (const char* n : {"1", "2", "3"}) AddDocument("BVF", "ROSSI SPA", {}, "R", n);
  for (const char* n : {"1-P", "2-P", "5-P"}) {
    const uint32_t r = AddDocument("BVF", "COMUNE", {}, "R", n);
    documents::MOVIDOC m;
    ASSERT_TRUE(m.GoTo(r) && m.RLock() && m.SEZ("P") && m.Commit());
    m.Unlock();
  }
  for (const char* n : {"7", "40"}) AddDocument("BAF", "VERDI FORNITURE", {}, "R", n);
  AddDocument("BAN", "VERDI FORNITURE", {}, "R", "3");
  AddDocument("BVN", "ROSSI SPA", {}, "R", "2");
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const std::vector<std::string> rebuilt = Counters(Folder(old_));
  ASSERT_EQ(rebuilt.size(), 22u);
  EXPECT_EQ(rebuilt[4], "5:3");
  EXPECT_EQ(rebuilt[5], "6:2");
  EXPECT_EQ(rebuilt[15], "16:5-P");
  In(next_);
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear(next_);
  EXPECT_TRUE(report.Ok()) << NewYearProblemsText(report);
  EXPECT_EQ(Counters(Folder(old_)), rebuilt);
  In(old_);
  const std::vector<int> status = testing_support::RunTogether(4, [&](int index) {
    data::SetRetryClock(nullptr);  // really wait for the other workstation's counter
    const int channel = index % 2 == 0 ? 1 : 2;
    for (int k = 0; k < 3; ++k) {
      const auto numbers = documents::TakeHeaderNumbers("BVF", channel, "");
      if (!numbers) return 1;
      documents::MOVIDOC m;
      if (!m.Append() || !m.CAUSALE("BVF") || !m.NUMDOC(numbers->numdoc) || !m.SEZ(numbers->sez) ||
          !m.NUMPROT(numbers->numprot) || !m.DATAPROT(Day(12, 30)) || !m.Commit()) {
        return 2;
      }
      m.Unlock();
    }
    return 0;
  });
  EXPECT_EQ(status, (std::vector<int>{0, 0, 0, 0}));
  std::vector<std::string> numbers = Numbers(Folder(old_), "BVF");
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "1-P", "10-P", "11-P", "2", "2-P", "3", "4", "5", "5-P", "6",
                                               "6-P", "7", "7-P", "8", "8-P", "9", "9-P"}));
  // The document-number counters the workstations left (records 2-6 and
  // 16, by value) are what a rebuild of the year gives.
  const auto numberCounters = [this] {
    std::vector<long long> out;
    const std::vector<std::string> all = Counters(Folder(old_));
    for (const size_t record : {2u, 3u, 4u, 5u, 6u, 16u}) {
      const std::string& c = all.at(record - 1);
      out.push_back(std::stoll(c.substr(c.find(':') + 1)));
    }
    return out;
  };
  const std::vector<long long> left = numberCounters();
  EXPECT_EQ(left, (std::vector<long long>{0, 0, 0, 9, 2, 11}));
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  EXPECT_EQ(numberCounters(), left);
}

// Open orders carried into the new year keep their numbers of the year
// before and leave the new year's orders numbered from 1, as a rebuild of
// the new year counts them.
TEST_F(NewYearNumbersTest, OrdersCarriedOverKeepNoNumberFromTheNewYear) {
  AddItem("1", 100, 200);
  for (const char* n : {"1", "2", "3", "4"}) AddDocument("BVO", "ROSSI SPA", {{"1", 1, 5, "", "I", "O"}}, "R", n);
  In(next_);
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear(next_);
  EXPECT_TRUE(report.Ok()) << NewYearProblemsText(report);
  In(next_);
  ASSERT_EQ(Numbers(Folder(next_), "BVO"), (std::vector<std::string>{"1", "2", "3", "4"}));
  for (int k = 0; k < 3; ++k) {
    const auto numbers = documents::TakeHeaderNumbers("BVO", 1, "");
    ASSERT_TRUE(numbers);
    documents::MOVIDOC m;
    ASSERT_TRUE(m.Append() && m.CAUSALE("BVO") && m.NUMDOC(numbers->numdoc) && m.NUMPROT(numbers->numprot) &&
                m.DATAPROT(rt::Date::FromYmd(std::stoi(next_), 1, 9)) && m.Commit());
    m.Unlock();
  }
  EXPECT_EQ(Numbers(Folder(next_), "BVO"), (std::vector<std::string>{"1", "2", "3", "4", "1", "2", "3"}));
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  EXPECT_EQ(Counters(Folder(next_)).at(2), "3:3");
}

// Entries of the sales, purchases and EU purchases registers drawn by a
// document's entry, a payment's entry and hand entries (no causale): the
// counters rebuilt in the year, and again as the next year is made, stand
// past every number each register holds, and the next entry of each
// register takes the next free number. The new year counts its own.
TEST_F(NewYearNumbersTest, EachRegistersNextEntryTakesAFreeNumberAfterTheRebuildAndTheNewYear) {
  // Saves an entry of reason type `type` in `year`, the first entry of the
  // stored header `recno` or a hand entry (0); the register number it takes.
  const auto save = [this](const std::string& year, const std::string& type, uint32_t recno) {
    journal::EntryLines lines;
    lines.SetReasonType(type);
    for (const auto& [conto, da] : {std::pair{"60. 1.    1", "D"}, std::pair{" 2. 1.    1", "A"}}) {
      journal::Line l;
      l.conto = conto;
      l.descon = "CONTO " + std::string(conto);
      l.da = da;
      (std::string(da) == "D" ? l.dare : l.avere) = 100;
      lines.Append(l);
    }
    journal::EntryState state;
    if (recno != 0) {
      documents::MOVIDOC h(Folder(year), true, true);
      EXPECT_TRUE(h.GoTo(recno));
      state = {0, h.CAUSALE()[0] == 'P' ? 'S' : 'M', recno, h.NUMPROT(), ""};
    }
    const rt::Date day = rt::Date::FromYmd(std::stoi(year), 3, 5);
    const journal::EntryHeaderInput in{"CAUSALE " + type, day, "", day, journal::kNoCostCentre, ""};
    std::unique_ptr<data::DataTable> header = data::OpenTable("MOVIDOC", Folder(year));
    EXPECT_TRUE(journal::SaveEntry(*header, Folder(year), std::stoi(year), lines, in, state, {}).saved)
        << year << " " << type << " " << recno;
    return rt::AllTrim(state.ordiva);
  };
  const auto registers = [](const std::vector<std::string>& counters) {
    return std::vector<std::string>(counters.begin() + 9, counters.begin() + 12);
  };
  const uint32_t sale = AddDocument("BVF", "ROSSI SPA", {}, "R", "1");
  const uint32_t payment = Add("MOVIDOC", {{"NUMPROT", documents::testsupport::T(documents::ProtocolKey("900"))},
                                           {"CAUSALE", documents::testsupport::T("PVF")},
                                           {"NOME", documents::testsupport::T("ROSSI SPA")},
                                           {"NUMDOC", documents::testsupport::T(rt::PadL("1", 15))},
                                           {"DATAPROT", db::Value(Day(3, 5))}});
  const uint32_t purchase = AddDocument("BAF", "VERDI FORNITURE", {}, "R", "7");
  const uint32_t euPurchase = AddDocument("BAF", "VERDI FORNITURE", {}, "R", "8");
  const std::vector<std::pair<std::string, uint32_t>> entries = {
      {"V", sale}, {"V", payment}, {"V", 0}, {"A", purchase}, {"A", 0}, {"A", 0}, {"E", euPurchase}, {"E", 0}};
  std::vector<std::string> taken;
  for (const auto& [type, recno] : entries) taken.push_back(save(old_, type, recno));
  ASSERT_EQ(taken, (std::vector<std::string>{"1", "2", "3", "1", "2", "3", "1", "2"}));

  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const std::vector<std::string> rebuilt = Counters(Folder(old_));
  ASSERT_EQ(rebuilt.size(), 22u);
  EXPECT_EQ(registers(rebuilt), (std::vector<std::string>{"10:3", "11:3", "12:2"}));

  In(next_);
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear(next_);
  EXPECT_TRUE(report.Ok()) << NewYearProblemsText(report);
  EXPECT_EQ(Counters(Folder(old_)), rebuilt);
  EXPECT_EQ(registers(Counters(Folder(next_))), (std::vector<std::string>{"10:0", "11:0", "12:0"}));
  EXPECT_EQ(save(next_, "V", 0), "1");

  In(old_);
  EXPECT_EQ(save(old_, "V", 0), "4");
  EXPECT_EQ(save(old_, "A", 0), "4");
  EXPECT_EQ(save(old_, "E", 0), "3");
}

}  // namespace
}  // namespace years
