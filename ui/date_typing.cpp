#include "ui/date_typing.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QTimer>

#include "base/globals.h"
#include "base/msgbox.h"
#include "platform/rt/number.h"

namespace ui {
namespace {

bool IsSeparator(const QString& typed) { return typed == "/" || typed == "-" || typed == "."; }

bool IsCommitKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// A date typed from the start of the day: the digits of each section as
// typed ("/" stands for any separator). A section closes at two digits or
// at a separator; the year takes the rest.
struct TypedSections {
  QString day, month, year;
  bool stray = false;  // a separator or digit where no section takes one
};

TypedSections Split(const QString& typed) {
  TypedSections s;
  int i = 0;
  const auto section = [&typed, &i](QString& into, int width) {
    while (i < typed.size() && into.size() < width && typed.at(i).isDigit()) into += typed.at(i++);
    if (i < typed.size() && typed.at(i) == '/') ++i;
  };
  section(s.day, 2);
  section(s.month, 2);
  while (i < typed.size() && typed.at(i).isDigit()) s.year += typed.at(i++);
  s.stray = i < typed.size();
  return s;
}

// A run of keys typed after a click or the arrows, in a section of the
// field, that stands for a whole date all the same: six or eight digits in a
// row, or three groups of digits parted by two separators.
bool WholeRun(const QString& run) {
  if (run.count('/') == 2) return true;
  return !run.contains('/') && run.size() >= 6;
}

// The year the program works in, to which a date box with no range of its
// own holds the dates typed: a year typed by mistake (8022) is no due date.
int WorkingYear() {
  const int year = static_cast<int>(rt::Val(shell::Glob().workingYear));
  return year > 0 ? year : rt::Date::Today().Year();
}

constexpr int kYearsAround = 100;

// Focus that enters the field afresh, as opposed to the window coming back
// or the calendar closing over a field the clerk was already in.
bool Enters(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
         reason == Qt::OtherFocusReason;
}

class TypedDateFilter : public QObject {
 public:
  explicit TypedDateFilter(QDateEdit* edit) : QObject(edit), edit_(edit), line_(edit->findChild<QLineEdit*>()) {
    if (line_ != nullptr) line_->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (forwarding_) return false;
    if (watched != edit_) return watched == line_ && Clicked(event);
    if (event->type() == QEvent::FocusIn) {
      typed_.clear();
      run_.clear();
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::PopupFocusReason) found_ = edit_->date();
      if (Enters(reason)) entered_ = true;
      // Entered by a click: the click itself, once released, enters it.
      clickEnters_ = reason == Qt::MouseFocusReason;
      if (clickEnters_) entered_ = false;
      return false;
    }
    if (event->type() == QEvent::FocusOut) {
      // Leaving by the mouse: the date typed is taken or refused as by Tab;
      // the box waits until the focus has moved.
      if (!Finish()) QTimer::singleShot(0, edit_, [text = refused_] { shell::WARNING(text.toStdString()); });
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsCommitKey(key->key())) {
      if (Finish()) return false;
      // The refused date is not taken anywhere: the keys stay in the field.
      Refuse();
      return true;
    }
    // Shift or AltGr held down for a separator is no key of its own.
    if (IsModifierKey(key->key())) return false;
    const QLineEdit* line = edit_->findChild<QLineEdit*>();
    if (line == nullptr) return false;
    const QString typed = key->text();
    const bool whole = line->hasSelectedText() && line->selectedText() == line->text();
    const int at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    if (IsSeparator(typed)) {
      if (!typed_.isEmpty()) typed_ += '/';
      if (!run_.isEmpty()) run_ += '/';
      // The start of a section: what stands before the cursor (or the
      // selected section) is a separator of the display format.
      return at > 0 && at <= line->text().size() && !line->text().at(at - 1).isDigit();
    }
    if (typed.size() != 1 || !typed.at(0).isDigit()) {
      // The arrows and the other keys move or edit inside the field: the
      // digits then go to the section they reach.
      typed_.clear();
      run_.clear();
      entered_ = false;
      return false;
    }
    // A whole date is followed from the start of the day section, over the
    // whole text selected, or as the first digit in a field just entered,
    // whatever section it shows selected: it replaces the date from the day on.
    if (whole || entered_ || (at == 0 && edit_->currentSection() == QDateTimeEdit::DaySection)) {
      typed_.clear();
      run_.clear();
      before_ = edit_->date();
      // The digit replaces the day: with the caret before a full day the
      // field would refuse it and the caret would stay where it was.
      edit_->setSelectedSection(QDateTimeEdit::DaySection);
      entered_ = false;
    } else if (typed_.isEmpty()) {
      // A section reached by a click or the arrows: the digits replace it,
      // where the field would refuse them while the section is full. Typed
      // on in a row to a whole date, they are that date all the same.
      if (run_.isEmpty()) runBefore_ = edit_->date();
      run_ += typed;
      if (!WholeRun(run_) || Split(run_).year.size() < 4) {
        const QDateTimeEdit::Section section = edit_->currentSection();
        const int width = section == QDateTimeEdit::YearSection ? 4 : 2;
        if (!line->hasSelectedText() && edit_->sectionText(section).size() >= width) edit_->setSelectedSection(section);
        return false;
      }
    }
    if (run_.isEmpty()) {
      typed_ += typed;
      if (Split(typed_).year.size() < 4) return false;
    }

