// A definitive print's numbering of its entries beside the compilation of the
// same span, over a year of 5,000 and of 20,000 journal entries (three lines
// each, the five register kinds in turn): the sales register from January to
// November, the journal book's whole year, and the journal book's December
// after a print up to November. Before each numbering every entry of the span
// carries a provisional number one off the one the print gives, so that each
// entry changes. Goal: a numbering costs at most twice its span's
// compilation, and December's numbering grows with December's entries, not
// with the year's.
//
// Usage: register_numbering_bench [Google Benchmark flags]. Works in a
// temporary folder that it removes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_tables.h"
#include "base/globals.h"
#include "data/table_folders.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "registers/core/register_compile.h"

namespace {

using registers::Register;

const rt::Date kYearStart = rt::Date::FromYmd(2024, 1, 1);
const rt::Date kNovember = rt::Date::FromYmd(2024, 11, 30);
const rt::Date kYearEnd = rt::Date::FromYmd(2024, 12, 31);

std::string& Root() {
  static std::string root;
  if (root.empty()) {
    char pattern[] = "/tmp/register_numbering_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) bench::Die("no temporary folder");
    root = std::string(pattern) + "/";
  }
  return root;
}

rt::Date DateOf(int i, int count) { return kYearStart + static_cast<long>((static_cast<long>(i) * 366) / (count + 1)); }
const char* KindOf(int i) { return i % 5 == 0 ? "G" : i % 5 == 1 ? "A" : i % 5 == 2 ? "V" : i % 5 == 3 ? "E" : "P"; }

// A line of entry `i`: the subject's, the taxable amount with its VAT code
// (`vat` its tax), or the VAT, which the registers leave out.
enum class LineKind { kSubject, kTaxable, kVat };
void AppendLine(db::DbServer& t, int i, int count, LineKind kind, bool debit, double value, double vat) {
  static const char* const kAccounts[] = {"03.01.00001", "07.01.00001", "04.01.00001"};
  t.Append();
  bench::Put(t, "NUMPROT", db::Value(rt::PadL(std::to_string(i), 12)));
  bench::Put(t, "DATAPROT", db::Value(DateOf(i, count)));
  bench::Put(t, "CONTO", db::Value(std::string(kAccounts[static_cast<int>(kind)])));
  bench::Put(t, "DA", db::Value(std::string(debit ? "D" : "A")));
  bench::Put(t, "DESCON", db::Value(std::string("BIANCHI")));
  bench::Put(t, debit ? "DARE" : "AVERE", db::Value(value));
  if (kind == LineKind::kTaxable) {
    bench::Put(t, "COD_IVA", db::Value(std::string("22")));
    bench::Put(t, "ALIVA", db::Value(22.0));
    bench::Put(t, "IVA", db::Value(vat));
    bench::Put(t, "IVA_DET", db::Value(std::string("S")));
  }
  if (kind == LineKind::kVat) bench::Put(t, "TIPOC", db::Value(std::string("V")));
}

// The journal of a year of `count` entries, its VAT code, subject,
// counters and lock notes, with the program folder's work tables; made once per size.
void UseYear(int count) {
  static std::map<int, bool> made;
  const std::string year = Root() + std::to_string(count) + "/";
  const std::string program = Root() + "prog" + std::to_string(count) + "/";
  if (!made[count]) {
    std::filesystem::create_directories(year);
    std::filesystem::create_directories(program);
    bench::MakeTable(year, "IVA", [](db::DbServer& t) {
      t.Append();
      bench::Put(t, "COD_IVA", db::Value(std::string("22")));
      bench::Put(t, "ALIQUOTA", db::Value(22.0));
      bench::Put(t, "DESCRIZ", db::Value(std::string("Iva 22%")));
    });
    bench::MakeTable(year, "ANAGRAFI", [](db::DbServer& t) {
      t.Append();
      bench::Put(t, "NOME", db::Value(std::string("BIANCHI")));
      bench::Put(t, "RAGSOC", db::Value(std::string("Bianchi S.p.A.")));
    });
    // The lock notes, which every record lock of the program writes.
    bench::MakeTable(year, "LOCK", [](db::DbServer&) {});
    bench::MakeTable(year, "NPRO", [](db::DbServer& t) {
      for (int r = 1; r <= 12; ++r) {
        t.Append();
        bench::Put(t, "N", db::Value(rt::PadL("0", 7)));
        bench::Put(t, "LEN", db::Value(7.0));
      }
    });
    bench::MakeTable(year, "MOVIDOC", [count](db::DbServer& t) {
      for (int i = 1; i <= count; ++i) {
        t.Append();
        bench::Put(t, "PNOTA", db::Value(std::string("         1")));
        bench::Put(t, "NUMPROT", db::Value(rt::PadL(std::to_string(i), 12)));
        bench::Put(t, "DATAPROT", db::Value(DateOf(i, count)));
        bench::Put(t, "TIPOCAU", db::Value(std::string(KindOf(i))));
        bench::Put(t, "DCAUSAL", db::Value(std::string("Fattura")));
        bench::Put(t, "NUMDOC", db::Value(rt::PadL(std::to_string(i), 15)));
      }
    });
    bench::MakeTable(year, "PNOTAD", [count](db::DbServer& t) {
      for (int i = 1; i <= count; ++i) {
        const bool sale = std::string(KindOf(i)) == "V" || std::string(KindOf(i)) == "P";
        const double amount = 100 + i % 1000, vat = amount * 22 / 100;
        AppendLine(t, i, count, LineKind::kSubject, sale, amount + vat, vat);
        AppendLine(t, i, count, LineKind::kTaxable, !sale, amount, vat);
        AppendLine(t, i, count, LineKind::kVat, !sale, vat, vat);
      }
    });
    for (const char* work : {"S_LIBGIO", "S_REGIVA", "S_RIVA"}) bench::MakeTable(program, work, [](db::DbServer&) {});
    made[count] = true;
  }
  data::SetTableFolders({Root(), program, year});
  shell::Glob().yearFolder = year;
  shell::Glob().programFolder = program;
}

// Gives every entry of `reg` its number in date order as a print from
// 1 January gives it, the lines' operation numbers too, those dated from
// `from` one more: the provisional numbers of entries saved one by one.
void NumberYear(Register reg, const rt::Date& from) {
  registers::Journal journal = registers::OpenJournal();
  if (!journal.IsOpen()) bench::Die("cannot open the journal");
  data::DataTable& entries = *journal.entries;
  data::DataTable& lines = *journal.lines;
  const bool book = reg == Register::kJournal;
  long number = 0, operation = 0;
  for (entries.GoTop(); !entries.Eof(); entries.Skip()) {
    if (!registers::OfRegister(reg, rt::AllTrim(entries.Text("TIPOCAU")))) continue;
    const long shift = registers::DateField(entries, "DATAPROT") >= from ? 1 : 0;
    bench::Put(entries, book ? "ORDINE" : "ORDIVA", db::Value(rt::PadL(std::to_string(++number + shift), 7)));
    if (!entries.Commit()) bench::Die("cannot write an entry");
    if (!book) continue;
    for (registers::ScopeLines(lines, entries.Text("NUMPROT")); !lines.Eof(); lines.Skip()) {
      bench::Put(lines, "NOPER", db::Value(rt::PadL(std::to_string(++operation + shift), 11)));
      if (!lines.Commit()) bench::Die("cannot write a line");
    }
  }
}

struct Span {
  Register reg;
  rt::Date from, to;
  registers::PrintedBook printed;
};

Span SpanOf(int which, int count) {
  switch (which) {
    case 0:
      return {Register::kSales, kYearStart, kNovember, {}};
    case 1:
      return {Register::kJournal, kYearStart, kYearEnd, {}};
    default: {
      // The journal book printed up to November: its numbers there are final.
      long printed = 0;
      for (int i = 1; i <= count && DateOf(i, count) <= kNovember; ++i) ++printed;
      return {Register::kJournal, kNovember + 1, kYearEnd, {kNovember, printed}};
    }
  }
}

const char* NameOf(int which) {
  return which == 0 ? "sales Jan-Nov" : which == 1 ? "journal year" : "journal December";
}

void BM_NumberForPrint(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  state.SetLabel(NameOf(which));
  UseYear(count);
  const Span span = SpanOf(which, count);
  for (auto _ : state) {
    state.PauseTiming();
    NumberYear(span.reg, span.from);
    registers::Journal journal = registers::OpenJournal();
    if (!journal.IsOpen()) bench::Die("cannot open the journal");
    state.ResumeTiming();
    if (registers::NumberForPrint(journal, span.reg, span.from, span.to, span.printed) !=
        registers::RenumberOutcome::kDone) {
      bench::Die("numbering");
    }
    registers::UnlockJournal(journal);
  }
}

void BM_Compile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  state.SetLabel(NameOf(which));
  UseYear(count);
  const Span span = SpanOf(which, count);
  registers::Journal journal = registers::OpenJournal();
  if (!journal.IsOpen()) bench::Die("cannot open the journal");
  for (auto _ : state) {
    bool ok = false;
    if (span.reg == Register::kJournal) {
      auto book = registers::PrepareWorkTable<registers::S_LIBGIO>();
      long operation = 0;
      ok = book && registers::CompileJournalBook(journal, *book, span.from, span.to, &operation, 2024);
    } else {
      auto rows = registers::PrepareWorkTable<registers::S_REGIVA>();
      auto summary = registers::PrepareWorkTable<registers::S_RIVA>();
      ok = rows && summary && registers::MakeSummaryOrder(*summary) &&
           registers::CompileVatRegister(journal, span.reg, *rows, *summary, span.from, span.to, false, 2024);
    }
    if (!ok) bench::Die("compilation");
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int count : {5000, 20000}) {
    for (const int which : {0, 1, 2}) b->Args({count, which});
  }
  b->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_NumberForPrint)->Apply(Sizes);
BENCHMARK(BM_Compile)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  rt::StderrSink quiet;
  rt::ScopedMessageSink sinkGuard(quiet);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(Root());
  return 0;
}
