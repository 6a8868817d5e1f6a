#include "documents/form/moviform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "documents/form/form_commands.h"
#include "documents/form/form_dialogs.h"
#include "documents/form/movidetail.h"
#include "documents/print/codifat.h"
#include "documents/print/pacod.h"
#include "documents/print/viewfat.h"
#include "items/item_list.h"
#include "platform/gui/function_keys.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/allegati.h"
#include "records/window/docfile.h"
#include "records/window/rigaext.h"
#include "ui/after_command.h"
#include "ui/date_typing.h"
#include "ui/form_look.h"
#include "ui/help_display.h"
#include "ui/images.h"
#include "ui/row_entry.h"

namespace documents::form {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

rt::Date ReadDate(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t == "//" || t == "/ /") return {};
  return rt::CTOD(S(t));
}
QString Amount(double v) { return QString::number(v, 'f', 2).replace('.', ','); }

void Fill(QComboBox* box, const std::vector<std::string>& items, const std::string& text, bool sorted) {
  QStringList list;
  for (const std::string& s : items) list << Q(rt::RTrim(s));
  if (sorted) list.sort(Qt::CaseInsensitive);
  const QString current = Q(rt::RTrim(text));
  if (!current.isEmpty() && !list.contains(current)) list << current;
  box->blockSignals(true);
  box->clear();
  box->addItems(list);
  // A blank entry of the list stands for a blank choice: leaving the box on
  // none would send the arrow keys back to that entry at every step.
  box->setCurrentIndex(box->findText(current));
  box->blockSignals(false);
}

// The width a line edit needs to show `text` whole, frame included.
int WholeWidth(const QLineEdit& box, const QString& text) {
  QStyleOptionFrame option;
  option.initFrom(&box);
  const QFontMetrics fm(box.font());
  const QSize inner(fm.horizontalAdvance(text) + 12, fm.height());
  return box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, &box).width();
}

// The document's kind as its box has room for it: whole from its start, or
// its start cut with "…" and the whole text in the tooltip (the longest
// e-invoice types run past any screen).
void ShowKind(QLineEdit* box) {
  const QString whole = box->property("wholeText").toString();
  QStyleOptionFrame option;
  option.initFrom(box);
  option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
  const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
  // The line edit's own padding around its text: 2 pixels a side.
  const int room = inside.width() - box->textMargins().left() - box->textMargins().right() - 2 * 2 - 1;
  const QString shown = WholeWidth(*box, whole) <= box->width() ? whole
                                                                 : box->fontMetrics().elidedText(whole, Qt::ElideRight, room);
  if (box->text() != shown) box->setText(shown);
  box->setCursorPosition(0);
  box->setToolTip(shown == whole ? QString() : whole);
}

void SetKind(QLineEdit* box, const QString& text) {
  if (box->property("wholeText").toString() == text && box->property("wholeText").isValid()) return;
  box->setProperty("wholeText", text);
  ShowKind(box);
}

// The boxes whose text may be cut to keep the form inside the screen, the
// whole text then in their tooltip: the kind, the names, the payment, the
// reasons, the attachments.
constexpr const char* kCuttableBoxes[] = {"CCAUSALE", "CCBNOME", "CCBPAGAMENTO", "CCBCAUSALE", "CCBDEST", "CBALLE"};

struct ToolButton {
  const char* name;
  const char* image;
  const char* tip;
};

}  // namespace

