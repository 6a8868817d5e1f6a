#include "documents/form/conversion_note.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/msgbox.h"
#include "data/table_folders.h"
#include "documents/form/doc_texts.h"
#include "documents/lines/giormag.h"
#include "documents/store/kinds.h"
#include "pdf/output_file.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "records/npro.h"
#include "records/nprot.h"

namespace documents::form {
namespace {

constexpr std::string_view kPrefix = "conversione";
constexpr std::string_view kSuffix = ".jrn";
constexpr std::string_view kFirstLine = "zubo+ conversione in corso 1";

std::string NotePath(uint32_t source) {
  return data::CurrentTableFolders().year + std::string(kPrefix) + std::to_string(source) + std::string(kSuffix);
}

uint32_t Number(const std::string& text) { return static_cast<uint32_t>(rt::Val(text)); }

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

// Undoes one conversion. "" when undone; the reason otherwise, and
// `held` when a form still holds its documents (not an error: the work
// is under way there).
std::string Undo(const ConversionNote& n, bool& held) {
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
  std::string failure;
  // The new document first, then the numbers it took.
  if (made != 0 && h.GoTo(made) && !h.Deleted() && (!h.Delete() || !h.Commit()))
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
  return Parse(NotePath(source));
}

bool NoteConversionMade(uint32_t source, uint32_t made) {
  std::optional<ConversionNote> n = ConversionNoteOf(source);
  if (!n) return false;
  n->made = made;
  return WriteConversionNote(*n);
}

bool RemoveConversionNote(uint32_t source) {
  const std::string path = NotePath(source);
  return std::remove(path.c_str()) == 0 || errno == ENOENT;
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
  const std::string& year = data::CurrentTableFolders().year;
  if (year.empty()) return report;
  std::vector<ConversionNote> notes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(year, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    if (std::optional<ConversionNote> n = Parse(entry.path().string())) notes.push_back(std::move(*n));
  }
  for (const ConversionNote& n : notes) {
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
