/*
 * Prints the register and balance reports to PDF and checks the text read back from the pages. The
 * VAT case alone starts from journal entries and runs the compile step; the others append rows to
 * the work tables themselves, so the expected figures follow from the amounts in the case. Rows
 * must be committed, and the order or first record set, before STPDF is called. BalanceReportTest
 * adds one balance table that its cases fill with Row and print with Draw.
 */
#include <gtest/gtest.h>

#include "accounts/s_bil.h"
#include "registers/core/prbil.h"
#include "registers/core/prext.h"
#include "registers/core/prligio.h"
#include "registers/core/prriva.h"
#include "registers/core/register_compile.h"
#include "registers/core/registers_test_support.h"

namespace registers {
namespace {

class ReportsTest : public testsupport::RegistersTest {
 protected:
  // The search resumes one character after each hit, so overlapping occurrences count too.
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Uses EXPECT, so one call reports every missing or unwanted text, each with the whole page
  // text.
  void Has(const std::string& text, std::initializer_list<const char*> present,
           std::initializer_list<const char*> absent = {}) {
    for (const char* s : present) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const char* s : absent) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
  }
};

TEST_F(ReportsTest, JournalBookHoldsFortyLinesAPageAndReturnsTheLatestProtocol) {
  auto book = PrepareWorkTable<S_LIBGIO>();
  ASSERT_TRUE(book);
  // Same date: 10, 9, 11 leave 11; an earlier date never replaces it.
  const std::pair<int, int> rows[] = {{10, 5}, {9, 5}, {11, 5}, {12, 4}};
  // Protocol 12 is the highest number but lies a day earlier, so the result must be 11 of March 5.
  // Padding to seven places right-aligns 9 under 10.
  for (const auto& [n, day] : rows) {
    ASSERT_TRUE(book->Append());
    book->NPROT(rt::PadL(std::to_string(n), 7));
    book->DATAPROT(D(3, day));
    book->DARE(1234.5);
    ASSERT_TRUE(book->Commit());
  }
  // Four rows and these 37 make 41, one more than a page holds. They carry no date, which must not
  // displace the latest one.
  for (int i = 0; i < 37; ++i) {
    ASSERT_TRUE(book->Append());
    book->AVERE(-2);
    ASSERT_TRUE(book->Commit());
  }
  book->GoTop();
  const std::string file = folders_.program + "PrLiGio.pdf";
  const ReportResult r = PRLIGIO(env_.report).STPDF(file, *book, 40);
  ASSERT_TRUE(r.written);
  EXPECT_EQ(r.date, D(3, 5));
  EXPECT_EQ(rt::AllTrim(r.number), "11");
  EXPECT_EQ(r.page, 42) << "41 lines take two pages";
  const std::string text = PdfText(file);
  // Starting after page 40, the two pages are 41 and 42. Each row fills one side only, so "0,00"
  // would show that the zero on the other side was printed.
  Has(text, {"Pag. n° 41", "Pag. n° 42", "1.234,50", "-2,00"}, {"0,00"});

  book.reset();
  book = PrepareWorkTable<S_LIBGIO>();
  ASSERT_TRUE(book);
  // With no rows one page is still written, numbered 1 after 0, and there is no date or protocol
  // to hand back.
  const ReportResult empty = PRLIGIO(env_.report).STPDF(file, *book, 0);
  ASSERT_TRUE(empty.written);
  EXPECT_TRUE(empty.date.IsEmpty());
  EXPECT_EQ(empty.page, 1);
  EXPECT_EQ(empty.number, "");
}

TEST_F(ReportsTest, VatRegisterClosesEachPeriodAndOnlyTheSalesRegisterHasTheSettlementLines) {
  Vat("22", 22, "S");
  Entry({.date = D(1, 10), .tipocau = "V", .ordiva = "      1"},
        {{.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"}});
  Entry({.date = D(2, 10), .tipocau = "V", .ordiva = "      2"},
        {{.conto = "R", .da = "A", .avere = 50, .codIva = "22", .aliva = 22, .iva = 11, .ivaDet = "S"}});
  Entry({.date = D(2, 11), .tipocau = "P", .ordiva = "      1"},
        {{.conto = "R", .da = "A", .avere = 50, .codIva = "22", .aliva = 22, .iva = 11, .ivaDet = "S"}});
  // The writers' tables and their locks are released before the registers open the journal.
  Close();
  // Compiles and prints one register. Journal and work tables are local, so they are closed before
  // the next call prepares the same tables again.
  auto draw = [&](Register reg, const rt::Date& to) {
    Journal j = OpenJournal();
    auto rows = PrepareWorkTable<S_REGIVA>();
    auto summary = PrepareWorkTable<S_RIVA>();
    EXPECT_TRUE(MakeSummaryOrder(*summary));
    EXPECT_TRUE(CompileVatRegister(j, reg, *rows, *summary, D(1, 1), to, false, 2024));
    rows->GoTop();
    const std::string file = folders_.program + "PrRIva.pdf";
    EXPECT_TRUE(PRRIVA(env_.report).STPDF(file, *rows, *summary, std::string(Info(reg).title), 0).written);
    return PdfText(file);
  };
  std::string text = draw(Register::kSales, D(12, 31));
  // 150,00 is the year's taxable total, 100 of January plus 50 of February; the entry of type P
  // stays out of this register.
  Has(text, {"Riepilogo I.V.A. Gennaio", "Riepilogo I.V.A. Febbraio", "Riepilogo I.V.A. Annuale", "150,00"});
  EXPECT_EQ(Count(text, "I.v.a. da versare"), 2u) << "after each period, not after the year";
  text = draw(Register::kPaSales, D(12, 31));
  EXPECT_EQ(Count(text, "I.v.a. da versare"), 0u);
  // Ending on December 30 instead of 31 is what leaves the annual block out.
  text = draw(Register::kPurchases, D(12, 30));
  EXPECT_EQ(Count(text, "Riepilogo I.V.A."), 1u) << "an empty register still closes its period, no annual block";
  EXPECT_EQ(Count(text, "Annuale"), 0u);
}

TEST_F(ReportsTest, StatementsShowTheRunningBalanceOfCashAccountsAndBalancesCloseEachGroup) {
  {
    auto lines = PrepareWorkTable<S_EXTRA>();
    auto accounts = PrepareWorkTable<S_EXTRA2>();
    ASSERT_TRUE(lines && accounts);
    for (const char* code : {"01.01.00001", "02.01.00001"}) {
      ASSERT_TRUE(accounts->Append());
      accounts->CONTO(code);
      accounts->PE("P");
      // The second character of the code names the group: "01.01.00001" gives "Mastro 1",
      // "02.01.00001" gives "Mastro 2".
      accounts->MASTRO(std::string("Mastro ") + code[1]);
      accounts->STRINO("Mastrino");
      accounts->SUBCON(std::string("Conto ") + code);
      accounts->DARE(300);
      accounts->AVERE(100);
      accounts->SALDOPRE(200);
      ASSERT_TRUE(accounts->Commit());
      ASSERT_TRUE(lines->Append());
      lines->CONTO(code);
      // 65 characters in all; finding " fine" in the PDF proves that the end of a long description
      // is not cut off.
      lines->CAUSALE(std::string(60, 'w') + " fine");
      lines->DARE(300);
      lines->TOT(987.65);
      ASSERT_TRUE(lines->Commit());
    }
    db::OrderSpec order;
    order.tag = "CodCo";
    order.key = "CONTO";
    ASSERT_TRUE(lines->CreateOrder(order) && lines->SetOrder("CodCo"));
    const std::string file = folders_.program + "PrExt.pdf";
    accounts->GoTop();
    // The last argument is the cash accounts' prefix. Both accounts have a line with TOT 987.65,
    // but only 01.01.00001 matches, so the amount appears once.
    ASSERT_TRUE(PREXT(env_.report).STPDF(file, *accounts, *lines, "01/01/24", "31/12/24", "01.01"));
    const std::string text = PdfText(file);
    EXPECT_EQ(Count(text, "Scalare"), 1u) << "only the cash account's page";
    EXPECT_EQ(Count(text, "987,65"), 1u);
    Has(text, {"Pag. 2", " fine"});
    accounts->GoTop();
    const std::string saldi = folders_.program + "PrSald.pdf";
    ASSERT_TRUE(PRSALD(env_.report).STPDF(saldi, *accounts, "31/12/24"));
    const std::string balances = PdfText(saldi);
    // Both accounts share the description "Mastrino", so two closings can only come from the
    // change of mastro.
    EXPECT_EQ(Count(balances, "Saldo Mastrino"), 2u) << "a new mastro closes and reopens its mastrino";
    EXPECT_EQ(Count(balances, "Saldo Mastro "), 2u);
    Has(balances, {"200,00", "300,00", "Mastro 2"});
  }
}

class BalanceReportTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    Account("08.01.00001", "UTILE d'esercizio", "E");
    shell::Glob().accounts.utilC = "08.01.00001";
    bil_ = accounts::PrepareS_BIL();
    ASSERT_TRUE(bil_);
  }
  // `balance` is signed: debit balances such as cash or costs are positive, credit balances such
  // as debts or revenues negative.
  void Row(const char* pe, const char* code, double balance, const char* mastro, const char* cecos = "") {
    ASSERT_TRUE(bil_->Append());
    bil_->PE(pe);
    bil_->CODICE(code);
    bil_->DES_MASTRO(mastro);
    bil_->DES_STRINO(std::string("Sotto ") + mastro);
    bil_->DES_SUBCON(std::string("Conto ") + code);
    bil_->CECOS(cecos);
    ASSERT_TRUE(bil_->PutBalance(balance));
    ASSERT_TRUE(bil_->Commit());
  }
  std::string Draw(const std::string& key, const std::vector<std::string>& sections, bool centres = false,
                   const std::string& centre = {}) {
    db::OrderSpec order;
    order.tag = "Bil";
    order.key = key;
    EXPECT_TRUE(bil_->CreateOrder(order) && bil_->SetOrder("Bil"));
    const std::string file = folders_.program + "PrBil.pdf";
    // The cost centre report takes no sections, so `sections` has no effect when `centres` is set.
    const bool ok = centres ? PRCECOS(env_.report).STPDF(file, *bil_, "Rossi", centre)
                            : PRBIL(env_.report).STPDF(file, *bil_, sections, "Rossi", "", "31/12/24");
    EXPECT_TRUE(ok);
    return PdfText(file);
  }
  std::unique_ptr<accounts::S_BIL> bil_;
};

TEST_F(BalanceReportTest, BalanceSheetSectionsEndWithTheirResult) {
  Row("P", "01.01.00001", 1500, "Cassa");
  Row("P", "02.01.00001", -265.44, "Debiti");
  Row("E", "06.01.00001", 100, "Costi");
  Row("E", "07.01.00001", -400, "Ricavi");
  std::string text = Draw("PE+AP+CODICE", {"P", "E"});
  // The balance sheet leaves 1500 - 265.44 = 1234.56 and the income statement 400 - 100 = 300;
  // different results show that each section prints its own. With an empty start date no "dal "
  // may appear.
  Has(text, {"Stato Patrimoniale", "Conto Economico", "ATTIVITA'", "PASSIVITA'", "1.234,56", "300,00",
             "UTILE d'esercizio", "al 31/12/24"},
      {"dal "});
  // The opening balance: the balance sheet alone, a loss in the credit column.
  bil_.reset();
  bil_ = accounts::PrepareS_BIL();
  ASSERT_TRUE(bil_);
  // Assets of 10 against debts of 20 give a loss of 10.
  Row("P", "01.01.00001", 10, "Cassa");
  Row("P", "02.01.00001", -20, "Debiti");
  text = Draw("PE+AP+CODICE", {"P"});
  Has(text, {"PERDITA d'esercizio", "10,00"}, {"Conto Economico"});
}

TEST_F(BalanceReportTest, CostCentresTakeTheirShareOfTheGeneralExpenses) {
  Put("CECO", {{"DES", S("Reparto A")}, {"SPEGE", N(10)}});
  Row("E", "06.01.00001", 2000, "Costi");
  Row("E", "06.01.00002", -50, "Costi");
  Row("E", "06.01.00001", 500, "Costi", "Reparto A");
  Row("E", "07.01.00001", -800, "Ricavi", "Reparto A");
  std::string text = Draw("CECOS+CODICE", {"E"}, true);
  // Rows without a centre are the general expenses. Reparto A takes 10% of the 2000 debit, 200;
  // the 50 credit does not lower it, or the share would be 195. Costs are then 500 + 200 = 700,
  // and revenues of 800 leave 100.
  Has(text, {"Centri di Costo", "Reparto A", "SPESE GENERALI 10.0%", "200,00", "700,00", "SALDO", "100,00"});
  text = Draw("CECOS+CODICE", {"E"}, true, rt::PadR("Reparto B", 35));
  // A centre without rows still gets its heading, but no balance.
  Has(text, {"Reparto B"}, {"SALDO"});
}

}  // namespace
}  // namespace registers
