#include "platform/gui/data_browser.h"

#include <gtest/gtest.h>
#include <time.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QHeaderView>
#include <QStyle>
#include <QTest>

#include "platform/gui/gui_test_util.h"
#include "platform/testing/wait_for.h"

namespace gui {
namespace {

using guitest::Code;

// The processor time this thread has spent, in milliseconds: the work done,
// which a machine loaded by other programs does not stretch as it stretches
// the wall clock.
qint64 ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class BrowserViewTest : public ::testing::Test {
 protected:
  void Show(int n) {
    path_ = guitest::MakeSample(dir_, n);
    ASSERT_TRUE(t_.Open(path_)) << t_.Status().ToString();
    ASSERT_TRUE(t_.SetOrder("CODE"));
    ASSERT_TRUE(t_.GoTop());
    browser_.SetServer(&t_);
    ASSERT_TRUE(browser_.AddColumn(DataColumn::Field("CODE", "Cod.", 8)));
    ASSERT_TRUE(browser_.AddColumn(DataColumn::Field("NAME", "Nome", 20)));
    browser_.resize(500, 300);
    browser_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser_));
  }

  QPoint CellCentre(int row, int column) {
    return browser_.visualRect(browser_.model()->index(row, column)).center();
  }

  testing_support::TempDir dir_;
  std::string path_;
  db::DbServer t_;
  DataBrowser browser_;
};

TEST_F(BrowserViewTest, SelectingARowMovesTheServerAndTheServerMovesTheSelection) {
  Show(50);
  DataBrowserModel* m = browser_.Model();
  EXPECT_EQ(browser_.currentIndex().row(), 0);

  QTest::mouseClick(browser_.viewport(), Qt::LeftButton, {}, CellCentre(4, 1));
  EXPECT_EQ(t_.RecNo(), m->RecNoAt(4));
  ASSERT_NE(browser_.CurrentColumn(), nullptr);
  EXPECT_EQ(browser_.CurrentColumn()->name(), "NAME");

  QTest::keyClick(browser_.viewport(), Qt::Key_Down);
  EXPECT_EQ(t_.RecNo(), m->RecNoAt(5));

  ASSERT_TRUE(t_.Seek(Code(30)));
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return browser_.currentIndex().row() == 29; }, "the selection on row 29"));
  EXPECT_EQ(browser_.selectionModel()->selectedRows().size(), 1);

  t_.GoBottom();
  t_.Skip(1);  // EOF: no row is current
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return !browser_.currentIndex().isValid(); }, "no current row"));
}

TEST_F(BrowserViewTest, DoubleClickReportsTheCurrentCell) {
  Show(50);
  QSignalSpy spy(&browser_, &DataBrowser::cellDoubleClicked);
  QTest::mouseDClick(browser_.viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 2);
  EXPECT_EQ(spy.at(0).at(1).toInt(), 0);
  EXPECT_EQ(t_.RecNo(), browser_.Model()->RecNoAt(2));
}

TEST_F(BrowserViewTest, ColumnWidthsFollowTheCharacters) {
  Show(50);
  EXPECT_GT(browser_.columnWidth(1), browser_.columnWidth(0));
  browser_.SetColumnWidthChars(0, 40);
  EXPECT_GT(browser_.columnWidth(0), browser_.columnWidth(1));
  // A caption wider than the characters asked for widens its column.
  ASSERT_TRUE(browser_.AddColumn(DataColumn::Field("QTY", "Quantità in magazzino", 3)));
  EXPECT_GT(browser_.columnWidth(2), browser_.horizontalHeader()->fontMetrics().horizontalAdvance("Quantità in magazzino"));
  // One stop of the tab chain: Tab leaves the browser.
  EXPECT_FALSE(browser_.tabKeyNavigation());
}

