#include "riba/flow_issue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "base/globals.h"
#include "platform/rt/number.h"
#include "platform/testing/failing_writes.h"
#include "platform/testing/processes.h"
#include "platform/testing/tempdir.h"
#include "riba/flow_repair.h"
#include "riba/riflux_logic.h"
#include "riba/riba_test_support.h"
#include "riba/selection.h"
#include "riba/todo_fields.h"

namespace riba {
namespace {

using testsupport::Due;
using Event = rt::RecordingSink::Event;

class FlowIssueTest : public testsupport::RibaTest {
 protected:
  void SetUp() override {
    RibaTest::SetUp();
    std::filesystem::create_directory(root_.file("export"));
    env_.sia = "A1B2C";
    env_.exportFolder = root_.file("export/");
    env_.programFolder = root_.file("prog/");
    env_.workingYear = "2024";
    env_.today = rt::Date::FromYmd(2024, 3, 20);
    env_.company = {"Rossi S.r.l.", "IT01234567897"};
    AddSubject("Bianchi Mario");
    AddSubject("Verdi Anna");
  }

  FlowRequest Request(std::string mode = "P", std::string description = "Marzo") {
    FlowRequest r;
    r.mode = std::move(mode);
    r.description = std::move(description);
    r.bankText = "Banca Due Ag. 1";
    r.abi = "03069";
    r.cab = "01600";
    r.account = "000012345678";
    return r;
  }

  // Fills the work table as the dialog does and issues the flow.
  FlowResult Issue(const FlowRequest& request, FlowFlags flags, const rt::Date& from, const rt::Date& to,
                   bool tickAll = false) {
    EXPECT_TRUE(EmptyWorkTable());
    auto todo = OpenTodo();
    S_RIBA work;
    FillWorkTable(*todo, work, {from, to, request.paga, request.mode, request.storedFlow});
    for (work.GoTop(); tickAll && !work.Eof(); work.Skip()) SetTick(work, "X");
    FlowRequest r = request;
    const TickCount count = Ritot(work);
    r.anyTicked = count.any;
    r.selectionTotal = count.total;
    r.selectionShown = count.total > 0;
    return FLUSSO(*todo, work, r, flags, env_);
  }

  FlowFlags NewFlow() { return {false, true, true}; }

  std::vector<std::string> Register() {
    RIBAFL reg({}, true, true);
    std::vector<std::string> out;
    for (reg.GoTop(); !reg.Eof(); reg.Skip()) {
      out.push_back(reg.NFLUX() + "|" + rt::RTrim(reg.NOMFLU()) + "|" + reg.TFLUX() + "|" +
                    rt::FormatFixed(reg.IMPORTO(), 2));
    }
    return out;
  }

  std::string File(const std::string& name) { return testing_support::ReadFileBytes(root_.file("export/" + name)); }

  void SetSubject(const std::string& name, const std::string& field, const std::string& value) {
    auto a = data::OpenTable("ANAGRAFI");
    a->SetOrder("NOME");
    ASSERT_TRUE(a->Seek(db::Value(name)));
    ASSERT_EQ(data::UpdateRecord(*a, [&](db::DbServer& t) { return t.FieldPut(field, db::Value(value)); }),
              data::WriteResult::kWritten);
  }

