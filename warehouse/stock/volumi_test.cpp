#include "warehouse/stock/volumi_logic.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "warehouse/stock/report_test_support.h"
#include "warehouse/stock/s_stat1.h"
#include "warehouse/stock/volumi.h"
#include "warehouse/stock/work_table.h"

namespace warehouse {
namespace {

using testsupport::Chain;
using testsupport::LineSpec;
using Event = rt::RecordingSink::Event;

struct VolumeRow {
  std::string code, subject, site;
  double qtaAcq, totAcq, qtaVend, totVend;
  friend bool operator==(const VolumeRow&, const VolumeRow&) = default;
};
void PrintTo(const VolumeRow& r, std::ostream* os) {
  *os << "{" << r.code << "|" << r.subject << "|" << r.site << " " << r.qtaAcq << "/" << r.totAcq << " "
      << r.qtaVend << "/" << r.totVend << "}";
}

class VolumiTest : public testsupport::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    env_.today = D(2024, 6, 30);
    AddItem("A1", "I");
    // A purchase DDT at site A, carried into an invoice dated later: counted
    // once, on the invoice.
    AddHeader("1", "BAD", D(2024, 2, 1), "SEDE A", "ROSSI");
    AddHeader("2", "BAF", D(2024, 3, 1), "SEDE A", "ROSSI");
    Line("A1", 10, 2, 0, 0, [](documents::GIORMAG& g) {
      g.DPROT(rt::PadL("1", 12));
      g.FPROT(rt::PadL("2", 12));
    });
    // A sales DDT at the main site, 0.4 + 0.4 pieces, with a discount.
    AddHeader("3", "BVD", D(2024, 4, 1), "", "BIANCHI");
    Line("A1", 0.4, 0, 1, 10, [](documents::GIORMAG& g) {
      g.DPROT(rt::PadL("3", 12));
      g.SCONTO("50");
    });
    Line("A1", 0.4, 0, 1, 10, [](documents::GIORMAG& g) { g.DPROT(rt::PadL("3", 12)); });
    // Not counted: a line covered by a credit note, an order, another movement,
    // a DDT outside the period.
    AddHeader("4", "BVN", D(2024, 4, 2), "", "BIANCHI");
    Line("A1", 5, 0, 1, 10, [](documents::GIORMAG& g) {
      g.DPROT(rt::PadL("3", 12));
      g.NPROT(rt::PadL("4", 12));
    });
    AddHeader("5", "BVO", D(2024, 4, 3), "", "BIANCHI");
    Line("A1", 7, 0, 1, 10, [](documents::GIORMAG& g) { g.OPROT(rt::PadL("5", 12)); });
    AddHeader("6", "M_S", D(2024, 4, 4));
    Line("A1", 7, 0, 1, 10, [](documents::GIORMAG& g) { g.APROT(rt::PadL("6", 12)); });
    AddHeader("7", "BVD", D(2024, 7, 4), "", "BIANCHI");
    Line("A1", 7, 0, 1, 10, [](documents::GIORMAG& g) { g.DPROT(rt::PadL("7", 12)); });
    // The till: one sale of A1 (two at a cost of 1.50: the archive holds
    // the line's value 3), one line without code, one complex line.
    Taking("A1", 2, 3, 25, "I", D(2024, 5, 1));
    Taking("", 1, 0, 4, "I", D(2024, 5, 2));
    Taking("A1", 9, 3, 99, "C", D(2024, 5, 2));
  }

  template <typename F>
  void Line(const std::string& code, double qta, double costoC, double costoS, double listuff, F protocols) {
    documents::GIORMAG g;
    ASSERT_TRUE(g.Append());
    g.CODICE(code);
    g.QTA(qta);
    g.COSTO_C(costoC);
    g.COSTO_S(costoS);
    g.LISTUFF(listuff);
    protocols(g);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }
  void Taking(const std::string& code, double qta, double valore, double total, const std::string& tipo,
              const rt::Date& date) {
    data::DataTable t(*data::FindTable("VCORRISP"));
    ASSERT_TRUE(t.Append());
    t.PutText("CODICE", code);
    t.PutText("DESCRIZ", code.empty() ? "SACCHETTO" : "VENDUTO");
    t.PutNum("QTA", qta);
    t.PutNum("VALORE", valore);
    t.PutNum("T_PREZZO", total);
    t.PutText("TIPO", tipo);
    t.FieldPut("DATA", db::Value(date));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }

  std::vector<VolumeRow> Fill(Breakdown b, bool bySite = false, const std::string& site = "") {
    EXPECT_TRUE(FreshWorkTable(env_.programFolder, "S_STAT1"));
    S_STAT1 t(env_.programFolder, false);
    VolumeRequest r{D(2024, 1, 1), D(2024, 6, 30), b, bySite, site};
    FillVolumes(t, r);
    std::vector<VolumeRow> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back({rt::RTrim(t.CODICE()), rt::RTrim(t.FORN_CLI()), rt::RTrim(t.SEDE()), rt::Round(t.QTA_ACQ(), 3),
                     rt::Round(t.TOT_ACQ(), 2), rt::Round(t.QTA_VEND(), 3), rt::Round(t.TOT_VEND(), 2)});
    }
    return out;
  }
};

TEST_F(VolumiTest, EachBreakdownCountsItsLines) {
  // Totale: the cost of the goods sold; the till's line by its archived
  // value, which is already the whole line's (2 at 1.50), never times its
  // quantity again.
  EXPECT_EQ(Fill(Breakdown::kTotal), (std::vector<VolumeRow>{{"A1", "ROSSI", "", 10, 20, 2.8, 3.8},
                                                       {"", "* Vendita al Dettaglio *", "", 0, 0, 1, 0}}));
  EXPECT_EQ(Fill(Breakdown::kPurchases), (std::vector<VolumeRow>{{"A1", "ROSSI", "", 10, 20, 0, 0}}));
  // Clienti: the revenue, net of the discount; retail sales under their own subject.
  EXPECT_EQ(Fill(Breakdown::kCustomers), (std::vector<VolumeRow>{{"A1", "BIANCHI", "", 0, 0, 0.8, 6},
                                                           {"", "* Vendita al Dettaglio *", "", 0, 0, 1, 4},
                                                           {"A1", "* Vendita al Dettaglio *", "", 0, 0, 2, 25}}));
}

TEST_F(VolumiTest, SitesSplitAndAChosenSiteLeavesTheTillOut) {
  EXPECT_EQ(Fill(Breakdown::kTotal, true),
            (std::vector<VolumeRow>{{"A1", "ROSSI", "SEDE A", 10, 20, 0, 0},
                              {"A1", "BIANCHI", "", 0, 0, 2.8, 3.8},
                              {"", "* Vendita al Dettaglio *", "", 0, 0, 1, 0}}));
  EXPECT_EQ(Fill(Breakdown::kTotal, true, "SEDE A"), (std::vector<VolumeRow>{{"A1", "ROSSI", "SEDE A", 10, 20, 0, 0}}));
}

// The main site named in the preferences gathers the documents without a
// site and the till's takings under its name, and choosing it takes them.
TEST_F(VolumiTest, TheNamedMainSiteGathersTheDocumentsWithoutSiteAndTheTill) {
  struct MainSite {
    MainSite() { shell::Glob().settings.sedeP = "SEDE A"; }
    ~MainSite() { shell::Glob().settings.sedeP.clear(); }
  } named;
  // One site: the purchase, the DDT without a site and the till's sale of A1
  // on one row.
  const std::vector<VolumeRow> all = {{"A1", "ROSSI", "SEDE A", 10, 20, 2.8, 3.8},
                                      {"", "* Vendita al Dettaglio *", "", 0, 0, 1, 0}};
  EXPECT_EQ(Fill(Breakdown::kTotal, true), all);
  EXPECT_EQ(Fill(Breakdown::kTotal, true, "SEDE A"), all);
}

