// Attached files: the DOC table records which file belongs to which record
// (a reference: kind letter + the record's key), with a comment. Files of
// kind "P" (documents, journal entries) live in the year's "doc/" folder;
// other kinds are links to a file anywhere the user chose.
//
// Contract:
// - A kind "P" name never leaves the attachment folder: a name is resolved
//   (separators turned to "/", "." and ".." folded) and refused when it
//   lands outside; it is stored relative to the folder.
// - Attachments are opened only as documents through the desktop's viewer
//   (the message sink), never run: programs, scripts and desktop launchers
//   are refused, and so is a file that no longer exists.
// - Editing an existing attachment holds its record lock while the dialog
//   is open; a record held by another workstation is not changed.
#ifndef ZUBO_RECORDS_ALLEGATI_H_
#define ZUBO_RECORDS_ALLEGATI_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datatable.h"
#include "data/strufilapp.h"

namespace documents {

class DOC : public data::DataTable {
 public:
  explicit DOC(std::string_view file = {}, bool shared = true, bool readOnly = false)
      : data::DataTable(*data::FindTable("DOC"), file, shared, readOnly) {}

  std::string FILT() const { return Text("FILT"); }
  bool FILT(std::string_view v) { return PutText("FILT", v); }
  std::string RIF() const { return Text("RIF"); }
  bool RIF(std::string_view v) { return PutText("RIF", v); }
  std::string PATH() const { return Text("PATH"); }
  bool PATH(std::string_view v) { return PutText("PATH", v); }
  std::string FILE() const { return Text("FILE"); }
  bool FILE(std::string_view v) { return PutText("FILE", v); }
  std::string COMMENT() const { return Text("COMMENT"); }
  bool COMMENT(std::string_view v) { return PutText("COMMENT", v); }
};

// Every function below works on the year folder `yearFolder` ("" the
// working year's): its DOC table and its attachment folder, so that a form
// showing another year's record finds that year's attachments.

// The year's attachment folder, ending "/".
std::string AttachmentFolder(std::string_view yearFolder = {});

// A file text split into a folder (ending "/", "" for the attachment
// folder) and a name. `strip` true: the shown form (a name in the
// attachment folder alone, else the text). false: the PATH + FILE part of a
// lookup key (folder padded to 128, then the name).
std::string DOCPAT(std::string_view fileText, bool strip, std::string_view yearFolder = {});

// Every attachment whose reference begins with `reference`: its folder and
// name joined, in index order.
std::vector<std::string> FILEALLE(std::string_view reference, std::string_view yearFolder = {});

// Where a typed or chosen file text of an attachment of `kind` is stored:
// {PATH, FILE}. Kind "P": inside the attachment folder only (nullopt
// otherwise), PATH empty and FILE relative to it. Other kinds: the folder of
// the file (empty when in the attachment folder) and its name.
struct StoredName {
  std::string path;
  std::string file;
};
std::optional<StoredName> AttachmentName(char kind, std::string_view fileText, std::string_view yearFolder = {});

// Whether `name` can be stored whole: PATH at most 128 and FILE at most 64
// characters, every one of them in the tables' code page. Any other name
// would be cut or changed on the way to the record and lead to no file.
bool StorableName(const StoredName& name);

// The full path of a listed entry (as FILEALLE gives it).
std::string AttachmentPath(std::string_view entry, std::string_view yearFolder = {});

// Opens a listed attachment in the desktop's viewer; refuses (the user told)
// a missing file and anything that would run.
bool OpenAttachment(std::string_view entry, std::string_view yearFolder = {});

// What the attachment dialog gives back.
struct DocFileResult {
  bool saved = false;
  bool deleted = false;
  std::string path;
  std::string file;
  std::string comment;
};
// What the dialog is opened with: the file text as shown, the comment, the
// reference (for a new attachment its kind letter alone), the year folder
// ("" the working year's).
struct DocFileRequest {
  std::string fileText;
  std::string comment;
  std::string reference;
  std::string yearFolder;
};
using DocFileDialog = std::function<DocFileResult(const DocFileRequest&)>;

// GESALLE: edits the attachment `fileText` of `reference` (a new one when
// empty or not found) through `dialog`, then writes what it gave back.
void GESALLE(std::string_view reference, std::string_view fileText, const DocFileDialog& dialog,
             std::string_view yearFolder = {});

}  // namespace documents

#endif  // ZUBO_RECORDS_ALLEGATI_H_