  // What the export folder holds, folders with a "/".
  std::vector<std::string> ExportFolder() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_.file("export"))) {
      names.push_back(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  rt::Date D(int m, int d) { return rt::Date::FromYmd(2024, m, d); }

  // The register's window on the stored presentation `number`, named `name`.
  struct StoredView {
    FlowRequest request;
    std::unique_ptr<data::DataTable> todo;
    std::unique_ptr<S_RIBA> work;
  };
  StoredView OpenStored(const std::string& name, const std::string& number) {
    EXPECT_TRUE(EmptyWorkTable());
    StoredView v{Request("P", name), OpenTodo(), std::make_unique<S_RIBA>()};
    v.request.storedFlow = number;
    FillWorkTable(*v.todo, *v.work, {D(1, 1), D(1, 1), false, "P", number});
    return v;
  }
  // Its "Flusso" at `time`, the clerk answering Yes were it asked: refused
  // with `warning` alone, asking nothing and making no file.
  void ExpectNotMadeAgain(StoredView& v, const std::string& time, const std::string& warning) {
    sink_.Clear();
    sink_.AnswerNext(true);
    env_.timeNow = time;
    const FlowResult r = FLUSSO(*v.todo, *v.work, v.request, FlowFlagsFor(false, false, v.request), env_);
    EXPECT_EQ(r.end, FlowEnd::kStays);
    EXPECT_TRUE(r.cbiFile.empty());
    EXPECT_TRUE(sink_.Texts(Event::Question).empty());
    EXPECT_EQ(sink_.Texts(Event::Warning), std::vector<std::string>{warning});
  }

  FlowEnv env_;
};

TEST_F(FlowIssueTest, NewFlowIsNumberedRegisteredMarkedAndWritten) {
  const uint32_t a = AddDue({.data = D(3, 5), .soggetto = "Bianchi Mario", .importo = 100});
  const uint32_t b = AddDue({.data = D(3, 6), .soggetto = "Verdi Anna", .importo = 50.25});
  const uint32_t c = AddDue({.data = D(3, 7), .soggetto = "Verdi Anna", .importo = 9, .rbok = "Z"});
  const FlowResult r = Issue(Request(), NewFlow(), D(3, 1), D(3, 31));
  // The closing message names the file with its folder.
  EXPECT_EQ(sink_.Texts(Event::Information),
            std::vector<std::string>{"Il flusso 2400001 è stato esportato nel file:\r" + root_.file("export/Marzo.cbi")});
  EXPECT_EQ(sink_.Entries().size(), 1u) << sink_.Entries()[0].text;
  ASSERT_EQ(r.end, FlowEnd::kClosed);
  EXPECT_EQ(r.flowNumber, "2400001");
  EXPECT_EQ(Register(), (std::vector<std::string>{"2400001|Marzo|P|150.25"}));
  EXPECT_EQ(DueText(a, "RBOK"), "G");
  EXPECT_EQ(DueText(a, "NFLUP"), "2400001");
  EXPECT_EQ(DueText(a, "PROTRI"), "2400000001");
  EXPECT_EQ(DueText(b, "PROTRI"), "2400000002");
  EXPECT_EQ(DueText(a, "OK"), "A");
  EXPECT_EQ(DueText(c, "RBOK"), "Z");  // not ticked, not taken
  EXPECT_EQ(DueText(c, "PROTRI"), "");
  const std::string file = File("Marzo.cbi");
  ASSERT_EQ(file.size(), 16u * 122);
  EXPECT_EQ(file.substr(122 * 6 + 10, 10), "2400000001");
  EXPECT_EQ(file.substr(122 * 13 + 10, 10), "2400000002");
  EXPECT_EQ(file.substr(122 * 15 + 52, 15), "000000000015025");
  EXPECT_EQ(r.cbiFile, root_.file("export/Marzo.cbi"));
  EXPECT_FALSE(std::filesystem::exists(root_.file("export/Marzo.cbi.part")));
}

// An instalment asking nothing or owing the customer (a peer's agenda can
// hold one) is never offered, so never sent to the bank for its size.
TEST_F(FlowIssueTest, ADueDateAskingNothingOrLessIsNotOfferedNorWritten) {
  const uint32_t owed = AddDue({.data = D(3, 5), .importo = -50});
  const uint32_t nothing = AddDue({.data = D(3, 6), .importo = 0});
  const uint32_t real = AddDue({.data = D(3, 7), .soggetto = "Verdi Anna", .importo = 20});
  const FlowResult r = Issue(Request(), NewFlow(), D(3, 1), D(3, 31), true);
  ASSERT_EQ(r.end, FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
  ASSERT_EQ(r.receipts.size(), 1u);
  EXPECT_EQ(r.receipts[0].recno, real);
  EXPECT_EQ(Register(), (std::vector<std::string>{"2400001|Marzo|P|20.00"}));
  EXPECT_EQ(DueText(owed, "NFLUP") + "|" + DueText(nothing, "NFLUP"), "|");
  const std::string file = File("Marzo.cbi");
  EXPECT_EQ(file.size(), 9u * 122);
  EXPECT_EQ(file.find("000000005000"), std::string::npos);
}

TEST_F(FlowIssueTest, ARecalledDueDateKeepsItsReceiptNumberAndNumbersGoOn) {
  const uint32_t first = AddDue({.data = D(3, 5), .importo = 100});
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  {  // recalled since: state "Z", still open
    auto todo = OpenTodo();
    todo->GoTo(first);
    ASSERT_EQ(data::UpdateRecord(*todo, [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("Z")); }),
              data::WriteResult::kWritten);
  }
  const uint32_t fresh = AddDue({.data = D(3, 8), .soggetto = "Verdi Anna", .importo = 7});
  const FlowResult again = Issue(Request("P", "Marzo bis"), NewFlow(), D(3, 1), D(3, 31), true);
  ASSERT_EQ(again.end, FlowEnd::kClosed);
  EXPECT_EQ(again.flowNumber, "2400002");
  EXPECT_EQ(DueText(first, "PROTRI"), "2400000001");
  EXPECT_EQ(DueText(first, "NFLUP"), "2400002");
  EXPECT_EQ(DueText(fresh, "PROTRI"), "2400000002");
  const std::string file = File("Marzo bis.cbi");
  ASSERT_EQ(file.size(), 16u * 122);
  EXPECT_EQ(file.substr(122 * 6 + 10, 10), "2400000001");
  EXPECT_EQ(file.substr(122 * 13 + 10, 10), "2400000002");
}

// The bank drops a second support of the same name and day as a
// duplicate: a stored flow written again the same day has a support name of
// its own and is otherwise the same file.
TEST_F(FlowIssueTest, StoredFlowWrittenAgainDiffersOnlyInItsSupportName) {
  AddDue({.data = D(3, 5), .importo = 100});
  AddDue({.data = D(3, 6), .soggetto = "Verdi Anna", .importo = 50.25});
  env_.timeNow = "10:15:00";
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  EXPECT_EQ(sink_.Entries().size(), 1u);
  sink_.Clear();
  const std::string first = File("Marzo.cbi");
  env_.timeNow = "10:16:30";
  FlowRequest stored = Request();
  stored.storedFlow = "2400001";
  sink_.AnswerNext(true);
  const FlowFlags flags = FlowFlagsFor(false, false, stored);
  EXPECT_TRUE(flags.exportFile);
  EXPECT_FALSE(flags.store);
  ASSERT_EQ(Issue(stored, flags, D(1, 1), D(1, 1)).end, FlowEnd::kClosed);
  const std::string again = File("Marzo.cbi");
  EXPECT_EQ(ExportFolder(), (std::vector<std::string>{"Marzo.cbi"}));  // replaced, nothing beside it
  ASSERT_EQ(again.size(), first.size());
  EXPECT_EQ(first.substr(19, 20).substr(0, 13), "Marzo 101500 ");
  EXPECT_EQ(again.substr(19, 20).substr(0, 13), "Marzo 101630 ");
  for (size_t i = 0; i < first.size(); ++i) {
    const size_t record = i / 122;
    const size_t column = i % 122 + 1;
    const bool support = (record == 0 || record == 15) && column >= 20 && column <= 39;
    if (!support) {
      ASSERT_EQ(first[i], again[i]) << "record " << record << " column " << column;
    }
  }
  const auto notes = sink_.Texts(Event::Information);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("non inviare alla banca anche il file esportato in precedenza"), std::string::npos);
  EXPECT_NE(notes[0].find("File esportato: " + root_.file("export/Marzo.cbi")), std::string::npos);
  EXPECT_EQ(Register().size(), 1u);
}

// One workstation has a stored flow open in the register while another
// recalls it, or recalls it, deletes it and presents its receipts again in a
// flow of their own: the first one's "Flusso" makes no file from what it
// shows, asks nothing, and writes nothing.
TEST_F(FlowIssueTest, AStoredFlowsFileIsNotMadeAgainOnceAnotherWorkstationTookItsReceiptsBack) {
  const std::string otherProgram = root_.file("prog1/");
  std::filesystem::create_directory(otherProgram);
  data::testsupport::MakeTables({folders_.data, otherProgram, folders_.year}, {"S_RIBA"});
  const struct {
    const char* name;
    int month;
    bool presentedAgain;
    std::string why;
  } cases[] = {
      {"recalled", 3, false, "il flusso è stato richiamato."},
      {"recalled, deleted and presented again", 4, true,
       "il numero del flusso è ora del flusso \"Maggio\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int day = 1; day <= 3; ++day) AddDue({.data = D(c.month, day), .importo = 10.0 * day});
    const std::string name = c.month == 3 ? "Marzo" : "Aprile";
    const FlowResult first = Issue(Request("P", name), NewFlow(), D(c.month, 1), D(c.month, 3));
    ASSERT_EQ(first.end, FlowEnd::kClosed);
    const std::string file = File(name + ".cbi");

    StoredView stored = OpenStored(name, first.flowNumber);

    const auto otherWorkstation = [&](int) {
      data::SetTableFolders({folders_.data, otherProgram, folders_.year});
      RIBAFL reg;
      auto dues = OpenTodo();
      if (FindFlow(reg, first.flowNumber) != true || RecallFlow(reg, *dues) != RegisterChange::kDone) return 1;
      if (!c.presentedAgain) return 0;
      sink_.AnswerNext(true);
      if (FindFlow(reg, first.flowNumber) != true || DeleteFlow(reg, *dues) != RegisterChange::kDone) return 2;
      const FlowResult again = Issue(Request("P", "Maggio"), NewFlow(), D(c.month, 1), D(c.month, 3), true);
      return again.end == FlowEnd::kClosed && again.receipts.size() == 3 ? 0 : 3;
    };
    ASSERT_EQ(testing_support::RunTogether(1, otherWorkstation), std::vector<int>{0});

    ExpectNotMadeAgain(stored, "11:00:0" + std::to_string(c.month),
                       "Il file del flusso " + first.flowNumber + " non è stato creato: " + c.why);
    EXPECT_EQ(File(name + ".cbi"), file);
  }
}

// A receipt of a stored flow paid, returned unpaid or taken out of it since
// the flow was opened is not sent again: the file is refused naming it.
TEST_F(FlowIssueTest, AStoredFlowsFileIsNotMadeAgainOnceOneOfItsReceiptsChanged) {
  using Change = std::function<bool(db::DbServer&)>;
  const struct {
    const char* name;
    Change change;
    std::string why;
  } cases[] = {
      {"settled", [](db::DbServer& t) { return t.FieldPut("OK", db::Value("X")); }, "è stata saldata"},
      {"returned unpaid",
       [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("R")) && t.FieldPut("NFLUE", db::Value("2400099")); },
       "ha già l'esito del flusso 2400099"},
      {"taken out", [](db::DbServer& t) { return t.FieldPut("NFLUP", db::Value("")); }, "non è più nel flusso"},
  };
  int month = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++month;
    const uint32_t a = AddDue({.data = D(month, 1), .importo = 10});
    AddDue({.data = D(month, 2), .soggetto = "Verdi Anna", .importo = 20});
    const std::string name = std::string("Caso ") + c.name;
    const FlowResult first = Issue(Request("P", name), NewFlow(), D(month, 1), D(month, 2));
    ASSERT_EQ(first.end, FlowEnd::kClosed);
    const std::string file = File(name + ".cbi");
    StoredView stored = OpenStored(name, first.flowNumber);
    {
      auto other = OpenTodo();
      ASSERT_TRUE(other->GoTo(a));
      ASSERT_EQ(data::UpdateRecord(*other, c.change), data::WriteResult::kWritten);
    }
    ExpectNotMadeAgain(stored, "12:00:0" + std::to_string(month),
                       "Il file del flusso " + first.flowNumber +
                           " non è stato creato: queste ricevute non sono più nel flusso come quando è stato "
                           "aperto:\rBianchi Mario, fattura n. 12 del 10/01/24, scadenza del " + rt::DTOC(D(month, 1)) + " (€ 10,00): " + c.why);
    EXPECT_EQ(File(name + ".cbi"), file);
  }
}

