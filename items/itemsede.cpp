/*
 * Shows one item's stock per warehouse site in a browser over QTASEDE, with a total below. The
 * constructor scopes the table to the item before it hands the server to the browser, and notes in
 * empty_ whether rows were found. OpenItemSites reads that flag before showing anything, so an
 * item without rows leads to a warning instead of a window.
 */
#include "items/itemsede.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/msgbox.h"
#include "data/datatable.h"
#include "items/core/qta4sede.h"
#include "items/logic/item_sites.h"
#include "platform/gui/data_column.h"
#include "platform/rt/text.h"

namespace items {

ITEMSEDE::ITEMSEDE(const std::string& code, double giacenza, QWidget* parent)
    : ui::ListWindow("Ubicazione", data::OpenTable("QTASEDE", {}, true, true),
                     {{"AIUTO", "Aiuto", "", true}, {"ABBANDONA", "Abbandona"}}, parent),
      total_(new QLineEdit(this)) {
  setObjectName("ITEMSEDE");
  SetHelpTopic("Magazzini multipli");
  // Without a server empty_ keeps its initial true, so a table that could not be opened is treated
  // like an item without rows.
  if (Server() != nullptr) empty_ = !ScopeItemSites(*Server(), code);
  Browser()->SetServer(Server());
  // The main site's row under the name the preferences give it.
  Browser()->AddColumn(gui::DataColumn::Computed(
      "SEDE",
      [](const db::DbServer& r) {
        const db::Value v = r.FieldGet("SEDE");
        // A value that does not hold text is passed on as an empty site name instead of throwing.
        const auto* site = std::get_if<std::string>(&v);
        return db::Value(warehouse::SiteShown(site != nullptr ? *site : std::string()));
      },
      "Sede / Magazzino", 49));
  Browser()->AddColumn(gui::DataColumn::Field("QTA", "Qtà", 11));
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* label = new QLabel("Totale disponibilità", this);
  label->setObjectName("FIXEDTEXT1");
  label->setBuddy(total_);
  total_->setObjectName("CTOTALE");
  total_->setReadOnly(true);
  total_->setAlignment(Qt::AlignRight);
  // The total is the caller's figure, not a sum of the rows shown.
  total_->setText(QString::fromStdString(SitesTotalText(giacenza)));
  row->addWidget(label);
  row->addWidget(total_);
  BelowBrowser()->addLayout(row);
}

ITEMSEDE* OpenItemSites(QWidget* owner, const std::string& code, const std::string& description, double giacenza) {
  auto* window = new ITEMSEDE(code, giacenza, owner);
  if (window->Empty()) {
    delete window;
    shell::WARNING("Non ci sono giacenze nei magazzini secondari !");
    return nullptr;
  }
  window->setWindowTitle(QString::fromStdString("Ubicazione [" + rt::AllTrim(code) + "] " + rt::RTrim(description)));
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // The window deletes itself when closed, so the caller must not use the returned pointer after
  // that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

}  // namespace items
