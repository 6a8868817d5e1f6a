/*
 * Tests the causale and number rules on literal tables of cases, and the taking of numbers on
 * stored counters and headers. The TakeNumbersTest cases compare both the counters and the
 * messages caught by sink_, since a failed save must leave the counters as they were and tell the
 * user why. Failures are provoked by locking a counter record through a second NPRO, or by a
 * number that does not fit or is empty. The last test runs two processes on the same tables.
 */
#include "documents/store/kinds.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "data/record_write.h"
#include "documents/store/movidoc.h"
#include "records/documents_test_support.h"
#include "records/nprot.h"
#include "records/number_text.h"

namespace documents {
namespace {

using rt::RecordingSink;

// Right-aligns a value as the fields store it; R("", 12) is therefore the blank field of 12
// spaces, not an empty string.
std::string R(std::string_view s, int width) { return rt::PadL(s, width); }

TEST(KindsTest, CausaleLettersAndKinds) {
  EXPECT_EQ(CausaleClass("BVF"), 'B');
  EXPECT_EQ(CausaleSide("BVF"), 'V');
  EXPECT_EQ(CausaleKind("BVF"), 'F');
  EXPECT_EQ(CausaleKind("B"), ' ');
  for (const char* c : {"BVO", "BAO", "BVD", "BAD", "BVF", "BAF", "BVN", "BAN"}) EXPECT_TRUE(IsDocumentCausale(c)) << c;
  // The near misses vary one thing at a time: "BVX" has a wrong kind and "BIF" a wrong side, while
  // the empty string checks that short input is read without harm.
  for (const char* c : {"PVF", "SV_", "__C", "", "BVX", "BIF"}) EXPECT_FALSE(IsDocumentCausale(c)) << c;
  EXPECT_TRUE(IsPaymentCausale("PAF"));
  EXPECT_FALSE(IsPaymentCausale("BAF"));
}

TEST(KindsTest, CounterOfAnAutomaticNumber) {
  // Channel 2 moves "BVF" to counter 16 but leaves "BVN" on "VN". "PVF" is tried with channel 2 as
  // well, because its kind "F" would match the rule for counter 16 if class "P" were not refused
  // first. "S__" names no side and still gets counter 4 through its class.
  struct Case {
    const char* causale;
    int channel;
    std::optional<std::string> counter;
  } cases[] = {
      {"BVO", 0, "VO"}, {"BAO", 0, "AO"}, {"BVD", 3, "VD"},      {"BVF", 3, "VF"},
      {"BVF", 2, "16"}, {"BVN", 2, "VN"}, {"BVN", 0, "VN"},      {"SV_", 0, "4"},
      {"SAS", 0, "4"},  {"S__", 0, "4"},  {"BAF", 0, std::nullopt}, {"BAD", 0, std::nullopt},
      {"BAN", 0, std::nullopt}, {"RA_", 0, std::nullopt}, {"R_C", 0, std::nullopt}, {"__C", 0, std::nullopt},
      // Payments, refunds and down payments carry their document's number.
      {"PVF", 0, std::nullopt}, {"PVF", 2, std::nullopt}, {"PVN", 0, std::nullopt}, {"PAF", 0, std::nullopt},
      {"PAN", 0, std::nullopt}, {"PVO", 0, std::nullopt}, {"PAO", 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DocNumberCounter(c.causale, c.channel), c.counter) << c.causale;
}

// A counter's series is its documents: a sales DDT's and a transfer's, never
// a document's and its payments'.
TEST(KindsTest, SeriesOfNumbers) {
  // "SI_" and "BVD" name different counter types, "4" and "VD", that lead to the same record.
  // "BVF" and "PVF" differ because a payment has no counter at all.
  struct Case {
    const char* a;
    const char* b;
    bool shared;
  } cases[] = {
      {"BVD", "SI_", true},  {"SV_", "BVD", true},  {"BVF", "BVF", true},  {"BVF", "PVF", false},
      {"BVN", "PVN", false}, {"BVO", "PVO", false}, {"BAO", "PAO", false}, {"BVF", "BVN", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SharesNumbering(c.a, c.b), c.shared) << c.a << " " << c.b;
}

TEST(KindsTest, DocumentNumbersAreNormalised) {
  // The limit is tested on both sides: 13 digits with "-P" make exactly 15 characters and pass, 14
  // digits make 16 and are refused. "/5" is empty once cut at the slash.
  struct Case {
    const char* text;
    const char* causale;
    const char* sez;
    std::optional<std::string> stored;
  } cases[] = {
      {"25/2022", "BVF", " ", R("25", 15)},
      {"25/2022", "BAF", " ", R("25/2022", 15)},  // a supplier's number is kept whole
      {"  A-7  ", "BAD", " ", R("A-7", 15)},
      {"             12", "BVF", "P", R("12-P", 15)},
      {"12-P", "BVF", "P", R("12-P", 15)},  // saved again: one suffix only
      {"123456789012345", "BAF", " ", "123456789012345"},
      {"1234567890123456", "BAF", " ", std::nullopt},  // wider than the field: refused, never cut
      {"1234567890123", "BVF", "P", R("1234567890123-P", 15)},
      {"12345678901234", "BVF", "P", std::nullopt},
      {"   ", "BAF", " ", std::nullopt},
      {"/5", "BVF", " ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseDocNumber(c.text, c.causale, c.sez), c.stored) << c.text;
}

TEST(KindsTest, Chain) {
  // A blank IDENTIPROT means the order starts the chain, so its own protocol 7 is taken; an order
  // already in chain 3 keeps 3.
  EXPECT_EQ(ChainOf(R("", 12), R("7", 12)), R("7", 12));
  EXPECT_EQ(ChainOf(R("3", 12), R("7", 12)), R("3", 12));
}

class TakeNumbersTest : public testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"NPRO", "LOCK", "MOVIDOC"});
    MakeCounters();
    // Each pair is a counter record and its width. The widths show in the expected values: record
    // 15, five wide, gives the progressive as "    1", and the register counters read as zeros
    // padded to seven.
    for (const auto& [record, width] : {std::pair{1, 12}, {9, 7}, {10, 7}, {11, 7}, {12, 7}, {15, 5}}) {
      ASSERT_TRUE(SetCounterWidth(record, width));
    }
  }
};

TEST_F(TakeNumbersTest, EachKindTakesItsNumbers) {
  // The steps share one set of counters: the protocol runs on from one kind to the next, 1 for the
  // order and 2 for the purchase invoice, while each document series starts at 1.
  const std::optional<HeaderNumbers> order = TakeHeaderNumbers("BVO", 3);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->numprot, R("1", 12));
  EXPECT_EQ(order->numdoc, R("1", 15));
  EXPECT_EQ(order->sez, " ");

