// The hand-over from zubo+ to the update program: eight values joined by "*"
// on the command line, kept for the whole run.
//
// Contract:
// - The parameter string is the arguments joined by one blank (zubo+ passes
//   it as one argument, without a shell; a string typed in a shell that
//   holds blanks arrives as several). It is split at every "*": empty fields
//   count, a final "*" adds none, nothing is trimmed. Anything but exactly
//   eight fields is no hand-over.
// - Mode "0" (single-folder installation) makes both folders the program
//   folder passed (the folder of the running update program when none was);
//   the folders are checked as they were passed.
// - Folders are used as given (file names keep their case on this system).
#ifndef ZUBO_UPDATER_HANDOVER_H_
#define ZUBO_UPDATER_HANDOVER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

struct Handover {
  std::string mainFolder;   // the data folder: downloads, "ftpar.ini", the update log
  std::string localFolder;  // the workstation's program folder
  std::string tempFolder;   // the release lists and the transfer log
  std::string mode;         // "0" one folder, "2" local copy, else transfer
  std::string release;      // the installed release
  std::string tag;          // the product tag, "zubo"
  std::string station;      // the workstation's name
  std::string user;         // company "_" operator
  // The folders as the command line gave them, before mode "0".
  std::string passedMain, passedLocal;
  // The folder zubo+ runs from, where its program files are installed.
  std::string installFolder{};
};

// The main program's file, which marks its install folder.
inline constexpr const char* kMainProgram = "zubo+";

std::string ParameterString(const std::vector<std::string>& args);

// The eight fields, or nothing; `ownFolder` (with its trailing "/") stands
// for both folders in mode "0" when no program folder was passed.
std::optional<Handover> ParseHandover(std::string_view parameters, const std::string& ownFolder);

// True when the folder (as passed, with its trailing separator) holds at
// least one entry.
bool FolderHoldsFiles(const std::string& folder);

// The update log's line of a hand-over whose folders hold no files.
std::string BadFoldersLine(const Handover& h);

// The settings INI's name: the tag's first four letters and ".ini".
std::string SettingsIniName(const Handover& h);

}  // namespace updater

#endif  // ZUBO_UPDATER_HANDOVER_H_
