#include "ui/detail_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/gui/message_box_test_util.h"
#include "platform/gui/qt_message_sink.h"
#include "platform/rt/messages.h"
#include "platform/testing/this_test_again.h"
#include "platform/testing/wait_for.h"
#include "ui/form_look.h"
#include "ui/help_display.h"
#include "ui/upper_edit.h"
#include "ui/vantissle.h"

namespace ui {
namespace detail_dialog_test {

// A dialog of three fields whose save refuses an empty name and counts what
// it wrote; abandoning asks when `ask` is set.
class Sample : public DetailDialog {
 public:
  Sample() : DetailDialog("Dettaglio Categoria Merceologica con un titolo lungo", nullptr) {
    code = new QLineEdit(this);
    code->setObjectName("CCODE");
    code->setMaxLength(11);
    MakeUpperCase(code);
    name = new QLineEdit(this);
    name->setObjectName("CNAME");
    name->setMaxLength(30);
    amount = new VANTISSLE(this);
    amount->setObjectName("CAMOUNT");
    amount->SetFieldSpec({'N', 10, 2, "", false});
    note = new QPlainTextEdit(this);
    Form()->addWidget(code, 0, 0);
    Form()->addWidget(name, 1, 0);
    Form()->addWidget(amount, 2, 0);
    Form()->addWidget(note, 3, 0);
  }
  bool Save() override {
    const auto* typed = std::get_if<double>(&amount->Value());
    savedAmount = typed != nullptr ? *typed : 0;
    if (name->text().trimmed().isEmpty()) return Refuse(data::Refusal{"CNAME", "Il campo \"Nome\" non può essere vuoto !"});
    ++saved;
    return true;
  }
  bool QueryAbandon() override {
    ++asked;
    return !ask || rt::Messages().Ask("ATTENZIONE", "Abbandonare ?", false);
  }
  QLineEdit* code;
  QLineEdit* name;
  VANTISSLE* amount;
  QPlainTextEdit* note;
  int saved = 0;
  double savedAmount = 0;
  int asked = 0;
  bool ask = false;
};

class DetailDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHelpDisplay({}); }
  // Runs `act` once `dialog` is shown modally, then returns exec's result.
  static int Exec(Sample& dialog, std::function<void()> act) {
    QTimer::singleShot(0, [&dialog, act] {
      dialog.activateWindow();
      if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "not active";
      act();
      QTimer::singleShot(zubo::testwait::kDeadlineMs, &dialog, [&dialog] {
        if (dialog.isVisible()) dialog.done(99);
      });
    });
    return dialog.exec();
  }
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
};

TEST_F(DetailDialogTest, ARefusedSaveNamesTheFieldFocusesItAndKeepsTheDialog) {
  Sample dialog;
  const int result = Exec(dialog, [&] {
    EXPECT_TRUE(dialog.code->hasFocus());  // the first field, not a button
    QTest::keyClicks(dialog.code, "abc");
    QTest::keyClick(dialog.code, Qt::Key_Return);  // Enter is SALVA
    (void)QTest::qWaitFor([this] { return !sink_.Texts(rt::RecordingSink::Event::Error).empty(); }, 20000);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error),
              std::vector<std::string>{"Il campo \"Nome\" non può essere vuoto !"});
    EXPECT_TRUE(dialog.name->hasFocus());
    QTest::keyClicks(dialog.name, "Viti");
    QTest::keyClick(dialog.name, Qt::Key_F5);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(dialog.saved, 1);
  EXPECT_EQ(dialog.code->text(), "ABC");
}

// A refusal shown in a real box and answered by its key: the keys are then
// in the refused field, not in the field that had them when the save key
// came (the window gets its activation back only after the box is gone).
TEST_F(DetailDialogTest, AfterTheRefusalsBoxTheKeysAreInTheRefusedField) {
  gui::QtMessageSink boxes;
  const rt::ScopedMessageSink shown(boxes);
  Sample dialog;
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.code->setFocus();
  QTest::keyClicks(dialog.code, "abc");
  // The clerk's key reaches the box once it is the active window.
  const auto answered = gui::guitest::AnswerNextBoxWithReturn();
  QTest::keyClick(dialog.code, Qt::Key_Return);  // Enter is SALVA
  ASSERT_TRUE(*answered);
  EXPECT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::focusWidget() == dialog.name; }, 20000))
      << "the keys are in " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                             : std::string("nothing"));
}

