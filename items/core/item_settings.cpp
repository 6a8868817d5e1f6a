/*
 * Turns the raw start-up settings into usable limits and builds from them the specs that windows
 * bind to. The settings are read again on each call, so a changed value takes effect at the next
 * call.
 */
#include "items/core/item_settings.h"

#include <algorithm>
#include <cctype>

#include "base/globals.h"
#include "data/strufilapp.h"
#include "platform/rt/text.h"

namespace items {
namespace {

bool OneOf(std::string_view field, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), field) != names.end();
}

// "GIACENZA_M" -> "Giacenza M".
std::string Label(std::string_view field) {
  std::string out;
  bool start = true;
  for (const char c : field) {
    if (c == '_') {
      out += ' ';
      start = true;
      continue;
    }
    out += start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    start = false;
  }
  return out;
}

}  // namespace

int ItemCodeLength() {
  // A configured 8 gives 12 and a configured 25 gives 20.
  return std::clamp(shell::Glob().settings.nbCod, 12, kStoredCodeWidth);
}

bool ItemCodeLengthCapped() { return shell::Glob().settings.nbCod > kStoredCodeWidth; }

int QuantityDecimals() {
  const int q = shell::Glob().settings.quantityDecimals;
  return q > 0 ? q : 0;
}

bool TwoDecimalPrices() { return shell::Glob().settings.twoDeci; }

ItemFieldSpec ITEMS_FieldSpec(std::string_view field) {
  const data::TableDef* def = data::FindTable("ITEMS");
  for (const data::FieldDef& f : def->fields) {
    if (f.name != field) continue;
    ItemFieldSpec spec{Label(field), f.type, f.len, f.dec};
    if (field == "CODICE") {
      spec.width = ItemCodeLength();
    } else if (OneOf(field, {"GIACENZA", "QTA_ORD", "QTA_PRE", "QTA_ACQ", "QTA_VEND", "GIACENZA_M"})) {
      const int q = QuantityDecimals();
      spec.decimals = q;
      // Ten places before the point, plus the decimals and the point itself: three decimals give
      // 14, none give 10.
      spec.width = 10 + q + (q > 0 ? 1 : 0);
    } else if (OneOf(field, {"VALOR_M", "COSTO_ULT", "VEND_ULT", "LISTINO1", "LISTINO2", "LISTINO3", "LISTINO4"})) {
      // Both forms leave seven places before the point: 10 - 2 - 1 and 13 - 5 - 1.
      spec.width = TwoDecimalPrices() ? 10 : 13;
      spec.decimals = TwoDecimalPrices() ? 2 : 5;
    }
    return spec;
  }
  return {};
}

}  // namespace items