TEST_F(FlowIssueTest, TheInvoiceNumberAndTheTownReachTheFileWholeAndAProvinceNameIsRefused) {
  SetSubject("Bianchi Mario", "CITTA", "San Giovanni in Persice");  // 23 characters, the field's width
  AddDue({.data = D(3, 5), .ndoc = "12345/2024"});
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  const std::string file = File("Marzo.cbi");
  ASSERT_EQ(file.size(), 9u * 122);
  EXPECT_EQ(file.substr(122 * 4 + 45, 25), "San Giovanni in PersiceMI");
  EXPECT_EQ(rt::RTrim(file.substr(122 * 5 + 10, 80)), "Fattura n. 12345/2024 del 10/01/24");

  SetSubject("Verdi Anna", "PROV", "ROMA");
  const uint32_t due = AddDue({.data = D(3, 8), .soggetto = "Verdi Anna"});
  EXPECT_EQ(Issue(Request("P", "Aprile"), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{"Il flusso non può essere esportato:\rScadenza del 08/03/24 (Verdi Anna): la "
                                      "provincia \"ROMA\" non è valida: deve essere la sigla di due lettere."}));
  EXPECT_EQ(DueText(due, "RBOK"), "");
  EXPECT_EQ(Register().size(), 1u);
}

TEST_F(FlowIssueTest, ATotalTheRegisterCannotHoldIsRefusedNamingTheLimit) {
  const uint32_t a = AddDue({.data = D(3, 5), .importo = 999999999.99});
  AddDue({.data = D(3, 6), .soggetto = "Verdi Anna", .importo = 0.01});
  EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{"Il totale del flusso (1.000.000.000,00) supera il massimo che il registro dei "
                                      "flussi può contenere (999.999.999,99):\rdividere le ricevute in più flussi."}));
  EXPECT_TRUE(Register().empty());
  EXPECT_EQ(DueText(a, "RBOK"), "");
  EXPECT_EQ(ExportFolder(), std::vector<std::string>{});
  // The largest total it holds goes through.
  sink_.Clear();
  EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 5), D(3, 5)).end, FlowEnd::kClosed);
  EXPECT_EQ(Register(), (std::vector<std::string>{"2400001|Marzo|P|999999999.99"}));
}

TEST_F(FlowIssueTest, RefusalsBeforeAnythingIsWritten) {
  const uint32_t due = AddDue({.data = D(3, 5), .importo = 100});
  ASSERT_EQ(Issue(Request("P", "Marzo 2024"), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  {
    auto todo = OpenTodo();
    todo->GoTo(due);
    data::UpdateRecord(*todo, [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("Z")); });
  }
  AddDue({.data = D(3, 9), .soggetto = "Sconosciuto", .importo = 5});  // no bank in the registry
  struct Case {
    std::string description;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"  ", "Inserire una descrizione del flusso !\rLa si scrive nel campo \"Flusso\"."},
      {"Marzo", "Descrizione già utilizzata in un altro flusso !\rScrivere nel campo \"Flusso\" una descrizione diversa."},
      {"../../etc/x", "non può contenere i caratteri"},
      {"a\\b", "non può contenere i caratteri"},
      {".nascosto", "non può iniziare con un punto"},
      {"Aprile", "Scadenza del 09/03/24 (Sconosciuto): il codice ABI della banca del debitore"},
  };
  for (const Case& c : cases) {
    sink_.Clear();
    const FlowResult r = Issue(Request("P", c.description), NewFlow(), D(3, 1), D(3, 31));
    EXPECT_EQ(r.end, FlowEnd::kStays) << c.description;
    const auto warnings = sink_.Texts(Event::Warning);
    ASSERT_EQ(warnings.size(), 1u) << c.description;
    EXPECT_NE(warnings[0].find(c.message), std::string::npos) << warnings[0];
    EXPECT_EQ(Register().size(), 1u);
    EXPECT_EQ(DueText(due, "NFLUP"), "2400001");
    EXPECT_EQ(DueText(due, "RBOK"), "Z");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.file("export")), {}), 1);

  sink_.Clear();
  env_.sia = "";
  EXPECT_EQ(Issue(Request("P", "Aprile"), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{"E' necessario inserire il codice bancario SIA nelle preferenze\r(Servizi > "
                                      "Preferenze > Azienda, \"Codice S.I.A.\")."}));
}

// A fresh installation has no export folder: the flow offers the data
// folder's "export" folder, names it and where to set another, and writes
// there when the clerk accepts; declined, nothing is stored.
TEST_F(FlowIssueTest, TheFirstFlowWithoutAnExportFolderIsOfferedTheDataFolders) {
  AddDue({.data = D(3, 5), .soggetto = "Bianchi Mario", .importo = 100});
  env_.exportFolder = "";
  env_.dataFolder = root_.file("dati/");
  const std::string offered = root_.file("dati/export/");
  sink_.AnswerNext(false);
  EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
  const auto asked = sink_.Texts(Event::Question);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "La cartella di esportazione dati non è impostata (Servizi > Preferenze > Varie, \"Cartella "
                      "esportazione dati\").\rScrivere il flusso nella cartella\r" + offered + " ?");
  EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
  EXPECT_TRUE(sink_.Texts(Event::Error).empty());
  EXPECT_TRUE(Register().empty());

  sink_.Clear();
  sink_.AnswerNext(true);
  const FlowResult r = Issue(Request(), NewFlow(), D(3, 1), D(3, 31));
  ASSERT_EQ(r.end, FlowEnd::kClosed) << sink_.Entries().back().text;
  EXPECT_EQ(r.cbiFile, offered + "Marzo.cbi");
  EXPECT_EQ(testing_support::ReadFileBytes(offered + "Marzo.cbi").size(), 9u * 122);
  EXPECT_EQ(Register().size(), 1u);

  // A flow that its due dates refuse is refused before the question: the
  // clerk is not asked where to write a file that will not be written.
  std::filesystem::remove_all(offered);
  const uint32_t later = AddDue({.data = D(4, 5), .soggetto = "Verdi Anna", .importo = 80});
  ASSERT_TRUE(EmptyWorkTable());
  auto todo = OpenTodo();
  S_RIBA work;
  FillWorkTable(*todo, work, {D(4, 1), D(4, 30), false, "P", ""});
  {
    auto other = OpenTodo();
    ASSERT_TRUE(other->GoTo(later));
    ASSERT_EQ(data::UpdateRecord(*other, [](db::DbServer& t) { return t.FieldPut("OK", db::Value("X")); }),
              data::WriteResult::kWritten);
  }
  sink_.Clear();
  sink_.AnswerNext(true);
  const FlowResult refused = FLUSSO(*todo, work, Request("P", "Aprile"), NewFlow(), env_);
  EXPECT_EQ(refused.end, FlowEnd::kStays);
  EXPECT_TRUE(refused.reselect);
  EXPECT_TRUE(sink_.Texts(Event::Question).empty());
  EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(offered));
}