// A value typed and saved at once, without leaving the field: the save sees
// it, by F5 and by Enter alike, and a refused save gives the focus back.
TEST_F(DetailDialogTest, AValueTypedAndSavedByKeyAtOnceIsTaken) {
  for (const Qt::Key key : {Qt::Key_F5, Qt::Key_Return}) {
    Sample dialog;
    const int result = Exec(dialog, [&] {
      dialog.amount->setFocus();
      QTest::keyClicks(dialog.amount, "12,5");
      QTest::keyClick(dialog.amount, key);  // no name yet: refused
      (void)QTest::qWaitFor([this] { return !sink_.Entries().empty(); }, 20000);
      EXPECT_EQ(dialog.savedAmount, 12.5);
      EXPECT_TRUE(dialog.name->hasFocus());
      QTest::keyClicks(dialog.name, "Viti");
      QTest::keyClick(dialog.name, key);
    });
    EXPECT_EQ(result, QDialog::Accepted) << key;
    EXPECT_EQ(dialog.saved, 1) << key;
    EXPECT_EQ(dialog.savedAmount, 12.5) << key;
    sink_.Clear();
  }
}

TEST_F(DetailDialogTest, EscF4AndCloseAreAbandonAndAskWhenTheDialogAsks) {
  for (const int how : {0, 1, 2}) {
    Sample dialog;
    dialog.ask = true;
    sink_.AnswerNext(false);
    sink_.AnswerNext(true);
    const auto abandon = [&] {
      const int asked = dialog.asked;
      if (how == 0) QTest::keyClick(dialog.code, Qt::Key_Escape);
      if (how == 1) QTest::keyClick(dialog.code, Qt::Key_F4);
      if (how == 2) dialog.close();
      (void)QTest::qWaitFor([&] { return dialog.asked > asked; }, 20000);  // the key's operation runs queued
    };
    const int result = Exec(dialog, [&] {
      abandon();
      EXPECT_TRUE(dialog.isVisible()) << how;  // "No": stays open
      abandon();
    });
    EXPECT_EQ(result, QDialog::Rejected) << how;
    EXPECT_EQ(dialog.asked, 2) << how;
    EXPECT_EQ(dialog.saved, 0) << how;
  }
}

// A dialog at work on an operation of its own (a box of it up) neither
// saves nor closes, whatever reaches it: Return in a field, F5, Esc, F4, its
// close; once the operation is over, Return saves as ever.
class AtWork : public Sample {
 public:
  bool Busy() const override { return busy; }
  bool busy = true;
};

