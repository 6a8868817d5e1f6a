#include "registers/core/register_compile.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "data/lockr.h"
#include "journal/core/journal_list_logic.h"
#include "platform/rt/text.h"
#include "tables/core/lookups.h"

namespace registers {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                                 "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
constexpr std::array<const char*, 4> kQuarters = {"I Trimestre", "II Trimestre", "III Trimestre", "IV Trimestre"};

std::string Number(long n, int width) { return rt::PadL(std::to_string(n), width); }

void Progress(data::PROGWIN* progress, const db::DbServer& entry) {
  if (!progress) return;
  progress->ProcessEvents();
  progress->SetMessage("Movimento n° " + std::to_string(NumberOf(journal::HeaderText(entry, "ORDINE"))) +
                       " in data: " + rt::DTOC(DateField(entry, "DATAPROT")));
  data::PROGMOV(*progress, 1);
}

void Start(data::PROGWIN* progress, int unit, db::DbServer& entries) {
  if (progress) data::PROGSET(*progress, unit, static_cast<int>(entries.LastRec()));
}

size_t Index(Register reg) { return static_cast<size_t>(reg); }

// The counter record (NPRO) a book's numbers are drawn from between its
// prints; 0 for the public administration's register, which has none.
uint32_t CounterRecord(Register reg) {
  switch (reg) {
    case Register::kJournal:
      return 9;
    case Register::kSales:
      return 10;
    case Register::kPurchases:
      return 11;
    case Register::kEuPurchases:
      return 12;
    case Register::kPaSales:
      return 0;
  }
  return 0;
}

// Moves counter `record` of `npro` (held by the caller) past `given`; a
// counter already beyond stays.
bool MoveCounterPast(data::DataTable& npro, uint32_t record, long given) {
  if (!npro.GoTo(record) || npro.Eof()) return false;
  if (given <= NumberOf(npro.Text("N"))) return true;
  const long width = static_cast<long>(npro.Num("LEN"));
  return npro.FieldPut("N", db::Value(Number(given, width > 0 ? static_cast<int>(width) : 7))) && npro.Commit();
}

// Holds the counter records of `records` (0s skipped), each for 10 seconds
// at most; all or none.
bool HoldCounters(data::DataTable& npro, const std::vector<uint32_t>& records) {
  for (const uint32_t record : records) {
    if (record == 0) continue;
    if (!npro.GoTo(record) || npro.Eof() || !data::LOCKRR(npro, 10, record)) {
      data::UNLOCKR(npro);
      return false;
    }
  }
  return true;
}

// Notes, into `changes` when given, the number `field` of `entry` bore
// when the numbering gives it another.
void NoteChange(std::vector<NumberChange>* changes, Register book, const db::DbServer& entry, const char* field,
                long now) {
  if (!changes) return;
  const std::string was = rt::AllTrim(journal::HeaderText(entry, field));
  if (!was.empty() && was != std::to_string(now)) changes->push_back({book, entry.RecNo(), was, now});
}

}  // namespace

const RegisterInfo& Info(Register reg) {
  // The public administration's sales export under a prefix of their own:
  // under the EU purchases' prefix one export of the day would replace the other.
  static const RegisterInfo kInfo[] = {
      {"G", "Libro Giornale", "LibGio_"},
      {"A", "Acquisti", "RegIvaA_"},
      {"E", "Acquisti CEE", "RegIvaC_"},
      {"V", "Vendite", "RegIvaV_"},
      {"P", "Vendite Pubblica Amministrazione", "RegIvaP_"},
  };
  return kInfo[static_cast<int>(reg)];
}

bool OfRegister(Register reg, std::string_view t) {
  switch (reg) {
    case Register::kPurchases:
      return t == "A";
    case Register::kEuPurchases:
      return t == "E";
    case Register::kSales:
      return t == "V" || t == "O";
    case Register::kPaSales:
      return t == "P";
    case Register::kJournal:
      return true;
  }
  return false;
}

bool IsPurchases(Register reg) { return reg == Register::kPurchases || reg == Register::kEuPurchases; }

std::optional<Register> VatRegisterOf(std::string_view t) {
  for (const Register reg : {Register::kPurchases, Register::kEuPurchases, Register::kSales, Register::kPaSales}) {
    if (OfRegister(reg, t)) return reg;
  }
  return std::nullopt;
}

