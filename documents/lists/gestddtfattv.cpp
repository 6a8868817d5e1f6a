/*
 * Offers the actions on a sales DDT or invoice: a follow-on document, a receipt, the document's
 * print or its quality certificate. The constructor starts on the print and locks the rest for a
 * closed document. Clicked sets up the fields for the chosen action, and Confirm stores the
 * transport data before it turns the checked radio into an NGESTIONE code.
 */
#include "documents/lists/gestddtfattv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/demoday.h"
#include "base/globals.h"

namespace documents::lists {

GESTDDTFATTV::GESTDDTFATTV(QWidget* owner, const ActionParams& params, const std::string& nome,
                           const std::string& numprot)
    : ActionDialog(owner, params, params.kind == "F" ? "Gestione Fatture" : "Gestione DDT"),
      ddt_(params.kind != "F"),
      transport_(nullptr) {
  setObjectName("GESTDDTFATTV");
  setWindowTitle(ddt_ ? "Gestione DDT a Cliente" : "Gestione Fattura a Cliente");
  AddBarButton("PREV", "MONITOR", "Visualizza Stampa");
  connect(Button("PREV"), &QPushButton::clicked, this, [this] { CONFERMA(true); });
  SetConfirm("STAMPA", "Stampa");
  AddRadio("RB_FATTURA", ddt_ ? "Fatturazione" : "Nota di Credito", 0, 0);
  AddRadio("RB_PAGA", ddt_ ? "Anticipo" : "Incasso", 1, 0);
  AddPaymentFields(2);
  AddRadio("RB_STAMPA", "Documento", 3, 0);
  AddRadio("RB_STCERT", "Certificato Qualità", 3, 1);
  AddCheck("CBDESEXT", "Descrizione estesa", 4, 0);
  QCheckBox* compact = AddCheck("CBFATC", "Fattura compatta", 4, 1);
  AddPrinterAndCopies(5);
  // The transport data start out as printed for a sales DDT, and for the other documents when the
  // trasp setting is on.
  const bool printByDefault = shell::Glob().settings.trasp || (params.side == "V" && params.kind == "D");
  transport_ = new TransportBox(this, numprot, nome, printByDefault, params.carrier, params.editable);
  Grid()->addWidget(transport_, 6, 0, 1, 5);

  result_.NIMPOPAG = params.total;
  result_.LFCOMP = params.fatcomp;
  Radio("RB_STAMPA")->setChecked(true);
  if (params.fatel < 2) Clicked("RB_STAMPA");
  Date()->setText(DateText(params.dpag));
  Date()->setEnabled(false);
  if (ddt_) {
    compact->hide();
  } else {
    compact->setChecked(result_.LFCOMP);
  }
  result_.LDESEXT = true;
  Check("CBDESEXT")->setChecked(true);
  // The two print radios are left out of the list, so a closed document can still be printed. The
  // transport data are locked too. Rights letter "Z" skips the whole block.
  if (params.state == "V" && shell::Glob().rightsLetter != "Z") {
    for (QWidget* w : std::initializer_list<QWidget*>{Radio("RB_FATTURA"), Radio("RB_PAGA"), Amount(), Date(),
                                                      Check("CBDESEXT"), compact}) {
      w->setEnabled(false);
    }
    transport_->Lock();
  }
}

void GESTDDTFATTV::Clicked(const std::string& radio) {
  QCheckBox* extended = Check("CBDESEXT");
  // The receipt and the follow-on document act just when their radio is really checked, so a call
  // made while it is being switched off changes nothing.
  if (radio == "RB_PAGA" && Radio("RB_PAGA")->isChecked()) {
    SetConfirm("CONDIZIONI", "Incassa");
    Date()->setEnabled(true);
    Amount()->setEnabled(true);
    Date()->setText(DateText(shell::DEMODAY()));
    // The amount starts from the document's total and can then be lowered or raised by hand.
    ShowAmount(result_.NIMPOPAG);
    // The extended description is cleared here and when invoicing. Going back to a print enables
    // it again but does not tick it, so LDESEXT stays false unless the user ticks it.
    extended->setChecked(false);
    extended->setEnabled(false);
  } else if (radio == "RB_FATTURA" && Radio("RB_FATTURA")->isChecked()) {
    SetConfirm("ESEGUI", ddt_ ? "Fattura il DDT corrente" : "Nota di Credito");
    Date()->setEnabled(true);
    Amount()->setEnabled(false);
    Date()->setText(DateText(shell::DEMODAY()));
    extended->setChecked(false);
    extended->setEnabled(false);
  } else if (radio == "RB_STAMPA" || radio == "RB_STCERT") {
    SetConfirm("STAMPA", "Stampa");
    Date()->setEnabled(false);
    Amount()->setEnabled(false);
    extended->setEnabled(true);
  }
}

bool GESTDDTFATTV::Confirm(bool preview) {
  result_.LDIALOGOK = true;
  result_.LSTAMPA = !preview;
  // Storing comes before the action is looked at, so the transport data are kept for a preview or
  // a receipt just as for a print.
  transport_->Store();
  if (Radio("RB_FATTURA")->isChecked()) {
    if (ddt_) {
      result_.NGESTIONE = 3;
    } else {
      result_.NGESTIONE = 4;
      result_.CDCAUSALE = "NOTA DI CREDITO";
    }
  } else if (Radio("RB_PAGA")->isChecked()) {
    result_.LPAGA = true;
    result_.NGESTIONE = 0;
    result_.DPAGA = TypedDateOrToday();
    result_.NIMPOPAG = TypedAmount();
  } else if (Radio("RB_STAMPA")->isChecked()) {
    result_.NGESTIONE = 1;
    result_.CNCOPIE = CopiesText();
    result_.CPRINTER = Printers()->currentText().toStdString();
    // The compact form exists for invoices; on a DDT the box is hidden and the result is forced to
    // false.
    result_.LFCOMP = !ddt_ && Check("CBFATC")->isChecked();
  } else {
    // The last branch is the quality certificate. It has no test of its own, so it also takes the
    // case where no radio is checked.
    result_.NGESTIONE = 5;
    result_.CNCOPIE = CopiesText();
    result_.CPRINTER = Printers()->currentText().toStdString();
  }
  result_.LDESEXT = Check("CBDESEXT")->isChecked();
  return true;
}

}  // namespace documents::lists
