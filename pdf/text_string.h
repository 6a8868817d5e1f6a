// PDF text strings for the document information (title, author ...): a reader
// shows them in PDFDocEncoding or, with a byte-order mark, in UTF-16BE, never
// in the encoding of the page fonts.
#ifndef ZUBO_PDF_TEXT_STRING_H_
#define ZUBO_PDF_TEXT_STRING_H_

#include <string>
#include <string_view>

namespace pdf {

// The PDF string object for a UTF-8 text, delimiters included: printable
// ASCII (where PDFDocEncoding and UTF-8 agree) as a literal string with "\",
// "(" and ")" escaped; anything else as a hexadecimal string of UTF-16BE
// after the byte-order mark FE FF. A byte sequence that is not UTF-8 stands
// for U+FFFD.
std::string PdfTextString(std::string_view utf8);

}  // namespace pdf

#endif  // ZUBO_PDF_TEXT_STRING_H_
