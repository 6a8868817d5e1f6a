/*
 * Checks what MoviformLogic shows after taking up a document: whether it can be edited, its
 * number, texts, row counter and amounts. The usual path is to store a document, adjust single
 * fields with Set, call Open, then read State() and the messages that sink_ recorded. Rights and
 * queued answers must be in place before Open, because the outcome is settled during that call.
 * The state texts and the grid amounts are tested without Open, on PREINIT with SETCAPTION and on
 * rows read directly. The last test goes on to GESTIONE and CONVERTI and compares table dumps.
 */
#include <gtest/gtest.h>

#include "documents/form/conversion_note.h"
#include "documents/form/doc_texts.h"
#include "documents/form/docman.h"
#include "documents/form/form_test_support.h"
#include "documents/rows/doc_actions.h"
#include "documents/store/kinds.h"
#include "platform/testing/processes.h"

namespace documents::form {
namespace {

using testsupport::FormTest;
using testsupport::N;
using testsupport::T;

class OpenTest : public FormTest {
 protected:
  // Changes one field of a stored document under its record lock, for values AddDocument is not
  // given here. A failed ASSERT leaves only this helper, so the calling test runs on with the
  // failure recorded.
  void Set(uint32_t recno, const char* field, const db::Value& v) {
    MOVIDOC h;
    h.GoTo(recno);
    ASSERT_TRUE(h.RLock());
    ASSERT_TRUE(h.FieldPut(field, v));
    h.Commit();
    h.Unlock();
  }
};

TEST_F(OpenTest, WhoMayEditAClosedPrintedOrOpeningStockDocument) {
  struct Case {
    const char* rights;
    const char* stato;
    const char* st2;
    bool openingStock;
    int answer;  // -1 no question, 0 No, 1 Yes
    bool editable;
    int warnings;
  };
  // The first pair differs only in rights: state V is editable with Z and not with M. The next
  // pair differs only in ST2: P locks an R document for M, blank leaves it open. For opening stock
  // Z is asked and the answer decides, while M gets a warning and no question.
  const Case cases[] = {
      {"Z", "V", " ", false, -1, true, 0},  {"M", "V", " ", false, -1, false, 0},
      {"M", "R", "P", false, -1, false, 0}, {"M", "R", " ", false, -1, true, 0},
      {"Z", "R", " ", true, 0, false, 0},   {"Z", "R", " ", true, 1, true, 0},
      {"M", "R", " ", true, -1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rights) + c.stato + c.st2 + (c.openingStock ? " giacenza" : ""));
    sink_.Clear();
    const uint32_t recno = AddDocument(c.openingStock ? "__C" : "BVD", "ROSSI SPA", {}, c.stato);
    Set(recno, "ST2", T(c.st2));
    if (c.openingStock) Set(recno, "NUMPROT", T(ProtocolKey("0")));
    shell::Glob().rightsLetter = c.rights;
    // The question comes up inside Open, so its answer has to be queued first; -1 queues nothing.
    if (c.answer >= 0) sink_.AnswerNext(c.answer == 1);
    MoviformLogic form;
    form.Open(Params("V", c.openingStock ? "C" : "D", recno));
    EXPECT_EQ(form.State().LMODIFICABILE(), c.editable);
    EXPECT_EQ(form.State().look.readOnlyGrid, !c.editable);
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning).size(), static_cast<size_t>(c.warnings));
    // A leftover answer would mean that the expected question was never put.
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    form.ABBANDONA();
  }
}

TEST_F(OpenTest, AStoredSalesInvoiceShowsItsNumberWithTheYearAndItsType) {
  const uint32_t recno = AddDocument("BVF", "ROSSI SPA", {}, "R", "12");
  Set(recno, "CODFAT", T("TD24"));
  MoviformLogic form;
  form.Open(Params("V", "F", recno));
  // The sales number gains a slash and the working year, while the purchase invoice below, also
  // stored as 12, shows the bare number.
  EXPECT_EQ(form.State().ctl.CNUMDOC, "12/" + shell::Glob().workingYear);
  EXPECT_EQ(form.State().ctl.CCAUSALE.substr(0, 4), "TD24");
  EXPECT_EQ(form.State().look.caption, "Modifica Fattura  Vendite");
  MoviformLogic purchase;
  purchase.Open(Params("A", "F", AddDocument("BAF", "VERDI FORNITURE", {}, "R", "12")));
  EXPECT_EQ(purchase.State().ctl.CNUMDOC, "12");
}

// The lists hand a stored document's job-order field as stored, blank-padded:
// blank is no job order, so the destination is a site.
TEST_F(OpenTest, ABlankPaddedJobOrderFieldIsNoJobOrder) {
  FormParams p = Params("V", "O", AddDocument("BVO", "ROSSI SPA", {}));
  // Open has to reduce the twelve blanks to an empty string; a plain test for emptiness would take
  // them for a job order.
  p.comprot = std::string(12, ' ');
  MoviformLogic form;
  form.Open(p);
  EXPECT_EQ(form.State().CCOMPROT, "");
  EXPECT_EQ(form.State().look.ftDest, shell::Term(159));
}

