/*
 * Runs the whole year change on real tables in a temporary folder: rows are written into 2023 with
 * Add, FillNewYear fills 2024, and Rows reads the result back as text. Message boxes go to sink_,
 * where the tests look them up by kind. The table folders and the globals are shared by the whole
 * process, so SetUp leaves them on 2024, as FillNewYear requires, and TearDown clears the folders
 * again. The last test adds bank receipts, whose history has to survive the change of year.
 */
#include "years/new_year.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "base/globals.h"
#include "base/totlo.h"
#include "data/creaindici.h"
#include "data/creamydb.h"
#include "data/data_test_support.h"
#include "data/datatable.h"
#include "pdf/test_images.h"
#include "pdf/test_support.h"
#include "platform/rt/date.h"
#include "platform/rt/text.h"
#include "platform/testing/tempdir.h"
#include "registry/anafattp.h"
#include "registry/anagrafi.h"
#include "registry/preco.h"
#include "riba/flow_issue.h"
#include "riba/return_flow.h"
#include "riba/return_outcome.h"
#include "riba/riba_test_support.h"
#include "riba/selection.h"
#include "riba/todo_fields.h"
#include "years/years_test_support.h"

namespace years {
namespace {

namespace fs = std::filesystem;

// A data folder with the year 2023 in use and the year 2024 just made with
// empty tables, the working year; this workstation's operator logged in.
class NewYearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* year : {"2023", "2024"}) {
      fs::create_directory(root_.file(year));
      ASSERT_EQ(data::CREAMYDB(root_.file(year) + "/", {}, true, {}), "");
    }
    shell::Globals& g = shell::Glob();
    g.dataFolder = root_.path();
    g.programFolder = root_.path();
    g.yearFolder = Year("2024");
    g.workingYear = "2024";
    g.yearList = {"2023", "2024"};
    g.operatorName = "mario";
    g.settings.nbCod = 12;
    shell::ResetTotloState();
    // 2024 comes last on purpose: the loop leaves the table folders on the new year, the state
    // FillNewYear expects to start from.
    for (const char* year : {"2023", "2024"}) {
      data::SetTableFolders({root_.path(), root_.path(), Year(year)});
      ASSERT_TRUE(data::CREAINDICI().countersRebuilt);
    }
    // An empty sink here means that any box a test finds later was caused by the test itself.
    ASSERT_TRUE(sink_.Entries().empty());
  }
  void TearDown() override {
    data::SetTableFolders({});
    shell::ResetTotloState();
  }

  // The trailing slash matters: file paths are built by plain concatenation, as in Year("2023") +
  // "pagamen.tdz".
  std::string Year(const char* year) const { return root_.file(year) + "/"; }

  // Appends one record through a table handle of its own and commits it. The ASSERT macros return
  // from this helper only, so after a failure the calling test carries on with the row missing or
  // incomplete.
  static void Add(const std::string& folder, const char* symbol, const std::vector<std::pair<const char*, db::Value>>& row) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol, folder);
    ASSERT_TRUE(t && t->IsOpen()) << symbol;
    ASSERT_TRUE(t->Append());
    for (const auto& [field, value] : row) ASSERT_TRUE(t->FieldPut(field, value)) << symbol << "." << field;
    ASSERT_TRUE(t->Commit());
    t->Unlock();
  }
  // Gives one string per record, the trimmed fields joined by "|" and numbers written without
  // decimals: CODICE "X" with GIACENZA 2.0 reads "X|2". An empty field in the middle still leaves
  // its separator, as in "X||1|1", but a blank first field leaves none.
  static std::vector<std::string> Rows(const std::string& folder, const char* symbol,
                                       std::initializer_list<const char*> fields) {
    std::vector<std::string> out;
    std::unique_ptr<data::DataTable> t = data::OpenTable(symbol, folder, true, true);
    // Order 0 is the order of the records in the table, so the expected lists also fix the order
    // in which the year change wrote its rows.
    t->SetOrder(0);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      std::string line;
      for (const char* f : fields) {
        const db::Value v = t->FieldGet(f);
        const std::string text = std::holds_alternative<double>(v) ? rt::Str(std::get<double>(v), 10, 0)
                                                                   : t->Text(f);
        line += (line.empty() ? "" : "|") + rt::AllTrim(text);
      }
      out.push_back(line);
    }
    return out;
  }

  // Members are built in this order and destroyed in reverse. The clock and the sink must
  // therefore stand before the guards that refer to them, and the folder comes first so that it is
  // removed last.
  testing_support::TempDir root_;
  shell::GlobalsGuard globals_;
  data::testsupport::VirtualClock clock_;
  // Under a virtual clock, the retries on a table held elsewhere do not really wait.
  data::ScopedRetryClock clockGuard_{clock_};
  rt::RecordingSink sink_;
  rt::ScopedMessageSink sinkGuard_{sink_};
};

