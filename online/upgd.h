// The update check of the start-up and the hand-over to the update program.
//
// DOWNWUX("U") looks in the release folder of the update server for the
// first release list "upz" + six digits + ".uuu" newer than the installed
// release ([Directories] Lic of the local settings), and fetches it with
// its release notes and a new update program when the release holds them.
// Every file fetched comes with its detached signature (name + ".sig") and
// is kept only when the signature verifies against the public key shipped
// in the install folder (kUpdateKeyFile, libsodium): an unsigned or
// mismatched file is refused with a message, and nothing of it runs. A new
// update program waits in the program folder (the install folder may not be
// writable).
//
// UPGD asks the user and, on yes, starts `updlo` (the program folder's copy
// when there is one, else the install folder's) without a shell with two
// arguments: the eight parameters joined by "*" (data folder, program
// folder, data folder + "tmp/", network flag "1"/"0", installed release,
// "zubo", workstation name, company + "_" + operator; a "*" inside a value
// becomes "_"), and kInstallFolderOption followed by the install folder, the
// one zubo+ runs from: whichever copy of the update program runs installs
// there and checks its downloads with that folder's key. It returns true
// only when the update program started; a failed start is reported and the
// program goes on.
#ifndef ZUBO_ONLINE_UPGD_H_
#define ZUBO_ONLINE_UPGD_H_

#include <string>
#include <string_view>
#include <vector>

namespace online {

inline constexpr const char* kReleaseFolder = "/vn6ldd9/";
inline constexpr const char* kUpdateKeyFile = "update_key.pub";
inline constexpr const char* kUpdateProgram = "updlo";
inline constexpr const char* kInstallFolderOption = "--install-folder=";

// True when `file` carries a valid detached signature `signatureFile` (64
// bytes, raw or hexadecimal) by the key of `publicKeyFile` (32 bytes, raw
// or hexadecimal).
bool VerifySignature(const std::string& file, const std::string& signatureFile, const std::string& publicKeyFile);

// True for a release list's name as the server may list it: "upz", six
// digits, ".uuu" (in either case). Any other name from the listing, one with
// a "/" or ".." above all, is refused before a byte of it reaches the disk.
bool IsReleaseListName(std::string_view name);

std::vector<std::string> DOWNWUX(std::string_view mode);

// The argument handed to the update program.
std::string UpdloArgument();

// Starts the update program; replaceable by tests. True when it started.
using ProcessStarter = bool (*)(const std::string& program, const std::vector<std::string>& args);
void SetProcessStarter(ProcessStarter starter);

bool UPGD();

}  // namespace online

#endif  // ZUBO_ONLINE_UPGD_H_