TEST_F(OpenTest, TheRowCounterIsTheHighestOfTheRows) {
  // The counters are 3, 10 and 7: the highest is in the middle, so taking the last row's counter
  // or the number of rows would fail. The result is text, right-aligned to five characters.
  const uint32_t recno = AddDocument("BVD", "ROSSI SPA",
                                     {{"", 1, 1, "", "P", "", 22, "", 3}, {"", 1, 1, "", "P", "", 22, "", 10},
                                      {"", 1, 1, "10+5", "P", "", 22, "", 7}});
  MoviformLogic form;
  form.Open(Params("V", "D", recno));
  EXPECT_EQ(form.State().CULTRIGA, "   10");
  // A discounted row keeps the discount column although the setting is off.
  EXPECT_TRUE(form.State().look.discountColumn);
}

TEST_F(OpenTest, AnOperatorKeptFromAmountsSeesNoneInOtherMovements) {
  shell::Glob().rightsLetter = "A";
  const uint32_t recno = AddDocument("S_C", "ROSSI SPA", {});
  FormParams p = Params("_", "C", recno);
  p.opener = kOpenerOtherMovements;
  MoviformLogic form;
  form.Open(p);
  EXPECT_FALSE(form.State().LIMPORTI);
  EXPECT_FALSE(form.State().look.amountColumns);
  // The first form is left before Set asks for the record lock on the same document. The second
  // form opens with the same parameters, so only the stored reason text can bring the amounts
  // back.
  form.ABBANDONA();
  Set(recno, "DCAUSAL", T(documents::kOpeningStockText));
  MoviformLogic opening;
  opening.Open(p);
  EXPECT_TRUE(opening.State().LIMPORTI);
}

// A new other movement takes its reason from the movement reasons: while
// none has been made, the form says where they are made.
TEST_F(OpenTest, ANewOtherMovementWithoutReasonsSaysWhereTheyAreMade) {
  using Event = rt::RecordingSink::Event;
  FormParams p = Params("_", "_");
  p.opener = kOpenerOtherMovements;
  // The order matters: the reason added in the second round stays in the table, so the empty case
  // has to run first.
  for (const bool made : {false, true}) {
    if (made) Add("CAUSALTR", {{"DESCRIZ", T("TRASFERIMENTO")}, {"CAUSALE", T("MI_")}});
    sink_.Clear();
    MoviformLogic form;
    form.Open(p);
    const std::vector<std::string> told = sink_.Texts(Event::Information);
    if (made) {
      // The message after << is evaluated only on failure, when told has an entry, so front() is
      // not called on an empty vector.
      EXPECT_TRUE(told.empty()) << told.front();
    } else {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find("Tabelle > Causali Movimento"), std::string::npos) << told[0];
    }
    form.ABBANDONA();
  }
}

TEST_F(OpenTest, StateTextsAndKindTextsFollowSideKindAndState) {
  struct Case {
    const char* side;
    const char* kind;
    const char* stato;
    const char* text;
    char colour;
  };
  // State alone does not decide: G reads "da emettere" on a purchase order and "da ricevere" on a
  // sales order, and R on the sales side is "da incassare" for F but "da pagare", with a blank
  // colour, for N.
  const Case cases[] = {
      {"A", "O", "G", "da emettere", 'Y'}, {"V", "O", "G", "da ricevere", 'Y'}, {"V", "O", "Z", "respinto", 'K'},
      {"V", "F", "R", "da incassare", 'R'}, {"A", "F", "V", "pagata", 'G'},     {"V", "D", "V", "evaso", 'G'},
      {"V", "N", "R", "da pagare", ' '},
  };
  for (const Case& c : cases) {
    MoviformLogic form;
    form.PREINIT(Params(c.side, c.kind));
    form.State().CSTATO = c.stato;
    // The texts are worked out here from the side and kind given to PREINIT and the state set just
    // above, so this call comes last.
    form.SETCAPTION();
    EXPECT_EQ(form.State().look.stateText, c.text) << c.side << c.kind << c.stato;
    EXPECT_EQ(form.State().look.stateColour, c.colour) << c.side << c.kind << c.stato;
  }
  // Codes too short to hold a description, empty or one character, give an empty text.
  EXPECT_EQ(CAU2DES(""), "");
  EXPECT_EQ(CAU2DES("C"), "");
  EXPECT_EQ(KindName("N"), "Nota di credito ");
}

