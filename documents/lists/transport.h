// The transport data of a sales document (or of an other movement with a
// transport document) as the action dialogs show and keep them: the
// destination and the transport details of the document's SPED record,
// with the defaults of a document that has none, and the shared list of
// package appearances ("AsColli" of section "MagG" of the shared INI).
//
// Contract:
// - A document without a record starts with "IDEM" and, when transport
//   information is printed, the subject's carrier, the working date and the
//   time of day (hh:mm).
// - Storing creates the record only for a document that may still be
//   changed; a record held by another workstation for 5 s is not written
//   and the user is told so (the action goes on).
// - A typed appearance loses its "," and line breaks (they would split the
//   shared list); the list is read again just before it is written, so an
//   appearance another workstation added meanwhile is kept.
#ifndef ZUBO_DOCUMENTS_LISTS_TRANSPORT_H_
#define ZUBO_DOCUMENTS_LISTS_TRANSPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "documents/extra/sped.h"

namespace documents::lists {

struct LoadedTransport {
  TransportData data;
  bool found = false;
};

// `printByDefault`: transport information is printed on a document without
// a record (a sales DDT, or the "Trasp" setting).
LoadedTransport LoadTransport(std::string_view numprot, bool printByDefault, std::string_view defaultCarrier);

// The carriers offered: transport by the recipient, by the sender, then
// the registry's carriers.
std::vector<std::string> CarrierNames();

// The appearances of the shared list, in their order.
std::vector<std::string> Appearances();
std::string CleanAppearance(std::string_view typed);
// Adds `appearance` (cleaned) to the shared list unless it is there.
void RememberAppearance(std::string_view appearance);

// Stores the data (see the contract); true when written.
bool StoreTransport(std::string_view numprot, const TransportData& data, bool editable);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_TRANSPORT_H_
