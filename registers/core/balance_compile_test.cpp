/*
 * Runs the balance sheets on small journals written to real tables and checks the work table rows,
 * the saved entries and the PDF's text. The fixture sets up a chart for 2024 with its result
 * accounts and masters, and offers dialogs that answer by themselves and record what they were
 * asked. Tests of FillBalance and GroupSubjects read rows directly, while those of BILANCI read
 * the entry back from MOVIDOC and PNOTAD. Entries are written first and Close() is called before a
 * run reads them. The opening tests also build a second folder for 2023.
 */
#include "registers/core/balance_compile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "base/folders.h"
#include "platform/rt/number.h"
#include "registers/core/registers_test_support.h"
#include "registers/core/statement_compile.h"

namespace registers {
namespace {

using testsupport::E;
using testsupport::L;

class BalanceTest : public testsupport::RegistersTest {
 protected:
  // The accounts marked "E" belong to the income statement. utilP points at a balance-sheet
  // account and utilC at an income one, as the opening and the closing need. yearList holds just
  // 2024, so an opening goes to manual entry unless a test adds 2023.
  void SetUp() override {
    RegistersTest::SetUp();
    Account("01.01.00001", "Banca");
    Account("02.01.00001", "UTILE DI ESERCIZIO");
    Account("03.01.00001", "Bianchi");
    Account("03.01.00002", "Verdi");
    Account("05.01.00001", "Fornitore Uno");
    Account("06.01.00001", "Merci c/acquisti", "E");
    Account("07.01.00001", "Ricavi vendite", "E");
    Account("08.01.00001", "Utile d'esercizio", "E");
    shell::Glob().accounts.utilP = "02.01.00001";
    shell::Glob().accounts.utilC = "08.01.00001";
    shell::Glob().accounts.mastroC = "03";
    shell::Glob().accounts.mastroF = "05";
    shell::Glob().yearList = {"2024"};
  }
  // One S_BIL row with code and centre trimmed on the right; an empty cecos marks the account's
  // own row.
  struct Row {
    std::string pe, ap, code, cecos;
    double dare, avere;
  };
  // Fills a fresh work table on each call, so a test can compare several periods. EXPECT stands
  // here because ASSERT needs a function that returns void.
  std::vector<Row> Fill(char mode, const rt::Date& from, const rt::Date& to, const std::string& folder = {},
                        const std::string& keep = {}) {
    Close();
    auto bil = accounts::PrepareS_BIL();
    EXPECT_TRUE(bil && FillBalance(*bil, mode, from, to, folder, keep));
    return Rows(*bil);
  }
  static std::vector<Row> Rows(accounts::S_BIL& bil) {
    std::vector<Row> out;
    for (bil.GoTop(); !bil.Eof(); bil.Skip()) {
      out.push_back({bil.PE(), bil.AP(), rt::RTrim(bil.CODICE()), rt::RTrim(bil.CECOS()), bil.DARE(), bil.AVERE()});
    }
    return out;
  }
  // The balance of one account in the rows, signed.
  static double Of(const std::vector<Row>& rows, const std::string& code) {
    double b = 0;
    for (const Row& r : rows) {
      // Cost centre rows are left out. An account whose row was dropped as zero gives 0, which
      // lets callers ask for it without checking first.
      if (r.code == code && r.cecos.empty()) b += r.dare - r.avere;
    }
    return b;
  }
  struct Line {
    std::string conto, da, tipoc, cdes, descon;
    double dare, avere;
  };
  // Finds the entry by its reason text, then gathers the lines with the same protocol. With no
  // such entry it returns no lines, sets numprot to empty and leaves pnota as it was.
  std::vector<Line> LinesOf(const std::string& dcausal, std::string* numprot = nullptr, std::string* pnota = nullptr) {
    auto h = data::OpenTable("MOVIDOC", folders_.year, true, true);
    std::string prot;
    // There is no break, so the last matching header wins if several share the text.
    for (h->GoTop(); !h->Eof(); h->Skip()) {
      if (rt::RTrim(h->Text("DCAUSAL")) == dcausal) {
        prot = h->Text("NUMPROT");
        if (pnota) *pnota = h->Text("PNOTA");
      }
    }
    if (numprot) *numprot = prot;
    std::vector<Line> out;
    if (rt::AllTrim(prot).empty()) return out;
    auto t = data::OpenTable("PNOTAD", folders_.year, true, true);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      if (t->Text("NUMPROT") != prot) continue;
      out.push_back({rt::RTrim(t->Text("CONTO")), t->Text("DA"), t->Text("TIPOC"), rt::RTrim(t->Text("CDES")),
                     rt::RTrim(t->Text("DESCON")), t->Num("DARE"), t->Num("AVERE")});
    }
    return out;
  }
  // The answers need no user: the period is the whole year, and the entry date is confirmed as
  // offered unless answer_ is false. The callbacks write to the fixture's members through this, so
  // they must not outlive the test.
  BalanceDialogs Dialogs() {
    BalanceDialogs d;
    d.period = [] { return std::make_optional(std::make_pair(D(1, 1), D(12, 31))); };
    d.entryDate = [this](const std::string& q, const rt::Date& date) {
      questions_.push_back(q);
      return answer_ ? std::make_optional(date) : std::nullopt;
    };
    d.manualOpening = [this](uint32_t record, const rt::Date& date) { manual_.push_back({record, date}); };
    return d;
  }
  // The tables of 2023 that the opening reads.
  void MakePreviousYear() {
    // Everything but the year folder is shared with 2024. The path comes from the same function
    // BILANCI uses, so both reach the same tables.
    previous_ = folders_;
    previous_.year = shell::PreviousYearFolderOf(shell::Glob().dataFolder, "2024");
    std::filesystem::create_directories(previous_.year);
    data::testsupport::MakeTables(previous_, {"PDC", "PNOTAD", "MOVIDOC"});
  }
  // A failed ASSERT here leaves this helper, not the test that called it.
  void PutPrevious(const char* symbol, const std::vector<std::pair<const char*, db::Value>>& fields) {
    auto t = data::OpenTable(symbol, previous_.year);
    ASSERT_TRUE(t->Append());
    for (const auto& [name, value] : fields) ASSERT_TRUE(t->FieldPut(name, value));
    ASSERT_TRUE(t->Commit());
  }
  data::TableFolders previous_;
  // Adds up over all runs of a test, so a size of 1 after two runs means that just one of them
  // asked.
  std::vector<std::string> questions_;
  bool answer_ = true;
  std::vector<std::pair<uint32_t, rt::Date>> manual_;
};

TEST_F(BalanceTest, PeriodicBalanceCountsItsDatesAndOpeningLinesButNeverClosingLines) {
  // These lines stand on the edges of the period and of the zero limit. The first and last day
  // must count, the "b" line of 40 must not, and 0.0009 is below 0.001, so account 06 gets no row
  // at all.
  Entry({.date = D(1, 1)}, {{.conto = "01.01.00001", .dare = 100, .tipoc = "B"}});
  Entry({.date = D(12, 31)}, {{.conto = "01.01.00001", .dare = 0.001}});
  Entry({.date = D(12, 31)}, {{.conto = "06.01.00001", .dare = 40, .tipoc = "b"}});
  Entry({.date = D(6, 1)}, {{.conto = "06.01.00001", .dare = 0.0009}});
  Entry({.date = D(6, 2)}, {{.conto = "07.01.00001", .da = "A", .avere = 70}});
  const auto rows = Fill('P', D(1, 1), D(12, 31));
  ASSERT_EQ(rows.size(), 2u) << "zero balances are dropped";
  EXPECT_EQ(rows[0].code, "01.01.00001");
  EXPECT_EQ(rows[0].ap, "A");
  // The lines add up to 100.001, yet the row is expected to hold 100.
  EXPECT_DOUBLE_EQ(rows[0].dare, 100);
  EXPECT_EQ(rows[1].ap, "P");
  EXPECT_DOUBLE_EQ(rows[1].avere, 70);
  // With both bounds moved in by a day the bank's two lines fall outside, which leaves the
  // revenues alone.
  EXPECT_EQ(Fill('P', D(1, 2), D(12, 30)).size(), 1u) << "the bounds' lines are out";
}

TEST_F(BalanceTest, CustomersAndSuppliersPrintAsOneRowPerSubMaster) {
  Account("03.02.00001", "Rossi");
  Account("03.02.00002", "Neri");
  // Sub-master 03.01 nets 100.3 and 05.01 nets -40. In 03.02 one customer ends at -0.2 and the
  // other at 0.2; such decimals are not exact in binary, hence the rounding to the cent before a
  // group is judged empty.
  Entry({.date = D(2, 1)}, {{.conto = "03.01.00001", .dare = 100.1},
                            {.conto = "03.01.00002", .dare = 0.2},
                            {.conto = "05.01.00001", .da = "A", .avere = 40},
                            {.conto = "03.02.00001", .dare = 0.1},
                            {.conto = "03.02.00002", .dare = 0.2},
                            {.conto = "03.02.00001", .da = "A", .avere = 0.3}});
  // Refills the table on each call, because GroupSubjects deletes the single accounts and a second
  // grouping needs them back.
  auto group = [&] {
    Close();
    auto bil = accounts::PrepareS_BIL();
    EXPECT_TRUE(bil && FillBalance(*bil, 'P', D(1, 1), D(12, 31), {}) && GroupSubjects(*bil, 'P'));
    std::vector<std::tuple<std::string, std::string, double, double>> out;
    for (bil->GoTop(); !bil->Eof(); bil->Skip()) {
      out.emplace_back(rt::RTrim(bil->CODICE()), rt::RTrim(bil->DES_MASTRO()), bil->DARE(), bil->AVERE());
    }
    return out;
  };
  auto rows = group();
  ASSERT_EQ(rows.size(), 2u) << "the sub-master that cancels to the cent makes no row";
  EXPECT_EQ(std::get<0>(rows[0]), "03.01.");
  EXPECT_EQ(std::get<1>(rows[0]), "CREDITI MASTRO 03");
  EXPECT_DOUBLE_EQ(std::get<2>(rows[0]), 100.3);
  EXPECT_EQ(std::get<1>(rows[1]), "DEBITI MASTRO 05");
  EXPECT_DOUBLE_EQ(std::get<3>(rows[1]), 40);
  // With this setting blank the four customers keep their own rows and the supplier is still
  // grouped: 4 + 1 = 5.
  shell::Glob().accounts.mastroC = "";
  rows = group();
  EXPECT_EQ(rows.size(), 5u) << "without the customers' master each customer prints alone";
}

TEST_F(BalanceTest, CostCentreBalanceSplitsEachAccountByTheCentreOfItsEntries) {
  // The five lines cover the cases: 30 + 1 under one centre, a "G" entry that counts because it
  // has a centre, a blank centre with "A" that counts, and one with "G" whose 500 must vanish.
  Entry({.date = D(2, 1), .tipocau = "A", .cecos = "Reparto B"}, {{.conto = "06.01.00001", .dare = 30}});
  Entry({.date = D(2, 2), .tipocau = "G", .cecos = "Reparto A"}, {{.conto = "06.01.00001", .dare = 20}});
  Entry({.date = D(2, 3), .tipocau = "A"}, {{.conto = "06.01.00001", .dare = 5}});
  Entry({.date = D(2, 4), .tipocau = "G"}, {{.conto = "06.01.00001", .dare = 500}});
  Entry({.date = D(2, 5), .tipocau = "A", .cecos = "Reparto B"}, {{.conto = "06.01.00001", .dare = 1}});
  // Empty dates will do, since this mode does not look at them.
  const auto rows = Fill('E', {}, {});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].cecos, "");
  EXPECT_DOUBLE_EQ(rows[0].dare, 5) << "without a centre only purchases count";
  EXPECT_EQ(rows[1].cecos, "Reparto B");
  EXPECT_DOUBLE_EQ(rows[1].dare, 31);
  // Centres come in the order their lines are met, not by name; sorting is left to the order
  // BILANCI creates for the print.
  EXPECT_EQ(rows[2].cecos, "Reparto A");
}

