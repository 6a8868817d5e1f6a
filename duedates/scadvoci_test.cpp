/*
 * Drives the items dialog as a clerk would, with typed codes, cell edits, a button click and
 * direct method calls, and checks the table, the total text and the values the caller reads. The
 * fixture stores the settings, a VAT code, one subject and one item before each test, and the
 * dialogs opened directly work on the same due-date reference. Errors and questions go to the
 * recording sink, so an answer must be queued before the call that asks. The hook of the non-stock
 * dialog outlives a single dialog, so the test that sets it also clears it.
 */
#include "duedates/scadvoci.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "duedates/logic/logic_test_support.h"
#include "duedates/memodlg.h"
#include "tables/tables_gui_test_support.h"

namespace duedates {
namespace {

using Event = rt::RecordingSink::Event;

class ScadvociTest : public testsupport::LogicTest {
 protected:
  // The expected texts depend on these settings: no quantity decimals gives "4" and not "4,00",
  // and sconti off is what hides column 5. The code width of 12 matches the padding of the stored
  // CODICE, which lets a typed "7" find the item.
  void SetUp() override {
    LogicTest::SetUp();
    shell::Glob().settings.twoDeci = true;
    shell::Glob().settings.quantityDecimals = 0;
    shell::Glob().settings.sconti = false;
    shell::Glob().settings.nbCod = 12;
    AddVat("22", 22);
    Add("ANAGRAFI", [](data::DataTable& t) { return t.PutText("NOME", "ROSSI") && t.PutText("COD_IVA", "22"); });
    Add("ITEMS", [](data::DataTable& t) {
      return t.PutText("CODICE", rt::PadL("7", 12)) && t.PutText("TIPO", "I") && t.PutText("DESCRIZ", "VITE") &&
             t.PutText("UNITA", "NR") && t.PutNum("LISTINO1", 2.5) && t.PutText("COD_IVA", "22") &&
             t.PutNum("ALI_IVA", 22);
    });
  }
  void TypeCode(SCADVOCI& dialog, const char* code) {
    dialog.Code()->setFocus();
    QTest::keyClicks(dialog.Code(), code);
    QTest::keyClick(dialog.Code(), Qt::Key_Return);
  }
  // Twelve characters; the item rows stored under it append a five-character row number, as in
  // ref_ + "    1".
  const std::string ref_ = "24         1";
};

TEST_F(ScadvociTest, TypedCodesAddRowsAndTheTotalFollowsEveryChange) {
  AddItemRow(ref_ + "    1", 100, 2, "", 22, "A1");
  SCADVOCI dialog(nullptr, ref_, "ROSSI");
  dialog.show();
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Fatturazione alla scadenza");
  EXPECT_TRUE(dialog.Rows()->isColumnHidden(5));
  ASSERT_EQ(dialog.Rows()->rowCount(), 1);
  EXPECT_EQ(dialog.Total()->text().toStdString(), "200,00");
  TypeCode(dialog, "7");
  // No item has this code, so the table stays at two rows and the total at 200 + 2.5 = 202,50.
  TypeCode(dialog, "999");
  ASSERT_EQ(dialog.Rows()->rowCount(), 2);
  EXPECT_EQ(dialog.Rows()->item(1, 1)->text().toStdString(), "VITE");
  EXPECT_EQ(dialog.Total()->text().toStdString(), "202,50");
  // A quantity typed in place: recomputed; a wrong one refused and kept.
  dialog.Rows()->item(1, 3)->setText("4");
  EXPECT_EQ(dialog.Total()->text().toStdString(), "210,00");
  // The refused text must change neither the cell nor the amount: 200 + 4 x 2.5 = 210 still stands
  // in NIMPOVOCI.
  dialog.Rows()->item(1, 3)->setText("abc");
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Quantità non valida."});
  EXPECT_EQ(dialog.Rows()->item(1, 3)->text().toStdString(), "4");
  EXPECT_DOUBLE_EQ(dialog.NIMPOVOCI(), 210);
}

TEST_F(ScadvociTest, RemovingAskesFirstAndAnEmptyListIsToldToTheCaller) {
  AddItemRow(ref_ + "    1", 10, 1, "", 22);
  SCADVOCI dialog(nullptr, ref_, "ROSSI");
  dialog.show();
  dialog.Rows()->setCurrentCell(0, 1);
  // The answer is queued before RIMUOVI asks; with a no the row stays, and the second call,
  // answered yes, takes it away.
  sink_.AnswerNext(false);
  dialog.RIMUOVI();
  EXPECT_EQ(dialog.Rows()->rowCount(), 1);
  sink_.AnswerNext(true);
  dialog.RIMUOVI();
  EXPECT_EQ(dialog.Rows()->rowCount(), 0);
  EXPECT_EQ(dialog.Total()->text().toStdString(), "0,00");
  dialog.ABBANDONA();
  EXPECT_TRUE(dialog.LNOVOCI());
  EXPECT_DOUBLE_EQ(dialog.NIMPOVOCI(), 0);
}

TEST_F(ScadvociTest, TheEditorsItemsButtonStoresTheItemsTotalAsTheAmount) {
  TODO todo;
  MEMODLG editor(nullptr, todo, 'N', testsupport::D(2024, 3, 10));
  editor.show();
  // Registered before the click below, because that click returns only after the items dialog has
  // closed. Two entries of the same item give 2 x 2.5 = 5,00, and F4 closes the dialog.
  auto acted = tables::testsupport::WhenModal<SCADVOCI>([this](SCADVOCI* items) {
    TypeCode(*items, "7");
    TypeCode(*items, "7");
    QTest::keyClick(items, Qt::Key_F4);
  });
  // The items dialog runs modally inside the click (the editor itself is modal).
  editor.Button("VOCI")->click();
  ASSERT_TRUE(*acted);
  EXPECT_EQ(editor.findChild<QLineEdit*>("C_IMPORTO")->text().toStdString(), "5,00");
  EXPECT_EQ(editor.findChild<QPushButton*>("PAGA")->text().toStdString(), "Imponibile ");
  EXPECT_FALSE(editor.findChild<QPushButton*>("PAGA")->isEnabled());
  editor.SALVA();
  EXPECT_TRUE(editor.LOK());
  const auto saved = All([](TODO& t) { return std::make_pair(t.RIFACT(), t.IMPORTO()); });
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], std::make_pair(std::string("24         1"), 5.0));
}

}  // namespace
}  // namespace duedates

