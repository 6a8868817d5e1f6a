// The invoice and DDT reprint, summary and statistics of a document list
// (RIFATT), without widgets: the documents chosen (subject, period or
// number range) and the summary work table S_FATT the two reports draw.
//
// Contract:
// - By numbers only the page's own kind is taken; by period the invoices
//   and the credit notes come together (on the DDT page the DDT alone).
//   Numbers compare by their value ("11/B" counts as 11).
// - A credit note's amounts go into S_FATT with the opposite sign.
// - The list's table keeps its order, scope, filter and position.
#ifndef ZUBO_DOCUMENTS_LISTS_RIFATT_LOGIC_H_
#define ZUBO_DOCUMENTS_LISTS_RIFATT_LOGIC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "documents/store/movidoc.h"
#include "platform/rt/date.h"

namespace documents::lists {

// What FATTAZUBO hands back.
struct RifattChoice {
  std::string CTSTAMPA;  // "R" summary, "S" statistics, "I" collections, "P" reprint
  std::string CNOME_SEL; // empty: every subject
  std::string CFROMDATA;
  std::string CTODATA;
  bool LDOC = false;
  std::string CFROMDOC;  // right-aligned in 15
  std::string CTODOC;
  bool LSTAMPA = false;
  bool LDESEXT = false;
  bool LDATORA = false;
  std::string CNCOPIE;
  std::string CPRINTER;
};

// The record numbers of the chosen documents of `side` and page `kind`, in
// index order.
std::vector<uint32_t> SelectForReprint(MOVIDOC& list, const std::string& side, const std::string& kind,
                                       const RifattChoice& choice);

// Empties S_FATT (opened exclusively) and writes one summary record per
// document, for the collections with the document's payment kind (NM from
// CCAUSAL); false (the user told) when the work table cannot be had.
bool FillSummary(MOVIDOC& list, const std::vector<uint32_t>& recnos, bool collections = false);

}  // namespace documents::lists

#endif  // ZUBO_DOCUMENTS_LISTS_RIFATT_LOGIC_H_
