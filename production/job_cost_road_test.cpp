// A job order's road as the workshop walks it: its materials bought on its
// own DDT, two work sheets, its finished product loaded into stock and
// delivered to the customer, then its summary printed. After every step the
// effective cost is what the job order spent, summed from the stored lines
// and rows by hand; what it makes and delivers never changes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/updatedb.h"
#include "documents/form/form_test_support.h"
#include "documents/lines/elimov.h"
#include "documents/lines/giormag.h"
#include "plant/commpa.h"
#include "plant/commpa_v.h"
#include "plant/commvo.h"
#include "plant/stdett.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "production/core/job_docs.h"
#include "production/core/job_figures.h"
#include "production/core/job_summary_out.h"
#include "production/core/worksheet.h"

namespace documents::form {
namespace {

using testsupport::Code;
using testsupport::FormTest;
using testsupport::N;
using testsupport::T;
using Event = rt::RecordingSink::Event;

constexpr const char* kCostJob = "26        12";
constexpr const char* kCostJobName = "STAFFE BIANCHI";
constexpr double kHourCost = 21;

class JobCostRoadTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"COMMESSE", "COMMPA", "COMMPA_V", "COMMVO", "STATIN", "STDETT", "ADDLAV"});
    Add("ANAGRAFI", {{"NOME", T("SEDE NORD")}, {"T4", T("X")}});
    Add("CAUSALTR", {{"DESCRIZ", T("CARICO DA PRODUZIONE")}, {"CAUSALE", T("_IC")}});
    Add("COMMESSE", {{"NPROT", T(kCostJob)}, {"DESCRIZ", T(kCostJobName)}, {"NOME", T("ROSSI SPA")}, {"STATO", T("R")}});
    AddItem("1", 0, 0);       // the sheet metal
    AddItem("2", 0, 0, "B");  // the bracket the job order makes
    // Row 1: 5 brackets; the bracket's bill: 10 of metal, 7,5 hours of
    // milling. Presumed 10 x 7,25 + 7,5 x 20 = 222,50.
    Add("COMMVO", {{"NPROT", T(kCostJob)}, {"COMP", T("    1")}, {"VOCE", T("STAFFA")}, {"QTA", N(5)}});
    const auto node = [](const std::string& compon, const char* parent, const char* id, const char* kind) {
      Add("COMMPA_V", {{"CODICE", T(rt::PadR(kCostJob, 20))},
                       {"COMPON", T(compon)},
                       {"PROPRI", T(rt::PadR(rt::PadL(parent, 12), 20))},
                       {"IDENTI", T(rt::PadR(rt::PadL(id, 12), 20))},
                       {"TIPO", T(kind)}});
    };
    node("    1", "0", "1", "B");
    node(Code("2"), "1", "2", "B");
    node(Code("1"), "2", "3", "I");
    node("FRES", "2", "4", "P");
    Add("COMMPA", {{"CODICE", T(kCostJob)}, {"COMPON", T(Code("1"))}, {"DESCRIZ", T("LAMIERA")}, {"TIPO", T("I")},
                   {"QTA", N(10)}, {"COSTO_ULT", N(7.25)}});
    Add("COMMPA", {{"CODICE", T(kCostJob)}, {"COMPON", T("FRES")}, {"DESCRIZ", T("FRESATURA")}, {"TIPO", T("P")},
                   {"QTA", N(7.5)}, {"COSTO_ULT", N(20)}});
  }

  // A document saved to the end with one row.
  void Enter(const std::string& side, const std::string& kind, const char* opener, const char* reason,
             const char* name, const std::string& digits, double qty, double price, const char* number = "3") {
    MoviformLogic f{FormUi{}};
    FormParams p = Params(side, kind);
    p.opener = opener;
    if (reason == nullptr) p.comprot = kCostJob;
    f.Open(p);
    FormState& s = f.State();
    if (reason != nullptr) {
      s.ctl.CCBCAUSALE = reason;
      f.LISTBOXSELECT("CCBCAUSALE");
    }
    s.ctl.CNUMDOC = number;
    s.ctl.CDATADOC = s.ctl.CDATAPROT;
    s.ctl.CCBNOME = name;
    f.EDITFOCUSCHANGE("CCBNOME");
    s.ctl.CCBDEST = "SEDE NORD";
    f.LISTBOXSELECT("CCBDEST");
    ASSERT_TRUE(f.SALVARIGA(Code(digits), qty, price));
    for (int pass = 0; pass < 3 && !f.Closed(); ++pass) EXPECT_EQ(f.SALVA(), "");
    ASSERT_TRUE(f.Closed());
  }

  // A milling row of a work sheet, `hours` and `minutes` at the hour cost.
  static void Sheet(const char* number, const char* hours, const char* minutes) {
    plant::STDETT rows;
    production::RowEntry e;
    e.comprot = kCostJob;
    e.numdoc = rt::PadL(number, 12);
    e.date = rt::Date::Today();
    e.object = "STAFFA";
    e.stepText = "FRESATURA";
    e.compon = "FRES";
    e.oper = e.macch = e.uten = e.charge = production::kNoChoice;
    e.h = true;
    e.hoursText = hours;
    e.minutesText = minutes;
    e.ccosto = kHourCost;
    const production::RowSaveResult r = production::SaveRow(
        rows, e, kHourCost, 0, [](const rt::Date&, std::string_view, double) { return production::OvertimeChoice{}; });
    ASSERT_EQ(r.result, production::RowSave::kSaved);
  }

  static double Effective() { return rt::Round(production::SummaryTotalsOf(kCostJob).effective, 2); }
  static double Part(const std::string& compon, bool cost) {
    plant::COMMPA parts({}, true, true);
    parts.SetOrder("CODICE");
    if (!parts.Seek(db::Value(rt::PadR(kCostJob, 20) + rt::PadR(compon, 20))) || parts.Eof()) return -1;
    return cost ? parts.COSTOE() : parts.QTAE();
  }

  // The bracket in the job order's tree (made by it) or out of it.
  static void BracketInTree(bool in) {
    plant::COMMPA_V nodes;
    for (nodes.GoTop(); !nodes.Eof(); nodes.Skip()) {
      if (rt::RTrim(nodes.COMPON()) == rt::RTrim(Code("2"))) {
        ASSERT_TRUE(nodes.Delete() && nodes.Commit());
      }
    }
    nodes.Unlock();
    if (in) {
      Add("COMMPA_V", {{"CODICE", T(rt::PadR(kCostJob, 20))},
                       {"COMPON", T(Code("2"))},
                       {"PROPRI", T(rt::PadR(rt::PadL("1", 12), 20))},
                       {"IDENTI", T(rt::PadR(rt::PadL("2", 12), 20))},
                       {"TIPO", T("B")}});
    }
  }
  // The stored loads from production, oldest first.
  static std::vector<uint32_t> Loads() {
    std::vector<uint32_t> found;
    MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (h.CAUSALE() == "_IC") found.push_back(h.RecNo());
    }
    return found;
  }
  // A stored load reopened from Movimenti diversi.
  static std::unique_ptr<MoviformLogic> Reopen(uint32_t recno) {
    MOVIDOC h({}, true, true);
    h.GoTo(recno);
    FormParams p;
    p.side = "I";
    p.kind = "C";
    p.mode = kModeEdit;
    p.recno = recno;
    p.opener = kOpenerOtherMovements;
    p.comprot = h.COMPROT();
    auto f = std::make_unique<MoviformLogic>(FormUi{});
    f->Open(p);
    return f;
  }
  // What a line counts as produced, read from the disk.
  static std::optional<double> Made(uint32_t line) {
    GIORMAG g({}, true, true);
    return g.GoTo(line) ? g.QTAPROD() : std::nullopt;
  }
  static void Save(MoviformLogic& f) {
    for (int pass = 0; pass < 3 && !f.Closed(); ++pass) EXPECT_EQ(f.SALVA(), "");
    ASSERT_TRUE(f.Closed());
  }
  void Delete(uint32_t recno) {
    MOVIDOC h;
    ASSERT_TRUE(h.GoTo(recno));
    sink_.AnswerNext(true);
    ASSERT_TRUE(ELIMOV(h, "_", "I", "C")) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  }
};

