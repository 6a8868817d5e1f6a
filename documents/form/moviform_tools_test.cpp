/*
 * Drives the document form's tools without a screen: taking over a subject's conditions, copying
 * or importing rows, booking order rows, due dates, attachments, the derived unit and temporary
 * item codes. A test writes its records with the fixture's helpers, opens a MoviformLogic on a new
 * or stored document and calls the method under test. It then compares the form's state with what
 * reached the tables. Dialogs are replaced by FormUi callbacks, which must be set before the form
 * is built because its constructor takes them; messages are read back from sink_.
 */
#include <gtest/gtest.h>

#include "documents/form/form_test_support.h"
#include "registry/anagrafi.h"

namespace documents::form {
namespace {

using testsupport::FormTest;
using testsupport::N;
using testsupport::T;

class ToolsTest : public FormTest {
 protected:
  // Params gets no record number here, so the form opens on a new document; tests on a stored one
  // pass its number themselves.
  std::unique_ptr<MoviformLogic> NewForm(const std::string& side, const std::string& kind, FormUi ui = {}) {
    auto form = std::make_unique<MoviformLogic>(std::move(ui));
    form->Open(Params(side, kind));
    return form;
  }
};

TEST_F(ToolsTest, ChoosingTheSubjectBringsItsConditions) {
  Add("ANAGRAFI", {{"NOME", T("GIALLI SNC")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"SCONTO", N(5)},
                   {"NOTE", T("CONSEGNA AL MATTINO")}, {"AGENTE", T("MARIO")}});
  shell::Glob().settings.noteF = true;
  auto form = NewForm("V", "O");
  FormState& st = form->State();
  st.ctl.CNOTE = "URGENTE";
  st.ctl.CCBNOME = "GIALLI SNC";
  // The event carries only the control's name. The subject is read from st.ctl, so CCBNOME has to
  // be filled before the call.
  form->EDITFOCUSCHANGE("CCBNOME");
  EXPECT_EQ(st.ctl.CSCONTO, 5);
  // The record above has no payment code, so the payment stays empty and the focus is sent there
  // for the clerk to choose one.
  EXPECT_EQ(st.ctl.CCBPAGAMENTO, "");
  EXPECT_EQ(form->FocusRequest(), "CCBPAGAMENTO");
  EXPECT_EQ(st.ctl.CNOTE, "URGENTE\rCONSEGNA AL MATTINO");
  EXPECT_EQ(st.CAGENTE, "MARIO");
  // The same subject again appends nothing.
  form->EDITFOCUSCHANGE("CCBNOME");
  EXPECT_EQ(st.ctl.CNOTE, "URGENTE\rCONSEGNA AL MATTINO");
  // A read-only form ignores the event.
  st.stage = FormStage::kReadOnly;
  st.ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  EXPECT_EQ(st.ctl.CSCONTO, 5);
}

// The DDT's row is expected, 4 pieces at 9, although an invoice for the same customer is added
// after it: a DDT goes before invoices here.
TEST_F(ToolsTest, TheCustomersLastSaleIsCopiedAsAddedRowsThatMoveStock) {
  AddItem("1", 50, 500);
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 10}}, "R", "3");
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 4, 9}}, "R", "4");
  AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}}, "R", "5");
  (void)ddt;
  auto form = NewForm("V", "D");
  form->State().ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  const FormState& st = form->State();
  EXPECT_TRUE(st.Stored());
  ASSERT_EQ(st.ARIGHE.size(), 1u);
  // State 2 marks a row added since the last save; EXMOVI counts such a row with its whole
  // quantity, not with a difference.
  EXPECT_EQ(st.ARIGHE[0].state, 2);
  EXPECT_EQ(st.ARIGHE[0].qtyNow, 4);
  EXPECT_EQ(st.ARIGHE[0].priceNow, 9);
  // 50 - 4 = 46: only the copied row has moved stock, the three documents set up above have not.
  EXPECT_EQ(StockOf("1").giacenza, 46);
  EXPECT_DOUBLE_EQ(st.ctl.CIMPORTO, 36);
  const std::vector<std::string> said = sink_.Texts(rt::RecordingSink::Event::Information);
  ASSERT_EQ(said.size(), 1u);
  // rfind with position 0 can match only at the start, so this tests the message's prefix.
  EXPECT_EQ(said[0].rfind("Sono state copiate le righe", 0), 0u) << said[0];
  // Abandoning takes the copied rows and their stock back.
  sink_.AnswerNext(true);
  form->ABBANDONA();
  EXPECT_EQ(StockOf("1").giacenza, 50);
}