TEST_F(BalanceTest, ClosingWritesTheEntryThatMovesEveryIncomeAccountToTheResultAndCountsEverywhere) {
  // The bank ends at 600 in debit, revenues at 1000 in credit and costs at 400 in debit, so both
  // sides give 600 and the closing is allowed. The two customers cancel each other.
  Entry({.date = D(3, 1)}, {{.conto = "01.01.00001", .dare = 1000}, {.conto = "07.01.00001", .da = "A", .avere = 1000}});
  Entry({.date = D(3, 2)}, {{.conto = "06.01.00001", .dare = 400}, {.conto = "01.01.00001", .da = "A", .avere = 400}});
  Entry({.date = D(3, 3)}, {{.conto = "03.01.00001", .dare = 50}, {.conto = "03.01.00002", .da = "A", .avere = 50}});
  Close();
  BalanceResult r = BILANCI('C', Dialogs(), env_);
  EXPECT_EQ(r.outcome, BalanceOutcome::kPrinted);
  EXPECT_TRUE(r.entryWritten);
  // No earlier closing exists, so the run must not ask for confirmation.
  EXPECT_TRUE(questions_.empty());
  std::string prot, pnota;
  auto lines = LinesOf("Chiusura di esercizio", &prot, &pnota);
  EXPECT_EQ(rt::AllTrim(pnota), "") << "the closing entry stays out of the journal list";
  // Two income accounts with two lines each; the result account itself is not closed.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].conto, "06.01.00001");
  EXPECT_EQ(lines[0].da, "A");
  EXPECT_DOUBLE_EQ(lines[0].avere, 400);
  EXPECT_EQ(lines[0].tipoc, "b");
  EXPECT_EQ(lines[1].conto, "08.01.00001");
  EXPECT_EQ(lines[1].da, "D");
  EXPECT_DOUBLE_EQ(lines[1].dare, 400);
  EXPECT_EQ(lines[1].cdes, "saldo [06.01.00001] Merci c/acquisti");
  EXPECT_EQ(lines[1].descon, "Utile d'esercizio") << "revenues above costs: a profit";
  EXPECT_EQ(lines[2].conto, "07.01.00001");
  EXPECT_DOUBLE_EQ(lines[2].dare, 1000);
  const std::string text = PdfText(folders_.program + "PrBil.pdf");
  for (const char* s : {"Stato Patrimoniale", "Conto Economico", "ATTIVITA'", "600,00", "dal 01/01/24", "al 31/12/24"}) {
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }

  // The closing's lines are found by the statements like any other line,
  // while the balance sheets leave them out.
  Close();
  {
    // The work tables live in this block so that they are closed before the next fill.
    auto extra = PrepareWorkTable<S_EXTRA>();
    auto extra2 = PrepareWorkTable<S_EXTRA2>();
    ASSERT_TRUE(CompileStatements("S", "07.01.00001", D(1, 1), D(12, 31), *extra, *extra2));
    extra2->GoTop();
    // The 1000 in credit from the sale meets the 1000 in debit from the closing. The periodic
    // balance below still shows -1000 because it skips the "b" lines.
    EXPECT_DOUBLE_EQ(extra2->SALDOPRE(), 0) << "revenues closed to the result";
  }
  EXPECT_DOUBLE_EQ(Of(Fill('P', D(1, 1), D(12, 31)), "07.01.00001"), -1000);

  // Run again: confirmed, the earlier closing goes and a new one with new numbers stands.
  r = BILANCI('C', Dialogs(), env_);
  EXPECT_TRUE(r.entryWritten);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "La 'Chiusura di esercizio' è già stata effettuata,\rvuoi sovrascriverla ?");
  std::string again;
  EXPECT_EQ(LinesOf("Chiusura di esercizio", &again).size(), 4u);
  // A closing is saved as a new entry before the earlier one goes, so its protocol changes, unlike
  // that of an opening.
  EXPECT_NE(again, prot);
  int closings = 0;
  auto h = data::OpenTable("MOVIDOC", folders_.year, true, true);
  // The comparison adds 1 or 0, which counts the closing headers.
  for (h->GoTop(); !h->Eof(); h->Skip()) closings += rt::RTrim(h->Text("DCAUSAL")) == "Chiusura di esercizio";
  EXPECT_EQ(closings, 1);
  // The six lines of the journal plus the four of the new closing; any more would mean that the
  // earlier closing's lines were left behind.
  EXPECT_EQ(Count("PNOTAD"), 6 + 4);
}

