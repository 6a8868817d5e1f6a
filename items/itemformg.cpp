/*
 * Builds and runs the card on which one item is entered or changed. The constructor lays out the
 * fields and lets logic_ start a new item or load a stored one, then Show() copies the values to
 * the screen; Save() goes the other way, from Values() through logic_.SALVA(). A new card starts
 * with everything but code and description locked, and LeftField() opens the rest once a
 * description is entered. DISTINTA() and SEDI() move the table to the card's record before they
 * read it, because its accessors give the current row.
 */
#include "items/itemformg.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "base/globals.h"
#include "base/msgbox.h"
#include "base/setdiz.h"
#include "items/card_support.h"
#include "items/core/bom_hook.h"
#include "items/core/item_settings.h"
#include "items/item_commands.h"
#include "items/item_list.h"
#include "items/itemsede.h"
#include "items/logic/expoitem.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/allegati.h"
#include "records/window/docfile.h"
#include "shell/help.h"
#include "tables/core/picklists.h"
#include "ui/after_command.h"
#include "ui/button_keys.h"
#include "ui/form_look.h"
#include "ui/images.h"
#include "ui/upper_edit.h"
#include "ui/vantissle.h"

namespace items {
namespace {

using card_support::Q;
using card_support::T;
using card_support::ValueOf;

// The trailing blank is part of each caption: for a stored item the constructor appends "[code]
// description" straight after it. A kind that matches none of the four is captioned as a plain
// item.
std::string Caption(const std::string& kind) {
  if (kind == kKindItem) return ManufacturingMode() ? "Materia prima " : "Articolo ";
  if (kind == kKindService) return "Prestazione ";
  if (kind == kKindComplex) return "Articolo complesso ";
  if (kind == kKindProduct) return "Prodotto ";
  return "Articolo ";
}

}  // namespace

// All widgets are created before logic_ loads anything, since Show() and EnableAll() use every one
// of them. The later steps depend on their order: fill the fields, blank what the user's rights
// hide, then lock or unlock.
ITEMFORMG::ITEMFORMG(const ItemCardOpening& opening, QWidget* owner)
    : ui::DetailDialog("Articolo", owner),
      logic_(opening.kind, opening.mode, opening.recno, opening.code),
      opening_(opening),
      list_(opening.list) {
  setObjectName("ITEMFORMG");
  SetHelpTopic("Articoli dettaglio");
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  distinta_ = AddBarButton("DISTINTA", "ESPLOSOBMP", "Esploso articolo");
  // Stays off until EnableAll(true) finds that the item's kind can have a bill.
  distinta_->setEnabled(false);
  connect(distinta_, &QPushButton::clicked, this, &ITEMFORMG::DISTINTA);
  auto* sedi = AddBarButton("SEDI", "HOME", "Ubicazione articoli");
  connect(sedi, &QPushButton::clicked, this, &ITEMFORMG::SEDI);
  auto* movi = AddBarButton("MOVI", "GRAFICO", ItemHistoryTooltip());
  movi->setEnabled(static_cast<bool>(ItemHistoryCommandOf()));
  connect(movi, &QPushButton::clicked, this, [this] { OpenItemHistory(this, logic_); });

  QGridLayout* g = Form();
  int r = 0;
  auto label = [this, g](const QString& text, const char* name, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setBuddy(buddy);
    g->addWidget(l, row, col);
    return l;
  };
  auto edit = [this](const char* name, int width) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    // A width of 0 sets no length limit; the read-only quantities, filled by the program, use it.
    if (width > 0) e->setMaxLength(width);
    return e;
  };
  auto amount = [this](const char* name, std::string_view field) {
    auto* e = new ui::VANTISSLE(this);
    e->setObjectName(name);
    // Width and decimals come from the table's own field, so the entry follows the field it is
    // stored in.
    const ItemFieldSpec spec = ITEMS_FieldSpec(field);
    e->SetFieldSpec({'N', spec.width, spec.decimals, "", false});
    return e;
  };
  code_ = edit("CCODICE", ItemCodeLength());
  // The pattern also accepts an empty text, so the code can be left blank while the rest is typed;
  // LeftField() then skips its check.
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), code_));
  description_ = edit("CDESCRIZ", 60);
  ui::MakeUpperCase(description_);
  sizeColour_ = new QLabel(this);
  sizeColour_->setObjectName("FTTGCOL");
  label(T(84, "Codice"), "SC_CODICE", code_, r, 0);
  g->addWidget(code_, r, 1);
  label(T(87, "Descrizione"), "SC_DESCRIZ", description_, r, 2);
  g->addWidget(description_, r, 3, 1, 3);
  g->addWidget(sizeColour_, r, 6);
  ++r;
  extended_ = new QPlainTextEdit(this);
  extended_->setObjectName("CDESEST");
  extended_->setTabChangesFocus(true);
  extended_->setMaximumHeight(extended_->fontMetrics().height() * 3);
  label("Descrizione estesa", "FTDESEST", extended_, r, 0);
  g->addWidget(extended_, r, 1, 1, 6);
  ++r;
  model_ = edit("CMOD", 12);
  category_ = new QComboBox(this);
  category_->setObjectName("CCBCOD_M");
  type_ = new QComboBox(this);
  type_->setObjectName("CCBCOD_T");
  label(T(86, "Modello"), "SC_MOD", model_, r, 0);
  g->addWidget(model_, r, 1);
  label(T(93, "Categoria"), "SC_CATEGORIA", category_, r, 2);
  g->addWidget(category_, r, 3);
  label("Tipo", "SC_TIPO", type_, r, 4);
  g->addWidget(type_, r, 5);
  ++r;
  const auto fill = [](QComboBox* box, std::vector<std::string> entries) {
    // The blank entry stands for "none chosen". It stays on top after the sort, because an empty
    // text sorts before any other: a heading followed by "B" and "A" ends up as "", "A", "B".
    box->addItem("");
    // The first entry of the pick list is its "all" heading.
    for (size_t i = 1; i < entries.size(); ++i) box->addItem(Q(rt::RTrim(entries[i])));
    box->model()->sort(0);
  };
  fill(category_, tables::BOXCAT());
  fill(type_, tables::BOXTIPO());

  auto* attachmentsBox = new QGroupBox("Documenti allegati", this);
  attachmentsBox->setObjectName("GBALLE");
  auto* ab = new QHBoxLayout(attachmentsBox);
  auto* alalle = ui::MakeImageButton(attachmentsBox, "ALALLE", ui::BOOK(), "Gestione documenti allegati ");
  auto* opalle = ui::MakeImageButton(attachmentsBox, "OPALLE", ui::OPENBOOK(), "Apri documento selezionato");
  connect(alalle, &QPushButton::clicked, this, &ITEMFORMG::ALALLE);
  connect(opalle, &QPushButton::clicked, this, &ITEMFORMG::OPALLE);
  // Reached by their keys, not by Tab: a stored item's card, where they
  // are enabled, keeps the Tab chain of a new one.
  ui::KeyButtons(this, {alalle, opalle});
  for (QPushButton* b : {alalle, opalle}) b->setFocusPolicy(Qt::ClickFocus);
  attachments_ = new QComboBox(attachmentsBox);
  attachments_->setObjectName("CBALLE");
  attachments_->setEditable(false);  // only stored attachments are opened
  ab->addWidget(alalle);
  ab->addWidget(opalle);
  ab->addWidget(attachments_, 1);
  g->addWidget(attachmentsBox, r, 0, 1, 7);
  ++r;

  codFor_ = edit("CCOD_FOR", 13);
  minimum_ = edit("CGIACENZA_MIN", 14);
  // As many decimals as quantities have: what is typed is what is shown again.
  const int quantityDecimals = QuantityDecimals();
  // With two decimals "12,5" and "12.50" can be typed, but "12,505" cannot; with none, only digits
  // are accepted. Point and comma both serve as the decimal sign, and one at most fits the
  // pattern.
  minimum_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(quantityDecimals > 0 ? QString("[0-9]*[.,]?[0-9]{0,%1}").arg(quantityDecimals)
                                              : QString("[0-9]*")),
      minimum_));
  unit_ = edit("CUNITA", 3);
  vat_ = new QComboBox(this);
  vat_->setObjectName("CCBIVA");
  vat_->addItem("");
  // The text is what Values() hands on; the code travels along as the entry's data.
  for (const tables::PickPair& p : tables::BOXIVA(100, "")) vat_->addItem(Q(rt::RTrim(p.text)), Q(p.code));
  label(T(85, "Codice fornitore"), "SC_COD_FOR", codFor_, r, 0);
  g->addWidget(codFor_, r, 1);
  // Without a term 89 the fixed caption is used; otherwise the caption is made of terms 89 and 96,
  // so it follows the wording chosen for stock.
  label(QString::fromStdString(shell::Term(89).empty() ? "Scorta minima" : shell::Term(89) + " " + shell::Term(96)),
        "SC_GIA_MIN", minimum_, r, 2);
  g->addWidget(minimum_, r, 3);
  label(T(88, "Unità"), "SC_UNITA", unit_, r, 4);
  g->addWidget(unit_, r, 5);
  ++r;
  label("I.v.a.", "SC_IVA", vat_, r, 4);
  g->addWidget(vat_, r, 5);

  auto* prices = new QGroupBox("Listini", this);
  prices->setObjectName("GBL");
  auto* pg = new QGridLayout(prices);
  for (int i = 0; i < 4; ++i) {
    // Index i is price list i + 1: price_[0] is CLISTINO1 on field LISTINO1, price_[3] is
    // CLISTINO4 on LISTINO4. The rights checks below count by index, not by list number.
    const std::string name = "CLISTINO" + std::to_string(i + 1);
    price_[i] = amount(name.c_str(), "LISTINO" + std::to_string(i + 1));
    auto* l = new QLabel(QString::number(i + 1), prices);
    l->setObjectName(("FTL" + std::to_string(i + 1)).c_str());
    l->setBuddy(price_[i]);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    pg->addWidget(l, i, 0);
    pg->addWidget(price_[i], i, 1);
  }
  // From here the boxes share rows r to r + 3. With r at 5, prices take rows 5 to 8, stock 6 to 8,
  // the two quantity boxes row 6 and the notes 7 and 8, so a change of one span must be matched in
  // the others.
  g->addWidget(prices, r, 0, 4, 2);
  auto* stockBox = new QGroupBox(this);
  stockBox->setObjectName("GB3");
  auto* sg = new QGridLayout(stockBox);
  average_ = amount("CVALOR_M", "VALOR_M");
  averageLabel_ = new QLabel("Valor Medio", stockBox);
  averageLabel_->setObjectName("SC_VALOR_MED");
  averageLabel_->setBuddy(average_);
  stock_ = edit("CGIACENZA", 0);
  stock_->setReadOnly(true);
  value_ = amount("CVALORE", "VALORE");
  value_->setReadOnly(true);
  sg->addWidget(averageLabel_, 0, 0);
  sg->addWidget(average_, 0, 1);
  auto* stockLabel = new QLabel(T(89, "Giacenza"), stockBox);
  stockLabel->setObjectName("SC_GIACENZA");
  stockLabel->setBuddy(stock_);
  sg->addWidget(stockLabel, 1, 0);
  sg->addWidget(stock_, 1, 1);
  auto* valueLabel = new QLabel(T(97, "Valore"), stockBox);
  valueLabel->setObjectName("SC_VALORE");
  valueLabel->setBuddy(value_);
  sg->addWidget(valueLabel, 2, 0);
  sg->addWidget(value_, 2, 1);
  g->addWidget(stockBox, r + 1, 2, 3, 2);
  auto* orders = new QGroupBox("Ordinati", this);
  orders->setObjectName("GBQO");
  ordered_ = edit("CQTA_ORD", 0);
  ordered_->setReadOnly(true);
  (new QHBoxLayout(orders))->addWidget(ordered_);
  auto* commits = new QGroupBox("Impegnati", this);
  commits->setObjectName("GBQP");
  committed_ = edit("CQTA_PRE", 0);
  committed_->setReadOnly(true);
  (new QHBoxLayout(commits))->addWidget(committed_);
  g->addWidget(orders, r + 1, 4);
  g->addWidget(commits, r + 1, 5);
  auto* notesBox = new QGroupBox("Note", this);
  notesBox->setObjectName("GBN");
  notes_ = new QPlainTextEdit(notesBox);
  notes_->setObjectName("CNOTE");
  notes_->setTabChangesFocus(true);
  notes_->setMaximumHeight(notes_->fontMetrics().height() * 3);
  // A plain text edit has no length limit of its own, so the text is cut here. setPlainText()
  // fires textChanged again, but the second pass finds 120 characters and stops.
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
    if (notes_->toPlainText().size() > 120) notes_->setPlainText(notes_->toPlainText().left(120));
  });
  (new QHBoxLayout(notesBox))->addWidget(notes_);
  g->addWidget(notesBox, r + 2, 4, 2, 2);

  // Leaving one of these three fields triggers a check, which eventFilter() passes on to
  // LeftField().
  for (QObject* watched : {static_cast<QObject*>(code_), static_cast<QObject*>(description_),
                           static_cast<QObject*>(model_)}) {
    watched->installEventFilter(this);
  }

  // Mode 0 opens a blank card; any other mode needs a record that can be loaded.
  if (opening_.mode == 0) {
    logic_.StartNew();
  } else if (!logic_.Load()) {
    // The card is left unfilled; OpenItemCard() sees this through Loaded() and discards it without
    // showing it.
    loaded_ = false;
    return;
  }
  Show(logic_.Values(), logic_.Shown());
  const std::string& kind = logic_.Kind();
  std::string caption = Caption(kind);
  if (!logic_.IsNew()) caption += "[" + rt::AllTrim(logic_.StoredCode()) + "] " + logic_.Values().descriz;
  setWindowTitle(Q(caption));
  if (logic_.Shown().bom && logic_.Shown().giacenza <= 0) averageLabel_->setText("Costo Medio");
  // A service has no stock; its average value is its cost.
  if (kind == kKindService) {
    averageLabel_->setText("Costo");
    stock_->clear();
    value_->clear();
  }
  // The blanking has to follow Show(), which has just filled these fields.
  const std::string rights = shell::Glob().rightsLetter;
  if (rights == "A") {
    // Lists 2 to 4. The blanks are not saved as prices: for this letter Values() takes these three
    // from logic_ instead of from the screen.
    for (int i = 1; i < 4; ++i) price_[i]->clear();
  }
  if (rights == "V") {
    value_->clear();
    average_->clear();
  }
  // A new item begins with code and description alone, and SALVA is off too. A stored item opens
  // fully, except for its code, which cannot be changed here.
  if (logic_.IsNew()) {
    EnableAll(false);
    code_->setEnabled(true);
    description_->setEnabled(true);
  } else {
    EnableAll(true);
    code_->setEnabled(false);
  }
  // Stock by site only for a stored item that has stock.
  sedi->setEnabled(!logic_.IsNew() && logic_.Shown().sedi);
  // Attachments are filed under the stored code, so a new item has nothing to file them under.
  alalle->setEnabled(!logic_.IsNew());
  opalle->setEnabled(!logic_.IsNew());
  description_->setFocus();
}

