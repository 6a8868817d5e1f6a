#include "documents/form/docman.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "data/data_test_support.h"
#include "data/lockr.h"
#include "data/progwin.h"
#include "data/retry_clock.h"
#include "documents/form/conversion_note.h"
#include "documents/form/doc_print.h"
#include "documents/form/doc_texts.h"
#include "documents/form/form_test_support.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/document_payments.h"
#include "documents/lines/elimov.h"
#include "documents/print/newalle.h"
#include "documents/rows/doc_actions.h"
#include "documents/rows/pagfat.h"
#include "documents/store/kinds.h"
#include "documents/store/savedoc.h"
#include "duedates/core/payment_service.h"
#include "duedates/core/todo.h"
#include "duedates/core/todo_lock.h"
#include "duedates/logic/memo_editor.h"
#include "items/core/qtasede.h"
#include "pdf/output_file.h"
#include "platform/testing/failing_writes.h"
#include "platform/testing/processes.h"
#include "records/allegati.h"
#include "records/npro.h"
#include "records/nprot.h"
#include "settings/parac.h"
#include "shell/guses.h"
#include "ui/wait_window.h"
#include "ui/wait_window_test_support.h"

namespace documents::form {
namespace {

using testsupport::Code;
using testsupport::FormTest;
using testsupport::Stock;
using Event = rt::RecordingSink::Event;

// A row of one piece typed without an item, at 22 % VAT.
OutOfStockRow FreeRow(const char* description, double price) {
  OutOfStockRow row;
  row.description = description;
  row.unit = "NR";
  row.quantity = 1;
  row.price = price;
  row.vatCode = "22";
  row.vatRate = 22;
  return row;
}

struct Head {
  std::string causale;
  std::string stato;
  std::string identiprot;  // "" none, "own" its own protocol, else the protocol of that causale's header
  double importo = 0;
  friend bool operator==(const Head&, const Head&) = default;
};
void PrintTo(const Head& h, std::ostream* os) {
  *os << "{" << h.causale << " " << h.stato << " " << h.identiprot << " " << h.importo << "}";
}

class DocManTest : public FormTest {
 protected:
  // The dialog answers with `choice` and remembers what it was asked.
  DocManEnv Env(const ActionChoice& choice) {
    DocManEnv env;
    env.dialogs = [this, choice](const std::string& dialog, const ActionRequest& q) -> std::optional<ActionChoice> {
      asked_.push_back(dialog);
      request_ = q;
      return choice;
    };
    return env;
  }
  static ActionChoice Choice(int code) {
    ActionChoice c;
    c.LDIALOGOK = true;
    c.NGESTIONE = code;
    return c;
  }
  std::unique_ptr<MoviformLogic> Open(uint32_t recno, const std::string& side, const std::string& kind) {
    auto form = std::make_unique<MoviformLogic>();
    form->Open(Params(side, kind, recno));
    return form;
  }
  // The stored DDT `ddt` turned by the form into an invoice and saved: the
  // invoice header's record, 0 when the save was refused.
  uint32_t InvoiceOf(uint32_t ddt) {
    auto invoice = Open(ddt, "V", "D");
    GESTIONE(*invoice, Env(Choice(kActionToInvoice)));
    EXPECT_EQ(invoice->State().CCAUS, "BVF");
    const std::string refused = invoice->SaveByKey();
    EXPECT_EQ(refused, "");
    return refused.empty() ? invoice->HeaderRecNo() : 0;
  }
  // The stored sales invoice `recno` turned by the form into a credit note.
  std::unique_ptr<MoviformLogic> CreditNoteOf(uint32_t recno) {
    auto form = Open(recno, "V", "F");
    ActionChoice close = Choice(kActionToClosing);
    close.CDCAUSALE = "NOTA DI CREDITO";
    GESTIONE(*form, Env(close));
    return form;
  }
  // The form left by Esc and Yes, given back without a word, and gone.
  void GivenBackByEsc(std::unique_ptr<MoviformLogic>& form) {
    sink_.Clear();
    sink_.AnswerNext(true);
    form->ABBANDONA();
    ASSERT_TRUE(form->Closed());
    EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << sink_.Texts(Event::Warning).front();
    form.reset();
  }
  // Headers in record order; IDENTIPROT shown as the causale of the header
  // whose protocol it is.
  std::vector<Head> Heads() {
    MOVIDOC m({}, true, true);
    std::map<std::string, std::string> causaleOf;
    for (m.GoTop(); !m.Eof(); m.Skip()) causaleOf[rt::AllTrim(m.NUMPROT())] = m.CAUSALE();
    std::vector<Head> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      const std::string id = rt::AllTrim(m.IDENTIPROT());
      out.push_back({m.CAUSALE(), rt::AllTrim(m.STATO()), id.empty() ? "" : causaleOf[id], rt::Round(m.IMPORTO(), 2)});
    }
    return out;
  }
  // The committed quantity a stored open order books on item record `recno`.
  static void SetCommitted(uint32_t recno, double qty) {
    items::ITEMS it;
    it.GoTo(recno);
    ASSERT_TRUE(it.RLock());
    it.QTA_PRE(qty);
    ASSERT_TRUE(it.Commit());
    it.Unlock();
  }
  // What another workstation saving a document holds: the protocol counter.
  static std::shared_ptr<void> HoldProtocolCounter() {
    auto counters = std::make_shared<NPRO>();
    return counters->GoTo(1) && counters->RLock() ? counters : nullptr;
  }
  // The invoice `inv` paid `amount` on `date` by its form's F10.
  void PayByForm(uint32_t inv, double amount, const rt::Date& date) {
    auto form = Open(inv, "V", "F");
    ActionChoice pay = Choice(kActionConfirmOrPay);
    pay.LPAGA = true;
    pay.NIMPOPAG = amount;
    pay.DPAGA = date;
    GESTIONE(*form, Env(pay));
  }
  // Item 1 and the payment R36 of three instalments, the due dates made
  // at the invoices' saves.
  void ThreeInstalmentsDue() {
    shell::Glob().settings.giacenzaMeno = true;
    shell::Glob().settings.scadenze = true;
    AddItem("1", 15, 30);
    Add("PAGAMEN", {{"CORR", T(" ")}, {"COD_PAG", T("R36")}, {"PAGAMENTO", T("RIBA 30 60 90 GG")},
                    {"S01", T("30")}, {"S02", T("60")}, {"S03", T("90")}});
  }
  // The due dates of the document of protocol `prot` in the agenda: amount
  // and settled mark of each.
  static std::vector<std::pair<double, std::string>> Agenda(const std::string& prot) {
    std::vector<std::pair<double, std::string>> out;
    duedates::TODO todo({}, true, true);
    todo.SetOrder("NPROT");
    const std::string key = duedates::ProtocolKey(prot);
    for (todo.Seek(db::Value(key), true); !todo.Eof() && todo.N_PROT() == key; todo.Skip())
      out.emplace_back(rt::Round(todo.IMPORTO(), 2), rt::AllTrim(todo.OK()));
    return out;
  }
  std::vector<std::string> asked_;
  ActionRequest request_;
};

// The main road: a confirmed sales order of 10 pieces becomes a DDT, the
// DDT takes 6, and its final save leaves a residual order of 4.
TEST_F(DocManTest, OrderConvertedIntoADdtAndFulfilledInPart) {
  AddItem("1", 20, 40);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}});
  SetCommitted(1, 10);
  auto form = Open(order, "V", "O");
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  EXPECT_EQ(asked_, std::vector<std::string>{"GESTORDINI"});
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << sink_.Texts(Event::Error).front();
  FormState& st = form->State();
  EXPECT_EQ(st.CCAUS, "BVD");
  EXPECT_TRUE(st.LDAORDINE());
  ASSERT_FALSE(form->Closed());
  ASSERT_EQ(st.ARIGHE.size(), 1u);
  {
    GIORMAG g({}, true, true);
    g.GoTo(st.ARIGHE[0].recno);
    EXPECT_EQ(g.DPROT(), st.CNUMPROT);
  }
  // The DDT takes 6 of the 10.
  ASSERT_TRUE(form->EditQuantity(st.ARIGHE[0].recno, 6));
  EXPECT_EQ(form->SaveByKey(), "");
  EXPECT_TRUE(form->Closed());
  // The order keeps what was delivered (6 x 5), the residual order the rest.
  EXPECT_EQ(Heads(), (std::vector<Head>{{"BVO", "V", "BVO", 30}, {"BVD", "R", "BVO", 30}, {"BVO", "R", "", 20}}));
  EXPECT_EQ(StockOf("1").giacenza, 14);
  EXPECT_EQ(StockOf("1").qtaPre, 4);
  // The residual order is found by its protocol, with its row.
  MOVIDOC m({}, true, true);
  ASSERT_TRUE(m.GoTo(3));
  GIORMAG g({}, true, true);
  ASSERT_TRUE(g.SelectDocument("BVO", m.NUMPROT()));
  EXPECT_EQ(g.QTA(), 4);
}

// A residual order carries its parent's number, party and dates: leaving
// its n° or saving it tells of no duplicate, its parent being no other
// order of that number.
TEST_F(DocManTest, AResidualOrderIsNoDuplicateOfTheOrderItCameFrom) {
  AddItem("1", 20, 40);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}});
  SetCommitted(1, 10);
  {
    auto form = Open(order, "V", "O");
    GESTIONE(*form, Env(Choice(kActionToDdt)));
    ASSERT_EQ(form->State().ARIGHE.size(), 1u);
    ASSERT_TRUE(form->EditQuantity(form->State().ARIGHE[0].recno, 6));
    ASSERT_EQ(form->SaveByKey(), "");
  }
  ASSERT_EQ(Heads(), (std::vector<Head>{{"BVO", "V", "BVO", 30}, {"BVD", "R", "BVO", 30}, {"BVO", "R", "", 20}}));
  sink_.Clear();
  auto residual = Open(3, "V", "O");
  residual->EDITFOCUSCHANGE("CNUMDOC");
  EXPECT_EQ(residual->SaveByKey(), "");
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries().front().text;
}

// An order in part delivered and its residual order store the totals their
// lines now give, by the rule the form stores a document with: 5 x 0.05 at
// 22 % (VAT 0.06) delivered 4 leaves the order 0.20 (VAT 0.04, not the
// 0.06 less the residual's 0.011 = 0.05) and the residual 0.05 (VAT 0.01),
// each with the decimals it was priced with.
TEST_F(DocManTest, AnOrderInPartDeliveredAndItsResidualStoreTheirLinesTotals) {
  AddItem("1", 20, 40);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 5, 0.05, "", "I", "O"}});
  SetCommitted(1, 5);
  auto form = Open(order, "V", "O");
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVD");
  ASSERT_TRUE(form->EditQuantity(st.ARIGHE[0].recno, 4));
  ASSERT_EQ(form->SaveByKey(), "");
  MOVIDOC m({}, true, true);
  std::vector<std::string> orders;
  for (m.GoTop(); !m.Eof(); m.Skip()) {
    if (m.CAUSALE() != "BVO") continue;
    orders.push_back(rt::Str(m.IMPORTO(), 6, 2) + " " + rt::Str(m.IVA(), 6, 2) + " " + m.DECIMALI());
  }
  const std::string decimals = DecimalsText(pricing::SettingsDecimals());
  EXPECT_EQ(orders, (std::vector<std::string>{"  0.20   0.04 " + decimals, "  0.05   0.01 " + decimals}));
}

// A row typed into the DDT while the order's conversion is pending moves its
// stock once, when typed: the final save keeps it as the DDT's own row, and
// abandoning the conversion gives its stock back with it.
TEST_F(DocManTest, ARowTypedDuringAConversionIsBookedOnceAndGivenBackOnAbandon) {
  // The site the conversion asks for holds no per-site rows of the items.
  shell::Glob().settings.giacenzaMeno = true;
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "saved" : "abandoned");
    const std::string ordered = save ? "1" : "3";
    const std::string typed = save ? "2" : "4";
    AddItem(ordered, 20, 40);
    AddItem(typed, 20, 40);
    const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{ordered, 2, 5, "", "I", "O"}});
    auto form = Open(order, "V", "O");
    FormState& st = form->State();
    st.ctl.CCBDEST = "SEDE";
    GESTIONE(*form, Env(Choice(kActionToDdt)));
    ASSERT_EQ(st.CCAUS, "BVD");
    const std::string ddt = st.CNUMPROT;
    sink_.AnswerNext(true);  // the DDT belongs to the order's group
    ASSERT_TRUE(form->SALVARIGA(Code(typed), 3, 5)) << ::testing::PrintToString(sink_.Texts(Event::Error));
    EXPECT_EQ(StockOf(typed).giacenza, 17);
    if (save) {
      EXPECT_EQ(form->SaveByKey(), "");
      EXPECT_EQ(StockOf(typed).giacenza, 17);
      EXPECT_EQ(StockOf(ordered).giacenza, 18);
      // Every line belongs to a document: the order keeps its own, the DDT
      // holds its copy of it and the typed row, each under its own key.
      GIORMAG g({}, true, true);
      std::set<std::string> keys;
      int ddtLines = 0;
      for (g.GoTop(); !g.Eof(); g.Skip()) {
        EXPECT_FALSE(rt::AllTrim(g.CurrentProtocol()).empty()) << g.CODICE();
        if (g.DPROT() == ddt) {
          ++ddtLines;
          EXPECT_TRUE(keys.insert(g.NEXTRIG()).second) << g.NEXTRIG();
        }
      }
      EXPECT_EQ(ddtLines, 2);
    } else {
      sink_.AnswerNext(true);
      sink_.AnswerNext(true);
      form->ABBANDONA();
      EXPECT_TRUE(form->Closed());
      EXPECT_EQ(StockOf(typed).giacenza, 20);
      GIORMAG g({}, true, true);
      for (g.GoTop(); !g.Eof(); g.Skip()) EXPECT_NE(rt::AllTrim(g.CODICE()), typed);
    }
  }
}

// An invoice made from a DDT, turned into a credit note for part of a row
// and the credit note abandoned: the invoice's row keeps its quantity and
// the invoice stays with its DDT, so deleting it hands the row back.
TEST_F(DocManTest, ACreditNoteAbandonedInPartLeavesTheInvoiceAsItWas) {
  shell::Glob().settings.giacenzaMeno = true;
  AddItem("1", 20, 40);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 3, 5}});
  const uint32_t inv = InvoiceOf(ddt);
  ASSERT_NE(inv, 0u);

  auto form = CreditNoteOf(inv);
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  ASSERT_EQ(st.ARIGHE.size(), 1u);
  ASSERT_TRUE(form->EditQuantity(st.ARIGHE[0].recno, 2));
  sink_.AnswerNext(true);
  sink_.AnswerNext(true);
  form->ABBANDONA();
  EXPECT_TRUE(form->Closed());
  form.reset();
  GIORMAG g({}, true, true);
  ASSERT_TRUE(g.SelectDocument("BVD", ProtocolKey("101")));
  EXPECT_EQ(g.QTA(), 3);
  EXPECT_EQ(StockOf("1").giacenza, 20);

  MOVIDOC docs;
  docs.GoTo(inv);
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(docs, "B", "V", "F"));
  GIORMAG after({}, true, true);
  ASSERT_TRUE(after.SelectDocument("BVD", ProtocolKey("101")));
  EXPECT_EQ(after.QTA(), 3);
  EXPECT_TRUE(rt::AllTrim(after.FPROT()).empty());
}

// An invoice of 5 turned into a credit note that takes 2 back, with a row
// of another item typed into it: the invoice keeps its row of 5, the credit
// note holds lines of its own that load the stock back and come off the
// sales as a credit note typed by hand does, and deleting it undoes them.
TEST_F(DocManTest, ACreditNoteMadeFromAnInvoiceHoldsItsOwnLines) {
  shell::Glob().settings.giacenzaMeno = true;
  AddItem("1", 15, 30);
  AddItem("2", 10, 30);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 10}});
  SetPaymentAndTotals(inv, "R30", 50, 11);

  auto form = CreditNoteOf(inv);
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  ASSERT_EQ(st.ARIGHE.size(), 1u);
  ASSERT_TRUE(form->EditQuantity(st.ARIGHE[0].recno, 2));
  sink_.AnswerNext(true);  // a row added to a document of a chain
  ASSERT_TRUE(form->SALVARIGA(Code("2"), 1, 8));
  const uint32_t credit = form->HeaderRecNo();
  ASSERT_EQ(form->SaveByKey(), "");
  ASSERT_TRUE(form->Closed());
  form.reset();

  MOVIDOC docs;
  docs.GoTo(inv);
  const std::string invoiceProtocol = docs.NUMPROT();
  docs.GoTo(credit);
  const std::string creditProtocol = docs.NUMPROT();
  EXPECT_EQ(docs.IMPORTO(), 28);
  GIORMAG g({}, true, true);
  ASSERT_TRUE(g.SelectDocument("BVF", invoiceProtocol));
  EXPECT_EQ(g.QTA(), 5);
  EXPECT_EQ(rt::AllTrim(g.NPROT()), "");
  g.Skip();
  EXPECT_TRUE(g.Eof()) << "the invoice keeps its one row";
  ASSERT_TRUE(g.SelectDocument("BVN", creditProtocol));
  std::map<std::string, double> lines;
  for (; !g.Eof(); g.Skip()) {
    EXPECT_EQ(rt::AllTrim(g.M()), "X");
    EXPECT_EQ(rt::AllTrim(g.FPROT()), "");
    lines[rt::AllTrim(g.CODICE())] += g.QTA();
  }
  EXPECT_EQ(lines, (std::map<std::string, double>{{rt::AllTrim(Code("1")), 2}, {rt::AllTrim(Code("2")), 1}}));
  EXPECT_EQ(StockOf("1"), (Stock{17, 34, 0, 0, -2, -20}));
  EXPECT_EQ(StockOf("2"), (Stock{11, 33, 0, 0, -1, -8}));

  docs.GoTo(credit);
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(docs, "B", "V", "N"));
  EXPECT_EQ(StockOf("1"), (Stock{15, 30, 0, 0, 0, 0}));
  EXPECT_EQ(StockOf("2"), (Stock{10, 30, 0, 0, 0, 0}));
}

// An invoice of 5 pieces (61,00) is settled when its payments and credit
// notes cover it: a credit note for 2 (24,40) lowers what is due and leaves
// it open, a payment of the rest closes it, the credit note's deletion opens
// it again as its question says; a credit note for all 5 settles it alone.
TEST_F(DocManTest, AnInvoiceIsSettledWhenItsPaymentsAndCreditNotesCoverIt) {
  shell::Glob().settings.giacenzaMeno = true;
  AddItem("1", 15, 30);
  auto invoiceOf = [&](const std::string& number) {
    const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 10}}, "R", number);
    MOVIDOC m;
    m.GoTo(inv);
    EXPECT_TRUE(m.RLock());
    m.IMPORTO(50);
    m.IVA(11);
    EXPECT_TRUE(m.Commit());
    m.Unlock();
    return inv;
  };
  auto creditNote = [&](uint32_t inv, double quantity) {
    auto form = CreditNoteOf(inv);
    FormState& st = form->State();
    EXPECT_EQ(st.CCAUS, "BVN");
    EXPECT_TRUE(form->EditQuantity(st.ARIGHE.at(0).recno, quantity));
    const uint32_t credit = form->HeaderRecNo();
    EXPECT_EQ(form->SaveByKey(), "");
    return credit;
  };
  auto state = [](uint32_t recno) {
    MOVIDOC m({}, true, true);
    m.GoTo(recno);
    return rt::AllTrim(m.STATO());
  };
  auto remove = [&](uint32_t recno) {
    MOVIDOC docs;
    docs.GoTo(recno);
    sink_.AnswerNext(true);
    return ELIMOV(docs, "B", "V", "N");
  };

  const uint32_t inv = invoiceOf("1");
  const uint32_t partial = creditNote(inv, 2);
  EXPECT_EQ(state(inv), "R") << "a credit note for 2 of 5 leaves the invoice open";
  PayByForm(inv, 36.6, Day(4, 2));
  EXPECT_EQ(state(inv), "V") << "the payment covers what the credit note left";
  ASSERT_TRUE(remove(partial));
  EXPECT_EQ(state(inv), "R") << "without its credit note the invoice owes 24,40 again";

  const uint32_t other = invoiceOf("2");
  const uint32_t full = creditNote(other, 5);
  EXPECT_EQ(state(other), "V") << "a credit note for the whole invoice settles it";
  ASSERT_TRUE(remove(full));
  EXPECT_EQ(state(other), "R");
}

// An invoice of 610,00 in three instalments (203,33 + 203,33 + 203,34) and
// a credit note for 2 of its 5 pieces (244,00): the credit comes off the
// latest due dates, which then add up to what is owed (366,00); F8 on the
// credit note makes no due dates of its own and says why; its deletion
// gives the instalments back whole.
TEST_F(DocManTest, ACreditNoteLowersItsInvoicesLatestDueDates) {
  ThreeInstalmentsDue();
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 100}});
  std::string protocol;
  {
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(inv) && m.RLock());
    ASSERT_TRUE(m.IMPORTO(500) && m.IVA(110) && m.COD_PAG("R36") && m.Commit());
    m.Unlock();
    protocol = m.NUMPROT();
  }
  const auto agenda = &DocManTest::Agenda;
  using A = std::vector<std::pair<double, std::string>>;
  {
    auto form = Open(inv, "V", "F");
    form->SCADENZE();
  }
  ASSERT_EQ(agenda(protocol), (A{{203.33, "A"}, {203.33, "A"}, {203.34, "A"}}));

  auto form = CreditNoteOf(inv);
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  ASSERT_TRUE(form->EditQuantity(st.ARIGHE.at(0).recno, 2));
  const uint32_t credit = form->HeaderRecNo();
  ASSERT_EQ(form->SaveByKey(), "");
  form.reset();
  EXPECT_EQ(agenda(protocol), (A{{203.33, "A"}, {162.67, "A"}, {0, "X"}})) << "610,00 less 244,00 is owed";
  // F8 on the invoice finds them as its credit note left them.
  {
    auto again = Open(inv, "V", "F");
    sink_.Clear();
    again->SCADENZE();
  }
  std::string told;
  for (const auto& e : sink_.Entries()) told += e.text + "|";
  EXPECT_NE(told.find("già inserite nell'agenda !"), std::string::npos) << told;
  EXPECT_EQ(told.find("NON coincide"), std::string::npos) << told;

  std::string creditProtocol;
  {
    MOVIDOC m({}, true, true);
    m.GoTo(credit);
    creditProtocol = m.NUMPROT();
    auto note = Open(credit, "V", "N");
    sink_.Clear();
    note->SCADENZE();
  }
  EXPECT_TRUE(agenda(creditProtocol).empty()) << "the credit note asks for nothing twice";
  ASSERT_FALSE(sink_.Entries().empty());
  EXPECT_NE(sink_.Entries().back().text.find("la nota di credito riduce le scadenze della fattura"), std::string::npos)
      << sink_.Entries().back().text;
  EXPECT_EQ(agenda(protocol), (A{{203.33, "A"}, {162.67, "A"}, {0, "X"}}));

  MOVIDOC docs;
  docs.GoTo(credit);
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(docs, "B", "V", "N"));
  EXPECT_EQ(agenda(protocol), (A{{203.33, "A"}, {203.33, "A"}, {203.34, "A"}}));
}

// An order invoiced and the invoice credited in one form, nothing saved
// between: the invoice gets its due dates when the credit note is begun,
// as its own save would make them, and the credit note lowers them as it
// lowers those of an invoice saved first.
TEST_F(DocManTest, AnInvoiceCreditedInTheFormThatMadeItHasItsDueDatesLowered) {
  ThreeInstalmentsDue();
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 5, 100, "", "I", "O"}});
  SetPaymentAndTotals(order, "R36", 500, 110);
  SetCommitted(1, 5);
  const auto invoiceAgenda = [] {
    MOVIDOC m({}, true, true);
    std::string protocol;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (!m.Deleted() && m.CAUSALE() == "BVF") protocol = m.NUMPROT();
    }
    return Agenda(protocol);
  };
  auto form = Open(order, "V", "O");
  GESTIONE(*form, Env(Choice(kActionToInvoice)));
  ASSERT_EQ(form->State().CCAUS, "BVF");
  ActionChoice close = Choice(kActionToClosing);
  close.CDCAUSALE = "NOTA DI CREDITO";
  GESTIONE(*form, Env(close));
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  ASSERT_TRUE(form->EditQuantity(st.ARIGHE.at(0).recno, 2));
  ASSERT_EQ(form->SaveByKey(), "");
  using A = std::vector<std::pair<double, std::string>>;
  EXPECT_EQ(invoiceAgenda(), (A{{203.33, "A"}, {162.67, "A"}, {0, "X"}})) << "610,00 less 244,00 is owed";
}

// The same invoice, its first instalment paid from the document, then a
// credit note for the whole: the paid due date keeps its payment, the
// others are taken whole, and what was paid is told once, as paid in more
// by the customer. F5 and F8 on the
// invoice then find its due dates as they should be and say nothing of a
// difference; a due date changed by hand is told once per key.
TEST_F(DocManTest, AnInvoicePaidInPartAndCreditedWholeFindsItsDueDatesInOrder) {
  ThreeInstalmentsDue();
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 100}});
  {
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(inv) && m.RLock());
    ASSERT_TRUE(m.IMPORTO(500) && m.IVA(110) && m.COD_PAG("R36") && m.Commit());
    m.Unlock();
  }
  Open(inv, "V", "F")->SCADENZE();
  const auto differences = [&](bool byF8) {
    sink_.Clear();
    auto form = Open(inv, "V", "F");
    if (byF8) {
      form->SCADENZE();
    } else {
      form->SaveByKey();
    }
    int n = 0;
    for (const auto& e : sink_.Entries()) n += e.text.find("NON coincide") != std::string::npos;
    return n;
  };
  const auto setLast = [](double amount) {
    duedates::TODO todo;
    todo.SetOrder("DATA");
    todo.GoBottom();
    ASSERT_TRUE(todo.RLock());
    ASSERT_TRUE(todo.IMPORTO(amount) && todo.Commit());
    todo.Unlock();
  };
  setLast(200);
  EXPECT_EQ(differences(false), 1);
  EXPECT_EQ(differences(true), 1);
  setLast(203.34);

  {
    auto form = Open(inv, "V", "F");
    ActionChoice pay = Choice(kActionConfirmOrPay);
    pay.LPAGA = true;
    pay.NIMPOPAG = 203.33;
    pay.DPAGA = Day(4, 2);
    GESTIONE(*form, Env(pay));
  }
  auto note = CreditNoteOf(inv);
  sink_.Clear();
  ASSERT_EQ(note->SaveByKey(), "");
  note.reset();
  std::string told;
  for (const auto& e : sink_.Entries()) told += e.text + "|";
  EXPECT_NE(told.find("€ 203,33 pagati in più dal cliente ROSSI SPA"), std::string::npos) << told;
  EXPECT_EQ(told.find("delle note di credito non riducono"), std::string::npos) << told;
  EXPECT_EQ(differences(false), 0);
  EXPECT_EQ(differences(true), 0);
}

// A credit note asked for on an invoice its payments closed is refused
// with the reason; no credit note is made.
TEST_F(DocManTest, ACreditNoteOfAnInvoiceClosedByPaymentsSaysWhyNot) {
  AddItem("1", 15, 30);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 10}});
  {
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(inv) && m.RLock());
    ASSERT_TRUE(m.IMPORTO(50) && m.IVA(11) && m.Commit());
    m.Unlock();
  }
  {
    auto form = Open(inv, "V", "F");
    ActionChoice pay = Choice(kActionConfirmOrPay);
    pay.LPAGA = true;
    pay.NIMPOPAG = 61;
    pay.DPAGA = Day(4, 2);
    GESTIONE(*form, Env(pay));
  }
  ASSERT_EQ(Heads().at(0).stato, "V");
  const size_t documents = Heads().size();
  sink_.Clear();
  auto form = CreditNoteOf(inv);
  EXPECT_EQ(form->State().CCAUS, "BVF");
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error), std::vector<std::string>{"Fattura già incassata"});
  form.reset();
  EXPECT_EQ(Heads().size(), documents);
}

// The journal keeps an entry's reason in its document's header: a save by
// F5, the save F10 makes before its action and a payment leave it as the
// entry was saved.
TEST_F(DocManTest, AnInvoicesEntryKeepsItsReasonThroughSavesAndAPayment) {
  AddItem("1", 15, 30);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 10}});
  const auto reason = [inv] {
    MOVIDOC m({}, true, true);
    m.GoTo(inv);
    return rt::RTrim(m.DCAUSAL());
  };
  {
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(inv) && m.RLock());
    ASSERT_TRUE(m.IMPORTO(50) && m.IVA(11) && m.PNOTA("         1") && m.DCAUSAL("FV") && m.Commit());
    m.Unlock();
  }
  {
    auto form = Open(inv, "V", "F");
    EXPECT_EQ(form->SaveByKey(), "");
  }
  EXPECT_EQ(reason(), "FV") << "saved by F5";
  PayByForm(inv, 61, Day(4, 2));
  EXPECT_EQ(Heads().back().causale, "PVF");
  EXPECT_EQ(reason(), "FV") << "saved by F10 and paid";
}

// The material and non-cost totals (MATER, NOCOS) an invoice keeps are its
// rows' less the header discount, whatever they held and however often the
// header is saved: rows of material 535,00 and services 100,00 less 5 % give
// 508,25 and 95,00 after each save by F5, the save of a payment (F10) and
// that of F8; a discount changed then gives the figures of the new discount.
TEST_F(DocManTest, MaterialAndNonCostTotalsAreTheRowsLessTheDiscountAtEverySave) {
  AddItem("1", 20, 100);
  AddItem("2", 0, 0, "P");
  // Twice discounted by an earlier version: set right by the next save.
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 107}, {"2", 1, 100, "", "P"}});
  {
    MOVIDOC h;
    ASSERT_TRUE(h.GoTo(inv) && h.RLock());
    ASSERT_TRUE(h.SCONTO(5) && h.IMPORTO(635) && h.IVA(139.7) && h.MATER(482.84) && h.NOCOS(90.25) && h.Commit());
    h.Unlock();
  }
  const auto stored = [inv] {
    MOVIDOC h({}, true, true);
    h.GoTo(inv);
    return std::make_pair(rt::Round(h.MATER(), 2), rt::Round(h.NOCOS(), 2));
  };
  const auto open = [&] {
    auto form = std::make_unique<MoviformLogic>();
    form->Open(Params("V", "F", inv));
    return form;
  };
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE("save " + std::to_string(save));
    auto form = open();
    ASSERT_EQ(form->SaveByKey(), "");
    EXPECT_EQ(stored(), std::make_pair(508.25, 95.0));
  }
  PayByForm(inv, 100, Day(4, 2));
  EXPECT_EQ(Heads().back().causale, "PVF");
  EXPECT_EQ(stored(), std::make_pair(508.25, 95.0)) << "saved by F10 and paid";
  shell::Glob().settings.scadenze = true;
  SetPaymentAndTotals(inv, "RD", 635, 139.7);
  open()->SCADENZE();
  EXPECT_EQ(stored(), std::make_pair(508.25, 95.0)) << "saved by F8";
  {
    auto form = open();
    form->State().ctl.CSCONTO = 10;
    ASSERT_EQ(form->SaveByKey(), "");
  }
  EXPECT_EQ(stored(), std::make_pair(481.5, 90.0)) << "the discount changed";
}

// Row discounts and the header discount together: the rows net of their own
// discounts, less the header's, at every save; the header discount removed
// gives the rows as they stand.
TEST_F(DocManTest, MaterialAndNonCostTotalsTakeTheRowDiscountsAndTheHeadersOnce) {
  shell::Glob().settings.sconti = true;
  AddItem("1", 20, 100);
  AddItem("2", 0, 0, "P");
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 5, 108, "10"}, {"2", 1, 100, "20", "P"}});
  {
    MOVIDOC h;
    ASSERT_TRUE(h.GoTo(inv) && h.RLock());
    ASSERT_TRUE(h.SCONTO(5) && h.IMPORTO(566) && h.IVA(124.52) && h.MATER(438.62) && h.NOCOS(72.2) && h.Commit());
    h.Unlock();
  }
  const auto saveWith = [&](double discount) {
    auto form = std::make_unique<MoviformLogic>();
    form->Open(Params("V", "F", inv));
    form->State().ctl.CSCONTO = discount;
    EXPECT_EQ(form->SaveByKey(), "");
    MOVIDOC h({}, true, true);
    h.GoTo(inv);
    return std::make_pair(rt::Round(h.MATER(), 2), rt::Round(h.NOCOS(), 2));
  };
  const std::pair<double, std::pair<double, double>> saves[] = {
      {5, {461.7, 76}}, {5, {461.7, 76}}, {0, {486, 80}}, {0, {486, 80}}, {5, {461.7, 76}}};
  int n = 0;
  for (const auto& [discount, expected] : saves) {
    SCOPED_TRACE("save " + std::to_string(++n));
    EXPECT_EQ(saveWith(discount), expected);
  }
}

// Invoices collected in Ri.Ba. instalments, on every road that settles them:
// a payment typed on the invoice, an instalment settled in the agenda, a
// credit note saved or deleted. What the agenda holds is read back from
// disk.
class InvoiceDueDatesTest : public DocManTest {
 protected:
  using Agenda = std::vector<std::pair<double, std::string>>;

