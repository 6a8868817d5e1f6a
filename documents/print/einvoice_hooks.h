// The writers of the e-invoice files that the document printer calls, set
// by the e-invoice subsystem when the program starts. Until they are set the
// printer writes no e-invoice file and says so.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/date.h"
#include "tables/core/scadpag.h"

namespace documents {

class S_FATT;
class S_FATT_C;
class S_IVA_F;

// An invoice a credit note corrects: its number as its file gives it, its date.
struct LinkedInvoiceInfo {
  std::string number;
  rt::Date date;
};

// What the XML writer takes besides the work tables.
struct EInvoiceInfo {
  std::string nprogpa;      // transmission number
  std::string codpa;        // recipient office code
  int referenceGroups = 0;  // the reference groups of the filling
  std::string notes;        // S_FATT NOTE
  int fatel = 0;            // e-invoice mode
  std::string pec;          // certified e-mail address
  std::string docType;      // "TD01", "TD04" or the document's CODFAT
  double stampDuty = 0;
  std::vector<LinkedInvoiceInfo> linkedInvoices{};  // the invoices a credit note corrects
};

// Writes the XML of the document in the work tables into the program folder
// and returns the file's full path ("" when none was written).
using FattXmlWriter = std::function<std::string(const EInvoiceInfo&, S_FATT&, S_FATT_C&, S_IVA_F&,
                                                const std::string& kind,
                                                const std::vector<tables::Instalment>& instalments)>;
// Writes the FilConad text of the document into the file `path`; false when
// it could not.
using FilConadWriter = std::function<bool(const std::string& path, S_FATT&, S_FATT_C&, S_IVA_F&)>;

void SetEInvoiceWriters(FattXmlWriter xml, FilConadWriter filconad);
const FattXmlWriter& XmlWriter();
const FilConadWriter& FilConadTextWriter();

}  // namespace documents
