// Contacts of a subject: places given under lock, the hundredth refused,
// deletion that renumbers or changes nothing, moves, the subject's phone
// and e-mail mirrored from its rows.
#include "registry/contacts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/text.h"
#include "registry/registry_test_support.h"

namespace registry {
namespace {

using testsupport::RegistryTest;
using Event = rt::RecordingSink::Event;

// Fixture with two subjects, one name being the beginning of the other, so that a scope matching
// only the prefix would show up in the tests.
class ContactsTest : public RegistryTest {
 protected:
  // ROSSI starts with a phone and an e-mail of its own, which the NMAILTEL tests expect to see
  // replaced, kept or blanked. Neither subject has contact rows yet.
  void SetUp() override {
    RegistryTest::SetUp();
    AddSubject("ROSSI", {{"TEL", "0123"}, {"EMAIL", "old@example.it"}});
    AddSubject("ROSSI MARIO");
  }
  // Descriptions of the subject's rows in place order, with their places.
  static std::vector<std::string> Rows(const char* nome) {
    // Reads through a table object of its own, so the cursor of the table under test stays put.
    ANACON t;
    std::vector<std::string> out;
    for (t.ScopeTo(nome); !t.Eof(); t.Skip(1)) out.push_back(t.P() + ":" + rt::RTrim(t.DESCRIZ()));
    return out;
  }
  // Saves a new row for ROSSI through SaveContact; `loaded` is empty because the new-row branch
  // does not use it.
  ContactSave Add(ANACON& t, const char* descriz, const char* tel = "", const char* email = "") {
    ContactValues v;
    v.descriz = descriz;
    v.tel = tel;
    v.email = email;
    return SaveContact(t, "ROSSI", true, v, {});
  }
};

TEST_F(ContactsTest, NewRowsTakeTheNextPlace) {
  // If this row at place 5 were counted for ROSSI, the first new row would get place 6 and not 1.
  AddContact("ROSSI MARIO", 5);
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  const ContactSave first = Add(t, "UFFICIO");
  EXPECT_TRUE(first.saved);
  // A new row sets lmodat even without a phone or e-mail.
  EXPECT_TRUE(first.lmodat);
  Add(t, "MAGAZZINO");
  EXPECT_EQ(Rows("ROSSI"), (std::vector<std::string>{" 1:UFFICIO", " 2:MAGAZZINO"}));
  EXPECT_TRUE(t.Locks().empty());
}

TEST_F(ContactsTest, TheHundredthRowIsRefused) {
  // These rows are added by the fixture's helper, not by SaveContact, so the refusal below is the
  // only warning recorded.
  for (int p = 1; p <= 99; ++p) AddContact("ROSSI", p);
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  EXPECT_FALSE(Add(t, "CENTO").saved);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il soggetto ha già 99 contatti: non è possibile inserirne altri."});
  // Counts the whole table: the refusal must leave no half-made record behind.
  EXPECT_EQ(t.CountLive(), 99u);
}

TEST_F(ContactsTest, ChangedPhoneOrEmailIsReported) {
  AddContact("ROSSI", 1, {{"DESCRIZ", "UFFICIO"}, {"TEL", "111"}, {"EMAIL", "a@b.it"}});
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  const ContactValues loaded = LoadContact(t);
  ContactValues v = loaded;
  // The type is neither phone nor e-mail, so the save succeeds without setting lmodat.
  v.tipo = "Persona";
  ContactSave s = SaveContact(t, "ROSSI", false, v, loaded);
  EXPECT_TRUE(s.saved);
  EXPECT_FALSE(s.lmodat);
  v.email = "c@d.it";
  // `loaded` is still the first reading, so the type counts as edited again. The stored type
  // already equals the typed one, and that must not be taken for a clash.
  s = SaveContact(t, "ROSSI", false, v, loaded);
  EXPECT_TRUE(s.lmodat);
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  EXPECT_EQ(rt::RTrim(t.TIPO()), "Persona");
  // Held by another workstation: nothing written.
  ANACON theirs;
  ASSERT_TRUE(theirs.ScopeTo("ROSSI"));
  // The lock belongs to another table object, which stands for the other workstation; it lasts
  // until `theirs` goes out of scope.
  ASSERT_TRUE(data::LOCKR(theirs));
  v.tipo = "Logistica";
  EXPECT_FALSE(SaveContact(t, "ROSSI", false, v, loaded).saved);
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  EXPECT_EQ(rt::RTrim(t.TIPO()), "Persona");
}

// Another workstation changes the phone of a contact open here: a save of
// the e-mail writes the e-mail alone and the phone stays theirs; a save of
// the phone too is a clash, named, that writes nothing and shows the stored
// phone; the next save goes through.
TEST_F(ContactsTest, AContactWritesOnlyWhatTheFormChangedAndNamesAClash) {
  AddContact("ROSSI", 1, {{"DESCRIZ", "UFFICIO"}, {"TEL", "111"}, {"EMAIL", "a@b.it"}});
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  const ContactValues loaded = LoadContact(t);
  {
    ANACON theirs;
    ASSERT_TRUE(theirs.ScopeTo("ROSSI"));
    ASSERT_EQ(data::UpdateRecord(theirs, [&](db::DbServer&) { return theirs.TEL("222"); }),
              data::WriteResult::kWritten);
  }
  ContactValues mine = loaded;
  mine.email = "c@d.it";
  EXPECT_TRUE(SaveContact(t, "ROSSI", false, mine, loaded).saved);
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  // The form never touched the phone, so writing back the loaded "111" here would undo the other
  // change.
  EXPECT_EQ(rt::RTrim(t.TEL()), "222");
  EXPECT_EQ(rt::RTrim(t.EMAIL()), "c@d.it");

  // Read afresh, so the second round starts from "222" and not from the first form's values.
  const ContactValues again = LoadContact(t);
  {
    ANACON theirs;
    ASSERT_TRUE(theirs.ScopeTo("ROSSI"));
    // The phone is changed on both sides, the fax only here. Only the phone may be named in the
    // warning, while the new fax must still appear in the form.
    ASSERT_EQ(data::UpdateRecord(theirs, [&](db::DbServer&) { return theirs.TEL("333") && theirs.FAX("999"); }),
              data::WriteResult::kWritten);
  }
  mine = again;
  mine.tel = "444";
  mine.note = "CHIAMARE";
  // Drops what was recorded so far, so the check below sees the clash warning alone.
  sink_.Clear();
  const ContactSave clash = SaveContact(t, "ROSSI", false, mine, again);
  EXPECT_FALSE(clash.saved);
  EXPECT_TRUE(clash.changedElsewhere);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il contatto è stato modificato da un altro operatore mentre era aperto qui.\r"
                                     "Il campo Telefono ora mostra il dato salvato: controllare e salvare di nuovo."});
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  // The note did not clash, yet it must stay unwritten too: one clashing field stops the whole
  // save.
  EXPECT_EQ(rt::RTrim(t.NOTE()), "") << "nothing written";
  EXPECT_EQ(clash.shown.tel, "333");
  EXPECT_EQ(clash.shown.fax, "999");
  EXPECT_EQ(clash.shown.note, "CHIAMARE");
  // With `stored` passed as loaded, only the note still differs, so nothing clashes and it is
  // written.
  EXPECT_TRUE(SaveContact(t, "ROSSI", false, clash.shown, clash.stored).saved);
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  EXPECT_EQ(LoadContact(t), clash.shown);
}

