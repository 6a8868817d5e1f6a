/*
 * Runs the serial port and the terminal dialog over pseudo-terminals, so no hardware is needed.
 * The port tests hold both ends themselves. The session tests put a scripted terminal on its own
 * thread at the master end, while the dialog reaches the slave end through a port number that the
 * INI file maps to its path. The file the dialog leaves is then handed to the row importer, which
 * shows what good, malformed and missing data lead to. The INI entry must be written before a
 * dialog starts its session.
 */
#include "till/serial/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "documents/form/rcom.h"
#include "items/core/itcode.h"
#include "platform/testing/tempdir.h"
#include "till/serial/ccom.h"
#include "till/serial/terminal_dialog.h"

namespace till {
namespace {

using Clock = std::chrono::steady_clock;

// A pseudo-terminal pair: the program opens the slave as its serial line,
// the test plays the terminal on the master.
class Pty {
 public:
  Pty() {
    char name[128];
    termios tio{};
    // Raw mode from the start: with echo or newline translation on, the master would get its own
    // bytes back and "\r" could arrive changed.
    cfmakeraw(&tio);
    EXPECT_EQ(openpty(&master_, &slave_, name, &tio, nullptr), 0);
    path_ = name;
  }
  ~Pty() {
    ::close(master_);
    ::close(slave_);
  }
  const std::string& Path() const { return path_; }
  int Master() const { return master_; }
  void Send(std::string_view bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // What arrives within `ms`.
  std::string Receive(int ms) {
    std::string out;
    // The whole time is used even after bytes have come, so a message split over several writes is
    // returned in one piece and "" means silence for all of `ms`.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<size_t>(n));
      }
    }
    return out;
  }

 private:
  int master_ = -1;
  // Held open although the tests never read or write it: on Linux, once the last slave descriptor
  // closes, reads on the master fail and poll returns at once, which would disturb a terminal
  // still listening after the port's CLOSE.
  int slave_ = -1;
  std::string path_;
};

TEST(SerialTest, OpeningAMissingDeviceFails) {
  SERIAL port;
  EXPECT_FALSE(port.OPEN("/dev/zubo-no-such-port"));
  EXPECT_EQ(port.ERRORDESC(), "Impossibile comunicare con la porta /dev/zubo-no-such-port !");
  EXPECT_NE(port.ERRORCODE(), "0");
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.RECEIVERPENDING(), 0);
  EXPECT_FALSE(port.CLOSE());
}

TEST(SerialTest, ReadsWritesAndWatchesOverAPseudoTerminal) {
  Pty pty;
  std::atomic<int> notified{0};
  // Called on the watcher's thread while the test's thread reads the count, hence the atomic.
  SERIAL port([&](int event, long) { notified += event == 1 ? 1 : 0; });
  ASSERT_TRUE(port.OPEN(pty.Path())) << port.ERRORDESC();
  termios tio{};
  ASSERT_EQ(tcgetattr(pty.Master(), &tio), 0);
  EXPECT_EQ(port.BAUD(), 9600u);
  port.BAUD(57600);  // not a rate the port takes
  EXPECT_EQ(port.BAUD(), 9600u);

  // The explicit length 4 keeps the zero byte and the "C"; the literal alone would make a string
  // of just "AB".
  pty.Send(std::string("AB\0C", 4));
  EXPECT_EQ(port.READ(10), "AB");  // a zero byte ends the result
  const auto start = Clock::now();
  // One byte now waits 0 * 1 + 100 = 100 ms; the defaults would wait 500 * 1 + 1000 = 1500 ms and
  // break the one-second bound below.
  port.READTIMEOUTCONSTANT = 100;
  port.READTIMEOUTMULTIPLIER = 0;
  // Nothing is left although a "C" followed the zero byte: the read above took it from the queue
  // and dropped it.
  EXPECT_EQ(port.READ(), "");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));

  EXPECT_EQ(port.WRITE("xyz"), 3);
  EXPECT_EQ(pty.Receive(100), "xyz");
  EXPECT_EQ(port.WRITE(""), 0);
  const auto paced = Clock::now();
  // Success is 0 here, whereas WRITE answers the number of bytes. Three bytes must take at least
  // 300 ms, so a pause follows the last byte too.
  EXPECT_EQ(port.WRITET("abc"), 0);
  EXPECT_GE(Clock::now() - paced, std::chrono::milliseconds(300));
  EXPECT_EQ(pty.Receive(100), "abc");

  ASSERT_TRUE(port.ENABLEEVENTS(kEvRxChar));
  // A second enable is refused while a watcher runs.
  EXPECT_FALSE(port.ENABLEEVENTS(kEvRxChar));
  pty.Send("123");
  for (const auto until = Clock::now() + std::chrono::seconds(20); notified == 0 && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(notified, 1) << "waited 20 s for the received characters' event";
  // The watcher only reports: the three bytes are still queued for READ after the notification.
  EXPECT_EQ(port.RECEIVERPENDING(), 3);
  EXPECT_EQ(port.READ(3), "123");
  EXPECT_TRUE(port.DISABLEEVENTS());
  EXPECT_FALSE(port.DISABLEEVENTS());
  // Enabled again so that CLOSE finds a running watcher to stop.
  ASSERT_TRUE(port.ENABLEEVENTS(kEvRxChar));
  EXPECT_TRUE(port.CLOSE());  // stops the watcher first
  EXPECT_FALSE(port.CLOSE());
  EXPECT_EQ(port.RECEIVERPENDING(), 0);
}

