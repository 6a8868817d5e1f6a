#include "platform/gui/qt_message_sink.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/gui/message_box_test_util.h"
#include "platform/gui/timed_keys_test_util.h"

namespace gui {
namespace {

using guitest::ButtonTexts;
using guitest::Click;
using guitest::PressAt;
using guitest::WhenBoxOpens;

// Presses `key` on `box` as a clerk who has read it: once the keys typed
// before it came up are behind.
void KeyWhenRead(QMessageBox* box, Qt::Key key) {
  const QPointer<QMessageBox> target(box);
  auto press = std::make_shared<std::function<void()>>();
  *press = [target, key, press] {
    if (target.isNull()) return;
    if (!QtMessageSink::TakesKeysNow()) {
      QTimer::singleShot(10, [press] { (*press)(); });
      return;
    }
    QTest::keyClick(target, key);
  };
  (*press)();
}

// An active window whose one field has the focus.
struct EditWindow : QWidget {
  EditWindow() : edit(new QLineEdit(this)) { (new QVBoxLayout(this))->addWidget(edit); }
  bool Shown() {
    show();
    activateWindow();
    if (!QTest::qWaitForWindowActive(this)) return false;
    edit->setFocus();
    return true;
  }
  QLineEdit* edit;
};

TEST(QtMessageSinkTest, QuestionsHaveItalianButtonsAndAnswerByTheButton) {
  QtMessageSink sink;
  QStringList buttons;
  QString text;
  QString title;
  WhenBoxOpens([&](QMessageBox* box) {
    buttons = ButtonTexts(box);
    text = box->text();
    title = box->windowTitle();
    EXPECT_EQ(box->defaultButton()->text(), "No");
    Click(box, QString::fromUtf8("Sì"));
  });
  EXPECT_TRUE(sink.Ask("ATTENZIONE", "Prima riga\rSeconda riga\r\nTerza", false));
  EXPECT_EQ(buttons, (QStringList{"No", QString::fromUtf8("Sì")}));
  EXPECT_EQ(text, "Prima riga\nSeconda riga\nTerza");
  EXPECT_EQ(title, "ATTENZIONE");

  WhenBoxOpens([&](QMessageBox* box) {
    EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8("Sì"));
    box->reject();  // Escape
  });
  EXPECT_FALSE(sink.Ask("T", "q", true));

  struct Case {
    const char* click;
    rt::Answer answer;
  };
  for (const Case& c : {Case{"Sì", rt::Answer::Yes}, Case{"No", rt::Answer::No}, Case{"Annulla", rt::Answer::Cancel}}) {
    WhenBoxOpens([&](QMessageBox* box) {
      buttons = ButtonTexts(box);
      Click(box, QString::fromUtf8(c.click));
    });
    EXPECT_EQ(sink.AskYesNoCancel("T", "q"), c.answer) << c.click;
    EXPECT_EQ(buttons, (QStringList{"Annulla", "No", QString::fromUtf8("Sì")}));
  }
}

TEST(QtMessageSinkTest, BoxesShowTheirKindWithOneButton) {
  QtMessageSink sink;
  struct Case {
    rt::MessageKind kind;
    QMessageBox::Icon icon;
  };
  for (const Case& c : {Case{rt::MessageKind::Error, QMessageBox::Critical},
                        Case{rt::MessageKind::Warning, QMessageBox::Warning},
                        Case{rt::MessageKind::Information, QMessageBox::Information}}) {
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenBoxOpens([&](QMessageBox* box) {
      buttons = ButtonTexts(box);
      icon = box->icon();
      Click(box, "OK");
    });
    sink.Show(c.kind, "PDF Test", "testo");
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_EQ(icon, c.icon);
  }
}

TEST(QtMessageSinkTest, BoxesBelongToTheWindowTheOwnerGuardNames) {
  QtMessageSink sink;
  QWidget owner;
  owner.show();
  QWidget other;
  other.show();
  other.activateWindow();
  auto* inner = new QWidget(&owner);  // a control of the window: the box goes to its window
  QWidget* parent = nullptr;
  {
    const BoxOwner guard(inner);
    WhenBoxOpens([&](QMessageBox* box) {
      parent = box->parentWidget();
      Click(box, "OK");
    });
    sink.Show(rt::MessageKind::Error, "ATTENZIONE", "testo");
  }
  EXPECT_EQ(parent, &owner);
  {
    const BoxOwner outerGuard(&other);
    {
      const BoxOwner innerGuard(&owner);
      WhenBoxOpens([&](QMessageBox* box) {
        parent = box->parentWidget();
        Click(box, QString::fromUtf8("Sì"));
      });
      EXPECT_TRUE(sink.Ask("ATTENZIONE", "domanda", true));
      EXPECT_EQ(parent, &owner);
    }
    EXPECT_EQ(BoxOwner::Current(), &other);
  }
  EXPECT_EQ(BoxOwner::Current(), nullptr);
}

// A box answered by its key gives the window the user worked in its keys
// back: active again, the focus on the field that had it, also when the
// box's owner is another window.
TEST(QtMessageSinkTest, AfterABoxTheWindowHasItsFocusBack) {
  QtMessageSink sink;
  QWidget other;
  other.show();
  QWidget window;
  auto* first = new QLineEdit(&window);
  auto* second = new QLineEdit(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(first);
  layout->addWidget(second);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  second->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), second);
  struct Case {
    const char* name;
    QWidget* owner;
    Qt::Key key;
  };
  for (const Case& c : {Case{"Return, its own window", nullptr, Qt::Key_Return},
                        Case{"Esc, its own window", nullptr, Qt::Key_Escape},
                        Case{"Return, another window owns the box", &other, Qt::Key_Return}}) {
    const BoxOwner guard(c.owner);
    WhenBoxOpens([&](QMessageBox* box) { KeyWhenRead(box, c.key); });
    if (c.key == Qt::Key_Escape) {
      EXPECT_FALSE(sink.Ask("ATTENZIONE", "domanda", true)) << c.name;
    } else {
      sink.Show(rt::MessageKind::Warning, "ATTENZIONE", "testo");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000)) << c.name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == second; }, 2000)) << c.name;
  }
}

