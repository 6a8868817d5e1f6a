// PREFERENZE: the modal preferences dialog. Three image buttons ("Aiuto",
// "Salva", "Abbandona") over a tab control with seven pages, always opening
// on "Azienda". "Salva" first has every page check what it would store: a
// refused value (named in a message) keeps the dialog open on that page,
// the focus on the field, nothing stored. Then every page stores its values
// (the accounting page that cannot reach its table does not stop the
// others), "Salva" turns the
// settings check on, writes every setting with GESTGLOBINI, updates the
// discounts menu and closes; "Abbandona" (or Esc) closes storing nothing.
// F1, F5 and F4 run "Aiuto", "Salva" and "Abbandona", as their tooltips say.
// The dialog has no close box.
#pragma once

#include <QDialog>
#include <array>

#include "settings/preferences_env.h"

class QTabWidget;

namespace settings {

class PreferencePage;

class PREFERENZE : public QDialog {
  Q_OBJECT

 public:
  PREFERENZE(PreferencesEnv env, QWidget* owner);

  void SALVA();
  void ABBANDONA();
  void AIUTO();

  QTabWidget* Tabs() const { return tp_; }
  // False when GESTGLOBINI could not write the INI files at the last save.
  bool LastSaveWritten() const { return written_; }

 protected:
  void reject() override;

 private:
  PreferencesEnv env_;
  QTabWidget* tp_;
  std::array<PreferencePage*, 7> pages_{};
  bool written_ = true;
};

// Opens the dialog from the menu, on either menu bar: the session check and
// the exclusive-operation test (TOTLO "1") come first; when another operator
// holds the data, TOTLO's warning is shown and no dialog opens. Returns
// whether the dialog was shown.
bool OpenPreferences(const PreferencesEnv& env, QWidget* owner);

}  // namespace settings
