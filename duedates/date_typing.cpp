#include "duedates/date_typing.h"

#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace duedates {
namespace {

class SeparatorFilter : public QObject {
 public:
  explicit SeparatorFilter(QDateEdit* edit) : QObject(edit), edit_(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_ || event->type() != QEvent::KeyPress) return false;
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (typed != "/" && typed != "-" && typed != ".") return false;
    const QLineEdit* line = edit_->findChild<QLineEdit*>();
    if (line == nullptr) return false;
    // The start of a section: what stands before the cursor (or the
    // selected section) is a separator of the display format.
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    if (at <= 0 || at > line->text().size()) return false;
    return !line->text().at(at - 1).isDigit();
  }

 private:
  QDateEdit* edit_;
};

}  // namespace

void AcceptTypedSeparators(QDateEdit* edit) {
  if (edit == nullptr) return;
  edit->installEventFilter(new SeparatorFilter(edit));
}

}  // namespace duedates
