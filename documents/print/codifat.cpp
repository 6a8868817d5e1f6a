/*
 * Lets the user pick an electronic-invoice document type and keeps the choice as a position
 * counted from 1. The caller passes the entries, the invoice kind and the position to preselect;
 * EInvoiceDocumentTypes supplies the standard list. The Salva button and a double click both end
 * in accept, which checks the choice through FitsInvoiceKind before the dialog closes.
 */
#include "documents/print/codifat.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/msgbox.h"

namespace documents {

// The sequence matters: FitsInvoiceKind works on positions, where 4 is TD04, 15 is TD24 and 16 is
// TD25, so an entry inserted before them would shift the rules. The two TD20 literals join into
// one entry.
const std::vector<std::string>& EInvoiceDocumentTypes() {
  static const std::vector<std::string> kTypes = {
      "TD01 Fattura",
      "TD02 Acconto/Anticipo su Fattura",
      "TD03 Acconto/Anticipo su parcella",
      "TD04 Nota di Credito",
      "TD05 Nota di Debito",
      "TD06 Parcella",
      "TD16 Integrazione Fattura reverse charge interno",
      "TD17 Integrazione/autofattura per ACQUISTO servizi dall’estero",
      "TD18 Integrazione per ACQUISTO di beni intracomunitari",
      "TD19 Integrazione/autofattura per ACQUISTO di beni art.17, 2^ DPR 633/1972",
      "TD20 Autofattura per regolarizzazione e integrazione delle fatture (art.6, 8, DL 471/1997 o art.46, 5^, DL "
      "331/1993)",
      "TD21 Autofattura per splafonamento",
      "TD22 Estrazione beni da Deposito IVA",
      "TD23 Estrazione beni da Deposito IVA con versamento dell’IVA",
      "TD24 Fattura differita art.21, 4^ - a (stesso mese solare)",
      "TD25 Fattura differita art.21, 4^ - b (mese successivo)",
      "TD26 Cessione di beni ammortizzabili e per passaggi interni art.36 DPR 633/1972)",
      "TD27 Fattura per autoconsumo o per cessioni gratuite senza rivalsa"};
  return kTypes;
}

// Kind 1 takes every position but 4, 15 and 16; kinds 4, 15 and 16 take only the position of the
// same number. Other kinds are unrestricted.
bool FitsInvoiceKind(int position, int kind) {
  switch (kind) {
    case 0: return true;
    case 1: return position != 4 && position != 15 && position != 16;
    case 4: return position == 4;
    case 15: return position == 15;
    case 16: return position == 16;
    default: return true;
  }
}

CODIFAT::CODIFAT(const QString& caption, const std::vector<std::string>& entries, int kind, int preselect,
                 bool changeable, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget), kind_(kind) {
  setObjectName("CODIFAT");
  setWindowTitle(caption);
  list_->setObjectName("LVTIPOFAT");
  list_->setColumnCount(1);
  list_->setHeaderLabels({QString(27, ' ') + "Tipo Documento"});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (const auto& e : entries) list_->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(e)}));
  list_->setMinimumWidth(list_->fontMetrics().averageCharWidth() * 62 + 24);
  // `preselect` counts from 1, so 4 selects row 3; 0 or a number past the end selects the first
  // row.
  const int row = preselect > 0 && preselect <= static_cast<int>(entries.size()) ? preselect - 1 : 0;
  if (!entries.empty()) {
    list_->setCurrentItem(list_->topLevelItem(row));
    // Scrolls to the row after the selected one so that it shows too; the min stops at the last
    // row.
    list_->scrollToItem(list_->topLevelItem(std::min(row + 1, static_cast<int>(entries.size()) - 1)));
  }
  auto* buttons = new QDialogButtonBox;
  save_ = buttons->addButton("Salva", QDialogButtonBox::AcceptRole);
  save_->setObjectName("SALVA");
  save_->setToolTip("Salva");
  save_->setEnabled(changeable);
  save_->setDefault(true);
  auto* abandon = buttons->addButton("Abbandona", QDialogButtonBox::RejectRole);
  abandon->setObjectName("ABBANDONA");
  abandon->setToolTip("Abbandona");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (save_->isEnabled()) accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  list_->setFocus();
}

void CODIFAT::accept() {
  if (!save_->isEnabled()) return;
  QTreeWidgetItem* item = list_->currentItem();
  // With no entry selected the position is 0, which passes the check below and is stored as 0.
  const int position = item != nullptr ? list_->indexOfTopLevelItem(item) + 1 : 0;
  // A refused choice leaves the dialog open and ncodf_ as it was.
  if (position > 0 && kind_ > 0 && !FitsInvoiceKind(position, kind_)) {
    shell::WARNING("Il codice selezionato non è compatibile con questo tipo di fattura");
    return;
  }
  ncodf_ = position;
  QDialog::accept();
}

}  // namespace documents
