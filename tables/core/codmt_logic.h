// The rules of the categories and types window, without widgets: what
// depends on the table shown ("M" categories, any other letter types), and
// adding, changing and deleting a code with its note.
//
// A new code is written with its note in one step under the lock of its
// append; a change writes only the note. Both, and a deletion, tell the
// user when another workstation holds the record, and then write nothing.
#ifndef ZUBO_TABLES_CORE_CODMT_LOGIC_H_
#define ZUBO_TABLES_CORE_CODMT_LOGIC_H_

#include <optional>
#include <string>
#include <string_view>

#include "data/refusal.h"

#include "tables/core/codmerc.h"

namespace tables {

struct CodMtTexts {
  std::string caption;      // of the window
  std::string column;       // header of the code column
  std::string helpTopic;
  std::string detailCaption;  // of the detail dialog
  std::string deleteSubject;
  std::string lockSubject;
  std::string duplicate;  // a new code already in the table
};
const CodMtTexts& CodMtTextsOf(std::string_view mode);

// A new code ("S") may be neither empty nor one already in the table
// (compared whole, trailing blanks aside). Refusals name CCOD_MT. A change
// ("M") keeps its code: nullopt.
std::optional<data::Refusal> CheckCodeNote(CodeNoteTable& table, std::string_view mode, std::string_view editMode,
                                           std::string_view code);

// "S" appends `code` with `note`; "M" changes the note of the current record.
// Runs CheckCodeNote first (its refusal shown as an error box).
bool SaveCodeNote(CodeNoteTable& table, std::string_view mode, std::string_view editMode, std::string_view code,
                  std::string_view note);

// Asks, then deletes the current code and moves one record back.
bool DeleteCodeNote(CodeNoteTable& table, std::string_view mode);

}  // namespace tables

#endif  // ZUBO_TABLES_CORE_CODMT_LOGIC_H_
