#include "duedates/core/due_copies.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "duedates/core/duedates_test_support.h"
#include "duedates/core/inscad.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/failing_writes.h"

namespace duedates {
namespace {

using testsupport::D;

class DueCopiesTest : public testsupport::DueDatesTest {
 protected:
  void SetUp() override {
    DueDatesTest::SetUp();
    AddYear("2025");
  }
  // A due date of the invoice 12 of 15/11/2024 (protocol 123).
  uint32_t Add(const std::string& year, const rt::Date& due, double amount, const char* cat = "Ri.Ba.",
              const std::string& instalment = "") {
    return AddDue(
        [&](TODO& t) {
          return t.OK(kOpen) && t.N_PROT(ProtocolKey("123")) && t.NDOC(rt::PadL("12/2024", kNdocWidth)) &&
                 t.DATADOC(D(2024, 11, 15)) && t.DATA(due) && t.IMPORTO(amount) && t.CAT(cat) &&
                 t.SOGGETTO("ROSSI SPA") && t.CAUSALE("PVF") && t.IDRATA(instalment);
        },
        year == "2024" ? std::string() : YearFolder(year));
  }
};

// How copies pair: by the instalment's identity where both records carry
// one, never two of different identities; records of before the identity
// by date, by order where two share a date, in the order they were copied
// where a date was changed by hand, and not at all where each year's due
// dates were written into it (no creation copied them).
TEST_F(DueCopiesTest, CopiesPairByDateThenByOrder) {
  struct Case {
    const char* what;
    std::vector<rt::Date> old, carried;
    std::vector<int> expected;  // for each old one, the index of its copy, or -1
    std::vector<std::string> oldIds{}, carriedIds{};  // their identities; none: written before them
  };
  const rt::Date a = D(2024, 12, 31), b = D(2025, 1, 31), c = D(2025, 2, 28);
  const Case cases[] = {
      {"carried whole", {a, b, c}, {a, b, c}, {0, 1, 2}},
      {"the first settled before the creation", {a, b, c}, {b, c}, {-1, 0, 1}},
      {"two on one date", {b, b, c}, {b, b, c}, {0, 1, 2}},
      {"a copy's date changed by hand", {a, b, c}, {a, D(2025, 3, 15), c}, {0, 1, 2}},
      {"a copy's date changed by hand, the old year's in the old year only", {a}, {D(2025, 1, 15)}, {-1}},
      {"the old year's date changed by hand, the copy's in the old year", {D(2024, 12, 15)}, {a}, {0}},
      {"written into each year", {a}, {b, c}, {-1}},
      {"two of one date, the second alone carried", {a, a}, {a}, {-1, 0}, {"paid", "given back"}, {"given back"}},
      {"one instalment whatever its dates", {a, b}, {D(2025, 3, 15), a}, {1, 0}, {"1", "2"}, {"2", "1"}},
      {"two instalments of one date are never copies", {a}, {a}, {-1}, {"1"}, {"2"}},
      {"a copy written where the identity was not yet stored", {a, b}, {a, b}, {0, 1}, {"1", "2"}, {"", ""}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const std::string& folder : {std::string(), YearFolder("2025")}) {
      TODO t(folder);
      for (t.GoTop(); !t.Eof(); t.Skip(1)) {
        ASSERT_TRUE(t.RLock() && t.Delete() && t.Commit());
        t.Unlock();
      }
    }
    std::vector<uint32_t> old, carried;
    const auto id = [](const std::vector<std::string>& ids, size_t i) { return i < ids.size() ? ids[i] : ""; };
    for (size_t i = 0; i < k.old.size(); ++i) old.push_back(Add("2024", k.old[i], 100, "Ri.Ba.", id(k.oldIds, i)));
    for (size_t i = 0; i < k.carried.size(); ++i) {
      carried.push_back(Add("2025", k.carried[i], 100, "Ri.Ba.", id(k.carriedIds, i)));
    }
    for (size_t i = 0; i < old.size(); ++i) {
      const std::vector<DueRecord> copies = CopiesOf("2024", old[i]);
      const std::vector<DueRecord> expected =
          k.expected[i] < 0 ? std::vector<DueRecord>{}
                            : std::vector<DueRecord>{{"2025", carried[static_cast<size_t>(k.expected[i])]}};
      EXPECT_EQ(copies.size(), expected.size()) << i;
      EXPECT_TRUE(copies == expected) << i;
    }
  }
}

// Whatever a road did to one copy reaches the other: its state (not its
// date, nor its memo), its deletion, a due date added beside it. A copy
// held by another workstation is named, and the others still follow.
TEST_F(DueCopiesTest, TheCopyFollowsAndAHeldOneIsNamed) {
  const uint32_t old = Add("2024", D(2025, 1, 31), 163.94);
  const uint32_t copy = Add("2025", D(2025, 1, 31), 163.94);
  const uint32_t later = Add("2025", D(2025, 2, 28), 163.96);
  const uint32_t oldLater = Add("2024", D(2025, 2, 28), 163.96);
  const auto read = [&](uint32_t recno) {
    TODO t(YearFolder("2025"), true, true);
    t.GoTo(recno);
    return rt::DTOC(t.DATA()) + " " + rt::AllTrim(t.OK()) + " " + rt::FormatItalian(t.IMPORTO(), 2, false) + " " +
           rt::AllTrim(t.NFLUP()) + (t.Deleted() ? " deleted" : "");
  };
  {
    TODO t;
    ASSERT_TRUE(t.GoTo(old) && t.RLock());
    ASSERT_TRUE(SettleCurrent(t, D(2025, 1, 10), true) && t.IMPORTO(150) && t.NFLUP("2400001") &&
                t.AZIONE("nota del 2024") && t.Commit());
    t.Unlock();
    EXPECT_EQ(KeepCopiesAlike(t, "2024"), "");
  }
  EXPECT_EQ(read(copy), "31/01/25 X 150,00 2400001");
  EXPECT_EQ(read(later), "28/02/25 A 163,96 ");

  {
    TODO holder(YearFolder("2025"));
    ASSERT_TRUE(holder.RLock(later));
    TODO t;
    ASSERT_TRUE(t.GoTo(oldLater) && t.RLock() && t.IMPORTO(6.13) && t.Commit());
    t.Unlock();
    EXPECT_EQ(KeepCopiesAlike(t, "2024"),
              "La scadenza del 28/02/2025 nell'agenda dell'anno 2025 è utilizzata da un altro operatore:\r"
              "non è stata aggiornata e va sistemata dall'agenda.");
    EXPECT_EQ(read(later), "28/02/25 A 163,96 ");
  }

  {
    TODO t;
    const uint32_t added = AddDue([&](TODO& n) {
      return n.OK(kOpen) && n.N_PROT(ProtocolKey("123")) && n.NDOC(rt::PadL("12/2024", kNdocWidth)) &&
             n.DATADOC(D(2024, 11, 15)) && n.DATA(D(2025, 1, 31)) && n.IMPORTO(13.94) && n.CAT("Ri.Ba.");
    });
    ASSERT_TRUE(t.GoTo(added));
    EXPECT_EQ(KeepCopiesAlike(t, "2024", DueChange::kAdded, old), "");
    const std::vector<DueRecord> copies = CopiesOf("2024", added);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read(copies[0].recno), "31/01/25 A 13,94 ");
  }

