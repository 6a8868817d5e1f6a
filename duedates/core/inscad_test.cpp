#include "duedates/core/inscad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/record_write.h"
#include "duedates/core/duedates_test_support.h"
#include "duedates/core/todo_lock.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/failing_writes.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace duedates {
namespace {

using testsupport::D;

class InscadTest : public testsupport::DueDatesTest {
 protected:
  void SetUp() override {
    DueDatesTest::SetUp();
    AddTerm({"RB", "RIBA 30 60 90", {"30", "60", "90"}, false, true});
    AddTerm({"BO", "BONIFICO 30", {"30"}});
    AddTerm({"TRE", "RIMESSA 3 RATE", {"0", "30", "60"}});
    AddTerm({"IV1", "RIMESSA IVA PRIMA", {"0", "30"}, false, false, true});
  }
  static InscadArgs Sale(const char* code = "RB", double taxable = 1000, double vat = 220) {
    InscadArgs a;
    a.subject = "ROSSI SPA";
    a.paymentCode = code;
    a.protocol = "         123";
    a.number = "12";
    a.date = D(2024, 11, 15);
    a.taxable = taxable;
    a.vat = vat;
    a.causale = "PVF";
    a.postToJournal = true;
    return a;
  }
  std::string YearFolderFile() {
    TODO t({}, true, true);
    return t.Path();
  }
  struct Row {
    rt::Date data;
    double importo;
    std::string ndoc, nprot, pnota, cat, ok, causale, despag;
    bool paga, pnotaok;
    rt::Date datadoc;
  };
  std::vector<Row> Rows(const std::string& folder = {}) {
    return All(
        [](TODO& t) {
          return Row{t.DATA(),   t.IMPORTO(), t.NDOC(),    t.N_PROT(), t.P_NOTA(), rt::RTrim(t.CAT()),
                     t.OK(),     t.CAUSALE(), rt::RTrim(t.DESPAG()), t.PAGA(), t.PNOTAOK(), t.DATADOC()};
        },
        folder);
  }
};

TEST_F(InscadTest, SalesInvoiceWritesOneOpenBankReceiptPerInstalment) {
  const auto rows = INSCAD(Sale(), D(2024, 12, 1));
  ASSERT_EQ(rows.size(), 3u);
  const auto stored = Rows();
  ASSERT_EQ(stored.size(), 3u);
  const rt::Date due[] = {D(2024, 12, 15), D(2025, 1, 14), D(2025, 2, 13)};
  // Every share but the last is cut to the cent; the last takes the rest.
  const double amount[] = {406.66, 406.66, 406.68};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stored[i].data, due[i]);
    EXPECT_DOUBLE_EQ(stored[i].importo, amount[i]);
    EXPECT_EQ(stored[i].ndoc, "        12/2024");
    EXPECT_EQ(stored[i].nprot, "         123");
    EXPECT_EQ(rt::AllTrim(stored[i].pnota), "");
    EXPECT_EQ(stored[i].cat, "Ri.Ba.");
    EXPECT_EQ(stored[i].ok, "A");
    EXPECT_EQ(stored[i].causale, "PVF");
    EXPECT_EQ(stored[i].despag, "RIBA 30 60 90");
    EXPECT_FALSE(stored[i].paga);
    EXPECT_TRUE(stored[i].pnotaok);
    EXPECT_EQ(stored[i].datadoc, D(2024, 11, 15));
  }
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(InscadTest, PurchaseNumberIsStoredAsTypedAndOtherTermsHaveNoCategory) {
  InscadArgs a = Sale("BO");
  a.causale = "PAF";
  a.number = "A-77";
  a.payable = true;
  ASSERT_EQ(INSCAD(a).size(), 1u);
  const auto stored = Rows();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(rt::RTrim(stored[0].ndoc), "A-77");
  EXPECT_EQ(stored[0].cat, "");
  EXPECT_TRUE(stored[0].paga);
}

TEST_F(InscadTest, AmountsSplitToTheCentAndVatOnFirstInstalment) {
  struct Case {
    const char* code;
    double taxable, vat;
    std::vector<double> amounts;
  };
  const Case cases[] = {
      {"TRE", 100, 0, {33.33, 33.33, 33.34}},
      {"IV1", 1000, 220, {720.00, 500.00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    InscadArgs a = Sale(c.code, c.taxable, c.vat);
    a.protocol = c.code;
    const auto rows = INSCAD(a);
    ASSERT_EQ(rows.size(), c.amounts.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_DOUBLE_EQ(rows[i].amount, c.amounts[i]);
  }
}

TEST_F(InscadTest, NothingForANonPositiveTotalOrAMissingTerm) {
  struct Case {
    const char* code;
    double taxable, vat;
  };
  const Case cases[] = {{"RB", 0, 0}, {"RB", -100, -22}, {"", 100, 22}, {"ZZZ", 100, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_TRUE(INSCAD(Sale(c.code, c.taxable, c.vat)).empty());
  }
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(InscadTest, ComputeOnlyWritesNothing) {
  InscadArgs a = Sale();
  a.write = false;
  EXPECT_EQ(INSCAD(a).size(), 3u);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(InscadTest, ASecondCallFindsTheFirstAndWritesNothing) {
  ASSERT_EQ(INSCAD(Sale()).size(), 3u);
  // From the save: silent.
  const auto again = INSCAD(Sale());
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0].due, D(2024, 12, 15));
  EXPECT_DOUBLE_EQ(again[2].amount, 406.68);
  EXPECT_TRUE(again[0].descrizione.empty());
  EXPECT_FALSE(again[0].riba);
  EXPECT_TRUE(sink_.Entries().empty());
  // From the due-dates button: told they exist.
  InscadArgs button = Sale();
  button.message = true;
  EXPECT_EQ(INSCAD(button).size(), 3u);
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_NE(sink_.Entries()[0].text.find("già inserite nell'agenda !"), std::string::npos);
  // A changed total: always told, still nothing written.
  EXPECT_EQ(INSCAD(Sale("RB", 2000, 440)).size(), 3u);
  ASSERT_EQ(sink_.Entries().size(), 2u);
  EXPECT_NE(sink_.Entries()[1].text.find("NON coincide"), std::string::npos);
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(InscadTest, AnotherDocumentWithTheSameProtocolIsNotTaken) {
  ASSERT_EQ(INSCAD(Sale()).size(), 3u);
  InscadArgs other = Sale("BO");
  other.number = "13";
  EXPECT_EQ(INSCAD(other).size(), 1u);
  EXPECT_EQ(Rows().size(), 4u);
}

// A document renamed (number or date) while some of its due dates kept the
// former name: they are its own, and none is made under the new name, the
// user told; without a former name that has due dates, the new name's are made.
TEST_F(InscadTest, DueDatesLeftUnderTheFormerNameAreNeverMadeAgain) {
  ASSERT_EQ(INSCAD(Sale()).size(), 3u);
  const std::string former = DueDateNumber(Sale(), shell::Glob().workingYear);
  for (const auto& [what, renamed] : std::vector<std::pair<const char*, std::function<void(InscadArgs&)>>>{
           {"a new date", [](InscadArgs& a) { a.date = D(2024, 11, 14); }},
           {"a new number", [](InscadArgs& a) { a.number = "13"; }}}) {
    SCOPED_TRACE(what);
    sink_.Clear();
    InscadArgs a = Sale();
    renamed(a);
    a.formerly.emplace(former, D(2024, 11, 15));
    EXPECT_FALSE(DueDatesMissing(a));
    EXPECT_TRUE(INSCAD(a).empty());
    EXPECT_EQ(Rows().size(), 3u);
    ASSERT_EQ(sink_.Entries().size(), 1u);
    EXPECT_EQ(sink_.Entries()[0].text.rfind("Le scadenze del documento portano ancora il numero o la data di prima", 0),
              0u);
  }
  InscadArgs moved = Sale();
  moved.date = D(2024, 11, 14);
  moved.formerly.emplace(former, D(2024, 11, 1));
  EXPECT_EQ(INSCAD(moved).size(), 3u);
  EXPECT_EQ(Rows().size(), 6u);
}

TEST_F(InscadTest, InstalmentsGoToTheYearTheyFallInWhenItsFolderExists) {
  AddYear("2025");
  ASSERT_EQ(INSCAD(Sale()).size(), 3u);
  const auto here = Rows();
  const auto next = Rows(YearFolder("2025"));
  ASSERT_EQ(here.size(), 1u);
  EXPECT_EQ(here[0].data, D(2024, 12, 15));
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].data, D(2025, 1, 14));
  EXPECT_EQ(next[1].data, D(2025, 2, 13));
  // The scan covers the later year: all three are found, nothing is added.
  EXPECT_EQ(INSCAD(Sale()).size(), 3u);
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(Rows().size() + Rows(YearFolder("2025")).size(), 3u);
}

TEST_F(InscadTest, InstalmentsAreWrittenAllOrNoneAndAFailureIsReported) {
  AddYear("2025");
  // The later year's table damaged beyond opening: nothing is written in the working year either.
  for (const auto& f : std::filesystem::directory_iterator(YearFolder("2025"))) {
    const std::string name = f.path().filename().string();
    if (name.rfind("todo.", 0) == 0) std::filesystem::remove(f.path());
  }
  ASSERT_TRUE(testing_support::WriteFileBytes(YearFolder("2025") + "todo.tdz", "not a table"));
  EXPECT_TRUE(INSCAD(Sale()).empty());
  EXPECT_TRUE(Rows().empty()) << "the instalment of 2024 is not written alone";
  const auto warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("l'agenda dell'anno 2025 non si apre"), std::string::npos) << warnings.back();
  // Once the table is back, the due dates are written whole.
  std::filesystem::remove(YearFolder("2025") + "todo.tdz");
  data::TableFolders later = folders_;
  later.year = YearFolder("2025");
  data::testsupport::MakeTables(later, {"TODO"});
  sink_.Clear();
  EXPECT_EQ(INSCAD(Sale()).size(), 3u);
  EXPECT_EQ(Rows().size() + Rows(YearFolder("2025")).size(), 3u);
  EXPECT_TRUE(sink_.Entries().empty());
}

// A disk that fills up at any write of the instalments, and stays full so
// that taking back what was written fails too: the list that comes back is
// exactly what the agenda keeps, and the message names each due date left.
// Each fill level runs in a child process, from a fresh agenda; the levels
// grow apart as they rise (every one with ZUBO_DISK_FULL_EVERY_WRITE).
TEST_F(InscadTest, ADiskFullAtAnyWriteLeavesNoInstalmentUnsaid) {
  const bool every = std::getenv("ZUBO_DISK_FULL_EVERY_WRITE") != nullptr;
  int levels = 0;
  int leftBehind = 0;
  for (uint64_t n = 1;; n += every ? 1 : 1 + n / 4, ++levels) {
    for (const auto& f : std::filesystem::directory_iterator(folders_.year)) {
      if (f.path().filename().string().rfind("todo.", 0) == 0) std::filesystem::remove(f.path());
    }
    data::testsupport::MakeTables(folders_, {"TODO"});
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      testing_support::FailWritesFrom(n, ENOSPC);
      const auto rows = INSCAD(Sale(), D(2024, 12, 1));
      const auto stored = Rows();
      if (stored.size() != rows.size()) return 1;
      for (size_t i = 0; i < rows.size(); ++i) {
        if (stored[i].data != rows[i].due || rt::Round(stored[i].importo - rows[i].amount, 2) != 0) return 1;
      }
      const auto warnings = sink_.Texts(rt::RecordingSink::Event::Warning);
      if (warnings.empty()) return rows.size() == 3 ? 3 : 2;
      if (warnings.size() != 1) return 2;
      for (const auto& row : rows) {
        if (warnings[0].find(rt::DTOC(row.due)) == std::string::npos) return 2;
      }
      return rows.empty() ? 0 : 4;
    });
    if (status == std::vector<int>{3}) break;
    ASSERT_TRUE(status == std::vector<int>{0} || status == std::vector<int>{4})
        << "disk full from write " << n << ": " << (status.empty() ? -9 : status[0]);
    leftBehind += status[0] == 4;
  }
  EXPECT_GT(levels, 3);
  EXPECT_GT(leftBehind, 0) << "no fill level left a due date behind: the case is not reached";
}

