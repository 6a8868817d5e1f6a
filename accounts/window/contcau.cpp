/*
 * Edits the accounting reasons and their template lines over two tables: one cursor stands on the
 * current reason, the other is scoped to that reason's lines and feeds the browser. Whoever
 * changes the reason first places the reasons cursor and then calls ShowReason, which brings the
 * list, the type field, the line scope and the buttons into step with it. The writing itself is
 * left to the reasons logic functions. The small dialog for a new reason only gathers a name and a
 * type caption, which the window then turns into records.
 */
#include "accounts/window/contcau.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "accounts/reasons_logic.h"
#include "accounts/window/form_helpers.h"
#include "base/globals.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/text.h"
#include "ui/images.h"

namespace accounts {
namespace {

using form::Label;
using form::Q;
using form::S;

}  // namespace

NEWCAU::NEWCAU(QWidget* owner)
    : ui::DetailDialog("Nuova causale", owner), causale_(new QLineEdit(this)), tipo_(new QComboBox(this)) {
  SetHelpTopic("Causali contabili");
  causale_->setObjectName("CCAUSALE");
  causale_->setMaxLength(static_cast<int>(kCausaleWidth));
  tipo_->setObjectName("CBTIPO");
  QStringList captions;
  // The flag is true when ivaS holds more than blanks, and it decides which types are offered;
  // with ivaS blank there are seven.
  for (const std::string& c : TypeCaptions(!rt::AllTrim(shell::Glob().accounts.ivaS).empty())) captions << Q(c);
  // Sorting cuts the tie between an entry's index and its type, so the choice leaves the dialog as
  // caption text and NUOVO maps it back with TypeLetter.
  captions.sort();
  tipo_->addItems(captions);
  tipo_->setCurrentIndex(-1);
  Form()->addWidget(Label(this, "FIXEDTEXT1", "Causale", causale_), 0, 0);
  Form()->addWidget(causale_, 0, 1);
  Form()->addWidget(Label(this, "FIXEDTEXT2", "Tipo", tipo_), 1, 0);
  Form()->addWidget(tipo_, 1, 1);
}

bool NEWCAU::Save() {
  const std::string code = rt::RTrim(causale_->text().toStdString());
  // A blank name or no chosen type keeps the dialog open. code_ is set only past this point, so
  // NUOVO can take an empty Code() as a cancelled dialog. Only trailing blanks are cut: " AB " is
  // handed back as " AB".
  if (rt::AllTrim(code).empty() || tipo_->currentIndex() < 0) return false;
  code_ = code;
  caption_ = tipo_->currentText().toStdString();
  return true;
}

CONTCAU::CONTCAU(QWidget* parent, Picker picker)
    : ui::ListWindow("Tabella Causali Contabili", nullptr,
                     {{"AIUTO", "Aiuto", "", true},
                      {"STAMPA", "Stampa tabella", "", false, 0, true},
                      {"ADDRIGA", "Nuovo Conto", "ADD"},
                      {"DELRIGA", "Elimina Conto", "DEL", false, 0, true},
                      {"NUOVO", "Nuova causale"},
                      {"ELIMINA", "Elimina causale"},
                      {"ABBANDONA", "Abbandona"}},
                     parent),
      reasons_(std::make_unique<CAUCON_S>()),
      picker_(picker ? std::move(picker) : Picker([](QWidget* owner) { return PickAccount(owner); })) {
  setObjectName("CONTCAU");
  SetHelpTopic("Causali contabili");
  auto lines = std::make_unique<CAUCON>();
  // Use takes over the ownership, so the plain pointer has to be fetched before the move.
  lines_ = lines.get();
  Use(std::move(lines));
  Browser()->SetServer(lines_);
  Browser()->AddColumn(gui::DataColumn::Field("ORDINE", "n°", 6));
  Browser()->AddColumn(gui::DataColumn::Field("CONTO", "Conto", 12));
  Browser()->AddColumn(gui::DataColumn::Field("DESC", "Descrizione", 41));
  Browser()->AddColumn(gui::DataColumn::Computed(
      "DARAVE", [](const db::DbServer& r) {
        // Only a text value of exactly "D" reads as Dare; another letter, or a value that is not
        // text, shows as Avere.
        const db::Value da = r.FieldGet("DA");
        const std::string* text = std::get_if<std::string>(&da);
        return db::Value(std::string(text != nullptr && *text == "D" ? "Dare" : "Avere"));
      },
      "D/A", 7));

  cbcausale_ = new QComboBox(this);
  cbcausale_->setObjectName("CBCAUSALE");
  cbcausale_->setEditable(false);
  ctipo_ = new QLineEdit(this);
  ctipo_->setObjectName("CTIPO");
  ctipo_->setReadOnly(true);
  auto* head = new QHBoxLayout;
  head->addWidget(Label(this, "SC_CAUSALE", "Causale", cbcausale_));
  head->addWidget(cbcausale_, 1);
  head->addWidget(Label(this, "FTTIPO", "Tipo", ctipo_));
  head->addWidget(ctipo_);
  AboveBrowser()->addLayout(head);

  contosu_ = ui::MakeImageButton(this, "CONTOSU", ui::Bitmap("SU"), "Muove il conto veso l' alto");
  contogiu_ = ui::MakeImageButton(this, "CONTOGIU", ui::Bitmap("GIU"), "Muove il conto verso il basso");
  toggleda_ = new QPushButton("Dare", this);
  toggleda_->setObjectName("TOGGLEDA");
  toggleda_->setAutoDefault(false);
  toggleda_->setToolTip(QString::fromUtf8("Inverte Dare/Avere del conto (Spazio o Invio)"));
  // Return and Enter press it as Space does: the side is set by keys.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* press = new QShortcut(QKeySequence(key), toggleda_);
    // The shortcut works only while the button itself has the focus, so Return in the grid or in
    // the reason list does not turn a line's side.
    press->setContext(Qt::WidgetShortcut);
    connect(press, &QShortcut::activated, toggleda_, &QPushButton::click);
  }
  auto* foot = new QHBoxLayout;
  foot->addWidget(contosu_);
  foot->addWidget(contogiu_);
  foot->addStretch(1);
  foot->addWidget(toggleda_);
  BelowBrowser()->addLayout(foot);
  // These three buttons are not in the list given to the base window, so their handler asks
  // Allowed itself before running the operation.
  for (QPushButton* b : {contosu_, contogiu_, toggleda_}) {
    connect(b, &QPushButton::clicked, this, [this, name = b->objectName().toStdString()] {
      const gui::BoxOwner owner(this);
      if (Allowed(name)) RunOwnOperation(name);
    });
  }
  connect(cbcausale_, &QComboBox::textActivated, this, &CONTCAU::LISTBOXSELECT);

