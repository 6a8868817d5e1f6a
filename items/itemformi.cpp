/*
 * Shows one raw material in a modeless card, lets it be edited and passes it to the logic object
 * to be stored. The constructor builds the fields, loads the item and fills them through
 * ShowValues; after that the widgets hold the edits, and Values lays them over the logic's copy
 * when Save runs. Quantities and price can be viewed in a main or a derived unit, and derivedView_
 * tells Values which one the boxes are in. On a new item most fields stay disabled until a
 * description has been typed and left, which eventFilter watches for. A written save refreshes the
 * list and, if the card has a receiver, hands it the row.
 */
#include "items/itemformi.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "base/msgbox.h"
#include "base/setdiz.h"
#include "items/card_support.h"
#include "items/core/item_settings.h"
#include "items/item_commands.h"
#include "items/item_list.h"
#include "items/itemcomp.h"
#include "items/itemsede.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/allegati.h"
#include "records/window/docfile.h"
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

}  // namespace

// Builds the widgets first and reads the item last. If the item can't be loaded, the constructor
// stops with loaded_ false and the fields unfilled, so a caller has to test Loaded() before
// showing the card.
ITEMFORMI::ITEMFORMI(const ItemCardOpening& opening, QWidget* owner)
    : ui::DetailDialog("Materia prima", owner),
      logic_(opening.kind, opening.mode, opening.recno, opening.code),
      opening_(opening),
      list_(opening.list) {
  setObjectName("ITEMFORMI");
  SetHelpTopic("ARTICOLI_DETTAGLIO");
  // The card frees itself once closed, so a pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  logic_.SetRawMaterial();
  auto* uses = AddBarButton("VITEMPA", "PARTIBMP", "Articoli di cui è componente");
  connect(uses, &QPushButton::clicked, this, &ITEMFORMI::VITEMPA);
  auto* sedi = AddBarButton("SEDI", "HOME", "Ubicazione articoli");
  connect(sedi, &QPushButton::clicked, this, &ITEMFORMI::SEDI);
  auto* movi = AddBarButton("MOVI", "GRAFICO", ItemHistoryTooltip());
  // Without a history command the button stays visible but disabled. EnableAll does not touch it,
  // so its state does not depend on whether the item is new.
  movi->setEnabled(static_cast<bool>(ItemHistoryCommandOf()));
  connect(movi, &QPushButton::clicked, this, [this] { OpenItemHistory(this, logic_); });

  QGridLayout* g = Form();
  auto label = [this](QGridLayout* grid, const QString& text, const char* name, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setBuddy(buddy);
    grid->addWidget(l, row, col);
  };
  // A width of 0 sets no length limit; the calculated read-only figures use it.
  auto edit = [this](const char* name, int width, bool readOnly = false) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (width > 0) e->setMaxLength(width);
    e->setReadOnly(readOnly);
    return e;
  };
  // Width and decimals come from the item table's own field spec, so a box follows its column if
  // that is resized.
  auto amount = [this](const char* name, std::string_view field, bool readOnly = false) {
    auto* e = new ui::VANTISSLE(this);
    e->setObjectName(name);
    const ItemFieldSpec spec = ITEMS_FieldSpec(field);
    e->SetFieldSpec({'N', spec.width, spec.decimals, "", false});
    e->setReadOnly(readOnly);
    return e;
  };
  code_ = edit("CCODICE", ItemCodeLength());
  // The validator restrains typing only: setText, which ShowValues uses, does not go through it.
  // The pattern also matches an empty box, so a code may be left blank here.
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), code_));
  description_ = edit("CDESCRIZ", 60);
  ui::MakeUpperCase(description_);
  label(g, T(84, "Codice"), "SC_CODICE", code_, 0, 0);
  g->addWidget(code_, 0, 1);
  label(g, T(87, "Descrizione"), "SC_DESCRIZ", description_, 0, 2);
  g->addWidget(description_, 0, 3, 1, 3);
  extended_ = new QPlainTextEdit(this);
  extended_->setObjectName("CDESEST");
  extended_->setTabChangesFocus(true);
  extended_->setMaximumHeight(extended_->fontMetrics().height() * 3);
  label(g, "Descrizione estesa", "FTDESEST", extended_, 1, 0);
  g->addWidget(extended_, 1, 1, 1, 5);
  model_ = edit("CMOD", 12);
  category_ = new QComboBox(this);
  category_->setObjectName("CCBCOD_M");
  type_ = new QComboBox(this);
  type_->setObjectName("CCBCOD_T");
  // Entry 0 of the list is skipped and a blank put in its place, so "no choice" can be selected.
  // Entries {x, "B  ", "A"} end up as blank, A, B: the sort runs after the trimming and leaves the
  // blank on top. An empty list gives just the blank.
  const auto fill = [](QComboBox* box, std::vector<std::string> entries) {
    box->addItem("");
    for (size_t i = 1; i < entries.size(); ++i) box->addItem(Q(rt::RTrim(entries[i])));
    box->model()->sort(0);
  };
  fill(category_, tables::BOXCAT());
  fill(type_, tables::BOXTIPO());
  label(g, T(86, "Modello"), "SC_MOD", model_, 2, 0);
  g->addWidget(model_, 2, 1);
  label(g, T(93, "Categoria"), "SC_CATEGORIA", category_, 2, 2);
  g->addWidget(category_, 2, 3);
  label(g, "Tipo", "SC_TIPO", type_, 2, 4);
  g->addWidget(type_, 2, 5);
  codFor_ = edit("CCOD_FOR", 13);
  vat_ = new QComboBox(this);
  vat_->setObjectName("CCBIVA");
  vat_->addItem("");
  // Each entry carries its code as item data beside the text. Values passes on the text, not the
  // code.
  for (const tables::PickPair& p : tables::BOXIVA(100, "")) vat_->addItem(Q(rt::RTrim(p.text)), Q(p.code));
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName("CNOTE");
  notes_->setTabChangesFocus(true);
  notes_->setMaximumHeight(notes_->fontMetrics().height() * 3);
  label(g, T(85, "Codice fornitore"), "SC_COD_FOR", codFor_, 3, 0);
  g->addWidget(codFor_, 3, 1);
  label(g, "I.v.a.", "SC_IVA", vat_, 4, 0);
  g->addWidget(vat_, 4, 1);
  label(g, "Note", "FT_NOTE", notes_, 3, 2);
  g->addWidget(notes_, 3, 3, 2, 3);

  auto* attachmentsBox = new QGroupBox("Documenti allegati", this);
  attachmentsBox->setObjectName("GBALLE");
  auto* ab = new QHBoxLayout(attachmentsBox);
  auto* alalle = ui::MakeImageButton(attachmentsBox, "ALALLE", ui::BOOK(), "Gestione documenti allegati ");
  auto* opalle = ui::MakeImageButton(attachmentsBox, "OPALLE", ui::OPENBOOK(), "Apri documento selezionato");
  connect(alalle, &QPushButton::clicked, this, &ITEMFORMI::ALALLE);
  connect(opalle, &QPushButton::clicked, this, &ITEMFORMI::OPALLE);
  // Reached by their keys, not by Tab: a stored item's card, where they
  // are enabled, keeps the Tab chain of a new one.
  ui::KeyButtons(this, {alalle, opalle});
  for (QPushButton* b : {alalle, opalle}) b->setFocusPolicy(Qt::ClickFocus);
  attachments_ = new QComboBox(attachmentsBox);
  attachments_->setObjectName("CBALLE");
  ab->addWidget(alalle);
  ab->addWidget(opalle);
  ab->addWidget(attachments_, 1);
  g->addWidget(attachmentsBox, 5, 0, 1, 6);

  auto* units = new QGroupBox("Unità di Misura", this);
  units->setObjectName("GB_UNITA");
  auto* ug = new QGridLayout(units);
  main_ = new QRadioButton("Principale", units);
  main_->setObjectName("RB_U1");
  derived_ = new QRadioButton("Derivata", units);
  derived_->setObjectName("RB_U2");
  unit_ = edit("CUNITA", 4);
  unit2_ = edit("CUNITA2", 4);
  factor_ = amount("CUCONV", "UCONV");
  ug->addWidget(main_, 0, 0);
  ug->addWidget(unit_, 0, 1);
  ug->addWidget(derived_, 1, 0);
  ug->addWidget(unit2_, 1, 1);
  label(ug, "Fattore di conversione", "FT_CONV", factor_, 2, 0);
  ug->addWidget(factor_, 2, 1);
  g->addWidget(units, 6, 0, 1, 2);
  // Connected to clicked, not toggled: clicked is not emitted by setChecked, so ShowUnit and
  // ShowValues can set the buttons without starting ShowUnit again.
  connect(main_, &QRadioButton::clicked, this, [this] { ShowUnit(false); });
  connect(derived_, &QRadioButton::clicked, this, [this] { ShowUnit(true); });

  stockBox_ = new QGroupBox(this);
  stockBox_->setObjectName("GB_GIACENZE");
  auto* sg = new QGridLayout(stockBox_);
  stock_ = edit("CGIACENZA", 0, true);
  ordered_ = edit("CQTA_ORD", 0, true);
  committed_ = edit("CQTA_PRE", 0, true);
  forecast_ = edit("CPREVIS", 0, true);
  minimum_ = edit("CGIACENZA_MIN", 14);
  // Digits with at most one comma or point, and no sign, so a negative minimum can't be typed. An
  // empty box is accepted.
  minimum_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*[.,]?[0-9]*"), minimum_));
  label(sg, T(89, "Giacenza"), "SC_GIACENZA", stock_, 0, 0);
  sg->addWidget(stock_, 0, 1);
  label(sg, "Ordinati", "SC_ORDINATI", ordered_, 1, 0);
  sg->addWidget(ordered_, 1, 1);
  label(sg, "Impegnati", "SC_IMPEGNATI", committed_, 2, 0);
  sg->addWidget(committed_, 2, 1);
  label(sg, "Previsione", "SC_PREVISIONE", forecast_, 3, 0);
  sg->addWidget(forecast_, 3, 1);
  label(sg, "Scorta minima", "SC_GIA_MIN", minimum_, 4, 0);
  sg->addWidget(minimum_, 4, 1);
  g->addWidget(stockBox_, 6, 2, 1, 2);
  auto* values = new QGroupBox("Valore Magazzino", this);
  values->setObjectName("GB_VALORE");
  auto* vg = new QGridLayout(values);
  value_ = amount("CVALORE", "VALORE", true);
  average_ = amount("CVALOR_M", "VALOR_M", true);
  // The save never stores the last cost: it is shown only.
  lastCost_ = amount("CCOSTO_ULT", "COSTO_ULT", true);
  price_ = amount("CLISTINO1", "LISTINO1");
  label(vg, "Totale", "FT_VALORT", value_, 0, 0);
  vg->addWidget(value_, 0, 1);
  label(vg, "Medio", "FT_VALORM", average_, 1, 0);
  vg->addWidget(average_, 1, 1);
  label(vg, "Costo Ultimo", "GB_COSTOU", lastCost_, 2, 0);
  vg->addWidget(lastCost_, 2, 1);
  label(vg, "Prezzo di riferimento ", "GB_LISTINO", price_, 3, 0);
  vg->addWidget(price_, 3, 1);
  g->addWidget(values, 6, 4, 1, 2);

  // These are the fields that eventFilter checks when they are left. A further check needs its
  // field added here as well as a branch there.
  for (QObject* w : {static_cast<QObject*>(code_), static_cast<QObject*>(description_), static_cast<QObject*>(model_),
                     static_cast<QObject*>(unit2_), static_cast<QObject*>(factor_)}) {
    w->installEventFilter(this);
  }

  if (opening_.mode == 0) {
    logic_.StartNew();
  } else if (!logic_.Load()) {
    loaded_ = false;
    return;
  }
  const ItemCardValues& v = logic_.Values();
  ShowValues(v);
  std::string caption = "Materia prima ";
  // A stored item with code 00123 gets the title "Materia prima [00123]" followed by its
  // description; a new one keeps the bare words.
  if (!logic_.IsNew()) caption += "[" + rt::AllTrim(logic_.StoredCode()) + "] " + v.descriz;
  setWindowTitle(Q(caption));
  // Must follow ShowValues, because EnableAll reads the second unit from its box. On a new item
  // this leaves the code and the description as the fields to start from.
  EnableAll(!logic_.IsNew());
  code_->setEnabled(logic_.IsNew());
  description_->setFocus();
}

