// The document form on a job order's document: every edit of a row charges
// the job order with its change, and abandoning undoes exactly what the
// edits charged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/rows/doc_actions.h"
#include "documents/lines/elimov.h"
#include "plant/commpa.h"
#include "plant/job_test_support.h"
#include "plant/commvo.h"
#include "plant/upcomm.h"

namespace documents::form {
namespace {

using testsupport::Code;
using testsupport::FormTest;
using Event = rt::RecordingSink::Event;

constexpr const char* kJob = "26         9";

struct Part {
  std::string code;
  double qtae = 0, costoe = 0;
  bool operator==(const Part&) const = default;
};
void PrintTo(const Part& p, std::ostream* os) { *os << "{" << p.code << " " << p.qtae << " " << p.costoe << "}"; }

class JobRowsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    data::testsupport::MakeTables(folders_, {"COMMPA", "COMMVO"});
    plant::testsupport::MakeJobOrders(folders_, {kJob, "26        10"});
    plant::COMMVO rows;
    ASSERT_TRUE(rows.Append());
    rows.NPROT(kJob);
    rows.COMP("    1");
    ASSERT_TRUE(rows.Commit());
    rows.Unlock();
    AddItem("1", 95, 950);
    AddItem("2", 48, 96);
    AddItem("3", 50, 50);
  }

  // The document `recno` and every line stored belong to the job order.
  static void GiveTheJob(uint32_t recno) {
    MOVIDOC h;
    h.GoTo(recno);
    EXPECT_TRUE(h.RLock());
    h.COMPROT(kJob);
    EXPECT_TRUE(h.Commit());
    h.Unlock();
    GIORMAG g;
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      EXPECT_TRUE(g.RLock());
      g.COMPROT(kJob);
      EXPECT_TRUE(g.Commit());
    }
    g.Unlock();
  }

  // A stored DDT of the job order, a purchase (side "A") or a sale ("V"):
  // 5 of item 1 at 10.00 and 2 of item 2 at 4.00 less 10 %, already charged
  // to it (a sale charges nothing: it is what the job order delivers).
  uint32_t JobDdt(const std::string& side = "A") {
    const uint32_t recno = AddDocument("B" + side + "D", side == "A" ? "VERDI FORNITURE" : "ROSSI SPA",
                                       {{"1", 5, 10, "", "I", "C"}, {"2", 2, 4, "10", "I", "C"}});
    GiveTheJob(recno);
    const plant::UpcommResult booked = side == "A" ? plant::UpcommResult::kBooked : plant::UpcommResult::kSkipped;
    EXPECT_EQ(plant::UPCOMM(side, "D", kJob, "I", Code("1"), "ARTICOLO 1", "PZ", 5, 50), booked);
    EXPECT_EQ(plant::UPCOMM(side, "D", kJob, "I", Code("2"), "ARTICOLO 2", "PZ", 2, 7.2), booked);
    return recno;
  }

  std::unique_ptr<MoviformLogic> Open(uint32_t recno, const std::string& side = "A") {
    auto form = std::make_unique<MoviformLogic>(FormUi{});
    FormParams p = Params(side, "D", recno);
    p.comprot = kJob;
    form->Open(p);
    return form;
  }

  static std::vector<Part> Parts() {
    std::vector<Part> out;
    plant::COMMPA t({}, true, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back({rt::AllTrim(t.COMPON()).empty() ? rt::RTrim(t.DESCRIZ()) : rt::AllTrim(t.COMPON()),
                     rt::Round(t.QTAE(), 3), rt::Round(t.COSTOE(), 2)});
    }
    return out;
  }
  static double QtaOk() {
    plant::COMMVO t({}, true, true);
    t.GoTop();
    return t.QTAOK();
  }
  static OutOfStockRow Voice(const std::string& text, double qty) {
    OutOfStockRow r;
    r.description = text;
    r.quantity = qty;
    r.vatCode = "22";
    r.vatRate = 22;
    r.kind = "V";
    r.comprot = kJob;
    return r;
  }
};

