/*
 * Shows the documents of one side, sales ("V") or purchases ("A"), one page per tab, and runs
 * commands on the selected one. The tab and the filter state decide the view; FILTRA turns them
 * into an order and scope on the table, chooses the record to stand on and redraws once. Toggles,
 * deletion and the form's callback change that state first and then call FILTRA. The document
 * form, the reprint and the reports are reached through callbacks shared by all lists, and the
 * commands that need a missing one do nothing.
 */
#include "documents/lists/movimenti.h"

#include <QApplication>
#include <cstdio>
#include <fstream>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/setdiz.h"
#include "documents/autodoc/autodoc.h"
#include "documents/form/conversion_note.h"
#include "documents/lists/compilaord.h"
#include "documents/lists/fattazubo.h"
#include "documents/lists/impoloyv.h"
#include "documents/store/boxnomefatt.h"
#include "documents/store/kinds.h"
#include "pdf/propfile.h"
#include "pdf/run_printers.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "tables/core/aliiva_logic.h"
#include "ui/after_command.h"
#include "ui/images.h"

namespace documents::lists {
namespace {

// Built on first use, so the opener can be set at any point of the startup; every list shares this
// one.
DocumentFormOpener& FormOpener() {
  static DocumentFormOpener opener;
  return opener;
}

ListHooks& Hooks() {
  static ListHooks hooks;
  return hooks;
}

bool& NatureFlag() {
  static bool missing = false;
  return missing;
}

QString TermQ(int row) { return QString::fromStdString(shell::Term(row)); }

// Columns of the browser, in their order.
enum Column { kProtocolDate, kNumber, kDocDate, kName, kAmount, kPa, kState };

// The opener is looked up while the list is being built, so it must be installed before: a list
// already open keeps the New and Open it was given.
std::vector<ui::ListWindow::ButtonSpec> MovimentiButtons() {
  const bool forms = static_cast<bool>(FormOpener());
  return {{"AIUTO", TermQ(1), "", true},
          {"READBC", "Scansione terminale", "BCPALM", true, -1},
          {"COMPILAO", "Ordina articoli sottoscorta", "ESEGUI", true, -1},
          {"FATTURAZIONE", TermQ(139), "GESTIONE", true, -1, true},
          // The filters take no key: one pressed in the document form just
          // as it closed would narrow the list unseen.
          {"UNO_TUTTI_DOC", "Documenti correlati", "UNODOC", false, ui::ListWindow::kNoKey, true},
          {"UNO_TUTTI", "Documenti del soggetto selezionato", "UNO", false, ui::ListWindow::kNoKey, true},
          {"NUOVO", TermQ(2), "", false, 0, false, forms},
          {"MODIFICA", TermQ(3), "", false, 0, true, forms},
          {"ELIMINA", TermQ(4), "", false, 0, true},
          {"ABBANDONA", TermQ(5)}};
}

}  // namespace

// Only the first letter counts: "R" is red, "V" green, "G" yellow, "Z" black. An empty value,
// another type or any other letter keeps the default colours.
gui::CellColors StateColors(const db::Value& value, const db::DbServer&) {
  const auto* s = std::get_if<std::string>(&value);
  if (s == nullptr || s->empty()) return {};
  QColor c;
  switch ((*s)[0]) {
    case 'R': c = Qt::red; break;
    case 'V': c = Qt::green; break;
    case 'G': c = Qt::yellow; break;
    case 'Z': c = Qt::black; break;
    default: return {};
  }
  return {c, c};
}

void SetDocumentFormOpener(DocumentFormOpener opener) { FormOpener() = std::move(opener); }
void SetListHooks(ListHooks hooks) { Hooks() = std::move(hooks); }
// The reference points into the shared hooks, so a later SetListHooks changes what its holder
// sees.
const AutoDocHandOff& ListHandOff() { return Hooks().autodocHandOff; }
bool FormOpenerInstalled() { return static_cast<bool>(FormOpener()); }
void OpenDocumentForm(MOVIDOC& table, const FormArgs& args) {
  if (FormOpener()) FormOpener()(table, args);
}
// This flag and the generic codes are read when a sales list is built, so both must be set before
// it opens to appear in its warning.
void SetMissingNature(bool missing) { NatureFlag() = missing; }
bool MissingNature() { return NatureFlag(); }
static std::vector<std::string>& GenericCodes() {
  static std::vector<std::string> codes;
  return codes;
}
void SetGenericNatures(std::vector<std::string> codes) { GenericCodes() = std::move(codes); }
const std::vector<std::string>& GenericNatures() { return GenericCodes(); }

// The base class is built before side_ takes the string, so the title may still read the
// parameter; the body must use side_, as the parameter has been moved from.
MOVIMENTI::MOVIMENTI(std::string side, std::unique_ptr<MOVIDOC> table, QWidget* parent)
    : ui::ListWindow(side == "V" ? TermQ(132) : TermQ(131), nullptr, MovimentiButtons(), parent),
      side_(std::move(side)),
      tabs_(new QTabBar(this)) {
  setObjectName("MOVIMENTI");
  caption_ = windowTitle();
  if (!table) table = std::make_unique<MOVIDOC>();
  // The plain pointer is taken before Use receives the ownership; it is good only as long as the
  // window holds its table.
  table_ = table.get();
  Use(std::move(table));
  gui::DataBrowser* browser = Browser();
  browser->SetServer(table_);
  // Columns are added in the order of the Column enum, whose values serve as column indexes when
  // hiding and sizing. A column added or moved here must change there too.
  browser->AddColumn(gui::DataColumn::Field("DATAPROT", shell::Term(140), 9));
  browser->AddColumn(gui::DataColumn::Computed(
      "N_DOC", [](const db::DbServer& r) { return db::Value(N_DOC(r)); }, "n° Doc.", 11)
                         .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  browser->AddColumn(gui::DataColumn::Field("DATADOC", shell::Term(141), 9));
  browser->AddColumn(gui::DataColumn::Computed(
      "VIEW_TO", [](const db::DbServer& r) { return db::Value(VIEW_TO(r)); },
      shell::Term(side_ == "V" ? 32 : 34), 68));
  browser->AddColumn(gui::DataColumn::Computed(
                         "CALC_IMPORTO", [](const db::DbServer& r) { return db::Value(CALC_IMPORTO(r)); },
                         shell::Term(142), 15)
                         .SetPicture("999,999,999.99")
                         .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  browser->AddColumn(gui::DataColumn::Field("NPROGPA", "P.A.", 6).SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  browser->AddColumn(gui::DataColumn::Field("STATO", " ", 3).SetColorHook(StateColors));

  tabs_->setObjectName("TCMOVIMENTI");
  // The captions follow the order of the Tab values, since CurrentTab casts the tab's index
  // straight to Tab.
  for (const QString& caption : {TermQ(135), TermQ(136), TermQ(137), TermQ(138),
                                 QString(side_ == "A" ? "Pagamenti" : "Incassi")}) {
    tabs_->addTab(caption);
  }
  AboveBrowser()->addWidget(tabs_);

  auto* searchRow = new QHBoxLayout;
  BelowBrowser()->addLayout(searchRow);
  cnumdoc_ = AddSearchBox("CNUMDOC", kDocNumberWidth, true, searchRow);
  cnome_ = AddSearchBox("CNOME", 30, true, searchRow);
  cnumdoc_->setAccessibleName("Numero documento");
  cnome_->setAccessibleName(side_ == "V" ? TermQ(32) : TermQ(34));
  // The number box takes one part of the row's spare width and the name box four.
  searchRow->setStretch(0, 1);
  searchRow->setStretch(1, 4);
  SetHelpTopic("Movimenti");

  // Ctrl+Tab and Ctrl+PgDn/PgUp change the tab from wherever the focus is.
  auto step = [this](int by) {
    const int n = tabs_->count();
    // Adding n before the remainder makes the step wrap backwards too: with five tabs, one back
    // from 0 is (0 - 1 + 5) % 5 = 4.
    tabs_->setCurrentIndex((tabs_->currentIndex() + by + n) % n);
  };
  // Ctrl+Shift+Tab matches two of these keys on a desktop (Backtab, and Tab
  // with Shift): Qt hands such a press to one of them as ambiguous.
  const auto turn = [this, step](const QKeySequence& keys, int by) {
    auto* shortcut = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [step, by] { step(by); });
    connect(shortcut, &QShortcut::activatedAmbiguously, this, [step, by] { step(by); });
  };
  for (const QKeySequence& keys : {QKeySequence(QKeySequence::NextChild), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
    turn(keys, 1);
  }
  for (const QKeySequence& keys : {QKeySequence(QKeySequence::PreviousChild), QKeySequence(Qt::CTRL | Qt::Key_PageUp),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)}) {
    turn(keys, -1);
  }

  // The list opens on the Invoices page with the full column set.
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(static_cast<int>(Tab::kInvoices));
  }
  // The P.A. column is the sales invoices' and credit notes' only.
  Browser()->setColumnHidden(kPa, true);
  // Must agree with the column just hidden, because SetColumnSet returns at once when the wanted
  // set equals this flag.
  compact_ = true;
  // Connected after the opening page is chosen, so building the list runs FILTRA once, below. A
  // change of page forgets the record to return to, and the new page opens on its last record.
  connect(tabs_, &QTabBar::currentChanged, this, [this] {
    nrecgoto_ = 0;
    FILTRA();
  });
  FILTRA();
  cnome_->setFocus();
  // Only the sales list in language 1 warns, and only when NatureWarning has a text to show.
  if (side_ == "V" && shell::Glob().languageNumber == 1) {
    if (const std::string warning = tables::NatureWarning(MissingNature(), GenericNatures()); !warning.empty())
      shell::WARNING(warning);
  }
}

Tab MOVIMENTI::CurrentTab() const { return static_cast<Tab>(tabs_->currentIndex()); }

bool MOVIMENTI::PaColumnShown() const { return !Browser()->isColumnHidden(kPa); }

// An unknown button is ignored. An empty tooltip changes the picture alone and keeps the tooltip
// and accessible name in place, as FILTRA does for the two filter buttons.
void MOVIMENTI::SetPicture(const std::string& button, const std::string& picture, const QString& tooltip) {
  QPushButton* b = Button(button);
  if (b == nullptr) return;
  b->setProperty("picture", QString::fromStdString(picture));
  b->setIcon(QIcon(ui::LoadImage(picture)));
  if (!tooltip.isEmpty()) {
    // The tooltip names the button's own key, whatever key its text named.
    if (tooltip == "non ancora disponibile") {
      b->setToolTip(tooltip);
    } else {
      SetButtonTooltip(button, tooltip);
    }
    b->setAccessibleName(tooltip);
  }
}

// The compact set hides the P.A. column and gives the name column 68 characters, the full set 67.
// An unchanged set returns early, so FILTRA can call this on every run.
void MOVIMENTI::SetColumnSet(bool compact) {
  if (compact == compact_) return;
  compact_ = compact;
  Browser()->setColumnHidden(kPa, compact);
  Browser()->SetColumnWidthChars(kName, compact ? 68 : 67);
}

// Rebuilds the whole view from the tab, filter_ and the record to return to. Notifications stay
// suspended while the scope and position change, so the browser does not follow the steps in
// between.
void MOVIMENTI::FILTRA() {
  table_->SuspendNotification();
  const Tab tab = CurrentTab();
  // Class and kind are kept for the commands: search, deletion, the form and the reprint use these
  // members, which are right only after FILTRA has run for the current tab.
  ctdoc_ = ClassOf(tab);
  cgendoc_ = KindOf(tab);
  const QString print = "F7 - " + TermQ(6) + " ";
  if (tab == Tab::kOrders || tab == Tab::kDdt) {
    SetPicture("FATTURAZIONE", "GESTIONE", TermQ(139));
  } else {
    // The reprint and its reports belong to the document printing.
    SetPicture("FATTURAZIONE", "STAMPA", Hooks().reprint || Hooks().drawSummary ? print + TermQ(137) : QString("non ancora disponibile"));
  }
  QPushButton* compilao = Button("COMPILAO");
  // One button has two jobs: ordering under-stock items on the purchase orders page and reprinting
  // on the sales DDT page. Elsewhere it is hidden; COMPILAO tells the jobs apart by side alone.
  if (side_ == "A" && tab == Tab::kOrders) {
    compilao->setVisible(true);
    SetPicture("COMPILAO", "ESEGUI", "Ordina articoli sottoscorta");
  } else if (side_ == "V" && tab == Tab::kDdt) {
    compilao->setVisible(true);
    SetPicture("COMPILAO", "STAMPA", Hooks().reprint ? print + TermQ(136) : QString("non ancora disponibile"));
  } else {
    compilao->setVisible(false);
  }
  // Clearing the boxes would otherwise start a search through OnSearch; while the flag is false
  // OnSearch returns without touching the table.
  searching_ = false;
  cnumdoc_->clear();
  cnome_->clear();
  searching_ = true;

  // The scope comes before the move, since both GoToLive and GoBottom place the record within this
  // view.
  ApplyScope(*table_, ScopeFor(side_, tab, filter_.cfiltsog));
  if (nrecgoto_ != 0) {
    GoToLive(nrecgoto_, nrecback_);
    // The target serves once: the next FILTRA without a new one goes to the last record.
    nrecgoto_ = nrecback_ = 0;
  } else {
    table_->GoBottom();
  }
  // Notifications are switched on again before the change is announced, so the browser hears of
  // the finished view only.
  table_->ResetNotification();
  table_->NotifyFileChanged();
  // The purchase list is left out and so keeps the compact set from the constructor, with P.A.
  // hidden.
  if (side_ == "V") SetColumnSet(CompactColumns(tab));
  Browser()->Refresh();
  SetPicture("UNO_TUTTI", filter_.partyPicture);
  SetPicture("UNO_TUTTI_DOC", filter_.relatedPicture);
  // The title is rebuilt from the bare caption each time, so the words of earlier filters do not
  // pile up.
  setWindowTitle(caption_ + QString::fromStdString(FilterCaption(filter_)));
  UpdateButtons();
}

// True only for a live record that this page would show without the filter but not with it; a
// document of another page gives false and the filter stays. The table is left on the tested
// record, so the caller has to run FILTRA afterwards.
bool MOVIMENTI::HiddenByFilter(uint32_t recno) {
  if (recno == 0 || filter_.cfiltsog.empty()) return false;
  table_->SuspendNotification();
  const bool hidden = table_->GoTo(recno) && !table_->Eof() && !table_->Deleted() &&
                      PageShows(*table_, side_, CurrentTab(), "") &&
                      !PageShows(*table_, side_, CurrentTab(), filter_.cfiltsog);
  table_->ResetNotification();
  return hidden;
}

// Tries the wanted record, then the fallback, and takes the first that is live and on the page. If
// neither is, the record after the wanted one is used, or the last of the page. With 4, 5, 6 on
// the page, 5 deleted and no fallback, the list stands on 6.
void MOVIMENTI::GoToLive(uint32_t recno, uint32_t fallback) {
  // A record is gone from the page when deleted, and was never on it when
  // of another kind (a credit note made from an invoice of this page).
  const auto onPage = [this](uint32_t target) {
    return target != 0 && table_->GoTo(target) && !table_->Eof() &&
           PageShows(*table_, side_, CurrentTab(), filter_.cfiltsog);
  };
  for (const uint32_t target : {recno, fallback}) {
    if (onPage(target) && !table_->Deleted()) return;
  }
  // The loop may have left the table on the fallback, so the wanted record is looked up again
  // before stepping on from it.
  if (onPage(recno)) {
    table_->Skip(1);
  } else {
    table_->GoBottom();
  }
  // The step may end past the last record or on another deleted one; both cases fall to the
  // bottom.
  if (table_->Eof() || table_->Deleted()) table_->GoBottom();
}

// True when the selected record can still be used. If it was deleted, FILTRA moves the selection
// elsewhere and the result is false: the caller must stop, or it would act on a document the user
// did not choose.
bool MOVIMENTI::OnLiveRecord(uint32_t fallback) {
  if (table_->Eof()) return false;
  const uint32_t recno = table_->RecNo();
  if (table_->GoTo(recno) && !table_->Deleted()) return true;
  nrecgoto_ = recno;
  nrecback_ = fallback;
  FILTRA();
  return false;
}

// READBC belongs to the sales DDT page. FATTURAZIONE always works on orders and DDT, where it
// issues documents, but elsewhere needs a reprint or report hook; COMPILAO needs the reprint hook
// only on the sales side.
bool MOVIMENTI::Allowed(const std::string& name) const {
  const Tab tab = CurrentTab();
  if (name == "READBC") return side_ == "V" && tab == Tab::kDdt;
  const bool reports = Hooks().reprint || Hooks().drawSummary;
  if (name == "FATTURAZIONE") return tab == Tab::kOrders || tab == Tab::kDdt || reports;
  if (name == "COMPILAO") return side_ == "V" ? static_cast<bool>(Hooks().reprint) : true;
  return true;
}

// The party comes from the selected record, so an empty page does nothing. The view is rebuilt
// only if the toggle changed the filter.
void MOVIMENTI::UNO_TUTTI() {
  if (table_->Eof()) return;
  if (ToggleParty(filter_, table_->NOME())) FILTRA();
}

void MOVIMENTI::UNO_TUTTI_DOC() {
  if (table_->Eof()) return;
  if (ToggleRelated(filter_, table_->IDENTIPROT(), table_->A())) FILTRA();
}

// Mode 0 opens a new document, any other mode the selected one. The arguments carry a callback
// through which the form later tells the list which record to show.
void MOVIMENTI::EDITFORM(int mode) {
  if (!FormOpener()) return;
  if (mode != 0 && !OnLiveRecord()) return;
  FormArgs args;
  args.kind = cgendoc_;
  args.mode = mode;
  args.owner = this;
  args.ownerName = "MOVIMENTI";
  // Noted before the form opens, because the form works on this same table and may move it; 0
  // means that the page was empty.
  const uint32_t openedFrom = table_->Eof() ? 0 : table_->RecNo();
  args.filtra = [this, openedFrom](uint32_t recno) {
    // The document saved is shown: a filter that would hide it (a new
    // document of another group or party) is switched off.
    if (HiddenByFilter(recno)) ClearFilter(filter_);
    nrecgoto_ = recno;
    nrecback_ = openedFrom;
    FILTRA();
    // A form may write on after it told the list (an abandoned conversion
    // deletes its new document last, on the list's own table object): once
    // its command is over the list leaves a record it deleted. A list
    // closed meanwhile (its forms ended by its close, on the way out of the
    // program) has let its table go and shows nothing more.
    ui::AfterCommand(this, [this, openedFrom] {
      // The record the form was opened from is the fallback: if the new document is gone, the list
      // returns there when it can.
      if (Server() != nullptr) OnLiveRecord(openedFrom);
    });
  };
  if (mode == 0) {
    args.side = side_;
    // A payment is registered from the document it pays, never as a new
    // record of its own, whatever record the page shows (none on an empty page).
    if (ctdoc_ == "P") {
      shell::WARNING(std::string(side_ == "V" ? "L'incasso" : "Il pagamento") +
                     " deve essere registrato dal documento a cui si riferisce.");
      return;
    }
  } else {
    const std::string causale = table_->CAUSALE();
    // Positions count from 1: for an other movement (A "X") with causale "RAC" the side is the
    // second letter, "A". Other documents take the side of the list.
    args.side = table_->A() == "X" ? rt::SubStr(causale, 2, 1) : side_;
    // A document opens as what it is, whatever page it was reached from.
    if (IsDocumentCausale(causale)) args.kind = rt::SubStr(causale, 3, 1);
    args.comprot = table_->COMPROT();
    args.recno = table_->RecNo();
    args.payment = rt::SubStr(causale, 1, 1) == "P";
  }
  FormOpener()(*table_, args);
}

// When DeleteDocument returns false the filter and page stay as they are. After a deletion the
// filter is dropped and, with no record to return to, the list goes to the last one.
void MOVIMENTI::ELIMINA() {
  if (table_->Eof()) return;
  if (!form::DeleteDocument(*table_, ctdoc_, side_, cgendoc_)) {
    Browser()->Refresh();
    return;
  }
  ClearFilter(filter_);
  FILTRA();
}

// Mode 0 on the orders and DDT pages starts the batch issue; any other page or mode goes to the
// reprint dialog. Both ways put the table back in the state it had before.
void MOVIMENTI::FATTURAZIONE(int mode) {
  const Tab tab = CurrentTab();
  if (mode == 0 && (tab == Tab::kOrders || tab == Tab::kDdt)) {
    const db::DbState kept = table_->SaveState();
    // The batch issue works on stored documents only once the conversions
    // stopped programs left are undone.
    form::RepairConversionsOnOpening();
    AUTODOC(this, *table_, cgendoc_[0], side_[0], ListHandOff());
    QApplication::processEvents();
    // FILTRA renews the view after the issue but also moves to the last record; restoring the
    // saved state after it, not before, brings the user's position back.
    FILTRA();
    table_->SuspendNotification();
    table_->RestoreState(kept);
    table_->ResetNotification();
    Browser()->Refresh();
    return;
  }
  const db::DbState kept = table_->SaveState();
  RIFATT(mode);
  table_->SuspendNotification();
  table_->RestoreState(kept);
  table_->ResetNotification();
  Browser()->Refresh();
}

// Asks what to print, then either hands the chosen documents to the reprint hook or draws one of
// three reports. It may leave the table anywhere, because FATTURAZIONE saves and restores its
// state around the call.
void MOVIMENTI::RIFATT(int mode) {
  const ListHooks& hooks = Hooks();
  if (!hooks.reprint && !hooks.drawSummary) return;
  // The DDT reprint is the DDT page's: on any other page its key prints
  // that page's documents.
  const std::string kind = mode == 'R' && CurrentTab() == Tab::kDdt ? "D" : cgendoc_;
  FATTAZUBO dialog(this, side_, kind, BOXNOMEFATT(*table_, 0), pdf::Printers().GCDEFPRINTER,
                   static_cast<bool>(hooks.reprint), static_cast<bool>(hooks.drawSummary));
  dialog.exec();
  // No choice means the dialog was given up, and nothing is printed.
  if (!dialog.Choice()) return;
  const RifattChoice& c = *dialog.Choice();
  // The wait cursor covers the selection and the filling of the summary; each path below takes it
  // off once before calling a hook, since override cursors stack.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<uint32_t> recnos = SelectForReprint(*table_, side_, kind, c);
  if (c.CTSTAMPA == "P") {
    QApplication::restoreOverrideCursor();
    if (hooks.reprint) hooks.reprint(*this, *table_, recnos, c);
    QApplication::processEvents();
    return;
  }
  // "P" prints the documents themselves; of the reports, "I" is INCAFA, "R" is RIEPFA and any
  // other letter UTILFA.
  const bool collections = c.CTSTAMPA == "I";
  const bool filled = FillSummary(*table_, recnos, collections);
  QApplication::restoreOverrideCursor();
  if (!filled || !hooks.drawSummary) return;
  const bool summary = c.CTSTAMPA == "R";
  const std::string report = summary ? "RIEPFA" : collections ? "INCAFA" : "UTILFA";
  // The file name is joined to the folder as it stands, so programFolder must end with its
  // separator.
  const std::string file =
      shell::Glob().programFolder + (summary ? "RiepFatt.pdf" : collections ? "IncFatt.pdf" : "UtilFatt.pdf");
  std::vector<std::string> params = {c.CFROMDATA, c.CTODATA};
  // The parameters go by position: the two dates first, then "T" for sales or "F" for purchases.
  // UTILFA gets the dates only.
  if (summary || collections) params.push_back(side_ == "V" ? "T" : "F");
  // A report that failed to draw leaves no file: an older one is never
  // printed in its place.
  std::remove(file.c_str());
  if (!hooks.drawSummary(report, file, params)) return;
  // Drawing may report success and still leave no file, so the file itself is tested before it
  // goes to the printer.
  if (std::ifstream(file).good()) {
    pdf::PROPFILE({file}, c.CPRINTER, 1, c.LSTAMPA, pdf::Printers().GALPR, pdf::Printers().GCDEFPRINTER);
  }
}

// On the sales side this is the DDT reprint: the nonzero mode 'R' makes FATTURAZIONE skip the
// batch issue that the DDT page would otherwise start.
void MOVIMENTI::COMPILAO() {
  if (side_ == "V") {
    FATTURAZIONE(static_cast<int>('R'));
    return;
  }
  OpenUnderStockOrders(this);
  FILTRA();
}

void MOVIMENTI::READBC() {
  QPushButton* button = Button("READBC");
  // Disabled so that a second press cannot start another import while events are processed below.
  // Nothing here enables it again; that is left to the button update in FILTRA, which therefore
  // runs after a cancelled choice too.
  button->setEnabled(false);
  const std::optional<std::string> path = rt::Messages().ChooseOpenFile("", "", "*.csv");
  std::string message;
  if (path && !path->empty()) {
    message = IMPOLOYV(*path);
    QApplication::processEvents();
  }
  FILTRA();
  // Shown after FILTRA, so the list behind the message already has the imported documents.
  if (!message.empty()) shell::WARNING(message, "ATTENZIONE");
}

// False means that the name is none of this list's own operations.
bool MOVIMENTI::RunOwnOperation(const std::string& name) {
  if (name == "UNO_TUTTI") {
    UNO_TUTTI();
  } else if (name == "UNO_TUTTI_DOC") {
    UNO_TUTTI_DOC();
  } else if (name == "FATTURAZIONE") {
    FATTURAZIONE();
  } else if (name == "COMPILAO") {
    COMPILAO();
  } else if (name == "READBC") {
    READBC();
  } else {
    return false;
  }
  return true;
}

// Runs as the user types. The search may change order and position, so notifications are held back
// and the browser is refreshed once; the result tells whether a record was found. The next FILTRA
// brings the page's view back.
bool MOVIMENTI::OnSearch(const std::string& name, const QString& text) {
  if (!searching_) return true;
  table_->SuspendNotification();
  const bool found = SearchList(*table_, side_, ctdoc_, cgendoc_, name == "CNOME", text.toStdString());
  table_->ResetNotification();
  Browser()->Refresh();
  return found;
}

// Without an area the list opens as a window of its own.
void OpenMovimenti(QMdiArea* area, const std::string& side) {
  auto* list = new MOVIMENTI(side);
  if (area != nullptr) {
    list->ShowInArea(area);
  } else {
    list->show();
  }
}

}  // namespace documents::lists