// A credit note takes back what the customer returns: nothing is copied.
TEST_F(ToolsTest, ACreditNoteCopiesNothing) {
  AddItem("1", 50, 500);
  AddDocument("BVD", "ROSSI SPA", {{"1", 4, 9}}, "R", "4");
  auto form = NewForm("V", "N");
  form->State().ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  EXPECT_TRUE(form->State().ARIGHE.empty());
  EXPECT_EQ(StockOf("1").giacenza, 50);
}

// Both invoices sell the same item, so the price tells them apart: 12 belongs to the one added
// last, 10 to the earlier one.
TEST_F(ToolsTest, WithoutADdtTheNewestInvoiceIsCopied) {
  AddItem("1", 50, 500);
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 10}}, "R", "3");
  AddDocument("BVF", "ROSSI SPA", {{"1", 2, 12}}, "R", "5");
  auto form = NewForm("V", "F");
  form->State().ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  ASSERT_EQ(form->State().ARIGHE.size(), 1u);
  EXPECT_EQ(form->State().ARIGHE[0].priceNow, 12);
}

TEST_F(ToolsTest, AnOtherMovementIsImportedIntoAnInvoiceAndClosed) {
  AddItem("1", 50, 500);
  const uint32_t movement = AddDocument("S_C", "ROSSI SPA", {{"1", 2, 10}, {"1", 1, 5, "", "I", "X", 10}});
  {
    // The header is changed under a record lock and committed before the unlock. The block ends
    // this table object before a form opens the same movement.
    MOVIDOC h;
    h.GoTo(movement);
    ASSERT_TRUE(h.RLock());
    h.DCAUSAL("CARICO CONTO VISIONE");
    h.A("X");
    h.Commit();
    h.Unlock();
  }
  // Both passes import the same movement, first row by row and then as totals, so the second
  // starts from one that is already closed.
  for (const bool totals : {false, true}) {
    SCOPED_TRACE(totals);
    FormUi ui;
    ui.chooseImport = [&](const std::string&, const std::string& kind, const std::string&) {
      EXPECT_EQ(kind, "F");
      return std::optional<ImportChoice>(ImportChoice{"101", movement, totals});
    };
    auto form = NewForm("V", "F", ui);
    // The invoice's customer is not the movement's: the import does not require the two to match.
    form->State().ctl.CCBNOME = "BIANCHI SRL";
    form->IMPORTAORD();
    const FormState& st = form->State();
    // Two rows are right in both modes: the movement has two rows, and they fall under two VAT
    // codes. As totals the first becomes -1 x 20, from 2 x 10; row by row it keeps its quantity
    // with the sign turned, -2.
    ASSERT_EQ(st.ARIGHE.size(), 2u);
    // Lines() reads the fields of its current record, so it must be moved to the row first.
    form->Lines().GoTo(st.ARIGHE[0].recno);
    if (totals) {
      // One row per VAT code, quantity -1 for a load into a sales invoice.
      EXPECT_EQ(form->Lines().QTA(), -1);
      EXPECT_EQ(form->Lines().LISTUFF(), 20);
      EXPECT_EQ(rt::RTrim(form->Lines().DESCRIZ()), "CARICO CONTO VISIONE");
    } else {
      EXPECT_EQ(form->Lines().QTA(), -2);
      EXPECT_EQ(rt::AllTrim(form->Lines().RIFORD()), "101");
    }
    EXPECT_EQ(form->Lines().FPROT(), st.CNUMPROT);
    EXPECT_EQ(rt::AllTrim(st.CIDENTIPROT), "101");
    EXPECT_TRUE(st.look.disabled.count("ABBANDONA"));
    MOVIDOC h({}, true, true);
    h.GoTo(movement);
    EXPECT_EQ(h.STATO(), "V");
    // The movement's own stock was already moved: the import moves none.
    EXPECT_EQ(StockOf("1").giacenza, 50);
  }
}

