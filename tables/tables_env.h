// What the code-table windows need from the program around them: the help
// display and the chart-of-accounts picker. The start-up sets them once; an
// empty function means the part is not there and the window leaves the
// matter alone.
#ifndef ZUBO_TABLES_TABLES_ENV_H_
#define ZUBO_TABLES_TABLES_ENV_H_

#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace tables {

struct TablesEnv {
  // Shows a topic of the program's help.
  std::function<void(std::string_view topic)> showHelp;
  // The chart-of-accounts window as account picker on the balance-sheet
  // branch, modal over `owner`; the chosen account code, "" for none.
  std::function<std::string(QWidget* owner)> pickAccount;
};

void SetTablesEnv(TablesEnv env);
const TablesEnv& Env();

// Shows a help topic when the program has a help display.
void ShowHelpTopic(std::string_view topic);

}  // namespace tables

#endif  // ZUBO_TABLES_TABLES_ENV_H_
