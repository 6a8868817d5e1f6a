/*
 * Checks the renumbering, the numbering at a print, the journal book and the VAT registers against
 * journal entries written into a test year folder. A test stores entries with Entry, opens a
 * Journal, runs the call under test and then reads the tables afresh, so it judges what was stored
 * and not what the call kept in memory. The fixture's runners close the shared tables first,
 * prepare emptied work tables and compile for working year 2024; Book, Rows and SummaryRows then
 * read those work tables until the next run replaces their content. Locks taken through a second
 * handle play another desk, and a refused call must leave the numbers as they were. The closing
 * test compares a generated year with totals computed independently while its entries are made.
 */
#include "registers/core/register_compile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "data/lockr.h"
#include "documents/lines/elimov.h"
#include "documents/store/movidoc.h"
#include "platform/rt/number.h"
#include "registers/core/registers_test_support.h"

namespace registers {
namespace {

using testsupport::E;
using testsupport::L;

class RegisterCompileTest : public testsupport::RegistersTest {
 protected:
  // One row of the journal book with its texts trimmed. Trimming NPROT and NOPER drops their right
  // alignment, so the padding is checked on the journal tables instead, through LineNumbers and
  // HeaderField.
  struct BookRow {
    std::string nprot, noper, causale, numdoc, conto;
    rt::Date date;
    double dare, avere;
  };
  // Reads the whole book and, in passing, expects NOTE to be blank on every row: an entry's note
  // is printed as part of CAUSALE, so text in NOTE would show it twice or in the wrong place.
  std::vector<BookRow> Book() {
    S_LIBGIO t(true, true);
    std::vector<BookRow> rows;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      rows.push_back({rt::AllTrim(t.NPROT()), rt::AllTrim(t.NOPER()), rt::RTrim(t.CAUSALE()), rt::RTrim(t.NUMDOC()),
                      rt::RTrim(t.CONTO()), t.DATAPROT(), t.DARE(), t.AVERE()});
      EXPECT_EQ(rt::AllTrim(t.NOTE()), "");
    }
    return rows;
  }
  // `operation` goes in as the last number used and comes back as the last one given. The journal
  // and the book are locals, released on return, so Book() reads through a handle of its own. A
  // work table that cannot be prepared gives false and compiles nothing.
  bool RunBook(const rt::Date& from, const rt::Date& to, long* operation) {
    Close();
    Journal j = OpenJournal();
    auto book = PrepareWorkTable<S_LIBGIO>();
    return book && CompileJournalBook(j, *book, from, to, operation, 2024);
  }
  // Stores a counter as the program does, right-aligned in 15 characters, under a record lock that
  // is dropped once the write is committed. The helper returns void because the ASSERT macros
  // cannot be used in a function that returns a value.
  void SetCounter(uint32_t record, const std::string& value) {
    documents::NPRO counters;
    ASSERT_TRUE(counters.GoTo(record) && counters.RLock() && counters.N(rt::PadL(value, 15)) && counters.Commit());
    counters.Unlock();
  }
  // Every book printed definitively up to `date`.
  static PrintedBooks AllPrinted(const rt::Date& date) {
    // Each `number` stays 0, so the renumbering has to find the highest printed number among the
    // entries themselves rather than take it from the book's record.
    PrintedBooks books;
    for (PrintedBook& b : books) b.date = date;
    return books;
  }
  // The summary order must exist before the compilation, which relies on it. `summarised` keeps
  // its empty default, so no period is left out as already summarised by an earlier print.
  bool RunVat(Register reg, const rt::Date& from, const rt::Date& to, bool quarterly) {
    Close();
    Journal j = OpenJournal();
    auto rows = PrepareWorkTable<S_REGIVA>();
    auto summary = PrepareWorkTable<S_RIVA>();
    return rows && summary && MakeSummaryOrder(*summary) &&
           CompileVatRegister(j, reg, *rows, *summary, from, to, quarterly, 2024);
  }
  // Returns NOPER exactly as stored, so that the comparisons also check the width of 11: operation
  // 8 must read as ten spaces and the digit.
  std::vector<std::string> LineNumbers(const std::string& numprot) {
    auto t = data::OpenTable("PNOTAD", folders_.year, true, true);
    t->SetOrder("NPROT");
    ScopeLines(*t, numprot);
    std::vector<std::string> out;
    for (; !t->Eof(); t->Skip()) out.push_back(t->Text("NOPER"));
    return out;
  }
  std::string HeaderField(const std::string& numprot, const char* field) {
    auto t = data::OpenTable("MOVIDOC", folders_.year, true, true);
    t->SetOrder("PROTOCOLLO");
    EXPECT_TRUE(t->Seek(db::Value(numprot)));
    return t->Text(field);
  }
};

// Covers the period limits, the journal mark and the numbering of lines in one April run. Five
// rows are expected: three lines of the sale of 2 April and one for each entry of 5 April. The
// entries of March and May fall outside the dates.
TEST_F(RegisterCompileTest, JournalBookTakesThePeriodPutsEntryFieldsOnFirstLineAndNumbersLinesOnward) {
  Entry({.date = D(3, 30), .dcausal = "Giroconto", .ordine = "      1"},
        {{.conto = "01.01.00001", .dare = 10, .noper = "          7"}, {.conto = "02.01.00001", .da = "A", .avere = 10}});
  // The padded document number and note show the formatting: BVF with number 12 prints as
  // "12/2024", and the note is trimmed and joined to the description by one space, giving "Fattura
  // vendita nota".
  const std::string sale = Entry({.date = D(4, 2), .tipocau = "V", .dcausal = "Fattura vendita", .causale = "BVF",
                                  .numdoc = "             12", .ordine = "      2", .notec = "  nota  "},
                                 {{.conto = "03.01.00001", .dare = 122}, {.conto = "04.01.00001", .da = "A", .avere = 100},
                                  {.conto = "05.01.00001", .da = "A", .avere = 22}});
  // Never renumbered: two entries with the same empty order number.
  Entry({.date = D(4, 5)}, {{.conto = "01.01.00001", .dare = 5}});
  Entry({.date = D(4, 5)}, {{.conto = "01.01.00002", .da = "A", .avere = 5}});
  Entry({.date = D(5, 1)}, {{.conto = "01.01.00001", .dare = 1}});
  // Dated inside the period but without the journal mark. If it were taken, the book would have a
  // sixth row and the operations would end at 13 instead of 12.
  Entry({.date = D(4, 6), .journal = false}, {{.conto = "01.01.00001", .dare = 9}});

  long operation = 0;
  {
    Journal j = OpenJournal();
    operation = OperationBefore(j, D(4, 1));
  }
  // The March entry's second line has no number, so 7 comes from its first. The run then gives 8,
  // 9 and 10 to the sale and 11 and 12 to the two entries of 5 April.
  EXPECT_EQ(operation, 7);
  ASSERT_TRUE(RunBook(D(4, 1), D(4, 30), &operation));
  const auto rows = Book();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].nprot, "2");
  EXPECT_EQ(rows[0].causale, "Fattura vendita nota");
  EXPECT_EQ(rows[0].numdoc, "12/2024");
  EXPECT_EQ(rows[0].date, D(4, 2));
  EXPECT_EQ(rows[0].noper, "8");
  EXPECT_EQ(rows[1].causale, "");
  // The date and description stand on an entry's first row alone. That is why a date on both rows
  // 3 and 4 proves that the book tells entries apart by something other than their order number,
  // which is blank in both.
  EXPECT_TRUE(rows[1].date.IsEmpty());
  EXPECT_EQ(rows[2].noper, "10");
  EXPECT_DOUBLE_EQ(rows[2].avere, 22);
  EXPECT_EQ(rows[3].date, D(4, 5));
  EXPECT_EQ(rows[4].date, D(4, 5)) << "the second entry of the same order number keeps its fields";
  EXPECT_EQ(rows[4].conto, "01.01.00002");
  EXPECT_EQ(operation, 12);
  EXPECT_EQ(LineNumbers(sale), (std::vector<std::string>{"          8", "          9", "         10"}));
}