MOVIFORM::MOVIFORM(QWidget* owner, const FormParams& params, MOVIDOC* header, std::function<void(uint32_t recno)> refreshOpener)
    : ui::DetailDialog(QString(), owner) {
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  FormUi ui;
  // A save that ends the form may still show boxes (the due dates F8 makes,
  // a conversion's notices) and return through the form's own handlers.
  ui.close = [this] {
    ui::AfterCommand(this, [this] {
      if (isVisible()) done(QDialog::Accepted);
    });
  };
  ui.refreshGrid = [this] {
    if (model_) model_->Reload();
  };
  ui.refreshOpener = std::move(refreshOpener);
  ui.processEvents = [] { QApplication::processEvents(); };
  const FormDialogs& dialogs = InstalledFormDialogs();
  if (dialogs.journalEntry) {
    // Entries proposed in turn outlive this form, and may outlive its owner.
    const QPointer<QWidget> journalOwner = owner != nullptr ? owner->window() : nullptr;
    const auto lastEntry = std::make_shared<QPointer<QWidget>>();
    ui.journalEntry = [journalOwner, lastEntry](const data::DataTable& h, int mode, double total,
                                                const std::vector<VatGroup>& vat) {
      *lastEntry = InstalledFormDialogs().journalEntry(journalOwner.data(), h, total, vat, mode == kEntryFollowing);
    };
    ui.afterJournalEntry = [lastEntry](std::function<void()> next) {
      auto* entry = qobject_cast<QDialog*>(lastEntry->data());
      if (entry == nullptr || !entry->isVisible()) {
        next();
        return;
      }
      // The next entry's window opens as this one goes, in its place: in
      // front, with the keys, never a moment with none shown.
      QObject::connect(entry, &QDialog::finished, qApp, std::move(next), Qt::SingleShotConnection);
    };
  }
  if (dialogs.outOfStockRow) {
    ui.askOutOfStockRow = [this](const std::string& side, const std::string& kind, const std::string& vat) {
      return InstalledFormDialogs().outOfStockRow(this, side, kind, vat);
    };
  }
  if (dialogs.terminal) {
    ui.readTerminal = [this](const TerminalSettings& s) { return InstalledFormDialogs().terminal(this, s); };
  }
  if (dialogs.importChoice) {
    ui.chooseImport = [this](const std::string& side, const std::string& kind, const std::string& subject) {
      return InstalledFormDialogs().importChoice(this, side, kind, subject);
    };
  }
  if (dialogs.pickJobOrder) {
    ui.pickJobOrder = [this](const std::function<void(const std::string&, const std::string&)>& chosen) {
      InstalledFormDialogs().pickJobOrder(this, chosen);
    };
  }
  if (dialogs.newItem) {
    ui.newItem = [this](const std::string& code, double quantity) {
      const FormState& s = logic_->State();
      return InstalledFormDialogs().newItem(this, s.CLATO, s.CTIPODOC, code, quantity, logic_.get());
    };
  }
  const auto rowsPicked = [this] {
    if (!logic_->Closed()) {
      model_->Reload();
      logic_->RICALCOLA();
      ShowState();
    }
  };
  ui.pickItems = [this, rowsPicked] {
    const FormState& s = logic_->State();
    if (!rt::AllTrim(s.CCOMPROT).empty() && InstalledFormDialogs().pickJobItems) {
      InstalledFormDialogs().pickJobItems(this, *logic_, *logic_, s.CCOMPROT, s.CCAUS);
      rowsPicked();
      return;
    }
    items::ItemListOpening opening;
    opening.receiver = logic_.get();
    opening.side = logic_->State().CLATO;
    opening.marker = logic_->State().CTIPODOC;
    auto* picker = new items::ITEM(opening, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowFlag(Qt::Window);
    connect(picker, &QObject::destroyed, this, rowsPicked);
    picker->show();
  };
  ui.attachments = [this](const std::string& key, const std::string& selected) {
    GESALLE(key, selected, DocFileOver(this));
  };
  ui.extendedDescription = [this](const std::string& key, const std::string& code, const std::string& description,
                                  bool) {
    RIGAEXT dialog(this, nullptr, RigaExtRow{key, code, description});
    dialog.setWindowTitle(QString::fromUtf8("Descrizione estesa"));
    dialog.exec();
    return ExtendedDescriptionResult{dialog.LOK(), dialog.NREC()};
  };
  logic_ = std::make_unique<MoviformLogic>(std::move(ui), header);
  logic_->PREINIT(params);
  Build();
  logic_->POSTINIT(params);
  model_->Reload();
  ShowState();
  if (!logic_->State().Stored()) {
    // A new other movement starts from its reason, which decides the rest.
    const bool reasonFirst = params.opener == kOpenerOtherMovements && !controls_["CCBCAUSALE"]->isHidden();
    Focus(reasonFirst ? "CCBCAUSALE" : "CNUMDOC");
  }
}

MOVIFORM::~MOVIFORM() {
  // A child window (the item picker) reports to the form when it is
  // destroyed, and children are destroyed after the form's members: they
  // stop reporting before the members go.
  for (QObject* child : children()) child->disconnect(this);
}

namespace {
constexpr char kHelpTopic[] = "Movimenti Dettaglio";
// How the code box is used by keys.
constexpr char kCodeTip[] = "Codice dell'articolo: Invio aggiunge la riga, Maiusc+Tab ne modifica la quantità";
}  // namespace

void MOVIFORM::Build() {
  SetHelpTopic(kHelpTopic);
  static const ToolButton kTools[] = {
      {"READBC", "BCPALM", "Scansione terminale"},     {"SCADENZE", "SCADENZE", "Crea scadenze"},
      {"IMPORTAORD", "IMBUTO", "Importa da Ordini Clienti"}, {"GESTIONE", "GESTIONE", "Gestione documento"},
      {"FATX", "XMLPA", "Importa fattura XML"},          {"TCODE", "ORME", "Tracciabilità articolo"},
      {"RIGEXT", "EXTEND", "Descrizione estesa"},        {"FUORIMAG", "ADDFM", "Fuori Magazzino"},
      {"AGGIUNGI", "ADD", "F2 - Inserisci voce"},        {"RIMUOVI", "DEL", "F6 - Rimuovi voce"},
      // Made last so that the other buttons keep their keys; it stands beside FATX.
      {"VIEWFAT", "MONITOR", "Visualizza fattura elettronica ricevuta"},
  };
  for (const ToolButton& t : kTools) {
    QPushButton* b = AddBarButton(t.name, t.image, QString::fromUtf8(t.tip));
    controls_.insert(t.name, b);
    const std::string name = t.name;
    connect(b, &QPushButton::clicked, this, [this, name] {
      // A command's key leaves the focus where it is: the field still being
      // typed in gives what was typed first, as a save takes it.
      if (!logic_->Closed() && !TakeTyped()) return;
      if (const FormCommand* command = FindFormCommand(name)) {
        // A command runs as an action does: the focus a box of its saves
        // takes from a field is no exit from it, whose action would take
        // the fields, still showing the document as it was, over what the
        // command has just set (a conversion's new document and dates).
        const bool outer = !running_;
        const bool outerCommand = !commanding_;
        running_ = true;
        commanding_ = true;
        (*command)(*this);
        if (outer) running_ = false;
        if (outerCommand) commanding_ = false;
        // A conversion turns the form into another document with rows of its
        // own: the grid shows those, or a row command would name a row the
        // form no longer holds.
        if (!logic_->Closed() && grid_->indexWidget(grid_->currentIndex()) == nullptr) model_->Reload();
        ShowState();
        return;
      }
      const uint32_t row = CurrentRow();
      if (name == "SCADENZE") Run([this] { logic_->SCADENZE(); });
      if (name == "READBC") Run([this] { logic_->READBC(); });
      if (name == "IMPORTAORD") Run([this] { logic_->IMPORTAORD(); });
      if (name == "FATX" && logic_->State().CLATO == "A") Run([this] { logic_->IMPOFAT(); });
      if (name == "FATX" && logic_->State().CLATO == "V") Run([this] { RIFPA(); });
      // A received e-invoice's page, from a file the clerk picks: the document is not touched.
      if (name == "VIEWFAT") ViewReceivedInvoice();
      if (name == "RIGEXT") Run([this, row] { logic_->RIGEXT(row); });
      if (name == "FUORIMAG") Run([this] { logic_->FUORIMAG(); });
      if (name == "AGGIUNGI") Run([this] { logic_->AGGIUNGI(); });
      if (name == "RIMUOVI") Run([this, row] { logic_->RIMUOVI(row); });
    });
  }
  if (auto* bar = qobject_cast<QBoxLayout*>(Button("FATX")->parentWidget()->layout()); bar != nullptr) {
    QPushButton* view = Button("VIEWFAT");
    bar->removeWidget(view);
    bar->insertWidget(bar->indexOf(Button("FATX")) + 1, view);
  }
  controls_.insert("SALVA", Button("SALVA"));
  controls_.insert("ABBANDONA", Button("ABBANDONA"));
  controls_.insert("AIUTO", Button("AIUTO"));
  Button("SALVA")->setToolTip(QString::fromUtf8("F5 - Registra movimento"));

  QGridLayout* f = Form();
  auto label = [&](const char* name, const QString& text, int r, int c) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    f->addWidget(l, r, c);
    return l;
  };
  auto control = [&]<class W>(W* w, const char* name, int r, int c, int span = 1) {
    w->setObjectName(name);
    f->addWidget(w, r, c, 1, span);
    controls_.insert(name, w);
    w->installEventFilter(this);
    return w;
  };
  auto edit = [&](auto... at) { return control(new QLineEdit(this), at...); };
  auto combo = [&](auto... at) { return control(new QComboBox(this), at...); };
  label("SC_PROTOCOLLO", "Data", 0, 0);
  QLineEdit* dataProt = edit("CDATAPROT", 0, 1);
  ui::MakeDateLine(dataProt);
  QComboBox* causale = combo("CCBCAUSALE", 0, 2, 2);
  QLineEdit* causaleText = edit("CCAUSALE", 0, 4);
  causaleText->setReadOnly(true);
  causaleText->setFocusPolicy(Qt::NoFocus);
  auto* documentType = new QPushButton("V", this);
  documentType->setObjectName("CODFAT");
  documentType->setToolTip(QString::fromUtf8("Tipo documento elettronico"));
  f->addWidget(documentType, 0, 5);
  controls_.insert("CODFAT", documentType);
  connect(documentType, &QPushButton::clicked, this, [this] {
    Run([this] {
      logic_->CODFAT([this](const std::vector<std::string>& entries, int kind, int preselect, bool changeable) {
        CODIFAT dialog(QString::fromUtf8("Tipo Documento Fattura Elettronica"), entries, kind, preselect, changeable,
                       this);
        gui::QtMessageSink::ExecGuarded(dialog);
        return dialog.NCODF();
      });
    });
  });
  label("SC_NUMDOC", QString::fromUtf8("n°"), 0, 6);
  QLineEdit* numdoc = edit("CNUMDOC", 0, 7);
  numdoc->setAlignment(Qt::AlignRight);
  numdoc->setMaxLength(20);
  label("SC_DATADOC", "Data", 0, 8);
  QLineEdit* datadoc = edit("CDATADOC", 0, 9);
  ui::MakeDateLine(datadoc);
  state_ = new QLabel(this);
  state_->setObjectName("SC_STATO");
  state_->setAlignment(Qt::AlignCenter);
  QFont bold = state_->font();
  bold.setBold(true);
  state_->setFont(bold);
  state_->setAutoFillBackground(true);
  f->addWidget(state_, 0, 10, 1, 2);

  ftNome_ = label("FTNOME", QString(), 1, 0);
  QComboBox* nome = combo("CCBNOME", 1, 1, 3);
  ftNome_->setBuddy(nome);
  label("SC_PAGAMENTO", "Pagamento", 1, 4);
  combo("CCBPAGAMENTO", 1, 5, 2);
  label("SCSCONTO", "Sconto", 1, 7);
  QLineEdit* sconto = edit("CSCONTO", 1, 8);
  sconto->setMaxLength(5);
  label("SC52", "%", 1, 9);
  label("SC_TOTALE", "Totale", 1, 10);
  QLineEdit* totale = edit("CTOTALE", 1, 11);
  totale->setReadOnly(true);
  totale->setFocusPolicy(Qt::NoFocus);
  totale->setAlignment(Qt::AlignRight);

  ftDest_ = label("FTDEST", QString(), 2, 0);
  QComboBox* dest = combo("CCBDEST", 2, 1, 3);
  ftDest_->setBuddy(dest);
  label("SC_NOTE", "Note", 2, 4);
  auto* note = new QPlainTextEdit(this);
  note->setObjectName("CNOTE");
  note->setTabChangesFocus(true);
  note->setMaximumHeight(48);
  f->addWidget(note, 2, 5, 1, 7);
  controls_.insert("CNOTE", note);

  auto* alalle = ui::MakeImageButton(this, "ALALLE", ui::Icon("BOOK"), QString::fromUtf8("Gestione documenti allegati "));
  auto* opalle = ui::MakeImageButton(this, "OPALLE", ui::Icon("OPENBOOK"), QString::fromUtf8("Apri documento selezionato"));
  f->addWidget(alalle, 3, 4);
  f->addWidget(opalle, 3, 5);
  combo("CBALLE", 3, 6, 6);
  controls_.insert("ALALLE", alalle);
  controls_.insert("OPALLE", opalle);
  connect(alalle, &QPushButton::clicked, this, [this] { Run([this] { logic_->ALALLE(); }); });
  connect(opalle, &QPushButton::clicked, this, [this] { Run([this] { logic_->OPALLE(); }); });

  grid_ = new QTableView(this);
  grid_->setObjectName("MOVIDETAIL");
  model_ = new MovidetailModel(*logic_, this);
  grid_->setModel(model_);
  grid_->setTabKeyNavigation(false);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  grid_->horizontalHeader()->setSectionResizeMode(MovidetailModel::kDescriz, QHeaderView::Stretch);
  grid_->setMinimumHeight(220);
  f->addWidget(grid_, 4, 0, 1, 12);
  connect(model_, &MovidetailModel::edited, this, [this] { ShowState(); });
  // A refused cell is typed again: the focus and an editor go back to it
  // once the refused editor has closed.
  connect(model_, &MovidetailModel::refused, this, [this](const QModelIndex& index) {
    QTimer::singleShot(0, grid_, [this, cell = QPersistentModelIndex(index)] {
      if (!cell.isValid()) return;
      grid_->setCurrentIndex(cell);
      grid_->setFocus();
      grid_->edit(cell);
    });
  });

  label("SC_CODICE", "Codice", 5, 0);
  QLineEdit* codice = edit("CCODICE", 5, 1, 2);
  codice->setMaxLength(30);
  // Return and Tab walk a row's cells; after its last, the next code.
  ui::InstallRowEntry(grid_, codice);
  auto* ums = ui::MakeImageButton(this, "UMS", ui::Icon("RECICLE"), QString::fromUtf8("Unità di misura derivata"));
  f->addWidget(ums, 5, 3);
  // The status line: says how rows are added while the code is off.
  auto* statusLine = new QLabel(this);
  statusLine->setObjectName("FTMSG");
  f->addWidget(statusLine, 5, 4, 1, 4);
  controls_.insert("UMS", ums);
  connect(ums, &QPushButton::clicked, this, [this] {
    const uint32_t row = CurrentRow();
    Run([this, row] { logic_->UMS(row); });
  });
  label("SC_TOTALI", "Totale", 5, 8);
  QLineEdit* importo = edit("CIMPORTO", 5, 9);
  QLineEdit* iva = edit("CIVA", 5, 10);
  for (QLineEdit* e : {totale, importo, iva}) {
    // Room for the widest total a document stores, so millions are read whole.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-999999999,99")) + 14);
  }
  for (QLineEdit* e : {importo, iva}) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
  }

  connect(causale, &QComboBox::activated, this, [this] {
    Run([this] { logic_->LISTBOXSELECT("CCBCAUSALE"); });
  });
  connect(dest, &QComboBox::activated, this, [this] { Run([this] { logic_->LISTBOXSELECT("CCBDEST"); }); });
  connect(codice, &QLineEdit::textEdited, this, [this] { Run([this] { logic_->EDITCHANGE("CCODICE"); }); });
  // Reading order: the reason and the document type sit between the date
  // and the number (left after the payment, the type made Shift+Tab from
  // the discount skip the payment).
  setTabOrder(dataProt, causale);
  setTabOrder(causale, documentType);
  setTabOrder(documentType, numdoc);
  setTabOrder(numdoc, datadoc);
  setTabOrder(datadoc, nome);
  setTabOrder(nome, Form()->itemAtPosition(1, 5)->widget());
  resize(1000, 620);
}

