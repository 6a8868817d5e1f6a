#include "ui/date_typing.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

#include "base/msgbox.h"

namespace ui {
namespace {

bool IsSeparator(const QString& typed) { return typed == "/" || typed == "-" || typed == "."; }

class TypedDateFilter : public QObject {
 public:
  explicit TypedDateFilter(QDateEdit* edit) : QObject(edit), edit_(edit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_ || forwarding_) return false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      digits_.clear();
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const QLineEdit* line = edit_->findChild<QLineEdit*>();
    if (line == nullptr) return false;
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    if (IsSeparator(typed)) {
      // The start of a section: what stands before the cursor (or the
      // selected section) is a separator of the display format.
      return at > 0 && at <= line->text().size() && !line->text().at(at - 1).isDigit();
    }
    if (typed.size() != 1 || !typed.at(0).isDigit()) {
      digits_.clear();
      return false;
    }
    // A whole date is followed only from the start of the day section.
    if (at == 0 && edit_->currentSection() == QDateTimeEdit::DaySection) {
      digits_.clear();
      before_ = edit_->date();
    } else if (digits_.isEmpty()) {
      return false;
    }
    digits_ += typed;
    if (digits_.size() < 8) return false;

    // Let the field take the key first, then put the date typed in place of
    // the one the field cut to the month it showed meanwhile.
    forwarding_ = true;
    QCoreApplication::sendEvent(edit_, event);
    forwarding_ = false;
    const QDate wanted = QDate::fromString(digits_, "ddMMyyyy");
    const QString typedText = TypedText();
    digits_.clear();
    if (!wanted.isValid() || wanted < edit_->minimumDate() || wanted > edit_->maximumDate()) {
      // A day the month lacks would otherwise be cut to the month's last day
      // and stored without a word: the field goes back to the date it had.
      edit_->setDate(before_);
      shell::WARNING(("Data non valida: " + typedText).toStdString());
    } else if (edit_->date() != wanted) {
      edit_->setDate(wanted);
    }
    return true;
  }

 private:
  QString TypedText() const { return digits_.mid(0, 2) + "/" + digits_.mid(2, 2) + "/" + digits_.mid(4); }

  QDateEdit* edit_;
  QString digits_;
  QDate before_;  // the field's date when the typing of a whole date began
  bool forwarding_ = false;
};

}  // namespace

void MakeDateLine(QLineEdit* edit) {
  if (edit == nullptr) return;
  edit->setMaxLength(10);
  edit->setInputMask("99/99/9999;_");
}

QString DateLineText(const rt::Date& date) {
  return date.IsEmpty() ? QString() : QString::fromStdString(rt::DTOC(date, true));
}

void ShowDateLine(QLineEdit* edit, const rt::Date& date) {
  if (edit == nullptr || DateLineValue(edit->text()) == date) return;
  edit->setText(DateLineText(date));
}

std::optional<rt::Date> DateLineValue(const QString& text) {
  QString digits = text;
  digits.remove('/').remove('_');
  if (digits.trimmed().isEmpty()) return rt::Date();
  const rt::Date date = rt::CTOD(text.trimmed().toStdString());
  if (date.IsEmpty()) return std::nullopt;
  return date;
}

void AcceptTypedDates(QDateEdit* edit) {
  if (edit == nullptr || edit->displayFormat() != "dd/MM/yyyy") return;
  edit->installEventFilter(new TypedDateFilter(edit));
}

}  // namespace ui
