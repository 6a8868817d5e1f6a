#include "journal/prnotaform.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "accounts/payment_entry_date.h"
#include "accounts/testpcon.h"
#include "base/folders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "documents/lines/elimov.h"
#include "documents/lines/rate_groups.h"
#include "documents/store/movidoc.h"
#include "documents/store/proposed_entry_note.h"
#include "duedates/core/due_document.h"
#include "platform/gui/function_keys.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/allegati.h"
#include "records/allegati.h"
#include "records/window/docfile.h"
#include "records/window/docfile.h"
#include "registry/lookups.h"
#include "settings/parac.h"
#include "tables/aliiva.h"
#include "ui/cell_delegate.h"
#include "ui/date_typing.h"

namespace journal {
namespace {

constexpr char kOpenElsewhere[] =
    "Il movimento è aperto da un altro operatore,\rnon è possibile effettuare alcuna modifica !";

}  // namespace

namespace prnotaform_internal {

AccountPicker& Picker() {
  static AccountPicker picker;
  return picker;
}

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }
QString Amount(double v) { return Q(rt::FormatItalian(v, 2, true)); }

int WorkingYear() { return std::atoi(shell::Glob().workingYear.c_str()); }

// The year a year folder holds, by its name ("…/2027/"); 0 for none.
int FolderYear(const std::string& folder) {
  const std::string name = std::filesystem::path(shell::WithSlash(folder)).parent_path().filename().string();
  if (name.size() != 4 || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return 0;
  }
  return std::atoi(name.c_str());
}

// The VAT-register number as the form shows it: "(provvisorio)" beside it
// until its register prints the entry dated `date` definitively, as a
// print may still give it another.
std::string ShownRegisterNumber(const std::string& ordiva, const std::string& type, const rt::Date& date,
                                const std::string& folder) {
  const std::string number = rt::AllTrim(ordiva);
  if (number.empty()) return number;
  const std::string reg = type == "O" ? "V" : type;
  if (reg == "V" || reg == "A" || reg == "E" || reg == "P") {
    const std::optional<settings::RegisterProgress> printed = settings::ReadRegisterProgress(reg, folder);
    if (printed && settings::PrintedDefinitively(date, printed->date)) return number;
  }
  return number + " (provvisorio)";
}

std::string PaymentLeftQuestion(const data::DataTable& payment) {
  const std::string causale = rt::PadR(payment.Text("CAUSALE"), 3);
  const bool sale = causale[1] == 'V';
  // As the payments are named elsewhere: "INCASSO FATTURA n° 6 del
  // 29/12/26 - NERI SNC, € 134,20 del 31/12/26", what it lacks left out.
  std::string named = rt::RTrim(payment.Text("DCAUSAL"));
  const auto add = [&named](const std::string& separator, const std::string& part) {
    if (!part.empty()) named += (named.empty() ? std::string() : separator) + part;
  };
  const auto day = [&payment](std::string_view field) {
    const rt::Date date = HeaderDate(payment, field);
    return date.IsEmpty() ? std::string() : rt::DTOC(date);
  };
  const std::string number = documents::ShownDocNumber(payment.Text("NUMDOC"), payment.Text("SEZ"));
  add(" ", number.empty() ? "" : "n° " + number);
  add(" ", day("DATADOC").empty() ? "" : "del " + day("DATADOC"));
  add(" - ", rt::RTrim(payment.Text("NOME")));
  add(", ", "€ " + rt::FormatItalian(std::fabs(payment.Num("IMPORTO")), 2, true));
  add(" ", day("DATAPROT").empty() ? "" : "del " + day("DATAPROT"));
  // The page lists the payments of the year the program works in: one of
  // another year (January's, on a desk still on the old year) is found
  // only once that year is chosen.
  const std::string year = duedates::YearOfFolder(payment.Folder());
  const std::string ofYear = year.empty() ? std::string()
                             : ", dell'anno " + year +
                                   (year != shell::Glob().workingYear ? " (scelto da 'Servizi > Anno attivo')" : "");
  return "Il movimento contabile non è stato registrato: il pagamento (" + named +
         ") resta registrato senza il suo movimento, fuori dai registri contabili.\r"
         "Annullare il pagamento, come con la sua cancellazione ?\r"
         "No: il pagamento resta registrato; il suo movimento si registra più tardi da 'Documenti > " +
         (sale ? "Vendite', pagina Incassi" : "Acquisti', pagina Pagamenti") + ofYear +
         ": aprire il pagamento (F3) e salvarlo (F5), che ne propone il movimento contabile.";
}

}  // namespace prnotaform_internal

using prnotaform_internal::Amount;
using ui::DateLineText;
using prnotaform_internal::Q;
using prnotaform_internal::S;

void SetAccountPicker(AccountPicker picker) { prnotaform_internal::Picker() = std::move(picker); }

// ---- grid model ----

int EntryLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EntryLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

int EntryLinesModel::LineAt(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : -1;
}

void EntryLinesModel::Reload() {
  beginResetModel();
  rows_ = lines_.Visible();
  endResetModel();
}

void EntryLinesModel::Refresh() {
  if (rows_ != lines_.Visible()) {
    Reload();
    return;
  }
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

QVariant EntryLinesModel::data(const QModelIndex& index, int role) const {
  const int line = LineAt(index.row());
  if (line < 0) return {};
  const Line& l = lines_.At(line);
  const auto amount = [&]() -> double {
    switch (index.column()) {
      case kDare: return l.dare;
      case kAvere: return l.avere;
      case kIva: return l.iva;
      default: return 1;
    }
  };
  if (role == Qt::ForegroundRole) {
    // A zero amount is drawn in white, so that only real amounts show.
    if (amount() == 0) return QColor(Qt::white);
    return {};
  }
  if (role == Qt::TextAlignmentRole) {
    if (index.column() == kCodIva || index.column() == kDa) return int(Qt::AlignCenter);
    if (index.column() == kDare || index.column() == kAvere || index.column() == kIva) {
      return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case kConto: return Q(l.conto);
    case kDa: return Q(l.da);
    case kDescon: return Q(rt::RTrim(l.descon));
    case kDare: return role == Qt::EditRole ? Q(rt::FormatItalian(l.dare, 2, false)) : Amount(l.dare);
    case kAvere: return role == Qt::EditRole ? Q(rt::FormatItalian(l.avere, 2, false)) : Amount(l.avere);
    case kCodIva: return Q(l.codIva);
    case kIva: return role == Qt::EditRole ? Q(rt::FormatItalian(l.iva, 2, false)) : Amount(l.iva);
  }
  return {};
}

QVariant EntryLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  static const char* const kCaptions[] = {"Conto", "", "Descrizione", "Dare", "Avere", "C. Iva", "Iva"};
  return section >= 0 && section < kColumns ? QString::fromUtf8(kCaptions[section]) : QVariant();
}

Qt::ItemFlags EntryLinesModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (!readOnly_ && index.column() != kDescon) f |= Qt::ItemIsEditable;
  return f;
}

