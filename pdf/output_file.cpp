#include "pdf/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pdf {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The permissions an ordinary new file gets (mkstemp makes it private).
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kTempLetters = 6;

// The temporary name of `path` with "XXXXXX" for its six random letters:
// ".<name without its extension>.XXXXXX.tmp" in the same folder. Hidden,
// and without the file's own extension, so that nothing that looks for the
// finished kind of file (a bank's upload page, a print queue) takes it.
std::string TemporaryPattern(const std::string& path) {
  const std::string name = NameOf(path);
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string folder = FolderOf(path);
  return (folder == "/" ? "" : folder) + "/." + stem + "." + std::string(kTempLetters, 'X') + std::string(kTempEnd);
}

bool IsTemporaryName(std::string_view name) {
  const size_t tail = 1 + kTempLetters + kTempEnd.size();  // ".XXXXXX.tmp"
  if (name.size() <= tail + 1 || name[0] != '.' || !name.ends_with(kTempEnd)) return false;
  const std::string_view letters = name.substr(name.size() - kTempEnd.size() - kTempLetters, kTempLetters);
  if (name[name.size() - tail] != '.') return false;
  for (const char c : letters) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Removes what writes killed before their rename left in the folder. A
// temporary file still being written changes every moment; one untouched
// for longer than this belongs to no live write.
void RemoveLeftovers(const std::string& folder) {
  constexpr auto kAbandoned = std::chrono::minutes(10);
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!IsTemporaryName(entry.path().filename().string()) || !entry.is_regular_file(ec)) continue;
    const auto changed = entry.last_write_time(ec);
    if (!ec && now - changed > kAbandoned) std::filesystem::remove(entry.path(), ec);
  }
}

// Every piece written and on disk; false with errno set otherwise.
bool WriteAndSync(int fd, const std::vector<std::string_view>& pieces) {
  for (const std::string_view piece : pieces) {
    if (!WriteAll(fd, piece)) return false;
  }
  return ::fsync(fd) == 0;
}

// Gives the open file without a name the name `path`: at once when the name
// is free, else under a fresh name beside it that then replaces `path`.
bool Publish(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != EEXIST) return false;
  static std::atomic<unsigned> counter{0};
  const std::string pattern = TemporaryPattern(path);
  const size_t letters = pattern.size() - kTempEnd.size() - kTempLetters;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = pattern;
    const std::string unique = std::to_string((static_cast<unsigned>(::getpid()) * 1000u + counter++) % 1000000u);
    temp.replace(letters, kTempLetters, std::string(kTempLetters - unique.size(), '0') + unique);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
    const int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  errno = EEXIST;
  return false;
}

WriteResult Fail(WriteResult result, int err, int* error) {
  if (error) *error = err;
  return result;
}

// The pieces under a temporary name beside `path`, then renamed.
WriteResult WriteNamed(const std::string& path, const std::vector<std::string_view>& pieces, int* error) {
  std::string temp = TemporaryPattern(path);
  const int fd = ::mkstemps(temp.data(), static_cast<int>(kTempEnd.size()));
  if (fd < 0) return Fail(WriteResult::kCannotCreate, errno, error);
  bool ok = ::fchmod(fd, NewFileMode()) == 0 && WriteAndSync(fd, pieces);
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return Fail(WriteResult::kOk, 0, error);
  if (ok) err = errno;
  std::remove(temp.c_str());
  return Fail(WriteResult::kWriteFailed, err, error);
}

}  // namespace

WriteResult WriteUnderTemporaryName(const std::string& path, const std::vector<std::string_view>& pieces,
                                    int* error) {
  RemoveLeftovers(FolderOf(path));
  return WriteNamed(path, pieces, error);
}

WriteResult WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces, int* error) {
  RemoveLeftovers(FolderOf(path));
  const int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // File systems without files that have no name refuse with these.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return WriteNamed(path, pieces, error);
    return Fail(WriteResult::kCannotCreate, errno, error);
  }
  const bool ok = WriteAndSync(fd, pieces) && Publish(fd, path);
  const int err = ok ? 0 : errno;
  // Synced before it took its name: a late close error changes nothing.
  ::close(fd);
  if (!ok && err == ENOENT) {
    // No /proc to name the file through: write it again under a temporary name.
    return WriteNamed(path, pieces, error);
  }
  return Fail(ok ? WriteResult::kOk : WriteResult::kWriteFailed, err, error);
}

std::string WriteFailureText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "il disco è pieno.";
    case EFBIG:
      return "il file supera la dimensione che il sistema consente.";
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
      return "il nome del file è già di una cartella.";
    case EACCES:
    case EPERM:
      return "non si hanno i permessi per scrivere nella cartella.";
    case EROFS:
      return "il disco è protetto in scrittura.";
    case ENOENT:
    case ENOTDIR:
      return "la cartella non esiste.";
    case ENAMETOOLONG:
      return "il nome del file è troppo lungo.";
    default:
      return "errore di scrittura sul disco (" + std::to_string(error) + ").";
  }
}

bool WriteWorkNote(const std::string& path, std::string_view firstLine, const NoteEntries& entries) {
  std::string text = std::string(firstLine) + "\n";
  for (const auto& [key, value] : entries) text += key + "=" + value + "\n";
  text += "end=\n";
  return WriteFileAtomically(path, {text}) == WriteResult::kOk;
}

std::optional<NoteEntries> ReadWorkNote(const std::string& path, std::string_view firstLine) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!std::getline(in, line) || line != firstLine) return std::nullopt;
  NoteEntries entries;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    std::string key = line.substr(0, eq);
    if (key == "end") return entries;
    entries.emplace_back(std::move(key), eq == std::string::npos ? "" : line.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace pdf