  {
    TODO t;
    ASSERT_TRUE(t.GoTo(old) && t.RLock() && t.Delete() && t.Commit());
    t.Unlock();
    EXPECT_EQ(KeepCopiesAlike(t, "2024", DueChange::kDeleted), "");
  }
  EXPECT_EQ(read(copy), "31/01/25 X 150,00 2400001 deleted");
}

// A copy the full disk refused is told; the next settlement of the
// invoice finds the copies disagreeing and aligns them, saying so.
TEST_F(DueCopiesTest, ACopyTheDiskRefusedIsAlignedAtTheNextSettlement) {
  const uint32_t old = Add("2024", D(2024, 12, 31), 100);
  const uint32_t copy = Add("2025", D(2024, 12, 31), 100);
  TODO t;
  ASSERT_TRUE(t.GoTo(old) && t.RLock() && SettleCurrent(t, D(2025, 1, 10), false) && t.Commit());
  t.Unlock();
  testing_support::FailWritesFrom(1, ENOSPC);
  const std::string why = KeepCopiesAlike(t, "2024");
  testing_support::StopFailingWrites();
  EXPECT_EQ(why.find("La scadenza del 31/12/2024 nell'agenda dell'anno 2025 non è stata aggiornata ("), 0u) << why;
  const auto state = [&] {
    TODO c(YearFolder("2025"), true, true);
    c.GoTo(copy);
    return c.OK();
  };
  EXPECT_EQ(state(), "A");

  sink_.Clear();
  SettlePaidDueDates("123", D(2024, 11, 15), 100, D(2025, 1, 12));
  EXPECT_EQ(state(), "X");
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].find("Le scadenze del 31/12/2024 non erano uguali"), 0u) << told[0];
}