bool EntryLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int line = LineAt(index.row());
  if (role != Qt::EditRole || line < 0 || readOnly_) return false;
  const std::string text = S(value.toString());
  switch (index.column()) {
    case kConto:
      if (text == lines_.At(line).conto) return false;
      lines_.SetAccount(line, text);
      break;
    case kDa: lines_.SetSide(line, text); break;
    case kDare: lines_.SetAmount(line, 'D', rt::ValItalian(text)); break;
    case kAvere: lines_.SetAmount(line, 'A', rt::ValItalian(text)); break;
    case kCodIva:
      if (rt::AllTrim(text) == rt::AllTrim(lines_.At(line).codIva)) return false;
      lines_.SetVatCode(line, text);
      break;
    case kIva: lines_.SetVat(line, rt::ValItalian(text)); break;
    default: return false;
  }
  emit changed(index.column());
  Refresh();
  return true;
}

// ---- form ----

PRNOTAFORM::PRNOTAFORM(QWidget* owner, EntryOpening opening)
    : ui::DetailDialog(QString(), owner), opening_(std::move(opening)) {
  setObjectName("PRNOTAFORM");
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  Prepare();
  BuildControls();
  lines_ = EntryLines(Services());
  model_ = new EntryLinesModel(lines_, this);
  grid_->setModel(model_);
  // Column widths in characters, as the grid's columns are laid out.
  static constexpr int kWidths[] = {11, 3, 36, 13, 13, 9, 10};
  const int ch = grid_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  for (int c = 0; c < EntryLinesModel::kColumns; ++c) grid_->setColumnWidth(c, (kWidths[c] + 2) * ch);
  connect(model_, &EntryLinesModel::changed, this, [this](int column) {
    if (column == EntryLinesModel::kConto) {
      RefreshDueSubject();
    } else {
      RICALCOLA();
    }
  });
  SetHelpTopic("Prima nota dettaglio");
  state_data_.openingKind = opening_.openingKind;
  // An opening balance typed by hand is a stand-alone entry: a new one takes
  // its numbers at the save like any other.
  state_data_.mode = opening_.mode == 'B' ? 'P' : opening_.mode;
  state_data_.headerRecno = opening_.headerRecno;
  if (opening_.openingKind != 0) {
    OpenStored();
    if (opening_.followDocument && opening_.document && !readOnly_) FollowDocument();
  } else if (opening_.mode == 'B') {
    OpenBalance();
  } else if (opening_.document) {
    OpenDocument();
  } else {
    OpenNew();
  }
  model_->Reload();
  RICALCOLA();
  if (readOnly_) SetReadOnly();
}

PRNOTAFORM::~PRNOTAFORM() {
  if (header_ && locked_) data::UNLOCKR(*header_);
}

void PRNOTAFORM::done(int result) {
  // Saved or abandoned, the entry is no longer held nor being made.
  if (header_ && locked_) data::UNLOCKR(*header_);
  locked_ = false;
  proposalMark_ = {};
  documents::DropProposedEntryNote(std::exchange(proposalNote_, {}));
  ui::DetailDialog::done(result);
}

bool PRNOTAFORM::QueryAbandon() {
  if (!paymentProposal_ || readOnly_ || !header_) return true;
  // Taken back, deleted or entered meanwhile, the payment asks nothing.
  const uint32_t recno = state_data_.headerRecno;
  if (!header_->GoTo(recno) || header_->Eof() || header_->Deleted() ||
      !rt::AllTrim(header_->Text("PNOTA")).empty()) {
    return true;
  }
  if (!shell::ConfirmDefaultNo(prnotaform_internal::PaymentLeftQuestion(*header_))) return true;
  // A payment and its entry stand together or neither: taken back as its
  // deletion takes it. Refused (told), the proposal stays to be saved or
  // left again.
  return header_->GoTo(recno) && !header_->Eof() && documents::TakeBackPayment(*header_);
}

void PRNOTAFORM::Prepare() {
  const shell::Globals& g = shell::Glob();
  const int working = prnotaform_internal::WorkingYear();
  const rt::Date today = rt::Date::Today();
  folder_ = g.yearFolder;
  year_ = working;
  entryDate_ = today.Year() > working ? rt::Date::FromYmd(working, 12, 31) : today;
  // An entry lives whole in one year: its lines go into the year of the
  // header they hang on (the document's or payment's record), never into
  // another year's tables beside a header left behind.
  if (!opening_.headerFolder.empty()) {
    folder_ = shell::WithSlash(opening_.headerFolder);
    if (const int headerYear = prnotaform_internal::FolderYear(folder_); headerYear != 0) year_ = headerYear;
  }
  if ((opening_.mode == 'M' || opening_.mode == 'S') && opening_.document) {
    const rt::Date dated = opening_.document->date.IsEmpty() ? today : opening_.document->date;
    entryDate_ = dated;
    // A date outside the header's year dates the entry at that year's
    // nearest end: the year's books hold no other day.
    if (entryDate_.Year() > year_) entryDate_ = rt::Date::FromYmd(year_, 12, 31);
    if (entryDate_.Year() < year_) entryDate_ = rt::Date::FromYmd(year_, 1, 1);
    // A payment record is its entry's header and takes its date at the
    // save: the clerk is told before, never left to find it moved.
    if (entryDate_ != dated && opening_.openingKind == 0 && rt::Left(opening_.document->causale, 1) == "P") {
      shell::WARNING("La data del pagamento (" + rt::DTOC(dated) + ") non è dell'anno " + std::to_string(year_) +
                     ", in cui è registrato: il movimento contabile è proposto con data " + rt::DTOC(entryDate_) +
                     ".\rSalvando il movimento, anche il pagamento prende la data " + rt::DTOC(entryDate_) + ".");
    }
  }
  header_ = std::make_unique<documents::MOVIDOC>(folder_);
}

