#include "documents/lines/elimov.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "accounts/pnotad.h"
#include "documents/lines/entry_print.h"
#include "documents/lines/giormag.h"
#include "documents/lines/job_charge.h"
#include "documents/lines/lines_test_support.h"
#include "documents/lines/modqp.h"
#include "documents/lines/print_desk_test_support.h"
#include "documents/store/movidoc.h"
#include "documents/store/setcasca.h"
#include "items/core/items.h"
#include "plant/commpa.h"
#include "plant/job_test_support.h"
#include "plant/upcomm.h"
#include "settings/book_hold.h"
#include "settings/parac.h"

namespace documents {
namespace {

using testsupport::SiteRows;
using testsupport::Totals;
using Event = rt::RecordingSink::Event;

struct Header {
  std::string causale{};
  std::string numdoc{};
  std::string stato = "R";
  std::string group{};
  std::string ordprot{};
  std::string nome{};
  std::string tonome{};
  std::string sez{};
  std::string nprogpa{};
  std::string st2{};
  std::string comprot{};
};

class ElimovTest : public testsupport::LinesTest {
 protected:
  void SetUp() override {
    LinesTest::SetUp();
    shell::Glob().rightsLetter = "M";
    docs_ = std::make_unique<MOVIDOC>();
    ASSERT_TRUE(docs_->IsOpen());
  }

  static std::string Prot(int n) { return rt::PadL(std::to_string(n), 12); }

  uint32_t AddDoc(int prot, const Header& h) {
    EXPECT_TRUE(docs_->Append());
    docs_->PutText("NUMPROT", Prot(prot));
    docs_->PutText("CAUSALE", h.causale);
    docs_->PutText("NUMDOC", h.numdoc);
    docs_->PutText("STATO", h.stato);
    docs_->PutText("IDENTIPROT", h.group.empty() ? "" : Prot(std::stoi(h.group)));
    docs_->PutText("ORDPROT", h.ordprot.empty() ? "" : Prot(std::stoi(h.ordprot)));
    docs_->PutText("NOME", h.nome);
    docs_->PutText("TONOME", h.tonome);
    docs_->PutText("SEZ", h.sez);
    docs_->PutText("NPROGPA", h.nprogpa);
    docs_->PutText("ST2", h.st2);
    docs_->PutText("COMPROT", h.comprot);
    EXPECT_TRUE(docs_->Commit());
    docs_->Unlock();
    return docs_->RecNo();
  }

  // A line of document `prot` in its chain field; returns its record number.
  uint32_t AddLine(const std::string& chainField, int prot, int row, const std::string& code, double qty,
                   const std::string& m = "X", const std::string& tipo = "I", const std::string& noV = "",
                   double cost = 2) {
    GIORMAG t;
    EXPECT_TRUE(t.Append());
    t.PutText(chainField, Prot(prot));
    t.NEXTRIG(RowKey(Prot(prot), row));
    t.CODICE(code);
    t.QTA(qty);
    t.LISTUFF(5);
    t.COSTO_S(cost);
    t.M(m);
    t.TIPO(tipo);
    t.NO_V(noV);
    EXPECT_TRUE(t.Commit());
    t.Unlock();
    return t.RecNo();
  }

  void AddRecord(const char* table, std::initializer_list<std::pair<const char*, std::string>> fields) {
    auto t = data::OpenTable(table);
    ASSERT_TRUE(t->Append());
    for (const auto& [f, v] : fields) ASSERT_TRUE(t->PutText(f, v)) << f;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  uint32_t Count(const char* table) {
    auto t = data::OpenTable(table, {}, true, true);
    return t->CountLive();
  }

  // Line `recno` taken over by the invoice of protocol `prot`.
  void Invoiced(uint32_t recno, int prot) {
    GIORMAG g;
    g.GoTo(recno);
    ASSERT_TRUE(g.RLock());
    g.FPROT(Prot(prot));
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }

  std::string CounterValue(int record) { return rt::AllTrim(Counter(record)); }

  void SetCounter(int record, int value) {
    NPRO t;
    t.GoTo(record);
    t.RLock();
    t.N(rt::PadL(std::to_string(value), 15));
    t.Commit();
    t.Unlock();
  }

  // Deletes the document standing at `recno`, answering the question.
  bool Delete(uint32_t recno, bool yes = true) {
    docs_->GoTo(recno);
    const std::string c = docs_->Text("CAUSALE");
    sink_.AnswerNext(yes);
    const bool ok = ELIMOV(*docs_, c.substr(0, 1), c.substr(1, 1), c.substr(2, 1));
    return ok;
  }
  std::string Field(uint32_t recno, const char* field) {
    docs_->GoTo(recno);
    return rt::AllTrim(docs_->Text(field));
  }
  bool Exists(uint32_t recno) {
    auto t = data::OpenTable("MOVIDOC", {}, true, true);
    return t->GoTo(recno) && !t->Deleted();
  }
  std::vector<std::string> Questions() { return sink_.Texts(Event::Question); }

  std::unique_ptr<MOVIDOC> docs_;
};

TEST_F(ElimovTest, ASalesDdtGoesWithEverythingThatHangsOnIt) {
  AddItem(Code("1"), "I", {10, 20});
  SetCounter(4, 7);
  const uint32_t ddt = AddDoc(11, {.causale = "BVD", .numdoc = "7"});
  AddLine("DPROT", 11, 1, Code("1"), 4);
  AddLine("DPROT", 11, 2, Code("1"), 1);
  AddLine("DPROT", 12, 1, Code("1"), 3);  // another document's line stays
  AddRecord("EXTRIG", {{"NRIGA", RowKey(Prot(11), 1)}});
  AddRecord("EXTRIG", {{"NRIGA", RowKey(Prot(12), 1)}});
  AddRecord("COPA", {{"NUMPROT", Prot(11)}, {"OCCONV", "1"}});
  AddRecord("COPA", {{"NUMPROT", Prot(11)}, {"OCCONV", "2"}});
  AddRecord("DOC", {{"FILT", "P"}, {"RIF", Prot(11)}, {"FILE", "a.pdf"}});
  AddRecord("DOC", {{"FILT", "P"}, {"RIF", Prot(12)}, {"FILE", "b.pdf"}});
  // Lot codes of its lines go with them; another document's stay.
  data::testsupport::MakeTables(folders_, {"TCODE"});
  AddRecord("TCODE", {{"NRIGA", RowKey(Prot(11), 1)}, {"TCODE", "LOTTO-1"}, {"ANNO", "2024"}});
  AddRecord("TCODE", {{"NRIGA", RowKey(Prot(11), 2)}, {"TCODE", "LOTTO-2"}, {"ANNO", "2024"}});
  AddRecord("TCODE", {{"NRIGA", RowKey(Prot(12), 1)}, {"TCODE", "LOTTO-1"}, {"ANNO", "2024"}});

  EXPECT_TRUE(Delete(ddt));
  EXPECT_EQ(Count("TCODE"), 1u);
  EXPECT_EQ(Questions(), std::vector<std::string>{"Il D.D.T. sarà cancellato.\rConfermi ?"});
  EXPECT_FALSE(Exists(ddt));
  EXPECT_EQ(Count("GIORMAG"), 1u);
  EXPECT_EQ(Count("EXTRIG"), 1u);
  EXPECT_EQ(Count("COPA"), 0u);
  EXPECT_EQ(Count("DOC"), 1u);
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 15);
  EXPECT_EQ(CounterValue(4), "6");
  EXPECT_EQ(CounterValue(1), "0");  // the protocol is never given back
}

TEST_F(ElimovTest, NumbersGoBackToTheCounterOfTheirKind) {
  const struct {
    const char* causale;
    const char* sez;
    int counter;  // 0: none
  } cases[] = {
      {"BVO", "", 3}, {"BAO", "", 2}, {"BVD", "", 4}, {"BAD", "", 0}, {"BVF", "", 5},
      {"BVF", "P", 16}, {"BAF", "", 0}, {"BVN", "", 6}, {"BAN", "", 0}, {"SVS", "", 4}, {"R_C", "", 0},
  };
  int prot = 100;
  for (const auto& c : cases) {
    for (int r = 2; r <= 16; ++r) SetCounter(r, 9);
    SetCounter(15, 3);
    const uint32_t doc = AddDoc(++prot, {.causale = c.causale, .numdoc = "9", .sez = c.sez, .nprogpa = "3"});
    AddRecord("COPA", {{"NUMPROT", Prot(prot)}});
    sink_.Clear();
    ASSERT_TRUE(Delete(doc)) << c.causale;
    for (int r = 2; r <= 16; ++r) {
      if (r == 15) continue;
      EXPECT_EQ(CounterValue(r), r == c.counter ? "8" : "9") << c.causale << " counter " << r;
    }
    // The e-invoice progressive and the references go with the number.
    EXPECT_EQ(CounterValue(15), c.counter > 0 ? "2" : "3") << c.causale;
    EXPECT_EQ(Count("COPA"), c.counter > 0 ? 0u : 1u) << c.causale;
    auto copa = data::OpenTable("COPA");
    for (copa->GoTop(); !copa->Eof(); copa->Skip()) {
      copa->RLock();
      copa->Delete();
      copa->Commit();
    }
    copa->Unlock();
  }
}

TEST_F(ElimovTest, ANumberThatIsNotTheLastLeavesAGapAndAWarning) {
  SetCounter(5, 10);
  const uint32_t inv = AddDoc(11, {.causale = "BVF", .numdoc = "8"});
  EXPECT_TRUE(Delete(inv));
  EXPECT_EQ(CounterValue(5), "10");
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
}

TEST_F(ElimovTest, AnInvoiceMadeFromTwoDdtsGivesItsLinesBack) {
  AddItem(Code("1"), "I", {10, 20});
  const uint32_t d1 = AddDoc(11, {.causale = "BVD", .stato = "V", .group = "13"});
  const uint32_t d2 = AddDoc(12, {.causale = "BVD", .stato = "V", .group = "13"});
  const uint32_t inv = AddDoc(13, {.causale = "BVF", .group = "13"});
  for (const int ddt : {11, 12}) {
    GIORMAG t;
    t.Append();
    t.DPROT(Prot(ddt));
    t.FPROT(Prot(13));
    t.CODICE(Code("1"));
    t.QTA(2);
    t.M("X");
    t.NEXTRIG(RowKey(Prot(ddt), 1));
    t.Commit();
    t.Unlock();
  }
  AddLine("FPROT", 13, 1, "", 1, "", "S");  // an expense entered in the invoice
  EXPECT_TRUE(Delete(inv));
  EXPECT_EQ(Questions(), std::vector<std::string>{
                             "La Fattura sarà cancellata e i D.D.T. correlati\rsaranno classificati 'da fatturare', "
                             "confermi?"});
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10);
  EXPECT_EQ(Count("GIORMAG"), 2u);
  GIORMAG t({}, true, true);
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    EXPECT_EQ(rt::AllTrim(t.FPROT()), "");
    EXPECT_FALSE(rt::AllTrim(t.DPROT()).empty());
  }
  for (const uint32_t d : {d1, d2}) {
    EXPECT_EQ(Field(d, "STATO"), "R");
    EXPECT_EQ(Field(d, "IDENTIPROT"), "");
  }
}

