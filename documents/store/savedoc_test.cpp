#include "documents/store/savedoc.h"

#include <gtest/gtest.h>

#include "documents/store/store_test_support.h"
#include "shell/core/globals.h"

namespace documents {
namespace {

using rt::RecordingSink;
using testsupport::N;
using testsupport::T;

class SavedocTest : public testsupport::StoreTest {
 protected:
  void SetUp() override { MakeYear({"MOVIDOC", "LOCK"}); }
  uint32_t Header(std::string_view causale) {
    return Add("MOVIDOC", {{"CAUSALE", T(causale)},
                           {"NUMPROT", T(ProtocolKey("9"))},
                           {"NUMDOC", T(rt::PadL("4", 15))},
                           {"NOME", T("ROSSI")},
                           {"COD_PAG", T("RB30")},
                           {"SCONTO", N(10)},
                           {"DATADOC", db::Value(rt::Date::FromYmd(2024, 3, 5))}});
  }
  static SaveDocInput Input(uint32_t recno, char side, char kind) {
    SaveDocInput in;
    in.recno = recno;
    in.side = side;
    in.kind = kind;
    in.totals.importo = 150;
    in.totals.mater = 100;
    in.totals.costo = 60;
    in.totals.nocos = 50;
    in.totals.vat = {{22, 100}, {10, 50}};
    in.destination = "-- DIVERSI --";
    return in;
  }
};

TEST_F(SavedocTest, StoresTheTotalsAndDestination) {
  const uint32_t recno = Header("BVF");
  MOVIDOC t;
  ASSERT_TRUE(SAVEDOC(t, Input(recno, 'V', 'F')));
  MOVIDOC r({}, true, true);
  r.GoTo(recno);
  EXPECT_DOUBLE_EQ(r.IVA(), 27.00);
  EXPECT_DOUBLE_EQ(r.IMPORTO(), 150);
  EXPECT_DOUBLE_EQ(r.MATER(), 100);
  EXPECT_DOUBLE_EQ(r.COSTO(), 60);
  EXPECT_DOUBLE_EQ(r.NOCOS(), 50);
  EXPECT_EQ(rt::RTrim(r.TONOME()), "-- DIVERSI --");
  EXPECT_EQ(r.ST2(), " ");
  EXPECT_TRUE(t.Locks().empty()) << "a lock taken for the call is not kept";
}

TEST_F(SavedocTest, VatIsStoredToTheCentAndThePrintedMarkFollowsThePrintMode) {
  const uint32_t recno = Header("BVF");
  MOVIDOC t;
  SaveDocInput in = Input(recno, 'V', 'F');
  in.totals.vat = {{22, 10.05}};
  in.printed = true;
  ASSERT_TRUE(SAVEDOC(t, in));
  EXPECT_DOUBLE_EQ(t.IVA(), 2.21);
  EXPECT_EQ(t.ST2(), "P");
}

TEST_F(SavedocTest, EInvoiceTypeBySideKindAndDeferral) {
  struct Case {
    const char* causale;
    Deferral deferral;
    const char* codfat;
  } cases[] = {
      {"BVF", Deferral::kSameMonth, "TD24"}, {"BVF", Deferral::kLaterMonth, "TD25"},
      {"BVF", Deferral::kNone, "TD01"},      {"BVN", Deferral::kSameMonth, "TD04"},
      {"BAF", Deferral::kLaterMonth, "    "}, {"BVD", Deferral::kLaterMonth, "    "},
  };
  for (const Case& c : cases) {
    const uint32_t recno = Header(c.causale);
    MOVIDOC t;
    SaveDocInput in = Input(recno, c.causale[1], c.causale[2]);
    in.deferral = c.deferral;
    ASSERT_TRUE(SAVEDOC(t, in));
    EXPECT_EQ(t.CODFAT(), c.codfat) << c.causale;
  }
}

TEST_F(SavedocTest, LaterMonthCountsTheYear) {
  using rt::Date;
  EXPECT_TRUE(LaterMonth(Date::FromYmd(2024, 3, 5), Date::FromYmd(2024, 2, 28)));
  EXPECT_FALSE(LaterMonth(Date::FromYmd(2024, 3, 5), Date::FromYmd(2024, 3, 1)));
  EXPECT_TRUE(LaterMonth(Date::FromYmd(2025, 1, 10), Date::FromYmd(2024, 12, 20)));
  EXPECT_FALSE(LaterMonth(Date::FromYmd(2024, 12, 20), Date::FromYmd(2025, 1, 10)));
}

TEST_F(SavedocTest, AHeaderHeldElsewhereIsNotWritten) {
  const uint32_t recno = Header("BVF");
  MOVIDOC other;
  ASSERT_TRUE(other.RLock(recno));
  MOVIDOC t;
  EXPECT_FALSE(SAVEDOC(t, Input(recno, 'V', 'F')));
  other.Unlock();
  EXPECT_EQ(sink_.Texts(RecordingSink::Event::Error).size(), 1u);
  MOVIDOC r({}, true, true);
  r.GoTo(recno);
  EXPECT_DOUBLE_EQ(r.IMPORTO(), 0);
}

TEST_F(SavedocTest, TheRunsOwnLocksAreKept) {
  const uint32_t first = Header("BVF");
  const uint32_t second = Header("BVF");
  MOVIDOC t;
  ASSERT_TRUE(t.RLock(first));
  ASSERT_TRUE(t.RLock(second));
  ASSERT_TRUE(SAVEDOC(t, Input(first, 'V', 'F')));
  EXPECT_TRUE(t.IsLocked(first));
  EXPECT_TRUE(t.IsLocked(second));
}

TEST_F(SavedocTest, OnlyInvoicesAskForDueDatesWithTheFormsCausaleAndDirection) {
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.autoC = true;
  struct Case {
    const char* causale;
    std::optional<std::string> causaleOut;
    bool payable;
  } cases[] = {
      {"BVF", "PVF", false}, {"BAF", "PAF", true}, {"BVN", std::nullopt, false},
      {"BVD", std::nullopt, false}, {"BVO", std::nullopt, false}, {"SV_", std::nullopt, false},
  };
  for (const Case& c : cases) {
    Header(c.causale);
    MOVIDOC t;
    t.GoBottom();
    ASSERT_TRUE(t.RLock());
    t.IMPORTO(200);
    t.IVA(44);
    t.Commit();
    const std::optional<DueDateRequest> r = DueDatesOf(t);
    ASSERT_EQ(r.has_value(), c.causaleOut.has_value()) << c.causale;
    if (!r) continue;
    EXPECT_EQ(r->causale, *c.causaleOut);
    EXPECT_EQ(r->payable, c.payable);
    EXPECT_TRUE(r->postToJournal);
    EXPECT_NEAR(r->taxable, 180, 1e-9) << "less the header discount";
    EXPECT_NEAR(r->vat, 39.6, 1e-9);
    EXPECT_EQ(r->protocol, ProtocolKey("9"));
    EXPECT_EQ(r->date, rt::Date::FromYmd(2024, 3, 5));
    EXPECT_EQ(rt::RTrim(r->subject), "ROSSI");
  }
  shell::Glob().settings.scadenze = false;
  MOVIDOC t;
  t.GoTop();
  EXPECT_EQ(DueDatesOf(t), std::nullopt);
}

}  // namespace
}  // namespace documents
