/*
 * Drives the item history window ITEMMOVI through its own widgets: it clicks buttons, sends keys
 * and compares the texts shown. The fixture writes last purchase and sale data into item record 1,
 * then offers a table object and an environment whose rights letter each caller picks. The tests
 * step through years, check what the rights hide, save or abandon a supplier change, and open the
 * window from the item cards. Message boxes are caught by a sink, and printing by a callback that
 * stores what it was given.
 */
#include "itemhistory/itemmovi.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "itemhistory/itemhistory_test_support.h"
#include "items/core/items.h"
#include "items/item_commands.h"
#include "items/itemformg.h"
#include "items/itemformi.h"
#include "platform/db/storage_test_util.h"

namespace itemhistory {
namespace {

using testsupport::Code;
using testsupport::D;
using testsupport::YearFolderSink;

class ItemHistoryWindowTest : public testsupport::ItemHistoryTest {
 protected:
  // The record is locked before its fields are written, and unlocked once they are committed.
  // Later expectations rest on these values, such as "12/02/24" for ULT_ACQ and "10,00" for
  // VEND_ULT.
  void SetUp() override {
    ItemHistoryTest::SetUp();
    Year2024();
    items::ITEMS t;
    ASSERT_TRUE(t.GoTo(1));
    ASSERT_TRUE(t.RLock());
    ASSERT_TRUE(t.FieldPut("ULT_ACQ", D(2024, 2, 12)) && t.PutText("NDOC_A", "A/77") && t.PutNum("COSTO_ULT", 3) &&
                t.FieldPut("ULT_VEND", D(2024, 5, 2)) && t.PutText("NDOC_V", "20") && t.PutNum("VEND_ULT", 10) &&
                t.PutText("FORN_PRE", "FORNITORE SPA"));
    ASSERT_TRUE(t.Commit());
    t.Unlock();
    // Created after the commit and separate from the local `t`, so the window works on its own
    // table object.
    table_ = std::make_unique<items::ITEMS>();
  }
  // Only the rights letter varies between tests. The supplier names carry trailing blanks on
  // purpose: the tests expect them trimmed in the combo box.
  ItemHistoryEnv Env(const std::string& rights) {
    ItemHistoryEnv env;
    env.dataFolder = root_.path();
    env.years = {"2023", "2024"};
    env.workingYear = "2024";
    env.today = D(2024, 3, 15);
    env.rights = rights;
    env.quantityDecimals = 0;
    env.priceDecimals = 2;
    env.suppliers = {"FORNITORE SPA                 ", "ALTRO FORNITORE               "};
    // The callback captures the fixture, so the environment must not be used after the test ends.
    env.print = [this](const std::vector<MovementRow>& rows, const HistorySummary& s) {
      printedRows = rows.size();
      printedSummary = s;
    };
    return env;
  }
  std::string Text(ITEMMOVI& w, const char* box) { return w.Box(box)->text().toStdString(); }

  std::unique_ptr<items::ITEMS> table_;  // the card's item table object
  // Filled by the print callback; they stay zero and blank until STAMPA is pressed.
  size_t printedRows = 0;
  HistorySummary printedSummary;
};

// Stepping through the years: each year's own figures, the program's year
// folder untouched at every box, a year without a folder warned and not
// shown.
TEST_F(ItemHistoryWindowTest, StepsThroughTheYearFolders) {
  YearFolderSink boxes;
  // Declared after `boxes`, so the guard is destroyed first and the sink outlives its
  // registration.
  rt::ScopedMessageSink guard(boxes);
  ITEMMOVI w(nullptr, *table_, 1, Code("10"), Env("Z"));
  EXPECT_EQ(w.windowTitle(), "Riepilogo (10) VITE");
  EXPECT_EQ(Text(w, "CQTA_ACQ"), "10");
  EXPECT_EQ(Text(w, "CTOT_ACQ"), "30,00");
  // The average is 30,00 / 10 = 3, shown with five decimals although the environment asks for two
  // price decimals.
  EXPECT_EQ(Text(w, "CCOSTO_MED"), "3,00000");
  EXPECT_EQ(Text(w, "CTOT_VEND"), "60,50");
  EXPECT_EQ(Text(w, "CULT_ACQ"), "12/02/24");
  EXPECT_EQ(Text(w, "CNDOC_V"), "20");
  EXPECT_EQ(Text(w, "CVEND_ULT"), "10,00");
  EXPECT_EQ(w.DLMOVI()->rowCount(), 13);
  EXPECT_EQ(w.DLMOVI()->columnCount(), 7);  // discounts not in use
  // Row and column are zero-based: this is the third movement's second column.
  EXPECT_EQ(w.DLMOVI()->item(2, 1)->text().toStdString(), "VENDITA Fattura n° 12 del 10/01/24");
  EXPECT_EQ(w.DLMOVI()->item(2, 5)->text().toStdString(), "8,10");
  EXPECT_EQ(w.DLMOVI()->item(0, 5)->text().toStdString(), "");  // no price: empty cell, quantity shown
  EXPECT_EQ(w.DLMOVI()->item(0, 4)->text().toStdString(), "1");
  EXPECT_EQ(w.ASETG().title, "Vendite mensili");
  EXPECT_EQ(w.ADATI().size(), 4u);

  // The window is not shown in this test; QTest delivers the click straight to the button, and the
  // handler has finished when the call returns.
  const auto press = [&w](const char* name) { QTest::mouseClick(w.findChild<QPushButton*>(name), Qt::LeftButton); };
  // 2025 is not in the environment's years, so the window stays on 2024 and one message names the
  // refused year.
  press("ANNOPIU");
  EXPECT_EQ(w.OKANNO()->text(), "2024");
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("2025"), std::string::npos);