bool MOVIFORM::TakeTyped() {
  // A cell being typed in gives its value to its row, as leaving it does.
  if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus != grid_ && grid_->isAncestorOf(focus)) {
    bool refused = false;
    const QMetaObject::Connection watch =
        connect(model_, &MovidetailModel::refused, this, [&refused] { refused = true; });
    grid_->setFocus(Qt::OtherFocusReason);
    disconnect(watch);
    if (refused) return false;
  }
  for (const char* name : {"CDATAPROT", "CDATADOC"}) {
    auto* line = static_cast<QLineEdit*>(controls_[name]);
    if (ui::TakeDateLine(line)) continue;
    line->setFocus(Qt::OtherFocusReason);
    return false;
  }
  TakeControls();
  return true;
}

void MOVIFORM::TakeControls() {
  HeaderControls& c = logic_->State().ctl;
  auto text = [&](const char* n) { return S(static_cast<QLineEdit*>(controls_[n])->text()); };
  auto comboText = [&](const char* n) { return S(static_cast<QComboBox*>(controls_[n])->currentText()); };
  c.CDATAPROT = ReadDate(static_cast<QLineEdit*>(controls_["CDATAPROT"])->text());
  c.CDATADOC = ReadDate(static_cast<QLineEdit*>(controls_["CDATADOC"])->text());
  c.CNUMDOC = text("CNUMDOC");
  c.CCBCAUSALE = comboText("CCBCAUSALE");
  c.CCBNOME = comboText("CCBNOME");
  c.CCBDEST = comboText("CCBDEST");
  c.CCBPAGAMENTO = comboText("CCBPAGAMENTO");
  c.CBALLE = comboText("CBALLE");
  c.CSCONTO = rt::ValItalian(text("CSCONTO"));
  c.CCODICE = text("CCODICE");
  std::string note = S(static_cast<QPlainTextEdit*>(controls_["CNOTE"])->toPlainText());
  for (char& ch : note)
    if (ch == '\n') ch = '\r';
  c.CNOTE = note.substr(0, 300);
}

