/*
 * Builds the import dialog and runs an import from the source chosen in it. The source box drives
 * LISTBOXSELECT, which switches the destination group, and the import button runs IMPORTA. That
 * either goes through the files DOWNWUX fetched or reads the one picked on disk, gathers one
 * message and a mark for counts, reports, and last calls the installed opener. The opener is
 * shared by the whole process, not held by a dialog.
 */
#include "online/importwux.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "base/folders.h"
#include "base/globals.h"
#include "data/datatable.h"
#include "exchange/wux_import.h"
#include "online/upgd.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace online {
namespace {

constexpr const char* kFromServer = "Scambio dati WUX";
constexpr const char* kFromFile = "Documenti WUX";

// The opener lives in a function's static, built at first use, so it can be installed at any
// moment of the start-up. It is empty until SetInventoryCheckOpener fills it, and IMPORTA tests it
// before calling.
std::function<void(QWidget*)>& InventoryCheckOpener() {
  static std::function<void(QWidget*)> open;
  return open;
}

// The names of the registry entries marked as sites, in name order.
QStringList SiteNames() {
  // The blank first entry is there even when the table or its "SEDI" order cannot be opened, so
  // index 0 can be selected in either case.
  QStringList names{QString()};
  std::unique_ptr<data::DataTable> t = data::OpenTable("ANAGRAFI", {}, true, true);
  if (!t || !t->IsOpen() || !t->SetOrder("SEDI")) return names;
  for (t->GoTop(); !t->Eof(); t->Skip(1)) {
    if (!rt::AllTrim(t->Text("T4")).empty()) names << QString::fromStdString(rt::RTrim(t->Text("NOME")));
  }
  return names;
}

}  // namespace

IMPORWUX::IMPORWUX(QWidget* parent) : QDialog(parent) {
  setObjectName("IMPORWUX");
  setWindowTitle("Importazione Dati");
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* gb2 = new QGroupBox("Importa da", this);
  source_ = new QComboBox(gb2);
  source_->setObjectName("CBIMPO");
  source_->addItems({kFromServer, kFromFile});
  source_->setCurrentText(kFromFile);
  (new QVBoxLayout(gb2))->addWidget(source_);
  auto* gb3 = new QGroupBox("Destinazione", this);
  gb3->setObjectName("GB3");
  destination_ = new QComboBox(gb3);
  destination_->setObjectName("CCBDEST");
  destination_->addItems(SiteNames());
  destination_->setCurrentIndex(0);
  (new QVBoxLayout(gb3))->addWidget(destination_);
  auto* gb1 = new QGroupBox(this);
  auto* buttons = new QHBoxLayout(gb1);
  importa_ = new QPushButton("Importa", gb1);
  importa_->setObjectName("IMPORTA");
  importa_->setToolTip("Importa dati");
  importa_->setDefault(true);
  abbandona_ = new QPushButton("Abbandona", gb1);
  abbandona_->setObjectName("ABBANDONA");
  abbandona_->setToolTip("Abbandona");
  buttons->addWidget(importa_);
  buttons->addWidget(abbandona_);
  layout->addWidget(gb2);
  layout->addWidget(gb3);
  layout->addWidget(gb1);
  connect(source_, &QComboBox::currentIndexChanged, this, [this] { LISTBOXSELECT(); });
  connect(importa_, &QPushButton::clicked, this, [this] { IMPORTA(); });
  connect(abbandona_, &QPushButton::clicked, this, &QDialog::reject);
  // The source was set before the signal was connected, so the first state of the destination has
  // to be set by this call.
  LISTBOXSELECT();
}

void IMPORWUX::LISTBOXSELECT() {
  const bool server = source_->currentText() == kFromServer;
  destination_->parentWidget()->setEnabled(!server);
  destination_->setEnabled(!server);
  if (!server) destination_->setCurrentIndex(0);
}

std::string IMPORWUX::IMPORTA() {
  // The import lets the event loop run through processEvents, and a click taken there would start
  // a second import or close the dialog in the middle of this one. Both buttons stay off until the
  // work is over.
  importa_->setEnabled(false);
  abbandona_->setEnabled(false);
  std::string message;
  bool counts = false;
  const std::string exportFolder = shell::ExportFolderFrom(shell::Glob().settings.expDat);
  if (source_->currentText() == kFromServer) {
    for (const std::string& name : DOWNWUX("T")) {
      QCoreApplication::processEvents();
      const exchange::WuxImportResult r = exchange::ImportWuxFile(exportFolder + name);
      // Of several files, the last message that is not empty is the one shown, while a single file
      // of counts is enough to set the mark.
      if (!r.message.empty()) message = r.message;
      counts = counts || r.inventoryCheck;
      QCoreApplication::processEvents();
    }
  } else {
    // Files come from other companies: every exchange file, whoever wrote it.
    const std::string pattern = "wuxx*.txt";
    if (std::optional<std::string> path = rt::Messages().ChooseOpenFile("Importazione Dati", exportFolder, pattern)) {
      const exchange::WuxImportResult r = exchange::ImportWuxFile(*path);
      counts = r.inventoryCheck;
      // A file that was chosen must report something, so an empty message becomes a reading error.
      // A cancelled choice skips this block, leaves the message empty and shows nothing.
      message = r.message.empty() ? "Errore in lettura del file: " + *path + " !" : r.message;
      QCoreApplication::processEvents();
    }
  }
  importa_->setEnabled(true);
  abbandona_->setEnabled(true);
  if (!message.empty()) rt::Messages().Show(rt::MessageKind::Information, "Scambio dati KVX", message);
  // Counts sent by another site are taken in the inventory check window.
  if (counts && InventoryCheckOpener()) InventoryCheckOpener()(parentWidget());
  return message;
}

void SetInventoryCheckOpener(std::function<void(QWidget* owner)> open) { InventoryCheckOpener() = std::move(open); }

void OpenImporwux(QWidget* owner) {
  IMPORWUX dialog(owner);
  dialog.exec();
}

}  // namespace online