LineServices PRNOTAFORM::Services() {
  LineServices s;
  const YearTables tables(folder_);
  s.findAccount = [tables](const std::string& code) { return tables.FindAccount(code); };
  s.accountNode = [tables](const std::string& code) { return tables.AccountNode(code); };
  s.pickAccount = [this](const std::string& node) -> std::optional<Account> {
    const AccountPicker& picker = prnotaform_internal::Picker();
    if (!picker) return std::nullopt;
    return picker(this, node, folder_);
  };
  s.findVat = [tables](const std::string& code) { return tables.FindVat(code); };
  s.pickVat = [this](const std::string&) -> std::optional<VatCode> {
    tables::FINDIVA picker(this);
    picker.exec();
    if (rt::AllTrim(picker.Code()).empty()) return std::nullopt;
    return VatCode{rt::AllTrim(picker.Code()), rt::Round(picker.Rate(), 0), rt::AllTrim(picker.Deductible())};
  };
  return s;
}

void PRNOTAFORM::BuildControls() {
  QPushButton* scadenze = AddBarButton("SCADENZE", "SCADENZE", QString::fromUtf8("Crea scadenze"));
  QPushButton* add = AddBarButton("ADDRIGA", "ADD", QString::fromUtf8("F2 - Inserisci voce"));
  QPushButton* del = AddBarButton("DELRIGA", "DEL", QString::fromUtf8("F6 - Rimuovi voce"));
  Button("SALVA")->setToolTip(QString::fromUtf8("F5 - Registra movimento"));
  connect(scadenze, &QPushButton::clicked, this, &PRNOTAFORM::SCADENZE);
  connect(add, &QPushButton::clicked, this, &PRNOTAFORM::ADDRIGA);
  connect(del, &QPushButton::clicked, this, &PRNOTAFORM::DELRIGA);

  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(name);
    return w;
  };
  dataProt_ = static_cast<QLineEdit*>(named(new QLineEdit(this), "CDATAPROT"));
  numDoc_ = static_cast<QLineEdit*>(named(new QLineEdit(this), "CNUMDOC"));
  dataDoc_ = static_cast<QLineEdit*>(named(new QLineEdit(this), "CDATADOC"));
  for (QLineEdit* e : {dataProt_, dataDoc_}) ui::MakeDateLine(e);
  numDoc_->setMaxLength(15);
  numDoc_->setAlignment(Qt::AlignRight);
  state_ = static_cast<QLabel*>(named(new QLabel(this), "SC_STATO"));
  numDocNote_ = static_cast<QLabel*>(named(new QLabel(this), "SC_NOTADOC"));
  numDocNote_->setWordWrap(true);
  numDocNote_->hide();
  QFont bold = state_->font();
  bold.setBold(true);
  state_->setFont(bold);

  reason_ = static_cast<QComboBox*>(named(new QComboBox(this), "CCBCAUSALE"));
  reason_->setMinimumContentsLength(30);
  // A reason is applied when the box is left, so that stepping through the
  // list with the arrows proposes nothing until one is settled on.
  reason_->installEventFilter(this);
  // A reason chosen from the list is applied at once, its question first;
  // stepping through the closed box with the keys applies nothing until the
  // box is left.
  connect(reason_, &QComboBox::activated, this, [this] {
    if (std::exchange(steppingReasons_, false)) return;
    ReasonChosen();
  });
  auto* alalle = MakeImageButton(this, "ALALLE", ui::Icon("BOOK"), QString::fromUtf8("Gestione documenti allegati "));
  auto* opalle = MakeImageButton(this, "OPALLE", ui::Icon("OPENBOOK"), QString::fromUtf8("Apri documento selezionato"));
  connect(alalle, &QPushButton::clicked, this, &PRNOTAFORM::ALALLE);
  connect(opalle, &QPushButton::clicked, this, &PRNOTAFORM::OPALLE);
  attachments_ = static_cast<QComboBox*>(named(new QComboBox(this), "CBALLE"));
  costCentre_ = static_cast<QComboBox*>(named(new QComboBox(this), "CBCECO"));
  for (const std::string& c : YearTables(folder_).CostCentres()) costCentre_->addItem(Q(c));
  notes_ = static_cast<QLineEdit*>(named(new QLineEdit(this), "CNOTE"));
  notes_->setMaxLength(40);

  grid_ = static_cast<QTableView*>(named(new QTableView(this), "PRNOTADETAIL"));
  grid_->installEventFilter(this);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  grid_->setItemDelegate(new ui::CellDelegate(grid_));
  grid_->verticalHeader()->hide();
  grid_->setTabKeyNavigation(false);
  grid_->horizontalHeader()->setStretchLastSection(false);

  auto readOnlyEdit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
  };
  totDare_ = readOnlyEdit("CTOT_DARE");
  totAvere_ = readOnlyEdit("CTOT_AVERE");
  totIva_ = readOnlyEdit("CTOT_IVA");
  saldo_ = readOnlyEdit("CSALDO");
  side_ = static_cast<QLabel*>(named(new QLabel(this), "FT_DA"));
  vatAccount_ = static_cast<QLabel*>(named(new QLabel(this), "FT_IVACONTO"));

  QGridLayout* form = Form();
  auto* top = new QHBoxLayout;
  auto label = [this](const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setBuddy(buddy);
    return l;
  };
  top->addWidget(label("Data protocollo", dataProt_));
  top->addWidget(dataProt_);
  top->addWidget(label("n° documento", numDoc_));
  top->addWidget(numDoc_);
  top->addWidget(label("Data", dataDoc_));
  top->addWidget(dataDoc_);
  top->addStretch();
  top->addWidget(state_);
  form->addLayout(top, 0, 0, 1, 2);

  auto box = [this](const char* caption, const char* name, std::initializer_list<QWidget*> widgets) {
    auto* g = new QGroupBox(QString::fromUtf8(caption), this);
    g->setObjectName(name);
    auto* l = new QHBoxLayout(g);
    for (QWidget* w : widgets) l->addWidget(w, w == widgets.begin()[widgets.size() - 1] ? 1 : 0);
    return g;
  };
  form->addWidget(numDocNote_, 1, 0, 1, 2);
  form->addWidget(box("Causale", "GBCCAUS", {reason_}), 2, 0);
  form->addWidget(box("Documenti allegati", "GBALLE", {alalle, opalle, attachments_}), 2, 1);
  form->addWidget(box("Centro di Costo", "GBCCOS", {costCentre_}), 3, 0);
  form->addWidget(box("Note", "GBNOTE", {notes_}), 3, 1);
  form->addWidget(grid_, 4, 0, 1, 2);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(label("Saldo movimento", saldo_));
  bottom->addWidget(saldo_);
  bottom->addWidget(side_);
  bottom->addWidget(label("Totale", totDare_));
  bottom->addWidget(totDare_);
  bottom->addWidget(totAvere_);
  auto* vatBox = new QGroupBox(this);
  vatBox->setObjectName("GBIVA");
  auto* vl = new QHBoxLayout(vatBox);
  vl->addWidget(totIva_);
  vl->addWidget(vatAccount_);
  bottom->addWidget(vatBox);
  form->addLayout(bottom, 5, 0, 1, 2);
  setTabOrder(dataProt_, numDoc_);
  setTabOrder(numDoc_, dataDoc_);
  setTabOrder(dataDoc_, reason_);
  setTabOrder(reason_, costCentre_);
  setTabOrder(costCentre_, notes_);
  setTabOrder(notes_, grid_);
  resize(820, 560);
}