void MOVIFORM::ShowState() {
  if (showing_) return;
  showing_ = true;
  FormState& st = logic_->State();
  const HeaderControls& c = st.ctl;
  const FormLook& lk = st.look;
  setWindowTitle(Q(lk.caption));
  holderName_.Name(logic_->Header(), lk.caption);
  auto setText = [&](const char* n, const QString& v) {
    auto* e = static_cast<QLineEdit*>(controls_[n]);
    if (e->text() != v) e->setText(v);
  };
  ui::ShowDateLine(static_cast<QLineEdit*>(controls_["CDATAPROT"]), c.CDATAPROT);
  ui::ShowDateLine(static_cast<QLineEdit*>(controls_["CDATADOC"]), c.CDATADOC);
  setText("CNUMDOC", Q(c.CNUMDOC));
  SetKind(static_cast<QLineEdit*>(controls_["CCAUSALE"]), Q(c.CCAUSALE));
  setText("CSCONTO", c.CSCONTO == 0 ? QString() : Amount(c.CSCONTO));
  setText("CTOTALE", Amount(c.CTOTALE));
  setText("CIMPORTO", Amount(c.CIMPORTO));
  setText("CIVA", Amount(c.CIVA));
  setText("CCODICE", Q(c.CCODICE));
  Fill(static_cast<QComboBox*>(controls_["CCBCAUSALE"]), st.ACAUSALI, c.CCBCAUSALE, true);
  Fill(static_cast<QComboBox*>(controls_["CCBNOME"]), st.ANOMI, c.CCBNOME, true);
  Fill(static_cast<QComboBox*>(controls_["CCBDEST"]), st.ADESTINAZ, c.CCBDEST, false);
  Fill(static_cast<QComboBox*>(controls_["CCBPAGAMENTO"]), st.APAGAMENTI, c.CCBPAGAMENTO, true);
  Fill(static_cast<QComboBox*>(controls_["CBALLE"]), st.AALLEGATI, c.CBALLE, true);
  auto* note = static_cast<QPlainTextEdit*>(controls_["CNOTE"]);
  QString notes = Q(c.CNOTE);
  notes.replace('\r', '\n');
  if (note->toPlainText() != notes) note->setPlainText(notes);
  state_->setText(Q(lk.stateText));
  state_->setEnabled(lk.stateEnabled);
  QPalette pal = state_->palette();
  const QColor colours[] = {Qt::red, Qt::green, Qt::yellow, Qt::black};
  const char keys[] = {'R', 'G', 'Y', 'K'};
  for (int i = 0; i < 4; ++i) {
    if (lk.stateColour == keys[i]) {
      pal.setColor(QPalette::Window, colours[i]);
      pal.setColor(QPalette::WindowText, keys[i] == 'K' || keys[i] == 'R' ? Qt::white : Qt::black);
    }
  }
  state_->setPalette(pal);
  ftNome_->setText(Q(lk.ftNome));
  ftDest_->setText(Q(lk.ftDest));
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    const std::string name = S(it.key());
    it.value()->setVisible(lk.hidden.count(name) == 0);
    bool enabled = lk.disabled.count(name) == 0;
    static const char* const kOthers[] = {"READBC", "IMPORTAORD", "GESTIONE", "FATX", "TCODE", "CODFAT", "FUORIMAG"};
    for (const char* other : kOthers) {
      if (name == other && FindFormCommand(name) == nullptr && !Provided(name)) {
        enabled = false;
        it.value()->setToolTip(QString::fromUtf8("non ancora disponibile"));
      }
    }
    // Help stays off, as the base left it, while its page is missing.
    if (name == "AIUTO" && !ui::HelpAvailable(kHelpTopic)) enabled = false;
    const bool editing = name.rfind("CC", 0) == 0 || name == "CNOTE" || name == "CSCONTO" || name == "CNUMDOC" ||
                         name == "CDATADOC" || name == "CDATAPROT";
    if (editing && !st.LMODIFICABILE()) enabled = false;
    // F5 reaches the save while the header is still being chosen, so that
    // it tells what is missing instead of doing nothing; on a form that may
    // not change it still proposes an issued document's entry, completes an
    // issued conversion, makes the due dates left: only Read-only has none.
    if (name == "SALVA") enabled = st.stage != FormStage::kReadOnly && lk.buttonLevel != 3;
    it.value()->setEnabled(enabled);
  }
  if (!lk.importTooltip.empty()) SetBarTooltip("IMPORTAORD", Q(lk.importTooltip));
  if (QWidget* code = controls_.value("CCODICE"); code != nullptr) {
    const QString hint = code->isEnabled() ? QString() : Q(lk.codeHint);
    code->setToolTip(code->isEnabled() ? QString::fromUtf8(kCodeTip) : hint);
    if (auto* statusLine = findChild<QLabel*>("FTMSG"); statusLine != nullptr) statusLine->setText(hint);
  }
  // The due-dates button is dressed as the job-order picker on a document
  // that may take one; the key stays named in its tooltip.
  if (auto* dueDates = qobject_cast<QAbstractButton*>(controls_["SCADENZE"]); dueDates != nullptr) {
    ui::SetButtonImage(*dueDates, ui::Bitmap(lk.scadenzeImage), Q(lk.scadenzeTooltip));
    SetBarTooltip("SCADENZE", Q(lk.scadenzeTooltip));
  }
  if (!lk.fatxTooltip.empty()) SetBarTooltip("FATX", Q(lk.fatxTooltip));
  grid_->setColumnHidden(MovidetailModel::kSconto, !lk.discountColumn || !lk.amountColumns);
  for (int col : {MovidetailModel::kListuff, MovidetailModel::kImponibile, MovidetailModel::kIva})
    grid_->setColumnHidden(col, !lk.amountColumns);
  for (const char* name : {"CCBNOME", "CCBPAGAMENTO", "CCBCAUSALE", "CCBDEST", "CBALLE"}) {
    auto* box = static_cast<QComboBox*>(controls_[name]);
    box->setToolTip(box->currentText());
  }
  FitToScreen();
  showing_ = false;
}

