// DatiAzienda: the company name and VAT number (country prefix and number)
// of the data folder, asked at its first start and changed later by the
// administrator's command "Dati azienda". "Salva" stores them through
// SaveCompanyIdentity and closes; a refused value keeps the dialog open with
// the focus on its field. "Abbandona" or Esc closes storing nothing.
#pragma once

#include <QDialog>

class QLineEdit;

namespace shell {

class DatiAzienda : public QDialog {
  Q_OBJECT

 public:
  // `firstStart`: the data folder has no identity yet (the dialog says why
  // it is asked).
  explicit DatiAzienda(bool firstStart, QWidget* parent = nullptr);

  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* CountryEdit() const { return country_; }
  QLineEdit* NumberEdit() const { return number_; }

  void accept() override;

 private:
  QLineEdit* name_;
  QLineEdit* country_;
  QLineEdit* number_;
};

}  // namespace shell