TEST_F(FlowIssueTest, ALockedDueDateOrRegisterOrAnUncreatableFileStoresNothing) {
  const uint32_t due = AddDue({.data = D(3, 5), .importo = 100});
  {
    auto other = OpenTodo();
    ASSERT_TRUE(other->RLock(due));
    EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
    const auto warnings = sink_.Texts(Event::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("La scadenza del 05/03/24 di Bianchi Mario"), std::string::npos);
  }
  {
    RIBAFL other;
    ASSERT_TRUE(other.FLock());
    sink_.Clear();
    EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
    EXPECT_EQ(sink_.Texts(Event::Warning).size(), 1u);
  }
  // The flow's file name taken by a folder: nothing is recorded, the dialog
  // stays, and once the name is free the same flow goes through.
  std::filesystem::create_directory(root_.file("export/Marzo.cbi"));
  sink_.Clear();
  EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kStays);
  EXPECT_EQ(sink_.Texts(Event::Error),
            (std::vector<std::string>{"Impossibile creare il file di esportazione !\r" +
                                      root_.file("export/Marzo.cbi") +
                                      ": il nome del file è già di una cartella.\rIl flusso non è stato memorizzato."}));
  EXPECT_TRUE(Register().empty());
  EXPECT_EQ(DueText(due, "RBOK"), "");
  EXPECT_EQ(DueText(due, "PROTRI"), "");
  EXPECT_EQ(ExportFolder(), (std::vector<std::string>{"Marzo.cbi/"}));
  std::filesystem::remove(root_.file("export/Marzo.cbi"));
  EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  EXPECT_EQ(DueText(due, "RBOK"), "G");
  EXPECT_EQ(File("Marzo.cbi").size(), 9u * 122);
}

// A flow is recorded only once its file exists whole. Each case runs the
// issue in a child process that the disk refuses, or that ends, at one
// point; the data folder is then looked at from outside.
TEST_F(FlowIssueTest, ADiskFullOrAKilledProcessRecordsNothingAndLeavesNoPartialFile) {
  const uint32_t a = AddDue({.data = D(3, 5), .importo = 100});
  const uint32_t b = AddDue({.data = D(3, 6), .soggetto = "Verdi Anna", .importo = 50.25});
  struct Case {
    const char* what;
    FlowStep at;
    std::function<void()> act;  // run in the child at `at`
    int status;                 // the child's exit status; -1 killed
    bool wholeFile;             // the finished file stays (nothing recorded)
  };
  const auto limitFileSize = [](rlim_t bytes, bool killed) {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  };
  const std::vector<Case> cases = {
      {"disk full while writing", FlowStep::kNumbersDrawn, [&] { limitFileSize(1000, false); }, 0, false},
      {"killed while writing", FlowStep::kNumbersDrawn, [&] { limitFileSize(1000, true); }, -1, false},
      {"killed before the file", FlowStep::kNumbersDrawn, [] { std::raise(SIGKILL); }, -1, false},
      {"killed before the record", FlowStep::kFileWritten, [] { std::raise(SIGKILL); }, -1, true},
  };
  for (const Case& c : cases) {
    const auto child = [&](int) {
      SetFlowStepHook([&](FlowStep step) {
        if (step == c.at) c.act();
      });
      const FlowResult r = Issue(Request(), NewFlow(), D(3, 1), D(3, 31));
      const auto errors = sink_.Texts(Event::Error);
      if (r.end != FlowEnd::kStays || errors.size() != 1) return 1;
      const bool says = errors[0].find(": il file supera la dimensione che il sistema consente.\rIl flusso non è "
                                       "stato memorizzato.") != std::string::npos;
      return says ? 0 : 2;
    };
    EXPECT_EQ(testing_support::RunTogether(1, child), std::vector<int>{c.status}) << c.what;
    EXPECT_TRUE(Register().empty()) << c.what;
    for (const uint32_t due : {a, b}) {
      EXPECT_EQ(DueText(due, "RBOK") + DueText(due, "NFLUP") + DueText(due, "PROTRI"), "") << c.what;
    }
    if (c.wholeFile) {
      EXPECT_EQ(ExportFolder(), (std::vector<std::string>{"Marzo.cbi"})) << c.what;
      EXPECT_EQ(File("Marzo.cbi").size(), 16u * 122) << c.what;
      std::filesystem::remove(root_.file("export/Marzo.cbi"));
    } else {
      EXPECT_EQ(ExportFolder(), std::vector<std::string>{}) << c.what;
    }
  }
  // Nothing left held: the flow goes through at the next attempt.
  EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  EXPECT_EQ(Register(), (std::vector<std::string>{"2400001|Marzo|P|150.25"}));
}

// The register record and the marks are written all or nothing: when the
// disk refuses the register or a due date's mark, what was written is taken
// back and the file is removed.
// The copy the new year's creation made of a due date is presented with it.
TEST_F(FlowIssueTest, TheCopyInTheNextYearIsPresentedToo) {
  shell::GlobalsGuard globals;
  const std::string next = AddNextYear();
  const Due due{.data = D(3, 5), .soggetto = "Bianchi Mario", .importo = 100, .nprot = "4"};
  const uint32_t mine = AddDue(due);
  const uint32_t copy = AddDue(due, next);
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  for (const char* field : {"RBOK", "NFLUP", "PROTRI", "OK"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(DueText(copy, field, next), DueText(mine, field));
  }
  EXPECT_EQ(DueText(copy, "NFLUP", next), "2400001");
}

TEST_F(FlowIssueTest, ARecordOrMarkThatCannotBeWrittenTakesTheWholeFlowBack) {
  const uint32_t a = AddDue({.data = D(3, 5), .importo = 100, .rbok = "Z", .protri = "2400000007"});
  const uint32_t b = AddDue({.data = D(3, 6), .soggetto = "Verdi Anna", .importo = 50.25});
  struct Case {
    const char* what;
    FlowStep at;
    int count;  // the how-manieth time `at` is reached
    const char* message;
  };
  const std::vector<Case> cases = {
      {"register", FlowStep::kFileWritten, 1, "Impossibile registrare il flusso: errore di lettura o scrittura"},
      {"second mark", FlowStep::kMarking, 2, "Impossibile segnare la scadenza del 06/03/24 di Verdi Anna: errore"},
  };
  for (const Case& c : cases) {
    const auto child = [&](int) {
      int reached = 0;
      SetFlowStepHook([&](FlowStep step) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        if (step == c.at && ++reached == c.count) {
          std::signal(SIGXFSZ, SIG_IGN);
          limit.rlim_cur = 1;  // no write anywhere but at the start of a file
        } else if (step == FlowStep::kUndoing) {
          limit.rlim_cur = limit.rlim_max;
        }
        ::setrlimit(RLIMIT_FSIZE, &limit);
      });
      const FlowResult r = Issue(Request(), NewFlow(), D(3, 1), D(3, 31), true);
      const auto errors = sink_.Texts(Event::Error);
      if (r.end != FlowEnd::kStays || !r.cbiFile.empty() || errors.size() != 1) return 1;
      if (errors[0].find(c.message) != 0) return 2;
      return errors[0].find("\rIl flusso non è stato memorizzato e il suo file è stato tolto.") == std::string::npos ? 3
                                                                                                                : 0;
    };
    EXPECT_EQ(testing_support::RunTogether(1, child), std::vector<int>{0}) << c.what;
    EXPECT_TRUE(Register().empty()) << c.what;
    EXPECT_EQ(DueText(a, "RBOK") + "|" + DueText(a, "NFLUP") + "|" + DueText(a, "PROTRI"), "Z||2400000007") << c.what;
    EXPECT_EQ(DueText(b, "RBOK") + "|" + DueText(b, "NFLUP") + "|" + DueText(b, "PROTRI"), "||") << c.what;
    EXPECT_EQ(ExportFolder(), std::vector<std::string>{}) << c.what;
  }
  EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31), true).end, FlowEnd::kClosed);
  EXPECT_EQ(DueText(a, "NFLUP"), "2400001");
  EXPECT_EQ(DueText(b, "PROTRI"), "2400000008");
}

