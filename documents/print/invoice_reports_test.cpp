// The invoice reports: rows, totals, the CSV copy, kinds and statistics.
#include "documents/print/invoice_reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/print/print_test_support.h"
#include "documents/print/work_tables.h"

namespace documents {
namespace {

namespace fs = std::filesystem;

// Returns the text of a PDF through the pdftotext tool. The layout option keeps the cells of a
// printed row on one text line, which the searches for labels and amounts rely on. If the tool
// cannot be run the result is empty.
std::string Pdftotext(const std::string& file) {
  std::string out;
  // The path stands between single quotes for the shell, so it must not contain one itself.
  FILE* pipe = ::popen(("pdftotext -layout -enc UTF-8 '" + file + "' - 2>/dev/null").c_str(), "r");
  char buf[4096];
  size_t n;
  while (pipe != nullptr && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  if (pipe != nullptr) ::pclose(pipe);
  return out;
}

// Gives each test an env with a fixed day and an export folder inside the test's own folders, so
// file names and page text do not depend on the machine or the date.
class InvoiceReportsTest : public testsupport::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    // Read after the base SetUp, then overridden field by field; only the fonts, the logo and the
    // dealer footer keep the values of the run.
    env_ = InvoiceReportEnv::FromRun();
    env_.exportFolder = folders_.program;
    env_.today = rt::Date::FromYmd(2024, 4, 2);
    pdf_ = folders_.program + "report.pdf";
  }
  // One record of the work table. An empty paid date stands for a document without a payment date,
  // and month places both of its dates on the 10th of that month in 2024.
  struct Doc {
    const char* number;
    int month;
    const char* name;
    double taxable, vat;
    const char* state;
    rt::Date paid;
    const char* kind;
  };
  // Replaces the whole content of the table. The ASSERT macros leave only this function, not the
  // calling test. The table object ends here too, before the test opens its own.
  void Fill(const std::vector<Doc>& docs) {
    S_FATT t({}, false);
    ASSERT_TRUE(t.Zap());
    for (const Doc& d : docs) {
      ASSERT_TRUE(t.Append());
      t.NUMDOC(d.number);
      t.DATAPROT(rt::Date::FromYmd(2024, d.month, 10));
      t.DATADOC(rt::Date::FromYmd(2024, d.month, 10));
      t.RAG_SOC(d.name);
      t.IMPORTO_S(d.taxable);
      t.IVA_S(d.vat);
      t.STATO(d.state);
      t.DPAG(d.paid);
      t.NM(d.kind);
      t.Commit();
    }
  }
  InvoiceReportEnv env_;
  std::string pdf_;
};

TEST_F(InvoiceReportsTest, SummaryListsTotalsAndWritesTheCsv) {
  // One record for each outcome of the paid column: state V with a date, state V without one, and
  // another state. The semicolon in the first name forces the quoting in the CSV.
  Fill({{"1", 3, "Rossi; Figli", 100, 22, "V", rt::Date::FromYmd(2024, 3, 20), ""},
        {"2-P", 3, "Bianchi", -10, -2.2, "V", {}, ""},
        {"3", 3, "Verdi", 1000, 220, "R", {}, ""}});
  S_FATT t({}, true, true);
  const InvoiceReportPeriod period{"01/01/24", "31/03/24", true};
  ASSERT_TRUE(RunSummaryReport(pdf_, t, period, env_));
  const std::string text = Pdftotext(pdf_);
  EXPECT_NE(text.find("Riepilogo Fatture Vendita"), std::string::npos);
  EXPECT_NE(text.find("20/03/24"), std::string::npos);  // paid with its date
  EXPECT_NE(text.find("-12,20"), std::string::npos);    // the credit note
  EXPECT_NE(text.find("Si"), std::string::npos);
  EXPECT_NE(text.find("1.329,80"), std::string::npos);  // 122 - 12.2 + 1220
  const std::string csv = folders_.program + "fatture_vendita-20240331.csv";
  std::ifstream in(csv, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  // Compares the whole file, which fixes the record order, the line ends and the absence of a
  // totals row.
  EXPECT_EQ(all.str(),
            "DATA PROTOCOLLO;N.;DATA;CLIENTE;IMPORTO;IMPONIBILE;IVA\r\n"
            "10/03/24;1;10/03/24;\"Rossi; Figli\";122,00;100,00;22,00\r\n"
            "10/03/24;2-P;10/03/24;Bianchi;-12,20;-10,00;-2,20\r\n"
            "10/03/24;3;10/03/24;Verdi;1.220,00;1.000,00;220,00\r\n");
  // The purchase side names its own file and column.
  ASSERT_TRUE(RunSummaryReport(pdf_, t, {"01/01/24", "31/03/24", false}, env_));
  EXPECT_TRUE(fs::exists(folders_.program + "fatture_acquisto-20240331.csv"));
  EXPECT_NE(Pdftotext(pdf_).find("Fornitore"), std::string::npos);
}

// No export folder set (a new installation): the report is still drawn, the
// list is not written into the folder the program was started from.
TEST_F(InvoiceReportsTest, WithoutAnExportFolderTheSummaryWritesNoList) {
  Fill({{"1", 3, "Rossi", 100, 22, "V", {}, ""}});
  S_FATT t({}, true, true);
  env_.exportFolder = "";
  const fs::path before = fs::current_path();
  // With an empty export folder a list would be created under a relative name. Moving into the
  // folder checked below makes such a file visible to the test.
  fs::current_path(folders_.program);
  // The result is kept and checked later, so that the working folder is restored before any
  // expectation is evaluated.
  const bool ok = RunSummaryReport(pdf_, t, {"01/01/24", "31/03/24", true}, env_);
  fs::current_path(before);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(fs::exists(folders_.program + "fatture_vendita-20240331.csv"));
  // The full list of warnings is compared, so a second message about the same missing list would
  // fail the test.
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"La cartella di esportazione non è impostata (Preferenze) !\r"
                                     "L'elenco delle fatture non è stato esportato."});
}

