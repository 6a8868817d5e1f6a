// Batch invoicing as its users meet it: 2,000 open DDT of 10 lines each, one
// invoice per DDT, in a year that already holds 1,000 and then 100,000
// closed documents (two lines each). Prints the time per invoice at both
// sizes and the growth ratio (goal: at most 1.5, since the run reaches the
// open documents, their lines, the counters and the subjects through index
// seeks and scopes, never by walking the year).
//
// Usage: autodoc_bench. Runs in a temporary folder that it removes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/creamydb.h"
#include "data/strufilapp.h"
#include "data/table_folders.h"
#include "documents/autodoc/autodoc_run.h"
#include "documents/store/movidoc.h"
#include "platform/db/dbserver.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kOpenDdt = 2000;
constexpr int kDdtLines = 10;
constexpr int kClosedLines = 2;
constexpr int kCustomers = 200;
constexpr int kItems = 1000;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "autodoc_bench: %s\n", what.c_str());
  std::exit(1);
}

// Blanks on the left make character keys sort as numbers: Prot(42) is ten blanks and "42", and
// comes before Prot(100).
std::string Prot(long n) { return rt::PadL(std::to_string(n), 12); }
std::string Customer(int i) { return "CLIENTE " + rt::PadL(std::to_string(i), 4, "0"); }
std::string Item(int i) { return "ART" + rt::PadL(std::to_string(i), 5, "0"); }
// The remainder keeps dates between 1 January and 25 December 2024, inside the period that Measure
// asks for, however high the protocol.
rt::Date DayOfYear(long i) { return rt::Date::FromYmd(2024, 1, 1).AddDays(i % 360); }

// A table of the dictionary, created empty in `folder` and open exclusively
// for bulk filling; Index() builds its tags afterwards.
class Bulk {
 public:
  Bulk(const std::string& folder, const char* symbol) : def_(data::FindTable(symbol)) {
    const data::TableDef* entries[] = {def_};
    if (!data::CREAMYDB(folder, entries, true, {}).empty()) Die(std::string("cannot create ") + symbol);
    if (!t.OpenIn(folder, def_->file, false)) Die(std::string("cannot open ") + symbol);
  }
  // Writes to the current record, so the caller appends first; a refused write ends the benchmark
  // instead of timing incomplete data.
  void Put(const char* field, const db::Value& v) {
    if (!t.FieldPut(field, v)) Die(std::string("cannot write ") + field);
  }
  // The last call on a table: it commits the rows, builds the tags over the complete data instead
  // of updating them at each append, then closes the table, since the run could not share one held
  // exclusively.
  void Index() {
    t.Commit();
    for (const data::TagDef& tag : def_->tags) {
      if (!t.CreateOrder({std::string(tag.name),
                          std::string(tag.keyExpr),
                          std::string(tag.forExpr),
                          !tag.ascending,
                          "",
                          {},
                          100000})) {
        Die("cannot index " + std::string(def_->symbol));
      }
    }
    t.Close();
  }
  db::DbServer t;

 private:
  const data::TableDef* def_;
};