void MOVIFORM::FitToScreen() {
  const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (shown == nullptr || layout() == nullptr) return;
  // The title bar's and borders' width: known once the window shows, a
  // window manager's usual before.
  const int frame = std::max(frameGeometry().width() - geometry().width(), 16);
  const int room = shown->availableGeometry().width() - frame;
  struct Box {
    QWidget* widget;
    int natural;
    bool spent;
  };
  std::vector<Box> boxes;
  QString fitted = QString::number(room);
  for (const char* name : kCuttableBoxes) {
    QWidget* w = controls_.value(name);
    if (w == nullptr || w->isHidden()) continue;
    auto* line = qobject_cast<QLineEdit*>(w);
    const int natural = line != nullptr ? WholeWidth(*line, line->property("wholeText").toString())
                                        : w->minimumSizeHint().width();
    boxes.push_back({w, natural, false});
    fitted += QString(" %1=%2").arg(name).arg(natural);
  }
  // The same boxes with the same texts on the same screen are fitted
  // already: nothing of the layout is touched.
  if (fitted == fitted_) return;
  fitted_ = fitted;
  for (const Box& b : boxes) b.widget->setMinimumWidth(b.natural);
  const auto excess = [this, room] {
    Form()->invalidate();
    layout()->invalidate();
    return layout()->minimumSize().width() - room;
  };
  // Each box keeps the start of a dozen capitals at least.
  const int floor = fontMetrics().horizontalAdvance(QString(12, QLatin1Char('N')));
  // The widest box gives up width first; one whose columns another field
  // holds as wide gains nothing and keeps its own.
  int over = excess();
  while (over > 0) {
    Box* widest = nullptr;
    for (Box& b : boxes) {
      if (!b.spent && b.widget->minimumWidth() > floor &&
          (widest == nullptr || b.widget->minimumWidth() > widest->widget->minimumWidth()))
        widest = &b;
    }
    if (widest == nullptr) break;
    const int was = widest->widget->minimumWidth();
    widest->widget->setMinimumWidth(std::max(floor, was - over));
    const int now = excess();
    if (now >= over) {
      widest->widget->setMinimumWidth(was);
      widest->spent = true;
      continue;
    }
    over = now;
  }
  // Fitted, the form is kept whole inside the screen; on a screen too
  // small for its fields it keeps their size.
  if (isVisible() && over <= 0) ui::FitInScreen(this);
}

