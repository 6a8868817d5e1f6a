/*
 * Checks how a row for an item made of components is saved, removed, abandoned and refused. Each
 * test starts from the form opened on a stored document with one plain row, then compares the
 * stored lines and the components' stock with what they were before. A row and its components must
 * come and go together, so the tests look at both each time.
 */
#include <gtest/gtest.h>

#include "documents/form/form_test_support.h"
#include "plant/dist.h"

namespace documents::form {
namespace {

using testsupport::Code;
using testsupport::FormTest;

// Complex item 10 made of 3 of item 11 and 1 of item 12, in a stored sales
// DDT holding one plain row.
class ComplexRowsTest : public FormTest {
 protected:
  // The base set-up comes first, as the tables and items here are added to what it prepares. The
  // form is opened last, on a document already stored, and must be editable for SALVARIGA to be
  // tested.
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"DIST"});
    AddItem("10", 0, 0, "C");
    AddItem("11", 100, 200);
    AddItem("12", 50, 250);
    AddItem("1", 10, 10);
    plant::DIST bill;
    for (const auto& [code, qty] : {std::pair{"11", 3.0}, std::pair{"12", 1.0}}) {
      ASSERT_TRUE(bill.Append());
      bill.CODICE(Code("10"));
      bill.COMPON(Code(code));
      bill.QTA(qty);
      ASSERT_TRUE(bill.Commit());
    }
    bill.Unlock();
    form_ = std::make_unique<MoviformLogic>(FormUi{});
    form_->Open(Params("V", "D", AddDocument("BVD", "ROSSI SPA", {{"1", 1, 10}})));
    ASSERT_TRUE(form_->State().LMODIFICABILE());
  }

  struct Written {
    std::string code;
    double qty;
    std::string noV;
    std::string key;
    friend bool operator==(const Written&, const Written&) = default;
  };
  // Reads the stored lines through a read-only table of its own, not from the form's state. Order
  // 0 is record order, so the plain row is at index 0 and new lines follow as they were appended.
  std::vector<Written> Lines() {
    GIORMAG g({}, true, true);
    g.SetOrder(0);
    std::vector<Written> out;
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      out.push_back({rt::AllTrim(g.CODICE()), rt::Round(g.QTA(), 3), rt::AllTrim(g.NO_V()), g.NEXTRIG()});
    }
    return out;
  }

  std::unique_ptr<MoviformLogic> form_;
};

TEST_F(ComplexRowsTest, AComplexRowWritesItsComponentsAndMovesTheirStock) {
  // Two units need 2 x 3 = 6 of item 11 and 2 x 1 = 2 of item 12, which leaves 94 and 48 in stock.
  ASSERT_TRUE(form_->SALVARIGA(Code("10"), 2));
  const std::vector<Written> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  // The key's value is not fixed by the test; what counts is that the row and its components share
  // it.
  const std::string key = lines[1].key;
  EXPECT_EQ(lines[1], (Written{"10", 2, "", key}));
  EXPECT_EQ(lines[2], (Written{"11", 6, "X", key}));
  EXPECT_EQ(lines[3], (Written{"12", 2, "X", key}));
  EXPECT_EQ(StockOf("11").giacenza, 94);
  EXPECT_EQ(StockOf("12").giacenza, 48);
  EXPECT_EQ(StockOf("10").giacenza, 0);
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty());

  // Removing the row takes its components along and puts their stock back.
  const uint32_t complex = form_->State().ARIGHE[1].recno;
  // The answer must be queued before the call that asks the question.
  sink_.AnswerNext(true);
  form_->RIMUOVI(complex);
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(StockOf("11"), (testsupport::Stock{100, 200}));
  EXPECT_EQ(StockOf("12"), (testsupport::Stock{50, 250}));
}

TEST_F(ComplexRowsTest, AbandoningTheFormPutsTheComponentsStockBack) {
  ASSERT_TRUE(form_->SALVARIGA(Code("10"), 2));
  ASSERT_EQ(StockOf("11").giacenza, 94);
  sink_.AnswerNext(true);
  form_->ABBANDONA();
  EXPECT_EQ(StockOf("11"), (testsupport::Stock{100, 200}));
  EXPECT_EQ(StockOf("12"), (testsupport::Stock{50, 250}));
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(ComplexRowsTest, MoreThanTheComponentsAllowIsRefusedAndWritesNothing) {
  // 12 holds 50: 51 units need 51 of it.
  EXPECT_FALSE(form_->SALVARIGA(Code("10"), 51));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error),
            std::vector<std::string>{"L' articolo ARTICOLO 10 non è disponibile."
                  "\rLa riga non è stata salvata."
                  "\rLa giacenza si carica con un documento d'acquisto o da Magazzino > Movimenti diversi; "
                  "la vendita senza giacenza si permette in Servizi > Preferenze > Magazzino, \"Giacenza negativa\"."});
  // Only the plain row is left: neither the complex row nor a component was written. Item 11 falls
  // short as well, with 153 needed against 100, yet the one message names item 10.
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(StockOf("11").giacenza, 100);
  EXPECT_EQ(StockOf("12").giacenza, 50);
}

}  // namespace
}  // namespace documents::form