TEST_F(DetailDialogTest, ADialogAtWorkNeitherSavesNorClosesUnderItsOperation) {
  AtWork dialog;
  dialog.name->setText("ROSSI");
  const int result = Exec(dialog, [&] {
    for (const int how : {0, 1, 2, 3, 4}) {
      const std::array<Qt::Key, 4> keys{Qt::Key_Return, Qt::Key_F5, Qt::Key_Escape, Qt::Key_F4};
      if (how < 4) {
        QTest::keyClick(dialog.name, keys[how]);
      } else {
        dialog.close();
      }
      EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
      EXPECT_TRUE(dialog.isVisible()) << how;
      EXPECT_EQ(dialog.saved, 0) << how;
      EXPECT_EQ(dialog.asked, 0) << how;
    }
    dialog.busy = false;
    QTest::keyClick(dialog.name, Qt::Key_Return);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(dialog.saved, 1);
}

TEST_F(DetailDialogTest, KeysInTooltipsFieldsAsWideAsTheirCharactersCaptionWhole) {
  Sample dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.Button("SALVA")->toolTip(), "F5 - Salva");
  EXPECT_EQ(dialog.Button("ABBANDONA")->toolTip(), "F4 - Abbandona");
  EXPECT_FALSE(dialog.Button("AIUTO")->isEnabled());  // no help page
  EXPECT_EQ(dialog.Button("AIUTO")->toolTip(), "non ancora disponibile");
  const QFontMetrics fm(dialog.code->font());
  // 11 capitals fit in the code box (a BIC once showed 3 of its 11).
  EXPECT_GE(dialog.code->width(), fm.horizontalAdvance("WWWWWWWWWWW") * 8 / 10);
  EXPECT_GE(dialog.code->width(), fm.horizontalAdvance("NNNNNNNNNNN"));
  EXPECT_GE(dialog.amount->width(), fm.horizontalAdvance(dialog.amount->text()));
  EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
  dialog.amount->SetValue(22.0);
  EXPECT_EQ(dialog.amount->text().trimmed(), "22,00");
  EXPECT_EQ(ItalianNumber(1234.5, 2), "1234,50");
}

// The bar's further buttons: each has a key named in its tooltip (the one it
// names, the one of its name, else the first free from F7), and the key
// clicks it while it is enabled.
class WithBarButtons : public Sample {
 public:
  WithBarButtons() {
    for (const auto& [name, tip] : std::vector<std::pair<const char*, QString>>{
             {"PREVIEW", "Visualizza"}, {"ELIMINA", "Elimina voce"}, {"AGGIUNGI", "F2 - Inserisci voce"},
             {"SCADENZE", "F7 - Crea scadenze"}}) {
      QPushButton* b = AddBarButton(name, "ADD", tip);
      connect(b, &QPushButton::clicked, this, [this, name = std::string(name)] { clicked.push_back(name); });
    }
    SetBarTooltip("PREVIEW", "Anteprima");
  }
  std::vector<std::string> clicked;
};

TEST_F(DetailDialogTest, EveryBarButtonHasAKeyNamedInItsTooltipThatClicksIt) {
  WithBarButtons dialog;
  const std::vector<std::tuple<std::string, QString, Qt::Key>> cases = {{"PREVIEW", "F7 - Anteprima", Qt::Key_F7},
                                                                        {"ELIMINA", "F6 - Elimina voce", Qt::Key_F6},
                                                                        {"AGGIUNGI", "F2 - Inserisci voce", Qt::Key_F2},
                                                                        {"SCADENZE", "F8 - Crea scadenze", Qt::Key_F8}};
  std::vector<std::string> before;
  Exec(dialog, [&] {
    for (const auto& [name, tip, key] : cases) {
      EXPECT_EQ(dialog.Button(name.c_str())->toolTip(), tip) << name;
      dialog.clicked.clear();
      QTest::keyClick(dialog.name, key);
      EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.clicked.empty(); }, 20000)) << name;
      EXPECT_EQ(dialog.clicked, std::vector<std::string>{name});
    }
    dialog.Button("PREVIEW")->setEnabled(false);
    dialog.clicked.clear();
    QTest::keyClick(dialog.name, Qt::Key_F7);
    ASSERT_TRUE(zubo::testwait::WaitForQueuedWork());
    EXPECT_TRUE(dialog.clicked.empty());
    dialog.done(QDialog::Rejected);  // none of the keys closes it
  });
}

// F5 while a list cell is being typed in: the save sees what was typed.
class WithList : public DetailDialog {
 public:
  WithList() : DetailDialog("Righe", nullptr), list(new QTableWidget(1, 1, this)) {
    list->setItem(0, 0, new QTableWidgetItem("1,00"));
    Form()->addWidget(list, 0, 0);
  }
  bool Save() override {
    saved = list->item(0, 0)->text();
    return true;
  }
  QTableWidget* list;
  QString saved;
};

