// The whole program's tests of a sales invoice's date: a firm with the
// proposals of entries and the automatic due dates on, its sales list, a new
// invoice typed by keys and saved with its proposed entry, a stored one
// opened by F3, and the documents and their entries' lines read from disk.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/folders.h"
#include "base/globals.h"
#include "data/datatable.h"
#include "data/table_folders.h"
#include "documents/form/moviform.h"
#include "documents/lines/books_check_test_support.h"
#include "documents/lists/action_dialog.h"
#include "documents/lists/movimenti.h"
#include "documents/rows/pagfat.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "items/core/items.h"
#include "journal/prnotaform.h"
#include "pdf/test_support.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "records/nprot.h"
#include "registers/contasta.h"
#include "registers/core/register_run.h"
#include "registry/anagrafi.h"
#include "settings/parac.h"
#include "shell/window/mainwindow.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "tables/tables_gui_test_support.h"

namespace wiring::testsupport {

inline std::string Money(double v) { return rt::FormatItalian(v, 2, true); }

// The proposals of entries and the automatic due dates on; a customer with
// his account and a payment term of two instalments (at the invoice's date
// and 30 days on), an item sold at 50,00 + VAT 22 %, the reasons of a sale
// and of a credit note, in the working year, the last of `years`.
class DocumentDateRoad : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUpFirm(std::initializer_list<const char*> years) {
    LogInWithYears(years);
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    g.accounts.mastroC = " 1";
    g.settings.autoC = true;
    g.settings.scadenze = true;
    tables::IVA rates;
    ASSERT_TRUE(rates.Append() && rates.COD_IVA("22") && rates.ALIQUOTA(22) && rates.DESCRIZ("IVA 22 %") &&
                rates.DETRAIBILE("S") && rates.Commit());
    rates.Unlock();
    tables::PAGAMEN terms;
    ASSERT_TRUE(terms.Append() && terms.COD_PAG("R0-30") && terms.PAGAMENTO("RIMESSA 0-30") && terms.S(1, "0") &&
                terms.S(2, "30") && terms.Commit());
    terms.Unlock();
    registry::ANAGRAFI subjects;
    ASSERT_TRUE(subjects.Append() && subjects.NOME("NERI SNC") && subjects.RAGSOC("NERI SNC") && subjects.T1("X") &&
                subjects.COD_IVA("22") && subjects.CODPAG("R0-30") && subjects.PDCCLI(" 1. 1.    1") &&
                subjects.Commit());
    subjects.Unlock();
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1001", 12)) && item.DESCRIZ("LASTRA") && item.TIPO("I") &&
                item.UNITA("PZ") && item.GIACENZA(10) && item.LISTINO1(50) && item.COSTO_ULT(30) &&
                item.COD_IVA("22") && item.ALI_IVA(22) && item.Commit());
    item.Unlock();
    for (const auto& [code, name] : {std::pair{" 1. 1.    1", "NERI SNC"}, std::pair{" 3. 1.    1", "IVA VENDITE"},
                                     std::pair{" 4. 1.    1", "CASSA"}, std::pair{"70. 1.    1", "RICAVI"}}) {
      Put("PDC", {{"PE", std::string(code[1] == '7' ? "E" : "P")},
                  {"CODICE", std::string(code)},
                  {"DES_SUBCON", std::string(name)}});
    }
    wiring::testsupport::AddReason(
        g.yearFolder, "FATTURA VENDITA", "V",
        {{" 1", "CLIENTE", "D", ""}, {"70. 1.    1", "RICAVI", "A", ""}, {" 3. 1.    1", "IVA", "A", "V"}});
    wiring::testsupport::AddReason(
        g.yearFolder, "NOTA CREDITO", "V",
        {{" 1", "CLIENTE", "A", ""}, {"70. 1.    1", "RICAVI", "D", ""}, {" 3. 1.    1", "IVA", "D", "V"}});
    wiring::testsupport::NoAccountPicker();
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
    wiring::testsupport::CloseProposalsAndMain(main_);
    FreshDataFolderTest::TearDown();
  }

  static void Put(const char* symbol, const std::vector<std::pair<const char*, db::Value>>& fields) {
    wiring::testsupport::PutRecord(symbol, shell::Glob().yearFolder, fields);
  }
  static std::string Folder(const std::string& year) { return shell::YearFolderOf(shell::Glob().dataFolder, year); }

  // The sales list on its invoices' page, the browser holding the keys.
  void ShowSalesList() {
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    if (list_.isNull()) {
      main_.Dispatch("_VENDITE");
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
        if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list_ = l;
      }
      ASSERT_FALSE(list_.isNull());
    }
    for (int i = 0; i < list_->Tabs()->count(); ++i) {
      if (list_->Tabs()->tabText(i) == "Fatture") list_->Tabs()->setCurrentIndex(i);
    }
    list_->Browser()->setFocus();
  }

  // F2 on the sales list: a new invoice of NERI SNC registered on `day`
  // (typed "ddmmyyyy"), its row "1001" entered.
  QPointer<documents::form::MOVIFORM> TypeInvoice(const std::string& day) {
    ShowSalesList();
    PressKey(Qt::Key_F2);
    if (!zubo::testwait::WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new invoice")) return nullptr;
    QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
    auto* date = form->findChild<QLineEdit*>("CDATAPROT");
    EXPECT_NE(date, nullptr);
    if (date == nullptr) return nullptr;
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QString::fromStdString(day));
    auto* name = form->findChild<QComboBox*>("CCBNOME");
    name->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "NERI SNC");
    PressKey(Qt::Key_Tab);
    auto* code = form->findChild<QLineEdit*>("CCODICE");
    code->setFocus();
    QTest::keyClicks(code, "1001");
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(zubo::testwait::WaitFor([&] { return form->Grid()->model()->rowCount() == 1; }, "the row of 1001"));
    return form;
  }

  // F5 on the form, which closes; the entry proposed on `registered` saved by F5.
  void SaveWithItsEntry(const QPointer<documents::form::MOVIFORM>& form, const rt::Date& registered) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the document closed by F5"))
        << ::testing::PrintToString(sink_.Texts(rt::RecordingSink::Event::Error));
    ASSERT_NO_FATAL_FAILURE(SaveTheProposal(registered));
  }

  static void SaveTheProposal(const rt::Date& registered) {
    ASSERT_TRUE(zubo::testwait::WaitFor([] { return ShownProposal() != nullptr; }, "the document's entry proposed"));
    QPointer<journal::PRNOTAFORM> entry = ShownProposal();
    EXPECT_EQ(entry->CDATAPROT()->text().toStdString(), rt::DTOC(registered, true));
    entry->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
    QWidget* keys = QApplication::focusWidget();
    QTest::keyClick(keys != nullptr ? keys : entry.data(), Qt::Key_F5);
    ASSERT_TRUE(zubo::testwait::WaitFor([&] { return entry.isNull() || !entry->isVisible(); }, "the entry saved"));
  }

  // F3 on the list's invoice: its form, holding the keys.
  QPointer<documents::form::MOVIFORM> OpenTheInvoice() {
    ShowSalesList();
    list_->Browser()->setFocus();
    PressKey(Qt::Key_F3);
    if (!zubo::testwait::WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the invoice")) return nullptr;
    return FormHoldingKeys();
  }

  // "causale n° registered dated [entry]" of the working year's documents
  // that are no payments, and "date:amount" of each one's journal lines.
  static std::vector<std::string> Documents() {
    std::vector<std::string> out;
    documents::MOVIDOC t({}, true, true);
    journal::PNOTAD lines({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (rt::AllTrim(t.CAUSALE()).empty() || t.CAUSALE()[0] == 'P') continue;
      std::string row = t.CAUSALE() + " " + rt::AllTrim(t.NUMDOC()) + " " + rt::DTOC(t.DATAPROT()) + " " +
                        rt::DTOC(t.DATADOC()) + " [" + rt::AllTrim(t.PNOTA()) + "]";
      for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
        if (lines.NUMPROT() == t.NUMPROT()) {
          row += " " + rt::DTOC(lines.DATAPROT()) + ":" + Money(lines.DARE() - lines.AVERE());
        }
      }
      out.push_back(row);
    }
    return out;
  }

  shell::MAINWINDOW main_{false};
  QPointer<documents::lists::MOVIMENTI> list_;
};

}  // namespace wiring::testsupport
