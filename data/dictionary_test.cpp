// Shape checks of the data dictionary: they catch the faults a transcription
// makes (a width typed wrong, a field or tag left out, a key that names a
// missing field) before any table is created from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "data/strufilapp.h"
#include "platform/db/expr.h"

namespace data {
namespace dictionary_test {

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The fields of a description as the expression compiler sees a table.
class DescribedFields : public db::RecordSource {
 public:
  explicit DescribedFields(const TableDef& table) : specs_(FieldSpecs(table)) {}
  int FieldIndex(std::string_view name) const override {
    for (size_t i = 0; i < specs_.size(); ++i) {
      if (specs_[i].name == UpperAscii(name)) return static_cast<int>(i);
    }
    return -1;
  }
  const db::FieldSpec& Field(int index) const override { return specs_.at(index); }
  db::Value FieldValue(int) const override { return {}; }

 private:
  std::vector<db::FieldSpec> specs_;
};

bool IsStoredName(std::string_view name) {
  if (name.empty() || name.size() > 10 || !std::isupper(static_cast<unsigned char>(name[0]))) {
    return false;
  }
  return std::ranges::all_of(name, [](char c) {
    return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
           c == '_';
  });
}

std::set<std::string> SymbolsWhere(bool (*pred)(const TableDef&)) {
  std::set<std::string> out;
  for (const TableDef* t : AllTables()) {
    if (pred(*t)) out.insert(std::string(t->symbol));
  }
  return out;
}

TEST(Dictionary, GroupsHoldTheSixtyNineTables) {
  EXPECT_EQ(STRUFILAPP(1).size(), 18u);
  EXPECT_EQ(STRUFILAPP(2).size(), 37u);
  EXPECT_EQ(STRUFILAPP(3).size(), 14u);
  EXPECT_TRUE(STRUFILAPP(0).empty());
  EXPECT_TRUE(STRUFILAPP(4).empty());
  ASSERT_EQ(AllTables().size(), 69u);

  std::set<std::string> symbols, files;
  for (int group = 1; group <= 3; ++group) {
    for (const TableDef& t : STRUFILAPP(group)) {
      SCOPED_TRACE(std::string(t.symbol));
      EXPECT_EQ(t.group, group);
      EXPECT_TRUE(symbols.insert(std::string(t.symbol)).second) << "symbol twice";
      EXPECT_TRUE(files.insert(std::string(t.file)).second) << "file twice";
      EXPECT_EQ(UpperAscii(t.file), t.symbol) << "the class is named like its file";
      EXPECT_TRUE(IsStoredName(t.symbol));
    }
  }
}

TEST(Dictionary, EveryFieldIsAValidStoredField) {
  for (const TableDef* t : AllTables()) {
    SCOPED_TRACE(std::string(t->symbol));
    ASSERT_FALSE(t->fields.empty());
    std::set<std::string> names;
    for (const FieldDef& f : t->fields) {
      SCOPED_TRACE(std::string(f.name));
      EXPECT_TRUE(IsStoredName(f.name)) << "at most 10 characters, upper case";
      EXPECT_TRUE(names.insert(std::string(f.name)).second) << "field twice";
      switch (f.type) {
        case 'C':
          // Wider than 255 is legal: the width spills into the decimals byte.
          EXPECT_GE(f.len, 1);
          EXPECT_LE(f.len, 65535);
          EXPECT_EQ(f.dec, 0);
          break;
        case 'N':
          EXPECT_GE(f.len, 1);
          EXPECT_LE(f.len, 20);
          EXPECT_GE(f.dec, 0);
          // Decimals need the point and at least one digit before it.
          if (f.dec > 0) {
            EXPECT_LE(f.dec, f.len - 2);
          }
          break;
        case 'D':
          EXPECT_EQ(f.len, 8);
          EXPECT_EQ(f.dec, 0);
          break;
        case 'L':
          EXPECT_EQ(f.len, 1);
          EXPECT_EQ(f.dec, 0);
          break;
        case 'M':
          EXPECT_EQ(f.len, 10);
          EXPECT_EQ(f.dec, 0);
          break;
        default:
          ADD_FAILURE() << "type " << f.type;
      }
    }
  }
}

TEST(Dictionary, EveryKeyCompilesAndFitsACompoundIndexKey) {
  int tagsSeen = 0;
  for (const TableDef* t : AllTables()) {
    SCOPED_TRACE(std::string(t->symbol));
    EXPECT_EQ(t->tags.empty(), t->indexFile.empty()) << "an index list has a file and tags";
    const DescribedFields fields(*t);
    std::set<std::string> names;
    for (const TagDef& tag : t->tags) {
      SCOPED_TRACE(std::string(tag.name));
      ++tagsSeen;
      EXPECT_FALSE(tag.name.empty());
      EXPECT_LE(tag.name.size(), 10u);
      EXPECT_TRUE(names.insert(UpperAscii(tag.name)).second) << "tag twice";
      std::string error;
      const auto key = db::Expr::Compile(tag.keyExpr, &fields, nullptr, &error);
      ASSERT_TRUE(key.has_value()) << tag.keyExpr << ": " << error;
      // Every key is text but one: IVA's ALI_IVA orders by the rate itself.
      EXPECT_EQ(key->ResultType(), t->symbol == "IVA" && tag.name == "ALI_IVA" ? 'N' : 'C');
      EXPECT_GE(key->ResultWidth(), 1);
      EXPECT_LE(key->ResultWidth(), 240);
      if (!tag.forExpr.empty()) {
        const auto cond = db::Expr::Compile(tag.forExpr, &fields, nullptr, &error);
        ASSERT_TRUE(cond.has_value()) << tag.forExpr << ": " << error;
        EXPECT_EQ(cond->ResultType(), 'L');
      }
    }
  }
  EXPECT_EQ(tagsSeen, 218);
}

int KeyWidth(const char* table, const char* tagName) {
  const TableDef* t = FindTable(table);
  if (t == nullptr) return -1;
  const DescribedFields fields(*t);
  for (const TagDef& tag : t->tags) {
    if (UpperAscii(tag.name) == UpperAscii(tagName)) {
      const auto key = db::Expr::Compile(tag.keyExpr, &fields, nullptr, nullptr);
      return key ? key->ResultWidth() : -2;
    }
  }
  return -3;
}

TEST(Dictionary, KeyWidthsOfTheTrickyKeys) {
  struct Case {
    const char* table;
    const char* tag;
    int width;
  };
  const Case cases[] = {
      {"DOC", "FRIF", 217},           // the longest key, blanks in the text
      {"TODO", "OKACATD", 169},
      {"TODO", "PNPROT", 21},         // P_NOTA widened to 12
      {"BANKT", "BDES", 141},         // Upper() keeps the width
      {"ANAGRAFI", "TOTC", 14},       // Str(field) takes the field's width
      {"ANAGRAFI", "CLIRAG", 81},
      {"CRECORR", "DATA", 46},
      {"MOVIDOC", "CDATA", 26},       // Str(Val(x),15,0)
      {"MOVIDOC", "CPAGA", 39},       // SubStr(x,1,1)
      {"MOVIDOC", "APROV", 39},
      {"COMMESSE", "SUBPROT", 10},    // substr(NPROT,3) of a C 12
      {"TOACT", "rifact", 17},        // written in lower case
      {"COPA", "PROT", 13},
      {"RIBAFL", "TDATA", 59},
      {"VCORRISP", "SDATACOMP", 70},
      {"TSCONTI", "FORN", 111},
      {"ITEMS", "TFORDES", 91},
      {"DIST_V", "CODPRO", 60},
      {"S_VCORR", "COMP", 26},
      {"LOCK", "FILEREC", 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyWidth(c.table, c.tag), c.width) << c.table << " " << c.tag;
  }
}

// Field count, record length (deletion flag included) and tag count of
// every table. Existing data folders hold tables of exactly these shapes:
// a field or tag changed by mistake in the dictionary shows here, instead
// of the structure upgrade quietly rebuilding every workstation's files.
TEST(Dictionary, EveryTableHasItsKnownShape) {
  struct Case {
    const char* table;
    int fields;
    int recordLength;
    int tags;
  };
  const Case cases[] = {
      {"GUSES", 4, 96, 0},      {"OPER", 4, 147, 1},      {"S_BIL", 12, 264, 0},
      {"S_EXTRA", 9, 159, 0},   {"S_EXTRA2", 8, 136, 0},  {"S_FATT", 51, 1788, 0},
      {"S_FATT_C", 33, 1595, 0},{"S_GIACS", 14, 282, 0},  {"S_IVA_F", 7, 81, 0},
      {"S_LIBGIO", 11, 218, 0}, {"S_LISTEX", 8, 188, 0},  {"S_PNOTAD", 12, 103, 0},
      {"S_REGIVA", 12, 159, 0}, {"S_RIBA", 17, 298, 0},   {"S_RIVA", 10, 126, 0},
      {"S_STAT1", 12, 283, 0},  {"S_STAT2", 11, 224, 0},  {"S_VCORR", 20, 249, 3},
      {"NPRO", 2, 18, 0},       {"PARAC", 4, 53, 0},      {"ANAGRAFI", 55, 1477, 15},
      {"ANACON", 14, 296, 3},   {"IVA", 5, 50, 3},        {"ANAFATTP", 4, 57, 1},
      {"BANKT", 16, 452, 7},    {"CAUCON", 6, 77, 2},     {"CAUCON_S", 2, 32, 1},
      {"CAUSALTR", 2, 34, 2},   {"CECO", 3, 66, 1},       {"CODMERC", 2, 176, 1},
      {"CODTIP", 2, 176, 1},    {"CRECORR", 11, 186, 2},  {"GRUS", 1, 16, 1},
      {"ITEMS", 51, 824, 19},   {"PAGAMEN", 24, 222, 3},  {"PDC", 9, 137, 7},
      {"QSEDEAP", 3, 65, 3},    {"QTASEDE", 3, 65, 3},    {"TOACT", 17, 177, 1},
      {"TODO_C", 1, 21, 1},     {"TSCONTI", 9, 189, 6},   {"TSTAG", 3, 42, 1},
      {"COPA", 7, 165, 1},      {"DOC", 5, 318, 1},       {"EXTRIG", 15, 331, 1},
      {"GIACM", 9, 203, 1},     {"GIORMAG", 30, 350, 7},  {"LOCK", 3, 46, 2},
      {"MOVIDOC", 53, 966, 34}, {"PNOTAD", 14, 160, 5},   {"RIBAFL", 8, 114, 3},
      {"SPED", 14, 378, 1},     {"TCORR", 6, 67, 2},      {"TODO", 38, 722, 18},
      {"VCORRISP", 31, 457, 14}, {"TCODE", 4, 47, 2},     {"DIST", 9, 157, 2},
      {"DIST_V", 21, 405, 6},   {"COMMESSE", 11, 307, 8}, {"COMMVO", 13, 174, 2},
      {"COMMPA", 10, 168, 4},   {"COMMPA_V", 21, 405, 6}, {"EXTCOM", 15, 331, 1},
      {"MACCOP", 11, 266, 2},   {"MACCUT", 10, 205, 1},   {"STATIN", 6, 83, 2},
      {"STDETT", 24, 392, 2},   {"ADDLAV", 3, 34, 1},     {"REVIS", 7, 112, 1},
  };
  ASSERT_EQ(std::size(cases), 69u);
  for (const Case& c : cases) {
    const TableDef* t = FindTable(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    EXPECT_EQ(static_cast<int>(t->fields.size()), c.fields) << c.table;
    EXPECT_EQ(RecordLength(*t), c.recordLength) << c.table;
    EXPECT_EQ(static_cast<int>(t->tags.size()), c.tags) << c.table;
  }
}

TEST(Dictionary, FieldsTheOtherCodeReliesOn) {
  struct Case {
    const char* table;
    const char* field;
    int position;  // 1-based, where callers read by position
    char type;
    int len;
    int dec;
  };
  const Case cases[] = {
      {"MOVIDOC", "NOTE", 37, 'C', 300, 0},   // wider than 255
      {"OPER", "PSW", 3, 'C', 128, 0},        // a password hash fits whole
      {"OPER", "DIRITTI", 4, 'C', 1, 0},      // the rights letter apart
      {"S_FATT_C", "NPROT2", 23, 'C', 12, 0},  // a whole protocol
      {"S_FATT", "IBANPA", 50, 'C', 34, 0},    // the longest IBAN whole
      {"TODO", "P_NOTA", 13, 'C', 12, 0},
      {"EXTRIG", "NRIGA", 1, 'C', 17, 0},     // copies start after field 1
      {"EXTCOM", "NRIGA", 1, 'C', 17, 0},
      {"S_EXTRA2", "MASTRO", 3, 'C', 30, 0},  // read by position
      {"S_EXTRA2", "STRINO", 4, 'C', 30, 0},
      {"S_FATT_C", "COD_IVA", 15, 'C', 4, 0},
      {"IVA", "NAT", 5, 'C', 4, 0},
      {"PNOTAD", "ALIVA", 9, 'N', 2, 0},
      {"CECO", "SPEGE", 3, 'N', 5, 1},
      {"COMMPA", "COSTO_ULT", 7, 'N', 13, 2},
      {"MOVIDOC", "CODPA", 43, 'C', 7, 0},
      {"GIORMAG", "COMPROT", 7, 'C', 20, 0},
      {"ITEMS", "DEXT", 51, 'M', 10, 0},
      {"PARAC", "NVAL", 4, 'N', 14, 0},
  };
  for (const Case& c : cases) {
    const TableDef* t = FindTable(c.table);
    ASSERT_NE(t, nullptr) << c.table;
    const int i = FieldIndex(*t, c.field);
    ASSERT_EQ(i + 1, c.position) << c.table << "." << c.field;
    const FieldDef& f = t->fields[i];
    EXPECT_EQ(f.type, c.type) << c.table << "." << c.field;
    EXPECT_EQ(f.len, c.len) << c.table << "." << c.field;
    EXPECT_EQ(f.dec, c.dec) << c.table << "." << c.field;
  }
}

TEST(Dictionary, FoldersCopyFlagsAndLocking) {
  for (const TableDef* t : AllTables()) {
    SCOPED_TRACE(std::string(t->symbol));
    if (t->group == 1) {
      EXPECT_FALSE(t->copyToNewYear);
      const bool shared = t->symbol == "GUSES" || t->symbol == "OPER";
      EXPECT_EQ(t->folder, shared ? Folder::kData : Folder::kProgram);
      if (!shared) {
        EXPECT_TRUE(t->file.starts_with("s_"));
      }
    } else {
      EXPECT_EQ(t->folder, Folder::kYear);
    }
  }
  const std::set<std::string> notCopied = {"COPA", "DOC",    "EXTRIG", "GIACM",  "GIORMAG",
                                           "LOCK", "MOVIDOC", "PNOTAD", "RIBAFL", "SPED",
                                           "TCORR", "TODO",  "VCORRISP"};
  EXPECT_EQ(SymbolsWhere([](const TableDef& t) { return t.group > 1 && !t.copyToNewYear; }),
            notCopied);

  const std::set<std::string> explicitLocks = {
      "ANACON", "ANAFATTP", "ANAGRAFI", "BANKT",   "CAUSALTR", "CODMERC", "CODTIP",  "COPA",
      "CRECORR", "DIST",    "DIST_V",   "DOC",     "EXTRIG",   "GIACM",   "GIORMAG", "GRUS",
      "ITEMS",  "IVA",      "MOVIDOC",  "PAGAMEN", "PARAC",    "RIBAFL",  "SPED",    "TCORR",
      "TOACT",  "TODO",     "TSCONTI",  "TSTAG",   "VCORRISP"};
  ASSERT_EQ(explicitLocks.size(), 29u);
  EXPECT_EQ(SymbolsWhere([](const TableDef& t) { return t.locking == Locking::kNone; }),
            explicitLocks);

  EXPECT_EQ(SymbolsWhere([](const TableDef& t) { return !t.openCheck; }),
            (std::set<std::string>{"S_RIBA", "S_STAT2", "S_VCORR"}));
}

TEST(Dictionary, OnlyTheKnownTagsAreDescendingAndNoneHasAForCondition) {
  std::set<std::string> descending;
  for (const TableDef* t : AllTables()) {
    for (const TagDef& tag : t->tags) {
      if (!tag.ascending) descending.insert(std::string(t->symbol) + "." + std::string(tag.name));
      EXPECT_TRUE(tag.forExpr.empty()) << t->symbol << "." << tag.name;
    }
  }
  EXPECT_EQ(descending, (std::set<std::string>{"ANAGRAFI.TOTC", "ANAGRAFI.TOTF", "DIST_V.CODPRO",
                                                "COMMPA_V.CODPRO", "TCODE.TCODE"}));
}

TEST(Dictionary, TagOrderIsKept) {
  // The open check selects the first tag and the agenda counts tag positions.
  const TableDef* todo = FindTable("TODO");
  ASSERT_NE(todo, nullptr);
  ASSERT_EQ(todo->tags.size(), 18u);
  EXPECT_EQ(todo->tags[0].name, "DATA");
  EXPECT_EQ(todo->tags[12].name, "PNPROT");
  EXPECT_EQ(todo->tags[17].name, "RIFACT");
  const TableDef* qsedeap = FindTable("QSEDEAP");
  ASSERT_NE(qsedeap, nullptr);
  ASSERT_NE(FirstTag(*qsedeap), nullptr);
  EXPECT_EQ(FirstTag(*qsedeap)->name, "SEDE");
  EXPECT_EQ(FirstTag(*FindTable("ANAGRAFI"))->name, "NOME");
  EXPECT_EQ(FirstTag(*FindTable("NPRO")), nullptr);
  EXPECT_EQ(FindTable("MACCUT")->tags[0].name, "MACC");
  EXPECT_EQ(FindTable("GIORMAG")->tags[4].keyExpr, "FPROT+NEXTRIG+O");
}

TEST(Dictionary, LookupIgnoresCaseAndTheExtension) {
  const TableDef* anagrafi = FindTable("ANAGRAFI");
  ASSERT_NE(anagrafi, nullptr);
  EXPECT_EQ(FindTable("anagrafi"), anagrafi);
  EXPECT_EQ(FindTable("Anagrafi.TDZ"), anagrafi);
  ASSERT_NE(FindTable("CommVo.tdz"), nullptr);
  EXPECT_EQ(FindTable("CommVo.tdz")->file, "commvo");
  EXPECT_EQ(FindTable("MaccUt")->symbol, "MACCUT");
  EXPECT_EQ(FindTable("s_riba")->folder, Folder::kProgram);
  EXPECT_EQ(FindTable("nothing"), nullptr);
  EXPECT_EQ(FindTable(""), nullptr);
  EXPECT_EQ(FindTable(".tdz"), nullptr);
  EXPECT_EQ(FindTable("anagrafi.tdz.tdz"), nullptr);
}

TEST(Dictionary, FieldSpecsFollowTheDescription) {
  const TableDef* items = FindTable("ITEMS");
  ASSERT_NE(items, nullptr);
  const std::vector<db::FieldSpec> specs = FieldSpecs(*items);
  ASSERT_EQ(specs.size(), items->fields.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    EXPECT_EQ(specs[i].name, items->fields[i].name);
    EXPECT_EQ(specs[i].type, items->fields[i].type);
    EXPECT_EQ(specs[i].len, items->fields[i].len);
    EXPECT_EQ(specs[i].dec, items->fields[i].dec);
  }
  EXPECT_EQ(FieldIndex(*items, "codice"), 0);
  EXPECT_EQ(FieldIndex(*items, "NOPE"), -1);
  EXPECT_TRUE(HasMemo(*items));
  EXPECT_FALSE(HasMemo(*FindTable("MOVIDOC")));
}

}  // namespace dictionary_test
}  // namespace data
