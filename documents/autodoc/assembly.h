// The closing document assembly: during an automatic creation run each
// group of source documents becomes one new document. The entry step runs
// once per selection entry in sorted order: the first of a group starts a
// new header (numbers, subject data, expense lines), every entry brings its
// source's lines in (copied from orders and other movements, shared with
// DDT, with their extension rows) and closes its source; the finish step
// saves the header's totals and adds its print entry.
//
// Contract:
// - Every number a new document needs was taken before the run's first
//   write (GroupNumbers): the assembly takes none, so it never writes a
//   header with an empty or repeated number.
// - The run holds the lock of every source header, source line and old
//   chain header; new headers, lines and extension rows are held from their
//   append to the end of the run. Nothing here waits for a lock.
// - A write the engine refuses stops the assembly (false): the documents
//   finished so far are in Created(), the one under way is not.
#ifndef ZUBO_DOCUMENTS_AUTODOC_ASSEMBLY_H_
#define ZUBO_DOCUMENTS_AUTODOC_ASSEMBLY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/datatable.h"
#include "documents/autodoc/autodoc_types.h"
#include "documents/lines/giormag.h"
#include "documents/store/calcg.h"
#include "documents/store/movidoc.h"
#include "items/core/items.h"
#include "plant/upcomm.h"
#include "records/extrig.h"
#include "registry/lookups.h"

namespace documents {

// The numbers and subject conditions of one new document, taken before any
// write of the run.
struct GroupNumbers {
  std::string protocol;                            // 12 characters
  std::string numdoc;                              // 15 characters, or "" when the kind takes none
  std::string nprogpa;                             // 5 characters, or ""
  std::string sez;                                 // "P" for a public-administration invoice
  std::optional<registry::Conditions> conditions;  // sales documents
};

// The run-wide values the assembly reads.
struct AssemblyContext {
  const AutoDocOptions* options = nullptr;
  MOVIDOC* headers = nullptr;
  GIORMAG* lines = nullptr;  // in order source kind + "PROT"
  EXTRIG* extensions = nullptr;
  items::ITEMS* items = nullptr;  // tag "Codice", read-only
  rt::Date workingDate;
  // The job orders the copied lines charge, their records reserved by the
  // check pass; none when no line carries a job order.
  plant::JobBooking* jobs = nullptr;
};

// What a line copied into a new document of `side` and `kind` charges to
// the job order it carries, as the form's row save charges a typed line;
// none for a line that carries no job order or is a component line, or
// whose stock mark charges nothing (`anyMark`: whatever its mark, as the
// check pass reserves before the copy gives the mark).
std::optional<plant::JobCharge> CopiedLineCharge(GIORMAG& line, char side, char kind, bool anyMark = false);

class ClosingAssembly {
 public:
  ClosingAssembly(const AssemblyContext& context, int runStockSign, int printMode);

  // One selection entry, with the numbers of its group when it is the
  // group's first (its protocol equals its chain value).
  bool Entry(SelectionEntry& entry, const GroupNumbers* numbers);
  // Finishes the document under way, if any.
  bool Finish();

  const std::vector<PrintEntry>& Created() const { return created_; }
  const std::vector<LinePair>& LinePairs() const { return linePairs_; }
  int PrintMode() const { return printMode_; }
  int RunStockSign() const { return runStockSign_; }

 private:
  bool Start(SelectionEntry& entry, const GroupNumbers& numbers);
  bool WriteExpenseLines(const std::string& subjectVat);
  bool CopyLines(const SelectionEntry& entry);
  bool ShareLines(const SelectionEntry& entry);
  bool CloseSource(const SelectionEntry& entry);
  std::string NextLineKey();

  AssemblyContext ctx_;
  int runStockSign_;
  int printMode_;
  // The document under way.
  uint32_t recno_ = 0;
  std::string protocol_;
  double fatel_ = 0;
  DocTotals totals_;
  std::string destination_;
  std::string lineKey_;
  std::vector<std::pair<std::string, double>> expenses_;
  bool laterMonth_ = false;
  std::vector<LinePair> linePairs_;
  std::vector<PrintEntry> created_;
};

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_AUTODOC_ASSEMBLY_H_
