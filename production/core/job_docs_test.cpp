#include "production/core/job_docs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/datatable.h"
#include "documents/store/movidoc.h"
#include "plant/upcomm.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;
using Fields = std::vector<std::pair<const char*, db::Value>>;

constexpr const char* kDocsJob = "24         7";

db::Value DT(const std::string& s) { return db::Value(s); }
db::Value DN(double d) { return db::Value(d); }

class JobDocsTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC", "GIORMAG", "ITEMS", "COMMPA", "STATIN", "STDETT", "LOCK", "NPRO"});
  }

  static uint32_t Add(const char* symbol, const Fields& fields) {
    auto t = data::OpenTable(symbol);
    EXPECT_TRUE(t->Append());
    for (const auto& [name, value] : fields) EXPECT_TRUE(t->FieldPut(name, value)) << name;
    EXPECT_TRUE(t->Commit());
    t->Unlock();
    return t->RecNo();
  }

  // A header of the job order (or of `job`): protocol, causale, day of January.
  static uint32_t Doc(const std::string& protocol, const std::string& causale, int day, const std::string& job = kDocsJob,
                      double importo = 0, double iva = 0, double sconto = 0) {
    return Add("MOVIDOC", {{"NUMPROT", DT(rt::PadL(protocol, 12))},
                           {"CAUSALE", DT(causale)},
                           {"COMPROT", DT(job)},
                           {"NOME", DT("ROSSI SPA")},
                           {"STATO", DT("R")},
                           {"NUMDOC", DT(rt::PadL(protocol, 15))},
                           {"DATAPROT", db::Value(rt::Date::FromYmd(2024, 1, day))},
                           {"IMPORTO", DN(importo)},
                           {"IVA", DN(iva)},
                           {"SCONTO", DN(sconto)}});
  }

  static std::vector<std::string> Listed(char side, char kind) {
    documents::MOVIDOC h({}, true, true);
    ScopeJobDocuments(h, kDocsJob, side, kind);
    std::vector<std::string> out;
    for (; !h.Eof(); h.Skip()) out.push_back(rt::AllTrim(h.NUMPROT()));
    return out;
  }
};

TEST(JobDocFilters, EachTabListsItsSideOfTheMovements) {
  const struct {
    const char* causale;
    bool load, unload;
  } cases[] = {
      {"BAD", true, false}, {"RAC", true, false}, {"_IC", false, true}, {"_IS", true, false},
      {"BVD", false, true}, {"SIS", false, true}, {"BVN", false, false}, {"BAF", false, false},
      {"_AC", true, false}, {"_VS", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PassesLoadFilter(c.causale), c.load) << c.causale;
    EXPECT_EQ(PassesUnloadFilter(c.causale), c.unload) << c.causale;
  }
  EXPECT_EQ(NameCaption('V', kTransport), "Destinazione");
  EXPECT_EQ(NameCaption('V', kInvoices), "Cliente");
  EXPECT_EQ(NameCaption('A', kTransport), "Provenienza");
  EXPECT_EQ(NameCaption('A', kOrders), "Fornitore");
  EXPECT_EQ(NameCaption('X', kOrders), "");
}