  void SetUp() override {
    DocManTest::SetUp();
    shell::Glob().settings.giacenzaMeno = true;
    Add("PAGAMEN", {{"CORR", T(" ")}, {"COD_PAG", T("RB2")}, {"PAGAMENTO", T("RIBA 30 60 FM")}, {"S01", T("30")},
                    {"S02", T("60")}, {"RIBA", db::Value(true)}, {"FM", db::Value(true)}});
    Add("PAGAMEN", {{"CORR", T(" ")}, {"COD_PAG", T("RB3")}, {"PAGAMENTO", T("RIBA 30 60 90 FM")}, {"S01", T("30")},
                    {"S02", T("60")}, {"S03", T("90")}, {"RIBA", db::Value(true)}, {"FM", db::Value(true)}});
    Add("IVA", {{"COD_IVA", T("4")}, {"ALIQUOTA", N(4)}, {"DESCRIZ", T("IVA 4 %")}});
    RegisterPaymentService();
  }
  void TearDown() override {
    duedates::SetPaymentService({});
    duedates::SetPaymentGroupQuery({});
    duedates::SetDocumentSettlement({});
    DocManTest::TearDown();
  }

  // The stored invoice `inv` given its payment term, its totals and its
  // date, and its due dates made by F8.
  void DueDatesOf(uint32_t inv, const std::string& payment, double taxable, double vat, const rt::Date& date,
                  const std::string& spay = "I") {
    {
      MOVIDOC m;
      ASSERT_TRUE(m.GoTo(inv) && m.RLock());
      ASSERT_TRUE(m.COD_PAG(payment) && m.IMPORTO(taxable) && m.IVA(vat) && m.DATADOC(date) && m.SPAY(spay) &&
                  m.Commit());
      m.Unlock();
    }
    shell::Glob().settings.scadenze = true;
    Open(inv, "V", "F")->SCADENZE();
  }
  // The due dates of the invoice `inv` on disk, in date order: amount and OK.
  static Agenda DueDates(uint32_t inv) {
    Agenda out;
    for (const uint32_t recno : DueRecords(inv)) {
      duedates::TODO todo({}, true, true);
      todo.GoTo(recno);
      out.emplace_back(rt::Round(todo.IMPORTO(), 2), rt::AllTrim(todo.OK()));
    }
    return out;
  }
  static std::vector<uint32_t> DueRecords(uint32_t inv) {
    MOVIDOC m({}, true, true);
    m.GoTo(inv);
    duedates::TODO todo({}, true, true);
    todo.SetOrder("NPROT");
    const std::string key = duedates::ProtocolKey(m.NUMPROT());
    std::vector<std::pair<rt::Date, uint32_t>> dues;
    for (todo.Seek(db::Value(key), true); !todo.Eof() && todo.N_PROT() == key; todo.Skip()) {
      dues.emplace_back(todo.DATA(), todo.RecNo());
    }
    std::sort(dues.begin(), dues.end());
    std::vector<uint32_t> out;
    for (const auto& d : dues) out.push_back(d.second);
    return out;
  }
  static std::string StateOf(uint32_t recno) {
    MOVIDOC m({}, true, true);
    m.GoTo(recno);
    return rt::AllTrim(m.STATO());
  }
  // A payment typed on the invoice (`kind` "N": on the credit note).
  void Pay(uint32_t inv, double amount, const std::string& kind = "F") {
    auto form = Open(inv, "V", kind);
    ActionChoice pay = Choice(kActionConfirmOrPay);
    pay.LPAGA = true;
    pay.NIMPOPAG = amount;
    pay.DPAGA = Day(12, 1);
    GESTIONE(*form, Env(pay));
  }
  // The due date `recno` settled in the agenda's editor, with `paid` typed
  // (0: its amount as shown).
  static void SettleInAgenda(uint32_t recno, double paid = 0) {
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(recno));
    duedates::MemoEditor editor(t, 'K', Day(12, 2), false, shell::Glob().workingYear);
    editor.Values().dataOk = Day(12, 2);
    if (paid > 0) editor.Values().importo = paid;
    ASSERT_TRUE(editor.Save());
  }
  // A credit note of the invoice `inv` keeping its row priced `kept`, the
  // others removed; saved.
  void CreditNote(uint32_t inv, double kept) {
    auto form = CreditNoteOf(inv);
    FormState& st = form->State();
    ASSERT_EQ(st.CCAUS, "BVN");
    const std::vector<RowEntry> rows = st.ARIGHE;
    for (const RowEntry& row : rows) {
      if (row.priceNow == kept) continue;
      sink_.AnswerNext(true);
      form->RIMUOVI(row.recno);
    }
    credit_ = form->HeaderRecNo();
    ASSERT_EQ(form->SaveByKey(), "");
  }
  // A stored DDT of `qty` pieces at 100,00 (VAT 22 %) of a new item `n`,
  // paid by a Ri.Ba. at 30 days.
  uint32_t PayableDdt(int n, double qty) {
    AddItem(std::to_string(n), 10, 100);
    const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{std::to_string(n), qty, 100}}, "R", std::to_string(n));
    SetPaymentAndTotals(ddt, "R30", 100 * qty, 22 * qty);
    return ddt;
  }
  uint32_t credit_ = 0;
};

// Invoice 491,84 in three Ri.Ba. (163,94 + 163,94 + 163,96), a credit note of
// 209,34 (the last instalment taken whole, the second lowered to 118,56) and
// 150,00 paid on the invoice, which lowers the first instalment: the first
// settled in the agenda for its whole amount closes the invoice, and what
// the payments cover beyond it settles the second too. A later instalment
// settled first, for less than it asks, stays as the clerk left it.
TEST_F(InvoiceDueDatesTest, ADueDateSettledInTheAgendaLetsThePaymentsSettleTheNextOnes) {
  AddItem("1", 10, 100);
  AddItem("2", 10, 100);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 1, 171.59}, {"2", 1, 231.56}}, "R", "1");
  DueDatesOf(inv, "RB3", 403.15, 88.69, Day(11, 20));
  ASSERT_EQ(DueDates(inv), (Agenda{{163.94, "A"}, {163.94, "A"}, {163.96, "A"}}));
  CreditNote(inv, 171.59);
  ASSERT_EQ(DueDates(inv), (Agenda{{163.94, "A"}, {118.56, "A"}, {0, "X"}}));
  Pay(inv, 150);
  ASSERT_EQ(DueDates(inv), (Agenda{{163.94, "A"}, {118.56, "A"}, {0, "X"}})) << "150,00 settles no instalment";
  ASSERT_EQ(StateOf(inv), "R");

  SettleInAgenda(DueRecords(inv).at(0), 163.94);
  EXPECT_EQ(StateOf(inv), "V") << "313,94 paid and 209,34 credited cover 491,84";
  EXPECT_EQ(DueDates(inv), (Agenda{{163.94, "X"}, {118.56, "X"}, {0, "X"}}));

  const uint32_t other = AddDocument("BVF", "ROSSI SPA", {{"1", 1, 171.59}, {"2", 1, 231.56}}, "R", "2");
  DueDatesOf(other, "RB3", 403.15, 88.69, Day(11, 20));
  sink_.AnswerNext(false);  // closed for the amount typed, the rest no longer asked
  SettleInAgenda(DueRecords(other).at(2), 100);
  EXPECT_EQ(DueDates(other), (Agenda{{163.94, "A"}, {163.94, "A"}, {163.96, "X"}}));
  EXPECT_EQ(StateOf(other), "R");
}

// A sales invoice whose number the clerk types (a plain number, a public
// body's section number) with the date box left empty is dated as one the
// counter numbers:
// its due dates, its payment and the invoice carry the recording date, and
// its payment of the whole settles it and both its Ri.Ba. instalments.
TEST_F(InvoiceDueDatesTest, AnInvoiceNumberedByHandIsDatedAndPaidWhole) {
  AddItem("1", 10, 100);
  shell::Glob().settings.scadenze = true;
  for (const auto& [typed, customer] : {std::pair{"9", "NERI SNC"}, std::pair{"1-P", "GIALLI SNC"}}) {
    SCOPED_TRACE(typed);
    const bool publicBody = std::string(typed).ends_with("-P");
    Add("ANAGRAFI", {{"NOME", T(customer)}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"CODPAG", T("RB2")},
                     {"FATEL", N(publicBody ? 2 : 0)}, {"CODPA", T(publicBody ? "UFABC1" : "")}});
    MoviformLogic form;
    form.Open(Params("V", "F"));
    FormState& st = form.State();
    st.ctl.CNUMDOC = typed;
    st.ctl.CCBNOME = customer;
    form.EDITFOCUSCHANGE("CCBNOME");
    ASSERT_TRUE(form.SALVARIGA(Code("1"), 1, 50)) << ::testing::PrintToString(sink_.Texts(Event::Error));
    ASSERT_EQ(form.SaveByKey(), "");
    const uint32_t inv = form.HeaderRecNo();
    {
      MOVIDOC h({}, true, true);
      ASSERT_TRUE(h.GoTo(inv));
      EXPECT_EQ(rt::AllTrim(h.NUMDOC()), typed);
      EXPECT_EQ(h.DATADOC(), shell::DEMODAY());
    }
    ASSERT_EQ(DueDates(inv), (Agenda{{30.5, "A"}, {30.5, "A"}}));
    Pay(inv, 61);
    EXPECT_EQ(StateOf(inv), "V");
    EXPECT_EQ(DueDates(inv), (Agenda{{30.5, "X"}, {30.5, "X"}}));
    MOVIDOC last({}, true, true);
    last.GoBottom();
    EXPECT_EQ(last.CAUSALE(), "PVF");
    EXPECT_EQ(last.DATADOC(), shell::DEMODAY()) << "the payment carries the invoice's date";
  }
}

// An invoice an older version stored without a date (61,00 in two Ri.Ba.):
// its due dates were dated on the day they were made and its payment of the
// whole carries no date, so the payment settled none. The clerk types its
// date and saves: the invoice, its payment and its due dates carry it, the
// payment settles them, and no due date is made again.
TEST_F(InvoiceDueDatesTest, AnUndatedInvoiceGivenItsDateTakesItsPaymentAndDueDatesAlong) {
  AddItem("1", 10, 100);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 1, 50}}, "V", "12");
  DueDatesOf(inv, "RB2", 50, 11, Day(11, 20));
  std::string protocol;
  {
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(inv) && m.RLock());
    protocol = m.NUMPROT();
    ASSERT_TRUE(m.DATADOC(rt::Date()) && m.IDENTIPROT(protocol) && m.Commit());
    m.Unlock();
  }
  const uint32_t payment = Add("MOVIDOC", {{"NUMPROT", T(ProtocolKey("500"))}, {"CAUSALE", T("PVF")},
                                           {"DCAUSAL", T("INCASSO FATTURA")}, {"IDENTIPROT", T(protocol)},
                                           {"NUMDOC", T(rt::PadL("12", kDocNumberWidth))}, {"NOME", T("ROSSI SPA")},
                                           {"IMPORTO", N(61)}, {"DATAPROT", db::Value(Day(11, 25))}});
  ASSERT_EQ(DueDates(inv), (Agenda{{30.5, "A"}, {30.5, "A"}}));

  auto form = Open(inv, "V", "F");
  form->State().ctl.CDATADOC = Day(11, 18);
  ASSERT_EQ(form->SaveByKey(), "");
  MOVIDOC m({}, true, true);
  ASSERT_TRUE(m.GoTo(inv));
  EXPECT_EQ(m.DATADOC(), Day(11, 18));
  ASSERT_TRUE(m.GoTo(payment));
  EXPECT_EQ(m.DATADOC(), Day(11, 18)) << "the payment takes the invoice's date";
  EXPECT_EQ(DueDates(inv), (Agenda{{30.5, "X"}, {30.5, "X"}}));
  for (const uint32_t recno : DueRecords(inv)) {
    duedates::TODO todo({}, true, true);
    ASSERT_TRUE(todo.GoTo(recno));
    EXPECT_EQ(todo.DATADOC(), Day(11, 18));
  }
  EXPECT_EQ(StateOf(inv), "V");
}

// Split payment: a public body's invoice of 582,92 (537,10 taxable, 45,82 of
// VAT the body pays to the Treasury) falls due 179,03 + 179,03 + 179,04. The
// payment box proposes 537,10; paid, the invoice is settled and a credit
// note is refused as for any paid invoice. Settled instalment by instalment
// in the agenda, the same; settled there for 5,00 less, the 5,00 stays asked.
TEST_F(InvoiceDueDatesTest, UnderSplitPaymentWhatFallsDueToTheFirmSettlesTheInvoice) {
  const auto invoice = [&](const std::string& number) {
    const uint32_t inv = AddDocument("BVF", "COMUNE DI PROVA",
                                     {{"", 1, 405.60, "", "P", "X", 10}, {"", 1, 131.50, "", "P", "X", 4}}, "R", number);
    GIORMAG g;
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      if (g.ALI_IVA() != 4) continue;
      EXPECT_TRUE(g.RLock() && g.COD_IVA("4") && g.Commit());
      g.Unlock();
    }
    DueDatesOf(inv, "RB3", 537.10, 45.82, Day(11, 20), "S");
    return inv;
  };
  Add("ANAGRAFI", {{"NOME", T("COMUNE DI PROVA")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"SPAY", T("S")}});
  const uint32_t inv = invoice("1");
  ASSERT_EQ(DueDates(inv), (Agenda{{179.03, "A"}, {179.03, "A"}, {179.04, "A"}}));
  {
    auto form = Open(inv, "V", "F");
    GESTIONE(*form, Env(ActionChoice()));
  }
  EXPECT_DOUBLE_EQ(request_.total, 537.10) << "the box proposes what falls due, not 582,92";
  Pay(inv, 537.10);
  EXPECT_EQ(StateOf(inv), "V");
  EXPECT_EQ(DueDates(inv), (Agenda{{179.03, "X"}, {179.03, "X"}, {179.04, "X"}}));
  const size_t documents = Heads().size();
  sink_.Clear();
  CreditNoteOf(inv).reset();
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Fattura già incassata"});
  EXPECT_EQ(Heads().size(), documents);

  const uint32_t other = invoice("2");
  const std::vector<uint32_t> dues = DueRecords(other);
  ASSERT_EQ(dues.size(), 3u);
  SettleInAgenda(dues[0]);
  SettleInAgenda(dues[1]);
  EXPECT_EQ(StateOf(other), "R");
  SettleInAgenda(dues[2]);
  EXPECT_EQ(StateOf(other), "V");
  EXPECT_EQ(DueDates(other), (Agenda{{179.03, "X"}, {179.03, "X"}, {179.04, "X"}}));

  // Settled in the agenda for 5,00 less than it asks, the rest kept asked
  // (the default): the instalment stays open asking 5,00.
  const uint32_t third = invoice("3");
  const std::vector<uint32_t> thirds = DueRecords(third);
  ASSERT_EQ(thirds.size(), 3u);
  sink_.Clear();
  sink_.AnswerNext(true);
  SettleInAgenda(thirds[0], 174.03);
  const std::vector<std::string> asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("ne lascia € 5,00"), std::string::npos) << asked[0];
  EXPECT_EQ(DueDates(third), (Agenda{{179.03, "A"}, {179.03, "A"}, {179.04, "A"}}));
  double open = 0;
  for (const uint32_t recno : thirds) {
    duedates::TODO todo({}, true, true);
    ASSERT_TRUE(todo.GoTo(recno));
    open += duedates::AskedAmount(todo);
  }
  EXPECT_DOUBLE_EQ(rt::Round(open, 2), 363.07) << "537,10 less the 174,03 paid";
  EXPECT_EQ(StateOf(third), "R");
}

// Invoice 458,19 in Ri.Ba. 30/60 fm (229,09 + 229,10), made directly, from a
// DDT or from an order through its DDT; its credit note of 70,78 (one row
// removed) lowers the second instalment to 158,32, and its deletion gives the
// 70,78 back whatever road the invoice came by.
TEST_F(InvoiceDueDatesTest, ACreditNoteDeletedGivesBackWhateverRoadTheInvoiceCameBy) {
  const uint32_t item1 = AddItem("1", 10, 100);
  const uint32_t item2 = AddItem("2", 10, 100);
  const std::vector<testsupport::LineSpec> rows = {{"1", 1, 352.19, "", "I", "X", 10}, {"2", 1, 58.02}};
  const std::vector<std::pair<std::string, std::function<uint32_t()>>> roads = {
      {"direct", [&] { return AddDocument("BVF", "ROSSI SPA", rows, "R", "901"); }},
      {"DDT", [&] { return InvoiceOf(AddDocument("BVD", "ROSSI SPA", rows, "R", "1")); }},
      {"order, DDT",
       [&] {
         SetCommitted(item1, 1);
         SetCommitted(item2, 1);
         const uint32_t order = AddDocument(
             "BVO", "ROSSI SPA", {{"1", 1, 352.19, "", "I", "O", 10}, {"2", 1, 58.02, "", "I", "O"}}, "R", "1");
         auto form = Open(order, "V", "O");
         GESTIONE(*form, Env(Choice(kActionToDdt)));
         EXPECT_EQ(form->SaveByKey(), "");
         return InvoiceOf(form->HeaderRecNo());
       }},
  };
  for (const auto& [road, make] : roads) {
    SCOPED_TRACE(road);
    shell::Glob().settings.scadenze = false;
    const uint32_t inv = make();
    ASSERT_NE(inv, 0u);
    DueDatesOf(inv, "RB2", 410.21, 47.98, Day(12, 20));
    ASSERT_EQ(DueDates(inv), (Agenda{{229.09, "A"}, {229.10, "A"}}));
    CreditNote(inv, 58.02);
    ASSERT_EQ(DueDates(inv), (Agenda{{229.09, "A"}, {158.32, "A"}}));
    MOVIDOC docs;
    ASSERT_TRUE(docs.GoTo(credit_));
    sink_.AnswerNext(true);
    ASSERT_TRUE(ELIMOV(docs, "B", "V", "N"));
    EXPECT_EQ(DueDates(inv), (Agenda{{229.09, "A"}, {229.10, "A"}}));
    EXPECT_EQ(StateOf(inv), "R");
  }
}

// A credit note of no invoice falls due itself (F8 makes its due dates): of
// a sale or of a purchase, deleted, it takes them from the agenda; the
// other one's stay until it goes too.
TEST_F(InvoiceDueDatesTest, ADeletedCreditNoteOfNoInvoiceTakesItsOwnDueDates) {
  AddItem("1", 15, 30);
  const auto openDueDates = [] {
    duedates::TODO todo({}, true, true);
    int open = 0;
    for (todo.GoTop(); !todo.Eof(); todo.Skip()) open += rt::AllTrim(todo.OK()) == "A";
    return open;
  };
  std::vector<uint32_t> notes;
  for (const char* side : {"V", "A"}) {
    const uint32_t note = AddDocument(std::string("B") + side + "N", "ROSSI SPA", {{"1", 1, 100}}, "R", "7");
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(note) && m.RLock());
    ASSERT_TRUE(m.COD_PAG("RB3") && m.IMPORTO(100) && m.IVA(22) && m.DATADOC(Day(11, 20)) && m.Commit());
    m.Unlock();
    shell::Glob().settings.scadenze = true;
    Open(note, side, "N")->SCADENZE();
    ASSERT_EQ(DueDates(note), (Agenda{{40.66, "A"}, {40.66, "A"}, {40.68, "A"}})) << side;
    notes.push_back(note);
  }
  for (size_t i = 0; i < notes.size(); ++i) {
    const char* side = i == 0 ? "V" : "A";
    SCOPED_TRACE(side);
    MOVIDOC docs;
    ASSERT_TRUE(docs.GoTo(notes[i]));
    sink_.Clear();
    sink_.AnswerNext(true);
    EXPECT_TRUE(ELIMOV(docs, "B", side, "N"));
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{});
    EXPECT_EQ(DueDates(notes[i]), Agenda{});
    EXPECT_EQ(openDueDates(), i == 0 ? 3 : 0);
  }
}

// Invoice n. 1 and its credit note n. 1 of one day, in one group, each
// paid: the payment box of each, the agenda and the credit note's deletion
// name, count and change only the document's own payments. The invoice's
// receipt is read back unchanged whether the credit note's box is answered
// Sì (its own refund corrected) or No (one added).
TEST_F(InvoiceDueDatesTest, AnInvoiceAndItsCreditNoteOfOneNumberAndDayKeepTheirOwnPayments) {
  AddItem("1", 10, 100);
  AddItem("2", 10, 100);
  const auto stored = [] {
    MOVIDOC m({}, true, true);
    std::vector<std::string> out;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (rt::Left(m.CAUSALE(), 1) != "P") continue;
      out.push_back(m.CAUSALE() + " " + rt::FormatItalian(m.IMPORTO(), 2, false) + " " + rt::DTOC(m.DATAPROT()));
    }
    return out;
  };
  const auto counted = [](uint32_t recno) {
    MOVIDOC m({}, true, true);
    m.GoTo(recno);
    std::vector<std::string> out;
    for (const PaymentRecord& p : PaymentsOf(PaidDocumentOf(m)).counted) {
      out.push_back(p.causale + " " + rt::FormatItalian(p.amount, 2, false));
    }
    return out;
  };
  const std::string received = "PVF 163,94 " + rt::DTOC(Day(12, 2));
  const std::string paidDay = " " + rt::DTOC(Day(12, 1));
  for (const bool correct : {true, false}) {
    SCOPED_TRACE(correct ? "Sì" : "No");
    // The deleted credit note gives its number back: each round's pair is n. 1.
    const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 1, 171.59}, {"2", 1, 231.56}}, "R", "1");
    DueDatesOf(inv, "RB3", 403.15, 88.69, shell::DEMODAY());
    SettleInAgenda(DueRecords(inv).at(0));
    CreditNote(inv, 171.59);
    MOVIDOC m({}, true, true);
    ASSERT_TRUE(m.GoTo(inv));
    const PaidDocument invoice = PaidDocumentOf(m);
    ASSERT_TRUE(m.GoTo(credit_));
    ASSERT_EQ(m.IDENTIPROT(), invoice.group);
    ASSERT_EQ(m.NUMDOC(), invoice.number);
    ASSERT_EQ(m.DATADOC(), invoice.date);
    const std::vector<std::string> before = stored();
    ASSERT_EQ(before.back(), received);

    // The credit note's first refund: the invoice's receipt is none of its.
    sink_.Clear();
    Pay(credit_, 50, "N");
    EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{});
    sink_.AnswerNext(correct);
    Pay(credit_, 100, "N");
    EXPECT_EQ(sink_.Texts(Event::Question),
              std::vector<std::string>{"Per questo documento risulta un pagamento di € 50,00, registrato il " +
                                       rt::DTOC(Day(12, 1)) +
                                       ".\rSe confermi verrà modificato, altrimenti verrà registrato un nuovo "
                                       "pagamento che si sommerà al preesistente.\r\rConfermi ?"});
    std::vector<std::string> refunds{"PVN -100,00" + paidDay};
    if (!correct) refunds.insert(refunds.begin(), "PVN -50,00" + paidDay);
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), refunds.begin(), refunds.end());
    EXPECT_EQ(stored(), expected);

    // The invoice's box names its receipt alone, and another one makes it paid.
    sink_.Clear();
    sink_.AnswerNext(false);
    Pay(inv, 118.56);
    ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
    EXPECT_TRUE(sink_.Texts(Event::Question)[0].starts_with("Per questo documento risulta un incasso di € 163,94, "))
        << sink_.Texts(Event::Question)[0];
    // The credit note refunded no longer pays it: it still owes.
    EXPECT_EQ(StateOf(inv), "R");
    EXPECT_EQ(counted(inv), (std::vector<std::string>{"PVF 163,94", "PVF 118,56"}));
    const std::vector<std::string> ownRefunds =
        correct ? std::vector<std::string>{"PVN -100,00"} : std::vector<std::string>{"PVN -50,00", "PVN -100,00"};
    EXPECT_EQ(counted(credit_), ownRefunds);
    // What the agenda and the bank's return file read of the invoice's payments.
    duedates::PaymentRequest q;
    q.side = "V";
    q.kind = "F";
    q.protocol = invoice.numprot;
    q.identity = invoice.group;
    q.number = invoice.number;
    q.documentDate = invoice.date;
    const std::optional<duedates::PaymentGroupState> group = duedates::PaymentGroup(q);
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->count, 2);
    EXPECT_DOUBLE_EQ(group->total, 282.5);

    // A credit note with refunds of its own is not deleted; its invoice's
    // receipts stand, and the instalment the agenda settled stays settled.
    MOVIDOC docs;
    ASSERT_TRUE(docs.GoTo(credit_));
    EXPECT_FALSE(ELIMOV(docs, "B", "V", "N"));
    EXPECT_EQ(StateOf(inv), "R");
    // Its refunds deleted first, it goes.
    for (;;) {
      MOVIDOC refunds;
      for (refunds.GoTop(); !refunds.Eof() && refunds.CAUSALE() != "PVN"; refunds.Skip()) {
      }
      if (refunds.Eof()) break;
      sink_.AnswerNext(true);
      ASSERT_TRUE(ELIMOV(refunds, "P", "V", "N"));
    }
    ASSERT_TRUE(docs.GoTo(credit_));
    sink_.AnswerNext(true);
    ASSERT_TRUE(ELIMOV(docs, "B", "V", "N"));
    EXPECT_EQ(StateOf(inv), "R");
    EXPECT_EQ(counted(inv), (std::vector<std::string>{"PVF 163,94", "PVF 118,56"}));
    EXPECT_EQ(DueDates(inv).at(0), (std::pair<double, std::string>{163.94, "X"}));
  }
}

// An invoice of 3 pieces (366,00 in three Ri.Ba. of 122,00) and its credit
// notes one after the other: each takes back of the item at most what the
// invoice sold less what the earlier ones took back, and in all at most the
// invoice's total less theirs (a cent more for each of them, rounded on its
// own), an allowance credited alone counting there. The one over is refused
// with the figures and, left, stores nothing; the stock, the due dates and
// the invoice's state are read back from disk.
TEST_F(InvoiceDueDatesTest, ACreditNoteTakesBackNoMoreThanItsInvoiceSoldLessItsEarlierCreditNotes) {
  struct Step {
    double qty;        // pieces taken back; 0 with an allowance
    double allowance;  // an out-of-stock row of this price instead of the invoice's row
    bool stored;
    std::string told;  // the error shown, "" none
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    double stock;  // of the item, 15 before the credit notes
    Agenda due;
    double price = 100;  // of each of the invoice's 3 pieces, VAT 22 %
    const char* discount = "";
  };
  const auto code = [](int n) { return rt::AllTrim(Code(std::to_string(n))); };
  const auto overItem = [&](int n, const char* taken, const char* earlier, const char* left) {
    return "La Nota di Credito rende " + std::string(taken) + " di [" + code(n) + "] ARTICOLO " + std::to_string(n) +
           ", ma la fattura ne ha venduti 3" +
           (*earlier != 0 ? " e le note di credito precedenti ne hanno già resi " + std::string(earlier) : "") +
           ".\rSe ne possono rendere al massimo " + left + ".";
  };
  const Case cases[] = {
      {"4 of 3", {{4, 0, false, overItem(1, "4", "", "3")}}, 15, {{122, "A"}, {122, "A"}, {122, "A"}}},
      {"2 then 2 of 3", {{2, 0, true, ""}, {2, 0, false, overItem(2, "2", "2", "1")}}, 17,
       {{122, "A"}, {0, "X"}, {0, "X"}}},
      {"3 then 1", {{3, 0, true, ""}, {1, 0, false, "Fattura già incassata"}}, 18, {{0, "X"}, {0, "X"}, {0, "X"}}},
      {"an allowance then 1",
       {{0, 250, true, ""},
        {1, 0, false,
         "La Nota di Credito di € 122,00 supera quanto resta della fattura: € 366,00 meno € 305,00 delle note di "
         "credito precedenti.\rLa Nota di Credito può essere al massimo di € 61,02."}},
       15, {{61, "A"}, {0, "X"}, {0, "X"}}},
      // 12,26 in all, 4,09 each piece credited alone: the cent each credit
      // note rounds up never refuses the last piece.
      {"1, 1 and 1 of 3,35", {{1, 0, true, ""}, {1, 0, true, ""}, {1, 0, true, ""}}, 18,
       {{0, "X"}, {0, "X"}, {0, "X"}}, 3.35},
      // 1,74 in all, 0,59 each piece: its amount less 10 % and its VAT each
      // round up.
      {"1, 1 and 1 of 0,53 less 10 %", {{1, 0, true, ""}, {1, 0, true, ""}, {1, 0, true, ""}}, 18,
       {{0, "X"}, {0, "X"}, {0, "X"}}, 0.53, "10"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    AddItem(std::to_string(n), 15, 30);
    const uint32_t inv =
        AddDocument("BVF", "ROSSI SPA", {{std::to_string(n), 3, c.price, c.discount}}, "R", std::to_string(n));
    const double taxable = rt::Round(3 * c.price * (100 - rt::Val(c.discount)) / 100, 2);
    DueDatesOf(inv, "RB3", taxable, rt::Round(taxable * 0.22, 2), Day(11, 20));
    double dueTotal = 0;
    for (const auto& [amount, ok] : DueDates(inv)) dueTotal += ok == "A" ? amount : 0;
    ASSERT_EQ(rt::Round(dueTotal, 2), rt::Round(taxable + rt::Round(taxable * 0.22, 2), 2));
    for (const Step& step : c.steps) {
      const size_t documents = Heads().size();
      sink_.Clear();
      auto form = CreditNoteOf(inv);
      FormState& st = form->State();
      if (st.CCAUS == "BVN") {
        if (step.allowance > 0) {
          sink_.AnswerNext(true);
          form->RIMUOVI(st.ARIGHE.at(0).recno);
          ASSERT_TRUE(form->SALVAFUORI(FreeRow("ABBUONO", step.allowance)));
        } else {
          ASSERT_TRUE(form->EditQuantity(st.ARIGHE.at(0).recno, step.qty));
        }
        form->SaveByKey();
      }
      EXPECT_EQ(form->Closed(), step.stored);
      const std::vector<std::string> errors = sink_.Texts(Event::Error);
      EXPECT_EQ(errors, step.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{step.told});
      // What rounding put above the invoice's total is nobody's to settle apart.
      for (const std::string& w : sink_.Texts(Event::Warning)) {
        EXPECT_EQ(w.find("non riducono nessuna scadenza"), std::string::npos) << w;
      }
      if (!form->Closed()) {
        sink_.AnswerNext(true);
        sink_.AnswerNext(true);
        form->ABBANDONA();
      }
      form.reset();
      EXPECT_EQ(Heads().size(), documents + (step.stored ? 1 : 0));
    }
    EXPECT_EQ(StockOf(std::to_string(n)).giacenza, c.stock);
    EXPECT_EQ(DueDates(inv), c.due);
    EXPECT_EQ(StateOf(inv), c.due.front().second == "X" ? "V" : "R");
  }
}

// A credit note made from its invoice and taking back more than the invoice
// sold (a row above its pieces, an allowance above what it still owes),
// previewed or printed on paper before its F5: its save would refuse it, so
// nothing is printed, marked or exported; the clerk is told in the save's
// words and the form stays open and editable. Corrected, it prints, and F5
// then stores it whole.
TEST_F(InvoiceDueDatesTest, ACreditNoteItsSaveWouldRefuseIsNotPrintedButLeftToCorrect) {
  const auto code = rt::AllTrim(Code("7"));
  const struct {
    const char* name;
    bool allowance;
    bool paper;
    std::string told;
  } cases[] = {
      {"5 of 3, previewed", false, false,
       "La Nota di Credito rende 5 di [" + code + "] ARTICOLO 7, ma la fattura ne ha venduti 3.\rSe ne possono "
       "rendere al massimo 3."},
      {"5 of 3, on paper", false, true,
       "La Nota di Credito rende 5 di [" + code + "] ARTICOLO 7, ma la fattura ne ha venduti 3.\rSe ne possono "
       "rendere al massimo 3."},
      {"an allowance above the invoice, previewed", true, false,
       "La Nota di Credito di € 488,00 supera quanto resta della fattura: € 366,00.\rLa Nota di Credito può "
       "essere al massimo di € 366,00."},
  };
  int printed = 0;
  DocPrintEnv printer;
  printer.prdoc = [&printed](std::vector<PrintDoc>& docs, MOVIDOC&, const PrintOptions&,
                             std::vector<std::string> attached) {
    ++printed;
    docs[0].pdfFile = "nc.pdf";
    return attached;
  };
  AddItem("7", 15, 30);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    printed = 0;
    const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"7", 3, 100}}, "R", std::to_string(++n));
    DueDatesOf(inv, "RB3", 300, 66, Day(11, 20));
    auto form = CreditNoteOf(inv);
    FormState& st = form->State();
    ASSERT_EQ(st.CCAUS, "BVN");
    const uint32_t note = form->HeaderRecNo();
    uint32_t row = st.ARIGHE.at(0).recno;
    if (c.allowance) {
      sink_.AnswerNext(true);
      form->RIMUOVI(row);
      ASSERT_TRUE(form->SALVAFUORI(FreeRow("ABBUONO", 400)));
      row = st.ARIGHE.back().recno;
    } else {
      ASSERT_TRUE(form->EditQuantity(row, 5));
    }
    ActionChoice print = Choice(kActionPrint);
    print.LSTAMPA = c.paper;
    DocManEnv env = Env(print);
    env.print = [&printer](MoviformLogic& f, const ActionChoice& choice) { PrintDocument(f, choice, printer); };
    sink_.Clear();
    GESTIONE(*form, env);
    EXPECT_EQ(printed, 0);
    const std::vector<std::string> errors = sink_.Texts(Event::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.told, 0), 0u) << errors[0];
    ASSERT_FALSE(form->Closed());
    EXPECT_TRUE(st.LMODIFICABILE());
    EXPECT_FALSE(form->IssuedConversionPending());
    EXPECT_EQ(st.look.disabled.count("SALVA"), 0u);
    {
      MOVIDOC m({}, true, true);
      ASSERT_TRUE(m.GoTo(note));
      EXPECT_EQ(rt::AllTrim(m.ST2()), "");
    }
    // Corrected in the form: printed, then stored by F5.
    if (c.allowance) {
      ASSERT_TRUE(form->EditPrice(row, 100, ""));
    } else {
      ASSERT_TRUE(form->EditQuantity(row, 2));
    }
    sink_.Clear();
    GESTIONE(*form, env);
    EXPECT_EQ(printed, 1) << ::testing::PrintToString(sink_.Texts(Event::Error));
    EXPECT_TRUE(form->IssuedConversionPending());
    if (c.paper && !c.allowance) {
      // On paper it stays open to changes: a row raised above what the
      // invoice sold after the print is refused by F5 as it was before it.
      row = st.ARIGHE.at(0).recno;
      ASSERT_TRUE(form->EditQuantity(row, 5));
      sink_.Clear();
      form->SaveKey();
      ASSERT_FALSE(form->Closed());
      EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{c.told});
      ASSERT_TRUE(form->EditQuantity(row, 2));
    }
    sink_.Clear();
    form->SaveKey();
    EXPECT_TRUE(form->Closed()) << ::testing::PrintToString(sink_.Texts(Event::Error));
    form.reset();
    EXPECT_FALSE(ConversionNoted(inv));
    MOVIDOC m({}, true, true);
    ASSERT_TRUE(m.GoTo(note));
    EXPECT_FALSE(m.Deleted());
    EXPECT_EQ(rt::AllTrim(m.ST2()), c.paper ? "" : kPrintedMark);
  }
}

