// Typed characters a field cannot take are never dropped without a word: a
// printable key after which a single-line edit shows the same text, caret
// and selection as before was refused (its validator or template says the
// character does not belong there, or the field is full); a notice beside
// the field names the field and what it takes, and the edit beeps. A field
// that is read-only looks it (the window's background) and says so when
// typed in. A key typed into a drop-down list that takes no typing, after
// which no entry begins with what was typed, is said beside the list too.
// The list and detail bases
// watch every edit of their window when it is first shown; other windows
// call WatchRefusedKeys themselves.
#ifndef ZUBO_UI_REFUSED_KEYS_H_
#define ZUBO_UI_REFUSED_KEYS_H_

#include <QString>

class QLineEdit;
class QWidget;

namespace ui {

// Watches every single-line edit and drop-down list under `root` (once each).
void WatchRefusedKeys(QWidget* root);
// Watches one edit.
void WatchRefusedKeys(QLineEdit* edit);

// Shows `notice` beside `field`, with a beep: the way a field tells what it
// did not take (also what a search that finds nothing says).
void ShowFieldNotice(QWidget* field, const QString& notice);

// The last notice shown beside a field (empty when none yet); kept for the
// window that wants to show it elsewhere and for tests.
QString LastRefusedKeyNotice();

}  // namespace ui

#endif  // ZUBO_UI_REFUSED_KEYS_H_
