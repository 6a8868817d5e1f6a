#include "settings/parac.h"

#include <algorithm>
#include <cstdlib>

#include "data/lockr.h"
#include "data/okdb.h"
#include "data/strufilapp.h"
#include "platform/rt/text.h"

namespace settings {
namespace parac_internal {

constexpr std::array<std::string_view, kParacRecords> kLabels = {
    "Iva_V", "Iva_O", "Iva_A", "Mastro_C", "Mastro_F", "Mastro_Cas", "Iva_R", "Util_P",
    "Util_C", "LG_d", "LG_p", "LG_o", "IV_d", "IV_p", "IV_o", "IA_d",
    "IA_p", "IA_o", "IE_d", "IE_p", "IE_o", "Iva_S", "Iva_P", "IP_d", "IP_p", "IP_o"};

const data::TableDef& Def() {
  static const data::TableDef* const def = data::FindTable("PARAC");
  return *def;
}

std::string Text(const db::Value& v) {
  const auto* s = std::get_if<std::string>(&v);
  return s == nullptr ? std::string() : *s;
}

// The first record of a register's three (date, page, protocol); 0 when the
// register is unknown.
int FirstRecordOf(std::string_view reg) {
  if (reg == "G") return 10;
  if (reg == "V") return 13;
  if (reg == "A") return 16;
  if (reg == "E") return 19;
  if (reg == "P") return 24;
  return 0;
}

// The year whose folder the table was opened in: the working year for its
// folder, else the folder's last name when that is a year of four digits;
// 0 otherwise.
int FolderYear(const PARAC& t) {
  const auto plain = [](std::string folder) {
    folder = rt::StrTran(folder, "\\", "/");
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
  };
  const shell::Globals& g = shell::Glob();
  std::string folder = plain(t.Folder());
  if (!g.yearFolder.empty() && folder == plain(g.yearFolder)) return std::atoi(g.workingYear.c_str());
  const std::string name = folder.substr(folder.find_last_of('/') + 1);
  if (name.size() != 4 || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  return std::stoi(name);
}

// Whether a print date belongs to the year of the table's folder. A year
// folder made by copying the year before (as every folder was before the
// new year left the progress behind) carries the old year's progress: it
// is another book's, and counts as none.
bool OfTheYear(const PARAC& t, const rt::Date& date) {
  const int year = FolderYear(t);
  return date.IsEmpty() || year == 0 || date.Year() == year;
}

// The date of a record, empty past the end or when of another year.
rt::Date DateOf(PARAC& t, int record) {
  if (!t.GoTo(static_cast<uint32_t>(record))) return {};
  const rt::Date date = t.DVAL();
  return OfTheYear(t, date) ? date : rt::Date();
}

// A register's three records as stored, none when of another year.
RegisterProgress ProgressOf(PARAC& t, int first) {
  RegisterProgress p;
  if (!t.GoTo(static_cast<uint32_t>(first))) return p;
  if (!OfTheYear(t, t.DVAL())) return p;
  p.date = t.DVAL();
  if (t.GoTo(static_cast<uint32_t>(first + 1))) {
    p.page = t.NVAL();
    if (OfTheYear(t, t.DVAL())) p.summarised = t.DVAL();
  }
  if (t.GoTo(static_cast<uint32_t>(first + 2))) p.protocol = rt::AllTrim(t.SVAL());
  return p;
}

}  // namespace parac_internal

std::string_view ParacLabel(int record) {
  if (record < 1 || record > kParacRecords) return {};
  return parac_internal::kLabels[static_cast<size_t>(record - 1)];
}

PARAC::PARAC(bool shared, bool readOnly, std::string_view file)
    : data::DataTable(parac_internal::Def(), file, shared, readOnly) {}

std::string PARAC::PDEF() const { return parac_internal::Text(FieldGet("PDEF")); }
std::string PARAC::SVAL() const { return parac_internal::Text(FieldGet("SVAL")); }

rt::Date PARAC::DVAL() const {
  const db::Value v = FieldGet("DVAL");
  const auto* d = std::get_if<rt::Date>(&v);
  return d == nullptr ? rt::Date() : *d;
}

double PARAC::NVAL() const {
  const db::Value v = FieldGet("NVAL");
  const auto* n = std::get_if<double>(&v);
  return n == nullptr ? 0.0 : *n;
}

bool RepairParac(PARAC& table) {
  // The meaning of a record is its position, so the repair works by record
  // number: a hand-deleted record inside 1-26 comes back rather than letting
  // a later record slide into its place.
  while (table.LastRec() < static_cast<uint32_t>(kParacRecords)) {
    if (!table.Append() || !table.Commit()) return false;
  }
  const uint32_t last = table.LastRec();
  for (uint32_t n = 1; n <= last; ++n) {
    if (!table.GoTo(n)) return false;
    const bool keep = n <= static_cast<uint32_t>(kParacRecords);
    if (keep && table.Deleted() && !table.Recall()) return false;
    if (!keep && !table.Deleted() && !table.Delete()) return false;
    if (keep && rt::RTrim(table.PDEF()) != ParacLabel(static_cast<int>(n)) &&
        !table.PDEF(ParacLabel(static_cast<int>(n)))) {
      return false;
    }
  }
  return table.Commit();
}

int ParacAccounts::Slot(int record) {
  const auto* at = std::find(kAccountRecords.begin(), kAccountRecords.end(), record);
  return static_cast<int>(at - kAccountRecords.begin());
}

const std::string& ParacAccounts::Get(int record) const {
  return codes_[static_cast<size_t>(Slot(record))];
}

void ParacAccounts::Set(int record, std::string code) {
  const int slot = Slot(record);
  if (slot < static_cast<int>(kAccountRecords.size())) codes_[static_cast<size_t>(slot)] = std::move(code);
}

namespace parac_internal {

// The member of the run's settings that holds a record's account.
std::string* SettingOf(shell::AccountSettings& s, int record) {
  switch (record) {
    case 1: return &s.ivaV;
    case 2: return &s.ivaO;
    case 3: return &s.ivaA;
    case 4: return &s.mastroC;
    case 5: return &s.mastroF;
    case 6: return &s.mastroCas;
    case 7: return &s.ivaR;
    case 8: return &s.utilP;
    case 9: return &s.utilC;
    case 22: return &s.ivaS;
    case 23: return &s.ivaP;
    default: return nullptr;
  }
}

}  // namespace parac_internal

ParacAccounts FromSettings(const shell::AccountSettings& settings) {
  shell::AccountSettings copy = settings;
  ParacAccounts out;
  for (const int record : kAccountRecords) out.Set(record, *parac_internal::SettingOf(copy, record));
  return out;
}

void ToSettings(const ParacAccounts& accounts, shell::AccountSettings* settings) {
  for (const int record : kAccountRecords) *parac_internal::SettingOf(*settings, record) = accounts.Get(record);
}

std::optional<ParacAccounts> ReadParacAccounts(bool readOnly, bool keepBlanks) {
  PARAC t(true, readOnly);
  if (!t.IsOpen()) return std::nullopt;
  ParacAccounts out;
  const uint32_t last = t.LastRec();
  for (const int record : kAccountRecords) {
    if (static_cast<uint32_t>(record) > last || !t.GoTo(static_cast<uint32_t>(record))) continue;
    out.Set(record, keepBlanks ? t.SVAL() : rt::RTrim(t.SVAL()));
  }
  t.Close();
  return out;
}

ParacSave SaveParacAccounts(const ParacAccounts& accounts) {
  std::optional<PARAC> t;
  {
    data::QuietCheckScope quiet;
    t.emplace(false, false);
  }
  if (!t->IsOpen()) return ParacSave::kInUse;
  if (!RepairParac(*t)) return ParacSave::kWriteFailed;
  ParacAccounts trimmed;
  for (const int record : kAccountRecords) {
    std::string code = rt::RTrim(accounts.Get(record));
    if (!t->GoTo(static_cast<uint32_t>(record)) || !t->SVAL(code)) return ParacSave::kWriteFailed;
    trimmed.Set(record, std::move(code));
  }
  if (!t->Commit()) return ParacSave::kWriteFailed;
  t->Close();
  ToSettings(trimmed, &shell::Glob().accounts);
  return ParacSave::kSaved;
}

namespace parac_internal {

// The first records of the VAT registers an entry of type `kind` is
// printed in (besides the journal book, which every entry is).
std::vector<int> RegistersOf(std::string_view kind) {
  if (kind == "V" || kind == "O") return {13};
  if (kind == "A") return {16};
  if (kind == "E") return {19};
  if (kind == "P") return {24};
  if (kind == "Z") return {13, 16, 19, 24};
  return {};
}

}  // namespace parac_internal

rt::Date ULDATA(std::string_view kind, std::string_view folder) {
  PARAC t(true, true, folder);
  if (!t.IsOpen()) return {};
  rt::Date latest = parac_internal::DateOf(t, 10);
  for (const int record : parac_internal::RegistersOf(kind)) {
    latest = std::max(latest, parac_internal::DateOf(t, record));
  }
  return latest;
}

rt::Date EntriesClosedTo(std::string_view kind, std::string_view folder) {
  PARAC t(true, true, folder);
  if (!t.IsOpen()) return {};
  rt::Date latest = parac_internal::DateOf(t, 10);
  for (const int first : parac_internal::RegistersOf(kind)) {
    const RegisterProgress p = parac_internal::ProgressOf(t, first);
    latest = std::max({latest, p.date, p.summarised});
  }
  return latest;
}

bool PrintedDefinitively(const rt::Date& date, const rt::Date& printed) { return !printed.IsEmpty() && date <= printed; }

std::optional<RegisterProgress> ReadRegisterProgress(std::string_view reg, std::string_view folder) {
  const int first = parac_internal::FirstRecordOf(reg);
  if (first == 0) return std::nullopt;
  PARAC t(true, true, folder);
  if (!t.IsOpen()) return std::nullopt;
  return parac_internal::ProgressOf(t, first);
}

bool ForgetRegisterProgress(std::string_view folder) {
  PARAC t(true, false, folder);
  if (!t.IsOpen()) return false;
  bool ok = true;
  for (const std::string_view reg : {"G", "V", "A", "E", "P"}) {
    const int first = parac_internal::FirstRecordOf(reg);
    const auto from = static_cast<uint32_t>(first);
    for (uint32_t record = from; record <= from + 2 && record <= t.LastRec(); ++record) {
      ok = data::LOCKRR(t, 3, record) && t.GoTo(record) && t.DVAL(rt::Date()) && t.NVAL(0) && t.SVAL("") && ok;
    }
  }
  ok = t.Commit() && ok;
  data::UNLOCKR(t);
  return ok;
}

namespace {

// The register's three records of `t` (open for writing), made to exist and
// locked, and what they hold; nullopt when a write fails or a record is held
// by another workstation (then `refusal`, when given, says by whom). The
// caller releases the locks.
std::optional<RegisterProgress> LockProgress(PARAC& t, int first, std::string* refusal) {
  // A table that was never saved by the accounting page may be short; the
  // progress needs its records to exist.
  while (t.LastRec() < static_cast<uint32_t>(first + 2)) {
    if (!t.Append() || !t.Commit()) return std::nullopt;
  }
  for (int record = first; record <= first + 2; ++record) {
    if (!data::LOCKRR(t, 3, static_cast<uint32_t>(record))) {
      if (refusal) {
        *refusal = data::InUseMessage("L'avanzamento del registro è utilizzato da un altro operatore.", t,
                                      static_cast<uint32_t>(record));
      }
      data::UNLOCKR(t);
      return std::nullopt;
    }
  }
  return parac_internal::ProgressOf(t, first);
}

}  // namespace

std::optional<RegisterProgress> ReadRegisterProgressLocked(std::string_view reg, std::string* refusal) {
  const int first = parac_internal::FirstRecordOf(reg);
  if (first == 0) return std::nullopt;
  PARAC t(true, false);
  if (!t.IsOpen()) return std::nullopt;
  const std::optional<RegisterProgress> stored = LockProgress(t, first, refusal);
  data::UNLOCKR(t);
  return stored;
}

std::optional<RegisterProgress> WriteRegisterProgress(std::string_view reg, const RegisterProgress& progress,
                                                      std::string* refusal) {
  const int first = parac_internal::FirstRecordOf(reg);
  if (first == 0) return std::nullopt;
  PARAC t(true, false);
  if (!t.IsOpen()) return std::nullopt;
  // The three records are read and written under their locks, so that two
  // workstations recording the same register never lose one's update.
  const std::optional<RegisterProgress> locked = LockProgress(t, first, refusal);
  if (!locked) return std::nullopt;
  const RegisterProgress& stored = *locked;
  // Never backwards: a print of an earlier period keeps the later date
  // recorded (and its number), and the page count only grows.
  RegisterProgress next = progress;
  if (!stored.date.IsEmpty() && (next.date.IsEmpty() || stored.date > next.date)) {
    next.date = stored.date;
    next.protocol = stored.protocol;
  }
  next.page = std::max(stored.page, progress.page);
  next.summarised = std::max(stored.summarised, progress.summarised);
  const bool ok = t.GoTo(static_cast<uint32_t>(first)) && t.DVAL(next.date) &&
                  t.GoTo(static_cast<uint32_t>(first + 1)) && t.NVAL(next.page) && t.DVAL(next.summarised) &&
                  t.GoTo(static_cast<uint32_t>(first + 2)) && t.SVAL(next.protocol) && t.Commit();
  data::UNLOCKR(t);
  t.Close();
  if (!ok) return std::nullopt;
  return next;
}

}  // namespace settings
