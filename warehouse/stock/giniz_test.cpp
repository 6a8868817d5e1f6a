/*
 * Checks the opening stock both by calling GINIZ directly on the working year's tables and through
 * GIACINI with a previous year 2023 set up beside them. The fixture's helpers create that year,
 * add items to it and read back the opening lines and header through table objects of their own.
 * Questions and warnings go through sink_: a test queues the answer before calling GIACINI and
 * reads the warnings afterwards.
 */
#include "warehouse/stock/giniz.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "warehouse/stock/stock_test_support.h"

namespace warehouse {
namespace {

using Event = rt::RecordingSink::Event;

class GinizTest : public testsupport::StockTest {
 protected:
  // The defaulted comparison is exact on doubles, which is why OpeningLines rounds the two costs
  // to five decimals.
  struct Line {
    std::string code;
    double qta = 0;
    double costoC = 0;
    double listuff = 0;
    friend bool operator==(const Line&, const Line&) = default;
  };

  std::vector<Line> OpeningLines() {
    documents::GIORMAG g({}, true, true);
    g.SetOrder("APROT");
    std::vector<Line> out;
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      if (g.APROT() != OpeningProtocol()) continue;
      out.push_back({rt::RTrim(g.CODICE()), g.QTA(), rt::Round(g.COSTO_C(), 5), rt::Round(g.LISTUFF(), 5)});
    }
    return out;
  }

  // The previous year 2023 beside the working year, with its items.
  std::string MakePreviousYear() {
    const std::string folder = shell::Glob().dataFolder + "2023/";
    std::filesystem::create_directories(folder);
    data::testsupport::MakeTables({folders_.data, folders_.program, folder}, {"ITEMS", "QTASEDE"});
    // GIACINI looks the previous year up in this list, so creating the folder alone would not be
    // enough.
    shell::Glob().yearList = {"2023", "2024"};
    return folder;
  }

  // A failed ASSERT here leaves only this helper; the calling test runs on, already marked as
  // failed.
  void AddItemIn(const std::string& folder, const std::string& code, double giacenza, double valore,
                 double aliIva = 22) {
    items::ITEMS it(folder);
    ASSERT_TRUE(it.Append());
    it.CODICE(code);
    it.DESCRIZ("ARTICOLO " + code);
    it.TIPO("I");
    it.UNITA("PZ");
    it.GIACENZA(giacenza);
    it.VALORE(valore);
    it.ALI_IVA(aliIva);
    it.COD_IVA("22");
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }

  // On success h stays on the header found, ready for its fields to be checked.
  bool OpeningHeader(documents::MOVIDOC& h) {
    h.SetOrder("PROTOCOLLO");
    return h.Seek(db::Value(OpeningProtocol()));
  }
};

// A1 gives 100 / 5 = 20 and A3 gives -10 / -4 = 2.5, while A2 has no stock and gets no line. The
// total is 100 - 10 = 90; the VAT is 22% of A1's 100, the only item given a rate here.
TEST_F(GinizTest, WritesOneLinePerItemWithStockAndTheTotals) {
  AddItem("A1", "I", 5, 100);
  AddItem("A2", "I", 0, 0);
  AddItem("A3", "I", -4, -10);
  {
    items::ITEMS it;
    ASSERT_TRUE(Item(it, "A1"));
    it.ALI_IVA(22);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  items::ITEMS it({}, true, true);
  documents::MOVIDOC h;
  documents::GIORMAG g;
  ASSERT_TRUE(GINIZ(it, h, g, true));
  EXPECT_EQ(OpeningLines(), (std::vector<Line>{{"A1", 5, 20, 20}, {"A3", -4, 2.5, 2.5}}));
  documents::MOVIDOC check({}, true, true);
  ASSERT_TRUE(OpeningHeader(check));
  // Dated in the folder's year, not today's.
  EXPECT_EQ(check.DATAPROT(), D(2024, 1, 1));
  EXPECT_EQ(check.CAUSALE(), "__C");
  EXPECT_EQ(check.A(), "X");
  EXPECT_EQ(rt::RTrim(check.DCAUSAL()), "GIACENZA INIZIALE");
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 90);
  EXPECT_DOUBLE_EQ(check.IVA(), 22);
}

// The header is appended before the items are read, so this covers its deletion at the end, which
// still counts as success.
TEST_F(GinizTest, NoItemWithStockLeavesNoHeader) {
  AddItem("A1", "I", 0, 0);
  items::ITEMS it({}, true, true);
  documents::MOVIDOC h;
  documents::GIORMAG g;
  ASSERT_TRUE(GINIZ(it, h, g, true));
  documents::MOVIDOC check({}, true, true);
  EXPECT_FALSE(OpeningHeader(check));
  EXPECT_TRUE(OpeningLines().empty());
}

TEST_F(GinizTest, RebuildReplacesTheLinesAndKeepsTheHeadersDate) {
  const std::string previous = MakePreviousYear();
  AddItemIn(previous, "A1", 3, 30);
  // A date GINIZ would not choose itself: had it appended a new header, the date would be 1
  // January 2024.
  AddHeader("0", "__C", D(2020, 1, 1));
  testsupport::LineSpec l;
  l.code = "OLD";
  l.qta = 9;
  AddLine("0", testsupport::Chain::kMovement, l);
  // Last year's per-site rows become this year's opening rows.
  {
    QTASEDE t(previous);
    ASSERT_TRUE(t.Append());
    t.CODICE("A1");
    t.SEDE("SEDE B");
    t.QTA(2);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  // Queued before the call, because GIACINI asks as soon as it finds the header with protocol "0".
  sink_.AnswerNext(true);
  const GiaciniOutcome out = GIACINI();
  EXPECT_TRUE(out.rebuilt);
  EXPECT_TRUE(out.copied);
  EXPECT_EQ(OpeningLines(), (std::vector<Line>{{"A1", 3, 10, 10}}));
  documents::MOVIDOC check({}, true, true);
  ASSERT_TRUE(OpeningHeader(check));
  EXPECT_EQ(check.DATAPROT(), D(2020, 1, 1));
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 30);
  QSEDEAP q;
  ASSERT_TRUE(q.SetOrder("CODSEDE"));
  // The key is the code padded to 20 characters followed by the site padded to 30, so both parts
  // need their full width to match.
  ASSERT_TRUE(q.Seek(db::Value(rt::PadR("A1", 20) + rt::PadR("SEDE B", 30))));
  EXPECT_DOUBLE_EQ(q.QTA(), 2);
}

// Declining keeps the old line, with the zero costs it was added with, yet the per-site files are
// still copied.
TEST_F(GinizTest, DeclinedRebuildStillRefreshesTheSites) {
  const std::string previous = MakePreviousYear();
  AddItemIn(previous, "A1", 3, 30);
  AddHeader("0", "__C", D(2024, 1, 1));
  testsupport::LineSpec l;
  l.code = "OLD";
  l.qta = 9;
  AddLine("0", testsupport::Chain::kMovement, l);
  sink_.AnswerNext(false);
  const GiaciniOutcome out = GIACINI();
  EXPECT_FALSE(out.rebuilt);
  EXPECT_TRUE(out.copied);
  EXPECT_EQ(OpeningLines(), (std::vector<Line>{{"OLD", 9, 0, 0}}));
}

TEST_F(GinizTest, RefusalsAndMissingFilesAreTold) {
  // No previous year: a warning and nothing else.
  shell::Glob().yearList = {"2024"};
  EXPECT_FALSE(GIACINI().previousYear);
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning).front(), "Non esiste un anno precedente!\rCompilare manualmente l' inventario.");
  // Emptied so that the count of two below covers the second run alone.
  sink_.Clear();

  const std::string previous = MakePreviousYear();
  AddItemIn(previous, "A1", 3, 30);
  // Another table object holds the file lock on the lines, so GIACINI gets the items and the
  // headers but is refused at the third lock.
  documents::GIORMAG held;
  ASSERT_TRUE(held.FLock());
  // Without the source file the copy fails too, which gives the second warning; the refused lock
  // is told first.
  std::filesystem::remove(previous + "qtasede.tdz");
  const GiaciniOutcome out = GIACINI();
  held.Unlock();
  EXPECT_FALSE(out.rebuilt);
  EXPECT_FALSE(out.copied);
  const auto warnings = sink_.Texts(Event::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("righe dei documenti"), std::string::npos);
  EXPECT_NE(warnings[1].find("non sono state copiate"), std::string::npos);
  EXPECT_TRUE(OpeningLines().empty());
}

}  // namespace
}  // namespace warehouse
