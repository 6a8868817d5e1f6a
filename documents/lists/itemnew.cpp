/*
 * Asks which kind of item an unknown code is to become and returns its letter. KindsFor decides
 * from side, kind and stock rule which radio buttons are enabled and which is pressed; the
 * constructor applies that, INSITEM stores the choice in chosen_ and closes, and ABBANDONA clears
 * it. AskNewItemKind wraps the modal run.
 */
#include "documents/lists/itemnew.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "base/globals.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "ui/images.h"

namespace documents::lists {

// Purchases and kind "C" are tested first, so the stock rule does not touch them: side "A" with
// stockBelowZero false still offers a stock item. Side "V", kind "F" then depends on the rule:
// false leaves only "P", true offers all three with "I" pressed. The pressed kind must be an
// enabled one.
NewItemKinds KindsFor(const std::string& side, const std::string& kind, bool stockBelowZero) {
  if (side == "A" || kind == "C") return {"I", true, true, false};
  if (stockBelowZero) return {"I", true, true, true};
  return {"P", true, false, false};
}

// Any letter other than "I" and "P" gets the complex caption.
std::string NewItemCaption(const std::string& kind) {
  if (kind == "I") return "Nuovo articolo";
  if (kind == "P") return "Nuova prestazione";
  return "Nuovo articolo complesso";
}

ITEMNEW::ITEMNEW(QWidget* owner, const std::string& side, const std::string& kind, const std::string& code,
                 double quantity)
    : QDialog(owner) {
  setObjectName("ITEMNEW");
  setWindowTitle("Nuovo Articolo");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* save = ui::MakeImageButton(bar, "INSITEM", ui::SALVA(), "F5 - Nuovo Articolo");
  QPushButton* quit = ui::MakeImageButton(bar, "ABBANDONA", ui::ABBANDONA(), "F4 - Abbandona");
  barLayout->addStretch();
  barLayout->addWidget(save);
  barLayout->addWidget(quit);
  layout->addWidget(bar);
  auto* texts = new QHBoxLayout;
  code_ = new QLabel(this);
  code_->setObjectName("FTCOD");
  quantity_ = new QLabel(this);
  quantity_->setObjectName("FTQTA");
  if (!rt::AllTrim(code).empty()) code_->setText(QString::fromStdString("Codice: " + rt::RTrim(code)));
  // Three decimals with the padding cut off: 2 shows as "2,000".
  quantity_->setText(QString::fromStdString("Q.tà: " + rt::LTrim(rt::FormatItalian(quantity, 3, false))));
  texts->addWidget(code_);
  texts->addWidget(quantity_);
  layout->addLayout(texts);
  // The production setting changes only the captions; the letters returned stay "P", "I" and "C".
  const bool production = shell::Glob().settings.produzione;
  service_ = new QRadioButton(production ? "Lavorazione" : "Prestazione", this);
  service_->setObjectName("RB_PRESTAZIONE");
  item_ = new QRadioButton(production ? "Materia prima" : "Oggetto", this);
  item_->setObjectName("RB_ITEM");
  complex_ = new QRadioButton(production ? "Prodotto" : "Complesso", this);
  complex_->setObjectName("RB_COMPLESSO");
  auto* kinds = new QHBoxLayout;
  // The three buttons share the dialog as parent, so Qt keeps at most one of them checked.
  for (QRadioButton* r : {service_, item_, complex_}) kinds->addWidget(r);
  layout->addLayout(kinds);

  const NewItemKinds k = KindsFor(side, kind, shell::Glob().settings.giacenzaMeno);
  service_->setEnabled(k.service);
  item_->setEnabled(k.item);
  complex_->setEnabled(k.complex);
  Radio(k.pressed)->setChecked(true);
  Radio(k.pressed)->setFocus();
  connect(save, &QPushButton::clicked, this, &ITEMNEW::INSITEM);
  connect(quit, &QPushButton::clicked, this, &ITEMNEW::ABBANDONA);
  new QShortcut(QKeySequence(Qt::Key_F5), this, [this] { INSITEM(); });
  new QShortcut(QKeySequence(Qt::Key_F4), this, [this] { ABBANDONA(); });
}

// Falls back to the complex button for any letter other than "P" and "I", so it never returns
// null.
QRadioButton* ITEMNEW::Radio(const std::string& kind) const {
  if (kind == "P") return service_;
  if (kind == "I") return item_;
  return complex_;
}

void ITEMNEW::INSITEM() {
  if (item_->isChecked()) {
    chosen_ = "I";
  } else if (service_->isChecked()) {
    chosen_ = "P";
  } else if (complex_->isChecked()) {
    chosen_ = "C";
  } else {
    // With nothing checked the dialog stays open and chosen_ is unchanged.
    return;
  }
  accept();
}

void ITEMNEW::ABBANDONA() {
  chosen_.reset();
  // The call must name QDialog: the class's own reject() leads back here and would recurse without
  // end. Through that override Esc also clears the choice.
  QDialog::reject();
}

std::optional<std::string> AskNewItemKind(QWidget* owner, const std::string& side, const std::string& kind,
                                          const std::string& code, double quantity) {
  ITEMNEW dialog(owner, side, kind, code, quantity);
  dialog.exec();
  return dialog.Chosen();
}

}  // namespace documents::lists
