// A quarterly firm prints its journal book and sales register definitively
// "al" 30/09/24 on 01/10/24; the quarter's last sale is of 01/07/24, so the
// progress records 01/07 and the register the quarter it summarised. An
// entry of the sales register dated in that quarter afterwards, by hand in
// Prima Nota or proposed for a payment or a stored invoice, is met as on a
// printed day (refused, or moved to 01/10 on the clerk's Yes), so the next
// print carries no second summary of the third quarter: its pages summarise
// the fourth quarter once, as the entries on disk add up. A journal-only
// entry keeps the journal book's own check, and a run ending inside a
// quarter closes nothing. A monthly firm's month works alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "accounts/payment_entry_date.h"
#include "accounts/pnotad.h"
#include "data/record_write.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "journal/prnota.h"
#include "journal/prnotaform.h"
#include "platform/rt/number.h"
#include "platform/testing/wait_for.h"
#include "registers/core/registers_test_support.h"
#include "settings/parac.h"

namespace registers {
namespace closed_period_test {

using testsupport::E;
using testsupport::L;
using Event = rt::RecordingSink::Event;
using zubo::testwait::WaitFor;

constexpr const char* kRefusedTo3009 =
    "I registri contabili sono stati stampati fino al giorno 30/09/24,\rnon è possibile inserire questo movimento "
    "in date antecedenti !";

class ClosedPeriodTest : public testsupport::RegistersTest {
 protected:
  void SetUp() override {
    RegistersTest::SetUp();
    env_.quarterly = true;
    shell::Glob().settings.autoC = true;
    SalesBooks();
    Account(" 4. 1.    1", "CASSA");
    // A counter sale typed by hand, a giro of the journal alone, and a
    // customer's receipt posted in the sales register.
    Reason("VENDITE BANCO", "V",
           {{"58. 1.    1", "RICAVI", "A", ""}, {" 1. 1.    1", "CLIENTE", "D", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
    Reason("GIROCONTO", "G", {{" 4. 1.    1", "CASSA", "D", ""}, {"58. 1.    1", "RICAVI", "A", ""}});
    Reason("INCASSO", "V", {{" 1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
  }

  // A sale of `taxable` + 22 % registered on `day`, as its reason posts it.
  std::string Sale(const rt::Date& day, double taxable, const char* number) {
    const double vat = rt::Round(taxable * 0.22, 2);
    const std::string protocol =
        Entry({.date = day, .tipocau = "V", .dcausal = "FATTURE VENDITA", .causale = "BVF",
               .numdoc = rt::PadL(number, 15), .datadoc = day, .ordine = rt::PadL(number, 7),
               .ordiva = rt::PadL(number, 7)},
              {{.conto = " 1. 1.    1", .dare = taxable + vat, .descon = "CLIENTE SPA"},
               {.conto = "58. 1.    1", .da = "A", .avere = taxable, .codIva = "22", .aliva = 22, .iva = vat,
                .ivaDet = "S"},
               {.conto = " 3. 1.    1", .da = "A", .avere = vat, .tipoc = "V"}});
    movidoc_->PutText("NOME", "CLIENTE SPA");
    movidoc_->PutNum("IMPORTO", taxable);
    movidoc_->PutNum("IVA", vat);
    movidoc_->PutText("STATO", "R");
    EXPECT_TRUE(movidoc_->Commit());
    return protocol;
  }

  // A definitive print of `reg` from the year's start to `to`, unordered.
  RunResult Print(Register reg, const rt::Date& to) {
    Close();
    outputs_.clear();
    sink_.AnswerNext(false);  // no renumbering
    return RunRegister({.reg = reg, .from = D(1, 1), .to = to, .definitive = true}, false, env_);
  }
  // The journal book and the sales register printed "al" `to`.
  void PrintBooks(const rt::Date& to) {
    ASSERT_EQ(Print(Register::kJournal, to).outcome, RunOutcome::kPrinted);
    ASSERT_EQ(Print(Register::kSales, to).outcome, RunOutcome::kPrinted);
    sink_.Clear();
  }

  // The summary blocks of the sales register's last print, one a title,
  // with the text that follows each up to the next.
  std::vector<std::pair<std::string, std::string>> Blocks() {
    const std::string text = PdfText(folders_.program + "PrRIva.pdf");
    const std::string title = "Riepilogo I.V.A. ";
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t at = text.find(title); at != std::string::npos;) {
      const size_t next = text.find(title, at + 1);
      const std::string block = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
      out.emplace_back(block.substr(title.size(), block.find('\n') - title.size()), block);
      at = next;
    }
    return out;
  }

  // The taxable and VAT totals a summary block prints.
  static std::pair<std::string, std::string> Totals(const std::string& block) {
    static const std::regex total(R"(\n\s+Totale\s+([0-9.,]+)\s+([0-9.,]+)\s+([0-9.,]+)\n)");
    std::smatch m;
    if (!std::regex_search(block, m, total)) return {};
    return {m[2].str(), m[3].str()};
  }

  // Taxable and VAT of the sales register's entries dated from `from` to
  // `to`, from the lines on disk.
  std::pair<std::string, std::string> SalesOnDisk(const rt::Date& from, const rt::Date& to) {
    Close();
    double taxable = 0, vat = 0;
    auto headers = data::OpenTable("MOVIDOC", folders_.year, true, true);
    journal::PNOTAD lines(folders_.year, true, true);
    for (headers->GoTop(); !headers->Eof(); headers->Skip()) {
      const rt::Date day = journal::HeaderDate(*headers, "DATAPROT");
      if (rt::AllTrim(headers->Text("TIPOCAU")) != "V" || rt::AllTrim(headers->Text("PNOTA")).empty() ||
          day < from || day > to) {
        continue;
      }
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (lines.Text("NUMPROT") != headers->Text("NUMPROT") || !rt::AllTrim(lines.TIPOC()).empty()) continue;
        if (!rt::AllTrim(lines.Text("COD_IVA")).empty()) {
          taxable += lines.AVERE() - lines.DARE();
          vat += lines.IVA();
        }
      }
    }
    return {rt::FormatItalian(taxable, 2, true), rt::FormatItalian(vat, 2, true)};
  }

  int Count(const char* table) {
    Close();
    auto t = data::OpenTable(table, folders_.year, true, true);
    int n = 0;
    for (t->GoTop(); !t->Eof(); t->Skip()) ++n;
    return n;
  }

  // The clerk's hand entry in Prima Nota: a new entry of `reason`, its
  // amounts typed (a counter sale of 100,00 + 22 %, or a giro of 50,00).
  QPointer<journal::PRNOTAFORM> HandEntry(journal::PRNOTA& list, const char* reason) {
    list.NUOVO();
    QPointer<journal::PRNOTAFORM> form = list.LastForm();
    QComboBox* box = form->CCBCAUSALE();
    box->setCurrentIndex(box->findText(QString::fromUtf8(reason)));
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &leave);
    QAbstractItemModel* m = form->Grid()->model();
    const auto type = [&](int row, int column, const char* text) {
      EXPECT_TRUE(m->setData(m->index(row, column), QString::fromUtf8(text), Qt::EditRole));
    };
    using journal::EntryLinesModel;
    if (std::string(reason) == "VENDITE BANCO") {
      type(0, EntryLinesModel::kAvere, "100");
      type(0, EntryLinesModel::kCodIva, "22");
      type(1, EntryLinesModel::kDare, "122");
    } else {
      type(0, EntryLinesModel::kDare, "50");
      type(1, EntryLinesModel::kAvere, "50");
    }
    EXPECT_EQ(form->CSALDO()->text(), "0,00");
    return form;
  }
  // Its date typed and SALVA: whether the form closed, the entry stored.
  bool SaveOn(const QPointer<journal::PRNOTAFORM>& form, const char* date) {
    if (form.isNull()) return true;
    form->CDATAPROT()->setText(QString::fromUtf8(date));
    form->Button("SALVA")->click();
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    return form.isNull() || !form->isVisible();
  }
};

// The books printed "al" 30/09 with the quarter's last sale of 01/07: the
// register knows the quarter closed and its summary carries that sale.
TEST_F(ClosedPeriodTest, APrintToTheQuartersEndClosesTheQuarterThoughItsLastEntryIsEarlier) {
  Sale(D(5, 10), 300, "1");
  Sale(D(7, 1), 200, "2");
  ASSERT_NO_FATAL_FAILURE(PrintBooks(D(9, 30)));
  EXPECT_EQ(rt::DTOC(settings::ReadRegisterProgress("V")->date), rt::DTOC(D(7, 1)))
      << "the run's last day stays its last entry's";
  EXPECT_EQ(rt::DTOC(settings::ReadRegisterProgress("V")->summarised), rt::DTOC(D(9, 30)));
  EXPECT_EQ(rt::DTOC(settings::ULDATA("V")), rt::DTOC(D(7, 1)));
  EXPECT_EQ(rt::DTOC(settings::EntriesClosedTo("V")), rt::DTOC(D(9, 30)));
  EXPECT_EQ(rt::DTOC(settings::EntriesClosedTo("G")), rt::DTOC(D(7, 1))) << "the journal book keeps its own day";
  const auto blocks = Blocks();
  ASSERT_EQ(blocks.size(), 2u) << PdfText(folders_.program + "PrRIva.pdf");
  EXPECT_EQ(blocks[0].first, "II Trimestre");
  EXPECT_EQ(blocks[1].first, "III Trimestre");
  EXPECT_EQ(Totals(blocks[1].second), SalesOnDisk(D(7, 1), D(9, 30)));
  EXPECT_EQ(Totals(blocks[1].second), std::make_pair(std::string("200,00"), std::string("44,00")));
}

// Prima Nota by hand: a counter sale dated in the closed quarter, or before
// the last printed day, is refused naming the quarter's end; the clerk's
// typing stays and the same entry is taken on 01/10. A giro, which only
// the journal book carries, is still taken on 15/09.
TEST_F(ClosedPeriodTest, AHandEntryOfTheClosedQuarterIsRefusedAsOnAPrintedDay) {
  Sale(D(7, 1), 200, "1");
  ASSERT_NO_FATAL_FAILURE(PrintBooks(D(9, 30)));
  const int before = Count("MOVIDOC");
  journal::PRNOTA list;
  QPointer<journal::PRNOTAFORM> sale = HandEntry(list, "VENDITE BANCO");
  for (const char* day : {"15/09/2024", "30/06/2024", "30/09/2024"}) {
    SCOPED_TRACE(day);
    sink_.Clear();
    ASSERT_FALSE(SaveOn(sale, day));
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{kRefusedTo3009});
    EXPECT_TRUE(sink_.Texts(Event::Question).empty());
    EXPECT_EQ(Count("MOVIDOC"), before) << "nothing written";
  }
  sink_.Clear();
  EXPECT_TRUE(SaveOn(sale, "01/10/2024")) << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(Count("MOVIDOC"), before + 1);
  QPointer<journal::PRNOTAFORM> giro = HandEntry(list, "GIROCONTO");
  EXPECT_TRUE(SaveOn(giro, "15/09/2024")) << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(Count("MOVIDOC"), before + 2);
}

// A receipt of 15/09 taken on an invoice, its reason one of the sales
// register: asked before anything is written, Yes registers the payment and
// its entry on 01/10, the due date keeping the day the money came. A stored
// invoice of 15/09 without its entry (saved while the proposals were off)
// is proposed again: its F5 asks, and Yes registers it on 01/10, its own
// date kept. The next print "al" 31/12 summarises the fourth quarter once,
// as the entries on disk add up, and no third quarter again.
TEST_F(ClosedPeriodTest, PaymentsAndDocumentsOfTheClosedQuarterMoveAfterItAndTheNextPrintSummarisesOnce) {
  const std::string invoice = Sale(D(7, 1), 200, "1");
  const uint32_t invoiceRecno = movidoc_->RecNo();
  Close();
  duedates::TODO todo;
  ASSERT_EQ(data::AppendRecord(todo,
                               [&](db::DbServer&) {
                                 return todo.DATA(D(9, 15)) && todo.SOGGETTO("CLIENTE SPA") && todo.IMPORTO(244) &&
                                        todo.N_PROT(invoice) && todo.NDOC(rt::PadL("1", 15)) &&
                                        todo.DATADOC(D(7, 1)) && todo.CAUSALE("PVF") && todo.OK(duedates::kOpen);
                               }),
            data::WriteResult::kWritten);
  todo.Close();
  ASSERT_NO_FATAL_FAILURE(PrintBooks(D(9, 30)));
  const auto expectMoved = [&](const char* what) {
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), 1u) << what << ::testing::PrintToString(asked);
    EXPECT_THAT(asked[0], ::testing::HasSubstr("I registri contabili sono stati stampati fino al giorno 30/09/24"));
    EXPECT_THAT(asked[0], ::testing::HasSubstr("saranno registrati con data 01/10/24"));
  };

