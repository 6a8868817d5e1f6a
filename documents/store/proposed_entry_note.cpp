/*
 * Keeps one small text file in the data folder for each standing proposal and, at a later start,
 * turns those of ended sessions into messages. NoteProposedEntry returns the path that its caller
 * hands to DropProposedEntryNote once the proposal is answered. EntriesLeftByEndedPrograms finds
 * what remains by file name, and the owner, folder and recno entries are all that passes from one
 * run to the next.
 */
#include "documents/store/proposed_entry_note.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/folders.h"
#include "base/globals.h"
#include "documents/store/entry_waiting.h"
#include "documents/store/kinds.h"
#include "documents/store/movidoc.h"
#include "pdf/output_file.h"
#include "shell/guses.h"

namespace documents {
namespace {

constexpr std::string_view kFirstLine = "zubo+ movimento contabile proposto";
// Prefix and suffix both build the name and select files in the scan; after a change to either,
// notes already on disk would no longer be found.
constexpr std::string_view kPrefix = "movimento_proposto_";
constexpr std::string_view kSuffix = ".txt";

// A missing key gives the same empty text as an empty value, so callers need one test for both.
std::string Entry(const pdf::NoteEntries& entries, std::string_view key) {
  for (const auto& [k, v] : entries) {
    if (k == key) return v;
  }
  return {};
}

// What a note tells, "" nothing: the document it names, when that still
// waits for its entry.
std::string Told(const pdf::NoteEntries& note) {
  const std::string recno = Entry(note, "recno");
  // A record number, never more digits than one can have (a damaged note
  // tells nothing rather than stopping the start).
  if (recno.empty() || recno.size() > 9 || recno.find_first_not_of("0123456789") != std::string::npos) return {};
  MOVIDOC h(Entry(note, "folder"), true, true);
  // At most nine digits get here, and 999999999 fits in uint32_t, so stoul cannot throw and the
  // cast loses nothing.
  if (!h.IsOpen() || !h.GoTo(static_cast<uint32_t>(std::stoul(recno))) || h.Eof() || h.Deleted() ||
      !WaitsForEntry(h)) {
    return {};
  }
  const std::string list = CausaleSide(h.CAUSALE()) == 'A' ? "Acquisti" : "Vendite";
  return WaitingDocumentText(h) +
         " non è nei registri contabili: il programma si è chiuso mentre ne era proposto il movimento contabile, "
         "che non è stato registrato. Si registra da 'Documenti > " + list +
         "', aprendolo (F3) e salvandolo (F5), che ne propone il movimento contabile.";
}

}  // namespace

std::string NoteProposedEntry(const std::string& folder, uint32_t recno) {
  const std::string& data = shell::Glob().dataFolder;
  if (data.empty()) return {};
  // One note per proposal: two of one document may stand at once.
  static std::atomic<unsigned> proposals{0};
  const std::string owner = shell::SessionIdentity();
  std::string name = owner + "_" + std::to_string(++proposals);
  // The identity may hold characters such as ":", so "host:12" with counter 3 becomes "host_12_3".
  // The note itself keeps the owner unaltered, because SessionAlive is asked with it later.
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  const std::string path = shell::WithSlash(data) + std::string(kPrefix) + name + std::string(kSuffix);
  if (!pdf::WriteWorkNote(path, kFirstLine, {{"owner", owner}, {"folder", folder}, {"recno", std::to_string(recno)}}))
    return {};
  return path;
}

void DropProposedEntryNote(const std::string& path) {
  if (path.empty()) return;
  // With an error code, remove reports a failure or an absent file without throwing.
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

std::vector<std::string> EntriesLeftByEndedPrograms() {
  std::vector<std::string> told;
  const std::string& data = shell::Glob().dataFolder;
  if (data.empty()) return told;
  std::vector<std::string> notes;
  std::error_code ec;
  // A folder that cannot be opened yields an empty walk. Paths are collected first, so no file is
  // removed during the iteration.
  for (const auto& file : std::filesystem::directory_iterator(data, ec)) {
    const std::string name = file.path().filename().string();
    if (name.starts_with(kPrefix) && name.ends_with(kSuffix)) notes.push_back(file.path().string());
  }
  // Directory order is unspecified; sorting makes the order of the messages repeatable.
  std::sort(notes.begin(), notes.end());
  for (const std::string& path : notes) {
    // A note cut short by its program's end holds nothing to tell.
    const std::optional<pdf::NoteEntries> note = pdf::ReadWorkNote(path, kFirstLine);
    if (note && shell::SessionAlive(Entry(*note, "owner"))) continue;
    if (note) {
      if (std::string text = Told(*note); !text.empty()) told.push_back(std::move(text));
    }
    // Also reached when there was nothing to tell, so notes of documents entered meanwhile go too.
    DropProposedEntryNote(path);
  }
  return told;
}

}  // namespace documents