// Each sub-tab lists the job order's documents of its kind, by protocol
// date; another job order's documents never show.
TEST_F(JobDocsTest, EachSubTabListsTheJobOrdersDocumentsOfItsKind) {
  Doc("1", "BAO", 9);
  Doc("2", "BAO", 4);
  Doc("3", "BAD", 5);
  Doc("4", "BAF", 6);
  Doc("5", "BVD", 7);
  Doc("6", "BVF", 8);
  Doc("7", "_IC", 8);
  Doc("8", "_IS", 8);
  Doc("9", "BAF", 8, "24         8");
  EXPECT_EQ(Listed('A', kOrders), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(Listed('A', kTransport), (std::vector<std::string>{"3", "8"}));
  EXPECT_EQ(Listed('A', kInvoices), (std::vector<std::string>{"4"}));
  EXPECT_EQ(Listed('V', kTransport), (std::vector<std::string>{"5", "7"}));
  EXPECT_EQ(Listed('V', kInvoices), (std::vector<std::string>{"6"}));
  // An invoice page after a transport page drops the movement filter.
  documents::MOVIDOC h({}, true, true);
  ScopeJobDocuments(h, kDocsJob, 'A', kTransport);
  ScopeJobDocuments(h, kDocsJob, 'A', kInvoices);
  EXPECT_FALSE(h.Eof());
  EXPECT_EQ(rt::AllTrim(h.NUMPROT()), "4");
}

// The row total and the page totals state the same figures, the document's
// discount taken off both: 100.00 + 22.00 less 10 % is 109.80 on the row
// and 90.00 + 19.80 = 109.80 on the page.
TEST_F(JobDocsTest, RowAndPageTotalsAgreeUnderTheDocumentsDiscount) {
  documents::MOVIDOC h({}, true, true);
  ScopeJobDocuments(h, kDocsJob, 'A', kInvoices);
  const DocFigures none = PageFigures(h);
  EXPECT_EQ(none.Total(), 0);
  Doc("1", "BAF", 3, kDocsJob, 100, 22, 10);
  Doc("2", "BAF", 4, kDocsJob, 50, 11, 50);
  Doc("3", "BAF", 5, kDocsJob, 40, 8.8);
  ScopeJobDocuments(h, kDocsJob, 'A', kInvoices);
  std::vector<double> rows;
  double sum = 0;
  for (; !h.Eof(); h.Skip()) {
    rows.push_back(DocumentFigures(h).Total());
    sum += rows.back();
  }
  EXPECT_EQ(rows, (std::vector<double>{109.8, 30.5, 48.8}));
  const DocFigures page = PageFigures(h);
  EXPECT_DOUBLE_EQ(page.taxable, 155);
  EXPECT_DOUBLE_EQ(page.vat, 34.1);
  EXPECT_DOUBLE_EQ(page.Total(), rt::Round(sum, 2));
  EXPECT_EQ(rt::AllTrim(h.NUMPROT()), "3");  // the page stands on its last document
}

TEST_F(JobDocsTest, ADocumentOpensOnItsOwnSideAndKind) {
  documents::MOVIDOC h({}, true, true);
  const DocOpening fresh = OpeningOf(h, 'A', kInvoices, false);
  EXPECT_EQ(fresh.side + fresh.kind, "AF");
  EXPECT_EQ(fresh.recno, 0u);
  const uint32_t other = Doc("1", "_IS", 3);
  Doc("2", "BAD", 3);
  {
    documents::MOVIDOC w;
    w.GoTo(other);
    ASSERT_TRUE(w.RLock() && w.A("X") && w.Commit());
    w.Unlock();
  }
  h.GoTo(other);
  const DocOpening movement = OpeningOf(h, 'A', kTransport, true);
  EXPECT_EQ(movement.side + movement.kind, "IS");
  EXPECT_EQ(movement.recno, other);
  h.GoTo(other + 1);
  EXPECT_EQ(OpeningOf(h, 'V', kTransport, true).side + OpeningOf(h, 'V', kTransport, true).kind, "VD");
}

// The proposal for the job order's material parts still short: a part
// covered or over-charged gives nothing; the job order's own purchase order
// lines still open give one row each, and what they leave uncovered one
// new-order row; lines of other job orders, of none, or already received
// cover nothing.
TEST_F(JobDocsTest, TheOrderProposalCoversThePartsStillShort) {
  const std::string job20 = plant::JobKey(kDocsJob, 20);
  auto part = [&](const std::string& code, double qta, double qtae, double cost) {
    Add("COMMPA", {{"CODICE", DT(job20)}, {"COMPON", DT(code)}, {"DESCRIZ", DT("PARTE " + code)}, {"TIPO", DT("I")},
                   {"UM", DT("KG")}, {"QTA", DN(qta)}, {"QTAE", DN(qtae)}, {"COSTO_ULT", DN(cost)}});
  };
  auto item = [&](const std::string& code, double cost, const std::string& supplier) {
    Add("ITEMS", {{"CODICE", DT(code)}, {"DESCRIZ", DT("ARTICOLO " + code)}, {"UNITA", DT("PZ")}, {"COSTO_ULT", DN(cost)},
                  {"FORN_PRE", DT(supplier)}, {"GIACENZA", DN(3)}, {"UCONV", DN(0)}});
  };
  part("A1", 10, 10, 1);
  part("A2", 10, 12, 1);
  part("A3", 10, 4, 2.5);
  part("A4", 8, 0, 1);
  part("A5", 5, 1, 9);  // no such item
  Add("COMMPA", {{"CODICE", DT(job20)}, {"COMPON", DT("P1")}, {"TIPO", DT("P")}, {"QTA", DN(5)}});
  item("A3", 0, "");
  item("A4", 7, "BIANCHI SRL");
  Doc("1", "BAO", 3, "", 0, 0);
  Doc("2", "BAO", 4, "24         8");
  Doc("3", "BVO", 4);
  {
    documents::MOVIDOC h;
    h.GoTo(1);
    ASSERT_TRUE(h.RLock() && h.STATO("") && h.Commit());
    h.Unlock();
  }
  auto line = [&](const std::string& oprot, double qty, double cost, const std::string& job,
                  const std::string& mark = "O") {
    Add("GIORMAG", {{"OPROT", DT(rt::PadL(oprot, 12))}, {"CODICE", DT("A4")}, {"QTA", DN(qty)}, {"COSTO_C", DN(cost)},
                    {"UNITA", DT("PZ")}, {"COMPROT", DT(job)}, {"M", DT(mark)}});
  };
  line("1", 2, 6, kDocsJob);
  line("2", 3, 6.5, "24         8");  // another job order's
  line("1", 4, 6, "");                 // no job order's
  line("1", 5, 6, kDocsJob, "");       // received already
  line("1", 1, 6.5, kDocsJob);
  line("3", 9, 6, kDocsJob);           // a sales order's line
  const std::vector<documents::lists::ProposalRow> rows = JobOrderProposal(kDocsJob);
  ASSERT_EQ(rows.size(), 5u);
  // A3: a new order of 6 at the part's cost (the item has none), no supplier.
  EXPECT_EQ(rows[0].codice, "A3");
  EXPECT_EQ(rows[0].stato, "A");
  EXPECT_DOUBLE_EQ(rows[0].qta, 6);
  EXPECT_DOUBLE_EQ(rows[0].qtaOrder, 6);
  EXPECT_DOUBLE_EQ(rows[0].costo, 2.5);
  EXPECT_EQ(rows[0].fornitore, documents::lists::kNoSupplier);
  EXPECT_DOUBLE_EQ(rows[0].uc, 1);
  EXPECT_FALSE(rows[0].ticked);
  // A4: its two open lines, each with its own quantity and cost, then a new
  // order of the 5 they leave uncovered at the item's cost and supplier.
  for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(rows[i].codice, "A4");
  EXPECT_EQ(rt::AllTrim(rows[1].numprot), "1");
  EXPECT_DOUBLE_EQ(rows[1].qta, 2);
  EXPECT_EQ(rt::AllTrim(rows[2].numprot), "1");
  EXPECT_DOUBLE_EQ(rows[2].qta, 1);
  EXPECT_DOUBLE_EQ(rows[2].costo, 6.5);
  EXPECT_DOUBLE_EQ(rows[3].qta, 5);
  EXPECT_DOUBLE_EQ(rows[3].costo, 7);
  EXPECT_EQ(rt::RTrim(rows[3].fornitore), "BIANCHI SRL");
  // A5: its item unknown, a proposal from the part alone.
  EXPECT_EQ(rows[4].codice, "A5");
  EXPECT_DOUBLE_EQ(rows[4].qta, 4);
  EXPECT_DOUBLE_EQ(rows[4].costo, 9);
  EXPECT_EQ(rt::RTrim(rows[4].unita), "KG");
}

// The item counter's codes are right-aligned numbers: the part of such an
// item finds its item, so the proposal carries the item's cost, supplier,
// VAT, unit and stock rather than the part's own figures.
TEST_F(JobDocsTest, TheOrderProposalFindsTheItemOfANumericCode) {
  const std::string code = rt::PadL("9", 12);
  Add("COMMPA", {{"CODICE", DT(plant::JobKey(kDocsJob, 20))}, {"COMPON", DT(code)}, {"DESCRIZ", DT("VITE M6")},
                 {"TIPO", DT("I")}, {"UM", DT("KG")}, {"QTA", DN(5)}, {"QTAE", DN(1)}, {"COSTO_ULT", DN(9)}});
  Add("ITEMS", {{"CODICE", DT(code)}, {"DESCRIZ", DT("VITE M6")}, {"UNITA", DT("PZ")}, {"COSTO_ULT", DN(0.4)},
                {"FORN_PRE", DT("BIANCHI SRL")}, {"COD_IVA", DT("22")}, {"ALI_IVA", DN(22)}, {"GIACENZA", DN(7)},
                {"UCONV", DN(0)}});
  const std::vector<documents::lists::ProposalRow> rows = JobOrderProposal(kDocsJob);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].codice, code);
  EXPECT_DOUBLE_EQ(rows[0].qta, 4);
  EXPECT_DOUBLE_EQ(rows[0].costo, 0.4);
  EXPECT_EQ(rt::RTrim(rows[0].fornitore), "BIANCHI SRL");
  EXPECT_EQ(rt::RTrim(rows[0].codIva), "22");
  EXPECT_EQ(rt::RTrim(rows[0].unita), "PZ");
  EXPECT_DOUBLE_EQ(rows[0].giacenza, 7);
}

