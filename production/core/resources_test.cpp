// Operators, machines and tools, and the revision log, on tables on disk.
#include "production/core/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/documents_test_support.h"

namespace production {
namespace {

using Event = rt::RecordingSink::Event;

// Gives the tests fresh tables and short ways to add records. Operators and Machines read through
// a table object of their own, so they show what was stored and not what the object under test
// holds in memory.
class ResourcesTest : public documents::testsupport::YearTest {
 protected:
  void SetUp() override {
    MakeYear({"MACCOP", "MACCUT", "REVIS", "LOCK"});
    // The name under which locks are taken; the revision log test changes it to play a second
    // operator.
    shell::Glob().operatorName = "IO";
    auto& s = shell::Glob().settings;
    s.oraSt = 30;
    s.oraStM = 1.5;
    s.oraStU = 0.5;
  }
  static std::vector<std::string> Operators() {
    plant::MACCOP t({}, true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip())
      out.push_back(rt::RTrim(t.NOME()) + "|" + rt::AllTrim(rt::Str(t.COSTO(), 8, 2)) + "|" + rt::RTrim(t.QUALIF()));
    return out;
  }
  // Every machine and tool, as stored.
  static std::vector<std::string> Machines() {
    plant::MACCUT t({}, true, true);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof(); t.Skip())
      out.push_back(t.MU() + rt::RTrim(t.DESCRIZ()) + "|" + rt::DTOC(t.DATAMAN()) + "|" +
                    rt::AllTrim(rt::Str(t.OREUM(), 8, 2)) + "|" + rt::AllTrim(rt::Str(t.OREST(), 8, 2)));
    return out;
  }
  // Cost comes before the standard hours here, but after them in OperatorInput: the call below
  // swaps them.
  static SaveOutcome NewOperator(plant::MACCOP& t, const std::string& name, const std::string& cost = "0",
                                 const std::string& orest = "0") {
    return SaveOperator(t, 'S', 0, {name, "", orest, cost, "", ""});
  }
  static SaveOutcome NewMachine(plant::MACCUT& t, char kind, const std::string& name, const std::string& oreum = "0") {
    MachineInput in;
    in.descriz = name;
    in.oreum = oreum;
    // One standard hour for all, which is the "1.00" at the end of the lines that Machines
    // returns.
    in.orest = "1";
    return SaveMachine(t, 'S', kind, 0, in);
  }
};

TEST_F(ResourcesTest, OperatorNamesAreComparedWholeNeverByTheirBeginning) {
  plant::MACCOP t;
  ASSERT_TRUE(NewOperator(t, "ABC").written);
  struct Case {
    const char* name;
    bool written;
    const char* message;
  };
  // The cases build on each other: a name written by one row is there for the rows after it. "abc"
  // is new beside "ABC" because operators' names are not put in capitals.
  const Case cases[] = {
      {"AB", true, ""},
      {"ABC", false, "Addetto già inserito !"},
      {"AB  ", false, "Addetto già inserito !"},  // blanks after a name are no new name
      {"abc", true, ""},
      {"   ", false, "Il campo \"Nome\" non può essere vuoto !"},
      {"ABCD", true, ""},
  };
  for (const Case& c : cases) {
    const SaveOutcome out = NewOperator(t, c.name);
    EXPECT_EQ(out.written, c.written) << c.name;
    EXPECT_EQ(out.refusal ? out.refusal->message : "", c.message) << c.name;
    if (out.refusal) {
      EXPECT_EQ(out.refusal->field, "CNOME");
    }
  }
  // The list comes back by name and not by entry: "ABC" was stored first but stands second.
  EXPECT_EQ(Operators(), (std::vector<std::string>{"AB|0.00|", "ABC|0.00|", "ABCD|0.00|", "abc|0.00|"}));
}

TEST_F(ResourcesTest, OperatorValuesThatDoNotFitAreRefusedNamingTheFieldAndNothingIsWritten) {
  plant::MACCOP t;
  struct Case {
    OperatorInput in;
    const char* field;
    const char* message;
  };
  // The inputs are name, qualification, standard hours, cost, total hours and note. A bad number
  // or a text too long is found before the append; 10000 and 1000 are turned down by the field
  // itself while the record is being filled.
  const Case cases[] = {
      {{"ROSSI", "", "0", "10000", "", ""}, "CCOSTO", "Il valore del campo \"Costo orario\" è troppo grande !"},
      {{"ROSSI", "", "1000", "0", "", ""}, "COREST", "Il valore del campo \"Ore Standard\" è troppo grande !"},
      {{"ROSSI", "", "1,5x", "0", "", ""}, "COREST", "Il campo \"Ore Standard\" accetta solo numeri !"},
      {{std::string(31, 'A'), "", "0", "0", "", ""}, "CNOME", "Il campo \"Nome\" accetta al massimo 30 caratteri !"},
      {{"ROSSI", std::string(21, 'Q'), "0", "0", "", ""}, "CQUALIF",
       "Il campo \"Qualifica\" accetta al massimo 20 caratteri !"},
  };
  for (const Case& c : cases) {
    const SaveOutcome out = SaveOperator(t, 'S', 0, c.in);
    EXPECT_FALSE(out.written);
    ASSERT_TRUE(out.refusal.has_value()) << c.message;
    EXPECT_EQ(out.refusal->field, c.field);
    EXPECT_EQ(out.refusal->message, c.message);
  }
  EXPECT_TRUE(Operators().empty());
  // As the two large numbers are refused after the append has begun, this shows that no
  // half-filled record is left behind.
  EXPECT_EQ(t.CountLive(), 0u);
  // The greatest values that fit are stored, with "," or "." as the decimal sign.
  ASSERT_TRUE(SaveOperator(t, 'S', 0, {"ROSSI", "SALDATORE", "999.99", "9999,99", "", ""}).written);
  EXPECT_EQ(Operators(), std::vector<std::string>{"ROSSI|9999.99|SALDATORE"});
}

TEST_F(ResourcesTest, ChangingAnOperatorWritesTheRecordTheEditorOpenedKeepingItsName) {
  plant::MACCOP t;
  // The number is kept because the second operator and GoTop move the shared table to other
  // records.
  const uint32_t rossi = NewOperator(t, "ROSSI").recno;
  ASSERT_TRUE(NewOperator(t, "BIANCHI").written);
  t.GoTop();  // the list moved meanwhile
  // "ALTRO" is given as the name, yet "ROSSI" stays: the name is not among the fields of mode 'M'.
  // Without loaded values, all the other fields are written.
  const SaveOutcome out = SaveOperator(t, 'M', rossi, {"ALTRO", "CAPO", "2", "60", "", "NOTE"});
  ASSERT_TRUE(out.written);
  // A refused change leaves the record as it was.
  EXPECT_FALSE(SaveOperator(t, 'M', rossi, {"", "X", "2", "99999", "", ""}).written);
  // The refused save had "X" for QUALIF, which is put before the cost that does not fit. "CAPO"
  // still being there proves that the first field was not kept alone.
  EXPECT_EQ(Operators(), (std::vector<std::string>{"BIANCHI|0.00|", "ROSSI|60.00|CAPO"}));
}

// The hours a work sheet books on another workstation while a machine's or
// an operator's editor is open stay when the editor saves its note; a cost
// both change is a clash, named: nothing is written.
TEST_F(ResourcesTest, AnEditorWritesOnlyWhatItChangedAndNamesAClash) {
  plant::MACCUT machines;
  MachineInput in;
  in.descriz = "TORNIO";
  in.orest = "1";
  in.oretot = "10";
  in.oreum = "50";
  const uint32_t tornio = SaveMachine(machines, 'S', 'M', 0, in).recno;
  ASSERT_NE(tornio, 0u);
  plant::MACCOP operators;
  const OperatorInput rossi{"ROSSI", "SALDATORE", "1", "30", "100", ""};
  const uint32_t rossiAt = SaveOperator(operators, 'S', 0, rossi).recno;
  ASSERT_NE(rossiAt, 0u);
  {
    // A second object on the same table plays the other workstation. It books 4 hours: the total
    // goes from 10 to 14 and the remaining hours from 50 to 46.
    plant::MACCUT theirs;
    ASSERT_TRUE(theirs.GoTo(tornio));
    ASSERT_EQ(data::UpdateRecord(theirs, [&](db::DbServer&) { return theirs.ORETOT(14) && theirs.OREUM(46); }),
              data::WriteResult::kWritten);
    plant::MACCOP other;
    // For the operator the total is a text, so 4 hours more are written as "104".
    ASSERT_TRUE(other.GoTo(rossiAt));
    ASSERT_EQ(data::UpdateRecord(other, [&](db::DbServer&) { return other.ORETOT("104"); }),
              data::WriteResult::kWritten);
  }
  // The copy still holds the old 10 and 50. They equal what was loaded, so the note is the one
  // field that counts as changed.
  MachineInput typed = in;
  typed.note = "CINGHIA NUOVA";
  ASSERT_TRUE(SaveMachine(machines, 'M', 'M', tornio, typed, &in).written);
  OperatorInput typedOperator = rossi;
  typedOperator.note = "TURNO B";
  ASSERT_TRUE(SaveOperator(operators, 'M', rossiAt, typedOperator, &rossi).written);
  plant::MACCUT after({}, true, true);
  ASSERT_TRUE(after.GoTo(tornio));
  // Writing the whole editor would have put back 10 and 50 here.
  EXPECT_EQ(after.ORETOT(), 14);
  EXPECT_EQ(after.OREUM(), 46);
  EXPECT_EQ(rt::RTrim(after.NOTE()), "CINGHIA NUOVA");
  plant::MACCOP afterOperator({}, true, true);
  ASSERT_TRUE(afterOperator.GoTo(rossiAt));
  EXPECT_EQ(rt::AllTrim(afterOperator.ORETOT()), "104");
  EXPECT_EQ(rt::RTrim(afterOperator.NOTE()), "TURNO B");

  {
    // The other workstation now sets the cost that the editor is about to change as well.
    plant::MACCUT theirs;
    ASSERT_TRUE(theirs.GoTo(tornio));
    ASSERT_EQ(data::UpdateRecord(theirs, [&](db::DbServer&) { return theirs.COSTO(70); }),
              data::WriteResult::kWritten);
  }
  // What an editor opened before that change would show: the booked hours and the note, with the
  // cost still empty, which reads as 0.
  MachineInput loaded = typed;
  loaded.oretot = "14";
  loaded.oreum = "46";
  MachineInput mine = loaded;
  // The cost was 0 when loaded, is 70 in the table and is typed as 80: three different values make
  // a clash. The kind is changed here alone.
  mine.costo = "80";
  mine.tipo = "CNC";
  // Drops earlier messages, so the list below holds the clash warning and nothing else.
  sink_.Clear();
  const SaveOutcome clash = SaveMachine(machines, 'M', 'M', tornio, mine, &loaded);
  EXPECT_FALSE(clash.written);
  EXPECT_TRUE(clash.changedElsewhere);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            std::vector<std::string>{"Il record è stato modificato da un altro operatore mentre era aperto qui.\r"
                                     "Il campo Costo orario ora mostra il dato salvato: controllare e salvare di "
                                     "nuovo."});
  ASSERT_TRUE(after.GoTo(tornio));
  EXPECT_EQ(after.COSTO(), 70);
  // The kind did not clash, but it is held back with the cost: the save writes all its changes or
  // none.
  EXPECT_EQ(rt::RTrim(after.TIPO()), "") << "nothing written";
  // Plays the editor's reload after the clash. Rebased takes the stored 70 for the cost and keeps
  // the typed "CNC", which nobody else had changed.
  MachineInput stored = loaded;
  stored.costo = "70";
  const MachineInput shown = Rebased(mine, loaded, stored);
  EXPECT_EQ(shown.costo, "70");
  EXPECT_EQ(shown.tipo, "CNC");
}