  // The payment's road.
  QPointer<journal::PRNOTAFORM> form;
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::PayDocument(invoiceRecno, 244, D(9, 15),
                                     [&](uint32_t recno, int, const rt::Date& date, double amount) {
                                       documents::MOVIDOC payment;
                                       ASSERT_TRUE(payment.GoTo(recno));
                                       form = journal::OpenDocumentEntry(nullptr, payment, date, amount, {});
                                     }));
  expectMoved("the payment");
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(form->CDATAPROT()->text(), "01/10/2024");
  {
    // The reason's cash line, typed by the clerk on a line of its own.
    form->ADDRIGA();
    QAbstractItemModel* m = form->Grid()->model();
    ASSERT_TRUE(m->setData(m->index(1, journal::EntryLinesModel::kConto), QString(" 4. 1.    1"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(1, journal::EntryLinesModel::kDare), QString("244"), Qt::EditRole));
    ASSERT_EQ(form->CSALDO()->text(), "0,00");
  }
  sink_.Clear();
  form->Button("SALVA")->click();
  ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the payment's entry saved"))
      << ::testing::PrintToString(sink_.Texts(Event::Error));

  // A stored invoice's road.
  const std::string stored = rt::PadL("90", 12);
  Put("MOVIDOC", {{"CAUSALE", S("BVF")}, {"NUMPROT", S(stored)}, {"NUMDOC", S(rt::PadL("2", 15))},
                  {"DATADOC", db::Value(D(9, 15))}, {"DATAPROT", db::Value(D(9, 15))}, {"NOME", S("CLIENTE SPA")},
                  {"IMPORTO", N(100)}, {"IVA", N(22)}, {"STATO", S("R")}});
  {
    auto doc = data::OpenTable("MOVIDOC", folders_.year);
    doc->SetOrder(0);
    doc->GoBottom();
    form = journal::OpenDocumentEntry(nullptr, *doc, {}, 0, {{"22", 100}});
  }
  ASSERT_FALSE(form.isNull());
  ASSERT_EQ(form->CSALDO()->text(), "0,00");
  sink_.Clear();
  sink_.AnswerNext(true);
  form->Button("SALVA")->click();
  ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice's entry saved"))
      << ::testing::PrintToString(sink_.Texts(Event::Error));
  expectMoved("the stored invoice");

  // A supplier's payment posted by a journal-only reason keeps the journal
  // book's own day: 15/09 is after it, nothing asked.
  shell::Glob().accounts.mastroF = " 2";
  Reason("PAGAMENTO", "G", {{" 2", "FORNITORE", "D", "C"}, {" 4. 1.    1", "CASSA", "A", ""}});
  sink_.Clear();
  EXPECT_EQ(accounts::PaymentEntryDate("PAF", folders_.year, 2024, D(9, 15)), std::optional<rt::Date>(D(9, 15)));
  EXPECT_THAT(sink_.Texts(Event::Question), ::testing::IsEmpty());

  // From disk: each record and its lines on 01/10, the invoice and the due
  // date keeping their days.
  {
    documents::MOVIDOC t({}, true, true);
    journal::PNOTAD lines(folders_.year, true, true);
    std::vector<std::string> records;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      std::string row = t.CAUSALE() + " " + rt::DTOC(t.DATAPROT()) + " " + rt::DTOC(t.DATADOC());
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (lines.NUMPROT() == t.NUMPROT()) row += " " + rt::DTOC(lines.DATAPROT());
      }
      records.push_back(row);
    }
    EXPECT_THAT(records, ::testing::UnorderedElementsAre(
                             "BVF 01/07/24 01/07/24 01/07/24 01/07/24 01/07/24",
                             "PVF 01/10/24 01/07/24 01/10/24 01/10/24",
                             "BVF 01/10/24 15/09/24 01/10/24 01/10/24 01/10/24"));
    duedates::TODO due({}, true, true);
    due.GoTop();
    EXPECT_EQ(due.OK(), duedates::kSettled);
    EXPECT_EQ(rt::DTOC(due.DATA_OK()), "15/09/24");
  }