Journal OpenJournal(const std::string& folder) {
  Journal j;
  j.folder = folder;
  j.entries = data::OpenTable("MOVIDOC", folder);
  j.lines = data::OpenTable("PNOTAD", folder);
  if (!j.IsOpen()) return j;
  j.entries->SetOrder("PDATA");
  ScopeEntries(*j.entries, {}, {});
  j.lines->SetOrder("NPROT");
  return j;
}

void ScopeLines(db::DbServer& lines, std::string_view numprot) {
  const db::Value key(rt::PadR(numprot, 12));
  lines.OrderScope(db::DbServer::kTop, key);
  lines.OrderScope(db::DbServer::kBottom, key);
  lines.GoTop();
}

void ScopeEntries(db::DbServer& entries, const rt::Date& from, const rt::Date& to) {
  const std::string mark = journal::kJournalMark;
  entries.OrderScope(db::DbServer::kTop, db::Value(from.IsEmpty() ? mark : mark + rt::DTOS(from)));
  entries.OrderScope(db::DbServer::kBottom, db::Value(to.IsEmpty() ? mark : mark + rt::DTOS(to)));
  entries.GoTop();
}

long OperationBefore(Journal& j, const rt::Date& from) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  lines.SetOrder("NPROT");
  ScopeEntries(entries, {}, from - 1);
  long found = 0;
  for (entries.GoBottom(); found == 0 && !entries.Eof() && !entries.Bof(); entries.Skip(-1)) {
    ScopeLines(lines, journal::HeaderText(entries, "NUMPROT"));
    for (; !lines.Eof(); lines.Skip()) {
      // The entry's last line with a number.
      const long n = NumberOf(journal::HeaderText(lines, "NOPER"));
      if (n != 0) found = n;
    }
  }
  ScopeEntries(entries, {}, {});
  return found;
}

RenumberOutcome Renumber(Journal& j, const PrintedBooks& printed, data::PROGWIN* progress,
                         std::vector<NumberChange>* changes) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  ScopeEntries(entries, {}, {});
  if (!data::LOCKMR(entries, 1)) return RenumberOutcome::kEntriesInUse;
  // The counters are held before any number changes: a counter left behind
  // the entries would hand out their numbers again.
  auto npro = data::OpenTable("NPRO", j.folder);
  if (!npro || !npro->IsOpen() ||
      !HoldCounters(*npro, {CounterRecord(Register::kJournal), CounterRecord(Register::kSales),
                            CounterRecord(Register::kPurchases), CounterRecord(Register::kEuPurchases)})) {
    UnlockJournal(j);
    return RenumberOutcome::kCounterInUse;
  }
  if (progress) {
    progress->SetCaption("Riordinamento PrimaNota in corso....");
    progress->SetMessage("");
    data::PROGSET(*progress, 1, static_cast<int>(entries.LastRec()));
  }
  const auto isPrinted = [](const PrintedBook& book, const rt::Date& date) {
    return !book.date.IsEmpty() && date <= book.date;
  };
  // Each book's counter starts from the last number it printed.
  std::array<long, 5> last{};
  for (size_t i = 0; i < last.size(); ++i) last[i] = printed[i].number;
  long& order = last[Index(Register::kJournal)];
  long operation = 0;
  bool ok = true;
  lines.SetOrder("NPROT");
  for (entries.GoTop(); !entries.Eof(); entries.Skip()) {
    if (progress) progress->ProcessEvents();
    const rt::Date date = DateField(entries, "DATAPROT");
    const std::optional<Register> vat = VatRegisterOf(rt::AllTrim(journal::HeaderText(entries, "TIPOCAU")));
    const bool journalPrinted = isPrinted(printed[Index(Register::kJournal)], date);
    ScopeLines(lines, journal::HeaderText(entries, "NUMPROT"));
    // Numbers need not follow the dates: a counter continues from the
    // highest printed number, never from the last one by date.
    if (journalPrinted) {
      order = std::max(order, NumberOf(journal::HeaderText(entries, "ORDINE")));
      for (; !lines.Eof(); lines.Skip()) operation = std::max(operation, NumberOf(journal::HeaderText(lines, "NOPER")));
    } else {
      ++order;
      if (progress) {
        progress->SetMessage("Movimento n° " + std::to_string(order) + " in data: " + rt::DTOC(date));
        data::PROGMOV(*progress, 1);
      }
      NoteChange(changes, Register::kJournal, entries, "ORDINE", order);
      ok = entries.FieldPut("ORDINE", db::Value(Number(order, 7))) && ok;
      for (; !lines.Eof(); lines.Skip()) {
        ok = lines.FieldPut("NOPER", db::Value(Number(++operation, 11))) && lines.Commit() && ok;
      }
    }
    if (vat) {
      long& number = last[Index(*vat)];
      if (isPrinted(printed[Index(*vat)], date)) {
        number = std::max(number, NumberOf(journal::HeaderText(entries, "ORDIVA")));
      } else {
        NoteChange(changes, *vat, entries, "ORDIVA", ++number);
        ok = entries.FieldPut("ORDIVA", db::Value(Number(number, 7))) && ok;
      }
    }
    ok = entries.Commit() && ok;
  }
  lines.ClearScope();
  // The order counter is the last entry's number; a VAT register's counter
  // may be ahead for documents whose entry is still to come, and stays so.
  const long width = static_cast<long>(npro->GoTo(9) ? npro->Num("LEN") : 0);
  ok = npro->GoTo(9) && npro->FieldPut("N", db::Value(Number(order, width > 0 ? static_cast<int>(width) : 7))) &&
       npro->Commit() && ok;
  for (const Register reg : {Register::kSales, Register::kPurchases, Register::kEuPurchases}) {
    ok = MoveCounterPast(*npro, CounterRecord(reg), last[Index(reg)]) && ok;
  }
  data::UNLOCKR(*npro);
  return ok ? RenumberOutcome::kDone : RenumberOutcome::kFailed;
}