TEST_F(FlowIssueTest, OutcomeFlowMarksTheDueDatesAndWritesNoFile) {
  const uint32_t due = AddDue({.data = D(3, 5), .importo = 100, .rbok = "G", .nflup = "2400001", .protri = "2400000001"});
  EXPECT_TRUE(EmptyWorkTable());
  auto todo = OpenTodo();
  S_RIBA work;
  FillWorkTable(*todo, work, {D(3, 1), D(3, 31), false, "E", ""});
  work.GoTop();
  ASSERT_TRUE(SetTick(work, "X"));
  FlowRequest r = Request("E", "Insoluti");
  r.anyTicked = true;
  const FlowResult result = FLUSSO(*todo, work, r, NewFlow(), env_);
  ASSERT_EQ(result.end, FlowEnd::kClosed);
  EXPECT_EQ(DueText(due, "RBOK"), "R");
  EXPECT_EQ(DueText(due, "NFLUE"), result.flowNumber);
  EXPECT_EQ(DueText(due, "PROTRI"), "2400000001");
  EXPECT_EQ(Register(), (std::vector<std::string>{"2400001|Insoluti|E|100.00"}));
  EXPECT_TRUE(result.cbiFile.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.file("export")), {}), 0);
}

// Two workstations issuing flows at the same time never get the same flow
// or receipt number: both are drawn under the register's file lock. Each
// workstation has its own work table, in its own program folder. Each
// waits a little between drawing its numbers and writing them, so that
// without the lock the other one draws the same numbers in almost every
// round; with it the wait only makes the other one wait.
TEST_F(FlowIssueTest, TwoWorkstationsNeverShareAFlowOrReceiptNumber) {
  constexpr int kProcesses = 2;
  constexpr int kFlows = 25;
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 1; i <= kFlows; ++i) AddDue({.data = D(3 + p, i), .importo = 10.0 * i});
    const std::string prog = root_.file("prog" + std::to_string(p) + "/");
    std::filesystem::create_directory(prog);
    data::testsupport::MakeTables({folders_.data, prog, folders_.year}, {"S_RIBA"});
  }
  const auto prepare = [&](int p) {
    data::SetRetryClock(nullptr);  // really wait for the other workstation
    SetFlowStepHook([](FlowStep step) {
      if (step == FlowStep::kNumbersDrawn) usleep(3000);
    });
    data::SetTableFolders({folders_.data, root_.file("prog" + std::to_string(p) + "/"), folders_.year});
    return true;
  };
  const auto issue = [&](int p) {
    for (int i = 1; i <= kFlows; ++i) {
      if (!EmptyWorkTable()) return 3;
      auto todo = OpenTodo();
      S_RIBA work;
      FillWorkTable(*todo, work, {D(3 + p, i), D(3 + p, i), false, "P", ""});
      FlowRequest r = Request("P", "W" + std::to_string(p) + "-" + std::to_string(i));
      if (FLUSSO(*todo, work, r, {false, true, false}, env_).end != FlowEnd::kClosed) return 1;
    }
    return 0;
  };
  EXPECT_EQ(testing_support::RunTogether(kProcesses, issue, prepare), std::vector<int>(kProcesses, 0));
  std::set<std::string> flows;
  for (const std::string& row : Register()) flows.insert(row.substr(0, 7));
  EXPECT_EQ(flows.size(), static_cast<size_t>(kProcesses * kFlows));
  std::set<std::string> receipts;
  for (uint32_t recno = 1; recno <= kProcesses * kFlows; ++recno) {
    EXPECT_EQ(DueText(recno, "RBOK"), "G");
    receipts.insert(DueText(recno, "PROTRI"));
  }
  EXPECT_EQ(receipts.size(), static_cast<size_t>(kProcesses * kFlows));
  EXPECT_EQ(*receipts.begin(), "2400000001");
  EXPECT_EQ(*receipts.rbegin(), "2400000050");
}

