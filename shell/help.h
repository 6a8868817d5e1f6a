// The help pages: one HTML page per topic in the "help" folder of the install
// folder. A topic's page is its name in lower case with every character
// other than a letter or digit as "_", + ".html" ("Prima nota dettaglio" ->
// "prima_nota_dettaglio.html"); "HelpIndex" is "index.html"; a few topics
// that callers spell differently share one page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The page's file name of a topic.
std::string HelpPageName(std::string_view topic);

// The page of a topic under `installFolder` + "help/" when it exists.
std::optional<std::string> HelpPage(const std::string& installFolder, std::string_view topic);

// Opens the topic's page in the desktop's viewer when it exists; false
// (and nothing shown) when there is no page.
bool ShowHelp(std::string_view topic);

}  // namespace shell
