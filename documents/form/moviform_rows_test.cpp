#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "documents/form/form_test_support.h"
#include "records/extrig.h"
#include "platform/testing/processes.h"

namespace documents::form {
namespace {

using testsupport::FormTest;
using testsupport::LineSpec;
using testsupport::T;

class RowsTest : public FormTest {
 protected:
  // A stored sales DDT of two stock rows (5 of item 1 at 10.00, 2 of item 2
  // at 4.00) whose stock has been moved: items 1 and 2 hold 95 and 48.
  uint32_t SalesDdt() {
    AddItem("1", 95, 950);
    AddItem("2", 48, 96);
    return AddDocument("BVD", "ROSSI SPA", {{"1", 5, 10}, {"2", 2, 4}});
  }
  std::unique_ptr<MoviformLogic> Open(uint32_t recno, const std::string& side = "V", const std::string& kind = "D",
                                      FormUi ui = {}) {
    auto form = std::make_unique<MoviformLogic>(std::move(ui));
    form->Open(Params(side, kind, recno));
    return form;
  }
  static OutOfStockRow FreeRow(const std::string& text, double qty = 1, double price = 10) {
    OutOfStockRow r;
    r.description = text;
    r.unit = "NR";
    r.quantity = qty;
    r.price = price;
    r.vatCode = "22";
    r.vatRate = 22;
    r.kind = "P";
    return r;
  }
};

TEST_F(RowsTest, OpeningLoadsLocksAndSnapshotsTheRows) {
  const uint32_t recno = SalesDdt();
  auto form = Open(recno);
  const FormState& st = form->State();
  ASSERT_EQ(st.ARIGHE.size(), 2u);
  EXPECT_EQ(st.ARIGHE[0].qtyOpen, 5);
  EXPECT_EQ(st.ARIGHE[1].priceNow, 4);
  EXPECT_EQ(st.CULTRIGA, "    2");
  EXPECT_TRUE(st.LMODIFICABILE());
  // Another workstation opening the same document gets it read-only.
  auto second = Open(recno);
  EXPECT_FALSE(second->State().LMODIFICABILE());
  EXPECT_TRUE(second->State().LBLOCCATO);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
}

TEST_F(RowsTest, AQuantityChangeMovesStockAndZeroPutsTheOldOneBack) {
  auto form = Open(SalesDdt());
  const uint32_t line = form->State().ARIGHE[0].recno;
  EXPECT_TRUE(form->EditQuantity(line, 8));
  EXPECT_EQ(StockOf("1").giacenza, 92);
  EXPECT_EQ(form->State().ARIGHE[0].state, 4);
  EXPECT_TRUE(form->EditQuantity(line, 0));
  EXPECT_EQ(StockOf("1").giacenza, 92);
  form->Lines().GoTo(line);
  EXPECT_EQ(form->Lines().QTA(), 8);
  EXPECT_TRUE(sink_.Entries().empty());
  // More than the stock holds is refused by the stock routine; the line keeps 8.
  EXPECT_TRUE(form->EditQuantity(line, 500));
  form->Lines().GoTo(line);
  EXPECT_EQ(form->Lines().QTA(), 8);
  EXPECT_EQ(StockOf("1").giacenza, 92);
}

TEST_F(RowsTest, AFulfilledOrderRefusesChanges) {
  AddItem("1", 10, 100);
  auto form = Open(AddDocument("BVO", "ROSSI SPA", {{"1", 5, 10, "", "I", "O"}}, "V"), "V", "O");
  const uint32_t line = form->State().ARIGHE[0].recno;
  sink_.Clear();
  // Closed and printed documents open read-only only for non-administrators.
  EXPECT_TRUE(form->State().LMODIFICABILE());
  form->EditQuantity(line, 7);
  form->EditPrice(line, 12, "");
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).size(), 2u);
  form->Lines().GoTo(line);
  EXPECT_EQ(form->Lines().QTA(), 5);
  EXPECT_EQ(form->Lines().LISTUFF(), 10);
}