TEST_F(BalanceTest, ClosingOfAnUnbalancedJournalOrWithoutResultAccountWritesNothingButPrints) {
  // Debit 10 against credit 9 makes the balance sheet 10 and the income 9, so the closing is
  // refused with one message while the print goes on.
  Entry({.date = D(3, 1)}, {{.conto = "01.01.00001", .dare = 10}, {.conto = "07.01.00001", .da = "A", .avere = 9}});
  Close();
  BalanceResult r = BILANCI('C', Dialogs(), env_);
  EXPECT_EQ(r.outcome, BalanceOutcome::kPrinted);
  EXPECT_FALSE(r.entryWritten);
  EXPECT_EQ(sink_.Texts(rt::RecordingSink::Event::Error).size(), 1u);
  // The missing 1 levels the journal, so the next refusal can come only from the blank result
  // account.
  Entry({.date = D(3, 2)}, {{.conto = "07.01.00001", .da = "A", .avere = 1}});
  Close();
  shell::Glob().accounts.utilC = "";
  r = BILANCI('C', Dialogs(), env_);
  EXPECT_FALSE(r.entryWritten);
  EXPECT_EQ(LinesOf("Chiusura di esercizio").size(), 0u);
  // The two headers are those of the test's own entries.
  EXPECT_EQ(Count("MOVIDOC"), 2) << "no empty closing header";
}

