/*
 * Lists the other movements in a browser with tabs, two toggling filters and three search boxes.
 * Tabs, filter buttons, the form's callback and the automatic closing all end in FILTRA, which
 * applies the party scope, places the cursor and refreshes captions and pictures. The state they
 * share is filter_ for the toggles, nrecgoto_ for the record to return to, and side_ and kind_ for
 * the form. A tab or group filter has to be set on the table before FILTRA runs.
 */
#include "documents/lists/movialtri.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include "base/globals.h"
#include "base/setdiz.h"
#include "documents/autodoc/autodoc.h"
#include "documents/form/conversion_note.h"
#include "documents/lists/multige.h"
#include "platform/rt/text.h"
#include "ui/images.h"

namespace documents::lists {
namespace {

std::vector<ui::ListWindow::ButtonSpec> MovialtriButtons() {
  // Without an installed form opener, the flag passed to NUOVO and MODIFICA is false; EDITFORM
  // tests for the opener again itself.
  const bool forms = FormOpenerInstalled();
  return {{"AIUTO", "Aiuto", "", true},
          {"AUTOGE", "Chiusura automatica documenti", "GESTIONE", true, -1},
          // The filters take no key, as on the document lists.
          {"UNO_TUTTI_DOC", "Documenti correlati", "UNODOC", false, ui::ListWindow::kNoKey, true},
          {"UNO_TUTTI", "Documenti del soggetto selezionato", "UNO", false, ui::ListWindow::kNoKey, true},
          {"NUOVO", "Nuovo documento", "", false, 0, false, forms},
          {"MODIFICA", "Visualizza dettaglio", "", false, 0, true, forms},
          {"ELIMINA", "Elimina documento", "", false, 0, true},
          {"ABBANDONA", "Abbandona"}};
}

}  // namespace

MOVIALTRI::MOVIALTRI(std::unique_ptr<MOVIDOC> table, QWidget* parent)
    : ui::ListWindow(shell::Glob().languageNumber > 1 ? "Otras Operaciones" : "Movimenti Diversi", nullptr, MovialtriButtons(),
                     parent),
      tabs_(new QTabBar(this)) {
  setObjectName("MOVIALTRI");
  caption_ = windowTitle();
  if (!table) table = std::make_unique<MOVIDOC>();
  // The pointer is taken before ownership moves to Use; the window works through table_ from then
  // on.
  table_ = table.get();
  Use(std::move(table));
  gui::DataBrowser* browser = Browser();
  browser->SetServer(table_);
  browser->AddColumn(gui::DataColumn::Field("DATAPROT", shell::Term(140), 9));
  browser->AddColumn(gui::DataColumn::Computed(
                         "N_DOC", [](const db::DbServer& r) { return db::Value(N_DOC(r)); }, "n° Doc.", 11)
                         .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  browser->AddColumn(gui::DataColumn::Field("DATADOC", shell::Term(141), 9));
  browser->AddColumn(gui::DataColumn::Field("DCAUSAL", shell::Term(143), 35));
  browser->AddColumn(gui::DataColumn::Computed(
      "VIEW_TO", [](const db::DbServer& r) { return db::Value(VIEW_TO(r)); }, shell::Term(31), 41));
  browser->AddColumn(gui::DataColumn::Field("STATO", " ", 3).SetColorHook(StateColors));

  tabs_->setObjectName("TCAMOVI");
  const bool spanish = shell::Glob().languageNumber > 1;
  // The captions must stand in the order of OtherTab, because the tab's index is cast straight to
  // it.
  for (const char* caption : spanish ? std::vector<const char*>{"Todos", "Recibidos", "Enviados", "Otros"}
                                     : std::vector<const char*>{"Tutti", "Ricevuti", "Emessi", "Altri"}) {
    tabs_->addTab(caption);
  }
  AboveBrowser()->addWidget(tabs_);
  auto* searchRow = new QHBoxLayout;
  BelowBrowser()->addLayout(searchRow);
  cnumdoc_ = AddSearchBox("CNUMDOC", kDocNumberWidth, true, searchRow);
  ccausale_ = AddSearchBox("CCAUSALE", 30, true, searchRow);
  cnome_ = AddSearchBox("CNOME", 30, true, searchRow);
  cnumdoc_->setAccessibleName("Numero documento");
  ccausale_->setAccessibleName("Causale");
  cnome_->setAccessibleName("Anagrafica");
  searchRow->setStretch(0, 1);
  searchRow->setStretch(1, 3);
  searchRow->setStretch(2, 4);
  SetHelpTopic("Movimenti diversi");
  // Connected only now because adding the first tab already changes the current index, and FILTRA
  // needs the search boxes to exist.
  connect(tabs_, &QTabBar::currentChanged, this, [this] {
    ApplyOtherTab(*table_, static_cast<OtherTab>(tabs_->currentIndex()));
    FILTRA();
  });
  FILTRA();
}

void MOVIALTRI::SetPicture(const std::string& button, const std::string& picture) {
  QPushButton* b = Button(button);
  b->setProperty("picture", QString::fromStdString(picture));
  b->setIcon(QIcon(ui::LoadImage(picture)));
}

// Brings list, title and buttons in line with filter_. Notifications are held while the cursor
// moves and sent once at the end.
void MOVIALTRI::FILTRA() {
  table_->SuspendNotification();
  // Clearing a box can set off a search; while searching_ is false OnSearch returns at once and
  // the cursor stays put.
  searching_ = false;
  cnome_->clear();
  cnumdoc_->clear();
  searching_ = true;
  ApplyScope(*table_, OtherScope(filter_.cfiltsog));
  // The wanted record is used once and then forgotten, so later calls go to the bottom of the list
  // again.
  if (nrecgoto_ != 0) {
    table_->GoTo(nrecgoto_);
    nrecgoto_ = 0;
  } else {
    table_->GoBottom();
  }
  table_->ResetNotification();
  table_->NotifyFileChanged();
  Browser()->Refresh();
  SetPicture("UNO_TUTTI", filter_.partyPicture);
  SetPicture("UNO_TUTTI_DOC", filter_.relatedPicture);
  setWindowTitle(caption_ + QString::fromStdString(FilterCaption(filter_)));
  UpdateButtons();
}

// Moves to the first tab with its signal blocked, so neither the tab's filter nor FILTRA runs. The
// caller must set the table's filter itself.
void MOVIALTRI::SelectAll() {
  const QSignalBlocker block(tabs_);
  tabs_->setCurrentIndex(static_cast<int>(OtherTab::kAll));
}

void MOVIALTRI::UNO_TUTTI() {
  if (table_->Eof()) return;
  // The list is rebuilt only when the toggle reports a change.
  if (ToggleParty(filter_, table_->NOME())) FILTRA();
}

void MOVIALTRI::UNO_TUTTI_DOC() {
  if (table_->Eof()) return;
  if (!ToggleOtherRelated(filter_, table_->IDENTIPROT())) return;
  // The group is shown whole, over every tab.
  SelectAll();
  if (filter_.RelatedActive()) {
    ApplyGroupFilter(*table_);
  } else {
    table_->ClearFilter();
  }
  FILTRA();
}

// Opens the form on the current movement, or on a new one for mode 0, which is the only mode that
// works on an empty list.
void MOVIALTRI::EDITFORM(int mode) {
  if (!FormOpenerInstalled()) return;
  if (mode != 0 && table_->Eof()) return;
  FormArgs args;
  args.mode = mode;
  args.owner = this;
  args.ownerName = "MOVIALTRI";
  // The callback holds this window, so it must not be called after the window is gone.
  args.filtra = [this](uint32_t recno) {
    nrecgoto_ = recno;
    FILTRA();
  };
  if (mode > 0) {
    const std::string causale = table_->CAUSALE();
    // The second and third letters of the causale give side and kind: "BVD" gives "V" and "D". A
    // new document uses the values left by the last movement opened or deleted.
    side_ = rt::SubStr(causale, 2, 1);
    kind_ = rt::SubStr(causale, 3, 1);
    args.comprot = table_->COMPROT();
    args.recno = table_->RecNo();
  }
  args.side = side_;
  args.kind = kind_;
  // Set before the form opens, so that the next FILTRA returns to the movement being edited.
  nrecgoto_ = args.recno;
  OpenDocumentForm(*table_, args);
}

// Does not go through FILTRA, so the search boxes and the filter stay as they are.
void MOVIALTRI::ELIMINA() {
  if (table_->Eof()) return;
  const std::string causale = table_->CAUSALE();
  side_ = rt::SubStr(causale, 2, 1);
  kind_ = rt::SubStr(causale, 3, 1);
  // The causale and record number are read beforehand, because the deletion may move the table;
  // the number is the starting point for finding the next movement.
  const uint32_t deleted = table_->RecNo();
  if (!form::DeleteDocument(*table_, rt::SubStr(causale, 1, 1), side_, kind_)) return;
  // The list stands on the movement that followed the deleted one, so that
  // the next F6 is asked about the movement the clerk sees next in the
  // list, not about the one above it; on the last when none followed.
  table_->SuspendNotification();
  if (table_->GoTo(deleted)) table_->Skip(1);
  if (table_->Eof()) table_->GoBottom();
  table_->ResetNotification();
  table_->NotifyFileChanged();
  Browser()->Refresh();
  UpdateButtons();
}

void MOVIALTRI::AUTOGE() {
  form::RepairConversionsOnOpening();  // the conversions stopped programs left, undone first
  AUTODOC(this, *table_, 'A', ' ', ListHandOff(), {}, AskMultige);
  QApplication::processEvents();
  SelectAll();
  // SelectAll does not touch the table's filter, so it is cleared here to match the tab now shown.
  // The party scope in filter_ remains and FILTRA applies it again.
  table_->ClearFilter();
  FILTRA();
}

// Returns false for a name that is not one of this window's own operations.
bool MOVIALTRI::RunOwnOperation(const std::string& name) {
  if (name == "UNO_TUTTI") {
    UNO_TUTTI();
  } else if (name == "UNO_TUTTI_DOC") {
    UNO_TUTTI_DOC();
  } else if (name == "AUTOGE") {
    AUTOGE();
  } else {
    return false;
  }
  return true;
}

// Moves the cursor to the match for the typed text and reports whether there was one. A box name
// other than CNUMDOC and CNOME searches by causale.
bool MOVIALTRI::OnSearch(const std::string& name, const QString& text) {
  if (!searching_) return true;
  const OtherSearch field =
      name == "CNUMDOC" ? OtherSearch::kNumber : name == "CNOME" ? OtherSearch::kName : OtherSearch::kCausale;
  table_->SuspendNotification();
  const bool found = SearchOther(*table_, field, text.toStdString());
  table_->ResetNotification();
  Browser()->Refresh();
  return found;
}

// Without an area the list opens as a window of its own.
void OpenMovialtri(QMdiArea* area) {
  auto* list = new MOVIALTRI();
  if (area != nullptr) {
    list->ShowInArea(area);
  } else {
    list->show();
  }
}

}  // namespace documents::lists
