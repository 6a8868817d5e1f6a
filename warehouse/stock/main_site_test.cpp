#include "warehouse/stock/main_site.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gestglobini.h"
#include "base/globals.h"
#include "base/rwvalini.h"
#include "documents/lines/elimov.h"
#include "documents/lines/modqp.h"
#include "items/core/qta4sede.h"
#include "platform/db/dbserver.h"
#include "platform/testing/processes.h"
#include "warehouse/stock/inventario.h"
#include "warehouse/stock/stock_test_support.h"

namespace warehouse {
namespace {

using testsupport::Chain;
using testsupport::LineSpec;
using testsupport::SiteRows;

class MainSiteHistoryTest : public testsupport::StockTest {
 protected:
  void SetUp() override {
    StockTest::SetUp();
    shell::Glob().rightsLetter = "M";
    for (const char* site : {"SEDE", "MAGAZZINO B", "ALTRA"}) AddSite(site);
  }

  // A document of one line of `code`, booked as its save books it and
  // written to the journal; `giving`: the other site of a transfer.
  void Book(const std::string& protocol, const std::string& causale, Chain chain, const std::string& code, double qty,
            const std::string& site, const std::string& giving = "") {
    const int effect = causale == "BVD" ? 2 : causale == "MI_" ? 0 : 1;
    std::vector<documents::RowEntry> rows(1);
    rows[0].recno = 1;
    rows[0].code = code;
    rows[0].tipo = "I";
    rows[0].nextrig = rt::PadL(protocol, 12) + rt::PadL("1", 5);
    std::vector<documents::ChangeEntry> changes(1);
    changes[0].row = 1;
    changes[0].qty = qty;
    changes[0].op = documents::kOpChange;
    changes[0].mark = effect == 0 ? "" : "X";
    ASSERT_TRUE(documents::MODQP(changes, rows, causale.substr(1, 1), causale.substr(2, 1), site, giving, effect));
    AddHeader(protocol, causale, D(2024, 2, 1), site, giving);
    LineSpec l;
    l.code = code;
    l.m = changes[0].mark;
    l.qta = qty;
    AddLine(protocol, chain, l);
  }

  // The main site renamed as the preferences' save renames it.
  bool Rename(const std::string& now) {
    const std::string before = shell::Glob().settings.sedeP;
    if (!RenameMainSiteWithHistory(before, now)) return false;
    shell::Glob().settings.sedeP = now;
    return true;
  }

  // SEDE, the main site, holds 10 loaded by a DDT naming it with a blank;
  // MAGAZZINO B holds 4.
  void SedeAndB() {
    AddItem("A1", "I", 14, 14);
    shell::Glob().settings.sedeP = "SEDE";
    LineSpec l;
    l.code = "A1";
    l.qta = 10;
    AddHeader("1", "BAD", D(2024, 2, 1));
    AddLine("1", Chain::kDdt, l);
    l.qta = 4;
    AddHeader("2", "BAD", D(2024, 2, 2), "MAGAZZINO B");
    AddLine("2", Chain::kDdt, l);
    SetSiteRows("A1", {{"", 10}, {"MAGAZZINO B", 4}});
  }

  static std::string HeaderField(const std::string& protocol, const char* field) {
    documents::MOVIDOC h({}, true, true);
    h.SetOrder("PROTOCOLLO");
    return h.Seek(db::Value(rt::PadL(protocol, 12))) ? rt::RTrim(h.Text(field)) : "?";
  }
  static SiteRows OpeningRowsOf(const std::string& code) {
    QSEDEAP t({}, true, true);
    SiteRows out;
    t.SetOrder(0);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (rt::RTrim(t.CODICE()) == code) out[rt::RTrim(t.SEDE())] += t.QTA();
    }
    return out;
  }

