#include "ui/platform_ext.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

#include "platform/gui/data_browser.h"
#include "platform/gui/gui_test_util.h"

namespace ui {
namespace platform_ext_test {

TEST(CellRulesTest, StateLettersPaintTheWholeCell) {
  const struct {
    db::Value value;
    std::optional<QColor> colour;
  } cases[] = {
      {std::string("R"), QColor(Qt::red)},    {std::string("V"), QColor(Qt::green)},
      {std::string("G"), QColor(Qt::yellow)}, {std::string("Z"), QColor(Qt::black)},
      {std::string("r"), std::nullopt},       {std::string("RV"), std::nullopt},
      {std::string(""), std::nullopt},        {std::string(" "), std::nullopt},
      {1.0, std::nullopt},
  };
  for (const auto& c : cases) {
    const gui::CellColors got = COLORACELLA(c.value);
    EXPECT_EQ(got.text, c.colour);
    EXPECT_EQ(got.background, c.colour);
  }
}

TEST(CellRulesTest, ZeroRules) {
  EXPECT_EQ(PREZ_0(0.0).text, QColor(Qt::white));
  EXPECT_EQ(PREZ_0(0.0).background, QColor(Qt::red));
  EXPECT_EQ(PREZ_0(-0.0).background, QColor(Qt::red));
  for (const double v : {0.01, -1.0}) {
    EXPECT_FALSE(PREZ_0(v).text.has_value());
    EXPECT_FALSE(PREZ_0(v).background.has_value());
  }
  EXPECT_EQ(COLORACELLAN(0.0).text, QColor(Qt::white));
  EXPECT_FALSE(COLORACELLAN(0.0).background.has_value());
  for (const CellRule rule : {&COSTOM_0, &COSTOU_0, &GIAC_0}) {
    EXPECT_EQ(rule(0.0).text, QColor(Qt::red));
    EXPECT_FALSE(rule(0.0).background.has_value());
    EXPECT_FALSE(rule(3.0).text.has_value());
    EXPECT_FALSE(rule(std::string("0")).text.has_value()) << "only numbers are tested for zero";
  }
}

TEST(CellRulesTest, AnEnabledRuleColoursTheBrowsersCells) {
  testing_support::TempDir dir;
  db::DbServer t;
  ASSERT_TRUE(t.Open(gui::guitest::MakeSample(dir, 7)));
  gui::DataBrowser browser;
  browser.SetServer(&t);
  gui::DataColumn grp = gui::DataColumn::Field("GRP");
  grp.SetColorHook([](const db::Value& v, const db::DbServer&) {
    return COLORACELLA(std::get<std::string>(v) == "A" ? db::Value(std::string("R")) : v);
  });
  ASSERT_TRUE(browser.AddColumn(grp));
  gui::DataColumn qty = gui::DataColumn::Field("QTY");
  ASSERT_TRUE(browser.AddColumn(EnableCellDraw(qty, &COSTOM_0)));
  const QAbstractItemModel* m = browser.model();
  for (int row = 0; row < m->rowCount(); ++row) {
    const bool a = m->index(row, 0).data().toString() == "A";
    EXPECT_EQ(m->index(row, 0).data(Qt::BackgroundRole).isValid(), a) << row;
    EXPECT_FALSE(m->index(row, 1).data(Qt::ForegroundRole).isValid()) << "no quantity is zero";
  }
}

TEST(TabCaptionTest, SetsTheListedTabsOnly) {
  QTabWidget tabs;
  for (const char* t : {"Clienti", "Fornitori", "Altri"}) tabs.addTab(new QWidget, t);
  EXPECT_TRUE(SETTABCAPTION(tabs, {{0, "Clientes"}, {-1, "x"}, {1, "Proveedores"}}));
  EXPECT_EQ(tabs.tabText(0), "Clientes");
  EXPECT_EQ(tabs.tabText(1), "Proveedores");
  EXPECT_EQ(tabs.tabText(2), "Altri");
  EXPECT_FALSE(SETTABCAPTION(tabs, {}));
  EXPECT_FALSE(SETTABCAPTION(tabs, {{-1, "x"}}));
  EXPECT_FALSE(SETTABCAPTION(tabs, {{0, "Uno"}, {7, "oltre"}}));
  EXPECT_EQ(tabs.tabText(0), "Uno");
}

TEST(ItemSourcesTest, EmptyListsAndItemPositions) {
  QComboBox combo;
  for (const std::string& s : BOX_OPER()) combo.addItem(QString::fromStdString(s));
  EXPECT_EQ(combo.count(), 0);
  EXPECT_TRUE(BOX_MACCUTE("M").empty());
  EXPECT_TRUE(BOX_PNUM("1").empty());

  QListWidget list;
  list.addItems({"a", "b", "c"});
  EXPECT_EQ(NITEMPOS(*list.item(2)), 3);
  QListWidgetItem loose("x");
  EXPECT_EQ(NITEMPOS(loose), 0);
  QTreeWidget tree;
  auto* top = new QTreeWidgetItem(&tree, QStringList{"t1"});
  new QTreeWidgetItem(&tree, QStringList{"t2"});
  auto* child = new QTreeWidgetItem(top, QStringList{"c1"});
  auto* child2 = new QTreeWidgetItem(top, QStringList{"c2"});
  EXPECT_EQ(NITEMPOS(*tree.topLevelItem(1)), 2);
  EXPECT_EQ(NITEMPOS(*child), 1);
  EXPECT_EQ(NITEMPOS(*child2), 2);
}

}  // namespace platform_ext_test
}  // namespace ui
