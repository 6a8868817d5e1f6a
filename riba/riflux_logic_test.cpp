/*
 * Runs the recall and the deletion of bank-receipt flows against real tables and compares the due
 * dates' fields afterwards. A test writes flows and due dates, sets the register on a flow with
 * FILTRA or FindFlow, queues the answer to the deletion's question, then calls RecallFlow or
 * DeleteFlow on that flow. Outcomes are read back through DueText, and what the user was told
 * through the recording sink. Refusals are provoked by a second handle holding a record, or by
 * another process holding the making of a year.
 */
#include "riba/riflux_logic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data/year_making.h"
#include "platform/testing/processes.h"
#include "riba/flow_journal.h"
#include "riba/flow_repair.h"
#include "riba/riba_test_support.h"
#include "riba/selection.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

using testsupport::Due;
using Event = rt::RecordingSink::Event;

class RifluxTest : public testsupport::RibaTest {
 protected:
  // Writes one register record, its name being "F" and the number. The ASSERT leaves only this
  // helper when the write fails, so the calling test runs on without the flow.
  void AddFlow(const std::string& number, const std::string& kind, const rt::Date& date, const std::string& bank) {
    RIBAFL reg;
    ASSERT_EQ(data::AppendRecord(reg,
                                 [&](db::DbServer& t) {
                                   // The setters are chained with &&, so the first one refused
                                   // ends the chain and the append does not count as written.
                                   auto& r = static_cast<RIBAFL&>(t);
                                   return r.NFLUX(number) && r.TFLUX(kind) && r.DATAFLU(date) && r.BAPP(bank) &&
                                          r.NOMFLU("F" + number);
                                 }),
              data::WriteResult::kWritten);
  }
  // Every date lies in 2024, so a test gives month and day only.
  rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }
};

// Expected order: 2400003 comes first by its earlier day, then on 2 March "Alfa" (2400002) goes
// before "Zeta" (2400001), against the order of insertion. Flow 2400004, of kind R, would sort
// near the top but must stay out of the scope.
TEST_F(RifluxTest, TheListShowsOneKindByDateThenBank) {
  AddFlow("2400001", "P", D(3, 2), "Zeta");
  AddFlow("2400002", "P", D(3, 2), "Alfa");
  AddFlow("2400003", "P", D(3, 1), "Zeta");
  AddFlow("2400004", "R", D(3, 1), "Alfa");
  RIBAFL reg;
  ASSERT_TRUE(FILTRA(reg, "P"));
  std::vector<std::string> order;
  for (reg.GoTop(); !reg.Eof(); reg.Skip()) order.push_back(reg.NFLUX());
  EXPECT_EQ(order, (std::vector<std::string>{"2400003", "2400002", "2400001"}));
  EXPECT_FALSE(FILTRA(reg, "E"));
}

TEST_F(RifluxTest, RecallThenDeleteKeepsSettledDueDatesSettled) {
  AddFlow("2400001", "P", D(3, 2), "Banca");
  const uint32_t open = AddDue({.data = D(3, 5), .rbok = "G", .nflup = "2400001", .protri = "2400000001"});
  const uint32_t settled =
      AddDue({.data = D(3, 6), .ok = "X", .rbok = "V", .nflup = "2400001", .protri = "2400000002"});
  // Flow 2400009 has no register record; this due date shows that a recall touches only those
  // carrying its own number.
  const uint32_t other = AddDue({.data = D(3, 7), .rbok = "G", .nflup = "2400009"});
  RIBAFL reg;
  auto todo = OpenTodo();
  ASSERT_TRUE(FILTRA(reg, "P"));
  ASSERT_EQ(RecallFlow(reg, *todo), RegisterChange::kDone);
  // A flow recalled in the register keeps its number, so NFLUP and NFLUR end up equal.
  EXPECT_EQ(DueText(open, "NFLUR"), "2400001");
  EXPECT_EQ(DueText(open, "NFLUP"), "2400001");
  EXPECT_EQ(DueText(open, "RBOK"), "G");
  EXPECT_EQ(DueText(other, "NFLUR"), "");
  // The one flow has changed kind, so P is now empty and the register has to be scoped to R before
  // the deletion can find it.
  EXPECT_FALSE(FILTRA(reg, "P"));
  ASSERT_TRUE(FILTRA(reg, "R"));

  // The answer is queued before the call that asks the question. A refusal must leave the flow in
  // the register.
  sink_.AnswerNext(false);
  EXPECT_EQ(DeleteFlow(reg, *todo), RegisterChange::kCancelled);
  EXPECT_TRUE(FILTRA(reg, "R"));
  sink_.AnswerNext(true);
  ASSERT_EQ(DeleteFlow(reg, *todo), RegisterChange::kDone);
  EXPECT_FALSE(FILTRA(reg, "R"));
  EXPECT_EQ(DueText(open, "OK"), "A");
  EXPECT_EQ(DueText(open, "NFLUP"), "");
  EXPECT_EQ(DueText(open, "NFLUR"), "");
  EXPECT_EQ(DueText(open, "PROTRI"), "2400000001");
  EXPECT_EQ(DueText(settled, "OK"), "X");
  EXPECT_EQ(DueText(settled, "RBOK"), "V");
  // A settled due date is released from the flow as well; only its OK and RBOK are spared.
  EXPECT_EQ(DueText(settled, "NFLUP"), "");
}

