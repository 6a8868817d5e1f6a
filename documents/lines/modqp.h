// MODQP: the one routine that carries a change of document lines to the
// items it concerns: stock GIACENZA with its value VALORE / VALOR_M, the
// ordered and committed quantities QTA_ORD / QTA_PRE, and the per-site stock
// (QTA4SEDE); for a complex item, the figures of its components instead.
//
// Contract:
// - All or nothing. A first pass computes every entry's quantity and value
//   delta, locks every item (and component) record concerned (1 s retry) and
//   checks availability; only when the whole list passes does a second pass
//   write. The per-site rows the list books are locked in the first pass
//   too (5 s retry; seeding an untracked item, or moving one item more than
//   once at a site other than the main one, takes the site table's file
//   lock), so an item's stock never moves without its site rows. A refusal is told to the user (lock: WARNING with the operation's
//   hint; shortage: ERROR) and nothing is written.
// - Availability is checked on the sum of all entries of one item (and of
//   one item at the document's site), so two rows of the same item cannot
//   each pass and together push stock below zero. A component is checked
//   against its own stock. Orders are not checked; negative stock is allowed
//   when [MagG] GiacenzaMeno is on. An item whose GIACENZA the document does
//   not move (no stock effect) is checked only at its site.
// - Per-site stock follows every stock line (mark "X"), at the main site too,
//   so a tracked item's rows keep adding up to its GIACENZA. A transfer
//   (internal kind "_") moves its quantity from the counter-site to the
//   site, either of which may be the main one; the giving site is checked
//   for availability as a sale's site is.
// - Order totals follow the open order lines: a quantity change, abandon or
//   removal of a line marked "O" moves QTA_PRE (sales) or QTA_ORD (other
//   sides) by the change of the line's quantity; confirmation / release (5)
//   and fulfilment (4) book and release as their names say.
// - Entries whose row has no item code, or whose item no longer exists, are
//   passed over without a message. The change list (quantity and value
//   deltas) and, for fulfilment on the sales side, the row's unit cost are
//   filled in place.
// - Under-stock after the change is warned about (the last item found).
// - Stock moved in a year whose next year exists: the word that the next
//   year's opening stock needs the maintenance is noted as owed
//   (NoteNextYearOpeningStock); the caller tells it once its own records are
//   written (TellNextYearOpeningStock), never MODQP in the middle of them.
#ifndef ZUBO_DOCUMENTS_LINES_MODQP_H_
#define ZUBO_DOCUMENTS_LINES_MODQP_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace documents {

// Operation codes of a change entry.
inline constexpr int kOpChange = 0;     // quantity or price of a row changed in the form
inline constexpr int kOpAbandon = 1;    // the document's changes abandoned
inline constexpr int kOpRemove = 2;     // a row removed, a document deleted
inline constexpr int kOpFulfil = 4;     // order rows fulfilled into the document
inline constexpr int kOpOrderState = 5; // an order confirmed or set back

// One row of the document as the form keeps it (its row snapshot).
struct RowEntry {
  int state = 0;           // 1: added since opening and then removed
  uint32_t recno = 0;      // the line's record number: the key change entries name
  std::string code;        // CODICE
  std::string descr;       // DESCRIZ
  double qtyOpen = 0;      // QTA at opening
  double qtyNow = 0;       // QTA now
  double priceOpen = 0;    // LISTUFF at opening
  double priceNow = 0;     // LISTUFF now
  std::string discOpen;    // SCONTO at opening
  std::string discNow;     // SCONTO now
  double unitCost = 0;     // the unit cost that values the row's stock movements
  double aliIva = 0;       // ALI_IVA
  uint32_t ext = 0;        // record number of the row's extension record, once the form deleted or wrote it
  std::string tipo;        // TIPO
  std::string nextrig;     // NEXTRIG
  bool lu2 = false;        // LU2
  double uc = 0;           // UC
  std::string noV;         // NO_V
  std::optional<double> madeOpen;  // QTAPROD at opening (a load of a job order's product)
};

// One change handed to MODQP.
struct ChangeEntry {
  uint32_t row = 0;        // recno of a RowEntry
  double qty = 0;          // new quantity (0), opening quantity (1), -row quantity (2),
                           // fulfilled quantity (4), current quantity (5)
  double price = 0;        // new price (0; 0 marks a quantity change), opening price (1), valuing price (4)
  std::string discount{};  // the discount going with `price`
  int op = kOpChange;
  double dq = 0;           // out: quantity delta in the stock unit, signed as the stock receives it
  double dv = 0;           // out: value delta, signed as the stock value receives it
  std::string mark;        // M of the line; for operation 5 the new mark, "Z" releasing the quantities
  // The site the entry's stock moves at when it is not the document's: a
  // batch fulfils in one go sources that each carry their own site.
  std::optional<std::string> site{};
  // Fulfilment (4) of open order rows, whose ordered or committed quantity
  // it releases; false for movement rows closed into a document, which
  // never held any.
  bool fromOrder = true;
  // Fulfilment (4) of an order row: the quantity the row still had on
  // order. What remains on order is never below 0, so a row fulfilled
  // beyond it releases only that much.
  std::optional<double> onOrder{};
};

// `side` and `kind`: letters 2 and 3 of the causale; `site` the document's
// site (blank: main) for every entry that names none, `counterSite` the other end of an internal movement;
// `stockEffect` 1 load, 2 unload, 0 none (SETCASCA). `saidBelowMinimum`, when
// given, holds the items already said below their minimum in the document:
// they are not said again, and those said now are added. True when applied.
bool MODQP(std::vector<ChangeEntry>& changes, std::vector<RowEntry>& rows, std::string_view side,
           std::string_view kind, std::string_view site, std::string_view counterSite, int stockEffect,
           std::set<std::string>* saidBelowMinimum = nullptr);

// The hint closing the lock-failure warning for an operation code.
std::string ModqpHint(int op);

// Where a clerk refused for stock can act: load the item, or allow negative
// stock in the preferences. Starts with a line break.
inline constexpr const char* kShortageWay =
    "\rLa giacenza si carica con un documento d'acquisto o da Magazzino > Movimenti diversi; la vendita "
    "senza giacenza si permette in Servizi > Preferenze > Magazzino, \"Giacenza negativa\".";

// What a stock refusal for an operation code left undone, and where to act.
std::string ShortageHint(int op);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_LINES_MODQP_H_
