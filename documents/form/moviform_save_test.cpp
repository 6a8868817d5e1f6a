#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <optional>

#include "base/demoday.h"
#include "data/data_test_support.h"
#include "documents/form/doc_texts.h"
#include "documents/form/form_test_support.h"
#include "documents/store/movidoc.h"
#include "duedates/core/todo.h"
#include "documents/lines/print_desk_test_support.h"
#include "platform/testing/failing_writes.h"
#include "platform/testing/processes.h"
#include "records/npro.h"
#include "records/nprot.h"
#include "settings/parac.h"

namespace documents::form {
namespace {

using testsupport::FormTest;
using testsupport::LineSpec;
using testsupport::Code;
using testsupport::T;
using Event = rt::RecordingSink::Event;

class SaveTest : public FormTest {
 protected:
  std::unique_ptr<MoviformLogic> NewForm(const std::string& side, const std::string& kind, FormUi ui = {}) {
    auto form = std::make_unique<MoviformLogic>(std::move(ui));
    form->Open(Params(side, kind));
    return form;
  }
  std::string Count(int record) { return rt::AllTrim(Counter(record)); }
  static int HeaderCount() {
    MOVIDOC h({}, true, true);
    return static_cast<int>(h.CountLive());
  }
};

TEST_F(SaveTest, NewSalesInvoiceOpensBlankWithItsElectronicType) {
  auto form = NewForm("V", "F");
  const FormState& st = form->State();
  EXPECT_EQ(st.ctl.CCAUSALE, "TD01 Fattura");
  EXPECT_EQ(st.NTIPOFE, 1);
  EXPECT_EQ(st.ACAUSALI.size(), 18u);
  EXPECT_EQ(st.ctl.CDATAPROT, shell::DEMODAY());
  EXPECT_TRUE(st.ctl.CDATADOC.IsEmpty());
  EXPECT_EQ(st.CCAUS, "BVF");
  EXPECT_EQ(st.CSTATO, "R");
  EXPECT_EQ(st.look.caption, "Inserimento Fattura  Vendite");
  // Until the header is accepted only help and abandon are usable.
  EXPECT_TRUE(st.look.disabled.count("SALVA"));
  EXPECT_FALSE(st.look.disabled.count("ABBANDONA"));
  EXPECT_EQ(NewForm("V", "N")->State().ctl.CCAUSALE, "TD04 Nota di Credito");
  auto purchase = NewForm("A", "F");
  EXPECT_EQ(purchase->State().ctl.CCAUSALE, "FATTURA ");
  EXPECT_FALSE(purchase->State().look.hidden.count("FATX"));
  // The view of a received e-invoice goes with the purchase invoices and credit notes.
  EXPECT_FALSE(purchase->State().look.hidden.count("VIEWFAT"));
  EXPECT_FALSE(NewForm("A", "N")->State().look.hidden.count("VIEWFAT"));
  EXPECT_TRUE(NewForm("V", "F")->State().look.hidden.count("VIEWFAT"));
  EXPECT_TRUE(NewForm("A", "D")->State().look.hidden.count("VIEWFAT"));
}

// The e-invoice data chosen in the form: the document type picked from the
// list is shown and stored; the public-administration references save a new
// document first and give the header the office code confirmed.
TEST_F(SaveTest, DocumentTypeAndPublicAdministrationReferencesOfASale) {
  auto form = NewForm("V", "F");
  FormState& st = form->State();
  st.ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  int shownKind = 0, shownPreselect = 0;
  form->CODFAT([&](const std::vector<std::string>& entries, int kind, int preselect, bool changeable) {
    EXPECT_EQ(entries, st.ACAUSALI);
    EXPECT_TRUE(changeable);
    shownKind = kind;
    shownPreselect = preselect;
    return 2;
  });
  EXPECT_EQ(shownKind, 1);
  EXPECT_EQ(shownPreselect, 1);
  ASSERT_GE(st.ACAUSALI.size(), 2u);
  EXPECT_EQ(st.ctl.CCAUSALE, st.ACAUSALI[1]);

  PacodArgs seen;
  EXPECT_EQ(form->RIFPA([&](const PacodArgs& a) {
    seen = a;
    return MoviformLogic::PaDialogResult{true, "UFX9AB"};
  }),
            "");
  EXPECT_EQ(seen.numprot, ProtocolKey("1"));
  EXPECT_EQ(seen.kindLetter, "F");
  EXPECT_TRUE(seen.changeable);
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_EQ(rt::AllTrim(h.CODPA()), "UFX9AB");
  // No office code: the user is told, the header keeps its own.
  form->RIFPA([](const PacodArgs&) { return MoviformLogic::PaDialogResult{true, ""}; });
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).back(),
            "E' necessario inserire il 'Codice Ufficio' (IPA o Indice delle Pubbliche Amministrazioni) !\rLo si scrive "
            "nel campo \"Codice Ufficio\" di \"Riferimenti Pubblica Amministrazione\".");
  ASSERT_EQ(form->SALVA(), "");
  MOVIDOC saved({}, true, true);
  saved.GoTop();
  EXPECT_EQ(saved.CODFAT(), rt::SubStr(st.ACAUSALI[1], 1, 4));
  EXPECT_EQ(rt::AllTrim(saved.CODPA()), "UFX9AB");
}

TEST_F(SaveTest, NewDocumentTakesNothingFromTheOpenersCurrentRecord) {
  const uint32_t other = AddDocument("BVD", "BIANCHI SRL", {});
  MOVIDOC opener;
  opener.GoTo(other);
  ASSERT_TRUE(opener.RLock());
  opener.TONOME("MAGAZZINO NORD");
  opener.Commit();
  MoviformLogic form({}, &opener);
  form.Open(Params("V", "D"));
  EXPECT_EQ(form.State().ctl.CCBDEST, "");
  EXPECT_EQ(form.State().ctl.CCBNOME, "");
}

