#include "documents/form/conversion_note.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "base/globals.h"
#include "base/logg.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/retry_clock.h"
#include "data/table_folders.h"
#include "documents/form/doc_texts.h"
#include "documents/form/moviform_logic.h"
#include "documents/lines/elimov.h"
#include "documents/lines/giormag.h"
#include "documents/store/entry_waiting.h"
#include "documents/store/kinds.h"
#include "items/core/qta4sede.h"
#include "items/core/qtasede.h"
#include "pdf/output_file.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/npro.h"
#include "records/nprot.h"
#include "records/number_text.h"
#include "shell/guses.h"

namespace documents::form {
namespace {

constexpr std::string_view kPrefix = "conversione";
constexpr std::string_view kSuffix = ".jrn";
constexpr std::string_view kFirstLine = "zubo+ conversione in corso 2";

std::string NotePath(uint32_t source) {
  return data::CurrentTableFolders().year + std::string(kPrefix) + std::to_string(source) + std::string(kSuffix);
}

// The conversions of this process whose note it appends to: the open note
// and the number its last write took. A note is the work of one process,
// so no other appends to it while that process lives.
struct OpenNote {
  int fd = -1;
  pid_t process = 0;  // a child started by fork holds its parent's descriptor, not its own
  uint32_t lastWrite = 0;
};

std::map<uint32_t, OpenNote>& OpenNotes() {
  static std::map<uint32_t, OpenNote> notes;
  return notes;
}

void ForgetOpenNote(uint32_t source) {
  auto& notes = OpenNotes();
  const auto it = notes.find(source);
  if (it == notes.end()) return;
  if (it->second.process == ::getpid()) ::close(it->second.fd);
  notes.erase(it);
}

// Adds one whole line to the open file `fd` in a single write, so that a
// process killed on the way leaves at most a last line cut short, which
// the reader ignores.
bool AppendLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  const ssize_t n = ::write(fd, text.data(), text.size());
  return n == static_cast<ssize_t>(text.size());
}

std::optional<ConversionNote> Parse(const std::string& path);

// The note of `source` open for appending in this process; nullptr when it
// has none (the conversion is over).
OpenNote* NoteToAppend(uint32_t source) {
  auto& notes = OpenNotes();
  if (auto it = notes.find(source); it != notes.end()) {
    if (it->second.process == ::getpid()) return &it->second;
    notes.erase(it);
  }
  const std::string path = NotePath(source);
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return nullptr;
  OpenNote note{fd, ::getpid(), 0};
  if (const std::optional<ConversionNote> n = Parse(path); n && !n->writes.empty()) note.lastWrite = n->writes.back().seq;
  return &(notes[source] = note);
}

// Appends the mark `line` to the note of `source`, which this program writes.
bool AppendMark(uint32_t source, const std::string& line) {
  OpenNote* note = NoteToAppend(source);
  return note != nullptr && AppendLine(note->fd, line);
}

// Appends one entry to the note of `source` without keeping it open (a
// repair's, whose note is not its own).
bool AppendEntry(uint32_t source, const std::string& key, const std::string& value) {
  const int fd = ::open(NotePath(source).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = AppendLine(fd, key + "=" + value);
  return ::close(fd) == 0 && ok;
}

uint32_t Number(const std::string& text) { return static_cast<uint32_t>(rt::Val(text)); }

// A field's value on one line of the note: its kind, then its text, the
// characters that would end the line or the entry escaped.
std::string Encode(const db::Value& v) {
  if (const auto* text = std::get_if<std::string>(&v)) {
    std::string out = "s";
    for (const char c : *text) {
      switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
      }
    }
    return out;
  }
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, *d);
    return "d" + std::string(buf, res.ptr);
  }
  if (const auto* date = std::get_if<rt::Date>(&v)) return "t" + rt::DTOS(*date);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "bT" : "bF";
  return "n";
}

std::optional<db::Value> Decode(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string_view body = text.substr(1);
  switch (text[0]) {
    case 's': {
      std::string out;
      for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
          out += body[i];
          continue;
        }
        const char c = body[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      }
      return out;
    }
    case 'd': {
      double d = 0;
      const auto res = std::from_chars(body.data(), body.data() + body.size(), d);
      if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return std::nullopt;
      return d;
    }
    case 't':
      return body.empty() ? rt::Date() : rt::STOD(body);
    case 'b':
      return body == "T";
    case 'n':
      return db::Value();
    default:
      return std::nullopt;
  }
}

std::vector<std::string> SplitTabs(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t tab = text.find('\t', from);
    parts.push_back(text.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return parts;
    from = tab + 1;
  }
}

// A table's file named by its folder ("anno:" the year folder, "dati:" the
// data folder), so that a workstation that reaches the share by another
// path finds it; "" for a file of neither (this workstation's work tables).
constexpr std::string_view kYearTable = "anno:";
constexpr std::string_view kDataTable = "dati:";

std::string SharedTableName(const std::string& path) {
  const data::TableFolders& f = data::CurrentTableFolders();
  if (!f.year.empty() && path.starts_with(f.year)) return std::string(kYearTable) + path.substr(f.year.size());
  if (!f.data.empty() && path.starts_with(f.data)) return std::string(kDataTable) + path.substr(f.data.size());
  return {};
}

std::string TablePath(const std::string& name) {
  const data::TableFolders& f = data::CurrentTableFolders();
  if (name.starts_with(kYearTable)) return f.year + name.substr(kYearTable.size());
  if (name.starts_with(kDataTable)) return f.data + name.substr(kDataTable.size());
  return {};
}

// A noted write's line: table, record, flags (appended, deleted before and
// after), then name, before and after of each changed field.
std::string WriteLine(const db::RecordWrite& w) {
  std::string line = w.path + "\t" + std::to_string(w.recno) + "\t" + (w.appended ? "A" : "-") +
                     (w.deletedBefore ? "*" : "-") + (w.deletedAfter ? "*" : "-");
  for (const db::RecordWrite::Change& c : w.changes) line += "\t" + c.field + "\t" + Encode(c.before) + "\t" + Encode(c.after);
  return line;
}

std::optional<ConversionNote::Write> ParseWrite(const std::string& value) {
  const std::vector<std::string> p = SplitTabs(value);
  if (p.size() < 3 || p[2].size() != 3 || (p.size() - 3) % 3 != 0) return std::nullopt;
  ConversionNote::Write w;
  w.write.path = p[0];
  w.write.recno = Number(p[1]);
  w.write.appended = p[2][0] == 'A';
  w.write.deletedBefore = p[2][1] == '*';
  w.write.deletedAfter = p[2][2] == '*';
  for (size_t i = 3; i < p.size(); i += 3) {
    const std::optional<db::Value> before = Decode(p[i + 1]), after = Decode(p[i + 2]);
    if (!before || !after) return std::nullopt;
    w.write.changes.push_back({p[i], *before, *after});
  }
  return w;
}

// A repair's target: the deleted flag, then name, value to write and value
// found of each field ("aim"); a note of an earlier version wrote names and
// values only ("target").
std::string TargetLine(const ConversionNote::Write& w) {
  std::string line = w.targetDeleted ? "*" : "-";
  for (size_t i = 0; i < w.target.size(); ++i) {
    line += "\t" + w.target[i].first + "\t" + Encode(w.target[i].second) + "\t" + Encode(w.found[i]);
  }
  return line;
}

