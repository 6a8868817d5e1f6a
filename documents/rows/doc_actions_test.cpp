/*
 * Pins the document rules with tables of cases and literal results. The pure functions are called
 * directly, one causale after another, and compared field by field. The two functions that show
 * messages run under a fixture whose sink records them, so a test can check both the text and the
 * silence. Where a rule depends on order, such as which failed check speaks first, the cases are
 * chosen so that another order would give another result.
 */
#include "documents/rows/doc_actions.h"

#include <gtest/gtest.h>

#include "documents/rows/rows_test_support.h"

namespace documents {
namespace {

using Event = rt::RecordingSink::Event;

TEST(DocActionsTest, ActionDialogByCausale) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"BVO", "GESTORDINI"},     {"BAO", "GESTORDINI"},     {"BVD", "GESTDDTFATTV"},   {"BVF", "GESTDDTFATTV"},
      {"BAD", "GESTDDTFATTA"},   {"BAF", "GESTDDTFATTA"},   {"BVN", "GESTACCREDITO"},  {"BAN", "GESTACCREDITO"},
      {"BVX", ""},               {"SVS", "GESTDIVERSIDDT"}, {"RAI", "GESTDIVERSIDDT"}, {"RAC", "GESTDIVERSI"},
      {"_I_", "GESTDIVERSI"}};
  for (const auto& [causale, dialog] : cases) EXPECT_EQ(ActionDialogOf(causale), dialog) << causale;
}

TEST(DocActionsTest, PrintPlanByDocument) {
  // One row holds the arguments first and the expected plan after them. The rows are filled by
  // position, so a new member has to be added to each row in the same place.
  struct Case {
    const char* causale;
    int code;
    bool stampa;
    const char* cdcausale;
    const char* dcausal;
    const char* st2;
    int ntlab;
    const char* kindCode;
    const char* file;
    bool labels;
    bool issue;
  };
  const Case cases[] = {
      {"BAO", 1, true, "", "", "", 9, "5", "ordine_a", false, false},
      {"BVO", 1, true, "Ordine", "", "", 9, "8", "ordine_v", false, false},
      {"BVO", 1, false, "Fattura Proforma", "", "", 9, "2", "proforma", false, false},
      {"BVO", 1, false, "Preventivo", "", "", 9, "4", "preventivo", false, false},
      // A DDT is issued when printed, never when previewed or issued already.
      {"BVD", 1, true, "", "", "", 9, "6", "ddt", false, true},
      {"BVD", 1, false, "", "", "", 9, "6", "ddt", false, false},
      {"BVD", 1, true, "", "", "P", 9, "6", "ddt", false, false},
      {"BVD", 5, true, "", "", "", 9, "21", "cqd", false, false},
      {"BAD", 1, true, "", "", "", 0, "", "", true, false},
      {"BAD", 1, true, "", "", "", 9, "", "", false, false},
      {"RAC", 1, true, "", "CARICO", "", 1, "", "", true, false},
      {"SVS", 1, true, "", "SCARICO", "", 9, "6", "ddt", false, true},
      // An invoice is issued when previewed; printed on paper it is not.
      {"BVF", 1, false, "", "", "", 9, "1", "fattura", false, true},
      {"BVF", 1, true, "", "", "", 9, "1", "fattura", false, false},
      {"BVF", 5, false, "", "", "", 9, "22", "cqf", false, false},
      {"BAF", 1, true, "", "", "", 9, "", "", true, false},
      {"BVN", 1, false, "", "", "", 9, "3", "nc", false, true},
      {"BAN", 1, true, "", "", "", 9, "3", "nc", false, false},
      {"RA_", 1, true, "", "", "", 9, "", "", false, false},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same expectations.
    SCOPED_TRACE(std::string(c.causale) + " " + std::to_string(c.code) + " " + c.cdcausale);
    // Both trailing flags are true for the whole table, and the loop doesn't look at what they
    // affect; the three checks after it do.
    const PrintPlan p = PlanPrint(c.causale, c.code, c.stampa, c.cdcausale, c.dcausal, c.st2, c.ntlab, true, true);
    EXPECT_EQ(p.kindCode, c.kindCode);
    EXPECT_EQ(p.fileBase, c.file);
    EXPECT_EQ(p.labels, c.labels);
    EXPECT_EQ(p.issue, c.issue);
  }
  EXPECT_TRUE(PlanPrint("BVO", 1, true, "Preventivo", "", "", 9, false, true).noTotals);
  EXPECT_TRUE(PlanPrint("BVF", 1, false, "", "", "", 9, true, false).compact);
  // Compact stays false although lfcomp is passed as true: issuing a transport document always
  // clears it, while the invoice above takes it over.
  EXPECT_FALSE(PlanPrint("BVD", 1, true, "", "", "", 9, true, false).compact);
}

