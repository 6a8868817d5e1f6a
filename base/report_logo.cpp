/*
 * Prefers the logo readable in the program folder; installFolder is joined as it stands, so it
 * needs its closing slash.
 */
#include "base/report_logo.h"

#include <unistd.h>

#include "base/folders.h"

namespace shell {

std::string FooterLogo(const std::string& programFolder, const std::string& installFolder) {
  const std::string logo = InFolder(programFolder, "kvx.jdz");
  if (::access(logo.c_str(), R_OK) != 0 && !installFolder.empty()) return installFolder + "kvx.jdz";
  return logo;
}

}  // namespace shell