// A credit note beyond what an invoice still owes, saved by F5. Where the
// customer paid part of it, one box tells one figure once the save is
// complete: what the payments and credit notes cover beyond the invoice,
// naming the customer (never the credit left over by instalments whose
// part payments it frees, a smaller sum a clerk might give back). With
// nothing paid (the last instalment at the bank), the credit that no
// instalment takes is told as before.
class CreditBeyondTheInvoiceTest : public InvoiceDueDatesTest, public ::testing::WithParamInterface<int> {};

TEST_P(CreditBeyondTheInvoiceTest, ACreditNoteBeyondWhatTheInvoiceOwesTellsOneFigure) {
  const struct {
    const char* what;
    double taxable, vat;
    double rate;     // the invoice's and the credit note's VAT
    double paid;     // typed on the invoice before the credit note
    double credit;   // the credit note's taxable
    bool presentLast;
    Agenda before;   // the due dates once paid
    Agenda after;
    std::string told;
  } cases[] = {
      {"36,60 in two, the first paid, 24,40 credited", 30, 6.6, 22, 18.3, 20, false, {{18.3, "X"}, {18.3, "A"}},
       {{18.3, "X"}, {0, "X"}},
       "€ 6,10 pagati in più dal cliente ROSSI SPA: la fattura n. 9 del " + rt::DTOC(Day(11, 20)) +
           " chiede € 36,60, i suoi pagamenti e le note di credito ne coprono € 42,70."},
      {"614,30 in two, 500,00 paid, 352,00 credited", 558.45, 55.85, 10, 500, 320, false,
       {{307.15, "X"}, {307.15, "A"}},
       {{307.15, "X"}, {0, "X"}},
       "€ 237,70 pagati in più dal cliente ROSSI SPA: la fattura n. 9 del " + rt::DTOC(Day(11, 20)) +
           " chiede € 614,30, i suoi pagamenti e le note di credito ne coprono € 852,00."},
      {"36,60 in two, nothing paid, the second at the bank, 24,40 credited", 30, 6.6, 22, 0, 20, true,
       {{18.3, "A"}, {18.3, "A"}}, {{0, "X"}, {18.3, "A"}},
       "€ 6,10 delle note di credito non riducono nessuna scadenza aperta del documento: vanno regolati a parte."},
  };
  const auto& c = cases[GetParam()];
  SCOPED_TRACE(c.what);
  AddItem("1", 15, c.taxable);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 1, c.taxable, "", "I", "X", c.rate}}, "R", "9");
  DueDatesOf(inv, "RB2", c.taxable, c.vat, Day(11, 20));
  if (c.paid > 0) Pay(inv, c.paid);
  ASSERT_EQ(DueDates(inv), c.before);
  std::string told = c.told;
  if (c.presentLast) {
    duedates::TODO t;
    ASSERT_TRUE(t.GoTo(DueRecords(inv).back()) && t.RLock());
    ASSERT_TRUE(t.NFLUP("7") && t.RBOK("G") && t.Commit());
    t.Unlock();
    told = "La scadenza del " + rt::DTOC(t.DATA(), true) +
           " (€ 18,30) è già presentata in banca: la nota di credito non la riduce.\r" + told;
  }
  auto form = CreditNoteOf(inv);
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  sink_.AnswerNext(true);
  form->RIMUOVI(st.ARIGHE.at(0).recno);
  OutOfStockRow allowance = FreeRow("ABBUONO", c.credit);
  allowance.vatCode = c.rate == 22 ? "22" : "10";
  allowance.vatRate = c.rate;
  ASSERT_TRUE(form->SALVAFUORI(allowance));
  sink_.Clear();
  form->SaveByKey();
  EXPECT_TRUE(form->Closed());
  form.reset();
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << sink_.Texts(Event::Error).front();
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{told});
  EXPECT_EQ(DueDates(inv), c.after);
  EXPECT_EQ(StateOf(inv), c.paid > 0 ? "V" : "R");
}

INSTANTIATE_TEST_SUITE_P(Cases, CreditBeyondTheInvoiceTest, ::testing::Range(0, 3));

// An invoice stored without its due dates (the agenda held elsewhere past
// the wait), the program then ended with its form open: the next start
// tells the clerk it is left without them, as Esc and No tell, once.
TEST_F(InvoiceDueDatesTest, AnInvoiceLeftWithoutDueDatesByAnEndedProgramIsToldAtTheNextStart) {
  shell::Glob().settings.scadenze = true;
  const uint32_t ddt = PayableDdt(1, 2);
  testing_support::HoldingProcess other([]() -> std::shared_ptr<void> {
    auto lock = std::make_shared<duedates::TodoFileLock>(duedates::TODO({}, true, true).Path(),
                                                         duedates::TodoLock::kInstalments, 1);
    return lock->Held() ? lock : nullptr;
  });
  ASSERT_TRUE(other.ready());
  ASSERT_EQ(testing_support::RunTogether(1, [&](int) {
              auto form = Open(ddt, "V", "D");
              GESTIONE(*form, Env(Choice(kActionToInvoice)));
              return form->SaveByKey().empty() && !form->Closed() && !form->State().LMODIFICABILE() ? 0 : 1;
            }),
            std::vector<int>{0});
  other.LetGo();
  sink_.Clear();
  RepairConversionsOnOpening();
  const std::vector<std::string> told = sink_.Texts(Event::Information);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].ends_with(kLeftWithoutDueDates)) << told[0];
  sink_.Clear();
  RepairConversionsOnOpening();
  EXPECT_TRUE(sink_.Texts(Event::Information).empty());
}

// Another workstation's due dates being written the whole time the save
// waits (the wait shown): the invoice is stored, the clerk told, and the
// form stays open, read-only; its next F5, once the agenda is free, writes
// the stored invoice's due dates and nothing else, and closes. Left by Esc
// instead, it keeps the invoice as stored.
TEST_F(InvoiceDueDatesTest, AnInvoiceWhoseDueDatesWereHeldElsewhereGetsThemAtTheNextF5) {
  shell::Glob().settings.scadenze = true;
  std::optional<testing_support::HoldingProcess> other;
  // The DDT of item `n` turned into an invoice and saved while the agenda is held.
  const auto savedWhileHeld = [&](int n) {
    other.emplace([]() -> std::shared_ptr<void> {
      auto lock = std::make_shared<duedates::TodoFileLock>(duedates::TODO({}, true, true).Path(),
                                                           duedates::TodoLock::kInstalments, 1);
      return lock->Held() ? lock : nullptr;
    });
    EXPECT_TRUE(other->ready());
    auto form = Open(PayableDdt(n, 2), "V", "D");
    GESTIONE(*form, Env(Choice(kActionToInvoice)));
    sink_.Clear();
    EXPECT_EQ(form->SaveByKey(), "");
    EXPECT_FALSE(form->Closed());
    EXPECT_FALSE(form->State().LMODIFICABILE());
    EXPECT_EQ(DueDates(form->HeaderRecNo()), Agenda{});
    return form;
  };
  std::vector<std::string> shown;
  data::SetProgressPresenter([&](data::PROGWIN& w) {
    shown.push_back(w.Caption() + ": " + w.Message());
    return std::make_shared<int>(0);
  });
  auto form = savedWhileHeld(1);
  data::SetProgressPresenter({});
  EXPECT_EQ(shown, std::vector<std::string>{"Scadenze del documento: Un altro operatore sta creando scadenze: attendere..."});
  const uint32_t inv = form->HeaderRecNo();
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_NE(warned[0].find("un altro operatore sta creando scadenze"), std::string::npos) << warned[0];
  const std::vector<std::string> told = sink_.Texts(Event::Information);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("F5 crea le scadenze"), std::string::npos) << told[0];

  auto documents = Dump("MOVIDOC");
  auto lines = Dump("GIORMAG");
  auto items = Dump("ITEMS");
  EXPECT_EQ(form->SaveByKey(), "Le scadenze del documento non sono state create.");
  EXPECT_FALSE(form->Closed()) << "still held: the form stays for another F5";
  other->LetGo();
  EXPECT_EQ(form->SaveByKey(), "");
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(DueDates(inv), (Agenda{{244, "A"}}));
  EXPECT_EQ(Dump("MOVIDOC"), documents);
  EXPECT_EQ(Dump("GIORMAG"), lines);
  EXPECT_EQ(Dump("ITEMS"), items);

  // F8 on the stored invoice while the agenda is still held: the wait's
  // outcome is the one thing told.
  {
    shell::Glob().settings.scadenze = false;
    const uint32_t third = InvoiceOf(PayableDdt(3, 1));
    shell::Glob().settings.scadenze = true;
    other.emplace([]() -> std::shared_ptr<void> {
      auto lock = std::make_shared<duedates::TodoFileLock>(duedates::TODO({}, true, true).Path(),
                                                           duedates::TodoLock::kInstalments, 1);
      return lock->Held() ? lock : nullptr;
    });
    ASSERT_TRUE(other->ready());
    sink_.Clear();
    Open(third, "V", "F")->SCADENZE();
    EXPECT_EQ(sink_.Texts(Event::Information), std::vector<std::string>{});
    ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
    EXPECT_NE(sink_.Texts(Event::Warning)[0].find("Riprovare"), std::string::npos);
    other->LetGo();
  }

  form = savedWhileHeld(2);
  documents = Dump("MOVIDOC");
  lines = Dump("GIORMAG");
  items = Dump("ITEMS");
  // Left without its due dates: asked first, and told on No how to make them.
  sink_.Clear();
  sink_.AnswerNext(false);
  form->ABBANDONA();
  EXPECT_TRUE(form->Closed());
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("F8"), std::string::npos);
  EXPECT_EQ(Dump("MOVIDOC"), documents);
  EXPECT_EQ(Dump("GIORMAG"), lines);
  EXPECT_EQ(Dump("ITEMS"), items);
}

// An invoice paid while it had no due dates (a colleague took its payment
// while the form waited to write them; or they were never made): the due
// dates written later come out settled by that payment, whatever road
// writes them (the form's F5 once the agenda is free, F5 on the stored
// invoice, F8), so the agenda never asks again what was received.
// A conversion's document printed before its final save while another
// workstation holds what that save must write: a due date of the invoice a
// credit note lowers, or the agenda an invoice's due dates go into. F5 and
// Esc, each twice as a clerk leaving the program tries again, tell what is
// held and keep the form open on the printed document, nothing given back;
// once the hold is let go, F5 stores it whole, read back from disk.
TEST_F(InvoiceDueDatesTest, APrintedConversionHeldElsewhereWaitsInItsFormForF5) {
  data::testsupport::VirtualClock clock;  // the waits for the hold cost no real time
  const data::ScopedRetryClock waits(clock);
  shell::Glob().settings.scadenze = true;
  DocPrintEnv printer;
  printer.prdoc = [](std::vector<PrintDoc>& docs, MOVIDOC&, const PrintOptions&, std::vector<std::string> attached) {
    docs[0].pdfFile = "documento.pdf";
    return attached;
  };
  int n = 0;
  for (const bool credit : {true, false}) {
    for (const bool paper : {false, true}) {
      SCOPED_TRACE(std::string(credit ? "a credit note" : "a DDT's invoice") + (paper ? ", on paper" : ", previewed"));
      const uint32_t ddt = PayableDdt(++n, 2);
      uint32_t invoice = 0;
      std::unique_ptr<MoviformLogic> form;
      if (credit) {
        invoice = InvoiceOf(ddt);
        ASSERT_NE(invoice, 0u);
        form = CreditNoteOf(invoice);
        ASSERT_TRUE(form->EditQuantity(form->State().ARIGHE.at(0).recno, 1));
      } else {
        form = Open(ddt, "V", "D");
        GESTIONE(*form, Env(Choice(kActionToInvoice)));
      }
      const uint32_t made = form->HeaderRecNo();
      const uint32_t source = credit ? invoice : ddt;
      ActionChoice print = Choice(kActionPrint);
      print.LSTAMPA = paper;
      DocManEnv env = Env(print);
      env.print = [&printer](MoviformLogic& f, const ActionChoice& choice) { PrintDocument(f, choice, printer); };
      GESTIONE(*form, env);
      ASSERT_TRUE(form->IssuedConversionPending());
      const uint32_t due = credit ? DueRecords(invoice).at(0) : 0;
      auto other = std::make_unique<testing_support::HoldingProcess>([due]() -> std::shared_ptr<void> {
        if (due != 0) {
          auto agenda = std::make_shared<duedates::TODO>();
          return agenda->GoTo(due) && agenda->RLock() ? agenda : nullptr;
        }
        auto lock = std::make_shared<duedates::TodoFileLock>(duedates::TODO({}, true, true).Path(),
                                                             duedates::TodoLock::kInstalments, 1);
        return lock->Held() ? lock : nullptr;
      });
      ASSERT_TRUE(other->ready());
      const std::string held = credit ? "La scadenza del " : "un altro operatore sta creando scadenze";
      for (const bool esc : {false, true, false, true}) {
        sink_.Clear();
        // An invoice stored without its due dates asks to make them at Esc.
        if (esc && !credit) sink_.AnswerNext(true);
        esc ? form->ABBANDONA() : static_cast<void>(form->SaveKey());
        ASSERT_FALSE(form->Closed()) << (esc ? "Esc" : "F5");
        EXPECT_EQ(sink_.PendingAnswers(), 0u);
        const std::vector<std::string> warned = sink_.Texts(Event::Warning);
        ASSERT_FALSE(warned.empty());
        EXPECT_NE(warned[0].find(held), std::string::npos) << warned[0];
        MOVIDOC m({}, true, true);
        ASSERT_TRUE(m.GoTo(made));
        EXPECT_FALSE(m.Deleted()) << "printed, then given back";
        // A credit note's final save writes nothing while the due date is
        // held; an invoice's is done but for its due dates.
        EXPECT_EQ(ConversionNoted(source), credit);
      }
      other->LetGo();
      sink_.Clear();
      form->SaveKey();
      EXPECT_TRUE(form->Closed()) << ::testing::PrintToString(sink_.Texts(Event::Warning));
      form.reset();
      EXPECT_FALSE(ConversionNoted(source));
      EXPECT_EQ(StateOf(ddt), "V");
      if (credit) {
        EXPECT_EQ(DueDates(invoice), (Agenda{{122, "A"}})) << "the invoice's 244,00 lowered by the credit note";
      } else {
        EXPECT_EQ(DueDates(made), (Agenda{{244, "A"}}));
      }
    }
  }
}

// A credit note printed before its final save, its program then killed:
// the next start, a program of its own, completes it as its final save
// would (rows of its own, its invoice's rows as sold, its invoice's due
// date lowered, its note gone) and says it is not in the books yet; opened
// and stored by F5 as it is told, its entry carries its VAT.
TEST_F(InvoiceDueDatesTest, APrintedCreditNoteKilledIsCompletedByTheNextStartWithItsVat) {
  shell::Glob().settings.scadenze = true;
  DocPrintEnv printer;
  printer.prdoc = [](std::vector<PrintDoc>& docs, MOVIDOC&, const PrintOptions&, std::vector<std::string> attached) {
    docs[0].pdfFile = "documento.pdf";
    return attached;
  };
  const uint32_t invoice = InvoiceOf(PayableDdt(1, 2));
  ASSERT_NE(invoice, 0u);
  shell::Glob().settings.autoC = true;
  const std::vector<int> killed = testing_support::RunTogether(1, [&](int) {
    auto form = CreditNoteOf(invoice);
    form->EditQuantity(form->State().ARIGHE.at(0).recno, 1);
    DocManEnv env = Env(Choice(kActionPrint));
    env.print = [&printer](MoviformLogic& f, const ActionChoice& choice) { PrintDocument(f, choice, printer); };
    GESTIONE(*form, env);
    if (!form->IssuedConversionPending()) return 1;
    ::kill(::getpid(), SIGKILL);
    return 2;
  });
  ASSERT_EQ(killed, std::vector<int>{-1});
  const std::string toldFile = folders_.program + "told.txt";
  const std::vector<int> started = testing_support::RunTogether(1, [&](int) {
    const ConversionRepair r = RepairPendingConversions();
    std::ofstream told(toldFile);
    for (const std::string& line : r.done) told << "done: " << line << "\n";
    for (const std::string& line : r.failed) told << "failed: " << line << "\n";
    return 0;
  });
  ASSERT_EQ(started, std::vector<int>{0});
  std::ifstream in(toldFile);
  const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(told.find("failed:"), std::string::npos) << told;
  EXPECT_NE(told.find("completato come lo completa il salvataggio"), std::string::npos) << told;
  EXPECT_NE(told.find("Non è ancora registrato in Prima Nota"), std::string::npos) << told;
  EXPECT_FALSE(ConversionNoted(invoice));

  // Read back from disk: the credit note's own row takes back 1 piece, the
  // invoice's row sold 2 again, the invoice's 244,00 lowered by 122,00.
  uint32_t credit = 0;
  std::string creditProtocol, invoiceProtocol;
  {
    MOVIDOC m({}, true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() == "BVN") {
        credit = m.RecNo();
        creditProtocol = m.NUMPROT();
      }
      if (m.RecNo() == invoice) invoiceProtocol = m.NUMPROT();
    }
  }
  ASSERT_NE(credit, 0u);
  const auto quantities = [](const std::string& causale, const std::string& protocol) {
    std::vector<double> out;
    GIORMAG g({}, true, true);
    for (bool at = g.SelectDocument(causale, protocol); at && !g.Eof(); g.Skip()) out.push_back(g.QTA());
    return out;
  };
  EXPECT_EQ(quantities("BVN", creditProtocol), std::vector<double>{1});
  EXPECT_EQ(quantities("BVF", invoiceProtocol), std::vector<double>{2});
  EXPECT_EQ(DueDates(invoice), (Agenda{{122, "A"}}));

  std::vector<VatGroup> proposed;
  int entries = 0;
  FormUi ui;
  ui.journalEntry = [&](const data::DataTable& h, int, double, const std::vector<VatGroup>& vat) {
    ++entries;
    EXPECT_EQ(h.RecNo(), credit);
    proposed = vat;
  };
  MoviformLogic form(ui);
  form.Open(Params("V", "N", credit));
  EXPECT_EQ(form.SaveByKey(), "");
  EXPECT_TRUE(form.Closed());
  ASSERT_EQ(entries, 1);
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(proposed[0].code, "22");
  EXPECT_DOUBLE_EQ(proposed[0].taxable, 100);
  EXPECT_DOUBLE_EQ(proposed[0].vat, 22);
}

TEST_F(InvoiceDueDatesTest, DueDatesWrittenForAPaidInvoiceAreSettledByItsPayment) {
  for (const char* road : {"F5 after the wait", "F5", "F8"}) {
    SCOPED_TRACE(road);
    shell::Glob().settings.scadenze = true;
    std::optional<testing_support::HoldingProcess> other;
    std::unique_ptr<MoviformLogic> form;
    uint32_t inv = 0;
    if (road == std::string("F5 after the wait")) {
      other.emplace([]() -> std::shared_ptr<void> {
        auto lock = std::make_shared<duedates::TodoFileLock>(duedates::TODO({}, true, true).Path(),
                                                             duedates::TodoLock::kInstalments, 1);
        return lock->Held() ? lock : nullptr;
      });
      ASSERT_TRUE(other->ready());
      form = Open(PayableDdt(1, 2), "V", "D");
      GESTIONE(*form, Env(Choice(kActionToInvoice)));
      EXPECT_EQ(form->SaveByKey(), "");
      ASSERT_FALSE(form->Closed());
      inv = form->HeaderRecNo();
    } else {
      shell::Glob().settings.scadenze = false;
      AddItem(road, 10, 100);
      inv = AddDocument("BVF", "ROSSI SPA", {{road, 2, 100}}, "R", road);
      SetPaymentAndTotals(inv, "R30", 200, 44);
    }
    Pay(inv, 244);
    ASSERT_EQ(StateOf(inv), "V");
    ASSERT_EQ(DueDates(inv), Agenda{});
    shell::Glob().settings.scadenze = true;
    sink_.Clear();
    if (other) {
      other->LetGo();
      EXPECT_EQ(form->SaveByKey(), "");
    } else if (road == std::string("F5")) {
      form = Open(inv, "V", "F");
      EXPECT_EQ(form->SaveByKey(), "");
    } else {
      Open(inv, "V", "F")->SCADENZE();
    }
    EXPECT_EQ(DueDates(inv), (Agenda{{244, "X"}}));
    EXPECT_EQ(StateOf(inv), "V");
  }
}

// Two clerks turn a DDT each into an invoice and press F5 at the same
// moment, round after round, each waiting for the other's due dates: every
// invoice stored has its own, read back from disk.
TEST_F(InvoiceDueDatesTest, TwoClerksSavingInvoicesTogetherEachGetTheirDueDates) {
  shell::Glob().settings.scadenze = true;
  constexpr int kRounds = 3;
  std::vector<uint32_t> ddts;
  for (int i = 0; i < 2 * kRounds; ++i) {
    ddts.push_back(PayableDdt(i + 1, 1));
  }
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<MoviformLogic> form;
    const auto convert = [&](int clerk) {
      data::SetRetryClock(nullptr);  // really wait for the other workstation
      form = Open(ddts[static_cast<size_t>(2 * round + clerk)], "V", "D");
      GESTIONE(*form, Env(Choice(kActionToInvoice)));
      return form->State().CCAUS == "BVF";
    };
    const auto save = [&](int) { return form->SaveByKey().empty() && form->Closed() ? 0 : 1; };
    EXPECT_EQ(testing_support::RunTogether(2, save, convert), (std::vector<int>{0, 0}));
  }
  MOVIDOC m({}, true, true);
  int invoices = 0;
  for (m.GoTop(); !m.Eof(); m.Skip()) {
    if (m.CAUSALE() != "BVF") continue;
    ++invoices;
    EXPECT_EQ(DueDates(m.RecNo()), (Agenda{{122, "A"}})) << rt::AllTrim(m.NUMDOC());
  }
  EXPECT_EQ(invoices, 2 * kRounds);
}

// The check of a credit note against its invoice is never raced: the form
// making it holds the invoice until its final save, so another clerk gets
// the invoice read-only and starts no credit note of it meanwhile.
TEST_F(DocManTest, NoSecondCreditNoteStartsWhileOneIsBeingMade) {
  AddItem("1", 15, 30);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 3, 10}});
  SetPaymentAndTotals(inv, "R30", 30, 6.6);
  auto first = CreditNoteOf(inv);
  ASSERT_EQ(first->State().CCAUS, "BVN");
  ASSERT_TRUE(first->EditQuantity(first->State().ARIGHE.at(0).recno, 2));
  const size_t documents = Heads().size();
  auto second = CreditNoteOf(inv);
  EXPECT_TRUE(second->State().LBLOCCATO);
  EXPECT_EQ(second->State().CCAUS, "BVF");
  second.reset();
  EXPECT_EQ(Heads().size(), documents);
  first->SaveByKey();
  EXPECT_TRUE(first->Closed());
}

// Another workstation holds an invoice: the clerk who opens it meanwhile
// gets no credit note of it, and no road of a row change writes anything:
// each is refused with the reason, and the lines, the headers and the stock
// read back from disk are as stored when the form is left.
TEST_F(DocManTest, AnInvoiceHeldByAnotherWorkstationTakesNoRowChange) {
  AddItem("1", 27, 54);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 3, 10}});
  SetPaymentAndTotals(inv, "R30", 30, 6.6);
  const auto lines = Dump("GIORMAG");
  const auto heads = Dump("MOVIDOC");
  testing_support::HoldingProcess other([inv]() -> std::shared_ptr<void> {
    auto t = std::make_shared<MOVIDOC>();
    return t->GoTo(inv) && t->RLock() ? t : nullptr;
  });
  ASSERT_TRUE(other.ready());
  const OutOfStockRow free = FreeRow("TRASPORTO", 8);
  const std::string held = "Il movimento è aperto da un altro utente,\rnon è possibile salvare.";
  const struct {
    const char* name;
    std::function<bool(MoviformLogic&, uint32_t)> change;
    std::string told;
  } roads[] = {
      {"quantity", [](MoviformLogic& f, uint32_t row) { return f.EditQuantity(row, 1); }, held},
      {"price", [](MoviformLogic& f, uint32_t row) { return f.EditPrice(row, 5, ""); }, held},
      {"description", [](MoviformLogic& f, uint32_t row) { return f.EditDescription(row, "ALTRO"); }, held},
      {"free row", [&](MoviformLogic& f, uint32_t) { return f.SALVAFUORI(free); }, held},
      {"removal",
       [](MoviformLogic& f, uint32_t row) {
         f.RIMUOVI(row);
         return f.State().Row(row) == nullptr || f.State().Row(row)->state != 0;
       },
       held},
      {"typed row", [](MoviformLogic& f, uint32_t) { return f.SALVARIGA(Code("1"), 1, 10); },
       "Il Movimento è utilizzato da un altro operatore,\rnon è possibile effettuare modifiche !"},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    auto form = CreditNoteOf(inv);
    ASSERT_EQ(form->State().CCAUS, "BVF") << "no credit note of a held invoice";
    sink_.Clear();
    EXPECT_FALSE(road.change(*form, form->State().ARIGHE.at(0).recno));
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{road.told});
    form->ABBANDONA();
    form.reset();
    EXPECT_EQ(Dump("GIORMAG"), lines);
    EXPECT_EQ(Dump("MOVIDOC"), heads);
    EXPECT_EQ(StockOf("1").giacenza, 27);
  }
}

// A credit note made from an invoice of three rows, two of them removed
// before it is saved: the removal asks with the credit note's words, the
// invoice and its DDT keep their three lines, the removed rows move no
// stock and no sales, and the credit note holds the one row kept.
// A credit note made from an invoice is a document of its own: the
// invoice's attachments (its e-invoice file) stay the invoice's and are not
// listed as the credit note's.
TEST_F(DocManTest, ACreditNoteDoesNotListItsInvoicesAttachments) {
  AddItem("1", 100, 200);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 2, 10}});
  const uint32_t inv = InvoiceOf(ddt);
  ASSERT_NE(inv, 0u);
  MOVIDOC docs;
  docs.GoTo(inv);
  const std::string invoiceProtocol = docs.NUMPROT();
  ASSERT_EQ(NEWALLE("P" + invoiceProtocol, "IT01234567897_00001.xml", "", {}),
            std::vector<std::string>{"IT01234567897_00001.xml"});

  auto form = CreditNoteOf(inv);
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  ASSERT_NE(st.CNUMPROT, invoiceProtocol);
  EXPECT_TRUE(st.AALLEGATI.empty()) << st.AALLEGATI.front();
  EXPECT_TRUE(st.ctl.CBALLE.empty()) << st.ctl.CBALLE;
  EXPECT_TRUE(FILEALLE("P" + st.CNUMPROT).empty());
  EXPECT_EQ(FILEALLE("P" + invoiceProtocol), std::vector<std::string>{"IT01234567897_00001.xml"});
}

TEST_F(DocManTest, RowsRemovedFromACreditNoteStayInTheInvoice) {
  shell::Glob().settings.giacenzaMeno = true;
  AddItem("1", 100, 200);
  AddItem("2", 150, 300);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 6, 10}, {"2", 25, 4}, {"", 4, 30, "", "P", ""}});
  const uint32_t inv = InvoiceOf(ddt);
  ASSERT_NE(inv, 0u);
  SetPaymentAndTotals(inv, "R30", 280, 61.6);
  MOVIDOC docs;
  docs.GoTo(inv);
  const std::string invoiceProtocol = docs.NUMPROT();
  const double invoiceAmount = docs.IMPORTO();
  const Stock before1 = StockOf("1");
  const Stock before2 = StockOf("2");

  auto form = CreditNoteOf(inv);
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  ASSERT_EQ(st.ARIGHE.size(), 3u);
  for (int i : {1, 2}) {
    sink_.AnswerNext(true);
    form->RIMUOVI(st.ARIGHE[i].recno);
  }
  EXPECT_EQ(sink_.Texts(Event::Question).back(),
            "La voce sarà tolta dalla Nota di Credito e resterà nella fattura d'origine !\r\rConfermi?");
  EXPECT_DOUBLE_EQ(st.ctl.CIMPORTO, 60) << "the credit note's total counts the row kept only";
  const uint32_t credit = form->HeaderRecNo();
  ASSERT_EQ(form->SaveByKey(), "");
  ASSERT_TRUE(form->Closed());
  form.reset();

  GIORMAG g({}, true, true);
  for (const auto& [causale, protocol] : {std::pair<std::string, std::string>{"BVF", invoiceProtocol},
                                          std::pair<std::string, std::string>{"BVD", ProtocolKey("101")}}) {
    ASSERT_TRUE(g.SelectDocument(causale, protocol)) << causale;
    std::map<std::string, double> kept;
    for (; !g.Eof(); g.Skip()) kept[rt::AllTrim(g.CODICE())] += g.QTA();
    EXPECT_EQ(kept, (std::map<std::string, double>{{"", 4}, {rt::AllTrim(Code("1")), 6}, {rt::AllTrim(Code("2")), 25}}))
        << causale << " keeps its three lines";
  }
  docs.GoTo(inv);
  EXPECT_DOUBLE_EQ(docs.IMPORTO(), invoiceAmount);
  docs.GoTo(credit);
  EXPECT_DOUBLE_EQ(docs.IMPORTO(), 60);
  ASSERT_TRUE(g.SelectDocument("BVN", docs.NUMPROT()));
  std::map<std::string, double> lines;
  for (; !g.Eof(); g.Skip()) lines[rt::AllTrim(g.CODICE())] += g.QTA();
  EXPECT_EQ(lines, (std::map<std::string, double>{{rt::AllTrim(Code("1")), 6}}));
  EXPECT_EQ(StockOf("2"), before2) << "the removed row moves no stock and no sales";
  Stock back1 = before1;
  back1.giacenza += 6;
  back1.qtaVend -= 6;
  back1.totVend -= 60;
  EXPECT_EQ(StockOf("1").giacenza, back1.giacenza);
  EXPECT_EQ(StockOf("1").qtaVend, back1.qtaVend);
  EXPECT_EQ(StockOf("1").totVend, back1.totVend);
}

// A row removed from a DDT being made from an order stays open in the
// order: the DDT delivers the other row, the residual order holds the
// removed one whole, and its stock stays committed.
TEST_F(DocManTest, ARowRemovedFromAnOrdersDdtStaysToDeliver) {
  AddItem("1", 20, 40);
  AddItem("2", 30, 60);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}, {"2", 3, 7, "", "I", "O"}});
  SetCommitted(1, 10);
  SetCommitted(2, 3);
  auto form = Open(order, "V", "O");
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  FormState& st = form->State();
  ASSERT_TRUE(st.LDAORDINE());
  ASSERT_EQ(st.ARIGHE.size(), 2u);
  sink_.AnswerNext(true);
  form->RIMUOVI(st.ARIGHE[1].recno);
  EXPECT_EQ(sink_.Texts(Event::Question).back(),
            "La voce sarà tolta dal documento e resterà da evadere nell'ordine !\r\rConfermi?");
  ASSERT_EQ(form->SaveByKey(), "");
  ASSERT_TRUE(form->Closed());
  EXPECT_EQ(Heads(), (std::vector<Head>{{"BVO", "V", "BVO", 50}, {"BVD", "R", "BVO", 50}, {"BVO", "R", "", 21}}));
  EXPECT_EQ(StockOf("1").giacenza, 10);
  EXPECT_EQ(StockOf("2").giacenza, 30);
  EXPECT_EQ(StockOf("2").qtaPre, 3);
  MOVIDOC m({}, true, true);
  ASSERT_TRUE(m.GoTo(3));
  GIORMAG g({}, true, true);
  ASSERT_TRUE(g.SelectDocument("BVO", m.NUMPROT()));
  EXPECT_EQ(rt::AllTrim(g.CODICE()), rt::AllTrim(Code("2")));
  EXPECT_EQ(g.QTA(), 3);
}

