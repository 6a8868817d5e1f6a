#include "ui/vantissle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <string>
#include <vector>

namespace ui {
namespace vantissle_test {

// Sends keys to the edit as the keyboard would: plain characters are typed,
// {BS} {DEL} {LEFT} {RIGHT} {HOME} {END} {INS} {ESC} are keys, {S-LEFT} and
// {S-HOME} select, {C-X} {C-V} {S-INS} are the clipboard keys, {AT:n} puts
// the caret at n (a mouse click would).
void Send(VANTISSLE& edit, std::string_view keys) {
  size_t i = 0;
  while (i < keys.size()) {
    if (keys[i] != '{') {
      const size_t next = std::min(keys.find('{', i), keys.size());
      QTest::keyClicks(&edit, QString::fromUtf8(keys.substr(i, next - i)));
      i = next;
      continue;
    }
    const size_t close = keys.find('}', i);
    const std::string token(keys.substr(i + 1, close - i - 1));
    i = close + 1;
    if (token.rfind("AT:", 0) == 0) {
      edit.setCursorPosition(std::stoi(token.substr(3)));
      continue;
    }
    struct Named {
      const char* name;
      Qt::Key key;
      Qt::KeyboardModifiers mods;
    };
    static const Named named[] = {
        {"BS", Qt::Key_Backspace, Qt::NoModifier},   {"DEL", Qt::Key_Delete, Qt::NoModifier},
        {"LEFT", Qt::Key_Left, Qt::NoModifier},      {"RIGHT", Qt::Key_Right, Qt::NoModifier},
        {"HOME", Qt::Key_Home, Qt::NoModifier},      {"END", Qt::Key_End, Qt::NoModifier},
        {"INS", Qt::Key_Insert, Qt::NoModifier},     {"ESC", Qt::Key_Escape, Qt::NoModifier},
        {"S-LEFT", Qt::Key_Left, Qt::ShiftModifier}, {"S-HOME", Qt::Key_Home, Qt::ShiftModifier},
        {"C-X", Qt::Key_X, Qt::ControlModifier},     {"C-V", Qt::Key_V, Qt::ControlModifier},
        {"S-INS", Qt::Key_Insert, Qt::ShiftModifier}, {"C-LEFT", Qt::Key_Left, Qt::ControlModifier},
    };
    bool sent = false;
    for (const Named& n : named) {
      if (token == n.name) {
        QTest::keyClick(&edit, n.key, n.mods);
        sent = true;
      }
    }
    if (!sent) ADD_FAILURE() << "unknown key " << token;
  }
}

class VantissleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MaskedEditLogic::SetGlobalSeparators({',', '.'});
    MaskedEditLogic::SetInsertToggle(false);
    edit.Logic().SetBeep([this] { ++beeps; });
  }
  void TearDown() override { MaskedEditLogic::SetInsertToggle(false); }

  void Focus(bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&edit, &event);
  }

  VANTISSLE edit;
  int beeps = 0;
};

struct WidgetCase {
  EditFieldSpec spec;
  rt::Value start;  // nil: the blank mask
  int overWrite;
  const char* keys;
  const char* shown;
  int caret;
  rt::Value value;  // after Update
};

