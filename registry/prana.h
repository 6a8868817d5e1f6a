// PRANA: the registry list as a PDF file: one block per subject of the
// registry table from its current record to the end of its range (identity,
// address, notes, destination, commercial conditions with the discount
// rules, payment and bank, memo), under the title "Anagrafica" + suffix.
//
// STPDF removes an older file of that name first and writes the file only
// when the whole drawing succeeded: a writer error is reported (box "PDF
// Error") and leaves no file behind to be printed. The tables are only read.
#ifndef ZUBO_REGISTRY_PRANA_H_
#define ZUBO_REGISTRY_PRANA_H_

#include <string>

#include "pdf/mdpdf.h"
#include "data/datatable.h"
#include "registry/anagrafi.h"
#include "registry/registry_report.h"

namespace registry {

class PRANA : public pdf::MDPDF {
 public:
  explicit PRANA(ReportEnv env);

  // `discounts`: the discount rules (TSCONTI) when discount tables are in
  // use, else null. True when the file was written.
  bool STPDF(const std::string& file, ANAGRAFI& registry, data::DataTable* discounts, const std::string& titleSuffix);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void Subject(ANAGRAFI& registry, data::DataTable* discounts);

  ReportEnv env_;
  std::string CTITOLO;
};

// The discount rules of the current subject as a framed grey table (shared
// with the economic conditions report).
void DiscountTable(pdf::MDPDF& pdf, data::DataTable& discounts);

}  // namespace registry

#endif  // ZUBO_REGISTRY_PRANA_H_