TEST_F(JobRowsTest, EveryEditChargesItsChange) {
  struct Case {
    const char* what;
    std::function<void(MoviformLogic&)> edit;
    std::vector<Part> parts;
    double qtaOk;
    std::string side = "A";
  };
  auto line = [](MoviformLogic& f, size_t i) { return f.State().ARIGHE[i].recno; };
  const std::vector<Case> cases = {
      {"a row saved with 5, then changed to 7",
       [&](MoviformLogic& f) {
         ASSERT_TRUE(f.SALVARIGA(Code("3"), 5, 2));
         EXPECT_TRUE(f.EditQuantity(f.State().ARIGHE.back().recno, 7));
       },
       {{"1", 5, 50}, {"2", 2, 7.2}, {"3", 7, 14}},
       0},
      {"a quantity change", [&](MoviformLogic& f) { EXPECT_TRUE(f.EditQuantity(line(f, 0), 8)); },
       {{"1", 8, 80}, {"2", 2, 7.2}}, 0},
      {"a price change", [&](MoviformLogic& f) { EXPECT_TRUE(f.EditPrice(line(f, 1), 5, "20")); },
       {{"1", 5, 50}, {"2", 2, 8}}, 0},
      {"a removal",
       [&](MoviformLogic& f) {
         sink_.AnswerNext(true);
         f.RIMUOVI(line(f, 1));
       },
       {{"1", 5, 50}, {"2", 0, 0}}, 0},
      {"a sale: a composition row added and one removed count as delivered; its item rows charge nothing",
       [&](MoviformLogic& f) {
         ASSERT_TRUE(f.SALVAFUORI(Voice("1 TELAIO", 3)));
         ASSERT_TRUE(f.SALVAFUORI(Voice("1 TELAIO", 2)));
         sink_.AnswerNext(true);
         f.RIMUOVI(f.State().ARIGHE.back().recno);
         ASSERT_TRUE(f.SALVARIGA(Code("3"), 5, 2));
         EXPECT_TRUE(f.EditQuantity(line(f, 0), 8));
         EXPECT_TRUE(f.EditPrice(line(f, 1), 5, "20"));
       },
       {}, 3, "V"},
      {"an abandon after mixed edits returns to the opening values",
       [&](MoviformLogic& f) {
         ASSERT_TRUE(f.SALVARIGA(Code("3"), 5, 2));
         EXPECT_TRUE(f.EditQuantity(line(f, 0), 8));
         EXPECT_TRUE(f.EditPrice(line(f, 0), 12, "3+2"));
         sink_.AnswerNext(true);
         f.RIMUOVI(line(f, 1));
         sink_.AnswerNext(true);
         f.ABBANDONA();
       },
       {{"1", 5, 50}, {"2", 2, 7.2}, {"3", 0, 0}}, 0},
      {"an abandon of a sale gives back the delivered composition rows",
       [&](MoviformLogic& f) {
         ASSERT_TRUE(f.SALVAFUORI(Voice("1 TELAIO", 3)));
         EXPECT_TRUE(f.EditQuantity(line(f, 0), 8));
         sink_.AnswerNext(true);
         f.ABBANDONA();
       },
       {}, 0, "V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t recno = JobDdt(c.side);
    auto form = Open(recno, c.side);
    ASSERT_TRUE(form->State().LMODIFICABILE());
    c.edit(*form);
    EXPECT_EQ(Parts(), c.parts);
    EXPECT_EQ(QtaOk(), c.qtaOk);
    EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << ::testing::PrintToString(sink_.Texts(Event::Warning));
    EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << ::testing::PrintToString(sink_.Texts(Event::Error));
    form.reset();
    // The next case starts from a clean job order and document store.
    for (const char* symbol : {"COMMPA", "GIORMAG", "MOVIDOC"}) {
      auto t = data::OpenTable(symbol);
      for (t->GoTop(); !t->Eof(); t->Skip()) ASSERT_TRUE(t->RLock() && t->Delete() && t->Commit());
      t->Unlock();
    }
    plant::COMMVO rows;
    rows.GoTop();
    ASSERT_TRUE(rows.RLock() && rows.QTAOK(0) && rows.Commit());
    rows.Unlock();
    sink_.Clear();
  }
}

// A job order held elsewhere refuses an edit before the stock moves: the row
// keeps its quantity and the job order its figures.
TEST_F(JobRowsTest, AHeldJobOrderRefusesTheEdit) {
  auto form = Open(JobDdt());
  const uint32_t line = form->State().ARIGHE[0].recno;
  plant::COMMPA other;
  other.GoTop();
  ASSERT_TRUE(other.RLock());
  form->EditQuantity(line, 8);
  form->EditPrice(line, 12, "");
  sink_.AnswerNext(true);
  form->RIMUOVI(line);
  other.Unlock();
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>(3, plant::kJobOrderInUse));
  form->Lines().GoTo(line);
  EXPECT_FALSE(form->Lines().Deleted());
  EXPECT_EQ(form->Lines().QTA(), 5);
  EXPECT_EQ(form->Lines().LISTUFF(), 10);
  EXPECT_EQ(StockOf("1").giacenza, 95);
  EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 5, 50}, {"2", 2, 7.2}}));
}

