/*
 * Builds the action dialog of an order and turns the chosen radio button into the result_ its
 * caller acts on. The constructor preselects the button that matches the order's present state;
 * Clicked keeps the print options, the payment fields and the confirm button in step with the
 * choice, and Confirm reads the controls into result_. Sales and purchases share the class: sale_
 * decides the labels, the document types offered and whether the chosen type is passed on.
 */
#include "documents/lists/gestordini.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/demoday.h"

namespace documents::lists {

GESTORDINI::GESTORDINI(QWidget* owner, const ActionParams& params)
    : ActionDialog(owner, params, "Gestione Ordini"), sale_(params.side == "V"), docType_(new QComboBox(this)) {
  setObjectName("GESTORDINI");
  setWindowTitle(sale_ ? "Gestione ordine da Cliente" : "Gestione ordine a Fornitore");
  AddRadio("RB_PREV", "Preventivo", 0, 0);
  AddRadio("RB_EMISSIONE", sale_ ? "Ricevuto" : "Emesso", 1, 0);
  AddRadio("RB_ANNULLATO", "Annullato", 2, 0);
  AddRadio("RB_EVADDT", "D.D.T.", 0, 1);
  AddRadio("RB_EVAFATTURA", "Fattura", 1, 1);
  AddRadio("RB_PAGA", "Anticipo €", 3, 0);
  AddPaymentFields(4);
  AddRadio("RB_STAMPA", "Stampa", 5, 0);
  AddRadio("RB_EXP", "Anteprima documento", 5, 1);
  docType_->setObjectName("CBTSTA");
  docType_->addItem("Ordine");
  // A sales quote offers "Ordine" and "Preventivo", any other sale "Ordine" and "Fattura
  // Proforma"; a purchase has the first entry alone.
  if (sale_) docType_->addItem(params.state == "G" ? "Preventivo" : "Fattura Proforma");
  Grid()->addWidget(docType_, 6, 0);
  AddCheck("CBNOT", "senza totale", 6, 1);
  AddCheck("CBDESEXT", "Descrizione estesa", 6, 2);
  AddPrinterAndCopies(7);

  // Seeds the date and amount that Clicked shows when RB_PAGA is chosen; Confirm replaces them
  // with the typed values for a payment only.
  result_.DPAGA = params.dpag;
  result_.NIMPOPAG = params.total;
  // Selects the last type added: index 1 for a sale, index 0 for a purchase.
  docType_->setCurrentIndex(docType_->count() - 1);
  SetPrintOptionsEnabled(false);
  Check("CBDESEXT")->setEnabled(false);
  docType_->setEnabled(false);
  Check("CBNOT")->setChecked(false);
  if (!sale_) Check("CBNOT")->hide();
  result_.LDESEXT = true;
  Check("CBDESEXT")->setChecked(true);
  if (params.state == "G") {
    Radio("RB_PREV")->setChecked(true);
  } else if (params.state == "R") {
    Radio("RB_EMISSIONE")->setChecked(true);
  } else if (params.state == "Z") {
    Radio("RB_ANNULLATO")->setChecked(true);
  } else if (params.state == "V") {
    // The print options switched off above are switched on again here, to fit the preselected
    // RB_STAMPA.
    SetConfirm("STAMPA", "Stampa");
    Radio("RB_STAMPA")->setChecked(true);
    for (const char* r : {"RB_PREV", "RB_EMISSIONE", "RB_ANNULLATO", "RB_EVADDT", "RB_EVAFATTURA"}) {
      Radio(r)->setEnabled(false);
    }
    SetPrintOptionsEnabled(true);
    Check("CBDESEXT")->setEnabled(true);
    docType_->setEnabled(true);
  }
}

void GESTORDINI::Clicked(const std::string& radio) {
  QCheckBox* noTotals = Check("CBNOT");
  QCheckBox* extended = Check("CBDESEXT");
  const bool quoteSale = sale_ && params_.state == "G";
  if (radio == "RB_PAGA") {
    // Returns when the button is not on, so that the payment fields are filled only for a payment
    // really chosen.
    if (!Radio("RB_PAGA")->isChecked()) return;
    extended->setChecked(false);
    extended->setEnabled(false);
    Amount()->setEnabled(true);
    Date()->setEnabled(true);
    Date()->setText(DateText(result_.DPAGA.IsEmpty() ? shell::DEMODAY() : result_.DPAGA));
    ShowAmount(result_.NIMPOPAG);
    SetConfirm("CONDIZIONI", "Incassa");
    return;
  }
  // Clearing the field leaves result_.DPAGA alone, so going back to RB_PAGA shows the date again.
  Amount()->setEnabled(false);
  Date()->setEnabled(false);
  Date()->clear();
  if (radio == "RB_STAMPA" || radio == "RB_EXP") {
    const bool print = radio == "RB_STAMPA";
    // A preview shares this branch but keeps the printer options off, since it sends nothing to a
    // printer.
    SetPrintOptionsEnabled(print);
    docType_->setEnabled(true);
    if (quoteSale) noTotals->setEnabled(true);
    extended->setEnabled(true);
    if (print) {
      SetConfirm("STAMPA", "Stampa");
    } else {
      SetConfirm("MONITOR", "Visualizza in formato PDF");
    }
    return;
  }
  SetPrintOptionsEnabled(false);
  docType_->setEnabled(false);
  noTotals->setChecked(false);
  noTotals->setEnabled(false);
  extended->setEnabled(false);
  SetConfirm("ESEGUI", "Conferma l' operazione");
}

bool GESTORDINI::Confirm(bool) {
  result_.LDIALOGOK = true;
  const auto on = [this](const char* r) { return Radio(r)->isChecked(); };
  if (on("RB_ANNULLATO")) {
    result_.NGESTIONE = -2;
  } else if (on("RB_PREV")) {
    result_.NGESTIONE = -1;
  } else if (on("RB_EMISSIONE")) {
    result_.NGESTIONE = 0;
  } else if (on("RB_STAMPA") || on("RB_EXP")) {
    // Only a sale has more than one type to tell apart, so a purchase leaves CDCAUSALE as it was.
    if (sale_) result_.CDCAUSALE = docType_->currentText().toStdString();
    result_.NGESTIONE = 1;
    if (on("RB_STAMPA")) {
      result_.CPRINTER = Printers()->currentText().toStdString();
      result_.CNCOPIE = CopiesText();
      result_.LSTAMPA = true;
    }
  } else if (on("RB_EVADDT")) {
    result_.NGESTIONE = 2;
  } else if (on("RB_EVAFATTURA")) {
    result_.NGESTIONE = 3;
  } else if (on("RB_PAGA")) {
    result_.LPAGA = true;
    // Shares 0 with RB_EMISSIONE; LPAGA is what tells the two apart.
    result_.NGESTIONE = 0;
    result_.DPAGA = TypedDateOrToday();
    result_.NIMPOPAG = TypedAmount();
  }
  const int g = result_.NGESTIONE;
  // Compares the result with the state the order came in with. State "R" with RB_EMISSIONE gives 0
  // and counts as no change, while "R" with RB_PAGA also gives 0 but has LPAGA set, so LDIALOGOK
  // stays true.
  if ((g == -2 && params_.state == "Z") || (g == -1 && params_.state == "G") ||
      (g == 0 && params_.state == "R" && !result_.LPAGA)) {
    result_.LDIALOGOK = false;
  }
  result_.LNOTOT = Check("CBNOT")->isChecked();
  result_.LDESEXT = Check("CBDESEXT")->isChecked();
  return true;
}

}  // namespace documents::lists
