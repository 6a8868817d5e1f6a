// The invoice library seen from the program: the print work tables and the
// arrays of one document handed to libinvpdf.so, opened by absolute path from
// the install folder. A missing library or entry point is a message, never a
// crash.
#pragma once

#include <array>
#include <string>

#include "documents/print/paradoc.h"

namespace documents {

class S_FATT;
class S_FATT_C;
class S_IVA_F;

struct DrawRequest {
  std::string outputFile;
  std::array<std::string, 12> company;
  LayoutArray layout;
  std::array<std::string, 7> document;  // logicals "T"/"F"
  std::array<int, 4> switches{};
  std::array<std::string, 4> declaration;
};

// Draws the document in the three tables (read from their first record in
// their selected order). True when the PDF was written; otherwise `error`
// says why (the library could not be loaded, or the drawing failed) and no
// file of that name is left.
bool DrawDocument(const DrawRequest& request, S_FATT& header, S_FATT_C& rows, S_IVA_F& vat, std::string* error);

}  // namespace documents
