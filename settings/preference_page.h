// The base of the seven pages of the preferences dialog: a widget that
// fills its controls from the current settings when it is built and stores
// them back when the dialog saves. Controls carry their names as object
// names, so that the dialog, the tests and the help can find them.
//
// Saving is two passes: the dialog first asks every page to CHECK what it
// would store, and only when no page refuses does it ask each to SALVA, so
// a refused value leaves every setting and file as it was.
#pragma once

#include <QWidget>
#include <string_view>

namespace settings {

class PreferencePage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // Stores the page's values into the settings and the files it owns.
  virtual void SALVA() = 0;
  // Checks what SALVA would store. On a refusal the page has told the user
  // why, naming the field, and returns that field (the dialog shows it with
  // the focus on it); null when everything may be stored.
  virtual QWidget* CHECK() { return nullptr; }

 protected:
  // Shows `message` as an error and returns `field`: a CHECK's refusal.
  static QWidget* Refuse(QWidget* field, std::string_view message);
  // The operator may change company-wide settings (rights letter "Z").
  static bool Administrator();
};

}  // namespace settings
