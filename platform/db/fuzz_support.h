// Shared by the libFuzzer targets of the storage files: a private temporary
// folder for the process, removed at exit, and writing an input to a file.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

}  // namespace fuzz_support
