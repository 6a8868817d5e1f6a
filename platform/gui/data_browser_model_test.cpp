/*
 * Drives DataBrowserModel over sample tables on disk and checks the rows, texts and signals it
 * gives. One fixture has a table that loads whole, the other a table that needs several fetches.
 * Expected rows come from the sample's own numbering or from a separate walk of the server, so the
 * model is not compared with itself. Changes made through the server may reach the model from the
 * event loop, so tests wait before checking those; direct calls such as Refresh, and notifications
 * handled at once, are checked straight away.
 */
#include "platform/gui/data_browser_model.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QBrush>
#include <QSignalSpy>
#include <algorithm>

#include "platform/gui/gui_test_util.h"
#include "platform/testing/wait_for.h"

namespace gui {
namespace {

using guitest::Code;
using guitest::CodeNumber;
using guitest::Group;

constexpr int kSmall = 50;  // fewer than a batch: every row loads at once

class BrowserModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = guitest::MakeSample(dir_, kSmall);
    ASSERT_TRUE(t_.Open(path_)) << t_.Status().ToString();
  }

  // The CODE column of every loaded row.
  static std::vector<std::string> Codes(const DataBrowserModel& m) {
    // Reads column 0 as shown, without trimming, so a test using this must add CODE as its first
    // column.
    std::vector<std::string> out;
    for (int r = 0; r < m.rowCount(); ++r) out.push_back(m.data(m.index(r, 0)).toString().toStdString());
    return out;
  }

