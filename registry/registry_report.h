// What the registry reports share: the run's values they print (font
// tables, footer logo, dealer line, today's date, working year) and the
// page footer of every registry report.
#ifndef ZUBO_REGISTRY_REGISTRY_REPORT_H_
#define ZUBO_REGISTRY_REGISTRY_REPORT_H_

#include <string>
#include <string_view>

#include "pdf/mdpdf.h"
#include "platform/db/dbserver.h"
#include "platform/rt/date.h"

namespace registry {

struct ReportEnv {
  std::string fontFolder;    // the ".ftb" width tables, ending "/"
  std::string logo;          // path of the footer logo "kvx.jdz"
  std::string dealerFooter;  // the dealer's footer line
  rt::Date today;
  std::string workingYear;   // four digits
  std::string programFolder; // where the report files are written, ending "/"

  // The values of the run: the logo of the program folder, or the one that
  // ships beside the program when the program folder has none.
  static ReportEnv FromRun();
};

// The page footer of the registry reports: the rule at 285 mm, the logo and
// the dealer line centred, "Data: <today>     -     Pag. <n>" at the right.
void RegistryFooter(pdf::MDPDF& pdf, const ReportEnv& env);

// Order NOME of a table whose key begins with the subject's name (discount
// rules, yearly totals) limited to the rows of the subject stored as `nome`,
// at the first of them: the rows a relation by name gives.
void ScopeToSubject(db::DbServer& rows, std::string_view nome);

}  // namespace registry

#endif  // ZUBO_REGISTRY_REGISTRY_REPORT_H_
