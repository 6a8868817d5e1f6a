/*
 * Drives the VAT code window, the picker and the replacement dialog with typed keys, clicks and
 * emitted signals. The results are checked in three places: the boxes, the rows read back from the
 * tables, and the messages that sink_ records. Messages pile up in sink_ during a test, so a check
 * either counts them all, takes the last one or clears the sink first. The tests count on finding
 * no codes stored at the start; those that need rows append them before the window opens. Whatever
 * the windows do by queued updates is waited for, not checked at once.
 */
#include "tables/aliiva.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "data/datatable.h"
#include "platform/rt/text.h"
#include "data/record_write.h"
#include "platform/testing/wait_for.h"
#include "tables/tables_gui_test_support.h"
#include "ui/vantissle.h"

namespace tables {
namespace aliiva_test {

using Event = rt::RecordingSink::Event;
using zubo::testwait::WaitFor;

class AliivaWindowTest : public testsupport::CodeTablesTest {};

// Follows one code from the menu command to the stored row, then tries to enter it a second time.
// The window must be active before the focus checks, since hasFocus is false in an inactive
// window.
TEST_F(AliivaWindowTest, AddACodeWithItsNatureFromTheMenuWindow) {
  QMdiArea area;
  area.resize(1000, 600);
  area.show();
  OpenIvaWindow(&area);
  ASSERT_EQ(area.subWindowList().size(), 1);
  auto* window = qobject_cast<ALIIVA*>(area.subWindowList().front()->widget());
  ASSERT_NE(window, nullptr);
  area.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
  EXPECT_FALSE(window->ButtonEnabled("ELIMINA"));
  EXPECT_EQ(window->CDETRAIBILE()->text(), "S");
  EXPECT_FALSE(window->CBNATIVA()->isEnabled());

  EXPECT_TRUE(window->CCOD_IVA()->hasFocus());
  // Typed in lower case on purpose: the code and the description must reach the table in capitals.
  QTest::keyClicks(window->CCOD_IVA(), "n4");
  QTest::keyClicks(window->CDESCRIZ(), "esente art. 10");
  window->CALIQUOTA()->setFocus();
  QTest::keyClicks(window->CALIQUOTA(), "0");
  window->CDETRAIBILE()->setFocus();  // leaving the rate asks for a nature
  ASSERT_TRUE(window->CBNATIVA()->isEnabled());
  // Enabled but still on the first entry: the zero rate opens the box and leaves the choice to the
  // user.
  EXPECT_EQ(window->CBNATIVA()->currentIndex(), 0);
  window->CBNATIVA()->setCurrentIndex(9);  // "N4 Esente da IVA"
  window->Button("SALVA")->click();

  window->Table().GoTop();
  // The fields come back padded to their width, so "N4" is compared as "N4  "; the longer
  // description is trimmed instead.
  EXPECT_EQ(window->Table().COD_IVA(), "N4  ");
  EXPECT_EQ(rt::RTrim(window->Table().DESCRIZ()), "ESENTE ART. 10");
  EXPECT_EQ(window->Table().NAT(), "N4  ");
  EXPECT_EQ(window->CCOD_IVA()->text(), "");
  EXPECT_TRUE(window->CCOD_IVA()->hasFocus());
  // The first code can be deleted at once: the buttons follow by a queued update.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->ButtonEnabled("ELIMINA"); }, 20000));

  // The same code again: refused, what was typed stays.
  QTest::keyClicks(window->CCOD_IVA(), "N4");
  // A description unlike the stored one shows that the refusal rests on the code alone, and that
  // the typed text survives it.
  QTest::keyClicks(window->CDESCRIZ(), "ALTRO");
  QTest::keyClicks(window->CALIQUOTA(), "22");
  window->Button("SALVA")->click();
  EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Codice I.V.A. già inserito"}));
  EXPECT_EQ(window->CDESCRIZ()->text(), "ALTRO");
  window->Button("ABBANDONA")->click();
  EXPECT_TRUE(QTest::qWaitFor([&area] { return area.subWindowList().isEmpty(); }, 20000));
}

// Rates as the user types them, saved with Enter, read back from the table.
TEST_F(AliivaWindowTest, RatesTakeTheDecimalCommaOrPoint) {
  ALIIVA window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  struct Case {
    const char* code;
    const char* keys;
    double stored;
  };
  // Both separators must give the same number, and either side of the comma may be missing: "4,"
  // is 4.0 and ",5" is 0.5. 99,99 is the top of the accepted range.
  for (const Case& c : {Case{"R1", "7,5", 7.5}, Case{"R2", "7.5", 7.5}, Case{"R3", "22", 22.0},
                        Case{"R4", "4,", 4.0}, Case{"R5", ",5", 0.5}, Case{"R6", "99,99", 99.99}}) {
    // All cases go through the same entry row, so each one also relies on the save before it
    // having emptied the boxes; otherwise "R2" would be typed after "R1".
    window.CCOD_IVA()->setFocus();
    QTest::keyClicks(window.CCOD_IVA(), c.code);
    QTest::keyClicks(window.CDESCRIZ(), QString("ALIQUOTA ") + c.code);
    window.CALIQUOTA()->setFocus();
    QTest::keyClicks(window.CALIQUOTA(), c.keys);
    // Return in the rate box saves the row, with no click on SALVA.
    QTest::keyClick(window.CALIQUOTA(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor(
        [&] {
          // A new table object for each poll, so the wait ends on what another reader of the file
          // finds, not on the window's own record.
          IVA stored({}, true, true);
          stored.SetOrder("COD_IVA");
          return stored.Seek(db::Value(std::string(c.code)));
        },
        std::string("the row of ") + c.code + " stored"));
    IVA iva({}, true, true);
    iva.SetOrder("COD_IVA");
    ASSERT_TRUE(iva.Seek(db::Value(std::string(c.code)))) << c.keys;
    EXPECT_DOUBLE_EQ(iva.ALIQUOTA(), c.stored) << c.keys;
  }
  EXPECT_TRUE(sink_.Texts(Event::Error).empty());
}

// What the row refuses names its box and puts the focus there.
TEST_F(AliivaWindowTest, AnEmptyBoxIsNamedAndFocused) {
  ALIIVA window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Code and rate are both empty here, and the message names the code: the boxes are refused one
  // at a time, the code before the rate.
  QTest::keyClicks(window.CDESCRIZ(), "SENZA CODICE");
  QTest::keyClick(window.CDESCRIZ(), Qt::Key_F5);
  EXPECT_TRUE(WaitFor([&] { return !sink_.Texts(Event::Error).empty(); }, "the empty code refused"));
  EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Il campo \"Codice\" non può essere vuoto !"}));
  EXPECT_TRUE(window.CCOD_IVA()->hasFocus());
  QTest::keyClicks(window.CCOD_IVA(), "SC");
  // The description is still there from the first attempt, so the next refusal is the rate's. An
  // empty rate is not taken as 0, which would be a valid rate.
  QTest::keyClick(window.CCOD_IVA(), Qt::Key_Return);
  EXPECT_EQ(sink_.Texts(Event::Error).back(), "Inserire un'aliquota da 0 a 99,99 !");
  EXPECT_TRUE(window.CALIQUOTA()->hasFocus());
  // Neither refused attempt left a row behind: after GoTop an empty table is at its end.
  window.Table().GoTop();
  EXPECT_TRUE(window.Table().Eof());
}

