#include "ui/form_look.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <algorithm>

#include "platform/rt/number.h"
#include "ui/upper_edit.h"
#include "ui/vantissle.h"

namespace ui {

int FieldWidthFor(const QLineEdit& edit, int characters) {
  const QFontMetrics fm(edit.font());
  // Capitals are wider than the average letter: an upper-case field is
  // measured in capitals, any other in digits (as wide as most lower case).
  const QChar sample = IsUpperCase(edit) ? QLatin1Char('N') : QLatin1Char('0');
  const int text = fm.horizontalAdvance(QString(characters, sample));
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const QMargins margins = edit.textMargins();
  // The line edit's own padding around its text: 2 pixels a side, as QLineEdit lays it out.
  const QSize inner(text + margins.left() + margins.right() + 2 * 2 + 2, fm.height());
  return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, &edit).width();
}

int FieldCharacters(const QLineEdit& edit) {
  if (const auto* masked = dynamic_cast<const VANTISSLE*>(&edit); masked != nullptr && masked->TemplateLength() > 0) {
    return masked->TemplateLength();
  }
  return edit.maxLength() < 32767 ? edit.maxLength() : 0;
}

void SizeFieldsToContent(QWidget* root) {
  for (QLineEdit* edit : root->findChildren<QLineEdit*>()) {
    // The line edit inside a combo box is the box's: its list sizes it.
    if (qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr) continue;
    // A width the window fixed on purpose (a two-letter province box that
    // scrolls) is kept.
    if (edit->minimumWidth() > 0 && edit->minimumWidth() == edit->maximumWidth()) continue;
    const int characters = std::min(FieldCharacters(*edit), kWidestField);
    if (characters <= 0) continue;
    edit->setMinimumWidth(std::max(edit->minimumWidth(), FieldWidthFor(*edit, characters)));
  }
}

void FitInScreen(QWidget* window) {
  if (window == nullptr || !window->isWindow()) return;
  const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // The title bar and borders, once the window has them.
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  const QSize room = area.size() - frame;
  QSize size = window->size();
  if (size.width() > room.width() || size.height() > room.height()) {
    size = size.boundedTo(room);
    // An explicit minimum: the layout no longer holds the window wider.
    window->setMinimumSize(window->minimumSize().boundedTo(size));
    window->resize(size);
  }
  const QSize whole = size + frame;
  const QPoint at = window->frameGeometry().topLeft();
  const int x = std::clamp(at.x(), area.left(), area.left() + area.width() - whole.width());
  const int y = std::clamp(at.y(), area.top(), area.top() + area.height() - whole.height());
  if (x != at.x() || y != at.y()) window->move(x, y);
}

void FitCaption(QWidget* window) {
  const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  const QFontMetrics fm(titleFont);
  // The icon at the left and up to three buttons at the right of the title
  // bar, with the frame's margins.
  const int buttons = 4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 24;
  const int needed = fm.horizontalAdvance(window->windowTitle()) + buttons;
  // The layout first takes in the fields widened when the window shows: a
  // minimum set below replaces the layout's for good, and one taken from a
  // stale layout would cut those fields at the window's edge.
  if (QLayout* layout = window->layout()) layout->activate();
  if (window->minimumWidth() < needed) window->setMinimumWidth(needed);
}

QWidget* FirstField(QWidget* root) {
  for (QWidget* w = root->nextInFocusChain(); w != nullptr && w != root; w = w->nextInFocusChain()) {
    if (!root->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(root)) continue;
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    if (qobject_cast<QPushButton*>(w) != nullptr || qobject_cast<QAbstractItemView*>(w) != nullptr) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w); edit != nullptr && edit->isReadOnly()) continue;
    if (auto* text = qobject_cast<QPlainTextEdit*>(w); text != nullptr && text->isReadOnly()) continue;
    if (auto* text = qobject_cast<QTextEdit*>(w); text != nullptr && text->isReadOnly()) continue;
    return w;
  }
  return nullptr;
}

QString ItalianNumber(double value, int decimals) {
  return QString::fromStdString(rt::FormatItalian(value, decimals, false));
}

}  // namespace ui
