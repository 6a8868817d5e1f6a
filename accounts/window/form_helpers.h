// Small helpers the chart-of-accounts windows share: text between the
// logic's UTF-8 strings and Qt, and a label tied to its field.
#ifndef ZUBO_ACCOUNTS_WINDOW_FORM_HELPERS_H_
#define ZUBO_ACCOUNTS_WINDOW_FORM_HELPERS_H_

#include <QLabel>
#include <QString>
#include <string>

namespace accounts::form {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

// A label named `name` whose mnemonic and clicks lead to `buddy`.
inline QLabel* Label(QWidget* owner, const char* name, const char* text, QWidget* buddy) {
  auto* label = new QLabel(text, owner);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

}  // namespace accounts::form

#endif  // ZUBO_ACCOUNTS_WINDOW_FORM_HELPERS_H_
