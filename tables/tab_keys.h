// The usual keys of a tabbed window for a window whose tabs are a QTabBar
// beside its own controls: Ctrl+Tab and Ctrl+PageDown show the next tab,
// Ctrl+Shift+Tab and Ctrl+PageUp the previous one (past either end, the
// other end), from wherever the focus is inside `window`. A tab bar alone
// takes no such keys, and a tab that disables every field left a keyboard
// user no way to another tab.
#ifndef ZUBO_TABLES_TAB_KEYS_H_
#define ZUBO_TABLES_TAB_KEYS_H_

class QTabBar;
class QWidget;

namespace tables {

void AddTabKeys(QWidget* window, QTabBar* tabs);

}  // namespace tables

#endif  // ZUBO_TABLES_TAB_KEYS_H_
