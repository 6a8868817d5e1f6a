/*
 * Drives the item prints from the dialog down to the printed file. The dialog tests press keys and
 * set fields, then read back which buttons are enabled and what Choice() returns. The picker test
 * clicks labels on the two sheets. The print tests fill a small ITEMS table, run RunItemPrints
 * with a recording queue and read the resulting PDF as text or as scanned barcodes. The last part
 * opens the dialog from the item list's own button, which needs the print command to be installed
 * first.
 */
#include "itemhistory/item_prints.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "itemhistory/itemhistory_test_support.h"
#include "itemhistory/label_pickers.h"
#include "itemhistory/stampeitems.h"
#include "items/core/barcode.h"
#include "items/core/items.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/testing/wait_for.h"

namespace itemhistory {
namespace {

using testsupport::Code;

// Every button has its key, named in its tooltip: F7 prints, F4 abandons, and
// a disabled button's key does nothing.
TEST(ItemPrintsDialog, ButtonsAnswerTheirKeys) {
  for (const auto& [name, prefix] : {std::pair{"CONFERMA", "F7 - "}, std::pair{"SELEZIONA", "F8 - "},
                                     std::pair{"ANNULLA", "F4 - "}}) {
    STAMPEITEMS d(nullptr, Code("5"), "Laser", {"Tutte le Categorie"}, {"Laser"}, 12);
    EXPECT_TRUE(d.Button(name)->toolTip().startsWith(prefix)) << name;
  }
  // The list mode is the dialog's starting mode, which is why F8 has nothing to open here and F7
  // can confirm without further input.
  STAMPEITEMS d(nullptr, Code("5"), "Laser", {"Tutte le Categorie"}, {"Laser"}, 12);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QTest::keyClick(&d, Qt::Key_F8);  // no labels to pick in the list mode: nothing opens
  EXPECT_TRUE(d.isVisible());
  QTest::keyClick(&d, Qt::Key_F7);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return d.Confirmed(); }, "the dialog confirmed by F7"));  // the key's click runs once the key's own dispatch is over
  // A second dialog, because the first one is already confirmed and could not show that F4 leaves
  // Confirmed() false.
  STAMPEITEMS e(nullptr, Code("5"), "Laser", {"Tutte le Categorie"}, {"Laser"}, 12);
  e.show();
  e.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
  QTest::keyClick(&e, Qt::Key_F4);
  ASSERT_TRUE(zubo::testwait::WaitFor([&] { return !e.isVisible(); }, "the dialog closed by F4"));
  EXPECT_FALSE(e.Confirmed());
}

// The dialog's "Stampa" follows what the chosen mode needs.
TEST(ItemPrintsDialog, StampaFollowsTheChosenMode) {
  // The code goes in right-aligned in 12 characters and must come out in the field as plain "5".
  // The dialog starts as the item list by category, so the code fields are disabled.
  STAMPEITEMS d(nullptr, Code("5"), "Laser", {"Tutte le Categorie", "VITI", "DADI"}, {"Laser", "Etichette"}, 12);
  EXPECT_TRUE(d.Radio("RBRIEP")->isChecked());
  EXPECT_TRUE(d.Radio("RBSELCAT")->isChecked());
  EXPECT_EQ(d.Edit("CFROM_COD")->text(), "5");
  EXPECT_FALSE(d.Edit("CFROM_COD")->isEnabled());
  EXPECT_FALSE(d.Button("SELEZIONA")->isEnabled());
  EXPECT_EQ(d.Box("CBPRINTERS")->currentText(), "Laser");
  struct Case {
    const char* kind;
    const char* mode;
    const char* from;
    const char* to;
    const char* count;
    bool enabled;
  };
  // The rows run one after another on the same dialog, and each sets both radio buttons and the
  // three fields, so nothing carries over. The pair 9 to 12 tells how codes compare: as plain text
  // "12" sorts before "9", but right-aligned in the code width the blank before the 9 sorts before
  // the 1, so 9 to 12 is in order and 12 to 9 is not.
  const Case cases[] = {
      {"RBRIEP", "RBSELCAT", "", "", "1", true},       // a category needs no codes
      {"RBBARCODE", "RBSELCAT", "", "", "2", true},
      {"RBBARCODE", "RBSELCAT", "", "", "", false},    // labels need their count
      {"RBRIEP", "RBSELCOD", "", "9", "1", false},
      {"RBRIEP", "RBSELCOD", "12", "9", "1", false},   // a range out of order
      {"RBETICHETTE", "RBSELCOD", "9", "12", "1", true},
      {"RBRIEP", "RBSELCOD", "9", "12", "", true},     // the list has no count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.mode + " [" + c.from + "-" + c.to + "] " + c.count);
    d.Radio(c.kind)->setChecked(true);
    d.Radio(c.mode)->setChecked(true);
    // setText works on disabled fields too, so the codes can be set in category mode as well.
    d.Edit("CFROM_COD")->setText(c.from);
    d.Edit("CTO_COD")->setText(c.to);
    d.Edit("CNUMERO")->setText(c.count);
    EXPECT_EQ(d.Button("CONFERMA")->isEnabled(), c.enabled);
  }
  d.Radio("RBBARCODE")->setChecked(true);
  d.Radio("RBSELCAT")->setChecked(true);
  d.Box("CBCOD_M")->setCurrentText("DADI");
  d.Edit("CNUMERO")->setText("3");
  // A click on a disabled button does nothing, so the confirmation also proves that these inputs
  // enable it.
  QTest::mouseClick(d.Button("CONFERMA"), Qt::LeftButton);
  ASSERT_TRUE(d.Confirmed());
  EXPECT_EQ(d.Choice().kind, kBarcodeLabels);
  EXPECT_EQ(d.Choice().category, "DADI");
  EXPECT_EQ(d.Choice().copies, "3");
  // No label was picked, so the sheet starts at its first one.
  EXPECT_EQ(d.Choice().firstLabel, 1);
}