TEST_F(JobCostRoadTest, TheEffectiveCostIsWhatTheJobOrderSpent) {
  Enter("A", "D", kOpenerJobLoad, nullptr, "VERDI FORNITURE", "1", 10, 7.25);
  EXPECT_EQ(Effective(), 72.50) << "the materials bought";

  Sheet("1", "7", "30");
  Sheet("2", "2", "45");
  EXPECT_EQ(Effective(), 287.75) << "materials and two work sheets (157,50 + 57,75)";

  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 5, 44.50);
  EXPECT_EQ(Effective(), 287.75) << "the product loaded into stock";
  EXPECT_EQ(Part(Code("2"), false), 5) << "counted as produced";
  EXPECT_EQ(Part(Code("2"), true), 0);

  Enter("V", "D", kOpenerJobUnload, nullptr, "ROSSI SPA", "2", 3, 45);
  EXPECT_EQ(Effective(), 287.75) << "the product delivered";
  EXPECT_EQ(Part(Code("2"), false), 5);
  EXPECT_EQ(StockOf("2").giacenza, 2);

  // The unloads list holds the delivery and the internal load of the product.
  MOVIDOC heads({}, true, true);
  production::ScopeJobDocuments(heads, kCostJob, 'V', production::kTransport);
  std::vector<std::string> listed;
  for (; !heads.Eof(); heads.Skip()) listed.push_back(heads.CAUSALE());
  EXPECT_EQ(listed, (std::vector<std::string>{"BVD", "_IC"}));

  // The summary compares the spend with the presumed figure.
  production::ReportEnv env;
  env.fontFolder = pdf_test::InstallFolder();
  env.programFolder = folders_.program;
  env.today = rt::Date::FromYmd(2026, 5, 4);
  ASSERT_TRUE(testing_support::WriteFileBytes(folders_.program + "kvx.jdz", pdf_test::MakeJpeg(3)));
  env.logo = folders_.program + "kvx.jdz";
  const std::string file = production::DrawJobSummary(kCostJob, kCostJobName, env);
  ASSERT_FALSE(file.empty()) << ::testing::PrintToString(sink_.Entries().empty() ? "" : sink_.Entries()[0].text);
  const std::string text = pdf_test::PdfText(file);
  for (const char* expected : {"Totale costi presunti : € 222,50", "Totale costi effettivi : € 287,75",
                               "Maggior costo commessa : € 65,25000"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// Two loads of the bracket at different values, one returned (the bracket
// not yet in the tree, at 20) and one produced (at 30); the produced one
// reopened with the bracket out of the tree, lowered and left by Esc, then
// lowered and saved and raised and saved; then both deleted, the returned
// one first. After every step the effective cost is the materials less
// what the loads returned at their own values, each line's count of what it
// produced read from the disk; deleted, the job order is back where it was.
TEST_F(JobCostRoadTest, LoadsAtTwoValuesReopenedLeftAndDeletedGiveTheCostBack) {
  Enter("A", "D", kOpenerJobLoad, nullptr, "VERDI FORNITURE", "1", 10, 7.25);
  BracketInTree(false);
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 5, 20, "4");
  EXPECT_EQ(Effective(), -27.50) << "returned at 20";
  BracketInTree(true);
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 5, 30, "5");
  EXPECT_EQ(Effective(), -27.50) << "produced";
  const std::vector<uint32_t> movements = Loads();
  ASSERT_EQ(movements.size(), 2u);

  BracketInTree(false);
  uint32_t line = 0;
  {
    auto f = Reopen(movements[1]);
    ASSERT_EQ(f->State().ARIGHE.size(), 1u);
    line = f->State().ARIGHE[0].recno;
    EXPECT_EQ(Made(line), 5);
    ASSERT_TRUE(f->EditQuantity(line, 3));
    EXPECT_EQ(Effective(), -27.50) << "2 taken back as produced";
    EXPECT_EQ(Made(line), 3);
    sink_.AnswerNext(true);
    f->ABBANDONA();
    ASSERT_TRUE(f->Closed());
  }
  EXPECT_EQ(Effective(), -27.50) << "left by Esc: put back as produced";
  EXPECT_EQ(Made(line), 5);
  EXPECT_EQ(Part(Code("2"), false), 0) << "5 produced, 5 returned";

  {
    auto f = Reopen(movements[1]);
    ASSERT_TRUE(f->EditQuantity(line, 3));
    Save(*f);
  }
  {
    auto f = Reopen(movements[1]);
    ASSERT_TRUE(f->EditQuantity(line, 5));
    Save(*f);
  }
  EXPECT_EQ(Effective(), -87.50) << "raised with the bracket out of the tree: 2 returned at 30";
  EXPECT_EQ(Made(line), 3);

  for (const uint32_t recno : movements) Delete(recno);
  EXPECT_EQ(Effective(), 72.50) << "both loads deleted";
  EXPECT_EQ(Part(Code("2"), false), 0);
  EXPECT_EQ(Part(Code("2"), true), 0);
  plant::COMMPA parts({}, true, true);
  parts.SetOrder("CODICE");
  ASSERT_TRUE(parts.Seek(db::Value(rt::PadR(kCostJob, 20) + rt::PadR(Code("2"), 20))));
  EXPECT_EQ(parts.I_GIAC(), 0) << "nothing left as produced";
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
}

