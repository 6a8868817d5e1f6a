// The lot search window driven by keys, offscreen.
#include "production/trackfind.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "plant/tcode.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

// A single business year, 2024, so that a second search of the same code has no earlier year to go
// to.
class TrackfindWindowTest : public documents::testsupport::YearTest {
 protected:
  // The year folder ends in "2024/", so cutting five characters from it leaves the data folder,
  // where the search looks for the years.
  void SetUp() override {
    MakeYear({"GIORMAG", "MOVIDOC", "TCODE", "LOCK"});
    shell::Glob().yearList = {"2024"};
    // The search finds each year's folder in the data folder.
    shell::Glob().dataFolder = folders_.year.substr(0, folders_.year.size() - 5);
  }
};

// Enter is pressed three times: the lower-case code finds nothing, the upper-case start of the
// code finds the line, and the same text again runs out of years.
TEST_F(TrackfindWindowTest, ACodeTypedAndEnterListsItsLinesThenTellsThereIsNoEarlierYear) {
  {
    // The three records are tied by their keys: the document's NUMPROT equals the line's DPROT,
    // and the line's NEXTRIG equals the code's NRIGA. Change one of a pair alone and the expected
    // row can no longer be put together.
    auto h = data::OpenTable("MOVIDOC");
    ASSERT_TRUE(h->Append());
    h->PutText("NUMPROT", "        0001");
    h->PutText("CAUSALE", "BVD");
    h->PutText("NUMDOC", "7");
    h->PutText("NOME", "ROSSI SPA");
    h->FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(2024, 5, 3)));
    h->FieldPut("DATADOC", db::Value(rt::Date::FromYmd(2024, 5, 3)));
    ASSERT_TRUE(h->Commit());
    // Locks are released and the tables go out of scope with this block, before the window
    // searches them.
    h->Unlock();
    auto g = data::OpenTable("GIORMAG");
    ASSERT_TRUE(g->Append());
    g->PutText("DPROT", "        0001");
    g->PutText("CODICE", "A1");
    g->PutText("DESCRIZ", "VITE");
    g->PutNum("QTA", 3);
    g->PutText("NEXTRIG", "        0001    1");
    ASSERT_TRUE(g->Commit());
    g->Unlock();
    plant::TCODE t;
    ASSERT_TRUE(t.Append());
    t.NRIGA("        0001    1");
    t.Code("LOTTO-9");
    t.QCODE(3);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  auto* dialog = new TRACKFIND;
  dialog->show();
  dialog->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
  ASSERT_EQ(QApplication::focusWidget(), dialog->CodeEdit());
  QTest::keyClicks(dialog->CodeEdit(), "lotto-9");
  QTest::keyClick(dialog->CodeEdit(), Qt::Key_Return);
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);  // codes are compared as stored
  dialog->CodeEdit()->selectAll();
  // The stored code is LOTTO-9; its first five letters are enough to find it.
  QTest::keyClicks(dialog->CodeEdit(), "LOTTO");
  QTest::keyClick(dialog->CodeEdit(), Qt::Key_Return);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Movimenti rinvenuti fino all' anno 2024");
  ASSERT_EQ(dialog->List()->topLevelItemCount(), 1);
  const QTreeWidgetItem* row = dialog->List()->topLevelItem(0);
  EXPECT_EQ(row->text(0).toStdString(), "03/05/24");
  EXPECT_EQ(row->text(1).toStdString(), "VENDITA DDT n° 7 del 03/05/24");
  EXPECT_EQ(row->text(2).toStdString(), "ROSSI SPA");
  EXPECT_EQ(row->text(3).toStdString(), "3");
  EXPECT_EQ(dialog->ItemBox()->currentText().toStdString(), "[A1] VITE");
  // The text is unchanged, so this press asks for the year before 2024 instead of starting again.
  QTest::keyClick(dialog->CodeEdit(), Qt::Key_Return);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Non esistono anni di esercizio antecedenti\ra quelli già esaminati !"});
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 1);  // the list stays while the warning shows
  QTest::keyClick(dialog->CodeEdit(), Qt::Key_F4);
  EXPECT_FALSE(dialog->isVisible());
  // This dialog was made without WA_DeleteOnClose, so F4 just hides it and the test has to free
  // it.
  delete dialog;
}

}  // namespace
}  // namespace production
