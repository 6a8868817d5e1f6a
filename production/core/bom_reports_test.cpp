#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/lockr.h"
#include "plant/commpa.h"
#include "production/core/bom_report.h"
#include "production/core/bom_reports.h"
#include "production/core/bom_test_support.h"
#include "production/core/flat_totals.h"
#include "production/core/prdistc.h"

namespace production {
namespace {

using testsupport::SampleTest;

// pdftotext's layout puts its own runs of blanks between cells: compared
// with every run folded to one blank.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

class TreeReportTest : public SampleTest {
 protected:
  // The file's text after qpdf accepted it.
  std::string Checked(const std::string& file) {
    EXPECT_FALSE(file.empty()) << (sink_.Entries().empty() ? "" : sink_.Entries()[0].text);
    if (file.empty()) return {};
    EXPECT_TRUE(pdf_test::QpdfChecks(file)) << file;
    return Squeezed(pdf_test::PdfText(file));
  }

  void Expect(const std::string& text, const std::vector<std::string>& present,
              const std::vector<std::string>& absent = {}) {
    for (const std::string& p : present) EXPECT_NE(text.find(Squeezed(p)), std::string::npos) << p << "\n" << text;
    for (const std::string& a : absent) EXPECT_EQ(text.find(Squeezed(a)), std::string::npos) << a << "\n" << text;
  }

