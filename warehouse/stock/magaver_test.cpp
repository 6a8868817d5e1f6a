/*
 * Drives the inventory window as a clerk would, with clicks and keys, and checks the stored count
 * through separate GIACM handles. The window is given the recomputation as a callback, which it
 * calls when a new count begins and not when it resumes a pending one. Readings come from the code
 * field or from the terminal reader, and both end in the same count rows. Each test leaves its
 * windows through SALVA, which keeps the count, or ABBANDONA, which asks and then empties it. The
 * terminal reader and the upload are shared hooks, to be set before use and taken out at the end.
 */
#include "warehouse/stock/magaver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "exchange/wux_send.h"
#include "items/core/itcode.h"
#include "platform/gui/data_browser.h"
#include "platform/testing/wait_for.h"
#include "warehouse/stock/giacm.h"
#include "warehouse/stock/stock_test_support.h"
#include "warehouse/stock/terminal_reader.h"

namespace warehouse {
namespace {

class MagaverTest : public testsupport::StockTest {
 protected:
  // A table that cannot be opened counts as 0 rows.
  int RowCount() {
    GIACM t({}, true, true);
    int n = 0;
    for (t.GoTop(); t.IsOpen() && !t.Eof(); t.Skip()) ++n;
    return n;
  }
  // Gives -1 when the code has no row, to tell that from a row with a count of 0.
  double Count(const std::string& code) {
    GIACM t({}, true, true);
    return t.Seek(db::Value(rt::PadR(code, 20))) ? t.RIL() : -1;
  }
};

// The field must book at the 13th digit and not at the 12th: the last digit is dropped, the item
// counts 1 and the field is empty for the next reading.
TEST_F(MagaverTest, ScannedCodesAreCountedAndAbandonEmptiesTheCount) {
  shell::Glob().settings.nbCod = 12;
  AddItem(rt::PadL("123456789012", 12), "I", 3);
  AddItem("SERVIZIO", "P", 0);
  int recomputed = 0;
  auto* w = new MAGAVER([&] { ++recomputed; });
  w->show();
  EXPECT_EQ(recomputed, 1);
  // The item of kind "P" gets no row, so only one of the two is there.
  EXPECT_EQ(RowCount(), 1);
  EXPECT_FALSE(w->Code()->isEnabled());
  EXPECT_FALSE(w->Button("READBC")->isEnabled());  // no terminal reader yet
  QTest::mouseClick(w->Manual(), Qt::LeftButton);
  EXPECT_TRUE(w->Code()->isEnabled());
  EXPECT_FALSE(w->Manual()->isEnabled());
  w->Code()->setFocus();
  QTest::keyClicks(w->Code(), "1234567890123");  // a scanner's EAN-13
  EXPECT_TRUE(w->Code()->text().isEmpty());
  EXPECT_EQ(Count("123456789012"), 1);
  w->Tabs()->setCurrentIndex(2);  // "Verificati"
  EXPECT_EQ(w->Check().Tab(), CheckTab::kCounted);
  // Queued before ABBANDONA, whose question has to find its answer waiting.
  sink_.AnswerNext(true);
  w->ABBANDONA();
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Question),
            std::vector<std::string>{"   * * * * * * * A T T E N Z I O N E * * * * * * *\r\rTutti i dati "
                                     "dell'inventario saranno eliminati !\r\rSei sicuro di continuare ?"});
  EXPECT_EQ(RowCount(), 0);
}

// A code ended by Return is counted at once, as a scanner sends it: quick
// readings shorter than a full code stay apart, and Return on an empty field
// counts nothing.
TEST_F(MagaverTest, ACodeEndedByReturnIsCountedAndTheNextStaysApart) {
  shell::Glob().settings.nbCod = 12;
  AddItem(items::ITCODE("101"), "I", 3);
  AddItem(items::ITCODE("102"), "I", 1);
  auto* w = new MAGAVER([] {});
  w->show();
  w->activateWindow();
  // A widget has the keyboard focus only in an active window, and the focus is checked further
  // down.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::mouseClick(w->Manual(), Qt::LeftButton);
  w->Code()->setFocus();
  // All three codes together have 9 characters, below the length of 12, so only Return can
  // separate them. The first code comes twice and must reach 2, under the form ITCODE gives it.
  for (const char* code : {"101", "102", "101"}) {
    QTest::keyClicks(w->Code(), code);
    QTest::keyClick(w->Code(), Qt::Key_Return);
  }
  QTest::keyClick(w->Code(), Qt::Key_Return);
  EXPECT_TRUE(w->Code()->text().isEmpty());
  EXPECT_TRUE(w->Code()->hasFocus());
  EXPECT_EQ(Count(items::ITCODE("101")), 2);
  EXPECT_EQ(Count(items::ITCODE("102")), 1);
  // Return must not have pressed a button that closes the window.
  EXPECT_TRUE(w->isVisible());
  sink_.AnswerNext(true);
  w->ABBANDONA();
}

