// TP_AZ, the page "Azienda": the company's identity (shown only), address
// and contacts, fiscal code, fiscal regime, SIA code, default VAT code and
// the registry data kept through GESTFISCINI. Read-only for operators other
// than the administrator. A fiscal code (16 characters through CHECKCF, or
// 11 digits through CHECKIVA) and an e-mail address of a plausible form are
// checked before anything is stored.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/preference_page.h"
#include "settings/preferences_env.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace settings {

class TP_AZ : public PreferencePage {
  Q_OBJECT

 public:
  TP_AZ(const PreferencesEnv& env, QWidget* owner);
  void SALVA() override;
  QWidget* CHECK() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void POSTINIT(const PreferencesEnv& env);
  void BUTTONCLICK();
  void ShowFiscalCode();
  void SaveMainSite(const std::string& site);
  QLineEdit* Edit(const char* name);

  std::vector<std::string> sites_;
  std::function<bool(const std::string&, const std::string&)> mainSiteRenamed_;
  QLineEdit *crsoc_, *ccogno_, *cnome_, *cindirizzo_, *ccap_, *ccitta_, *cprov_, *cpivan_, *cpiva_u_, *ccf_u_,
      *ctel_, *caltrire_, *cmail_, *creap_, *crean_, *ccapsoc_, *crefisu_, *csiau_;
  QCheckBox *cbpers_, *cdunin_;
  QComboBox *ccbiva_, *cb_sedep_;
  QLabel *ftcogno_, *ftnome_, *ftcfu_;
};

}  // namespace settings