// A load partly produced (3 made by the job order, 2 raised after the
// bracket left the tree, returned at 30), reopened four times: its quantity
// and its price changed together and left by Esc; its row removed and left
// by Esc; its price raised and saved; a row typed into it and left by Esc.
// Every Esc puts the cost and the line's count back as they were; deleted,
// the job order is back to its materials alone.
TEST_F(JobCostRoadTest, APartlyProducedLoadEditedLeftByEscAndDeletedGivesTheCostBack) {
  Enter("A", "D", kOpenerJobLoad, nullptr, "VERDI FORNITURE", "1", 10, 7.25);
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 3, 30, "4");
  BracketInTree(false);
  const std::vector<uint32_t> movements = Loads();
  ASSERT_EQ(movements.size(), 1u);
  uint32_t line = 0;
  {
    auto f = Reopen(movements[0]);
    ASSERT_EQ(f->State().ARIGHE.size(), 1u);
    line = f->State().ARIGHE[0].recno;
    ASSERT_TRUE(f->EditQuantity(line, 5));
    Save(*f);
  }
  EXPECT_EQ(Effective(), 12.50) << "2 returned at 30";
  EXPECT_EQ(Made(line), 3);

  const auto leave = [this, &line](MoviformLogic& f, double effective, const char* what) {
    sink_.AnswerNext(true);
    f.ABBANDONA();
    ASSERT_TRUE(f.Closed()) << what;
    EXPECT_EQ(Effective(), effective) << what;
    EXPECT_EQ(Made(line), 3) << what;
    EXPECT_EQ(Part(Code("2"), false), 1) << what << ": 3 produced, 2 returned";
  };
  {
    auto f = Reopen(movements[0]);
    ASSERT_TRUE(f->EditQuantity(line, 4));
    EXPECT_EQ(Made(line), 2) << "1 taken back as produced";
    ASSERT_TRUE(f->EditPrice(line, 40, ""));
    EXPECT_EQ(Effective(), -7.50) << "2 returned, now at 40";
    leave(*f, 12.50, "lowered, repriced and left");
  }
  {
    auto f = Reopen(movements[0]);
    sink_.AnswerNext(true);
    f->RIMUOVI(line);
    EXPECT_EQ(Effective(), 72.50) << "the row removed";
    leave(*f, 12.50, "removed and left");
  }
  {
    auto f = Reopen(movements[0]);
    ASSERT_TRUE(f->EditPrice(line, 40, ""));
    Save(*f);
  }
  EXPECT_EQ(Effective(), -7.50) << "repriced: 2 returned at 40";
  {
    auto f = Reopen(movements[0]);
    ASSERT_TRUE(f->SALVARIGA(Code("2"), 2, 10));
    EXPECT_EQ(Effective(), -27.50) << "a row typed: returned at 10";
    leave(*f, -7.50, "a row typed and left");
  }

  Delete(movements[0]);
  EXPECT_EQ(Effective(), 72.50) << "the load deleted";
  EXPECT_EQ(Part(Code("2"), false), 0);
  EXPECT_EQ(Part(Code("2"), true), 0);
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
}