TEST_F(InscadTest, WithoutTheLaterFolderEverythingStaysInTheWorkingYear) {
  ASSERT_EQ(INSCAD(Sale()).size(), 3u);
  EXPECT_EQ(Rows().size(), 3u);
}

// A document stored without a date (by an earlier version) has its due
// dates dated on the day they were made; they are its own on any later day,
// found again and never made twice.
TEST_F(InscadTest, AnEmptyDocumentDateIsTodayAndIsFoundAgainOnAnyDay) {
  InscadArgs a = Sale("BO");
  a.date = rt::Date();
  ASSERT_EQ(INSCAD(a, D(2024, 3, 1)).size(), 1u);
  const auto stored = Rows();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].datadoc, D(2024, 3, 1));
  EXPECT_EQ(stored[0].data, D(2024, 3, 31));
  EXPECT_EQ(INSCAD(a, D(2024, 3, 1)).size(), 1u);
  EXPECT_EQ(INSCAD(a, D(2024, 4, 9)).size(), 1u);
  EXPECT_FALSE(DueDatesMissing(a, D(2024, 4, 9)));
  EXPECT_EQ(Rows().size(), 1u) << "made again on a later day";
}

TEST_F(InscadTest, AJournalEntryKeepsItsWholeProtocolAndIsFoundAgain) {
  InscadArgs a = Sale("BO");
  a.origin = DueOrigin::kJournalEntry;
  a.protocol = "    12345678";
  a.causale = "PVF";
  ASSERT_EQ(INSCAD(a).size(), 1u);
  const auto stored = Rows();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].pnota, "    12345678");
  EXPECT_EQ(rt::AllTrim(stored[0].nprot), "");
  // Journal entries keep their number as given.
  EXPECT_EQ(rt::RTrim(stored[0].ndoc), "12");
  EXPECT_EQ(INSCAD(a).size(), 1u);
  EXPECT_EQ(Rows().size(), 1u);
  // A document with the same protocol is another thing.
  InscadArgs doc = Sale("BO");
  doc.protocol = a.protocol;
  EXPECT_EQ(INSCAD(doc).size(), 1u);
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(InscadTest, AnotherWorkstationCreatingDueDatesMakesThisOneWaitThenGiveUp) {
  TodoFileLock elsewhere(YearFolderFile(), TodoLock::kInstalments);
  ASSERT_TRUE(elsewhere.Held());
  EXPECT_TRUE(INSCAD(Sale()).empty());
  EXPECT_TRUE(Rows().empty());
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_NE(sink_.Entries()[0].text.find("Riprovare"), std::string::npos);
  EXPECT_GE(clock_.ElapsedMs(), 4000);
}

// Two due dates settled in the agenda on one day, each with a payment of
// its own (50,00 and 100,00, less than they ask): each stays settled while
// its own payment stands, in whatever order the payments are read, and
// opens again when its payment goes or is lowered.
TEST_F(InscadTest, EachDueDateSettledWithItsOwnPaymentKeepsIt) {
  InscadArgs sale = Sale("TRE", 382.98, 84.26);
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  const rt::Date day = D(2024, 12, 1);
  const auto settledInTheAgenda = [&](uint32_t recno, double own) {
    TODO t;
    ASSERT_TRUE(t.GoTo(recno));
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return SettleCurrent(t, day, true) && t.KeepOwnPayment(own); }),
              data::WriteResult::kWritten);
  };
  const struct {
    const char* what;
    std::vector<CoverPayment> payments;
    std::vector<std::string> states;
  } cases[] = {
      {"in their order", {{day, 50}, {day, 100}}, {"X", "X", "A"}},
      {"the other way round", {{day, 100}, {day, 50}}, {"X", "X", "A"}},
      {"the second's payment deleted", {{day, 50}}, {"X", "A", "A"}},
      {"the first's payment lowered", {{day, 40}, {day, 100}}, {"A", "X", "A"}},
      {"both gone, one of another day", {{D(2024, 12, 2), 150}}, {"A", "A", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settledInTheAgenda(1, 50);
    settledInTheAgenda(2, 100);
    DueCover cover;
    cover.payments = c.payments;
    cover.paymentCode = "TRE";
    cover.taxable = sale.taxable;
    cover.vat = sale.vat;
    SettlePaidDueDates(sale.protocol, sale.date, cover, D(2024, 12, 5));
    EXPECT_EQ(All([](TODO& t) { return rt::AllTrim(t.OK()); }), c.states);
  }
}

// Due dates settled in the agenda that name their payments: each claims
// its own record, up to its amount, whatever other payment of that day
// stands; gone or lowered below what the settlement recorded, it is an
// ordinary instalment, and raised it pays it whole before the rest goes on.
TEST_F(InscadTest, EachDueDateSettledWithANamedPaymentKeepsThatOne) {
  InscadArgs sale = Sale("TRE", 382.98, 84.26);
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  const rt::Date day = D(2024, 12, 1);
  const std::string first = PaymentLink("2024", "41"), second = PaymentLink("2024", "42"),
                    other = PaymentLink("2024", "43");
  const auto settledInTheAgenda = [&](uint32_t recno, double own, const std::string& payment) {
    TODO t;
    ASSERT_TRUE(t.GoTo(recno));
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) {
                return SettleCurrent(t, day, true) && t.KeepOwnPayment(own, payment);
              }),
              data::WriteResult::kWritten);
  };
  const struct {
    const char* what;
    std::vector<CoverPayment> payments;
    std::vector<std::string> states;
  } cases[] = {
      {"both stand", {{day, 50, first}, {day, 100, second}}, {"X", "X", "A"}},
      {"the second's deleted, a larger payment of that day stands", {{day, 50, first}, {day, 150, other}},
       {"X", "A", "A"}},
      {"the first's lowered below what it recorded", {{day, 40, first}, {day, 100, second}}, {"A", "X", "A"}},
      {"the first's raised: it pays it whole, the rest no instalment", {{day, 250, first}, {day, 100, second}},
       {"X", "X", "A"}},
      {"the first's raised to pay the last too", {{day, 311.50, first}, {day, 100, second}}, {"X", "X", "X"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t recno = 1; recno <= 3; ++recno) {
      TODO t;
      ASSERT_TRUE(t.GoTo(recno));
      ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) {
                  return t.OK(kOpen) && t.DATA_OK(rt::Date()) && t.RBOK("") && t.KeepOwnPayment(0) &&
                         t.KeepPartPaid(0);
                }),
                data::WriteResult::kWritten);
    }
    settledInTheAgenda(1, 50, first);
    settledInTheAgenda(2, 100, second);
    DueCover cover;
    cover.payments = c.payments;
    cover.paymentCode = "TRE";
    cover.taxable = sale.taxable;
    cover.vat = sale.vat;
    SettlePaidDueDates(sale.protocol, sale.date, cover, D(2024, 12, 5));
    EXPECT_EQ(All([](TODO& t) { return rt::AllTrim(t.OK()); }), c.states);
  }
}

// An invoice of 467,24 in three instalments (155,74 + 155,74 + 155,76):
// its credit notes come off the latest open due dates first and come back
// where they were taken when they go (to a paid one as a new open due
// date); the payments alone settle what is left.
TEST_F(InscadTest, CreditNotesLowerTheLatestOpenDueDatesAndGiveBackExactly) {
  InscadArgs sale = Sale("TRE", 382.98, 84.26);
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  const auto amounts = [&] {
    return All([](TODO& t) { return std::pair<double, std::string>(rt::Round(t.IMPORTO(), 2), t.OK()); });
  };
  using A = std::vector<std::pair<double, std::string>>;
  const auto settle = [&](double paid, double credited) {
    DueCover c;
    c.paid = paid;
    c.credited = credited;
    c.paymentCode = "TRE";
    c.taxable = sale.taxable;
    c.vat = sale.vat;
    return SettlePaidDueDates(sale.protocol, sale.date, c, D(2024, 12, 1));
  };
  struct Step {
    const char* what;
    double paid, credited;
    A expected;
    const char* told;
  };
  const Step steps[] = {
      {"a partial credit note", 0, 149.94, {{155.74, "A"}, {155.74, "A"}, {5.82, "A"}}, nullptr},
      {"a second one", 0, 200, {{155.74, "A"}, {111.50, "A"}, {0, "X"}}, nullptr},
      {"the second deleted", 0, 149.94, {{155.74, "A"}, {155.74, "A"}, {5.82, "A"}}, nullptr},
      {"a payment of the first", 155.74, 149.94, {{155.74, "X"}, {155.74, "A"}, {5.82, "A"}}, nullptr},
      {"the rest paid", 317.30, 149.94, {{155.74, "X"}, {155.74, "X"}, {5.82, "X"}}, nullptr},
      {"the credit note deleted", 317.30, 0,
       {{155.74, "X"}, {155.74, "X"}, {5.82, "X"}, {149.94, "A"}},
       "quanto le note di credito le avevano tolto (€ 149,94) torna in una nuova scadenza"},
      {"the rest paid", 467.24, 0, {{155.74, "X"}, {155.74, "X"}, {5.82, "X"}, {149.94, "X"}}, nullptr},
      {"then credited", 467.24, 100, {{155.74, "X"}, {155.74, "X"}, {5.82, "X"}, {149.94, "X"}},
       "€ 100,00 delle note di credito non riducono"},
      {"payments taken back, credit above all", 0, 500, {{0, "X"}, {0, "X"}, {0, "X"}, {0, "X"}},
       "€ 32,76 delle note di credito"},
      // Each due date gets back what it lost, the two of the last date too.
      {"nothing left", 0, 0, {{155.74, "A"}, {155.74, "A"}, {5.82, "A"}, {149.94, "A"}}, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    sink_.Clear();
    settle(s.paid, s.credited);
    EXPECT_EQ(amounts(), s.expected);
    if (s.told == nullptr) {
      EXPECT_TRUE(sink_.Entries().empty());
    } else {
      ASSERT_EQ(sink_.Entries().size(), 1u);
      EXPECT_NE(sink_.Entries()[0].text.find(s.told), std::string::npos) << sink_.Entries()[0].text;
    }
  }

  // The last one presented to the bank keeps its amount; the user is told.
  {
    TODO t;
    t.SetOrder("DATA");
    for (t.GoBottom(); t.IMPORTO() <= 0; t.Skip(-1)) {
    }
    ASSERT_TRUE(t.RLock());
    ASSERT_TRUE(t.NFLUP("7") && t.RBOK("G") && t.Commit());
    t.Unlock();
  }
  sink_.Clear();
  settle(0, 149.94);
  EXPECT_EQ(amounts(), (A{{155.74, "A"}, {11.62, "A"}, {0, "X"}, {149.94, "A"}}));
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_NE(sink_.Entries()[0].text.find("14/01/2025 (€ 149,94) è già presentata in banca"), std::string::npos)
      << sink_.Entries()[0].text;
}

// Made after a credit note: its amount comes off the latest instalments,
// one it takes whole written settled; found again, they agree with the
// document less its credit notes.
TEST_F(InscadTest, DueDatesMadeAfterACreditNoteLeaveItOut) {
  InscadArgs sale = Sale("TRE", 382.98, 84.26);
  sale.credited = 200;
  const auto rows = INSCAD(sale, D(2024, 12, 1));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows[2].amount, 0);
  const auto stored = Rows();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_DOUBLE_EQ(stored[0].importo, 155.74);
  EXPECT_DOUBLE_EQ(stored[1].importo, 111.50);
  EXPECT_DOUBLE_EQ(stored[2].importo, 0);
  EXPECT_EQ(stored[1].ok, "A");
  EXPECT_EQ(stored[2].ok, "X");
  sale.message = true;
  EXPECT_EQ(INSCAD(sale).size(), 3u);
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_NE(sink_.Entries()[0].text.find("già inserite nell'agenda !"), std::string::npos);
}

