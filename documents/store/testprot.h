// TESTPROT: brings the general protocol counter (counter 1) level with the
// highest protocol stored in the headers, so that a run about to take
// protocol numbers never hands out one already in use (documents written
// with their own numbers, a counter restored from an old copy).
//
// Contract:
// - Reads the highest NUMPROT through tag "PROTOCOLLO"; leaves `headers` in
//   that order on its last record with its scope cleared.
// - Counter below it, both read again under the counter's lock (15 s), so
//   that a protocol given back meanwhile with its document's deletion stays
//   given back: the finding is logged ("Protocollo ... rilevato Movimen:
//   ...") and the counter is raised to it.
// - True when the counter is level (also when nothing needed changing).
//   False, the user told, when the counter table cannot be read, its record
//   locked or written, or the stored protocol does not fit the counter: the
//   caller must then take no number.
#ifndef ZUBO_DOCUMENTS_STORE_TESTPROT_H_
#define ZUBO_DOCUMENTS_STORE_TESTPROT_H_

#include "documents/store/movidoc.h"

namespace documents {

bool TESTPROT(MOVIDOC& headers);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_STORE_TESTPROT_H_
