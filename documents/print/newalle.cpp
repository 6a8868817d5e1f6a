/*
 * Puts a finished file into the attachment folder and records it for a document. The two steps are
 * separate: CopyToAttachments touches only the disk, NEWALLE only the records and the caller's
 * list, so NEWALLE never notices a file that is not there. Callers copy first and register only
 * after a true result.
 */
#include "documents/print/newalle.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/text.h"
#include "records/allegati.h"

namespace fs = std::filesystem;

namespace documents {

bool CopyToAttachments(const std::string& source) {
  const std::string folder = AttachmentFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path target = fs::path(folder) / fs::path(source).filename();
  const fs::path partial = target.string() + ".part";
  // Copied under a temporary name first, so a failed copy never leaves a
  // cut file under the attachment's name.
  fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
  // The clean-up below reuses ec, so the failure must be decided before it; a leftover that cannot
  // be removed is ignored.
  if (ec) {
    fs::remove(partial, ec);
    return false;
  }
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

std::vector<std::string> NEWALLE(std::string_view reference, std::string_view fileName, std::string_view comment,
                                 std::vector<std::string> list) {
  const std::string name(fileName);
  const auto listed = FILEALLE(reference);
  const bool known = std::any_of(listed.begin(), listed.end(), [&](const std::string& entry) {
    return rt::AllTrim(entry) == name || AttachmentPath(entry) == AttachmentPath(name);
  });
  if (!known) {
    const auto stored = AttachmentName('P', name);
    if (!stored || !StorableName(*stored)) {
      shell::ERROR("Il nome del documento è troppo lungo o contiene caratteri non ammessi:\rallegato non registrato.");
      return list;
    }
    DOC doc;
    const std::string text = comment.empty() ? std::string("Fattura in formato XML") : std::string(comment);
    // The reference needs at least one character, or substr(1) throws: "P000123" is stored as FILT
    // "P" and RIF "000123". The chain stops at the first field that refuses its value.
    const data::WriteResult written = data::AppendRecord(doc, [&](db::DbServer&) {
      return doc.FILT(reference.substr(0, 1)) && doc.RIF(reference.substr(1)) && doc.PATH(stored->path) &&
             doc.FILE(stored->file) && doc.COMMENT(text);
    });
    if (written != data::WriteResult::kWritten) {
      shell::ERROR("Impossibile registrare l'allegato " + name + ".");
      return list;
    }
  }
  // Reached for an already registered file too; the failures above return the list unchanged.
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  return list;
}

}  // namespace documents
