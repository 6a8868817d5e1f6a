// Several real processes on one INI file: no write may be lost, a reader
// never sees a half-written file, and a test-and-set through Update has
// exactly one winner.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ini/ini_file.h"
#include "platform/testing/tempdir.h"

namespace ini_concurrency_test {

using ini::IniDocument;
using ini::IniFile;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Child processes that start together: each waits until Go() closes the
// pipe they share, runs body(id) and exits with its result.
class Racers {
 public:
  Racers(int count, const std::function<int(int)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    std::fflush(nullptr);
    for (int id = 0; id < count; ++id) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[1]);
        char c;
        while (::read(fds[0], &c, 1) > 0) {
        }
        ::_exit(body(id));
      }
      if (pid > 0) pids_.push_back(pid);
    }
    ::close(fds[0]);
    start_ = fds[1];
  }
  ~Racers() { Wait(); }

  bool Forked(int count) const { return static_cast<int>(pids_.size()) == count; }
  void Go() {
    if (start_ >= 0) ::close(start_);
    start_ = -1;
  }
  // True while any child still runs.
  bool Running() {
    bool any = false;
    for (size_t i = 0; i < pids_.size(); ++i) {
      if (codes_.count(i)) continue;
      int status = 0;
      if (::waitpid(pids_[i], &status, WNOHANG) == pids_[i]) {
        codes_[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else {
        any = true;
      }
    }
    return any;
  }
  // Exit codes of all children, in the order of their ids.
  std::vector<int> Wait() {
    Go();
    std::vector<int> codes;
    for (size_t i = 0; i < pids_.size(); ++i) {
      if (!codes_.count(i)) {
        int status = 0;
        ::waitpid(pids_[i], &status, 0);
        codes_[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      codes.push_back(codes_[i]);
    }
    return codes;
  }

 private:
  std::vector<pid_t> pids_;
  std::map<size_t, int> codes_;
  int start_ = -1;
};

TEST(IniConcurrency, TwoWritersLoseNothingAndReadersSeeWholeFiles) {
  TempDir dir;
  const std::string path = dir.file("zubo.ini");
  ASSERT_TRUE(WriteFileBytes(path, "; shared settings\r\n[Fixed]\r\nKeep=1\r\n"));
  constexpr int kKeys = 300;

  Racers writers(2, [&](int id) {
    IniFile ini(path);
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "P" + std::to_string(id) + "K" + std::to_string(i);
      if (!ini.WriteString("Load", key, "v" + std::to_string(i))) return 1;
    }
    return 0;
  });
  ASSERT_TRUE(writers.Forked(2));
  writers.Go();

  const IniFile reader(path);
  int reads = 0;
  int torn = 0;
  while (writers.Running()) {
    torn += reader.GetString("fixed", "keep") != "1";
    ++reads;
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_EQ(writers.Wait(), (std::vector<int>{0, 0}));

  EXPECT_EQ(reader.Keys("Load").size(), 2u * kKeys);
  for (int id = 0; id < 2; ++id) {
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "P" + std::to_string(id) + "K" + std::to_string(i);
      ASSERT_EQ(reader.GetString("Load", key), "v" + std::to_string(i)) << key;
    }
  }
  EXPECT_EQ(ReadFileBytes(path).rfind("; shared settings\r\n[Fixed]\r\nKeep=1\r\n[Load]\r\n", 0), 0u);
}

TEST(IniConcurrency, ExactlyOneProcessTakesEachFlag) {
  TempDir dir;
  const std::string path = dir.file("zubo.ini");
  constexpr int kRacers = 4;
  constexpr int kRounds = 100;

  // Each round is a flag of its own; a racer takes it only when it is empty
  // and notes the rounds it believes it won.
  Racers racers(kRacers, [&](int id) {
    IniFile ini(path);
    std::string won;
    for (int round = 0; round < kRounds; ++round) {
      const std::string key = "TotLo" + std::to_string(round);
      const bool taken = ini.Update([&](IniDocument& doc) {
        if (!doc.GetString("Srv", key).empty()) return false;
        doc.WriteString("Srv", key, "2P" + std::to_string(id));
        return true;
      });
      if (!taken && !ini.Error().empty()) return 1;
      if (taken) won += std::to_string(round) + "\n";
    }
    return WriteFileBytes(dir.file("won" + std::to_string(id)), won) ? 0 : 2;
  });
  ASSERT_TRUE(racers.Forked(kRacers));
  EXPECT_EQ(racers.Wait(), std::vector<int>(kRacers, 0));

  std::vector<std::vector<int>> winners(kRounds);
  for (int id = 0; id < kRacers; ++id) {
    const std::string won = ReadFileBytes(dir.file("won" + std::to_string(id)));
    size_t start = 0;
    for (size_t nl = won.find('\n'); nl != std::string::npos; start = nl + 1, nl = won.find('\n', start)) {
      int round = -1;
      std::from_chars(won.data() + start, won.data() + nl, round);
      ASSERT_TRUE(round >= 0 && round < kRounds) << won;
      winners[round].push_back(id);
    }
  }
  const IniFile ini(path);
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(winners[round].size(), 1u) << "round " << round;
    EXPECT_EQ(ini.GetString("Srv", "TotLo" + std::to_string(round)), "2P" + std::to_string(winners[round][0]));
  }
}

}  // namespace ini_concurrency_test
