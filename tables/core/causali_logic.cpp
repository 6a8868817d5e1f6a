#include "tables/core/causali_logic.h"

#include <memory>
#include <vector>

#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "data/riposerv.h"
#include "platform/rt/text.h"

namespace tables {
namespace causali_internal {

constexpr std::string_view kLockWarning =
    "La causale è utilizzata da un altro operatore !\rRiprovare più tardi.";

// True when an other movement names the reason by its description.
bool UsedByMovements(std::string_view storedDescription) {
  const std::unique_ptr<data::DataTable> movidoc = data::OpenTable("MOVIDOC", {}, true, true);
  if (!movidoc || !movidoc->IsOpen() || !movidoc->SetOrder("ADCAUSAL")) return false;
  return movidoc->Seek(db::Value("X" + rt::PadR(storedDescription, 30))) && !movidoc->Eof();
}

// A stored description equal to the text or beginning with it.
bool DescriptionTaken(CAUSALTR& table, std::string_view text) {
  const data::SavedPosition saved = data::RIPOSERV(table);
  const bool found = table.SetOrder("DESCRIZ") && table.Seek(db::Value(std::string(text))) && !table.Eof();
  data::RIPOSERV(table, saved);
  return found;
}

}  // namespace causali_internal

std::string ComposeCausale(const ReasonChoice& c) {
  std::string code;
  code += c.doc == TransportDoc::kEmesso ? 'S' : c.doc == TransportDoc::kRicevuto ? 'R' : '_';
  code += c.party == OtherParty::kFornitore ? 'A'
          : c.party == OtherParty::kCliente ? 'V'
          : c.party == OtherParty::kInterno || c.party == OtherParty::kCommessa ? 'I'
                                                                                : '_';
  code += c.stock == StockEffect::kCarico ? 'C' : c.stock == StockEffect::kScarico ? 'S' : '_';
  return code;
}

ReasonChoice SplitCausale(std::string_view causale) {
  const std::string code = rt::PadR(causale, 3);
  ReasonChoice c;
  c.doc = code[0] == '_' ? TransportDoc::kNessuno : code[0] == 'S' ? TransportDoc::kEmesso
          : code[0] == 'R' ? TransportDoc::kRicevuto : TransportDoc::kNone;
  c.party = code[1] == '_' ? OtherParty::kNessuna : code[1] == 'A' ? OtherParty::kFornitore
            : code[1] == 'V' ? OtherParty::kCliente : code[1] == 'I' ? OtherParty::kInterno
            : code[1] == 'C' ? OtherParty::kCommessa : OtherParty::kNone;
  c.stock = code[2] == '_' ? StockEffect::kInvariata : code[2] == 'C' ? StockEffect::kCarico
            : code[2] == 'S' ? StockEffect::kScarico : StockEffect::kNone;
  // An internal reason never moves stock: a stored "I" with a stock effect
  // was saved through "Commessa", and shows so, so that saving it unchanged
  // passes the checks.
  if (c.party == OtherParty::kInterno && (c.stock == StockEffect::kCarico || c.stock == StockEffect::kScarico))
    c.party = OtherParty::kCommessa;
  return c;
}

std::string CheckCombination(const ReasonChoice& c) {
  std::string message;
  const bool doc = c.doc == TransportDoc::kEmesso || c.doc == TransportDoc::kRicevuto;
  const bool moves = c.stock == StockEffect::kCarico || c.stock == StockEffect::kScarico;
  if (doc && c.party == OtherParty::kNessuna) {
    message = "I Documenti di Trasporto devono avere \runa Provenienza o Desinazione !";
  }
  if (c.doc == TransportDoc::kNessuno && c.party == OtherParty::kNessuna && c.stock == StockEffect::kInvariata) {
    message = "Il Documento così configurato non produce alcun effetto !";
  }
  if (c.party == OtherParty::kInterno && moves) {
    message = "Un movimento interno non può generare variazioni di giacenza !";
  }
  if (c.doc == TransportDoc::kEmesso && c.stock == StockEffect::kCarico) {
    message = "Non è possibile emettere un doc. di trasporto per ricevere merce !";
  }
  if (c.doc == TransportDoc::kRicevuto && c.stock == StockEffect::kScarico) {
    message = "Non è possibile ricevere un doc. di trasporto per inviare merce !";
  }
  return message;
}

std::optional<data::Refusal> CheckReasonDescription(CAUSALTR& table, int mode, std::string_view description) {
  if (mode != 0) return std::nullopt;
  if (auto empty = data::RequireText("CDESCRIZ", "Descrizione", description)) return empty;
  if (causali_internal::DescriptionTaken(table, description)) return data::Refusal{"CDESCRIZ", "Causale già inserita!"};
  return std::nullopt;
}

ReasonSave SaveReason(CAUSALTR& table, int mode, std::string_view description, const ReasonChoice& choice,
                      std::string* loaded) {
  if (mode == 1) {
    if (table.Eof()) return ReasonSave::kFailed;
    if (causali_internal::UsedByMovements(table.DESCRIZ())) {
      shell::WARNING("La causale è già stata utilizzata per alcuni movimenti.\rNon è possibile effettuare modifiche !!");
      return ReasonSave::kInUse;
    }
  }
  if (const auto refusal = CheckReasonDescription(table, mode, description)) {
    shell::ERROR(refusal->message);
    return ReasonSave::kRefused;
  }
  std::string message;
  const std::string combination = CheckCombination(choice);
  if (!combination.empty()) message = combination;
  if (!message.empty()) {
    shell::ERROR(message);
    return ReasonSave::kRefused;
  }
  const std::string code = ComposeCausale(choice);
  // An existing reason keeps its description: it is what movements copy.
  const std::string newDescription(description);
  const auto fill = [&](db::DbServer&) {
    return (mode == 1 || table.DESCRIZ(newDescription)) && table.CAUSALE(code);
  };
  std::vector<std::string> clashes;
  const auto changed = [&] {
    const std::vector<data::FieldEdit> edits = {{"CAUSALE", "Causale", rt::RTrim(*loaded) != code, *loaded, code}};
    return data::UpdateChanged(table, edits, &clashes);
  };
  const data::WriteResult written = mode == 0            ? data::AppendRecord(table, fill)
                                    : loaded != nullptr ? changed()
                                                        : data::UpdateRecord(table, fill);
  if (!clashes.empty()) {
    *loaded = rt::RTrim(table.CAUSALE());
    shell::WARNING(data::ChangedElsewhereWarning(
        "La causale è stata modificata da un altro operatore mentre era aperta qui.", clashes));
    return ReasonSave::kChangedElsewhere;
  }
  if (written == data::WriteResult::kWritten) {
    if (loaded != nullptr) *loaded = rt::RTrim(table.CAUSALE());
    return ReasonSave::kWritten;
  }
  if (written == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage(causali_internal::kLockWarning, table));
    return ReasonSave::kLocked;
  }
  if (written == data::WriteResult::kDeleted) {
    shell::WARNING("La causale è stata cancellata da un altro operatore:\rnon è stata salvata.");
    return ReasonSave::kFailed;
  }
  shell::ERROR("Impossibile salvare la causale !");
  return ReasonSave::kFailed;
}

bool DeleteReason(CAUSALTR& table) {
  if (table.Eof()) return false;
  if (!shell::CONFERMA("Questa causale di movimento sarà cancellata,\r\rconfermi?")) return false;
  const data::WriteResult result = data::DeleteRecord(table);
  if (result == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage(causali_internal::kLockWarning, table));
    return false;
  }
  table.Skip(-1);
  return result == data::WriteResult::kWritten;
}

}  // namespace tables
