// The register prints' compilation as a year-end print meets it: the journal
// book and the four VAT registers of a whole year, over a year of 10,000 and
// of 100,000 journal entries (three lines each). Prints the time of each
// compilation at both sizes and the growth per entry (goal: at most 1.5,
// since each entry is read once through the index on date and its lines by
// one seek on their protocol).
//
// Usage: registers_bench. Runs in a temporary folder that it removes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"
#include "registers/core/register_compile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "registers_bench: %s\n", what.c_str());
  std::exit(1);
}

void Make(const std::string& folder, const char* symbol, db::DbServer* t) {
  const data::TableDef* def = data::FindTable(symbol);
  const data::TableDef* entries[] = {def};
  if (!data::CREAMYDB(folder, entries, true, {}).empty()) Die(std::string("cannot create ") + symbol);
  if (!t->OpenIn(folder, def->file, false)) Die(std::string("cannot open ") + symbol);
}

void Index(const char* symbol, db::DbServer& t) {
  for (const data::TagDef& tag : data::FindTable(symbol)->tags) {
    if (!t.CreateOrder({std::string(tag.name), std::string(tag.keyExpr), std::string(tag.forExpr), !tag.ascending,
                        "", {}, 100000})) {
      Die(std::string("cannot index ") + symbol);
    }
  }
}

// A year of `count` entries of every register kind, each a subject line, a
// taxable line with its VAT code and the VAT line.
void MakeYear(const std::string& folder, int count) {
  db::DbServer headers, lines, vat, subjects;
  Make(folder, "MOVIDOC", &headers);
  Make(folder, "PNOTAD", &lines);
  Make(folder, "IVA", &vat);
  Make(folder, "ANAGRAFI", &subjects);
  vat.Append();
  vat.FieldPut("COD_IVA", db::Value(std::string("22")));
  vat.FieldPut("ALIQUOTA", db::Value(22.0));
  vat.FieldPut("DESCRIZ", db::Value(std::string("Iva 22%")));
  vat.Commit();
  Index("IVA", vat);
  subjects.Append();
  subjects.FieldPut("NOME", db::Value(std::string("BIANCHI")));
  subjects.FieldPut("RAGSOC", db::Value(std::string("Bianchi S.p.A.")));
  subjects.Commit();
  Index("ANAGRAFI", subjects);
  std::mt19937 rng(3);
  const char* kinds = "AVEPG";
  auto put = [](db::DbServer& t, const char* f, const std::string& v) { t.FieldPut(f, db::Value(v)); };
  for (int i = 1; i <= count; ++i) {
    const std::string prot = rt::PadL(std::to_string(i), 12);
    const rt::Date date = rt::Date::FromYmd(2024, 1, 1) + static_cast<long>((static_cast<long>(i) * 366) / (count + 1));
    const std::string kind(1, kinds[i % 5]);
    headers.Append();
    put(headers, "PNOTA", "         1");
    put(headers, "NUMPROT", prot);
    headers.FieldPut("DATAPROT", db::Value(date));
    put(headers, "TIPOCAU", kind);
    put(headers, "DCAUSAL", "Fattura");
    put(headers, "NUMDOC", rt::PadL(std::to_string(i), 15));
    const double amount = std::uniform_int_distribution<int>(100, 1000000)(rng) / 100.0;
    const double iva = amount * 22 / 100;
    const bool sale = kind == "V" || kind == "P";
    struct Line {
      const char* conto;
      bool debit;
      double value;
      const char* code;
      const char* tipoc;
    };
    const Line ls[] = {{"03.01.00001", sale, amount + iva, "", ""},
                       {"07.01.00001", !sale, amount, "22", ""},
                       {"04.01.00001", !sale, iva, "", "V"}};
    for (const Line& l : ls) {
      lines.Append();
      put(lines, "NUMPROT", prot);
      lines.FieldPut("DATAPROT", db::Value(date));
      put(lines, "CONTO", l.conto);
      put(lines, "DA", l.debit ? "D" : "A");
      put(lines, "DESCON", "BIANCHI");
      lines.FieldPut(l.debit ? "DARE" : "AVERE", db::Value(l.value));
      put(lines, "COD_IVA", l.code);
      if (*l.code) {
        lines.FieldPut("ALIVA", db::Value(22.0));
        lines.FieldPut("IVA", db::Value(iva));
        put(lines, "IVA_DET", "S");
      }
      put(lines, "TIPOC", l.tipoc);
    }
  }
  headers.Commit();
  lines.Commit();
  Index("MOVIDOC", headers);
  Index("PNOTAD", lines);
}

struct Times {
  double book = 0;
  double vat[4] = {};
};

Times Measure(const std::string& root, int count) {
  const std::string year = root + std::to_string(count) + "/";
  const std::string program = root + "prog" + std::to_string(count) + "/";
  std::filesystem::create_directories(year);
  std::filesystem::create_directories(program);
  MakeYear(year, count);
  for (const char* work : {"S_LIBGIO", "S_REGIVA", "S_RIVA"}) {
    db::DbServer t;
    Make(program, work, &t);
  }
  data::SetTableFolders({root, program, year});
  shell::Glob().yearFolder = year;
  shell::Glob().programFolder = program;
  Times times;
  const rt::Date from = rt::Date::FromYmd(2024, 1, 1), to = rt::Date::FromYmd(2024, 12, 31);
  registers::Journal journal = registers::OpenJournal();
  if (!journal.IsOpen()) Die("cannot open the journal");
  times.book = Seconds([&] {
    auto book = registers::PrepareWorkTable<registers::S_LIBGIO>();
    long operation = 0;
    if (!book || !registers::CompileJournalBook(journal, *book, from, to, &operation, 2024)) Die("journal book");
  });
  const registers::Register regs[] = {registers::Register::kPurchases, registers::Register::kEuPurchases,
                                      registers::Register::kSales, registers::Register::kPaSales};
  for (int r = 0; r < 4; ++r) {
    times.vat[r] = Seconds([&] {
      auto rows = registers::PrepareWorkTable<registers::S_REGIVA>();
      auto summary = registers::PrepareWorkTable<registers::S_RIVA>();
      if (!rows || !summary || !registers::MakeSummaryOrder(*summary) ||
          !registers::CompileVatRegister(journal, regs[r], *rows, *summary, from, to, false, 2024)) {
        Die("VAT register");
      }
    });
  }
  return times;
}

}  // namespace

int main() {
  rt::StderrSink quiet;
  rt::ScopedMessageSink sinkGuard(quiet);
  char pattern[] = "/tmp/registers_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) Die("no temporary folder");
  const std::string root = std::string(pattern) + "/";
  const Times small = Measure(root, 10000);
  const Times large = Measure(root, 100000);
  std::filesystem::remove_all(pattern);
  std::printf("%-28s %12s %12s %14s\n", "compilation", "10,000", "100,000", "growth/entry");
  auto row = [](const char* name, double s, double l) {
    std::printf("%-28s %11.3fs %11.3fs %14.2f\n", name, s, l, (l / 100000) / (s / 10000));
  };
  row("journal book", small.book, large.book);
  const char* names[] = {"VAT purchases", "VAT EU purchases", "VAT sales", "VAT public administration"};
  for (int r = 0; r < 4; ++r) row(names[r], small.vat[r], large.vat[r]);
  std::printf("goal: growth per entry at most 1.50\n");
  return 0;
}
