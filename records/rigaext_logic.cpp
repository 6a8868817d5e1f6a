/*
 * Edits the long description kept for one row key. The constructor looks the key up, reads its
 * text and tries to lock the record; Save either appends a record or rewrites the one held, and
 * the destructor releases a lock still held. Text passes through a pair of line-break converters
 * on its way in and out.
 */
#include "records/rigaext_logic.h"

#include <variant>

#include "data/lockr.h"
#include "platform/rt/text.h"
#include "records/extrig.h"

namespace documents {

namespace {

// A CR LF pair counts as one break, and a lone CR or LF becomes a pair: "a\nb\r\n" is stored as
// "a\r\nb\r\n".
std::string ToStored(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FromStored(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += text[i];
    }
  }
  return out;
}

// A value that is not text reads as empty.
std::string Field(const db::DbServer& t, std::string_view name) {
  const db::Value v = t.FieldGet(name);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

}  // namespace

std::string RowHeading(std::string_view code, std::string_view description) {
  return "[" + rt::AllTrim(code) + "] " + rt::RTrim(description);
}

RigaExtEdit::RigaExtEdit(db::DbServer* table, std::string key, std::string_view code, std::string_view description)
    : table_(table), key_(std::move(key)), heading_(RowHeading(code, description)) {
  if (table_ == nullptr) {
    own_ = std::make_unique<EXTRIG>();
    table_ = own_.get();
  }
  open_ = table_->IsOpen();
  // With a blank key found_ stays false, so Save goes down its append branch and returns true
  // there without writing.
  if (!open_ || rt::AllTrim(key_).empty()) return;
  found_ = table_->Seek(rt::PadR(key_, kRowKeyWidth)) && table_->Found();
  if (!found_) return;
  recno_ = table_->RecNo();
  text_ = FromStored(Field(*table_, "DEXT"));
  lockedElsewhere_ = !data::LOCKR(*table_, 5);
  holding_ = !lockedElsewhere_;
}

RigaExtEdit::~RigaExtEdit() {
  if (holding_) data::UNLOCKR(*table_);
}

std::string RigaExtEdit::LockedMessage() const {
  return data::InUseMessage(
      "La descrizione estesa di questa riga è in uso da un altro operatore:\rsi può solo "
      "consultare.",
      *table_, recno_);
}

bool RigaExtEdit::Save(std::string_view text) {
  if (!CanSave() || saved_) return false;
  // Set before any write, so a second call returns false even if this one fails.
  saved_ = true;
  if (!found_) {
    if (rt::AllTrim(key_).empty()) return true;
    if (!table_->Append()) return false;
    const bool ok = table_->FieldPut("NRIGA", key_) && table_->FieldPut("DEXT", ToStored(text)) && table_->Commit();
    if (!ok) {
      // Takes the new record back when a field or the commit failed, so that no half-filled
      // extension stays under the key.
      table_->Delete();
      table_->Commit();
      data::UNLOCKR(*table_);
      return false;
    }
    appended_ = true;
    appendedRecno_ = table_->RecNo();
    data::UNLOCKR(*table_);
    return true;
  }
  // The record is held since the opening; go back to it, wherever the
  // caller's table object was moved meanwhile.
  if (!table_->GoTo(recno_)) return false;
  const bool ok = table_->FieldPut("DEXT", ToStored(text)) && table_->Commit();
  data::UNLOCKR(*table_);
  // The lock is already released here; clearing the flag keeps the destructor from unlocking
  // again.
  holding_ = false;
  return ok;
}

}  // namespace documents
