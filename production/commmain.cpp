/*
 * Runs the job order register and the windows opened from it. COMMMAIN lists and searches the
 * orders, and either returns one to a caller or opens COMMDETT for it. COMMDETT edits the header
 * and shows the tabs, with COMMCOMP for a single composition row; GESTCOMM changes the state and
 * prints or exports the summary. These windows share the register's table by reference, so its
 * position must not be taken for granted between calls. A new job order has record 0 until its
 * first save, which the tabs past the first require.
 */
#include "production/commmain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/demoday.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "items/core/item_settings.h"
#include "pdf/run_printers.h"
#include "plant/extcom.h"
#include "platform/gui/data_browser.h"
#include "platform/gui/data_browser_model.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "production/attachment_box.h"
#include "production/commdett_parts.h"
#include "production/commdett_steps.h"
#include "production/core/job_figures.h"
#include "production/core/job_summary_out.h"
#include "records/window/rigaext.h"
#include "production/commdett_loads.h"
#include "registry/boxanagrafica.h"
#include "registry/lookups.h"
#include "tables/core/lookups.h"
#include "ui/button_keys.h"
#include "ui/calendario.h"
#include "ui/date_typing.h"
#include "ui/form_look.h"
#include "ui/images.h"
#include "ui/platform_ext.h"