TEST_F(ContactsTest, DeletionRenumbersTheLaterRows) {
  // The place comes from the letter: 'C' - 'A' + 1 is 3.
  for (const char* d : {"A", "B", "C", "D"}) AddContact("ROSSI", static_cast<int>(d[0] - 'A' + 1), {{"DESCRIZ", d}});
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  t.Skip(1);  // B
  // The answer to the confirmation is queued before the call; a "no" must leave the four rows
  // alone.
  sink_.AnswerNext(false);
  EXPECT_FALSE(DeleteContact(t).deleted);
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  t.Skip(1);
  sink_.AnswerNext(true);
  const ContactDelete d = DeleteContact(t);
  EXPECT_TRUE(d.deleted);
  EXPECT_FALSE(d.lastGone);
  // C goes from 3 to 2 and D from 4 to 3, while A, before the deleted row, keeps its place.
  EXPECT_EQ(Rows("ROSSI"), (std::vector<std::string>{" 1:A", " 2:C", " 3:D"}));
}

TEST_F(ContactsTest, ALaterRowHeldElsewhereStopsTheDeletion) {
  for (const char* d : {"A", "B", "C"}) AddContact("ROSSI", static_cast<int>(d[0] - 'A' + 1), {{"DESCRIZ", d}});
  ANACON theirs;
  ASSERT_TRUE(theirs.ScopeTo("ROSSI"));
  // Holds C, the last row. Deleting A can lock A and B first and fails only at C, so this checks
  // that locks come before changes.
  theirs.GoBottom();
  ASSERT_TRUE(data::LOCKR(theirs));
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  sink_.AnswerNext(true);
  EXPECT_FALSE(DeleteContact(t).deleted);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il contatto è utilizzato da un altro operatore !\rRiprovare la cancellazione più tardi."});
  EXPECT_EQ(Rows("ROSSI"), (std::vector<std::string>{" 1:A", " 2:B", " 3:C"}));
  // The locks already obtained on A and B must be given back after the failure.
  EXPECT_TRUE(t.Locks().empty());
}