// Labels are numbered along the rows. On the sheet of 65, with 5 columns, label 13 is (13 - 1) / 5
// = 2 full rows down and 2 to the right: row 3, column 3. On the sheet of 32, with 4 columns,
// label 5 already opens row 2.
TEST(LabelPickers, TheChosenLabelAndTheBlankOnesBeforeIt) {
  SELAB65 sheet(nullptr);
  EXPECT_EQ(sheet.windowTitle(), "Prima etichetta in stampa");
  EXPECT_EQ(sheet.FTETISEL()->text().toStdString(), "Etichetta selezionata: n° 1 (riga 1, colonna 1)");
  QTest::mouseClick(sheet.Label(13), Qt::LeftButton);
  EXPECT_EQ(sheet.Selected(), 13);
  EXPECT_EQ(sheet.FTETISEL()->text().toStdString(), "Etichetta selezionata: n° 13 (riga 3, colonna 3)");
  int blank = 0;
  // Counts the labels that would stay blank: with 13 chosen, those are 1 to 12.
  for (int n = 1; n <= 65; ++n) blank += sheet.Printed(n) ? 0 : 1;
  EXPECT_EQ(blank, 12);
  QTest::mouseClick(sheet.Label(65), Qt::LeftButton);
  EXPECT_EQ(sheet.FTETISEL()->text().toStdString(), "Etichetta selezionata: n° 65 (riga 13, colonna 5)");
  SELAB32 lots(nullptr);
  EXPECT_EQ(lots.findChild<QPushButton*>("PBLAB33"), nullptr);
  QTest::mouseClick(lots.Label(5), Qt::LeftButton);
  EXPECT_EQ(lots.FTETISEL()->text().toStdString(), "Etichetta selezionata: n° 5 (riga 2, colonna 1)");
  QTest::mouseClick(lots.Label(32), Qt::LeftButton);
  EXPECT_EQ(lots.FTETISEL()->text().toStdString(), "Etichetta selezionata: n° 32 (riga 8, colonna 4)");
  // Shown first, so that being invisible afterwards proves that Escape closed it and not that it
  // was never open.
  lots.show();
  QTest::keyClick(&lots, Qt::Key_Escape);
  EXPECT_FALSE(lots.isVisible());
}

