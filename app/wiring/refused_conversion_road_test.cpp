// A purchase order stored without its destination, walked by keys over the
// program's own windows: F3 from the purchase list, F10 "D.D.T.", F5,
// refused for the missing destination; then what the clerk does next (F5,
// F10 left by Esc, F10 "Emesso", F10 "D.D.T." again); then the destination
// chosen and the order received (DDT, then its invoice). The order's state
// and the items' ordered quantities are read from disk after each step: a
// refused conversion changes nothing stored, and an order stands confirmed
// only through its confirmation, so that receiving it leaves nothing ordered.
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/wiring/form_keys_test_support.h"
#include "app/wiring/fresh_data_folder_test_support.h"
#include "app/wiring/journal_setup_test_support.h"
#include "base/demoday.h"
#include "base/globals.h"
#include "documents/form/moviform.h"
#include "documents/lists/action_dialog.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "registry/anagrafi.h"
#include "shell/window/mainwindow.h"
#include "tables/core/iva.h"
#include "tables/tables_gui_test_support.h"

namespace {

using wiring::testsupport::FormHoldingKeys;
using wiring::testsupport::ManageByKeys;
using wiring::testsupport::PressKey;
using zubo::testwait::WaitFor;
using Event = rt::RecordingSink::Event;

// What the clerk does after the refusal, on the order's form.
enum class AfterRefusal { kSave, kManageLeftByEsc, kManageIssued, kManageDdtAgain };

struct RefusalCase {
  const char* name;
  AfterRefusal step;
  // The order as stored after the step: its state, and whether its rows
  // stand ordered (each item's ordered quantity raised by its rows).
  const char* state;
  bool ordered;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Today's year; a supplier, two items, a site of the firm's own (so that a
// conversion asks for the destination).
class RefusedConversionRoad : public wiring::testsupport::FreshDataFolderTest,
                              public ::testing::WithParamInterface<RefusalCase> {
 protected:
  void SetUp() override {
    FreshDataFolderTest::SetUp();
    LogInWithYears({std::to_string(shell::DEMODAY().Year()).c_str()});
    shell::Globals& g = shell::Glob();
    g.installFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    tables::IVA rates;
    ASSERT_TRUE(rates.Append() && rates.COD_IVA("22") && rates.ALIQUOTA(22) && rates.DESCRIZ("IVA 22 %") &&
                rates.DETRAIBILE("S") && rates.Commit());
    rates.Unlock();
    registry::ANAGRAFI subjects;
    ASSERT_TRUE(subjects.Append() && subjects.NOME("VERDI SPA") && subjects.RAGSOC("VERDI SPA") &&
                subjects.T2("X") && subjects.COD_IVA("22") && subjects.Commit());
    subjects.Unlock();
    ASSERT_TRUE(subjects.Append() && subjects.NOME("MAGAZZINO NORD") && subjects.RAGSOC("MAGAZZINO NORD") &&
                subjects.T4("X") && subjects.Commit());
    subjects.Unlock();
    for (const char* code : {"1001", "1002"}) {
      items::ITEMS item;
      ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL(code, 12)) && item.DESCRIZ(std::string("LASTRA ") + code) &&
                  item.TIPO("I") && item.UNITA("PZ") && item.LISTINO1(50) && item.COSTO_ULT(30) &&
                  item.COD_IVA("22") && item.ALI_IVA(22) && item.Commit());
      item.Unlock();
    }
    ASSERT_NO_FATAL_FAILURE(wiring::testsupport::ShowMain(main_));
  }
  void TearDown() override {
    if (QPointer<documents::form::MOVIFORM> form = FormHoldingKeys()) form->close();
    main_.SetLoggedIn(false);
    main_.close();
    FreshDataFolderTest::TearDown();
  }

