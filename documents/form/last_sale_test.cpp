// The copy of the customer's last sale into a new sales document waits for
// the document's site, where the copied rows take their stock from; a job
// order's delivery copies nothing and is never the sale copied; a row the
// stock refuses is named in the copy's message, never in a box of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "documents/form/form_test_support.h"
#include "items/core/qta4sede.h"
#include "plant/commvo.h"

namespace documents::form {
namespace {

using testsupport::Code;
using testsupport::FormTest;
using testsupport::N;
using testsupport::T;
using Event = rt::RecordingSink::Event;

constexpr const char* kSaleSite = "SEDE NORD";

class LastSaleTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"COMMESSE", "COMMPA", "COMMVO"});
    Add("ANAGRAFI", {{"NOME", T(kSaleSite)}, {"T4", T("X")}});
    // All of item 1 lies at the site, none at the main site.
    AddItem("1", 10, 100);
    Add("QTASEDE", {{"CODICE", T(Code("1"))}, {"SEDE", T(kSaleSite)}, {"QTA", N(10)}});
    // ROSSI SPA's last sale: 2 of item 1.
    AddDocument("BVD", "ROSSI SPA", {{"1", 2, 15, "", "I", "X"}});
  }

  std::unique_ptr<MoviformLogic> NewDdt(const std::string& comprot = {}) {
    auto f = std::make_unique<MoviformLogic>(FormUi{});
    FormParams p = Params("V", "D");
    p.comprot = comprot;
    f->Open(p);
    f->State().ctl.CCBNOME = "ROSSI SPA";
    f->EDITFOCUSCHANGE("CCBNOME");
    return f;
  }

  static double AtSite() { return warehouse::TESTQ4SEDE(Code("1"), kSaleSite).qty; }
};

TEST_F(LastSaleTest, TheCopyWaitsForTheSiteAndTakesItsStockThere) {
  auto f = NewDdt();
  EXPECT_TRUE(f->State().ARIGHE.empty()) << "nothing copied before the site is known";
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  f->State().ctl.CCBDEST = kSaleSite;
  f->LISTBOXSELECT("CCBDEST");
  ASSERT_EQ(f->State().ARIGHE.size(), 1u);
  EXPECT_EQ(StockOf("1").giacenza, 8);
  EXPECT_EQ(AtSite(), 8);
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  // Another site chosen later copies nothing more.
  f->State().ctl.CCBDEST = kSaleSite;
  f->LISTBOXSELECT("CCBDEST");
  EXPECT_EQ(f->State().ARIGHE.size(), 1u);
  sink_.AnswerNext(true);
  f->ABBANDONA();
  EXPECT_EQ(StockOf("1").giacenza, 10);
}

// The copy takes item 1 below its minimum and says so; the clerk removes
// the copied row and types it, which crosses the minimum again: the
// document says it once.
TEST_F(LastSaleTest, TheMinimumIsSaidOncePerDocument) {
  {
    items::ITEMS it;
    ASSERT_TRUE(it.GoTo(1) && it.RLock() && it.GIACENZA_M(9) && it.Commit());
  }
  const auto saidBelow = [this] {
    int n = 0;
    for (const std::string& w : sink_.Texts(Event::Warning)) n += w.find("scorta minima") != std::string::npos;
    return n;
  };
  auto f = NewDdt();
  f->State().ctl.CCBDEST = kSaleSite;
  f->LISTBOXSELECT("CCBDEST");
  ASSERT_EQ(f->State().ARIGHE.size(), 1u);
  EXPECT_EQ(saidBelow(), 1);
  sink_.AnswerNext(true);
  f->RIMUOVI(f->State().ARIGHE[0].recno);
  EXPECT_EQ(StockOf("1").giacenza, 10);
  ASSERT_TRUE(f->SALVARIGA(Code("1"), 2));
  EXPECT_EQ(StockOf("1").giacenza, 8);
  EXPECT_EQ(saidBelow(), 1) << ::testing::PrintToString(sink_.Texts(Event::Warning));
  // Another document says it again.
  sink_.AnswerNext(true);
  f->ABBANDONA();
  auto next = NewDdt();
  next->State().ctl.CCBDEST = kSaleSite;
  next->LISTBOXSELECT("CCBDEST");
  EXPECT_EQ(saidBelow(), 2);
  sink_.AnswerNext(true);
  next->ABBANDONA();
}

