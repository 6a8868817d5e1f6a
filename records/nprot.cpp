#include "records/nprot.h"

#include <filesystem>
#include <iterator>
#include <set>

#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "pdf/output_file.h"
#include "platform/rt/text.h"
#include "records/npro.h"
#include "records/number_text.h"

namespace documents {
namespace {

constexpr unsigned kLockSeconds = 15;
// How many of the numbers taken above a number given back are named.
constexpr size_t kAboveTold = 100;

// Named by what it numbers: the counter's record number read as a protocol
// number would send the clerk looking for a document.
std::string Failed(int record) { return "Assegnazione fallita: " + CounterName(record) + " non è disponibile."; }

// The counter table standing on `record`, locked; null (the user told)
// when it cannot be opened, found or locked.
std::unique_ptr<NPRO> LockedCounter(int record) {
  auto table = std::make_unique<NPRO>();
  if (!table->IsOpen()) return nullptr;  // the open check has told the user
  if (record < 1 || static_cast<uint32_t>(record) > table->LastRec() || !table->GoTo(record) || table->Eof() ||
      !data::LOCKR(*table, kLockSeconds)) {
    shell::ERROR(Failed(record));
    return nullptr;
  }
  return table;
}

int WidthOf(const NPRO& table) {
  const int width = static_cast<int>(table.LEN());
  return width > 0 ? width : static_cast<int>(table.Blank("N").size());
}

bool WriteValue(NPRO& table, int record, std::string_view value) {
  if (table.N(value) && table.Commit()) return true;
  shell::ERROR(Failed(record));
  return false;
}

// The numbers below a counter that give-backs released (numbers of
// documents given up before they were kept, the counter standing above
// them then): a file beside the counters for each counter that has any,
// read and written only under the counter's lock. A number at or above
// the counter is no longer one of them: the counter went back under it
// some other way (a value written into it, a rebuild), and it may be
// handed out again. A folder of an earlier version has none.
constexpr std::string_view kReleasedKind = "zubo+ numeri restituiti 1";

class Released {
 public:
  Released(const NPRO& table, int record, long long counter)
      : path_((std::filesystem::path(table.Path()).parent_path() / ("npro" + std::to_string(record) + ".resi"))
                  .string()) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    if (const std::optional<pdf::NoteEntries> entries = pdf::ReadWorkNote(path_, kReleasedKind)) {
      for (const auto& [key, value] : *entries) {
        const long long n = LeadingInteger(value);
        if (key == "n" && n > 0) numbers_.insert(n);
      }
    }
    const auto stale = numbers_.lower_bound(counter);
    changed_ = stale != numbers_.end();
    numbers_.erase(stale, numbers_.end());
  }

  bool Has(long long n) const { return numbers_.count(n) != 0; }

  void Add(long long n) { changed_ = numbers_.insert(n).second || changed_; }

  // `n` is a document's again (typed by hand, or its document deleted):
  // no give-back goes back over it.
  void Remove(long long n) { changed_ = numbers_.erase(n) != 0 || changed_; }

  // The value a counter standing on `value` goes back to over the numbers
  // released below it that `inUse` does not name, each no longer released.
  long long Below(long long value, const NumberInUse& inUse) {
    while (value > 0 && numbers_.erase(value) != 0) {
      changed_ = true;
      if (inUse && inUse(value)) break;
      --value;
    }
    return value;
  }

  // Writes what changed. A number whose release cannot be written stays
  // unused; one left in the file once the counter went back over it is
  // dropped at the next reading, never handed out twice.
  void Keep() {
    if (!changed_) return;
    if (numbers_.empty()) {
      std::error_code ec;
      std::filesystem::remove(path_, ec);
      return;
    }
    pdf::NoteEntries entries;
    for (const long long n : numbers_) entries.emplace_back("n", std::to_string(n));
    pdf::WriteWorkNote(path_, kReleasedKind, entries);
  }

 private:
  std::string path_;
  std::set<long long> numbers_;
  bool changed_ = false;
};

}  // namespace