TEST_F(InvoiceReportsTest, CollectionsSumByPaymentKind) {
  const rt::Date paid = rt::Date::FromYmd(2024, 3, 30);
  // Two payments of kind "A", one blank kind, one document without a payment date and one kind "a"
  // differing only in case. The "R" document has a date, so it must be counted.
  Fill({{"1", 3, "Rossi", 100, 0, "V", paid, "A"},
        {"2", 3, "Bianchi", 50, 0, "R", paid, ""},
        {"3", 3, "Verdi", 10, 0, "V", paid, "A"},
        {"4", 3, "Neri", 999, 0, "V", {}, "A"},
        {"5", 3, "Gialli", 7, 0, "V", paid, "a"}});
  S_FATT t({}, true, true);
  ASSERT_TRUE(RunCollectionReport(pdf_, t, {"01/01/24", "31/03/24", true}, env_));
  const std::string text = Pdftotext(pdf_);
  EXPECT_NE(text.find("Riepilogo Incassi Vendita"), std::string::npos);
  EXPECT_EQ(text.find("Neri"), std::string::npos);  // no payment date
  const size_t a = text.find("Totale A");
  const size_t other = text.find("Totale altri pagamenti");
  // The trailing space keeps the search from stopping at "Totale altri pagamenti", which also
  // begins with "Totale a".
  const size_t lower = text.find("Totale a ");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(other, std::string::npos);
  ASSERT_NE(lower, std::string::npos);
  // The subtotals must follow the order in which the kinds first appear in the table: "A", blank,
  // "a".
  EXPECT_LT(a, other);
  EXPECT_LT(other, lower);
  // 100 + 10 for kind "A", searched from its label onwards. The grand total below is 110 + 50 + 7.
  EXPECT_NE(text.find("110,00", a), std::string::npos);
  EXPECT_NE(text.find("167,00"), std::string::npos);
}

TEST_F(InvoiceReportsTest, ProfitTotalsAveragesAndStatistics) {
  {
    S_FATT t({}, false);
    ASSERT_TRUE(t.Zap());
    // Fills the cost fields that the shared Fill does not set, and leaves the payment fields alone
    // because the profit report does not read them.
    auto add = [&](const char* number, int month, double taxable, double cost, double mater, double costo,
                   double spese, double cospe) {
      ASSERT_TRUE(t.Append());
      t.NUMDOC(number);
      t.DATADOC(rt::Date::FromYmd(2024, month, 5));
      t.RAG_SOC("Cliente");
      t.IMPORTO_S(taxable);
      t.COSTOT(cost);
      t.MATER(mater);
      t.COSTO(costo);
      t.SPESE(spese);
      t.COSPE(cospe);
      t.Commit();
    };
    // A document with material and expenses, then one without any cost and so without a markup,
    // then a credit note with both amounts negative. Together they give 230 taxable and 90 cost.
    add("1", 1, 200, 100, 190, 100, 10, 0);
    add("2", 1, 50, 0, 0, 0, 0, 0);
    add("3", 2, -20, -10, -20, -10, 0, 0);
  }
  S_FATT t({}, true, true);
  ASSERT_TRUE(RunProfitReport(pdf_, t, {"01/01/24", "31/03/24", true}, env_));
  const std::string text = Pdftotext(pdf_);
  EXPECT_NE(text.find("Utile Fatture Vendita"), std::string::npos);
  const size_t issued = text.find("Documenti emessi:");
  ASSERT_NE(issued, std::string::npos);
  // 17 is the length of the label, so the digit is searched only in the rest of that line, where
  // the count of three documents stands.
  EXPECT_EQ(text.substr(issued + 17, text.find('\n', issued) - issued - 17).find('3') != std::string::npos, true);
  EXPECT_NE(text.find("MEDIA PER DOCUMENTO"), std::string::npos);
  EXPECT_NE(text.find("STATISTICA ANNUALE"), std::string::npos);
  EXPECT_NE(text.find("100,00%"), std::string::npos);  // markup of document 1
  // The label "Fattura media" is broken over two lines in its narrow cell, so only its second word
  // is searched. The search respects case, so the heading "MEDIA PER DOCUMENTO" cannot satisfy it.
  EXPECT_NE(text.find("media"), std::string::npos);
  // 230 taxable against 90 cost: a markup of 155,56 %.
  EXPECT_NE(text.find("155,56%"), std::string::npos);
}

TEST_F(InvoiceReportsTest, EmptyTableAndAWriterErrorLeaveNoFile) {
  Fill({});
  S_FATT t({}, true, true);
  // With no records the report still succeeds; only the averages, which would divide by the number
  // of documents, are left out.
  ASSERT_TRUE(RunProfitReport(pdf_, t, {"01/01/24", "31/03/24", true}, env_));
  EXPECT_EQ(Pdftotext(pdf_).find("MEDIA PER DOCUMENTO"), std::string::npos);
  // A logo that does not exist makes the next run fail. The PDF of the run above has the same
  // name, so the last check also shows that the older file was removed.
  env_.logo = folders_.program + "missing.jdz";
  EXPECT_FALSE(RunSummaryReport(pdf_, t, {"01/01/24", "31/03/24", true}, env_));
  EXPECT_FALSE(fs::exists(pdf_));
}

}  // namespace
}  // namespace documents
