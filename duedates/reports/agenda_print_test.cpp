/*
 * Runs the agenda's prints and its export on a real table and reads the results back, as PDF text
 * or through a Python dBASE reader. Each of these tests adds due dates, opens the table in the
 * state the agenda keeps, runs one operation and checks both the output and the restored table.
 * The last test covers the subject list, opening period and debit/credit pairs used for the
 * balances. The dates fall in 2024, and the fixture supplies the print environment that records
 * the printed files.
 */
#include "duedates/reports/agenda_print.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "duedates/reports/reports_test_support.h"
#include "duedates/reports/saldi_logic.h"
#include "platform/db/storage_test_util.h"

namespace duedates::reports {
namespace {

using testsupport::Due;
using Event = rt::RecordingSink::Event;

// Agenda() sets up a state that the prints have to change, and ExpectAgendaBack() checks that
// nothing of the change is left: order, both bounds, filter and record.
class AgendaPrintTest : public testsupport::ReportsTest {
 protected:
  // The agenda's table as the agenda keeps it: an order, equal scopes, a record.
  std::unique_ptr<data::DataTable> Agenda(uint32_t recno) {
    auto todo = data::OpenTable("TODO");
    todo->SetOrder("OKCAT");
    todo->OrderScope(db::DbServer::kTop, db::Value(std::string("A")));
    todo->OrderScope(db::DbServer::kBottom, db::Value(std::string("A")));
    todo->GoTo(recno);
    return todo;
  }
  void ExpectAgendaBack(const data::DataTable& todo, uint32_t recno) {
    EXPECT_EQ(todo.IndexOrd(), todo.OrderNumber("OKCAT"));
    EXPECT_EQ(std::get<std::string>(todo.OrderInfo(db::DbServer::kTop)), "A");
    EXPECT_EQ(std::get<std::string>(todo.OrderInfo(db::DbServer::kBottom)), "A");
    EXPECT_TRUE(todo.Filter().empty());
    EXPECT_EQ(todo.RecNo(), recno);
  }
};

TEST_F(AgendaPrintTest, PrintSelectsOneStateAndCategoryOfThePeriodAndPutsTheAgendaBack) {
  const uint32_t first = AddDue({.data = D(3, 4), .soggetto = "Lunedi aperta", .cat = "Ri.Ba."});
  // The last day is included whole: the selection goes by date alone, so a time of 23:59 does not
  // push the entry out.
  AddDue({.data = D(3, 10), .ora = "23:59", .soggetto = "Domenica tardi", .cat = "Ri.Ba."});
  AddDue({.data = D(3, 6), .soggetto = "Altra categoria", .cat = "Bonifico"});
  AddDue({.data = D(3, 6), .soggetto = "Evasa", .cat = "Ri.Ba.", .ok = "X", .dataOk = D(5, 1)});
  AddDue({.data = D(3, 11), .soggetto = "Dopo", .cat = "Ri.Ba."});
  auto todo = Agenda(first);
  PrintChoice c;
  c.from = D(3, 4);
  c.to = D(3, 10);
  // Padded to 20 as the table stores it, since the category is followed by the date in the key.
  c.category = rt::PadR("Ri.Ba.", 20);
  ASSERT_EQ(PrintOrExport(*todo, first, c, env_), PrintOutcome::kDone);
  ASSERT_EQ(printed_, (std::vector<std::string>{root_.file("prog/PrAge.pdf")}));
  std::string text = pdf_test::PdfText(printed_[0]);
  EXPECT_NE(text.find("Lunedi aperta"), std::string::npos);
  EXPECT_NE(text.find("Domenica tardi"), std::string::npos);
  for (const char* absent : {"Altra categoria", "Evasa", "Dopo"}) EXPECT_EQ(text.find(absent), std::string::npos);
  ExpectAgendaBack(*todo, first);

  // The printed list goes by due date even for settled entries: "Evasa" is due on 6 March and is
  // found, although it was settled on 1 May, outside the period.
  c.state = "X";
  c.category = std::string(kAllCategories);
  ASSERT_EQ(PrintOrExport(*todo, first, c, env_), PrintOutcome::kDone);
  text = pdf_test::PdfText(printed_[1]);
  EXPECT_NE(text.find("Evasa"), std::string::npos);
  EXPECT_EQ(text.find("Lunedi aperta"), std::string::npos);

  // A period whose start lies after its end selects nothing. The single warning also shows that
  // the two prints before raised none.
  c.from = D(3, 10);
  c.to = D(3, 4);
  EXPECT_EQ(PrintOrExport(*todo, 0, c, env_), PrintOutcome::kNothingSelected);
  EXPECT_EQ(sink_.Texts(Event::Warning),
            (std::vector<std::string>{"Non esistono scadenze nel periodo selezionato !"}));
  // Record 0 was passed as the selection, so the table is put back past its end and not on a
  // record.
  EXPECT_TRUE(todo->Eof());
  EXPECT_EQ(printed_.size(), 2u);
}

// The four entries separate the two date rules: an open one counts by its due date, a settled one
// by its settlement date. "Evasa fuori" is due on 6 March but settled on 8 April, so it stays out.
TEST_F(AgendaPrintTest, ExportWritesOpenAndSettledDueDatesThatAnotherReaderOpens) {
  const uint32_t first = AddDue({.data = D(3, 5), .soggetto = "Aperta", .importo = 12.5});
  AddDue({.data = D(1, 5), .soggetto = "Evasa nel periodo", .ok = "X", .dataOk = D(3, 8)});
  AddDue({.data = D(3, 6), .soggetto = "Evasa fuori", .ok = "X", .dataOk = D(4, 8)});
  AddDue({.data = D(4, 6), .soggetto = "Aperta fuori"});
  auto todo = Agenda(first);
  PrintChoice c;
  c.from = D(3, 1);
  c.to = D(3, 31);
  // Has no effect on an export; the open entry is expected in the file all the same.
  c.state = "X";
  c.exportData = true;
  c.destination = root_.file("uscita");
  sink_.AnswerNext(true);  // create the missing folder
  ASSERT_EQ(PrintOrExport(*todo, first, c, env_), PrintOutcome::kDone);
  EXPECT_TRUE(printed_.empty());
  ExpectAgendaBack(*todo, first);
  // The name carries the system date of the environment, 21 March, not the working date that the
  // reports print.
  const std::string file = root_.file("uscita/Scadenze-20240321.DBF");
  ASSERT_TRUE(std::filesystem::exists(file));
  const auto r = storage_test::RunPython(root_, R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252')
for r in t:
    print('%s|%s|%s|%.2f' % (r['SOGGETTO'].strip(), r['OK'], r['DATA'], r['IMPORTO']))
)PY",
                                         file);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The rows come in due-date order, so the one due on 5 January leads although it was settled in
  // March. Its 100.00 is the amount AddDue gives when the test sets none.
  EXPECT_EQ(r.output, "Evasa nel periodo|X|2024-01-05|100.00\nAperta|A|2024-03-05|12.50\n");
}

TEST_F(AgendaPrintTest, BalancesPrintTakesOpenDueDatesOfThePeriodAndRestores) {
  const uint32_t first = AddDue({.data = D(3, 5), .soggetto = "Aperta"});
  AddDue({.data = D(3, 6), .soggetto = "Evasa", .ok = "X", .dataOk = D(3, 6)});
  auto todo = Agenda(first);
  SummaryParams p;
  ASSERT_EQ(PrintBalances(*todo, D(3, 1), D(3, 31), p, env_), PrintOutcome::kDone);
  const std::string text = pdf_test::PdfText(printed_.at(0));
  EXPECT_NE(text.find("Aperta"), std::string::npos);
  EXPECT_EQ(text.find("Evasa"), std::string::npos);
  ExpectAgendaBack(*todo, first);
  // This run takes the record to restore from the table itself, so it also depends on the first
  // run having put it back.
  EXPECT_EQ(PrintBalances(*todo, D(3, 31), D(3, 1), p, env_), PrintOutcome::kNothingSelected);
  ExpectAgendaBack(*todo, first);
}

TEST_F(AgendaPrintTest, SubjectsPeriodAndAmountPairsOfTheBalances) {
  AddDue({.data = D(3, 5), .soggetto = "Bianchi", .importo = 1000});
  AddDue({.data = D(3, 6), .soggetto = "Bianchi", .importo = 200});
  AddDue({.data = D(3, 7), .soggetto = "Verdi", .importo = 1500, .paga = true});
  AddDue({.data = D(3, 8), .soggetto = "Nullo", .importo = 0});
  AddDue({.data = D(3, 9), .soggetto = "Chiusa", .importo = 50, .ok = "X"});
  AddDue({.data = D(4, 9), .soggetto = "Fuori", .importo = 50});
  std::vector<std::string> names;
  for (const std::string& s : A_SOGGETTI(D(3, 1), D(3, 31), duedates::SumMode::kAll)) names.push_back(rt::RTrim(s));
  // There is one name per due date, not per subject, hence "Bianchi" twice. The zero amount, the
  // settled entry and the one in April are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"Bianchi", "Bianchi", "Verdi"}));
  EXPECT_EQ(A_SOGGETTI(D(3, 1), D(3, 31), duedates::SumMode::kPayables).size(), 1u);

  const rt::Date today = rt::Date::FromYmd(2024, 6, 1);
  struct Case {
    rt::Date current;
    int year;
    rt::Date from, to;
  };
  // The columns are current date, year, expected start and expected end. A current date within the
  // year gives 1 January up to that date; one from 2023 with year 2024 gives that date up to
  // today. With a blank date the start stays blank and the end is today, or 31 December for the
  // past year 2023.
  for (const Case& c : std::vector<Case>{{D(3, 5), 2024, D(1, 1), D(3, 5)},
                                         {rt::Date::FromYmd(2023, 11, 2), 2024, rt::Date::FromYmd(2023, 11, 2), today},
                                         {rt::Date(), 2024, rt::Date(), today},
                                         {rt::Date(), 2023, rt::Date(), rt::Date::FromYmd(2023, 12, 31)}}) {
    const Period p = OpeningPeriod(c.current, c.year, today);
    EXPECT_EQ(p.from, c.from);
    EXPECT_EQ(p.to, c.to);
  }
  // A positive amount goes to debit and a negative one to credit without its sign; zero leaves the
  // debit text empty.
  EXPECT_EQ(PairOf(500).debit, "500,00");
  EXPECT_EQ(PairOf(-1234.5).credit, "1.234,50");
  EXPECT_EQ(PairOf(-1234.5).debit, "");
  EXPECT_EQ(PairOf(0).debit, "");
}

}  // namespace
}  // namespace duedates::reports