  const std::optional<HeaderNumbers> bought = TakeHeaderNumbers("BAF", 3);
  ASSERT_TRUE(bought);
  EXPECT_EQ(bought->numprot, R("2", 12));
  EXPECT_EQ(bought->numdoc, R("", 15)) << "a purchase invoice's number is typed";

  // This call draws three numbers: a protocol, 1 from counter 16, stored as "1-P", and the
  // progressive from counter 15.
  const std::optional<HeaderNumbers> pa = TakeHeaderNumbers("BVF", 2);
  ASSERT_TRUE(pa);
  EXPECT_EQ(pa->numdoc, R("1-P", 15));
  EXPECT_EQ(pa->sez, "P");
  EXPECT_EQ(pa->nprogpa, "    1");
  EXPECT_EQ(Counter(5), R("0", 15)) << "the ordinary invoice series is untouched";

  // A typed number goes through the same normalising, so "88/2024" loses its part from the slash.
  const std::optional<HeaderNumbers> typed = TakeHeaderNumbers("BVF", 3, "88/2024");
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->numdoc, R("88", 15));
  EXPECT_EQ(typed->nprogpa, R("", 5)) << "only channel 2 takes a progressive";
  EXPECT_EQ(Counter(5), R("0", 15)) << "a typed number takes no counter";
  // The register number is the entry's, drawn from the register its reason names.
  for (const int record : {10, 11, 12}) EXPECT_EQ(Counter(record), R("0", 7)) << record;
  // A successful take says nothing to the user, not even for the purchase invoice left without a
  // number.
  EXPECT_TRUE(sink_.Entries().empty());
}