// The terminal's readings are booked through the check's row save; after a
// reading manual counting cannot be chosen, and choosing it turns the
// terminal off.
TEST_F(MagaverTest, TerminalReadingsAreCountedAndExcludeManualCounting) {
  shell::Glob().settings.nbCod = 12;
  AddItem("111111111111", "I", 3);
  AddItem("222222222222", "I", 1);
  std::vector<std::string> readerOwners;
  // Set before the window is made, which then offers the reading key from the start. The reader
  // books through the function it is given; the text it returns is shown as a warning, and the
  // readings booked before it are kept.
  SetTerminalReader([&](QWidget* owner, const ReadingBook& book) {
    readerOwners.push_back(owner->objectName().toStdString());
    EXPECT_TRUE(book("111111111111", 4));
    EXPECT_TRUE(book("222222222222", 1));
    return std::string("Lettura interrotta");
  });
  {
    auto* w = new MAGAVER([] {});
    w->setObjectName("CHECK");
    w->show();
    ASSERT_TRUE(w->Button("READBC")->isEnabled());
    QTest::mouseClick(w->Button("READBC"), Qt::LeftButton);
    EXPECT_EQ(readerOwners, std::vector<std::string>{"CHECK"});
    EXPECT_EQ(Count("111111111111"), 4);
    EXPECT_EQ(Count("222222222222"), 1);
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{"Lettura interrotta"});
    EXPECT_FALSE(w->Manual()->isEnabled());
    // The key comes back only after a while, so the test waits for it instead of looking at once.
    EXPECT_TRUE(
        zubo::testwait::WaitFor([&] { return w->Button("READBC")->isEnabled(); }, "the reading key enabled again"));
    EXPECT_TRUE(w->Button("READBC")->isEnabled());  // another reading may follow
    w->SALVA();
  }
  // The choice between terminal and manual counting belongs to one window: this new one resumes
  // the saved rows and lets manual counting be chosen again.
  auto* w = new MAGAVER([] {});
  w->show();
  QTest::mouseClick(w->Manual(), Qt::LeftButton);
  EXPECT_FALSE(w->Button("READBC")->isEnabled());
  // The reader refers to a local list of this test, so it must not outlive it.
  SetTerminalReader({});
  sink_.AnswerNext(true);
  w->ABBANDONA();
}

// The row has no item behind it and is still resumed. The callback is not run, the counted tab is
// chosen, and the date shown is the row's own.
TEST_F(MagaverTest, APendingCountResumesOnItsCountedRows) {
  {
    GIACM t;
    ASSERT_TRUE(t.Append());
    t.CODICE("A");
    t.GIACENZA(2);
    t.RIL(2);
    t.DATAG(D(2024, 5, 6));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  int recomputed = 0;
  auto* w = new MAGAVER([&] { ++recomputed; });
  w->show();
  EXPECT_EQ(recomputed, 0);
  EXPECT_EQ(w->Tabs()->currentIndex(), 2);
  EXPECT_EQ(w->Message()->text().toStdString(), "Inventario al 06/05/24");
  w->SALVA();
  EXPECT_EQ(RowCount(), 1);
}

// The exchange button writes the counted rows (kind "G") into the export
// folder and sends the file; the count stays pending. Nothing counted:
// nothing is written or sent.
TEST_F(MagaverTest, TheCountedRowsAreSentToTheDataExchange) {
  const std::string exportFolder = folders_.data + "export/";
  std::filesystem::create_directories(exportFolder);
  shell::Glob().settings.expDat = exportFolder;
  std::vector<std::string> sent;
  // Stands in for the transfer: it notes the path and reports success. The folder already ends
  // with a slash, so joining the two gives the file's full path.
  exchange::SetExchangeUpload([&](const std::string& folder, const std::string& file) {
    sent.push_back(folder + file);
    return true;
  });
  {
    GIACM t;
    // Both rows begin with a count of 0, which the exchange treats as not counted.
    for (const auto& [code, ril] : {std::pair{"A", 0.0}, std::pair{"B", 0.0}}) {
      ASSERT_TRUE(t.Append());
      t.CODICE(code);
      t.GIACENZA(2);
      t.RIL(ril);
      t.DATAG(D(2024, 5, 6));
      ASSERT_TRUE(t.Commit());
    }
    t.Unlock();
  }
  auto* w = new MAGAVER([] {});
  w->show();
  ASSERT_TRUE(w->Button("SCAMBIO")->isEnabled());
  QTest::mouseClick(w->Button("SCAMBIO"), Qt::LeftButton);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Nessun articolo è stato ancora verificato: non c'è nulla da inviare."});
  {
    // The count is changed through another handle while the window is open; the second click must
    // export what is stored by then.
    GIACM t;
    ASSERT_TRUE(t.Seek(db::Value(rt::PadR("B", 20))));
    ASSERT_TRUE(t.RLock());
    t.RIL(5);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  QTest::mouseClick(w->Button("SCAMBIO"), Qt::LeftButton);
  ASSERT_EQ(sent.size(), 1u);
  std::ifstream in(sent[0], std::ios::binary);
  std::vector<std::string> counts;
  for (std::string line; std::getline(in, line);) {
    // The search for the semicolon starts after the four characters of "G00;", so a line beginning
    // "G00;B;" is cut to "G00;B". A, not counted, must be missing.
    if (line.rfind("G00;", 0) == 0) counts.push_back(line.substr(0, line.find(';', 4)));
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"G00;B"}));
  w->SALVA();
  EXPECT_EQ(RowCount(), 2);
  // The hook refers to the local list of sent files and has to go before the test ends.
  exchange::SetExchangeUpload({});
}