// Continuing from the latest printed entry by date, which has order number 3 and operation 7,
// would give the new entry 4 and 8, and 4 is already on the January entry. The highest values are
// 4 and 9, so the new entry gets 5 and 10.
TEST_F(RegisterCompileTest, RenumberingContinuesFromTheHighestPrintedNumberWhenNumbersAreNotInDateOrder) {
  // Printed up to 3 February; the entry numbered 4 is dated before those
  // numbered 2 and 3, so the last printed by date is not the highest number.
  const std::string late = Entry({.date = D(1, 15), .tipocau = "V", .ordine = "      4", .ordiva = "      4"},
                                 {{.conto = "01", .dare = 1, .noper = "          9"}});
  Entry({.date = D(2, 2), .tipocau = "V", .ordine = "      2", .ordiva = "      2"},
        {{.conto = "01", .dare = 1, .noper = "          5"}});
  Entry({.date = D(2, 3), .tipocau = "V", .ordine = "      3", .ordiva = "      3"},
        {{.conto = "01", .dare = 1, .noper = "          7"}});
  const std::string fresh = Entry({.date = D(4, 10), .tipocau = "V"}, {{.conto = "01", .dare = 1}});
  Close();
  {
    Journal j = OpenJournal();
    ASSERT_EQ(Renumber(j, AllPrinted(D(2, 3))), RenumberOutcome::kDone);
    UnlockJournal(j);
  }
  EXPECT_EQ(HeaderField(late, "ORDINE"), "      4");
  EXPECT_EQ(HeaderField(fresh, "ORDINE"), "      5") << "no number of a printed entry is handed out again";
  EXPECT_EQ(HeaderField(fresh, "ORDIVA"), "      5");
  EXPECT_EQ(LineNumbers(fresh), (std::vector<std::string>{"         10"}));
  EXPECT_EQ(Counter(9), std::string(15 - 1, ' ') + "5");
}