// Fills the card from v and returns it to the main-unit view. Besides the first showing it serves
// a save that found the item changed elsewhere.
void ITEMFORMI::ShowValues(const ItemCardValues& v) {
  code_->setText(Q(rt::AllTrim(v.codice)));
  description_->setText(Q(v.descriz));
  extended_->setPlainText(Q(v.dext));
  model_->setText(Q(v.mod));
  // These boxes are not editable: setCurrentText selects the entry with exactly this text and
  // leaves the selection alone when there is none.
  category_->setCurrentText(Q(v.codM));
  type_->setCurrentText(Q(v.codT));
  codFor_->setText(Q(v.codFor));
  vat_->setCurrentText(Q(v.ivaDescr));
  notes_->setPlainText(Q(v.note));
  unit_->setText(Q(v.unita));
  unit2_->setText(Q(v.unita2));
  factor_->SetValue(rt::Value(v.uconv));
  main_->setChecked(true);
  // Has to come after the unit boxes are filled, since the stock box takes its title from them.
  // ShowUnit writes the minimum and the price from the logic's values, so the lines after it set
  // both again from v, which may be another set.
  ShowUnit(false);
  // The figures typed in the main unit.
  minimum_->setText(ui::ItalianNumber(v.giacenzaM, QuantityDecimals()));
  price_->SetValue(rt::Value(v.listino[0]));
}

