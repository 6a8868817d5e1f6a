/*
 * Offers the actions on a purchase DDT or invoice: a follow-on document, a payment, or one of
 * three kinds of labels. The constructor picks the first action from the document's kind and
 * state, Clicked adapts the fields and the confirm button, and Confirm translates the checked
 * radio into an NGESTIONE code. The first label position lives in result_ from the moment it is
 * picked, so Clicked has to reset it when the user leaves the quality-check labels.
 */
#include "documents/lists/gestddtfatta.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/demoday.h"

namespace documents::lists {
namespace {

// The lot labels' sheet.
constexpr int kLotSheet = 32;

}  // namespace

GESTDDTFATTA::GESTDDTFATTA(QWidget* owner, const ActionParams& params)
    : ActionDialog(owner, params, params.kind == "F" ? "Gestione Fatture" : "Gestione DDT"), ddt_(params.kind == "D") {
  setObjectName("GESTDDTFATTA");
  setWindowTitle(ddt_ ? "Gestione DDT da Fornitore" : "Gestione Fattura da Fornitore");
  AddBarButton("SELEZIONA", "FLAB", "Seleziona le etichette sul foglio");
  AddRadio("RB_FATTURA", ddt_ ? "Fattura" : "Nota di Credito", 0, 0);
  AddRadio("RB_PAGA", ddt_ ? "Anticipo" : "Pagamento", 1, 0);
  AddPaymentFields(2);
  AddRadio("RB_STAMPA", "Etichette", 0, 3);
  AddRadio("RB_BARCODE", "Codici a Barre", 1, 3);
  AddRadio("RB_CQ", "Controllo Qualità", 2, 4);
  AddPrinterAndCopies(3, false);

  result_.DPAGA = params.dpag;
  result_.NIMPOPAG = params.total;
  // The first label is chosen on the lot labels' sheet of 32; the other
  // labels start at the first.
  Button("SELEZIONA")->setEnabled(false);
  connect(Button("SELEZIONA"), &QPushButton::clicked, this, [this] {
    // An empty result from the picker leaves the position chosen before as it was.
    if (const std::optional<int> first = PickFirstLabel(this, kLotSheet)) result_.NSTARTLAB = *first;
  });
  // A DDT in state "V" can no longer be invoiced or paid in advance, so it starts on the labels;
  // in another state it starts on the invoice. An invoice starts on the payment in state "R",
  // otherwise on the labels.
  if (ddt_) {
    if (params.state == "V") {
      Radio("RB_PAGA")->setEnabled(false);
      Radio("RB_FATTURA")->setEnabled(false);
      Radio("RB_STAMPA")->setChecked(true);
    } else {
      Radio("RB_FATTURA")->setChecked(true);
    }
  } else if (params.state != "R") {
    Radio("RB_STAMPA")->setChecked(true);
  } else {
    Radio("RB_PAGA")->setChecked(true);
    ShowAmount(result_.NIMPOPAG);
    SetConfirm("CONDIZIONI", "Pagamento");
    Date()->setText(DateText(shell::DEMODAY()));
  }
  // This comes after the branches so that a stored payment date replaces the current day set for
  // an open invoice.
  if (!params.dpag.IsEmpty()) Date()->setText(DateText(params.dpag));
  result_.NTLAB = 0;
  result_.NSTARTLAB = 1;
}

void GESTDDTFATTA::Clicked(const std::string& radio) {
  Amount()->setEnabled(false);
  const bool lots = radio == "RB_CQ";
  // The position can be picked for the quality-check labels alone, and just when a picker is
  // installed.
  Button("SELEZIONA")->setEnabled(lots && FirstLabelPickerInstalled());
  // Without this a position picked for one sheet would carry over: after choosing 7 for the
  // quality check, a switch to the barcodes goes back to 1.
  if (!lots) result_.NSTARTLAB = 1;
  const bool invoice = Radio("RB_FATTURA")->isChecked();
  // The argument decides the label position above; from here on the radios' own state is read
  // instead.
  if (invoice || Radio("RB_PAGA")->isChecked()) {
    if (invoice) {
      SetConfirm("ESEGUI", "Conferma l' operazione");
    } else {
      // The amount is open for the payment alone, and starts again from the document's total each
      // time, dropping what was typed.
      Amount()->setEnabled(true);
      ShowAmount(result_.NIMPOPAG);
      SetConfirm("CONDIZIONI", "Pagamento");
    }
    Date()->setEnabled(true);
    Date()->setText(DateText(shell::DEMODAY()));
  } else {
    SetConfirm("STAMPA", "Stampa");
    Date()->clear();
    Date()->setEnabled(false);
  }
}

bool GESTDDTFATTA::Confirm(bool) {
  result_.LDIALOGOK = true;
  // The three kinds of labels differ by code and kind: items give 1 and 0, barcodes 1 and 1, the
  // quality check 5 and 2.
  const auto label = [this](int code, int kind) {
    result_.NGESTIONE = code;
    result_.CNCOPIE = "1";
    result_.CPRINTER = Printers()->currentText().toStdString();
    result_.NTLAB = kind;
  };
  if (Radio("RB_FATTURA")->isChecked()) {
    result_.NGESTIONE = ddt_ ? 3 : 4;
    if (!ddt_) result_.CDCAUSALE = "NOTA DI CREDITO";
  } else if (Radio("RB_PAGA")->isChecked()) {
    result_.LPAGA = true;
    result_.NGESTIONE = 0;
    // A payment needs a date, so an empty field counts as today.
    result_.DPAGA = TypedDateOrToday();
    result_.NIMPOPAG = TypedAmount();
  } else if (Radio("RB_STAMPA")->isChecked()) {
    label(1, 0);
  } else if (Radio("RB_BARCODE")->isChecked()) {
    label(1, 1);
  } else if (Radio("RB_CQ")->isChecked()) {
    label(5, 2);
  }
  return true;
}

}  // namespace documents::lists