// A due date changed after the selection was made (by another window or
// workstation) refuses the whole flow of any mode, naming it and why:
// nothing is registered, marked or written. The selection shown again as
// the due dates stand offers the changed one unticked, and the flow then
// takes only what the clerk saw as it is.
TEST_F(FlowIssueTest, ADueDateChangedAfterTheSelectionRefusesTheWholeFlow) {
  using Change = std::function<bool(db::DbServer&)>;
  const auto put = [](const char* field, db::Value v) {
    return [field, v](db::DbServer& t) { return t.FieldPut(field, v); };
  };
  const struct {
    const char* name;
    std::string mode;
    Due due;  // its day and the day of the unchanged one are set below
    Change change;
    std::string why;
  } cases[] = {
      {"presented elsewhere", "P", {},
       [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("G")) && t.FieldPut("NFLUP", db::Value("2400077")); },
       "è già nel flusso 2400077"},
      {"settled", "P", {}, put("OK", db::Value("X")), "è stata saldata"},
      {"removed", "P", {}, [](db::DbServer& t) { return t.Delete(); }, "è stata cancellata"},
      {"another amount", "P", {}, put("IMPORTO", db::Value(99.0)), "l'importo è ora di € 99,00"},
      {"owed to the customer", "P", {}, put("IMPORTO", db::Value(-50.0)),
       "l'importo deve essere maggiore di zero: è di € -50,00"},
      {"another day", "P", {}, put("DATA", db::Value(D(5, 2))), "la scadenza è ora del 02/05/24"},
      {"another category", "P", {}, put("CAT", db::Value("Bonifico")), "non è più una Ri.Ba."},
      {"outcome recorded", "E", {.rbok = "G", .nflup = "2400001"},
       [](db::DbServer& t) { return t.FieldPut("RBOK", db::Value("R")) && t.FieldPut("NFLUE", db::Value("2400002")); },
       "non è presentata"},
      {"recall after the outcome", "R", {.rbok = "G", .nflup = "2400001"}, put("NFLUE", db::Value("2400002")),
       "ha già l'esito del flusso 2400002"},
  };
  int day = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++day;
    Due changed = c.due;
    changed.data = D(4, day);
    changed.importo = 10;
    Due kept = c.due;
    kept.data = D(4, day);
    kept.soggetto = "Verdi Anna";
    const uint32_t a = AddDue(changed);
    const uint32_t b = AddDue(kept);
    ASSERT_TRUE(EmptyWorkTable());
    auto todo = OpenTodo();
    S_RIBA work;
    const SelectionParams params{D(4, day), D(4, day), false, c.mode, ""};
    FillWorkTable(*todo, work, params);
    for (work.GoTop(); !work.Eof(); work.Skip()) SetTick(work, "X");
    {
      auto other = OpenTodo();
      ASSERT_TRUE(other->GoTo(a));
      ASSERT_EQ(data::UpdateRecord(*other, c.change), data::WriteResult::kWritten);
    }
    const std::string before = DueText(a, "NFLU" + c.mode) + "|" + DueText(b, "NFLU" + c.mode);
    FlowRequest request = Request(c.mode, std::string("Caso ") + c.name);
    request.anyTicked = true;
    sink_.Clear();
    const FlowResult refused = FLUSSO(*todo, work, request, NewFlow(), env_);
    EXPECT_EQ(refused.end, FlowEnd::kStays);
    EXPECT_TRUE(refused.reselect);
    EXPECT_EQ(sink_.Texts(Event::Warning),
              std::vector<std::string>{"Il flusso non è stato memorizzato: queste scadenze sono cambiate dopo la "
                                       "selezione:\rBianchi Mario, fattura n. 12 del 10/01/24, scadenza del " + rt::DTOC(D(4, day)) +
                                       " (€ 10,00): " + c.why +
                                       "\rL'elenco mostra ora le scadenze come sono; quelle cambiate sono senza "
                                       "spunta: controllarle, spuntare le ricevute da presentare e premere di nuovo "
                                       "\"Flusso\"."});
    EXPECT_EQ(DueText(a, "NFLU" + c.mode) + "|" + DueText(b, "NFLU" + c.mode), before);
    EXPECT_EQ(DueText(b, "PROTRI"), c.due.protri);
    EXPECT_TRUE(ExportFolder().empty());

    ReselectWorkTable(*todo, work, params);
    sink_.Clear();
    const FlowResult issued = FLUSSO(*todo, work, request, NewFlow(), env_);
    ASSERT_EQ(issued.end, FlowEnd::kClosed) << (sink_.Entries().empty() ? "" : sink_.Entries().back().text);
    ASSERT_EQ(issued.receipts.size(), 1u);
    EXPECT_EQ(issued.receipts[0].recno, b);
    EXPECT_EQ(DueText(a, "NFLU" + c.mode), before.substr(0, before.find('|')));
    EXPECT_EQ(DueText(b, "NFLU" + c.mode), issued.flowNumber);
    for (const auto& e : std::filesystem::directory_iterator(root_.file("export"))) std::filesystem::remove(e.path());
  }
}

// Two workstations present the same due dates at the same moment, each
// from the selection it made in its own program folder: one flow takes
// them all, the other is refused and neither registers nor writes anything.
TEST_F(FlowIssueTest, TwoWorkstationsPresentingTheSameDueDatesAtOnceMakeOneFlow) {
  constexpr int kRounds = 3;
  constexpr int kDues = 7;
  for (int p = 0; p < 2; ++p) {
    const std::string prog = root_.file("prog" + std::to_string(p) + "/");
    std::filesystem::create_directory(prog);
    data::testsupport::MakeTables({folders_.data, prog, folders_.year}, {"S_RIBA"});
  }
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    for (int i = 1; i <= kDues; ++i) AddDue({.data = D(round + 2, i), .importo = 10.0 * i});
    std::unique_ptr<data::DataTable> todo;
    std::unique_ptr<S_RIBA> work;
    const auto select = [&](int p) {
      data::SetRetryClock(nullptr);  // really wait for the other workstation
      data::SetTableFolders({folders_.data, root_.file("prog" + std::to_string(p) + "/"), folders_.year});
      if (!EmptyWorkTable()) return false;
      todo = OpenTodo();
      work = std::make_unique<S_RIBA>();
      return FillWorkTable(*todo, *work, {D(round + 2, 1), D(round + 2, kDues), false, "P", ""}) > 0;
    };
    const auto present = [&](int p) {
      const FlowResult r = FLUSSO(*todo, *work, Request("P", "R" + std::to_string(round) + "W" + std::to_string(p)),
                                  NewFlow(), env_);
      return r.end == FlowEnd::kClosed ? 0 : r.reselect ? 2 : 1;
    };
    std::vector<int> status = testing_support::RunTogether(2, present, select);
    std::sort(status.begin(), status.end());
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], 0);
    EXPECT_NE(status[1], 0) << "both workstations presented the same due dates";
  }
  // Each due date in one flow, each receipt number in one file.
  const std::vector<std::string> flows = Register();
  EXPECT_EQ(flows.size(), static_cast<size_t>(kRounds));
  std::map<std::string, int> receipts;
  for (const std::string& name : ExportFolder()) {
    const std::string file = File(name);
    for (size_t at = 0; at + 122 <= file.size(); at += 122) {
      if (file.substr(at + 1, 2) == "51") ++receipts[file.substr(at + 10, 10)];
    }
  }
  EXPECT_EQ(ExportFolder().size(), static_cast<size_t>(kRounds));
  EXPECT_EQ(receipts.size(), static_cast<size_t>(kRounds * kDues));
  for (uint32_t recno = 1; recno <= kRounds * kDues; ++recno) {
    EXPECT_EQ(DueText(recno, "RBOK"), "G");
    EXPECT_EQ(receipts[DueText(recno, "PROTRI")], 1) << recno;
  }
}

// A flow is whole or absent whatever stops the program. The year folder and
// the export folder are kept as they are before the work; each run starts
// from them, in a child process that the disk kills just before its n-th
// write (n = 1, 2, ... until the work ends by itself). The restart then
// repairs what it finds and says what it did; afterwards every due date is
// in exactly one recorded flow whose file holds it, or presentable again.
class FlowCrashTest : public FlowIssueTest {
 protected:
  void SetUp() override {
    FlowIssueTest::SetUp();
    // A table a kill left half-indexed is rebuilt at its next opening, under
    // the data folder's shared flags.
    shell::Glob().dataFolder = folders_.data;
    const char* env = std::getenv("ZUBO_RIBA_KILL_RECEIPTS");
    const int receipts = env ? std::max(1, std::atoi(env)) : 3;
    for (int i = 0; i < receipts; ++i) {
      dues_.push_back(AddDue({.data = D(3, 1 + i % 28), .soggetto = i % 2 ? "Verdi Anna" : "Bianchi Mario",
                              .importo = 10.0 + i}));
    }
  }

  void Keep() {
    for (const char* folder : {"2024", "export"}) {
      std::filesystem::remove_all(root_.file(std::string("kept-") + folder));
      std::filesystem::copy(root_.file(folder), root_.file(std::string("kept-") + folder),
                            std::filesystem::copy_options::recursive);
    }
  }
  void BackToKept() {
    for (const char* folder : {"2024", "export"}) {
      std::filesystem::remove_all(root_.file(folder));
      std::filesystem::copy(root_.file(std::string("kept-") + folder), root_.file(folder),
                            std::filesystem::copy_options::recursive);
    }
  }

  bool NotesLeft() {
    for (const auto& e : std::filesystem::directory_iterator(root_.file("2024"))) {
      if (e.path().extension() == ".jrn") return true;
    }
    return false;
  }

