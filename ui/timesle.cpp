#include "ui/timesle.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>
#include <charconv>

#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace ui {

namespace timesle_detail {

std::string Digits(long n, int width) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  return rt::PadL(std::string_view(buf, static_cast<size_t>(end - buf)), std::max(width, static_cast<int>(end - buf)),
                  "0");
}

long ReadCapped(std::string_view text, long cap) {
  const double v = rt::Int(rt::Val(text));
  return v <= 0 ? 0 : v >= static_cast<double>(cap) ? cap : static_cast<long>(v);
}

}  // namespace timesle_detail

std::string DURATIONVALID(std::string_view text, int hourDigits) {
  std::string t(text);
  if (rt::SubStr(t, 2, 1) == " ") t = rt::Left(t, 1) + "0";
  long cap = 1;
  for (int i = 0; i < hourDigits; ++i) cap *= 10;
  const long hours = timesle_detail::ReadCapped(rt::Left(t, hourDigits), cap - 1);
  const long minutes = timesle_detail::ReadCapped(rt::SubStr(t, hourDigits + 2, 2), 59);
  return timesle_detail::Digits(hours, hourDigits) + ":" + timesle_detail::Digits(minutes, 2);
}

TIMESLE::TIMESLE(QWidget* parent) : QLineEdit(parent) {}

void TIMESLE::SetValue(const std::string& value) {
  value_ = value;
  valueChanged_ = false;
  modified_ = false;
  setText(QString::fromStdString(value));
}

int TIMESLE::CaretPos() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

void TIMESLE::ReplaceAndShow(int index, char c) {
  const std::string replaced = rt::Stuff(text().toStdString(), index + 1, 1, std::string(1, c));
  setText(QString::fromStdString(DURATIONVALID(replaced, kHourDigits)));
}

void TIMESLE::UPDATEEDITOWNER(const QString& text) {
  const int caret = cursorPosition();
  setText(text);
  modified_ = true;
  setCursorPosition(caret);
}

void TIMESLE::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  int p = CaretPos();
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    event->accept();
    return;
  }
  if (key == Qt::Key_Backspace) {
    if (p > 0) {
      if (p == 3) p = 2;
      ReplaceAndShow(p - 1, '0');
      setCursorPosition(p - 1);
    }
    event->accept();
    return;
  }
  if (key == Qt::Key_Delete || key == Qt::Key_Space) {
    ReplaceAndShow(p, '0');
    if (p == 1) p = 2;
    setCursorPosition(p + 1);
    event->accept();
    return;
  }
  const QString typed = event->text();
  if (typed.size() == 1 && typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9') &&
      !(event->modifiers() & Qt::ControlModifier)) {
    char c = typed[0].toLatin1();
    // Keep each digit within what its place allows (23 hours at most when
    // the hours start with 2, 59 minutes).
    if (p == 0 && c > '2') c = '2';
    if (p == 1 && c > '3' && text().startsWith(QLatin1Char('2'))) c = '3';
    if (p == 3 && c > '5') c = '5';
    ReplaceAndShow(p, c);
    UPDATEEDITOWNER(text());
    setCursorPosition(p == 1 ? p + 2 : p + 1);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TIMESLE::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  setSelection(0, kHourDigits);
}

void TIMESLE::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  const std::string shown = text().toStdString();
  if (shown != value_) {
    value_ = DURATIONVALID(shown, kHourDigits);
    valueChanged_ = true;
    setText(QString::fromStdString(value_));
  }
  modified_ = false;
  setCursorPosition(0);
}

}  // namespace ui