TEST_F(ToolsTest, ConfirmingAnOrderMarksItsRowsAndBooksThem) {
  AddItem("1", 50, 500);
  const uint32_t recno = AddDocument("BVO", "ROSSI SPA", {{"1", 3, 10, "", "I", ""}}, "G");
  MoviformLogic form;
  form.Open(Params("V", "O", recno));
  EXPECT_EQ(form.OK_ORDINE("O"), "l");
  // The row's 3 pieces are booked by the first call and released by the one with an empty mark;
  // giacenza plays no part here.
  EXPECT_EQ(StockOf("1").qtaPre, 3);
  form.Lines().GoTo(form.State().ARIGHE[0].recno);
  EXPECT_EQ(form.Lines().M(), "O");
  EXPECT_EQ(form.OK_ORDINE(""), "l");
  EXPECT_EQ(StockOf("1").qtaPre, 0);
}

TEST_F(ToolsTest, CliforokFlagsTheSubjectOnItsSideOnce) {
  MoviformLogic form;
  form.Open(Params("A", "O"));
  EXPECT_TRUE(form.CLIFOROK("ROSSI SPA", "A"));
  registry::ANAGRAFI a({}, true, true);
  // Seek looks in the current order, so the order by name must be set before searching for a name.
  a.SetOrder("Nome");
  ASSERT_TRUE(a.Seek(db::Value(std::string("ROSSI SPA"))));
  EXPECT_EQ(a.T2(), "X");
  // The side comes from the argument, not from the form: this one was opened for purchases and
  // still accepts a sales subject.
  EXPECT_TRUE(form.CLIFOROK("ROSSI SPA", "V"));
  EXPECT_TRUE(form.CLIFOROK("NESSUNO", "V"));
}

}  // namespace
}  // namespace documents::form

namespace documents::form {
namespace {

TEST_F(ToolsTest, TheDueDateButtonSavesAndCreatesTheDueDatesOnce) {
  AddItem("1", 50, 500);
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}});
  {
    MOVIDOC h;
    h.GoTo(recno);
    ASSERT_TRUE(h.RLock());
    // The due date depends on this payment code; the next test leaves it out and gets none. The
    // amounts agree with the row: 2 x 10 = 20, with 4.40 VAT at 22%.
    h.COD_PAG("RD");
    h.IMPORTO(20);
    h.IVA(4.4);
    h.Commit();
    h.Unlock();
  }
  // Declared before the form, since the close callback keeps a reference to it and must not
  // outlive it.
  bool closed = false;
  FormUi ui;
  ui.close = [&] { closed = true; };
  MoviformLogic form(ui);
  form.Open(Params("V", "F", recno));
  form.SCADENZE();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(form.State().look.disabled.count("SCADENZE"));
  auto todo = data::OpenTable("TODO", {}, true, true);
  EXPECT_EQ(todo->CountLive(), 1u);
}

// An invoice without a payment gets no due date from F8, and the clerk is
// told where the payment is chosen and where payments are made.
TEST_F(ToolsTest, TheDueDateButtonOnAnInvoiceWithoutPaymentSaysWhereItIsChosen) {
  AddItem("1", 50, 500);
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}});
  MoviformLogic form;
  form.Open(Params("V", "F", recno));
  form.SCADENZE();
  const auto said = sink_.Texts(rt::RecordingSink::Event::Information);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("Nessuna scadenza creata", 0), 0u) << said[0];
  EXPECT_NE(said[0].find("Tabelle > Pagamenti"), std::string::npos) << said[0];
  auto todo = data::OpenTable("TODO", {}, true, true);
  EXPECT_EQ(todo->CountLive(), 0u);
}

TEST_F(ToolsTest, AttachmentsNeedTheDocumentStoredFirst) {
  int dialogs = 0;
  FormUi ui;
  // The dialog gets the stored document's key, so ALALLE has to save first. The counter shows
  // whether the dialog was reached at all.
  ui.attachments = [&](const std::string& key, const std::string&) {
    ++dialogs;
    EXPECT_EQ(key.size(), 13u);
  };
  auto form = NewForm("A", "D", ui);
  form->ALALLE();  // no supplier: the save is refused, no dialog
  EXPECT_EQ(dialogs, 0);
  form->State().ctl.CCBNOME = "VERDI FORNITURE";
  form->ALALLE();
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(form->State().Stored());
}

