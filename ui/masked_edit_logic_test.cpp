#include "ui/masked_edit_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rt/date.h"

namespace ui {
namespace masked_edit_logic_test {

using Key = MaskedEditLogic::Key;

// Drives an edit with a small key language: plain characters are typed;
// {BS} {DEL} {LEFT} {RIGHT} {HOME} {END} {CUT} are keys; {AT:n} puts the
// caret at n; {SEL:a,b} selects [a, b); {PASTE:text} pastes text; {INS}
// toggles the keyboard's Insert state.
struct Driver {
  MaskedEditLogic& edit;
  int beeps = 0;
  std::string clipboard;

  explicit Driver(MaskedEditLogic& e) : edit(e) {
    edit.SetBeep([this] { ++beeps; });
  }

  void Run(std::string_view keys) {
    size_t i = 0;
    while (i < keys.size()) {
      if (keys[i] != '{') {
        // UTF-8 sequences arrive whole.
        size_t len = 1;
        const auto lead = static_cast<unsigned char>(keys[i]);
        if (lead >= 0xC0) len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::string ch(keys.substr(i, len));
        i += len;
        char32_t c = 0;
        if (len == 1) {
          c = static_cast<unsigned char>(ch[0]);
        } else {
          c = static_cast<unsigned char>(ch[0]) & (0x7F >> len);
          for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
        }
        edit.Char(c);
        continue;
      }
      const size_t close = keys.find('}', i);
      const std::string token(keys.substr(i + 1, close - i - 1));
      i = close + 1;
      if (token == "BS") edit.KeyDown(Key::Backspace);
      else if (token == "DEL") edit.KeyDown(Key::Delete);
      else if (token == "LEFT") edit.KeyDown(Key::Left);
      else if (token == "RIGHT") edit.KeyDown(Key::Right);
      else if (token == "HOME") edit.KeyDown(Key::Home);
      else if (token == "END") edit.KeyDown(Key::End);
      else if (token == "INS") MaskedEditLogic::SetInsertToggle(!MaskedEditLogic::InsertToggle());
      else if (token == "CUT") clipboard = edit.Cut().value_or("<none>");
      else if (token.rfind("AT:", 0) == 0) edit.SetCaret(std::stoi(token.substr(3)));
      else if (token.rfind("PASTE:", 0) == 0) edit.Paste(token.substr(6));
      else if (token.rfind("SEL:", 0) == 0) {
        const size_t comma = token.find(',');
        const int a = std::stoi(token.substr(4, comma - 4));
        const int b = std::stoi(token.substr(comma + 1));
        edit.SetSelection(a, b, b);
      } else {
        ADD_FAILURE() << "unknown key " << token;
      }
    }
  }
};

class MaskedEditLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MaskedEditLogic::SetGlobalSeparators({',', '.'});
    MaskedEditLogic::SetInsertToggle(false);
  }
  void TearDown() override { MaskedEditLogic::SetInsertToggle(false); }
};

// ---- templates and values ----

TEST_F(MaskedEditLogicTest, FieldSpecsGiveTemplateDecimalPositionMaskAndValue) {
  MaskedEditLogic amount;
  amount.SetFieldSpec({'N', 10, 2, "", false});
  EXPECT_EQ(amount.Picture(), "#######.##");
  EXPECT_EQ(amount.DecimalPos(), 8);
  EXPECT_FALSE(amount.IntegerTemplate());
  EXPECT_EQ(amount.EmptyValue(), "       ,  ");
  EXPECT_EQ(amount.Value(), rt::Value(0.0));
  EXPECT_EQ(amount.Text(), "      0,00");
  EXPECT_FALSE(amount.Modified());

  MaskedEditLogic count;
  count.SetFieldSpec({'N', 5, 0, "", false});
  EXPECT_EQ(count.Picture(), "#####");
  EXPECT_TRUE(count.IntegerTemplate());
  EXPECT_EQ(count.DecimalPos(), 6);

  MaskedEditLogic flag;
  flag.SetFieldSpec({'L', 1, 0, "", false});
  EXPECT_EQ(flag.Picture(), "L");
  EXPECT_EQ(flag.Value(), rt::Value(false));
  EXPECT_EQ(flag.Text(), "F");

  MaskedEditLogic name;
  name.SetFieldSpec({'C', 6, 0, "@! XXXXXX", false});
  EXPECT_EQ(name.EditTemplate(), U"XXXXXX");
  EXPECT_TRUE(name.HasFunction('!'));
  EXPECT_EQ(name.Value(), rt::Value());

  // A type without a default template and without a picture changes nothing.
  MaskedEditLogic memo;
  memo.SetPicture("999");
  memo.SetFieldSpec({'M', 10, 0, "", false});
  EXPECT_EQ(memo.Picture(), "999");
}

