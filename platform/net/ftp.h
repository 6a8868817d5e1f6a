// FtpConnection: one FTP session through libcurl, with the operations the
// update check and the uploads use (the platform's FTP connection class).
//
// Contract:
// - Connect logs in and keeps the session; the other operations work in the
//   remote current folder, which SetCurDir changes (a path beginning "/" is
//   absolute, another is taken below the current one).
// - With `tls` the whole session (login included) runs over TLS and a
//   server that does not offer it is refused; the password never travels
//   in clear.
// - Every operation returns its outcome; Error() is 0 after a success, else
//   a non-zero code with ErrorMsg() telling why. Nothing is logged; the
//   password is never part of an error text.
// - Directory lists the files of the current folder whose names match a
//   mask with "*" and "?"; sub-folders are left out.
// - GetFile writes to a temporary name beside the local path and renames it
//   when complete, so a broken download never leaves a partial file. While
//   it runs, the progress hook (when set) hears the bytes received so far
//   and the file's size (0 while the server has not told it). Received()
//   tells how many bytes the last download got before it ended or broke
//   off; a local file that cannot be made is the error kLocalFileNotMade.
#ifndef ZUBO_PLATFORM_NET_FTP_H_
#define ZUBO_PLATFORM_NET_FTP_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

struct FtpEntry {
  std::string name;
  std::int64_t size = 0;
  std::string attributes;  // "A" for an ordinary file
};

class FtpConnection {
 public:
  FtpConnection();
  ~FtpConnection();
  FtpConnection(const FtpConnection&) = delete;
  FtpConnection& operator=(const FtpConnection&) = delete;

  // `host` may carry a port ("127.0.0.1:2121").
  bool Connect(const std::string& host, const std::string& user, const std::string& password, bool tls);
  bool SetCurDir(const std::string& path);
  std::string GetCurDir() const { return dir_; }
  std::vector<FtpEntry> Directory(const std::string& mask);
  bool GetFile(const std::string& remote, const std::string& localPath, bool failIfExists);
  bool PutFile(const std::string& localPath, const std::string& remote);
  void Close();
  bool IsConnected() const { return connected_; }

  // Error() of a download whose local file could not be made.
  static constexpr int kLocalFileNotMade = -3;

  int Error() const { return error_; }
  std::int64_t Received() const { return received_; }
  const std::string& ErrorMsg() const { return errorMsg_; }

  using Progress = std::function<void(std::int64_t received, std::int64_t size)>;
  void SetProgress(Progress progress) { progress_ = std::move(progress); }

  // Connection timeout in seconds (tests shorten it).
  void SetTimeout(long seconds) { timeout_ = seconds; }

 private:
  struct Curl;
  std::string Url(const std::string& name) const;
  bool Perform();
  void Reset();

  std::unique_ptr<Curl> curl_;
  std::string host_, user_, password_;
  bool tls_ = false;
  bool connected_ = false;
  std::string dir_ = "/";
  long timeout_ = 20;
  int error_ = 0;
  std::string errorMsg_;
  std::int64_t received_ = 0;
  Progress progress_;
};

// True when `name` matches `mask` ("*" any run, "?" one character).
bool MatchesMask(const std::string& mask, const std::string& name);

}  // namespace net

#endif  // ZUBO_PLATFORM_NET_FTP_H_
