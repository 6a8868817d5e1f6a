#include "documents/lines/rate_groups.h"

#include <algorithm>
#include <string>

#include "documents/lines/giormag.h"
#include "platform/rt/number.h"
#include "platform/rt/text.h"
#include "pricing/sconto.h"

namespace documents {

std::vector<VatGroup> RateGroups(std::string_view causale, std::string_view protocol) {
  std::vector<VatGroup> groups;
  std::vector<std::string> codes;
  GIORMAG lines({}, true, true);
  if (!lines.IsOpen() || !lines.SelectDocument(causale, protocol)) return groups;
  for (; !lines.Eof(); lines.Skip()) {
    if (lines.NO_V() == "X") continue;
    const double amount = pricing::LineAmount(lines.LISTUFF(), lines.QTA(), rt::AllTrim(lines.SCONTO()));
    const std::string code = rt::AllTrim(lines.COD_IVA());
    const auto at = std::find(codes.begin(), codes.end(), code);
    if (at == codes.end()) {
      codes.push_back(code);
      groups.push_back({lines.ALI_IVA(), amount});
    } else {
      groups[static_cast<size_t>(at - codes.begin())].taxable += amount;
    }
  }
  return groups;
}

}  // namespace documents
