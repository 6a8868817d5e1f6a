// The registry window's rules on its table: tabs, quick searches and the
// deletion of a subject with its yearly totals and contacts.
#include "registry/anagrafica_logic.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "data/datatable.h"
#include "data/lockr.h"
#include "platform/rt/text.h"
#include "registry/anacon.h"
#include "registry/contacts.h"
#include "registry/registry_test_support.h"
#include "registry/subject_save.h"

namespace registry {
namespace {

using testsupport::RegistryTest;
using Event = rt::RecordingSink::Event;

// Two subjects where one name begins the other, each with two contacts and two yearly totals. The
// starting counts are therefore 2 subjects, 4 contacts and 4 totals, and a deletion that matched
// by prefix would show up in them.
class DeletionTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    AddSubject("ROSSI", {{"T1", "X"}});
    AddSubject("ROSSI MARIO", {{"T1", "X"}});
    for (const char* nome : {"ROSSI", "ROSSI MARIO"}) {
      AddContact(nome, 1);
      AddContact(nome, 2);
      AddTotal(nome, "2022");
      AddTotal(nome, "2023");
    }
  }
  // ASSERT_ macros return from the function they stand in, which is why this helper returns void;
  // a failure here is recorded but does not by itself stop SetUp.
  static void AddTotal(const char* nome, const char* anno) {
    std::unique_ptr<data::DataTable> t = data::OpenTable("ANAFATTP");
    ASSERT_TRUE(t->Append());
    t->PutText("NOME", nome);
    t->PutText("ANNO", anno);
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // Opens a fresh handle for each count, so the scope and position of the test's own handles have
  // no influence.
  static size_t Live(const char* symbol) { return data::OpenTable(symbol)->CountLive(); }
};

TEST_F(DeletionTest, DeletesTheSubjectWithItsRowsOnly) {
  ANAGRAFI t;
  ApplyTab(t, Kind::kCustomers);
  ASSERT_EQ(rt::RTrim(t.NOME()), "ROSSI");
  // The question is asked inside DeleteSubject, so the answer has to be queued before the call.
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteSubject(t, Kind::kCustomers), DeleteOutcome::kDeleted);
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{"Il soggetto sarà cancellato,\rconfermi?"});
  EXPECT_EQ(rt::RTrim(t.NOME()), "ROSSI MARIO");  // the list moves on
  // One of 2 subjects is left, and 2 of 4 rows in each dependent table, all belonging to the
  // longer name.
  EXPECT_EQ(Live("ANAGRAFI"), 1u);
  EXPECT_EQ(Live("ANACON"), 2u);
  EXPECT_EQ(Live("ANAFATTP"), 2u);
  ANACON c;
  EXPECT_TRUE(c.ScopeTo("ROSSI MARIO"));
  EXPECT_FALSE(c.Eof());
  // A successful deletion must also leave no lock behind on the caller's handle.
  EXPECT_TRUE(t.Locks().empty());
}

TEST_F(DeletionTest, NothingIsDeletedWithoutASubject) {
  AddSubject("", {});  // a record of blank name must never be reached
  AddContact("", 1);
  ANAGRAFI t;
  ApplyTab(t, Kind::kCustomers);
  // Seeks "XZZZ", which begins no key, and so leaves the table past its end.
  SeekName(t, Kind::kCustomers, "ZZZ");
  ASSERT_TRUE(t.Eof());
  EXPECT_EQ(DeleteSubject(t, Kind::kCustomers), DeleteOutcome::kNoSubject);
  // The two subjects of the fixture plus the blank one; likewise 4 + 1 contacts below. No answer
  // is queued, since the call must return before it asks anything.
  EXPECT_EQ(Live("ANAGRAFI"), 3u);
  EXPECT_EQ(Live("ANACON"), 5u);
}

TEST_F(DeletionTest, MovementsRefuseAndSitesAskForTheWarehouse) {
  {
    std::unique_ptr<data::DataTable> m = data::OpenTable("MOVIDOC");
    ASSERT_TRUE(m->Append());
    m->PutText("NOME", "ROSSI MARIO");
    ASSERT_TRUE(m->Commit());
    m->Unlock();
  }
  ANAGRAFI t;
  ASSERT_TRUE(t.FindNome("ROSSI"));  // "ROSSI MARIO" has the movement, not "ROSSI"
  sink_.AnswerNext(false);
  // The kind passed changes just the wording of the question; the current subject is the same
  // ROSSI that the customer view lists.
  EXPECT_EQ(DeleteSubject(t, Kind::kSites), DeleteOutcome::kCancelled);
  EXPECT_EQ(sink_.Texts(Event::Question), std::vector<std::string>{"Il magazzino sarà cancellato,\rconfermi?"});
  ASSERT_TRUE(t.FindNome("ROSSI MARIO"));
  // No answer is queued here because the check for movements comes before the question.
  EXPECT_EQ(DeleteSubject(t, Kind::kCustomers), DeleteOutcome::kHasMovements);
  EXPECT_EQ(sink_.Texts(Event::Error),
            std::vector<std::string>{"Il soggetto ha dei movimenti correlati,\rimpossibile effettuare la cancellazione"});
  EXPECT_EQ(Live("ANAGRAFI"), 2u);
}

