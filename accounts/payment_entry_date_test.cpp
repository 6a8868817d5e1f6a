#include "accounts/payment_entry_date.h"

#include <optional>

#include "accounts/journal_test_support.h"
#include "base/globals.h"
#include "settings/parac.h"

namespace accounts {
namespace {

using Event = rt::RecordingSink::Event;

rt::Date Day(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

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
};

TEST_F(PaymentEntryDateTest, TheRegisterOfThePaymentsReasonDecidesAndTheClerkIsOfferedTheDayAfter) {
  const struct Case {
    const char* causale;
    rt::Date date;
    std::optional<bool> answer;  // the question asked and answered so; none: no question
    std::optional<rt::Date> entry;
  } cases[] = {
      {"PAF", Day(2024, 3, 11), std::nullopt, Day(2024, 3, 11)},  // after the journal's print
      {"PAF", Day(2024, 3, 10), true, Day(2024, 3, 11)},          // on the printed day
      {"PVF", Day(2024, 3, 15), true, Day(2024, 3, 21)},          // the sales register printed further
      {"PVF", Day(2024, 3, 21), std::nullopt, Day(2024, 3, 21)},
      {"PVF", Day(2024, 3, 15), false, std::nullopt},             // No: nothing to write
      {"PVN", Day(2024, 3, 1), true, Day(2024, 3, 11)},           // no reason offered: the journal's date
      {"PAF", Day(2025, 1, 5), std::nullopt, Day(2025, 1, 5)},    // the form dates it 31/12/24: not printed
      {"PAF", Day(2023, 12, 5), true, Day(2024, 3, 11)},          // the form dates it 01/01/24: printed
  };
  for (const Case& c : cases) {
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

TEST_F(PaymentEntryDateTest, ABookPrintedToTheYearsEndRefusesThePaymentInWords) {
  Printed("G", Day(2024, 12, 31));
  EXPECT_EQ(PaymentEntryDate("PAF", folders_.year, 2024, Day(2024, 12, 31)), std::nullopt);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  const std::vector<std::string> told = sink_.Texts(Event::Error);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("stampati fino al giorno 31/12/24"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("Il pagamento non è stato registrato."), std::string::npos) << told[0];
}

}  // namespace
}  // namespace accounts