// These three look a field up by its object name, so the names given in the constructor must stay
// as they are; a name that is not found, or belongs to another widget type, gives null.
QLineEdit* ITEMFORMG::Edit(const char* name) const { return findChild<QLineEdit*>(name); }
ui::VANTISSLE* ITEMFORMG::Amount(const char* name) const { return findChild<ui::VANTISSLE*>(name); }
QComboBox* ITEMFORMG::Box(const char* name) const { return findChild<QComboBox*>(name); }

// Takes the editable values from v and the calculated ones from shown. Save() calls it again when
// the record was changed elsewhere, so it must reset the whole card, not just fill a blank one.
void ITEMFORMG::Show(const ItemCardValues& v, const ItemCardShown& shown) {
  code_->setText(Q(rt::AllTrim(v.codice)));
  description_->setText(Q(rt::RTrim(v.descriz)));
  sizeColour_->setText(Q(shown.sizeColour));
  extended_->setPlainText(Q(v.dext));
  notes_->setPlainText(Q(v.note));
  model_->setText(Q(v.mod));
  category_->setCurrentText(Q(v.codM));
  type_->setCurrentText(Q(v.codT));
  codFor_->setText(Q(v.codFor));
  const int q = QuantityDecimals();
  minimum_->setText(ui::ItalianNumber(v.giacenzaM, q));
  // Kept as text, because Values() compares it with the screen to tell whether the minimum was
  // touched.
  shownMinimum_ = minimum_->text();
  unit_->setText(Q(v.unita));
  vat_->setCurrentText(Q(v.ivaDescr));
  for (int i = 0; i < 4; ++i) price_[i]->SetValue(rt::Value(v.listino[i]));
  const bool stored = !logic_.IsNew();
  // A stored item shows the calculated average, which may differ from the field's own value;
  // Values() therefore does not read it back unless the field is enabled.
  average_->SetValue(rt::Value(stored ? shown.valorM : v.valorM));
  if (stored) {
    stock_->setText(ui::ItalianNumber(shown.giacenza, q));
    value_->SetValue(rt::Value(shown.valore));
    ordered_->setText(ui::ItalianNumber(shown.qtaOrd, q));
    committed_->setText(ui::ItalianNumber(shown.qtaPre, q));
  } else {
    stock_->clear();
    value_->clear();
    ordered_->clear();
    committed_->clear();
  }
  RefillAttachments({});
}