void UnlockJournal(Journal& j) {
  if (j.entries && j.entries->IsOpen()) data::UNLOCKR(*j.entries);
}

namespace {

// An entry whose numbers a definitive print changes: its record, the book's
// number it takes and, in the journal book, the operation number before its
// first line.
struct Numbered {
  uint32_t recno = 0;
  long number = 0;
  long operationBefore = 0;
};

// The last numbers a book printed: its number and, for the journal book,
// the operation number of its last line. Each print numbers its span in the
// order printed after the last it printed, so the latest entry up to the
// print carries the highest; the recorded number stands when it is higher.
struct LastPrinted {
  long number = 0;
  long operation = 0;
};
LastPrinted LastPrintedOf(Journal& j, Register reg, const PrintedBook& printed) {
  LastPrinted last{printed.number, 0};
  if (printed.date.IsEmpty()) return last;
  db::DbServer& entries = *j.entries;
  const char* field = reg == Register::kJournal ? "ORDINE" : "ORDIVA";
  ScopeEntries(entries, {}, printed.date);
  for (entries.GoBottom(); !entries.Eof() && !entries.Bof(); entries.Skip(-1)) {
    if (!OfRegister(reg, rt::AllTrim(journal::HeaderText(entries, "TIPOCAU")))) continue;
    last.number = std::max(last.number, NumberOf(journal::HeaderText(entries, field)));
    break;
  }
  ScopeEntries(entries, {}, {});
  if (reg == Register::kJournal) last.operation = OperationBefore(j, printed.date + 1);
  return last;
}

// The book's entries dated from `from` to `to` whose numbers are not yet the
// ones the print gives them, in the order printed, each following `last`.
// Reads the span once; `last` ends on the span's last numbers.
std::vector<Numbered> ChangedBySpan(Journal& j, Register reg, const rt::Date& from, const rt::Date& to,
                                    LastPrinted* last, data::PROGWIN* progress) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  const bool book = reg == Register::kJournal;
  const char* field = book ? "ORDINE" : "ORDIVA";
  std::vector<Numbered> changed;
  lines.SetOrder("NPROT");
  for (ScopeEntries(entries, from, to); !entries.Eof(); entries.Skip()) {
    if (progress) progress->ProcessEvents();
    if (!OfRegister(reg, rt::AllTrim(journal::HeaderText(entries, "TIPOCAU")))) continue;
    const Numbered n{entries.RecNo(), ++last->number, last->operation};
    bool differs = rt::AllTrim(journal::HeaderText(entries, field)) != std::to_string(n.number);
    if (book) {
      for (ScopeLines(lines, journal::HeaderText(entries, "NUMPROT")); !lines.Eof(); lines.Skip()) {
        differs = rt::AllTrim(journal::HeaderText(lines, "NOPER")) != std::to_string(++last->operation) || differs;
      }
    }
    if (differs) changed.push_back(n);
  }
  lines.ClearScope();
  ScopeEntries(entries, {}, {});
  return changed;
}

}  // namespace

