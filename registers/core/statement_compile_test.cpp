/*
 * Checks the statement compilation from posted entries to work-table rows, PDF text and exported
 * file. Each test posts entries through the fixture, then either compiles straight into S_EXTRA
 * and S_EXTRA2 or goes through RunStatements, and looks at what was left behind. Those two tables
 * are shared state: each compilation empties and refills them, so their rows must be read before
 * the next one.
 */
#include "registers/core/statement_compile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "registers/core/registers_test_support.h"
#include "registers/core/statement_run.h"

namespace registers {
namespace {

using testsupport::E;
using testsupport::L;

class StatementTest : public testsupport::RegistersTest {
 protected:
  // One S_EXTRA row without trailing blanks. For a movement tot is the running balance; the
  // closing rows put their totals and balances in dare and avere.
  struct Line {
    std::string conto, causale;
    double dare, avere, tot;
  };
  // Empties both work tables, compiles into them and copies the S_EXTRA rows out. The tables are
  // opened exclusively and released on return, so Accounts() and direct reads of S_EXTRA must come
  // after this call.
  std::vector<Line> Compile(std::string_view mode, std::string_view account, const rt::Date& from,
                            const rt::Date& to) {
    Close();
    auto lines = PrepareWorkTable<S_EXTRA>();
    auto accounts = PrepareWorkTable<S_EXTRA2>();
    EXPECT_TRUE(CompileStatements(mode, account, from, to, *lines, *accounts));
    std::vector<Line> out;
    for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
      out.push_back({rt::RTrim(lines->CONTO()), rt::RTrim(lines->CAUSALE()), lines->DARE(), lines->AVERE(),
                     lines->TOT()});
    }
    return out;
  }
  struct AccountRow {
    std::string conto, pe, mastro, strino, subcon;
    double dare, avere, saldopre;
  };
  // Reads the S_EXTRA2 rows left by the last compilation. Fields 3 and 4 are fetched by position
  // rather than by name, so a change in the column order shows up too.
  std::vector<AccountRow> Accounts() {
    S_EXTRA2 t(true, true);
    std::vector<AccountRow> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back({rt::RTrim(t.CONTO()), t.PE(), rt::RTrim(std::get<std::string>(t.FieldGet(3))),
                     rt::RTrim(std::get<std::string>(t.FieldGet(4))), rt::RTrim(t.SUBCON()), t.DARE(), t.AVERE(),
                     t.SALDOPRE()});
    }
    return out;
  }
};