TEST(DocActionsTest, PrintSavesFirstUnlessClosedAndUntouched) {
  EXPECT_TRUE(PrintSavesFirst("R", "", false, false));
  EXPECT_FALSE(PrintSavesFirst("V", "", false, false));
  EXPECT_TRUE(PrintSavesFirst("V", "P", false, false));
  // Differs from the line before only in the administrator flag, which alone turns the save off
  // for a closed document that was issued.
  EXPECT_FALSE(PrintSavesFirst("V", "P", true, false));
  EXPECT_TRUE(PrintSavesFirst("V", "", false, true));
}

TEST(DocActionsTest, LabelJobsOf65Entries) {
  // With no entries the loop never runs, so there is no job at all, not one empty sheet.
  EXPECT_EQ(LabelJobStarts(0), std::vector<int>{});
  EXPECT_EQ(LabelJobStarts(65), std::vector<int>{1});
  // The 66th entry is the first that no longer fits a sheet of 65, so it opens the second job.
  EXPECT_EQ(LabelJobStarts(66), (std::vector<int>{1, 66}));
  EXPECT_EQ(LabelJobStarts(131), (std::vector<int>{1, 66, 131}));
  // Lot labels go 32 to a sheet: no label between 33 and 65 is left out.
  EXPECT_EQ(LabelJobStarts(66, 2), (std::vector<int>{1, 33, 65}));
}

TEST(DocActionsTest, ExchangeFileNameKeepsTheDestinationInsideTheFolder) {
  const rt::Date d = rt::Date::FromYmd(2024, 5, 2);
  EXPECT_EQ(ExchangeFileName(" NEGOZIO ", d, 3600), "wuxexpNEGOZIO202405023600.txt");
  // Dots, slashes and the blank each become one underscore: "../../" gives six, and the name can't
  // leave its folder. The seconds are not padded, so 5 adds a single digit after the date.
  EXPECT_EQ(ExchangeFileName("../../etc/x y", d, 5), "wuxexp______etc_x_y202405025.txt");
  // The accented letter is two bytes in UTF-8, hence two underscores.
  EXPECT_EQ(ExchangeFileName("Città", d, 5), "wuxexpCitt__202405025.txt");
}

TEST(DocActionsTest, ConversionChecksInOrder) {
  struct Case {
    const char* causale;
    const char* stato;
    const char* name;
    const char* site;
    int code;
    const char* message;
    bool stop;
  };
  // The first two rows leave both name and site blank, which proves that the name is asked for
  // first. "RA_" passes with a blank site because of its kind. The closed "BVD" with code 4 is the
  // silent stop: an empty message with the flag set.
  const Case cases[] = {
      {"BVO", "R", "", "", 2, "Inserire il Cliente", true},
      {"BAO", "R", "", "", 2, "Inserire il Fornitore", true},
      {"BVO", "R", "ROSSI", "", 2, "Inserire la Provenienza", true},
      {"BAO", "R", "ROSSI", "", 2, "Inserire la Destinazione", true},
      {"RA_", "R", "ROSSI", "", 4, "", false},
      {"BVO", "V", "ROSSI", "SEDE", 2, "Ordine già evaso", true},
      {"BVD", "V", "ROSSI", "SEDE", 3, "DDT già fatturato", true},
      {"BVF", "V", "ROSSI", "SEDE", 4, "Fattura già incassata", true},
      {"BAF", "V", "ROSSI", "SEDE", 4, "Fattura già saldata", true},
      {"BVD", "V", "ROSSI", "SEDE", 4, "", true},
      {"BVF", "V", "ROSSI", "SEDE", 3, "Fattura già incassata", true},
      {"BAF", "V", "ROSSI", "SEDE", 3, "Fattura già saldata", true},
      {"RAC", "V", "ROSSI", "SEDE", 3, "Movimento già chiuso !", true},
      {"BVO", "R", "ROSSI", "SEDE", 2, "", false},
  };
  for (const Case& c : cases) {
    // Starts as false so that a stop expected as true must really have been written by the call.
    bool stop = false;
    EXPECT_EQ(ConversionCheck(c.causale, c.stato, c.name, c.site, c.code, &stop), c.message) << c.causale;
    EXPECT_EQ(stop, c.stop) << c.causale << " " << c.stato;
  }
}