TEST_F(ElimovTest, AnInvoiceMadeFromAnOrderReopensTheOrder) {
  AddItem(Code("1"), "I", {10, 20});
  const uint32_t order = AddDoc(11, {.causale = "BVO", .stato = "V", .group = "12", .ordprot = "11"});
  const uint32_t inv = AddDoc(12, {.causale = "BVF", .group = "12", .ordprot = "11"});
  AddLine("FPROT", 12, 1, Code("1"), 3);
  EXPECT_TRUE(Delete(inv));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 13);
  EXPECT_EQ(Count("GIORMAG"), 0u);
  EXPECT_EQ(Field(order, "STATO"), "G");
  EXPECT_EQ(Field(order, "IDENTIPROT"), "");
  EXPECT_EQ(Field(order, "ORDPROT"), "");
}

TEST_F(ElimovTest, ADdtMadeFromAnOrderLeavesItToReceive) {
  const uint32_t order = AddDoc(11, {.causale = "BAO", .stato = "V", .group = "11"});
  const uint32_t ddt = AddDoc(12, {.causale = "BAD", .group = "11"});
  EXPECT_TRUE(Delete(ddt));
  EXPECT_EQ(Questions().size(), 1u);
  EXPECT_EQ(Questions()[0].substr(0, 40), "Il Documento di Trasporto sarà cancella");
  EXPECT_EQ(Field(order, "STATO"), "G");
  EXPECT_EQ(Field(order, "IDENTIPROT"), "");
}

TEST_F(ElimovTest, RefusalsChangeNothing) {
  const struct {
    const char* name;
    std::vector<std::pair<int, Header>> docs;  // the first is deleted
    const char* error;
  } cases[] = {
      {"order with a group",
       {{11, {.causale = "BVO", .group = "11"}}, {12, {.causale = "BVD", .group = "11"}}},
       "Esistono altri documenti correlati all' ordine selezionato,\rimpossibile effettuare la cancellazione."},
      {"invoiced DDT",
       {{11, {.causale = "BVD", .group = "12"}}, {12, {.causale = "BVF", .group = "12"}}},
       "Il Documento di Trasporto selezionato è già stato fatturato,\rimpossibile effettuare la cancellazione."},
      {"paid document",
       {{11, {.causale = "BVF", .stato = "V", .group = "11"}}, {12, {.causale = "PVF", .group = "11"}}},
       "Il Documento è già stato saldato,\rimpossibile effettuare la cancellazione."},
      {"invoice with a credit note",
       {{11, {.causale = "BVF", .group = "11"}}, {12, {.causale = "BVN", .group = "11"}}},
       "Esiste una Nota di Accredito correlata alla Fattura selezionata,\rimpossibile effettuare la cancellazione."},
      {"movement closed by a later one",
       {{11, {.causale = "SVS", .group = "11"}}, {12, {.causale = "R_C", .group = "11"}}},
       "Il movimento è già stato chiuso,\rimpossibile effettuare la cancellazione."},
  };
  AddItem(Code("1"), "I", {10, 20});
  for (const auto& c : cases) {
    std::vector<uint32_t> recnos;
    for (const auto& [prot, h] : c.docs) recnos.push_back(AddDoc(prot, h));
    AddLine("DPROT", 11, 1, Code("1"), 2);
    AddLine("APROT", 11, 1, Code("1"), 2);
    const uint32_t before = Count("GIORMAG");
    sink_.Clear();
    docs_->GoTo(recnos[0]);
    const std::string causale = docs_->Text("CAUSALE");
    EXPECT_FALSE(ELIMOV(*docs_, causale.substr(0, 1), causale.substr(1, 1), causale.substr(2, 1))) << c.name;
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{c.error}) << c.name;
    EXPECT_TRUE(Questions().empty()) << c.name;
    for (const uint32_t r : recnos) EXPECT_TRUE(Exists(r)) << c.name;
    EXPECT_EQ(Count("GIORMAG"), before) << c.name;
    EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10) << c.name;
    // Every lock was released.
    auto other = data::OpenTable("MOVIDOC");
    for (const uint32_t r : recnos) EXPECT_TRUE(other->RLock(r)) << c.name;
    // Clear for the next case.
    for (auto* t : {docs_.get()}) {
      for (const uint32_t r : recnos) {
        t->GoTo(r);
        t->RLock();
        t->Delete();
        t->Commit();
      }
      t->Unlock();
    }
    auto g = data::OpenTable("GIORMAG");
    for (g->GoTop(); !g->Eof(); g->Skip()) {
      g->RLock();
      g->Delete();
      g->Commit();
    }
    g->Unlock();
  }
}