TEST_F(ResourcesTest, MachinesAndToolsKeepTheirNamesApartAndInCapitals) {
  plant::MACCUT t;
  ASSERT_TRUE(NewMachine(t, 'M', "tornio abc").written);
  EXPECT_TRUE(NewMachine(t, 'U', "TORNIO ABC").written);  // a tool may bear a machine's name
  EXPECT_TRUE(NewMachine(t, 'M', "TORNIO AB").written);   // the beginning of a stored name is a new name
  // Capitals are made before the search, so "Tornio Abc" meets the stored "TORNIO ABC".
  const SaveOutcome dup = NewMachine(t, 'M', "Tornio Abc");
  ASSERT_TRUE(dup.refusal.has_value());
  EXPECT_EQ(dup.refusal->message, "Macchina già esistente !\rModificare la descrizione.");
  EXPECT_EQ(NewMachine(t, 'U', "TORNIO ABC").refusal->message, "Utensile già esistente !\rModificare la descrizione.");
  EXPECT_EQ(NewMachine(t, 'M', "").refusal->message, "Il campo \"Descrizione\" non può essere vuoto !");
  // One input is used for two refusals. The date flag is checked before the numbers, so it has to
  // be true again before the large number can be reached.
  MachineInput bad;
  bad.descriz = "FRESA";
  bad.datamanValid = false;
  EXPECT_EQ(SaveMachine(t, 'S', 'M', 0, bad).refusal->field, "CDATAMAN");
  bad.datamanValid = true;
  bad.oreman = "12345678901";
  EXPECT_EQ(SaveMachine(t, 'S', 'M', 0, bad).refusal->message,
            "Il valore del campo \"Intervallo Ore\" è troppo grande !");
  // Three lines in all: the refused saves left nothing. The kind letter leads the order, so
  // machines come before tools.
  EXPECT_EQ(Machines(), (std::vector<std::string>{"MTORNIO AB|  /  /  |0.00|1.00", "MTORNIO ABC|  /  /  |0.00|1.00",
                                                  "UTORNIO ABC|  /  /  |0.00|1.00"}));
}