namespace production {
namespace commmain_gui_internal {

// The object name is how the dialogs find a field again, for example when a refusal names it. A
// maxLength of 0 or less keeps Qt's default limit.
QLineEdit* Edit(QWidget* owner, const char* name, int maxLength) {
  auto* e = new QLineEdit(owner);
  e->setObjectName(name);
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

// Takes the label's column; the field starts one column further and covers span columns. Column 2
// with span 5 puts the label in 2 and the field in 3 to 7.
void Put(QGridLayout* grid, int row, int column, QWidget* owner, const char* labelName, const char* caption,
         QWidget* field, int span = 1) {
  auto* label = new QLabel(caption, owner);
  label->setObjectName(labelName);
  label->setBuddy(field);
  grid->addWidget(label, row, column);
  grid->addWidget(field, row, column + 1, 1, span);
}

// Table fields come padded with blanks on the right, which must not reach an edit field or a combo
// box entry.
QString Text(const std::string& s) { return QString::fromStdString(rt::RTrim(s)); }

// The status line of the job order window: the keys of the buttons that act
// now, as their tooltips name them, kept in step with the buttons.
class JobKeysLine final : public QLabel {
 public:
  JobKeysLine(QWidget* owner, std::vector<QPushButton*> buttons) : QLabel(owner), buttons_(std::move(buttons)) {
    setObjectName("FTMSG");
    // Watching the buttons themselves spares their callers from telling this line about a change.
    // The filter sees an event after Qt has changed the button's state, so Update reads the new
    // one.
    for (QPushButton* b : buttons_) b->installEventFilter(this);
    Update();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (t == QEvent::EnabledChange || t == QEvent::ToolTipChange || t == QEvent::ShowToParent ||
        t == QEvent::HideToParent)
      Update();
    // The event is only observed; returning true would keep it from the button.
    return false;
  }

 private:
  void Update() {
    QStringList keys;
    for (const QPushButton* b : buttons_) {
      // isVisibleTo asks whether the button would show once its window does, so the line is right
      // even when filled in the constructor, before the window is on screen. Buttons whose tooltip
      // names no key are left out.
      if (b->isEnabled() && !b->isHidden() && b->isVisibleTo(b->window()) && ui::NamedKey(b->toolTip()) > 0)
        keys << b->toolTip();
    }
    setText(keys.join("    "));
  }

  std::vector<QPushButton*> buttons_;
};

// A number typed with "," or "." as decimal mark; nullopt for anything else.
std::optional<double> Number(const QString& typed) {
  const std::string t = rt::AllTrim(typed.toStdString());
  // An empty field counts as zero and is no error, so a cost or discount may be left blank.
  if (t.empty()) return 0.0;
  // Tests the characters and leaves their reading to ValItalian: "12,5" goes through, "12a" gives
  // nullopt.
  if (!std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-'; }))
    return std::nullopt;
  return rt::ValItalian(t);
}

std::string NotANumber(const char* label) { return "Il campo \"" + std::string(label) + "\" accetta solo numeri !"; }
std::string NotADate(const char* label) { return "Il campo \"" + std::string(label) + "\" non contiene una data valida !"; }

// Limits the table to the records with one key by using it as both top and bottom bound. The order
// is set first because the bounds apply to the order in use, and GoTop then moves into the new
// range.
void Scope(db::DbServer& t, const char* order, const std::string& key) {
  t.SetOrder(order);
  t.OrderScope(db::DbServer::kTop, db::Value(key));
  t.OrderScope(db::DbServer::kBottom, db::Value(key));
  t.GoTop();
}

}  // namespace commmain_gui_internal

namespace gi = commmain_gui_internal;

// ---- COMMCOMP ----

COMMCOMP::COMMCOMP(QWidget* owner, plant::COMMVO& rows, std::string nprot, uint32_t editing,
                   const std::string& customer)
    : ui::DetailDialog(editing == 0 ? "Inserimento nuova voce" : "Dettaglio voce", owner),
      rows_(rows),
      nprot_(std::move(nprot)),
      editing_(editing),
      comp_(gi::Edit(this, "CCOMP", 5)),
      voce_(gi::Edit(this, "CVOCE", 60)),
      costo_(gi::Edit(this, "CCOSTO", 13)),
      un_(gi::Edit(this, "CUN", 4)),
      qta_(gi::Edit(this, "CQTA", 7)),
      sconto_(gi::Edit(this, "CSCONTO", 6)),
      iva_(new QComboBox(this)),
      tot_(gi::Edit(this, "CTOT", 14)),
      attachments_(new AttachmentBox(this)) {
  iva_->setObjectName("CCBIVA");
  tot_->setReadOnly(true);
  gi::Put(Form(), 0, 0, this, "GBN", "N°", comp_);
  gi::Put(Form(), 0, 2, this, "GBDES", "Descrizione", voce_, 5);
  gi::Put(Form(), 1, 0, this, "GBCOSTO", "Costo", costo_);
  gi::Put(Form(), 1, 2, this, "GBUN", "U.M.", un_);
  gi::Put(Form(), 1, 4, this, "GBQTA", "Q.tà", qta_);
  gi::Put(Form(), 2, 0, this, "GBSCONTO", "Sconto", sconto_);
  gi::Put(Form(), 2, 2, this, "GBIVA", "I.v.a.", iva_);
  gi::Put(Form(), 2, 4, this, "GBTOTALE", "Totale imponibile", tot_);
  Form()->addWidget(attachments_, 3, 0, 1, 8);
  // The blank first entry lets a row have no VAT code. It is added before the sorted names, so it
  // stays on top.
  iva_->addItem(QString());
  if (auto vat = data::OpenTable("IVA", {}, true, true); vat && vat->IsOpen()) {
    QStringList names;
    for (vat->GoTop(); !vat->Eof(); vat->Skip()) names << gi::Text(vat->Text("DESCRIZ"));
    names.sort();
    iva_->addItems(names);
  }
  // A stored row fills the fields from the table; the branch below gives a new row the customer's
  // terms. A row opened for editing keeps its own discount and VAT even if the customer's have
  // changed since.
  if (editing_ != 0 && rows_.GoTo(editing_)) {
    // Kept as the row looked when opened; Save passes it along with the edited values.
    read_ = ReadCompositionRow(rows_);
    comp_->setText(QString::fromStdString(rt::AllTrim(rows_.COMP())));
    voce_->setText(gi::Text(rows_.VOCE()));
    costo_->setText(ui::ItalianNumber(rows_.COSTO(), 2));
    un_->setText(gi::Text(rows_.UN()));
    qta_->setText(QString::number(static_cast<long>(rows_.QTA())));
    sconto_->setText(ui::ItalianNumber(rows_.SCONTO(), 2));
    iva_->setCurrentText(QString::fromStdString(rt::RTrim(tables::IVACOD2DES(rows_.COD_IVA()))));
    tot_->setText(ui::ItalianNumber(rows_.TOT(), 2));
    // A stored row's files are filed under "V" + its key.
    attachments_->SetReference("V" + rows_.NPROT() + rows_.COMP());
  } else if (const std::string name = rt::RTrim(customer); !name.empty() && name != kInternalCustomer) {
    // The customer's usual discount and VAT code are a starting point that can be typed over. The
    // internal customer has no such terms and leaves both blank.
    const registry::Conditions c = registry::COND4SOGG(name);
    sconto_->setText(ui::ItalianNumber(c.sconto, 2));
    iva_->setCurrentText(QString::fromStdString(rt::RTrim(tables::IVACOD2DES(c.cod_iva))));
  }
  // editingFinished comes on Return or on leaving the field, so the total is not recomputed at
  // each character. The VAT combo is not among the triggers, the total being the taxable amount.
  for (QLineEdit* e : {costo_, qta_, sconto_}) connect(e, &QLineEdit::editingFinished, this, &COMMCOMP::ShowTotal);
}

// Text that is not a number becomes 0 here, so that ShowTotal can work on half-finished input.
// Save must therefore test the number fields itself before it trusts this result.
CompositionRow COMMCOMP::Gather() const {
  CompositionRow r;
  r.comp = comp_->text().toStdString();
  r.voce = voce_->text().toStdString();
  r.un = un_->text().toStdString();
  r.costo = gi::Number(costo_->text()).value_or(0);
  r.qta = gi::Number(qta_->text()).value_or(0);
  r.sconto = gi::Number(sconto_->text()).value_or(0);
  const tables::IvaCodeRate vat = tables::IVA2CODEALI(iva_->currentText().toStdString());
  r.codIva = vat.cod_iva;
  r.aliIva = vat.aliquota;
  return r;
}

void COMMCOMP::ShowTotal() { tot_->setText(ui::ItalianNumber(RowTotal(Gather()), 2)); }

// The checks run from the field outwards: first the typing of the three numbers, then the row as a
// whole against the table, and the write last. The first refusal ends the save with nothing
// stored.
bool COMMCOMP::Save() {
  for (const auto& [edit, label] : {std::pair{costo_, "Costo"}, std::pair{qta_, "Q.tà"}, std::pair{sconto_, "Sconto"}}) {
    if (!gi::Number(edit->text())) return Refuse(edit->objectName().toStdString(), gi::NotANumber(label));
  }
  const CompositionRow r = Gather();
  if (const auto refusal = CheckCompositionRow(rows_, nprot_, editing_, r)) return Refuse(*refusal);
  // Record 0 is a new row and has no earlier reading to pass, hence the null pointer.
  return SaveCompositionRow(rows_, nprot_, editing_, r, editing_ != 0 ? &read_ : nullptr);
}

// ---- COMMDETT ----

COMMDETT::COMMDETT(QWidget* owner, plant::COMMESSE& table, uint32_t recno)
    : ui::DetailDialog("Inserimento nuova commessa", owner),
      table_(table),
      recno_(recno),
      rows_(std::make_unique<plant::COMMVO>()),
      startLabel_(new QLabel("Preventivo", this)),
      inizio_(gi::Edit(this, "CINIZIO", 10)),
      scadenza_(gi::Edit(this, "CSCADENZA", 10)),
      descriz_(gi::Edit(this, "CDESCRIZ", 60)),
      nome_(new QComboBox(this)),
      rif_(gi::Edit(this, "CRIF", 15)),
      importo_(gi::Edit(this, "CIMPORTO", 14)),
      sconto_(gi::Edit(this, "CSCONTO", 5)),
      totale_(gi::Edit(this, "CTOTALE", 14)),
      note_(gi::Edit(this, "CNOTE", 150)),
      corep_(gi::Edit(this, "COREP", 12)),
      attachments_(new AttachmentBox(this)),
      tabs_(new QTabWidget(this)),
      rowsBrowser_(new gui::DataBrowser(this)),
      partsTab_(nullptr),
      summaryTab_(new TCCOMM_RIEPILOGO(this)),
      stepsTab_(new TCCOMM_LAVORAZIONI(this)) {
  SetHelpTopic("Commesse");
  ui::MakeDateLine(inizio_);
  ui::MakeDateLine(scadenza_);
  nome_->setObjectName("CCBNOME");
  // As wide as a customer's name (30 characters).
  nome_->setMinimumContentsLength(30);
  nome_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  QStringList names;
  // The customers are sorted by themselves: the blank entry goes in before them and the internal
  // customer after, so neither gets lost among the names.
  for (const std::string& n : registry::BOXANAGRAFICA(registry::PickerMode::kCustomers)) names << gi::Text(n);
  names.sort();
  nome_->addItem(QString());
  nome_->addItems(names);
  nome_->addItem(kInternalCustomer);
  importo_->setReadOnly(true);
  totale_->setReadOnly(true);
  // The estimated hours are the standard hours of the job order's steps:
  // shown, never typed, since no table keeps a figure of its own for them.
  corep_->setReadOnly(true);
  startLabel_->setObjectName("SC_PROTOCOLLO");
  startLabel_->setBuddy(inizio_);
  Form()->addWidget(startLabel_, 0, 0);
  Form()->addWidget(inizio_, 0, 1);
  gi::Put(Form(), 1, 0, this, "SC_SCADENZA", "Consegna", scadenza_);
  gi::Put(Form(), 0, 2, this, "SC_DES", "Descrizione", descriz_, 3);
  gi::Put(Form(), 1, 2, this, "SC_NOME", "Committente", nome_);
  gi::Put(Form(), 1, 4, this, "SC_NUMDOC", "Rif.", rif_);
  gi::Put(Form(), 0, 6, this, "SC_IMPORTO", "Importo", importo_);
  gi::Put(Form(), 1, 6, this, "SCSCONTO", "Sconto %", sconto_);
  gi::Put(Form(), 2, 6, this, "SC_TOTALE", "Totale", totale_);
  gi::Put(Form(), 2, 0, this, "SC_NOTE", "Note", note_, 3);
  gi::Put(Form(), 2, 4, this, "FTOREP", "Ore Preventivate", corep_);
  Form()->addWidget(attachments_, 3, 0, 1, 8);
  tabs_->setObjectName("TCCOMM");
  rowsBrowser_->setObjectName("TCCOMM_COMPOSIZIONE");
  // The parts tab calls this to relabel the F8 button, which serves two tabs. The button is looked
  // up by name when the call comes, because it joins the bar only further down; the callback must
  // not run before that.
  partsTab_ = new TCCOMM_PARTICOLARI(this, [this](bool nextExpands) {
    ui::SetButtonImage(*Button("EXPEPART"), ui::Bitmap(nextExpands ? "Collapse" : "Expand"));
    SetBarTooltip("EXPEPART", nextExpands ? "Espande tutti i componenti" : "Comprime tutti i componenti");
  });
  // The composition tab has to stay at index 0: TabChanged lets that one show an unsaved job order
  // and falls back to it when the save is refused.
  tabs_->addTab(rowsBrowser_, "Composizione");
  tabs_->addTab(partsTab_, "Particolari");
  tabs_->addTab(summaryTab_, "Riepilogo");
  tabs_->addTab(stepsTab_, "Lavorazioni");
  Form()->addWidget(tabs_, 4, 0, 1, 8);
  // The bar's buttons take the keys their tooltips name (F7 the print's).
  auto* print = AddBarButton("STAMPA", "STAMPA", "Stampa");
  // One button prints whichever of the two printable tabs is in front. FilterTab keeps it disabled
  // on the others.
  connect(print, &QPushButton::clicked, this, [this] {
    if (tabs_->currentWidget() == summaryTab_) summaryTab_->STAMPA(windowTitle().toStdString());
    if (tabs_->currentWidget() == partsTab_) partsTab_->STAMPA(windowTitle().toStdString());
  });
  auto* extra = AddBarButton("EXPEPART", "Extend", "F8 - Descrizione estesa");
  auto* add = AddBarButton("AGGIUNGI", "ADD", "F2 - Nuovo componente");
  auto* detail = AddBarButton("DETTAGLIO", "LENTE", "F3 - Dettaglio componente");
  auto* remove = AddBarButton("RIMUOVI", "DEL", "F6 - Elimina componente");
  connect(extra, &QPushButton::clicked, this, &COMMDETT::EXPEPART);
  connect(add, &QPushButton::clicked, this, &COMMDETT::AGGIUNGI);
  connect(detail, &QPushButton::clicked, this, &COMMDETT::DETTAGLIO);
  connect(remove, &QPushButton::clicked, this, &COMMDETT::RIMUOVI);
  // Tab goes through what can be typed, in reading order.
  for (QLineEdit* shown : {importo_, totale_, corep_}) shown->setFocusPolicy(Qt::ClickFocus);
  // The seven fields are linked pairwise in six calls. The read-only figures above take focus by
  // click alone, so Tab passes them by.
  QWidget* chain[] = {inizio_, descriz_, scadenza_, nome_, rif_, sconto_, note_};
  for (size_t i = 0; i + 1 < std::size(chain); ++i) setTabOrder(chain[i], chain[i + 1]);
  rowsBrowser_->SetServer(rows_.get());
  rowsBrowser_->AddColumn(gui::DataColumn::Field("COMP", "N°", 5));
  rowsBrowser_->AddColumn(gui::DataColumn::Field("VOCE", "Componente", 40));
  rowsBrowser_->AddColumn(gui::DataColumn::Field("COSTO", "Importo", 12));
  rowsBrowser_->AddColumn(gui::DataColumn::Field("SCONTO", "Sconto", 6));
  rowsBrowser_->AddColumn(gui::DataColumn::Field("UN", "U.M.", 4));
  rowsBrowser_->AddColumn(gui::DataColumn::Field("QTA", "Q.tà", 7));
  rowsBrowser_->AddColumn(gui::DataColumn::Field("TOT", "Totale", 13));
  // What is still to be delivered is not a stored field but QTA less QTAOK, worked out for each
  // row shown: 4 ordered with 1 done gives 3.
  rowsBrowser_->AddColumn(gui::DataColumn::Computed("MANCANTE", [](const db::DbServer& r) {
                            const auto& t = static_cast<const plant::COMMVO&>(r);
                            return db::Value(rt::FormatItalian(t.QTA() - t.QTAOK(), items::QuantityDecimals(), false));
                          }, "Mancante", 10).SetAlignment(Qt::AlignRight | Qt::AlignVCenter));
  // If the record can't be reached the window starts as for a new job order, with an empty header.
  if (recno_ != 0 && table_.GoTo(recno_)) {
    nprot_ = table_.NPROT();
    setWindowTitle(QString::fromStdString("[ " + JobNumberText(nprot_) + " ]  " + rt::RTrim(table_.DESCRIZ())));
    inizio_->setText(ui::DateLineText(table_.INIZIO()));
    // The start date of a stored job order can't be changed; Save locks the field in the same way
    // once a new one has its record.
    inizio_->setEnabled(false);
    scadenza_->setText(ui::DateLineText(table_.SCADENZA()));
    descriz_->setText(gi::Text(table_.DESCRIZ()));
    nome_->setCurrentText(gi::Text(table_.NOME()));
    rif_->setText(gi::Text(table_.RIF()));
    // Filled before ShowAmount below, which reads the discount from this field to work out the
    // total.
    sconto_->setText(ui::ItalianNumber(table_.SCONTO(), 2));
    note_->setText(gi::Text(table_.NOTE()));
    ShowAmount(table_.IMPORTO());
    // The header as read from the table, which Save later uses to tell what another workstation
    // changed from what was typed here.
    loaded_ = StoredJobHeader(table_);
    // The date is labelled as an estimate's while the state is "G", and as a start in the other
    // states.
    if (table_.STATO() != "G") startLabel_->setText("Inizio");
    // Attachments are filed under a letter and a key: "S" and the job number here, "V" and the
    // row's key in COMMCOMP.
    attachments_->SetReference("S" + nprot_);
  } else {
    // Twelve asterisks hold the place of the job number, at its full width, until the first save
    // provides one.
    nprot_ = std::string(12, '*');
    inizio_->setText(ui::DateLineText(shell::DEMODAY()));
    ShowAmount(0);
  }
  // A new discount changes the total and leaves the amount as it is; the amount is read back from
  // its own field, where ShowAmount put it.
  connect(sconto_, &QLineEdit::editingFinished, this, [this] { ShowAmount(gi::Number(importo_->text()).value_or(0)); });
  // Comes before the status line, which asks loads_ for its button a few lines below.
  MakeJobTabs();
  // The keys that act now are read in the status line, not only in the
  // buttons' tooltips.
  std::vector<QPushButton*> keyed;
  for (const char* name : {"AGGIUNGI", "DETTAGLIO", "RIMUOVI", "EXPEPART", "STAMPA", "SALVA", "ABBANDONA"})
    keyed.push_back(Button(name));
  keyed.push_back(loads_->CompileButton());
  Form()->addWidget(new gi::JobKeysLine(this, keyed), 5, 0, 1, 8);
  // Connected once the tabs are built: the first addTab already changes the current tab, and
  // TabChanged would run on a half-made window. Filter below does the first display instead.
  connect(tabs_, &QTabWidget::currentChanged, this, &COMMDETT::TabChanged);
  Filter();
  descriz_->setFocus();
}

COMMDETT::~COMMDETT() = default;

// The two fields are the window's only copy of these figures: Gather and the discount's handler
// read the amount back from importo_. A discount that is not a number counts as 0 here and is
// refused in Save.
void COMMDETT::ShowAmount(double amount) {
  importo_->setText(ui::ItalianNumber(amount, 2));
  totale_->setText(ui::ItalianNumber(NetTotal(amount, gi::Number(sconto_->text()).value_or(0)), 2));
}

// Dates that can't be read become empty and numbers become 0, so the result can be relied on only
// after the field checks in Save.
JobHeader COMMDETT::Gather() const {
  JobHeader h;
  h.inizio = ui::DateLineValue(inizio_->text()).value_or(rt::Date());
  h.scadenza = ui::DateLineValue(scadenza_->text()).value_or(rt::Date());
  h.descriz = descriz_->text().toStdString();
  h.nome = nome_->currentText().toStdString();
  h.rif = rif_->text().toStdString();
  h.importo = gi::Number(importo_->text()).value_or(0);
  h.sconto = gi::Number(sconto_->text()).value_or(0);
  h.note = note_->text().toStdString();
  return h;
}

// Stores the header and answers whether the window may close, not whether the write succeeded. A
// refusal returns false, an update returns true, and the first save of a new job order returns
// false on success too, so that rows can be added to it.
bool COMMDETT::Save() {
  if (!ui::DateLineValue(inizio_->text())) return Refuse("CINIZIO", gi::NotADate(recno_ == 0 ? "Preventivo" : "Inizio"));
  if (!ui::DateLineValue(scadenza_->text())) return Refuse("CSCADENZA", gi::NotADate("Consegna"));
  if (!gi::Number(sconto_->text())) return Refuse("CSCONTO", gi::NotANumber("Sconto"));
  const JobHeader h = Gather();
  if (const auto refusal = CheckJobHeader(h, recno_ == 0, shell::Glob().workingYear)) return Refuse(*refusal);
  // Noted before the save, since recno_ is handed to SaveJobHeader and is no longer 0 once a new
  // job order is stored.
  const bool wasNew = recno_ == 0;
  // A copy is needed because SaveJobHeader gets loaded_ itself to bring up to date; ShowStoredOver
  // compares the two.
  const JobHeader loaded = loaded_;
  const JobSave r = SaveJobHeader(table_, recno_, nprot_, h, shell::Glob().workingYear, &loaded_);
  // What another workstation stored meanwhile shows, whether kept beside
  // this save or in the way of it.
  if (r == JobSave::kWritten || r == JobSave::kChangedElsewhere) ShowStoredOver(loaded);
  if (r != JobSave::kWritten) return false;  // told; the window keeps what was typed
  if (!wasNew) return true;
  // A new job order stays open, now as the stored one.
  setWindowTitle(QString::fromStdString("[ " + JobNumberText(nprot_) + " ]  " + rt::RTrim(h.descriz)));
  inizio_->setEnabled(false);
  attachments_->SetReference("S" + nprot_);
  // nprot_ is the real job number from here on, so the rows and tabs are limited again, now to
  // that.
  Filter();
  return false;
}

// Replaces a field only where the stored value moved away from the one loaded. If the reference
// was "A" at opening and is "B" now, the field shows "B"; a note that has not changed in the table
// keeps what was typed.
void COMMDETT::ShowStoredOver(const JobHeader& loaded) {
  const JobHeader& now = loaded_;
  if (now.scadenza != loaded.scadenza) scadenza_->setText(ui::DateLineText(now.scadenza));
  if (now.descriz != loaded.descriz) descriz_->setText(gi::Text(now.descriz));
  if (now.nome != loaded.nome) nome_->setCurrentText(gi::Text(now.nome));
  if (now.rif != loaded.rif) rif_->setText(gi::Text(now.rif));
  // Compared at the two decimals the field shows, so a difference such as 10 against 10.001 does
  // not overwrite what was typed.
  if (rt::Round(now.sconto, 2) != rt::Round(loaded.sconto, 2)) sconto_->setText(ui::ItalianNumber(now.sconto, 2));
  if (now.note != loaded.note) note_->setText(gi::Text(now.note));
  // The amount can't be typed, so there is nothing to preserve and it is shown unconditionally. It
  // comes after the discount because the total is worked out from that field.
  ShowAmount(now.importo);
}

// Makes sure there is a stored job order to attach things to. Save returns false even when it has
// stored a new one, so recno_ is tested instead of its result.
bool COMMDETT::SaveNew() {
  if (recno_ != 0) return true;
  Save();
  return recno_ != 0;
}

void COMMDETT::TabChanged(int index) {
  // Each tab keeps its own position: a tab change only saves a new job
  // order (whose save limits the tabs to it), then the tab shows it anew.
  if (switching_) return;
  if (index != 0 && !SaveNew()) {
    // Going back to tab 0 emits currentChanged again; the flag stops that inner call, and
    // FilterTab below runs once for the tab finally shown.
    switching_ = true;
    tabs_->setCurrentIndex(0);
    switching_ = false;
  }
  FilterTab();
}

// Reloads the tab in front and sets the bar's buttons for it. Called after a tab change and,
// through Filter, after each change of the rows or parts, so button states need no upkeep
// elsewhere.
void COMMDETT::FilterTab() {
  const JobStepTotals steps = StepTotalsOf(nprot_);
  // The field stays blank when the hours are not known, so that this is not read as zero hours.
  corep_->setText(steps.hoursKnown ? ui::ItalianNumber(steps.hours, 3) : QString());
  JobTabShown();
  if (ShownJobTab() != nullptr) {  // the loads and unloads tabs set the bar's new, detail and remove
    Button("STAMPA")->setEnabled(false);
    Button("EXPEPART")->setEnabled(false);
    return;
  }
  QWidget* tab = tabs_->currentWidget();
  const bool onRows = tab == rowsBrowser_;
  const bool onParts = tab == partsTab_;
  bool hasRows = false;
  if (onRows) {
    // Looking for a first row moves the table, which is also the browser's cursor. The position is
    // put back so the user's selection does not jump to the top.
    const db::DbState saved = rows_->SaveState();
    rows_->GoTop();
    hasRows = !rows_->Eof();
    rows_->RestoreState(saved);
  }
  // The parts tab gets the description as it stands in the field, saved or not.
  if (onParts) partsTab_->FILTRA(nprot_, rt::RTrim(descriz_->text().toStdString()));
  if (tab == summaryTab_) summaryTab_->FILTRA(nprot_);
  if (tab == stepsTab_) stepsTab_->FILTRA(nprot_);
  // The buttons of the tab: print (the parts tree and the summary print the
  // tab shown), new, detail, remove and the extra action.
  Button("STAMPA")->setEnabled(tab == summaryTab_ || onParts);
  Button("AGGIUNGI")->setEnabled(onRows || onParts);
  Button("DETTAGLIO")->setEnabled(onParts || (onRows && hasRows));
  Button("RIMUOVI")->setEnabled(onParts || (onRows && hasRows));
  // An extended description hangs on a stored row of a stored job order, hence the record test
  // that detail and remove do without.
  Button("EXPEPART")->setEnabled(onParts || (onRows && hasRows && recno_ != 0));
  if (onRows) {
    // The parts tab gives this button its own picture and text through the callback, so they are
    // set back when the rows are in front.
    ui::SetButtonImage(*Button("EXPEPART"), ui::Bitmap("Extend"));
    SetBarTooltip("EXPEPART", "Descrizione estesa");
  }
}

void COMMDETT::Filter() {
  const std::string job = plant::JobKey(nprot_, 12);
  gi::Scope(*rows_, "PROT", job);
  rowsBrowser_->Refresh();
  FilterTab();
}

// Brings the job order in line with its rows after one is added, edited or removed: the new total
// goes to the table first, then to the fields, and the list is read again last.
void COMMDETT::RowsChanged() {
  const double total = CompositionTotal(nprot_);
  UpdateJobAmount(table_, recno_, total);
  ShowAmount(total);
  Filter();
}

// The bar's button acts on the tab in front: a job documents tab handles it by itself, the parts
// tree does too but needs a refresh afterwards, and the composition rows are handled below.
// DETTAGLIO and RIMUOVI branch the same way.
void COMMDETT::AGGIUNGI() {
  if (JobDocumentsTab* t = ShownJobTab()) return t->EDITFORM(0);
  QWidget* tab = tabs_->currentWidget();
  if (tab == partsTab_) {
    partsTab_->NUOVO();
    Filter();
    return;
  }
  // A row is stored under the job number, so a new job order has to be saved before the editor
  // opens.
  if (tab != rowsBrowser_ || !SaveNew()) return;
  std::string customer;
  {
    // The customer is read from the stored record, not from the combo box, which may hold an
    // unsaved choice. The table belongs to the register too, so its position is put back.
    const db::DbState saved = table_.SaveState();
    if (table_.GoTo(recno_)) customer = table_.NOME();
    table_.RestoreState(saved);
  }
  COMMCOMP editor(this, *rows_, nprot_, 0, customer);
  if (editor.exec() != QDialog::Accepted) return;
  RowsChanged();
}

void COMMDETT::DETTAGLIO() {
  if (JobDocumentsTab* t = ShownJobTab()) return t->EDITFORM(3);
  QWidget* tab = tabs_->currentWidget();
  if (tab == partsTab_) {
    partsTab_->DETTAGLIO();
    Filter();
    return;
  }
  if (tab != rowsBrowser_ || rows_->Eof()) return;
  // No customer is passed: a stored row shows its own discount and VAT code.
  COMMCOMP editor(this, *rows_, nprot_, rows_->RecNo());
  if (editor.exec() != QDialog::Accepted) return;
  RowsChanged();
}

void COMMDETT::RIMUOVI() {
  if (JobDocumentsTab* t = ShownJobTab()) return t->RIMUOVI();
  QWidget* tab = tabs_->currentWidget();
  if (tab == partsTab_) {
    partsTab_->RIMUOVI();
    Filter();
    return;
  }
  if (tab != rowsBrowser_ || rows_->Eof()) return;
  // Asked before anything is touched. A refusal, or a removal that fails, leaves the total and the
  // list alone.
  if (!shell::CONFERMA("La voce sarà eliminata.\rConfermi ?")) return;
  if (!RemoveCompositionRow(*rows_, rows_->RecNo())) return;
  RowsChanged();
}

// F8 means two things: expand or collapse on the parts tree, the extended description on the rows.
void COMMDETT::EXPEPART() {
  QWidget* tab = tabs_->currentWidget();
  if (tab == partsTab_) {
    partsTab_->EXPANDALL();
  } else if (tab == rowsBrowser_) {
    RIGEXT();
  }
}

void COMMDETT::RIGEXT() {
  if (recno_ == 0 || rows_->Eof()) return;
  const uint32_t row = rows_->RecNo();
  // The row's lock is held while its extension is edited, so no two
  // workstations append one for the same key.
  if (!data::LOCKR(*rows_, 5)) {
    shell::WARNING(data::InUseMessage("La voce è utilizzata da un altro operatore,\rriprovare più tardi.", *rows_, row));
    // The row is selected again after the failed lock, so the list stays on the one the user
    // tried.
    rows_->GoTo(row);
    return;
  }
  rows_->GoTo(row);
  // These three values tell the extension dialog which row it belongs to. They are taken with the
  // lock held and the table back on the row.
  const documents::RigaExtRow key{rows_->NEXTRIG(), rows_->COMP(), rows_->VOCE()};
  {
    // The block closes the extension table before the row is unlocked, so the next workstation to
    // get the lock finds it finished with.
    plant::EXTCOM ext;
    if (ext.IsOpen() && ext.SetOrder("NRIGA")) {
      documents::RIGAEXT dialog(this, &ext, key);
      dialog.setWindowTitle("Descrizione estesa");
      dialog.exec();
    }
  }
  // Reached whether or not the extension table opened; an early return above this would leave the
  // row locked.
  data::UNLOCKR(*rows_);
  rows_->GoTo(row);
}

// ---- GESTCOMM ----

GESTCOMM::GESTCOMM(QWidget* owner, plant::COMMESSE& table, pdf::PrintQueue& queue) : QDialog(owner) {
  setWindowTitle("Gestione Commessa / Lotto di Produzione");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QButtonGroup(this);
  auto* box = new QGroupBox("Stato", this);
  auto* radios = new QVBoxLayout(box);
  shown_ = rt::AllTrim(table.STATO());
  // The numbers are the codes that StateOffered and SetJobState understand; the captions are for
  // the user alone.
  const std::pair<int, const char*> choices[] = {
      {-1, "Preventivo"}, {0, "Confermata"}, {2, "Chiusa"}, {-2, "Annullata"}, {3, "Riapri"}};
  std::vector<std::pair<QRadioButton*, int>> buttons;
  for (const auto& [choice, text] : choices) {
    auto* b = new QRadioButton(text, box);
    radios->addWidget(b);
    group->addButton(b);
    buttons.emplace_back(b, choice);
  }
  // The states offered are those of the state last read; none is chosen.
  const auto offer = [=, this] {
    // An exclusive group does not let its checked button be cleared, so exclusivity is lifted for
    // the reset and restored at the end. The lambda holds a copy of buttons, hence its place after
    // the loop that fills them.
    group->setExclusive(false);
    for (const auto& [b, choice] : buttons) {
      b->setChecked(false);
      b->setEnabled(StateOffered(shown_, choice));
    }
    group->setExclusive(true);
  };
  offer();
  layout->addWidget(box);

  // The summary out: on a printer, so many copies, or into a folder.
  auto* out = new QGroupBox(this);
  auto* grid = new QGridLayout(out);
  auto* print = new QRadioButton("&Stampa su", out);
  print->setObjectName("RB_STAMPA");
  auto* printers = new QComboBox(out);
  printers->setObjectName("CBPRINTERS");
  QStringList names;
  for (const pdf::PrinterEntry& p : pdf::Printers().GALPR) names << QString::fromStdString(p.name);
  names.sort();
  printers->addItems(names);
  // With a combo box that can't be edited, a default printer missing from the list changes nothing
  // and the first name stays selected.
  printers->setCurrentText(QString::fromStdString(pdf::Printers().GCDEFPRINTER));
  auto* copiesLabel = new QLabel("Copie", out);
  // A setting below 1 shows as one copy. The validator admits up to two digits and also an empty
  // field, which the confirmation turns into 1.
  auto* copies = new QLineEdit(QString::number(std::max(1, shell::Glob().settings.copie)), out);
  copies->setObjectName("CCOPIE");
  copies->setMaxLength(2);
  copies->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), copies));
  copiesLabel->setBuddy(copies);
  auto* exportRadio = new QRadioButton("&Esporta nella cartella", out);
  exportRadio->setObjectName("RB_EXP");
  auto* folder = new QLineEdit(QString::fromStdString(shell::Glob().settings.expDat), out);
  folder->setObjectName("CPATH");
  grid->addWidget(print, 0, 0);
  grid->addWidget(printers, 0, 1);
  grid->addWidget(copiesLabel, 0, 2);
  grid->addWidget(copies, 0, 3);
  grid->addWidget(exportRadio, 1, 0);
  grid->addWidget(folder, 1, 1, 1, 3);
  layout->addWidget(out);
  // The way out is a choice of its own: a state and a print (or an export)
  // are made together, each as it shows. One of the two ways, or neither
  // (a pressed way is released by pressing it again).
  for (QRadioButton* way : {print, exportRadio}) way->setAutoExclusive(false);
  print->setChecked(true);
  // Only the chosen way out's own fields take input.
  const auto follow = [=] {
    printers->setEnabled(print->isChecked());
    copies->setEnabled(print->isChecked());
    folder->setEnabled(exportRadio->isChecked());
  };
  // Switching one way on switches the other off, but switching it off leaves the other alone, and
  // so neither may be chosen. The inner setChecked(false) ends there because the handlers react
  // only to on.
  connect(print, &QRadioButton::toggled, this, [=](bool on) {
    if (on) exportRadio->setChecked(false);
    follow();
  });
  connect(exportRadio, &QRadioButton::toggled, this, [=](bool on) {
    if (on) print->setChecked(false);
    follow();
  });
  // print was checked before its handler was connected, so the fields are put in step by hand this
  // once.
  follow();

  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton("Conferma", this);
  ok->setObjectName("CONFERMA");
  ok->setToolTip("F5 - Conferma");
  auto* cancel = new QPushButton("Abbandona", this);
  cancel->setObjectName("ABBANDONA");
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  ui::KeyButtons(this, {ok, cancel});
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // table and queue are held by reference and must outlive the dialog. The state is set first and
  // the summary follows, so it is made from the job order in its new state.
  connect(ok, &QPushButton::clicked, this, [=, this, &table, &queue] {
    for (const auto& [b, choice] : buttons) {
      if (!b->isChecked()) continue;
      // shown_ is the state the choices were based on; passing it lets SetJobState notice that the
      // table holds another by now.
      const bool made = SetJobState(table, choice, shown_);
      // A state another workstation set meanwhile is shown by the states
      // offered: the clerk chooses again over it. A state made is shown
      // the same way: should the print fail, confirming again only
      // retries the print.
      if (!table.Eof() && table.GoTo(table.RecNo()) && rt::AllTrim(table.STATO()) != shown_) {
        shown_ = rt::AllTrim(table.STATO());
        offer();
      }
      // A state not made keeps the dialog open. After one that was made, offer has cleared the
      // radio buttons, so a second confirmation finds none checked, skips this loop and goes
      // straight to the output.
      if (!made) return;
      break;
    }
    if (!table.Eof() && (print->isChecked() || exportRadio->isChecked())) {
      const std::string nprot = table.NPROT();
      const std::string descr = table.DESCRIZ();
      if (print->isChecked()) {
        // An empty or zero field still prints one copy. If the print fails the dialog stays open.
        const int n = std::max(1, static_cast<int>(rt::Val(copies->text().toStdString())));
        if (!PrintJobSummary(nprot, descr, printers->currentText().toStdString(), n, queue)) return;
      } else if (!ExportJobSummary(nprot, descr, folder->text().toStdString())) {
        folder->setFocus();
        return;
      }
    }
    accept();
  });
}

