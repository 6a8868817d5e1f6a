// Sessions: workstations and copies of the program in separate processes
// register and unregister in one data folder; a row left behind is
// replaced, not doubled, and one copy never ends another's session.
#include "shell/guses.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "base/globals.h"
#include "data/strufilapp.h"
#include "platform/db/dbserver.h"
#include "platform/rt/text.h"
#include "shell/shell_test_util.h"

namespace guses_test {

using shell::Glob;

class SessionTest : public shell::shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    std::string error;
    ASSERT_TRUE(shell::EnsureSessionTable(Glob().dataFolder, &error)) << error;
  }

  // Runs `body` as another workstation in a child process; its exit code.
  template <typename Body>
  static pid_t Workstation(const std::string& name, Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      Glob().networkName = name;
      Glob().operatorName = "op-" + name;
      ::_exit(body() ? 0 : 1);
    }
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> Workstations() const {
    std::vector<std::string> names;
    for (const shell::SessionRow& r : shell::Sessions(Glob().dataFolder)) names.push_back(r.workstation);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SessionTest, WorkstationsInTwoProcessesRegisterAndUnregister) {
  Glob().operatorName = "Mario";
  EXPECT_FALSE(shell::SessionRegistered());
  ASSERT_TRUE(shell::GEGUSE(true));
  EXPECT_TRUE(shell::SessionRegistered());

  ASSERT_EQ(Wait(Workstation("pc2", [] { return shell::GEGUSE(true) && shell::SessionRegistered(); })), 0);
  EXPECT_EQ(Workstations(), (std::vector<std::string>{"pc1", "pc2"}));
  const auto rows = shell::Sessions(Glob().dataFolder);
  const auto pc2 = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.workstation == "pc2"; });
  ASSERT_NE(pc2, rows.end());
  EXPECT_EQ(pc2->operatorName, "op-pc2");
  EXPECT_EQ(pc2->date.size(), 8u);
  EXPECT_EQ(pc2->time.size(), 8u);

  // The other workstation starts again (the row its stopped run left is
  // replaced) and logs out: this one keeps its session.
  ASSERT_EQ(Wait(Workstation("pc2", [] {
              return shell::GEGUSE(true) && shell::GEGUSE(false) && !shell::SessionRegistered();
            })),
            0);
  EXPECT_EQ(Workstations(), (std::vector<std::string>{"pc1"}));
  EXPECT_TRUE(shell::SessionRegistered());

  // A session whose row another workstation removed is seen here.
  ASSERT_EQ(Wait(Workstation("pc2", [] {
              db::DbServer table;
              if (!table.OpenIn(Glob().dataFolder, data::FindTable("GUSES")->file, true, false)) return false;
              for (table.GoTop(); !table.Eof(); table.Skip(1)) {
                if (rt::AllTrim(std::get<std::string>(table.FieldGet("NETN"))).starts_with("pc1:")) {
                  table.Delete();
                  table.Commit();
                  table.Unlock();
                }
              }
              return true;
            })),
            0);
  EXPECT_FALSE(shell::SessionRegistered());
}

TEST_F(SessionTest, TwoCopiesOnOneWorkstationHoldTheirOwnSessions) {
  Glob().operatorName = "Mario";
  ASSERT_TRUE(shell::GEGUSE(true));
  // A second copy on this workstation logs in, then quits: this copy's
  // session stays, and the rows tell the two processes apart.
  ASSERT_EQ(Wait(Workstation("pc1", [] {
              if (!shell::GEGUSE(true) || !shell::SessionRegistered()) return false;
              const auto rows = shell::Sessions(Glob().dataFolder);
              return rows.size() == 2 && rows[0].workstation == "pc1" && rows[1].workstation == "pc1" &&
                     rows[0].process != rows[1].process && shell::GEGUSE(false) && !shell::SessionRegistered();
            })),
            0);
  EXPECT_TRUE(shell::SessionRegistered());
  const auto rows = shell::Sessions(Glob().dataFolder);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].process, ::getpid());

  // A copy that logs in while this one runs keeps this one's row too.
  ASSERT_EQ(Wait(Workstation("pc1", [] { return shell::GEGUSE(true); })), 0);
  EXPECT_TRUE(shell::SessionRegistered());
  EXPECT_EQ(Workstations(), (std::vector<std::string>{"pc1", "pc1"}));
  // ... and its row, left behind by a copy that stopped without logging
  // out, goes at this copy's next login.
  ASSERT_TRUE(shell::GEGUSE(true));
  EXPECT_EQ(Workstations(), (std::vector<std::string>{"pc1"}));
}

TEST_F(SessionTest, ConcurrentLoginsAllRegisterAndARestartReplacesItsRow) {
  std::vector<pid_t> children;
  for (const char* name : {"pc2", "pc3", "pc4", "pc5"}) {
    children.push_back(Workstation(name, [] { return shell::GEGUSE(true); }));
  }
  for (const pid_t pid : children) EXPECT_EQ(Wait(pid), 0);
  EXPECT_EQ(Workstations(), (std::vector<std::string>{"pc2", "pc3", "pc4", "pc5"}));

  // pc3 stopped without logging out and starts again.
  ASSERT_EQ(Wait(Workstation("pc3", [] { return shell::GEGUSE(true); })), 0);
  EXPECT_EQ(Workstations(), (std::vector<std::string>{"pc2", "pc3", "pc4", "pc5"}));
}

// Whether work a session left may be at work still: on this workstation
// while its process runs, on another while its row stands.
TEST_F(SessionTest, ASessionIsAliveWhileItsProcessRunsHereOrItsRowStandsElsewhere) {
  Glob().networkName = "pc1";
  Glob().operatorName = "Mario";
  const std::string me = shell::SessionIdentity();
  EXPECT_EQ(me, "pc1:" + std::to_string(::getpid()));
  EXPECT_TRUE(shell::SessionAlive(me));
  // A copy here that ended, with or without its row.
  const pid_t copy = Workstation("pc1", [] { return shell::GEGUSE(true); });
  ASSERT_EQ(Wait(copy), 0);
  EXPECT_FALSE(shell::SessionAlive("pc1:" + std::to_string(copy)));
  // Another workstation: alive while its row stands, whatever its process
  // number means here.
  const pid_t other = Workstation("pc2", [] { return shell::GEGUSE(true); });
  ASSERT_EQ(Wait(other), 0);
  const std::string pc2 = "pc2:" + std::to_string(other);
  EXPECT_TRUE(shell::SessionAlive(pc2));
  EXPECT_FALSE(shell::SessionAlive("pc3:" + std::to_string(::getpid())));
  ASSERT_EQ(Wait(Workstation("pc2", [] { return shell::GEGUSE(false); })), 0);
  EXPECT_TRUE(shell::SessionAlive(pc2)) << "another copy's logout leaves this row";
}

}  // namespace guses_test