TEST_F(ContactsTest, MovesSwapPlacesAndStopAtTheEnds) {
  for (const char* d : {"A", "B", "C"}) AddContact("ROSSI", static_cast<int>(d[0] - 'A' + 1), {{"DESCRIZ", d}});
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  EXPECT_FALSE(MoveContact(t, -1));  // the first cannot go up
  EXPECT_TRUE(MoveContact(t, 1));
  // The cursor stays on the moved record, which is now second, so repeated moves carry the same
  // contact along.
  EXPECT_EQ(rt::RTrim(t.DESCRIZ()), "A");
  EXPECT_EQ(Rows("ROSSI"), (std::vector<std::string>{" 1:B", " 2:A", " 3:C"}));
  t.GoBottom();
  EXPECT_FALSE(MoveContact(t, 1));
  // The neighbour held elsewhere: nothing moves, no two rows share a place.
  ANACON theirs;
  ASSERT_TRUE(theirs.ScopeTo("ROSSI"));
  ASSERT_TRUE(data::LOCKR(theirs));  // B, first
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  // On A, now second; moving it up needs B, which is held.
  t.Skip(1);
  EXPECT_FALSE(MoveContact(t, -1));
  EXPECT_EQ(Rows("ROSSI"), (std::vector<std::string>{" 1:B", " 2:A", " 3:C"}));
  // One warning for the whole test: the two moves refused at the ends were silent.
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
}

TEST_F(ContactsTest, PhoneAndEmailComeFromTheFirstRowsHoldingThem) {
  AddContact("ROSSI", 1, {{"TEL", ""}, {"EMAIL", "primo@example.it"}});
  AddContact("ROSSI", 2, {{"TEL", "0456"}, {"EMAIL", "secondo@example.it"}});
  ANAGRAFI registry;
  ASSERT_TRUE(registry.FindNome("ROSSI"));
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  // Starts on the second row to show that the search begins at the top all the same and that the
  // cursor comes back here.
  t.Skip(1);
  NMAILTEL(t, registry, false);
  EXPECT_EQ(rt::RTrim(t.DESCRIZ()), "");  // the list keeps its row
  EXPECT_EQ(t.P(), " 2");
  ANAGRAFI check;
  ASSERT_TRUE(check.FindNome("ROSSI"));
  EXPECT_EQ(rt::RTrim(check.TEL()), "0456");
  // Row 1 has an e-mail but no phone, so the phone is row 2's "0456" while the e-mail stays row
  // 1's.
  EXPECT_EQ(rt::RTrim(check.EMAIL()), "primo@example.it");
  EXPECT_TRUE(registry.Locks().empty());  // taken for the change only
  // No rows: unchanged unless after a deletion, which blanks both.
  ANACON none;
  // ScopeTo succeeds even for a subject without rows. The registry table stays on ROSSI, so
  // ROSSI's record is the one kept and then blanked.
  ASSERT_TRUE(none.ScopeTo("ROSSI MARIO"));
  ASSERT_TRUE(registry.FindNome("ROSSI"));
  NMAILTEL(none, registry, false);
  ASSERT_TRUE(check.FindNome("ROSSI"));
  EXPECT_EQ(rt::RTrim(check.TEL()), "0456");
  NMAILTEL(none, registry, true);
  ASSERT_TRUE(check.FindNome("ROSSI"));
  EXPECT_EQ(rt::RTrim(check.TEL()), "");
  EXPECT_EQ(rt::RTrim(check.EMAIL()), "");
}

TEST_F(ContactsTest, TheMirrorIsNotWrittenWithoutTheSubjectsLock) {
  AddContact("ROSSI", 1, {{"TEL", "999"}});
  ANAGRAFI theirs, registry;
  ASSERT_TRUE(theirs.FindNome("ROSSI"));
  // Locks the registry record, not the contact: the rows can be read, but the copy cannot be
  // written.
  ASSERT_TRUE(data::LOCKR(theirs));
  ASSERT_TRUE(registry.FindNome("ROSSI"));
  ANACON t;
  ASSERT_TRUE(t.ScopeTo("ROSSI"));
  NMAILTEL(t, registry, false);
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  ANAGRAFI check;
  ASSERT_TRUE(check.FindNome("ROSSI"));
  // The value from SetUp is still there; "999" was found but not stored.
  EXPECT_EQ(rt::RTrim(check.TEL()), "0123");
}

}  // namespace
}  // namespace registry