void MOVIFORM::showEvent(QShowEvent* event) {
  ui::DetailDialog::showEvent(event);
  // The fields just sized to their content, then again once the window
  // manager's frame is known.
  fitted_.clear();
  FitToScreen();
  QTimer::singleShot(0, this, [this] {
    if (logic_->Closed()) return;
    fitted_.clear();
    FitToScreen();
  });
}

void MOVIFORM::resizeEvent(QResizeEvent* event) {
  ui::DetailDialog::resizeEvent(event);
  // A kind of a longer name (an invoice turned into a credit note) widens
  // the form where it stands: widened past the screen's edge, it moves back
  // inside, as far as its left edge allows, so that its total and its exit
  // stay in sight. (Resizing it here would fight its layout on a screen
  // too small for the form.)
  if (!isVisible() || !event->oldSize().isValid() || event->size().width() <= event->oldSize().width()) return;
  const QScreen* shown = screen();
  if (shown == nullptr) return;
  const QRect area = shown->availableGeometry();
  const QRect frame = frameGeometry();
  if (frame.right() <= area.right()) return;
  const int x = std::max(area.left(), area.right() + 1 - frame.width());
  if (x < frame.left()) move(x, frame.top());
}

void MOVIFORM::Focus(const std::string& control) {
  if (control.empty()) return;
  if (QWidget* w = controls_.value(Q(control))) {
    if (!w->isHidden() && w->isEnabled()) w->setFocus();
  }
  logic_->ClearFocusRequest();
}