TEST_F(DeletionTest, ARowHeldElsewhereStopsEverything) {
  ANACON theirs;
  ASSERT_TRUE(theirs.ScopeTo("ROSSI"));
  // Holding the last contact makes the refusal come late, when the subject and its totals are
  // already locked. The test thus covers the release of locks as well as the refusal.
  theirs.GoBottom();
  ASSERT_TRUE(data::LOCKR(theirs));
  ANAGRAFI t;
  ASSERT_TRUE(t.FindNome("ROSSI"));
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteSubject(t, Kind::kAll), DeleteOutcome::kInUse);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il soggetto è utilizzato da un altro operatore !\rRiprovare la cancellazione più tardi."});
  EXPECT_EQ(Live("ANAGRAFI"), 2u);
  EXPECT_EQ(Live("ANACON"), 4u);
  EXPECT_EQ(Live("ANAFATTP"), 4u);
  EXPECT_TRUE(t.Locks().empty());
  // The subject's own record held: refused as well.
  data::UNLOCKR(theirs);
  ANAGRAFI holder;
  ASSERT_TRUE(holder.FindNome("ROSSI"));
  ASSERT_TRUE(data::LOCKR(holder));
  sink_.AnswerNext(true);
  // This time the very first lock is refused, before totals or contacts are opened.
  EXPECT_EQ(DeleteSubject(t, Kind::kAll), DeleteOutcome::kInUse);
  EXPECT_EQ(Live("ANAGRAFI"), 2u);
}

// The same with the rows held by another process (another workstation's
// program), not by another handle of this one.
TEST_F(DeletionTest, RowsHeldByAnotherProcessStopTheDeletionAndTheSave) {
  // `ready` carries one byte from child to parent once the locks are taken or refused; `done`
  // carries one byte back to let the child end. The two processes thus run in a fixed order
  // without sleeping.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  // The fork comes before the parent opens its own tables in this test, so each process works
  // through handles it opened itself.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ANAGRAFI subject;
    ANACON contact;
    const bool held = subject.FindNome("ROSSI") && data::LOCKR(subject) && contact.ScopeTo("ROSSI") &&
                      contact.GoBottom() && data::LOCKR(contact);
    char c = held ? 'y' : 'n';
    // The child blocks in read() with its locks held until the parent writes to `done`. It leaves
    // through _exit so that it runs neither the rest of the test nor the parent's exit handlers.
    if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) != 1) _exit(2);
    _exit(held ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ANAGRAFI t;
  ASSERT_TRUE(t.FindNome("ROSSI"));
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteSubject(t, Kind::kAll), DeleteOutcome::kInUse);
  SubjectFields f = LoadFields(t);
  // A changed field gives the refused save something to lose; the city is checked to be still
  // blank further down.
  f.citta = "ROMA";
  EXPECT_EQ(SaveSubject(t, f, LoadFlags(t), true), SaveOutcome::kInUse);
  ANACON contacts;
  ASSERT_TRUE(contacts.ScopeTo("ROSSI"));
  sink_.AnswerNext(true);
  // The child holds the subject's record and its last contact, and the deletion of a contact must
  // be refused too.
  EXPECT_FALSE(DeleteContact(contacts).deleted);
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  // Waiting for the child to end guarantees that its locks are gone before the last deletion is
  // tried. Exit code 0 means it held both locks, 1 that it did not, 2 that a pipe failed.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Live("ANAGRAFI"), 2u);
  EXPECT_EQ(Live("ANACON"), 4u);
  EXPECT_EQ(Live("ANAFATTP"), 4u);
  ASSERT_TRUE(t.FindNome("ROSSI"));
  EXPECT_EQ(rt::RTrim(t.CITTA()), "");
  // Once the other process has ended, its locks are gone.
  sink_.AnswerNext(true);
  EXPECT_EQ(DeleteSubject(t, Kind::kAll), DeleteOutcome::kDeleted);
  EXPECT_EQ(Live("ANACON"), 2u);
}

// The same text gives different hits by view: "RO" finds ROSSI among the customers, but ROMANI,
// which sorts earlier, among all subjects.
TEST_F(RegistryTest, QuickSearchesSeekTheBeginningOfTheKey) {
  AddSubject("ROSSI", {{"T1", "X"}, {"PIVA", "00488410010"}});
  AddSubject("ROMANI", {{"T2", "X"}, {"PIVA", "00743110157"}});
  AddSubject("BIANCHI", {{"T1", "X"}});
  ANAGRAFI t;
  ApplyTab(t, Kind::kCustomers);
  EXPECT_EQ(rt::RTrim(t.NOME()), "BIANCHI");
  SeekName(t, Kind::kCustomers, "RO");
  EXPECT_EQ(rt::RTrim(t.NOME()), "ROSSI");  // ROMANI is no customer
  ApplyTab(t, Kind::kAll);
  SeekName(t, Kind::kAll, "RO");
  EXPECT_EQ(rt::RTrim(t.NOME()), "ROMANI");
  // Starting from the customer view shows that SeekVat drops its scope: ROMANI, found by "007", is
  // not in that view.
  ApplyTab(t, Kind::kCustomers);
  SeekVat(t, "007");
  EXPECT_EQ(rt::RTrim(t.NOME()), "ROMANI");  // all subjects by VAT number
  SeekVat(t, "9");
  EXPECT_TRUE(t.Eof());
  EXPECT_EQ(KindOf("F"), Kind::kSuppliers);
  EXPECT_EQ(KindOf("x"), Kind::kAll);
  EXPECT_EQ(KindLetter(kTabs[TabIndex(Kind::kSites)].kind), 'S');
}

}  // namespace
}  // namespace registry
