/*
 * Runs PrintInventoryCheck against real tables and reads the resulting PDF back as text. The cases
 * cover the content of a one-page print, what is repeated on later pages, and the two outcomes in
 * which nothing may reach the printer.
 */
#include "warehouse/stock/prverig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "warehouse/stock/giacm.h"
#include "warehouse/stock/magaver_logic.h"
#include "warehouse/stock/report_test_support.h"

namespace warehouse {
namespace {

using Event = rt::RecordingSink::Event;

class PrverigTest : public testsupport::ReportTest {
 protected:
  // Writes through a table object of its own and commits, so the rows are there for the GIACM
  // object that each test prints from.
  void AddRow(const std::string& code, double book, double count) {
    GIACM t;
    ASSERT_TRUE(t.Append());
    t.CODICE(code);
    t.DESCRIZ("ARTICOLO " + code);
    t.GIACENZA(book);
    t.RIL(count);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  std::string File() const { return env_.programFolder + "PrVeriG.pdf"; }
};

TEST_F(PrverigTest, CountedRowsOnOnePage) {
  AddRow("A1", 5, 5);
  AddRow("A2", 1234, 1231);
  AddRow("A3", 0, 2);
  AddRow("A4", 7, 0);  // not counted: not on this tab
  GIACM rows;
  InventoryCheck check(rows);
  check.SelectTab(CheckTab::kCounted);
  rows.GoTop();
  // Moves off the first row, so that the position check after the print cannot pass merely because
  // the table was left at its top.
  rows.Skip();
  const uint32_t before = rows.RecNo();
  ASSERT_TRUE(PrintInventoryCheck(env_, rows, SelectionCaption(CheckTab::kCounted), "SEDE A   "));
  EXPECT_EQ(rows.RecNo(), before);
  ASSERT_EQ(printed_, std::vector<std::string>{File()});
  const std::string text = Text(File());
  EXPECT_NE(text.find("Verifica Giacenza SEDE A"), std::string::npos);
  EXPECT_NE(text.find("Articoli verificati"), std::string::npos);
  EXPECT_NE(text.find("Codice"), std::string::npos);
  EXPECT_NE(text.find("1.234"), std::string::npos);
  // Row A2: 1231 counted minus 1234 in stock, while the stock itself appears above with a
  // thousands separator.
  EXPECT_NE(text.find("-3"), std::string::npos);
  EXPECT_EQ(text.find("A4"), std::string::npos);
  // Looks for a second form feed, the page separator in the extracted text.
  EXPECT_EQ(text.find("\f", text.find("\f") + 1), std::string::npos);  // one page
  EXPECT_NE(text.find("Pag. 1"), std::string::npos);
}

TEST_F(PrverigTest, LaterPagesRepeatOnlyTheHeading) {
  // 80 rows of 4 mm take 320 mm, more than one portrait page can hold.
  for (int i = 0; i < 80; ++i) AddRow("C" + std::to_string(100 + i), i, i + 1);
  GIACM rows;
  ASSERT_TRUE(PrintInventoryCheck(env_, rows, SelectionCaption(CheckTab::kAll), ""));
  const std::string text = Text(File());
  const size_t second = text.find("Pag. 2");
  ASSERT_NE(second, std::string::npos);
  // The footer's "Pag. 1" comes after the first page's title lines, so the text from here on
  // should hold the selection caption only if a later page repeated it.
  const std::string later = text.substr(text.find("Pag. 1"));
  EXPECT_EQ(later.find("Tutti gli articoli"), std::string::npos);
  EXPECT_NE(later.find("Descrizione"), std::string::npos);
}

TEST_F(PrverigTest, NothingSelectedOrAFailedDrawingPrintsNothing) {
  GIACM rows;
  EXPECT_FALSE(PrintInventoryCheck(env_, rows, SelectionCaption(CheckTab::kAll), ""));
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{"Nessun dato è stato selezionato !"});
  AddRow("A1", 5, 4);
  // An older print of the same report is not printed in place of a failed one.
  ASSERT_TRUE(PrintInventoryCheck(env_, rows, SelectionCaption(CheckTab::kAll), ""));
  // Forgets the successful print, so that any entry found below would come from the failed one.
  printed_.clear();
  // The footer needs the logo, so a missing image file makes the drawing fail.
  env_.logo = root_.file("prog/missing.jdz");
  EXPECT_FALSE(PrintInventoryCheck(env_, rows, SelectionCaption(CheckTab::kAll), ""));
  EXPECT_TRUE(printed_.empty());
  EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
}  // namespace warehouse
