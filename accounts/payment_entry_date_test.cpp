#include "accounts/payment_entry_date.h"

#include <optional>

#include "accounts/journal_test_support.h"
#include "base/globals.h"
#include "settings/parac.h"

namespace accounts {
namespace {

using Event = rt::RecordingSink::Event;

rt::Date Day(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

// An entry of `causale` dated `date`: the question asked and answered
// `answer` (none: no question), and the date agreed.
struct EntryCase {
  const char* causale;
  rt::Date date;
  std::optional<bool> answer;
  std::optional<rt::Date> entry;
};

// The journal book printed to 10/03/24 and the sales register to 20/03/24:
// a supplier's payment is posted by a journal-only reason, a customer's
// receipt by one of the sales register.
class PaymentEntryDateTest : public journal::testsupport::JournalYearTest {
 protected:
  void SetUp() override {
    MakeJournalYear();
    shell::Glob().accounts.mastroC = " 1";
    shell::Glob().accounts.mastroF = " 2";
    Reason("INCASSO", "V", {{" 1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
    Reason("PAGAMENTO", "G", {{" 2", "FORNITORE", "D", "C"}, {" 4. 1.    1", "CASSA", "A", ""}});
    Printed("G", Day(2024, 3, 10));
    Printed("V", Day(2024, 3, 20));
  }
  static void Printed(const char* reg, const rt::Date& to) {
    ASSERT_TRUE(settings::WriteRegisterProgress(reg, {to, 1, ""}));
  }
  // The book printed to 31 December: an entry of that day is refused in
  // words ending with `said`, nothing asked.
  void ExpectRefusedAtTheYearsEnd(const std::optional<rt::Date>& agreed, const std::string& said) {
    EXPECT_EQ(agreed, std::nullopt);
    EXPECT_TRUE(sink_.Texts(Event::Question).empty());
    const std::vector<std::string> told = sink_.Texts(Event::Error);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("stampati fino al giorno 31/12/24"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find(said), std::string::npos) << told[0];
  }
};

TEST_F(PaymentEntryDateTest, TheRegisterOfThePaymentsReasonDecidesAndTheClerkIsOfferedTheDayAfter) {
  const EntryCase cases[] = {
      {"PAF", Day(2024, 3, 11), std::nullopt, Day(2024, 3, 11)},  // after the journal's print
      {"PAF", Day(2024, 3, 10), true, Day(2024, 3, 11)},          // on the printed day
      {"PVF", Day(2024, 3, 15), true, Day(2024, 3, 21)},          // the sales register printed further
      {"PVF", Day(2024, 3, 21), std::nullopt, Day(2024, 3, 21)},
      {"PVF", Day(2024, 3, 15), false, std::nullopt},             // No: nothing to write
      {"PVN", Day(2024, 3, 1), true, Day(2024, 3, 11)},           // no reason offered: the journal's date
      {"PAF", Day(2023, 12, 5), true, Day(2024, 3, 11)},          // the form dates it 01/01/24: printed
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(std::string(c.causale) + " " + rt::DTOC(c.date));
    sink_.Clear();
    if (c.answer) sink_.AnswerNext(*c.answer);
    EXPECT_EQ(PaymentEntryDate(c.causale, folders_.year, 2024, c.date), c.entry);
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      const rt::Date printed = std::string(c.causale) == "PVF" ? Day(2024, 3, 20) : Day(2024, 3, 10);
      EXPECT_NE(asked[0].find("stampati fino al giorno " + rt::DTOC(printed)), std::string::npos) << asked[0];
      EXPECT_NE(asked[0].find("data di registrazione " + rt::DTOC(printed + 1)), std::string::npos) << asked[0];
      EXPECT_NE(asked[0].find("il pagamento e il suo movimento contabile saranno registrati con data " +
                              rt::DTOC(printed + 1)),
                std::string::npos)
          << asked[0];
    }
    EXPECT_TRUE(sink_.Texts(Event::Error).empty());
  }
}

// A payment kept in a year its date is not of: its entry in this year's
// books takes the year's nearest day, and the payment with it, only on the
// clerk's Yes (No the default: nothing to write); never moved unasked.
TEST_F(PaymentEntryDateTest, APaymentDatedOutsideTheYearMovesOnlyOnTheClerksYes) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    sink_.Clear();
    sink_.AnswerNext(yes);
    EXPECT_EQ(PaymentEntryDate("PAF", folders_.year, 2024, Day(2025, 1, 5)),
              yes ? std::optional<rt::Date>(Day(2024, 12, 31)) : std::nullopt);
    EXPECT_EQ(sink_.Texts(Event::Question),
              std::vector<std::string>{"La data del pagamento (05/01/25) non è dell'anno 2024: il suo movimento "
                                       "contabile non può essere registrato il 05/01/25 nei registri del 2024.\rSe "
                                       "confermi, il pagamento e il suo movimento contabile saranno registrati con "
                                       "data 31/12/24.\rVuoi registrare il pagamento con data di registrazione "
                                       "31/12/24 ?"});
    EXPECT_TRUE(sink_.Texts(Event::Error).empty());
  }
}

TEST_F(PaymentEntryDateTest, ABookPrintedToTheYearsEndRefusesThePaymentInWords) {
  Printed("G", Day(2024, 12, 31));
  ExpectRefusedAtTheYearsEnd(PaymentEntryDate("PAF", folders_.year, 2024, Day(2024, 12, 31)),
                             "Il pagamento non è stato registrato.");
}

// An entry is held against every reason the proposal offers for it, since
// the clerk may pick any: a receipt's second reason and an invoice's second
// reason post into the registers printed furthest (25/03/24). A document is
// told in its own words: it and its entry take the day after the print, its
// own date unchanged; a No writes nothing and says so; a year printed to its
// end refuses it in words.
TEST_F(PaymentEntryDateTest, ADocumentOrPaymentTakesTheDayAfterTheLatestPrintAmongItsReasons) {
  Reason("INCASSO ESTERO", "E", {{" 1", "CLIENTE", "A", "C"}, {" 4. 1.    1", "CASSA", "D", ""}});
  Reason("FATTURA", "V", {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}});
  Reason("FATTURA ESTERA", "E", {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}});
  Reason("ACQUISTI", "A", {{" 2", "FORNITORE", "A", ""}, {"60. 1.    1", "COSTI", "D", ""}});
  Printed("E", Day(2024, 3, 25));
  const EntryCase cases[] = {
      {"PVF", Day(2024, 3, 22), true, Day(2024, 3, 26)},          // past the sales register, not the other
      {"BVF", Day(2024, 3, 22), true, Day(2024, 3, 26)},
      {"BVF", Day(2024, 3, 26), std::nullopt, Day(2024, 3, 26)},
      {"BVF", Day(2024, 3, 25), false, std::nullopt},             // No: nothing to write
      {"BAF", Day(2024, 3, 10), true, Day(2024, 3, 11)},          // the purchases' register is not printed
      {"BVN", Day(2024, 3, 5), true, Day(2024, 3, 11)},           // no reason offered: the journal's date
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(std::string(c.causale) + " " + rt::DTOC(c.date));
    sink_.Clear();
    if (c.answer) sink_.AnswerNext(*c.answer);
    const bool payment = c.causale[0] == 'P';
    EXPECT_EQ(payment ? PaymentEntryDate(c.causale, folders_.year, 2024, c.date)
                      : DocumentEntryDate(c.causale, folders_.year, 2024, c.date),
              c.entry);
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), c.answer ? 1u : 0u);
    if (c.answer && !payment) {
      const rt::Date after = c.entry.value_or(Day(2024, 3, 26));
      EXPECT_NE(asked[0].find("stampati fino al giorno " + rt::DTOC(after - 1)), std::string::npos) << asked[0];
      EXPECT_NE(asked[0].find("Il documento e il suo movimento contabile saranno registrati con data " +
                              rt::DTOC(after) + "; la data del documento non cambia"),
                std::string::npos)
          << asked[0];
    }
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    EXPECT_EQ(told, c.answer == false ? std::vector<std::string>{"Il documento non è stato salvato."}
                                      : std::vector<std::string>{});
    EXPECT_TRUE(sink_.Texts(Event::Error).empty());
  }
  sink_.Clear();
  Printed("G", Day(2024, 12, 31));
  ExpectRefusedAtTheYearsEnd(DocumentEntryDate("BAF", folders_.year, 2024, Day(2024, 12, 31)),
                             "Il documento non è stato salvato.");
}