TEST_F(DetailDialogTest, F5InACellBeingTypedInSavesWhatWasTyped) {
  WithList dialog;
  QTimer::singleShot(0, [&dialog] {
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "not active";
    dialog.list->setFocus();
    dialog.list->setCurrentCell(0, 0);
    dialog.list->editItem(dialog.list->item(0, 0));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, dialog.list);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "132,00");
    QTest::keyClick(editor, Qt::Key_F5);
    QTimer::singleShot(zubo::testwait::kDeadlineMs, &dialog, [&dialog] {
      if (dialog.isVisible()) dialog.done(99);
    });
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.saved, "132,00");
}

TEST(FormLookTest, AFixedWidthIsKept) {
  QWidget window;
  auto* province = new QLineEdit(&window);  // two letters in sight, 25 by scrolling
  province->setMaxLength(25);
  province->setFixedWidth(30);
  auto* city = new QLineEdit(&window);
  city->setMaxLength(25);
  SizeFieldsToContent(&window);
  EXPECT_EQ(province->minimumWidth(), 30);
  EXPECT_EQ(province->maximumWidth(), 30);
  EXPECT_GE(city->minimumWidth(), FieldWidthFor(*city, 25));
}

// Shows a window and waits until it is the active one.
::testing::AssertionResult ShowActive(QWidget& w) {
  w.show();
  w.activateWindow();
  return zubo::testwait::WaitFor([&w] { return QApplication::activeWindow() == &w; },
                                 std::string(w.metaObject()->className()) + " active");
}

// A form opened by another window, whose save always succeeds.
class Owned : public DetailDialog {
 public:
  explicit Owned(QWidget* owner) : DetailDialog("Dettaglio", owner) {}
  bool Save() override { return true; }
};

// A form that deletes itself on close and whose close hands over to the next
// window, whose own event loop runs the form's deletion (as the next entry of
// a chain does, opening its account picker) before the key or button that
// closed the form has returned.
class HandedOver : public DetailDialog {
 public:
  HandedOver() : DetailDialog("Dettaglio", nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    Form()->addWidget(new QLineEdit(this), 0, 0);
    connect(this, &QDialog::finished, qApp, [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
  }
  bool Save() override { return true; }
};

// No road that closes such a form touches it once it is gone. Each road runs
// in a program of its own, where a form used after its deletion crashes.
TEST_F(DetailDialogTest, AFormDeletedAsItsCloseHandsOverIsNotTouchedAfterIt) {
  constexpr const char* kRoadVariable = "ZUBO_HANDED_OVER_ROAD";
  const std::vector<std::pair<std::string, std::function<void(HandedOver&)>>> roads = {
      {"F5", [](HandedOver&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5); }},
      {"F4", [](HandedOver&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4); }},
      {"Esc", [](HandedOver&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
      {"the save button", [](HandedOver& d) { d.Button("SALVA")->click(); }},
      {"the abandon button", [](HandedOver& d) { d.Button("ABBANDONA")->click(); }},
      {"the window's close", [](HandedOver& d) { d.close(); }},
  };
  if (const char* walked = std::getenv(kRoadVariable)) {
    for (const auto& [road, close] : roads) {
      if (road != walked) continue;
      QPointer<HandedOver> form = new HandedOver;
      form->show();
      ASSERT_TRUE(QTest::qWaitForWindowActive(form));
      ASSERT_TRUE(QTest::qWaitFor([&form] { return form->isAncestorOf(QApplication::focusWidget()); }, 5000));
      close(*form);
      EXPECT_TRUE(QTest::qWaitFor([&form] { return form.isNull(); }, 5000)) << road << ": the form stays";
    }
    return;
  }
  for (const auto& road : roads) {
    EXPECT_TRUE(
        testing_support::RunThisTestAgain(road.first, {{kRoadVariable, QString::fromStdString(road.first)}}, 60000));
  }
}

// A form closed by its save or abandon gives the keyboard back to the window
// that opened it, also where no window manager does.
TEST_F(DetailDialogTest, ClosingGivesTheKeyboardBackToItsOwner) {
  for (const bool save : {true, false}) {
    QWidget owner;
    ASSERT_TRUE(ShowActive(owner));
    Owned dialog(&owner);
    ASSERT_TRUE(ShowActive(dialog));
    if (save) {
      dialog.SALVA();
    } else {
      dialog.ABBANDONA();
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&owner] { return QApplication::activeWindow() == &owner; }, 20000)) << save;
  }
}

