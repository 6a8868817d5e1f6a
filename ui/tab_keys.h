// Ctrl+Tab and Ctrl+PageDown show the next page of a window's tabs,
// Ctrl+Shift+Tab and Ctrl+PageUp the one before, wherever the focus stands
// in the window (a list's tab strip sits above its browser, which holds the
// focus). The list and detail bases install them; other windows call
// InstallTabKeys themselves.
#ifndef ZUBO_UI_TAB_KEYS_H_
#define ZUBO_UI_TAB_KEYS_H_

class QWidget;

namespace ui {

// The keys act on the first visible tab strip of `window` (a tab widget, or
// a tab bar of its own), skipping disabled pages and wrapping around; a page
// with tabs of its own is walked through them first (its first tab on the
// way forwards, its last on the way back), so that every tab comes in turn. A
// window that already has a shortcut of its own on one of these keys keeps
// its own and gets none.
void InstallTabKeys(QWidget* window);

}  // namespace ui

#endif  // ZUBO_UI_TAB_KEYS_H_
