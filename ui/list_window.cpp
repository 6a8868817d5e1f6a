#include "ui/list_window.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <set>

#include "platform/gui/qt_message_sink.h"
#include "ui/brow2.h"
#include "ui/button_keys.h"
#include "ui/field_refusal.h"
#include "ui/form_look.h"
#include "ui/help_display.h"
#include "ui/images.h"
#include "ui/refused_keys.h"
#include "ui/tab_keys.h"
#include "ui/table_print.h"
#include "ui/upper_edit.h"

namespace ui {
namespace list_window_internal {

// The dialog that holds a window run modally: closing it (its close box,
// Alt+F4, Esc) is the window's ABBANDONA, which closes it in turn.
class ModalFrame : public QDialog {
 public:
  ModalFrame(QWidget* owner, ListWindow* window)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), window_(window) {}
  void reject() override {
    if (window_ != nullptr) {
      window_->ABBANDONA();
    } else {
      QDialog::reject();
    }
  }
  void Release() { window_ = nullptr; }

 private:
  ListWindow* window_;
};

// Every button gets its key: the one its spec or its name gives when no
// other button holds it, else the first free one from F7 up; a button
// whose spec says kNoKey gets none (key 0).
void GiveKeys(std::vector<ListWindow::ButtonSpec>& buttons) {
  std::set<int> taken;
  for (ListWindow::ButtonSpec& spec : buttons) {
    if (spec.key == ListWindow::kNoKey) continue;
    if (spec.key <= 0) spec.key = NamedKey(spec.tooltip);
    if (spec.key == 0) spec.key = ListWindow::StandardKey(spec.name);
    if (spec.key > 0 && !taken.insert(spec.key).second) spec.key = 0;
  }
  for (ListWindow::ButtonSpec& spec : buttons) {
    if (spec.key == ListWindow::kNoKey) {
      spec.key = 0;
      continue;
    }
    if (spec.key > 0) continue;
    spec.key = FreeButtonKey(taken);
    taken.insert(spec.key);
  }
}

}  // namespace list_window_internal

namespace {

// The keys that move a list's current row pass from a search box to its
// list: the box has no use for them, and a clerk who typed a name goes on
// to the row by the arrows without leaving the box.
class SearchBoxRowKeys : public QObject {
 public:
  SearchBoxRowKeys(QLineEdit* box, QAbstractItemView* list) : QObject(box), list_(list) {
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool rowKey =
        (modifiers == Qt::NoModifier &&
         (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
          key->key() == Qt::Key_PageDown)) ||
        (modifiers == Qt::ControlModifier && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End));
    if (!rowKey || list_.isNull() || !list_->isVisible()) return false;
    // The box would take Ctrl+Home and Ctrl+End before a shortcut; the
    // key press itself goes to the list.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(list_, &copy);
    return true;
  }

 private:
  QPointer<QAbstractItemView> list_;
};

}  // namespace

std::vector<ListWindow::ButtonSpec> ListWindow::StandardButtons() {
  return {{"AIUTO", "Aiuto", "", true},
          {"STAMPA", "Stampa tabella", "", false, 0, true},
          {"NUOVO", "Nuovo Inserimento"},
          {"MODIFICA", "Visualizza dettaglio", "", false, 0, true},
          {"ELIMINA", "Elimina voce", "", false, 0, true},
          {"ABBANDONA", "Abbandona"}};
}

int ListWindow::StandardKey(std::string_view name) { return StandardButtonKey(name); }