TEST_F(RowsTest, EqualDiscountsInAnotherFormChangeNothing) {
  auto form = Open(AddDocument("BVD", "ROSSI SPA", {{"", 1, 10, "10+5", "P", ""}}));
  const uint32_t line = form->State().ARIGHE[0].recno;
  form->EditPrice(line, 10, "14,5");
  EXPECT_EQ(form->State().ARIGHE[0].state, 0);
  form->EditPrice(line, 10, "20");
  EXPECT_EQ(form->State().ARIGHE[0].state, 4);
  EXPECT_EQ(form->State().ARIGHE[0].discNow, "20");
}

TEST_F(RowsTest, RemovingMarksTheSnapshotAndTakesTheExtensionAlong) {
  auto form = Open(SalesDdt());
  FormState& st = form->State();
  EXTRIG ext;
  ASSERT_TRUE(ext.Append());
  ext.NRIGA(st.ARIGHE[0].nextrig);
  ext.DEXT("TESTO LUNGO");
  ext.Commit();
  ext.Unlock();
  ASSERT_TRUE(form->SALVAFUORI(FreeRow("TRASPORTO")));
  const uint32_t added = st.ARIGHE.back().recno;
  sink_.AnswerNext(true);
  form->RIMUOVI(st.ARIGHE[0].recno);
  sink_.AnswerNext(true);
  form->RIMUOVI(added);
  EXPECT_EQ(st.ARIGHE[0].state, 3);
  EXPECT_NE(st.ARIGHE[0].ext, 0u);
  EXPECT_EQ(st.ARIGHE.back().state, 1);
  EXPECT_EQ(StockOf("1").giacenza, 100);
  EXTRIG check({}, true, true);
  EXPECT_FALSE(SeekExtension(check, st.ARIGHE[0].nextrig));
  EXPECT_DOUBLE_EQ(st.ctl.CIMPORTO, 8);
}

