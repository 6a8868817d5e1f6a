// SERIAL: a serial port at 9600 baud, 8 data bits, no parity, one stop bit,
// over termios. It reads and writes bytes, tells how many bytes wait in the
// receive queue, and runs one watcher thread that reports arriving bytes.
//
// Contract:
// - Nothing throws and nothing is shown: every failure leaves a description
//   in ERRORDESC() and the system's error number in ERRORCODE(), and the
//   operation answers false, 0 or "".
// - A port name "COMn" is the device of key "Devn" of section "Term" of the
//   local INI file, else /dev/ttyS(n-1); any other name is a device path.
// - The watcher thread only calls the notify function (with 1 for received
//   bytes), once for each arrival of new bytes; the function must do no more
//   than post to the window's thread. CLOSE and DISABLEEVENTS stop the
//   watcher and wait for its end before the device is released.
// - WRITE waits until the bytes have left (or its time is up), so no buffer
//   outlives the call; WRITET writes byte by byte, 100 ms apart.
#ifndef ZUBO_TILL_SERIAL_SERIAL_H_
#define ZUBO_TILL_SERIAL_SERIAL_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace till {

inline constexpr unsigned kEvRxChar = 1;
inline constexpr unsigned kEvRxFlag = 2;

class SERIAL {
 public:
  using Notify = std::function<void(int event, long param)>;

  explicit SERIAL(Notify notify = {}, long param = 0);
  ~SERIAL();
  SERIAL(const SERIAL&) = delete;
  SERIAL& operator=(const SERIAL&) = delete;

  // The device a port name stands for.
  static std::string DevicePath(std::string_view name);

  bool OPEN(std::string_view name);
  bool CLOSE();
  bool IsOpen() const { return fd_ >= 0; }
  bool SETPROTOCOL();
  bool GETPROTOCOL();
  bool SETTIMEOUT();
  bool GETTIMEOUT();
  bool FLUSH();
  // Up to `count` bytes: what is there, or what arrives within the read
  // time-out (500 ms per byte asked for plus 1000 ms); "" when nothing came.
  // The result ends before a zero byte.
  std::string READ(int count = 1);
  int WRITE(std::string_view text);
  int WRITET(std::string_view text);
  bool ENABLEEVENTS(unsigned mask);
  bool DISABLEEVENTS();

  // Line settings, applied by SETPROTOCOL.
  unsigned BAUD() const { return baud_; }
  void BAUD(unsigned rate);
  int BYTESIZE() const { return byteSize_; }
  void BYTESIZE(int bits);
  int PARITY() const { return parity_; }
  void PARITY(int parity);
  int STOPBITS() const { return stopBits_; }
  void STOPBITS(int bits);
  // Time-outs in milliseconds.
  uint32_t READINTERVALTIMEOUT = 0xFFFFFFFFu;
  uint32_t READTIMEOUTMULTIPLIER = 500;
  uint32_t READTIMEOUTCONSTANT = 1000;
  uint32_t WRITETIMEOUTMULTIPLIER = 0;
  uint32_t WRITETIMEOUTCONSTANT = 50;
  uint32_t TRANSMITBUFFERSIZE = 4096;
  uint32_t RECEIVEBUFFERSIZE = 4096;

  const std::string& ERRORDESC() const { return errorDesc_; }
  std::string ERRORCODE() const { return std::to_string(errorCode_); }
  int RECEIVERPENDING() const;
  bool EventsEnabled() const { return watcher_.joinable(); }

 private:
  bool Fail(std::string description, int code);
  void Watch(unsigned mask);

  Notify notify_;
  long param_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread watcher_;
  std::atomic<bool> stop_{false};
  unsigned baud_ = 9600;
  int byteSize_ = 8;
  int parity_ = 0;
  int stopBits_ = 0;
  std::string errorDesc_;
  int errorCode_ = 0;
};

}  // namespace till

#endif  // ZUBO_TILL_SERIAL_SERIAL_H_