// A payment's entry proposed before another desk's print took its day: Yes
// moves both to the day after; a No, or a print to the year's end, leaves
// the payment to be taken back (a payment and its entry stand together or
// neither), with words naming the print, and shows nothing itself.
TEST_F(PaymentEntryDateTest, AStoredPaymentsEntryMovesAfterThePrintOrThePaymentIsToBeTakenBack) {
  const struct {
    rt::Date printed;
    std::optional<bool> answer;
    std::optional<rt::Date> entry;
    const char* words;  // of the taking back ("" none)
  } cases[] = {
      {Day(2024, 12, 15), std::nullopt, Day(2024, 12, 16), ""},  // not printed
      {Day(2024, 12, 16), true, Day(2024, 12, 17), ""},
      {Day(2024, 12, 16), false, std::nullopt, "stampati in definitivo fino al giorno 16/12/24"},
      {Day(2024, 12, 31), std::nullopt, std::nullopt, "I registri contabili del 2024 sono stati stampati in "
                                                        "definitivo fino al giorno 31/12/24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rt::DTOC(c.printed));
    sink_.Clear();
    if (c.answer) sink_.AnswerNext(*c.answer);
    std::string takenBack;
    EXPECT_EQ(StoredPaymentEntryDateAfterPrint(c.printed, 2024, Day(2024, 12, 16), &takenBack), c.entry);
    EXPECT_EQ(sink_.Texts(Event::Question).size(), c.answer ? 1u : 0u);
    EXPECT_TRUE(sink_.Texts(Event::Error).empty() && sink_.Texts(Event::Warning).empty());
    if (c.words[0] == '\0') {
      EXPECT_EQ(takenBack, "");
    } else {
      EXPECT_NE(takenBack.find(c.words), std::string::npos) << takenBack;
      EXPECT_NE(takenBack.find("Il pagamento è stato annullato e non è registrato."), std::string::npos) << takenBack;
    }
  }
}

}  // namespace
}  // namespace accounts