// A later year whose agenda was made before the due dates kept what the
// credit notes took off them: its due dates are written all the same, and
// what was taken there comes back as far as the plan's instalment lacks it.
TEST_F(InscadTest, ALaterYearsOlderAgendaTakesDueDatesAndGivesBackByThePlan) {
  AddYear("2025");
  for (const auto& f : std::filesystem::directory_iterator(YearFolder("2025"))) {
    if (f.path().filename().string().rfind("todo.", 0) == 0) std::filesystem::remove(f.path());
  }
  data::TableDef older = *data::FindTable("TODO");
  // Its structure before IMPNC and every field added after it.
  size_t kept = 0;
  while (kept < older.fields.size() && older.fields[kept].name != "IMPNC") ++kept;
  ASSERT_LT(kept, older.fields.size());
  older.fields = older.fields.first(kept);
  const data::TableDef* entries[] = {&older};
  ASSERT_EQ(data::CREAMYDB(YearFolder("2025"), entries, true, {}), "");
  {
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(YearFolder("2025"), "todo", false));
    std::vector<db::OrderSpec> specs;
    for (const data::TagDef& tag : older.tags) {
      specs.push_back({std::string(tag.name), std::string(tag.keyExpr), "", false, "", {}, 1000});
    }
    ASSERT_EQ(t.CreateOrders(specs), static_cast<int>(specs.size()));
  }

  InscadArgs sale = Sale("TRE", 403.15, 88.69);
  sale.credited = 250;
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  const auto amounts = [&] {
    std::vector<std::pair<double, std::string>> out;
    for (const auto& folder : {std::string(), YearFolder("2025")}) {
      for (const Row& r : Rows(folder)) out.emplace_back(rt::Round(r.importo, 2), r.ok);
    }
    return out;
  };
  using A = std::vector<std::pair<double, std::string>>;
  EXPECT_EQ(amounts(), (A{{163.94, "A"}, {77.90, "A"}, {0, "X"}}));
  DueCover c;
  c.paymentCode = "TRE";
  c.taxable = sale.taxable;
  c.vat = sale.vat;
  sink_.Clear();
  SettlePaidDueDates(sale.protocol, sale.date, c, D(2024, 12, 1));
  EXPECT_EQ(amounts(), (A{{163.94, "A"}, {163.94, "A"}, {163.96, "A"}}));
  EXPECT_TRUE(sink_.Entries().empty());
}

// Amounts changed by hand stay while no credit note is there; due dates that
// are not the plan's keep theirs and a credit note is named to the user.
TEST_F(InscadTest, DueDatesNotThePlansKeepTheirAmounts) {
  InscadArgs sale = Sale("TRE", 382.98, 84.26);
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  {
    TODO t;
    t.SetOrder("DATA");
    t.GoTop();
    ASSERT_TRUE(t.RLock());
    ASSERT_TRUE(t.IMPORTO(200) && t.Commit());
    t.Unlock();
  }
  DueCover c;
  c.paymentCode = "TRE";
  c.taxable = sale.taxable;
  c.vat = sale.vat;
  SettlePaidDueDates(sale.protocol, sale.date, c, D(2024, 12, 1));
  EXPECT_DOUBLE_EQ(Rows()[0].importo, 200);
  EXPECT_TRUE(sink_.Entries().empty());

  // Above the document's total they tell nothing of what a credit took; on
  // another plan's dates neither.
  for (const char* code : {"TRE", "BO"}) {
    SCOPED_TRACE(code);
    sink_.Clear();
    c.paymentCode = code;
    c.credited = 50;
    SettlePaidDueDates(sale.protocol, sale.date, c, D(2024, 12, 1));
    const auto rows = Rows();
    EXPECT_DOUBLE_EQ(rows[0].importo, 200);
    EXPECT_DOUBLE_EQ(rows[2].importo, 155.76);
    ASSERT_EQ(sink_.Entries().size(), 1u);
    EXPECT_NE(sink_.Entries()[0].text.find("vanno tolte a mano"), std::string::npos);
  }
}

// The last due date moved by hand is no longer the plan's: a credit note is
// named to be taken off by hand only for what of it the due dates still ask
// beyond what the document owes, nothing once the clerk took it off.
TEST_F(InscadTest, ACreditNoteOnDueDatesMovedByHandIsNamedForWhatTheyStillAsk) {
  InscadArgs sale = Sale("TRE", 382.98, 84.26);
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  const auto lastDue = [](const std::function<bool(TODO&)>& write) {
    TODO t;
    t.SetOrder("DATA");
    t.GoBottom();
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return write(t); }), data::WriteResult::kWritten);
  };
  lastDue([](TODO& t) { return t.DATA(D(2025, 3, 10)); });
  DueCover c;
  c.paymentCode = "TRE";
  c.taxable = sale.taxable;
  c.vat = sale.vat;
  c.credited = 50;
  struct Case {
    double lowered;  // by the clerk, off the last due date
    const char* told;
  };
  for (const Case& k : {Case{0, "(€ 50,00) vanno tolte a mano"}, Case{20, "(€ 30,00) vanno tolte a mano"},
                        Case{50, nullptr}}) {
    SCOPED_TRACE(k.lowered);
    lastDue([&](TODO& t) { return t.IMPORTO(rt::Round(155.76 - k.lowered, 2)); });
    sink_.Clear();
    SettlePaidDueDates(sale.protocol, sale.date, c, D(2024, 12, 1));
    EXPECT_DOUBLE_EQ(Rows()[2].importo, rt::Round(155.76 - k.lowered, 2));
    if (k.told == nullptr) {
      EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
      continue;
    }
    ASSERT_EQ(sink_.Entries().size(), 1u);
    EXPECT_NE(sink_.Entries()[0].text.find(k.told), std::string::npos) << sink_.Entries()[0].text;
  }
}

// Payments against an invoice of three instalments (155,74 + 155,74 +
// 155,76) where one was settled with its own payment (at the bank with the
// clerk's yes, or in the agenda for another amount) or is at the bank.
class OwnPaymentTest : public InscadTest {
 protected:
  void SetUp() override {
    InscadTest::SetUp();
    ASSERT_EQ(INSCAD(sale_, D(2024, 11, 15)).size(), 3u);
  }
  void Present(uint32_t recno) {
    TODO t;
    ASSERT_TRUE(t.GoTo(recno));
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.NFLUP("2400001") && t.RBOK("G") && t.PROTRI("17"); }),
              data::WriteResult::kWritten);
  }
  void SettleInTheAgenda(uint32_t recno, const rt::Date& day, double own) {
    TODO t;
    ASSERT_TRUE(t.GoTo(recno));
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return SettleCurrent(t, day, false) && t.KeepOwnPayment(own); }),
              data::WriteResult::kWritten);
  }
  void Reconcile(const std::vector<CoverPayment>& payments, const rt::Date& on, bool askAtBank = false,
                 const std::string& typed = {}) {
    DueCover cover;
    cover.payments = payments;
    cover.paymentCode = "TRE";
    cover.taxable = sale_.taxable;
    cover.vat = sale_.vat;
    cover.askAtBank = askAtBank;
    cover.typed = typed;
    SettlePaidDueDates(sale_.protocol, sale_.date, cover, on);
  }
  std::vector<std::string> States() { return All([](TODO& t) { return rt::AllTrim(t.OK()); }); }
  std::vector<double> Own() { return All([](TODO& t) { return rt::Round(t.IMPPAG(), 2); }); }

  InscadArgs sale_ = Sale("TRE", 382.98, 84.26);
};

// A payment of two instalments, the first at the bank: by default the two
// others are settled; with the clerk's yes the one at the bank and the
// next, and the one at the bank keeps the payment when it is lowered to it.
// Later roads ask nothing and leave them so.
TEST_F(OwnPaymentTest, APaymentOfTwoInstalmentsOneAtTheBank) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    TODO t;
    for (uint32_t recno = 1; recno <= 3; ++recno) {
      ASSERT_TRUE(t.GoTo(recno));
      ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) {
                  return t.OK(kOpen) && t.DATA_OK(rt::Date()) && t.RBOK("") && t.KeepOwnPayment(0) &&
                         t.KeepPartPaid(0);
                }),
                data::WriteResult::kWritten);
    }
    Present(1);
    const rt::Date day = D(2024, 12, 1);
    const double paid = yes ? 311.48 : 311.50;
    const std::vector<std::string> states = yes ? std::vector<std::string>{"X", "X", "A"}
                                                : std::vector<std::string>{"A", "X", "X"};
    sink_.Clear();
    sink_.AnswerNext(yes);
    Reconcile({{day, paid}}, day, true);
    EXPECT_EQ(States(), states);
    EXPECT_EQ(Own(), (std::vector<double>{yes ? 155.74 : 0, 0, 0}));
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question).size(), 1u);
    Reconcile({{day, paid}}, D(2024, 12, 2));
    EXPECT_EQ(States(), states);
    if (yes) {
      Reconcile({{day, 155.74}}, D(2024, 12, 3));
      EXPECT_EQ(States(), (std::vector<std::string>{"X", "A", "A"}));
    }
  }
}

