// STAMPA_LAB: the label list of a document's item rows, one label per piece
// (six texts each), for the label printer. Only rows of items ("I") and
// complex items ("C") give labels; a row gives as many as the whole part of
// its quantity, none when that is not above zero.
//
// Label types: 0 the code and descriptions of 20 characters a line; 1 the
// code (the printer draws its EAN-13 bars) and 22 characters; 2 as 1 plus
// the lot or serial code of each piece in texts 5 and 6 (the printer draws
// its Code 128 bars). Every row starts without a lot code: a row without lot
// codes never prints another row's.
#ifndef ZUBO_DOCUMENTS_FORM_STAMPA_LAB_H_
#define ZUBO_DOCUMENTS_FORM_STAMPA_LAB_H_

#include <array>
#include <string>
#include <vector>

#include "documents/lines/giormag.h"

namespace documents::form {

using LabelRecord = std::array<std::string, 6>;

// The rows of `lines` from its top to its end in its current order and
// scope; `firstPosition` > 1 leaves that many positions minus one blank
// (records whose first text is "E").
std::vector<LabelRecord> STAMPA_LAB(GIORMAG& lines, int firstPosition, int type);

}  // namespace documents::form

#endif  // ZUBO_DOCUMENTS_FORM_STAMPA_LAB_H_