bool ParseTarget(const std::string& value, bool withFound, ConversionNote::Write& w) {
  const std::vector<std::string> p = SplitTabs(value);
  const size_t width = withFound ? 3 : 2;
  if (p.empty() || (p.size() - 1) % width != 0) return false;
  w.hasTarget = true;
  w.targetDeleted = p[0] == "*";
  w.target.clear();
  w.found.clear();
  for (size_t i = 1; i < p.size(); i += width) {
    const std::optional<db::Value> v = Decode(p[i + 1]);
    if (!v) return false;
    w.target.emplace_back(p[i], *v);
    if (!withFound) continue;
    const std::optional<db::Value> f = Decode(p[i + 2]);
    if (!f) return false;
    w.found.push_back(*f);
  }
  return true;
}

bool NoteTarget(uint32_t source, const ConversionNote::Write& w) {
  return AppendEntry(source, "aim", std::to_string(w.seq) + "\t" + TargetLine(w));
}

// The entries of a note: those of its head, written whole ("end=" last),
// then those appended since; nullopt when the head is not whole or not one
// of ours. A last appended line cut short (no line end) is a write that
// was never announced and counts for nothing.
std::optional<std::pair<pdf::NoteEntries, pdf::NoteEntries>> ReadNote(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::pair<pdf::NoteEntries, pdf::NoteEntries> entries;
  bool head = true, first = true;
  size_t from = 0;
  for (size_t eol; (eol = text.find('\n', from)) != std::string::npos; from = eol + 1) {
    const std::string line = text.substr(from, eol - from);
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    const size_t eq = line.find('=');
    std::string key = line.substr(0, eq);
    if (head && key == "end") {
      head = false;
      continue;
    }
    (head ? entries.first : entries.second).emplace_back(std::move(key), eq == std::string::npos ? "" : line.substr(eq + 1));
  }
  if (head) return std::nullopt;
  return entries;
}

std::optional<uint32_t> Sequence(const std::string& value, std::string* rest) {
  const size_t tab = value.find('\t');
  const std::string digits = value.substr(0, tab);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  if (rest != nullptr) *rest = tab == std::string::npos ? std::string() : value.substr(tab + 1);
  return static_cast<uint32_t>(std::stoul(digits));
}

// nullopt when the note is missing, not whole or not one of ours.
std::optional<ConversionNote> Parse(const std::string& path) {
  const auto read = ReadNote(path);
  if (!read) return std::nullopt;
  const auto& [entries, appended] = *read;
  ConversionNote n;
  for (const auto& [key, value] : entries) {
    if (key == "source") {
      n.source = Number(value);
    } else if (key == "owner") {
      n.owner = value;
    } else if (key == "stato") {
      n.stato = value;
    } else if (key == "identiprot") {
      n.identiprot = value;
    } else if (key == "ordprot") {
      n.ordprot = value;
    } else if (key == "causale") {
      n.causale = value;
    } else if (key == "channel") {
      n.channel = static_cast<int>(rt::Val(value));
    } else if (key == "group") {
      n.group = value;
    } else if (key == "headers") {
      n.headersBefore = Number(value);
    } else if (key == "chain") {
      n.chainField = value;
    } else if (key == "counter") {
      const size_t tab = value.find('\t');
      if (tab == std::string::npos) return std::nullopt;
      n.counters.push_back({value.substr(0, tab), value.substr(tab + 1)});
    } else if (key == "previous") {
      n.previous = Number(value);
    } else if (key == "edit") {
      n.edit = value == "1";
    } else if (key == "created" || key == "dues") {
      n.kind = key;
    } else if (key == "line") {
      const size_t tab = value.find('\t');
      if (tab == std::string::npos) return std::nullopt;
      n.lines.push_back({Number(value.substr(0, tab)), value.substr(tab + 1)});
    }
  }
  if (n.source == 0 || n.causale.empty()) return std::nullopt;
  std::map<uint32_t, size_t> at;  // a write's place in n.writes, by its number
  for (const auto& [key, value] : appended) {
    std::string rest;
    if (key == "made") {
      n.made = Number(value);
      continue;
    }
    if (key == "abandon") {
      n.abandoning = value == "1";
      continue;
    }
    if (key == "left") {
      n.left = value == "1";
      continue;
    }
    if (key == "printed") {
      n.printed = Number(value);
      continue;
    }
    const std::optional<uint32_t> seq = Sequence(value, &rest);
    if (!seq) return std::nullopt;
    if (key == "write") {
      std::optional<ConversionNote::Write> w = ParseWrite(rest);
      if (!w) return std::nullopt;
      w->seq = *seq;
      at[*seq] = n.writes.size();
      n.writes.push_back(std::move(*w));
    } else if (key == "done" || key == "target" || key == "aim" || key == "undone") {
      const auto it = at.find(*seq);
      if (it == at.end()) return std::nullopt;
      ConversionNote::Write& w = n.writes[it->second];
      if (key == "done") {
        w.made = true;
      } else if (key == "undone") {
        w.targetMade = true;
      } else if (!ParseTarget(rest, key == "aim", w)) {
        return std::nullopt;
      }
    }
  }
  return n;
}

// The header a conversion appended and could not note any more: a record
// added since the note was written that holds the conversion's causale and
// group, or nothing yet (killed between its append and its first write).
// One that some form holds is another workstation's, at work.
uint32_t FindMade(MOVIDOC& h, const ConversionNote& n) {
  const uint32_t last = h.LastRec();
  for (uint32_t recno = n.headersBefore + 1; recno <= last; ++recno) {
    if (!h.GoTo(recno) || h.Deleted()) continue;
    const std::string causale = rt::AllTrim(h.CAUSALE());
    const bool ours = causale.empty() ? rt::AllTrim(h.IDENTIPROT()).empty()
                                      : causale == n.causale && rt::AllTrim(h.IDENTIPROT()) == rt::AllTrim(n.group);
    if (ours) return recno;
  }
  return 0;
}

std::optional<std::string> CounterValue(const std::string& type) {
  const int record = CounterRecord(type);
  NPRO counters({}, true, true);
  if (record == 0 || !counters.IsOpen() || !counters.GoTo(static_cast<uint32_t>(record))) return std::nullopt;
  return counters.N();
}

// The number a header holds from the counter of record `record` (its
// protocol, its document number, its sending number); 0 for none.
long long HeldNumber(MOVIDOC& h, int record) {
  std::string held;
  if (record == CounterRecord("1")) {
    held = h.NUMPROT();
  } else if (record == CounterRecord("15")) {
    held = h.NPROGPA();
  } else if (const std::optional<std::string> counter = DocNumberCounter(h.CAUSALE(), static_cast<int>(h.FATEL()));
             counter && CounterRecord(*counter) == record) {
    held = h.NUMDOC();
  }
  return rt::AllTrim(held).empty() ? 0 : static_cast<long long>(rt::Val(held));
}

// Whether a stored header bears `number` as the number it took from the
// counter of record `record`.
NumberInUse HeldBy(MOVIDOC& h, int record) {
  return [&h, record](long long number) {
    for (h.GoTop(); !h.Eof(); h.Skip()) {
      if (!h.Deleted() && HeldNumber(h, record) == number) return true;
    }
    return false;
  };
}

// A number a conversion took from the counter of record `record`, the
// value the counter held before (the numbers between were held by
// documents), and whether the write that took it is told made.
struct TakenNumber {
  int record = 0;
  long long number = 0;
  long long from = 0;
  bool made = false;
};