TEST_F(BalanceTest, OpeningCarriesThePreviousYearsBalancesAndResultAndIsRewrittenInPlace) {
  MakePreviousYear();
  auto put = [&](const char* symbol, const std::vector<std::pair<const char*, db::Value>>& fields) {
    PutPrevious(symbol, fields);
  };
  // The chart of 2023 is a separate table and holds just the accounts the opening needs, among
  // them the result account.
  for (const auto& [code, pe, des] : {std::tuple{"01.01.00001", "P", "Banca"}, {"02.01.00001", "P", "UTILE DI ESERCIZIO"},
                                      {"07.01.00001", "E", "Ricavi"}}) {
    put("PDC", {{"PE", S(pe)}, {"CODICE", S(code)}, {"DES_MASTRO", S("M")}, {"DES_STRINO", S("S")},
                {"DES_SUBCON", S(des)}});
  }
  auto line = [&](const char* code, double dare, double avere, const char* tipoc) {
    put("PNOTAD", {{"NUMPROT", S("          99")}, {"DATAPROT", db::Value(rt::Date::FromYmd(2023, 5, 1))},
                   {"CONTO", S(code)}, {"DARE", N(dare)}, {"AVERE", N(avere)}, {"TIPOC", S(tipoc)}});
  };
  line("01.01.00001", 250, 0, "");
  line("07.01.00001", 0, 250, "");
  line("07.01.00001", 999, 0, "b");  // a closing line never counts
  // With 2023 listed, BILANCI reads that year instead of turning to manual entry.
  shell::Glob().yearList = {"2023", "2024"};
  Close();
  BalanceResult r = BILANCI('A', Dialogs(), env_);
  EXPECT_TRUE(r.entryWritten);
  EXPECT_TRUE(questions_.empty());
  std::string prot, pnota;
  auto lines = LinesOf("Bilancio di Apertura", &prot, &pnota);
  EXPECT_EQ(rt::AllTrim(pnota), "");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].conto, "01.01.00001");
  EXPECT_EQ(lines[0].da, "D");
  EXPECT_DOUBLE_EQ(lines[0].dare, 250);
  EXPECT_EQ(lines[0].tipoc, "B");
  EXPECT_EQ(lines[1].conto, "02.01.00001");
  EXPECT_EQ(lines[1].da, "A");
  // The bank's 250 in debit is the whole balance sheet and the result account has no balance of
  // its own, so it receives 250 in credit.
  EXPECT_DOUBLE_EQ(lines[1].avere, 250) << "the profit carried as a credit";
  // Reading from the folder of 2023 must leave the program's working year where it was.
  EXPECT_EQ(shell::Glob().yearFolder, folders_.year);
  // The opening lines count in this year's balances.
  EXPECT_DOUBLE_EQ(Of(Fill('P', D(1, 1), D(12, 31)), "01.01.00001"), 250);

  // Again: asked, then rewritten with the same protocol.
  r = BILANCI('A', Dialogs(), env_);
  EXPECT_TRUE(r.entryWritten);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "Il 'Bilancio di Apertura' è già stato compilato,\rvuoi sovrascriverlo ?");
  std::string again;
  EXPECT_EQ(LinesOf("Bilancio di Apertura", &again).size(), 2u);
  // An opening is rewritten in its own record, so the protocol stays the same and the two old
  // lines are replaced, not added to.
  EXPECT_EQ(again, prot);
  EXPECT_EQ(Count("PNOTAD"), 2);

  // Without the previous year the opening is typed by hand in the entry form.
  shell::Glob().yearList = {"2024"};
  r = BILANCI('A', Dialogs(), env_);
  EXPECT_EQ(r.outcome, BalanceOutcome::kManual);
  ASSERT_EQ(manual_.size(), 1u);
  EXPECT_EQ(manual_[0].second, D(1, 1));
  // The record of the opening already saved is handed to the form, so that it can be edited there;
  // 0 would mean that there is none.
  EXPECT_NE(manual_[0].first, 0u);
}