// Needs both a kind that has a bill and an installed bill window. EnableAll() uses it for the
// button and DISTINTA() for the command itself, so the two agree.
bool ITEMFORMG::HasBill() const {
  const std::string kind = rt::AllTrim(logic_.Kind());
  return (kind == kKindComplex || kind == kKindProduct) && Bom().open != nullptr;
}

void ITEMFORMG::DISTINTA() {
  if (!HasBill()) return;
  // The window works on a stored item: a new one is saved first, and the
  // card stays open on it.
  if (logic_.IsNew() && !Save()) return;
  // Save() may succeed only in part from this window's point of view; without a stored record
  // there is no bill to open.
  if (logic_.IsNew()) return;
  // CODICE() and DESCRIZ() read the row the table stands on, so the move comes first.
  logic_.Table().GoTo(logic_.RecNo());
  const std::string code = logic_.Table().CODICE();
  const std::string descr = logic_.Table().DESCRIZ();
  // The card deletes itself on closing, possibly before the bill window reports back. The QPointer
  // turns null then, and the figures are dropped.
  QPointer<ITEMFORMG> card(this);
  Bom().open(this, code, descr, [card](const BomFigures& figures) {
    if (card) card->AGGIORNAT(figures);
  });
}

// Takes the figures back from the bill window. They change the display for the complex kind alone;
// for a product they are ignored. ShowBom() has to run first, because the fields are refilled from
// what it leaves in Shown().
void ITEMFORMG::AGGIORNAT(const BomFigures& figures) {
  if (rt::AllTrim(logic_.Kind()) != kKindComplex) return;
  logic_.ShowBom(figures);
  const ItemCardShown& shown = logic_.Shown();
  stock_->setText(ui::ItalianNumber(shown.giacenza, QuantityDecimals()));
  average_->SetValue(rt::Value(shown.valorM));
  value_->SetValue(rt::Value(shown.valore));
  // With a stock of 0 or less the figure is captioned as a cost, with a stock of 5 as a value.
  averageLabel_->setText(shown.giacenza <= 0 ? "Costo Medio" : "Valor Medio");
}

