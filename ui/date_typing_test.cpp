#include "ui/date_typing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "base/globals.h"
#include "platform/rt/messages.h"

namespace ui {
namespace {

QDate Typed(const char* keys, bool accept, QDate shown = QDate(2026, 12, 14)) {
  QDateEdit edit;
  edit.setCalendarPopup(true);
  edit.setDisplayFormat("dd/MM/yyyy");
  edit.setDate(shown);
  if (accept) AcceptTypedDates(&edit);
  edit.show();
  edit.setFocus();
  edit.setSelectedSection(QDateTimeEdit::DaySection);
  QTest::keyClicks(&edit, keys);
  return edit.date();
}

TEST(DateTypingTest, ADateTypedWithSeparatorsKeepsItsMonthAndYear) {
  // Without the filter the field moves past the month: the case the filter is for.
  EXPECT_EQ(Typed("15/03/2027", false), QDate(2026, 12, 15));
  const struct {
    const char* keys;
    QDate date;
  } cases[] = {
      {"15/03/2027", QDate(2027, 3, 15)},
      {"31/01/2027", QDate(2027, 1, 31)},
      {"15032027", QDate(2027, 3, 15)},
      {"28-02-2028", QDate(2028, 2, 28)},
      {"01.12.2026", QDate(2026, 12, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Typed(c.keys, true), c.date);
  }
}

TEST(DateTypingTest, ADayTheShownMonthLacksIsKeptOnceTheWholeDateIsTyped) {
  // The field cuts the day to the month and year it shows while they are typed.
  EXPECT_EQ(Typed("29022028", false), QDate(2028, 2, 28));
  const struct {
    const char* keys;
    QDate shown;
    QDate date;
  } cases[] = {
      {"29/02/2028", QDate(2026, 12, 14), QDate(2028, 2, 29)},
      {"29022028", QDate(2026, 12, 14), QDate(2028, 2, 29)},
      {"31/03/2027", QDate(2027, 2, 10), QDate(2027, 3, 31)},
      {"30/04/2027", QDate(2027, 2, 10), QDate(2027, 4, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(Typed(c.keys, true, c.shown), c.date);
  }
}

// A date that does not exist is refused, not cut to the month's last day
// and stored without a word: the field goes back to the date it had.
TEST(DateTypingTest, ADateThatDoesNotExistIsRefusedAndTheFieldKeepsItsDate) {
  const struct {
    const char* keys;
    const char* shownText;
  } cases[] = {
      {"31/02/2026", "31/02/2026"},
      {"29022027", "29/02/2027"},
      {"31/04/2027", "31/04/2027"},
      {"00/05/2027", "00/05/2027"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    rt::RecordingSink sink;
    rt::ScopedMessageSink scoped(sink);
    EXPECT_EQ(Typed(c.keys, true, QDate(2026, 12, 14)), QDate(2026, 12, 14));
    EXPECT_EQ(sink.Texts(rt::RecordingSink::Event::Warning),
              std::vector<std::string>{std::string("Data non valida: ") + c.shownText});
  }
}

// A whole date typed over the field's text selected by Ctrl+A, then Tab:
// the field and the box the clerk saw.
struct OverSelection {
  QDate date;
  std::vector<std::string> warnings;
  bool leftTheField = false;
};

OverSelection TypedOverSelection(const char* keys) {
  rt::RecordingSink sink;
  rt::ScopedMessageSink scoped(sink);
  QWidget window;
  auto* edit = new QDateEdit(&window);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat("dd/MM/yyyy");
  edit->setDate(QDate(2026, 12, 14));
  AcceptTypedDates(edit);
  auto* next = new QLineEdit(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(edit);
  layout->addWidget(next);
  window.show();
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  edit->setFocus();
  // The caret left in the year, as after a click there.
  edit->setSelectedSection(QDateTimeEdit::YearSection);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, keys);
  QTest::keyClick(edit, Qt::Key_Tab);
  return {edit->date(), sink.Texts(rt::RecordingSink::Event::Warning), next->hasFocus()};
}

TEST(DateTypingTest, AWholeDateTypedOverTheSelectionIsTakenOrRefusedInWords) {
  const struct {
    const char* keys;
    QDate date;
  } taken[] = {
      {"090227", QDate(2027, 2, 9)},     {"09022027", QDate(2027, 2, 9)}, {"09/02/27", QDate(2027, 2, 9)},
      {"09/02/2027", QDate(2027, 2, 9)}, {"9/2/2027", QDate(2027, 2, 9)}, {"9-2-27", QDate(2027, 2, 9)},
      {"31.12.26", QDate(2026, 12, 31)},
  };
  for (const auto& c : taken) {
    SCOPED_TRACE(c.keys);
    const OverSelection r = TypedOverSelection(c.keys);
    EXPECT_EQ(r.date, c.date);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_TRUE(r.leftTheField);
  }
  const struct {
    const char* keys;
    const char* words;
  } refused[] = {
      {"310227", "Data non valida: 31/02/27"},
      {"0902202", "Data non valida: 09/02/202"},
      {"31/04/2027", "Data non valida: 31/04/2027"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.keys);
    const OverSelection r = TypedOverSelection(c.keys);
    EXPECT_EQ(r.date, QDate(2026, 12, 14)) << "the field keeps its date";
    EXPECT_EQ(r.warnings, std::vector<std::string>{c.words});
  }
}

// How the clerk comes into the date field before typing a whole date.
enum class Entry {
  kTab,
  kBacktab,
  kBacktabAfterMonthClick,
  kDoubleClickOnMonth,
  kClickOnMonth,
  kClickAtTheEnd,
  kClickInUseOnMonth,  // a click inside the field that already has the keys
  kClickInUseOnYear,
  kClickInUseAtTheStart,  // before the day's first digit
};

// A window of three boxes, the date field between two line edits; the date
// typed after entering it the given way, then Tab.
OverSelection TypedAfterEntry(Entry entry, const char* keys) {
  rt::RecordingSink sink;
  rt::ScopedMessageSink scoped(sink);
  QWidget window;
  auto* before = new QLineEdit(&window);
  auto* edit = new QDateEdit(&window);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat("dd/MM/yyyy");
  edit->setDate(QDate(2027, 1, 15));
  AcceptTypedDates(edit);
  auto* after = new QLineEdit(&window);
  auto* layout = new QVBoxLayout(&window);
  for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(edit), static_cast<QWidget*>(after)}) {
    layout->addWidget(w);
  }
  window.show();
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* line = edit->findChild<QLineEdit*>();
  // A point inside the month's digits.
  const QPoint month(line->fontMetrics().horizontalAdvance("15/0") + 2, line->height() / 2);
  switch (entry) {
    case Entry::kTab:
      before->setFocus();
      QTest::keyClick(before, Qt::Key_Tab);
      break;
    case Entry::kBacktabAfterMonthClick:
      // The caret left in the month by a click, the field left and entered again.
      line->setFocus(Qt::MouseFocusReason);
      QTest::mouseClick(line, Qt::LeftButton, {}, month);
      QTest::keyClick(edit, Qt::Key_Tab);
      [[fallthrough]];
    case Entry::kBacktab:
      after->setFocus();
      QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
      break;
    case Entry::kDoubleClickOnMonth:
      before->setFocus();
      QTest::mouseDClick(line, Qt::LeftButton, {}, month);
      break;
    case Entry::kClickOnMonth:
    case Entry::kClickAtTheEnd:
      // One click: the caret placed where it lands, nothing selected.
      before->setFocus();
      QTest::mouseClick(line, Qt::LeftButton, {},
                        entry == Entry::kClickOnMonth ? month : QPoint(line->width() - 4, line->height() / 2));
      EXPECT_FALSE(line->hasSelectedText());
      break;
    case Entry::kClickInUseOnMonth:
    case Entry::kClickInUseOnYear:
    case Entry::kClickInUseAtTheStart:
      before->setFocus();
      QTest::keyClick(before, Qt::Key_Tab);
      QTest::mouseClick(line, Qt::LeftButton, {},
                        entry == Entry::kClickInUseOnMonth ? month
                        : entry == Entry::kClickInUseOnYear
                            ? QPoint(line->fontMetrics().horizontalAdvance("15/01/20") + 2, line->height() / 2)
                            : QPoint(2, line->height() / 2));
      EXPECT_FALSE(line->hasSelectedText());
      break;
  }
  EXPECT_TRUE(edit->hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), keys);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  return {edit->date(), sink.Texts(rt::RecordingSink::Event::Warning), after->hasFocus()};
}

// However it was entered (Tab, Shift+Tab, a click that selects or one that
// only places the caret, a click inside it while it has the keys), a date
// field takes a whole date typed, whatever section shows selected or holds
// the caret: the date typed, or a refusal in words, never another date.
TEST(DateTypingTest, AFieldEnteredAnyWayTakesAWholeDateFromTheDay) {
  shell::GlobalsGuard guard;
  shell::Glob().workingYear = "2026";
  const struct {
    const char* keys;
    QDate date;  // invalid: refused
    const char* words;
  } cases[] = {
      {"011226", QDate(2026, 12, 1), nullptr},     {"01122026", QDate(2026, 12, 1), nullptr},
      {"01/12/26", QDate(2026, 12, 1), nullptr},   {"01/12/2026", QDate(2026, 12, 1), nullptr},
      {"20012027", QDate(2027, 1, 20), nullptr},   {"31012027", QDate(2027, 1, 31), nullptr},
      {"28022027", QDate(2027, 2, 28), nullptr},   {"29022028", QDate(2028, 2, 29), nullptr},
      {"31122026", QDate(2026, 12, 31), nullptr},  {"1/2/27", QDate(2027, 2, 1), nullptr},
      {"29022027", QDate(), "Data non valida: 29/02/2027"},
      {"31022027", QDate(), "Data non valida: 31/02/2027"},
      {"31/02/2027", QDate(), "Data non valida: 31/02/2027"},
      {"0902202", QDate(), "Data non valida: 09/02/202"},
      // Typed again after a refusal: the date typed, whole.
      {"290227\t28022027", QDate(2027, 2, 28), "Data non valida: 29/02/27"},
      // A box with no range of its own: a year a century away is a slip.
      {"28028022", QDate(), "Data non valida: 28/02/8022"},
      {"01011899", QDate(), "Data non valida: 01/01/1899"},
      // The century either side of the working year, to the day.
      {"01011926", QDate(1926, 1, 1), nullptr},
      {"31122126", QDate(2126, 12, 31), nullptr},
      {"31121925", QDate(), "Data non valida: 31/12/1925"},
      {"01012127", QDate(), "Data non valida: 01/01/2127"},
  };
  for (const Entry entry : {Entry::kTab, Entry::kBacktab, Entry::kBacktabAfterMonthClick, Entry::kDoubleClickOnMonth,
                            Entry::kClickOnMonth, Entry::kClickAtTheEnd, Entry::kClickInUseOnMonth,
                            Entry::kClickInUseOnYear, Entry::kClickInUseAtTheStart}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.keys) + " entry " + std::to_string(static_cast<int>(entry)));
      const OverSelection r = TypedAfterEntry(entry, c.keys);
      EXPECT_EQ(r.date, c.date.isValid() ? c.date : QDate(2027, 1, 15));
      EXPECT_EQ(r.warnings, c.words != nullptr ? std::vector<std::string>{c.words} : std::vector<std::string>{});
      if (c.date.isValid()) {
        EXPECT_TRUE(r.leftTheField);
      }
    }
  }
}

