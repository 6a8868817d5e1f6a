// Text and number forms of the e-invoice files, shared by the writer and
// the reader.
#ifndef ZUBO_EINVOICE_XML_TEXT_H_
#define ZUBO_EINVOICE_XML_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace einvoice {

// A UTF-8 text made fit for the schema's Latin text types: control
// characters removed, the Windows-1252 characters outside Latin-1 given
// their plain form, blanks trimmed at both ends, cut to `maxChars`
// characters (0: no limit).
std::string SchemaText(std::string_view utf8, std::size_t maxChars = 0);

// Well-formed UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
bool WellFormedUtf8(std::string_view s);

// A price: up to five decimals, at least two ("0.333" stays, "2" is "2.00").
std::string PriceText(double value);

// Strict reading of a schema decimal ("-12.50", "3"); nullopt otherwise.
std::optional<double> ParseDecimal(std::string_view text);

// A received value as UTF-8: kept when it is UTF-8, else read as
// Windows-1252; the program's own old references for "à" (U+0087) and "€"
// (U+0080) turned back into those characters.
std::string ReceivedText(std::string_view raw);

}  // namespace einvoice

#endif  // ZUBO_EINVOICE_XML_TEXT_H_
