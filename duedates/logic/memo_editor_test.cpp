#include "duedates/logic/memo_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <utility>

#include "data/record_write.h"
#include "duedates/core/toact.h"
#include "duedates/logic/logic_test_support.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"

namespace duedates {
namespace {

using testsupport::D;
using Event = rt::RecordingSink::Event;

// Nine days after the 1 March due dates that AddEntry and AddCarried store, and inside the working
// year 2024 passed to the editors. A new memo proposes the day after it and a settlement proposes
// the day itself.
const rt::Date kToday = D(2024, 3, 10);

// What an edit must not write back: the state, the amount, the flow, the
// day and the document's number and date.
struct StoredRow {
  // Holds the state letter, or the word "deleted" that Row puts here, so a deleted record can't
  // compare equal to an open one with the same amounts.
  std::string ok;
  double amount = 0;
  std::string flow;
  // The defaults for day and document are those AddCarried stores, so StoredRow{"A", 100, ""}
  // describes an untouched carried copy completely. Changing the dates or number in AddCarried
  // means changing them here too.
  std::string day = "01/03/24";
  std::string document = "12/2024 31/01/24";
  friend bool operator==(const StoredRow&, const StoredRow&) = default;
  friend std::ostream& operator<<(std::ostream& os, const StoredRow& r) {
    return os << r.ok << " " << r.amount << " " << r.flow << " " << r.day << " " << r.document;
  }
};

class MemoEditorTest : public testsupport::LogicTest {
 protected:
  // Text is trimmed before it goes in, so the padding of fixed-width fields doesn't count as a
  // change: a stored "        12/2024" dated 31 January compares as "12/2024 31/01/24".
  static StoredRow Row(const TODO& t) {
    return {t.Deleted() ? "deleted" : rt::AllTrim(t.OK()), t.IMPORTO(), rt::AllTrim(t.NFLUP()), rt::DTOC(t.DATA()),
            rt::AllTrim(t.NDOC()) + " " + rt::DTOC(t.DATADOC())};
  }
  void SetUp() override {
    LogicTest::SetUp();
    // The categories the tests use are listed: FINDCAT asks nothing.
    Add("TODO_C", [](data::DataTable& t) { return t.PutText("CAT", "Ri.Ba."); });
    Add("TODO_C", [](data::DataTable& t) { return t.PutText("CAT", "Tasse"); });
  }
  // Adds an open due date of 1 March 2024 and returns its record number. The setters are chained
  // with &&, so a refused write stops the chain and `more` runs last, free to overwrite the state,
  // as the view test does with kSettled.
  uint32_t AddEntry(const std::function<bool(TODO&)>& more) {
    return AddDue([&](TODO& t) { return t.OK(kOpen) && t.DATA(D(2024, 3, 1)) && more(t); });
  }
  // A document's open due date of 100,00 and the copy the new year's
  // creation carried into 2025: the records of both.
  std::pair<uint32_t, uint32_t> AddCarried() {
    // One lambda fills both years, which keeps the two records identical field by field. N_PROT is
    // what makes this a document's due date; the journal entry test further down sets P_NOTA
    // without it.
    const auto due = [](TODO& t) {
      return t.OK(kOpen) && t.DATA(D(2024, 3, 1)) && t.N_PROT("         123") && t.SOGGETTO("ROSSI") &&
             t.CAT("Ri.Ba.") && t.IMPORTO(100) && t.NDOC("        12/2024") && t.DATADOC(D(2024, 1, 31));
    };
    // Braces evaluate from left to right, so the 2024 record is written first and stands first in
    // the pair.
    return {AddDue(due), AddDue(due, YearFolder("2025"))};
  }
  size_t Count() {
    return All([](TODO& t) { return t.RecNo(); }).size();
  }
  // Another workstation, a process of its own, changes the due date
  // `recno` under its lock; whether it was written.
  static bool ChangedElsewhere(uint32_t recno, const std::function<bool(TODO&)>& change) {
    return testing_support::RunTogether(1, [&](int) {
             TODO other;
             return other.GoTo(recno) && data::UpdateRecord(other, [&](db::DbServer&) { return change(other); }) ==
                                             data::WriteResult::kWritten
                        ? 0
                        : 1;
           }) == std::vector<int>{0};
  }
  // The due dates of both years as stored, byte for byte, memos included.
  std::string Disk() {
    std::string bytes;
    // The folders and files are read in a fixed order, so two results can be compared directly.
    // Files that don't exist are skipped, which lets a test that never added 2025 use this as
    // well.
    for (const std::string& folder : {folders_.year, YearFolder("2025")}) {
      for (const char* file : {"todo.tdz", "todo.fpt"}) {
        if (std::filesystem::exists(folder + file)) bytes += testing_support::ReadFileBytes(folder + file);
      }
    }
    return bytes;
  }
};

TEST_F(MemoEditorTest, ANewMemoOpensEmptyAndIsWrittenOnceThenUpdated) {
  TODO todo;
  // No GoTo comes first: in mode 'N' the editor has no record to read. The `true` is the automatic
  // accounting setting, seen below as pnota being on for the new memo.
  MemoEditor editor(todo, 'N', kToday, true, "2024");
  EXPECT_EQ(editor.Caption(), "Inserimento scadenza");
  // The day after kToday, 10 March, not the day itself.
  EXPECT_EQ(editor.Values().data, D(2024, 3, 11));
  EXPECT_EQ(editor.Values().ora, "");
  EXPECT_EQ(editor.DirectionCaption(), "Pagamento ");
  EXPECT_TRUE(editor.DirectionEnabled());
  EXPECT_EQ(editor.RecurrenceCaption(), "Nessuna");
  EXPECT_FALSE(editor.SettlementDateEnabled());
  EXPECT_TRUE(editor.Values().pnota);
  editor.ToggleDirection();
  EXPECT_EQ(editor.DirectionCaption(), "Incasso ");
  editor.ToggleDirection();
  EXPECT_EQ(editor.DirectionCaption(), "Pagamento ");
  editor.Values().azione = "Pagare affitto";
  editor.Values().cat = "Ri.Ba.";
  // Typed with stray blanks on both sides. The check below finds it trimmed and right-aligned to
  // 15 characters, the same shape as the stored "        12/2024".
  editor.Values().ndoc = "  123 ";
  editor.Values().importo = 500;
  ASSERT_TRUE(editor.Save());
  EXPECT_TRUE(editor.LOK());
  EXPECT_EQ(editor.Mode(), 'M');
  editor.Values().importo = 600;
  // The first Save moved the editor to mode 'M' and left it on the record it wrote, so this one
  // updates that record. If it appended again, Count would give 2 and the amount 600 would sit
  // beside a memo of 500.
  ASSERT_TRUE(editor.Save());
  ASSERT_EQ(Count(), 1u);
  TODO check({}, true, true);
  check.GoTop();
  EXPECT_EQ(check.OK(), "A");
  EXPECT_EQ(check.TIPO(), "0");
  EXPECT_EQ(rt::AllTrim(check.N_PROT()), "");
  EXPECT_EQ(check.RBOK(), "N");
  EXPECT_EQ(check.NDOC(), "            123");
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 600);
  EXPECT_TRUE(check.PAGA());
  // Neither Save may ask or tell anything. The category is one that SetUp lists, so the offer to
  // list it doesn't arise.
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(MemoEditorTest, EditingADocumentsDueDateKeepsItsReferences) {
  // The protocol, journal reference and RBOK "G" are fields the dialog values don't carry. They
  // are set here so the checks can prove that an edit leaves them as stored.
  const uint32_t recno = AddEntry([](TODO& t) {
    return t.N_PROT("         123") && t.P_NOTA("          77") && t.SOGGETTO("ROSSI") && t.CAT("Ri.Ba.") &&
           t.RBOK("G") && t.IMPORTO(100) && t.NDOC("        12/2024");
  });
  TODO todo;
  todo.GoTo(recno);
  MemoEditor editor(todo, 'M', kToday, false, "2024");
  EXPECT_EQ(editor.Caption(), "Modifica scadenza");
  EXPECT_TRUE(editor.DocumentFieldsFixed());
  EXPECT_FALSE(editor.DirectionEnabled());
  editor.Values().importo = 90;
  // Setting a period turns TIPO to "1" on saving, with the period and multiplier in PERIO and
  // MULTI.
  editor.SetRecurrence("Mesi", 3);
  EXPECT_EQ(editor.RecurrenceCaption(), "3 Mesi");
  ASSERT_TRUE(editor.Save());
  TODO check({}, true, true);
  check.GoTo(recno);
  EXPECT_EQ(check.N_PROT(), "         123");
  EXPECT_EQ(check.P_NOTA(), "          77");
  EXPECT_EQ(check.RBOK(), "G");
  EXPECT_EQ(check.NDOC(), "        12/2024");
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 90);
  EXPECT_EQ(check.TIPO(), "1");
  EXPECT_EQ(rt::RTrim(check.PERIO()), "Mesi");
  EXPECT_EQ(check.MULTI(), 3);
}

// A due date the new year's creation copied is one instalment: the amount
// typed reaches the copy, the date moved by hand stays this copy's.
TEST_F(MemoEditorTest, AnEditReachesTheCopyInTheNextYearButForItsDate) {
  AddYear("2025");
  const auto [recno, copy] = AddCarried();
  TODO todo;
  todo.GoTo(recno);
  MemoEditor editor(todo, 'M', kToday, false, "2024");
  editor.Values().importo = 90;
  // Two changes in one Save with different reach: 90 goes to the 2025 copy as well, while 15 March
  // stays on the 2024 record, leaving the copy on 1 March.
  editor.Values().data = D(2024, 3, 15);
  ASSERT_TRUE(editor.Save());
  TODO check(YearFolder("2025"), true, true);
  check.GoTo(copy);
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 90);
  EXPECT_EQ(check.DATA(), D(2024, 3, 1));
  EXPECT_TRUE(sink_.Entries().empty());
}

