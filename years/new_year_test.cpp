#include "years/new_year.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"
#include "registry/anafattp.h"
#include "registry/anagrafi.h"
#include "registry/preco.h"

namespace years {
namespace {

namespace fs = std::filesystem;

// A data folder with the year 2023 in use and the year 2024 just made with
// empty tables, the working year; this workstation's operator logged in.
class NewYearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* year : {"2023", "2024"}) {
      fs::create_directory(root_.file(year));
      ASSERT_EQ(data::CREAMYDB(root_.file(year) + "/", {}, true, {}), "");
    }
    shell::Globals& g = shell::Glob();
    g.dataFolder = root_.path();
    g.programFolder = root_.path();
    g.yearFolder = Year("2024");
    g.workingYear = "2024";
    g.yearList = {"2023", "2024"};
    g.operatorName = "mario";
    g.settings.nbCod = 12;
    shell::ResetTotloState();
    for (const char* year : {"2023", "2024"}) {
      data::SetTableFolders({root_.path(), root_.path(), Year(year)});
      ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
    }
    ASSERT_TRUE(sink_.Entries().empty());
  }
  void TearDown() override {
    data::SetTableFolders({});
    shell::ResetTotloState();
  }

  std::string Year(const char* year) const { return root_.file(year) + "/"; }

  static void Add(const std::string& folder, const char* symbol, const std::vector<std::pair<const char*, db::Value>>& row) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol, folder);
    ASSERT_TRUE(t && t->IsOpen()) << symbol;
    ASSERT_TRUE(t->Append());
    for (const auto& [field, value] : row) ASSERT_TRUE(t->FieldPut(field, value)) << symbol << "." << field;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  static std::vector<std::string> Rows(const std::string& folder, const char* symbol,
                                       std::initializer_list<const char*> fields) {
    std::vector<std::string> out;
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol, folder, true, true);
    t->SetOrder(0);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      std::string line;
      for (const char* f : fields) {
        const db::Value v = t->FieldGet(f);
        const std::string text = std::holds_alternative<double>(v) ? rt::Str(std::get<double>(v), 10, 0)
                                                                   : t->Text(f);
        line += (line.empty() ? "" : "|") + rt::AllTrim(text);
      }
      out.push_back(line);
    }
    return out;
  }

  testing_support::TempDir root_;
  shell::GlobalsGuard globals_;
  data::testsupport::VirtualClock clock_;
  data::ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

// The flagged tables come over whole, the stock the previous year closed
// with opens the new one, the open order comes with a new protocol; a table
// that cannot be copied stops nothing and is named at the end.
TEST_F(NewYearTest, CopiesCarriesAndNamesTheTableThatFailed) {
  const std::string old = Year("2023");
  Add(old, "ITEMS", {{"CODICE", std::string("X")}, {"TIPO", std::string("I")}, {"GIACENZA", 99.0}});
  // The year's only load: two pieces, so its closing stock is 2, not 99.
  Add(old, "MOVIDOC", {{"NUMPROT", rt::PadL("5", 12)}, {"CAUSALE", std::string("BAD")},
                       {"DATAPROT", rt::Date::FromYmd(2023, 2, 1)}, {"NOME", std::string("ROSSI")}});
  Add(old, "GIORMAG", {{"DPROT", rt::PadL("5", 12)}, {"CODICE", std::string("X")}, {"M", std::string("X")},
                       {"TIPO", std::string("I")}, {"QTA", 2.0}, {"COSTO_C", 5.0}});
  Add(old, "MOVIDOC", {{"NUMPROT", rt::PadL("7", 12)}, {"CAUSALE", std::string("BVO")}, {"STATO", std::string("R")},
                       {"DATAPROT", rt::Date::FromYmd(2023, 12, 1)}, {"NOME", std::string("BIANCHI")}});
  Add(old, "GIORMAG", {{"OPROT", rt::PadL("7", 12)}, {"NEXTRIG", rt::PadL("7", 12) + "00001"},
                       {"CODICE", std::string("X")}, {"M", std::string("X")}, {"TIPO", std::string("O")}, {"QTA", 1.0}});
  Add(old, "ANAGRAFI", {{"NOME", std::string("BIANCHI")}, {"T1", std::string("X")},
                        {"BNOTES", std::string("cliente dal 1990")}});
  Add(old, "PAGAMEN", {{"COD_PAG", std::string("R30")}});
  Add(old, "IVA", {{"COD_IVA", std::string("22")}});
  fs::remove(old + "pagamen.tdz");

  const NewYearReport report = FillNewYear("2024");
  EXPECT_EQ(report.failedTables, std::vector<std::string>{"pagamen"});
  EXPECT_TRUE(report.carry.Ok()) << report.carry.problems.front();
  const std::vector<std::string> errors = sink_.Texts(rt::RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 1u) << errors.front();
  EXPECT_NE(errors[0].find("pagamen"), std::string::npos);

  const std::string now = Year("2024");
  EXPECT_EQ(Rows(now, "IVA", {"COD_IVA"}), std::vector<std::string>{"22"});
  EXPECT_EQ(Rows(now, "ANAGRAFI", {"NOME", "BNOTES"}), std::vector<std::string>{"BIANCHI|cliente dal 1990"});
  EXPECT_EQ(Rows(now, "ITEMS", {"CODICE", "GIACENZA"}), std::vector<std::string>{"X|2"});
  EXPECT_EQ(Rows(now, "MOVIDOC", {"NUMPROT", "CAUSALE"}), (std::vector<std::string>{"0|__C", "1|BVO"}));
  EXPECT_EQ(Rows(now, "GIORMAG", {"CODICE", "APROT", "OPROT", "QTA"}),
            (std::vector<std::string>{"X|0||2", "X||1|1"}));
  EXPECT_EQ(Rows(now, "ANAFATTP", {"NOME", "ANNO"}), std::vector<std::string>{"BIANCHI|2023"});
  EXPECT_TRUE(fs::exists(now + "qsedeap.tdz"));
}