std::string PRNOTAFORM::MasterFor(const std::string& causale) const { return accounts::SideMaster(causale); }

void PRNOTAFORM::OpenNew() {
  dataProt_->setText(DateLineText(entryDate_));
  for (const std::string& name : YearTables(folder_).ReasonNames()) reason_->addItem(Q(name));
  reason_->model()->sort(0);
  reason_->setCurrentIndex(-1);
  numDoc_->setFocus();
  // A new entry gets its lines, and can be saved, once a reason is chosen.
  for (const char* b : {"SALVA", "ADDRIGA", "DELRIGA"}) Button(b)->setEnabled(false);
  Button("ALALLE")->setEnabled(false);
  Button("OPALLE")->setEnabled(false);
  RefreshDueSubject();
}

void PRNOTAFORM::OpenBalance() {
  const std::string reason = "Bilancio di Apertura";
  reason_->addItem(Q(reason));
  reason_->setCurrentIndex(0);
  reason_->setEnabled(false);
  dataProt_->setText(DateLineText(opening_.balanceDate));
  lines_.SetReasonType("B");
  if (opening_.balanceRecord != 0 && header_ && header_->GoTo(opening_.balanceRecord) && !header_->Eof()) {
    state_data_.openingKind = 2;
    state_data_.headerRecno = opening_.balanceRecord;
    // Held while the form is open, as any stored entry: the save replaces
    // the lines read here, and would leave beside them a line another
    // workstation added meanwhile.
    if (data::LOCKR(*header_, 2)) {
      locked_ = true;
    } else {
      shell::WARNING(data::InUseMessage(kOpenElsewhere, *header_, opening_.balanceRecord));
      readOnly_ = true;
    }
    state_data_.numprot = header_->Text("NUMPROT");
    // The stored lines go at the save, not before: an abandon keeps them.
    LoadStoredLines(lines_, folder_, state_data_.numprot);
    lines_.RemoveAll();
  }
  ProposeOpeningBalance(lines_, YearTables(folder_));
  applied_ = reason;
}

