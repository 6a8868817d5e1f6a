/*
 * Checks the rule table of KindsFor on its own, then the dialog built on it, without showing a
 * window. The dialog tests call INSITEM and ABBANDONA directly and read Chosen.
 */
#include "documents/lists/itemnew.h"

#include <QLabel>
#include <QRadioButton>

#include "documents/lists/lists_test_support.h"

namespace documents::lists {
namespace {

TEST(ItemNewKinds, BySideKindAndStockRule) {
  struct Case {
    std::string side, kind;
    bool belowZero;
    NewItemKinds kinds;
  };
  const Case cases[] = {
      // A sale without stock below zero: a service only.
      {"V", "F", false, {"P", true, false, false}},
      {"V", "F", true, {"I", true, true, true}},
      // Purchases never make a complex item, orders included.
      {"A", "F", true, {"I", true, true, false}},
      {"A", "O", false, {"I", true, true, false}},
      {"I", "C", true, {"I", true, true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(KindsFor(c.side, c.kind, c.belowZero), c.kinds) << c.side << c.kind;
}

class ItemNewTest : public testsupport::ListsTest {
 protected:
  void SetUp() override { MakeYear({}); }
};

TEST_F(ItemNewTest, TheChosenKindOrNothing) {
  // Set before the dialogs are built, since the constructor reads it to enable the buttons.
  shell::Glob().settings.giacenzaMeno = false;
  ITEMNEW sale(nullptr, "V", "F", "ABC12   ", 2);
  EXPECT_EQ(sale.CodeText()->text(), "Codice: ABC12");
  EXPECT_EQ(sale.QuantityText()->text(), "Q.tà: 2,000");
  EXPECT_TRUE(sale.Radio("P")->isChecked());
  // The service is the only kind on offer here, so INSITEM without a click must give "P".
  EXPECT_FALSE(sale.Radio("I")->isEnabled());
  sale.INSITEM();
  EXPECT_EQ(sale.Chosen(), std::optional<std::string>("P"));

  ITEMNEW purchase(nullptr, "A", "O", "", 1);
  EXPECT_TRUE(purchase.CodeText()->text().isEmpty());
  // A purchase starts on "I"; the click must release that button and make "P" the choice.
  purchase.Radio("P")->click();
  purchase.INSITEM();
  EXPECT_EQ(purchase.Chosen(), std::optional<std::string>("P"));

  ITEMNEW abandoned(nullptr, "A", "F", "X", 1);
  abandoned.ABBANDONA();
  EXPECT_FALSE(abandoned.Chosen());
  EXPECT_EQ(NewItemCaption("C"), "Nuovo articolo complesso");
}

}  // namespace
}  // namespace documents::lists
