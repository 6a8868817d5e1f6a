/*
 * Converts decimal hours to clock text by way of whole minutes, and back by cutting the text at
 * fixed places from its end.
 */
#include "items/core/ore.h"

#include <cmath>

#include "platform/rt/text.h"
#include "records/number_text.h"

namespace items {

std::string DECI2ORE(double hours) {
  const bool negative = hours < 0;
  // Whole minutes, rounded half away from zero, so the carry into the hour
  // happens once, on the total.
  const long long minutes = std::llround(std::fabs(hours) * 60.0);
  const long long h = minutes / 60;
  const long long m = minutes % 60;
  // The sign needs a whole minute: -0.001 hours rounds to 0 minutes and gives "0:00".
  std::string text = (negative && minutes > 0 ? "-" : "") + std::to_string(h) + ":" + (m < 10 ? "0" : "") +
                     std::to_string(m);
  return rt::PadL(text, std::max<long>(12, static_cast<long>(text.size())));
}

double ORE2DECI(std::string_view text) {
  const size_t n = text.size();
  if (n < 3) return 0;
  const double minutes = static_cast<double>(documents::LeadingInteger(text.substr(n - 2)));
  const std::string_view head = text.substr(0, n - 3);
  const double hours = static_cast<double>(documents::LeadingInteger(head));
  // The sign comes from the text because the hours of "-0:30" read as 0 and lose it; the minutes
  // are then subtracted, giving -0.5.
  const bool negative = rt::LTrim(head).rfind('-', 0) == 0;
  return negative ? hours - minutes / 60.0 : hours + minutes / 60.0;
}

}  // namespace items