// The lines of a deleted document leave its job order: each takes back its
// own quantity and net amount under its own description, all or nothing; a
// line that does not carry the job order (a free row of an order turned
// into the document) charged nothing and takes nothing back.
TEST_F(ElimovTest, ADeletedDocumentTakesItsLinesBackFromTheJobOrder) {
  data::testsupport::MakeTables(folders_, {"COMMPA", "COMMVO"});
  const std::string job = "26         1";
  plant::testsupport::MakeJobOrders(folders_, {job});
  AddItem(Code("1"), "I", {10, 20});
  const uint32_t ddt = AddDoc(11, {.causale = "BAD", .comprot = job});
  const uint32_t item = AddLine("DPROT", 11, 1, Code("1"), 4, "C");
  const uint32_t freight = AddLine("DPROT", 11, 2, "", 1, "C", "S");
  const uint32_t free = AddLine("DPROT", 11, 3, "", 2, "X", "P");
  for (const uint32_t line : {item, freight, free}) {
    GIORMAG g;
    g.GoTo(line);
    g.RLock();
    if (line != free) g.COMPROT(job);
    g.DESCRIZ(line == item ? "ARTICOLO 1" : line == freight ? "TRASPORTO" : "MONTAGGIO");
    g.Commit();
    g.Unlock();
  }
  // What the row saves charged: 4 at 5.00 and the freight's 5.00, and a
  // freight of another document under the same text.
  ASSERT_EQ(plant::UPCOMM("A", "D", job, "I", Code("1"), "ARTICOLO 1", "PZ", 4, 20), plant::UpcommResult::kBooked);
  ASSERT_EQ(plant::UPCOMM("A", "D", job, "S", "", "TRASPORTO", "", 1, 5), plant::UpcommResult::kBooked);
  ASSERT_EQ(plant::UPCOMM("A", "D", job, "S", "", "TRASPORTO", "", 1, 7), plant::UpcommResult::kBooked);
  auto parts = [&] {
    std::vector<std::pair<double, double>> out;
    plant::COMMPA t({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) out.emplace_back(t.QTAE(), t.COSTOE());
    return out;
  };
  {
    // Held by another workstation: nothing is deleted, nothing moves.
    plant::COMMPA other;
    other.GoTop();
    ASSERT_TRUE(other.RLock());
    EXPECT_FALSE(Delete(ddt));
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{plant::kJobOrderInUse});
    EXPECT_TRUE(Exists(ddt));
    EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10);
    other.Unlock();
  }
  EXPECT_EQ(parts(), (std::vector<std::pair<double, double>>{{2, 12}, {4, 20}}));
  EXPECT_TRUE(Delete(ddt));
  EXPECT_FALSE(Exists(ddt));
  EXPECT_EQ(parts(), (std::vector<std::pair<double, double>>{{1, 7}, {0, 0}}));
}

// A document whose job order was deleted meanwhile is deleted: its lines
// take nothing back from the job order that is gone, and the clerk is told
// once which one it was.
TEST_F(ElimovTest, ADocumentOfADeletedJobOrderGoesWithoutTakingAnythingBack) {
  data::testsupport::MakeTables(folders_, {"COMMPA", "COMMVO"});
  const std::string job = "26         2";
  plant::testsupport::MakeJobOrders(folders_, {job});
  AddItem(Code("1"), "I", {10, 20});
  const uint32_t ddt = AddDoc(11, {.causale = "BAD", .comprot = job});
  for (const int row : {1, 2}) {
    GIORMAG g;
    g.GoTo(AddLine("DPROT", 11, row, Code("1"), 2, "C"));
    g.RLock();
    g.COMPROT(job);
    g.DESCRIZ("ARTICOLO 1");
    g.Commit();
    g.Unlock();
  }
  ASSERT_EQ(plant::UPCOMM("A", "D", job, "I", Code("1"), "ARTICOLO 1", "PZ", 4, 20), plant::UpcommResult::kBooked);
  plant::testsupport::DeleteJobOrderHeader(job);
  EXPECT_TRUE(Delete(ddt));
  EXPECT_FALSE(Exists(ddt));
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{JobGoneMessage(job)});
  plant::COMMPA t({}, true, true);
  t.GoTop();
  EXPECT_EQ((std::pair{t.QTAE(), t.COSTOE()}), (std::pair{4.0, 20.0}));
}

TEST_F(ElimovTest, AReceiptDeletesOnlyItsHeaderAndReopensTheInvoices) {
  const uint32_t inv = AddDoc(11, {.causale = "BVF", .stato = "V", .group = "11"});
  const uint32_t ddt = AddDoc(12, {.causale = "BVD", .stato = "V", .group = "11"});
  const uint32_t pay = AddDoc(13, {.causale = "PVF", .group = "11"});
  AddRecord("DOC", {{"FILT", "P"}, {"RIF", Prot(13)}, {"FILE", "r.pdf"}});
  EXPECT_TRUE(Delete(pay));
  EXPECT_EQ(Questions(), std::vector<std::string>{"L'incasso sarà cancellato.\rConfermi ?"});
  EXPECT_FALSE(Exists(pay));
  EXPECT_EQ(Field(inv, "STATO"), "R");
  EXPECT_EQ(Field(inv, "IDENTIPROT"), "11");  // a DDT is in the group: the group stays
  EXPECT_EQ(Field(ddt, "STATO"), "V");
  EXPECT_EQ(Count("DOC"), 1u);
}

// A credit note deleted settles its invoice again, and only the invoice:
// the invoice's payments keep their state, so a wrong one can still be
// deleted without the administrator.
TEST_F(ElimovTest, ACreditNoteDeletedLeavesTheInvoicesPaymentsAsTheyWere) {
  const auto amount = [&](uint32_t recno, double value) {
    docs_->GoTo(recno);
    ASSERT_TRUE(docs_->RLock());
    ASSERT_TRUE(docs_->PutNum("IMPORTO", value) && docs_->Commit());
    docs_->Unlock();
  };
  const uint32_t inv = AddDoc(11, {.causale = "BVF", .group = "11"});
  const uint32_t pay = AddDoc(12, {.causale = "PVF", .stato = "", .group = "11"});
  const uint32_t other = AddDoc(13, {.causale = "PVF", .stato = "", .group = "11"});
  const uint32_t credit = AddDoc(14, {.causale = "BVN", .group = "11"});
  amount(inv, 100);
  amount(pay, 40);
  amount(other, 20);
  amount(credit, 10);
  EXPECT_TRUE(Delete(credit));
  EXPECT_EQ(Field(inv, "STATO"), "R");
  for (const uint32_t p : {pay, other}) {
    EXPECT_EQ(Field(p, "STATO"), "");
    EXPECT_EQ(Field(p, "ST2"), "");
  }
  EXPECT_TRUE(Delete(pay));
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();
}

