#include "items/logic/item_startup.h"

#include <algorithm>
#include <memory>

#include "base/globals.h"
#include "base/msgbox.h"
#include "data/datatable.h"
#include "data/lockr.h"
#include "items/core/barcode.h"
#include "items/core/itcode.h"
#include "items/core/item_settings.h"
#include "platform/rt/text.h"
#include "records/nprot.h"
#include "records/number_text.h"

namespace items {
namespace {

// The counter's N holds 15 characters.
constexpr int kCounterField = 15;

int CounterWidthFor(int codeLength) { return std::min(codeLength, kCounterField); }

// Widens the item codes of the current record; false when its lock is refused.
bool WidenRecord(data::DataTable& t, const std::vector<const char*>& fields, int& changed) {
  std::vector<std::pair<const char*, std::string>> updates;
  for (const char* field : fields) {
    const std::string code = t.Text(field);
    const std::string now = WidenedItemCode(code);
    if (rt::RTrim(now) != rt::RTrim(code)) updates.emplace_back(field, now);
  }
  if (updates.empty()) return true;
  if (!data::LOCKR(t, 1)) return false;
  bool ok = true;
  for (const auto& [field, code] : updates) ok = t.PutText(field, code) && ok;
  ok = ok && t.Commit();
  data::UNLOCKR(t);
  if (ok) ++changed;
  return ok;
}

}  // namespace

void CheckItemCodeLength() {
  if (ItemCodeLengthCapped()) {
    shell::WARNING("La lunghezza del codice articolo impostata (" + std::to_string(shell::Glob().settings.nbCod) +
                   ") supera i " + std::to_string(kStoredCodeWidth) + " caratteri dell'archivio articoli.\r" +
                   "Verranno usati " + std::to_string(kStoredCodeWidth) + " caratteri.");
  }
  const std::optional<int> width = documents::CounterWidth(documents::kItemCodeCounter);
  const int wanted = CounterWidthFor(ItemCodeLength());
  if (!width || *width == wanted) return;
  if (shell::CONFERMA("La lunghezza del codice articolo è cambiata da " + std::to_string(*width) + " a " +
                      std::to_string(wanted) + " caratteri.\rAggiornare la numerazione automatica dei codici ?")) {
    documents::SetCounterWidth(documents::kItemCodeCounter, wanted);
    if (*width == 12 && wanted == 13 && shell::Glob().rightsLetter == "Z" &&
        shell::CONFERMA("Convertire i codici articolo registrati a 13 caratteri ?\r"
                        "I codici di 12 caratteri ricevono la cifra di controllo EAN-13, gli altri sono "
                        "allineati a destra.")) {
      const WidenReport report = TESTARTCOD();
      if (!report.refused.empty()) {
        std::string text = "Registrazioni in uso da un altro operatore, codici non convertiti:";
        for (const std::string& where : report.refused) text += "\r" + where;
        shell::WARNING(text);
      }
    }
  }
}

const std::vector<ItemCodeField>& ItemCodeFields() {
  static const std::vector<ItemCodeField> fields = {
      {"ITEMS", "CODICE"},    {"QTASEDE", "CODICE"},  {"QSEDEAP", "CODICE"},  {"GIACM", "CODICE"},
      {"GIORMAG", "CODICE"},  {"VCORRISP", "CODICE"}, {"CRECORR", "CODICE"},  {"TOACT", "CODICE"},
      {"DIST", "CODICE"},     {"DIST", "COMPON"},     {"DIST_V", "CODICE"},   {"DIST_V", "COMPON"},
      {"COMMVO", "CODICE"},   {"COMMPA", "CODICE"},   {"COMMPA", "COMPON"},   {"COMMPA_V", "CODICE"},
      {"COMMPA_V", "COMPON"}, {"STDETT", "COMPON"},
  };
  return fields;
}

std::string WidenedItemCode(const std::string& code) {
  const std::string trimmed = rt::AllTrim(code);
  if (trimmed.empty() || trimmed.size() > 13) return code;
  if (trimmed.size() == 12) return trimmed + std::to_string(Ean13CheckDigit(trimmed));
  return rt::PadL(trimmed, 13);
}

WidenReport TESTARTCOD(const std::string& folder) {
  WidenReport report;
  std::vector<std::pair<std::string, std::vector<const char*>>> tables;
  for (const ItemCodeField& f : ItemCodeFields()) {
    if (tables.empty() || tables.back().first != f.table) tables.push_back({f.table, {}});
    tables.back().second.push_back(f.field);
  }
  for (const auto& [table, fields] : tables) {
    std::unique_ptr<data::DataTable> t = data::OpenTable(table, folder);
    if (!t || !t->IsOpen()) continue;
    t->SetOrder(0);
    for (t->GoTop(); !t->Eof(); t->Skip()) {
      if (!WidenRecord(*t, fields, report.changed)) {
        report.refused.push_back(table + " " + std::to_string(t->RecNo()));
      }
    }
  }
  return report;
}

std::string LastItemCodeForCounter(bool report) {
  const std::string code = LCOIT(report);
  if (static_cast<int>(code.size()) <= kCounterField) return code;
  const std::optional<std::string> fitted =
      documents::RightAligned(documents::LeadingInteger(code), kCounterField);
  return fitted.value_or(rt::Right(code, kCounterField));
}

}  // namespace items