    // Let the field take the key first, then put the date typed in place of
    // the one the field cut to the month it showed meanwhile.
    forwarding_ = true;
    QCoreApplication::sendEvent(edit_, event);
    forwarding_ = false;
    if (!Finish()) Refuse();
    return true;
  }

 private:
  static bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
           key == Qt::Key_Meta;
  }

  // Tells the clerk, who then types the date again: it starts afresh at the
  // day, as in a field just entered, instead of going into the section the
  // refused typing left the caret in.
  void Refuse() {
    shell::WARNING(refused_.toStdString());
    entered_ = true;
  }

  // The dates the field holds: its own range, or, for a field that has
  // none (a due date, a period), a hundred years either side of the
  // working year.
  bool Holds(const QDate& date) const {
    static const std::pair<QDate, QDate> kNoRange = [] {
      const QDateEdit plain;
      return std::pair{plain.minimumDate(), plain.maximumDate()};
    }();
    const int year = WorkingYear();
    const QDate from =
        edit_->minimumDate() != kNoRange.first ? edit_->minimumDate() : QDate(year - kYearsAround, 1, 1);
    const QDate to =
        edit_->maximumDate() != kNoRange.second ? edit_->maximumDate() : QDate(year + kYearsAround, 12, 31);
    return date >= from && date <= to;
  }

  // Sets the date typed since the start of the day, or typed in a row
  // inside the field, when it is whole; false when it is no date the field
  // holds (the field goes back to the date it had, the words for the clerk
  // in refused_). A date typed only in part is the field's.
  bool Finish() {
    const bool fromDay = !typed_.isEmpty();
    const QString text = fromDay ? typed_ : WholeRun(run_) ? run_ : QString();
    const QDate before = fromDay ? before_ : runBefore_;
    typed_.clear();
    run_.clear();
    const TypedSections s = Split(text);
    if (s.year.isEmpty() && !s.stray) return Kept();
    QDate wanted;
    if (!s.stray && s.day.size() >= 1 && s.month.size() >= 1 && (s.year.size() == 2 || s.year.size() == 4)) {
      if (s.year.size() == 4) {
        wanted = QDate(s.year.toInt(), s.month.toInt(), s.day.toInt());
      } else {
        // Two digits of year follow the program's century rule.
        const rt::Date d = rt::CTOD((s.day + "/" + s.month + "/" + s.year).toStdString());
        if (!d.IsEmpty()) wanted = QDate(d.Year(), d.Month(), d.Day());
      }
    }
    if (!wanted.isValid() || !Holds(wanted)) {
      // A day the month lacks would otherwise be cut to the month's last day
      // and stored without a word, a short year read as another: the field
      // goes back to the date it had.
      edit_->setDate(before);
      refused_ = "Data non valida: " + s.day + "/" + s.month + "/" + s.year;
      return false;
    }
    if (edit_->date() != wanted) edit_->setDate(wanted);
    found_ = wanted;
    return true;
  }

  // No whole date typed: the field keeps the date its sections show, unless
  // their editing made one it does not hold (a year typed over part of
  // another), which is refused as a date typed whole would be.
  bool Kept() {
    const QDate shown = edit_->date();
    if (shown == found_ || Holds(shown)) {
      found_ = shown;
      return true;
    }
    refused_ = "Data non valida: " + shown.toString("dd/MM/yyyy");
    edit_->setDate(found_);
    return false;
  }

