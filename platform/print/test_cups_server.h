// For tests: a private CUPS scheduler on a free loopback port, with its own
// configuration in a temporary folder, and queues whose device appends each
// job (a "copies=N" line, then the data) to a file. Stopped and removed when
// the object goes. Needs cupsd and lpadmin (Debian cups-daemon, cups-client).
//
// A test that cannot start its scheduler fails (ZUBO_REQUIRE_CUPS), so a
// broken print set-up never passes unseen in CI; a machine that lacks the
// scheduler on purpose sets ZUBO_SKIP_CUPS_TESTS=1 to skip those tests.
#ifndef ZUBO_PLATFORM_PRINT_TEST_CUPS_SERVER_H_
#define ZUBO_PLATFORM_PRINT_TEST_CUPS_SERVER_H_

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace print_test {

// True when the environment asks for the print tests to be skipped.
inline bool CupsTestsSkipped() {
  const char* skip = std::getenv("ZUBO_SKIP_CUPS_TESTS");
  return skip != nullptr && *skip != '\0' && std::string(skip) != "0";
}

class TestCupsServer {
 public:
  TestCupsServer() {
    if (::access("/usr/sbin/cupsd", X_OK) != 0 || ::access("/usr/sbin/lpadmin", X_OK) != 0) {
      problem_ = "cupsd or lpadmin is not installed";
      return;
    }
    char folder[] = "/tmp/zubo_cups_XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
      problem_ = "no temporary folder";
      return;
    }
    dir_ = folder;
    namespace fs = std::filesystem;
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "out", "bin/backend"}) {
      fs::create_directories(dir_ + "/" + sub);
    }
    // The scheduler runs jobs as an unprivileged user that must reach the
    // backend and write the output.
    ::chmod(dir_.c_str(), 0755);
    ::chmod((dir_ + "/out").c_str(), 0777);
    ::chmod((dir_ + "/tmp").c_str(), 0777);
    fs::create_symlink("/usr/lib/cups/daemon", dir_ + "/bin/daemon");
    fs::create_symlink("/usr/lib/cups/filter", dir_ + "/bin/filter");
    Write("/bin/backend/capture",
          "#!/bin/sh\n"
          "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
          "out=${DEVICE_URI#capture:}\n"
          "{ printf 'copies=%s\\n' \"$4\"; if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi; } >> \"$out\"\n");
    ::chmod((dir_ + "/bin/backend/capture").c_str(), 0755);
    port_ = FreePort();
    Write("/cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                             "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                             "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                             "<Location /admin>\n Order allow,deny\n Allow all\n</Location>\n"
                             "<Policy default>\n <Limit All>\n  Order deny,allow\n </Limit>\n</Policy>\n");
    Write("/cups-files.conf", "ServerRoot " + dir_ + "\nRequestRoot " + dir_ + "/spool\nCacheDir " + dir_ +
                                  "/cache\nStateDir " + dir_ + "/state\nTempDir " + dir_ + "/tmp\nServerBin " +
                                  dir_ + "/bin\nErrorLog " + dir_ + "/log/error_log\nAccessLog " + dir_ +
                                  "/log/access_log\nPageLog " + dir_ + "/log/page_log\nUser lp\nGroup lp\n"
                                  "SystemGroup root\nSandboxing relaxed\n");
    const std::vector<std::string> args = {"cupsd", "-f", "-c", dir_ + "/cupsd.conf", "-s",
                                           dir_ + "/cups-files.conf"};
    if (!Spawn("/usr/sbin/cupsd", args, &pid_)) {
      problem_ = "cupsd did not start";
      return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (!Accepts() && std::chrono::steady_clock::now() < until && Running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!Accepts()) {
      problem_ = "cupsd does not answer: " + Read(dir_ + "/log/error_log");
      return;
    }
    // The client library of this process talks to this scheduler only.
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    ::setenv("CUPS_SERVER", Server().c_str(), 1);
    cupsSetServer(Server().c_str());
  }

  ~TestCupsServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    cupsSetServer(nullptr);
    ::unsetenv("CUPS_SERVER");
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }
  TestCupsServer(const TestCupsServer&) = delete;
  TestCupsServer& operator=(const TestCupsServer&) = delete;

  // Empty when the scheduler runs; else why not.
  const std::string& Problem() const { return problem_; }
  std::string Server() const { return "127.0.0.1:" + std::to_string(port_); }

  bool AddQueue(const std::string& name) {
    return Lpadmin({"-p", name, "-E", "-v", "capture:" + OutputPath(name)});
  }
  bool SetDefault(const std::string& name) { return Lpadmin({"-d", name}); }

  std::string OutputPath(const std::string& queue) const { return dir_ + "/out/" + queue + ".prn"; }

  // What the queue's device received, once `bytes` bytes have arrived (or
  // after kWaitSeconds).
  std::string WaitForOutput(const std::string& queue, size_t bytes) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    std::string out;
    while ((out = Read(OutputPath(queue))).size() < bytes && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return out;
  }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + name, std::ios::binary) << text;
  }

  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

  // How long the scheduler may take to start and a job to reach its device:
  // the waits end as soon as that happens, and a loaded machine (several
  // builds and test runs at once) can take far longer than an idle one.
  static constexpr int kWaitSeconds = 60;

  // False once the scheduler has ended (e.g. it could not listen).
  bool Running() {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }

  bool Accepts() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
  }

  static bool Spawn(const char* program, const std::vector<std::string>& args, pid_t* pid) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
  }

  bool Lpadmin(std::vector<std::string> args) const {
    args.insert(args.begin(), {"lpadmin", "-h", Server()});
    pid_t pid = 0;
    if (!Spawn("/usr/sbin/lpadmin", args, &pid)) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string problem_;
  std::string dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace print_test

// Ends the test when `server` did not start: skipped only on request.
#define ZUBO_REQUIRE_CUPS(server)                                                         \
  do {                                                                                    \
    if (!(server).Problem().empty()) {                                                    \
      if (print_test::CupsTestsSkipped()) GTEST_SKIP() << (server).Problem();             \
      FAIL() << "the private print scheduler did not start: " << (server).Problem()       \
             << " (set ZUBO_SKIP_CUPS_TESTS=1 to skip the print tests on purpose)";       \
    }                                                                                     \
  } while (0)

#endif  // ZUBO_PLATFORM_PRINT_TEST_CUPS_SERVER_H_
