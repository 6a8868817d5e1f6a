#include "ui/refused_keys.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTest>
#include <functional>

#include "platform/rt/messages.h"
#include "ui/date_typing.h"
#include "ui/detail_dialog.h"
#include "ui/timesle.h"
#include "ui/upper_edit.h"
#include "ui/vantissle.h"

namespace ui {
namespace refused_keys_test {

// One field of a form: typed characters end either in its text or in a
// notice that names the field; never lost without a word.
struct Case {
  const char* what;
  std::function<QLineEdit*(QWidget*)> make;
  const char* typed;
  const char* shown;     // the text the field ends with, outer blanks aside; null: its own editing
  const char* refusing;  // the notice's ending; "" when every key was taken
};

class OneField : public DetailDialog {
 public:
  explicit OneField(const Case& c) : DetailDialog("Prova", nullptr) {
    edit = c.make(this);
    auto* label = new QLabel("Codice", this);
    label->setBuddy(edit);
    Form()->addWidget(label, 0, 0);
    Form()->addWidget(edit, 0, 1);
  }
  bool Save() override { return true; }
  QLineEdit* edit;
};

QLineEdit* Digits(QWidget* p) {
  auto* e = new QLineEdit(p);
  e->setMaxLength(6);
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  return e;
}
QLineEdit* Upper(QWidget* p) {
  auto* e = new QLineEdit(p);
  e->setMaxLength(5);
  MakeUpperCase(e);
  return e;
}
QLineEdit* DateLine(QWidget* p) {
  auto* e = new QLineEdit(p);
  MakeDateLine(e);
  return e;
}
QLineEdit* Amount(QWidget* p) {
  auto* e = new VANTISSLE(p);
  e->SetFieldSpec({'N', 8, 2, "", false});
  return e;
}
QLineEdit* Hours(QWidget* p) { return new TIMESLE(p); }
QLineEdit* ReadOnly(QWidget* p) {
  auto* e = new QLineEdit("12", p);
  e->setReadOnly(true);
  return e;
}

class RefusedKeysTest : public ::testing::TestWithParam<Case> {
 protected:
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
};

TEST_P(RefusedKeysTest, ATypedKeyIsTakenOrRefusedWithANotice) {
  const Case& c = GetParam();
  OneField form(c);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.edit->setFocus(Qt::TabFocusReason);  // as the clerk comes to it
  if (form.edit->metaObject() == &QLineEdit::staticMetaObject) form.edit->setCursorPosition(0);
  const QString before = LastRefusedKeyNotice();
  QTest::keyClicks(form.edit, c.typed);
  if (c.shown != nullptr) {
    EXPECT_EQ(form.edit->displayText().trimmed(), QString::fromUtf8(c.shown)) << c.what;
  }
  const QString notice = LastRefusedKeyNotice();
  // What takes no typing looks it.
  EXPECT_EQ(form.edit->palette().color(QPalette::Base) == form.edit->palette().color(QPalette::Window),
            form.edit->isReadOnly())
      << c.what;
  if (*c.refusing == '\0') {
    EXPECT_EQ(notice, before) << c.what << ": a notice for a key taken";
  } else {
    EXPECT_TRUE(notice.startsWith("\"Codice\"")) << c.what << ": " << notice.toStdString();
    EXPECT_TRUE(notice.endsWith(QString::fromUtf8(c.refusing))) << c.what << ": " << notice.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryEditKind, RefusedKeysTest,
    ::testing::Values(Case{"letters in a code of digits", Digits, "VITE8", "8", "\"E\" non ammesso, solo cifre"},
                      Case{"digits in a code of digits", Digits, "1002", "1002", ""},
                      Case{"a code past its length", Digits, "1234567", "123456", "al massimo 6 caratteri"},
                      Case{"lower case turned to capitals", Upper, "ab1", "AB1", ""},
                      Case{"a date typed in a date line", DateLine, "13122026", "13/12/2026", ""},
                      Case{"a letter in a date line", DateLine, "1x", "1_/__/____", "\"x\" non ammesso, solo cifre"},
                      Case{"an amount", Amount, "12,5", nullptr, ""},
                      Case{"a letter in an amount", Amount, "1a", nullptr, "\"a\" non ammesso"},
                      Case{"hours", Hours, "0930", "09:30", ""},
                      Case{"a read-only figure", ReadOnly, "5", "12", "\"5\" non ammesso, campo di sola lettura"}));

}  // namespace refused_keys_test
}  // namespace ui