  // The next print: the fourth quarter summarised once, figures from disk.
  ASSERT_EQ(Print(Register::kSales, D(12, 31)).outcome, RunOutcome::kPrinted);
  const auto blocks = Blocks();
  std::vector<std::string> titles;
  for (const auto& [title, block] : blocks) titles.push_back(title);
  ASSERT_EQ(titles, (std::vector<std::string>{"IV Trimestre", "Annuale"}));
  EXPECT_EQ(Totals(blocks[0].second), SalesOnDisk(D(10, 1), D(12, 31)));
  EXPECT_EQ(Totals(blocks[0].second), std::make_pair(std::string("100,00"), std::string("22,00")));
  EXPECT_EQ(Totals(blocks[1].second), SalesOnDisk(D(1, 1), D(12, 31)));
}

// A run ending inside a quarter (the sales printed to 15/11, the last sale
// of 05/11) prints the quarter's running block but closes no quarter: a
// sale of 10/11 is still taken; one of 04/11, on a printed day, is refused
// naming that day.
TEST_F(ClosedPeriodTest, ARunEndingInsideAQuarterClosesNothing) {
  Sale(D(11, 5), 200, "1");
  ASSERT_NO_FATAL_FAILURE(PrintBooks(D(11, 15)));
  std::vector<std::string> titles;
  for (const auto& [title, block] : Blocks()) titles.push_back(title);
  EXPECT_THAT(titles, ::testing::Contains("IV Trimestre")) << "the quarter's running block";
  EXPECT_EQ(rt::DTOC(settings::ReadRegisterProgress("V")->summarised), rt::DTOC(D(9, 30)));
  EXPECT_EQ(rt::DTOC(settings::EntriesClosedTo("V")), rt::DTOC(D(11, 5)));
  journal::PRNOTA list;
  QPointer<journal::PRNOTAFORM> sale = HandEntry(list, "VENDITE BANCO");
  EXPECT_FALSE(SaveOn(sale, "04/11/2024"));
  EXPECT_THAT(sink_.Texts(Event::Error),
              ::testing::ElementsAre(::testing::HasSubstr("stampati fino al giorno 05/11/24")));
  EXPECT_TRUE(SaveOn(sale, "10/11/2024")) << ::testing::PrintToString(sink_.Texts(Event::Error));
}

// A monthly firm: the sales printed "al" 31/08 with August's last sale of
// 10/08 close August; a sale of 20/08 is refused naming 31/08, one of
// 01/09 taken.
TEST_F(ClosedPeriodTest, AMonthlyFirmsMonthClosesAlike) {
  env_.quarterly = false;
  Sale(D(8, 10), 200, "1");
  ASSERT_NO_FATAL_FAILURE(PrintBooks(D(8, 31)));
  EXPECT_EQ(rt::DTOC(settings::EntriesClosedTo("V")), rt::DTOC(D(8, 31)));
  journal::PRNOTA list;
  QPointer<journal::PRNOTAFORM> sale = HandEntry(list, "VENDITE BANCO");
  EXPECT_FALSE(SaveOn(sale, "20/08/2024"));
  EXPECT_THAT(sink_.Texts(Event::Error),
              ::testing::ElementsAre(::testing::HasSubstr("stampati fino al giorno 31/08/24")));
  EXPECT_TRUE(SaveOn(sale, "01/09/2024")) << ::testing::PrintToString(sink_.Texts(Event::Error));
}

}  // namespace closed_period_test
}  // namespace registers