void PRNOTAFORM::OpenDocument() {
  const DocumentData& doc = *opening_.document;
  const YearTables tables(folder_);
  if (header_ && header_->GoTo(opening_.headerRecno) && !header_->Eof()) {
    // A payment's entry is being made while its proposal is open: a
    // definitive print of its day waits for it (a payment stands with its
    // entry or not at all).
    if (rt::Left(doc.causale, 1) == "P") {
      proposalMark_ = settings::EntryProposalMark::Take(folder_, opening_.headerRecno);
      paymentProposal_ = true;
    }
    // A document left out of the books by a program that ends with this
    // proposal standing is told at the next start.
    if (rt::Left(doc.causale, 1) == "B") proposalNote_ = documents::NoteProposedEntry(folder_, opening_.headerRecno);
    state_data_.numprot = header_->Text("NUMPROT");
    // What the proposal is made of, and the date it writes over.
    proposedFrom_ = data::ReadFields(*header_, {{"DATAPROT", "data di registrazione"},
                                                {"NUMDOC", "numero"},
                                                {"DATADOC", "data del documento"},
                                                {"NOME", "intestatario"},
                                                {"CAUSALE", "tipo di documento"},
                                                {"IMPORTO", "importo"},
                                                {"IVA", "IVA"},
                                                {"SCONTO", "sconto"}});
  }
  const std::string master = MasterFor(doc.causale);
  const std::vector<std::string> reasons = DocumentReasons(tables, doc.causale, master, &applied_);
  for (const std::string& name : reasons) reason_->addItem(Q(name));
  // An empty list would leave the clerk before a form nothing fills.
  if (reasons.empty()) {
    const std::string c = rt::PadR(doc.causale, 3);
    const bool sale = c[1] == 'V';
    const std::string where = "mastro " + std::string(sale ? "Clienti" : "Fornitori") +
                              (master.empty() ? std::string() : " (" + rt::AllTrim(master) + ")") +
                              (master.empty() ? ", da indicare in 'Servizi > Preferenze', pagina Contabilità"
                                              : std::string()) +
                              ".";
    const std::string menu = "in '" + accounts::AccountsMenu(shell::Glob().settings.produzione) +
                             " > Causali Contabili' ";
    if (c[0] == 'P') {
      // A payment is registered by a reason of its own kind, not by its
      // document's: the one missing is a receipt's or a payment's, whose
      // line on the subject's master has the side the money gives it.
      const bool in = (sale && c[2] != 'N') || (!sale && c[2] == 'N');
      const std::string word = in ? "incasso" : "pagamento";
      const char side = DocumentKey(c, master)[1];
      shell::WARNING("Nessuna causale contabile registra questo " + word + ": " + menu + "serve una causale di " +
                     word + " (tipo Cassa) con una riga in " + (side == 'A' ? "avere" : "dare") + " sul " + where);
    } else {
      shell::WARNING("Nessuna causale contabile registra questo documento: " + menu +
                     "una causale deve avere una riga sul " + where);
    }
  }
  // A split payment's VAT is not the firm's to pay: its register is the
  // public administration's, never the sales one the side's first reason
  // would give.
  if (doc.splitPayment && !reasons.empty()) {
    if (const std::optional<std::string> pa = ProposedReason(tables, reasons, true)) {
      applied_ = *pa;
    } else {
      const char side = DocumentKey(doc.causale, master)[1];
      shell::WARNING(
          "Il documento è in split payment: la sua IVA non è dovuta dall'azienda e va nel registro Vendite PA,\r"
          "ma nessuna causale contabile di quel registro lo registra. Il movimento è proposto con la causale \"" +
          applied_ + "\", che lo porta nel registro Vendite con l'IVA a debito.\rIn '" +
          accounts::AccountsMenu(shell::Glob().settings.produzione) +
          " > Causali Contabili' serve una causale di tipo P (Vendite PA) con una riga in " +
          (side == 'A' ? "avere" : "dare") + " sul mastro Clienti" +
          (master.empty() ? std::string() : " (" + rt::AllTrim(master) + ")") + ".");
    }
  }
  reason_->model()->sort(0);
  reason_->setCurrentIndex(reason_->findText(Q(applied_)));
  dataProt_->setText(DateLineText(entryDate_));
  numDoc_->setText(Q(rt::AllTrim(doc.numDoc)));
  dataDoc_->setText(DateLineText(doc.dataDoc));
  KeepDocumentNumber(doc.causale);
  const std::string side = rt::PadR(doc.causale, 3).substr(1, 1);
  subjectAccount_ = registry::CF2CONTO(doc.name, side);
  lines_.SetReasonType(tables.ReasonType(applied_));
  ProposeFromDocument(lines_, {tables.Template(applied_), subjectAccount_, doc.name, doc.amount, opening_.vatRows,
                               DocumentKey(doc.causale, master)});
  LoadAttachments({});
  RefreshDueSubject();
}

void PRNOTAFORM::OpenStored() {
  const YearTables tables(folder_);
  dataProt_->setEnabled(false);
  reason_->setEnabled(false);
  if (!header_ || !header_->GoTo(opening_.headerRecno) || header_->Eof()) {
    readOnly_ = true;
    return;
  }
  std::string type;
  if (data::LOCKR(*header_, 2)) {
    locked_ = true;
    type = rt::AllTrim(header_->Text("TIPOCAU"));
    const rt::Date printed = settings::ULDATA(type, folder_);
    readOnly_ = settings::PrintedDefinitively(HeaderDate(*header_, "DATAPROT"), printed);
  } else {
    shell::WARNING(data::InUseMessage(kOpenElsewhere, *header_, opening_.headerRecno));
    readOnly_ = true;
  }
  // The line rules of a read-only entry still follow its stored type.
  lines_.SetReasonType(rt::AllTrim(header_->Text("TIPOCAU")));
  state_data_.numprot = header_->Text("NUMPROT");
  dataProt_->setText(DateLineText(HeaderDate(*header_, "DATAPROT")));
  // A sale's number belongs to the series of its document's year, as the
  // journal book names it: a receipt of last year's invoice is "2/2026" in 2027.
  const rt::Date dataDoc = HeaderDate(*header_, "DATADOC");
  numDoc_->setText(Q(FormDocNumber(*header_, dataDoc.IsEmpty() ? year_ : dataDoc.Year())));
  dataDoc_->setText(DateLineText(dataDoc));
  KeepDocumentNumber(header_->Text("CAUSALE"));
  applied_ = rt::RTrim(header_->Text("DCAUSAL"));
  for (const std::string& name : tables.ReasonNames()) reason_->addItem(Q(name));
  if (reason_->findText(Q(applied_)) < 0) reason_->addItem(Q(applied_));
  reason_->model()->sort(0);
  reason_->setCurrentIndex(reason_->findText(Q(applied_)));
  // The form has no caption: it is named by the head of the entry it shows.
  if (locked_) {
    holderName_.Name(*header_, "Prima Nota: " + applied_ + " del " + rt::DTOC(HeaderDate(*header_, "DATAPROT"), true));
  }
  notes_->setText(Q(rt::RTrim(header_->Text("NOTEC"))));
  const std::string ceco = rt::RTrim(header_->Text("CECOS"));
  if (!ceco.empty() && costCentre_->findText(Q(ceco)) < 0) costCentre_->addItem(Q(ceco));
  costCentre_->setCurrentIndex(ceco.empty() ? 0 : costCentre_->findText(Q(ceco)));
  state_->setText(Q(prnotaform_internal::ShownRegisterNumber(
      header_->Text("ORDIVA"), rt::AllTrim(header_->Text("TIPOCAU")), HeaderDate(*header_, "DATAPROT"), folder_)));
  const shell::AccountSettings& acc = shell::Glob().accounts;
  VatLine& vat = lines_.Vat();
  if (type == "A" || type == "V" || type == "P") {
    vat.kind = type;
    vat.conto = type == "A" ? acc.ivaA : type == "V" ? acc.ivaV : acc.ivaP;
    vat.descon = tables.AccountDescription(vat.conto);
  }
  LoadStoredLines(lines_, folder_, state_data_.numprot);
  LoadAttachments({});
  RefreshDueSubject();
}

