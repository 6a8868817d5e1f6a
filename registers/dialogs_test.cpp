#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "data/lockr.h"
#include "data/progwin.h"
#include "documents/lines/books_check_test_support.h"
#include "registers/bilanci_dialogs.h"
#include "registers/contasta.h"
#include "registers/core/registers_test_support.h"
#include "registers/extrasta.h"
#include "settings/parac.h"
#include "ui/date_typing.h"

namespace registers {
namespace {

using Event = rt::RecordingSink::Event;
using testsupport::L;

class DialogsTest : public testsupport::RegistersTest {
 protected:
  static std::string Text(QLineEdit* e) { return e->text().toStdString(); }
};

TEST_F(DialogsTest, RegisterDialogProposesTheYearAndFollowsTheDefinitivePrint) {
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(3, 31), 7, "55"}));
  ASSERT_TRUE(settings::WriteRegisterProgress("V", {rt::Date::FromYmd(2023, 12, 31), 3, "9"}));
  ASSERT_TRUE(settings::WriteRegisterProgress("P", {D(5, 31), 2, "4"}));
  env_.today = rt::Date::FromYmd(2025, 2, 1);
  auto* d = new CONTASTA(nullptr, env_);
  auto* from = d->Control<QLineEdit>("CFROMDATA");
  auto* def = d->Control<QCheckBox>("CBDEF");
  auto* exp = d->Control<QCheckBox>("CBEXP");
  EXPECT_EQ(Text(from), "01/01/2024");
  EXPECT_EQ(Text(d->Control<QLineEdit>("CTODATA")), "31/12/2024") << "another year ends on 31 December";
  EXPECT_TRUE(d->Control<QRadioButton>("RBLIBGIO")->isChecked());
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUDATA")), "") << "empty until a definitive print is asked";

  def->click();
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUDATA")), "31/03/2024");
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUPAG")), "7");
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUPROT")), "55");
  EXPECT_EQ(Text(from), "01/04/2024");
  EXPECT_FALSE(from->isEnabled());
  EXPECT_FALSE(exp->isEnabled());
  // The sales register was last printed in another year, another book: the
  // year starts over from its page 1.
  d->Control<QRadioButton>("RBIVA_V")->click();
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUDATA")), "");
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUPAG")), "0");
  EXPECT_EQ(Text(from), "01/01/2024");
  // The public administration's register shows its own last print and goes
  // on the day after; the journal book its own again.
  d->Control<QRadioButton>("RBIVA_P")->click();
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUDATA")), "31/05/2024");
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUPAG")), "2");
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUPROT")), "4");
  EXPECT_EQ(Text(from), "01/06/2024");
  d->Control<QRadioButton>("RBLIBGIO")->click();
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUPAG")), "7");
  def->click();
  EXPECT_TRUE(from->isEnabled());
  EXPECT_TRUE(exp->isEnabled());
  exp->click();
  EXPECT_FALSE(d->Control<QPushButton>("PREVIEW")->isEnabled());
  EXPECT_EQ(d->Control<QPushButton>("STAMPA")->text(), "Salva");
  EXPECT_TRUE(d->Control<QLineEdit>("CPATH")->isEnabled());
  delete d;
}

// The journal book and the VAT registers are one choice: a click on the
// chosen one keeps it, a click on another leaves only that one chosen.
TEST_F(DialogsTest, TheRegisterIsOneChoiceOfAGroup) {
  auto* d = new CONTASTA(nullptr, env_);
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  const auto checked = [d] {
    std::vector<std::string> out;
    for (const char* name : {"RBLIBGIO", "RBIVA_A", "RBIVA_E", "RBIVA_V", "RBIVA_P"}) {
      if (d->Control<QRadioButton>(name)->isChecked()) out.emplace_back(name);
    }
    return out;
  };
  auto* book = d->Control<QRadioButton>("RBLIBGIO");
  QTest::mouseClick(book, Qt::LeftButton);
  EXPECT_EQ(checked(), std::vector<std::string>{"RBLIBGIO"});
  QTest::mouseClick(d->Control<QRadioButton>("RBIVA_V"), Qt::LeftButton);
  EXPECT_EQ(checked(), std::vector<std::string>{"RBIVA_V"});
  EXPECT_EQ(d->Chosen(), Register::kSales);
  QTest::mouseClick(d->Control<QRadioButton>("RBIVA_V"), Qt::LeftButton);
  EXPECT_EQ(checked(), std::vector<std::string>{"RBIVA_V"});
  QTest::mouseClick(book, Qt::LeftButton);
  EXPECT_EQ(checked(), std::vector<std::string>{"RBLIBGIO"});
  EXPECT_EQ(d->Chosen(), Register::kJournal);
  delete d;
}

// A date typed with its whole year is read as typed, never cut to two digits.
TEST_F(DialogsTest, ADateTypedWithItsWholeYearIsReadAsTyped) {
  auto* d = new CONTASTA(nullptr, env_);
  auto* to = d->Control<QLineEdit>("CTODATA");
  to->selectAll();
  to->setCursorPosition(0);
  QTest::keyClicks(to, "13122026");
  EXPECT_EQ(Text(to), "13/12/2026");
  EXPECT_EQ(ui::DateLineValue(to->text()).value_or(rt::Date()), rt::Date::FromYmd(2026, 12, 13));
  delete d;
}

