/*
 * Builds a dialog from a row of five strings: the first goes into the title, the next three are
 * read-only and the last can be edited. Saving, deleting and abandoning each leave a letter in
 * outcome_, which the caller reads once the dialog has closed.
 */
#include "pricing/window/scontomod.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace pricing {

SCONTOMOD::SCONTOMOD(QWidget* owner, const std::array<std::string, 5>& row)
    : ui::DetailDialog(QString::fromStdString("Condizioni " + rt::RTrim(row[0])), owner),
      discount_(new QLineEdit(this)) {
  const struct {
    const char *name, *label;
    const std::string& value;
  } shown[] = {{"SL_FORNITORE", "Fornitore", row[1]}, {"SL_CODM", "Categoria merceologica", row[2]},
               {"SL_CODT", "Tipo", row[3]}};
  int line = 0;
  for (const auto& s : shown) {
    auto* edit = new QLineEdit(QString::fromStdString(rt::RTrim(s.value)), this);
    edit->setObjectName(s.name);
    edit->setReadOnly(true);
    Form()->addWidget(new QLabel(s.label, this), line, 0);
    // line leaves the loop at 3, the grid row the discount then takes.
    Form()->addWidget(edit, line++, 1);
  }
  discount_->setObjectName("SL_SCONTO");
  discount_->setMaxLength(12);
  discount_->setText(QString::fromStdString(rt::RTrim(row[4])));
  auto* label = new QLabel("Sconto", this);
  label->setBuddy(discount_);
  Form()->addWidget(label, line, 0);
  Form()->addWidget(discount_, line, 1);
  QPushButton* del = AddBarButton("ELIMINA", "ELIMINA", "F6 - Elimina voce");
  connect(del, &QPushButton::clicked, this, [this] { ELIMINA(); });
  discount_->setFocus();
}

bool SCONTOMOD::Save() {
  outcome_ = "S";
  // result_ is filled here alone; after E or A it is still empty.
  result_ = CLEANSCONTO(discount_->text().toStdString());
  return true;
}

void SCONTOMOD::ELIMINA() {
  outcome_ = "E";
  accept();
}

bool SCONTOMOD::QueryAbandon() {
  // An S or E already set is kept if this is asked later.
  if (outcome_.empty()) outcome_ = "A";
  return true;
}

}  // namespace pricing