// A data folder from before load lines kept their count: its loads of the
// bracket, one returned at 20 while the bracket was not in the tree and one
// produced at 30 once it was, are stored in the old lines table; the
// program's upgrade adds the count (blank on those lines). A new load of the
// bracket is produced at 30. Deleted, the old ones first, each takes back
// what it did: the old ones by what they produced (the new one's production
// is not theirs), and the job order is back to its materials alone.
TEST_F(JobCostRoadTest, AnOldLoadMixedWithANewOneAfterTheUpgradeGivesTheCostBack) {
  const data::TableDef& def = *data::FindTable("GIORMAG");
  std::vector<db::FieldSpec> old;
  for (const data::FieldDef& f : def.fields) {
    if (std::string_view(f.name) != "QTAPROD") old.push_back({std::string(f.name), f.type, f.len, f.dec});
  }
  for (const char* ext : {".tdz", ".cdx"}) std::filesystem::remove(folders_.year + "giormag" + ext);
  {
    ASSERT_TRUE(db::DbServer::Create(folders_.year + "giormag.tdz", old).ok());
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(folders_.year, def.file, false));
    std::vector<db::OrderSpec> specs;
    for (const data::TagDef& tag : def.tags) {
      specs.push_back({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending, "",
                       {}, 1000});
    }
    ASSERT_EQ(t.CreateOrders(specs), static_cast<int>(specs.size()));
  }
  Enter("A", "D", kOpenerJobLoad, nullptr, "VERDI FORNITURE", "1", 10, 7.25);
  BracketInTree(false);
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 5, 20, "4");
  EXPECT_EQ(Effective(), -27.50) << "returned at 20";
  BracketInTree(true);
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 3, 30, "5");

  const data::UpgradeReport report = data::UPDATEDB(1);
  ASSERT_EQ(report.upgraded, std::vector<std::string>{"giormag"});
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 5, 30, "6");
  EXPECT_EQ(Effective(), -27.50) << "produced";
  const std::vector<uint32_t> movements = Loads();
  ASSERT_EQ(movements.size(), 3u);
  for (const uint32_t recno : {movements[0], movements[1]}) {
    auto f = Reopen(recno);
    ASSERT_EQ(f->State().ARIGHE.size(), 1u);
    EXPECT_EQ(Made(f->State().ARIGHE[0].recno), std::nullopt) << "stored before the count";
    f->ABBANDONA();
  }

  Delete(movements[1]);
  EXPECT_EQ(Effective(), -27.50) << "the old produced load taken back as produced";
  Delete(movements[0]);
  EXPECT_EQ(Effective(), 72.50) << "the old returned one as returned";
  Delete(movements[2]);
  EXPECT_EQ(Effective(), 72.50) << "the new one as produced";
  EXPECT_EQ(Part(Code("2"), false), 0);
  EXPECT_EQ(Part(Code("2"), true), 0);
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
}

