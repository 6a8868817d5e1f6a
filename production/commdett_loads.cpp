#include "production/commdett_loads.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "plant/commpa.h"
#include "plant/commvo.h"

#include "base/msgbox.h"
#include "data/datatable.h"
#include "documents/form/conversion_note.h"
#include "documents/form/moviform.h"
#include "documents/lists/compilaord.h"
#include "documents/store/movidoc.h"
#include "plant/upcomm.h"
#include "platform/gui/data_browser.h"
#include "platform/rt/text.h"
#include "production/commmain.h"
#include "production/core/job_docs.h"
#include "production/statino.h"
#include "ui/button_keys.h"
#include "ui/form_look.h"
#include "ui/images.h"
#include "ui/platform_ext.h"

namespace production {
namespace {

// The work-sheet window over the job-order window, which is modal.
WorkSheetWindow& InstalledWorkSheetWindow() {
  static WorkSheetWindow window = [](QWidget* owner, data::DataTable& sheets, int mode, const std::string& comprot) {
    OpenWorkSheet(nullptr, comprot, mode == 0 ? std::string() : sheets.Text("NUMDOC"), owner);
  };
  return window;
}

constexpr char kNotAvailable[] = "non ancora disponibile";

QLineEdit* TotalField(QWidget* owner, const char* name) {
  auto* e = new QLineEdit(owner);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight);
  return e;
}

}  // namespace

void SetWorkSheetWindow(WorkSheetWindow window) { InstalledWorkSheetWindow() = std::move(window); }
const WorkSheetWindow& CurrentWorkSheetWindow() { return InstalledWorkSheetWindow(); }

// ---- JobDocsPage ----