// Two table objects on one file: each browser shows what the file holds.
TEST_F(AliivaWindowTest, TwoWindowsShowTheSameCodes) {
  ALIIVA first;
  first.show();
  // The keys are sent straight to each box, so this test needs neither an active window nor the
  // focus.
  QTest::keyClicks(first.CCOD_IVA(), "22");
  QTest::keyClicks(first.CDESCRIZ(), "IVA 22");
  QTest::keyClicks(first.CALIQUOTA(), "22");
  first.SALVA();
  ALIIVA second;
  second.show();
  // The second window finds the row when it opens, while the first has to show the row it has just
  // added itself.
  EXPECT_TRUE(WaitFor(
      [&] { return first.Browser()->model()->rowCount() == 1 && second.Browser()->model()->rowCount() == 1; },
      "the stored row in both windows"));
  EXPECT_EQ(first.Browser()->model()->rowCount(), 1);
  EXPECT_EQ(second.Browser()->model()->rowCount(), 1);
  // Column 2 is the rate, shown with a decimal comma and two decimals: 22 becomes "22,00".
  EXPECT_EQ(second.Browser()->model()->index(0, 2).data().toString().trimmed(), "22,00");
}

TEST_F(AliivaWindowTest, MissingNatureWarningAndPickerWithExactRate) {
  {
    // Rate 0 without a nature is what the warning is about; the 5.5 code below has none either but
    // raises no warning. The block ends this table object before the window opens its own.
    IVA iva;
    ASSERT_EQ(data::AppendRecord(iva, [&](db::DbServer&) {
                return iva.COD_IVA("ES") && iva.DESCRIZ("ESENTE") && iva.ALIQUOTA(0) && iva.DETRAIBILE("S");
              }),
              data::WriteResult::kWritten);
    ASSERT_EQ(data::AppendRecord(iva, [&](db::DbServer&) {
                return iva.COD_IVA("5.5") && iva.DESCRIZ("AGRICOLA") && iva.ALIQUOTA(5.5) && iva.DETRAIBILE("N");
              }),
              data::WriteResult::kWritten);
  }
  {
    // Never shown: the warning comes from building the window, and a single one is expected for
    // the two codes.
    ALIIVA window;
    EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    EXPECT_TRUE(window.ButtonEnabled("ELIMINA"));
  }

  FINDIVA picker(nullptr);
  EXPECT_EQ(picker.windowTitle(), "Selezione Articolo Iva");
  picker.show();
  // Selecting row 0 before the rows are there would choose nothing, and the results would stay
  // empty.
  ASSERT_TRUE(WaitFor([&] { return picker.Browser()->model()->rowCount() > 0; }, "the picker's rows"));
  picker.Browser()->selectRow(0);  // by description: AGRICOLA first
  picker.Button("SALVA")->click();
  EXPECT_EQ(picker.Code(), "5.5 ");
  EXPECT_DOUBLE_EQ(picker.Rate(), 5.5);
  EXPECT_EQ(picker.Deductible(), "N");
}