// Counts show with the decimals the quantity setting gives the count table,
// in every column alike, and Tab walks the controls in reading order.
TEST_F(MagaverTest, CountColumnsFollowTheQuantitySettingAndTabGoesInReadingOrder) {
  struct Case {
    int quantityDecimals;
    const char* stock;
    const char* count;
    const char* difference;
  };
  // The setting is not the number of decimals shown: 0 gives none, 1 gives two. The difference is
  // count less book, 1.75 - 2.5 = -0.75.
  for (const Case& c : {Case{0, "3", "2", "-1"}, Case{1, "2,50", "1,75", "-0,75"}}) {
    SCOPED_TRACE(c.quantityDecimals);
    // Removes the row of the case before, so that the new window finds just one.
    ClearYear();
    shell::Glob().settings.quantityDecimals = c.quantityDecimals;
    {
      GIACM t;
      ASSERT_TRUE(t.Append());
      t.CODICE(rt::PadL("7", 12));
      t.GIACENZA(c.quantityDecimals > 0 ? 2.5 : 3);
      t.RIL(c.quantityDecimals > 0 ? 1.75 : 2);
      t.DATAG(D(2024, 5, 6));
      ASSERT_TRUE(t.Commit());
      t.Unlock();
    }
    auto* w = new MAGAVER([] {});
    w->show();
    const gui::DataBrowserModel* m = w->Browser()->Model();
    ASSERT_EQ(m->rowCount(), 1);
    const auto cell = [m](int column) { return m->data(m->index(0, column)).toString().trimmed().toStdString(); };
    EXPECT_EQ(cell(2), c.stock);
    EXPECT_EQ(cell(3), c.count);
    EXPECT_EQ(cell(4), c.difference);
    // The focus chain also holds disabled controls, so the code field is found in it although
    // manual counting is off.
    EXPECT_EQ(w->Sites()->nextInFocusChain(), w->Unknown());
    EXPECT_EQ(w->Unknown()->nextInFocusChain(), w->Code());
    EXPECT_EQ(w->Manual()->nextInFocusChain(), w->Tabs());
    w->SALVA();
  }
  shell::Glob().settings.quantityDecimals = 0;
}

// Choosing a site refreshes the book column, whose caption names the site;
// the item's total over every site stands at the end of the row.
TEST_F(MagaverTest, ChoosingASiteShowsItsBookBesideTheItemsTotal) {
  shell::Glob().settings.nbCod = 12;
  AddSite("SEDE A");
  AddItem("B", "I", 9);
  SetSiteRows("B", {{"", -3}, {"SEDE A", 12}});
  auto* w = new MAGAVER([] {});
  w->show();
  // The same model is read before and after the choice, so the window has to refresh it and not
  // replace it.
  const gui::DataBrowserModel* m = w->Browser()->Model();
  ASSERT_EQ(m->rowCount(), 1);
  const auto cell = [m](int column) { return m->data(m->index(0, column)).toString().trimmed().toStdString(); };
  const auto caption = [m](int column) { return m->headerData(column, Qt::Horizontal).toString().toStdString(); };
  EXPECT_EQ(caption(2), "Giacenza sede principale");
  EXPECT_EQ(cell(2), "-3");
  EXPECT_EQ(cell(5), "9");
  w->Sites()->setCurrentText("SEDE A");
  EXPECT_EQ(caption(2), "Giacenza SEDE A");
  EXPECT_EQ(cell(2), "12");
  EXPECT_EQ(cell(5), "9");
  w->SALVA();
}

}  // namespace
}  // namespace warehouse
