#include "platform/db/path_resolve.h"

#include <sys/stat.h>

#include <vector>

#include "platform/os/file_case.h"

namespace db {

namespace path_resolve_detail {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// One component looked up in `folder` (with trailing "/" or "").
std::optional<std::string> ResolveComponent(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == "..") {
    return Exists(folder + name) || name.empty() ? std::optional<std::string>(folder + name) : std::nullopt;
  }
  const std::optional<std::string> found = os::ExistingName(folder, name);
  if (!found) return std::nullopt;
  return folder + *found;
}

}  // namespace path_resolve_detail

std::optional<std::string> ResolveCaseInsensitive(const std::string& folder, const std::string& name) {
  std::string current = WithTrailingSlash(folder);
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    const std::string component = name.substr(pos, slash - pos);
    if (!component.empty()) {
      std::optional<std::string> found = path_resolve_detail::ResolveComponent(current, component);
      if (!found) return std::nullopt;
      current = *found;
      if (slash < name.size()) current += "/";
    }
    pos = slash + 1;
  }
  return current;
}

std::optional<std::string> ResolvePath(const std::string& path) {
  if (path_resolve_detail::Exists(path)) return path;
  if (!path.empty() && path[0] == '/') return ResolveCaseInsensitive("/", path.substr(1));
  return ResolveCaseInsensitive("", path);
}

std::string WithTrailingSlash(std::string_view folder) {
  std::string out(folder);
  while (out.size() > 1 && out.back() == '/' && out[out.size() - 2] == '/') out.pop_back();
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string FromWindowsPath(std::string_view stored) {
  std::string out(stored);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string ReplaceExtension(std::string_view path, std::string_view ext) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const bool hasExt = dot != std::string_view::npos && dot > start;
  std::string out(hasExt ? path.substr(0, dot) : path);
  out += ext;
  return out;
}

}  // namespace db