// A Return typed on while the program worked does not answer the box that
// came up meanwhile (nor does the run of keys after it); the clerk's next
// key after a pause does.
TEST(QtMessageSinkTest, KeysTypedAheadDoNotAnswerABox) {
  QtMessageSink sink;
  EditWindow window;
  ASSERT_TRUE(window.Shown());
  QLineEdit* edit = window.edit;
  bool stillUp = false;
  QString said;
  WhenBoxOpens([&](QMessageBox* box) {
    EXPECT_EQ(box->informativeText(), "");
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "12");
    QTest::keyClick(box, Qt::Key_Return);
    stillUp = box->isVisible();
    said = box->informativeText();
    KeyWhenRead(box, Qt::Key_Return);
  });
  QTest::keyClicks(edit, "1003");
  EXPECT_TRUE(sink.Ask("ATTENZIONE", "Sceso sotto la scorta minima", true));
  EXPECT_TRUE(stillUp);
  EXPECT_EQ(said, "I tasti premuti prima di questo messaggio sono stati ignorati.")
      << "the keys typed on behind the box came up were dropped without a word";
  EXPECT_EQ(edit->text(), "1003");
}

// Return typed 30 ms after the key that brings a box up is typed ahead,
// whether that key was a shortcut (F8, which never comes as a key press) or
// the program took longer than a typist's pause to show the box; a Return
// pressed two seconds later answers it.
TEST(QtMessageSinkTest, AReturnTypedRightBehindTheKeyThatShowsABoxDoesNotAnswerIt) {
  QtMessageSink sink;
  EditWindow window;
  ASSERT_TRUE(window.Shown());
  QLineEdit* edit = window.edit;
  int shown = 0;
  QShortcut f8(QKeySequence(Qt::Key_F8), &window);
  QObject::connect(&f8, &QShortcut::activated, &window, [&] {
    ++shown;
    sink.Show(rt::MessageKind::Information, "Informazione", "Scadenze del documento");
  });
  struct Case {
    const char* name;
    bool shortcut;  // else a digit typed, then the program busy past a pause
  };
  ulong stamp = 1000000;
  for (const Case c : {Case{"F8", true}, Case{"slow work", false}}) {
    bool stillUp = false;
    bool answered = false;
    WhenBoxOpens([&](QMessageBox* box) {
      // The box is up before a typist's pause has gone by since the key
      // that brought it: wait for the program to have been as slow as that.
      if (!c.shortcut) {
        EXPECT_TRUE(QTest::qWaitFor([] { return QtMessageSink::TakesKeysNow(); }, 5000)) << c.name;
      }
      PressAt(box, Qt::Key_Return, stamp + 30);
      stillUp = box->isVisible();
      PressAt(box, Qt::Key_Return, stamp + 2000);
      answered = !box->isVisible();
      if (!answered) box->reject();  // the test fails, it does not hang
    });
    if (c.shortcut) {
      PressAt(edit, Qt::Key_F8, stamp);
    } else {
      PressAt(edit, Qt::Key_1, stamp);
      sink.Show(rt::MessageKind::Warning, "ATTENZIONE", "testo");
    }
    EXPECT_TRUE(stillUp) << c.name << ": the Return typed ahead answered the box";
    EXPECT_TRUE(answered) << c.name;
    stamp += 10000;
  }
  EXPECT_EQ(shown, 1);
}