// The first account by hand: -200 and -5 before February open the period at -205; 100 in debit
// brings it to -105 and 30 in credit to -135. The period alone gives 100 - 30 = 70, and -205 + 70
// is again -135, so the last running balance and the closing balance must agree.
TEST_F(StatementTest, StatementLinesCarryThePreviousBalanceTheRunningBalanceAndTheClosingLines) {
  Account("01.01.00001", "Cassa contanti");
  Entry({.date = D(1, 10), .dcausal = "Apertura"}, {{.conto = "01.01.00001", .da = "A", .avere = 200}});
  // A negative debit before the period lowers the previous balance as it would inside it.
  Entry({.date = D(1, 11)}, {{.conto = "01.01.00001", .dare = -5}});
  Entry({.date = D(2, 1), .dcausal = "Incasso", .numdoc = "7", .notec = "", .conto = "Bianchi"},
        {{.conto = "01.01.00001", .dare = 100, .descon = "Cassa"}});
  Entry({.date = D(2, 2), .dcausal = std::string(30, 'x'), .conto = std::string(30, 'y'), .note = std::string(50, 'z')},
        {{.conto = "01.01.00001", .da = "A", .avere = 30}});
  // Falls after the period's last day, so its 999 must reach no total.
  Entry({.date = D(3, 1)}, {{.conto = "01.01.00001", .dare = 999}});
  // An account with lines only before the period gets nothing; one missing from the chart prints blank.
  Entry({.date = D(1, 5)}, {{.conto = "02.01.00001", .dare = 1}});
  // Equal amounts on opposite sides bring the period balance to exactly zero, where the sign no
  // longer tells which side it belongs to.
  Entry({.date = D(2, 5)}, {{.conto = "09.09.00009", .dare = 50}, {.conto = "09.09.00009", .da = "A", .avere = 50}});

  const auto lines = Compile("E", "", D(2, 1), D(2, 29));
  // Six rows for the first account: previous balance, two movements, three closing rows. The
  // second has no earlier lines and so no previous-balance row, which leaves five.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0].causale, "Saldo periodo precedente");
  // A balance is written without its sign, on the side the sign selects: -205 becomes 205 in
  // credit.
  EXPECT_DOUBLE_EQ(lines[0].avere, 205);
  EXPECT_EQ(lines[1].causale, "Incasso Bianchi");
  EXPECT_DOUBLE_EQ(lines[1].tot, -105);
  // 30 + 1 + 30 + 1 characters leave room for 8 of the 50 z's within the limit of 70.
  EXPECT_EQ(lines[2].causale, std::string(30, 'x') + " " + std::string(30, 'y') + " " + std::string(8, 'z'));
  EXPECT_DOUBLE_EQ(lines[2].tot, -135);
  EXPECT_EQ(lines[3].causale, "Totale periodo selezionato");
  EXPECT_DOUBLE_EQ(lines[3].dare, 100);
  EXPECT_DOUBLE_EQ(lines[3].avere, 30);
  EXPECT_EQ(lines[4].causale, "Saldo periodo selezionato");
  EXPECT_DOUBLE_EQ(lines[4].dare, 70);
  EXPECT_EQ(lines[5].causale, "Saldo fine periodo");
  EXPECT_DOUBLE_EQ(lines[5].avere, 135);
  EXPECT_EQ(lines[6].conto, "09.09.00009");
  EXPECT_EQ(lines[9].causale, "Saldo periodo selezionato");
  EXPECT_DOUBLE_EQ(lines[9].dare, 0) << "a zero balance goes to the debit side";
  const auto accounts = Accounts();
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].subcon, "Cassa contanti");
  EXPECT_EQ(accounts[0].strino, "STRINO 01.01") << "field 4 is the mastrino";
  // Unlike the statement rows, this field keeps the sign of the balance.
  EXPECT_DOUBLE_EQ(accounts[0].saldopre, -205);
  EXPECT_EQ(accounts[1].subcon, "");

  // The balances: the period's debit, credit and balance, without the previous balance.
  Compile("S", "01.01", D(1, 1), D(2, 29));
  // The period now starts on 1 January, so the January entries count inside it: debit -5 + 100 =
  // 95, credit 200 + 30 = 230, balance 95 - 230 = -135. The prefix keeps accounts 02 and 09 out.
  const auto balances = Accounts();
  ASSERT_EQ(balances.size(), 1u);
  EXPECT_DOUBLE_EQ(balances[0].dare, 95);
  EXPECT_DOUBLE_EQ(balances[0].avere, 230);
  EXPECT_DOUBLE_EQ(balances[0].saldopre, -135);
}

// A receipt of last year's invoice beside this year's invoice of the same
// number: each names its document with the document's own year, as the
// journal book does; a purchase keeps its number as stored.
TEST_F(StatementTest, EachDocumentIsNamedWithItsOwnYear) {
  Account("01.01.00001", "Cassa contanti");
  Entry({.date = D(1, 10), .causale = "PVF", .numdoc = "1", .datadoc = rt::Date::FromYmd(2023, 12, 10)},
        {{.conto = "01.01.00001", .dare = 100}});
  Entry({.date = D(1, 15), .causale = "BVF", .numdoc = "1", .datadoc = D(1, 15)},
        {{.conto = "01.01.00001", .dare = 50}});
  Entry({.date = D(1, 20), .causale = "BAF", .numdoc = "A/7", .datadoc = rt::Date::FromYmd(2023, 12, 28)},
        {{.conto = "01.01.00001", .da = "A", .avere = 20}});
  Compile("E", "01.01.00001", D(1, 1), D(1, 31));
  S_EXTRA t(true, true);
  std::vector<std::string> numbers;
  for (t.GoTop(); !t.Eof(); t.Skip()) {
    // Only movements have a document date; the closing rows are passed over.
    if (!t.DATADOC().IsEmpty()) numbers.push_back(rt::AllTrim(t.NUMDOC()));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"1/2023", "1/2024", "A/7"}));
}