// Two workstations at once on loads of the bracket of one job order: each
// lowers and deletes one of two stored loads (one produced at 30, one
// returned at 20) and stores a new one, produced, three times over. Every
// change of each line is booked on the job order's part: left with the new
// loads alone, the job order spent its materials and nothing more, and the
// part holds the new loads, each counted as produced on its own line.
TEST_F(JobCostRoadTest, TwoWorkstationsLoadingAndDeletingAtOnceLoseNothing) {
  constexpr int kRounds = 3;
  Enter("A", "D", kOpenerJobLoad, nullptr, "VERDI FORNITURE", "1", 10, 7.25);
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 5, 30, "4");
  BracketInTree(false);
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 5, 20, "5");
  BracketInTree(true);
  EXPECT_EQ(Effective(), -27.50);
  const std::vector<uint32_t> stored = Loads();
  ASSERT_EQ(stored.size(), 2u);

  data::testsupport::QuickPauseClock realWaits;  // the lock waits are real, their pauses short
  const std::vector<int> statuses = testing_support::RunTogether(2, [&](int index) {
    data::SetRetryClock(&realWaits);
    {
      auto f = Reopen(stored[index]);
      if (f->State().ARIGHE.size() != 1 || !f->EditQuantity(f->State().ARIGHE[0].recno, 2)) return 1;
      Save(*f);
    }
    Delete(stored[index]);
    for (int round = 0; round < kRounds; ++round) {
      const std::string number = std::to_string(10 * (index + 1) + round);
      Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", index + 1, 25, number.c_str());
    }
    return ::testing::Test::HasFailure() ? 2 : 0;
  });
  EXPECT_EQ(statuses, std::vector<int>(2, 0));
  EXPECT_EQ(Effective(), 72.50);
  EXPECT_EQ(Part(Code("2"), false), 9) << "3 x 1 and 3 x 2 produced";
  EXPECT_EQ(Part(Code("2"), true), 0);
  const std::vector<uint32_t> left = Loads();
  ASSERT_EQ(left.size(), 6u);
  double counted = 0;
  for (const uint32_t recno : left) {
    auto f = Reopen(recno);
    ASSERT_EQ(f->State().ARIGHE.size(), 1u);
    const RowEntry& r = f->State().ARIGHE[0];
    EXPECT_EQ(Made(r.recno), r.qtyNow);
    counted += r.qtyNow;
    f->ABBANDONA();
  }
  EXPECT_EQ(counted, 9);
}

