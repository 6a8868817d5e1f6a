#include "shell/password.h"

#include <sodium.h>

#include <array>
#include <atomic>

#include "platform/rt/text.h"
#include "shell/quick_password_hashes.h"

namespace shell {

namespace {

bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

constexpr std::string_view kPrefix = "$argon2id$";

// How many QuickPasswordHashes live; set only by test code.
std::atomic<int> quickHashes{0};

}  // namespace

QuickPasswordHashes::QuickPasswordHashes() { ++quickHashes; }

QuickPasswordHashes::~QuickPasswordHashes() { --quickHashes; }

std::optional<std::string> HashPassword(std::string_view password) {
  if (!SodiumReady()) return std::nullopt;
  std::array<char, crypto_pwhash_STRBYTES> out{};
  const bool quick = quickHashes > 0;
  const unsigned long long ops = quick ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const size_t memory = quick ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str(out.data(), password.data(), password.size(), ops, memory) != 0) {
    return std::nullopt;
  }
  return std::string(out.data());
}

bool IsPasswordHash(std::string_view stored) {
  const std::string text = rt::AllTrim(stored);
  return text.size() < crypto_pwhash_STRBYTES && text.starts_with(kPrefix);
}

bool VerifyPassword(std::string_view stored, std::string_view password) {
  if (!SodiumReady() || !IsPasswordHash(stored)) return false;
  const std::string text = rt::AllTrim(stored);
  return crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
}

}  // namespace shell
