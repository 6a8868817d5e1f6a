#include "ui/refused_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QValidator>
#include <algorithm>

namespace ui {
namespace refused_keys_internal {

QString& LastNotice() {
  static QString notice;
  return notice;
}

// The caption the form gives the field: its label's text, else its tooltip.
QString FieldCaption(const QWidget& field) {
  for (const QLabel* label : field.window()->findChildren<QLabel*>()) {
    if (label->buddy() == &field) return label->text().remove('&').remove(':').trimmed();
  }
  return field.toolTip();
}

// What the field takes, read from its validator or its template.
QString Takes(const QLineEdit& edit, const QString& typed) {
  const bool digit = !typed.isEmpty() && typed.at(0).isDigit();
  if (const QValidator* v = edit.validator()) {
    QString sample("1");
    int pos = 1;
    if (!digit && v->validate(sample, pos) != QValidator::Invalid) return QString::fromUtf8("solo cifre");
  }
  if (!edit.inputMask().isEmpty() && !digit) return QString::fromUtf8("solo cifre");
  if (edit.text().size() >= edit.maxLength()) return QString::fromUtf8("al massimo %1 caratteri").arg(edit.maxLength());
  return {};
}

// Watches the key presses of one edit: a printable key after which the text,
// the caret and the selection are as before was refused by the edit.
class Watcher : public QObject {
 public:
  explicit Watcher(QLineEdit* edit) : QObject(edit), edit_(edit), base_(edit->palette().color(QPalette::Base)) {
    setObjectName("RefusedKeysWatcher");
    ShowReadOnly();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_) return false;
    if (event->type() == QEvent::ReadOnlyChange) ShowReadOnly();
    if (event->type() == QEvent::KeyPress && edit_->isReadOnly()) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (Printable(*key)) Say(key->text(), QString::fromUtf8("campo di sola lettura"));
      return false;
    }
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const QString typed = key->text();
      pending_ = Printable(*key) && !key->isAutoRepeat();
      if (pending_) {
        typed_ = typed;
        key_ = key->key();
        text_ = edit_->text();
        cursor_ = edit_->cursorPosition();
        selection_ = edit_->selectedText();
      }
    } else if (event->type() == QEvent::KeyRelease && pending_) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->isAutoRepeat() || key->key() != key_) return false;
      pending_ = false;
      if (edit_->text() == text_ && edit_->cursorPosition() == cursor_ && edit_->selectedText() == selection_) {
        Say(typed_, Takes(*edit_, typed_));
      }
    }
    return false;
  }

 private:
  static bool Printable(const QKeyEvent& key) {
    return !key.text().isEmpty() && key.text().at(0).isPrint() &&
           (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  }

  // A field that takes nothing looks it: the window's background instead of
  // the white of a field to fill.
  void ShowReadOnly() {
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, edit_->isReadOnly() ? palette.color(QPalette::Window) : base_);
    edit_->setPalette(palette);
  }

  void Say(const QString& typed, const QString& takes) {
    // A date or number box says it through its own caption.
    QWidget* field = edit_;
    if (auto* box = qobject_cast<QAbstractSpinBox*>(edit_->parentWidget())) field = box;
    const QString caption = FieldCaption(*field);
    QString notice = (caption.isEmpty() ? QString::fromUtf8("Il campo") : "\"" + caption + "\"") +
                     QString::fromUtf8(": \"%1\" non ammesso").arg(typed);
    if (!takes.isEmpty()) notice += ", " + takes;
    ShowFieldNotice(field, notice);
  }

  QLineEdit* edit_;
  const QColor base_;
  bool pending_ = false;
  QString typed_;
  int key_ = 0;
  QString text_;
  int cursor_ = 0;
  QString selection_;
};

// Watches the key presses of a drop-down list that takes no typing: a key
// finds the entry that begins with what was typed (the keys typed close
// together make one text, as the list's own search reads them); a key after
// which no entry begins so is said beside the list, never lost in silence.
class ListWatcher : public QObject {
 public:
  explicit ListWatcher(QComboBox* box) : QObject(box), box_(box) {
    setObjectName("RefusedKeysWatcher");
    clock_.start();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != box_ || event->type() != QEvent::KeyPress || box_->isEditable()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || typed.at(0).isSpace() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
      return false;
    const bool together = clock_.isValid() && clock_.elapsed() < QApplication::keyboardInputInterval();
    clock_.restart();
    search_ = together ? search_ + typed : typed;
    // A key typed again and again walks the entries that begin with it.
    QString sought = search_;
    if (std::all_of(sought.begin(), sought.end(), [&](QChar c) { return c == sought.at(0); })) sought = sought.left(1);
    for (int i = 0; i < box_->count(); ++i) {
      if (box_->itemText(i).trimmed().startsWith(sought, Qt::CaseInsensitive)) return false;
    }
    const QString caption = FieldCaption(*box_);
    ShowFieldNotice(box_, (caption.isEmpty() ? QString::fromUtf8("L'elenco") : "\"" + caption + "\"") +
                              QString::fromUtf8(": nessuna voce comincia con \"%1\"").arg(search_));
    return false;
  }

 private:
  QComboBox* box_;
  QElapsedTimer clock_;
  QString search_;
};

}  // namespace refused_keys_internal

void WatchRefusedKeys(QLineEdit* edit) {
  if (edit == nullptr || edit->findChild<QObject*>("RefusedKeysWatcher", Qt::FindDirectChildrenOnly) != nullptr) return;
  edit->installEventFilter(new refused_keys_internal::Watcher(edit));
}

void WatchRefusedKeys(QWidget* root) {
  for (QLineEdit* edit : root->findChildren<QLineEdit*>()) WatchRefusedKeys(edit);
  for (QComboBox* box : root->findChildren<QComboBox*>()) {
    if (box->findChild<QObject*>("RefusedKeysWatcher", Qt::FindDirectChildrenOnly) == nullptr)
      box->installEventFilter(new refused_keys_internal::ListWatcher(box));
  }
}

void ShowFieldNotice(QWidget* field, const QString& notice) {
  refused_keys_internal::LastNotice() = notice;
  QApplication::beep();
  QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), notice, field);
}

QString LastRefusedKeyNotice() { return refused_keys_internal::LastNotice(); }

}  // namespace ui
