// The chain property of the documents with the rooms above them: counter
// sales through the till and a new year with its carry-over join the
// documents' own steps. After the new year the carried orders must keep
// their committed and ordered quantities and the new year's stock
// recomputation must change nothing; the sequence then goes on in the new
// year.
//
// ZUBO_CHAIN_SEQUENCES sets the number of sequences (40), ZUBO_CHAIN_SEED
// the first seed (1).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data/creaindici.h"
#include "data/creamydb.h"
#include "till/banco_logic.h"
#include "warehouse/stock/document_chain_test_support.h"
#include "years/new_year.h"

namespace years {
namespace {

namespace fs = std::filesystem;
using documents::form::testsupport::Code;
using documents::form::testsupport::T;
using warehouse::testsupport::FirstSeed;

constexpr int kShards = 4;

int Sequences() {
  const char* env = std::getenv("ZUBO_CHAIN_SEQUENCES");
  return env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 40;
}

class YearChainTest : public warehouse::testsupport::DocumentChainTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    DocumentChainTest::SetUp();
    // The year holds every table a new year copies.
    ASSERT_EQ(data::CREAMYDB(folders_.year, {}, true, {}), "");
    data::testsupport::MakeTables(folders_, {"S_VCORR", "CRECORR", "TCORR", "OPER", "GRUS"});
    shell::Glob().operatorName = "CASSA";
    Add("OPER", {{"OPERATORE", T("CASSA")}, {"COD", T(" 1")}, {"DIRITTI", T("V")}});
    Add("PAGAMEN", {{"CORR", T("X")}, {"PAGAMENTO", T("CONTANTI")}});
    baseYear_ = shell::Glob().workingYear;
  }

  // A sequence starts in the fixture's year, whatever year the last one
  // ended in.
  void Start() override {
    if (inNewYear_) {
      shell::Glob().workingYear = baseYear_;
      shell::Glob().yearList = {baseYear_};
      shell::Glob().yearFolder = folders_.year;
      data::SetTableFolders(folders_);
      inNewYear_ = false;
    }
    for (const char* symbol : {"S_VCORR", "CRECORR", "TCORR"}) {
      data::DataTable t(*data::FindTable(symbol), {}, false);
      ASSERT_TRUE(t.IsOpen()) << symbol;
      if (t.LastRec() != 0) {
        ASSERT_TRUE(t.Zap()) << symbol;
      }
    }
    DocumentChainTest::Start();
  }

  std::vector<Step> Steps() override {
    std::vector<Step> out = DocumentChainTest::Steps();
    out.push_back([this](std::mt19937& rng) { return TillSale(rng); });
    out.push_back([this](std::mt19937& rng) { return TillSale(rng); });
    out.push_back([this](std::mt19937& rng) { return NewYear(rng); });
    return out;
  }

  // A counter sale of one or two items, a line sometimes turned into a
  // return, closed at the till.
  std::string TillSale(std::mt19937& rng) {
    till::BancoSale::Hooks hooks;
    hooks.today = [] { return Today(); };
    hooks.now = [] { return std::string("10:30:15"); };
    till::BancoSale sale("", hooks);
    if (sale.Closed()) return "till not opened";
    sale.SelectCustomerBox(sale.TillOperator());
    std::string what = "till sale";
    const int rows = 1 + static_cast<int>(rng() % 2);
    for (int i = 0; i < rows; ++i) {
      const std::string item = Item(rng);
      const double q = Qty(rng);
      if (!sale.SALVARIGA(Code(item), q)) continue;
      what += " " + item + "x" + std::to_string(static_cast<int>(q));
      if (rng() % 4 == 0 && !sale.Lines().empty()) {
        sale.EditQuantity(sale.Lines().back().recno, -1);
        what += " made a return of 1";
      }
    }
    // Closed, and the till left (which frees its operator).
    const bool closed = sale.INCASSA();
    sale.ABBANDONA();
    return what + (closed ? "" : " not closed");
  }

  // The next year made and filled from this one, once a sequence: the
  // steps after it work in the new year.
  std::string NewYear(std::mt19937&) {
    if (inNewYear_) return "";
    const std::string next = std::to_string(std::stoi(baseYear_) + 1);
    // The new year reads the years under one folder, each by its name.
    const fs::path years = fs::path(root_.path()) / "years";
    fs::create_directories(years);
    if (!fs::exists(years / baseYear_)) {
      fs::create_directory_symlink(fs::path(folders_.year).parent_path(), years / baseYear_);
    }
    fs::remove_all(years / next);
    fs::create_directory(years / next);
    const std::string nextFolder = (years / next).string() + "/";
    const std::string made = data::CREAMYDB(nextFolder, {}, true, {});
    if (!made.empty()) return "new year not made: " + made;
    data::TableFolders made_ = folders_;
    made_.year = nextFolder;
    data::SetTableFolders(made_);
    data::CREAINDICI();
    data::SetTableFolders(folders_);
    shell::Globals& g = shell::Glob();
    g.dataFolder = years.string() + "/";
    g.yearList = {baseYear_, next};
    g.workingYear = next;
    g.yearFolder = nextFolder;
    const NewYearReport report = FillNewYear(next);
    g.dataFolder = folders_.data;
    g.yearList = {next};
    inNewYear_ = true;
    if (!report.Ok()) pendingFaults_ += " new year: " + NewYearProblemsText(report);
    // The first recomputation of the new year changes nothing either.
    pendingFaults_ += Recount();
    return "new year " + next;
  }

  std::string baseYear_;
  bool inNewYear_ = false;
};

TEST_P(YearChainTest, TillSalesAndANewYearKeepTheFiguresTheLinesGive) {
  const int shard = GetParam();
  const int total = Sequences();
  for (int s = total * shard / kShards; s < total * (shard + 1) / kShards; ++s) {
    if (!RunSequence(FirstSeed() + static_cast<unsigned>(s), 40)) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, YearChainTest, ::testing::Range(0, kShards));

}  // namespace
}  // namespace years
