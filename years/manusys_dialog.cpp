/*
 * Shows the maintenance options and runs what was chosen. Each box passes its toggles to the
 * MANUSYS object, which holds the rules, and Sync copies that object's state back into the boxes.
 * The start button closes the dialog only when AVVIA reports work to do. MANUTENZIONE then takes
 * the frozen choice, binds each task to its function and hands both to RunMaintenance. The
 * structure dump is separate and does not touch the choice.
 */
#include "years/manusys_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/creaindici.h"
#include "data/leggidb.h"
#include "ui/images.h"
#include "warehouse/stock/giniz.h"
#include "warehouse/stock/inventario.h"
#include "years/delexp.h"
#include "years/verifatt.h"

namespace years {

// The check boxes have the dialog as parent, so Qt deletes them with it and the raw pointers need
// no cleanup.
ManusysDialog::ManusysDialog(QWidget* owner)
    : QDialog(owner),
      indici_(new QCheckBox("Ricostruzione indici", this)),
      delexp_(new QCheckBox("Vuota la cartella di esportazione dati", this)),
      giacenze_(new QCheckBox("Verifica magazzino", this)),
      totCliFo_(new QCheckBox("Totali Clienti/Fornitori", this)),
      giaIni_(new QCheckBox("Verifica giacenza iniziale e totali Clienti/Fornitori anno precedente", this)),
      start_(ui::MakeImageButton(this, "AVVIA", ui::ESEGUI(), "Conferma l' operazione")),
      cancel_(ui::MakeImageButton(this, "ANNULLA", ui::ABBANDONA(), "Abbandona")),
      dump_(new QPushButton("Struttura archivi...", this)) {
  setObjectName("MANUSYS");
  setWindowTitle("Manutenzione Archivi");
  setModal(true);
  indici_->setObjectName("CBINDICI");
  delexp_->setObjectName("CBDELEXP");
  giacenze_->setObjectName("CBGIACENZE");
  totCliFo_->setObjectName("CBTOTCLIFO");
  giaIni_->setObjectName("CBGIAINI");
  dump_->setObjectName("LEGGIDB");
  dump_->setToolTip("Scrive la struttura degli archivi di una cartella nel file struf.txt");
  for (QCheckBox* box : {delexp_, giaIni_}) {
    box->setStyleSheet("QCheckBox { white-space: normal; }");
  }
  auto* group = new QGroupBox(this);
  auto* buttons = new QHBoxLayout(group);
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  for (QCheckBox* box : {indici_, delexp_, giacenze_, totCliFo_, giaIni_}) layout->addWidget(box);
  layout->addWidget(dump_);

  connect(indici_, &QCheckBox::toggled, this, [this](bool on) { logic_.SetIndici(on); });
  connect(delexp_, &QCheckBox::toggled, this, [this](bool on) { logic_.SetDelexp(on); });
  connect(giacenze_, &QCheckBox::toggled, this, [this](bool on) {
    logic_.SetGiacenze(on);
    // Unticking the stock box also clears and disables the previous-year box, so the widgets must
    // be refreshed after this change.
    Sync();
  });
  connect(totCliFo_, &QCheckBox::toggled, this, [this](bool on) { logic_.SetTotCliFo(on); });
  connect(giaIni_, &QCheckBox::toggled, this, [this](bool on) { logic_.SetGiaIni(on); });
  connect(start_, &QPushButton::clicked, this, &ManusysDialog::OnStart);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(dump_, &QPushButton::clicked, this, &ManusysDialog::OnDump);
  // Enter confirms, as the dialog's own button does; the dump is only
  // reached on purpose.
  dump_->setAutoDefault(false);
  start_->setDefault(true);
  // New check boxes are unticked while MANUSYS begins with four options on; this first call brings
  // them into line.
  Sync();
  start_->setFocus();
}

// Searches by the object names set in the constructor; an unknown name gives null.
QCheckBox* ManusysDialog::Box(const char* name) const { return findChild<QCheckBox*>(name); }

void ManusysDialog::Sync() {
  const MaintenanceChoice& b = logic_.Boxes();
  const std::pair<QCheckBox*, bool> states[] = {
      {indici_, b.indici}, {delexp_, b.delexp}, {giacenze_, b.giacenze}, {totCliFo_, b.totCliFo}, {giaIni_, b.giaIni}};
  for (const auto& [box, on] : states) {
    // Without the blocker setChecked would emit toggled and call the setters again, and through
    // the stock box Sync itself.
    const QSignalBlocker quiet(box);
    box->setChecked(on);
  }
  giaIni_->setEnabled(logic_.GiaIniEnabled());
}

void ManusysDialog::OnStart() {
  // With only the export folder ticked AVVIA returns false, and the dialog stays open for another
  // choice.
  if (logic_.AVVIA()) accept();
}

void ManusysDialog::OnDump() { DumpStructure(this); }

void DumpStructure(QWidget* owner) {
  const QString chosen = QFileDialog::getExistingDirectory(owner, "Cartella degli archivi da descrivere",
                                                           QString::fromStdString(shell::Glob().yearFolder));
  // The path is empty when the user cancels. Leaving here also makes back() below valid.
  if (chosen.isEmpty()) return;
  std::string folder = chosen.toStdString();
  if (folder.back() != '/') folder += '/';
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const data::DumpResult result = data::LEGGIDB(folder);
  // Override cursors stack, so each one set needs its own restore; it comes before the messages
  // and the early return.
  QApplication::restoreOverrideCursor();
  if (!result.written) {
    shell::ERROR("Impossibile scrivere il file " + folder + "struf.txt");
    return;
  }
  std::string text = "Struttura di " + std::to_string(result.tables) + " archivi scritta in " + folder + "struf.txt";
  if (!result.skipped.empty()) {
    text += "\rFile esclusi (non archivi del programma o in uso):";
    for (const std::string& name : result.skipped) text += " " + name;
  }
  shell::IMSG(text);
}

void MANUTENZIONE(QWidget* owner, const std::function<void()>& closeChildren) {
  if (closeChildren) closeChildren();
  ManusysDialog dialog(owner);
  dialog.exec();
  // Only AVVIA sets this flag, so after a cancel it is false and nothing runs. The dialog object
  // outlives exec(), which keeps its choice readable below.
  if (!dialog.Logic().Started()) return;
  MaintenanceTasks tasks;
  tasks.indici = [] { data::CREAINDICI(); };
  tasks.delexp = [] {
    // The folders are determined when the task runs, not when it is bound.
    const DelexpReport report = DELEXP(CurrentDelexpFolders());
    if (!report.refusal.empty()) shell::WARNING(report.refusal);
  };
  tasks.giacini = [] { warehouse::GIACINI(); };
  tasks.inventario = [] { warehouse::INVENTARIO(); };
  tasks.verifatt = [] {
    const VerifattReport report = VERIFATT();
    if (const std::string text = SkippedSubjectsText(report); !text.empty()) shell::WARNING(text);
  };
  // The tasks run on the interface thread, so the windows can repaint between them only if events
  // are processed here.
  tasks.between = [] { QApplication::processEvents(); };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RunMaintenance(dialog.Logic().Choice(), tasks);
  QApplication::restoreOverrideCursor();
}

}  // namespace years