  // The purchase list on its orders' page.
  void OpenPurchaseOrders() {
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_));
    main_.Dispatch("_ACQUISTI");
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* l = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) list_ = l;
    }
    ASSERT_FALSE(list_.isNull());
    list_->Tabs()->setCurrentIndex(0);
    list_->Browser()->setFocus();
  }

  // F3 on the list's order: its form.
  QPointer<documents::form::MOVIFORM> OpenOrder() {
    main_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&main_));
    list_->Tabs()->setCurrentIndex(0);
    list_->Browser()->setFocus();
    QTest::keyClick(list_->Browser(), Qt::Key_F3);
    EXPECT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F3 opens the order"));
    return FormHoldingKeys();
  }

  static void TypeInto(const QPointer<documents::form::MOVIFORM>& form, const char* name, const char* text) {
    QWidget* box = form->findChild<QWidget*>(name);
    ASSERT_NE(box, nullptr) << name;
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    box->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box)) edit->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), text);
  }

  // The order's state and each item's ordered quantity, as stored.
  static std::string Stored() {
    std::ostringstream out;
    documents::MOVIDOC h({}, true, true);
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (!h.Deleted() && h.CAUSALE() == "BAO") out << "order " << rt::AllTrim(h.STATO());
    }
    items::ITEMS it({}, true, true);
    for (it.GoTop(); !it.Eof(); it.Skip()) out << "; " << rt::AllTrim(it.CODICE()) << " ordered " << it.QTA_ORD();
    return out.str();
  }
  static std::string Expected(const std::string& state, bool ordered) {
    return "order " + state + "; 1001 ordered " + (ordered ? "2" : "0") + "; 1002 ordered " + (ordered ? "1" : "0");
  }
  std::string Said() const {
    std::string said;
    for (const auto& e : sink_.Entries()) said += e.text + " | ";
    return said;
  }

  shell::MAINWINDOW main_{false};
  QPointer<documents::lists::MOVIMENTI> list_;
};

TEST_P(RefusedConversionRoad, KeepsTheOrdersStateAndItsReceiptLeavesNothingOrdered) {
  const RefusalCase& c = GetParam();
  // The order typed without its destination: two pieces of 1001, one of
  // 1002; F5 stores it to confirm.
  ASSERT_NO_FATAL_FAILURE(OpenPurchaseOrders());
  PressKey(Qt::Key_F2);
  ASSERT_TRUE(WaitFor([] { return FormHoldingKeys() != nullptr; }, "F2 opens a new order"));
  QPointer<documents::form::MOVIFORM> form = FormHoldingKeys();
  ASSERT_NO_FATAL_FAILURE(TypeInto(form, "CCBNOME", "VERDI"));
  PressKey(Qt::Key_Tab);
  for (const char* code : {"1001", "1001", "1002"}) {
    ASSERT_NO_FATAL_FAILURE(TypeInto(form, "CCODICE", code));
    PressKey(Qt::Key_Return);
  }
  ASSERT_TRUE(WaitFor([&] { return form->Grid()->model()->rowCount() == 3; }, "the order's rows")) << Said();
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the order stored by F5")) << Said();
  ASSERT_EQ(Stored(), Expected("G", false));

  // F3, F10 "D.D.T.", F5: refused for the destination.
  form = OpenOrder();
  ASSERT_FALSE(form.isNull());
  sink_.Clear();
  ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, "RB_EVADDT"));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Inserire la Destinazione"});
  EXPECT_EQ(Stored(), Expected("G", false));

  switch (c.step) {
    case AfterRefusal::kSave:
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      PressKey(Qt::Key_F5);
      break;
    case AfterRefusal::kManageLeftByEsc:
      ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, nullptr));
      break;
    case AfterRefusal::kManageIssued:
      ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, "RB_EMISSIONE"));
      break;
    case AfterRefusal::kManageDdtAgain:
      ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, "RB_EVADDT"));
      break;
  }
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(Stored(), Expected(c.state, c.ordered)) << Said();

  // The destination chosen, the order received: F10 "D.D.T.", F5; in the
  // DDT F10 "Fattura", F5; the supplier's invoice number typed, F5.
  if (form.isNull() || !form->isVisible()) form = OpenOrder();
  ASSERT_FALSE(form.isNull());
  ASSERT_NO_FATAL_FAILURE(TypeInto(form, "CCBDEST", "MAGAZZINO"));
  PressKey(Qt::Key_Tab);
  sink_.Clear();
  for (const char* radio : {"RB_EVADDT", "RB_FATTURA"}) {
    const QString before = form->windowTitle();
    ASSERT_NO_FATAL_FAILURE(ManageByKeys(form, radio));
    ASSERT_TRUE(WaitFor([&] { return !form.isNull() && form->isVisible() && form->windowTitle() != before; },
                        std::string("the form turned by ") + radio))
        << Said();
  }
  ASSERT_NO_FATAL_FAILURE(TypeInto(form, "CNUMDOC", "301"));
  PressKey(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the chain stored by F5")) << Said();
  EXPECT_EQ(Stored(), Expected("V", false)) << Said();
}

INSTANTIATE_TEST_SUITE_P(
    AfterTheRefusal, RefusedConversionRoad,
    ::testing::Values(RefusalCase{"F5", AfterRefusal::kSave, "G", false},
                      RefusalCase{"F10LeftByEsc", AfterRefusal::kManageLeftByEsc, "G", false},
                      RefusalCase{"F10Issued", AfterRefusal::kManageIssued, "R", true},
                      RefusalCase{"F10DdtAgain", AfterRefusal::kManageDdtAgain, "G", false}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

}  // namespace