// Sales statistics follow the chain: 8 pieces ordered, delivered and
// invoiced are sold once, a credit note of 2 takes them off; deleting the
// invoice changes nothing (the DDT still sells them), deleting the DDT
// takes the sale off.
TEST_F(DocManTest, AnItemSoldThroughAChainIsCountedOnce) {
  shell::Glob().settings.giacenzaMeno = true;
  SetCommitted(AddItem("5", 20, 40), 8);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"5", 8, 10, "", "I", "O"}});
  auto form = Open(order, "V", "O");
  form->State().ctl.CCBDEST = "SEDE";
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  ASSERT_EQ(form->SaveByKey(), "");
  const uint32_t ddt = form->HeaderRecNo();
  EXPECT_EQ(StockOf("5").qtaVend, 8);
  auto invoice = Open(ddt, "V", "D");
  GESTIONE(*invoice, Env(Choice(kActionToInvoice)));
  ASSERT_EQ(invoice->State().CCAUS, "BVF");
  ASSERT_EQ(invoice->SaveByKey(), "");
  const uint32_t inv = invoice->HeaderRecNo();
  EXPECT_EQ(StockOf("5").qtaVend, 8);

  auto credit = std::make_unique<MoviformLogic>();
  credit->Open(Params("V", "N"));
  credit->State().ctl.CCBNOME = "ROSSI SPA";
  ASSERT_TRUE(credit->SALVARIGA(Code("5"), 2, 10));
  ASSERT_EQ(credit->SaveByKey(), "");
  EXPECT_EQ(StockOf("5"), (Stock{14, 28, 0, 0, 6, 60}));

  credit.reset();
  invoice.reset();
  form.reset();
  MOVIDOC docs;
  for (const uint32_t recno : {inv, ddt}) {
    docs.GoTo(recno);
    sink_.AnswerNext(true);
    ASSERT_TRUE(ELIMOV(docs, "B", "V", rt::SubStr(docs.CAUSALE(), 3, 1))) << recno;
  }
  EXPECT_EQ(StockOf("5").qtaVend, -2);
}

// A stored DDT at the main site whose stock is booked there: choosing a site
// does not move it away from its stock, and its conversion into an invoice
// asks for none; both documents stay at the main site.
TEST_F(DocManTest, AStoredDdtKeepsItsSiteWithItsStockThroughTheConversion) {
  AddItem("1", 15, 30);  // 5 delivered by the DDT, from the main site
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 5, 5}});
  auto form = Open(ddt, "V", "D");
  FormState& st = form->State();
  st.ctl.CCBDEST = "SEDE";
  form->LISTBOXSELECT("CCBDEST");
  EXPECT_EQ(st.ctl.CCBDEST, "");
  EXPECT_EQ(st.CDESTSTOCK, "");
  GESTIONE(*form, Env(Choice(kActionToInvoice)));
  EXPECT_EQ(st.CCAUS, "BVF");
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << sink_.Texts(Event::Error).front();
  for (const std::string& w : sink_.Texts(Event::Warning)) EXPECT_EQ(w.find("Inserire"), std::string::npos) << w;
  form->SaveByKey();
  MOVIDOC m({}, true, true);
  for (m.GoTop(); !m.Eof(); m.Skip()) EXPECT_EQ(rt::AllTrim(m.TONOME()), "") << m.CAUSALE();
  EXPECT_EQ(StockOf("1").giacenza, 15);
}

// The conversion takes the source's site whatever the site box holds when
// it starts (set without its event, as a caller driving the form may): the
// DDT and its invoice stay at the main site where the DDT's stock lies.
TEST_F(DocManTest, AStoredDdtConvertsAtItsOwnSiteWhateverTheSiteBoxHolds) {
  Add("ANAGRAFI", {{"NOME", T("SEDE")}, {"T4", T("X")}});
  AddItem("1", 15, 30);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 5, 5}});
  auto form = Open(ddt, "V", "D");
  FormState& st = form->State();
  st.ctl.CCBDEST = "SEDE";
  GESTIONE(*form, Env(Choice(kActionToInvoice)));
  ASSERT_EQ(st.CCAUS, "BVF");
  form->SaveByKey();
  MOVIDOC m({}, true, true);
  for (m.GoTop(); !m.Eof(); m.Skip()) EXPECT_EQ(rt::AllTrim(m.TONOME()), "") << m.CAUSALE();
  EXPECT_EQ(StockOf("1").giacenza, 15);
}

// A firm without sites converts an order into a DDT without being asked for
// one, and the DDT stores none; once a site is registered, the conversion
// asks for it.
TEST_F(DocManTest, AnOrderConvertsWithoutASiteUntilTheFirmHasSites) {
  AddItem("1", 20, 40);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}});
  auto form = Open(order, "V", "O");
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  EXPECT_TRUE(sink_.Texts(Event::Error).empty()) << sink_.Texts(Event::Error).front();
  EXPECT_EQ(form->State().CCAUS, "BVD");
  EXPECT_EQ(form->SaveByKey(), "");
  MOVIDOC m({}, true, true);
  for (m.GoTop(); !m.Eof(); m.Skip()) EXPECT_EQ(rt::AllTrim(m.TONOME()), "") << m.CAUSALE();
  EXPECT_EQ(StockOf("1").giacenza, 10);

  Add("ANAGRAFI", {{"NOME", T("NEGOZIO")}, {"T4", T("X")}});
  const uint32_t second = AddDocument("BVO", "ROSSI SPA", {{"1", 2, 5, "", "I", "O"}});
  auto again = Open(second, "V", "O");
  GESTIONE(*again, Env(Choice(kActionToDdt)));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Inserire la Provenienza"});
  EXPECT_EQ(again->State().CCAUS, "BVO");
}

// A purchase order not in progress (a quote, a cancelled order) whose
// conversion is refused for its missing destination keeps its state: the
// save that follows stores it as it was, its rows unmarked and nothing
// ordered, so that no later delivery takes off a quantity never ordered.
TEST_F(DocManTest, AConversionRefusedForTheDestinationLeavesTheOrdersStateAsStored) {
  Add("ANAGRAFI", {{"NOME", T("SEDE")}, {"T4", T("X")}});
  AddItem("1", 0, 0);
  for (const char* state : {"G", "Z"}) {
    SCOPED_TRACE(state);
    const uint32_t order = AddDocument("BAO", "VERDI FORNITURE", {{"1", 10, 5, "", "I", ""}}, state);
    auto form = Open(order, "A", "O");
    sink_.Clear();
    GESTIONE(*form, Env(Choice(kActionToDdt)));
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Inserire la Destinazione"});
    EXPECT_EQ(form->State().CSTATO, state);
    EXPECT_EQ(form->SaveByKey(), "");
    MOVIDOC m({}, true, true);
    ASSERT_TRUE(m.GoTo(order));
    EXPECT_EQ(rt::AllTrim(m.STATO()), state);
    GIORMAG lines({}, true, true);
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) EXPECT_EQ(rt::AllTrim(lines.M()), "");
    EXPECT_EQ(StockOf("1").qtaOrd, 0);
  }
}

// An order fulfilled by a DDT at a site and the DDT then deleted: the site
// rows move out and back symmetrically, the item untracked again.
TEST_F(DocManTest, AnOrderDeliveredFromASiteAndTheDdtDeletedLeavesTheSitesAsTheyWere) {
  shell::Glob().settings.giacenzaMeno = true;
  Add("ANAGRAFI", {{"NOME", T("SEDE")}, {"T4", T("X")}});
  AddItem("1", 20, 40);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 10, 5, "", "I", "O"}});
  auto form = Open(order, "V", "O");
  form->State().ctl.CCBDEST = "SEDE";
  form->LISTBOXSELECT("CCBDEST");
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  ASSERT_EQ(form->SaveByKey(), "");
  const auto rows = [] {
    warehouse::QTASEDE t({}, true, true);
    std::map<std::string, double> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) out[rt::RTrim(t.SEDE())] += t.QTA();
    return out;
  };
  EXPECT_EQ(rows(), (std::map<std::string, double>{{"", 20}, {"SEDE", -10}}));
  EXPECT_EQ(StockOf("1").giacenza, 10);
  MOVIDOC m;
  uint32_t ddt = 0;
  for (m.GoTop(); !m.Eof(); m.Skip()) {
    if (m.CAUSALE() == "BVD") ddt = m.RecNo();
  }
  ASSERT_TRUE(m.GoTo(ddt));
  EXPECT_EQ(rt::AllTrim(m.TONOME()), "SEDE");
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(m, "B", "V", "D"));
  EXPECT_EQ(rows(), (std::map<std::string, double>{}));
  EXPECT_EQ(StockOf("1").giacenza, 20);
}

// A deleted invoice gives each of its direct sources back what it took,
// whatever road it came by, read from disk: the DDTs it invoiced are to
// invoice again (the batch issue takes them), the order its DDT delivered
// stays delivered, an order it fulfilled itself is active again to be
// checked; the stock stands as before the invoice.
TEST_F(DocManTest, ADeletedInvoiceGivesItsSourcesBackOnEveryRoad) {
  shell::Glob().settings.giacenzaMeno = true;
  struct Road {
    std::string name;
    int orders;     // orders delivered by a DDT of their own (0 or 1)
    int ddts;       // DDTs the invoice is made from
    bool batch;     // invoiced by the batch issue
    std::string orderAfter;  // the order's state after the deletion ("" none)
  };
  const Road roads[] = {
      {"order -> invoice", 1, 0, false, "G"},
      {"order -> DDT -> invoice", 1, 1, false, "V"},
      {"DDT -> invoice", 0, 1, false, ""},
      {"order -> DDT and a DDT -> one invoice by batch", 1, 2, true, "V"},
  };
  int item = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const std::string code = std::to_string(++item);
    const uint32_t itemRecno = AddItem(code, 30, 60);
    uint32_t order = 0;
    std::vector<uint32_t> ddts;
    if (road.orders == 1) {
      order = AddDocument("BVO", "ROSSI SPA", {{code, 3, 5, "", "I", "O"}});
      SetCommitted(itemRecno, 3);
    }
    if (order != 0 && road.ddts > 0) {
      auto form = Open(order, "V", "O");
      GESTIONE(*form, Env(Choice(kActionToDdt)));
      ASSERT_EQ(form->State().CCAUS, "BVD");
      ASSERT_EQ(form->SaveByKey(), "");
      ddts.push_back(form->HeaderRecNo());
    }
    while (static_cast<int>(ddts.size()) < road.ddts) ddts.push_back(AddDocument("BVD", "ROSSI SPA", {{code, 2, 5}}));
    const Stock before = StockOf(code);
    const auto stateOf = [](uint32_t recno) {
      MOVIDOC h({}, true, true);
      return h.GoTo(recno) && !h.Deleted() ? rt::AllTrim(h.STATO()) : std::string("deleted");
    };
    uint32_t invoice = 0;
    if (road.batch) {
      const std::vector<uint32_t> made = InvoiceOpenDdts('T');
      ASSERT_EQ(made.size(), 1u);
      invoice = made[0];
    } else if (ddts.empty()) {
      auto form = Open(order, "V", "O");
      GESTIONE(*form, Env(Choice(kActionToInvoice)));
      ASSERT_EQ(form->State().CCAUS, "BVF");
      ASSERT_EQ(form->SaveByKey(), "");
      invoice = form->HeaderRecNo();
    } else {
      invoice = InvoiceOf(ddts[0]);
    }
    ASSERT_NE(invoice, 0u);
    for (const uint32_t d : ddts) EXPECT_EQ(stateOf(d), "V");

    MOVIDOC docs;
    ASSERT_TRUE(docs.GoTo(invoice));
    sink_.AnswerNext(true);
    ASSERT_TRUE(ELIMOV(docs, "B", "V", "F")) << ::testing::PrintToString(sink_.Texts(Event::Error));
    EXPECT_EQ(stateOf(invoice), "deleted");
    for (const uint32_t d : ddts) EXPECT_EQ(stateOf(d), "R") << "the DDT is to invoice again";
    if (order != 0) {
      EXPECT_EQ(stateOf(order), road.orderAfter);
    }
    // An order the invoice fulfilled itself is active again to be checked
    // ("G"): like any order not confirmed, it commits nothing.
    Stock expected = before;
    if (road.ddts == 0) expected.qtaPre = 0;
    EXPECT_EQ(StockOf(code), expected);
    if (ddts.empty()) continue;
    // Each DDT is invoiced again, by the batch issue.
    const std::vector<uint32_t> again = InvoiceOpenDdts('T');
    EXPECT_EQ(again.size(), 1u);
    for (const uint32_t d : ddts) EXPECT_EQ(stateOf(d), "V");
    GIORMAG g({}, true, true);
    for (const uint32_t d : ddts) {
      MOVIDOC h({}, true, true);
      ASSERT_TRUE(h.GoTo(d));
      ASSERT_TRUE(g.SelectDocument("BVD", h.NUMPROT()));
      for (; !g.Eof(); g.Skip()) EXPECT_FALSE(rt::AllTrim(g.FPROT()).empty()) << "its lines invoiced again";
    }
    if (order != 0) {
      EXPECT_EQ(stateOf(order), "V");
    }
  }
}

TEST_F(DocManTest, OrderStatesAndRefusals) {
  AddItem("1", 20, 40);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 2, 5, "", "I", "O"}});
  auto form = Open(order, "V", "O");
  GESTIONE(*form, Env(Choice(kActionConfirmOrPay)));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Ordine già confermato"});
  sink_.AnswerNext(true);  // "L'ordine sarà annullato."
  GESTIONE(*form, Env(Choice(kActionCancel)));
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(Heads()[0].stato, "Z");

  const uint32_t closed = AddDocument("BVO", "ROSSI SPA", {{"1", 2, 5, "", "I", ""}}, "V");
  auto second = Open(closed, "V", "O");
  sink_.Clear();
  GESTIONE(*second, Env(Choice(kActionQuote)));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Ordine già evaso"});
}

// Cancelling an order asks first: No (the default) leaves it open with its
// commitment. A cancelled order is delivered only
// when the clerk says so; confirmed again first, its residual order commits
// what is left as any open order does, and a delivery left by Esc gives it
// back cancelled, committing nothing. Read from disk.
TEST_F(DocManTest, ACancelledOrderIsCancelledAndDeliveredOnlyWhenTheClerkSaysSo) {
  shell::Glob().settings.giacenzaMeno = true;
  const uint32_t item = AddItem("1", 30, 60);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 3, 5, "", "I", "O"}});
  SetCommitted(item, 3);
  const auto stateOf = [](uint32_t recno) {
    MOVIDOC h({}, true, true);
    return h.GoTo(recno) ? rt::AllTrim(h.STATO()) : std::string();
  };
  {
    auto form = Open(order, "V", "O");
    sink_.AnswerNext(false);
    GESTIONE(*form, Env(Choice(kActionCancel)));
    EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{"L'ordine sarà annullato.\rConfermi ?"});
    EXPECT_EQ(stateOf(order), "R");
    EXPECT_EQ(StockOf("1").qtaPre, 3);
    sink_.AnswerNext(true);
    GESTIONE(*form, Env(Choice(kActionCancel)));
    ASSERT_TRUE(form->Closed());
    EXPECT_EQ(stateOf(order), "Z");
    EXPECT_EQ(StockOf("1").qtaPre, 0);
  }
  for (const int code : {kActionToDdt, kActionToInvoice}) {
    sink_.Clear();
    auto form = Open(order, "V", "O");
    sink_.AnswerNext(false);
    GESTIONE(*form, Env(Choice(code)));
    EXPECT_EQ(sink_.Texts(Event::Question),
              std::vector<std::string>{"L'ordine è stato annullato.\rConfermi ugualmente la sua evasione ?"});
    EXPECT_EQ(form->State().CCAUS, "BVO");
    EXPECT_EQ(Heads().size(), 1u);
    EXPECT_EQ(stateOf(order), "Z");
  }
  const Stock cancelled = StockOf("1");
  {
    auto form = Open(order, "V", "O");
    sink_.AnswerNext(true);
    GESTIONE(*form, Env(Choice(kActionToDdt)));
    ASSERT_EQ(form->State().CCAUS, "BVD");
    sink_.AnswerNext(true);  // "Confermi l'abbandono della evasione ordine ?"
    form->ABBANDONA();
    ASSERT_TRUE(form->Closed());
    EXPECT_EQ(stateOf(order), "Z");
    EXPECT_EQ(StockOf("1"), cancelled);
  }
  auto form = Open(order, "V", "O");
  sink_.AnswerNext(true);
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVD");
  ASSERT_TRUE(form->EditQuantity(st.ARIGHE[0].recno, 1));
  ASSERT_EQ(form->SaveByKey(), "");
  EXPECT_EQ(Heads(), (std::vector<Head>{{"BVO", "V", "BVO", 5}, {"BVD", "R", "BVO", 5}, {"BVO", "R", "", 10}}));
  EXPECT_EQ(StockOf("1").giacenza, 29);
  EXPECT_EQ(StockOf("1").qtaPre, 2) << "the residual order commits what is left";
}

// An order whose delivery is left by Esc gets back the state it had: a
// quote stays a quote, its rows booking nothing (its delivery confirmed it
// first), a confirmed order stays open, read from disk. While another
// workstation holds the quote's item, the give-back waits, then is refused
// with nothing written, the form left on the DDT; Esc once the item is let
// go gives the quote back whole.
TEST_F(DocManTest, AnOrderWhoseDeliveryIsAbandonedGetsBackItsOwnState) {
  data::testsupport::VirtualClock clock;  // the wait for the item costs no real time
  const data::ScopedRetryClock waits(clock);
  shell::Glob().settings.giacenzaMeno = true;
  struct Row {
    std::string state;
    bool held;
    std::string after;
  };
  const Row rows[] = {{"G", false, "G"}, {"R", false, "R"}, {"G", true, "G"}};
  uint32_t item = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.state + (row.held ? " held" : ""));
    const std::string code = std::to_string(++item);
    AddItem(code, 20, 40);
    const uint32_t order =
        AddDocument("BVO", "ROSSI SPA", {{code, 2, 5, "", "I", row.state == "G" ? "" : "O"}}, row.state);
    if (row.state == "R") SetCommitted(item, 2);
    const Stock stock = StockOf(code);
    const auto lines = Dump("GIORMAG");
    auto form = Open(order, "V", "O");
    GESTIONE(*form, Env(Choice(kActionToDdt)));
    ASSERT_EQ(form->State().CCAUS, "BVD") << ::testing::PrintToString(sink_.Texts(Event::Error));
    sink_.AnswerNext(true);  // "Confermi l'abbandono della evasione ordine ?"
    {
      std::optional<testing_support::HoldingProcess> other;
      if (row.held) {
        other.emplace([item]() -> std::shared_ptr<void> {
          auto t = std::make_shared<items::ITEMS>();
          return t->GoTo(item) && t->RLock() ? t : nullptr;
        });
        ASSERT_TRUE(other->ready());
        const Stock booked = StockOf(code);
        const auto headers = Dump("MOVIDOC");
        form->ABBANDONA();
        ASSERT_FALSE(form->Closed());
        EXPECT_EQ(StockOf(code), booked);
        EXPECT_EQ(Dump("MOVIDOC"), headers);
        sink_.AnswerNext(true);
      }
    }
    form->ABBANDONA();
    ASSERT_TRUE(form->Closed());
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    MOVIDOC h({}, true, true);
    ASSERT_TRUE(h.GoTo(order));
    EXPECT_EQ(rt::AllTrim(h.STATO()), row.after);
    EXPECT_TRUE(h.GoTo(h.LastRec()) && h.LastRec() > order && h.Deleted()) << "the DDT is gone";
    EXPECT_EQ(StockOf(code), stock);
    EXPECT_EQ(Dump("GIORMAG"), lines);
  }
}

TEST_F(DocManTest, AQuoteOfServicesIsNoDdt) {
  AddItem("7", 0, 0, "P");
  const uint32_t quote = AddDocument("BVO", "ROSSI SPA", {{"7", 1, 50, "", "P", ""}}, "G");
  auto form = Open(quote, "V", "O");
  form->State().ctl.CCBDEST = "SEDE";
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"L' ordine contiene solo prestazioni"});
  EXPECT_EQ(form->State().CCAUS, "BVO");
  EXPECT_EQ(Heads().size(), 1u);
  EXPECT_EQ(Heads()[0].stato, "G");
}

// Under a document discount the payment proposed is the invoice's total:
// 27,14 + 18,09 taxable by code and 5,97 + 1,81 VAT make 53,01, where the
// header's totals less the discount make 53,00; once paid in part, what is
// still owed.
TEST_F(DocManTest, ThePaymentProposedIsTheInvoicesTotal) {
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA",
                                   {{"", 1, 10.05, "", "P"}, {"", 1, 10.05, "", "P"}, {"", 1, 10.05, "", "P"},
                                    {"", 1, 10.05, "", "P", "X", 10}, {"", 1, 10.05, "", "P", "X", 10}});
  {
    MOVIDOC m;
    m.GoTo(inv);
    ASSERT_TRUE(m.RLock());
    m.IMPORTO(50.25);
    m.IVA(8.64);
    m.SCONTO(10);
    ASSERT_TRUE(m.Commit());
    m.Unlock();
  }
  auto form = Open(inv, "V", "F");
  ActionChoice none;
  GESTIONE(*form, Env(none));
  EXPECT_DOUBLE_EQ(request_.total, 53.01);
  // A payment of the header's 53,00 leaves a cent open: the invoice is not paid.
  ActionChoice pay = Choice(kActionConfirmOrPay);
  pay.LPAGA = true;
  pay.NIMPOPAG = 53;
  pay.DPAGA = Day(4, 2);
  GESTIONE(*form, Env(pay));
  const std::vector<Head> heads = Heads();
  ASSERT_FALSE(heads.empty());
  EXPECT_EQ(heads[0].causale, "BVF");
  EXPECT_NE(heads[0].stato, "V");
  // The next payment proposes what is still owed.
  form = Open(inv, "V", "F");
  GESTIONE(*form, Env(none));
  EXPECT_DOUBLE_EQ(request_.total, 0.01);
}

TEST_F(DocManTest, APaymentClosesAPaidInvoiceAndTheForm) {
  AddItem("1", 20, 40);
  const uint32_t inv = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 50}});
  {
    MOVIDOC m;
    m.GoTo(inv);
    ASSERT_TRUE(m.RLock());
    m.IMPORTO(100);
    m.IVA(22);
    ASSERT_TRUE(m.Commit());
    m.Unlock();
  }
  auto form = Open(inv, "V", "F");
  ActionChoice pay = Choice(kActionConfirmOrPay);
  pay.LPAGA = true;
  pay.NIMPOPAG = 122;
  pay.DPAGA = Day(4, 2);
  GESTIONE(*form, Env(pay));
  EXPECT_EQ(request_.total, 122);
  EXPECT_TRUE(form->Closed());
  const std::vector<Head> heads = Heads();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0], (Head{"BVF", "V", "BVF", 100}));
  EXPECT_EQ(heads[1], (Head{"PVF", "", "BVF", 122}));
}

TEST_F(DocManTest, ADialogNotAvailableSaysSo) {
  AddItem("1", 20, 40);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 2, 5}});
  auto form = Open(ddt, "V", "D");
  DocManEnv env;
  env.dialogs = [](const std::string&, const ActionRequest&) { return std::optional<ActionChoice>(); };
  GESTIONE(*form, env);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Le azioni di questo documento non sono ancora disponibili."});
  EXPECT_FALSE(form->Closed());
}

// A movement closed into an invoice: the movement moved the stock the
// invoice would move, so the final save moves nothing again, in this year
// or another; the invoice's own rows count in no statistics a second time.
TEST_F(DocManTest, AMovementOfAnotherYearClosedMovesNoStock) {
  shell::Glob().settings.giacenzaMeno = true;
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier year" : "this year");
    const std::string code = earlier ? "2" : "1";
    SetCommitted(AddItem(code, 20, 40), 4);  // an open order's: closing movements leaves it
    const uint32_t movement = AddDocument("SVS", "ROSSI SPA", {{code, 2, 5, "", "I", "X"}});
    const int year = shell::DEMODAY().Year() - (earlier ? 1 : 0);
    {
      MOVIDOC m;
      m.GoTo(movement);
      ASSERT_TRUE(m.RLock());
      m.DATAPROT(rt::Date::FromYmd(year, 12, 20));
      m.DCAUSAL("VENDITA");
      ASSERT_TRUE(m.Commit());
      m.Unlock();
    }
    auto form = Open(movement, "V", "S");
    FormState& st = form->State();
    st.ctl.CCBDEST = "SEDE";
    ActionChoice close = Choice(kActionToClosing);
    close.CDCAUSALE = "FATTURA";
    // Its protocol date lies in another year: kept at both saves of the movement.
    if (earlier) {
      sink_.AnswerNext(true);
      sink_.AnswerNext(true);
    }
    GESTIONE(*form, Env(close));
    ASSERT_EQ(st.CCAUS, "BVF");
    EXPECT_EQ(st.CANNOORIG, std::to_string(year));
    const Stock before = StockOf(code);
    EXPECT_EQ(form->SaveByKey(), "");
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(StockOf(code), before);
    EXPECT_EQ(StockOf(code).qtaPre, 4);
  }
}

// "Gestione documento" saves the header of a DDT whose order's conversion is
// pending: abandoning the conversion afterwards still gives back the stock
// of a row typed before that save and takes its line away.
TEST_F(DocManTest, AHeaderSavedDuringAConversionLeavesItsAbandonWhole) {
  shell::Glob().settings.giacenzaMeno = true;
  AddItem("3", 20, 40);
  AddItem("4", 20, 40);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"3", 2, 5, "", "I", "O"}});
  auto form = Open(order, "V", "O");
  FormState& st = form->State();
  st.ctl.CCBDEST = "SEDE";
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  ASSERT_EQ(st.CCAUS, "BVD");
  sink_.AnswerNext(true);
  ASSERT_TRUE(form->SALVARIGA(Code("4"), 3, 5));
  EXPECT_EQ(StockOf("4").giacenza, 17);
  EXPECT_EQ(form->SaveByKey(SaveMode::kKeepOpen), "");  // as "Gestione documento" saves before its dialog
  ASSERT_TRUE(st.LDAORDINE());
  sink_.AnswerNext(true);
  sink_.AnswerNext(true);
  form->ABBANDONA();
  EXPECT_TRUE(form->Closed());
  EXPECT_EQ(StockOf("4").giacenza, 20);
  EXPECT_EQ(StockOf("3").giacenza, 20);
  GIORMAG g({}, true, true);
  for (g.GoTop(); !g.Eof(); g.Skip()) EXPECT_NE(rt::AllTrim(g.CODICE()), "4") << g.CurrentProtocol();
}

// A conversion whose new document cannot take its numbers (another
// workstation holds the protocol counter longer than the save waits) and is
// then left by Esc gives back only what the conversion wrote: the invoice a
// credit note was being made from, the order a DDT or an invoice was, keep
// their header, rows, stock and commitments as stored, byte for byte. Read
// from disk.
TEST_F(DocManTest, AConversionRefusedItsNumbersAndLeftByEscDeletesNothing) {
  shell::Glob().settings.giacenzaMeno = true;
  data::testsupport::VirtualClock clock;  // the save's wait for the counter costs no real time
  const data::ScopedRetryClock waits(clock);
  struct Case {
    std::string name;
    std::string causale;
    std::string kind;
    int code;
    std::string stato = "R";
  };
  const Case cases[] = {{"invoice -> credit note", "BVF", "F", kActionToClosing},
                        {"order -> DDT", "BVO", "O", kActionToDdt},
                        {"order -> invoice", "BVO", "O", kActionToInvoice},
                        {"DDT -> invoice", "BVD", "D", kActionToInvoice},
                        {"quote -> DDT", "BVO", "O", kActionToDdt, "G"}};
  int item = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = std::to_string(++item);
    const uint32_t itemRecno = AddItem(code, 30, 60);
    const bool order = c.kind == "O" && c.stato != "G";
    const std::string mark = c.kind != "O" ? "X" : order ? "O" : "";
    const uint32_t source = AddDocument(c.causale, "ROSSI SPA", {{code, 3, 10, "", "I", mark}}, c.stato);
    if (order) SetCommitted(itemRecno, 3);
    // The command saves the document before its dialog: that save is the
    // clerk's, not the conversion's.
    {
      auto saved = Open(source, "V", c.kind);
      GESTIONE(*saved, Env(ActionChoice{}));
      saved->ABBANDONA();
      ASSERT_TRUE(saved->Closed());
    }
    const auto headers = Dump("MOVIDOC");
    const auto lines = Dump("GIORMAG");
    const Stock stock = StockOf(code);
    auto form = Open(source, "V", c.kind);
    ActionChoice choice = Choice(c.code);
    choice.CDCAUSALE = "NOTA DI CREDITO";
    {
      testing_support::HoldingProcess other(HoldProtocolCounter);
      ASSERT_TRUE(other.ready());
      GESTIONE(*form, Env(choice));
    }
    ASSERT_FALSE(form->Closed());
    EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Assegnazione fallita: il protocollo generale non "
                                                                  "è disponibile."});
    sink_.AnswerNext(true);  // the abandon of the conversion
    form->ABBANDONA();
    EXPECT_TRUE(form->Closed());
    form.reset();
    EXPECT_EQ(Dump("MOVIDOC"), headers);
    EXPECT_EQ(Dump("GIORMAG"), lines);
    EXPECT_EQ(StockOf(code), stock);
    EXPECT_FALSE(ConversionNoteOf(source)) << "nothing left to undo";
    sink_.Clear();
  }
}

// A conversion whose invoice number is refused (another workstation holds
// the invoice counter) took a protocol and gave it back at once. Another
// workstation then takes that same protocol for its own document: the Esc
// that undoes the conversion must not lower the protocol counter under it,
// or the next document would take a protocol a stored one already bears.
TEST_F(DocManTest, AConversionLeftByEscKeepsTheProtocolAnotherWorkstationTookSince) {
  data::testsupport::VirtualClock clock;  // the save's wait for the counter costs no real time
  const data::ScopedRetryClock waits(clock);
  AddItem("1", 30, 60);
  const uint32_t source = AddDocument("BVO", "ROSSI SPA", {{"1", 3, 10, "", "I", "O"}});
  SetCommitted(1, 3);
  {
    auto saved = Open(source, "V", "O");
    GESTIONE(*saved, Env(ActionChoice{}));
    saved->ABBANDONA();
    ASSERT_TRUE(saved->Closed());
  }
  const auto protocolCounter = [] {
    NPRO counters({}, true, true);
    return counters.GoTo(1) ? rt::AllTrim(counters.N()) : std::string("?");
  };
  const std::string before = protocolCounter();
  auto form = Open(source, "V", "O");
  {
    testing_support::HoldingProcess other([] {
      auto counters = std::make_shared<NPRO>();
      return counters->GoTo(5) && counters->RLock() ? std::shared_ptr<void>(counters) : nullptr;
    });
    ASSERT_TRUE(other.ready());
    GESTIONE(*form, Env(Choice(kActionToInvoice)));
  }
  ASSERT_FALSE(form->Closed());
  ASSERT_EQ(protocolCounter(), before) << "the refused save gave its protocol back";
  // Another workstation's document takes the protocol the refused save gave back.
  const std::optional<std::string> theirs = NPROT("1");
  ASSERT_TRUE(theirs);
  const std::string taken = rt::AllTrim(*theirs);
  ASSERT_EQ(protocolCounter(), taken);
  sink_.AnswerNext(true);  // the abandon of the conversion
  form->ABBANDONA();
  EXPECT_TRUE(form->Closed());
  form.reset();
  EXPECT_EQ(protocolCounter(), taken) << "the protocol another workstation holds is handed out again";
  EXPECT_FALSE(ConversionNoteOf(source));
}