// A cost the clerk typed stays; an empty or zero cost and the cost the
// program proposed before give way to the new proposal.
TEST(ProposedCost, TakesOnlyAnUntypedOrProposedCost) {
  struct Case {
    const char* cost;
    const char* proposed;
    bool takes;
  };
  // "0,00" and " 0 " count as zero and give way, and "45,00" equals the earlier proposal. "25,00"
  // against "30,00" is neither, so it was typed and stays, as does "abc", which is no number.
  for (const Case& c : {Case{"", "", true}, Case{"0,00", "", true}, Case{" 0 ", "", true},
                        Case{"45,00", "45,00", true}, Case{"25", "", false}, Case{"25,00", "30,00", false},
                        Case{"40", "0,00", false}, Case{"abc", "", false}}) {
    EXPECT_EQ(TakesProposedCost(c.cost, c.proposed), c.takes) << c.cost << " / " << c.proposed;
  }
  // With a comma present the dot separates thousands; alone, as in "0.25", it is the decimal sign.
  EXPECT_EQ(TypedNumber("1.234,5"), 1234.5);
  EXPECT_EQ(TypedNumber("0.25"), 0.25);
}

TEST(ProposedCost, StandardHoursTimesTheCostOfAStandardHourAndTheKindsCoefficient) {
  shell::GlobalsGuard guard;
  auto& s = shell::Glob().settings;
  s.oraSt = 30;
  s.oraStM = 1.5;
  s.oraStU = 0.5;
  // 2 x 30 x 1.5 = 90 for a machine; the tool's 0.5 makes it 2 x 30 x 0.5 = 30.
  EXPECT_DOUBLE_EQ(ProposedCost(2, 'M'), 90);
  EXPECT_DOUBLE_EQ(ProposedCost(2, 'U'), 30);
  s.oraSt = 20;
  // Without a kind no coefficient applies: 1.5 x 20 = 30.
  EXPECT_DOUBLE_EQ(ProposedCost(1.5), 30);
  EXPECT_DOUBLE_EQ(ProposedCost(0, 'M'), 0);
  EXPECT_EQ(TypedNumber(" "), 0.0);
  EXPECT_EQ(TypedNumber("1,25"), 1.25);
  // Two commas cannot both be the decimal sign, so the text is no number.
  EXPECT_FALSE(TypedNumber("1,2,5").has_value());
}

