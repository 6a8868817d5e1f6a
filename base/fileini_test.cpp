/*
 * Tests FILEINI and the list functions RWVALINI and RWVALINI2 on files in temporary folders. Where
 * the layout of the file matters, the bytes on disk are compared, so a write that disturbs other
 * lines is caught even if the value reads back well.
 */
#include "base/fileini.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/globals.h"
#include "base/rwvalini.h"
#include "platform/testing/tempdir.h"

namespace fileini_test {

using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

TEST(FileiniTest, ReadWriteAndExtension) {
  TempDir tmp;
  ASSERT_TRUE(WriteFileBytes(tmp.file("FtPar.INI"), "; kept\r\n[FTP]\r\nIP = 10.0.0.1 \r\nport=21x\r\n"));
  shell::FILEINI ini(tmp.path() + "ftpar");  // ".ini" added, case of the name found
  EXPECT_EQ(ini.Path(), tmp.path() + "FtPar.INI");
  EXPECT_EQ(ini.GETSTRING("ftp", "ip"), "10.0.0.1");
  EXPECT_EQ(ini.GETSTRING("ftp", "missing"), "");
  EXPECT_EQ(ini.GETSTRING("nosection", "ip"), "");
  // Only the leading digits of "21x" count.
  EXPECT_EQ(ini.GETNUMBER("ftp", "port"), 21);
  EXPECT_EQ(ini.GETNUMBER("ftp", "missing"), 0);
  EXPECT_TRUE(ini.WRITESTRING("Ftp", "usr", "città"));
  // The section is found as [FTP] despite the "Ftp" of the call, and the new key goes to its end.
  // The "à" is stored as the single byte e0, its code in Windows-1252.
  EXPECT_EQ(ReadFileBytes(tmp.file("FtPar.INI")), "; kept\r\n[FTP]\r\nIP = 10.0.0.1 \r\nport=21x\r\nusr=citt\xe0\r\n");
  EXPECT_EQ(shell::FILEINI(tmp.path() + "other.cfg").Path(), tmp.path() + "other.cfg");
  // The dot in "sub.d" is part of the folder, so the name still gets its extension.
  EXPECT_EQ(shell::FILEINI(tmp.path() + "sub.d\\name").Path(), tmp.path() + "sub.d/name.ini");
}

TEST(FileiniTest, ValuesAreCutAt1023Characters) {
  TempDir tmp;
  shell::FILEINI ini(tmp.file("long.ini"));
  const std::string longValue(1500, 'x');
  // WRITESTRING passes on all 1500 characters; it is GETSTRING that cuts.
  ASSERT_TRUE(ini.WRITESTRING("S", "K", longValue));
  EXPECT_EQ(ini.GETSTRING("S", "K"), std::string(1023, 'x'));
}

TEST(FileiniTest, WriteFailureIsReported) {
  shell::FILEINI ini("/nonexistent-folder/zubo.ini");
  EXPECT_FALSE(ini.WRITESTRING("S", "K", "v"));
  EXPECT_FALSE(ini.Error().empty());
}

TEST(RwvaliniTest, ReadAndWriteLists) {
  TempDir tmp;
  const std::string file = tmp.file("t.ini");
  bool ok = false;
  EXPECT_TRUE(shell::RWVALINI2(file, true, {{"A", "k1", "  uno  "}, {"B", "k2", "due"}}, &ok).empty());
  EXPECT_TRUE(ok);
  // Results come in the order of the request, with "" in the place of a missing key, so a caller
  // can match them by position.
  EXPECT_EQ(shell::RWVALINI2(file, false, {{"a", "K1", ""}, {"b", "k2", ""}, {"c", "none", ""}}),
            (std::vector<std::string>{"uno", "due", ""}));
  // An empty value empties the key.
  shell::RWVALINI2(file, true, {{"A", "k1", "   "}});
  EXPECT_EQ(testing_support::ReadFileBytes(file), "[A]\r\nk1=\r\n[B]\r\nk2=due\r\n");
  // A value that would break the file refuses the whole list.
  shell::RWVALINI2(file, true, {{"B", "k2", "tre"}, {"A", "k1", "a\r\nb"}}, &ok);
  EXPECT_FALSE(ok);
  // The good entry came first in the refused list: had it been written before the bad one was
  // found, this would read "tre".
  EXPECT_EQ(shell::RWVALINI2(file, false, {{"B", "k2", ""}}), std::vector<std::string>{"due"});
}

TEST(RwvaliniTest, LocalAndSharedFiles) {
  TempDir tmp;
  shell::GlobalsGuard guard;
  shell::Glob().programFolder = tmp.path();
  shell::Glob().dataFolder = tmp.path() + "data/";
  ASSERT_TRUE(WriteFileBytes(tmp.file("zubo.ini"), "[Term]\r\nAutoIt=2\r\n"));
  ASSERT_EQ(::mkdir(tmp.file("data").c_str(), 0777), 0);
  ASSERT_TRUE(WriteFileBytes(tmp.file("data/Zubo.ini"), "[MSede]\r\nAltriR= fax \r\n"));
  // The second argument picks the file: false the one in the program folder, true the one in the
  // data folder.
  EXPECT_EQ(shell::RWVALINI(false, false, {{"Term", "AutoIt", ""}}), std::vector<std::string>{"2"});
  EXPECT_EQ(shell::RWVALINI(false, true, {{"MSede", "AltriR", ""}}), std::vector<std::string>{"fax"});
  shell::RWVALINI(true, true, {{"Srv", "Ut", "1"}});
  // The blanks around "fax" are still there: reading trims the value, but writing another section
  // leaves the line as it was.
  EXPECT_EQ(ReadFileBytes(tmp.file("data/Zubo.ini")), "[MSede]\r\nAltriR= fax \r\n[Srv]\r\nUt=1\r\n");
}

}  // namespace fileini_test