// While the clerk reads the question about the instalment at the bank, a
// colleague records the bank's outcome: the bank's payment settled it. The
// clerk's yes then changes nothing of it, the clerk is told, and the
// payment settles the next instalment as it does by default.
TEST_F(OwnPaymentTest, AnInstalmentTheBankSettledWhileTheClerkWasAskedKeepsTheBanksPayment) {
  Present(1);
  class Colleague final : public rt::ForwardingSink {
   public:
    using ForwardingSink::ForwardingSink;
    bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
      TODO t;
      EXPECT_TRUE(t.GoTo(1));
      EXPECT_EQ(data::UpdateRecord(t, [&](db::DbServer&) {
                  return SettleCurrent(t, D(2024, 12, 15), false) && t.RBOK("R") && t.NFLUE("2400002");
                }),
                data::WriteResult::kWritten);
      return ForwardingSink::Ask(title, text, defaultYes);
    }
  } colleague(sink_);
  rt::ScopedMessageSink guard(colleague);
  sink_.AnswerNext(true);
  const rt::Date day = D(2024, 12, 1);
  Reconcile({{day, 155.74}}, day, true);
  EXPECT_EQ(All([](TODO& t) { return rt::AllTrim(t.OK()) + "|" + rt::AllTrim(t.RBOK()) + "|" + rt::DTOC(t.DATA_OK()); }),
            (std::vector<std::string>{"X|R|15/12/24", "X||01/12/24", "A||  /  /  "}));
  EXPECT_EQ(Own(), (std::vector<double>{0, 0, 0}));
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("cambiata da un altro operatore"), std::string::npos) << told[0];
}

TEST_F(OwnPaymentTest, TheBanksInstalmentAndPartOfTheNextNoThenYes) {
  Present(1);
  const rt::Date day = D(2024, 12, 1), next = D(2024, 12, 5);
  sink_.AnswerNext(false);
  Reconcile({{day, 200}}, day, true);
  EXPECT_EQ(States(), (std::vector<std::string>{"A", "X", "A"}));
  sink_.AnswerNext(true);
  Reconcile({{day, 200}, {next, 111.48}}, next, true);
  EXPECT_EQ(States(), (std::vector<std::string>{"X", "X", "A"}));
  Reconcile({{day, 200}, {next, 111.48}}, D(2024, 12, 6));
  EXPECT_EQ(States(), (std::vector<std::string>{"X", "X", "A"}));
  EXPECT_EQ(sink_.PendingAnswers(), 0u);
}

// A receipt at the bank paid in goes, the clerk's yes given to the last:
// the money that settled it is that payment and what the payments recorded
// before it paid beyond the instalments due before it that they settled.
// It stays settled while that money stands, whatever a later payment
// does; one of its earlier payments lowered, it goes back to the bank and
// an instalment due before it keeps what the payments had settled it with.
// Each step: the payments as they now stand (the last typed, the clerk's
// yes given, or a later reconciliation asking nothing) and the states.
struct GoesStep {
  std::vector<std::pair<const char*, double>> payments;  // record, amount
  bool typed;
  std::vector<std::string> states;
};
struct GoesCase {
  const char* what;
  uint32_t presented;
  std::vector<GoesStep> steps;
  size_t presentedAfter = 0;  // steps done before it is presented
};

TEST_F(OwnPaymentTest, AReceiptPaidInGoesKeepsTheMoneyItWasSettledWith) {
  const GoesCase cases[] = {
      {"the first instalment settled before the receipt's goes",
       2,
       {{{{"p1", 155.74}, {"p2", 100}}, false, {"X", "A", "A"}},
        {{{"p1", 155.74}, {"p2", 100}, {"p3", 55.74}}, true, {"X", "X", "A"}},
        {{{"p1", 155.74}, {"p2", 100}, {"p3", 55.74}}, false, {"X", "X", "A"}},
        {{{"p1", 155.74}, {"p2", 100}, {"p3", 55.74}, {"p4", 1}}, false, {"X", "X", "A"}},
        // The receipt's record names p3 and the 100,00 of p2 the first
        // instalment left: p1 lowered reopens what it paid by rule alone.
        {{{"p1", 150}, {"p2", 100}, {"p3", 55.74}}, false, {"A", "X", "A"}},
        {{{"p1", 155.74}, {"p2", 99.99}, {"p3", 55.74}}, false, {"X", "A", "A"}}}},
      {"the next instalment settled after the receipt's goes",
       1,
       {{{{"p1", 100}}, false, {"A", "A", "A"}},
        {{{"p1", 100}, {"p2", 55.74}}, true, {"X", "A", "A"}},
        {{{"p1", 100}, {"p2", 55.74}, {"p3", 155.74}}, false, {"X", "X", "A"}},
        {{{"p1", 100}, {"p2", 55.74}, {"p3", 100}}, false, {"X", "A", "A"}},
        {{{"p1", 100}, {"p2", 55.74}, {"p3", 155.74}}, false, {"X", "X", "A"}},
        {{{"p1", 99.99}, {"p2", 55.74}, {"p3", 155.74}}, false, {"A", "X", "A"}}}},
      {"a later payment recorded before the receipt's own is none of its money",
       1,
       {{{{"p1", 100}}, false, {"A", "A", "A"}},
        {{{"p1", 100}, {"p2", 55.74}}, true, {"X", "A", "A"}},
        {{{"p2", 55.74}, {"p3", 100}}, false, {"A", "X", "A"}}}},
      {"the receipt presented for what it asked beside the part paid on it",
       2,
       {{{{"p1", 155.74}, {"p2", 100}}, false, {"X", "A", "A"}},
        {{{"p1", 155.74}, {"p2", 100}, {"p3", 30}}, false, {"X", "A", "A"}},
        {{{"p1", 155.74}, {"p2", 100}, {"p3", 30}, {"p4", 25.74}}, true, {"X", "X", "A"}},
        {{{"p1", 155.74}, {"p2", 100}, {"p3", 30}, {"p4", 25.74}}, false, {"X", "X", "A"}},
        {{{"p1", 155.74}, {"p2", 100}, {"p3", 29.99}, {"p4", 25.74}}, false, {"X", "A", "A"}}},
       1},
  };
  for (const GoesCase& c : cases) {
    SCOPED_TRACE(c.what);
    TODO t;
    for (uint32_t recno = 1; recno <= 3; ++recno) {
      ASSERT_TRUE(t.GoTo(recno));
      ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) {
                  return t.OK(kOpen) && t.DATA_OK(rt::Date()) && t.RBOK("") && t.NFLUP("") && t.KeepOwnPayment(0) &&
                         t.KeepPartPaid(0);
                }),
                data::WriteResult::kWritten);
    }
    int day = 1;
    for (const GoesStep& step : c.steps) {
      SCOPED_TRACE(day);
      if (static_cast<size_t>(day - 1) == c.presentedAfter) Present(c.presented);
      std::vector<CoverPayment> payments;
      for (const auto& [link, amount] : step.payments) payments.push_back({D(2024, 12, 1), amount, link});
      sink_.Clear();
      if (step.typed) sink_.AnswerNext(true);
      Reconcile(payments, D(2024, 12, day++), step.typed, step.typed ? payments.back().link : "");
      EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question).size(), step.typed ? 1u : 0u);
      EXPECT_EQ(States(), step.states);
    }
  }
}

TEST_F(OwnPaymentTest, AnAgendaSettlementForTwoInstalmentsSettlesTheNextToo) {
  const rt::Date day = D(2024, 12, 1);
  SettleInTheAgenda(1, day, 311.48);
  Reconcile({{day, 311.48}}, day);
  EXPECT_EQ(States(), (std::vector<std::string>{"X", "X", "A"}));
}

TEST_F(OwnPaymentTest, AnAgendaSettlementWhosePaymentIsLoweredButCoversIt) {
  const rt::Date first = D(2024, 12, 1), day = D(2024, 12, 3);
  Reconcile({{first, 155.74}}, first);
  SettleInTheAgenda(3, day, 200);
  Reconcile({{first, 155.74}, {day, 200}}, day);
  EXPECT_EQ(States(), (std::vector<std::string>{"X", "A", "X"}));
  // Its own payment lowered to 180,00 still pays it; the first's deleted.
  Reconcile({{day, 180}}, D(2024, 12, 4));
  EXPECT_EQ(States(), (std::vector<std::string>{"A", "A", "X"}));
}

TEST_F(OwnPaymentTest, TwoSettledInTheAgendaOnOneDayForOneAmountOnePaymentDeleted) {
  const rt::Date day = D(2024, 12, 1);
  SettleInTheAgenda(1, day, 155.74);
  SettleInTheAgenda(2, day, 155.74);
  Reconcile({{day, 155.74}, {day, 155.74}}, day);
  EXPECT_EQ(States(), (std::vector<std::string>{"X", "X", "A"}));
  Reconcile({{day, 155.74}}, D(2024, 12, 2));
  EXPECT_EQ(States(), (std::vector<std::string>{"X", "A", "A"}));
  EXPECT_EQ(Own(), (std::vector<double>{155.74, 0, 0}));
}

