// What filling the print work tables tells about one document, for the page
// plan of the invoice library and for the e-invoice.
#pragma once

#include <string>

namespace documents {

struct FillResult {
  std::string kind;           // 1: the kind as finally used ("1" comes back "0" with DDT rows)
  bool ddtRows = false;       // 2: a row belongs to a delivery note (invoice family only)
  bool orderRows = false;     // 3: a row carries an order reference
  int rowGroups = 0;          // 4: DDT groups + rows written + reference groups
  int costCategories = 0;     // 5: category totals above 0
  int vatRows = 0;            // 6: rows reserved for the VAT block
  bool transport = false;     // 7: print the transport block
  int closingRows = 0;        // 8: rows reserved below the row table
  int one = 1;                // 9: 1 (0 for labels)
  std::string notes;          // 10: the notes for print
  int three = 3;              // 11: 3 (0 for labels)
  std::string tipof;          // 12: S_FATT TIPOF
  int referenceGroups = 0;    // 13: changes of ORDEA to a new non-blank value
  double stampDuty = 0;       // 14: the price of the stamp-duty row (IsStampDutyRow), 0 when none
  int priceDecimals = 2;      // 15: the decimals the document's prices and quantities were stored
  int quantityDecimals = 0;   //     with, to print them as stored
  std::string refused;        // why the document cannot be printed (a figure the work tables refuse); "" when filled
};

}  // namespace documents