TEST_F(RowsTest, NonStockRowsTakeTheirKindFromTheDescription) {
  auto form = Open(SalesDdt());
  struct Case {
    const char* text;
    const char* tipo;
    const char* o;
  };
  const Case cases[] = {{"SPESE DI TRASPORTO", "S", "S"}, {"SPESEX", "P", "T"}, {"ABBUONO FINALE", "U", "T"},
                        {"CONSULENZA", "P", "T"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(form->SALVAFUORI(FreeRow(c.text)));
    form->Lines().GoTo(form->State().ARIGHE.back().recno);
    EXPECT_EQ(rt::AllTrim(form->Lines().TIPO()), c.tipo) << c.text;
    EXPECT_EQ(rt::AllTrim(form->Lines().O()), c.o) << c.text;
  }
  // A second line after a carriage return becomes the extended description.
  ASSERT_TRUE(form->SALVAFUORI(FreeRow("PRIMA RIGA\rSECONDA PARTE")));
  const RowEntry& last = form->State().ARIGHE.back();
  form->Lines().GoTo(last.recno);
  EXPECT_EQ(rt::RTrim(form->Lines().DESCRIZ()), "PRIMA RIGA");
  EXPECT_EQ(last.nextrig.substr(last.nextrig.size() - 5), "    7");
  EXTRIG ext({}, true, true);
  ASSERT_TRUE(SeekExtension(ext, last.nextrig));
  EXPECT_EQ(rt::RTrim(ext.DEXT()), "SECONDA PARTE");
}

class AbandonTest : public RowsTest, public ::testing::WithParamInterface<int> {};

TEST_P(AbandonTest, PutsTablesAndStockBackExactlyAfterAnyEdits) {
  std::mt19937 random(GetParam());
  {
    const uint32_t recno = SalesDdt();
    {
      // A stored extension on the second row.
      EXTRIG ext;
      ASSERT_TRUE(ext.Append());
      ext.NRIGA(RowKey(ProtocolKey("101"), 2));
      ext.DEXT("DESCRIZIONE ESTESA");
      ext.Commit();
      ext.Unlock();
    }
    const auto lines = Dump("GIORMAG");
    const auto extensions = Dump("EXTRIG");
    const testsupport::Stock one = StockOf("1"), two = StockOf("2");
    rt::RecordingSink sink(rt::RecordingSink::Unscripted::UseDefault);
    rt::ScopedMessageSink guard(sink);
    auto form = Open(recno);
    const int steps = 2 + static_cast<int>(random() % 8);
    for (int s = 0; s < steps; ++s) {
      std::vector<uint32_t> live;
      for (const RowEntry& r : form->State().ARIGHE)
        if (r.state != 1 && r.state != 3) live.push_back(r.recno);
      const uint32_t pick = live.empty() ? 0 : live[random() % live.size()];
      switch (random() % 5) {
        case 0:
          if (pick) form->EditQuantity(pick, 1 + static_cast<int>(random() % 9));
          break;
        case 1:
          if (pick) form->EditPrice(pick, 1 + static_cast<int>(random() % 20), random() % 2 ? "10" : "");
          break;
        case 2:
          if (pick) form->RIMUOVI(pick);
          break;
        case 3:
          form->SALVAFUORI(FreeRow("NOTA\rTESTO ESTESO", 2, 3));
          break;
        default:
          if (pick) form->EditDescription(pick, "NUOVA DESCRIZIONE");
          break;
      }
    }
    form->ABBANDONA();
    EXPECT_TRUE(form->Closed());
    // Lines added by the form stay in the file as deleted records: compare
    // the records that existed before.
    auto after = Dump("GIORMAG");
    for (const auto& [r, text] : lines) EXPECT_EQ(after[r], text) << "line " << r;
    for (auto it = after.find(static_cast<uint32_t>(lines.size() + 1)); it != after.end(); ++it)
      EXPECT_EQ(it->second[0], '*') << "added line " << it->first << " left";
    auto extAfter = Dump("EXTRIG");
    for (const auto& [r, text] : extensions) EXPECT_EQ(extAfter[r], text) << "extension " << r;
    for (auto it = extAfter.find(static_cast<uint32_t>(extensions.size() + 1)); it != extAfter.end(); ++it)
      EXPECT_EQ(it->second[0], '*') << "added extension " << it->first << " left";
    EXPECT_EQ(StockOf("1"), one);
    EXPECT_EQ(StockOf("2"), two);
  }
}

INSTANTIATE_TEST_SUITE_P(RandomEdits, AbandonTest, ::testing::Range(1, 13));

// A stored DDT reopened, its rows changed as a clerk does (a quantity and a
// price, a row switched to its item's second unit and then changed, a row
// with a long description removed, a row typed), then left by Esc: every
// record it touched reads back as it was opened, or as the save that kept
// the form open left it when the clerk saved in between.
class UnitSwitchAbandonTest : public RowsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnitSwitchAbandonTest, PutsEveryRecordBackAsOpenedOrAsLastSaved) {
  struct Records {
    std::map<uint32_t, std::string> lines, extensions, headers, sites;
    testsupport::Stock one, two, three;
  };
  auto read = [&] {
    return Records{Dump("GIORMAG"),  Dump("EXTRIG"),  Dump("MOVIDOC"), Dump("QTASEDE"),
                   StockOf("1"), StockOf("2"), StockOf("3")};
  };
  const bool savedBetween = GetParam();
  {
    const uint32_t recno = SalesDdt();
    AddItem("3", 40, 120);
    items::ITEMS it;
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(testsupport::Code("2"), 20))) && it.RLock());
    ASSERT_TRUE(it.UNITA2("CF") && it.UCONV(0.3) && it.Commit());
    it.Unlock();
    EXTRIG ext;
    ASSERT_TRUE(ext.Append());
    ext.NRIGA(RowKey(ProtocolKey("101"), 1));
    ext.DEXT("DESCRIZIONE ESTESA");
    ext.Commit();
    ext.Unlock();
    auto form = Open(recno);
    FormState& st = form->State();
    const uint32_t first = st.ARIGHE[0].recno, second = st.ARIGHE[1].recno;
    if (savedBetween) {
      form->UMS(second);
      ASSERT_TRUE(form->EditQuantity(first, 4));
      ASSERT_EQ(form->SaveByKey(SaveMode::kKeepOpen), "");  // the save that keeps the form open
      ASSERT_FALSE(form->Closed());
    }
    const Records before = read();
    ASSERT_TRUE(form->SALVARIGA(testsupport::Code("3"), 4, 6));
    ASSERT_TRUE(form->EditQuantity(second, 3));
    form->UMS(second);
    ASSERT_TRUE(form->EditQuantity(second, 1));
    ASSERT_TRUE(form->EditPrice(second, 15, ""));
    ASSERT_TRUE(form->EditQuantity(first, 3));
    ASSERT_TRUE(form->EditPrice(first, 12, "5"));
    sink_.AnswerNext(true);
    form->RIMUOVI(first);
    sink_.AnswerNext(true);
    form->ABBANDONA();
    ASSERT_TRUE(form->Closed());
    const Records after = read();
    for (const auto& [r, text] : before.lines) EXPECT_EQ(after.lines.at(r), text) << "line " << r;
    for (auto l = after.lines.upper_bound(before.lines.rbegin()->first); l != after.lines.end(); ++l)
      EXPECT_EQ(l->second[0], '*') << "added line " << l->first << " left";
    EXPECT_EQ(after.extensions, before.extensions);
    EXPECT_EQ(after.headers, before.headers);
    EXPECT_EQ(after.sites, before.sites);
    EXPECT_EQ(after.one, before.one);
    EXPECT_EQ(after.two, before.two);
    EXPECT_EQ(after.three, before.three);
    EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Warning).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(OpenedOrSavedBetween, UnitSwitchAbandonTest, ::testing::Bool());

