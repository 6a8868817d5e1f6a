// TP_VAR, the page "Varie": update check at start-up (this workstation's
// local INI), automatic due dates, the export folder and the texts printed
// on customer invoices and DDTs. Every operator may change it. An empty
// export folder is valid (an export asks for a folder); a folder given is
// checked (and created on request) before anything is stored, and kept in
// this machine's form with one trailing "/".
#pragma once

#include "settings/preference_page.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace settings {

// True when `folder` (a stored path, "\" or "/") is, contains or lies inside
// the program folder, the data folder or the working year's folder: every
// file of the export folder is erased by the maintenance, so it must never
// share files with the program's data.
bool ExportFolderOverlapsData(std::string_view folder);

class TP_VAR : public PreferencePage {
  Q_OBJECT

 public:
  explicit TP_VAR(QWidget* owner);
  void SALVA() override;
  QWidget* CHECK() override;

 private:
  QCheckBox *cbautoupg_, *cbautosca_;
  QLineEdit* cpath_;
  QPlainTextEdit *mlmsgd_, *mlmsgf_;
};

}  // namespace settings