TEST_F(VantissleTest, KeysTypedShowTextAndCommitValues) {
  const EditFieldSpec amount{'N', 10, 2, "", false};
  const EditFieldSpec count{'N', 5, 0, "", false};
  const EditFieldSpec name{'C', 5, 0, "", false};
  const EditFieldSpec date{'D', 8, 0, "", false};
  const std::vector<WidgetCase> cases = {
      {amount, {}, 0, "{AT:7}123", "    123,  ", 7, 123.0},
      {amount, {}, 2, "{AT:7}123.45", "    123,45", 10, 123.45},
      {amount, {}, 0, "{AT:7}123{BS}", "     12,  ", 7, 12.0},
      {amount, 1.5, 0, "{AT:8}{DEL}", "      1,0 ", 8, 1.0},
      {amount, 12.0, 0, "{AT:1}3", "    312,00", 5, 312.0},
      {amount, 12.0, 2, "{AT:1}3", "     32,00", 6, 32.0},
      {amount, {}, 0, "{AT:7}-7,5", "     -7,5 ", 9, -7.5},
      {amount, {}, 0, "{AT:7}1x2", "     12,  ", 7, 12.0},
      {count, {}, 0, "{AT:5}4{INS}2", "   42", 5, 42.0},
      {name, std::string("ABCDE"), 0, "{AT:1}x", "AxBCD", 2, std::string("AxBCD")},
      {name, std::string("ABCDE"), 1, "{AT:1}{INS}x", "AxBCD", 2, std::string("AxBCD")},
      {name, std::string("ABCDE"), 1, "{AT:1}x", "AxCDE", 2, std::string("AxCDE")},
      {name, std::string("ABCDE"), 0, "{AT:1}{DEL}", "ACDE ", 1, std::string("ACDE ")},
      {name, std::string("AB"), 0, "{END}c.d", "ABc.d", 5, std::string("ABc.d")},
      {name, std::string("ABCDE"), 0, "{AT:3}{S-LEFT}{S-LEFT}z", "AzDE ", 2, std::string("AzDE ")},
      {EditFieldSpec{'C', 5, 0, "@R 99-99", false}, std::string(""), 0, "{HOME}12a34", "12-34", 5,
       std::string("1234")},
      {EditFieldSpec{'N', 7, 2, "@X ####.##", false}, {}, 0, "{AT:4}-12", " -12,  ", 4, -12.0},
      {EditFieldSpec{'L', 1, 0, "", false}, false, 0, "{HOME}s", "s", 1, true},
      {date, rt::Date(), 0, "{HOME}150324", "15/03/24", 8, rt::Date::FromYmd(2024, 3, 15)},
      {date, rt::Date::FromYmd(2024, 3, 15), 0, "{AT:3}{BS}2", "12/03/24", 3, rt::Date::FromYmd(2024, 3, 12)},
      {date, rt::Date::FromYmd(2024, 3, 15), 0, "{AT:0}{RIGHT}{RIGHT}9", "15/93/24", 4, rt::Date()},
  };
  for (const WidgetCase& c : cases) {
    VANTISSLE e;
    e.SetFieldSpec(c.spec);
    if (std::holds_alternative<std::monostate>(c.start)) {
      e.SetUsualValue({});
    } else {
      e.SetValue(c.start);
    }
    e.SetOverWrite(c.overWrite);
    MaskedEditLogic::SetInsertToggle(false);
    Send(e, c.keys);
    EXPECT_EQ(e.text().toStdString(), c.shown) << c.keys;
    EXPECT_EQ(e.cursorPosition(), c.caret) << c.keys;
    e.Update();
    EXPECT_EQ(e.Value(), c.value) << c.keys << " -> [" << e.text().toStdString() << "]";
  }
}

// The numeric shapes of the code tables (VAT rate and commission 5.2, the
// credit line 13.2): "," and "." both move to the decimals, whichever
// separator the edit shows, as the user enters the field and types.
TEST_F(VantissleTest, CommaAndPointBothStartTheDecimals) {
  struct Case {
    EditFieldSpec spec;
    const char* keys;
    double value;
  };
  const EditFieldSpec rate{'N', 5, 2, "", true};
  const EditFieldSpec credit{'N', 13, 2, "", false};
  const std::vector<Case> cases = {
      {rate, "7,5", 7.5},     {rate, "7.5", 7.5},       {rate, "22", 22.0},
      {rate, "99,99", 99.99}, {rate, ",5", 0.5},        {rate, "4,", 4.0},
      {credit, "1234567890,12", 1234567890.12},         {credit, "15000.5", 15000.5},
  };
  for (const rt::Separators separators : {rt::Separators{',', '.'}, rt::Separators{'.', ','}}) {
    MaskedEditLogic::SetGlobalSeparators(separators);
    for (const Case& c : cases) {
      VANTISSLE e;
      e.SetFieldSpec(c.spec);
      e.SetUsualValue({});
      e.show();
      e.setFocus();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
      QTest::keyClicks(&e, c.keys);
      e.Update();
      EXPECT_EQ(e.Value(), rt::Value(c.value))
          << c.keys << " with decimal '" << separators.decimal << "' -> [" << e.text().toStdString() << "]";
    }
  }
  MaskedEditLogic::SetGlobalSeparators({',', '.'});
}