// The previous year's items held elsewhere: its stock cannot be recomputed,
// so nothing is copied and the end box names the step.
TEST_F(NewYearTest, WithoutThePreviousYearsStockRecomputationNothingIsCopied) {
  const std::string old = Year("2023");
  Add(old, "ITEMS", {{"CODICE", std::string("X")}, {"TIPO", std::string("I")}, {"GIACENZA", 99.0}});
  Add(old, "IVA", {{"COD_IVA", std::string("22")}});
  std::unique_ptr<data::DataTable> held = data::OpenTable("ITEMS", old);
  ASSERT_TRUE(held && held->FLock());

  const NewYearReport report = FillNewYear("2024");
  EXPECT_FALSE(report.stockRecomputed);
  EXPECT_FALSE(report.Ok());
  // The index rebuild of the held table has its own box; the last one ends the filling.
  const std::vector<std::string> errors = sink_.Texts(rt::RecordingSink::Event::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("L'inventario di magazzino dell'anno precedente non è stato eseguito"), std::string::npos);
  const std::string now = Year("2024");
  EXPECT_TRUE(Rows(now, "ITEMS", {"CODICE"}).empty());
  EXPECT_TRUE(Rows(now, "IVA", {"COD_IVA"}).empty());
  EXPECT_TRUE(Rows(now, "MOVIDOC", {"NUMPROT"}).empty());
}

// The closing year's invoiced totals, worked out from its invoices and
// credit notes, land in its carried row of the yearly totals, rounded to
// whole units; the economic-conditions report of the new year shows them
// under the year.
TEST_F(NewYearTest, TheClosingYearsTurnoverIsCarriedIntoTheYearlyTotals) {
  const std::string old = Year("2023");
  Add(old, "ANAGRAFI", {{"NOME", std::string("ROSSI")}, {"T1", std::string("X")}, {"TFATCLI", 7.0}});
  Add(old, "ANAGRAFI", {{"NOME", std::string("BIANCHI")}, {"T1", std::string("X")}, {"T2", std::string("X")}});
  Add(old, "ANAGRAFI", {{"NOME", std::string("VERDI")}, {"T4", std::string("X")}});
  const std::pair<const char*, std::pair<const char*, double>> documents[] = {
      {"ROSSI", {"BVF", 1000.40}}, {"ROSSI", {"BVF", 200.0}}, {"ROSSI", {"BVN", 150.60}},
      {"BIANCHI", {"BAF", 500.49}}, {"BIANCHI", {"BVF", 10.0}}, {"VERDI", {"BVF", 99.0}}};
  int number = 0;
  for (const auto& [name, doc] : documents) {
    Add(old, "MOVIDOC", {{"NUMPROT", rt::PadL(std::to_string(++number), 12)}, {"CAUSALE", std::string(doc.first)},
                         {"DATAPROT", rt::Date::FromYmd(2023, 3, number)}, {"NOME", std::string(name)},
                         {"IMPORTO", doc.second}});
  }

  const NewYearReport report = FillNewYear("2024");
  EXPECT_TRUE(report.carry.Ok()) << report.carry.problems.front();
  const std::string now = Year("2024");
  EXPECT_EQ(Rows(now, "ANAFATTP", {"NOME", "ANNO", "TOTC", "TOTF"}),
            (std::vector<std::string>{"BIANCHI|2023|10|500", "ROSSI|2023|1050|0"}));

  registry::ReportEnv env;
  env.fontFolder = pdf_test::InstallFolder();
  env.logo = root_.file("kvx.jdz");
  ASSERT_TRUE(testing_support::WriteFileBytes(env.logo, pdf_test::MakeJpeg(3)));
  env.today = rt::Date::FromYmd(2024, 1, 2);
  env.workingYear = "2024";
  env.programFolder = root_.path() + "/";
  for (const auto& [kind, suffix, expected] : {std::tuple{"CLIENTI", " Clienti", "1.050"},
                                               std::tuple{"FORNITORI", " Fornitori", "500"}}) {
    registry::ANAGRAFI subjects(now, true, true);
    subjects.SelectKind(kind);
    registry::ANAFATTP totals(now, true, true);
    const std::string file = env.programFolder + "PrEco.pdf";
    registry::PRECO preco(env);
    ASSERT_TRUE(preco.STPDF(file, subjects, totals, nullptr, suffix));
    const std::string text = pdf_test::PdfText(file);
    EXPECT_NE(text.find("Fatturato Anni Precedenti"), std::string::npos) << kind;
    EXPECT_NE(text.find("2023"), std::string::npos) << kind;
    EXPECT_NE(text.find(expected), std::string::npos) << kind << "\n" << text;
  }
}

TEST_F(NewYearTest, AFullCopySaysNothing) {
  const NewYearReport report = FillNewYear("2024");
  EXPECT_TRUE(report.Ok()) << NewYearProblemsText(report);
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty());
  EXPECT_EQ(NewYearProblemsText(report), "");
}

}  // namespace
}  // namespace years