TEST_F(SaveTest, FirstSaveOfASalesInvoiceNumbersItAndStoresTheHeader) {
  auto form = NewForm("V", "F");
  FormState& st = form->State();
  st.ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  EXPECT_EQ(st.ctl.CCBPAGAMENTO, "RIBA 30 GG");
  EXPECT_EQ(form->SALVA(), "");
  EXPECT_TRUE(st.Stored());
  EXPECT_EQ(Count(1), "1");
  EXPECT_EQ(Count(5), "1");
  EXPECT_EQ(Count(10), "0") << "the register number is drawn by the invoice's entry";
  MOVIDOC h({}, true, true);
  h.GoTop();
  ASSERT_FALSE(h.Eof());
  EXPECT_EQ(h.NUMPROT(), ProtocolKey("1"));
  EXPECT_EQ(h.CAUSALE(), "BVF");
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "1");
  EXPECT_EQ(h.DATADOC(), shell::DEMODAY());
  EXPECT_EQ(rt::RTrim(h.NOME()), "ROSSI SPA");
  EXPECT_EQ(rt::AllTrim(h.COD_PAG()), "R30");
  EXPECT_EQ(rt::AllTrim(h.CODFAT()), "TD01");
  EXPECT_EQ(rt::AllTrim(h.ORDIVA()), "");
  EXPECT_EQ(rt::AllTrim(h.CODIVA()), "22");
  // The document shows its number with the year from now on.
  EXPECT_EQ(DOCANNO(h), "1/" + shell::Glob().workingYear);
}

// Choosing the customer stores the new invoice's header with its numbers;
// leaving it before any row removes it and gives the numbers back.
TEST_F(SaveTest, ANewDocumentLeftWithoutRowsGoesWithItsNumbers) {
  auto form = NewForm("V", "F");
  FormState& st = form->State();
  st.ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  ASSERT_TRUE(st.Stored());
  EXPECT_EQ(Count(5), "1");
  form->ABBANDONA();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(Count(5), "0");
  EXPECT_EQ(Count(10), "0");
  MOVIDOC h({}, true, true);
  h.GoTop();
  EXPECT_TRUE(h.Eof());
}

// A first save cut short by the disk after its header went on disk (the
// header's own write refused) leaves the document stored: the save tried
// again writes that header, never a second one with numbers of its own.
TEST_F(SaveTest, AFirstSaveCutShortAfterItsHeaderIsTriedAgainOnThatHeader) {
  const auto firstSave = [this](uint64_t failFrom) {
    auto form = NewForm("V", "D");
    form->State().ctl.CCBNOME = "ROSSI SPA";
    testing_support::StopFailingWrites();
    if (failFrom != 0) testing_support::FailWritesFrom(failFrom, ENOSPC);
    const std::string first = form->SALVA();
    const uint64_t seen = testing_support::WritesSeen();
    testing_support::StopFailingWrites();
    const std::string again = first.empty() ? first : form->SALVA();
    return std::tuple(form->State().Stored() && again.empty(), form->HeaderRecNo(), seen);
  };
  const auto [clean, cleanRecno, writes] = firstSave(0);
  ASSERT_TRUE(clean);
  ASSERT_GT(writes, 2u);
  for (uint64_t n = 1; n <= writes; ++n) {
    const int before = HeaderCount();
    const auto [stored, recno, seen] = firstSave(n);
    const std::string at = "the disk full from write " + std::to_string(n) + " of " + std::to_string(writes);
    EXPECT_LE(HeaderCount(), before + 1) << at;
    if (!stored) continue;
    EXPECT_EQ(HeaderCount(), before + 1) << at;
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(recno)) << at;
    EXPECT_EQ(rt::RTrim(h.NOME()), "ROSSI SPA") << at;
    EXPECT_EQ(h.CAUSALE(), "BVD") << at;
  }
}

TEST_F(SaveTest, RefusedChecksTellWhyAndStoreNothing) {
  struct Case {
    const char* side;
    const char* kind;
    const char* name;
    const char* dest;
    const char* message;
    const char* focus;
  };
  const Case cases[] = {
      // Sales invoice: its causale shows in the text field; the customer is still asked for.
      {"V", "F", "", "", "Inserire il Cliente", "CCBNOME"},
      {"A", "D", "", "", "Inserire il Fornitore", "CCBNOME"},
      {"V", "D", "ROSSI SPA", "ROSSI SPA", "La destinazione non può coincidere\rcon la provenienza !", "CCBDEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.side) + c.kind);
    sink_.Clear();
    auto form = NewForm(c.side, c.kind);
    form->State().ctl.CCBNOME = c.name;
    form->State().ctl.CCBDEST = c.dest;
    EXPECT_EQ(form->SaveByKey(), c.message);
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error), std::vector<std::string>{c.message});
    EXPECT_EQ(form->FocusRequest(), c.focus);
    EXPECT_FALSE(form->State().Stored());
  }
  EXPECT_EQ(HeaderCount(), 0);
  EXPECT_EQ(Count(1), "0");
}

TEST_F(SaveTest, AProtocolDateOfAnotherYearIsAskedExceptOnOrders) {
  auto form = NewForm("V", "D");
  form->State().ctl.CCBNOME = "ROSSI SPA";
  form->State().ctl.CDATAPROT = Day(1, 1).AddDays(-1);
  sink_.AnswerNext(false);
  EXPECT_EQ(form->SALVA(), "La data di protocollo non corrisponde all'anno\rdi esercizio selezionato !\rCorreggere la "
                           "\"Data\" del protocollo, oppure scegliere l'anno in Servizi > Anno attivo.");
  auto order = NewForm("V", "O");
  order->State().ctl.CCBNOME = "ROSSI SPA";
  order->State().ctl.CDATAPROT = Day(1, 1).AddDays(-1);
  EXPECT_EQ(order->SALVA(), "");
  EXPECT_EQ(HeaderCount(), 1);
}

TEST_F(SaveTest, ASecondSaveStartedWhileAPassRunsDoesNothing) {
  MoviformLogic* self = nullptr;
  std::vector<std::string> nested;
  FormUi ui;
  // A key pressed while the pass lets window events run.
  ui.processEvents = [&] {
    if (self != nullptr && self->Saving()) nested.push_back(self->SaveByKey());
  };
  auto form = NewForm("V", "D", ui);
  self = form.get();
  form->State().ctl.CCBNOME = "ROSSI SPA";
  sink_.AnswerNext(true);  // saved without rows: asked once
  EXPECT_EQ(form->SaveByKey(), "");
  ASSERT_FALSE(nested.empty());
  for (const std::string& r : nested) EXPECT_EQ(r, kSaveRunning);
  EXPECT_EQ(HeaderCount(), 1);
  EXPECT_EQ(Count(1), "1");
  EXPECT_EQ(Count(4), "1");
  EXPECT_EQ(sink_.Entries().size(), 1u);
}

