#include "documents/form/form_rows_bridge.h"

#include <gtest/gtest.h>

#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/rows/doc_actions.h"
#include "documents/form/moviform_logic.h"

namespace documents::form {
namespace {

using testsupport::Code;
using testsupport::FormTest;
using testsupport::Stock;

class FormRowSaveTest : public FormTest {};

// A row typed into an open DDT moves the stock at once, and abandoning the
// form puts it back: the row save and the form's undo agree.
TEST_F(FormRowSaveTest, ATypedRowMovesStockAndAbandonPutsItBack) {
  AddItem("1", 95, 950);
  AddItem("2", 48, 96);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 5, 10}});
  auto form = std::make_unique<MoviformLogic>();
  form->Open(Params("V", "D", ddt));
  ASSERT_TRUE(form->SALVARIGA(Code("2"), 3));
  const FormState& st = form->State();
  ASSERT_EQ(st.ARIGHE.size(), 2u);
  EXPECT_EQ(st.ARIGHE[1].state, 2);
  EXPECT_EQ(st.CULTRIGA, "    2");
  EXPECT_EQ(StockOf("2").giacenza, 45);
  // The form holds its new row as it holds the others.
  EXPECT_TRUE(form->Lines().IsLocked(st.ARIGHE[1].recno));
  sink_.AnswerNext(true);  // abandon the changes
  form->ABBANDONA();
  EXPECT_EQ(StockOf("2").giacenza, 48);
  EXPECT_EQ(StockOf("2").valore, 96);
  EXPECT_EQ(StockOf("1").giacenza, 95);
}

TEST_F(FormRowSaveTest, AnUnknownItemWritesNothingAndAReadOnlyFormRefuses) {
  AddItem("1", 95, 950);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 5, 10}});
  auto form = std::make_unique<MoviformLogic>();
  form->Open(Params("V", "D", ddt));
  form->State().CAUTOIT = "0";
  EXPECT_TRUE(form->SALVARIGA(Code("9"), 1));
  EXPECT_EQ(form->State().ARIGHE.size(), 1u);
  auto second = std::make_unique<MoviformLogic>();
  second->Open(Params("V", "D", ddt));
  sink_.Clear();
  EXPECT_FALSE(second->SALVARIGA(Code("1"), 1));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{
                "Il Movimento è utilizzato da un altro operatore,\rnon è possibile effettuare modifiche !"});
  EXPECT_EQ(StockOf("1").giacenza, 95);
}

TEST_F(FormRowSaveTest, APickedItemKeepsThePriceAndDiscountAskedFor) {
  AddItem("1", 95, 950);
  AddItem("2", 48, 96);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 5, 10}});
  auto form = std::make_unique<MoviformLogic>();
  form->Open(Params("V", "D", ddt));
  items::ITEMS picker;
  picker.SetOrder("CODICE");
  ASSERT_TRUE(picker.Seek(db::Value(rt::PadR(Code("2"), 20))));
  items::RowRequest row;
  row.quantity = 2;
  row.unitPrice = 8;
  row.discount = "10";
  ASSERT_TRUE(static_cast<items::ItemReceiver&>(*form).SALVARIGA(picker, row));
  const RowEntry& e = form->State().ARIGHE.back();
  GIORMAG g({}, true, true);
  g.GoTo(e.recno);
  EXPECT_EQ(rt::AllTrim(g.SCONTO()), "10");
  EXPECT_DOUBLE_EQ(g.LISTUFF(), 8);
  EXPECT_DOUBLE_EQ(g.COSTO_V(), 7.2);
  EXPECT_EQ(StockOf("2").giacenza, 46);
}

// An order made from other orders (as the batch issue makes it) is opened
// with its sources: the row map names the source row of each of its rows.
// Converted into a DDT that takes part of a row, the source row keeps what
// was taken and the rest goes into a residual order.
TEST_F(FormRowSaveTest, AnOrderOpenedWithItsSourcesFulfilsTheMappedSourceRows) {
  AddItem("1", 20, 40);
  const uint32_t source = AddDocument("BVO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}});
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}});
  MOVIDOC h({}, true, true);
  h.GoTo(source);
  const std::string sourceProtocol = h.NUMPROT();
  const uint32_t sourceRow = 1;
  const uint32_t orderRow = 2;
  {
    GIORMAG g;
    g.GoTo(orderRow);
    ASSERT_TRUE(g.RLock());
    g.RIFORD(sourceProtocol);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }
  FormParams p = Params("V", "O", order);
  p.evasioni = {{source, sourceProtocol, 0, "", 0, 0}};
  p.righeEva = {{sourceRow, "", static_cast<double>(orderRow), "", 0, 0}};
  auto form = std::make_unique<MoviformLogic>();
  form->Open(p);
  FormState& st = form->State();
  ASSERT_TRUE(st.LEVASIONI);
  ActionChoice toDdt;
  toDdt.LDIALOGOK = true;
  toDdt.NGESTIONE = kActionToDdt;
  EXPECT_EQ(CONVERTI(*form, toDdt), "");
  ASSERT_EQ(st.CCAUS, "BVD");
  ASSERT_TRUE(form->EditQuantity(orderRow, 6));
  EXPECT_EQ(form->SaveByKey(), "");
  GIORMAG g({}, true, true);
  g.GoTo(sourceRow);
  EXPECT_EQ(g.QTA(), 6);
  g.GoTo(orderRow);
  EXPECT_EQ(g.QTA(), 6);
  // A residual order holds the 4 not delivered.
  int residuals = 0;
  for (h.GoTop(); !h.Eof(); h.Skip()) {
    if (h.RecNo() == source || h.RecNo() == order || h.CAUSALE() != "BVO") continue;
    ++residuals;
    ASSERT_TRUE(g.SelectDocument("BVO", h.NUMPROT()));
    EXPECT_EQ(g.QTA(), 4);
  }
  EXPECT_EQ(residuals, 1);
}

}  // namespace
}  // namespace documents::form