TEST_F(BrowserViewTest, ShortTextsInANarrowColumnAreNotCut) {
  Show(50);
  // NAME holds 20 characters; "Name 1" and its padding would not fit 8.
  browser_.SetColumnWidthChars(1, 8);
  const QModelIndex cell = browser_.Model()->index(0, 1);
  const QString shown = cell.data(Qt::DisplayRole).toString();
  EXPECT_FALSE(shown.endsWith(' ')) << shown.toStdString();
  const int room = browser_.columnWidth(1) - 2 * browser_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 2;
  EXPECT_EQ(browser_.fontMetrics().elidedText(shown, browser_.textElideMode(), room), shown);
}

TEST_F(BrowserViewTest, KeysAndScrollingLoadRowsAtBothEnds) {
  Show(347);
  DataBrowserModel* m = browser_.Model();
  const std::vector<uint32_t> all = guitest::WalkAll(t_);
  t_.GoTop();
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());

  QTest::keyClick(browser_.viewport(), Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(t_.RecNo(), all.back());
  EXPECT_EQ(browser_.currentIndex().row(), m->rowCount() - 1);
  EXPECT_TRUE(m->CanFetchBefore());
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(m->rowCount(), DataBrowserModel::kBatch + 1);  // nothing read beyond what is shown

  // Scrolling to the top loads the rows before and keeps showing the same.
  const uint32_t first = m->RecNoAt(0);
  browser_.scrollToTop();
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return m->rowCount() == 2 * DataBrowserModel::kBatch + 1; }, "the rows before to load"));
  EXPECT_EQ(m->RecNoAt(browser_.rowAt(0)), first);

  QTest::keyClick(browser_.viewport(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(t_.RecNo(), all.front());
  EXPECT_EQ(browser_.currentIndex().row(), 0);
  EXPECT_FALSE(m->CanFetchBefore());

  // Walking down by pages reaches every record in order.
  for (int i = 0; i < 200 && t_.RecNo() != all.back(); ++i) {
    QTest::keyClick(browser_.viewport(), Qt::Key_PageDown);
  }
  EXPECT_EQ(t_.RecNo(), all.back());
  std::vector<uint32_t> shown;
  for (int r = 0; r < m->rowCount(); ++r) shown.push_back(m->RecNoAt(r));
  EXPECT_EQ(shown, all);
}

// A record changed through another table object (another window, the till)
// shows its stored values once the browser has the focus again.
TEST_F(BrowserViewTest, ComingBackShowsWhatAnotherWindowStored) {
  Show(20);
  DataBrowserModel* m = browser_.Model();
  const uint32_t rec = m->RecNoAt(5);
  EXPECT_NE(m->data(m->index(5, 1)).toString().trimmed(), "Cambiato");
  QLineEdit elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  elsewhere.setFocus();
  {
    db::DbServer other;
    ASSERT_TRUE(other.Open(path_));
    ASSERT_TRUE(other.GoTo(rec));
    ASSERT_TRUE(other.RLock());
    ASSERT_TRUE(other.FieldPut("NAME", std::string("Cambiato")));
    ASSERT_TRUE(other.Commit());
    other.Close();
  }
  const int resets = m->RefreshCount();
  browser_.activateWindow();
  browser_.setFocus(Qt::OtherFocusReason);
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return m->data(m->index(5, 1)).toString().trimmed() == "Cambiato"; },
                                      "row 5 to show what the other window stored"));
  EXPECT_EQ(m->RecNoAt(5), rec);
  EXPECT_EQ(m->RefreshCount(), resets);  // the rows stay where they were
}