bool PRNOTAFORM::Holds(const std::string& folder, uint32_t recno) const {
  return locked_ && recno != 0 && state_data_.headerRecno == recno &&
         shell::WithSlash(folder_) == shell::WithSlash(folder);
}

PRNOTAFORM* FormHolding(const std::string& folder, uint32_t recno) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<PRNOTAFORM*>(top); form != nullptr && form->Holds(folder, recno)) return form;
  }
  return nullptr;
}

void PRNOTAFORM::KeepDocumentNumber(const std::string& causale) {
  documentBorne_ = DocumentBorne(causale);
  if (!documentBorne_) return;
  const QString why = QString::fromUtf8(
      PaymentBorne(causale)
          ? "Numero e data sono quelli del documento a cui si riferisce il pagamento, che non ha un numero "
            "proprio: si modificano nella scheda del documento, non in Prima Nota."
          : "Numero e data del documento si modificano nella scheda del documento, non in Prima Nota.");
  for (QLineEdit* box : {numDoc_, dataDoc_}) {
    box->setEnabled(false);
    box->setToolTip(why);
  }
  numDocNote_->setText(why);
  numDocNote_->show();
}

void PRNOTAFORM::FollowDocument() {
  const DocumentData& doc = *opening_.document;
  const std::string side = rt::PadR(doc.causale, 3).substr(1, 1);
  subjectAccount_ = registry::CF2CONTO(doc.name, side);
  // The stored lines leave the grid, the document's proposal takes their
  // place; the stored records go at the save, an abandon keeps them.
  const std::string reason = applied_;
  applied_.clear();
  ApplyReason(reason);
}

void PRNOTAFORM::ReasonChosen() {
  // A choice runs once: its question or account picker takes the focus from
  // the box, whose FocusOut would otherwise apply the same choice again
  // inside the first, clearing the lines the first is filling.
  if (choosingReason_) return;
  const QScopedValueRollback<bool> choosing(choosingReason_, true);
  const std::string reason = S(reason_->currentText());
  if (reason.empty() || reason == applied_ || readOnly_) return;
  const std::string& current = lines_.ReasonType();
  const bool fresh = state_data_.openingKind == 0 && state_data_.mode == 'P';
  if (!fresh && current != "B" &&
      !shell::CONFERMA("Modificando la causale contabile tutte le voci\rprecedentemente inserite verranno "
                       "cancellate !\r\rVuoi continuare?")) {
    reason_->setCurrentIndex(reason_->findText(Q(applied_)));
    return;
  }
  ApplyReason(reason);
}

void PRNOTAFORM::ApplyReason(const std::string& reason) {
  const YearTables tables(folder_);
  if (lines_.ReasonType() != "B") lines_.SetReasonType(tables.ReasonType(reason));
  if (state_data_.openingKind != 0) state_data_.openingKind = 2;
  // The old lines leave the grid; their stored records go at the save.
  lines_.RemoveAll();
  VatLine& vat = lines_.Vat();
  vat = VatLine{vat.nrec, "", "", "", "", 0, 0};
  if (lines_.ReasonType() == "B") {
    ProposeOpeningBalance(lines_, tables);
  } else if ((state_data_.mode == 'M' || state_data_.mode == 'S') && opening_.document) {
    const DocumentData& doc = *opening_.document;
    ProposeFromDocument(lines_, {tables.Template(reason), subjectAccount_, doc.name, doc.amount, opening_.vatRows,
                                 DocumentKey(doc.causale, MasterFor(doc.causale))});
  } else {
    ProposeFromTemplate(lines_, tables.Template(reason));
  }
  for (const char* b : {"SALVA", "ABBANDONA", "ADDRIGA", "DELRIGA"}) Button(b)->setEnabled(true);
  applied_ = reason;
  model_->Reload();
  RICALCOLA();
  RefreshDueSubject();
}

void PRNOTAFORM::RefreshDueSubject() {
  const shell::Globals& g = shell::Glob();
  dueSubject_ = SCADCONTA(lines_.ReasonType(), lines_, g.accounts.mastroC, g.accounts.mastroF);
  RICALCOLA();
}

void PRNOTAFORM::RICALCOLA() {
  const Totals t = lines_.Recalculate();
  totDare_->setText(Amount(t.dare));
  totAvere_->setText(Amount(t.avere));
  totIva_->setText(Amount(std::fabs(t.iva)));
  saldo_->setText(Amount(std::fabs(t.balance)));
  side_->setText(Q(t.side));
  vatAccount_->setText(Q(lines_.Vat().conto));
  // Due dates by hand: for a stored, balanced entry of its own whose
  // subject is known, when the save would not make them itself.
  const bool automatic = shell::Glob().settings.scadenze && dueSubject_;
  const bool possible = t.dueDatesButton && dueSubject_ && !state_data_.numprot.empty() && !readOnly_ && !automatic &&
                        !documentBorne_;
  Button("SCADENZE")->setEnabled(possible);
  if (model_) model_->Refresh();
}

void PRNOTAFORM::SetReadOnly() {
  model_->SetReadOnly(true);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (const char* b : {"SCADENZE", "ADDRIGA", "DELRIGA", "SALVA"}) Button(b)->setEnabled(false);
}

void PRNOTAFORM::ADDRIGA() {
  if (readOnly_) return;
  const AccountPicker& picker = prnotaform_internal::Picker();
  std::optional<Account> chosen = picker ? picker(this, "E", folder_) : std::nullopt;
  // The picker left without a choice adds nothing. (Without a picker the
  // line comes blank, its account typed in the grid.)
  if (picker && !chosen) return;
  const QModelIndex current = grid_->currentIndex();
  const int currentLine = model_->LineAt(current.row());
  Line line;
  line.da = currentLine >= 0 ? lines_.At(currentLine).da : "D";
  line.conto = chosen ? chosen->code : std::string();
  line.descon = chosen ? chosen->description : std::string();
  const int idx = lines_.Append(line);
  if (line.conto.size() != 11) lines_.SetAccount(idx, line.conto);
  // A master chosen opens the picker once more on it: left there too,
  // the line goes.
  if (picker && rt::AllTrim(lines_.At(idx).conto).empty()) {
    lines_.Remove(idx);
    return;
  }
  model_->Reload();
  RefreshDueSubject();
  // The grid takes the focus first, so that the amount cell opened by the
  // move holds it with its text selected (nothing redraws the cell after):
  // typing replaces the "0,00". The cell is the one of the line's side: an
  // amount typed on the other side would be dropped.
  grid_->setFocus();
  const int column = line.da == "A" ? EntryLinesModel::kAvere : EntryLinesModel::kDare;
  grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, column));
}

