// Test helper: an FTP server (python3-pyftpdlib) on 127.0.0.1 serving a
// folder to one account, started and stopped by the test.
#ifndef ZUBO_PLATFORM_NET_FTP_TEST_SERVER_H_
#define ZUBO_PLATFORM_NET_FTP_TEST_SERVER_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace testing_support {

// A port nobody listens on at the moment of the call.
inline int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool Accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// A server whose first `times` downloads break off after `bytes` bytes: the
// data connection closes with the rest of the file unsent.
struct BrokenDownloads {
  long long bytes = 0;
  int times = 0;
};

// The server of BrokenDownloads: pyftpdlib with a file system whose files,
// opened for a download, fail to read past the cut.
inline constexpr const char* kBreakingServer = R"py(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

port, root, user, password, cut_bytes, cut_times = sys.argv[1:7]
cut = {"bytes": int(cut_bytes), "left": int(cut_times)}

class Breaking:
    def __init__(self, f, left):
        self.f, self.left, self.name, self.closed = f, left, f.name, False
    def read(self, size=-1):
        if self.left <= 0:
            raise OSError("download broken off on purpose")
        data = self.f.read(self.left if size < 0 else min(size, self.left))
        self.left -= len(data)
        return data
    def seek(self, *args):
        return self.f.seek(*args)
    def close(self):
        self.closed = True
        self.f.close()

class CuttingFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        if "r" in mode and cut["left"] > 0:
            cut["left"] -= 1
            return Breaking(f, cut["bytes"])
        return f

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
FTPHandler.authorizer = authorizer
FTPHandler.abstracted_fs = CuttingFS
FTPServer(("127.0.0.1", int(port)), FTPHandler).serve_forever()
)py";

class FtpTestServer {
 public:
  // Serves `root` (writable) to user/password; Started() tells whether it runs.
  FtpTestServer(const std::string& root, const std::string& user, const std::string& password,
                BrokenDownloads broken = {})
      : port_(FreePort()) {
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string port = std::to_string(port_);
      if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
      if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
      if (broken.times > 0) {
        const std::string bytes = std::to_string(broken.bytes), times = std::to_string(broken.times);
        ::execl("/usr/bin/python3", "python3", "-c", kBreakingServer, port.c_str(), root.c_str(), user.c_str(),
                password.c_str(), bytes.c_str(), times.c_str(), static_cast<char*>(nullptr));
      } else {
        ::execl("/usr/bin/python3", "python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", port.c_str(), "-w", "-d",
                root.c_str(), "-u", user.c_str(), "-P", password.c_str(), static_cast<char*>(nullptr));
      }
      ::_exit(127);
    }
    // Polled until it answers, 20 s at most on a busy machine.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         pid_ > 0 && std::chrono::steady_clock::now() < until;) {
      if (Accepts(port_)) {
        started_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~FtpTestServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  bool Started() const { return started_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace testing_support

#endif  // ZUBO_PLATFORM_NET_FTP_TEST_SERVER_H_