// The numbers the conversion took and still holds, the earliest first, read
// from its noted writes of the counters: a write that moved a counter up
// took its new value (the numbers it passed over are others'), one that
// moved it down gave back its old one (a refused save's). A counter the
// note names but never wrote had its number taken before its writes were
// noted: the next after the value noted, known taken only while the counter
// still stands on it.
std::vector<TakenNumber> NumbersTaken(const ConversionNote& n) {
  const NPRO table({}, true, true);
  const std::string counters = SharedTableName(table.Path());
  std::vector<TakenNumber> taken;
  std::set<int> written;
  for (const ConversionNote::Write& w : n.writes) {
    if (w.write.path != counters || w.targetMade) continue;  // an earlier repair's undo took it back
    const int record = static_cast<int>(w.write.recno);
    for (const db::RecordWrite::Change& c : w.write.changes) {
      const auto* before = std::get_if<std::string>(&c.before);
      const auto* after = std::get_if<std::string>(&c.after);
      if (rt::Upper(c.field) != "N" || before == nullptr || after == nullptr) continue;
      written.insert(record);
      const long long from = LeadingInteger(*before), to = LeadingInteger(*after);
      if (to > from) {
        taken.push_back({record, to, from, w.made});
      } else if (to < from) {
        std::erase_if(taken, [&](const TakenNumber& t) { return t.record == record && t.number == from; });
      }
    }
  }
  for (const ConversionNote::Counter& c : n.counters) {
    const int record = CounterRecord(c.type);
    const long long before = LeadingInteger(c.before);
    if (record != 0 && written.count(record) == 0) taken.push_back({record, before + 1, before, false});
  }
  return taken;
}

// The numbers the documents of conversions not yet ended (at work on a
// workstation, or left by a stopped program and undone at the next
// opening) hold from the counter of record `record`: a give-back of theirs
// may still go back over a number below them. One printed is ended, never
// given back. `h` is left on the record it stood on, whose numbers the
// caller may still be giving back.
std::set<long long> PendingNumbers(MOVIDOC& h, int record);

// A number a give-back left unused under the counter, and the numbers
// above it that others took: a gap for good when any is held by other than
// a conversion not yet ended; else closed by the give-back of those.
struct UnusedNumber {
  int record = 0;
  long long number = 0;
  bool forGood = false;
  std::vector<long long> pendingAbove;
};

// The numbers the clerk's give-backs left unused, until told.
std::vector<UnusedNumber>& UntoldUnused() {
  static std::vector<UnusedNumber> numbers;
  return numbers;
}

std::string NumberList(const std::vector<long long>& numbers) {
  std::string out;
  for (const long long n : numbers) out += (out.empty() ? "" : ", ") + std::to_string(n);
  return out;
}

// The words that tell the clerk which numbers stay unused, one line each:
// given back by the clerk (`abandoned`), first as the deletion of a
// document that is not the last numbered tells its gap.
std::vector<std::string> UnusedWords(const std::vector<UnusedNumber>& unused, bool abandoned) {
  std::vector<std::string> words;
  for (const UnusedNumber& u : unused) {
    if (!u.forGood) continue;
    if (words.empty() && abandoned) {
      words.push_back(
          "Il documento abbandonato non risulta l'ultimo protocollato,\rper cui rimarrà un vuoto nella numerazione "
          "progressiva !");
    }
    words.push_back(UnusedNumberWords(u.record, u.number));
  }
  for (const UnusedNumber& u : unused) {
    if (u.forGood) continue;
    const bool one = u.pendingAbove.size() == 1;
    words.push_back("Il n° " + std::to_string(u.number) + " per " + CounterName(u.record) +
                    " resta inutilizzato finché " +
                    (one ? "non è abbandonato anche il documento che ha preso il n° "
                         : "non sono abbandonati anche i documenti che hanno preso i n° ") +
                    NumberList(u.pendingAbove) +
                    (one ? ", in corso su un'altra postazione: se viene salvato"
                         : ", in corso su altre postazioni: se uno di essi viene salvato") +
                    ", rimarrà un vuoto nella numerazione progressiva.");
  }
  return words;
}

// The number `number` given back under the counter of record `record`, the
// numbers `above` it taken by others: unused for good when any of those is
// held by other than a conversion not yet ended.
UnusedNumber UnusedBelow(MOVIDOC& h, int record, long long number, const std::vector<long long>& above) {
  UnusedNumber u{record, number, false, {}};
  const std::set<long long> pending = PendingNumbers(h, record);
  for (const long long a : above) {
    if (pending.count(a) == 0) {
      u.forGood = true;
      break;
    }
    u.pendingAbove.push_back(a);
  }
  if (u.forGood) {
    shell::LOGG("e", "Vuoto numerazione doc. tipo " + std::to_string(record) + " n° " + std::to_string(number),
                shell::Glob().dataFolder);
  }
  return u;
}

// The numbers the conversion took and no stored header bears go back to
// their counters, each counter going back over every number at its top
// that give-backs released, so that give-backs made on several
// workstations in any order leave no gap. A number one cannot take back
// (others took numbers above it since) is released for theirs to take
// back too. The numbers that stay unused, for good or until the
// conversions above are given back, are the result.
std::vector<UnusedNumber> GiveTakenNumbersBack(MOVIDOC& h, const ConversionNote& n) {
  const std::vector<TakenNumber> taken = NumbersTaken(n);
  std::vector<UnusedNumber> unused;
  for (auto t = taken.rbegin(); t != taken.rend(); ++t) {
    const std::string type = std::to_string(t->record);
    const std::string number = std::to_string(t->number);
    // Not told made, the number is the conversion's only while the counter
    // still stands on it: one above it may be another workstation's.
    if (!t->made) {
      GiveBackIfLast(type, number, HeldBy(h, t->record));
      continue;
    }
    const std::optional<std::vector<long long>> above =
        GiveBackReleasing(type, number, t->from, HeldBy(h, t->record));
    // A counter that could not be written keeps the number: unused for good.
    if (!above) unused.push_back({t->record, t->number, true, {}});
    if (above && !above->empty()) unused.push_back(UnusedBelow(h, t->record, t->number, *above));
  }
  return unused;
}

std::string SourceName(MOVIDOC& h, uint32_t source) {
  if (!h.GoTo(source)) return "n. " + std::to_string(source);
  std::string kind = rt::RTrim(h.DCAUSAL());
  if (kind.empty()) kind = KindName(std::string(1, CausaleKind(h.CAUSALE())));
  return kind + " prot. " + rt::AllTrim(h.NUMPROT()) + " di " + rt::RTrim(h.NOME());
}

bool Same(const db::Value& a, const db::Value& b) {
  const double* x = std::get_if<double>(&a);
  const double* y = std::get_if<double>(&b);
  if (x != nullptr && y != nullptr) return rt::IsZero(*x - *y, 9);
  return a == b;
}

// How long a give-back with no wait shown waits for a record, as a record lock does.
constexpr int kUnseenWaitSeconds = 5;

GiveBackWait& InstalledGiveBackWait() {
  static GiveBackWait wait;
  return wait;
}

// Locks `recno` of `t`, at once when it is free. With `wait`, a record
// another workstation holds for its own work is waited for as every write
// waits for one: shown to the clerk, who may stop waiting, when a wait is
// installed; else for the seconds a record lock waits.
bool HoldRecord(db::DbServer& t, uint32_t recno, bool wait) {
  if (t.RLock(recno)) return true;
  if (!wait) return false;
  const GiveBackWait& shown = InstalledGiveBackWait();
  if (!shown) return data::RetryFor(kUnseenWaitSeconds, [&t, recno] { return t.RLock(recno); });
  const std::string file = std::filesystem::path(t.Path()).filename().string();
  return shown([&t, recno, &file]() -> std::optional<std::string> {
    if (t.RLock(recno)) return std::nullopt;
    return data::InUseMessage("L'abbandono attende un record dell'archivio " + file +
                                  ", utilizzato da un altro operatore.",
                              t, recno);
  });
}

// What refuses the give-back of a record of `t` held elsewhere.
std::string InUse(const db::DbServer& t, uint32_t recno, const std::string& file) {
  return data::InUseMessage("un record dell'archivio " + file + " è bloccato da un altro utente", t, recno);
}