  // The codes of the sample records for which `keep` holds, sorted.
  static std::vector<std::string> Expected(int n, const std::function<bool(int)>& keep) {
    // In the sample, record i has QTY equal to i, while CodeNumber decides which code it carries.
    // Codes therefore do not follow record order, and the sort gives the sequence expected of the
    // CODE order.
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
      if (keep(i)) out.push_back(Code(CodeNumber(i, n)));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Members are destroyed in reverse order, so the server goes before the directory that holds its
  // file.
  testing_support::TempDir dir_;
  std::string path_;
  db::DbServer t_;
};

TEST_F(BrowserModelTest, OrderAndScopeShowTheirRowsInOrder) {
  ASSERT_TRUE(t_.SetOrder("GRP"));
  // Top and bottom scope on the same key narrow the GRP order to group B alone.
  ASSERT_TRUE(t_.OrderScope(db::DbServer::kTop, std::string("B")));
  ASSERT_TRUE(t_.OrderScope(db::DbServer::kBottom, std::string("B")));
  ASSERT_TRUE(t_.GoTop());
  DataBrowserModel m(&t_);
  // Lower case on purpose: field names match whatever their case, as the lookup of "Twice" below
  // does for column names.
  ASSERT_TRUE(m.AddColumn(DataColumn::Field("code", "Codice", 6)));
  ASSERT_TRUE(m.AddColumn(DataColumn::Field("QTY", "Qtà").SetPicture("@E 9,999.99")));
  ASSERT_TRUE(m.AddColumn(DataColumn::Expression("TWICE", "QTY * 2", "Doppio")));
  // The function reads the record it is handed, not t_, because the model may be reading through
  // its own cursor while t_ stands elsewhere.
  ASSERT_TRUE(m.AddColumn(DataColumn::Computed(
      "SHORT", [](const db::DbServer& r) { return db::Value(r.FieldGet("NAME")); }, "Nome")));

  EXPECT_EQ(Codes(m), Expected(kSmall, [](int i) { return Group(i) == "B"; }));
  // Group B has fewer rows than a batch, so the first load reaches both ends of the scope.
  EXPECT_FALSE(m.canFetchMore(QModelIndex()));
  EXPECT_FALSE(m.CanFetchBefore());
  EXPECT_EQ(m.CurrentRow(), 0);
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Codice");
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Qtà"));
  EXPECT_EQ(m.ColumnIndex("Twice"), 2);

  // Every cell belongs to the row's record.
  for (int r = 0; r < m.rowCount(); ++r) {
    // Moving the server here cannot disturb the rows being compared: the targets are loaded
    // already, and the event loop does not run inside this loop.
    ASSERT_TRUE(t_.GoTo(m.RecNoAt(r)));
    const double qty = std::get<double>(t_.FieldGet("QTY"));
    EXPECT_EQ(m.data(m.index(r, 0)).toString().toStdString(), std::get<std::string>(t_.FieldGet("CODE")));
    EXPECT_EQ(std::get<double>(m.ValueAt(r, 2)), qty * 2);
    EXPECT_EQ(m.data(m.index(r, 3)).toString().trimmed().toStdString(),
              "Name " + std::to_string(static_cast<int>(qty)));
  }
  // Pictures and alignment: numbers right-aligned, Italian separators.
  const int r = m.RowOf(1);  // record 1: QTY 1
  ASSERT_GE(r, 0);
  // The picture's mask is 8 characters wide, so 1 shows as "1,00" after four spaces.
  EXPECT_EQ(m.data(m.index(r, 1)).toString(), "    1,00");
  // The role's value may also carry a vertical alignment, which the mask removes before the
  // comparison.
  EXPECT_EQ(m.data(m.index(r, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  EXPECT_EQ(m.data(m.index(r, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
            Qt::AlignLeft);
}

TEST_F(BrowserModelTest, UnknownFieldAndBadExpressionAreRefused) {
  DataBrowserModel m(&t_);
  EXPECT_FALSE(m.AddColumn(DataColumn::Field("NOPE")));
  EXPECT_FALSE(m.ColumnError().empty());
  EXPECT_FALSE(m.AddColumn(DataColumn::Expression("X", "QTY +")));
  EXPECT_FALSE(m.ColumnError().empty());
  EXPECT_EQ(m.columnCount(), 0);
}

TEST_F(BrowserModelTest, ColorHookColoursTheCellsItSets) {
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("GRP").SetColorHook([](const db::Value& v, const db::DbServer&) {
    CellColors c;
    // For other groups both colours stay unset, and the model must then return an invalid QVariant
    // so that the view keeps its own colours.
    if (std::get<std::string>(v) == "A") c.text = c.background = QColor(Qt::red);
    return c;
  }));
  ASSERT_EQ(m.rowCount(), kSmall);
  for (int r = 0; r < m.rowCount(); ++r) {
    const bool a = m.data(m.index(r, 0)).toString() == "A";
    const QVariant fore = m.data(m.index(r, 0), Qt::ForegroundRole);
    const QVariant back = m.data(m.index(r, 0), Qt::BackgroundRole);
    EXPECT_EQ(fore.isValid(), a);
    EXPECT_EQ(back.isValid(), a);
    if (a) {
      EXPECT_EQ(back.value<QBrush>().color(), QColor(Qt::red));
    }
  }
}

TEST_F(BrowserModelTest, FollowsAFilterAndOrderSetByCode) {
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("CODE"));
  // Created after the column is added, so the count covers just the rebuild caused by the changes
  // below.
  QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.SetFilter("QTY > 40 .OR. GRP = 'C'"));
  ASSERT_TRUE(t_.GoTop());
  // Order, filter and movement each ask for work, yet one reset must serve them together.
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return resets.count() == 1; }, "the model to be rebuilt"));
  EXPECT_EQ(Codes(m), Expected(kSmall, [](int i) { return i > 40 || Group(i) == "C"; }));
  EXPECT_EQ(m.CurrentRow(), 0);

  t_.ClearFilter();
  // This notification rebuilds inside the call, which is why the next check does not wait.
  t_.NotifyFileChanged();
  EXPECT_EQ(Codes(m), Expected(kSmall, [](int) { return true; }));
}

