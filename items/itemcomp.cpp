/*
 * Narrows the DIST table to the rows whose COMPON is one item code and shows them in a browser.
 * The constructor sets the scope and notes whether it holds a row; OpenItemComponentOf reads that
 * through Empty() before it shows the window. Descriptions come from a second table, items_, so
 * looking one up does not move the bill row the browser stands on.
 */
#include "items/itemcomp.h"

#include <variant>

#include "base/msgbox.h"
#include "data/datatable.h"
#include "items/core/bom_hook.h"
#include "items/core/items.h"
#include "items/core/lookups.h"
#include "platform/gui/data_column.h"
#include "platform/rt/text.h"

namespace items {
namespace {

constexpr size_t kBillCodeWidth = 20;

// The product code of the bill row `bills` stands on, without trailing blanks.
std::string ProductOf(const db::DbServer& bills) {
  const db::Value v = bills.FieldGet("CODICE");
  const auto* text = std::get_if<std::string>(&v);
  return text != nullptr ? rt::RTrim(*text) : std::string();
}

}  // namespace

ITEMCOMP::ITEMCOMP(const std::string& code, QWidget* parent)
    : ui::ListWindow("Articoli di cui è componente", data::OpenTable("DIST", {}, true, true),
                     {{"MODIFICA", "Distinta base", "", false, 0, true, static_cast<bool>(Bom().open)},
                      {"ABBANDONA", "Abbandona"}}, parent),
      items_({}, true, true) {
  setObjectName("ITEMCOMP");
  if (db::DbServer* bills = Server(); bills != nullptr && bills->IsOpen() && bills->SetOrder("COMPON")) {
    // Both scope bounds get the same key, trimmed and padded to 20 characters ("AB12" becomes
    // "AB12" and 16 blanks), so the list holds just the bills of this one component.
    const std::string key = rt::PadR(rt::RTrim(code), kBillCodeWidth);
    bills->OrderScope(db::DbServer::kTop, db::Value(key));
    bills->OrderScope(db::DbServer::kBottom, db::Value(key));
    bills->GoTop();
    // empty_ starts true, so a table that is missing, closed or without the COMPON order also
    // counts as no bill found.
    empty_ = bills->Eof();
  }
  Browser()->SetServer(Server());
  Browser()->AddColumn(gui::DataColumn::Field("CODICE", "Prodotto", 20));
  Browser()->AddColumn(gui::DataColumn::Computed(
      "PRODOTTO",
      [this](const db::DbServer& bills) { return db::Value(Description(ProductOf(bills))); },
      "Descrizione", 50));
  Browser()->AddColumn(gui::DataColumn::Field("QTA", "Quantità", 11));
}

void ITEMCOMP::MODIFICA() {
  db::DbServer* bills = Server();
  // At Eof there is no row to take a product from.
  if (!Bom().open || bills == nullptr || bills->Eof()) return;
  const std::string product = ProductOf(*bills);
  Bom().open(this, product, Description(product), [](const BomFigures&) {});
}

std::string ITEMCOMP::Description(const std::string& product) {
  return items_.IsOpen() && FindCode(items_, product) ? rt::RTrim(items_.DESCRIZ()) : std::string();
}

ITEMCOMP* OpenItemComponentOf(QWidget* owner, const std::string& code, const std::string& description) {
  auto* window = new ITEMCOMP(code, owner);
  if (window->Empty()) {
    // Deleted directly: the window has not been shown and delete-on-close is not set yet.
    delete window;
    shell::WARNING("L'articolo non è componente di nessuna distinta base !");
    return nullptr;
  }
  window->setWindowTitle(QString::fromStdString("Articoli di cui è componente [" + rt::AllTrim(code) + "] " +
                                                rt::RTrim(description)));
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

}  // namespace items