// A close asked for while the save pass lets window events run (Esc typed
// right after F5) leaves the document being stored as it is: the save ends
// and keeps its header and numbers.
TEST_F(SaveTest, AnAbandonAskedWhileAPassRunsUndoesNothing) {
  MoviformLogic* self = nullptr;
  int abandons = 0;
  FormUi ui;
  ui.processEvents = [&] {
    if (self != nullptr && self->Saving()) {
      ++abandons;
      self->ABBANDONA();
    }
  };
  auto form = NewForm("V", "F", ui);
  form->State().ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  ASSERT_TRUE(form->State().Stored());
  self = form.get();
  sink_.AnswerNext(true);  // kept without rows: the save that finishes it asks
  EXPECT_EQ(form->SaveByKey(), "");
  ASSERT_GT(abandons, 0);
  EXPECT_EQ(HeaderCount(), 1);
  EXPECT_EQ(Count(5), "1");
  EXPECT_EQ(Count(1), "1");
  for (const auto& e : sink_.Entries()) EXPECT_EQ(e.text.find("abbandon"), std::string::npos) << e.text;
}

TEST_F(SaveTest, RefusingADuplicateNumberTakesNoNumber) {
  AddDocument("BVF", "BIANCHI SRL", {}, "R", "7");
  auto form = NewForm("V", "F");
  form->State().ctl.CCBNOME = "ROSSI SPA";
  form->State().ctl.CNUMDOC = "7/" + shell::Glob().workingYear;
  sink_.AnswerNext(false);
  EXPECT_EQ(form->SALVA(), kRefusedDuplicate);
  EXPECT_EQ(Count(1), "0");
  EXPECT_EQ(HeaderCount(), 1);
  const auto asked = sink_.Texts(rt::RecordingSink::Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("Documenti già registrati col n° 7 :\r- BIANCHI SRL Fattura  del ", 0), 0u) << asked[0];
}

// A number typed ahead of the counter is never handed out again: the
// counter's next numbers pass over it, and leaving the one it gave goes on
// working as before.
TEST_F(SaveTest, ANumberTypedAheadOfTheCounterIsNeverProposedAgain) {
  const auto invoice = [this](const std::string& number) {
    auto form = NewForm("V", "F");
    form->State().ctl.CNUMDOC = number;
    form->State().ctl.CCBNOME = "ROSSI SPA";
    form->EDITFOCUSCHANGE("CCBNOME");
    EXPECT_TRUE(form->State().Stored());
    return form;
  };
  invoice("2");
  EXPECT_EQ(Count(5), "0");
  invoice("");
  invoice("");
  EXPECT_EQ(Count(5), "3");
  auto left = invoice("");
  left->ABBANDONA();
  EXPECT_EQ(Count(5), "3");
  std::vector<std::string> numbers;
  MOVIDOC h({}, true, true);
  for (h.GoTop(); !h.Eof(); h.Skip()) numbers.push_back(rt::AllTrim(h.NUMDOC()));
  EXPECT_EQ(numbers, (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question).front();
}

TEST_F(SaveTest, DuplicateNumbersFollowTheSideRules) {
  AddDocument("BVF", "BIANCHI SRL", {}, "R", "7");
  AddDocument("BAF", "VERDI FORNITURE", {}, "R", "9");
  AddDocument("BVO", "BIANCHI SRL", {}, "R", "3");
  AddDocument("BAO", "VERDI FORNITURE", {}, "R", "4");
  AddDocument("SI_", "SEDE DUE", {}, "R", "8");  // a transfer: its number from the sales DDTs' counter
  MoviformLogic form;
  form.Open(Params("V", "F"));
  struct Case {
    const char* number;
    const char* causale;
    const char* name;
    bool reported;
  };
  const Case cases[] = {
      {"7", "BVF", "ROSSI SPA", true},          // sales numbers are unique per kind
      {" 7/2031", "BVF", "ROSSI SPA", true},    // compared without the year
      {"7", "BVN", "ROSSI SPA", false},         // another kind
      {"9", "BAF", "ALTRO FORNITORE", false},   // another supplier's number
      {"9", "BAF", "VERDI FORNITURE", true},
      {"3", "BVO", "ROSSI SPA", false},         // another customer's order
      {"4", "BAO", "CHIUNQUE", true},           // a purchase order whatever the supplier
      {"8", "BVD", "ROSSI SPA", true},          // another causale of the same counter
      {"8", "SV_", "ROSSI SPA", true},
      {"8", "BVF", "ROSSI SPA", false},         // another counter
      {"", "BVF", "ROSSI SPA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + c.causale + c.name);
    form.State().ctl.CCBNOME = c.name;
    EXPECT_EQ(!form.DUPDOC(c.number, c.causale, c.name).empty(), c.reported);
  }
}

// The sales DDTs and the transfers draw their numbers from one counter: a
// number one holds, typed ahead of the counter, is passed over when the
// counter numbers the other.
TEST_F(SaveTest, TheCounterPassesOverANumberAnotherCausaleOfItsSeriesHolds) {
  AddDocument("SI_", "SEDE DUE", {}, "R", "1");
  auto form = NewForm("V", "D");
  form->State().ctl.CCBNOME = "ROSSI SPA";
  form->EDITFOCUSCHANGE("CCBNOME");
  EXPECT_EQ(form->SALVA(), "");
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(form->HeaderRecNo()));
  EXPECT_EQ(h.CAUSALE(), "BVD");
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "2");
  EXPECT_EQ(Count(4), "2");
}

TEST_F(SaveTest, AStoredDocumentIsNeverItsOwnDuplicate) {
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {}, "R", "5");
  MoviformLogic form;
  form.Open(Params("V", "F", recno));
  EXPECT_EQ(form.DUPDOC("5", "BVF", "ROSSI SPA"), "");
}

