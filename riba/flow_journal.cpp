/*
 * Turns a FlowJournal into a list of key/value entries and back, and finds the notes still on
 * disk. WriteFlowJournal and RemoveFlowJournal build the path from the flow number through the
 * same helper, so the number alone links a note to its removal. PendingFlowJournals goes the other
 * way: it picks files by name, parses each and takes the flow from the entries, not from the file
 * name. The writer and Parse share the key names and the order of the fields in a due entry, so a
 * change to one needs the same change in the other.
 */
#include "riba/flow_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "data/table_folders.h"
#include "pdf/output_file.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace riba {
namespace {

constexpr std::string_view kPrefix = "ribaflusso";
constexpr std::string_view kSuffix = ".jrn";
constexpr std::string_view kFirstLine = "zubo+ flusso in corso 1";

std::string JournalPath(const std::string& flow) {
  // The folder is joined with no separator, so it must already end in one. Trimming lets a padded
  // flow number reach the same note.
  return data::CurrentTableFolders().year + std::string(kPrefix) + rt::AllTrim(flow) + std::string(kSuffix);
}

std::string KindText(FlowJournal::Kind kind) {
  switch (kind) {
    case FlowJournal::Kind::kIssue: return "issue";
    case FlowJournal::Kind::kRecall: return "recall";
    case FlowJournal::Kind::kDelete: return "delete";
    case FlowJournal::Kind::kOutcome: return "outcome";
  }
  return {};
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) out.push_back(part);
  // getline yields no last field after a closing separator: "7;A;;;" would give four parts, and
  // this adds the empty fifth.
  if (!text.empty() && text.back() == sep) out.emplace_back();
  return out;
}

// nullopt when the note is not whole or not one of ours.
std::optional<FlowJournal> Parse(const std::string& path) {
  const std::optional<pdf::NoteEntries> entries = pdf::ReadWorkNote(path, kFirstLine);
  if (!entries) return std::nullopt;
  FlowJournal j;
  bool kind = false;
  // Due entries pile up in their order in the note; for other keys a repeat overwrites, and an
  // unknown key is skipped.
  for (const auto& [key, value] : *entries) {
    if (key == "kind") {
      kind = true;
      if (value == "issue") {
        j.kind = FlowJournal::Kind::kIssue;
      } else if (value == "recall") {
        j.kind = FlowJournal::Kind::kRecall;
      } else if (value == "delete") {
        j.kind = FlowJournal::Kind::kDelete;
      } else if (value == "outcome") {
        j.kind = FlowJournal::Kind::kOutcome;
      } else {
        return std::nullopt;
      }
    } else if (key == "flow") {
      j.flow = value;
    } else if (key == "mode") {
      j.mode = value;
    } else if (key == "file") {
      j.file = value;
    } else if (key == "bank") {
      j.bank = value;
    } else if (key == "charges") {
      j.charges = rt::Val(value);
    } else if (key == "identity") {
      j.identity = value;
    } else if (key == "due") {
      const std::vector<std::string> v = Split(value, ';');
      // Five fields are required; year and part are optional.
      if (v.size() < 5 || v.size() > 7) return std::nullopt;
      j.dues.push_back({static_cast<uint32_t>(rt::Val(v[0])), v[1], v[2], v[3], v[4], v.size() >= 6 ? v[5] : "",
                        v.size() == 7 ? v[6] : ""});
    }
  }
  // Since kind defaults to kIssue, the flag keeps a note without one from passing as an issue.
  if (!kind || rt::AllTrim(j.flow).empty()) return std::nullopt;
  return j;
}

}  // namespace

bool WriteFlowJournal(const FlowJournal& journal) {
  pdf::NoteEntries e = {{"kind", KindText(journal.kind)}, {"flow", journal.flow}, {"mode", journal.mode}};
  if (!journal.file.empty()) e.emplace_back("file", journal.file);
  if (!journal.bank.empty()) e.emplace_back("bank", journal.bank);
  // Zero is left out and reads back as the default.
  if (journal.charges != 0) e.emplace_back("charges", rt::AllTrim(rt::Str(journal.charges, 15, 2)));
  if (!journal.identity.empty()) e.emplace_back("identity", journal.identity);
  for (const FlowJournal::Due& d : journal.dues) {
    // A part forces the year field out even when empty, to stay seventh: "12;P;;;X;;50.00".
    e.emplace_back("due", std::to_string(d.recno) + ";" + d.rbok + ";" + d.flowBefore + ";" + d.protriBefore + ";" +
                              d.protri + (d.year.empty() && d.part.empty() ? "" : ";" + d.year) +
                              (d.part.empty() ? "" : ";" + d.part));
  }
  return pdf::WriteWorkNote(JournalPath(journal.flow), kFirstLine, e);
}

bool RemoveFlowJournal(const std::string& flow) {
  const std::string path = JournalPath(flow);
  // A note already gone counts as removed.
  return std::remove(path.c_str()) == 0 || errno == ENOENT;
}

std::vector<FlowJournal> PendingFlowJournals() { return PendingFlowJournals(data::CurrentTableFolders().year); }

std::vector<FlowJournal> PendingFlowJournals(const std::string& yearFolder) {
  std::vector<FlowJournal> out;
  if (yearFolder.empty()) return out;
  std::error_code ec;
  // With ec, a folder that can't be opened gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(yearFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) continue;
    if (std::optional<FlowJournal> j = Parse(entry.path().string())) out.push_back(std::move(*j));
  }
  // Compared as numbers, so flow 9 comes before 10.
  std::sort(out.begin(), out.end(),
            [](const FlowJournal& a, const FlowJournal& b) { return rt::Val(a.flow) < rt::Val(b.flow); });
  return out;
}

}  // namespace riba