void MakeYear(const std::string& folder, long closed) {
  {
    // These two tables get their structure and tags but no records.
    Bulk lock(folder, "LOCK");
    lock.Index();
    Bulk extrig(folder, "EXTRIG");
    extrig.Index();
  }
  {
    Bulk iva(folder, "IVA");
    iva.t.Append();
    iva.Put("COD_IVA", std::string("22"));
    iva.Put("ALIQUOTA", 22.0);
    iva.Index();
  }
  {
    Bulk pag(folder, "PAGAMEN");
    pag.t.Append();
    pag.Put("CORR", std::string(" "));
    // Customers and headers carry this same code, blanks included; change all three together or
    // the payment is no longer matched.
    pag.Put("COD_PAG", std::string("   1"));
    pag.Put("PAGAMENTO", std::string("RIMESSA DIRETTA"));
    pag.Index();
  }
  {
    Bulk ana(folder, "ANAGRAFI");
    for (int i = 1; i <= kCustomers; ++i) {
      ana.t.Append();
      ana.Put("NOME", Customer(i));
      ana.Put("COD_IVA", std::string("22"));
      ana.Put("CODPAG", std::string("   1"));
      ana.Put("FATEL", 1.0);
      ana.Put("T1", std::string("X"));
      ana.Put("PIVA_N", std::string("IT"));
    }
    ana.Index();
  }
  {
    Bulk items(folder, "ITEMS");
    for (int i = 1; i <= kItems; ++i) {
      items.t.Append();
      items.Put("CODICE", Item(i));
      items.Put("DESCRIZ", "Articolo " + std::to_string(i));
      items.Put("TIPO", std::string("I"));
      items.Put("COD_IVA", std::string("22"));
      items.Put("ALI_IVA", 22.0);
      items.Put("GIACENZA", 100000.0);
      items.Put("LISTINO1", 10.0);
    }
    items.Index();
  }
  // Protocols 1 to `closed` go to the closed documents and the next 2,000 to the open DDT: with
  // 1,000 closed, the DDT take 1001 to 3000.
  const long last = closed + kOpenDdt;
  {
    Bulk npro(folder, "NPRO");
    for (int r = 1; r <= 22; ++r) {
      npro.t.Append();
      npro.Put("LEN", r == 1 ? 12.0 : 15.0);
      // With 1,000 closed documents the first record holds 3000, the highest protocol filled
      // below, and the fourth holds 2000, the number of the last DDT; the others hold zero.
      npro.Put("N", r == 1 ? Prot(last) : rt::PadL(r == 4 ? std::to_string(kOpenDdt) : "0", 15));
    }
    npro.Index();
  }
  // Both tables stay open together because each header is followed by its lines; their tags are
  // built once all documents are in.
  Bulk headers(folder, "MOVIDOC");
  Bulk lines(folder, "GIORMAG");
  const auto header = [&](long prot, const char* causale, const char* state, long number) {
    headers.t.Append();
    headers.Put("NUMPROT", Prot(prot));
    headers.Put("CAUSALE", std::string(causale));
    headers.Put("STATO", std::string(state));
    headers.Put("NUMDOC", rt::PadL(std::to_string(number), 15));
    headers.Put("DATAPROT", DayOfYear(prot));
    headers.Put("DATADOC", DayOfYear(prot));
    // The remainder runs from 0 to 199, so adding one stays within the 200 customers: protocol
    // 1001 gives "CLIENTE 0002". The 2,000 DDT fall evenly, ten to a customer.
    headers.Put("NOME", Customer(static_cast<int>(prot % kCustomers) + 1));
    headers.Put("COD_PAG", std::string("   1"));
    headers.Put("CODIVA", std::string("22"));
    headers.Put("IDENTIPROT", Prot(prot));
  };
  // `link` names the field that ties the row to its document: FPROT for the closed invoices, DPROT
  // for the DDT.
  const auto line = [&](const char* link, long prot, int row) {
    lines.t.Append();
    lines.Put(link, Prot(prot));
    // Rows of one document take consecutive items, so the ten lines of a DDT have ten different
    // ones: protocol 1001, row 1 gives 7008, remainder 8, "ART00009".
    lines.Put("CODICE", Item(static_cast<int>((prot * 7 + row) % kItems) + 1));
    lines.Put("TIPO", std::string("I"));
    lines.Put("QTA", 2.0);
    lines.Put("LISTUFF", 10.0);
    lines.Put("COD_IVA", std::string("22"));
    lines.Put("ALI_IVA", 22.0);
    lines.Put("M", std::string("X"));
    // Protocol and row number, padded to 12 and 5 characters, make a key that is unique to the row
    // and sorts in row order within the document.
    lines.Put("NEXTRIG", Prot(prot) + rt::PadL(std::to_string(row), 5));
  };
  for (long p = 1; p <= closed; ++p) {
    header(p, "BVF", "V", p);
    for (int r = 1; r <= kClosedLines; ++r) line("FPROT", p, r);
  }
  for (long p = closed + 1; p <= last; ++p) {
    // Subtracting `closed` numbers the DDT from 1 to 2000 at both sizes, in step with the counter
    // written above.
    header(p, "BVD", "R", p - closed);
    for (int r = 1; r <= kDdtLines; ++r) line("DPROT", p, r);
  }
  headers.Index();
  lines.Index();
}

// Seconds per invoice of one run over a year of `closed` documents.
double Measure(const std::string& root, long closed) {
  // Each size has its own folder, so the second year starts from newly created tables.
  const std::string year = root + std::to_string(closed) + "/";
  std::filesystem::create_directories(year);
  MakeYear(year, closed);
  data::SetTableFolders({year, year, year});
  shell::Globals& g = shell::Glob();
  g.dataFolder = year;
  g.programFolder = year;
  g.yearFolder = year;
  g.workingYear = "2024";
  // Opened only after the tables are filled and closed and the folders set, since it is given no
  // path of its own.
  documents::MOVIDOC headers;
  if (!headers.IsOpen()) Die("cannot open the headers");
  documents::AutoDocOptions o;
  o.sourceKind = 'D';
  o.side = 'V';
  o.from = rt::Date::FromYmd(2024, 1, 1);
  o.to = rt::Date::FromYmd(2024, 12, 31);
  o.newCausale = "BVF";
  // No earlier than the latest DDT, which is dated 25 December at most.
  o.documentDate = rt::Date::FromYmd(2024, 12, 31);
  // One invoice for each DDT. With ten DDT to a customer, a grouping that merged them would create
  // fewer than 2,000 invoices and fail the check below.
  o.grouping = 'D';
  // The clock covers the invoicing run alone; filling, indexing and opening the headers are
  // already done.
  const auto start = Clock::now();
  const documents::AutoDocOutcome out = documents::RunAutoDoc(headers, o);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A run that stopped early would still be divided by 2,000 and look faster than it was, so
  // anything but the full count ends the benchmark.
  if (out.status != documents::AutoDocOutcome::Status::kCreated || out.created.size() != kOpenDdt) {
    Die("the run created " + std::to_string(out.created.size()) + " invoices: " + out.message);
  }
  return seconds / kOpenDdt;
}

}  // namespace

int main() {
  rt::StderrSink quiet;
  rt::ScopedMessageSink sinkGuard(quiet);
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/autodoc_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) Die("no temporary folder");
  const std::string root = std::string(pattern) + "/";
  const double small = Measure(root, 1000);
  const double large = Measure(root, 100000);
  std::filesystem::remove_all(pattern);
  std::printf("%-40s %12s %12s %8s\n", "step", "1,000 docs", "100,000", "ratio");
  std::printf("%-40s %10.2fms %10.2fms %8.2f\n", "invoice from a DDT of 10 lines (2,000)", small * 1e3, large * 1e3,
              large / small);
  // The goal is only printed: a higher ratio still exits with 0, so a script has to read the
  // figure itself.
  std::printf("goal: ratio at most 1.50\n");
  return 0;
}