TEST_F(BrowserModelTest, AppendAndDeleteByCodeShowAfterTheirNotification) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.GoTop());
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("CODE"));
  QSignalSpy current(&m, &DataBrowserModel::currentRowChanged);

  // The X does not fit the field, so the new record has the same key as code 25. That one is at
  // row 24, counting from 0, and the new record follows it at row 25.
  guitest::AppendSample(t_, Code(25) + "X", "new", 99, "B");  // cut: after the old one
  t_.Unlock();
  const uint32_t added = t_.RecNo();
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return m.rowCount() == kSmall + 1; }, "the appended row"));
  const int row = m.RowOf(added);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(m.CurrentRow(), row);
  ASSERT_FALSE(current.isEmpty());
  EXPECT_EQ(current.last().at(0).toInt(), row);

  QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
  ASSERT_TRUE(t_.Delete());
  EXPECT_EQ(removed.count(), 1);  // at once, without a rebuild
  EXPECT_EQ(m.rowCount(), kSmall);
  EXPECT_EQ(m.RowOf(added), -1);
  EXPECT_EQ(Codes(m), Expected(kSmall, [](int) { return true; }));
  // The server still stands on the deleted record, which no longer has a row.
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return m.CurrentRow() == -1; }, "no current row"));
}

// Another workstation's changes send no notification here: they show at the
// next refresh, and rows still cached keep what they showed.
TEST_F(BrowserModelTest, OtherWorkstationsChangesShowAtRefresh) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.GoTop());
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("CODE"));
  db::DbServer other;
  ASSERT_TRUE(other.Open(path_));
  // "A" sorts before the sample's codes, so after the refresh it takes row 0 and the server's
  // unmoved record shifts from row 0 to row 1.
  guitest::AppendSample(other, "A", "other", 1, "A");
  other.Unlock();
  // Lets any queued rebuild run first; otherwise the unchanged count would prove nothing.
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(m.rowCount(), kSmall);
  m.Refresh();
  EXPECT_EQ(m.rowCount(), kSmall + 1);
  EXPECT_EQ(m.data(m.index(0, 0)).toString().trimmed(), "A");
  EXPECT_EQ(m.CurrentRow(), 1);  // the server did not move
}

TEST_F(BrowserModelTest, SuspendedBulkWorkGivesOneRefresh) {
  ASSERT_TRUE(t_.SetOrder("CODE"));
  ASSERT_TRUE(t_.GoTop());
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("CODE"));
  QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
  QSignalSpy current(&m, &DataBrowserModel::currentRowChanged);

  t_.SuspendNotification();
  t_.SuspendNotification();  // nested, as a routine inside a routine does
  for (int i = 0; i < 5; ++i) guitest::AppendSample(t_, "D00000" + std::to_string(i), "bulk", 1, "A");
  t_.Unlock();
  t_.GoTop();
  // Suspensions are counted: this ends the inner one and leaves the outer in force.
  t_.ResetNotification();
  t_.GoBottom();  // still suspended: nothing reaches the model
  ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(m.rowCount(), kSmall);
  t_.ResetNotification();
  // A single notification stands for the whole bulk job. The rebuild finds 50 + 5 rows, and the
  // server at the bottom is on row 54, the last.
  t_.NotifyFileChanged();
  EXPECT_TRUE(zubo::testwait::WaitFor([&] { return resets.count() == 1; }, "the model to be rebuilt"));
  EXPECT_EQ(m.rowCount(), kSmall + 5);
  EXPECT_EQ(m.CurrentRow(), kSmall + 4);  // the server stayed at the bottom
}

TEST_F(BrowserModelTest, FieldChangeShowsInTheCurrentRowBeforeCommit) {
  ASSERT_TRUE(t_.GoTo(7));
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("NAME"));
  const int row = m.CurrentRow();
  ASSERT_GE(row, 0);
  QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
  // Not committed yet, so the stored record still has the old name; the row must take its text
  // from the server itself.
  ASSERT_TRUE(t_.FieldPut("NAME", std::string("Changed")));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(m.data(m.index(row, 0)).toString().trimmed(), "Changed");
  ASSERT_TRUE(t_.Commit());
}

