// The legal books through the year change, as a firm prints them from the
// register dialog: December printed in part, the new year made, January
// printed, then December's rest in the old year. Each year's journal book
// and VAT registers are numbered on their own, pages read from the PDFs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "data/creaindici.h"
#include "data/creamydb.h"
#include "registers/contasta.h"
#include "registers/core/registers_test_support.h"
#include "settings/parac.h"
#include "years/new_year.h"

namespace years {
namespace {

namespace fs = std::filesystem;
using registers::testsupport::L;

class RegisterBooksYearsTest : public registers::testsupport::RegistersTest {
 protected:
  void SetUp() override {
    RegistersTest::SetUp();
    Vat("22", 22, "S");
    shell::Glob().dataFolder = root_.path();
    shell::Glob().yearList = {"2024", "2025"};
    fs::create_directories(root_.file("2025"));
    for (const char* year : {"2024", "2025"}) ASSERT_EQ(data::CREAMYDB(Folder(year), {}, true, {}), "") << year;
    In("2024", rt::Date::FromYmd(2024, 12, 14));
  }

  std::string Folder(const std::string& year) const { return root_.file(year) + "/"; }

  // The clerk works in `year` on `today`.
  void In(const std::string& year, const rt::Date& today) {
    Close();
    shell::Glob().workingYear = year;
    shell::Glob().yearFolder = Folder(year);
    folders_.year = Folder(year);
    data::SetTableFolders(folders_);
    env_.report.workingYear = year;
    env_.report.today = today;
    env_.today = today;
  }