std::string CounterName(int record) {
  static const char* const kNames[] = {
      "il protocollo generale",
      "la numerazione degli ordini ai fornitori",
      "la numerazione degli ordini dei clienti",
      "la numerazione dei documenti di trasporto",
      "la numerazione delle fatture di vendita",
      "la numerazione delle note di credito",
      "la numerazione dei codici articolo",
      "la numerazione delle scritture di apertura e chiusura",
      "la numerazione del libro giornale",
      "la numerazione del registro IVA vendite",
      "la numerazione del registro IVA acquisti",
      "la numerazione del registro dei corrispettivi",
      "la numerazione delle commesse",
      "la numerazione degli statini",
      "la numerazione degli invii delle fatture elettroniche",
      "la numerazione delle fatture alla Pubblica Amministrazione",
      "la numerazione delle vendite al banco",
      "la numerazione dei documenti di vendita al banco",
  };
  constexpr int kNamed = static_cast<int>(std::size(kNames));
  if (record >= 1 && record <= kNamed) return kNames[record - 1];
  if (record > kNamed && record <= kCounterCount) {
    return "la numerazione dei documenti di vendita al banco della serie " + std::to_string(record - kNamed);
  }
  return "il contatore " + std::to_string(record);
}

std::string UnusedNumberWords(int record, long long number) {
  return "Resta inutilizzato il n° " + std::to_string(number) + " per " + CounterName(record) + ".";
}

std::optional<std::string> RegisterCounter(std::string_view tipocau) {
  if (tipocau == "V") return "10";
  if (tipocau == "A") return "11";
  if (tipocau == "E") return "12";
  return std::nullopt;
}

int CounterRecord(std::string_view type) {
  const long long n = LeadingInteger(type);
  if (n != 0) return n >= 1 && n <= kCounterCount ? static_cast<int>(n) : 0;
  if (type == "AO") return 2;
  if (type == "VO") return 3;
  if (type == "VD") return 4;
  if (type == "VF") return 5;
  if (type == "VN") return 6;
  return 0;
}

namespace {

// The record of the counter `type`; 0, the user told, for none.
int KnownRecord(std::string_view type) {
  const int record = CounterRecord(type);
  if (record == 0) shell::ERROR("Contatore '" + std::string(type) + "' inesistente: nessun numero assegnato.");
  return record;
}

std::optional<std::string> TakeOrGiveBack(std::string_view type, std::string_view number, const NumberInUse& inUse) {
  const int record = KnownRecord(type);
  if (record == 0) return std::nullopt;
  const std::unique_ptr<NPRO> table = LockedCounter(record);
  if (!table) return std::nullopt;
  const long long current = LeadingInteger(rt::RTrim(table->N()));
  const int width = WidthOf(*table);
  Released released(*table, record, current);
  std::optional<std::string> result;
  bool gap = false;
  if (number.empty()) {
    long long next = current + 1;
    while (inUse && inUse(next)) ++next;
    result = RightAligned(next, width);
    if (!result) {
      shell::ERROR("Il contatore " + std::to_string(record) + " ha raggiunto il massimo di " + std::to_string(width) +
                   " cifre:\rnessun numero assegnato.");
    } else if (!WriteValue(*table, record, *result)) {
      result.reset();
    } else {
      released.Keep();
    }
  } else if (LeadingInteger(number) == current) {
    result = RightAligned(released.Below(current - 1, inUse), width);
    if (result && !WriteValue(*table, record, *result)) result.reset();
    if (result) released.Keep();
  } else {
    result = std::string(number);
    const long long given = LeadingInteger(number);
    gap = record >= 4 && record <= 6 && !(inUse && (given > current || inUse(given)));
    // The number of a document deleted below the counter is not handed out
    // again, though a give-back had released it before the document took it.
    released.Remove(given);
    released.Keep();
  }
  data::UNLOCKR(*table);
  if (gap) {
    shell::LOGG("e", "Vuoto numerazione doc. tipo " + std::string(type) + " n° " + rt::AllTrim(number),
                shell::Glob().dataFolder);
    shell::WARNING(
        "Il documento eliminato non risulta l'ultimo protocollato,\rper cui rimarrà un vuoto nella numerazione "
        "progressiva !");
  }
  return result;
}

}  // namespace

std::optional<std::string> NPROT(std::string_view type, std::string_view number) {
  return TakeOrGiveBack(type, number, {});
}

