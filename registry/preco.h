// PRECO: the economic conditions of the customers (suffix " Clienti") or
// the suppliers (" Fornitori") as a PDF file: for each subject of the
// registry table from its current record to the end of its range, its
// invoiced total of the year, price list, discount, group and payment
// terms, its discount rules when discount tables are in use, and its
// invoiced totals of the ten years before the working year.
//
// STPDF removes an older file of that name first and writes the file only
// when the whole drawing succeeded: a writer error is reported and leaves
// no file behind to be printed. The tables are only read.
#ifndef ZUBO_REGISTRY_PRECO_H_
#define ZUBO_REGISTRY_PRECO_H_

#include <string>

#include "data/datatable.h"
#include "pdf/mdpdf.h"
#include "registry/anafattp.h"
#include "registry/anagrafi.h"
#include "registry/registry_report.h"

namespace registry {

class PRECO : public pdf::MDPDF {
 public:
  explicit PRECO(ReportEnv env);

  // `discounts`: the discount rules when discount tables are in use, else
  // null. True when the file was written.
  bool STPDF(const std::string& file, ANAGRAFI& registry, ANAFATTP& totals, data::DataTable* discounts,
             const std::string& titleSuffix);

  void HEADER(bool explicitCall) override;
  void Footer() override;

 private:
  void Subject(ANAGRAFI& registry, ANAFATTP& totals, data::DataTable* discounts, bool customers);

  ReportEnv env_;
  std::string CTITOLO;
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_PRECO_H_
