// A sales invoice whose number the clerk types, walked by keys over the
// program's own windows from the sales list: its number typed and its date
// box left as the new form shows it, saved, its Ri.Ba. due dates made by F8,
// paid whole by "Gestione documento"; then what the agenda, the next bank
// receipt selection and the e-invoice make of it, read from disk.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lists/action_dialog.h"
#include "documents/lists/movimenti.h"
#include "documents/print/progpa.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "items/core/items.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "records/allegati.h"
#include "registry/anagrafi.h"
#include "riba/ribafl.h"
#include "riba/selection.h"
#include "shell/window/mainwindow.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "tables/tables_gui_test_support.h"
#include "ui/button_keys.h"

namespace {

namespace fs = std::filesystem;
using zubo::testwait::WaitFor;

using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::PressKey;

// The files of `folder` that end in ".xml".
std::vector<std::string> XmlFilesIn(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().extension() == ".xml") out.push_back(e.path().filename().string());
  }
  return out;
}

// Today's year, with a customer whose payment term is two Ri.Ba. (30 and 60
// days end of month) and who takes e-invoices, an item at 50,00 + VAT 22 %,
// and the firm's e-invoice data.
class TypedNumberRoad : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    year_ = std::to_string(shell::DEMODAY().Year());
    LogInWithYears({year_.c_str()});
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    documents::form::testsupport::SetEInvoiceCompany();
    tables::IVA rates;
    ASSERT_TRUE(rates.Append() && rates.COD_IVA("22") && rates.ALIQUOTA(22) && rates.DESCRIZ("IVA 22 %") &&
                rates.Commit());
    rates.Unlock();
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.COD_PAG("RB2") && terms.PAGAMENTO("RIBA 30 60 FM") && terms.S(1, "30") &&
                terms.S(2, "60") && terms.RIBA(true) && terms.FM(true) && terms.Commit());
    terms.Unlock();
    registry::ANAGRAFI subjects;
    ASSERT_TRUE(subjects.Append() && subjects.NOME("NERI SNC") && subjects.RAGSOC("NERI SNC") && subjects.T1("X") &&
                subjects.COD_IVA("22") && subjects.CODPAG("RB2") && subjects.INDIRIZZO("Via Po 1") &&
                subjects.CAP("10100") && subjects.CITTA("Torino") && subjects.PROV("TO") && subjects.PIVA_N("IT") &&
                subjects.PIVA("09876543217") && subjects.FATEL(3) && subjects.CODPA("ABC1234") && subjects.Commit());
    subjects.Unlock();
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1001", 12)) && item.DESCRIZ("LASTRA") && item.TIPO("I") &&
                item.UNITA("PZ") && item.GIACENZA(10) && item.LISTINO1(50) && item.COD_IVA("22") &&
                item.ALI_IVA(22) && item.Commit());
    item.Unlock();
    main_.UpdateMenu();
    main_.show();
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
  }
  void TearDown() override {
    main_.SetLoggedIn(false);
    main_.close();
    FreshDataFolderTest::TearDown();
  }
  // The sales invoices' list opened from the menu.
  documents::lists::MOVIMENTI* OpenSales() {
    main_.Dispatch("_VENDITE");
    if (!zubo::testwait::WaitForQueuedWork()) return nullptr;
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* list = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) return list_ = list;
    }
    return nullptr;
  }
  // F3 on the list's invoice, the list given the keys back as the closed
  // form leaves it.
  void OpenTheInvoice() {
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    list_->Browser()->setFocus();
    PressKey(Qt::Key_F3);
  }
  // F3 on the list's invoice, then `key` on its form, which closes.
  ::testing::AssertionResult OnTheInvoice(Qt::Key key) {
    OpenTheInvoice();
    if (!WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the invoice")) {
      return ::testing::AssertionFailure() << "F3 opened no form";
    }
    const QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    PressKey(key);
    if (!WaitFor([form] { return form.isNull() || !form->isVisible(); }, "the form closed")) {
      return ::testing::AssertionFailure() << "the form stayed open";
    }
    return ::testing::AssertionSuccess();
  }

  std::string year_;
  shell::MAINWINDOW main_{false};
  documents::lists::MOVIMENTI* list_ = nullptr;
};