// A credit note with a refund of its own standing is kept as an invoice
// with a payment is: the refund would be left counting for nothing. The
// refund deleted first, the credit note goes. Sales and purchases, with an
// invoice in its group or none (its own due dates), open or refunded whole
// ("V"). The refusal names the refund that holds the credit note; the
// refund's own question calls it a refund.
TEST_F(ElimovTest, ACreditNoteWithARefundOfItsOwnIsKept) {
  const struct {
    const char* name;
    const char* note;
    const char* refund;
    const char* invoice;  // empty: a credit note of no invoice
    const char* stato = "R";
  } cases[] = {
      {"sales, of no invoice", "BVN", "PVN", ""},
      {"purchases, of no invoice", "BAN", "PAN", ""},
      {"sales, of an invoice", "BVN", "PVN", "BVF"},
      {"purchases, of an invoice", "BAN", "PAN", "BAF"},
      {"sales, refunded whole", "BVN", "PVN", "BVF", "V"},
      {"purchases of no invoice, refunded whole", "BAN", "PAN", "", "V"},
  };
  int protocol = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string group = std::to_string(protocol);
    const uint32_t invoice = *c.invoice ? AddDoc(protocol++, {.causale = c.invoice, .numdoc = "7", .group = group}) : 0;
    const uint32_t note = AddDoc(protocol++, {.causale = c.note, .numdoc = "3", .stato = c.stato, .group = group});
    const uint32_t refund = AddDoc(protocol++, {.causale = c.refund, .numdoc = "3", .stato = "", .group = group});
    docs_->GoTo(refund);
    ASSERT_TRUE(docs_->RLock());
    ASSERT_TRUE(docs_->PutNum("IMPORTO", -20) &&
                docs_->FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(2024, 3, 8))) && docs_->Commit());
    docs_->Unlock();
    sink_.Clear();
    EXPECT_FALSE(Delete(note));
    const std::string refusal = std::string(c.stato) == "V"
                                    ? "Il Documento è già stato saldato,\rimpossibile effettuare la cancellazione."
                                    : "La Nota di Credito ha rimborsi registrati per € 20,00,\rimpossibile "
                                      "effettuare la cancellazione:";
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{refusal + "\rRimborso del 08/03/2024 di € 20,00"});
    EXPECT_TRUE(Questions().empty());
    for (const uint32_t r : {note, refund}) EXPECT_TRUE(Exists(r));
    EXPECT_TRUE(data::OpenTable("MOVIDOC")->RLock(note)) << "the lock is released";
    EXPECT_TRUE(Delete(refund));
    EXPECT_EQ(Questions(), std::vector<std::string>{"Il rimborso sarà cancellato.\rConfermi ?"});
    EXPECT_TRUE(Delete(note));
    EXPECT_FALSE(Exists(note));
    if (invoice != 0) {
      EXPECT_TRUE(Exists(invoice));
    }
  }
}

TEST_F(ElimovTest, APaymentWithoutDdtOrOrderClearsTheGroup) {
  const uint32_t inv = AddDoc(11, {.causale = "BAF", .stato = "V", .group = "11"});
  const uint32_t pay = AddDoc(13, {.causale = "PAF", .group = "11"});
  EXPECT_TRUE(Delete(pay));
  EXPECT_EQ(Questions(), std::vector<std::string>{"Il pagamento sarà cancellato.\rConfermi ?"});
  EXPECT_EQ(Field(inv, "STATO"), "R");
  EXPECT_EQ(Field(inv, "IDENTIPROT"), "");
}

// One of two payments of an invoice deleted (a part, or a payment typed
// twice): the other still pays it, so the invoice and the other payment
// keep their group and their link, and the invoice is settled by what the
// other payment covers. The last payment deleted unlinks the invoice.
TEST_F(ElimovTest, OneOfTwoPaymentsDeletedLeavesTheOtherPayingTheInvoice) {
  const auto amount = [&](uint32_t recno, double value) {
    docs_->GoTo(recno);
    ASSERT_TRUE(docs_->RLock());
    ASSERT_TRUE(docs_->PutNum("IMPORTO", value) && docs_->Commit());
    docs_->Unlock();
  };
  const struct {
    double first, second;
    const char* state;
  } cases[] = {{40, 60, "R"}, {100, 100, "V"}};
  int protocol = 11;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    const std::string group = std::to_string(protocol);
    const uint32_t inv = AddDoc(protocol++, {.causale = "BVF", .stato = "V", .group = group});
    const uint32_t pay = AddDoc(protocol++, {.causale = "PVF", .group = group});
    const uint32_t other = AddDoc(protocol++, {.causale = "PVF", .group = group});
    amount(inv, 100);
    amount(pay, c.first);
    amount(other, c.second);
    const std::string otherState = Field(other, "STATO");
    EXPECT_TRUE(Delete(pay));
    EXPECT_FALSE(Exists(pay));
    EXPECT_EQ(Field(inv, "IDENTIPROT"), group);
    EXPECT_EQ(Field(other, "IDENTIPROT"), group);
    EXPECT_EQ(Field(other, "STATO"), otherState);
    EXPECT_EQ(Field(inv, "STATO"), c.state);
    EXPECT_TRUE(Delete(other));
    EXPECT_EQ(Field(inv, "IDENTIPROT"), "");
    EXPECT_EQ(Field(inv, "STATO"), "R");
  }
}

TEST_F(ElimovTest, APaymentLocksEveryDocumentItsDeletionReopens) {
  const uint32_t inv = AddDoc(11, {.causale = "BVF", .stato = "V", .group = "11"});
  const uint32_t mov = AddDoc(12, {.causale = "_IS", .stato = "V", .group = "11"});
  const uint32_t pay = AddDoc(13, {.causale = "PVF", .group = "11"});
  {
    auto holder = data::OpenTable("MOVIDOC");
    ASSERT_TRUE(holder->RLock(mov));
    EXPECT_FALSE(Delete(pay));
  }
  EXPECT_TRUE(Exists(pay));
  EXPECT_EQ(Field(inv, "STATO"), "V");
  EXPECT_EQ(Field(mov, "STATO"), "V");
  EXPECT_TRUE(Delete(pay));
  EXPECT_EQ(Field(inv, "STATO"), "R");
  EXPECT_EQ(Field(mov, "STATO"), "");  // an internal movement is reset to no state
}

TEST_F(ElimovTest, AnInvoiceWithAnUnrecognisedGroupGetsTheDefaultQuestion) {
  const uint32_t inv = AddDoc(11, {.causale = "BVF", .group = "11"});
  EXPECT_TRUE(Delete(inv));
  EXPECT_EQ(Questions(), std::vector<std::string>{"La Fattura sarà cancellata.\rConfermi ?"});
}

TEST_F(ElimovTest, NoChangesNothingAndReleasesTheLock) {
  AddItem(Code("1"), "I", {10, 20});
  const uint32_t ddt = AddDoc(11, {.causale = "BVD", .numdoc = "1"});
  AddLine("DPROT", 11, 1, Code("1"), 4);
  SetCounter(4, 1);
  EXPECT_FALSE(Delete(ddt, false));
  EXPECT_TRUE(Exists(ddt));
  EXPECT_EQ(Count("GIORMAG"), 1u);
  EXPECT_EQ(CounterValue(4), "1");
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10);
  auto other = data::OpenTable("MOVIDOC");
  EXPECT_TRUE(other->RLock(ddt));
}

