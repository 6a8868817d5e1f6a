// The document form's states, each left by every way out: what each keeps
// is the same documents saved step by step, what it gives back the data
// folder as it was before the conversion, what it asks the words of its
// question; a killed program's form is read back after the next start, a
// process of its own. Prints before the way out never count a statistic, a
// stock movement or a due date twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "documents/form/doc_texts.h"
#include "documents/form/form_walk_test_support.h"

namespace documents::form {
namespace {

using testsupport::Out;
using testsupport::Walk;
using testsupport::Step;
using Refused = testsupport::WalkStep::Refused;

constexpr char kLeaveDelivery[] = "Confermi l'abbandono della evasione ordine ?";
constexpr char kLeaveInvoicing[] = "Confermi l'abbandono della fatturazione del DDT ?";
constexpr char kLeaveClosing[] = "Confermi l'abbandono della chiusura movimento ?";
constexpr char kChanged[] = "Il documento è stato modificato.\rSei sicuro di abbandonare le modifiche ?";

// A state of the form (named as documents/form/STATES.md names it, then
// the road into it) and what its Esc asks first ("" nothing: it keeps).
struct State {
  const char* name;
  Walk walk;  // the road into the state; its ways out are the cell's
  const char* escAsks;
  const char* tells = "";   // the words told on the road into the state, before any way out
  const char* asks = "";    // the start of a question asked on that road
};

Walk ByExchange(Walk w) {
  w.exchange = true;
  return w;
}
Walk EInvoiced(Walk w) {
  w.eInvoice = true;
  return w;
}

const std::vector<State>& States() {
  static const std::vector<State> states = {
      {"Converting_OrderIntoItsDdt", {"BVO", {}, {Step(kActionToDdt, {}, true)}, {}}, kLeaveDelivery},
      {"Invoicing", {"BVD", {}, {Step(kActionToInvoice)}, {}}, kLeaveInvoicing},
      {"Converting_CreditNoteOverItsInvoice", {"BVF", {}, {Step(kActionToClosing, {}, true)}, {}}, kLeaveClosing},
      {"IssuedConversion_OrderInvoiceOnPaper", {"BVO", {}, {Step(kActionToInvoice, {true})}, {}}, ""},
      {"IssuedConversion_DdtInvoicePreviewed", {"BVD", {}, {Step(kActionToInvoice, {false})}, {}}, ""},
      {"IssuedConversion_OrderDdtOnPaper", {"BVO", {}, {Step(kActionToDdt, {true}, true)}, {}}, ""},
      {"Chain", {"BVO", {}, {Step(kActionToDdt), Step(kActionToInvoice)}, {}}, kLeaveInvoicing},
      {"Chain_PrintedAtAnEarlierStep",
       {"BVD", {}, {Step(kActionToInvoice, {false}), Step(kActionToClosing)}, {}},
       kLeaveClosing},
      {"Chain_IssuedAtItsEnd", {"BVO", {}, {Step(kActionToDdt), Step(kActionToInvoice, {true})}, {}}, ""},
      // A stored document, its first row changed, in its own form; previewed
      // first.
      {"Stored_RowChanged", {"BVD", {}, {Step(testsupport::kNoConversion, {}, true)}, {}}, kChanged},
      {"Stored_OrderRowChangedThenPreviewed", {"BVO", {}, {Step(testsupport::kNoConversion, {false}, true)}, {}},
       ""},
      {"Stored_PurchaseDdtRowChanged", {"BAD", {}, {Step(testsupport::kNoConversion, {}, true)}, {}}, kChanged},
      // Refused saves: the moved-date question answered No (the sales
      // register printed up to today), a credit note beyond its invoice.
      // The moved-date No at the conversion's own save gives the conversion
      // back and leaves the form on the DDT, told; made again, it is whole.
      {"Invoicing_MovedDateRefusedFirst", {"BVD", {}, {Step(kActionToInvoice)}, {}, false, false, true},
       kLeaveInvoicing, "Il documento non è stato salvato."},
      {"Converting_CreditNoteBeyondItsInvoiceRefused",
       {"BVF", {}, {Step(kActionToClosing, {}, false, false, true)}, {}},
       kLeaveClosing,
       "La Nota di Credito rende 4 di [1] ARTICOLO 1, ma la fattura ne ha venduti 3.\rSe ne possono rendere al "
       "massimo 3."},
      // The stored credit note's e-invoice type, "TD04" on every way out.
      {"IssuedConversion_CreditNotePreviewed", {"BVF", {}, {Step(kActionToClosing, {false})}, {}}, ""},
      // A stored DDT printed on paper in its form (read-only since), then
      // turned into its invoice.
      {"ReadOnly_DdtIssuedHereThenInvoicing", {"BVD", {true}, {Step(kActionToInvoice)}, {}}, kLeaveInvoicing},
      // A clerk's form opened read-only on a stored DDT issued before: the
      // invoice made from it is a document of its own, asked about at Esc.
      {"ReadOnly_IssuedDdtInvoicedByAClerk", {"BVD", {}, {Step(kActionToInvoice)}, {}, true, true}, kLeaveInvoicing},
      // A clerk's form on an issued invoice waiting for its entry: its credit
      // note is saved whole by F5, with an entry of its own.
      {"WaitingForEntry_CreditNoteByAClerk", {"BVF", {}, {Step(kActionToClosing)}, {}, true, true},
       kLeaveClosing},
      // Refused its numbers, the conversion goes back and the form stands on
      // its source, told: made again, it makes one document.
      {"Converting_RefusedItsNumbersThenMade", {"BVD", {}, {Step(kActionToInvoice, {}, false, true)}, {}}, kLeaveInvoicing,
       "Assegnazione fallita: il protocollo generale non è disponibile."},
      // Refused saves of the new document: the number of a stored document
      // of its kind typed (the question answered No), F5 while another
      // workstation holds an item of its rows.
      {"Invoicing_DuplicateNumberRefusedFirst",
       {"BVD", {}, {Refusing(Step(kActionToInvoice), Refused::kDuplicateNumber)}, {}}, kLeaveInvoicing, "",
       "Documenti già registrati col n° 3 :\r- ROSSI SPA"},
      {"Converting_HeldItemRefusedFirst",
       {"BVO", {}, {Refusing(Step(kActionToDdt, {}, true), Refused::kHeldItem)}, {}}, kLeaveDelivery,
       "L' articolo ARTICOLO 1 è utilizzato dal un altro operatore  !\rProvare l' evasione più tardi."},
      {"Converting_SupplierDdtDuplicateNumberRefusedFirst",
       {"BAO", {}, {Refusing(Step(kActionToDdt), Refused::kDuplicateNumber)}, {}}, kLeaveDelivery, "",
       "Documenti già registrati col n° 5 :\r- VERDI FORNITURE"},
      {"Invoicing_DuplicateNumberRefusedAtThePrint",
       {"BVD", {}, {Refusing(Step(kActionToInvoice), Refused::kDuplicateNumberAtPrint)}, {}}, kLeaveInvoicing, "",
       "Documenti già registrati col n° 3 :\r- ROSSI SPA"},
      {"Invoicing_DuplicateNumberRefusedAtTheExchangeFile",
       ByExchange({"BVD", {}, {Refusing(Step(kActionToInvoice), Refused::kDuplicateNumberAtPrint)}, {}}),
       kLeaveInvoicing, "", "Documenti già registrati col n° 3 :\r- ROSSI SPA"},
      // The documents of a subject who takes the exchange file: each print
      // writes it; the document so issued is kept as a printed one.
      {"IssuedConversion_DdtInvoiceByExchangeFile", ByExchange({"BVD", {}, {Step(kActionToInvoice, {false})}, {}}),
       ""},
      {"IssuedConversion_CreditNoteByExchangeFile",
       ByExchange({"BVF", {}, {Step(kActionToClosing, {true}, true)}, {}}), ""},
      {"Chain_ExchangeFileAtAnEarlierStep",
       ByExchange({"BVD", {}, {Step(kActionToInvoice, {false}), Step(kActionToClosing)}, {}}), kLeaveClosing},
      // A customer who takes e-invoices: the print writes the e-invoice file
      // and takes its sending number, as the same document's print once
      // stored does.
      {"IssuedConversion_DdtInvoiceEInvoiced", EInvoiced({"BVD", {}, {Step(kActionToInvoice, {true})}, {}}), ""},
      {"IssuedConversion_CreditNoteEInvoicedPreviewed",
       EInvoiced({"BVF", {}, {Step(kActionToClosing, {false}, true)}, {}}), ""},
      {"Chain_EInvoicedAtAnEarlierStep",
       EInvoiced({"BVO", {}, {Step(kActionToInvoice, {true}), Step(kActionToClosing)}, {}}), kLeaveClosing},
      // Purchases: a supplier's order delivered in part, its DDT invoiced, the
      // chain of both, a purchase credit note over its invoice.
      {"Converting_SupplierOrderIntoItsDdt", {"BAO", {}, {Step(kActionToDdt, {}, true)}, {}}, kLeaveDelivery},
      {"Invoicing_SupplierDdt", {"BAD", {}, {Step(kActionToInvoice)}, {}}, kLeaveInvoicing},
      {"Chain_SupplierOrderDdtInvoice", {"BAO", {}, {Step(kActionToDdt), Step(kActionToInvoice)}, {}},
       kLeaveInvoicing},
      {"Converting_PurchaseCreditNote", {"BAF", {}, {Step(kActionToClosing, {}, true)}, {}}, kLeaveClosing},
  };
  return states;
}

std::vector<size_t> AllStates() {
  std::vector<size_t> out(States().size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = i;
  return out;
}

// The ways out of every state.
const std::vector<std::vector<Out>>& WaysOut() {
  static const std::vector<std::vector<Out>> outs = {
      {Out::kF5},       {Out::kEscYes},    {Out::kEscNo, Out::kF5},    {Out::kEscNo, Out::kEscYes},
      {Out::kKill},     {Out::kEscNo, Out::kKill},  {Out::kF4},       {Out::kCloseBox},
      {Out::kListClosed}, {Out::kExit},  {Out::kExitNo, Out::kF5},  {Out::kClosedOut}};
  return outs;
}

std::string OutsText(const std::vector<Out>& outs) {
  std::string text;
  for (const Out o : outs) text += std::string(text.empty() ? "" : ", ") + testsupport::OutName(o);
  return text;
}

class FormTableWalkTest : public testsupport::FormWalkTest, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    FormWalkTest::SetUp();
    StoreSources({"BVO", "BVD", "BVF", "BAO", "BAD", "BAF"});
  }
};

TEST_P(FormTableWalkTest, EveryWayOutKeepsOrGivesBackAsTheCellSays) {
  const State& state = States().at(GetParam());
  for (const std::vector<Out>& outs : WaysOut()) {
    SCOPED_TRACE(std::string(state.name) + ", " + OutsText(outs));
    Walk w = state.walk;
    w.outs = outs;
    EXPECT_EQ(Verify(w), "");
    // The words each way that leaves the form asked first (the program's
    // own question aside).
    std::vector<std::string> expected, asked;
    for (const Out o : outs) {
      if (!testsupport::Leaving(o) || *state.escAsks == '\0') break;
      const std::string tag = std::string("[") + testsupport::OutName(o) + "] ";
      expected.push_back(tag + state.escAsks);
      for (const std::string& q : LastWalk().asked) {
        if (q.rfind(tag, 0) == 0 && q != tag + testsupport::kLeaveTheProgram) {
          asked.push_back(q);
          break;
        }
      }
      if (!testsupport::AnsweredNo(o)) break;
    }
    EXPECT_EQ(asked, expected);
    if (*state.asks != '\0') {
      EXPECT_TRUE(std::any_of(LastWalk().asked.begin(), LastWalk().asked.end(),
                              [&state](const std::string& q) { return q.rfind(state.asks, 0) == 0; }))
          << ::testing::PrintToString(LastWalk().asked);
    }
    EXPECT_EQ(LastWalk().told, *state.tells == '\0' ? std::vector<std::string>{} : std::vector<std::string>{state.tells});
  }
}

std::string StateName(const ::testing::TestParamInfo<size_t>& info) { return States().at(info.param).name; }

INSTANTIATE_TEST_SUITE_P(Cells, FormTableWalkTest, ::testing::ValuesIn(AllStates()), StateName);

class FormPrintsBeforeTheWayOutTest : public testsupport::FormWalkTest {
 protected:
  void SetUp() override {
    FormWalkTest::SetUp();
    eInvoiceType_ = false;  // the cells' own concern
    StoreSources({"BVO", "BVD", "BVF"});
  }
};

// A conversion's document printed before the way out, once, twice, or
// previewed and then printed, ends as the same document saved once by F5:
// no statistic, stock movement, due date or entry counted twice.
TEST_F(FormPrintsBeforeTheWayOutTest, NothingIsCountedTwice) {
  struct Road {
    const char* name;
    std::vector<bool> prints;
    std::vector<Out> outs;
  };
  const Road roads[] = {
      {"printed, F5", {true}, {Out::kF5}},
      {"printed twice, Esc", {true, true}, {Out::kEscYes}},
      {"previewed, printed, F5", {false, true}, {Out::kF5}},
      {"previewed twice, killed", {false, false}, {Out::kKill}},
  };
  const Walk conversions[] = {
      {"BVO", {}, {Step(kActionToDdt, {}, true)}, {}},
      {"BVO", {}, {Step(kActionToInvoice, {}, true)}, {}},
      {"BVD", {}, {Step(kActionToInvoice)}, {}},
      {"BVF", {}, {Step(kActionToClosing, {}, true)}, {}},
      {"BVO", {}, {Step(kActionToDdt), Step(kActionToInvoice)}, {}},
  };
  for (const Walk& conversion : conversions) {
    for (const Road& road : roads) {
      Walk w = conversion;
      w.steps.back().prints = road.prints;
      w.outs = road.outs;
      SCOPED_TRACE(std::string(road.name) + ": " + testsupport::WalkText(w));
      EXPECT_EQ(Verify(w), "");
    }
  }
}

// The states a document holds without a conversion: a new document typed
// and never stored, an issued invoice waiting for its entry, a document
// another workstation holds, an invoice whose due dates are pending. Each
// way out keeps the document as its F5 stores it, or leaves the data folder
// as it was before the walk; the questions of the ways that leave, the
// words told, the entries proposed and what the next start names are the
// cell's.
enum class Held { kNew, kWaitingForEntry, kHeldElsewhere, kDueDatesPending };

struct HeldState {
  const char* name;
  Held held;
  Walk walk;
  std::vector<std::string> tells{};  // told on the road into the state, in turn
  const char* asks = "";           // a question asked on that road, answered No
};

Walk Opened(Walk w, testsupport::Opening o) {
  w.opening = o;
  return w;
}

constexpr char kHeldHere[] = "Il movimento è aperto da un altro utente.,\rnon è possibile effettuare alcuna modifica !";
constexpr char kMakeDueDates[] = "Le scadenze della fattura non sono ancora state create.\rCrearle ora ?";
constexpr char kAgendaHeld[] =
    "Le scadenze del documento non sono state create: un altro operatore sta creando scadenze.\rRiprovare più tardi.";
constexpr char kDueDatesLeftOpen[] =
    "Il documento è stato salvato, le sue scadenze no: il documento resta aperto e F5 crea le scadenze.";

const std::vector<HeldState>& HeldStates() {
  using testsupport::kNoConversion;
  using testsupport::Opening;
  static const std::vector<HeldState> states = {
      // A sale's new invoice takes the rows of the customer's last sale as
      // his name is chosen; then the clerk types two more.
      {"New_SalesInvoice", Held::kNew, Opened({"BVF", {}, {Step(kNoConversion)}, {}}, Opening::kNew),
       {"Sono state copiate le righe dell'ultima vendita al cliente ("}},
      {"New_PurchaseInvoice", Held::kNew, Opened({"BAF", {}, {Step(kNoConversion)}, {}}, Opening::kNew)},
      // An empty document: its save asks first; No keeps the form as it
      // was, F5 then answered Yes stores it without rows.
      {"New_EmptyRefusedFirst", Held::kNew,
       Opened({"BAF", {}, {Refusing(Step(kNoConversion), Refused::kEmpty)}, {}}, Opening::kNewEmpty), {},
       "Il documento non contiene righe.\r\rConfermi il salvataggio ?"},
      {"New_DuplicateNumberRefusedFirst", Held::kNew,
       Opened({"BAF", {}, {Refusing(Step(kNoConversion), Refused::kDuplicateNumber)}, {}}, Opening::kNew), {},
       "Documenti già registrati col n° 6 :\r- VERDI FORNITURE"},
      // An invoice issued in an earlier session, its entry proposal left:
      // F3 on it, printed on paper and previewed.
      {"WaitingForEntry_PrintedAndPreviewed", Held::kWaitingForEntry,
       {"BVF", {}, {Step(kNoConversion, {true, false})}, {}, true}},
      {"ReadOnly_InvoiceHeldElsewhere", Held::kHeldElsewhere,
       Opened({"BVF", {}, {Step(kNoConversion, {true})}, {}}, Opening::kHeldElsewhere), {kHeldHere}},
      {"ReadOnly_DdtHeldElsewhere", Held::kHeldElsewhere,
       Opened({"BVD", {}, {Step(kNoConversion, {false})}, {}}, Opening::kHeldElsewhere), {kHeldHere}},
      {"DueDatesPending", Held::kDueDatesPending,
       {"BVF", {}, {Refusing(Step(kNoConversion), Refused::kDueDatesHeld)}, {}}, {kAgendaHeld, kDueDatesLeftOpen}},
  };
  return states;
}

// What a way out of a held state leaves.
struct Leaves {
  bool saved = false;  // the document as F5 stores it; else the data folder as before
  bool closed = true;
  std::vector<std::string> asked;  // the questions of the ways out, each "[way] ..."
  std::vector<std::string> told;   // besides the road's
  bool entry = false;              // the document's entry proposed
  bool named = false;              // ... and named by the next start
};

Leaves Expected(const HeldState& state, const std::vector<Out>& outs) {
  Leaves l;
  const bool typed = state.walk.opening == testsupport::Opening::kNew;
  for (const Out o : outs) {
    const std::string tag = std::string("[") + testsupport::OutName(o) + "] ";
    if (o == Out::kExit || o == Out::kExitNo) l.asked.push_back(tag + testsupport::kLeaveTheProgram);
    const bool no = testsupport::AnsweredNo(o), killed = o == Out::kKill || o == Out::kKillAtEntry;
    l.closed = !killed;
    switch (state.held) {
      case Held::kNew:
        // Every way that leaves asks, when rows were typed; F5 stores it whole.
        if (testsupport::Leaving(o) && typed) l.asked.push_back(tag + kChanged);
        l.saved = o == Out::kF5 || o == Out::kKillAtEntry;
        l.entry = l.saved && typed;
        // Without rows, F5 asks first (Yes) and stores it, its form staying
        // open as after any first save of a document never stored.
        if (l.saved && !typed) {
          l.asked.push_back(tag + "Il documento non contiene righe.\r\rConfermi il salvataggio ?");
          l.closed = false;
        }
        break;
      case Held::kWaitingForEntry:
        // F5 proposes its entry; every other way leaves it as it was.
        l.saved = l.entry = o == Out::kF5 || o == Out::kKillAtEntry;
        break;
      case Held::kHeldElsewhere:
        // Nothing is written; F5 tells why and the form stays.
        if (o == Out::kF5 || o == Out::kKillAtEntry) {
          l.closed = false;
          l.told.push_back("Il movimento è aperto da un altro utente.\rIl documento non può essere salvato.");
        }
        break;
      case Held::kDueDatesPending:
        // Its entry was proposed by the save that left them pending; F5
        // makes them, a way that leaves asks to, No leaves them to F8.
        l.entry = true;
        if (testsupport::Leaving(o)) l.asked.push_back(tag + kMakeDueDates);
        if (no) l.told.push_back(kLeftWithoutDueDates);
        l.saved = !no && o != Out::kKill;
        l.closed = o != Out::kKill;
        return l;
    }
    l.named = o == Out::kKillAtEntry && l.entry;
    // Nothing asked, the first way ends the walk.
    if (!no || !typed) break;
  }
  return l;
}

class FormHeldStateWalkTest : public testsupport::FormWalkTest, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    FormWalkTest::SetUp();
    StoreSources({"BVO", "BVD", "BVF", "BAO", "BAD", "BAF"});
  }

  // `outs` walked from the state; "" when it leaves what the cell says.
  std::string Walked(const HeldState& state, const std::vector<Out>& outs) {
    Walk w = state.walk;
    w.outs = outs;
    const StepByStep& m = Model(w);
    const Leaves l = Expected(state, outs);
    if (!m.why.empty() && l.saved) return "saved by F5: " + m.why;
    const testsupport::WalkResult r = Run(w);
    std::ostringstream out;
    if (!r.stoppedAt.empty()) out << "stopped: " << r.stoppedAt << "\n";
    const std::string& books = l.saved ? m.books.back() : m.books.front();
    if (r.books != books) out << "the books are not " << (l.saved ? "as F5 stores it" : "as before") << "\n" << BooksDiff(r.books, books);
    if (r.closed != l.closed) out << "the form " << (r.closed ? "closed" : "stayed open") << "\n";
    std::vector<std::string> asked;
    for (const std::string& q : r.asked) {
      if (q.rfind('[', 0) == 0) {
        asked.push_back(q);
      } else if (*state.asks == '\0' || q.rfind(state.asks, 0) != 0) {
        out << "asked on the road: " << q << "\n";
      }
    }
    if (asked != l.asked) out << "asked " << ::testing::PrintToString(asked) << "\n";
    if (*state.asks != '\0' && std::none_of(r.asked.begin(), r.asked.end(), [&state](const std::string& q) {
          return q.rfind(state.asks, 0) == 0;
        })) {
      out << "not asked on the road: " << state.asks << "\n";
    }
    std::vector<std::string> told = state.tells;
    told.insert(told.end(), l.told.begin(), l.told.end());
    // A sale's rows copied name the sale's protocol, the fixture's own.
    const bool sameWords = r.told.size() == told.size() && std::equal(told.begin(), told.end(), r.told.begin(),
                                                                      [](const std::string& e, const std::string& f) {
                                                                        return f.rfind(e, 0) == 0;
                                                                      });
    if (!sameWords) out << "told " << ::testing::PrintToString(r.told) << "\n";
    if (r.entries != (l.entry ? std::vector<std::string>{state.walk.source} : std::vector<std::string>{})) {
      out << "entries proposed " << ::testing::PrintToString(r.entries) << "\n";
    }
    if (r.named.size() != (l.named ? 1u : 0u)) out << "named at the next start " << ::testing::PrintToString(r.named) << "\n";
    return out.str();
  }
};

TEST_P(FormHeldStateWalkTest, EveryWayOutKeepsOrLeavesAsTheCellSays) {
  const HeldState& state = HeldStates().at(GetParam());
  std::vector<std::vector<Out>> outs = WaysOut();
  outs.push_back({Out::kKillAtEntry});
  for (const std::vector<Out>& way : outs) {
    SCOPED_TRACE(std::string(state.name) + ", " + OutsText(way));
    EXPECT_EQ(Walked(state, way), "");
  }
}

std::string HeldStateName(const ::testing::TestParamInfo<size_t>& info) { return HeldStates().at(info.param).name; }

INSTANTIATE_TEST_SUITE_P(Cells, FormHeldStateWalkTest, ::testing::Range<size_t>(0, HeldStates().size()), HeldStateName);

}  // namespace
}  // namespace documents::form