// Leaving the number box tells of the documents sharing the number: a
// stored document's own number (shared after a Yes) as a warning; a number
// typed over it by the change of number and then the duplicate question,
// asked there, where the clerk's keys stop: No gives the box back the stored
// number, Yes holds for the save, which asks nothing more.
TEST_F(SaveTest, LeavingTheNumberWarnsOnlyOfANumberTheSaveDoesNotAsk) {
  AddDocument("BVF", "BIANCHI SRL", {}, "R", "5");
  AddDocument("BVF", "BIANCHI SRL", {}, "R", "6");
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"", 1, 5, "", "P", ""}}, "R", "5");
  MoviformLogic form;
  form.Open(Params("V", "F", recno));
  form.EDITFOCUSCHANGE("CNUMDOC");
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(sink_.Texts(Event::Warning)[0].rfind("Documenti già registrati col n° 5 :\r- BIANCHI SRL", 0), 0u);
  EXPECT_EQ(form.FocusRequest(), "CSCONTO");
  const std::string own = form.State().ctl.CNUMDOC;
  const std::string change = "Il documento è registrato col n° 5.\rConfermi il cambio del numero in 6 ?";
  sink_.AnswerNext(false);
  form.State().ctl.CNUMDOC = "6";
  form.EDITFOCUSCHANGE("CNUMDOC");
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{change});
  EXPECT_EQ(form.State().ctl.CNUMDOC, own);
  EXPECT_EQ(form.FocusRequest(), "CNUMDOC");
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    sink_.Clear();
    form.ClearFocusRequest();
    form.State().ctl.CNUMDOC = "6";
    if (!yes) sink_.AnswerNext(true);  // the change, asked once for the number
    sink_.AnswerNext(yes);
    form.EDITFOCUSCHANGE("CNUMDOC");
    const std::vector<std::string> asked = sink_.Texts(Event::Question);
    ASSERT_EQ(asked.size(), yes ? 1u : 2u);
    if (!yes) {
      EXPECT_EQ(asked[0], change);
    }
    EXPECT_EQ(asked.back().rfind("Documenti già registrati col n° 6 :\r- BIANCHI SRL", 0), 0u);
    EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
    EXPECT_EQ(form.State().ctl.CNUMDOC, yes ? "6" : own);
    EXPECT_EQ(form.FocusRequest(), yes ? "" : "CNUMDOC");
  }
  sink_.Clear();
  EXPECT_EQ(form.SALVA(), "");
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question).front();
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(recno));
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "6");
}

// Invoice 1 beside the public administration's invoice 1-P: each section
// numbers its own invoices, so neither warns of the other, while a second
// number of the same section does.
TEST_F(SaveTest, DuplicateNumbersAreTheSameSectionsOnly) {
  const uint32_t pa = AddDocument("BVF", "COMUNE DI VALDESEMPIO", {}, "R", "1-P");
  {
    MOVIDOC h;
    h.GoTo(pa);
    ASSERT_TRUE(h.RLock());
    h.SEZ("P");
    h.Commit();
    h.Unlock();
  }
  const uint32_t own = AddDocument("BVF", "ROSSI SPA", {}, "R", "1");
  MoviformLogic stored;
  stored.Open(Params("V", "F", own));
  EXPECT_EQ(stored.DUPDOC("1", "BVF", "ROSSI SPA"), "");
  MoviformLogic fresh;
  fresh.Open(Params("V", "F"));
  EXPECT_EQ(fresh.DUPDOC("1", "BVF", "BIANCHI SRL").rfind("Documenti già registrati col n° 1 :\r- ROSSI SPA", 0), 0u);
  fresh.State().ACONDIZ.fatel = 2;
  EXPECT_EQ(fresh.DUPDOC("1", "BVF", "COMUNE DI VALDESEMPIO").rfind("Documenti già registrati col n° 1 :\r- COMUNE", 0),
            0u);
}

// A stored invoice's number that has left the firm stays: with its
// e-invoice written, a number typed over it is refused in words before
// anything is asked or written.
TEST_F(SaveTest, AnInvoiceWhoseEInvoiceIsWrittenKeepsItsNumber) {
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {}, "R", "3");
  std::string protocol;
  {
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(recno));
    protocol = h.NUMPROT();
  }
  Add("DOC", {{"FILT", T("P")}, {"RIF", T(protocol)}, {"FILE", T("IT01234567897_00001.xml")},
              {"COMMENT", T("Fattura in formato XML")}});
  MoviformLogic form;
  form.Open(Params("V", "F", recno));
  form.State().ctl.CNUMDOC = "13";
  const std::string refused = form.SaveByKey();
  EXPECT_EQ(refused,
            "La fattura elettronica del documento n° 3 è già stata scritta:\ril numero del documento non può essere "
            "cambiato.");
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{refused});
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(form.FocusRequest(), "CNUMDOC");
  EXPECT_FALSE(form.Closed());
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(recno));
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "3");
}