TEST_F(ElimovTest, PrintedAndOpeningStockDocumentsNeedTheAdministrator) {
  const uint32_t printed = AddDoc(11, {.causale = "BVD", .st2 = "P"});
  const uint32_t opening = AddDoc(0, {.causale = "__C", .stato = ""});
  docs_->GoTo(printed);
  EXPECT_FALSE(ELIMOV(*docs_, "B", "V", "D"));
  docs_->GoTo(opening);
  EXPECT_FALSE(ELIMOV(*docs_, "_", "_", "C"));
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{
                "Il documento risulta già stampato, solo\rl'amministratore ha il potere di eliminarlo !",
                "Questo movimento di 'Giacenza Iniziale' è stato generato automaticamente.\rSolo l'amministratore ha "
                "il potere di eliminarlo !"}));
  EXPECT_TRUE(Questions().empty());
  shell::Glob().rightsLetter = "Z";
  EXPECT_TRUE(Delete(printed));
  EXPECT_TRUE(Delete(opening));
}

// Something held by another workstation: nothing changes, every lock is
// given back, and the user is told.
TEST_F(ElimovTest, AnythingHeldElsewhereStopsBeforeTheFirstChange) {
  AddItem(Code("1"), "I", {10, 20});
  const struct {
    const char* name;
    const char* table;
    bool grouped;
  } cases[] = {
      {"the document", "MOVIDOC", false}, {"a linked document", "MOVIDOC", true}, {"a line", "GIORMAG", false},
      {"a line extension", "EXTRIG", false}, {"a reference", "COPA", false},   {"an attachment", "DOC", false},
  };
  for (const auto& c : cases) {
    const uint32_t d = AddDoc(11, {.causale = "BVD", .numdoc = "1", .group = c.grouped ? "11" : ""});
    const uint32_t order = AddDoc(12, {.causale = "BVO", .stato = "V", .group = c.grouped ? "11" : ""});
    AddLine("DPROT", 11, 1, Code("1"), 4);
    AddRecord("EXTRIG", {{"NRIGA", RowKey(Prot(11), 1)}});
    AddRecord("COPA", {{"NUMPROT", Prot(11)}});
    AddRecord("DOC", {{"FILT", "P"}, {"RIF", Prot(11)}, {"FILE", "a.pdf"}});
    SetCounter(4, 1);
    auto holder = data::OpenTable(c.table);
    if (std::string(c.table) == "MOVIDOC") {
      ASSERT_TRUE(holder->RLock(c.grouped ? order : d));
    } else {
      holder->GoTop();
      ASSERT_TRUE(holder->RLock());
    }
    sink_.Clear();
    EXPECT_FALSE(Delete(d)) << c.name;
    holder->Unlock();
    EXPECT_TRUE(Exists(d)) << c.name;
    EXPECT_EQ(Count("GIORMAG"), 1u) << c.name;
    EXPECT_EQ(Count("EXTRIG"), 1u) << c.name;
    EXPECT_EQ(Count("COPA"), 1u) << c.name;
    EXPECT_EQ(Count("DOC"), 1u) << c.name;
    EXPECT_EQ(CounterValue(4), "1") << c.name;
    EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10) << c.name;
    EXPECT_EQ(Field(order, "STATO"), "V") << c.name;
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{std::string(c.grouped ? "Il documento o un documento correlato è utilizzato "
                                                               "da un altro operatore."
                                                             : "Il documento è utilizzato da un altro operatore.") +
                                       "\rImpossibile effettuare la cancellazione."})
        << c.name;
    for (const char* t : {"GIORMAG", "EXTRIG", "COPA", "DOC", "MOVIDOC"}) {
      auto all = data::OpenTable(t);
      for (all->GoTop(); !all->Eof(); all->Skip()) {
        ASSERT_TRUE(all->RLock()) << c.name << ": a lock of " << t << " was kept";
        all->Delete();
        all->Commit();
      }
      all->Unlock();
    }
  }
}

TEST_F(ElimovTest, AMissingTableStopsWithItsOwnMessageOnly) {
  AddItem(Code("1"), "I", {10, 20});
  const uint32_t ddt = AddDoc(11, {.causale = "BVD"});
  AddLine("DPROT", 11, 1, Code("1"), 4);
  for (const auto& f : std::filesystem::directory_iterator(folders_.year)) {
    if (rt::Lower(f.path().stem().string()) == "extrig") std::filesystem::remove(f.path());
  }
  EXPECT_FALSE(Delete(ddt));
  EXPECT_TRUE(Exists(ddt));
  EXPECT_EQ(Count("GIORMAG"), 1u);
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 10);
  EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);  // the open check's
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
  auto other = data::OpenTable("GIORMAG");
  other->GoTop();
  EXPECT_TRUE(other->RLock());
}

TEST_F(ElimovTest, ARefusedStockReversalChangesNothing) {
  AddItem(Code("1"), "I", {1, 5});  // 4 bought, 3 sold since
  const uint32_t ddt = AddDoc(11, {.causale = "BAD"});
  AddLine("DPROT", 11, 1, Code("1"), 4);
  EXPECT_FALSE(Delete(ddt));
  EXPECT_TRUE(Exists(ddt));
  EXPECT_EQ(Count("GIORMAG"), 1u);
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 1);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"La giacenza di ARTICOLO 1 ammonta a 1 unità.\r" + ShortageHint(kOpRemove)});
}

// An order delivered with a DDT that was then invoiced: the DDT carries the
// order link, and the invoice holds its lines. The DDT stays, whatever the
// group scan finds, and the refusal names the invoice.
TEST_F(ElimovTest, AnInvoicedDdtMadeFromAnOrderCannotBeDeleted) {
  AddItem(Code("1"), "I", {16, 32});
  AddDoc(10, {.causale = "BVO", .stato = "V", .group = "10", .ordprot = "10"});
  AddLine("OPROT", 10, 1, Code("1"), 4, "");
  const uint32_t ddt = AddDoc(11, {.causale = "BVD", .numdoc = "7", .stato = "V", .group = "10", .ordprot = "10"});
  AddDoc(12, {.causale = "BVF", .numdoc = "5", .group = "10", .ordprot = "10"});
  Invoiced(AddLine("DPROT", 11, 1, Code("1"), 4), 12);
  EXPECT_FALSE(Delete(ddt));
  EXPECT_TRUE(Exists(ddt));
  const std::vector<std::string> errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Il Documento di Trasporto selezionato è già stato fatturato", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("Fattura n° 5"), std::string::npos) << errors[0];
  EXPECT_EQ(Count("GIORMAG"), 2u);
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 16);
  EXPECT_TRUE(Questions().empty());
}