// The terminal: answers the connection, sends its records after the
// reading command, notes the ending command.
class Terminal {
 public:
  Terminal(Pty& pty, std::string records) : pty_(pty), records_(std::move(records)) {
    // Started in the body, when every member that Run uses has been built. The Pty must outlive
    // this object.
    thread_ = std::thread([this] { Run(); });
  }
  ~Terminal() {
    // Run sees the flag after its current 20 ms of listening at the latest; the join must come
    // before the members go, and destroying a joinable std::thread would end the program.
    stop_ = true;
    thread_.join();
  }
  std::string Heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  void Run() {
    while (!stop_) {
      const std::string got = pty_.Receive(20);
      if (got.empty()) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      // Commands are matched against the end of all text heard, so one split over two reads is
      // still recognised. The lock is held through the answer: whoever sees a command in Heard()
      // knows that its reply has already been sent.
      heard_ += got;
      if (heard_.ends_with("CONN\r")) pty_.Send("OK\r\n");
      if (heard_.ends_with("READ\r") && !records_.empty()) pty_.Send(records_);
    }
  }
  Pty& pty_;
  std::string records_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string heard_;
  std::thread thread_;
};

// Polls (the terminal runs on its own thread) until it has heard
// `conversation`; fails naming it once the deadline passes.
::testing::AssertionResult HeardWithin(Terminal& terminal, const std::string& conversation) {
  for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
    // The whole conversation is compared, so an unexpected extra command also fails.
    if (terminal.Heard() == conversation) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ::testing::AssertionFailure() << "waited 20 s for the terminal to hear \"" << conversation << "\", heard \""
                                       << terminal.Heard() << "\"";
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The received files go to the temporary folder; the closing slash is needed because the file
    // name is appended directly.
    shell::Glob().programFolder = dir_.path() + "/";
    shell::Glob().operatorName = "CASSA";
    bool ok = false;
    // Port "7" becomes COM7, whose device is key "Dev7", here the slave's path.
    shell::RWVALINI(true, false, {{"Term", "Dev7", pty_.Path()}}, &ok);
    ASSERT_TRUE(ok);
    settings_.port = "7";
    settings_.carriageReturn = true;
    settings_.connect = "CONN";
    settings_.read = "READ";
    settings_.end = "END";
    settings_.closeWhenDone = false;
    settings_.waitMs = 700;
    settings_.closePauseMs = 0;
  }
  std::vector<std::string> TmpFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
      // Unfinished ".part" files count too, so an empty list proves that nothing was left half
      // written.
      if (e.path().extension() == ".tmp" || e.path().extension() == ".part") out.push_back(e.path().filename());
    }
    return out;
  }

  shell::GlobalsGuard guard_;
  testing_support::TempDir dir_;
  Pty pty_;
  TerminalSettings settings_;
};

TEST_F(TerminalTest, ASessionReadEndToEnd) {
  const std::string records = "000000000001;2\r\n000000000002;1\r\n000000000001;3\r\n";
  Terminal terminal(pty_, records);
  bool ok = false;
  shell::RWVALINI(true, false,
                  {{"Term", "ComT", "7"}, {"Term", "00", "S"}, {"Term", "10", "CONN"}, {"Term", "50", "READ"},
                   {"Term", "90", "END"}},
                  &ok);
  ASSERT_TRUE(ok);
  // The dialog as the row importer runs it, shortened waits aside.
  std::vector<std::pair<std::string, double>> taken;
  const std::string result = documents::form::RCOM(
      [&](const documents::form::TerminalSettings& s) {
        EXPECT_EQ(s.port, "7");
        EXPECT_TRUE(s.carriageReturn);
        // Makes exec() return by itself at the end of the session, with no second click.
        settings_.closeWhenDone = true;
        CCOM dialog(settings_);
        // The click is queued, so it arrives only once exec() runs its event loop.
        QTimer::singleShot(0, &dialog, [&] { dialog.ClickPBOK(); });
        dialog.exec();
        return dialog.SOUT();
      },
      [&](const std::string& code, double qty) {
        taken.emplace_back(code, qty);
        return true;
      });
  EXPECT_EQ(result, "");
  // The first code occurs twice, and its quantities are summed into one row: 2 + 3 = 5.
  EXPECT_EQ(taken, (std::vector<std::pair<std::string, double>>{{items::ITCODE("000000000001"), 5},
                                                                 {items::ITCODE("000000000002"), 1}}));
}

