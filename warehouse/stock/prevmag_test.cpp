/*
 * Checks the forecast at three levels: the rows gathered, the text of the printed PDFs, and the
 * dialog's widgets. The fixture books one purchase and one sales order for P1, plus lines that
 * must be left out, and the first two tests work from these. Fill empties the work table before
 * each request, so requests within a test do not mix.
 */
#include "warehouse/stock/prevmag_logic.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>

#include "warehouse/stock/prevmag.h"
#include "warehouse/stock/report_test_support.h"
#include "warehouse/stock/s_stat2.h"
#include "warehouse/stock/work_table.h"

namespace warehouse {
namespace {

using testsupport::Chain;
using testsupport::LineSpec;

// Quantities and costs are compared exactly, which suits the whole numbers used here.
struct ForecastRow {
  std::string code, subject;
  double ord, pren, cost;
  friend bool operator==(const ForecastRow&, const ForecastRow&) = default;
};
// GoogleTest finds this by argument lookup and uses it to show rows when a comparison fails.
void PrintTo(const ForecastRow& r, std::ostream* os) {
  *os << "{" << r.code << "|" << r.subject << " " << r.ord << "/" << r.pren << " " << r.cost << "}";
}

class PrevmagTest : public testsupport::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    AddItem("P1", "I", 10);
    SetOrdered("P1", 5, 3);
    AddItem("P2", "I", 1);  // nothing on order: its lines are not read
    // A purchase order line at cost 0 is still ordered; a sales order line.
    AddHeader("1", "BAO", D(2024, 3, 1), "", "ROSSI", "O1");
    // One LineSpec is reused, so fields not set again carry over: the closed line and P2's line
    // both keep quantity 3 and price 7, and would show up if wrongly taken.
    LineSpec l;
    l.code = "P1";
    l.m = "O";
    l.qta = 5;
    AddLine("1", Chain::kOrder, l);
    AddHeader("2", "BVO", D(2024, 3, 2), "", "BIANCHI", "O2");
    l.qta = 3;
    l.costoV = 7;
    AddLine("2", Chain::kOrder, l);
    l.m = "X";  // carried on: not open
    AddLine("2", Chain::kOrder, l);
    l.code = "P2";
    l.m = "O";
    AddLine("2", Chain::kOrder, l);
  }
  // FillForecast reads these totals from the item, not from the lines; without them P1 would be
  // skipped.
  void SetOrdered(const std::string& code, double ordered, double reserved) {
    items::ITEMS it;
    ASSERT_TRUE(Item(it, code));
    it.QTA_ORD(ordered);
    it.QTA_PRE(reserved);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  // No order is set, so rows come back as they were appended, ROSSI's before BIANCHI's.
  std::vector<ForecastRow> Fill(const ForecastRequest& r) {
    EXPECT_TRUE(FreshWorkTable(env_.programFolder, "S_STAT2"));
    S_STAT2 t(env_.programFolder, false);
    FillForecast(t, r);
    std::vector<ForecastRow> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back({rt::RTrim(t.CODICE()), rt::RTrim(t.FORN_CLI()), t.ORD(), t.PREN(), t.COSTO()});
    }
    return out;
  }
};

// ROSSI's line costs 0, so judging the side by cost would wrongly make it a reservation.
TEST_F(PrevmagTest, OpenLinesTakeTheSideOfTheirOrder) {
  EXPECT_EQ(Fill({ForecastBy::kCategory, "", ""}),
            (std::vector<ForecastRow>{{"P1", "ROSSI", 5, 0, 0}, {"P1", "BIANCHI", 0, 3, 7}}));
  EXPECT_EQ(Fill({ForecastBy::kSupplier, "", ""}), (std::vector<ForecastRow>{{"P1", "ROSSI", 5, 0, 0}}));
  EXPECT_EQ(Fill({ForecastBy::kCustomer, "BIANCHI", ""}), (std::vector<ForecastRow>{{"P1", "BIANCHI", 0, 3, 7}}));
  EXPECT_TRUE(Fill({ForecastBy::kCustomer, "ROSSI", ""}).empty());
  // The price of reserved lines is hidden from a purchases-only operator.
  EXPECT_EQ(Fill({ForecastBy::kCategory, "", "A"}),
            (std::vector<ForecastRow>{{"P1", "ROSSI", 5, 0, 0}, {"P1", "BIANCHI", 0, 3, 0}}));
}

TEST_F(PrevmagTest, TheReportsShowTheProjectedStockAndTheSubjectsTotals) {
  ASSERT_TRUE(PrintForecast(env_, {ForecastBy::kCategory, "", ""}, true));
  const std::string byCategory = Text(env_.programFolder + "PrPrevM.pdf");
  EXPECT_NE(byCategory.find("Previsione articoli Ordinati / Prenotati"), std::string::npos);
  EXPECT_NE(byCategory.find("Giacenza attuale:"), std::string::npos);
  const size_t projected = byCategory.find("Previsione:");
  ASSERT_NE(projected, std::string::npos);
  // The first digit after the label must begin the projected figure itself.
  EXPECT_EQ(byCategory.substr(projected).find_first_of("0123456789"), byCategory.substr(projected).find("12"));  // 10 + 5 - 3
  ASSERT_TRUE(PrintForecast(env_, {ForecastBy::kCustomer, "", ""}, false));
  const std::string byCustomer = Text(env_.programFolder + "PrPrevCF.pdf");
  EXPECT_NE(byCustomer.find("Articoli prenotati da Clienti"), std::string::npos);
  EXPECT_NE(byCustomer.find("Totale Prenotati BIANCHI"), std::string::npos);
  // BIANCHI's 3 pieces at 7.
  EXPECT_NE(byCustomer.find("21,00000"), std::string::npos);
  // The first print was a preview and the second was not, so each list holds one file.
  EXPECT_EQ(printed_.size(), 1u);
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(PrevmagTest, TheDialogKeepsOneFilterAndFollowsTheRights) {
  // The letter must be set before the dialog is built, because the constructor disables the
  // choices by it.
  shell::Glob().rightsLetter = "V";
  PREVMAG w(nullptr, env_);
  EXPECT_FALSE(w.Choice(ForecastBy::kSupplier)->isEnabled());
  w.Filter(ForecastBy::kCategory)->setEditText("VITI");
  // Switching the choice must clear and disable the category filter typed just before.
  w.Choice(ForecastBy::kCustomer)->setChecked(true);
  EXPECT_TRUE(w.Filter(ForecastBy::kCategory)->currentText().isEmpty());
  EXPECT_FALSE(w.Filter(ForecastBy::kCategory)->isEnabled());
  EXPECT_EQ(w.Request().by, ForecastBy::kCustomer);
  EXPECT_EQ(w.Request().rights, "V");
}

}  // namespace
}  // namespace warehouse