TEST_F(RowsTest, AbandoningAnUnchangedOrReadOnlyDocumentAsksNothing) {
  const uint32_t recno = SalesDdt();
  auto form = Open(recno);
  auto other = Open(recno);
  sink_.Clear();
  other->ABBANDONA();
  EXPECT_TRUE(other->Closed());
  form->ABBANDONA();
  EXPECT_TRUE(form->Closed());
  EXPECT_TRUE(sink_.Entries().empty());
  // The locks went with the form: the document opens editable again.
  EXPECT_TRUE(Open(recno)->State().LMODIFICABILE());
}

TEST_F(RowsTest, DecliningTheAbandonKeepsTheEdits) {
  auto form = Open(SalesDdt());
  form->EditQuantity(form->State().ARIGHE[0].recno, 7);
  sink_.AnswerNext(false);
  form->ABBANDONA();
  EXPECT_FALSE(form->Closed());
  EXPECT_EQ(StockOf("1").giacenza, 93);
}

// A sale typed for an item with no cost (no stock value, or one other
// workstations' moves left below zero, and no last cost) takes its value out
// at the row's net price; taking the row back (its
// removal, or an Esc, after a change of its quantity or price or none) puts
// back what it took, whatever the item's cost has become since.
TEST_F(RowsTest, ARowTypedForAnItemWithoutCostGivesBackTheValueItTook) {
  struct Case {
    const char* name;
    const char* item;
    std::function<void(MoviformLogic&, uint32_t)> change;
  };
  const std::vector<Case> cases = {
      {"removed", "6", [this](MoviformLogic& f, uint32_t r) {
         sink_.AnswerNext(true);
         f.RIMUOVI(r);
       }},
      {"abandoned", "7", [](MoviformLogic&, uint32_t) {}},
      {"repriced, abandoned", "8", [](MoviformLogic& f, uint32_t r) { f.EditPrice(r, 9, "10"); }},
      {"quantity changed, removed", "9", [this](MoviformLogic& f, uint32_t r) {
         f.EditQuantity(r, 4);
         sink_.AnswerNext(true);
         f.RIMUOVI(r);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddItem(c.item, 10, 0);
    const uint32_t recno = AddDocument("BVD", "ROSSI SPA", {{"1", 1, 10}});
    auto form = Open(recno);
    ASSERT_TRUE(form->SALVARIGA(testsupport::Code(c.item), 3, 5));
    EXPECT_EQ(StockOf(c.item).valore, -15);
    // Another workstation's purchase gives the item a cost meanwhile.
    items::ITEMS it;
    it.SetOrder("CODICE");
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(testsupport::Code(c.item), 20))) && it.RLock());
    ASSERT_TRUE(it.VALORE(it.VALORE() + 35) && it.VALOR_M(20.0 / 7) && it.Commit());
    it.Unlock();
    c.change(*form, form->State().ARIGHE.back().recno);
    sink_.AnswerNext(true);
    form->ABBANDONA();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(StockOf(c.item).giacenza, 10);
    EXPECT_NEAR(StockOf(c.item).valore, 35, 0.005);
  }
}