// What an invoice's payments pay beyond the instalments they settle
// lowers the earliest open one not at the bank, which asks the rest; each
// case is a sequence of the invoice's payments (corrected, deleted) and
// credit notes, and after each step the due dates read back from disk
// (date, amount, what it asks, state) still add up to the invoice, and
// saving the invoice again finds them in agreement with it.
class PartPaymentTest : public InscadTest {
 protected:
  void SetUp() override {
    InscadTest::SetUp();
    AddTerm({"RB2", "RIBA 30 60", {"30", "60"}, false, true});
  }
  struct Step {
    std::vector<double> payments;  // the invoice's payments after it
    double credited = 0;           // its credit notes' standing total
    std::vector<std::string> dues;  // date, amount, asks, state
  };
  std::vector<std::string> Dues(const InscadArgs& sale) const {
    TODO t({}, true, true);
    t.SetOrder("NPROT");
    const std::string key = ProtocolKey(sale.protocol);
    t.OrderScope(db::DbServer::kTop, key);
    t.OrderScope(db::DbServer::kBottom, key);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      out.push_back(rt::DTOC(t.DATA()) + " " + rt::FormatItalian(t.IMPORTO(), 2, false) + " " +
                    rt::FormatItalian(AskedAmount(t), 2, false) + " " + rt::AllTrim(t.OK()));
    }
    return out;
  }
  void Reconcile(const InscadArgs& sale, const std::vector<double>& paid, double credited, bool askAtBank = false) {
    DueCover cover;
    for (double p : paid) cover.payments.push_back({D(2024, 12, 10), p});
    cover.credited = credited;
    cover.paymentCode = sale.paymentCode;
    cover.taxable = sale.taxable;
    cover.vat = sale.vat;
    cover.askAtBank = askAtBank;
    SettlePaidDueDates(sale.protocol, sale.date, cover, D(2024, 12, 10));
  }
  void Present(uint32_t recno, const char* receipt) {
    TODO t;
    ASSERT_TRUE(t.GoTo(recno));
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) {
                return t.NFLUP("2400001") && t.RBOK("G") && t.PROTRI(receipt);
              }),
              data::WriteResult::kWritten);
  }
  // An invoice of 491,84 in three receipts under `protocol`, beside those
  // made before; the record numbers of its due dates, in date order.
  std::vector<uint32_t> Receipts(InscadArgs& sale, int protocol) {
    sale = Sale("RB", 403.15, 88.69);
    sale.protocol = std::to_string(protocol);
    EXPECT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
    std::vector<uint32_t> recnos = All([](TODO& t) { return t.RecNo(); });
    std::sort(recnos.begin(), recnos.end());
    return {recnos.end() - std::min<size_t>(3, recnos.size()), recnos.end()};
  }
  // Saving the invoice again: its due dates agree with it.
  // Three receipts of one invoice, the second then written by `second`.
  InscadArgs ThreeReceipts(const std::function<bool(TODO&)>& second) {
    InscadArgs sale = Sale("RB", 403.15, 88.69);
    EXPECT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
    TODO t;
    EXPECT_TRUE(t.GoTo(2));
    EXPECT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return second(t); }), data::WriteResult::kWritten);
    return sale;
  }
  void Settle(const InscadArgs& sale, const std::vector<CoverPayment>& payments, double credited) {
    DueCover cover;
    cover.payments = payments;
    cover.credited = credited;
    cover.paymentCode = sale.paymentCode;
    cover.taxable = sale.taxable;
    cover.vat = sale.vat;
    SettlePaidDueDates(sale.protocol, sale.date, cover, D(2025, 1, 12));
  }
  void ExpectAgreeing(InscadArgs sale, double credited) {
    sale.credited = credited;
    sink_.Clear();
    INSCAD(sale);
    for (const std::string& text : sink_.Texts(rt::RecordingSink::Event::Warning)) {
      EXPECT_EQ(text.find("NON coincide"), std::string::npos) << text;
    }
  }
};

TEST_F(PartPaymentTest, WhatPaysNoWholeInstalmentLowersTheNextOpenOne) {
  struct Case {
    const char* what;
    const char* term;
    double taxable, vat;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"210,00 in two paid 200,00", "RB2", 172.13, 37.87,
       {{{200}, 0, {"15/12/24 105,00 105,00 X", "14/01/25 105,00 10,00 A"}}}},
      {"267,50 in two paid 90,00, then 167,50 more", "RB2", 219.26, 48.24,
       {{{90}, 0, {"15/12/24 133,75 43,75 A", "14/01/25 133,75 133,75 A"}},
        {{90, 167.50}, 0, {"15/12/24 133,75 133,75 X", "14/01/25 133,75 10,00 A"}}}},
      {"a part of one, of two, of three instalments, then the rest", "TRE", 382.98, 84.26,
       {{{100}, 0, {"15/11/24 155,74 55,74 A", "15/12/24 155,74 155,74 A", "14/01/25 155,76 155,76 A"}},
        {{200}, 0, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 111,48 A", "14/01/25 155,76 155,76 A"}},
        {{400}, 0, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 155,74 X", "14/01/25 155,76 67,24 A"}},
        {{400, 67.24}, 0, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 155,74 X", "14/01/25 155,76 155,76 X"}}}},
      {"corrected down, up, then deleted", "TRE", 382.98, 84.26,
       {{{400}, 0, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 155,74 X", "14/01/25 155,76 67,24 A"}},
        {{150}, 0, {"15/11/24 155,74 5,74 A", "15/12/24 155,74 155,74 A", "14/01/25 155,76 155,76 A"}},
        {{320}, 0, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 155,74 X", "14/01/25 155,76 147,24 A"}},
        {{}, 0, {"15/11/24 155,74 155,74 A", "15/12/24 155,74 155,74 A", "14/01/25 155,76 155,76 A"}}}},
      {"a credit note beside a part payment, then deleted", "TRE", 382.98, 84.26,
       {{{400}, 0, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 155,74 X", "14/01/25 155,76 67,24 A"}},
        {{400}, 50, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 155,74 X", "14/01/25 105,76 17,24 A"}},
        {{400}, 100, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 155,74 X", "14/01/25 55,76 55,76 X"}},
        // Given back to the one it settled, a credit note comes back beside it.
        {{400}, 0, {"15/11/24 155,74 155,74 X", "15/12/24 155,74 155,74 X", "14/01/25 100,00 67,24 A",
                    "14/01/25 55,76 55,76 X"}}}},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.what);
    InscadArgs sale = Sale(c.term, c.taxable, c.vat);
    sale.protocol = std::to_string(500 + n);
    ASSERT_FALSE(INSCAD(sale, D(2024, 11, 15)).empty());
    for (const Step& step : c.steps) {
      Reconcile(sale, step.payments, step.credited);
      EXPECT_EQ(Dues(sale), step.dues);
      ExpectAgreeing(sale, step.credited);
    }
  }
}

// 491,84 in three receipts, the first two at the bank: a payment at the
// counter the clerk does not let settle them lowers the third, and the
// clerk is told the two at the bank stay whole; what no instalment off the
// bank can take is told, naming the receipts it was left for.
TEST_F(PartPaymentTest, InstalmentsAtTheBankStayWholeAndTheRestIsTold) {
  const struct {
    const char* what;
    double paid;
    std::vector<std::string> dues;
    const char* told;
  } cases[] = {
      {"163,94: the third asks 0,02", 163.94,
       {"15/12/24 163,94 163,94 A", "14/01/25 163,94 163,94 A", "13/02/25 163,96 0,02 A"},
       "Le scadenze del 15/12/2024 (€ 163,94, flusso 2400001, ricevuta n. 1) e del 14/01/2025 (€ 163,94, flusso "
       "2400001, ricevuta n. 2) sono presentate in banca e non sono ridotte: i pagamenti riducono la scadenza del "
       "13/02/2025, che chiede ora € 0,02."},
      {"200,00: the third settled, 36,04 left", 200,
       {"15/12/24 163,94 163,94 A", "14/01/25 163,94 163,94 A", "13/02/25 163,96 163,96 X"},
       "€ 36,04 dei pagamenti del documento non riducono nessuna scadenza: restano per le scadenze del 15/12/2024 "
       "(€ 163,94, flusso 2400001, ricevuta n. 1) e del 14/01/2025 (€ 163,94, flusso 2400001, ricevuta n. 2), "
       "presentate in banca: se la banca le incassa, vanno restituiti al cliente."},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.what);
    InscadArgs sale;
    const std::vector<uint32_t> recnos = Receipts(sale, 600 + static_cast<int>(n));
    ASSERT_EQ(recnos.size(), 3u);
    Present(recnos[0], "1");
    Present(recnos[1], "2");
    sink_.Clear();
    sink_.AnswerNext(false);
    sink_.AnswerNext(false);
    Reconcile(sale, {c.paid}, 0, true);
    EXPECT_EQ(Dues(sale), c.dues);
    const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], c.told);
    // Read again, the same: nothing more is asked of the clerk.
    Reconcile(sale, {c.paid}, 0);
    EXPECT_EQ(Dues(sale), c.dues);
  }
}

// A part paid on an instalment then presented for the rest: the payment
// deleted, the receipt at the bank still asks what it was presented for,
// and what the payment paid on it comes back as a new open due date of its
// date; the due dates still add up to the invoice.
TEST_F(PartPaymentTest, APartPaidOnAReceiptPresentedSinceComesBackBesideIt) {
  InscadArgs sale = Sale("RB", 403.15, 88.69);
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  Reconcile(sale, {100}, 0);
  EXPECT_EQ(Dues(sale), (std::vector<std::string>{"15/12/24 163,94 63,94 A", "14/01/25 163,94 163,94 A",
                                                  "13/02/25 163,96 163,96 A"}));
  Present(1, "1");
  sink_.Clear();
  Reconcile(sale, {}, 0);
  EXPECT_EQ(Dues(sale), (std::vector<std::string>{"15/12/24 63,94 63,94 A", "15/12/24 100,00 100,00 A",
                                                  "14/01/25 163,94 163,94 A", "13/02/25 163,96 163,96 A"}));
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("(€ 100,00) torna in una nuova scadenza aperta"), std::string::npos) << told[0];
  ExpectAgreeing(sale, 0);
  // Paid again, the new one is paid first: the receipt keeps its amount.
  Reconcile(sale, {100}, 0);
  EXPECT_EQ(Dues(sale), (std::vector<std::string>{"15/12/24 63,94 63,94 A", "15/12/24 100,00 100,00 X",
                                                  "14/01/25 163,94 163,94 A", "13/02/25 163,96 163,96 A"}));
}

// 100,00 the clerk settled on the second of three receipts, the rest kept
// asked: that payment pays the second alone, whatever the others do; lowered,
// it takes back from it what it no longer pays; deleted, it takes back the
// rest, and the second no longer names it.
TEST_F(PartPaymentTest, APartTheClerkSettledOnAnInstalmentStaysOnIt) {
  InscadArgs sale = Sale("RB", 403.15, 88.69);
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  const std::string own = PaymentLink("2024", "9");
  {
    TODO t;
    ASSERT_TRUE(t.GoTo(2));
    ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.KeepOwnPayment(100, own) && t.KeepPartPaid(100); }),
              data::WriteResult::kWritten);
  }
  struct Case {
    const char* what;
    double ownPaid;                 // the clerk's payment; 0: deleted
    std::vector<double> others;     // the invoice's other payments
    double credited;
    std::vector<std::string> dues;  // date, amount, asks, state
    double named;                   // what the second records of its payment (IMPPAG)
  };
  const Case cases[] = {
      {"the clerk's part", 100, {}, 0,
       {"15/12/24 163,94 163,94 A", "14/01/25 163,94 63,94 A", "13/02/25 163,96 163,96 A"}, 100},
      {"a payment that pays no whole instalment", 100, {50}, 0,
       {"15/12/24 163,94 113,94 A", "14/01/25 163,94 63,94 A", "13/02/25 163,96 163,96 A"}, 100},
      {"a credit note that takes more than the last", 100, {50}, 200,
       {"15/12/24 163,94 113,94 A", "14/01/25 127,90 27,90 A", "13/02/25 0,00 0,00 X"}, 100},
      {"the clerk's payment lowered", 60, {50}, 200,
       {"15/12/24 163,94 113,94 A", "14/01/25 127,90 67,90 A", "13/02/25 0,00 0,00 X"}, 60},
      {"a payment that settles the first and more", 60, {200}, 200,
       {"15/12/24 163,94 163,94 X", "14/01/25 127,90 31,84 A", "13/02/25 0,00 0,00 X"}, 60},
      {"the clerk's payment deleted", 0, {200}, 200,
       {"15/12/24 163,94 163,94 X", "14/01/25 127,90 91,84 A", "13/02/25 0,00 0,00 X"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DueCover cover;
    if (c.ownPaid > 0) cover.payments.push_back({D(2025, 1, 10), c.ownPaid, own});
    for (double p : c.others) cover.payments.push_back({D(2024, 12, 10), p, PaymentLink("2024", "20")});
    cover.credited = c.credited;
    cover.paymentCode = sale.paymentCode;
    cover.taxable = sale.taxable;
    cover.vat = sale.vat;
    SettlePaidDueDates(sale.protocol, sale.date, cover, D(2025, 1, 12));
    EXPECT_EQ(Dues(sale), c.dues);
    TODO t({}, true, true);
    ASSERT_TRUE(t.GoTo(2));
    EXPECT_DOUBLE_EQ(t.IMPPAG(), c.named);
    EXPECT_EQ(t.IDPAG(), c.named > 0 ? own : "");
    ExpectAgreeing(sale, c.credited);
  }
}

// Three parts the clerk settled on the second of three receipts (40, 35 and
// 25, the rest kept asked): each stays there whatever the other payments
// and the credit notes do; each payment lowered or deleted takes back from
// it exactly its own part, the others staying as they are; settled by the
// payments beside them, it holds its parts beside no payment of its own.
TEST_F(PartPaymentTest, EveryPartTheClerkSettledOnAnInstalmentStaysOnIt) {
  const std::string a = PaymentLink("2024", "9"), b = PaymentLink("2025", "3"), c = PaymentLink("2025", "4");
  const InscadArgs sale =
      ThreeReceipts([&](TODO& t) { return t.KeepOwnParts({{a, 40}, {b, 35}, {c, 25}}) && t.KeepPartPaid(100); });
  const auto parts = [] {
    TODO t({}, true, true);
    std::vector<std::string> out;
    if (!t.GoTo(2)) return out;
    for (const OwnPart& p : t.IDPAG().empty() ? t.FurtherParts() : t.OwnParts()) {
      out.push_back(p.payment + " " + rt::FormatItalian(p.amount, 2, false));
    }
    EXPECT_TRUE(t.OK() != kSettled || t.IDPAG().empty()) << "settled by the payments: no payment of its own";
    return out;
  };
  const auto part = [](const std::string& link, const char* amount) { return link + " " + amount; };
  struct Case {
    const char* what;
    double a, b, c;                 // the clerk's payments; 0: deleted
    double others;                  // the invoice's other payment; 0: none
    double credited;
    std::vector<std::string> dues;  // date, amount, asks, state
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"the clerk's parts", 40, 35, 25, 0, 0,
       {"15/12/24 163,94 163,94 A", "14/01/25 163,94 63,94 A", "13/02/25 163,96 163,96 A"},
       {part(a, "40,00"), part(b, "35,00"), part(c, "25,00")}},
      {"a payment that pays no whole instalment", 40, 35, 25, 50, 0,
       {"15/12/24 163,94 113,94 A", "14/01/25 163,94 63,94 A", "13/02/25 163,96 163,96 A"},
       {part(a, "40,00"), part(b, "35,00"), part(c, "25,00")}},
      {"a credit note that takes more than the last", 40, 35, 25, 50, 200,
       {"15/12/24 163,94 113,94 A", "14/01/25 127,90 27,90 A", "13/02/25 0,00 0,00 X"},
       {part(a, "40,00"), part(b, "35,00"), part(c, "25,00")}},
      {"the first part's payment lowered", 25, 35, 25, 50, 200,
       {"15/12/24 163,94 113,94 A", "14/01/25 127,90 42,90 A", "13/02/25 0,00 0,00 X"},
       {part(a, "25,00"), part(b, "35,00"), part(c, "25,00")}},
      {"the middle part's payment deleted", 25, 0, 25, 50, 200,
       {"15/12/24 163,94 113,94 A", "14/01/25 127,90 77,90 A", "13/02/25 0,00 0,00 X"},
       {part(a, "25,00"), part(c, "25,00")}},
      {"the first part's payment deleted", 0, 0, 25, 50, 200,
       {"15/12/24 163,94 113,94 A", "14/01/25 127,90 102,90 A", "13/02/25 0,00 0,00 X"},
       {part(c, "25,00")}},
      {"payments that settle both", 0, 0, 25, 266.84, 200,
       {"15/12/24 163,94 163,94 X", "14/01/25 127,90 25,00 X", "13/02/25 0,00 0,00 X"},
       {part(c, "25,00")}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<CoverPayment> payments;
    for (const auto& [link, paid] : {std::pair{a, k.a}, std::pair{b, k.b}, std::pair{c, k.c}}) {
      if (paid > 0) payments.push_back({D(2025, 1, 10), paid, link});
    }
    if (k.others > 0) payments.push_back({D(2024, 12, 10), k.others, PaymentLink("2024", "20")});
    Settle(sale, payments, k.credited);
    EXPECT_EQ(Dues(sale), k.dues);
    EXPECT_EQ(parts(), k.parts);
    ExpectAgreeing(sale, k.credited);
  }
  // Settled, it is shown whole: its own part and what was paid on it.
  TODO t({}, true, true);
  ASSERT_TRUE(t.GoTo(2));
  EXPECT_DOUBLE_EQ(ShownAmount(t), 127.90);
}

// An instalment holds as many parts as its field of further parts takes:
// one more is refused before anything is written, never cut, and the parts
// it holds read back as written.
TEST_F(PartPaymentTest, APartBeyondWhatTheInstalmentHoldsIsRefusedWhole) {
  InscadArgs sale = Sale("RB", 403.15, 88.69);
  ASSERT_EQ(INSCAD(sale, D(2024, 11, 15)).size(), 3u);
  TODO t;
  ASSERT_TRUE(t.GoTo(2));
  std::vector<OwnPart> parts;
  for (int i = 1;; ++i) {
    parts.push_back({PaymentLink("2025", std::to_string(100000 + i)), 1234.56});
    if (!t.KeepOwnParts(parts)) break;
    ASSERT_LT(i, 30);
  }
  parts.pop_back();
  EXPECT_GE(parts.size(), 10u);
  ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.KeepOwnParts(parts); }), data::WriteResult::kWritten);
  TODO read({}, true, true);
  ASSERT_TRUE(read.GoTo(2));
  const std::vector<OwnPart> back = read.OwnParts();
  ASSERT_EQ(back.size(), parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(back[i].payment, parts[i].payment);
    EXPECT_DOUBLE_EQ(back[i].amount, parts[i].amount);
  }
}

