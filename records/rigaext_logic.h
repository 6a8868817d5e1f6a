// The headless side of the extended description dialog: opens the extension
// of one row key, holds its lock while the dialog is open, and saves the
// text typed.
//
// Contract:
// - Opening on a key with an extension shows its DEXT and locks the record
//   (5 s); when another workstation holds it the text is shown, saving is
//   refused and LockedElsewhere() says so, so the dialog can tell the user.
// - Saving a key without extension appends one (Appended() true, its record
//   number in AppendedRecno(), for the caller's undo); with one, it
//   rewrites DEXT exactly as typed (an empty text included). A blank key
//   stores nothing. Lines are kept with CR LF as the table stores them.
// - The table handed in is not owned; without one the logic opens EXTRIG.
//   Every lock it took is released when it is destroyed.
#ifndef ZUBO_RECORDS_RIGAEXT_LOGIC_H_
#define ZUBO_RECORDS_RIGAEXT_LOGIC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/db/dbserver.h"

namespace documents {

class RigaExtEdit {
 public:
  // `table`: null, or an open table with NRIGA and DEXT whose controlling
  // order is on NRIGA (the job-order composition extension).
  RigaExtEdit(db::DbServer* table, std::string key, std::string_view code, std::string_view description);
  ~RigaExtEdit();
  RigaExtEdit(const RigaExtEdit&) = delete;
  RigaExtEdit& operator=(const RigaExtEdit&) = delete;

  // "[" + trimmed code + "] " + description without trailing blanks.
  const std::string& Heading() const { return heading_; }
  // The stored text at opening, lines separated by "\n".
  const std::string& Text() const { return text_; }
  bool Found() const { return found_; }
  bool CanSave() const { return open_ && !lockedElsewhere_; }
  bool LockedElsewhere() const { return lockedElsewhere_; }
  // The message for a record held elsewhere (names the holder when known).
  std::string LockedMessage() const;

  // Stores `text` (lines separated by "\n" or CR LF), once; false when
  // nothing could be written although it should have been.
  bool Save(std::string_view text);
  bool Appended() const { return appended_; }
  uint32_t AppendedRecno() const { return appendedRecno_; }

 private:
  std::unique_ptr<db::DbServer> own_;
  db::DbServer* table_;
  std::string key_;
  std::string heading_;
  std::string text_;
  uint32_t recno_ = 0;
  bool open_ = false;
  bool found_ = false;
  bool lockedElsewhere_ = false;
  bool holding_ = false;
  bool saved_ = false;
  bool appended_ = false;
  uint32_t appendedRecno_ = 0;
};

// The heading of a row: "[" + trimmed code + "] " + description without
// trailing blanks.
std::string RowHeading(std::string_view code, std::string_view description);

}  // namespace documents

#endif  // ZUBO_RECORDS_RIGAEXT_LOGIC_H_