// Three workstations each change a document of the same two items (a sale,
// a purchase, an internal load: quantities, prices, a row switched between
// its item's units, rows removed and typed) and leave it by Esc at once, the
// Esc tried again while another holds an item. Each round ends with every
// stored line as it was, each typed one deleted, and the items' stock as it
// was (its value within a few cents: each write rounds it, at a cost that
// follows the others' moves).
TEST_F(RowsTest, ThreeWorkstationsLeavingTheirChangesAtOnceLeaveTheStockAsItWas) {
  shell::Glob().settings.giacenzaMeno = true;
  AddItem("1", 95, 950);
  AddItem("2", 48, 96);
  items::ITEMS it;
  it.SetOrder("CODICE");
  for (const char* code : {"1", "2"}) {
    ASSERT_TRUE(it.Seek(db::Value(rt::PadR(testsupport::Code(code), 20))) && it.RLock());
    ASSERT_TRUE(it.UNITA2("CF") && it.UCONV(0.5) && it.Commit());
  }
  it.Unlock();
  struct Station {
    uint32_t document;
    const char* side;
    const char* kind;
  };
  const std::vector<Station> stations = {
      {AddDocument("BVD", "ROSSI SPA", {{"1", 5, 10}, {"2", 2, 4}}), "V", "D"},
      {AddDocument("BAD", "VERDI FORNITURE", {{"1", 3, 12}, {"2", 4, 3}}), "A", "D"},
      {AddDocument("_IC", "", {{"1", 2, 11}}), "I", "C"},
  };
  const auto lines = Dump("GIORMAG");
  // Each round from where the last left the items.
  std::map<std::string, testsupport::Stock> values = {{"1", StockOf("1")}, {"2", StockOf("2")}};
  for (int round = 0; round < 12 && !HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<int> statuses = testing_support::RunTogether(3, [&](int index) {
      rt::RecordingSink sink(rt::RecordingSink::Unscripted::UseDefault);
      rt::ScopedMessageSink guard(sink);
      std::mt19937 random(round * 10 + index);
      const Station& station = stations[index];
      auto form = Open(station.document, station.side, station.kind);
      if (!form->State().LMODIFICABILE()) return 3;
      for (int step = 0; step < 12; ++step) {
        std::vector<uint32_t> live;
        for (const RowEntry& r : form->State().ARIGHE)
          if (r.state != 1 && r.state != 3) live.push_back(r.recno);
        if (live.empty()) break;
        const uint32_t pick = live[random() % live.size()];
        switch (random() % 5) {
          case 0:
            form->EditQuantity(pick, 1 + random() % 9);
            break;
          case 1:
            form->EditPrice(pick, 1 + random() % 20, random() % 2 ? "10" : "");
            break;
          case 2:
            form->UMS(pick);
            break;
          case 3:
            sink.AnswerNext(true);
            form->RIMUOVI(pick);
            break;
          default:
            form->SALVARIGA(testsupport::Code(random() % 2 ? "1" : "2"), 1 + random() % 3, 5);
            break;
        }
      }
      for (int tries = 0; tries < 100 && !form->Closed(); ++tries) {
        sink.AnswerNext(true);
        form->ABBANDONA();
        if (!form->Closed()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return form->Closed() ? 0 : 1;
    });
    EXPECT_EQ(statuses, std::vector<int>(3, 0));
    const auto after = Dump("GIORMAG");
    for (const auto& [r, text] : lines) EXPECT_EQ(after.at(r), text) << "line " << r;
    for (auto l = after.upper_bound(lines.rbegin()->first); l != after.end(); ++l)
      EXPECT_EQ(l->second[0], '*') << "typed line " << l->first << " left";
    for (auto& [code, was] : values) {
      const testsupport::Stock now = StockOf(code);
      EXPECT_EQ(now.giacenza, was.giacenza) << "item " << code;
      EXPECT_NEAR(now.valore, was.valore, 0.05) << "item " << code;
      was = now;
    }
  }
}

}  // namespace
}  // namespace documents::form