TEST_F(MemoEditorTest, ARecordHeldElsewhereIsNeitherEditedNorSettled) {
  const uint32_t recno = AddEntry([](TODO& t) { return t.IMPORTO(100); });
  TODO other;
  other.GoTo(recno);
  ASSERT_TRUE(other.RLock());
  for (const char mode : {'M', 'K'}) {
    SCOPED_TRACE(mode);
    TODO todo;
    todo.GoTo(recno);
    MemoEditor editor(todo, mode, kToday, false, "2024");
    editor.Values().importo = 1;
    const bool closes = editor.Save();
    // A settlement refused for the lock returns true and its box closes, although nothing was
    // written. Callers therefore can't read true as proof of a write.
    EXPECT_EQ(closes, mode == 'K');  // an edit stays open to be saved again
    EXPECT_FALSE(editor.LOK());
  }
  const auto warnings = sink_.Texts(Event::Warning);
  // The sink isn't cleared between the rounds, so two means one warning for each mode.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("La scadenza è aperta da un altro operatore !"), std::string::npos);
  TODO check({}, true, true);
  check.GoTo(recno);
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 100);
  EXPECT_EQ(check.OK(), "A");
}

// The dialog of "Modifica" stands open while another workstation, a
// process of its own, settles, presents, lowers, moves, redates or
// renumbers with its document, recategorises or deletes the due date:
// the save is refused naming what changed, not a byte is written in either
// year, and the editor shows the due date as it now stands with the
// clerk's typing (a settled one as it stands, only viewed); the amount
// both changed is named.
TEST_F(MemoEditorTest, AnEditOfADueDateChangedElsewhereMeanwhileIsRefusedAndShowsItAsItStands) {
  AddYear("2025");
  // `told` is the fragment that names the change, and `both` the ending added when the clerk and
  // the other workstation changed the same field. Here that is the amount alone, typed as 90 by
  // the clerk and lowered to 60 elsewhere.
  struct Case {
    const char* what;
    std::function<data::WriteResult(TODO&)> elsewhere;
    const char* told;
    char modeAfter;
    const char* both = "";
  };
  // Wraps a field change in a locked update. `change` is captured by value because the returned
  // function outlives this call. The deletion case can't use it, as it goes through DeleteRecord.
  const auto update = [](std::function<bool(TODO&)> change) {
    return [change](TODO& t) { return data::UpdateRecord(t, [&](db::DbServer&) { return change(t); }); };
  };
  const Case cases[] = {
      {"settled", update([](TODO& t) { return t.OK(kSettled) && t.DATA_OK(D(2024, 3, 9)); }),
       "è stata evasa il 09/03/2024", 'V'},
      {"presented", update([](TODO& t) { return t.RBOK("G") && t.NFLUP("2400001"); }),
       "è stata presentata in banca con il flusso 2400001", 'M'},
      {"lowered", update([](TODO& t) { return t.IMPORTO(60); }), "l'importo è passato da € 100,00 a € 60,00", 'M',
       "\rCambiati da entrambi: l'importo. Restano come scritti qui e sono salvati solo salvando di nuovo."},
      {"moved", update([](TODO& t) { return t.DATA(D(2024, 3, 4)); }), "il giorno è passato dal 01/03/2024 al 04/03/2024",
       'M'},
      {"its document redated", update([](TODO& t) { return t.DATADOC(D(2024, 1, 30)); }),
       "la data del documento è passata dal 31/01/2024 al 30/01/2024", 'M'},
      {"its document renumbered", update([](TODO& t) { return t.NDOC("        13/2024"); }),
       "il numero del documento è passato da \"12/2024\" a \"13/2024\"", 'M'},
      {"given another category and recurrence",
       update([](TODO& t) { return t.CAT("Tasse") && t.TIPO("1") && t.PERIO("Mesi") && t.MULTI(1); }),
       "la categoria è passata da \"Ri.Ba.\" a \"Tasse\", la ricorrenza è passata da \"Nessuna\" a \"1 Mese\"", 'M'},
      {"deleted", [](TODO& t) { return data::DeleteRecord(t); }, "è stata eliminata", 'M'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh pair of records, so a settled or deleted one doesn't affect the next.
    // The earlier pairs stay in the files, and Disk covers them too.
    const auto [recno, copy] = AddCarried();
    TODO todo;
    todo.GoTo(recno);
    MemoEditor editor(todo, 'M', kToday, false, "2024");
    editor.Values().importo = 90;
    editor.Values().azione = "Sollecitare";
    // Runs once the editor has read the record and the clerk has typed. A child that fails ends
    // the test here, before a Save that would have nothing to refuse.
    ASSERT_EQ(testing_support::RunTogether(1,
                                           [&](int) {
                                             TODO other;
                                             return other.GoTo(recno) &&
                                                            c.elsewhere(other) == data::WriteResult::kWritten
                                                        ? 0
                                                        : 1;
                                           }),
              std::vector<int>{0});
    // The snapshot is taken after the other process has written and before Save, so any later
    // difference can come only from the editor.
    TODO before({}, true, true);
    ASSERT_TRUE(before.GoTo(recno));
    const StoredRow stood = Row(before);
    const std::string bytes = Disk();
    ASSERT_FALSE(bytes.empty());
    sink_.Clear();
    EXPECT_FALSE(editor.Save()) << "the dialog stays open";
    const std::vector<std::string> told = sink_.Texts(Event::Warning);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("La scadenza del 01/03/2024 è stata cambiata da un altro operatore: " + std::string(c.told)),
              std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find("non è stata salvata"), std::string::npos) << told[0];
    // The typing survives when the due date is still open. A settled one is shown as stored and
    // can only be viewed, and a deleted one has no current values to merge with.
    const bool typingKept = c.modeAfter == 'M' && std::string(c.what) != "deleted";
    if (typingKept) {
      EXPECT_TRUE(told[0].ends_with(": la scadenza è mostrata com'è ora, con quanto cambiato qui." +
                                    std::string(c.both)))
          << told[0];
    }
    EXPECT_TRUE(editor.Reread());
    EXPECT_FALSE(editor.LOK());
    EXPECT_EQ(editor.Mode(), c.modeAfter);
    TODO check({}, true, true);
    ASSERT_TRUE(check.GoTo(recno));
    // The row gives a readable difference when it fails; the byte comparison after it also catches
    // fields the row leaves out, such as the action or the note.
    EXPECT_EQ(Row(check), stood) << "nothing written";
    EXPECT_TRUE(Disk() == bytes) << "not a byte written";
    TODO next(YearFolder("2025"), true, true);
    ASSERT_TRUE(next.GoTo(copy));
    EXPECT_EQ(Row(next), (StoredRow{"A", 100, ""})) << "the copy follows nothing";
    if (std::string(c.what) != "deleted") {
      // In the lowered case the record holds 60 but the editor keeps the typed 90. In the settled
      // case it drops the 90 and shows the stored 100, and the typed action gives way to the empty
      // stored one.
      EXPECT_EQ(editor.Values().importo, typingKept ? 90 : check.IMPORTO());
      EXPECT_EQ(editor.Values().azione, typingKept ? "Sollecitare" : "");
      EXPECT_EQ(editor.Values().data, check.DATA());
      EXPECT_EQ(editor.Values().datadoc, check.DATADOC());
      EXPECT_EQ(rt::AllTrim(editor.Values().ndoc), rt::AllTrim(check.NDOC()));
      EXPECT_EQ(editor.Values().cat, rt::RTrim(check.CAT()));
      EXPECT_EQ(editor.RecurrenceCaption(), rt::AllTrim(check.TIPO()) == "1" ? "1 Mese" : "Nessuna");
    }
  }
}

