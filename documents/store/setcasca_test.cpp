/*
 * Checks two separate things: the stock effect SETCASCA gives for pairs of side and kind, and the
 * list of names BOXNOMEFATT draws from the headers. The first needs no tables; the second runs on
 * a year holding only MOVIDOC.
 */
#include "documents/store/setcasca.h"

#include <gtest/gtest.h>

#include "documents/store/boxnomefatt.h"
#include "documents/store/store_test_support.h"

namespace documents {
namespace {

using testsupport::T;

// The pairs include sides other than "V" and "A", which show that "C" and "S" work without them,
// and a blank pair, which has no effect.
TEST(SetcascaTest, StockEffectOfEachKind) {
  struct Case {
    char side, kind;
    int effect;
  } cases[] = {
      {'V', 'D', kUnload}, {'A', 'F', kLoad},   {'V', 'N', kLoad},   {'A', 'N', kUnload},
      {'V', 'O', kNoStockEffect}, {'I', 'C', kLoad}, {'_', 'S', kUnload}, {'V', '_', kNoStockEffect},
      {'A', 'D', kLoad},   {'V', 'F', kUnload}, {'A', 'O', kNoStockEffect}, {'V', 'C', kLoad},
      {'A', 'S', kUnload}, {' ', ' ', kNoStockEffect},
  };
  for (const Case& c : cases) EXPECT_EQ(SETCASCA(c.side, c.kind), c.effect) << c.side << c.kind;
}

class BoxnomefattTest : public testsupport::StoreTest {
 protected:
  void SetUp() override { MakeYear({"MOVIDOC"}); }
  void Header(std::string_view name, std::string_view state) {
    Add("MOVIDOC", {{"NOME", T(name)}, {"STATO", T(state)}, {"CAUSALE", T("BVD")}});
  }
  static std::string Name(std::string_view s) { return rt::PadR(s, 30); }
};

// Each name comes once, in the order first met. Modes 1 and 2 leave out VERDI, whose state is "V",
// and mode 2 also omits the entry for all subjects. The record position survives the call, but the
// caller's filter does not.
TEST_F(BoxnomefattTest, NamesInTheOrderMetByMode) {
  Header("ROSSI", "R");
  Header("BIANCHI", "R");
  Header("ROSSI", "R");
  Header("VERDI", "V");
  Header("BIANCHI", "R");
  Header("ROSSI", "R");
  MOVIDOC t;
  t.SetFilter([](const db::DbServer&) { return true; }, "caller's filter");
  t.GoTo(2);
  EXPECT_EQ(BOXNOMEFATT(t, 1), (std::vector<std::string>{kAllSubjects, Name("ROSSI"), Name("BIANCHI")}));
  EXPECT_EQ(t.RecNo(), 2u);
  EXPECT_FALSE(t.SaveState().filter) << "left without filter";
  EXPECT_EQ(BOXNOMEFATT(t, 2), (std::vector<std::string>{Name("ROSSI"), Name("BIANCHI")}));
  EXPECT_EQ(BOXNOMEFATT(t, 0),
            (std::vector<std::string>{kAllSubjects, Name("ROSSI"), Name("BIANCHI"), Name("VERDI")}));
}

TEST_F(BoxnomefattTest, NoOpenDocuments) {
  Header("VERDI", "V");
  MOVIDOC t;
  EXPECT_EQ(BOXNOMEFATT(t, 2), std::vector<std::string>{});
  EXPECT_EQ(BOXNOMEFATT(t, 1), std::vector<std::string>{kAllSubjects});
}

}  // namespace
}  // namespace documents
