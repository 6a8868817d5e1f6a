// What the preferences dialog needs from the program around it: the
// company identity it shows, and the windows and services of other parts
// (the chart-of-accounts picker, the registry's list of sites, the main
// window's menu and help). An empty function (or a null picker) means the
// part is not there: the dialog then leaves the matter alone rather than
// inventing a result.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace settings {

// The chart-of-accounts window in picker mode (no restriction): shown
// modally over `owner`; the chosen account or ledger-group code, "" when the
// operator left without choosing.
class AccountPicker {
 public:
  virtual ~AccountPicker() = default;
  virtual std::string PickAccount(QWidget* owner) = 0;
};

struct PreferencesEnv {
  // The installation's company identity: name, and VAT number with its
  // two-letter country prefix. Shown only.
  std::string companyName;
  std::string companyVat;
  // The names of the company's sites, in the registry's order.
  std::function<std::vector<std::string>()> siteNames;
  AccountPicker* accountPicker = nullptr;
  // After a save: enable (true) or gray the menu entries of the per-item
  // discounts.
  std::function<void(bool discountsOn)> discountsMenu;
  // Shows a topic of the program's help.
  std::function<void(std::string_view topic)> showHelp;
  // This workstation's session is still registered (false ends the program
  // in the check itself).
  std::function<bool()> sessionCheck;
  // Moves the stock per site when the main site is named anew (the name
  // before and the name now, blank: unnamed), with the year's documents that
  // name it, so that every site keeps its stock; false when it could not
  // (nothing moved; a failure part way is told by the hook itself).
  std::function<bool(const std::string& before, const std::string& now)> mainSiteRenamed;
};

}  // namespace settings