// The second of three receipts settled in the agenda in three goes, 60,00
// and 40,00 for less then 63,94 for the rest: its last payment deleted, it
// opens again holding the two parts, asking 63,94, and the first asks its
// whole; a part's payment deleted then gives back that part alone.
TEST_F(PartPaymentTest, PartsHeldBesideTheLastPaymentStayWhenItIsDeleted) {
  const std::string a = PaymentLink("2025", "3"), b = PaymentLink("2025", "4"), last = PaymentLink("2025", "5");
  const InscadArgs sale = ThreeReceipts([&](TODO& t) {
    return SettleCurrent(t, D(2025, 1, 10), true) && t.KeepOwnPaymentBeside(63.94, last, {{a, 60}, {b, 40}}) &&
           t.KeepPartPaid(100);
  });
  struct Case {
    const char* what;
    std::vector<std::string> standing;  // of the three payments
    std::vector<std::string> dues;      // date, amount, asks, state
  };
  const Case cases[] = {
      {"all three stand",
       {a, b, last},
       {"15/12/24 163,94 163,94 A", "14/01/25 163,94 63,94 X", "13/02/25 163,96 163,96 A"}},
      {"the last deleted",
       {a, b},
       {"15/12/24 163,94 163,94 A", "14/01/25 163,94 63,94 A", "13/02/25 163,96 163,96 A"}},
      {"then the first part's deleted",
       {b},
       {"15/12/24 163,94 163,94 A", "14/01/25 163,94 123,94 A", "13/02/25 163,96 163,96 A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CoverPayment> payments;
    for (const std::string& link : c.standing) {
      payments.push_back({D(2025, 1, 10), link == a ? 60 : link == b ? 40 : 63.94, link});
    }
    Settle(sale, payments, 0);
    EXPECT_EQ(Dues(sale), c.dues);
    ExpectAgreeing(sale, 0);
  }
}

// 100,00 the invoice's payments paid on the second of three receipts, which
// is then presented for its 63,94; the customer pays those at the counter
// and the clerk lets the payment settle it. That counter payment deleted or
// lowered, the receipt is back at the bank asking 63,94 and keeping its
// 100,00, which no later instalment takes again; a payment that does not
// cover the receipt is not offered to settle it.
TEST_F(PartPaymentTest, APartKeptOnAReceiptReopenedAtTheBankCountsOnce) {
  const std::string first = PaymentLink("2024", "20"), part = PaymentLink("2024", "21"),
                    counter = PaymentLink("2025", "3");
  const std::vector<std::string> settled{"15/12/24 163,94 163,94 X", "14/01/25 163,94 63,94 X",
                                         "13/02/25 163,96 163,96 A"};
  struct Step {
    double counter;                 // the counter payment; 0: deleted
    std::vector<std::string> dues;  // date, amount, asks, state
    bool asked;                     // whether the clerk is asked to settle the receipt at the bank
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"deleted, then typed again",
       {{0, {"15/12/24 163,94 163,94 X", "14/01/25 163,94 63,94 A", "13/02/25 163,96 163,96 A"}, false},
        {63.94, settled, true}}},
      {"lowered to 40,00, then raised again",
       {{40, {"15/12/24 163,94 163,94 X", "14/01/25 163,94 63,94 A", "13/02/25 163,96 123,96 A"}, false},
        {63.94, settled, true}}},
      {"lowered to 40,00, then deleted",
       {{40, {"15/12/24 163,94 163,94 X", "14/01/25 163,94 63,94 A", "13/02/25 163,96 123,96 A"}, false},
        {0, {"15/12/24 163,94 163,94 X", "14/01/25 163,94 63,94 A", "13/02/25 163,96 163,96 A"}, false}}},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(cases[n].what);
    InscadArgs sale;
    const std::vector<uint32_t> recnos = Receipts(sale, 700 + static_cast<int>(n));
    ASSERT_EQ(recnos.size(), 3u);
    const uint32_t january = recnos[1];
    const auto pay = [&](double atTheCounter) {
      DueCover cover;
      cover.payments = {{D(2024, 12, 10), 163.94, first}, {D(2024, 12, 10), 100, part}};
      if (atTheCounter > 0) cover.payments.push_back({D(2025, 1, 12), atTheCounter, counter});
      cover.paymentCode = sale.paymentCode;
      cover.taxable = sale.taxable;
      cover.vat = sale.vat;
      cover.askAtBank = true;
      cover.typed = counter;
      sink_.Clear();
      sink_.AnswerNext(true);
      SettlePaidDueDates(sale.protocol, sale.date, cover, D(2025, 1, 12));
    };
    pay(0);
    ASSERT_EQ(Dues(sale), (std::vector<std::string>{"15/12/24 163,94 163,94 X", "14/01/25 163,94 63,94 A",
                                                    "13/02/25 163,96 163,96 A"}));
    Present(january, "2");
    pay(63.94);
    ASSERT_EQ(Dues(sale), settled);
    for (const Step& step : cases[n].steps) {
      SCOPED_TRACE(step.counter);
      pay(step.counter);
      EXPECT_EQ(Dues(sale), step.dues);
      EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question).size(), step.asked ? 1u : 0u);
      TODO t({}, true, true);
      ASSERT_TRUE(t.GoTo(january));
      EXPECT_EQ(rt::AllTrim(t.NFLUP()), "2400001");
      ExpectAgreeing(sale, 0);
    }
  }
}