// Four items in two categories, a folder for the printed files and two named printers; the
// recording queue stands in for the system's, so no paper is used.
class ItemPrintsTest : public testsupport::ItemHistoryTest {
 protected:
  void SetUp() override {
    ItemHistoryTest::SetUp();
    // The base class has made the year's tables by now; DOC is added to them.
    data::testsupport::MakeTables(folders_, {"DOC"});
    ASSERT_TRUE(testing_support::WriteFileBytes(root_.file("prog/kvx.jdz"), pdf_test::MakeJpeg(3)));
    env_.report.fontFolder = pdf_test::InstallFolder();
    env_.report.logo = root_.file("prog/kvx.jdz");
    env_.report.today = testsupport::D(2024, 3, 15);
    env_.report.programFolder = root_.file("prog/");
    env_.labels.fontFolder = pdf_test::InstallFolder();
    env_.labels.programFolder = root_.file("prog/");
    env_.labels.printers = {{"Laser", "", "", "", ""}, {"Etichette", "", "", "", ""}};
    env_.labels.defaultPrinter = "Laser";
    env_.allCategories = "Tutte le Categorie";
    // A fixed time, so that the label job's name does not depend on the clock.
    env_.secondsOfDay = 100;
    // Each item serves a check: 1 has a model to print before its description, 2 is of kind "P"
    // and gets no labels, 3 has a description too long for one label line, and 4 lies outside the
    // range 1 to 3.
    Item("1", "I", "VITI", "VITE TESTA TONDA", "GRANDE");
    Item("2", "P", "VITI", "MONTAGGIO", "");
    Item("3", "I", "DADI", "DADO ESAGONALE M8 ZINCATO A CALDO", "");
    Item("4", "I", "DADI", "DADO CIECO", "");
  }
  void Item(const char* code, const char* kind, const char* category, const char* descr, const char* model) {
    Add("ITEMS", folders_.year,
        {{"CODICE", Code(code)}, {"TIPO", std::string(kind)}, {"COD_M", std::string(category)},
         {"DESCRIZ", std::string(descr)}, {"MOD", std::string(model)}, {"UNITA", std::string("PZ")},
         {"LISTINO1", 1.5}});
  }
  static std::string Text(const std::string& pdf) { return testsupport::PdfWords(pdf); }

  ItemPrintsEnv env_;
  testsupport::RecordingQueue queue_;
};

// The item list of a code range and of a category; the list's table keeps
// its order, filter and record.
TEST_F(ItemPrintsTest, TheItemListByCodesAndByCategory) {
  items::ITEMS table;
  // Order, filter and record are set to something other than a fresh table's, so that a print
  // which failed to put back the order or the record would show. The filter hides item 2, yet the
  // report must list MONTAGGIO: the print does not go by the list's filter.
  table.SetOrder("DESCRIZION");
  ASSERT_TRUE(table.SetFilter("TIPO = 'I'"));
  table.GoTo(3);
  ItemPrintChoice choice;
  choice.kind = kItemList;
  choice.fromCode = "1";
  choice.toCode = "3";
  choice.printer = "Laser";
  ASSERT_TRUE(RunItemPrints(table, choice, env_, queue_));
  ASSERT_EQ(queue_.jobs.size(), 1u);
  EXPECT_EQ(queue_.jobs[0].queue, "Laser");
  // The report has a fixed name, so each run below replaces the file and its text has to be read
  // again.
  const std::string pdf = root_.file("prog/PrElIte.pdf");
  EXPECT_TRUE(pdf_test::QpdfChecks(pdf));
  std::string text = Text(pdf);
  for (const char* expected : {"Elenco Articoli", "dal codice 1 al codice 3", "[GRANDE] VITE TESTA TONDA",
                               "MONTAGGIO", "DADO ESAGONALE", "Pag. 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("DADO CIECO"), std::string::npos);
  EXPECT_EQ(table.RecNo(), 3u);
  EXPECT_EQ(table.IndexOrd(), table.OrderNumber("DESCRIZION"));

  // The category comes padded with blanks to 25 characters, as a category list may hold it. The
  // codes 1 to 3 are still in the choice but no longer count: item 4 must now be printed.
  choice.category = "DADI" + std::string(21, ' ');
  ASSERT_TRUE(RunItemPrints(table, choice, env_, queue_));
  text = Text(pdf);
  EXPECT_NE(text.find("Categoria DADI"), std::string::npos) << text;
  EXPECT_NE(text.find("DADO CIECO"), std::string::npos) << text;
  EXPECT_EQ(text.find("VITE"), std::string::npos) << text;

  choice.category = env_.allCategories;
  ASSERT_TRUE(RunItemPrints(table, choice, env_, queue_));
  text = Text(pdf);
  EXPECT_NE(text.find("Categoria VITI"), std::string::npos) << text;
  // Also fails when DADI is missing, since find then returns npos, the largest value.
  EXPECT_LT(text.find("Categoria DADI"), text.find("Categoria VITI"));
}

// Barcode labels from label 13 of a used sheet: 12 positions stay blank,
// services get none, and every label scans as its item.
TEST_F(ItemPrintsTest, BarcodeLabelsFromTheChosenLabel) {
  items::ITEMS table;
  ItemPrintChoice choice;
  choice.kind = kBarcodeLabels;
  choice.fromCode = "1";
  choice.toCode = "3";
  choice.copies = "3";
  choice.printer = "Etichette";
  choice.firstLabel = 13;
  table.SetOrder("CODICE");
  // ItemLabelRows starts at the current record and runs to the end of the table, so the test sets
  // order, scope and position itself.
  table.OrderScope(db::DbServer::kTop, Code("1"));
  table.OrderScope(db::DbServer::kBottom, Code("3"));
  table.GoTop();
  const std::vector<LabelRow> rows = ItemLabelRows(table, choice, false);
  // 12 placeholders before label 13, then 3 copies each of items 1 and 3: 12 + 6 = 18. Item 1
  // takes rows 12 to 14, item 3 rows 15 to 17.
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const LabelRow& r) { return r[0] == "E"; }), 12);
  EXPECT_EQ(rows[12][0], "1");
  // The 22nd character falls inside ZINCATO, so the line ends at the blank before it and the whole
  // word moves to the second line.
  EXPECT_EQ(rows[15][1], "DADO ESAGONALE M8");  // cut at 22 characters a line
  EXPECT_EQ(rows[15][2], "ZINCATO A CALDO");
  // The price with the price decimals of the settings.
  EXPECT_EQ(rows[12][3].find(",") + 6, rows[12][3].size()) << rows[12][3];
  shell::Glob().settings.twoDeci = true;
  // The first call left the table at the end of its scope; without going back to the top there
  // would be no items to read.
  table.GoTop();
  const std::string twoDecimals = ItemLabelRows(table, choice, false)[12][3];
  EXPECT_EQ(twoDecimals.find(",") + 3, twoDecimals.size()) << twoDecimals;
  shell::Glob().settings.twoDeci = false;

  // RunItemPrints takes the range from the choice, so the scope set by hand is removed first.
  table.ClearScope();
  ASSERT_TRUE(RunItemPrints(table, choice, env_, queue_));
  ASSERT_EQ(queue_.jobs.size(), 1u);
  EXPECT_EQ(queue_.jobs[0].queue, "Etichette");
  // The checks above need no outside tool; only the scan is skipped when zbarimg is absent.
  if (pdf_test::Run("command -v zbarimg").empty()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  const std::string path = queue_.jobs[0].path;
  // With -singlefile the picture is named path + ".png", without a page number, which is the name
  // the scan below expects.
  pdf_test::Run("pdftoppm -r 300 -gray -singlefile -png '" + path + "' '" + path + "'");
  // Sorting makes the result independent of the order in which the codes are found. The copies of
  // an item are expected as one line.
  EXPECT_EQ(pdf_test::Run("zbarimg -q '" + path + ".png' | sort"), "CODE-128:1\nCODE-128:3\n");
}

}  // namespace
}  // namespace itemhistory