bool MOVIFORM::Provided(const std::string& button) const {
  const FormDialogs& d = InstalledFormDialogs();
  if (button == "FUORIMAG") return static_cast<bool>(d.outOfStockRow);
  if (button == "READBC") return static_cast<bool>(d.terminal);
  if (button == "IMPORTAORD") return static_cast<bool>(d.importChoice);
  // The received e-invoice import of a purchase document, the public-
  // administration references and the document type of a sale are the
  // form's own.
  if (button == "FATX") return logic_->State().CLATO == "A" || logic_->State().CLATO == "V";
  return button == "CODFAT";
}

uint32_t MOVIFORM::CurrentRow() const {
  const QModelIndex i = grid_->currentIndex();
  return i.isValid() ? model_->RecnoAt(i.row()) : 0;
}

void MOVIFORM::RIFPA() {
  // A refused save of a new document has been shown by the save.
  logic_->RIFPA([this](const PacodArgs& args) {
    PACOD dialog(args, this);
    dialog.exec();
    return MoviformLogic::PaDialogResult{dialog.LOK(), dialog.CCODUF()};
  });
}

void MOVIFORM::Run(const std::function<void()>& action) {
  if (logic_->Closed()) return;
  // The keys typed while the action runs (a save turns the event loop) wait
  // for its end, then go on as typed.
  const gui::HeldKeys busy(this);
  TakeControls();
  const uint32_t row = CurrentRow();
  running_ = true;
  action();
  running_ = false;
  if (logic_->Closed()) return;
  // A cell being typed in keeps what was typed: the grid is refreshed once
  // its editor commits.
  if (grid_->indexWidget(grid_->currentIndex()) != nullptr) {
    ShowState();
    return;
  }
  model_->Reload();
  const int at = model_->RowOf(row);
  if (at >= 0) grid_->setCurrentIndex(model_->index(at, MovidetailModel::kQta));
  ShowState();
  Focus(logic_->FocusRequest());
}

bool MOVIFORM::Save() {
  if (logic_->Closed()) return true;
  TakeControls();
  logic_->SaveKey();
  if (logic_->Closed()) return true;
  model_->Reload();
  ShowState();
  Focus(logic_->FocusRequest());
  return false;
}

void MOVIFORM::SaveUnavailable() {
  // A read-only form tells why F5 saves nothing; a pass at work (the
  // button off meanwhile) is left to end.
  if (logic_->Closed() || logic_->Saving() || logic_->State().LMODIFICABILE()) return;
  logic_->SaveKey();
}

bool MOVIFORM::QueryAbandon() {
  if (logic_->Closed()) return true;
  // Nor may it take the fields into the state the pass is storing.
  if (logic_->Saving()) return false;
  TakeControls();
  logic_->ABBANDONA();
  if (!logic_->Closed()) ShowState();
  return logic_->Closed();
}