// A stored purchase DDT without a job order, opened from the lists: its
// due-dates button offers the job orders; the one chosen is the document's,
// the rows it holds are charged to it, later rows carry it, and deleting the
// document takes its lines out of the job order again.
TEST_F(JobRowsTest, AStoredDocumentIsGivenAJobOrder) {
  const uint32_t recno = AddDocument("BAD", "VERDI FORNITURE", {{"1", 5, 10}});
  auto open = [&](const std::function<void()>& opened) {
    FormUi ui;
    ui.pickJobOrder = [opened](const std::function<void(const std::string&, const std::string&)>& chosen) {
      opened();
      chosen(kJob, "LOTTO NOVE");
    };
    auto form = std::make_unique<MoviformLogic>(std::move(ui));
    form->Open(Params("A", "D", recno));
    return form;
  };
  {
    // Printed: refused.
    MOVIDOC h;
    h.GoTo(recno);
    ASSERT_TRUE(h.RLock());
    h.ST2("P");
    ASSERT_TRUE(h.Commit());
    h.Unlock();
    auto form = open([] { FAIL() << "the register must not open"; });
    EXPECT_EQ(form->State().look.scadenzeTooltip, "Seleziona commessa o lotto di produzione");
    form->SCADENZE();
    EXPECT_EQ(sink_.Texts(Event::Error).size(), 1u);
    EXPECT_TRUE(form->State().CCOMPROT.empty());
    form->ABBANDONA();
    h.GoTo(recno);
    ASSERT_TRUE(h.RLock());
    h.ST2("");
    ASSERT_TRUE(h.Commit());
    h.Unlock();
  }
  sink_.Clear();
  auto form = open([] {});
  EXPECT_EQ(form->State().look.scadenzeImage, "FACTORY");
  EXPECT_EQ(form->State().look.disabled.count("SCADENZE"), 0u);
  form->SCADENZE();
  EXPECT_EQ(form->State().CCOMPROT, kJob);
  EXPECT_EQ(form->State().look.scadenzeTooltip, "Crea scadenze");
  EXPECT_EQ(form->State().look.disabled.count("SCADENZE"), 1u);  // a DDT makes no due dates
  EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 5, 50}}));
  ASSERT_TRUE(form->SALVARIGA(Code("3"), 2, 4));
  EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 5, 50}, {"3", 2, 8}}));
  form->Lines().GoTo(form->State().ARIGHE.back().recno);
  EXPECT_EQ(rt::RTrim(form->Lines().COMPROT()), kJob);
  EXPECT_EQ(rt::AllTrim(form->Lines().M()), "C");
  form.reset();
  {
    MOVIDOC h;
    h.GoTo(recno);
    EXPECT_EQ(rt::RTrim(h.COMPROT()), kJob);
    sink_.AnswerNext(true);
    const std::string c = h.CAUSALE();
    EXPECT_TRUE(ELIMOV(h, c.substr(0, 1), c.substr(1, 1), c.substr(2, 1)));
  }
  EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 0, 0}, {"3", 0, 0}}));
}


