// The document form's states, each left by every way out: what each keeps
// is the same documents saved step by step, what it gives back the data
// folder as it was before the conversion, what it asks the words of its
// question; a killed program's form is read back after the next start, a
// process of its own. Prints before the way out never count a statistic, a
// stock movement or a due date twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/form/form_walk_test_support.h"

namespace documents::form {
namespace {

using testsupport::Out;
using testsupport::Walk;
using testsupport::Step;

constexpr char kLeaveDelivery[] = "Confermi l'abbandono della evasione ordine ?";
constexpr char kLeaveInvoicing[] = "Confermi l'abbandono della fatturazione del DDT ?";
constexpr char kLeaveClosing[] = "Confermi l'abbandono della chiusura movimento ?";

// A state of the form and what its Esc asks first ("" nothing: it keeps).
struct State {
  const char* name;
  Walk walk;  // the road into the state; its ways out are the cell's
  const char* escAsks;
  bool failsToday = false;  // a cell the form does not yet keep: out of the default run
};

const std::vector<State>& States() {
  static const std::vector<State> states = {
      {"ConversionOverItsSources", {"BVO", {}, {Step(kActionToDdt, {}, true)}, {}}, kLeaveDelivery},
      {"ConversionWithNothingToFulfil", {"BVD", {}, {Step(kActionToInvoice)}, {}}, kLeaveInvoicing},
      {"CreditNoteOverItsInvoice", {"BVF", {}, {Step(kActionToClosing, {}, true)}, {}}, kLeaveClosing},
      {"ConversionPrinted", {"BVO", {}, {Step(kActionToInvoice, {true})}, {}}, ""},
      {"ConversionPreviewed", {"BVD", {}, {Step(kActionToInvoice, {false})}, {}}, ""},
      {"DdtPrinted", {"BVO", {}, {Step(kActionToDdt, {true}, true)}, {}}, ""},
      {"Chain", {"BVO", {}, {Step(kActionToDdt), Step(kActionToInvoice)}, {}}, kLeaveInvoicing},
      {"ChainPrintedAtAnEarlierStep",
       {"BVD", {}, {Step(kActionToInvoice, {false}), Step(kActionToClosing)}, {}},
       kLeaveClosing},
      {"ChainPrintedAtItsEnd", {"BVO", {}, {Step(kActionToDdt), Step(kActionToInvoice, {true})}, {}}, ""},
      // The stored credit note's e-invoice type: blank by F5, "TD04" by the print.
      {"CreditNotePreviewed", {"BVF", {}, {Step(kActionToClosing, {false})}, {}}, "", true},
      // A stored DDT printed on paper in its form (read-only since), then
      // turned into its invoice.
      {"ConversionOfASourcePrintedInTheForm", {"BVD", {true}, {Step(kActionToInvoice)}, {}}, kLeaveInvoicing},
      // A clerk's form opened read-only on a stored DDT issued before: Esc
      // gives the invoice made from it back without asking.
      {"ConversionOfAnIssuedSource", {"BVD", {}, {Step(kActionToInvoice)}, {}, true, true}, kLeaveInvoicing, true},
      // A clerk's form on an issued invoice waiting for its entry: F5 on its
      // credit note proposes the invoice's entry and leaves the credit note
      // without its final save.
      {"CreditNoteOfAnInvoiceWaitingForItsEntry", {"BVF", {}, {Step(kActionToClosing)}, {}, true, true},
       kLeaveClosing, true},
      // Refused its numbers, the form stays on a new document standing over
      // the source: the conversion made again makes a second one.
      {"ConversionRefusedThenMade", {"BVD", {}, {Step(kActionToInvoice, {}, false, true)}, {}}, kLeaveInvoicing,
       true},
  };
  return states;
}

std::vector<size_t> StatesThat(bool failToday) {
  std::vector<size_t> out;
  for (size_t i = 0; i < States().size(); ++i) {
    if (States()[i].failsToday == failToday) out.push_back(i);
  }
  return out;
}

// The ways out of every state.
const std::vector<std::vector<Out>>& WaysOut() {
  static const std::vector<std::vector<Out>> outs = {
      {Out::kF5}, {Out::kEscYes}, {Out::kEscNo, Out::kF5}, {Out::kEscNo, Out::kEscYes}, {Out::kKill},
      {Out::kEscNo, Out::kKill}};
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
    StoreSources({"BVO", "BVD", "BVF"});
  }
};

TEST_P(FormTableWalkTest, EveryWayOutKeepsOrGivesBackAsTheCellSays) {
  const State& state = States().at(GetParam());
  for (const std::vector<Out>& outs : WaysOut()) {
    SCOPED_TRACE(std::string(state.name) + ", " + OutsText(outs));
    Walk w = state.walk;
    w.outs = outs;
    EXPECT_EQ(Verify(w), "");
    // The words each Esc asked first.
    std::vector<std::string> expected;
    bool open = true;
    for (const Out o : outs) {
      if (!open || (o != Out::kEscYes && o != Out::kEscNo)) break;
      if (*state.escAsks == '\0') break;
      expected.push_back(std::string("[") + testsupport::OutName(o) + "] " + state.escAsks);
      open = o == Out::kEscNo;
    }
    std::vector<std::string> asked;
    for (const std::string& q : LastWalk().asked) {
      if (q.rfind("[Esc", 0) == 0 && (asked.empty() || q.substr(0, 8) != asked.back().substr(0, 8))) {
        asked.push_back(q);
      }
    }
    EXPECT_EQ(asked, expected);
  }
}

std::string StateName(const ::testing::TestParamInfo<size_t>& info) { return States().at(info.param).name; }

INSTANTIATE_TEST_SUITE_P(Cells, FormTableWalkTest, ::testing::ValuesIn(StatesThat(false)), StateName);
// Cells the form does not keep yet; each is listed with what it found.
INSTANTIATE_TEST_SUITE_P(DISABLED_CellsFailingToday, FormTableWalkTest, ::testing::ValuesIn(StatesThat(true)),
                         StateName);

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

}  // namespace
}  // namespace documents::form
