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

// Index of a register kind letter among the VAT counters, -1 for none.
int VatCounter(std::string_view tipocau) {
  static constexpr std::string_view kKinds = "AVEP";
  const size_t at = tipocau.size() == 1 ? kKinds.find(tipocau[0]) : std::string_view::npos;
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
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
      {"", "Vendite Pubblica Amministrazione", "RegIvaP_"},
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

RenumberOutcome Renumber(Journal& j, const rt::Date& limit, data::PROGWIN* progress) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  ScopeEntries(entries, {}, {});
  if (!data::LOCKMR(entries, 1)) return RenumberOutcome::kEntriesInUse;
  // The counter is held before any number changes: a counter left behind
  // the entries would hand out their numbers again.
  auto npro = data::OpenTable("NPRO", j.folder);
  if (!npro || !npro->IsOpen() || !npro->GoTo(9) || npro->Eof() || !data::LOCKR(*npro, 10)) {
    UnlockJournal(j);
    return RenumberOutcome::kCounterInUse;
  }
  if (progress) {
    progress->SetCaption("Riordinamento PrimaNota in corso....");
    progress->SetMessage("");
    data::PROGSET(*progress, 1, static_cast<int>(entries.LastRec()));
  }
  long order = 0, operation = 0;
  std::array<long, 4> vat{};
  bool ok = true;
  lines.SetOrder("NPROT");
  for (entries.GoTop(); !entries.Eof(); entries.Skip()) {
    if (progress) progress->ProcessEvents();
    const std::string type = rt::AllTrim(journal::HeaderText(entries, "TIPOCAU"));
    const int counter = VatCounter(type);
    const bool printed = !limit.IsEmpty() && DateField(entries, "DATAPROT") <= limit;
    ScopeLines(lines, journal::HeaderText(entries, "NUMPROT"));
    if (printed) {
      // Numbers need not follow the dates: the counters continue from the
      // highest printed number, never from the last one by date.
      order = std::max(order, NumberOf(journal::HeaderText(entries, "ORDINE")));
      if (counter >= 0) vat[counter] = std::max(vat[counter], NumberOf(journal::HeaderText(entries, "ORDIVA")));
      for (; !lines.Eof(); lines.Skip()) operation = std::max(operation, NumberOf(journal::HeaderText(lines, "NOPER")));
      continue;
    }
    ++order;
    if (progress) {
      progress->SetMessage("Movimento n° " + std::to_string(order) +
                           " in data: " + rt::DTOC(DateField(entries, "DATAPROT")));
      data::PROGMOV(*progress, 1);
    }
    ok = entries.FieldPut("ORDINE", db::Value(Number(order, 7))) && ok;
    if (counter >= 0) ok = entries.FieldPut("ORDIVA", db::Value(Number(++vat[counter], 7))) && ok;
    ok = entries.Commit() && ok;
    for (; !lines.Eof(); lines.Skip()) {
      ok = lines.FieldPut("NOPER", db::Value(Number(++operation, 11))) && lines.Commit() && ok;
    }
  }
  lines.ClearScope();
  const long width = static_cast<long>(npro->Num("LEN"));
  ok = npro->FieldPut("N", db::Value(Number(order, width > 0 ? static_cast<int>(width) : 7))) && npro->Commit() && ok;
  data::UNLOCKR(*npro);
  return ok ? RenumberOutcome::kDone : RenumberOutcome::kFailed;
}

void UnlockJournal(Journal& j) {
  if (j.entries && j.entries->IsOpen()) data::UNLOCKR(*j.entries);
}

