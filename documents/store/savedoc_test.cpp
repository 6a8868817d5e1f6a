#include "documents/store/savedoc.h"

#include <gtest/gtest.h>

#include "base/globals.h"
#include "data/record_write.h"
#include "documents/store/store_test_support.h"
#include "duedates/core/todo.h"
#include "tables/core/pagamen.h"

namespace documents {
namespace {

using rt::RecordingSink;
using testsupport::N;
using testsupport::T;

class SavedocTest : public testsupport::StoreTest {
 protected:
  void SetUp() override { MakeYear({"MOVIDOC", "LOCK"}); }
  // The discount of 10 matters to the due date tests: their expected amounts are all 90 % of the
  // stored totals.
  uint32_t Header(std::string_view causale) {
    return Add("MOVIDOC", {{"CAUSALE", T(causale)},
                           {"NUMPROT", T(ProtocolKey("9"))},
                           {"NUMDOC", T(rt::PadL("4", 15))},
                           {"NOME", T("ROSSI")},
                           {"COD_PAG", T("RB30")},
                           {"SCONTO", N(10)},
                           {"DATADOC", db::Value(rt::Date::FromYmd(2024, 3, 5))}});
  }
  // The two VAT groups add up to the taxable 150 and give 22 + 5 = 27 of VAT. The deferral stays
  // at its default, kSameMonth, unless a test changes it.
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

// 22 % of 10.05 is 2.211, which must be stored as 2.21. The figures are read from the same table
// object that SAVEDOC wrote through.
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

// Side and kind are taken from the second and third letters of each causale. Four blanks mean that
// CODFAT was left as the new header had it, even though a deferral was passed.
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

// The third and fourth checks swap the same two dates: by month number alone January would come
// before December, so only a count with the year gets both right.
TEST_F(SavedocTest, LaterMonthCountsTheYear) {
  using rt::Date;
  EXPECT_TRUE(LaterMonth(Date::FromYmd(2024, 3, 5), Date::FromYmd(2024, 2, 28)));
  EXPECT_FALSE(LaterMonth(Date::FromYmd(2024, 3, 5), Date::FromYmd(2024, 3, 1)));
  EXPECT_TRUE(LaterMonth(Date::FromYmd(2025, 1, 10), Date::FromYmd(2024, 12, 20)));
  EXPECT_FALSE(LaterMonth(Date::FromYmd(2024, 12, 20), Date::FromYmd(2025, 1, 10)));
}

// The lock is held through a second table object, so SAVEDOC cannot take its own. It must tell the
// user once and leave the amount at 0.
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

// SAVEDOC finds the first header already locked by its caller and so frees nothing. Since an
// unlock drops all locks of the table together, freeing here would lose the second header's lock
// too.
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

// DueDatesOf is called without VAT groups, so the discount is taken from the header's own figures:
// 200 less 10 % is 180 and 44 less 10 % is 39.60.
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
    // The header just added is the last record, so each pass of the loop works on its own.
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
  // The first header is the sales invoice that got a request above, so nullopt here can come only
  // from the setting.
  shell::Glob().settings.scadenze = false;
  MOVIDOC t;
  t.GoTop();
  EXPECT_EQ(DueDatesOf(t), std::nullopt);
}

// Invoices made by the automatic creation get their due dates in the agenda
// as the document form gives them; other kinds get none.
class SavedocDueDatesTest : public SavedocTest {
 protected:
  // Replaces the base SetUp without calling it, so the list names the header and lock tables
  // again.
  void SetUp() override {
    MakeYear({"MOVIDOC", "LOCK", "TODO", "TODO_C", "TOACT", "PAGAMEN", "IVA", "ANAGRAFI", "OPER"});
    shell::Glob().yearList = {"2024"};
    shell::Glob().settings.scadenze = true;
    tables::PAGAMEN pag;
    // Payment code "BO" has two terms, 30 and 60, which is why the tests below expect two
    // instalments for an invoice.
    ASSERT_EQ(data::AppendRecord(pag,
                                 [&](db::DbServer&) {
                                   return pag.CORR(tables::kInvoiceTerm) && pag.COD_PAG(rt::PadL("BO", 4)) &&
                                          pag.PAGAMENTO("BONIFICO 30 60") && pag.S(1, "30") && pag.S(2, "60");
                                 }),
              data::WriteResult::kWritten);
  }
  // Changes the header's payment code to the one SetUp stored, then unlocks it so that SAVEDOC can
  // take the lock through another table object.
  uint32_t Invoice(std::string_view causale) {
    const uint32_t recno = Header(causale);
    MOVIDOC t;
    t.GoTo(recno);
    EXPECT_TRUE(t.RLock());
    t.COD_PAG("BO");
    t.Commit();
    t.Unlock();
    return recno;
  }
  struct Due {
    std::string causale;
    bool paga;
    double importo;
  };
  std::vector<Due> Dues() {
    std::vector<Due> out;
    duedates::TODO t({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) out.push_back({t.CAUSALE(), t.PAGA(), t.IMPORTO()});
    return out;
  }
};

// 150 less 10 % is 135.00 and 27 less 10 % is 24.30, so the two instalments together must come to
// 159.30.
TEST_F(SavedocDueDatesTest, ASalesInvoiceGetsItsInstalmentsLessTheHeaderDiscount) {
  const uint32_t recno = Invoice("BVF");
  MOVIDOC t;
  ASSERT_TRUE(SAVEDOC(t, Input(recno, 'V', 'F')));  // 150 + 27 VAT, less 10 %
  const std::vector<Due> dues = Dues();
  ASSERT_EQ(dues.size(), 2u);
  double total = 0;
  for (const Due& d : dues) {
    EXPECT_EQ(d.causale, "PVF");
    EXPECT_FALSE(d.paga);
    total += d.importo;
  }
  EXPECT_NEAR(total, 159.30, 1e-9);
  // Completing the same document again makes no second set.
  MOVIDOC again;
  ASSERT_TRUE(SAVEDOC(again, Input(recno, 'V', 'F')));
  EXPECT_EQ(Dues().size(), 2u);
}

// Under split payment the customer pays the taxable amount only: the agenda
// falls due on that, as the printed schedule and the e-invoice state it.
TEST_F(SavedocDueDatesTest, ASplitPaymentInvoiceFallsDueWithoutItsVat) {
  // SPAY is set and the lock released before SAVEDOC runs, because the mark is read from the
  // stored header and is not part of the input.
  const uint32_t recno = Invoice("BVF");
  {
    MOVIDOC t;
    t.GoTo(recno);
    ASSERT_TRUE(t.RLock());
    t.SPAY("S");
    t.Commit();
    t.Unlock();
  }
  MOVIDOC t;
  ASSERT_TRUE(SAVEDOC(t, Input(recno, 'V', 'F')));  // 150 less 10 %, the VAT to the State
  double total = 0;
  for (const Due& d : Dues()) total += d.importo;
  EXPECT_NEAR(total, 135.00, 1e-9);
}

// Side "A" turns the causale into "PAF" and sets the payable flag, which the agenda record shows
// as PAGA.
TEST_F(SavedocDueDatesTest, APurchaseInvoicesDueDatesArePayable) {
  const uint32_t recno = Invoice("BAF");
  MOVIDOC t;
  ASSERT_TRUE(SAVEDOC(t, Input(recno, 'A', 'F')));
  const std::vector<Due> dues = Dues();
  ASSERT_EQ(dues.size(), 2u);
  EXPECT_EQ(dues[0].causale, "PAF");
  EXPECT_TRUE(dues[0].paga);
}

// The agenda is read once at the end, so it must have stayed empty both for the other kinds with
// the setting on and for an invoice with it off.
TEST_F(SavedocDueDatesTest, OtherKindsAndTheSettingOffMakeNone) {
  for (const char* causale : {"BVD", "BVN", "BAN", "BVO"}) {
    const uint32_t recno = Invoice(causale);
    MOVIDOC t;
    ASSERT_TRUE(SAVEDOC(t, Input(recno, causale[1], causale[2]))) << causale;
  }
  shell::Glob().settings.scadenze = false;
  const uint32_t recno = Invoice("BVF");
  MOVIDOC t;
  ASSERT_TRUE(SAVEDOC(t, Input(recno, 'V', 'F')));
  EXPECT_TRUE(Dues().empty());
}

}  // namespace
}  // namespace documents
