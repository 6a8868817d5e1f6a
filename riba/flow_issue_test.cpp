#include "riba/flow_issue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/rt/number.h"
#include "platform/testing/processes.h"
#include "riba/riba_test_support.h"
#include "riba/selection.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

using testsupport::Due;
using Event = rt::RecordingSink::Event;

class FlowIssueTest : public testsupport::RibaTest {
 protected:
  void SetUp() override {
    RibaTest::SetUp();
    std::filesystem::create_directory(root_.file("export"));
    env_.sia = "A1B2C";
    env_.exportFolder = root_.file("export/");
    env_.programFolder = root_.file("prog/");
    env_.workingYear = "2024";
    env_.today = rt::Date::FromYmd(2024, 3, 20);
    env_.company = {"Rossi S.r.l.", "IT01234567890"};
    AddSubject("Bianchi Mario");
    AddSubject("Verdi Anna");
  }

  FlowRequest Request(std::string mode = "P", std::string description = "Marzo") {
    FlowRequest r;
    r.mode = std::move(mode);
    r.description = std::move(description);
    r.bankText = "Banca Due Ag. 1";
    r.abi = "03069";
    r.cab = "01600";
    r.account = "000012345678";
    return r;
  }

  // Fills the work table as the dialog does and issues the flow.
  FlowResult Issue(const FlowRequest& request, FlowFlags flags, const rt::Date& from, const rt::Date& to,
                   bool tickAll = false) {
    EXPECT_TRUE(EmptyWorkTable());
    auto todo = OpenTodo();
    S_RIBA work;
    FillWorkTable(*todo, work, {from, to, request.paga, request.mode, request.storedFlow});
    for (work.GoTop(); tickAll && !work.Eof(); work.Skip()) SetTick(work, "X");
    FlowRequest r = request;
    const TickCount count = Ritot(work);
    r.anyTicked = count.any;
    r.selectionTotal = count.total;
    r.selectionShown = count.total > 0;
    return FLUSSO(*todo, work, r, flags, env_);
  }

  FlowFlags NewFlow() { return {false, true, true}; }

  std::vector<std::string> Register() {
    RIBAFL reg({}, true, true);
    std::vector<std::string> out;
    for (reg.GoTop(); !reg.Eof(); reg.Skip()) {
      out.push_back(reg.NFLUX() + "|" + rt::RTrim(reg.NOMFLU()) + "|" + reg.TFLUX() + "|" +
                    rt::FormatFixed(reg.IMPORTO(), 2));
    }
    return out;
  }

  std::string File(const std::string& name) { return testing_support::ReadFileBytes(root_.file("export/" + name)); }

  rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }

  FlowEnv env_;
};

TEST_F(FlowIssueTest, NewFlowIsNumberedRegisteredMarkedAndWritten) {
  const uint32_t a = AddDue({.data = D(3, 5), .soggetto = "Bianchi Mario", .importo = 100});
  const uint32_t b = AddDue({.data = D(3, 6), .soggetto = "Verdi Anna", .importo = 50.25});
  const uint32_t c = AddDue({.data = D(3, 7), .soggetto = "Verdi Anna", .importo = 9, .rbok = "Z"});
  const FlowResult r = Issue(Request(), NewFlow(), D(3, 1), D(3, 31));
  EXPECT_TRUE(sink_.Entries().empty()) << sink_.Entries()[0].text;
  ASSERT_EQ(r.end, FlowEnd::kClosed);
  EXPECT_EQ(r.flowNumber, "2400001");
  EXPECT_EQ(Register(), (std::vector<std::string>{"2400001|Marzo|P|150.25"}));
  EXPECT_EQ(DueText(a, "RBOK"), "G");
  EXPECT_EQ(DueText(a, "NFLUP"), "2400001");
  EXPECT_EQ(DueText(a, "PROTRI"), "2400000001");
  EXPECT_EQ(DueText(b, "PROTRI"), "2400000002");
  EXPECT_EQ(DueText(a, "OK"), "A");
  EXPECT_EQ(DueText(c, "RBOK"), "Z");  // not ticked, not taken
  EXPECT_EQ(DueText(c, "PROTRI"), "");
  const std::string file = File("Marzo.cbi");
  ASSERT_EQ(file.size(), 16u * 122);
  EXPECT_EQ(file.substr(122 * 6 + 10, 10), "2400000001");
  EXPECT_EQ(file.substr(122 * 13 + 10, 10), "2400000002");
  EXPECT_EQ(file.substr(122 * 15 + 52, 15), "000000000015025");
  EXPECT_EQ(r.cbiFile, root_.file("export/Marzo.cbi"));
  EXPECT_FALSE(std::filesystem::exists(root_.file("export/Marzo.cbi.part")));
}