std::optional<std::string> NPROT(std::string_view type, const NumberInUse& inUse) {
  return TakeOrGiveBack(type, {}, inUse);
}

std::optional<std::string> NPROT(std::string_view type, std::string_view number, const NumberInUse& inUse) {
  return TakeOrGiveBack(type, number, inUse);
}

bool GiveBackIfLast(std::string_view type, std::string_view number, const NumberInUse& inUse) {
  const int record = CounterRecord(type);
  const long long given = LeadingInteger(number);
  if (record == 0 || given <= 0) return false;
  const std::unique_ptr<NPRO> table = LockedCounter(record);
  if (!table) return false;
  bool lowered = false;
  if (LeadingInteger(rt::RTrim(table->N())) == given && !(inUse && inUse(given))) {
    Released released(*table, record, given);
    const std::optional<std::string> value = RightAligned(released.Below(given - 1, inUse), WidthOf(*table));
    lowered = value && WriteValue(*table, record, *value);
    if (lowered) released.Keep();
  }
  data::UNLOCKR(*table);
  return lowered;
}

std::optional<std::vector<long long>> GiveBackReleasing(std::string_view type, std::string_view number, long long from,
                                                        const NumberInUse& inUse) {
  const int record = KnownRecord(type);
  if (record == 0) return std::nullopt;
  const std::unique_ptr<NPRO> table = LockedCounter(record);
  if (!table) return std::nullopt;
  const long long current = LeadingInteger(rt::RTrim(table->N()));
  const long long given = LeadingInteger(number);
  Released released(*table, record, current);
  std::vector<long long> above;
  bool ok = true;
  if (given <= 0 || given > current || (inUse && inUse(given))) {
    // Not the counter's to take back: nothing below it to release.
  } else if (given == current) {
    long long back = given - 1;
    while (back > from && inUse && inUse(back)) --back;
    const std::optional<std::string> value = RightAligned(released.Below(back, inUse), WidthOf(*table));
    ok = value && WriteValue(*table, record, *value);
  } else {
    released.Add(given);
    for (long long n = given + 1; n <= current && above.size() < kAboveTold; ++n) {
      if (!released.Has(n)) above.push_back(n);
    }
  }
  if (ok) released.Keep();
  data::UNLOCKR(*table);
  if (!ok) return std::nullopt;
  return above;
}

CounterHold::CounterHold(std::string_view type) {
  record_ = KnownRecord(type);
  if (record_ == 0) return;
  table_ = LockedCounter(record_);
  if (table_) last_ = LeadingInteger(rt::RTrim(table_->N()));
}

void CounterHold::Stored(std::string_view number) {
  if (!table_) return;
  Released released(*table_, record_, last_);
  released.Remove(LeadingInteger(number));
  released.Keep();
}

CounterHold::~CounterHold() {
  if (table_) data::UNLOCKR(*table_);
}

bool FPROT(std::string_view type, std::string_view value) {
  const long long record = LeadingInteger(type);
  if (record < 1 || record > kCounterCount) {
    shell::ERROR("Contatore '" + std::string(type) + "' inesistente.");
    return false;
  }
  const std::unique_ptr<NPRO> table = LockedCounter(static_cast<int>(record));
  if (!table) return false;
  const bool ok = WriteValue(*table, static_cast<int>(record), value);
  data::UNLOCKR(*table);
  return ok;
}

std::optional<int> CounterWidth(int record) {
  NPRO table({}, true, true);
  if (!table.IsOpen() || record < 1 || static_cast<uint32_t>(record) > table.LastRec() || !table.GoTo(record)) {
    return std::nullopt;
  }
  return static_cast<int>(table.LEN());
}

bool SetCounterWidth(int record, int width) {
  const std::unique_ptr<NPRO> table = LockedCounter(record);
  if (!table) return false;
  const std::optional<std::string> value = RightAligned(LeadingInteger(table->N()), width);
  const bool ok = value && table->LEN(width) && WriteValue(*table, record, *value);
  if (!value) shell::ERROR(Failed(record));
  data::UNLOCKR(*table);
  return ok;
}

}  // namespace documents
