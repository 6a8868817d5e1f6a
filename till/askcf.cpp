#include "till/askcf.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/checkcf.h"
#include "base/msgbox.h"
#include "platform/rt/text.h"

namespace till {
namespace {

// Letters appear in capitals as they are typed.
void Capitals(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    const int at = edit->cursorPosition();
    edit->setText(text.toUpper());
    edit->setCursorPosition(at);
  });
}

}  // namespace

ASKCF::ASKCF(const Buyer& preset, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Spesometro");
  setObjectName("ASKCF");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
  auto* root = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  auto* save = new QPushButton("Salva", this);
  save->setObjectName("SALVA");
  save->setToolTip("Salva");
  save->setDefault(true);
  auto* leave = new QPushButton("Abbandona", this);
  leave->setObjectName("ABBANDONA");
  leave->setToolTip("Abbandona");
  leave->setAutoDefault(false);
  bar->addWidget(save);
  bar->addWidget(leave);
  root->addLayout(bar);
  auto* message = new QLabel(
      "La vendita di importo uguale o superiore a 3600 € deve essere riportata nello spesometro e necessita del "
      "codice fiscale del cliente.",
      this);
  message->setObjectName("FTMSG");
  message->setWordWrap(true);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  root->addWidget(message);
  auto* form = new QFormLayout;
  name_ = new QLineEdit(QString::fromStdString(preset.name), this);
  name_->setObjectName("CNOME");
  cf_ = new QLineEdit(QString::fromStdString(preset.cf), this);
  cf_->setObjectName("CCF");
  cf_->setMaxLength(16);
  Capitals(name_);
  Capitals(cf_);
  form->addRow("&Nome", name_);
  form->addRow("&Codice fiscale", cf_);
  root->addLayout(form);
  connect(save, &QPushButton::clicked, this, &ASKCF::SALVA);
  connect(leave, &QPushButton::clicked, this, &ASKCF::ABBANDONA);
  name_->setFocus();
}

void ASKCF::SALVA() {
  accepted_ = true;
  buyer_ = {rt::AllTrim(name_->text().toStdString()), rt::AllTrim(cf_->text().toStdString())};
  if (shell::CHECKCF(buyer_.cf) ||
      shell::CONFERMA("Il Codice Fiscale non è corretto.\rVuoi inserirlo comunque ?")) {
    accept();
    return;
  }
  cf_->setFocus();
}

void ASKCF::ABBANDONA() {
  accepted_ = false;
  QDialog::reject();
}

void ASKCF::reject() { ABBANDONA(); }

std::optional<Buyer> AskBuyer(QWidget* owner, const Buyer& preset) {
  ASKCF dialog(preset, owner);
  dialog.exec();
  if (!dialog.Accepted()) return std::nullopt;
  return dialog.Result();
}

}  // namespace till
