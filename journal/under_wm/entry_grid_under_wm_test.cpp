// The entry grid's amounts typed as a bookkeeper types them, on a real
// display with a window manager (run_under_wm.sh), where the window holding
// the keys and the widget under the pointer are the desktop's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

#include "accounts/pnotad.h"
#include "journal/entry_form_test_support.h"
#include "journal/prnota.h"
#include "journal/prnotaform.h"
#include "platform/testing/wait_for.h"

namespace journal {
namespace {

class EntryGridUnderWindowManager : public testsupport::EntryFormTest {
 protected:
  void SetUp() override { MakeGiroYear(); }
};

// An amount typed in a "Dare" or "Avere" cell is the amount typed, however
// the cell was entered: a double-click, a click, a key. The mouse goes
// through the window as the window system gives it, so that the clicks
// after the first reach the editor the first one opened.
TEST_F(EntryGridUnderWindowManager, AnAmountTypedIsTheAmountTypedHoweverTheCellIsEntered) {
  PRNOTA list;
  list.NUOVO();
  QPointer<PRNOTAFORM> form = list.LastForm();
  ASSERT_FALSE(form.isNull());
  Choose(*form, "GIROCONTO");
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  QTableView* grid = form->Grid();
  const auto at = [&](int row, int column) {
    return grid->viewport()->mapTo(form.data(), grid->visualRect(grid->model()->index(row, column)).center());
  };
  const auto type = [&](const char* text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());  // the cell's commit is queued
  };
  struct Way {
    const char* name;
    std::function<void(int row, int column)> enter;
  };
  const Way ways[] = {
      {"double-click", [&](int r, int c) { QTest::mouseDClick(form->windowHandle(), Qt::LeftButton, {}, at(r, c)); }},
      {"click", [&](int r, int c) { QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at(r, c)); }},
      {"key", [&](int r, int c) {
         grid->setFocus();
         grid->setCurrentIndex(grid->model()->index(r, c));
         QTest::keyClick(grid, Qt::Key_3);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    grid->setFocus();
    way.enter(0, EntryLinesModel::kDare);
    type("1.202,50");
    way.enter(1, EntryLinesModel::kAvere);
    type("328,50");
    EXPECT_EQ(Cell(*form, 0, EntryLinesModel::kDare), "1.202,50");
    EXPECT_EQ(Cell(*form, 1, EntryLinesModel::kAvere), "328,50");
    Type(*form, 0, EntryLinesModel::kDare, "0");
    Type(*form, 1, EntryLinesModel::kAvere, "0");
    grid->setCurrentIndex({});
  }
  grid->setFocus();
  ways[0].enter(0, EntryLinesModel::kDare);
  type("328,50");
  ways[0].enter(1, EntryLinesModel::kAvere);
  type("328,50");
  PressAndWaitGone(form, "SALVA");
  PNOTAD lines(folders_.year, true, true);
  std::vector<std::pair<double, double>> stored;
  for (lines.GoTop(); !lines.Eof(); lines.Skip()) stored.emplace_back(lines.DARE(), lines.AVERE());
  EXPECT_EQ(stored, (std::vector<std::pair<double, double>>{{328.5, 0}, {0, 328.5}}));
}

}  // namespace
}  // namespace journal