ListWindow::ListWindow(const QString& caption, std::unique_ptr<db::DbServer> table, std::vector<ButtonSpec> buttons,
                       QWidget* parent)
    : gui::DataWindow(parent), browser_(new BROW2(this)), above_(new QVBoxLayout), below_(new QVBoxLayout) {
  setWindowTitle(caption);
  if (table) Use(std::move(table));

  auto* bar = new QGroupBox(this);
  bar->setObjectName("GB1");
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(4, 2, 4, 2);
  int leftCount = 0;
  barLayout->addStretch();
  std::vector<int> keys;
  std::set<std::string> keyless;
  for (const ButtonSpec& spec : buttons) {
    if (spec.key == kNoKey) keyless.insert(spec.name);
  }
  list_window_internal::GiveKeys(buttons);
  for (ButtonSpec& spec : buttons) {
    auto* button = new QPushButton(bar);
    if (keyless.count(spec.name) != 0) button->setProperty(kNoKeyProperty, true);
    button->setObjectName(QString::fromStdString(spec.name));
    ui::SetButtonImage(*button, ui::Bitmap(spec.image.empty() ? spec.name : spec.image), QString());
    button->setAccessibleName(spec.tooltip);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, name = spec.name] { RunOperation(name); });
    if (spec.left) {
      barLayout->insertWidget(leftCount++, button);
    } else {
      barLayout->addWidget(button);
    }
    if (spec.key > 0) {
      byKey_[spec.key] = spec.name;
      keys.push_back(spec.key);
    }
    ButtonState& state = buttons_[spec.name] = ButtonState{button, spec};
    SetAvailable(state, spec.available);
  }
  TakeKeys(keys);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    QTimer::singleShot(0, this, [this] { RunOperation("ABBANDONA"); });
  });

  browser_->setObjectName("BROWSER");
  browser_->SetServer(Server());
  browser_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  browser_->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addLayout(above_);
  layout->addWidget(browser_, 1);
  layout->addLayout(below_);
}

void ListWindow::SetAvailable(ButtonState& state, bool available) {
  state.spec.available = available;
  const QString tooltip = available ? KeyedTooltip(state.spec.key, state.spec.tooltip)
                                    : QString::fromUtf8("non ancora disponibile");
  state.button->setToolTip(tooltip);
  if (!available) state.button->setEnabled(false);
}

void ListWindow::SetHelpTopic(std::string topic) {
  helpTopic_ = std::move(topic);
  const auto it = buttons_.find("AIUTO");
  if (it != buttons_.end()) SetAvailable(it->second, HelpAvailable(helpTopic_));
  UpdateButtons();
}

void ListWindow::AIUTO() { ShowHelpTopic(helpTopic_); }

void ListWindow::STAMPA() { PrintTable(windowTitle(), *browser_); }

QPushButton* ListWindow::Button(const std::string& name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second.button;
}

void ListWindow::SetButtonTooltip(const std::string& name, const QString& tooltip) {
  const auto it = buttons_.find(name);
  if (it == buttons_.end()) return;
  it->second.spec.tooltip = tooltip;
  SetAvailable(it->second, it->second.spec.available);
}

bool ListWindow::ButtonEnabled(const std::string& name) const {
  const QPushButton* b = Button(name);
  return b != nullptr && b->isEnabled();
}

bool ListWindow::Allowed(const std::string&) const { return true; }

void ListWindow::UpdateButtons() {
  updatePending_ = false;
  const bool onRecord = Server() != nullptr && Server()->IsOpen() && !Server()->Eof();
  for (auto& [name, state] : buttons_) {
    state.button->setEnabled(state.spec.available && (!state.spec.needsRecord || onRecord) && Allowed(name));
  }
}

void ListWindow::ScheduleButtonUpdate() {
  if (updatePending_) return;
  updatePending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (updatePending_) UpdateButtons();
  });
}

void ListWindow::OnNotify(const db::Notification&) { ScheduleButtonUpdate(); }

void ListWindow::showEvent(QShowEvent* event) {
  gui::DataWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  UpdateButtons();
  SizeFieldsToContent(this);
  WatchRefusedKeys(this);
  InstallTabKeys(this);
  FitCaption(this);
  FitInScreen(this);
  // A window opens in its list unless it put the focus in a field of its own.
  QWidget* focus = focusWidget();
  if (focus == nullptr || qobject_cast<QPushButton*>(focus) != nullptr) browser_->setFocus(Qt::OtherFocusReason);
}

QMdiSubWindow* ListWindow::ShowInArea(QMdiArea* area) {
  QMdiSubWindow* sub = ShowIn(area);
  sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  return sub;
}