// A conversion refused at its start (the source's own save refused: its
// protocol date lies in another year, kept once and then not) leaves the
// form on the source as it was: Esc leaves it, and the invoice or DDT keeps
// its header, rows, numbers and stock, byte for byte.
TEST_F(DocManTest, AConversionRefusedAtItsStartLeavesTheFormOnItsSource) {
  shell::Glob().settings.giacenzaMeno = true;
  struct Case {
    std::string name;
    std::string causale;
    int code;
  };
  const Case cases[] = {{"invoice -> credit note", "BVF", kActionToClosing}, {"DDT -> invoice", "BVD", kActionToInvoice}};
  int item = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = std::to_string(++item);
    AddItem(code, 30, 60);
    const uint32_t source = AddDocument(c.causale, "ROSSI SPA", {{code, 3, 10}});
    {
      MOVIDOC m;
      ASSERT_TRUE(m.GoTo(source) && m.RLock());
      ASSERT_TRUE(m.DATAPROT(rt::Date::FromYmd(shell::DEMODAY().Year() - 1, 12, 20)) && m.Commit());
      m.Unlock();
    }
    const std::string kind = c.causale.substr(2);
    {
      auto saved = Open(source, "V", kind);
      sink_.AnswerNext(true);  // the protocol date of another year, kept
      GESTIONE(*saved, Env(ActionChoice{}));
      saved->ABBANDONA();
      ASSERT_TRUE(saved->Closed());
    }
    const auto headers = Dump("MOVIDOC");
    const auto lines = Dump("GIORMAG");
    const std::string numbers = Counter(1) + "|" + Counter(5) + "|" + Counter(6);
    const Stock stock = StockOf(code);
    auto form = Open(source, "V", kind);
    ActionChoice choice = Choice(c.code);
    choice.CDCAUSALE = "NOTA DI CREDITO";
    sink_.AnswerNext(true);   // kept at the command's save
    sink_.AnswerNext(false);  // not at the conversion's
    GESTIONE(*form, Env(choice));
    ASSERT_FALSE(form->Closed());
    EXPECT_EQ(form->State().CCAUS, c.causale);
    EXPECT_FALSE(form->State().LDADIVERSI());
    form->ABBANDONA();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    form.reset();
    EXPECT_EQ(Dump("MOVIDOC"), headers);
    EXPECT_EQ(Dump("GIORMAG"), lines);
    EXPECT_EQ(Counter(1) + "|" + Counter(5) + "|" + Counter(6), numbers);
    EXPECT_EQ(StockOf(code), stock);
    EXPECT_FALSE(ConversionNoteOf(source));
    sink_.Clear();
  }
}

// The boxes of a conversion's final save come once the form has let its
// documents go: no clerk's answer holds them while another workstation
// waits, and no note of the conversion is left by then.
TEST_F(DocManTest, AConversionsFinalSaveShowsItsBoxesOnceItsDocumentsAreReleased) {
  AddItem("1", 20, 40);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 3, 5}});
  // A payment term with instalments: the invoice made is told how its due
  // dates are made.
  SetPaymentAndTotals(ddt, "RD", 15, 3.3);
  // Each box tries the DDT's lock as another workstation would.
  struct LockProbe final : rt::ForwardingSink {
    LockProbe(rt::MessageSink& answers, uint32_t r) : ForwardingSink(answers), recno(r) {}
    void Show(rt::MessageKind kind, std::string_view title, std::string_view text) override {
      MOVIDOC other;
      const bool free = other.RLock(recno);
      other.Unlock();
      bool noted = false;
      for (const auto& e : std::filesystem::directory_iterator(data::CurrentTableFolders().year))
        noted = noted || e.path().extension() == ".jrn";
      seen.push_back(std::string(free ? "free" : "held") + (noted ? " noted: " : ": ") + std::string(text));
      Next().Show(kind, title, text);
    }
    uint32_t recno;
    std::vector<std::string> seen;
  } probe(sink_, ddt);
  const rt::ScopedMessageSink scoped(probe);
  ASSERT_NE(InvoiceOf(ddt), 0u);
  ASSERT_EQ(probe.seen.size(), 1u) << ::testing::PrintToString(probe.seen);
  EXPECT_EQ(probe.seen[0], std::string("free: ") + kDueDatesByKey);
}

// A document whose conversion is under way is not deleted from the list,
// and the user is told which document it is.
TEST_F(DocManTest, ADocumentOfAConversionUnderWayIsNotDeleted) {
  AddItem("1", 20, 40);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 3, 5, "", "I", "O"}});
  auto form = Open(order, "V", "O");
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  ASSERT_EQ(form->State().CCAUS, "BVD");
  const std::vector<Head> heads = Heads();
  for (const uint32_t recno : {order, form->HeaderRecNo()}) {
    sink_.Clear();
    MOVIDOC docs;
    ASSERT_TRUE(docs.GoTo(recno));
    const std::string causale = docs.CAUSALE();
    EXPECT_FALSE(DeleteDocument(docs, causale.substr(0, 1), causale.substr(1, 1), causale.substr(2, 1)));
    const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
    ASSERT_EQ(warnings.size(), 1u) << recno;
    EXPECT_NE(warnings[0].find(" di ROSSI SPA fa parte di una conversione"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("non può essere eliminato"), std::string::npos) << warnings[0];
  }
  EXPECT_EQ(Heads(), heads);
}

// A conversion is all or nothing whatever stops the program, its final save
// included. Each run starts from the same folders, in a child process that
// the disk kills just before its n-th write; the next opening of a document
// then finds either both documents done, as a run that was never stopped
// leaves them (the source fulfilled, the residual order made, stock and
// statistics moved once), or everything as it was: no new document, the
// source, its lines, the rows typed meanwhile, stock, statistics and
// counters as before. A conversion left pending when the program ends
// (its clerk never saved) is undone too. CI kills at a sample of writes
// spread over each conversion; ZUBO_CONVERSION_KILL_ALL=1 at every one.
class ConversionCrashTest : public DocManTest {
 protected:
  struct Case {
    const char* name;
    std::string causale;  // the source's
    std::string kind;     // the form's kind of the source
    int action;
    std::string closing;  // the closing dialog's kind, when it is one
    // What the clerk does in the new document before its final save.
    std::function<void(MoviformLogic&)> edit;
    std::string stato = "R";  // the source's state
  };

  // The side of the source's causale: "V" sales, "A" purchases.
  static std::string SideOf(const Case& c) { return std::string(1, c.causale[1]); }
  // The first row delivered in part leaves a residual order, or stays in
  // part in the invoice a credit note is made from.
  static void PartDelivered(MoviformLogic& form) {
    ASSERT_TRUE(form.EditQuantity(form.State().ARIGHE[0].recno, 2));
  }
  // One conversion of each kind, the order's with its own edit.
  static std::vector<Case> Cases(std::function<void(MoviformLogic&)> orderEdit) {
    return {
        {"order to DDT", "BVO", "O", kActionToDdt, "", std::move(orderEdit)},
        {"DDT to invoice", "BVD", "D", kActionToInvoice, "", nullptr},
        {"invoice to credit note", "BVF", "F", kActionToClosing, "NOTA DI CREDITO", PartDelivered},
    };
  }

  void Keep() {
    for (const char* folder : {"2024", "data"}) {
      std::filesystem::remove_all(root_.file(std::string("kept-") + folder));
      std::filesystem::copy(root_.file(folder), root_.file(std::string("kept-") + folder),
                            std::filesystem::copy_options::recursive);
    }
  }
  void BackToKept() {
    for (const char* folder : {"2024", "data"}) {
      std::filesystem::remove_all(root_.file(folder));
      std::filesystem::copy(root_.file(std::string("kept-") + folder), root_.file(folder),
                            std::filesystem::copy_options::recursive);
    }
  }
  bool NoteLeft() {
    for (const auto& e : std::filesystem::directory_iterator(root_.file("2024"))) {
      if (e.path().extension() == ".jrn") return true;
    }
    return false;
  }

  // What a user can see of the documents, read back from disk: every live
  // header with its totals, every line, each item's stock and statistics,
  // the per-site stock, the counters.
  std::string Snapshot() {
    std::ostringstream out;
    MOVIDOC m({}, true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.Deleted()) continue;
      out << "H " << m.CAUSALE() << " " << rt::AllTrim(m.STATO()) << " [" << rt::AllTrim(m.NUMPROT()) << "|"
          << rt::AllTrim(m.IDENTIPROT()) << "|" << rt::AllTrim(m.ORDPROT()) << "|" << rt::AllTrim(m.NUMDOC()) << "|"
          << rt::AllTrim(m.ORDIVA()) << "] " << rt::Round(m.IMPORTO(), 2) << " " << rt::Round(m.IVA(), 2) << "\n";
    }
    GIORMAG g({}, true, true);
    for (g.GoTop(); !g.Eof(); g.Skip()) {
      if (g.Deleted()) continue;
      out << "L " << rt::AllTrim(g.CODICE()) << " " << g.QTA() << " " << g.LISTUFF() << " " << rt::AllTrim(g.M())
          << " " << rt::AllTrim(g.NEXTRIG());
      for (const char* f : {"OPROT", "DPROT", "FPROT", "NPROT", "RIFORD"}) out << " " << f << "=" << rt::AllTrim(g.Text(f));
      out << "\n";
    }
    for (const char* item : {"1", "2"}) {
      PrintTo(StockOf(item), &out);
      out << "\n";
    }
    // The due dates, as the agenda asks them.
    duedates::TODO todo({}, true, true);
    for (todo.GoTop(); !todo.Eof(); todo.Skip()) {
      if (todo.Deleted()) continue;
      out << "S " << rt::AllTrim(todo.N_PROT()) << " " << rt::AllTrim(todo.CAUSALE()) << " " << rt::DTOS(todo.DATA())
          << " " << rt::Round(todo.IMPORTO(), 2) << " " << rt::AllTrim(todo.OK()) << "\n";
    }
    warehouse::QTASEDE sites({}, true, true);
    for (sites.GoTop(); !sites.Eof(); sites.Skip()) {
      if (!sites.Deleted()) out << "Q " << rt::AllTrim(sites.CODICE()) << " " << rt::AllTrim(sites.SEDE()) << " " << sites.QTA() << "\n";
    }
    // The protocol (counter 1) is internal: an undone document may leave
    // its gap there, as an abandoned one does. Document and VAT numbers go
    // back.
    NPRO counters({}, true, true);
    for (counters.GoTo(2); !counters.Eof(); counters.Skip()) out << "N " << rt::AllTrim(counters.N()) << "\n";
    return out.str();
  }

  // The conversion, the clerk's edits and, when asked, the final save.
  // "" when the form closed with both documents done; "pending" when there
  // was no final save.
  std::string Convert(const Case& c, uint32_t source, bool finalSave) {
    auto form = Open(source, SideOf(c), c.kind);
    ActionChoice choice = Choice(c.action);
    choice.CDCAUSALE = c.closing;
    GESTIONE(*form, Env(choice));
    if (c.edit) c.edit(*form);
    if (!finalSave) return "pending";
    const std::string saved = form->SaveByKey();
    return saved.empty() && !form->Closed() ? "open" : saved;
  }

  // Items 1 and 2 and a source of each case with a row of each, stored as
  // the form stores them (totals included), each kind's counter at the
  // number the fixture gave them; the folders kept so.
  std::vector<uint32_t> StoredSources(const std::vector<Case>& cases) {
    AddItem("1", 20, 40);
    AddItem("2", 20, 40);
    std::vector<uint32_t> sources;
    for (const Case& c : cases) {
      const std::string mark = c.causale != "BVO" ? "X" : c.stato == "G" ? "" : "O";
      sources.push_back(
          AddDocument(c.causale, c.causale[1] == 'A' ? "VERDI FORNITURE" : "ROSSI SPA", {{"1", 3, 5, "", "I", mark}, {"2", 1, 7, "", "I", mark}}, c.stato));
      SetPaymentAndTotals(sources.back(), "R30", 22, 4.84);
    }
    for (const char* counter : {"VO", "VD", "VF"}) EXPECT_TRUE(FPROT(std::to_string(CounterRecord(counter)), "1"));
    for (size_t i = 0; i < cases.size(); ++i) {
      auto form = Open(sources[i], SideOf(cases[i]), cases[i].kind);
      if (form->SaveByKey(SaveMode::kKeepOpen) != "") return {};
    }
    Keep();
    return sources;
  }

  // The identity of a session of this host whose program has ended.
  static std::string DeadSession() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    const std::string mine = shell::SessionIdentity();
    return mine.substr(0, mine.rfind(':') + 1) + std::to_string(pid);
  }

  // This program's note of the conversion of `source` as the program
  // leaves it when it ends: another's, dead, at the next start.
  void ProgramEnded(uint32_t source) {
    const std::string path = root_.file("2024") + "/conversione" + std::to_string(source) + ".jrn";
    std::string text = testsupport::FileBytes(path);
    const std::string mine = "owner=" + shell::SessionIdentity();
    ASSERT_NE(text.find(mine), std::string::npos);
    text.replace(text.find(mine), mine.size(), "owner=" + DeadSession());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }

  // From the kept folders, the conversion in a child process killed just
  // before its `n`-th write; true when it ended first (no write left).
  bool KilledConverting(const Case& c, uint32_t source, uint64_t n, const std::string& at) {
    BackToKept();
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      testing_support::KillAtWrite(n);
      Convert(c, source, true);
      return 0;
    });
    EXPECT_TRUE(status == std::vector<int>{0} || status == std::vector<int>{-1}) << at;
    return status == std::vector<int>{0};
  }

  // Opens a document as the next start of the program does; what it
  // repaired must leave no note and no warning.
  void OpenAfterCrash(const Case& c, uint32_t source, const std::string& at) {
    sink_.Clear();
    Open(source, SideOf(c), c.kind).reset();
    EXPECT_FALSE(NoteLeft()) << at << ::testing::PrintToString(sink_.Texts(Event::Information));
    const std::vector<std::string> warnings = sink_.Texts(Event::Warning);
    EXPECT_TRUE(warnings.empty()) << at << ": " << ::testing::PrintToString(warnings);
  }

  // From the kept folders, the work and the Esc of `abandon` (true when the
  // form closed; it takes the writes made before the abandon) run whole,
  // every question answered, no note left: `whole` gets the books it leaves.
  // Then the same killed at each write of its abandon in turn (every one
  // with ZUBO_CONVERSION_KILL_ALL=1, else a sample), each followed by the
  // next opening: `after` gets the books then, whether the kill fell on the
  // abandon's first write, and where it fell.
  void KillAtTheWritesOfItsAbandon(const Case& c, uint32_t source, const std::function<bool(uint64_t*)>& abandon,
                                   const std::function<void(const std::string&)>& whole,
                                   const std::function<void(const std::string&, bool, const std::string&)>& after) {
    BackToKept();
    testing_support::StopFailingWrites();
    uint64_t first = 0;
    ASSERT_TRUE(abandon(&first));
    const uint64_t writes = testing_support::WritesSeen();
    ASSERT_EQ(sink_.PendingAnswers(), 0u) << ::testing::PrintToString(sink_.Texts(Event::Question));
    ASSERT_FALSE(NoteLeft());
    whole(Snapshot());
    ASSERT_GT(writes, first + 2);
    const bool everyWrite = testsupport::EnvNumber("ZUBO_CONVERSION_KILL_ALL", 0) != 0;
    const uint64_t step = everyWrite ? 1 : std::max<uint64_t>(1, (writes - first) / 12);
    for (uint64_t n = first + 1; n <= writes && !HasFailure(); n += step) {
      const std::string at = "killed at write " + std::to_string(n) + " of " + std::to_string(writes) +
                             " (the abandon's from " + std::to_string(first + 1) + ")";
      BackToKept();
      const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
        testing_support::KillAtWrite(n);
        abandon(nullptr);
        return 0;
      });
      ASSERT_EQ(status, std::vector<int>{-1}) << at << ": the program was not killed";
      OpenAfterCrash(c, source, at);
      after(Snapshot(), n == first + 1, at);
    }
  }
  // Each case's work and Esc by `abandon`, run whole and then killed at
  // each write of its abandon: the books end as before the work, at once or
  // at the next opening.
  void EachAbandonKilledEndsAsBefore(const std::vector<Case>& cases, const std::vector<uint32_t>& sources,
                                     const std::function<bool(const Case&, uint32_t, uint64_t*)>& abandon) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE(c.name);
      BackToKept();
      const std::string before = Snapshot();
      KillAtTheWritesOfItsAbandon(
          c, sources[i], [&](uint64_t* converted) { return abandon(c, sources[i], converted); },
          [&](const std::string& whole) { ASSERT_EQ(whole, before) << "abandoned whole"; },
          [&](const std::string& now, bool, const std::string& at) { EXPECT_EQ(now, before) << at; });
    }
  }

  // A chain of conversions made in one form: each step's action and what
  // the clerk does in its new document.
  struct ChainStep {
    int action;
    std::string closing;
    std::function<void(MoviformLogic&)> edit;
  };
  inline static const ChainStep kToDdt{kActionToDdt, "", nullptr};
  inline static const ChainStep kToInvoice{kActionToInvoice, "", nullptr};
  inline static const ChainStep kToCreditNote{kActionToClosing, "NOTA DI CREDITO", nullptr};
  struct Chain {
    Case source;  // the source's causale, kind and state
    std::vector<ChainStep> steps;
  };
  static Case From(const char* name, const char* causale, const char* stato) {
    return Case{name, causale, std::string(1, causale[2]), 0, "", nullptr, stato};
  }
  // The form on `source` after every step of `c`, nothing saved between;
  // null when a step made no new document.
  std::unique_ptr<MoviformLogic> ChainInOneForm(const Chain& c, uint32_t source) {
    auto form = Open(source, SideOf(c.source), c.source.kind);
    for (const ChainStep& s : c.steps) {
      ActionChoice choice = Choice(s.action);
      choice.CDCAUSALE = s.closing;
      const std::string kind = form->State().CTIPODOC;
      GESTIONE(*form, Env(choice));
      if (form->Closed() || form->State().CTIPODOC == kind) return nullptr;
      if (s.edit) s.edit(*form);
    }
    return form;
  }
  // The chain `c` from `source` saved by F5 at each step (after the step's
  // edit), each step's form opened on the document the one before made: the
  // books after each step, the source's first; empty when a save was
  // refused or left its form open.
  std::vector<std::string> SavedStepByStep(const Chain& c, uint32_t source) {
    std::vector<std::string> books{Snapshot()};
    uint32_t at = source;
    std::string kind = c.source.kind;
    for (const ChainStep& s : c.steps) {
      auto form = Open(at, SideOf(c.source), kind);
      ActionChoice choice = Choice(s.action);
      choice.CDCAUSALE = s.closing;
      GESTIONE(*form, Env(choice));
      if (s.edit) s.edit(*form);
      const std::string refused = form->SaveByKey();
      EXPECT_EQ(refused, "") << ::testing::PrintToString(sink_.Texts(Event::Error));
      EXPECT_TRUE(form->Closed());
      if (!refused.empty() || !form->Closed()) return {};
      at = form->HeaderRecNo();
      kind = form->State().CTIPODOC;
      books.push_back(Snapshot());
    }
    return books;
  }
  // A form's windows that count in `entries` the entries it proposes.
  static FormUi CountingEntries(int* entries) {
    FormUi ui;
    ui.journalEntry = [entries](const data::DataTable&, int, double, const std::vector<VatGroup>&) { ++*entries; };
    return ui;
  }
  // The printer draws the document's PDF, and says so.
  static DocPrintEnv PdfPrinter() {
    DocPrintEnv printer;
    printer.prdoc = [](std::vector<PrintDoc>& docs, MOVIDOC&, const PrintOptions&, std::vector<std::string> attached) {
      docs[0].pdfFile = "documento.pdf";
      return attached;
    };
    return printer;
  }
  // `form`, opened on `source`, takes the steps of `c` with nothing saved
  // between, the new document of the step `printedAt` printed (on `paper`
  // or previewed) before the next: 0 when done, 1 when a step made no new
  // document, 2 when the print did not take.
  int ChainPrintedAt(MoviformLogic& form, const Chain& c, uint32_t source, size_t printedAt, bool paper) {
    form.Open(Params(SideOf(c.source), c.source.kind, source));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      ActionChoice choice = Choice(c.steps[i].action);
      choice.CDCAUSALE = c.steps[i].closing;
      const std::string was = form.State().CTIPODOC;
      GESTIONE(form, Env(choice));
      if (form.Closed() || form.State().CTIPODOC == was) return 1;
      if (i != printedAt) continue;
      ActionChoice print = Choice(kActionPrint);
      print.LSTAMPA = paper;
      DocManEnv env = Env(print);
      env.print = [](MoviformLogic& f, const ActionChoice& chosen) { PrintDocument(f, chosen, PdfPrinter()); };
      GESTIONE(form, env);
      if (!form.IssuedConversionPending()) return 2;
    }
    return 0;
  }
};

TEST_F(ConversionCrashTest, AConversionKilledAtAnyWriteIsWholeOrUndoneAtTheNextOpening) {
  shell::Glob().settings.giacenzaMeno = true;
  const bool everyWrite = testsupport::EnvNumber("ZUBO_CONVERSION_KILL_ALL", 0) != 0;
  // The first row delivered in part leaves a residual order; a row typed
  // into the new document moves its own stock.
  auto partAndTyped = [this](MoviformLogic& form) {
    FormState& st = form.State();
    ASSERT_TRUE(form.EditQuantity(st.ARIGHE[0].recno, 2));
    sink_.AnswerNext(true);  // the new document belongs to the source's group
    ASSERT_TRUE(form.SALVARIGA(Code("2"), 1, 5)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  };
  std::vector<Case> cases = Cases(partAndTyped);
  // A quote, confirmed by its delivery: undone, it is a quote again.
  cases.push_back({"quote to DDT", "BVO", "O", kActionToDdt, "", partAndTyped, "G"});
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    BackToKept();
    const std::string before = Snapshot();
    testing_support::StopFailingWrites();
    ASSERT_EQ(Convert(c, sources[i], true), "") << ::testing::PrintToString(sink_.Texts(Event::Error));
    const uint64_t writes = testing_support::WritesSeen();
    ASSERT_FALSE(NoteLeft());
    const std::string done = Snapshot();
    ASSERT_NE(done, before);
    // Left pending when the program ends: undone whole.
    BackToKept();
    ASSERT_EQ(testing_support::RunTogether(1, [&](int) { return Convert(c, sources[i], false) == "pending" ? 0 : 1; }),
              std::vector<int>{0});
    OpenAfterCrash(c, sources[i], "left pending");
    EXPECT_EQ(Snapshot(), before) << "left pending";
    // Every write in the long run; a sample spread over the work in CI.
    const uint64_t step = everyWrite ? 1 : std::max<uint64_t>(1, writes / 9);
    int undone = 0, whole = 0;
    for (uint64_t n = 1;; n += step) {
      const std::string at = "killed at write " + std::to_string(n) + " of " + std::to_string(writes);
      const bool ended = KilledConverting(c, sources[i], n, at);
      OpenAfterCrash(c, sources[i], at);
      const std::string now = Snapshot();
      if (now == before) {
        ++undone;
      } else {
        ++whole;
        EXPECT_EQ(now, done) << at << "\nbefore:\n" << before;
      }
      if (HasFailure() || ended) break;
    }
    EXPECT_GT(undone, 3);
    EXPECT_GE(whole, 1);
  }
}

// A chain of conversions made in one form (an order into its DDT, the DDT
// into its invoice, the invoice into its credit note), nothing saved
// between, ends at its final save as the same chain saved step by step:
// documents, rows, stock, committed quantities, due dates (an invoice's made
// before its credit note lowers them, whatever it came from), per-site rows
// and counters;
// no note is left, and the next start, another process, undoes nothing. Left
// pending by the program, or killed at any write of it, the next start
// undoes the chain whole, the last conversion first, or finds it done.
TEST_F(ConversionCrashTest, AChainOfConversionsInOneFormEndsAsTheSameChainSavedStepByStep) {
  shell::Glob().settings.giacenzaMeno = true;
  shell::Glob().settings.scadenze = true;
  const bool everyWrite = testsupport::EnvNumber("ZUBO_CONVERSION_KILL_ALL", 0) != 0;
  const std::vector<Chain> chains = {
      {From("order to DDT to invoice", "BVO", "R"), {kToDdt, kToInvoice}},
      {From("order to DDT in part to invoice", "BVO", "R"), {{kActionToDdt, "", PartDelivered}, kToInvoice}},
      {From("quote to DDT to invoice", "BVO", "G"), {kToDdt, kToInvoice}},
      {From("DDT to invoice to credit note", "BVD", "R"), {kToInvoice, kToCreditNote}},
      {From("order to invoice to credit note", "BVO", "R"), {kToInvoice, kToCreditNote}},
      {From("order to DDT to invoice to credit note", "BVO", "R"), {kToDdt, kToInvoice, kToCreditNote}},
      {From("purchase DDT to invoice to credit note", "BAD", "R"), {kToInvoice, kToCreditNote}},
  };
  std::vector<Case> cases;
  for (const Chain& c : chains) cases.push_back(c.source);
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), chains.size());
  // The chain in one form; with `finalSave`, its final save. 0 when every
  // step was made (and the form closed by the final save).
  auto inOneForm = [this](const Chain& c, uint32_t source, bool finalSave) {
    auto form = ChainInOneForm(c, source);
    if (!form) return 1;
    if (!finalSave) return 0;
    return form->SaveByKey().empty() && form->Closed() ? 0 : 2;
  };
  for (size_t i = 0; i < chains.size(); ++i) {
    const Chain& c = chains[i];
    SCOPED_TRACE(c.source.name);
    BackToKept();
    // Step by step, each new document saved before it is converted.
    const std::vector<std::string> books = SavedStepByStep(c, sources[i]);
    ASSERT_FALSE(books.empty());
    const std::string& before = books.front();
    ASSERT_FALSE(NoteLeft());
    const std::string& stepByStep = books.back();
    // In one form: no note outlives the final save.
    BackToKept();
    testing_support::StopFailingWrites();
    ASSERT_EQ(inOneForm(c, sources[i], true), 0) << ::testing::PrintToString(sink_.Texts(Event::Error));
    const uint64_t writes = testing_support::WritesSeen();
    EXPECT_FALSE(NoteLeft());
    EXPECT_EQ(Snapshot(), stepByStep) << "in one form";
    // The same by a program that then ends: the next start undoes nothing.
    BackToKept();
    ASSERT_EQ(testing_support::RunTogether(1, [&](int) { return inOneForm(c, sources[i], true); }),
              std::vector<int>{0});
    OpenAfterCrash(c.source, sources[i], "after the final save");
    EXPECT_EQ(Snapshot(), stepByStep) << "in one form, after the next start";
    // Left before the final save: undone whole at the next start.
    BackToKept();
    ASSERT_EQ(testing_support::RunTogether(1, [&](int) { return inOneForm(c, sources[i], false); }),
              std::vector<int>{0});
    OpenAfterCrash(c.source, sources[i], "left pending");
    EXPECT_EQ(Snapshot(), before) << "left pending";
    // Killed at any write: undone whole, or done whole.
    const uint64_t step = everyWrite ? 1 : std::max<uint64_t>(1, writes / 9);
    for (uint64_t n = 1; n <= writes && !HasFailure(); n += step) {
      const std::string where = "killed at write " + std::to_string(n) + " of " + std::to_string(writes);
      BackToKept();
      const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
        testing_support::KillAtWrite(n);
        return inOneForm(c, sources[i], true);
      });
      ASSERT_TRUE(status == std::vector<int>{-1} || status == std::vector<int>{0}) << where;
      OpenAfterCrash(c.source, sources[i], where);
      const std::string now = Snapshot();
      if (now != before) {
        EXPECT_EQ(now, stepByStep) << where << "\nbefore:\n" << before;
      }
    }
  }
}

// A payment taken from the form of a conversion whose final save has not
// come (an order's invoice, a DDT's, or the invoice at the end of a chain
// made in one form) completes the conversion first, as a save would: the
// sources fulfilled, the due dates made, nothing left noted, and the books
// those of the same documents saved one at a time and then paid from the
// invoice's form.
TEST_F(ConversionCrashTest, APaymentFromAConversionsFormCompletesItFirst) {
  shell::Glob().settings.giacenzaMeno = true;
  shell::Glob().settings.scadenze = true;
  const std::vector<Chain> chains = {
      {From("order to invoice", "BVO", "R"), {kToInvoice}},
      {From("DDT to invoice", "BVD", "R"), {kToInvoice}},
      {From("order to DDT to invoice", "BVO", "R"), {kToDdt, kToInvoice}},
  };
  std::vector<Case> cases;
  for (const Chain& c : chains) cases.push_back(c.source);
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), chains.size());
  ActionChoice pay = Choice(kActionConfirmOrPay);
  pay.LPAGA = true;
  pay.NIMPOPAG = 10;
  pay.DPAGA = shell::DEMODAY();
  for (size_t i = 0; i < chains.size(); ++i) {
    const Chain& c = chains[i];
    SCOPED_TRACE(c.source.name);
    BackToKept();
    uint32_t at = sources[i];
    std::string kind = c.source.kind;
    for (const ChainStep& s : c.steps) {
      auto form = Open(at, "V", kind);
      ActionChoice choice = Choice(s.action);
      GESTIONE(*form, Env(choice));
      ASSERT_EQ(form->SaveByKey(), "") << ::testing::PrintToString(sink_.Texts(Event::Error));
      at = form->HeaderRecNo();
      kind = form->State().CTIPODOC;
    }
    PayByForm(at, pay.NIMPOPAG, pay.DPAGA);
    const std::string stepByStep = Snapshot();
    BackToKept();
    auto form = ChainInOneForm(c, sources[i]);
    ASSERT_NE(form, nullptr);
    GESTIONE(*form, Env(pay));
    EXPECT_TRUE(form->Closed());
    EXPECT_FALSE(NoteLeft());
    EXPECT_EQ(Snapshot(), stepByStep);
    // Nothing for the next start to undo.
    OpenAfterCrash(c.source, sources[i], "after the payment");
    EXPECT_EQ(Snapshot(), stepByStep) << "after the next start";
  }
}

// A chain made in one form whose last document the clerk prints before its
// final save, on paper or previewed (an invoice printed on paper stays
// unmarked and open to changes, a DDT previewed too), is done whole when he
// then leaves it, by F5 or by Esc: the same books as the chain saved step by
// step, every entry of the chain proposed, earliest first, no note left,
// and the next start, another process, undoes nothing (a printed document
// is never taken back); the mark is the print's own. A program killed
// right after the print leaves it to the next start, which ends the chain
// as the final save would: the same books again.
TEST_F(ConversionCrashTest, AChainPrintedBeforeItsFinalSaveIsDoneWholeWhenLeft) {
  shell::Glob().settings.giacenzaMeno = true;
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.autoC = true;
  struct Printed {
    Chain chain;
    int entries;  // the entries the chain's invoices and credit notes ask for
  };
  const std::vector<Printed> printed = {
      {{From("DDT to invoice", "BVD", "R"), {kToInvoice}}, 1},
      {{From("order to DDT to invoice", "BVO", "R"), {kToDdt, kToInvoice}}, 1},
      {{From("order to invoice", "BVO", "R"), {kToInvoice}}, 1},
      {{From("DDT to invoice to credit note", "BVD", "R"), {kToInvoice, kToCreditNote}}, 2},
      {{From("order to DDT", "BVO", "R"), {kToDdt}}, 0},
  };
  std::vector<Case> cases;
  for (const Printed& p : printed) cases.push_back(p.chain.source);
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), printed.size());
  for (size_t i = 0; i < printed.size(); ++i) {
    const Chain& c = printed[i].chain;
    SCOPED_TRACE(c.source.name);
    BackToKept();
    const std::vector<std::string> books = SavedStepByStep(c, sources[i]);
    ASSERT_FALSE(books.empty());
    const std::string stepByStep = books.back();
    enum class Left { kF5, kEsc, kKilled };
    for (const auto& [left, paper] : {std::pair{Left::kF5, false}, std::pair{Left::kEsc, false},
                                      std::pair{Left::kEsc, true}, std::pair{Left::kF5, true},
                                      std::pair{Left::kKilled, true}, std::pair{Left::kKilled, false}}) {
      const bool killed = left == Left::kKilled;
      SCOPED_TRACE(std::string(left == Left::kF5 ? "F5" : left == Left::kEsc ? "Esc" : "killed") +
                   (paper ? ", on paper" : ", previewed"));
      BackToKept();
      // In a program that then ends: 10 + the entries proposed once the
      // form closed; below 10 where the road stopped.
      const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
        int entries = 0;
        MoviformLogic form(CountingEntries(&entries));
        if (const int stopped = ChainPrintedAt(form, c, sources[i], c.steps.size() - 1, paper)) return stopped;
        if (killed) ::kill(::getpid(), SIGKILL);
        if (left == Left::kEsc) {
          form.ABBANDONA();
        } else {
          form.SaveKey();
        }
        return form.Closed() ? 10 + entries : 3;
      });
      EXPECT_EQ(status, std::vector<int>{killed ? -1 : 10 + printed[i].entries});
      if (killed) {
        // The next start, a process of its own, completes the printed
        // document, a credit note as any other: the print took its rows as
        // its own. An invoice or credit note so completed is told not in
        // the books yet, with the road that puts it there; a DDT asks for no
        // entry.
        const bool asksEntry = printed[i].entries > 0;
        EXPECT_EQ(testing_support::RunTogether(
                      1,
                      [asksEntry](int) {
                        const ConversionRepair r = RepairPendingConversions();
                        if (!r.failed.empty() || r.done.size() != 1u) return 1;
                        const bool toldEntry =
                            r.done[0].find("Non è ancora registrato in Prima Nota: si registra "
                                           "aprendolo e salvandolo (F5)") != std::string::npos;
                        return toldEntry == asksEntry ? 0 : 2;
                      }),
                  std::vector<int>{0});
      }
      OpenAfterCrash(c.source, sources[i], "printed, then left");
      EXPECT_EQ(Snapshot(), stepByStep);
      MOVIDOC m({}, true, true);
      ASSERT_TRUE(m.GoTo(m.LastRec()));
      EXPECT_FALSE(m.Deleted());
      // A DDT is issued by its print on paper, an invoice or credit note by its preview.
      const bool ddt = CausaleKind(m.CAUSALE()) == 'D';
      EXPECT_EQ(rt::AllTrim(m.ST2()), paper == ddt ? kPrintedMark : "");
    }
  }
}

