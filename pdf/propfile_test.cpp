// Printing and opening generated files: the raw network road against a
// listener on loopback, the queue road, the viewer, and failed drawings.
#include "pdf/propfile.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "pdf/test_support.h"
#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace {

using pdf::PrinterEntry;
using pdf::PrinterList;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Accepts one connection on 127.0.0.1 and keeps everything sent on it.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char buf[4096];
      ssize_t n;
      while ((n = ::read(client, buf, sizeof buf)) > 0) received_.append(buf, static_cast<size_t>(n));
      ::close(client);
    });
  }
  ~Listener() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  std::string Port() const { return std::to_string(port_); }
  // Everything received, once the sender has closed.
  std::string Received() {
    thread_.join();
    return received_;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string received_;
};

class FakeQueue : public pdf::PrintQueue {
 public:
  struct Job {
    std::string queue, path;
    int copies;
    friend bool operator==(const Job&, const Job&) = default;
  };
  std::vector<Job> jobs;
  bool accept = true;
  bool PrintFile(const std::string& queue, const std::string& path, int copies) override {
    jobs.push_back({queue, path, copies});
    return accept;
  }
};

class PropFileTest : public ::testing::Test {
 protected:
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
  TempDir dir_;
  FakeQueue queue_;

  std::vector<std::string> Files() {
    std::vector<std::string> files;
    for (const char* name : {"uno.pdf", "due.pdf", "tre.pdf"}) {
      EXPECT_TRUE(WriteFileBytes(dir_.file(name), std::string("<") + name + ">"));
      files.push_back(std::string("  ") + dir_.file(name) + " ");
    }
    return files;
  }
};

TEST_F(PropFileTest, NetworkPrinterGetsPreambleAndEveryCopyOnOneConnection) {
  const std::vector<std::string> files = Files();
  const struct {
    const char* name;
    std::string preamble;
    int copies;
    std::string expected;
  } cases[] = {
      {"two copies of three files", "", 2, "<uno.pdf><uno.pdf><due.pdf><due.pdf><tre.pdf><tre.pdf>"},
      {"preamble line", "@PJL ENTER LANGUAGE=PDF", 1, "@PJL ENTER LANGUAGE=PDF\r\n<uno.pdf><due.pdf><tre.pdf>"},
      {"blank preamble is not sent", "   ", 1, "<uno.pdf><due.pdf><tre.pdf>"},
      {"no copies", "@PJL", 0, "@PJL\r\n"},
  };
  for (const auto& c : cases) {
    Listener listener;
    const PrinterList list = {{"Rete", "127.0.0.1", listener.Port(), c.preamble, ""}};
    EXPECT_TRUE(pdf::PROPFILE(files, "Rete", c.copies, true, list, "", queue_)) << c.name;
    EXPECT_EQ(listener.Received(), c.expected) << c.name;
  }
  EXPECT_TRUE(queue_.jobs.empty());
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(PropFileTest, UnreachableNetworkPrinterIsReported) {
  int port = 0;
  {
    Listener closed;  // a port that nobody listens on once it is gone
    port = std::stoi(closed.Port());
  }
  const PrinterList list = {{"Rete", "127.0.0.1", std::to_string(port), "", ""}};
  EXPECT_FALSE(pdf::PROPFILE(Files(), "Rete", 1, true, list, "", queue_));
  ASSERT_EQ(sink_.Entries().size(), 1u);
  EXPECT_EQ(sink_.Entries()[0].title, "Rete");
  EXPECT_EQ(sink_.Entries()[0].text, "Stampante non connessa o spenta !");
}

TEST_F(PropFileTest, QueuesGetOneJobPerFileWithItsCopies) {
  const std::vector<std::string> files = Files();
  const PrinterList list = {{"Laser Color", "usb://lc", "", "", ""}, {"Laser", "usb://l", "", "", ""},
                            {"Rete", "192.168.1", "9100", "", ""}};
  const struct {
    const char* name;
    std::string printer;
    std::string defaultPrinter;
    int copies;
    std::string queue;
  } cases[] = {
      {"whole name before a longer one", "Laser", "", 2, "Laser"},
      {"prefix when no name is equal", "Laser C", "", 1, "Laser Color"},
      {"empty name is the program's default", "", "Laser", 3, "Laser"},
      {"two dots: not a network printer", "Rete", "", 1, "Rete"},
      {"unknown name is a queue name", "Altra", "", 1, "Altra"},
      {"no default at all: the desktop's default queue", "", "", 1, ""},
  };
  for (const auto& c : cases) {
    queue_.jobs.clear();
    EXPECT_TRUE(pdf::PROPFILE(files, c.printer, c.copies, true, list, c.defaultPrinter, queue_)) << c.name;
    ASSERT_EQ(queue_.jobs.size(), 3u) << c.name;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(queue_.jobs[i], (FakeQueue::Job{c.queue, dir_.file(i == 0 ? "uno.pdf" : i == 1 ? "due.pdf" : "tre.pdf"),
                                                c.copies}))
          << c.name;
    }
  }
  queue_.jobs.clear();
  EXPECT_TRUE(pdf::PROPFILE(files, "Laser", 0, true, list, "", queue_));
  EXPECT_TRUE(queue_.jobs.empty());

  queue_.accept = false;
  EXPECT_FALSE(pdf::PROPFILE({files[0]}, "Laser", 1, true, list, "", queue_));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{"Errore di stampa !"});
}

TEST_F(PropFileTest, EmptyListRefusesAndOpeningUsesTheViewer) {
  const std::vector<std::string> files = Files();
  EXPECT_FALSE(pdf::PROPFILE(files, "Laser", 1, true, {}, "", queue_));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Impossibile stampare. Non esistono stampanti installate !"});
  sink_.Clear();
  EXPECT_TRUE(pdf::PROPFILE(files, "Laser", 5, false, {}, "", queue_));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Viewer), std::vector<std::string>{dir_.file("uno.pdf")});
  EXPECT_TRUE(queue_.jobs.empty());
  // A desktop without a viewer: the user is told, not left waiting for a window.
  sink_.Clear();
  sink_.SetViewerResult(false);
  EXPECT_FALSE(pdf::PROPFILE(files, "Laser", 1, false, {}, "", queue_));
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Impossibile aprire il file " + dir_.file("uno.pdf") +
                                     "\rNon è installato un programma per visualizzarlo."});
}

class FailingReport : public pdf_test::TestWriter {
 public:
  void Footer() override { SetFont("nofont", "", 10); }
};

TEST_F(PropFileTest, FailedDrawingLeavesNoOlderFileToPrint) {
  const std::string file = dir_.file("report.pdf");
  ASSERT_TRUE(WriteFileBytes(file, "an older report"));
  FailingReport report;
  EXPECT_FALSE(pdf::RunReport(report, file, [&] {
    report.Open();
    report.AddPage();
    report.Output(file);
  }));
  EXPECT_NE(::access(file.c_str(), F_OK), 0);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error),
            std::vector<std::string>{"MDPDF error: Incorrect font family or style : nofont "});

  pdf_test::TestWriter good;
  EXPECT_TRUE(pdf::RunReport(good, file, [&] {
    good.Open();
    good.AddPage();
    good.Output(file);
  }));
  EXPECT_TRUE(pdf_test::QpdfChecks(file));
}

}  // namespace