TEST_F(FlowIssueTest, ARecalledDueDateKeepsItsReceiptNumberAndNumbersGoOn) {
  const uint32_t first = AddDue({.data = D(3, 5), .importo = 100});
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  {  // recalled since: state "Z", still open
    auto todo = OpenTodo();
    todo->GoTo(first);
    ASSERT_EQ(data::UpdateRecord(*todo, [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("Z")); }),
              data::WriteResult::kWritten);
  }
  const uint32_t fresh = AddDue({.data = D(3, 8), .soggetto = "Verdi Anna", .importo = 7});
  const FlowResult again = Issue(Request("P", "Marzo bis"), NewFlow(), D(3, 1), D(3, 31), true);
  ASSERT_EQ(again.end, FlowEnd::kClosed);
  EXPECT_EQ(again.flowNumber, "2400002");
  EXPECT_EQ(DueText(first, "PROTRI"), "2400000001");
  EXPECT_EQ(DueText(first, "NFLUP"), "2400002");
  EXPECT_EQ(DueText(fresh, "PROTRI"), "2400000002");
  const std::string file = File("Marzo bis.cbi");
  ASSERT_EQ(file.size(), 16u * 122);
  EXPECT_EQ(file.substr(122 * 6 + 10, 10), "2400000001");
  EXPECT_EQ(file.substr(122 * 13 + 10, 10), "2400000002");
}

TEST_F(FlowIssueTest, StoredFlowWrittenAgainDiffersOnlyInItsCreationDate) {
  AddDue({.data = D(3, 5), .importo = 100});
  AddDue({.data = D(3, 6), .soggetto = "Verdi Anna", .importo = 50.25});
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  const std::string first = File("Marzo.cbi");
  std::filesystem::remove(root_.file("export/Marzo.cbi"));
  env_.today = rt::Date::FromYmd(2024, 4, 2);
  FlowRequest stored = Request();
  stored.storedFlow = "2400001";
  sink_.AnswerNext(true);
  const FlowFlags flags = FlowFlagsFor(false, false, stored);
  EXPECT_TRUE(flags.exportFile);
  EXPECT_FALSE(flags.store);
  ASSERT_EQ(Issue(stored, flags, D(1, 1), D(1, 1)).end, FlowEnd::kClosed);
  const std::string again = File("Marzo.cbi");
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    const size_t column = i % 122 + 1;
    if (column < 14 || column > 19) {
      ASSERT_EQ(first[i], again[i]) << "column " << column;
    }
  }
  EXPECT_EQ(Register().size(), 1u);
}

TEST_F(FlowIssueTest, RefusalsBeforeAnythingIsWritten) {
  const uint32_t due = AddDue({.data = D(3, 5), .importo = 100});
  ASSERT_EQ(Issue(Request("P", "Marzo 2024"), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  {
    auto todo = OpenTodo();
    todo->GoTo(due);
    data::UpdateRecord(*todo, [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("Z")); });
  }
  AddDue({.data = D(3, 9), .soggetto = "Sconosciuto", .importo = 5});  // no bank in the registry
  struct Case {
    std::string description;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"  ", "Inserire una descrizione del flusso !"},
      {"Marzo", "Descrizione già utilizzata in un altro flusso !"},
      {"../../etc/x", "non può contenere i caratteri"},
      {"a\\b", "non può contenere i caratteri"},
      {".nascosto", "non può iniziare con un punto"},
      {"Aprile", "Scadenza del 09/03/24 (Sconosciuto): il codice ABI della banca del debitore"},
  };
  for (const Case& c : cases) {
    sink_.Clear();
    const FlowResult r = Issue(Request("P", c.description), NewFlow(), D(3, 1), D(3, 31));
    EXPECT_EQ(r.end, FlowEnd::kStays) << c.description;
    const auto warnings = sink_.Texts(Event::Warning);
    ASSERT_EQ(warnings.size(), 1u) << c.description;
    EXPECT_NE(warnings[0].find(c.message), std::string::npos) << warnings[0];
    EXPECT_EQ(Register().size(), 1u);
    EXPECT_EQ(DueText(due, "NFLUP"), "2400001");
    EXPECT_EQ(DueText(due, "RBOK"), "Z");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.file("export")), {}), 1);

  sink_.Clear();
  env_.sia = "";
  EXPECT_EQ(Issue(Request("P", "Aprile"), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{"E' necessario inserire il codice bancario SIA nelle preferenze"}));
}

TEST_F(FlowIssueTest, ALockedDueDateOrRegisterOrAnUncreatableFileStoresNothing) {
  const uint32_t due = AddDue({.data = D(3, 5), .importo = 100});
  {
    auto other = OpenTodo();
    ASSERT_TRUE(other->RLock(due));
    EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
    const auto warnings = sink_.Texts(Event::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("La scadenza del 05/03/24 di Bianchi Mario"), std::string::npos);
  }
  {
    RIBAFL other;
    ASSERT_TRUE(other.FLock());
    sink_.Clear();
    EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
    EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  }
  std::filesystem::create_directory(root_.file("export/Marzo.cbi.part"));
  sink_.Clear();
  EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
  EXPECT_EQ(sink_.Texts(Event::Error), (std::vector<std::string>{"Impossibile creare il file di esportazione !"}));
  EXPECT_TRUE(Register().empty());
  EXPECT_EQ(DueText(due, "RBOK"), "");
  EXPECT_EQ(DueText(due, "PROTRI"), "");
  EXPECT_FALSE(std::filesystem::exists(root_.file("export/Marzo.cbi")));
}

