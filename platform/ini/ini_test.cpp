#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <functional>
#include <optional>

#include "platform/ini/ini_file.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace ini_file_test {

using ini::IniDocument;
using ini::IniFile;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A file with most of what the reader must cope with: text before the first
// section, blanks, quotes, comments, a line without "=", a repeated key, a
// repeated section spelt another way, and Windows-1252 bytes.
const char kSample[] =
    "; settings\r\n"
    "top=outside\r\n"
    "[Srv]\r\n"
    "TotLo=2MARIO\r\n"
    "  Spaced  =   some value   \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"x\r\n"
    "Empty=\r\n"
    "NoEquals line\r\n"
    ";Commented=1\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "Euro=\x80 5\r\n"
    "\r\n"
    "[Citt\xE0]\r\n"
    "Chiave=\xE0\r\n"
    "[srv]\r\n"
    "Later=yes\r\n";

TEST(IniFileRead, ValuesAsThePrivateProfileReaderGivesThem) {
  TempDir dir;
  const std::string path = dir.file("zubo.ini");
  ASSERT_TRUE(WriteFileBytes(path, kSample));
  const IniFile ini(path);
  const std::string missing = "<missing>";
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"Srv", "TotLo", "2MARIO"},
      {"SRV", "totlo", "2MARIO"},
      {" Srv ", " TotLo ", "2MARIO"},
      {"Srv", "spaced", "some value"},
      {"Srv", "Quoted", "  padded  "},
      {"Srv", "Single", "x"},
      {"Srv", "Half", "\"x"},
      {"Srv", "Empty", ""},
      {"Srv", "dup", "first"},
      {"Srv", "Euro", "\u20AC 5"},
      {"CITT\u00C0", "chiave", "\u00E0"},
      {"Srv", "Later", "yes"},
      {"Srv", "NoEquals line", missing},
      {"Srv", ";Commented", missing},
      {"Srv", "top", missing},
      {"Srv", "Chiave", missing},
      {"Nowhere", "TotLo", missing},
      {"", "top", missing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.GetString(c.section, c.key, missing), c.expected) << c.section << " / " << c.key;
  }
  EXPECT_EQ(ini.GetString("Nowhere", "TotLo"), "");
}

TEST(IniFileRead, ToleratesLfLineEndsByteOrderMarkAndMissingFile) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file("lf.ini"), "[A]\nk = citt\xE0\nlast=1"));
  ASSERT_TRUE(WriteFileBytes(dir.file("bom.ini"), "\xEF\xBB\xBF[A]\nk = citt\xC3\xA0\n"));
  EXPECT_EQ(IniFile(dir.file("lf.ini")).GetString("a", "K"), "citt\u00E0");
  EXPECT_EQ(IniFile(dir.file("lf.ini")).GetString("a", "last"), "1");
  EXPECT_EQ(IniFile(dir.file("bom.ini")).GetString("a", "K"), "citt\u00E0");
  EXPECT_EQ(IniFile(dir.file("none.ini")).GetString("A", "k"), "");
  EXPECT_EQ(IniFile(dir.file("none.ini")).GetNumber("A", "k"), 0);
  EXPECT_TRUE(IniFile(dir.file("none.ini")).Sections().empty());
}

