// One total for an invoice with a document discount: the lists, the journal
// proposal and the due dates state what the invoice's summary states, whether
// the invoice was saved by the form or made by the batch issue from a DDT.
#include <gtest/gtest.h>

#include <map>

#include "documents/form/form_test_support.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/rate_groups.h"
#include "documents/lists/movimenti_logic.h"
#include "documents/store/savedoc.h"
#include "duedates/core/todo.h"

namespace documents {
namespace {

using form::testsupport::N;
using form::testsupport::T;

// Three rows of 10,05 at 22 % and two of 10,05 at two codes of no VAT, less
// 10 %: each code's taxable less the discount to the cent is 27,14 + 9,05 +
// 9,05, VAT 5,97, total 51,21. Taken from the header's totals it is 51,19;
// row by row 27,15 at 22 %; by rate instead of code 18,09 without VAT.
constexpr double kPrice = 10.05;
constexpr const char* kRowCodes[] = {"22", "22", "22", "N41", "N22"};
constexpr double kTotal = 51.21;

class InvoiceTotalTest : public form::testsupport::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"SPED", "ANACON", "TODO_C", "TOACT", "OPER"});
    shell::Glob().settings.scadenze = true;
    Add("IVA", {{"COD_IVA", T("N41")}, {"ALIQUOTA", N(0)}, {"DESCRIZ", T("Non imponibile")}, {"NAT", T("N4")}});
    Add("IVA", {{"COD_IVA", T("N22")}, {"ALIQUOTA", N(0)}, {"DESCRIZ", T("Non soggetto")}, {"NAT", T("N2.2")}});
  }

  static double RateOf(const std::string& code) { return code == "22" ? 22 : 0; }

  // The invoice's total as its summary states it, and what the agenda holds.
  static double SummaryTotal(const MOVIDOC& h) {
    const DueAmounts a = InvoiceAmounts(h.IMPORTO(), h.IVA(), h.SCONTO(), RateGroups(h.CAUSALE(), h.NUMPROT()));
    return rt::Round(a.taxable + a.vat, 2);
  }
  static double AgendaTotal(const MOVIDOC& h) {
    duedates::TODO todo({}, true, true);
    todo.SetOrder("NPROT");
    const std::string key = duedates::ProtocolKey(h.NUMPROT());
    double sum = 0;
    for (todo.Seek(db::Value(key), true); !todo.Eof() && todo.N_PROT() == key; todo.Skip()) sum += todo.IMPORTO();
    return rt::Round(sum, 2);
  }
};

TEST_F(InvoiceTotalTest, TheFormsInvoiceListAndJournalProposalAgree) {
  shell::Glob().settings.autoC = true;
  double proposedTotal = 0;
  std::map<std::string, double> proposedRows;
  form::FormUi ui;
  ui.journalEntry = [&](const data::DataTable&, int, double total, const std::vector<form::VatGroup>& vat) {
    proposedTotal = total;
    proposedRows.clear();
    for (const form::VatGroup& g : vat) proposedRows[g.code] += g.taxable;
  };
  form::MoviformLogic f(ui);
  f.Open(Params("V", "F"));
  f.State().ctl.CCBNOME = "ROSSI SPA";
  f.EDITFOCUSCHANGE("CCBNOME");
  ASSERT_EQ(f.SALVA(), "");
  const uint32_t recno = f.HeaderRecNo();
  for (const char* code : kRowCodes) {
    form::OutOfStockRow row;
    row.description = "POSA";
    row.unit = "NR";
    row.quantity = 1;
    row.price = kPrice;
    row.vatCode = code;
    row.vatRate = RateOf(code);
    row.kind = "P";
    ASSERT_TRUE(f.SALVAFUORI(row));
  }
  f.State().ctl.CSCONTO = 10;
  ASSERT_EQ(f.SALVA(), "");

  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(recno));
  EXPECT_DOUBLE_EQ(SummaryTotal(h), kTotal);
  EXPECT_DOUBLE_EQ(lists::CALC_IMPORTO(h), kTotal);
  EXPECT_DOUBLE_EQ(AgendaTotal(h), kTotal);
  EXPECT_DOUBLE_EQ(proposedTotal, kTotal);
  EXPECT_EQ(proposedRows, (std::map<std::string, double>{{"22", 27.14}, {"N22", 9.05}, {"N41", 9.05}}));
}

TEST_F(InvoiceTotalTest, TheBatchIssueTakesTheDiscountFromEachCodeAsTheFormDoes) {
  const std::string protocol = ProtocolKey("900");
  const uint32_t ddt = Add("MOVIDOC", {{"NUMPROT", T(protocol)},
                                       {"CAUSALE", T("BVD")},
                                       {"NOME", T("ROSSI SPA")},
                                       {"STATO", T("R")},
                                       {"NUMDOC", T(rt::PadL("7", 15))},
                                       {"CODIVA", T("22")},
                                       {"COD_PAG", T("R30")},
                                       {"SCONTO", N(10)},
                                       {"IMPORTO", N(5 * kPrice)},
                                       {"IVA", N(6.63)},
                                       {"DATAPROT", db::Value(Day(3, 1))},
                                       {"DATADOC", db::Value(Day(3, 1))}});
  ASSERT_NE(ddt, 0u);
  int counter = 0;
  for (const char* code : kRowCodes) {
    Add("GIORMAG", {{"DPROT", T(protocol)},
                    {"DESCRIZ", T("POSA")},
                    {"QTA", N(1)},
                    {"LISTUFF", N(kPrice)},
                    {"ALI_IVA", N(RateOf(code))},
                    {"COD_IVA", T(code)},
                    {"TIPO", T("P")},
                    {"NEXTRIG", T(RowKey(protocol, ++counter))}});
  }
  const std::vector<uint32_t> made = InvoiceOpenDdts();
  ASSERT_EQ(made.size(), 1u);

  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(made[0]));
  ASSERT_DOUBLE_EQ(h.SCONTO(), 10);
  EXPECT_DOUBLE_EQ(SummaryTotal(h), kTotal);
  EXPECT_DOUBLE_EQ(lists::CALC_IMPORTO(h), kTotal);
  EXPECT_DOUBLE_EQ(AgendaTotal(h), kTotal);
}

}  // namespace
}  // namespace documents
