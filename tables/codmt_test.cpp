#include "tables/codmt.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/rt/text.h"
#include "data/record_write.h"
#include "tables/tables_gui_test_support.h"

namespace tables {
namespace codmt_test {

class CodmtWindowTest : public testsupport::CodeTablesTest {};

TEST_F(CodmtWindowTest, EmptyTableThenAddByF2AndSearch) {
  auto* window = new CODMT(std::make_unique<CODTIP>(), "T");
  std::unique_ptr<CODMT> owner(window);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(window->windowTitle(), "Tabella Tipologia Articoli");
  EXPECT_FALSE(window->ButtonEnabled("MODIFICA"));
  EXPECT_FALSE(window->ButtonEnabled("ELIMINA"));
  EXPECT_EQ(window->Keys().Held(), (std::vector<int>{1, 2, 4}));

  testsupport::WhenModal<CODMTFORM>([](CODMTFORM* form) {
    EXPECT_EQ(form->windowTitle(), "Dettaglio Tipologia Articoli");
    QTest::keyClicks(form->CodeEdit(), "viti");
    form->NoteEdit()->setPlainText("a testa piana");
    QTest::keyClick(form->CodeEdit(), Qt::Key_F5);
  });
  window->SearchBox()->setFocus();
  QTest::keyClick(window->SearchBox(), Qt::Key_F2);
  QTest::qWait(50);  // the key's operation runs once the shortcut has been dispatched
  window->Table().GoTop();
  EXPECT_EQ(rt::RTrim(window->Table().COD_MT()), "VITI");
  EXPECT_EQ(rt::RTrim(window->Table().NOTE()), "a testa piana");

  // F4 in the dialog abandons: nothing written.
  testsupport::WhenModal<CODMTFORM>([](CODMTFORM* form) {
    QTest::keyClicks(form->CodeEdit(), "DADI");
    QTest::keyClick(form->CodeEdit(), Qt::Key_F4);
  });
  window->NUOVO();
  EXPECT_EQ(window->Table().CountLive(), 1u);

  // MODIFICA is disabled since the table was empty at opening: F3 does nothing.
  QTest::keyClick(window->SearchBox(), Qt::Key_F3);
  QTest::qWait(20);
  QTest::keyClicks(window->SearchBox(), "vi");
  EXPECT_EQ(window->SearchBox()->text(), "VI");
  EXPECT_FALSE(window->Table().Eof());
  QTest::keyClicks(window->SearchBox(), "X");
  EXPECT_TRUE(window->Table().Eof());
}

TEST_F(CodmtWindowTest, ChangeNoteAndDeleteTheOnlyCode) {
  {
    CODMERC cat;
    ASSERT_EQ(data::AppendRecord(cat, [&](db::DbServer&) { return cat.COD_MT("FERRO") && cat.NOTE("vecchia"); }),
              data::WriteResult::kWritten);
  }
  CODMT window(std::make_unique<CODMERC>(), "M");
  window.show();
  EXPECT_TRUE(window.ButtonEnabled("MODIFICA"));
  testsupport::WhenModal<CODMTFORM>([](CODMTFORM* form) {
    EXPECT_TRUE(form->CodeEdit()->isReadOnly());
    EXPECT_EQ(form->CodeEdit()->text(), "FERRO");
    form->NoteEdit()->setPlainText("nuova");
    form->Button("SALVA")->click();
  });
  window.Button("MODIFICA")->click();
  EXPECT_EQ(rt::RTrim(window.Table().NOTE()), "nuova");
  sink_.AnswerNext(true);
  window.Button("ELIMINA")->click();
  EXPECT_FALSE(window.ButtonEnabled("ELIMINA"));
  EXPECT_TRUE(window.ButtonEnabled("MODIFICA"));
  EXPECT_EQ(window.Table().CountLive(), 0u);
}

}  // namespace codmt_test
}  // namespace tables
