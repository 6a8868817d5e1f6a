/*
 * Group box that lists the documents attached to one reference and opens or manages them.
 * SetReference() decides which reference is shown and refills the list; with an empty reference
 * the list is empty and both buttons are disabled.
 */
#include "production/attachment_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "platform/rt/text.h"
#include "production/qt_text.h"
#include "records/allegati.h"
#include "records/window/docfile.h"
#include "ui/images.h"

namespace production {

AttachmentBox::AttachmentBox(QWidget* parent)
    : QGroupBox("Documenti allegati", parent),
      list_(new QComboBox(this)),
      open_(ui::MakeImageButton(this, "OPALLE", ui::OPENBOOK(), "Apri documento selezionato")),
      manage_(ui::MakeImageButton(this, "ALALLE", ui::BOOK(), "Gestione documenti allegati ")) {
  setObjectName("GBALLE");
  list_->setObjectName("CBALLE");
  auto* row = new QHBoxLayout(this);
  row->addWidget(manage_);
  row->addWidget(open_);
  row->addWidget(list_, 1);
  connect(open_, &QPushButton::clicked, this, &AttachmentBox::OPALLE);
  connect(manage_, &QPushButton::clicked, this, &AttachmentBox::ALALLE);
  // Starts without a reference, so the buttons stay disabled until an owner sets one.
  SetReference({});
}

void AttachmentBox::SetReference(std::string reference) {
  reference_ = std::move(reference);
  open_->setEnabled(!reference_.empty());
  manage_->setEnabled(!reference_.empty());
  Refill({});
}

void AttachmentBox::Refill(const std::string& keep) {
  list_->clear();
  if (reference_.empty()) return;
  for (const std::string& e : documents::FILEALLE(reference_)) list_->addItem(Q(e));
  // Selects the entry to keep if it is still listed, otherwise the first one; an empty list gets
  // -1, no selection.
  const int at = list_->findText(Q(keep));
  list_->setCurrentIndex(at >= 0 ? at : (list_->count() > 0 ? 0 : -1));
}

void AttachmentBox::OPALLE() {
  const std::string entry = rt::AllTrim(list_->currentText().toStdString());
  if (!reference_.empty() && !entry.empty()) documents::OpenAttachment(entry);
}

void AttachmentBox::ALALLE() {
  if (reference_.empty()) return;
  // Taken before the dialog, since Refill() clears the list. The refill afterwards picks up
  // documents added or removed there and returns to the same entry where possible.
  const std::string selected = list_->currentText().toStdString();
  documents::GESALLE(reference_, selected, documents::DocFileOver(this));
  Refill(selected);
}

}  // namespace production