namespace {

// The focus leaves a combo for the combo's own list, which opens.
bool OwnListOpening(QObject* watched, const QFocusEvent* event) {
  if (event->reason() == Qt::PopupFocusReason) return true;
  const auto* combo = qobject_cast<QComboBox*>(watched);
  return combo != nullptr && combo->view() != nullptr && combo->view()->isVisible();
}

}  // namespace

bool MOVIFORM::eventFilter(QObject* watched, QEvent* event) {
  const QString name = watched->objectName();
  if (event->type() == QEvent::Resize && name == "CCAUSALE") ShowKind(static_cast<QLineEdit*>(watched));
  if (event->type() == QEvent::KeyPress && name == "CCODICE") {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      EnterCode();
      return true;
    }
  }
  // A header field left for another field of the form, by the mouse as by
  // Tab, leaves what was typed in the state: a click into a row's cell and
  // an edit there show the state again over the fields. A box of an
  // operation under way takes the focus to another window: no exit.
  if (event->type() == QEvent::FocusOut && !OwnListOpening(watched, static_cast<QFocusEvent*>(event)) &&
      !showing_ && !running_ && !logic_->Closed() && !logic_->Saving() && controls_.value(name) == watched) {
    QWidget* landed = QApplication::focusWidget();
    if (landed != nullptr && landed != watched && isAncestorOf(landed)) TakeControls();
  }
  // A combo's own list taking the keys is no exit from the combo: its
  // action would refill the box under the open list, and send the focus
  // away from it.
  if (event->type() == QEvent::FocusOut && !OwnListOpening(watched, static_cast<QFocusEvent*>(event)) &&
      !showing_ && !logic_->Closed() &&
      (name == "CCBNOME" || name == "CNUMDOC" || name == "CSCONTO" || name == "CCBPAGAMENTO" || name == "CCODICE")) {
    const std::string control = S(name);
    // Where the focus went as the field was left.
    const QPointer<QWidget> landed = QApplication::focusWidget();
    // Shift+Tab or a click goes where the clerk sent it: the field the
    // action would go to next lies ahead of the clerk.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool sentElsewhere = reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason;
    // The keys typed behind the one that left the customer wait for his
    // action: they were typed for the field it goes to (his discount), and
    // a row entered before it would be stored without his conditions (his
    // VAT regime).
    auto held = control == "CCBNOME" ? std::make_shared<gui::HeldKeys>(this) : nullptr;
    QTimer::singleShot(0, this, [this, control, landed, sentElsewhere, held]() mutable {
      const std::shared_ptr<gui::HeldKeys> keys = std::move(held);
      // The focus taken by a box of the action under way is no exit: the
      // fields still show what they held before it, and taking them now
      // would write that over what the action has just set (the number
      // and date of a document its first save gave).
      if (logic_->Closed() || running_) return;
      if (control == "CCODICE") {
        EnterCode();
        return;
      }
      // Keys typed ahead of the action have moved the focus on: the field
      // the action would go to next was passed already, and going there
      // would pull the clerk back over what was just typed.
      const bool movedOn = sentElsewhere || QApplication::focusWidget() != landed;
      Run([this, control, movedOn] {
        logic_->EDITFOCUSCHANGE(control);
        if (movedOn) logic_->ClearFocusRequest();
      });
    });
  }
  return ui::DetailDialog::eventFilter(watched, event);
}

// One code entry at a time: a box the row's save shows moves the focus, and
// the focus leaving the field while the code is being entered must not
// enter it a second time.
void MOVIFORM::EnterCode() {
  if (enteringCode_) return;
  // The keys typed behind the Return wait until the row stands and the
  // focus is back on the code, so that the next Return is no second entry.
  const gui::HeldKeys busy(this);
  enteringCode_ = true;
  const int before = model_->rowCount();
  Run([this] { logic_->EDITFOCUSCHANGE("CCODICE"); });
  // The row just entered is the grid's current one, its quantity the cell
  // Shift+Tab goes to, while the focus stays on the code for the next code
  // (a scanner's too). Nothing in the grid shows highlighted meanwhile: what
  // is typed goes to the code box, and only the box with the focus may look
  // as if it took it.
  if (!logic_->Closed() && model_->rowCount() > before) {
    int added = 0;
    for (int i = 1; i < model_->rowCount(); ++i) {
      if (model_->RecnoAt(i) > model_->RecnoAt(added)) added = i;
    }
    grid_->clearSelection();
    grid_->selectionModel()->setCurrentIndex(model_->index(added, MovidetailModel::kQta),
                                             QItemSelectionModel::NoUpdate);
  }
  enteringCode_ = false;
}

MOVIFORM* EDITFORM(QWidget* owner, const FormParams& params, MOVIDOC* header, std::function<void(uint32_t recno)> refreshOpener) {
  auto* form = new MOVIFORM(owner, params, header, std::move(refreshOpener));
  form->show();
  return form;
}

}  // namespace documents::form
