// Secrets the program must send (the PEC mail password) are stored
// enciphered with libsodium's secretbox under a random key kept in the key
// file "zubo.key" of the data folder, apart from the INI files, with the
// data folder's own permissions and never world-readable.
//
// A stored secret reads "sb1:" + hexadecimal of nonce and cipher text.
// Nothing here logs or shows a secret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The key file of a data folder.
std::string SecretKeyFile(const std::string& dataFolder);

// The stored form of `plain` ("" for an empty secret); the key file is made
// when missing. nullopt when the key file cannot be read or made.
std::optional<std::string> SealSecret(const std::string& dataFolder, std::string_view plain);

// The secret of a stored form ("" for ""). nullopt when it is not a stored
// form of ours or does not decipher with the data folder's key.
std::optional<std::string> OpenSecret(const std::string& dataFolder, std::string_view stored);

}  // namespace shell