// These lookups go by the object names set in the constructor and return null when no widget of
// that type has the name.
QLineEdit* ITEMFORMI::Edit(const char* name) const { return findChild<QLineEdit*>(name); }
ui::VANTISSLE* ITEMFORMI::Amount(const char* name) const { return findChild<ui::VANTISSLE*>(name); }
QRadioButton* ITEMFORMI::Radio(const char* name) const { return findChild<QRadioButton*>(name); }

// The factor as it stands in the box, including one not yet saved. Callers round it to 4 decimals
// before comparing it with zero.
double ITEMFORMI::Factor() const { return ValueOf(factor_); }

// Shows stock, minimum, price and costs in the chosen unit. A factor that is zero at 4 decimals
// allows no derived view: 0.00004 rounds to 0 and presses the main button again, while 0.5 goes
// through.
void ITEMFORMI::ShowUnit(bool derived) {
  if (derived && rt::Round(Factor(), 4) == 0) {
    main_->setChecked(true);
    derived = false;
  }
  // Set after the fallback above, so it records the view really shown and not the one asked for.
  // Values relies on it to decide whether to convert.
  derivedView_ = derived;
  const bool stored = !logic_.IsNew();
  const UnitView v = derived ? DerivedUnitView(logic_.Shown(), logic_.Values(), Factor())
                             : MainUnitView(logic_.Shown(), logic_.Values());
  stockBox_->setTitle(Q(rt::AllTrim((derived ? unit2_ : unit_)->text().toStdString())));
  // The derived unit gets three more decimals, so that small converted quantities stay readable: 2
  // decimals in the main unit become 5.
  const int q = QuantityDecimals() + (derived ? 3 : 0);
  // A new item has no stock figures, so these boxes are left blank instead of showing zeros.
  for (const auto& [box, figure] : {std::pair{stock_, v.giacenza}, {ordered_, v.qtaOrd}, {committed_, v.qtaPre},
                                    {forecast_, v.previsione}}) {
    if (stored) {
      box->setText(ui::ItalianNumber(figure, q));
    } else {
      box->clear();
    }
  }
  minimum_->setText(ui::ItalianNumber(v.giacenzaM, q));
  price_->SetValue(rt::Value(v.listino1));
  if (stored) {
    average_->SetValue(rt::Value(v.valorM));
    lastCost_->SetValue(rt::Value(v.costoUlt));
    // The total is read from the logic and not from the view: the worth of the stock is the same
    // in either unit.
    value_->SetValue(rt::Value(logic_.Shown().valore));
  }
}