RenumberOutcome NumberUnnumbered(Journal& j, const rt::Date& limit) {
  db::DbServer& entries = *j.entries;
  ScopeEntries(entries, {}, {});
  // The counters continue from the highest number held, never from the
  // last one by date: an entry already numbered keeps its number.
  long order = 0;
  std::array<long, 4> vat{};
  std::vector<uint32_t> unnumbered;
  for (entries.GoTop(); !entries.Eof(); entries.Skip()) {
    const int counter = VatCounter(rt::AllTrim(journal::HeaderText(entries, "TIPOCAU")));
    const bool noOrder = rt::AllTrim(journal::HeaderText(entries, "ORDINE")).empty();
    const bool noVatOrder = counter >= 0 && rt::AllTrim(journal::HeaderText(entries, "ORDIVA")).empty();
    order = std::max(order, NumberOf(journal::HeaderText(entries, "ORDINE")));
    if (counter >= 0) vat[counter] = std::max(vat[counter], NumberOf(journal::HeaderText(entries, "ORDIVA")));
    const bool printed = !limit.IsEmpty() && DateField(entries, "DATAPROT") <= limit;
    if (!printed && (noOrder || noVatOrder)) unnumbered.push_back(entries.RecNo());
  }
  if (unnumbered.empty()) return RenumberOutcome::kDone;
  for (const uint32_t recno : unnumbered) {
    if (!data::LOCKRR(entries, 1, recno)) {
      UnlockJournal(j);
      return RenumberOutcome::kEntriesInUse;
    }
  }
  auto npro = data::OpenTable("NPRO", j.folder);
  // Counter records 9 (order) and 10-12 (the VAT registers "V", "A", "E";
  // "P" draws on none), each held before any number is given.
  constexpr std::array<std::pair<uint32_t, int>, 4> kCounters = {{{9, -1}, {10, 1}, {11, 0}, {12, 2}}};
  if (!npro || !npro->IsOpen()) {
    UnlockJournal(j);
    return RenumberOutcome::kCounterInUse;
  }
  for (const auto& [record, counter] : kCounters) {
    if (!npro->GoTo(record) || npro->Eof() || !data::LOCKRR(*npro, 10, record)) {
      data::UNLOCKR(*npro);
      UnlockJournal(j);
      return RenumberOutcome::kCounterInUse;
    }
  }
  // A number the counter handed out may be held by a document whose entry
  // is still to come (an invoice takes its VAT register's number when it is
  // saved): the numbers continue after the counters too.
  for (const auto& [record, counter] : kCounters) {
    if (!npro->GoTo(record)) continue;
    long& last = counter < 0 ? order : vat[counter];
    last = std::max(last, NumberOf(npro->Text("N")));
  }
  bool ok = true;
  for (const uint32_t recno : unnumbered) {
    if (!entries.GoTo(recno)) {
      ok = false;
      continue;
    }
    const int counter = VatCounter(rt::AllTrim(journal::HeaderText(entries, "TIPOCAU")));
    if (rt::AllTrim(journal::HeaderText(entries, "ORDINE")).empty()) {
      ok = entries.FieldPut("ORDINE", db::Value(Number(++order, 7))) && ok;
    }
    if (counter >= 0 && rt::AllTrim(journal::HeaderText(entries, "ORDIVA")).empty()) {
      ok = entries.FieldPut("ORDIVA", db::Value(Number(++vat[counter], 7))) && ok;
    }
    ok = entries.Commit() && ok;
  }
  for (const auto& [record, counter] : kCounters) {
    const long given = counter < 0 ? order : vat[counter];
    if (!npro->GoTo(record)) {
      ok = false;
      continue;
    }
    if (given <= NumberOf(npro->Text("N"))) continue;
    const long width = static_cast<long>(npro->Num("LEN"));
    ok = npro->FieldPut("N", db::Value(Number(given, width > 0 ? static_cast<int>(width) : 7))) && npro->Commit() && ok;
  }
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
                        const rt::Date& to, bool quarterly, int workingYear, data::PROGWIN* progress) {
  db::DbServer& entries = *j.entries;
  db::DbServer& lines = *j.lines;
  Start(progress, 10, entries);
  lines.SetOrder("PROTIVA");
  auto subjects = data::OpenTable("ANAGRAFI", {}, true, true);
  if (subjects && subjects->IsOpen()) subjects->SetOrder("NOME");
  bool ok = true;
  std::set<std::string> printed;
  ScopeEntries(entries, from, to);
  for (; !entries.Eof(); entries.Skip()) {
    const std::string type = rt::AllTrim(journal::HeaderText(entries, "TIPOCAU"));
    if (!OfRegister(reg, type)) continue;
    Progress(progress, entries);
    auto H = [&](const char* f) { return journal::HeaderText(entries, f); };
    const Period period = PeriodOf(DateField(entries, "DATAPROT"), quarterly);
    printed.insert(period.code);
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
  // A run with nothing to print has no summary: its register is empty.
  if (!printed.empty()) {
    ok = FillSummary(j, reg, summary, printed, to, quarterly, workingYear,
                     to == rt::Date::FromYmd(workingYear, 12, 31)) &&
         ok;
  }
  lines.SetOrder("NPROT");
  return ok;
}

}  // namespace registers
