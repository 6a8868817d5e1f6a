// The opening stock of a business year: one stock movement (protocol "0",
// causale "__C", "GIACENZA INIZIALE") with a line per item that carries
// stock into the year.
// - GINIZ writes that document into the year's header and line tables from
//   an item table holding the closing stock of the year before. It takes no
//   lock: its caller holds the tables' file locks; it releases the locks of
//   the two document tables when done.
// - GIACINI rebuilds the working year's opening stock from the previous
//   year's items (asking before it replaces an existing one) and refreshes
//   QSEDEAP with a copy of the previous year's QTASEDE files. Refused locks
//   and failed copies are told to the user.
#ifndef ZUBO_WAREHOUSE_STOCK_GINIZ_H_
#define ZUBO_WAREHOUSE_STOCK_GINIZ_H_

#include <string>

namespace items {
class ITEMS;
}
namespace documents {
class MOVIDOC;
class GIORMAG;
}  // namespace documents
namespace data {
class PROGWIN;
}

namespace warehouse {

// The protocol of the opening-stock document: "0" right-aligned in 12.
std::string OpeningProtocol();

// `newHeader`: append a header dated 1 January of the year of the folder
// the tables lie in; otherwise `headers` stands on the existing header,
// whose totals alone are rewritten. The header is deleted when no item has
// stock. False when the engine refused a write. `progress`: the window to
// drive (one of its own when null).
bool GINIZ(items::ITEMS& items, documents::MOVIDOC& headers, documents::GIORMAG& lines, bool newHeader,
           data::PROGWIN* progress = nullptr);

// What GIACINI did, for the caller's log and the tests.
struct GiaciniOutcome {
  bool previousYear = false;  // false: no previous year, nothing done
  bool rebuilt = false;       // the opening-stock document was written
  bool copied = false;        // QSEDEAP was refreshed
};

GiaciniOutcome GIACINI();

}  // namespace warehouse

#endif  // ZUBO_WAREHOUSE_STOCK_GINIZ_H_
