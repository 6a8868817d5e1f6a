// The year change made while the year before still has documents to come:
// the old year's counters, rebuilt as the new year is made, keep counting
// that year's numbers, and the late documents of December take the next
// free ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/movidoc.h"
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
    form.State().NMODO = documents::form::kModeEdit;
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

}  // namespace
}  // namespace years