// A stored invoice opened from the lists keeps its button for its due dates:
// nothing else in the form makes them, so it never turns into the job-order
// choice a DDT offers.
TEST_F(JobRowsTest, AStoredInvoiceKeepsItsDueDatesButton) {
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 10}});
  FormUi ui;
  ui.pickJobOrder = [](const std::function<void(const std::string&, const std::string&)>&) {
    FAIL() << "the register must not open";
  };
  auto form = std::make_unique<MoviformLogic>(std::move(ui));
  form->Open(Params("V", "F", recno));
  EXPECT_EQ(form->State().look.scadenzeImage, "SCADENZE");
  EXPECT_EQ(form->State().look.scadenzeTooltip, "Crea scadenze");
  EXPECT_EQ(form->State().look.disabled.count("SCADENZE"), 0u);
  form->SCADENZE();
  EXPECT_TRUE(form->State().CCOMPROT.empty());
}

// A job order's purchase order turned into a DDT, with a row typed into the
// DDT: the job order is charged with the typed row at once and with what the
// DDT takes at its final save; a final save refused by a held job order
// charges nothing more, and abandoning the conversion then, its header saved
// or not, leaves the job order as it was.
TEST_F(JobRowsTest, AnOrderConvertedForAJobOrderChargesOnlyWhatTheSavedDdtTakes) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "saved" : "abandoned");
    const uint32_t order = AddDocument("BAO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}});
    GiveTheJob(order);
    auto form = std::make_unique<MoviformLogic>(FormUi{});
    FormParams p = Params("A", "O", order);
    p.comprot = kJob;
    form->Open(p);
    DocManEnv env;
    env.dialogs = [](const std::string&, const ActionRequest&) -> std::optional<ActionChoice> {
      ActionChoice c;
      c.LDIALOGOK = true;
      c.NGESTIONE = kActionToDdt;
      return c;
    };
    GESTIONE(*form, env);
    FormState& st = form->State();
    ASSERT_EQ(st.CCAUS, "BAD") << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_TRUE(form->EditQuantity(st.ARIGHE[0].recno, 6));
    const double stock = StockOf("3").giacenza;
    sink_.AnswerNext(true);
    ASSERT_TRUE(form->SALVARIGA(Code("3"), 2, 4)) << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_TRUE(form->EditPrice(st.ARIGHE.back().recno, 5, ""));
    EXPECT_EQ(Parts(), (std::vector<Part>{{"3", 2, 10}}));
    {
      plant::COMMPA other;
      other.GoTop();
      ASSERT_TRUE(other.RLock());
      form->SaveByKey();
      other.Unlock();
      ASSERT_FALSE(form->Closed());
    }
    if (save) {
      EXPECT_EQ(form->SaveByKey(), "");
      EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 6, 30}, {"3", 2, 10}}));
    } else {
      // Its header saved meanwhile ("Gestione documento" does), the
      // conversion is still undone whole.
      EXPECT_EQ(form->SaveByKey(SaveMode::kKeepOpen), "");
      sink_.AnswerNext(true);
      sink_.AnswerNext(true);
      form->ABBANDONA();
      EXPECT_TRUE(form->Closed());
      EXPECT_EQ(Parts(), std::vector<Part>{}) << "the part the typed row made goes with it";
      EXPECT_EQ(StockOf("3").giacenza, stock);
    }
    form.reset();
    for (const char* symbol : {"COMMPA", "GIORMAG", "MOVIDOC"}) {
      auto t = data::OpenTable(symbol);
      for (t->GoTop(); !t->Eof(); t->Skip()) ASSERT_TRUE(t->RLock() && t->Delete() && t->Commit());
      t->Unlock();
    }
    sink_.Clear();
  }
}