// Switches the card as a whole, then takes back what the rights letter forbids, so the exceptions
// must stay after the loop. The code field is not touched: each caller decides on it.
void ITEMFORMG::EnableAll(bool on) {
  distinta_->setEnabled(on && HasBill());
  for (QWidget* w : std::initializer_list<QWidget*>{description_, extended_, model_, unit_, codFor_, stock_, value_,
                                                    minimum_, price_[0], price_[1], price_[2], price_[3], notes_,
                                                    category_, type_, vat_}) {
    w->setEnabled(on);
  }
  const std::string rights = shell::Glob().rightsLetter;
  if (rights == "A") {
    for (int i = 1; i < 4; ++i) price_[i]->setEnabled(false);
  }
  // Only a service's average value (its cost) is typed, and only by those who see it.
  average_->setEnabled(on && logic_.Kind() == kKindService && rights != "A" && rights != "V");
  // LeftField() reads this button's state to learn whether the card is still locked.
  Button("SALVA")->setEnabled(on);
}

// Gathers what SALVA() is to write. Fields the user could not edit, or left alone, come from
// logic_.Values(), so that a hidden or rounded display does not overwrite the stored figure.
ItemCardValues ITEMFORMG::Values() const {
  ItemCardValues v;
  v.codice = code_->text().toStdString();
  v.descriz = description_->text().toStdString();
  v.mod = model_->text().toStdString();
  v.codM = category_->currentText().toStdString();
  v.codT = type_->currentText().toStdString();
  v.ivaDescr = vat_->currentText().toStdString();
  v.note = notes_->toPlainText().toStdString();
  v.codFor = codFor_->text().toStdString();
  v.unita = unit_->text().toStdString();
  v.dext = extended_->toPlainText().toStdString();
  // A disabled average on a stored item shows a calculated figure, so the loaded one is passed on
  // instead.
  v.valorM = logic_.IsNew() || average_->isEnabled() ? ValueOf(average_) : logic_.Values().valorM;
  // A minimum shown rounded and left alone keeps its stored value.
  v.giacenzaM = !logic_.IsNew() && minimum_->text() == shownMinimum_ ? logic_.Values().giacenzaM
                                                                     : rt::ValItalian(minimum_->text().toStdString());
  for (int i = 0; i < 4; ++i) v.listino[i] = ValueOf(price_[i]);
  const std::string rights = shell::Glob().rightsLetter;
  if (rights == "A") {
    // These three may be blank on screen, so the loaded prices are kept.
    for (int i = 1; i < 4; ++i) v.listino[i] = logic_.Values().listino[i];
  }
  return v;
}