// The flagged tables come over whole, the stock the previous year closed
// with opens the new one, the open order comes with a new protocol; a table
// that cannot be copied stops nothing and is named at the end.
TEST_F(NewYearTest, CopiesCarriesAndNamesTheTableThatFailed) {
  const std::string old = Year("2023");
  Add(old, "ITEMS", {{"CODICE", std::string("X")}, {"TIPO", std::string("I")}, {"GIACENZA", 99.0}});
  // The year's only load: two pieces, so its closing stock is 2, not 99.
  Add(old, "MOVIDOC", {{"NUMPROT", rt::PadL("5", 12)}, {"CAUSALE", std::string("BAD")},
                       {"DATAPROT", rt::Date::FromYmd(2023, 2, 1)}, {"NOME", std::string("ROSSI")}});
  Add(old, "GIORMAG", {{"DPROT", rt::PadL("5", 12)}, {"CODICE", std::string("X")}, {"M", std::string("X")},
                       {"TIPO", std::string("I")}, {"QTA", 2.0}, {"COSTO_C", 5.0}});
  // The open order: protocol 7 in its header, repeated in the OPROT and NEXTRIG of its row, must
  // be renumbered in both tables alike.
  Add(old, "MOVIDOC", {{"NUMPROT", rt::PadL("7", 12)}, {"CAUSALE", std::string("BVO")}, {"STATO", std::string("R")},
                       {"DATAPROT", rt::Date::FromYmd(2023, 12, 1)}, {"NOME", std::string("BIANCHI")}});
  Add(old, "GIORMAG", {{"OPROT", rt::PadL("7", 12)}, {"NEXTRIG", rt::PadL("7", 12) + "00001"},
                       {"CODICE", std::string("X")}, {"M", std::string("X")}, {"TIPO", std::string("O")}, {"QTA", 1.0}});
  Add(old, "ANAGRAFI", {{"NOME", std::string("BIANCHI")}, {"T1", std::string("X")},
                        {"BNOTES", std::string("cliente dal 1990")}});
  Add(old, "PAGAMEN", {{"COD_PAG", std::string("R30")}});
  Add(old, "IVA", {{"COD_IVA", std::string("22")}});
  // With its source file gone, the append for this table fails inside CopyFlaggedTables, which
  // notes the name and goes on to the next table.
  fs::remove(old + "pagamen.tdz");

  const NewYearReport report = FillNewYear("2024");
  EXPECT_EQ(report.failedTables, std::vector<std::string>{"pagamen"});
  EXPECT_TRUE(report.carry.Ok()) << report.carry.problems.front();
  const std::vector<std::string> errors = sink_.Texts(rt::RecordingSink::Event::Error);
  // One box sums up the whole filling, however many steps had trouble.
  ASSERT_EQ(errors.size(), 1u) << errors.front();
  EXPECT_NE(errors[0].find("pagamen"), std::string::npos);

  const std::string now = Year("2024");
  EXPECT_EQ(Rows(now, "IVA", {"COD_IVA"}), std::vector<std::string>{"22"});
  EXPECT_EQ(Rows(now, "ANAGRAFI", {"NOME", "BNOTES"}), std::vector<std::string>{"BIANCHI|cliente dal 1990"});
  EXPECT_EQ(Rows(now, "ITEMS", {"CODICE", "GIACENZA"}), std::vector<std::string>{"X|2"});
  // Protocol 0 is the document holding the opening stock; the order, 7 in 2023, becomes 1 in 2024.
  EXPECT_EQ(Rows(now, "MOVIDOC", {"NUMPROT", "CAUSALE"}), (std::vector<std::string>{"0|__C", "1|BVO"}));
  // The rows follow their headers: the opening stock of 2 pieces hangs on protocol 0 through
  // APROT, the ordered piece on the new protocol 1 through OPROT.
  EXPECT_EQ(Rows(now, "GIORMAG", {"CODICE", "APROT", "OPROT", "QTA"}),
            (std::vector<std::string>{"X|0||2", "X||1|1"}));
  EXPECT_EQ(Rows(now, "ANAFATTP", {"NOME", "ANNO"}), std::vector<std::string>{"BIANCHI|2023"});
  // This copy is the last step of FillNewYear, so its presence shows that the filling went on to
  // the end after the failed table.
  EXPECT_TRUE(fs::exists(now + "qsedeap.tdz"));
}

