/*
 * Checks the figures read back from the archive of closed counter sales and the PDFs drawn from
 * them. The takings tests fill the archive record by record or by closing sales at a till, then
 * open it shared and read-only and pass it to RevenueRows, TakingsRows or Statistics. Sold lines
 * (TR blank) feed the revenue, closing records (TR "X") the takings, so several tests compare the
 * two sides of the same sales. The print tests hand such rows, a credits list or a sale still open
 * to a report and search the text extracted from its file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/testing/tempdir.h"
#include "till/crediti_logic.h"
#include "till/prcredc.h"
#include "till/till_test_support.h"
#include "till/totcorr_logic.h"
#include "till/totcorr_reports.h"

namespace till {
namespace {

// The base fixture's SetUp has to run first, because the logo and every output file are placed
// under the folders_.program it provides. The date in env_ is fixed at 10/03/24 and is separate
// from today_, which dates the sales of the tests that write their own records.
class TakingsTest : public testsupport::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    ASSERT_TRUE(testing_support::WriteFileBytes(folders_.program + "kvx.jdz", pdf_test::MakeJpeg(3)));
    env_.fontFolder = pdf_test::InstallFolder();
    env_.logo = folders_.program + "kvx.jdz";
    env_.dealerFooter = "Rivenditore di prova";
    env_.today = rt::Date::FromYmd(2024, 3, 10);
    env_.workingYear = "2024";
    env_.programFolder = folders_.program;
  }
  // Writes one archive record directly, without a till. NVEND, PREZZO and ALI_IVA are left unset,
  // so tests that need VAT or records grouped by sale write their own. A failed ASSERT here marks
  // the test as failed but returns from Add only.
  void Add(const std::string& tr, const rt::Date& day, const std::string& time, const std::string& code,
           const std::string& kind, double qty, double amount, double cost, const std::string& comp = "",
           const std::string& payment = "CONTANTI") {
    VCORRISP a;
    ASSERT_TRUE(a.Append());
    a.TR(tr);
    a.DATA(day);
    a.ORA(time);
    a.CODICE(code);
    a.DESCRIZ("VOCE " + code);
    a.TIPO(kind);
    a.QTA(qty);
    a.T_PREZZO(amount);
    a.VALORE(cost);
    a.N_COMP(comp);
    a.PAGAMENTO(payment);
    ASSERT_TRUE(a.Commit());
    a.Unlock();
  }
  static rt::Date D(int d, int m = 3) { return rt::Date::FromYmd(2024, m, d); }

  registry::ReportEnv env_;
};

TEST_F(TakingsTest, RevenueRowsSumAnItemPerDayAndKitsTakeTheirParts) {
  Add(" ", D(4), "10:00:00", "A", "I", 1, 10, 4);
  Add(" ", D(4), "11:00:00", "A", "I", 2, 20, 8);
  Add(" ", D(5), "10:00:00", "A", "I", 1, 10, 4);
  Add(" ", D(7), "10:00:00", "", "U", 1, -2, 0);
  Add(" ", D(5), "10:00:00", "", "P", 1, 5, 5);
  // The kit carries the price and no cost, its two parts a cost and no price; the shared N_COMP
  // ties them together. The parts give no rows of their own, and the kit's cost becomes 7 + 8 =
  // 15.
  Add(" ", D(6), "10:00:00", "K", "C", 1, 50, 0, "2403060001");
  Add(" ", D(6), "10:00:00", "K1", "I", 0, 0, 7, "2403060001");
  Add(" ", D(6), "10:00:00", "K2", "I", 0, 0, 8, "2403060001");
  Add("X", D(4), "10:00:00", "", "", 0, 99, 0);
  VCORRISP a({}, true, true);
  const auto rows = RevenueRows(a, D(1), D(31), "");
  // Five rows come from nine records: A on the 4th (two sales merged), A on the 5th, the off-stock
  // line, the kit and the discount. The "X" record stays out, or its 99 would count as revenue.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_DOUBLE_EQ(rows[0].qty, 3);
  EXPECT_DOUBLE_EQ(rows[0].amount, 30);
  EXPECT_DOUBLE_EQ(rows[0].cost, 12);
  EXPECT_EQ(rows[2].description, " -- FUORI MAGAZZINO");
  EXPECT_EQ(rt::AllTrim(rows[3].code), "K");
  EXPECT_DOUBLE_EQ(rows[3].cost, 15);
  EXPECT_EQ(rows[4].description, " >> SCONTI VARI");
  EXPECT_EQ(TakingsRows(a, D(1), D(31), "").size(), 1u);
  // A period whose start is after its end gives no rows.
  EXPECT_TRUE(RevenueRows(a, D(31), D(1), "").empty());
}

// The revenue rows of a day with their VAT add up to the day's takings:
// sales closed at the till with a deduction and with a total discount, and
// sales archived before the deduction's share was booked on the goods only
// (a deduction row that took a share of itself, a line discount kept beside
// the price).
TEST_F(TakingsTest, RevenueWithItsVatIsWhatTheSalesCashed) {
  AddStockItem("1", 10, 100 / 1.22, 22);  // 100,00 at the till
  auto till = NewTill();
  ASSERT_TRUE(till->SALVARIGA(Code("1"), 1));
  till->CALCAPP("U", 0);
  till->CALCT("1", {till->Lines()[1].recno, 3, ""});
  till->CALCT("0", {till->Lines()[1].recno, 3, ""});
  till->CALCT("15", {till->Lines()[1].recno, 3, ""});
  ASSERT_TRUE(till->INCASSA());
  shell::Glob().settings.sconti = true;
  ASSERT_TRUE(till->SALVARIGA(Code("1"), 1));
  till->CALCAPP("S", 0);
  for (const char* k : {"1", "0", "15"}) till->CALCT(k, {till->Lines()[1].recno, 1, ""});
  ASSERT_TRUE(till->INCASSA());

  // Writes records in the shape of older sales, which the till's own closing is not used to
  // produce. The sale number is set because the line, its deduction and the closing record have to
  // be read together.
  auto archive = [&](const char* sale, const std::string& tr, const std::string& code, const std::string& kind,
                     double price, double amount, double rate) {
    VCORRISP a;
    ASSERT_TRUE(a.Append());
    a.NVEND(sale);
    a.TR(tr);
    a.DATA(today_);
    a.ORA("09:00:00");
    a.CODICE(code);
    a.TIPO(kind);
    a.QTA(tr == "X" ? 0 : 1);
    a.PREZZO(price);
    a.T_PREZZO(amount);
    a.ALI_IVA(rate);
    ASSERT_TRUE(a.Commit());
    a.Unlock();
  };
  archive("OLD1", " ", Code("1"), "I", 100, 73.77, 22);
  // Adding this -9 to the goods would give 73.77 - 9 + 16.23 = 81, while the sale cashed 90: the
  // goods' net already bears the deduction.
  archive("OLD1", " ", "", "U", -10, -9, 0);
  archive("OLD1", "X", "", "", 0, 90, 0);
  // The list price cannot serve as the gross: 100 - 73.77 would give a VAT of 26.23 instead of
  // 16.23.
  archive("OLD2", " ", Code("1"), "I", 100, 73.77, 22);  // 10 % off the line
  archive("OLD2", "X", "", "", 0, 90, 0);

  VCORRISP a({}, true, true);
  double takings = 0;
  for (const TakingsRow& r : TakingsRows(a, today_, today_, "")) takings += r.amount;
  // Four sales of 90 each, two closed at the till and two archived by hand.
  EXPECT_DOUBLE_EQ(takings, 360);
  double revenue = 0, vat = 0;
  for (const TakingsRow& r : RevenueRows(a, today_, today_, "")) {
    revenue += r.amount;
    vat += r.vat;
  }
  EXPECT_NEAR(revenue + vat, 360, 0.001);
  // Each sale of 90 at 22 % splits into 73.77 net and 16.23 VAT.
  EXPECT_NEAR(vat, 4 * 16.23, 0.001);
}

// Sales archived with the list price beside a line discount: whether the
// discount moves the net by less than a cent or not, the revenue and VAT
// read back are what the sale cashed, and the VAT what it booked.
TEST_F(TakingsTest, OldSalesWithALineDiscountAddUpToWhatTheyCashed) {
  // Neither shortcut gives the booked VAT for both sales. List less net gives 1.00 - 0.81 = 0.19
  // for the first, where 0.18 was booked; net x rate gives 36.89 x 0.22 = 8.1158, rounded to 8.12,
  // for the second, where 8.11 was booked.
  const struct {
    double list, net, cashed, vat;
  } sales[] = {
      {1.00, 0.81, 0.99, 0.18},    // 1 % off: the net moves by a cent only
      {50.00, 36.89, 45.00, 8.11},  // 10 % off: net x rate is a cent over
  };
  int n = 0;
  for (const auto& s : sales) {
    const std::string sale = "OLD" + std::to_string(++n);
    // The sold line is written first, then the closing record under the same sale number, day and
    // time.
    for (const bool closing : {false, true}) {
      VCORRISP a;
      ASSERT_TRUE(a.Append());
      ASSERT_TRUE(a.NVEND(sale) && a.TR(closing ? "X" : " ") && a.DATA(today_) && a.ORA("09:00:00") &&
                  a.CODICE(closing ? "" : Code("1")) && a.TIPO(closing ? "" : "I") && a.QTA(closing ? 0 : 1) &&
                  a.PREZZO(closing ? 0 : s.list) && a.T_PREZZO(closing ? s.cashed : s.net) &&
                  a.ALI_IVA(closing ? 0 : 22) && a.Commit());
      a.Unlock();
    }
    VCORRISP a({}, true, true);
    double revenue = 0, vat = 0;
    for (const TakingsRow& r : RevenueRows(a, today_, today_, "")) {
      revenue += r.amount;
      vat += r.vat;
    }
    EXPECT_NEAR(revenue, s.net, 0.001) << sale;
    EXPECT_NEAR(vat, s.vat, 0.001) << sale;
    // Each sale gets a day of its own, so the one-day period read above holds that sale alone.
    today_ = today_ + 1;
  }
}

// Prices kept with five decimals when the sale closed are read as they were
// sold after the setting changes to two.
TEST_F(TakingsTest, RevenueKeepsThePriceDecimalsOfTheSale) {
  shell::Glob().settings.twoDeci = false;
  AddStockItem("1", 10, 3.33333, 10);  // 3,666663 a piece
  auto till = NewTill();
  ASSERT_TRUE(till->SALVARIGA(Code("1"), 3));
  till->CALCAPP("U", 0);
  for (const char* k : {"1", "15"}) till->CALCT(k, {till->Lines()[1].recno, 3, ""});
  ASSERT_TRUE(till->INCASSA());
  // Changed only after the sale is closed, so the rows must be rebuilt from what the records hold,
  // not from the current setting. Three pieces at 3.666663 make 10.999989, and the sale cashed 10
  // after its deduction.
  shell::Glob().settings.twoDeci = true;
  VCORRISP a({}, true, true);
  const auto takings = TakingsRows(a, today_, today_, "");
  ASSERT_EQ(takings.size(), 1u);
  EXPECT_DOUBLE_EQ(takings[0].amount, 10);
  double total = 0;
  for (const TakingsRow& r : RevenueRows(a, today_, today_, "")) total += r.amount + r.vat;
  EXPECT_NEAR(total, 10, 0.001);
}

TEST_F(TakingsTest, WeeklyAndHourlyStatisticsAverageByWholeWeeksAndDays) {
  Add("X", D(6), "09:59:59", "", "", 0, 100, 0);   // Wednesday
  Add("X", D(13), "09:10:00", "", "", 0, 50, 0);   // Wednesday
  Add("X", D(12), "18:00:00", "", "", 0, 30, 0);   // Tuesday
  VCORRISP a({}, true, true);
  // The period is widened to whole weeks, Monday to Sunday: 6-12 March becomes 4-17 March, which
  // brings in the sale of the 13th. Index 0 is Monday, and counts are averaged like takings: two
  // Wednesday sales over two weeks give 1.
  const SalesStatistics w = Statistics(a, TakingsKind::kWeekly, D(6), D(12), "", "2024");
  EXPECT_EQ(w.subtitle, "dal 04/03/24  al 17/03/24   [2 settimane]");
  EXPECT_DOUBLE_EQ(w.takings[2], 75);  // Wednesday: 150 over 2 weeks
  EXPECT_DOUBLE_EQ(w.counts[2], 1);
  EXPECT_DOUBLE_EQ(w.takings[1], 15);
  const SalesStatistics h = Statistics(a, TakingsKind::kHourly, D(6), D(6), "", "2024");
  EXPECT_EQ(h.subtitle, "giorno 06/03/24");
  // The slot is the hour as written, not rounded: 09:59:59 falls in slot 9.
  EXPECT_DOUBLE_EQ(h.takings[9], 100);
  EXPECT_EQ(h.labels.size(), 24u);
  EXPECT_EQ(h.endLabel, "24");
  // A period longer than 255 days keeps its true length.
  const SalesStatistics longer = Statistics(a, TakingsKind::kHourly, D(1, 1), D(1, 1) + 299, "", "2024");
  EXPECT_EQ(longer.subtitle, "dal 01/01/24  al 26/10/24   [300 giorni]");
  // The 100 and the 50 both fall in hour 9 and are divided by all 300 days, including those
  // without sales.
  EXPECT_DOUBLE_EQ(longer.takings[9], 150.0 / 300);
  const SalesStatistics m = Statistics(a, TakingsKind::kMonthly, D(1, 2), D(29, 2), "", "2024");
  EXPECT_EQ(m.labels.size(), 29u);
  // One day is asked for, yet the whole month's sales are counted. Months are indexed from 0, so
  // March is 2, and its figures are totals, not averages: 100 + 50 + 30 = 180 from 3 sales.
  const SalesStatistics y = Statistics(a, TakingsKind::kYearly, D(1), D(1), "", "2024");
  EXPECT_DOUBLE_EQ(y.takings[2], 180);
  EXPECT_DOUBLE_EQ(y.counts[2], 3);
}

TEST_F(TakingsTest, ThePrintsDrawTheirRows) {
  Add(" ", D(4), "10:00:00", "A", "I", 2, 20, 8);
  // A negative quantity and amount puts a return-like line through the print as well.
  Add(" ", D(5), "10:00:00", "B", "I", -1, -10, -4);
  Add("X", D(4), "10:00:00", "", "", 0, 20, 0, "", "BANCOMAT");
  Add("X", D(5), "10:00:00", "", "", 0, 30, 0);
  AddPayment("CONTANTI2", 0);
  VCORRISP a({}, true, true);
  const std::string ric = folders_.program + "PrRicC.pdf";
  PRRICC revenue(env_);
  ASSERT_TRUE(revenue.STPDF(ric, RevenueRows(a, D(1), D(31), ""), "01/03/24", "31/03/24"));
  EXPECT_TRUE(pdf_test::QpdfChecks(ric));
  const std::string ricText = pdf_test::PdfText(ric);
  EXPECT_NE(ricText.find("Riepilogo Ricavi Giornalieri"), std::string::npos);
  EXPECT_NE(ricText.find("Totale periodo dal 01/03/24 al 31/03/24"), std::string::npos);

  const std::string sta = folders_.program + "PrStaC.pdf";
  PRSTAC takings(env_);
  // Only BANCOMAT has a commission here; the 30 taken as CONTANTI matches no entry of the list.
  ASSERT_TRUE(takings.STPDF(sta, TakingsRows(a, D(1), D(31), ""), {{"BANCOMAT", 2}}, D(1), D(31)));
  const std::string staText = pdf_test::PdfText(sta);
  EXPECT_NE(staText.find("Riepilogo Incassi e Commissioni"), std::string::npos);
  EXPECT_NE(staText.find("0,40"), std::string::npos);  // 2 % of 20

  const std::string bsta = folders_.program + "PrBSta.pdf";
  PRBSTA stats(env_);
  ASSERT_TRUE(stats.STPDF(bsta, Statistics(a, TakingsKind::kYearly, D(1), D(1), "", "2024"), ""));
  EXPECT_TRUE(pdf_test::QpdfChecks(bsta));
  EXPECT_NE(pdf_test::PdfText(bsta).find("Vendite annuali 2024"), std::string::npos);
}

TEST_F(TakingsTest, TheCreditsPrintNamesTheDebt) {
  CRECORR c;
  ASSERT_TRUE(c.Append());
  c.CLIENTE("ROSSI");
  c.DATA(D(4));
  c.ORA("10:00:00");
  c.CODICE("A");
  c.DESCRIZ("UNA DESCRIZIONE");
  c.QTA(2);
  c.PREZZO(10);
  ASSERT_TRUE(c.Commit());
  c.Unlock();
  CreditsList list;
  list.LISTACRE(D(1), D(31), rt::PadR("ROSSI", 30));
  // The list is scoped to what LISTACRE found before its table goes to the print.
  list.ScopeToListed();
  const std::string file = folders_.program + "PrCredC.pdf";
  PRCREDC report(env_);
  ASSERT_TRUE(report.STPDF(file, list.Table(), 2, "01/03/24", "31/03/24"));
  const std::string text = pdf_test::PdfText(file);
  EXPECT_NE(text.find("Credito al dettaglio"), std::string::npos);
  EXPECT_NE(text.find("Totale debito ROSSI"), std::string::npos);
  EXPECT_NE(text.find("20,00"), std::string::npos);
}

}  // namespace
}  // namespace till

namespace till {
namespace {

TEST_F(TakingsTest, TheSlipPrintsEveryLineAndTheTillsTotal) {
  AddStockItem("1", 10, 10);
  BancoSale::Hooks hooks;
  auto sale = NewTill(hooks);
  ASSERT_TRUE(sale->SALVARIGA(Code("1"), 2));
  sale->FUORIMAG({"CORNICE DORATA CON UNA DESCRIZIONE MOLTO LUNGA CHE NON STA IN UNA SOLA RIGA DELLO SCONTRINO", "PZ",
                  1, 5, "", "22", 22, "P"});
  sale->ScopeToLines();
  const std::string file = folders_.program + "PrCedC.pdf";
  PRCEDC slip(env_);
  // The total is handed to the slip as text, and it agrees with the lines: 24,40 for the two
  // pieces plus 5 for the off-stock line. The date comes from env_.today, and the time is printed
  // without its seconds.
  ASSERT_TRUE(slip.STPDF(file, sale->Table(), {"Negozio Prova", "Cliente ROSSI", "NON PAGATO", "29,40", "10:30:15"}));
  EXPECT_TRUE(pdf_test::QpdfChecks(file));
  const std::string text = pdf_test::PdfText(file);
  // Only the start of the long description is looked for, since the rest may continue on further
  // lines of the slip.
  for (const char* expected : {"Negozio Prova", "Cliente ROSSI", "NON PAGATO", "Data: 10/03/24", "ore: 10:30",
                               "24,40", "CORNICE DORATA", "Totale", "29,40"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace till