// A row's amount in the grid is the stored row's: the net price and the
// quantity by the decimals given, the product to the cent (3 x 220,95 less
// 50% with 5 price decimals is 331,43, never the 331,42499.. of binary).
TEST_F(OpenTest, GridAmountsAreTheStoredRowsToTheCent) {
  AddDocument("BVD", "ROSSI SPA",
              {{"", 3, 10, "10+5"}, {"", 2.6, 10}, {"", 1, 10, "33.333"}, {"", 4, 0, "10"}, {"", 3, 220.95, "50"}});
  GIORMAG g({}, true, true);
  // The first number is the price decimals, the second the quantity decimals.
  const pricing::AmountDecimals two{2, 1}, twoWhole{2, 0}, five{5, 3};
  g.GoTo(1);
  // The discounts apply one after the other: 10 less 10% is 9, less 5% is 8.55, times 3 is 25.65.
  // The tax below is 22% of that, 5.643, rounded to 5.64.
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIMPO(g, two), 25.65);
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIVA(g, two), 5.64);
  g.GoTo(2);
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIMPO(g, two), 26);
  // Without quantity decimals 2.6 counts as 3, hence 30 instead of 26.
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIMPO(g, twoWhole), 30);
  g.GoTo(3);
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIMPO(g, five), 6.67);
  g.GoTo(4);
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIMPO(g, two), 0);
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIVA(g, two), 0);
  g.GoTo(5);
  // The net price is rounded before multiplying: 110.475 becomes 110.48, times 3 is 331.44. With
  // five decimals it stays 110.475, and the product 331.425 rounds up to 331.43.
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIMPO(g, two), 331.44);
  EXPECT_DOUBLE_EQ(MoviformLogic::CALCIMPO(g, five), 331.43);
}

// Another workstation deletes the document (as its list deletes one) after
// this one's list showed it and before the form holds it: the form opens it
// read-only, saying so, and its actions convert nothing, a message saying
// why; nothing is written, however the form is then left.
TEST_F(OpenTest, ADocumentDeletedBeforeTheFormHeldItIsNeitherSavedNorConverted) {
  using Event = rt::RecordingSink::Event;
  AddItem("1", 100, 200);
  struct Case {
    const char* name;
    const char* causale;
    const char* kind;
    int action;
    const char* closing;
  };
  const Case cases[] = {
      {"DDT to invoice", "BVD", "D", kActionToInvoice, ""},
      {"order to DDT", "BVO", "O", kActionToDdt, ""},
      {"invoice to credit note", "BVF", "F", kActionToClosing, "NOTA DI CREDITO"},
  };
  const auto disk = [] {
    std::vector<std::map<uint32_t, std::string>> tables;
    for (const char* t : {"MOVIDOC", "GIORMAG", "ITEMS", "NPRO", "QTASEDE"}) tables.push_back(Dump(t));
    return tables;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t source = AddDocument(c.causale, "ROSSI SPA", {{"1", 2, 10, "", "I", c.kind[0] == 'O' ? "O" : "X"}});
    // The result is 0 only if the document was both found and deleted. The queued answers say yes
    // to questions the deletion may put.
    const std::vector<int> deleted = testing_support::RunTogether(1, [&](int) {
      for (int i = 0; i < 4; ++i) sink_.AnswerNext(true);
      MOVIDOC theirs;
      return theirs.GoTo(source) && DeleteDocument(theirs, "B", "V", c.kind) ? 0 : 1;
    });
    ASSERT_EQ(deleted, std::vector<int>{0});
    // Taken after the deletion, so that any later difference comes from the form or its actions.
    const auto before = disk();
    sink_.Clear();
    MoviformLogic form;
    form.Open(Params("V", c.kind, source));
    EXPECT_FALSE(form.State().LMODIFICABILE());
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"Il documento è stato eliminato da un altro utente,\rnon è possibile "
                                       "effettuare alcuna modifica !"});
    ActionChoice choice;
    choice.LDIALOGOK = true;
    choice.NGESTIONE = c.action;
    choice.CDCAUSALE = c.closing;
    DocManEnv env;
    bool asked = false;
    // The dialog would hand back a complete, confirmed choice, so a missing check in GESTIONE
    // would lead on to a conversion instead of stopping for lack of input.
    env.dialogs = [&](const std::string&, const ActionRequest&) {
      asked = true;
      return std::optional<ActionChoice>(choice);
    };
    GESTIONE(form, env);
    EXPECT_FALSE(asked);
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{kDocumentDeleted});
    // Called directly with a ready choice, CONVERTI has to refuse by itself, without relying on
    // the check in GESTIONE.
    EXPECT_EQ(CONVERTI(form, choice), kDocumentDeleted);
    EXPECT_EQ(form.State().CCAUS, c.causale);
    form.ABBANDONA();
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(disk(), before);
    EXPECT_FALSE(ConversionNoted(source));
  }
}

}  // namespace
}  // namespace documents::form