// The previous year's items held elsewhere: its stock cannot be recomputed,
// so nothing is copied and the end box names the step.
TEST_F(NewYearTest, WithoutThePreviousYearsStockRecomputationNothingIsCopied) {
  const std::string old = Year("2023");
  Add(old, "ITEMS", {{"CODICE", std::string("X")}, {"TIPO", std::string("I")}, {"GIACENZA", 99.0}});
  Add(old, "IVA", {{"COD_IVA", std::string("22")}});
  std::unique_ptr<data::DataTable> held = data::OpenTable("ITEMS", old);
  // The lock belongs to this handle, which has to outlive the call to FillNewYear; released
  // earlier, the recomputation of the stock would find the table free.
  ASSERT_TRUE(held && held->FLock());

  const NewYearReport report = FillNewYear("2024");
  EXPECT_FALSE(report.stockRecomputed);
  EXPECT_FALSE(report.Ok());
  // The index rebuild of the held table has its own box; the last one ends the filling.
  const std::vector<std::string> errors = sink_.Texts(rt::RecordingSink::Event::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("L'inventario di magazzino dell'anno precedente non è stato eseguito"), std::string::npos);
  const std::string now = Year("2024");
  EXPECT_TRUE(Rows(now, "ITEMS", {"CODICE"}).empty());
  // IVA has nothing to do with stock and nobody holds it: finding it empty shows that the filling
  // stopped before the copying, not at the one locked table.
  EXPECT_TRUE(Rows(now, "IVA", {"COD_IVA"}).empty());
  EXPECT_TRUE(Rows(now, "MOVIDOC", {"NUMPROT"}).empty());
}

