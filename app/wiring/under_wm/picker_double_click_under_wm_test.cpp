// The item picker of a new sales invoice, opened by its "+" button over the
// form and the sales list, answered by a double click of the X server's
// pointer on a row under a window manager (run_under_wm.sh): the row is
// chosen once, as Return chooses it, and neither click reaches the windows
// behind the picker (the sales list opens its invoice on a double click).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/wiring/fresh_data_folder_test_support.h"
#include "documents/form/moviform.h"
#include "documents/lines/giormag.h"
#include "documents/lists/movimenti.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "items/item_list.h"
#include "platform/gui/server_keys_test_util.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"
#include "platform/testing/wait_for.h"
#include "registry/anagrafi.h"
#include "shell/window/mainwindow.h"
#include "tables/core/pagamen.h"

namespace {

using gui::guitest::ServerKeys;
using zubo::testwait::WaitFor;

// The list is a snapshot in Qt's own order, so `[0]` names a particular form only while the size
// is 1. The pointers are borrowed: a form closed later may leave one dangling, which is why the
// test keeps its form in a QPointer.
std::vector<documents::form::MOVIFORM*> VisibleForms() {
  std::vector<documents::form::MOVIFORM*> out;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<documents::form::MOVIFORM*>(top); form != nullptr && form->isVisible()) {
      out.push_back(form);
    }
  }
  return out;
}

// The records stored here lean on one another: the term "RD" is named by the customer and by the
// invoice, "ROSSI" typed in the form must find "ROSSI 10", and "CONSULENZA" is looked for both in
// the picker and in the stored row. Change one and the others must follow.
class PickerDoubleClickUnderWindowManager : public wiring::testsupport::FreshDataFolderTest {
 protected:
  void SetUp() override {
    if (!keys_.Ready()) {
      // Told to CTest as skipped (run_under_wm.sh's code), never as passed.
      std::cout << "Skipped: no X display with the XTest extension." << std::endl;
      // `_Exit` runs no destructors or TearDown and flushes no streams: the check therefore comes
      // before any record is stored, and the `std::endl` above is what gets the message out.
      std::_Exit(77);
    }
    FreshDataFolderTest::SetUp();
    // The working year is today's, since the stored invoice is dated today.
    ASSERT_NO_FATAL_FAILURE(LogInWithYears({year_.c_str()}));
    tables::PAGAMEN terms;
    // The `&&` chain stops at the first call that fails, so a record is committed only when the
    // fields before it were all accepted.
    ASSERT_TRUE(terms.Append() && terms.CORR(tables::kInvoiceTerm) && terms.COD_PAG(rt::PadL("RD", 4)) &&
                terms.PAGAMENTO("RIMESSA DIRETTA") && terms.Commit());
    terms.Unlock();
    registry::ANAGRAFI subjects;
    ASSERT_TRUE(subjects.Append() && subjects.NOME("ROSSI 10") && subjects.T1("X") && subjects.CODPAG("RD") &&
                subjects.Commit());
    subjects.Unlock();
    items::ITEMS item;
    ASSERT_TRUE(item.Append() && item.CODICE(rt::PadL("1", 12)) && item.TIPO("I") && item.DESCRIZ("CONSULENZA") &&
                item.UNITA("NR") && item.LISTINO1(100) && item.GIACENZA(10) && item.Commit());
    item.Unlock();
    // Invoice n. 1 stored: the sales list stands on it behind the new one.
    documents::MOVIDOC headers;
    ASSERT_TRUE(headers.Append());
    headers.NUMPROT(documents::ProtocolKey("1"));
    headers.CAUSALE("BVF");
    headers.NOME("ROSSI 10");
    headers.STATO("R");
    headers.NUMDOC(rt::PadL("1", documents::kDocNumberWidth));
    headers.DATAPROT(rt::Date::Today());
    headers.DATADOC(rt::Date::Today());
    headers.COD_PAG("RD");
    ASSERT_TRUE(headers.Commit());
    headers.Unlock();
    // The main window is a member, built before the login above, so its menu is brought up to date
    // before it is shown.
    main_.UpdateMenu();
    main_.show();
    main_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main_, 20000)) << "the window manager never activated the main window";
  }
  void TearDown() override {
    // Forms may still be up when a test stopped half way. The loop runs over a copied list, so
    // closing a form does not disturb it.
    for (documents::form::MOVIFORM* form : VisibleForms()) form->close();
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    main_.SetLoggedIn(false);
    main_.close();
    FreshDataFolderTest::TearDown();
  }

  documents::lists::MOVIMENTI* SalesList() const {
    for (QMdiSubWindow* sub : main_.MdiArea()->subWindowList()) {
      if (auto* list = qobject_cast<documents::lists::MOVIMENTI*>(sub->widget())) return list;
    }
    return nullptr;
  }

  const std::string year_ = std::to_string(rt::Date::Today().Year());
  ServerKeys keys_;
  shell::MAINWINDOW main_{false};
};

