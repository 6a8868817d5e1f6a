/*
 * Shows the caller's items in a browser and records whether the user confirmed.
 */
#include "pricing/window/listin0.h"

#include <QGridLayout>


namespace pricing {

LISTIN0::LISTIN0(QWidget* owner, items::ITEMS& items)
    : ui::DetailDialog("Articoli mancanti del Listino Ufficiale", owner), browser_(new gui::DataBrowser(this)) {
  browser_->setObjectName("LIST0_BROW");
  browser_->SetServer(&items);
  browser_->AddColumn(gui::DataColumn::Field("CODICE", "Codice", 14));
  browser_->AddColumn(gui::DataColumn::Field("COD_FOR", "Modello", 15));
  browser_->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", 41));
  // An edit goes straight to the items table, so Save has no prices to write.
  browser_->AddColumn(gui::DataColumn::Field("LISTINO1", "Listino 1", 11).SetEditable(true));
  Form()->addWidget(browser_, 0, 0);
  resize(720, 360);
}

bool LISTIN0::Save() {
  // Set only here, so a dialog left by ABBANDONA still answers false.
  lok_ = true;
  return true;
}

}  // namespace pricing