// The closing year's invoiced totals, worked out from its invoices and
// credit notes, land in its carried row of the yearly totals, rounded to
// whole units; the economic-conditions report of the new year shows them
// under the year.
TEST_F(NewYearTest, TheClosingYearsTurnoverIsCarriedIntoTheYearlyTotals) {
  const std::string old = Year("2023");
  // The 7.0 is a leftover total that the recomputation must replace, not add to.
  Add(old, "ANAGRAFI", {{"NOME", std::string("ROSSI")}, {"T1", std::string("X")}, {"TFATCLI", 7.0}});
  Add(old, "ANAGRAFI", {{"NOME", std::string("BIANCHI")}, {"T1", std::string("X")}, {"T2", std::string("X")}});
  Add(old, "ANAGRAFI", {{"NOME", std::string("VERDI")}, {"T4", std::string("X")}});
  // ROSSI: 1000.40 + 200.00 - 150.60 = 1049.80, carried as 1050, since the credit note BVN is
  // subtracted. BIANCHI is both customer and supplier: 10.00 gives 10 and 500.49 gives 500. VERDI
  // has neither T1 nor T2, so its 99.00 yields no yearly row at all.
  const std::pair<const char*, std::pair<const char*, double>> documents[] = {
      {"ROSSI", {"BVF", 1000.40}}, {"ROSSI", {"BVF", 200.0}}, {"ROSSI", {"BVN", 150.60}},
      {"BIANCHI", {"BAF", 500.49}}, {"BIANCHI", {"BVF", 10.0}}, {"VERDI", {"BVF", 99.0}}};
  int number = 0;
  for (const auto& [name, doc] : documents) {
    // The counter serves as protocol and as day of March, which keeps protocols distinct and dates
    // valid for this short list.
    Add(old, "MOVIDOC", {{"NUMPROT", rt::PadL(std::to_string(++number), 12)}, {"CAUSALE", std::string(doc.first)},
                         {"DATAPROT", rt::Date::FromYmd(2023, 3, number)}, {"NOME", std::string(name)},
                         {"IMPORTO", doc.second}});
  }

  const NewYearReport report = FillNewYear("2024");
  EXPECT_TRUE(report.carry.Ok()) << report.carry.problems.front();
  const std::string now = Year("2024");
  EXPECT_EQ(Rows(now, "ANAFATTP", {"NOME", "ANNO", "TOTC", "TOTF"}),
            (std::vector<std::string>{"BIANCHI|2023|10|500", "ROSSI|2023|1050|0"}));

  registry::ReportEnv env;
  env.fontFolder = pdf_test::InstallFolder();
  env.logo = root_.file("kvx.jdz");
  ASSERT_TRUE(testing_support::WriteFileBytes(env.logo, pdf_test::MakeJpeg(3)));
  env.today = rt::Date::FromYmd(2024, 1, 2);
  env.workingYear = "2024";
  env.programFolder = root_.path() + "/";
  // The report groups thousands with a point, so the 1050 stored for ROSSI is looked up as
  // "1.050".
  for (const auto& [kind, suffix, expected] : {std::tuple{"CLIENTI", " Clienti", "1.050"},
                                               std::tuple{"FORNITORI", " Fornitori", "500"}}) {
    registry::ANAGRAFI subjects(now, true, true);
    subjects.SelectKind(kind);
    registry::ANAFATTP totals(now, true, true);
    const std::string file = env.programFolder + "PrEco.pdf";
    registry::PRECO preco(env);
    ASSERT_TRUE(preco.STPDF(file, subjects, totals, nullptr, suffix));
    const std::string text = pdf_test::PdfText(file);
    EXPECT_NE(text.find("Fatturato Anni Precedenti"), std::string::npos) << kind;
    EXPECT_NE(text.find("2023"), std::string::npos) << kind;
    EXPECT_NE(text.find(expected), std::string::npos) << kind << "\n" << text;
  }
}

TEST_F(NewYearTest, AFullCopySaysNothing) {
  // Even with no rows to carry, Ok() needs both qtasede files to exist in the new year and be
  // copied.
  const NewYearReport report = FillNewYear("2024");
  EXPECT_TRUE(report.Ok()) << NewYearProblemsText(report);
  EXPECT_TRUE(sink_.Texts(rt::RecordingSink::Event::Error).empty());
  EXPECT_EQ(NewYearProblemsText(report), "");
}


