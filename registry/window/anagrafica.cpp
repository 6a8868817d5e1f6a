#include "registry/window/anagrafica.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include "base/setdiz.h"
#include "registry/window/anafind.h"
#include "registry/window/anagraficaform.h"
#include "registry/window/stampaana.h"
#include "registry/window/window_text.h"

namespace registry {
namespace {

using window_text::TermQ;

// F7 is named by the print button's tooltip but is no key of the window.
std::vector<ui::ListWindow::ButtonSpec> Buttons() {
  return {{"AIUTO", TermQ(1), "", true},
          {"FIND", "Ricereca approfondita", "LENTE", true, -1},
          {"STAMPA", "F7 - " + TermQ(6), "", false, -1},
          {"NUOVO", TermQ(2)},
          {"MODIFICA", TermQ(3), "", false, 0, true},
          {"ELIMINA", TermQ(4), "", false, 0, true},
          {"ABBANDONA", TermQ(5)}};
}

}  // namespace

ANAGRAFICA::ANAGRAFICA(Kind start, std::unique_ptr<ANAGRAFI> table, QWidget* parent)
    : ui::ListWindow(TermQ(31), nullptr, Buttons(), parent), kind_(start), tabs_(new QTabBar(this)) {
  setObjectName("ANAGRAFICA");
  if (!table) table = std::make_unique<ANAGRAFI>();
  table_ = table.get();
  Use(std::move(table));
  Browser()->SetServer(table_);
  Browser()->AddColumn(gui::DataColumn::Field("NOME", shell::Term(45), 33));
  Browser()->AddColumn(gui::DataColumn::Field("PIVA", shell::Term(46), 12));
  Browser()->AddColumn(gui::DataColumn::Field("TEL", "Tel.", 14));
  Browser()->AddColumn(gui::DataColumn::Field("EMAIL", "E-Mail", 27));
  Browser()->AddColumn(gui::DataColumn::Field("CITTA", shell::Term(47), 21));
  Browser()->AddColumn(gui::DataColumn::Field("PROV", "Prov.", 5));
  connect(Browser(), &gui::DataBrowser::cellDoubleClicked, this, [this] { RunOperation("MODIFICA"); });

  tabs_->setObjectName("TCANAGRAFICA");
  for (const TabView& tab : kTabs) tabs_->addTab(TermQ(tab.term));
  AboveBrowser()->addWidget(tabs_);

  auto* searchRow = new QHBoxLayout;
  BelowBrowser()->addLayout(searchRow);
  cnome_ = AddSearchBox("CNOME", static_cast<int>(kNomeWidth), true, searchRow);
  cpiva_ = AddSearchBox("CPIVA", 11, false, searchRow);
  cpiva_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), cpiva_));
  cnome_->setAccessibleName(TermQ(45));
  cpiva_->setAccessibleName(TermQ(46));
  searchRow->setStretch(0, 3);
  searchRow->setStretch(1, 1);
  searchRow->addStretch(2);

  SetHelpTopic("ANAGRAFICA");

  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(TabIndex(start == Kind::kCustomers || start == Kind::kSuppliers ? start : Kind::kAll));
  }
  connect(tabs_, &QTabBar::currentChanged, this, [this] { FILTRA(); });
  // The tab strip is out of the search boxes' way in the tab chain: the
  // list base's tab keys (Ctrl+Tab, Ctrl+PageDown and back) change the tab
  // from wherever the focus is.
  FILTRA();
}

void ANAGRAFICA::FILTRA() {
  table_->SuspendNotification();
  const TabView& tab = kTabs[tabs_->currentIndex()];
  kind_ = tab.kind;
  ApplyTab(*table_, kind_);
  cpiva_->setEnabled(tab.vatSearch);
  table_->ResetNotification();
  Browser()->Refresh();
  search_ = false;
  cnome_->setFocus();
  cnome_->clear();
  cpiva_->clear();
  search_ = true;
  UpdateButtons();
}

bool ANAGRAFICA::OnSearch(const std::string& name, const QString& text) {
  if (!search_) return true;
  const std::string typed = text.toStdString();
  if (name == "CNOME") {
    return SeekName(*table_, kind_, typed);
  }
  if (name == "CPIVA") {
    if (kind_ != Kind::kAll) {
      // Only the view changes: buttons and keys stay as the last filter set them.
      const QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(TabIndex(Kind::kAll));
      kind_ = Kind::kAll;
      cpiva_->setFocus();
      cpiva_->end(false);
    }
    return SeekVat(*table_, typed);
  }
  return true;
}

void ANAGRAFICA::EDITFORM(int mode) {
  if (mode == 2 && table_->Eof()) return;
  std::string stored;
  {
    ANAGRAFICAFORM form(this, *table_, kind_, mode);
    form.exec();
    if (form.StoredAny()) stored = form.StoredName();
  }
  if (stored.empty()) {
    Browser()->Refresh();
    return;
  }
  // Something was stored (a save, or a first save and then the abandon):
  // the list's own view again, on that subject when the view shows it.
  FILTRA();
  const db::DbState top = table_->SaveState();
  if (!table_->Seek(kind_ == Kind::kAll ? stored : "X" + stored)) table_->RestoreState(top);
}

void ANAGRAFICA::ELIMINA() {
  if (DeleteSubject(*table_, kind_) == DeleteOutcome::kDeleted) Browser()->Refresh();
}

void ANAGRAFICA::FIND() { OpenAnafind(this); }

void ANAGRAFICA::STAMPA() {
  ANAGRAFICA_STAMPA(this, *table_);
  // The tab's own view again, on the subject the list stood on.
  const bool onSubject = !table_->Eof();
  const uint32_t recno = table_->RecNo();
  FILTRA();
  if (onSubject) table_->GoTo(recno);
}

bool ANAGRAFICA::RunOwnOperation(const std::string& name) {
  if (name != "FIND") return false;
  FIND();
  return true;
}

void OpenAnagraficaWindow(QMdiArea* area, Kind start) {
  (new ANAGRAFICA(start))->ExecModal(area != nullptr ? area->window() : nullptr);
}

}  // namespace registry
