// EVADOC: the fulfilment of the source documents at the final save of a
// document made from them (an order turned into a DDT or invoice, stock
// movements closed by their closing document). It moves the stock of what
// was taken (MODQP, operation 4), leaves in each source row only the taken
// quantity, gives the new document rows of its own, and puts what stays
// open into one residual document per source (a copy of the source header
// under a new protocol, state "R"), whose amounts move out of the source.
//
// Contract:
// - All or nothing: before anything is written every row of the snapshot is
//   locked (2 s), the headers of the sources with an open remainder (3 s),
//   the residual protocols are taken from counter "1", and MODQP applies
//   the stock. Any refusal answers "n" and leaves the tables as they were
//   (protocols taken are given back where the counter allows); the user has
//   been told.
// - Rows removed in the form (states 1 and 3) are neither fulfilled nor
//   moved.
// - A row whose source is in no entry of the source list keeps its open
//   quantity nowhere else: no residual is made for it.
// - A component row takes its part in proportion to its complex item's
//   taken quantity; a complex item of source quantity 0 takes none.
// - A credit note made from an invoice (`returnFrom`) takes nothing from
//   it: each invoice row goes back to its opening values and the credit
//   note gets a line of its own (NPROT, RIFORD the invoice) for what the
//   form showed, booked as the credit note's stock; no residual is made.
// - Rows charged to a job order are refused ("n" with a message): the
//   job-order update is not available yet.
#ifndef ZUBO_DOCUMENTS_ROWS_EVADOC_H_
#define ZUBO_DOCUMENTS_ROWS_EVADOC_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "documents/lines/modqp.h"

namespace documents {

class GIORMAG;
class MOVIDOC;

// One source document (ADOCORIG entry).
struct SourceDoc {
  uint32_t recno = 0;              // its MOVIDOC record
  std::string protocol;            // its NUMPROT
  uint32_t residualRecno = 0;      // the residual header, 0 until made
  std::string residualProtocol;    // its NUMPROT, empty until made
  double amount = 0;               // net amount moved to the residual
  double vat = 0;                  // VAT moved to the residual
};

// One entry of the source-row map (ARIGORIG) of a form opened with sources.
struct SourceRow {
  uint32_t sourceRecno = 0;
  uint32_t newRecno = 0;
};

// The form's state the fulfilment reads and changes.
struct FulfilForm {
  std::string ccaus;                        // the new document's causale
  std::string cnumprot;                     // its protocol
  std::string nome;                         // its NOME
  std::vector<RowEntry>* arighe = nullptr;  // the row snapshot (unit costs written)
  std::vector<SourceDoc>* adocorig = nullptr;
  std::vector<SourceRow>* arigorig = nullptr;
  bool lmultiorig = false;                  // opened with its sources
  int ncasca = 0;                           // stock direction; set to 0 when the closed movements moved
                                            // the stock already (same direction, or another year)
  int ncascaorig = 0;
  std::string cannoorig;                    // year of the source's protocol date
  std::string csede;
  std::string ccbnome;                      // the other site of an internal movement
  // A credit note made from an invoice: the invoice's protocol. Its rows
  // get back the values they had, and the credit note lines of its own
  // for what it takes back (the snapshot entries become those lines).
  std::string returnFrom;
  std::string expenseCode;                  // the subject's collection-expense item
  // Adds the collection-expense row (the form's SALVARIGA with the link check skipped).
  std::function<void(const std::string& code)> addExpense;
  // The form's rows table, when it holds the rows' locks (the rows are
  // locked and rewritten through it and its locks are left as they are);
  // null: a table of the fulfilment's own.
  GIORMAG* lines = nullptr;
  // The form's header table, which may hold a source header's lock (the
  // form was opened on the source before its conversion); null: its own.
  MOVIDOC* headers = nullptr;
  // Written: the last row number of the new document's own rows (they are
  // numbered from 1), so that a row added afterwards follows them.
  std::string cnriga;
};

// `chain` 'O' fulfils orders, 'A' closes stock movements. "l" or "n".
std::string EVADOC(FulfilForm& form, char chain);

}  // namespace documents

#endif  // ZUBO_DOCUMENTS_ROWS_EVADOC_H_