  FillReasons();
  reasons_->SetOrder("CAUSALE");
  reasons_->GoTop();
  ShowReason();
}

// Walks a cursor of its own, so the position of reasons_ does not move. Filling the emptied list
// makes its first entry current whatever reason is open, so a call to ShowReason has to follow.
void CONTCAU::FillReasons() {
  const QSignalBlocker block(cbcausale_);
  cbcausale_->clear();
  CAUCON_S all({}, true, true);
  QStringList names;
  for (all.GoTop(); !all.Eof(); all.Skip(1)) names << Q(rt::RTrim(all.CAUSALE()));
  names.sort();
  cbcausale_->addItems(names);
}

// The current reason in the list and the type field, its lines in the grid.
void CONTCAU::ShowReason() {
  const bool any = !reasons_->Eof();
  const std::string reason = any ? reasons_->CAUSALE() : std::string();
  {
    const QSignalBlocker block(cbcausale_);
    // The name is trimmed here because FillReasons stored it trimmed; the untrimmed one goes to
    // the line scope.
    cbcausale_->setCurrentIndex(any ? cbcausale_->findText(Q(rt::RTrim(reason))) : -1);
  }
  const std::string caption = any ? TypeCaption(reasons_->TIPO()) : std::string();
  if (!caption.empty() || !any) ctipo_->setText(Q(caption));
  // Without a reason the grid shows nothing: no line belongs to an empty name.
  ScopeLines(*lines_, any ? reason : std::string(kCausaleWidth, '\x01'));
  Browser()->Refresh();
  UpdateButtons();
  UpdateLineButtons();
  CAPTIONDA();
}

