#include "platform/gui/data_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiArea>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/gui/data_browser.h"
#include "platform/gui/gui_test_util.h"
#include "platform/testing/wait_for.h"

namespace gui {
namespace {

// A window with one edit, as the forms have.
struct FormWindow {
  DataWindow* window = new DataWindow;
  QLineEdit* edit = new QLineEdit(window);
  QMdiSubWindow* sub = nullptr;

  explicit FormWindow(QMdiArea* area) {
    (new QVBoxLayout(window))->addWidget(edit);
    sub = window->ShowIn(area);
  }
  void Focus(QMdiArea* area) {
    area->setActiveSubWindow(sub);
    edit->setFocus();
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  }
};

class DataWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    area_.resize(800, 600);
    area_.show();
    area_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area_));
  }

  QMdiArea area_;
};

TEST_F(DataWindowTest, FunctionKeysFireOnlyInTheFocusedWindow) {
  FormWindow one(&area_);
  FormWindow two(&area_);
  one.window->TakeKeys({2, 5, 25});  // 25 is no function key: ignored
  two.window->TakeKeys({2, 5});
  EXPECT_EQ(one.window->Keys().Held(), (std::vector<int>{2, 5}));
  QSignalSpy firstKeys(one.window, &DataWindow::functionKey);
  QSignalSpy secondKeys(two.window, &DataWindow::functionKey);

  one.Focus(&area_);
  QTest::keyClick(one.edit, Qt::Key_F2);
  ASSERT_EQ(firstKeys.count(), 1);
  EXPECT_EQ(firstKeys.at(0).at(0).toInt(), 2);
  EXPECT_EQ(secondKeys.count(), 0);

  two.Focus(&area_);
  QTest::keyClick(two.edit, Qt::Key_F5);
  QTest::keyClick(two.edit, Qt::Key_F3);  // not taken
  ASSERT_EQ(secondKeys.count(), 1);
  EXPECT_EQ(secondKeys.at(0).at(0).toInt(), 5);
  EXPECT_EQ(firstKeys.count(), 1);

  two.window->ReleaseKeys({5});
  QTest::keyClick(two.edit, Qt::Key_F5);
  EXPECT_EQ(secondKeys.count(), 1);
  EXPECT_FALSE(two.window->Keys().Holds(5));
  EXPECT_EQ(FunctionKeys::HotKeyId(5), 105);

  // A widget outside both windows gets none of their keys.
  QLineEdit outside;
  outside.show();
  outside.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&outside));
  outside.setFocus();
  QTest::keyClick(&outside, Qt::Key_F2);
  EXPECT_EQ(firstKeys.count(), 1);
  EXPECT_EQ(secondKeys.count(), 1);
}

TEST_F(DataWindowTest, KeysOfAnyWindow) {
  QWidget dialog;
  auto* edit = new QLineEdit(&dialog);
  FunctionKeys* keys = FunctionKeys::Of(&dialog);
  EXPECT_EQ(FunctionKeys::Of(&dialog), keys);
  keys->Take({4});
  QSignalSpy spy(keys, &FunctionKeys::pressed);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F4);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 4);
}

// A grid's own keys (F2 starts editing in a plain table view) give way to the
// window's function keys.
TEST_F(DataWindowTest, FunctionKeysWinOverTheBrowsersKeys) {
  testing_support::TempDir dir;
  const std::string path = guitest::MakeSample(dir, 5);
  db::DbServer t;
  ASSERT_TRUE(t.Open(path));
  ASSERT_TRUE(t.GoTop());
  auto* window = new DataWindow;
  window->Use(&t);
  auto* browser = new DataBrowser(window);
  (new QVBoxLayout(window))->addWidget(browser);
  browser->SetServer(&t);
  ASSERT_TRUE(browser->AddColumn(DataColumn::Field("NAME").SetEditable(true)));
  QMdiSubWindow* sub = window->ShowIn(&area_);
  window->TakeKeys({2, 6});
  QSignalSpy keys(window, &DataWindow::functionKey);
  area_.setActiveSubWindow(sub);
  browser->setFocus();
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  QTest::keyClick(browser->viewport(), Qt::Key_F2);
  QTest::keyClick(browser->viewport(), Qt::Key_F6);
  ASSERT_EQ(keys.count(), 2);
  EXPECT_EQ(keys.at(0).at(0).toInt(), 2);
  EXPECT_EQ(keys.at(1).at(0).toInt(), 6);
  EXPECT_EQ(browser->findChild<QLineEdit*>(), nullptr);  // no cell editor opened
  EXPECT_TRUE(sub->close());
}