// Refused once, the edit keeps the clerk's typing over the due date as it
// now stands: saved again, it writes only what the clerk changed (the
// amount both changed among them), every other field as the other
// workstation left it, a blank number still blank.
TEST_F(MemoEditorTest, AnEditRefusedForAChangeElsewhereIsSavedAgainWithOnlyTheClerksFields) {
  const uint32_t recno = AddEntry([](TODO& t) { return t.IMPORTO(100) && t.CAT("Tasse"); });
  TODO todo;
  todo.GoTo(recno);
  MemoEditor editor(todo, 'M', kToday, false, "2024");
  editor.Values().importo = 90;
  editor.Values().azione = "Sollecitare";
  // Of the three fields changed here the clerk touched just the amount, so category and note must
  // come through from the record while 90 stays over 60.
  ASSERT_TRUE(ChangedElsewhere(
      recno, [](TODO& t) { return t.IMPORTO(60) && t.CAT("Ri.Ba.") && t.M_NOTE("Chiamato il cliente"); }));
  EXPECT_FALSE(editor.Save());
  EXPECT_DOUBLE_EQ(editor.Values().importo, 90);
  EXPECT_EQ(editor.Values().azione, "Sollecitare");
  EXPECT_EQ(editor.Values().cat, "Ri.Ba.");
  EXPECT_EQ(editor.Values().note, "Chiamato il cliente");
  sink_.Clear();
  // Goes through because the refusal made the record as it now stands the new basis for
  // comparison. Saving again is the clerk's consent to put 90 over the other workstation's 60.
  EXPECT_TRUE(editor.Save());
  EXPECT_TRUE(sink_.Entries().empty());
  TODO check({}, true, true);
  check.GoTo(recno);
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 90);
  EXPECT_EQ(rt::RTrim(check.AZIONE()), "Sollecitare");
  EXPECT_EQ(rt::AllTrim(check.CAT()), "Ri.Ba.");
  EXPECT_EQ(rt::RTrim(check.M_NOTE()), "Chiamato il cliente");
  EXPECT_EQ(check.OK(), "A");
  // Blank differs from zero or an empty value. Writing back every field of the dialog would store
  // a 0 in MULTI and so lose the blank; these three stay blank because the clerk didn't change
  // them.
  for (const char* untouched : {"MULTI", "DATA_OK", "ORA"}) EXPECT_TRUE(check.FieldBlank(untouched)) << untouched;
}