std::vector<uint32_t> EntriesToNumber(Journal& j, Register reg, const rt::Date& from, const rt::Date& to,
                                      const PrintedBook& printed) {
  LastPrinted last = LastPrintedOf(j, reg, printed);
  std::vector<uint32_t> records;
  for (const Numbered& n : ChangedBySpan(j, reg, from, to, &last, nullptr)) records.push_back(n.recno);
  return records;
}

RenumberOutcome NumberForPrint(Journal& j, Register reg, const rt::Date& from, const rt::Date& to,
                               const PrintedBook& printed, data::PROGWIN* progress,
                               std::vector<NumberChange>* changes) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  const bool book = reg == Register::kJournal;
  LastPrinted last = LastPrintedOf(j, reg, printed);
  const std::vector<Numbered> changed = ChangedBySpan(j, reg, from, to, &last, progress);
  if (changed.empty()) return RenumberOutcome::kDone;
  std::vector<uint32_t> records;
  records.reserve(changed.size());
  for (const Numbered& n : changed) records.push_back(n.recno);
  if (!data::LOCKRS(entries, records, 1)) return RenumberOutcome::kEntriesInUse;
  auto npro = data::OpenTable("NPRO", j.folder);
  if (!npro || !npro->IsOpen() || !HoldCounters(*npro, {CounterRecord(reg)})) {
    UnlockJournal(j);
    return RenumberOutcome::kCounterInUse;
  }
  if (progress) data::PROGSET(*progress, 1, static_cast<int>(changed.size()));
  bool ok = true;
  for (const Numbered& n : changed) {
    if (!entries.GoTo(n.recno)) {
      ok = false;
      continue;
    }
    if (progress) {
      progress->SetMessage("Movimento n° " + std::to_string(n.number) +
                           " in data: " + rt::DTOC(DateField(entries, "DATAPROT")));
      data::PROGMOV(*progress, 1);
      progress->ProcessEvents();
    }
    const char* field = book ? "ORDINE" : "ORDIVA";
    if (journal::HeaderText(entries, field) != Number(n.number, 7)) {
      NoteChange(changes, reg, entries, field, n.number);
      ok = entries.FieldPut(field, db::Value(Number(n.number, 7))) && entries.Commit() && ok;
    }
    if (!book) continue;
    long op = n.operationBefore;
    for (ScopeLines(lines, journal::HeaderText(entries, "NUMPROT")); !lines.Eof(); lines.Skip()) {
      const std::string noper = Number(++op, 11);
      if (journal::HeaderText(lines, "NOPER") == noper) continue;
      ok = lines.FieldPut("NOPER", db::Value(noper)) && lines.Commit() && ok;
    }
  }
  lines.ClearScope();
  if (CounterRecord(reg) != 0) ok = MoveCounterPast(*npro, CounterRecord(reg), last.number) && ok;
  data::UNLOCKR(*npro);
  return ok ? RenumberOutcome::kDone : RenumberOutcome::kFailed;
}

std::string RegisterDocNumber(std::string_view numdoc, std::string_view causale, const rt::Date& datadoc,
                              int workingYear) {
  const std::string c = rt::PadR(causale, 3);
  if (c.substr(1, 2) == "VF" || c.substr(1, 2) == "VN") {
    // A receipt or refund of an earlier year's document names that
    // document's year, as the number belongs to that year's series.
    const int year = datadoc.IsEmpty() ? workingYear : datadoc.Year();
    std::string n = rt::AllTrim(numdoc);
    if (year > 2012) n += "/" + std::to_string(year);
    return n;
  }
  return std::string(numdoc);
}