  // The rows as the bookkeeping left them, then as the recomputation
  // rebuilds them from the journal: both must agree.
  void ExpectRecomputedAs(const std::string& code, const SiteRows& expected) {
    EXPECT_EQ(SiteRowsOf(code), expected) << "booked";
    ASSERT_TRUE(INVENTARIO("2024").sitesRebuilt);
    EXPECT_EQ(SiteRowsOf(code), expected) << "recomputed";
  }
};

// The fault as found: SEDE holding 10 (its DDT names it with a blank) and
// MAGAZZINO B 4, the main site renamed from SEDE to MAGAZZINO B.
TEST_F(MainSiteHistoryTest, RecomputationAfterARenameKeepsTheMovedRows) {
  SedeAndB();
  ASSERT_TRUE(Rename("MAGAZZINO B"));
  EXPECT_EQ(HeaderField("1", "TONOME"), "SEDE");
  EXPECT_EQ(HeaderField("2", "TONOME"), "");
  ExpectRecomputedAs("A1", {{"", 4}, {"SEDE", 10}});
}

// The DDT of SEDE deleted after the rename takes its 10 from SEDE, not from
// the new main site; the recomputation then agrees.
TEST_F(MainSiteHistoryTest, ADocumentDeletedAfterARenameTakesItsStockFromItsSite) {
  SedeAndB();
  ASSERT_TRUE(Rename("MAGAZZINO B"));
  documents::MOVIDOC docs;
  docs.SetOrder("PROTOCOLLO");
  ASSERT_TRUE(docs.Seek(db::Value(rt::PadL("1", 12))));
  sink_.AnswerNext(true);
  ASSERT_TRUE(documents::ELIMOV(docs, "B", "A", "D"));
  EXPECT_EQ(SiteRowsOf("A1"), SiteRows{}) << "all 4 at the main site: untracked";
  {
    items::ITEMS it({}, true, true);
    ASSERT_TRUE(Item(it, "A1"));
    EXPECT_EQ(it.GIACENZA(), 4);
  }
  EXPECT_EQ(TESTQ4SEDE("A1", "SEDE").qty, 0);
  ExpectRecomputedAs("A1", {});
}

// Every kind of stored site the recomputation reads, for a rename to another
// registered site, to none and to a site without stock; then renamed back.
TEST_F(MainSiteHistoryTest, EveryStoredSiteFollowsTheRenameBothWays) {
  struct Case {
    const char* now;
    SiteRows a1, a2;
  };
  const Case cases[] = {
      {"MAGAZZINO B", {{"", 6}, {"SEDE", 25}, {"ALTRA", 1}}, {{"", 5}, {"SEDE", 1}}},
      {"", {{"MAGAZZINO B", 6}, {"SEDE", 25}, {"ALTRA", 1}}, {{"MAGAZZINO B", 5}, {"SEDE", 1}}},
      {"ALTRA", {{"MAGAZZINO B", 6}, {"SEDE", 25}, {"", 1}}, {{"MAGAZZINO B", 5}, {"SEDE", 1}}},
  };
  const SiteRows a1AtSede = {{"", 25}, {"MAGAZZINO B", 6}, {"ALTRA", 1}};
  const SiteRows a2AtSede = {{"", 1}, {"MAGAZZINO B", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    ClearYear();
    shell::Glob().settings.sedeP = "SEDE";
    // A1 untracked when the year began: its opening stock is the opening
    // document's; A2 began with rows per site.
    AddItem("A1", "I", 20);
    AddItem("A2", "I", 6);
    AddHeader("0", "__C", D(2024, 1, 1));
    for (const auto& [code, qty] : {std::pair<const char*, double>{"A1", 20}, {"A2", 6}}) {
      LineSpec l;
      l.code = code;
      l.qta = qty;
      AddLine("0", Chain::kMovement, l);
    }
    AddOpeningRow("A2", "", 1);
    AddOpeningRow("A2", "MAGAZZINO B", 5);
    SetSiteRows("A2", {{"", 1}, {"MAGAZZINO B", 5}});
    Book("1", "BAD", Chain::kDdt, "A1", 10, "");
    Book("2", "BAD", Chain::kDdt, "A1", 4, "MAGAZZINO B");
    Book("3", "BVD", Chain::kDdt, "A1", 2, "SEDE");  // the main site by its name
    Book("4", "MI_", Chain::kMovement, "A1", 3, "MAGAZZINO B", "");
    Book("5", "MI_", Chain::kMovement, "A1", 1, "ALTRA", "MAGAZZINO B");
    ExpectRecomputedAs("A1", a1AtSede);

    ASSERT_TRUE(Rename(c.now));
    ExpectRecomputedAs("A1", c.a1);
    EXPECT_EQ(SiteRowsOf("A2"), c.a2);
    EXPECT_EQ(OpeningRowsOf("A2"), c.a2);
    EXPECT_EQ(HeaderField("0", "TONOME"), "SEDE") << "the opening document";

    ASSERT_TRUE(Rename("SEDE"));
    ExpectRecomputedAs("A1", a1AtSede);
    EXPECT_EQ(SiteRowsOf("A2"), a2AtSede);
  }
}

TEST_F(MainSiteHistoryTest, ACustomersNameIsNoSite) {
  AddItem("A1", "I", 5);
  shell::Glob().settings.sedeP = "SEDE";
  AddHeader("1", "BVD", D(2024, 2, 1), "MAGAZZINO B", "MAGAZZINO B");
  ASSERT_TRUE(Rename("MAGAZZINO B"));
  EXPECT_EQ(HeaderField("1", "TONOME"), "");
  EXPECT_EQ(HeaderField("1", "NOME"), "MAGAZZINO B");
}

// A document held by another workstation: nothing moves, neither rows nor
// history; once it is let go, the rename goes through.
TEST_F(MainSiteHistoryTest, AHeldDocumentRefusesTheRenameWhole) {
  AddItem("A1", "I", 14);
  shell::Glob().settings.sedeP = "SEDE";
  AddHeader("1", "BAD", D(2024, 2, 1));
  SetSiteRows("A1", {{"", 10}, {"MAGAZZINO B", 4}});
  {
    testing_support::HoldingProcess other([this]() -> std::shared_ptr<void> {
      auto t = std::make_shared<db::DbServer>();
      return t->OpenIn(folders_.year, "movidoc", true) && t->RLock(1) ? t : nullptr;
    });
    ASSERT_TRUE(other.ready());
    EXPECT_FALSE(Rename("MAGAZZINO B"));
    EXPECT_EQ(SiteRowsOf("A1"), (SiteRows{{"", 10}, {"MAGAZZINO B", 4}}));
    EXPECT_EQ(HeaderField("1", "TONOME"), "");
  }
  ASSERT_TRUE(Rename("MAGAZZINO B"));
  EXPECT_EQ(SiteRowsOf("A1"), (SiteRows{{"", 4}, {"SEDE", 10}}));
  EXPECT_EQ(HeaderField("1", "TONOME"), "SEDE");
}

// The main site renamed on another workstation while this one runs with
// the name it started with: its sale at "SEDE" is booked at SEDE, which is
// no longer the main site, and its availability check reads SEDE too; the
// rows agree with the recomputation at once.
TEST_F(MainSiteHistoryTest, AWorkstationRunningSinceBeforeARenameBooksAtTheSiteItNames) {
  struct SharedFileHere {
    std::string before = shell::Glob().dataFolder;
    ~SharedFileHere() { shell::Glob().dataFolder = before; }
  } here;
  shell::Glob().dataFolder = folders_.data;
  SedeAndB();
  bool written = false;
  shell::RWVALINI(true, true, {{"MSede", "SedeP", "SEDE"}}, &written);
  ASSERT_TRUE(written);
  EXPECT_EQ(TESTQ4SEDE("A1", "SEDE").qty, 10);
  const std::vector<int> renamed = testing_support::RunTogether(1, [](int) {
    const bool ok = RenameMainSiteWithHistory("SEDE", "MAGAZZINO B", [] {
      bool stored = false;
      shell::RWVALINI(true, true, {{"MSede", "SedeP", "MAGAZZINO B"}}, &stored);
      return stored;
    });
    return ok ? 0 : 1;
  });
  ASSERT_EQ(renamed, std::vector<int>{0});
  EXPECT_EQ(TESTQ4SEDE("A1", "SEDE").qty, 10);
  EXPECT_EQ(TESTQ4SEDE("A1", "MAGAZZINO B").qty, 4);
  Book("3", "BVD", Chain::kDdt, "A1", 2, "SEDE");
  EXPECT_EQ(shell::CurrentMainSite(), "MAGAZZINO B");
  ExpectRecomputedAs("A1", {{"", 4}, {"SEDE", 8}});
}

}  // namespace
}  // namespace warehouse