// A journal entry's due date (no document behind it) and its copy carried
// into 2025, the copy held by another workstation (a process of its own):
// the settlement is refused naming the copy, not a byte written in either
// year; once let go, both years' copies are settled alike.
TEST_F(MemoEditorTest, ASettlementHoldsTheCopyOfAJournalEntrysDueDateFirst) {
  AddYear("2025");
  const auto due = [](TODO& t) {
    return t.OK(kOpen) && t.DATA(D(2024, 3, 1)) && t.P_NOTA("         777") && t.SOGGETTO("ROSSI") &&
           t.IMPORTO(100) && t.DATADOC(D(2024, 1, 31));
  };
  const uint32_t recno = AddDue(due);
  const uint32_t copy = AddDue(due, YearFolder("2025"));
  // Opens a new table and editor on each call, so the second attempt starts from a fresh reading
  // and nothing is left open from the refused one.
  const auto settle = [&] {
    TODO todo;
    todo.GoTo(recno);
    MemoEditor editor(todo, 'K', kToday, false, "2024");
    return editor.Save();
  };
  {
    const std::string before = Disk();
    const std::string folder = YearFolder("2025");
    testing_support::HoldingProcess other([&]() -> std::shared_ptr<void> {
      auto t = std::make_shared<TODO>(folder);
      // Locks the 2025 copy by its own record number and hands the open table back, which keeps
      // the lock for as long as the holder lives. The 2024 record stays free, so the refusal can
      // come only from the copy.
      return t->IsOpen() && t->RLock(copy) ? t : nullptr;
    });
    // Without the hold in place the settlement would succeed and the checks below would fail for
    // the wrong reason.
    ASSERT_TRUE(other.ready());
    EXPECT_FALSE(settle());
    const auto told = sink_.Texts(Event::Warning);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].starts_with("La scadenza del 01/03/2024 (€ 100,00) del documento, nell'agenda dell'anno "
                                    "2025, è utilizzata da"))
        << told[0];
    EXPECT_TRUE(told[0].ends_with(":\ril saldo non è stato registrato.")) << told[0];
    EXPECT_EQ(Disk(), before);
  }
  sink_.Clear();
  // The holding process ended with the block above, so the copy's lock is free again.
  EXPECT_TRUE(settle());
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
  // The empty folder stands for the working year's table and is paired with the 2024 record
  // number; the 2025 folder takes the copy's.
  for (const auto& [folder, r] : {std::pair{std::string(), recno}, std::pair{YearFolder("2025"), copy}}) {
    TODO check(folder, true, true);
    ASSERT_TRUE(check.GoTo(r));
    EXPECT_EQ(check.OK(), "X");
    EXPECT_EQ(check.DATA_OK(), kToday);
  }
}