bool CompileJournalBook(Journal& j, S_LIBGIO& book, const rt::Date& from, const rt::Date& to, long* operation,
                        int workingYear, data::PROGWIN* progress) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  Start(progress, 10, entries);
  lines.SetOrder("NPROT");
  ScopeEntries(entries, from, to);
  bool ok = true;
  for (; !entries.Eof(); entries.Skip()) {
    Progress(progress, entries);
    auto H = [&](const char* f) { return journal::HeaderText(entries, f); };
    // Every entry's fields go on the record of its first line, also when
    // two entries carry the same order number (never renumbered).
    ok = book.Append() && ok;
    book.NPROT(H("ORDINE"));
    book.DATAPROT(DateField(entries, "DATAPROT"));
    book.CAUSALE(rt::Left(rt::RTrim(H("DCAUSAL")) + " " + rt::AllTrim(H("NOTEC")), 60));
    book.NUMDOC(RegisterDocNumber(H("NUMDOC"), H("CAUSALE"), DateField(entries, "DATADOC"), workingYear));
    book.DATADOC(DateField(entries, "DATADOC"));
    bool first = true;
    for (ScopeLines(lines, H("NUMPROT")); !lines.Eof(); lines.Skip()) {
      if (!first) ok = book.Append() && ok;
      first = false;
      std::string noper = journal::HeaderText(lines, "NOPER");
      if (rt::AllTrim(noper).empty()) {
        noper = Number(++*operation, 11);
        ok = lines.FieldPut("NOPER", db::Value(noper)) && lines.Commit() && ok;
      } else {
        *operation = NumberOf(noper);
      }
      book.NOPER(noper);
      book.CONTO(journal::HeaderText(lines, "CONTO"));
      book.DESCON(journal::HeaderText(lines, "DESCON"));
      book.DARE(journal::HeaderNum(lines, "DARE"));
      book.AVERE(journal::HeaderNum(lines, "AVERE"));
      ok = book.Commit() && ok;
    }
    if (first) ok = book.Commit() && ok;
  }
  lines.ClearScope();
  ScopeEntries(entries, {}, {});
  return ok;
}

Period PeriodOf(const rt::Date& date, bool quarterly) {
  const int m = date.Month();
  if (m < 1 || m > 12) return {"  ", ""};
  if (quarterly) {
    const int q = (m - 1) / 3;
    return {rt::PadL(std::to_string(q + 1), 2), kQuarters[q]};
  }
  return {rt::PadL(std::to_string(m), 2), kMonths[m - 1]};
}

rt::Date LastPeriodEnd(const rt::Date& to, bool quarterly) {
  if (to.IsEmpty()) return {};
  const int months = quarterly ? 3 : 1;
  int last = (to.Month() + months - 1) / months * months;  // the last month of `to`'s period
  if (rt::Date::FromYmd(to.Year(), last, 1).EndOfMonth() != to) last -= months;
  return last < 1 ? rt::Date() : rt::Date::FromYmd(to.Year(), last, 1).EndOfMonth();
}

bool MakeSummaryOrder(S_RIVA& summary) {
  db::OrderSpec spec;
  spec.tag = "TCodIva";
  spec.key = "NTRI+COD_IVA";
  return summary.CreateOrder(spec) && summary.SetOrder("TCodIva");
}

namespace {

struct Amounts {
  double total = 0, taxable = 0, vat = 0;
};

// The amounts of one line in a register, as the register kind reads them.
Amounts LineAmounts(const db::DbServer& line, Register reg, std::string_view entryType) {
  using journal::HeaderNum;
  using journal::HeaderText;
  Amounts a;
  const bool debit = rt::AllTrim(HeaderText(line, "DA")) == "D";
  const bool coded = !rt::AllTrim(HeaderText(line, "COD_IVA")).empty();
  const double dare = HeaderNum(line, "DARE"), avere = HeaderNum(line, "AVERE"), iva = HeaderNum(line, "IVA");
  if (!IsPurchases(reg)) {
    if (!coded) {
      a.total = debit ? dare : -avere;
    } else if (rt::AllTrim(HeaderText(line, "DA")) == "A") {
      a.taxable = avere;
      a.vat = iva;
    } else {
      a.taxable = -dare;
      a.vat = -iva;
    }
    return a;
  }
  if (!coded) {
    a.total = rt::AllTrim(HeaderText(line, "DA")) == "A" ? avere : -dare;
    return a;
  }
  const bool eu = entryType == "E";
  const std::string det = rt::AllTrim(HeaderText(line, "IVA_DET"));
  const double signedAmount = debit ? dare : -avere;
  if (det == "S" || eu) {
    a.taxable = signedAmount;
  } else {
    a.taxable = debit ? dare - iva : -avere + iva;
  }
  a.vat = eu ? signedAmount * HeaderNum(line, "ALIVA") / 100 : (debit ? iva : -iva);
  return a;
}

}  // namespace

