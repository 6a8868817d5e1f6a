// The WUX exchange file: one company's documents, with the registry
// entries, items, VAT codes and payment terms they refer to, as ";"
// separated Windows-1252 records ended by CR LF, read by another company
// as its own mirrored documents.
//
// Lines: "000;" + kWuxId; the header "100" with the file kind ("M"
// documents, "C" counter sales, "T" agenda entries, "G" stock counts); the
// main records ("M00" "PA0" "D00", "C00", "T00", "G00"); the
// reference records "A00", "I00", "TI0", "TP0"; the trailer "999;" +
// kWuxId + ".". Each record is its code followed by the fields of its
// table's exchange field list (PREIMP), in order.
//
// No value ever shifts a column: a ";" or a line break inside a text
// becomes a blank; a note (kind "NO") keeps the format's own rule (";"
// becomes ",", CR LF becomes "|").
#ifndef ZUBO_EXCHANGE_WUX_FORMAT_H_
#define ZUBO_EXCHANGE_WUX_FORMAT_H_

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

inline constexpr std::string_view kWuxId = "WUX-ZUBO-1";

// A field of an exchange field list: its name in the table and its kind:
// "N" number, "C" text, "D" date, "L" logical ("0" true, "1" false), "NO"
// note, "AN" registry name, "AI" item code, "TI" VAT code, "TP" payment
// term, "R" document kind, "P" protocol.
struct WuxField {
  std::string_view name;
  std::string_view kind;
};
using WuxFieldList = std::vector<WuxField>;

// The three groups of field lists of a file kind: main lists (kind "M":
// MOVIDOC, GIORMAG; "C": VCORRISP; "T": TODO; "G": GIACM), reference lists
// (ANAGRAFI, ITEMS), code lists (IVA, PAGAMEN).
struct WuxLists {
  std::vector<WuxFieldList> main, references, codes;
};
WuxLists PREIMP(std::string_view kind);

// The table of a reference or code record ("A00" ANAGRAFI ...) and its key
// order; empty when `code` is none of them.
struct WuxReferenceTable {
  std::string_view code, symbol, order;
  int list;  // 0 registry, 1 items, 2 VAT codes, 3 payment terms
};
const WuxReferenceTable* ReferenceTable(std::string_view code);
const WuxReferenceTable* ReferenceTableOfKind(std::string_view fieldKind);

// Document kind <-> three-digit code. Mode 1 (write): {code, state, 0}.
// Mode 2 (read): {the receiver's kind, its state, its line slot (2 APROT ...
// 6 NPROT; 0 for an unknown third digit)}.
struct ConvertedKind {
  std::string text;
  std::string state;
  int slot = 0;
};
ConvertedKind CONVCAU(int mode, std::string_view kind, std::string_view state);

// The note rule.
std::string NoteOut(std::string_view text);
std::string NoteIn(std::string_view text);
// A text value made safe for a field: ";" CR LF become blanks, trailing
// blanks removed.
std::string TextOut(std::string_view text);

// "wuxx" + the company name (cut to 18) + today's date (8 digits) + seconds
// since midnight + ".txt"; with `newFile` false the prefix alone.
std::string NOMFILE(bool newFile, std::string_view company, std::string_view today8 = {}, long seconds = 0);

// Splits a record at ";" (empty fields count; a final ";" adds none).
std::vector<std::string> SplitRecord(std::string_view line);

}  // namespace exchange

#endif  // ZUBO_EXCHANGE_WUX_FORMAT_H_
