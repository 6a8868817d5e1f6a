#include "data/counters.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include "base/msgbox.h"
#include "data/datatable.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace data {
namespace counters_internal {

constexpr int kCounters = 22;
constexpr int kItemCodeCounter = 7;

// Width of each counter (index 0 = record 1); record 7 takes the item-code
// width at run time.
constexpr std::array<int, kCounters> kWidths = {12, 15, 15, 15, 15, 15, 0, 10, 7, 7, 7,
                                                7,  10, 12, 5,  15, 10, 10, 10, 10, 10, 10};

std::string Text(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

std::string Zero(int width) { return rt::PadL("0", width); }

// The side letter of a document's causale ("V" sales, "A" purchases).
std::string Side(const db::DbServer& t) { return rt::SubStr(Text(t, "CAUSALE"), 2, 1); }

// The VAT-register counter (10 sales, 11 purchases, 12 EU purchases; 0
// none) whose numbers a header's ORDIVA is one of. The register is the one
// its reason's type names, whatever drew the number: a document's entry, a
// payment's, a hand entry. The public administration's register ("P") is
// numbered by its print alone, and cash entries never hold a number. A
// number without such a type was drawn at a document's save by an earlier
// version, from its side's counter.
int RegisterOfNumber(const db::DbServer& t) {
  const std::string type = rt::AllTrim(Text(t, "TIPOCAU"));
  if (type == "V" || type == "O") return 10;
  if (type == "A") return 11;
  if (type == "E") return 12;
  if (type == "P") return 0;
  const std::string side = Side(t);
  return side == "V" ? 10 : side == "A" ? 11 : 0;
}

// A field of the last record in the order, scope and filter in force, or
// "0" right-aligned to `width` when there is none or it is empty.
std::string LastOr0(db::DbServer& t, std::string_view field, int width) {
  if (!t.GoBottom() || t.Eof()) return Zero(width);
  const std::string value = Text(t, field);
  return rt::AllTrim(value).empty() ? Zero(width) : value;
}

std::string LastAligned(db::DbServer& t, std::string_view field, int width) {
  return rt::PadL(rt::AllTrim(LastOr0(t, field, width)), width);
}

void Scope(db::DbServer& t, const std::string& value) {
  t.OrderScope(db::DbServer::kTop, value);
  t.OrderScope(db::DbServer::kBottom, value);
}

// Each counter computed from the documents; record numbers 1-based.
struct Computed {
  std::array<std::optional<std::string>, kCounters + 1> value;
};

void FromDocuments(db::DbServer& m, int workingYear, Computed* out) {
  m.SetOrder("PROTOCOLLO");
  out->value[1] = LastAligned(m, "NUMPROT", 12);

  m.SetOrder("CNUMDOC");
  const std::array<std::pair<int, const char*>, 4> series = {
      {{2, "BAO"}, {3, "BVO"}, {5, "BVF"}, {6, "BVN"}}};
  for (const auto& [record, causale] : series) {
    Scope(m, causale);
    if (record == 5) {
      m.SetFilter([](const db::DbServer& t) { return Text(t, "SEZ") == " "; }, "SEZ == ' '");
    }
    out->value[record] = CLENDOC(m, 15, workingYear);
    m.ClearFilter();
  }
  m.ClearScope();

  m.SetOrder("NUMDOC");
  m.SetFilter(
      [](const db::DbServer& t) {
        static const std::set<std::string> kOutgoing = {"BVD", "SV_", "SAS", "SA_", "SI_"};
        return kOutgoing.contains(Text(t, "CAUSALE"));
      },
      "CAUSALE $ 'BVD SV_ SAS SA_ SI_'");
  out->value[4] = CLENDOC(m, 15, workingYear);
  m.SetFilter([](const db::DbServer& t) { return Text(t, "SEZ") == "P"; }, "SEZ == 'P'");
  out->value[16] = LastOr0(m, "NUMDOC", 15);
  m.ClearFilter();

  m.SetOrder("PROGPA");
  out->value[15] = LastOr0(m, "NPROGPA", 5);
  m.SetOrder("PORDATA");
  out->value[9] = LastOr0(m, "ORDINE", 7);

  m.SetOrder("ORDIVA");
  for (const int record : {10, 11, 12}) {
    m.SetFilter([record](const db::DbServer& t) { return RegisterOfNumber(t) == record; },
                "register " + std::to_string(record));
    out->value[record] = LastOr0(m, "ORDIVA", 7);
    m.ClearFilter();
  }
}

void FromCounterSales(db::DbServer& v, const std::vector<std::string>& series, Computed* out) {
  v.SetOrder("NVEND");
  out->value[17] = LastOr0(v, "NVEND", 10);

  v.SetOrder("FDOC");
  Scope(v, "X");
  v.SetFilter([](const db::DbServer& t) { return Text(t, "SP") == " "; }, "SP == ' '");
  out->value[18] = LastOr0(v, "NDOC", 10);
  v.ClearFilter();
  for (int j = 1; j <= 4; ++j) {
    if (j > static_cast<int>(series.size())) {
      out->value[18 + j] = Zero(10);
      continue;
    }
    const std::string code = rt::PadR(series[j - 1], 1);
    v.SetFilter([code](const db::DbServer& t) { return Text(t, "SP") == code; }, "SP == '" + code + "'");
    out->value[18 + j] = LastOr0(v, "NDOC", 10);
    v.ClearFilter();
  }
  v.ClearScope();
}

bool Opened(const DataTable& t) {
  if (t.IsOpen()) return true;
  shell::ERROR("Ricostruzione contatori non eseguita: l' archivio " + rt::Upper(t.Def().file) +
               " non è disponibile.");
  return false;
}

}  // namespace counters_internal

std::string CLENDOC(db::DbServer& movidoc, int width, int workingYear) {
  using namespace counters_internal;
  if (!movidoc.GoBottom() || movidoc.Eof() || rt::AllTrim(Text(movidoc, "NUMDOC")).empty()) {
    return Zero(width);
  }
  for (; !movidoc.Eof() && !movidoc.Bof(); movidoc.Skip(-1)) {
    const std::string number = Text(movidoc, "NUMDOC");
    const db::Value date = movidoc.FieldGet("DATAPROT");
    const auto* d = std::get_if<rt::Date>(&date);
    const bool regular = number == rt::Str(rt::Val(number), width, 0) && d != nullptr &&
                         d->Year() >= workingYear;
    if (regular) return number;
  }
  // A series without a regular number: the next document starts it.
  return Zero(width);
}

int CounterYear(const std::string& yearFolder, int workingYear) {
  std::string name = yearFolder;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  const bool year =
      name.size() == 4 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
  return year ? std::stoi(name) : workingYear;
}

bool RebuildCounters(const CounterInputs& in) {
  using namespace counters_internal;
  DataTable npro(*FindTable("NPRO"), in.yearFolder, false);
  DataTable movidoc(*FindTable("MOVIDOC"), in.yearFolder);
  DataTable vcorrisp(*FindTable("VCORRISP"), in.yearFolder);
  if (!Opened(npro) || !Opened(movidoc) || !Opened(vcorrisp)) return false;

  const uint32_t stored = npro.LastRec();
  std::array<std::string, kCounters + 1> old;
  int itemWidth = 0;
  for (uint32_t n = 1; n <= std::min<uint32_t>(stored, kCounters); ++n) {
    npro.GoTo(n);
    old[n] = Text(npro, "N");
    if (n == kItemCodeCounter) {
      const db::Value len = npro.FieldGet("LEN");
      if (const auto* d = std::get_if<double>(&len)) itemWidth = static_cast<int>(*d);
    }
  }
  if (itemWidth == 0) itemWidth = in.itemCodeWidth;

  Computed computed;
  FromDocuments(movidoc, CounterYear(in.yearFolder, in.workingYear), &computed);
  if (in.processEvents) in.processEvents();
  FromCounterSales(vcorrisp, in.tillSeries, &computed);
  if (in.lastItemCode) computed.value[kItemCodeCounter] = in.lastItemCode(true);
  if (in.processEvents) in.processEvents();

  for (int n = 1; n <= kCounters; ++n) {
    const int width = n == kItemCodeCounter ? itemWidth : kWidths[n - 1];
    std::string value = computed.value[n].value_or(rt::PadL(rt::AllTrim(old[n]), width));
    if (rt::AllTrim(value).empty()) value = Zero(width);
    const bool ok = static_cast<uint32_t>(n) <= stored ? npro.GoTo(n) && (!npro.Deleted() || npro.Recall())
                                                       : npro.Append();
    if (!ok || !npro.FieldPut("N", value) || !npro.FieldPut("LEN", static_cast<double>(width))) {
      return false;
    }
  }
  if (!npro.Commit()) return false;
  if (stored > kCounters) {
    for (uint32_t n = kCounters + 1; n <= stored; ++n) {
      if (npro.GoTo(n) && !npro.Deleted()) npro.Delete();
    }
    npro.Commit();
    npro.Pack();
  }
  if (in.processEvents) in.processEvents();
  return true;
}

}  // namespace data