int ListWindow::ExecModal(QWidget* owner) {
  // Moving into the frame forgets the field the window put the focus in
  // (its own name edit, say); it is given back so that the window does not
  // open in its list instead.
  QWidget* ownFocus = focusWidget();
  list_window_internal::ModalFrame dialog(owner, this);
  dialog.setWindowTitle(windowTitle());
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(this);
  if (ownFocus != nullptr && ownFocus != this && isAncestorOf(ownFocus)) ownFocus->setFocus(Qt::OtherFocusReason);
  FitCaption(&dialog);
  // Shown as it comes, a dialog keeps within two thirds of the screen and
  // hides the last columns of a wide list; it takes what its columns ask
  // for, up to nine tenths of the screen.
  QSize size = dialog.sizeHint().expandedTo(dialog.minimumSize());
  if (const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen()) {
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  }
  dialog.resize(size);
  FitInScreen(&dialog);
  const int result = dialog.exec();
  dialog.Release();
  // The window ends with its dialog: give it back to nobody and delete it
  // once control has left its methods.
  setParent(nullptr);
  deleteLater();
  return result;
}

void ListWindow::CloseWindow() {
  // A list shown as a window of its own (the item picker of a form) closes
  // itself, never the window that owns it.
  QWidget* container = isWindow() ? nullptr : parentWidget();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(container)) {
    sub->close();
  } else if (auto* dialog = qobject_cast<QDialog*>(container)) {
    dialog->done(QDialog::Accepted);
  } else {
    close();
  }
}

bool ListWindow::Refuse(const std::string& field, std::string_view message) {
  return RefuseField(findChild<QWidget*>(QString::fromStdString(field)), this, message);
}

void ListWindow::RunOperation(const std::string& name) {
  if (!ButtonEnabled(name)) return;
  const gui::BoxOwner owner(this);
  if (RunOwnOperation(name)) {
    ScheduleButtonUpdate();
    return;
  }
  if (name == "AIUTO") AIUTO();
  if (name == "STAMPA") STAMPA();
  if (name == "NUOVO") NUOVO();
  if (name == "MODIFICA") MODIFICA();
  if (name == "ELIMINA") ELIMINA();
  if (name == "ABBANDONA") ABBANDONA();
  ScheduleButtonUpdate();
}

bool ListWindow::RunOwnOperation(const std::string&) { return false; }

void ListWindow::OnFunctionKey(int n) {
  // Queued: an operation that opens a modal dialog must not run inside the
  // dispatch of the shortcut, or the dialog's own keys would not work.
  const auto it = byKey_.find(n);
  if (it != byKey_.end()) {
    // The keys typed on behind a key that opens a window are for that window.
    static const std::set<std::string, std::less<>> kOpening = {"AIUTO", "NUOVO", "MODIFICA", "STAMPA"};
    const int hold = kOpening.count(it->second) != 0 ? gui::HoldKeysForOpeningWindow(this) : 0;
    QTimer::singleShot(0, this, [this, name = it->second, hold] {
      RunOperation(name);
      if (hold != 0) gui::OpeningKeyDone(hold);
    });
  }
  gui::DataWindow::OnFunctionKey(n);
}

QLineEdit* ListWindow::AddSearchBox(const std::string& name, int maxLength, bool upperCase, QBoxLayout* into) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromStdString(name));
  if (maxLength > 0) edit->setMaxLength(maxLength);
  if (upperCase) MakeUpperCase(edit);
  connect(edit, &QLineEdit::textChanged, this, [this, name, edit](const QString& text) {
    // The list still stands where the search left it: the box says the
    // typed text matched nothing, instead of leaving the user to take that
    // row for an answer.
    if (!OnSearch(name, text) && !text.trimmed().isEmpty()) {
      ShowFieldNotice(edit, QString::fromUtf8("Nessuna corrispondenza per \"%1\"").arg(text.trimmed()));
    }
  });
  new SearchBoxRowKeys(edit, browser_);
  (into != nullptr ? into : static_cast<QBoxLayout*>(below_))->addWidget(edit);
  return edit;
}

bool ListWindow::OnSearch(const std::string&, const QString&) { return true; }

}  // namespace ui