// A recalled flow deleted from the register gives its open due dates back
// to the next presentation, marked recalled; so are due dates a deletion
// made before left marked presented without a flow.
TEST_F(RifluxTest, TheOpenDueDatesOfADeletedRecalledFlowArePresentableAgain) {
  AddFlow("2400001", "P", D(3, 2), "Banca");
  const uint32_t open = AddDue({.data = D(3, 5), .rbok = "G", .nflup = "2400001", .protri = "2400000001"});
  // Marked "G" but with no flow number, so no live flow keeps it from a new presentation.
  const uint32_t stranded = AddDue({.data = D(3, 6), .soggetto = "Verdi Anna", .rbok = "G"});
  const uint32_t presented = AddDue({.data = D(3, 7), .rbok = "G", .nflup = "2400009"});
  RIBAFL reg;
  auto todo = OpenTodo();
  ASSERT_TRUE(FILTRA(reg, "P"));
  ASSERT_EQ(RecallFlow(reg, *todo), RegisterChange::kDone);
  ASSERT_TRUE(FILTRA(reg, "R"));
  sink_.AnswerNext(true);
  ASSERT_EQ(DeleteFlow(reg, *todo), RegisterChange::kDone);
  EXPECT_EQ(DueText(open, "RBOK"), "Z");
  EXPECT_EQ(DueText(open, "PROTRI"), "2400000001");
  EXPECT_EQ(DueText(presented, "RBOK"), "G");

  // FillWorkTable only appends, so rows of an earlier selection have to go first.
  ASSERT_TRUE(EmptyWorkTable());
  S_RIBA work;
  FillWorkTable(*todo, work, {D(3, 1), D(3, 31), false, "P", ""});
  std::vector<std::string> listed;
  for (work.GoTop(); !work.Eof(); work.Skip()) {
    listed.push_back(std::to_string(static_cast<int>(work.NREC())) + work.RBOK() + work.OK());
  }
  // The last character is the tick, blank in both rows because only a due date with an empty RBOK
  // is ticked at once. The one in flow 2400009 is missing, being still at the bank.
  EXPECT_EQ(listed, (std::vector<std::string>{std::to_string(open) + "Z ", std::to_string(stranded) + "G "}));
}

