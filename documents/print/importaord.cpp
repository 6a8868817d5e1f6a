/*
 * Lets the user pick one earlier document from a MOVIDOC table that the dialog owns. The
 * constructor narrows the table with an index order, a scope and, in one case, a filter, then
 * binds it to the browser. accept() works on the record the table stands on: it asks CanImport,
 * takes the record lock, and only then stores the protocol and the option. The lock outlives
 * accept() and goes in the destructor, while reject() drops it at once.
 */
#include "documents/print/importaord.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/store/movidoc.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "registry/anagrafi.h"

namespace documents {

// State "R" passes for every side and kind, and kind "O" on side "V" takes any state. So a
// document in state "V" gives kNone for "O" on side "V", but kClosed for an invoice "F" on the
// same side.
ImportRefusal CanImport(const std::string& stato, const std::string& side, const std::string& kind) {
  if (stato == "R" || (kind == "O" && side == "V")) return ImportRefusal::kNone;
  return stato == "V" ? ImportRefusal::kClosed : ImportRefusal::kNotImportable;
}

IMPORTAORD::IMPORTAORD(const std::string& side, const std::string& kind, const std::string& party,
                       const std::string& current, QWidget* parent)
    : QDialog(parent),
      side_(side),
      kind_(kind),
      docs_(std::make_unique<MOVIDOC>()),
      browser_(new gui::DataBrowser),
      option_box_(new QCheckBox("Importa solo il totale")) {
  setObjectName("IMPORTAORD");
  // Escape still closes the dialog, and QDialog sends it through reject().
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowTitle("Importazione da Ordini Clienti");
  option_box_->setObjectName("CBCOMP");
  MOVIDOC& d = *docs_;
  // Kind is tested before side, so an invoice lists the party's documents on either side.
  if (kind == "F") {
    d.SetOrder("ANOME");
    // The same key at top and bottom limits the ANOME order to the entries of this one party.
    const std::string key = "X" + registry::NomeKey(party);
    d.OrderScope(db::DbServer::kTop, db::Value(key));
    d.OrderScope(db::DbServer::kBottom, db::Value(key));
    // This list opens on its last entry, the other two on their first.
    d.GoBottom();
    setWindowTitle(QString::fromStdString("Importazione documenti diversi " + rt::AllTrim(party)));
  } else if (side == "A") {
    option_box_->setText("Aggiorna ordine");
    d.SetOrder("STATO_D");
    d.OrderScope(db::DbServer::kTop, db::Value(std::string("RBVO")));
    d.OrderScope(db::DbServer::kBottom, db::Value(std::string("RBVO")));
    d.GoTop();
  } else {
    option_box_->setText("Aggiorna preventivo");
    setWindowTitle("Importazione da Ordini o Preventivi precedenti");
    d.SetOrder("CDATA");
    d.OrderScope(db::DbServer::kTop, db::Value(std::string("BVO")));
    d.OrderScope(db::DbServer::kBottom, db::Value(std::string("BVO")));
    // The filter outlives the constructor while `current` is only a reference, so the lambda
    // captures a copy of its own.
    const std::string self = current;
    d.SetFilter([self](const db::DbServer& r) {
      const db::Value v = r.FieldGet("NUMPROT");
      const auto* s = std::get_if<std::string>(&v);
      // A record whose NUMPROT is not text stays in the list.
      return s == nullptr || *s != self;
    }, "NUMPROT <> current");
    d.GoTop();
  }
  browser_->setObjectName("LIST");
  browser_->SetServer(docs_.get());
  browser_->AddColumn(gui::DataColumn::Field("DATAPROT", "Protocollo", 9));
  browser_->AddColumn(gui::DataColumn::Field("NUMDOC", "n° Doc.", 12));
  browser_->AddColumn(gui::DataColumn::Field("DATADOC", "Data", 9));
  browser_->AddColumn(gui::DataColumn::Field("DCAUSAL", "Causale", 20));
  browser_->AddColumn(gui::DataColumn::Field("NOME", "Soggetto", 25));
  browser_->AddColumn(gui::DataColumn::Field("IMPORTO", "Importo", 12));
  browser_->AddColumn(gui::DataColumn::Field("STATO", "Stato", 4));
  browser_->Refresh();

  auto* buttons = new QDialogButtonBox;
  auto* help = buttons->addButton("Aiuto", QDialogButtonBox::HelpRole);
  help->setObjectName("AIUTO");
  help->setEnabled(false);
  auto* select = buttons->addButton("Seleziona", QDialogButtonBox::AcceptRole);
  select->setObjectName("SELEZIONA");
  select->setToolTip("Seleziona");
  select->setDefault(true);
  auto* abandon = buttons->addButton("Abbandona", QDialogButtonBox::RejectRole);
  abandon->setObjectName("ANNULLA");
  abandon->setToolTip("Abbandona");
  // Both slots are virtual, so the buttons reach the overrides below and not the plain QDialog
  // versions.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double click passes the same state check and lock as the button.
  connect(browser_, &gui::DataBrowser::cellDoubleClicked, this, [this] { accept(); });
  auto* top = new QHBoxLayout;
  top->addWidget(option_box_);
  top->addStretch();
  top->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(browser_, 1);
  browser_->setFocus();
}

// The browser is a child widget, deleted by the QWidget base after the members, docs_ included,
// are gone. It must let go of the table first.
IMPORTAORD::~IMPORTAORD() {
  browser_->SetServer(nullptr);
  data::UNLOCKR(*docs_);
}

// Each refusal returns before QDialog::accept(), so the dialog stays open and the user can choose
// another row. Eof is tested first because an empty list has no record whose state could be read.
void IMPORTAORD::accept() {
  MOVIDOC& d = *docs_;
  const ImportRefusal refusal =
      d.Eof() ? ImportRefusal::kNotImportable : CanImport(d.STATO(), side_, kind_);
  if (refusal != ImportRefusal::kNone) {
    shell::WARNING(refusal == ImportRefusal::kClosed ? "Il documento selezionato è stato già chiuso !"
                                                     : "Il documento non può essere importato !");
    return;
  }
  const uint32_t recno = d.RecNo();
  if (!data::LOCKR(d, 5)) {
    const auto holder = data::LockHolder("movidoc.tdz", recno);
    // The fallback goes through Upper as well, so an unknown holder shows as SCONOSCIUTO.
    shell::WARNING("Il doc. selezionato è aperto dall'utente " + rt::Upper(holder.value_or("sconosciuto")) +
                   ",\rripeovare più tardi !");
    chosen_ = false;
    return;
  }
  // Set only once the lock is held, so Chosen() also tells the caller that the record is locked.
  chosen_ = true;
  protocol_ = d.NUMPROT();
  option_ = option_box_->isChecked();
  // Only the filter goes; the order and scope set in the constructor stay on the table that
  // Table() hands out.
  d.ClearFilter();
  QDialog::accept();
}

void IMPORTAORD::reject() {
  chosen_ = false;
  docs_->ClearFilter();
  data::UNLOCKR(*docs_);
  QDialog::reject();
}

}  // namespace documents
