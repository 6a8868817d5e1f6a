#include "documents/form/conversion_note.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "base/msgbox.h"
#include "data/table_folders.h"
#include "documents/form/doc_texts.h"
#include "documents/lines/giormag.h"
#include "documents/store/kinds.h"
#include "pdf/output_file.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/npro.h"
#include "records/nprot.h"

namespace documents::form {
namespace {

constexpr std::string_view kPrefix = "conversione";
constexpr std::string_view kSuffix = ".jrn";
constexpr std::string_view kFirstLine = "zubo+ conversione in corso 1";

// Each record write of a conversion has a small note of its own beside the
// conversion's, numbered in the order of the writes: a long save adds one
// note a write instead of writing a growing one again each time.
constexpr std::string_view kWriteFirstLine = "zubo+ scrittura di una conversione 1";

std::string NotePath(uint32_t source) {
  return data::CurrentTableFolders().year + std::string(kPrefix) + std::to_string(source) + std::string(kSuffix);
}

std::string WritePath(uint32_t source, uint32_t seq) {
  return data::CurrentTableFolders().year + std::string(kPrefix) + std::to_string(source) + "-" +
         std::to_string(seq) + std::string(kSuffix);
}

// The write notes of the conversion of `source`, by number.
std::map<uint32_t, std::string> WriteFiles(uint32_t source) {
  std::map<uint32_t, std::string> files;
  const std::string start = std::string(kPrefix) + std::to_string(source) + "-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data::CurrentTableFolders().year, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(start) || !name.ends_with(kSuffix)) continue;
    const std::string digits = name.substr(start.size(), name.size() - start.size() - kSuffix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    files[static_cast<uint32_t>(std::stoul(digits))] = entry.path().string();
  }
  return files;
}

// The number the last write of each conversion took in this process.
std::map<uint32_t, uint32_t>& LastWrite() {
  static std::map<uint32_t, uint32_t> last;
  return last;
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

std::string TargetLine(const ConversionNote::Write& w) {
  std::string line = w.targetDeleted ? "*" : "-";
  for (const auto& [field, value] : w.target) line += "\t" + field + "\t" + Encode(value);
  return line;
}

bool ParseTarget(const std::string& value, ConversionNote::Write& w) {
  const std::vector<std::string> p = SplitTabs(value);
  if (p.empty() || (p.size() - 1) % 2 != 0) return false;
  w.hasTarget = true;
  w.targetDeleted = p[0] == "*";
  w.target.clear();
  for (size_t i = 1; i < p.size(); i += 2) {
    const std::optional<db::Value> v = Decode(p[i + 1]);
    if (!v) return false;
    w.target.emplace_back(p[i], *v);
  }
  return true;
}

bool WriteNotedWrite(uint32_t source, const ConversionNote::Write& w) {
  pdf::NoteEntries e = {{"write", WriteLine(w.write)}};
  if (w.hasTarget) e.emplace_back("target", TargetLine(w));
  return pdf::WriteWorkNote(WritePath(source, w.seq), kWriteFirstLine, e);
}

// nullopt when the note is not whole or not one of ours.
std::optional<ConversionNote> Parse(const std::string& path) {
  const std::optional<pdf::NoteEntries> entries = pdf::ReadWorkNote(path, kFirstLine);
  if (!entries) return std::nullopt;
  ConversionNote n;
  for (const auto& [key, value] : *entries) {
    if (key == "source") {
      n.source = Number(value);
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
    } else if (key == "made") {
      n.made = Number(value);
    } else if (key == "chain") {
      n.chainField = value;
    } else if (key == "counter") {
      const size_t tab = value.find('\t');
      if (tab == std::string::npos) return std::nullopt;
      n.counters.push_back({value.substr(0, tab), value.substr(tab + 1)});
    } else if (key == "line") {
      const size_t tab = value.find('\t');
      if (tab == std::string::npos) return std::nullopt;
      n.lines.push_back({Number(value.substr(0, tab)), value.substr(tab + 1)});
    }
  }
  if (n.source == 0 || n.causale.empty()) return std::nullopt;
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

// Whether a stored header bears `number` as the number it took from the
// counter `type`.
bool NumberInUse(MOVIDOC& h, const std::string& type, const std::string& number) {
  const double wanted = rt::Val(number);
  for (h.GoTop(); !h.Eof(); h.Skip()) {
    if (h.Deleted()) continue;
    const std::string causale = h.CAUSALE();
    const char kind = CausaleKind(causale);
    std::string held;
    if (type == "10" || type == "11") {
      if ((kind == 'F' || kind == 'N') && (CausaleSide(causale) == 'V') == (type == "10")) held = h.ORDIVA();
    } else if (type == "15") {
      held = h.NPROGPA();
    } else if (DocNumberCounter(causale, static_cast<int>(h.FATEL())) == type) {
      held = h.NUMDOC();
    }
    if (!rt::AllTrim(held).empty() && rt::Val(held) == wanted) return true;
  }
  return false;
}

// The numbers the new document took and no stored header bears go back to
// their counters. A number is the conversion's when its counter moved on by
// one from the value noted and no document holds it; a counter that moved
// further was taken from by others meanwhile and keeps its gap, as an
// abandoned document leaves one.
void GiveTakenNumbersBack(MOVIDOC& h, const ConversionNote& n) {
  for (const ConversionNote::Counter& c : n.counters) {
    const std::optional<std::string> now = CounterValue(c.type);
    if (!now || rt::Val(*now) != rt::Val(c.before) + 1 || NumberInUse(h, c.type, *now)) continue;
    NPROT(c.type, rt::AllTrim(*now));
  }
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

// Takes back the writes a conversion noted, the last first, field by
// field. A field that holds what the write left gets back what it held
// before; one that still holds that (never written, or already undone) is
// left; one others changed since keeps their change, a figure less the
// write's difference (stock, statistics), a text as it is (a counter keeps
// its gap). A record the conversion appended that others changed since is
// left to them. What each undo writes is noted first and written again by a
// repair that runs after one cut short, so that a difference is given back
// once: the last write first, each record ends as the first write found it.
class WriteUndo {
 public:
  WriteUndo(ConversionNote& n, MOVIDOC& h, GIORMAG& lines) : n_(n), h_(h), lines_(lines) {}

  std::string Run() {
    for (size_t k = n_.writes.size(); k-- > 0;) {
      const std::string failure = One(n_.writes[k]);
      if (!failure.empty()) return failure;
    }
    return {};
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
    const std::string file = std::filesystem::path(w.write.path).filename().string();
    db::DbServer* t = Table(w.write.path);
    if (t == nullptr) return "l'archivio " + file + " non è disponibile";
    if (w.write.recno > t->LastRec()) return {};  // appended, never on disk
    if (!t->RLock(w.write.recno)) return "un record dell'archivio " + file + " è bloccato da un altro utente";
    std::string failure = Restore(*t, w);
    if (t != &h_ && t != &lines_) t->Unlock();
    return failure.empty() ? failure : failure + " (" + file + ")";
  }

  std::string Restore(db::DbServer& t, ConversionNote::Write& w) {
    if (!t.GoTo(w.write.recno)) return "un record non può essere letto";
    const bool deleted = t.Deleted();
    if (!w.hasTarget) {
      std::vector<std::pair<std::string, db::Value>> values;
      bool changes = false;
      bool theirs = false;
      for (const db::RecordWrite::Change& c : w.write.changes) {
        const db::Value now = t.FieldGet(c.field);
        if (Same(now, c.after)) {
          values.emplace_back(c.field, c.before);
          changes = true;
          continue;
        }
        if (Same(now, c.before)) continue;
        theirs = true;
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
      if (!WriteNotedWrite(n_.source, w)) return "la nota della conversione non può essere scritta";
    }
    for (const auto& [field, value] : w.target) {
      if (!t.FieldPut(field, value)) return "un record non può essere scritto";
    }
    const bool ok = w.targetDeleted == deleted ? t.Commit() : w.targetDeleted ? t.Delete() : t.Recall();
    return ok ? std::string() : "un record non può essere scritto";
  }

  ConversionNote& n_;
  MOVIDOC& h_;
  GIORMAG& lines_;
  std::map<std::string, std::unique_ptr<db::DbServer>> own_;
};

// Undoes one conversion. "" when undone; the reason otherwise, and
// `held` when a form still holds its documents (not an error: the work
// is under way there).
std::string Undo(ConversionNote& n, bool& held) {
  held = false;
  MOVIDOC h;
  GIORMAG lines;
  if (!h.IsOpen() || !lines.IsOpen()) return "archivi dei documenti non disponibili";
  if (!h.RLock(n.source)) {
    held = true;
    return {};
  }
  const uint32_t made = n.made != 0 ? n.made : FindMade(h, n);
  if (made != 0 && !h.RLock(made)) {
    h.Unlock();
    held = true;
    return {};
  }
  // What the saves and rows wrote first, the last write first; then the
  // new document, the numbers it took, the source's lines and header.
  std::string failure = WriteUndo(n, h, lines).Run();
  if (failure.empty() && made != 0 && h.GoTo(made) && !h.Deleted() && (!h.Delete() || !h.Commit()))
    failure = "il nuovo documento non può essere eliminato";
  if (failure.empty()) GiveTakenNumbersBack(h, n);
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
  lines.Unlock();
  if (failure.empty()) {
    if (!h.GoTo(n.source) || !h.STATO(n.stato) || !h.IDENTIPROT(n.identiprot) || !h.ORDPROT(n.ordprot) ||
        !h.Commit())
      failure = "il documento di origine non può essere scritto";
  }
  h.Unlock();
  return failure;
}

}  // namespace

bool WriteConversionNote(const ConversionNote& n) {
  pdf::NoteEntries e = {{"source", std::to_string(n.source)}, {"stato", n.stato},
                        {"identiprot", n.identiprot},         {"ordprot", n.ordprot},
                        {"causale", n.causale},               {"channel", std::to_string(n.channel)},
                        {"group", n.group},                   {"headers", std::to_string(n.headersBefore)},
                        {"made", std::to_string(n.made)},     {"chain", n.chainField}};
  for (const ConversionNote::Counter& c : n.counters) e.emplace_back("counter", c.type + "\t" + c.before);
  for (const ConversionNote::Line& l : n.lines) e.emplace_back("line", std::to_string(l.recno) + "\t" + l.chainBefore);
  return pdf::WriteWorkNote(NotePath(n.source), kFirstLine, e);
}

std::optional<ConversionNote> ConversionNoteOf(uint32_t source) {
  if (source == 0) return std::nullopt;
  std::optional<ConversionNote> n = Parse(NotePath(source));
  if (!n) return std::nullopt;
  for (const auto& [seq, path] : WriteFiles(source)) {
    const std::optional<pdf::NoteEntries> entries = pdf::ReadWorkNote(path, kWriteFirstLine);
    if (!entries) return std::nullopt;
    std::optional<ConversionNote::Write> w;
    for (const auto& [key, value] : *entries) {
      if (key == "write") {
        w = ParseWrite(value);
        if (!w) return std::nullopt;
      } else if (key == "target" && (!w || !ParseTarget(value, *w))) {
        return std::nullopt;
      }
    }
    if (!w) return std::nullopt;
    w->seq = seq;
    n->writes.push_back(std::move(*w));
  }
  return n;
}

ConversionWrites::ConversionWrites(uint32_t source) : source_(source) {
  if (source == 0 || !std::filesystem::exists(NotePath(source))) return;
  const std::map<uint32_t, std::string> files = WriteFiles(source);
  LastWrite()[source] = files.empty() ? 0 : files.rbegin()->first;
  previous_ = db::SetWriteWatcher([this](const db::RecordWrite& w) { return Note(w); });
  installed_ = true;
}

ConversionWrites::~ConversionWrites() {
  if (installed_) db::SetWriteWatcher(std::move(previous_));
}

db::Status ConversionWrites::Note(const db::RecordWrite& w) {
  const std::string name = SharedTableName(w.path);
  if (name.empty() || (w.changes.empty() && w.deletedBefore == w.deletedAfter)) return db::Status::OK();
  if (!std::filesystem::exists(NotePath(source_))) return db::Status::OK();  // the conversion is over
  ConversionNote::Write noted;
  noted.write = w;
  noted.write.path = name;
  noted.seq = ++LastWrite()[source_];
  if (WriteNotedWrite(source_, noted)) return db::Status::OK();
  failed_ = true;
  return db::Status::IOError("conversion note not written");
}

bool NoteConversionMade(uint32_t source, uint32_t made) {
  std::optional<ConversionNote> n = ConversionNoteOf(source);
  if (!n) return false;
  n->made = made;
  return WriteConversionNote(*n);
}

bool RemoveConversionNote(uint32_t source) {
  if (source == 0) return true;
  // The conversion's own note first: once it is gone its write notes count
  // for nothing, and any left by a stop here go with the next conversion
  // of the same document.
  const std::string path = NotePath(source);
  const bool gone = std::remove(path.c_str()) == 0 || errno == ENOENT;
  if (gone) {
    for (const auto& [seq, file] : WriteFiles(source)) std::remove(file.c_str());
  }
  return gone;
}

void GiveHeaderNumbersBack(MOVIDOC& h, const std::string& causale, int channel) {
  const std::optional<std::string> counter = DocNumberCounter(causale, channel);
  if (counter && !rt::AllTrim(h.NUMDOC()).empty()) NPROT(*counter, rt::AllTrim(h.NUMDOC()));
  const char kind = CausaleKind(causale);
  if ((kind == 'F' || kind == 'N') && !rt::AllTrim(h.ORDIVA()).empty()) {
    NPROT(CausaleSide(causale) == 'V' ? "10" : "11", rt::AllTrim(h.ORDIVA()));
  }
  if (!rt::AllTrim(h.NPROGPA()).empty()) NPROT("15", rt::AllTrim(h.NPROGPA()));
}

std::vector<ConversionNote::Counter> CountersOf(const std::string& causale, int channel) {
  std::vector<std::string> types;
  if (const std::optional<std::string> counter = DocNumberCounter(causale, channel)) types.push_back(*counter);
  const char kind = CausaleKind(causale);
  if (kind == 'F' || kind == 'N') {
    types.push_back(CausaleSide(causale) == 'V' ? "10" : "11");
    if (channel == 2) types.push_back("15");
  }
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
  const std::string& year = data::CurrentTableFolders().year;
  if (year.empty()) return report;
  std::vector<ConversionNote> notes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(year, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    const std::optional<ConversionNote> main = Parse(entry.path().string());
    if (!main) continue;  // a write note, or a note not whole
    std::optional<ConversionNote> n = ConversionNoteOf(main->source);
    if (!n) {
      report.failed.push_back("Conversione interrotta del documento n. " + std::to_string(main->source) +
                              ": non annullata, una sua nota non è leggibile.");
      continue;
    }
    notes.push_back(std::move(*n));
  }
  for (ConversionNote& n : notes) {
    bool held = false;
    const std::string failure = Undo(n, held);
    if (held) continue;
    MOVIDOC names({}, true, true);
    const std::string what = "Conversione interrotta del documento " + SourceName(names, n.source);
    if (!failure.empty()) {
      report.failed.push_back(what + ": non annullata, " + failure + ".");
    } else if (RemoveConversionNote(n.source)) {
      report.done.push_back(what + ": annullata, il documento è tornato com'era.");
    } else {
      report.failed.push_back(what + ": annullata, ma la sua nota non può essere rimossa.");
    }
  }
  return report;
}

void RepairConversionsOnOpening() {
  const ConversionRepair r = RepairPendingConversions();
  auto join = [](const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\r") + l;
    return text;
  };
  if (!r.done.empty()) shell::IMSG(join(r.done));
  if (!r.failed.empty()) shell::WARNING(join(r.failed));
}

}  // namespace documents::form
