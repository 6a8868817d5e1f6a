/*
 * Prints lists through PRRIBA into a temporary folder and checks the text read back from the PDF.
 * The fixture supplies fonts, logo and a fixed date, R builds a complete receipt, and Draw writes,
 * validates and extracts. Messages go to a recording sink, so a failed print can be checked by
 * what it told.
 */
#include "riba/prriba.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace riba {
namespace {

class PrribaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::WriteFileBytes(root_.file("kvx.jdz"), pdf_test::MakeJpeg(3)));
    env_.fontFolder = pdf_test::InstallFolder();
    env_.logo = root_.file("kvx.jdz");
    env_.dealerFooter = "Rivenditore";
    env_.today = rt::Date::FromYmd(2024, 3, 20);
    env_.companyName = "Rossi S.r.l.";
    env_.programFolder = root_.path();
  }

  // Fills the address and bank fields so that both boxes have content; a test then changes just
  // the field it is about.
  Receipt R(const std::string& name, double amount, const std::string& rbok = "") {
    Receipt r;
    r.name = name;
    r.vat = "IT09876543217";
    r.due = rt::Date::FromYmd(2024, 3, 5);
    r.amount = amount;
    r.address = "Via Roma 1";
    r.cap = "20100";
    r.town = "Milano";
    r.province = "MI";
    r.bank = "Banca Uno";
    r.agency = "Ag. 3";
    r.abi = "05034";
    r.cab = "11701";
    r.rbok = rbok;
    return r;
  }

  std::string Draw(const std::vector<Receipt>& receipts, const PrribaSettings& s) {
    const std::string file = root_.file("PrRiBa.pdf");
    PRRIBA report(env_);
    EXPECT_TRUE(report.STPDF(file, receipts, s));
    EXPECT_TRUE(pdf_test::QpdfChecks(file));
    return pdf_test::PdfText(file);
  }

  testing_support::TempDir root_;
  duedates::reports::DueReportEnv env_;
  rt::RecordingSink sink_;
  // Declared after sink_, so it is destroyed first, while the sink it refers to still exists.
  rt::ScopedMessageSink guard_{sink_};
};

TEST_F(PrribaTest, ReceivableListShowsDebtorsBanksRecalledMarkAndTotal) {
  // The odd half makes the expected total 1234 + 0.5 = 1.234,50, distinct from either amount.
  Receipt noAbi = R("Verdi Anna", 0.5);
  noAbi.abi = "";
  const std::string text = Draw({R("Bianchi Mario", 1234, "Z"), noAbi}, {false, "Banca Due Ag. 1", "P"});
  for (const char* expected : {"Distinta Ricevute Bancarie all' incasso", "Rossi S.r.l.", "Banca: Banca Due Ag. 1",
                               "Data: 20/03/24", "Debitore", "Bianchi Mario", "p.iva IT09876543217", "05/03/24",
                               "1.234,00", "20100 Milano (MI)", "ABI: 05034", "CAB: 11701", "RICHIAMATA",
                               "1.234,50", "Pag. 1"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // The search starts at the second debtor's name: a blank ABI drops the whole ABI and CAB line.
  EXPECT_EQ(text.find("CAB: 11701", text.find("Verdi Anna")), std::string::npos);
  // The same "Z" receipt gets no mark in mode "R", since the mark belongs to mode "P".
  EXPECT_EQ(Draw({R("Bianchi Mario", 10, "Z")}, {false, "B", "R"}).find("RICHIAMATA"), std::string::npos);
}

TEST_F(PrribaTest, PayableListHasTheAuthorisationBlockAndOutcomeItsTitle) {
  // With no receipts the title, headings and authorisation block are still printed, and mode "N"
  // does not affect the payable title.
  const std::string payable = Draw({}, {true, "Banca Due", "N"});
  EXPECT_NE(payable.find("Distinta Ricevute Bancarie in pagamento"), std::string::npos);
  EXPECT_NE(payable.find("Creditore"), std::string::npos);
  EXPECT_NE(payable.find("Addebito sul c/c n°"), std::string::npos);
  const std::string outcome = Draw({R("Bianchi Mario", 1)}, {false, "Banca Due", "E"});
  EXPECT_NE(outcome.find("Esito Ricevute Bancarie all' incasso"), std::string::npos);
  EXPECT_EQ(outcome.find("Addebito"), std::string::npos);
}

TEST_F(PrribaTest, AMissingLogoWritesNoFile) {
  env_.logo = root_.file("none.jdz");
  PRRIBA report(env_);
  EXPECT_FALSE(report.STPDF(root_.file("PrRiBa.pdf"), {R("Bianchi Mario", 1)}, {}));
  EXPECT_FALSE(std::filesystem::exists(root_.file("PrRiBa.pdf")));
  // One entry: the failure is told, and told once.
  EXPECT_EQ(sink_.Entries().size(), 1u);
}

}  // namespace
}  // namespace riba
