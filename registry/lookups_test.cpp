// The registry lookups of the other subsystems: picker lists by kind and
// option, commercial conditions, sub-accounts, banks, first-invoice date.
#include "registry/lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/setdiz.h"
#include "platform/rt/text.h"
#include "registry/boxanagrafica.h"
#include "registry/registry_test_support.h"
#include "tables/core/bankt.h"

namespace registry {
namespace {

using testsupport::RegistryTest;
using Event = rt::RecordingSink::Event;

// Strips trailing blanks only, so entries such as "   DESTINATARIO" are still compared with their
// leading blanks.
std::vector<std::string> Trimmed(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(rt::RTrim(n));
  return out;
}

// Seven subjects cover the kinds the pickers tell apart. CLIFOR is both customer and supplier, and
// ALTRO CLI is marked T1 and T3 but holds just a supplier account; these two overlaps decide the
// less obvious results below.
class PickerTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    shell::SETDIZ();
    AddSubject("CLIENTE", {{"T1", "X"}, {"PDCCLI", "0101"}});
    AddSubject("CLIFOR", {{"T1", "X"}, {"T2", "X"}, {"PDCCLI", "0102"}, {"PDCFOR", "0201"}});
    AddSubject("ALTRO CLI", {{"T1", "X"}, {"T3", "X"}, {"PDCFOR", "0202"}});
    AddSubject("FORNITORE", {{"T2", "X"}, {"PDCFOR", "0203"}});
    AddSubject("SEDE", {{"T4", "X"}});
    AddSubject("AGENTE", {{"T5", "X"}});
    AddSubject("VARIO", {{"T3", "X"}});
  }
};

TEST_F(PickerTest, ListsByModeAndOption) {
  struct Case {
    const char* mode;
    const char* option;
    std::vector<std::string> names;
  };
  const std::string allSuppliers = " ----  Tutti i Fornitori ----";
  // Each case gives the mode, the option and the exact list in order. "V" with "A" appends the T3
  // subjects after the customers without merging, so ALTRO CLI comes twice. "I" with "T" turns the
  // choice round and gives every subject except SEDE, the one marked T4. Some cases start with a
  // fixed line that is no subject.
  const Case cases[] = {
      {"V", "", {"ALTRO CLI", "CLIENTE", "CLIFOR"}},
      {"V", "I", {"ALTRO CLI", "CLIENTE", "CLIFOR"}},
      {"V", "A", {"ALTRO CLI", "CLIENTE", "CLIFOR", "ALTRO CLI", "VARIO"}},
      {"A", "I", {allSuppliers, "CLIFOR", "FORNITORE"}},
      {"A", "C", {"CLIFOR", "FORNITORE"}},
      {"I", "", {"SEDE"}},
      {"R", "I", {"---- Tutti -----", "AGENTE"}},
      {"Y", "", {"   DESTINATARIO", "   MITTENTE"}},
      {"C", "", {"AGENTE", "ALTRO CLI", "CLIENTE", "CLIFOR", "FORNITORE", "SEDE", "VARIO"}},
      {"", "C", {"        -------------", "AGENTE", "ALTRO CLI", "CLIENTE", "CLIFOR", "FORNITORE", "SEDE", "VARIO"}},
      {"I", "T", {"AGENTE", "ALTRO CLI", "CLIENTE", "CLIFOR", "FORNITORE", "VARIO"}},
      {"Y", "E", {"   DESTINATARIO", "   MITTENTE"}},
  };
  // The mode and option are added to the message, since otherwise a failure would not tell which
  // case it came from.
  for (const Case& c : cases) {
    EXPECT_EQ(Trimmed(BOXANAGRAFICA(c.mode, c.option)), c.names) << c.mode << "/" << c.option;
  }
  // Names come back as stored, blank-padded.
  EXPECT_EQ(BOXANAGRAFICA("I", "").front(), NomeKey("SEDE"));
  // The first entry here is the dashed line, so this shows that fixed lines are padded to the
  // width of NOME as well.
  EXPECT_EQ(BOXANAGRAFICA("", "C").front().size(), 30u);
}

