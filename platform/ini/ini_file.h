// One INI file on disk, read and written with Windows private-profile
// semantics (see IniDocument for how names, values and lines are treated).
//
// Contract:
// - Every call works on the file as it is on disk now: a read reads the
//   whole file once, nothing is cached between calls.
// - Reads never fail: a missing or unreadable file reads as empty.
// - Every change is a read-modify-write under an exclusive lock on the lock
//   file Path() + ".lock", and replaces the file atomically; so processes
//   that change the same file at the same time lose nothing, and a reader
//   sees each write whole or not at all. A change reaches the disk before
//   the call returns. The file, the section and the key are created as
//   needed; a file created afresh gets mode 0660 less the umask.
// - Changes return false on failure (missing or read-only folder, invalid
//   name, ...) and Error() then says why. No exceptions.
// - An object is for one thread at a time (Error() is per object); separate
//   objects on the same path may be used from any threads and processes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/ini_document.h"

namespace ini {

class IniFile {
 public:
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // The value of a key, trimmed and unquoted; `defaultValue` when missing.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue = {}) const;
  // The value as a whole number (IniDocument::GetNumber); 0 when missing.
  long GetNumber(std::string_view section, std::string_view key) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // Sets a key at once. The value is stored as given.
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Removes a key, or a section with all its lines. Removing what is not
  // there succeeds and writes nothing.
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

  // Runs `fn` on the freshly read file while holding the lock, so that a
  // test and the write it decides on are one atomic step (taking a flag
  // only when it is free, for instance). When fn returns true its changes
  // are written in one replacement (nothing is written when it changed
  // nothing); when it returns false they are dropped.
  // Returns true only when fn returned true and its changes are on disk;
  // false when fn declined (Error() is then empty) or on failure (Error()
  // says why; fn may not have run).
  // fn must not call this file's other methods: they would wait for the
  // lock that this call holds.
  bool Update(const std::function<bool(IniDocument&)>& fn);

  // Why the last change failed; empty after a success.
  const std::string& Error() const { return error_; }

 private:
  IniDocument Load() const;

  std::string path_;
  std::string error_;
};

}  // namespace ini