// The owner takes the keys back only when no window took them after the
// form closed: a window opened meanwhile keeps them, also through a moment
// without an active window (a box over it closing).
TEST_F(DetailDialogTest, AWindowActivatedAfterTheFormClosedKeepsTheKeys) {
  QWidget owner;
  ASSERT_TRUE(ShowActive(owner));
  Owned dialog(&owner);
  ASSERT_TRUE(ShowActive(dialog));
  dialog.ABBANDONA();
  QWidget next;
  ASSERT_TRUE(ShowActive(next));
  QWidget box;
  ASSERT_TRUE(ShowActive(box));
  box.hide();
  // The owner's turn (150 ms after the close) comes while no window is
  // active: within a second of it the owner must not have taken the keys.
  EXPECT_FALSE(QTest::qWaitFor([&owner] { return QApplication::activeWindow() == &owner; }, 1000))
      << "the owner took the keys from the window activated after the form closed";
}

// The next form may take longer to build than the owner's turn: shown, it
// keeps the keys although the owner's turn came while its activation was
// still on its way.
TEST_F(DetailDialogTest, AFormBuiltAfterTheOwnersTurnKeepsTheKeys) {
  QWidget owner;
  ASSERT_TRUE(ShowActive(owner));
  Owned dialog(&owner);
  ASSERT_TRUE(ShowActive(dialog));
  dialog.SALVA();
  // The next form's building outlasts the owner's 150 ms turn: the turn is
  // due when the form's loop starts, before its activation arrives.
  QThread::msleep(200);
  Owned next(&owner);
  QWidget* active = nullptr;
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(zubo::testwait::WaitFor([&] { return QApplication::activeWindow() == &next; }, "the next form active"));
    // The owner's request, had it been made, is queued behind the form's.
    EXPECT_TRUE(zubo::testwait::WaitForQueuedWork());
    active = QApplication::activeWindow();
    next.done(QDialog::Rejected);
  });
  next.exec();
  EXPECT_EQ(active, &next) << (active == nullptr ? "no window" : active->metaObject()->className()) << " is active";
}

// A window asked for while the owner's turn falls due keeps the keys,
// although its activation arrives after the turn has run: asked just before
// the turn, or after the work that follows a save held the loop up past it
// (a window opened then, or an open one brought forward).
TEST_F(DetailDialogTest, AWindowAskedForAsTheOwnersTurnComesKeepsTheKeys) {
  const struct {
    const char* what;
    bool open;       // the window is open before the form closes
    bool askedFirst; // asked for before the loop is held up
    int heldMs;      // the loop held up after the close
  } cases[] = {
      {"a window opened after a hold-up", false, false, 400},
      {"an open window brought forward after a hold-up", true, false, 400},
      {"an open window brought forward just before the turn", true, true, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget owner;
    QWidget other;
    if (c.open) {
      ASSERT_TRUE(ShowActive(other));
    }
    ASSERT_TRUE(ShowActive(owner));
    Owned dialog(&owner);
    ASSERT_TRUE(ShowActive(dialog));
    dialog.SALVA();
    const auto ask = [&other] {
      other.show();
      other.activateWindow();
    };
    if (c.askedFirst) ask();
    QThread::msleep(c.heldMs);
    if (!c.askedFirst) ask();
    EXPECT_FALSE(QTest::qWaitFor([&owner] { return QApplication::activeWindow() == &owner; }, 1000))
        << "the owner took the keys from the window asked for";
    EXPECT_EQ(QApplication::activeWindow(), &other);
  }
}

}  // namespace detail_dialog_test
}  // namespace ui