TEST_F(MaskedEditLogicTest, PictureAssignment) {
  MaskedEditLogic date;
  date.SetType('D');
  date.SetPicture("XXXX");
  EXPECT_EQ(date.Picture(), "@D");
  EXPECT_EQ(date.EditTemplate(), U"99/99/99");
  EXPECT_EQ(date.DecimalPos(), 0);

  // E swaps the separators for good; a later picture without E keeps them.
  MaskedEditLogic::SetGlobalSeparators({'.', ','});
  MaskedEditLogic n;
  n.SetType('N');
  n.SetPicture("###.##");
  EXPECT_EQ(n.EmptyValue(), "   .  ");
  n.SetPicture("@E ###.##");
  EXPECT_EQ(n.EmptyValue(), "   ,  ");
  n.SetPicture("###,###.##");
  EXPECT_EQ(n.EmptyValue(), "   .   ,  ");

  // Lower-case letters set no flag; flags are never cleared.
  MaskedEditLogic c;
  c.SetType('C');
  c.SetPicture("@r! XX-XX");
  EXPECT_FALSE(c.HasFunction('R'));
  EXPECT_TRUE(c.HasFunction('!'));
  c.SetPicture("XX");
  EXPECT_TRUE(c.HasFunction('!'));

  // Functions only: no template, keys go to the plain edit.
  MaskedEditLogic plain;
  plain.SetType('N');
  plain.SetPicture("@X");
  EXPECT_EQ(plain.TemplateLength(), 0);
  EXPECT_FALSE(plain.Masked());

  // A character template holding "." has a decimal position.
  MaskedEditLogic dotted;
  dotted.SetType('C');
  dotted.SetPicture("XX.XX");
  EXPECT_EQ(dotted.DecimalPos(), 3);
}

TEST_F(MaskedEditLogicTest, ValuesInAndOut) {
  MaskedEditLogic c;
  c.SetFieldSpec({'C', 5, 0, "", false});
  c.SetValue(std::string("AB"));
  EXPECT_EQ(c.Text(), "AB   ");
  EXPECT_EQ(c.Value(), rt::Value(std::string("AB")));
  c.SetUsualValue({});
  EXPECT_EQ(c.Text(), "     ");
  EXPECT_EQ(c.Type(), 'C');

  // Commit does nothing while the text is unmodified.
  MaskedEditLogic n;
  n.SetFieldSpec({'N', 10, 2, "", false});
  n.SetValue(5.0);
  n.Commit();
  EXPECT_FALSE(n.ValueChanged());
  EXPECT_EQ(n.Value(), rt::Value(5.0));

  // The text a browser cell hands over.
  n.SetTextValue("1.234,56");
  EXPECT_EQ(n.Value(), rt::Value(1234.56));
  EXPECT_EQ(n.Text(), "   1234,56");
  EXPECT_TRUE(n.ValueChanged());

  // A nullable field reads an empty text as no value.
  MaskedEditLogic nullable;
  nullable.SetFieldSpec({'N', 6, 0, "", true});
  Driver d(nullable);
  d.Run("{AT:0}{DEL}{DEL}{DEL}{DEL}{DEL}{DEL}");
  EXPECT_EQ(nullable.Text(), "      ");
  nullable.Commit();
  EXPECT_EQ(nullable.Value(), rt::Value());
}

// What the edit shows reads back as the value it was given, through the
// conversions of each picture.
TEST_F(MaskedEditLogicTest, ShownTextCommitsBackToItsValue) {
  struct Case {
    char type;
    std::string picture;
    rt::Value value;
  };
  const rt::Date day = rt::Date::FromYmd(2024, 3, 15);
  const std::vector<Case> cases = {
      {'N', "#######.##", 1234.5},       {'N', "#######.##", -12.25},    {'N', "@X #####.##", -120.0},
      {'N', "@( #####.##", -120.0},      {'N', "@C #####.##", 120.0},    {'N', "#####", 42.0},
      {'N', "###,###.##", 123456.78},    {'N', "@E ###,###.##", 1234.5}, {'N', "@Z #####.##", 0.0},
      {'C', "@R 99-99", std::string("1234")}, {'C', "@! XXXX", std::string("ABCD")},
      {'D', "@D", day},                  {'D', "@D", rt::Date()},        {'L', "L", true},
      {'L', "L", false},                 {'L', "Y", true},
  };
  for (const Case& c : cases) {
    MaskedEditLogic edit;
    edit.SetType(c.type);
    edit.SetPicture(c.picture);
    edit.SetValue(c.value);
    edit.SetWindowText(edit.Text(), true);
    edit.Commit();
    EXPECT_EQ(edit.Value(), c.value) << c.picture << " shown as [" << edit.Text() << "]";
    EXPECT_FALSE(edit.ValueChanged()) << c.picture;
  }
}