// A stored invoice's number and date typed over in one save: the date is
// asked first, then the number, each naming both values; on two Yes its
// payment and its due date carry both, the due date on the day its plan
// gives the new date (30 days on).
TEST_F(SaveTest, ANumberAndADateTypedOverInOneSaveAreBothFollowedByThePaymentAndTheDueDate) {
  AddItem("1", 10, 100);
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 10}}, "R", "3");
  ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(recno, "R30", 20, 4.4));
  shell::Glob().settings.scadenze = true;
  {
    MoviformLogic dues;
    dues.Open(Params("V", "F", recno));
    dues.SCADENZE();
  }
  shell::Glob().settings.scadenze = false;
  std::string protocol;
  {
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(recno));
    protocol = h.NUMPROT();
  }
  const uint32_t payment = Add("MOVIDOC", {{"NUMPROT", T(ProtocolKey("500"))}, {"CAUSALE", T("PVF")},
                                           {"IDENTIPROT", T(protocol)}, {"NUMDOC", T(rt::PadL("3", kDocNumberWidth))},
                                           {"NOME", T("ROSSI SPA")}, {"IMPORTO", testsupport::N(10)},
                                           {"DATAPROT", db::Value(Day(3, 5))}, {"DATADOC", db::Value(Day(3, 1))}});
  const std::string year = shell::Glob().workingYear;
  const auto onDisk = [&] {
    std::vector<std::string> out;
    MOVIDOC h({}, true, true);
    for (const uint32_t r : {recno, payment}) {
      out.push_back(h.GoTo(r) ? rt::AllTrim(h.NUMDOC()) + " " + rt::DTOC(h.DATADOC()) : "?");
    }
    duedates::TODO todo({}, true, true);
    for (todo.GoTop(); !todo.Eof(); todo.Skip()) {
      out.push_back(rt::AllTrim(todo.NDOC()) + " " + rt::DTOC(todo.DATADOC()) + " due " + rt::DTOC(todo.DATA()));
    }
    return out;
  };
  const std::string was = rt::DTOC(Day(3, 1)), now = rt::DTOC(Day(2, 27));
  ASSERT_EQ(onDisk(), (std::vector<std::string>{"3 " + was, "3 " + was,
                                                "3/" + year + " " + was + " due " + rt::DTOC(Day(3, 31))}));
  MoviformLogic form;
  form.Open(Params("V", "F", recno));
  form.State().ctl.CNUMDOC = "13";
  form.State().ctl.CDATADOC = Day(2, 27);
  sink_.AnswerNext(true);
  sink_.AnswerNext(true);
  EXPECT_EQ(form.SALVA(), "");
  EXPECT_EQ(sink_.Texts(Event::Question),
            (std::vector<std::string>{"Il documento è registrato con data " + was + ".\rConfermi il cambio della data in " +
                                          now + " ?",
                                      "Il documento è registrato col n° 3.\rConfermi il cambio del numero in 13 ?"}));
  EXPECT_EQ(onDisk(), (std::vector<std::string>{"13 " + now, "13 " + now,
                                                "13/" + year + " " + now + " due " + rt::DTOC(Day(3, 29))}));
}
// A stored invoice's entry is its header: renumbered on the clerk's Yes,
// the entry carries the new number with nothing to tell. An invoice whose
// payment's entry is printed definitively keeps its number, refused in
// words before anything is asked.
TEST_F(SaveTest, ARenumberedInvoiceTakesItsEntryAlongUnlessAPaymentsEntryIsPrinted) {
  data::testsupport::MakeTables(folders_, {"PNOTAD", "PARAC"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(settings::RepairParac(parac));
  }
  const uint32_t withEntry = AddDocument("BVF", "ROSSI SPA", {}, "R", "3");
  ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(withEntry, "RD", 20, 4.4));
  ASSERT_NO_FATAL_FAILURE(AddSaleEntry(withEntry, {{"C", 24.4, 0}, {"R", 0, 20}, {"I", 0, 4.4}}));
  const uint32_t paid = AddDocument("BVF", "ROSSI SPA", {}, "R", "4");
  std::string protocol;
  {
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(paid));
    protocol = h.NUMPROT();
  }
  Add("MOVIDOC", {{"NUMPROT", T(ProtocolKey("500"))}, {"CAUSALE", T("PVF")}, {"IDENTIPROT", T(protocol)},
                  {"NUMDOC", T(rt::PadL("4", kDocNumberWidth))}, {"NOME", T("ROSSI SPA")}, {"IMPORTO", N(10)},
                  {"DATAPROT", db::Value(Day(3, 2))}, {"DATADOC", db::Value(Day(3, 1))},
                  {"PNOTA", T(rt::PadL("2", 10))}, {"TIPOCAU", T("G")}});
  const auto renumber = [&](uint32_t recno, const std::string& typed) {
    MoviformLogic form;
    form.Open(Params("V", "F", recno));
    form.State().ctl.CNUMDOC = typed;
    sink_.Clear();
    sink_.AnswerNext(true);
    const std::string result = form.SaveByKey();
    MOVIDOC h({}, true, true);
    return result + "|" + (h.GoTo(recno) ? rt::AllTrim(h.NUMDOC()) : std::string("?"));
  };
  EXPECT_EQ(renumber(withEntry, "13"), "|13");
  for (const std::string& warned : sink_.Texts(Event::Warning)) {
    EXPECT_EQ(warned.find("movimento contabile"), std::string::npos) << warned;
  }

  ASSERT_TRUE(settings::WriteRegisterProgress("G", {Day(3, 31), 1, "1"}));
  EXPECT_EQ(renumber(paid, "14"), "Il movimento contabile del pagamento del " + rt::DTOC(Day(3, 2)) +
                                      " del documento n° 4 è stato stampato definitivamente il " +
                                      rt::DTOC(Day(3, 31)) + ":\ril numero del documento non può essere cambiato.|4");
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
}