  // Runs `work` killed at each of its writes in turn; after each kill the
  // restart repairs and `check` looks at the result. The number of runs.
  int KillAtEveryWrite(const std::function<void()>& work, const std::function<void(const std::string&)>& check) {
    int runs = 0;
    for (uint64_t n = 1;; ++n, ++runs) {
      BackToKept();
      const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
        testing_support::KillAtWrite(n);
        work();
        return 0;
      });
      const std::string at = "killed at write " + std::to_string(n);
      if (status == std::vector<int>{0}) {
        EXPECT_FALSE(NotesLeft()) << "the work ended without a note";
        check("not killed");
        return runs;
      }
      EXPECT_EQ(status, std::vector<int>{-1}) << at;
      if (status != std::vector<int>{-1}) return runs;
      const bool noted = NotesLeft();
      sink_.Clear();
      {
        auto todo = OpenTodo();
        RepairFlowsOnOpening(*todo);
      }
      EXPECT_FALSE(NotesLeft()) << at;
      EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << at;
      for (const std::string& said : sink_.Texts(Event::Information)) {
        EXPECT_TRUE(noted) << at;
        EXPECT_TRUE(said.find("annullato") != std::string::npos || said.find("completat") != std::string::npos)
            << at << ": " << said;
      }
      check(at);
      if (HasFailure()) return runs;
    }
  }

  struct Live {
    std::string kind, name;
  };
  std::map<std::string, Live> LiveFlows() {
    std::map<std::string, Live> out;
    RIBAFL reg({}, true, true);
    for (reg.GoTop(); !reg.Eof(); reg.Skip()) out[reg.NFLUX()] = {reg.TFLUX(), rt::RTrim(reg.NOMFLU())};
    return out;
  }

  // Every due date is in exactly one live presentation whose file holds it,
  // with all the other due dates of the run, or presentable again; no file
  // but a live flow's is in the export folder.
  void ExpectWholeOrAbsent(const std::string& at) {
    const std::map<std::string, Live> live = LiveFlows();
    std::set<std::string> files;
    for (const auto& [number, flow] : live) files.insert(flow.name + ".cbi");
    std::set<std::string> present(files.begin(), files.end());
    std::vector<std::string> folder = ExportFolder();
    EXPECT_EQ(std::set<std::string>(folder.begin(), folder.end()), present) << at;
    std::set<std::string> flowsOfDues;
    for (const uint32_t due : dues_) {
      const std::string flow = DueText(due, "NFLUP");
      const std::string state = DueText(due, "RBOK");
      if (flow.empty()) {
        EXPECT_NE(state, "G") << at << ": due date " << due << " marked presented without a flow";
        continue;
      }
      flowsOfDues.insert(flow);
      ASSERT_TRUE(live.count(flow)) << at << ": due date " << due << " in flow " << flow << " that does not exist";
      EXPECT_EQ(state, "G") << at;
      const std::string file = File(live.at(flow).name + ".cbi");
      EXPECT_NE(file.find(" 51"), std::string::npos) << at;
      EXPECT_NE(file.find(DueText(due, "PROTRI")), std::string::npos) << at << ": the file lacks due date " << due;
    }
    // Whole: all the run's due dates in one flow, or none in any.
    EXPECT_LE(flowsOfDues.size(), 1u) << at;
    if (!flowsOfDues.empty()) {
      for (const uint32_t due : dues_) EXPECT_EQ(DueText(due, "NFLUP"), *flowsOfDues.begin()) << at;
      EXPECT_EQ(File(live.at(*flowsOfDues.begin()).name + ".cbi").size(), (dues_.size() * 7 + 2) * 122) << at;
    }
    for (const auto& [number, flow] : live) {
      EXPECT_TRUE(flowsOfDues.count(number)) << at << ": flow " << number << " holds no due date";
    }
  }

  // The live flows of the register read in record order, by a road that
  // does not go through its index.
  std::set<std::string> FlowsOnDisk() {
    std::set<std::string> out;
    RIBAFL reg({}, true, true);
    reg.SetOrder(0);
    for (uint32_t n = 1; n <= reg.LastRec(); ++n) {
      if (reg.GoTo(n) && !reg.Deleted()) out.insert(rt::AllTrim(reg.NFLUX()));
    }
    return out;
  }

  // How many due dates of the run carry `flow` as their recall.
  size_t RecalledBy(const std::string& flow) {
    size_t n = 0;
    for (const uint32_t due : dues_) n += DueText(due, "NFLUR") == flow;
    return n;
  }

  std::vector<uint32_t> dues_;
  shell::GlobalsGuard globals_;
};

TEST_F(FlowCrashTest, AFlowKilledAtAnyWriteOfItsRecordingIsCompletedOrUndoneAtTheRestart) {
  Keep();
  int absent = 0;
  int whole = 0;
  const int runs = KillAtEveryWrite([&] { Issue(Request(), NewFlow(), D(3, 1), D(3, 31)); },
                                    [&](const std::string& at) {
                                      ExpectWholeOrAbsent(at);
                                      (LiveFlows().empty() ? absent : whole)++;
                                    });
  EXPECT_GT(absent, 0);
  EXPECT_GT(whole, 0);
  EXPECT_GT(runs, 10);
  // After the last repair the flow goes through with the first number.
  BackToKept();
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  EXPECT_EQ(LiveFlows().begin()->first, "2400001");
}

TEST_F(FlowCrashTest, ARecallKilledAtAnyWriteIsCompletedAtTheRestart) {
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  Keep();
  KillAtEveryWrite(
      [&] {
        RIBAFL reg;
        auto todo = OpenTodo();
        FILTRA(reg, "P");
        RecallFlow(reg, *todo);
      },
      [&](const std::string& at) {
        const auto live = LiveFlows();
        ASSERT_EQ(live.size(), 1u) << at;
        const std::string kind = live.begin()->second.kind;
        EXPECT_EQ(RecalledBy("2400001"), kind == "R" ? dues_.size() : 0u) << at << ": kind " << kind;
        for (const uint32_t due : dues_) EXPECT_EQ(DueText(due, "NFLUP"), "2400001") << at;
      });
}

TEST_F(FlowCrashTest, ADeletionKilledAtAnyWriteIsCompletedAtTheRestart) {
  ASSERT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
  {
    RIBAFL reg;
    auto todo = OpenTodo();
    ASSERT_TRUE(FILTRA(reg, "P"));
    ASSERT_EQ(RecallFlow(reg, *todo), RegisterChange::kDone);
  }
  Keep();
  KillAtEveryWrite(
      [&] {
        sink_.AnswerNext(true);
        RIBAFL reg;
        auto todo = OpenTodo();
        FILTRA(reg, "R");
        DeleteFlow(reg, *todo);
      },
      [&](const std::string& at) {
        const auto live = LiveFlows();
        if (live.empty()) {
          for (const uint32_t due : dues_) {
            EXPECT_EQ(DueText(due, "RBOK") + DueText(due, "NFLUP") + DueText(due, "NFLUR"), "Z") << at;
          }
        } else {
          EXPECT_EQ(RecalledBy("2400001"), dues_.size()) << at;
        }
      });
}