// Holds the source's lines of the conversion `n`; "" when all are held.
std::string HoldLines(const ConversionNote& n, GIORMAG& lines, bool wait) {
  for (const ConversionNote::Line& l : n.lines) {
    if (lines.GoTo(l.recno) && !HoldRecord(lines, l.recno, wait)) {
      return data::InUseMessage("una riga del documento è bloccata da un altro utente", lines, l.recno);
    }
  }
  return {};
}

// Takes back the writes a conversion noted, the last first, field by field
// (a site's stock row by a movement, GiveSitesBack). A field that holds
// what the write left gets back what it held before. When others changed it
// since, they keep their change: a figure (stock, statistics) loses the
// write's difference if the write was made, nothing if it was only
// announced (the program stopped before it); a text stays as it is (a
// counter keeps its gap). A write announced and not told made was made when
// more of its fields hold what it wrote than what it found (a record is
// written whole or not at all); others that changed the record since by
// exactly what the write would have written leave the two alike, and the
// write counts as never made. A record the conversion appended that others
// changed since is left to them. What each undo writes is noted first,
// beside what the record held then, and told made once written: a repair
// that runs after one cut short gives back only what it still owes (nothing
// when the undo is on disk, else its difference over what others moved
// since), so that a difference is given back once and another workstation's
// sale is never undone: the last write first, each record ends as the first
// write found it, less what others moved.
class WriteUndo {
 public:
  // `wait`: a record another workstation holds is waited for (the clerk's
  // give-back) rather than refused at once (the repair, which leaves the
  // conversion noted for a later opening).
  // `shared`: the tables of other undoes held with this one (a chain's),
  // so that a record two of them write is held once.
  using Tables = std::map<std::string, std::unique_ptr<db::DbServer>>;
  WriteUndo(ConversionNote& n, MOVIDOC& h, GIORMAG& lines, bool wait = false, Tables* shared = nullptr)
      : n_(n), h_(h), lines_(lines), wait_(wait), own_(shared != nullptr ? *shared : ownTables_) {}

  // `countersApart`: the counters' writes are held but left to the caller,
  // which gives the numbers back (GiveTakenNumbersBack).
  std::string Run(bool countersApart = false) {
    // Every record to be written is held before the first write: one held
    // elsewhere leaves the work as it stands, never half undone (its new
    // header gone under rows that still name it).
    std::string failure = Hold();
    if (failure.empty()) failure = GiveSitesBack();
    const std::string counters = countersApart ? SharedTableName(NPRO({}, true, true).Path()) : std::string();
    for (size_t k = n_.writes.size(); failure.empty() && k-- > 0;) {
      if (n_.writes[k].write.path != counters && n_.writes[k].write.path != sites_) failure = One(n_.writes[k]);
    }
    Release();
    return failure;
  }

  // A site's stock row is never put back record by record: others may have
  // moved the site since (a row of ours their sales changed, one they
  // emptied and deleted, a row of theirs for the site since), and the row
  // is found by its site, not by its record. What each write moved there
  // is booked back as a stock movement at that site, before the items'
  // totals are undone (what it booked counts in the total a seed reads).
  // Every row is locked first, so that all are booked or none. Each undo
  // is noted before it is booked: a repair cut short never books it twice.
  std::string GiveSitesBack() {
    std::vector<std::tuple<ConversionNote::Write*, std::string, std::string, double>> owed;
    for (ConversionNote::Write& w : n_.writes) {
      db::DbServer* t = w.write.path == sites_ && !w.hasTarget ? Table(w.write.path) : nullptr;
      if (t == nullptr || w.write.recno > t->LastRec() || !t->GoTo(w.write.recno)) continue;
      for (const db::RecordWrite::Change& c : w.write.changes) {
        const double* before = std::get_if<double>(&c.before);
        const double* after = std::get_if<double>(&c.after);
        // Not told made, a write others changed since counts as never made.
        if (rt::Upper(c.field) != "QTA" || (!w.made && !Same(t->FieldGet(c.field), c.after))) continue;
        const double q = (before != nullptr && !w.write.deletedBefore ? *before : 0) - (after != nullptr ? *after : 0);
        const db::Value code = t->FieldGet("CODICE"), site = t->FieldGet("SEDE");
        if (!rt::IsZero(q, 3) && std::holds_alternative<std::string>(code) && std::holds_alternative<std::string>(site))
          owed.emplace_back(&w, std::get<std::string>(code), std::get<std::string>(site), q);
      }
    }
    warehouse::SiteBatch batch;
    for (const auto& [w, code, site, q] : owed) {
      if (!batch.Lock(code, site))
        return "la giacenza per sede dell'articolo " + rt::AllTrim(code) + " è bloccata da un altro utente";
    }
    for (const auto& [w, code, site, q] : owed) {
      w->hasTarget = true;
      w->targetDeleted = true;
      if (!NoteTarget(n_.source, *w)) return "la nota della conversione non può essere scritta";
      if (!batch.GiveBack(code, q, site)) {
        return "la giacenza per sede dell'articolo " + rt::AllTrim(code) + " non può essere scritta";
      }
      w->targetMade = true;
      AppendEntry(n_.source, "undone", std::to_string(w->seq));
    }
    return {};
  }

  // Locks the record of every write still to be undone (kept until
  // Release); "" when all are held.
  std::string Hold() {
    for (const ConversionNote::Write& w : n_.writes) {
      // Undone earlier, or a site's row (booked back as a movement).
      if (w.targetMade || w.write.path == sites_) continue;
      const std::string file = std::filesystem::path(w.write.path).filename().string();
      db::DbServer* t = Table(w.write.path);
      if (t == nullptr) return "l'archivio " + file + " non è disponibile";
      if (w.write.recno > t->LastRec()) continue;  // appended, never on disk
      if (!HoldRecord(*t, w.write.recno, wait_)) return InUse(*t, w.write.recno, file);
    }
    return {};
  }

  // Lets go of the records held through tables of its own: the counters,
  // say, are written again after the undo by tables of their own.
  void Release() {
    for (auto& [path, t] : own_) {
      if (t) t->Unlock();
    }
  }

 private:
  // The header and rows tables hold the repair's locks: they are used as
  // they are, so that their locks are not refused to the repair itself.
  db::DbServer* Table(const std::string& name) {
    const std::string path = TablePath(name);
    if (path.empty()) return nullptr;
    if (path == h_.Path()) return &h_;
    if (path == lines_.Path()) return &lines_;
    std::unique_ptr<db::DbServer>& t = own_[path];
    if (!t) {
      t = std::make_unique<db::DbServer>();
      if (!t->Open(path)) t.reset();
    }
    return t.get();
  }

  std::string One(ConversionNote::Write& w) {
    if (w.targetMade) return {};
    const std::string file = std::filesystem::path(w.write.path).filename().string();
    db::DbServer* t = Table(w.write.path);
    if (t == nullptr) return "l'archivio " + file + " non è disponibile";
    if (w.write.recno > t->LastRec()) return {};  // appended, never on disk
    if (!HoldRecord(*t, w.write.recno, wait_)) return InUse(*t, w.write.recno, file);
    const std::string failure = Restore(*t, w);
    return failure.empty() ? failure : failure + " (" + file + ")";
  }