  // A sale of 100,00 + VAT and a transfer on `date`: both in the journal
  // book, the sale in the sales register.
  void Day(const rt::Date& date) {
    Entry({.date = date, .tipocau = "V", .dcausal = "Fattura"},
          {{.conto = "C", .da = "D", .dare = 122},
           {.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"}});
    Entry({.date = date, .tipocau = "G"}, {{.conto = "01", .dare = 5}, {.conto = "02", .da = "A", .avere = 5}});
    Close();
  }

  // Chooses a register, runs a print or a preview from the dialog (no
  // renumbering) and returns the page numbers its PDF shows.
  std::vector<int> Print(registers::CONTASTA& d, const char* radio, bool preview) {
    d.Control<QRadioButton>(radio)->click();
    const size_t before = outputs_.size();
    sink_.AnswerNext(false);
    d.Control<QPushButton>(preview ? "PREVIEW" : "STAMPA")->click();
    EXPECT_EQ(outputs_.size(), before + 1) << radio << ": " << ::testing::PrintToString(sink_.Texts(Event::Error));
    if (outputs_.size() != before + 1) return {};
    const std::string text = PdfText(outputs_.back().first);
    std::vector<int> pages;
    const std::regex page("Pag\\. n° ([0-9]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), page), end; it != end; ++it) pages.push_back(std::stoi((*it)[1]));
    return pages;
  }

  // "date|page" of a register's records (its first two of three), read from disk.
  static std::string Stored(const std::string& folder, uint32_t first) {
    db::DbServer t;
    EXPECT_TRUE(t.Open(folder + "parac.tdz", true, true));
    t.GoTo(first);
    const db::Value date = t.FieldGet("DVAL");
    t.GoTo(first + 1);
    const db::Value page = t.FieldGet("NVAL");
    const auto* d = std::get_if<rt::Date>(&date);
    const auto* p = std::get_if<double>(&page);
    return (d == nullptr || d->IsEmpty() ? std::string() : rt::DTOC(*d)) + "|" +
           std::to_string(p == nullptr ? -1 : static_cast<int>(*p));
  }

  using Event = rt::RecordingSink::Event;
};

TEST_F(RegisterBooksYearsTest, EachYearsBooksAreNumberedFromTheirOwnFirstPageWhateverTheOrderOfThePrints) {
  Day(rt::Date::FromYmd(2024, 12, 10));
  Day(rt::Date::FromYmd(2024, 12, 20));
  {
    settings::PARAC parac(true, false);
    ASSERT_TRUE(parac.GoTo(1) && parac.SVAL("0501001") && parac.Commit());
  }
  // 14 December: the journal book and the sales register up to today.
  {
    auto* d = new registers::CONTASTA(nullptr, env_);
    d->Control<QCheckBox>("CBDEF")->click();
    EXPECT_EQ(Print(*d, "RBLIBGIO", false), std::vector<int>{1});
    EXPECT_EQ(Print(*d, "RBIVA_V", false), std::vector<int>{1});
    delete d;
  }
  ASSERT_EQ(Stored(Folder("2024"), 10), "10/12/24|1");

  // January: the new year made from the old one.
  In("2025", rt::Date::FromYmd(2025, 1, 20));
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear("2025");
  EXPECT_TRUE(report.Ok()) << NewYearProblemsText(report);
  {
    db::DbServer t;
    ASSERT_TRUE(t.Open(Folder("2025") + "parac.tdz", true, true));
    ASSERT_TRUE(t.GoTo(1));
    EXPECT_EQ(rt::AllTrim(std::get<std::string>(t.FieldGet("SVAL"))), "0501001") << "the default accounts carry";
  }
  for (const uint32_t first : {10u, 13u, 16u, 19u}) EXPECT_EQ(Stored(Folder("2025"), first), "|0") << first;
  Day(rt::Date::FromYmd(2025, 1, 15));
  {
    auto* d = new registers::CONTASTA(nullptr, env_);
    EXPECT_EQ(Print(*d, "RBLIBGIO", true), std::vector<int>{1}) << "a preview before the definitive print is ticked";
    d->Control<QCheckBox>("CBDEF")->click();
    EXPECT_EQ(d->Control<QLineEdit>("CUPAG")->text().toStdString(), "0");
    EXPECT_EQ(Print(*d, "RBLIBGIO", true), std::vector<int>{1});
    EXPECT_EQ(Print(*d, "RBLIBGIO", false), std::vector<int>{1}) << "the definitive print shows what the preview did";
    EXPECT_EQ(Print(*d, "RBIVA_V", false), std::vector<int>{1});
    delete d;
  }
  EXPECT_EQ(Stored(Folder("2025"), 10), "15/01/25|1");
  EXPECT_EQ(Stored(Folder("2025"), 13), "15/01/25|1");

  // Back in the old year for December's rest.
  In("2024", rt::Date::FromYmd(2025, 1, 20));
  {
    auto* d = new registers::CONTASTA(nullptr, env_);
    d->Control<QCheckBox>("CBDEF")->click();
    EXPECT_EQ(d->Control<QLineEdit>("CFROMDATA")->text().toStdString(), "11/12/2024");
    EXPECT_EQ(Print(*d, "RBLIBGIO", false), std::vector<int>{2});
    // The sales register previewed in the same dialog keeps its own pages.
    d->Control<QCheckBox>("CBDEF")->click();
    EXPECT_EQ(Print(*d, "RBIVA_V", true), std::vector<int>{2});
    EXPECT_EQ(d->Control<QLineEdit>("CUPAG")->text().toStdString(), "1") << "the sales register's own last page";
    d->Control<QCheckBox>("CBDEF")->click();
    EXPECT_EQ(Print(*d, "RBIVA_V", false), std::vector<int>{2});
    delete d;
  }
  EXPECT_EQ(Stored(Folder("2024"), 10), "20/12/24|2");
  EXPECT_EQ(Stored(Folder("2024"), 13), "20/12/24|2");
  EXPECT_EQ(Stored(Folder("2025"), 10), "15/01/25|1") << "the new year's book untouched";
}

// In January, the receipt of December's invoice 2-P and the refund of
// December's credit note 1 are recorded beside the new year's own invoice
// 2-P and credit note 1: the new year's journal book names each document
// with its own year, an undated one with the book's.
TEST_F(RegisterBooksYearsTest, TheNewYearsJournalBookNamesEachDocumentWithItsOwnYear) {
  const auto entry = [this](const rt::Date& date, const char* causale, const char* dcausal, const char* number,
                            const rt::Date& datadoc) {
    Entry({.date = date, .tipocau = "G", .dcausal = dcausal, .causale = causale, .numdoc = rt::PadL(number, 15),
           .datadoc = datadoc},
          {{.conto = "01", .dare = 10}, {.conto = "02", .da = "A", .avere = 10}});
  };
  const rt::Date invoiceDay = rt::Date::FromYmd(2024, 12, 10);
  const rt::Date noteDay = rt::Date::FromYmd(2024, 12, 12);
  entry(invoiceDay, "BVF", "FATTURA VENDITA", "2-P", invoiceDay);
  entry(noteDay, "BVN", "NOTA DI CREDITO", "1", noteDay);
  Close();

  In("2025", rt::Date::FromYmd(2025, 1, 20));
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear("2025");
  EXPECT_TRUE(report.Ok()) << NewYearProblemsText(report);
  const auto day = [](int d) { return rt::Date::FromYmd(2025, 1, d); };
  entry(day(9), "BVF", "FATTURA VENDITA", "2-P", day(9));
  entry(day(10), "PVF", "INCASSO FATTURA", "2-P", invoiceDay);
  entry(day(12), "PVN", "PAGAMENTO NOTA DI CREDITO", "1", noteDay);
  entry(day(13), "BVN", "NOTA DI CREDITO", "1", day(13));
  entry(day(14), "PVF", "INCASSO FATTURA", "3", {});
  Close();
  {
    auto* d = new registers::CONTASTA(nullptr, env_);
    EXPECT_EQ(Print(*d, "RBLIBGIO", true), std::vector<int>{1});
    delete d;
  }
  std::vector<std::string> numbers;
  {
    registers::S_LIBGIO book(true, true);
    for (book.GoTop(); !book.Eof(); book.Skip()) {
      if (!rt::AllTrim(book.NUMDOC()).empty()) numbers.push_back(rt::AllTrim(book.NUMDOC()));
    }
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"2-P/2025", "2-P/2024", "1/2024", "1/2025", "3/2025"}));
  ASSERT_FALSE(outputs_.empty());
  const std::string text = PdfText(outputs_.back().first);
  EXPECT_NE(text.find("2-P/2024"), std::string::npos);
  EXPECT_NE(text.find("1/2024"), std::string::npos);
}

}  // namespace
}  // namespace years