// ---- typing, deleting and moving: one row per scenario ----

struct KeyCase {
  const char* name;
  EditFieldSpec spec;
  rt::Value start;  // nil: the blank mask
  int overWrite;
  const char* keys;
  const char* text;
  int caret;
  int beeps;
};

class MaskedEditKeysTest : public MaskedEditLogicTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MaskedEditKeysTest, Keys) {
  const KeyCase& c = GetParam();
  MaskedEditLogic edit;
  edit.SetFieldSpec(c.spec);
  if (std::holds_alternative<std::monostate>(c.start)) {
    edit.SetUsualValue({});
  } else {
    edit.SetValue(c.start);
  }
  edit.SetOverWrite(c.overWrite);
  Driver d(edit);
  d.Run(c.keys);
  EXPECT_EQ(edit.Text(), c.text);
  EXPECT_EQ(edit.Caret(), c.caret);
  EXPECT_EQ(d.beeps, c.beeps);
}

const EditFieldSpec kAmount{'N', 10, 2, "", false};
const EditFieldSpec kThousands{'N', 10, 2, "###,###.##", false};
const EditFieldSpec kCount{'N', 5, 0, "", false};
const EditFieldSpec kName{'C', 5, 0, "", false};
const EditFieldSpec kDate{'D', 8, 0, "", false};