// A chain made in one form whose document of its first step was printed
// (on paper or previewed) before the chain went on: that document has left
// the firm. Left by Esc, it stays as a save at its step leaves it (the books
// those of the chain saved step by step up to it, its entry proposed as the
// form closes), and what was made after it goes back only after the clerk's
// Yes; his No keeps the form open, and F5 then ends the whole chain. A print
// that issued its document (a DDT's on paper, an invoice's preview) made the
// form read-only: the next document made in it is editable all the same.
// Each walk a program that then ends; no note is left, and the next start,
// another process, undoes nothing. Killed instead of leaving, the next
// start gives back what came after the printed document and keeps that one
// as its step completed it, nothing counted twice: the same books again.
TEST_F(ConversionCrashTest, ADocumentPrintedAtAnEarlierStepOfAChainStaysWhenTheChainIsLeft) {
  shell::Glob().settings.giacenzaMeno = true;
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.autoC = true;
  const std::vector<Chain> chains = {
      {From("DDT to invoice to credit note", "BVD", "R"), {kToInvoice, kToCreditNote}},
      {From("order to DDT to invoice", "BVO", "R"), {kToDdt, kToInvoice}},
  };
  constexpr char kLeaveClosing[] = "Confermi l'abbandono della chiusura movimento ?";
  constexpr char kLeaveInvoicing[] = "Confermi l'abbandono della fatturazione del DDT ?";
  struct Left {
    size_t chain;
    bool paper;
    std::string question;  // what Esc asks
    size_t kept;           // the steps whose documents stay after a Yes
    int entries;           // the entries then proposed
    int allEntries;        // those of the whole chain
  };
  const std::vector<Left> lefts = {
      {0, true, kLeaveClosing, 1, 1, 2},
      {0, false, kLeaveClosing, 1, 1, 2},
      {1, true, kLeaveInvoicing, 1, 0, 1},
      {1, false, kLeaveInvoicing, 1, 0, 1},
  };
  std::vector<Case> cases;
  for (const Chain& c : chains) cases.push_back(c.source);
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), chains.size());
  std::vector<std::vector<std::string>> stepByStep;
  for (size_t i = 0; i < chains.size(); ++i) {
    BackToKept();
    stepByStep.push_back(SavedStepByStep(chains[i], sources[i]));
    ASSERT_EQ(stepByStep.back().size(), chains[i].steps.size() + 1);
  }
  enum class Then { kYes, kNo, kKilled };
  for (const Left& l : lefts) {
    for (const Then then : {Then::kYes, Then::kNo, Then::kKilled}) {
      const Chain& c = chains[l.chain];
      const bool yes = then == Then::kYes;
      SCOPED_TRACE(std::string(c.source.name) + (l.paper ? ", on paper" : ", previewed") +
                   (yes ? ", Yes" : then == Then::kNo ? ", No" : ", killed"));
      BackToKept();
      sink_.Clear();
      // 10 + the entries proposed once the form closed at Esc, 20 + those
      // once F5 closed it after a No; below 10 where the road stopped.
      const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
        int entries = 0;
        MoviformLogic form(CountingEntries(&entries));
        if (const int stopped = ChainPrintedAt(form, c, sources[l.chain], 0, l.paper)) return stopped;
        if (then == Then::kKilled) ::kill(::getpid(), SIGKILL);
        sink_.Clear();
        sink_.AnswerNext(yes);
        form.ABBANDONA();
        if (sink_.Texts(Event::Question) != std::vector<std::string>{l.question}) return 3;
        if (yes) return form.Closed() ? 10 + entries : 4;
        if (form.Closed()) return 5;
        form.SaveKey();
        return form.Closed() ? 20 + entries : 6;
      });
      EXPECT_EQ(status, std::vector<int>{yes ? 10 + l.entries : then == Then::kNo ? 20 + l.allEntries : -1});
      OpenAfterCrash(c.source, sources[l.chain], "printed, then left");
      EXPECT_EQ(Snapshot(), stepByStep[l.chain][then == Then::kNo ? c.steps.size() : l.kept]);
    }
  }
}

// A DDT turned into its invoice in one form, the invoice completed on the
// way by the start of its credit note, and that credit note refused: left
// by Esc, the invoice never stands stored without what its save makes.
// Refused at its start (the clerk's No to the protocol date) or refused its
// numbers (another workstation holds the protocol), the credit note goes
// back at once and the form stands on the completed invoice, which leaving
// keeps with its due dates, its entry proposed and its chain ended.
TEST_F(ConversionCrashTest, AnInvoiceCompletedOnTheWayIsLeftWholeWhenItsCreditNoteIsRefused) {
  shell::Glob().settings.giacenzaMeno = true;
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.autoC = true;
  data::testsupport::VirtualClock clock;  // the save's wait for the counter costs no real time
  const data::ScopedRetryClock waits(clock);
  const std::vector<uint32_t> sources = StoredSources({From("DDT", "BVD", "R")});
  ASSERT_EQ(sources.size(), 1u);
  ActionChoice credit = Choice(kActionToClosing);
  credit.CDCAUSALE = "NOTA DI CREDITO";
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "refused at its start" : "refused its numbers");
    BackToKept();
    sink_.Clear();
    std::vector<uint32_t> proposed;
    FormUi ui;
    ui.journalEntry = [&proposed](const data::DataTable& h, int, double, const std::vector<VatGroup>&) {
      proposed.push_back(h.RecNo());
    };
    MoviformLogic form(ui);
    form.Open(Params("V", "D", sources[0]));
    GESTIONE(form, Env(Choice(kActionToInvoice)));
    ASSERT_EQ(form.State().CCAUS, "BVF");
    const uint32_t invoice = form.HeaderRecNo();
    if (kept) {
      form.State().ctl.CDATAPROT = rt::Date::FromYmd(shell::DEMODAY().Year() - 1, 12, 20);
      sink_.AnswerNext(true);   // the protocol date of another year, kept at the command's save
      sink_.AnswerNext(false);  // not at the credit note's start
      GESTIONE(form, Env(credit));
    } else {
      testing_support::HoldingProcess other(HoldProtocolCounter);
      ASSERT_TRUE(other.ready());
      GESTIONE(form, Env(credit));
    }
    ASSERT_FALSE(form.Closed());
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    EXPECT_EQ(form.State().CCAUS, "BVF");
    EXPECT_EQ(form.HeaderRecNo(), invoice);
    form.ABBANDONA();
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    EXPECT_FALSE(NoteLeft());
    MOVIDOC m({}, true, true);
    ASSERT_TRUE(m.GoTo(invoice));
    EXPECT_FALSE(m.Deleted());
    EXPECT_FALSE(Agenda(m.NUMPROT()).empty());
    EXPECT_EQ(proposed, std::vector<uint32_t>{invoice});
    ASSERT_TRUE(m.GoTo(sources[0]));
    EXPECT_EQ(rt::AllTrim(m.STATO()), "V");
  }
}

// A chain of conversions made in one form ends with its last conversion
// when the clerk leaves it by Esc: given back with it after his Yes, the
// last first (a credit note's chain, a DDT's invoice, whose due dates and
// entry only its save makes, alone or at a chain's end), killed at any write
// of that abandon the next start ending it as before the chain. Told No, the
// form stays open on it, nothing given back.
TEST_F(ConversionCrashTest, AChainLeftByEscEndsAsItsLastConversion) {
  shell::Glob().settings.giacenzaMeno = true;
  shell::Glob().settings.scadenze = true;
  const std::vector<Chain> chains = {
      {From("DDT to invoice to credit note", "BVD", "R"), {kToInvoice, kToCreditNote}},
      {From("order to invoice to credit note", "BVO", "R"), {kToInvoice, kToCreditNote}},
      {From("order to DDT in part to invoice to credit note", "BVO", "R"),
       {{kActionToDdt, "", PartDelivered}, kToInvoice, kToCreditNote}},
      {From("order to DDT to invoice", "BVO", "R"), {kToDdt, kToInvoice}},
      {From("DDT to invoice", "BVD", "R"), {kToInvoice}},
  };
  std::vector<Case> cases;
  for (const Chain& c : chains) cases.push_back(c.source);
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), chains.size());
  // The chain, then Esc and its question answered Yes.
  auto chainAndAbandon = [&](const Case& c, uint32_t source, uint64_t* before) {
    const auto chain = std::find_if(chains.begin(), chains.end(),
                                    [&](const Chain& k) { return std::string_view(k.source.name) == c.name; });
    auto form = ChainInOneForm(*chain, source);
    if (!form) return false;
    if (before != nullptr) *before = testing_support::WritesSeen();
    sink_.AnswerNext(true);
    form->ABBANDONA();
    return form->Closed();
  };
  EachAbandonKilledEndsAsBefore(cases, sources, chainAndAbandon);
  // Told No, each stays open on its last document, given back nothing (in a
  // program that then ends, leaving its chain for the next start).
  for (size_t i = 0; i < chains.size(); ++i) {
    SCOPED_TRACE(chains[i].source.name);
    BackToKept();
    const auto toldNo = [&](int) {
      auto form = ChainInOneForm(chains[i], sources[i]);
      if (!form) return 1;
      const uint32_t last = form->HeaderRecNo();
      const std::string made = Snapshot();
      sink_.Clear();
      sink_.AnswerNext(false);
      form->ABBANDONA();
      if (sink_.Texts(Event::Question).size() != 1) return 2;
      return !form->Closed() && form->HeaderRecNo() == last && Snapshot() == made && NoteLeft() ? 0 : 3;
    };
    EXPECT_EQ(testing_support::RunTogether(1, toldNo), std::vector<int>{0});
  }
}

// A conversion left by Esc (an order's DDT with a row typed, a quote's
// likewise, an invoice's credit note with a row changed) takes back its
// writes as it ends; killed
// at any write of that abandon, the next opening finishes the undo: the
// books end as before the conversion, never given back twice (stock never
// taken returned, the invoice's row grown).
TEST_F(ConversionCrashTest, AConversionAbandonedAndKilledAtAnyWriteOfItsAbandonEndsAsBefore) {
  shell::Glob().settings.giacenzaMeno = true;
  auto partAndTyped = [this](MoviformLogic& form) {
    ASSERT_TRUE(form.EditQuantity(form.State().ARIGHE[0].recno, 2));
    sink_.AnswerNext(true);  // the new document belongs to the source's group
    ASSERT_TRUE(form.SALVARIGA(Code("2"), 1, 5)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  };
  std::vector<Case> cases = Cases(partAndTyped);
  cases.erase(cases.begin() + 1);  // a DDT's invoice left is kept: no conversion to abandon
  // A quote, confirmed by its delivery: left, it is a quote again.
  cases.push_back({"quote to DDT", "BVO", "O", kActionToDdt, "", partAndTyped, "G"});
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), cases.size());
  // The conversion and the clerk's edits, then Esc and its questions
  // answered Yes (an order's delivery asks whether its changed document
  // goes too; a credit note's rows are the invoice's, taken back whole
  // without a second question); the writes made before the abandon.
  auto convertAndAbandon = [this](const Case& c, uint32_t source, uint64_t* before) {
    auto form = Open(source, "V", c.kind);
    ActionChoice choice = Choice(c.action);
    choice.CDCAUSALE = c.closing;
    GESTIONE(*form, Env(choice));
    if (c.edit) c.edit(*form);
    if (before != nullptr) *before = testing_support::WritesSeen();
    sink_.AnswerNext(true);
    if (c.closing.empty()) sink_.AnswerNext(true);
    form->ABBANDONA();
    return form->Closed();
  };
  EachAbandonKilledEndsAsBefore(cases, sources, convertAndAbandon);
}

// A stored document whose rows were changed and left by Esc (a DDT turned
// into its invoice with a row typed; a stored invoice with a row changed
// and one typed) undoes the changes as it ends; killed at any write of that
// abandon, the next opening ends it as before the changes (the DDT's
// invoice undone whole, as its conversion is) or as the abandon leaves it:
// never a row standing whose stock was given back, nothing given back twice.
// A program that ended before the Esc has its changes given back at the
// next start, told.
TEST_F(ConversionCrashTest, AStoredDocumentsChangesAbandonedAndKilledAtAnyWriteEndAsBeforeThem) {
  shell::Glob().settings.giacenzaMeno = true;
  const std::vector<Case> cases = {
      {"DDT turned into its invoice, a row typed", "BVD", "D", kActionToInvoice, "",
       [this](MoviformLogic& form) {
         sink_.AnswerNext(true);  // the invoice belongs to the DDT's group
         ASSERT_TRUE(form.SALVARIGA(Code("2"), 1, 5)) << ::testing::PrintToString(sink_.Texts(Event::Error));
       }},
      {"stored invoice, a row changed and one typed", "BVF", "F", 0, "",
       [this](MoviformLogic& form) {
         ASSERT_TRUE(form.EditQuantity(form.State().ARIGHE[0].recno, 2));
         ASSERT_TRUE(form.SALVARIGA(Code("2"), 1, 5)) << ::testing::PrintToString(sink_.Texts(Event::Error));
       }},
  };
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), cases.size());
  // The changes, then Esc and its question answered Yes; the writes made
  // before the abandon.
  auto changeAndAbandon = [this](const Case& c, uint32_t source, uint64_t* before) {
    auto form = Open(source, "V", c.kind);
    if (c.action != 0) GESTIONE(*form, Env(Choice(c.action)));
    c.edit(*form);
    if (before != nullptr) *before = testing_support::WritesSeen();
    sink_.AnswerNext(true);  // "Il documento è stato modificato. Sei sicuro di abbandonare le modifiche ?"
    form->ABBANDONA();
    return form->Closed();
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    BackToKept();
    const std::string before = Snapshot();
    // The changes of a program that ended without Esc: the next start gives
    // them back, as the abandon would, and says so.
    ASSERT_EQ(testing_support::RunTogether(1, [&](int) {
                auto form = Open(sources[i], "V", c.kind);
                if (c.action != 0) GESTIONE(*form, Env(Choice(c.action)));
                c.edit(*form);
                return 0;
              }),
              std::vector<int>{0});
    OpenAfterCrash(c, sources[i], "ended without Esc");
    EXPECT_EQ(Snapshot(), before) << "ended without Esc";
    const std::vector<std::string> told = sink_.Texts(Event::Information);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].starts_with(c.action != 0 ? "Conversione interrotta del documento "
                                                  : "Modifiche interrotte del documento "))
        << told[0];
    EXPECT_TRUE(told[0].ends_with(c.action != 0 ? ": annullata, il documento è tornato com'era."
                                                : ": annullate, il documento è tornato come all'ultimo salvataggio."))
        << told[0];
    std::string abandoned;
    KillAtTheWritesOfItsAbandon(
        c, sources[i], [&](uint64_t* changed) { return changeAndAbandon(c, sources[i], changed); },
        [&](const std::string& whole) { abandoned = whole; },
        [&](const std::string& now, bool, const std::string& at) {
          EXPECT_TRUE(now == before || now == abandoned)
              << at << "\n" << now << "before:\n" << before << "abandoned:\n" << abandoned;
        });
  }
}

// A new document typed and never saved by F5 (a supplier's invoice, a
// sales invoice: each row stored as typed, its stock moved), the program
// ended with its form open: the next start gives it back whole, as Esc and
// Yes would (its header and rows gone, the stock and the counters as
// before), and says so.
TEST_F(ConversionCrashTest, ANewDocumentOfAProgramEndedWhileTypedIsGivenBackAtTheNextStart) {
  shell::Glob().settings.giacenzaMeno = true;
  StoredSources({});
  for (const std::string side : {"A", "V"}) {
    SCOPED_TRACE(side);
    BackToKept();
    const std::string before = Snapshot();
    ASSERT_EQ(testing_support::RunTogether(1, [&](int) {
                MoviformLogic form;
                form.Open(Params(side, "F"));
                testsupport::TypeHeader(form, nullptr, side == "A" ? "6" : "", side == "A" ? "VERDI FORNITURE" : "ROSSI SPA", "");
                return form.SALVARIGA(Code("1"), 3, 5) && form.SALVARIGA(Code("2"), 1, 7) ? 0 : 1;
              }),
              std::vector<int>{0});
    ASSERT_NE(Snapshot(), before);
    sink_.Clear();
    RepairConversionsOnOpening();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(NoteLeft());
    const std::vector<std::string> told = sink_.Texts(Event::Information);
    ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Warning));
    EXPECT_TRUE(told[0].starts_with("Documento interrotto ")) << told[0];
    EXPECT_TRUE(told[0].ends_with(": annullato, non era ancora stato salvato.")) << told[0];
  }
}

// A stored invoice changed (a row typed, one changed in quantity and
// switched to its item's other unit, one repriced and removed), then Esc
// with the disk full from the abandon's first write: the abandon does not
// begin, the form stays open on the changes; once the disk has room again
// the clerk's next Esc undoes them, and the next start finds nothing left to
// do. Neither is the clerk told of a repair that the next start would not
// make.
TEST_F(ConversionCrashTest, AnAbandonThatCannotBeginOnAFullDiskKeepsTheFormOpenUntilItCan) {
  shell::Glob().settings.giacenzaMeno = true;
  const Case c{"stored invoice", "BVF", "F", 0, "", nullptr};
  const std::vector<uint32_t> sources = StoredSources({c});
  ASSERT_EQ(sources.size(), 1u);
  items::ITEMS it;
  it.SetOrder("CODICE");
  ASSERT_TRUE(it.Seek(db::Value(rt::PadR(Code("2"), 20))) && it.RLock());
  ASSERT_TRUE(it.UNITA2("CF") && it.UCONV(0.3) && it.Commit());
  it.Unlock();
  const std::string before = Snapshot();
  const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
    auto form = Open(sources[0], "V", "F");
    const uint32_t first = form->State().ARIGHE[0].recno, second = form->State().ARIGHE[1].recno;
    if (!form->SALVARIGA(Code("2"), 1, 5) || !form->EditQuantity(second, 2)) return 1;
    form->UMS(second);
    if (!form->EditPrice(first, 9, "5")) return 1;
    sink_.AnswerNext(true);
    form->RIMUOVI(first);
    sink_.Clear();
    testing_support::FailWritesFrom(1, ENOSPC);
    sink_.AnswerNext(true);
    form->ABBANDONA();
    testing_support::StopFailingWrites();
    if (form->Closed() || sink_.Texts(Event::Warning).size() != 1) return 2;
    sink_.AnswerNext(true);
    form->ABBANDONA();
    return form->Closed() && sink_.Texts(Event::Warning).size() == 1 ? 0 : 3;
  });
  EXPECT_EQ(status, std::vector<int>{0});
  EXPECT_EQ(Snapshot(), before);
  OpenAfterCrash(c, sources[0], "the next start");
  EXPECT_EQ(Snapshot(), before);
}

// A stored invoice changed (a row typed, one changed in quantity, one
// repriced and removed), then Esc with the disk full from one write of the
// abandon on, the program ending so: whichever write the disk first
// refuses (a record's, its index's, the note's), the next start leaves the
// document and its stock as before the changes, nothing given back twice.
TEST_F(ConversionCrashTest, AnAbandonCutByAFullDiskAtAnyWriteEndsAsBeforeAtTheNextStart) {
  shell::Glob().settings.giacenzaMeno = true;
  const Case c{"stored invoice", "BVF", "F", 0, "", nullptr};
  const std::vector<uint32_t> sources = StoredSources({c});
  ASSERT_EQ(sources.size(), 1u);
  const std::string before = Snapshot();
  // The changes and Esc, the disk full from the abandon's `full`-th write
  // (none when 0); the writes the changes made.
  auto changeAndAbandon = [&](uint64_t full, uint64_t* changed) {
    auto form = Open(sources[0], "V", "F");
    const uint32_t first = form->State().ARIGHE[0].recno, second = form->State().ARIGHE[1].recno;
    if (!form->SALVARIGA(Code("2"), 1, 5) || !form->EditQuantity(second, 2) || !form->EditPrice(first, 9, "5"))
      return false;
    sink_.AnswerNext(true);
    form->RIMUOVI(first);
    if (changed != nullptr) *changed = testing_support::WritesSeen();
    if (full != 0) testing_support::FailWritesFrom(full, ENOSPC);
    sink_.AnswerNext(true);
    form->ABBANDONA();
    if (full == 0 || form->Closed()) return form->Closed();
    // Refused before it began, the form stays open on the changes: the
    // clerk's next Esc, the disk with room again, undoes them.
    testing_support::StopFailingWrites();
    sink_.AnswerNext(true);
    form->ABBANDONA();
    return form->Closed();
  };
  testing_support::StopFailingWrites();
  uint64_t changed = 0;
  ASSERT_TRUE(changeAndAbandon(0, &changed));
  const uint64_t writes = testing_support::WritesSeen() - changed;
  ASSERT_FALSE(NoteLeft());
  ASSERT_EQ(Snapshot(), before) << "abandoned whole";
  ASSERT_GT(writes, 20u);
  // Every write in the long run; in CI those of the rows, which come last
  // (after the stock's): a record on disk whose index write fails.
  const bool everyWrite = testsupport::EnvNumber("ZUBO_CONVERSION_KILL_ALL", 0) != 0;
  for (uint64_t n = everyWrite ? 1 : writes - writes * 2 / 5; n <= writes && !HasFailure(); ++n) {
    const std::string at = "disk full from write " + std::to_string(n) + " of the abandon's " + std::to_string(writes);
    BackToKept();
    ASSERT_EQ(testing_support::RunTogether(1, [&](int) { return changeAndAbandon(n, nullptr) ? 0 : 1; }),
              std::vector<int>{0})
        << at;
    OpenAfterCrash(c, sources[0], at);
    EXPECT_EQ(Snapshot(), before) << at;
  }
}

// After a conversion killed at any write, the next road is the lists'
// deletion of its new document: the conversion left is undone first (or
// stands whole, and the deletion takes the document away as it would any),
// never a deletion over a half-made document that takes the source's rows
// with it. A kill that falls between a write's note and the write, an item's
// stock then moved by a sale on another workstation, gives back only what
// was written: the sale stays whole.
TEST_F(ConversionCrashTest, AConversionKilledThenDeletedFromTheListEndsAsBeforeOrAsADeletion) {
  shell::Glob().settings.giacenzaMeno = true;
  const bool everyWrite = testsupport::EnvNumber("ZUBO_CONVERSION_KILL_ALL", 0) != 0;
  const std::vector<Case> cases = Cases(PartDelivered);
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), cases.size());
  // Another workstation's till sells 5 pieces of item `code`, at 10 each
  // (no conversion here moves 5: the record tells a write made from one
  // that was not).
  auto sell = [](const std::string& code) {
    ASSERT_EQ(testing_support::RunTogether(1, [&](int) {
                items::ITEMS it;
                it.SetOrder("CODICE");
                if (!it.Seek(db::Value(rt::PadR(Code(code), 20))) || !data::LOCKR(it, 1)) return 1;
                const bool ok = it.GIACENZA(it.GIACENZA() - 5) && it.QTA_VEND(it.QTA_VEND() + 5) &&
                                it.TOT_VEND(it.TOT_VEND() + 50) && it.Commit();
                data::UNLOCKR(it);
                return ok ? 0 : 1;
              }),
              std::vector<int>{0});
  };
  // The lists' deletion of header `recno`, every question answered yes;
  // the warnings and errors it gave.
  auto deleteFromList = [](uint32_t recno) {
    rt::RecordingSink yes(rt::RecordingSink::Unscripted::UseDefault);
    const rt::ScopedMessageSink scoped(yes);
    MOVIDOC docs;
    if (!docs.GoTo(recno) || docs.Deleted()) return std::string("no document");
    const std::string causale = docs.CAUSALE();
    DeleteDocument(docs, causale.substr(0, 1), causale.substr(1, 1), causale.substr(2, 1));
    std::string told;
    for (const Event kind : {Event::Warning, Event::Error}) {
      for (const std::string& t : yes.Texts(kind)) told += t + "\n";
    }
    return told;
  };
  // The item whose stock an announced write left unmade touches, if any.
  auto unmadeItemWrite = [](uint32_t source) -> std::string {
    const std::optional<ConversionNote> n = ConversionNoteOf(source);
    if (!n || n->writes.empty() || n->writes.back().made) return {};
    const ConversionNote::Write& w = n->writes.back();
    if (w.write.path.find("ITEMS") == std::string::npos && w.write.path.find("items") == std::string::npos) return {};
    items::ITEMS it({}, true, true);
    if (!it.GoTo(w.write.recno)) return {};
    const std::string code = rt::AllTrim(it.CODICE());
    for (const char* item : {"1", "2"}) {
      if (code == rt::AllTrim(Code(item))) return item;
    }
    return {};
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    BackToKept();
    const std::string before = Snapshot();
    const uint32_t made = MOVIDOC({}, true, true).LastRec() + 1;  // the new document's header
    std::map<std::string, std::string> beforeSold;
    for (const char* item : {"1", "2"}) {
      BackToKept();
      sell(item);
      beforeSold[item] = Snapshot();
    }
    BackToKept();
    testing_support::StopFailingWrites();
    ASSERT_EQ(Convert(c, sources[i], true), "") << ::testing::PrintToString(sink_.Texts(Event::Error));
    const uint64_t writes = testing_support::WritesSeen();
    EXPECT_EQ(deleteFromList(made), "");
    const std::string deleted = Snapshot();
    int undone = 0, whole = 0, sold = 0;
    // Killed just before write `n`; the item writes its note held.
    auto killAt = [&](uint64_t n, bool* ended) -> size_t {
      const std::string at = "killed at write " + std::to_string(n) + " of " + std::to_string(writes);
      *ended = KilledConverting(c, sources[i], n, at);
      size_t itemWrites = 0;
      if (const std::optional<ConversionNote> note = ConversionNoteOf(sources[i])) {
        for (const ConversionNote::Write& w : note->writes) itemWrites += w.write.path.find("items") != std::string::npos;
      }
      const std::string item = unmadeItemWrite(sources[i]);
      if (!item.empty()) sell(item);
      // The road: the new document deleted from its list, or, when the
      // conversion never made it, the batch issue, whose first work is the
      // same undo.
      const std::string told = deleteFromList(made);
      if (told == "no document") RepairConversionsOnOpening();
      EXPECT_FALSE(NoteLeft()) << at;
      const std::string now = Snapshot();
      if (!item.empty()) {
        ++sold;
        EXPECT_EQ(now, beforeSold[item]) << at << " then 5 of item " << item << " sold";
      } else if (now == before) {
        ++undone;
      } else {
        ++whole;
        EXPECT_EQ(now, deleted) << at << " " << told;
      }
      return itemWrites;
    };
    // Every write in the long run; a sample spread over the work in CI, and
    // every write of the stretch where the first item write was noted, until
    // a kill falls between an item's write and its note.
    const uint64_t step = everyWrite ? 1 : std::max<uint64_t>(1, writes / 9);
    uint64_t last = 0;
    size_t lastItemWrites = 0;
    bool itemsWritten = false;
    for (uint64_t n = 1;; n += step) {
      bool ended = false;
      const size_t itemWrites = killAt(n, &ended);
      if (HasFailure()) break;
      if (itemWrites > lastItemWrites && sold == 0) {
        itemsWritten = true;
        bool endedBefore = false;
        for (uint64_t m = last + 1; m < n && sold == 0 && !HasFailure(); ++m) killAt(m, &endedBefore);
      }
      last = n;
      lastItemWrites = itemWrites;
      if (ended) break;
    }
    EXPECT_GT(undone, 1);
    // A deletion that leaves the books as before the conversion (every
    // number given back) cannot be told from an undone one.
    if (deleted != before) {
      EXPECT_GE(whole, 1);
    }
    if (itemsWritten) {
      EXPECT_GE(sold, 1);
    }
  }
}

// The repair gives back what the conversion wrote, field by field, once:
// a stock figure others moved since keeps their move, a line the conversion
// appended goes, and a repair itself cut short at any of its writes, then
// run again after another workstation sold the same item, ends as one never
// stopped with that sale on top.
TEST_F(ConversionCrashTest, ARepairCutShortAndRunAgainGivesBackOnce) {
  AddItem("1", 20, 40);
  const uint32_t source = AddDocument("BVO", "ROSSI SPA", {{"1", 3, 5, "", "I", "O"}});
  auto putItem = [](const char* field, double value) {
    items::ITEMS it;
    ASSERT_TRUE(it.GoTo(1) && data::LOCKR(it, 1));
    ASSERT_TRUE(it.FieldPut(field, value) && it.Commit());
    data::UNLOCKR(it);
  };
  uint32_t appended = 0;
  {
    MOVIDOC h({}, true, true);
    ConversionNote note;
    note.source = source;
    note.stato = "R";
    note.causale = "BVD";
    note.group = "101";
    note.headersBefore = h.LastRec();
    note.chainField = "DPROT";
    note.owner = DeadSession();
    ASSERT_TRUE(WriteConversionNote(note));
    const ConversionWrites noted(source);
    ASSERT_TRUE(noted.Noting());
    putItem("GIACENZA", 17);
    putItem("QTA_VEND", 3);
    putItem("GIACENZA", 16);
    GIORMAG g;
    ASSERT_TRUE(g.Append() && g.CODICE(Code("1")) && g.QTA(4) && g.PutText("DPROT", ProtocolKey("999")) && g.Commit());
    appended = g.RecNo();
    g.Unlock();
    EXPECT_FALSE(noted.Failed());
  }
  // Who held which lock meanwhile is no part of the work.
  ASSERT_TRUE(ConversionNoteOf(source));
  EXPECT_EQ(ConversionNoteOf(source)->writes.size(), 4u);
  putItem("GIACENZA", 14);  // another workstation sells 2 meanwhile
  Keep();
  // Another workstation sells 1 piece between the repair cut short and the
  // next.
  auto sellOne = [] {
    return testing_support::RunTogether(1, [](int) {
      items::ITEMS it;
      if (!it.GoTo(1) || !data::LOCKR(it, 1)) return 1;
      const bool ok = it.GIACENZA(it.GIACENZA() - 1) && it.QTA_VEND(it.QTA_VEND() + 1) && it.Commit();
      data::UNLOCKR(it);
      return ok ? 0 : 1;
    });
  };
  // Whether the repair cut short wrote an undo of the item and stopped
  // before noting it written.
  auto stoppedBeforeItsMark = [source] {
    const std::optional<ConversionNote> note = ConversionNoteOf(source);
    if (!note) return false;
    items::ITEMS it({}, true, true);
    for (const ConversionNote::Write& w : note->writes) {
      if (!w.hasTarget || w.targetMade || w.write.path.find("items") == std::string::npos || !it.GoTo(w.write.recno))
        continue;
      bool written = !w.target.empty();
      for (const auto& [field, value] : w.target) written = written && it.FieldGet(field) == value;
      if (written) return true;
    }
    return false;
  };
  auto expectRepaired = [&](const std::string& at, double sold) {
    EXPECT_FALSE(NoteLeft()) << at;
    const Stock s = StockOf("1");
    EXPECT_EQ(s.giacenza, 18 - sold) << at;
    EXPECT_EQ(s.qtaVend, sold) << at;
    GIORMAG g({}, true, true);
    EXPECT_TRUE(g.GoTo(appended) && g.Deleted()) << at;
  };
  // Every write of the repair in the long run; every third in CI.
  const uint64_t step = testsupport::EnvNumber("ZUBO_CONVERSION_KILL_ALL", 0) != 0 ? 1 : 3;
  for (uint64_t n = 1;; n += step) {
    BackToKept();
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      testing_support::KillAtWrite(n);
      RepairPendingConversions();
      return 0;
    });
    ASSERT_TRUE(status == std::vector<int>{0} || status == std::vector<int>{-1});
    // Killed right between an undo's write and its mark, the sale would
    // leave the item as if the undo were never written: the one case the
    // note cannot tell, left out here.
    const bool unmarked = stoppedBeforeItsMark();
    if (!unmarked) {
      ASSERT_EQ(sellOne(), std::vector<int>{0});
    }
    const ConversionRepair again = RepairPendingConversions();
    EXPECT_TRUE(again.failed.empty()) << ::testing::PrintToString(again.failed);
    expectRepaired("repair killed at write " + std::to_string(n), unmarked ? 0 : 1);
    if (HasFailure() || status == std::vector<int>{0}) break;
  }
}