// ---- COMMMAIN ----

namespace commmain_gui_internal {

// With picker set, the window serves to choose a job order, so the buttons that create, delete or
// manage one are left out and MODIFICA is captioned as a choice.
std::vector<ui::ListWindow::ButtonSpec> Buttons(bool picker) {
  std::vector<ui::ListWindow::ButtonSpec> b{{"AIUTO", "Aiuto", {}, true}};
  if (!picker) b.push_back({"NUOVO", "Nuovo documento"});
  b.push_back({"MODIFICA", picker ? "Scegli" : "Visualizza dettaglio", {}, false, 0, true});
  if (!picker) {
    b.push_back({"ELIMINA", "Elimina documento", {}, false, 0, true});
    b.push_back({"SALVA", "Gestione commessa", "GESTIONE", false, 5, true});
  }
  b.push_back({"ABBANDONA", "Abbandona"});
  b.push_back({"GODPROT", "Ricerca per data protocollo", "SUEGIU", false, -1});
  b.push_back({"GODSCAD", "Ricerca per data documento", "SUEGIU", false, -1});
  return b;
}

// A job order's window is a window of its own, which the window manager
// puts behind the main window when a list of the menu comes in front: it
// comes back in front with the keys.
void BringJobForward(QWidget* job) {
  // raise and activateWindow do not bring back a minimized window, so it is restored first.
  if (job->isMinimized()) job->showNormal();
  job->raise();
  job->activateWindow();
}

}  // namespace commmain_gui_internal

