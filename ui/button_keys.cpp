#include "ui/button_keys.h"

#include <QRegularExpression>

#include "platform/gui/function_keys.h"

namespace ui {
namespace {

const QRegularExpression& KeyPrefix() {
  static const QRegularExpression prefix("^(Maiusc\\+)?F(\\d{1,2}) - ");
  return prefix;
}

}  // namespace

int FreeButtonKey(const std::set<int>& taken) {
  for (const int first : {7, 19}) {
    for (int n = first; n < first + 6; ++n) {
      if (taken.count(n) == 0) return n;
    }
  }
  return 0;
}

int NamedKey(const QString& tooltip) {
  const QRegularExpressionMatch m = KeyPrefix().match(tooltip);
  if (!m.hasMatch()) return 0;
  const int n = m.captured(2).toInt();
  if (n < 1 || n > 12) return 0;
  return m.capturedLength(1) > 0 ? n + 12 : n;
}

QString KeyedTooltip(int key, const QString& tooltip) {
  QString text = tooltip;
  text.remove(KeyPrefix());
  if (key <= 0 || key > gui::FunctionKeys::kLast) return text;
  const QString name = key > 12 ? QString("Maiusc+F%1").arg(key - 12) : QString("F%1").arg(key);
  return name + " - " + text;
}

}  // namespace ui
