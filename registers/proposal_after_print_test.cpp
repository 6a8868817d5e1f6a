// Two desks on one data folder: desk 2 has stored an invoice (or a payment)
// and its entry proposal is open, dated 16/12/24; desk 1, a process of its
// own, prints the journal book definitively from the register dialog up to
// that day. Desk 2's F5 in the proposal is then asked whether the entry
// moves to the first day after the print: Yes writes the entry there and
// the record's registration date with it, the document keeping its date;
// No writes nothing and says how the record gets into the books; a print
// that reached 31 December leaves no day in the year, refused in words.
// A payment's proposal open holds the print instead: a payment stands with
// its entry or not at all (print_span_test.cpp has the payment taken while
// the print runs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "documents/lines/books_check_test_support.h"
#include "journal/core/journal_list_logic.h"
#include "journal/prnotaform.h"
#include "platform/testing/processes.h"
#include "platform/testing/wait_for.h"
#include "registers/contasta.h"
#include "registers/core/registers_test_support.h"
#include "settings/parac.h"

namespace registers {
namespace {

using Event = rt::RecordingSink::Event;
using zubo::testwait::WaitFor;

struct ProposalCase {
  const char* what;
  const char* causale;  // the stored record: an invoice or its payment
  rt::Date printedTo;   // desk 1's print, and the entry it prints last
  bool yes;             // desk 2's answer
  rt::Date registered;  // the record's DATAPROT on disk afterwards
  bool entry;           // whether the record has its entry afterwards
  const char* told;     // words of what desk 2 is told
};
void PrintTo(const ProposalCase& c, std::ostream* os) { *os << c.what; }

class ProposalAfterPrintTest : public testsupport::RegistersTest,
                               public ::testing::WithParamInterface<ProposalCase> {
 protected:
  void SetUp() override {
    RegistersTest::SetUp();
    SalesBooks();
    Account(" 4. 1.    1", "CASSA");
    Reason("INCASSO", "G", {{" 1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
    // The day's other work, which desk 1's print takes last.
    Entry({.date = GetParam().printedTo, .ordine = rt::PadL("1", 7)},
          {{.conto = " 4. 1.    1", .dare = 5}, {.conto = "58. 1.    1", .da = "A", .avere = 5}});
    Close();
    // The record desk 2 has just stored, as its form leaves it: no entry yet.
    const bool payment = std::string(GetParam().causale)[0] == 'P';
    Put("MOVIDOC", {{"CAUSALE", S(GetParam().causale)}, {"NUMPROT", S(kProtocol)}, {"NUMDOC", S(rt::PadL("1", 15))},
                    {"DATADOC", db::Value(payment ? D(12, 2) : D(12, 16))}, {"DATAPROT", db::Value(D(12, 16))},
                    {"NOME", S("CLIENTE SPA")}, {"IMPORTO", N(payment ? 122 : 100)}, {"IVA", N(payment ? 0 : 22)}});
  }

  // The record from disk.
  std::unique_ptr<data::DataTable> Record() {
    auto t = data::OpenTable("MOVIDOC", folders_.year, true, true);
    t->SetOrder(0);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      if (t->Text("NUMPROT") == kProtocol) return t;
    }
    ADD_FAILURE() << "the record is gone";
    return t;
  }
  // The dates of the record's entry lines from disk.
  std::vector<std::string> LineDates() {
    std::vector<std::string> out;
    journal::PNOTAD lines(folders_.year, true, true);
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (!lines.Deleted() && lines.Text("NUMPROT") == kProtocol) {
        out.push_back(rt::DTOC(journal::HeaderDate(lines, "DATAPROT")));
      }
    }
    return out;
  }

  const std::string kProtocol = rt::PadL("2", 12);
};

TEST_P(ProposalAfterPrintTest, TheEntryMovesAfterThePrintOrTheClerkIsToldItIsNotInTheBooks) {
  const ProposalCase& c = GetParam();
  const bool payment = std::string(c.causale)[0] == 'P';
  QPointer<journal::PRNOTAFORM> form = [&] {
    auto doc = Record();
    return journal::OpenDocumentEntry(nullptr, *doc, {}, payment ? 122 : 0,
                                      payment ? std::vector<journal::VatRow>{} : std::vector<journal::VatRow>{{"22", 100}});
  }();
  ASSERT_FALSE(form.isNull());
  ASSERT_EQ(form->CDATAPROT()->text(), "16/12/2024");
  ASSERT_EQ(form->CSALDO()->text(), "0,00");

  // Desk 1 prints the journal book definitively up to the day.
  const std::vector<int> ended = testing_support::RunTogether(1, [&](int) {
    rt::RecordingSink said(rt::RecordingSink::Unscripted::UseDefault);
    rt::ScopedMessageSink guard(said);
    said.AnswerNext(false);  // no renumbering
    auto* dialog = new CONTASTA(nullptr, env_);
    dialog->Control<QCheckBox>("CBDEF")->click();
    dialog->Control<QLineEdit>("CTODATA")->setText(QString::fromStdString(rt::DTOC(c.printedTo)));
    dialog->Control<QPushButton>("STAMPA")->click();
    const std::optional<settings::RegisterProgress> p = settings::ReadRegisterProgress("G");
    return p && p->date == c.printedTo ? 0 : 1;
  });
  ASSERT_EQ(ended, std::vector<int>{0});

  // Desk 2 saves the proposal.
  sink_.Clear();
  sink_.AnswerNext(c.yes);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  if (c.entry) {
    ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the entry saved and closed"))
        << ::testing::PrintToString(sink_.Texts(Event::Error));
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("I registri contabili sono stati stampati fino al giorno 16/12/24"), std::string::npos)
        << asked[0];
    EXPECT_NE(asked[0].find("17/12/24"), std::string::npos) << asked[0];
  } else {
    const auto said = [&] {
      std::string all;
      for (const auto& e : sink_.Entries()) all += e.text + "\n";
      return all;
    };
    EXPECT_TRUE(WaitFor([&] { return said().find(c.told) != std::string::npos; }, "the clerk told")) << said();
    ASSERT_FALSE(form.isNull()) << "the proposal stays open for another date";
    sink_.AnswerNext(true);
    form->Button("ABBANDONA")->click();
    ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the proposal left"));
  }
  auto record = Record();
  EXPECT_EQ(journal::HeaderDate(*record, "DATAPROT"), c.registered);
  EXPECT_EQ(journal::HeaderDate(*record, "DATADOC"), payment ? D(12, 2) : D(12, 16)) << "the document's own date";
  EXPECT_EQ(rt::AllTrim(record->Text("PNOTA")).empty(), !c.entry);
  const std::vector<std::string> dates = LineDates();
  if (c.entry) {
    ASSERT_FALSE(dates.empty());
    EXPECT_EQ(dates, std::vector<std::string>(dates.size(), rt::DTOC(c.registered)));
  } else {
    EXPECT_TRUE(dates.empty());
  }
  EXPECT_THAT(documents::testsupport::CheckBooks(true, c.entry ? std::vector<std::string>{}
                                                               : std::vector<std::string>{"BVF 1/2024"}),
              ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProposalAfterPrintTest,
    ::testing::Values(
        ProposalCase{"an invoice, Yes", "BVF", rt::Date::FromYmd(2024, 12, 16), true, rt::Date::FromYmd(2024, 12, 17),
                     true, ""},
        ProposalCase{"an invoice, No", "BVF", rt::Date::FromYmd(2024, 12, 16), false, rt::Date::FromYmd(2024, 12, 16),
                     false, "non è nei registri contabili.\rPer registrarlo, aprire il documento e salvarlo di nuovo (F5)"},
        ProposalCase{"an invoice, the year printed whole", "BVF", rt::Date::FromYmd(2024, 12, 31), true,
                     rt::Date::FromYmd(2024, 12, 16), false,
                     "I registri contabili del 2024 sono stati stampati fino al giorno 31/12/24"}),
    [](const ::testing::TestParamInfo<ProposalCase>& info) { return std::to_string(info.index); });

// Desk 2 has taken a payment of 122,00 on 16/12/24 and its entry proposal
// is open; another payment of that day was left without its entry long
// ago. Desk 1's definitive print of the journal book to 31/12 is refused
// in words naming the payment whose entry is being made, and where (a
// forked desk shares this process's tables: "questa postazione"), and not
// the one left; desk 2's F5 then writes the entry with its payment,
// and desk 1's next print runs: the payment left stops no print.
class PaymentProposalOpenTest : public testsupport::RegistersTest {};

TEST_F(PaymentProposalOpenTest, APaymentWhoseEntryIsBeingMadeHoldsThePrintOneLeftWithoutItDoesNot) {
  SalesBooks();
  Account(" 4. 1.    1", "CASSA");
  Reason("INCASSO", "G", {{" 1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
  Entry({.date = D(12, 16), .ordine = rt::PadL("1", 7)},
        {{.conto = " 4. 1.    1", .dare = 5}, {.conto = "58. 1.    1", .da = "A", .avere = 5}});
  Close();
  const auto find = [&](const char* protocol) {
    auto t = data::OpenTable("MOVIDOC", folders_.year, true, true);
    for (t->GoTop(); !t->Eof() && t->Text("NUMPROT") != rt::PadL(protocol, 12); t->Skip()) {
    }
    return t;
  };
  const auto payment = [&](const char* protocol, const char* number, const char* name, double amount) {
    Put("MOVIDOC", {{"CAUSALE", S("PVF")}, {"DCAUSAL", S("INCASSO FATTURA")}, {"NUMPROT", S(rt::PadL(protocol, 12))},
                    {"IDENTIPROT", S(rt::PadL("9", 12))}, {"NUMDOC", S(rt::PadL(number, 15))},
                    {"DATADOC", db::Value(D(12, 2))}, {"DATAPROT", db::Value(D(12, 16))}, {"NOME", S(name)},
                    {"IMPORTO", N(amount)}});
    return find(protocol);
  };
  payment("3", "2", "ALTRO SPA", 50);
  QPointer<journal::PRNOTAFORM> form = journal::OpenDocumentEntry(nullptr, *payment("2", "1", "CLIENTE SPA", 122),
                                                                  {}, 122, {});
  ASSERT_FALSE(form.isNull());

  // Desk 1's print to 31/12: 0 when the payment's day is printed as
  // `recorded` says and its error names the payment being entered, and it
  // alone.
  const auto print = [&](bool recorded) {
    return testing_support::RunTogether(1, [&](int) {
      rt::RecordingSink said(rt::RecordingSink::Unscripted::UseDefault);
      rt::ScopedMessageSink guard(said);
      said.AnswerNext(false);  // no renumbering
      auto* dialog = new CONTASTA(nullptr, env_);
      dialog->Control<QCheckBox>("CBDEF")->click();
      dialog->Control<QLineEdit>("CTODATA")->setText("31/12/2024");
      dialog->Control<QPushButton>("STAMPA")->click();
      const std::optional<settings::RegisterProgress> p = settings::ReadRegisterProgress("G");
      if ((p && p->date >= D(12, 16)) != recorded) return 1;
      const std::vector<std::string> errors = said.Texts(Event::Error);
      const std::string words = errors.empty() ? "" : errors.front();
      std::cerr << words << "\n";
      if (recorded) return errors.empty() ? 0 : 2;
      return errors.size() == 1 && words.find("il movimento contabile di questi pagamenti è in registrazione") !=
                                           std::string::npos &&
                     words.find("INCASSO FATTURA n° 1") != std::string::npos &&
                     words.find("CLIENTE SPA, € 122,00 del 16/12/24: aperto su") !=
                         std::string::npos &&
                     words.find("ALTRO SPA") == std::string::npos
                 ? 0
                 : 3;
    });
  };
  ASSERT_EQ(print(false), std::vector<int>{0});

  sink_.Clear();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the entry saved"))
      << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  auto stored = find("2");
  EXPECT_FALSE(rt::AllTrim(stored->Text("PNOTA")).empty());
  EXPECT_EQ(journal::HeaderDate(*stored, "DATAPROT"), D(12, 16));

  EXPECT_EQ(print(true), std::vector<int>{0});
  EXPECT_THAT(documents::testsupport::CheckBooks(true), ::testing::IsEmpty());
}

}  // namespace
}  // namespace registers