// Keys typed while the program worked and not yet read when a box or a
// picker comes up (a row typed after choosing the customer, the first key
// after a pause, a Return among them) reach neither it nor the window
// below; a box says they were dropped. The clerk's key after reading it
// answers.
TEST(QtMessageSinkTest, KeysOnTheirWayBeforeABoxOrPickerShowsAreDropped) {
  QtMessageSink sink;
  EditWindow window;
  ASSERT_TRUE(window.Shown());
  QLineEdit* edit = window.edit;
  ulong stamp = 5000000;
  for (const bool picker : {false, true}) {
    SCOPED_TRACE(picker ? "picker" : "box");
    PressAt(edit, Qt::Key_Return, stamp);  // the choice that sets the program to work
    // The window system hands each key to whatever holds the keys when the
    // program reads it: the box, once it is up.
    ulong typed = stamp + 400;
    for (const Qt::Key key : {Qt::Key_4, Qt::Key_0, Qt::Key_Return, Qt::Key_8}) {
      QMetaObject::invokeMethod(
          qApp,
          [key, typed] {
            QWidget* target = QApplication::activeModalWidget();
            if (target == nullptr) target = QApplication::focusWidget();
            if (target != nullptr) PressAt(target, key, typed);
          },
          Qt::QueuedConnection);
      typed += 100;
    }
    bool stillUp = false;
    QString said;
    if (picker) {
      QDialog dialog(&window);
      auto* ok = new QPushButton("OK", &dialog);
      ok->setDefault(true);
      QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
      QTimer::singleShot(300, &dialog, [&] {
        stillUp = dialog.isVisible();
        dialog.reject();
      });
      QtMessageSink::ExecGuarded(dialog);
    } else {
      WhenBoxOpens([&](QMessageBox* box) {
        stillUp = box->isVisible();
        said = box->informativeText();
        PressAt(box, Qt::Key_Return, stamp + 5000);
        if (box->isVisible()) box->reject();
      });
      sink.Show(rt::MessageKind::Information, "Informazione", "Sono state copiate le righe dell'ultima vendita");
      EXPECT_EQ(said, "I tasti premuti prima di questo messaggio sono stati ignorati.");
    }
    EXPECT_TRUE(stillUp) << "a key typed ahead answered it";
    EXPECT_EQ(edit->text(), "") << "keys typed ahead went into the window below";
    stamp += 100000;
  }
}

// A window busy with work that turns the event loop holds the keys typed
// for it (holds nest): they go on once it is done, in the order typed, each
// to the widget that has the keys by then, a function key acting in its turn
// and the keys typed while a handed-on key works waiting behind the rest.
// Another window's keys reach it at once.
TEST(QtMessageSinkTest, KeysHeldByABusyWindowGoOnInTheOrderTypedOnceItIsDone) {
  EditWindow window;
  auto* second = new QLineEdit(&window);
  window.layout()->addWidget(second);
  QString atF5;
  int f5 = 0;
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), &window), &QShortcut::activated, [&] {
    ++f5;
    atF5 = window.edit->text() + "|" + second->text();
  });
  EditWindow other;
  ASSERT_TRUE(window.Shown());
  ulong stamp = 6000000;
  const auto type = [&stamp](Qt::Key key, const QString& text = {}) {
    PressAt(QApplication::focusWidget(), key, stamp += 40, text);
  };
  // The first key handed on sets the window to work again, and a key comes
  // meanwhile.
  QObject::connect(window.edit, &QLineEdit::textEdited, [&] {
    const HeldKeys busy(&window);
    type(Qt::Key_9, "9");
  });
  {
    const HeldKeys outer(&window);
    {
      const HeldKeys inner(&window);
      type(Qt::Key_1, "1");
      type(Qt::Key_Tab);
      type(Qt::Key_2, "2");
      PressAt(other.edit, Qt::Key_X, stamp += 40, "x");
    }
    type(Qt::Key_F5);
    type(Qt::Key_3, "3");
    EXPECT_EQ(window.edit->text() + "|" + second->text(), "|");
    EXPECT_EQ(QApplication::focusWidget(), window.edit);
    EXPECT_EQ(f5, 0);
    EXPECT_EQ(other.edit->text(), "x");
  }
  EXPECT_EQ(window.edit->text(), "1");
  EXPECT_EQ(second->text(), "239");
  EXPECT_EQ(f5, 1);
  EXPECT_EQ(atF5, "1|2");
  EXPECT_EQ(QApplication::focusWidget(), second);
}