// Vendite, F2, n° "9", Tab Tab, the customer, Tab, a row, F5; F3, F8; F3,
// F10, "Incasso", F5. The invoice is stored with the date the form
// recorded it on; paid whole, it and both its due dates are settled, the
// payment carries its date, the next Ri.Ba. selection offers none of its
// receipts, and its e-invoice is written (F3, F10, the preview's key, the
// transmission number confirmed by Return).
TEST_F(TypedNumberRoad, AnInvoiceNumberedByHandIsDatedPaidWholeAndWrittenAsAnEInvoice) {
  documents::lists::MOVIMENTI* list = OpenSales();
  ASSERT_NE(list, nullptr);
  PressKey(Qt::Key_F2);
  ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new invoice"));
  const QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "CNUMDOC");
  QTest::keyClicks(QApplication::focusWidget(), "9");
  PressKey(Qt::Key_Tab);
  PressKey(Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "NERI");
  PressKey(Qt::Key_Tab);
  auto* code = form->findChild<QLineEdit*>("CCODICE");
  ASSERT_NE(code, nullptr);
  code->setFocus();
  QTest::keyClicks(code, "1001");
  PressKey(Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1001"));
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice closed by F5"));

  ASSERT_TRUE(WaitFor([list] { return list->Browser()->model()->rowCount() == 1; }, "the list shows the invoice"));
  ASSERT_TRUE(OnTheInvoice(Qt::Key_F8));
  std::string proposed;
  auto paid = tables::testsupport::WhenModal<QDialog>([&](QDialog* dialog) {
    auto* receipt = dialog->findChild<QRadioButton*>("RB_PAGA");
    ASSERT_NE(receipt, nullptr);
    receipt->setFocus();
    QTest::keyClick(receipt, Qt::Key_Space);
    proposed = dialog->findChild<QLineEdit*>("CIMPOPAG")->text().toStdString();
    QTest::keyClick(receipt, Qt::Key_F5);
  });
  ASSERT_TRUE(OnTheInvoice(Qt::Key_F10));
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(paid));
  EXPECT_EQ(proposed, "61,00");

  const rt::Date today = shell::DEMODAY();
  documents::MOVIDOC docs({}, true, true);
  ASSERT_TRUE(docs.GoTo(1));
  EXPECT_EQ(docs.CAUSALE(), "BVF");
  EXPECT_EQ(rt::AllTrim(docs.NUMDOC()), "9");
  EXPECT_EQ(docs.DATADOC(), today) << "dated as the form recorded it";
  EXPECT_EQ(rt::AllTrim(docs.STATO()), "V");
  const std::string protocol = docs.NUMPROT();
  ASSERT_TRUE(docs.GoTo(2));
  EXPECT_EQ(docs.CAUSALE(), "PVF");
  EXPECT_EQ(docs.DATADOC(), today) << "the payment carries the invoice's date";
  std::vector<std::string> dues;
  duedates::TODO todo({}, true, true);
  for (todo.GoTop(); !todo.Eof(); todo.Skip()) {
    dues.push_back(rt::AllTrim(todo.N_PROT()) + " " + rt::RTrim(todo.CAT()) + " " +
                   rt::FormatItalian(todo.IMPORTO(), 2, true) + " " + rt::AllTrim(todo.OK()));
  }
  const std::string own = rt::AllTrim(protocol);
  EXPECT_EQ(dues, (std::vector<std::string>{own + " Ri.Ba. 30,50 X", own + " Ri.Ba. 30,50 X"}));

  ASSERT_TRUE(riba::EmptyWorkTable());
  {
    duedates::TODO agenda;
    riba::S_RIBA work;
    riba::FillWorkTable(agenda, work, {today, today.AddDays(120), false, "P", ""});
    int offered = 0;
    for (work.GoTop(); !work.Eof(); work.Skip()) ++offered;
    EXPECT_EQ(offered, 0) << "a receipt of money already paid offered to the bank";
  }

  auto action = tables::testsupport::WhenModal<documents::lists::ActionDialog>([](documents::lists::ActionDialog* d) {
    auto* preview = d->findChild<QPushButton*>("PREV");
    ASSERT_NE(preview, nullptr);
    const int key = ui::NamedKey(preview->toolTip());
    ASSERT_GT(key, 0) << "the preview names no key";
    QTest::keyClick(d->focusWidget() != nullptr ? d->focusWidget() : d, static_cast<Qt::Key>(Qt::Key_F1 + key - 1));
  });
  auto number = tables::testsupport::WhenModal<documents::PROGPA>(
      [](documents::PROGPA* n) {
        // The clerk reads the box first: a Return right behind the key that
        // brought it up is typed ahead, and the box drops it.
        ASSERT_TRUE(QTest::qWaitFor([] { return gui::QtMessageSink::TakesKeysNow(); }));
        QTest::keyClick(n->NumberEdit(), Qt::Key_Return);
      });
  OpenTheInvoice();
  ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the invoice"));
  const QPointer<documents::form::MOVIFORM> paidForm = FormHoldingKeys();
  PressKey(Qt::Key_F10);
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(action));
  ASSERT_TRUE(tables::testsupport::WaitActedAndClosed(number));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  std::vector<std::string> written = XmlFilesIn(shell::Glob().programFolder);
  for (const std::string& file : XmlFilesIn(documents::AttachmentFolder())) written.push_back(file);
  EXPECT_FALSE(written.empty()) << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
  if (paidForm) paidForm->close();
  ASSERT_TRUE(WaitFor([&] { return paidForm.isNull() || !paidForm->isVisible(); }, "the invoice closed"));
  EXPECT_THAT(documents::testsupport::CheckBooks(), ::testing::IsEmpty());
}

}  // namespace