TEST_F(PickerTest, AccountPairsPreferTheCustomerSide) {
  // CLIFOR has accounts 0102 and 0201 and is listed with the customer one. ALTRO CLI is left out:
  // it is a customer without a customer account, and its 0202 belongs to the supplier side.
  // Accounts come back padded to 11 characters.
  EXPECT_EQ(BOXANAGRAFICAE(), (std::vector<SubjectAccount>{{NomeKey("CLIENTE"), "0101       "},
                                                          {NomeKey("CLIFOR"), "0102       "},
                                                          {NomeKey("FORNITORE"), "0203       "}}));
}

// With no subjects stored, a kind taken from the registry is empty, while mode "Y" still gives its
// two fixed entries.
TEST_F(RegistryTest, PickerOfAnEmptyKind) {
  EXPECT_TRUE(BOXANAGRAFICA("V", "").empty());
  EXPECT_EQ(BOXANAGRAFICA("Y", "").size(), 2u);
}

TEST_F(RegistryTest, ConditionsOfASubject) {
  AddSubject("ROSSI", {{"CODPAG", "RB30"}, {"SCONTO", 2.5}, {"NOTE", "consegna al mattino  "}, {"COD_IVA", "22"},
                       {"VETTORE", "BRT"}, {"FATEL", 3.0}, {"CODPA", "  ABC1234 "}, {"SPAY", "I"},
                       {"FCOMP", true}, {"PIVA_N", "IT"}});
  // Has a stored channel of 2 together with the T4 mark, to show that the mark overrides it with
  // 99.
  AddSubject("SEDE", {{"T4", "X"}, {"FATEL", 2.0}, {"COD_IVA", "22"}, {"PIVA_N", "IT"}});
  AddSubject("ESTERO", {{"COD_IVA", "22"}, {"PIVA_N", "DE"}});
  AddSubject("ITALIANO", {{"COD_IVA", "22"}, {"PIVA_N", "IT"}});
  const Conditions c = COND4SOGG("ROSSI");
  EXPECT_EQ(c.codpag, "RB30");
  EXPECT_EQ(c.sconto, 2.5);
  EXPECT_EQ(c.note, "consegna al mattino");
  // Codes keep their field width, here four characters, unlike the note and the recipient code,
  // which are trimmed.
  EXPECT_EQ(c.cod_iva, "22  ");
  EXPECT_EQ(rt::RTrim(c.vettore), "BRT");
  EXPECT_EQ(c.fatel, 3);
  EXPECT_EQ(c.codpa, "ABC1234");
  EXPECT_EQ(c.spay, "I");
  EXPECT_TRUE(c.fcomp);
  EXPECT_EQ(COND4SOGG("SEDE").fatel, 99);
  EXPECT_EQ(COND4SOGG("ESTERO").codpa, "XXXXXXX");
  EXPECT_EQ(COND4SOGG("ITALIANO").codpa, "0000000");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(RegistryTest, AMissingNameGivesBlanksWithoutAWord) {
  AddSubject("ROSSI MARIO", {{"COD_IVA", "22"}, {"SCONTO", 9.0}, {"CF", "RSSMRA80A01H501U"}, {"T1", "X"}});
  // A name that only begins a stored one is not that subject.
  const Conditions c = COND4SOGG("ROSSI");
  EXPECT_EQ(c.sconto, 0);
  // The country reads blank at the end of the table, which is not "IT", so the code for foreign
  // subjects comes out.
  EXPECT_EQ(c.codpa, "XXXXXXX");
  EXPECT_FALSE(c.fcomp);
  // The rows take their items' VAT: a subject without a regime is no fault.
  EXPECT_TRUE(sink_.Entries().empty());
  EXPECT_EQ(rt::AllTrim(NOME2CF("ROSSI")), "");
  // The code is returned at field width: 16 characters and three trailing blanks.
  EXPECT_EQ(NOME2CF("ROSSI MARIO"), "RSSMRA80A01H501U   ");
  EXPECT_EQ(CLIFOR("ROSSI"), "");
}

TEST_F(RegistryTest, SideAndKindOfASubject) {
  // Holds both sub-accounts although it is marked as a customer only, so CF2CONTO is seen to
  // choose by the side asked for and not by the subject's kind.
  AddSubject("CLI", {{"T1", "X"}, {"PDCCLI", "C1"}, {"PDCFOR", "F1"}, {"BNOTES", "memo"}});
  AddSubject("FOR", {{"T2", "X"}});
  AddSubject("ENTRAMBI", {{"T1", "X"}, {"T2", "X"}});
  AddSubject("NESSUNO");
  EXPECT_EQ(rt::RTrim(CF2CONTO("CLI", "V")), "C1");
  EXPECT_EQ(rt::RTrim(CF2CONTO("CLI", "A")), "F1");
  // An empty side is treated like any side other than "V" and gives the supplier account.
  EXPECT_EQ(rt::RTrim(CF2CONTO("CLI", "")), "F1");
  EXPECT_EQ(CLIFOR("CLI"), "C");
  EXPECT_EQ(CLIFOR("FOR"), "F");
  EXPECT_EQ(CLIFOR("ENTRAMBI"), "");
  EXPECT_EQ(CLIFOR("NESSUNO"), "");
  EXPECT_EQ(ANANOTE("CLI"), "memo");
}

TEST_F(RegistryTest, BanksAndTheirBranches) {
  {
    // Lives in a block of its own, so this table is closed before FILLBANK opens another.
    tables::BANKT b;
    // Entered out of name order and with INTESA/ROMA twice, so both the sorting and the merging of
    // equal neighbours are exercised.
    const std::pair<const char*, const char*> rows[] = {
        {"UNICREDIT", "MILANO"}, {"INTESA", "ROMA"}, {"INTESA", "TORINO"}, {"INTESA", "ROMA"}, {"BPM", "LODI"}};
    for (const auto& [des, agenzia] : rows) {
      ASSERT_TRUE(b.Append());
      b.DES(des);
      b.AGENZIA(agenzia);
      ASSERT_TRUE(b.Commit());
    }
    b.Unlock();
  }
  EXPECT_EQ(Trimmed(FILLBANK("")), (std::vector<std::string>{"BPM", "INTESA", "UNICREDIT"}));
  // The order sorts a bank's branches by name, so a branch entered twice
  // comes once.
  EXPECT_EQ(Trimmed(FILLBANK("INTESA")), (std::vector<std::string>{"ROMA", "TORINO"}));
  // No record falls inside the scope, so the walk ends before its first step.
  EXPECT_EQ(Trimmed(FILLBANK("NESSUNA")), std::vector<std::string>{});
}

// The result tells whether the call could be carried out, not whether a date was stored: the
// second call for CLI and the one for FOR return true and change nothing. The stored dates are
// therefore read back at the end.
TEST_F(RegistryTest, FirstInvoiceDateIsKeptOnce) {
  AddSubject("CLI", {{"T1", "X"}});
  AddSubject("FOR", {{"T2", "X"}});
  EXPECT_FALSE(PRIFAT("CLI", rt::Date()));
  EXPECT_TRUE(PRIFAT("CLI", rt::Date::FromYmd(2024, 2, 1)));
  EXPECT_TRUE(PRIFAT("CLI", rt::Date::FromYmd(2024, 5, 1)));
  EXPECT_TRUE(PRIFAT("FOR", rt::Date::FromYmd(2024, 5, 1)));
  ANAGRAFI t;
  ASSERT_TRUE(t.FindNome("CLI"));
  EXPECT_EQ(t.PRIFAT(), rt::Date::FromYmd(2024, 2, 1));
  ASSERT_TRUE(t.FindNome("FOR"));
  EXPECT_TRUE(t.PRIFAT().IsEmpty());
}

}  // namespace
}  // namespace registry
