// The page footer of the program's list reports: the rule at 285 mm, the
// footer logo and the dealer line centred, "Data: <today>     -     Pag. <n>"
// at the right.
#ifndef ZUBO_PDF_LIST_FOOTER_H_
#define ZUBO_PDF_LIST_FOOTER_H_

#include <string>

#include "pdf/mdpdf.h"
#include "platform/rt/date.h"

namespace pdf {

void ListFooter(MDPDF& pdf, const std::string& logo, const std::string& dealerLine, const rt::Date& today);

// The same footer at the foot of a landscape A4 page: the rule at 198 mm
// from 10 to 290, the date and page number ending at the right margin.
void LandscapeListFooter(MDPDF& pdf, const std::string& logo, const std::string& dealerLine, const rt::Date& today);

}  // namespace pdf

#endif  // ZUBO_PDF_LIST_FOOTER_H_
