#include "documents/store/proposed_entry_note.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/folders.h"
#include "base/globals.h"
#include "data/record_write.h"
#include "pdf/output_file.h"
#include "platform/rt/text.h"
#include "platform/testing/processes.h"
#include "records/documents_test_support.h"
#include "shell/guses.h"

namespace documents {
namespace {

// A sales invoice waiting for its entry (record 1) and one entered (record 2),
// with the entries proposed from the documents.
class ProposedEntryNoteTest : public testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"MOVIDOC"});
    shell::Glob().settings.autoC = true;
    for (const char* entry : {"", "7"}) {
      MOVIDOC t;
      ASSERT_EQ(data::AppendRecord(t,
                                   [&](db::DbServer&) {
                                     return t.CAUSALE("BVF") && t.NUMDOC(rt::PadL("6", kDocNumberWidth)) &&
                                            t.DATADOC(rt::Date::FromYmd(2024, 3, 5)) && t.NOME("NERI SNC") &&
                                            t.IMPORTO(122) && t.PNOTA(entry);
                                   }),
                data::WriteResult::kWritten);
    }
  }

  // The notes a program of its own leaves of the proposals of `recnos`, standing when it ends.
  void EndedProgramLeaves(const std::vector<uint32_t>& recnos) {
    const std::string year = folders_.year;
    ASSERT_EQ(testing_support::RunTogether(1,
                                           [&](int) {
                                             for (const uint32_t r : recnos) {
                                               if (NoteProposedEntry(year, r).empty()) return 1;
                                             }
                                             return 0;
                                           }),
              std::vector<int>{0});
  }
};

// Told once, and only what an ended program left standing of a document
// that still waits for its entry; a proposal still standing in a program at
// work, or answered, tells nothing.
TEST_F(ProposedEntryNoteTest, TheNextStartTellsOnceTheDocumentsEndedProgramsLeftOutOfTheBooks) {
  const std::string standing = NoteProposedEntry(folders_.year, 1);
  ASSERT_FALSE(standing.empty());
  const std::string answered = NoteProposedEntry(folders_.year, 1);
  DropProposedEntryNote(answered);
  EXPECT_FALSE(std::filesystem::exists(answered));
  ASSERT_NO_FATAL_FAILURE(EndedProgramLeaves({1, 2}));

  const std::vector<std::string> told = EntriesLeftByEndedPrograms();
  ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_THAT(told[0], ::testing::StartsWith("Fattura n° 6 del 05/03/24 - NERI SNC non è nei registri contabili"));
  EXPECT_THAT(told[0], ::testing::HasSubstr("'Documenti > Vendite', aprendolo (F3) e salvandolo (F5)"));
  EXPECT_THAT(EntriesLeftByEndedPrograms(), ::testing::IsEmpty());
  EXPECT_TRUE(std::filesystem::exists(standing)) << "the note of a proposal still standing";
}

// A note damaged on disk tells nothing, and the start carries on: one
// whose record number no table can have (or none) goes; one whose owner's
// process number no system gives cannot be known ended, and stays.
TEST_F(ProposedEntryNoteTest, ADamagedNoteTellsNothing) {
  const std::string data = shell::WithSlash(shell::Glob().dataFolder);
  const std::string me = shell::SessionIdentity();
  const std::string host = me.substr(0, me.rfind(':'));
  const struct {
    std::string owner, recno;
    bool goes;
  } notes[] = {{host + ":999999999", "99999999999999999999999", true},
               {host + ":999999999", "1x", true},
               {host + ":999999999", "", true},
               {host + ":99999999999999999999999", "1", false}};
  for (const auto& n : notes) {
    const std::string path = data + "movimento_proposto_damaged.txt";
    ASSERT_TRUE(pdf::WriteWorkNote(path, "zubo+ movimento contabile proposto",
                                   {{"owner", n.owner}, {"folder", folders_.year}, {"recno", n.recno}}));
    EXPECT_THAT(EntriesLeftByEndedPrograms(), ::testing::IsEmpty()) << n.owner << " " << n.recno;
    EXPECT_EQ(std::filesystem::exists(path), !n.goes) << n.owner << " " << n.recno;
  }
}

}  // namespace
}  // namespace documents