// A disk that fails from some step of the recording on (EIO of a share that
// dropped, or full: ENOSPC once the file is written) ends the work with a
// message, never a loop; what could not be taken back is repaired at the
// next opening, when the disk works again.
TEST_F(FlowCrashTest, AFailingDiskFromAnyStepEndsWithAMessageAndNothingHalfDone) {
  Keep();
  struct Case {
    FlowStep at;
    int count;
    int error;
  };
  for (const Case& c : {Case{FlowStep::kNumbersDrawn, 1, EIO}, Case{FlowStep::kFileWritten, 1, EIO},
                        Case{FlowStep::kFileWritten, 1, ENOSPC}, Case{FlowStep::kRegistered, 1, EIO},
                        Case{FlowStep::kMarking, 2, EIO}, Case{FlowStep::kMarking, 3, ENOSPC}}) {
    const std::string what = "step " + std::to_string(static_cast<int>(c.at)) + "/" + std::to_string(c.count) +
                             " errno " + std::to_string(c.error);
    BackToKept();
    const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
      alarm(60);
      int reached = 0;
      SetFlowStepHook([&](FlowStep step) {
        if (step == c.at && ++reached == c.count) testing_support::FailWritesFrom(1, c.error);
      });
      const FlowResult r = Issue(Request(), NewFlow(), D(3, 1), D(3, 31));
      return r.end == FlowEnd::kStays && r.cbiFile.empty() && sink_.Texts(Event::Error).size() == 1 ? 0 : 1;
    });
    EXPECT_EQ(status, std::vector<int>{0}) << what;
    sink_.Clear();
    {
      auto todo = OpenTodo();
      RepairFlowsOnOpening(*todo);
    }
    EXPECT_TRUE(sink_.Texts(Event::Warning).empty()) << what;
    EXPECT_FALSE(NotesLeft()) << what;
    ExpectWholeOrAbsent(what);
    EXPECT_TRUE(LiveFlows().empty()) << what;
  }
}

// Makes the folder `dir` a file system of `bytes` of its own (a tmpfs in a
// mount namespace of this process), holding what it held: a disk that can
// really fill. False where the system gives no such namespace.
bool DiskOfItsOwn(std::string dir, size_t bytes) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    std::cerr << "unshare: " << std::strerror(errno) << "\n";
    return false;
  }
  const auto put = [](const char* file, const std::string& text) {
    return testing_support::WriteFileBytes(file, text);
  };
  if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
      mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return false;
  }
  const std::string side = dir + ".side";
  std::error_code ec;
  std::filesystem::remove_all(side, ec);
  std::filesystem::copy(dir, side, std::filesystem::copy_options::recursive, ec);
  if (ec || mount("zubo", dir.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) != 0) return false;
  std::filesystem::copy(side, dir, std::filesystem::copy_options::recursive, ec);
  const bool copied = !ec;
  std::filesystem::remove_all(side, ec);
  return copied;
}

// The failures the running test has met: a child process checks its own
// against those it inherited.
int FailedParts() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// Fills the disk of `path` with that file but for `room` bytes.
void FillDisk(const std::string& path, off_t room) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const std::string chunk(1 << 20, 'x');
  for (size_t n = chunk.size(); fd >= 0 && n > 0;) {
    if (::write(fd, chunk.data(), n) <= 0) n /= 2;
  }
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0) (void)!::ftruncate(fd, std::max<off_t>(0, st.st_size - room));
  if (fd >= 0) ::close(fd);
}

// The data disk fills once the flow's file is written, but for a few pages
// or none, with flows of several sizes (the room left in each file
// differs): the register's commit may fail with the record in the table and
// its keys not. The register never
// holds a flow without its file; at once, or at the next opening once the
// disk has room again, nothing of the flow stands or the whole flow does.
// The disk either stays full or has room again when the failure is taken
// back. Each run on a file system of its own, in a child process.
TEST_F(FlowCrashTest, ADiskThatFillsBeforeTheRegisterIsCommittedNeverLeavesAFlowWithoutItsFile) {
  int ran = 0;
  for (const size_t receipts : {5, 60, 600}) {
    while (dues_.size() < receipts) {
      const int i = static_cast<int>(dues_.size());
      dues_.push_back(AddDue({.data = D(3, 1 + i % 28), .importo = 10.0 + i}));
    }
    for (const off_t room : {0, 4096, 65536})
    for (const bool roomAgain : {false, true}) {
      const std::string what = std::to_string(receipts) + " receipts, " + std::to_string(room) + " bytes left" +
                               (roomAgain ? ", room again for the undo" : ", the disk still full");
      SCOPED_TRACE(what);
      const std::vector<int> status = testing_support::RunTogether(1, [&](int) {
        alarm(120);
        const int failedBefore = FailedParts();
        if (!DiskOfItsOwn(root_.path(), 64 << 20)) return 77;
        const std::string filler = root_.file("riempitivo");
        const std::vector<int> issued = testing_support::RunTogether(1, [&](int) {
          SetFlowStepHook([&](FlowStep step) {
            if (step == FlowStep::kFileWritten) FillDisk(filler, room);
            if (step == FlowStep::kUndoing && roomAgain) std::filesystem::remove(filler);
          });
          const FlowResult r = Issue(Request(), NewFlow(), D(3, 1), D(3, 31));
          for (const rt::RecordingSink::Entry& e : sink_.Entries()) std::cerr << e.text << "\n";
          return r.end == FlowEnd::kClosed ? 10 : r.end == FlowEnd::kStays && r.cbiFile.empty() ? 0 : 1;
        });
        EXPECT_TRUE(issued == std::vector<int>{0} || issued == std::vector<int>{10});
        std::filesystem::remove(filler);
        // Before any repair: a flow the register holds has its file.
        for (const std::string& flow : FlowsOnDisk()) {
          EXPECT_TRUE(std::filesystem::exists(root_.file("export/Marzo.cbi")))
              << "flow " << flow << " registered without its file";
        }
        sink_.Clear();
        {
          auto todo = OpenTodo();
          RepairFlowsOnOpening(*todo);
        }
        EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
        EXPECT_FALSE(NotesLeft());
        ExpectWholeOrAbsent(what);
        std::set<std::string> indexed;
        for (const auto& [number, flow] : LiveFlows()) indexed.insert(number);
        EXPECT_EQ(FlowsOnDisk(), indexed);
        // A flow taken back leaves its description free: the next attempt
        // goes through (tried with the small flow, for the time it takes).
        if (indexed.empty() && receipts == 5) {
          sink_.Clear();
          EXPECT_EQ(Issue(Request(), NewFlow(), D(3, 1), D(3, 31)).end, FlowEnd::kClosed);
          EXPECT_TRUE(sink_.Texts(Event::Warning).empty());
          ExpectWholeOrAbsent(what + ", issued again");
          EXPECT_EQ(LiveFlows().size(), 1u);
        }
        return FailedParts() > failedBefore ? 1 : 0;
      });
      if (status == std::vector<int>{77}) continue;
      ++ran;
      EXPECT_EQ(status, std::vector<int>{0});
    }
  }
  if (ran == 0) GTEST_SKIP() << "no mount namespace of its own here: no disk can be filled";
}

TEST(FlowFileNameTest, TheDescriptionNeverLeavesTheExportFolder) {
  EXPECT_EQ(FlowFileName("/x/exp/", " Marzo "), "/x/exp/Marzo.cbi");
  EXPECT_EQ(FlowFileName("/x/exp", "../up"), "/x/exp/_._up.cbi");
  EXPECT_EQ(FlowFileName("/x/exp/", "a/b\\c:d"), "/x/exp/a_b_c_d.cbi");
  EXPECT_EQ(FlowFileName("/x/exp/", ""), "/x/exp/flusso.cbi");
  // An extension typed is kept once, whatever its case.
  EXPECT_EQ(FlowFileName("/x/exp/", "xxx.cbi"), "/x/exp/xxx.cbi");
  EXPECT_EQ(FlowFileName("/x/exp/", "xxx.CBI"), "/x/exp/xxx.CBI");
}

}  // namespace
}  // namespace riba