// A row typed into the DDT an order of the job order is being turned into
// moved its stock and charged the job order when typed: a change of its
// quantity moves both by the change at once, and the saved DDT keeps it.
TEST_F(JobRowsTest, ARowTypedDuringAConversionChargesEachChangeOfItsQuantity) {
  const uint32_t order = AddDocument("BAO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}});
  GiveTheJob(order);
  auto form = std::make_unique<MoviformLogic>(FormUi{});
  FormParams p = Params("A", "O", order);
  p.comprot = kJob;
  form->Open(p);
  DocManEnv env;
  env.dialogs = [](const std::string&, const ActionRequest&) -> std::optional<ActionChoice> {
    ActionChoice c;
    c.LDIALOGOK = true;
    c.NGESTIONE = kActionToDdt;
    return c;
  };
  GESTIONE(*form, env);
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BAD") << ::testing::PrintToString(sink_.Texts(Event::Error));
  sink_.AnswerNext(true);
  ASSERT_TRUE(form->SALVARIGA(Code("3"), 8, 2)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  const uint32_t typed = st.ARIGHE.back().recno;
  EXPECT_EQ(Parts(), (std::vector<Part>{{"3", 8, 16}}));
  EXPECT_EQ(StockOf("3").giacenza, 58);
  ASSERT_TRUE(form->EditQuantity(typed, 1));
  EXPECT_EQ(Parts(), (std::vector<Part>{{"3", 1, 2}}));
  EXPECT_EQ(StockOf("3").giacenza, 51);
  EXPECT_EQ(form->SaveByKey(), "");
  EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 10, 50}, {"3", 1, 2}}));
  EXPECT_EQ(StockOf("3").giacenza, 51);
}

// A stored DDT given a job order after one of its rows was removed, then
// abandoned: the removed row comes back as it was, without the job order,
// and the job order keeps only the row that carries it.
TEST_F(JobRowsTest, AnAbandonAfterAJobOrderWasChosenLeavesOnlyTheRowsThatCarryIt) {
  const uint32_t recno = AddDocument("BAD", "VERDI FORNITURE", {{"1", 5, 10}, {"2", 2, 4}});
  FormUi ui;
  ui.pickJobOrder = [](const std::function<void(const std::string&, const std::string&)>& chosen) {
    chosen(kJob, "LOTTO NOVE");
  };
  auto form = std::make_unique<MoviformLogic>(std::move(ui));
  form->Open(Params("A", "D", recno));
  const uint32_t removed = form->State().ARIGHE[1].recno;
  sink_.AnswerNext(true);
  form->RIMUOVI(removed);
  form->SCADENZE();
  ASSERT_EQ(form->State().CCOMPROT, kJob);
  EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 5, 50}}));
  sink_.AnswerNext(true);
  form->ABBANDONA();
  ASSERT_TRUE(form->Closed());
  form->Lines().GoTo(removed);
  EXPECT_FALSE(form->Lines().Deleted());
  EXPECT_TRUE(rt::AllTrim(form->Lines().COMPROT()).empty());
  EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 5, 50}}));
}

// A DDT whose rows were given a job order through its invoice: choosing
// another job order for the DDT is refused with nothing written, choosing
// the same one charges nothing twice.
TEST_F(JobRowsTest, RowsThatCarryAJobOrderAreNotChargedAgain) {
  const uint32_t recno = AddDocument("BAD", "VERDI FORNITURE", {{"1", 5, 10, "", "I", "C"}});
  {
    GIORMAG g;
    g.GoTop();
    ASSERT_TRUE(g.RLock());
    g.COMPROT(kJob);
    ASSERT_TRUE(g.Commit());
    g.Unlock();
  }
  ASSERT_EQ(plant::UPCOMM("A", "F", kJob, "I", Code("1"), "ARTICOLO 1", "PZ", 5, 50), plant::UpcommResult::kBooked);
  for (const std::string& chosen : {std::string("26        10"), std::string(kJob)}) {
    SCOPED_TRACE(chosen);
    FormUi ui;
    ui.pickJobOrder = [chosen](const std::function<void(const std::string&, const std::string&)>& pick) {
      pick(chosen, "LOTTO");
    };
    auto form = std::make_unique<MoviformLogic>(std::move(ui));
    form->Open(Params("A", "D", recno));
    form->SCADENZE();
    EXPECT_EQ(form->State().CCOMPROT, chosen == kJob ? kJob : "");
    EXPECT_EQ(sink_.Texts(Event::Error).size(), chosen == kJob ? 0u : 1u);
    form->Lines().GoTo(form->State().ARIGHE[0].recno);
    EXPECT_EQ(rt::RTrim(form->Lines().COMPROT()), kJob);
    EXPECT_EQ(Parts(), (std::vector<Part>{{"1", 5, 50}}));
    form->ABBANDONA();
    sink_.Clear();
  }
}

}  // namespace
}  // namespace documents::form
