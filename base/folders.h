// The folders of a run and their rules.
//
// Folders are held with one trailing "/". The program folder is the
// workstation's writable folder; the data folder is the program folder
// unless the local [Directories] Dati names another; a year's tables live in
// data folder + year + "/". A data folder brought from Windows keeps "\" in
// the paths it stores and mixed-case names on disk: stored paths have their
// separators converted, and names are matched without regard to case.
// Real paths are never lower-cased.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// `folder` with exactly one trailing "/" ("" stays "").
std::string WithSlash(std::string_view folder);

// A path as stored by the program (trimmed, "\" or "/" separators) as a path
// of this machine: separators "/", each missing component matched without
// regard to case against what exists.
std::string NativePath(std::string_view stored);

// folder + name, where name is replaced by the spelling that exists in the
// folder when only a case-insensitive match exists (ASCII letters and the
// letters of Windows-1252). folder + name as given when nothing matches.
std::string InFolder(const std::string& folder, std::string_view name);

// The value of "--program-folder DIR" or "--program-folder=DIR" in the
// command-line arguments (program name excluded); nullopt when absent.
std::optional<std::string> ProgramFolderArgument(const std::vector<std::string>& args);

// The folder of the running executable, with "/"; "" when unknown.
std::string ExecutableFolder();

// The program folder: `override` when given (created when missing); else
// `executableFolder` when it is writable; else `xdgDataHome` + "/zubo"
// (xdgDataHome empty: `home` + "/.local/share"), created when missing.
// nullopt when the chosen folder cannot be made.
std::optional<std::string> ResolveProgramFolder(const std::optional<std::string>& override,
                                                const std::string& executableFolder,
                                                const std::string& xdgDataHome,
                                                const std::string& home);

// The data folder from the stored [Directories] Dati: the program folder
// when empty, else its native path with a trailing "/".
std::string DataFolderFrom(std::string_view dati, const std::string& programFolder);

// True when the data folder is a folder of its own (Dati set and naming
// another folder than the program folder).
bool IsNetworkDataFolder(const std::string& dataFolder, const std::string& programFolder);

// data folder + year + "/" (the year folder's spelling on disk when it exists).
std::string YearFolderOf(const std::string& dataFolder, std::string_view year);

// data folder + "tmp/".
std::string TempFolderOf(const std::string& dataFolder);

// The attachments folder of a year: year folder + "doc/".
std::string DocFolderOf(const std::string& yearFolder);

// The year folder of the year before `year` (four digits); "" when `year`
// is not four digits.
std::string PreviousYearFolderOf(const std::string& dataFolder, std::string_view year);

// The export folder from the stored [Directories] ExpDat: its native path
// ending "/", so that file names are appended without a separator; "" while
// unset.
std::string ExportFolderFrom(std::string_view expDat);

// The four-digit year folders of the data folder, ascending.
std::vector<std::string> ScanYearFolders(const std::string& dataFolder);

// Makes data folder + year and its "doc" subfolder. A year that is not four
// digits is refused.
enum class YearFolderResult { Created, AlreadyThere, Failed };
YearFolderResult MakeYearFolder(const std::string& dataFolder, std::string_view year);

}  // namespace shell