TEST_F(TerminalTest, AMalformedRecordIsReportedAndNothingIsImported) {
  const std::string records = "000000000001;2\r\n000000000002;1\r\nNOSEPARATOR\r\n000000000001;3\r\n";
  Terminal terminal(pty_, records);
  CCOM dialog(settings_);
  // Without exec() the click itself runs the whole session, so the result can be checked as soon
  // as it returns.
  dialog.ClickPBOK();
  EXPECT_EQ(dialog.State(), 3);
  EXPECT_EQ(dialog.CMSG(), "Lettura terminata correttamente.");
  EXPECT_EQ(dialog.PBOK()->text().toStdString(), "Abbandona");
  ASSERT_FALSE(dialog.SOUT().empty());
  EXPECT_EQ(dialog.SOUT().rfind(shell::Glob().programFolder + "CASSA7", 0), 0u);
  std::ifstream file(dialog.SOUT(), std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_EQ(content.str(), records);  // the connection's answer is not kept
  EXPECT_TRUE(HeardWithin(terminal, "CONN\rREAD\rEND\r"));

  int taken = 0;
  const std::string result = documents::form::RCOM([&](const documents::form::TerminalSettings&) { return dialog.SOUT(); },
                                                   [&](const std::string&, double) { return ++taken > 0; });
  // Rows 1 and 2 are valid and precede the bad one, yet none is taken: the file is checked to its
  // end before the first row is handed over.
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(result,
            "Il file ricevuto contiene righe non valide, nessun dato è stato importato:\rriga 3: manca il separatore "
            "\";\"");
  EXPECT_EQ(TmpFiles().size(), 1u);
}

TEST_F(TerminalTest, ASilentTerminalGetsNoEndingCommandAndLeavesNoFile) {
  // This terminal still answers the connection with "OK"; only the reading command gets no reply.
  Terminal terminal(pty_, "");
  CCOM dialog(settings_);
  dialog.ClickPBOK();
  EXPECT_EQ(dialog.CMSG(), "ERRORE: Nessun dato è stato letto dal terminale.");
  EXPECT_TRUE(dialog.SOUT().empty());
  ASSERT_TRUE(HeardWithin(terminal, "CONN\rREAD\r"));
  // No ending command follows: the terminal is listened to a while longer.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(terminal.Heard(), "CONN\rREAD\r");
  EXPECT_TRUE(TmpFiles().empty());
  EXPECT_EQ(documents::form::RCOM([&](const documents::form::TerminalSettings&) { return dialog.SOUT(); },
                                   [](const std::string&, double) { return true; }),
            "Nessun dato è stato ricevuto !");
}

TEST_F(TerminalTest, StopDuringTheReadingSendsNothingMoreAndWritesNothing) {
  Terminal terminal(pty_, "000000000001;2\r\n");
  CCOM dialog(settings_);
  // "Stop" is pressed while the reading runs: once the terminal has heard
  // the reading command (the session then waits for the records).
  QTimer stopper;
  stopper.setInterval(10);
  // The timer fires inside the running ClickPBOK below, so the click made here is a nested one and
  // acts as Stop. The timer is stopped first so that it cannot press twice.
  QObject::connect(&stopper, &QTimer::timeout, &dialog, [&] {
    if (terminal.Heard() != "CONN\rREAD\r") return;
    stopper.stop();
    dialog.ClickPBOK();
  });
  stopper.start();
  dialog.ClickPBOK();
  EXPECT_FALSE(stopper.isActive()) << "the reading command was never heard, Stop never pressed";
  EXPECT_TRUE(dialog.SOUT().empty());
  EXPECT_EQ(dialog.State(), 3);
  ASSERT_TRUE(HeardWithin(terminal, "CONN\rREAD\r"));
  // No ending command follows: the terminal is listened to a while longer.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(terminal.Heard(), "CONN\rREAD\r");
  EXPECT_TRUE(TmpFiles().empty());
}

TEST_F(TerminalTest, AMissingPortIsReported) {
  settings_.port = "8";
  bool ok = false;
  shell::RWVALINI(true, false, {{"Term", "Dev8", "/dev/zubo-no-such-port"}}, &ok);
  CCOM dialog(settings_);
  dialog.ClickPBOK();
  // The message names the port, not the device path it stands for.
  EXPECT_EQ(dialog.CMSG(), "ERRORE: Impossibile comunicare con la porta COM8 !");
  EXPECT_TRUE(dialog.SOUT().empty());
}

TEST(TerminalFileNameTest, KeepsTheNameInsideTheFolder) {
  EXPECT_EQ(TerminalFileName("CASSA", "2", "202403050907"), "CASSA2202403050907.tmp");
  // Each dot and slash becomes an underscore: "../../" gives six, and "/.." after the port's 2
  // gives three.
  EXPECT_EQ(TerminalFileName("../../etc/x", "2/..", "202403050907"), "______etc_x2___202403050907.tmp");
}

}  // namespace
}  // namespace till