// Two workstations on one data folder: one saves conversions of each kind
// while the other opens a document again and again, each opening looking
// for conversions to undo. A conversion whose program is at work is never
// undone, whatever moment of its final save the opening meets: the books
// end as the same conversions leave them with nobody else at work. 2-row
// documents in CI; ZUBO_CONVERSION_RACE_ROWS and ZUBO_CONVERSION_RACES ask
// for longer documents and more races.
TEST_F(ConversionCrashTest, AConversionAtWorkIsNeverUndoneByAnotherWorkstationsOpening) {
  const int races = static_cast<int>(testsupport::EnvNumber("ZUBO_CONVERSION_RACES", 50));
  const int rows = static_cast<int>(testsupport::EnvNumber("ZUBO_CONVERSION_RACE_ROWS", 2));
  shell::Glob().settings.giacenzaMeno = true;
  const std::vector<Case> cases = Cases(PartDelivered);
  AddItem("1", 100000, 200000);
  AddItem("2", 100000, 200000);
  // Each race converts a source of its own; the other workstation opens a
  // document no conversion touches.
  std::vector<std::pair<const Case*, uint32_t>> work;
  for (int r = 0; r < races; ++r) {
    for (const Case& c : cases) {
      const std::string mark = c.causale == "BVO" ? "O" : "X";
      std::vector<testsupport::LineSpec> lines;
      for (int k = 0; k < rows; ++k) lines.push_back({k % 2 == 0 ? "1" : "2", 3, 5, "", "I", mark});
      work.emplace_back(&c, AddDocument(c.causale, "ROSSI SPA", lines, "R", std::to_string(r + 1)));
      if (c.causale == "BVF") SetPaymentAndTotals(work.back().second, "R30", 15 * rows, 3.3 * rows);
    }
  }
  const uint32_t watched = AddDocument("BVO", "BIANCHI SRL", {{"1", 1, 5, "", "I", "O"}});
  for (const char* counter : {"VO", "VD", "VF"}) ASSERT_TRUE(FPROT(std::to_string(CounterRecord(counter)), "1"));
  Keep();
  auto convertAll = [&] {
    int failed = 0;
    for (const auto& [c, source] : work) failed += Convert(*c, source, true).empty() ? 0 : 1;
    return failed;
  };
  ASSERT_EQ(convertAll(), 0) << ::testing::PrintToString(sink_.Texts(Event::Error));
  const std::string alone = Snapshot();
  BackToKept();
  const std::string over = root_.file("converter-done");
  const std::string converter = root_.file("converter-pid");
  const std::vector<int> status = testing_support::RunTogether(2, [&](int index) {
    if (index == 0) {
      const int failed = convertAll();
      std::ofstream(over).put('x');
      return std::min(failed, 200);
    }
    // Until the converter is done: every conversion undone, or a repair
    // that failed, counts against the test.
    sink_.Clear();
    pid_t pid = 0;
    std::ifstream(converter) >> pid;
    while (!std::filesystem::exists(over) && pid > 0 && ::kill(pid, 0) == 0) Open(watched, "V", "O").reset();
    const auto told = [&](Event kind) {
      int n = 0;
      for (const std::string& t : sink_.Texts(kind)) n += t.find("Conversione interrotta") != std::string::npos;
      return n;
    };
    return std::min(told(Event::Information) + told(Event::Warning), 200);
  }, [&](int index) { return index != 0 || static_cast<bool>(std::ofstream(converter) << ::getpid()); });
  EXPECT_EQ(status, (std::vector<int>{0, 0})) << "converter: conversions refused; opener: repairs told";
  EXPECT_FALSE(NoteLeft());
  EXPECT_EQ(Snapshot(), alone);
}


// Every road that makes an invoice or a credit note takes a number its year
// does not hold yet, though numbers typed by hand stand ahead of the
// counters; a used number typed over the proposed one is asked about on
// that road, a No storing nothing and moving no counter, a Yes storing it
// and giving the proposed number back, so that the next road takes it.
TEST_F(DocManTest, NoRoadStoresANumberItsYearHoldsWithoutTheClerksYes) {
  AddItem("1", 100, 200);
  // Typed by hand earlier: invoices 1 and 2 and credit note 1, every
  // counter still at 0.
  const uint32_t typedInvoice = AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
  AddDocument("BVF", "BIANCHI SRL", {{"1", 1, 5}}, "R", "2");
  AddDocument("BVN", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
  const auto converted = [this](const char* causale, const char* kind) {
    const uint32_t source = AddDocument(causale, "ROSSI SPA", {{"1", 1, 5, "", "I", kind[0] == 'O' ? "O" : "X"}});
    auto form = Open(source, "V", kind);
    GESTIONE(*form, Env(Choice(kActionToInvoice)));
    EXPECT_EQ(form->State().CCAUS, "BVF");
    return form;
  };
  struct Road {
    const char* name;
    std::function<std::unique_ptr<MoviformLogic>()> make;  // the new document's form after its first save
    uint32_t batch = 0;                                      // or the header the batch issue made
    std::string number;                                      // the free number it takes
    std::string used;                                        // a number of its kind already stored
  };
  std::vector<Road> roads = {
      {"new invoice on the form",
       [this] {
         auto form = std::make_unique<MoviformLogic>();
         form->Open(Params("V", "F"));
         form->State().ctl.CCBNOME = "ROSSI SPA";
         form->EDITFOCUSCHANGE("CCBNOME");
         EXPECT_TRUE(form->SALVARIGA(Code("1"), 1, 5));
         return form;
       },
       0, "3", "2"},
      {"DDT into its invoice", [&] { return converted("BVD", "D"); }, 0, "3", "1"},
      {"order into its invoice", [&] { return converted("BVO", "O"); }, 0, "3", "2"},
      {"batch invoicing of a DDT", nullptr, 0, "3", ""},
      {"credit note from an invoice", [&] { return CreditNoteOf(typedInvoice); }, 0, "2", "1"},
  };
  const auto counters = [] { return Dump("NPRO"); };
  for (Road& road : roads) {
    SCOPED_TRACE(road.name);
    sink_.Clear();
    std::unique_ptr<MoviformLogic> form;
    uint32_t recno = 0;
    if (road.make) {
      form = road.make();
      ASSERT_FALSE(form->Closed());
      recno = form->HeaderRecNo();
    } else {
      AddDocument("BVD", "BIANCHI SRL", {{"1", 1, 5}});
      const std::vector<uint32_t> made = InvoiceOpenDdts();
      ASSERT_EQ(made.size(), 1u);
      recno = made[0];
    }
    {
      MOVIDOC m({}, true, true);
      ASSERT_TRUE(m.GoTo(recno));
      EXPECT_EQ(rt::AllTrim(m.NUMDOC()), road.number);
    }
    EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question).front();
    if (!form) continue;

    // A used number typed over the proposed one: asked, refused, nothing
    // written; then confirmed, stored.
    form->State().ctl.CNUMDOC = road.used;
    const auto headers = Dump("MOVIDOC");
    const auto before = counters();
    sink_.AnswerNext(false);
    EXPECT_EQ(form->SaveByKey(), kRefusedDuplicate);
    ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
    EXPECT_EQ(sink_.Texts(Event::Question)[0].rfind("Documenti già registrati col n° " + road.used + " :", 0), 0u)
        << sink_.Texts(Event::Question)[0];
    EXPECT_EQ(Dump("MOVIDOC"), headers);
    EXPECT_EQ(counters(), before);
    EXPECT_FALSE(form->Closed());
    // The box shows the proposed number again: the used one typed once more.
    EXPECT_EQ(form->State().ctl.CNUMDOC.substr(0, form->State().ctl.CNUMDOC.find('/')), road.number);
    form->State().ctl.CNUMDOC = road.used;
    sink_.AnswerNext(true);
    form->SaveByKey();
    MOVIDOC m({}, true, true);
    ASSERT_TRUE(m.GoTo(recno));
    EXPECT_EQ(rt::AllTrim(m.NUMDOC()), road.used);
  }
  // A number stands more than once only where the clerk said Yes.
  std::map<std::string, int> seen;
  MOVIDOC m({}, true, true);
  for (m.GoTop(); !m.Eof(); m.Skip()) {
    if (m.CAUSALE() == "BVF" || m.CAUSALE() == "BVN") ++seen[m.CAUSALE() + " " + rt::AllTrim(m.NUMDOC())];
  }
  EXPECT_EQ(seen, (std::map<std::string, int>{{"BVF 1", 2}, {"BVF 2", 3}, {"BVF 3", 1}, {"BVN 1", 2}}));
}


// A conversion whose proposed number the clerk types over with a used one,
// the question answered No and the form then left, ends as before it began:
// its header and its numbers go by the conversion's own abandon, a DDT
// turned into its invoice as well. The question's text is read once, asked
// as the number box is left; after No the box shows the proposed number
// again. An invoice of the batch issue, opened and so refused,
// stays as the batch stored it.
TEST_F(DocManTest, AConversionLeftAfterItsTypedNumberWasRefusedEndsAsBeforeIt) {
  AddItem("1", 100, 200);
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
  AddDocument("BVN", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
  const uint32_t invoice = AddDocument("BVF", "ROSSI SPA", {{"1", 2, 5}}, "R", "2");
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 1, 5, "", "I", "O"}});
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
  SetCommitted(1, 1);
  for (const int counter : {4, 5, 6, 10}) {
    NPRO n;
    ASSERT_TRUE(n.GoTo(counter) && n.RLock());
    ASSERT_TRUE(n.N(rt::PadL(counter == 5 ? "2" : "1", 15)) && n.Commit());
    n.Unlock();
  }
  // What the clerk sees of the year: the live headers, their lines and the
  // items, and every counter but the protocol's, which may keep the gap of
  // an undone document.
  const auto year = [] {
    std::vector<std::string> out;
    MOVIDOC m({}, true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      out.push_back(m.CAUSALE() + " " + rt::AllTrim(m.NUMDOC()) + " " + rt::AllTrim(m.STATO()) + " " +
                    rt::AllTrim(m.IDENTIPROT()));
    }
    for (const char* table : {"GIORMAG", "ITEMS"}) {
      for (const auto& [recno, line] : Dump(table)) out.push_back(line);
    }
    NPRO n({}, true, true);
    for (n.GoTo(2); !n.Eof(); n.Skip()) out.push_back(rt::AllTrim(n.N()));
    return out;
  };
  struct Case {
    const char* name;
    uint32_t source;  // 0: the batch issue's invoice of the DDT
    const char* kind;
    ActionChoice choice;
    const char* proposed;
    bool asked;  // leaving asks to confirm the abandon of the conversion
  };
  ActionChoice closing = Choice(kActionToClosing);
  closing.CDCAUSALE = "NOTA DI CREDITO";
  for (const Case& c : {Case{"order into its DDT", order, "O", Choice(kActionToDdt), "2", true},
                        Case{"order into its invoice", order, "O", Choice(kActionToInvoice), "3", true},
                        Case{"DDT into its invoice", ddt, "D", Choice(kActionToInvoice), "3", true},
                        Case{"credit note from an invoice", invoice, "F", closing, "2", true},
                        Case{"batch invoicing", 0, "F", {}, "3", false}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MoviformLogic> form;
    std::vector<std::string> before;
    if (c.source != 0) {
      before = year();
      form = Open(c.source, "V", c.kind);
      GESTIONE(*form, Env(c.choice));
    } else {
      const std::vector<uint32_t> made = InvoiceOpenDdts();
      ASSERT_EQ(made.size(), 1u);
      before = year();
      form = Open(made[0], "V", "F");
    }
    ASSERT_FALSE(form->Closed());
    // The number the box shows, without the year a stored invoice shows with it.
    const auto shown = [&form] { return form->State().ctl.CNUMDOC.substr(0, form->State().ctl.CNUMDOC.find('/')); };
    EXPECT_EQ(shown(), c.proposed);
    sink_.Clear();
    form->State().ctl.CNUMDOC = "1";
    // Asked as the box is left; No refuses the number there. The batch's
    // invoice is a stored one: the change of its number is asked first.
    if (c.source == 0) sink_.AnswerNext(true);
    sink_.AnswerNext(false);
    form->EDITFOCUSCHANGE("CNUMDOC");
    int told = 0;
    for (const auto& e : sink_.Entries()) told += e.text.find("Documenti già registrati col n° 1 :") == 0;
    EXPECT_EQ(told, 1) << ::testing::PrintToString(sink_.Texts(Event::Warning));
    EXPECT_EQ(shown(), c.proposed);
    EXPECT_EQ(form->FocusRequest(), "CNUMDOC");
    if (c.asked) sink_.AnswerNext(true);
    form->ABBANDONA();
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(year(), before);
    EXPECT_FALSE(ConversionNoted(c.source));
  }
}

// A DDT turned into its invoice, the invoice stored by the conversion, is
// not done until its save: left by Esc (at once, or after a save of its
// header only) the clerk is asked; No keeps the form open, Yes gives the
// invoice back, its numbers with it, the DDT to invoice again. Printed
// meanwhile, it no longer goes back: left, it is kept whole, its due dates
// made as its save makes them, its chain ended.
TEST_F(DocManTest, ADdtIntoItsInvoiceLeftByEscIsGivenBackOrKeptWhole) {
  shell::Glob().settings.scadenze = true;
  AddItem("1", 100, 200);
  enum class Before { kNothing, kHeaderSaved, kPrinted };
  for (const Before b : {Before::kNothing, Before::kHeaderSaved, Before::kPrinted}) {
    SCOPED_TRACE(static_cast<int>(b));
    const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 1, 5}});
    SetPaymentAndTotals(ddt, "R30", 5, 1.1);
    auto form = Open(ddt, "V", "D");
    GESTIONE(*form, Env(Choice(kActionToInvoice)));
    ASSERT_EQ(form->State().CCAUS, "BVF");
    const uint32_t made = form->HeaderRecNo();
    std::string prot;
    {
      MOVIDOC m({}, true, true);
      ASSERT_TRUE(m.GoTo(made));
      prot = m.NUMPROT();
    }
    if (b == Before::kHeaderSaved) {
      ASSERT_EQ(form->SaveByKey(SaveMode::kKeepOpen), "");
    }
    sink_.Clear();
    if (b == Before::kPrinted) {
      form->MarkIssued();
    } else {
      sink_.AnswerNext(false);
      form->ABBANDONA();
      ASSERT_FALSE(form->Closed());
      EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{"Confermi l'abbandono della fatturazione del DDT ?"});
      sink_.AnswerNext(true);
    }
    form->ABBANDONA();
    ASSERT_TRUE(form->Closed());
    EXPECT_EQ(sink_.PendingAnswers(), 0u);
    MOVIDOC m({}, true, true);
    ASSERT_TRUE(m.GoTo(made));
    EXPECT_EQ(m.Deleted(), b != Before::kPrinted);
    EXPECT_EQ(Agenda(prot).size(), b == Before::kPrinted ? 1u : 0u);
    ASSERT_TRUE(m.GoTo(ddt));
    EXPECT_EQ(rt::AllTrim(m.STATO()), b == Before::kPrinted ? "V" : "R");
    EXPECT_FALSE(ConversionNoted(ddt));
  }
}

// A DDT's invoice given back by Esc while another workstation holds a
// counter the invoice took its numbers from (the protocol's, the invoices'):
// the give-back waits, then is refused before its first write, the form
// left on the invoice; Esc once the hold is gone gives it back. The
// invoice's header and the DDT's lines invoiced by it stand or go together:
// never a header deleted, or bare of its protocol, under lines that still
// name it.
TEST_F(DocManTest, ADdtsInvoiceGivenBackWhileACounterIsHeldKeepsHeaderAndLinesTogether) {
  data::testsupport::VirtualClock clock;  // the waits for the counter cost no real time
  const data::ScopedRetryClock waits(clock);
  AddItem("1", 100, 200);
  for (const uint32_t counter : {1u, 5u}) {
    SCOPED_TRACE(counter);
    const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 1, 5}, {"1", 2, 5}});
    auto form = Open(ddt, "V", "D");
    GESTIONE(*form, Env(Choice(kActionToInvoice)));
    ASSERT_EQ(form->State().CCAUS, "BVF");
    const uint32_t made = form->HeaderRecNo();
    std::string prot;
    {
      MOVIDOC m({}, true, true);
      ASSERT_TRUE(m.GoTo(made));
      prot = rt::AllTrim(m.NUMPROT());
    }
    // Whether the invoice's header stands, and the DDT's lines naming it.
    const auto headerAndLines = [&] {
      MOVIDOC m({}, true, true);
      const bool headerStands = m.GoTo(made) && !m.Deleted() && rt::AllTrim(m.NUMPROT()) == prot;
      GIORMAG g({}, true, true);
      int naming = 0;
      for (uint32_t r = 1; r <= g.LastRec(); ++r) {
        if (g.GoTo(r) && !g.Deleted() && rt::AllTrim(g.FPROT()) == prot) ++naming;
      }
      return std::pair{headerStands, naming};
    };
    {
      testing_support::HoldingProcess other([counter] {
        auto counters = std::make_shared<NPRO>();
        return counters->GoTo(counter) && counters->RLock() ? std::shared_ptr<void>(counters) : nullptr;
      });
      ASSERT_TRUE(other.ready());
      sink_.AnswerNext(true);  // the abandon of the invoicing
      form->ABBANDONA();
      // Held past the wait: refused before its first write, the form still on the invoice.
      EXPECT_FALSE(form->Closed());
      EXPECT_EQ(headerAndLines(), std::pair(true, 2));
    }
    sink_.AnswerNext(true);
    form->ABBANDONA();
    ASSERT_TRUE(form->Closed());
    form.reset();
    EXPECT_EQ(headerAndLines(), std::pair(false, 0));
    sink_.Clear();
  }
}

// The give-back's waits shown in the window the program shows them in.
struct WaitShownAsTheProgramShowsIt {
  WaitShownAsTheProgramShowsIt() { SetGiveBackWait(ui::WaitModally); }
  ~WaitShownAsTheProgramShowsIt() { SetGiveBackWait({}); }
  WaitShownAsTheProgramShowsIt(const WaitShownAsTheProgramShowsIt&) = delete;
  WaitShownAsTheProgramShowsIt& operator=(const WaitShownAsTheProgramShowsIt&) = delete;
};

// The records of a table's dump that stand: one appended and deleted since is none.
std::map<uint32_t, std::string> StandingRecords(std::map<uint32_t, std::string> dump) {
  std::erase_if(dump, [](const auto& r) { return r.second.starts_with('*'); });
  return dump;
}

// A credit note left by Esc and Yes, made alone from a stored invoice or at
// the end of a chain in one form (a DDT turned into its invoice, then the
// credit note): every table stands as before the credit note, or the chain,
// began. The invoice keeps every field it had (its mark A among them), the
// protocols and numbers taken go back to their counters.
TEST_F(DocManTest, ACreditNoteLeftByEscLeavesTheTablesAsBeforeIt) {
  AddItem("1", 100, 200);
  struct Case {
    const char* what;
    bool chain;
  };
  for (const Case& c : {Case{"from a stored invoice", false}, Case{"a DDT's invoice, then its credit note", true}}) {
    SCOPED_TRACE(c.what);
    const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 2, 5}});
    if (c.chain) {
      // Stored by its form, as the management command stores it first.
      auto saved = Open(ddt, "V", "D");
      ASSERT_EQ(saved->SaveByKey(), "");
    }
    const uint32_t invoice = c.chain ? ddt : InvoiceOf(ddt);
    ASSERT_NE(invoice, 0u);
    const auto headers = Dump("MOVIDOC");
    const auto lines = Dump("GIORMAG");
    const auto counters = Dump("NPRO");
    const auto items = Dump("ITEMS");
    std::unique_ptr<MoviformLogic> form;
    if (c.chain) {
      form = Open(ddt, "V", "D");
      GESTIONE(*form, Env(Choice(kActionToInvoice)));
      ASSERT_EQ(form->State().CCAUS, "BVF");
      ActionChoice close = Choice(kActionToClosing);
      close.CDCAUSALE = "NOTA DI CREDITO";
      GESTIONE(*form, Env(close));
    } else {
      form = CreditNoteOf(invoice);
    }
    ASSERT_EQ(form->State().CCAUS, "BVN");
    ASSERT_TRUE(form->EditQuantity(form->State().ARIGHE[0].recno, 1));
    ASSERT_NO_FATAL_FAILURE(GivenBackByEsc(form));
    EXPECT_EQ(StandingRecords(Dump("MOVIDOC")), StandingRecords(headers));
    EXPECT_EQ(StandingRecords(Dump("GIORMAG")), StandingRecords(lines));
    EXPECT_EQ(Dump("NPRO"), counters);
    EXPECT_EQ(Dump("ITEMS"), items);
    EXPECT_FALSE(ConversionNoted(invoice));
  }
}

// Another workstation takes the next protocol while a credit note is
// pending: the give-back leaves the counter on that workstation's number
// (the credit note's own stays a gap, told), and the other document keeps it.
TEST_F(DocManTest, ACreditNoteGivenBackLeavesTheProtocolAnotherWorkstationTookSince) {
  AddItem("1", 100, 200);
  const uint32_t invoice = InvoiceOf(AddDocument("BVD", "ROSSI SPA", {{"1", 2, 5}}));
  ASSERT_NE(invoice, 0u);
  auto form = CreditNoteOf(invoice);
  ASSERT_EQ(form->State().CCAUS, "BVN");
  const std::string own = rt::AllTrim(form->State().CNUMPROT);
  const std::optional<std::string> taken = NPROT("1");  // the other workstation's document
  ASSERT_TRUE(taken);
  sink_.Clear();
  sink_.AnswerNext(true);
  form->ABBANDONA();
  ASSERT_TRUE(form->Closed());
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il documento abbandonato non risulta l'ultimo protocollato,\rper cui rimarrà un "
                                     "vuoto nella numerazione progressiva !\rResta inutilizzato il n° " +
                                     own + " per il protocollo generale."});
  form.reset();
  NPRO counters({}, true, true);
  ASSERT_TRUE(counters.GoTo(1));
  EXPECT_EQ(rt::AllTrim(counters.N()), rt::AllTrim(*taken));
}

// Another workstation holds a record the give-back of a chain (an order
// turned into its DDT, then into the DDT's invoice) must write (the item
// whose stock the DDT's completion moved) for its own save: the give-back
// waits,
// shown to the clerk. Stopped waiting, nothing is written, the clerk is
// told and the form stays on the DDT; Esc again, the hold let go
// meanwhile, gives it back whole.
TEST_F(DocManTest, AGiveBackWaitsForARecordAnotherWorkstationHolds) {
  const WaitShownAsTheProgramShowsIt shown;
  shell::Glob().settings.giacenzaMeno = true;
  const uint32_t item = AddItem("1", 30, 60);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 3, 5, "", "I", "O"}});
  SetCommitted(item, 3);
  {
    // Stored by its form, as the management command stores it first.
    auto saved = Open(order, "V", "O");
    ASSERT_EQ(saved->SaveByKey(), "");
  }
  const auto headers = Dump("MOVIDOC");
  const auto counters = Dump("NPRO");
  const auto items = Dump("ITEMS");
  auto form = Open(order, "V", "O");
  GESTIONE(*form, Env(Choice(kActionToDdt)));
  ASSERT_EQ(form->State().CCAUS, "BVD");
  GESTIONE(*form, Env(Choice(kActionToInvoice)));
  ASSERT_EQ(form->State().CCAUS, "BVF");
  const std::optional<ConversionNote> note = ConversionNoteOf(order);
  ASSERT_TRUE(note);
  ASSERT_TRUE(std::any_of(note->writes.begin(), note->writes.end(), [item](const ConversionNote::Write& w) {
    return w.write.path.ends_with("items.tdz") && w.write.recno == item;
  })) << "the item is among what the give-back writes";
  const auto headersMade = Dump("MOVIDOC");
  const auto linesMade = Dump("GIORMAG");
  const auto countersMade = Dump("NPRO");
  const auto itemsMade = Dump("ITEMS");
  testing_support::HoldingProcess other([item] {
    auto held = std::make_shared<items::ITEMS>();
    return held->GoTo(item) && held->RLock() ? std::shared_ptr<void>(held) : nullptr;
  });
  ASSERT_TRUE(other.ready());
  QString waited;
  ui::testsupport::WhenTheWaitShows([&waited](QDialog* wait) {
    waited = ui::testsupport::WaitWords(*wait);
    wait->findChild<QPushButton*>("INTERROMPI")->click();
  });
  sink_.Clear();
  sink_.AnswerNext(true);
  form->ABBANDONA();
  EXPECT_NE(waited.toStdString().find("attende"), std::string::npos) << waited.toStdString();
  ASSERT_FALSE(form->Closed());
  const std::vector<std::string> warned = sink_.Texts(Event::Warning);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(warned[0].rfind("L'abbandono non è stato eseguito", 0), 0u) << warned[0];
  EXPECT_EQ(Dump("MOVIDOC"), headersMade);
  EXPECT_EQ(Dump("GIORMAG"), linesMade);
  EXPECT_EQ(Dump("NPRO"), countersMade);
  EXPECT_EQ(Dump("ITEMS"), itemsMade);
  EXPECT_TRUE(ConversionNoted(order));

  ui::testsupport::WhenTheWaitShows([&other](QDialog*) { other.LetGo(); });
  ASSERT_NO_FATAL_FAILURE(GivenBackByEsc(form));
  EXPECT_EQ(StandingRecords(Dump("MOVIDOC")), StandingRecords(headers));
  EXPECT_EQ(Dump("NPRO"), counters);
  EXPECT_EQ(Dump("ITEMS"), items);
  EXPECT_FALSE(ConversionNoted(order));
}

// A credit note made from an invoice that a DDT of an order made, deleted:
// only the credit note goes. The invoice stays invoiced with its lines, the
// DDT stays invoiced (the batch issue finds nothing to invoice), the order
// stays delivered, and the stock stands as before the credit note. Read
// from disk.
TEST_F(DocManTest, ACreditNoteDeletedLeavesItsInvoiceItsDdtAndItsOrderAsTheyWere) {
  shell::Glob().settings.giacenzaMeno = true;
  const uint32_t item = AddItem("1", 30, 60);
  const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{"1", 3, 5, "", "I", "O"}});
  SetCommitted(item, 3);
  auto delivery = Open(order, "V", "O");
  GESTIONE(*delivery, Env(Choice(kActionToDdt)));
  ASSERT_EQ(delivery->State().CCAUS, "BVD");
  ASSERT_EQ(delivery->SaveByKey(), "");
  const uint32_t ddt = delivery->HeaderRecNo();
  delivery.reset();
  const uint32_t invoice = InvoiceOf(ddt);
  ASSERT_NE(invoice, 0u);
  const auto headers = Dump("MOVIDOC");
  const auto lines = Dump("GIORMAG");
  const Stock stock = StockOf("1");

  auto form = CreditNoteOf(invoice);
  FormState& st = form->State();
  ASSERT_EQ(st.CCAUS, "BVN");
  ASSERT_EQ(st.ARIGHE.size(), 1u);
  ASSERT_TRUE(form->EditQuantity(st.ARIGHE[0].recno, 1));
  const uint32_t credit = form->HeaderRecNo();
  ASSERT_EQ(form->SaveByKey(), "");
  form.reset();
  ASSERT_NE(credit, invoice);

  MOVIDOC docs;
  ASSERT_TRUE(docs.GoTo(credit));
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(docs, "B", "V", "N")) << ::testing::PrintToString(sink_.Texts(Event::Error));
  const auto stateOf = [](uint32_t recno) {
    MOVIDOC h({}, true, true);
    return h.GoTo(recno) && !h.Deleted() ? rt::AllTrim(h.STATO()) : std::string("deleted");
  };
  EXPECT_EQ(stateOf(credit), "deleted");
  EXPECT_EQ(stateOf(invoice), "R");
  EXPECT_EQ(stateOf(ddt), "V");
  EXPECT_EQ(stateOf(order), "V");
  EXPECT_EQ(StockOf("1"), stock);
  // The documents before the credit note are as they were, but for the
  // header records the credit note appended and the invoice's mark of a
  // document closed by another (A), which its conversion sets.
  const auto unmarked = [](std::map<uint32_t, std::string> dump) {
    for (auto& [recno, row] : dump) {
      const size_t from = row.find('|', row.find('|') + 1) + 1;
      row.replace(from, row.find('|', from) - from, " ");
    }
    return dump;
  };
  auto after = Dump("MOVIDOC");
  for (auto it = after.begin(); it != after.end();) it = headers.count(it->first) ? std::next(it) : after.erase(it);
  EXPECT_EQ(unmarked(after), unmarked(headers));
  auto linesAfter = Dump("GIORMAG");
  for (auto it = linesAfter.begin(); it != linesAfter.end();)
    it = lines.count(it->first) ? std::next(it) : linesAfter.erase(it);
  EXPECT_EQ(linesAfter, lines);
  EXPECT_TRUE(InvoiceOpenDdts('T').empty()) << "the DDT is still invoiced";
  // The invoice deleted then gives its DDT back, as one never credited.
  ASSERT_TRUE(docs.GoTo(invoice));
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(docs, "B", "V", "F")) << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(stateOf(ddt), "R");
  EXPECT_EQ(stateOf(order), "V");
  EXPECT_EQ(StockOf("1"), stock) << "the DDT keeps the stock it moved";
  EXPECT_EQ(InvoiceOpenDdts('T').size(), 1u);
}

// Two orders, each delivered by its own DDT, invoiced together by the batch
// issue and the invoice deleted: both DDTs are to invoice again, both
// orders stay delivered, and a new batch invoices both DDTs again.
TEST_F(DocManTest, AnInvoiceOfTwoOrdersDdtsDeletedGivesBothDdtsBack) {
  shell::Glob().settings.giacenzaMeno = true;
  std::vector<uint32_t> orders;
  std::vector<uint32_t> ddts;
  for (const std::string code : {"1", "2"}) {
    const uint32_t item = AddItem(code, 30, 60);
    orders.push_back(AddDocument("BVO", "ROSSI SPA", {{code, 3, 5, "", "I", "O"}}));
    SetCommitted(item, 3);
    auto form = Open(orders.back(), "V", "O");
    GESTIONE(*form, Env(Choice(kActionToDdt)));
    ASSERT_EQ(form->State().CCAUS, "BVD");
    ASSERT_EQ(form->SaveByKey(), "");
    ddts.push_back(form->HeaderRecNo());
  }
  const Stock one = StockOf("1");
  const Stock two = StockOf("2");
  const std::vector<uint32_t> made = InvoiceOpenDdts('T');
  ASSERT_EQ(made.size(), 1u);
  const auto stateOf = [](uint32_t recno) {
    MOVIDOC h({}, true, true);
    return h.GoTo(recno) && !h.Deleted() ? rt::AllTrim(h.STATO()) : std::string("deleted");
  };
  MOVIDOC docs;
  ASSERT_TRUE(docs.GoTo(made[0]));
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(docs, "B", "V", "F")) << ::testing::PrintToString(sink_.Texts(Event::Error));
  for (const uint32_t d : ddts) EXPECT_EQ(stateOf(d), "R") << d;
  for (const uint32_t o : orders) EXPECT_EQ(stateOf(o), "V") << o;
  EXPECT_EQ(StockOf("1"), one);
  EXPECT_EQ(StockOf("2"), two);
  EXPECT_EQ(InvoiceOpenDdts('T').size(), 1u);
  for (const uint32_t d : ddts) EXPECT_EQ(stateOf(d), "V") << d;
  // While invoiced, neither DDT can be deleted.
  for (const uint32_t d : ddts) {
    ASSERT_TRUE(docs.GoTo(d));
    sink_.Clear();
    sink_.AnswerNext(true);
    EXPECT_FALSE(ELIMOV(docs, "B", "V", "D"));
    EXPECT_EQ(stateOf(d), "V") << d;
  }
}

// Two orders delivered by one DDT of the batch issue, the DDT invoiced by
// the form and the invoice deleted: the DDT is to invoice again, both orders
// stay delivered, the stock stands as before the invoice, and the batch
// issue invoices the DDT again.
TEST_F(DocManTest, AnInvoiceOfABatchDdtOfTwoOrdersDeletedGivesTheDdtBack) {
  shell::Glob().settings.giacenzaMeno = true;
  std::vector<uint32_t> orders;
  for (const std::string code : {"1", "2"}) {
    const uint32_t item = AddItem(code, 30, 60);
    orders.push_back(AddDocument("BVO", "ROSSI SPA", {{code, 3, 5, "", "I", "O"}}));
    SetCommitted(item, 3);
  }
  AutoDocOptions o;
  o.sourceKind = 'O';
  o.side = 'V';
  o.from = Day(1, 1);
  o.to = Day(12, 31);
  o.newCausale = "BVD";
  o.documentDate = shell::DEMODAY();
  o.grouping = 'T';
  std::vector<uint32_t> ddts;
  {
    MOVIDOC headers;
    for (const PrintEntry& e : RunAutoDoc(headers, o).created) ddts.push_back(e.recno);
  }
  ASSERT_EQ(ddts.size(), 1u) << ::testing::PrintToString(sink_.Texts(Event::Error));
  const auto stateOf = [](uint32_t recno) {
    MOVIDOC h({}, true, true);
    return h.GoTo(recno) && !h.Deleted() ? rt::AllTrim(h.STATO()) : std::string("deleted");
  };
  for (const uint32_t order : orders) ASSERT_EQ(stateOf(order), "V");
  const Stock one = StockOf("1");
  const Stock two = StockOf("2");
  const uint32_t invoice = InvoiceOf(ddts[0]);
  ASSERT_NE(invoice, 0u);
  ASSERT_EQ(stateOf(ddts[0]), "V");
  MOVIDOC docs;
  ASSERT_TRUE(docs.GoTo(invoice));
  sink_.AnswerNext(true);
  ASSERT_TRUE(ELIMOV(docs, "B", "V", "F")) << ::testing::PrintToString(sink_.Texts(Event::Error));
  EXPECT_EQ(stateOf(invoice), "deleted");
  EXPECT_EQ(stateOf(ddts[0]), "R") << "the DDT is to invoice again";
  for (const uint32_t order : orders) EXPECT_EQ(stateOf(order), "V") << order;
  EXPECT_EQ(StockOf("1"), one);
  EXPECT_EQ(StockOf("2"), two);
  EXPECT_EQ(InvoiceOpenDdts('T').size(), 1u);
  EXPECT_EQ(stateOf(ddts[0]), "V");
}