TEST_F(BrowserModelTest, EditingACellStoresTheFieldThroughThePicture) {
  ASSERT_TRUE(t_.GoTop());
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("QTY").SetPicture("@E 9,999.99").SetEditable(true));
  m.AddColumn(DataColumn::Field("CODE"));
  EXPECT_TRUE(m.flags(m.index(3, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(m.flags(m.index(3, 1)) & Qt::ItemIsEditable);
  const uint32_t rec = m.RecNoAt(3);
  // With a comma present the point only groups thousands, so this reads as 1234.5 and shows as
  // "1.234,50".
  ASSERT_TRUE(m.setData(m.index(3, 0), QString("1.234,5")));
  // Editing a cell first moves the server to that cell's record, since the field is stored through
  // the server.
  EXPECT_EQ(t_.RecNo(), rec);
  EXPECT_EQ(std::get<double>(t_.FieldGet("QTY")), 1234.5);
  EXPECT_EQ(m.data(m.index(3, 0)).toString(), "1.234,50");
  EXPECT_FALSE(m.setData(m.index(3, 1), QString("X")));
  ASSERT_TRUE(t_.Commit());

  // The field's own picture shows the Italian comma too, and a value typed
  // with either separator is read as the user meant it.
  DataBrowserModel plain(&t_);
  plain.AddColumn(DataColumn::Field("QTY").SetEditable(true));
  // "7.5" has no comma, so its point marks the decimals; "12,25" uses the comma. Both are shown
  // padded to 8 characters.
  for (const auto& [typed, stored, shown] : {std::tuple{"7.5", 7.5, "    7,50"}, std::tuple{"12,25", 12.25, "   12,25"}}) {
    ASSERT_TRUE(plain.setData(plain.index(2, 0), QString(typed))) << typed;
    EXPECT_EQ(std::get<double>(t_.FieldGet("QTY")), stored) << typed;
    EXPECT_EQ(plain.data(plain.index(2, 0)).toString(), shown) << typed;
  }
  ASSERT_TRUE(t_.Commit());
}

class BrowserModelBigTest : public ::testing::Test {
 protected:
  // The first load gives 101 rows, the anchor and a batch after it; fetching then goes to 201, 301
  // and 347.
  static constexpr int kRows = 347;  // several batches

  void SetUp() override {
    path_ = guitest::MakeSample(dir_, kRows);
    ASSERT_TRUE(t_.Open(path_)) << t_.Status().ToString();
    ASSERT_TRUE(t_.SetOrder("CODE"));
    // The walk moves the server, so tests that depend on its position set it again.
    expected_ = guitest::WalkAll(t_);
    ASSERT_EQ(expected_.size(), static_cast<size_t>(kRows));
  }

  static std::vector<uint32_t> Recs(const DataBrowserModel& m) {
    std::vector<uint32_t> out;
    for (int r = 0; r < m.rowCount(); ++r) out.push_back(m.RecNoAt(r));
    return out;
  }

  testing_support::TempDir dir_;
  std::string path_;
  db::DbServer t_;
  std::vector<uint32_t> expected_;
};

TEST_F(BrowserModelBigTest, LoadsRowsOnDemandWithoutMovingTheServer) {
  ASSERT_TRUE(t_.GoTop());
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("CODE"));
  EXPECT_EQ(m.rowCount(), DataBrowserModel::kBatch + 1);

  int seen = 0;
  // Attached after the model has loaded its first rows, so it counts what fetching alone would
  // send.
  const int id = t_.Attach([&seen](const db::Notification&) { ++seen; });
  const uint32_t at = t_.RecNo();
  while (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
  EXPECT_EQ(Recs(m), expected_);
  EXPECT_EQ(m.data(m.index(kRows - 1, 0)).toString().toStdString(), Code(kRows));
  EXPECT_EQ(t_.RecNo(), at);
  EXPECT_EQ(seen, 0);
  // The observer refers to a local variable, and t_ outlives this function.
  t_.Detach(id);
}

TEST_F(BrowserModelBigTest, ASeekFarAwayShowsTheRowsAroundTheRecord) {
  ASSERT_TRUE(t_.GoTop());
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("CODE"));
  ASSERT_TRUE(t_.Seek(Code(300)));
  // Code 300 lies beyond the 101 rows loaded, so CurrentRow stays -1 until the queued rebuild has
  // run.
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return m.CurrentRow() >= 0; }, "the sought record's row"));
  const int row = m.CurrentRow();
  ASSERT_GE(row, 0);
  EXPECT_EQ(m.data(m.index(row, 0)).toString().toStdString(), Code(300));
  EXPECT_TRUE(m.CanFetchBefore());
  // Only 47 records follow number 300 out of 347.
  EXPECT_FALSE(m.canFetchMore(QModelIndex()));  // fewer than a batch after it
  while (m.CanFetchBefore()) m.FetchBefore();
  EXPECT_EQ(Recs(m), expected_);
  // With the earlier rows loaded, the row number is the position in the whole order: code 300 is
  // at 299, counting from 0.
  EXPECT_EQ(m.CurrentRow(), 299);

  m.RefreshAtBottom();
  EXPECT_EQ(m.RecNoAt(m.rowCount() - 1), expected_.back());
  EXPECT_FALSE(m.canFetchMore(QModelIndex()));
  m.RefreshAtTop();
  EXPECT_EQ(m.RecNoAt(0), expected_.front());
  EXPECT_FALSE(m.CanFetchBefore());
}

