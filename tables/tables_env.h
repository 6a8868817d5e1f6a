// What the code-table windows need from the program around them: the
// chart-of-accounts picker. The start-up sets it once; while it is empty the
// chart of accounts is not there and the windows disable what leads to it.
// (Help goes through ui/help_display.h, like every window's.)
#ifndef ZUBO_TABLES_TABLES_ENV_H_
#define ZUBO_TABLES_TABLES_ENV_H_

#include <functional>
#include <string>

class QWidget;

namespace tables {

struct TablesEnv {
  // The chart-of-accounts window as account picker on the balance-sheet
  // branch, modal over `owner`; the chosen account code, "" for none.
  std::function<std::string(QWidget* owner)> pickAccount;
};

void SetTablesEnv(TablesEnv env);
const TablesEnv& Env();

}  // namespace tables

#endif  // ZUBO_TABLES_TABLES_ENV_H_