// Rebuilds the box from the stored attachments and selects the entry that starts with keep. If
// that was the third of three, index 2 is chosen; if it has gone, the first; with no entries, -1,
// meaning no selection.
void ITEMFORMG::RefillAttachments(const std::string& keep) {
  attachments_->clear();
  if (logic_.IsNew()) return;
  for (const std::string& entry : documents::FILEALLE("I" + logic_.StoredCode())) attachments_->addItem(Q(entry));
  const int found = keep.empty() ? -1 : attachments_->findText(Q(keep), Qt::MatchStartsWith);
  attachments_->setCurrentIndex(found >= 0 ? found : (attachments_->count() > 0 ? 0 : -1));
}

void ITEMFORMG::ALALLE() {
  if (logic_.IsNew()) return;
  // Read before the refill, which clears the box and its selection with it.
  const std::string selected = attachments_->currentText().toStdString();
  documents::GESALLE("I" + logic_.StoredCode(), selected, documents::DocFileOver(this));
  RefillAttachments(selected);
}

void ITEMFORMG::SEDI() {
  if (logic_.IsNew()) return;
  ITEMS& t = logic_.Table();
  // GIACENZA() gives the stock of the current row, so the table must stand on this item.
  t.GoTo(logic_.RecNo());
  OpenItemSites(this, logic_.StoredCode(), logic_.Values().descriz, t.GIACENZA());
}

