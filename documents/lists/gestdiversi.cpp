/*
 * Two dialogs for miscellaneous movements, both able to close the movement with another document
 * picked from a box. GESTDIVERSI sets that choice against labels and the data exchange,
 * GESTDIVERSIDDT against printing the document with its transport data. Both load the closing
 * documents for the movement's causale when built, show their descriptions, and turn the chosen
 * description back into a code through ClosingCausale at the confirmation.
 */
#include "documents/lists/gestdiversi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/rt/text.h"

namespace documents::lists {
namespace {

// The closing documents' descriptions, sorted as the box shows them.
QComboBox* ClosingBox(QWidget* parent, const std::vector<tables::PickPair>& closings, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  std::vector<std::string> texts;
  for (const tables::PickPair& p : closings) texts.push_back(rt::RTrim(p.text));
  std::sort(texts.begin(), texts.end());
  for (const std::string& t : texts) box->addItem(QString::fromStdString(t));
  // No entry is selected at first, so an untouched box reads as empty text, which both Confirm
  // methods take as no closing document.
  box->setCurrentIndex(-1);
  return box;
}

}  // namespace

// The box holds descriptions without codes, so the code is found by text, trimmed on the right as
// it was when the box was filled. A pair with text "RESO  " and code " 07" answers "RESO" with
// "07". Of two equal descriptions the first in the list wins, and an unknown one gives an empty
// code.
std::string ClosingCausale(const std::vector<tables::PickPair>& closings, const std::string& description) {
  for (const tables::PickPair& p : closings) {
    if (rt::RTrim(p.text) == description) return rt::AllTrim(p.code);
  }
  return {};
}

GESTDIVERSI::GESTDIVERSI(QWidget* owner, const ActionParams& params, const std::string& dcausal)
    : ActionDialog(owner, params, "Gestione Movimenti Diversi"), closings_(tables::BOXCAUSALTRI(params.causale)) {
  setObjectName("GESTDIVERSI");
  setWindowTitle(QString::fromStdString("Gestione movimento " + rt::RTrim(dcausal)));
  AddBarButton("SELEZIONA", "FLAB", "Seleziona le etichette sul foglio");
  // The label-position choice has nothing to do yet: the first position.
  Button("SELEZIONA")->setEnabled(false);
  closing_ = ClosingBox(this, closings_, "CB_CAUSALE");
  auto* frame = new QGroupBox("Documento di chiusura", this);
  frame->setObjectName("EVASIONE");
  (new QHBoxLayout(frame))->addWidget(closing_);
  Grid()->addWidget(frame, 0, 0, 1, 5);
  AddRadio("RB_STAMPA", "Etichette", 1, 0);
  AddRadio("RB_BARCODE", "Codici a barre", 1, 1);
  AddPrinterAndCopies(2, false);
  AddRadio("RB_SCAMBIO", "Invia al sistema di scambio dati", 3, 0);

  result_.NTLAB = 0;
  // In a state other than "R" the movement cannot be closed again, so the box is locked and the
  // labels are the starting action. An open movement starts on the closing document, if there is
  // one.
  if (params.state != "R") {
    closing_->setEnabled(false);
    Radio("RB_STAMPA")->setChecked(true);
  } else if (closing_->count() > 0) {
    // The box is sorted: show the list's first closing document.
    closing_->setCurrentText(QString::fromStdString(rt::RTrim(closings_.front().text)));
    closing_->setFocus();
  }
  connect(closing_, &QComboBox::activated, this, [this] { Radio("RB_STAMPA")->setChecked(false); });
}

void GESTDIVERSI::Clicked(const std::string& radio) {
  // Choosing labels empties the box. The data exchange leaves it filled, which does no harm
  // because Confirm looks at the radios first.
  if (radio == "RB_STAMPA" || radio == "RB_BARCODE") closing_->setCurrentIndex(-1);
}

bool GESTDIVERSI::Confirm(bool) {
  result_.LDIALOGOK = true;
  // The data exchange travels as a kind of label, 9, under the same code 1. It prints nothing, so
  // the printer is left unset.
  const auto labels = [this](int kind) {
    result_.NGESTIONE = 1;
    result_.NTLAB = kind;
    result_.CNCOPIE = "1";
    if (kind != 9) result_.CPRINTER = Printers()->currentText().toStdString();
  };
  // The radios come before the box: a closing document counts just when none of the three is
  // checked.
  if (Radio("RB_STAMPA")->isChecked()) {
    labels(0);
  } else if (Radio("RB_BARCODE")->isChecked()) {
    labels(1);
  } else if (Radio("RB_SCAMBIO")->isChecked()) {
    labels(9);
  } else if (closing_->currentText().isEmpty()) {
    // With no radio and no closing document there is nothing to do. The flag set at the top has to
    // be taken back, or the result would look confirmed.
    result_.LDIALOGOK = false;
    return false;
  } else {
    result_.NGESTIONE = 4;
    result_.CDCAUSALE = closing_->currentText().toStdString();
    // The lookup uses the description just stored, so name and code in the result come from the
    // same entry.
    result_.CCAUSALE = ClosingCausale(closings_, result_.CDCAUSALE);
  }
  return true;
}

GESTDIVERSIDDT::GESTDIVERSIDDT(QWidget* owner, const ActionParams& params, const std::string& dcausal,
                               const std::string& nome, const std::string& numprot)
    : ActionDialog(owner, params, "Gestione Movimenti Diversi"), closings_(tables::BOXCAUSALTRI(params.causale)) {
  setObjectName("GESTDIVERSIDDT");
  setWindowTitle(QString::fromStdString("Gestione movimento " + rt::RTrim(dcausal)));
  AddBarButton("PREV", "MONITOR", "Visualizza");
  connect(Button("PREV"), &QPushButton::clicked, this, [this] { CONFERMA(true); });
  SetConfirm("STAMPA", "Stampa");
  closing_ = ClosingBox(this, closings_, "CBCAUSALE");
  auto* frame = new QGroupBox("Documento di chiusura", this);
  frame->setObjectName("EVASIONE");
  (new QHBoxLayout(frame))->addWidget(closing_);
  Grid()->addWidget(frame, 0, 0, 1, 5);
  AddPrinterAndCopies(1);
  AddCheck("CBDESEXT", "Descrizione estesa", 2, 0);
  transport_ = new TransportBox(this, numprot, nome, true, params.carrier, true);
  Grid()->addWidget(transport_, 3, 0, 1, 5);
  // A movement that is not in state "R" can still be printed but no longer closed.
  if (params.state != "R") closing_->setEnabled(false);
  result_.LDESEXT = true;
  Check("CBDESEXT")->setChecked(true);
  // The activated signal comes from a choice by the user and not from the program's own changes.
  // It records that the closing was asked for and turns the dialog from printing to carrying out
  // the operation.
  connect(closing_, &QComboBox::activated, this, [this] {
    closingChosen_ = true;
    SetPrintOptionsEnabled(false);
    SetConfirm("ESEGUI", "Conferma l' operazione");
  });
}

bool GESTDIVERSIDDT::LTRASPOK() const { return transport_->LTRASPOK(); }

bool GESTDIVERSIDDT::Confirm(bool preview) {
  result_.LDIALOGOK = true;
  result_.LSTAMPA = !preview;
  const TransportData data = transport_->Data();
  // Tells Store whether there is transport data worth keeping. With infot false, destination
  // "IDEM" and a blank address it is false; another destination, an empty one included, or an
  // address makes it true.
  const bool something = data.infot || rt::AllTrim(data.destinat) != "IDEM" || !rt::AllTrim(data.indirizzo).empty();
  transport_->Store(something);
  // Both conditions are needed: the user must have used the box, and the entry must have a text.
  // Otherwise the confirmation is a print.
  if (closingChosen_ && !closing_->currentText().isEmpty()) {
    // Closing prints nothing, whichever button confirmed it.
    result_.LSTAMPA = false;
    result_.NGESTIONE = 4;
    result_.CDCAUSALE = closing_->currentText().toStdString();
    result_.CCAUSALE = ClosingCausale(closings_, result_.CDCAUSALE);
  } else {
    result_.NGESTIONE = 1;
    // A preview keeps this single copy and sets no printer; a real print replaces the copies and
    // adds the printer below.
    result_.CNCOPIE = "1";
    result_.LDESEXT = Check("CBDESEXT")->isChecked();
    if (result_.LSTAMPA) {
      result_.CNCOPIE = CopiesText();
      result_.CPRINTER = Printers()->currentText().toStdString();
    }
  }
  return true;
}

}  // namespace documents::lists