// Switches the card between its locked and its working state. The code and description boxes are
// left out on purpose of the list: on a new item, leaving the description is what unlocks the
// rest, so it must stay open to typing.
void ITEMFORMI::EnableAll(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{extended_, model_, category_, type_, codFor_, vat_, notes_,
                                                    attachments_, unit_, unit2_, stock_, ordered_, committed_,
                                                    forecast_, minimum_, value_, average_, lastCost_, price_, main_}) {
    w->setEnabled(on);
  }
  const bool hasUnit2 = !rt::AllTrim(unit2_->text().toStdString()).empty();
  // The factor re-reads the stock: it stays while the item has stock.
  factor_->setEnabled(on && hasUnit2 && !logic_.FactorLocked());
  // The derived view needs a second unit and a stored item. eventFilter enables the button too,
  // when a factor is typed later.
  derived_->setEnabled(on && hasUnit2 && !logic_.IsNew());
  const bool stored = !logic_.IsNew();
  for (const char* name : {"ALALLE", "OPALLE"}) findChild<QPushButton*>(name)->setEnabled(on && stored);
  Button("SEDI")->setEnabled(on && stored && logic_.Shown().sedi);
  // A new item is in no bill yet.
  Button("VITEMPA")->setEnabled(on && stored);
  // The state of this button also tells eventFilter whether the card has been unlocked yet.
  Button("SALVA")->setEnabled(on);
}