// A cancelled order the clerk confirmed for delivery, the DDT saved and
// then deleted: the order is active again as any delivered order whose DDT
// is deleted, and the stock and commitments stand as they would for an
// order never cancelled.
TEST_F(DocManTest, ACancelledOrderDeliveredAndItsDdtDeletedEndsAsAnOrderNeverCancelled) {
  shell::Glob().settings.giacenzaMeno = true;
  struct Run {
    std::string stock;
    std::string order;
    std::string residual;
  };
  std::map<bool, Run> runs;
  int item = 0;
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled first" : "never cancelled");
    const std::string code = std::to_string(++item);
    const uint32_t itemRecno = AddItem(code, 30, 60);
    const uint32_t order = AddDocument("BVO", "ROSSI SPA", {{code, 3, 5, "", "I", "O"}});
    SetCommitted(itemRecno, 3);
    if (cancel) {
      auto form = Open(order, "V", "O");
      sink_.AnswerNext(true);
      GESTIONE(*form, Env(Choice(kActionCancel)));
      ASSERT_TRUE(form->Closed());
    }
    auto form = Open(order, "V", "O");
    if (cancel) sink_.AnswerNext(true);
    GESTIONE(*form, Env(Choice(kActionToDdt)));
    FormState& st = form->State();
    ASSERT_EQ(st.CCAUS, "BVD");
    ASSERT_TRUE(form->EditQuantity(st.ARIGHE[0].recno, 1));
    ASSERT_EQ(form->SaveByKey(), "");
    const uint32_t ddt = form->HeaderRecNo();
    form.reset();
    MOVIDOC m;
    uint32_t residual = 0;
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() == "BVO" && m.RecNo() > ddt) residual = m.RecNo();
    }
    ASSERT_NE(residual, 0u);
    ASSERT_TRUE(m.GoTo(ddt));
    sink_.AnswerNext(true);
    ASSERT_TRUE(ELIMOV(m, "B", "V", "D")) << ::testing::PrintToString(sink_.Texts(Event::Error));
    const auto stateOf = [](uint32_t recno) {
      MOVIDOC h({}, true, true);
      return h.GoTo(recno) && !h.Deleted() ? rt::AllTrim(h.STATO()) : std::string("deleted");
    };
    const Stock s = StockOf(code);
    runs[cancel] = {::testing::PrintToString(s), stateOf(order), stateOf(residual)};
    sink_.Clear();
  }
  EXPECT_EQ(runs[true].stock, runs[false].stock);
  EXPECT_EQ(runs[true].order, runs[false].order);
  EXPECT_EQ(runs[true].residual, runs[false].residual);
}


// A conversion whose new document cannot take its numbers (another
// workstation holds the protocol counter) and is then left by Esc gives
// back what it wrote; killed at any write of that give-back, the next
// opening ends it: the source whole, as before the conversion.
TEST_F(ConversionCrashTest, AConversionRefusedItsNumbersAndKilledWhileGivenBackEndsAsBefore) {
  shell::Glob().settings.giacenzaMeno = true;
  data::testsupport::VirtualClock clock;  // the save's wait for the counter costs no real time
  const data::ScopedRetryClock waits(clock);
  std::vector<Case> cases = Cases(nullptr);
  // A quote, confirmed by its delivery before the numbers were refused.
  cases.push_back({"quote to DDT", "BVO", "O", kActionToDdt, "", nullptr, "G"});
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), cases.size());
  auto refusedAndAbandoned = [this](const Case& c, uint32_t source, uint64_t* before) {
    // Another workstation holds the protocol counter, from before the form
    // holds its document (a process started later would share its holds).
    testing_support::HoldingProcess other(HoldProtocolCounter);
    if (!other.ready()) return false;
    auto form = Open(source, "V", c.kind);
    ActionChoice choice = Choice(c.action);
    choice.CDCAUSALE = c.closing;
    // Refused, the conversion goes back at once, whole: the kills fall on
    // its writes and on those of its give-back.
    if (before != nullptr) *before = testing_support::WritesSeen();
    GESTIONE(*form, Env(choice));
    other.LetGo();
    if (form->Closed() || sink_.Texts(Event::Error).empty()) return false;
    // The form stands on its source as it was: left without a question.
    if (form->State().CCAUS != c.causale || form->HeaderRecNo() != source) return false;
    form->ABBANDONA();
    return form->Closed();
  };
  EachAbandonKilledEndsAsBefore(cases, sources, refusedAndAbandoned);
}


// The number a new invoice took from its counter, typed over after a
// refused duplicate by a free one ahead: the invoice is stored once under
// the typed number and the number it gave up is the next one handed out,
// unless another document took a number meanwhile (the counter then stays).
TEST_F(DocManTest, ANumberTypedOverTheProposedOneGivesTheProposedOneBack) {
  AddItem("1", 100, 200);
  struct Case {
    const char* name;
    bool viaDdt;
    bool otherTookOne;  // another invoice numbered before the typed one is saved
    std::map<std::string, int> invoices;
    std::string next;   // the next batch invoice's number
  };
  const std::vector<Case> cases = {
      {"DDT into its invoice", true, false, {{"1", 1}, {"2", 1}, {"9", 1}}, "3"},
      {"new invoice on the form", false, false, {{"1", 1}, {"2", 1}, {"9", 1}}, "3"},
      {"another invoice took 4 meanwhile", true, true, {{"1", 1}, {"2", 1}, {"4", 1}, {"9", 1}}, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      MOVIDOC m;
      for (m.GoTop(); !m.Eof(); m.Skip()) {
        if (m.CAUSALE() == "BVF" || m.CAUSALE() == "BVD") {
          ASSERT_TRUE(m.RLock() && m.Delete() && m.Commit());
        }
        m.Unlock();
      }
    }
    AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
    AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "2");
    ASSERT_TRUE(FPROT("5", rt::PadL("2", 15)));
    std::unique_ptr<MoviformLogic> form;
    if (c.viaDdt) {
      form = Open(AddDocument("BVD", "ROSSI SPA", {{"1", 1, 5}}, "R", "1"), "V", "D");
      GESTIONE(*form, Env(Choice(kActionToInvoice)));
      ASSERT_EQ(form->State().CCAUS, "BVF");
    } else {
      form = std::make_unique<MoviformLogic>();
      form->Open(Params("V", "F"));
      form->State().ctl.CCBNOME = "ROSSI SPA";
      form->EDITFOCUSCHANGE("CCBNOME");
      ASSERT_TRUE(form->SALVARIGA(Code("1"), 1, 5));
    }
    EXPECT_EQ(rt::AllTrim(Counter(5)), "3");
    form->State().ctl.CNUMDOC = "2";
    sink_.AnswerNext(false);
    EXPECT_EQ(form->SaveByKey(), kRefusedDuplicate);
    EXPECT_EQ(rt::AllTrim(Counter(5)), "3");
    if (c.otherTookOne) AddDocument("BVF", "BIANCHI SRL", {{"1", 1, 5}}, "R", *NPROT("VF"));
    form->State().ctl.CNUMDOC = "9";
    EXPECT_EQ(form->SaveByKey(), "");
    EXPECT_TRUE(form->Closed());
    form.reset();

    AddDocument("BVD", "BIANCHI SRL", {{"1", 1, 5}}, "R", "2");
    const std::vector<uint32_t> made = InvoiceOpenDdts();
    ASSERT_EQ(made.size(), 1u);
    std::map<std::string, int> invoices;
    std::string next;
    MOVIDOC m({}, true, true);
    for (m.GoTop(); !m.Eof(); m.Skip()) {
      if (m.CAUSALE() != "BVF" || m.RecNo() == made[0]) continue;
      ++invoices[rt::AllTrim(m.NUMDOC())];
    }
    ASSERT_TRUE(m.GoTo(made[0]));
    EXPECT_EQ(invoices, c.invoices);
    EXPECT_EQ(rt::AllTrim(m.NUMDOC()), c.next);
    for (const std::string& w : sink_.Texts(Event::Warning)) EXPECT_EQ(w.find("vuoto"), std::string::npos) << w;
    sink_.Clear();
  }
}


// Invoices and credit notes typed by hand ahead of their counters, some of
// the public body's section: a batch invoicing of eight DDTs, half of them
// for the public body, passes over every number its own series holds (a
// credit note's number is not an invoice's, "1-P" is not "1"), and a credit
// note made from an invoice afterwards takes its own series' first free one.
TEST_F(DocManTest, BatchInvoicingPassesOverNumbersTypedAheadInItsOwnSeriesOnly) {
  AddItem("1", 100, 200);
  Add("ANAGRAFI", {{"NOME", T("COMUNE DI PROVA")}, {"T1", T("X")}, {"COD_IVA", T("22")}, {"FATEL", N(2)}});
  for (const char* n : {"2", "3", "5"}) AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", n);
  for (const char* n : {"4", "7"}) AddDocument("BVN", "ROSSI SPA", {{"1", 1, 5}}, "R", n);
  for (const char* n : {"1-P", "3-P"}) {
    const uint32_t r = AddDocument("BVF", "COMUNE DI PROVA", {{"1", 1, 5}}, "R", n);
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(r) && m.RLock() && m.SEZ("P") && m.Commit());
    m.Unlock();
  }
  for (int i = 0; i < 8; ++i) {
    AddDocument("BVD", i % 2 == 0 ? "BIANCHI SRL" : "COMUNE DI PROVA", {{"1", 1, 5}}, "R", std::to_string(i + 1));
  }
  const std::vector<uint32_t> made = InvoiceOpenDdts();
  ASSERT_EQ(made.size(), 8u);
  std::multiset<std::string> madeNumbers;
  for (const uint32_t recno : made) {
    MOVIDOC m({}, true, true);
    ASSERT_TRUE(m.GoTo(recno));
    madeNumbers.insert(rt::AllTrim(m.NUMDOC()));
  }
  EXPECT_EQ(madeNumbers, (std::multiset<std::string>{"1", "4", "6", "7", "2-P", "4-P", "5-P", "6-P"}));
  EXPECT_EQ(rt::AllTrim(Counter(5)), "7");
  EXPECT_EQ(rt::AllTrim(Counter(16)), "6");

  auto note = CreditNoteOf(made[0]);
  EXPECT_EQ(note->SaveByKey(), "");
  EXPECT_TRUE(sink_.Texts(Event::Question).empty()) << sink_.Texts(Event::Question).front();
  std::multiset<std::string> notes;
  MOVIDOC m({}, true, true);
  for (m.GoTop(); !m.Eof(); m.Skip()) {
    if (m.CAUSALE() == "BVN") notes.insert(rt::AllTrim(m.NUMDOC()));
  }
  EXPECT_EQ(notes, (std::multiset<std::string>{"1", "4", "7"}));
}

// Deleting an invoice tells of a hole in the numbering only when one is
// left: not for a number typed ahead of the counter, nor for one a
// confirmed duplicate still holds; the counter goes down only from its own
// last number, and no number is handed out twice afterwards.
TEST_F(DocManTest, DeletingAnInvoiceTellsOfAHoleOnlyWhenOneIsLeft) {
  AddItem("1", 100, 200);
  for (const char* n : {"1", "2", "3"}) AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", n);
  ASSERT_TRUE(FPROT("5", rt::PadL("3", 15)));
  const uint32_t ahead = AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "9");
  const uint32_t duplicate = AddDocument("BVF", "BIANCHI SRL", {{"1", 1, 5}}, "R", "2");
  const uint32_t lastOfTwo = AddDocument("BVF", "BIANCHI SRL", {{"1", 1, 5}}, "R", "3");
  uint32_t one = 0;
  {
    MOVIDOC m({}, true, true);
    for (m.GoTop(); !m.Eof() && one == 0; m.Skip()) {
      if (m.CAUSALE() == "BVF" && rt::AllTrim(m.NUMDOC()) == "1") one = m.RecNo();
    }
  }
  struct Case {
    const char* name;
    uint32_t recno;
    bool hole;
    std::string counter;
  };
  const std::vector<Case> cases = {
      {"typed ahead of the counter", ahead, false, "3"},
      {"a confirmed duplicate below the counter", duplicate, false, "3"},
      {"a confirmed duplicate of the counter's last", lastOfTwo, false, "2"},
      {"the only one with its number", one, true, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.Clear();
    MOVIDOC docs;
    ASSERT_TRUE(docs.GoTo(c.recno));
    sink_.AnswerNext(true);
    ASSERT_TRUE(ELIMOV(docs, "B", "V", "F"));
    bool told = false;
    for (const std::string& w : sink_.Texts(Event::Warning)) told = told || w.find("vuoto") != std::string::npos;
    EXPECT_EQ(told, c.hole);
    EXPECT_EQ(rt::AllTrim(Counter(5)), c.counter);
  }
  AddDocument("BVD", "BIANCHI SRL", {{"1", 1, 5}}, "R", "1");
  const std::vector<uint32_t> made = InvoiceOpenDdts();
  ASSERT_EQ(made.size(), 1u);
  MOVIDOC m({}, true, true);
  ASSERT_TRUE(m.GoTo(made[0]));
  EXPECT_EQ(rt::AllTrim(m.NUMDOC()), "4");
}


// An invoice number typed by hand ahead of the counter is passed over by the
// next conversion, which takes the one after it. Left pending when the
// program ends, the conversion is undone at the next opening and gives that
// number back too: the invoices keep no hole, and the number typed ahead
// is still never proposed. Read from disk.
TEST_F(ConversionCrashTest, AConversionLeftPendingGivesBackTheNumberItTookPastOneTypedAhead) {
  shell::Glob().settings.giacenzaMeno = true;
  const std::vector<Case> cases = {{"DDT to invoice", "BVD", "D", kActionToInvoice, "", nullptr}};
  const std::vector<uint32_t> sources = StoredSources(cases);
  ASSERT_EQ(sources.size(), 1u);
  AddDocument("BVF", "BIANCHI SRL", {{"1", 1, 5}}, "R", "2");  // the invoice counter stands on 1
  Keep();
  const std::string before = Snapshot();
  ASSERT_EQ(testing_support::RunTogether(1, [&](int) { return Convert(cases[0], sources[0], false) == "pending" ? 0 : 1; }),
            std::vector<int>{0});
  OpenAfterCrash(cases[0], sources[0], "left pending");
  EXPECT_EQ(Snapshot(), before);
  const std::optional<std::string> next = NPROT("VF", HeldDocNumbers("BVF", " "));
  ASSERT_TRUE(next);
  EXPECT_EQ(rt::AllTrim(*next), "3");
}



// A new invoice whose header cannot be stored (another workstation holds the
// documents' file lock, as a disk that refuses the write would) took its
// protocol, its number and its VAT-register number first: they go back with
// the refusal, and the save made once the file is free takes them, leaving
// no hole in the year's invoices or register. Read from disk.
TEST_F(DocManTest, AHeaderThatCannotBeStoredGivesItsNumbersBack) {
  data::testsupport::VirtualClock clock;  // the save's wait for the file costs no real time
  const data::ScopedRetryClock waits(clock);
  AddItem("1", 100, 200);
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "2");
  ASSERT_TRUE(FPROT("5", rt::PadL("2", 15)));
  ASSERT_TRUE(FPROT("10", rt::PadL("2", 15)));
  const std::string counters = Counter(1) + "|" + Counter(5) + "|" + Counter(10);
  const auto headers = Dump("MOVIDOC");
  MoviformLogic form;
  {
    testing_support::HoldingProcess other([] {
      auto documents = std::make_shared<MOVIDOC>();
      return documents->FLock() ? std::shared_ptr<void>(documents) : nullptr;
    });
    ASSERT_TRUE(other.ready());
    form.Open(Params("V", "F"));
    form.State().ctl.CCBNOME = "BIANCHI SRL";
    form.EDITFOCUSCHANGE("CCBNOME");
    EXPECT_FALSE(form.SALVARIGA(Code("1"), 1, 5));
  }
  EXPECT_FALSE(sink_.Texts(Event::Error).empty());
  EXPECT_EQ(Counter(1) + "|" + Counter(5) + "|" + Counter(10), counters);
  EXPECT_EQ(Dump("MOVIDOC"), headers);
  EXPECT_TRUE(rt::AllTrim(form.State().ctl.CNUMDOC).empty());
  ASSERT_TRUE(form.SALVARIGA(Code("1"), 1, 5)) << ::testing::PrintToString(sink_.Texts(Event::Error));
  MOVIDOC m({}, true, true);
  ASSERT_TRUE(m.GoTo(form.HeaderRecNo()));
  EXPECT_EQ(rt::AllTrim(m.NUMDOC()), "3");
  EXPECT_EQ(rt::AllTrim(m.ORDIVA()), "") << "the register number is its entry's";
}


// A new invoice saved without rows and then left goes with its numbers: the
// number it took goes back to its counter, and one typed by hand (ahead of
// the counter, or one another invoice holds after the clerk's Yes) leaves no
// hole, so nobody is warned of one.
TEST_F(DocManTest, ANewDocumentLeftWithoutRowsWarnsOfAHoleOnlyWhenOneIsLeft) {
  AddItem("1", 100, 200);
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "1");
  AddDocument("BVF", "ROSSI SPA", {{"1", 1, 5}}, "R", "2");
  ASSERT_TRUE(FPROT("5", rt::PadL("2", 15)));
  const auto headers = Dump("MOVIDOC");
  for (const char* typed : {"", "9", "1"}) {
    SCOPED_TRACE(std::string("typed '") + typed + "'");
    sink_.Clear();
    MoviformLogic form;
    form.Open(Params("V", "F"));
    form.State().ctl.CNUMDOC = typed;
    form.State().ctl.CCBNOME = "BIANCHI SRL";
    if (std::string(typed) == "1") sink_.AnswerNext(true);  // the duplicate number
    form.EDITFOCUSCHANGE("CCBNOME");                        // the header is stored
    ASSERT_TRUE(form.State().Stored());
    ASSERT_NE(Dump("MOVIDOC"), headers);
    sink_.AnswerNext(true);
    form.ABBANDONA();
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(rt::AllTrim(Counter(5)), "2");
    for (const std::string& w : sink_.Texts(Event::Warning)) EXPECT_EQ(w.find("vuoto"), std::string::npos) << w;
    MOVIDOC m({}, true, true);
    int live = 0;
    for (m.GoTop(); !m.Eof(); m.Skip()) live += !m.Deleted() && m.CAUSALE() == "BVF";
    EXPECT_EQ(live, 2);
  }
}


// The books printed definitively up to today: a DDT turned into its invoice
// is asked whether the invoice's registration moves past the print. No
// refuses the conversion whole: the DDT and its rows stay as they were, no
// header is left, the form stands on the DDT and the clerk is told; the
// conversion made again and answered Yes stores the invoice with the DDT's
// rows and its e-invoice type.
TEST_F(DocManTest, AConversionWhoseRegistrationDateIsRefusedLeavesTheFormOnItsSource) {
  data::testsupport::MakeTables(folders_, {"PNOTAD", "PARAC"});
  {
    settings::PARAC parac(false, false);
    ASSERT_TRUE(settings::RepairParac(parac));
  }
  shell::Glob().settings.autoC = true;
  ASSERT_TRUE(settings::WriteRegisterProgress("G", {shell::DEMODAY(), 1, "1"}));
  AddItem("1", 100, 200);
  const uint32_t ddt = AddDocument("BVD", "ROSSI SPA", {{"1", 7, 10}});
  SetPaymentAndTotals(ddt, "R30", 70, 15.4);
  {
    auto saved = Open(ddt, "V", "D");
    GESTIONE(*saved, Env(ActionChoice{}));
    saved->ABBANDONA();
    ASSERT_TRUE(saved->Closed());
  }
  const auto headers = Dump("MOVIDOC");
  const auto lines = Dump("GIORMAG");
  auto form = Open(ddt, "V", "D");
  sink_.Clear();
  sink_.AnswerNext(false);
  GESTIONE(*form, Env(Choice(kActionToInvoice)));
  ASSERT_FALSE(form->Closed());
  ASSERT_EQ(sink_.Texts(Event::Question).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Question)[0].find("stampati fino al giorno"), std::string::npos);
  EXPECT_EQ(form->State().CCAUS, "BVD");
  EXPECT_EQ(form->HeaderRecNo(), ddt);
  EXPECT_EQ(Dump("MOVIDOC"), headers);
  EXPECT_EQ(Dump("GIORMAG"), lines);
  EXPECT_FALSE(ConversionNoteOf(ddt));
  // Made again, answered Yes: the invoice is whole.
  sink_.Clear();
  sink_.AnswerNext(true);
  GESTIONE(*form, Env(Choice(kActionToInvoice)));
  ASSERT_EQ(form->State().CCAUS, "BVF");
  const uint32_t invoice = form->HeaderRecNo();
  EXPECT_EQ(form->SaveKey(), "");
  EXPECT_TRUE(form->Closed());
  form.reset();
  MOVIDOC m({}, true, true);
  ASSERT_TRUE(m.GoTo(invoice));
  // The deferred invoice's type, as F5 stores it.
  const std::string stored = rt::AllTrim(m.CODFAT());
  EXPECT_TRUE(stored == "TD24" || stored == "TD25") << stored;
  EXPECT_EQ(CodifatelIndex(stored), MoviformLogic::FATDIFFE(m, m.CAUSALE(), m.IDENTIPROT(), m.DATADOC()));
  EXPECT_EQ(rt::Round(m.IMPORTO(), 2), 70);
  GIORMAG rows({}, true, true);
  int invoiced = 0;
  for (rows.GoTop(); !rows.Eof(); rows.Skip()) invoiced += !rows.Deleted() && rows.Text("FPROT") == m.NUMPROT();
  EXPECT_EQ(invoiced, 1);
  ASSERT_TRUE(m.GoTo(ddt));
  EXPECT_EQ(rt::AllTrim(m.STATO()), "V");
}


// An invoice printed and left out of the books, opened by a clerk who is not
// the administrator: read-only, its entry waiting. Its credit note made in
// that form is a new document of its own, editable: F5 stores it whole (its
// own rows, the stock back) and proposes its own entry with its VAT, never
// the invoice's; Esc asks, as any conversion asks (No keeps the form open,
// Yes gives the credit note back and leaves everything as it was).
TEST_F(ConversionCrashTest, ACreditNoteOfAPrintedInvoiceOpenedReadOnlyIsADocumentOfItsOwn) {
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.autoC = true;
  const std::vector<uint32_t> sources = StoredSources({From("invoice", "BVF", "R")});
  ASSERT_EQ(sources.size(), 1u);
  {
    MOVIDOC m;
    ASSERT_TRUE(m.GoTo(sources[0]) && m.RLock());
    ASSERT_TRUE(m.ST2(kPrintedMark) && m.Commit());
    m.Unlock();
  }
  Keep();
  const std::string before = Snapshot();
  shell::Glob().rightsLetter = "A";
  ActionChoice credit = Choice(kActionToClosing);
  credit.CDCAUSALE = "NOTA DI CREDITO";
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "F5" : "Esc");
    BackToKept();
    sink_.Clear();
    std::vector<std::pair<uint32_t, double>> proposed;  // header, VAT proposed
    FormUi ui;
    ui.journalEntry = [&proposed](const data::DataTable& h, int, double, const std::vector<VatGroup>& vat) {
      double tax = 0;
      for (const VatGroup& g : vat) tax += g.vat;
      proposed.emplace_back(h.RecNo(), rt::Round(tax, 2));
    };
    MoviformLogic form(ui);
    form.Open(Params("V", "F", sources[0]));
    ASSERT_FALSE(form.State().LMODIFICABILE());
    ASSERT_EQ(form.State().stage, FormStage::kWaitingForEntry);
    GESTIONE(form, Env(credit));
    ASSERT_EQ(form.State().CCAUS, "BVN");
    const uint32_t note = form.HeaderRecNo();
    EXPECT_TRUE(form.State().LMODIFICABILE());
    EXPECT_EQ(form.State().stage, FormStage::kConvertingMovement);
    if (save) {
      form.SaveKey();
      ASSERT_TRUE(form.Closed()) << ::testing::PrintToString(sink_.Texts(Event::Error));
      EXPECT_FALSE(NoteLeft());
      MOVIDOC m({}, true, true);
      ASSERT_TRUE(m.GoTo(note));
      EXPECT_FALSE(m.Deleted());
      EXPECT_EQ(rt::AllTrim(m.CODFAT()), "TD04");
      GIORMAG g({}, true, true);
      int own = 0;
      for (g.GoTop(); !g.Eof(); g.Skip()) own += !g.Deleted() && g.Text("NPROT") == m.NUMPROT();
      EXPECT_EQ(own, 2);
      EXPECT_EQ(StockOf("1").giacenza, 23);
      ASSERT_EQ(proposed.size(), 1u);
      EXPECT_EQ(proposed[0].first, note);
      EXPECT_EQ(proposed[0].second, 4.84);
    } else {
      sink_.Clear();
      sink_.AnswerNext(false);
      form.ABBANDONA();
      ASSERT_FALSE(form.Closed());
      EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{"Confermi l'abbandono della chiusura movimento ?"});
      sink_.AnswerNext(true);
      form.ABBANDONA();
      ASSERT_TRUE(form.Closed());
      EXPECT_EQ(sink_.PendingAnswers(), 0u);
      EXPECT_FALSE(NoteLeft());
      EXPECT_EQ(Snapshot(), before);
      EXPECT_TRUE(proposed.empty());
    }
  }
}

// A credit note made in its invoice's form and previewed (its file has left
// the firm) ends as F5 ends it whichever way the form is left: the header
// stored by Esc equals F5's, its e-invoice type included.
TEST_F(ConversionCrashTest, APreviewedCreditNoteLeftByEscStoresTheHeaderF5Stores) {
  shell::Glob().settings.scadenze = true;
  const std::vector<uint32_t> sources = StoredSources({From("invoice", "BVF", "R")});
  ASSERT_EQ(sources.size(), 1u);
  ActionChoice credit = Choice(kActionToClosing);
  credit.CDCAUSALE = "NOTA DI CREDITO";
  ActionChoice preview = Choice(kActionPrint);
  preview.LSTAMPA = false;
  std::map<std::string, std::string> stored;
  for (const char* way : {"F5", "Esc Yes", "Esc No"}) {
    SCOPED_TRACE(way);
    BackToKept();
    sink_.Clear();
    auto form = Open(sources[0], "V", "F");
    GESTIONE(*form, Env(credit));
    ASSERT_EQ(form->State().CCAUS, "BVN");
    const uint32_t note = form->HeaderRecNo();
    DocManEnv env = Env(preview);
    const DocPrintEnv printer = PdfPrinter();
    env.print = [&printer](MoviformLogic& f, const ActionChoice& choice) { PrintDocument(f, choice, printer); };
    GESTIONE(*form, env);
    ASSERT_TRUE(form->IssuedConversionPending());
    if (std::string(way) == "F5") {
      form->SaveKey();
    } else {
      sink_.AnswerNext(std::string(way) == "Esc Yes");
      form->ABBANDONA();
    }
    ASSERT_TRUE(form->Closed());
    form.reset();
    MOVIDOC m({}, true, true);
    ASSERT_TRUE(m.GoTo(note));
    EXPECT_EQ(rt::AllTrim(m.CODFAT()), "TD04");
    stored[way] = Snapshot() + " " + m.CODFAT() + " " + m.A() + " " + m.ST2();
  }
  EXPECT_EQ(stored["Esc Yes"], stored["F5"]);
  EXPECT_EQ(stored["Esc No"], stored["F5"]);
}

// A chain DDT -> invoice -> credit note saved by F5 proposes the invoice's
// entry, the credit note's waiting for it: both are noted from the chain's
// end, so that a program stopped meanwhile names each at the next start.
TEST_F(ConversionCrashTest, EveryEntryAChainWillProposeIsNotedWhenTheChainEnds) {
  shell::Glob().settings.scadenze = true;
  shell::Glob().settings.autoC = true;
  const std::vector<uint32_t> sources = StoredSources({From("DDT", "BVD", "R")});
  ASSERT_EQ(sources.size(), 1u);
  std::vector<uint32_t> proposed;
  std::vector<std::function<void()>> waiting;
  FormUi ui;
  ui.journalEntry = [&proposed](const data::DataTable& h, int, double, const std::vector<VatGroup>&) {
    proposed.push_back(h.RecNo());
  };
  ui.afterJournalEntry = [&waiting](std::function<void()> next) { waiting.push_back(std::move(next)); };
  MoviformLogic form(ui);
  form.Open(Params("V", "D", sources[0]));
  GESTIONE(form, Env(Choice(kActionToInvoice)));
  ASSERT_EQ(form.State().CCAUS, "BVF");
  const uint32_t invoice = form.HeaderRecNo();
  ActionChoice credit = Choice(kActionToClosing);
  credit.CDCAUSALE = "NOTA DI CREDITO";
  GESTIONE(form, Env(credit));
  ASSERT_EQ(form.State().CCAUS, "BVN");
  const uint32_t note = form.HeaderRecNo();
  form.SaveKey();
  ASSERT_TRUE(form.Closed());
  ASSERT_EQ(proposed, std::vector<uint32_t>{invoice});
  ASSERT_EQ(waiting.size(), 1u);
  std::set<std::string> noted;
  for (const auto& e : std::filesystem::directory_iterator(shell::Glob().dataFolder)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with("movimento_proposto_")) continue;
    const std::optional<pdf::NoteEntries> n = pdf::ReadWorkNote(e.path().string(), "zubo+ movimento contabile proposto");
    ASSERT_TRUE(n);
    for (const auto& [k, v] : *n) {
      if (k == "recno") noted.insert(v);
    }
  }
  EXPECT_TRUE(noted.contains(std::to_string(note))) << ::testing::PrintToString(noted);
  // Its turn come, the credit note's entry is proposed and its note gives
  // way to the proposal's own.
  waiting[0]();
  EXPECT_EQ(proposed, (std::vector<uint32_t>{invoice, note}));
}


// An order's delivery left noted by its form (gone without a save or an
// abandon: a program still at work), then the same desk invoices the DDT
// it made: once the program has ended, the next start's repair changes
// nothing of what was stored after the note (the invoice, its rows, the DDT
// it was made from); it tells what it cannot undo instead.
TEST_F(ConversionCrashTest, TheRepairNeverChangesADocumentStoredAfterItsNote) {
  shell::Glob().settings.giacenzaMeno = true;
  const std::vector<uint32_t> sources = StoredSources({From("order", "BVO", "R")});
  ASSERT_EQ(sources.size(), 1u);
  uint32_t ddt = 0;
  {
    MoviformLogic form;
    form.Open(Params("V", "O", sources[0]));
    GESTIONE(form, Env(Choice(kActionToDdt)));
    ASSERT_EQ(form.State().CCAUS, "BVD");
    ddt = form.HeaderRecNo();
  }
  ASSERT_TRUE(ConversionNoted(sources[0]));
  auto invoice = Open(ddt, "V", "D");
  GESTIONE(*invoice, Env(Choice(kActionToInvoice)));
  ASSERT_EQ(invoice->State().CCAUS, "BVF");
  ASSERT_EQ(invoice->SaveByKey(), "");
  ASSERT_TRUE(invoice->Closed());
  invoice.reset();
  const std::string stored = Snapshot();
  ASSERT_NO_FATAL_FAILURE(ProgramEnded(sources[0]));
  sink_.Clear();
  const ConversionRepair report = RepairPendingConversions();
  EXPECT_EQ(Snapshot(), stored);
  EXPECT_TRUE(report.done.empty()) << ::testing::PrintToString(report.done);
  EXPECT_EQ(report.failed.size(), 1u);
}


// A DDT's invoice whose row changed before its preview, the program then
// ended before its final save: the next start completes it as F5 would,
// the change of the row counted in the item's sales as F5 counts it.
TEST_F(ConversionCrashTest, APrintedDdtInvoiceCompletedByTheNextStartCountsItsChangedRows) {
  shell::Glob().settings.giacenzaMeno = true;
  const std::vector<uint32_t> sources = StoredSources({From("DDT", "BVD", "R")});
  ASSERT_EQ(sources.size(), 1u);
  ActionChoice preview = Choice(kActionPrint);
  preview.LSTAMPA = false;
  const DocPrintEnv printer = PdfPrinter();
  std::map<bool, std::string> ended;
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved ? "F5" : "ended, then the next start");
    BackToKept();
    {
      MoviformLogic form;
      form.Open(Params("V", "D", sources[0]));
      GESTIONE(form, Env(Choice(kActionToInvoice)));
      ASSERT_EQ(form.State().CCAUS, "BVF");
      ASSERT_TRUE(form.EditQuantity(form.State().ARIGHE.at(0).recno, 2));
      DocManEnv env = Env(preview);
      env.print = [&printer](MoviformLogic& f, const ActionChoice& choice) { PrintDocument(f, choice, printer); };
      GESTIONE(form, env);
      ASSERT_TRUE(form.IssuedConversionPending());
      if (saved) {
        form.SaveKey();
        ASSERT_TRUE(form.Closed());
      }
    }
    if (!saved) {
      ASSERT_NO_FATAL_FAILURE(ProgramEnded(sources[0]));
      const ConversionRepair report = RepairPendingConversions();
      EXPECT_EQ(report.done.size(), 1u) << ::testing::PrintToString(report.failed);
      EXPECT_FALSE(NoteLeft());
    }
    ended[saved] = Snapshot();
  }
  EXPECT_EQ(ended[false], ended[true]);
}

}  // namespace
}  // namespace documents::form