// Deleting what a document booked gives back exactly that: an invoice made
// from a DDT hands the DDT's line back and reverses the row typed into the
// invoice alone, with its sale; a line that booked nothing (no stock mark)
// gives nothing back.
// An open movement carried from last year moved its stock there, which this
// year's opening stock holds: deleting it gives back none. A carried order
// still releases what it commits in this year.
TEST_F(ElimovTest, ACarriedDocumentOfLastYearGivesBackOnlyItsOrder) {
  AddItem(Code("1"), "I", {10, 20});
  const int last = static_cast<int>(rt::Val(shell::Glob().workingYear)) - 1;
  const uint32_t movement = AddDoc(11, {.causale = "SVS"});
  const uint32_t order = AddDoc(12, {.causale = "BVO"});
  for (const uint32_t recno : {movement, order}) {
    docs_->GoTo(recno);
    ASSERT_TRUE(docs_->RLock());
    docs_->FieldPut("DATAPROT", db::Value(rt::Date::FromYmd(last, 12, 20)));
    docs_->PutText("A", recno == movement ? "X" : "");
    ASSERT_TRUE(docs_->Commit());
    docs_->Unlock();
  }
  AddLine("APROT", 11, 1, Code("1"), 2);
  AddLine("OPROT", 12, 1, Code("1"), 3, "O");
  {
    items::ITEMS it;
    it.GoTo(1);
    ASSERT_TRUE(it.RLock());
    it.QTA_PRE(3);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  EXPECT_TRUE(Delete(movement));
  EXPECT_TRUE(Delete(order));
  items::ITEMS it({}, true, true);
  it.GoTo(1);
  EXPECT_EQ(it.GIACENZA(), 10);
  EXPECT_EQ(it.QTA_PRE(), 0);
}

TEST_F(ElimovTest, DeletionGivesBackExactlyWhatTheDocumentBooked) {
  AddItem(Code("1"), "I", {13, 26});
  AddItem(Code("2"), "I", {20, 40});
  {
    items::ITEMS it;
    it.GoTo(1);
    ASSERT_TRUE(it.RLock());
    it.QTA_VEND(7);
    it.TOT_VEND(35);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  AddDoc(11, {.causale = "BVD", .stato = "V", .group = "11"});
  const uint32_t inv = AddDoc(12, {.causale = "BVF", .group = "11"});
  const uint32_t fromDdt = AddLine("DPROT", 11, 1, Code("1"), 4);
  Invoiced(fromDdt, 12);
  AddLine("FPROT", 12, 2, Code("1"), 3);  // typed into the invoice
  EXPECT_TRUE(Delete(inv));
  EXPECT_EQ(TotalsOf(Code("1")).giacenza, 16);
  {
    items::ITEMS it({}, true, true);
    it.GoTo(1);
    EXPECT_EQ(it.QTA_VEND(), 4);
    EXPECT_EQ(it.TOT_VEND(), 20);
  }
  EXPECT_EQ(Count("GIORMAG"), 1u);
  {
    GIORMAG g({}, true, true);
    g.GoTo(fromDdt);
    EXPECT_EQ(rt::AllTrim(g.FPROT()), "");
    EXPECT_EQ(g.QTA(), 4);
  }

  const uint32_t unbooked = AddDoc(13, {.causale = "BVD"});
  AddLine("DPROT", 13, 1, Code("2"), 2, "");
  const uint32_t quote = AddDoc(14, {.causale = "BVO", .stato = "G"});
  AddLine("OPROT", 14, 1, Code("2"), 5, "");
  EXPECT_TRUE(Delete(unbooked));
  EXPECT_TRUE(Delete(quote));
  EXPECT_EQ(TotalsOf(Code("2")), (Totals{20, 40, 0, 0, 2}));
}

// Documents that carry their journal entry: the header is the entry's, its
// lines are in PNOTAD under the document's protocol.
class ElimovEntryTest : public ElimovTest {
 protected:
  void SetUp() override {
    ElimovTest::SetUp();
    data::testsupport::MakeTables(folders_, {"PNOTAD", "PARAC"});
    settings::PARAC parac(false, false);
    ASSERT_TRUE(parac.IsOpen());
    ASSERT_TRUE(settings::RepairParac(parac));
  }

  // Document `prot` with its entry of reason `reason` (type `type`) dated
  // `date`, total `total`, in `lines` balanced journal lines.
  uint32_t WithEntry(int prot, const Header& h, const char* reason, const char* type, const rt::Date& date,
                     double total, int lines = 4) {
    const uint32_t recno = AddDoc(prot, h);
    docs_->GoTo(recno);
    EXPECT_TRUE(docs_->RLock());
    EXPECT_TRUE(docs_->PutText("PNOTA", "         1") && docs_->PutText("DCAUSAL", reason) &&
                docs_->PutText("TIPOCAU", type) && docs_->FieldPut("DATAPROT", db::Value(date)) &&
                docs_->FieldPut("IMPORTO", db::Value(total)) && docs_->Commit());
    docs_->Unlock();
    for (int i = 0; i < lines; ++i) {
      AddRecord("PNOTAD", {{"NUMPROT", Prot(prot)}, {"CONTO", " 1. 1.    " + std::to_string(i)}});
    }
    return recno;
  }
  static int EntryLines(int prot) {
    journal::PNOTAD t({}, true, true);
    int n = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) n += t.NUMPROT() == Prot(prot) ? 1 : 0;
    return n;
  }
  // The last definitive print of the journal book ("G") or of a VAT
  // register ("V", "A"); the others none.
  static void Printed(const char* reg, const rt::Date& date) {
    settings::PARAC parac(false, false);
    for (const auto& [name, record] : {std::pair<std::string, uint32_t>{"G", 10}, {"V", 13}, {"A", 16}}) {
      ASSERT_TRUE(parac.GoTo(record) && parac.RLock());
      ASSERT_TRUE(parac.DVAL(name == reg ? date : rt::Date()) && parac.Commit());
      parac.Unlock();
    }
  }
};

// A payment's entry follows its payment's amount or date only while no
// definitive print of its books runs and on a day no print has taken: held
// by a print (another workstation's hold on the journal book), nothing of
// the entry changes and the refusal names the print; once the journal book
// is printed past its day, the refusal names that print.
TEST_F(ElimovEntryTest, AnEntryFollowsItsPaymentOnlyOutsideADefinitivePrintOfItsBooks) {
  settings::SetBookHoldWaits({.save = std::chrono::milliseconds(0), .print = std::chrono::milliseconds(0)});
  const struct Waits {
    ~Waits() { settings::SetBookHoldWaits({}); }
  } waits;
  const rt::Date day = rt::Date::FromYmd(2024, 3, 5);
  const uint32_t payment = WithEntry(11, {.causale = "PVF", .numdoc = "2"}, "INCASSO", "", day, 50, 0);
  for (const auto& [dare, avere] : {std::pair{50.0, 0.0}, std::pair{0.0, 50.0}}) {
    journal::PNOTAD t;
    ASSERT_TRUE(t.Append() && t.PutText("NUMPROT", Prot(11)) && t.DARE(dare) && t.AVERE(avere) && t.Commit());
    t.Unlock();
  }
  const auto posted = [] {
    journal::PNOTAD t({}, true, true);
    double total = 0;
    for (t.GoTop(); !t.Eof(); t.Skip()) total += t.DARE();
    return total;
  };
  docs_->GoTo(payment);
  {
    const settings::BookHold print = settings::BookHold::ForPrint("G");
    ASSERT_TRUE(print.Held());
    EXPECT_FALSE(FollowEntryAmount(*docs_, 50, 40));
    const HeldEntryLines lines(*docs_, rt::Date::FromYmd(2024, 3, 7));
    EXPECT_FALSE(lines.Held());
    EXPECT_EQ(lines.Refusal(), "È in corso la stampa definitiva del Libro Giornale su un'altra postazione.");
  }
  EXPECT_DOUBLE_EQ(posted(), 50);
  Printed("G", rt::Date::FromYmd(2024, 3, 6));
  {
    EXPECT_FALSE(FollowEntryAmount(*docs_, 50, 40));
    const HeldEntryLines lines(*docs_, rt::Date::FromYmd(2024, 3, 7));
    EXPECT_FALSE(lines.Held());
    EXPECT_EQ(lines.Refusal().rfind("Il movimento contabile del Documento è stato stampato definitivamente il 06/03/24", 0),
              0u)
        << lines.Refusal();
  }
  EXPECT_DOUBLE_EQ(posted(), 50);
  Printed("G", rt::Date::FromYmd(2024, 3, 4));
  {
    const HeldEntryLines lines(*docs_, rt::Date::FromYmd(2024, 3, 3));
    EXPECT_FALSE(lines.Held()) << "a day the print took";
  }
  EXPECT_TRUE(FollowEntryAmount(*docs_, 50, 40));
  EXPECT_DOUBLE_EQ(posted(), 40);
  HeldEntryLines lines(*docs_, rt::Date::FromYmd(2024, 3, 7));
  ASSERT_TRUE(lines.Held()) << lines.Refusal();
  EXPECT_TRUE(lines.Date(rt::Date::FromYmd(2024, 3, 7)));
}

// An entry not yet printed definitively goes with its document after one
// question that names it; answered No, nothing goes.
TEST_F(ElimovEntryTest, AnEntryNotYetPrintedGoesWithItsDocumentAfterOneQuestion) {
  const uint32_t inv = WithEntry(11, {.causale = "BVF", .numdoc = "2"}, "FV", "V", rt::Date::FromYmd(2024, 3, 5), 267.5);
  const uint32_t other = WithEntry(12, {.causale = "BVF", .numdoc = "3"}, "FV", "V", rt::Date::FromYmd(2024, 3, 6), 10);
  Printed("G", rt::Date::FromYmd(2024, 3, 4));
  const std::string question =
      "La Fattura sarà cancellata.\rConfermi ?\rAnche il movimento contabile del 05/03/24 (FV, € 267,50) sarà "
      "cancellato.";
  // The question's default button, as the box would show it.
  struct Defaults : rt::ForwardingSink {
    using rt::ForwardingSink::ForwardingSink;
    bool Ask(std::string_view title, std::string_view text, bool defaultYes) override {
      defaults.push_back(defaultYes);
      return Next().Ask(title, text, defaultYes);
    }
    std::vector<bool> defaults;
  } looked(sink_);
  {
    const rt::ScopedMessageSink guard(looked);
    EXPECT_FALSE(Delete(inv, false));
  }
  EXPECT_EQ(looked.defaults, std::vector<bool>{false}) << "Return on the question keeps the document";
  EXPECT_TRUE(Exists(inv));
  EXPECT_EQ(EntryLines(11), 4);
  EXPECT_TRUE(Delete(inv));
  EXPECT_EQ(Questions(), (std::vector<std::string>{question, question}));
  EXPECT_FALSE(Exists(inv));
  EXPECT_EQ(EntryLines(11), 0) << "a journal line left without its header";
  EXPECT_TRUE(Exists(other));
  EXPECT_EQ(EntryLines(12), 4);
}

// A receipt's entry goes with it the same way.
TEST_F(ElimovEntryTest, AReceiptTakesItsEntryWithIt) {
  AddDoc(11, {.causale = "BVF", .stato = "V", .group = "11"});
  const uint32_t pay = WithEntry(13, {.causale = "PVF", .group = "11"}, "INCASSO", "G", rt::Date::FromYmd(2024, 3, 8),
                                 328.5, 2);
  EXPECT_TRUE(Delete(pay));
  EXPECT_EQ(Questions(), std::vector<std::string>{"L'incasso sarà cancellato.\rConfermi ?\rAnche il movimento "
                                                  "contabile del 08/03/24 (INCASSO, € 328,50) sarà cancellato."});
  EXPECT_FALSE(Exists(pay));
  EXPECT_EQ(EntryLines(13), 0);
}

// A credit note's refund is stored negative; its entry, and so the question
// that names it, has the amount refunded.
TEST_F(ElimovEntryTest, ARefundsQuestionNamesTheAmountRefunded) {
  AddDoc(11, {.causale = "BVN", .stato = "V", .group = "11"});
  const uint32_t refund = WithEntry(13, {.causale = "PVN", .group = "11"}, "RIMBORSO", "G",
                                    rt::Date::FromYmd(2024, 3, 8), -122, 2);
  EXPECT_TRUE(Delete(refund));
  ASSERT_EQ(Questions().size(), 1u);
  EXPECT_NE(Questions()[0].find("(RIMBORSO, € 122,00) sarà cancellato."), std::string::npos) << Questions()[0];
  EXPECT_FALSE(Exists(refund));
  EXPECT_EQ(EntryLines(13), 0);
}

// An entry inside the books printed definitively (the journal book, or the
// VAT register of its own type) keeps its document, as the journal keeps
// the entry; another register's print does not hold it.
TEST_F(ElimovEntryTest, AnEntryPrintedDefinitivelyKeepsItsDocument) {
  struct Case {
    const char* reg;
    rt::Date printed;
    const char* type;
    bool refused;
  };
  const rt::Date entry = rt::Date::FromYmd(2024, 3, 5);
  const Case cases[] = {
      {"G", entry, "V", true},
      {"V", rt::Date::FromYmd(2024, 3, 31), "V", true},
      {"A", rt::Date::FromYmd(2024, 3, 31), "A", true},
      {"A", rt::Date::FromYmd(2024, 3, 31), "V", false},
      {"G", rt::Date::FromYmd(2024, 3, 4), "V", false},
  };
  int prot = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reg) + " " + rt::DTOC(c.printed) + " " + c.type);
    ++prot;
    const uint32_t inv = WithEntry(prot, {.causale = c.type == std::string("A") ? "BAF" : "BVF"}, "FT", c.type, entry, 100);
    Printed(c.reg, c.printed);
    sink_.Clear();
    if (c.refused) {
      docs_->GoTo(inv);
      EXPECT_FALSE(ELIMOV(*docs_, "B", c.type, "F"));
      EXPECT_TRUE(Questions().empty());
      EXPECT_EQ(sink_.Texts(Event::Error),
                std::vector<std::string>{"Il movimento contabile del Documento è stato stampato definitivamente il " +
                                         rt::DTOC(c.printed) + ",\rimpossibile effettuare la cancellazione."});
      EXPECT_TRUE(Exists(inv));
      EXPECT_EQ(EntryLines(prot), 4);
    } else {
      EXPECT_TRUE(Delete(inv));
      EXPECT_FALSE(Exists(inv));
      EXPECT_EQ(EntryLines(prot), 0);
    }
  }
}

