#include "ui/mydatacolumn.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QLineEdit>

#include "platform/gui/gui_test_util.h"
#include "ui/timesle.h"
#include "ui/vantissle.h"

namespace ui {
namespace mydatacolumn_test {

TEST(MydatacolumnTest, EditorByExactColumnName) {
  const struct {
    const char* name;
    CellEditorKind kind;
  } cases[] = {{"CONTO", CellEditorKind::kPlain},      {"DESCRIZ", CellEditorKind::kPlain},
               {"DA", CellEditorKind::kPlain},         {"COD_IVA", CellEditorKind::kPlain},
               {"SCONTO", CellEditorKind::kPlain},     {"ORA", CellEditorKind::kDuration},
               {"DESCON", CellEditorKind::kMasked},    {"conto", CellEditorKind::kMasked},
               {"IMPONIBILE", CellEditorKind::kMasked}, {"QTA", CellEditorKind::kMasked}};
  for (const auto& c : cases) EXPECT_EQ(CellEditorFor(c.name), c.kind) << c.name;
}

// A grid over a table of journal-entry-like rows.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = dir_.file("rows.tdz");
    ASSERT_TRUE(db::DbServer::Create(path, {{"CONTO", 'C', 11, 0}, {"DARE", 'N', 13, 2}, {"ORA", 'C', 5, 0}}).ok());
    ASSERT_TRUE(t_.Open(path, false));
    ASSERT_TRUE(t_.Append() && t_.FieldPut("CONTO", std::string("  0501  ")) && t_.FieldPut("DARE", 12.5) &&
                t_.FieldPut("ORA", std::string("08:30")) && t_.Commit());
    ASSERT_TRUE(t_.GoTop());
    browser_.SetServer(&t_);
    for (const char* f : {"CONTO", "DARE", "ORA"}) {
      gui::DataColumn column = gui::DataColumn::Field(f).SetEditable(true);
      if (std::string_view(f) == "DARE") column.SetPicture("@E 9,999,999.99");
      ASSERT_TRUE(browser_.AddColumn(MYDATACOLUMN(column, browser_)));
    }
    browser_.AddColumn(MYDATACOLUMN(
        gui::DataColumn::Computed("IVA", [](const db::DbServer&) { return db::Value(2.75); }), browser_));
    browser_.resize(600, 200);
    browser_.show();
  }
  QWidget* Edit(int column) {
    const QModelIndex index = browser_.model()->index(0, column);
    QStyleOptionViewItem option;
    QWidget* editor = browser_.itemDelegate()->createEditor(browser_.viewport(), option, index);
    browser_.itemDelegate()->setEditorData(editor, index);
    editors_.emplace_back(editor);
    return editor;
  }

  testing_support::TempDir dir_;
  db::DbServer t_;
  gui::DataBrowser browser_;
  std::vector<std::unique_ptr<QWidget>> editors_;
};

TEST_F(GridTest, PlainEditorKeepsLeadingBlanksOnly) {
  auto* e = qobject_cast<QLineEdit*>(Edit(0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(dynamic_cast<VANTISSLE*>(e), nullptr);
  EXPECT_EQ(e->text(), "  0501");
  EXPECT_FALSE(e->hasFrame());
  EXPECT_EQ(e->font(), browser_.font());
}

TEST_F(GridTest, MaskedEditorTypesOverAndStoresWhatItShows) {
  auto* e = dynamic_cast<VANTISSLE*>(Edit(1));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->OverWrite(), 1);
  EXPECT_EQ(e->Type(), 'N');
  EXPECT_EQ(e->Picture(), "@E 9,999,999.99");  // the column's, as the cell shows it
  EXPECT_EQ(e->Value(), rt::Value(12.5));
  e->SetValue(1234.75);
  browser_.itemDelegate()->setModelData(e, browser_.model(), browser_.model()->index(0, 1));
  EXPECT_EQ(t_.FieldGet("DARE"), db::Value(1234.75)) << "whatever separators the edit shows";
}

TEST_F(GridTest, DurationAndComputedColumns) {
  auto* hour = dynamic_cast<TIMESLE*>(Edit(2));
  ASSERT_NE(hour, nullptr);
  EXPECT_EQ(hour->Value(), "08:30");
  hour->setText("a08:3");  // pasted: the cell stores the normalised duration
  browser_.itemDelegate()->setModelData(hour, browser_.model(), browser_.model()->index(0, 2));
  EXPECT_EQ(t_.FieldGet("ORA"), db::Value(DURATIONVALID("a08:3", 2)));
  const std::string stored = std::get<std::string>(t_.FieldGet("ORA"));
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[2], ':');
  auto* computed = dynamic_cast<VANTISSLE*>(Edit(3));
  ASSERT_NE(computed, nullptr) << "a computed column gets the masked edit";
  EXPECT_EQ(computed->Picture(), "") << "and no field spec";
}

}  // namespace mydatacolumn_test
}  // namespace ui