JobDocsPage::JobDocsPage(QWidget* parent, char side, char kind)
    : QWidget(parent),
      side_(side),
      kind_(kind),
      table_(std::make_unique<documents::MOVIDOC>()),
      list_(new gui::DataBrowser(this)),
      taxable_(TotalField(this, "T_IMPORTO")),
      vat_(TotalField(this, "T_IVA")),
      total_(TotalField(this, "T_TOT")) {
  setObjectName(kind == kOrders ? "TCCOMCS_ORDINI" : kind == kTransport ? "TCCOMCS_DDT" : "TCCOMCS_FATTURE");
  list_->setObjectName("TCMOVIBROW");
  list_->SetServer(table_.get());
  list_->AddColumn(gui::DataColumn::Field("NUMDOC", "N°", 10).SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  list_->AddColumn(gui::DataColumn::Field("DATADOC", "Data", 10));
  list_->AddColumn(gui::DataColumn::Field("NOME", NameCaption(side, kind), 44));
  list_->AddColumn(gui::DataColumn::Field("IMPORTO", "Importo", 16));
  list_->AddColumn(gui::DataColumn::Field("IVA", "Iva", 14));
  list_->AddColumn(gui::DataColumn::Computed(
                       "CTOTALE", [](const db::DbServer& r) { return db::Value(DocumentFigures(r).Total()); },
                       "Totale", 15)
                       .SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  list_->AddColumn(gui::DataColumn::Field("STATO", "", 3).SetColorHook(
      [](const db::Value& v, const db::DbServer&) { return ui::COLORACELLA(v); }));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  auto* totals = new QHBoxLayout;
  totals->addStretch();
  for (QLineEdit* e : {taxable_, vat_, total_}) totals->addWidget(e);
  layout->addLayout(totals);
}

JobDocsPage::~JobDocsPage() {
  list_->SetServer(nullptr);
}

void JobDocsPage::FILTRA(const std::string& comprot) {
  ScopeJobDocuments(*table_, comprot, side_, kind_);
  const DocFigures page = PageFigures(*table_);  // stands on the last document
  taxable_->setText(ui::ItalianNumber(page.taxable, 2));
  vat_->setText(ui::ItalianNumber(page.vat, 2));
  total_->setText(ui::ItalianNumber(page.Total(), 2));
  list_->Refresh();
}

// ---- JobSheetsPage ----

JobSheetsPage::JobSheetsPage(QWidget* parent)
    : QWidget(parent), table_(data::OpenTable("STATIN")), list_(new gui::DataBrowser(this)) {
  setObjectName("TCCOMCS_STATINI");
  list_->setObjectName("TCSTATBROW");
  if (table_) list_->SetServer(table_.get());
  list_->AddColumn(gui::DataColumn::Field("DATAPROT", "Data", 10));
  list_->AddColumn(gui::DataColumn::Field("NUMDOC", "Numero", 12));
  list_->AddColumn(gui::DataColumn::Field("RESPON", "Responsabile", 65));
  list_->AddColumn(gui::DataColumn::Field("ORE", "Ore Standard", 12));
  list_->AddColumn(gui::DataColumn::Field("COSTO", "Costo", 13));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
}

JobSheetsPage::~JobSheetsPage() { list_->SetServer(nullptr); }

void JobSheetsPage::FILTRA(const std::string& comprot) {
  if (!table_ || !table_->IsOpen()) return;  // told by the open check
  const std::string job = plant::JobKey(comprot, 12);
  table_->SetOrder("PROT");
  table_->OrderScope(db::DbServer::kTop, db::Value(job));
  table_->OrderScope(db::DbServer::kBottom, db::Value(job));
  table_->GoTop();
  list_->Refresh();
}

// ---- JobDocumentsTab ----

JobDocumentsTab::JobDocumentsTab(QWidget* parent, char side, Owner owner)
    : QWidget(parent), side_(side), owner_(std::move(owner)), tabs_(new QTabWidget(this)) {
  setObjectName(side == 'A' ? "TCCOMM_CARICO" : "TCCOMM_SCARICO");
  tabs_->setObjectName("TCCOMCS");
  if (side == 'A') {
    orders_ = new JobDocsPage(tabs_, side, kOrders);
    tabs_->addTab(orders_, "Ordini");
  }
  transport_ = new JobDocsPage(tabs_, side, kTransport);
  tabs_->addTab(transport_, "DDT");
  if (side == 'A') {
    sheets_ = new JobSheetsPage(tabs_);
    tabs_->addTab(sheets_, "Statini");
  }
  invoices_ = new JobDocsPage(tabs_, side, kInvoices);
  tabs_->addTab(invoices_, "Fatture");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  if (side == 'A') {
    // The tab's own action: the purchase orders the job order still lacks.
    compile_ = ui::MakeImageButton(this, "COMPILAO", ui::Bitmap("ESEGUI"), "Compila ordini");
    auto* row = new QHBoxLayout;
    row->addWidget(compile_);
    row->addStretch();
    layout->addLayout(row);
    connect(compile_, &QPushButton::clicked, this, &JobDocumentsTab::COMPILAO);
  }
  connect(tabs_, &QTabWidget::currentChanged, this, &JobDocumentsTab::SubTabChanged);
}

JobDocsPage* JobDocumentsTab::Page(char kind) const {
  if (kind == kOrders) return orders_;
  if (kind == kTransport) return transport_;
  if (kind == kInvoices) return invoices_;
  return nullptr;
}

void JobDocumentsTab::SubTabChanged() {
  if (switching_) return;
  QWidget* page = tabs_->currentWidget();
  kind_ = page == sheets_ ? kWorkSheets : static_cast<JobDocsPage*>(page)->Kind();
  FILTRA();
}

void JobDocumentsTab::SetButtons(bool any) {
  const bool sheets = kind_ == kWorkSheets;
  const bool window = !sheets || static_cast<bool>(CurrentWorkSheetWindow());
  if (compile_ != nullptr) compile_->setEnabled(kind_ == kOrders);
  owner_.setButton(6, window, window ? "Nuovo documento" : kNotAvailable);
  owner_.setButton(7, window && any, window ? "Dettaglio documento" : kNotAvailable);
  owner_.setButton(8, any, "Elimina documento");
}

void JobDocumentsTab::FILTRA() {
  if (kind_ == 0) {
    // Nothing chosen yet: the invoices show.
    switching_ = true;
    tabs_->setCurrentWidget(invoices_);
    switching_ = false;
    kind_ = kInvoices;
  }
  const std::string comprot = owner_.comprot();
  if (kind_ == kWorkSheets) {
    sheets_->FILTRA(comprot);
    SetButtons(!sheets_->Table().Eof());
    return;
  }
  JobDocsPage* page = Page(kind_);
  page->FILTRA(comprot);
  SetButtons(!page->Table().Eof());
}

void JobDocumentsTab::EDITFORM(int mode) {
  const std::string comprot = owner_.comprot();
  QWidget* owner = window();
  if (kind_ == kWorkSheets) {
    const WorkSheetWindow& open = CurrentWorkSheetWindow();
    if (!open || (mode != 0 && sheets_->Table().Eof())) return;
    open(owner, sheets_->Table(), mode == 0 ? 0 : 3, comprot);
    return;
  }
  JobDocsPage* page = Page(kind_);
  if (page == nullptr || (mode != 0 && page->Table().Eof())) return;
  const DocOpening o = OpeningOf(page->Table(), side_, kind_, mode != 0);
  documents::form::FormParams p;
  p.side = o.side;
  p.kind = o.kind;
  p.mode = mode == 0 ? documents::form::kModeNew : documents::form::kModeEdit;
  p.opener = side_ == 'A' ? documents::form::kOpenerJobLoad : documents::form::kOpenerJobUnload;
  p.comprot = comprot;
  p.recno = o.recno;
  // The form tells the tab when it saves or abandons, so the list follows.
  QPointer<JobDocumentsTab> self(this);
  documents::form::EDITFORM(owner, p, nullptr, [self](uint32_t) {
    if (self) self->FILTRA();
  });
}

void JobDocumentsTab::RIMUOVI() {
  if (kind_ == kWorkSheets) {
    if (!sheets_->Table().Eof() && RemoveWorkSheet(sheets_->Table(), owner_.comprot())) FILTRA();
    return;
  }
  JobDocsPage* page = Page(kind_);
  if (page == nullptr || page->Table().Eof()) return;
  documents::MOVIDOC& t = page->Table();
  const std::string c = rt::PadR(t.CAUSALE(), 3);
  // As from the documents' lists: a conversion a stopped program left is
  // undone first, and a document still part of one is not deleted.
  if (documents::form::DeleteDocument(t, c.substr(0, 1), c.substr(1, 1), c.substr(2, 1))) FILTRA();
}

void JobDocumentsTab::COMPILAO() {
  if (side_ != 'A') return;
  const std::string comprot = owner_.comprot();
  auto* dialog = new documents::lists::COMPILAORD(window(), comprot, rt::RTrim(owner_.description()),
                                                  JobOrderProposal(comprot));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The orders it writes show as soon as it closes.
  connect(dialog, &QDialog::finished, this, &JobDocumentsTab::FILTRA);
  dialog->show();
  FILTRA();
}

// ---- COMMDETT's loads and unloads tabs ----

namespace {

// The bar's buttons the tabs set, with the tooltips of the other tabs.
struct BarButton {
  int number;
  const char* name;
  const char* tooltip;
};
constexpr BarButton kBarButtons[] = {
    {6, "AGGIUNGI", "Nuovo componente"}, {7, "DETTAGLIO", "Dettaglio componente"}, {8, "RIMUOVI", "Elimina componente"}};

}  // namespace

void COMMDETT::MakeJobTabs() {
  auto ownerOf = [this](JobDocumentsTab* const* tab) {
    JobDocumentsTab::Owner owner;
    owner.comprot = [this] { return nprot_; };
    owner.description = [this] { return descriz_->text().toStdString(); };
    // A tab refreshed while another is shown (a document of it saved
    // meanwhile) leaves the bar to the tab shown.
    owner.setButton = [this, tab](int number, bool enabled, const QString& tooltip) {
      if (*tab != nullptr && ShownJobTab() == *tab) SETBUTTON(number, enabled, tooltip);
    };
    return owner;
  };
  loads_ = new JobDocumentsTab(tabs_, 'A', ownerOf(&loads_));
  unloads_ = new JobDocumentsTab(tabs_, 'V', ownerOf(&unloads_));
  tabs_->addTab(loads_, "Carico");
  tabs_->addTab(unloads_, "Scarico");
  // "Compila ordini" sits in the loads tab, off the bar: a key of its own,
  // named in its tooltip, acts while the orders are shown.
  ui::KeyButtons(this, {loads_->CompileButton()});
}

void COMMDETT::SETBUTTON(int number, bool enabled, const QString& tooltip) {
  for (const BarButton& b : kBarButtons) {
    if (b.number != number) continue;
    if (QPushButton* button = Button(b.name)) button->setEnabled(enabled);
    if (!tooltip.isEmpty()) SetBarTooltip(b.name, tooltip);
  }
}

JobDocumentsTab* COMMDETT::ShownJobTab() const {
  QWidget* shown = tabs_->currentWidget();
  return shown != nullptr && (shown == loads_ || shown == unloads_) ? static_cast<JobDocumentsTab*>(shown) : nullptr;
}

void COMMDETT::JobTabShown() {
  // The composition rows and the summary show the delivered quantities and
  // effective figures as the documents and work sheets saved meanwhile left
  // them: the record each stands on is read again, the position kept.
  // (The summary reads its figures anew each time it is shown.)
  if (tabs_->currentWidget() == rowsBrowser_) {
    if (!rows_->Eof()) rows_->GoTo(rows_->RecNo());
    rowsBrowser_->Refresh();
  }
  if (JobDocumentsTab* t = ShownJobTab()) {
    jobTabButtons_ = true;
    t->FILTRA();
    return;
  }
  if (!jobTabButtons_) return;
  // Back on another tab: the buttons act on its rows once more.
  jobTabButtons_ = false;
  for (const BarButton& b : kBarButtons) SETBUTTON(b.number, true, b.tooltip);
}

bool COMMDETT::DocumentsOpen() const {
  for (const documents::form::MOVIFORM* form : findChildren<documents::form::MOVIFORM*>()) {
    if (form->isVisible()) {
      shell::WARNING("Un documento della commessa è ancora aperto:\rchiuderlo prima di uscire.");
      return true;
    }
  }
  return false;
}

bool COMMDETT::QueryAbandon() { return !DocumentsOpen(); }

void COMMDETT::done(int result) {
  // The save of a stored job order closes the window through here.
  if (result == QDialog::Accepted && DocumentsOpen()) return;
  ui::DetailDialog::done(result);
}

}  // namespace production
