#include "shell/window/company_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>

#include "base/globals.h"
#include "platform/rt/text.h"
#include "shell/company.h"

namespace shell {

namespace company_dialog_detail {

constexpr int kNameWidth = 60;
constexpr int kNumberWidth = 16;

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// A field as wide as `characters` characters of its font.
void SizeFor(QLineEdit* edit, int characters) {
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * characters + 16);
}

}  // namespace company_dialog_detail

DatiAzienda::DatiAzienda(bool firstStart, QWidget* parent)
    : QDialog(parent), name_(new QLineEdit), country_(new QLineEdit), number_(new QLineEdit) {
  using namespace company_dialog_detail;
  setObjectName("DATIAZIENDA");
  setWindowTitle("Dati azienda");
  name_->setObjectName("CRSOC");
  name_->setMaxLength(kNameWidth);
  SizeFor(name_, kNameWidth);
  country_->setObjectName("CPIVAN");
  country_->setMaxLength(2);
  country_->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z]{0,2}"), country_));
  SizeFor(country_, 4);
  country_->setMaximumWidth(country_->minimumWidth());
  number_->setObjectName("CPIVA_U");
  number_->setMaxLength(kNumberWidth);
  SizeFor(number_, kNumberWidth);

  const Globals& g = Glob();
  name_->setText(Qs(g.companyName));
  const std::string vat = rt::AllTrim(g.companyVat);
  country_->setText(vat.empty() ? QString("IT") : Qs(rt::SubStr(vat, 1, 2)));
  number_->setText(Qs(rt::SubStr(vat, 3)));
  // Typed in capitals, as it is stored.
  connect(country_, &QLineEdit::textEdited, country_, [this](const QString& text) {
    const int at = country_->cursorPosition();
    country_->setText(text.toUpper());
    country_->setCursorPosition(at);
  });

  auto* intro = new QLabel(firstStart ? QString("Primo avvio con questa cartella dati.\n"
                                                "Indicare la ragione sociale e la partita I.V.A. dell'azienda:\n"
                                                "compaiono nel titolo della finestra e nelle stampe.")
                                      : QString("Ragione sociale e partita I.V.A. dell'azienda."));
  intro->setWordWrap(true);
  auto* form = new QFormLayout;
  auto* nameLabel = new QLabel("Ragione sociale");
  nameLabel->setBuddy(name_);
  form->addRow(nameLabel, name_);
  auto* vatRow = new QHBoxLayout;
  vatRow->addWidget(country_);
  vatRow->addWidget(number_, 1);
  auto* vatLabel = new QLabel("Partita I.v.a.");
  vatLabel->setBuddy(country_);
  form->addRow(vatLabel, vatRow);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText("Salva");
  buttons->button(QDialogButtonBox::Cancel)->setText("Abbandona");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The keys every form of the program takes, named in the buttons' tips.
  buttons->button(QDialogButtonBox::Ok)->setToolTip("F5 - Salva");
  buttons->button(QDialogButtonBox::Cancel)->setToolTip("F4 - Abbandona");
  connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this, &DatiAzienda::accept);
  connect(new QShortcut(Qt::Key_F4, this), &QShortcut::activated, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(buttons);
  setTabOrder(name_, country_);
  setTabOrder(country_, number_);
  name_->setFocus();
}

void DatiAzienda::accept() {
  const CompanyField refused = SaveCompanyIdentity(name_->text().toStdString(), country_->text().toStdString(),
                                                   number_->text().toStdString());
  switch (refused) {
    case CompanyField::kNone:
      QDialog::accept();
      return;
    case CompanyField::kName:
      name_->setFocus();
      return;
    case CompanyField::kCountry:
      country_->setFocus();
      return;
    case CompanyField::kNumber:
      number_->setFocus();
      return;
  }
}

}  // namespace shell