// The entries are stored out of date order, and those after 31 January carry stale numbers. By
// date they run c, b, d after the printed a: order numbers 41, 42, 43 after 40, and operations
// from 102 after 101. The purchases register goes on from 30 to 31, while the sales register has
// nothing printed and starts at 1.
TEST_F(RegisterCompileTest, RenumberingKeepsPrintedEntriesAndContinuesTheirCounters) {
  const std::string a = Entry({.date = D(1, 10), .tipocau = "A", .ordine = "     40", .ordiva = "     30"},
                              {{.conto = "01", .dare = 1, .noper = "        100"}, {.conto = "02", .noper = "        101"}});
  const std::string b = Entry({.date = D(4, 1), .tipocau = "V", .ordine = "      3", .ordiva = "      3"},
                              {{.conto = "01", .dare = 1}, {.conto = "02"}});
  const std::string c = Entry({.date = D(3, 31), .tipocau = "A", .ordine = "     77"}, {{.conto = "01", .dare = 1}});
  const std::string d = Entry({.date = D(4, 2), .tipocau = "G", .ordiva = "     99"}, {{.conto = "01", .dare = 1}});
  Close();
  {
    Journal j = OpenJournal();
    ASSERT_EQ(Renumber(j, AllPrinted(D(1, 31))), RenumberOutcome::kDone);
    UnlockJournal(j);
  }
  EXPECT_EQ(HeaderField(a, "ORDINE"), "     40");
  EXPECT_EQ(HeaderField(c, "ORDINE"), "     41");
  EXPECT_EQ(HeaderField(c, "ORDIVA"), "     31");
  EXPECT_EQ(HeaderField(b, "ORDINE"), "     42");
  EXPECT_EQ(HeaderField(b, "ORDIVA"), "      1");
  EXPECT_EQ(HeaderField(d, "ORDINE"), "     43");
  EXPECT_EQ(HeaderField(d, "ORDIVA"), "     99") << "an entry of no register keeps its register number";
  EXPECT_EQ(LineNumbers(c), (std::vector<std::string>{"        102"}));
  EXPECT_EQ(LineNumbers(b), (std::vector<std::string>{"        103", "        104"}));
  EXPECT_EQ(Counter(9), std::string(15 - 2, ' ') + "43");

  // A held entry refuses the whole renumbering: nothing changes.
  Entry({.date = D(5, 1)}, {{.conto = "01", .dare = 1}});
  auto other = data::OpenTable("MOVIDOC", folders_.year);
  other->SetOrder("PROTOCOLLO");
  ASSERT_TRUE(other->Seek(db::Value(b)));
  ASSERT_TRUE(data::LOCKR(*other, 1));
  Close();
  {
    Journal j = OpenJournal();
    // With no book printed every entry is open to renumbering, and entry a would go from 40 to 1.
    // The unchanged 40 and the counter still at 43 therefore show that the refusal came before any
    // write, although the held entry is b.
    EXPECT_EQ(Renumber(j, {}), RenumberOutcome::kEntriesInUse);
  }
  data::UNLOCKR(*other);
  EXPECT_EQ(HeaderField(a, "ORDINE"), "     40");
  EXPECT_EQ(Counter(9), std::string(13, ' ') + "43");
}

// Each number is limited by its own book's print: the journal book printed
// to 31/01, the sales register to 31/03, the public administration's never.
// The till's takings ("O") are numbered in the sales register's series; a
// VAT register's counter moves past the numbers given, never back.
TEST_F(RegisterCompileTest, RenumberingLimitsEachNumberByItsOwnBooksPrint) {
  // The counter starts at 2, below the last sales number to be given, so the first run has to move
  // it to 4. Later the same counter is set to 20 to show the other case, where it is already ahead
  // and must stay.
  SetCounter(10, "2");
  const std::string both = Entry({.date = D(1, 15), .tipocau = "V", .ordine = "      3", .ordiva = "      1"},
                                 {{.conto = "01", .dare = 1, .noper = "          5"}});
  const std::string sales = Entry({.date = D(2, 20), .tipocau = "V", .ordiva = "      2"}, {{.conto = "01", .dare = 1}});
  const std::string pa = Entry({.date = D(3, 1), .tipocau = "P", .ordiva = "      9"}, {{.conto = "01", .dare = 1}});
  const std::string later = Entry({.date = D(4, 5), .tipocau = "V", .ordiva = "      9"}, {{.conto = "01", .dare = 1}});
  const std::string till = Entry({.date = D(4, 10), .tipocau = "O"}, {{.conto = "01", .dare = 1}});
  Close();
  // The books not set here keep an empty date and number 0, which means never printed. The public
  // administration's entry therefore loses its 9 and starts its own series at 1, even though the
  // sales register is printed past that date.
  PrintedBooks printed;
  printed[static_cast<size_t>(Register::kJournal)] = {D(1, 31), 3};
  printed[static_cast<size_t>(Register::kSales)] = {D(3, 31), 2};
  {
    Journal j = OpenJournal();
    ASSERT_EQ(Renumber(j, printed), RenumberOutcome::kDone);
    UnlockJournal(j);
  }
  const auto numbers = [&](const std::string& p) {
    return rt::AllTrim(HeaderField(p, "ORDINE")) + "/" + rt::AllTrim(HeaderField(p, "ORDIVA"));
  };
  EXPECT_EQ(numbers(both), "3/1");
  EXPECT_EQ(numbers(sales), "4/2") << "printed by its register, not yet by the journal book";
  EXPECT_EQ(numbers(pa), "5/1") << "the public administration's own series";
  EXPECT_EQ(numbers(later), "6/3");
  EXPECT_EQ(numbers(till), "7/4");
  EXPECT_EQ(LineNumbers(sales), (std::vector<std::string>{"          6"}));
  EXPECT_EQ(rt::AllTrim(Counter(9)), "7");
  EXPECT_EQ(rt::AllTrim(Counter(10)), "4");
  SetCounter(10, "20");
  {
    Journal j = OpenJournal();
    ASSERT_EQ(Renumber(j, printed), RenumberOutcome::kDone);
    UnlockJournal(j);
  }
  EXPECT_EQ(rt::AllTrim(Counter(10)), "20") << "ahead for documents still without their entry";
}

