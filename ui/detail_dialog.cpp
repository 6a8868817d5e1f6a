#include "ui/detail_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/function_keys.h"
#include "ui/images.h"

namespace ui {

DetailDialog::DetailDialog(const QString& caption, QWidget* owner, bool functionKeys)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), form_(new QGridLayout) {
  setWindowTitle(caption);
  setModal(true);
  auto* box = new QGroupBox(this);
  box->setObjectName("GB1");
  bar_ = new QHBoxLayout(box);
  bar_->setContentsMargins(4, 2, 4, 2);
  QPushButton* aiuto = MakeButton("AIUTO", "AIUTO", "Aiuto");
  bar_->addWidget(aiuto);
  bar_->addStretch();
  QPushButton* salva = MakeButton("SALVA", "SALVA", functionKeys ? "F5 - Salva" : "Salva");
  QPushButton* abbandona = MakeButton("ABBANDONA", "ABBANDONA", functionKeys ? "F4 - Abbandona" : "Abbandona");
  bar_->addWidget(salva);
  bar_->addWidget(abbandona);
  connect(aiuto, &QPushButton::clicked, this, &DetailDialog::AIUTO);
  connect(salva, &QPushButton::clicked, this, &DetailDialog::SALVA);
  connect(abbandona, &QPushButton::clicked, this, &DetailDialog::ABBANDONA);
  // Enter in a box must not press a button by itself.
  for (QPushButton* b : {aiuto, salva, abbandona}) b->setAutoDefault(false);

  if (functionKeys) {
    gui::FunctionKeys* keys = gui::FunctionKeys::Of(this);
    keys->Take({4, 5});
    connect(keys, &gui::FunctionKeys::pressed, this, [this](int n) {
      if (n == 4) ABBANDONA();
      if (n == 5) SALVA();
    });
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addLayout(form_);
}

QPushButton* DetailDialog::MakeButton(const char* name, const char* image, const QString& tooltip) {
  auto* button = new QPushButton(this);
  button->setObjectName(name);
  ui::SetButtonImage(*button, ui::Bitmap(image), tooltip);
  button->setAccessibleName(tooltip);
  return button;
}

QPushButton* DetailDialog::AddBarButton(const char* name, const char* image, const QString& tooltip) {
  QPushButton* button = MakeButton(name, image, tooltip);
  button->setAutoDefault(false);
  bar_->insertWidget(bar_->count() - 2, button);
  return button;
}

QPushButton* DetailDialog::Button(const char* name) const { return findChild<QPushButton*>(name); }

void DetailDialog::SALVA() {
  QPushButton* salva = Button("SALVA");
  if (salva != nullptr && !salva->isEnabled()) return;
  if (Save()) accept();
}

void DetailDialog::ABBANDONA() { reject(); }

void DetailDialog::AIUTO() { Help(); }

}  // namespace ui