TEST_F(VolumiTest, ThePeriodMustLieInTheWorkingYearUpToToday) {
  const rt::Date today = D(2024, 6, 30);
  struct Case {
    rt::Date from, to;
    std::optional<std::string> refused;
  };
  const Case cases[] = {
      {D(2024, 1, 1), D(2024, 6, 30), std::nullopt},
      {D(2023, 12, 31), D(2024, 6, 30), "CFROMDATA"},
      {D(2024, 7, 1), D(2024, 7, 2), "CFROMDATA"},
      {D(2024, 3, 1), D(2024, 2, 1), "CTODATA"},
      {D(2024, 3, 1), D(2024, 7, 1), "CTODATA"},
      {rt::Date(), D(2024, 7, 1), "CFROMDATA"},
  };
  for (const Case& c : cases) {
    VolumeRequest r{c.from, c.to, Breakdown::kTotal, false, ""};
    EXPECT_EQ(CheckPeriod(r, 2024, today), c.refused) << rt::DTOC(c.from) << "-" << rt::DTOC(c.to);
  }
  EXPECT_EQ(DefaultPeriod(2024, today), std::make_pair(D(2024, 1, 1), today));
  EXPECT_EQ(DefaultPeriod(2023, today), std::make_pair(D(2023, 1, 1), D(2023, 12, 31)));
}

TEST_F(VolumiTest, TheReportsAreDrawnAndABadPeriodDrawsNothing) {
  VolumeRequest r{D(2024, 1, 1), D(2024, 6, 30), Breakdown::kTotal, false, ""};
  EXPECT_EQ(PrintVolumes(env_, r, 2024, true), "");
  ASSERT_EQ(opened_, std::vector<std::string>{env_.programFolder + "PrVolT.pdf"});
  const std::string total = Text(opened_.back());
  EXPECT_NE(total.find("Saldo Movimenti Magazzino"), std::string::npos);
  EXPECT_NE(total.find("TOTALE MOVIMENTI MAGAZZINO"), std::string::npos);  // two categories
  EXPECT_NE(total.find("* Fuori Magazzino *"), std::string::npos);
  r.breakdown = Breakdown::kCustomers;
  shell::Glob().settings.quantityDecimals = 2;
  EXPECT_EQ(PrintVolumes(env_, r, 2024, false), "");
  ASSERT_EQ(printed_, std::vector<std::string>{env_.programFolder + "PrVol.pdf"});
  const std::string customers = Text(printed_.back());
  EXPECT_NE(customers.find("Ricavo"), std::string::npos);
  EXPECT_NE(customers.find("Totale BIANCHI"), std::string::npos);
  EXPECT_NE(customers.find("0,80"), std::string::npos);  // 0.4 + 0.4, never rounded away
  printed_.clear();
  r.from = D(2024, 8, 1);
  EXPECT_EQ(PrintVolumes(env_, r, 2024, false), "CFROMDATA");
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Data non corretta"});
  EXPECT_TRUE(printed_.empty());
}

TEST_F(VolumiTest, TheWindowFollowsTheOperatorsRights) {
  shell::Glob().rightsLetter = "A";
  VOLUMI purchases(nullptr, env_);
  EXPECT_TRUE(purchases.Choice(Breakdown::kPurchases)->isChecked());
  EXPECT_FALSE(purchases.Choice(Breakdown::kTotal)->isEnabled());
  shell::Glob().rightsLetter = "V";
  VOLUMI sales(nullptr, env_);
  EXPECT_TRUE(sales.Choice(Breakdown::kCustomers)->isChecked());
  EXPECT_FALSE(sales.Choice(Breakdown::kPurchases)->isEnabled());
  EXPECT_FALSE(sales.Site()->isEnabled());
  sales.BySite()->setChecked(true);
  EXPECT_TRUE(sales.Site()->isEnabled());
  EXPECT_EQ(sales.From()->text().toStdString(), "01/01/2024");
}

// The period's dates are typed as every date of the program: eight digits
// are the date with its whole year, never a day of 2020 refused as outside
// the working year.
TEST_F(VolumiTest, APeriodTypedWholeIsThePeriodAsked) {
  VOLUMI window(nullptr, env_);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.From()->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(window.From(), "01022024");
  QTest::keyClick(window.From(), Qt::Key_Tab);
  EXPECT_EQ(window.Request().from, D(2024, 2, 1));
  EXPECT_EQ(window.Request().to, D(2024, 6, 30));
}

}  // namespace
}  // namespace warehouse