// A definitive print of a VAT register numbers its span in the order
// printed, after the last number it printed, whatever the entries held
// (a number of an earlier save, none, one of a later span); the entries
// after the span keep theirs; an entry whose number must change held by
// another desk stops it, nothing changed.
TEST_F(RegisterCompileTest, APrintNumbersItsSpanInTheOrderPrinted) {
  // The sales register is printed to 31 January with last number 1, so the February span must take
  // 2, 3 and 4 by date. The stored 5 becomes 2, the blank becomes 3 and the existing 4 is already
  // right; the counter moves from 3 to 4.
  SetCounter(10, "3");
  const std::string printed = Entry({.date = D(1, 15), .tipocau = "V", .ordiva = "      1"}, {{.conto = "01"}});
  const std::string stale = Entry({.date = D(2, 10), .tipocau = "V", .ordiva = "      5"}, {{.conto = "01"}});
  const std::string none = Entry({.date = D(2, 12), .tipocau = "O"}, {{.conto = "01"}});
  const std::string inOrder = Entry({.date = D(2, 20), .tipocau = "V", .ordiva = "      4"}, {{.conto = "01"}});
  const std::string other = Entry({.date = D(2, 21), .tipocau = "A", .ordiva = "      7"}, {{.conto = "01"}});
  const std::string after = Entry({.date = D(3, 10), .tipocau = "V", .ordiva = "      3"}, {{.conto = "01"}});
  Close();
  auto held = data::OpenTable("MOVIDOC", folders_.year);
  held->SetOrder("PROTOCOLLO");
  // The held entry has to be one whose number changes, here from 5 to 2. An entry that already
  // bears the right number, like the one with 4, is not locked by the print and would not stop it.
  ASSERT_TRUE(held->Seek(db::Value(stale)));
  ASSERT_TRUE(data::LOCKR(*held, 1));
  {
    Journal j = OpenJournal();
    EXPECT_EQ(NumberForPrint(j, Register::kSales, D(2, 1), D(2, 29), {D(1, 31), 1}), RenumberOutcome::kEntriesInUse);
  }
  EXPECT_EQ(rt::AllTrim(HeaderField(none, "ORDIVA")), "") << "all or none";
  data::UNLOCKR(*held);
  {
    Journal j = OpenJournal();
    ASSERT_EQ(NumberForPrint(j, Register::kSales, D(2, 1), D(2, 29), {D(1, 31), 1}), RenumberOutcome::kDone);
    UnlockJournal(j);
  }
  const auto ordiva = [&](const std::string& p) { return rt::AllTrim(HeaderField(p, "ORDIVA")); };
  EXPECT_EQ(ordiva(printed), "1");
  EXPECT_EQ(ordiva(stale), "2");
  EXPECT_EQ(ordiva(none), "3");
  EXPECT_EQ(ordiva(inOrder), "4");
  EXPECT_EQ(ordiva(other), "7") << "another register's";
  // For now this 3 repeats the number just given to the till entry of 12 February. That is allowed
  // because numbers past the printed span are provisional until their own print.
  EXPECT_EQ(ordiva(after), "3") << "not printed: its number is given at its print";
  EXPECT_EQ(rt::AllTrim(Counter(10)), "4");
  EXPECT_EQ(rt::AllTrim(HeaderField(stale, "ORDINE")), "") << "the journal book's numbers are its own print's";
}

