#include "updater/handover.h"

#include <filesystem>

namespace updater {

std::string ParameterString(const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) out += (i ? " " : "") + args[i];
  return out;
}

std::optional<Handover> ParseHandover(std::string_view parameters, const std::string& ownFolder) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (start < parameters.size()) {
    const std::size_t star = parameters.find('*', start);
    if (star == std::string_view::npos) {
      fields.emplace_back(parameters.substr(start));
      break;
    }
    fields.emplace_back(parameters.substr(start, star - start));
    start = star + 1;
  }
  if (fields.size() != 8) return std::nullopt;
  Handover h{fields[0], fields[1], fields[2], fields[3], fields[4],
             fields[5], fields[6], fields[7], fields[0], fields[1]};
  // One folder for data and program: the program folder passed, where this
  // system keeps a workstation's files (the update program itself may run
  // from the install folder, which is not written to).
  if (h.mode == "0") h.mainFolder = h.localFolder = h.passedLocal.empty() ? ownFolder : h.passedLocal;
  return h;
}

bool FolderHoldsFiles(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
  return std::filesystem::directory_iterator(folder, ec) != std::filesystem::directory_iterator();
}

std::string BadFoldersLine(const Handover& h) {
  return h.release + " [" + h.station + ":" + h.user + "] parametri - Loc: " + h.localFolder +
         ", Main:" + h.mainFolder + ", Lic:" + h.release + ", Old:" + h.release;
}

std::string SettingsIniName(const Handover& h) { return h.tag.substr(0, 4) + ".ini"; }

}  // namespace updater