// The product's load reopened, changed as a clerk does and left by Esc: the
// product's stock and its value, the job order's parts and its cost, the
// load line's count of what it produced and every line read from the disk
// are as opened, or as the save that kept the form open left them. Its row
// removed and saved, the product's value goes with its pieces.
TEST_F(JobCostRoadTest, AProductsLoadChangedAndLeftByEscGivesEverythingBack) {
  struct Case {
    const char* what;
    std::function<void(MoviformLogic&, uint32_t)> edit;
    std::function<void(MoviformLogic&, uint32_t)> savedBefore;
  };
  const auto edit = [](MoviformLogic& f, uint32_t line, double qty, double price, const char* discount) {
    if (qty != 0) {
      ASSERT_TRUE(f.EditQuantity(line, qty));
    }
    if (price != 0) {
      ASSERT_TRUE(f.EditPrice(line, price, discount));
    }
  };
  const std::vector<Case> cases = {
      {"repriced", [&](MoviformLogic& f, uint32_t line) { edit(f, line, 0, 35, ""); }, nullptr},
      {"raised, repriced, raised again",
       [&](MoviformLogic& f, uint32_t line) {
         edit(f, line, 8, 0, "");
         edit(f, line, 0, 35, "10");
         edit(f, line, 9, 0, "");
       },
       nullptr},
      {"repriced and removed, a row typed",
       [&](MoviformLogic& f, uint32_t line) {
         edit(f, line, 0, 35, "");
         sink_.AnswerNext(true);
         f.RIMUOVI(line);
         ASSERT_TRUE(f.SALVARIGA(Code("2"), 2, 9));
       },
       nullptr},
      {"lowered and saved, then raised and repriced",
       [&](MoviformLogic& f, uint32_t line) { edit(f, line, 6, 28, ""); },
       [&](MoviformLogic& f, uint32_t line) { edit(f, line, 3, 0, ""); }},
  };
  Enter("A", "D", kOpenerJobLoad, nullptr, "VERDI FORNITURE", "1", 10, 7.25);
  Enter("", "", kOpenerOtherMovements, "CARICO DA PRODUZIONE", kCostJobName, "2", 5, 30, "5");
  const std::vector<uint32_t> loads = Loads();
  ASSERT_EQ(loads.size(), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<MoviformLogic> form = Reopen(loads[0]);
    MoviformLogic& f = *form;
    ASSERT_TRUE(f.State().LMODIFICABILE());
    const uint32_t line = f.State().ARIGHE.at(0).recno;
    if (c.savedBefore) {
      c.savedBefore(f, line);
      ASSERT_EQ(f.SaveByKey(SaveMode::kKeepOpen), "");  // the save that keeps the form open
      ASSERT_FALSE(f.Closed());
    }
    const auto parts = Dump("COMMPA"), lines = Dump("GIORMAG");
    const testsupport::Stock product = StockOf("2");
    const double effective = Effective();
    c.edit(f, line);
    sink_.AnswerNext(true);  // "Il documento è stato modificato. Sei sicuro di abbandonare le modifiche ?"
    f.ABBANDONA();
    ASSERT_TRUE(f.Closed());
    EXPECT_EQ(StockOf("2"), product);
    EXPECT_EQ(Dump("COMMPA"), parts);
    EXPECT_EQ(Effective(), effective);
    const auto after = Dump("GIORMAG");
    for (const auto& [r, text] : lines) EXPECT_EQ(after.at(r), text) << "line " << r;
    for (auto l = after.upper_bound(lines.rbegin()->first); l != after.end(); ++l)
      EXPECT_EQ(l->second[0], '*') << "typed line " << l->first << " left";
    EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
    sink_.Clear();
  }
  // The load's row removed and the load saved: the product's stock goes
  // with its value.
  const std::unique_ptr<MoviformLogic> f = Reopen(loads[0]);
  sink_.AnswerNext(true);
  f->RIMUOVI(f->State().ARIGHE.at(0).recno);
  for (int pass = 0; pass < 3 && !f->Closed(); ++pass) f->SALVA();
  EXPECT_EQ(StockOf("2"), testsupport::Stock{}) << "removed from the saved load of 3";
}

}  // namespace
}  // namespace documents::form