// The row the browser stands on, too: the clerk coming back sees what the
// other window stored, not the record as this window read it before, and
// the table stands on it as read again.
TEST_F(BrowserViewTest, ComingBackShowsWhatAnotherWindowStoredOnTheCurrentRow) {
  Show(20);
  DataBrowserModel* m = browser_.Model();
  ASSERT_TRUE(t_.GoTo(m->RecNoAt(3)));
  QApplication::processEvents();
  ASSERT_EQ(m->CurrentRow(), 3);
  const auto storeElsewhere = [&](uint32_t rec, const std::string& name) {
    db::DbServer other;
    ASSERT_TRUE(other.Open(path_));
    ASSERT_TRUE(other.GoTo(rec));
    ASSERT_TRUE(other.RLock());
    ASSERT_TRUE(other.FieldPut("NAME", name));
    ASSERT_TRUE(other.Commit());
    other.Close();
  };
  QLineEdit elsewhere;
  const auto comeBack = [&] {
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    QApplication::processEvents();
    browser_.activateWindow();
    browser_.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  };
  storeElsewhere(t_.RecNo(), "Cambiato");
  comeBack();
  EXPECT_EQ(m->data(m->index(3, 1)).toString().trimmed(), "Cambiato");
  const db::Value name = t_.FieldGet("NAME");
  EXPECT_EQ(QString::fromStdString(std::get<std::string>(name)).trimmed(), "Cambiato");
  EXPECT_EQ(m->CurrentRow(), 3);
}

TEST_F(BrowserViewTest, EditsWithTheColumnsEditor) {
  Show(50);
  DataBrowserModel* m = browser_.Model();
  int made = 0;
  ASSERT_TRUE(browser_.AddColumn(DataColumn::Field("QTY").SetEditable(true).SetEditorFactory(
      [&made](QWidget* parent) {
        ++made;
        auto* e = new QLineEdit(parent);
        e->setObjectName("qtyEditor");
        return e;
      })));
  const QModelIndex cell = m->index(3, 2);
  browser_.setCurrentIndex(cell);
  browser_.edit(cell);
  auto* editor = browser_.findChild<QLineEdit*>("qtyEditor");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(made, 1);
  editor->setText("42");
  QTest::keyClick(editor, Qt::Key_Return);
  // The delegate commits from the event loop.
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return std::get<double>(t_.FieldGet("QTY")) == 42; }, "the quantity 42 stored"));
  EXPECT_EQ(t_.RecNo(), m->RecNoAt(3));
}

// Opening a browser on a big table reads one batch, whatever the size.
TEST(BrowserLargeTableTest, OpensAtOnce) {
  testing_support::TempDir dir;
  constexpr int kRecords = 200003;
  const std::string path = guitest::MakeLarge(dir, kRecords);
  db::DbServer t;
  ASSERT_TRUE(t.Open(path)) << t.Status().ToString();
  ASSERT_TRUE(t.SetOrder("CODE"));

  // Measured as work, not as wall time: "at once" means without reading the
  // whole table, however busy the machine is.
  qint64 start = ThreadCpuMs();
  ASSERT_TRUE(t.GoTop());
  DataBrowser browser;
  browser.SetServer(&t);
  browser.AddColumn(DataColumn::Field("CODE", "Codice", 8));
  browser.AddColumn(DataColumn::Field("NAME", "Nome", 20));
  browser.AddColumn(DataColumn::Field("QTY", "Qtà", 10));
  browser.resize(600, 400);
  browser.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  const qint64 openMs = ThreadCpuMs() - start;
  EXPECT_LT(openMs, 1000) << "open took " << openMs << " ms of processor time";
  EXPECT_EQ(browser.Model()->rowCount(), DataBrowserModel::kBatch + 1);
  EXPECT_EQ(browser.Model()->data(browser.Model()->index(0, 0)).toString().toStdString(), Code(1));

  start = ThreadCpuMs();
  QTest::keyClick(browser.viewport(), Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  const qint64 endMs = ThreadCpuMs() - start;
  EXPECT_LT(endMs, 1000) << "Ctrl+End took " << endMs << " ms of processor time";
  EXPECT_EQ(std::get<std::string>(t.FieldGet("CODE")), Code(kRecords));
  std::cout << "open " << openMs << " ms, to the end " << endMs << " ms\n";
}

}  // namespace
}  // namespace gui
