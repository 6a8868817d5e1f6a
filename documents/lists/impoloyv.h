// IMPOLOYV: the import of the receipts a point-of-sale program exports as a
// comma-separated file: each receipt of a known customer becomes a sale DDT
// ("BVD", state "R") with one row per item found, to be invoiced later like
// any other DDT. Stock is not moved, and the rows carry no stock mark, so
// that neither the stock recomputation nor the DDT's deletion counts stock
// that never moved.
//
// Contract:
// - The whole file is read and checked before anything is written: a line
//   that is not a receipt (fewer than 17 fields, a quote without its
//   partner, an invalid date, a number too long for its field, an item
//   without "x" or without a quantity, a customer given as "p.iva:" alone)
//   stops the import; the answer lists every such line by number and
//   reason, and nothing is written. Blank lines are skipped.
// - A receipt already recorded (a "BVD" with its number) is skipped without
//   a word, so a corrected file is imported again without duplicates.
// - The customer is the one whose company name is the receipt's text (the
//   blanks around it aside); a text that fits more than one customer is
//   reported, never guessed. Prices and discounts are the customer's.
// - A receipt whose protocol cannot be taken stops the run there; those
//   written before it stay and the answer says which were not imported.
// - The answer is the message for the user; empty when there is nothing
//   to report.
#ifndef ZUBO_DOCUMENTS_LISTS_IMPOLOYV_H_
#define ZUBO_DOCUMENTS_LISTS_IMPOLOYV_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/date.h"

namespace documents::lists {

struct ReceiptItem {
  std::string description;  // upper case
  double quantity = 0;
};

struct Receipt {
  int line = 0;           // line number in the file (1 = heading)
  rt::Date date;
  std::string dateText;   // field 1 as written
  std::string number;     // the receipt number, trimmed
  std::string customer;   // the customer text, trimmed
  std::vector<ReceiptItem> items;
};

struct ReceiptFile {
  std::vector<Receipt> receipts;
  std::vector<std::string> badLines;  // "riga N: reason"
};

// Reads the receipts of the file's text (the heading line skipped).
ReceiptFile ParseReceipts(std::string_view content);

// Largest file read (bytes); a larger one is refused.
inline constexpr long long kMaxReceiptFile = 64LL * 1024 * 1024;

std::string IMPOLOYV(const std::string& path);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_IMPOLOYV_H_