// Codes as the chart holds them, with their leading blank: the closing posts
// the result on the chart's own account under one description, and the
// opening finds the result account of the settings.
TEST_F(BalanceTest, ResultAccountsKeepTheChartsCodeThroughClosingAndOpening) {
  Account(" 6. 1.    1", "Merci c/acquisti", "E");
  Account(" 9. 1.    1", "UTILE (PERDITA) D'ESERCIZIO", "E");
  Account(" 2. 9.    1", "UTILE PERDITA ESERCIZI PRECED.");
  shell::Glob().accounts.utilC = " 9. 1.    1";
  shell::Glob().accounts.utilP = " 2. 9.    1";
  // A cost of 400 with no revenue makes both sums -400: they agree, so the closing is written, but
  // as a loss.
  Entry({.date = D(3, 2)}, {{.conto = " 6. 1.    1", .dare = 400}, {.conto = "01.01.00001", .da = "A", .avere = 400}});
  Close();
  BalanceResult r = BILANCI('C', Dialogs(), env_);
  // On failure the first recorded message is shown, since it tells why the entry was refused.
  ASSERT_TRUE(r.entryWritten) << (sink_.Entries().empty() ? "" : sink_.Entries()[0].text);
  const auto lines = LinesOf("Chiusura di esercizio");
  ASSERT_EQ(lines.size(), 2u);
  // The comparison includes the leading blank, because lines are looked up by the code exactly as
  // the chart stores it.
  EXPECT_EQ(lines[1].conto, " 9. 1.    1");
  EXPECT_EQ(lines[1].descon, "PERDITA D'ESERCIZIO");

  // The opening reads the previous year: its result account is found as the chart holds it.
  MakePreviousYear();
  auto put = [&](const char* symbol, const std::vector<std::pair<const char*, db::Value>>& fields) {
    PutPrevious(symbol, fields);
  };
  for (const auto& [code, des] : {std::pair{" 1. 1.    1", "Banca"}, {" 2. 9.    1", "UTILE PERDITA ESERCIZI PRECED."}}) {
    put("PDC", {{"PE", S("P")}, {"CODICE", S(code)}, {"DES_MASTRO", S("M")}, {"DES_STRINO", S("S")},
                {"DES_SUBCON", S(des)}});
  }
  // The bank stands at 70 in credit, so the sum to carry is -70 and the result account goes to the
  // debit side with the wording for a loss.
  put("PNOTAD", {{"NUMPROT", S("          99")}, {"DATAPROT", db::Value(rt::Date::FromYmd(2023, 5, 1))},
                 {"CONTO", S(" 1. 1.    1")}, {"AVERE", N(70)}});
  shell::Glob().yearList = {"2023", "2024"};
  sink_.Clear();
  r = BILANCI('A', Dialogs(), env_);
  EXPECT_TRUE(r.entryWritten) << (sink_.Entries().empty() ? "" : sink_.Entries()[0].text);
  const auto opening = LinesOf("Bilancio di Apertura");
  ASSERT_EQ(opening.size(), 2u);
  EXPECT_EQ(opening[1].conto, " 2. 9.    1");
  EXPECT_EQ(opening[1].da, "D");
  EXPECT_EQ(opening[1].descon, "PERDITA ESERCIZI PRECED.") << "a loss carried, named once";

  // A result account the previous year's chart lacks: the refusal says so.
  shell::Glob().accounts.utilP = " 2. 9.    2";
  // Emptied so that the errors counted below come from this run alone.
  sink_.Clear();
  // An opening already exists, so this run is confirmed through the dialog first. CarryResult then
  // finds no row for the account and still has -70 to carry, which makes it refuse.
  r = BILANCI('A', Dialogs(), env_);
  EXPECT_FALSE(r.entryWritten);
  const auto errors = sink_.Texts(rt::RecordingSink::Event::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(" 2. 9.    2 dei parametri contabili\rnon è nel piano dei conti dell'anno 2023"),
            std::string::npos) << errors[0];
}

