// Registry codes: the next code, codes that are not numbers, and the append
// under the code lock (held by another object or another process).
#include "registry/coclifo.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/data_test_support.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "registry/code_lock.h"
#include "registry/registry_test_support.h"

namespace registry {
namespace {

using testsupport::RegistryTest;

TEST_F(RegistryTest, NextCodeFollowsTheHighestNumber) {
  ANAGRAFI t;
  EXPECT_EQ(COCLIFO(t), "         1");
  AddSubject("A", {{"COCLIFO", "        41"}});
  AddSubject("B", {{"COCLIFO", "         7"}});
  EXPECT_EQ(COCLIFO(t), "        42");
  // A code that is no number sorts last; it is skipped, not read as 0.
  AddSubject("C", {{"COCLIFO", "ABC"}});
  AddSubject("D", {{"COCLIFO", "99"}});  // left-aligned: still the number 99
  AddSubject("E", {{"COCLIFO", ""}});
  EXPECT_EQ(COCLIFO(t), "       100");
}

TEST_F(RegistryTest, NextCodeLeavesTheTableWhereItWas) {
  AddSubject("B", {{"T1", "X"}});
  AddSubject("A", {{"T1", "X"}});
  ANAGRAFI t;
  ASSERT_TRUE(t.SelectKind("CLIENTI"));
  t.Skip(1);
  COCLIFO(t);
  EXPECT_EQ(t.OrderName(t.IndexOrd()), "CLIENTI");
  EXPECT_EQ(rt::RTrim(t.NOME()), "B");
}

TEST_F(RegistryTest, AppendWithCodeWritesTheWholeRecord) {
  AddSubject("A", {{"COCLIFO", "         5"}});
  ANAGRAFI t;
  const NewSubject made = AppendWithCode(t, [](db::DbServer& r) { return r.FieldPut("NOME", "NUOVO"); });
  ASSERT_EQ(made.result, data::WriteResult::kWritten);
  EXPECT_EQ(made.code, "         6");
  EXPECT_EQ(rt::RTrim(t.NOME()), "NUOVO");
  EXPECT_TRUE(t.Locks().empty());
  ANAGRAFI other;
  ASSERT_TRUE(other.FindNome("NUOVO"));
  EXPECT_EQ(other.COCLIFO(), "         6");
}

TEST_F(RegistryTest, RefusedFillOrHeldCodeLockLeavesNoRecord) {
  ANAGRAFI t;
  EXPECT_EQ(AppendWithCode(t, [](db::DbServer&) { return false; }).result, data::WriteResult::kFailed);
  CodeLock other(t.Path());
  ASSERT_TRUE(other.Acquire());
  EXPECT_EQ(AppendWithCode(t, [](db::DbServer& r) { return r.FieldPut("NOME", "X"); }).result,
            data::WriteResult::kLocked);
  EXPECT_GE(clock_.ElapsedMs(), 4000);  // it waited for the lock as a record lock waits
  other.Release();
  EXPECT_EQ(t.CountLive(), 0u);
}

// Two processes append subjects as fast as they can: every code is unique.
TEST_F(RegistryTest, TwoProcessesNeverDrawTheSameCode) {
  constexpr int kEach = 200;
  // The two processes really wait for each other, with short pauses.
  data::testsupport::QuickPauseClock quickPauses;
  data::ScopedRetryClock realWaits(quickPauses);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  const char* who = child == 0 ? "FIGLIO " : "PADRE ";
  int failures = 0;
  {
    ANAGRAFI t;
    for (int i = 0; i < kEach; ++i) {
      const std::string nome = who + std::to_string(i);
      if (AppendWithCode(t, [&](db::DbServer& r) { return r.FieldPut("NOME", nome); }).result !=
          data::WriteResult::kWritten) {
        ++failures;
      }
    }
  }
  if (child == 0) _exit(failures == 0 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(failures, 0);
  ANAGRAFI t;
  std::set<std::string> codes;
  ASSERT_TRUE(t.SelectKind(""));
  for (; !t.Eof(); t.Skip(1)) codes.insert(t.COCLIFO());
  EXPECT_EQ(codes.size(), 2u * kEach);
  EXPECT_EQ(COCLIFO(t), rt::Str(2 * kEach + 1, 10, 0));
}

}  // namespace
}  // namespace registry