// A chosen callback turns the register into a picker. It is tested for the buttons before being
// moved into chosen_, which holds because the base class is built before the members. table_
// points to the table given to ListWindow, not to a second one.
COMMMAIN::COMMMAIN(Chosen chosen, QWidget* parent)
    : ui::ListWindow("Lotti / Commesse", std::make_unique<plant::COMMESSE>(), gi::Buttons(static_cast<bool>(chosen)),
                     parent),
      table_(static_cast<plant::COMMESSE*>(Server())),
      chosen_(std::move(chosen)),
      customers_(new QComboBox(this)) {
  Browser()->AddColumn(gui::DataColumn::Computed(
      "NPROT", [](const db::DbServer& r) { return db::Value(JobNumberText(static_cast<const plant::COMMESSE&>(r).NPROT())); },
      "Protocollo", 10));
  Browser()->AddColumn(gui::DataColumn::Field("INIZIO", "Data", 9));
  Browser()->AddColumn(gui::DataColumn::Field("DESCRIZ", "Descrizione", 39));
  Browser()->AddColumn(gui::DataColumn::Field("NOME", "Committente", 26));
  Browser()->AddColumn(gui::DataColumn::Field("RIF", "Riferimento", 16));
  Browser()->AddColumn(gui::DataColumn::Field("IMPORTO", "Importo", 14));
  Browser()->AddColumn(gui::DataColumn::Field("SCADENZA", "Consegna", 9));
  Browser()->AddColumn(gui::DataColumn::Field("STATO", "", 3).SetColorHook(
      [](const db::Value& v, const db::DbServer&) { return ui::COLORACELLA(v); }));
  auto* searchRow = new QHBoxLayout;
  // The names given to the search boxes come back in OnSearch, which picks the order from them; a
  // renamed box would fall through to the "RIF" order.
  AddSearchBox("CPROT", 12, false, searchRow);
  AddSearchBox("CCOMM", 60, true, searchRow);
  customers_->setObjectName("CCBNOME");
  QStringList names;
  for (const std::string& n : registry::BOXANAGRAFICA(registry::PickerMode::kCustomers)) names << gi::Text(n);
  names << kInternalCustomer;
  names.sort();
  customers_->addItem(kAllCustomers);
  customers_->addItems(names);
  searchRow->addWidget(customers_);
  AddSearchBox("CRIF", 15, true, searchRow);
  BelowBrowser()->addLayout(searchRow);
  // Connected after the box is filled, because the first item added becomes current and would
  // already run CustomerChosen.
  connect(customers_, &QComboBox::currentTextChanged, this, &COMMMAIN::CustomerChosen);
  SetHelpTopic("HelpIndex");
  table_->SetOrder("PROT");
  table_->GoTop();
}