void ITEMFORMG::OPALLE() {
  // An empty box gives an empty text, and the button then does nothing.
  const std::string entry = rt::AllTrim(attachments_->currentText().toStdString());
  if (!entry.empty()) documents::OpenAttachment(entry);
}

bool ITEMFORMG::eventFilter(QObject* watched, QEvent* event) {
  // A card being closed (Esc, Abbandona) checks nothing: its messages would
  // pop up over the list once the card has gone. Nor is a field left when
  // the card loses the keys to another window (a box, the list behind, the
  // window manager): the clerk's next Tab leaves it from where it stood.
  if (card_support::LeavesField(event) && !Closing()) LeftField(watched);
  // The check only watches: the event still goes on to the dialog, so focus and keys work as
  // usual.
  return ui::DetailDialog::eventFilter(watched, event);
}

// Checks the field just left; an empty one is passed over. The code check can refuse by returning
// the focus, while those on description and model merely warn.
void ITEMFORMG::LeftField(QObject* field) {
  if (field == code_ && !rt::AllTrim(code_->text().toStdString()).empty() && code_->isEnabled()) {
    bool duplicate = false;
    const std::string code = logic_.CheckCode(code_->text().toStdString(), &duplicate);
    // CheckCode() may hand back a different form of the code, and that is what the card goes on
    // with.
    code_->setText(Q(rt::AllTrim(code)));
    if (duplicate) code_->setFocus();
  } else if (field == description_ && !rt::AllTrim(description_->text().toStdString()).empty()) {
    const std::optional<std::string> warning = logic_.CheckDescription(description_->text().toStdString());
    // Must be read before EnableAll(), which switches the button on. It is true the first time a
    // new card gets a description.
    const bool wasNew = !Button("SALVA")->isEnabled();
    if (warning || wasNew) {
      EnableAll(true);
      if (logic_.IsNew()) code_->setEnabled(true);
      // Tab skips disabled fields, so while the card was locked it could not lead here; the focus
      // is set by hand.
      extended_->setFocus();
    }
    // Shown last, when the fields are already open and the focus is set.
    if (warning) shell::WARNING(*warning);
  } else if (field == model_ && !rt::AllTrim(model_->text().toStdString()).empty()) {
    if (const auto warning = logic_.CheckModel(model_->text().toStdString())) shell::WARNING(*warning);
  }
}