// A box shown while a window holds its keys drops them with the others
// typed before it and says so; the window gets none of them afterwards.
TEST(QtMessageSinkTest, ABoxShownWhileAWindowHoldsItsKeysDropsThem) {
  QtMessageSink sink;
  EditWindow window;
  ASSERT_TRUE(window.Shown());
  QString said;
  {
    const HeldKeys busy(&window);
    PressAt(window.edit, Qt::Key_4, 7000000, "4");
    PressAt(window.edit, Qt::Key_Return, 7000040, "\r");
    WhenBoxOpens([&](QMessageBox* box) {
      said = box->informativeText();
      box->accept();
    });
    sink.Show(rt::MessageKind::Information, "Informazione", "Riga registrata");
  }
  EXPECT_EQ(said, "I tasti premuti prima di questo messaggio sono stati ignorati.");
  EXPECT_EQ(window.edit->text(), "");
}

// A window opened by a key, slow to come (built for 250 ms, then its
// activation): the keys typed on behind that key, each given to whatever has
// the keyboard when the program reads it, reach the new window in the order
// typed, a function key acting there in its turn; none reaches the window
// below. Shown as a form is (show) or run as a dialog is (exec), at any pace.
TEST(QtMessageSinkTest, KeysTypedBehindAKeyThatOpensAWindowGoToThatWindow) {
  QtMessageSink sink;
  for (const bool exec : {false, true}) {
    for (const int everyMs : {0, 30, 80, 150, 300}) {
      SCOPED_TRACE(std::string(exec ? "exec" : "show") + " every " + std::to_string(everyMs) + " ms");
      EditWindow below;
      ASSERT_TRUE(below.Shown());
      int belowF5 = 0;
      QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), &below), &QShortcut::activated, [&] { ++belowF5; });
      QString atF5;
      QObject::connect(new QShortcut(QKeySequence(Qt::Key_F3), &below), &QShortcut::activated, [&] {
        const int hold = HoldKeysForOpeningWindow(&below);
        QTimer::singleShot(0, &below, [&, hold] {
          QThread::msleep(250);
          auto* opened = new QDialog(exec ? &below : nullptr);
          opened->setAttribute(Qt::WA_DeleteOnClose);
          auto* first = new QLineEdit(opened);
          auto* second = new QLineEdit(opened);
          auto* layout = new QVBoxLayout(opened);
          layout->addWidget(first);
          layout->addWidget(second);
          QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), opened), &QShortcut::activated, [&, opened, first,
                                                                                                    second] {
            atF5 = first->text() + "|" + second->text();
            opened->close();
          });
          first->setFocus();
          if (exec) {
            opened->exec();
          } else {
            opened->show();
          }
          OpeningKeyDone(hold);
        });
      });
      const guitest::TypistAhead typist({{Qt::Key_F3, ""},
                                         {Qt::Key_7, "7"},
                                         {Qt::Key_Tab, ""},
                                         {Qt::Key_1, "1"},
                                         {Qt::Key_2, "2"},
                                         {Qt::Key_F5, ""}},
                                        everyMs, guitest::KeysTo::kFocus);
      ASSERT_TRUE(QTest::qWaitFor([&] { return typist.Done() && !atF5.isEmpty(); }, 5000)) << atF5.toStdString();
      EXPECT_EQ(atF5, "7|12");
      EXPECT_EQ(below.edit->text(), "") << "keys typed for the new window reached the one below";
      EXPECT_EQ(belowF5, 0);
    }
  }
}