// Returns false for a name it does not know, so that the caller can tell it was not handled here.
bool COMMMAIN::RunOwnOperation(const std::string& name) {
  if (name == "SALVA") {
    SALVA();
  } else if (name == "GODPROT") {
    DateSearch(false);
  } else if (name == "GODSCAD") {
    DateSearch(true);
  } else {
    return false;
  }
  return true;
}

bool COMMMAIN::OnSearch(const std::string& name, const QString& text) {
  const std::string typed = text.toStdString();
  const char* order = name == "CPROT" ? "PROT" : name == "CCOMM" ? "COMM" : "RIF";
  // A customer chosen earlier may still limit the list; without this the search would miss the job
  // orders of the others.
  table_->ClearScope();
  table_->SetOrder(order);
  const std::string key = name == "CPROT" ? ProtocolSearchKey(typed) : typed;
  if (table_->Seek(db::Value(key))) return true;
  // With no match the list goes to its last record instead of staying past the end, and the false
  // result reports the miss.
  table_->GoBottom();
  return false;
}

void COMMMAIN::CustomerChosen(const QString& name) {
  if (name.isEmpty()) return;
  table_->SetOrder("NOME");
  if (name == kAllCustomers) {
    table_->ClearScope();
  } else {
    // The key is padded to the 30 characters of the name field: "ROSSI SPA" gets 21 blanks. As
    // both bounds, it limits the list to that one customer.
    const std::string key = rt::PadR(name.toStdString(), 30);
    table_->OrderScope(db::DbServer::kTop, db::Value(key));
    table_->OrderScope(db::DbServer::kBottom, db::Value(key));
  }
  table_->GoTop();
}