// Another workstation's definitive print (a process of its own) takes the
// books while the question of a number or date correction is open, then
// records its progress past the invoice's entry or a payment's, or is
// killed first. The save, answered Yes, waits for the print and reads what
// it took again: refused in words with nothing written; after a print that
// recorded nothing the correction is written. A print running longer than
// the save waits refuses it in words naming the print.
TEST_F(SaveTest, ACorrectionAnsweredWhileItsBooksPrintWaitsForThePrintAndReadsItAgain) {
  data::testsupport::MakeTables(folders_, {"PNOTAD", "PARAC"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(settings::RepairParac(parac));
  }
  struct Case {
    const char* what;
    bool ownEntry;  // else a payment's entry
    const char* reg;
    bool recorded;
    bool date;  // else the number
    std::string told;
    std::chrono::milliseconds waits = std::chrono::seconds(90);  // how long the save waits for a print
  };
  const struct Waits {
    ~Waits() { settings::SetBookHoldWaits({}); }
  } waits;
  const std::string printed = rt::DTOC(Day(3, 31));
  const Case cases[] = {
      {"the number, while the sales register prints longer than the save waits", true, "V", false, false,
       "È in corso la stampa definitiva del Registro Iva Vendite su un'altra postazione.\rIl documento non è stato "
       "salvato: salvarlo di nuovo al termine della stampa.",
       std::chrono::milliseconds(200)},
      {"the number, while a journal book's print is killed", true, "G", false, false, ""},
      {"the number, while the sales register prints the invoice's entry", true, "V", true, false,
       PrintedEntrySaveRefusal(Day(3, 31))},
      {"the date, while the journal book prints a payment's entry", false, "G", true, true,
       "Il movimento contabile del pagamento del " + rt::DTOC(Day(3, 2)) + " del documento n° 6 è stato stampato "
       "definitivamente il " + printed + ":\rla data del documento non può essere cambiata."},
  };
  int payment = 500;
  int number = 2;  // each case's invoice its own, typed over by ten more
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings::SetBookHoldWaits({.save = c.waits});
    const std::string stored = std::to_string(++number);
    const std::string typed = std::to_string(number + 10);
    const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {}, "R", stored);
    ASSERT_NO_FATAL_FAILURE(SetPaymentAndTotals(recno, "RD", 20, 4.4));
    if (c.ownEntry) {
      ASSERT_NO_FATAL_FAILURE(AddSaleEntry(recno, {{"C", 24.4, 0}, {"R", 0, 20}, {"I", 0, 4.4}}));
    } else {
      MOVIDOC h({}, true, true);
      ASSERT_TRUE(h.GoTo(recno));
      Add("MOVIDOC", {{"NUMPROT", T(ProtocolKey(std::to_string(++payment)))}, {"CAUSALE", T("PVF")},
                      {"IDENTIPROT", T(h.NUMPROT())}, {"NUMDOC", T(rt::PadL(stored, kDocNumberWidth))},
                      {"NOME", T("ROSSI SPA")}, {"IMPORTO", N(10)}, {"DATAPROT", db::Value(Day(3, 2))},
                      {"DATADOC", db::Value(Day(3, 1))}, {"PNOTA", T(rt::PadL("2", 10))}, {"TIPOCAU", T("G")}});
    }
    MoviformLogic form;
    form.Open(Params("V", "F", recno));
    if (c.date) {
      form.State().ctl.CDATADOC = Day(2, 27);
    } else {
      form.State().ctl.CNUMDOC = typed;
    }
    sink_.Clear();
    sink_.AnswerNext(true);
    std::optional<documents::testsupport::OtherDeskPrint> print;
    documents::testsupport::StartAtQuestionSink desk(sink_, "Confermi il cambio", [&] {
      print.emplace(c.reg, c.recorded ? Day(3, 31) : rt::Date());
    });
    std::string result;
    {
      const rt::ScopedMessageSink guard(desk);
      result = form.SaveByKey();
    }
    ASSERT_TRUE(print && print->Held());
    ASSERT_EQ(print->Ended(), c.recorded ? 0 : -1);
    EXPECT_EQ(result, c.told);
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(recno));
    const bool written = c.date ? h.DATADOC() == Day(2, 27) : rt::AllTrim(h.NUMDOC()) == typed;
    EXPECT_EQ(written, c.told.empty());
    EXPECT_EQ(sink_.Texts(Event::Error), c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
  }
}

// A number typed with the public bodies' section is that series' number:
// on a plain customer's invoice it is told, both as the box is left and at
// the save, which stores nothing and takes no number; for a public body it
// is stored as typed, in his series.
TEST_F(SaveTest, ASectionTheCustomerDoesNotTakeIsToldAndNothingStored) {
  Add("ANAGRAFI", {{"NOME", T("COMUNE DI VALDESEMPIO")}, {"T1", T("X")}, {"COD_IVA", T("22")},
                   {"FATEL", testsupport::N(2)}, {"CODPA", T("UFABC1")}});
  AddDocument("BVF", "ROSSI SPA", {}, "R", "1");
  const std::string told = "Il n° 1-P è della numerazione delle Pubbliche Amministrazioni (sezione P),\rma ROSSI SPA "
                           "non è una Pubblica Amministrazione: correggere il numero.";
  auto plain = NewForm("V", "F");
  plain->State().ctl.CNUMDOC = "1-P";
  plain->EDITFOCUSCHANGE("CNUMDOC");  // no customer yet: nothing to tell
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
  plain->State().ctl.CCBNOME = "ROSSI SPA";
  plain->EDITFOCUSCHANGE("CCBNOME");  // the save that copies his last sale
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{told});
  plain->EDITFOCUSCHANGE("CNUMDOC");
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{told});
  EXPECT_EQ(plain->SaveByKey(), told);
  EXPECT_EQ(plain->FocusRequest(), "CNUMDOC");
  EXPECT_EQ(plain->State().ctl.CNUMDOC, "1-P") << "the typed number kept for the clerk to correct";
  EXPECT_EQ(HeaderCount(), 1);
  EXPECT_EQ(Count(1), "0");
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());

  sink_.Clear();
  auto publicBody = NewForm("V", "F");
  publicBody->State().ctl.CNUMDOC = "1-P";
  publicBody->State().ctl.CCBNOME = "COMUNE DI VALDESEMPIO";
  publicBody->EDITFOCUSCHANGE("CCBNOME");
  EXPECT_EQ(publicBody->SALVA(), "");
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question).front();
  MOVIDOC h({}, true, true);
  ASSERT_TRUE(h.GoTo(publicBody->HeaderRecNo()));
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "1-P");
  EXPECT_EQ(rt::AllTrim(h.SEZ()), "P");
}

// A stored invoice whose number or date box was emptied is not saved
// blank over what is stored: the refusal names the box to fill.
TEST_F(SaveTest, AStoredNumberOrDateIsNeverOverwrittenByABlank) {
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {}, "R", "5");
  MoviformLogic form;
  form.Open(Params("V", "F", recno));
  form.State().ctl.CNUMDOC.clear();
  EXPECT_EQ(form.SaveByKey(), "Il documento è registrato col n° 5: inserire il numero nel campo \"n°\" !");
  EXPECT_EQ(form.FocusRequest(), "CNUMDOC");
  form.State().ctl.CNUMDOC = "5";
  form.State().ctl.CDATADOC = rt::Date();
  EXPECT_NE(form.SaveByKey().find("inserire la data nel campo \"Data\" del documento"), std::string::npos);
  EXPECT_EQ(form.FocusRequest(), "CDATADOC");
  EXPECT_FALSE(form.Closed());
  MOVIDOC h({}, true, true);
  h.GoTo(recno);
  EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "5");
  EXPECT_FALSE(h.DATADOC().IsEmpty());
}

