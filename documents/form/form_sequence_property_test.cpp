// Random walks through the document form, sales and purchases: a stored
// document's rows changed, added or deleted in its own form, conversions
// in one form, prints and previews at any step, refused saves and
// conversions (another workstation holding the counter or an item, a credit
// note beyond its invoice, the moved-date question answered No with the
// registers printed, a duplicate number refused at F5 or at a print), the
// customer taking e-invoices or the exchange file, issued sources and a
// clerk who is not the administrator, the form left by every way out of the
// form and of its window with its questions answered either way; each ends
// as the same documents saved step by step.
// A few seeds run in the suite; ZUBO_FORM_SEEDS=N runs N (from
// ZUBO_FORM_SEED, 1 by default). A failing seed is reduced to its shortest
// walk, printed as a case to keep below.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "documents/form/form_walk_test_support.h"

namespace documents::form {
namespace {

using testsupport::Out;
using testsupport::Walk;
using testsupport::Step;
using testsupport::WalkStep;

// The kind a conversion `action` makes from a document of kind `kind`
// ('O' order, 'D' DDT, 'F' invoice); 0 when it is none of the form's.
char Converted(char kind, int action) {
  if (kind == 'O' && action == kActionToDdt) return 'D';
  if ((kind == 'O' || kind == 'D') && action == kActionToInvoice) return 'F';
  if (kind == 'F' && action == kActionToClosing) return 'N';
  return 0;
}

bool Valid(const Walk& w) {
  if (w.steps.empty() || w.outs.empty()) return false;
  char kind = w.source[2];
  // Every document keeps a row (the source has two); a row taken in part
  // is one of more than two pieces, which a row added (one piece) before
  // it may no longer be.
  int rows = 2;
  bool added = false;
  for (const WalkStep& s : w.steps) {
    if (s.part && added) return false;
    added = added || s.edit == WalkStep::Edit::kRowAdded;
    rows += s.edit == WalkStep::Edit::kRowAdded ? 1 : s.edit == WalkStep::Edit::kRowDeleted ? -1 : 0;
    if (rows < 1) return false;
    // The stored source's own step comes first and changes its rows.
    if (s.action == testsupport::kNoConversion) {
      if (&s != &w.steps.front() || (!s.part && s.edit == WalkStep::Edit::kNone)) return false;
      continue;
    }
    kind = Converted(kind, s.action);
    if (kind == 0) return false;
  }
  for (size_t i = 0; i + 1 < w.outs.size(); ++i) {
    if (!testsupport::AnsweredNo(w.outs[i])) return false;
  }
  return !testsupport::AnsweredNo(w.outs.back());
}

Walk RandomWalk(std::mt19937& rng) {
  auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
  auto prints = [&](std::vector<bool>* p) {
    const int n = chance(45) ? 0 : chance(70) ? 1 : 2;
    for (int i = 0; i < n; ++i) p->push_back(chance(50));
  };
  static const char* const kSources[] = {"BVO", "BVD", "BVF", "BAO", "BAD", "BAF"};
  Walk w;
  w.source = kSources[rng() % std::size(kSources)];
  const bool sale = w.source[1] == 'V';
  // A purchase's print is its rows' labels: it issues nothing.
  if (sale && w.source[2] != 'F' && chance(15)) w.sourcePrints.push_back(chance(50));
  w.sourceIssued = sale && w.source != "BVO" && chance(8);
  w.clerk = chance(8);
  w.registersPrinted = chance(15);
  w.exchange = sale && chance(15);
  w.eInvoice = sale && !w.exchange && w.sourcePrints.empty() && chance(15);
  char kind = w.source[2];
  const int length = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < length; ++i) {
    std::vector<int> actions;
    for (const int a : {kActionToDdt, kActionToInvoice, kActionToClosing}) {
      if (Converted(kind, a) != 0) actions.push_back(a);
    }
    if (actions.empty()) break;
    WalkStep s;
    s.action = actions[rng() % actions.size()];
    s.part = chance(30);
    s.refusedFirst = chance(12);
    s.overLimitFirst = s.action == kActionToClosing && chance(30);
    const char made = Converted(kind, s.action);
    // A number of its kind is there to type for a DDT or an invoice; an item
    // is held from a save that moves its stock.
    if (made != 'N' && chance(12)) {
      s.savedFirst = sale && chance(40) ? WalkStep::Refused::kDuplicateNumberAtPrint
                                        : WalkStep::Refused::kDuplicateNumber;
    } else if ((kind == 'O' || made == 'N') && chance(10)) {
      s.savedFirst = WalkStep::Refused::kHeldItem;
    }
    if (sale) prints(&s.prints);
    kind = made;
    w.steps.push_back(s);
  }
  while (chance(30) && w.outs.size() < 2) w.outs.push_back(chance(70) ? Out::kEscNo : Out::kExitNo);
  static const Out kEnds[] = {Out::kF5,       Out::kEscYes,     Out::kKill, Out::kF4,
                              Out::kCloseBox, Out::kListClosed, Out::kExit, Out::kClosedOut};
  w.outs.push_back(kEnds[rng() % std::size(kEnds)]);
  // The stored source changed in its own form first (a row's quantity, a
  // row added or deleted), alone or before the conversions; drawn last, so
  // that the walks without it stay those of their seeds.
  if (!w.sourceIssued && w.sourcePrints.empty() && chance(35)) {
    WalkStep edit;
    edit.action = testsupport::kNoConversion;
    const int change = static_cast<int>(rng() % 3);
    edit.part = change == 0;
    edit.edit = change == 1   ? WalkStep::Edit::kRowAdded
                : change == 2 ? WalkStep::Edit::kRowDeleted
                              : WalkStep::Edit::kNone;
    if (sale) prints(&edit.prints);
    if (chance(50)) w.steps.clear();
    w.steps.insert(w.steps.begin(), edit);
  }
  // A conversion's new document changed before its prints: a row added (a
  // DDT or an invoice) or deleted.
  kind = w.source[2];
  for (WalkStep& s : w.steps) {
    if (s.action == testsupport::kNoConversion) continue;
    kind = Converted(kind, s.action);
    if (!chance(12)) continue;
    s.edit = kind != 'N' && chance(50) ? WalkStep::Edit::kRowAdded : WalkStep::Edit::kRowDeleted;
  }
  if (!Valid(w)) {
    for (WalkStep& s : w.steps) {
      if (s.action != testsupport::kNoConversion) s.edit = WalkStep::Edit::kNone;
    }
  }
  return w;
}

// The walks one change smaller than `w`: a step, a print, an edit, a
// refusal or a way out fewer.
std::vector<Walk> Smaller(const Walk& w) {
  std::vector<Walk> out;
  auto add = [&out](const Walk& c) {
    if (Valid(c)) out.push_back(c);
  };
  for (size_t i = 0; i < w.steps.size(); ++i) {
    Walk c = w;
    c.steps.erase(c.steps.begin() + static_cast<long>(i));
    add(c);
  }
  if (!w.sourcePrints.empty()) {
    Walk c = w;
    c.sourcePrints.pop_back();
    add(c);
  }
  for (size_t i = 0; i < w.steps.size(); ++i) {
    for (size_t p = 0; p < w.steps[i].prints.size(); ++p) {
      Walk c = w;
      c.steps[i].prints.erase(c.steps[i].prints.begin() + static_cast<long>(p));
      add(c);
    }
    if (w.steps[i].part) {
      Walk c = w;
      c.steps[i].part = false;
      add(c);
    }
    if (w.steps[i].refusedFirst) {
      Walk c = w;
      c.steps[i].refusedFirst = false;
      add(c);
    }
    if (w.steps[i].overLimitFirst) {
      Walk c = w;
      c.steps[i].overLimitFirst = false;
      add(c);
    }
    if (w.steps[i].savedFirst != WalkStep::Refused::kNone) {
      Walk c = w;
      c.steps[i].savedFirst = WalkStep::Refused::kNone;
      add(c);
    }
    if (w.steps[i].edit != WalkStep::Edit::kNone) {
      Walk c = w;
      c.steps[i].edit = WalkStep::Edit::kNone;
      add(c);
    }
  }
  for (bool Walk::*flag : {&Walk::sourceIssued, &Walk::clerk, &Walk::registersPrinted, &Walk::exchange,
                           &Walk::eInvoice}) {
    if (w.*flag) {
      Walk c = w;
      c.*flag = false;
      add(c);
    }
  }
  if (w.outs.size() > 1) {
    Walk c = w;
    c.outs.erase(c.outs.begin());
    add(c);
  }
  return out;
}

class FormSequencePropertyTest : public testsupport::FormWalkTest {
 protected:
  void SetUp() override {
    FormWalkTest::SetUp();
    StoreSources({"BVO", "BVD", "BVF", "BAO", "BAD", "BAF"});
  }

