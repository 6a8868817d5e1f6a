#include "ui/detail_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <set>

#include "platform/gui/function_keys.h"
#include "platform/gui/qt_message_sink.h"
#include "ui/button_keys.h"
#include "ui/field_refusal.h"
#include "ui/form_look.h"
#include "ui/help_display.h"
#include "ui/images.h"
#include "ui/radio_keys.h"
#include "ui/refused_keys.h"
#include "ui/tab_keys.h"
#include "ui/list_window.h"

namespace ui {

DetailDialog::DetailDialog(const QString& caption, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), form_(new QGridLayout) {
  setWindowTitle(caption);
  setModal(true);
  auto* box = new QGroupBox(this);
  box->setObjectName("GB1");
  bar_ = new QHBoxLayout(box);
  bar_->setContentsMargins(4, 2, 4, 2);
  QPushButton* aiuto = MakeButton("AIUTO", "AIUTO", "F1 - Aiuto");
  bar_->addWidget(aiuto);
  bar_->addStretch();
  QPushButton* salva = MakeButton("SALVA", "SALVA", "F5 - Salva");
  QPushButton* abbandona = MakeButton("ABBANDONA", "ABBANDONA", "F4 - Abbandona");
  bar_->addWidget(salva);
  bar_->addWidget(abbandona);
  connect(aiuto, &QPushButton::clicked, this, &DetailDialog::AIUTO);
  connect(salva, &QPushButton::clicked, this, &DetailDialog::SALVA);
  connect(abbandona, &QPushButton::clicked, this, &DetailDialog::ABBANDONA);
  // Enter in a field presses SALVA; on a focused button, that button.
  for (QPushButton* b : {aiuto, salva, abbandona}) b->setAutoDefault(true);
  salva->setDefault(true);
  aiuto->setEnabled(false);
  aiuto->setToolTip(QString::fromUtf8("non ancora disponibile"));

  gui::FunctionKeys* keys = gui::FunctionKeys::Of(this);
  keys->Take({1, 4, 5});
  connect(keys, &gui::FunctionKeys::pressed, this, [this](int n) {
    // The keys typed on behind the help's key or a further button's (each
    // opens a window of its own: a dialog, a picker) are for that window.
    const int hold = n == 1 || byKey_.count(n) != 0 ? gui::HoldKeysForOpeningWindow(this) : 0;
    // Queued, like the list's keys: a save that shows a box must not run
    // inside the shortcut's dispatch. A save or abandon may end with the
    // dialog deleted (its close opens the next window, whose own event loop
    // lets the deletion run): nothing of the dialog is read after its
    // operation.
    QTimer::singleShot(0, this, [this, n, hold] {
      if (n == 1) {
        AIUTO();
      } else if (n == 4) {
        ABBANDONA();
      } else if (n == 5) {
        SALVA();
      } else if (const auto it = byKey_.find(n);
                 it != byKey_.end() && it->second->isEnabled() && it->second->isVisibleTo(this)) {
        it->second->click();
      }
      if (hold != 0) gui::OpeningKeyDone(hold);
    });
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addLayout(form_);
}

QPushButton* DetailDialog::MakeButton(const char* name, const char* image, const QString& tooltip) {
  return MakeImageButton(this, name, ui::Bitmap(image), tooltip);
}

QPushButton* DetailDialog::AddBarButton(const char* name, const char* image, const QString& tooltip) {
  // The bar's own buttons hold F1, F4 and F5; a further one takes the key
  // its tooltip names or the key of its name when free, else the first free
  // from F7 up.
  std::set<int> taken = {1, 4, 5};
  for (const auto& [key, held] : byKey_) taken.insert(key);
  int key = NamedKey(tooltip);
  if (key == 0) key = ListWindow::StandardKey(name);
  if (key == 0 || taken.count(key) != 0) key = FreeButtonKey(taken);
  QPushButton* button = MakeButton(name, image, KeyedTooltip(key, tooltip));
  if (key > 0) {
    byKey_[key] = button;
    gui::FunctionKeys::Of(this)->Take({key});
  }
  button->setAutoDefault(true);
  bar_->insertWidget(bar_->count() - 2, button);
  return button;
}

void DetailDialog::SetBarTooltip(const char* name, const QString& tooltip) {
  QPushButton* button = Button(name);
  if (button == nullptr) return;
  int key = 0;
  for (const auto& [n, held] : byKey_) {
    if (held == button) key = n;
  }
  button->setToolTip(KeyedTooltip(key, tooltip));
}

QPushButton* DetailDialog::Button(const char* name) const { return findChild<QPushButton*>(name); }

void DetailDialog::SetHelpTopic(std::string topic) {
  helpTopic_ = std::move(topic);
  QPushButton* aiuto = Button("AIUTO");
  const bool available = HelpAvailable(helpTopic_);
  aiuto->setEnabled(available);
  aiuto->setToolTip(available ? QString("F1 - Aiuto") : QString::fromUtf8("non ancora disponibile"));
}

void DetailDialog::SALVA() {
  if (Busy()) return;
  QPushButton* salva = Button("SALVA");
  if (salva != nullptr && !salva->isEnabled()) {
    SaveUnavailable();
    return;
  }
  QWidget* typedIn = TakeTypedValue();
  const gui::BoxOwner owner(this);
  if (Save()) {
    accept();
    return;
  }
  // The field the refusal named has this dialog's focus, also while the
  // dialog waits for its activation back after the refusal's box: only a
  // refusal that named none gives the keys back to the field typed in.
  if (typedIn != nullptr && focusWidget() == nullptr) typedIn->setFocus(Qt::OtherFocusReason);
}

QWidget* DetailDialog::TakeTypedValue() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !isAncestorOf(focus)) return nullptr;
  // A cell being typed in when F5 comes has not given its value to the row
  // yet: the focus back on its list commits it, as leaving the cell would.
  for (QWidget* w = focus->parentWidget(); w != nullptr && w != this; w = w->parentWidget()) {
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
      view->setFocus(Qt::OtherFocusReason);
      return nullptr;
    }
  }
  // A field takes what was typed when it loses the focus (a masked edit
  // turns its text into its value, a line edit finishes its editing): a key
  // that saves leaves no field, so the field loses the focus here. A refused
  // save puts it back (or on the refused field).
  focus->clearFocus();
  return focus;
}

