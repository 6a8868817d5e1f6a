// The kinds of header record, their causale letters and states, and the
// numbering rules every writer of MOVIDOC keeps: which counter gives a new
// document its number, how a number is normalised before it is stored, and
// which numbers a new header takes when it is saved.
#ifndef ZUBO_DOCUMENTS_STORE_KINDS_H_
#define ZUBO_DOCUMENTS_STORE_KINDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/nprot.h"

namespace documents {

// STATO values.
inline constexpr char kStateQuote[] = "G";      // order not yet confirmed ("Preventivo")
inline constexpr char kStateOpen[] = "R";       // confirmed order, open document
inline constexpr char kStateDone[] = "V";       // fulfilled, invoiced, paid in full
inline constexpr char kStateCancelled[] = "Z";  // cancelled order ("Annullato")
// ST2 once the document is printed or the invoice paid in full.
inline constexpr char kPrintedMark[] = "P";
// CAUSALE and DCAUSAL of the year's opening stock.
inline constexpr char kOpeningStockCausale[] = "__C";
inline constexpr char kOpeningStockText[] = "GIACENZA INIZIALE";

// Letters 1 (class), 2 (side) and 3 (kind) of a causale; blank past its end.
char CausaleClass(std::string_view causale);
char CausaleSide(std::string_view causale);
char CausaleKind(std::string_view causale);

// One of the eight document causali "BVO" ... "BAN".
bool IsDocumentCausale(std::string_view causale);
// A payment ("PVF") or receipt ("PAF") of an invoice.
bool IsPaymentCausale(std::string_view causale);

// The counter (a type for NPROT) that numbers a new document whose number
// box is empty; nullopt when its number is typed by the user (class "R",
// purchase DDT, invoices and credit notes) or is its document's (a payment,
// refund or down payment, class "P"). `channel` is the subject's e-invoice
// channel: 2 sends a sales invoice to counter 16.
std::optional<std::string> DocNumberCounter(std::string_view causale, int channel);

// A typed or counter-given number as NUMDOC stores it: on the sales side
// cut before the first "/", the section suffix "-" + `sez` added once, and
// right-aligned in 15. nullopt when the result is empty or wider than 15.
std::optional<std::string> NormaliseDocNumber(std::string_view text, std::string_view causale, std::string_view sez);

// Whether documents of the causali `a` and `b` are numbered in one
// series: the same causale, or two whose numbers one counter gives (a sales
// DDT and the other movements of class "S").
bool SharesNumbering(std::string_view a, std::string_view b);

// The numbers a counter passes over for a new document of `causale` in
// section `sez`: those the year's stored documents of its series
// (SharesNumbering) and section already hold (read by value, as the
// duplicate check reads them),
// dated in the counters' year or later, so that an open order carried over
// from the year before keeps no number from the new year.
// `except`, when given, is a header whose own number does not count (one
// being deleted).
NumberInUse HeldDocNumbers(std::string_view causale, std::string_view sez, uint32_t except = 0);

// The numbers a new header takes when it is saved.
struct HeaderNumbers {
  std::string numprot;  // general protocol, right-aligned in 12
  std::string numdoc;   // normalised, right-aligned in 15; blank when none is typed or given
  std::string sez;      // "P" for an invoice or credit note to a public administration, else " "
  std::string nprogpa;  // e-invoice progressive of channel 2; else blank
  // What was taken from the counters (counter type and number), in the
  // order taken.
  std::vector<std::pair<std::string, std::string>> taken;
};

// Takes every number a new header of `causale` needs from the counters:
// the protocol, the document number when `typed` is blank and a counter
// numbers the kind (the next one no stored document of its series holds),
// and the e-invoice progressive with section "P" for channel 2. All or none:
// when one cannot be taken (the counter held elsewhere, a number wider than
// its field) the user is told, the numbers already taken are given back and
// the result is nullopt, so no header is stored with an empty or repeated
// number.
std::optional<HeaderNumbers> TakeHeaderNumbers(std::string_view causale, int channel, std::string_view typed = {});

// Gives back, the last taken first, the numbers TakeHeaderNumbers took for
// a header that could then not be stored, as a failed TakeHeaderNumbers
// gives back its own: a counter another workstation took from meanwhile
// keeps its value (the gap is told).
void GiveBackTakenNumbers(const HeaderNumbers& numbers);

// The chain value a document made from an order takes, and the order
// with it: the order's IDENTIPROT, or its own NUMPROT when it starts the
// chain.
std::string ChainOf(std::string_view orderIdentiprot, std::string_view orderNumprot);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_KINDS_H_
