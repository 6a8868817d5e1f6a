// COMPILA_FAT: one stored document turned into print data: the S_FATT
// header, the S_FATT_C rows and the S_IVA_F summary, with the counts the
// invoice library plans its pages by. NDOC: a number with its working year.
//
// Contract:
// - The three tables are empty and exclusive; S_FATT_C is in order "Tipo",
//   S_IVA_F in order "Cod". The header table stands on the document and is
//   given back with its record, order and scope.
// - For kinds "1", "3" and "6" the lines table is ordered and scoped here;
//   for the others the caller has scoped it to the document's lines.
// - The only stored change: a transport record is added for a document that
//   had none when a contact of the customer gives its destination.
#pragma once

#include <string>
#include <string_view>

#include "documents/print/compila_result.h"

namespace documents {

class EXTRIG;
class GIORMAG;
class MOVIDOC;
class S_FATT;
class S_FATT_C;
class S_IVA_F;

struct FillOptions {
  std::string kind;             // "1" invoice ... "23" labels
  bool discountColumn = false;  // the header's LDSCO
  bool noAmounts = false;
  bool compact = false;         // merge equal lines
  bool extDesc = false;
  std::string orientation = "p";
};

FillResult COMPILA_FAT(S_FATT& header, S_FATT_C& rows, S_IVA_F& vat, MOVIDOC& docs, GIORMAG& lines, EXTRIG& ext,
                       const FillOptions& options);

// The number trimmed, followed by `separator` and the working year when the
// year is after 2012.
std::string NDOC(std::string_view number, std::string_view separator);

// The virtual stamp duty of a document is its row of item code "BOLLO", or a
// row without item code at rate 0 whose whole description is "BOLLO" or
// "BOLLO ASSOLTO IN MODO VIRTUALE" (as the e-invoice import writes it);
// "BOLLO AUTO" and the like are ordinary rows.
bool IsStampDutyRow(std::string_view code, std::string_view description, double rate);

// The company name without its first bracketed part ("[" to "]").
std::string CleanName(std::string_view name);

}  // namespace documents
