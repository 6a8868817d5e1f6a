/*
 * Derives what a document line is from its causale letters, item kind and fields, and finds the
 * lines of one document. The causale picks a chain field, and that field's order is then narrowed
 * to one padded protocol. Row keys pad the protocol the same way. The free functions read no
 * record: they work from the texts handed in, or from the table definition and the current item
 * settings.
 */
#include "documents/lines/giormag.h"

#include <cctype>

#include "items/core/item_settings.h"
#include "platform/rt/text.h"

namespace documents {
namespace {

constexpr int kLineProtocolWidth = 12;

// A causale too short for the position reads as a blank, so "B" has kind ' ' and falls through to
// the default cases.
char Letter(std::string_view causale, size_t i) { return causale.size() > i ? causale[i] : ' '; }

// "COSTO_C" -> "Costo C".
std::string Caption(std::string_view field) {
  std::string out;
  bool start = true;
  for (const char c : field) {
    if (c == '_') {
      out += ' ';
      start = true;
      continue;
    }
    // The cast keeps tolower defined for characters above 127.
    out += start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    start = false;
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::optional<std::string> GIORMAG::ChainField(std::string_view causale) {
  if (Letter(causale, 0) != 'B') return std::string("APROT");
  switch (Letter(causale, 2)) {
    case 'O':
    case 'D':
    case 'F':
    case 'N':
      return std::string(1, Letter(causale, 2)) + "PROT";
    default:
      return std::nullopt;
  }
}

std::string GIORMAG::CurrentProtocol(std::string* field) const {
  // The order of the names decides: with OPROT "1" and FPROT "3" filled, the answer is "3".
  for (const char* name : {"NPROT", "FPROT", "DPROT", "APROT", "OPROT"}) {
    std::string value = Text(name);
    if (!rt::AllTrim(value).empty()) {
      if (field != nullptr) *field = name;
      return value;
    }
  }
  if (field != nullptr) field->clear();
  return Blank("NPROT");
}

std::optional<double> GIORMAG::QTAPROD() const {
  // The position is tested first, so a table without the field is never asked whether it is blank.
  if (FieldPos("QTAPROD") == 0 || FieldBlank("QTAPROD")) return std::nullopt;
  return Num("QTAPROD");
}

double GIORMAG::StockQuantity() const {
  const double uc = UC();
  return LU2() && uc != 0 ? QTA() / uc : QTA();
}

bool GIORMAG::SelectDocument(std::string_view causale, std::string_view protocol) {
  const std::optional<std::string> field = ChainField(causale);
  if (!field || !SetOrder(*field)) return false;
  // Trimming before padding makes "42" and an already padded "42" the same key.
  const std::string key = rt::PadL(rt::AllTrim(protocol), kLineProtocolWidth);
  // Equal top and bottom leave just this document's lines; the scope stays on the table after the
  // return.
  OrderScope(kTop, db::Value(key));
  OrderScope(kBottom, db::Value(key));
  return GoTop();
}

std::string RowKey(std::string_view protocol, int row) {
  return rt::PadL(rt::AllTrim(protocol), kLineProtocolWidth) + rt::PadL(std::to_string(row), kRowCounterWidth);
}

LineKind LineKindOf(std::string_view itemKind, std::string_view description) {
  if (rt::AllTrim(itemKind) != "P") return {std::string(itemKind), ""};
  // The blank closing the prefix counts: "SPESETRASPORTO" remains "P".
  if (StartsWith(description, "SPESE ")) return {"S", "S"};
  if (StartsWith(description, "ABBUONO ")) return {"U", "T"};
  return {"P", "T"};
}

std::string StockMarkOf(std::string_view causale, std::string_view stato, std::string_view comprot) {
  const char kind = Letter(causale, 2);
  // Orders are settled before the job order is looked at, so one charged to a job order still gets
  // "O", not "C".
  if (kind == 'O') return rt::AllTrim(stato) == "G" ? "" : "O";
  if (kind == '_') return "";
  if (Letter(causale, 0) == 'B' && !rt::AllTrim(comprot).empty()) return "C";
  return "X";
}

GiormagFieldSpec GIORMAG_FieldSpec(std::string_view field) {
  for (const data::FieldDef& f : data::FindTable("GIORMAG")->fields) {
    if (f.name != field) continue;
    GiormagFieldSpec spec{std::string(field), Caption(field), "giormag_" + std::string(field), f.type, f.len, f.dec};
    if (field == "COMPROT") {
      spec.width = kLineProtocolWidth;
    } else if (field == "CODICE") {
      spec.width = items::ItemCodeLength();
      spec.helpKey.clear();
    } else if (field == "QTA") {
      spec.decimals = items::QuantityDecimals() > 0 ? 2 : 0;
      // Seven whole digits, the decimals and the point: 7 + 2 + 1 = 10, or plain 7 without
      // decimals.
      spec.width = 7 + spec.decimals + (spec.decimals > 0 ? 1 : 0);
      spec.helpKey.clear();
    } else if (field == "LISTUFF") {
      spec.width = items::TwoDecimalPrices() ? 10 : 13;
      spec.decimals = items::TwoDecimalPrices() ? 2 : 5;
      spec.helpKey.clear();
    }
    return spec;
  }
  return {};
}

std::vector<GiormagFieldSpec> GIORMAG_FIELDDESC() {
  std::vector<GiormagFieldSpec> out;
  for (const data::FieldDef& f : data::FindTable("GIORMAG")->fields) out.push_back(GIORMAG_FieldSpec(f.name));
  return out;
}

}  // namespace documents