// The second handle holds record 9 of NPRO, the order counter, while the entries themselves are
// free. The entry must keep its 9 instead of becoming 1, and the entry locks taken on the way must
// be given back, since after a refusal the caller has nothing to unlock.
TEST_F(RegisterCompileTest, RenumberingWaitsForTheOrderCounterBeforeChangingAnything) {
  const std::string a = Entry({.date = D(2, 1), .ordine = "      9"}, {{.conto = "01", .dare = 1}});
  Close();
  auto npro = data::OpenTable("NPRO", folders_.year);
  ASSERT_TRUE(npro->GoTo(9));
  ASSERT_TRUE(data::LOCKR(*npro, 1));
  Journal j = OpenJournal();
  EXPECT_EQ(Renumber(j, {}), RenumberOutcome::kCounterInUse);
  EXPECT_EQ(HeaderField(a, "ORDINE"), "      9");
  EXPECT_TRUE(j.entries->Locks().empty());
}

// `ntri` is trimmed on the right only, so May stays " 5"; the annual rows have "A" there.
// `imponind` and `impostnd` hold the non-deductible part, apart from `imponibile` and `imposta`.
struct Summary {
  std::string ntri, tri, code;
  double importo, imponibile, imposta, imponind, impostnd;
};

class VatCompileTest : public RegisterCompileTest {
 protected:
  // The company name is longer than the 30 characters the register prints, so a journal line whose
  // DESCON is its NOME shows both the lookup and the cut.
  void SetUp() override {
    RegisterCompileTest::SetUp();
    Vat("22", 22, "S");
    Vat("10", 10, "S");
    Put("ANAGRAFI", {{"NOME", S("BIANCHI")}, {"RAGSOC", S("Bianchi Mario S.p.A. con un nome lunghissimo")}});
  }
  std::vector<Summary> SummaryRows() {
    S_RIVA t(true, true);
    // The order TCodIva may already exist from the compilation, in which case selecting it is
    // enough. Its key is the period and then the VAT code, and the padding makes text order follow
    // the calendar: " 5" sorts before "11", and "A" after both.
    EXPECT_TRUE(MakeSummaryOrder(t) || t.SetOrder("TCodIva"));
    std::vector<Summary> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back({rt::RTrim(t.NTRI()), rt::RTrim(t.TRI()), rt::RTrim(t.COD_IVA()), t.IMPORTO(), t.IMPONIBILE(), t.IMPOSTA(),
                     t.IMPONIND(), t.IMPOSTND()});
    }
    return out;
  }
  struct Row {
    std::string numprot, ntri, code, descon;
    double importo, imponibile, imposta;
  };
  std::vector<Row> Rows() {
    S_REGIVA t(true, true);
    std::vector<Row> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      out.push_back({rt::AllTrim(t.NUMPROT()), t.NTRI(), rt::RTrim(t.COD_IVA()), rt::RTrim(t.DESCON()), t.IMPORTO(),
                     t.IMPONIBILE(), t.IMPOSTA()});
    }
    return out;
  }
};

// The May sale gives one row for the customer's 183 and one for each VAT code, in code order. The
// two lines at 22 merge into 100 + 50 = 150 taxable and 22 + 11 = 33 VAT, and the VAT account's
// own line gives no row. The purchase of June belongs to another register and is absent.
TEST_F(VatCompileTest, SalesEntryGroupsItsLinesByCodeAndSummarisesTheDeductibleOnes) {
  Entry({.date = D(5, 15), .tipocau = "V", .ordiva = "      4"},
        {{.conto = "C", .da = "D", .dare = 183, .descon = "BIANCHI"},
         {.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"},
         {.conto = "R", .da = "A", .avere = 50, .codIva = "22", .aliva = 22, .iva = 11, .ivaDet = "S"},
         {.conto = "R", .da = "A", .avere = 0, .codIva = "10", .aliva = 10, .iva = 0},
         {.conto = "IVA", .da = "A", .avere = 33, .tipoc = "V"}});
  Entry({.date = D(11, 1), .tipocau = "O"},
        {{.conto = "R", .da = "A", .avere = 10, .codIva = "10", .aliva = 10, .iva = 1, .ivaDet = "S"}});
  Entry({.date = D(6, 1), .tipocau = "A"},
        {{.conto = "R", .da = "D", .dare = 10, .codIva = "10", .aliva = 10, .iva = 1, .ivaDet = "S"}});
  ASSERT_TRUE(RunVat(Register::kSales, D(1, 1), D(12, 31), false));
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].numprot, "4");
  EXPECT_EQ(rows[0].descon, "Bianchi Mario S.p.A. con un no");
  EXPECT_DOUBLE_EQ(rows[0].importo, 183);
  EXPECT_EQ(rows[1].code, "10");
  EXPECT_EQ(rows[1].numprot, "");
  EXPECT_EQ(rows[2].code, "22");
  EXPECT_DOUBLE_EQ(rows[2].imponibile, 150);
  EXPECT_DOUBLE_EQ(rows[2].imposta, 33);
  EXPECT_EQ(rows[3].ntri, "11") << "an entry of kind O is a sale";
  const auto summary = SummaryRows();
  // Two codes in May, one in November and two for the whole year make five rows. The annual ones
  // appear because the run ends on 31 December.
  ASSERT_EQ(summary.size(), 5u);
  EXPECT_EQ(summary[0].ntri, " 5");
  EXPECT_EQ(summary[0].tri, "Maggio");
  EXPECT_EQ(summary[0].code, "10");
  EXPECT_DOUBLE_EQ(summary[0].importo, 0) << "a line without deductibility adds nothing";
  EXPECT_DOUBLE_EQ(summary[1].imponibile, 150);
  EXPECT_DOUBLE_EQ(summary[1].importo, 183);
  EXPECT_EQ(summary[2].ntri, "11");
  EXPECT_EQ(summary[3].ntri, "A");
  EXPECT_EQ(summary[3].code, "10");
  EXPECT_DOUBLE_EQ(summary[3].imponibile, 10);
  EXPECT_EQ(summary[4].code, "22");
  EXPECT_DOUBLE_EQ(summary[4].imposta, 33);
}