void COMMMAIN::DateSearch(bool delivery) {
  // The calendar opens on the current row's date of the kind searched, and on DEMODAY when the
  // list is empty or that date is.
  rt::Date start = table_->Eof() ? rt::Date() : (delivery ? table_->SCADENZA() : table_->INIZIO());
  if (start.IsEmpty()) start = shell::DEMODAY();
  ui::CALENDARIO picker(this, start);
  if (picker.exec() != QDialog::Accepted || picker.DGODATA().IsEmpty()) return;
  // Reached only with a date picked, so a cancelled calendar leaves the customer limit and the
  // order as they were.
  table_->ClearScope();
  table_->SetOrder(delivery ? "SCAD" : "INIZ");
  table_->Seek(db::Value(rt::DTOS(picker.DGODATA())), true, true);
}

void COMMMAIN::MODIFICA() {
  if (table_->Eof()) return;
  if (chosen_) {
    // The values are read and delivered before the window closes, while the table is still on the
    // chosen row.
    chosen_(table_->NPROT(), rt::RTrim(table_->DESCRIZ()));
    CloseWindow();
    return;
  }
  EDITFORM(2);
}

// Mode 0 opens a new job order and needs no current row; the other modes work on the row the list
// stands on.
void COMMMAIN::EDITFORM(int mode) {
  if (mode != 0 && table_->Eof()) return;
  const uint32_t recno = mode == 0 ? 0 : table_->RecNo();
  // The detail window leaves the register usable, and several job orders
  // may be open at once; a job order already open comes forward, and so
  // does a new one not saved yet (Record() 0): a second window for it
  // would store the same job order twice.
  for (COMMDETT* open : findChildren<COMMDETT*>()) {
    // Visibility is tested because a closed window may still be among the children until Qt
    // deletes it.
    if (open->isVisible() && open->Record() == recno) {
      gi::BringJobForward(open);
      return;
    }
  }
  // The register is made the parent, which is how the searches through findChildren here and in
  // ABBANDONA find the open windows.
  auto* detail = new COMMDETT(this, *table_, recno);
  detail->setAttribute(Qt::WA_DeleteOnClose);
  detail->setModal(false);
  // A window of its own beside the main window, not a dialog the window
  // manager keeps above it: a list chosen from the menu meanwhile comes in
  // front of the job order, where the clerk sees what he types into.
  detail->setWindowFlags((detail->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
  connect(detail, &QDialog::finished, this, [this, detail] {
    // The register stands on the job order the window worked on.
    if (detail->Record() != 0) table_->GoTo(detail->Record());
    // Done for a cancelled window as well, since its rows may have changed the amount on the way.
    Browser()->Refresh();
  });
  detail->show();
}

void COMMMAIN::ABBANDONA() {
  // A job order window belongs to the register and would go with it: the
  // Esc meant for the job order (its keys handed back to the register by a
  // window manager) must not close both.
  for (COMMDETT* open : findChildren<COMMDETT*>()) {
    // Hidden windows are already closed and must not hold the register open.
    if (!open->isVisible()) continue;
    const std::string which = open->Record() == 0 ? "La nuova commessa, non ancora salvata,"
                                                  : "La commessa " + JobNumberText(open->CCODICE());
    shell::WARNING(which + " è ancora aperta:\rchiuderla (F4 - Abbandona) prima di chiudere l'elenco delle commesse.");
    gi::BringJobForward(open);
    return;
  }
  ui::ListWindow::ABBANDONA();
}

void COMMMAIN::ELIMINA() {
  DeleteJobOrder(*table_);
  Browser()->Refresh();
}

void COMMMAIN::SALVA() {
  if (table_->Eof()) return;
  GESTCOMM dialog(this, *table_);
  dialog.exec();
  Browser()->Refresh();
}

void OpenCommmainWindow(QMdiArea* area) {
  // Inside an area the window is one of several and the call returns at once; without one it runs
  // as a modal window.
  auto* w = new COMMMAIN;
  if (area != nullptr) {
    w->ShowInArea(area);
  } else {
    w->ExecModal(nullptr);
  }
}

void PickJobOrder(QWidget* owner, const COMMMAIN::Chosen& chosen) { (new COMMMAIN(chosen))->ExecModal(owner); }

}  // namespace production