TEST_F(ResourcesTest, AMaintenanceResetChangesOnlyItsOwnMachine) {
  plant::MACCUT t;
  const uint32_t first = NewMachine(t, 'M', "PRESSA", "40").recno;
  ASSERT_TRUE(NewMachine(t, 'M', "TORNIO", "30").written);
  // A tool with the machine's name: the reset must tell the two apart.
  ASSERT_TRUE(NewMachine(t, 'U', "PRESSA", "20").written);
  t.GoBottom();  // the window's list stands elsewhere
  RevisionLog log(RevisionLog::Of(t, first, 'M'));
  ASSERT_TRUE(log.IsOpen());
  // February has no 31st, so nothing is stored and there is no reset date yet, but the request is
  // remembered.
  EXPECT_FALSE(log.RESET("31/02/21", "CAMBIO OLIO").written);
  EXPECT_FALSE(log.ResetDate().has_value());
  const SaveOutcome stored = log.SALVA("15/03/21", "CAMBIO OLIO");  // the reset asked before still holds
  ASSERT_TRUE(stored.written);
  ASSERT_TRUE(log.ResetDate().has_value());
  // Storing the revision leaves the machine as it was; this call brings the date and the zero into
  // its record.
  ASSERT_TRUE(ResetMaintenance(t, first, *log.ResetDate()));
  // The machine PRESSA has the new date and 0 hours, while TORNIO keeps its 30 and the tool PRESSA
  // its 20.
  EXPECT_EQ(Machines(), (std::vector<std::string>{"MPRESSA|15/03/21|0.00|1.00", "MTORNIO|  /  /  |30.00|1.00",
                                                  "UPRESSA|  /  /  |20.00|1.00"}));
  plant::REVIS r({}, true, true);
  r.GoTop();
  EXPECT_EQ(r.MU() + rt::RTrim(r.MACCHINA()) + " " + rt::RTrim(r.REVISIONE()), "MPRESSA CAMBIO OLIO");
  EXPECT_DOUBLE_EQ(r.OREUM(), 40);  // the counter before the reset
}

