// The compilation of the accounting registers of the working year from the
// journal: the renumbering of the journal (entry order numbers, VAT register
// numbers, operation numbers), the journal book into S_LIBGIO and the four
// VAT registers into S_REGIVA with their totals by period and VAT code in
// S_RIVA. Headless: the print run (register_run.h) and the benchmarks drive
// it.
//
// Contract:
// - A journal entry is a MOVIDOC record carrying the journal mark in PNOTA;
//   its lines are the PNOTAD records of its NUMPROT. Entries are read by
//   registration date, and within a date in record order (tag PDATA).
// - Number texts are written right-aligned without leading zeros: ORDINE
//   and ORDIVA in 7 characters, NOPER in 11.
// - The renumbering changes nothing unless it holds every journal entry and
//   the journal order counter (NPRO record 9) first; a refused lock leaves
//   every number as it was and says which.
// - Every amount is summed as stored, without rounding, so the registers
//   agree with the journal lines to the cent.
#ifndef ZUBO_REGISTERS_CORE_REGISTER_COMPILE_H_
#define ZUBO_REGISTERS_CORE_REGISTER_COMPILE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "data/progwin.h"
#include "platform/rt/date.h"
#include "registers/core/worktables.h"

namespace registers {

enum class Register { kJournal, kPurchases, kEuPurchases, kSales, kPaSales };

struct RegisterInfo {
  std::string_view progress;      // the letter of its progress in PARAC (ReadRegisterProgress)
  std::string_view title;         // the report's register title
  std::string_view exportPrefix;  // the export file's name prefix
};
const RegisterInfo& Info(Register reg);
// The register kinds (TIPOCAU) an entry of the register has.
bool OfRegister(Register reg, std::string_view tipocau);
bool IsPurchases(Register reg);

// The journal of one year folder, opened shared: entries in order PDATA
// limited to the journal mark, lines in order NPROT.
struct Journal {
  std::string folder;  // "" the working year's
  std::unique_ptr<data::DataTable> entries;
  std::unique_ptr<data::DataTable> lines;
  bool IsOpen() const { return entries && entries->IsOpen() && lines && lines->IsOpen(); }
};
Journal OpenJournal(const std::string& folder = {});

// Limits the lines to one entry's (order NPROT or PROTIVA as selected).
void ScopeLines(db::DbServer& lines, std::string_view numprot);
// Limits the entries to those dated from `from` to `to` ("" bounds: all).
void ScopeEntries(db::DbServer& entries, const rt::Date& from, const rt::Date& to);

// The operation number that precedes `from`: NOPER of the last line of the
// latest entry dated before it that has one; 0 when none.
long OperationBefore(Journal& journal, const rt::Date& from);

// The VAT register an entry of register kind `tipocau` is printed in
// ("O", the till's takings, in the sales register); none for the kinds no
// VAT register prints.
std::optional<Register> VatRegisterOf(std::string_view tipocau);

// How far one book (the journal book or a VAT register) was printed
// definitively by its own prints: its numbers of entries dated up to `date`
// are final, and `number` is the last one it recorded.
struct PrintedBook {
  rt::Date date;
  long number = 0;
};
// Every book's, indexed by Register.
using PrintedBooks = std::array<PrintedBook, 5>;

// A number an entry bore (one the clerk may have been shown) that a
// numbering changed: the book, the entry's record, the number it bore
// (trimmed) and the one it has now.
struct NumberChange {
  Register book = Register::kJournal;
  uint32_t recno = 0;
  std::string was;
  long now = 0;
};

enum class RenumberOutcome { kDone, kEntriesInUse, kCounterInUse, kFailed };
// Renumbers the year's entries in date order, each number limited by its own
// book's print: the order number (ORDINE) and the lines' operation numbers
// (NOPER) of the entries after the journal book's print, the VAT register
// number (ORDIVA) of the entries after their register's print; the numbers
// up to a book's print stay and its counter continues from the highest of
// them. The order counter (NPRO record 9) is stored, and the VAT registers'
// counters (records 10-12 for the sales, purchases and EU purchases; the
// public administration's register has none) are moved past the numbers
// given. The entries stay locked until UnlockJournal.
// `changes`, when given, gets every number written over one the entry bore.
RenumberOutcome Renumber(Journal& journal, const PrintedBooks& printed, data::PROGWIN* progress = nullptr,
                         std::vector<NumberChange>* changes = nullptr);
void UnlockJournal(Journal& journal);
// Gives the entries a definitive print of `reg` shows, those of the book
// dated from `from` to `to`, the book's numbers in the order printed: the
// journal book its order numbers and its lines' operation numbers, a VAT
// register its register numbers, each following the last number the book
// printed (`printed`: the number it recorded, or the one of its latest
// entry up to its print when higher; each print numbers its span so, so the
// latest is the highest). A number given before (at a save, by another
// book's print or a renumbering) is provisional and may be given again here;
// the entries up to the book's print are not touched. The book's counter
// (NPRO record 9 for the order, 10-12 for the sales, purchases and EU
// purchases registers) is moved past the numbers given. Only the entries
// whose numbers change are locked, all or none, and written, and they stay
// locked until UnlockJournal: the cost grows with the span and the entries
// changed, not with the year. `progress`, when given, shows the entries
// written; `changes`, when given, gets every number written over one the
// entry bore.
RenumberOutcome NumberForPrint(Journal& journal, Register reg, const rt::Date& from, const rt::Date& to,
                               const PrintedBook& printed, data::PROGWIN* progress = nullptr,
                               std::vector<NumberChange>* changes = nullptr);

// The records of the entries NumberForPrint gives numbers they do not carry
// yet, in the order printed: those that stop the print while held elsewhere.
std::vector<uint32_t> EntriesToNumber(Journal& journal, Register reg, const rt::Date& from, const rt::Date& to,
                                      const PrintedBook& printed);

// The document number a register shows: for sales invoices and credit notes
// and their payments the trimmed number, "/" and the year of the document's
// date `datadoc` (the working year when it has none), after 2012; else as
// stored.
std::string RegisterDocNumber(std::string_view numdoc, std::string_view causale, const rt::Date& datadoc,
                              int workingYear);

// Journal book of the period into `book` (emptied by the caller). Lines
// without an operation number get the next one of `operation` and keep it.
bool CompileJournalBook(Journal& journal, S_LIBGIO& book, const rt::Date& from, const rt::Date& to,
                        long* operation, int workingYear, data::PROGWIN* progress = nullptr);

// The period of a registration date: " 1".." 4" and the quarter's title when
// `quarterly`, else the month right-aligned in 2 and its Italian name.
struct Period {
  std::string code;
  std::string title;
};
Period PeriodOf(const rt::Date& date, bool quarterly);

// Creates the order TCodIva (NTRI + COD_IVA) on the emptied summary table.
bool MakeSummaryOrder(S_RIVA& summary);

// The last day of the latest period ending on or before `to`: the day the
// register's pages last closed a period when printed up to `to`; empty when
// no period of the year ends by then.
rt::Date LastPeriodEnd(const rt::Date& to, bool quarterly);

// VAT register of the period into `rows` and `summary` (both emptied, the
// summary ordered by MakeSummaryOrder). The rows hold the entries from `from`
// to `to`; the summary totals each period they fall in, and each period whose
// last day lies in the span, from the period's first day to `to`, entries
// printed before included, and, when `to` is 31 December of the working
// year, the whole year in the annual rows. A period or year without an
// entry of the register has no summary rows. `summarised`, the last day of
// the last period the register's pages summarised (empty: none known), keeps
// each period up to it, and the year once it is the year's end, out of the
// summary unless a row of the run falls in it: each is summarised once.
bool CompileVatRegister(Journal& journal, Register reg, S_REGIVA& rows, S_RIVA& summary, const rt::Date& from,
                        const rt::Date& to, bool quarterly, int workingYear, data::PROGWIN* progress = nullptr,
                        const rt::Date& summarised = {});

}  // namespace registers

#endif  // ZUBO_REGISTERS_CORE_REGISTER_COMPILE_H_