// The clerk's own parts on an instalment (one of 100,00, or 60,00 and
// 40,00), the rest kept asked; a credit note takes the instalment down to
// exactly those parts while the one before it is unpaid: it is settled
// with its parts, never left open asking nothing, and stays so.
TEST_F(PartPaymentTest, AnInstalmentItsOwnPartsPayWholeIsSettledBeforeAnEarlierOne) {
  const std::string a = PaymentLink("2025", "3"), b = PaymentLink("2025", "4");
  const struct {
    const char* what;
    std::vector<OwnPart> parts;
    const char* january;  // as Dues reads it: beside its own payment, a further part counts as paid on it
  } cases[] = {{"one part", {{a, 100}}, "14/01/25 100,00 100,00 X"},
               {"two parts", {{a, 60}, {b, 40}}, "14/01/25 100,00 60,00 X"}};
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.what);
    InscadArgs sale;
    const std::vector<uint32_t> recnos = Receipts(sale, 800 + static_cast<int>(n));
    ASSERT_EQ(recnos.size(), 3u);
    const uint32_t january = recnos[1];
    {
      TODO t;
      ASSERT_TRUE(t.GoTo(january));
      ASSERT_EQ(data::UpdateRecord(t, [&](db::DbServer&) { return t.KeepOwnParts(c.parts) && t.KeepPartPaid(100); }),
                data::WriteResult::kWritten);
    }
    std::vector<CoverPayment> payments;
    for (const OwnPart& p : c.parts) payments.push_back({D(2025, 1, 10), p.amount, p.payment});
    for (int pass = 0; pass < 2; ++pass) {
      Settle(sale, payments, 227.90);
      EXPECT_EQ(Dues(sale), (std::vector<std::string>{"15/12/24 163,94 163,94 A", c.january, "13/02/25 0,00 0,00 X"}));
      ExpectAgreeing(sale, 227.90);
    }
    TODO t({}, true, true);
    ASSERT_TRUE(t.GoTo(january));
    EXPECT_DOUBLE_EQ(ShownAmount(t), 100);
    // Paid, the first settles and the second is left as it is.
    payments.push_back({D(2025, 1, 20), 163.94, PaymentLink("2025", "9")});
    Settle(sale, payments, 227.90);
    EXPECT_EQ(Dues(sale), (std::vector<std::string>{"15/12/24 163,94 163,94 X", c.january, "13/02/25 0,00 0,00 X"}));
  }
}

// An invoice's due dates through what happens to it as a firm's office
// lives it: its credit notes saved, edited or deleted (the standing total
// of its credit notes changes), an instalment paid at the agenda (the due
// date settled and its payment registered; the others left alone), one
// presented to the bank, the amounts split by hand. After every step, read
// back from disk: the due dates add up to what is owed (the total less the
// credit notes, but for the part a message names as taken by no due date),
// none is negative, the settled ones hold exactly the payments, the open
// ones what is owed less what was paid, and a credit note's change leaves
// every paid or presented due date as it was.
class CreditSequenceTest : public InscadTest {
 protected:
  enum class Op { kCredit, kPayFirst, kPayLast, kPresentFirst, kPresentLast, kSplit };
  struct Step {
    Op op;
    double value = 0;            // kCredit: the credit notes' standing total
    std::vector<double> split{};  // kSplit: the amounts by hand, in date order
  };
  struct Due {
    uint32_t recno;
    rt::Date data;
    double amount;
    std::string ok;
    std::string nflup;
    bool operator==(const Due&) const = default;
    bool Open() const { return ok == "A"; }
    bool Presented() const { return !rt::AllTrim(nflup).empty(); }
  };

  void Start(const std::string& protocol, double taxable, double vat) {
    sale_ = Sale("TRE", taxable, vat);
    sale_.protocol = protocol;
    ASSERT_EQ(INSCAD(sale_, D(2024, 11, 15)).size(), 3u);
    paid_ = credited_ = untaken_ = 0;
    told_.clear();
    agreed_.clear();
    for (const Due& d : Dues()) agreed_.emplace_back(d.data, d.amount);
  }
  std::vector<Due> Dues() const {
    TODO t({}, true, true);
    t.SetOrder("NPROT");
    const std::string key = ProtocolKey(sale_.protocol);
    t.OrderScope(db::DbServer::kTop, key);
    t.OrderScope(db::DbServer::kBottom, key);
    std::vector<Due> out;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      out.push_back({t.RecNo(), t.DATA(), rt::Round(t.IMPORTO(), 2), rt::AllTrim(t.OK()), t.NFLUP()});
    }
    std::sort(out.begin(), out.end(), [](const Due& a, const Due& b) {
      return a.data != b.data ? a.data < b.data : a.recno < b.recno;
    });
    return out;
  }
  // Changes the due date at `recno` as the agenda or the bank would.
  static void Write(uint32_t recno, const std::function<bool(TODO&)>& fields) {
    TODO t;
    ASSERT_TRUE(t.GoTo(recno) && t.RLock());
    ASSERT_TRUE(fields(t) && t.Commit());
    t.Unlock();
  }
  // The amount in "€ 1.234,56 delle note di credito non riducono", or 0.
  static double Untaken(const std::string& text) {
    const size_t at = text.find(" delle note di credito non riducono");
    if (at == std::string::npos) return 0;
    const size_t from = text.rfind("€ ", at) + std::string("€ ").size();
    return rt::ValItalian(text.substr(from, at - from));
  }

  // Runs one step; false when it finds nothing to act on.
  bool Run(const Step& s) {
    std::vector<Due> dues = Dues();
    const auto pick = [&](bool last, bool presentable) -> const Due* {
      const Due* found = nullptr;
      for (const Due& d : dues) {
        if (!d.Open() || d.amount <= 0 || (presentable && d.Presented())) continue;
        if (found == nullptr || last) found = &d;
      }
      return found;
    };
    switch (s.op) {
      case Op::kCredit: {
        credited_ = s.value;
        DueCover c;
        c.paid = paid_;
        c.credited = credited_;
        c.paymentCode = "TRE";
        c.taxable = sale_.taxable;
        c.vat = sale_.vat;
        sink_.Clear();
        SettlePaidDueDates(sale_.protocol, sale_.date, c, D(2024, 12, 1));
        told_.clear();
        for (const auto& e : sink_.Entries()) told_ += e.text + "\n";
        untaken_ = Untaken(told_);
        return true;
      }
      case Op::kPayFirst:
      case Op::kPayLast: {
        const Due* d = pick(s.op == Op::kPayLast, false);
        if (d == nullptr) return false;
        Write(d->recno, [](TODO& t) { return SettleCurrent(t, D(2024, 12, 20), false); });
        paid_ = rt::Round(paid_ + d->amount, 2);
        return true;
      }
      case Op::kPresentFirst:
      case Op::kPresentLast: {
        const Due* d = pick(s.op == Op::kPresentLast, true);
        if (d == nullptr) return false;
        Write(d->recno, [](TODO& t) { return t.NFLUP("7") && t.RBOK("G"); });
        return true;
      }
      case Op::kSplit:
        for (size_t i = 0; i < dues.size() && i < s.split.size(); ++i) {
          Write(dues[i].recno, [&](TODO& t) { return t.IMPORTO(s.split[i]); });
          if (i < agreed_.size()) agreed_[i].second = s.split[i];
        }
        return true;
    }
    return false;
  }

  // Runs `s` and checks what every step must leave.
  void RunAndCheck(const Step& s) {
    const std::vector<Due> before = Dues();
    if (!Run(s)) return;
    const std::vector<Due> after = Dues();
    const double total = rt::Round(sale_.taxable + sale_.vat, 2);
    const double owed = rt::Round(total - credited_ + untaken_, 2);
    double all = 0, open = 0, settled = 0;
    for (const Due& d : after) {
      EXPECT_GE(d.amount, 0);
      all += d.amount;
      (d.Open() ? open : settled) += d.amount;
    }
    EXPECT_NEAR(all, owed, 0.001) << told_;
    EXPECT_NEAR(settled, paid_, 0.001) << "the settled due dates hold the payments";
    EXPECT_NEAR(open, rt::Round(owed - paid_, 2), 0.001) << told_;
    if (untaken_ > 0) {
      for (const Due& d : after) {
        EXPECT_FALSE(d.Open() && !d.Presented() && d.amount > 0) << "credit said to be untaken while open";
      }
    }
    if (s.op != Op::kCredit) return;
    // What the credit notes take comes back to the date it was taken from:
    // no date holds more than the amount agreed for it (the plan's, or the
    // one set by hand), and with no credit note standing each holds it all.
    for (const auto& [date, agreed] : agreed_) {
      double onDate = 0;
      for (const Due& d : after) {
        if (d.data == date) onDate += d.amount;
      }
      if (credited_ <= 0) {
        EXPECT_NEAR(onDate, agreed, 0.001) << "on " << rt::DTOC(date, true);
      } else {
        EXPECT_LE(onDate, agreed + 0.001) << "on " << rt::DTOC(date, true);
      }
    }
    // A credit note's change leaves a paid or presented due date as it was.
    for (const Due& b : before) {
      if (!(b.Presented() || (!b.Open() && b.amount > 0))) continue;
      const auto a = std::find_if(after.begin(), after.end(), [&](const Due& d) { return d.recno == b.recno; });
      ASSERT_NE(a, after.end());
      EXPECT_EQ(*a, b) << "due date " << b.recno << " changed";
    }
  }

  using Shown = std::vector<std::pair<double, std::string>>;
  Shown Amounts() const {
    Shown out;
    for (const Due& d : Dues()) out.emplace_back(d.amount, d.ok);
    return out;
  }

  InscadArgs sale_;
  double paid_ = 0, credited_ = 0, untaken_ = 0;
  std::string told_;
  std::vector<std::pair<rt::Date, double>> agreed_;  // each date's amount before any credit note
};

