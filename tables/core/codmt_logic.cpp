#include "tables/core/codmt_logic.h"

#include "base/msgbox.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/riposerv.h"
#include "platform/rt/text.h"

namespace tables {
namespace codmt_internal {

std::string LockWarning(std::string_view mode) {
  return CodMtTextsOf(mode).lockSubject + " è utilizzata da un altro utente,\rnon è possibile effettuare alcuna modifica !";
}

}  // namespace codmt_internal

const CodMtTexts& CodMtTextsOf(std::string_view mode) {
  static const CodMtTexts kCategories{"Tabella Categorie Merceologiche",
                                      "Categoria Merceologica",
                                      "Categorie Merceologiche",
                                      "Dettaglio Categoria Merceologica",
                                      "Categoria Merceologica",
                                      "Il Codice Merceologico",
                                      "Categoria Merceologica già inserita !"};
  static const CodMtTexts kTypes{"Tabella Tipologia Articoli",   "Tipologia Articoli", "Tipologia Articoli",
                                 "Dettaglio Tipologia Articoli", "Tipologia Articolo", "La Tipologia",
                                 "Tipologia già inserita !"};
  return mode == "M" ? kCategories : kTypes;
}

std::optional<data::Refusal> CheckCodeNote(CodeNoteTable& table, std::string_view mode, std::string_view editMode,
                                           std::string_view code) {
  if (editMode != "S") return std::nullopt;
  if (auto empty = data::RequireText("CCOD_MT", "Codice", code)) return empty;
  if (data::CHECKDUPSTRING(table, "CODMT", rt::RTrim(code), true) != 0) {
    return data::Refusal{"CCOD_MT", CodMtTextsOf(mode).duplicate};
  }
  return std::nullopt;
}

bool SaveCodeNote(CodeNoteTable& table, std::string_view mode, std::string_view editMode, std::string_view code,
                  std::string_view note) {
  if (const auto refusal = CheckCodeNote(table, mode, editMode, code)) {
    shell::ERROR(refusal->message);
    return false;
  }
  const std::string codeText(code);
  const std::string noteText(note);
  data::WriteResult result;
  if (editMode == "S") {
    result = data::AppendRecord(table, [&](db::DbServer&) { return table.COD_MT(codeText) && table.NOTE(noteText); });
  } else {
    result = data::UpdateRecord(table, [&](db::DbServer&) { return table.NOTE(noteText); });
  }
  if (result == data::WriteResult::kLocked) shell::WARNING(data::InUseMessage(codmt_internal::LockWarning(mode), table));
  if (result == data::WriteResult::kFailed) shell::ERROR("Impossibile salvare la voce !");
  return result == data::WriteResult::kWritten;
}

bool DeleteCodeNote(CodeNoteTable& table, std::string_view mode) {
  if (table.Eof()) return false;
  if (!shell::CONFERMA("Questa " + CodMtTextsOf(mode).deleteSubject + " sarà eliminata,\rconfermi?")) return false;
  const data::WriteResult result = data::DeleteRecord(table);
  if (result == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage(codmt_internal::LockWarning(mode), table));
    return false;
  }
  table.Skip(-1);
  return result == data::WriteResult::kWritten;
}

}  // namespace tables