// Moved to a section by the arrows, the clerk edits that section alone.
TEST(DateTypingTest, AfterTheArrowsTheDigitsEditTheSectionReached) {
  QWidget window;
  auto* before = new QLineEdit(&window);
  auto* edit = new QDateEdit(&window);
  edit->setDisplayFormat("dd/MM/yyyy");
  edit->setDate(QDate(2027, 1, 15));
  AcceptTypedDates(edit);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(before);
  layout->addWidget(edit);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(edit->hasFocus());
  for (int i = 0; i < 3; ++i) QTest::keyClick(edit, Qt::Key_Right);  // into the month
  QTest::keyClicks(edit, "03");
  EXPECT_EQ(edit->date(), QDate(2027, 3, 15));
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Left);  // into the year
  QTest::keyClicks(edit, "2028");
  EXPECT_EQ(edit->date(), QDate(2028, 3, 15));
}

// Clicked inside while it has the keys, the field takes fewer digits than a
// date into the section under the caret; a year those make that lies a
// century from the working year is refused in words, the date kept.
TEST(DateTypingTest, AfterAClickInUseFewerDigitsEditTheSectionClicked) {
  shell::GlobalsGuard guard;
  shell::Glob().workingYear = "2027";
  const struct {
    Entry entry;
    const char* keys;
    QDate date;
    const char* words;
  } cases[] = {
      {Entry::kClickInUseOnMonth, "03", QDate(2027, 3, 15), nullptr},
      {Entry::kClickInUseOnYear, "2028", QDate(2028, 1, 15), nullptr},
      {Entry::kClickInUseOnYear, "8022", QDate(2027, 1, 15), "Data non valida: 15/01/8022"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const OverSelection r = TypedAfterEntry(c.entry, c.keys);
    EXPECT_EQ(r.date, c.date);
    EXPECT_EQ(r.warnings, c.words != nullptr ? std::vector<std::string>{c.words} : std::vector<std::string>{});
  }
}

// A date line between two boxes, showing 15/01/2027.
struct DateLineWindow {
  DateLineWindow() {
    MakeDateLine(date);
    ShowDateLine(date, rt::Date::FromYmd(2027, 1, 15));
    auto* layout = new QVBoxLayout(&window);
    for (QLineEdit* e : {before, date, after}) layout->addWidget(e);
    window.show();
    window.activateWindow();
  }
  QWidget window;
  QLineEdit* before = new QLineEdit(&window);
  QLineEdit* date = new QLineEdit(&window);
  QLineEdit* after = new QLineEdit(&window);
};

// A form's date line entered by Tab, Shift+Tab or a click (the caret where
// it lands, in the month or past the year) takes a whole date typed over it,
// with or without separators; a date that does not exist is refused in
// words, the keys left in the line, never read as another date (nor as none).
TEST(DateLineTest, AWholeDateIsTakenOrRefusedInWords) {
  const struct {
    const char* keys;
    const char* text;  // nullptr: refused
  } cases[] = {{"011226", "01/12/2026"},      {"01122026", "01/12/2026"}, {"01/12/2026", "01/12/2026"},
               {"31022027", nullptr},         {"31/02/2027", nullptr}};
  enum class Way { kTab, kBacktab, kClickOnMonth, kClickAtTheEnd };
  for (const Way way : {Way::kTab, Way::kBacktab, Way::kClickOnMonth, Way::kClickAtTheEnd}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.keys) + " entry " + std::to_string(static_cast<int>(way)));
      rt::RecordingSink sink;
      rt::ScopedMessageSink scoped(sink);
      DateLineWindow w;
      ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
      QLineEdit* date = w.date;
      switch (way) {
        case Way::kTab:
        case Way::kBacktab: {
          const bool back = way == Way::kBacktab;
          QLineEdit* from = back ? w.after : w.before;
          from->setFocus();
          QTest::keyClick(from, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
          break;
        }
        case Way::kClickOnMonth:
        case Way::kClickAtTheEnd:
          w.before->setFocus();
          QTest::mouseClick(date, Qt::LeftButton, {},
                            way == Way::kClickOnMonth
                                ? QPoint(date->fontMetrics().horizontalAdvance("15/0") + 4, date->height() / 2)
                                : QPoint(date->width() - 4, date->height() / 2));
          EXPECT_FALSE(date->hasSelectedText());
          break;
      }
      ASSERT_TRUE(date->hasFocus());
      QTest::keyClicks(date, c.keys);
      QTest::keyClick(date, Qt::Key_Tab);
      if (c.text != nullptr) {
        EXPECT_EQ(date->text().toStdString(), c.text);
        EXPECT_TRUE(sink.Entries().empty());
        EXPECT_FALSE(date->hasFocus());
      } else {
        EXPECT_EQ(sink.Texts(rt::RecordingSink::Event::Warning),
                  std::vector<std::string>{"Data non valida: 31/02/2027"});
        EXPECT_TRUE(date->hasFocus()) << "the refused date is left behind";
      }
    }
  }
}