// A period over two years, reversed or beyond today is refused saying why.
TEST_F(StatementTest, APeriodOutsideTheWorkingYearIsRefusedSayingSo) {
  const struct {
    rt::Date from, to;
    StatementOutcome outcome;
    const char* said;
  } cases[] = {
      {rt::Date::FromYmd(2023, 12, 1), D(1, 31), StatementOutcome::kBadStart,
       "Data non corretta: il periodo deve cadere nell'anno di lavoro 2024 (dal 01/01/2024 al 31/12/2024); per un "
       "altro anno si apre quell'anno."},
      {D(12, 1), rt::Date::FromYmd(2025, 1, 31), StatementOutcome::kBadEnd,
       "Data non corretta: il periodo deve cadere nell'anno di lavoro 2024 (dal 01/01/2024 al 31/12/2024); per un "
       "altro anno si apre quell'anno."},
      {D(3, 1), D(2, 1), StatementOutcome::kBadEnd, "Data non corretta: la data finale precede quella iniziale."},
  };
  // The reversed period lies wholly in 2024, so it gets past the year check and is blamed on its
  // end date.
  for (const auto& c : cases) {
    sink_.Clear();
    EXPECT_EQ(RunStatements({.mode = "E", .from = c.from, .to = c.to}, false, env_), c.outcome);
    EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error), std::vector<std::string>{c.said});
  }
  // With today moved to 30 June, an end in July is still in the working year and in order, so only
  // the last reason for refusal remains.
  RunEnv early = env_;
  early.today = D(6, 30);
  sink_.Clear();
  EXPECT_EQ(RunStatements({.mode = "E", .from = D(1, 1), .to = D(7, 31)}, false, early), StatementOutcome::kBadEnd);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error),
            std::vector<std::string>{"Data non corretta: il periodo non può andare oltre la data di oggi (30/06/2024)."});
}

TEST_F(StatementTest, PrintsAndExportsOrSaysThereIsNothing) {
  Account("01.01.00001", "Cassa contanti");
  Entry({.date = D(2, 1)}, {{.conto = "01.01.00001", .dare = 1234.5}});
  Close();
  sink_.Clear();
  // No account begins with 05, so the run stops before any PDF is made; the count of one output
  // below relies on that.
  EXPECT_EQ(RunStatements({.mode = "E", .account = "05", .from = D(1, 1), .to = D(2, 29)}, false, env_),
            StatementOutcome::kNothing);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Warning),
            std::vector<std::string>{"Non esistono movimenti corrispondenti\ralle condizioni impostate !"});
  EXPECT_EQ(RunStatements({.mode = "E", .from = D(1, 1), .to = D(2, 29)}, true, env_), StatementOutcome::kPrinted);
  ASSERT_EQ(outputs_.size(), 1u);
  EXPECT_TRUE(outputs_[0].second);
  const std::string text = PdfText(folders_.program + "PrExt.pdf");
  for (const char* s : {"Estratto Conto", "Cassa contanti", "1.234,50", "Saldo fine periodo", "Pag. 1"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
  EXPECT_EQ(RunStatements({.mode = "S", .from = D(1, 1), .to = D(2, 29)}, false, env_), StatementOutcome::kPrinted);
  const std::string balances = PdfText(folders_.program + "PrSald.pdf");
  for (const char* s : {"Saldo Conti", "MASTRO 01", "Saldo Mastrino", "STRINO 01.01", "1.234,50"}) {
    EXPECT_NE(balances.find(s), std::string::npos) << s << "\n" << balances;
  }
  const std::string out = root_.file("out");
  std::filesystem::create_directory(out);
  EXPECT_EQ(RunStatements({.mode = "S", .from = D(1, 1), .to = D(2, 29), .exportData = true, .exportFolder = out},
                          false, env_),
            StatementOutcome::kExported);
  // The name carries the run's today, 31 December 2024, not the period's end of 29 February.
  EXPECT_TRUE(std::filesystem::exists(out + "/saldi_31-12-24.dbf"));
}

}  // namespace
}  // namespace registers