// A key that opens no window after all (an empty list's F3): the keys
// typed on behind it reach no window and the clerk is told.
TEST(QtMessageSinkTest, KeysTypedBehindAKeyThatOpensNoWindowAreDroppedAndTold) {
  QtMessageSink sink;
  const rt::ScopedMessageSink shown(sink);
  EditWindow below;
  ASSERT_TRUE(below.Shown());
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_F3), &below), &QShortcut::activated, [&] {
    const int hold = HoldKeysForOpeningWindow(&below);
    QTimer::singleShot(0, &below, [hold] {
      QThread::msleep(100);
      OpeningKeyDone(hold);
    });
  });
  QString said;
  WhenBoxOpens([&](QMessageBox* box) {
    said = box->text() + box->informativeText();
    box->accept();
  });
  const guitest::TypistAhead typist({{Qt::Key_F3, ""}, {Qt::Key_1, "1"}, {Qt::Key_2, "2"}}, 30,
                                    guitest::KeysTo::kFocus);
  ASSERT_TRUE(QTest::qWaitFor([&] { return typist.Done() && !said.isEmpty(); }, 5000));
  EXPECT_EQ(said, "I tasti premuti prima di questo messaggio sono stati ignorati.");
  EXPECT_EQ(below.edit->text(), "");
  // The next key, typed once the clerk has read the box, is the window's.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == below.edit; }, 2000));
  QTest::keyClick(below.edit, Qt::Key_3);
  EXPECT_EQ(below.edit->text(), "3");
}

// A box whose owner window is closed and deleted while it runs (a form
// whose save closes it from a queued event) goes with the window: no
// double deletion, the answer is the box's escape.
TEST(QtMessageSinkTest, ABoxWhoseOwnerClosesWhileItRunsGoesWithIt) {
  QtMessageSink sink;
  for (int kind = 0; kind < 3; ++kind) {
    QPointer<QWidget> window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    const BoxOwner guard(window);
    WhenBoxOpens([window](QMessageBox* box) {
      EXPECT_EQ(box->parentWidget(), window.data());
      QTimer::singleShot(0, window, [window] { window->close(); });
    });
    if (kind == 0) sink.Show(rt::MessageKind::Information, "INFORMAZIONE", "Scadenze del documento");
    if (kind == 1) {
      EXPECT_FALSE(sink.Ask("ATTENZIONE", "domanda", true));
    }
    if (kind == 2) {
      EXPECT_EQ(sink.AskYesNoCancel("ATTENZIONE", "domanda"), rt::Answer::Cancel);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 2000)) << kind;
  }
}

// A box whose text is taller than the screen keeps its first lines, its
// closing line and its button on the screen, the whole text in its tooltip;
// a box that fits shows its text whole, without a tooltip.
TEST(QtMessageSinkTest, ABoxTallerThanTheScreenGivesWayInTheMiddle) {
  QtMessageSink sink;
  QStringList lines{"Documenti in attesa:"};
  for (int n = 1; n <= 300; ++n) lines << QString::fromUtf8("- Fattura n° %1 del 01/03/24 - CLIENTE").arg(n);
  lines << "Si registrano aprendo ciascun documento.";
  for (const bool tall : {true, false}) {
    const QString text = tall ? lines.join('\n') : (lines.mid(0, 3) + lines.mid(lines.size() - 1)).join('\n');
    QString shown, tip;
    QRect frame, button, area;
    WhenBoxOpens([&](QMessageBox* box) {
      shown = box->text();
      tip = box->toolTip();
      frame = box->frameGeometry();
      const QAbstractButton* ok = box->buttons().value(0);
      button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
      area = box->screen()->availableGeometry();
      Click(box, "OK");
    });
    sink.Show(rt::MessageKind::Error, "Errore", text.toStdString());
    EXPECT_TRUE(area.contains(frame)) << tall << " " << frame.height() << " on " << area.height();
    EXPECT_TRUE(area.contains(button)) << tall;
    EXPECT_TRUE(shown.startsWith("Documenti in attesa:\n- Fattura n° 1 del")) << tall;
    EXPECT_TRUE(shown.endsWith("\nSi registrano aprendo ciascun documento.")) << tall;
    EXPECT_EQ(shown.contains("\n...\n"), tall);
    EXPECT_EQ(tip, tall ? text : QString());
  }
}

TEST(QtMessageSinkTest, TextsAndFilters) {
  EXPECT_EQ(QtMessageSink::DisplayText("a\rb\r\nc\nd"), "a\nb\nc\nd");
  EXPECT_EQ(QtMessageSink::DisplayText("perché"), QString::fromUtf8("perché"));
  EXPECT_EQ(QtMessageSink::NameFilter("*.csv"), "*.csv");
  EXPECT_EQ(QtMessageSink::NameFilter("*.*"), "");
  EXPECT_EQ(QtMessageSink::NameFilter(""), "");
}

}  // namespace
}  // namespace gui
