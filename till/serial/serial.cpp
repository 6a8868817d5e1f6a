/*
 * Drives a serial line through termios, with deadlines kept by the object instead of the driver.
 * OPEN takes the device, sets the default time-outs and protocol, and the descriptor stays
 * non-blocking, so READ and WRITE wait in poll until their own deadline. ENABLEEVENTS starts a
 * thread running Watch, which calls notify_ when bytes arrive; CLOSE has to end that thread before
 * it gives up the descriptor both use. Failed system calls mostly go through Fail, which keeps a
 * text and an error code for the caller.
 */
#include "till/serial/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/rwvalini.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace till {
namespace {

using Clock = std::chrono::steady_clock;

int MillisLeft(Clock::time_point end) {
  // Held at zero once the deadline has passed, because a negative time-out would make poll wait
  // without limit.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

speed_t SpeedOf(unsigned baud) {
  switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return B9600;
  }
}

}  // namespace

SERIAL::SERIAL(Notify notify, long param) : notify_(std::move(notify)), param_(param) {}

SERIAL::~SERIAL() { CLOSE(); }

std::string SERIAL::DevicePath(std::string_view name) {
  const std::string trimmed = rt::AllTrim(name);
  // "COM3", in either case, looks up the key Dev3 of section Term and falls back to /dev/ttyS2, as
  // COM numbers start at 1 and ttyS at 0. A missing number or 0 gives ttyS0. Any other name is
  // taken as the device path itself.
  if (rt::Upper(rt::Left(trimmed, 3)) != "COM") return trimmed;
  const std::string number = rt::SubStr(trimmed, 4);
  const std::string configured = rt::AllTrim(shell::RWVALINI(false, false, {{"Term", "Dev" + number, ""}}).front());
  if (!configured.empty()) return configured;
  return "/dev/ttyS" + std::to_string(std::max(0, static_cast<int>(rt::Val(number)) - 1));
}

// Returns false so that a caller can record the error and leave in one statement.
bool SERIAL::Fail(std::string description, int code) {
  errorDesc_ = std::move(description);
  errorCode_ = code;
  return false;
}

// The four setters ignore a value they don't accept and keep the earlier one. They only store it:
// SETPROTOCOL applies it to the line. OPEN resets all four, so they must be called after OPEN and
// followed by SETPROTOCOL.
void SERIAL::BAUD(unsigned rate) {
  if (rate == 1200 || rate == 2400 || rate == 4800 || rate == 9600 || rate == 19200 || rate == 38400) baud_ = rate;
}
void SERIAL::BYTESIZE(int bits) {
  if (bits == 7 || bits == 8) byteSize_ = bits;
}
void SERIAL::PARITY(int parity) {
  if (parity >= 0 && parity <= 4) parity_ = parity;
}
void SERIAL::STOPBITS(int bits) {
  if (bits >= 0 && bits <= 2) stopBits_ = bits;
}

bool SERIAL::OPEN(std::string_view name) {
  if (IsOpen()) CLOSE();
  const std::string device = DevicePath(name);
  // O_NONBLOCK keeps open from waiting for a carrier and leaves all waiting to poll; O_NOCTTY
  // keeps the line from becoming the program's controlling terminal.
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return Fail("Impossibile comunicare con la porta " + std::string(name) + " !", errno);
  // No other program may share the line while we hold it.
  ::ioctl(fd_, TIOCEXCL);
  if (RECEIVEBUFFERSIZE == 0 || TRANSMITBUFFERSIZE == 0) {
    return Fail("Mancata inizializzazione della porta " + std::string(name) + " !", EINVAL);
  }
  // Bytes left in the queues from before are discarded, so that the first read doesn't return
  // them.
  FLUSH();
  // Set anew at each OPEN, so other values must be assigned afterwards. These let a READ of 10
  // bytes wait up to 500 x 10 + 1000 = 6000 ms.
  READINTERVALTIMEOUT = 0xFFFFFFFFu;
  READTIMEOUTMULTIPLIER = 500;
  READTIMEOUTCONSTANT = 1000;
  WRITETIMEOUTMULTIPLIER = 0;
  WRITETIMEOUTCONSTANT = 50;
  if (!SETTIMEOUT() || !GETPROTOCOL()) return false;
  baud_ = 9600;
  parity_ = 0;
  byteSize_ = 8;
  stopBits_ = 0;
  return SETPROTOCOL();
}