// Starts from the logic's copy, so whatever the card has no field for, such as the price lists
// after the first, goes back unchanged.
ItemCardValues ITEMFORMI::Values() const {
  ItemCardValues v = logic_.Values();
  v.codice = code_->text().toStdString();
  v.descriz = description_->text().toStdString();
  v.mod = model_->text().toStdString();
  v.codM = category_->currentText().toStdString();
  v.codT = type_->currentText().toStdString();
  v.ivaDescr = vat_->currentText().toStdString();
  v.note = notes_->toPlainText().toStdString();
  v.codFor = codFor_->text().toStdString();
  v.unita = unit_->text().toStdString();
  v.unita2 = unit2_->text().toStdString();
  v.uconv = Factor();
  v.dext = extended_->toPlainText().toStdString();
  const double minimum = rt::ValItalian(minimum_->text().toStdString());
  const double price = ValueOf(price_);
  // Figures typed in the derived-unit view are stored in the main unit.
  const double stored = logic_.Values().uconv;
  v.giacenzaM = derivedView_ ? MinimumToMainUnit(minimum, stored) : minimum;
  v.listino[0] = derivedView_ ? PriceToMainUnit(price, stored) : price;
  return v;
}

// Reads the item's attachments again and selects `keep` if it is still among them, otherwise the
// first entry, or none when the list is empty. The key is built exactly as in ALALLE, and both
// must stay alike to reach the same documents.
void ITEMFORMI::RefillAttachments(const std::string& keep) {
  attachments_->clear();
  if (logic_.IsNew()) return;
  for (const std::string& entry : documents::FILEALLE("I" + logic_.StoredCode())) attachments_->addItem(Q(entry));
  const int found = keep.empty() ? -1 : attachments_->findText(Q(keep));
  attachments_->setCurrentIndex(found >= 0 ? found : (attachments_->count() > 0 ? 0 : -1));
}

void ITEMFORMI::ALALLE() {
  if (logic_.IsNew()) return;
  // Taken before the refill, which clears the box and with it the selection.
  const std::string selected = attachments_->currentText().toStdString();
  documents::GESALLE("I" + logic_.StoredCode(), selected, documents::DocFileOver(this));
  RefillAttachments(selected);
}

void ITEMFORMI::OPALLE() {
  const std::string entry = rt::AllTrim(attachments_->currentText().toStdString());
  if (!entry.empty()) documents::OpenAttachment(entry);
}

void ITEMFORMI::SEDI() {
  if (logic_.IsNew()) return;
  ITEMS& t = logic_.Table();
  // The stock is read from the table's current record, so the table is first put on this item's
  // row; otherwise GIACENZA could belong to another one.
  t.GoTo(logic_.RecNo());
  OpenItemSites(this, logic_.StoredCode(), logic_.Values().descriz, t.GIACENZA());
}

void ITEMFORMI::VITEMPA() {
  if (logic_.IsNew()) return;
  OpenItemComponentOf(this, logic_.StoredCode(), logic_.Values().descriz);
}