TEST_F(LastSaleTest, AJobOrdersDeliveryCopiesNothing) {
  constexpr const char* kSaleJob = "26         9";
  Add("COMMESSE", {{"NPROT", T(kSaleJob)}, {"DESCRIZ", T("TAVOLO")}, {"STATO", T("R")}});
  {
    plant::COMMVO rows;
    ASSERT_TRUE(rows.Append());
    rows.NPROT(kSaleJob);
    rows.COMP("    1");
    ASSERT_TRUE(rows.Commit());
    rows.Unlock();
  }
  // The customer's last delivery of the job order: its item, a composition
  // row of 5.
  AddDocument("BVD", "ROSSI SPA", {{"", 5, 100, "", "V", "C"}});
  {
    GIORMAG g;
    g.GoBottom();
    ASSERT_TRUE(g.RLock());
    g.DESCRIZ("1 TELAIO");
    g.COMPROT(kSaleJob);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }
  auto f = NewDdt(kSaleJob);
  f->State().ctl.CCBDEST = kSaleSite;
  f->LISTBOXSELECT("CCBDEST");
  EXPECT_TRUE(f->State().ARIGHE.empty());
  EXPECT_EQ(StockOf("1").giacenza, 10);
  plant::COMMVO rows({}, true, true);
  rows.GoTop();
  EXPECT_EQ(rows.QTAOK(), 0);
  GIORMAG g({}, true, true);
  EXPECT_EQ(g.CountLive(), 2u) << "only the lines of the earlier sales";
}

// The customer's newest sale is a job order's delivery of its product: the
// copy takes the sale before it, and never speaks of the job order's rows.
TEST_F(LastSaleTest, AJobOrdersDeliveryIsNeverTheLastSaleCopied) {
  AddItem("2", 2, 20);  // the job order's product, 2 left
  Add("QTASEDE", {{"CODICE", T(Code("2"))}, {"SEDE", T(kSaleSite)}, {"QTA", N(2)}});
  const uint32_t delivery = AddDocument("BVD", "ROSSI SPA", {{"2", 3, 45, "", "I", "C"}});
  {
    MOVIDOC h;
    h.GoTo(delivery);
    ASSERT_TRUE(h.RLock());
    h.COMPROT("26         9");
    ASSERT_TRUE(h.Commit());
    h.Unlock();
  }
  auto f = NewDdt();
  f->State().ctl.CCBDEST = kSaleSite;
  f->LISTBOXSELECT("CCBDEST");
  ASSERT_EQ(f->State().ARIGHE.size(), 1u);
  EXPECT_EQ(rt::AllTrim(f->State().ARIGHE[0].code), "1");
  EXPECT_EQ(StockOf("2").giacenza, 2);
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
  const std::vector<std::string> said = sink_.Texts(Event::Information);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Sono state copiate le righe dell'ultima vendita al cliente (D.D.T. protocollo 101).");
}

// A row of the last sale the stock cannot give is left out and said in the
// copy's message with its reason, after the rows that came are shown; with
// no row copied the message says so.
TEST_F(LastSaleTest, ARowTheStockRefusesIsNamedInTheCopysMessage) {
  AddItem("3", 0, 0);
  for (const bool alone : {false, true}) {
    SCOPED_TRACE(alone ? "no row copied" : "one row copied");
    std::vector<testsupport::LineSpec> lines = {{"3", 2, 15, "", "I", "X"}};
    if (!alone) lines.insert(lines.begin(), {"1", 2, 15, "", "I", "X"});
    AddDocument("BVD", "ROSSI SPA", lines);
    sink_.Clear();
    bool shownFirst = false;
    FormUi ui;
    ui.refreshGrid = [&] { shownFirst = shownFirst || sink_.Entries().empty(); };
    auto f = std::make_unique<MoviformLogic>(std::move(ui));
    f->Open(Params("V", "D"));
    f->State().ctl.CCBNOME = "ROSSI SPA";
    f->EDITFOCUSCHANGE("CCBNOME");
    f->State().ctl.CCBDEST = kSaleSite;
    f->LISTBOXSELECT("CCBDEST");
    EXPECT_EQ(f->State().ARIGHE.size(), alone ? 0u : 1u);
    EXPECT_EQ(StockOf("3").giacenza, 0);
    EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
    EXPECT_TRUE(shownFirst) << "no box before the copied rows are shown";
    const std::string protocol = alone ? "103" : "102";
    const std::string refused = "\r- ARTICOLO 3: La giacenza di ARTICOLO 3 ammonta a 0 unità.";
    EXPECT_EQ(sink_.Texts(Event::Information),
              std::vector<std::string>{alone ? "Le righe dell'ultima vendita al cliente (D.D.T. protocollo " + protocol +
                                                   ") non sono state copiate:" + refused + kShortageWay
                                             : "Sono state copiate le righe dell'ultima vendita al cliente (D.D.T. "
                                               "protocollo " + protocol + ").\rNon sono state copiate:" + refused +
                                               kShortageWay});
    sink_.AnswerNext(true);
    f->ABBANDONA();
  }
}

}  // namespace
}  // namespace documents::form