// With due dates not made at save, an invoice with a payment term saved
// without its due dates says how they are made, at every save, whatever the
// agenda already holds; F8 makes them (its own save says nothing of F8) and
// says what it made; saved again with its due dates, it says nothing.
TEST_F(SaveTest, DueDatesNotMadeAtSaveAreSaidAndF8SaysWhatItMade) {
  AddItem("1", 10, 10);
  auto invoice = [this] {
    auto form = NewForm("V", "F");
    form->State().ctl.CCBNOME = "ROSSI SPA";
    form->EDITFOCUSCHANGE("CCBNOME");
    EXPECT_TRUE(form->SALVARIGA(Code("1"), 1, 10));
    EXPECT_EQ(form->SaveByKey(), "");
    EXPECT_TRUE(form->Closed());
    return form->HeaderRecNo();
  };
  const uint32_t first = invoice();
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{kDueDatesByKey});

  sink_.Clear();
  MoviformLogic form;
  form.Open(Params("V", "F", first));
  form.SCADENZE();
  // The save that F8 runs first does not tell the clerk to press F8.
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
  MOVIDOC h({}, true, true);
  h.GoTo(first);
  const auto said = sink_.Texts(Event::Information);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("Scadenze del documento n° " + DOCANNO(h) + ":\r- ", 0), 0u) << said[0];
  EXPECT_NE(said[0].find("€ 12,20"), std::string::npos) << said[0];

  // The next invoice, saved into an agenda that is no longer empty, is told
  // as the first was.
  sink_.Clear();
  const uint32_t second = invoice();
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{kDueDatesByKey});

  sink_.Clear();
  for (const uint32_t recno : {first, second}) {
    MoviformLogic again;
    again.Open(Params("V", "F", recno));
    EXPECT_EQ(again.SaveByKey(), "");
  }
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{kDueDatesByKey}) << "the second only";
}

TEST_F(SaveTest, TotalsRoundTheVatOfEachRateAndSkipRemovedRows) {
  MoviformLogic form;
  form.Open(Params("V", "F"));
  FormState& st = form.State();
  auto row = [](int state, const char* code, double qty, double price, double rate, const char* tipo) {
    RowEntry r;
    r.state = state;
    r.code = code;
    r.qtyNow = qty;
    r.priceNow = price;
    r.aliIva = rate;
    r.tipo = tipo;
    return r;
  };
  st.ARIGHE = {row(0, "1", 1, 10.05, 22, "I"), row(2, "2", 1, 5.05, 10, "I"), row(4, "3", 1, 10.05, 22, "P"),
               row(3, "4", 9, 100, 22, "I"), row(1, "5", 9, 100, 10, "I")};
  st.ctl.CSCONTO = 10;
  form.RICALCOLA();
  EXPECT_DOUBLE_EQ(st.ctl.CIMPORTO, 25.15);
  // 20.10 at 22 % gives 4.422 -> 4.42; 5.05 at 10 % gives 0.505 -> 0.51.
  EXPECT_DOUBLE_EQ(st.ctl.CIVA, 4.93);
  // The invoice's own total: each rate less the discount to the cent
  // (18.09 + 3.98 and 4.55 + 0.46), not the header's total less 10 %.
  EXPECT_DOUBLE_EQ(st.ctl.CTOTALE, 27.08);
  EXPECT_DOUBLE_EQ(st.NDOCMATER, 15.10);
  EXPECT_DOUBLE_EQ(st.NDOCNOCOS, 10.05);
  EXPECT_TRUE(st.LRICALC);
}

// A document whose number and date are the supplier's, its number typed and
// its date left empty, is asked for the date: nothing is stored, no number
// taken, the focus on the date; with the date typed it is stored with it.
TEST_F(SaveTest, AReceivedDocumentsNumberWithoutItsDateIsAskedForTheDateNothingStored) {
  for (const char* kind : {"F", "D"}) {
    SCOPED_TRACE(kind);
    auto form = NewForm("A", kind);
    FormState& st = form->State();
    st.ctl.CNUMDOC = "A/77";
    st.ctl.CCBNOME = "VERDI FORNITURE";
    form->EDITFOCUSCHANGE("CCBNOME");
    st.ctl.CCBDEST = "SEDE";
    const int headers = HeaderCount();
    const std::string protocol = Count(1);
    sink_.Clear();
    EXPECT_EQ(form->SaveByKey(), kDateMissing);
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{kDateMissing});
    EXPECT_EQ(form->FocusRequest(), "CDATADOC");
    EXPECT_EQ(HeaderCount(), headers);
    EXPECT_EQ(Count(1), protocol) << "no protocol taken";
    EXPECT_FALSE(st.Stored());

    st.ctl.CDATADOC = Day(2, 27);
    sink_.AnswerNext(true);  // saved without rows
    ASSERT_EQ(form->SaveByKey(), "");
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(form->HeaderRecNo()));
    EXPECT_EQ(h.DATADOC(), Day(2, 27));
    EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "A/77");
  }
}

// A number typed with the date box left empty: a document the firm numbers
// (a sales DDT, an order it takes or gives) is dated as it is recorded, as a
// counter-numbered one is; one whose number is a supplier's is asked for its
// date (above).
TEST_F(SaveTest, ADocumentTheFirmNumbersTypedWithoutADateIsDatedAsItIsRecorded) {
  struct Case {
    const char* side;
    const char* kind;
    const char* name;
  };
  const Case cases[] = {{"V", "D", "BIANCHI SRL"}, {"V", "O", "BIANCHI SRL"}, {"A", "O", "VERDI FORNITURE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.side) + c.kind);
    auto form = NewForm(c.side, c.kind);
    FormState& st = form->State();
    st.ctl.CNUMDOC = "41";
    st.ctl.CDATADOC = {};
    st.ctl.CCBNOME = c.name;
    form->EDITFOCUSCHANGE("CCBNOME");
    sink_.AnswerNext(true);  // saved without rows
    ASSERT_EQ(form->SaveByKey(), "");
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(form->HeaderRecNo()));
    EXPECT_EQ(rt::AllTrim(h.NUMDOC()), "41");
    EXPECT_EQ(h.DATADOC(), st.ctl.CDATAPROT);
    EXPECT_FALSE(h.DATADOC().IsEmpty());
  }
}