namespace duedates {
namespace {

TEST_F(ScadvociTest, TheNonStockButtonAddsTheLineItsDialogGives) {
  {
    SCADVOCI dialog(nullptr, ref_, "ROSSI");
    EXPECT_FALSE(dialog.findChild<QPushButton*>("FUORIMAG")->isEnabled());
  }
  std::string askedVat;
  // The dialog takes the button's state from the hook when it is built, so this one is set before
  // the second dialog is made. Two at 30 give the total of 60,00.
  SetOutsideRowDialog([&](QWidget*, const std::string& vat) {
    askedVat = vat;
    OutsideRow row;
    row.description = "MONTAGGIO";
    row.quantity = 2;
    row.price = 30;
    row.vatCode = "22";
    row.vatRate = 22;
    row.goods = false;
    return std::optional<OutsideRow>(row);
  });
  SCADVOCI dialog(nullptr, ref_, "ROSSI");
  QPushButton* fuori = dialog.findChild<QPushButton*>("FUORIMAG");
  ASSERT_TRUE(fuori->isEnabled());
  fuori->click();
  // The lambda holds askedVat by reference, so the hook is emptied before that local goes out of
  // scope.
  SetOutsideRowDialog({});
  EXPECT_EQ(rt::AllTrim(askedVat), "22");  // the subject's conditions
  ASSERT_EQ(dialog.Rows()->rowCount(), 1);
  EXPECT_EQ(dialog.Rows()->item(0, 1)->text().toStdString(), "MONTAGGIO");
  EXPECT_EQ(dialog.Total()->text().toStdString(), "60,00");
}

}  // namespace
}  // namespace duedates
