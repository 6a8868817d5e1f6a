// ACLOCK: only the operator's lock notes go, and only where the year folder
// has its LOCK index.
#include "shell/aclock.h"

#include <gtest/gtest.h>

#include "data/strufilapp.h"
#include "platform/db/dbserver.h"
#include "shell/shell_tables.h"
#include "shell/shell_test_util.h"

namespace aclock_test {

class AclockTest : public shell::shelltest::ShellTest {
 protected:
  void Note(const std::string& op, const std::string& file, double recno) {
    db::DbServer t;
    ASSERT_TRUE(t.OpenIn(year_.path(), "lock"));
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.FieldPut("OPERATORE", op));
    ASSERT_TRUE(t.FieldPut("FILE", file));
    ASSERT_TRUE(t.FieldPut("NREC", recno));
    ASSERT_TRUE(t.Commit());
  }
  std::vector<std::string> Operators() {
    std::vector<std::string> out;
    db::DbServer t;
    EXPECT_TRUE(t.OpenIn(year_.path(), "lock", true, true));
    for (t.GoTop(); !t.Eof(); t.Skip(1)) out.push_back(std::get<std::string>(t.FieldGet("OPERATORE")));
    return out;
  }
  testing_support::TempDir year_;
};

TEST_F(AclockTest, RemovesEveryNoteOfTheOperatorOnly) {
  std::string error;
  ASSERT_TRUE(shell::EnsureTable(*data::FindTable("LOCK"), year_.path(), &error)) << error;
  Note("Mario", "anagrafi.tdz", 3);
  Note("Anna", "anagrafi.tdz", 4);
  Note("Mario", "movidoc.tdz", 10);
  Note("Mariolino", "movidoc.tdz", 11);
  Note("Mario", "articoli.tdz", 7);

  EXPECT_EQ(shell::ACLOCK("Mario", "MAINWINDOW", year_.path(), data_.path()), 0);
  EXPECT_EQ(Operators(), (std::vector<std::string>{"Anna           ", "Mariolino      "}));
  EXPECT_EQ(shell::ACLOCK("Nessuno", "SELANNO", year_.path(), data_.path()), 0);
  EXPECT_EQ(Operators().size(), 2u);
  EXPECT_TRUE(EventsLog().empty());
}

TEST_F(AclockTest, ANoteThatCannotBeDeletedIsLogged) {
  std::string error;
  ASSERT_TRUE(shell::EnsureTable(*data::FindTable("LOCK"), year_.path(), &error)) << error;
  Note("Mario", "anagrafi.tdz", 3);
  Note("Mario", "movidoc.tdz", 10);
  db::DbServer other;  // another workstation holds the second note's record
  ASSERT_TRUE(other.OpenIn(year_.path(), "lock"));
  ASSERT_TRUE(other.RLock(2));

  EXPECT_EQ(shell::ACLOCK("Mario", "SELANNO", year_.path(), data_.path()), 1);
  EXPECT_EQ(Operators().size(), 1u);
  EXPECT_NE(EventsLog().find("Archivio Lock, Impossibile rimuovere Mario : movidoc.tdz >SELANNO"),
            std::string::npos);
}

TEST_F(AclockTest, AYearFolderWithoutTheLockIndexIsLeftAlone) {
  ASSERT_TRUE(db::DbServer::Create(year_.file("lock.tdz"), data::FieldSpecs(*data::FindTable("LOCK"))).ok());
  Note("Mario", "anagrafi.tdz", 3);
  EXPECT_EQ(shell::ACLOCK("Mario", "MAINWINDOW", year_.path(), data_.path()), 0);
  EXPECT_EQ(Operators().size(), 1u);
  EXPECT_EQ(shell::ACLOCK("Mario", "MAINWINDOW", "", data_.path()), 0);
}

}  // namespace aclock_test
