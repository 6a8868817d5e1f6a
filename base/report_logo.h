// The footer logo of the program's reports.
#ifndef ZUBO_BASE_REPORT_LOGO_H_
#define ZUBO_BASE_REPORT_LOGO_H_

#include <string>

namespace shell {

// "kvx.jdz" of the program folder, else the one that ships in the install
// folder (when that is known).
std::string FooterLogo(const std::string& programFolder, const std::string& installFolder);

}  // namespace shell

#endif  // ZUBO_BASE_REPORT_LOGO_H_