INSTANTIATE_TEST_SUITE_P(
    Table, MaskedEditKeysTest,
    ::testing::Values(
        // Calculator entry before the decimal position, in both modes.
        KeyCase{"CalcInsert", kAmount, {}, 0, "{AT:7}123", "    123,  ", 7, 0},
        KeyCase{"CalcOverwrite", kAmount, {}, 2, "{AT:7}123", "    123,  ", 7, 0},
        KeyCase{"CalcOnShownZero", kAmount, 0.0, 0, "{AT:7}5", "     05,00", 7, 0},
        // From the start of the field (where Tab leaves the caret) the shown
        // zero is replaced, never pushed left into the number.
        KeyCase{"TypedOverTheShownZero", kAmount, 0.0, 0, "{AT:0}12,5", "     12,50", 9, 0},
        KeyCase{"TypedOverTheZeroOfDecimals", kAmount, 0.5, 0, "{AT:0}1", "      1,50", 7, 0},
        // "." and "," jump over the decimal position; decimals follow.
        KeyCase{"PointJumps", kAmount, {}, 0, "{AT:7}12.5", "     12,5 ", 9, 0},
        KeyCase{"CommaJumps", kAmount, {}, 0, "{AT:7}12,57", "     12,57", 10, 0},
        KeyCase{"PointFromIntegerPart", kAmount, {}, 0, "{AT:7}12{AT:5}.3", "     12,3 ", 9, 0},
        // Backspace removes the last integer digit; the rest shift right.
        KeyCase{"Backspace", kAmount, {}, 0, "{AT:7}123{BS}", "     12,  ", 7, 0},
        KeyCase{"BackspaceInside", kAmount, {}, 0, "{AT:7}123{AT:5}{BS}", "     23,  ", 5, 0},
        // Delete on the first decimal pulls the second one left.
        KeyCase{"DeleteDecimal", kAmount, 1.5, 0, "{AT:8}{DEL}", "      1,0 ", 8, 0},
        KeyCase{"DeleteIntegerDigit", kAmount, 123.0, 0, "{AT:5}{DEL}", "     13,00", 6, 0},
        // On a blank left of the number: insert before it, or replace its first digit.
        KeyCase{"InsertLeftOfNumber", kAmount, {}, 0, "{AT:7}12{AT:1}3", "    312,  ", 5, 0},
        KeyCase{"OverwriteLeftOfNumber", kAmount, {}, 2, "{AT:7}12{AT:1}3", "     32,  ", 6, 0},
        // A letter beeps; a blank is ignored quietly; a sign is a character.
        KeyCase{"LetterBeeps", kAmount, {}, 0, "{AT:7}1a 2", "     12,  ", 7, 1},
        KeyCase{"Minus", kAmount, {}, 0, "{AT:7}-12", "    -12,  ", 7, 0},
        // A full integer part refuses the next digit instead of writing over
        // the decimal separator.
        KeyCase{"FullIntegerPartGoesOn", kAmount, {}, 0, "{AT:7}12345678", "1234567,8 ", 9, 0},
        KeyCase{"FullIntegerPart", kAmount, {}, 0, "{AT:7}1234567{AT:7}8", "1234567,  ", 7, 1},
        KeyCase{"FullIntegerEdit", kCount, {}, 0, "{AT:5}123456", "12345", 5, 1},
        KeyCase{"IntegerEdit", kCount, {}, 2, "{AT:5}12{BS}3", "   13", 5, 0},
        // Thousands separators only where a digit stands on their left.
        KeyCase{"ThousandsGrow", kThousands, 123.0, 0, "{AT:7}4", "  1.234,00", 7, 0},
        KeyCase{"ThousandsShrink", kThousands, 1234.0, 0, "{AT:7}{BS}", "    123,00", 7, 0},
        KeyCase{"ThousandsFromMask", kThousands, {}, 0, "{AT:7}1234", "  1.234,  ", 7, 0},
        // Cursor keys step over literals and the thousands separator.
        KeyCase{"LeftOverThousands", kThousands, 1234.0, 0, "{AT:4}{LEFT}", "  1.234,00", 2, 0},
        KeyCase{"RightOverThousands", kThousands, 1234.0, 0, "{AT:2}{RIGHT}", "  1.234,00", 4, 0},
        KeyCase{"HomeEndNumber", kAmount, 12.5, 0, "{AT:5}{END}", "     12,50", 10, 0},
        // Character edits: "." stays a point, insert pushes right, Delete pulls left.
        KeyCase{"PointInText", kName, std::string(""), 0, "a.b", "a.b  ", 3, 0},
        KeyCase{"TextInsertPushes", kName, std::string("ABCDE"), 0, "{AT:1}X", "AXBCD", 2, 0},
        KeyCase{"TextOverwrite", kName, std::string("ABCDE"), 2, "{AT:1}X", "AXCDE", 2, 0},
        KeyCase{"TextDeletePulls", kName, std::string("ABCDE"), 0, "{AT:1}{DEL}", "ACDE ", 1, 0},
        KeyCase{"TextBackspace", kName, std::string("ABCDE"), 0, "{AT:2}{BS}", "ACDE ", 1, 0},
        KeyCase{"TextBackspaceAtStart", kName, std::string("ABCDE"), 0, "{AT:0}{BS}", "ABCDE", 0, 1},
        KeyCase{"TextSelectionTyped", kName, std::string("ABCDE"), 0, "{SEL:1,3}X", "AXDE ", 2, 0},
        KeyCase{"TextEnd", kName, std::string("AB"), 0, "{END}", "AB   ", 2, 0},
        // OverWrite 1 types over until Insert is toggled.
        KeyCase{"OverwriteOnKey", kName, std::string("ABCDE"), 1, "{AT:0}X{INS}Y", "XYBCD", 2, 0},
        // Dates always type over and step over "/"; deleting blanks in place.
        KeyCase{"DateTyping", kDate, rt::Date::FromYmd(2024, 3, 15), 0, "{AT:0}21", "21/03/24", 3, 0},
        KeyCase{"DateBackspace", kDate, rt::Date::FromYmd(2024, 3, 15), 0, "{AT:3}{BS}", "1 /03/24", 1, 0},
        KeyCase{"DateDelete", kDate, rt::Date::FromYmd(2024, 3, 15), 0, "{AT:3}{DEL}", "15/ 3/24", 4, 0},
        KeyCase{"DateLetter", kDate, rt::Date::FromYmd(2024, 3, 15), 0, "{AT:0}x", "15/03/24", 0, 1},
        // Logical edits take the national letters only.
        KeyCase{"Logical", EditFieldSpec{'L', 1, 0, "", false}, false, 2, "{AT:0}xv", "v", 1, 1},
        // Paste goes through the typing rules; the decimal separator jumps.
        KeyCase{"PasteNumber", kAmount, {}, 0, "{AT:7}{PASTE:12a}", "     12,  ", 7, 1},
        KeyCase{"PasteDecimals", kAmount, {}, 0, "{AT:7}{PASTE:12,5}", "     12,5 ", 9, 0},
        KeyCase{"PasteText", kName, std::string(""), 0, "{PASTE:ab\ncd}", "abcd ", 4, 1},
        KeyCase{"CutText", kName, std::string("ABCDE"), 0, "{SEL:1,3}{CUT}", "ADE  ", 1, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(MaskedEditLogicTest, UpperCaseFunctionAndTemplate) {
  MaskedEditLogic edit;
  edit.SetFieldSpec({'C', 4, 0, "@! XXXX", false});
  edit.SetValue(std::string(""));
  Driver d(edit);
  d.Run("{AT:0}aè1");
  EXPECT_EQ(edit.Text(), "AÈ1 ");

  MaskedEditLogic code;
  code.SetFieldSpec({'C', 4, 0, "!!99", false});
  code.SetValue(std::string(""));
  Driver d2(code);
  d2.Run("{AT:0}ab1x2");
  EXPECT_EQ(code.Text(), "AB12");
  EXPECT_EQ(d2.beeps, 1);
}

TEST_F(MaskedEditLogicTest, CutReturnsTheShownCharacters) {
  MaskedEditLogic edit;
  edit.SetFieldSpec(kAmount);
  edit.SetValue(1234.5);
  edit.SetSelection(5, 9, 9);
  EXPECT_EQ(edit.Cut(), std::optional<std::string>("34,5"));
  edit.SetCaret(3);
  EXPECT_EQ(edit.Cut(), std::nullopt);
  EXPECT_FALSE(edit.Paste(""));
}

TEST_F(MaskedEditLogicTest, TypedNumberCommitsAndReshows) {
  struct Case {
    EditFieldSpec spec;
    const char* keys;
    double value;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {kAmount, "{AT:7}123.5", 123.5, "    123,50"},
      {kAmount, "{AT:7}-12,05", -12.05, "    -12,05"},
      {kCount, "{AT:5}42", 42, "   42"},
      {kThousands, "{AT:7}1234.5", 1234.5, "  1.234,50"},
      {EditFieldSpec{'N', 10, 2, "@E ###,###.##", false}, "{AT:7}99.9", 99.9, "     99,90"},
  };
  for (const Case& c : cases) {
    MaskedEditLogic edit;
    edit.SetFieldSpec(c.spec);
    edit.SetUsualValue({});
    Driver d(edit);
    d.Run(c.keys);
    EXPECT_TRUE(edit.Modified()) << c.keys;
    edit.Commit();
    EXPECT_EQ(edit.Value(), rt::Value(c.value)) << c.keys;
    EXPECT_EQ(edit.Text(), c.shown) << c.keys;
    EXPECT_FALSE(edit.Modified());
    EXPECT_TRUE(edit.ValueChanged());
  }
}

TEST_F(MaskedEditLogicTest, TypedDateTextAndLogicalCommit) {
  MaskedEditLogic date;
  date.SetFieldSpec(kDate);
  date.SetValue(rt::Date());
  Driver d(date);
  d.Run("{AT:0}150324");
  date.Commit();
  EXPECT_EQ(date.Value(), rt::Value(rt::Date::FromYmd(2024, 3, 15)));

  MaskedEditLogic code;
  code.SetFieldSpec({'C', 5, 0, "@R 99-99", false});
  code.SetValue(std::string(""));
  Driver d2(code);
  d2.Run("{AT:0}1234");
  EXPECT_EQ(code.Text(), "12-34");
  code.Commit();
  EXPECT_EQ(code.Value(), rt::Value(std::string("1234")));

  MaskedEditLogic yes;
  yes.SetFieldSpec({'L', 1, 0, "", false});
  yes.SetOverWrite(2);
  Driver d3(yes);
  d3.Run("{AT:0}s");
  yes.Commit();
  EXPECT_EQ(yes.Value(), rt::Value(true));
}

TEST_F(MaskedEditLogicTest, FocusSelectsTextOfNonNumericEdits) {
  MaskedEditLogic name;
  name.SetFieldSpec(kName);
  name.SetValue(std::string("AB"));
  name.FocusIn(false);
  EXPECT_EQ(name.SelectionStart(), 0);
  EXPECT_EQ(name.SelectionEnd(), 2);

  // In a browser cell only when something was selected already.
  name.SetCaret(1);
  name.FocusIn(true);
  EXPECT_FALSE(name.HasSelection());
  name.SetSelection(0, 1, 1);
  name.FocusIn(true);
  EXPECT_EQ(name.SelectionEnd(), 2);

  MaskedEditLogic amount;
  amount.SetFieldSpec(kAmount);
  amount.SetCaret(3);
  amount.FocusIn(false);
  EXPECT_FALSE(amount.HasSelection());
}

}  // namespace masked_edit_logic_test
}  // namespace ui
