/*
 * Checks, stores and deletes cost centres on the table the caller has open. A save passes a
 * blank-name test and a duplicate search, then makes one of three writes (append, full rewrite, or
 * changed fields only), and last adds up the shares of all centres. The duplicate search and the
 * total both move the table, so each saves its state, suspends notification and restores both
 * before going on.
 */
#include "accounts/cecos_logic.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "base/msgbox.h"
#include "data/changed_fields.h"
#include "data/lockr.h"
#include "data/record_write.h"
#include "platform/rt/text.h"

namespace accounts {
namespace {

// Tenths of a percent of every centre, deleted ones left out.
long long TotalTenths(CECO& table) {
  const db::DbState saved = table.SaveState();
  table.SuspendNotification();
  table.SetOrder("CECO");
  table.ClearScope();
  long long total = 0;
  // Each share is rounded to tenths before it is added: 33.3, 33.3 and 33.4 give 333 + 333 + 334 =
  // 1000, which is not above the limit.
  for (table.GoTop(); !table.Eof(); table.Skip(1)) total += std::llround(table.SPEGE() * 10);
  table.RestoreState(saved);
  table.ResetNotification();
  return total;
}

}  // namespace

std::optional<data::Refusal> CheckShare(std::string_view typed, double* share) {
  std::string text = rt::StrTran(rt::AllTrim(typed), ",", ".");
  if (text.empty()) text = "0";
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses leftovers: "1,2,3" becomes "1.2.3" and parsing stops after 1.2. The
  // finite test is needed because from_chars accepts "nan", which neither range comparison would
  // catch.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0 || value > 100) {
    return data::Refusal{"CSPEGE", "Le \"Spese generali\" sono una percentuale da 0 a 100 !"};
  }
  *share = std::round(value * 10) / 10;
  return std::nullopt;
}

CecoLoaded LoadCostCentre(const CECO& table) { return {table.SPEGE(), rt::RTrim(table.RESP())}; }

CecoSave SaveCostCentre(CECO& table, std::string_view mode, std::string_view des, double spege,
                        std::string_view resp, CecoLoaded* loaded) {
  const std::string name = rt::RTrim(des);
  if (rt::AllTrim(name).empty()) return CecoSave::kEmpty;
  const bool insert = mode != "M";
  if (!insert && table.Eof()) return CecoSave::kEmpty;
  {
    const db::DbState saved = table.SaveState();
    // 0 stands for no current record, which only an insert can have here.
    const uint32_t current = table.Eof() ? 0 : table.RecNo();
    table.SuspendNotification();
    table.SetOrder("CECO");
    table.ClearScope();
    table.ClearFilter();
    // Padding to the full width makes the search compare whole descriptions, so "Mag" does not hit
    // "Magazzino".
    const bool found = table.Seek(rt::PadR(name, kCecoDesWidth));
    // A change finds its own record under this name, so only a different record number counts as a
    // duplicate.
    const bool duplicate = found && (insert || table.RecNo() != current);
    table.RestoreState(saved);
    table.ResetNotification();
    if (duplicate) {
      shell::WARNING("Cento di Costo già inserito");
      return CecoSave::kDuplicate;
    }
  }
  const auto fill = [&](db::DbServer&) {
    // The name is written on insert only; on a change it serves just for the duplicate search.
    return (!insert || table.DES(name)) && table.SPEGE(spege) && table.RESP(resp);
  };
  std::vector<std::string> clashes;
  const auto changed = [&] {
    const std::vector<data::FieldEdit> edits = {
        {"SPEGE", "Spese generali", !data::SameValue(spege, loaded->spege), loaded->spege, spege},
        {"RESP", "Responsabile", rt::RTrim(resp) != loaded->resp, loaded->resp, std::string(resp)}};
    return data::UpdateChanged(table, edits, &clashes);
  };
  const data::WriteResult written = insert             ? data::AppendRecord(table, fill)
                                    : loaded != nullptr ? changed()
                                                        : data::UpdateRecord(table, fill);
  // Only the changed-fields write fills the clashes, so `loaded` is not null here. Reloading it
  // makes a second save compare with the other operator's values.
  if (!clashes.empty()) {
    *loaded = LoadCostCentre(table);
    shell::WARNING(data::ChangedElsewhereWarning(
        "Il Centro di Costo è stato modificato da un altro operatore mentre era aperto qui.", clashes));
    return CecoSave::kChangedElsewhere;
  }
  if (written == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage("Il Centro di Costo è in uso da un altro operatore:\rriprovare più tardi.", table));
    return CecoSave::kInUse;
  }
  if (written == data::WriteResult::kDeleted) {
    shell::WARNING("Il Centro di Costo è stato cancellato da un altro operatore:\rnon è stato salvato.");
    return CecoSave::kFailed;
  }
  if (written != data::WriteResult::kWritten) {
    shell::ERROR("Errore nella scrittura del Centro di Costo !");
    return CecoSave::kFailed;
  }
  // A further save from the same dialog must compare with what is stored now, not with what was
  // first loaded.
  if (loaded != nullptr) *loaded = LoadCostCentre(table);
  if (TotalTenths(table) > 1000) {
    shell::WARNING("Il totale dela ripartizione spese generali supera il 100 % !");
    return CecoSave::kOver100;
  }
  return CecoSave::kSaved;
}

bool DeleteCostCentre(CECO& table) {
  if (table.Eof()) return false;
  if (!shell::CONFERMA("Questo 'Centro di Costo' sarà canncellato,\r\rconfermi?")) return false;
  const data::WriteResult r = data::DeleteRecord(table);
  if (r == data::WriteResult::kLocked) {
    shell::WARNING(data::InUseMessage("Il Centro di Costo è in uso da un altro operatore:\rriprovare più tardi.", table));
  } else if (r != data::WriteResult::kWritten) {
    shell::ERROR("Errore nella cancellazione del Centro di Costo !");
  }
  return r == data::WriteResult::kWritten;
}

}  // namespace accounts