TEST_F(MemoEditorTest, SettlingChangesOnlyTheStateAndItsDate) {
  const uint32_t recno =
      AddEntry([](TODO& t) { return t.IMPORTO(100) && t.AZIONE("Telefonare") && t.CAT("Tasse"); });
  TODO todo;
  todo.GoTo(recno);
  MemoEditor editor(todo, 'K', kToday, false, "2024");
  EXPECT_EQ(editor.Caption(), "Evasione scadenza");
  EXPECT_EQ(editor.Values().dataOk, kToday);
  // These two values are typed in order to be ignored. A settlement writes the state and its date,
  // so the record must still read "Telefonare" and 100.
  editor.Values().azione = "Altro testo";
  editor.Values().importo = 5;
  int refreshed = 0;
  EXPECT_TRUE(editor.Save([&] { ++refreshed; }));
  EXPECT_EQ(refreshed, 1);
  // LOK reports a new or edited due date and stays false after a settlement; onSettled is the
  // signal for that.
  EXPECT_FALSE(editor.LOK());
  ASSERT_EQ(Count(), 1u);
  TODO check({}, true, true);
  check.GoTo(recno);
  EXPECT_EQ(check.OK(), "X");
  EXPECT_EQ(check.DATA_OK(), kToday);
  EXPECT_EQ(rt::RTrim(check.AZIONE()), "Telefonare");
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 100);
  // The "V" of a receipt paid by hand belongs to bank receipts. This due date isn't one, so the
  // field stays blank.
  EXPECT_EQ(rt::AllTrim(check.RBOK()), "");
}