void PRNOTAFORM::DELRIGA() {
  if (readOnly_) return;
  const int line = model_->LineAt(grid_->currentIndex().row());
  if (line < 0) return;
  lines_.Remove(line);
  model_->Reload();
  if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
  RefreshDueSubject();
}

EntryHeaderInput PRNOTAFORM::HeaderInput() const {
  return {S(reason_->currentText()), ui::DateLineValue(dataProt_->text()).value_or(rt::Date()), S(numDoc_->text()),
          ui::DateLineValue(dataDoc_->text()).value_or(rt::Date()), S(costCentre_->currentText()), S(notes_->text())};
}

bool PRNOTAFORM::eventFilter(QObject* watched, QEvent* event) {
  if (watched == reason_ && event->type() == QEvent::FocusOut) ReasonChosen();
  if (watched == reason_ && event->type() == QEvent::KeyPress) {
    // A key on the closed box (an arrow, a letter) moves to another reason
    // while the box handles it, which is all the flag covers.
    steppingReasons_ = true;
    QTimer::singleShot(0, this, [this] { steppingReasons_ = false; });
  }
  // Esc on the grid while a cell's editor is open (the grid, not the
  // editor, holding the focus) drops that edit; the grid would close the
  // editor and pass the key on, abandoning the entry.
  if (watched == grid_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    const QModelIndex current = grid_->currentIndex();
    if (QWidget* editor = current.isValid() ? grid_->indexWidget(current) : nullptr) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(editor, &escape);
      grid_->setFocus();
      return true;
    }
  }
  return ui::DetailDialog::eventFilter(watched, event);
}

void PRNOTAFORM::CommitOpenCell() {
  const QModelIndex current = grid_->currentIndex();
  QWidget* editor = current.isValid() ? grid_->indexWidget(current) : nullptr;
  if (editor != nullptr) emit grid_->itemDelegateForIndex(current)->commitData(editor);
}

void PRNOTAFORM::keyPressEvent(QKeyEvent* event) {
  QWidget* focus = QApplication::focusWidget();
  const bool inGrid = focus != nullptr && (focus == grid_ || grid_->isAncestorOf(focus));
  if (inGrid && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    CommitOpenCell();
    event->accept();
    return;
  }
  ui::DetailDialog::keyPressEvent(event);
}

bool PRNOTAFORM::Save() {
  if (readOnly_ || !header_) return false;
  CommitOpenCell();
  // A reason chosen but not yet applied (Enter pressed in its box): its lines
  // come first, to be seen before anything is written.
  if (reason_->isEnabled() && !reason_->currentText().isEmpty() && S(reason_->currentText()) != applied_) {
    ReasonChosen();
    return false;
  }
  // A date typed in a form the calendar does not know is refused, never stored blank.
  for (QLineEdit* field : {dataProt_, dataDoc_}) {
    if (!ui::DateLineValue(field->text())) {
      return Refuse(field, field == dataProt_ ? "Data protocollo non valida (gg/mm/aaaa)."
                                              : "Data documento non valida (gg/mm/aaaa).");
    }
  }
  bool heldHere = false;
  if (!ProposedDocumentUnchanged(&heldHere)) return false;
  const std::string type = lines_.ReasonType();
  const SaveResult r =
      SaveEntry(*header_, folder_, year_, lines_, HeaderInput(), state_data_, settings::EntriesClosedTo(type, folder_));
  // A payment and its entry stand together or neither: the payment whose
  // entry cannot be saved goes, and the form with it.
  if (!r.takeBack.empty()) {
    if (header_->GoTo(state_data_.headerRecno) && !header_->Eof() && documents::TakeBackPayment(*header_)) {
      shell::ERROR(r.takeBack);
      done(QDialog::Rejected);
      return false;
    }
    shell::WARNING("Il pagamento non è stato annullato: resta registrato senza il suo movimento contabile.\rSalvarne "
                   "di nuovo il movimento per registrarlo dopo la stampa o annullarlo.");
  }
  // A refused save leaves the proposal's document as free as it found it.
  if (heldHere && !r.saved && header_->IsLocked(state_data_.headerRecno)) data::UNLOCKR(*header_);
  const bool held = locked_;
  locked_ = state_data_.headerRecno != 0 && header_->IsLocked(state_data_.headerRecno);
  if (!r.saved && held && !locked_) {
    // The entry is no longer ours: another workstation may open it now.
    shell::WARNING("Il movimento non è più riservato a questa finestra:\rnon è possibile effettuare altre modifiche.");
    readOnly_ = true;
    SetReadOnly();
  }
  if (!r.saved) {
    if (r.focus == "CDATAPROT") {
      dataProt_->setFocus();
      dataProt_->selectAll();
    }
    model_->Reload();
    RICALCOLA();
    return false;
  }
  state_->setText(Q(prnotaform_internal::ShownRegisterNumber(state_data_.ordiva, type,
                                                           ui::DateLineValue(dataProt_->text()).value_or(rt::Date()),
                                                           folder_)));
  if (state_data_.mode != 'P' && !opening_.registrationFile.empty()) {
    std::ofstream out(opening_.registrationFile, std::ios::app);
    out << RegistrationLine(*header_, state_data_.headerRecno) << "\r\n";
  }
  // Only a stand-alone entry makes due dates at its save: a document's
  // entry opened here is the document's, whose due dates are its own.
  if (state_data_.mode == 'P' && shell::Glob().settings.scadenze && (type == "V" || type == "A") &&
      !documentBorne_) {
    SCADENZE();
  }
  emit saved(state_data_.headerRecno);
  return true;
}

