/*
 * Checks the message boxes, the placeholder merges and the event pump. Box tests go through Shown,
 * which installs a real Qt sink, arms a callback that records the box and presses a button, and
 * only then makes the blocking call; the answer and the recorded looks are compared with tables.
 * The merge test needs no window, and the pump test uses one due and one distant timer to tell
 * handling events from waiting for them.
 */
#include "updater/mc_textbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"
#include "updater/mc_stringmerge.h"

namespace updater {
namespace {

using gui::guitest::ButtonTexts;
using gui::guitest::Click;
using gui::guitest::WhenBoxOpens;

// What a box showed, read while it was up.
struct SeenBox {
  QString title;
  QString text;
  // No table expects NoIcon, so a box that was not read cannot match on the icon.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  QWidget* parent = nullptr;
};

// Shows the box of `show` through the program's own sink, pressing the
// button of caption `press` once it is up.
template <typename Show>
std::pair<int, SeenBox> Shown(const char* press, Show show) {
  gui::QtMessageSink sink;
  rt::ScopedMessageSink guard(sink);
  SeenBox seen;
  // Has to be armed before `show` runs, as that call returns only when a button ends the box; the
  // callback runs inside it and may therefore write to the local `seen`.
  WhenBoxOpens([&](QMessageBox* box) {
    // Read before the click, since the box need not outlast it; a box without a default button
    // gives an empty caption.
    seen = {box->windowTitle(),    box->text(),
            box->icon(),           ButtonTexts(box),
            box->defaultButton() != nullptr ? box->defaultButton()->text() : QString(),
            box->parentWidget()};
    Click(box, QString::fromUtf8(press));
  });
  const int answer = show();
  return {answer, seen};
}

TEST(McTextBox, EachTypeHasItsTitleIconButtonsAndAnswers) {
  const QString yes = QString::fromUtf8("Sì");
  const QStringList ok{"OK"}, yesNo{"No", yes}, yesNoCancel{"Annulla", "No", yes};
  struct Case {
    int type;
    const char* title;
    QMessageBox::Icon icon;
    QStringList buttons;
    QString defaultButton;
    const char* press;
    int answer;
  };
  // Types 1 and 2 appear twice so that different buttons are seen to give different numbers; 6, 0
  // and 99 have no case of their own and must take the error box.
  const std::vector<Case> cases = {
      {1, "Select Yes or No", QMessageBox::Question, yesNo, yes, "No", 7},
      {1, "Select Yes or No", QMessageBox::Question, yesNo, yes, "Sì", 6},
      {2, "Select Yes or No", QMessageBox::Question, yesNoCancel, yes, "Annulla", 2},
      {2, "Select Yes or No", QMessageBox::Question, yesNoCancel, yes, "No", 7},
      {3, "Error", QMessageBox::Warning, ok, "OK", "OK", 1},  // the exclamation mark, not the stop sign
      {4, "Information", QMessageBox::Information, ok, "OK", "OK", 1},
      {5, "Warning", QMessageBox::Critical, ok, "OK", "OK", 1},  // the stop sign
      {6, "Error", QMessageBox::Warning, ok, "OK", "OK", 1},
      {7, "Select Yes or No", QMessageBox::Question, yesNo, "No", "Sì", 6},
      {0, "Error", QMessageBox::Warning, ok, "OK", "OK", 1},
      {99, "Error", QMessageBox::Warning, ok, "OK", "OK", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + ", pressing " + c.press);
    const auto [answer, seen] = Shown(c.press, [&] { return MC_TEXTBOX(c.type, "riga 1\rriga 2"); });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    // The carriage return in the message has become a line feed by the time the box shows it.
    EXPECT_EQ(seen.text, "riga 1\nriga 2");
  }
}

TEST(McTextBox, TheWrappersAreTheirTypes) {
  struct Case {
    // A function pointer carries no default arguments, so the calls below pass the null owner
    // themselves.
    int (*wrapper)(const McText&, const QObject*);
    const char* title;
    QMessageBox::Icon icon;
    const char* defaultButton;
    const char* press;
    int answer;
  };
  // MC_ASKYN and MC_ASKNY differ only in the default button, so that column tells them apart;
  // MC_ERRORBOX and MC_DEBUGBOX share a type and thus expect the same row.
  const std::vector<Case> cases = {
      {MC_ASKYN, "Select Yes or No", QMessageBox::Question, "Sì", "Sì", 6},
      {MC_ASKYNC, "Select Yes or No", QMessageBox::Question, "Sì", "Annulla", 2},
      {MC_ASKNY, "Select Yes or No", QMessageBox::Question, "No", "No", 7},
      {MC_ERRORBOX, "Error", QMessageBox::Warning, "OK", "OK", 1},
      {MC_DEBUGBOX, "Error", QMessageBox::Warning, "OK", "OK", 1},
      {MC_INFOBOX, "Information", QMessageBox::Information, "OK", "OK", 1},
      {MC_WARNINGBOX, "Warning", QMessageBox::Critical, "OK", "OK", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The message is any value shown as text.
    const auto [answer, seen] = Shown(c.press, [&] { return c.wrapper(42, nullptr); });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.defaultButton, QString::fromUtf8(c.defaultButton));
    EXPECT_EQ(seen.text, "42");
  }
}

// The owner rule: a window, or the window an object names through its
// WINDOW property; anything else leaves the box without an owner, even
// while another window is active and named as the boxes' owner.
TEST(McTextBox, TheBoxBelongsToTheOwnersWindowOrToNone) {
  QWidget window;
  window.show();
  QWidget other;
  other.show();
  other.activateWindow();
  // Child of `window`, which deletes it; it is no window in its own right and has no WINDOW
  // property.
  auto* control = new QWidget(&window);
  QObject namesItsWindow;
  namesItsWindow.setProperty("WINDOW", QVariant::fromValue<QWidget*>(&window));
  QObject namesNothing;
  // Names `other` for the whole test, so a box that fell back on the current owner would show the
  // wrong parent in the rows expecting none.
  const gui::BoxOwner elsewhere(&other);
  struct Case {
    const char* owner;
    const QObject* object;
    QWidget* parent;
  };
  for (const Case& c : {Case{"a window", &window, &window}, Case{"an object naming its window", &namesItsWindow, &window},
                        Case{"no owner", nullptr, nullptr}, Case{"an object without a window", &namesNothing, nullptr},
                        Case{"a control, which is no window", control, nullptr}}) {
    SCOPED_TRACE(c.owner);
    const auto [answer, seen] = Shown("OK", [&] { return MC_WARNINGBOX("Errore di rete", c.object); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(seen.parent, c.parent);
  }
  // The owner named while the first two boxes were up has given way to the outer one again.
  EXPECT_EQ(gui::BoxOwner::Current(), &other);
}

TEST(McStringMerge, PlaceholdersAreReplacedInTheirOrder) {
  struct Case {
    std::string merged;
    std::string expected;
  };
  // The merges run while the table is built; the loop below only compares. For "%5" with the fifth
  // value "%4%1", the passes give "%4%1", then "d%1", then "da".
  const std::vector<Case> cases = {
      {MC_STRINGMERGE1("File '%1' niet received", "zubo+"), "File 'zubo+' niet received"},
      {MC_STRINGMERGE1("%1 e %1", "x"), "x e x"},  // every occurrence
      {MC_STRINGMERGE1("nessun segnaposto", "x"), "nessun segnaposto"},
      {MC_STRINGMERGE1("%1%2", "a"), "a%2"},  // a placeholder beyond the routine's stays
      {MC_STRINGMERGE1("%1", 12), "12"},
      {MC_STRINGMERGE1("%1", 2.5), "2.5"},
      {MC_STRINGMERGE1("%1", "%1"), "%1"},  // a value is not merged into itself
      // "%1" goes before "%2": a first value holding "%2" is replaced on.
      {MC_STRINGMERGE2("%1", "%2", "x"), "x"},
      {MC_STRINGMERGE2("%2", "a", "%1"), "%1"},
      {MC_STRINGMERGE3("%1%2%3", "a", "b", "c"), "abc"},
      // "%3" goes first: a value holding "%1" or "%2" is replaced on.
      {MC_STRINGMERGE3("%3", "a", "b", "%1%2"), "ab"},
      {MC_STRINGMERGE3("%1", "%3", "b", "c"), "%3"},
      {MC_STRINGMERGE4("%4-%3-%2-%1", "a", "b", "c", "d"), "d-c-b-a"},
      {MC_STRINGMERGE4("%4", "a", "b", "c", "%3"), "c"},
      {MC_STRINGMERGE4("%3", "a", "b", "%4", "d"), "%4"},
      {MC_STRINGMERGE5("%5%4%3%2%1", "1", "2", "3", "4", "5"), "54321"},
      {MC_STRINGMERGE5("%5", "a", "b", "c", "d", "%4%1"), "da"},
      {MC_STRINGMERGE6("%1%2%3%4%5%6", "a", "b", "c", "d", "e", "f"), "abcdef"},
      {MC_STRINGMERGE6("%6", "a", "b", "c", "d", "e", "%5%3%2"), "ecb"},
      {MC_STRINGMERGE6("%2", "a", "%1", "c", "d", "e", "f"), "%1"},
      {MC_STRINGMERGE6("", "a", "b", "c", "d", "e", "f"), ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].merged, cases[i].expected) << "case " << i;
}

TEST(McAppExecWhileEvent, HandlesWhatWaitsAndNeverWaits) {
  bool ran = false;
  bool late = false;
  // Due at once, so a single pass over the waiting events has to run it.
  QTimer::singleShot(0, [&] { ran = true; });
  QTimer lateTimer;
  lateTimer.setSingleShot(true);
  QObject::connect(&lateTimer, &QTimer::timeout, [&] { late = true; });
  // Long enough to be still pending at both checks; were it to fire, the call would have waited.
  lateTimer.start(3000);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(MC_APPEXECWHILEEVENT(), 0);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(late);
  EXPECT_LT(clock.elapsed(), 2000) << "the call waited for an event to come";
  // Nothing waiting: the call comes back at once too.
  clock.restart();
  // The zero timer is spent now, so a call that waited for an event could sit until the 3000 ms
  // timer, past the limit.
  MC_APPEXECWHILEEVENT();
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_FALSE(late);
}

}  // namespace
}  // namespace updater
