// The invoice reports of the document lists, drawn from S_FATT as the list
// fills it (one record per chosen document): the summary with its CSV copy
// (RIEPFA, "RiepFatt.pdf"), the collections by payment kind (INCAFA,
// "IncFatt.pdf") and the profit with its monthly statistics and chart
// (UTILFA, "UtilFatt.pdf"). They share the list reports' page footer.
//
// Each Run* removes an older file of its name first and returns true only
// when it wrote the PDF; the writer has told the user otherwise. The caller
// prints or opens the file only then.
#pragma once

#include <string>

#include "pdf/mdpdf.h"
#include "platform/rt/date.h"

namespace documents {

class S_FATT;

// What every invoice report needs from the run.
struct InvoiceReportEnv {
  std::string fontFolder;
  std::string logo;
  std::string dealerFooter;
  std::string exportFolder;
  rt::Date today;
  static InvoiceReportEnv FromRun();
};

// The period texts as the dialog holds them and the side of the list.
struct InvoiceReportPeriod {
  std::string from;
  std::string to;
  bool sales = true;
};

// The CSV file of the summary: export folder + "fatture_" + "vendita" or
// "acquisto" + "-" + the period end as YYYYMMDD + ".csv" (the end text as
// typed, cleaned, when it is no date).
std::string SummaryCsvName(const InvoiceReportEnv& env, const InvoiceReportPeriod& period);

// The summary of the documents in `table` into `file`, and its CSV copy.
// A CSV that cannot be written is reported; the PDF is made all the same.
bool RunSummaryReport(const std::string& file, S_FATT& table, const InvoiceReportPeriod& period,
                      const InvoiceReportEnv& env = InvoiceReportEnv::FromRun());

// The collections of the documents in `table` that carry a payment date,
// with a subtotal per payment kind (NM) and the grand total.
bool RunCollectionReport(const std::string& file, S_FATT& table, const InvoiceReportPeriod& period,
                         const InvoiceReportEnv& env = InvoiceReportEnv::FromRun());

// The profit of the sales documents in `table`, the totals, the averages,
// the monthly statistics and their chart.
bool RunProfitReport(const std::string& file, S_FATT& table, const InvoiceReportPeriod& period,
                     const InvoiceReportEnv& env = InvoiceReportEnv::FromRun());

}  // namespace documents