class RefusingWindow : public DataWindow {
 public:
  bool allow = false;
  std::vector<db::NotifyKind> seen;

 protected:
  bool QueryClose() override { return allow; }
  void OnNotify(const db::Notification& n) override { seen.push_back(n.kind); }
};

TEST_F(DataWindowTest, ClosingReleasesWhatTheWindowOwns) {
  testing_support::TempDir dir;
  const std::string path = guitest::MakeSample(dir, 5);

  auto server = std::make_unique<db::DbServer>();
  ASSERT_TRUE(server->Open(path));
  db::DbServer* raw = server.get();
  auto* owner = new RefusingWindow;
  owner->Use(std::move(server));
  EXPECT_TRUE(owner->OwnsServer());
  QMdiSubWindow* sub = owner->ShowIn(&area_);
  ASSERT_TRUE(raw->GoTop());
  EXPECT_EQ(owner->seen, (std::vector<db::NotifyKind>{db::NotifyKind::kGoTop}));

  db::DbServer probe;
  EXPECT_FALSE(sub->close());  // refused: still open, table still in use
  EXPECT_FALSE(probe.Open(path, false));
  owner->allow = true;
  EXPECT_TRUE(sub->close());
  EXPECT_TRUE(probe.Open(path, false)) << "the window's table was not closed";
  probe.Close();

  // A server the window does not own stays open.
  db::DbServer shared;
  ASSERT_TRUE(shared.Open(path));
  auto* user = new RefusingWindow;
  user->allow = true;
  user->Use(&shared);
  EXPECT_FALSE(user->OwnsServer());
  EXPECT_TRUE(user->ShowIn(&area_)->close());
  EXPECT_TRUE(shared.IsOpen());
  EXPECT_TRUE(shared.GoTop());

  // The caller closing its server first leaves the window without one.
  RefusingWindow standalone;
  standalone.Use(&shared);
  shared.Close();
  EXPECT_EQ(standalone.Server(), nullptr);
  EXPECT_EQ(standalone.seen.back(), db::NotifyKind::kClose);
}

// A form opened over a window: its close may be refused (its question
// answered No), and it notes whether the window's server still stood when
// it closed.
class OwnForm : public QWidget {
 public:
  OwnForm(DataWindow* over, bool* stays, bool* closedOverServer)
      : QWidget(over, Qt::Window), over_(over), stays_(stays), closedOverServer_(closedOverServer) {
    setAttribute(Qt::WA_DeleteOnClose);
  }
  int asked = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++asked;
    if (*stays_) {
      event->ignore();
      return;
    }
    *closedOverServer_ = over_->Server() != nullptr;
    event->accept();
  }

 private:
  DataWindow* over_;
  bool* stays_;
  bool* closedOverServer_;
};

// The window's close closes the forms opened over it as their own close
// would, before its server goes: a form that stays (its clerk's No) keeps
// the window open with it; once it goes, both go.
TEST_F(DataWindowTest, ClosingClosesTheFormsOverItFirstAndStaysWhileOneStays) {
  testing_support::TempDir dir;
  const std::string path = guitest::MakeSample(dir, 5);
  auto server = std::make_unique<db::DbServer>();
  ASSERT_TRUE(server->Open(path));
  auto* window = new RefusingWindow;
  window->allow = true;
  window->Use(std::move(server));
  QMdiSubWindow* sub = window->ShowIn(&area_);
  bool stays = true;
  bool closedOverServer = false;
  const QPointer<OwnForm> form = new OwnForm(window, &stays, &closedOverServer);
  form->show();

  EXPECT_FALSE(sub->close());
  EXPECT_EQ(form->asked, 1);
  EXPECT_TRUE(form->isVisible());
  EXPECT_NE(window->Server(), nullptr) << "the window let its table go under a form still open";

  stays = false;
  EXPECT_TRUE(sub->close());
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_TRUE(form.isNull());
  EXPECT_TRUE(closedOverServer) << "the form closed after the window's table went";
}

}  // namespace
}  // namespace gui