TEST_F(CreditSequenceTest, SequencesAndTheirMirrorsLeaveWhatIsOwed) {
  struct Case {
    const char* what;
    double taxable, vat;
    std::vector<Step> steps;
    Shown expected;      // in date order
    const char* told;    // in the last step's message, or nullptr for none
  };
  const Op kCredit = Op::kCredit;
  const Case cases[] = {
      {"the last paid, then a credit note",
       403.15, 88.69, {{Op::kPayLast}, {kCredit, 157.83}},
       {{163.94, "A"}, {6.11, "A"}, {163.96, "X"}}, nullptr},
      {"the first paid, then a credit note",
       403.15, 88.69, {{Op::kPayFirst}, {kCredit, 157.83}},
       {{163.94, "X"}, {163.94, "A"}, {6.13, "A"}}, nullptr},
      {"the last paid, the first presented, a credit above what is open",
       403.15, 88.69, {{Op::kPayLast}, {Op::kPresentFirst}, {kCredit, 400}},
       {{163.94, "A"}, {0, "X"}, {163.96, "X"}}, "€ 236,06 delle note di credito non riducono"},
      {"a credit note, its last due date paid, the credit note deleted",
       382.98, 84.26, {{kCredit, 149.94}, {Op::kPayLast}, {kCredit, 0}},
       {{155.74, "A"}, {155.74, "A"}, {5.82, "X"}, {149.94, "A"}}, "è già saldata"},
      {"a credit note, the first due date paid, the credit note deleted",
       382.98, 84.26, {{kCredit, 149.94}, {Op::kPayFirst}, {kCredit, 0}},
       {{155.74, "X"}, {155.74, "A"}, {155.76, "A"}}, nullptr},
      {"a credit note, its last due date presented, the credit note deleted",
       403.15, 88.69, {{kCredit, 157.83}, {Op::kPresentLast}, {kCredit, 0}},
       {{163.94, "A"}, {163.94, "A"}, {6.13, "A"}, {157.83, "A"}}, "è già presentata in banca"},
      {"the last presented, then a credit note, then deleted",
       403.15, 88.69, {{Op::kPresentLast}, {kCredit, 157.83}, {kCredit, 0}},
       {{163.94, "A"}, {163.94, "A"}, {163.96, "A"}}, nullptr},
      {"split by hand, a credit note, deleted",
       403.15, 88.69, {{Op::kSplit, 0, {200, 127.88, 163.96}}, {kCredit, 157.83}, {kCredit, 0}},
       {{200, "A"}, {127.88, "A"}, {163.96, "A"}}, nullptr},
      {"split by hand, a credit note, edited, deleted",
       403.15, 88.69,
       {{Op::kSplit, 0, {200, 127.88, 163.96}}, {kCredit, 157.83}, {kCredit, 100}, {kCredit, 0}},
       {{200, "A"}, {127.88, "A"}, {163.96, "A"}}, nullptr},
      {"split by hand above the plan's last, a credit note, deleted",
       403.15, 88.69, {{Op::kSplit, 0, {163.94, 200, 127.90}}, {kCredit, 157.83}, {kCredit, 0}},
       {{163.94, "A"}, {200, "A"}, {127.90, "A"}}, nullptr},
      {"split by hand, a credit note over two due dates, deleted",
       403.15, 88.69, {{Op::kSplit, 0, {100, 200, 191.84}}, {kCredit, 250}, {kCredit, 0}},
       {{100, "A"}, {200, "A"}, {191.84, "A"}}, nullptr},
      {"split by hand, a credit note over two due dates, edited",
       403.15, 88.69, {{Op::kSplit, 0, {100, 200, 191.84}}, {kCredit, 250}, {kCredit, 100}},
       {{100, "A"}, {200, "A"}, {91.84, "A"}}, nullptr},
      {"split by hand, a credit note, the middle one paid",
       403.15, 88.69, {{Op::kSplit, 0, {200, 127.88, 163.96}}, {kCredit, 157.83}, {Op::kPayFirst}},
       {{200, "X"}, {127.88, "A"}, {6.13, "A"}}, nullptr},
      {"the first paid, a credit note for the whole, deleted",
       403.15, 88.69, {{Op::kPayFirst}, {kCredit, 491.84}, {kCredit, 0}},
       {{163.94, "X"}, {163.94, "A"}, {163.96, "A"}}, nullptr},
      {"two credit notes, the lowered one paid, the first deleted",
       403.15, 88.69, {{kCredit, 100}, {kCredit, 250}, {Op::kPayLast}, {kCredit, 150}},
       {{163.94, "A"}, {77.90, "X"}, {100, "A"}}, nullptr},
      {"a credit note, the lowered one paid, a second one, the first deleted",
       403.15, 88.69, {{kCredit, 100}, {Op::kPayLast}, {kCredit, 250}, {kCredit, 150}},
       {{163.94, "A"}, {113.94, "A"}, {63.96, "X"}}, nullptr},
      {"two credit notes, a payment of the first, the second deleted",
       403.15, 88.69, {{kCredit, 100}, {kCredit, 250}, {Op::kPayFirst}, {kCredit, 100}},
       {{163.94, "X"}, {163.94, "A"}, {63.96, "A"}}, nullptr},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.what);
    Start(std::to_string(100 + n), c.taxable, c.vat);
    for (const Step& s : c.steps) RunAndCheck(s);
    EXPECT_EQ(Amounts(), c.expected);
    if (c.told == nullptr) {
      EXPECT_EQ(told_, "");
    } else {
      EXPECT_NE(told_.find(c.told), std::string::npos) << told_;
    }
  }
}

// Saving the invoice again finds its due dates: they agree with its total
// less what its credit notes took off them (not off the paid or presented
// ones), so nothing is said; a total changed since is still told.
TEST_F(CreditSequenceTest, FoundAgainTheyAgreeWithWhatTheCreditTookOff) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    double taxable;  // of the invoice saved again
    bool told;
  };
  const Case cases[] = {
      {"a partial credit note", {{Op::kCredit, 157.83}}, 403.15, false},
      {"the first paid, a credit note for the whole", {{Op::kPayFirst}, {Op::kCredit, 491.84}}, 403.15, false},
      {"the last presented, a credit note for the whole", {{Op::kPresentLast}, {Op::kCredit, 491.84}}, 403.15,
       false},
      {"the first paid, a credit note, a total changed since", {{Op::kPayFirst}, {Op::kCredit, 157.83}}, 503.15,
       true},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.what);
    Start(std::to_string(200 + n), 403.15, 88.69);
    for (const Step& s : c.steps) RunAndCheck(s);
    InscadArgs again = sale_;
    again.taxable = c.taxable;
    again.credited = credited_;
    sink_.Clear();
    EXPECT_EQ(INSCAD(again).size(), Dues().size());
    size_t told = 0;
    for (const auto& e : sink_.Entries()) told += e.text.find("NON coincide") != std::string::npos;
    EXPECT_EQ(told, c.told ? 1u : 0u);
  }
}

// The new due date that gives a deleted credit note back to a paid one
// cannot be written (the disk is full): the clerk is told, nothing else
// changes; the next settlement, the disk free again, writes it.
TEST_F(CreditSequenceTest, AGivenBackDueDateNotWrittenIsWrittenTheNextTime) {
  Start("300", 382.98, 84.26);
  RunAndCheck({Op::kCredit, 149.94});
  RunAndCheck({Op::kPayLast});
  const Shown paid = Amounts();
  const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
    testing_support::FailWritesFrom(1, ENOSPC);
    Run({Op::kCredit, 0});
    if (Amounts() != paid) return 1;
    return told_.find("non è stata scritta: va inserita dall'agenda") != std::string::npos ? 0 : 2;
  });
  EXPECT_EQ(status, std::vector<int>{0});
  EXPECT_EQ(Amounts(), paid);
  RunAndCheck({Op::kCredit, 0});
  EXPECT_EQ(Amounts(), (Shown{{155.74, "A"}, {155.74, "A"}, {5.82, "X"}, {149.94, "A"}}));
}

TEST_F(CreditSequenceTest, RandomSequencesLeaveWhatIsOwed) {
  constexpr unsigned kSeed = 73001;
  constexpr int kSequences = 300;
  const char* more = std::getenv("ZUBO_SEQUENCE_SEEDS");
  const int sequences = more != nullptr ? std::max(1, std::atoi(more)) : kSequences;
  for (int n = 0; n < sequences; ++n) {
    const unsigned seed = kSeed + n;
    std::mt19937 rng(seed);
    const auto pick = [&](int below) { return static_cast<int>(rng() % static_cast<unsigned>(below)); };
    const bool odd = pick(2) == 0;
    const double taxable = odd ? 382.98 : 403.15, vat = odd ? 84.26 : 88.69;
    const double total = rt::Round(taxable + vat, 2);
    Start(std::to_string(1000 + n), taxable, vat);
    std::string log;
    if (pick(4) == 0) {
      const double first = rt::Round(total / 3 + pick(5000) / 100.0 - 25, 2);
      const double second = rt::Round(total / 3 - pick(5000) / 100.0 + 25, 2);
      const Step split{Op::kSplit, 0, {first, second, rt::Round(total - first - second, 2)}};
      log += "split ";
      RunAndCheck(split);
    }
    const int steps = 4 + pick(6);
    for (int i = 0; i < steps && !HasFailure(); ++i) {
      Step s{static_cast<Op>(pick(5))};
      if (s.op == Op::kCredit) {
        const int kind = pick(4);
        s.value = kind == 0 ? 0 : kind == 1 ? rt::Round(total * (1 + pick(30) / 100.0), 2)
                                            : rt::Round(pick(static_cast<int>(total * 100)) / 100.0, 2);
        log += "credit " + rt::FormatItalian(s.value, 2, false) + " ";
      } else {
        const char* names[] = {"", "pay-first ", "pay-last ", "present-first ", "present-last "};
        log += names[static_cast<int>(s.op)];
      }
      RunAndCheck(s);
    }
    if (HasFailure()) {
      ADD_FAILURE() << "failing seed " << seed << ": " << log;
      return;
    }
  }
}

TEST(ProtocolKeyTest, TrimsAndRightAligns) {
  EXPECT_EQ(ProtocolKey("123"), "         123");
  EXPECT_EQ(ProtocolKey("  123  "), "         123");
  EXPECT_EQ(ProtocolKey("   000000000123"), "000000000123");
  EXPECT_EQ(ProtocolKey(""), "            ");
}

}  // namespace
}  // namespace duedates
