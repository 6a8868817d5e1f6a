// The base of the seven pages of the preferences dialog: a widget that
// fills its controls from the current settings when it is built and stores
// them back when the dialog saves. Controls carry their names as object
// names, so that the dialog, the tests and the help can find them.
#pragma once

#include <QWidget>

namespace settings {

class PreferencePage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // Stores the page's values into the settings and the files it owns.
  virtual void SALVA() = 0;

 protected:
  // The operator may change company-wide settings (rights letter "Z").
  static bool Administrator();
};

}  // namespace settings
