// The document window driven by keys, offscreen.
#include "documents/form/moviform.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "documents/form/form_dialogs.h"
#include "documents/form/form_test_support.h"

namespace documents::form {
namespace {

using testsupport::FormTest;

class MoviformWindowTest : public FormTest {
 protected:
  MOVIFORM* OpenNew(const std::string& side, const std::string& kind) {
    MOVIFORM* form = EDITFORM(nullptr, Params(side, kind));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return form;
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  static int Headers() {
    MOVIDOC h({}, true, true);
    return static_cast<int>(h.CountLive());
  }
};

TEST_F(MoviformWindowTest, ANewSalesInvoiceIsEnteredAndSavedByKeys) {
  QPointer<MOVIFORM> form = OpenNew("V", "F");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->windowTitle(), "Inserimento Fattura  Vendite");
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CNUMDOC");
  // Tab to the customer, choose it by typing, leave it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  QTest::keyClicks(QApplication::focusWidget(), "ROSSI");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  Settle();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->findChild<QComboBox*>("CCBPAGAMENTO")->currentText(), "RIBA 30 GG");
  // Choosing the customer of a sales document stores it (to copy the last sale).
  EXPECT_EQ(Headers(), 1);
  EXPECT_TRUE(form->Button("SALVA")->isEnabled());
  // F5 on a stored document finishes it and closes the window.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  Settle();
  EXPECT_TRUE(form.isNull() || !form->isVisible());
  EXPECT_EQ(Headers(), 1);
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::RTrim(h.NOME()), "ROSSI SPA");
  EXPECT_EQ(rt::AllTrim(h.COD_PAG()), "R30");
  EXPECT_EQ(rt::AllTrim(h.CODFAT()), "TD01");
}

TEST_F(MoviformWindowTest, ARefusedSaveNamesTheFieldAndKeepsTheWindow) {
  QPointer<MOVIFORM> form = OpenNew("A", "D");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  Settle();
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error), std::vector<std::string>{"Inserire il Fornitore"});
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "CCBNOME");
  EXPECT_EQ(Headers(), 0);
  // F4 on a never-saved document closes without a question.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
  Settle();
  EXPECT_TRUE(form.isNull() || !form->isVisible());
}

TEST_F(MoviformWindowTest, ANonStockRowThenTwoQuickF5SaveTheDocumentOnce) {
  FormDialogs dialogs;
  dialogs.outOfStockRow = [](QWidget*, const std::string&, const std::string&, const std::string&) {
    OutOfStockRow row;
    row.description = "TRASPORTO";
    row.quantity = 1;
    row.price = 25;
    row.vatCode = "22";
    row.vatRate = 22;
    return std::optional<OutOfStockRow>(row);
  };
  SetFormDialogs(dialogs);
  QPointer<MOVIFORM> form = OpenNew("A", "D");
  auto* nome = form->findChild<QComboBox*>("CCBNOME");
  nome->setFocus();
  QTest::keyClicks(nome, "VERDI");
  QTest::keyClick(nome, Qt::Key_Tab);
  Settle();
  ASSERT_TRUE(form->Button("FUORIMAG")->isEnabled());
  form->Button("FUORIMAG")->click();
  Settle();
  EXPECT_EQ(form->Grid()->model()->rowCount(), 1);
  EXPECT_EQ(form->findChild<QLineEdit*>("CIMPORTO")->text(), "25,00");
  form->Grid()->setFocus();
  QTest::keyClick(form->Grid(), Qt::Key_F5);
  QTest::keyClick(form->Grid(), Qt::Key_F5);
  Settle();
  EXPECT_TRUE(form.isNull() || !form->isVisible());
  EXPECT_EQ(Headers(), 1);
  auto lines = data::OpenTable("GIORMAG", {}, true, true);
  EXPECT_EQ(lines->CountLive(), 1u);
  SetFormDialogs({});
}

}  // namespace
}  // namespace documents::form