bool SERIAL::CLOSE() {
  if (!IsOpen()) return false;
  // The watcher polls fd_, so it is stopped before the descriptor goes. The flush then drops bytes
  // not yet sent or read.
  if (EventsEnabled()) DISABLEEVENTS();
  FLUSH();
  const int fd = fd_;
  // Cleared before the result of close is known: even after an error the number may already belong
  // to another file and must not be closed again.
  fd_ = -1;
  if (::close(fd) != 0) return Fail("CloseHandle failed.", errno);
  return true;
}

bool SERIAL::GETPROTOCOL() {
  if (!IsOpen()) return false;
  termios tio{};
  // The attributes read are not kept. The call serves as a test that the device is a terminal
  // line, which a plain file would fail.
  if (::tcgetattr(fd_, &tio) != 0) return Fail("GetCommState failed in GetProtocol.", errno);
  return true;
}

bool SERIAL::SETPROTOCOL() {
  if (!IsOpen()) return false;
  termios tio{};
  if (::tcgetattr(fd_, &tio) != 0) return Fail("Impostazione dei parametri di comunicazione fallita !", errno);
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, SpeedOf(baud_));
  ::cfsetospeed(&tio, SpeedOf(baud_));
  // The character size is a field of several bits, so it is cleared before CS7 or CS8 is set;
  // parity and stop bits are cleared so that earlier settings don't linger. CLOCAL ignores the
  // modem control lines and CREAD turns the receiver on.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  tio.c_cflag |= (byteSize_ == 7 ? CS7 : CS8) | CLOCAL | CREAD;
  // Parity 1 is odd and 2 is even; PARENB without PARODD means even.
  if (parity_ == 1) tio.c_cflag |= PARENB | PARODD;
  if (parity_ == 2) tio.c_cflag |= PARENB;
  if (stopBits_ == 2) tio.c_cflag |= CSTOPB;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return Fail("Impostazione dei parametri di comunicazione fallita !", errno);
  return true;
}

// Time-outs are kept by the object and applied by each read and write.
bool SERIAL::SETTIMEOUT() { return IsOpen(); }
bool SERIAL::GETTIMEOUT() { return IsOpen(); }

bool SERIAL::FLUSH() {
  if (!IsOpen()) return false;
  if (::tcflush(fd_, TCIOFLUSH) != 0) return Fail("PurgeComm failed.", errno);
  return true;
}

int SERIAL::RECEIVERPENDING() const {
  if (!IsOpen()) return 0;
  int pending = 0;
  // A failed query counts as nothing pending.
  return ::ioctl(fd_, FIONREAD, &pending) == 0 ? pending : 0;
}

std::string SERIAL::READ(int count) {
  if (!IsOpen() || count <= 0) return "";
  // Computed in 64 bits, since the multiplier times a large count could overflow an int. The
  // deadline is a fixed moment, so the retries below don't extend it.
  const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(READTIMEOUTMULTIPLIER) * count +
                                                            READTIMEOUTCONSTANT);
  std::string out;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, MillisLeft(end));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      Fail("ReadFile failed in Serial:ReadCommBlock(1).", errno);
      return "";
    }
    if (ready == 0) break;
    char buf[4096];
    // Asks for no more than is still missing from count, so that surplus bytes stay queued for the
    // next read.
    const ssize_t got = ::read(fd_, buf, std::min<size_t>(sizeof buf, static_cast<size_t>(count) - out.size()));
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got < 0) {
      Fail("ReadFile failed in Serial:ReadCommBlock(2).", errno);
      break;
    }
    if (got == 0) break;
    out.append(buf, static_cast<size_t>(got));
    // With the interval time-out at its maximum a read returns what it
    // found as soon as something came.
    if (READINTERVALTIMEOUT == 0xFFFFFFFFu || static_cast<int>(out.size()) >= count) break;
  }
  // The text ends at the first NUL, and anything read after it is dropped: "12", NUL, "34" returns
  // "12".
  const size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}