// A settlement box refused because another workstation lowered the due
// date keeps the day and the amount the clerk typed (the amount, changed by
// both, named) and proposes the rest as it now stands; nothing is written
// until the clerk saves again.
TEST_F(MemoEditorTest, ASettlementRefusedForAChangeElsewhereKeepsTheDayAndAmountTyped) {
  const uint32_t recno = AddEntry([](TODO& t) { return t.IMPORTO(100) && t.CAT("Tasse"); });
  TODO todo;
  todo.GoTo(recno);
  MemoEditor editor(todo, 'K', kToday, false, "2024");
  editor.Values().dataOk = D(2024, 3, 5);
  editor.Values().importo = 80;
  // The amount collides with the clerk's 80, while the time is a field the clerk left alone. The
  // two show both outcomes of the merge in one refusal: 80 is kept and named, "09:00" is taken
  // over.
  ASSERT_TRUE(ChangedElsewhere(recno, [](TODO& t) { return t.IMPORTO(60) && t.ORA("09:00"); }));
  const std::string bytes = Disk();
  EXPECT_FALSE(editor.Save());
  EXPECT_EQ(Disk(), bytes);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{
                "La scadenza del 01/03/2024 è stata cambiata da un altro operatore: l'importo è passato da € 100,00 "
                "a € 60,00, l'ora è passata da \"\" a \"09:00\".\rLa modifica non è stata salvata: la scadenza è "
                "mostrata com'è ora, con quanto cambiato qui.\rCambiati da entrambi: l'importo. Restano come scritti "
                "qui e sono salvati solo salvando di nuovo."});
  // The due date is still open, so the box stays a settlement box rather than turning to 'V'.
  EXPECT_EQ(editor.Mode(), 'K');
  EXPECT_EQ(editor.Values().dataOk, D(2024, 3, 5));
  EXPECT_DOUBLE_EQ(editor.Values().importo, 80);
  EXPECT_EQ(editor.Values().ora, "09:00");
}