TEST_F(ResourcesTest, TheRevisionLogOfOneMachineRefusesBadInputAndRemovesUnderALock) {
  plant::MACCUT t;
  const uint32_t press = NewMachine(t, 'M', "PRESSA").recno;
  const uint32_t tool = NewMachine(t, 'U', "PRESSA").recno;
  {
    // The tool's log gets one revision and closes before the machine's log, under the same name,
    // is opened.
    RevisionLog toolLog(RevisionLog::Of(t, tool, 'U'));
    ASSERT_TRUE(toolLog.SALVA("01/01/21", "AFFILATURA").written);
  }
  RevisionLog log(RevisionLog::Of(t, press, 'M'));
  EXPECT_TRUE(log.Table().Eof());  // the tool's revision is not the machine's
  EXPECT_FALSE(log.RIMUOVI());     // an empty list: nothing asked, nothing removed
  EXPECT_TRUE(sink_.Entries().empty());
  struct Case {
    const char* date;
    const char* text;
    const char* field;
  };
  // An impossible date, an empty date and a blank description. The date is checked first, so the
  // last case needs a valid one to reach the description.
  for (const Case& c : {Case{"31/02/21", "X", "CDATA"}, Case{"  /  /  ", "X", "CDATA"}, Case{"01/02/21", "  ", "CREVISIONE"}}) {
    const SaveOutcome out = log.SALVA(c.date, c.text);
    ASSERT_TRUE(out.refusal.has_value()) << c.date;
    EXPECT_EQ(out.refusal->field, c.field);
  }
  ASSERT_TRUE(log.SALVA("02/02/21", "PRIMA").written);
  // A second revision on the same day is accepted; duplicates are not looked for.
  ASSERT_TRUE(log.SALVA("02/02/21", std::string(45, 'Z')).written);  // cut to 40, same date kept
  EXPECT_FALSE(log.ResetDate().has_value());
  // Storing moved the log to the new revision; this brings it back to "PRIMA", the one to be
  // removed.
  log.Table().GoTop();
  plant::REVIS other;
  // A second table object on the same record. The lock is taken while the operator's name is
  // MARIO, and the name is then set back, so the log finds the record held by someone else.
  other.GoTo(log.Table().RecNo());
  shell::Glob().operatorName = "MARIO";
  ASSERT_TRUE(data::LOCKR(other, 1));
  shell::Glob().operatorName = "IO";
  // The question comes before the lock is tried, so even this attempt needs a yes.
  sink_.AnswerNext(true);
  EXPECT_FALSE(log.RIMUOVI());
  ASSERT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_NE(sink_.Texts(Event::Warning)[0].find("MARIO"), std::string::npos);
  data::UNLOCKR(other);
  // With the lock released, a no is now the one thing that stops the removal.
  sink_.AnswerNext(false);
  EXPECT_FALSE(log.RIMUOVI());
  sink_.AnswerNext(true);
  EXPECT_TRUE(log.RIMUOVI());
  EXPECT_EQ(sink_.Texts(Event::Question).back(), "Questo intervento sarà cancellato,\rconfermi ?");
  std::vector<std::string> left;
  for (log.Table().GoTop(); !log.Table().Eof(); log.Table().Skip()) left.push_back(rt::RTrim(log.Table().REVISIONE()));
  // The revision that was left unlocked and unasked remains, its 45 characters cut to 40.
  EXPECT_EQ(left, std::vector<std::string>{std::string(40, 'Z')});
}

TEST_F(ResourcesTest, DeletingAsksFirst) {
  plant::MACCOP t;
  ASSERT_TRUE(NewOperator(t, "ROSSI").written);
  t.GoTop();
  sink_.AnswerNext(false);
  EXPECT_FALSE(DeleteResource(t, "Questo addetto sarà cancellato,\rconfermi?"));
  sink_.AnswerNext(true);
  EXPECT_TRUE(DeleteResource(t, "Questo addetto sarà cancellato,\rconfermi?"));
  EXPECT_TRUE(Operators().empty());
  EXPECT_FALSE(DeleteResource(t, "?"));  // nothing to delete: nothing asked
  // Three calls but two questions: the one on the empty table returned before asking.
  EXPECT_EQ(sink_.Texts(Event::Question).size(), 2u);
}

}  // namespace
}  // namespace production