  std::string Restore(db::DbServer& t, ConversionNote::Write& w) {
    if (!t.GoTo(w.write.recno)) return "un record non può essere letto";
    const bool deleted = t.Deleted();
    if (!w.hasTarget) {
      // A record is written whole or not at all: a write announced and not
      // told made (the program stopped around it) was made when more of the
      // fields it changed hold what it wrote than what it found.
      int wrote = 0, found = 0;
      for (const db::RecordWrite::Change& c : w.write.changes) {
        const db::Value now = t.FieldGet(c.field);
        wrote += Same(now, c.after);
        found += Same(now, c.before);
      }
      const bool made = w.made || wrote > found;
      std::vector<std::pair<std::string, db::Value>> values;
      bool changes = false;
      bool theirs = false;
      for (const db::RecordWrite::Change& c : w.write.changes) {
        const db::Value now = t.FieldGet(c.field);
        const bool text = std::get_if<double>(&c.after) == nullptr;
        const auto key = std::make_tuple(w.write.path, w.write.recno, rt::Upper(c.field));
        // A text others changed after a later write of ours stays theirs,
        // also when it happens to hold again what an earlier write of ours
        // left: a counter taken, given back and taken since by another
        // workstation stands on the number that workstation holds.
        if (Same(now, c.after) && !(text && textsTheirs_.count(key) != 0)) {
          values.emplace_back(c.field, c.before);
          changes = true;
          continue;
        }
        if (Same(now, c.after)) {
          theirs = true;
          continue;
        }
        // A write never made holds nothing of ours: a figure others moved
        // since is all theirs. One made and brought back to what it found
        // was brought back by others, who keep their move.
        if (!made) {
          theirs = theirs || !Same(now, c.before);
          continue;
        }
        theirs = true;
        if (text) textsTheirs_.insert(key);
        const double* before = std::get_if<double>(&c.before);
        const double* after = std::get_if<double>(&c.after);
        const double* current = std::get_if<double>(&now);
        if (before != nullptr && after != nullptr && current != nullptr) {
          const int pos = t.FieldPos(c.field);
          const int dec = pos > 0 ? t.Fields()[static_cast<size_t>(pos - 1)].dec : 0;
          values.emplace_back(c.field, rt::Round(*current + *before - *after, dec));
          changes = true;
        }
      }
      if (w.write.appended && theirs) return {};
      const bool deletedNow = deleted == w.write.deletedAfter ? w.write.deletedBefore : deleted;
      if (!changes && deletedNow == deleted) return {};
      w.hasTarget = true;
      w.targetDeleted = deletedNow;
      w.target = std::move(values);
      w.found.clear();
      for (const auto& [field, value] : w.target) w.found.push_back(t.FieldGet(field));
      if (!NoteTarget(n_.source, w)) return "la nota della conversione non può essere scritta";
    }
    // Written by a repair before this one: what others wrote since is theirs.
    if (w.targetMade) return {};
    std::vector<std::pair<std::string, db::Value>> values = w.target;
    if (!w.found.empty()) {
      // Computed by a repair cut short: written whole or not at all, the
      // undo was made when more fields hold its target than what it found;
      // not made, it gives back only its difference, over whatever others
      // moved since.
      int atTarget = 0, atFound = 0;
      for (size_t i = 0; i < values.size(); ++i) {
        const db::Value now = t.FieldGet(values[i].first);
        atTarget += Same(now, values[i].second) && !Same(now, w.found[i]);
        atFound += Same(now, w.found[i]) && !Same(now, values[i].second);
      }
      if (atTarget > atFound) return {};
      std::vector<std::pair<std::string, db::Value>> owed;
      for (size_t i = 0; i < values.size(); ++i) {
        const db::Value now = t.FieldGet(values[i].first);
        if (Same(now, w.found[i]) || Same(now, values[i].second)) {
          owed.push_back(values[i]);
          continue;
        }
        const double* target = std::get_if<double>(&values[i].second);
        const double* found = std::get_if<double>(&w.found[i]);
        const double* current = std::get_if<double>(&now);
        if (target == nullptr || found == nullptr || current == nullptr) continue;  // a text others changed stays
        const int pos = t.FieldPos(values[i].first);
        const int dec = pos > 0 ? t.Fields()[static_cast<size_t>(pos - 1)].dec : 0;
        owed.emplace_back(values[i].first, rt::Round(*current + *target - *found, dec));
      }
      values = std::move(owed);
    }
    for (const auto& [field, value] : values) {
      if (!t.FieldPut(field, value)) return "un record non può essere scritto";
    }
    const bool ok = w.targetDeleted == deleted ? t.Commit() : w.targetDeleted ? t.Delete() : t.Recall();
    if (!ok) return "un record non può essere scritto";
    w.targetMade = true;
    // Not told made, a re-run finds the undo on disk by its fields.
    AppendEntry(n_.source, "undone", std::to_string(w.seq));
    return {};
  }

  ConversionNote& n_;
  MOVIDOC& h_;
  GIORMAG& lines_;
  const bool wait_;
  Tables ownTables_;
  Tables& own_;
  const std::string sites_ = SharedTableName(warehouse::QTASEDE({}, true, true).Path());
  // Texts (table, record, field) that others changed after a write of
  // ours: the earlier writes of ours leave them as they are.
  std::set<std::tuple<std::string, uint32_t, std::string>> textsTheirs_;
};

// Undoes the conversion `n` whole, its source (and `made`, its new
// document's header, when there is one) held in `h`: what its saves and
// rows wrote first, the last write first; then the new document, the
// numbers it took, the source's lines and header; its note goes last. ""
// when undone; the reason otherwise. `unused` gets the numbers it leaves
// unused.
std::string UndoWhole(ConversionNote& n, MOVIDOC& h, GIORMAG& lines, uint32_t made, std::vector<UnusedNumber>& unused,
                      bool wait = false) {
  // A document stored since from the new one (a later conversion of it, in
  // its group, not appended by this conversion's own writes) stands on what
  // this conversion made: undone, that document would change under its own
  // save. Both stay as they are, told once; the note goes.
  std::set<uint32_t> ours{made};
  for (const ConversionNote::Write& w : n.writes) {
    if (w.write.appended && TablePath(w.write.path) == h.Path()) ours.insert(w.write.recno);
  }
  for (uint32_t recno = n.headersBefore + 1; made != 0 && recno <= h.LastRec(); ++recno) {
    if (ours.contains(recno) || !h.GoTo(recno) || h.Deleted() || rt::AllTrim(h.IDENTIPROT()) != rt::AllTrim(n.group))
      continue;
    RemoveConversionNote(n.source);
    return "il documento " + SourceName(h, recno) + " è stato fatto in seguito da quello convertito: restano come sono";
  }
  // The source's lines are held before anything is undone, as every record
  // the writes' undo touches is: the new header never goes while they name it.
  if (std::string held = HoldLines(n, lines, wait); !held.empty()) return held;
  std::string failure = WriteUndo(n, h, lines, wait).Run(true);
  if (failure.empty() && made != 0 && h.GoTo(made) && !h.Deleted() && (!h.Delete() || !h.Commit()))
    failure = "il nuovo documento non può essere eliminato";
  if (failure.empty()) unused = GiveTakenNumbersBack(h, n);
  // The source's lines lose the new protocol.
  for (const ConversionNote::Line& l : n.lines) {
    if (!failure.empty()) break;
    if (!lines.GoTo(l.recno)) continue;
    if (!lines.RLock(l.recno)) {
      failure = "una riga del documento è bloccata da un altro utente";
      break;
    }
    if (!lines.PutText(n.chainField, l.chainBefore) || !lines.Commit()) failure = "una riga non può essere scritta";
  }
  if (failure.empty()) {
    if (!h.GoTo(n.source) || !h.STATO(n.stato) || !h.IDENTIPROT(n.identiprot) || !h.ORDPROT(n.ordprot) ||
        !h.Commit())
      failure = "il documento di origine non può essere scritto";
  }
  // The note goes while the source is still held, so that no other
  // workstation undoes the conversion a second time.
  if (failure.empty() && !RemoveConversionNote(n.source)) failure = "annullata, ma la sua nota non può essere rimossa";
  return failure;
}