  // 2023 is a listed year but item 10 is missing there: the window does move, empties the table
  // and warns.
  press("ANNOMENO");
  EXPECT_EQ(w.OKANNO()->text(), "2023");
  EXPECT_EQ(w.DLMOVI()->rowCount(), 0);
  EXPECT_EQ(w.ADATI().size(), 12u);
  EXPECT_EQ(Text(w, "CQTA_ACQ"), "0");  // missing from 2023's items
  EXPECT_EQ(Text(w, "CULT_ACQ"), "12/02/24");  // the last movements stay the working year's
  ASSERT_EQ(boxes.texts.size(), 2u);
  // The escape is a carriage return, so the second line reads "inesistente nell'anno 2023".
  EXPECT_EQ(boxes.texts[1], "Articolo [10] VITE\rinesistente nell'anno 2023");

  // 2022 is not listed either, so 2023 stays and a third message appears.
  press("ANNOMENO");
  EXPECT_EQ(w.OKANNO()->text(), "2023");
  ASSERT_EQ(boxes.texts.size(), 3u);
  // The sink's lists run parallel: entry i holds the folders noted for message i. All must equal
  // the working year's folder, even for messages raised while 2023 was on view.
  for (size_t i = 0; i < boxes.texts.size(); ++i) {
    EXPECT_EQ(boxes.yearFolders[i], folders_.year) << boxes.texts[i];
    EXPECT_EQ(boxes.tableYears[i], folders_.year) << boxes.texts[i];
  }
  // Returning from the empty year must load the 13 movements again.
  press("ANNOPIU");
  EXPECT_EQ(w.OKANNO()->text(), "2024");
  EXPECT_EQ(w.DLMOVI()->rowCount(), 13);
}

// What the rights letter hides in the window hides in the print too.
TEST_F(ItemHistoryWindowTest, RightsHideCostsInWindowAndPrint) {
  // With rights "V" the purchase figures are empty texts, not zeros, and the table drops from 13
  // rows to 10. The last purchase's date and document number stay visible.
  ITEMMOVI w(nullptr, *table_, 1, Code("10"), Env("V"));
  for (const char* hidden : {"CQTA_ACQ", "CTOT_ACQ", "CCOSTO_MED", "CCOSTO_ULT"}) EXPECT_EQ(Text(w, hidden), "") << hidden;
  EXPECT_EQ(Text(w, "CULT_ACQ"), "12/02/24");
  EXPECT_EQ(Text(w, "CNDOC_A"), "A/77");
  EXPECT_EQ(w.DLMOVI()->rowCount(), 10);
  QTest::mouseClick(w.findChild<QPushButton*>("STAMPA"), Qt::LeftButton);
  EXPECT_EQ(printedRows, 10u);
  EXPECT_EQ(printedSummary.lastCost, "");
  EXPECT_EQ(printedSummary.totAcq, "");
  EXPECT_EQ(printedSummary.totVend, "60,50");
  EXPECT_EQ(printedSummary.supplier, "FORNITORE SPA");
}

// Saves twice in a row: first an item of TIPO "C", whose supplier box is disabled and empty, then
// a plain one. The first save must leave "ACME SRL" in place instead of overwriting it with the
// box's empty text.
TEST_F(ItemHistoryWindowTest, SavingStoresThePlainItemsSupplierOnly) {
  items::ITEMS t;
  ASSERT_TRUE(t.Append());
  t.PutText("CODICE", Code("20"));
  t.PutText("TIPO", "C");
  t.PutText("DESCRIZ", "KIT");
  t.PutText("FORN_PRE", "ACME SRL");
  ASSERT_TRUE(t.Commit());
  t.Unlock();
  const uint32_t complex = t.RecNo();
  {
    ITEMMOVI w(nullptr, *table_, complex, Code("20"), Env("Z"));
    EXPECT_FALSE(w.CBFORN_PRE()->isEnabled());
    EXPECT_EQ(w.CBFORN_PRE()->currentText(), "");
    // Shown first, so that the isVisible check after SALVA proves the window was closed.
    w.show();
    w.SALVA();
    EXPECT_FALSE(w.isVisible());
  }
  {
    ITEMMOVI w(nullptr, *table_, 1, Code("10"), Env("Z"));
    EXPECT_EQ(w.CBFORN_PRE()->currentText(), "FORNITORE SPA");
    // findText matches the whole text by default, so this works only if the list holds the name
    // without its trailing blanks.
    w.CBFORN_PRE()->setCurrentIndex(w.CBFORN_PRE()->findText("ALTRO FORNITORE"));
    w.show();
    w.SALVA();
    EXPECT_FALSE(w.isVisible());
  }
  // Reads the table file from disk in another process, so the check covers what was really written
  // and not a buffer of this program. Records print in file order: item 10, then the appended 20.
  const auto read = storage_test::RunPython(root_, R"PY(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):
    print(r['CODICE'].strip(), r['FORN_PRE'].strip())
)PY",
                                            folders_.year + "items.tdz");
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output, "10 ALTRO FORNITORE\n20 ACME SRL\n");
}

