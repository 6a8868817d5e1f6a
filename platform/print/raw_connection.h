// A TCP connection to a network printer that takes a raw byte stream (the
// usual port 9100 service). Connect and every send are bounded by one
// time-out, so a printer that is off or silent never hangs the caller.
#ifndef ZUBO_PLATFORM_PRINT_RAW_CONNECTION_H_
#define ZUBO_PLATFORM_PRINT_RAW_CONNECTION_H_

#include <string>
#include <string_view>

namespace print {

class RawConnection {
 public:
  explicit RawConnection(int timeoutMs) : timeoutMs_(timeoutMs) {}
  ~RawConnection() { Close(); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Connects to an IPv4 address (or host name) and port; false when the
  // address does not resolve, the port is refused or the time-out passes.
  bool Connect(const std::string& address, int port);
  // The text followed by CR LF.
  bool SendLine(std::string_view text);
  // All the bytes, or false.
  bool Send(std::string_view bytes);
  void Close();

 private:
  int timeoutMs_;
  int fd_ = -1;
};

}  // namespace print

#endif  // ZUBO_PLATFORM_PRINT_RAW_CONNECTION_H_
