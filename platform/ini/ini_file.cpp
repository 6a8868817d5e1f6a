#include "platform/ini/ini_file.h"

#include "platform/ini/ini_storage.h"

namespace ini {

IniDocument IniFile::Load() const {
  std::string bytes;
  std::string ignored;
  if (ReadWholeFile(path_, &bytes, &ignored) != ReadStatus::kOk) return IniDocument();
  return IniDocument::Parse(bytes);
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
  return Load().GetString(section, key, defaultValue);
}

long IniFile::GetNumber(std::string_view section, std::string_view key) const {
  return Load().GetNumber(section, key);
}

std::vector<std::string> IniFile::Sections() const { return Load().Sections(); }

std::vector<std::string> IniFile::Keys(std::string_view section) const { return Load().Keys(section); }

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (!IniDocument::IsValidEntry(section, key, value)) {
    error_ = "invalid section, key or value for " + path_;
    return false;
  }
  return Update([&](IniDocument& doc) { return doc.WriteString(section, key, value); });
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  return Update([&](IniDocument& doc) {
    doc.DeleteKey(section, key);
    return true;
  });
}

bool IniFile::DeleteSection(std::string_view section) {
  return Update([&](IniDocument& doc) {
    doc.DeleteSection(section);
    return true;
  });
}

bool IniFile::Update(const std::function<bool(IniDocument&)>& fn) {
  error_.clear();
  FileLock lock;
  if (!lock.Acquire(path_ + ".lock", &error_)) return false;

  // Read under the lock: what fn sees is what the last writer left.
  std::string bytes;
  if (ReadWholeFile(path_, &bytes, &error_) == ReadStatus::kFailed) return false;
  IniDocument doc = IniDocument::Parse(bytes);

  if (!fn(doc)) return false;
  if (!doc.Changed()) return true;
  return ReplaceFileAtomically(path_, doc.Serialize(), &error_);
}

}  // namespace ini