// Payments of earlier invoices recorded in the year carry those invoices'
// numbers: the year's first invoice and credit note are n° 1 all the same.
TEST_F(TakeNumbersTest, PaymentsOfEarlierDocumentsHoldNoNumber) {
  const rt::Date january = rt::Date::FromYmd(2024, 1, 8);
  // If these payments held their numbers, HeldDocNumbers would make the invoice pass over 1 and 2
  // and take 3.
  for (const auto& [causale, number] : {std::pair{"PVF", "1"}, {"PVF", "1-P"}, {"PVN", "1"}, {"PVF", "2"}}) {
    MOVIDOC m;
    ASSERT_EQ(data::AppendRecord(m, [&](db::DbServer&) {
                return m.CAUSALE(causale) && m.NUMDOC(R(number, 15)) && m.DATAPROT(january) &&
                       m.NUMPROT(R("9", 12));
              }),
              data::WriteResult::kWritten);
  }
  const std::optional<HeaderNumbers> invoice = TakeHeaderNumbers("BVF", 1);
  ASSERT_TRUE(invoice);
  EXPECT_EQ(invoice->numdoc, R("1", 15));
  const std::optional<HeaderNumbers> note = TakeHeaderNumbers("BVN", 1);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->numdoc, R("1", 15));
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(TakeNumbersTest, AFailedCounterGivesBackWhatWasTakenAndStoresNothing) {
  // Starts the counters at 1, so that going back to the right value can be told from going back to
  // zero.
  ASSERT_TRUE(TakeHeaderNumbers("BVF", 3));  // protocol 1, invoice 1
  NPRO other;
  ASSERT_TRUE(other.GoTo(15));  // the e-invoice progressive is held elsewhere
  ASSERT_TRUE(other.RLock());
  // The lock stops the third draw, when protocol 2 and number 1 of counter 16 are already taken.
  // Both must go back, which leaves the counters at 1 and 0. The single error is NPROT's own, as
  // TakeHeaderNumbers adds none for the progressive.
  EXPECT_EQ(TakeHeaderNumbers("BVF", 2), std::nullopt);
  other.Unlock();
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Warning).empty()) << "no gap: each number went back";
  EXPECT_EQ(Counter(1), R("1", 12));
  EXPECT_EQ(Counter(16), R("0", 15));

  sink_.Clear();
  // Record 5 numbers ordinary invoices, so this time the second draw fails and the protocol alone
  // has to go back. Two errors are expected, the one from NPROT and then the one about the
  // document number.
  ASSERT_TRUE(other.GoTo(5));
  ASSERT_TRUE(other.RLock());
  EXPECT_EQ(TakeHeaderNumbers("BVF", 3), std::nullopt);
  other.Unlock();
  const auto errors = sink_.Texts(RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "L' assegnazione del numero documento è fallita !\rPuò essere assegnato manualmente.");
  EXPECT_EQ(Counter(1), R("1", 12));
}

// A header that could not be stored gives its numbers back after another
// took the next protocol: its protocol stays unused, the clerk told, until
// that one goes back too, when the counter goes back over both.
TEST_F(TakeNumbersTest, ANumberGivenBackBelowAnotherIsToldAndTheCounterGoesBackOverItLater) {
  const std::optional<HeaderNumbers> first = TakeHeaderNumbers("BVF", 3);  // protocol 1, invoice 1
  ASSERT_TRUE(first);
  const std::optional<HeaderNumbers> second = TakeHeaderNumbers("BVO", 3);  // protocol 2, order 1
  ASSERT_TRUE(second);
  // Protocol 1 now lies below protocol 2, so the counter cannot go back past it and the clerk is
  // warned. Invoice 1 is still the last of its series, and its counter returns to 0 without a
  // word.
  GiveBackTakenNumbers(*first);
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Warning),
            std::vector<std::string>{"Resta inutilizzato il n° 1 per il protocollo generale."});
  EXPECT_EQ(Counter(1), R("2", 12));
  EXPECT_EQ(Counter(5), R("0", 15)) << "the invoice number was the counter's last";
  sink_.Clear();
  // Giving back 2 frees the way over the released 1 as well, so the protocol counter falls from 2
  // to 0 in one step.
  GiveBackTakenNumbers(*second);
  EXPECT_TRUE(sink_.Texts(RecordingSink::Event::Warning).empty());
  EXPECT_EQ(Counter(1), R("0", 12));
  // The released protocol is used again: the next header gets 1 and no gap remains.
  const std::optional<HeaderNumbers> next = TakeHeaderNumbers("BVF", 3);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->numprot, R("1", 12));
}

