// Counter sales against the stock recomputation: what the till books line by
// line is what the recomputation rebuilds from the journal and the archive.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "documents/lines/giormag.h"
#include "documents/store/movidoc.h"
#include "platform/rt/number.h"
#include "till/till_test_support.h"
#include "warehouse/stock/inventario.h"

namespace till {
namespace {

struct Figures {
  double giacenza = 0, valore = 0, qtaVend = 0, totVend = 0;
  friend bool operator==(const Figures&, const Figures&) = default;
};
void PrintTo(const Figures& f, std::ostream* os) {
  *os << "{giac " << f.giacenza << ", val " << f.valore << ", vend " << f.qtaVend << "/" << f.totVend << "}";
}

class BancoStockTest : public testsupport::TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    MakeYear({"GIORMAG", "MOVIDOC", "QSEDEAP"});
    shell::Glob().workingYear = "2024";
    documents::MOVIDOC h;
    ASSERT_TRUE(h.Append());
    h.NUMPROT(rt::PadL("1", 12));
    h.CAUSALE("M_C");
    h.DATAPROT(rt::Date::FromYmd(2024, 1, 10));
    h.A("X");
    ASSERT_TRUE(h.Commit());
    h.Unlock();
  }

  // An item loaded by a movement of the year: `stock` pieces at `cost`
  // each (0: an item without a cost), sold at `price` without VAT.
  void Loaded(const std::string& digits, double stock, double cost, double price) {
    AddStockItem(digits, stock, price, 22, cost);
    documents::GIORMAG g;
    ASSERT_TRUE(g.Append());
    g.APROT(rt::PadL("1", 12));
    g.CODICE(Code(digits));
    g.M("X");
    g.TIPO("I");
    g.QTA(stock);
    g.COSTO_C(cost);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }

  Figures FiguresOf(const std::string& digits) {
    return {rt::Round(ItemNum(digits, "GIACENZA"), 3), rt::Round(ItemNum(digits, "VALORE"), 2),
            rt::Round(ItemNum(digits, "QTA_VEND"), 3), rt::Round(ItemNum(digits, "TOT_VEND"), 2)};
  }
};

TEST_F(BancoStockTest, SalesChangesReturnsAndRemovalsBookWhatTheRecomputationRebuilds) {
  Loaded("1", 10, 0, 7);  // no cost: its sales move no value
  Loaded("2", 10, 5, 10);
  Loaded("3", 10, 2, 4);
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));
  s->EditQuantity(s->Lines()[0].recno, 3);
  ASSERT_TRUE(s->SALVARIGA(Code("2"), 2));
  s->EditQuantity(s->Lines()[1].recno, -1);  // the line becomes a return of 1
  ASSERT_TRUE(s->SALVARIGA(Code("3"), 4));
  s->RIMUOVI(s->Lines()[2].recno);
  ASSERT_TRUE(s->INCASSA());

  const std::map<std::string, Figures> booked = {
      {"1", {7, 0, 3, 21}}, {"2", {11, 55, -1, -10}}, {"3", {10, 20, 0, 0}}};
  for (const auto& [digits, f] : booked) EXPECT_EQ(FiguresOf(digits), f) << digits;

  const warehouse::InventarioOutcome out = warehouse::INVENTARIO("2024");
  ASSERT_TRUE(out.ran);
  for (const auto& [digits, f] : booked) EXPECT_EQ(FiguresOf(digits), f) << "recomputed " << digits;
}

// The minimum stock is said once, by the sale that takes the stock below
// it: not again as more of the item is sold or its quantity changes, never
// when a smaller quantity brings stock back.
TEST_F(BancoStockTest, UnderTheMinimumIsSaidByTheSaleThatCrossesIt) {
  for (const char* digits : {"1", "2"}) {
    Loaded(digits, 10, 2, 4);
    items::ITEMS t;
    ASSERT_TRUE(items::FindCode(t, Code(digits)) && t.RLock());
    t.GIACENZA_M(8);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  const auto said = [this] {
    size_t n = 0;
    for (const std::string& w : sink_.Texts(rt::RecordingSink::Event::Warning)) n += w.find("sotto") != std::string::npos;
    return n;
  };
  auto s = NewTill();
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));  // 9
  EXPECT_EQ(said(), 0u);
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 2));  // 7: below
  EXPECT_EQ(said(), 1u);
  ASSERT_TRUE(s->SALVARIGA(Code("1"), 1));  // 6
  s->EditQuantity(s->Lines()[0].recno, 5);  // 5
  s->EditQuantity(s->Lines()[0].recno, 2);  // back to 8
  EXPECT_EQ(said(), 1u);
  ASSERT_TRUE(s->SALVARIGA(Code("2"), 1));  // 9
  s->EditQuantity(s->Lines()[1].recno, 4);  // 6: below
  EXPECT_EQ(said(), 2u);
  s->EditQuantity(s->Lines()[1].recno, 5);  // 5
  EXPECT_EQ(said(), 2u);
  EXPECT_EQ(ItemNum("1", "GIACENZA"), 8);
  EXPECT_EQ(ItemNum("2", "GIACENZA"), 5);
}

}  // namespace
}  // namespace till