// An exclusive server cannot be shared with a reader: the model walks the
// server itself and puts its state back.
TEST_F(BrowserModelBigTest, WalksAnExclusiveServerAndPutsItBack) {
  // The fixture's shared server has the file open, which would stand in the way of the exclusive
  // opening.
  t_.Close();
  db::DbServer x;
  ASSERT_TRUE(x.Open(path_, false)) << x.Status().ToString();
  db::DbServer probe;
  // Proves that a second cursor cannot be opened, so the model has to walk x itself.
  ASSERT_FALSE(probe.Open(path_, true, true));
  ASSERT_TRUE(x.SetOrder("GRP"));
  ASSERT_TRUE(x.OrderScope(db::DbServer::kTop, std::string("A")));
  ASSERT_TRUE(x.OrderScope(db::DbServer::kBottom, std::string("B")));
  ASSERT_TRUE(x.SetFilter("QTY > 10"));
  ASSERT_TRUE(x.GoTop());
  ASSERT_TRUE(x.Skip(3));
  const std::vector<uint32_t> expected = guitest::WalkAll(x);
  // WalkAll moved the server, so it is placed again on the fourth row, row 3 for the model.
  ASSERT_TRUE(x.GoTop());
  ASSERT_TRUE(x.Skip(3));
  const uint32_t at = x.RecNo();

  int seen = 0;
  // Attached before the model exists, so the walk made while it is built must stay silent too.
  x.Attach([&seen](const db::Notification&) { ++seen; });
  DataBrowserModel m(&x);
  m.AddColumn(DataColumn::Field("CODE"));
  while (m.CanFetchBefore()) m.FetchBefore();
  while (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
  EXPECT_EQ(Recs(m), expected);
  // Reading cell texts also goes through x, so it comes before the checks that position, order,
  // scope and filter are as they were.
  for (int r = 0; r < m.rowCount(); ++r) m.data(m.index(r, 0));
  EXPECT_EQ(m.CurrentRow(), 3);
  EXPECT_EQ(x.RecNo(), at);
  EXPECT_EQ(x.IndexOrd(), 2);
  EXPECT_EQ(x.OrderInfo(db::DbServer::kBottom), db::Value(std::string("B")));
  EXPECT_EQ(x.Filter(), "QTY > 10");
  EXPECT_EQ(seen, 0);
}

TEST_F(BrowserModelBigTest, LetsGoOfAClosedServer) {
  DataBrowserModel m(&t_);
  m.AddColumn(DataColumn::Field("CODE"));
  // The model drops its server and rows during the close notification, so the checks need no event
  // loop.
  t_.Close();
  EXPECT_EQ(m.Server(), nullptr);
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_FALSE(m.canFetchMore(QModelIndex()));
}

}  // namespace
}  // namespace gui