// By quarter: the second quarter printed from May and the year's last run
// holding only the fourth quarter. Each block totals its whole quarter, the
// annual one the whole year, the entries outside the run included; a
// quarter the run prints nothing of has no block.
TEST_F(VatCompileTest, SummariesTotalTheWholeQuarterAndYearWhateverTheRunsSpan) {
  const auto sale = [&](const rt::Date& date, const char* da, double amount, const char* code, double vat) {
    // The rate stays 22 even for the sale with code 10, whose expected VAT is the 1 stored on the
    // line. The sales register thus sums the stored VAT and does not work it out from the rate.
    L l{.conto = "R", .da = da, .codIva = code, .aliva = 22, .iva = vat, .ivaDet = "S"};
    (std::string(da) == "D" ? l.dare : l.avere) = amount;
    Entry({.date = date, .tipocau = "V"}, {l});
  };
  sale(D(2, 10), "A", 100, "22", 22);
  sale(D(4, 10), "A", 200, "22", 44);
  sale(D(6, 20), "D", 50, "22", 11);  // a credit note
  sale(D(11, 5), "A", 10, "10", 1);
  using Block = std::tuple<std::string, std::string, std::string, double, double, double>;
  const auto blocks = [&] {
    std::vector<Block> out;
    for (const Summary& s : SummaryRows()) out.emplace_back(s.ntri, s.tri, s.code, s.importo, s.imponibile, s.imposta);
    return out;
  };
  // The run holds just the credit note of 20 June, yet the block takes in the sale of 10 April:
  // 200 - 50 = 150 taxable, 44 - 11 = 33 VAT, 183 in all. The February sale belongs to the first
  // quarter and stays out.
  ASSERT_TRUE(RunVat(Register::kSales, D(5, 1), D(6, 30), true));
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(blocks(), (std::vector<Block>{{" 2", "II Trimestre", "22", 183, 150, 33}}));
  // The third quarter has no entries, so it has no block. The annual row for code 22 gathers
  // entries outside the run: 100 + 200 - 50 = 250 taxable and 22 + 44 - 11 = 55 VAT.
  ASSERT_TRUE(RunVat(Register::kSales, D(7, 1), D(12, 31), true));
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(blocks(), (std::vector<Block>{{" 4", "IV Trimestre", "10", 11, 10, 1},
                                          {"A", "Annuale", "10", 11, 10, 1},
                                          {"A", "Annuale", "22", 305, 250, 55}}));
}

// A purchase line with non-deductible VAT carries it inside its cost, so 122 splits into 100
// taxable and 22 VAT, summed in the non-deductible columns. A line on the credit side counts as
// negative, hence -10 and -1.
TEST_F(VatCompileTest, PurchaseAmountsFollowDeductibilityAndTheEuRegisterComputesItsVat) {
  Entry({.date = D(5, 15), .tipocau = "A"},
        {{.conto = "F", .da = "A", .avere = 122},
         {.conto = "C", .da = "D", .dare = 122, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "N"},
         {.conto = "C", .da = "A", .avere = 10, .codIva = "10", .aliva = 10, .iva = 1, .ivaDet = "S"}});
  Entry({.date = D(3, 31), .tipocau = "E"},
        {{.conto = "C", .da = "D", .dare = 1000, .codIva = "22", .aliva = 22, .iva = 0, .ivaDet = "S"}});
  // Ending one day before 31 December keeps the annual rows out, leaving one row for each of the
  // two codes in the second quarter.
  ASSERT_TRUE(RunVat(Register::kPurchases, D(1, 1), D(12, 30), true));
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows[0].importo, 122);
  EXPECT_DOUBLE_EQ(rows[1].imponibile, -10);
  EXPECT_DOUBLE_EQ(rows[1].imposta, -1);
  EXPECT_DOUBLE_EQ(rows[2].imponibile, 100);
  EXPECT_DOUBLE_EQ(rows[2].imposta, 22);
  auto summary = SummaryRows();
  ASSERT_EQ(summary.size(), 2u) << "no annual rows before 31 December";
  EXPECT_EQ(summary[1].ntri, " 2");
  EXPECT_EQ(summary[1].tri, "II Trimestre");
  EXPECT_DOUBLE_EQ(summary[1].imponind, 100);
  EXPECT_DOUBLE_EQ(summary[1].impostnd, 22);
  EXPECT_DOUBLE_EQ(summary[1].importo, 122);

  ASSERT_TRUE(RunVat(Register::kEuPurchases, D(1, 1), D(12, 31), true));
  rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].imponibile, 1000);
  // The line stores no VAT, so the register works it out from the rate: 1000 at 22 per cent is
  // 220.
  EXPECT_DOUBLE_EQ(rows[0].imposta, 220);
  summary = SummaryRows();
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0].tri, "I Trimestre");
  EXPECT_DOUBLE_EQ(summary[0].importo, 1000) << "the EU register's total leaves the VAT out";
  EXPECT_DOUBLE_EQ(summary[1].imposta, 220);
}