// With a factor of 0.1, 20 PZ at 5 become 20 x 0.1 = 2 CF at 5 / 0.1 = 50, and the amount stays
// 100. The second call divides the quantity again, 2 / 0.1 = 20.
TEST_F(ToolsTest, TheDerivedUnitSwitchKeepsTheAmountAndComesBack) {
  Add("ITEMS", {{"CODICE", T(testsupport::Code("7"))}, {"TIPO", T("I")}, {"UNITA", T("PZ")},
                {"UNITA2", T("CF")}, {"UCONV", N(0.1)}, {"GIACENZA", N(100)}});
  // This item names a second unit but has factor 0, so the name alone must not be enough to
  // switch.
  Add("ITEMS", {{"CODICE", T(testsupport::Code("8"))}, {"TIPO", T("I")}, {"UNITA", T("PZ")},
                {"UNITA2", T("CF")}, {"UCONV", N(0)}});
  MoviformLogic form;
  form.Open(Params("V", "D", AddDocument("BVD", "ROSSI SPA", {{"7", 20, 5}, {"8", 1, 1}})));
  const uint32_t line = form.State().ARIGHE[0].recno;
  form.UMS(line);
  form.Lines().GoTo(line);
  EXPECT_DOUBLE_EQ(form.Lines().QTA(), 2);
  EXPECT_DOUBLE_EQ(form.Lines().LISTUFF(), 50);
  EXPECT_EQ(rt::RTrim(form.Lines().UNITA()), "CF");
  form.UMS(line);
  form.Lines().GoTo(line);
  EXPECT_DOUBLE_EQ(form.Lines().QTA(), 20);
  EXPECT_EQ(rt::RTrim(form.Lines().UNITA()), "PZ");
  // A conversion factor of 0 is no derived unit.
  form.UMS(form.State().ARIGHE[1].recno);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Non esiste unità di misura derivata per l' articolo selezionato !"});
}

TEST_F(ToolsTest, ATemporaryCodeTakesAFreeCodeOnlyAndTheLineFollowsTheItem) {
  const std::string temporary = testsupport::Code("5") + "_TMP";
  Add("ITEMS", {{"CODICE", T(temporary)}, {"TIPO", T("I")}, {"DESCRIZ", T("_articolo 5")}});
  AddItem("6", 0, 0);
  const uint32_t recno = AddDocument("BVO", "ROSSI SPA", {});
  // The row is written straight into GIORMAG and tied to the document by its OPROT key, because it
  // must carry the temporary code.
  Add("GIORMAG", {{"OPROT", T(ProtocolKey("101"))}, {"CODICE", T(temporary)}, {"QTA", N(1)},
                  {"NEXTRIG", T(RowKey(ProtocolKey("101"), 1))}, {"TIPO", T("I")}});
  MoviformLogic form;
  form.Open(Params("V", "O", recno));
  ASSERT_TRUE(form.State().LCOLCOD);
  const uint32_t line = form.State().ARIGHE[0].recno;
  // A code another item has: refused, the line goes back to its own item.
  form.Lines().GoTo(line);
  // The open form already holds the lock on its rows, which is what lets the test write to the
  // line directly.
  ASSERT_TRUE(form.Lines().IsLocked(line));
  form.Lines().CODICE(testsupport::Code("6"));
  form.Lines().Commit();
  // M_COD judges the code already stored in the line, so the new code is written and committed
  // before the call, as an edited grid cell would be.
  form.M_COD(line);
  form.Lines().GoTo(line);
  EXPECT_EQ(rt::RTrim(form.Lines().CODICE()), temporary);
  // A free code renames the item and the line.
  form.Lines().CODICE("99");
  form.Lines().Commit();
  form.M_COD(line);
  form.Lines().GoTo(line);
  EXPECT_EQ(rt::AllTrim(form.Lines().CODICE()), "99");
  // The row snapshot must follow the rename too: EXMOVI finds the item by this code when it
  // updates the statistics.
  EXPECT_EQ(rt::AllTrim(form.State().ARIGHE[0].code), "99");
}

}  // namespace
}  // namespace documents::form