// Presented in 2400001, taken back by the recall flow 2400002, three due
// dates are presented again in 2400003. Deleting the recall leaves them in
// that presentation: cleared, they would be presented a second time and
// reach the bank twice. A due date the recall still holds is released.
TEST_F(RifluxTest, DeletingARecallLeavesDueDatesPresentedAgainInTheirPresentation) {
  AddFlow("2400002", "R", D(3, 3), "Banca");
  AddFlow("2400003", "P", D(3, 4), "Banca");
  std::vector<uint32_t> again;
  for (int day = 5; day <= 7; ++day) {
    // Days 5, 6 and 7 give PROTRI 2400000001 to 2400000003. NFLUP is the newer presentation, while
    // NFLUR still names the earlier recall.
    again.push_back(AddDue({.data = D(3, day), .rbok = "G", .nflup = "2400003", .nflur = "2400002",
                            .protri = "240000000" + std::to_string(day - 4)}));
  }
  // Recalled by a flow of its own: NFLUP and NFLUR differ, yet the recall still holds it, as it
  // was not presented again.
  const uint32_t held = AddDue({.data = D(3, 8), .rbok = "Z", .nflup = "2400001", .nflur = "2400002"});
  RIBAFL reg;
  auto todo = OpenTodo();
  ASSERT_TRUE(FILTRA(reg, "R"));
  sink_.AnswerNext(true);
  ASSERT_EQ(DeleteFlow(reg, *todo), RegisterChange::kDone);
  for (const uint32_t due : again) {
    EXPECT_EQ(DueText(due, "RBOK") + "|" + DueText(due, "NFLUP") + "|" + DueText(due, "NFLUR"), "G|2400003|2400002");
  }
  EXPECT_EQ(DueText(held, "RBOK") + "|" + DueText(held, "NFLUP") + "|" + DueText(held, "NFLUR"), "Z||");

  // The next presentation offers only the released one.
  ASSERT_TRUE(EmptyWorkTable());
  S_RIBA work;
  FillWorkTable(*todo, work, {D(3, 1), D(3, 31), false, "P", ""});
  std::vector<uint32_t> listed;
  for (work.GoTop(); !work.Eof(); work.Skip()) listed.push_back(static_cast<uint32_t>(work.NREC()));
  EXPECT_EQ(listed, std::vector<uint32_t>{held});
  // The presentation they are in can still be written again.
  EXPECT_EQ(DueDatesOfFlow(*todo, "P", "2400003"), again);
}

TEST_F(RifluxTest, ADueDateHeldElsewhereStopsTheRecallBeforeAnyChange) {
  AddFlow("2400001", "P", D(3, 2), "Banca");
  const uint32_t a = AddDue({.data = D(3, 5), .rbok = "G", .nflup = "2400001"});
  const uint32_t b = AddDue({.data = D(3, 6), .rbok = "G", .nflup = "2400001"});
  auto holder = OpenTodo();
  // The lock is on the second due date, through another handle. If locks were taken one by one
  // while writing, the first would already carry the recall number when the second is refused.
  ASSERT_TRUE(holder->RLock(b));
  RIBAFL reg;
  auto todo = OpenTodo();
  ASSERT_TRUE(FILTRA(reg, "P"));
  EXPECT_EQ(RecallFlow(reg, *todo), RegisterChange::kLocked);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_EQ(DueText(a, "NFLUR"), "");
  EXPECT_TRUE(FILTRA(reg, "P"));
  EXPECT_EQ(reg.TFLUX(), "P");
}