// A code stored with a generic nature shows it as it is; a double click
// on it asks for its sub-nature, which the save writes.
TEST_F(AliivaWindowTest, AGenericNatureIsShownAsStoredAndAsksForItsSubNature) {
  {
    IVA iva;
    ASSERT_EQ(data::AppendRecord(iva, [&](db::DbServer&) {
                return iva.COD_IVA("N3") && iva.DESCRIZ("NON IMPONIBILE") && iva.ALIQUOTA(0) && iva.NAT("N3");
              }),
              data::WriteResult::kWritten);
  }
  ALIIVA window;
  window.show();
  EXPECT_TRUE(WaitFor([&] { return !sink_.Texts(Event::Warning).empty(); }, "the generic nature's warning"));
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("Gli articoli Iva N3 hanno una 'Natura' generica"), std::string::npos);
  EXPECT_EQ(window.Browser()->model()->index(0, 4).data().toString().trimmed(), "N3");
  // Cleared so that the count below covers just the warning raised by the double click.
  sink_.Clear();
  emit window.Browser()->cellDoubleClicked(0, 4);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(window.CCOD_IVA()->text(), "N3");
  EXPECT_TRUE(window.CBNATIVA()->isEnabled());
  // Index -1 is no choice at all: the stored generic N3 is not offered as an answer, so saving
  // straight away is refused.
  EXPECT_EQ(window.CBNATIVA()->currentIndex(), -1);
  window.Button("SALVA")->click();  // no sub-nature chosen: refused
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);
  window.CBNATIVA()->setCurrentIndex(4);  // "N3.2 ..."
  window.Button("SALVA")->click();
  // Read through a separate table object. One live record means that the save changed the stored
  // code and did not add a second one.
  IVA iva({}, true, true);
  iva.GoTop();
  EXPECT_EQ(iva.NAT(), "N3.2");
  EXPECT_EQ(iva.CountLive(), 1u);
  EXPECT_EQ(window.CCOD_IVA()->text(), "");
  EXPECT_TRUE(window.Browser()->model()->index(0, 4).data().toString().startsWith("N3.2 "));
}

TEST_F(AliivaWindowTest, BulkReplacementFromTheWindow) {
  {
    IVA iva;
    for (const auto& [code, rate] : {std::pair{"20", 20.0}, std::pair{"22", 22.0}}) {
      ASSERT_EQ(data::AppendRecord(iva, [&](db::DbServer&) {
                  return iva.COD_IVA(code) && iva.DESCRIZ(std::string("IVA ") + code) && iva.ALIQUOTA(rate);
                }),
                data::WriteResult::kWritten);
    }
    // The item carries the old code and no rate, so both the new code and the 22 checked at the
    // end must come from the replacement.
    std::unique_ptr<data::DataTable> items = data::OpenTable("ITEMS");
    ASSERT_EQ(data::AppendRecord(*items, [](db::DbServer& t) { return t.FieldPut("COD_IVA", db::Value(std::string("20"))); }),
              data::WriteResult::kWritten);
  }
  IVA current;
  current.SetOrder("COD_IVA");
  current.GoTop();  // "20"
  ELABIVA dialog(nullptr, current);
  dialog.show();
  dialog.Button("CONFERMA")->click();
  EXPECT_EQ(sink_.Texts(Event::Warning).back(), "Selezionare il nuovo regime iva !");
  dialog.CBDES()->setCurrentIndex(dialog.CBDES()->findText("IVA 22"));
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // test emits it to have the dialog take the new code.
  emit dialog.CBDES()->activated(dialog.CBDES()->currentIndex());
  EXPECT_EQ(dialog.CCOD_IVAN()->text(), "22  ");
  // Leaves the registry out, so the replacement covers the items alone.
  dialog.CBCLI()->setChecked(false);
  dialog.Button("CONFERMA")->click();
  EXPECT_TRUE(dialog.isVisible());
  std::unique_ptr<data::DataTable> items = data::OpenTable("ITEMS");
  items->GoTop();
  EXPECT_EQ(std::get<std::string>(items->FieldGet("COD_IVA")), "22  ");
  EXPECT_DOUBLE_EQ(std::get<double>(items->FieldGet("ALI_IVA")), 22);
}

}  // namespace aliiva_test
}  // namespace tables
