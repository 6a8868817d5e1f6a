/*
 * Renders the due-date list and the balances summary from a real table and searches the extracted
 * text for what must and must not appear. Each test adds its due dates, places the table on its
 * first record, as the reports start from the current one, and writes into the program folder of
 * the test root. The list test looks at grouping and line contents, the summary test at the
 * selection by side and subject and at the account block.
 */
#include "duedates/reports/prage.h"

#include <gtest/gtest.h>

#include "duedates/reports/prages.h"
#include "duedates/reports/reports_test_support.h"

namespace duedates::reports {
namespace {

using testsupport::Due;

class DueReportsTest : public testsupport::ReportsTest {
 protected:
  // Checks the file's structure with qpdf before reading its text, so a damaged PDF is reported
  // even when its text can be read.
  std::string Text(const std::string& file) {
    EXPECT_TRUE(pdf_test::QpdfChecks(file));
    return pdf_test::PdfText(file);
  }
  size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one position after each hit, so overlapping occurrences would be counted
    // too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(DueReportsTest, ListGroupsByDayAndShowsAmountsNotesAndSettlement) {
  AddDue({.data = D(3, 5), .ora = "09:30", .azione = "Incasso", .soggetto = "Bianchi Mario", .importo = 1234.5,
          .ndoc = "12", .datadoc = D(2, 1), .note = "Telefonare prima"});
  AddDue({.data = D(3, 5), .azione = "Pagare", .soggetto = "Verdi Spa", .importo = 10, .paga = true});
  // A settled entry with no amount: it must show its settlement date and no receipt or payment
  // text.
  AddDue({.data = D(3, 6), .azione = "Riunione", .soggetto = "", .importo = 0, .ok = "X", .dataOk = D(3, 7)});
  auto todo = data::OpenTable("TODO");
  todo->SetOrder("DATA");
  todo->GoTop();
  const std::string file = root_.file("prog/PrAge.pdf");
  PRAGE report(env_.report);
  ASSERT_TRUE(report.STPDF(file, *todo));
  EXPECT_TRUE(todo->Eof());
  const std::string text = Text(file);
  for (const char* expected : {"Agenda & Scadenze", "Martedì 5 Marzo", "Mercoledì 6 Marzo", "09:30",
                               "Incasso Bianchi Mario n° 12 del 01/02/24", "Incasso €", "1.234,50",
                               "Note: Telefonare prima", "Pagamento €", "Evasa il 07/03/24", "Data: 20/03/24",
                               "Pag. 1"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // Three entries on two days give two headings, so the two due on 5 March share one.
  EXPECT_EQ(Count(text, "Marzo"), 2u);
  // The euro sign keeps the action "Incasso" of the first entry out of the count and leaves just
  // its amount text.
  EXPECT_EQ(Count(text, "Incasso €"), 1u);
  EXPECT_EQ(Count(text, "Evasa il"), 1u);
}

TEST_F(DueReportsTest, SummaryFiltersSideAndSubjectAndPrintsBalancesOnlyForAnAccount) {
  AddDue({.data = D(3, 5), .soggetto = "Bianchi Mario", .importo = 1000});
  AddDue({.data = D(3, 6), .soggetto = "Verdi Spa", .importo = 1500, .paga = true});
  AddDue({.data = D(3, 7), .soggetto = "Zero Srl", .importo = 0});
  // An empty subject means all subjects; a set one is padded to 60. The texts in present and
  // absent are looked for as plain substrings.
  struct Case {
    Side side;
    std::string subject;
    std::vector<std::string> present, absent;
  };
  const std::vector<Case> cases = {
      {Side::kBoth, "", {"Bianchi Mario", "Verdi Spa", " Scadenze "}, {"Zero Srl"}},
      {Side::kReceivable, "", {"Bianchi Mario"}, {"Verdi Spa"}},
      {Side::kPayable, "", {"Verdi Spa"}, {"Bianchi Mario"}},
      {Side::kBoth, rt::PadR("Verdi Spa", 60), {"Verdi Spa Scadenze"}, {"Bianchi Mario"}},
  };
  for (const Case& c : cases) {
    // Opened anew for each case, so that every report starts from the first record whatever the
    // one before did to the table.
    auto todo = data::OpenTable("TODO");
    todo->SetOrder("DATA");
    todo->GoTop();
    SummaryParams p;
    p.periodEnd = "Domenica 31 Marzo  2024";
    p.accountText = "Banca Uno Ag. 1";
    p.subject = c.subject;
    p.side = c.side;
    p.totalDue = -500;
    const std::string file = root_.file("prog/PrAgeS.pdf");
    PRAGES report(env_.report);
    ASSERT_TRUE(report.STPDF(file, *todo, p));
    const std::string text = Text(file);
    for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_NE(text.find("Totale Scadenza €"), std::string::npos);
    EXPECT_NE(text.find("500,00"), std::string::npos);
    // No account code is set in these cases, so the account block must be missing even though
    // accountText is filled.
    EXPECT_EQ(text.find("Conto Selezionato"), std::string::npos);
  }
  auto todo = data::OpenTable("TODO");
  todo->GoTop();
  SummaryParams p;
  // With a code the account block appears. The blanks around the code must be gone between the
  // brackets.
  p.accountCode = " 000012345678 ";
  p.accountName = "Banca Uno";
  // A negative balance, expected in the text as "200,00".
  p.accountNow = -200;
  p.accountAtDue = 300;
  p.groupName = "Banche";
  p.liquidNow = 50;
  p.totalDue = 250;
  PRAGES report(env_.report);
  ASSERT_TRUE(report.STPDF(root_.file("prog/PrAgeS.pdf"), *todo, p));
  const std::string text = Text(root_.file("prog/PrAgeS.pdf"));
  for (const char* expected : {"Conto Selezionato [000012345678] Banca Uno", "Saldo conto attuale", "200,00",
                               "Saldo conto alla scadenza", "300,00", "Mastro", "Banche", "Saldo alla scadenza",
                               "Dare", "Avere"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

}  // namespace
}  // namespace duedates::reports
