// The values an automatic document creation run works with: what the
// caller and the option dialog fixed, one entry per selected source
// document, the print entries of the new documents, and what the run tells
// its caller at the end.
#ifndef ZUBO_DOCUMENTS_AUTODOC_AUTODOC_TYPES_H_
#define ZUBO_DOCUMENTS_AUTODOC_AUTODOC_TYPES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/date.h"
#include "platform/rt/text.h"

namespace documents {

// The options of one run, as the list and its option dialog give them.
struct AutoDocOptions {
  char sourceKind = 'D';            // 'O' orders, 'D' DDT, 'A' other movements
  char side = 'V';                  // 'V' sales, 'A' purchases; ' ' for other movements
  bool fromOtherMovements = false;  // the other-movements list started the run
  std::string subject;              // empty: every subject (document lists only)
  rt::Date from;                    // period of the sources, both ends included
  rt::Date to;
  std::string newCausale;        // the three letters of the new documents
  std::string causeDescription;  // other movements: the chosen cause's description
  rt::Date documentDate;         // the new documents' date; empty: the working date
  char grouping = 'T';           // 'T' one document per subject, 'D' one per source
  int printMode = 0;             // 0 prepare, 1 print, 2 show
  std::string printer;
  std::string copies;
  bool extendedDescriptions = true;  // the printer adds the lines' extended descriptions

  char NewClass() const { return newCausale.size() > 0 ? newCausale[0] : ' '; }
  char NewSide() const { return newCausale.size() > 1 ? newCausale[1] : ' '; }
  char NewKind() const { return newCausale.size() > 2 ? newCausale[2] : ' '; }
};

// One selected source document.
struct SelectionEntry {
  uint32_t recno = 0;
  std::string numdoc;
  rt::Date datadoc;
  std::string nome;
  std::string codPag;
  double sconto = 0;
  std::string numprot;
  std::string identiprot;  // its chain value; the group's once grouped
  std::string newProt;     // the protocol of the new document it goes into
  std::string causale;
  int group = 0;
  bool marked = false;
  std::string tonome;
  std::string codpa;
};

// One new document, as the printer and the forms receive it.
struct PrintEntry {
  uint32_t recno = 0;
  std::string numprot;
  double fatel = 0;
};

// A pair {source line record, new line record} of a copied line.
using LinePair = std::pair<uint32_t, uint32_t>;

struct AutoDocOutcome {
  enum class Status {
    kCreated,          // every group became a document
    kNothingSelected,  // no open document in the subject and period
    kRefused,          // a check failed: nothing created
    kFailed,           // a write failed half-way: `created` lists what stands
  };
  Status status = Status::kRefused;
  std::vector<PrintEntry> created;
  std::vector<SelectionEntry> entries;  // in sorted order, with their groups' chain values
  std::vector<LinePair> linePairs;      // as the last copied source left them
  int printMode = 0;                    // as raised by the run
  std::string message;                  // what the user was told, "" when nothing
};

namespace autodoc_internal {
// A text field with nothing but blanks.
inline bool Blank(std::string_view s) { return rt::AllTrim(s).empty(); }
}  // namespace autodoc_internal

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_AUTODOC_AUTODOC_TYPES_H_