int SERIAL::WRITE(std::string_view text) {
  if (!IsOpen() || text.empty()) return 0;
  const auto end = Clock::now() + std::chrono::milliseconds(100 + static_cast<int64_t>(WRITETIMEOUTMULTIPLIER) *
                                                                      static_cast<int64_t>(text.size()));
  size_t done = 0;
  while (done < text.size()) {
    // write may take just part of the text, so the loop goes on from done until everything is
    // queued or the deadline passes.
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      Fail("Scrittura nel dispositivo fallita: 'Write'", errno);
      return static_cast<int>(done);
    }
    // The output queue is full, or a signal interrupted the write: wait for room, for no longer
    // than the time left.
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, MillisLeft(end)) <= 0) break;
  }
  // The bytes must have left before the call returns.
  int queued = 0;
  while (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && MillisLeft(end) > 0) ::usleep(2000);
  // Running out of time is recorded as an error, yet the count of bytes accepted is still
  // returned.
  if (done != text.size()) Fail("Scrittura nel dispositivo fallita: 'Stringa'.", EAGAIN);
  return static_cast<int>(done);
}

int SERIAL::WRITET(std::string_view text) {
  // Sends one character at a time with a 100 ms pause after each, so a command of 20 characters
  // holds the caller for at least 2 seconds. The result is 0 in every case; a failed WRITE shows
  // only in the stored error.
  for (const char c : text) {
    WRITE(std::string_view(&c, 1));
    ::usleep(100 * 1000);
  }
  return 0;
}

bool SERIAL::ENABLEEVENTS(unsigned mask) {
  if (EventsEnabled() || !IsOpen()) return false;
  // The pipe lets DISABLEEVENTS wake the watcher out of its poll.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return Fail("CreateThread failed in EnableEvent.", errno);
  stop_ = false;
  try {
    watcher_ = std::thread([this, mask] { Watch(mask); });
  } catch (const std::system_error& e) {
    ::close(wake_[0]);
    ::close(wake_[1]);
    return Fail("CreateThread failed in EnableEvent.", e.code().value());
  }
  return true;
}

bool SERIAL::DISABLEEVENTS() {
  if (!EventsEnabled()) return false;
  // The flag is set before the byte is written, so that the woken thread finds it. EAGAIN is
  // accepted because a full pipe wakes the poll just as well. The pipe is closed after the join,
  // as the thread still polls it. Not to be called from notify_, where the thread would be joining
  // itself.
  stop_ = true;
  const char c = 1;
  if (::write(wake_[1], &c, 1) < 0 && errno != EAGAIN) return Fail("SetCommMask failed in DisableEvents.", errno);
  watcher_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
  wake_[0] = wake_[1] = -1;
  return true;
}

// Reports each arrival of new bytes once: the queue growing past what was
// last reported. Bytes read meanwhile by the window lower the mark.
void SERIAL::Watch(unsigned mask) {
  int reported = 0;
  while (!stop_) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // With unread bytes in the queue poll returns immediately, so the branches below sleep briefly
    // to keep the loop from using a whole processor.
    const int ready = ::poll(p, 2, 50);
    if (ready < 0 && errno != EINTR) break;
    if (stop_) break;
    const int pending = RECEIVERPENDING();
    if (pending < reported) reported = pending;
    if (pending > reported) {
      reported = pending;
      // Runs on the watcher's thread, so the receiver has to pass the news on to its own. If 5
      // bytes arrive it is called once, and not again until the queue grows past 5 or is read down
      // and grows anew.
      if ((mask & kEvRxChar) != 0 && notify_) notify_(1, param_);
    } else if (ready > 0 && (p[0].revents & (POLLHUP | POLLERR)) != 0) {
      ::usleep(50 * 1000);
    } else if (pending > 0) {
      ::usleep(20 * 1000);
    }
  }
}

}  // namespace till
