// A hand entry's reason chosen as a clerk chooses it, with the mouse from the
// open list or by keys, when the reason's template names a master account:
// the real account picker opens once over the form, and the entry is stored
// with the account picked.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "accounts/window/pdcv.h"
#include "journal/entry_form_test_support.h"
#include "journal/prnota.h"
#include "journal/prnotaform.h"
#include "platform/gui/data_browser.h"
#include "platform/testing/wait_for.h"

namespace journal {
namespace {

using zubo::testwait::WaitFor;

enum class Way { kMouse, kKeys };

class PrNotaFormReasonTest : public testsupport::EntryFormTest {
 protected:
  void SetUp() override {
    MakeGiroYear();
    Account(" 1. 1.    1", "CLIENTE SPA");
    Reason("IN", "G", {{" 4. 1.    1", "CASSA", "D", ""}, {" 1", "CLIENTI", "A", ""}});
    Reason("PG", "G", {{" 2", "FORNITORI", "D", ""}, {" 4. 1.    1", "CASSA", "A", ""}});
    Reason("RN", "G", {{" 1", "CLIENTI", "D", "C"}, {" 4. 1.    1", "CASSA", "A", ""}});
    // The program's own picker, "Selezione Conto", counted each time it opens.
    SetAccountPicker([this](QWidget* owner, const std::string& node,
                            const std::string& folder) -> std::optional<journal::Account> {
      ++pickers_;
      const accounts::AccountChoice choice = accounts::PickAccount(owner, node, folder);
      if (choice.code.empty()) return std::nullopt;
      return journal::Account{choice.code, choice.description};
    });
  }
  void TearDown() override { SetAccountPicker({}); }

  // Every picker that comes up is answered as the clerk answers it: a double
  // click on the list's first account, or Return on it.
  void AnswerPickers(Way way) {
    answering_ = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = answering_;
    *answering_ = [this, way, self] {
      auto* picker = qobject_cast<accounts::PDCV*>(QApplication::activeModalWidget());
      if (picker != nullptr && picker->isActiveWindow() && picker->List()->model()->rowCount() > 0) {
        gui::DataBrowser* list = picker->List();
        if (way == Way::kMouse) {
          const QRect cell = list->visualRect(list->model()->index(0, 1));
          QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
          list->setFocus();
          QTest::keyClick(list, Qt::Key_Return);
        }
      }
      if (auto again = self.lock()) QTimer::singleShot(20, *again);
    };
    QTimer::singleShot(20, *answering_);
  }

  // Chooses `reason` in the form's box: clicked in the open list, or typed
  // on the closed box and left by Tab.
  static void ChooseReason(PRNOTAFORM& form, Way way, const QString& reason) {
    QComboBox* box = form.CCBCAUSALE();
    if (way == Way::kMouse) {
      QTest::mouseClick(box, Qt::LeftButton);
      QAbstractItemView* list = box->view();
      ASSERT_TRUE(WaitFor([list] { return list->isVisible(); }, "the reasons' list open"));
      const QModelIndex item = list->model()->index(box->findText(reason), 0);
      ASSERT_TRUE(item.isValid()) << reason.toStdString();
      QElapsedTimer open;
      open.start();
      list->scrollTo(item);
      // The list takes no click as quick as a double click's second one, and
      // learns that the time has passed only from its loop: the wait ends
      // once the loop has turned after it (a loaded machine may leave a
      // plain wait of that length without one, and the click is lost).
      ASSERT_TRUE(WaitFor([&open] { return open.elapsed() > QApplication::doubleClickInterval() + 50; },
                          "a double click's time past"));
      ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    } else {
      box->setFocus();
      QTest::keyClicks(box, reason.left(1));
      ASSERT_EQ(box->currentText(), reason);
      QTest::keyClick(box, Qt::Key_Tab);
    }
  }

  int pickers_ = 0;
  std::shared_ptr<std::function<void()>> answering_;
};

TEST_F(PrNotaFormReasonTest, AReasonWithAMasterAccountOpensOnePickerAndStoresItsEntry) {
  const struct {
    const char* reason;
    int pickedLine;  // the line on the master account
    const char* picked;
  } cases[] = {{"IN", 1, " 1. 1.    1"}, {"PG", 0, " 2. 1.    1"}, {"RN", 0, " 1. 1.    1"}};
  int stored = 0;
  for (const Way way : {Way::kMouse, Way::kKeys}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.reason) + (way == Way::kMouse ? " by the mouse" : " by keys"));
      PRNOTA list;
      list.NUOVO();
      QPointer<PRNOTAFORM> form = list.LastForm();
      ASSERT_FALSE(form.isNull());
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      form->CNUMDOC()->setFocus();
      QTest::keyClicks(form->CNUMDOC(), "2-P");
      pickers_ = 0;
      AnswerPickers(way);
      ASSERT_NO_FATAL_FAILURE(ChooseReason(*form, way, c.reason));
      ASSERT_TRUE(WaitFor(
          [&] { return form->AppliedReason() == c.reason && QApplication::activeModalWidget() == nullptr; },
          "the reason applied and no picker left"));
      answering_.reset();
      EXPECT_EQ(pickers_, 1) << "one picker per choice";
      ASSERT_EQ(form->Grid()->model()->rowCount(), 2);
      EXPECT_EQ(Cell(*form, c.pickedLine, EntryLinesModel::kConto), c.picked);
      Type(*form, 0, EntryLinesModel::kDare, "100");
      Type(*form, 1, EntryLinesModel::kAvere, "100");
      form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
      ASSERT_TRUE(WaitFor([&] { return form.isNull(); }, "the entry stored and its window closed"));
      ++stored;
    }
  }
  EXPECT_EQ(Count("MOVIDOC"), stored);
  PNOTAD lines(folders_.year, true, true);
  int onSubjects = 0;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
    if (lines.CONTO() != " 4. 1.    1") ++onSubjects;
  }
  EXPECT_EQ(onSubjects, stored) << "each entry's line on the account picked";
}

}  // namespace
}  // namespace journal
