// A year's legal books printed definitively in several runs from the
// register dialog, as a firm prints them by month: the sales register to
// 31/01, 10/12, 14/12 and 31/12, the purchases register to 29/02 and 31/12,
// the public administration's to 31/01 and 31/12 (the dialog closed and
// opened again between), the journal book to 15/02 and 31/12. The year
// holds invoices whose entries carry the register number their document
// drew from its counter and no order number, a hand entry numbered at its
// save, a credit note drawn after a print, a public administration's
// invoice whose proposal was switched to its own reason, and a payment
// registered between the sales register's print and the journal book's.
// Each run's rows and pages are read back, and the entries from disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <string>
#include <vector>

#include "documents/lines/books_check_test_support.h"
#include "journal/prnotaform.h"
#include "platform/testing/wait_for.h"
#include "registers/contasta.h"
#include "registers/core/registers_test_support.h"
#include "settings/parac.h"

namespace registers {
namespace {

using Event = rt::RecordingSink::Event;
using testsupport::L;

// What a book's definitive run printed: its numbers in the order of its
// rows, and the text of its pages.
struct BookRun {
  std::vector<long> numbers;
  std::string text;
};

class LegalBooksTest : public testsupport::RegistersTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RegistersTest::SetUp();
    SalesBooks("COMUNE DI ROMA");
    shell::Glob().accounts.ivaP = " 3. 1.    1";
    Reason("FATTURE P.A.", "P",
           {{" 1", "CLIENTE", "D", ""}, {"58. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
  }

  // A document of `causale` with its entry of register kind `type`, as the
  // document's save and its entry leave it: the register number drawn from
  // the document's counter (none for a payment), no order number.
  std::string Document(const rt::Date& date, const char* causale, const char* type, double amount,
                       const char* note) {
    const std::string c = causale;
    std::string ordiva;
    if (c[0] == 'B') ordiva = rt::PadL(rt::AllTrim(documents::NPROT(c[1] == 'V' ? "10" : "11").value_or("")), 7);
    const bool purchase = c[1] == 'A';
    const double sign = c[2] == 'N' ? -1 : 1;
    const std::vector<L> lines =
        c[0] == 'P' ? std::vector<L>{{.conto = "CASSA", .dare = amount},
                                     {.conto = "CLIENTE", .da = "A", .avere = amount}}
        : purchase  ? std::vector<L>{{.conto = "FORNITORE", .da = "A", .avere = amount * 1.22},
                                     {.conto = "ACQUISTI", .dare = amount, .codIva = "22", .aliva = 22,
                                      .iva = amount * 0.22, .ivaDet = "S"}}
        : sign > 0  ? std::vector<L>{{.conto = "CLIENTE", .dare = amount * 1.22},
                                     {.conto = "RICAVI", .da = "A", .avere = amount, .codIva = "22", .aliva = 22,
                                      .iva = amount * 0.22, .ivaDet = "S"}}
                    : std::vector<L>{{.conto = "CLIENTE", .da = "A", .avere = amount * 1.22},
                                     {.conto = "RICAVI", .dare = amount, .codIva = "22", .aliva = 22,
                                      .iva = amount * 0.22, .ivaDet = "S"}};
    return Entry({.date = date, .tipocau = type, .dcausal = note, .causale = causale, .numdoc = "1",
                  .datadoc = date, .ordiva = ordiva},
                 lines);
  }

  // A hand entry of Prima Nota: its order number taken at its save.
  std::string HandEntry(const rt::Date& date) {
    const std::string order = rt::PadL(rt::AllTrim(documents::NPROT("9").value_or("")), 7);
    return Entry({.date = date, .tipocau = "G", .dcausal = "GIROCONTO", .ordine = order},
                 {{.conto = "CASSA", .dare = 5}, {.conto = "BANCA", .da = "A", .avere = 5}});
  }

  // A public administration's invoice stored on `date` (its register number
  // drawn from the sales counter), its entry proposed with the sales reason,
  // switched to the public administration's, and saved.
  std::string PaInvoice(const rt::Date& date) {
    const std::string protocol = rt::PadL(rt::AllTrim(documents::NPROT("1").value_or("")), 12);
    const std::string ordiva = rt::PadL(rt::AllTrim(documents::NPROT("10").value_or("")), 7);
    Put("MOVIDOC", {{"CAUSALE", S("BVF")}, {"NUMPROT", S(protocol)}, {"NUMDOC", S(rt::PadL("1-P", 15))},
                    {"SEZ", S("P")}, {"DATADOC", db::Value(date)}, {"DATAPROT", db::Value(date)},
                    {"NOME", S("COMUNE DI ROMA")}, {"IMPORTO", N(100)}, {"IVA", N(22)}, {"ORDIVA", S(ordiva)}});
    auto doc = data::OpenTable("MOVIDOC", folders_.year, true, true);
    doc->SetOrder(0);
    for (doc->GoTop(); !doc->Eof() && doc->Text("NUMPROT") != protocol; doc->Skip()) {
    }
    QPointer<journal::PRNOTAFORM> form =
        journal::OpenDocumentEntry(nullptr, *doc, {}, 0, std::vector<journal::VatRow>{{"22", 100}});
    doc.reset();
    EXPECT_FALSE(form.isNull());
    if (form.isNull()) return protocol;
    auto* reason = form->findChild<QComboBox*>("CCBCAUSALE");
    EXPECT_EQ(reason->currentText().toStdString(), "FATTURE VENDITA") << "the sales reason proposed";
    sink_.AnswerNext(true);  // the lines proposed again
    reason->setCurrentIndex(reason->findText("FATTURE P.A."));
    emit reason->activated(reason->currentIndex());
    form->Button("SALVA")->click();
    EXPECT_TRUE(zubo::testwait::WaitFor([&] { return form.isNull(); }, "the entry saved"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
    return protocol;
  }

  // One definitive print from a dialog opened for it and closed after.
  BookRun Print(const char* radio, const rt::Date& to, bool reorder) {
    sink_.Clear();
    outputs_.clear();
    QPointer<CONTASTA> d = new CONTASTA(nullptr, env_);
    d->Control<QRadioButton>(radio)->click();
    d->Control<QCheckBox>("CBDEF")->click();
    d->Control<QLineEdit>("CTODATA")->setText(QString::fromStdString(rt::DTOC(to)));
    sink_.AnswerNext(reorder);
    d->Control<QPushButton>("STAMPA")->click();
    d->close();
    EXPECT_THAT(sink_.Texts(Event::Error), ::testing::IsEmpty()) << radio << " " << rt::DTOC(to);
    EXPECT_EQ(outputs_.size(), 1u) << radio << " " << rt::DTOC(to);
    BookRun run;
    if (outputs_.empty()) return run;
    run.text = PdfText(outputs_[0].first);
    if (std::string(radio) == "RBLIBGIO") {
      S_LIBGIO rows(true, true);
      for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
        if (!rows.DATAPROT().IsEmpty()) run.numbers.push_back(NumberOf(rows.NPROT()));
      }
    } else {
      S_REGIVA rows(true, true);
      for (rows.GoTop(); !rows.Eof(); rows.Skip()) {
        if (!rows.DATAPROT().IsEmpty()) run.numbers.push_back(NumberOf(rows.NUMPROT()));
      }
    }
    return run;
  }

  struct Stored {
    rt::Date date;
    std::string type, ordine, ordiva;
  };
  // Every journal entry from disk, by protocol.
  std::map<std::string, Stored> Entries() {
    std::map<std::string, Stored> out;
    auto t = data::OpenTable("MOVIDOC", folders_.year, true, true);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      if (rt::AllTrim(t->Text("PNOTA")).empty()) continue;
      out[t->Text("NUMPROT")] = {journal::HeaderDate(*t, "DATAPROT"), rt::AllTrim(t->Text("TIPOCAU")),
                                 rt::AllTrim(t->Text("ORDINE")), rt::AllTrim(t->Text("ORDIVA"))};
    }
    return out;
  }
};

std::vector<long> OneTo(size_t n) {
  std::vector<long> out;
  for (size_t i = 1; i <= n; ++i) out.push_back(static_cast<long>(i));
  return out;
}

TEST_P(LegalBooksTest, EveryBookPrintsItsNumbersOnceInTheOrderPrintedAndKeepsThem) {
  const bool reorder = GetParam();
  // January to February.
  Document(D(1, 15), "BVF", "V", 100, "FATTURA");
  const std::string pa = PaInvoice(D(1, 20));
  Document(D(2, 5), "BAF", "A", 300, "ACQUISTO");
  Document(D(2, 10), "BVF", "V", 200, "FATTURA");
  const std::string hand = HandEntry(D(2, 20));
  Close();
  {
    const Stored entry = Entries()[pa];
    EXPECT_EQ(entry.type, "P");
    EXPECT_EQ(entry.ordiva, "") << "the sales number it drew is none of the public administration's register";
    EXPECT_EQ(Entries()[hand].ordine, "1") << "numbered at its save, before the documents' entries";
  }

  std::map<std::string, std::vector<long>> printed;  // each book's numbers, run after run
  std::map<std::string, std::map<std::string, std::string>> fixed;  // protocol -> number a book printed
  const auto record = [&](const char* book, const BookRun& run, const rt::Date& to, const char* types) {
    printed[book].insert(printed[book].end(), run.numbers.begin(), run.numbers.end());
    for (const auto& [protocol, e] : Entries()) {
      const bool ofBook = std::string(book) == "RBLIBGIO" || std::string(types).find(e.type) != std::string::npos;
      if (ofBook && !e.type.empty() && e.date <= to) {
        fixed[book][protocol] = std::string(book) == "RBLIBGIO" ? e.ordine : e.ordiva;
      }
    }
  };
  record("RBIVA_V", Print("RBIVA_V", D(1, 31), reorder), D(1, 31), "VO");
  const BookRun paFirst = Print("RBIVA_P", D(1, 31), reorder);
  record("RBIVA_P", paFirst, D(1, 31), "P");
  record("RBIVA_A", Print("RBIVA_A", D(2, 29), reorder), D(2, 29), "A");
  record("RBLIBGIO", Print("RBLIBGIO", D(2, 15), !reorder), D(2, 15), "");
  EXPECT_NE(paFirst.text.find("Pag. n° 1"), std::string::npos) << paFirst.text;
  EXPECT_EQ(settings::ReadRegisterProgress("P")->page, 1);

  // November and December: invoices, a PA invoice's entry, a credit note
  // drawn after a print, a payment between the sales register's print and
  // the journal book's.
  Document(D(11, 5), "BVF", "V", 50, "FATTURA");
  Document(D(11, 6), "BVF", "V", 60, "FATTURA");
  Entry({.date = D(11, 20), .tipocau = "P", .dcausal = "FATTURE P.A.", .causale = "BVF"},
        {{.conto = "CLIENTE", .dare = 122},
         {.conto = "RICAVI", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"}});
  Document(D(12, 8), "BVF", "V", 100, "FATTURA");
  Close();
  record("RBIVA_V", Print("RBIVA_V", D(12, 10), reorder), D(12, 10), "VO");
  Document(D(12, 12), "BVN", "V", 75, "NOTA CREDITO");
  Document(D(12, 13), "BAF", "A", 40, "ACQUISTO");
  Close();
  record("RBIVA_V", Print("RBIVA_V", D(12, 14), !reorder), D(12, 14), "VO");
  // The payment of 11/12: the journal book is printed to 15/02 only.
  const std::string payment = Document(D(12, 11), "PVF", "C", 30, "INCASSO");
  HandEntry(D(12, 20));
  Document(D(12, 18), "BVF", "V", 80, "FATTURA");
  Close();
  record("RBIVA_V", Print("RBIVA_V", D(12, 31), reorder), D(12, 31), "VO");
  record("RBIVA_A", Print("RBIVA_A", D(12, 31), !reorder), D(12, 31), "A");
  const BookRun paSecond = Print("RBIVA_P", D(12, 31), reorder);
  record("RBIVA_P", paSecond, D(12, 31), "P");
  record("RBLIBGIO", Print("RBLIBGIO", D(12, 31), reorder), D(12, 31), "");

  // The PA register goes on from its own page.
  EXPECT_NE(paSecond.text.find("Pag. n° 2"), std::string::npos) << paSecond.text;
  EXPECT_EQ(paSecond.text.find("Pag. n° 1"), std::string::npos) << paSecond.text;
  EXPECT_EQ(settings::ReadRegisterProgress("P")->page, 2);
  EXPECT_EQ(settings::ReadRegisterProgress("P")->date, D(11, 20));

  // Each book printed 1..n, none twice, none skipped, in the order printed.
  const std::map<std::string, std::string> types = {{"RBIVA_V", "VO"}, {"RBIVA_A", "A"}, {"RBIVA_P", "P"}};
  const std::map<std::string, Stored> entries = Entries();
  for (const auto& [book, numbers] : printed) {
    size_t count = 0;
    for (const auto& [protocol, e] : entries) {
      const auto t = types.find(book);
      if (t == types.end() || t->second.find(e.type) != std::string::npos) ++count;
    }
    EXPECT_EQ(numbers, OneTo(count)) << book;
  }
  EXPECT_NE(entries.at(payment).ordine, "") << "the payment between the prints is numbered";
  // A number a book printed is never changed by a later run.
  for (const auto& [book, numbers] : fixed) {
    for (const auto& [protocol, number] : numbers) {
      const Stored& now = entries.at(protocol);
      EXPECT_EQ(book == "RBLIBGIO" ? now.ordine : now.ordiva, number) << book << " prot. " << protocol;
    }
  }
  // The counters stand past the numbers given.
  EXPECT_GE(NumberOf(Counter(9)), static_cast<long>(printed["RBLIBGIO"].size()));
  EXPECT_GE(NumberOf(Counter(10)), static_cast<long>(printed["RBIVA_V"].size()));
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, LegalBooksTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ReorderedFirst" : "NotReorderedFirst");
                         });

}  // namespace
}  // namespace registers