// After a refusal the clerk types the date again: it is the date typed,
// taken whole, never the refused one's day and month with a year made of
// the new digits (29/02/27 refused, then 28022027 read 29/02/2728).
TEST(DateLineTest, ADateTypedAgainAfterARefusalIsTakenWhole) {
  rt::RecordingSink sink;
  rt::ScopedMessageSink scoped(sink);
  DateLineWindow w;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  QLineEdit* date = w.date;
  w.before->setFocus();
  QTest::keyClick(w.before, Qt::Key_Tab);
  QTest::keyClicks(date, "290227");
  QTest::keyClick(date, Qt::Key_Tab);
  ASSERT_EQ(sink.Texts(rt::RecordingSink::Event::Warning), std::vector<std::string>{"Data non valida: 29/02/27"});
  // The message box takes the window's focus and gives it back on OK.
  QWidget box;
  box.show();
  box.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  box.close();
  w.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  ASSERT_TRUE(date->hasFocus());
  QTest::keyClicks(date, "28022027");
  QTest::keyClick(date, Qt::Key_Tab);
  EXPECT_EQ(date->text().toStdString(), "28/02/2027");
  EXPECT_EQ(sink.Texts(rt::RecordingSink::Event::Warning).size(), 1u);
  EXPECT_TRUE(w.after->hasFocus());
}

TEST(DateLineTest, TheWholeYearIsTypedKeptAndRead) {
  QLineEdit edit;
  MakeDateLine(&edit);
  edit.show();
  edit.setFocus();
  QTest::keyClicks(&edit, "13/12/2026");
  EXPECT_EQ(edit.text(), "13/12/2026");
  EXPECT_EQ(DateLineValue(edit.text()), rt::Date::FromYmd(2026, 12, 13));
  const struct {
    const char* text;
    std::optional<rt::Date> value;
  } cases[] = {{"", rt::Date()},
               {"//", rt::Date()},
               {"13/12/26", rt::Date::FromYmd(2026, 12, 13)},
               {"31/02/2024", std::nullopt},
               {"3/1", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(DateLineValue(c.text), c.value) << c.text;
  EXPECT_EQ(DateLineText(rt::Date::FromYmd(2026, 12, 13)), "13/12/2026");
  EXPECT_EQ(DateLineText(rt::Date()), "");
}

}  // namespace
}  // namespace ui
