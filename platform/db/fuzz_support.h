// Shared by the libFuzzer targets of the storage files: a private temporary
// folder for the process, removed at exit, writing an input to a file, and a
// walk of every order of a table that must end by itself.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/db/dbserver.h"

namespace fuzz_support {

inline std::string& FolderPath() {
  static std::string path;
  return path;
}

inline void RemoveFolder() {
  if (FolderPath().empty()) return;
  const std::string cmd = "rm -rf '" + FolderPath() + "'";
  if (std::system(cmd.c_str()) != 0) std::fputs("fuzz: temporary folder left behind\n", stderr);
}

// The process's temporary folder, with a trailing "/".
inline const std::string& Folder() {
  if (FolderPath().empty()) {
    const char* tmp = ::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zubo_fuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    FolderPath() = pattern + "/";
    std::atexit(RemoveFolder);
  }
  return FolderPath();
}

inline void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) ::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) ::abort();
  std::fclose(f);
}

// Walks every order of an open table (record order too) from the top to the
// end and from the bottom back to the start, reading every field of every
// record on the way, then seeks. A walk must end by itself within `cap`
// steps: one that runs past it would never end, and is reported as a crash.
inline void WalkEveryOrder(db::DbServer& t, uint64_t cap) {
  const auto read = [&t] {
    for (int f = 1; f <= t.FieldCount(); ++f) t.FieldGet(f);
  };
  for (int n = 0; n <= t.OrderCount(); ++n) {
    if (!t.SetOrder(n)) continue;
    uint64_t steps = 0;
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      if (++steps > cap) ::abort();
      read();
    }
    steps = 0;
    for (t.GoBottom(); !t.Eof() && !t.Bof(); t.Skip(-1)) {
      if (++steps > cap) ::abort();
      read();
    }
    if (n > 0) {
      t.Seek(std::string("M"), true);
      t.Seek(std::string("A"), false, true);
    }
  }
}

}  // namespace fuzz_support