// Undoes the conversion of `source`. "" when undone; the reason otherwise.
// `left` when it is not to be undone now: its note is gone since it was
// listed (its work ended, or another workstation undid it), its program is
// alive, or a form holds its documents.
std::string Undo(uint32_t source, bool& left, std::vector<UnusedNumber>& unused) {
  left = true;
  MOVIDOC h;
  GIORMAG lines;
  if (!h.IsOpen() || !lines.IsOpen()) {
    left = false;
    return "archivi dei documenti non disponibili";
  }
  if (!h.RLock(source)) return {};
  // Read again under the source's lock: what was listed before it may have
  // ended or been undone since, or be another program's conversion now.
  std::optional<ConversionNote> read = ConversionNoteOf(source);
  if (!read || (shell::SessionAlive(read->owner) && !read->left)) {
    h.Unlock();
    return {};
  }
  ConversionNote& n = *read;
  if (n.edit) {
    // A document's changes never saved: given back whole, the abandon's
    // own writes first when it had begun, so that it stands as last saved.
    left = false;
    std::string failure = WriteUndo(n, h, lines).Run();
    lines.Unlock();
    // A document created and never saved goes with the numbers it took, as at its Esc.
    if (failure.empty() && n.kind == "created" && h.GoTo(source) && !h.Deleted()) {
      // It goes first: a number given back under it would be passed over as still held.
      if (!h.Delete() || !h.Commit()) failure = "il documento non può essere eliminato";
      if (failure.empty()) GiveHeaderNumbersBack(h, n.causale, n.channel);
      unused = std::exchange(UntoldUnused(), {});
    }
    if (failure.empty() && !RemoveConversionNote(source)) failure = "la sua nota non può essere rimossa";
    h.Unlock();
    return failure;
  }
  const uint32_t made = n.made != 0 ? n.made : FindMade(h, n);
  if (made != 0 && !h.RLock(made)) {
    h.Unlock();
    return {};
  }
  left = false;
  const std::string failure = UndoWhole(n, h, lines, made, unused);
  lines.Unlock();
  h.Unlock();
  return failure;
}

// A conversion whose new document was printed is never undone: it is
// ended as its final save would end it, or, refused (another workstation
// holds one of its records), left noted and told, to be ended at a later
// opening. One a later conversion of its chain started from was completed
// on the way then, whatever came of the later one: only its notes go, its
// sources and statistics never counted twice.
void EndPrinted(const ConversionNote& n, bool completedOnTheWay, ConversionRepair& report) {
  std::string failure;
  if (completedOnTheWay) {
    if (!RemoveConversionChain(n.source)) failure = "la sua nota non può essere rimossa";
  } else {
    MoviformLogic form;
    failure = form.EndPrintedConversion(n);
  }
  MOVIDOC names({}, true, true);
  const std::string printed = "Il documento " + SourceName(names, n.printed) + ", stampato prima del salvataggio";
  if (failure.empty()) {
    std::string done = printed + " finale, è stato completato come lo completa il salvataggio (F5).";
    // The form would have proposed its entry as it closed: no form closed
    // here, so the clerk is told it is not in the books yet, and the road.
    if (shell::Glob().settings.autoC && names.GoTo(n.printed) && !names.Deleted() && WaitsForEntry(names))
      done += " Non è ancora registrato in Prima Nota: si registra aprendolo e salvandolo (F5), che ne propone il "
              "movimento contabile.";
    report.done.push_back(done);
  } else {
    report.failed.push_back(printed + " finale, attende di essere completato: " + failure +
                            ". Sarà completato alla prossima apertura di un documento, quando non sarà più in uso.");
  }
}

