#include "tables/core/elabiva.h"

#include <memory>
#include <variant>

#include "base/logg.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "data/table_folders.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"

namespace tables {
namespace elabiva_internal {

struct Pass {
  const char* symbol;
  const char* caption;
  const char* done;
  const char* notChanged;
  const char* logName;
  bool setRate;
};

std::string FieldText(const db::DbServer& t, std::string_view field) {
  const db::Value v = t.FieldGet(field);
  const auto* s = std::get_if<std::string>(&v);
  return s != nullptr ? *s : std::string();
}

// One table's pass; the number of records changed, -1 when not changed.
int Run(const Pass& pass, const VatReplacement& job, data::PROGWIN& progress) {
  const std::unique_ptr<data::DataTable> table = data::OpenTable(pass.symbol);
  if (!table || !table->IsOpen()) {
    shell::WARNING(pass.notChanged);
    return -1;
  }
  if (!data::LOCKMR(*table, 10)) {
    shell::WARNING(std::string(pass.notChanged) + "\rAlcuni record sono utilizzati da un altro operatore.");
    return -1;
  }
  progress.SetCaption(pass.caption);
  data::PROGSET(progress, 1, static_cast<int>(table->LastRec()));
  const std::string oldCode = rt::PadR(job.oldCode, 4);
  int changed = 0;
  bool ok = true;
  for (table->GoTop(); !table->Eof() && ok; table->Skip(1)) {
    data::PROGMOV(progress, 1);
    if (FieldText(*table, "COD_IVA") != oldCode) continue;
    progress.SetMessage(pass.setRate ? "[" + rt::AllTrim(FieldText(*table, "CODICE")) + "] " +
                                           rt::RTrim(FieldText(*table, "DESCRIZ"))
                                     : rt::RTrim(FieldText(*table, "NOME")));
    progress.ProcessEvents();
    ok = table->FieldPut("COD_IVA", db::Value(job.newCode)) &&
         (!pass.setRate || table->FieldPut("ALI_IVA", db::Value(job.newRate))) && table->Commit();
    if (ok) ++changed;
  }
  ok = table->Commit() && ok;
  data::UNLOCKR(*table);
  progress.SetMessage(pass.done);
  progress.ProcessEvents();
  shell::LOGG("e",
              std::string("Sostituzione regime IVA ") + rt::AllTrim(job.oldCode) + " -> " + rt::AllTrim(job.newCode) +
                  " in " + pass.logName + ": " + std::to_string(changed) + " record" + (ok ? "" : " (interrotta)"),
              data::CurrentTableFolders().data);
  if (!ok) shell::ERROR(std::string(pass.notChanged) + "\rLa sostituzione si è interrotta per un errore di scrittura.");
  return changed;
}

}  // namespace elabiva_internal

VatReplacementResult ReplaceVatCode(const VatReplacement& job, data::PROGWIN& progress) {
  VatReplacementResult result;
  if (rt::AllTrim(job.newCode).empty()) {
    shell::WARNING("Selezionare il nuovo regime iva !");
    return result;
  }
  if (job.oldCode == job.newCode) {
    shell::WARNING("Il nuovo regime iva deve essere diverso dal preesistente !");
    return result;
  }
  if (!job.items && !job.registry) {
    shell::WARNING("Selezionare almeno un archivio !");
    return result;
  }
  result.started = true;
  if (job.items) {
    result.itemsChanged = elabiva_internal::Run(
        {"ITEMS", "Sostituzione Regime Iva Articoli", "Elaborazione articoli terminata.",
         "L'archivio articoli non è stato modificato.", "articoli", true},
        job, progress);
  }
  if (job.registry) {
    result.registryChanged = elabiva_internal::Run(
        {"ANAGRAFI", "Sostituzione Regime Iva Anagrafica", "Elaborazione anagrafica terminata.",
         "L'archivio anagrafica non è stato modificato.", "anagrafica", false},
        job, progress);
  }
  return result;
}

}  // namespace tables
