// The quick item of an unknown code: the kind asked first, then the card of
// that kind for the code, whose save hands the item with the row's quantity
// to the window that asked; abandoning the kind opens nothing.
#include "app/wiring/quick_item_wiring.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/wiring/program_wiring.h"
#include "base/setdiz.h"
#include "documents/form/form_dialogs.h"
#include "documents/lists/itemnew.h"
#include "items/core/items_test_support.h"
#include "items/itemformg.h"
#include "platform/testing/wait_for.h"
#include "till/banco.h"
#include "warehouse/stock/terminal_reader.h"

namespace {

struct Receiver : items::ItemReceiver {
  bool SALVARIGA(items::ITEMS& item, const items::RowRequest& row) override {
    codes.push_back(rt::AllTrim(item.CODICE()));
    quantities.push_back(row.quantity);
    return true;
  }
  std::vector<std::string> codes;
  std::vector<double> quantities;
};

// Runs `act` on the kind dialog once it is the modal window.
void WhenKindDialog(std::function<void(documents::lists::ITEMNEW*)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    auto* dialog = qobject_cast<documents::lists::ITEMNEW*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(10, *poll);
      return;
    }
    act(dialog);
  };
  QTimer::singleShot(0, *poll);
}

class QuickItemTest : public items::testsupport::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    shell::Glob().rightsLetter = "Z";
    shell::Glob().settings.produzione = false;
    shell::SETDIZ();
  }
};

TEST_F(QuickItemTest, ChosenKindOpensItsCardWhoseSaveHandsTheItemToTheAsker) {
  shell::Glob().settings.giacenzaMeno = true;
  Receiver receiver;
  WhenKindDialog([](documents::lists::ITEMNEW* d) {
    EXPECT_EQ(d->CodeText()->text(), "Codice: 4242");
    d->Radio("I")->click();
    d->INSITEM();
  });
  QWidget* opened = wiring::OpenQuickItem(nullptr, "V", "F", "4242    ", 3, &receiver);
  auto* card = qobject_cast<items::ITEMFORMG*>(opened);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->windowTitle(), "Nuovo articolo");
  EXPECT_EQ(card->Logic().Kind(), "I");
  EXPECT_EQ(card->Edit("CCODICE")->text().trimmed(), "4242");
  card->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card));
  card->Edit("CDESCRIZ")->setFocus();
  QTest::keyClicks(card->Edit("CDESCRIZ"), "bullone");
  QTest::keyClick(card->Edit("CDESCRIZ"), Qt::Key_Tab);
  sink_.AnswerNext(true);  // stored without a VAT code
  QTest::keyClick(card, Qt::Key_F5);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !receiver.codes.empty(); }, "the new item handed to the till"));
  ASSERT_EQ(receiver.codes, std::vector<std::string>{"4242"});
  EXPECT_EQ(receiver.quantities, std::vector<double>{3});
}

TEST_F(QuickItemTest, AbandonedKindOpensNothing) {
  Receiver receiver;
  WhenKindDialog([](documents::lists::ITEMNEW* d) { d->ABBANDONA(); });
  EXPECT_EQ(wiring::OpenQuickItem(nullptr, "A", "F", "X1", 1, &receiver), nullptr);
  EXPECT_TRUE(receiver.codes.empty());
}

// The document form and the till both reach the quick item once the
// program is wired, and the inventory check the barcode terminal.
TEST_F(QuickItemTest, FormTillAndInventoryAreGivenTheirDialogs) {
  wiring::InstallSubsystems();
  EXPECT_TRUE(documents::form::InstalledFormDialogs().newItem);
  EXPECT_TRUE(documents::form::InstalledFormDialogs().importChoice);
  EXPECT_TRUE(till::CurrentTillServices().newItem);
  EXPECT_TRUE(warehouse::InstalledTerminalReader());
  Receiver receiver;
  WhenKindDialog([](documents::lists::ITEMNEW* d) { d->ABBANDONA(); });
  EXPECT_FALSE(documents::form::InstalledFormDialogs().newItem(nullptr, "V", "F", "X1", 1, &receiver));
}

}  // namespace