  // `w`, failing with `failure`, reduced while a smaller walk still fails.
  Walk Reduce(Walk w, std::string* failure) {
    for (bool smaller = true; smaller;) {
      smaller = false;
      for (const Walk& c : Smaller(w)) {
        const std::string f = Verify(c);
        if (!f.empty()) {
          w = c;
          *failure = f;
          smaller = true;
          break;
        }
      }
    }
    return w;
  }

  // Every seed from `first`, `count` of them: each failure reduced.
  void Seeds(long first, long count) {
    for (long seed = first; seed < first + count; ++seed) {
      std::mt19937 rng(static_cast<uint32_t>(seed));
      const Walk w = RandomWalk(rng);
      SCOPED_TRACE("seed " + std::to_string(seed) + ": " + testsupport::WalkText(w));
      std::string failure = Verify(w);
      if (failure.empty()) continue;
      const Walk reduced = Reduce(w, &failure);
      ADD_FAILURE() << "reduced to: " << testsupport::WalkText(reduced) << "\n" << failure;
    }
  }
};

TEST_F(FormSequencePropertyTest, EveryWalkEndsAsTheSameDocumentsSavedStepByStep) {
  const long count = testsupport::EnvNumber("ZUBO_FORM_SEEDS", 0);
  if (count > 0) {
    Seeds(testsupport::EnvNumber("ZUBO_FORM_SEED", 1), count);
    return;
  }
  for (const long seed : {1L, 2L, 3L, 5L, 7L, 8L, 10L, 11L, 12L, 13L, 14L, 15L}) Seeds(seed, 1);
}

// The walks failing seeds were reduced to, each a case of its own.
struct KeptWalk {
  const char* name;
  Walk walk;
};

void WalkEach(const std::vector<KeptWalk>& walks, const std::function<std::string(const Walk&)>& verify) {
  for (const KeptWalk& k : walks) {
    SCOPED_TRACE(std::string(k.name) + ": " + testsupport::WalkText(k.walk));
    EXPECT_EQ(verify(k.walk), "");
  }
}

// A conversion refused its numbers (another workstation holds the protocol
// counter) leaves the form on its source as it was: made again, it makes
// one document, whatever way out follows.
TEST_F(FormSequencePropertyTest, AConversionRefusedItsNumbersAndMadeAgainMakesOneDocument) {
  WalkEach({{"a credit note, F5", {"BVF", {}, {Step(kActionToClosing, {}, false, true)}, {Out::kF5}}},
            {"a DDT's invoice, F5", {"BVD", {}, {Step(kActionToInvoice, {}, false, true)}, {Out::kF5}}},
            {"an order's invoice previewed, Esc",
             {"BVO", {}, {Step(kActionToInvoice, {false}, false, true)}, {Out::kEscYes}}},
            {"a DDT's invoice previewed, killed",
             {"BVD", {}, {Step(kActionToInvoice, {false}, false, true)}, {Out::kKill}}},
            {"the credit note of a DDT's invoice, F5",
             {"BVD", {}, {Step(kActionToInvoice), Step(kActionToClosing, {}, false, true)}, {Out::kF5}}},
            {"a credit note, then beyond its invoice, Esc",
             {"BVF", {}, {Step(kActionToClosing, {}, false, true, true)}, {Out::kEscYes}}}},
           [this](const Walk& w) { return Verify(w); });
}

// The moved-date question answered No (the registers printed up to today)
// at a conversion's own save refuses the conversion: the form is back on
// its source as it was, and the conversion made again makes one document.
TEST_F(FormSequencePropertyTest, AConversionRefusedByTheMovedDateNoAndMadeAgainMakesOneDocument) {
  auto refusedOnce = [](Walk w) {
    w.registersPrinted = true;
    return w;
  };
  WalkEach({{"a DDT's invoice, F5", refusedOnce({"BVD", {}, {Step(kActionToInvoice)}, {Out::kF5}})},
            {"an order's invoice, F5", refusedOnce({"BVO", {}, {Step(kActionToInvoice)}, {Out::kF5}})},
            {"a credit note, F5", refusedOnce({"BVF", {}, {Step(kActionToClosing)}, {Out::kF5}})},
            {"a DDT's invoice on paper, killed", refusedOnce({"BVD", {}, {Step(kActionToInvoice, {true})}, {Out::kKill}})},
            {"a credit note, then beyond its invoice, killed",
             refusedOnce({"BVF", {}, {Step(kActionToClosing, {}, false, false, true)}, {Out::kKill}})}},
           [this](const Walk& w) { return Verify(w); });
}

// The customer taking e-invoices: a credit note printed in its form takes
// one sending number for its one e-invoice file, whichever walk of the same
// documents without a print came before it.
TEST_F(FormSequencePropertyTest, AnEInvoicedCreditNoteTakesOneSendingNumber) {
  auto eInvoiced = [](Walk w) {
    w.eInvoice = true;
    return w;
  };
  WalkEach({{"not printed, F5", eInvoiced({"BVF", {}, {Step(kActionToClosing)}, {Out::kF5}})},
            {"on paper, F5", eInvoiced({"BVF", {}, {Step(kActionToClosing, {true})}, {Out::kF5}})}},
           [this](const Walk& w) { return Verify(w); });
}

// A credit note printed or previewed before its final save stores the
// header F5 stores, its e-invoice type included, on every way out.
TEST_F(FormSequencePropertyTest, APrintedCreditNoteStoresTheHeaderF5Stores) {
  WalkEach({{"on paper, F5", {"BVF", {}, {Step(kActionToClosing, {true})}, {Out::kF5}}},
            {"on paper, Esc", {"BVF", {}, {Step(kActionToClosing, {true})}, {Out::kEscYes}}},
            {"previewed, killed", {"BVF", {}, {Step(kActionToClosing, {false})}, {Out::kKill}}},
            {"at a chain's end, on paper, F5",
             {"BVD", {}, {Step(kActionToInvoice), Step(kActionToClosing, {true})}, {Out::kF5}}}},
           [this](const Walk& w) { return Verify(w); });
}

// A DDT's invoice whose row was changed, then printed or previewed, left
// by a killed program: the next start counts the row's change in the
// statistics as F5 counts it.
TEST_F(FormSequencePropertyTest, ARowChangedBeforeThePrintIsCountedByTheNextStart) {
  WalkEach({{"previewed", {"BVD", {}, {Step(kActionToInvoice, {false}, true)}, {Out::kKill}}},
            {"on paper", {"BVD", {}, {Step(kActionToInvoice, {true}, true)}, {Out::kKill}}}},
           [this](const Walk& w) { return Verify(w); });
}

// A stored document whose row was changed in its form, the program then
// killed: the next start gives the change back, rows, stock and statistics
// as last saved (as Esc + Yes does), never its rows changed under its
// header's totals.
TEST_F(FormSequencePropertyTest, AKilledEditOfAStoredDocumentLeavesItWhole) {
  WalkEach({{"a DDT", {"BVD", {}, {Step(testsupport::kNoConversion, {}, true)}, {Out::kKill}}},
            {"a supplier's DDT, Esc No first", {"BAD", {}, {Step(testsupport::kNoConversion, {}, true)},
                                                {Out::kEscNo, Out::kKill}}}},
           [this](const Walk& w) { return Verify(w); });
}

// A stored invoice whose row was changed, then printed on paper: the
// change counts in the item's statistics and the invoice's due dates as F5
// counts it, whatever way the form is left.
TEST_F(FormSequencePropertyTest, AChangedStoredInvoicePrintedCountsItsChange) {
  WalkEach({{"F5", {"BVF", {}, {Step(testsupport::kNoConversion, {true}, true)}, {Out::kF5}}},
            {"Esc", {"BVF", {}, {Step(testsupport::kNoConversion, {true}, true)}, {Out::kEscYes}}},
            {"killed", {"BVF", {}, {Step(testsupport::kNoConversion, {true}, true)}, {Out::kKill}}}},
           [this](const Walk& w) { return Verify(w); });
}

// The stored source changed in its own form by `edit` (a step that
// converts nothing), then the steps `more`.
Walk Changed(const char* source, WalkStep edit, std::vector<WalkStep> more, std::vector<Out> outs) {
  Walk w{source, {}, {edit}, std::move(outs)};
  w.steps.insert(w.steps.end(), more.begin(), more.end());
  return w;
}

// An invoice whose row was changed in its form, then its credit note made
// (the change saved first) and given back by a way out: the invoice keeps
// its change and has its entry proposed, as F5 would propose it.
TEST_F(FormSequencePropertyTest, AChangedInvoiceWhoseCreditNoteIsGivenBackHasItsEntryProposed) {
  const WalkStep lowered = Step(testsupport::kNoConversion, {}, true);
  WalkEach({{"a sale, Esc", Changed("BVF", lowered, {Step(kActionToClosing)}, {Out::kEscYes})},
            {"a purchase, F4", Changed("BAF", lowered, {Step(kActionToClosing)}, {Out::kF4})},
            {"a sale, the program left", Changed("BVF", lowered, {Step(kActionToClosing)}, {Out::kExit})},
            {"a purchase, the session closed", Changed("BAF", lowered, {Step(kActionToClosing)}, {Out::kClosedOut})}},
           [this](const Walk& w) { return Verify(w); });
}

// A stored sales DDT whose rows were changed, then printed on paper in its
// form: the print stores the change and issues the DDT, read-only; F5 then
// tells why and keeps the form open, Esc leaves it as printed.
TEST_F(FormSequencePropertyTest, AStoredDdtChangedAndPrintedStaysAsPrinted) {
  auto changed = [](WalkStep::Edit e) {
    WalkStep s = Step(testsupport::kNoConversion, {true});
    s.edit = e;
    return s;
  };
  WalkEach({{"a row added, F5", Changed("BVD", changed(WalkStep::Edit::kRowAdded), {}, {Out::kF5})},
            {"a row deleted, Esc", Changed("BVD", changed(WalkStep::Edit::kRowDeleted), {}, {Out::kEscYes})}},
           [this](const Walk& w) { return Verify(w); });
}

// An order whose last row was deleted in its form, then converted there
// and a row added to the new document: the same rows as the order saved
// first and converted in a form of its own (the new row's key may follow
// the deleted row's: keys stay unique within the document).
TEST_F(FormSequencePropertyTest, ARowAddedToTheConversionOfAnOrderThatLostARow) {
  WalkStep deleted = Step(testsupport::kNoConversion);
  deleted.edit = WalkStep::Edit::kRowDeleted;
  auto adding = [](int action) {
    WalkStep s = Step(action);
    s.edit = WalkStep::Edit::kRowAdded;
    return s;
  };
  WalkEach({{"a supplier's order to its DDT, F5", Changed("BAO", deleted, {adding(kActionToDdt)}, {Out::kF5})},
            {"an order to its invoice, F5", Changed("BVO", deleted, {adding(kActionToInvoice)}, {Out::kF5})}},
           [this](const Walk& w) { return Verify(w); });
}

// The registers printed: a stored invoice changed and printed in its form
// (the print stores the change), then left; the moved-date question of the
// entry the way out proposes answered No declines that entry only: the
// invoice stays as the print stored it, out of the books, and the form
// closes.
TEST_F(FormSequencePropertyTest, AChangedInvoiceWhoseEntryIsDeclinedAtTheWayOutStaysAsPrinted) {
  auto registers = [](Walk w) {
    w.registersPrinted = true;
    return w;
  };
  WalkStep added = Step(testsupport::kNoConversion);
  added.edit = WalkStep::Edit::kRowAdded;
  WalkEach({{"previewed, the close box",
             registers(Changed("BVF", Step(testsupport::kNoConversion, {false}, true), {}, {Out::kCloseBox}))},
            {"its credit note previewed, the program left answered No",
             registers(Changed("BVF", added, {Step(kActionToClosing, {false})}, {Out::kExitNo, Out::kEscNo, Out::kKill}))}},
           [this](const Walk& w) { return Verify(w); });
}

}  // namespace
}  // namespace documents::form