// Runs the check of a field as it is left. Blank text is not checked, and the event goes on to the
// base class in each case, so a check can move the focus but does not swallow the event.
bool ITEMFORMI::eventFilter(QObject* watched, QEvent* event) {
  // A card being closed checks nothing, nor is a field left when the card
  // loses the keys to another window.
  if (!card_support::LeavesField(event) || Closing()) return ui::DetailDialog::eventFilter(watched, event);
  if (watched == code_ && code_->isEnabled() && !rt::AllTrim(code_->text().toStdString()).empty()) {
    bool duplicate = false;
    // The box takes the code as CheckCode returns it, which need not be what was typed. A
    // duplicate brings the user back to the field.
    code_->setText(Q(rt::AllTrim(logic_.CheckCode(code_->text().toStdString(), &duplicate))));
    if (duplicate) code_->setFocus();
  } else if (watched == description_ && !rt::AllTrim(description_->text().toStdString()).empty()) {
    const std::optional<std::string> warning = logic_.CheckDescription(description_->text().toStdString());
    // True on a warning, or the first time a new item's description is left, while saving is still
    // disabled. Later visits without a warning leave the focus where the user put it.
    if (warning || !Button("SALVA")->isEnabled()) {
      EnableAll(true);
      extended_->setFocus();
    }
    if (warning) shell::WARNING(*warning);
  } else if (watched == model_ && !rt::AllTrim(model_->text().toStdString()).empty()) {
    if (const auto warning = logic_.CheckModel(model_->text().toStdString())) shell::WARNING(*warning);
  } else if (watched == unit2_ && !rt::AllTrim(unit2_->text().toStdString()).empty()) {
    // Two equal units make no conversion, so "KG" against "KG" clears the second and returns to
    // it. A different one opens the factor, which EnableAll had left disabled while the second
    // unit was blank.
    if (rt::AllTrim(unit2_->text().toStdString()) == rt::AllTrim(unit_->text().toStdString())) {
      unit2_->clear();
      unit2_->setFocus();
    } else if (!logic_.FactorLocked()) {
      factor_->setEnabled(true);
      factor_->setFocus();
    }
  } else if (watched == factor_ && rt::Round(Factor(), 4) != 0) {
    derived_->setEnabled(!logic_.IsNew());
  }
  return ui::DetailDialog::eventFilter(watched, event);
}

// Returns true only when the item has been written. The checks run before the logic is called, so
// a refused card leaves the stored item as it was.
bool ITEMFORMI::Save() {
  if (rt::AllTrim(description_->text().toStdString()).empty()) return Refuse("CDESCRIZ", "Inserire la descrizione");
  // A factor is required only along with a second unit: "CT" with factor 0 is refused, a blank
  // second unit with factor 0 passes.
  if (rt::Round(Factor(), 4) == 0 && !rt::AllTrim(unit2_->text().toStdString()).empty()) {
    return Refuse("CUCONV", "Inserire il fattore di conversione tra le 2 unità di misura");
  }
  if (!card_support::VatCodeAgreed(logic_.IsNew(), vat_)) return false;
  const CardSave result = logic_.SALVA(Values());
  // The item was changed elsewhere: the card shows the values from Rebased, in the main unit, and
  // stays unsaved, so the user can look at them and save again.
  if (result == CardSave::kChangedElsewhere) ShowValues(logic_.Rebased());
  if (result != CardSave::kWritten) return false;
  code_->setText(Q(rt::AllTrim(logic_.StoredCode())));
  if (list_) list_->AGGIORNAB(logic_.RecNo());
  // The receiver is held as a plain pointer and must outlive the card.
  if (opening_.receiver != nullptr) {
    // The whole row, as the list itself hands it: quantity 1, price 0.
    opening_.receiver->SALVARIGA(logic_.Table(), RowRequest{});
    // The lambda keeps its own copy of the list pointer and does not touch the card, which may be
    // gone when it runs. It tests the pointer again because the list may have been closed in the
    // meantime.
    if (list_) ui::AfterCommand(list_.data(), [list = list_] { if (list) list->CloseWindow(); });
  }
  return true;
}

// Returns null when the item could not be loaded. That card was never shown, so no closing would
// free it, and it is deleted here explicitly.
ITEMFORMI* OpenRawMaterialCard(const ItemCardOpening& opening, QWidget* owner) {
  auto* card = new ITEMFORMI(opening, owner);
  if (!card->Loaded()) {
    card->deleteLater();
    return nullptr;
  }
  card->show();
  return card;
}

}  // namespace items
