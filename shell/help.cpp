#include "shell/help.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "base/globals.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace shell {

std::string HelpPageName(std::string_view topic) {
  static const std::map<std::string, std::string, std::less<>> aliases = {
      {"helpindex", "index"},
      {"gstione movimenti diversi", "movimenti_diversi"},
  };
  const std::string lower = rt::Lower(rt::AllTrim(topic));
  if (const auto it = aliases.find(lower); it != aliases.end()) return it->second + ".html";
  std::string name;
  for (const unsigned char c : lower) {
    name += ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) ? static_cast<char>(c) : '_';
  }
  return name + ".html";
}

std::optional<std::string> HelpPage(const std::string& installFolder, std::string_view topic) {
  if (installFolder.empty()) return std::nullopt;
  const std::string page = installFolder + "help/" + HelpPageName(topic);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(page, ec)) return std::nullopt;
  return page;
}

bool ShowHelp(std::string_view topic) {
  const auto page = HelpPage(Glob().installFolder, topic);
  return page && rt::Messages().OpenInViewer(*page);
}

}  // namespace shell