namespace {

// The sums of one summary row: the deductible lines' taxable amount and VAT,
// the non-deductible ones', and their total (without the VAT in the EU
// purchases register, whose VAT is only computed).
struct VatSums {
  std::string title;
  double importo = 0, imponibile = 0, imposta = 0, imponind = 0, impostnd = 0;
  void Add(const Amounts& a, std::string_view det, bool eu) {
    if (det == "S") {
      imponibile += a.taxable;
      imposta += a.vat;
    } else if (det == "N") {
      imponind += a.taxable;
      impostnd += a.vat;
    }
    if (det == "S" || det == "N") importo += a.taxable + (eu ? 0 : a.vat);
  }
};

// The summary of the register for the periods printed, each over the whole
// period, and for the year when `annual`: every entry of the register dated
// from 1 January to `to` counts, those printed by an earlier run too, so a
// period printed in two runs closes with the same figures as the whole
// period, and the year's block totals the whole year. Keyed by period code
// and VAT code as the summary's order is.
bool FillSummary(Journal& j, Register reg, S_RIVA& summary, const std::set<std::string>& printed,
                 const rt::Date& to, bool quarterly, int workingYear, bool annual) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  const bool eu = reg == Register::kEuPurchases;
  std::map<std::string, VatSums> periods;
  std::map<std::string, VatSums> year;
  ScopeEntries(entries, rt::Date::FromYmd(workingYear, 1, 1), to);
  for (; !entries.Eof(); entries.Skip()) {
    const std::string type = rt::AllTrim(journal::HeaderText(entries, "TIPOCAU"));
    if (!OfRegister(reg, type)) continue;
    const Period period = PeriodOf(DateField(entries, "DATAPROT"), quarterly);
    const bool shown = printed.count(period.code) > 0;
    if (!shown && !annual) continue;
    for (ScopeLines(lines, journal::HeaderText(entries, "NUMPROT")); !lines.Eof(); lines.Skip()) {
      if (!rt::AllTrim(journal::HeaderText(lines, "TIPOC")).empty()) continue;
      const std::string code = rt::AllTrim(journal::HeaderText(lines, "COD_IVA"));
      if (code.empty()) continue;
      const Amounts a = LineAmounts(lines, reg, type);
      const std::string det = rt::AllTrim(journal::HeaderText(lines, "IVA_DET"));
      if (shown) {
        VatSums& p = periods[period.code + rt::PadR(code, 4)];
        p.title = period.title;
        p.Add(a, det, eu);
      }
      if (annual) year[rt::PadR(code, 4)].Add(a, det, eu);
    }
  }
  lines.ClearScope();
  ScopeEntries(entries, {}, {});
  bool ok = true;
  const auto write = [&](const std::string& ntri, const std::string& code, const VatSums& s) {
    ok = summary.Append() && ok;
    summary.NTRI(ntri);
    summary.TRI(s.title);
    summary.COD_IVA(code);
    summary.DESCRIZ(rt::Left(tables::IVACOD2DES(code), 32));
    summary.ALIQUOTA(tables::IVACOD2ALI(code));
    summary.IMPORTO(s.importo);
    summary.IMPONIBILE(s.imponibile);
    summary.IMPOSTA(s.imposta);
    summary.IMPONIND(s.imponind);
    summary.IMPOSTND(s.impostnd);
    ok = summary.Commit() && ok;
  };
  for (const auto& [key, s] : periods) write(key.substr(0, 2), rt::AllTrim(key.substr(2)), s);
  for (auto& [code, s] : year) {
    s.title = "Annuale";
    write("A", rt::AllTrim(code), s);
  }
  return ok;
}

}  // namespace

