#include "tables/core/picklists.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/globals.h"
#include "base/setdiz.h"
#include "data/datatable.h"
#include "data/record_write.h"
#include "platform/rt/text.h"
#include "tables/core/bankt.h"
#include "tables/core/causaltr.h"
#include "tables/core/codmerc.h"
#include "tables/core/iva.h"
#include "tables/core/pagamen.h"
#include "tables/core/tables_test_support.h"

namespace tables {
namespace picklists_test {

std::vector<std::string> Trimmed(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  for (const std::string& s : list) out.push_back(rt::RTrim(s));
  return out;
}

std::vector<PickPair> Trimmed(const std::vector<PickPair>& list) {
  std::vector<PickPair> out;
  for (const PickPair& p : list) out.push_back({rt::RTrim(p.text), rt::RTrim(p.code)});
  return out;
}

// Appends a record with the fields given as name/value texts.
void AddRow(db::DbServer& t, std::initializer_list<std::pair<const char*, db::Value>> fields) {
  ASSERT_EQ(data::AppendRecord(t, [&](db::DbServer& table) {
              for (const auto& [name, value] : fields) {
                if (!table.FieldPut(name, value)) return false;
              }
              return true;
            }),
            data::WriteResult::kWritten);
}

db::Value T(const char* s) { return db::Value(std::string(s)); }

class PicklistsTest : public testsupport::CodeTablesTest {
 protected:
  shell::GlobalsGuard globals_;
};

TEST_F(PicklistsTest, CategoriesAndTypesAfterTheirHeading) {
  shell::SETDIZ();
  EXPECT_EQ(BOXCAT(), (std::vector<std::string>{"Tutte le Categorie"}));
  shell::Glob().languageNumber = 2;
  EXPECT_EQ(BOXCAT(), (std::vector<std::string>{"Todas las Categorías"}));
  CODMERC cat;
  AddRow(cat, {{"COD_MT", T("ZETA")}});
  AddRow(cat, {{"COD_MT", T("ALFA")}});
  EXPECT_EQ(Trimmed(BOXCAT()), (std::vector<std::string>{"Todas las Categorías", "ALFA", "ZETA"}));
  EXPECT_EQ(BOXTIPO(), (std::vector<std::string>{" -- Tutti i Tipi -- "}));
}

TEST_F(PicklistsTest, PaymentTermsOfAKind) {
  PAGAMEN pag;
  AddRow(pag, {{"CORR", T(" ")}, {"PAGAMENTO", T("RIBA 30")}});
  AddRow(pag, {{"CORR", T("X")}, {"PAGAMENTO", T("BANCOMAT")}});
  AddRow(pag, {{"CORR", T(" ")}, {"PAGAMENTO", T("BONIFICO")}});
  using L = std::vector<std::string>;
  EXPECT_EQ(Trimmed(BOXPAG(" ")), (L{"BONIFICO", "RIBA 30"}));
  EXPECT_EQ(Trimmed(BOXPAG("X")), (L{"BANCOMAT"}));
  EXPECT_EQ(Trimmed(BOXPAG("X", "")), (L{"BANCOMAT"}));
  EXPECT_EQ(Trimmed(BOXPAG("X", "C")), (L{"CREDITO", "BANCOMAT"}));
  EXPECT_EQ(Trimmed(BOXPAG()), (L{"BONIFICO", "RIBA 30", "BANCOMAT"}));
}

TEST_F(PicklistsTest, ExpenseItemsAreServicesBeginningWithSpese) {
  std::unique_ptr<data::DataTable> items = data::OpenTable("ITEMS");
  AddRow(*items, {{"CODICE", T("S1")}, {"TIPO", T("P")}, {"DESCRIZ", T("SPESE INCASSO")}});
  AddRow(*items, {{"CODICE", T("S2")}, {"TIPO", T("P")}, {"DESCRIZ", T("Spese banca")}});
  AddRow(*items, {{"CODICE", T("S3")}, {"TIPO", T("M")}, {"DESCRIZ", T("SPESE MERCE")}});
  AddRow(*items, {{"CODICE", T("S4")}, {"TIPO", T("P")}, {"DESCRIZ", T("CONSULENZA")}});
  EXPECT_EQ(Trimmed(BOXSPESE()), (std::vector<std::string>{"  ----- Nessuna -----", "SPESE INCASSO"}));
}

TEST_F(PicklistsTest, ClosingReasons) {
  CAUSALTR cau;
  AddRow(cau, {{"DESCRIZ", T("RIENTRO DA FORNITORE")}, {"CAUSALE", T("RAC")}});
  AddRow(cau, {{"DESCRIZ", T("CONTO VISIONE")}, {"CAUSALE", T("SV_")}});
  AddRow(cau, {{"DESCRIZ", T("ALTRO RIENTRO")}, {"CAUSALE", T("RAC")}});
  using L = std::vector<PickPair>;
  EXPECT_EQ(Trimmed(BOXCAUSALTRI("SAS")),
            (L{{"NOTA DI CREDITO", "BAN"}, {"RIENTRO DA FORNITORE", "RAC"}, {"ALTRO RIENTRO", "RAC"}}));
  EXPECT_EQ(Trimmed(BOXCAUSALTRI("RV_")), (L{{"NOTA DI CREDITO", "BVN"}, {"CONTO VISIONE", "SV_"}}));
  EXPECT_EQ(Trimmed(BOXCAUSALTRI("RVS")), (L{{"NOTA DI CREDITO", "BVN"}}));
  EXPECT_EQ(Trimmed(BOXCAUSALTRI("_IS")), (L{{"ALTRO RIENTRO", "RAC"},
                                              {"CONTO VISIONE", "SV_"},
                                              {"RIENTRO DA FORNITORE", "RAC"}}));
}

TEST_F(PicklistsTest, OperatorsOfARightsLetter) {
  std::unique_ptr<data::DataTable> oper = data::OpenTable("OPER");
  AddRow(*oper, {{"OPERATORE", T("ANNA")}, {"DIRITTI", T("V")}});
  AddRow(*oper, {{"OPERATORE", T("BRUNO")}, {"DIRITTI", T("M")}});
  AddRow(*oper, {{"OPERATORE", T("CARLO")}, {"DIRITTI", T("Z")}});
  EXPECT_EQ(Trimmed(BOXUSER("V")), (std::vector<std::string>{"ANNA", "BRUNO"}));
  EXPECT_EQ(Trimmed(BOXUSER("M")), (std::vector<std::string>{"BRUNO"}));
}

TEST_F(PicklistsTest, VatCodesOfARateAreCreatedWhenMissing) {
  using L = std::vector<PickPair>;
  EXPECT_EQ(BOXIVA(100, ""), L{});  // every code of an empty table: none, nothing created
  EXPECT_EQ(Trimmed(BOXIVA(22, "")), (L{{"IVA 22 %", "22"}}));
  EXPECT_EQ(Trimmed(BOXIVA(22, "")), (L{{"IVA 22 %", "22"}}));  // found, not created twice
  EXPECT_EQ(Trimmed(BOXIVA(5.5, "")), (L{{"IVA 5.5 %", "5.5"}}));
  EXPECT_EQ(Trimmed(BOXIVA(0, "N1")), (L{{"ESENTE IVA art. 15 DPR 633/72", "ES15"}}));
  IVA iva;
  ASSERT_TRUE(iva.SetOrder("COD_IVA"));
  ASSERT_TRUE(iva.Seek(db::Value(std::string("ES15"))));
  EXPECT_EQ(iva.NAT(), "N1  ");
  EXPECT_EQ(iva.DETRAIBILE(), "S");
  EXPECT_EQ(iva.CountLive(), 3u);

  // Rate 0 now has a code: every later nature gets the zero-rate codes.
  EXPECT_EQ(Trimmed(BOXIVA(0, "N3")), (L{{"ESENTE IVA art. 15 DPR 633/72", "ES15"}}));
}

TEST_F(PicklistsTest, NoVatCodeWithoutNatureOrWithATakenCode) {
  using L = std::vector<PickPair>;
  EXPECT_EQ(BOXIVA(0, ""), L{});
  EXPECT_EQ(Trimmed(BOXIVA(0, "N3")), (L{{"ESENTE IVA NATURA  N3 DPR 633/72", "N3"}}));
  IVA iva;
  AddRow(iva, {{"COD_IVA", T("4")}, {"ALIQUOTA", db::Value(10.0)}, {"DESCRIZ", T("STRANO")}});
  EXPECT_EQ(BOXIVA(4, ""), L{});  // "4" means 10 % here: no second meaning
  EXPECT_EQ(iva.CountLive(), 2u);
}

TEST_F(PicklistsTest, OwnBanksInNameOrder) {
  BANKT bank;
  AddRow(bank, {{"DES", T("zeta banca")}, {"AGENZIA", T("centro")}, {"BAZ", T("X")},
                {"IBAN", T("IT60X0542811101000000123456")}, {"ABI", T("05428")}, {"PDC", T("1.2.3")}});
  AddRow(bank, {{"DES", T("ALFA BANCA")}, {"AGENZIA", T("NORD")}, {"BAZ", T(" ")}});
  AddRow(bank, {{"DES", T("Beta")}, {"AGENZIA", T("Sud")}, {"BAZ", T("X")}, {"IBAN", T("DE89370400440532013000")}});
  const std::vector<OwnBank> own = MYBANK();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].line, "Beta Ag. Sud");
  EXPECT_EQ(rt::RTrim(own[1].account), "000000123456");
  EXPECT_EQ(own[1].line, "zeta banca Ag. centro");
  EXPECT_EQ(rt::RTrim(own[1].pdc), "1.2.3");
  EXPECT_EQ(rt::RTrim(own[1].abi), "05428");
}

}  // namespace picklists_test
}  // namespace tables