TEST_F(ItemHistoryWindowTest, EscClosesWithoutStoring) {
  ITEMMOVI w(nullptr, *table_, 1, Code("10"), Env("Z"));
  w.show();
  // "NUOVO" is not among the suppliers; it stands for a name typed by the user and left unsaved.
  w.CBFORN_PRE()->setCurrentText("NUOVO");
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
  // A fresh table object reads the record again, independent of the window's own.
  items::ITEMS t;
  ASSERT_TRUE(t.GoTo(1));
  EXPECT_EQ(rt::RTrim(t.Text("FORN_PRE")), "FORNITORE SPA");
}

}  // namespace
}  // namespace itemhistory

namespace itemhistory {
namespace {

// "Informazioni statistiche" of both item cards opens the history of the
// card's item, with the card as owner, once the program installs the command.
TEST_F(ItemHistoryWindowTest, TheItemCardsOpenTheHistoryOfTheirItem) {
  data::testsupport::MakeTables(folders_, {"ANAGRAFI", "NPRO", "IVA", "QTASEDE", "DOC", "CODMERC", "CODTIP"});
  // OpenItemHistory is given no environment here, so the years and rights are set in the program's
  // globals.
  shell::Glob().yearList = {"2023", "2024"};
  shell::Glob().workingYear = "2024";
  shell::Glob().rightsLetter = "Z";
  {
    // Before a command is installed, the card's MOVI button must be disabled.
    items::ItemCardOpening opening;
    opening.mode = 2;
    opening.recno = 1;
    opening.code = Code("10");
    items::ITEMFORMG card(opening, nullptr);
    EXPECT_FALSE(card.findChild<QPushButton*>("MOVI")->isEnabled());
  }
  // Installed before the next cards are built, because their button is expected to be enabled
  // right after construction.
  items::SetItemHistoryCommand([](const items::ItemHistoryRequest& r) {
    OpenItemHistory(r.owner, *r.table, r.recno, r.code);
  });
  for (const bool rawMaterial : {false, true}) {
    SCOPED_TRACE(rawMaterial);
    items::ItemCardOpening opening;
    opening.kind = rawMaterial ? "I" : "";
    opening.mode = 2;
    opening.recno = 1;
    opening.code = Code("10");
    std::unique_ptr<ui::DetailDialog> card;
    if (rawMaterial) {
      card = std::make_unique<items::ITEMFORMI>(opening, nullptr);
    } else {
      card = std::make_unique<items::ITEMFORMG>(opening, nullptr);
    }
    // The unique_ptr owns the card; deletion on close would destroy it a second time.
    card->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* movi = card->findChild<QPushButton*>("MOVI");
    ASSERT_TRUE(movi->isEnabled());
    EXPECT_EQ(movi->toolTip().contains("non ancora disponibile"), false);
    QTest::mouseClick(movi, Qt::LeftButton);
    // Found among the card's children, which proves the card owns the window. The click has
    // returned while the window is still open.
    auto* window = card->findChild<ITEMMOVI*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Riepilogo (10) VITE");
    EXPECT_EQ(window->DLMOVI()->rowCount(), 13);
    QTest::keyClick(window, Qt::Key_Escape);
  }
  // An empty function removes the command, which is held outside the fixture and would otherwise
  // remain for later tests.
  items::SetItemHistoryCommand({});
}

}  // namespace
}  // namespace itemhistory

namespace itemhistory {
namespace {

// Keyboard only: the year buttons are reached with Tab and pressed with the
// space bar; Esc closes.
TEST_F(ItemHistoryWindowTest, TheYearsStepByKeyboard) {
  YearFolderSink boxes;
  rt::ScopedMessageSink guard(boxes);
  ITEMMOVI w(nullptr, *table_, 1, Code("10"), Env("Z"));
  w.show();
  w.activateWindow();
  // focusWidget() returns null until a window of the application is active, and the Tab loop sends
  // its keys to that widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* previous = w.findChild<QPushButton*>("ANNOMENO");
  // The limit of 40 turns an unreachable button into a failed assertion instead of an endless
  // loop.
  for (int i = 0; i < 40 && QApplication::focusWidget() != previous; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), previous);
  QTest::keyClick(previous, Qt::Key_Space);
  EXPECT_EQ(w.OKANNO()->text(), "2023");
  // Sent to the focused widget, not to the window, so Esc must work from wherever the focus is.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace itemhistory