TEST_F(MemoEditorTest, SettlingARecurringDueDateOpensItsNextOccurrence) {
  struct Case {
    rt::Date date;
    const char* period;
    int multi;
    rt::Date next;
  };
  // Weeks add whole days: 1 March plus 2 weeks is 14 days, 15 March. Months and years keep the day
  // where it exists and otherwise fall back to the month's last: 31 January gives 29 February in
  // leap year 2024, and 29 February 2024 gives 28 February 2025. The December case checks that the
  // year rolls over.
  const Case cases[] = {
      {D(2024, 3, 1), "Settimane", 2, D(2024, 3, 15)},
      {D(2024, 1, 31), "Mesi", 1, D(2024, 2, 29)},
      {D(2024, 12, 31), "Mesi", 1, D(2025, 1, 31)},
      {D(2024, 2, 29), "Anni", 1, D(2025, 2, 28)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    const uint32_t recno = AddDue([&](TODO& t) {
      return t.OK(kOpen) && t.DATA(c.date) && t.AZIONE("Affitto") && t.SOGGETTO("ROSSI") && t.CAT("Tasse") &&
             t.IMPORTO(300) && t.PAGA(true) && t.TIPO("1") && t.PERIO(c.period) && t.MULTI(c.multi) &&
             t.DESPAG("BONIFICO") && t.CAUSALE("PAF") && t.NDOC("5") && t.DATADOC(D(2024, 1, 1)) &&
             t.M_NOTE("nota");
    });
    TODO todo;
    todo.GoTo(recno);
    MemoEditor editor(todo, 'K', kToday, false, "2024");
    ASSERT_TRUE(editor.Save());
    TODO check({}, true, true);
    // Order 0 is plain record order, so GoBottom lands on the record added last. By date it could
    // miss: the second case's 29 February comes before the 15 March left by the first.
    check.SetOrder(0);
    check.GoBottom();
    ASSERT_NE(check.RecNo(), recno);
    EXPECT_EQ(check.DATA(), c.next);
    EXPECT_EQ(check.OK(), "A");
    EXPECT_EQ(rt::RTrim(check.AZIONE()), "Affitto");
    EXPECT_EQ(rt::RTrim(check.SOGGETTO()), "ROSSI");
    EXPECT_EQ(rt::RTrim(check.CAT()), "Tasse");
    EXPECT_DOUBLE_EQ(check.IMPORTO(), 300);
    EXPECT_TRUE(check.PAGA());
    EXPECT_EQ(check.TIPO(), "1");
    EXPECT_EQ(rt::RTrim(check.PERIO()), c.period);
    EXPECT_EQ(check.MULTI(), c.multi);
    EXPECT_EQ(rt::RTrim(check.DESPAG()), "BONIFICO");
    EXPECT_EQ(check.CAUSALE(), "PAF");
    EXPECT_EQ(rt::RTrim(check.M_NOTE()), "nota");
    // The document's number and date were set on the settled due date and must not pass to the
    // next occurrence, nor may the settlement date, which would contradict its open state.
    EXPECT_EQ(rt::AllTrim(check.NDOC()), "");
    EXPECT_TRUE(check.DATADOC().IsEmpty());
    EXPECT_TRUE(check.DATA_OK().IsEmpty());
  }
}

TEST_F(MemoEditorTest, AnUnknownStoredPeriodSettlesWithoutANextOccurrenceAndSaysSo) {
  // "Mensile" looks like a period but isn't a stored form the editor knows. The settlement still
  // counts; no date can be computed from it, so the warning has to name the value.
  const uint32_t recno = AddEntry([](TODO& t) { return t.TIPO("1") && t.PERIO("Mensile") && t.MULTI(1); });
  TODO todo;
  todo.GoTo(recno);
  MemoEditor editor(todo, 'K', kToday, false, "2024");
  ASSERT_TRUE(editor.Save());
  EXPECT_EQ(Count(), 1u);
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("Mensile"), std::string::npos);
}

