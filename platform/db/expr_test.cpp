#include "platform/db/expr.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "platform/db/expr_test_record.h"
#include "platform/db/key.h"
#include "platform/rt/date.h"

namespace db {
namespace expr_test {

std::vector<FieldSpec> TableFields() {
  return {
      {"CAUSALE", 'C', 3, 0},   {"DATAPROT", 'D', 8, 0},  {"NUMDOC", 'C', 10, 0},
      {"NOME", 'C', 30, 0},     {"STATO", 'C', 1, 0},     {"DATADOC", 'D', 8, 0},
      {"PAGA", 'L', 1, 0},      {"RBOK", 'C', 1, 0},      {"NFLUP", 'C', 10, 0},
      {"NFLUE", 'C', 10, 0},    {"RIL", 'N', 10, 3},      {"GIACENZA", 'N', 12, 3},
      {"LISTINO1", 'N', 12, 2}, {"TIPOCAU", 'C', 1, 0},   {"NO_V", 'C', 5, 0},
      {"T1", 'C', 1, 0},        {"TFATCLI", 'N', 13, 2},  {"NPROT", 'C', 12, 0},
      {"NUMPROT", 'C', 12, 0},  {"OCCONV", 'C', 3, 0},    {"NOTE", 'C', 300, 0},
      {"BAZ", 'C', 1, 0},       {"DES", 'C', 60, 0},      {"AGENZIA", 'C', 80, 0},
      {"DATA", 'D', 8, 0},      {"ORA", 'C', 5, 0},       {"NVEND", 'C', 3, 0},
      {"MU", 'C', 1, 0},        {"MACCHINA", 'C', 10, 0}, {"CORR", 'C', 5, 0},
      {"PAGAMENTO", 'C', 3, 0}, {"FILT", 'C', 1, 0},      {"RIF", 'C', 24, 0},
      {"PATH", 'C', 128, 0},    {"FILE", 'C', 64, 0},     {"TFLUX", 'C', 1, 0},
      {"DATAFLU", 'D', 8, 0},   {"BAPP", 'C', 5, 0},      {"A", 'C', 1, 0},
      {"OK", 'C', 1, 0},        {"CAT", 'C', 20, 0},      {"RIFACT", 'C', 10, 0},
      {"DATAINI", 'D', 8, 0},   {"ALIQUOTA", 'N', 5, 2},  {"CONTA", 'I', 4, 0},
  };
}

rt::Date D(int y, int m, int d) { return rt::Date::FromYmd(y, m, d); }

Expr MustCompile(std::string_view text, const RecordSource& rec, const Bindings* b = nullptr) {
  std::string error;
  std::optional<Expr> e = Expr::Compile(text, &rec, b, &error);
  EXPECT_TRUE(e.has_value()) << text << ": " << error;
  if (!e) return *Expr::Compile("''", nullptr, nullptr, nullptr);
  return *e;
}

std::string Text(const Value& v) {
  const std::string* s = std::get_if<std::string>(&v);
  return s ? *s : "<not text>";
}

// Every key expression of the tables, on one hand-made record: its value,
// and its static width, which must equal the length of every value it gives.
TEST(ExprKeys, VerbatimKeysEvaluateAtTheirStoredWidths) {
  MemRecord rec(TableFields());
  rec.Set("CAUSALE", "BVF").Set("DATAPROT", D(2024, 3, 7)).Set("NUMDOC", "41/B");
  rec.Set("NOME", "Rossi Mario").Set("CORR", "C1").Set("PAGAMENTO", "R30");
  rec.Set("FILT", "X").Set("RIF", "R").Set("PATH", "/p").Set("FILE", "f.pdf");
  rec.Set("TFLUX", "E").Set("DATAFLU", D(2023, 12, 31)).Set("BAPP", "B1");
  rec.Set("DATA", D(2024, 1, 2)).Set("ORA", "09:30").Set("NVEND", "V1");
  rec.Set("MU", "M").Set("MACCHINA", "PRESSA").Set("A", "A").Set("T1", "C");
  rec.Set("TFATCLI", 1234.5).Set("NPROT", "24000000123").Set("NUMPROT", "12");
  rec.Set("OCCONV", "OC").Set("BAZ", "1").Set("DES", "Banca").Set("AGENZIA", "Agenzia");
  rec.Set("OK", "A").Set("CAT", "Visite").Set("RIFACT", "R7");

  struct Case {
    const char* text;
    std::string value;
    int width;
  };
  const std::string sp15(15, ' ');
  const Case cases[] = {
      {"CORR + PAGAMENTO", "C1   R30", 8},
      {"FILT +  RIF + PATH + FILE",
       "X" + rt::PadR("R", 24) + rt::PadR("/p", 128) + rt::PadR("f.pdf", 64), 217},
      {"TFLUX +  DTOS(DATAFLU) + BAPP", "E20231231B1   ", 14},
      {"CAUSALE+DTOS(DATAPROT)+Str(Val(NUMDOC),15,0)", "BVF20240307" + rt::PadL("41", 15), 26},
      {"DToS(DATA) + ORA + NVEND", "2024010209:30V1 ", 16},
      {"MU+MACCHINA+DToS(DATA)", "MPRESSA    20240102", 19},
      {"CAUSALE+Str(Val(NUMDOC),15,0)", "BVF" + rt::PadL("41", 15), 18},
      {"A+Str(Val(NUMDOC),15,0)", "A" + rt::PadL("41", 15), 16},
      {"T1+Str(TFATCLI)", "C      1234.50", 14},
      {"SubStr(CAUSALE,1,1)+NOME+DTOS(DATAPROT)", "B" + rt::PadR("Rossi Mario", 30) + "20240307", 39},
      {"substr(NPROT,3)", "000000123 ", 10},
      {"BAZ+Upper(DES+AGENZIA)", "1" + rt::PadR("BANCA", 60) + rt::PadR("AGENZIA", 80), 141},
      {"Upper(AGENZIA)", rt::PadR("AGENZIA", 80), 80},
      {"numprot+occonv", "12          OC ", 15},
      {"rifact", "R7        ", 10},
      {"OK+CAT+DTOS(DATA)+ORA", "A" + rt::PadR("Visite", 20) + "20240102" + "09:30", 34},
      {"FIELD->CAUSALE + field->stato", "BVF ", 4},
  };
  for (const Case& c : cases) {
    const Expr e = MustCompile(c.text, rec);
    EXPECT_EQ(e.ResultType(), 'C') << c.text;
    EXPECT_EQ(Text(e.Eval(rec)), c.value) << c.text;
    EXPECT_EQ(e.ResultWidth(), c.width) << c.text;
    EXPECT_EQ(static_cast<int>(Text(e.Eval(rec)).size()), c.width) << c.text;
    EXPECT_EQ(e.Text(), c.text);
  }
}

TEST(ExprKeys, NumberPartOfKeysAndEmptyDate) {
  MemRecord rec(TableFields());
  const Expr key = MustCompile("CAUSALE+DTOS(DATAPROT)+Str(Val(NUMDOC),15,0)", rec);
  rec.Set("CAUSALE", "BVF");  // DATAPROT stays empty: eight blanks
  const auto keyOf = [&](const char* numdoc) {
    rec.Set("NUMDOC", numdoc);
    return EncodeKey(key.Eval(rec), 'C', key.ResultWidth());
  };
  const std::string k41b = keyOf("41/B");
  EXPECT_EQ(k41b, "BVF        " + rt::PadL("41", 15));
  EXPECT_EQ(keyOf("10-P"), keyOf("10"));  // "10-P" ties with 10
  EXPECT_LT(keyOf("9"), keyOf("10"));     // right-aligned numbers sort numerically
  EXPECT_LT(keyOf("10"), k41b);
  EXPECT_LT(keyOf(""), keyOf("1"));  // no number: 0
}

TEST(ExprKeys, UpperOverWindows1252LettersGivesCodePageBytes) {
  MemRecord rec(TableFields());
  rec.Set("BAZ", "2").Set("DES", "Società àèìòù").Set("AGENZIA", "Città œž ß");
  const Expr e = MustCompile("BAZ+Upper(DES+AGENZIA)", rec);
  const std::string key = EncodeKey(e.Eval(rec), 'C', e.ResultWidth());
  ASSERT_EQ(key.size(), 141u);
  EXPECT_EQ(key.substr(0, 14), "2SOCIET\xC0 \xC0\xC8\xCC\xD2\xD9");
  EXPECT_EQ(key.substr(61, 10), "CITT\xC0 \x8C\x8E \xDF");  // Œ Ž, ß stays
  EXPECT_EQ(key.back(), ' ');
}

TEST(ExprKeys, LongCharacterFieldAndStaticWidths) {
  MemRecord rec(TableFields());
  rec.Set("NOTE", std::string(296, 'n') + "fine");
  struct Case {
    const char* text;
    int width;
  };
  const Case cases[] = {
      {"NOTE", 300},
      {"Upper(NOTE)", 300},
      {"Left(NOTE,40)", 40},
      {"Right(NOTE,4)", 4},
      {"SubStr(NOTE,295)", 6},
      {"SubStr(NOTE,-3,2)", 2},
      {"SubStr(CAUSALE,2,1)", 1},
      {"SubStr(CAUSALE,5)", 0},
      {"PadR(NOME,40)", 40},
      {"PadL(AllTrim(NOME),12,'0')", 12},
      {"Str(RIL)", 10},
      {"Str(RIL,8,2)", 8},
      {"Str(CONTA)", 10},  // a binary integer has no text width: the default
      {"DTOC(DATA)", 8},
      {"Replicate('ab',3)+Space(2)", 8},
      {"IIF(PAGA,NOME,CAUSALE)", 30},
      {"'abc'", 3},
      {"RIL", 8},
      {"DATA", 8},
      {"PAGA", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MustCompile(c.text, rec).ResultWidth(), c.width) << c.text;
  }
  const Expr note = MustCompile("NOTE", rec);
  EXPECT_EQ(Text(note.Eval(rec)).size(), 300u);
  EXPECT_EQ(Text(MustCompile("SubStr(NOTE,295)", rec).Eval(rec)), "nnfine");
  EXPECT_EQ(EncodeKey(note.Eval(rec), 'C', note.ResultWidth()).size(),
            static_cast<size_t>(kMaxKeyLen));
}

TEST(ExprKeys, NumericKeyOnRate) {
  MemRecord rec(TableFields());
  const Expr e = MustCompile("ALIQUOTA", rec);
  EXPECT_EQ(e.ResultType(), 'N');
  rec.Set("ALIQUOTA", 22.0);
  const std::string k22 = EncodeKey(e.Eval(rec), 'N', e.ResultWidth());
  rec.Set("ALIQUOTA", 4.0);
  const std::string k4 = EncodeKey(e.Eval(rec), 'N', e.ResultWidth());
  EXPECT_EQ(k22.size(), 8u);
  EXPECT_LT(k4, k22);
  EXPECT_EQ(EncodeSeekValue(22.0, 'N'), k22);
}

// The filter texts of the programs, each on records that pass and that fail.
TEST(ExprFilters, VerbatimFilters) {
  MemRecord rec(TableFields());
  struct Case {
    const char* text;
    std::function<void(MemRecord&)> setup;
    bool expected;
  };
  const Case cases[] = {
      {"RIL > 0 .and. GIACENZA != RIL", [](MemRecord& r) { r.Set("RIL", 2.0).Set("GIACENZA", 3.0); }, true},
      {"RIL > 0 .and. GIACENZA != RIL", [](MemRecord& r) { r.Set("RIL", 2.0).Set("GIACENZA", 2.0); }, false},
      {"RIL > 0 .and. GIACENZA != RIL", [](MemRecord& r) { r.Set("RIL", -1.0).Set("GIACENZA", 3.0); }, false},
      {"GIACENZA != 0 .and. RIL = 0", [](MemRecord& r) { r.Set("GIACENZA", 0.5); }, true},
      {"GIACENZA != 0 .and. RIL = 0", [](MemRecord& r) { r.Set("GIACENZA", 0.5).Set("RIL", 0.001); }, false},
      {"PAGA=false .and. ! Empty(NFLUP) .and. Empty(NFLUE)", [](MemRecord& r) { r.Set("NFLUP", "7"); }, true},
      {"PAGA=false .and. ! Empty(NFLUP) .and. Empty(NFLUE)",
       [](MemRecord& r) { r.Set("NFLUP", "7").Set("PAGA", true); }, false},
      {"PAGA=false .and. ! Empty(NFLUP) .and. Empty(NFLUE)", [](MemRecord&) {}, false},
      {"PAGA=false .and. ! Empty(NFLUP) .and. Empty(NFLUE)",
       [](MemRecord& r) { r.Set("NFLUP", "7").Set("NFLUE", "8"); }, false},
      {"LISTINO1 = 0", [](MemRecord&) {}, true},
      {"LISTINO1 = 0", [](MemRecord& r) { r.Set("LISTINO1", 0.01); }, false},
      {"STATO = 'R'", [](MemRecord& r) { r.Set("STATO", "R"); }, true},
      {"STATO = 'R'", [](MemRecord& r) { r.Set("STATO", "X"); }, false},
      {"SubStr(CAUSALE,2,1) == 'V'", [](MemRecord& r) { r.Set("CAUSALE", "BVF"); }, true},
      {"SubStr(CAUSALE,2,1) == 'V'", [](MemRecord& r) { r.Set("CAUSALE", "BAF"); }, false},
      {"TIPOCAU == 'C'", [](MemRecord& r) { r.Set("TIPOCAU", "C"); }, true},
      {"TIPOCAU == 'C'", [](MemRecord& r) { r.Set("TIPOCAU", "c"); }, false},
      {"Empty(NO_V)", [](MemRecord&) {}, true},
      {"Empty(NO_V)", [](MemRecord& r) { r.Set("NO_V", "1"); }, false},
      {"(OK=\"A\" .and. DATAINI<=DATA) .or. (OK=\"X\" .and. DATAINI>DATA)",
       [](MemRecord& r) { r.Set("OK", "X").Set("DATAINI", D(2024, 2, 1)).Set("DATA", D(2024, 1, 1)); }, true},
      {"(OK=\"A\" .and. DATAINI<=DATA) .or. (OK=\"X\" .and. DATAINI>DATA)",
       [](MemRecord& r) { r.Set("OK", "A").Set("DATAINI", D(2024, 2, 1)).Set("DATA", D(2024, 1, 1)); }, false},
  };
  for (const Case& c : cases) {
    rec.Blank();
    c.setup(rec);
    const Expr e = MustCompile(c.text, rec);
    EXPECT_EQ(e.ResultType(), 'L') << c.text;
    EXPECT_EQ(e.EvalLogical(rec), c.expected) << c.text;
  }
}

TEST(ExprFilters, BindingsCapturedWhenSet) {
  MemRecord rec(TableFields());
  rt::Date from = D(2024, 1, 1), to = D(2024, 1, 31);
  std::string nomeSel = "ROSSI";
  bool lPaga = true;
  const Bindings::Lookup lookup = [&](std::string_view name) -> std::optional<Value> {
    const std::string upper = rt::Upper(name);
    if (upper == "ODIALOG:DFROMDATA") return from;
    if (upper == "ODIALOG:DTODATA") return to;
    if (upper == "CNOMESEL") return nomeSel;
    if (upper == "LPAGA") return lPaga;
    return std::nullopt;
  };
  const Bindings captured(lookup);
  const Bindings live(lookup, Bindings::Mode::kLive);

  const char* range = "DATADOC>= oDialog:dFromData .AND. DATADOC<= oDialog:dToData";
  const Expr byRange = MustCompile(range, rec, &captured);
  const Expr byRangeLive = MustCompile(range, rec, &live);
  EXPECT_FALSE(byRange.HasLiveBindings());
  EXPECT_TRUE(byRangeLive.HasLiveBindings());
  rec.Set("DATADOC", D(2024, 1, 31));
  EXPECT_TRUE(byRange.EvalLogical(rec));
  rec.Set("DATADOC", D(2024, 2, 1));
  EXPECT_FALSE(byRange.EvalLogical(rec));
  to = D(2024, 2, 29);  // the dialog changes after the filter was set
  EXPECT_FALSE(byRange.EvalLogical(rec));
  EXPECT_TRUE(byRangeLive.EvalLogical(rec));

  const Expr byName =
      MustCompile("NOME=cNomeSel .and. STATO='R' .and. SubStr(CAUSALE,1,1)!='B'", rec, &captured);
  rec.Blank();
  rec.Set("NOME", "ROSSI MARIO").Set("STATO", "R").Set("CAUSALE", "FVC");
  EXPECT_TRUE(byName.EvalLogical(rec));
  rec.Set("CAUSALE", "BVF");
  EXPECT_FALSE(byName.EvalLogical(rec));
  rec.Set("CAUSALE", "FVC").Set("NOME", "ROSS");
  EXPECT_FALSE(byName.EvalLogical(rec));

  const Expr byPaga = MustCompile("PAGA=lPaga .and. RBOK=='G'", rec, &captured);
  rec.Blank();
  rec.Set("PAGA", true).Set("RBOK", "G");
  EXPECT_TRUE(byPaga.EvalLogical(rec));
  rec.Set("PAGA", false);
  EXPECT_FALSE(byPaga.EvalLogical(rec));

  // An empty selection matches every name (inexact `=` with an empty right side).
  nomeSel.clear();
  const Expr anyName = MustCompile("NOME=cNomeSel", rec, &captured);
  EXPECT_TRUE(anyName.EvalLogical(rec));

  // Fixed values, names matched without regard to case.
  const Bindings values = Bindings::Values({{"cNomeSel", std::string("VERDI")}});
  rec.Set("NOME", "Verdi");
  EXPECT_FALSE(MustCompile("NOME=CNOMESEL", rec, &values).EvalLogical(rec));
  rec.Set("NOME", "VERDI GIUSEPPE");
  EXPECT_TRUE(MustCompile("nome = cnomesel", rec, &values).EvalLogical(rec));
}

TEST(ExprFilters, LiveBindingOfAnotherTypeReadsAsEmpty) {
  MemRecord rec(TableFields());
  Value current = 5.0;
  const Bindings live([&](std::string_view) -> std::optional<Value> { return current; },
                      Bindings::Mode::kLive);
  const Expr e = MustCompile("RIL < nLimit", rec, &live);
  rec.Set("RIL", 1.0);
  EXPECT_TRUE(e.EvalLogical(rec));
  current = std::string("oops");  // now 0
  EXPECT_FALSE(e.EvalLogical(rec));
  current = Value();
  EXPECT_FALSE(e.EvalLogical(rec));
}

// Operators and functions: each row is an expression over literals and the
// fixture record, and the text of its value.
TEST(ExprLanguage, OperatorsAndFunctions) {
  MemRecord rec(TableFields());
  rec.Set("NOME", "Rossi").Set("RIL", 2.5).Set("DATA", D(2024, 2, 28)).Set("PAGA", true);
  struct Case {
    const char* text;
    Value expected;
  };
  const Case cases[] = {
      {"1 + 2 * 3", 7.0},
      {"(1 + 2) * 3", 9.0},
      {"-RIL + 1", -1.5},
      {"10 / 4", 2.5},
      {"10 / 0", 0.0},
      {".5 + 1.25", 1.75},
      {"'ab ' + 'c'", std::string("ab c")},
      {"'ab ' - 'c'", std::string("abc ")},
      {"DATA + 2", D(2024, 3, 1)},
      {"2 + DATA", D(2024, 3, 1)},
      {"DATA - 28", D(2024, 1, 31)},
      {"DATA - CTOD('01/01/24')", 58.0},
      {"'Ross' = 'Ross  '", true},
      {"NOME = 'Ro'", true},
      {"NOME == 'Ro'", false},
      {"NOME == 'Rossi'", false},  // the field is padded to 30
      {"AllTrim(NOME) == 'Rossi'", true},
      {"NOME = ''", true},
      {"'' = NOME", false},
      {"NOME != 'Ro'", false},
      {"NOME <> 'Ve'", true},
      {"NOME # 'Ve'", true},
      {"'ab' < 'abc'", true},
      {"'abc' > 'ab'", false},  // as `=`: equal on the right side's length
      {"'abc' >= 'ab'", true},
      {"'b' > 'a'", true},
      {"'à' > '€'", true},  // Windows-1252 order (0xE0 > 0x80), not UTF-8's
      {"'¯' > 'z'", true},
      {"'9' < 'A'", true},
      {"' ' < '1'", true},
      {"'oss' $ NOME", true},
      {"'x' $ NOME", false},
      {".T. .AND. .f.", false},
      {".t. .or. .F.", true},
      {".NOT. PAGA", false},
      {"!PAGA", false},
      {"! ! PAGA", true},
      {"true .and. !false", true},
      {"PAGA = .T.", true},
      {"1 = 1.0", true},
      {"0.1 + 0.2 = 0.3", true},
      {"RIL >= 2.5 .and. RIL <= 2.5 .and. RIL > 2", true},
      {"DATA > CTOD('27/02/24')", true},
      {"DTOS(CTOD('  /  /  '))", std::string("        ")},
      {"DTOS(CTOD('05/11/1999'))", std::string("19991105")},
      {"DTOC(DATA)", std::string("28/02/24")},
      {"STOD('20240229')", D(2024, 2, 29)},
      {"Str(3.14159, 8, 2)", std::string("    3.14")},
      {"Str(1234567, 3)", std::string("***")},
      {"Str(7)", std::string("         7")},
      {"Str(-0, 3) + Str(-41, 4) + Str(123, 2) + Str(5, 0) + Str(2.5, 3)", std::string("  0 -41**  3")},
      {"Str(-999999999999999, 16) + Str(1000000000000000, 16, 0)", std::string("-999999999999999" "1000000000000000")},
      {"Str(RIL)", std::string("     2.500")},
      {"Val('  -3.25x')", -3.25},
      {"Val('abc')", 0.0},
      {"SubStr('abcdef', 2, 3)", std::string("bcd")},
      {"SubStr('abcdef', -2)", std::string("ef")},
      {"Left('abc', 2) + Right('abc', 2)", std::string("abbc")},
      {"Upper('àbç') + Lower('ÀBÇ')", std::string("ÀBÇàbç")},
      {"AllTrim('  a b  ') + '|' + Trim(' a ') + '|' + RTrim(' a ') + '|' + LTrim(' a ')",
       std::string("a b| a| a|a ")},
      {"PadL('7', 3, '0') + PadR('x', 2) + PadC('c', 3)", std::string("007x  c ")},
      {"Empty('   ') .and. Empty(0) .and. Empty(CTOD('')) .and. Empty(.F.)", true},
      {"Empty(' a')", false},
      {"Len(NOME) + Len('àé')", 32.0},
      {"At('b', 'abcb') * 10 + RAt('b', 'abcb')", 24.0},
      {"IIF(PAGA, 'si', 'no')", std::string("si")},
      {"IIF(RIL > 3, 1, 2)", 2.0},
      {"Int(-2.7) + Abs(-1)", -1.0},
      {"Round(1.005, 2)", 1.01},
      {"Mod(-1, 3)", 2.0},
      {"Year(DATA) * 10000 + Month(DATA) * 100 + Day(DATA)", 20240228.0},
      {"StrTran('a.b.c', '.', '')", std::string("abc")},
      {"Replicate('-', 3) + Space(2) + Chr(65)", std::string("---  A")},
      {"Asc('A') + Asc('€')", 65.0 + 128.0},
      {"DELETED()", false},
      {"RECNO()", 1.0},
      {"  RIL    =    2.5  ", true},
  };
  for (const Case& c : cases) {
    const Expr e = MustCompile(c.text, rec);
    EXPECT_EQ(e.Eval(rec), c.expected) << c.text;
  }
  rec.SetDeleted(true);
  rec.SetRecNo(42);
  EXPECT_TRUE(MustCompile("Deleted()", rec).EvalLogical(rec));
  EXPECT_EQ(MustCompile("RecNo()", rec).Eval(rec), Value(42.0));
}

TEST(ExprLanguage, DateAndTimeAreNotFolded) {
  MemRecord rec(TableFields());
  const Expr today = MustCompile("DATE()", rec);
  EXPECT_EQ(today.Eval(rec), Value(rt::Date::Today()));
  EXPECT_EQ(Text(MustCompile("Time()", rec).Eval(rec)).size(), 8u);
}

TEST(ExprLanguage, EvalLogicalOfANonLogicalIsFalse) {
  MemRecord rec(TableFields());
  rec.Set("NOME", "x");
  EXPECT_FALSE(MustCompile("NOME", rec).EvalLogical(rec));
  EXPECT_FALSE(MustCompile("1", rec).EvalLogical(rec));
}

TEST(ExprLanguage, FieldValueOfAnotherKindReadsAsEmpty) {
  MemRecord rec(TableFields());
  rec.Set("RIL", std::string("bad"));
  rec.Set("NOME", 3.0);
  EXPECT_EQ(MustCompile("RIL + 1", rec).Eval(rec), Value(1.0));
  EXPECT_EQ(Text(MustCompile("NOME", rec).Eval(rec)), std::string(30, ' '));
}

TEST(ExprLanguage, CompileErrorsAreReported) {
  MemRecord rec(TableFields());
  const Bindings none = Bindings::Values({});
  struct Case {
    const char* text;
    const char* message;  // part of the message
  };
  const Case cases[] = {
      {"CAUSAL + NOME", "unknown name 'CAUSAL' at 1"},
      {"NOME = cNomeSel", "unknown name 'cNomeSel' at 8"},
      {"oDialog:dFromData > DATA", "unknown name 'oDialog:dFromData' at 1"},
      {"CAUSALE +", "unexpected end of expression"},
      {"SubStr(CAUSALE,1", "expected ')'"},
      {"(RIL > 0", "expected ')'"},
      {"RIL 0", "unexpected '0' at 5"},
      {"", "unexpected end of expression at 1"},
      {"STATO = 'R", "unterminated string"},
      {"STATO = @", "unexpected character '@'"},
      {"CAUSALE + 1", "type mismatch: character + numeric at 9"},
      {"RIL = 'x'", "type mismatch: numeric = character"},
      {"RIL .and. .T.", "type mismatch: .AND. needs logicals"},
      {"! NOME", "type mismatch: .NOT. needs a logical"},
      {"-NOME", "type mismatch"},
      {"NOME * 2", "type mismatch"},
      {"DATA + DATA", "type mismatch: date + date"},
      {"1 $ 'a'", "type mismatch"},
      {"SubStr(CAUSALE)", "wrong number of arguments to SUBSTR"},
      {"DTOS(NOME)", "type mismatch in the arguments of DTOS"},
      {"IIF(PAGA, 1, 'a')", "type mismatch in the arguments of IIF"},
      {"Foo(1)", "unknown function 'Foo'"},
      {"X->CAUSALE", "unknown alias 'X'"},
      {"FIELD->NOPE", "unknown field 'NOPE'"},
      {"oDialog:", "expected a member name"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Expr::Compile(c.text, &rec, &none, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
  // No record source and no bindings: only constants compile.
  EXPECT_TRUE(Expr::Compile("'a' + 'b'", nullptr, nullptr, nullptr).has_value());
  EXPECT_FALSE(Expr::Compile("NOME", nullptr, nullptr, nullptr).has_value());
}

// A hostile or mangled text fails cleanly: deep nesting and long chains are
// refused before they could exhaust the stack, random token soup never crashes.
TEST(ExprLanguage, HostileTextsFailCleanly) {
  MemRecord rec(TableFields());
  std::string error;
  EXPECT_FALSE(Expr::Compile(std::string(100000, '(') + "1", &rec, nullptr, &error));
  EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
  EXPECT_FALSE(Expr::Compile(std::string(100000, '!') + ".T.", &rec, nullptr, &error));
  EXPECT_FALSE(Expr::Compile(std::string(100000, '-') + "1", &rec, nullptr, &error));
  std::string chain = "RIL";
  for (int i = 0; i < 50000; ++i) chain += "+RIL";
  EXPECT_FALSE(Expr::Compile(chain, &rec, nullptr, &error));
  EXPECT_NE(error.find("too complex"), std::string::npos) << error;
  std::string constants = "1";
  for (int i = 0; i < 150; ++i) constants += "+1";
  EXPECT_EQ(MustCompile(constants, rec).Eval(rec), Value(151.0));

  const char* pieces[] = {"RIL", "NOME", "DATA", "PAGA", "(", ")", ",", "+", "-", "*", "/",
                          "=", "==", "!=", "<", ">=", "$", ".and.", ".OR.", "!", ".T.",
                          "'x'", "\"", "1", ".5", "SubStr(", "Str(", "IIF(", "DTOS(", ":",
                          "->", "FIELD", "Empty(", " ", "CTOD('1/1/24')", "@", "Val("};
  std::mt19937 gen(7);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 12);
  int compiled = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (int n = length(gen); n > 0; --n) text += pieces[pick(gen)];
    std::optional<Expr> e = Expr::Compile(text, &rec, nullptr, &error);
    if (e) {
      ++compiled;
      const Value v = e->Eval(rec);
      EXPECT_FALSE(IsNil(v)) << text;
    }
  }
  EXPECT_GT(compiled, 100);
}

TEST(ExprLanguage, CopiesShareTheCompiledTree) {
  MemRecord rec(TableFields());
  rec.Set("STATO", "R");
  std::optional<Expr> copy;
  {
    const Expr e = MustCompile("STATO = 'R'", rec);
    copy = e;
  }
  EXPECT_TRUE(copy->EvalLogical(rec));
  EXPECT_EQ(copy->Text(), "STATO = 'R'");
}

}  // namespace expr_test
}  // namespace db