void DetailDialog::ABBANDONA() {
  if (Busy()) return;
  const gui::BoxOwner owner(this);
  if (!QueryAbandon()) return;
  // The focus leaves the dialog's fields as it closes: field checks must
  // not take that for the user leaving a field.
  closing_ = true;
  // The close may open the next window, whose event loop deletes this one.
  const QPointer<DetailDialog> alive(this);
  QDialog::reject();
  if (alive) closing_ = false;
}

namespace {

// The owner's turn to take the keys back, a moment after its dialog closed:
// only when no window took them meanwhile (`taken`), no window is active and
// no other modal window is up.
void TakeOwnersTurn(QWidget* owner, const std::shared_ptr<bool>& taken,
                    const std::shared_ptr<QMetaObject::Connection>& watch, int lateTurns = 0) {
  constexpr int kTurnMs = 150;
  // A turn this much later than asked found the loop held up when it fell
  // due.
  constexpr int kLateMs = 20;
  // A loop that never keeps time (a machine busy for good) still gives the
  // owner its keys back, a few turns later.
  constexpr int kMostLateTurns = 5;
  QElapsedTimer asked;
  asked.start();
  QTimer::singleShot(kTurnMs, Qt::PreciseTimer, owner, [owner, taken, watch, asked, lateTurns] {
    if (*taken || QApplication::activeWindow() != nullptr || !owner->isVisible()) {
      QObject::disconnect(*watch);
      return;
    }
    // The work that held the loop up after the close may have opened a
    // window, or brought one forward, whose activation is still on its way
    // (a window manager answers it later than the loop's next pass): taken
    // now, the turn would take the keys from it. The turn waits for a loop
    // that keeps time.
    if (asked.elapsed() > kTurnMs + kLateMs && lateTurns < kMostLateTurns) {
      TakeOwnersTurn(owner, taken, watch, lateTurns + 1);
      return;
    }
    // An activation asked for just before the turn came may still wait in
    // the window system's queue, which the loop empties after its timers:
    // the owner asks only once that queue has had its pass.
    QMetaObject::invokeMethod(
        owner,
        [owner, taken, watch] {
          QObject::disconnect(*watch);
          if (*taken || QApplication::activeWindow() != nullptr || !owner->isVisible()) return;
          // A modal window shown over the owner (the next form, slower to
          // build than this turn) has the keys too, even while its
          // activation is still on its way.
          const QWidget* modal = QApplication::activeModalWidget();
          if (modal == nullptr || modal == owner) owner->activateWindow();
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

void DetailDialog::done(int result) {
  QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  QDialog::done(result);
  if (owner == nullptr) return;
  // Left to the window manager first; only when it gave the activation to
  // no window does the owner take it. A window activated meanwhile (the
  // manager's choice, or the next window the user opened) has the keys:
  // a moment without an active window later on, as while a box over it
  // closes, must not hand them to this owner.
  const auto taken = std::make_shared<bool>(false);
  const auto watch = std::make_shared<QMetaObject::Connection>();
  *watch = connect(qApp, &QGuiApplication::focusWindowChanged, owner, [taken](QWindow* window) {
    if (window != nullptr) *taken = true;
  });
  TakeOwnersTurn(owner, taken, watch);
}

void DetailDialog::AIUTO() {
  QPushButton* aiuto = Button("AIUTO");
  if (aiuto != nullptr && aiuto->isEnabled()) ShowHelpTopic(helpTopic_);
}

bool DetailDialog::Refuse(const std::string& field, std::string_view message) {
  return Refuse(findChild<QWidget*>(QString::fromStdString(field)), message);
}

bool DetailDialog::Refuse(QWidget* field, std::string_view message) { return RefuseField(field, this, message); }

void DetailDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  SizeFieldsToContent(this);
  WatchRefusedKeys(this);
  WatchRadioGroups(this);
  InstallTabKeys(this);
  FitCaption(this);
  FocusFirstField();
}

void DetailDialog::FocusFirstField() {
  QWidget* focus = focusWidget();
  if (focus == nullptr || qobject_cast<QPushButton*>(focus) != nullptr) {
    if (QWidget* first = FirstField(this)) first->setFocus(Qt::OtherFocusReason);
  }
  // The style draws the focus frame of a list or a check box only after a
  // focus change by the keyboard: the field the dialog opens on shows it
  // from the start, as the clerk's keys go there.
  setAttribute(Qt::WA_KeyboardFocusChange);
}

bool DetailDialog::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  // The first activation may hand the focus to the default button: the
  // dialog opens on its first field all the same.
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    FocusFirstField();
  }
  return handled;
}

}  // namespace ui