// Returns true only when the record was written; DISTINTA() relies on that before it goes on. A
// missing description or a VAT code not agreed to stops it before SALVA() is called.
bool ITEMFORMG::Save() {
  if (rt::AllTrim(description_->text().toStdString()).empty()) return Refuse("CDESCRIZ", "Inserire la descrizione");
  if (!card_support::VatCodeAgreed(logic_.IsNew(), vat_)) return false;
  const CardSave result = logic_.SALVA(Values());
  // The card is refilled with the rebased values and stays open, unsaved, so the user can look at
  // them and save again.
  if (result == CardSave::kChangedElsewhere) Show(logic_.Rebased(), logic_.Shown());
  if (result != CardSave::kWritten) return false;
  // The text on screen now matches the record just written, so a second save with the minimum
  // untouched counts it as unchanged.
  shownMinimum_ = minimum_->text();
  code_->setText(Q(rt::AllTrim(logic_.StoredCode())));
  if (list_) list_->AGGIORNAB(logic_.RecNo());
  // With a receiver the item goes into its row, with the quantity given at opening; without one it
  // is exported.
  if (opening_.receiver != nullptr) {
    RowRequest row;
    row.quantity = opening_.rowQuantity;
    row.extendedDescription = true;
    // The list is tested again when the deferred call runs, since it may have closed by then.
    opening_.receiver->SALVARIGA(logic_.Table(), row);
    // The list goes once the card has left this save (the card is its child).
    if (list_) ui::AfterCommand(list_.data(), [list = list_] { if (list) list->CloseWindow(); });
  } else {
    EXPOITEM(logic_.Table());
  }
  return true;
}

// Returns null when the record cannot be loaded. Otherwise the card owns itself and is deleted on
// closing, so a caller that keeps the pointer must guard it.
ITEMFORMG* OpenItemCard(const ItemCardOpening& opening, QWidget* owner) {
  auto* card = new ITEMFORMG(opening, owner);
  if (!card->Loaded()) {
    card->deleteLater();
    return nullptr;
  }
  card->show();
  return card;
}

}  // namespace items