// A year of random entries as the journal stores them, each with its VAT
// posting line: the journal book holds every journal line of the year with
// its amounts and balances, and each VAT register's rows and summary agree
// with the lines of its entries, and its VAT with their VAT lines, to the cent.
// An invoice deleted from its list takes its entry with it: the sales
// register and the VAT account still agree, no line of it left behind.
TEST_F(VatCompileTest, AnInvoiceDeletedWithItsEntryLeavesTheRegisterAndTheVatAccountEqual) {
  data::testsupport::MakeTables(folders_, {"GIORMAG", "EXTRIG", "COPA", "ITEMS", "QTASEDE"});
  Entry({.date = D(3, 1), .tipocau = "V", .causale = "BVF", .numdoc = "1", .ordiva = "      1"},
        {{.conto = "C", .da = "D", .dare = 122, .descon = "BIANCHI"},
         {.conto = "R", .da = "A", .avere = 100, .codIva = "22", .aliva = 22, .iva = 22, .ivaDet = "S"},
         {.conto = "IVA", .da = "A", .avere = 22, .tipoc = "V"}});
  const std::string second = Entry({.date = D(3, 2), .tipocau = "V", .causale = "BVF", .numdoc = "2", .ordiva = "      2"},
                                   {{.conto = "C", .da = "D", .dare = 183, .descon = "BIANCHI"},
                                    {.conto = "R", .da = "A", .avere = 150, .codIva = "22", .aliva = 22, .iva = 33, .ivaDet = "S"},
                                    {.conto = "IVA", .da = "A", .avere = 33, .tipoc = "V"}});
  Close();
  {
    documents::MOVIDOC docs;
    ASSERT_TRUE(docs.SetOrder("PROTOCOLLO") && docs.Seek(db::Value(second)));
    sink_.AnswerNext(true);
    ASSERT_TRUE(documents::ELIMOV(docs, "B", "V", "F"));
  }
  ASSERT_TRUE(RunVat(Register::kSales, D(1, 1), D(12, 31), false));
  double registered = 0;
  // Rows and account are summed separately and must both come to 22, the VAT of the first invoice.
  // If the deleted entry's lines had stayed behind, its 33 would bring the account to 55. Rounding
  // removes the residue of adding doubles.
  for (const Row& r : Rows()) registered += r.imposta;
  double account = 0;
  auto lines = data::OpenTable("PNOTAD", folders_.year, true, true);
  for (lines->GoTop(); !lines->Eof(); lines->Skip()) {
    if (rt::RTrim(lines->Text("CONTO")) == "IVA") account += lines->Num("AVERE") - lines->Num("DARE");
  }
  EXPECT_DOUBLE_EQ(rt::Round(registered, 2), 22);
  EXPECT_DOUBLE_EQ(rt::Round(account, 2), 22) << "the deleted invoice's VAT still counts in the account";
}