TEST_F(FlowIssueTest, OutcomeFlowMarksTheDueDatesAndWritesNoFile) {
  const uint32_t due = AddDue({.data = D(3, 5), .importo = 100, .rbok = "G", .nflup = "2400001", .protri = "2400000001"});
  EXPECT_TRUE(EmptyWorkTable());
  auto todo = OpenTodo();
  S_RIBA work;
  FillWorkTable(*todo, work, {D(3, 1), D(3, 31), false, "E", ""});
  work.GoTop();
  ASSERT_TRUE(SetTick(work, "X"));
  FlowRequest r = Request("E", "Insoluti");
  r.anyTicked = true;
  const FlowResult result = FLUSSO(*todo, work, r, NewFlow(), env_);
  ASSERT_EQ(result.end, FlowEnd::kClosed);
  EXPECT_EQ(DueText(due, "RBOK"), "R");
  EXPECT_EQ(DueText(due, "NFLUE"), result.flowNumber);
  EXPECT_EQ(DueText(due, "PROTRI"), "2400000001");
  EXPECT_EQ(Register(), (std::vector<std::string>{"2400001|Insoluti|E|100.00"}));
  EXPECT_TRUE(result.cbiFile.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.file("export")), {}), 0);
}

// Two workstations issuing flows at the same time never get the same flow
// or receipt number: both are drawn under the register's file lock. Each
// workstation has its own work table, in its own program folder. Each
// waits a little between drawing its numbers and writing them, so that
// without the lock the other one draws the same numbers in almost every
// round; with it the wait only makes the other one wait.
TEST_F(FlowIssueTest, TwoWorkstationsNeverShareAFlowOrReceiptNumber) {
  constexpr int kProcesses = 2;
  constexpr int kFlows = 25;
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 1; i <= kFlows; ++i) AddDue({.data = D(3 + p, i), .importo = 10.0 * i});
    const std::string prog = root_.file("prog" + std::to_string(p) + "/");
    std::filesystem::create_directory(prog);
    data::testsupport::MakeTables({folders_.data, prog, folders_.year}, {"S_RIBA"});
  }
  const auto prepare = [&](int p) {
    data::SetRetryClock(nullptr);  // really wait for the other workstation
    SetAfterNumbersDrawn([] { usleep(3000); });
    data::SetTableFolders({folders_.data, root_.file("prog" + std::to_string(p) + "/"), folders_.year});
    return true;
  };
  const auto issue = [&](int p) {
    for (int i = 1; i <= kFlows; ++i) {
      if (!EmptyWorkTable()) return 3;
      auto todo = OpenTodo();
      S_RIBA work;
      FillWorkTable(*todo, work, {D(3 + p, i), D(3 + p, i), false, "P", ""});
      FlowRequest r = Request("P", "W" + std::to_string(p) + "-" + std::to_string(i));
      if (FLUSSO(*todo, work, r, {false, true, false}, env_).end != FlowEnd::kClosed) return 1;
    }
    return 0;
  };
  EXPECT_EQ(testing_support::RunTogether(kProcesses, issue, prepare), std::vector<int>(kProcesses, 0));
  std::set<std::string> flows;
  for (const std::string& row : Register()) flows.insert(row.substr(0, 7));
  EXPECT_EQ(flows.size(), static_cast<size_t>(kProcesses * kFlows));
  std::set<std::string> receipts;
  for (uint32_t recno = 1; recno <= kProcesses * kFlows; ++recno) {
    EXPECT_EQ(DueText(recno, "RBOK"), "G");
    receipts.insert(DueText(recno, "PROTRI"));
  }
  EXPECT_EQ(receipts.size(), static_cast<size_t>(kProcesses * kFlows));
  EXPECT_EQ(*receipts.begin(), "2400000001");
  EXPECT_EQ(*receipts.rbegin(), "2400000050");
}

TEST(FlowFileNameTest, TheDescriptionNeverLeavesTheExportFolder) {
  EXPECT_EQ(FlowFileName("/x/exp/", " Marzo "), "/x/exp/Marzo.cbi");
  EXPECT_EQ(FlowFileName("/x/exp", "../up"), "/x/exp/_._up.cbi");
  EXPECT_EQ(FlowFileName("/x/exp/", "a/b\\c:d"), "/x/exp/a_b_c_d.cbi");
  EXPECT_EQ(FlowFileName("/x/exp/", ""), "/x/exp/flusso.cbi");
}

}  // namespace
}  // namespace riba