// A bank's return file recorded in the year before is known after the year
// change: picked again in January it changes nothing, although its unpaid
// receipt was presented again and that due date came over open with the
// new year. The first outcome of that later presentation, made in the year
// before, still applies: the presentation's day is read from its own year.
TEST_F(NewYearTest, AReturnFileOfTheYearBeforePickedAgainChangesNothing) {
  const std::string old = Year("2023");
  const std::string now = Year("2024");
  data::testsupport::MakeTables({root_.path() + "/", root_.path() + "/", old}, {"S_RIBA"});
  const auto day = [](int y, int m, int d) { return rt::Date::FromYmd(y, m, d); };
  for (const char* name : {"ALFA", "BETA"}) {
    Add(old, "ANAGRAFI", {{"NOME", std::string(name)}, {"INDIRIZZO", std::string("Via Roma 1")},
                          {"CAP", std::string("20100")}, {"CITTA", std::string("Milano")}, {"PROV", std::string("MI")},
                          {"PIVA_N", std::string("IT")}, {"PIVA", std::string("09876543217")},
                          {"BANCA", std::string("Banca Uno")}, {"BANKABI", std::string("05034")},
                          {"BANKCAB", std::string("11701")}, {"T1", std::string("X")}});
  }
  // Adds an open due date of December 2023; the day sets which presentation picks it up, since
  // each selects up to a given last day.
  const auto due = [&](const char* name, int d, double amount) {
    Add(old, "TODO", {{"DATA", day(2023, 12, d)}, {"SOGGETTO", std::string(name)}, {"IMPORTO", amount},
                      {"PAGA", false}, {"CAT", std::string("Ri.Ba.")}, {"OK", std::string("A")},
                      {"NDOC", rt::PadL("7/2023", 15)}, {"DATADOC", day(2023, 10, 31)},
                      {"CAUSALE", std::string("PVF")}});
  };
  due("ALFA", 5, 100);
  due("BETA", 6, 50);
  riba::FlowEnv env;
  env.sia = "A1B2C";
  env.exportFolder = root_.file("export") + "/";
  fs::create_directory(env.exportFolder);
  env.programFolder = root_.path() + "/";
  env.company = {"Rossi S.r.l.", "IT01234567897"};
  // Presents every due date from 1 December to `lastDay`. The work table is emptied first so that
  // an earlier selection is not presented again by accident. A last day of 5 takes ALFA alone; 6
  // takes ALFA and BETA.
  const auto present = [&](const char* name, const rt::Date& today, int lastDay) {
    env.today = today;
    env.workingYear = "2023";
    ASSERT_TRUE(riba::EmptyWorkTable());
    auto todo = riba::OpenTodo();
    riba::S_RIBA work;
    riba::FillWorkTable(*todo, work, {day(2023, 12, 1), day(2023, 12, lastDay), false, "P", ""});
    for (work.GoTop(); !work.Eof(); work.Skip()) riba::SetTick(work, "X");
    const riba::FlowRequest request = testsupport::FlowRequestTo(name);
    ASSERT_EQ(riba::FLUSSO(*todo, work, request, {false, true, true}, env).end, riba::FlowEnd::kClosed);
  };
  // The bank's return file made on `created` (DDMMYY): every receipt unpaid.
  const auto returnFile = [&](const char* name, const char* created, const std::vector<const char*>& numbers) {
    using riba::testsupport::Rec;
    std::string text = riba::testsupport::IbRecord("03069", "A1B2C", created, name);
    for (const char* number : numbers) {
      // Amounts are in hundredths, zero-filled to 13 digits: 0000000010000 is ALFA's 100 and
      // 0000000005000 is BETA's 50.
      text += Rec("14", {{4, "0000001"}, {23, "051223"}, {29, "30000"},
                         {34, std::string(number) == "2300000001" ? "0000000010000" : "0000000005000"}, {47, "-"}}) +
              Rec("30", {{11, "Cliente"}}) + Rec("51", {{11, number}}) + Rec("70", {});
    }
    // Each receipt takes four records (14, 30, 51, 70), and the opening and closing ones add two:
    // two receipts make 2 * 4 + 2 = 10.
    text += riba::testsupport::EfRecord(static_cast<int>(numbers.size()), static_cast<int>(numbers.size()) * 4 + 2);
    const std::string path = root_.file(name);
    EXPECT_TRUE(testing_support::WriteFileBytes(path, text));
    return path;
  };
  // Reads a return file and records it under the working year `year`. The caller must already have
  // pointed the table folders at that year, as this lambda does not.
  const auto record = [&](const std::string& path, const std::string& year, const rt::Date& today) {
    riba::ReturnFlowContext context;
    context.abi = "03069";
    context.sia = "A1B2C";
    const riba::ReturnFlowReading reading = riba::ReadReturnFlow(path, context);
    EXPECT_EQ(reading.fault, "");
    return riba::RecordReturnFlow(reading, path, year, today);
  };

  data::SetTableFolders({root_.path() + "/", root_.path() + "/", old});
  present("Novembre", day(2023, 11, 10), 5);
  const std::string esito1 = returnFile("esito1.txt", "201123", {"2300000001"});
  // Presentations and returns share one run of numbers within the year: this return is 2300002 and
  // the next presentation 2300003.
  ASSERT_EQ(record(esito1, "2023", day(2023, 11, 25)).flow, "2300002");
  present("Dicembre", day(2023, 12, 1), 6);
  // Presented again, ALFA keeps receipt number 2300000001 and still remembers in NFLUE the return
  // that reported it unpaid; BETA, presented once, has no NFLUE.
  EXPECT_EQ(Rows(old, "TODO", {"SOGGETTO", "RBOK", "NFLUP", "NFLUE", "PROTRI"}),
            (std::vector<std::string>{"ALFA|G|2300003|2300002|2300000001", "BETA|G|2300003||2300000002"}));

  data::SetTableFolders({root_.path() + "/", root_.path() + "/", now});
  const NewYearReport report = FillNewYear("2024");
  ASSERT_TRUE(report.carry.Ok()) << report.carry.problems.front();
  EXPECT_FALSE(fs::exists(now + "ribaesiti.txt")) << "the list of recorded return files is the year's own";
  // Takes a snapshot of all that recording a return could change: the due dates, the flow register
  // of 2024 and the due dates a new presentation would offer. Comparing two snapshots then proves
  // that nothing moved. The selection runs to the end of 2024, so a missing "offered" line is not
  // due to the dates.
  const auto state = [&] {
    std::vector<std::string> out = Rows(now, "TODO", {"SOGGETTO", "OK", "RBOK", "NFLUP", "NFLUR", "NFLUE", "PROTRI"});
    for (const std::string& flow : Rows(now, "RIBAFL", {"NFLUX", "TFLUX"})) out.push_back("register " + flow);
    EXPECT_TRUE(riba::EmptyWorkTable());
    auto todo = riba::OpenTodo();
    riba::S_RIBA work;
    riba::FillWorkTable(*todo, work, {day(2023, 12, 1), day(2024, 12, 31), false, "P", ""});
    for (work.GoTop(); !work.Eof(); work.Skip()) out.push_back("offered " + rt::AllTrim(work.SOGGETTO()));
    return out;
  };
  // The carried due dates keep their 2023 flow and receipt numbers, while the register of 2024
  // starts empty. No "offered" line appears because both receipts are still out at the bank.
  const std::vector<std::string> carried = state();
  EXPECT_EQ(carried, (std::vector<std::string>{"ALFA|A|G|2300003||2300002|2300000001",
                                               "BETA|A|G|2300003|||2300000002"}));

  // 8 January: the old file again.
  sink_.Clear();
  const riba::OutcomeResult again = record(esito1, "2024", day(2024, 1, 8));
  // The file is recognised by what was recorded in 2023, so the box names that year and the number
  // 2300002 it got there.
  EXPECT_EQ(again.end, riba::OutcomeResult::End::kNothingNew);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Information),
            std::vector<std::string>{
                "Gli esiti di questo flusso sono già registrati nell'anno 2023 con il n. 2300002: nessun dato è stato modificato."});
  EXPECT_EQ(state(), carried);
  EXPECT_FALSE(fs::exists(now + "ribaesiti.txt"));

  // The outcome of the December presentation, made in December.
  const riba::OutcomeResult december =
      record(returnFile("esito2.txt", "201223", {"2300000001", "2300000002"}), "2024", day(2024, 1, 8));
  EXPECT_EQ(december.end, riba::OutcomeResult::End::kRecorded);
  EXPECT_EQ(december.unpaid, 2);
  // Both receipts turn from G to R, lose their presentation number and are offered again. The
  // return takes 2400001, the first number of the 2024 register, which replaces 2300002 in ALFA's
  // NFLUE.
  EXPECT_EQ(state(), (std::vector<std::string>{"ALFA|A|R|||2400001|2300000001", "BETA|A|R|||2400001|2300000002",
                                              "register 2400001|E", "offered ALFA", "offered BETA"}));
}

}  // namespace
}  // namespace years