TEST_F(MemoEditorTest, ARecurrenceOfZeroPeriodsSettlesWithoutACopyOnTheSameDay) {
  // The recurrence dialog lets the multiplier be emptied (0): repeating every
  // 0 months would put the settled due date back open on its own day, forever.
  const uint32_t recno = AddEntry([](TODO& t) { return t.TIPO("1") && t.PERIO("Mesi") && t.MULTI(0); });
  TODO todo;
  todo.GoTo(recno);
  MemoEditor editor(todo, 'K', kToday, false, "2024");
  ASSERT_TRUE(editor.Save());
  ASSERT_EQ(Count(), 1u);
  TODO check({}, true, true);
  check.GoTo(recno);
  EXPECT_EQ(check.OK(), "X");
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("la scadenza successiva non è stata creata"), std::string::npos);
}

TEST_F(MemoEditorTest, ViewModeWritesNothing) {
  const uint32_t recno = AddEntry([](TODO& t) { return t.OK(kSettled) && t.IMPORTO(10); });
  TODO todo;
  todo.GoTo(recno);
  MemoEditor editor(todo, 'V', kToday, false, "2024");
  EXPECT_EQ(editor.Caption(), "Visualizza scadenza evasa");
  editor.Values().importo = 99;
  // True here means that the dialog may close, not that anything was stored.
  EXPECT_TRUE(editor.Save());
  TODO check({}, true, true);
  check.GoTo(recno);
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 10);
}

TEST_F(MemoEditorTest, TheItemsButtonWritesTheMemoHoldsItAndStoresTheTotal) {
  TODO todo;
  MemoEditor editor(todo, 'N', kToday, false, "2024");
  editor.Values().azione = "Canone";
  // Opening the items first writes the memo, because the reference has to be stored on an existing
  // record. Mode 'M' below shows that the later Save will update it and not add a second.
  const auto ref = editor.OpenItems();
  ASSERT_TRUE(ref.has_value());
  EXPECT_EQ(*ref, "24         1");
  EXPECT_EQ(editor.Mode(), 'M');
  EXPECT_TRUE(editor.HasItems());
  EXPECT_EQ(editor.DirectionCaption(), "Imponibile ");
  EXPECT_FALSE(editor.DirectionEnabled());
  // While the items are open nobody else can take the due date.
  {
    TODO other;
    other.GoTo(editor.RecNo());
    EXPECT_FALSE(other.RLock());
  }
  // The total is rounded to cents, 230.004 becoming 230.00, and closing also gives back the lock
  // that the block above found taken.
  editor.ItemsClosed(false, 230.004);
  EXPECT_DOUBLE_EQ(editor.Values().importo, 230.0);
  {
    TODO other;
    other.GoTo(editor.RecNo());
    EXPECT_TRUE(other.RLock());
  }
  // This Save must keep the reference that OpenItems stored, though the clerk never typed it.
  ASSERT_TRUE(editor.Save());
  ASSERT_EQ(Count(), 1u);
  TODO check({}, true, true);
  check.GoTop();
  EXPECT_EQ(check.RIFACT(), "24         1");
  EXPECT_DOUBLE_EQ(check.IMPORTO(), 230);
  // Closed with no item left, the reference goes.
  TODO again;
  again.GoTop();
  MemoEditor second(again, 'M', kToday, false, "2024");
  // The due date already has a reference, so the same one comes back and no new one is drawn.
  ASSERT_EQ(second.OpenItems(), "24         1");
  second.ItemsClosed(true, 0);
  EXPECT_FALSE(second.HasItems());
  // There is no Save after ItemsClosed: the reference is cleared in the record itself, and moving
  // the cursor again reads it as now stored.
  check.GoTop();
  EXPECT_EQ(rt::AllTrim(check.RIFACT()), "");
}

}  // namespace
}  // namespace duedates
