#include "ui/button_keys.h"

#include <QPushButton>
#include <QRegularExpression>

#include "platform/gui/function_keys.h"
#include "ui/dialog_keys.h"

namespace ui {
namespace {

const QRegularExpression& KeyPrefix() {
  static const QRegularExpression prefix("^(Maiusc\\+)?F(\\d{1,2}) - ");
  return prefix;
}

}  // namespace

int StandardButtonKey(std::string_view name) {
  if (name == "AIUTO") return 1;
  if (name == "NUOVO") return 2;
  if (name == "MODIFICA") return 3;
  if (name == "ABBANDONA") return 4;
  if (name == "SALVA") return 5;
  if (name == "ELIMINA") return 6;
  if (name == "STAMPA") return 7;
  return 0;
}

void KeyButtons(QWidget* window, const std::vector<QPushButton*>& buttons) {
  gui::FunctionKeys* keys = gui::FunctionKeys::Of(window);
  const std::vector<int> held = keys->Held();
  std::set<int> taken(held.begin(), held.end());
  for (const QPushButton* b : window->findChildren<QPushButton*>()) {
    if (ButtonKey(b) > 0) taken.insert(ButtonKey(b));
  }
  std::vector<std::pair<int, QPushButton*>> keyed;
  std::vector<QPushButton*> later;
  for (QPushButton* b : buttons) {
    if (!b->isEnabled() && b->toolTip() == QString::fromUtf8("non ancora disponibile")) continue;
    int key = NamedKey(b->toolTip());
    if (key == 0) key = StandardButtonKey(b->objectName().toStdString());
    if (key > 0 && taken.insert(key).second) {
      keyed.emplace_back(key, b);
    } else {
      later.push_back(b);
    }
  }
  for (QPushButton* b : later) {
    const int key = FreeButtonKey(taken);
    if (key == 0) break;
    taken.insert(key);
    keyed.emplace_back(key, b);
  }
  for (const auto& [key, b] : keyed) {
    if (b->toolTip().isEmpty()) b->setToolTip(b->text().remove('&'));
    SetButtonKey(window, b, key);
  }
}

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
