#include "platform/net/ftp.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace net {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t ToString(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// The local file of a download and the bytes written to it.
struct Download {
  std::ofstream& file;
  std::int64_t& received;
};

size_t ToFile(char* data, size_t size, size_t n, void* out) {
  auto* d = static_cast<Download*>(out);
  d->file.write(data, static_cast<std::streamsize>(size * n));
  if (!d->file) return 0;
  d->received += static_cast<std::int64_t>(size * n);
  return size * n;
}

int ToProgress(void* hook, curl_off_t size, curl_off_t received, curl_off_t, curl_off_t) {
  (*static_cast<FtpConnection::Progress*>(hook))(received, size);
  return 0;
}

size_t FromFile(char* data, size_t size, size_t n, void* in) {
  auto* f = static_cast<std::ifstream*>(in);
  f->read(data, static_cast<std::streamsize>(size * n));
  return static_cast<size_t>(f->gcount());
}

// Each path segment of a URL percent-encoded; "/" kept.
std::string EncodePath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

struct FtpConnection::Curl {
  CURL* handle = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  ~Curl() {
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

FtpConnection::FtpConnection() : curl_(std::make_unique<Curl>()) { GlobalInit(); }

FtpConnection::~FtpConnection() { Close(); }

bool MatchesMask(const std::string& mask, const std::string& name) {
  std::size_t m = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++m, ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (star != std::string::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string FtpConnection::Url(const std::string& name) const {
  std::string dir = dir_;
  if (dir.empty() || dir.back() != '/') dir += '/';
  // "ftp://host/%2F..." makes the path absolute for the server.
  return "ftp://" + host_ + "/%2F" + EncodePath(dir.substr(1) + name);
}

void FtpConnection::Reset() {
  CURL* h = curl_->handle;
  curl_easy_reset(h);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, curl_->errorBuffer);
  curl_easy_setopt(h, CURLOPT_USERNAME, user_.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, password_.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout_);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
  if (tls_) curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_->errorBuffer[0] = '\0';
}

bool FtpConnection::Perform() {
  const CURLcode rc = curl_easy_perform(curl_->handle);
  if (rc == CURLE_OK) {
    error_ = 0;
    errorMsg_.clear();
    return true;
  }
  error_ = static_cast<int>(rc);
  errorMsg_ = curl_->errorBuffer[0] != '\0' ? curl_->errorBuffer : curl_easy_strerror(rc);
  return false;
}

bool FtpConnection::Connect(const std::string& host, const std::string& user, const std::string& password, bool tls) {
  Close();
  host_ = host;
  user_ = user;
  password_ = password;
  tls_ = tls;
  dir_ = "/";
  curl_->handle = curl_easy_init();
  if (curl_->handle == nullptr) {
    error_ = -1;
    errorMsg_ = "libcurl non disponibile";
    return false;
  }
  Reset();
  curl_easy_setopt(curl_->handle, CURLOPT_URL, ("ftp://" + host_ + "/").c_str());
  curl_easy_setopt(curl_->handle, CURLOPT_NOBODY, 1L);
  connected_ = Perform();
  return connected_;
}

bool FtpConnection::SetCurDir(const std::string& path) {
  if (!connected_) return false;
  std::string target = path.starts_with("/") ? path : dir_ + (dir_.ends_with("/") ? "" : "/") + path;
  if (!target.ends_with("/")) target += '/';
  const std::string saved = dir_;
  dir_ = target;
  Reset();
  std::string listing;
  curl_easy_setopt(curl_->handle, CURLOPT_URL, Url("").c_str());
  curl_easy_setopt(curl_->handle, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(curl_->handle, CURLOPT_WRITEFUNCTION, ToString);
  curl_easy_setopt(curl_->handle, CURLOPT_WRITEDATA, &listing);
  if (!Perform()) {
    dir_ = saved;
    return false;
  }
  return true;
}

std::vector<FtpEntry> FtpConnection::Directory(const std::string& mask) {
  std::vector<FtpEntry> entries;
  if (!connected_) return entries;
  Reset();
  std::string listing;
  curl_easy_setopt(curl_->handle, CURLOPT_URL, Url("").c_str());
  curl_easy_setopt(curl_->handle, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(curl_->handle, CURLOPT_WRITEFUNCTION, ToString);
  curl_easy_setopt(curl_->handle, CURLOPT_WRITEDATA, &listing);
  if (!Perform()) return entries;
  std::size_t start = 0;
  std::vector<std::string> names;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    std::string name = listing.substr(start, end - start);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (!name.empty() && MatchesMask(mask, name)) names.push_back(name);
    start = end + 1;
  }
  // SIZE answers only for files: a folder is no entry.
  for (const std::string& name : names) {
    Reset();
    curl_easy_setopt(curl_->handle, CURLOPT_URL, Url(name).c_str());
    curl_easy_setopt(curl_->handle, CURLOPT_NOBODY, 1L);
    if (!Perform()) continue;
    curl_off_t size = -1;
    curl_easy_getinfo(curl_->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    if (size < 0) continue;
    entries.push_back({name, static_cast<std::int64_t>(size), "A"});
  }
  error_ = 0;
  errorMsg_.clear();
  return entries;
}

bool FtpConnection::GetFile(const std::string& remote, const std::string& localPath, bool failIfExists) {
  received_ = 0;
  if (!connected_) return false;
  std::error_code ec;
  if (failIfExists && std::filesystem::exists(localPath, ec)) {
    error_ = -2;
    errorMsg_ = "Il file " + localPath + " esiste già";
    return false;
  }
  const std::string tmp = localPath + ".part";
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error_ = kLocalFileNotMade;
      errorMsg_ = "Impossibile creare il file " + localPath;
      return false;
    }
    Download download{out, received_};
    Reset();
    curl_easy_setopt(curl_->handle, CURLOPT_URL, Url(remote).c_str());
    curl_easy_setopt(curl_->handle, CURLOPT_WRITEFUNCTION, ToFile);
    curl_easy_setopt(curl_->handle, CURLOPT_WRITEDATA, &download);
    if (progress_) {
      curl_easy_setopt(curl_->handle, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(curl_->handle, CURLOPT_XFERINFOFUNCTION, ToProgress);
      curl_easy_setopt(curl_->handle, CURLOPT_XFERINFODATA, &progress_);
    }
    ok = Perform();
    out.close();
    ok = ok && static_cast<bool>(out);
  }
  if (ok) std::filesystem::rename(tmp, localPath, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    if (error_ == 0) {
      error_ = -5;
      errorMsg_ = "Impossibile scrivere il file " + localPath;
    }
    return false;
  }
  return true;
}

bool FtpConnection::PutFile(const std::string& localPath, const std::string& remote) {
  if (!connected_) return false;
  std::ifstream in(localPath, std::ios::binary);
  if (!in) {
    error_ = -4;
    errorMsg_ = "Impossibile leggere il file " + localPath;
    return false;
  }
  Reset();
  curl_easy_setopt(curl_->handle, CURLOPT_URL, Url(remote).c_str());
  curl_easy_setopt(curl_->handle, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl_->handle, CURLOPT_READFUNCTION, FromFile);
  curl_easy_setopt(curl_->handle, CURLOPT_READDATA, &in);
  return Perform();
}

void FtpConnection::Close() {
  if (curl_ && curl_->handle != nullptr) {
    curl_easy_cleanup(curl_->handle);
    curl_->handle = nullptr;
  }
  connected_ = false;
}

}  // namespace net