#include "base/setdiz.h"
#include "items/core/items_test_support.h"
#include "items/item_commands.h"
#include "items/item_list.h"

namespace itemhistory {
namespace {

// The item list's "Stampa" opens the item prints dialog on the current item
// once the program installs the command; until then it stays disabled.
class ItemListPrintTest : public items::testsupport::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    shell::Glob().rightsLetter = "Z";
    shell::SETDIZ();
    // The only item added here, so the dialog opened from the list must show code 7.
    AddItem(Code("7"), "I", "BULLONE");
  }
};

TEST_F(ItemListPrintTest, StampaOpensTheItemPrintsDialog) {
  {
    // A list built before the command is installed, in its own block so that it is gone before the
    // second one is made.
    items::ITEM list({});
    EXPECT_FALSE(list.ButtonEnabled("STAMPA"));
  }
  items::SetItemPrintsCommand(OpenItemPrints);
  items::ITEM list({});
  list.show();
  EXPECT_TRUE(list.ButtonEnabled("STAMPA"));
  std::string from, title;
  bool confirmEnabled = false;
  // Shared, so that the function can pass itself to the timer again while the dialog is not up
  // yet.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&, poll] {
    // Null while no modal window is open, and also when the open one is of another class; in both
    // cases it tries again 10 ms later.
    auto* dialog = qobject_cast<STAMPEITEMS*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(10, *poll);
      return;
    }
    // The values are copied out because the checks run after the dialog has closed. Escape is what
    // lets the click below return.
    title = dialog->windowTitle().toStdString();
    from = dialog->Edit("CFROM_COD")->text().toStdString();
    confirmEnabled = dialog->Button("CONFERMA")->isEnabled();
    QTest::keyClick(dialog, Qt::Key_Escape);
  };
  // Queued before the click: the click returns only when the modal dialog ends, so the poll has to
  // run inside the dialog's own event loop.
  QTimer::singleShot(0, *poll);
  list.Button("STAMPA")->click();
  // Removes the command again, as it would otherwise stay installed for later tests.
  items::SetItemPrintsCommand({});
  EXPECT_EQ(title, "Stampa articoli");
  EXPECT_EQ(from, "7");
  EXPECT_TRUE(confirmEnabled);
}

}  // namespace
}  // namespace itemhistory