// A year of random balanced entries: every account's balance in the
// periodic balance sheet is the sum of its lines to the cent, the balance
// sheet and the income statement agree, and the closing entry brings every
// income account to zero in the statements.
TEST_F(BalanceTest, GeneratedYearBalancesAgreeWithTheJournalLines) {
  // The fixed seed repeats the same year on every run with a given standard library; the
  // distributions may draw other numbers with another one.
  std::mt19937 rng(7);
  const std::vector<std::string> codes = {"01.01.00001", "05.01.00001", "06.01.00001", "07.01.00001"};
  std::map<std::string, double> expected;
  for (int i = 0; i < 300; ++i) {
    const std::string a = codes[std::uniform_int_distribution<int>(0, 3)(rng)];
    // May be the same account as a. Debit and credit then cancel within the entry, and expected
    // stays right.
    std::string b = codes[std::uniform_int_distribution<int>(0, 3)(rng)];
    const double amount = std::uniform_int_distribution<int>(1, 10000000)(rng) / 100.0;
    // 2024 is a leap year, so offsets 0 to 365 run from 1 January to 31 December and no entry
    // falls outside the period.
    Entry({.date = D(1, 1) + std::uniform_int_distribution<int>(0, 365)(rng) % 366},
          {{.conto = a, .dare = amount}, {.conto = b, .da = "A", .avere = amount}});
    expected[a] += amount;
    expected[b] -= amount;
  }
  const auto rows = Fill('P', D(1, 1), D(12, 31));
  double total = 0;
  for (const auto& [code, value] : expected) {
    // Both sides are rounded because hundreds of added doubles carry small errors that may differ
    // between the two sums.
    EXPECT_EQ(rt::Round(Of(rows, code), 2), rt::Round(value, 2)) << code;
    total += Of(rows, code);
  }
  // Every entry debits and credits the same amount, so the accounts together must come to zero.
  EXPECT_LT(std::fabs(total), 0.005);
  Close();
  // Also shows that the rounding errors of 300 entries stay below the 0.001 by which the two sums
  // may differ.
  ASSERT_TRUE(BILANCI('C', Dialogs(), env_).entryWritten);
  for (const char* income : {"06.01.00001", "07.01.00001"}) {
    Close();
    auto extra = PrepareWorkTable<S_EXTRA>();
    auto extra2 = PrepareWorkTable<S_EXTRA2>();
    ASSERT_TRUE(CompileStatements("S", income, D(1, 1), D(12, 31), *extra, *extra2));
    extra2->GoTop();
    // The closing posts the opposite of the year's balance, so the statement should end at zero
    // but for rounding.
    EXPECT_LT(std::fabs(extra2->SALDOPRE()), 0.005) << income;
  }
}

}  // namespace
}  // namespace registers
