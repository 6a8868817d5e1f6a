/*
 * Builds the short texts that name a document to the user, and finds where an e-invoice type code
 * stands in the list of types.
 */
#include "documents/form/doc_texts.h"

#include "base/globals.h"
#include "base/setdiz.h"
#include "documents/print/codifat.h"
#include "platform/rt/text.h"

namespace documents::form {

std::string CAU2DES(std::string_view kind) {
  int term = 0;
  if (kind == "O") term = 144;
  if (kind == "D") term = 145;
  if (kind == "F") term = 146;
  if (kind == "N") term = 147;
  return term == 0 ? std::string() : shell::Term(term) + " ";
}

std::string KindName(std::string_view kind) {
  const std::string text = CAU2DES(kind);
  // Positions count from 1, so "La Fattura " gives "Fattura ", its trailing blank kept.
  return text.size() > 3 ? rt::SubStr(text, 4) : std::string();
}

int CodifatelIndex(std::string_view code) {
  const std::string c = rt::AllTrim(code);
  // An empty code would match the first type as a prefix, so it returns 0 here.
  if (c.empty()) return 0;
  const auto& types = EInvoiceDocumentTypes();
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i].compare(0, c.size(), c) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string DOCANNO(const MOVIDOC& header) {
  std::string number = rt::AllTrim(header.NUMDOC());
  const std::string causale = header.CAUSALE();
  // Characters two and three decide: "BVF" gives "VF", so number 12 gets the working year, not one
  // read from the header.
  const std::string sideKind = causale.size() >= 3 ? causale.substr(1, 2) : std::string();
  if (sideKind == "VF" || sideKind == "VN") number += "/" + shell::Glob().workingYear;
  return number;
}

}  // namespace documents::form