// The sources of the conversions noted in the year folder.
std::vector<uint32_t> NotedSources() {
  std::vector<uint32_t> sources;
  const std::string& year = data::CurrentTableFolders().year;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(year, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    sources.push_back(static_cast<uint32_t>(std::stoul(digits)));
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

std::set<long long> PendingNumbers(MOVIDOC& h, int record) {
  std::set<long long> numbers;
  const uint32_t at = h.RecNo();
  for (const uint32_t source : NotedSources()) {
    const std::optional<ConversionNote> n = ConversionNoteOf(source);
    if (!n || n->edit || n->printed != 0) continue;
    const uint32_t made = n->made != 0 ? n->made : FindMade(h, *n);
    if (made == 0 || !h.GoTo(made) || h.Deleted()) continue;
    if (const long long held = HeldNumber(h, record); held != 0) numbers.insert(held);
  }
  h.GoTo(at);
  return numbers;
}

}  // namespace

bool WriteConversionNote(const ConversionNote& n) {
  pdf::NoteEntries e = {{"source", std::to_string(n.source)}, {"owner", n.owner},
                        {"stato", n.stato},                   {"identiprot", n.identiprot},
                        {"ordprot", n.ordprot},               {"causale", n.causale},
                        {"channel", std::to_string(n.channel)}, {"group", n.group},
                        {"headers", std::to_string(n.headersBefore)}, {"chain", n.chainField}};
  if (n.previous != 0) e.emplace_back("previous", std::to_string(n.previous));
  if (n.edit) e.emplace_back("edit", "1");
  if (!n.kind.empty()) e.emplace_back(n.kind, "1");
  for (const ConversionNote::Counter& c : n.counters) e.emplace_back("counter", c.type + "\t" + c.before);
  for (const ConversionNote::Line& l : n.lines) e.emplace_back("line", std::to_string(l.recno) + "\t" + l.chainBefore);
  ForgetOpenNote(n.source);
  return pdf::WriteWorkNote(NotePath(n.source), kFirstLine, e);
}

bool WriteEditNote(uint32_t recno, const std::string& causale, int channel, const std::string& kind) {
  ConversionNote n;
  n.source = recno;
  n.owner = shell::SessionIdentity();
  n.causale = causale;
  n.channel = channel;
  n.edit = true;
  n.kind = kind;
  return WriteConversionNote(n);
}

bool NoteAbandoning(uint32_t source, bool begins) { return AppendMark(source, begins ? "abandon=1" : "abandon=0"); }

bool NoteGiveBackLeft(uint32_t source) { return AppendMark(source, "left=1"); }

bool ConversionNoted(uint32_t source) {
  std::error_code ec;
  return source != 0 && std::filesystem::exists(NotePath(source), ec);
}

std::optional<ConversionNote> ConversionNoteOf(uint32_t source) {
  if (source == 0) return std::nullopt;
  return Parse(NotePath(source));
}

ConversionWrites::ConversionWrites(uint32_t source) : source_(source) {
  if (source == 0 || NoteToAppend(source) == nullptr) return;
  previous_ = db::SetWriteWatcher([this](const db::RecordWrite& w) { return Note(w); });
  previousWritten_ = db::SetWrittenWatcher([this](const std::string& path, uint32_t recno) { Made(path, recno); });
  installed_ = true;
}

ConversionWrites::~ConversionWrites() {
  if (!installed_) return;
  db::SetWriteWatcher(std::move(previous_));
  db::SetWrittenWatcher(std::move(previousWritten_));
}

db::Status ConversionWrites::Note(const db::RecordWrite& w) {
  announced_ = 0;
  const std::string name = SharedTableName(w.path);
  if (name.empty() || (w.changes.empty() && w.deletedBefore == w.deletedAfter)) return db::Status::OK();
  OpenNote* note = NoteToAppend(source_);
  if (note == nullptr) return db::Status::OK();  // the conversion is over
  ConversionNote::Write noted;
  noted.write = w;
  noted.write.path = name;
  if (AppendLine(note->fd, "write=" + std::to_string(note->lastWrite + 1) + "\t" + WriteLine(noted.write))) {
    announced_ = ++note->lastWrite;
    announcedPath_ = w.path;
    announcedRecno_ = w.recno;
    return db::Status::OK();
  }
  failed_ = true;
  return db::Status::IOError("conversion note not written");
}

void ConversionWrites::Made(const std::string& path, uint32_t recno) {
  if (announced_ == 0 || path != announcedPath_ || recno != announcedRecno_) return;
  OpenNote* note = NoteToAppend(source_);
  // Not told made, the write counts as announced only: its undo gives back
  // no more than the record shows of it.
  if (note == nullptr || !AppendLine(note->fd, "done=" + std::to_string(announced_))) failed_ = true;
  announced_ = 0;
}

RecordedWrites::RecordedWrites() {
  previous_ = db::SetWriteWatcher([this](const db::RecordWrite& w) {
    const std::string name = SharedTableName(w.path);
    if (!name.empty() && (!w.changes.empty() || w.deletedBefore != w.deletedAfter)) {
      writes_.emplace_back(w, false);
      writes_.back().first.path = name;
    }
    return db::Status::OK();
  });
  previousWritten_ = db::SetWrittenWatcher([this](const std::string& path, uint32_t recno) {
    if (!writes_.empty() && writes_.back().first.path == SharedTableName(path) && writes_.back().first.recno == recno)
      writes_.back().second = true;
  });
}

RecordedWrites::~RecordedWrites() {
  db::SetWriteWatcher(std::move(previous_));
  db::SetWrittenWatcher(std::move(previousWritten_));
}

std::vector<db::RecordWrite> RecordedWrites::Made() const {
  std::vector<db::RecordWrite> out;
  for (const auto& [w, made] : writes_) {
    if (made) out.push_back(w);
  }
  return out;
}

bool NoteWritesMade(uint32_t source, const std::vector<db::RecordWrite>& writes) {
  if (writes.empty()) return true;
  OpenNote* note = NoteToAppend(source);
  if (note == nullptr) return false;
  for (const db::RecordWrite& w : writes) {
    const uint32_t seq = note->lastWrite + 1;
    if (!AppendLine(note->fd, "write=" + std::to_string(seq) + "\t" + WriteLine(w)) ||
        !AppendLine(note->fd, "done=" + std::to_string(seq)))
      return false;
    note->lastWrite = seq;
  }
  return true;
}

bool NoteConversionMade(uint32_t source, uint32_t made) {
  OpenNote* note = NoteToAppend(source);
  return note != nullptr && AppendLine(note->fd, "made=" + std::to_string(made));
}

bool NoteConversionPrinted(uint32_t source, uint32_t made) {
  OpenNote* note = NoteToAppend(source);
  return note != nullptr && AppendLine(note->fd, "printed=" + std::to_string(made));
}

void RowsAsConversionFound(const ConversionNote& n, const std::string& lines, std::vector<RowEntry>& rows) {
  const std::string name = SharedTableName(lines);
  std::set<std::pair<uint32_t, std::string>> found;  // each line's field as its first write found it
  for (const ConversionNote::Write& w : n.writes) {
    const auto r = std::find_if(rows.begin(), rows.end(), [&w](const RowEntry& e) { return e.recno == w.write.recno; });
    if (w.write.path != name || r == rows.end()) continue;
    if (w.write.appended) r->state = 2;
    for (const db::RecordWrite::Change& c : w.write.changes) {
      const std::string field = rt::Upper(c.field);
      if (r->state == 2 || !found.insert({r->recno, field}).second) continue;
      const auto* number = std::get_if<double>(&c.before);
      if (number != nullptr && (field == "QTA" || field == "LISTUFF")) (field == "QTA" ? r->qtyOpen : r->priceOpen) = *number;
      if (const auto* text = std::get_if<std::string>(&c.before); text && field == "SCONTO") r->discOpen = rt::AllTrim(*text);
    }
    if (r->state == 0 && (r->qtyOpen != r->qtyNow || r->priceOpen != r->priceNow || r->discOpen != r->discNow))
      r->state = 4;
  }
}

bool RemoveConversionNote(uint32_t source) {
  if (source == 0) return true;
  ForgetOpenNote(source);
  const std::string path = NotePath(source);
  return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

std::vector<uint32_t> EarlierConversions(uint32_t source) {
  std::vector<uint32_t> out;
  std::set<uint32_t> seen{source};
  for (std::optional<ConversionNote> n = ConversionNoteOf(source); n && n->previous != 0;) {
    if (!seen.insert(n->previous).second) break;
    n = ConversionNoteOf(n->previous);
    if (!n || n->edit) break;
    out.push_back(n->source);
  }
  return out;
}

bool RemoveConversionChain(uint32_t source) {
  std::vector<uint32_t> chain = EarlierConversions(source);
  bool removed = true;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) removed = RemoveConversionNote(*it) && removed;
  return RemoveConversionNote(source) && removed;
}

void GiveHeaderNumbersBack(MOVIDOC& h, const std::string& causale, int channel) {
  // The counter goes back when it stands on the number, else the number is
  // released; one left unused, its counter above it or not written, is told
  // when the form lets go. A number typed ahead of the counter, or one
  // another document still holds (a duplicate the clerk confirmed), leaves
  // no hole to tell of.
  const auto giveBack = [&h](const std::string& type, const std::string& number, const NumberInUse& inUse) {
    const long long n = LeadingInteger(number);
    if (n <= 0) return;
    const int record = CounterRecord(type);
    const std::optional<std::vector<long long>> above = GiveBackReleasing(type, number, n - 1, inUse);
    if (!above) UntoldUnused().push_back({record, n, true, {}});
    if (above && !above->empty()) UntoldUnused().push_back(UnusedBelow(h, record, n, *above));
  };
  if (const std::optional<std::string> counter = DocNumberCounter(causale, channel)) {
    giveBack(*counter, rt::AllTrim(h.NUMDOC()), HeldDocNumbers(causale, h.SEZ()));
  }
  // A register number is its entry's, drawn from the register its reason
  // names; one without an entry was drawn at the document's save by an
  // earlier version, from its side's.
  const char kind = CausaleKind(causale);
  if (!rt::AllTrim(h.ORDIVA()).empty()) {
    const std::string type = rt::AllTrim(h.TIPOCAU());
    const std::optional<std::string> counter =
        !type.empty()                   ? RegisterCounter(type)
        : (kind == 'F' || kind == 'N') ? std::optional<std::string>(CausaleSide(causale) == 'V' ? "10" : "11")
                                        : std::nullopt;
    if (counter) NPROT(*counter, rt::AllTrim(h.ORDIVA()));
  }
  if (!rt::AllTrim(h.NPROGPA()).empty()) NPROT("15", rt::AllTrim(h.NPROGPA()));
  giveBack("1", rt::AllTrim(h.NUMPROT()), HeldBy(h, CounterRecord("1")));
}

std::vector<ConversionNote::Counter> CountersOf(const std::string& causale, int channel) {
  std::vector<std::string> types;
  if (const std::optional<std::string> counter = DocNumberCounter(causale, channel)) types.push_back(*counter);
  const char kind = CausaleKind(causale);
  if ((kind == 'F' || kind == 'N') && channel == 2) types.push_back("15");
  std::vector<ConversionNote::Counter> out;
  for (const std::string& type : types) {
    if (const std::optional<std::string> value = CounterValue(type)) out.push_back({type, rt::AllTrim(*value)});
  }
  return out;
}

ConversionRepair RepairPendingConversions() {
  ConversionRepair report;
  // A repair's own writes belong to no work under way.
  const db::UnwatchedWrites unwatched;
  if (data::CurrentTableFolders().year.empty()) return report;
  const std::vector<uint32_t> noted = NotedSources();
  // The conversions of a chain made in one form are undone the last first:
  // each names the one before it, whose undo would take away the document
  // the later one was made from. One whose later conversion stays noted (at
  // work, held, not undone) stays with it.
  std::map<uint32_t, uint32_t> previousOf, laterOf;
  for (const uint32_t source : noted) {
    if (const std::optional<ConversionNote> n = ConversionNoteOf(source); n && n->previous != 0) {
      previousOf[source] = n->previous;
      laterOf[n->previous] = source;
    }
  }
  const auto isNoted = [&noted](uint32_t s) { return std::binary_search(noted.begin(), noted.end(), s); };
  std::vector<uint32_t> order;
  std::set<uint32_t> placed;
  for (const uint32_t last : noted) {
    if (const auto later = laterOf.find(last); later != laterOf.end() && isNoted(later->second)) continue;
    for (uint32_t at = last; at != 0 && isNoted(at) && placed.insert(at).second;) {
      order.push_back(at);
      const auto previous = previousOf.find(at);
      at = previous == previousOf.end() ? 0 : previous->second;
    }
  }
  for (const uint32_t source : noted) {
    if (placed.insert(source).second) order.push_back(source);
  }
  const auto repairOne = [&report, &laterOf](uint32_t source) {
    const std::optional<ConversionNote> n = ConversionNoteOf(source);
    if (!n) {
      // Gone since it was listed: its work ended meanwhile.
      if (!std::filesystem::exists(NotePath(source))) return;
      report.failed.push_back("Conversione interrotta del documento n. " + std::to_string(source) +
                              ": non annullata, una sua nota non è leggibile.");
      return;
    }
    // The work of a program still running is under way, never undone; one
    // its form let go of is not.
    if (shell::SessionAlive(n->owner) && !n->left) return;
    if (n->printed != 0 && !n->edit) {
      EndPrinted(*n, laterOf.contains(source), report);
      return;
    }
    bool left = false;
    std::vector<UnusedNumber> unused;
    const std::string failure = Undo(source, left, unused);
    if (left) return;
    MOVIDOC names({}, true, true);
    const std::string name = SourceName(names, source);
    if (n->kind == "dues") {  // nothing to undo: the invoice stands as stored
      if (names.GoTo(source) && !names.Deleted()) report.done.push_back("Documento " + name + ": " + kLeftWithoutDueDates);
      return;
    }
    // What the note was of, what its undo left, what a refusal did not.
    const auto [what, done, notDone] =
        n->kind == "created" ? std::tuple("Documento interrotto ", ": annullato, non era ancora stato salvato.", ": non annullato, ")
        : n->edit  ? std::tuple("Modifiche interrotte del documento ",
                                ": annullate, il documento è tornato come all'ultimo salvataggio.", ": non annullate, ")
                   : std::tuple("Conversione interrotta del documento ", ": annullata, il documento è tornato com'era.",
                                ": non annullata, ");
    if (failure.empty()) {
      std::string told = what + name + done;
      for (const std::string& w : UnusedWords(unused, false)) told += " " + w;
      report.done.push_back(told);
    } else {
      report.failed.push_back(what + name + (failure.starts_with("annullata") ? ": " : notDone) + failure + ".");
    }
  };
  std::set<uint32_t> stays;
  for (const uint32_t source : order) {
    if (const auto later = laterOf.find(source); later != laterOf.end() && stays.count(later->second) != 0) {
      stays.insert(source);
      continue;
    }
    repairOne(source);
    // Whatever leaves the note on disk keeps the earlier conversions of its chain.
    if (ConversionNoted(source)) stays.insert(source);
  }
  return report;
}

void SetGiveBackWait(GiveBackWait wait) { InstalledGiveBackWait() = std::move(wait); }

void RepairConversionsOnOpening() {
  const ConversionRepair r = RepairPendingConversions();
  shell::ShowRepairOutcome(r.done, r.failed);
}

std::string GiveConversionBack(uint32_t source, MOVIDOC& h, GIORMAG& lines) {
  // The give-back's own writes belong to no work under way.
  const db::UnwatchedWrites unwatched;
  std::optional<ConversionNote> read = ConversionNoteOf(source);
  if (!read || read->edit) return {};  // nothing of a conversion noted: nothing it wrote
  ConversionNote& n = *read;
  const uint32_t made = n.made != 0 ? n.made : FindMade(h, n);
  if (!HoldRecord(h, source, true) || (made != 0 && !HoldRecord(h, made, true)))
    return "un documento è bloccato da un altro utente";
  std::vector<UnusedNumber> unused;
  const std::string failure = UndoWhole(n, h, lines, made, unused, true);
  std::vector<UnusedNumber>& untold = UntoldUnused();
  untold.insert(untold.end(), unused.begin(), unused.end());
  return failure;
}

void TellNumbersLeftUnused() {
  const std::vector<UnusedNumber> untold = std::exchange(UntoldUnused(), {});
  if (untold.empty()) return;
  std::string text;
  for (const std::string& w : UnusedWords(untold, true)) text += (text.empty() ? "" : "\r") + w;
  shell::WARNING(text);
}

std::string HoldConversionsBack(const std::vector<uint32_t>& sources, MOVIDOC& h, GIORMAG& lines) {
  // One set of tables for the whole chain: a record two of its conversions
  // wrote (a counter, a stock figure) is held once, not refused to itself.
  WriteUndo::Tables tables;
  std::string refused;
  for (const uint32_t source : sources) {
    std::optional<ConversionNote> read = ConversionNoteOf(source);
    if (!read || read->edit) continue;
    ConversionNote& n = *read;
    const uint32_t made = n.made != 0 ? n.made : FindMade(h, n);
    for (const uint32_t header : {n.source, made}) {
      if (header != 0 && refused.empty() && !HoldRecord(h, header, true))
        refused = data::InUseMessage("un documento è bloccato da un altro utente", h, header);
    }
    if (refused.empty()) refused = HoldLines(n, lines, true);
    if (refused.empty()) refused = WriteUndo(n, h, lines, true, &tables).Hold();
    if (!refused.empty()) break;
  }
  for (auto& [path, t] : tables) {
    if (t) t->Unlock();
  }
  return refused;
}

std::string ConversionPendingOn(uint32_t recno) {
  if (recno == 0) return {};
  for (const uint32_t source : NotedSources()) {
    const std::optional<ConversionNote> n = ConversionNoteOf(source);
    // A form at work on a document's rows holds its records: the deletion
    // is refused for that, as for any document in use. A stopped one's
    // changes wait for their give-back as a conversion does.
    if (n && n->edit && !n->abandoning && shell::SessionAlive(n->owner)) continue;
    bool ours = source == recno || (n && n->made == recno);
    if (!ours && n && !n->edit && n->made == 0 && recno > n->headersBefore) {
      MOVIDOC h({}, true, true);
      ours = h.IsOpen() && FindMade(h, *n) == recno;
    }
    if (!ours) continue;
    MOVIDOC names({}, true, true);
    return "Il documento " + SourceName(names, recno) +
           " fa parte di una conversione non conclusa (in corso su una postazione, o interrotta e non ancora "
           "annullata): non può essere eliminato ora.";
  }
  return {};
}

bool DeleteDocument(data::DataTable& doc, std::string_view cls, std::string_view side, std::string_view kind) {
  const uint32_t recno = doc.RecNo();
  RepairConversionsOnOpening();
  if (const std::string pending = ConversionPendingOn(recno); !pending.empty()) {
    shell::WARNING(pending);
    return false;
  }
  // A document the repair took back (the new one of a conversion undone) is gone already.
  if (!doc.GoTo(recno) || doc.Deleted()) return true;
  return ELIMOV(doc, cls, side, kind);
}

}  // namespace documents::form
