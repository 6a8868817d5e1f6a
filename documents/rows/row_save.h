// SALVARIGA: one item row added to the document being entered and saved at
// once. The row save finds the item (by code, by EAN, by the supplier's code,
// or as the table a picker stands on), refuses what the document kind does
// not allow, checks the stock of unloading documents, moves the item's
// figures through MODQP and writes the line record, its extension and the
// form's row snapshot entry.
//
// Contract:
// - Runs without widgets: the form hands in a RowSaveForm with its state and
//   hooks, and reads back what the save changed (row counter, snapshot,
//   previous model and price, the site filled in, the AutoIt setting read).
// - The result is true only when a row was written, or when the code was
//   unknown and handed to the item creation (AutoIt "1"/"2"; a nested call
//   then saves the row) or ignored (any other AutoIt). Every refusal (header
//   in use, first header save failed, fulfilled order, linked document and
//   the user said No, kind not allowed, item or stock refused, lock refused)
//   writes nothing, tells the user and answers false.
// - Locks are tested before anything is written: the item record (10 s
//   retry) for the availability check, then MODQP takes the item's and its
//   site rows' locks again and applies the stock; the line is written only
//   after the stock moved, and a line that cannot be written puts the stock
//   back.
// - An EAN (code type "EAN", or a 13-character code) finds only the item
//   whose whole code is the EAN, or whose EAN-13 (the code padded to 12
//   digits and its check digit) is the EAN; nothing else.
// - A complex item is checked and moved through its components, from its
//   bill of materials: they are locked with it, the makeable quantity and
//   each material's stock at the site limit an unloading row, and its line
//   is followed by one line per component (same key, NO_V "X", the
//   quantity per unit times the row's), whose stock moves instead of the
//   complex item's own.
// - Documents of a job order need the job-order update, which is not
//   available yet, so their rows are refused with a message rather than
//   stored without their effect.
#ifndef ZUBO_DOCUMENTS_ROWS_ROW_SAVE_H_
#define ZUBO_DOCUMENTS_ROWS_ROW_SAVE_H_

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/lines/modqp.h"
#include "items/core/items.h"
#include "items/core/picker.h"

namespace documents {

// A line of a received e-invoice as the reader gives it: {tag, value} pairs;
// index 1 CodiceTipo, 2 CodiceValore, 3 Descrizione. The row save writes
// "EAN" into the value of index 1 when it looked the code up as an EAN.
using XmlLine = std::vector<std::pair<std::string, std::string>>;

// What to add: exactly one of a code, the items table standing on the item
// (left open and where it stands), or an e-invoice line.
struct RowItem {
  std::string code;
  items::ITEMS* table = nullptr;
  XmlLine* line = nullptr;

  static RowItem Code(std::string_view c) { return RowItem{std::string(c), nullptr, nullptr}; }
  static RowItem Item(items::ITEMS& t) { return RowItem{{}, &t, nullptr}; }
  static RowItem Line(XmlLine& l) { return RowItem{{}, nullptr, &l}; }
};

// What the header save returns when its refusal was shown already (a
// duplicate number declined, a job order found gone).
inline constexpr char kRefusalTold[] = "1";

// The document form as the row save reads and changes it. The form keeps
// one and refreshes it before each call, or fills one per call and copies
// back the fields marked "written".
struct RowSaveForm {
  // The causale (3 letters: class, side, kind) and the state letter.
  std::string ccaus;
  std::string cstato;
  int ncasca = 0;            // SETCASCA: 0 none, 1 load, 2 unload
  std::string ccomprot;      // job order of the document
  bool lbloccato = false;    // the header could not be locked when the form opened
  int nfase = 0;             // 0: never saved
  std::string cnumprot;      // the document's protocol (set by `salva` for a new one)
  std::string csede;         // the document's site; written: the main site (blank) stays blank
  std::string ccbnome;       // party combo text: the other site of an internal movement
  std::string nome;          // header NOME
  std::string identiprot;    // header IDENTIPROT
  std::string currentFprot;  // FPROT of the row the row window stands on
  bool otherMovements = false;  // opened from the other-movements list
  // What the document told the clerk once (items below their minimum, job
  // orders gone), kept by the form for the whole document; none: each row
  // tells its own.
  std::set<std::string>* saidBelowMinimum = nullptr;
  std::set<std::string>* toldGoneJobs = nullptr;

  // Written by the row save.
  std::string cnriga;          // last row number used (5 characters)
  std::string cmodprec;        // model of the previous row's item
  double nprezprec = 0;        // its price
  std::vector<RowEntry>* arighe = nullptr;  // the row snapshot; entries are appended
  std::string cautoit;         // [Term] AutoIt, read once

  // Hooks; an empty one is skipped.
  // The header save: "" when saved, kRefusalTold when the clerk was told
  // why already, else the text of the failed check (shown by the row save).
  // It must leave `nfase` and `cnumprot` above as the save set them.
  std::function<std::string()> salva;
  // Empties the code field and gives it the focus.
  std::function<void()> clearCode;
  // The quick item dialog for an unknown code (AutoIt "1").
  std::function<bool(const RowItem& item, double qty)> nuovoItem;
  // The receiver that AUTO_ITEM (AutoIt "2") hands the new item to: the form.
  items::ItemReceiver* receiver = nullptr;
  // The under-cost warning of a sale row (the form's SOTTOCOSTO).
  std::function<void(const std::string& code, const std::string& descr)> sottoCosto;
  // After every call: zero-price marking on (argument true), totals
  // recomputed, rows refreshed, toolbar back on.
  std::function<void(bool noPrice)> finish;
  // The model-and-price question; when empty, the shell's CONFERMA.
  std::function<bool(const std::string& question)> conferma;
};

// What the call did, beyond its result.
struct RowSaveResult {
  bool ok = false;                // the value SALVARIGA answers
  bool written = false;           // a line was written
  uint32_t recno = 0;             // its GIORMAG record number
  std::string nextrig;            // its row key
  bool noPrice = false;           // its price is 0
};

// The row save. `row` carries the quantity as entered (positive), the price
// (0: the item's), the discount text (empty: the item's), the no-link-check
// flag and the copy-extension flag.
RowSaveResult SALVARIGA(RowSaveForm& form, const RowItem& item, const items::RowRequest& row);

// The item of an EAN read: the whole code first, then the item whose EAN-13
// is `ean`. Leaves `table` on it; false when none.
bool FindEan(items::ITEMS& table, std::string_view ean);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_ROWS_ROW_SAVE_H_
