/*
 * Seals and opens texts with libsodium's secretbox under a key kept in a file. SealSecret makes
 * that file on first use; OpenSecret only reads it, since a new key could open nothing sealed
 * earlier. The stored box is nonce, authentication tag and cipher text in that order, in
 * hexadecimal behind the prefix.
 */
#include "base/secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/folders.h"

namespace shell {

namespace secret_detail {

constexpr std::string_view kPrefix = "sb1:";
using Key = std::vector<unsigned char>;

std::optional<Key> ReadKey(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  Key key(crypto_secretbox_KEYBYTES);
  size_t got = 0;
  // A read may return fewer bytes than asked or be interrupted by a signal, so it is repeated
  // until the key is full, the file ends or an error comes.
  while (got < key.size()) {
    const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got != key.size()) return std::nullopt;
  return key;
}

// Makes the key file once: written whole under a temporary name, then linked
// to its name, so a concurrent maker's key wins whole or ours does.
std::optional<Key> ReadOrMakeKey(const std::string& dataFolder) {
  const std::string path = SecretKeyFile(dataFolder);
  // An existing key is reused, which keeps earlier secrets readable. A key file that is too short
  // is not replaced: the link below fails with EEXIST and the final ReadKey refuses it again.
  if (auto key = ReadKey(path)) return key;
  struct stat folder;
  if (::stat(dataFolder.empty() ? "." : dataFolder.c_str(), &folder) != 0) return std::nullopt;
  const mode_t mode = folder.st_mode & 0660;  // the folder's owner and group, never others
  // The temporary file lies beside the key file because a hard link cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return std::nullopt;
  Key key(crypto_secretbox_KEYBYTES);
  randombytes_buf(key.data(), key.size());
  // The checks run left to right, so the mode is set before any key byte is written and the bytes
  // are flushed before the file gets its final name. A folder with mode 0775 gives a key file with
  // 0660.
  const bool written = ::fchmod(fd, mode | S_IRUSR | S_IWUSR) == 0 &&
                       ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // EEXIST: another maker won the race, and its key is the one on disk.
  const bool linked = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temp.c_str());
  if (!linked) return std::nullopt;
  // Read back rather than returning our own key, because after a lost race the file holds the
  // other maker's.
  return ReadKey(path);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Lower case only, as sodium_bin2hex writes it.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace secret_detail

std::string SecretKeyFile(const std::string& dataFolder) { return InFolder(dataFolder, "zubo.key"); }

std::optional<std::string> SealSecret(const std::string& dataFolder, std::string_view plain) {
  using namespace secret_detail;
  if (plain.empty()) return std::string();
  if (sodium_init() < 0) return std::nullopt;
  const auto key = ReadOrMakeKey(dataFolder);
  if (!key) return std::nullopt;
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  unsigned char* const nonce = box.data();
  // A fresh nonce for each call: secretbox needs one that is not repeated under the same key. The
  // same text therefore seals differently each time.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, key->data());
  // sodium_bin2hex also writes a closing zero byte, which needs the extra place and is then
  // dropped. One character of text makes 24 + 16 + 1 = 41 bytes, or 82 digits.
  std::string hex(box.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), box.data(), box.size());
  hex.pop_back();
  return std::string(kPrefix) + hex;
}

std::optional<std::string> OpenSecret(const std::string& dataFolder, std::string_view stored) {
  using namespace secret_detail;
  if (stored.empty()) return std::string();
  if (stored.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view hex = stored.substr(kPrefix.size());
  // This minimum keeps the size subtractions below from wrapping round.
  if (hex.size() % 2 != 0 || hex.size() / 2 < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return std::nullopt;
  std::vector<unsigned char> box(hex.size() / 2);
  for (size_t i = 0; i < box.size(); ++i) {
    const int hi = HexValue(hex[2 * i]);
    const int lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    box[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  if (sodium_init() < 0) return std::nullopt;
  const auto key = ReadKey(SecretKeyFile(dataFolder));
  if (!key) return std::nullopt;
  const size_t cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
  std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
  // Fails when the tag does not match, be it for another key or for altered bytes.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 box.data() + crypto_secretbox_NONCEBYTES, cipherSize, box.data(),
                                 key->data()) != 0)
    return std::nullopt;
  return plain;
}

}  // namespace shell