// Another workstation's definitive print (a process of its own) takes the
// entry's books while the deletion's question is open, then records its
// progress past the entry's day, or is killed first. The deletion, answered
// Yes, waits for the print and reads its day again: refused as for any
// printed entry, nothing deleted; after a print that recorded nothing it
// goes whole. A print running longer than a deletion waits refuses it in
// words naming the print.
TEST_F(ElimovEntryTest, ADeletionAnsweredWhileItsBooksPrintWaitsForThePrintAndReadsItsDayAgain) {
  const struct Waits {
    ~Waits() { settings::SetBookHoldWaits({}); }
  } waits;
  const std::string printed =
      "Il movimento contabile del Documento è stato stampato definitivamente il 31/03/24,\rimpossibile effettuare la "
      "cancellazione.";
  struct Case {
    const char* what;
    const char* causale;
    const char* type;
    const char* reg;
    bool recorded;
    std::chrono::milliseconds waits;  // how long the deletion waits for a print
    std::string told;                 // "" deleted
  };
  const std::chrono::milliseconds enough = std::chrono::seconds(90);
  const Case cases[] = {
      {"an invoice while its sales register prints", "BVF", "V", "V", true, enough, printed},
      {"a receipt while the journal book prints", "PVF", "G", "G", true, enough, printed},
      {"an invoice while a journal book's print is killed", "BVF", "V", "G", false, enough, ""},
      {"an invoice while its sales register prints longer than the deletion waits", "BVF", "V", "V", true,
       std::chrono::milliseconds(200),
       "È in corso la stampa definitiva del Registro Iva Vendite su un'altra postazione.\rLa Fattura non è stata "
       "cancellata: ripetere la cancellazione al termine della stampa."},
  };
  const rt::Date day = rt::Date::FromYmd(2024, 3, 5);
  int prot = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings::SetBookHoldWaits({.save = c.waits});
    prot += 2;
    AddDoc(prot, {.causale = "BVF", .stato = "V", .group = std::to_string(prot)});
    const uint32_t doc =
        std::string(c.causale) == "BVF"
            ? WithEntry(prot + 1, {.causale = c.causale}, "FV", c.type, day, 100)
            : WithEntry(prot + 1, {.causale = c.causale, .group = std::to_string(prot)}, "INCASSO", c.type, day, 100);
    sink_.Clear();
    std::optional<testsupport::OtherDeskPrint> print;
    testsupport::StartAtQuestionSink desk(sink_, "sarà cancellat", [&] {
      print.emplace(c.reg, c.recorded ? rt::Date::FromYmd(2024, 3, 31) : rt::Date());
    });
    bool deleted = false;
    {
      const rt::ScopedMessageSink guard(desk);
      deleted = Delete(doc);
    }
    ASSERT_TRUE(print && print->Held());
    ASSERT_EQ(print->Ended(), c.recorded ? 0 : -1);
    EXPECT_EQ(deleted, c.told.empty());
    EXPECT_EQ(Exists(doc), !c.told.empty());
    EXPECT_EQ(EntryLines(prot + 1), c.told.empty() ? 0 : 4);
    EXPECT_EQ(sink_.Texts(Event::Error), c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    Printed("G", {});
  }
}