  // A click: one that gives the field the focus, or leaves a selection,
  // enters the field as Tab does, wherever the caret landed; one that only
  // places the caret in a field already in use moves inside it.
  bool Clicked(QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonDblClick) return false;
    forwarding_ = true;
    QCoreApplication::sendEvent(line_, event);
    forwarding_ = false;
    typed_.clear();
    run_.clear();
    entered_ = line_->hasSelectedText() || clickEnters_;
    clickEnters_ = false;
    return true;
  }

  QDateEdit* edit_;
  QLineEdit* line_;  // the field's own text box, where the mouse lands
  bool entered_ = false;  // entered afresh, nothing typed or moved in it yet
  bool clickEnters_ = false;  // the focus came by a click not yet released
  QString typed_;  // digits and separators ("/") typed since the start of the day
  QDate before_;   // the field's date when the typing of a whole date began
  QString run_;    // digits and separators typed in a row inside the field
  QDate runBefore_;  // the field's date when the run began
  QDate found_;    // the date the field had when entered, or last took
  QString refused_;
  bool forwarding_ = false;
};

// A form's date line: the mask overwrites in place, so a whole date typed
// into a line just entered would keep the old year's last digits ("011226"
// over 15/01/2027 read 01/12/2627). Entered afresh, the first digit starts
// the date anew; leaving it, a text that is no date is refused in words.
class DateLineFilter : public QObject {
 public:
  static constexpr char kName[] = "dateLineFilter";
  explicit DateLineFilter(QLineEdit* edit) : QObject(edit), edit_(edit) { setObjectName(kName); }

  // The text is refused in words, the keys left in the line; the date typed
  // next starts afresh.
  void Refuse() {
    shell::WARNING(Refusal().toStdString());
    entered_ = true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_) return false;
    if (event->type() == QEvent::FocusIn) {
      // The window coming back (a message closed) leaves the line as it was.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      // A click enters it too, wherever the caret lands (past the year the
      // mask would take nothing typed).
      entered_ = Enters(reason) || reason == Qt::MouseFocusReason;
      before_ = edit_->text();
      return false;
    }
    if (event->type() == QEvent::FocusOut) {
      // Leaving by the mouse: the line goes back to what it showed, and says
      // why once the focus has moved (another window or a popup taking the
      // keys for a while leaves the typing as it is).
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool away = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
      if (!away && !DateLineValue(edit_->text())) {
        const QString words = Refusal();
        edit_->setText(before_);
        QTimer::singleShot(0, edit_, [words] { shell::WARNING(words.toStdString()); });
      }
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsCommitKey(key->key())) {
      const std::optional<rt::Date> date = DateLineValue(edit_->text());
      if (!date) {
        // The date typed next starts afresh, as in a line just entered: over
        // the refused text the mask would keep its day and month and make a
        // year of the new digits. The arrows still reach it to mend it.
        Refuse();
        return true;
      }
      // A two-digit year is shown as read.
      if (!date->IsEmpty() && edit_->text() != DateLineText(*date)) edit_->setText(DateLineText(*date));
      return false;
    }
    const QString typed = key->text();
    if (entered_ && typed.size() == 1 && typed.at(0).isDigit() && !edit_->isReadOnly()) edit_->clear();
    entered_ = false;
    return false;
  }

 private:
  QString Refusal() const { return "Data non valida: " + edit_->text(); }

  QLineEdit* edit_;
  bool entered_ = false;  // entered afresh, nothing typed or moved in it yet
  QString before_;        // the text when the line was entered
};

}  // namespace

void MakeDateLine(QLineEdit* edit) {
  if (edit == nullptr) return;
  edit->setMaxLength(10);
  edit->setInputMask("99/99/9999;_");
  edit->installEventFilter(new DateLineFilter(edit));
}

QString DateLineText(const rt::Date& date) {
  return date.IsEmpty() ? QString() : QString::fromStdString(rt::DTOC(date, true));
}

void ShowDateLine(QLineEdit* edit, const rt::Date& date) {
  if (edit == nullptr || DateLineValue(edit->text()) == date) return;
  edit->setText(DateLineText(date));
}

bool TakeDateLine(QLineEdit* edit) {
  if (edit == nullptr || DateLineValue(edit->text())) return true;
  // Only a date line (MakeDateLine) is judged here.
  auto* filter = edit->findChild<QObject*>(DateLineFilter::kName, Qt::FindDirectChildrenOnly);
  if (filter == nullptr) return true;
  static_cast<DateLineFilter*>(filter)->Refuse();
  return false;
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
