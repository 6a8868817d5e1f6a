// How every form of the program looks on the screen, applied by the list and
// detail bases when a window is first shown: single-line fields as wide as
// the characters they hold, a window wide enough for its caption, the focus
// on the first field, numbers with the Italian decimal comma.
#ifndef ZUBO_UI_FORM_LOOK_H_
#define ZUBO_UI_FORM_LOOK_H_

#include <QString>

class QLineEdit;
class QWidget;

namespace ui {

// The width a line edit needs to show `characters` characters of its font
// (capitals when the edit turns letters to capitals), frame included.
int FieldWidthFor(const QLineEdit& edit, int characters);
// The characters a line edit holds: a masked edit's template, else its
// length limit; 0 when it has neither.
int FieldCharacters(const QLineEdit& edit);
// Sets the minimum width of every line edit under `root` to its characters
// (FieldCharacters), at most kWidestField of them: longer fields scroll. An
// edit given a fixed width keeps it.
void SizeFieldsToContent(QWidget* root);
inline constexpr int kWidestField = 50;

// Makes the window at least as wide as its caption in the title bar's font,
// with room for the title bar's buttons.
void FitCaption(QWidget* window);

// Keeps a window whole inside the available area of its screen: one larger
// than the area is made as large as the area (its fields squeezed rather
// than cut off), one reaching past an edge is moved in. A window is placed
// where its opener or the platform puts it; this only mends what would lie
// off the screen.
void FitInScreen(QWidget* window);

// The first control of `root`'s tab chain that takes typed input (an
// enabled, visible, editable field, never a push button); nullptr if none.
QWidget* FirstField(QWidget* root);

// A number as the program shows it: `decimals` decimals after an Italian
// comma, no thousands separator ("22,00").
QString ItalianNumber(double value, int decimals);

}  // namespace ui

#endif  // ZUBO_UI_FORM_LOOK_H_
