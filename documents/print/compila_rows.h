// The row writers of the print work tables: a document line cut into its
// printed rows (COMPILA_FC), the one row of a label line (COMPILA_2), and
// the carrier text and the customer's destination contact (INDIVETT,
// DESTPREF).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/date.h"
#include "pricing/sconto.h"

namespace db {
class DbServer;
}
namespace items {
class ITEMS;
}
namespace registry {
class ANAGRAFI;
}

namespace documents {

class EXTRIG;
class S_FATT_C;

// Seeks `value` padded with blanks to the width of `field` in the selected
// order, so a code never finds a longer one beginning with it.
bool SeekPadded(db::DbServer& table, std::string_view field, std::string_view value);

// A document line as the row writers take it.
struct LineRecord {
  std::string code;
  std::string description;
  std::string unit;
  double quantity = 0;
  double price = 0;
  std::string discount;  // a chain "10+5" or a plain percentage as text
  std::string vatCode;
  double vatRate = 0;
  std::string kind;      // line TIPO
  std::string key;       // NEXTRIG, the key of the line's extension
};

// Where the rows of a line go and what they carry besides the line.
struct RowContext {
  std::string ddtNum;
  rt::Date ddtDate;
  std::string reference;   // ORDEA
  std::string numprot;
  double width = 90;       // of the description column, mm
  items::ITEMS* items = nullptr;  // purchase orders: the suppliers' codes
  std::string kind;        // document kind code
  bool extDesc = false;    // print the extended text under the description
  std::string side;        // "V" sales, "A" purchases
  int lineNumber = 0;      // NRI
  std::string orderProt, orderNumber;
  rt::Date orderDate;
  pricing::AmountDecimals decimals = pricing::SettingsDecimals();  // the document was stored with
};

struct RowsWritten {
  int rows = 0;
  std::string vatCode;
  double vatRate = 0;
  double amount = 0;
  std::string refused;  // the field the work table refused and why; empty when all went in
};

// Writes the rows of `line`: the description (and the extended text when
// asked) cut to the width, the code and the e-invoice data on the first row,
// the figures on the last. A line whose texts give no row still gets one
// (with an empty description), so its figures never land on another line.
// The amount is the stored row's (pricing::LineAmount with the decimals the
// document was stored with). A figure the table
// refuses stops the line: `refused` says which, and its record is deleted.
RowsWritten COMPILA_FC(S_FATT_C& rows, const LineRecord& line, EXTRIG& ext, const RowContext& context);

// The one row of a label line, with the dimensions and count of its
// extension.
void COMPILA_2(S_FATT_C& rows, const LineRecord& line, EXTRIG& ext, std::string_view ddtNum,
               const rt::Date& ddtDate, std::string_view reference, std::string_view numprot);

// The carrier text: name and address of the carrier in the registry (its
// second address when it has one), or the fixed texts of the two transport
// choices; "" otherwise. Moves the registry's record pointer.
std::string INDIVETT(registry::ANAGRAFI& registry, std::string_view carrier);

// The first contact of the customer `nome` with an address: {name, address,
// postcode, town, province}; nullopt when none.
std::optional<std::array<std::string, 5>> DESTPREF(std::string_view nome);

}  // namespace documents
