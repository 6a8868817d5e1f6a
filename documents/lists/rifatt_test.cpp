/*
 * Exercises the selection, the summary table and the choice dialog against a small set of
 * documents that SetUp writes for the working year 2024. The selection tests turn the returned
 * record numbers back into document numbers, so the expected lists show both membership and index
 * order. The summary tests feed a selection into FillSummary and then read S_FATT back. The dialog
 * tests drive FATTAZUBO through its controls and CONFERMA, then look at the choice it holds.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "base/demoday.h"
#include "documents/lists/fattazubo.h"
#include "documents/lists/lists_test_support.h"
#include "documents/lists/rifatt_logic.h"
#include "platform/rt/number.h"
#include "registry/anagrafi.h"

namespace documents::lists {
namespace {

// LDOC keeps its default of false, so SelectForReprint takes the branch that filters by date.
RifattChoice Period(const std::string& from, const std::string& to) {
  RifattChoice c;
  c.CFROMDATA = from;
  c.CTODATA = to;
  return c;
}

class RifattTest : public testsupport::ListsTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC", "S_FATT", "ANAGRAFI"});
    shell::Glob().workingYear = "2024";
    // The numbers overlap on purpose: 11/B and credit note 11 share the value 11, and invoice 12
    // and DDT 12 the value 12, so a selection that ignored the kind would return too many. Invoice
    // 13, on day 20, lies outside the period ending on the 10th.
    Doc("BVF", "ROSSI", "10", 5, 100, 22, 10, "");
    Doc("BVF", "ROSSI", "11/B", 6, 0, 0, 0, "");
    Doc("BVN", "ROSSI", "11", 7, 50, 11, 0, "");
    Doc("BVF", "BIANCHI", "12", 8, 10, 0, 0, "P");
    Doc("BVF", "BIANCHI", "13", 20, 10, 0, 0, "");
    Doc("BVD", "ROSSI", "12", 6, 1, 0, 0, "");
    // Only ROSSI gets a registry record; BIANCHI has none, which later shows as a summary row with
    // a blank name.
    registry::ANAGRAFI a;
    ASSERT_TRUE(a.Append());
    a.NOME("ROSSI");
    a.RAGSOC("ROSSI MARIO SRL");
    ASSERT_TRUE(a.Commit());
    a.Unlock();
  }
  void Doc(const std::string& causale, const std::string& nome, const std::string& number, int day, double importo,
           double iva, double sconto, const std::string& sez) {
    MOVIDOC t;
    AddHeader(t, {causale, nome, number, "", "", day});
    // The record to complete is taken to be the last one, where AddHeader has just put it. The
    // number is written again right-aligned in 15, and the cost is 30 on every document.
    t.GoBottom();
    ASSERT_TRUE(t.RLock());
    t.NUMDOC(rt::PadL(number, 15));
    t.IMPORTO(importo);
    t.IVA(iva);
    t.SCONTO(sconto);
    t.COSTO(30);
    t.SEZ(sez);
    ASSERT_TRUE(t.Commit());
    t.Unlock();
  }
  std::vector<std::string> Numbers(const std::vector<uint32_t>& recnos) {
    // A second MOVIDOC does the reading, so the position and order of the list under test are not
    // disturbed by the check itself.
    MOVIDOC t({}, true, true);
    std::vector<std::string> out;
    for (uint32_t r : recnos) {
      t.GoTo(r);
      out.push_back(rt::AllTrim(t.NUMDOC()));
    }
    return out;
  }
};

TEST_F(RifattTest, PeriodTakesInvoicesAndCreditNotesNumbersOnlyThePagesKind) {
  MOVIDOC list;
  list.SetOrder("CDATA");
  RifattChoice period;
  period.CFROMDATA = "01/01/24";
  period.CTODATA = "10/01/24";
  // Credit note 11 is of day 7 and invoice 12 of day 8, yet the note comes last: the CDATA order
  // groups by document kind before date.
  EXPECT_EQ(Numbers(SelectForReprint(list, "V", "F", period)), (std::vector<std::string>{"10", "11/B", "12", "11"}));
  period.CNOME_SEL = "BIANCHI";
  EXPECT_EQ(Numbers(SelectForReprint(list, "V", "F", period)), (std::vector<std::string>{"12"}));
  EXPECT_EQ(Numbers(SelectForReprint(list, "V", "D", Period("01/01/24", "31/12/24"))),
            (std::vector<std::string>{"12"}));
  RifattChoice numbers;
  numbers.LDOC = true;
  numbers.CFROMDOC = rt::PadL("10", 15);
  numbers.CTODOC = rt::PadL("12", 15);
  // 11/B passes as 11, between 10 and 12. Credit note 11 and DDT 12 have fitting numbers but keys
  // outside the BVF scope.
  EXPECT_EQ(Numbers(SelectForReprint(list, "V", "F", numbers)), (std::vector<std::string>{"10", "11/B", "12"}));
  // The list keeps its order.
  EXPECT_EQ(list.OrderName(list.IndexOrd()), "CDATA");
}

TEST_F(RifattTest, TheSummaryNegatesCreditNotesAndNamesSections) {
  MOVIDOC list;
  const RifattChoice period = Period("01/01/24", "10/01/24");
  ASSERT_TRUE(FillSummary(list, SelectForReprint(list, "V", "F", period)));
  // FillSummary's own table object is destroyed when it returns, so S_FATT can be opened again
  // here.
  std::unique_ptr<data::DataTable> s = data::OpenTable("S_FATT", {}, true, true);
  std::vector<std::string> rows;
  for (s->GoTop(); !s->Eof(); s->Skip(1)) {
    rows.push_back(rt::AllTrim(s->Text("NUMDOC")) + " " + rt::AllTrim(s->Text("RAG_SOC")) + " " +
                   rt::Str(s->Num("IMPORTO_S"), 7, 2) + " " + rt::Str(s->Num("IVA_S"), 6, 2) + " " +
                   rt::Str(s->Num("COSTOT"), 6, 2));
  }
  // Invoice 10 has a discount of 10: 100 becomes 90.00 and VAT 22 becomes 19.80, while the cost
  // stays 30.00. Section P turns 12 into 12-P. The credit note turns all three amounts negative,
  // the cost included.
  EXPECT_EQ(rows, (std::vector<std::string>{"10 ROSSI MARIO SRL   90.00  19.80  30.00",
                                            "11/B ROSSI MARIO SRL    0.00   0.00  30.00",
                                            "12-P    10.00   0.00  30.00",
                                            "11 ROSSI MARIO SRL  -50.00 -11.00 -30.00"}));
}

TEST_F(RifattTest, TheCollectionsCarryEachDocumentsPaymentKind) {
  MOVIDOC list;
  const std::vector<uint32_t> recnos = SelectForReprint(list, "V", "F", Period("01/01/24", "10/01/24"));
  ASSERT_FALSE(recnos.empty());
  list.GoTo(recnos[0]);
  // The payment kind is set after the selection, which is fine because the selection holds record
  // numbers and FillSummary reads the fields afresh.
  ASSERT_TRUE(list.RLock());
  list.CCAUSAL("BONIFICO");
  ASSERT_TRUE(list.Commit());
  list.Unlock();
  ASSERT_TRUE(FillSummary(list, recnos, true));
  std::unique_ptr<data::DataTable> s = data::OpenTable("S_FATT", {}, true, true);
  // Rows are appended in the order of recnos, so the first one belongs to the document just
  // changed.
  s->GoTop();
  EXPECT_EQ(rt::AllTrim(s->Text("NM")), "BONIFICO");
}

TEST_F(RifattTest, TheDialogOffersWhatTheSideKindAndProgramAllow) {
  {
    FATTAZUBO d(nullptr, "A", "F", {"VERDI"}, "", true, true);
    EXPECT_EQ(d.windowTitle(), "Riepilogo fatture acquisto");
    EXPECT_FALSE(d.Radio("RB_RISTA")->isEnabled());
    EXPECT_FALSE(d.Check("CBSELDOC")->isEnabled());
    // On the purchase side the number range is disabled until the summary is chosen.
    d.Radio("RB_RIEP")->click();
    EXPECT_TRUE(d.Check("CBSELDOC")->isEnabled());
    d.Check("CBSELDOC")->click();
    EXPECT_FALSE(d.Check("CBSELPER")->isChecked());
    d.FromDoc()->setText("3");
    d.ToDoc()->setText("9");
    d.CONFERMA(true);
    ASSERT_TRUE(d.Choice());
    EXPECT_EQ(d.Choice()->CTSTAMPA, "R");
    EXPECT_TRUE(d.Choice()->LDOC);
    // The collections beside the summary, on either side.
    ASSERT_TRUE(d.Radio("RB_INCA")->isEnabled());
    d.Radio("RB_INCA")->click();
    // The same dialog is confirmed a second time; the new choice replaces the first, while the
    // number range typed earlier is kept and comes back padded to 15.
    d.CONFERMA(true);
    EXPECT_EQ(d.Choice()->CTSTAMPA, "I");
    EXPECT_EQ(d.Choice()->CTODOC, rt::PadL("9", 15));
    EXPECT_FALSE(d.Choice()->LSTAMPA);
  }
  {
    FATTAZUBO d(nullptr, "V", "D", {"ROSSI"}, "", true, false);
    EXPECT_EQ(d.windowTitle(), "Stampa DDT vendita");
    EXPECT_TRUE(d.Radio("RB_RISTA")->isChecked());
    EXPECT_FALSE(d.Radio("RB_INCA")->isEnabled());
    EXPECT_FALSE(d.Check("CBDATAORA")->isHidden());
    d.Subjects()->setCurrentText("ROSSI");
    d.Check("CBSELPER")->click();  // neither selection: the year to date
    d.CONFERMA(false);
    ASSERT_TRUE(d.Choice());
    EXPECT_EQ(d.Choice()->CTSTAMPA, "P");
    EXPECT_EQ(d.Choice()->CNOME_SEL, "ROSSI");
    // With the period box cleared, the start falls back to 1 January of the working year, 2024.
    EXPECT_EQ(d.Choice()->CFROMDATA, "01/01/24");
    EXPECT_TRUE(d.Choice()->LDESEXT);
  }
  {
    // Without the document printing no output can be chosen.
    FATTAZUBO d(nullptr, "V", "F", {}, "", false, false);
    d.CONFERMA(false);
    EXPECT_FALSE(d.Choice());
  }
}

// The period's boxes hold whole dates: the default end of a past working
// year is its 31 December, never cut to 31/12/20, and a date typed after
// Tab as eight digits is the date.
TEST_F(RifattTest, ThePeriodsBoxesHoldWholeDates) {
  ASSERT_EQ(shell::Glob().workingYear, "2024");
  // The expected end of 31 December holds for a working year that is already past, so the test
  // first makes sure that the current day is not in 2024.
  ASSERT_NE(shell::DEMODAY().Year(), 2024);
  FATTAZUBO d(nullptr, "V", "D", {"ROSSI"}, "", true, false);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  ASSERT_TRUE(d.Check("CBSELPER")->isChecked());
  d.CONFERMA(false);
  ASSERT_TRUE(d.Choice());
  EXPECT_EQ(rt::CTOD(d.Choice()->CFROMDATA), rt::Date::FromYmd(2024, 1, 1));
  EXPECT_EQ(rt::CTOD(d.Choice()->CTODATA), rt::Date::FromYmd(2024, 12, 31));
  d.show();  // the confirmation closed it
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  auto* from = d.findChild<QLineEdit*>("CFROMDATA");
  // Focus given with the Tab reason makes a QLineEdit select its whole text, so the typed digits
  // replace the default date instead of being added to it.
  from->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(from, "01022024");
  // Tab leaves the box before the confirmation; the digits read day first, so 01022024 is 1
  // February 2024.
  QTest::keyClick(from, Qt::Key_Tab);
  d.CONFERMA(false);
  ASSERT_TRUE(d.Choice());
  EXPECT_EQ(rt::CTOD(d.Choice()->CFROMDATA), rt::Date::FromYmd(2024, 2, 1));
}

}  // namespace
}  // namespace documents::lists