// A work sheet goes only when it has no rows and nobody holds it.
TEST_F(JobDocsTest, AWorkSheetIsRemovedOnlyEmptyAndFree) {
  auto sheet = [](const std::string& number) {
    return Add("STATIN", {{"COMPROT", DT(kDocsJob)}, {"NUMDOC", DT(rt::PadL(number, 12))}, {"RESPON", DT("ROSSI")}});
  };
  const uint32_t full = sheet("1");
  const uint32_t empty = sheet("2");
  Add("STDETT", {{"COMPROT", DT(kDocsJob)}, {"NUMDOC", DT(rt::PadL("1", 12))}, {"ORE", DT("        1:00")}});
  auto sheets = data::OpenTable("STATIN");
  sheets->GoTo(full);
  EXPECT_FALSE(RemoveWorkSheet(*sheets, kDocsJob));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Impossibile effettuare la cancellazione,\rlo statino contiene delle voci !"});
  sink_.Clear();
  {
    auto other = data::OpenTable("STATIN");
    other->GoTo(empty);
    ASSERT_TRUE(other->RLock());
    sheets->GoTo(empty);
    EXPECT_FALSE(RemoveWorkSheet(*sheets, kDocsJob));
    EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    other->Unlock();
  }
  sheets->GoTo(empty);
  EXPECT_TRUE(RemoveWorkSheet(*sheets, kDocsJob));
  sheets->GoTo(empty);
  EXPECT_TRUE(sheets->Deleted());
  sheets->GoTo(full);
  EXPECT_FALSE(sheets->Deleted());
}

}  // namespace
}  // namespace production
