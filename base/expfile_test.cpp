/*
 * Runs EXPFILE on real folders under a temporary one, with a recording sink in place of message
 * boxes. The sink gives the answer queued by AnswerNext and keeps the messages, so a test can
 * check the result, the disk and what the user was told.
 */
#include "base/expfile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/rt/messages.h"
#include "platform/testing/tempdir.h"

namespace expfile_test {

using Event = rt::RecordingSink::Event;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

class ExpfileTest : public ::testing::Test {
 protected:
  // Asks the file system directly, so that the checks do not lean on the code under test.
  bool IsDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  TempDir tmp_;
  // Must stay above scoped_, which refers to it: members are built in this order and destroyed in
  // reverse.
  rt::RecordingSink sink_;
  rt::ScopedMessageSink scoped_{sink_};
};

TEST_F(ExpfileTest, EmptyFolder) {
  // Two blanks count as no folder, since NativePath trims the text.
  EXPECT_FALSE(shell::EXPFILE(false, "  ", "", ""));
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Indicare la destinazione del file di esportazione dati !"});
}

TEST_F(ExpfileTest, ExistingFolderWithOrWithoutTrailingSeparator) {
  EXPECT_TRUE(shell::EXPFILE(false, tmp_.path(), "", ""));
  EXPECT_TRUE(shell::EXPFILE(false, tmp_.path().substr(0, tmp_.path().size() - 1), "", ""));
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(ExpfileTest, MissingFolderAsksAndCreatesEveryLevel) {
  sink_.AnswerNext(false);
  EXPECT_FALSE(shell::EXPFILE(false, tmp_.path() + "a/b", "", ""));
  EXPECT_FALSE(IsDir(tmp_.path() + "a"));
  ASSERT_EQ(sink_.Entries().size(), 1u);  // No: no further message
  EXPECT_EQ(sink_.Entries()[0].text, "La cartella selezionata non esiste.\rVuoi crearla immediatamente ?");

  sink_.AnswerNext(true);
  // The same folder in its stored Windows form, now with Yes: both missing levels are made.
  EXPECT_TRUE(shell::EXPFILE(false, tmp_.path() + "a\\b\\", "", ""));
  EXPECT_TRUE(IsDir(tmp_.path() + "a/b"));
}

TEST_F(ExpfileTest, MissingDrive) {
  for (const char* folder : {"q:\\export", "/no-such-top-level/export"}) {
    sink_.Clear();
    // The question comes before the check of the first level, so Yes is needed to reach the error.
    sink_.AnswerNext(true);
    EXPECT_FALSE(shell::EXPFILE(false, folder, "", "")) << folder;
    EXPECT_EQ(sink_.Texts(Event::Error),
              std::vector<std::string>{"L'unità disco selezionata\rnon è presente nel sistema !"});
  }
}

TEST_F(ExpfileTest, CopiesWithExactlyOneSeparator) {
  ASSERT_TRUE(testing_support::WriteFileBytes(tmp_.file("src.csv"), "1;2\r\n"));
  ASSERT_EQ(::mkdir(tmp_.file("out").c_str(), 0777), 0);
  EXPECT_TRUE(shell::EXPFILE(true, tmp_.path() + "out/", tmp_.file("src.csv"), "dest.csv"));
  EXPECT_EQ(ReadFileBytes(tmp_.file("out/dest.csv")), "1;2\r\n");
  // Different content under the same name shows that the second copy replaces the first.
  ASSERT_TRUE(testing_support::WriteFileBytes(tmp_.file("src.csv"), "new"));
  EXPECT_TRUE(shell::EXPFILE(true, tmp_.path() + "out", tmp_.file("src.csv"), "dest.csv"));  // replaced
  EXPECT_EQ(ReadFileBytes(tmp_.file("out/dest.csv")), "new");
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(ExpfileTest, CopyFailure) {
  // The folder exists, so the missing source alone makes this fail; the message still names the
  // target.
  EXPECT_FALSE(shell::EXPFILE(true, tmp_.path(), tmp_.file("missing.csv"), "dest.csv"));
  EXPECT_EQ(sink_.Texts(Event::Error), std::vector<std::string>{"Non è possibile creare il file dest.csv"});
}

}  // namespace expfile_test
