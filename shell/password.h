// Operator passwords are kept only as salted hashes (libsodium's
// crypto_pwhash text form, Argon2id): a stored password can be checked,
// never read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The stored form of a password; nullopt when libsodium is unusable or the
// machine has not the memory the hash needs.
std::optional<std::string> HashPassword(std::string_view password);

// True when `stored` is a hash of ours and `password` matches it. A stored
// text that is not a hash (a password enciphered by an older data folder)
// never matches.
bool VerifyPassword(std::string_view stored, std::string_view password);

// True when `stored` has the form of a hash of ours.
bool IsPasswordHash(std::string_view stored);

}  // namespace shell