TEST_F(TakeNumbersTest, ANumberWiderThanItsFieldIsRefused) {
  // Puts the counter at 13 nines, so the next number has 14 digits and the suffix makes it 16
  // characters wide. The draw itself succeeds and the refusal comes from the normalising, so the
  // counter must return to its 13 nines and the protocol to 0.
  ASSERT_TRUE(FPROT("16", R("9999999999999", 15)));
  EXPECT_EQ(TakeHeaderNumbers("BVF", 2), std::nullopt) << "10000000000000-P needs 16 characters";
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
  EXPECT_EQ(Counter(16), R("9999999999999", 15));
  EXPECT_EQ(Counter(1), R("0", 12));
}

// A typed sales number that holds nothing before its "/" is no number: the
// user is told so, not that it is too long.
TEST_F(TakeNumbersTest, ATypedNumberWithNothingBeforeItsSlashIsRefusedAsNoNumber) {
  // The protocol is drawn before the typed number is examined, so finding counter 1 back at 0
  // shows that it was returned.
  EXPECT_EQ(TakeHeaderNumbers("BVF", 3, "/2024"), std::nullopt);
  const auto errors = sink_.Texts(RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Il numero documento /2024 non è valido: nessun documento registrato.");
  EXPECT_EQ(Counter(1), R("0", 12));
  EXPECT_EQ(Counter(10), R("0", 7));
}

// Two workstations saving documents at once: every header gets its own
// protocol and invoice number, with no gap.
TEST_F(TakeNumbersTest, TwoProcessesCreatingFiveHundredDocumentsEachGetDistinctGapFreeNumbers) {
  data::testsupport::QuickPauseClock realTime;
  data::ScopedRetryClock realGuard(realTime);
  constexpr int kEach = 500;
  // Runs in both processes. It counts failures instead of asserting, because a failed assertion in
  // the child would not reach the parent's results; the child reports through its exit status.
  auto create = [] {
    int failures = 0;
    for (int i = 0; i < kEach; ++i) {
      const std::optional<HeaderNumbers> n = TakeHeaderNumbers("BVF", 3);
      if (!n) {
        ++failures;
        continue;
      }
      MOVIDOC t;
      const data::WriteResult written = data::AppendRecord(t, [&](db::DbServer&) {
        return t.CAUSALE("BVF") && t.NUMPROT(n->numprot) && t.NUMDOC(n->numdoc) &&
               t.STATO(kStateOpen);
      });
      if (written != data::WriteResult::kWritten) ++failures;
    }
    return failures;
  };
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // _exit ends the child at once, without the rest of the test or the teardown of the fixture,
  // whose tables the parent is still using.
  if (pid == 0) _exit(create() == 0 ? 0 : 1);
  EXPECT_EQ(create(), 0);
  int status = 0;
  // The parent waits before reading, so that the child's headers are all written when they are
  // counted.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::set<long long> protocols, numbers;
  MOVIDOC t({}, true, true);
  int records = 0;
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    ++records;
    protocols.insert(LeadingInteger(t.NUMPROT()));
    numbers.insert(LeadingInteger(t.NUMDOC()));
  }
  EXPECT_EQ(records, 2 * kEach);
  // A set of 1000 different values whose lowest is 1 and highest is 1000 can have neither a repeat
  // nor a gap.
  for (const std::set<long long>* s : {&protocols, &numbers}) {
    EXPECT_EQ(s->size(), static_cast<size_t>(2 * kEach));
    EXPECT_EQ(*s->begin(), 1);
    EXPECT_EQ(*s->rbegin(), 2 * kEach);
  }
  // Seeks protocol 1000 by its padded key, to check that the index kept up with the appends of
  // both processes.
  ASSERT_TRUE(t.SetOrder("PROTOCOLLO"));
  EXPECT_TRUE(t.Seek(db::Value(R("1000", 12))));
}

}  // namespace
}  // namespace documents