// A copy this process holds already, its table registered as held, is
// written through that hold, never told as another operator's: the holder
// keeps its lock and the record it stood on. Unregistered, the same hold
// refuses it as another workstation's would.
TEST_F(DueCopiesTest, ACopyThisProcessHoldsIsWrittenThroughItsHold) {
  const uint32_t old = Add("2024", D(2025, 2, 28), 163.96);
  const uint32_t copy = Add("2025", D(2025, 2, 28), 163.96);
  const uint32_t other = Add("2025", D(2025, 3, 31), 10);
  const auto amount = [&] {
    TODO t(YearFolder("2025"), true, true);
    t.GoTo(copy);
    return rt::Round(t.IMPORTO(), 2);
  };
  TODO holder(YearFolder("2025"));
  ASSERT_TRUE(holder.RLock(copy) && holder.GoTo(other));
  TODO t;
  ASSERT_TRUE(t.GoTo(old) && t.RLock() && t.IMPORTO(6.13) && t.Commit());
  t.Unlock();
  EXPECT_NE(KeepCopiesAlike(t, "2024").find("è utilizzata da un altro operatore"), std::string::npos);
  EXPECT_EQ(amount(), 163.96);
  {
    HeldDueDates held;
    held.Add(holder);
    EXPECT_EQ(KeepCopiesAlike(t, "2024"), "");
  }
  EXPECT_EQ(amount(), 6.13);
  EXPECT_EQ(holder.RecNo(), other);
  EXPECT_EQ(holder.Locks().count(copy), 1u);
}

// A reconciliation whose write the full disk refuses says why, never that
// another operator holds the due date.
TEST_F(DueCopiesTest, AWriteTheDiskRefusedIsNotToldAsAnotherOperators) {
  Add("2024", D(2024, 12, 31), 100);
  sink_.Clear();
  testing_support::FailWritesFrom(1, ENOSPC);
  SettlePaidDueDates("123", D(2024, 11, 15), 100, D(2025, 1, 12));
  testing_support::StopFailingWrites();
  const std::vector<std::string> told = sink_.Texts(rt::RecordingSink::Event::Warning);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().find("altro operatore"), std::string::npos) << told.back();
  EXPECT_NE(told.back().find("Una scadenza del documento non è stata aggiornata ("), std::string::npos) << told.back();
}

// Copies alike in state and amount still disagree when they ask different
// rests or keep different money of the bank's; the one naming the bank's
// payment, or keeping less of its money, stands for the instalment.
TEST_F(DueCopiesTest, CopiesThatAskOrKeepDifferentlyDisagree) {
  struct Case {
    const char* what;
    std::function<bool(TODO&)> old, carried;
    bool disagree;
    std::string standing;
  };
  const auto none = [](TODO&) { return true; };
  const Case cases[] = {
      {"alike", none, none, false, "2024"},
      {"the old year's lowered by a payment", [](TODO& t) { return t.KeepPartPaid(30); }, none, true, "2024"},
      {"the new year's lowered by a payment", none, [](TODO& t) { return t.KeepPartPaid(30); }, true, "2024"},
      {"the bank's money written as a payment in the new year",
       [](TODO& t) { return t.KeepBankCollection(100, ""); },
       [](TODO& t) { return t.KeepBankCollection(0, "2025000000000012"); }, true, "2025"},
      {"part of the bank's money written in the old year",
       [](TODO& t) { return t.KeepBankCollection(40, "2025000000000012"); },
       [](TODO& t) { return t.KeepBankCollection(100, "2025000000000012"); }, true, "2024"},
      {"the agenda's part kept on the new year's alone", none,
       [](TODO& t) { return t.KeepOwnPayment(50, "2025000000000001"); }, true, "2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t old = Add("2024", D(2024, 12, 31), 100);
    const uint32_t copy = Add("2025", D(2024, 12, 31), 100);
    for (const auto& [folder, recno, fields] :
         {std::tuple{std::string(), old, c.old}, std::tuple{YearFolder("2025"), copy, c.carried}}) {
      TODO t(folder);
      ASSERT_TRUE(t.GoTo(recno) && t.RLock() && fields(t) && t.Commit());
      t.Unlock();
    }
    const StandingCopy s = StandingOf({{"2024", old}, {"2025", copy}});
    EXPECT_EQ(s.disagree, c.disagree);
    EXPECT_EQ(s.record.year, c.standing);
    EXPECT_EQ(s.record.recno, c.standing == "2024" ? old : copy);
  }
}

// The due dates written into each year (no copies) add up to the total:
// saving the invoice again finds them in agreement, as it does copies.
TEST_F(DueCopiesTest, DueDatesWrittenIntoEachYearAreNoCopies) {
  AddTerm({"RB", "RIBA 30 60 90", {"30", "60", "90"}, false, true});
  InscadArgs a;
  a.subject = "ROSSI SPA";
  a.paymentCode = "RB";
  a.protocol = "123";
  a.number = "12";
  a.date = D(2024, 11, 15);
  a.taxable = 1000;
  a.vat = 220;
  a.causale = "PVF";
  ASSERT_EQ(INSCAD(a, D(2024, 12, 1)).size(), 3u);
  EXPECT_EQ(All([](TODO& t) { return t.DATA(); }, YearFolder("2025")).size(), 2u);
  sink_.Clear();
  a.message = true;
  EXPECT_EQ(INSCAD(a, D(2024, 12, 2)).size(), 3u);
  ASSERT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning)[0].find("NON coincide"), std::string::npos);
}

}  // namespace
}  // namespace duedates
