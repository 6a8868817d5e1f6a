// The legal books through the year change, as a firm prints them from the
// register dialog: December printed in part, the new year made, January
// printed, then December's rest in the old year. Each year's journal book
// and VAT registers are numbered on their own, pages read from the PDFs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "journal/prnotaform.h"
#include "platform/testing/wait_for.h"
#include "records/nprot.h"
#include "registers/contasta.h"
#include "registers/core/statement_compile.h"
#include "registers/core/registers_test_support.h"
#include "settings/parac.h"
#include "years/new_year.h"
#include "years/years_test_support.h"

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

  // A sales document of CLIENTE SPA under the next protocol; its record.
  uint32_t Document(const char* causale, const char* number, const rt::Date& date, double taxable, double vat) {
    const std::optional<std::string> protocol = documents::NPROT("1");
    EXPECT_TRUE(protocol);
    Put("MOVIDOC", {{"CAUSALE", S(causale)}, {"NUMPROT", S(rt::PadL(rt::AllTrim(protocol.value_or("")), 12))},
                    {"NUMDOC", S(rt::PadL(number, 15))}, {"DATADOC", db::Value(date)}, {"DATAPROT", db::Value(date)},
                    {"NOME", S("CLIENTE SPA")}, {"IMPORTO", N(taxable)}, {"IVA", N(vat)}, {"STATO", S("R")}});
    return static_cast<uint32_t>(Count("MOVIDOC"));
  }

  // The customer's account typed on the proposed entry (the customer has no
  // registry record here), then F5.
  void SaveProposed(QPointer<journal::PRNOTAFORM>& proposed) {
    ASSERT_NO_FATAL_FAILURE(testsupport::SaveProposedEntry(proposed, " 1. 1.    1"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
  }

  // The entry form a payment proposes, opened on its record; kept in `proposed_`.
  documents::JournalProposal Propose() {
    return [this](uint32_t recno, int, const rt::Date& date, double amount) {
      documents::MOVIDOC paid({}, true, true);
      ASSERT_TRUE(paid.GoTo(recno));
      proposed_ = journal::OpenDocumentEntry(nullptr, paid, date, amount, {});
    };
  }

  QPointer<journal::PRNOTAFORM> proposed_;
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
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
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

// After the new year was made, the clerk still in the old year records on
// 8 and 9 January the refund of December's credit note 1 (15,25) and the
// receipt of December's invoice 2-P (100,00), each box answered as it
// advises (Return) and each proposed entry saved by F5: the payment, the
// entry's header on it and its lines are the new year's, read from disk,
// its protocol from the new year's counter; the new year's journal book
// holds both entries whole, named with their documents' year, and the old
// year's book neither.
TEST_F(RegisterBooksYearsTest, AJanuaryPaymentOfADecemberDocumentIsWholeInTheNewYearsBook) {
  shell::Glob().accounts.mastroC = " 1";
  Account(" 1. 1.    1", "CLIENTE SPA");
  Account(" 4. 1.    1", "CASSA");
  Reason("INCASSO", "G", {{" 1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
  Reason("RIMBORSO", "G", {{" 1", "CLIENTE", "D", "C"}, {" 4. 1.    1", "CASSA", "A", ""}});
  const uint32_t note = Document("BVN", "1", rt::Date::FromYmd(2024, 12, 12), 12.5, 2.75);
  const uint32_t invoice = Document("BVF", "2-P", rt::Date::FromYmd(2024, 12, 10), 81.97, 18.03);
  Day(rt::Date::FromYmd(2024, 12, 20));  // December's own entries, for the old year's book

  In("2025", rt::Date::FromYmd(2025, 1, 7));
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear("2025");
  ASSERT_TRUE(report.Ok()) << NewYearProblemsText(report);
  Day(rt::Date::FromYmd(2025, 1, 7));  // the new year's own first entries
  Close();
  const std::string counterBefore = rt::AllTrim(Counter(1));

  In("2024", rt::Date::FromYmd(2025, 1, 8));
  const auto lineCount = [this](const std::string& year) {
    journal::PNOTAD lines(Folder(year), true, true);
    return lines.CountLive();
  };
  const auto oldLines = lineCount("2024");
  shell::Glob().settings.autoC = true;
  QPointer<journal::PRNOTAFORM>& proposed = proposed_;
  const documents::JournalProposal propose = Propose();
  const struct {
    uint32_t document;
    double amount;
    rt::Date on;
    const char* reason;
  } payments[] = {{note, 15.25, rt::Date::FromYmd(2025, 1, 8), "RIMBORSO"},
                  {invoice, 100, rt::Date::FromYmd(2025, 1, 9), "INCASSO"}};
  for (const auto& p : payments) {
    SCOPED_TRACE(p.reason);
    rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
    {
      rt::ScopedMessageSink guard(clerk);
      ASSERT_TRUE(documents::PayDocument(p.document, p.amount, p.on, propose));
    }
    EXPECT_EQ(clerk.Texts(Event::Question).size(), 1u) << ::testing::PrintToString(clerk.Texts(Event::Question));
    ASSERT_FALSE(proposed.isNull());
    EXPECT_EQ(proposed->YearFolder(), Folder("2025"));
    EXPECT_EQ(proposed->AppliedReason(), p.reason);
    ASSERT_NO_FATAL_FAILURE(SaveProposed(proposed));
  }

  // From disk: nothing of either payment in the old year.
  {
    documents::MOVIDOC old(Folder("2024"), true, true);
    for (old.GoTop(); !old.Eof(); old.Skip()) EXPECT_NE(old.CAUSALE().substr(0, 1), "P") << old.RecNo();
  }
  std::vector<std::string> headers;
  std::vector<std::string> protocols;
  {
    documents::MOVIDOC fresh(Folder("2025"), true, true);
    for (fresh.GoTop(); !fresh.Eof(); fresh.Skip()) {
      if (fresh.CAUSALE().substr(0, 1) != "P") continue;
      headers.push_back(fresh.CAUSALE() + " " + rt::AllTrim(fresh.NUMDOC()) + " " + rt::DTOC(fresh.DATAPROT()) + " " +
                        rt::AllTrim(fresh.PNOTA()));
      protocols.push_back(fresh.NUMPROT());
    }
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"PVN 1 08/01/25 1", "PVF 2-P 09/01/25 1"}));
  ASSERT_EQ(protocols.size(), 2u);
  EXPECT_GT(std::stoll(rt::AllTrim(protocols[0])), std::stoll(counterBefore)) << "the new year's counter";
  for (const std::string& protocol : protocols) {
    journal::PNOTAD lines(Folder("2025"), true, true);
    int found = 0;
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) found += lines.NUMPROT() == protocol ? 1 : 0;
    EXPECT_EQ(found, 2) << protocol;
  }
  EXPECT_EQ(lineCount("2024"), oldLines) << "a line in the old year";

  // Each year's journal book, as printed from the register dialog.
  const auto book = [this](const std::string& year, const rt::Date& today) {
    In(year, today);
    auto* d = new registers::CONTASTA(nullptr, env_);
    EXPECT_EQ(Print(*d, "RBLIBGIO", true), std::vector<int>{1}) << year;
    delete d;
    std::vector<std::string> rows;
    registers::S_LIBGIO work(true, true);
    for (work.GoTop(); !work.Eof(); work.Skip()) {
      if (rt::AllTrim(work.NUMDOC()).empty()) continue;
      rows.push_back(rt::AllTrim(work.NUMDOC()) + " " + rt::FormatItalian(work.DARE() + work.AVERE(), 2, true));
    }
    return rows;
  };
  EXPECT_EQ(book("2025", rt::Date::FromYmd(2025, 1, 20)),
            (std::vector<std::string>{"1/2024 15,25", "2-P/2024 100,00"}));
  ASSERT_FALSE(outputs_.empty());
  const std::string text = PdfText(outputs_.back().first);
  EXPECT_NE(text.find("1/2024"), std::string::npos);
  EXPECT_NE(text.find("2-P/2024"), std::string::npos);
  EXPECT_NE(text.find("15,25"), std::string::npos);
  EXPECT_EQ(book("2024", rt::Date::FromYmd(2025, 1, 20)), std::vector<std::string>{});

  // Each year's statement of the customer: the new year's names both
  // movements with their reason, document and date; the old year's has none.
  const auto statement = [this](const std::string& year) {
    In(year, rt::Date::FromYmd(2025, 1, 20));
    Close();
    auto lines = registers::PrepareWorkTable<registers::S_EXTRA>();
    auto accounts = registers::PrepareWorkTable<registers::S_EXTRA2>();
    const int y = std::stoi(year);
    EXPECT_TRUE(registers::CompileStatements("E", " 1. 1.    1", rt::Date::FromYmd(y, 1, 1),
                                             rt::Date::FromYmd(y, 12, 31), *lines, *accounts, Folder(year)));
    std::vector<std::string> rows;
    for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
      const std::string what = rt::RTrim(lines->CAUSALE());
      if (what.starts_with("Totale ") || what.starts_with("Saldo ")) continue;  // the account's figures
      rows.push_back(rt::DTOC(lines->DATAPROT()) + " " + rt::RTrim(lines->CAUSALE()) + " " +
                     rt::AllTrim(lines->NUMDOC()) + " " + rt::DTOC(lines->DATADOC()) + " " +
                     rt::FormatItalian(lines->DARE() - lines->AVERE(), 2, true));
    }
    return rows;
  };
  const std::vector<std::string> customer = statement("2025");
  ASSERT_EQ(customer.size(), 2u);
  EXPECT_EQ(customer[0].substr(0, 18), "08/01/25 RIMBORSO ") << customer[0];
  EXPECT_NE(customer[0].find("12/12/24 15,25"), std::string::npos) << customer[0];
  EXPECT_EQ(customer[1].substr(0, 17), "09/01/25 INCASSO ") << customer[1];
  EXPECT_NE(customer[1].find("10/12/24 -100,00"), std::string::npos) << customer[1];
  EXPECT_EQ(statement("2024"), std::vector<std::string>{});
}

// The journal book printed definitively to the day receipts are taken (the
// print dialog ends at today). A receipt of 50,00 that day, the question
// answered by Return, is stored with its own date and its entry proposed
// and saved on the day after the print; one answered No writes nothing; with
// the book printed to 31 December a receipt of that day is refused in words.
// From the old year's desk, a January receipt written into the new year is
// held against the new year's book. Payments and entries read from disk.
TEST_F(RegisterBooksYearsTest, AReceiptOnADayItsBookIsPrintedToTakesItsEntryTheDayAfterOrNothing) {
  shell::Glob().accounts.mastroC = " 1";
  Account(" 1. 1.    1", "CLIENTE SPA");
  Account(" 4. 1.    1", "CASSA");
  Reason("INCASSO", "G", {{" 1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
  const uint32_t taken = Document("BVF", "1", rt::Date::FromYmd(2024, 12, 2), 81.97, 18.03);
  const uint32_t refused = Document("BVF", "2", rt::Date::FromYmd(2024, 12, 3), 81.97, 18.03);
  const uint32_t january = Document("BVF", "3", rt::Date::FromYmd(2024, 12, 4), 81.97, 18.03);
  // January: the new year made; December's book is still to print.
  In("2025", rt::Date::FromYmd(2025, 1, 7));
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear("2025");
  ASSERT_TRUE(report.Ok()) << NewYearProblemsText(report);
  In("2024", rt::Date::FromYmd(2024, 12, 20));
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);  // the counters as the program keeps them
  const auto printBook = [this](const std::string& year, const rt::Date& today) {
    Day(today);
    In(year, today);
    auto* d = new registers::CONTASTA(nullptr, env_);
    d->Control<QCheckBox>("CBDEF")->click();
    EXPECT_FALSE(Print(*d, "RBLIBGIO", false).empty()) << year;
    delete d;
    Close();
  };
  printBook("2024", rt::Date::FromYmd(2024, 12, 20));
  ASSERT_EQ(Stored(Folder("2024"), 10), "20/12/24|1");

  shell::Glob().settings.autoC = true;
  QPointer<journal::PRNOTAFORM>& proposed = proposed_;
  const documents::JournalProposal propose = Propose();
  // The clerk's boxes for one receipt: Return on every question, or the
  // answers given.
  std::vector<std::string> questions, errors;
  const auto pay = [&](uint32_t document, const rt::Date& on, std::vector<bool> answers) {
    rt::RecordingSink clerk(rt::RecordingSink::Unscripted::UseDefault);
    for (bool a : answers) clerk.AnswerNext(a);
    bool paid = false;
    {
      rt::ScopedMessageSink guard(clerk);
      paid = documents::PayDocument(document, 50, on, propose);
    }
    questions = clerk.Texts(Event::Question);
    errors = clerk.Texts(Event::Error);
    return paid;
  };
  // "causale numdoc date amount entry" of the year's payments, and "date
  // debit credit" of the year's journal lines of each.
  const auto payments = [this](const std::string& year) {
    std::vector<std::string> out;
    documents::MOVIDOC t(Folder(year), true, true);
    journal::PNOTAD lines(Folder(year), true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (t.CAUSALE().substr(0, 1) != "P") continue;
      std::string row = t.CAUSALE() + " " + rt::AllTrim(t.NUMDOC()) + " " + rt::DTOC(t.DATAPROT()) + " " +
                        rt::FormatItalian(t.IMPORTO(), 2, true) + " [" + rt::AllTrim(t.PNOTA()) + "]";
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (lines.NUMPROT() != t.NUMPROT()) continue;
        row += " " + rt::DTOC(lines.DATAPROT()) + ":" + rt::FormatItalian(lines.DARE() - lines.AVERE(), 2, true);
      }
      out.push_back(row);
    }
    return out;
  };
  const auto paidOn = [this](uint32_t document) {
    documents::MOVIDOC t(Folder("2024"), true, true);
    EXPECT_TRUE(t.GoTo(document));
    return rt::DTOC(t.DPAG());
  };

  // Return: the receipt and its entry are registered the day after (the
  // receipt is its entry's header), the invoice paid on the receipt's day.
  ASSERT_TRUE(pay(taken, rt::Date::FromYmd(2024, 12, 20), {}));
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("stampati fino al giorno 20/12/24"), std::string::npos) << questions[0];
  EXPECT_NE(questions[0].find("data di registrazione 21/12/24"), std::string::npos) << questions[0];
  EXPECT_EQ(payments("2024"), std::vector<std::string>{"PVF 1 21/12/24 50,00 []"}) << "stored before its entry";
  ASSERT_FALSE(proposed.isNull());
  EXPECT_EQ(proposed->CDATAPROT()->text(), "21/12/2024");
  ASSERT_NO_FATAL_FAILURE(SaveProposed(proposed));
  EXPECT_EQ(payments("2024"), std::vector<std::string>{"PVF 1 21/12/24 50,00 [1] 21/12/24:-50,00 21/12/24:50,00"})
      << "the entry's registration date on its header and lines";
  EXPECT_EQ(paidOn(taken), "20/12/24") << "the invoice paid on the receipt's own day";

  // No: nothing written, nothing proposed.
  EXPECT_FALSE(pay(refused, rt::Date::FromYmd(2024, 12, 19), {false}));
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_TRUE(proposed.isNull());
  EXPECT_EQ(payments("2024").size(), 1u);
  EXPECT_EQ(paidOn(refused), "  /  /  ");

  // The book printed to 31 December: the year takes no entry any more.
  printBook("2024", rt::Date::FromYmd(2024, 12, 31));
  ASSERT_EQ(Stored(Folder("2024"), 10), "31/12/24|2");
  EXPECT_FALSE(pay(refused, rt::Date::FromYmd(2024, 12, 31), {}));
  EXPECT_TRUE(questions.empty()) << ::testing::PrintToString(questions);
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("stampati fino al giorno 31/12/24"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("non è stato registrato"), std::string::npos) << errors[0];
  EXPECT_TRUE(proposed.isNull());
  EXPECT_EQ(payments("2024").size(), 1u);
  EXPECT_EQ(paidOn(refused), "  /  /  ");

  // The new year's book printed to 7 January; from the old year's desk a
  // receipt of that day goes into the new year, its entry the 8th.
  In("2025", rt::Date::FromYmd(2025, 1, 7));
  printBook("2025", rt::Date::FromYmd(2025, 1, 7));
  ASSERT_EQ(Stored(Folder("2025"), 10), "07/01/25|1");
  In("2024", rt::Date::FromYmd(2025, 1, 8));
  ASSERT_TRUE(pay(january, rt::Date::FromYmd(2025, 1, 7), {}));
  ASSERT_EQ(questions.size(), 2u) << "the year, then the entry's date";
  EXPECT_NE(questions[1].find("stampati fino al giorno 07/01/25"), std::string::npos) << questions[1];
  EXPECT_NE(questions[1].find("data di registrazione 08/01/25"), std::string::npos) << questions[1];
  ASSERT_FALSE(proposed.isNull());
  EXPECT_EQ(proposed->YearFolder(), Folder("2025"));
  EXPECT_EQ(proposed->CDATAPROT()->text(), "08/01/2025");
  ASSERT_NO_FATAL_FAILURE(SaveProposed(proposed));
  EXPECT_EQ(payments("2025"), std::vector<std::string>{"PVF 3 08/01/25 50,00 [1] 08/01/25:-50,00 08/01/25:50,00"});
  EXPECT_EQ(payments("2024").size(), 1u) << "nothing of it in the old year";
}

// A refund recorded by an earlier version split between the years: its
// header in the old year (dated in January, no lines), its two lines in the
// new year under a protocol no header there holds. The next print of each
// year's journal book names what it cannot print whole; a whole year prints
// with no word.
TEST_F(RegisterBooksYearsTest, AnEntrySplitBetweenTheYearsIsNamedByTheNextJournalPrint) {
  Day(rt::Date::FromYmd(2024, 12, 10));
  Put("MOVIDOC", {{"CAUSALE", S("PVN")}, {"NUMPROT", S(rt::PadL("35", 12))}, {"PNOTA", S(journal::kJournalMark)},
                  {"DATAPROT", db::Value(rt::Date::FromYmd(2025, 1, 8))}, {"DCAUSAL", S("RIMBORSO")},
                  {"NUMDOC", S(rt::PadL("1", 15))}, {"DATADOC", db::Value(rt::Date::FromYmd(2024, 12, 12))},
                  {"IMPORTO", N(-15.25)}});
  In("2025", rt::Date::FromYmd(2025, 1, 20));
  ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
  const NewYearReport report = FillNewYear("2025");
  ASSERT_TRUE(report.Ok()) << NewYearProblemsText(report);
  Day(rt::Date::FromYmd(2025, 1, 9));
  for (const char* da : {"D", "A"}) {
    Put("PNOTAD", {{"NUMPROT", S(rt::PadL("35", 12))}, {"DATAPROT", db::Value(rt::Date::FromYmd(2025, 1, 8))},
                   {"CONTO", S(da == std::string("D") ? "01" : "02")}, {"DA", S(da)},
                   {da == std::string("D") ? "DARE" : "AVERE", N(15.25)}});
  }
  const auto warned = [this](const std::string& year) {
    In(year, rt::Date::FromYmd(2025, 1, 20));
    sink_.Clear();
    auto* d = new registers::CONTASTA(nullptr, env_);
    EXPECT_EQ(Print(*d, "RBLIBGIO", true), std::vector<int>{1}) << year;
    delete d;
    return sink_.Texts(Event::Warning);
  };
  const std::string head =
      "Il giornale dell'anno contiene movimenti divisi tra due anni, che il Libro Giornale non riporta interi:\r- ";
  EXPECT_EQ(warned("2024"), std::vector<std::string>{head + "movimento del 08/01/25 (RIMBORSO, documento 1/2024, "
                                                            "protocollo 35) senza voci\rVerificarli in Prima Nota."});
  EXPECT_EQ(warned("2025"), std::vector<std::string>{head + "voci del protocollo 35 del 08/01/25 senza il loro "
                                                            "movimento\rVerificarli in Prima Nota."});
  Put("MOVIDOC", {{"CAUSALE", S("PVN")}, {"NUMPROT", S(rt::PadL("35", 12))}});
  EXPECT_EQ(warned("2025"), std::vector<std::string>{}) << "lines under a header of their year are whole";
}

}  // namespace
}  // namespace years