TEST_F(SaveTest, FatdiffeTellsDeferredInvoicesByTheMonthOfTheirSources) {
  const auto doc = [&](const char* causale, const char* group, rt::Date date) {
    const uint32_t r = AddDocument(causale, "ROSSI SPA", {});
    MOVIDOC h;
    h.GoTo(r);
    EXPECT_TRUE(h.RLock());
    h.IDENTIPROT(ProtocolKey(group));
    h.DATADOC(date);
    h.Commit();
    h.Unlock();
    return r;
  };
  const uint32_t same = doc("BVF", "50", Day(3, 20));
  doc("BVD", "50", Day(3, 2));
  const uint32_t later = doc("BVF", "60", Day(1, 10));
  doc("BVD", "60", Day(1, 1).AddDays(-4));
  const uint32_t plain = doc("BVF", "", Day(1, 10));
  const uint32_t note = doc("BVN", "60", Day(1, 10));
  MOVIDOC h;
  const std::pair<uint32_t, int> cases[] = {{same, 15}, {later, 16}, {plain, 1}, {note, 4}};
  for (const auto& [recno, expected] : cases) {
    h.GoTo(recno);
    EXPECT_EQ(MoviformLogic::FATDIFFE(h, h.CAUSALE(), h.IDENTIPROT(), h.DATADOC()), expected) << recno;
    EXPECT_EQ(h.RecNo(), recno);
  }
}

// A number the counter has handed out, whose document is not stored yet
// (another workstation's batch issue writes its invoices after it took
// their numbers), is asked about when typed: No stores nothing; Yes stores
// it, as a gap filled on purpose. A number typed while another workstation
// holds the counter waits for it, and is refused when it does not come.
TEST_F(SaveTest, ANumberTheCounterHandedOutIsAskedAboutWhenTyped) {
  ASSERT_TRUE(NPROT("VF"));
  ASSERT_TRUE(NPROT("VF"));  // 1 and 2 taken, neither stored
  const auto typed = [this](const std::string& number, std::optional<bool> answer) {
    auto form = NewForm("V", "F");
    form->State().ctl.CNUMDOC = number;
    form->State().ctl.CCBNOME = "ROSSI SPA";
    if (answer) sink_.AnswerNext(*answer);
    return form->SALVA();
  };
  EXPECT_EQ(typed("2", false), kRefusedDuplicate);
  EXPECT_EQ(sink_.Texts(Event::Question),
            std::vector<std::string>{"Il n° 2 è già stato assegnato dalla numerazione automatica (ultimo n° 2),\rma "
                                     "nessun documento registrato lo riporta: può essere in registrazione su "
                                     "un'altra postazione.\r\rConfermi l'inserimento ?"});
  EXPECT_EQ(HeaderCount(), 0);
  EXPECT_EQ(typed("1", true), "");
  EXPECT_EQ(HeaderCount(), 1);
  EXPECT_EQ(Count(5), "2");
  // Ahead of the counter: nothing to ask.
  sink_.Clear();
  EXPECT_EQ(typed("3", std::nullopt), "");
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());

  NPRO other;
  ASSERT_TRUE(other.GoTo(5) && other.RLock());
  auto form = NewForm("V", "F");
  form->State().ctl.CNUMDOC = "4";
  form->State().ctl.CCBNOME = "ROSSI SPA";
  EXPECT_EQ(form->SALVA(), "Assegnazione del protocollo fallita !");
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Assegnazione fallita: la numerazione delle fatture di vendita non è disponibile."});
  EXPECT_EQ(HeaderCount(), 2);
  other.Unlock();
}

// A clerk who answers No to every question and counts them.
class SayingNo final : public rt::ForwardingSink {
 public:
  using ForwardingSink::ForwardingSink;
  bool Ask(std::string_view, std::string_view, bool) override {
    ++asked;
    return false;
  }
  int asked = 0;
};

// Two workstations: one invoices a dozen DDTs by the batch issue while the
// other types invoices by hand, each the next number, as fast as it can.
// Round after round, no number is stored twice: the clerk who types says
// No to every question, and a number is stored twice only after a Yes.
TEST_F(SaveTest, BatchInvoicingAndNumbersTypedByHandNeverShareANumber) {
  data::testsupport::QuickPauseClock realTime;
  data::ScopedRetryClock realGuard(realTime);
  constexpr int kRounds = 4;
  constexpr int kDdts = 12;
  AddItem("1", 1000, 2000);
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
  ASSERT_TRUE(FPROT("5", rt::PadL("1", 15)));
  const auto invoices = [] {
    std::map<long long, int> count;
    MOVIDOC m({}, true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() == "BVF") ++count[static_cast<long long>(rt::Val(m.NUMDOC()))];
    }
    return count;
  };
  int typedStored = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int d = 0; d < kDdts; ++d) AddDocument("BVD", "ROSSI SPA", {{"1", 1, 5}});
    const long long next = invoices().rbegin()->first + 1;
    const std::vector<int> status = testing_support::RunTogether(2, [&](int index) {
      if (index == 0) return static_cast<int>(InvoiceOpenDdts().size());
      SayingNo clerk(rt::Messages());
      rt::ScopedMessageSink guard(clerk);
      int stored = 0;
      for (long long n = next; n < next + kDdts; ++n) {
        MoviformLogic form;
        form.Open(Params("V", "F"));
        form.State().ctl.CNUMDOC = std::to_string(n);
        form.State().ctl.CCBNOME = "BIANCHI SRL";
        form.EDITFOCUSCHANGE("CCBNOME");
        stored += form.SALVARIGA(Code("1"), 1, 5) && form.SALVA().empty();
        if (!form.Closed()) form.ABBANDONA();
      }
      return stored;
    });
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], kDdts) << "the batch invoices every DDT";
    typedStored += status[1];
    for (const auto& [number, times] : invoices()) EXPECT_EQ(times, 1) << "invoice n. " << number;
  }
  EXPECT_GT(typedStored, 0) << "the typed invoices were all refused";
}

}  // namespace
}  // namespace documents::form
