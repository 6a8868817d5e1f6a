#include "ui/brow2.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "platform/gui/gui_test_util.h"

namespace ui {
namespace brow2_test {

// A list window holding a list sub-window with the browser.
class ItemList final : public QWidget, public ListOwner {
 public:
  explicit ItemList(std::string opener) : opener_(std::move(opener)) {
    auto* sub = new QWidget(this);
    browser = new BROW2(sub);
    (new QVBoxLayout(sub))->addWidget(browser);
    (new QVBoxLayout(this))->addWidget(sub);
  }
  void EDITFORM(int mode) override { modes.push_back(mode); }
  std::string OpenerName() const override { return opener_; }

  BROW2* browser;
  std::vector<int> modes;

 private:
  std::string opener_;
};

void DoubleClickFirstRow(BROW2& b) {
  const QRect cell = b.visualRect(b.model()->index(0, 0));
  QTest::mouseDClick(b.viewport(), Qt::LeftButton, {}, cell.center());
}

TEST(Brow2Test, DoubleClickOpensTheDetailUnlessPickingForADocument) {
  testing_support::TempDir dir;
  db::DbServer t;
  ASSERT_TRUE(t.Open(gui::guitest::MakeSample(dir, 5)));
  for (const auto& [opener, expected] :
       {std::pair<std::string, std::vector<int>>{"MAINWINDOW", {2}}, {"MOVIFORM", {}}, {"ANAGRAFICAFORM", {2}}}) {
    ItemList list(opener);
    list.browser->SetServer(&t);
    ASSERT_TRUE(list.browser->AddColumn(gui::DataColumn::Field("CODE", "Codice", 8)));
    list.resize(400, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    DoubleClickFirstRow(*list.browser);
    EXPECT_EQ(list.modes, expected) << opener;
  }
}

// Windows that are no ListOwner (pickers, the subjects list) connect to the
// signal: a double click must reach them.
TEST(Brow2Test, ABrowserOutsideAListWindowLeavesTheDoubleClickToItsWindow) {
  testing_support::TempDir dir;
  db::DbServer t;
  ASSERT_TRUE(t.Open(gui::guitest::MakeSample(dir, 5)));
  BROW2 alone;
  alone.SetServer(&t);
  ASSERT_TRUE(alone.AddColumn(gui::DataColumn::Field("CODE")));
  EXPECT_EQ(alone.OwnerList(), nullptr);
  int rows = 0;
  QObject::connect(&alone, &gui::DataBrowser::cellDoubleClicked, [&](int, int) { ++rows; });
  alone.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
  DoubleClickFirstRow(alone);
  EXPECT_EQ(rows, 1);
}

// A picker opened as a window of its own by a form over a list window (the
// item picker of an invoice over the sales list): its double click is the
// picker's choice, never the list's command to open its own record.
TEST(Brow2Test, APickerWindowOverAListLeavesTheDoubleClickToThePicker) {
  testing_support::TempDir dir;
  db::DbServer t;
  ASSERT_TRUE(t.Open(gui::guitest::MakeSample(dir, 5)));
  ItemList list("MAINWINDOW");
  auto* form = new QWidget(&list, Qt::Window);
  auto* picker = new QWidget(form, Qt::Window);
  auto* browser = new BROW2(picker);
  (new QVBoxLayout(picker))->addWidget(browser);
  browser->SetServer(&t);
  ASSERT_TRUE(browser->AddColumn(gui::DataColumn::Field("CODE", "Codice", 8)));
  EXPECT_EQ(browser->OwnerList(), nullptr);
  int rows = 0;
  QObject::connect(browser, &gui::DataBrowser::cellDoubleClicked, [&](int, int) { ++rows; });
  list.show();
  form->show();
  picker->resize(400, 300);
  picker->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
  DoubleClickFirstRow(*browser);
  EXPECT_EQ(rows, 1);
  EXPECT_TRUE(list.modes.empty());
}

}  // namespace brow2_test
}  // namespace ui
