#include "online/smtpsendmail.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "platform/net/ftp_test_server.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace online {
namespace {

namespace fs = std::filesystem;
using Event = rt::RecordingSink::Event;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// An SMTP server (python3-aiosmtpd) on loopback that asks for STARTTLS and
// keeps every message in a maildir.
class SmtpServer {
 public:
  SmtpServer(const std::string& cert, const std::string& key, const std::string& maildir)
      : port_(testing_support::FreePort()) {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
      if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;
      const std::string listen = "127.0.0.1:" + std::to_string(port_);
      ::execl("/usr/bin/python3", "python3", "-m", "aiosmtpd", "-n", "-l", listen.c_str(), "--tlscert", cert.c_str(),
              "--tlskey", key.c_str(), "-c", "aiosmtpd.handlers.Mailbox", maildir.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Polled until it answers, 20 s at most on a busy machine.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !started_ && std::chrono::steady_clock::now() < until;) {
      started_ = testing_support::Accepts(port_);
      if (!started_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  bool Started() const { return started_; }
  ~SmtpServer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int port_;
  bool started_ = false;
  pid_t pid_ = -1;
};

int Messages(const std::string& maildir) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(maildir + "/new", ec)) n += e.is_regular_file();
  return n;
}

TEST(Smtpsendmail, SendsOverTlsAndNamesWhatCouldNotBeAttached) {
  shell::GlobalsGuard guard;
  TempDir dir;
  shell::Glob().dataFolder = dir.path();
  shell::Glob().programFolder = dir.path();
  rt::RecordingSink sink;
  rt::ScopedMessageSink sinkGuard(sink);
  const std::string cert = dir.file("c.pem"), key = dir.file("k.pem");
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                         "subjectAltName=IP:127.0.0.1 -days 1 -keyout '" + key + "' -out '" + cert +
                         "' >/dev/null 2>&1")
                            .c_str()),
            0);
  SmtpServer server(cert, key, dir.file("mail"));
  ASSERT_TRUE(server.Started()) << "waited 20 s for the test mail server to answer";
  WriteFileBytes(dir.file("IT01234567890_00001.xml"), "<x/>");
  auto send = [&](const std::vector<std::string>& files, const std::string& ca) {
    return SMTPSENDMAIL(server.Host(), "Fatture XML 13/12/26", {"cliente@example.invalid"}, {}, {},
                        "<p class=f1>x</p>", "fatture@example.invalid", "Ufficio fatture", files, ca);
  };

  // This server takes no login: the account's is refused with its reply.
  shell::RWVALINI(true, true, {{"Smtp", "Usr", "fatture@example.invalid"}, {"Smtp", "Psw", "segreta"}});
  EXPECT_EQ(send({}, cert), "535 - Login denied");
  EXPECT_EQ(shell::RWVALINI(false, true, {{"Smtp", "Psw", ""}})[0].find("segreta"), std::string::npos);
  EXPECT_EQ(Messages(dir.file("mail")), 0);

  shell::RWVALINI(true, true, {{"Smtp", "Usr", ""}, {"Smtp", "Psw", ""}});
  EXPECT_EQ(send({dir.file("manca.xml"), dir.file("IT01234567890_00001.xml")}, cert), "");
  ASSERT_EQ(Messages(dir.file("mail")), 1);
  const std::string mail =
      testing_support::ReadFileBytes(fs::directory_iterator(dir.file("mail/new"))->path().string());
  EXPECT_NE(mail.find("Subject: Fatture XML 13/12/26"), std::string::npos);
  EXPECT_NE(mail.find("IT01234567890_00001.xml"), std::string::npos);
  EXPECT_EQ(mail.find("manca.xml"), std::string::npos);
  ASSERT_EQ(sink.Entries().size(), 1u);
  EXPECT_EQ(sink.Entries()[0].title, "Attachment Error");
  EXPECT_EQ(sink.Entries()[0].text, dir.file("manca.xml"));

  // A server the client does not trust, and one that is not there: refused, told in the result.
  EXPECT_NE(SMTPSENDMAIL(server.Host(), "x", {"a@b.invalid"}, {}, {}, "x", "f@b.invalid", "f", {}), "");
  const std::string refused = SMTPSENDMAIL("127.0.0.1:" + std::to_string(testing_support::FreePort()), "x",
                                           {"a@b.invalid"}, {}, {}, "x", "f@b.invalid", "f", {}, cert);
  EXPECT_TRUE(refused.starts_with("0 - ")) << refused;
  EXPECT_EQ(Messages(dir.file("mail")), 1);
}

}  // namespace
}  // namespace online