TEST(IniFileRead, NumbersAreWholeAndLocaleFree) {
  TempDir dir;
  const std::string path = dir.file("n.ini");
  ASSERT_TRUE(WriteFileBytes(path,
                             "[N]\r\na=2.5\r\nb= 12 \r\nc=abc\r\nd=55zz\r\ne=-7\r\nf=0x1F\r\ng='42'\r\n"
                             "h=+3\r\ni=99999999999999999999999\r\nj=\r\nk=2,9\r\n"));
  const IniFile ini(path);
  const std::pair<const char*, long> cases[] = {
      {"a", 2},  {"b", 12}, {"c", 0},       {"d", 55}, {"e", -7}, {"f", 31},
      {"g", 42}, {"h", 3},  {"i", LONG_MAX}, {"j", 0},  {"k", 2},  {"missing", 0},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(ini.GetNumber("n", key), expected) << key;
}

TEST(IniFileRead, SectionsAndKeysInFileOrderAsSpelt) {
  TempDir dir;
  const std::string path = dir.file("zubo.ini");
  ASSERT_TRUE(WriteFileBytes(path, kSample));
  const IniFile ini(path);
  EXPECT_THAT(ini.Sections(), testing::ElementsAre("Srv", "Citt\u00E0"));
  EXPECT_THAT(ini.Keys("SRV"), testing::ElementsAre("TotLo", "Spaced", "Quoted", "Single", "Half", "Empty",
                                                    "dup", "Euro", "Later"));
  EXPECT_THAT(ini.Keys("citt\u00C0"), testing::ElementsAre("Chiave"));
  EXPECT_TRUE(ini.Keys("Nowhere").empty());
}

// Each change starts from `initial` (no file when absent) and must leave
// exactly `expected` on disk (no file when absent).
struct WriteCase {
  const char* name;
  std::optional<std::string> initial;
  std::function<bool(IniFile&)> change;
  std::optional<std::string> expected;
};

TEST(IniFileWrite, ChangesKeepEveryOtherLineAndWriteCp1252WithCrLf) {
  const WriteCase cases[] = {
      {"existing key keeps its spelling and spacing", "[Srv]\r\nTotLo = old\r\n",
       [](IniFile& f) { return f.WriteString("SRV", "totlo", "new"); }, "[Srv]\r\nTotLo = new\r\n"},
      {"new key before the blank lines that end its section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
       [](IniFile& f) { return f.WriteString("a", "z", "3"); }, "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"new key in a repeated section goes to its first occurrence", "[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n",
       [](IniFile& f) { return f.WriteString("A", "z", "3"); }, "[A]\r\nx=1\r\nz=3\r\n[B]\r\n[a]\r\ny=2\r\n"},
      {"new section at the end", "; c\r\n[A]\r\nx=1\r\n",
       [](IniFile& f) { return f.WriteString("New", "k", "v"); }, "; c\r\n[A]\r\nx=1\r\n[New]\r\nk=v\r\n"},
      {"missing file is created", std::nullopt, [](IniFile& f) { return f.WriteString("S", " k ", "v w"); },
       "[S]\r\nk=v w\r\n"},
      {"LF file rewritten with CR LF, comments and stray lines kept", "top\n[A]\n; note\nx=1\nraw line\n[B]\ny=2",
       [](IniFile& f) { return f.WriteString("A", "x", "2"); },
       "top\r\n[A]\r\n; note\r\nx=2\r\nraw line\r\n[B]\r\ny=2\r\n"},
      {"Windows-1252 bytes on disk", std::nullopt,
       [](IniFile& f) { return f.WriteString("Citt\u00E0", "Prezzo", "\u20AC 5 \u00E0"); },
       "[Citt\xE0]\r\nPrezzo=\x80 5 \xE0\r\n"},
      {"accented names match across cases", "[CITT\xC0]\r\nK=1\r\n",
       [](IniFile& f) { return f.WriteString("citt\u00E0", "k", "2"); }, "[CITT\xC0]\r\nK=2\r\n"},
      {"UTF-8 file with a mark is stored as Windows-1252", "\xEF\xBB\xBF[A]\nx=\xC3\xA0\n",
       [](IniFile& f) { return f.WriteString("A", "y", "1"); }, "[A]\r\nx=\xE0\r\ny=1\r\n"},
      {"empty value empties the key", "[A]\r\nx=1\r\n", [](IniFile& f) { return f.WriteString("A", "x", ""); },
       "[A]\r\nx=\r\n"},
      {"delete key removes every line of it", "[A]\r\nx=1\r\ny=2\r\nX=3\r\n",
       [](IniFile& f) { return f.DeleteKey("a", "x"); }, "[A]\r\ny=2\r\n"},
      {"delete section removes it with its comments", "[A]\r\nx=1\r\n; c\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n",
       [](IniFile& f) { return f.DeleteSection("A"); }, "[B]\r\ny=2\r\n"},
      {"deleting from a missing file creates nothing", std::nullopt,
       [](IniFile& f) { return f.DeleteKey("A", "x"); }, std::nullopt},
      {"deleting what is not there writes nothing", "[A]\nx=1\n",
       [](IniFile& f) { return f.DeleteSection("B") && f.DeleteKey("A", "y"); }, "[A]\nx=1\n"},
  };
  for (const WriteCase& c : cases) {
    TempDir dir;
    const std::string path = dir.file("zubo.ini");
    if (c.initial) {
      ASSERT_TRUE(WriteFileBytes(path, *c.initial)) << c.name;
    }
    IniFile ini(path);
    EXPECT_TRUE(c.change(ini)) << c.name << ": " << ini.Error();
    EXPECT_EQ(ini.Error(), "") << c.name;
    if (c.expected) {
      EXPECT_EQ(ReadFileBytes(path), *c.expected) << c.name;
    } else {
      EXPECT_FALSE(Exists(path)) << c.name;
    }
  }
}

TEST(IniFileWrite, ValuesReadBackAsWritten) {
  TempDir dir;
  IniFile ini(dir.file("zubo.ini"));
  const char* values[] = {"", "plain", "\u20AC 1.234,50", "\u00E0\u00E8\u00E9\u00EC\u00F2\u00F9", "a=b;c", "[x]"};
  for (const char* v : values) {
    ASSERT_TRUE(ini.WriteString("S", "k", v)) << ini.Error();
    EXPECT_EQ(ini.GetString("s", "K"), v);
  }
}

TEST(IniFileWrite, RefusesNamesAndValuesThatWouldBreakTheFile) {
  TempDir dir;
  const std::string path = dir.file("zubo.ini");
  const std::string before = "[A]\r\nx=1\r\n";
  ASSERT_TRUE(WriteFileBytes(path, before));
  IniFile ini(path);
  const std::array<std::array<const char*, 3>, 8> cases = {{
      {"A", "x", "1\r\n[Srv]\r\nTotLo=2X"},
      {"A", "x", "1\nmore"},
      {"A", "x=y", "1"},
      {"A", ";x", "1"},
      {"A", "[x", "1"},
      {"A]", "x", "1"},
      {" ", "x", "1"},
      {"A", "", "1"},
  }};
  for (const auto& [section, key, value] : cases) {
    EXPECT_FALSE(ini.WriteString(section, key, value)) << section << "/" << key;
    EXPECT_NE(ini.Error(), "");
  }
  EXPECT_EQ(ReadFileBytes(path), before);
}

TEST(IniFileWrite, FailureIsReportedNotThrown) {
  TempDir dir;
  IniFile inMissingFolder(dir.file("no/such/folder/zubo.ini"));
  EXPECT_FALSE(inMissingFolder.WriteString("A", "x", "1"));
  EXPECT_THAT(inMissingFolder.Error(), testing::HasSubstr("zubo.ini"));
  EXPECT_EQ(inMissingFolder.GetString("A", "x"), "");

  // A file in a folder the process may read and not write; root, whom
  // permissions do not bind, tries it as another user.
  const std::string folder = dir.file("ro");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(WriteFileBytes(folder + "/zubo.ini", "[A]\r\nx=1\r\n"));
  ASSERT_TRUE(WriteFileBytes(folder + "/zubo.ini.lock", ""));
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const int failed = testing_support::RunUnprivileged([&folder] {
    if (::access(folder.c_str(), W_OK) == 0) return 10;  // the folder must not be writable
    IniFile readOnly(folder + "/zubo.ini");
    if (readOnly.WriteString("A", "x", "2")) return 1;
    if (readOnly.Error().empty()) return 2;
    if (readOnly.GetString("A", "x") != "1") return 3;
    return 0;
  });
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(failed, 0) << "1: written, 2: no error told, 3: the old value not read back, 10: folder writable";
  EXPECT_EQ(ReadFileBytes(folder + "/zubo.ini"), "[A]\r\nx=1\r\n");
}

TEST(IniFileWrite, NewFilesAreNotWorldWritableAndRewritesKeepTheMode) {
  TempDir dir;
  const mode_t saved = ::umask(022);
  IniFile created(dir.file("a.ini"));
  EXPECT_TRUE(created.WriteString("A", "x", "1"));
  ::umask(0);
  IniFile open(dir.file("b.ini"));
  EXPECT_TRUE(open.WriteString("A", "x", "1"));
  ::umask(saved);
  EXPECT_EQ(ModeOf(dir.file("a.ini")), 0640u);
  EXPECT_EQ(ModeOf(dir.file("a.ini.lock")), 0640u);
  EXPECT_EQ(ModeOf(dir.file("b.ini")), 0660u);

  ASSERT_EQ(::chmod(dir.file("a.ini").c_str(), 0600), 0);
  EXPECT_TRUE(created.WriteString("A", "x", "2"));
  EXPECT_EQ(ModeOf(dir.file("a.ini")), 0600u);
}

TEST(IniFileUpdate, CommitsAllChangesOnceOrNone) {
  TempDir dir;
  const std::string path = dir.file("zubo.ini");
  ASSERT_TRUE(WriteFileBytes(path, "[Srv]\r\nTotLo=\r\n"));
  IniFile ini(path);

  const auto takeFlag = [](const std::string& holder) {
    return [holder](IniDocument& doc) {
      if (!doc.GetString("Srv", "TotLo").empty()) return false;
      doc.WriteString("Srv", "TotLo", holder);
      doc.WriteString("Srv", "Since", "today");
      return true;
    };
  };
  EXPECT_TRUE(ini.Update(takeFlag("2MARIO")));
  EXPECT_FALSE(ini.Update(takeFlag("3ANNA")));
  EXPECT_EQ(ini.Error(), "");
  EXPECT_EQ(ReadFileBytes(path), "[Srv]\r\nTotLo=2MARIO\r\nSince=today\r\n");

  EXPECT_FALSE(ini.Update([](IniDocument& doc) {
    doc.WriteString("Srv", "TotLo", "");
    return false;
  }));
  EXPECT_EQ(ini.GetString("Srv", "TotLo"), "2MARIO");

  EXPECT_TRUE(ini.Update([](IniDocument& doc) { return !doc.GetString("Srv", "TotLo").empty(); }));
  EXPECT_EQ(ReadFileBytes(path), "[Srv]\r\nTotLo=2MARIO\r\nSince=today\r\n");
}

}  // namespace ini_file_test
