/*
 * Edits the discount groups through one table shared by the window and its browser, so the
 * browser's row is the record ELIMINA acts on. Saving and deleting are done by free functions on
 * that table; afterwards the model is refreshed and the focus returns to the name box for the next
 * entry.
 */
#include "pricing/window/gruppis.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <memory>

#include "pricing/gruppi_logic.h"

namespace pricing {

GRUPPIS::GRUPPIS(QWidget* parent)
    : ui::ListWindow("Gruppi di Sconto", nullptr,
                     {{"AIUTO", "Aiuto", {}, true},
                      {"STAMPA", "Stampa tabella", {}, false, -1, true},
                      {"SALVA", "Salva"},
                      {"ELIMINA", "Elimina voce", {}, false, 0, true},
                      {"ABBANDONA", "Abbandona"}},
                     parent),
      name_(new QLineEdit(this)) {
  // The raw pointer is taken before Use receives the unique_ptr, because the local one is empty
  // after the move.
  auto table = std::make_unique<GRUS>();
  table_ = table.get();
  Use(std::move(table));
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("GRUPPO", "Descrizione Gruppo", 40));
  SetHelpTopic("Gruppi di Sconto");
  name_->setObjectName("CGRUPPO");
  name_->setMaxLength(25);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel("Nuovo gruppo", this);
  label->setBuddy(name_);
  row->addWidget(label);
  row->addWidget(name_, 1);
  BelowBrowser()->addLayout(row);
  connect(name_, &QLineEdit::returnPressed, this, [this] { RunOperation("SALVA"); });
  table_->GoTop();
  name_->setFocus();
}

bool GRUPPIS::RunOwnOperation(const std::string& name) {
  if (name == "SALVA") {
    SALVA();
    return true;
  }
  // ELIMINA and the other names are left to the base class.
  return ListWindow::RunOwnOperation(name);
}

void GRUPPIS::SALVA() {
  SaveGroup(*table_, name_->text().toStdString());
  Browser()->Model()->Refresh();
  name_->clear();
  name_->setFocus();
}

void GRUPPIS::ELIMINA() {
  DeleteGroup(*table_);
  Browser()->Model()->Refresh();
  name_->setFocus();
}

// With a null area the window opens modal without an owner.
void OpenGruppiWindow(QMdiArea* area) { (new GRUPPIS)->ExecModal(area != nullptr ? area->window() : nullptr); }

}  // namespace pricing