bool PRNOTAFORM::ProposedDocumentUnchanged(bool* held) {
  *held = false;
  if (proposedFrom_.empty() || state_data_.openingKind != 0 || locked_) return true;
  const uint32_t recno = state_data_.headerRecno;
  if (!header_->GoTo(recno) || header_->Eof() || !data::LOCKR(*header_, 5)) {
    shell::WARNING(data::InUseMessage("Il documento è utilizzato da un altro operatore,\rnon è possibile registrare il "
                                      "movimento ora !",
                                      *header_, recno));
    return false;
  }
  *held = true;
  // An entry another proposal stored meanwhile is the save's own refusal.
  if (!rt::AllTrim(header_->Text("PNOTA")).empty()) return true;
  const std::vector<std::string> changed = data::ChangedElsewhere(*header_, proposedFrom_);
  if (changed.empty()) return true;
  data::UNLOCKR(*header_);
  *held = false;
  shell::WARNING("Il documento è stato modificato da un altro operatore dopo la proposta del movimento (" +
                 data::CaptionList(changed) +
                 ").\rIl movimento non è stato registrato: riproporlo dal documento com'è ora.");
  return false;
}

void PRNOTAFORM::SCADENZE() {
  const shell::Globals& g = shell::Glob();
  const std::string type = lines_.ReasonType();
  const std::optional<DueSubject> subject = SCADCONTA(type, lines_, g.accounts.mastroC, g.accounts.mastroF);
  if (!subject || state_data_.numprot.empty() || !header_ || !header_->GoTo(state_data_.headerRecno)) {
    return;
  }
  const Totals t = lines_.Recalculate();
  const bool debit = !subject->credit;
  DueDateRequest request;
  request.subject = *subject;
  request.numprot = state_data_.numprot;
  request.numdoc = header_->Text("NUMDOC");
  request.datadoc = HeaderDate(*header_, "DATADOC");
  request.vat = rt::Round(std::fabs(t.iva), 2);
  // The header of a stand-alone entry holds its taxable amount: the due dates
  // cover it with its VAT, the whole amount owed.
  request.net = rt::Round(header_->Num("IMPORTO"), 2);
  request.reason = "P" + type + (((type == "V" && debit) || (type == "A" && !debit)) ? "F" : "N");
  if (CreateEntryDueDates(*header_, request)) Button("SCADENZE")->setEnabled(false);
}

void PRNOTAFORM::LoadAttachments(const std::string& select) {
  attachments_->clear();
  const bool has = !rt::AllTrim(state_data_.numprot).empty();
  Button("ALALLE")->setEnabled(has);
  Button("OPALLE")->setEnabled(has);
  if (!has) return;
  for (const std::string& name : documents::FILEALLE("P" + state_data_.numprot, folder_)) attachments_->addItem(Q(name));
  attachments_->model()->sort(0);
  const int at = attachments_->findText(Q(select));
  attachments_->setCurrentIndex(at >= 0 ? at : (attachments_->count() > 0 ? 0 : -1));
}

void PRNOTAFORM::ALALLE() {
  if (rt::AllTrim(state_data_.numprot).empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(documents::AttachmentFolder(folder_), ec);
  const std::string selected = S(attachments_->currentText());
  documents::GESALLE("P" + state_data_.numprot, selected, documents::DocFileOver(this), folder_);
  LoadAttachments(selected);
}

void PRNOTAFORM::OPALLE() {
  const std::string name = rt::RTrim(S(attachments_->currentText()));
  if (name.empty()) return;
  // An entry's attachment lies in the year's "doc/" folder: a stored name
  // that leads elsewhere is not followed.
  if (!documents::AttachmentName('P', name, folder_)) {
    shell::WARNING("Il documento è stato cancelato o rimosso dalla posizione di origine !");
    return;
  }
  documents::OpenAttachment(name, folder_);
}

namespace {

// The window at the root of `asking`'s owners: the program's own window.
// The window that asks for a proposal may close at once (a payment ends the
// document form, the payments window ends with its save) and would take
// the entry with it; a dialog that asks with no owner above it leaves the
// entry a window of its own.
QWidget* LastingOwner(QWidget* asking) {
  QWidget* const window = asking != nullptr ? asking->window() : nullptr;
  QWidget* w = window;
  while (w != nullptr && w->parentWidget() != nullptr) w = w->parentWidget()->window();
  return w == window && qobject_cast<QDialog*>(w) != nullptr ? nullptr : w;
}

}  // namespace

PRNOTAFORM* OpenDocumentEntry(QWidget* owner, const data::DataTable& doc, const rt::Date& entryDate, double amount,
                              std::vector<VatRow> vatRows, bool followDocument) {
  EntryOpening o;
  o.openingKind = rt::AllTrim(doc.Text("PNOTA")).empty() ? 0 : 2;
  o.headerFolder = doc.Folder();
  o.headerRecno = doc.RecNo();
  o.mode = 'M';
  DocumentData d;
  d.date = entryDate.IsEmpty() ? HeaderDate(doc, "DATAPROT") : entryDate;
  d.numDoc = doc.Text("NUMDOC");
  d.dataDoc = HeaderDate(doc, "DATADOC");
  d.name = rt::RTrim(doc.Text("NOME"));
  d.causale = doc.Text("CAUSALE");
  d.amount = amount != 0 ? amount : documents::InvoiceTotalOf(doc);
  const std::string kind = rt::PadR(d.causale, 3);
  d.splitPayment = kind[0] == 'B' && kind[1] == 'V' && (kind[2] == 'F' || kind[2] == 'N') &&
                   rt::AllTrim(doc.Text("SPAY")) == "S";
  // A credit note's refund is stored, and handed here, negative; the
  // reason's sides already say which way it goes (the subject debited on a
  // sale's refund), so its lines take the amount refunded.
  const std::string causale = rt::PadR(d.causale, 3);
  if (causale[0] == 'P' && causale[2] == 'N') d.amount = -d.amount;
  o.document = d;
  o.vatRows = std::move(vatRows);
  o.followDocument = followDocument && o.openingKind == 2;
  auto* form = new PRNOTAFORM(LastingOwner(owner), std::move(o));
  form->show();
  return form;
}

}  // namespace journal