// A due date the new year's creation copied into 2025 is one instalment
// with its 2024 record: the recall and the flow's deletion change the copy
// alike, and a copy held by another workstation is told, not passed over.
TEST_F(RifluxTest, TheRecallAndTheDeletionReachTheCopyInTheNextYear) {
  shell::GlobalsGuard globals;
  const std::string next = AddNextYear();
  AddFlow("2400001", "P", D(3, 2), "Banca");
  const Due due{.data = D(3, 5), .rbok = "G", .nflup = "2400001", .protri = "2400000001", .nprot = "4"};
  const uint32_t mine = AddDue(due);
  const uint32_t copy = AddDue(due, next);
  const auto copyText = [&](const std::string& field) { return DueText(copy, field, next); };

  RIBAFL reg;
  auto todo = OpenTodo();
  ASSERT_TRUE(FILTRA(reg, "P"));
  auto holder = data::OpenTable("TODO", next);
  ASSERT_TRUE(holder->RLock(copy));
  // Here the result is kFailed, not kLocked: the busy copy stops the work after the 2024 record
  // has been written, as the next checks show.
  EXPECT_EQ(RecallFlow(reg, *todo), RegisterChange::kFailed);
  const std::vector<std::string> errors = sink_.Texts(Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("La scadenza del 05/03/2024 nell'agenda dell'anno 2025 è utilizzata da un altro operatore"),
            std::string::npos)
      << errors[0];
  EXPECT_EQ(DueText(mine, "NFLUR"), "2400001");
  EXPECT_EQ(copyText("NFLUR"), "");
  holder->Unlock();

  // The register already shows the flow as recalled. The deletion therefore starts with a copy
  // that never got its NFLUR, and must still bring it level with the 2024 record.
  ASSERT_TRUE(FILTRA(reg, "R"));
  sink_.AnswerNext(true);
  ASSERT_EQ(DeleteFlow(reg, *todo), RegisterChange::kDone);
  for (const char* field : {"NFLUP", "NFLUR", "RBOK", "OK"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(copyText(field), DueText(mine, field));
  }
  // The loop above would also pass if neither record had changed; this pins the released state
  // itself.
  EXPECT_EQ(copyText("RBOK"), "Z");
}

// Another workstation is making the year 2025, which copies the due dates
// of 2024: a recall and a flow's deletion are refused saying so, with
// nothing written; once the making has ended they go.
TEST_F(RifluxTest, ARecallAndADeletionWaitForTheMakingOfAYear) {
  shell::GlobalsGuard globals;
  // The exclusion works through the data folder; with none set, HoldOffYearMaking takes no hold
  // and nothing would be refused.
  shell::Glob().dataFolder = folders_.data;
  AddFlow("2400001", "P", D(3, 2), "Banca");
  AddFlow("2400002", "R", D(3, 2), "Banca");
  const uint32_t presented = AddDue({.data = D(3, 5), .rbok = "G", .nflup = "2400001", .protri = "2400000001"});
  const uint32_t recalled =
      AddDue({.data = D(3, 6), .rbok = "G", .nflup = "2400002", .nflur = "2400002", .protri = "2400000002"});
  // Joined as NFLUR of the first, then OK with RBOK, NFLUP and NFLUR of the second:
  // "|AG|2400002|2400002" before the work, "2400001|AZ||" after it.
  const auto states = [&] {
    return DueText(presented, "NFLUR") + "|" + DueText(recalled, "OK") + DueText(recalled, "RBOK") + "|" +
           DueText(recalled, "NFLUP") + "|" + DueText(recalled, "NFLUR");
  };
  RIBAFL reg;
  auto todo = OpenTodo();
  {
    std::filesystem::create_directories(folders_.data + "2025");
    // The lock is held in a separate process, standing for the other workstation. The callback
    // returns the lock so that it outlives the call, or null when the making could not begin.
    testing_support::HoldingProcess making([&]() -> std::shared_ptr<void> {
      auto lock = std::make_shared<data::YearMakingLock>(folders_.data, 0, 0);
      if (!lock->Held() || !data::YearSteps(folders_.data + "2025/").Begin()) return nullptr;
      return lock;
    });
    ASSERT_TRUE(making.ready());
    ASSERT_EQ(FindFlow(reg, "2400001"), true);
    EXPECT_EQ(RecallFlow(reg, *todo), RegisterChange::kLocked);
    ASSERT_EQ(FindFlow(reg, "2400002"), true);
    sink_.AnswerNext(true);
    EXPECT_EQ(DeleteFlow(reg, *todo), RegisterChange::kLocked);
    EXPECT_EQ(sink_.Texts(Event::Warning),
              (std::vector<std::string>{
                  "Un'altra postazione sta creando l'anno 2025: riprovare al termine.\rIl flusso non è stato richiamato.",
                  "Un'altra postazione sta creando l'anno 2025: riprovare al termine.\rIl flusso non è stato eliminato."}));
    EXPECT_EQ(states(), "|AG|2400002|2400002");
    EXPECT_TRUE(FILTRA(reg, "P"));
    EXPECT_TRUE(FILTRA(reg, "R"));
    // No note may remain of refused work, since the next opening of the register would carry it
    // out.
    EXPECT_TRUE(PendingFlowJournals().empty());
  }
  // The holder's block has closed; the steps begun in the 2025 folder must be ended too, so that
  // the making counts as finished.
  ASSERT_TRUE(data::YearSteps(folders_.data + "2025/").End());
  // Drops the two refusals, so that the closing check sees only warnings from the second attempt.
  sink_.Clear();
  // The register is still scoped to kind R by the last FILTRA, yet the lookup must reach this flow
  // of kind P.
  ASSERT_EQ(FindFlow(reg, "2400001"), true);
  EXPECT_EQ(RecallFlow(reg, *todo), RegisterChange::kDone);
  ASSERT_EQ(FindFlow(reg, "2400002"), true);
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteFlow(reg, *todo), RegisterChange::kDone);
  EXPECT_EQ(states(), "2400001|AZ||");
  EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{});
}

}  // namespace
}  // namespace riba
