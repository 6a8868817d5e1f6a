// For test programs only: while a QuickPasswordHashes lives, HashPassword
// uses libsodium's smallest cost instead of the program's, so that tests which
// create operators and log in again and again do not spend their time
// hashing. No setting, command line or data of the program leads here; the
// program itself never makes one. A hash made meanwhile carries its own
// parameters and is verified with them, like any stored hash.
#pragma once

namespace shell {

class QuickPasswordHashes {
 public:
  QuickPasswordHashes();
  ~QuickPasswordHashes();
  QuickPasswordHashes(const QuickPasswordHashes&) = delete;
  QuickPasswordHashes& operator=(const QuickPasswordHashes&) = delete;
};

}  // namespace shell