  TreePrint Print(const std::string& selected = {}) { return {"PRODOTTO P [P]", false, "P", selected}; }
};

struct ReportCase {
  const char* name;
  TreeReport report;
  long selected;  // node id; 0 none
  const char* file;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

class TreeReportCaseTest : public TreeReportTest, public ::testing::WithParamInterface<ReportCase> {};

// Figures worked out by hand on the sample (one standard hour costs 30):
// S1 per unit 3 x 2,5 + 0,5 x 4 + 45 = 54,5, twice 109; M3 4 x 1,2 = 4,8;
// S2 2 x 3 + 2 hours x 30 = 66; L3 30. Materials 2 x 9,5 + 4,8 + 6 = 29,8,
// steps 2 x 45 + 60 + 30 = 180, together 209,8.
TEST_P(TreeReportCaseTest, PrintsTheSampleAsWorkedOutByHand) {
  const ReportCase& c = GetParam();
  const std::string file =
      PrintTree(c.report, *tree_, Print(c.selected == 0 ? std::string() : NodeId(c.selected)), Env());
  EXPECT_EQ(file, root_.file(std::string("prog/") + c.file));
  Expect(Checked(file), c.present, c.absent);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, TreeReportCaseTest,
    ::testing::Values(
        // Every node numbered in tree order; L2, second under S2, shows its duration.
        ReportCase{"Summary", TreeReport::kSummary, 0, "PrRiDett.pdf",
                   {"PRODOTTO P [P]", "Componenti", "n° componente u.m. q.tà", "1) [S1] DESCR S1 PZ 2",
                    "2) [M1] DESCR M1 PZ 3", "4) [L1] DESCR L1 PZ 1", "5) [M3] DESCR M3 PZ 4",
                    "7) [M4] DESCR M4 PZ 2", "8) [L2] DESCR L2 PZ 1:00", "9) [L3] DESCR L3", "Data: 20/03/24",
                    "Pag. 1"},
                   {"10)"}},
        // The product's first level only: L3 among the steps, S1 S2 (marked) and M3 among the components.
        ReportCase{"ProductDetail", TreeReport::kProductDetail, 0, "PrDiDett.pdf",
                   {"Dettaglio", "LAVORAZIONI", "L3 DESCR L3 PZ 1", "COMPONENTI", "p/n codice descrizione u.m. q.tà",
                    "S1 DESCR S1 [*] PZ 2", "M3 DESCR M3 PZ 4", "S2 DESCR S2 [*] PZ 1"},
                   {"DESCR M1", "DESCR L2"}},
        ReportCase{"NodeDetail", TreeReport::kNodeDetail, 1, "PrDiDett.pdf",
                   {"DESCR S1 [S1]", "LAVORAZIONI", "L1 DESCR L1 PZ 1", "M1 DESCR M1 PZ 3", "operatore:"},
                   {"DESCR M3", "DESCR L3", "[*]"}},
        ReportCase{"ProductCost", TreeReport::kProductCost, 0, "PrCos.pdf",
                   {"Dettaglio Costi", "[S1] DESCR S1 PZ 54,50000 2 109,00000", "Materiale 9,50000",
                    "Lavorazioni 45,00000", "[M3] DESCR M3 PZ 1,20000 4 4,80000", "[S2] DESCR S2 PZ 66,00000 1 66,00000",
                    "Materiale 6,00000", "Lavorazioni 60,00000", "[L3] DESCR L3 PZ 30,00000 1 30,00000",
                    "Totale Materiale € 29,80000 Totale Lavorazioni € 180,00000 Totale € 209,80000"},
                   {"Dettaglio Costi ["}},
        // S1's subtree, per unit of S1: its quantity is not applied; M2's half prints as such.
        ReportCase{"NodeCost", TreeReport::kNodeCost, 1, "PrCos.pdf",
                   {"Dettaglio Costi [S1] DESCR S1", "[M1] DESCR M1 PZ 2,50000 3 7,50000",
                    "[M2] DESCR M2 PZ 4,00000 0,5 2,00000", "[L1] DESCR L1 PZ 45,00000 1 45,00000",
                    "Totale Materiale € 9,50000 Totale Lavorazioni € 45,00000 Totale € 54,50000"},
                   {"DESCR M3"}},
        // L2 under S2 is time-based: its standard hours per hour and its duration
        // stand for a unit cost; its QTA (2) already holds its standard hours.
        ReportCase{"TimedStepCost", TreeReport::kNodeCost, 6, "PrCos.pdf",
                   {"[L2] DESCR L2 PZ 2,00000 1:00 2 60,00000", "[M4] DESCR M4 PZ 3,00000 2 6,00000",
                    "Totale € 66,00000"},
                   {}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST_F(TreeReportTest, DetailPrintsANodesNotesAndOnlyItsOwnAttachments) {
  tree_->SetOrder("IDENTI");
  tree_->ClearScope();
  for (long id : {1L, 2L}) {
    ASSERT_TRUE(tree_->Seek(db::Value(RootCode("P") + NodeId(id))));
    ASSERT_TRUE(data::LOCKR(*tree_, 1));
    tree_->NOTE(id == 1 ? "Montare a freddo" : "Sgrassare prima");
    ASSERT_TRUE(tree_->Commit());
    data::UNLOCKR(*tree_);
  }
  Attach(NodeAttachmentKey(false, "P", NodeId(1)), "assieme.pdf", "DISEGNO S1");
  Attach(NodeAttachmentKey(false, "P", NodeId(2)), "m1.pdf", "SCHEDA M1");
  Attach(NodeAttachmentKey(false, "P", NodeId(3)), "m2.pdf", "SCHEDA M2");
  Attach(NodeAttachmentKey(true, "P", NodeId(2)), "commessa.pdf", "ALTRA COMMESSA");
  Attach(NodeAttachmentKey(false, "Q", NodeId(2)), "altro.pdf", "ALTRO PRODOTTO");

  const std::string text = Checked(PrintTree(TreeReport::kNodeDetail, *tree_, Print(NodeId(1)), Env()));
  Expect(text,
         {"Note Montare a freddo", "assieme.pdf] - DISEGNO S1", "note: Sgrassare prima", "allegati:",
          "m1.pdf] - SCHEDA M1", "m2.pdf] - SCHEDA M2"},
         {"ALTRA COMMESSA", "ALTRO PRODOTTO"});
  // The same tree printed as a job order's looks under its own letter.
  Expect(Checked(PrintTree(TreeReport::kNodeDetail, *tree_, {"COMMESSA", true, "P", NodeId(1)}, Env())),
         {"commessa.pdf] - ALTRA COMMESSA"}, {"SCHEDA M1"});
}

// A top component with items under it (here the material M3, 4 per P,
// holding 1 of M1) costs its own unit as well as theirs, as in the flat
// list: M3's group is 1,2 + 2,5 per unit, 14,8 in all.
TEST_F(TreeReportTest, AComponentWithItemsUnderItCostsItsOwnUnitToo) {
  ASSERT_TRUE(Add(*tree_, "P", 5, "M1").changed);
  const std::string file = PrintTree(TreeReport::kProductCost, *tree_, Print(), Env());
  Expect(Checked(file), {"[M3] DESCR M3 PZ 3,70000 4 14,80000", "Materiale 3,70000",
                         "Totale Materiale € 39,80000 Totale Lavorazioni € 180,00000 Totale € 219,80000"});
  EXPECT_NEAR(FlatListTotals("P").last, 219.8, 1e-9);
}

TEST_F(TreeReportTest, EmptyRangesPrintTheHeadingsAndZeroTotals) {
  // A leaf: its start line alone; a node that is not there and a product
  // without nodes: the headings (and the cost report's totals line).
  Expect(Checked(PrintTree(TreeReport::kNodeDetail, *tree_, Print(NodeId(5)), Env())), {"DESCR M3 [M3]"},
         {"LAVORAZIONI", "COMPONENTI"});
  Expect(Checked(PrintTree(TreeReport::kNodeCost, *tree_, Print(NodeId(5)), Env())),
         {"Dettaglio Costi [M3] DESCR M3", "Totale Materiale € Totale Lavorazioni € Totale €"}, {"DESCR M1"});
  Expect(Checked(PrintTree(TreeReport::kNodeCost, *tree_, Print(NodeId(99)), Env())),
         {"Dettaglio Costi", "Totale Materiale €"}, {"DESCR"});
  for (TreeReport r : {TreeReport::kSummary, TreeReport::kProductDetail, TreeReport::kProductCost}) {
    Expect(Checked(PrintTree(r, *tree_, {"VUOTO [V]", false, "V", ""}, Env())), {"VUOTO [V]"}, {"DESCR"});
  }
}

TEST_F(TreeReportTest, PrintingPutsTheTreesOrderAndScopeBack) {
  tree_->SetOrder("COCOMP");
  ScopeTo(*tree_, RootCode("P"));
  const int order = tree_->IndexOrd();
  for (TreeReport r : {TreeReport::kSummary, TreeReport::kNodeDetail, TreeReport::kNodeCost}) {
    PrintTree(r, *tree_, Print(NodeId(1)), Env());
    EXPECT_EQ(tree_->IndexOrd(), order);
    EXPECT_EQ(tree_->OrderInfo(db::DbServer::kTop), db::Value(RootCode("P")));
    EXPECT_EQ(tree_->OrderInfo(db::DbServer::kBottom), db::Value(RootCode("P")));
  }
  tree_->ClearScope();
  PrintTree(TreeReport::kProductDetail, *tree_, Print(), Env());
  EXPECT_EQ(tree_->IndexOrd(), order);
  EXPECT_TRUE(db::IsNil(tree_->OrderInfo(db::DbServer::kTop)));
}

// A chain deeper than the page has room to indent, and a tree whose first
// child is a time-based step, as another program may have written them.
TEST_F(TreeReportTest, SummaryKeepsDeepRowsOnThePage) {
  std::vector<MatrixRow> matrix;
  std::vector<std::string> path;
  for (int level = 1; level <= 20; ++level) {
    path.push_back(NodeId(level));
    MatrixRow r;
    r.compon = "C" + std::to_string(level);
    r.descr = "LIVELLO " + std::to_string(level);
    r.um = "PZ";
    r.qta = level;
    r.kind = level == 20 ? "P" : "C";
    r.durata = level == 20 ? "        2:30" : "";
    r.h = level == 20;
    r.length = 10 + level;
    r.path = path;
    matrix.push_back(r);
  }
  for (MatrixRow& r : matrix) r.path.resize(20, NodeId(0));
  PRRIDETT report(Env());
  const std::string file = root_.file("prog/PrRiDett.pdf");
  ASSERT_TRUE(report.STPDF(file, matrix, Print()));
  // A first child shows its quantity even when time-based.
  Expect(Checked(file), {"1) [C1] LIVELLO 1 PZ 1", "16) [C16]", "20) [C20]", "LIVELLO 20 20"}, {"2:30"});
}

// A over A1 over A11, then A2 under A, then B at the top: numbered in tree
// order and indented under their parents; A2, reached by climbing back from
// A11, keeps the trailing blanks of its code inside the brackets.
TEST_F(TreeReportTest, SummaryListsEveryNodeOnceUnderItsParent) {
  struct Node {
    const char* code;
    std::vector<long> path;
  };
  const Node kNodes[] = {{"A", {1}}, {"A1", {1, 2}}, {"A11", {1, 2, 3}}, {"A2", {1, 4}}, {"B", {5}}};
  std::vector<MatrixRow> matrix;
  for (const Node& n : kNodes) {
    MatrixRow r;
    r.compon = rt::PadR(n.code, 20);
    r.descr = std::string("NODO ") + n.code;
    r.um = "PZ";
    r.qta = 1;
    r.kind = "C";
    r.length = 10 + static_cast<int>(n.path.size());
    for (long id : n.path) r.path.push_back(NodeId(id));
    r.path.resize(3, NodeId(0));
    matrix.push_back(r);
  }
  PRRIDETT report(Env());
  const std::string file = root_.file("prog/PrRiDett.pdf");
  ASSERT_TRUE(report.STPDF(file, matrix, Print()));
  const std::string text = pdf_test::PdfText(file);
  Expect(Squeezed(text), {"1) [A] NODO A", "2) [A1] NODO A1", "3) [A11] NODO A11", "4) [A2", "] NODO A2", "5) [B] NODO B"},
         {"6)", "[A2] NODO A2"});
  // Indented one step (10 mm) per level: the texts start further right.
  const auto column = [&text](const std::string& what) {
    const size_t at = text.find(what);
    const size_t line = text.rfind('\n', at);
    return at - (line == std::string::npos ? 0 : line + 1);
  };
  EXPECT_LT(column("[A]"), column("[A1]"));
  EXPECT_LT(column("[A1]"), column("[A11]"));
  EXPECT_EQ(column("[A1]"), column("[A2"));
  EXPECT_EQ(column("[A]"), column("[B]"));
}

// A job order's parts: presumed beside effective, markers, totals and the
// difference worked out from the totals as numbers.
TEST_F(SampleTest, ComponentListOfAJobOrderSetsEffectiveBesidePresumed) {
  plant::COMMPA parts;
  struct Part {
    const char* code;
    double qta, cost, qtae, costoe;
  };
  // A: 2 x 10 presumed, 3 for 36 (12 each) effective; B: 1 x 5, nothing yet;
  // C: 4 x 2,5 presumed and effective alike.
  for (const Part& p : {Part{"A", 2, 10, 3, 36}, Part{"B", 1, 5, 0, 0}, Part{"C", 4, 2.5, 4, 10}}) {
    ASSERT_TRUE(parts.Append());
    parts.CODICE(RootCode("J1"));
    parts.COMPON(p.code);
    parts.DESCRIZ(std::string("PARTE ") + p.code);
    parts.UM("PZ");
    parts.QTA(p.qta);
    parts.COSTO_ULT(p.cost);
    parts.QTAE(p.qtae);
    parts.COSTOE(p.costoe);
    ASSERT_TRUE(parts.Commit());
    parts.Unlock();
  }
  const std::string file = root_.file("prog/PrDistC.pdf");
  const auto print = [&](double presumed, double effective) {
    parts.SetOrder("CODICE");
    ScopeTo(parts, RootCode("J1"));
    parts.GoTop();
    PRDISTC report(Env(), true);
    EXPECT_TRUE(report.STPDF(file, parts, "COMMESSA J1", presumed, effective));
    EXPECT_TRUE(pdf_test::QpdfChecks(file));
    return Squeezed(pdf_test::PdfText(file));
  };
  const std::string text = print(35, 46);
  for (const char* expected :
       {"COMMESSA J1", "COSTI PRESUNTI", "COSTI EFFETTIVI", "A PARTE A PZ 2 10,00000 20,00000 3 + 12,00000 + 36 +",
        "B PARTE B PZ 1 5,00000 5,00000", "C PARTE C PZ 4 2,50000 10,00000 4 2,50000 10",
        "Maggior costo commessa : € 11,00000", "Totale costi presunti : € 35,00", "Totale costi effettivi : € 46,00",
        "Data: 20/03/24"}) {
    EXPECT_NE(text.find(Squeezed(expected)), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_NE(print(46, 35).find("Minor costo commessa : € 11,00000"), std::string::npos);
  const std::string even = print(35, 35);
  EXPECT_EQ(even.find("costo commessa"), std::string::npos);
  EXPECT_NE(even.find("Totale costi presunti : € 35,00"), std::string::npos);
}

// A report's quantity keeps its fraction: the settings' decimals, more when
// the value has more (1,5 never prints as 2, 0,375 never as nothing).
TEST(ReportQuantityTest, PrintsTheStoredFraction) {
  shell::GlobalsGuard guard;
  const struct {
    int setting;
    double v;
    const char* text;
  } cases[] = {{0, 1.5, "1,5"}, {0, 0.4, "0,4"}, {0, 0.375, "0,375"}, {0, 2, "2"},      {0, 1234, "1.234"},
               {2, 1.5, "1,50"}, {2, 2, "2,00"}, {2, 0.375, "0,375"},  {0, 0, ""}};
  for (const auto& c : cases) {
    shell::Glob().settings.quantityDecimals = c.setting;
    EXPECT_EQ(ReportQuantity(c.v), c.text) << c.v << " " << c.setting;
  }
}

}  // namespace
}  // namespace production