bool CompileVatRegister(Journal& j, Register reg, S_REGIVA& rows, S_RIVA& summary, const rt::Date& from,
                        const rt::Date& to, bool quarterly, int workingYear, data::PROGWIN* progress,
                        const rt::Date& summarisedUpTo) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  Start(progress, 10, entries);
  lines.SetOrder("PROTIVA");
  auto subjects = data::OpenTable("ANAGRAFI", {}, true, true);
  if (subjects && subjects->IsOpen()) subjects->SetOrder("NOME");
  bool ok = true;
  std::set<std::string> summarised;
  ScopeEntries(entries, from, to);
  for (; !entries.Eof(); entries.Skip()) {
    const std::string type = rt::AllTrim(journal::HeaderText(entries, "TIPOCAU"));
    if (!OfRegister(reg, type)) continue;
    Progress(progress, entries);
    auto H = [&](const char* f) { return journal::HeaderText(entries, f); };
    const Period period = PeriodOf(DateField(entries, "DATAPROT"), quarterly);
    summarised.insert(period.code);
    ok = rows.Append() && ok;
    rows.NTRI(period.code);
    rows.TRI(period.title);
    rows.NUMPROT(H("ORDIVA"));
    rows.DATAPROT(DateField(entries, "DATAPROT"));
    rows.CAUSALE(H("DCAUSAL"));
    rows.NUMDOC(RegisterDocNumber(H("NUMDOC"), H("CAUSALE"), DateField(entries, "DATADOC"), workingYear));
    rows.DATADOC(DateField(entries, "DATADOC"));
    ScopeLines(lines, H("NUMPROT"));
    {
      // The counterpart: the subject's company name when the first line names one.
      const std::string name = lines.Eof() ? std::string() : journal::HeaderText(lines, "DESCON");
      std::string shown = name;
      if (!rt::AllTrim(name).empty() && subjects && subjects->IsOpen() &&
          subjects->Seek(db::Value(rt::PadR(name, 30)), true) && !subjects->Eof() &&
          rt::RTrim(subjects->Text("NOME")) == rt::RTrim(name)) {
        shown = subjects->Text("RAGSOC");
      }
      rows.DESCON(rt::Left(shown, 30));
    }
    std::string code = lines.Eof() ? std::string() : rt::AllTrim(journal::HeaderText(lines, "COD_IVA"));
    Amounts running;
    for (; !lines.Eof(); lines.Skip()) {
      if (!rt::AllTrim(journal::HeaderText(lines, "TIPOC")).empty()) continue;
      const std::string lineCode = rt::AllTrim(journal::HeaderText(lines, "COD_IVA"));
      if (lineCode != code) {
        ok = rows.Commit() && rows.Append() && ok;
        running = {};
      }
      rows.NTRI(period.code);
      rows.TRI(period.title);
      code = lineCode;
      rows.COD_IVA(code);
      const Amounts a = LineAmounts(lines, reg, type);
      if (lineCode.empty()) {
        running.total = a.total;
      } else {
        running.taxable = a.taxable;
        running.vat = a.vat;
      }
      rows.IMPORTO(rows.IMPORTO() + running.total);
      rows.IMPONIBILE(rows.IMPONIBILE() + running.taxable);
      rows.IMPOSTA(rows.IMPOSTA() + running.vat);
    }
    ok = rows.Commit() && ok;
  }
  lines.ClearScope();
  ScopeEntries(entries, {}, {});
  // A period whose end the span reaches is closed by its summary, also when
  // the span holds none of its entries (those printed earlier count), unless
  // the register's pages closed it already: a definitive print goes on from
  // the day after its last entry, so it may reach again the end its last
  // print reached; such a period, and the year alike, is summarised again
  // only for a row of its own.
  const bool rowsPrinted = !summarised.empty();
  for (int month = quarterly ? 3 : 1; month <= 12; month += quarterly ? 3 : 1) {
    const rt::Date end = rt::Date::FromYmd(workingYear, month, 1).EndOfMonth();
    if (from <= end && end <= to && end > summarisedUpTo) summarised.insert(PeriodOf(end, quarterly).code);
  }
  const rt::Date yearEnd = rt::Date::FromYmd(workingYear, 12, 31);
  ok = FillSummary(j, reg, summary, summarised, to, quarterly, workingYear,
                   to == yearEnd && (rowsPrinted || summarisedUpTo < yearEnd)) &&
       ok;
  lines.SetOrder("NPROT");
  return ok;
}

}  // namespace registers