TEST_F(PickerDoubleClickUnderWindowManager, ADoubleClickOnAPickersRowAddsThatRowOnceAndNothingBehind) {
  main_.Dispatch("_VENDITE");
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  documents::lists::MOVIMENTI* list = SalesList();
  ASSERT_NE(list, nullptr);
  list->Tabs()->setCurrentIndex(static_cast<int>(documents::lists::Tab::kInvoices));
  list->Browser()->Refresh();
  list->Browser()->setFocus();
  // The key that follows goes wherever the keyboard focus is, so the list must both stand on a
  // record and hold the focus first.
  ASSERT_TRUE(WaitFor([&] { return !list->Table().Eof() && list->isAncestorOf(QApplication::focusWidget()); },
                      "the sales list on invoice n. 1"));
  keys_.Press({gui::guitest::keysym::kF2});
  ASSERT_TRUE(WaitFor([] { return VisibleForms().size() == 1 && VisibleForms()[0]->isActiveWindow(); },
                      "F2 on the sales list opens the new invoice"));
  QPointer<documents::form::MOVIFORM> form = VisibleForms()[0];
  auto* nome = form->findChild<QComboBox*>("CCBNOME");
  ASSERT_NE(nome, nullptr);
  // From here the customer is typed with events sent straight to the field; only F2 and the double
  // click go through the X server.
  nome->setFocus();
  QTest::keyClicks(nome, "ROSSI");
  QTest::keyClick(nome, Qt::Key_Tab);
  ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr &&
                                  QApplication::focusWidget()->objectName() != "CCBNOME"; },
                      "the customer taken"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  // `click()` does nothing on a disabled button, so the wait has to come first.
  ASSERT_TRUE(WaitFor([&] { return form->Button("AGGIUNGI")->isEnabled(); }, "the \"+\" button enabled"));
  form->Button("AGGIUNGI")->click();
  ASSERT_TRUE(WaitFor([&] { return form->findChild<items::ITEM*>() != nullptr; }, "the item picker"));
  QPointer<items::ITEM> picker = form->findChild<items::ITEM*>();
  ASSERT_TRUE(QTest::qWaitForWindowActive(picker, 20000)) << "the window manager never activated the picker";
  gui::DataBrowser* browser = picker->Browser();
  int row = -1;
  ASSERT_TRUE(WaitFor([&] {
    // The model may fill late, so each poll scans again until a row is found; `row < 0` ends the
    // scan at the first matching row. With the item in the second row, `row` ends as 1.
    for (int r = 0; r < browser->model()->rowCount() && row < 0; ++r) {
      for (int c = 0; c < browser->model()->columnCount(); ++c) {
        if (browser->model()->index(r, c).data().toString().trimmed() == "CONSULENZA") row = r;
      }
    }
    return row >= 0;
  }, "the item in the picker"));
  QTest::qWait(300);  // the window manager done placing the picker
  // Worked out only after the pause: the screen position would be wrong if the window manager
  // moved the picker afterwards.
  const QPoint at = browser->viewport()->mapToGlobal(browser->visualRect(browser->model()->index(row, 0)).center());
  // The clicks come from a thread of their own: the program's event loop
  // runs on between them, as under a clerk's hand.
  std::atomic<bool> done{false};
  std::atomic<bool> clicked{false};
  // The thread uses a ServerKeys of its own rather than sharing `keys_`, and sets `clicked` before
  // `done`, so the result is final once `done` is seen.
  std::thread clerk([&done, &clicked, at] {
    clicked = ServerKeys().DoubleClickAt(at.x(), at.y());
    done = true;
  });
  // EXPECT and not ASSERT: returning here would destroy a thread not yet joined, which terminates
  // the whole process.
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
  clerk.join();
  ASSERT_TRUE(clicked) << "no pointer functions in XTest";
  // The pointer turns null when the picker is destroyed; a picker merely hidden would not pass.
  EXPECT_TRUE(WaitFor([&] { return picker.isNull(); }, "the picker closed by its choice"));
  // A fixed wait, because the test expects nothing to happen and so has no event to wait for.
  QTest::qWait(500);  // what the clicks could still do behind the picker
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  std::vector<std::string> titles;
  for (documents::form::MOVIFORM* f : VisibleForms()) titles.push_back(f->windowTitle().toStdString());
  ASSERT_EQ(titles.size(), 1u) << "another form opened behind the picker: " << (titles.empty() ? "" : titles.back());
  ASSERT_EQ(VisibleForms()[0], form.data());
  // No row would mean the double click chose nothing, two that each click chose the item.
  EXPECT_EQ(form->Grid()->model()->rowCount(), 1) << "the chosen item is not the invoice's one row";

  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form, 20000));
  form->Grid()->setFocus();
  QTest::keyClick(form->Grid(), Qt::Key_F5);
  // The form may be destroyed or only hidden on closing, and either counts; the null test comes
  // first so that a destroyed form is not touched.
  ASSERT_TRUE(WaitFor([&] { return form.isNull() || !form->isVisible(); }, "the invoice stored by F5"));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  documents::GIORMAG lines({}, true, true);
  ASSERT_TRUE(lines.IsOpen());
  std::vector<std::string> stored;
  // The whole table is read, without picking out the invoice: SetUp stored invoice n. 1 as a
  // header with no rows, so the one description expected can only come from the new invoice.
  for (lines.GoTop(); !lines.Eof(); lines.Skip(1)) stored.push_back(rt::RTrim(lines.DESCRIZ()));
  EXPECT_EQ(stored, std::vector<std::string>{"CONSULENZA"});
}

}  // namespace
