#include "duedates/agendacat.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "base/msgbox.h"
#include "data/record_write.h"
#include "duedates/core/categories.h"
#include "platform/rt/text.h"
#include "ui/images.h"

namespace duedates {

AGENDACAT::AGENDACAT(QWidget* owner) : QDialog(owner), table_(std::make_unique<TODO_C>()) {
  setObjectName("AGENDACAT");
  setWindowTitle("Categoria Scadenze");
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QGroupBox(this);
  auto* barLayout = new QHBoxLayout(bar);
  QPushButton* aiuto = ui::MakeImageButton(bar, "AIUTO", ui::AIUTO(), "Aiuto");
  aiuto->setEnabled(false);
  QPushButton* salva = ui::MakeImageButton(bar, "SALVA", ui::SALVA(), "Salva");
  elimina_ = ui::MakeImageButton(bar, "ELIMINA", ui::ELIMINA(), "Elimina voce");
  QPushButton* abbandona = ui::MakeImageButton(bar, "ABBANDONA", ui::ABBANDONA(), "Abbandona");
  barLayout->addWidget(aiuto);
  barLayout->addStretch();
  barLayout->addWidget(salva);
  barLayout->addWidget(elimina_);
  barLayout->addWidget(abbandona);
  layout->addWidget(bar);
  list_ = new QListWidget(this);
  list_->setObjectName("CATBROWSE");
  layout->addWidget(new QLabel("Categoria", this));
  layout->addWidget(list_);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("CCAT");
  edit_->setMaxLength(20);
  layout->addWidget(edit_);
  connect(salva, &QPushButton::clicked, this, &AGENDACAT::SALVA);
  connect(elimina_, &QPushButton::clicked, this, &AGENDACAT::ELIMINA);
  connect(abbandona, &QPushButton::clicked, this, &AGENDACAT::ABBANDONA);
  connect(edit_, &QLineEdit::returnPressed, this, &AGENDACAT::SALVA);
  // Must come after the widgets are built, since Refresh uses both list_ and elimina_.
  Refresh();
  edit_->setFocus();
}

AGENDACAT::~AGENDACAT() = default;

// With a name in `select` its row becomes current, and if no row matches exactly none is chosen.
// Without one the first row is taken, so ELIMINA has a target whenever the list is not empty.
void AGENDACAT::Refresh(const QString& select) {
  list_->clear();
  for (const std::string& name : CategoryNames()) list_->addItem(QString::fromStdString(name));
  if (!select.isEmpty()) {
    const auto found = list_->findItems(select, Qt::MatchExactly);
    if (!found.isEmpty()) list_->setCurrentItem(found.front());
  } else if (list_->count() > 0) {
    list_->setCurrentRow(0);
  }
  elimina_->setEnabled(list_->count() > 0);
}

void AGENDACAT::SALVA() {
  const std::string name = rt::AllTrim(edit_->text().toStdString());
  // On any refusal the typed text stays in the edit, ready to be corrected.
  if (AddCategory(*table_, name) != CategoryResult::kAdded) {
    edit_->setFocus();
    return;
  }
  Refresh(QString::fromStdString(name));
  edit_->clear();
  edit_->setFocus();
}

void AGENDACAT::ELIMINA() {
  QListWidgetItem* item = list_->currentItem();
  if (item != nullptr && shell::CONFERMA("Questa Categoria sarà cancellata,\rconfermi?")) {
    table_->SetOrder("CAT");
    // The list shows names without trailing blanks, so the key is padded back to 20: "Casa" is
    // sought with 16 blanks after it. If the record is no longer found nothing is deleted, and the
    // Refresh below drops the row.
    table_->Seek(rt::PadR(item->text().toStdString(), 20));
    if (table_->Found() && data::DeleteRecord(*table_) == data::WriteResult::kLocked) {
      shell::WARNING("La categoria è utilizzata da un altro operatore.\rRiprovare più tardi.");
    }
    Refresh();
  }
  elimina_->setEnabled(list_->count() > 0);
  edit_->setFocus();
}

}  // namespace duedates