TEST(DocActionsTest, ConversionTargets) {
  ConversionTarget t = ConvertTo("BVO", kActionToDdt, "", "");
  EXPECT_EQ(t.causale, "BVD");
  EXPECT_TRUE(t.fulfilOrders);
  EXPECT_TRUE(t.stampRows);
  EXPECT_FALSE(t.closing);
  t = ConvertTo("BVD", kActionToInvoice, "", "");
  EXPECT_EQ(t.causale, "BVF");
  EXPECT_FALSE(t.fulfilOrders);
  EXPECT_TRUE(t.stampRows);
  t = ConvertTo("BVF", kActionToClosing, "NOTA DI CREDITO", "");
  EXPECT_EQ(t.causale, "BVN");
  EXPECT_TRUE(t.closing);
  EXPECT_FALSE(t.stampRows);
  EXPECT_EQ(t.stato, "R");
  // The closing text is neither of the two fixed ones, so the target takes class and kind from
  // "RVC" and is born closed with "V".
  t = ConvertTo("SVS", kActionToClosing, "RESO DA CLIENTE", "RVC");
  EXPECT_EQ(t.causale, "RVC");
  EXPECT_TRUE(t.ownCausale);
  EXPECT_EQ(t.stato, "V");
  EXPECT_FALSE(t.stampRows);
  // Kind F stamps the rows even on a closing conversion, unlike the credit note and the "RVC" case
  // above.
  EXPECT_TRUE(ConvertTo("SVS", kActionToClosing, "X", "BVF").stampRows);
}

TEST(DocActionsTest, ConversionProtocolDateStaysInTheWorkingYear) {
  // January 2022 with 2021 still as the working year falls back to the last day of 2021; DTOC
  // shows the year with two digits.
  EXPECT_EQ(rt::DTOC(ConversionProtocolDate(rt::Date::FromYmd(2022, 1, 10), "2021")), "31/12/21");
  EXPECT_EQ(rt::DTOC(ConversionProtocolDate(rt::Date::FromYmd(2021, 6, 10), "2021")), "10/06/21");
}

TEST(DocActionsTest, LotCodeAndTypeChooserStart) {
  // Blanks in front are trimmed before the zeros go in, so "123" fills up to "0000123" behind the
  // date. The next line has seven digits already and gets no padding.
  EXPECT_EQ(AutoLotCode(rt::Date::FromYmd(2022, 3, 5), "         123"), "202203050000123");
  EXPECT_EQ(AutoLotCode(rt::Date::FromYmd(2022, 3, 5), "     1234567"), "202203051234567");
  const std::vector<std::string> types = {"TD01 Fattura", "TD02 Acconto", "TD03 Acconto", "TD04 Nota di Credito",
                                          "TD24 Fattura differita"};
  // With nothing stored, the start is a fixed position, and the list above has TD04 in fourth
  // place to match it.
  EXPECT_EQ(CodfatStart("V", "N", "", types), 4);
  EXPECT_EQ(CodfatStart("V", "F", "", types), 1);
  EXPECT_EQ(CodfatStart("V", "F", "TD24", types), 5);
  EXPECT_EQ(CodfatStart("V", "F", "TD99", types), 0);
  // The code is in the list, yet the answer is 0: the purchase side is turned away before the
  // search.
  EXPECT_EQ(CodfatStart("A", "F", "TD24", types), 0);
}

// Adds nothing to the base fixture; the name only groups the tests that need its table support and
// message sink.
class DocLinesTest : public testsupport::RowsTest {};

TEST_F(DocLinesTest, NonsolpNeedsALineOfGoodsAndPutsTheRecordBack) {
  GIORMAG g;
  // Neither type counts as goods, so the scan has to run to the end of the table, the case that
  // moves the record furthest.
  for (const char* t : {"P", "S"}) {
    ASSERT_TRUE(g.Append());
    g.TIPO(t);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }
  // Parks on a record other than the first, so that a scan which merely returned to the top would
  // be caught.
  g.GoTo(2);
  EXPECT_FALSE(NONSOLP(g));
  EXPECT_EQ(g.RecNo(), 2u);
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"L' ordine contiene solo prestazioni"});
  ASSERT_TRUE(g.Append());
  g.TIPO("I");
  ASSERT_TRUE(g.Commit());
  g.Unlock();
  g.GoTo(1);
  // Drops the error of the first call; without this the final check for silence would fail on an
  // old entry.
  sink_.Clear();
  EXPECT_TRUE(NONSOLP(g));
  EXPECT_EQ(g.RecNo(), 1u);
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(DocLinesTest, TcodeWarnsOnlyOnALineOfAnInvoiceMadeFromADdt) {
  EXPECT_TRUE(TcodeAllowed("F", "   "));
  // A filled protocol alone is not enough: the kind must be F as well for the warning to appear.
  EXPECT_TRUE(TcodeAllowed("D", "          12"));
  // Checked before the refused call, so the single warning compared below can only come from that
  // call.
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_FALSE(TcodeAllowed("F", "          12"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Questa è una fattura differita !\rLavorare sulla tracciabilità dal relativo DDT."});
}

}  // namespace
}  // namespace documents