// The order and the cleared scope must be in place before the Seek that depends on them. The key
// is padded to the field's width: "Vendita", 7 characters, gets 23 blanks to make 30.
void CONTCAU::LISTBOXSELECT(const QString& reason) {
  if (reason.isEmpty()) return;
  reasons_->SetOrder("CAUSALE");
  reasons_->ClearScope();
  reasons_->Seek(rt::PadR(reason.toStdString(), kCausaleWidth));
  ShowReason();
}

void CONTCAU::POSTINIT() {
  const gui::BoxOwner owner(this);
  ReasonsSettingsCheck();
}

void CONTCAU::NUOVO() {
  NEWCAU dialog(this);
  dialog.exec();
  if (dialog.Code().empty()) return;
  // The list is off while the reason is added, so a choice made in it cannot move reasons_ halfway
  // through.
  cbcausale_->setEnabled(false);
  AddReason(*reasons_, *lines_, dialog.Code(), TypeLetter(dialog.Caption()));
  cbcausale_->setEnabled(true);
  FillReasons();
  ShowReason();
  lines_->GoBottom();
}

void CONTCAU::ELIMINA() {
  // Any outcome but kDone leaves the list and the current reason as they are. After a deletion the
  // first reason is shown, or empty fields if none is left.
  if (DeleteReason(*reasons_, *lines_) != ReasonOutcome::kDone) return;
  FillReasons();
  reasons_->GoTop();
  ShowReason();
}

void CONTCAU::ADDRIGA() {
  if (reasons_->Eof()) return;
  // The picker runs between here and AddLine, and the reasons cursor may move meanwhile. The
  // record number brings it back, so the line goes to the reason it was asked for. A blank code
  // from the picker means nothing was chosen.
  const uint32_t recno = reasons_->RecNo();
  const AccountChoice choice = picker_(this);
  if (rt::AllTrim(choice.code).empty()) return;
  reasons_->GoTo(recno);
  AddLine(*reasons_, *lines_, choice.code, choice.description);
  ShowReason();
  lines_->GoBottom();
}

void CONTCAU::DELRIGA() {
  DeleteLine(*lines_);
  Browser()->Refresh();
}

void CONTCAU::CONTOSU() { MoveLine(*lines_, -1); }
void CONTCAU::CONTOGIU() { MoveLine(*lines_, 1); }

void CONTCAU::TOGGLEDA() {
  ToggleSide(*lines_);
  CAPTIONDA();
}

// The button names the side a press would switch to, not the present one: on a line stored as "D"
// it reads "Avere".
void CONTCAU::CAPTIONDA() { toggleda_->setText(Q(SideButtonCaption(*lines_))); }

bool CONTCAU::RunOwnOperation(const std::string& name) {
  if (name == "ADDRIGA") ADDRIGA();
  else if (name == "DELRIGA") DELRIGA();
  else if (name == "CONTOSU") CONTOSU();
  else if (name == "CONTOGIU") CONTOGIU();
  else if (name == "TOGGLEDA") TOGGLEDA();
  else return false;
  UpdateLineButtons();
  return true;
}

bool CONTCAU::Allowed(const std::string& name) const {
  // Lines and the deletion need a reason to belong to.
  if (name == "ADDRIGA" || name == "ELIMINA") return !reasons_->Eof();
  // Moving and switching need a current line, not just a reason. The remaining names are allowed
  // even with empty tables, so a first reason can be created.
  if (name == "CONTOSU" || name == "CONTOGIU" || name == "TOGGLEDA") return !lines_->Eof();
  return true;
}

void CONTCAU::UpdateLineButtons() {
  const bool line = !lines_->Eof();
  contosu_->setEnabled(line);
  contogiu_->setEnabled(line);
  toggleda_->setEnabled(line);
}

void CONTCAU::OnNotify(const db::Notification& n) {
  ListWindow::OnNotify(n);
  // A changed field does not alter whether there is a current line, and TOGGLEDA renews the
  // caption itself. On a close the lines should not be read any more.
  if (n.kind == db::NotifyKind::kFieldChanged || n.kind == db::NotifyKind::kClose) return;
  UpdateLineButtons();
  CAPTIONDA();
}

void OpenContcauWindow(QMdiArea* area) {
  auto* window = new CONTCAU;
  window->ShowInArea(area);
  // The settings check can ask a question, so it runs once the editor is on show.
  window->POSTINIT();
}

}  // namespace accounts