TEST_F(DialogsTest, ADefinitivePrintMovesTheDialogToTheNextPeriod) {
  Vat("22", 22, "S");
  Entry({.date = D(2, 10), .ordine = "      1"}, {{.conto = "01", .dare = 5}, {.conto = "02", .da = "A", .avere = 5}});
  Close();
  auto* d = new CONTASTA(nullptr, env_);
  d->Control<QCheckBox>("CBDEF")->click();
  d->Control<QLineEdit>("CTODATA")->setText("29/02/24");
  sink_.AnswerNext(false);  // no renumbering
  d->Control<QPushButton>("STAMPA")->click();
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUDATA")), "10/02/2024");
  EXPECT_EQ(Text(d->Control<QLineEdit>("CUPAG")), "1");
  EXPECT_EQ(Text(d->Control<QLineEdit>("CFROMDATA")), "11/02/2024");
  EXPECT_EQ(settings::ReadRegisterProgress("G")->page, 1);
  EXPECT_TRUE(d->Control<QPushButton>("STAMPA")->isEnabled());
  // A bad end date puts the focus on it.
  d->show();
  d->Control<QLineEdit>("CTODATA")->setText("01/01/25");
  d->Control<QPushButton>("STAMPA")->click();
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "Data non corretta");
  EXPECT_EQ(d->focusWidget(), d->Control<QLineEdit>("CTODATA"));
  delete d;
}

// A definitive print's numbering runs under the progress window, which names
// each entry numbered and is gone when the print is done; a print that
// numbers nothing still shows it while it reads the span.
TEST_F(DialogsTest, ADefinitivePrintsNumberingShowsTheProgressWindow) {
  for (int i = 1; i <= 3; ++i) {
    Entry({.date = D(2, i)}, {{.conto = "01", .dare = 5}, {.conto = "02", .da = "A", .avere = 5}});
  }
  Close();
  struct Seen {
    std::vector<std::string> captions;
    std::set<std::string> messages;
    int open = 0;
  };
  auto seen = std::make_shared<Seen>();
  data::SetProgressPresenter([seen](data::PROGWIN& w) {
    seen->captions.push_back(w.Caption());
    ++seen->open;
    w.SetView([seen](const data::PROGWIN& p) { seen->messages.insert(p.Caption() + ": " + p.Message()); });
    return std::shared_ptr<void>(new int(0), [seen](void* p) {
      --seen->open;
      delete static_cast<int*>(p);
    });
  });
  auto* d = new CONTASTA(nullptr, env_);
  d->Control<QCheckBox>("CBDEF")->click();
  d->Control<QLineEdit>("CTODATA")->setText("29/02/24");
  sink_.AnswerNext(false);  // no renumbering
  QTest::mouseClick(d->Control<QPushButton>("STAMPA"), Qt::LeftButton);
  data::SetProgressPresenter({});
  delete d;
  ASSERT_EQ(outputs_.size(), 1u);
  const std::string numbering = "Numerazione dei movimenti da stampare in corso....";
  EXPECT_EQ(seen->captions, (std::vector<std::string>{numbering, "Preparazione della stampa in corso...."}));
  for (int i = 1; i <= 3; ++i) {
    const std::string m = numbering + ": Movimento n° " + std::to_string(i) + " in data: " + rt::DTOC(D(2, i));
    EXPECT_TRUE(seen->messages.contains(m)) << m << "\n" << ::testing::PrintToString(seen->messages);
  }
  EXPECT_EQ(seen->open, 0) << "no window left behind";
}

// Entries after the journal book's last definitive print (10/02), numbered
// out of their order or not at all: a sale of 15/02 without numbers, one of
// 20/02 holding the order number 2 of an earlier save, one of 25/02 without;
// an entry of 05/02 printed before without a number; an invoice without its
// entry yet, holding the sales register's next number.
struct PrintCase {
  const char* name;
  bool reorder;  // the answer to the reordering question
  bool held;     // another desk holds the entry of 20/02
  // Order and register numbers afterwards: 05/02, 10/02, 15/02, 20/02, 25/02.
  std::vector<std::string> numbers;
  const char* counter9;
  const char* counter10;
};
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class BookNumbersTest : public DialogsTest, public ::testing::WithParamInterface<PrintCase> {
 protected:
  std::string Numbers(const std::string& protocol) {
    auto t = data::OpenTable("MOVIDOC", {}, true, true);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      if (t->Text("NUMPROT") == protocol) return rt::AllTrim(t->Text("ORDINE")) + "/" + rt::AllTrim(t->Text("ORDIVA"));
    }
    return "missing";
  }
};

