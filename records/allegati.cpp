/*
 * Keeps the DOC table, which ties files to records, and opens the files listed there. A file text
 * is first turned into the stored pair of folder and name, and that pair, padded behind the
 * reference, is the key by which a record is found again. GESALLE runs an edit from lookup and
 * lock through the dialog to the write, while OpenAttachment takes an entry listed by FILEALLE
 * through its checks to the viewer. Both judge whether a name lies in the attachment folder with
 * the same helper, on resolved paths.
 */
#include "records/allegati.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/messages.h"
#include "platform/rt/text.h"

namespace documents {
namespace {

namespace fs = std::filesystem;

// Reference and path are padded to these widths in the lookup key, so the file name starts at
// offset 25 + 128 = 153. They have to agree with the fields behind the FRIF index.
constexpr int kReferenceWidth = 25;
constexpr int kPathWidth = 128;
constexpr size_t kFileWidth = 64;
constexpr char kMissing[] = "Il documento è stato cancelato o rimosso dalla posizione di origine !";

std::string Slashes(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string Lower(std::string text) {
  // tolower() is undefined for negative values, which accented letters would give where char is
  // signed; hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The folder part of a file text, separator included, and its name.
std::pair<std::string, std::string> Split(std::string_view text) {
  // Both separators count, so "C:\dati\x.pdf" gives "C:\dati\" and "x.pdf". Without a separator
  // the folder is empty.
  const size_t cut = text.find_last_of("/\\");
  if (cut == std::string_view::npos) return {"", std::string(text)};
  return {std::string(text.substr(0, cut + 1)), std::string(text.substr(cut + 1))};
}

// A path with "." and ".." folded and links resolved where they exist.
fs::path Resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  // When the file system cannot answer, the path is still folded as text, so a result is always
  // returned.
  if (ec) p = fs::path(path).lexically_normal();
  return p;
}

// The path of `full` inside the attachment folder, or nullopt outside it.
std::optional<std::string> Inside(const std::string& full, std::string_view yearFolder) {
  // Both sides are resolved before they are compared; otherwise a link anywhere in the data
  // folder's own path would make inside files look outside.
  const fs::path folder = Resolved(AttachmentFolder(yearFolder));
  const fs::path relative = Resolved(full).lexically_relative(folder);
  const std::string text = relative.generic_string();
  // "." is the folder itself and not a file in it. With the folder /d/2024/doc, the file /d/2024/x
  // gives "../x" and is refused.
  if (relative.empty() || text == "." || text.starts_with("..") || relative.is_absolute()) return std::nullopt;
  return text;
}

// Something the desktop would run rather than show.
bool IsProgram(const std::string& path) {
  static constexpr std::array<std::string_view, 18> kRun = {
      ".desktop", ".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".pif", ".lnk",
      ".sh",      ".run", ".bin", ".appimage", ".jar", ".py", ".pl", ".vbs", ".ps1"};
  // The extension is compared in lower case, so "AVVIO.EXE" is caught too.
  const std::string extension = Lower(fs::path(path).extension().string());
  if (std::find(kRun.begin(), kRun.end(), extension) != kRun.end()) return true;
  std::ifstream in(path, std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  // gcount() limits the view to the bytes really read: a file shorter than four bytes is compared
  // as it is, and one that cannot be read matches nothing.
  const std::string_view start(head, static_cast<size_t>(in.gcount()));
  return start.starts_with("\x7f" "ELF") || start.starts_with("#!") || start.starts_with("MZ");
}

std::string Key(std::string_view reference, std::string_view path, std::string_view file) {
  return rt::PadR(reference, kReferenceWidth) + rt::PadR(path, kPathWidth) + std::string(file);
}

bool SeekKey(DOC& doc, const std::string& key) {
  doc.SetOrder("FRIF");
  // Trailing blanks are cut on both sides. The whole key is compared again after the seek, so a
  // record that merely begins with the wanted text does not count as found.
  const std::string wanted = rt::RTrim(key);
  return doc.Seek(db::Value(wanted)) && !doc.Eof() &&
         rt::RTrim(doc.FILT() + doc.RIF() + doc.PATH() + doc.FILE()) == wanted;
}

// Positions on the record of a listed entry. A file in a folder below the
// attachment folder is stored with an empty PATH and its relative name in
// FILE, so the folder part of the entry is not always the stored PATH:
// the stored form is tried first, then the text split as it stands (names
// stored by earlier versions).
bool SeekListed(DOC& doc, std::string_view reference, std::string_view fileText, std::string_view yearFolder) {
  const char kind = reference.empty() ? ' ' : reference[0];
  if (const std::optional<StoredName> name = AttachmentName(kind, fileText, yearFolder)) {
    if (SeekKey(doc, Key(reference, name->path, name->file))) return true;
  }
  return SeekKey(doc, rt::PadR(reference, kReferenceWidth) + DOCPAT(fileText, false, yearFolder));
}

}  // namespace

std::string AttachmentFolder(std::string_view yearFolder) {
  // The folder is joined as plain text, so yearFolder must end with a separator.
  return (yearFolder.empty() ? shell::Glob().yearFolder : std::string(yearFolder)) + "doc/";
}

std::string DOCPAT(std::string_view fileText, bool strip, std::string_view yearFolder) {
  const std::string text = rt::AllTrim(fileText);
  const auto [folder, name] = Split(text);
  if (strip) {
    // Just the attachment folder itself is dropped, whatever its case or kind of slash; a file in
    // "doc/sub/" keeps its full text.
    return !folder.empty() && Lower(Slashes(folder)) == Lower(AttachmentFolder(yearFolder)) ? name : text;
  }
  // The padding puts the name at the same offset as in Key(), so this text can follow a padded
  // reference directly.
  return rt::PadR(folder, kPathWidth) + name;
}

std::vector<std::string> FILEALLE(std::string_view reference, std::string_view yearFolder) {
  std::vector<std::string> out;
  DOC doc(yearFolder, true, true);
  // An empty reference gives an empty list, rather than a scope without a limit.
  if (!doc.IsOpen() || !doc.SetOrder("FRIF") || reference.empty()) return out;
  doc.OrderScope(db::DbServer::kTop, db::Value(std::string(reference)));
  doc.OrderScope(db::DbServer::kBottom, db::Value(std::string(reference)));
  // PATH is trimmed before the join: an empty one would otherwise put its padding in front of the
  // name.
  for (doc.GoTop(); !doc.Eof(); doc.Skip()) out.push_back(rt::RTrim(doc.PATH()) + rt::RTrim(doc.FILE()));
  return out;
}

std::optional<StoredName> AttachmentName(char kind, std::string_view fileText, std::string_view yearFolder) {
  const std::string text = Slashes(rt::AllTrim(fileText));
  if (text.empty()) return std::nullopt;
  // A text without a leading "/" is taken from the attachment folder, so "sub\nota.txt" becomes
  // "sub/nota.txt" below it.
  const std::string full = text.starts_with("/") ? text : AttachmentFolder(yearFolder) + text;
  const std::optional<std::string> inside = Inside(full, yearFolder);
  if (inside) return StoredName{"", *inside};
  if (kind == 'P') return std::nullopt;
  // Links are not followed here: a file outside is stored under the path the user chose, with just
  // "." and ".." folded.
  const fs::path p = fs::path(full).lexically_normal();
  return StoredName{p.parent_path().generic_string() + "/", p.filename().string()};
}

bool StorableName(const StoredName& name) {
  std::string bytes;
  // The conversion is run for its verdict alone; the converted bytes are not used.
  return rt::Len(name.path) <= static_cast<size_t>(kPathWidth) && rt::Len(name.file) <= kFileWidth &&
         rt::Utf8ToCp1252Exact(name.path, &bytes) && rt::Utf8ToCp1252Exact(name.file, &bytes);
}

std::string AttachmentPath(std::string_view entry, std::string_view yearFolder) {
  const std::string text = Slashes(rt::AllTrim(entry));
  return text.starts_with("/") ? text : AttachmentFolder(yearFolder) + text;
}

bool OpenAttachment(std::string_view entry, std::string_view yearFolder) {
  if (rt::AllTrim(entry).empty()) return false;
  const std::string path = AttachmentPath(entry, yearFolder);
  // A name stored without its folder lies in the attachment folder; one
  // that leads out of it (a record written by an older program) is not
  // followed.
  if (!Slashes(rt::AllTrim(entry)).starts_with("/") && !Inside(path, yearFolder)) {
    shell::WARNING("Il documento '" + rt::AllTrim(entry) +
                   "' non si trova nella cartella degli allegati:\rnon viene aperto.");
    return false;
  }
  std::error_code ec;
  // The form with an error code returns false instead of throwing, and a folder is refused here as
  // well.
  if (!fs::is_regular_file(path, ec)) {
    shell::WARNING(kMissing);
    return false;
  }
  // This check has to come before the viewer call, because the desktop may run a file it is
  // handed.
  if (IsProgram(path)) {
    shell::WARNING("Il documento '" + fs::path(path).filename().string() +
                   "' è un programma:\rper sicurezza non viene aperto.");
    return false;
  }
  if (rt::Messages().OpenInViewer(path)) return true;
  shell::WARNING("Impossibile aprire il file " + path + "\rNon è installato un programma per visualizzarlo.");
  return false;
}

void GESALLE(std::string_view reference, std::string_view fileText, const DocFileDialog& dialog,
             std::string_view yearFolder) {
  DOC doc(yearFolder);
  if (!doc.IsOpen() || reference.empty()) return;
  const char kind = reference[0];
  DocFileRequest request;
  // Number of the record locked before the dialog opens; 0 stands for a new attachment.
  uint32_t held = 0;
  if (!rt::AllTrim(fileText).empty() && SeekListed(doc, reference, fileText, yearFolder)) {
    // Locking first means a second user is turned away before typing anything.
    if (!data::LOCKR(doc, 5)) {
      shell::WARNING("L'allegato è aperto da un altro utente,\rnon è possibile effettuare alcuna modifica !");
      return;
    }
    held = doc.RecNo();
    request = {DOCPAT(fileText, true, yearFolder), rt::RTrim(doc.COMMENT()), std::string(reference),
               std::string(yearFolder)};
  } else {
    // An entry that was given but not found also lands here and is treated as new.
    request = {"", "", std::string(1, kind), std::string(yearFolder)};
  }
  const DocFileResult result = dialog(request);
  // A kind "P" name is judged again where it is written, whatever handed it
  // back; removing a record (even one stored badly long ago) is always allowed.
  const bool outside =
      kind == 'P' && !result.deleted && (!result.path.empty() || !AttachmentName(kind, result.file, yearFolder));
  // A removal skips this check, so a record with an unfit name can still be deleted.
  if (result.saved && !result.deleted && !outside && !result.file.empty() &&
      !StorableName({result.path, result.file})) {
    shell::ERROR("Il nome del documento è troppo lungo o contiene caratteri non ammessi:\rallegato non registrato.");
  } else if (result.saved && !outside && !result.file.empty()) {
    // The record is looked up by the name the dialog gave back, which need not be the one it was
    // opened with.
    const std::string key = Key(reference, result.path, result.file);
    if (SeekKey(doc, key)) {
      const uint32_t recno = doc.RecNo();
      // The record held since before the dialog needs no second lock; a different one must be
      // locked before it is changed.
      if (recno == held || data::LOCKRR(doc, 5, recno)) {
        doc.GoTo(recno);
        if (result.deleted) {
          doc.Delete();
        } else {
          doc.COMMENT(result.comment);
        }
        doc.Commit();
      } else {
        shell::WARNING("L'allegato è aperto da un altro utente,\rnon è possibile effettuare alcuna modifica !");
      }
    } else if (!result.deleted) {
      // The key letter goes into FILT and the rest into RIF: "P         7" is stored as "P" and "
      // 7".
      const std::string rif = std::string(reference.substr(1));
      const data::WriteResult written = data::AppendRecord(doc, [&](db::DbServer&) {
        return doc.FILT(std::string(1, kind)) && doc.RIF(rif) && doc.PATH(result.path) && doc.FILE(result.file) &&
               doc.COMMENT(result.comment);
      });
      if (written != data::WriteResult::kWritten) shell::ERROR("Impossibile registrare l'allegato.");
    }
  }
  // Reached on each path that opened the dialog, so the lock taken before it does not outlive the
  // edit.
  data::UNLOCKR(doc);
}

}  // namespace documents