TEST_F(VantissleTest, ClipboardKeysGoThroughTheTemplate) {
  edit.SetFieldSpec({'N', 10, 2, "", false});
  edit.SetUsualValue({});
  QApplication::clipboard()->setText("12a,5");
  Send(edit, "{AT:7}{C-V}");
  EXPECT_EQ(edit.text().toStdString(), "     12,5 ");
  EXPECT_EQ(beeps, 1);

  QApplication::clipboard()->setText("3");
  Send(edit, "{AT:7}{S-INS}");
  EXPECT_EQ(edit.text().toStdString(), "    123,5 ");

  Send(edit, "{AT:7}{S-LEFT}{S-LEFT}{C-X}");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "23");
  EXPECT_EQ(edit.text().toStdString(), "      1,5 ");
  edit.Update();
  EXPECT_EQ(edit.Value(), rt::Value(1.5));

  // Nothing selected: nothing cut, the clipboard is left alone.
  Send(edit, "{AT:3}{C-X}");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "23");
}

TEST_F(VantissleTest, FocusSelectsTextAndLeavingCommits) {
  edit.SetFieldSpec({'C', 6, 0, "", false});
  edit.SetValue(std::string("ABC"));
  Focus(true);
  EXPECT_EQ(edit.selectedText().toStdString(), "ABC");
  Send(edit, "x");
  EXPECT_EQ(edit.text().toStdString(), "x     ");
  Focus(false);
  EXPECT_EQ(edit.Value(), rt::Value(std::string("x     ")));
  EXPECT_TRUE(edit.ValueChanged());

  // A number keeps the line edit's own focus handling.
  VANTISSLE amount;
  amount.SetFieldSpec({'N', 10, 2, "", false});
  amount.setCursorPosition(7);
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(&amount, &in);
  EXPECT_FALSE(amount.hasSelectedText());
}

TEST_F(VantissleTest, EmptyTemplateIsAPlainEdit) {
  edit.SetType('N');
  edit.SetPicture("@X");
  edit.SetValue(0.0);
  edit.clear();
  Send(edit, "-12,75{BS}");
  EXPECT_EQ(edit.text().toStdString(), "-12,7");
  edit.Update();
  EXPECT_EQ(edit.Value(), rt::Value(-12.7));
  EXPECT_EQ(edit.text().toStdString(), "        12,70 DB");
}

TEST_F(VantissleTest, EscapeCtrlKeysAndReadOnlyGoToTheLineEdit) {
  bool escaped = false;
  edit.SetEscapeHandler([&escaped] { escaped = true; });
  edit.SetFieldSpec({'C', 3, 0, "", false});
  edit.SetValue(std::string("abc"));
  Send(edit, "{ESC}");
  EXPECT_TRUE(escaped);

  // Ctrl with a cursor key is the line edit's own word move.
  Send(edit, "{END}{C-LEFT}");
  EXPECT_EQ(edit.cursorPosition(), 0);

  edit.setReadOnly(true);
  Send(edit, "{AT:0}x{DEL}");
  EXPECT_EQ(edit.text().toStdString(), "abc");
}

TEST_F(VantissleTest, TextValueFromABrowserCell) {
  edit.SetFieldSpec({'N', 10, 2, "", false});
  edit.SetTextValue("1.234,5");
  EXPECT_EQ(edit.text().toStdString(), "   1234,50");
  EXPECT_EQ(edit.Value(), rt::Value(1234.5));
}

}  // namespace vantissle_test
}  // namespace ui