// A definitive print of the journal book numbers the entries it prints in
// the order printed, after the last number the book printed, whatever the
// answer to the reordering question and whatever numbers they held; the
// order counter follows. The reordering (Yes) also renumbers the VAT
// register numbers not yet printed by their register. An entry whose number
// must change and that another desk holds stops the print, nothing changed.
TEST_P(BookNumbersTest, AJournalBooksDefinitivePrintNumbersItsEntriesInTheOrderPrinted) {
  const PrintCase& c = GetParam();
  Vat("22", 22, "S");
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {D(2, 10), 3, "1"}));
  const std::vector<L> transfer = {{.conto = "01", .dare = 5}, {.conto = "02", .da = "A", .avere = 5}};
  const std::vector<L> sale = {{.conto = "C", .dare = 122},
                               {.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22,
                                .ivaDet = "S"}};
  const std::string before = Entry({.date = D(2, 5), .notec = "PRIMA"}, transfer);
  const std::string printed = Entry({.date = D(2, 10), .ordine = "      1", .notec = "STAMPATO"}, transfer);
  const std::string numbered = Entry({.date = D(2, 20), .tipocau = "V", .dcausal = "Fattura", .ordine = "      2",
                                      .ordiva = "      1", .notec = "NUMERATO"},
                                     sale);
  const std::string sold = Entry({.date = D(2, 15), .tipocau = "V", .dcausal = "Fattura", .notec = "VENDUTO"}, sale);
  const std::string last = Entry({.date = D(2, 25), .notec = "ULTIMO"}, transfer);
  Entry({.causale = "BVF", .numdoc = "5", .datadoc = D(2, 12), .ordiva = "      2", .journal = false}, {});
  Close();
  {
    documents::NPRO counters;
    ASSERT_TRUE(counters.GoTo(10) && counters.RLock() && counters.N(rt::PadL("2", 15)) && counters.Commit());
    counters.Unlock();
  }
  auto other = data::OpenTable("MOVIDOC", folders_.year);
  if (c.held) {
    other->SetOrder(0);
    for (other->GoTop(); !other->Eof() && other->Text("NUMPROT") != numbered; other->Skip()) {
    }
    ASSERT_TRUE(data::LOCKR(*other, 1));
  }
  sink_.AnswerNext(c.reorder);
  if (c.held) sink_.AnswerNext(true);  // print without the reordering
  auto* d = new CONTASTA(nullptr, env_);
  d->Control<QCheckBox>("CBDEF")->click();
  d->Control<QLineEdit>("CTODATA")->setText("29/02/24");
  QTest::mouseClick(d->Control<QPushButton>("STAMPA"), Qt::LeftButton);
  delete d;
  data::UNLOCKR(*other);

  EXPECT_EQ((std::vector<std::string>{Numbers(before), Numbers(printed), Numbers(sold), Numbers(numbered),
                                      Numbers(last)}),
            c.numbers);
  EXPECT_EQ(rt::AllTrim(Counter(9)), c.counter9);
  EXPECT_EQ(rt::AllTrim(Counter(10)), c.counter10);
  if (c.held) {
    EXPECT_TRUE(outputs_.empty());
    EXPECT_EQ(settings::ReadRegisterProgress("G")->date, D(2, 10));
    EXPECT_THAT(sink_.Texts(Event::Error),
                ::testing::ElementsAre(::testing::AllOf(
                    ::testing::HasSubstr("movimenti di Prima Nota da numerare sono in uso"),
                    ::testing::HasSubstr("(Fattura, protocollo 3): aperto su questa postazione"))));
    return;
  }
  ASSERT_EQ(outputs_.size(), 1u);
  const std::string text = PdfText(outputs_[0].first);
  const size_t first = text.find("2 15/02/24 Fattura VENDUTO");
  const size_t second = text.find("3 20/02/24 Fattura NUMERATO");
  const size_t third = text.find("4 25/02/24 Giroconto ULTIMO");
  EXPECT_TRUE(first != std::string::npos && second != std::string::npos && third != std::string::npos &&
              first < second && second < third)
      << text;
  EXPECT_EQ(settings::ReadRegisterProgress("G")->date, D(2, 25));
  EXPECT_EQ(settings::ReadRegisterProgress("G")->protocol, "4");
  EXPECT_THAT(documents::testsupport::CheckBooks(),
              ::testing::ElementsAre(::testing::HasSubstr("prot. " + rt::AllTrim(before) + " del 05/02/24")))
      << "only the entry printed without a number before";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BookNumbersTest,
    ::testing::Values(PrintCase{"NotReordered", false, false, {"/", "1/", "2/", "3/1", "4/"}, "4", "2"},
                      PrintCase{"Reordered", true, false, {"/", "1/", "2/1", "3/2", "4/"}, "4", "2"},
                      PrintCase{"HeldElsewhere", true, true, {"/", "1/", "/", "2/1", "/"}, "0", "2"}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// A definitive print of a span with nothing of the register sends no page:
// the next print carries the page number the empty one would have taken.
TEST_F(DialogsTest, ADefinitivePrintOfAnEmptySpanSendsNoPage) {
  Vat("22", 22, "S");
  ASSERT_TRUE(settings::WriteRegisterProgress("V", {D(1, 31), 1, "3"}));
  Entry({.date = D(2, 5), .ordine = "      4"}, {{.conto = "01", .dare = 5}, {.conto = "02", .da = "A", .avere = 5}});
  Entry({.date = D(2, 20), .tipocau = "V", .dcausal = "Fattura", .ordine = "      5", .ordiva = "      4"},
        {{.conto = "C", .dare = 122},
         {.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"}});
  Close();
  auto* d = new CONTASTA(nullptr, env_);
  d->Control<QRadioButton>("RBIVA_V")->click();
  d->Control<QCheckBox>("CBDEF")->click();
  d->Control<QLineEdit>("CTODATA")->setText("15/02/24");
  sink_.AnswerNext(false);  // no renumbering
  QTest::mouseClick(d->Control<QPushButton>("STAMPA"), Qt::LeftButton);
  EXPECT_TRUE(outputs_.empty()) << "no page sent";
  EXPECT_EQ(sink_.Texts(Event::Information).back(),
            "Nel periodo scelto non ci sono movimenti da stampare:\rla stampa definitiva non è stata registrata.");
  EXPECT_EQ(settings::ReadRegisterProgress("V")->page, 1);
  d->Control<QLineEdit>("CTODATA")->setText("29/02/24");
  sink_.AnswerNext(false);
  QTest::mouseClick(d->Control<QPushButton>("STAMPA"), Qt::LeftButton);
  delete d;
  ASSERT_EQ(outputs_.size(), 1u);
  const std::string text = PdfText(outputs_[0].first);
  EXPECT_NE(text.find("Pag. n° 2"), std::string::npos) << text;
  EXPECT_EQ(settings::ReadRegisterProgress("V")->page, 2);
  EXPECT_EQ(settings::ReadRegisterProgress("V")->date, D(2, 20));
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

// The VAT registers printed definitively by month, December in two runs and
// the last to 31 December, then a provisional print of December's second
// half: every period block totals its whole period, the entries the earlier
// runs printed included, and the annual block the whole year, as the
// entries on disk add up; each entry is printed once.
class VatSummaryTest : public DialogsTest {
 protected:
  // Cents per VAT code: total, taxable, VAT, non-deductible taxable and VAT.
  using Sums = std::map<std::string, std::array<long, 5>>;

  // The register's coded lines on disk dated from 1 January to `to`, of
  // month `month` alone when not 0 (and the `months` - 1 after it); the
  // register kind `kind` ("A" or "V" by `purchases` when empty).
  Sums OnDisk(bool purchases, int month, const rt::Date& to, std::string kind = {}, int months = 1) {
    if (kind.empty()) kind = purchases ? "A" : "V";
    auto entries = data::OpenTable("MOVIDOC", folders_.year, true, true);
    auto lines = data::OpenTable("PNOTAD", folders_.year, true, true);
    lines->SetOrder("NPROT");
    Sums sums;
    for (entries->GoTop(); !entries->Eof(); entries->Skip()) {
      const rt::Date date = DateField(*entries, "DATAPROT");
      if (rt::AllTrim(entries->Text("TIPOCAU")) != kind || date > to ||
          (month != 0 && (date.Month() < month || date.Month() >= month + months))) {
        continue;
      }
      for (ScopeLines(*lines, entries->Text("NUMPROT")); !lines->Eof(); lines->Skip()) {
        const std::string code = rt::AllTrim(lines->Text("COD_IVA"));
        if (code.empty()) continue;
        // The side that raises the register's amounts: the sale's credit,
        // the purchase's debit; a credit note's line stands on the other.
        const bool raises = (rt::AllTrim(lines->Text("DA")) == "A") != purchases;
        const double sign = raises ? 1 : -1;
        const double amount = lines->Num(raises == purchases ? "DARE" : "AVERE") * sign;
        const double vat = lines->Num("IVA") * sign;
        const bool deductible = rt::AllTrim(lines->Text("IVA_DET")) == "S";
        const double taxable = deductible || !purchases ? amount : amount - vat;
        std::array<long, 5>& s = sums[code];
        s[0] += std::lround((taxable + vat) * 100);
        s[deductible ? 1 : 3] += std::lround(taxable * 100);
        s[deductible ? 2 : 4] += std::lround(vat * 100);
      }
    }
    return sums;
  }
  // The summary rows of a period code the print left in its work table.
  static Sums Printed(const std::string& ntri) {
    S_RIVA t(true, true);
    Sums sums;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (rt::AllTrim(t.NTRI()) != ntri) continue;
      sums[rt::AllTrim(t.COD_IVA())] = {std::lround(t.IMPORTO() * 100), std::lround(t.IMPONIBILE() * 100),
                                        std::lround(t.IMPOSTA() * 100), std::lround(t.IMPONIND() * 100),
                                        std::lround(t.IMPOSTND() * 100)};
    }
    return sums;
  }
  static long RegisterRows() {
    S_REGIVA t(true, true);
    long n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) n += rt::AllTrim(t.NUMPROT()).empty() ? 0 : 1;
    return n;
  }
  // The printed VAT total of a block: the amount after "Totale I.v.a. <register> <period>  €".
  static std::string BlockVat(const std::string& text, const std::string& label) {
    const size_t at = text.find("Totale I.v.a. " + label);
    if (at == std::string::npos) return "missing";
    const size_t euro = text.find("€", at);
    const size_t end = text.find('\n', euro);
    return rt::AllTrim(text.substr(euro + std::string("€").size(), end - euro - std::string("€").size()));
  }
  static std::string VatOf(const Sums& sums) {
    long vat = 0;
    for (const auto& [code, s] : sums) vat += s[2];
    return Amount(vat / 100.0);
  }
};

TEST_F(VatSummaryTest, EveryBlockTotalsItsWholePeriodWhateverTheRunsThatPrintedIt) {
  Vat("22", 22, "S");
  Vat("10", 10, "S");
  const auto sale = [&](const rt::Date& date, const char* dcausal, std::vector<L> lines) {
    Entry({.date = date, .tipocau = "V", .dcausal = dcausal}, lines);
  };
  const auto purchase = [&](const rt::Date& date, std::vector<L> lines) {
    Entry({.date = date, .tipocau = "A", .dcausal = "Fattura acquisto"}, lines);
  };
  const auto r = [](const char* da, double amount, const char* code, double rate, double vat, const char* det = "S") {
    L l{.conto = "R", .da = da, .codIva = code, .aliva = rate, .iva = vat, .ivaDet = det};
    (std::string(da) == "D" ? l.dare : l.avere) = amount;
    return l;
  };
  sale(D(3, 5), "Fattura", {{.conto = "C", .dare = 122}, r("A", 100, "22", 22, 22)});
  purchase(D(3, 20), {{.conto = "F", .da = "A", .avere = 244}, r("D", 200, "22", 22, 44)});
  sale(D(11, 10), "Fattura", {{.conto = "C", .dare = 55}, r("A", 50, "10", 10, 5)});
  purchase(D(11, 15), {{.conto = "F", .da = "A", .avere = 122}, r("D", 100, "22", 22, 22)});
  sale(D(12, 3), "Fattura", {{.conto = "C", .dare = 366}, r("A", 300, "22", 22, 66)});
  purchase(D(12, 3), {{.conto = "F", .da = "A", .avere = 122}, r("D", 122, "22", 22, 22, "N")});
  sale(D(12, 12), "Fattura", {{.conto = "C", .dare = 510}, r("A", 400, "22", 22, 88), r("A", 20, "10", 10, 2)});
  sale(D(12, 20), "Nota credito", {{.conto = "C", .da = "A", .avere = 91.5}, r("D", 75, "22", 22, 16.5)});
  purchase(D(12, 20), {{.conto = "F", .da = "A", .avere = 66}, r("D", 60, "10", 10, 6)});
  purchase(D(12, 21), {{.conto = "F", .dare = 36.6}, r("A", 30, "22", 22, 6.6)});
  Close();

  auto* d = new CONTASTA(nullptr, env_);
  struct Book {
    const char* radio;
    const char* title;
    bool purchases;
    long entries;
  };
  for (const Book& book : {Book{"RBIVA_V", "Vendite", false, 5}, Book{"RBIVA_A", "Acquisti", true, 5}}) {
    SCOPED_TRACE(book.title);
    d->Control<QRadioButton>(book.radio)->click();
    if (!d->Control<QCheckBox>("CBDEF")->isChecked()) d->Control<QCheckBox>("CBDEF")->click();
    struct Run {
      rt::Date to;
      std::vector<std::pair<std::string, int>> periods;  // printed: period code and month
    };
    const std::string title = book.title;
    long rows = 0;
    for (const Run& run : {Run{D(11, 30), {{"3", 3}, {"11", 11}}}, Run{D(12, 10), {{"12", 12}}},
                           Run{D(12, 31), {{"12", 12}}}}) {
      SCOPED_TRACE(rt::DTOC(run.to));
      d->Control<QLineEdit>("CTODATA")->setText(QString::fromStdString(rt::DTOC(run.to)));
      sink_.AnswerNext(false);  // no renumbering
      const size_t sent = outputs_.size();
      QTest::mouseClick(d->Control<QPushButton>("STAMPA"), Qt::LeftButton);
      ASSERT_EQ(outputs_.size(), sent + 1);
      const std::string text = PdfText(outputs_.back().first);
      rows += RegisterRows();
      for (const auto& [ntri, month] : run.periods) {
        const Sums whole = OnDisk(book.purchases, month, run.to);
        EXPECT_EQ(Printed(ntri), whole) << "period " << ntri;
        const std::string name = PeriodOf(D(month, 1), false).title;
        EXPECT_EQ(BlockVat(text, title + " " + name), VatOf(whole)) << text;
      }
      const bool last = run.to == D(12, 31);
      EXPECT_EQ(Printed("A"), last ? OnDisk(book.purchases, 0, run.to) : Sums{});
      if (last) {
        EXPECT_EQ(BlockVat(text, title + " Annuale"), VatOf(OnDisk(book.purchases, 0, run.to))) << text;
      }
    }
    EXPECT_EQ(rows, book.entries) << "each entry printed once";
    EXPECT_EQ(settings::ReadRegisterProgress(book.purchases ? "A" : "V")->page, 3);
  }
  // A provisional print of December's second half closes with the whole
  // month and the whole year, as the definitive one did.
  d->Control<QCheckBox>("CBDEF")->click();
  d->Control<QRadioButton>("RBIVA_V")->click();
  d->Control<QLineEdit>("CFROMDATA")->setText("15/12/24");
  d->Control<QLineEdit>("CTODATA")->setText("31/12/24");
  sink_.AnswerNext(false);
  QTest::mouseClick(d->Control<QPushButton>("PREVIEW"), Qt::LeftButton);
  delete d;
  ASSERT_TRUE(outputs_.back().second);
  EXPECT_EQ(RegisterRows(), 1) << "the credit note alone";
  EXPECT_EQ(Printed("12"), OnDisk(false, 12, D(12, 31)));
  EXPECT_EQ(Printed("A"), OnDisk(false, 0, D(12, 31)));
  EXPECT_EQ(BlockVat(PdfText(outputs_.back().first), "Vendite Annuale"), "166,50");
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

// A definitive print that reaches the end of a quarter or of the year with no
// entry of its own still closes them: the public administration's register,
// its last invoice in June, printed to 31 December gives a page of the
// annual summary alone; the sales, nothing in June, printed to 30 June give
// the second quarter's; each recorded up to the span's end and its page. A
// register without an entry in the year, and a span that closes nothing,
// send no page.
TEST_F(VatSummaryTest, ARunReachingAPeriodsEndWithoutEntriesPrintsItsSummaryPage) {
  Vat("22", 22, "S");
  env_.quarterly = true;
  const auto invoice = [&](const rt::Date& date, const char* kind, double taxable) {
    Entry({.date = date, .tipocau = kind, .dcausal = "Fattura"},
          {{.conto = "C", .dare = taxable * 1.22},
           {.conto = "R", .da = "A", .avere = taxable, .codIva = "22", .aliva = 22, .iva = taxable * 0.22,
            .ivaDet = "S"}});
  };
  invoice(D(3, 10), "P", 500);
  invoice(D(6, 15), "P", 250);
  invoice(D(4, 10), "V", 100);
  invoice(D(5, 20), "V", 300);
  Close();
  auto* d = new CONTASTA(nullptr, env_);
  d->Control<QCheckBox>("CBDEF")->click();
  const auto print = [&](const char* radio, const char* to) {
    d->Control<QRadioButton>(radio)->click();
    d->Control<QLineEdit>("CTODATA")->setText(to);
    sink_.AnswerNext(false);  // no renumbering
    const size_t sent = outputs_.size();
    QTest::mouseClick(d->Control<QPushButton>("STAMPA"), Qt::LeftButton);
    return outputs_.size() > sent ? PdfText(outputs_.back().first) : std::string();
  };
  ASSERT_NE(print("RBIVA_P", "30/06/24"), "");
  ASSERT_NE(print("RBIVA_V", "31/05/24"), "");

  struct Case {
    const char* radio;
    rt::Date to;
    const char* reg;        // its progress in PARAC
    const char* kind;       // its entries' register kind
    int month, months;      // the period summarised (0: the year)
    const char* block;      // the block's VAT total label
    const char* protocol;   // the register's last number, unchanged
  };
  for (const Case& k : {Case{"RBIVA_P", D(12, 31), "P", "P", 0, 12, "Vendite Pubblica Amministrazione Annuale", "2"},
                        Case{"RBIVA_V", D(6, 30), "V", "V", 4, 3, "Vendite II Trimestre", "2"}}) {
    SCOPED_TRACE(k.reg);
    const std::string text = print(k.radio, rt::DTOC(k.to).c_str());
    ASSERT_NE(text, "") << "a page sent";
    EXPECT_EQ(RegisterRows(), 0) << "no entry printed again";
    const Sums whole = OnDisk(false, k.month, k.to, k.kind, k.months);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(Printed(k.month == 0 ? "A" : "2"), whole);
    EXPECT_EQ(BlockVat(text, k.block), VatOf(whole)) << text;
    EXPECT_NE(text.find("Pag. n° 2"), std::string::npos) << text;
    const auto p = settings::ReadRegisterProgress(k.reg);
    EXPECT_EQ(p->date, k.to);
    EXPECT_EQ(p->page, 2);
    EXPECT_EQ(p->protocol, k.protocol);
  }
  EXPECT_EQ(BlockVat(PdfText(outputs_.back().first), "Vendite II Trimestre"), "88,00");

  // Nothing to close: the EU purchases without an entry in the year, the
  // sales of a July that does not end their quarter.
  for (const auto& [radio, to] : {std::pair{"RBIVA_E", "31/12/24"}, std::pair{"RBIVA_V", "31/07/24"}}) {
    sink_.Clear();
    EXPECT_EQ(print(radio, to), "") << radio;
    EXPECT_EQ(sink_.Texts(Event::Information).back(),
              "Nel periodo scelto non ci sono movimenti da stampare:\rla stampa definitiva non è stata registrata.");
  }
  delete d;
  EXPECT_TRUE(settings::ReadRegisterProgress("E")->date.IsEmpty());
  EXPECT_EQ(settings::ReadRegisterProgress("V")->date, D(6, 30));
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

// A quarterly firm's year printed definitively in runs that end before and
// at the quarters' ends. Each run that reaches a quarter's end closes it
// with its block, once: a print going on from the day after the last entry
// printed reaches that end again and draws the block again only for an
// entry of its own in the quarter (the purchase registered late, on 28/03).
// The purchases have no second quarter: nothing to close there. The sales
// printed to 15/05 close the second quarter at the next run, past its end
// with none of its entries; the public administration's register, its last
// invoice in June, closes the year alone. Every block drawn totals its
// period as the entries on disk do.
TEST_F(VatSummaryTest, EachQuartersBlockIsPrintedOnceByTheRunThatReachesItsEnd) {
  Vat("22", 22, "S");
  env_.quarterly = true;
  const auto invoice = [&](const rt::Date& date, const char* kind, double taxable) {
    const bool purchase = std::string(kind) == "A";
    L counterpart{.conto = purchase ? "F" : "C", .da = purchase ? "A" : "D"};
    L coded{.conto = "R", .da = purchase ? "D" : "A", .codIva = "22", .aliva = 22, .iva = taxable * 0.22,
            .ivaDet = "S"};
    (purchase ? counterpart.avere : counterpart.dare) = taxable * 1.22;
    (purchase ? coded.dare : coded.avere) = taxable;
    Entry({.date = date, .tipocau = kind, .dcausal = "Fattura"}, {counterpart, coded});
  };
  struct Invoice {
    int month, day;
    const char* kind;
    double taxable;
  };
  for (const Invoice& i : {Invoice{2, 10, "A", 100}, {3, 25, "A", 200}, {8, 15, "A", 300}, {11, 20, "A", 50},
                           {1, 15, "V", 100}, {3, 20, "V", 150}, {4, 10, "V", 200}, {5, 10, "V", 120},
                           {7, 5, "V", 400}, {10, 10, "V", 50}, {3, 10, "P", 500}, {6, 15, "P", 250}}) {
    invoice(D(i.month, i.day), i.kind, i.taxable);
  }
  Close();

  struct Book {
    const char* radio;
    const char* reg;    // its progress in PARAC and its entries' kind
    const char* title;  // as the block's VAT total names it
  };
  const Book purchases{"RBIVA_A", "A", "Acquisti"};
  const Book sales{"RBIVA_V", "V", "Vendite"};
  const Book pa{"RBIVA_P", "P", "Vendite Pubblica Amministrazione"};
  struct Block {
    const char* period;  // the title after "Riepilogo I.V.A. "
    const char* ntri;
    int month;  // its first month, 0 the year
  };
  const Block q1{"I Trimestre", "1", 1}, q2{"II Trimestre", "2", 4}, q3{"III Trimestre", "3", 7},
      q4{"IV Trimestre", "4", 10}, year{"Annuale", "A", 0};
  // The blocks' titles in a register's text, in their order.
  const auto blocksOf = [](const std::string& text) {
    std::vector<std::string> out;
    const std::string mark = "Riepilogo I.V.A.";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
      const size_t end = text.find('\n', at);
      out.push_back(rt::AllTrim(text.substr(at + mark.size(), end - at - mark.size())));
    }
    return out;
  };

  auto* d = new CONTASTA(nullptr, env_);
  d->Control<QCheckBox>("CBDEF")->click();
  const auto print = [&](const Book& r, const rt::Date& to, const std::vector<Block>& blocks,
                         const rt::Date& recorded) {
    SCOPED_TRACE(std::string(r.title) + " to " + rt::DTOC(to));
    d->Control<QRadioButton>(r.radio)->click();
    d->Control<QLineEdit>("CTODATA")->setText(QString::fromStdString(rt::DTOC(to)));
    sink_.Clear();
    sink_.AnswerNext(false);  // no renumbering
    const size_t sent = outputs_.size();
    QTest::mouseClick(d->Control<QPushButton>("STAMPA"), Qt::LeftButton);
    EXPECT_EQ(settings::ReadRegisterProgress(r.reg)->date, recorded);
    if (blocks.empty()) {
      EXPECT_EQ(outputs_.size(), sent) << "no page sent";
      EXPECT_EQ(sink_.Texts(Event::Information),
                std::vector<std::string>{"Nel periodo scelto non ci sono movimenti da stampare:\r"
                                         "la stampa definitiva non è stata registrata."});
      return;
    }
    ASSERT_EQ(outputs_.size(), sent + 1);
    const std::string text = PdfText(outputs_.back().first);
    std::vector<std::string> titles;
    for (const Block& b : blocks) titles.push_back(b.period);
    EXPECT_EQ(blocksOf(text), titles) << text;
    const bool bought = std::string(r.reg) == "A";
    for (const Block& b : blocks) {
      const Sums whole = OnDisk(bought, b.month, to, r.reg, 3);
      ASSERT_FALSE(whole.empty()) << b.period;
      EXPECT_EQ(Printed(b.ntri), whole) << b.period;
      EXPECT_EQ(BlockVat(text, std::string(r.title) + " " + b.period), VatOf(whole)) << b.period;
    }
  };
  print(purchases, D(3, 31), {q1}, D(3, 25));
  print(sales, D(3, 31), {q1}, D(3, 20));
  invoice(D(3, 28), "A", 80);  // registered late, after the quarter's print
  Close();
  print(purchases, D(3, 28), {q1}, D(3, 28));
  print(purchases, D(5, 15), {}, D(3, 28));
  print(sales, D(5, 15), {q2}, D(5, 10));
  print(purchases, D(6, 30), {}, D(3, 28));
  print(pa, D(6, 30), {q1, q2}, D(6, 15));
  print(purchases, D(9, 30), {q3}, D(8, 15));
  print(sales, D(9, 30), {q2, q3}, D(7, 5));
  print(purchases, D(12, 31), {q4, year}, D(11, 20));
  print(sales, D(12, 31), {q4, year}, D(10, 10));
  print(pa, D(12, 31), {year}, D(12, 31));
  delete d;
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

// With no printer the dialog says so when it opens and when the definitive
// print is ticked; the print stops before the renumbering question, and
// nothing is renumbered or recorded; the preview still shows the register.
TEST_F(DialogsTest, WithoutAPrinterTheDialogSaysSoBeforeAnythingIsDone) {
  Vat("22", 22, "S");
  Entry({.date = D(2, 10), .ordine = "      7"}, {{.conto = "01", .dare = 5}, {.conto = "02", .da = "A", .avere = 5}});
  Close();
  env_.printerInstalled = false;
  const std::string told = "Impossibile stampare. Non esistono stampanti installate !\rRestano disponibili la "
                           "visualizzazione e l'esportazione.";
  auto* d = new CONTASTA(nullptr, env_);
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{told}) << "told at the opening";
  d->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  QTest::mouseClick(d->Control<QCheckBox>("CBDEF"), Qt::LeftButton);
  ASSERT_TRUE(d->Control<QCheckBox>("CBDEF")->isChecked());
  EXPECT_EQ(sink_.Texts(Event::Warning), (std::vector<std::string>{told, told})) << "told when ticked";
  d->Control<QLineEdit>("CTODATA")->setText("29/02/24");
  QTest::mouseClick(d->Control<QPushButton>("STAMPA"), Qt::LeftButton);
  EXPECT_EQ(sink_.Texts(Event::Warning).back(), "Impossibile stampare. Non esistono stampanti installate !");
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << "no renumbering asked";
  EXPECT_TRUE(outputs_.empty());
  EXPECT_TRUE(settings::ReadRegisterProgress("G")->date.IsEmpty()) << "nothing recorded";
  auto journal = data::OpenTable("MOVIDOC", {}, true, true);
  journal->GoTop();
  EXPECT_EQ(journal->Text("ORDINE"), "      7") << "nothing renumbered";
  sink_.AnswerNext(false);  // no renumbering
  QTest::mouseClick(d->Control<QPushButton>("PREVIEW"), Qt::LeftButton);
  ASSERT_EQ(outputs_.size(), 1u);
  EXPECT_TRUE(outputs_[0].second) << "the preview stays available";
  EXPECT_TRUE(settings::ReadRegisterProgress("G")->date.IsEmpty());
  delete d;
}

TEST_F(DialogsTest, StatementDialogPicksAnAccountAndTheBalancesStartOnFirstJanuary) {
  auto* e = new EXTRASTA(nullptr, "E", env_);
  EXPECT_EQ(e->windowTitle(), "Estratto Conto");
  EXPECT_TRUE(e->Control<QLineEdit>("CFROMDATA")->isEnabled());
  e->SetPicker([](QWidget*) { return std::string("01.01.00001"); });
  e->Control<QPushButton>("SELCONTO")->click();
  EXPECT_EQ(Text(e->Control<QLineEdit>("CSELCONTO")), "01.01.00001");
  e->SetPicker([](QWidget*) { return std::string(); });
  e->Control<QPushButton>("SELCONTO")->click();
  EXPECT_EQ(Text(e->Control<QLineEdit>("CSELCONTO")), "01.01.00001") << "a picker closed without a choice changes nothing";
  delete e;
  auto* s = new EXTRASTA(nullptr, "S", env_);
  EXPECT_EQ(s->windowTitle(), "Saldo Conti");
  EXPECT_FALSE(s->Control<QLineEdit>("CFROMDATA")->isEnabled());
  EXPECT_EQ(Text(s->Control<QLineEdit>("CTODATA")), "31/12/2024");
  delete s;
}

TEST_F(DialogsTest, BalanceDialogsCheckTheirDates) {
  const rt::Date today = D(6, 15);
  struct Case {
    const char* from;
    const char* to;
    bool ok;
  };
  const Case cases[] = {{"01/01/24", "15/06/24", true},  {"10/03/24", "10/03/24", true},
                        {"31/12/23", "15/06/24", false}, {"01/01/24", "16/06/24", false},
                        {"10/03/24", "09/03/24", false}, {"xx", "15/06/24", false}};
  for (const Case& c : cases) {
    BILANCIODATA d(nullptr, 2024, today);
    d.findChild<QLineEdit*>("CFROMDATA")->setText(c.from);
    d.findChild<QLineEdit*>("CTODATA")->setText(c.to);
    d.STAMPA();
    EXPECT_EQ(d.LOK, c.ok) << c.from << " " << c.to;
  }
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 4u);
  BILANCIOMAN man(nullptr, "La 'Chiusura di esercizio' è già stata effettuata,\rvuoi sovrascriverla ?", D(12, 31), 2024);
  man.STAMPA();
  EXPECT_TRUE(man.LOK) << "a date after today is accepted";
  EXPECT_EQ(man.DDATA, D(12, 31));
  BILANCIOCECOS all(nullptr, {"Reparto A"});
  all.STAMPA();
  EXPECT_TRUE(all.LOK);
  EXPECT_EQ(all.SCECO, "");
  BILANCIOCECOS one(nullptr, {"Reparto A"});
  one.findChild<QComboBox*>("CBCECO")->setCurrentText("Reparto A");
  one.STAMPA();
  EXPECT_EQ(one.SCECO, "Reparto A");
}

}  // namespace
}  // namespace registers
