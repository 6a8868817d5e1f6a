/*
 * Drives the code window and its dialog with key events and button clicks, then checks both the
 * widgets and the records behind them. Because the dialog is modal, the tests hand WhenModal a
 * callback that acts on it and only then trigger the key, method or button that opens it. The
 * sink_ of the fixture takes the place of message boxes: error texts are read back from it, and
 * the answer to a question is queued in it beforehand. Button states are polled where they follow
 * the table by a queued update.
 */
#include "tables/codmt.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/rt/text.h"
#include "data/record_write.h"
#include "platform/testing/wait_for.h"
#include "tables/tables_gui_test_support.h"
#include "ui/refused_keys.h"

namespace tables {
namespace codmt_test {

using zubo::testwait::WaitFor;

class CodmtWindowTest : public testsupport::CodeTablesTest {};

TEST_F(CodmtWindowTest, EmptyTableThenAddByF2AndSearch) {
  auto* window = new CODMT(std::make_unique<CODTIP>(), "T");
  std::unique_ptr<CODMT> owner(window);
  window->show();
  window->activateWindow();
  // Shortcuts and keyboard focus need an active window, so the test stops here if activation never
  // comes.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(window->windowTitle(), "Tabella Tipologia Articoli");
  EXPECT_FALSE(window->ButtonEnabled("MODIFICA"));
  EXPECT_FALSE(window->ButtonEnabled("ELIMINA"));
  EXPECT_FALSE(window->ButtonEnabled("STAMPA"));
  EXPECT_EQ(window->Button("STAMPA")->toolTip(), "F7 - Stampa tabella");
  EXPECT_EQ(window->Button("NUOVO")->toolTip(), "F2 - Nuovo inserimento");
  EXPECT_EQ(window->Keys().Held(), (std::vector<int>{1, 2, 3, 4, 6, 7}));

  const auto added = testsupport::WhenModal<CODMTFORM>([](CODMTFORM* form) {
    EXPECT_EQ(form->windowTitle(), "Dettaglio Tipologia Articoli");
    EXPECT_TRUE(form->CodeEdit()->hasFocus());
    QTest::keyClicks(form->CodeEdit(), "viti");
    form->NoteEdit()->setPlainText("a testa piana");
    // F5 is sent to the code box although the note was filled last: the key saves the whole dialog
    // from whichever box has it.
    QTest::keyClick(form->CodeEdit(), Qt::Key_F5);
  });
  window->SearchBox()->setFocus();
  QTest::keyClick(window->SearchBox(), Qt::Key_F2);
  // The key's operation runs queued, once the shortcut has been dispatched.
  ASSERT_TRUE(testsupport::WaitActedAndClosed(added));
  window->Table().GoTop();
  // "viti" was typed in small letters and comes back in capitals; RTrim takes off the padding of
  // the stored field.
  EXPECT_EQ(rt::RTrim(window->Table().COD_MT()), "VITI");
  EXPECT_EQ(rt::RTrim(window->Table().NOTE()), "a testa piana");

  // F4 and Esc in the dialog abandon: nothing written.
  for (const Qt::Key key : {Qt::Key_F4, Qt::Key_Escape}) {
    testsupport::WhenModal<CODMTFORM>([key](CODMTFORM* form) {
      QTest::keyClicks(form->CodeEdit(), "DADI");
      QTest::keyClick(form->CodeEdit(), key);
    });
    window->NUOVO();
  }
  // Covers both rounds of the loop: a DADI stored by either key would make the count 2.
  EXPECT_EQ(window->Table().CountLive(), 1u);

  // An empty code and the same code again are refused, named, the focus on
  // the code; nothing is stored and the dialog stays open.
  testsupport::WhenModal<CODMTFORM>([this](CODMTFORM* form) {
    QTest::keyClick(form->CodeEdit(), Qt::Key_Return);
    EXPECT_TRUE(
        WaitFor([this] { return !sink_.Texts(rt::RecordingSink::Event::Error).empty(); }, "the empty code refused"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).back(), "Il campo \"Codice\" non può essere vuoto !");
    QTest::keyClicks(form->CodeEdit(), "viti");
    // The number of errors so far is kept so that the wait below ends on a new message and not on
    // the one about the empty code.
    const size_t refused = sink_.Texts(rt::RecordingSink::Event::Error).size();
    QTest::keyClick(form->CodeEdit(), Qt::Key_F5);
    EXPECT_TRUE(WaitFor([&] { return sink_.Texts(rt::RecordingSink::Event::Error).size() > refused; },
                        "the repeated code refused"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).back(), "Tipologia già inserita !");
    EXPECT_TRUE(form->CodeEdit()->hasFocus());
    // The refused code is left selected, so the next typing replaces it.
    EXPECT_EQ(form->CodeEdit()->selectedText(), "VITI");
    // The refusals keep the dialog open, so the callback has to close it itself for the test to go
    // on.
    form->ABBANDONA();
  });
  window->NUOVO();
  EXPECT_EQ(window->Table().CountLive(), 1u);

  // The first code can be opened and deleted at once: the buttons follow the table.
  // The buttons follow by a queued update.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->ButtonEnabled("MODIFICA"); }, 20000));
  EXPECT_TRUE(window->ButtonEnabled("ELIMINA"));
  // The notice is read before the search so that a search that finds something can be shown to
  // leave it alone.
  const QString before = ui::LastRefusedKeyNotice();
  QTest::keyClicks(window->SearchBox(), "vi");
  EXPECT_EQ(window->SearchBox()->text(), "VI");
  EXPECT_FALSE(window->Table().Eof());
  EXPECT_EQ(ui::LastRefusedKeyNotice(), before);
  // A search that finds nothing says so beside its box.
  QTest::keyClicks(window->SearchBox(), "X");
  EXPECT_TRUE(window->Table().Eof());
  EXPECT_EQ(ui::LastRefusedKeyNotice(), QString::fromUtf8("Nessuna corrispondenza per \"VIX\""));
}

TEST_F(CodmtWindowTest, ChangeNoteAndDeleteTheOnlyCode) {
  {
    // The inner block closes this table object before the window works with its own.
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
  // The yes has to be queued before the click, because the question is answered while the click is
  // being handled.
  sink_.AnswerNext(true);
  window.Button("ELIMINA")->click();
  // The buttons follow by a queued update.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.ButtonEnabled("ELIMINA"); }, 20000));
  EXPECT_FALSE(window.ButtonEnabled("MODIFICA"));
  EXPECT_EQ(window.Table().CountLive(), 0u);
}

}  // namespace codmt_test
}  // namespace tables
