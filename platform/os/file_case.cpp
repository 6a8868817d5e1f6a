#include "platform/os/file_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/rt/text.h"

namespace os {

std::optional<std::string> ExistingName(const std::string& folder, std::string_view name) {
  struct stat st;
  const std::string asGiven(name);
  if (::stat((folder + asGiven).c_str(), &st) == 0) return asGiven;
  DIR* const dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  const std::string wanted = rt::Upper(name);
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (rt::Upper(candidate) == wanted && (!best || candidate < *best)) best = candidate;
  }
  ::closedir(dir);
  return best;
}

}  // namespace os
