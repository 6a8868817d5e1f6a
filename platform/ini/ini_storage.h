// File primitives under the INI files: an exclusive lock held on a lock file
// beside the INI, reading a whole file, and replacing a file atomically.
//
// Writers serialise on the lock file rather than on the INI itself because
// the INI is replaced by rename(): a lock on the replaced file would protect
// nothing. The lock is an open-file-description lock (F_OFD_SETLKW), so it
// excludes other processes and other descriptors of this process alike, and
// it goes away with the descriptor, also when a process dies.
#pragma once

#include <string>

namespace ini {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens (creating it, mode 0660 less the umask) the lock file and waits
  // for an exclusive lock on it. False with *error set when the file cannot
  // be opened or locked.
  bool Acquire(const std::string& lockPath, std::string* error);

 private:
  int fd_ = -1;
};

enum class ReadStatus { kOk, kMissing, kFailed };

// Reads the whole file into *bytes. kMissing when it does not exist;
// kFailed, with *error set, when it exists but cannot be read.
ReadStatus ReadWholeFile(const std::string& path, std::string* bytes, std::string* error);

// Replaces the file with `bytes` so that a reader sees either the old or the
// new content, never a mix: writes a temporary file in the same folder,
// flushes it to disk and renames it over the target. The new file keeps the
// mode of the one it replaces; a file created afresh gets 0660 less the
// umask. False, with *error set and the target untouched, on failure.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace ini
