/*
 * Offers two actions on a credit note, settling it or printing it, and hands the answer back in
 * result_. The constructor starts a sales note on the print and a purchase note on the settlement.
 * Clicked then switches the confirm button, the date and the print options to suit the chosen
 * action, and Confirm reads just the fields that belong to it.
 */
#include "documents/lists/gestaccredito.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/demoday.h"

namespace documents::lists {

GESTACCREDITO::GESTACCREDITO(QWidget* owner, const ActionParams& params)
    : ActionDialog(owner, params, "Gestione Note di Credito"), sale_(params.side == "V") {
  setObjectName("GESTACCREDITO");
  setWindowTitle(sale_ ? "Gestione accredito a Cliente" : "Gestione accredito da Fornitore");
  AddBarButton("PREV", "MONITOR", "Stampa");
  connect(Button("PREV"), &QPushButton::clicked, this, [this] { CONFERMA(true); });
  AddRadio("RBSALDO", sale_ ? "Saldo" : "Incasso", 0, 0);
  AddPaymentFields(1);
  // The dialog has a date and no amount.
  Amount()->hide();
  if (auto* label = findChild<QWidget*>("FTIMPOPAG")) label->hide();
  Date()->setObjectName("CDATPAG");
  AddRadio("RBSTAMPA", "Stampa", 2, 0);
  AddPrinterAndCopies(3);
  AddCheck("CBDESEXT", "Descrizione estesa", 4, 0);

  // The amount field is hidden, so the document's total goes straight into the result and Confirm
  // does not touch it.
  result_.NIMPOPAG = params.total;
  if (!params.dpag.IsEmpty()) Date()->setText(DateText(params.dpag));
  if (sale_) {
    Radio("RBSTAMPA")->setChecked(true);
    SetConfirm("STAMPA", "Stampa");
    Date()->setEnabled(false);
  } else {
    SetConfirm("CONDIZIONI", "Pagamento");
    Radio("RBSALDO")->setChecked(true);
    SetPrintOptionsEnabled(false);
    Copies()->clear();
  }
  result_.LDESEXT = true;
  Check("CBDESEXT")->setChecked(true);
}

void GESTACCREDITO::Clicked(const std::string& radio) {
  if (radio == "RBSALDO") {
    // A state other than "R" turns the same radio into the undoing of the settlement, and just the
    // button changes.
    if (params_.state != "R") {
      SetConfirm("ESEGUI", "Conferma l'annullamento del saldo");
    } else {
      SetConfirm("CONDIZIONI", sale_ ? "Incasso" : "Pagamento");
    }
    SetPrintOptionsEnabled(false);
    Date()->setEnabled(true);
    // Choosing the settlement replaces the date shown, a stored payment date included, with the
    // program's current day.
    Date()->setText(DateText(shell::DEMODAY()));
  } else if (radio == "RBSTAMPA") {
    SetConfirm("STAMPA", "Stampa");
    SetPrintOptionsEnabled(true);
    Date()->setEnabled(false);
  }
}

bool GESTACCREDITO::Confirm(bool preview) {
  result_.LDIALOGOK = true;
  result_.LSTAMPA = !preview;
  if (Radio("RBSALDO")->isChecked()) {
    // Settling and undoing fill the same fields. Whoever reads the result has to tell them apart
    // by the document's state.
    result_.NGESTIONE = 0;
    result_.LPAGA = true;
    result_.DPAGA = TypedDate();
  } else if (Radio("RBSTAMPA")->isChecked()) {
    result_.NGESTIONE = 1;
    result_.CPRINTER = Printers()->currentText().toStdString();
    result_.CNCOPIE = CopiesText();
  }
  result_.LDESEXT = Check("CBDESEXT")->isChecked();
  return true;
}

}  // namespace documents::lists
