/*
 * Shows the charges table in a list window and adds an entry row below it for the name, percentage
 * tick and value. The save button and the Enter key both run the SALVA operation, which
 * RunOwnOperation() hands to SALVA(). The rules for saving and deleting lie in SaveCharge and
 * DeleteCharge; this window supplies the field values and the confirmation question, then acts on
 * the result.
 */
#include "production/addizionali.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <variant>

#include "base/msgbox.h"
#include "platform/rt/text.h"
#include "production/core/charges.h"
#include "ui/vantissle.h"

namespace production {
namespace addizionali_gui_internal {

std::vector<ui::ListWindow::ButtonSpec> ChargeButtons() {
  return {{"AIUTO", "Aiuto", "", true},
          {"STAMPA", "Stampa tabella", "", false, 0, true},
          {"SALVA", "Salva"},
          {"ELIMINA", "Elimina voce", "", false, 0, true},
          {"ABBANDONA", "Abbandona"}};
}

}  // namespace addizionali_gui_internal

ADDIZIONALI::ADDIZIONALI(QWidget* parent)
    : ui::ListWindow("Addizionali di lavorazione", std::make_unique<plant::ADDLAV>(),
                      addizionali_gui_internal::ChargeButtons(), parent) {
  // The cast holds because the server given to ListWindow above is an ADDLAV; change both
  // together.
  table_ = static_cast<plant::ADDLAV*>(Server());
  Browser()->AddColumn(gui::DataColumn::Field("ADDIZ", "Addizionale", 30));
  Browser()->AddColumn(gui::DataColumn::Computed(
      "CPER",
      [](const db::DbServer& row) {
        const db::Value v = row.FieldGet("PERC");
        // A PERC value that is not a bool gives a null pointer and is shown as "€", like false.
        const auto* b = std::get_if<bool>(&v);
        return db::Value(std::string(b != nullptr && *b ? "%" : "€"));
      },
      "", 6));
  Browser()->AddColumn(gui::DataColumn::Field("VALORE", "Valore", 9).SetAlignment(Qt::AlignRight));

  name_ = new QLineEdit(this);
  name_->setObjectName("CADD");
  name_->setMaxLength(25);
  perc_ = new QCheckBox("%", this);
  perc_->setObjectName("CBPERC");
  value_ = new ui::VANTISSLE(this);
  value_->setObjectName("CVALORE");
  value_->SetFieldSpec({'N', 7, 2, "", false});
  value_->setAlignment(Qt::AlignRight);
  auto* row = new QHBoxLayout;
  row->addWidget(name_, 4);
  row->addWidget(perc_);
  row->addWidget(value_, 1);
  BelowBrowser()->addLayout(row);
  for (QLineEdit* e : {name_, static_cast<QLineEdit*>(value_)}) {
    connect(e, &QLineEdit::returnPressed, this, [this] { RunOperation("SALVA"); });
  }
  SetHelpTopic("TAB_BANK");

  // Runs before the list is placed at the top, so an overtime charge created here is already in
  // the table when the window first shows.
  EnsureOvertimeCharge(*table_);
  table_->GoTop();
  name_->setFocus();
}

bool ADDIZIONALI::RunOwnOperation(const std::string& name) {
  // Returning false tells the base class that the operation was not handled here.
  if (name != "SALVA") return false;
  SALVA();
  return true;
}

void ADDIZIONALI::SALVA() {
  // Enter saves while the cursor is still in the field, so the typed text is taken over before
  // Value() is read. A value that is not a double counts as 0.
  value_->Update();
  const auto* v = std::get_if<double>(&value_->Value());
  const ChargeSaveResult r = SaveCharge(*table_, name_->text().toStdString(), perc_->isChecked(),
                                        v != nullptr ? *v : 0, [](std::string_view q) { return shell::CONFERMA(q); });
  if (r.result == ChargeSave::kRefused) {
    // A refusal without a message just moves the focus to the field, found by its object name,
    // such as "CADD".
    if (r.refusal->message.empty()) {
      QWidget* field = findChild<QWidget*>(QString::fromStdString(r.refusal->field));
      if (field != nullptr) field->setFocus();
    } else {
      Refuse(*r.refusal);
    }
    return;
  }
  // After a "no" the entry row keeps its contents, so the user can change the name and try again.
  if (r.result == ChargeSave::kCancelled) return;
  Browser()->Refresh();
  // Name and value are emptied for the next charge; the percentage tick stays as it was.
  name_->clear();
  value_->SetValue(rt::Value(0.0));
  name_->setFocus();
}

void ADDIZIONALI::ELIMINA() {
  DeleteCharge(*table_, [](std::string_view q) { return shell::CONFERMA(q); });
  Browser()->Refresh();
  name_->setFocus();
}

void OpenAddizionaliWindow(QMdiArea* area) {
  auto* w = new ADDIZIONALI;
  if (area != nullptr) {
    w->ShowInArea(area);
  } else {
    w->ExecModal(nullptr);
  }
}

}  // namespace production
