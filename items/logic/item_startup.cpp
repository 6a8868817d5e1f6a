#include "items/logic/item_startup.h"

#include <algorithm>

#include "base/globals.h"
#include "base/msgbox.h"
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
  }
}

std::string LastItemCodeForCounter(bool report) {
  const std::string code = LCOIT(report);
  if (static_cast<int>(code.size()) <= kCounterField) return code;
  const std::optional<std::string> fitted =
      documents::RightAligned(documents::LeadingInteger(code), kCounterField);
  return fitted.value_or(rt::Right(code, kCounterField));
}

}  // namespace items
