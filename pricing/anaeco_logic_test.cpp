/*
 * Follows the conditions of a subject from the dialog's values to the stored record. The channel
 * and IBAN tests are plain calls on text. The fixture tests take the dialog's path: load the
 * conditions, change some, check them, save, then read the subject back through another table
 * object. Refusals under a lock come from a second table object that holds the same record.
 */
#include "pricing/anaeco_logic.h"

#include <gtest/gtest.h>

#include "pricing/gruppi_logic.h"
#include "pricing/pricing_test_support.h"
#include "tables/core/pagamen.h"
#include "tables/core/picklists.h"

namespace pricing {
namespace {

using db::Value;
using Event = rt::RecordingSink::Event;

TEST(EInvoice, ChannelBoxes) {
  EXPECT_EQ(GFATEL(2).label, "Cod. Ufficio");
  EXPECT_TRUE(GFATEL(2).codeEnabled);
  EXPECT_FALSE(GFATEL(2).pecEnabled);
  EXPECT_EQ(GFATEL(4).code, "0000000");
  EXPECT_FALSE(GFATEL(4).codeEnabled);
  EXPECT_EQ(GFATEL(5).label, "Cod. cliente");
  EXPECT_TRUE(GFATEL(3).pecEnabled);
  EXPECT_FALSE(GFATEL(1).label.has_value());
  EXPECT_EQ(FatelPosition("B2C"), 4);
  EXPECT_EQ(FatelPosition("altro"), 0);
}

// The channel decides before the typed texts do: "B2C" turns "ABC" into zeros, while "P.A." keeps
// the code and stores "S" even when the split flag is false. A code of blanks counts as none, and
// a supplier loses code, PEC and split payment whatever was typed.
TEST(EInvoice, NormalisedBeforeStoring) {
  const struct {
    const char* what;
    bool customer;
    int position;
    const char *piva, *code, *pec;
    bool spay;
    const char *codpa, *expectedSpay, *expectedPec;
    bool warns;
  } cases[] = {
      {"none", true, 0, "IT", "ABC", "x@pec.it", false, "", "I", "", false},
      {"P.A. always split", true, 2, "IT", "UFF123", "", false, "UFF123", "S", "", false},
      {"P.A. without office", true, 2, "IT", "  ", "", true, "", "S", "", true},
      {"B2C", true, 4, "IT", "ABC", "", false, "0000000", "I", "", false},
      {"B2B no code no PEC", true, 3, "IT", "", "", false, "", "I", "", true},
      {"B2B zeros and PEC", true, 3, "IT", "0000000", "a@pec.it", false, "0000000", "I", "a@pec.it", false},
      {"B2B foreign", true, 3, "DE", "ABC", "", false, "XXXXXXX", "I", "", false},
      {"Filconad blank country", true, 5, "", "", "", true, "XXXXXXX", "S", "", false},
      {"supplier", false, 3, "IT", "ABC", "p", true, "", "I", "", false},
  };
  for (const auto& c : cases) {
    const EInvoice e = NormaliseEInvoice(c.customer, c.position, c.piva, c.code, c.pec, c.spay);
    EXPECT_EQ(e.codpa, c.codpa) << c.what;
    EXPECT_EQ(e.spay, c.expectedSpay) << c.what;
    EXPECT_EQ(e.pec, c.expectedPec) << c.what;
    EXPECT_EQ(!e.warning.empty(), c.warns) << c.what;
  }
}

// An IBAN is cut every four characters: the 27 of the Italian one fill six boxes and leave "456"
// for the seventh, while the 31 of the Maltese one reach an eighth box with "01S".
TEST(Iban, BoxesOfStoredIbansAndTheItalianEighthAndNinth) {
  const auto it = SplitIban("IT60X0542811101000000123456");
  EXPECT_EQ(it[0], "IT60");
  EXPECT_EQ(it[6], "456");
  EXPECT_EQ(it[7], "");
  const auto de = SplitIban("MT84MALT011000012345MTLCAST001S");
  EXPECT_EQ(de[7], "01S");
  // A foreign IBAN turned Italian in the first box: the hidden boxes are dropped.
  auto typed = de;
  typed[0] = "IT60";
  const auto cleared = IbanBoxesForCountry(typed);
  EXPECT_EQ(cleared[7], "");
  EXPECT_EQ(cleared[8], "");
  EXPECT_EQ(IbanBoxesForCountry(de)[7], "01S");
}

// Gives each test one subject paying by "RB30" and the lookup rows that turn the dialog's
// descriptions into codes. table_ is opened after the subject is added and stands on it, as
// SaveConditions writes the record its table stands on.
class AnaecoTest : public testsupport::PricingTest {
 protected:
  void SetUp() override {
    PricingTest::SetUp();
    // The save finds the VAT code by its description, so the row needs one: "IVA 22%" must lead
    // back to "22".
    AddVat("22", 22);
    {
      tables::IVA t;
      t.GoTop();
      ASSERT_TRUE(t.RLock() && t.DESCRIZ("IVA 22%") && t.Commit());
      t.Unlock();
    }
    Add<tables::PAGAMEN>({{"COD_PAG", Value("RB30")}, {"PAGAMENTO", Value("RIBA 30 GG")}});
    Add<tables::PAGAMEN>({{"COD_PAG", Value("CONT")}, {"PAGAMENTO", Value("CONTANTI")}, {"CORR", Value("X")}});
    AddItem({{"CODICE", Value("SP1")}, {"TIPO", Value("P")}, {"DESCRIZ", Value("SPESE INCASSO")}});
    subject_ = AddSubject({{"NOME", Value("ROSSI")}, {"T1", Value("X")}, {"CODPAG", Value("RB30")},
                           {"PIVA_N", Value("IT")}});
    table_ = std::make_unique<registry::ANAGRAFI>();
    table_->GoTo(subject_);
  }
  uint32_t subject_ = 0;
  std::unique_ptr<registry::ANAGRAFI> table_;
};

TEST_F(AnaecoTest, SaveStoresTheShownValuesUnderTheLock) {
  Conditions c = LoadConditions(*table_);
  EXPECT_EQ(c.payment, "RIBA 30 GG");
  EXPECT_EQ(c.charge, tables::kNessuna);
  EXPECT_EQ(c.carrier, kNoCarrier);
  c.vatDescription = "IVA 22%";
  c.charge = "SPESE INCASSO";
  c.carrier = "   MITTENTE";
  c.group = kNoGroup;
  // An empty list falls back to the one in the global settings, so the record must end with "2".
  c.listino = "";
  shell::Glob().settings.listino = "2";
  c.einvoice = NormaliseEInvoice(true, 4, "IT", "", "", false);
  c.iban = "IT60X0542811101000000123456";
  ASSERT_FALSE(CheckConditions(c).has_value());
  EXPECT_EQ(SaveConditions(*table_, c, "M"), ConditionsSave::kWritten);
  registry::ANAGRAFI r({}, true, true);
  r.GoTo(subject_);
  EXPECT_EQ(rt::RTrim(r.COD_IVA()), "22");
  EXPECT_EQ(rt::RTrim(r.CODPAG()), "RB30");
  EXPECT_EQ(rt::RTrim(r.Text("CODSPE")), "SP1");
  EXPECT_EQ(rt::RTrim(r.SPESE()), "SPESE INCASSO");
  EXPECT_EQ(rt::RTrim(r.Text("VETTORE")), "   MITTENTE");
  EXPECT_EQ(rt::RTrim(r.LISTINO()), "2");
  EXPECT_EQ(rt::RTrim(r.GRUPPO()), "");
  EXPECT_EQ(rt::RTrim(r.Text("CODPA")), "0000000");
  EXPECT_DOUBLE_EQ(r.Num("FATEL"), 4);
  EXPECT_EQ(rt::RTrim(r.IBAN()), "IT60X0542811101000000123456");
}

TEST_F(AnaecoTest, CounterSalePaymentIsRefusedAndVanishedChargeStoresEmpty) {
  Conditions c = LoadConditions(*table_);
  c.payment = "CONTANTI";
  const auto refusal = CheckConditions(c);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->field, "CCBPAGAMENTO");
  c.payment = "RIBA 30 GG";
  c.charge = "SPESE SPARITE";
  // Saved without a check first: the vanished charge is no refusal but empties both fields, and
  // the payment, set back to an ordinary term, keeps its code.
  EXPECT_EQ(SaveConditions(*table_, c, "M"), ConditionsSave::kWritten);
  registry::ANAGRAFI r({}, true, true);
  r.GoTo(subject_);
  EXPECT_EQ(rt::RTrim(r.SPESE()), "");
  EXPECT_EQ(rt::RTrim(r.Text("CODSPE")), "");
  EXPECT_EQ(rt::RTrim(r.CODPAG()), "RB30");
}

TEST_F(AnaecoTest, HeldElsewhereWritesNothingAndRightsAKeepListAndGroup) {
  registry::ANAGRAFI other;
  other.GoTo(subject_);
  ASSERT_TRUE(other.RLock());
  Conditions c = LoadConditions(*table_);
  c.listino = "3";
  EXPECT_EQ(SaveConditions(*table_, c, "M"), ConditionsSave::kLocked);
  other.Unlock();
  c.group = "GRP";
  // The list "3" and the group "GRP" are still in the values here; with rights "A" the save
  // reports success yet leaves both as stored, which is empty.
  EXPECT_EQ(SaveConditions(*table_, c, "A"), ConditionsSave::kWritten);
  registry::ANAGRAFI r({}, true, true);
  r.GoTo(subject_);
  EXPECT_EQ(rt::RTrim(r.LISTINO()), "");
  EXPECT_EQ(rt::RTrim(r.GRUPPO()), "");
}

TEST_F(AnaecoTest, DiscountRowEditUnderItsLock) {
  AddRule("C", "ROSSI", "ACME", "", "", "", "10");
  TSCONTI rows;
  rows.GoTop();
  EXPECT_EQ(ApplyRowEdit(rows, "S", "10+5"), data::WriteResult::kWritten);
  EXPECT_EQ(rt::RTrim(rows.SCONTO()), "10+5");
  // The chain applies in turn: 100 less 10% is 90, less 5% is 85.5, so the percentage is 14.5 and
  // not 15.
  EXPECT_DOUBLE_EQ(rows.NSCONTO(), 14.5);
  TSCONTI other;
  other.GoTop();
  // This lock succeeds only because the edit above released its own.
  ASSERT_TRUE(other.RLock());
  EXPECT_EQ(ApplyRowEdit(rows, "E", ""), data::WriteResult::kLocked);
  other.Unlock();
  EXPECT_EQ(ApplyRowEdit(rows, "E", ""), data::WriteResult::kWritten);
  rows.GoTop();
  EXPECT_TRUE(rows.Eof());
  EXPECT_EQ(ApplyRowEdit(rows, "S", "5"), data::WriteResult::kFailed);  // no current row
}

}  // namespace
}  // namespace pricing