TEST_F(VatCompileTest, GeneratedYearAgreesWithTheJournalLinesToTheCent) {
  // A fixed seed repeats the same year on each run with the same standard library. Another library
  // may draw other values, because the standard does not fix how the distributions turn the
  // generator's output into numbers, so the checks compare totals and no literal amounts.
  std::mt19937 rng(20240101);
  auto cents = [&](int max) { return std::uniform_int_distribution<int>(1, max)(rng) / 100.0; };
  const char* kinds[] = {"A", "V", "E", "P", "O", "G"};
  const char* codes[] = {"22", "10", ""};
  double dare = 0, avere = 0;
  std::map<std::string, double> taxable, vat, posted;  // register letter -> expected
  for (int i = 0; i < 400; ++i) {
    // The offset reaches 365, which is 31 December in a leap year but the next 1 January
    // otherwise. The date is capped where the entry is stored, so every entry stays within the
    // year the registers cover.
    const rt::Date date = D(1, 1) + std::uniform_int_distribution<int>(0, 365)(rng);
    const std::string kind = kinds[std::uniform_int_distribution<int>(0, 5)(rng)];
    // The till's takings are printed in the sales register, so their expected amounts are added to
    // those of "V".
    const std::string reg = kind == "O" ? "V" : kind;
    const bool purchase = kind == "A" || kind == "E";
    // A general entry has no VAT line, so none of its lines carries VAT.
    const bool withVat = kind != "G";
    std::vector<L> lines;
    double total = 0, lineVat = 0;
    const int n = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int k = 0; k < n; ++k) {
      // An empty code stands for a line without VAT. It has to be tested before the code is turned
      // into a number, because std::stoi and std::stod throw on an empty string.
      const std::string code = withVat ? codes[std::uniform_int_distribution<int>(0, 2)(rng)] : "";
      double amount = cents(500000);
      // The EU register computes its VAT from the rate: amounts whose VAT is
      // whole cents keep the comparison exact.
      if (kind == "E") amount = std::max(0.5, std::round(amount * 2) / 2);
      // An EU purchase's VAT stays off its lines and out of its balance.
      const double iva = code.empty() || kind == "E" ? 0 : rt::Round(amount * std::stoi(code) / 100, 2);
      lines.push_back({.conto = "R" + std::to_string(k), .da = purchase ? "D" : "A", .dare = purchase ? amount : 0,
                       .avere = purchase ? 0 : amount, .codIva = code, .aliva = code.empty() ? 0 : std::stod(code),
                       .iva = iva, .ivaDet = code.empty() ? "" : "S"});
      total += amount + iva;
      lineVat += iva;
      if (!code.empty()) {
        taxable[reg] += amount;
        vat[reg] += kind == "E" ? amount * std::stoi(code) / 100 : iva;
      }
    }
    // The counterpart takes the gross total on the opposite side, and the line after it posts the
    // VAT beside the net amounts. For a sale of 100 at 22 per cent that is 122 debit against 100
    // and 22 credit.
    lines.push_back({.conto = "S", .da = purchase ? "A" : "D", .dare = purchase ? 0 : total, .avere = purchase ? total : 0});
    if (lineVat != 0) {
      lines.push_back({.conto = "IVA", .da = purchase ? "D" : "A", .dare = purchase ? lineVat : 0,
                       .avere = purchase ? 0 : lineVat, .tipoc = kind});
      posted[reg] += lineVat;
    }
    for (const L& l : lines) {
      dare += l.dare;
      avere += l.avere;
    }
    // These are running totals over the entries so far, so the test stops at the first entry that
    // does not balance, before its error can be mistaken for one of the registers.
    ASSERT_NEAR(dare, avere, 0.005) << "entry " << i << " balances";
    Entry({.date = date > D(12, 31) ? D(12, 31) : date, .tipocau = kind}, lines);
  }
  long operation = 0;
  ASSERT_TRUE(RunBook(D(1, 1), D(12, 31), &operation));
  double bookDare = 0, bookAvere = 0;
  for (const auto& r : Book()) {
    bookDare += r.dare;
    bookAvere += r.avere;
  }
  EXPECT_EQ(rt::Round(bookDare, 2), rt::Round(dare, 2));
  EXPECT_EQ(rt::Round(bookAvere, 2), rt::Round(avere, 2));
  EXPECT_EQ(rt::Round(bookDare, 2), rt::Round(bookAvere, 2));
  // Each entry has at least one amount line and its counterpart, so 400 entries need at least 800
  // operation numbers. A count of 400 or less would mean that entries were numbered and not their
  // lines.
  EXPECT_GT(operation, 400);

  const std::pair<Register, const char*> registers[] = {
      {Register::kPurchases, "A"}, {Register::kEuPurchases, "E"}, {Register::kSales, "V"}, {Register::kPaSales, "P"}};
  for (const auto& [reg, letter] : registers) {
    ASSERT_TRUE(RunVat(reg, D(1, 1), D(12, 31), false));
    double rowTaxable = 0, rowVat = 0;
    for (const auto& r : Rows()) {
      rowTaxable += r.imponibile;
      rowVat += r.imposta;
    }
    // The summary holds every amount twice, once in its month and once in the annual rows. The two
    // are totalled apart, and each must equal the expected figure by itself.
    double periodTaxable = 0, periodVat = 0, annualTaxable = 0, annualVat = 0;
    for (const auto& s : SummaryRows()) {
      (s.ntri == "A" ? annualTaxable : periodTaxable) += s.imponibile;
      (s.ntri == "A" ? annualVat : periodVat) += s.imposta;
    }
    // The tolerance of half a cent absorbs the residue of adding doubles while a difference of one
    // cent still fails.
    EXPECT_NEAR(rowTaxable, taxable[letter], 0.005) << letter;
    EXPECT_NEAR(rowVat, vat[letter], 0.005) << letter;
    EXPECT_NEAR(periodTaxable, taxable[letter], 0.005) << letter;
    EXPECT_NEAR(annualTaxable, taxable[letter], 0.005) << letter;
    EXPECT_NEAR(annualVat, vat[letter], 0.005) << letter;
    EXPECT_NEAR(periodVat, vat[letter], 0.005) << letter;
    // The VAT the register declares is the VAT the entries posted (none for EU purchases).
    if (std::string(letter) != "E") {
      EXPECT_NEAR(annualVat, posted[letter], 0.005) << letter;
    }
  }
}

}  // namespace
}  // namespace registers
