// PRTEL: the phone list as a PDF file: for each subject of the registry
// table from its current record to the end of its range, its name and, one
// a line, the description (or kind), phone, fax and e-mail of each of its
// contacts, under the title "Elenco Telefonico" + suffix.
//
// STPDF reads the contacts through its own read-only ANACON, closed also
// when the drawing fails; a writer error is reported and leaves no file.
#ifndef ZUBO_REGISTRY_PRTEL_H_
#define ZUBO_REGISTRY_PRTEL_H_

#include <string>

#include "pdf/mdpdf.h"
#include "registry/anagrafi.h"
#include "registry/registry_report.h"

namespace registry {

class PRTEL : public pdf::MDPDF {
 public:
  explicit PRTEL(ReportEnv env);

  // True when the file was written.
  bool STPDF(const std::string& file, ANAGRAFI& registry, const std::string& titleSuffix);

  void Footer() override;
  void HEADER(bool explicitCall) override;

 private:
  ReportEnv env_;
  std::string CTITOLO;
};

}  // namespace registry

#endif  // ZUBO_REGISTRY_PRTEL_H_