// A line of the entry held by another workstation stops the deletion
// before anything changes.
TEST_F(ElimovEntryTest, AnEntryLineHeldElsewhereChangesNothing) {
  const uint32_t inv = WithEntry(11, {.causale = "BVF"}, "FV", "V", rt::Date::FromYmd(2024, 3, 5), 100);
  auto held = data::OpenTable("PNOTAD");
  ASSERT_TRUE(held->RLock(2));
  EXPECT_FALSE(Delete(inv));
  EXPECT_TRUE(Exists(inv));
  EXPECT_EQ(EntryLines(11), 4);
  EXPECT_FALSE(sink_.Texts(Event::Warning).empty());
}

// Random documents created and then deleted leave every stock quantity of
// every item, and every per-site row, as it was.
class ElimovPropertyTest : public ElimovTest {
 protected:
  struct Kind {
    const char* causale;
    const char* chain;
    const char* mark;
  };

  void MakeItems(bool tracked) {
    for (int i = 1; i <= 4; ++i) {
      AddItem(Code(std::to_string(i)), "I", {tracked ? 10000.0 : 1000.0, 2000, 7, 9});
      if (tracked) SetSiteRows(Code(std::to_string(i)), {{"", 4000}, {"B", 3000}, {"C", 3000}});
    }
    AddItem(Code("8"), "P", {});
    AddItem(Code("9"), "C", {}, 0, "KIT");
  }

  // Writes a document with random rows and books them as the row save does
  // (a removal taken back); returns its header's record number.
  uint32_t Create(std::mt19937& rng, int prot, const Kind& k, bool transfers) {
    static const char* const kSites[] = {"", "B", "C"};
    Header h{.causale = k.causale};
    h.tonome = kSites[rng() % 3];
    if (std::string(k.causale) == "_I_") {
      h.tonome = transfers ? "C" : "";
      h.nome = "B";
    }
    const uint32_t recno = AddDoc(prot, h);
    std::vector<RowEntry> rows;
    std::vector<ChangeEntry> changes;
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int row = 1; row <= n; ++row) {
      const int pick = static_cast<int>(rng() % 6);
      const double qty = 1 + static_cast<double>(rng() % 5);
      const std::string code = pick < 4 ? Code(std::to_string(pick + 1)) : pick == 4 ? Code("8") : Code("9");
      const std::string tipo = pick < 4 ? "I" : pick == 4 ? "P" : "C";
      std::vector<std::pair<std::string, double>> lines{{code, qty}};
      if (tipo == "C") lines.push_back({Code("1"), 2 * qty}), lines.push_back({Code("2"), qty});
      for (size_t l = 0; l < lines.size(); ++l) {
        const std::string noV = l == 0 ? "" : "X";
        const uint32_t r = AddLine(k.chain, prot, row, lines[l].first, lines[l].second, k.mark,
                                   l == 0 ? tipo : "I", noV);
        RowEntry e;
        e.recno = r;
        e.code = lines[l].first;
        e.qtyOpen = e.qtyNow = lines[l].second;
        e.priceNow = 5;
        e.unitCost = 2;
        e.tipo = l == 0 ? tipo : "I";
        e.nextrig = RowKey(Prot(prot), row);
        e.noV = noV;
        rows.push_back(e);
        if (l == 0) {
          ChangeEntry c;
          c.row = r;
          c.qty = lines[l].second;  // a removal of -qty: the row booked
          c.op = kOpRemove;
          c.mark = k.mark;
          changes.push_back(c);
        }
      }
    }
    const std::string causale = k.causale;
    EXPECT_TRUE(MODQP(changes, rows, causale.substr(1, 1), causale.substr(2, 1), h.tonome,
                      causale[1] == 'I' ? h.nome : "", SETCASCA(causale[1], causale[2])));
    return recno;
  }

  void Run(bool tracked, unsigned seed) {
    static const Kind kKinds[] = {
        {"BVD", "DPROT", "X"}, {"BAD", "DPROT", "X"}, {"BVF", "FPROT", "X"}, {"BAF", "FPROT", "X"},
        {"BVN", "NPROT", "X"}, {"BAN", "NPROT", "X"}, {"BVO", "OPROT", "O"}, {"BAO", "OPROT", "O"},
        {"BVO", "OPROT", ""},  {"R_C", "APROT", "X"}, {"S_S", "APROT", "X"}, {"_I_", "APROT", ""},
    };
    // Stock may go below zero on the way: what is checked is the way back.
    shell::Glob().settings.giacenzaMeno = true;
    shell::Glob().rightsLetter = "Z";
    std::mt19937 rng(seed);
    const auto totals = Snapshot();
    const auto sites = Sites();
    std::vector<uint32_t> created;
    for (int i = 0; i < 12; ++i) {
      // Transfers between sites only where the item is tracked: on an untracked
      // item a transfer takes from the main site whatever site it names.
      const size_t kinds = std::size(kKinds) - (tracked ? 0 : 1);
      created.push_back(Create(rng, 100 + i, kKinds[rng() % kinds], tracked));
    }
    std::shuffle(created.begin(), created.end(), rng);
    for (const uint32_t d : created) ASSERT_TRUE(Delete(d)) << "seed " << seed;
    EXPECT_EQ(Snapshot(), totals) << "seed " << seed;
    EXPECT_EQ(Sites(), sites) << "seed " << seed;
    EXPECT_EQ(Count("GIORMAG"), 0u) << "seed " << seed;
    EXPECT_EQ(Count("MOVIDOC"), 0u) << "seed " << seed;
    EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << "seed " << seed;
  }

  std::map<std::string, Totals> Snapshot() {
    std::map<std::string, Totals> out;
    for (const char* d : {"1", "2", "3", "4", "8", "9"}) {
      Totals t = TotalsOf(Code(d));
      t.valore = t.valorM = 0;  // values need not come back exactly
      out[d] = t;
    }
    return out;
  }
  std::map<std::string, SiteRows> Sites() {
    std::map<std::string, SiteRows> out;
    for (const char* d : {"1", "2", "3", "4"}) out[d] = SiteRowsOf(Code(d));
    return out;
  }
};

TEST_F(ElimovPropertyTest, UntrackedItemsComeBackAsTheyWere) {
  MakeItems(false);
  for (unsigned seed = 1; seed <= 8; ++seed) Run(false, seed);
}

TEST_F(ElimovPropertyTest, ItemsTrackedAtSitesComeBackAsTheyWere) {
  MakeItems(true);
  for (unsigned seed = 1; seed <= 8; ++seed) Run(true, seed);
}

}  // namespace
}  // namespace documents
