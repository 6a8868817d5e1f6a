/*
 * Turns stored paths into folders of this machine and makes the ones a run needs. The program
 * folder is settled first, the data folder falls back to it, and the year, temporary and "doc"
 * folders are derived from the data folder. Names are joined by plain concatenation, so the
 * functions count on the trailing slash that WithSlash gives. No state is kept here between calls.
 */
#include "base/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/file_case.h"
#include "platform/rt/text.h"

namespace shell {

namespace folders_detail {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Judged by the outcome, not by ec: a folder that was already there counts as success.
  return IsDirectory(path);
}

bool IsFourDigitYear(std::string_view name) {
  return name.size() == 4 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace folders_detail

using namespace folders_detail;

std::string WithSlash(std::string_view folder) {
  std::string out(folder);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  // The loop above stops at one character, so the root stays "/" and must not get a second slash.
  if (!out.empty() && out != "/") out += '/';
  return out;
}

std::string InFolder(const std::string& folder, std::string_view name) {
  // No separator is put in, so `folder` must be empty or end in "/".
  const std::string asGiven = folder + std::string(name);
  if (name.empty()) return asGiven;
  const std::optional<std::string> found = os::ExistingName(folder, name);
  return found ? folder + *found : asGiven;
}

std::string NativePath(std::string_view stored) {
  std::string path = rt::AllTrim(stored);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return path;
  const bool trailing = path.back() == '/';
  // Resolve component by component, so that each may differ in case.
  std::string out = path.front() == '/' ? "/" : "";
  size_t pos = path.front() == '/' ? 1 : 0;
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + pos, end - pos);
    // Doubled separators give empty components, which are dropped: "a//b" becomes "a/b".
    if (!component.empty()) {
      // Each component is looked up in the path resolved so far, so a corrected level carries over
      // to the next: "dati/2022" finds "Dati" first, then looks for "2022" inside "Dati/".
      out = InFolder(out, component);
      if (end < path.size()) out += '/';
    }
    pos = end + 1;
  }
  if (trailing && (out.empty() || out.back() != '/')) out += '/';
  return out;
}

std::optional<std::string> ProgramFolderArgument(const std::vector<std::string>& args) {
  static constexpr std::string_view kOption = "--program-folder";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == kOption) {
      if (i + 1 < args.size()) return args[i + 1];
      return std::nullopt;
    }
    // Requiring "=" right after the option keeps a longer name such as "--program-folders" from
    // matching.
    if (a.size() > kOption.size() && a.compare(0, kOption.size(), kOption) == 0 && a[kOption.size()] == '=')
      return a.substr(kOption.size() + 1);
  }
  return std::nullopt;
}

std::string ExecutableFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  // readlink adds no terminating null, so the text is built from the length it returned.
  const std::string exe(buf, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash + 1);
}

std::optional<std::string> ResolveProgramFolder(const std::optional<std::string>& override,
                                                const std::string& executableFolder,
                                                const std::string& xdgDataHome,
                                                const std::string& home) {
  // An empty override counts as none. One that cannot be made ends the search with nullopt instead
  // of falling back to another folder.
  if (override && !override->empty()) {
    const std::string folder = WithSlash(*override);
    if (!MakeDirectories(folder)) return std::nullopt;
    return folder;
  }
  // A folder that does not exist fails this test too, and the choice moves on to the user's data
  // folder.
  if (!executableFolder.empty() && ::access(executableFolder.c_str(), W_OK) == 0)
    return WithSlash(executableFolder);
  std::string base = xdgDataHome;
  if (base.empty() || base.front() != '/') {  // a relative XDG_DATA_HOME is invalid and ignored
    if (home.empty()) return std::nullopt;
    base = WithSlash(home) + ".local/share";
  }
  const std::string folder = WithSlash(base) + "zubo/";
  if (!MakeDirectories(folder)) return std::nullopt;
  return folder;
}

std::string DataFolderFrom(std::string_view dati, const std::string& programFolder) {
  const std::string native = NativePath(dati);
  return native.empty() ? programFolder : WithSlash(native);
}

bool IsNetworkDataFolder(const std::string& dataFolder, const std::string& programFolder) {
  // Comparing the texts first settles equal paths without the disk, even when the folder does not
  // exist.
  if (dataFolder.empty() || WithSlash(dataFolder) == WithSlash(programFolder)) return false;
  std::error_code ec;
  // Catches two spellings of one folder, such as "data/../". On an error the call gives false, so
  // a data folder that cannot be reached counts as one of its own.
  return !std::filesystem::equivalent(dataFolder, programFolder, ec);
}

std::string YearFolderOf(const std::string& dataFolder, std::string_view year) {
  return WithSlash(InFolder(dataFolder, year));
}

std::string TempFolderOf(const std::string& dataFolder) { return WithSlash(InFolder(dataFolder, "tmp")); }

std::string DocFolderOf(const std::string& yearFolder) { return WithSlash(InFolder(yearFolder, "doc")); }

std::string PreviousYearFolderOf(const std::string& dataFolder, std::string_view year) {
  // The digit test also keeps std::stoi from throwing, and "0000" has no year before it.
  if (!IsFourDigitYear(year) || year == "0000") return "";
  const int previous = std::stoi(std::string(year)) - 1;
  // Padding keeps the name at four digits: "1000" gives 999, then "0999".
  return YearFolderOf(dataFolder, rt::PadL(std::to_string(previous), 4, "0"));
}

std::string ExportFolderFrom(std::string_view expDat) { return WithSlash(NativePath(expDat)); }

std::vector<std::string> ScanYearFolders(const std::string& dataFolder) {
  std::vector<std::string> years;
  // opendir fails on an empty path, so an empty data folder is read as the current one.
  DIR* const dir = ::opendir(dataFolder.empty() ? "." : dataFolder.c_str());
  if (dir == nullptr) return years;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (IsFourDigitYear(name) && IsDirectory(dataFolder + name)) years.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order. All names have four digits, so text order is also year order.
  std::sort(years.begin(), years.end());
  return years;
}

YearFolderResult MakeYearFolder(const std::string& dataFolder, std::string_view year) {
  if (!IsFourDigitYear(year)) return YearFolderResult::Failed;
  const std::string yearFolder = dataFolder + std::string(year);
  const bool yearThere = IsDirectory(yearFolder);
  const std::string doc = InFolder(WithSlash(yearFolder), "doc");
  // A year folder without "doc" goes on, gets only the subfolder and is reported as Created.
  if (yearThere && IsDirectory(doc)) return YearFolderResult::AlreadyThere;
  // mkdir also fails when another workstation made the folder after the test above, so its
  // presence is checked again. It makes one level only, so a missing data folder gives Failed.
  if (!yearThere && ::mkdir(yearFolder.c_str(), 0777) != 0 && !IsDirectory(yearFolder))
    return YearFolderResult::Failed;
  if (::mkdir(doc.c_str(), 0777) != 0 && !IsDirectory(doc)) return YearFolderResult::Failed;
  return YearFolderResult::Created;
}

}  // namespace shell
